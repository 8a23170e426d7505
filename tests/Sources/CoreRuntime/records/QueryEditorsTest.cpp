// The query editors and what they exchange: the query dialog answered by a
// scripted presenter (validated with a query text and a mode) or headless
// (cancelled, OK 0), query by example, saved query files in the legacy
// packed forms and as JSON (truncated and foreign lines refused), formula
// files, and the query lines built from typed example values.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../support/DataFixture.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VQueryLines.h"
#include "values/context/V8ZPointer.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VJSONWriter.h"
#include "opening/dialogs/VStandardDialogs.h"

namespace {

using ovak::VString;
namespace qed = ovak::coreruntime::qed;

// A dialog the scripted presenter plays: it notes what it was handed and
// answers with the scripted values.
class ScriptedDialog : public V8ZDialog {
public:
    ScriptedDialog(I8ZDialogDelegate* inDelegate, bool inValidate, std::map<std::string, std::string>* ioSeen,
                   const std::map<std::string, std::string>& inAnswers)
        : fDelegate(inDelegate), fValidate(inValidate), fSeen(ioSeen), fAnswers(inAnswers)
    {
    }
    bool IsValidated() const override { return fValidate; }
    bool GetReal(const VString& inName, double& outValue) override
    {
        auto it = fAnswers.find(inName.ToStdString());
        return it != fAnswers.end() && (outValue = std::stod(it->second), true);
    }
    bool GetString(const VString& inName, VString& outValue) override
    {
        auto it = fAnswers.find(inName.ToStdString());
        return it != fAnswers.end() && (outValue = VString(it->second.c_str()), true);
    }
    bool GetBool(const VString&, bool&) override { return false; }
    void SetReal(const VString& inName, double inValue, bool) override
    {
        (*fSeen)[inName.ToStdString()] = std::to_string(int(inValue));
    }
    void SetString(const VString& inName, const VString& inValue, bool) override
    {
        (*fSeen)[inName.ToStdString()] = inValue.ToStdString();
    }
    void SetBool(const VString& inName, bool inValue, bool) override
    {
        (*fSeen)[inName.ToStdString()] = inValue ? "true" : "false";
    }
    void Show(int, void*, uint32_t) override { fDelegate->DoDialogWillShow(this); }
    void RunEventLoop() override { fDelegate->DoDialogClosed(this); }
    void Close() override {}
    void DetachDelegate() override { fDelegate = nullptr; }
    void Release() override { delete this; }

private:
    I8ZDialogDelegate* fDelegate;
    bool fValidate;
    std::map<std::string, std::string>* fSeen;
    std::map<std::string, std::string> fAnswers;
};

class ScriptedPresenter : public I8ZDialogPresenter {
public:
    explicit ScriptedPresenter(bool inHeadless) : fHeadless(inHeadless) { Current() = this; }
    ~ScriptedPresenter() override { Current() = nullptr; }
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject*, bool) override
    {
        fNames.push_back(inName.ToStdString());
        return new ScriptedDialog(inDelegate, fValidate, &fSeen, fAnswers);
    }
    bool InterceptDialog(const VString&) override
    {
        if (fHeadless)
            ++fIntercepted;
        return fHeadless;
    }
    bool IsHeadless() const override { return fHeadless; }

    bool fHeadless;
    bool fValidate = true;
    int fIntercepted = 0;
    std::vector<std::string> fNames;
    std::map<std::string, std::string> fSeen;
    std::map<std::string, std::string> fAnswers;
};

class QueryEditors : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 20);
        AddClient("Cid", 3, 30);
        fProcess->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness->Context()));
    }
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    double Real(const char* inName) { return fHarness->Real(inName); }
    ovak::VDB8ZTableProxy* Clients() { return GetCritHandle(fDatabase.Get(), kClients); }

    std::string Stringify(const ovak::VJSONValue& inValue)
    {
        ovak::VJSONWriter writer;
        VString text;
        EXPECT_EQ(writer.StringifyValue(inValue, text), ovak::VE_OK);
        return text.ToStdString();
    }
};

TEST_F(QueryEditors, ValidatedQueryDialogRunsTheTypedQuery)
{
    ScriptedPresenter presenter(false);
    presenter.fAnswers = {{"C_QueryString", "[Clients]Amount>15"}, {"C_QueryDestination", "1"}};
    ASSERT_EQ(Run("Query records([Clients])\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0);
    EXPECT_EQ(presenter.fNames, std::vector<std::string>{"Query"});
    EXPECT_EQ(presenter.fSeen["C_QueryString"], "");
    EXPECT_EQ(presenter.fSeen["C_QueryDestination"], "1");   // a new selection
    EXPECT_EQ(presenter.fSeen["C_RestrictToCurrentSelection"], "false");
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vN"), 2);

    // Within the selection (341): the dialog is told so; the mode it gives
    // back for a new selection is forced to the current selection.
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;1;*)\nQuery records([Clients])\n"), 0);
    presenter.fSeen.clear();
    presenter.fAnswers = {{"C_QueryString", "[Clients]Amount>5"}, {"C_QueryDestination", "1"}};
    ASSERT_EQ(Run("Query within selection([Clients])\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0);
    EXPECT_EQ(presenter.fSeen["C_RestrictToCurrentSelection"], "true");
    EXPECT_EQ(presenter.fSeen["C_QueryDestination"], "2");
    EXPECT_EQ(Real("vN"), 1);

    // "Add to the current selection" (dialog number 3) from query by formula.
    presenter.fAnswers = {{"C_QueryString", "[Clients]Code=3"}, {"C_QueryDestination", "3"}};
    ASSERT_EQ(Run("Query by formula([Clients])\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0);
    EXPECT_EQ(Real("vOK"), 1);
    EXPECT_EQ(Real("vN"), 2);

    // A validated text that does not tokenize runs nothing: OK is the
    // editor's answer for query by formula.
    presenter.fAnswers = {{"C_QueryString", "[Clients]Code=("}, {"C_QueryDestination", "1"}};
    ASSERT_EQ(Run("Query by formula([Clients])\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0);
    EXPECT_EQ(Real("vN"), 2);

    // Cancelled: OK 0 and the selection untouched.
    presenter.fValidate = false;
    ASSERT_EQ(Run("Query records([Clients])\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0);
    EXPECT_EQ(Real("vOK"), 0);
    EXPECT_EQ(Real("vN"), 2);
}

TEST_F(QueryEditors, HeadlessEditorsAndQueryByExampleReadCancelled)
{
    ScriptedPresenter presenter(true);
    ASSERT_EQ(Run("Select all records([Clients])\n"), 0);
    const char* kLines[] = {"Query records([Clients])", "Query selection by formula([Clients])",
                            "Query by example([Clients])", "Query by example([Clients];*)",
                            "Order selection by([Clients])"};
    for (const char* line : kLines) {
        SetOK(true);
        ASSERT_EQ(Run(std::string(line) + "\nvOK:=OK\nvN:=Records in selection([Clients])\n"), 0) << line;
        EXPECT_EQ(Real("vOK"), 0) << line;
        EXPECT_EQ(Real("vN"), 3) << line;
    }
    EXPECT_GE(presenter.fIntercepted, 3);   // the query and order dialogs were logged, never shown
    EXPECT_TRUE(presenter.fNames.empty());
    // Query by example without a table and no default table: error 5.
    EXPECT_EQ(Call().Run(292), std::vector<int>{5});
}

TEST_F(QueryEditors, PendingQueryLinesLiveInTheTableContext)
{
    ASSERT_EQ(Run("Query records([Clients];[Clients]Code;=;1;*)\n"), 0);
    VQueryLines& pending = Table(kClients)->GetPendingLines().fQueryLines;
    EXPECT_EQ(pending.Count(), 1);
    EXPECT_TRUE(Table(kOrders)->GetPendingLines().fQueryLines.IsEmpty());
    // A query on another table leaves them pending; the next running call on
    // the table runs and clears them.
    ASSERT_EQ(Run("Query records([Orders];[Orders]Label;=;\"x\")\n"
                  "Query records([Clients];|;[Clients]Code;=;3)\nvN:=Records in selection([Clients])\n"),
              0);
    EXPECT_EQ(Real("vN"), 2);
    EXPECT_TRUE(pending.IsEmpty());
}

TEST(QueryLines, LinesAndFormulaAreExclusive)
{
    VQueryLines lines;
    calcrec** formula = CreateFormula();
    lines.SetFormula(formula);
    VDBQueryLine line;
    line.fField = 1;
    lines.Add(std::move(line));
    EXPECT_EQ(lines.Count(), 1);
    EXPECT_EQ(lines.GetFormula(), nullptr);   // adding a line drops the formula
    formula = CreateFormula();
    lines.SetFormula(formula);
    EXPECT_EQ(lines.Count(), 0);   // a new formula drops the lines
    lines.SetFormula(formula);     // the same formula keeps everything
    EXPECT_EQ(lines.GetFormula(), formula);
    lines.Kill();
    EXPECT_TRUE(lines.IsEmpty());
}

TEST(QueryLines, GetNthReadsLinesBackAndRefusesObjects)
{
    VQueryLines lines;
    VDBQueryLine text;
    text.fField = 2;
    text.fComparison = kQueryLine_GreaterOrEqual;
    text.fConjunction = 0;
    text.fPath = {VString("a"), VString("b")};
    text.fValue = std::make_unique<ovak::VString>("Bob");
    lines.Add(std::move(text));
    VDBQueryLine noObject;   // an object field compared with a null object
    noObject.fField = 3;
    noObject.fConjunction = 2;
    noObject.fValue = std::make_unique<ovak::VJSONObjectValue>();
    lines.Add(std::move(noObject));
    VDBQueryLine object;
    object.fField = 3;
    object.fValue = std::make_unique<ovak::VJSONObjectValue>(ovak::AdoptRef(new ovak::VJSONObject).Get());
    lines.Add(std::move(object));

    int16_t field = 0;
    uint8_t comparison = 0, logical = 9;
    std::vector<VString> path;
    std::unique_ptr<ovak::VValueSingle> value;
    ASSERT_TRUE(lines.GetNth(1, nullptr, &field, &comparison, &logical, &path, &value));
    EXPECT_EQ(field, 2);
    EXPECT_EQ(comparison, kQueryLine_GreaterOrEqual);
    EXPECT_EQ(logical, 0);
    ASSERT_EQ(path.size(), 2u);
    ASSERT_NE(value, nullptr);
    VString s;
    value->GetString(s);
    EXPECT_EQ(s.ToStdString(), "Bob");

    ASSERT_TRUE(lines.GetNth(2, nullptr, &field, nullptr, &logical, nullptr, &value));
    EXPECT_EQ(logical, 2);
    EXPECT_EQ(value, nullptr);   // the null object reads as a null value
    field = 0;
    EXPECT_FALSE(lines.GetNth(3, nullptr, &field, nullptr, nullptr, nullptr, &value));
    EXPECT_EQ(field, 0);   // nothing filled
    for (int n : {0, 4, -1})
        EXPECT_FALSE(lines.GetNth(n, nullptr, &field, nullptr, nullptr, nullptr, &value)) << n;
}

TEST(QuerySettings, ContainersStampsCopiesAndDefaults)
{
    VQuerySettings settings;
    EXPECT_EQ(settings.GetDestination(nullptr, nullptr), 0);
    EXPECT_EQ(settings.GetStamp(), 0);
    settings.SetContainerSet(VString("Chosen"));
    V8ZPointer* pointer = reinterpret_cast<V8ZPointer*>(1);   // must be reset to null
    VString name;
    EXPECT_EQ(settings.GetDestination(&pointer, &name), 1);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(name.ToStdString(), "Chosen");
    pointeurrec record{};
    record.fIsVariable = 1;
    record.fName[0] = 1, record.fName[1] = 'v';
    ovak::VRefPtr<V8ZPointer> variable = ovak::AdoptRef(V8ZPointer::CreateFromLegacy(record));
    ASSERT_TRUE(variable);
    settings.SetContainerVariable(variable.Get());
    EXPECT_EQ(settings.GetDestination(&pointer, &name), 3);
    EXPECT_EQ(pointer, variable.Get());
    EXPECT_TRUE(name.IsEmpty());
    settings.SetRecordLimit(5);
    EXPECT_EQ(settings.GetStamp(), 3);

    // A copy keeps everything but the stamp.
    VQuerySettings copy(settings);
    EXPECT_EQ(copy.GetStamp(), 0);
    EXPECT_EQ(copy.GetDestination(&pointer, nullptr), 3);
    EXPECT_EQ(pointer, variable.Get());
    EXPECT_EQ(copy.GetRecordLimit(), 5);

    // Defaults come back, the name and the stamp stay.
    settings.SetContainerSelection(VString("Kept"));
    settings.SetLockReport(true);
    settings.SetQueryMode(2);
    const int32_t stamp = settings.GetStamp();
    settings.RestoreDefaults();
    EXPECT_EQ(settings.GetStamp(), stamp);
    EXPECT_EQ(settings.GetDestination(nullptr, &name), 0);
    EXPECT_TRUE(name.IsEmpty());
    const VDBQuerySettings engine = settings.ToQuerySettings();
    EXPECT_EQ(engine.fName.ToStdString(), "Kept");
    EXPECT_EQ(engine.fLimit, 0);
    EXPECT_FALSE(engine.fLock);

    // Only the modes restricted to the current selection give an empty
    // result without a selection.
    for (uint8_t mode : {0, 1, 2, 3}) {
        settings.SetQueryMode(mode);
        EXPECT_EQ(settings.QueryProduceEmptySelection(nullptr), mode == 1 || mode == 2) << int(mode);
    }
}

// ------------------------------------------------------------ saved queries

// A 270-byte line record of the packed form (big-endian).
std::vector<uint8_t> Line270(int16_t inField, int16_t inTable, uint8_t inComparison, uint8_t inKind,
                             const std::vector<uint8_t>& inPayload, uint8_t inLogical)
{
    std::vector<uint8_t> r(qed::kSearchLineSize, 0);
    r[0] = uint8_t(inField >> 8), r[1] = uint8_t(inField);
    r[2] = uint8_t(inTable >> 8), r[3] = uint8_t(inTable);
    r[4] = inComparison;
    r[6] = inKind;
    std::copy(inPayload.begin(), inPayload.end(), r.begin() + 8);
    r[266] = inLogical;
    return r;
}

std::vector<uint8_t> PackedFile(const std::vector<std::vector<uint8_t>>& inLines)
{
    std::vector<uint8_t> f = {0x27, 0x0F, 0, uint8_t(inLines.size())};   // 9999, count
    for (const auto& l : inLines)
        f.insert(f.end(), l.begin(), l.end());
    f.resize(f.size() + 12 * inLines.size(), 0);   // the groups of six values
    return f;
}

TEST_F(QueryEditors, SavedQueryFilesOfThePackedForm)
{
    // 1.5 as a big-endian extended real.
    const std::vector<uint8_t> kOneAndAHalf = {0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> file = PackedFile({
        Line270(3, 0, 3, CV_Real, kOneAndAHalf, 0),        // table 0: the main table; ">" gives criterion 4
        Line270(2, 1, 9, CV_Long, {0, 1, 0, 2}, 2),        // comparison 9: no criterion; "or"
        Line270(1, 1, 1, CV_Alpha, {3, 'B', 'o', 'b'}, 1),
        Line270(9, 1, 1, CV_Long, {0, 0, 0, 1}, 1),        // beyond the table's last field: left out
        Line270(1, 42, 1, CV_Long, {0, 0, 0, 1}, 1),       // a table of another structure: left out
    });
    ovak::VJSONValue query;
    ASSERT_TRUE(qed::ReadSavedQuery(file.data(), file.size(), kClients, fDatabase.Get(), query));
    EXPECT_EQ(Stringify(query),
              R"({"version":1,"mainTable":1,"queryDestination":1,"lines":[)"
              R"({"tableNumber":1,"fieldNumber":3,"criterion":4,"oneBox":"1.5"},)"
              R"({"tableNumber":1,"fieldNumber":2,"lineOperator":2,"oneBox":"65538"},)"
              R"({"tableNumber":1,"fieldNumber":1,"lineOperator":1,"criterion":1,"oneBox":"Bob"}]})");

    // Truncated: the count announces more lines (or groups) than the file
    // holds; a negative count; a count with no room for it.
    std::vector<uint8_t> cut(file.begin(), file.end() - 1);
    std::vector<uint8_t> negative = {0x27, 0x0F, 0xFF, 0xFF};
    std::vector<uint8_t> tagOnly = {0x27, 0x0F, 0};
    for (const auto* bad : {&cut, &negative, &tagOnly}) {
        ovak::VJSONValue none;
        EXPECT_FALSE(qed::ReadSavedQuery(bad->data(), bad->size(), kClients, fDatabase.Get(), none));
        EXPECT_TRUE(none.IsUndefined());
    }
}

TEST_F(QueryEditors, SavedQueryFilesOfTheOlderFormAndJSON)
{
    // One 96-byte line: alpha "Ann" on field 1 of the main table, "and".
    std::vector<uint8_t> old = {0, 1};
    std::vector<uint8_t> r(qed::kOldSearchLineSize, 0);
    r[1] = 1;
    r[4] = 1;
    r[6] = CV_Alpha;
    r[8] = 3, r[9] = 'A', r[10] = 'n', r[11] = 'n';
    r[92] = 1;   // becomes the logical byte of the newer form
    old.insert(old.end(), r.begin(), r.end());
    old.resize(old.size() + 12, 0);
    ovak::VJSONValue query;
    ASSERT_TRUE(qed::ReadSavedQuery(old.data(), old.size(), kClients, fDatabase.Get(), query));
    EXPECT_NE(Stringify(query).find(R"({"tableNumber":1,"fieldNumber":1,"lineOperator":1,"criterion":1,"oneBox":"Ann"})"),
              std::string::npos)
        << Stringify(query);
    std::vector<uint8_t> shortOld(old.begin(), old.begin() + 50);
    EXPECT_FALSE(qed::ReadSavedQuery(shortOld.data(), shortOld.size(), kClients, fDatabase.Get(), query));

    // 101 and anything else is read as JSON text, kept when it is an object.
    const std::string json = R"({"version":1,"lines":[]})";
    ASSERT_TRUE(qed::ReadSavedQuery(reinterpret_cast<const uint8_t*>(json.data()), json.size(), kClients,
                                    fDatabase.Get(), query));
    EXPECT_EQ(Stringify(query), json);
    // A query saved for another table is refused; for this one it is kept.
    const std::string orders = R"({"version":1,"mainTable":2,"lines":[]})";
    const std::string clients = R"({"version":1,"mainTable":1,"lines":[]})";
    ovak::VJSONValue none;
    EXPECT_FALSE(qed::ReadSavedQuery(reinterpret_cast<const uint8_t*>(orders.data()), orders.size(), kClients,
                                     fDatabase.Get(), none));
    EXPECT_TRUE(none.IsUndefined());
    EXPECT_TRUE(qed::ReadSavedQuery(reinterpret_cast<const uint8_t*>(clients.data()), clients.size(), kClients,
                                    fDatabase.Get(), query));
    const std::vector<uint8_t> k101 = {0, 101, '{', '}'};
    const std::string array = "[1,2]";
    EXPECT_FALSE(qed::ReadSavedQuery(k101.data(), k101.size(), kClients, fDatabase.Get(), query));
    EXPECT_FALSE(qed::ReadSavedQuery(reinterpret_cast<const uint8_t*>(array.data()), array.size(), kClients,
                                     fDatabase.Get(), query));
}

TEST(FormulaFiles, LengthPrefixedLegacyText)
{
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(qed::MakeFormulaFile(VString("[Clients]Name=\"Zoë\""), bytes));
    ASSERT_EQ(bytes.size(), 21u);   // "ë" is one byte of the legacy set
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 19);
    EXPECT_EQ(bytes.back(), '"');
    VString text("kept");
    ASSERT_TRUE(qed::ReadFormulaFile(bytes.data(), bytes.size(), text));
    EXPECT_EQ(text.ToStdString(), "[Clients]Name=\"Zoë\"");

    // A file of 1 byte, or whose length does not match, changes nothing.
    text = VString("kept");
    std::vector<uint8_t> longer = bytes;
    longer.push_back('x');
    EXPECT_FALSE(qed::ReadFormulaFile(bytes.data(), 1, text));
    EXPECT_FALSE(qed::ReadFormulaFile(longer.data(), longer.size(), text));
    EXPECT_FALSE(qed::ReadFormulaFile(bytes.data(), bytes.size() - 1, text));
    EXPECT_EQ(text.ToStdString(), "kept");
    // More than the length field can announce is refused, not cut.
    EXPECT_FALSE(qed::MakeFormulaFile(VString(std::string(70000, 'a').c_str()), bytes));
}

TEST_F(QueryEditors, ExampleValuesBecomeQueryLines)
{
    std::vector<VDBQueryLine> lines;
    ASSERT_TRUE(qed::AddExampleLines(Clients(),
                                     {{2, VString(">=2"), 2}, {1, VString(""), 2}, {3, VString("#20"), 2},
                                      {1, VString("B@"), 2}},
                                     lines));
    ASSERT_EQ(lines.size(), 3u);   // the empty text gives no line
    EXPECT_EQ(lines[0].fComparison, kQueryLine_GreaterOrEqual);
    EXPECT_EQ(lines[0].fConjunction, 0);   // the first line of the query
    EXPECT_EQ(lines[0].fValue->GetLong(), 2);
    EXPECT_EQ(lines[1].fComparison, kQueryLine_NotEqual);
    EXPECT_EQ(lines[1].fConjunction, 1);
    EXPECT_EQ(lines[1].fValue->GetReal(), 20);
    EXPECT_EQ(lines[2].fComparison, kQueryLine_Equal);
    // The lines run as a query: code >= 2, amount # 20, name "B@": none.
    VDBQuerySettings settings;
    auto* context = dynamic_cast<VDBTableContext_db8z_Table*>(Table(kClients));
    ASSERT_NE(context, nullptr);
    lines.pop_back();
    ASSERT_TRUE(dbq_Query(context, &fHarness->Context(), lines, settings, nullptr));
    EXPECT_EQ(context->CountSelectedRecords(), 1);   // Cid
}

}  // namespace
