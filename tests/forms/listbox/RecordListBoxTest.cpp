// List boxes over records: a form with a list box over the current
// selection of Clients (a real engine base in a temporary folder), built
// by the form context from its JSON. Shown: rows read through the row
// cache window (only the window, scrolling reads only the rows that enter
// it, a synchronisation without change reads nothing, the first fill
// raises no onDisplayDetail), the drawing, clicks into the highlight set,
// sorting by field columns through the engine, footers over the whole
// selection, named selections, and sources that are not valid. The
// sqlite3 shell on the data file cross-checks counts, orders and sums.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Sources/CoreRuntime/params/VFormParams.h"
#include "database/VDBNamedSelections.h"
#include "database/VDBNamedSets.h"
#include "database/VDBSetRanges.h"
#include "forms/listbox/detail/VFormListBoxRecords.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridData.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZEntity.h"
#include "database/VDBTableContext.h"
#include "values/JSONMapping.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VStyledTextEditView.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "opening/menus/V8ZActionUIState.h"
#include "platform/core/VError.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/core/VFileSystem.h"
#include "tests/Sources/CoreRuntime/support/DataFixture.h"
#include "values/calling/VDialogPresenter.h"
#include "tests/forms/support/KeyInput.h"

using namespace ovak;
using formstest::Key;

namespace {

// 150 points high: a 22-point header, a 20-point footer strip and rows of
// 20 points leave five rows shown, so the window holds ten.
std::string FormText(const std::string& inListBox)
{
    return R"({"width":300,"height":220,"pages":[{"objects":{}},{"objects":{"lb":{"type":"listbox",)" + inListBox +
           R"(,"left":10,"top":10,"width":260,"height":150,"selectionMode":"multiple","rowHeight":"20px",
       "headerHeight":"22px","footerHeight":"20px","showFooters":true,
       "columns":[
        {"name":"cName","dataSource":"[Clients]Name","width":120,"header":{"name":"hName","text":"Name"}},
        {"name":"cCode","dataSource":"[Clients]Code","width":60,"header":{"name":"hCode","text":"Code"},
         "footer":{"name":"fCode","dataSource":"vCode","variableCalculation":"sum"}},
        {"name":"cTwice","dataSource":"[Clients]Amount*2","width":60,"header":{"name":"hTwice","text":"x2"},
         "footer":{"name":"fTwice","dataSource":"vTwice","variableCalculation":"sum"}}]}}}]})";
}

const char* kCurrentSelection = R"("listboxType":"currentSelection","table":1,"highlightSet":"hl")";

class RecordListBox : public datatest::DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // Codes 1000.. in reverse order of creation, amounts 1.5 apart.
        for (int i = 0; i < kClientCount; ++i)
            AddClient(("client " + std::to_string(100 + i)).c_str(), 1000 + (kClientCount - 1 - i), i * 1.5);
        Table(kClients)->AllRecords(0);
    }
    void TearDown() override
    {
        fContext.reset();
        fForm = nullptr;
        DataFixture::TearDown();
    }

    VFormListBoxRecords* Open(const std::string& inListBox = kCurrentSelection)
    {
        VJSONValue definition;
        EXPECT_EQ(VJSONImporter::ParseString(VString(FormText(inListBox).c_str()), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(fDatabase.Get(), nullptr, VString("Lists"), nullptr, definition.GetObject()));
        fContext = std::make_unique<VFormContext_runtime>(fDatabase.Get(), nullptr, &fHarness->Context());
        EXPECT_TRUE(fContext->LoadForm(fForm.Get()));
        auto* grid = dynamic_cast<VFormListBoxRecords*>(fContext->FindObjectByName(VString("lb")));
        EXPECT_NE(grid, nullptr);
        if (grid != nullptr)
            fContext->Synchronize();
        return grid;
    }

    // The texts one painting draws.
    static std::vector<std::string> Texts(VFormListBoxRecords* inGrid)
    {
        VRecordingGraphicContext gc;
        inGrid->DoPaint(gc);
        std::vector<std::string> texts;
        for (const std::string& line : gc.GetLines()) {
            if (line.rfind("text", 0) != 0)
                continue;
            const size_t open = line.rfind(" \""), close = line.rfind('"');
            if (open != std::string::npos && close > open + 1)
                texts.push_back(line.substr(open + 2, close - open - 2));
        }
        return texts;
    }
    static bool Drawn(const std::vector<std::string>& inTexts, const std::string& inText)
    {
        return std::find(inTexts.begin(), inTexts.end(), inText) != inTexts.end();
    }

    // One answer of the sqlite3 shell on the data file.
    std::string Sql(const std::string& inSQL)
    {
        std::string out;
        FILE* pipe = ::popen(("sqlite3 -readonly '" + fDir + "/d.8zd' \"" + inSQL + "\" 2>&1").c_str(), "r");
        if (pipe == nullptr)
            return "no shell";
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

    VNamedSet* HighlightSet()
    {
        fSet = ens_GetNamedSet(&fHarness->Context(), VString("hl"));
        return fSet.Get();
    }

    static constexpr int kClientCount = 60;
    VRefPtr<VJSONForm> fForm;
    std::unique_ptr<VFormContext_runtime> fContext;
    VRefPtr<VNamedSet> fSet;
};

}   // namespace

TEST_F(RecordListBox, ShowsTheSelectionThroughAWindowOfTwiceTheShownRows)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetSourceKind(), 1);
    EXPECT_EQ(grid->GetTableNumber(), kClients);
    EXPECT_EQ(std::to_string(grid->_GetRowsCount()), Sql("SELECT COUNT(*) FROM Clients"));
    // The first fill read the window, quietly.
    EXPECT_EQ(grid->GetCacheFirstRow(), 1);
    EXPECT_EQ(grid->GetCacheSize(), 10);
    EXPECT_EQ(grid->GetRowReads(), 10);
    EXPECT_EQ(grid->GetDisplayDetailCount(), 0);

    const std::vector<std::string> texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "client 100")) << "row 1";
    EXPECT_TRUE(Drawn(texts, "1059"));
    EXPECT_TRUE(Drawn(texts, "3")) << "the expression column: Amount*2 of row 2";
    EXPECT_TRUE(Drawn(texts, "client 104")) << "row 5";
    EXPECT_FALSE(Drawn(texts, "client 106")) << "row 7 is below the body";
    EXPECT_EQ(grid->GetRowReads(), 10) << "painting reads from the window";

    // A synchronisation without a change reads nothing.
    EXPECT_FALSE(grid->DoSynchronize(false));
    EXPECT_EQ(grid->GetRowReads(), 10);
    // A touch reads the window again, with onDisplayDetail for each row.
    grid->TouchDataCache();
    (void)grid->DoSynchronize(false);
    EXPECT_EQ(grid->GetRowReads(), 20);
    EXPECT_EQ(grid->GetDisplayDetailCount(), 10);
}

TEST_F(RecordListBox, ScrollingReadsOnlyTheRowsThatEnterTheWindow)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    // Rows 1-5 shown, window 1-10. Rows 3-7 stay inside: nothing read.
    grid->ScrollToRow(3);
    EXPECT_EQ(grid->GetTopRow(), 3);
    EXPECT_EQ(grid->GetRowReads(), 10);
    // Rows 8-12 leave it: the window becomes 6-15 and reads 11-15 only.
    grid->ScrollToRow(8);
    EXPECT_EQ(grid->GetCacheFirstRow(), 6);
    EXPECT_EQ(grid->GetRowReads(), 15);
    std::vector<std::string> texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "client 107"));
    EXPECT_TRUE(Drawn(texts, "client 111"));
    EXPECT_EQ(grid->GetRowReads(), 15);
    // At the very bottom the window is the last ten rows; far away, all new.
    grid->ScrollToRow(kClientCount);
    EXPECT_EQ(grid->GetTopRow(), kClientCount - 4);
    EXPECT_EQ(grid->GetCacheFirstRow(), kClientCount - 9);
    EXPECT_EQ(grid->GetRowReads(), 25);
    texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "client 159"));
    EXPECT_TRUE(Drawn(texts, "1000"));
    // Back to the top: the window is 1-10 again.
    grid->ScrollToRow(1);
    EXPECT_EQ(grid->GetCacheFirstRow(), 1);
    EXPECT_EQ(grid->GetRowReads(), 35);
}

TEST_F(RecordListBox, ASmallSelectionIsReadWholeAndAChangedOneAgain)
{
    Table(kClients)->ReduceCurrentSelection(4);
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->_GetRowsCount(), 4);
    EXPECT_EQ(grid->GetCacheSize(), 4) << "fewer rows than the window: the whole source";
    EXPECT_EQ(grid->GetRowReads(), 4);
    // The selection changes: the rows are read again, with their events.
    Table(kClients)->AllRecords(0);
    EXPECT_TRUE(grid->DoSynchronize(false));
    EXPECT_EQ(grid->_GetRowsCount(), kClientCount);
    EXPECT_EQ(grid->GetRowReads(), 14);
    EXPECT_EQ(grid->GetDisplayDetailCount(), 10);
}

TEST_F(RecordListBox, ClicksHighlightRecordsInTheHighlightSet)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    // Rows start under the 22-point header at y 10, 20 points each.
    grid->ClearTrace();
    EXPECT_TRUE(grid->DoMouseDown(VPoint{20, 10 + 22 + 25}, 0, false));   // row 2
    EXPECT_EQ(grid->GetTrace(), (std::vector<std::string>{"event 4", "event 31"}));
    ASSERT_NE(HighlightSet(), nullptr);
    EXPECT_EQ(fSet->GetTableNumber(), kClients);
    EXPECT_EQ(fSet->Count(), 1);
    EXPECT_TRUE(fSet->IsSelected(grid->GetRecordNumberAt(2)));
    EXPECT_TRUE(grid->IsRowSelected(2));
    EXPECT_TRUE(grid->DoMouseDown(VPoint{20, 10 + 22 + 85}, kModifier_Shift, false));   // row 5
    EXPECT_EQ(fSet->Count(), 4);
    EXPECT_TRUE(grid->IsRowSelected(4));
    EXPECT_FALSE(grid->IsRowSelected(1));
    // Highlighted rows are drawn with the selection colour.
    VRecordingGraphicContext gc;
    grid->DoPaint(gc);
    EXPECT_NE(gc.GetLog().find("client 103"), std::string::npos);
    // Code that changes the set is seen at the next synchronisation.
    fSet->UnsetAll();
    fSet->Set(grid->GetRecordNumberAt(1));
    (void)grid->DoSynchronize(false);
    EXPECT_TRUE(grid->IsRowSelected(1));
    EXPECT_FALSE(grid->IsRowSelected(2));
    // Another set made under that name is the highlight from then on.
    VRefPtr<VNamedSet> other = VNamedSet::Create(kClients, VString("hl"));
    ASSERT_TRUE(other);
    other->Set(grid->GetRecordNumberAt(3));
    ens_SetLocalNamedSet(&fHarness->Context(), 1, other);
    (void)grid->DoSynchronize(false);
    EXPECT_TRUE(grid->IsRowSelected(3));
    EXPECT_FALSE(grid->IsRowSelected(1));
    ASSERT_NE(HighlightSet(), nullptr);
    // A new selection keeps no highlight.
    Table(kClients)->ReduceCurrentSelection(30);
    (void)grid->DoSynchronize(false);
    EXPECT_EQ(fSet->Count(), 0);
}

TEST_F(RecordListBox, WithoutAHighlightSetNameNothingIsStored)
{
    VFormListBoxRecords* grid = Open(R"("listboxType":"currentSelection","table":1)");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->GetHighlightSetName().IsEmpty());
    EXPECT_TRUE(grid->DoMouseDown(VPoint{20, 10 + 22 + 25}, 0, false));
    EXPECT_FALSE(grid->IsRowSelected(2));
    EXPECT_EQ(grid->GetSelectedRowsCount(), 0);
}

TEST_F(RecordListBox, HeaderClicksSortTheSelectionByItsFieldsOnly)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    // Codes run 1059 down to 1000: ascending by code reverses the rows.
    grid->ClearTrace();
    EXPECT_TRUE(grid->DoMouseDown(VPoint{10 + 120 + 20, 15}, 0, false));
    EXPECT_EQ(grid->GetTrace(), (std::vector<std::string>{"event 42", "event 30"}));
    EXPECT_EQ(grid->GetColumn(2)->GetHeader()->GetSortOrder(), 1);
    std::vector<std::string> texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "1000"));
    EXPECT_TRUE(Drawn(texts, "client 159"));
    // The selection itself is sorted: its first records are the shell's.
    const std::string lowest = Sql("SELECT Code FROM Clients ORDER BY Code LIMIT 3");
    std::string first;
    for (int r = 1; r <= 3; ++r) {
        ASSERT_TRUE(Table(kClients)->GotoSelectedRecord(r - 1, 0x26));
        champvar_template<256> value{};
        ASSERT_EQ(Table(kClients)->GetCurrentRecord()->GetFieldValue(2, false, &value), 0);
        first += (r > 1 ? "\n" : "") + std::to_string(cv_Get<int32_t>(value, kCVOffPayload));
    }
    EXPECT_EQ(first, lowest);
    // Descending by the field and the expression: the field alone sorts.
    const VFormObjectRef self(VString("lb"));
    grid->SortColumns({2, 3}, {2, 1}, &self);
    texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "1059"));
    EXPECT_TRUE(Drawn(texts, "client 100"));
    // An expression column alone does not sort.
    EXPECT_FALSE(grid->SortColumn(3, 1));
}

TEST_F(RecordListBox, FootersOfFieldColumnsCoverTheWholeSelection)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(std::to_string(int64_t(fHarness->Real("vCode"))), Sql("SELECT SUM(Code) FROM Clients"));
    EXPECT_EQ(fHarness->Real("vTwice"), 0) << "no sum of an expression column";
    Table(kClients)->ReduceCurrentSelection(10);
    (void)grid->DoSynchronize(false);
    // The first ten records, created with the codes 1059 down to 1050.
    EXPECT_EQ(fHarness->Real("vCode"), 10545);
}

TEST_F(RecordListBox, FooterKindsAgreeWithTheShellAndShareOneEnginePass)
{
    std::string columns;
    const char* kinds[] = {"sum", "average", "maximum", "minimum", "count"};
    for (int k = 0; k < 5; ++k)
        columns += std::string(k ? "," : "") +
                   R"({"dataSource":"[Clients]Amount","width":40,"footer":{"dataSource":"vF)" + std::to_string(k) +
                   R"(","variableCalculation":")" + kinds[k] + R"("}})";
    const std::string form = R"({"width":300,"height":220,"pages":[{"objects":{}},{"objects":{"lb":{"type":"listbox",
        "listboxType":"currentSelection","table":1,"left":0,"top":0,"width":260,"height":150,"showFooters":true,
        "columns":[)" + columns +
                             "]}}}]}";
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(form.c_str()), definition), VE_OK);
    fForm = AdoptRef(new VJSONForm(fDatabase.Get(), nullptr, VString("Lists"), nullptr, definition.GetObject()));
    fContext = std::make_unique<VFormContext_runtime>(fDatabase.Get(), nullptr, &fHarness->Context());
    ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
    auto* grid = dynamic_cast<VFormListBoxRecords*>(fContext->FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    fContext->Synchronize();
    const std::string shell =
        Sql("SELECT SUM(Amount), AVG(Amount), MAX(Amount), MIN(Amount), COUNT(Amount) FROM Clients");
    size_t start = 0;
    for (int k = 0; k < 5; ++k) {
        const size_t bar = shell.find('|', start);
        const double expected = std::strtod(shell.substr(start, bar - start).c_str(), nullptr);
        EXPECT_DOUBLE_EQ(fHarness->Real("vF" + std::to_string(k)), expected) << kinds[k] << " of " << shell;
        start = bar + 1;
    }
    EXPECT_EQ(grid->ComputeFooters(), 1) << "five footers of one field, one pass";
}

TEST_F(RecordListBox, NamedSelectionsAndSourcesThatAreNotValid)
{
    // A named selection of the first five records.
    VRefPtr<CDB8ZSelection> five = AdoptRef(Table(kClients)->GetDB8ZSelection()->NewRange(1, 5));
    VRefPtr<VNamedSelection> named = VNamedSelection::Create(kClients, VString("five"), five.Get(), 0, false);
    sel_SetLocalNamedSelection(&fHarness->Context(), 1, named);
    VFormListBoxRecords* grid = Open(R"("listboxType":"namedSelection","selectionName":"five","highlightSet":"hl")");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetSourceKind(), 2);
    EXPECT_EQ(grid->GetTableNumber(), kClients);
    EXPECT_EQ(grid->_GetRowsCount(), 5);
    std::vector<std::string> texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "client 104"));
    EXPECT_FALSE(Drawn(texts, "client 105"));
    EXPECT_EQ(Table(kClients)->CountSelectedRecords(), kClientCount) << "the current selection stays";

    // A missing named selection, a table outside the structure: no rows,
    // no highlight, no error.
    for (const char* source : {R"("listboxType":"namedSelection","selectionName":"none","highlightSet":"hl")",
                               R"("listboxType":"currentSelection","table":99,"highlightSet":"hl")",
                               R"("listboxType":"currentSelection","table":0,"highlightSet":"hl")"}) {
        VFormListBoxRecords* bad = Open(source);
        ASSERT_NE(bad, nullptr) << source;
        EXPECT_EQ(bad->_GetRowsCount(), 0) << source;
        EXPECT_FALSE(bad->DoMouseDown(VPoint{20, 10 + 22 + 5}, 0, false) && bad->IsRowSelected(1)) << source;
        for (const std::string& text : Texts(bad))
            EXPECT_EQ(text.find("client"), std::string::npos) << source;
        EXPECT_EQ(fHarness->Context().GetError(), 0) << source;
    }
}

TEST_F(RecordListBox, AnotherSourceIsTakenAtTheNextSynchronisation)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->DoMouseDown(VPoint{20, 10 + 22 + 5}, 0, false));
    ASSERT_NE(HighlightSet(), nullptr);
    fSet = nullptr;
    // Asking for what is shown already changes nothing.
    grid->SetTableSelection(false, kClients, VString(), VString());
    EXPECT_EQ(grid->GetTableNumber(), kClients);
    grid->SetTableSelection(false, kOrders, VString(), VString());
    EXPECT_EQ(grid->GetTableNumber(), kClients) << "not before the synchronisation";
    EXPECT_TRUE(grid->DoSynchronize(false));
    EXPECT_EQ(grid->GetTableNumber(), kOrders);
    EXPECT_EQ(grid->_GetRowsCount(), Table(kOrders)->CountSelectedRecords());
    // The Clients set of that name is gone.
    VRefPtr<VNamedSet> set = ens_GetNamedSet(&fHarness->Context(), VString("hl"));
    EXPECT_TRUE(!set || set->GetTableNumber() == kOrders);
    VString selection, setName;
    EXPECT_EQ(grid->GetTableSelection(selection, setName), kOrders);
    EXPECT_EQ(setName.ToStdString(), "hl");
    // The description names the source.
    VRefPtr<VJSONObject> json = AdoptRef(grid->RetainGridJSONDescription());
    VString text;
    ASSERT_TRUE(json->GetPropertyAsString(VString("listboxType"), text));
    EXPECT_EQ(text.ToStdString(), "currentSelection");
    double table = 0;
    EXPECT_TRUE(json->GetPropertyAsNumber(VString("table"), table));
    EXPECT_EQ(table, kOrders);
    ASSERT_TRUE(json->GetPropertyAsString(VString("highlightSet"), text));
    EXPECT_EQ(text.ToStdString(), "hl");
}

// The language asks for another source; the list box takes it at its next
// synchronisation, so reading it back before then gives the former one.
// The language of the tests is made once for the whole program: the form
// commands are installed before any test makes it.
class FormCommandsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallFormRuntimeCommands(); }
};
[[maybe_unused]] ::testing::Environment* const kFormCommands =
    ::testing::AddGlobalTestEnvironment(new FormCommandsEnvironment);

using RecordListBoxCommands = RecordListBox;

TEST_F(RecordListBoxCommands, MethodsAskForAnotherSourceTakenAtTheNextSynchronisation)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    const auto run = [&](const std::string& inText) {
        fContext->PushFormEvent(1, nullptr);
        const int error = fHarness->Run(inText);
        fContext->PopFormEvent();
        return error;
    };
    ASSERT_EQ(run("List box set table source(*;\"lb\";" + std::to_string(kOrders) +
                  ";\"hl2\")\nList box get table source(*;\"lb\";vTable;vSelection;vSet)"),
              0);
    EXPECT_EQ(fHarness->Real("vTable"), kClients);
    EXPECT_TRUE(grid->DoSynchronize(false));
    ASSERT_EQ(run("List box get table source(*;\"lb\";vTable;vSelection;vSet)\n"
                  "vNone:=0\nList box get table source(*;\"nothing\";vNone)"),
              0);
    EXPECT_EQ(fHarness->Real("vTable"), kOrders);
    EXPECT_EQ(fHarness->Text("vSelection"), "");
    EXPECT_EQ(fHarness->Text("vSet"), "hl2");
    EXPECT_EQ(fHarness->Real("vNone"), -1);
}

// Columns of expressions inserted, read and replaced by methods: a name in
// use inserts nothing, and a replaced expression is read for every row at the next synchronisation.
TEST_F(RecordListBoxCommands, ExpressionColumnsAreInsertedReadAndReplaced)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    const auto run = [&](const std::string& inText) {
        fContext->PushFormEvent(1, nullptr);
        const int error = fHarness->Run(inText);
        fContext->PopFormEvent();
        return error;
    };
    ASSERT_EQ(
        run("vHead:=\"\"\nInsert column expression(*;\"lb\";2;\"cThrice\";\"[Clients]Amount*3\";1;\"hThrice\";vHead)\n"
            "vText:=List box get column expression(*;\"cThrice\")\n"
            "vOld:=List box get column expression(*;\"hName\")\n"
            "vBox:=List box get column expression(*;\"lb\")"),
        0);
    ASSERT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetColumn(2)->GetName().ToStdString(), "cThrice");
    EXPECT_EQ(grid->GetColumn(2)->GetDataSource()->GetDesignKind(), 3) << "a real column";
    EXPECT_EQ(fHarness->Text("vText"), "[Clients]Amount*3");
    EXPECT_EQ(fHarness->Text("vOld"), "[Clients]Name") << "a header designates its column";
    EXPECT_EQ(fHarness->Text("vBox"), "") << "the list box itself is no column";
    std::vector<std::string> texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "4.5")) << "Amount*3 of row 2";
    EXPECT_TRUE(Drawn(texts, "13.5")) << "Amount*3 of row 4";

    // A name in use raises -10534 and inserts nothing.
    EXPECT_NE(run("Insert column expression(*;\"lb\";2;\"cName\";\"[Clients]Amount\";1;\"hNew\";vHead)"), 0);
    EXPECT_EQ(grid->GetColumnCount(), 4);

    // A broken expression makes no column and replaces no expression.
    for (const char* broken : {"([Clients]Amount*3", "[Clients]Amount)", "[Clients]Amount+{2"}) {
        const std::string quoted = std::string("\"") + broken + "\"";
        EXPECT_EQ(run("Insert column expression(*;\"lb\";2;\"cBroken\";" + quoted +
                      ";1;\"hBroken\";vHead)\n"
                      "List box set column expression(*;\"cThrice\";" +
                      quoted + ";1)"),
                  0)
            << broken;
        EXPECT_EQ(grid->GetColumnCount(), 4) << broken;
        EXPECT_EQ(grid->GetColumnExpression(2).ToStdString(), "[Clients]Amount*3") << broken;
    }

    // A header variable given as an expression: the column comes, its header
    // has no variable.
    ASSERT_EQ(run("Insert column expression(*;\"lb\";4;\"cOnce\";\"[Clients]Amount\";1;\"hOnce\";vHead+\"!\")"), 0);
    ASSERT_EQ(grid->GetColumnCount(), 5);
    const VGridVariable* header = grid->GetColumn(4)->GetHeader()->GetVariable();
    EXPECT_TRUE(header == nullptr || header->GetDataSource() == nullptr);
    ASSERT_EQ(run("Remove columns(*;\"lb\";4)"), 0);

    ASSERT_EQ(run("List box set column expression(*;\"cThrice\";\"[Clients]Amount+0.25\";1)\n"
                  "vText:=List box get column expression(*;\"cThrice\")"),
              0);
    EXPECT_EQ(fHarness->Text("vText"), "[Clients]Amount+0.25");
    (void)grid->DoSynchronize(false);
    texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "1.75")) << "Amount+0.25 of row 2";
    EXPECT_TRUE(Drawn(texts, "4.75")) << "Amount+0.25 of row 4";
    EXPECT_FALSE(Drawn(texts, "13.5"));
}

namespace {

const char* kCollectionForm = R"({"width":300,"height":220,"pages":[{"objects":{}},{"objects":{"lb":{"type":"listbox",
   "listboxType":"collection","dataSource":"vCol","currentItemSource":"vItem",
   "currentItemPositionSource":"vPos","selectedItemsSource":"vSel",
   "left":10,"top":10,"width":260,"height":150,"selectionMode":"multiple","rowHeight":"20px","headerHeight":"22px",
   "columns":[
    {"name":"cName","dataSource":"This object.name","width":120,"header":{"name":"hName","text":"Name"}},
    {"name":"cAge","dataSource":"This object.age","width":60,"header":{"name":"hAge","text":"Age"}},
    {"name":"cTwice","dataSource":"This object.age*2","width":60,"header":{"name":"hTwice","text":"x2"}}]}}}]})";

class CollectionListBox : public RecordListBox {
protected:
    void SetUp() override
    {
        RecordListBox::SetUp();
        ASSERT_TRUE(fHarness->SetJSON("vCol", R"([{"name":"Cleo","age":30},{"name":"Abe","age":40},
            {"name":"Dan","age":20},{"name":"Bea","age":50},{"name":"Eve","age":10}])"));
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kCollectionForm), definition), VE_OK);
        // No structure: the expressions are tokenized with object syntax on,
        // as in a project database (the fixture's database has no settings).
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        fContext = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &fHarness->Context());
        ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBoxRecords*>(fContext->FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext->Synchronize();
    }
    std::string Item() { return fHarness->Text("vItem.name"); }
    double Position() { return fHarness->Real("vPos"); }
    VPoint RowPoint(int32_t inRow) { return VPoint{20, 10 + 22 + 20.0 * inRow - 10}; }

    VFormListBoxRecords* fGrid = nullptr;
};

}   // namespace

TEST_F(CollectionListBox, RowsAreTheElementsWithThisAsTheElement)
{
    EXPECT_EQ(fGrid->GetSourceKind(), 3);
    EXPECT_EQ(fGrid->_GetRowsCount(), 5);
    EXPECT_EQ(fGrid->GetRowReads(), 5);
    const std::vector<std::string> texts = Texts(fGrid);
    EXPECT_TRUE(Drawn(texts, "Cleo"));
    EXPECT_TRUE(Drawn(texts, "Eve"));
    EXPECT_TRUE(Drawn(texts, "100")) << "This object.age*2 of Bea";
    // The rows are painted one after the other, each across its columns.
    const auto first = std::find(texts.begin(), texts.end(), "Cleo");
    ASSERT_GE(texts.end() - first, 6);
    EXPECT_EQ(std::vector<std::string>(first, first + 6),
              (std::vector<std::string>{"Cleo", "30", "60", "Abe", "40", "80"}));
    EXPECT_EQ(fGrid->GetDisplayDetailCount(), 0);
}

TEST_F(CollectionListBox, ClicksWriteTheCurrentItemItsPositionAndTheHighlightedItems)
{
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(2), 0, false));
    EXPECT_EQ(fHarness->Run("vName:=vItem.name\nvCount:=vSel.length\nvFirst:=vSel[0].name"), 0);
    EXPECT_EQ(fHarness->Text("vName"), "Abe");
    EXPECT_EQ(Position(), 2);
    EXPECT_EQ(fHarness->Real("vCount"), 1);
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(4), kModifier_Shift, false));
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 3);
    EXPECT_EQ(fHarness->Run("vCount:=vSel.length\nvLast:=vSel[2].name"), 0);
    EXPECT_EQ(fHarness->Real("vCount"), 3);
    EXPECT_EQ(fHarness->Text("vLast"), "Bea");
    // Removing every row from the highlight clears the current item.
    EXPECT_TRUE(fGrid->SelectRows(1, 5, kCellSel_Remove, true));
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 0);
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(fHarness->Run("vNull:=(vItem=Null value)"), 0);
    EXPECT_TRUE(fHarness->Bool("vNull"));
}

TEST_F(CollectionListBox, TheSameArrayKeepsTheHighlightAndANewOneClearsIt)
{
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(3), 0, false));
    ASSERT_EQ(Position(), 3);
    // The contents change, the array stays: rows read again, highlight kept.
    ASSERT_EQ(fHarness->Run("vCol[2].name:=\"Dora\"\nvCol:=vCol"), 0);
    fGrid->TouchDataCache();
    (void)fGrid->DoSynchronize(false);
    EXPECT_TRUE(fGrid->IsRowSelected(3));
    EXPECT_EQ(Position(), 3);
    EXPECT_TRUE(Drawn(Texts(fGrid), "Dora"));
    // Another array: no highlight, no current item.
    ASSERT_TRUE(fHarness->SetJSON("vCol", R"([{"name":"Zoe","age":1},{"name":"Yan","age":2}])"));
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->_GetRowsCount(), 2);
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 0);
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(fGrid->GetCollectionPosition(), -1);
    EXPECT_TRUE(Drawn(Texts(fGrid), "Yan"));
    // A value that is no collection: no rows, no error.
    ASSERT_EQ(fHarness->Run("vCol:=12"), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->_GetRowsCount(), 0);
    EXPECT_EQ(fHarness->Context().GetError(), 0);
}

TEST_F(CollectionListBox, SortingKeepsTheSameElementsHighlighted)
{
    ASSERT_TRUE(fGrid->SelectRows(1, 1, kCellSel_Replace, true));   // Cleo
    ASSERT_TRUE(fGrid->SelectRows(4, 1, kCellSel_Add, true));       // Bea
    fGrid->_SetCurrentPos(4, true);
    ASSERT_TRUE(fGrid->SortColumn(1, 1));
    // Abe, Bea, Cleo, Dan, Eve: the array itself is sorted.
    ASSERT_EQ(fHarness->Run("vFirst:=vCol[0].name\nvThird:=vCol[2].name"), 0);
    EXPECT_EQ(fHarness->Text("vFirst"), "Abe");
    EXPECT_EQ(fHarness->Text("vThird"), "Cleo");
    EXPECT_TRUE(fGrid->IsRowSelected(2));
    EXPECT_TRUE(fGrid->IsRowSelected(3));
    EXPECT_FALSE(fGrid->IsRowSelected(1));
    EXPECT_EQ(fGrid->GetCollectionPosition(), 1) << "Bea is now second";
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetSortOrder(), 1);
    // By the age expression, descending.
    ASSERT_TRUE(fGrid->SortColumn(3, 2));
    ASSERT_EQ(fHarness->Run("vFirst:=vCol[0].name"), 0);
    EXPECT_EQ(fHarness->Text("vFirst"), "Bea");
    EXPECT_TRUE(fGrid->IsRowSelected(1));
}

TEST_F(RecordListBox, AutomaticRowHeightReadsOneForTheLanguageAndFalseForTheRowHeights)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    const VFormObjectRef self(VString("lb"));
    const VLong on(1);
    grid->SetProperty(kGridProp_AutomaticRowHeight, &self, &on);
    std::unique_ptr<VValueSingle> value(grid->GetProperty(kGridProp_AutomaticRowHeight, &self));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetLong(), 1);
    EXPECT_FALSE(grid->GetGridModel()->GetPropertiesList()->GetBoolProperty(kGridProp_AutomaticRowHeight));
    // The selection list box's own properties read their neutral values.
    value.reset(grid->GetProperty(kGridProp_DoubleClickAction, &self));
    EXPECT_EQ(value, nullptr);
}

namespace {

// The same collection list box over an entity selection of Clients (the
// current selection, codes descending): 60 rows, five shown, a window of
// ten.
const char* kEntityForm = R"({"width":300,"height":220,"pages":[{"objects":{}},{"objects":{"lb":{"type":"listbox",
   "listboxType":"collection","dataSource":"vCol","currentItemSource":"vItem",
   "currentItemPositionSource":"vPos","selectedItemsSource":"vSel",
   "left":10,"top":10,"width":260,"height":150,"selectionMode":"multiple","rowHeight":"20px","headerHeight":"22px",
   "footerHeight":"20px","showFooters":true,
   "columns":[
    {"name":"cName","dataSource":"This object.Name","width":120,"header":{"name":"hName","text":"Name"}},
    {"name":"cCode","dataSource":"This object.Code","width":60,"header":{"name":"hCode","text":"Code"}},
    {"name":"cTwice","dataSource":"This object.Amount*2","width":60,"header":{"name":"hTwice","text":"x2"}}]}}}]})";

class EntityListBox : public RecordListBox {
protected:
    void SetUp() override
    {
        RecordListBox::SetUp();
        // The language makes the entity selection.
        ASSERT_EQ(fHarness->Run("vCol:=Build entity selection([Clients])"), 0);
        fEntities = Shown("vCol");
        ASSERT_TRUE(fEntities);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kEntityForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        fContext = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &fHarness->Context());
        ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBoxRecords*>(fContext->FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext->Synchronize();
    }
    void SetCollection(CDB8ZEntityCollection* inEntities)
    {
        VRefPtr<VJSONObject> object = AdoptRef(CDB8ZManager::Get()->NewEntityCollectionObject(inEntities));
        ASSERT_TRUE(fHarness->SetJSONValue("vCol", VJSONValue(object.Get())));
    }
    VRefPtr<CDB8ZEntityCollection> Shown(const char* inVariable)
    {
        VJSONValue value;
        const champvar_template<256>* cell = fHarness->Cell(inVariable);
        if (cell == nullptr || CVToVJSONValue(*cell, value, 0) != 0)
            return nullptr;
        return AdoptRef(CDB8ZManager::Get()->RetainEntityCollection(value));
    }
    VPoint RowPoint(int32_t inRow) { return VPoint{20, 10 + 22 + 20.0 * inRow - 10}; }

    VRefPtr<CDB8ZEntityCollection> fEntities;
    VFormListBoxRecords* fGrid = nullptr;
};

}   // namespace

TEST_F(EntityListBox, RowsAreTheEntitiesReadThroughTheWindow)
{
    EXPECT_EQ(fGrid->GetSourceKind(), 3);
    EXPECT_EQ(fGrid->GetEntityCollection(), fEntities.Get());
    EXPECT_EQ(fGrid->GetCollection(), nullptr);
    EXPECT_EQ(fGrid->GetTableNumber(), -1);
    EXPECT_EQ(std::to_string(fGrid->_GetRowsCount()), Sql("SELECT COUNT(*) FROM Clients"));
    EXPECT_EQ(fGrid->GetCacheSize(), 10);
    EXPECT_EQ(fGrid->GetRowReads(), 10);
    EXPECT_EQ(fGrid->GetDisplayDetailCount(), 0) << "the first fill is quiet";
    const std::vector<std::string> texts = Texts(fGrid);
    EXPECT_TRUE(Drawn(texts, "client 100"));
    EXPECT_TRUE(Drawn(texts, "1059"));
    EXPECT_TRUE(Drawn(texts, "3")) << "Amount*2 of row 2";
    EXPECT_FALSE(Drawn(texts, "client 106"));
    EXPECT_FALSE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->GetRowReads(), 10) << "no change, no read";
    fGrid->ScrollToRow(3);
    EXPECT_EQ(fGrid->GetRowReads(), 10);
    fGrid->ScrollToRow(8);
    EXPECT_EQ(fGrid->GetCacheFirstRow(), 6);
    EXPECT_EQ(fGrid->GetRowReads(), 15) << "only the rows that entered";
    EXPECT_TRUE(Drawn(Texts(fGrid), "client 111"));
}

TEST_F(EntityListBox, ClicksWriteTheCurrentEntityItsPositionAndTheHighlightedEntities)
{
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(2), 0, false));
    EXPECT_EQ(fHarness->Run("vName:=vItem.Name\nvCount:=vSel.length"), 0);
    EXPECT_EQ(fHarness->Text("vName"), "client 101");
    EXPECT_EQ(fHarness->Real("vPos"), 2);
    EXPECT_EQ(fHarness->Real("vCount"), 1);
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(4), kModifier_Shift, false));
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 3);
    VRefPtr<CDB8ZEntityCollection> selected = Shown("vSel");
    ASSERT_TRUE(selected);
    ASSERT_EQ(selected->CountEntities(nullptr), 3);
    EXPECT_EQ(selected->GetRecordID(0), fEntities->GetRecordID(1));
    EXPECT_EQ(selected->GetRecordID(2), fEntities->GetRecordID(3));
    // Removing every row from the highlight clears the current item.
    EXPECT_TRUE(fGrid->SelectRows(1, 60, kCellSel_Remove, true));
    EXPECT_EQ(fHarness->Real("vPos"), 0);
    EXPECT_EQ(fHarness->Run("vNull:=(vItem=Null value)\nvCount:=vSel.length"), 0);
    EXPECT_TRUE(fHarness->Bool("vNull"));
    EXPECT_EQ(fHarness->Real("vCount"), 0);
}

TEST_F(EntityListBox, TheCurrentEntityShowsItsChangesNotSaved)
{
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(1), 0, false));
    (void)fGrid->DoSynchronize(false);
    const int64_t reads = fGrid->GetRowReads();
    ASSERT_EQ(fHarness->Run("vItem.Name:=\"changed\""), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_GT(fGrid->GetRowReads(), reads) << "a modified current entity re-reads the rows";
    const std::vector<std::string> texts = Texts(fGrid);
    EXPECT_TRUE(Drawn(texts, "changed"));
    EXPECT_TRUE(Drawn(texts, "client 101"));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients WHERE instr(Name, 'changed') > 0"), "0") << "nothing is written";
}

TEST_F(EntityListBox, SortingReplacesTheEntitySelectionAndKeepsTheHighlight)
{
    ASSERT_TRUE(fGrid->SelectRows(1, 1, kCellSel_Replace, true));   // client 100, code 1059
    ASSERT_TRUE(fGrid->SelectRows(60, 1, kCellSel_Add, true));      // client 159, code 1000
    // An expression column has no attribute path: with it alone nothing sorts.
    EXPECT_FALSE(fGrid->SortColumn(3, 1));
    EXPECT_EQ(fGrid->GetEntityCollection(), fEntities.Get());
    ASSERT_TRUE(fGrid->SortColumn(2, 1));
    VRefPtr<CDB8ZEntityCollection> sorted = Shown("vCol");
    ASSERT_TRUE(sorted);
    EXPECT_NE(sorted.Get(), fEntities.Get()) << "the source holds a new entity selection";
    EXPECT_EQ(fGrid->GetEntityCollection(), sorted.Get());
    (void)fGrid->DoSynchronize(false);
    const std::vector<std::string> texts = Texts(fGrid);
    EXPECT_TRUE(Drawn(texts, Sql("SELECT Name FROM Clients ORDER BY Code LIMIT 1")));
    EXPECT_TRUE(Drawn(texts, "1000"));
    EXPECT_FALSE(Drawn(texts, "1059"));
    // The same entities stay highlighted at their new places.
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 2);
    EXPECT_TRUE(fGrid->IsRowSelected(1));
    EXPECT_TRUE(fGrid->IsRowSelected(60));
    EXPECT_FALSE(fGrid->IsRowSelected(2));
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetSortOrder(), 1);
    EXPECT_EQ(fHarness->Context().GetError(), 0);
}

TEST_F(EntityListBox, ANewEntitySelectionClearsTheHighlightAndOtherValuesShowNothing)
{
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(3), 0, false));
    ASSERT_EQ(fHarness->Real("vPos"), 3);
    CDB8ZRangedSelection firstTwo;
    firstTwo.AddRange(0, 1);
    VRefPtr<CDB8ZEntityCollection> part = AdoptRef(fEntities->NewFromPositions(firstTwo));
    SetCollection(part.Get());
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->_GetRowsCount(), 2);
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 0);
    EXPECT_EQ(fHarness->Real("vPos"), 0);
    EXPECT_TRUE(Drawn(Texts(fGrid), "client 101"));
    // A deleted record gives no row once the selection updates itself after
    // a change of its own.
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(1), 0, false));
    VError err;
    VDBTableContext* t = Table(kClients);
    ASSERT_EQ(t->GetDB8ZTable()->DeleteRecord(part->GetRecordID(1), t->GetDB8ZBaseContext()), VE_OK);
    VRefPtr<CDB8ZEntity> first = AdoptRef(part->RetainNthEntity(0, t->GetDB8ZBaseContext(), err));
    ASSERT_TRUE(part->AddEntity(first.Get()));
    ASSERT_EQ(fHarness->Run("vCol:=vCol"), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->_GetRowsCount(), 2) << "client 100 twice";
    EXPECT_EQ(fGrid->IsRowSelected(1), true) << "the same entity selection keeps its highlight";
    // A value that is neither an entity selection nor an array.
    ASSERT_TRUE(fHarness->SetJSON("vCol", R"({"a":1})"));
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(fGrid->_GetRowsCount(), 0);
    EXPECT_EQ(fGrid->GetSelectedRowsCount(), 0);
    EXPECT_EQ(fGrid->GetEntityCollection(), nullptr);
    EXPECT_EQ(fHarness->Context().GetError(), 0);
}

// ---------------------------------------------------------------------------
// Editing cells in their records.

namespace {

// Answers every built-in dialog at once, noting its name.
class NotingPresenter : public I8ZDialogPresenter {
public:
    NotingPresenter() : fPrevious(Current()) { Current() = this; }
    ~NotingPresenter() override { Current() = fPrevious; }
    NotingPresenter(const NotingPresenter&) = delete;
    NotingPresenter& operator=(const NotingPresenter&) = delete;
    V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
    bool InterceptDialog(const VString&) override { return false; }
    bool OpenWindow(V8ZDialog* inDialog) override
    {
        fShown.push_back(inDialog->GetFormName().ToStdString());
        return true;
    }
    bool RunModal(V8ZDialog* inDialog) override
    {
        inDialog->Validate();
        return true;
    }
    std::vector<std::string> fShown;

private:
    I8ZDialogPresenter* fPrevious;
};

class RecordCellEditing : public RecordListBox {
protected:
    // Replaces the edited cell's text by typing it, then ends with a key.
    void Type(VFormListBoxRecords* inGrid, const char* inText, const char* inEnd, uint16_t inEndCode)
    {
        ASSERT_NE(inGrid->GetCellEditor(), nullptr);
        ASSERT_NE(inGrid->GetCellEditor()->GetTextEditor(), nullptr);
        (void)inGrid->GetCellEditor()->GetTextEditor()->SelectAll(false);
        EXPECT_TRUE(inGrid->DoCellEditKey(Key(inText)));
        EXPECT_TRUE(inGrid->DoCellEditKey(Key(inEnd, inEndCode)));
    }
};

}   // namespace

TEST_F(RecordCellEditing, AnotherRowsRecordIsLoadedSavedAndUnloadedAndItsOtherCellsKeepIt)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    VDBTableContext* t = Table(kClients);
    // Row 3 is client 102, code 1057; no record is loaded.
    ASSERT_FALSE(t->IsCurrentRecordLoaded());
    ASSERT_TRUE(grid->EditCell(1, 3));
    EXPECT_EQ(grid->GetLoadedRow(), 2);
    EXPECT_TRUE(t->IsCurrentRecordLoaded());
    EXPECT_FALSE(t->IsCurrentRecordReadOnly()) << "loaded for writing";
    // Tab to the code of the same row: the name is saved, the record stays.
    Type(grid, "Zoe", "\t", 48);
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code=1057"), "Zoe");
    int32_t column = 0, row = 0;
    ASSERT_TRUE(grid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(grid->GetLoadedRow(), 2);
    EXPECT_TRUE(t->IsCurrentRecordLoaded());
    // Return ends the edit: saved, then unloaded.
    Type(grid, "7000", "\r", 36);
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code=7000"), "Zoe");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients WHERE Code=1057"), "0");
    EXPECT_EQ(grid->GetLoadedRow(), -1);
    EXPECT_FALSE(t->IsCurrentRecordLoaded());
    (void)grid->DoSynchronize(false);
    const std::vector<std::string> texts = Texts(grid);
    EXPECT_TRUE(Drawn(texts, "Zoe"));
    EXPECT_TRUE(Drawn(texts, "7000"));

    // An expression column is not a field: nothing to load, no edit.
    EXPECT_FALSE(grid->EditCell(3, 4));
    EXPECT_EQ(grid->GetLoadedRow(), -1);
    EXPECT_FALSE(t->IsCurrentRecordLoaded());
}

TEST_F(RecordCellEditing, TheCurrentRecordIsWrittenAndStaysLoaded)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    VDBTableContext* t = Table(kClients);
    ASSERT_TRUE(t->GotoSelectedRecord(0, 2));
    ASSERT_TRUE(grid->EditCell(1, 1));
    Type(grid, "Ann", "\r", 36);
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code=1059"), "Ann");
    EXPECT_TRUE(t->IsCurrentRecordLoaded());
    EXPECT_EQ(CurrentName(), "Ann");
    // Escape leaves a typed text unsaved.
    ASSERT_TRUE(grid->EditCell(1, 1));
    ASSERT_NE(grid->GetCellEditor(), nullptr);
    (void)grid->GetCellEditor()->GetTextEditor()->SelectAll(false);
    EXPECT_TRUE(grid->DoCellEditKey(Key("Bob")));
    EXPECT_TRUE(grid->DoCellEditKey(Key("\x1B", 53)));
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code=1059"), "Ann");
}

TEST_F(RecordCellEditing, ARecordAnotherProcessHoldsIsReportedOnceAndStaysReadOnly)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();
    NotingPresenter presenter;
    // Another process holds the record of row 2 locked.
    VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
    VRefPtr<VDBBaseContext_db8z> other(new VDBBaseContext_db8z(fDatabase.Get(), engine.Get()), false);
    VDBTableContext* theirs = other->GetTableContext(kClients, true);
    ASSERT_NE(theirs, nullptr);
    ASSERT_TRUE(theirs->GotoRecord(grid->GetRecordNumberAt(2), 2));
    ASSERT_FALSE(theirs->IsCurrentRecordReadOnly());

    VDBTableContext* t = Table(kClients);
    EXPECT_FALSE(grid->EditCell(1, 2));
    EXPECT_FALSE(grid->IsCurEdited());
    EXPECT_EQ(grid->GetLoadedRow(), -1);
    EXPECT_FALSE(t->IsCurrentRecordLoaded()) << "the record loaded to try is unloaded again";
    ASSERT_EQ(presenter.fShown.size(), 1u);
    EXPECT_EQ(presenter.fShown[0], "messdejaoccupe2");
    // A write without an edit stores nothing and reports nothing.
    const VString name("Mallory");
    const VGridCellValue value(&name);
    EXPECT_FALSE(grid->_SetCellValue(1, 2, value, value));
    EXPECT_EQ(presenter.fShown.size(), 1u);
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code=1058"), "client 101");
    gDatabase_dial8z = nullptr;

    // Released, the same cell is edited.
    (void)theirs->UnloadCurrentRecord(false);
    ASSERT_TRUE(grid->EditCell(1, 2));
    Type(grid, "Trent", "\r", 36);
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code=1058"), "Trent");
}

// ---------------------------------------------------------------------------
// The actions of sub-records.

namespace {

// The enabled states of the four actions, in the order add, edit, display,
// delete.
std::vector<bool> ActionStates(VFormListBoxRecords* inGrid)
{
    V8ZActionUIStateCollection states;
    const char* names[] = {"addSubrecord", "editSubrecord", "displaySubrecord", "deleteSubrecord"};
    for (const char* name : names)
        (void)states.Insert(VString(name));
    inGrid->IAH_GetActionsStatus(states);
    std::vector<bool> enabled;
    for (const char* name : names)
        enabled.push_back(states.GetActionState(VString(name)).IsEnabled());
    return enabled;
}

class RecordActions : public RecordListBox {
protected:
    void SetUp() override
    {
        RecordListBox::SetUp();
        VScriptedAnswers::Get().Reset();
    }
    void TearDown() override
    {
        VScriptedAnswers::Get().Reset();
        RecordListBox::TearDown();
    }
    static VPoint RowPoint(int32_t inRow) { return VPoint{20, 10 + 22 + 20.0 * inRow - 10}; }
    // The alerts asked since the last look, their messages.
    static std::vector<std::string> Alerts()
    {
        std::vector<std::string> messages;
        for (const VScriptedQuestion& q : VScriptedAnswers::Get().GetQuestions())
            if (q.fKind == EQuestionKind::kAlert)
                messages.push_back(q.fMessage.ToStdString());
        VScriptedAnswers::Get().Reset();
        return messages;
    }
};

}   // namespace

TEST_F(RecordActions, DeletingAsksFirstAndHeadlessTheRefusalDeletesNothing)
{
    VFormListBoxRecords* grid = Open();
    ASSERT_NE(grid, nullptr);
    // Nothing highlighted: nothing asked, nothing deleted.
    EXPECT_FALSE(grid->_DeleteSelectionInList(true));
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(ActionStates(grid), (std::vector<bool>{true, false, false, false}));

    // One record: the question for one; unanswered, it is refused.
    ASSERT_TRUE(grid->DoMouseDown(RowPoint(2), 0, false));
    EXPECT_EQ(ActionStates(grid), (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(grid->DoActionEx(VString("deleteSubrecord")));
    // Without the application's strings, the texts of our own.
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"Delete the highlighted record?"}));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients"), "60");

    // Yes: row 2 (code 1058) is deleted.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_TRUE(grid->IAH_InvokeAction(VString("deleteSubrecord")));
    (void)Alerts();
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients WHERE Code=1058"), "0");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients"), "59");
    (void)grid->DoSynchronize(false);
    EXPECT_EQ(grid->_GetRowsCount(), 59);

    // Three records, one of them held by another process: the question
    // names the count, two go, and the user is told of the one left.
    VRefPtr<CDB8ZContext> engine(CDB8ZManager::Get()->NewContext(), false);
    VRefPtr<VDBBaseContext_db8z> other(new VDBBaseContext_db8z(fDatabase.Get(), engine.Get()), false);
    VDBTableContext* theirs = other->GetTableContext(kClients, true);
    ASSERT_TRUE(theirs->GotoRecord(grid->GetRecordNumberAt(2), 2));
    ASSERT_TRUE(grid->DoMouseDown(RowPoint(1), 0, false));
    ASSERT_TRUE(grid->DoMouseDown(RowPoint(3), kModifier_Shift, false));
    ASSERT_EQ(grid->GetSelectedRowsCount(), 3);
    VScriptedAnswers::Get().Push(VScriptedAnswer::Button(0));
    EXPECT_TRUE(grid->_DeleteSelectionInList(true));
    const std::vector<std::string> alerts = Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "Delete the 3 highlighted records?");
    EXPECT_EQ(alerts[1], "Some of the records could not be deleted.");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients"), "57");
    EXPECT_EQ(Sql("SELECT Name FROM Clients WHERE Code IN (1059, 1057, 1056) ORDER BY Code"), "client 102");
    (void)theirs->UnloadCurrentRecord(false);
}

TEST_F(RecordActions, TheDoubleClickOpensTheDetailFormWithItsEventsAndKeepsTheEditableChoice)
{
    VFormListBoxRecords* grid =
        Open(std::string(kCurrentSelection) + R"(,"doubleClickInRowAction":"displaySubrecord","detailForm":"Detail")");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetDoubleClickAction().ToStdString(), "displaySubrecord");
    EXPECT_EQ(grid->GetDetailFormName().ToStdString(), "Detail");
    EXPECT_TRUE(grid->IsOpenEditable());
    ASSERT_TRUE(grid->DoMouseDown(RowPoint(3), 0, false));
    grid->ClearTrace();
    ASSERT_TRUE(grid->DoMouseDown(RowPoint(3), 0, true));
    // The record was loaded for the detail form (which has no window to
    // show in here), between onOpenDetail and onCloseDetail.
    const std::vector<std::string> trace = grid->GetTrace();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "event 13"), trace.end());
    const auto open = std::find(trace.begin(), trace.end(), "event 25");
    ASSERT_NE(open, trace.end());
    EXPECT_NE(std::find(open, trace.end(), "event 26"), trace.end());
    EXPECT_FALSE(grid->IsOpenEditable());
    EXPECT_EQ(Table(kClients)->GetCurrentSelectedRecordNumber(), 2);
    // Adding opens editable without changing the choice for the others.
    EXPECT_TRUE(grid->DoActionEx(VString("addSubrecord")));
    EXPECT_FALSE(grid->IsOpenEditable());
    EXPECT_TRUE(grid->DoActionEx(VString("editSubrecord")));
    EXPECT_TRUE(grid->IsOpenEditable());
    EXPECT_FALSE(grid->DoActionEx(VString("selectAll"))) << "not an action of sub-records";
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients"), "60") << "nothing saved";
    VErrorContext::Current().TruncateTo(0);
}

TEST_F(CollectionListBox, ActionsOfSubRecordsDoNothingAndStayDisabled)
{
    VScriptedAnswers::Get().Reset();
    ASSERT_TRUE(fGrid->DoMouseDown(RowPoint(2), 0, false));
    ASSERT_EQ(fGrid->GetSelectedRowsCount(), 1);
    EXPECT_EQ(fGrid->_GetFirstSelectedRecordIndex(), -1);
    for (const char* action : {"editSubrecord", "displaySubrecord", "deleteSubrecord", "addSubrecord"})
        EXPECT_TRUE(fGrid->DoActionEx(VString(action))) << action;
    EXPECT_FALSE(fGrid->_DeleteSelectionInList(true));
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u) << "nothing asked";
    EXPECT_EQ(fGrid->_GetRowsCount(), 5);
    EXPECT_EQ(ActionStates(fGrid), (std::vector<bool>{false, false, false, false}));
}

TEST_F(CollectionListBox, RowStylesComeFromTheirExpressionsThenFromTheRowsMetaObject)
{
    ASSERT_TRUE(fHarness->SetJSON("vCol", R"([
        {"name":"Cleo","meta":{"fill":"red","fontStyle":"italic","cell":{"cAge":{"fill":"blue","fontWeight":"bold"}}}},
        {"name":"Abe","meta":{"fill":"nocolour","stroke":"#00ff00"}},
        {"name":"Dan","fill":"transparent","ink":"nocolour"}])"));
    std::string text = kCollectionForm;
    const std::string at = R"("listboxType":"collection",)";
    text.replace(text.find(at), at.size(),
                 at + R"("metaSource":"This object.meta","rowFillSource":"This object.fill",)"
                      R"("rowStrokeSource":"This object.ink",)");
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), definition), VE_OK);
    fGrid = nullptr;
    fContext.reset();
    fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
    fContext = std::make_unique<VFormContext_runtime>(nullptr, nullptr, &fHarness->Context());
    ASSERT_TRUE(fContext->LoadForm(fForm.Get()));
    auto* grid = dynamic_cast<VFormListBoxRecords*>(fContext->FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    fContext->Synchronize();
    ASSERT_EQ(grid->_GetRowsCount(), 3);
    constexpr int32_t kFace = 0, kInk = 1, kFill = 2, kNone = -255;
    // Row 1: red, but its "cell" entry paints the age column blue; bold
    // from the entry, italic from the row.
    EXPECT_EQ(grid->RowStyle(kFill, 1, 1), 0xFF0000);
    EXPECT_EQ(grid->RowStyle(kFill, 2, 1), 0x0000FF);
    EXPECT_EQ(grid->RowStyle(kFace, 1, 1), 2);
    EXPECT_EQ(grid->RowStyle(kFace, 2, 1), 3);
    EXPECT_EQ(grid->RowStyle(kInk, 1, 1), kNone);
    // Row 2: a fill that is no colour gives none; the stroke is green.
    EXPECT_EQ(grid->RowStyle(kFill, 1, 2), kNone);
    EXPECT_EQ(grid->RowStyle(kInk, 3, 2), 0x00FF00);
    EXPECT_EQ(grid->RowStyle(kFace, 1, 2), kNone);
    // Row 3: the expressions win; a transparent fill is -16, a text that is
    // no colour 0.
    EXPECT_EQ(grid->RowStyle(kFill, 1, 3), -16);
    EXPECT_EQ(grid->RowStyle(kInk, 1, 3), 0);
    EXPECT_EQ(grid->RowStyle(kFace, 1, 3), kNone);
    // The painting uses them: row 1 (y 32) is red but for its blue age cell.
    VRecordingGraphicContext gc;
    grid->DoPaint(gc);
    EXPECT_NE(gc.GetLog().find("fill-rect 10,32,119,19 color=#FF0000FF"), std::string::npos);
    EXPECT_NE(gc.GetLog().find("fill-rect 130,32,59,19 color=#0000FFFF"), std::string::npos);
}

TEST_F(CollectionListBox, ACellEditWritesTheElementThroughThis)
{
    // Typed into the second row's name: the element itself changes, and
    // the row shows it.
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    EXPECT_TRUE(fGrid->IsCurEdited());
    const VString text("Zed");
    const VGridCellValue value(&text);
    EXPECT_TRUE(fGrid->_SetCellValue(1, 2, value, value));
    ASSERT_EQ(fHarness->Run("vName:=vCol[1].name\nvOther:=vCol[2].name"), 0);
    EXPECT_EQ(fHarness->Text("vName"), "Zed");
    EXPECT_EQ(fHarness->Text("vOther"), "Dan");
    EXPECT_TRUE(fGrid->RemoveFocusFromCol(1, false, false, true, true));
    (void)fGrid->DoSynchronize(false);
    EXPECT_TRUE(Drawn(Texts(fGrid), "Zed"));
    EXPECT_FALSE(Drawn(Texts(fGrid), "Abe"));

    // An element that is no object has no attribute to write.
    ASSERT_EQ(fHarness->Run("vCol[3]:=12\nvCol:=vCol"), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_FALSE(fGrid->_SetCellValue(1, 4, value, value));
}

// The information at a point of a collection list box carries the element
// of the row under it; below the last row, none.
TEST_F(CollectionListBox, InformationAtAPointCarriesTheRowsElement)
{
    VJSONValue info;
    fGrid->GetInfoAt(20, int32_t(RowPoint(3).y), info);
    ASSERT_TRUE(info.IsObject());
    VJSONValue element;
    ASSERT_TRUE(info.GetObject()->GetProperty(VString("row"), element));
    EXPECT_EQ(element.GetNumber(), 3);
    ASSERT_TRUE(info.GetObject()->GetProperty(VString("element"), element));
    ASSERT_TRUE(element.IsObject());
    VString name;
    ASSERT_TRUE(element.GetObject()->GetPropertyAsString(VString("name"), name));
    EXPECT_EQ(name, VString("Dan"));
    fGrid->GetInfoAt(20, int32_t(RowPoint(6).y), info);
    ASSERT_TRUE(info.IsObject());
    EXPECT_FALSE(info.GetObject()->GetProperty(VString("element"), element));
}

TEST_F(EntityListBox, InformationAtAPointCarriesTheRowsEntity)
{
    VJSONValue info;
    fGrid->GetInfoAt(20, int32_t(RowPoint(2).y), info);
    ASSERT_TRUE(info.IsObject());
    VJSONValue element;
    ASSERT_TRUE(info.GetObject()->GetProperty(VString("element"), element));
    ASSERT_TRUE(element.IsObject());
    // The same entity a click on that row makes the current item.
    ASSERT_TRUE(fHarness->SetJSONValue("vElement", element));
    EXPECT_TRUE(fGrid->DoMouseDown(RowPoint(2), 0, false));
    ASSERT_EQ(fHarness->Run("vSame:=0\nIf ((vElement.Name=vItem.Name) & (vElement.Code=vItem.Code))\n"
                            "vSame:=1\nEnd if\nvName:=vElement.Name"),
              0);
    EXPECT_EQ(fHarness->Real("vSame"), 1) << fHarness->Text("vName");
    EXPECT_FALSE(fHarness->Text("vName").empty());
}

// A cell of an entity row is edited in the entity of the current item,
// which the edit makes that row's: the item and the row show the typed
// value, which stays in memory until a method saves the entity.
TEST_F(EntityListBox, ACellEditWritesTheCurrentEntity)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    const VString text("typed");
    const VGridCellValue value(&text);
    EXPECT_TRUE(fGrid->_SetCellValue(1, 2, value, value));
    EXPECT_TRUE(fGrid->RemoveFocusFromCol(1, false, false, true, true));
    ASSERT_EQ(fHarness->Run("vName:=vItem.Name"), 0);
    EXPECT_EQ(fHarness->Text("vName"), "typed");
    EXPECT_EQ(fHarness->Real("vPos"), 2);
    (void)fGrid->DoSynchronize(false);
    EXPECT_TRUE(Drawn(Texts(fGrid), "typed"));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Clients WHERE instr(Name, 'typed') > 0"), "0") << "nothing is written";

    // Another row than the current item's is not written: its entity,
    // read for it alone, would lose the value at the next read.
    EXPECT_FALSE(fGrid->_SetCellValue(1, 3, value, value));
}
