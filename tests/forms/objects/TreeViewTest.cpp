// The hierarchical list view: per-view collapsed and selected states, the
// row layout, drawing into the recording context, clicks, keys and
// type-ahead with the events in their order, lists nested deeper than any
// stack, and the selection recorded on a list before a view showed it.
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <fstream>

#include <cstdio>
#include <string>
#include <vector>

#include "forms/actions/V8ZActionManager.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/objects/framed/VTreeViewArea.h"
#include "platform/core/VPictureValue.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VTickClock.h"

using namespace ovak;

namespace {

constexpr uint16_t kBackspace = 51, kPageDown = 121, kPageUp = 116, kEnd = 119, kHome = 115, kLeft = 123, kRight = 124,
                   kDown = 125, kUp = 126;

struct Recorder : ITreeViewAreaOwner {
    std::vector<int32_t> fEvents;
    int32_t fTouches = 0;
    void TreeViewReportEvent(int32_t inEvent) override { fEvents.push_back(inEvent); }
    void TreeViewTouched() override { ++fTouches; }
    std::vector<int32_t> Take() { return std::exchange(fEvents, {}); }
};

// "Apple", "Banana" (children "Berry", "Blue", shown at first), "Cherry",
// "Date": six items, the item references 1 to 6 in list order.
VRefPtr<VTree> MakeFruit()
{
    VRefPtr<VTree> list = AdoptRef(new VTree);
    list->NewChild(VString("Apple"), 0, nullptr)->SetTreeItemRef(1);
    VTreeItem* banana = list->NewChild(VString("Banana"), 0, nullptr);
    banana->SetTreeItemRef(2);
    banana->SetCollapsedByDefault(false);
    VRefPtr<VTree> children = AdoptRef(new VTree);
    children->NewChild(VString("Berry"), 0, nullptr)->SetTreeItemRef(3);
    children->NewChild(VString("Blue"), 0, nullptr)->SetTreeItemRef(4);
    banana->SetChildren(children.Get());
    list->NewChild(VString("Cherry"), 0, nullptr)->SetTreeItemRef(5);
    list->NewChild(VString("Date"), 0, nullptr)->SetTreeItemRef(6);
    return list;
}

std::vector<std::string> SelectedTexts(VTreeViewArea& inArea)
{
    std::vector<std::string> texts;
    VTreeViewSelectionIterator it(&inArea);
    for (VTreeItem* item = it.First(); it != it.End(); item = it.Next())
        texts.push_back(item->GetText().ToStdString());
    return texts;
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fList = MakeFruit();
        fView.SetBounds({0, 0, 200, 5 * 18}, false);
        Area().SetOwner(&fOwner);
        Area().SetTreeSource(fList.Get());
        fView.Synchronize();
    }
    VTreeViewArea& Area() { return *fView.GetArea(); }
    // A click at the middle of a row's text (or of its box).
    void ClickRow(int32_t inRow, uint32_t inModifiers = 0, bool inOnBox = false)
    {
        VTreeViewRectContext row;
        ASSERT_TRUE(Area().ComputeRectContext(inRow, row));
        const VRect& r = inOnBox ? row.fBoxRect : row.fTextArea;
        VMouseInfo info;
        info.fModifiers = inModifiers;
        (void)Area().DoMouseDown({r.x + 4, r.y + r.height / 2}, info);
    }
    void Key(uint16_t inCode, uint32_t inModifiers = 0, const char* inText = "")
    {
        VKeyEvent key(kEventSub_KeyDown, VWindow(), fClock.Get(), VString(inText), inCode, inModifiers);
        (void)fView.DoKeyDown(key);
    }

    VManualTickClock fClock{1000};
    VRefPtr<VTree> fList;
    VTreeView fView{true, false};
    Recorder fOwner;
};

}   // namespace

TEST(TreeViewState, CollapsedEntriesExistOnlyWhereTheViewDiffersFromTheDefault)
{
    VTreeItem item;
    item.SetCollapsedByDefault(true);
    VTreeViewStateManager state;
    state.SetItemCollapsed(&item, true);
    EXPECT_EQ(state.GetEntryCount(), 0u);
    state.SetItemCollapsed(&item, false);
    EXPECT_EQ(state.GetEntryCount(), 1u);
    EXPECT_FALSE(state.IsItemCollapsed(&item));
    state.SetItemCollapsed(&item, true);
    EXPECT_EQ(state.GetEntryCount(), 0u);
    EXPECT_TRUE(state.IsItemCollapsed(&item));
}

TEST(TreeViewState, SelectionKeepsItsOrderAndHonoursMultiSelection)
{
    VRefPtr<VTree> list = MakeFruit();
    const VTreeItem* a = list->GetChildAt(0);
    const VTreeItem* c = list->GetChildAt(2);
    VTreeViewSelectionManager selection;
    selection.SetItemSelected(a, true);
    selection.SetItemSelected(c, true);
    EXPECT_EQ(selection.GetSelectedItemCount(), 1);   // multi-selection off
    selection.SetItemSelected(c, true);
    EXPECT_EQ(selection.GetSelectedItemCount(), 1);
    EXPECT_EQ(selection.GetLastSelectedTreeItem(), c);
    selection.SetMultiSelection(true);
    selection.SetItemSelected(a, true);
    selection.SetItemSelected(c, true);   // moves to the end
    EXPECT_EQ(selection.GetSelectedItemRef(1), 1);
    EXPECT_EQ(selection.GetLastSelectedItemRef(), 5);
    selection.ToggleItemSelection(a);
    EXPECT_EQ(selection.GetSelectedItemCount(), 1);
    selection.SetItemSelected(nullptr, true);
    EXPECT_EQ(selection.GetSelectedTreeItem(0), nullptr);
    EXPECT_EQ(selection.GetSelectedTreeItem(2), nullptr);
    // An iterator without an area counts nothing; End equals First.
    VTreeViewSelectionIterator none(nullptr);
    EXPECT_EQ(none.GetSelectedItemCount(), 0);
    EXPECT_EQ(none.First(), none.End().Current());
}

TEST_F(TreeViewTest, TwoViewsOfOneListKeepTheirOwnStatesThroughListChanges)
{
    VTreeView other(true, false);
    other.SetBounds({0, 0, 200, 90}, false);
    VTreeViewArea& second = *other.GetArea();
    second.SetTreeSource(fList.Get());
    second.GetSelection().SetMultiSelection(true);
    Area().GetSelection().SetMultiSelection(true);

    const VTreeItem* banana = Area().GetItemByTreeItemRef(2);
    Area().SetItemCollapsed(banana, true);
    EXPECT_EQ(Area().CountItems(false), 4);
    EXPECT_EQ(second.CountItems(false), 6);
    EXPECT_EQ(Area().CountItems(true), 6);
    Area().GetSelection().SetItemSelected(Area().GetItemByTreeItemRef(6), true);
    Area().GetSelection().SetItemSelected(Area().GetItemByTreeItemRef(1), true);
    Area().GetSelection().SetItemSelected(Area().GetItemByTreeItemRef(5), true);
    second.GetSelection().SetItemSelected(second.GetItemByTreeItemRef(4), true);
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Date", "Apple", "Cherry"}));
    EXPECT_EQ(SelectedTexts(second), (std::vector<std::string>{"Blue"}));

    // Items added in front move every item in memory: states follow them.
    auto& items = fList->GetItems();
    VTreeItem fresh;
    fresh.fText = VString("Avocado");
    items.insert(items.begin(), std::move(fresh));
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Date", "Apple", "Cherry"}));
    EXPECT_TRUE(Area().IsItemCollapsed(Area().GetItemByTreeItemRef(2)));
    EXPECT_EQ(Area().GetItemPosition(Area().GetItemByTreeItemRef(5)), 4);
    EXPECT_EQ(second.GetItemPosition(second.GetItemByTreeItemRef(5)), 6);

    // A detached item leaves both selections; the others keep their order.
    auto& again = fList->GetItems();
    again.erase(again.begin() + 1);   // "Apple"
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Date", "Cherry"}));
    fList->GetChildAt(1)->GetChildren()->GetItems().pop_back();   // "Blue"
    EXPECT_TRUE(SelectedTexts(second).empty());

    // The list emptied: nothing selected, nothing collapsed, no rows.
    fList->MakeEmpty();
    EXPECT_TRUE(SelectedTexts(Area()).empty());
    EXPECT_EQ(Area().GetCollapseState().GetEntryCount(), 0u);
    EXPECT_EQ(Area().CountItems(false), 0);
    // The view detached from its list.
    second.SetTreeSource(nullptr);
    EXPECT_EQ(second.CountItems(false), 0);
    EXPECT_EQ(second.GetItemByPosition(1), nullptr);
}

TEST_F(TreeViewTest, ASelectionRecordedOnTheListIsAppliedWhenAViewAttaches)
{
    VRefPtr<VTree> list = MakeFruit();
    list->GetPendingSelectionByRef() = {6};
    list->GetPendingSelectionByPosition() = {-1, 3};   // the third item in list order: "Berry"
    list->GetProperties().fMultipleSelection = true;
    list->GetProperties().fMultipleSet = true;
    VTreeView view(true, false);
    view.GetArea()->SetTreeSource(list.Get());
    EXPECT_EQ(SelectedTexts(*view.GetArea()), (std::vector<std::string>{"Date", "Berry"}));
    EXPECT_TRUE(list->GetPendingSelectionByRef().empty());
    EXPECT_TRUE(list->GetPendingSelectionByPosition().empty());
}

TEST_F(TreeViewTest, RowsAreLaidOutByLevelAndDrawnCutAtTheirFirstReturn)
{
    // With a parent among the rows: indent 15, a 16-point box.
    VTreeViewRectContext berry;
    ASSERT_TRUE(Area().ComputeRectContext(3, berry));
    EXPECT_EQ(berry.fLevel, 1);
    EXPECT_EQ(berry.fBoxRect.x, 15);
    EXPECT_EQ(berry.fBoxRect.width, 16);
    EXPECT_EQ(berry.fRowRect.y, 2 * 18);
    EXPECT_TRUE(berry.fFirst);
    VTreeViewRectContext blue;
    ASSERT_TRUE(Area().ComputeRectContext(4, blue));
    EXPECT_TRUE(blue.fLast);
    // A flat list: indent 3, no box.
    VRefPtr<VTree> flat = AdoptRef(new VTree);
    flat->NewChild(VString("One\rTwo"), 0, nullptr);
    flat->NewChild(VString("Three"), 0, nullptr);
    Area().SetTreeSource(flat.Get());
    VTreeViewRectContext one;
    ASSERT_TRUE(Area().ComputeRectContext(1, one));
    EXPECT_EQ(one.fBoxRect.width, 0);
    EXPECT_EQ(Area().GetIndent(), 3);
    // The row height never goes below the list's minimum.
    Area().SetLineHeight(10);
    EXPECT_EQ(Area().GetLineHeight(), 18);
    // A click on the boundary of two rows belongs to the upper one.
    EXPECT_EQ(Area().GetRowForClic(18), 1);
    EXPECT_EQ(Area().GetRowForClic(18.5), 2);
    EXPECT_EQ(Area().GetRowForClic(40), 0);
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));
    const std::string drawn = log.GetLog();
    EXPECT_NE(drawn.find("\"One\""), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Two"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\"Three\""), std::string::npos) << drawn;
}

TEST_F(TreeViewTest, OnlyTheVisibleRowsAreDrawnAtTheScrolledPosition)
{
    VRefPtr<VTree> many = AdoptRef(new VTree);
    for (int i = 1; i <= 100; ++i)
        many->NewChild(VString(("Item " + std::to_string(i)).c_str()), 0, nullptr);
    Area().SetTreeSource(many.Get());
    fView.Synchronize();
    Key(kPageDown);
    Key(kPageDown);
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));
    const std::string drawn = log.GetLog();
    EXPECT_EQ(fView.GetScrollPos().y, 2 * 5 * 18);
    EXPECT_NE(drawn.find("\"Item 11\""), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\"Item 15\""), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("\"Item 10\""), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("\"Item 16\""), std::string::npos) << drawn;
    Key(kEnd);
    EXPECT_EQ(fView.GetScrollPos().y, 95 * 18);
    Key(kHome);
    EXPECT_EQ(fView.GetScrollPos().y, 0);
    Key(kPageDown);
    Key(kPageUp);
    EXPECT_EQ(fView.GetScrollPos().y, 0);
}

TEST_F(TreeViewTest, ClicksSelectRangesToggleAndExpandWithTheirEvents)
{
    Area().GetSelection().SetMultiSelection(true);
    ClickRow(1);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 4}));
    fClock.Advance(60);
    ClickRow(1);   // the same single selection: no change
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{4}));
    fClock.Advance(60);
    // Shift: from the clicked row to the anchor, the anchor last.
    ClickRow(4, kModifier_Shift);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 4}));
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Blue", "Berry", "Banana", "Apple"}));
    fClock.Advance(60);
    ClickRow(3, kModifier_Command);
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Blue", "Banana", "Apple"}));
    fOwner.Take();
    fClock.Advance(60);
    // The box collapses, then expands.
    ClickRow(2, 0, true);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{44, 31, 4}));
    EXPECT_EQ(Area().CountItems(false), 4);
    fClock.Advance(60);
    ClickRow(2, 0, true);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{43, 4}));
    EXPECT_EQ(Area().CountItems(false), 6);
    // A second click within the double-click time is a double click.
    fClock.Advance(60);
    ClickRow(5);
    fClock.Advance(10);
    ClickRow(5);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 4, 13}));
    // Below the last row: the selection is cleared.
    VMouseInfo info;
    (void)Area().DoMouseDown({50, 6 * 18 + 5}, info);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 4}));
    EXPECT_EQ(Area().GetSelection().GetSelectedItemCount(), 0);
    (void)Area().DoMouseDown({50, 6 * 18 + 5}, info);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{4}));
}

TEST_F(TreeViewTest, ArrowsMoveAndFlipAndDeleteReportsItsAction)
{
    Key(kBackspace);   // nothing selected: no event
    EXPECT_TRUE(fOwner.Take().empty());
    ClickRow(1);
    fOwner.Take();
    Key(kDown);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{4, 31}));
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Banana"}));
    Key(kLeft);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{4, 44}));
    EXPECT_EQ(Area().CountItems(false), 4);
    Key(kRight);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{4, 43}));
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Banana"}));   // neither moves the selection
    Key(kUp);
    Key(kUp);   // at the top: nothing more
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{4, 31}));
    Key(kBackspace);
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{58}));
}

TEST_F(TreeViewTest, TypeAheadJoinsLettersWithinHalfASecond)
{
    ClickRow(1);
    fOwner.Take();
    Key(0, 0, "b");   // the next item after "Apple" beginning with "b"
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Banana"}));
    fClock.Advance(10);
    Key(0, 0, "e");   // "be": "Banana" does not begin with it, "Berry" does
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Berry"}));
    fClock.Advance(10);
    Key(0, 0, "r");   // "ber": the selected item still begins with it
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Berry"}));
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 31}));
    fClock.Advance(31);   // a pause: "b" alone again, from "Berry" on
    Key(0, 0, "b");
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Blue"}));
    fClock.Advance(40);
    Key(0, 0, "b");   // wraps around to "Banana"
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Banana"}));
    fClock.Advance(5);
    Key(0, 0, "x");   // "bx" matches nothing: the selection stays, the prefix restarts
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Banana"}));
    Key(0, 0, "d");
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Date"}));
}

TEST_F(TreeViewTest, ListsDeeperThanAnyStackAreCountedDrawnAndSearched)
{
    // 300,000 levels, one item each, the deepest with reference 7.
    constexpr int kDepth = 300000;
    VRefPtr<VTree> deep = AdoptRef(new VTree);
    VTree* level = deep.Get();
    for (int i = 0; i < kDepth; ++i) {
        VTreeItem* item = level->NewChild(VString("Deep"), 0, nullptr);
        if (i == kDepth - 1) {
            item->SetTreeItemRef(7);
            break;
        }
        VRefPtr<VTree> child = AdoptRef(new VTree);
        item->SetChildren(child.Get());
        item->SetCollapsedByDefault(false);
        level = child.Get();
    }
    Area().SetTreeSource(deep.Get());
    EXPECT_EQ(Area().CountItems(true), kDepth);
    EXPECT_EQ(Area().CountItems(false), kDepth);
    VTreeItem* last = Area().GetItemByTreeItemRef(7);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Area().GetItemPosition(last), kDepth);
    EXPECT_EQ(Area().GetItemLevel(kDepth), kDepth - 1);
    Area().SetItemCollapsed(Area().GetItemByPosition(2), true);
    EXPECT_EQ(Area().CountItems(false), 2);
    Area().MakeItemVisible(last);
    EXPECT_EQ(Area().CountItems(false), kDepth);
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));
    EXPECT_NE(log.GetLog().find("\"Deep\""), std::string::npos);
    Area().SetTreeSource(nullptr);
    deep = VRefPtr<VTree>();   // freed without recursion
}

namespace {

// An owner whose in-place edits go through a positional entry filter.
struct FilteringRecorder : Recorder {
    std::unique_ptr<V8ZTextFilterDelegate> TreeViewCreateFilterDelegate() override
    {
        auto delegate = std::make_unique<V8ZTextFilterDelegate>();
        (void)delegate->SetEntryFilter(VString("&9###-##"), nullptr, 2);
        return delegate;
    }
};

}   // namespace

TEST_F(TreeViewTest, ASlowClickEditsInPlaceAndStoresTheRawText)
{
    constexpr uint16_t kReturn = 36, kEscape = 53;
    FilteringRecorder owner;
    Area().SetOwner(&owner);
    VRefPtr<VTree> codes = AdoptRef(new VTree);
    codes->NewChild(VString("12345"), 0, nullptr)->fEditable = true;
    codes->NewChild(VString("fixed"), 0, nullptr);
    codes->GetProperties().fEditable = true;
    Area().SetTreeSource(codes.Get());

    ClickRow(1);   // selects
    fClock.Advance(60);
    ClickRow(1);   // slow second click on the selected item: an edit is pending
    EXPECT_TRUE(Area().IsEditPending());
    fClock.Advance(10);
    Area().DoFormObjectDoIdle();   // not before the double-click time
    EXPECT_FALSE(Area().IsEditInProgress());
    fClock.Advance(30);
    Area().DoFormObjectDoIdle();
    ASSERT_TRUE(Area().IsEditInProgress());
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "123-45");
    owner.Take();
    Key(kBackspace);
    Key(kBackspace);
    Key(0, 0, "9");
    Key(0, 0, "8");
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "123-98");
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));
    EXPECT_NE(log.GetLog().find("\"123-98\""), std::string::npos) << log.GetLog();
    Key(kReturn);
    EXPECT_FALSE(Area().IsEditInProgress());
    EXPECT_EQ(owner.Take(), (std::vector<int32_t>{45, 45, 45, 45, 20}));
    EXPECT_EQ(codes->GetChildAt(0)->GetText().ToStdString(), "12398");

    // Escape cancels: nothing stored, no event 20.
    Area().BeginEdit(Area().GetItemByPosition(1));
    Key(0, 0, "1");
    Key(kEscape);
    EXPECT_EQ(codes->GetChildAt(0)->GetText().ToStdString(), "12398");
    EXPECT_EQ(owner.Take(), (std::vector<int32_t>{45}));

    // A quick second click, a double click or an item that is not editable
    // starts no edit.
    fClock.Advance(60);
    ClickRow(2);
    fClock.Advance(60);
    ClickRow(2);
    EXPECT_FALSE(Area().IsEditPending());
    fClock.Advance(60);
    ClickRow(1);
    fClock.Advance(10);
    ClickRow(1);
    EXPECT_FALSE(Area().IsEditPending());
    Area().SetOwner(&fOwner);
}

TEST_F(TreeViewTest, LookupsWorkOnTheListAloneOrAsItsViewShowsIt)
{
    VRefPtr<VTree> list = MakeFruit();
    list->GetChildAt(1)->SetCollapsedByDefault(true);   // "Banana" hides "Berry" and "Blue" by default
    struct Case {
        int32_t fPosition;
        bool fUseDefaultState;
        const char* fText;   // null: none
    };
    const Case cases[] = {{1, false, "Apple"}, {3, false, "Berry"}, {6, false, "Date"}, {7, false, nullptr},
                          {0, false, nullptr}, {3, true, "Cherry"}, {4, true, "Date"},  {5, true, nullptr}};
    for (const Case& c : cases) {
        const VTreeItem* item = VTreeTools::ND_GetItemByPosition(list.Get(), c.fPosition, c.fUseDefaultState);
        EXPECT_EQ(item != nullptr ? item->GetText().ToStdString() : std::string("none"),
                  c.fText != nullptr ? c.fText : "none")
            << c.fPosition << " " << c.fUseDefaultState;
        if (item != nullptr) {
            EXPECT_EQ(VTreeTools::ND_GetItemPosition(list.Get(), item, c.fUseDefaultState), c.fPosition);
        }
    }
    EXPECT_EQ(VTreeTools::ND_CountItems(list.Get(), true), 6);
    EXPECT_EQ(VTreeTools::ND_CountItems(list.Get(), false), 4);
    // No view shows the list: the top level counts, a selection is recorded on the list.
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list.Get(), false, nullptr), nullptr);
    EXPECT_EQ(VTreeTools::DD_UsingState_GetItemCount(list.Get(), false, nullptr), 4);
    VTreeTools::DD_SelectItem(list.Get(), VTreeTools::ND_GetItemByTreeItemRef(list.Get(), 4), false, nullptr, true);
    EXPECT_EQ(list->GetPendingSelectionByRef(), std::vector<int32_t>{4});
    EXPECT_EQ(VTreeTools::DD_GetSelectedItemCount(list.Get(), false, nullptr), 0);
    // A view shows it: its rows and its selection, the recorded one applied.
    VTreeView view(true, false);
    view.GetArea()->SetTreeSource(list.Get());
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list.Get(), false, nullptr), view.GetArea());
    EXPECT_EQ(VTreeTools::DD_UsingState_GetItemCount(list.Get(), false, nullptr), 4);   // "Banana" collapsed
    EXPECT_EQ(VTreeTools::DD_GetSelectedItemCount(list.Get(), false, nullptr), 1);
    EXPECT_EQ(VTreeTools::DD_GetNthSelectedItem(list.Get(), 1, false, nullptr)->GetText().ToStdString(), "Blue");
    VTreeItem* banana = VTreeTools::ND_GetItemByTreeItemRef(list.Get(), 2);
    VTreeTools::DD_SetItemCollapsed(list.Get(), banana, false, false, nullptr);
    EXPECT_FALSE(VTreeTools::DD_IsItemCollapsed(list.Get(), banana, false, nullptr));
    EXPECT_TRUE(banana->IsCollapsedByDefault());   // only this view expanded it
    EXPECT_EQ(VTreeTools::DD_UsingState_GetItemByPosition(list.Get(), 3, false, nullptr)->GetText().ToStdString(),
              "Berry");
    EXPECT_EQ(VTreeTools::DD_UsingState_GetItemPosition(list.Get(), list->GetChildAt(3), false, nullptr), 6);
    // Only the views of the given form count when asked so.
    EXPECT_EQ(VTreeTools::GetDefaultDisplayLink(list.Get(), true, nullptr), nullptr);
}

// Items found by their object pointer and custom X value, by their place
// among the list's own items; ancestors made visible by default; the n-th
// top-level item added to the view's selection; the item its view shows at
// a window height, scrolled or not.
TEST_F(TreeViewTest, ItemsAreFoundByDataAndByTheRowAtAWindowHeight)
{
    int tag = 0, other = 0;
    VTree* berries = fList->GetChildAt(1)->GetChildren();
    berries->GetChildAt(0)->fObject = &tag;
    berries->GetChildAt(1)->fObject = &tag;
    VTreeCustomData::SetCustomDataX(berries->GetChildAt(1), 7);
    fList->GetChildAt(3)->fObject = &tag;
    VTreeCustomData::SetCustomDataX(fList->GetChildAt(3), 7);
    struct Case {
        const void* fData;
        int32_t fX;
        bool fWildcard;
        const char* fText;
    };
    const Case cases[] = {{&tag, 7, false, "Blue"},
                          {&tag, 0, false, "Berry"},
                          {&tag, VTreeTools::kAnyX, true, "Berry"},
                          {&tag, VTreeTools::kAnyX, false, nullptr},
                          {&other, VTreeTools::kAnyX, true, nullptr},
                          {&tag, 9, false, nullptr}};
    for (const Case& c : cases) {
        const VTreeItem* item = VTreeTools::ND_GetItemByXAndData(fList.Get(), c.fData, c.fX, c.fWildcard);
        EXPECT_EQ(item != nullptr ? item->GetText().ToStdString() : std::string("none"),
                  c.fText != nullptr ? c.fText : "none")
            << c.fX << " " << c.fWildcard;
    }
    EXPECT_EQ(VTreeTools::ND_GetItemByAnonymousData(fList.Get(), &tag)->GetText().ToStdString(), "Berry");
    EXPECT_EQ(VTreeTools::ND_GetItemByAnonymousData(fList.Get(), &other), nullptr);
    EXPECT_EQ(VTreeTools::ND_GetItemDirectChildPosition(fList.Get(), fList->GetChildAt(3)), 4);
    EXPECT_EQ(VTreeTools::ND_GetItemDirectChildPosition(fList.Get(), berries->GetChildAt(0)), 0);
    EXPECT_EQ(VTreeTools::ND_GetItemByAnonymousData(nullptr, &tag), nullptr);

    fList->GetChildAt(1)->SetCollapsedByDefault(true);
    VTreeTools::ND_MakeItemVisible(fList.Get(), berries->GetChildAt(1));
    EXPECT_FALSE(fList->GetChildAt(1)->IsCollapsedByDefault());

    const int32_t reference = fList->GetTreeRef();
    Area().GetSelection().SetMultiSelection(true);
    VTreeTools::DD_SelectNthItem(reference, 3, false, nullptr);
    VTreeTools::DD_SelectNthItem(reference, 5, false, nullptr);   // no fifth top-level item
    VTreeTools::DD_SelectNthItem(reference, 1, false, nullptr);
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Cherry", "Apple"}));

    // The view sits 100 points down its window; rows of 18.
    fView.SetBounds({0, 100, 200, 5 * 18}, false);
    VTreeViewRectContext row;
    VTreeItem* item = VTreeTools::DD_GetItemForClicInWindow(fList.Get(), 100 + 18 + 9, false, nullptr, &row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetText().ToStdString(), "Banana");
    EXPECT_EQ(row.fRow, 2);
    EXPECT_EQ(VTreeTools::DD_GetItemForClicInWindow(fList.Get(), 50, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(
        VTreeTools::DD_GetItemForClicInWindow(fList.Get(), 100 + 9, false, nullptr, nullptr)->GetText().ToStdString(),
        "Apple");
    fView.Scroll(2, 0, 1);   // one row down: the top row shows the second item
    item = VTreeTools::DD_GetItemForClicInWindow(fList.Get(), 100 + 9, false, nullptr, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetText().ToStdString(), "Banana");
}

// Edit actions: on an edit in progress they work on its text (all of it
// once selected) with event 45 and a history for undo and redo; without
// one, select all selects the displayed items and clear reports 58. The
// states follow: cut and copy need a selection, paste text to paste.
TEST_F(TreeViewTest, EditActionsWorkOnTheEditedTextOrOnTheItems)
{
    VPasteboard::Get().Clear();
    auto states = [&]() {
        V8ZActionUIStateCollection collection;
        for (const char* name : {"cut", "copy", "paste", "clear", "selectAll"})
            (void)collection.Insert(VString(name));
        (void)Area().DoFormObjectComputeActionState(collection, nullptr);
        std::string enabled;
        for (const char* name : {"cut", "copy", "paste", "clear", "selectAll"})
            enabled += collection.GetActionState(VString(name)).IsEnabled() ? "1" : "0";
        return enabled;
    };
    // No edit: nothing selected yet, then every displayed item.
    Area().GetSelection().SetMultiSelection(true);
    EXPECT_EQ(states(), "00000");
    EXPECT_FALSE(Area().DoFormObjectCopy());
    EXPECT_TRUE(Area().DoFormObjectSelectAll());
    EXPECT_EQ(SelectedTexts(Area()), (std::vector<std::string>{"Apple", "Banana", "Berry", "Blue", "Cherry", "Date"}));
    EXPECT_EQ(states(), "00010");
    fOwner.Take();
    EXPECT_TRUE(Area().DoFormObjectClear());
    EXPECT_EQ(fOwner.Take(), std::vector<int32_t>{58});

    // An edit of "Cherry".
    Area().BeginEdit(Area().GetItemByPosition(5));
    int32_t start = 0, end = 0;
    ASSERT_TRUE(Area().GetEditSelection(start, end));
    EXPECT_EQ(start, end);
    EXPECT_EQ(states(), "00011");   // nothing selected, nothing to paste
    EXPECT_TRUE(Area().DoFormObjectSelectAll());
    ASSERT_TRUE(Area().GetEditSelection(start, end));
    EXPECT_EQ(end - start, 6);
    EXPECT_EQ(states(), "11011");
    EXPECT_TRUE(Area().DoFormObjectCut());
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "");
    EXPECT_EQ(states(), "00111");
    VString text;
    ASSERT_TRUE(VPasteboard::Get().GetText(text));
    EXPECT_EQ(text.ToStdString(), "Cherry");
    EXPECT_TRUE(Area().DoFormObjectPaste());
    EXPECT_TRUE(Area().DoFormObjectPaste());
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "CherryCherry");
    EXPECT_TRUE(Area().DoFormObjectUndo());
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "Cherry");
    EXPECT_TRUE(Area().DoFormObjectRedo());
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "CherryCherry");
    EXPECT_TRUE(Area().DoFormObjectClear());
    EXPECT_EQ(Area().GetEditedText().ToStdString(), "");
    EXPECT_TRUE(Area().DoFormObjectUndo());
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{45, 45, 45, 45, 45, 45, 45}));
    Area().StopEdit(false);
    EXPECT_EQ(fList->GetChildAt(2)->GetText().ToStdString(), "CherryCherry");
    EXPECT_FALSE(Area().GetEditSelection(start, end));
}

// An item's additional text is drawn right-aligned and narrows its main
// text by its width and 3 points; a separator item draws a line instead
// of its text.
TEST_F(TreeViewTest, AdditionalTextsAndSeparatorsAreDrawnInTheirRows)
{
    VRefPtr<VTree> flat = AdoptRef(new VTree);
    VTreeItem* main = flat->NewChild(VString("Main"), 0, nullptr);
    (void)main->GetOrCreateCustomData()->SetString(VValueBag::StKey("8Z_additional_text"), VString("99 items"));
    (void)flat->NewChild(VString("-"), 0, nullptr)
        ->GetOrCreateCustomData()
        ->SetLong(VValueBag::StKey("8Z_separator"), 1);
    (void)flat->NewChild(VString("Other"), 0, nullptr);
    Area().SetTreeSource(flat.Get());
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));
    auto widthOf = [&](const std::string& inQuoted) {
        for (const std::string& line : log.GetLines()) {
            if (line.rfind("text-box ", 0) != 0 || line.find(inQuoted) == std::string::npos)
                continue;
            double x = 0, y = 0, w = -1, h = 0;
            if (std::sscanf(line.c_str(), "text-box %lf,%lf,%lf,%lf", &x, &y, &w, &h) == 4)
                return w;
        }
        return -1.0;
    };
    const double area = widthOf("\"99 items\"");
    const double mainWidth = widthOf("\"Main\"");
    ASSERT_GT(area, 0) << log.GetLog();
    EXPECT_GT(mainWidth, 0);
    EXPECT_LT(mainWidth, area - 3);   // the additional text's room is kept free
    EXPECT_DOUBLE_EQ(widthOf("\"Other\""), area);
    EXPECT_EQ(widthOf("\"-\""), -1.0);   // the separator shows no text...
    // ... but a line at the middle of its row (the second: 18 to 36).
    bool line = false;
    for (const std::string& entry : log.GetLines())
        line = line || (entry.rfind("line ", 0) == 0 && entry.find(",27.5 ") != std::string::npos);
    EXPECT_TRUE(line) << log.GetLog();
}

// An item's icon picture takes its own width after the box, centred in
// its row, and the text starts after it; other rows keep their place.
TEST_F(TreeViewTest, IconPicturesAreDrawnBeforeTheirTexts)
{
    std::ifstream file(std::string(OVAK_SOURCE_DIR) + "/app_resources/Images/Colors/Color_4.png", std::ios::binary);
    const std::vector<char> png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty());
    auto picture = std::make_shared<VPicture>();
    ASSERT_EQ(picture->FromPtr(png.data(), png.size(), VString(".png")), VE_OK);
    VRefPtr<VTree> flat = AdoptRef(new VTree);
    flat->NewChild(VString("Pic"), 0, nullptr)->SetPictureIcon(std::shared_ptr<const VPicture>(picture));
    (void)flat->NewChild(VString("Plain"), 0, nullptr);
    Area().SetTreeSource(flat.Get());
    VTreeViewRectContext pic, plain;
    ASSERT_TRUE(Area().ComputeRectContext(1, pic));
    ASSERT_TRUE(Area().ComputeRectContext(2, plain));
    EXPECT_EQ(pic.fIconRect.width, 16);
    EXPECT_EQ(pic.fIconRect.height, 16);
    EXPECT_EQ(pic.fIconRect.y, 1);   // (18 - 16) / 2
    EXPECT_EQ(pic.fTextArea.x, plain.fTextArea.x + 16);
    EXPECT_EQ(plain.fIconRect.width, 0);
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));
    int images = 0;
    for (const std::string& line : log.GetLines())
        images += line.rfind("image ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(images, 1) << log.GetLog();
}

// With a horizontal scroll bar the rows are as wide as the widest top-level
// text (the frame's width at least); without one, as wide as the frame.
TEST_F(TreeViewTest, AHorizontalBarWidensTheRowsToTheWidestText)
{
    VRefPtr<VTree> list = AdoptRef(new VTree);
    list->NewChild(VString("A text far too long to fit into this narrow list"), 0, nullptr);
    list->NewChild(VString("Short"), 0, nullptr);
    VTreeView view(true, true);
    view.SetBounds({0, 0, 120, 5 * 18}, false);
    view.GetArea()->SetTreeSource(list.Get());
    view.Synchronize();
    view.GetArea()->ComputeVirtualSize();
    VTreeViewRectContext row;
    ASSERT_TRUE(view.GetArea()->ComputeRectContext(1, row));
    const double wide = view.GetArea()->GetBounds().width;
    EXPECT_GT(wide, 200);
    // The short texts only: the frame's width.
    list->GetChildAt(0)->fText = VString("Tiny");
    view.GetArea()->ComputeVirtualSize();
    EXPECT_LT(view.GetArea()->GetBounds().width, wide);
    EXPECT_LE(view.GetArea()->GetBounds().width, 120);
    // Without the bar, as wide as the frame.
    list->GetChildAt(0)->fText = VString("A text far too long to fit into this narrow list");
    Area().SetTreeSource(list.Get());
    Area().ComputeVirtualSize();
    EXPECT_LE(Area().GetBounds().width, 200);
}

// A drag held near the bottom of the rows scrolls them after the delay,
// one row at a time at the edge and more past it; leaving stops it.
TEST_F(TreeViewTest, ADragHeldNearTheEdgeScrollsTheRows)
{
    VRefPtr<VTree> list = AdoptRef(new VTree);
    for (int i = 1; i <= 30; ++i)
        (void)list->NewChild(VString(("Item " + std::to_string(i)).c_str()), 0, nullptr);
    Area().SetTreeSource(list.Get());
    fView.Synchronize();
    const double bottom = fView.GetVisibleRect().height;
    uint32_t actions = 1;
    Area().DoFormObjectDragEnter();
    Area().DoFormObjectDragOver({20, bottom - 2}, actions);
    EXPECT_EQ(Area().GetScrollY(), 0);   // the delay first
    fClock.Advance(10);
    Area().DoFormObjectDragOver({20, bottom - 2}, actions);
    EXPECT_EQ(Area().GetScrollY(), 18);
    fClock.Advance(3);
    Area().DoFormObjectDragOver({20, bottom + 30}, actions);   // past the rows: 4 at a time
    EXPECT_EQ(Area().GetScrollY(), 18 * 5);
    EXPECT_EQ(actions, 0u);   // outside the list: no drop there
    Area().DoFormObjectDragLeave();
    fClock.Advance(3);
    actions = 1;
    Area().DoFormObjectDragOver({20, 40}, actions);   // inside: no scrolling
    EXPECT_EQ(Area().GetScrollY(), 18 * 5);
}

// Presses of another button: an unselected item is selected (31, then 4),
// a selected one reports 4 or 13 and stays selected, empty space clears the
// selection (31, then 4); while editing, a press elsewhere ends the edit.
TEST_F(TreeViewTest, PressesOfAnotherButtonSelectOrReportTheirClick)
{
    auto rowPoint = [&](int32_t inRow) {
        VTreeViewRectContext row;
        EXPECT_TRUE(Area().ComputeRectContext(inRow, row));
        return VPoint{row.fTextArea.x + 4, row.fTextArea.y + row.fTextArea.height / 2};
    };
    fOwner.Take();
    Area().DoSecondaryMouseDown(rowPoint(3), false);
    EXPECT_EQ(SelectedTexts(Area()), std::vector<std::string>{"Berry"});
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 4}));
    Area().DoSecondaryMouseDown(rowPoint(3), true);
    EXPECT_EQ(SelectedTexts(Area()), std::vector<std::string>{"Berry"});
    EXPECT_EQ(fOwner.Take(), std::vector<int32_t>{13});
    Area().DoSecondaryMouseDown(VPoint{20, 5 * 18 + 40}, false);   // below the rows
    EXPECT_TRUE(SelectedTexts(Area()).empty());
    EXPECT_EQ(fOwner.Take(), (std::vector<int32_t>{31, 4}));
    Area().DoSecondaryMouseDown(VPoint{20, 5 * 18 + 40}, false);   // nothing selected: only the click
    EXPECT_EQ(fOwner.Take(), std::vector<int32_t>{4});
    Area().BeginEdit(Area().GetItemByPosition(1));
    Area().DoSecondaryMouseDown(rowPoint(1), false);
    EXPECT_TRUE(Area().IsEditInProgress());
    Area().DoSecondaryMouseDown(rowPoint(2), false);
    EXPECT_FALSE(Area().IsEditInProgress());
}

// The mouse over the rows: the hovered row and part are recorded (and the
// row drawn highlighted); the tip of a text is the whole text when its row
// cuts it, and there is none over a text that fits or over another part,
// unless the item has a tip of its own.
TEST_F(TreeViewTest, HoveringRecordsTheRowAndTipsShowTextsTheRowCuts)
{
    VRefPtr<VTree> list = AdoptRef(new VTree);
    list->NewChild(VString("A text far too long to fit into this narrow list"), 0, nullptr);
    list->NewChild(VString("Short"), 0, nullptr);
    Area().SetTreeSource(list.Get());
    fView.SetBounds({0, 0, 120, 5 * 18}, false);
    fView.Synchronize();
    VRecordingGraphicContext log;
    fView.Draw(log, VRegion(fView.GetLocalBounds()));   // hovering reads the rows drawn
    auto textPoint = [&](int32_t inRow) {
        VTreeViewRectContext row;
        EXPECT_TRUE(Area().ComputeRectContext(inRow, row));
        return VPoint{row.fTextArea.x + 10, row.fTextArea.y + row.fTextArea.height / 2};
    };
    const int32_t touches = fOwner.fTouches;
    Area().DoMouseMoved(textPoint(1));
    EXPECT_EQ(Area().GetHoveredRow(), 1);
    EXPECT_EQ(Area().GetHoveredPart(), VTreeViewArea::kPart_Text);
    EXPECT_GT(fOwner.fTouches, touches);   // redrawn
    VRect rect;
    VString tip;
    ASSERT_TRUE(Area().GetItemInfoForTips(textPoint(1), rect, tip));
    EXPECT_EQ(tip.ToStdString(), "A text far too long to fit into this narrow list");
    EXPECT_FALSE(Area().GetItemInfoForTips(textPoint(2), rect, tip));             // it fits
    EXPECT_FALSE(Area().GetItemInfoForTips(VPoint{10, 5 * 18 - 2}, rect, tip));   // no row
    // An item's own tip shows whether its text fits or not.
    for (int32_t row : {1, 2})
        (void)list->GetChildAt(size_t(row - 1))
            ->GetOrCreateCustomData()
            ->SetString(VValueBag::StKey("8Z_tip"), VString("Own tip"));
    fView.Draw(log, VRegion(fView.GetLocalBounds()));   // the touched list is drawn again
    for (int32_t row : {1, 2}) {
        ASSERT_TRUE(Area().GetItemInfoForTips(textPoint(row), rect, tip)) << row;
        EXPECT_EQ(tip.ToStdString(), "Own tip");
    }
    Area().DoMouseMoved(VPoint{10, 5 * 18 - 2});
    EXPECT_EQ(Area().GetHoveredRow(), 0);
    EXPECT_EQ(Area().GetHoveredPart(), VTreeViewArea::kPart_None);
}

// Hovering and tips read the rows last drawn: nothing before the first
// drawing nor after a scroll until the rows are drawn again, and nothing
// while the user drags the scroll bar's thumb.
TEST_F(TreeViewTest, HoveringReadsTheRowsLastDrawnAndRestsWhileScrolling)
{
    VRefPtr<VTree> many = AdoptRef(new VTree);
    for (int i = 1; i <= 40; ++i)
        many->NewChild(VString(("item " + std::to_string(i)).c_str()), 0, nullptr);
    Area().SetTreeSource(many.Get());
    fView.Synchronize();
    VRecordingGraphicContext log;
    auto draw = [&] { fView.Draw(log, VRegion(fView.GetLocalBounds())); };
    // The second row shown, in the area's coordinates.
    auto secondShown = [&] { return VPoint{40, fView.GetScrollPos().y + 18 + 9}; };
    Area().DoMouseMoved(secondShown());
    EXPECT_EQ(Area().GetHoveredRow(), 0);
    draw();
    EXPECT_EQ(Area().GetItemCacheSize(), 5u);
    Area().DoMouseMoved(secondShown());
    EXPECT_EQ(Area().GetHoveredRow(), 2);

    EXPECT_TRUE(fView.DoWheel(0, -1));
    const int32_t top = int32_t(fView.GetScrollPos().y / 18);
    ASSERT_GT(top, 0);
    Area().DoMouseMoved(secondShown());
    EXPECT_EQ(Area().GetHoveredRow(), 0);
    draw();
    Area().DoMouseMoved(secondShown());
    EXPECT_EQ(Area().GetHoveredRow(), top + 2);

    VScrollBar* bar = fView.GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    const VRect thumb = bar->GetThumbRect();
    const VPoint onThumb{thumb.x + thumb.width / 2, thumb.y + thumb.height / 2};
    VMouseInfo info;
    (void)bar->DoMouseDown(onThumb, info);
    EXPECT_FALSE(Area().GetItemCacheMode());
    draw();
    Area().DoMouseMoved(secondShown());
    EXPECT_EQ(Area().GetHoveredRow(), 0);
    bar->DoMouseUp(onThumb, info);
    EXPECT_TRUE(Area().GetItemCacheMode());
    draw();
    Area().DoMouseMoved(secondShown());
    EXPECT_EQ(Area().GetHoveredRow(), top + 2);
}

// The user's scrolling commits the item being edited, whether by the wheel
// or by a page click on the scroll bar; the typed text is stored and
// reported (20) before the rows move.
TEST_F(TreeViewTest, ScrollingCommitsTheItemBeingEdited)
{
    VRefPtr<VTree> many = AdoptRef(new VTree);
    for (int i = 1; i <= 40; ++i)
        many->NewChild(VString(("item " + std::to_string(i)).c_str()), 0, nullptr)->fEditable = true;
    many->GetProperties().fEditable = true;
    Area().SetTreeSource(many.Get());
    fView.Synchronize();
    (void)fOwner.Take();

    Area().BeginEdit(Area().GetItemByPosition(1));
    ASSERT_TRUE(Area().IsEditInProgress());
    Key(0, 0, "!");
    EXPECT_TRUE(fView.DoWheel(0, -1));
    EXPECT_FALSE(Area().IsEditInProgress());
    EXPECT_EQ(many->GetChildAt(0)->GetText().ToStdString(), "item 1!");
    std::vector<int32_t> events = fOwner.Take();
    EXPECT_NE(std::find(events.begin(), events.end(), 20), events.end());
    EXPECT_GT(fView.GetScrollPos().y, 0);

    VScrollBar* bar = fView.GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    Area().BeginEdit(Area().GetItemByPosition(3));
    Key(0, 0, "?");
    const double before = fView.GetScrollPos().y;
    const VRect thumb = bar->GetThumbRect();
    VMouseInfo info;
    (void)bar->DoMouseDown(VPoint{thumb.x + thumb.width / 2, thumb.GetBottom() + 2}, info);
    bar->DoMouseUp(VPoint{thumb.x + thumb.width / 2, thumb.GetBottom() + 2}, info);
    EXPECT_FALSE(Area().IsEditInProgress());
    EXPECT_EQ(many->GetChildAt(2)->GetText().ToStdString(), "item 3?");
    EXPECT_GT(fView.GetScrollPos().y, before);
}
