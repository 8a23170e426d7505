// Array list boxes in a running form: a form with a list box over three
// language arrays, loaded through the JSON form model into a form context
// of a real language context. Shown: the set-up order, the deferred
// operations, synchronisation with the arrays and the selection array,
// selection by replace, toggle and extend, cells, sorting, references,
// rows and columns inserted, removed and duplicated, the JSON description
// and the drawing read back from the recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VFormRecords.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/GridBagKeys.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFooter.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

const char* kArrayListBoxForm = R"({"width":300,"height":220,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel",
       "selectionMode":"multiple","rowHeight":"20px","headerHeight":"22px","rowHeightAutoMax":"4em",
       "rowControlSource":"aHide","rowFillSource":"aFill",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,"header":{"name":"hName","text":"Name"},
         "footer":{"name":"fName"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age"},
         "footer":{"name":"fAge","dataSource":"vTotal","variableCalculation":"sum"}},
        {"name":"lbPicture","dataSource":"aPictures","width":40,"header":{"name":"hPic","text":"P"},"footer":{}}]}
}}]})";

std::vector<std::string> Texts(interp_test::Harness& h, const char* inName)
{
    std::vector<std::string> out;
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return out;
    for (int i = 0; i <= cv_ArrayCount(*cell); ++i) {
        VString s;
        (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
        out.push_back(s.ToStdString());
    }
    return out;
}

// The selection array, rows 1 to the count, as "0"/"1".
std::string Selection(interp_test::Harness& h)
{
    std::string out;
    const champvar_template<256>* cell = h.Cell("aSel");
    if (cell == nullptr || !IsArrayKind(cell->fKind))
        return "none";
    for (int i = 1; i <= cv_ArrayCount(*cell); ++i)
        out += GetBoolFromArray(*cell, i) ? '1' : '0';
    return out;
}

class ArrayListBox : public ::testing::Test {
protected:
    // The look handlers resolve the automatic colours, as in the product.
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare text array(aNames;5)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\naNames{3}:=\"Dan\"\n"
                        "aNames{4}:=\"Bea\"\naNames{5}:=\"Eve\"\n"
                        "Declare longint array(aAges;5)\naAges{1}:=30\naAges{2}:=40\naAges{3}:=20\naAges{4}:=50\n"
                        "aAges{5}:=10\nDeclare picture array(aPictures;5)\nDeclare longint array(aHide;5)\n"
                        "Declare longint array(aFill;5)\naFill{1}:=-255\naFill{2}:=-255\naFill{3}:=-255\n"
                        "aFill{4}:=0x00FFEE00\naFill{5}:=-255"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kArrayListBoxForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
    }
    VFormObjectRef Ref(const char* inName) { return VFormObjectRef(VString(inName)); }
    // Moves an array's current element, as code choosing an element does.
    void SetCurrentElement(const char* inName, int32_t inElement)
    {
        VRefPtr<VDataSource> source =
            AdoptRef<VDataSource>(new VDataSource_variable(&h.Context(), uint8_t(1), VString(inName), kDSOpt_Convert));
        VDataSource_array array(source.Get());
        array.SetCurrentIndex(inElement);
        ASSERT_EQ(array.Flush(), kDS_OK);
    }
    int32_t CurrentElement(const char* inName)
    {
        const champvar_template<256>* cell = h.Cell(inName);
        return cell != nullptr ? GetArrayCurrentIndex(*cell) : -1;
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

// Counts its runs and its deletion.
class CountingOperation : public VGridAsyncOperation {
public:
    CountingOperation(int* ioRuns, int* ioDeleted) : fRuns(ioRuns), fDeleted(ioDeleted) {}
    ~CountingOperation() override { ++*fDeleted; }
    bool Execute(VFormListBox*) override
    {
        ++*fRuns;
        return false;
    }

private:
    int* fRuns;
    int* fDeleted;
};

}   // namespace

TEST_F(ArrayListBox, SetUpRunsInOrderAndTheFirstOpenOnlyOnce)
{
    std::vector<std::string> trace = fGrid->GetTrace();
    trace.erase(std::remove_if(trace.begin(), trace.end(),
                               [](const std::string& s) { return s.rfind("synchronize", 0) == 0 || s == "inval"; }),
                trace.end());
    const std::vector<std::string> expected{"construct",   "init-frame",  "setup",
                                            "form-loaded", "page-opened", "first-open"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(fGrid->GetDataCacheTouches(), 1);
    const auto& full = fGrid->GetTrace();
    EXPECT_NE(std::find(full.begin(), full.end(), "synchronize"), full.end());
    // A page shown again opens without the first-time steps.
    fGrid->ClearTrace();
    fGrid->PageClosed(1);
    fGrid->PageOpened(1);
    EXPECT_EQ(fGrid->GetTrace(), std::vector<std::string>{"page-opened"});
    EXPECT_EQ(fGrid->GetDataCacheTouches(), 1);
    // Names the form gave stay; the sub-objects are reachable by them.
    EXPECT_EQ(fGrid->GetColumn(2)->GetName(), VString("cAge"));
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle(), VString("Name"));
}

TEST_F(ArrayListBox, RowsFollowTheArraysAndSynchronisationReportsChangesOnly)
{
    EXPECT_EQ(fGrid->_GetRowsCount(), 5);
    EXPECT_EQ(Selection(h), "00000");
    // Nothing changed: false and no invalidation; forced: always.
    fGrid->ClearTrace();
    EXPECT_FALSE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->GetTrace(), std::vector<std::string>{"synchronize"});
    EXPECT_TRUE(fGrid->DoSynchronize(true));
    EXPECT_EQ(fGrid->GetTrace().back(), "inval");
    // The shortest array decides the rows; the selection array follows.
    ASSERT_EQ(h.Run("Delete array elements(aAges;4;2)"), 0);
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->GetTrace().back(), "inval");
    EXPECT_EQ(fGrid->_GetRowsCount(), 3);
    EXPECT_EQ(Selection(h), "000");
}

TEST_F(ArrayListBox, QueuedOperationsRunAtTheNextSynchronisationOrDieUnrun)
{
    int runs = 0, deleted = 0;
    fGrid->_AddAsynchronousOperation(std::make_unique<CountingOperation>(&runs, &deleted), true);
    fGrid->_AddAsynchronousOperation(std::make_unique<CountingOperation>(&runs, &deleted), false);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(fGrid->GetPendingOperationCount(), 2u);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(fGrid->GetPendingOperationCount(), 0u);

    // A list box destroyed first deletes what still waits, unrun.
    runs = deleted = 0;
    {
        VFormListBox other(&fContext, fGrid->GetRecord(), 1, nullptr);
        other._AddAsynchronousOperation(std::make_unique<CountingOperation>(&runs, &deleted), true);
        other._AddAsynchronousOperation(std::make_unique<CountingOperation>(&runs, &deleted), false);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deleted, 2);
    // A scroll request waits too, then brings its row into view.
    fGrid->_AddAsynchronousOperation(std::make_unique<VGridAsyncOpScrollList>(5, 1, false), false);
    EXPECT_EQ(fGrid->GetTopRow(), 1);
    EXPECT_TRUE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->GetTopRow(), 1) << "five rows of 20 fit under the header";
}

TEST_F(ArrayListBox, CurrentElementSelectsItsRowWhenAsked)
{
    // "select_with_elem0" in the "arrays" element of the list box bag.
    listboxobj* record = ObjRecord<listboxobj>(fGrid->GetRecord());
    VValueBag* arrays = GridBagKeys::AddChildElement(*record->gridBag, VValueBag::StKey("arrays"));
    ASSERT_NE(arrays, nullptr);
    (void)arrays->SetBool(VValueBag::StKey("select_with_elem0"), true);
    VFormListBox grid(&fContext, fGrid->GetRecord(), 1, nullptr);
    EXPECT_TRUE(grid.GetSelectionFollowsCurrentElement());
    grid.FormLoaded(false);
    grid.PageOpened(1);
    ASSERT_EQ(grid._GetRowsCount(), 5) << Selection(h);
    ASSERT_EQ(h.Run("aSel{2}:=True\naSel{3}:=True"), 0);
    SetCurrentElement("aNames", 4);
    EXPECT_TRUE(grid.DoSynchronize(false));
    EXPECT_EQ(Selection(h), "00010");
    EXPECT_EQ(grid.GetLastSelectedRow(), 4);
    // Without the key a moved current element selects nothing.
    ASSERT_EQ(h.Run("aSel{1}:=False\naSel{4}:=False"), 0);
    SetCurrentElement("aNames", 2);
    (void)fGrid->DoSynchronize(false);
    EXPECT_EQ(Selection(h), "00000");
}

TEST_F(ArrayListBox, EditingACellKeepsTheOldValueInElementZero)
{
    std::unique_ptr<VGridCellValue> old(fGrid->_GetCellValue(1, 2));
    ASSERT_NE(old, nullptr);
    const VString ada("Ada");
    VGridCellValue typed(&ada);
    EXPECT_TRUE(fGrid->_SetCellValue(1, 2, typed, *old));
    const std::vector<std::string> names = Texts(h, "aNames");
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "Abe");
    EXPECT_EQ(names[2], "Ada");
    EXPECT_EQ(CurrentElement("aNames"), 2) << "the edited row is the current element";
    // Rows outside the array change nothing.
    for (int32_t row : {0, -1, 6})
        EXPECT_FALSE(fGrid->_SetCellValue(1, row, typed, *old)) << row;
    EXPECT_FALSE(fGrid->_SetCellValue(9, 1, typed, *old));
}

TEST_F(ArrayListBox, SelectionByReplaceToggleAndExtend)
{
    // Row 3 is hidden by the row control array: it cannot be selected.
    ASSERT_EQ(h.Run("aHide{3}:=1"), 0);
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->GetTrace().back(), "inval");

    struct Step {
        int32_t row;
        EListSelectionOption option;
        bool changed;
        const char* selection;
        int32_t anchor, last;
    };
    const Step steps[] = {
        {2, kListSelect_Replace, true, "01000", 2, 2},
        {2, kListSelect_Replace, false, "01000", 2, 2},   // the only selected row again
        {4, kListSelect_Toggle, true, "01010", 4, 4},
        {2, kListSelect_Toggle, true, "00010", 4, 4},     // removing keeps anchor and last
        {1, kListSelect_Extend, true, "11010", 4, 1},     // 1..4 without the hidden row 3
        {3, kListSelect_Replace, false, "11010", 4, 1},   // not selectable
        {5, kListSelect_Extend, true, "00011", 4, 5},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(fGrid->SelectRow(s.row, s.option), s.changed) << s.row << " " << s.option;
        EXPECT_EQ(Selection(h), s.selection) << s.row << " " << s.option;
        EXPECT_EQ(fGrid->GetSelectionAnchor(), s.anchor) << s.row;
        EXPECT_EQ(fGrid->GetLastSelectedRow(), s.last) << s.row;
    }
    // Select all skips the hidden row; the language's row 0 means all rows.
    EXPECT_TRUE(fGrid->SelectAllRows(true, true));
    EXPECT_EQ(Selection(h), "11011");
    EXPECT_TRUE(fGrid->DeSelectAllRows(true));
    VFormObjectRef self = Ref("lb");
    fGrid->SelectRow(0, kCellSel_Add, &self);
    EXPECT_EQ(Selection(h), "11111");
    fGrid->SelectRow(-1, kCellSel_Remove, &self);
    EXPECT_EQ(Selection(h), "11111");
}

TEST_F(ArrayListBox, ClicksSelectAndRaiseSelectionChangeOnlyWhenItChanged)
{
    // Rows start under the 22-point header, 20 points each.
    const VPoint row2{20, 10 + 22 + 25};
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->DoMouseDown(row2, 0, false));
    EXPECT_EQ(fGrid->GetTrace(), (std::vector<std::string>{"event 4", "event 31"}));
    EXPECT_EQ(Selection(h), "01000");
    EXPECT_EQ(CurrentElement("aNames"), 2);
    fGrid->ClearTrace();
    // On the selected row: onBeforeDataEntry as the click arms an edit.
    EXPECT_TRUE(fGrid->DoMouseDown(row2, 0, false));
    EXPECT_EQ(fGrid->GetTrace(), (std::vector<std::string>{"column event 41 cName", "event 4"}));
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{20, 10 + 22 + 65}, kModifier_Shift, false));
    EXPECT_EQ(Selection(h), "01110");
    int32_t column = 0, row = 0;
    fGrid->GetLastEventCell(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 4);
    // A click outside the list box is not its.
    EXPECT_FALSE(fGrid->DoMouseDown(VPoint{5, 5}, 0, false));
}

TEST_F(ArrayListBox, SortingMovesEveryArrayAndRefusesPictures)
{
    ASSERT_TRUE(fGrid->SelectRow(2, kListSelect_Replace));   // "Abe"
    EXPECT_TRUE(fGrid->SortColumn(1, 1));
    EXPECT_EQ(Texts(h, "aNames"), (std::vector<std::string>{"", "Abe", "Bea", "Cleo", "Dan", "Eve"}));
    EXPECT_EQ(Texts(h, "aAges"), (std::vector<std::string>{"0", "40", "50", "30", "20", "10"}));
    EXPECT_EQ(Selection(h), "10000") << "the selection follows its row";
    EXPECT_EQ(fGrid->GetLastSortedColumn(), 1);
    EXPECT_EQ(fGrid->GetLastSelectedRow(), 0);
    EXPECT_TRUE(fGrid->SortColumn(2, -1));
    EXPECT_EQ(Texts(h, "aAges")[1], "10");
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetSortOrder(), 1);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetSortOrder(), 0) << "one indicator at a time";
    (void)fGrid->DoSynchronize(false);
    // Code changing the sorted column's data takes the sort indicator away.
    ASSERT_EQ(h.Run("aAges{1}:=99"), 0);
    EXPECT_TRUE(fGrid->DoSynchronize(false));
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetSortOrder(), 0);

    // A header click sorts (the next order) between onHeaderClick and
    // onAfterSort.
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{20, 15}, 0, false));
    EXPECT_EQ(fGrid->GetTrace(), (std::vector<std::string>{"event 42", "event 30"}));
    EXPECT_EQ(Texts(h, "aNames")[1], "Abe");

    // A picture column answers false but still ends the edit in progress.
    ASSERT_TRUE(fGrid->EditCell(1, 3));
    EXPECT_TRUE(fGrid->IsCurEdited());
    EXPECT_FALSE(fGrid->SortColumn(3, 1));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_FALSE(fGrid->SortColumn(0, 1));
    EXPECT_FALSE(fGrid->SortColumn(9, 1));
}

TEST_F(ArrayListBox, ReferencesFindTheListBoxThenItsColumns)
{
    // "lb@" names the list box and the picture column "lbPicture"; "c@"
    // two columns.
    struct Case {
        const char* name;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"lb@", {0, 1}}, {"@", {0, 1, 1, 1, 2, 2, 2, 3, 3, 3}}, {"c@", {1, 1}}, {"h@", {2, 2, 2}}, {"nothing", {}},
    };
    for (const Case& c : cases) {
        VFormObjectRef ref = Ref(c.name);
        VGridItemIterator iterator(fGrid, &ref, true, true, true, true);
        std::vector<int> kinds;
        int8_t kind = 0;
        int32_t column = 0, variable = 0;
        while (iterator.FindNextItem(kind, column, variable))
            kinds.push_back(kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(kind, kGridItem_None);
    }
    // The list box and two columns: 0, 1, 1, then false.
    fGrid->GetColumn(1)->SetName(VString("lbName"));
    VFormObjectRef ref = Ref("lb@");
    VGridItemIterator iterator(fGrid, &ref, true, true, true, true);
    int8_t kind = 0;
    int32_t column = 0, variable = 0;
    std::vector<std::pair<int, int>> found;
    while (iterator.FindNextItem(kind, column, variable))
        found.emplace_back(kind, column);
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {1, 3}}));

    VFormObjectRef header = Ref("hAge"), self = Ref("lb"), age = Ref("cAge");
    EXPECT_EQ(fGrid->GetUserType(&self), 7);
    EXPECT_EQ(fGrid->GetUserType(&age), 9);
    EXPECT_EQ(fGrid->GetUserType(&header), 8);
    EXPECT_EQ(fGrid->GetColumnsCount(&self), 3);
    EXPECT_EQ(fGrid->GetColumnsCount(&age), 0);
    EXPECT_EQ(fGrid->GetRowsCount(&self), 5);

    // Hiding one header hides the strip: every header answers hidden.
    fGrid->SetHidden(true, &header);
    VFormObjectRef other = Ref("hName");
    EXPECT_TRUE(fGrid->IsHidden(&other));
    EXPECT_FALSE(fGrid->GetGridView()->IsColHeadersShown());
    fGrid->SetHidden(false, &header);
    EXPECT_FALSE(fGrid->IsHidden(&other));
    // A column hides alone.
    fGrid->SetHidden(true, &age);
    EXPECT_TRUE(fGrid->IsHidden(&age));
    EXPECT_FALSE(fGrid->IsHidden(&self));

    // Tips: the list box's keeps 512 characters.
    const VString longTip(std::string(600, 'x').c_str());
    fGrid->SetTipText(longTip, &self);
    VString tip;
    fGrid->GetTipText(tip, &self);
    EXPECT_EQ(tip.GetLength(), 512);
    fGrid->SetTipText(VString("Age in years"), &header);
    fGrid->GetTipText(tip, &header);
    EXPECT_EQ(tip, VString("Age in years"));
}

TEST_F(ArrayListBox, RowsInsertAndRemoveAtTheirPositions)
{
    VFormObjectRef self = Ref("lb"), column = Ref("cName");
    struct Step {
        bool insert;
        int32_t position, count;
        bool result;
        int32_t rows;
    };
    const Step steps[] = {
        {true, 0, 2, true, 7},     // position 0 is 1
        {true, 50, 2, true, 9},    // past the end appends
        {true, -1, 1, false, 9},   // a negative position
        {false, 0, 1, false, 9},   // nothing at 0
        {false, 8, 5, true, 7},    // cut to the last row
        {false, 8, 1, false, 7},   // past the end
    };
    for (const Step& s : steps) {
        const bool done =
            s.insert ? fGrid->InsertRows(s.position, s.count, &self) : fGrid->RemoveRows(s.position, s.count, &self);
        EXPECT_EQ(done, s.result) << s.insert << " " << s.position;
        EXPECT_EQ(fGrid->_GetRowsCount(), s.rows) << s.insert << " " << s.position;
    }
    EXPECT_EQ(Texts(h, "aNames"), (std::vector<std::string>{"", "", "", "Cleo", "Abe", "Dan", "Bea", "Eve"}));
    EXPECT_EQ(Texts(h, "aAges").size(), 8u);
    EXPECT_EQ(Selection(h).size(), 7u);
    // The reference must name the list box itself.
    EXPECT_FALSE(fGrid->InsertRows(1, 1, &column));
    EXPECT_EQ(fGrid->_GetRowsCount(), 7);

    // The last selected row follows: 5 with rows 3-4 removed is 3; with
    // rows 2-4 removed from 3 it is gone.
    ASSERT_TRUE(fGrid->SelectRow(5, kListSelect_Replace));
    ASSERT_TRUE(fGrid->RemoveRows(3, 2, &self));
    EXPECT_EQ(fGrid->GetLastSelectedRow(), 3);
    ASSERT_TRUE(fGrid->RemoveRows(2, 3, &self));
    EXPECT_EQ(fGrid->GetLastSelectedRow(), 0);
}

TEST_F(ArrayListBox, ColumnsInsertMoveDuplicateAndRemove)
{
    VFormObjectRef self = Ref("lb"), age = Ref("cAge");
    ASSERT_EQ(h.Run("Declare longint array(aScores;5)"), 0);
    VRefPtr<VGridDataArray> scores = AdoptRef(VGridData::CreateGridDataArray(VString("aScores"), 1));
    // Position 0 inserts a first column; its names are made unique.
    fGrid->InsertColumn(0, VString("cName"), VString("hName"), VString(), scores.Get(), nullptr, nullptr, &self);
    ASSERT_EQ(fGrid->GetColumnCount(), 4);
    EXPECT_EQ(fGrid->GetColumn(1)->GetName(), VString("cName1"));
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetName(), VString("hName1"));
    EXPECT_EQ(fGrid->GetColumn(2)->GetName(), VString("cName"));
    EXPECT_EQ(fGrid->_GetRowsCount(), 5);
    // A position past the end appends.
    fGrid->InsertColumn(99, VString("cLast"), VString("hLast"), VString(), nullptr, nullptr, nullptr, &self);
    EXPECT_EQ(fGrid->GetColumn(5)->GetName(), VString("cLast"));

    // Moving past the last moves to the last and is recorded.
    fGrid->MoveColumn(99, &age);
    EXPECT_EQ(fGrid->GetColumn(5)->GetName(), VString("cAge"));
    int32_t from = 0, to = 0;
    fGrid->GetLastMovedItemPos(1, from, to, &self);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 5);
    fGrid->GetLastMovedItemPos(1, from, to, &age);
    EXPECT_EQ(from, 0);

    // A duplicated column with a method runs it once, for onLoad.
    fGrid->GetColumn(5)->SetScript(7);
    fGrid->ClearTrace();
    fGrid->DuplicateColumn(1, VString("cAge2"), VString("hAge2"), VString(), nullptr, nullptr, nullptr, &age);
    const auto& trace = fGrid->GetTrace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "column event 1 cAge2"), 1);
    EXPECT_EQ(fGrid->GetColumn(1)->GetWidth(), 60);
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetTitle(), VString("Age"));

    fGrid->RemoveColumns(1, 2, &self);
    EXPECT_EQ(fGrid->GetColumnCount(), 4);
    EXPECT_EQ(fGrid->GetColumn(1)->GetName(), VString("cName"));
    fGrid->RemoveColumns(9, 1, &self);
    EXPECT_EQ(fGrid->GetColumnCount(), 4);
}

TEST_F(ArrayListBox, EditableRowsAndEntryKeys)
{
    // Row 5 is hidden.
    ASSERT_EQ(h.Run("aHide{5}:=1"), 0);
    (void)fGrid->DoSynchronize(false);
    struct Case {
        int32_t start;
        bool backwards, wrap, found;
        int32_t row;
    };
    const Case cases[] = {
        {4, false, false, true, 4}, {5, false, true, true, 1},  {5, false, false, false, 6},
        {5, true, false, true, 4},  {0, false, true, false, 0}, {9, false, true, false, 9},
    };
    for (const Case& c : cases) {
        int32_t row = 0;
        EXPECT_EQ(fGrid->GetFirstEditableRow(c.start, row, c.backwards, c.wrap), c.found) << c.start;
        EXPECT_EQ(row, c.row) << c.start << " " << c.backwards << c.wrap;
    }
    // Wrapping comes back to the start when no row qualifies: row -1.
    ASSERT_EQ(h.Run("aHide{1}:=1\naHide{2}:=1\naHide{3}:=1\naHide{4}:=1"), 0);
    (void)fGrid->DoSynchronize(false);
    int32_t row = 0;
    EXPECT_FALSE(fGrid->GetFirstEditableRow(3, row, false, true));
    EXPECT_EQ(row, -1);
    ASSERT_EQ(h.Run("aHide{1}:=0\naHide{2}:=0\naHide{3}:=0\naHide{4}:=0"), 0);
    (void)fGrid->DoSynchronize(false);

    // A cell that cannot be entered selects its row only.
    fGrid->GetColumn(1)->SetEnterable(false);
    EXPECT_FALSE(fGrid->EditCell(1, 2));
    EXPECT_EQ(Selection(h), "01000");
    int32_t column = 0;
    fGrid->GetLastEventCell(column, row);
    EXPECT_EQ(column, 0);
    // Enter always; Tab and Return only while no cell is focused.
    std::vector<uint16_t> keys;
    fGrid->GetEntryFilteredKeys(keys);
    EXPECT_EQ(keys, (std::vector<uint16_t>{43, 9, 13}));
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    fGrid->GetEntryFilteredKeys(keys);
    EXPECT_EQ(keys, std::vector<uint16_t>{43});
}

// The row control array's bit 2 disables a row (no edit, Tab passes it, its
// text in the disabled colour) and bit 4 makes it unselectable.
TEST_F(ArrayListBox, RowControlBitsDisableRowsAndMakeThemUnselectable)
{
    ASSERT_EQ(h.Run("aHide{2}:=2\naHide{3}:=4"), 0);
    (void)fGrid->DoSynchronize(false);
    EXPECT_FALSE(fGrid->EditCell(1, 2));
    EXPECT_FALSE(fGrid->IsCurEdited());
    int32_t row = 0;
    EXPECT_TRUE(fGrid->GetFirstEditableRow(2, row, false, false));
    EXPECT_EQ(row, 3);
    // The unselectable row is enabled: it can be edited, not selected.
    ASSERT_TRUE(fGrid->SelectRow(1, kListSelect_Replace));
    EXPECT_FALSE(fGrid->SelectRow(3, kListSelect_Replace));
    EXPECT_EQ(Selection(h), "10000");
    EXPECT_TRUE(fGrid->EditCell(1, 3));
    (void)fGrid->RemoveFocusFromCol(1, false, false, true, false);

    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    const VColor disabled = V8ZColor::ResolveAutomaticColor(-61, fGrid->GetLookHandler());
    char color[16];
    std::snprintf(color, sizeof color, "#%02X%02X%02X%02X", disabled.GetRed(), disabled.GetGreen(), disabled.GetBlue(),
                  disabled.GetAlpha());
    bool abe = false, cleo = false;
    for (const std::string& line : log.GetLines()) {
        if (line.find("\"Abe\"") != std::string::npos)
            abe = line.find(color) != std::string::npos;
        if (line.find("\"Cleo\"") != std::string::npos)
            cleo = line.find(color) != std::string::npos;
    }
    EXPECT_TRUE(abe) << log.GetLog();
    EXPECT_FALSE(cleo) << log.GetLog();
}

TEST_F(ArrayListBox, JSONDescriptionCarriesTheArrayKindAndHeights)
{
    VRefPtr<VJSONObject> json = AdoptRef(fGrid->RetainGridJSONDescription());
    ASSERT_NE(json, nullptr);
    auto text = [&](const char* inKey) {
        VJSONValue value;
        VString out;
        if (json->GetProperty(VString(inKey), value))
            value.GetString(out);
        return out.ToStdString();
    };
    EXPECT_EQ(text("listboxType"), "array");
    EXPECT_EQ(text("dataSource"), "aSel");
    EXPECT_EQ(text("rowHeight"), "20px");
    EXPECT_EQ(text("headerHeight"), "22px");
    EXPECT_EQ(text("rowHeightAutoMax"), "4em");
    EXPECT_EQ(text("selectionMode"), "multiple");
    EXPECT_EQ(text("rowControlSource"), "aHide");
}

TEST_F(ArrayListBox, DrawsHeadersRowsAndTheSelection)
{
    ASSERT_TRUE(fGrid->SelectRow(2, kListSelect_Replace));
    VRecordingGraphicContext log;
    fContext.DrawRegion(&log, VRegion(VRect{0, 0, 300, 220}));
    const std::string all = log.GetLog();
    for (const char* shown : {"Name", "Age", "Cleo", "Abe", "Eve", "30"})
        EXPECT_NE(all.find(shown), std::string::npos) << shown << "\n" << all;
    // The selected row's cells are filled with the selection colour (the
    // inactive one: the list box has no focus), less their grid lines.
    const VColor inactive = V8ZColor::ResolveAutomaticColor(-11, fGrid->GetLookHandler());
    char color[16];
    std::snprintf(color, sizeof color, "#%02X%02X%02X%02X", inactive.GetRed(), inactive.GetGreen(), inactive.GetBlue(),
                  inactive.GetAlpha());
    EXPECT_NE(all.find(std::string("fill-rect 10,52,119,19 color=") + color), std::string::npos) << all;
    EXPECT_NE(all.find(std::string("fill-rect 130,52,59,19 color=") + color), std::string::npos) << all;
}

TEST_F(ArrayListBox, FootersFollowTheirCalculationAndShow)
{
    EXPECT_EQ(h.Real("vTotal"), 150);
    ASSERT_EQ(h.Run("aAges{1}:=40"), 0);
    EXPECT_TRUE(fGrid->DoSynchronize(false));
    EXPECT_EQ(h.Real("vTotal"), 160);
    // A footer without a calculation keeps what its variable holds.
    EXPECT_EQ(fGrid->GetColumn(1)->GetFooter()->GetContentType(), 0);

    VFormObjectRef footer = Ref("fAge");
    fGrid->SetHidden(false, &footer);
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    const std::string all = log.GetLog();
    EXPECT_NE(all.find("160"), std::string::npos) << all;
    // Row 4 has its own fill from the style array; the others none.
    EXPECT_NE(all.find("#FFEE00FF"), std::string::npos) << all;
}

// Colours given to a header and a footer are drawn: the header's title and
// the footer's value in their font colours, the footer filled with its
// background; the others keep the strip's face.
TEST_F(ArrayListBox, HeadersAndFootersDrawInTheColoursTheyAreGiven)
{
    VFormObjectRef footer = Ref("fAge");
    fGrid->SetHidden(false, &footer);
    const V8ZColor none(VColor(), V8ZColor::kKind_NotGiven);
    VFormObjectRef header = Ref("hName");
    fGrid->SetColors(V8ZColor(VColor(0x11, 0x22, 0x33), 0), none, none, &header);
    fGrid->SetColors(V8ZColor(VColor(0x44, 0x55, 0x66), 0), V8ZColor(VColor(0xAA, 0xBB, 0xCC), 0), none, &footer);
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    const std::string all = log.GetLog();
    auto lineWith = [&](const std::string& inA, const std::string& inB) {
        for (const std::string& line : log.GetLines())
            if (line.find(inA) != std::string::npos && line.find(inB) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(lineWith("color=#112233FF", "\"Name\"")) << all;
    EXPECT_TRUE(lineWith("color=#000000FF", "\"Age\"")) << all;   // a header without a colour
    EXPECT_TRUE(lineWith("color=#445566FF", "\"150\"")) << all;
    // The footer strip starts at 10 + 150 - 20; only the age footer has a fill of its own.
    EXPECT_TRUE(lineWith("fill-rect 130,140,60,20", "color=#AABBCCFF")) << all;
    EXPECT_TRUE(lineWith("fill-rect 10,140,120,20", "color=#E8E8E8FF")) << all;
}

// Footers take the grid's lines in the grid's colours: the vertical one
// along their right edge, the horizontal one along their top; no line shows
// where the grid hides it.
TEST_F(ArrayListBox, FootersTakeTheGridLinesInTheGridColoursAlongTheirTop)
{
    VFormObjectRef footer = Ref("fAge");
    fGrid->SetHidden(false, &footer);
    VGridView* view = fGrid->GetGridView();
    view->GetHGridColor().SetAutomaticValue(0x00FF00);
    view->GetVGridColor().SetAutomaticValue(0x0000FF);
    auto linesIn = [&](const VRecordingGraphicContext& inLog, double inTop) {
        std::vector<std::string> found;
        for (const std::string& line : inLog.GetLines())
            if (line.rfind("line ", 0) == 0 && line.find("," + std::to_string(int(inTop)) + " ") != std::string::npos)
                found.push_back(line);
        return found;
    };
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    // The footer strip is 10 + 150 - 20 = 140 to 160; the columns 10-130,
    // 130-190, 190-230.
    const std::vector<std::string> lines = linesIn(log, 140);
    for (const char* wanted : {"line 10,140 130,140 color=#00FF00FF", "line 129,140 129,160 color=#0000FFFF",
                               "line 130,140 190,140 color=#00FF00FF", "line 189,140 189,160 color=#0000FFFF"})
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& inLine) { return inLine.rfind(wanted, 0) == 0; }),
                  lines.end())
            << wanted << "\n"
            << log.GetLog();
    // The strip is not framed in the fixed grey, and its lines come after
    // the rows' fills, so the last row's background does not cover them.
    const std::string all = log.GetLog();
    EXPECT_EQ(all.find("frame-rect 10,140,120,20"), std::string::npos) << all;
    EXPECT_GT(all.find("line 10,140 130,140"), all.rfind("fill-rect")) << all;

    view->SetHGridVisible(false);
    view->SetVGridVisible(false);
    VRecordingGraphicContext hidden;
    fGrid->DoPaint(hidden);
    EXPECT_TRUE(linesIn(hidden, 140).empty()) << hidden.GetLog();
}

TEST_F(ArrayListBox, ElementListsOfTheWrongLengthCountAsAbsent)
{
    listboxobj* record = ObjRecord<listboxobj>(fGrid->GetRecord());
    VValueBag* bag = record->gridBag;
    // One "common" element is read; its missing keys read as false.
    VValueBag* common = GridBagKeys::AddChildElement(*bag, GridBagKeys::common);
    ASSERT_NE(common, nullptr);
    (void)common->SetBool(VValueBag::StKey("single_click_edit"), true);
    (void)common->SetString(VValueBag::StKey("hide_empty_rows"), VString("not a boolean"));
    {
        VFormListBox grid(&fContext, fGrid->GetRecord(), 1, nullptr);
        // The form's own "common" element and this one make two.
        EXPECT_FALSE(grid.GetSingleClickEdit());
    }
    bag->RemoveElements(GridBagKeys::common);
    common = GridBagKeys::AddChildElement(*bag, GridBagKeys::common);
    (void)common->SetBool(VValueBag::StKey("single_click_edit"), true);
    (void)common->SetString(VValueBag::StKey("hide_empty_rows"), VString("not a boolean"));
    {
        VFormListBox grid(&fContext, fGrid->GetRecord(), 1, nullptr);
        EXPECT_TRUE(grid.GetSingleClickEdit());
        EXPECT_FALSE(grid.GetHideEmptyRows());
        EXPECT_FALSE(grid.GetDragColumn());
        EXPECT_EQ(grid.GetColumnCount(), 3);
    }
    // Two "view" elements: no columns, no rows, and the list box still works.
    (void)GridBagKeys::AddChildElement(*bag, GridBagKeys::view);
    VFormListBox grid(&fContext, fGrid->GetRecord(), 1, nullptr);
    grid.FormLoaded(false);
    grid.PageOpened(1);
    EXPECT_EQ(grid.GetColumnCount(), 0);
    EXPECT_EQ(grid.GetUncachedDataRowCount(), 0);
    EXPECT_FALSE(grid.SelectRow(1, kListSelect_Replace));
    EXPECT_FALSE(grid.SortColumn(1, 1));
}
