// The editors' dialogs played by a scripted user over real dialog forms: the
// order-by editor's criteria and buttons (duplicates, directions, moves,
// removal, formulas through the formula editor, validation impossible
// without a line), the formula editor (syntax check, cancel keeps the
// formula, unparsable text, formula files), the query editor's variables,
// patches and modes, the routine and command lists, and the order command
// run through a validated editor.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../../language/support/FakeMethodSource.h"
#include "../support/DataFixture.h"
#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "app/detail/V8ZCoreApplication.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VQueryLines.h"
#include "language/definition/VLegacyLanguage.h"
#include "language/tokenizer/VCommandFilter.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/mac/MacHandles.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/JSONMapping.h"

namespace {

using ovak::VString;
namespace qed = ovak::coreruntime::qed;

// The forms of the three editors, with the objects their delegates name.
const char* const kForms[][2] = {
    {"Order By",
     R"({"name": "Order By", "objects": [
        {"name": "tFields", "type": "list"}, {"name": "tSortedFields", "type": "list"},
        {"name": "bOne", "type": "button"}, {"name": "bRemoveOne", "type": "button"},
        {"name": "bRemoveAll", "type": "button"}, {"name": "bAdd", "type": "button"},
        {"name": "bEdit", "type": "button"}, {"name": "bOK", "type": "button", "action": "accept"},
        {"name": "bCancel", "type": "button", "action": "cancel"}]})"},
    {"Calc Editor",
     R"({"name": "Calc Editor", "variables": {"vFormula": "", "vMessage": ""}, "objects": [
        {"name": "vFormula", "type": "input", "variable": "vFormula"},
        {"name": "bSave", "type": "button"}, {"name": "bLoad", "type": "button"},
        {"name": "bOK", "type": "button", "action": "accept"},
        {"name": "bCancel", "type": "button", "action": "cancel"}]})"},
    {"Query",
     R"({"name": "Query", "variables": {"C_QueryString": "", "C_QueryDestination": 1}, "objects": [
        {"name": "bOK", "type": "button", "action": "accept"},
        {"name": "bCancel", "type": "button", "action": "cancel"}]})"},
};

// Opens real dialogs on the test forms and plays the user with the script
// given for each dialog name (no script: the dialog is cancelled).
class FormPresenter : public I8ZDialogPresenter {
public:
    // Presenters nest like a stack: the one in force is read into fPrevious before this one takes
    // its place, and the destructor puts it back. They must therefore be destroyed in the reverse
    // order of their creation, or Current() ends up on the wrong presenter.
    explicit FormPresenter(ovak::V8ZDatabase_dial8z* inBase) : fBase(inBase), fPrevious(Current()) { Current() = this; }
    ~FormPresenter() override { Current() = fPrevious; }

    // The name is recorded on creation, before anything is played, so fNames also counts dialogs
    // that end up cancelled. The tests use it to tell how often an editor was opened.
    V8ZDialog* Create(const VString& inName, I8ZDialogDelegate* inDelegate, ovak::VJSONObject* inDescription,
                      bool) override
    {
        fNames.push_back(inName.ToStdString());
        return V8ZDialog::Create(fBase, inName, inDelegate, inDescription);
    }
    // Returning true tells the caller that the dialog has been dealt with and must not be shown.
    // That happens only in headless mode, where the text is kept in fLogged; otherwise nothing is
    // logged and the dialog goes on to its script.
    bool InterceptDialog(const VString& inText) override
    {
        if (fHeadless)
            fLogged.push_back(inText.ToStdString());
        return fHeadless;
    }
    bool IsHeadless() const override { return fHeadless; }
    bool OpenWindow(V8ZDialog*) override { return true; }
    // The return value says whether a script was played, not whether the user validated. A script
    // that presses "bCancel" still gives true here, and the editor must learn the outcome from the
    // dialog itself. Without a script the false result is what makes the editor read as cancelled.
    bool RunModal(V8ZDialog* inDialog) override
    {
        auto it = fScripts.find(inDialog->GetFormName().ToStdString());
        if (it == fScripts.end())
            return false;
        // The script runs in place, from its entry in the map, and may open another dialog, which
        // comes back into RunModal. It may add, replace or erase the entries of other dialogs,
        // since a std::map keeps the remaining entries where they are, but erasing its own entry
        // would destroy the function being run.
        it->second(inDialog);
        return true;
    }

    ovak::V8ZDatabase_dial8z* fBase;
    I8ZDialogPresenter* fPrevious;
    bool fHeadless = false;
    // Keyed by form name, which must match the first column of kForms exactly. The functions
    // capture locals of the test by reference, which works because each editor call plays its
    // script to the end before returning.
    std::map<std::string, std::function<void(V8ZDialog*)>> fScripts;
    std::vector<std::string> fNames;
    std::vector<std::string> fLogged;
};

// Each test gets three clients whose name, code and amount sort differently: Ann 1 10, Bob 2 30,
// Cid 3 20. By name or code the order is the same, but by amount it is Ann, Cid, Bob, so a result
// can show which field was used.
class EditorDialogs : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        AddClient("Ann", 1, 10);
        AddClient("Bob", 2, 30);
        AddClient("Cid", 3, 20);
        fProcess->GetDB8ZBaseContext()->SetAttachedData(static_cast<VDBLanguageContext*>(&fHarness->Context()));
        // The forms become real files, one for each entry of kForms, named after the form. They
        // are written before the folder is opened as a database, so they are there whenever the
        // database looks for them.
        const std::string forms = fDir + "/res/Internal Components/Editors/Forms";
        std::filesystem::create_directories(forms);
        for (const auto& f : kForms) {
            ovak::VFile file(ovak::VFilePath(VString((forms + "/" + f[0] + ".json").c_str())));
            ASSERT_EQ(file.SetContentAsString(VString(f[1])), ovak::VE_OK);
        }
        ovak::VRefPtr<ovak::VFolder> folder =
            ovak::AdoptRef(new ovak::VFolder(ovak::VFilePath(VString((fDir + "/res/").c_str()))));
        fDialogs = ovak::AdoptRef(ovak::V8ZDatabase_dial8z::OpenFromFolder(folder.Get(), nullptr));
        ASSERT_TRUE(fDialogs);
        // The presenter keeps a plain pointer to the dialog database and takes no reference of its
        // own. fDialogs must therefore outlive it, which sets the order in TearDown.
        fPresenter = std::make_unique<FormPresenter>(fDialogs.Get());
        // Formulas turn into text through the application database; the
        // command enabler is bypassed as in design mode.
        fSavedHost = VTokenizer_GetHost();
        fSavedCompatibility = ACommandEnabler::g_formulaEditorCompatibility2003;
        // The hook below captures nothing and reaches the database through this static member, so
        // the member must be set before the host is installed and must stay set for as long as the
        // host is in use.
        sDatabase = fDatabase.Get();
        // A new host is built rather than a copy of the saved one, so during these tests the
        // application database is the only hook filled in here.
        VTokenizerHost host;
        host.fGetApplicationDatabase = [] { return sDatabase; };
        VTokenizer_SetHost(host);
        ACommandEnabler::g_formulaEditorCompatibility2003 = true;
    }
    // Things are undone from the outside in. The tokenizer host goes back first, so that its hook
    // is no longer called once sDatabase is null; the presenter goes before the dialog database it
    // points to; the base fixture, which owns the data, comes last.
    void TearDown() override
    {
        VTokenizer_SetHost(fSavedHost);
        ACommandEnabler::g_formulaEditorCompatibility2003 = fSavedCompatibility;
        sDatabase = nullptr;
        fPresenter.reset();
        fDialogs = nullptr;
        DataFixture::TearDown();
    }
    ovak::VDB8ZTableProxy* Clients() { return GetCritHandle(fDatabase.Get(), kClients); }
    FormPresenter& Presenter() { return *fPresenter; }

    // The delegate of the dialog the script is playing.
    static qed::VEditSortsDelegate* Sorts(V8ZDialog* inDialog)
    {
        // Gives null when the dialog belongs to another editor, since the delegate is looked up by
        // its real type.
        return dynamic_cast<qed::VEditSortsDelegate*>(inDialog->GetDelegate());
    }
    static std::string Text(V8ZDialog* inDialog, const char* inName)
    {
        VString s;
        (void)inDialog->GetString(VString(inName), s);
        return s.ToStdString();
    }
    // The lines as "field+" / "field-" / "f+" (formula) texts.
    static std::vector<std::string> Describe(const VSortLines& inLines)
    {
        std::vector<std::string> out;
        for (int i = 1; i <= inLines.Count(); ++i) {
            ovak::VDB8ZTableProxy* table = nullptr;
            short field = 0;
            calcrec** formula = nullptr;
            bool ascending = true;
            VString id;
            (void)inLines.GetNth(i, &table, &field, &formula, &ascending, id, nullptr);
            // A formula takes precedence over the field number: field 3 descending gives "3-",
            // while a descending formula gives "f-" whatever the field holds.
            out.push_back((formula != nullptr ? std::string("f") : std::to_string(field)) + (ascending ? "+" : "-"));
        }
        return out;
    }
    // The index of a field of [Clients] in the order-by editor's field list.
    static int FieldIndex(qed::VEditSortsDelegate* inDelegate, int inField)
    {
        const ovak::VTree* list = inDelegate->GetFieldList();
        for (size_t i = 0; list != nullptr && i < list->GetChildCount(); ++i)
            if ((list->GetChildAt(i)->GetIdentifier() & 0xFFFF) == inField)
                return int(i);
        return -1;
    }

    ovak::VRefPtr<ovak::V8ZDatabase_dial8z> fDialogs;
    std::unique_ptr<FormPresenter> fPresenter;
    VTokenizerHost fSavedHost;
    bool fSavedCompatibility = false;
    static inline ovak::V8ZDatabase* sDatabase = nullptr;
};

// ------------------------------------------------------------ order by

TEST_F(EditorDialogs, OrderByEditorBuildsTheCriteria)
{
    std::vector<std::string> seen;
    // A failed ASSERT in a script leaves only the script, not the test. The dialog is then left
    // without being validated, and the check on the editor's own result after it is what stops the
    // test.
    Presenter().fScripts["Order By"] = [&](V8ZDialog* d) {
        qed::VEditSortsDelegate* s = Sorts(d);
        ASSERT_NE(s, nullptr);
        double list = 0;
        EXPECT_TRUE(d->GetReal(VString("tFields"), list));
        EXPECT_NE(list, 0);
        EXPECT_NE(list, -1);
        EXPECT_FALSE(d->GetEnabled(VString("bOK"), false));   // no line: validation impossible
        EXPECT_FALSE(d->GetEnabled(VString("bEdit"), false));
        // SelectField takes a position in the list, so the field number goes through FieldIndex
        // first.
        s->SelectField(FieldIndex(s, 1));
        d->DoObjectAction(VString("bOne"));
        d->DoObjectAction(VString("bOne"));   // the field has a line already: nothing
        s->SelectField(FieldIndex(s, 3));
        d->DoObjectAction(VString("bOne"));
        s->SelectField(FieldIndex(s, 2));
        // The button has appended fields 1 and 3. A double-click places field 2 by its position in
        // the field list instead, between them, which is why the expected order is 1, 2, 3 and not
        // 1, 3, 2.
        s->DoubleClickFields(d);   // inserted at its index in the list when the lines are that long
        seen = Describe(s->GetTriArray()->GetLines());
        // A click near the left selects; within 16 points of the right end it
        // toggles the direction.
        s->ClickSortedRow(d, 1, 10, 200);
        EXPECT_EQ(Describe(s->GetTriArray()->GetLines())[0], "1+");
        EXPECT_TRUE(d->GetEnabled(VString("bRemoveOne"), false));
        s->ClickSortedRow(d, 1, 190, 200);
        EXPECT_EQ(Describe(s->GetTriArray()->GetLines())[0], "1-");
        // Dragging the selected line to a negative position moves it last.
        s->DropOnSortedList(d, false, -1);
        EXPECT_EQ(s->GetTriArray()->GetList()->GetChildCount(), 3u);
        EXPECT_TRUE(d->GetEnabled(VString("bOK"), false));
        d->DoObjectAction(VString("bOK"));
    };
    VSortLines lines;
    ASSERT_TRUE(qed::EditSorts(Clients(), lines, 0, nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"1+", "2+", "3+"}));
    EXPECT_EQ(Describe(lines), (std::vector<std::string>{"2+", "3+", "1-"}));

    // Keys 46 and 12 remove the first selected line; "bRemoveAll" empties
    // the list, and then the editor cannot be validated; the caller's lines
    // stay as they were.
    Presenter().fScripts["Order By"] = [&](V8ZDialog* d) {
        qed::VEditSortsDelegate* s = Sorts(d);
        EXPECT_TRUE(d->GetEnabled(VString("bOK"), false));   // lines handed in
        // Rows are numbered from 1, so this selects "3+" in 2+, 3+, 1-. Key 13 is not handled and
        // removes nothing; key 46 then leaves 2+, 1-.
        s->SelectSortedRows({2});
        EXPECT_FALSE(s->KeyInSortedList(d, 13));
        EXPECT_TRUE(s->KeyInSortedList(d, 46));
        EXPECT_EQ(Describe(s->GetTriArray()->GetLines()), (std::vector<std::string>{"2+", "1-"}));
        d->DoObjectAction(VString("bRemoveAll"));
        EXPECT_EQ(s->GetTriArray()->GetList()->GetChildCount(), 0u);
        EXPECT_FALSE(d->GetEnabled(VString("bRemoveAll"), false));
        EXPECT_FALSE(d->GetEnabled(VString("bOK"), false));
        d->DoObjectAction(VString("bOK"));   // disabled: not validated
    };
    // The script has emptied the editor's list, yet the lines passed in are intact: the editor
    // works on its own lines and writes them back only when validated.
    EXPECT_FALSE(qed::EditSorts(Clients(), lines, 0, nullptr));
    EXPECT_EQ(Describe(lines), (std::vector<std::string>{"2+", "3+", "1-"}));
}

TEST_F(EditorDialogs, OrderByEditorAddsAndEditsFormulas)
{
    // "bAdd" opens the formula editor; its validated formula is added
    // ascending at the end. Editing it and cancelling keeps it unchanged.
    std::string typed = "[Clients]Amount*2";
    // This script is played from inside the other one: pressing "bAdd" or "bEdit" in the order-by
    // dialog opens the formula editor and returns only when it has closed. Its outcome can
    // therefore be checked on the line right after the press.
    Presenter().fScripts["Calc Editor"] = [&](V8ZDialog* d) {
        // Both variables must have been filled by the editor before the script starts; the test
        // form does not declare them.
        EXPECT_EQ(d->GetLong(VString("ope_type")), qed::eCalcDialog_OrderBy);
        EXPECT_EQ(d->GetLong(VString("nfe_table")), kClients);
        d->SetString(VString("vFormula"), VString(typed.c_str()), true);
        d->DoObjectAction(VString("bSave"));   // any action checks the text again
        d->DoObjectAction(VString("bOK"));
    };
    std::string formulaText;
    Presenter().fScripts["Order By"] = [&](V8ZDialog* d) {
        qed::VEditSortsDelegate* s = Sorts(d);
        d->DoObjectAction(VString("bAdd"));
        ASSERT_EQ(Describe(s->GetTriArray()->GetLines()), (std::vector<std::string>{"f+"}));
        qed::ATriArray::Row row;
        ASSERT_TRUE(s->GetTriArray()->_SortFieldListDrawProc(1, 0, 0, 100, 18, row));
        formulaText = row.fText.ToStdString();
        EXPECT_FALSE(row.fEmphasised);
        EXPECT_EQ(row.fIconSize, 16);   // the row's height minus 2, 1 point in
        EXPECT_EQ(row.fIconTop, 1);
        EXPECT_EQ(row.fIconLeft, 83);
        // With the entry gone RunModal finds no script and returns false, which cancels the editor
        // opened by "bEdit". The row must then draw exactly the text it had before.
        Presenter().fScripts.erase("Calc Editor");   // the next formula editor is cancelled
        s->SelectSortedRows({1});
        d->DoObjectAction(VString("bEdit"));
        ASSERT_TRUE(s->GetTriArray()->_SortFieldListDrawProc(1, 0, 0, 100, 18, row));
        EXPECT_EQ(row.fText.ToStdString(), formulaText);
        // Validated, the edited formula replaces the line and keeps its
        // direction.
        s->ClickSortedRow(d, 1, 95, 100);   // descending
        // No other action is needed before "bOK" this time: the editor opens on a formula that is
        // already sound, so the button is enabled from the start.
        Presenter().fScripts["Calc Editor"] = [](V8ZDialog* c) {
            c->SetString(VString("vFormula"), VString("[Clients]Code*5"), true);
            c->DoObjectAction(VString("bOK"));
        };
        d->DoObjectAction(VString("bEdit"));
        ASSERT_TRUE(s->GetTriArray()->_SortFieldListDrawProc(1, 0, 0, 100, 18, row));
        EXPECT_NE(row.fText.ToStdString().find("Code"), std::string::npos) << row.fText.ToStdString();
        EXPECT_FALSE(row.fAscending);
        // Still one line: the edited formula took the place of the old one instead of being added
        // after it.
        EXPECT_EQ(s->GetTriArray()->GetLines().Count(), 1);
        d->DoObjectAction(VString("bOK"));
    };
    VSortLines lines;
    ASSERT_TRUE(qed::EditSorts(Clients(), lines, 0, nullptr));
    EXPECT_EQ(Describe(lines), (std::vector<std::string>{"f-"}));
    EXPECT_NE(formulaText.find("Amount"), std::string::npos) << formulaText;

    // A field line draws the field's name, emphasised when it is indexed.
    qed::ATriArray tri(Clients(), nullptr, false);
    ASSERT_TRUE(tri.InsertField(Clients(), 2, 0, nullptr));
    ASSERT_TRUE(tri.InsertField(Clients(), 1, 0, nullptr));
    EXPECT_FALSE(tri.InsertField(Clients(), 0, 0, nullptr));   // refused by the lines
    qed::ATriArray::Row row;
    ASSERT_TRUE(tri._SortFieldListDrawProc(1, 0, 0, 100, 18, row));
    EXPECT_NE(row.fText.ToStdString().find("Code"), std::string::npos);
    // Compared with what the table itself reports, so the check holds whether or not the data
    // fixture indexes this field.
    EXPECT_EQ(row.fEmphasised, ovak::VDB8ZTableProxy::IsFieldIndexed(Clients(), 2));
    EXPECT_FALSE(tri._SortFieldListDrawProc(3, 0, 0, 100, 18, row));
    tri.MoveNth(2, 1, nullptr);
    EXPECT_EQ(Describe(tri.GetLines()), (std::vector<std::string>{"1+", "2+"}));
}

TEST(SortIcons, TrianglesPointUpForAscendingAndDownForDescending)
{
    qed::ATriArray tri(nullptr, nullptr, false);
    // y grows downwards, so the single point at y 3 is the tip and the base lies at y 10. In a 16
    // by 14 icon the x values 4, 8 and 12 are a quarter, half and three quarters of the width. The
    // descending icon swaps the two heights and keeps the x values.
    const qed::ATriArray::Icon up = tri._GetSortIcon(16, 14, true);
    EXPECT_EQ((std::vector<int>{up.fX[0], up.fY[0], up.fX[1], up.fY[1], up.fX[2], up.fY[2]}),
              (std::vector<int>{4, 10, 12, 10, 8, 3}));
    const qed::ATriArray::Icon down = tri._GetSortIcon(16, 14, false);
    EXPECT_EQ((std::vector<int>{down.fX[0], down.fY[0], down.fX[1], down.fY[1], down.fX[2], down.fY[2]}),
              (std::vector<int>{4, 3, 12, 3, 8, 10}));
    // Made once: a later size gives the cached icon.
    EXPECT_EQ(tri._GetSortIcon(32, 32, true).fWidth, 16);
}

TEST_F(EditorDialogs, OrderByWithoutCriteriaRunsTheValidatedEditor)
{
    Presenter().fScripts["Order By"] = [&](V8ZDialog* d) {
        qed::VEditSortsDelegate* s = Sorts(d);
        s->SelectField(FieldIndex(s, 3));
        d->DoObjectAction(VString("bOne"));
        // 99 is within 16 points of the right end at 100, so the new ascending line is turned
        // round. Bob comes first only with the amounts descending: ascending would give Ann, and
        // descending names or codes would give Cid.
        s->ClickSortedRow(d, 1, 99, 100);   // descending
        d->DoObjectAction(VString("bOK"));
    };
    ASSERT_EQ(fHarness->Run("Select all records([Clients])\nOrder selection by([Clients])\nvOK:=OK\n"
                            "vFirst:=[Clients]Name\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Text("vFirst"), "Bob");   // the largest amount first
    // Cancelled: OK 0, and the next call starts from empty lines again.
    Presenter().fScripts.clear();
    ASSERT_EQ(fHarness->Run("Order selection by([Clients])\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    // Two openings for two commands: the criteria validated the first time were not reused
    // silently by the second.
    EXPECT_EQ(Presenter().fNames, (std::vector<std::string>{"Order By", "Order By"}));
}

// ------------------------------------------------------------ formula editor

TEST_F(EditorDialogs, FormulaEditorChecksCancelsAndParses)
{
    calcrec** formula = wTokenize(Clients(), VString("[Clients]Code+1"), fDatabase.Get(), false, false);
    ASSERT_NE(formula, nullptr);
    const int32_t size = GetHandleSize(reinterpret_cast<char**>(formula));
    // A formula is a handle, a pointer to a pointer to the bytes, so the contents are copied out.
    // Comparing the handle alone would not show a formula that was changed in place.
    std::vector<char> before(*reinterpret_cast<char**>(formula), *reinterpret_cast<char**>(formula) + size);

    // Cancelled: the formula is left as it was, and `escape` is set.
    std::string shown;
    Presenter().fScripts["Calc Editor"] = [&](V8ZDialog* d) {
        shown = Text(d, "vFormula");
        EXPECT_TRUE(d->GetEnabled(VString("bOK"), false));   // the text handed in is sound
        d->SetString(VString("vFormula"), VString("([Clients]Code+1"), true);
        d->DoObjectAction(VString("bLoad"));   // re-checked: not sound
        EXPECT_FALSE(Text(d, "vMessage").empty());
        EXPECT_FALSE(d->GetEnabled(VString("bOK"), false));
        // If the disabled button still validated, wEditCalc would return true and the formula
        // would be replaced by the unbalanced text. The press is there to show that neither
        // happens.
        d->DoObjectAction(VString("bOK"));   // disabled
        d->DoObjectAction(VString("bCancel"));
    };
    EXPECT_FALSE(qed::wEditCalc(kClients, &formula, qed::eCalcDialog_OrderBy, 0));
    EXPECT_TRUE(ovak::escape);
    EXPECT_NE(shown.find("Code"), std::string::npos) << shown;
    // The size must be checked with an ASSERT, because the next comparison reads that many bytes
    // from the handle.
    ASSERT_EQ(GetHandleSize(reinterpret_cast<char**>(formula)), size);
    EXPECT_EQ(std::vector<char>(*reinterpret_cast<char**>(formula), *reinterpret_cast<char**>(formula) + size), before);

    // Validated: the typed text becomes the formula.
    Presenter().fScripts["Calc Editor"] = [](V8ZDialog* d) {
        d->SetString(VString("vFormula"), VString("[Clients]Amount*3"), true);
        d->DoObjectAction(VString("bSave"));
        d->DoObjectAction(VString("bOK"));
    };
    // The editor is given the address of the variable, so it may put another handle there. The
    // caller owns whatever is in it afterwards and disposes of it once, after reading its text.
    // `escape` is cleared on this path, so it always tells about the latest call.
    EXPECT_TRUE(qed::wEditCalc(kClients, &formula, qed::eCalcDialog_OrderBy, 0));
    EXPECT_FALSE(ovak::escape);
    VString text;
    (void)wDetokenize(Clients(), formula, text, false);
    EXPECT_NE(text.ToStdString().find("Amount"), std::string::npos) << text.ToStdString();
    DisposeFormula(formula);

    // A null reference stays null when cancelled.
    Presenter().fScripts.erase("Calc Editor");
    calcrec** none = nullptr;
    EXPECT_FALSE(qed::wEditCalc(kClients, &none, qed::eCalcDialog_Query, 0));
    EXPECT_EQ(none, nullptr);

    // EditFormula hands back the text of the validated formula.
    Presenter().fScripts["Calc Editor"] = [](V8ZDialog* d) { d->DoObjectAction(VString("bOK")); };
    VString edited("[Clients]Name");
    EXPECT_TRUE(qed::EditFormula(kClients, edited));
    EXPECT_NE(edited.ToStdString().find("Name"), std::string::npos);

    // Headless the editor is logged and reads as cancelled.
    Presenter().fHeadless = true;
    EXPECT_FALSE(qed::EditFormula(kClients, edited));
    EXPECT_EQ(Presenter().fLogged.size(), 1u);
}

TEST_F(EditorDialogs, FormulaFilesAreSavedAndLoadedByTheEditor)
{
    const std::string path = fDir + "/my.8fr";
    const std::string tiny = fDir + "/tiny.8fr";
    {
        // One byte cannot even hold the two byte length that starts a formula file.
        ovak::VFile f(ovak::VFilePath(VString(tiny.c_str())));
        const char one = 'x';
        ASSERT_EQ(f.SetContent(&one, 1), ovak::VE_OK);
    }
    Presenter().fScripts["Calc Editor"] = [&](V8ZDialog* d) {
        auto* calc = dynamic_cast<qed::VEditCalcDelegate*>(d->GetDelegate());
        ASSERT_NE(calc, nullptr);
        d->SetString(VString("vFormula"), VString("[Clients]Code>1"), true);
        EXPECT_TRUE(calc->SaveFormulaTo(d, ovak::VFilePath(VString(path.c_str()))));
        // The text is changed after saving so that both loads can be told apart: the refused one
        // must leave "other", and the good one must bring back the saved text.
        d->SetString(VString("vFormula"), VString("other"), true);
        EXPECT_FALSE(calc->LoadFormulaFrom(d, ovak::VFilePath(VString(tiny.c_str()))));   // 1 byte: nothing
        EXPECT_EQ(Text(d, "vFormula"), "other");
        EXPECT_TRUE(calc->LoadFormulaFrom(d, ovak::VFilePath(VString(path.c_str()))));
        EXPECT_EQ(Text(d, "vFormula"), "[Clients]Code>1");
        d->DoObjectAction(VString("bCancel"));
    };
    calcrec** none = nullptr;
    EXPECT_FALSE(qed::wEditCalc(kClients, &none, qed::eCalcDialog_Query, 0));
    ovak::VFile saved(ovak::VFilePath(VString(path.c_str())));
    ovak::VMemoryBuffer<> bytes;
    ASSERT_EQ(saved.GetContent(bytes), ovak::VE_OK);
    // "[Clients]Code>1" is 9 + 4 + 2 = 15 characters, so the file is 17 bytes long and its length
    // prefix reads 0, 15.
    ASSERT_EQ(bytes.GetDataSize(), 2u + 15u);   // big-endian length, then the text
    const auto* b = static_cast<const uint8_t*>(bytes.GetDataPtr());
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 15);
}

TEST_F(EditorDialogs, FormulaTextCheck)
{
    struct Case {
        const char* fText;
        bool fSound;
    } kCases[] = {{"[Clients]Code=1", true}, {"[Clients]Amount*2", true}, {"([Clients]Code=1", false}, {"(1+", false}};
    for (const Case& c : kCases) {
        // An empty message is the sign of a sound text. The samples include both a comparison and
        // a plain calculation, so a formula need not give a true or false value to pass.
        const VString message = qed::CheckFormulaText(Clients(), VString(c.fText), true, false);
        EXPECT_EQ(message.IsEmpty(), c.fSound) << c.fText << ": " << message.ToStdString();
    }
}

// ------------------------------------------------------------ lists

TEST_F(EditorDialogs, RoutineListHoldsTheAllowedVisibleMethods)
{
    lang_test::FakeMethodSource methods(fDatabase.Get());
    methods.Add("Shown", nullptr);
    methods.Add("Hidden", nullptr, false);
    methods.Add("Trashed", nullptr, true, true);
    methods.Add("Refused", nullptr);
    ovak::VTree list;
    qed::FillRoutineTree(&list, qed::eCalcDialog_Query);
    // The hidden and the trashed method are left out, which leaves "Shown" and "Refused". The
    // latter disappears only below, when a list of allowed methods is applied.
    ASSERT_EQ(list.GetChildCount(), 2u);   // no enabler restriction yet
    const ovak::VTreeItem* item = list.GetChildAt(0);
    EXPECT_EQ(item->GetText().ToStdString(), "Shown");
    EXPECT_EQ(item->GetIdentifier(), 1);
    EXPECT_EQ(ovak::VTreeCustomData::GetCustomDataX(item), 1);
    EXPECT_EQ(ovak::VTreeCustomData::GetCustomDataXl(item), 2);
    EXPECT_EQ(item->GetFontStyle(), 2);

    // Under the command enabler only the allowed methods are listed.
    const bool superUser = ACommandEnabler::g_formulaEditorAllowAllForSuperUser;
    ACommandEnabler::g_formulaEditorCompatibility2003 = false;
    ACommandEnabler::g_formulaEditorAllowAllForSuperUser = false;
    ACommandEnabler* enabler = ACommandEnabler::GetEnabler();
    std::vector<VString> allowed;
    // The enabler outlives this test, so its list of allowed methods is saved and put back. All
    // the settings are restored before the next ASSERT, which would otherwise leave the test early
    // with them changed.
    enabler->GetAllowedMethods(allowed);
    enabler->SetAllowedMethods({VString("Shown")});
    // The same tree is filled again. Finding one item afterwards, and not three, shows that
    // filling replaces the earlier contents.
    qed::FillRoutineTree(&list, qed::eCalcDialog_Type4);
    enabler->SetAllowedMethods(allowed);
    ACommandEnabler::g_formulaEditorCompatibility2003 = true;
    ACommandEnabler::g_formulaEditorAllowAllForSuperUser = superUser;
    ASSERT_EQ(list.GetChildCount(), 1u);
    EXPECT_EQ(list.GetChildAt(0)->GetText().ToStdString(), "Shown");
}

TEST_F(EditorDialogs, CommandListLeavesHiddenCommandsEmpty)
{
    ovak::VLegacyLanguage* saved = ovak::VLegacyLanguage::GetCurrent();
    ovak::VLegacyLanguage language;
    // Four lines, the third one empty. Every line keeps its place in the result, so an index in
    // the arrays plus 1 is the line's number; hidden and empty ones hold an empty name instead of
    // being skipped.
    language.LoadCommandPrototypesFromText("R <== Total : 1 : F\n_Private : 2 : E\n\nS <== Trimmed : 2 : a\n", nullptr);
    ovak::VLegacyLanguage::SetCurrent(&language);
    std::vector<VString> names, themeNames;
    std::vector<int32_t> themes;
    qed::GetCommandList(names, themes, themeNames);
    // The previous language must be put back before any ASSERT can leave the test, because
    // `language` is a local object and would be destroyed while still current.
    ovak::VLegacyLanguage::SetCurrent(saved);
    ASSERT_EQ(names.size(), 4u);
    ASSERT_EQ(themes.size(), 4u);
    EXPECT_EQ(names[0].ToStdString(), "Total");
    EXPECT_EQ(themes[0], 1);
    EXPECT_TRUE(names[1].IsEmpty());   // a leading "_": hidden
    EXPECT_EQ(themes[1], 0);
    EXPECT_TRUE(names[2].IsEmpty());   // no command
    EXPECT_EQ(names[3].ToStdString(), "Trimmed");
    EXPECT_EQ(themes[3], 2);
    EXPECT_EQ(int(themeNames.size()), language.GetThemaCount());
}

TEST_F(EditorDialogs, CommandListPatchFillsThePointedArrays)
{
    ASSERT_EQ(fHarness->Run("Declare text array(aNames;0)\nDeclare longint array(aThemes;0)\n"
                            "Declare text array(aThemeNames;0)\n"
                            "vP1:=->aNames\nvP2:=->aThemes\nvP3:=->aThemeNames\n"),
              0);
    // The cells are fetched after the method has run, since running it is what creates the
    // variables. They hold pointers to the arrays, so the patch fills the arrays through them and
    // the variables themselves stay pointers.
    std::vector<champvar_template<256>*> cells = {
        const_cast<champvar_template<256>*>(fHarness->Cell("vP1")),
        const_cast<champvar_template<256>*>(fHarness->Cell("vP2")),
        const_cast<champvar_template<256>*>(fHarness->Cell("vP3"))};
    calcblock block(&fHarness->Context());
    champvar_template<256> result{};
    result.fKind = CV_Undefined;
    ovak::runtime8zLink link;
    link.fResult = &result;
    link.fBlock = &block;
    link.fParameters = cells.data();
    link.fParameterCount = 3;
    qed::Patch_GetCommandList(&link);
    std::vector<VString> names, themeNames;
    std::vector<int32_t> themes;
    // The expected values come from the same function the patch exposes, as the command list
    // depends on the current language. The method's arrays count from 1, so aNames{1} is compared
    // with names[0].
    qed::GetCommandList(names, themes, themeNames);
    ASSERT_EQ(fHarness->Run("vN:=Array length(aNames)\nvT:=Array length(aThemes)\nvName:=aNames{1}\n"
                            "vTheme:=aThemes{1}\nvThemes:=Array length(aThemeNames)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vN"), double(names.size()));
    EXPECT_EQ(fHarness->Real("vT"), double(themes.size()));
    EXPECT_EQ(fHarness->Text("vName"), names[0].ToStdString());
    EXPECT_EQ(fHarness->Real("vTheme"), themes[0]);
    EXPECT_EQ(fHarness->Real("vThemes"), double(themeNames.size()));
}

// ------------------------------------------------------------ query editor

TEST_F(EditorDialogs, QueryEditorLoadsItsListsAndPatchesAndKeepsTheModes)
{
    // Each run of the script overwrites these values, so after the loop they are those of the last
    // run, with mode 3.
    std::map<std::string, double> variables;
    Presenter().fScripts["Query"] = [&](V8ZDialog* d) {
        for (const char* name : {"C_fieldList", "tRoutines", "C_tableID", "C_QueryDestination"}) {
            double v = 0;
            (void)d->GetReal(VString(name), v);
            variables[name] = v;
        }
        bool virtualNames = false;
        EXPECT_TRUE(d->GetBool(VString("C_UseVirtualStructure"), virtualNames));
        variables["C_UseVirtualStructure"] = virtualNames;
        // The running dialog is known only while the editor is open; after the loop it must be
        // null again.
        EXPECT_EQ(qed::VQueryDialogDelegate::GetRunningDialog(), d);
        auto* query = dynamic_cast<qed::VQueryDialogDelegate*>(d->GetDelegate());
        ASSERT_NE(query, nullptr);
        ASSERT_NE(query->GetFieldList(), nullptr);
        EXPECT_GT(query->GetFieldList()->GetChildCount(), 0u);
        d->SetString(VString("C_QueryString"), VString("[Clients]Code=2"), true);
        d->DoObjectAction(VString("bOK"));
    };
    // Validating without changing the destination keeps every mode.
    for (int16_t mode : {0, 1, 2, 3}) {
        // EditQuery may write the mode back, so it gets a copy and the loop value stays available
        // for the comparison.
        int16_t m = mode;
        calcrec** formula = nullptr;
        ASSERT_TRUE(qed::EditQuery(Clients(), &formula, &m, false, qed::kEditorOption_VirtualStructure, nullptr));
        EXPECT_EQ(m, mode);
        EXPECT_NE(formula, nullptr);
        DisposeFormula(formula);
    }
    EXPECT_NE(variables["C_fieldList"], -1);
    EXPECT_NE(variables["tRoutines"], -1);
    EXPECT_EQ(variables["C_tableID"], kClients);
    EXPECT_EQ(variables["C_UseVirtualStructure"], 1);   // option 8
    EXPECT_EQ(variables["C_QueryDestination"], 3);   // mode 3 shown as 3
    EXPECT_EQ(qed::VQueryDialogDelegate::GetRunningDialog(), nullptr);
    ovak::VRefPtr<ovak::VDialogFormInfo> form = ovak::AdoptRef(V8ZDialog::RetainFormInfo(fDialogs.Get(), VString("Query")));
    ASSERT_TRUE(form);
    // The patches are looked up by name in the form's database after the editor has closed, so
    // they must outlast the dialog that installed them.
    for (const char* patch : {"C_CHECK_SYNTAX", "C_GET_COMMAND_LIST", "C_CONVERT_QUERY"})
        EXPECT_NE(form->GetDatabase()->GetProjectMethodPatch(VString(patch)), nullptr) << patch;

    // The lines form installs the formula, dropping the criteria lines.
    VQueryLines lines;
    VDBQueryLine line;
    line.fField = 1;
    lines.Add(std::move(line));
    int16_t mode = 0;
    // The script is still the one above, so the same text is validated. The one criterion added
    // before the call must be gone, as the formula replaces the lines instead of being combined
    // with them.
    ASSERT_TRUE(qed::EditQuery(Clients(), lines, &mode, false, 0, nullptr));
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_NE(lines.GetFormula(), nullptr);
}

TEST_F(EditorDialogs, QueryEditorPatches)
{
    // Calls a patch the way a method would, with the named variables as its parameters, and
    // returns its result as text. The cells are looked up again on each call, and a whole number
    // comes back as decimal digits, so that "1" can be compared like any message.
    auto call = [&](void (*inPatch)(ovak::runtime8zLink*), const std::vector<const char*>& inVariables) {
        std::vector<champvar_template<256>*> cells;
        for (const char* v : inVariables)
            cells.push_back(const_cast<champvar_template<256>*>(fHarness->Cell(v)));
        calcblock block(&fHarness->Context());
        champvar_template<256> result{};
        result.fKind = CV_Undefined;
        ovak::runtime8zLink link;
        link.fResult = &result;
        link.fBlock = &block;
        link.fParameters = cells.data();
        link.fParameterCount = int32_t(cells.size());
        inPatch(&link);
        if (result.fKind == CV_Long)
            return std::to_string(cv_Get<int32_t>(result, kCVOffPayload));
        VString text;
        (void)CVToString(result, text);
        DisposeCV(&result);
        return text.ToStdString();
    };
    ASSERT_EQ(fHarness->Run("vGood:=\"[Clients]Code=1\"\nvBad:=\"(1+\"\n"), 0);
    EXPECT_EQ(call(&qed::Patch_CheckSyntax, {"vGood"}), "");
    EXPECT_NE(call(&qed::Patch_CheckSyntax, {"vBad"}), "");

    // A saved query file read into the pointed object; a missing file gives
    // no object; the result is always 1.
    const std::string json = fDir + "/q.json";
    {
        ovak::VFile f(ovak::VFilePath(VString(json.c_str())));
        ASSERT_EQ(f.SetContentAsString(VString(R"({"version":1,"mainTable":1,"lines":[]})")), ovak::VE_OK);
    }
    const std::string runText = "Declare object(oQuery)\nvPath:=\"" + json + "\"\nvMissing:=\"" + fDir + "/none.json\"\nvP:=->oQuery\nvT:=1\n";
    ASSERT_EQ(fHarness->Run(runText), 0);
    EXPECT_EQ(call(&qed::Patch_ReadQuery, {"vPath", "vP", "vT"}), "1");
    ASSERT_EQ(fHarness->Run("vVersion:=oQuery.version\n"), 0);
    EXPECT_EQ(fHarness->Real("vVersion"), 1);
    // The result is 1 here too, so only the object tells whether the file was read. The variable
    // still held the query read just before, and the check below shows that it was cleared and not
    // left with the old contents.
    EXPECT_EQ(call(&qed::Patch_ReadQuery, {"vMissing", "vP", "vT"}), "1");
    ovak::VJSONValue read;
    ASSERT_EQ(CVToVJSONValue(*fHarness->Cell("oQuery"), read, 0), 0);
    EXPECT_FALSE(read.IsObject());   // no object
}

}  // namespace
