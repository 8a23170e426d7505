// An array list box used with the mouse and the keyboard, driven by
// mouse and key events on the data entry's road into the list box, on a
// manual tick clock: the order of the events a click, a double-click, a
// click on a selected row (the edit opened only after the double-click
// delay), header presses, the filler column and Alt-clicks raise; the
// keys of the list and of an edited cell; and the painting rules read back
// from the recording context (selection colours, alternating rows below
// the last one, the right grid line, the sort indicator).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "Sources/CoreRuntime/params/VFormParams.h"
#include "forms/model/V8ZColor.h"
#include "forms/listbox/VFormListBox.h"
#include "forms/listbox/detail/VGridInputTextBox.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "listbox/VColHeaderScrolledView.h"
#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridControl.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridView.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VListHeader.h"
#include "platform/gui/VStyledTextEditView.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

// Columns 120 + 60 + 70 = 250 points in a 260-point list box: the filler
// column takes x from 260 to 270. Rows start under the 22-point header.
const char* kListBoxMouseKeysForm = R"({"width":300,"height":200,"pages":[{"objects":{}},{"objects":{
 "lb":{"type":"listbox","left":10,"top":10,"width":260,"height":150,"dataSource":"aSel","rowHeight":"20px",
       "headerHeight":"22px",
       "columns":[
        {"name":"cName","dataSource":"aNames","width":120,"header":{"name":"hName","text":"Name"}},
        {"name":"cAge","dataSource":"aAges","width":60,"header":{"name":"hAge","text":"Age"}},
        {"name":"cDay","dataSource":"aDays","width":70,"header":{"name":"hDay","text":"Day"}}]}
}}]})";

VPoint Cell(int inColumn, int inRow)
{
    const double x[] = {0, 20, 140, 200, 265};
    return VPoint{x[inColumn], 10 + 22 + (inRow - 1) * 20.0 + 5};
}

const VPoint kHeader1{20, 15};

// A data entry that only keeps which object has the focus.
class FocusEntry : public saisierec {
public:
    VWindow GetWindow() const override { return VWindow(); }
    VFormObject* GetFocusedObject() const override { return fFocus; }
    void SetFocusedObject(VFormObject* inObject) override { fFocus = inObject; }
    VFormObject* fFocus = nullptr;
};

// A form context whose window can be put in the background, and given a
// data entry that holds the focus.
class BackgroundableContext : public VFormContext_runtime {
public:
    using VFormContext_runtime::VFormContext_runtime;
    bool WindowLooksActive() const override { return fActive; }
    saisierec* GetZ() const override { return fEntry; }
    bool fActive = true;
    saisierec* fEntry = nullptr;
};

class ListBoxMouseKeys : public ::testing::Test {
protected:
    // The look handlers resolve the automatic colours, as in the product.
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(h.Run("Declare text array(aNames;3)\naNames{1}:=\"Cleo\"\naNames{2}:=\"Abe\"\naNames{3}:=\"Dan\"\n"
                        "Declare longint array(aAges;3)\naAges{1}:=30\naAges{2}:=40\naAges{3}:=20\n"
                        "Declare date array(aDays;3)\n"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListBoxMouseKeysForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fGrid = dynamic_cast<VFormListBox*>(fContext.FindObjectByName(VString("lb")));
        ASSERT_NE(fGrid, nullptr);
        fContext.Synchronize();
        VWindowServer::Get().SetMouse(VPoint{}, false);
        fGrid->ClearTrace();
    }
    void TearDown() override { VWindowServer::Get().SetMouse(VPoint{}, false); }

    // A press and its release at a point, one tick apart.
    void Click(const VPoint& inAt, uint32_t inModifiers = 0, bool inContextual = false)
    {
        Press(inAt, inModifiers, inContextual);
        Release(inAt);
    }
    void Press(const VPoint& inAt, uint32_t inModifiers = 0, bool inContextual = false)
    {
        VWindowServer::Get().SetMouse(inAt, true);
        VMouseEvent down(kEventSub_MouseDown, VWindow(), fClock.Get(), inAt, inModifiers, inContextual);
        EXPECT_TRUE(fGrid->HandleMouseEvent(down, inAt));
    }
    void Release(const VPoint& inAt)
    {
        fClock.Advance(1);
        VWindowServer::Get().SetMouse(inAt, false);
        VMouseEvent up(kEventSub_MouseUp, VWindow(), fClock.Get(), inAt, 0);
        EXPECT_TRUE(fGrid->HandleMouseEvent(up, inAt));
    }
    void Idle(uint32_t inTicks)
    {
        for (uint32_t i = 0; i < inTicks; ++i) {
            fClock.Advance(1);
            (void)fGrid->DoIdleChildren(false);
        }
    }
    bool KeyDown(const char* inText, uint16_t inCode, uint32_t inModifiers = 0)
    {
        VKeyEvent key(kEventSub_KeyDown, VWindow(), fClock.Get(), VString(inText), inCode,
                      inModifiers | kModifier_TextInput);
        bool handled = false;
        (void)fGrid->DoKeyDown(key, handled);
        return handled;
    }
    std::string Element(const char* inArray, int inIndex)
    {
        const champvar_template<256>* cell = h.Cell(inArray);
        VString s;
        if (cell != nullptr && IsArrayKind(cell->fKind))
            (void)GetStringFromArrayWithFormat(*cell, inIndex, s, 0, VString(), nullptr);
        return s.ToStdString();
    }
    std::string Selection()
    {
        std::string out;
        for (int r = 1; r <= 3; ++r)
            out += fGrid->IsRowSelected(r) ? '1' : '0';
        return out;
    }
    std::vector<std::string> Trace()
    {
        std::vector<std::string> out;
        for (const std::string& step : fGrid->GetTrace())
            if (step.rfind("event", 0) == 0 || step.rfind("column event", 0) == 0)
                out.push_back(step);
        fGrid->ClearTrace();
        return out;
    }
    VStyledTextEditView* Editor() const
    {
        return fGrid->GetCellEditor() != nullptr ? fGrid->GetCellEditor()->GetTextEditor() : nullptr;
    }
    void Type(const char* inText)
    {
        ASSERT_NE(Editor(), nullptr);
        (void)Editor()->SelectAll(false);
        EXPECT_TRUE(*inText == 0 ? KeyDown("\x08", 51) : KeyDown(inText, 0));
    }

    VManualTickClock fClock{1000};
    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    BackgroundableContext fContext{nullptr, nullptr, &h.Context()};
    VFormListBox* fGrid = nullptr;
};

using Events = std::vector<std::string>;

}   // namespace

TEST_F(ListBoxMouseKeys, AClickThenADoubleClickRaiseTheirEventsInOrder)
{
    Click(Cell(1, 2));
    EXPECT_EQ(Trace(), (Events{"event 4", "event 31"}));
    EXPECT_EQ(Selection(), "010");
    // The second press within the delay: onDoubleClick and no onClick.
    fClock.Advance(5);
    Click(Cell(1, 2));
    EXPECT_EQ(Trace(), Events{"event 13"});
    EXPECT_EQ(fGrid->GetGridStatus() & VFormListBox::kGridStatus_EditArmed, 0);
    Idle(40);
    EXPECT_FALSE(fGrid->IsCurEdited()) << "a double-click opens no editor";
    // A third press starts counting again.
    fClock.Advance(5);
    Click(Cell(1, 2));
    Trace();
    // Another row's press is no double-click.
    fClock.Advance(40);
    Click(Cell(1, 1));
    fClock.Advance(3);
    Click(Cell(1, 3));
    EXPECT_EQ(Trace(), (Events{"event 4", "event 31", "event 4", "event 31"}));
}

TEST_F(ListBoxMouseKeys, AClickOnASelectedRowOpensTheEditorAfterTheDelay)
{
    Click(Cell(2, 2));
    Trace();
    EXPECT_EQ(fGrid->GetGridStatus(), 0) << "the row was not selected before";
    fClock.Advance(40);
    Click(Cell(2, 2));
    EXPECT_EQ(Trace(), (Events{"column event 41 cAge", "event 4"}));
    EXPECT_NE(fGrid->GetGridStatus() & VFormListBox::kGridStatus_EditArmed, 0);
    Idle(10);
    EXPECT_FALSE(fGrid->IsCurEdited()) << "not before the double-click delay";
    Idle(25);
    ASSERT_TRUE(fGrid->IsCurEdited());
    int32_t column = 0, row = 0;
    ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(Trace(), Events{"column event 15 cAge"});
    EXPECT_EQ(fGrid->GetGridStatus(), 0);

    // Escape drops the typed text: no onDataChange.
    Type("77");
    Trace();
    EXPECT_TRUE(KeyDown("\x1B", 53));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aAges", 2), "40");
    EXPECT_EQ(Trace(), Events{"column event 14 cAge"});

    // A second click within the delay cancels the armed edit.
    fClock.Advance(40);
    Click(Cell(2, 2));
    EXPECT_NE(fGrid->GetGridStatus() & VFormListBox::kGridStatus_EditArmed, 0);
    fClock.Advance(5);
    Click(Cell(2, 2));
    Idle(60);
    EXPECT_FALSE(fGrid->IsCurEdited());
}

TEST_F(ListBoxMouseKeys, AnInvalidValueKeepsTheEditorWhenTheUserClicksElsewhere)
{
    ASSERT_TRUE(fGrid->EditCell(2, 2));
    Type("abc");
    Trace();
    fClock.Advance(40);
    Click(Cell(1, 3));
    EXPECT_TRUE(fGrid->IsCurEdited());
    EXPECT_EQ(Trace(), Events{}) << "no onClick";
    EXPECT_EQ(Element("aAges", 2), "40");
    EXPECT_EQ(Selection(), "010");
    ASSERT_NE(Editor(), nullptr);
    // A valid value then lets the click through: the edit ends first.
    Type("41");
    Trace();
    fClock.Advance(40);
    Click(Cell(1, 3));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aAges", 2), "41");
    EXPECT_EQ(Trace(), (Events{"column event 20 cAge", "column event 14 cAge", "event 4", "event 31"}));
}

// Return, a header click and a sort close the editor even on a refused
// value, which is dropped; after a sort nothing is stored into the element
// that moved to the edited row.
TEST_F(ListBoxMouseKeys, ReturnAHeaderClickAndASortCloseTheEditorAndDropARefusedValue)
{
    struct Ending {
        const char* name;
        const char* ages;   // aAges{1..3} afterwards
    };
    const Ending endings[] = {
        {"Return", "30,40,20"},
        {"header click", "40,30,20"},   // sorted by name: Abe, Cleo, Dan
        {"sort", "20,30,40"},           // sorted by age
    };
    for (size_t i = 0; i < std::size(endings); ++i) {
        SCOPED_TRACE(endings[i].name);
        ASSERT_TRUE(fGrid->EditCell(2, 2));
        Type("abc");
        Trace();
        fClock.Advance(40);
        if (i == 0)
            EXPECT_TRUE(KeyDown("\r", 36));
        else if (i == 1)
            Click(kHeader1);
        else
            EXPECT_TRUE(fGrid->SortColumn(2, 1));
        EXPECT_FALSE(fGrid->IsCurEdited());
        EXPECT_EQ(fGrid->GetCellEditor(), nullptr);
        const Events events = Trace();
        EXPECT_EQ(std::count(events.begin(), events.end(), "column event 14 cAge"), 1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "column event 20 cAge"), 0) << "nothing stored";
        // A later Return has no edit to store into the moved rows.
        (void)KeyDown("\r", 36);
        EXPECT_EQ(Element("aAges", 1) + "," + Element("aAges", 2) + "," + Element("aAges", 3), endings[i].ages);
    }
    // A valid value is stored before the rows move: Dan, Cleo, Abe by age.
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Type("Zed");
    EXPECT_TRUE(fGrid->SortColumn(1, 1));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aNames", 1) + "," + Element("aNames", 2) + "," + Element("aNames", 3), "Abe,Dan,Zed");
    EXPECT_EQ(Element("aAges", 3), "30");
}

// Command-Return is a key for the editor: the edit goes on.
TEST_F(ListBoxMouseKeys, CommandReturnGoesToTheEditorAndKeepsTheEdit)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Type("Zed");
    Trace();
    (void)KeyDown("\r", 36, kModifier_Command);
    EXPECT_TRUE(fGrid->IsCurEdited());
    const Events events = Trace();
    EXPECT_EQ(std::count(events.begin(), events.end(), "column event 17 cName"), 1) << "a keystroke";
    EXPECT_EQ(std::count(events.begin(), events.end(), "column event 14 cName"), 0);
    EXPECT_EQ(Element("aNames", 2), "Abe");
}

// Editing the cell already edited changes nothing: no second
// onGettingFocus, and the typed text stays.
TEST_F(ListBoxMouseKeys, EditingTheCellAlreadyEditedKeepsItsTypedText)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Type("Zed");
    Trace();
    EXPECT_TRUE(fGrid->EditCell(1, 2));
    EXPECT_EQ(Trace(), Events{});
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->GetText().ToStdString(), "Zed");
    // Another cell still ends this edit first.
    EXPECT_TRUE(fGrid->EditCell(1, 3));
    EXPECT_EQ(Trace(), (Events{"column event 20 cName", "column event 14 cName", "column event 15 cName"}));
    EXPECT_EQ(Element("aNames", 2), "Zed");
}

TEST_F(ListBoxMouseKeys, APressOnACheckBoxInACellGoesToTheCheckBox)
{
    // The age column shows three-state check boxes (0, 1, 2).
    ASSERT_EQ(h.Run("aAges{1}:=0\naAges{2}:=1\n"), 0);
    fContext.Synchronize();
    fGrid->GetColumn(2)->SetFormatKind(2);
    VGridCellDisplayer* displayer = fGrid->GetColumn(2)->GetCellDisplayer(0, 1);
    ASSERT_NE(displayer->GetCellControl(), nullptr);
    ASSERT_TRUE(displayer->GetCellControl()->IsCheckBox());
    // Painting places the box by the cell's font; the press lands in it.
    VRecordingGraphicContext paint;
    fGrid->DoPaint(paint);
    VRect cell;
    ASSERT_EQ(fGrid->GetCellRect(2, 1, cell), kGridCtl_Done);
    const VRect box = displayer->GetCellControl()->GetCtrlRect(VRect{0, 0, cell.width, cell.height});
    const VPoint onBox{cell.x + box.x + box.width / 2, cell.y + box.y + box.height / 2};
    fClock.Advance(40);
    Click(onBox);
    // The box chose its next value; no click reached the cell: no
    // onClick, no selection.
    EXPECT_EQ(Element("aAges", 1), "1");
    EXPECT_EQ(Trace(), Events{"column event 20 cAge"});
    EXPECT_FALSE(fGrid->IsRowSelected(1));
    // Checked goes to mixed, then back to unchecked.
    fClock.Advance(40);
    Click(onBox);
    EXPECT_EQ(Element("aAges", 1), "2");
    fClock.Advance(40);
    Click(onBox);
    EXPECT_EQ(Element("aAges", 1), "0");
    (void)Trace();
    // Beside the box the press is an ordinary click in the cell.
    fClock.Advance(40);
    const double beside = box.x > cell.width / 2 ? cell.x + 3 : cell.x + cell.width - 3;
    Click(VPoint{beside, onBox.y});
    EXPECT_EQ(Element("aAges", 1), "0");
    EXPECT_TRUE(fGrid->IsRowSelected(1));
    // A cell that takes no entry leaves its box alone.
    (void)Trace();
    fGrid->GetColumn(2)->SetEnterable(false);
    fClock.Advance(40);
    Click(VPoint{onBox.x, onBox.y + 20});
    EXPECT_EQ(Element("aAges", 2), "1");
}

TEST_F(ListBoxMouseKeys, APressOnAColumnBorderResizesTheColumnWhileTheMouseMoves)
{
    // 2 points left of the first column's right edge (x 130 in the window).
    Press(VPoint{128, 15});
    EXPECT_EQ(fGrid->GetSizingColumn(), 1);
    EXPECT_FALSE(fGrid->IsHeaderSelected(1)) << "a border press is no header press";
    fGrid->DoMouseMoved(VPoint{158, 15});
    EXPECT_EQ(fGrid->GetColumn(1)->GetWidth(), 150);
    EXPECT_EQ(Trace(), Events{"column event 33 cName"});
    // The release sets the last width; no header click, no sort.
    Release(VPoint{100, 15});
    EXPECT_EQ(fGrid->GetColumn(1)->GetWidth(), 92);
    EXPECT_EQ(Trace(), Events{"column event 33 cName"});
    EXPECT_EQ(fGrid->GetSizingColumn(), 0);
    EXPECT_EQ(Element("aNames", 1), "Cleo");
    // The minimum width holds.
    fClock.Advance(40);
    fGrid->GetColumn(2)->SetMinWidth(40);
    Press(VPoint{10 + 92 + 60 - 1, 15});
    ASSERT_EQ(fGrid->GetSizingColumn(), 2);
    Release(VPoint{60, 15});
    EXPECT_EQ(fGrid->GetColumn(2)->GetWidth(), 40);
    (void)Trace();

    // A column that is not resizable takes the press as a header click.
    fClock.Advance(40);
    fGrid->GetColumn(1)->SetResizable(false);
    Press(VPoint{10 + 92 - 2, 15});
    EXPECT_EQ(fGrid->GetSizingColumn(), 0);
    Release(VPoint{10 + 92 - 2, 15});
    EXPECT_EQ(Trace(), (Events{"event 42", "event 30"}));
    EXPECT_EQ(fGrid->GetColumn(1)->GetWidth(), 92);
}

// The resize cursor shows over the headers where a press resizes a column:
// the last pixels of a resizable column and the first 4 of the next one.
TEST_F(ListBoxMouseKeys, TheResizeCursorShowsWhereAPressWouldResizeAColumn)
{
    fGrid->GetColumn(2)->SetResizable(false);
    struct Case {
        VPoint at;
        bool over;
    };
    // Columns from x 10: 120, 60 (not resizable), 70 wide.
    const Case cases[] = {
        {{128, 15}, true},             // the first column's right edge
        {{132, 15}, true},             // the second column's first pixels: the first one's border
        {{100, 15}, false},            // inside the first header
        {{10 + 180 - 2, 15}, false},   // the border of a column that is not resizable
        {{10 + 180 + 2, 15}, false},   // ... from the next column's side
        {{10 + 250 - 2, 15}, true},    // the last column's right edge
        {{128, 10 + 22 + 5}, false},   // a cell, not a header
        {{5, 15}, false},              // outside the list box
    };
    for (const Case& c : cases)
        EXPECT_EQ(fGrid->IsOverColumnSeparator(c.at), c.over) << c.at.x << "," << c.at.y;
    VCursorManager::Get().Reset();
    VWindowServer::Get().SetMouse(VPoint{128, 15}, false);
    fGrid->DoMouseMoved(VPoint{128, 15});
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeLeftRight);
    fGrid->DoMouseMoved(VPoint{100, 15});
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kArrow);
    fGrid->DoMouseMoved(VPoint{128, 15});
    fGrid->DoMouseLeave();
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kArrow);
}

// A width changed outside the user's sizing (a method, a geometry, the
// layout) raises onColumnResize at the next idle time, once per column;
// the same width again raises none.
TEST_F(ListBoxMouseKeys, AWidthChangedOutsideTheUsersSizingRaisesItsResizeEventAtIdleTime)
{
    EXPECT_FALSE(fGrid->NeedsIdle()) << "the form's own widths raise nothing";
    fGrid->GetColumn(2)->SetWidth(70);
    fGrid->GetColumn(2)->SetWidth(75);
    fGrid->GetColumn(3)->SetWidth(70);   // its width already
    EXPECT_EQ(Trace(), Events{});
    ASSERT_TRUE(fGrid->NeedsIdle());
    (void)fGrid->DoIdleChildren(false);
    EXPECT_EQ(Trace(), Events{"column event 33 cAge"});
    EXPECT_EQ(fGrid->GetColumn(2)->GetWidth(), 75);
    fGrid->GetColumn(2)->SetWidth(75);
    EXPECT_FALSE(fGrid->NeedsIdle());
}

TEST_F(ListBoxMouseKeys, HeaderPressesSortOnlyWhenReleasedOverTheHeaderAndMoveColumnsToAnother)
{
    // Pressed: the header looks pressed until the release, which raises
    // onHeaderClick and sorts over the header.
    Press(kHeader1);
    EXPECT_EQ(Trace(), Events{});
    EXPECT_TRUE(fGrid->IsHeaderSelected(1)) << "pressed look while held";
    EXPECT_EQ(Element("aNames", 1), "Cleo");
    Release(kHeader1);
    EXPECT_EQ(Trace(), (Events{"event 42", "event 30"}));
    EXPECT_EQ(Element("aNames", 1), "Abe");
    EXPECT_FALSE(fGrid->IsHeaderSelected(1));

    // Released over a cell: the click without a sort.
    fClock.Advance(40);
    Press(kHeader1);
    Release(Cell(1, 2));
    EXPECT_EQ(Trace(), Events{"event 42"});
    EXPECT_EQ(Element("aNames", 1), "Abe");
    EXPECT_FALSE(fGrid->IsHeaderSelected(1));

    // A right-click raises onHeaderClick only: nothing pressed or sorted.
    fClock.Advance(40);
    Press(kHeader1, 0, true);
    EXPECT_FALSE(fGrid->IsHeaderSelected(1));
    Release(kHeader1);
    EXPECT_EQ(Trace(), Events{"event 42"});
    EXPECT_EQ(Element("aNames", 1), "Abe");
    int32_t column = 0, row = 0;
    fGrid->GetLastEventCell(column, row);
    EXPECT_EQ(column, 1);

    // Released over the third header: the column moves there, with
    // onColumnMove alone; the sort indicator follows it.
    ASSERT_EQ(fGrid->GetLastSortedColumn(), 1);
    fClock.Advance(40);
    Press(kHeader1);
    Release(VPoint{220, 15});
    EXPECT_EQ(Trace(), Events{"column event 32 cName"});
    EXPECT_EQ(fGrid->GetColumn(3)->GetName(), VString("cName"));
    EXPECT_EQ(fGrid->GetColumn(1)->GetName(), VString("cAge"));
    EXPECT_EQ(fGrid->GetLastSortedColumn(), 3);
    VFormObjectRef self(VString("lb"));
    int32_t from = 0, to = 0;
    fGrid->GetLastMovedItemPos(1, from, to, &self);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    EXPECT_FALSE(fGrid->IsHeaderSelected(3));
    // A static column neither moves nor takes a moved one.
    fGrid->GetGridView()->SetFixedColumnCount(1);
    fClock.Advance(40);
    Press(kHeader1);
    Release(VPoint{220, 15});
    EXPECT_EQ(Trace(), Events{"event 42"});
    EXPECT_EQ(fGrid->GetColumn(1)->GetName(), VString("cAge"));
}

namespace {

// The messages the header strip sent, in order, with their columns.
Events StripMessages(VFormListBox& ioGrid) { return ioGrid.GetHeaderStripTrace(); }

}   // namespace

// The user's actions on the headers reach the list box as the messages of
// its header strip: a press, then the click, the resize, the move (and the
// moved column shown) and the best width from a double-click on a border.
TEST_F(ListBoxMouseKeys, TheHeaderStripReportsTheUsersActionsOnItsItems)
{
    Click(kHeader1);
    EXPECT_EQ(StripMessages(*fGrid), (Events{"676 1", "680 1"}));
    EXPECT_EQ(Trace(), (Events{"event 42", "event 30"}));
    // Released elsewhere: the event only.
    fClock.Advance(40);
    Press(kHeader1);
    Release(Cell(1, 2));
    EXPECT_EQ(StripMessages(*fGrid), (Events{"676 1", "678 1"}));
    EXPECT_EQ(Trace(), Events{"event 42"});
    // A border dragged: the width the column ends with.
    fClock.Advance(40);
    Press(VPoint{128, 15});
    Release(VPoint{100, 15});
    EXPECT_EQ(StripMessages(*fGrid), (Events{"676 1", "667 1"}));
    EXPECT_EQ(fGrid->GetColumn(1)->GetWidth(), 92);
    (void)Trace();
    // A double-click on the border: the best width (the widest of "Name",
    // "Cleo", "Abe", "Dan"), its resize event at once (the first click
    // does not move the border: no event).
    fClock.Advance(40);
    Click(VPoint{10 + 92 - 2, 15});
    Press(VPoint{10 + 92 - 2, 15});
    EXPECT_EQ(StripMessages(*fGrid), (Events{"676 1", "667 1", "676 1", "671 1"}));
    Release(VPoint{10 + 92 - 2, 15});
    const int32_t best = fGrid->GetColumn(1)->GetWidth();
    EXPECT_GE(best, 20);
    EXPECT_LT(best, 60);
    EXPECT_EQ(Trace(), Events{"column event 33 cName"});
    // A header dragged onto the third: moved, then shown where it landed.
    fClock.Advance(40);
    Press(kHeader1);
    Release(VPoint{double(10 + best + 60 + 20), 15});
    EXPECT_EQ(StripMessages(*fGrid), (Events{"676 1", "668 1", "674 3"}));
    EXPECT_EQ(Trace(), Events{"column event 32 cName"});
    EXPECT_EQ(fGrid->GetColumn(3)->GetName(), VString("cName"));
}

// The strip's messages name their column by its item: widths, moves by a
// delta, the event alone, the click with its sort, the filler's click and
// the area to show; an unknown item or a move out of the columns changes
// nothing.
TEST_F(ListBoxMouseKeys, HeaderStripMessagesActOnTheColumnOfTheirItem)
{
    VListHeader* header = fGrid->GetGridView()->GetColHeaderStrip(1)->GetListHeader();
    ASSERT_NE(header, nullptr);
    // The item of a column (the filler is column 4), 999 for none.
    auto item = [&](int32_t inColumn) {
        return inColumn > 0 ? fGrid->GetGridView()->GetColumn(inColumn)->GetHeaderItemID() : 999;
    };
    auto layout = [&] {
        std::string out;
        for (int32_t c = 1; c <= 3; ++c)
            out += fGrid->GetColumn(c)->GetName().ToStdString() + ":" +
                   std::to_string(fGrid->GetColumn(c)->GetWidth()) + " ";
        return out;
    };
    struct Case {
        uint32_t message;
        int32_t column, value;
        const char* layout;
    };
    const Case cases[] = {
        {VListHeader::kMessage_ItemResized, 2, 75, "cName:120 cAge:75 cDay:70 "},
        {VListHeader::kMessage_ItemResizing, 2, 66, "cName:120 cAge:66 cDay:70 "},
        {VListHeader::kMessage_ItemResized, 0, 10, "cName:120 cAge:66 cDay:70 "},   // no such item
        {VListHeader::kMessage_ItemMoved, 1, 0, "cName:120 cAge:66 cDay:70 "},
        {VListHeader::kMessage_ItemMoved, 1, 5, "cName:120 cAge:66 cDay:70 "},   // past the columns
        {VListHeader::kMessage_ItemMoved, 1, -1, "cName:120 cAge:66 cDay:70 "},
        {VListHeader::kMessage_ItemMoved, 1, 1, "cAge:66 cName:120 cDay:70 "},
    };
    for (const Case& c : cases) {
        header->SendItemMessage(c.message, item(c.column), c.value);
        EXPECT_EQ(layout(), c.layout) << c.message << " " << c.column << " " << c.value;
    }
    EXPECT_EQ(Trace(), Events{"column event 32 cName"});

    // The event alone, then the click that sorts.
    header->SendItemMessage(VListHeader::kMessage_ItemEventOnly, item(2));
    EXPECT_EQ(Trace(), Events{"event 42"});
    EXPECT_EQ(Element("aNames", 1), "Cleo");
    header->SendItemMessage(VListHeader::kMessage_ItemClicked, item(2));
    EXPECT_EQ(Trace(), (Events{"event 42", "event 30"}));
    EXPECT_EQ(Element("aNames", 1), "Abe");
    EXPECT_FALSE(fGrid->IsHeaderSelected(2));
    // The filler's click: onHeaderClick for the list box, on no column.
    header->SendItemMessage(VListHeader::kMessage_ItemClicked, item(4));
    EXPECT_EQ(Trace(), Events{"event 42"});
    int32_t column = -1, row = -1;
    fGrid->GetLastEventCell(column, row);
    EXPECT_EQ(column, 0);
    // An unknown item: no event.
    header->SendItemMessage(VListHeader::kMessage_ItemClicked, item(0));
    EXPECT_EQ(Trace(), Events{});
    // Showing the third column, wider than the room left of it: scrolled
    // to its right edge; then the first, scrolled back.
    fGrid->GetColumn(3)->SetWidth(200);
    header->SendItemMessage(VListHeader::kMessage_ShowItem, item(3), 66 + 120);
    EXPECT_GT(fGrid->GetHorizontalScroll(), 100);
    header->SendItemMessage(VListHeader::kMessage_ShowItem, item(1), 0);
    EXPECT_EQ(fGrid->GetHorizontalScroll(), 0);
}

TEST_F(ListBoxMouseKeys, TheFillerColumnAltAndContextualClicks)
{
    Click(Cell(1, 1));
    Trace();
    // The filler column: onClick for the list box alone, the selection kept.
    fClock.Advance(40);
    Click(Cell(4, 2));
    EXPECT_EQ(Trace(), Events{"event 4"});
    EXPECT_EQ(Selection(), "100");
    int32_t column = 0, row = 0;
    fGrid->GetLastEventCell(column, row);
    EXPECT_EQ(column, 4);
    EXPECT_EQ(row, 2);
    // Alt leaves the selection as it is but still clicks.
    fClock.Advance(40);
    Click(Cell(1, 3), kModifier_Option);
    EXPECT_EQ(Trace(), Events{"event 4"});
    EXPECT_EQ(Selection(), "100");
    // A contextual click on an unselected row selects it alone.
    fClock.Advance(40);
    Click(Cell(2, 3), 0, true);
    EXPECT_EQ(Trace(), (Events{"event 4", "event 31"}));
    EXPECT_EQ(Selection(), "001");
    // Below the last row: everything is deselected.
    fClock.Advance(40);
    Click(VPoint{20, 10 + 22 + 90});
    EXPECT_EQ(Trace(), (Events{"event 4", "event 31"}));
    EXPECT_EQ(Selection(), "000");
}

TEST_F(ListBoxMouseKeys, ListKeysMoveTheSelectionAndDeleteOnlyRaisesItsEvent)
{
    // Up with no row selected selects the last row, Down at the last row
    // does nothing, Shift extends.
    EXPECT_TRUE(KeyDown("", 126));
    EXPECT_EQ(Selection(), "001");
    EXPECT_EQ(Trace(), Events{"event 31"});
    EXPECT_TRUE(KeyDown("", 125));
    EXPECT_EQ(Selection(), "001");
    EXPECT_EQ(Trace(), Events{});
    EXPECT_TRUE(KeyDown("", 126));
    EXPECT_TRUE(KeyDown("", 126, kModifier_Shift));
    EXPECT_EQ(Selection(), "110");
    int32_t column = -1, row = 0;
    fGrid->GetLastEventCell(column, row);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1);
    Trace();
    // Delete with selected rows: onDeleteAction, and nothing deleted.
    EXPECT_TRUE(KeyDown("\x7F", 117));
    EXPECT_EQ(Trace(), Events{"event 58"});
    EXPECT_EQ(Element("aNames", 1), "Cleo");
    // A letter with no cell edited is consumed and does nothing.
    EXPECT_TRUE(KeyDown("D", 2));
    EXPECT_EQ(Trace(), Events{});
    EXPECT_EQ(Selection(), "110");
    EXPECT_FALSE(fGrid->IsCurEdited());
    // Without a selection Delete raises nothing (a click below the last
    // row deselects every row).
    Click(VPoint{20, 10 + 22 + 90});
    ASSERT_EQ(Selection(), "000");
    Trace();
    EXPECT_TRUE(KeyDown("\x08", 51));
    EXPECT_EQ(Trace(), Events{});
    // Down with no row selected selects the first.
    EXPECT_TRUE(KeyDown("", 125));
    EXPECT_EQ(Selection(), "100");
}

TEST_F(ListBoxMouseKeys, TabWrapsFromTheLastEnterableCellAndShiftTabGoesBackARow)
{
    ASSERT_TRUE(fGrid->EditCell(3, 3));
    Trace();
    EXPECT_TRUE(KeyDown("\t", 48));
    int32_t column = 0, row = 0;
    ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(Trace(), (Events{"column event 14 cDay", "column event 41 cName", "column event 15 cName"}));
    EXPECT_TRUE(KeyDown("\t", 48, kModifier_Shift));
    ASSERT_TRUE(fGrid->GetFocusedCell(column, row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 3);
    // Return stores and ends the edit; the row is selected.
    Type("");
    EXPECT_TRUE(KeyDown("\r", 36));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Selection(), "001");
}

TEST_F(ListBoxMouseKeys, TypingTheSameTextStoresNothingButAChangeOfCaseIsStored)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Type("Abe");
    Trace();
    EXPECT_TRUE(KeyDown("\r", 36));
    EXPECT_EQ(Trace(), Events{"column event 14 cName"});
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Type("ABE");
    Trace();
    EXPECT_TRUE(KeyDown("\r", 36));
    EXPECT_EQ(Trace(), (Events{"column event 20 cName", "column event 14 cName"}));
    EXPECT_EQ(Element("aNames", 2), "ABE");
}

TEST_F(ListBoxMouseKeys, CommandZUndoesAndShiftCommandZRedoesTheTypingInACell)
{
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    Trace();
    // Nothing typed yet: the shortcut is taken and does nothing.
    EXPECT_TRUE(KeyDown("z", 6, kModifier_Command));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "Abe");
    EXPECT_TRUE(Trace().empty());
    Type("Bob");
    EXPECT_TRUE(KeyDown("s", 1));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "Bobs");
    Trace();
    // Each keystroke is a step back, down to the text the cell opened
    // with; each step done raises onAfterEdit for the list box, and no
    // keystroke events.
    struct Step {
        const char* fKey;
        uint32_t fModifiers;
        const char* fText;
        bool fDone;
    };
    const Step steps[] = {
        {"z", kModifier_Command, "Bob", true},
        {"z", kModifier_Command, "Abe", true},
        {"z", kModifier_Command, "Abe", false},
        {"Z", kModifier_Command | kModifier_Shift, "Bob", true},
        {"Z", kModifier_Command | kModifier_Shift, "Bobs", true},
        {"Z", kModifier_Command | kModifier_Shift, "Bobs", false},
        {"z", kModifier_Command, "Bob", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.fKey) + " to " + step.fText);
        EXPECT_TRUE(KeyDown(step.fKey, 6, step.fModifiers));
        EXPECT_EQ(Editor()->GetText().ToStdString(), step.fText);
        EXPECT_EQ(Trace(), step.fDone ? Events{"event 45"} : Events{});
    }
    // Option-Command-Z is no shortcut of the edit commands.
    EXPECT_FALSE(KeyDown("z", 6, kModifier_Command | kModifier_Option));
    EXPECT_EQ(Editor()->GetText().ToStdString(), "Bob");
    Trace();
    // Return stores what the undo left.
    EXPECT_TRUE(KeyDown("\r", 36));
    EXPECT_EQ(Trace(), (Events{"column event 20 cName", "column event 14 cName"}));
    EXPECT_EQ(Element("aNames", 2), "Bob");
}

namespace {

// Where the editor's text of a painted list box is drawn from (x), NaN
// when it is not drawn; and whether the editor's rectangle clips it.
double EditedTextX(VFormListBox& ioGrid, const std::string& inText, bool& outClipped)
{
    VRecordingGraphicContext log;
    ioGrid.DoPaint(log);
    outClipped = false;
    double x = std::nan("");
    const auto& lines = log.GetLines();
    for (const std::string& line : lines) {
        if (line.rfind("text-layout ", 0) != 0 || line.find("\"" + inText + "\"") == std::string::npos)
            continue;
        x = std::stod(line.substr(12));
        outClipped = line.find(" clip=12,34,116,16/") != std::string::npos;
    }
    return x;
}

}   // namespace

TEST_F(ListBoxMouseKeys, TheWheelOverTheEditedCellScrollsItsTextAndElsewhereEndsTheEdit)
{
    const std::string text = "a name much longer than the width of its cell";
    ASSERT_TRUE(fGrid->EditCell(1, 1));
    const VPoint over = Cell(1, 1);
    Type(text.c_str());
    // The caret after the last character stays in view.
    const double end = Editor()->GetScrollPosition().x;
    EXPECT_GT(end, 50);
    bool clipped = false;
    EXPECT_NEAR(EditedTextX(*fGrid, text, clipped), 12 - end, 0.01);
    EXPECT_TRUE(clipped) << "the text stays inside the editor";
    // Sideways 12 points a unit (a positive turn goes left), within the
    // text; one line has nothing to scroll up or down.
    struct Turn {
        double fDX, fDY, fX;
    };
    const Turn turns[] = {{1, 0, end - 12}, {2, 0, end - 36}, {-1, 0, end - 24},
                          {-9, 0, end},     {0, -3, end},     {100, 0, 0}};
    for (const Turn& turn : turns) {
        SCOPED_TRACE(std::to_string(turn.fDX) + "," + std::to_string(turn.fDY));
        EXPECT_TRUE(fGrid->DoScrollWheel(over, turn.fDX, turn.fDY));
        EXPECT_DOUBLE_EQ(Editor()->GetScrollPosition().x, turn.fX);
        EXPECT_EQ(Editor()->GetScrollPosition().y, 0);
        EXPECT_TRUE(fGrid->IsCurEdited());
    }
    EXPECT_NEAR(EditedTextX(*fGrid, text, clipped), 12, 0.01);
    // A press places the caret under it where the text is scrolled to.
    EXPECT_TRUE(fGrid->DoScrollWheel(over, -2, 0));
    Press(VPoint{14, over.y});
    int32_t start = 0, stop = 0;
    Editor()->GetSelection(start, stop);
    EXPECT_GT(start, 3);
    EXPECT_EQ(start, stop);
    Release(VPoint{14, over.y});
    // End and Home bring the caret into view.
    EXPECT_TRUE(KeyDown("", 119));
    EXPECT_DOUBLE_EQ(Editor()->GetScrollPosition().x, end);
    EXPECT_TRUE(KeyDown("", 115));
    EXPECT_EQ(Editor()->GetScrollPosition().x, 0);
    Trace();
    // The wheel elsewhere ends the edit, storing the text, and scrolls the rows.
    EXPECT_FALSE(fGrid->DoScrollWheel(Cell(2, 3), 0, -1));
    EXPECT_FALSE(fGrid->IsCurEdited());
    EXPECT_EQ(Element("aNames", 1), text);
    EXPECT_EQ(Trace(), (Events{"column event 20 cName", "column event 14 cName"}));
}

TEST_F(ListBoxMouseKeys, TheWheelScrollsAWrappedEditedTextLineByLine)
{
    VGridColumn* names = fGrid->GetColumn(1);
    VGridFormat format;
    names->GetFormat(format, 0);
    format.SetAllowWordWrap(true);
    names->SetFormat(fGrid->GetGridView(), format, kGridFormat_All, 0);
    ASSERT_TRUE(fGrid->EditCell(1, 2));
    ASSERT_NE(fGrid->GetCellEditor()->GetEditorProperties() & VGridInputTextBox::kEditor_WordWrap, 0u);
    // Several lines in a cell of one: the caret at the end shows the last.
    Type("one two three four five six seven eight nine ten eleven twelve thirteen");
    const double bottom = Editor()->GetScrollPosition().y;
    EXPECT_GT(bottom, 20);
    EXPECT_EQ(Editor()->GetScrollPosition().x, 0);
    const VPoint over = Cell(1, 2);
    EXPECT_TRUE(fGrid->DoScrollWheel(over, 0, 1));   // up one line
    const double line = bottom - Editor()->GetScrollPosition().y;
    EXPECT_GT(line, 10);
    EXPECT_LT(line, 20);
    EXPECT_TRUE(fGrid->DoScrollWheel(over, 0, 50));
    EXPECT_EQ(Editor()->GetScrollPosition().y, 0);
    EXPECT_TRUE(fGrid->DoScrollWheel(over, 0, -1));
    EXPECT_DOUBLE_EQ(Editor()->GetScrollPosition().y, line);
    EXPECT_TRUE(fGrid->DoScrollWheel(over, 0, -50));
    EXPECT_DOUBLE_EQ(Editor()->GetScrollPosition().y, bottom);
}

namespace {

bool HasLine(const VRecordingGraphicContext& inLog, const std::string& inText)
{
    const auto& lines = inLog.GetLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(inText) != std::string::npos; });
}

std::string ColorHex(const VColor& inColor)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", inColor.GetRed(), inColor.GetGreen(), inColor.GetBlue(),
                  inColor.GetAlpha());
    return buf;
}

}   // namespace

TEST_F(ListBoxMouseKeys, SelectedRowsTakeTheInactiveColourInABackgroundWindow)
{
    ASSERT_TRUE(fGrid->SelectRow(2, kListSelect_Replace));
    const VColor inactive = V8ZColor::ResolveAutomaticColor(-11, fGrid->GetLookHandler());
    const VColor active = V8ZColor::ResolveAutomaticColor(-13, fGrid->GetLookHandler());
    ASSERT_NE(ColorHex(inactive), ColorHex(active));
    // Row 2's first cell, less its grid lines.
    const std::string cell = "fill-rect 10,52,119,19 color=";
    fContext.fActive = false;
    {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        EXPECT_TRUE(HasLine(log, cell + ColorHex(inactive))) << log.GetLog();
    }
    // A list box that cannot take the focus shows the active colour.
    fContext.fActive = true;
    fGrid->GetGridView()->SetFocusable(false);
    {
        VRecordingGraphicContext log;
        fGrid->DoPaint(log);
        EXPECT_TRUE(HasLine(log, cell + ColorHex(active))) << log.GetLog();
    }
}

TEST_F(ListBoxMouseKeys, EmptyRowsGoOnAlternatingUnlessHidden)
{
    VGridColor colors;
    colors.Even().SetAutomaticValue(0xE8F0FF);
    colors.Odd().SetAutomaticValue(0xFFF0E0);
    fGrid->GetColumn(1)->SetBackColor(colors, 255, 0);
    VRecordingGraphicContext log;
    fGrid->DoPaint(log);
    // Three rows, then empty rows 4 to 6 in the 128-point body.
    for (int row = 1; row <= 6; ++row) {
        const std::string y = std::to_string(10 + 22 + (row - 1) * 20);
        const std::string color = row % 2 == 1 ? "#E8F0FFFF" : "#FFF0E0FF";
        EXPECT_TRUE(HasLine(log, "fill-rect 10," + y + ",119,19 color=" + color)) << row << "\n" << log.GetLog();
    }
    // The last visible column draws no right grid line without a filler
    // column; the others do.
    EXPECT_TRUE(HasLine(log, "line 129,32 129,"));
    EXPECT_FALSE(HasLine(log, "line 259,32 259,")) << log.GetLog();
}

TEST_F(ListBoxMouseKeys, HiddenEmptyRowsAreNotPainted)
{
    std::string text(kListBoxMouseKeysForm);
    const std::string key = "\"headerHeight\":\"22px\",";
    text.replace(text.find(key), key.size(), key + "\"hideExtraBlankRows\":true,");
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), definition), VE_OK);
    VRefPtr<VJSONForm> form =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Hidden"), nullptr, definition.GetObject()));
    VFormContext_runtime context(nullptr, nullptr, &h.Context());
    ASSERT_TRUE(context.LoadForm(form.Get()));
    auto* grid = dynamic_cast<VFormListBox*>(context.FindObjectByName(VString("lb")));
    ASSERT_NE(grid, nullptr);
    context.Synchronize();
    ASSERT_TRUE(grid->GetHideEmptyRows());
    VRecordingGraphicContext log;
    grid->DoPaint(log);
    EXPECT_TRUE(HasLine(log, "fill-rect 10,72,119,19 ")) << log.GetLog();    // row 3
    EXPECT_FALSE(HasLine(log, "fill-rect 10,92,119,19 ")) << log.GetLog();   // the first empty row
    EXPECT_FALSE(HasLine(log, "line 10,111 ")) << log.GetLog();              // nor its grid line
}

TEST_F(ListBoxMouseKeys, TheSortIndicatorMovesWithItsColumn)
{
    ASSERT_TRUE(fGrid->SortColumn(1, 1));
    VRecordingGraphicContext before;
    fGrid->DoPaint(before);
    // In the first header (10 to 130): a triangle centred at x 121.
    EXPECT_TRUE(HasLine(before, "fill-path M117,")) << before.GetLog();
    VFormObjectRef name(VString("cName"));
    fGrid->MoveColumn(3, &name);
    ASSERT_EQ(fGrid->GetLastSortedColumn(), 3);
    VRecordingGraphicContext after;
    fGrid->DoPaint(after);
    // Now the third header: 10 + 60 + 70 to 260, centred at x 251.
    EXPECT_FALSE(HasLine(after, "fill-path M117,")) << after.GetLog();
    EXPECT_TRUE(HasLine(after, "fill-path M247,")) << after.GetLog();
}

TEST_F(ListBoxMouseKeys, TheBorderIsDrawnByTheLookOfItsAppearance)
{
    // The list box spans 10,10 to 270,160; the system list frame draws its
    // left and top edges one pixel outside.
    const std::string widened = "clip-rect 8,10,264,152";
    auto paint = [&](VRecordingGraphicContext& outLog) { fGrid->DoPaint(outLog); };
    ASSERT_EQ(fGrid->GetAppearance(), 6) << "a list box of a JSON form has the system border";
    {
        // Under the header strip, without the focus: clipped widened, the
        // top edge left to the header strip.
        VRecordingGraphicContext log;
        paint(log);
        EXPECT_TRUE(HasLine(log, widened)) << log.GetLog();
        EXPECT_TRUE(HasLine(log, "frame-rect 9,9,261,151")) << log.GetLog();
        EXPECT_FALSE(HasLine(log, "frame-rect 10,10,260,150")) << "no fixed grey frame";
    }
    FocusEntry entry;
    fContext.fEntry = &entry;
    entry.fFocus = fGrid;
    ASSERT_TRUE(fGrid->IsFocused());
    {
        // Focused: the look's focus ring, not clipped to the widened rectangle.
        VRecordingGraphicContext log;
        paint(log);
        EXPECT_FALSE(HasLine(log, widened)) << log.GetLog();
        EXPECT_FALSE(HasLine(log, "frame-rect 9,9,261,151")) << log.GetLog();
        EXPECT_TRUE(HasLine(log, "7.5,7.5,263,153")) << log.GetLog();
    }
    // The redrawn rectangle takes the ring in: 5 pixels around while
    // focused, the system border's 3 otherwise.
    EXPECT_EQ(fGrid->GetInvalRect(), (VRect{5, 5, 270, 160}));
    // In a background window: the frame, whole, and no ring.
    fContext.fActive = false;
    {
        VRecordingGraphicContext log;
        paint(log);
        EXPECT_FALSE(HasLine(log, widened)) << log.GetLog();
        EXPECT_FALSE(HasLine(log, "7.5,7.5,263,153")) << log.GetLog();
        EXPECT_TRUE(HasLine(log, "frame-rect 9,9,261,151")) << log.GetLog();
    }
    fContext.fActive = true;
    // The same with the focus ring hidden: the widened clip again.
    ObjRecord<listboxobj>(fGrid->GetRecord())->hideFocusRing = 1;
    {
        VRecordingGraphicContext log;
        paint(log);
        EXPECT_TRUE(HasLine(log, widened)) << log.GetLog();
    }
    entry.fFocus = nullptr;
    fContext.fEntry = nullptr;
    EXPECT_EQ(fGrid->GetInvalRect(), (VRect{7, 7, 266, 156}));
    fGrid->GetGridView()->ShowColHeaders(false);
    {
        // No header strip: the whole frame, top edge included.
        VRecordingGraphicContext log;
        paint(log);
        EXPECT_FALSE(HasLine(log, widened)) << log.GetLog();
        EXPECT_TRUE(HasLine(log, "frame-rect 9,9,261,151")) << log.GetLog();
    }
    fGrid->GetGridView()->ShowColHeaders(true);
    // Other border styles go through the look handler unclipped; none
    // draws no frame.
    const struct {
        int32_t style;
        const char* frame;
    } kStyles[] = {{1, "frame-rect 9.5,9.5,261,151"}, {2, "frame-rect 9.5,9.5,261,151"}, {0, nullptr}};
    for (const auto& c : kStyles) {
        fGrid->SetAppearance(c.style);
        VRecordingGraphicContext log;
        paint(log);
        EXPECT_FALSE(HasLine(log, widened)) << c.style;
        if (c.frame != nullptr)
            EXPECT_TRUE(HasLine(log, c.frame)) << c.style << "\n" << log.GetLog();
        else
            EXPECT_FALSE(HasLine(log, "frame-rect 9")) << log.GetLog();
    }
}
