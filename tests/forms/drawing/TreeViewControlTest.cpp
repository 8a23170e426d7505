// The outline control through its C interface and its callback: the item
// table, tree operations, texts asked on demand, selection, geometry and
// scrolling. Events and drawing are in TreeViewControlEventsTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "forms/drawing/ATreeView_Mac.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "platform/core/VFolder.h"
#include "platform/gui/VScrollView.h"
#include "tests/forms/drawing/TreeViewControlFixture.h"

using namespace ovak;

TEST_F(TreeViewControlTest, TheCInterfaceFillsTheTreeAndTheCallbackSuppliesWhatItDoesNotStore)
{
    Make(kTVStyle_TwoColumns | kTVStyle_Icons | kTVStyle_Selectable);
    // "Stored" keeps its texts; the others ask the callback.
    const int32_t stored = Insert(-1, -1, "Stored", "42");
    const int32_t asked = Insert(-1, stored, nullptr, nullptr);
    const int32_t child = Insert(stored, -1, nullptr, nullptr, kTVFlag_LabelOnly);
    fRecorder.fLabels[asked] = "Asked";
    fRecorder.fValues[asked] = "on demand";
    fRecorder.fIcons[asked] = 851;
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fTree->GetVisibleCount(), 2);   // the child's parent is collapsed

    VString label, value;
    TVItemInfo info;
    info.label = &label;
    info.value = &value;
    ASSERT_TRUE(TVGetItemInfo(fTree, asked, &info));
    EXPECT_EQ(label, VString("Asked"));
    EXPECT_EQ(value, VString("on demand"));
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(fRecorder.Log(), "4:1");

    fRecorder.Clear();
    ASSERT_TRUE(TVGetItemInfo(fTree, stored, &info));
    EXPECT_EQ(label, VString("Stored"));
    EXPECT_EQ(value, VString("42"));
    EXPECT_EQ(info.flags, uint32_t(kTVFlag_HasChildren));
    EXPECT_EQ(fRecorder.Log(), "");   // both texts stored, no icon asked: no callback

    // A label-only item reports its flag and is asked for its label only.
    ASSERT_TRUE(TVGetItemInfo(fTree, child, &info));
    EXPECT_EQ(info.flags, uint32_t(kTVFlag_LabelOnly));
    EXPECT_EQ(fRecorder.fLastAskedValue, false);

    // The icon comes from the callback and is what the item draws.
    int32_t icon = 0;
    fTree->GetItemLabel(asked, nullptr, nullptr, &icon, false);
    EXPECT_EQ(icon, 851);
}

TEST_F(TreeViewControlTest, ARowDrawsThePictureFileItsIconNumberStandsFor)
{
    // The built-in dialogs' base: its resources hold the picture files.
    VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString(OVAK_SOURCE_DIR "/app_resources/"))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    V8ZDatabase_dial8z* const saved = gDatabase_dial8z;
    gDatabase_dial8z = dialogs.Get();
    Make(kTVStyle_TwoColumns | kTVStyle_Icons, false);
    const int32_t icon = fTree->RegisterIconFile(VString("Images/zone-plugin.png"));
    EXPECT_EQ(fTree->RegisterIconFile(VString("Images/zone-plugin.png")), icon);   // one number per file
    const int32_t missing = fTree->RegisterIconFile(VString("Images/none.png"));
    EXPECT_NE(missing, icon);
    VString label("Theme");
    TVItemInfo info;
    info.label = &label;
    info.icon = icon;
    const int32_t row = TVInsertItem(fTree, -1, -1, &info);
    VString plain("Plain");
    TVItemInfo other;
    other.label = &plain;
    other.icon = missing;
    (void)TVInsertItem(fTree, -1, row, &other);
    VRecordingGraphicContext recording;
    fTree->DrawInContext(recording);
    const std::string log = recording.GetLog();
    // The 32-point picture drawn into the row's 16-point icon square, once:
    // the file that does not exist draws nothing.
    size_t images = 0;
    for (size_t at = log.find("image src="); at != std::string::npos; at = log.find("image src=", at + 1))
        ++images;
    EXPECT_EQ(images, 1u) << log.substr(0, 3000);
    EXPECT_NE(log.find("image src=0,0,32,32"), std::string::npos) << log.substr(0, 3000);
    gDatabase_dial8z = saved;
}

TEST_F(TreeViewControlTest, NextItemModesWalkTheTreeInDisplayAndTableOrder)
{
    Make(kTVStyle_Selectable | kTVStyle_MultipleSelection);
    // a (expanded) { a1, a2 { a21 } }, b (collapsed) { b1 }
    const int32_t a = Insert(-1, -1, "a", nullptr, kTVFlag_Expanded);
    const int32_t b = Insert(-1, a, "b");
    const int32_t a1 = Insert(a, -1, "a1");
    const int32_t a2 = Insert(a, a1, "a2");
    const int32_t a21 = Insert(a2, -1, "a21");
    const int32_t b1 = Insert(b, -1, "b1");
    (void)fTree->SelectItem(b1, true, false);
    (void)fTree->SelectItem(a1, true, false);

    struct Case {
        int32_t item, mode, expected;
    };
    const Case cases[] = {
        {-1, 0, a1}, {a1, 0, b1},  {b1, 0, -1},                // selected, hidden ones included
        {-1, 1, a},  {a, 1, a1},   {a1, 1, -1},                // first child
        {-1, 4, a},  {a, 4, b},    {a2, 4, -1},                // next sibling
        {-1, 6, a},  {a1, 6, a2},  {a2, 6, b},   {b, 6, -1},   // next visible (a2 is collapsed)
        {a21, 6, b},                                           // from a hidden item
        {-1, 9, a},  {a21, 9, b1}, {b1, 9, -1},                // table order
        {-1, 10, a}, {a, 10, a2},  {a1, 10, -1},               // last child
        {a, 3, -1},  {a, 11, -1},                              // other modes
        {77, 1, -1}, {-5, 6, -1},                              // not an item
    };
    for (const Case& c : cases)
        EXPECT_EQ(TVGetNextItem(fTree, c.item, c.mode), c.expected) << "item " << c.item << " mode " << c.mode;
    EXPECT_EQ(fTree->GetPreviousVisible(-1), b);
    EXPECT_EQ(fTree->GetPreviousVisible(b), a2);
    EXPECT_EQ(fTree->GetPreviousVisible(a1), a);
    EXPECT_EQ(fTree->GetPreviousVisible(a), -1);
}

TEST_F(TreeViewControlTest, InsertionPlacesItemsAndFreedSlotsAreReused)
{
    Make(0);
    const int32_t p = Insert(-1, -1, "p", nullptr, kTVFlag_Expanded);
    const int32_t q = Insert(-1, -1, "q", nullptr, kTVFlag_Expanded);
    EXPECT_EQ(fTree->GetFirstRoot(), q);   // after -1: the first top-level item
    const int32_t q1 = Insert(q, -1, "q1");
    // "after" is a child of another parent: the new item is p's first child.
    const int32_t p1 = Insert(p, q1, "p1");
    EXPECT_EQ(TVGetNextItem(fTree, p, 1), p1);
    EXPECT_EQ(TVGetNextItem(fTree, p1, 4), -1);
    const int32_t p2 = Insert(p, p1, "p2");
    EXPECT_EQ(TVGetNextItem(fTree, p1, 4), p2);
    EXPECT_EQ(fTree->GetVisibleCount(), 5);

    TVDeleteItem(fTree, p1);
    EXPECT_EQ(fTree->GetVisibleCount(), 4);
    EXPECT_EQ(TVGetNextItem(fTree, p, 1), p2);
    TVItemInfo info;
    EXPECT_FALSE(TVGetItemInfo(fTree, p1, &info));
    EXPECT_EQ(Insert(-1, -1, "new"), p1);   // the freed slot comes back

    // Bad parents or predecessors insert nothing.
    EXPECT_EQ(Insert(99, -1, "x"), -1);
    EXPECT_EQ(Insert(-1, 99, "x"), -1);
    EXPECT_EQ(Insert(p1 + 100, -1, "x"), -1);

    // Deleting -1 empties the table: indexes start again at 0.
    TVDeleteItem(fTree, -1);
    EXPECT_EQ(fTree->GetVisibleCount(), 0);
    EXPECT_TRUE(fTree->GetItems().empty());
    EXPECT_EQ(Insert(-1, -1, "again"), 0);
}

TEST_F(TreeViewControlTest, ExpandingAndCollapsingSendTheirMessagesAndKeepVisibilityExact)
{
    Make(kTVStyle_SendDeleted);
    // The host adds children when an item expands and removes them when
    // it collapses, as the watch panes do.
    fRecorder.fChildrenOnExpand = 3;
    fRecorder.fDeleteOnCollapse = true;
    const int32_t root = Insert(-1, -1, "root", nullptr, kTVFlag_Expandable);
    TVExpandCollapse(fTree, root, 1);
    EXPECT_EQ(fTree->GetVisibleCount(), 4);
    TVExpandCollapse(fTree, root, 1);   // already expanded: nothing
    TVExpandCollapse(fTree, root, 0);
    EXPECT_EQ(fTree->GetVisibleCount(), 1);
    // Expanding message, collapsed message, then the three children deleted
    // by the host inside it.
    EXPECT_EQ(fRecorder.Log(), "1:0 0:0 6:1 6:2 6:3");

    // Collapsing hides every descendant, also inside expanded branches;
    // expanding shows only what expanded items reach.
    fRecorder = TreeRecorder();
    TVDeleteItem(fTree, -1);
    const int32_t a = Insert(-1, -1, "a", nullptr, kTVFlag_Expanded);
    const int32_t b = Insert(a, -1, "b", nullptr, kTVFlag_Expanded);
    (void)Insert(b, -1, "b1");
    const int32_t c = Insert(a, b, "c");
    (void)Insert(c, -1, "c1");   // c is collapsed
    EXPECT_EQ(fTree->GetVisibleCount(), 4);
    TVExpandCollapse(fTree, a, 2);
    EXPECT_EQ(fTree->GetVisibleCount(), 1);
    TVExpandCollapse(fTree, a, 2);
    EXPECT_EQ(fTree->GetVisibleCount(), 4);

    // An item inside a collapsed branch expands without showing its
    // children: their grandparent is still collapsed.
    TVExpandCollapse(fTree, a, 0);
    TVExpandCollapse(fTree, c, 1);
    EXPECT_EQ(fTree->GetVisibleCount(), 1);
    int32_t used = 0, visible = 0;
    for (const TVMacItem& item : fTree->GetItems()) {
        used += item.fParent != -2 ? 1 : 0;
        visible += item.fParent != -2 && (item.fState & kTVState_Visible) != 0 ? 1 : 0;
    }
    EXPECT_EQ(used, 5);
    EXPECT_EQ(visible, fTree->GetVisibleCount());
    TVExpandCollapse(fTree, -1, 1);   // every top-level item
    EXPECT_EQ(fTree->GetVisibleCount(), 5);
}

TEST_F(TreeViewControlTest, DeletingAVeryDeepBranchNeedsNoRecursion)
{
    Make(kTVStyle_SendDeleted);
    int32_t parent = Insert(-1, -1, "0");
    const int32_t top = parent;
    for (int i = 1; i < 200000; ++i)
        parent = Insert(parent, -1, nullptr);
    fRecorder.Clear();
    fRecorder.fRecord = false;
    TVDeleteItem(fTree, top);
    EXPECT_EQ(fRecorder.fDeleted, 200000);
    EXPECT_EQ(fTree->GetFirstRoot(), -1);
}

TEST_F(TreeViewControlTest, TheSetTextPathFollowsTheCallbacksAnswer)
{
    Make(kTVStyle_Editable | kTVStyle_TwoColumns);
    const int32_t item = Insert(-1, -1, "old", "v");
    const int32_t unstored = Insert(-1, item, nullptr, nullptr);

    fRecorder.fRefuseSetText = true;
    fTree->SetItemLabel(item, VString("new"), false);
    EXPECT_EQ(Label(item), "old");

    fRecorder.fRefuseSetText = false;
    fTree->SetItemLabel(item, VString("new"), false);
    EXPECT_EQ(Label(item), "new");
    // The callback puts a string of its own: the item keeps it.
    fRecorder.fReplaceSetText = "given by the host";
    fTree->SetItemLabel(item, VString("typed"), true);
    EXPECT_EQ(*fTree->GetItems()[size_t(item)].fValue, VString("given by the host"));
    // An item without a stored label keeps asking the callback.
    fRecorder.fReplaceSetText.clear();
    fTree->SetItemLabel(unstored, VString("typed"), false);
    EXPECT_EQ(fTree->GetItems()[size_t(unstored)].fLabel, nullptr);
    EXPECT_EQ(fRecorder.fSetTexts, (std::vector<std::string>{"new", "new", "typed", "typed"}));
}

TEST_F(TreeViewControlTest, SetItemInfoReplacesOnlyStoredTextsAndSetsTheExpandableBitExactly)
{
    Make(kTVStyle_TwoColumns);
    const int32_t item = Insert(-1, -1, "label", nullptr, kTVFlag_Expandable);
    ASSERT_NE(fTree->GetItems()[size_t(item)].fState & kTVState_Expandable, 0u);
    VString label("changed"), value("value");
    TVItemInfo info;
    info.label = &label;
    info.value = &value;
    info.flags = kTVFlag_HasChildren;   // 0x04 alone clears the bit
    info.refCon = 77;
    info.icon = 3;
    TVSetItemInfo(fTree, item, &info);
    const TVMacItem& record = fTree->GetItems()[size_t(item)];
    EXPECT_EQ(record.fState & kTVState_Expandable, 0u);
    EXPECT_EQ(*record.fLabel, VString("changed"));
    EXPECT_EQ(record.fValue, nullptr);   // none was stored
    EXPECT_EQ(record.fRefCon, 77);
    EXPECT_EQ(record.fIcon, 3);
    TVSetItemInfo(fTree, 12, &info);   // not an item: ignored
    TVSetItemInfo(fTree, item, nullptr);
}

TEST_F(TreeViewControlTest, SelectionSingleAndMultiple)
{
    Make(kTVStyle_Selectable | kTVStyle_MultipleSelection);
    const int32_t a = Insert(-1, -1, "a");
    const int32_t b = Insert(-1, a, "b");
    EXPECT_TRUE(fTree->SelectItem(a, true, false));   // nothing else selected
    EXPECT_FALSE(fTree->SelectItem(b, true, true));   // a is selected too
    EXPECT_NE(fTree->GetItems()[size_t(b)].fState & kTVState_ValueColumn, 0u);
    EXPECT_FALSE(fTree->SelectItem(b, true, false));   // selected: deselected
    EXPECT_EQ(fTree->GetItems()[size_t(b)].fState & (kTVState_Selected | kTVState_ValueColumn), 0u);
    EXPECT_TRUE(fTree->SelectItem(b, false, false));   // not extending: b alone
    EXPECT_EQ(TVGetNextItem(fTree, -1, 0), b);
    EXPECT_EQ(TVGetNextItem(fTree, b, 0), -1);
    EXPECT_FALSE(fTree->SelectItem(-1, false, false));
    fTree->DeselectAll();
    EXPECT_EQ(TVGetNextItem(fTree, -1, 0), -1);
}

TEST_F(TreeViewControlTest, NullControlsAndBadArgumentsAreAnsweredQuietly)
{
    TVItemInfo info;
    EXPECT_EQ(TVInsertItem(nullptr, -1, -1, &info), -1);
    EXPECT_FALSE(TVGetItemInfo(nullptr, 0, &info));
    EXPECT_EQ(TVGetNextItem(nullptr, -1, 1), -1);
    EXPECT_FALSE(TVClipboard(nullptr, 1));
    TVDeleteItem(nullptr, -1);
    TVDeleteChildren(nullptr, 0);
    TVSetItemInfo(nullptr, 0, &info);
    TVExpandCollapse(nullptr, -1, 2);
    TVEnsureVisible(nullptr, 0, true);
    TVActivate(nullptr, false, true);
    TVSetRedraw(nullptr, false);

    // A control without a callback, items with long labels full of control
    // characters, ratios outside 0-1 and unknown clipboard commands.
    Make(kTVStyle_TwoColumns | kTVStyle_Editable, /*withCallback=*/false);
    std::string longLabel(5000, 'x');
    longLabel[10] = '\t';
    longLabel[20] = '\n';
    const int32_t item = Insert(-1, -1, longLabel.c_str(), nullptr);
    const int32_t unstored = Insert(-1, item, nullptr, nullptr);
    TVExpandCollapse(fTree, unstored, 1);
    EXPECT_EQ(Label(unstored), "");
    VRect rect;
    VPoint baseline;
    ASSERT_TRUE(fTree->GetItemRect(item, rect));
    EXPECT_TRUE(fTree->GetTextRect(VPoint{rect.x, rect.GetBottom()}, item, fTree->GetItems()[0].fLabel.get(), rect,
                                   baseline, false, 0));
    EXPECT_LE(rect.GetRight(), fTree->GetSeparatorRect().x);
    // Drawn cut to 1024 characters, its control characters escaped.
    VRecordingGraphicContext recording;
    fTree->DrawInContext(recording);
    const std::string log = recording.GetLog();
    const size_t at = log.find(R"("xxxxxxxxxx\\txxxxxxxxx\\nx)");
    ASSERT_NE(at, std::string::npos) << log.substr(0, 2000);
    const std::string drawn = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 'x'), 1022);
    fTree->SetSeparatorRatio(7);
    EXPECT_EQ(fTree->GetSeparatorRatio(), 1);
    fTree->SetSeparatorRatio(-3);
    EXPECT_EQ(fTree->GetSeparatorRatio(), 0);
    fTree->SetSeparatorRatio(std::nan(""));
    EXPECT_EQ(fTree->GetSeparatorRatio(), 0);
    EXPECT_FALSE(TVClipboard(fTree, 1));   // no editor
    fTree->SetSeparatorRatio(0.75);
    TVEnsureVisible(fTree, item, true);
    ASSERT_NE(fTree->GetEditView(), nullptr);
    EXPECT_FALSE(TVClipboard(fTree, 9));
    EXPECT_TRUE(TVClipboard(fTree, 4));
    TVDeleteChildren(fTree, 55);
    TVEnsureVisible(fTree, 55, true);
    TVDeleteItem(fTree, 55);
    EXPECT_EQ(fTree->GetVisibleCount(), 2);
}

TEST_F(TreeViewControlTest, RowHeightSeparatorAndTextPositionsFollowTheFontAndTheView)
{
    struct Case {
        double size;
        uint32_t flags;
    };
    // Small fonts give 16-point rows; editable controls add 4 points.
    for (const Case& c : {Case{9, 0}, Case{9, kTVStyle_Editable}, Case{20, 0}, Case{20, kTVStyle_Editable}}) {
        VRefPtr<VFont> font = AdoptRef(VFontMgr::RetainFont(VFontMgr::GetStdFontName(), kFontFaceNormal, c.size));
        ASSERT_NE(font, nullptr);
        Make(c.flags, true, font.Get());
        const double line = std::floor(VFontMetrics(font.Get()).GetLineHeight() + 0.5);
        const double expected = std::max(16.0, line + ((c.flags & kTVStyle_Editable) != 0 ? 4 : 0));
        EXPECT_EQ(fTree->GetRowHeight(), expected) << c.size << " " << c.flags;
    }

    Make(kTVStyle_TwoColumns);
    EXPECT_EQ(fTree->GetSeparatorRect().x, 200);   // 2/3 of 300
    EXPECT_EQ(fTree->GetSeparatorRect().width, 3);
    double labelLeft, separatorLeft, valueLeft, right;
    fTree->GetTextPositions(labelLeft, separatorLeft, valueLeft, right);
    EXPECT_EQ(labelLeft, 3);
    EXPECT_EQ(separatorLeft, 200);
    EXPECT_EQ(valueLeft, 205);
    EXPECT_EQ(right, 298);
    fTree->SetViewRect(VRect{10, 0, 5, 100});   // narrower than 6 points: at the left edge
    EXPECT_EQ(fTree->GetSeparatorRect().x, 10);
    fTree->SetViewRect(VRect{0, 0, 20, 100});   // closer than 20 to the left: moved to 20
    EXPECT_EQ(fTree->GetSeparatorRect().x, 20);
    fRecorder.Clear();
    fTree->SetSeparatorRatio(0.5);
    EXPECT_EQ(fRecorder.Log(), "7:-1");

    Make(0);
    fTree->GetTextPositions(labelLeft, separatorLeft, valueLeft, right);
    EXPECT_EQ(separatorLeft, -2);
    EXPECT_EQ(valueLeft, -2);
    EXPECT_EQ(right, -2);
}

TEST_F(TreeViewControlTest, ScrollingByWheelKeysAndEnsureVisible)
{
    Make(kTVStyle_Selectable);
    for (int i = 0; i < 40; ++i)
        (void)Insert(-1, i == 0 ? -1 : i - 1, ("row " + std::to_string(i)).c_str());
    const double row = fTree->GetRowHeight();
    const double rowsPerPage = std::trunc(fTree->GetInsideRect().height / row);
    ASSERT_TRUE(fTree->GetScrollBar()->IsVisible());
    EXPECT_EQ(fTree->GetScrollBar()->GetMaximum(), 40 - rowsPerPage);

    fTree->MouseWheel(0, 0.5);   // truncated to no row
    EXPECT_EQ(fTree->GetScrollOffset(), 0);
    fTree->MouseWheel(0, -3);
    EXPECT_EQ(fTree->GetScrollOffset(), 3 * row);
    EXPECT_EQ(fTree->GetScrollBar()->GetValue(), 3);
    fTree->MouseWheel(0, 10);
    EXPECT_EQ(fTree->GetScrollOffset(), 0);
    fTree->MouseWheel(0, -1000);   // held at the maximum
    EXPECT_EQ(fTree->GetScrollOffset(), (40 - rowsPerPage) * row);

    EXPECT_TRUE(TVKey(fTree, Key(115)));   // home
    EXPECT_EQ(fTree->GetScrollOffset(), 0);
    EXPECT_TRUE(TVKey(fTree, Key(121)));   // page down
    EXPECT_EQ(fTree->GetScrollOffset(), rowsPerPage * row);
    EXPECT_TRUE(TVKey(fTree, Key(115)));
    EXPECT_TRUE(TVKey(fTree, Key(119)));   // end: the last row in view
    EXPECT_EQ(fTree->GetScrollOffset(), (40 - rowsPerPage) * row);
    EXPECT_TRUE(TVKey(fTree, Key(115)));

    // Down from the last row in view scrolls by exactly one row.
    const int32_t lastInView = int32_t(rowsPerPage) - 1;
    (void)fTree->SelectItem(lastInView, false, false);
    EXPECT_TRUE(TVKey(fTree, Key(125)));
    EXPECT_EQ(TVGetNextItem(fTree, -1, 0), lastInView + 1);
    EXPECT_EQ(fTree->GetScrollOffset(), row);
    // Up back past the top scrolls back.
    for (int i = 0; i < int(rowsPerPage); ++i)
        EXPECT_TRUE(TVKey(fTree, Key(126)));
    EXPECT_EQ(fTree->GetScrollOffset(), 0);

    // Ensure visible of a far row puts it at the bottom.
    TVEnsureVisible(fTree, 30, false);
    VRect rect;
    ASSERT_TRUE(fTree->GetItemRect(30, rect));
    EXPECT_LE(rect.GetBottom(), fTree->GetInsideRect().GetBottom());
    EXPECT_GT(rect.GetBottom() + row, fTree->GetInsideRect().GetBottom());

    // Deleting rows lowers the maximum and pulls the offset back.
    for (int i = 39; i >= 5; --i)
        TVDeleteItem(fTree, i);
    EXPECT_EQ(fTree->GetScrollOffset(), 0);
    EXPECT_FALSE(fTree->GetScrollBar()->IsVisible());

    // While redrawing is suspended the scroll bar is hidden.
    for (int i = 0; i < 40; ++i)
        (void)Insert(-1, -1, "more");
    TVSetRedraw(fTree, false);
    EXPECT_FALSE(fTree->GetScrollBar()->IsVisible());
    TVSetRedraw(fTree, true);
    EXPECT_TRUE(fTree->GetScrollBar()->IsVisible());
}

TEST_F(TreeViewControlTest, AClickOnTheScrollBarGoesToItAndItTracksToTheRelease)
{
    Make(kTVStyle_Selectable);
    for (int i = 0; i < 40; ++i)
        (void)Insert(-1, i == 0 ? -1 : i - 1, ("row " + std::to_string(i)).c_str());
    const double row = fTree->GetRowHeight();
    VScrollBar* bar = fTree->GetScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    const VRect bounds = bar->GetBounds();
    const double page = std::trunc(fTree->GetInsideRect().height / row);

    // Below the thumb: a page down; the rows follow the bar.
    VRect thumb = bar->GetThumbRect();
    TVMouseEvent click;
    const VPoint below{bounds.x + bounds.width / 2, bounds.y + thumb.GetBottom() + 2};
    TVHitCode code = kTVHit_Row;
    EXPECT_EQ(fTree->HitTest(below, code), -1);
    EXPECT_EQ(code, kTVHit_None);
    EXPECT_FALSE(fTree->MouseDown(click, below, nullptr));
    EXPECT_TRUE(fTree->IsTrackingScrollBar());
    fTree->MouseUp(click, below);
    EXPECT_FALSE(fTree->IsTrackingScrollBar());
    EXPECT_EQ(bar->GetValue(), page);
    EXPECT_EQ(fTree->GetScrollOffset(), page * row);
    EXPECT_EQ(TVGetNextItem(fTree, -1, 0), -1);   // the click selected nothing

    // The thumb dragged down to the end of the bar: the last page.
    thumb = bar->GetThumbRect();
    const VPoint grab{bounds.x + bounds.width / 2, bounds.y + thumb.y + thumb.height / 2};
    EXPECT_FALSE(fTree->MouseDown(click, grab, nullptr));
    (void)fTree->MouseMoved(VPoint{grab.x, bounds.GetBottom() + 50}, nullptr);
    fTree->MouseUp(click, VPoint{grab.x, bounds.GetBottom() + 50});
    EXPECT_EQ(bar->GetValue(), bar->GetMaximum());
    EXPECT_EQ(fTree->GetScrollOffset(), bar->GetMaximum() * row);
    // Moves after the release no longer reach the bar.
    (void)fTree->MouseMoved(grab, nullptr);
    EXPECT_EQ(bar->GetValue(), bar->GetMaximum());
}
