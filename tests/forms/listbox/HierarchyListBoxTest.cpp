// Hierarchical array list boxes and sorting through the language's
// multi-array sort: break rows built from column 1's arrays, grid and data
// row numbers, break cells, expanding, collapsing and selecting breaks,
// the hierarchy turned on and off, and sorts that permute every bound array.
#include <gtest/gtest.h>

#include <filesystem>
#include "platform/gui/VEvent.h"

#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VGridCellValue.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridListDataProvider.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridPropertiesList.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VValues.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VStyledTextEditView.h"
#include "values/ArrayElements.h"
#include "tests/support/GoldenImage.h"
#include "values/ChampVar.h"
#include "values/context/V8ZPointer.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// A list box whose column 1 is given by the test (a name or a JSON list of
// names), a second column, a selection array and a row control array.
std::string FormWith(const std::string& inFirstColumn, const std::string& inSecondColumn = R"("aOther")",
                     const std::string& inExtra = "")
{
    return R"({"width":300,"height":300,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":250,"dataSource":"aSel",
       "selectionMode":"multiple","rowHeight":"20px","rowControlSource":"aHide",)" +
           inExtra + R"(
       "columns":[{"name":"c1","dataSource":)" +
           inFirstColumn + R"(,"header":{"name":"h1"}},
                  {"name":"c2","dataSource":)" +
           inSecondColumn + R"(,"header":{"name":"h2"}}]}}}]})";
}

class HierarchyListBox : public ::testing::Test {
protected:
    // Runs the set-up code, then loads and synchronises the form.
    void Load(const std::string& inCode, const std::string& inForm)
    {
        ASSERT_EQ(h.Run(inCode.c_str()), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(inForm.c_str()), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
    }
    // Every grid row as the list box shows it: a break as "[text]" (with
    // "-" when collapsed), a data row as its column texts joined by "|";
    // hidden rows left out.
    std::string Rows()
    {
        std::string out;
        for (int32_t r = 1; r <= fGrid->GetGridRowCount(); ++r) {
            if (!fGrid->IsGridRowShown(r))
                continue;
            if (!out.empty())
                out += ' ';
            if (fGrid->IsBreakRow(r)) {
                out += fGrid->_IsRowCollapsed(r) ? "-[" : "[";
                out += Cell(1, r) + "]";
            } else {
                out += Cell(1, r) + "|" + Cell(2, r);
            }
        }
        return out;
    }
    std::string Cell(int32_t inColumn, int32_t inGridRow)
    {
        int32_t source = 0;
        std::unique_ptr<VGridCellValue> value(fGrid->_GetGridCellValue(inColumn, inGridRow, source));
        if (!value)
            return "";
        VString text;
        value->GetString(text);
        return text.ToStdString();
    }
    std::vector<std::string> Texts(const char* inName)
    {
        std::vector<std::string> out;
        const champvar_template<256>* cell = h.Cell(inName);
        for (int i = 1; cell != nullptr && IsArrayKind(cell->fKind) && i <= cv_ArrayCount(*cell); ++i) {
            VString s;
            (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
            out.push_back(s.ToStdString());
        }
        return out;
    }
    std::string Selection()
    {
        std::string out;
        const champvar_template<256>* cell = h.Cell("aSel");
        for (int i = 1; cell != nullptr && IsArrayKind(cell->fKind) && i <= cv_ArrayCount(*cell); ++i)
            out += GetBoolFromArray(*cell, i) ? '1' : '0';
        return out;
    }
    // The grid row of the first break showing a text.
    int32_t BreakRow(const std::string& inText)
    {
        for (int32_t r = 1; r <= fGrid->GetGridRowCount(); ++r)
            if (fGrid->IsBreakRow(r) && Cell(1, r) == inText)
                return r;
        return 0;
    }
    VFormObjectRef Ref(const char* inName) { return VFormObjectRef(VString(inName)); }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

const char* kOneLevel =
    "Declare text array(aLevel;4)\naLevel{1}:=\"A\"\naLevel{2}:=\"A\"\naLevel{3}:=\"B\"\naLevel{4}:=\"A\"\n"
    "Declare longint array(aData;4)\naData{1}:=1\naData{2}:=2\naData{3}:=3\naData{4}:=4\n"
    "Declare text array(aOther;4)\naOther{1}:=\"w\"\naOther{2}:=\"x\"\naOther{3}:=\"y\"\naOther{4}:=\"z\"\n"
    "Declare longint array(aHide;4)";

const char* kTwoLevels = "Declare text array(aL1;3)\naL1{1}:=\"X\"\naL1{2}:=\"X\"\naL1{3}:=\"Y\"\n"
                         "Declare text array(aL2;3)\naL2{1}:=\"p\"\naL2{2}:=\"q\"\naL2{3}:=\"q\"\n"
                         "Declare longint array(aData;3)\naData{1}:=1\naData{2}:=2\naData{3}:=3\n"
                         "Declare text array(aOther;3)\naOther{1}:=\"u\"\naOther{2}:=\"v\"\naOther{3}:=\"w\"\n"
                         "Declare longint array(aHide;3)";

}   // namespace

TEST_F(HierarchyListBox, EqualValuesThatAreNotConsecutiveMakeSeparateBreaks)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    ASSERT_TRUE(fGrid->IsHierarchical());
    EXPECT_EQ(Rows(), "[A] 1|w 2|x [B] 3|y [A] 4|z");
    // Grid rows and data rows: data row 3 is grid row 5; the second A break
    // stands for data row 4 at level 1.
    EXPECT_EQ(fGrid->GetGridRowId(3), 5);
    EXPECT_EQ(fGrid->_GetDataRowId(5), 3);
    EXPECT_EQ(fGrid->_GetDataRowId(4), 0) << "a break row has no data row";
    int32_t level = 0;
    EXPECT_EQ(fGrid->_GetBreakRowId(6, level), 4);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(fGrid->GetCellHOffset(1, 6), 0);
    EXPECT_EQ(fGrid->GetCellHOffset(1, 7), 1);
    EXPECT_EQ(fGrid->GetCellHOffset(2, 7), 0);
    EXPECT_TRUE(fGrid->IsCrossingCell(1));
    // Break rows take no value; data rows write their own array.
    const VLong sevenValue(7), oldValue(0);
    VGridCellValue seven(&sevenValue), old(&oldValue);
    EXPECT_FALSE(fGrid->_SetGridCellValue(1, 4, seven, old));
    EXPECT_TRUE(fGrid->_SetGridCellValue(1, 5, seven, old));
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"1", "2", "7", "4"}));
    // Code changing a level array rebuilds the breaks at the next
    // synchronisation.
    ASSERT_EQ(h.Run("aLevel{3}:=\"A\""), 0);
    fContext.Synchronize();
    EXPECT_EQ(Rows(), "[A] 1|w 2|x 7|y 4|z");
}

TEST_F(HierarchyListBox, TwoLevelsNumberTheirRowsAndLanguageColumns)
{
    Load(kTwoLevels, FormWith(R"(["aL1","aL2","aData"])"));
    EXPECT_EQ(Rows(), "[X] [p] 1|u [q] 2|v [Y] [q] 3|w");
    EXPECT_EQ(fGrid->GetGridRowId(3), 8);
    int32_t level = 0;
    EXPECT_EQ(fGrid->_GetBreakRowId(7, level), 3);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(fGrid->_GetBreakLevel(6), 1);
    // Grid to language coordinates and back: a break row is its first data
    // row and its level; a data row's column 1 is language column 3.
    int32_t row = 7, column = 1;
    fGrid->GetDataCellPosition(row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 2);
    row = 8;
    column = 2;
    fGrid->GetDataCellPosition(row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 4);
    int32_t gridRow = 0, gridColumn = 0;
    EXPECT_TRUE(fGrid->GetGridCellPos(3, 1, gridRow, gridColumn));
    EXPECT_EQ(gridRow, 6);
    EXPECT_EQ(gridColumn, 1);
    EXPECT_FALSE(fGrid->GetGridCellPos(2, 4, gridRow, gridColumn));
    EXPECT_EQ(gridRow, 5);
    EXPECT_EQ(gridColumn, 2);
    EXPECT_FALSE(fGrid->GetGridCellPos(9, 4, gridRow, gridColumn));
    EXPECT_EQ(gridRow, -1);
}

TEST_F(HierarchyListBox, EditingADataRowReadsAndStoresTheCellItShows)
{
    Load(kTwoLevels, FormWith(R"(["aL1","aL2","aData"])"));
    // Column 1 of a data row shows the last array; the break arrays are
    // neither shown in the editor nor written.
    struct Case {
        int32_t fColumn;
        const char* fShown;
        const char* fTyped;
        const char* fArray;
        std::vector<std::string> fAfter;
    };
    const Case cases[] = {
        {1, "3", "7", "aData", {"1", "2", "7"}},
        {2, "w", "k", "aOther", {"u", "v", "k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fArray);
        ASSERT_TRUE(fGrid->EditCell(c.fColumn, 3));
        ASSERT_NE(fGrid->GetCellEditor(), nullptr);
        VStyledTextEditView* editor = fGrid->GetCellEditor()->GetTextEditor();
        EXPECT_EQ(editor->GetText().ToStdString(), c.fShown);
        (void)editor->SelectAll(false);
        ASSERT_TRUE(editor->TypeText(VString(c.fTyped)));
        EXPECT_TRUE(
            fGrid->DoCellEditKey(VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString("\r"), 36, kModifier_TextInput)));
        EXPECT_FALSE(fGrid->IsCurEdited());
        EXPECT_EQ(Texts(c.fArray), c.fAfter);
    }
    EXPECT_EQ(Texts("aL1"), (std::vector<std::string>{"X", "X", "Y"}));
    EXPECT_EQ(Texts("aL2"), (std::vector<std::string>{"p", "q", "q"}));
    EXPECT_EQ(Rows(), "[X] [p] 1|u [q] 2|v [Y] [q] 7|k");
}

TEST_F(HierarchyListBox, ASingleArrayBreaksEveryRunAndItsDataRowsShowNothingThere)
{
    Load(kOneLevel, FormWith(R"(["aLevel"])"));
    ASSERT_TRUE(fGrid->IsHierarchical());
    EXPECT_EQ(Rows(), "[A] |w |x [B] |y [A] |z");
    EXPECT_FALSE(fGrid->_IsGridCellEnterable(1, 2));
    const VString textValue("C"), oldValue;
    VGridCellValue text(&textValue), old(&oldValue);
    EXPECT_FALSE(fGrid->_SetGridCellValue(1, 2, text, old));
    int32_t languageColumn = 0;
    EXPECT_EQ(fGrid->_GetDataCellId(2, languageColumn), 1);
    EXPECT_EQ(languageColumn, 1);
}

TEST_F(HierarchyListBox, CollapsingDeselectsAndABreakWithEveryRowHiddenIsHidden)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    ASSERT_EQ(h.Run("aSel{2}:=True\naSel{4}:=True"), 0);
    fContext.Synchronize();
    // The language's collapse waits for the next synchronisation.
    EXPECT_TRUE(fGrid->ExpandCollapse(true, false, 2, 1, 1));
    EXPECT_EQ(Rows(), "[A] 1|w 2|x [B] 3|y [A] 4|z");
    fContext.Synchronize();
    EXPECT_EQ(Rows(), "-[A] [B] 3|y [A] 4|z");
    EXPECT_EQ(Selection(), "0001") << "the collapsed break's rows are deselected";
    // Expanding shows only the rows the row control array does not hide;
    // the B break, whose only row is hidden, is hidden itself.
    ASSERT_EQ(h.Run("aHide{1}:=1\naHide{3}:=1"), 0);
    fContext.Synchronize();
    EXPECT_EQ(Rows(), "-[A] [A] 4|z");
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(false, false, 2, 1, 1));
    EXPECT_EQ(Rows(), "[A] 2|x [A] 4|z");
    ASSERT_EQ(h.Run("aHide{3}:=0"), 0);
    fContext.Synchronize();
    EXPECT_EQ(Rows(), "[A] 2|x [B] 3|y [A] 4|z");
}

TEST_F(HierarchyListBox, ExpandingALevelExpandsTheBreaksAboveTheChangedOnes)
{
    Load(kTwoLevels, FormWith(R"(["aL1","aL2","aData"])"));
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(true, true, 0, 0, 0));
    EXPECT_EQ(Rows(), "-[X] -[Y]");
    // Level 2 expanded: the level 1 breaks above it open as well.
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(false, false, 3, 0, 2));
    EXPECT_EQ(Rows(), "[X] [p] 1|u [q] 2|v [Y] [q] 3|w");
    // Collapsing level 2 leaves level 1 open.
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(true, false, 3, 0, 2));
    EXPECT_EQ(Rows(), "[X] -[p] -[q] [Y] -[q]");
    // The break of a data row at the deepest level, expanded with its
    // ancestors.
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(true, true, 0, 0, 0));
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(false, false, 2, 3, 0));
    EXPECT_EQ(Rows(), "-[X] [Y] [q] 3|w");
    // Selected breaks: the selected X opens, nothing else.
    EXPECT_TRUE(fGrid->SelectBreak(1, 1, kCellSel_Replace, nullptr));
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(false, false, 1, 0, 0));
    EXPECT_EQ(Rows(), "[X] -[p] -[q] [Y] [q] 3|w");
    EXPECT_FALSE(fGrid->DoExecuteExpandCollapse(false, false, 7, 0, 0)) << "an unknown kind does nothing";
}

TEST_F(HierarchyListBox, AUserCollapseRunsItsEventAndTheLanguagesRunsNone)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->_ExpandCollapse(1, true, false));
    EXPECT_TRUE(fGrid->_ExpandCollapse(1, false, false));
    EXPECT_FALSE(fGrid->_ExpandCollapse(2, true, false)) << "a data row has no control";
    std::vector<std::string> events;
    for (const std::string& step : fGrid->GetTrace())
        if (step.rfind("event", 0) == 0)
            events.push_back(step);
    EXPECT_EQ(events, (std::vector<std::string>{"event 44", "event 43"}));
    fGrid->ClearTrace();
    (void)fGrid->ExpandCollapse(true, false, 0, 0, 0);
    fContext.Synchronize();
    EXPECT_EQ(Rows(), "-[A] -[B] -[A]");
    for (const std::string& step : fGrid->GetTrace())
        EXPECT_NE(step.rfind("event", 0), 0u) << step;
}

// Left and Right collapse and expand the selected breaks, with their
// events; Alt reaches the sub-breaks; a key that changes nothing raises none.
TEST_F(HierarchyListBox, LeftAndRightCollapseAndExpandTheSelectedBreaks)
{
    Load(kTwoLevels, FormWith(R"(["aL1","aL2","aData"])"));
    auto key = [&](uint16_t inCode, uint32_t inModifiers = 0) {
        fGrid->ClearTrace();
        VKeyEvent event(kEventSub_KeyDown, VWindow(), 0, VString(), inCode, inModifiers);
        bool handled = false;
        (void)fGrid->DoKeyDown(event, handled);
        EXPECT_TRUE(handled);
        std::vector<std::string> events;
        for (const std::string& step : fGrid->GetTrace())
            if (step.rfind("event", 0) == 0)
                events.push_back(step);
        return events;
    };
    ASSERT_TRUE(fGrid->SelectBreak(1, 1, kCellSel_Replace, nullptr));   // X
    EXPECT_EQ(key(123), std::vector<std::string>{"event 44"});
    EXPECT_EQ(Rows(), "-[X] [Y] [q] 3|w");
    EXPECT_TRUE(key(123).empty()) << "already collapsed";
    EXPECT_EQ(key(124), std::vector<std::string>{"event 43"});
    EXPECT_EQ(Rows(), "[X] [p] 1|u [q] 2|v [Y] [q] 3|w");
    // With Alt the sub-breaks follow.
    EXPECT_EQ(key(123, kModifier_Option), std::vector<std::string>{"event 44"});
    EXPECT_EQ(key(124), std::vector<std::string>{"event 43"});
    EXPECT_EQ(Rows(), "[X] -[p] -[q] [Y] [q] 3|w");
}

// The language's row 0 is every row of the grid: the data rows and the
// break rows take the action (the selected breaks are the ones that open).
TEST_F(HierarchyListBox, RowZeroSelectsTheBreakRowsWithTheDataRows)
{
    Load(kTwoLevels, FormWith(R"(["aL1","aL2","aData"])"));
    VFormObjectRef lb = Ref("lb");
    EXPECT_EQ(fGrid->_GetAllRowsCount(), 8);
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(true, true, 0, 0, 0));
    fGrid->SelectRow(0, kCellSel_Replace, &lb);
    for (int32_t r = 1; r <= 3; ++r)
        EXPECT_TRUE(fGrid->IsRowSelected(r)) << r;
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(false, false, 1, 0, 0));
    EXPECT_EQ(Rows(), "[X] -[p] -[q] [Y] -[q]");
    // Removed from every row, no break is selected any more.
    fGrid->SelectRow(0, kCellSel_Remove, &lb);
    EXPECT_FALSE(fGrid->IsRowSelected(2));
    EXPECT_TRUE(fGrid->DoExecuteExpandCollapse(true, true, 0, 0, 0));
    EXPECT_FALSE(fGrid->DoExecuteExpandCollapse(false, false, 1, 0, 0));
    EXPECT_EQ(Rows(), "-[X] -[Y]");
}

TEST_F(HierarchyListBox, ACollapsedBreakStaysCollapsedAcrossASortWhileItsValueStays)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    ASSERT_TRUE(fGrid->DoExecuteExpandCollapse(true, false, 2, 3, 1));
    EXPECT_EQ(Rows(), "[A] 1|w 2|x -[B] [A] 4|z");
    VFormObjectRef lb = Ref("lb");
    // Sorting by column 2 descending keeps the levels as the first keys: the
    // A rows group, and B keeps its mark.
    fGrid->SortColumns({2}, {2}, &lb);
    EXPECT_EQ(Texts("aLevel"), (std::vector<std::string>{"A", "A", "A", "B"}));
    EXPECT_EQ(Texts("aOther"), (std::vector<std::string>{"z", "x", "w", "y"}));
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"4", "2", "1", "3"}));
    EXPECT_EQ(Rows(), "[A] 4|z 2|x 1|w -[B]");
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetSortOrder(), 2);
    // Sorting column 1 descending turns the hierarchy order around.
    fGrid->SortColumns({1}, {2}, &lb);
    EXPECT_EQ(Texts("aLevel"), (std::vector<std::string>{"B", "A", "A", "A"}));
    EXPECT_EQ(Rows(), "-[B] [A] 4|z 2|x 1|w");
}

TEST_F(HierarchyListBox, LevelArraysOfDifferentSizesAreNotSortedAndKeepTheirTree)
{
    Load(std::string(kOneLevel) + "\nAppend to array(aLevel;\"C\")", FormWith(R"(["aLevel","aData"])"));
    // The tree covers the longest level array.
    EXPECT_EQ(Rows(), "[A] 1|w 2|x [B] 3|y [A] 4|z [C] |");
    ASSERT_TRUE(fGrid->DoExecuteExpandCollapse(true, false, 2, 3, 1));
    EXPECT_FALSE(fGrid->SortColumn(2, 2));
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Rows(), "[A] 1|w 2|x -[B] [A] 4|z [C] |");
    EXPECT_EQ(fGrid->GetColumn(2)->GetHeader()->GetSortOrder(), 0);
}

TEST_F(HierarchyListBox, TheHierarchyTurnsOnWithArraysOfPointersAndOff)
{
    Load(std::string(kOneLevel) + "\nDeclare pointer array(aPtr;3)\naPtr{1}:=->aLevel\naPtr{2}:=->vNotAnArray\n"
                                  "aPtr{3}:=->aData\nvNotAnArray:=3\nDeclare pointer array(aBack;0)",
         FormWith(R"("aData")"));
    EXPECT_FALSE(fGrid->IsHierarchical());
    EXPECT_EQ(fGrid->GetGridRowCount(), 0);
    EXPECT_EQ(fGrid->GetGridRowId(3), 3) << "a flat list box maps rows to themselves";
    VFormObjectRef lb = Ref("lb");
    VRefPtr<VDataSource> pointers =
        AdoptRef<VDataSource>(new VDataSource_variable(&h.Context(), uint8_t(1), VString("aPtr"), kDSOpt_Convert));
    VDataSource_array arrays(pointers.Get());
    // A column reference does not designate the list box.
    VFormObjectRef column = Ref("c1");
    fGrid->SetHierarchy(true, &arrays, &column);
    EXPECT_FALSE(fGrid->IsHierarchical());
    fGrid->SetHierarchy(true, &arrays, &lb);
    fContext.Synchronize();
    ASSERT_TRUE(fGrid->IsHierarchical());
    EXPECT_EQ(Rows(), "[A] 1|w 2|x [B] 3|y [A] 4|z") << "the pointer to a plain variable is skipped";
    bool on = false;
    VRefPtr<VDataSource> back =
        AdoptRef<VDataSource>(new VDataSource_variable(&h.Context(), uint8_t(1), VString("aBack"), kDSOpt_Convert));
    VDataSource_array backArrays(back.Get());
    fGrid->GetHierarchy(on, &backArrays, &lb);
    EXPECT_TRUE(on);
    EXPECT_EQ(Texts("aBack").size(), 2u);
    // Off: every break expands first, the rows are the data rows again.
    ASSERT_TRUE(fGrid->DoExecuteExpandCollapse(true, true, 0, 0, 0));
    fGrid->SetHierarchy(false, nullptr, &lb);
    fContext.Synchronize();
    EXPECT_FALSE(fGrid->IsHierarchical());
    EXPECT_EQ(fGrid->GetGridRowCount(), 0);
    EXPECT_EQ(fGrid->_GetRowsCount(), 4);
}

TEST_F(HierarchyListBox, SortsPermuteEveryBoundArrayAndAddNoKeyTwice)
{
    Load("Declare longint array(aData;4)\naData{1}:=3\naData{2}:=1\naData{3}:=3\naData{4}:=2\n"
         "Declare text array(aOther;4)\naOther{1}:=\"c1\"\naOther{2}:=\"a\"\naOther{3}:=\"c2\"\naOther{4}:=\"b\"\n"
         "Declare longint array(aHide;4)\naHide{2}:=1\nDeclare longint "
         "array(aFill;4)\naFill{1}:=11\naFill{2}:=22\naFill{3}:=33\n"
         "aFill{4}:=44",
         FormWith(R"("aData")", R"("aOther")", R"("rowFillSource":"aFill",)"));
    ASSERT_EQ(h.Run("aSel{4}:=True"), 0);
    fContext.Synchronize();
    VFormObjectRef lb = Ref("lb");
    // The second entry for column 1 asks descending: it adds no key, so the
    // header shows the first entry's order. Equal keys keep their order.
    fGrid->SortColumns({1, 1}, {1, 2}, &lb);
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"1", "2", "3", "3"}));
    EXPECT_EQ(Texts("aOther"), (std::vector<std::string>{"a", "b", "c1", "c2"}));
    EXPECT_EQ(Texts("aHide"), (std::vector<std::string>{"1", "0", "0", "0"}));
    EXPECT_EQ(Texts("aFill"), (std::vector<std::string>{"22", "44", "11", "33"}));
    EXPECT_EQ(Selection(), "0100");
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetSortOrder(), 1);
    // Order -1 on a column whose header shows ascending sorts descending.
    fGrid->SortColumns({1}, {-1}, &lb);
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"3", "3", "2", "1"}));
    EXPECT_EQ(fGrid->GetColumn(1)->GetHeader()->GetSortOrder(), 2);
}

TEST_F(HierarchyListBox, AStyledColumnSortsByItsPlainText)
{
    Load(
        "Declare text array(aData;3)\naData{1}:=\"<span style=\\\"font-weight:bold\\\">b</span>\"\naData{2}:=\"c\"\n"
        "aData{3}:=\"<span>a&amp;</span>\"\nDeclare longint array(aOther;3)\naOther{1}:=1\naOther{2}:=2\naOther{3}:=3\n"
        "Declare longint array(aHide;3)",
        R"({"width":300,"height":300,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":250,"dataSource":"aSel",
       "columns":[{"name":"c1","dataSource":"aData","styledText":true,"header":{"name":"h1"}},
                  {"name":"c2","dataSource":"aOther","header":{"name":"h2"}}]}}}]})");
    EXPECT_TRUE(fGrid->SortColumn(1, 1));
    // Unstyled, "<span>a…" and "<span style…>b…" would both come before "c"
    // by their tags; by their plain texts the order is a&, b, c.
    EXPECT_EQ(Texts("aOther"), (std::vector<std::string>{"3", "1", "2"}));
    EXPECT_EQ(Texts("aData")[0], "<span>a&amp;</span>") << "the styled values move with their rows";
}

TEST_F(HierarchyListBox, BreakRowsDrawAcrossTheListBoxAndTakeClicks)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    VRecordingGraphicContext log;
    fContext.DrawRegion(&log, VRegion(VRect{0, 0, 300, 300}));
    const std::string all = log.GetLog();
    auto drawn = [&](const std::string& inWhat, const std::string& inWhere) {
        for (const std::string& line : log.GetLines())
            if (line.find(inWhat) != std::string::npos && line.find(inWhere) != std::string::npos)
                return true;
        return false;
    };
    // The first break's background spans the columns (less its grid
    // lines); its text, drawn by the level's displayer, sits after the
    // triangle; data rows of column 1 are indented one level, their numbers
    // right-aligned by their displayer.
    EXPECT_TRUE(drawn("fill-rect 10,30,239,19", "")) << all;
    EXPECT_NE(all.find("fill-path"), std::string::npos) << all;
    EXPECT_TRUE(drawn("text-layout 28,", "\"A\" clip=27,32,222,16")) << all;
    EXPECT_TRUE(drawn("align=2", "\"1\" clip=26,52,103,16")) << all;
    EXPECT_TRUE(drawn("text-layout 132,", "\"w\" clip=131,52,118,16")) << all;
    // A click on the triangle collapses the break and runs onCollapse.
    fGrid->ClearTrace();
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{17, 40}, 0, false));
    EXPECT_EQ(Rows(), "-[A] [B] 3|y [A] 4|z");
    EXPECT_EQ(fGrid->GetTrace().back(), "event 44");
    // A click on the B break selects it; one on a data row selects its row.
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{100, 60}, 0, false));
    EXPECT_TRUE(fGrid->GetTreeRoot()->GetChild(1)->IsSelected());
    EXPECT_EQ(fGrid->GetTrace().back(), "event 4");
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{200, 80}, 0, false));
    EXPECT_EQ(Selection(), "0010");
    EXPECT_FALSE(fGrid->GetTreeRoot()->GetChild(1)->IsSelected()) << "a row click replaces the selection";
}

namespace {

// What a painting of the form walks: the cell backgrounds of the first
// four rows (under the 20-pixel header) by their corner, then the cell
// contents by their text.
std::vector<std::string> CellsWalk(VFormContext_runtime& ioContext, size_t inCount)
{
    VRecordingGraphicContext log;
    ioContext.DrawRegion(&log, VRegion(VRect{0, 0, 300, 300}));
    std::vector<std::string> out;
    for (const std::string& line : log.GetLines()) {
        if (line.rfind("fill-rect ", 0) == 0) {
            const std::string place = line.substr(10, line.find(' ', 10) - 10);
            const int y = std::stoi(place.substr(place.find(',') + 1));
            if (y >= 30 && y < 110)
                out.push_back("bg " + place.substr(0, place.find(',', place.find(',') + 1)));
        } else if (line.rfind("text-layout ", 0) == 0) {
            const size_t close = line.rfind('"'), open = line.rfind('"', close - 1);
            out.push_back(line.substr(open + 1, close - open - 1));
        }
    }
    out.resize(std::min(out.size(), inCount));
    return out;
}

}   // namespace

// A hierarchy paints row by row, backgrounds first; a break's column 1
// spans the columns and its other cells show nothing.
TEST_F(HierarchyListBox, AHierarchyPaintsItsCellsRowByRow)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    EXPECT_EQ(CellsWalk(fContext, 14),
              (std::vector<std::string>{"bg 10,30", "bg 130,30", "bg 10,50", "bg 130,50", "bg 10,70", "bg 130,70",
                                        "bg 10,90", "bg 130,90", "A", "1", "w", "2", "x", "B"}));
}

// A flat array list box paints column by column.
TEST_F(HierarchyListBox, AFlatListBoxPaintsItsCellsColumnByColumn)
{
    Load(kOneLevel, FormWith(R"("aData")"));
    EXPECT_EQ(CellsWalk(fContext, 12),
              (std::vector<std::string>{"bg 10,30", "bg 10,50", "bg 10,70", "bg 10,90", "bg 130,30", "bg 130,50",
                                        "bg 130,70", "bg 130,90", "1", "2", "3", "4"}));
}

TEST_F(HierarchyListBox, PropertiesByNumberForTheListBoxAndItsColumns)
{
    Load(kOneLevel, FormWith(R"("aData")"));
    VFormObjectRef lb = Ref("lb"), c1 = Ref("c1"), columns = Ref("c@");
    auto get = [&](int32_t inProperty, const VFormObjectRef& inReference) {
        std::unique_ptr<VValueSingle> value(fGrid->GetProperty(inProperty, &inReference));
        return value ? value->GetLong() : -999;
    };
    auto set = [&](int32_t inProperty, const VFormObjectRef& inReference, int32_t inValue) {
        const VLong value(inValue);
        fGrid->SetProperty(inProperty, &inReference, &value);
    };
    struct Case {
        int32_t property;
        int32_t value;      // set on the list box
        int32_t expected;   // read back
    };
    for (const Case& c :
         {Case{10, 2, 2}, Case{10, 0, 0}, Case{10, 7, 0}, Case{0, 0, 0}, Case{0, 5, 0}, Case{0, 1, 1}, Case{8, 1, 1},
          Case{20, 0, 0}, Case{20, 2, 0}, Case{16, 1, 1}, Case{11, 2, 2}, Case{11, 1, 2}, Case{40, 1, -1}}) {
        set(c.property, lb, c.value);
        EXPECT_EQ(get(c.property, lb), c.expected) << "property " << c.property << " set to " << c.value;
    }
    EXPECT_EQ(fGrid->GetGridView()->GetCellSelectionMode(), 0);
    set(10, lb, 2);
    EXPECT_EQ(fGrid->GetGridView()->GetCellSelectionMode(), 3);
    // Headers hidden: no header height.
    set(0, lb, 0);
    EXPECT_EQ(get(1, lb), 0);
    set(0, lb, 1);
    EXPECT_GT(get(1, lb), 0);
    // Columns: one by its name, both through a wildcard (the last one
    // answers); the list box reads any column for the flags, the last one
    // for the widths.
    set(25, c1, 30);
    EXPECT_EQ(get(25, c1), 30);
    EXPECT_EQ(get(25, columns), fGrid->GetColumn(2)->GetMinWidth());
    EXPECT_EQ(get(25, lb), fGrid->GetColumn(2)->GetMinWidth());
    EXPECT_EQ(get(31, lb), 0);
    set(31, c1, 1);
    EXPECT_EQ(get(31, lb), 1);
    EXPECT_EQ(get(31, Ref("c2")), 0);
    EXPECT_TRUE(fGrid->GetGridModel()->GetPropertiesList()->GetBoolProperty(kGridProp_AutomaticRowHeight));
    set(30, lb, 1);
    EXPECT_EQ(get(30, c1), 1);
    EXPECT_EQ(get(30, Ref("c2")), 1) << "set on the list box, every column takes it";
    set(30, c1, 3);
    EXPECT_EQ(get(30, c1), 1) << "a boolean other than 0 and 1 changes nothing";
    // Style expressions belong to list boxes over records: an array list
    // box reads an empty text and ignores a setting.
    std::unique_ptr<VValueSingle> text(fGrid->GetProperty(22, &lb));
    ASSERT_NE(text, nullptr);
    VString expression;
    text->GetString(expression);
    EXPECT_TRUE(expression.IsEmpty());
    EXPECT_EQ(get(14, Ref("nothing")), -999) << "nothing designated, no value";
}

TEST_F(HierarchyListBox, RowStylesMakeTheirArrayOnlyForAValueAndMovedRowsLeaveTheSelection)
{
    Load(kOneLevel, FormWith(R"("aData")"));
    VFormObjectRef lb = Ref("lb"), c2 = Ref("c2");
    ASSERT_EQ(fGrid->GetGridView()->GetDataStyle(kGridStyle_BackColor), nullptr);
    // -255 is no style: no array is made.
    fGrid->SetRowDataStyle(kGridStyle_BackColor, 2, -255, &lb);
    EXPECT_EQ(fGrid->GetGridView()->GetDataStyle(kGridStyle_BackColor), nullptr);
    EXPECT_EQ(fGrid->GetRowDataStyle(kGridStyle_BackColor, 2, &lb), -255);
    // Another value makes one sized to the rows, -255 but that element.
    fGrid->SetRowDataStyle(kGridStyle_BackColor, 2, 0x00FF00, &lb);
    ASSERT_NE(fGrid->GetGridView()->GetDataStyle(kGridStyle_BackColor), nullptr);
    std::vector<int32_t> styles;
    for (int32_t r = 1; r <= 4; ++r)
        styles.push_back(fGrid->GetRowDataStyle(kGridStyle_BackColor, r, &lb));
    EXPECT_EQ(styles, (std::vector<int32_t>{-255, 0x00FF00, -255, -255}));
    fGrid->SetRowDataStyle(kGridStyle_FontColor, 9, 7, &c2);
    EXPECT_EQ(fGrid->GetColumn(2)->GetDataStyle(kGridStyle_FontColor), nullptr) << "past the rows: nothing made";
    fGrid->SetRowDataStyle(kGridStyle_FontColor, 3, 7, &c2);
    EXPECT_EQ(fGrid->GetRowDataStyle(kGridStyle_FontColor, 3, &c2), 7);
    // Moving row 1 after row 3 moves the data and styles, not the selection.
    ASSERT_EQ(h.Run("aSel{1}:=True"), 0);
    fContext.Synchronize();
    EXPECT_TRUE(fGrid->_DoMoveRow(1, 4));
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"2", "3", "1", "4"}));
    EXPECT_EQ(Texts("aOther"), (std::vector<std::string>{"x", "y", "w", "z"}));
    EXPECT_EQ(fGrid->GetRowDataStyle(kGridStyle_BackColor, 1, &lb), 0x00FF00);
    EXPECT_EQ(Selection(), "1000");
}

TEST_F(HierarchyListBox, InsertedAndRemovedRowsReachEveryBoundArray)
{
    Load(kOneLevel, FormWith(R"("aData")"));
    VFormObjectRef lb = Ref("lb"), c2 = Ref("c2");
    fGrid->SetRowDataStyle(kGridStyle_BackColor, 4, 0x0000FF, &lb);
    fGrid->SetRowDataStyle(kGridStyle_FontColor, 3, 7, &c2);
    ASSERT_EQ(h.Run("aSel{3}:=True\naHide{4}:=1"), 0);
    fContext.Synchronize();
    ASSERT_TRUE(fGrid->InsertRows(3, 2, &lb));
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"1", "2", "0", "0", "3", "4"}));
    EXPECT_EQ(Selection(), "000010");
    EXPECT_EQ(Texts("aHide"), (std::vector<std::string>{"0", "0", "0", "0", "0", "1"}));
    std::vector<int32_t> back, font;
    for (int32_t r = 1; r <= 6; ++r) {
        back.push_back(fGrid->GetRowDataStyle(kGridStyle_BackColor, r, &lb));
        font.push_back(fGrid->GetRowDataStyle(kGridStyle_FontColor, r, &c2));
    }
    EXPECT_EQ(back, (std::vector<int32_t>{-255, -255, -255, -255, -255, 0x0000FF}));
    EXPECT_EQ(font, (std::vector<int32_t>{-255, -255, -255, -255, 7, -255}));
    ASSERT_TRUE(fGrid->RemoveRows(1, 3, &lb));
    EXPECT_EQ(Texts("aData"), (std::vector<std::string>{"0", "3", "4"}));
    EXPECT_EQ(Texts("aHide"), (std::vector<std::string>{"0", "0", "1"}));
    EXPECT_EQ(fGrid->GetRowDataStyle(kGridStyle_BackColor, 3, &lb), 0x0000FF);
    EXPECT_EQ(fGrid->GetRowDataStyle(kGridStyle_FontColor, 2, &c2), 7);
}

// A hierarchy prints its shown grid rows: the rows of a collapsed break
// are left out, the break itself prints.
TEST_F(HierarchyListBox, PrintingWalksTheShownGridRows)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    ASSERT_TRUE(fGrid->DoExecuteExpandCollapse(true, false, 2, 3, 1));
    EXPECT_EQ(Rows(), "[A] 1|w 2|x -[B] [A] 4|z");
    VRecordingGraphicContext log;
    EXPECT_TRUE(fGrid->DoPrint(log));
    auto info = [&](int32_t inSelector) {
        VValueSingle* value = nullptr;
        EXPECT_TRUE(fGrid->GetLastPrintedInfos(inSelector, value));
        std::unique_ptr<VValueSingle> owned(value);
        return owned ? owned->GetLong() : -999;
    };
    EXPECT_EQ(info(1), 6) << "six shown grid rows";
    EXPECT_EQ(info(0), fGrid->GetGridRowCount());
    EXPECT_EQ(info(3),
              6 * 20 + int32_t(fGrid->GetGridView()->GetHeadersDynamicHeightObject().GetValue(kGridHeight_Pixels)));
    EXPECT_EQ(info(7), -999) << "no value";
    const std::string drawn = log.GetLog();
    EXPECT_NE(drawn.find("\"4\""), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("\"y\""), std::string::npos) << "row 3 is in the collapsed break\n" << drawn;
}

TEST_F(HierarchyListBox, TheBreakTrianglePressGoesThroughTheColumnsDisclosureControl)
{
    Load(kTwoLevels, FormWith(R"(["aL1","aL2","aData"])"));
    VRecordingGraphicContext log;
    fContext.DrawRegion(&log, VRegion(VRect{0, 0, 300, 300}));
    const VGridCellDisplayer* displayer = fGrid->GetColumn(1)->GetMainCellDisplayer();
    ASSERT_NE(displayer, nullptr);
    ASSERT_NE(displayer->GetTreeControl(), nullptr);
    // With the modifier 8 the whole branch collapses (its message says so);
    // opening it again without leaves the sub-breaks collapsed.
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{17, 40}, 0x08, false));
    EXPECT_EQ(Rows(), "-[X] [Y] [q] 3|w");
    EXPECT_TRUE(fGrid->DoMouseDown(VPoint{17, 40}, 0, false));
    EXPECT_EQ(Rows(), "[X] -[p] -[q] [Y] [q] 3|w");
}

namespace {

// A controls' look that records the disclosure triangles it is asked for.
class RecordingLook : public IGridControlLook {
public:
    double GetCheckBoxSize(double) const override { return 12; }
    void DrawCheckBox(VGraphicContext&, int32_t, const VRect&, bool) const override {}
    void DrawPopUpButton(VGraphicContext&, int32_t, const VRect&, const VString&, const VGridFont&,
                         const VColor&) const override
    {}
    void DrawDisclosure(VGraphicContext&, int32_t inState, const VRect& inRect) const override
    {
        fDrawn.push_back(std::to_string(inState) + "@" + std::to_string(int(inRect.x)) + "," +
                         std::to_string(int(inRect.y)));
    }
    mutable std::vector<std::string> fDrawn;
};

}   // namespace

TEST_F(HierarchyListBox, BreakTrianglesAreDrawnByTheColumnsDisclosureControlInTheLook)
{
    Load(kOneLevel, FormWith(R"(["aLevel","aData"])"));
    // The product's look: a grey triangle centred in the control's box,
    // pointing down while the break is expanded, right once collapsed
    // (break 1 spans y 30 to 50; the box starts one point in from x 10).
    auto paths = [&]() {
        VRecordingGraphicContext log;
        fContext.DrawRegion(&log, VRegion(VRect{0, 0, 300, 300}));
        std::vector<std::string> out;
        for (const std::string& line : log.GetLines())
            if (line.rfind("fill-path", 0) == 0)
                out.push_back(line.substr(0, line.find(" rule=")));
        return out;
    };
    std::vector<std::string> drawn = paths();
    ASSERT_EQ(drawn.size(), 3u) << "one per break";
    EXPECT_EQ(drawn[0], "fill-path M13.5,35.5 L18,44.5 L22.5,35.5 Z");
    ASSERT_TRUE(fGrid->_ExpandCollapse(1, true, false));
    drawn = paths();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], "fill-path M13.5,35.5 L22.5,40 L13.5,44.5 Z");

    // The look is asked with the states of the control: 0 collapsed, 6
    // expanded, 5 and 10 under the mouse (the hot cell).
    const IGridControlLook* product = Grid_GetControlLook();
    RecordingLook look;
    Grid_SetControlLook(&look);
    (void)paths();
    EXPECT_EQ(look.fDrawn, (std::vector<std::string>{"0@11,32", "6@11,52", "6@11,92"}));
    look.fDrawn.clear();
    fGrid->GetGridView()->SetHotCell(1, 1);
    (void)paths();
    fGrid->GetGridView()->SetHotCell(1, BreakRow("B"));   // grid rows: the hidden ones count
    (void)paths();
    EXPECT_EQ(look.fDrawn,
              (std::vector<std::string>{"5@11,32", "6@11,52", "6@11,92", "0@11,32", "10@11,52", "6@11,92"}));
    Grid_SetControlLook(product);
}

namespace {

// Three tags to choose from in the pop-up column.
void TagChoices(int32_t, std::vector<VString>*& ioValues, bool& ioOwned)
{
    ioValues = new std::vector<VString>{VString("red"), VString("blue"), VString("green")};
    ioOwned = true;
}

}   // namespace

// The whole grid on screen: a locked hierarchical column with its
// disclosure triangles, scrolled columns cut under it, a check box
// column, a pop-up column, a units toggle, a picture column, alternating
// backgrounds, headers and footers.
TEST_F(HierarchyListBox, APaintedHierarchyWithEveryKindOfCellMatchesItsGoldenImage)
{
    (void)VI_Manager::Init();
    const std::string code =
        std::string(kOneLevel) +
        "\nDeclare boolean array(aDone;4)\naDone{1}:=True\naDone{3}:=True\n"
        "Declare text array(aTag;4)\naTag{1}:=\"red\"\naTag{2}:=\"blue\"\n"
        "Declare object array(aLen;4)\n"
        R"(aLen{1}:=Json parse("{\"valueType\":\"integer\",\"value\":4,\"unitsList\":[\"cm\",\"in\"],\"unitReference\":1}"))"
        "\n"
        R"(aLen{2}:=Json parse("{\"valueType\":\"integer\",\"value\":12,\"unitsList\":[\"cm\",\"in\"],\"unitReference\":2}"))"
        "\nDeclare picture array(aPics;4)\nDeclare picture(vPic)\n";
    const std::string form =
        R"({"width":320,"height":220,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":300,"height":200,"dataSource":"aSel",
       "selectionMode":"multiple","rowHeight":"20px","headerHeight":"22px","footerHeight":"20px","showFooters":true,
       "lockedColumnCount":1,"alternateFill":"#E4ECFA",
       "columns":[
        {"name":"c1","dataSource":["aLevel","aData"],"width":90,"header":{"name":"h1","text":"Group"},
         "footer":{"name":"f1"}},
        {"name":"c2","dataSource":"aDone","width":40,"header":{"name":"h2","text":"Done"},"footer":{"name":"f2"}},
        {"name":"c3","dataSource":"aTag","width":70,"header":{"name":"h3","text":"Tag"},"footer":{"name":"f3"}},
        {"name":"c4","dataSource":"aLen","width":80,"header":{"name":"h4","text":"Length"},"footer":{"name":"f4"}},
        {"name":"c5","dataSource":"aPics","width":60,"header":{"name":"h5","text":"Pic"},"footer":{"name":"f5"}}]}
}}]})";
    Load(code, form);
    // A blue picture in the first row.
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="16">)"
                            R"(<rect width="40" height="16" fill="#2F6FD0"/></svg>)";
    auto* picture = new VPicture;
    ASSERT_EQ(picture->FromPtr(svg.data(), VSize(svg.size()), VString("image/svg+xml")), VE_OK);
    champvar_template<256> cell{};
    cell.fKind = CV_Picture;
    cv_Set<void*>(cell, kCVOffPayload, picture);
    unsigned char name[] = "\x04vPic";
    ASSERT_EQ(h.Context().SetVariable(1, name, 0, &cell, kCVSetHandOver, nullptr, nullptr), 0);
    ASSERT_EQ(h.Run("aPics{1}:=vPic\n"), 0);
    fContext.Synchronize();
    VGridView* view = fGrid->GetGridView();
    ASSERT_EQ(view->GetLockedColumnCount(), 1);
    VGridFormat format;
    fGrid->GetColumn(2)->GetFormat(format, 0);
    format.SetBooleanFormat(VGridFormat::kBoolean_CheckBox);
    fGrid->GetColumn(2)->SetFormat(view, format, kGridFormat_All, 0);
    fGrid->GetColumn(3)->GetMainCellDisplayer()->SetChoiceListCallback(view, TagChoices);
    // Scrolled a little: the scrolling columns pass under the locked one.
    ASSERT_TRUE(fGrid->_ScrollHorizontally(6));

    VImageGraphicContext image(320, 220);
    image.SetFillColor(VColor(236, 236, 236));
    image.FillRect(VRect{0, 0, 320, 220});
    fContext.DrawRegion(&image, VRegion(VRect{0, 0, 320, 220}));
    const fs::path actual = fs::path(testing::TempDir()) / "listbox-hierarchy.png";
    ASSERT_TRUE(image.SaveAsPNG(actual));
    const fs::path golden = fs::path(OVAK_TEST_DATA_DIR) / "listbox-hierarchy.png";
    ovak_test::GoldenImage shot(nullptr);
    const long differing = ovak_test::CompareWithGolden(actual, golden, 24, shot);
    ASSERT_GE(differing, 0) << golden << " does not read: run with OVAK_UPDATE_GOLDEN=1 to make it";
    EXPECT_LE(differing, 320 * 220 / 500) << "see " << actual;
    // What the golden shows: the blue picture of the first data row (row 2
    // of the grid, y 52 to 72), left of the scrolled-away part; the grey
    // triangle of the first break inside the locked column; the odd rows'
    // colour in the locked column.
    auto pixel = [&](int x, int y) { return shot.At(x, y) & 0xFFFFFF; };
    int blue = 0;
    for (int x = 10 + 90; x < 10 + 300; ++x)
        for (int y = 52; y < 72; ++y)
            blue += pixel(x, y) == 0x2F6FD0u ? 1 : 0;
    EXPECT_GT(blue, 100) << "the picture";
    int grey = 0;
    for (int x = 11; x < 27; ++x)
        for (int y = 32; y < 52; ++y) {
            const uint32_t p = pixel(x, y);
            grey += p != 0xFFFFFFu && p != 0xE4ECFAu && ((p >> 16) & 0xFF) == (p & 0xFF) ? 1 : 0;
        }
    EXPECT_GT(grey, 10) << "the triangle";
    EXPECT_EQ(pixel(60, 52 + 10), 0xE4ECFAu) << "grid row 2 is odd";
}
