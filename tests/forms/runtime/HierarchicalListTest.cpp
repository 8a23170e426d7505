// Hierarchical lists of a running form: the form's list bound to the
// object's variable, two objects showing one list in their own states,
// the variable switched to another list or to a reference that names
// none, the scroll position in rows, and the drawing checked by pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InterpreterHarness.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/VFormObject_Tree.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/gui/VScrap.h"
#include "tests/opening/windows/WindowsFixture.h"

using namespace ovak;

namespace {

const char* kHierarchicalListForm = R"({"width":400,"height":300,"pages":[{"objects":{
 "left":{"type":"list","dataSource":"vLeft","left":0,"top":0,"width":150,"height":90,
         "list":[{"value":"Fruit","children":["Apple","Pear"]},"Bread","Cheese","Dates","Eggs"]},
 "right":{"type":"list","dataSource":"vRight","left":200,"top":0,"width":150,"height":90,"selectionMode":"multiple",
          "list":["Other"]}
}}]})";

class HierarchicalLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        ASSERT_EQ(fHarness.Run("vLeft:=0\nvRight:=0"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kHierarchicalListForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Trees"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    }
    VFormObject_Tree& Tree(const char* inName)
    {
        auto* tree = dynamic_cast<VFormObject_Tree*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(tree, nullptr) << inName;
        return *tree;
    }
    std::string Selected(const char* inName)
    {
        std::string texts;
        VTreeViewSelectionIterator it(Tree(inName).GetTreeViewArea());
        for (VTreeItem* item = it.First(); it != it.End(); item = it.Next())
            texts += item->GetText().ToStdString() + ";";
        return texts;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

}   // namespace

TEST_F(HierarchicalLists, TwoObjectsShowOneListInTheirOwnStates)
{
    VFormObject_Tree& left = Tree("left");
    VFormObject_Tree& right = Tree("right");
    // The form's list is bound to the variable; the first row is selected.
    EXPECT_NE(fHarness.Real("vLeft"), 0);
    EXPECT_EQ(left.GetChoiceListRef(), int32_t(fHarness.Real("vLeft")));
    EXPECT_EQ(Selected("left"), "Fruit;");
    // The second object is given the first one's list through its variable.
    ASSERT_EQ(fHarness.Run("vRight:=vLeft"), 0);
    fContext.Synchronize();
    EXPECT_EQ(right.GetChoiceListRef(), left.GetChoiceListRef());
    VTreeViewArea& a = *left.GetTreeViewArea();
    VTreeViewArea& b = *right.GetTreeViewArea();
    ASSERT_EQ(a.GetTreeSource(), b.GetTreeSource());
    a.SetItemCollapsed(a.GetItemByPosition(1), true);
    b.GetSelection().SetItemSelected(b.GetItemByPosition(3), true);
    b.GetSelection().SetItemSelected(b.GetItemByPosition(5), true);
    EXPECT_EQ(a.CountItems(false), 5);
    EXPECT_EQ(b.CountItems(false), 7);
    EXPECT_EQ(Selected("left"), "Fruit;");
    EXPECT_EQ(Selected("right"), "Pear;Cheese;");   // multiple selection from the form
    // A reference that names no list leaves the object without one.
    ASSERT_EQ(fHarness.Run("vRight:=987654"), 0);
    fContext.Synchronize();
    EXPECT_EQ(right.GetChoiceListRef(), 0);
    EXPECT_EQ(b.GetTreeSource(), nullptr);
    EXPECT_EQ(b.CountItems(false), 0);
    EXPECT_EQ(Selected("right"), "");
    EXPECT_EQ(Selected("left"), "Fruit;");
}

// A command naming no object means the view most plainly before the user:
// of two views of one list the first while both show, the other once the
// first is hidden; without the form, the first view of the list, and none
// when only the form's views may answer.
TEST_F(HierarchicalLists, TheDefaultViewIsTheOneMostPlainlyShown)
{
    VFormObject_Tree& left = Tree("left");
    VFormObject_Tree& right = Tree("right");
    ASSERT_EQ(fHarness.Run("vRight:=vLeft"), 0);
    fContext.Synchronize();
    const VTree* list = left.GetTreeViewArea()->GetTreeSource();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list, true, &fContext), left.GetTreeViewArea());
    left.SetHidden(true);
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list, true, &fContext), right.GetTreeViewArea());
    // Both hidden, both on the shown page: equal scores, the first wins.
    right.SetHidden(true);
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list, true, &fContext), left.GetTreeViewArea());
    left.SetHidden(false);
    right.SetHidden(false);
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list, true, nullptr), nullptr);
    EXPECT_NE(VTreeTools::GetDefaultDisplayLink(list, false, nullptr), nullptr);
}

// Commands naming an object work on that object's view of the list, not on
// the default one; the list finds its views by object and variable name.
TEST_F(HierarchicalLists, ACommandNamingAnObjectUsesThatView)
{
    VFormObject_Tree& left = Tree("left");
    VFormObject_Tree& right = Tree("right");
    ASSERT_EQ(fHarness.Run("vRight:=vLeft"), 0);
    fContext.Synchronize();
    VTree* list = left.GetTreeViewArea()->GetTreeSource();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDisplayLinkByObjectName(VString("RIGHT"), &fContext), right.GetTreeViewArea());
    EXPECT_EQ(list->GetDisplayLinkByVariableName(VString("vRight"), nullptr), right.GetTreeViewArea());
    EXPECT_EQ(VTreeTools::VTreeViewAreaFinder(list, VString("vLeft"), true), left.GetTreeViewArea());
    EXPECT_EQ(VTreeTools::VTreeViewAreaFinder(list, VString("vLeft"), false), nullptr);
    // The left view is the default; the right one is named.
    ASSERT_EQ(VTreeTools::GetDefaultDisplayLink(list, true, &fContext), left.GetTreeViewArea());
    left.GetTreeViewArea()->SetItemCollapsed(left.GetTreeViewArea()->GetItemByPosition(1), true);
    VTreeCommands::Command8Z_SelectListItemByPosition(0, VString("right"), {2, 4}, &fContext);
    EXPECT_EQ(Selected("right"), "Apple;Bread;");
    EXPECT_EQ(Selected("left"), "Fruit;");
    std::vector<int32_t> items;
    VTreeCommands::Command8Z_SelectedListItems(0, VString("right"), items, false, &fContext);
    EXPECT_EQ(items, (std::vector<int32_t>{2, 4}));
    VTreeCommands::Command8Z_SelectedListItems(0, VString("left"), items, false, &fContext);
    EXPECT_EQ(items, (std::vector<int32_t>{1}));
    // Each view counts its own displayed rows.
    int32_t count = 0;
    VTreeCommands::Command8Z_CountListItems(0, VString("left"), false, count, &fContext);
    EXPECT_EQ(count, 5);
    VTreeCommands::Command8Z_CountListItems(0, VString("right"), false, count, &fContext);
    EXPECT_EQ(count, 7);
    // The current item of a named view is its own last selected one.
    EXPECT_EQ(VTreeCommands::GetTreeItemByRefWithStarParam(list, VString("right"), 0, true, &fContext)
                  ->GetText()
                  .ToStdString(),
              "Bread");
}

TEST_F(HierarchicalLists, TheScrollPositionCountsRowsAndTheDrawingShowsTheSelection)
{
    VFormObject_Tree& left = Tree("left");
    fContext.Synchronize();
    int32_t row = 0, column = -1;
    left.GetScrollPosition(row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    VTreeView& view = *left.GetTreeView();
    view.ScrollTo(0, 9);   // half a row
    left.GetScrollPosition(row, column);
    EXPECT_EQ(row, 2);
    view.ScrollTo(0, 27);   // a row and a half
    left.GetScrollPosition(row, column);
    EXPECT_EQ(row, 3);
    left.SetScrollPosition(1, 0, true);
    left.GetScrollPosition(row, column);
    EXPECT_EQ(row, 1);

    // "Fruit" selected, in a view without the focus: the inactive highlight
    // over its row; the next row on the list's white.
    VImageGraphicContext image(400, 300);
    left.DoPaint(image, false);
    const VColor selected = image.GetPixel(100, 9);
    const VColor plain = image.GetPixel(100, 18 + 9);
    EXPECT_EQ(selected.GetRed(), 212) << int(selected.GetRed());
    EXPECT_EQ(plain.GetRed(), 255);
    EXPECT_EQ(plain.GetBlue(), 255);
    // The expanded box of "Fruit" is drawn in grey at the row's left.
    const VColor box = image.GetPixel(8, 9);
    EXPECT_LT(box.GetRed(), 200);
}

// An item's own font is the one its row is drawn in and the one read back;
// without one, reading gives the font of the area showing the list. A
// legacy font number names its font.
TEST_F(HierarchicalLists, AnItemsOwnFontIsDrawnAndReadBackElseTheAreasFont)
{
    VFormObject_Tree& left = Tree("left");
    fContext.Synchronize();
    VTree* list = left.GetTreeViewArea()->GetTreeSource();
    ASSERT_NE(list, nullptr);
    VTreeItem* bread = VTreeCommands::GetItemAtPosition(list, 4, true);
    ASSERT_NE(bread, nullptr);
    ASSERT_EQ(bread->GetText().ToStdString(), "Bread");
    // Items of a form's own list have no reference: one to address it by.
    bread->SetTreeItemRef(77);
    const int32_t ref = 77;
    const int32_t listRef = int32_t(fHarness.Real("vLeft"));
    // The dark pixels of the row of "Bread" (the fourth row, 18 high).
    auto rowInk = [&] {
        VImageGraphicContext image(400, 300);
        left.DoPaint(image, false);
        std::string ink;
        for (int y = 3 * 18; y < 4 * 18; ++y)
            for (int x = 0; x < 150; ++x)
                ink += image.GetPixel(x, y).GetRed() < 128 ? '#' : '.';
        return ink;
    };
    auto read = [&](int32_t inRef, const char* inObject) {
        VString name("unchanged");
        EXPECT_TRUE(VTreeCommands::Command8Z_GetListItemFont(inRef, VString(inObject), ref, false, name, &fContext));
        return name.ToStdString();
    };
    const std::string areaFont = left.GetTreeViewArea()->GetShownFontName().ToStdString();
    ASSERT_FALSE(areaFont.empty());
    EXPECT_EQ(read(0, "left"), areaFont);
    const std::string plain = rowInk();

    struct Case {
        const char* fName;   // null: by legacy number
        int16_t fNumber;
        std::string fRead;
        int fDrawnAsPlain;   // -1: not looked at (the family may stand in for the default)
    };
    VOldFontUtils::Init();   // the legacy numbers, as the application starts
    const Case cases[] = {
        {"DejaVu Sans Mono", 0, "DejaVu Sans Mono", 0},
        {nullptr, 22, "Courier", -1},
        {"", 0, areaFont, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName != nullptr ? c.fName : "by number");
        const VString name(c.fName != nullptr ? c.fName : "");
        ASSERT_TRUE(VTreeCommands::Command8Z_SetListItemFont(0, VString("left"), ref, false, c.fNumber,
                                                             c.fName != nullptr ? &name : nullptr, &fContext));
        EXPECT_EQ(read(0, "left"), c.fRead);
        EXPECT_EQ(read(listRef, ""), c.fRead);
        if (c.fDrawnAsPlain >= 0)
            EXPECT_EQ(rowInk() == plain, c.fDrawnAsPlain == 1);
    }
    // A list that no area shows reads empty for an item without a font.
    int32_t other = 0;
    VTreeCommands::Command8Z_CopyList(listRef, other);
    VRefPtr<VTree> copy(VTreeCommands::RetainVTree(other), false);
    ASSERT_TRUE(copy);
    VTreeItem* first = VTreeCommands::GetItemAtPosition(copy.Get(), 1, true);
    ASSERT_NE(first, nullptr);
    first->SetTreeItemRef(78);
    VString name("unchanged");
    EXPECT_TRUE(
        VTreeCommands::Command8Z_GetListItemFont(other, VString(), first->GetTreeItemRef(), false, name, &fContext));
    EXPECT_EQ(name.ToStdString(), "");
}

// The object serves the edit actions of its list: select all selects the
// displayed rows, an edit in progress gives its text selection, other
// actions are not its own.
TEST_F(HierarchicalLists, TheObjectServesTheEditActionsOfItsList)
{
    VFormObject_Tree& right = Tree("right");
    ASSERT_EQ(fHarness.Run("vRight:=vLeft"), 0);
    fContext.Synchronize();
    EXPECT_TRUE(right.IAH_InvokeAction(VString("selectAll")));
    EXPECT_EQ(Selected("right"), "Fruit;Apple;Pear;Bread;Cheese;Dates;Eggs;");
    EXPECT_FALSE(right.IAH_InvokeAction(VString("fontBold")));
    int32_t start = 0, end = 0;
    right.GetHighlightedText(start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -2);
    VTreeViewArea& area = *right.GetTreeViewArea();
    area.BeginEdit(area.GetItemByPosition(4));   // "Bread"
    EXPECT_TRUE(right.IAH_InvokeAction(VString("selectAll")));
    right.GetHighlightedText(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 6);
    area.StopEdit(true);
}

// A copy of the object shows the same list in a view of its own, starting
// from the source view's collapsed and selected states, which then go
// their own ways.
TEST_F(HierarchicalLists, ACopyShowsTheSameListWithTheSourcesStates)
{
    VFormObject_Tree& left = Tree("left");
    VTreeViewArea& a = *left.GetTreeViewArea();
    a.SetItemCollapsed(a.GetItemByPosition(1), true);
    a.GetSelection().SetItemSelected(a.GetItemByPosition(3), true);   // "Cheese"
    VDuplicateFromObjectParam params;
    auto* copy = dynamic_cast<VFormObject_Tree*>(left.Duplicate(params));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetTreeViewArea(), nullptr);
    VTreeViewArea& b = *copy->GetTreeViewArea();
    EXPECT_NE(&a, &b);
    EXPECT_EQ(b.GetTreeSource(), a.GetTreeSource());
    EXPECT_EQ(copy->GetChoiceListRef(), left.GetChoiceListRef());
    EXPECT_EQ(b.CountItems(false), 5);
    EXPECT_EQ(b.GetSelection().GetLastSelectedTreeItem()->GetText().ToStdString(), "Cheese");
    b.SetItemCollapsed(b.GetItemByPosition(1), false);
    EXPECT_EQ(b.CountItems(false), 7);
    EXPECT_EQ(a.CountItems(false), 5);
}

namespace {

// A hierarchical list that takes drops, in the data entry of a window.
class HierarchicalListDrops : public ovak_test::WindowsTest {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_EQ(fHarness.Run("vTree:=0"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"width":300,"height":200,"pages":[null,{"objects":{
 "tree":{"type":"list","dataSource":"vTree","left":10,"top":10,"width":150,"height":120,"dropping":"custom",
         "list":[{"value":"Fruit","children":["Apple","Pear"]},"Bread"]}}}]})"),
                                             definition),
                  VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Drops"), nullptr, definition.GetObject()));
        fWindow = WindowsTest::Open(kWindowLevel_Document);
        fEntry = std::make_unique<saisierec_runtime>(nullptr, nullptr, &fHarness.Context(), fWindow);
        ASSERT_TRUE(fEntry->LoadForm(fForm.Get()));
        fEntry->Open();
        fTree = dynamic_cast<VFormObject_Tree*>(fEntry->FindObjectByName(VString("tree")));
        ASSERT_NE(fTree, nullptr);
        fScrap = AdoptRef(new VScrap());
        (void)fScrap->PutData(VString("public.utf8-plain-text"), "x", 1);
    }
    void TearDown() override
    {
        if (fEntry)
            fEntry->Close();
        fEntry.reset();
        WindowsTest::TearDown();
    }
    // The middle of displayed row r (rows of 18 from the object's top).
    VPoint Row(int inRow) const
    {
        const VRect rect = fTree->GetViewRect(-1);
        return VPoint{rect.x + 60, rect.y + 18 * (inRow - 1) + 9};
    }
    int32_t DropRow() const
    {
        int32_t row = 0, column = 0;
        fTree->GetDropPosition(row, column);
        EXPECT_EQ(column, -1);
        return row;
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VWindow fWindow;
    std::unique_ptr<saisierec_runtime> fEntry;
    VFormObject_Tree* fTree = nullptr;
    VRefPtr<VScrap> fScrap;
};

}   // namespace

// A drag over the list notes the displayed row under the mouse (none over
// the space below the rows) without expanding what it passes; the drop
// keeps the row it landed on; a drop outside the list is refused with the
// action mask 0.
TEST_F(HierarchicalListDrops, TheDropPositionIsTheDisplayedRowAndOutsideTheListNothingDrops)
{
    VTreeViewArea& area = *fTree->GetTreeViewArea();
    area.SetItemCollapsed(area.GetItemByPosition(1), true);
    ASSERT_EQ(area.CountItems(false), 2);   // Fruit (collapsed), Bread
    EXPECT_EQ(DropRow(), -1);
    fEntry->DragOver(Row(2), *fScrap);
    EXPECT_EQ(DropRow(), 2);
    EXPECT_EQ(area.GetDropTargetRow(), 2);
    fEntry->DragOver(Row(1), *fScrap);
    EXPECT_EQ(DropRow(), 1);
    EXPECT_TRUE(area.IsItemCollapsed(area.GetItemByPosition(1)));   // hovering expands nothing
    fEntry->DragOver(Row(5), *fScrap);                              // below the last row
    EXPECT_EQ(DropRow(), -1);
    EXPECT_TRUE(fTree->GetDragAccepted());
    fEntry->DragOver(Row(2), *fScrap);
    EXPECT_TRUE(fEntry->DragDrop(Row(2), *fScrap));
    EXPECT_EQ(area.GetDropTargetRow(), 0);
    EXPECT_EQ(DropRow(), 2);   // the row dropped on, until the next drag enters
    fEntry->DragOver(Row(1), *fScrap);
    EXPECT_EQ(DropRow(), 1);
    fEntry->DragLeave();
    EXPECT_EQ(DropRow(), -1);

    // Outside the list: the action mask becomes 0.
    const VRect rect = fTree->GetViewRect(-1);
    const VPoint outside{rect.x + rect.width + 5, rect.y + 5};
    uint32_t actions = 2;
    fTree->DragEnterList();
    fTree->DragOverList(outside, actions);
    EXPECT_EQ(actions, 0u);
    actions = 2;
    fTree->DragOverList(Row(1), actions);
    EXPECT_EQ(actions, 2u);
    fTree->ReceiveDropOnList(outside, actions);
    EXPECT_EQ(actions, 0u);
    EXPECT_EQ(DropRow(), -1);
}

// The data entry's help tip over the list is the whole text of an item its
// row cuts; over a text that fits the object's own tip (none here) shows.
TEST_F(HierarchicalListDrops, TheTipOverARowIsTheTextItsRowCuts)
{
    VTree* list = fTree->GetTreeViewArea()->GetTreeSource();
    ASSERT_NE(list, nullptr);
    list->GetChildAt(1)->fText = VString("Bread baked this morning in the oven at the corner of the street");
    fEntry->Synchronize();
    VString tip;
    const int32_t breadRow = fTree->GetTreeViewArea()->GetItemPosition(list->GetChildAt(1));
    // The touched list is drawn again before its rows are hovered.
    VImageGraphicContext image(400, 300);
    fTree->DoPaint(image, false);
    fTree->DoMouseHover(Row(breadRow));
    fTree->GetTipText(tip, nullptr);
    EXPECT_EQ(tip.ToStdString(), "Bread baked this morning in the oven at the corner of the street");
    fTree->DoMouseHover(Row(1));
    fTree->GetTipText(tip, nullptr);
    EXPECT_EQ(tip.ToStdString(), "");
}
