// The outline control in a headless window, driven by synthetic mouse,
// wheel and key events on the manual tick clock; and its drawing, read
// back from the recording context and from a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "forms/drawing/detail/ATreeViewEditor.h"
#include "forms/drawing/ATreeView_Mac.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VFontMetrics.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VScrollView.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "tests/forms/drawing/TreeViewControlFixture.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

constexpr uint16_t kReturn = 36, kEscape = 53, kLeft = 123, kRight = 124, kUp = 126, kDown = 125, kDelete = 117;

class TreeViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        mgr.Reset();
        server.SetEventDispatcher(&mgr);
        window = mgr.CreateWindow({0, 50, 340, 240}, VString("Tree"));
        server.Show(window);
        server.Select(window);
        server.MakeKey(window);
    }
    void TearDown() override
    {
        server.Reset();
        mgr.Reset();
    }
    // The frame at (10, 10) in the window, with rows a, b (expandable, two
    // children given on expansion), c, or the rows asked for.
    void Make(uint32_t inFlags)
    {
        recorder = TreeRecorder();
        frame = window.GetContentView()->Add<ATreeViewFrame>(VRect{10, 10, 300, 200}, inFlags, &TreeRecorder::CallBack,
                                                             &recorder);
        tree = frame->GetTreeView();
        rowHeight = tree->GetRowHeight();
    }
    int32_t Insert(int32_t inParent, int32_t inAfter, const char* inLabel, const char* inValue = nullptr,
                   uint32_t inFlags = 0)
    {
        VString label(inLabel), value(inValue != nullptr ? inValue : "");
        TVItemInfo info;
        info.label = &label;
        info.value = inValue != nullptr ? &value : nullptr;
        info.flags = inFlags;
        return TVInsertItem(tree, inParent, inAfter, &info);
    }
    // A point of row inRow (0 at the top) at x inX of the control, in the
    // window's coordinates.
    VPoint At(int inRow, double inX) const { return VPoint{10 + inX, 10 + inRow * rowHeight + rowHeight / 2}; }
    VPoint Global(const VPoint& inLocal) const
    {
        const VRect content = window.GetContentRect();
        return VPoint{content.x + inLocal.x, content.y + inLocal.y};
    }
    void MoveTo(const VPoint& inLocal) { (void)server.PostMouse(kEventSub_MouseMoved, Global(inLocal), 0, window); }
    std::string Label(int32_t inItem)
    {
        VString label;
        tree->GetItemLabel(inItem, &label, nullptr, nullptr, false);
        return label.ToStdString();
    }
    uint32_t State(int32_t inItem) const { return tree->GetItems()[size_t(inItem)].fState; }

    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
    VGuiDriver driver;
    VWindow window;
    TreeRecorder recorder;
    ATreeViewFrame* frame = nullptr;
    ATreeView_Mac* tree = nullptr;
    double rowHeight = 16;
};

}   // namespace

TEST_F(TreeViewWindowTest, ClicksSelectExtendAndToggleDisclosureButtons)
{
    Make(kTVStyle_Selectable | kTVStyle_MultipleSelection);
    recorder.fChildrenOnExpand = 2;
    const int32_t a = Insert(-1, -1, "a", nullptr, kTVFlag_Expandable);
    const int32_t b = Insert(-1, a, "b");
    const int32_t c = Insert(-1, b, "c");

    ASSERT_TRUE(driver.Click(window, At(1, 30)));
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), b);
    EXPECT_EQ(TVGetNextItem(tree, -1, 8), b);   // the drag source
    driver.Idle(40);
    ASSERT_TRUE(driver.Click(window, At(2, 30), kModifier_Shift));   // a modifier extends
    EXPECT_NE(State(b) & kTVState_Selected, 0u);
    EXPECT_NE(State(c) & kTVState_Selected, 0u);
    driver.Idle(40);
    ASSERT_TRUE(driver.Click(window, At(1, 30), kModifier_Command));   // and toggles
    EXPECT_EQ(State(b) & kTVState_Selected, 0u);
    EXPECT_NE(State(c) & kTVState_Selected, 0u);
    driver.Idle(40);
    ASSERT_TRUE(driver.Click(window, At(8, 30)));   // below the last row: nothing selected
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), -1);

    // A tracked button toggles when released inside it, not outside.
    recorder.Clear();
    driver.Idle(40);
    ASSERT_TRUE(driver.MouseDown(window, At(0, 10)));
    EXPECT_EQ(tree->GetTrackedButton(), a);
    MoveTo(At(0, 100));
    EXPECT_EQ(tree->GetTrackedButtonState(), 3u);
    ASSERT_TRUE(driver.MouseUp(window, At(0, 100)));
    EXPECT_EQ(State(a) & kTVState_Expanded, 0u);
    driver.Idle(40);
    ASSERT_TRUE(driver.MouseDown(window, At(0, 10)));
    MoveTo(At(0, 100));
    MoveTo(At(0, 12));
    EXPECT_EQ(tree->GetTrackedButtonState(), 2u);
    ASSERT_TRUE(driver.MouseUp(window, At(0, 12)));
    EXPECT_NE(State(a) & kTVState_Expanded, 0u);
    EXPECT_EQ(tree->GetVisibleCount(), 5);
    EXPECT_EQ(recorder.Log(), "1:0");

    // Buttons that move with their indentation toggle at once.
    tree->SetIndentButtons(true);
    driver.Idle(40);
    ASSERT_TRUE(driver.MouseDown(window, At(0, 10)));
    EXPECT_EQ(State(a) & kTVState_Expanded, 0u);
    EXPECT_EQ(tree->GetTrackedButton(), -1);
    ASSERT_TRUE(driver.MouseUp(window, At(0, 10)));

    // A double click in empty space after a click there answers true.
    driver.Idle(40);
    ASSERT_TRUE(driver.Click(window, At(9, 30)));
    ASSERT_TRUE(driver.DoubleClick(window, At(9, 30)));
    EXPECT_GE(frame->GetDoubleClicks(), 1);
}

TEST_F(TreeViewWindowTest, TheSeparatorIsDraggedWithinItsLimits)
{
    Make(kTVStyle_Selectable | kTVStyle_TwoColumns);
    (void)Insert(-1, -1, "a", "1");
    ASSERT_EQ(tree->GetSeparatorRect().x, 200);
    TVHitCode code = kTVHit_None;
    EXPECT_EQ(tree->HitTest(VPoint{201, 5}, code), -1);
    EXPECT_EQ(code, kTVHit_Separator);

    ASSERT_TRUE(driver.Drag(window, VPoint{10 + 201, 20}, VPoint{10 + 150, 20}, 4));
    EXPECT_NEAR(tree->GetSeparatorRect().x, 150, 1.01);
    EXPECT_NEAR(tree->GetSeparatorRatio(), tree->GetSeparatorRect().x / 300, 1e-9);
    EXPECT_NE(recorder.Log().find("7:-1"), std::string::npos);
    EXPECT_FALSE(tree->IsTrackingSeparator());

    // Far to the left: never closer than 20 points plus its width.
    const double x = tree->GetSeparatorRect().x + 1;
    ASSERT_TRUE(driver.Drag(window, VPoint{10 + x, 20}, VPoint{0, 20}, 4));
    EXPECT_GE(tree->GetSeparatorRect().x, 20);
    EXPECT_LE(tree->GetSeparatorRect().x, 23);
    // Far to the right: the separator stays inside the view.
    const double y = tree->GetSeparatorRect().x + 1;
    ASSERT_TRUE(driver.Drag(window, VPoint{10 + y, 20}, VPoint{339, 20}, 4));
    EXPECT_LE(tree->GetSeparatorRect().GetRight(), 300);
}

TEST_F(TreeViewWindowTest, ASecondClickOnTheSelectedLabelEditsItOnRelease)
{
    Make(kTVStyle_Selectable | kTVStyle_Editable);
    const int32_t a = Insert(-1, -1, "alpha");
    (void)Insert(-1, a, "beta");
    ASSERT_TRUE(driver.Click(window, At(0, 30)));
    EXPECT_EQ(tree->GetEditView(), nullptr);
    driver.Idle(40);   // not a double click
    ASSERT_TRUE(driver.MouseDown(window, At(0, 30)));
    EXPECT_TRUE(tree->IsClickPending());
    EXPECT_EQ(tree->GetEditView(), nullptr);
    ASSERT_TRUE(driver.MouseUp(window, At(0, 30)));
    ASSERT_NE(tree->GetEditView(), nullptr);
    EXPECT_EQ(tree->GetEditItem(), a);
    EXPECT_EQ(recorder.Log().find("2:0") != std::string::npos, true);   // asked whether the label may be edited
    EXPECT_TRUE(tree->GetEditView()->IsFocused());

    // The text is all selected: typing replaces it; Return stores it.
    ASSERT_TRUE(driver.Type(VString("omega")));
    EXPECT_EQ(tree->GetEditView()->GetText(), VString("omega"));
    ASSERT_TRUE(driver.Key(kReturn));
    EXPECT_EQ(tree->GetEditView(), nullptr);
    EXPECT_EQ(Label(a), "omega");
    EXPECT_EQ(recorder.fSetTexts, std::vector<std::string>{"omega"});
    EXPECT_TRUE(frame->IsFocused());

    // Escape drops what was typed.
    TVEnsureVisible(tree, a, true);
    ASSERT_NE(tree->GetEditView(), nullptr);
    ASSERT_TRUE(driver.Type(VString("zeta")));
    ASSERT_TRUE(driver.Key(kEscape));
    EXPECT_EQ(tree->GetEditView(), nullptr);
    EXPECT_EQ(Label(a), "omega");

    // A callback refusing the edit opens nothing.
    recorder.fRefuseEdit = true;
    TVEnsureVisible(tree, a, true);
    EXPECT_EQ(tree->GetEditView(), nullptr);
    recorder.fRefuseEdit = false;

    // Clipboard commands work on the open editor; a label editor follows
    // its text's width.
    TVEnsureVisible(tree, a, true);
    ASSERT_NE(tree->GetEditView(), nullptr);
    EXPECT_TRUE(TVClipboard(tree, kTVClip_Copy));
    EXPECT_TRUE(TVClipboard(tree, kTVClip_Clear));
    EXPECT_EQ(tree->GetEditView()->GetText(), VString());
    EXPECT_TRUE(TVClipboard(tree, kTVClip_Paste));
    EXPECT_EQ(tree->GetEditView()->GetText(), VString("omega"));
    // A structural change closes the editor and keeps its text.
    (void)Insert(-1, -1, "gamma");
    EXPECT_EQ(tree->GetEditView(), nullptr);
    EXPECT_EQ(Label(a), "omega");
}

TEST_F(TreeViewWindowTest, AClickInTheEditorPlacesTheCaretAndADragSelects)
{
    Make(kTVStyle_Selectable | kTVStyle_Editable);
    const int32_t a = Insert(-1, -1, "alpha");
    TVEnsureVisible(tree, a, true);
    ATreeViewEditor* editor = tree->GetEditView();
    ASSERT_NE(editor, nullptr);
    const VFontMetrics metrics(editor->GetFont());
    const VRect bounds = editor->GetBounds();
    // A point of the editor just after inChars characters, in the frame's
    // coordinates.
    auto after = [&](const char* inHead) {
        return VPoint{bounds.x + 1 + metrics.GetTextWidth(VString(inHead)) + 0.4, bounds.y + bounds.height / 2};
    };
    auto inWindow = [](const VPoint& inFrame) { return VPoint{10 + inFrame.x, 10 + inFrame.y}; };
    int32_t start = -1, end = -1;

    // Through the window: a click puts the caret, a drag selects, and the
    // typed text replaces the selection.
    ASSERT_TRUE(driver.Click(window, inWindow(after("al"))));
    editor->GetSelection(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    driver.Idle(40);
    ASSERT_TRUE(driver.MouseDown(window, inWindow(after("alph"))));
    MoveTo(inWindow(after("a")));
    ASSERT_TRUE(driver.MouseUp(window, inWindow(after("a"))));
    editor->GetSelection(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);
    EXPECT_FALSE(editor->IsTrackingMouse());
    EXPECT_EQ(tree->GetEditView(), editor);   // clicks in the editor keep it open

    // Through the control, as a host that forwards its events: the click on
    // the edited label goes to the editor, the moves follow its tracking,
    // Shift extends.
    TVMouseEvent click;
    ASSERT_FALSE(tree->MouseDown(click, after("alpha"), nullptr));
    EXPECT_TRUE(editor->IsTrackingMouse());
    EXPECT_TRUE(tree->MouseMoved(after("alp"), nullptr));
    tree->MouseUp(click, after("alp"));
    editor->GetSelection(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    click.fModifiers = kModifier_Shift;
    ASSERT_FALSE(tree->MouseDown(click, after(""), nullptr));
    tree->MouseUp(click, after(""));
    editor->GetSelection(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    ASSERT_TRUE(driver.Type(VString("Z")));
    ASSERT_TRUE(driver.Key(kReturn));
    EXPECT_EQ(Label(a), "Z");
}

TEST_F(TreeViewWindowTest, MovingOrHoldingAClickStartsADragInsteadOfAnEdit)
{
    Make(kTVStyle_Selectable | kTVStyle_Editable);
    const int32_t a = Insert(-1, -1, "alpha");
    ASSERT_TRUE(driver.Click(window, At(0, 30)));
    driver.Idle(40);
    // Moved before the release.
    ASSERT_TRUE(driver.MouseDown(window, At(0, 30)));
    MoveTo(At(0, 33));
    EXPECT_TRUE(frame->DragRequested());
    ASSERT_TRUE(driver.MouseUp(window, At(0, 33)));
    EXPECT_EQ(tree->GetEditView(), nullptr);
    // Held in place for more than 30 ticks.
    driver.Idle(40);
    ASSERT_TRUE(driver.MouseDown(window, At(0, 30)));
    MoveTo(At(0, 30));
    EXPECT_FALSE(frame->DragRequested());
    driver.GetClock().Advance(31);
    MoveTo(At(0, 30));
    EXPECT_TRUE(frame->DragRequested());
    ASSERT_TRUE(driver.MouseUp(window, At(0, 30)));
    EXPECT_EQ(tree->GetEditView(), nullptr);

    // The drag image: the label's row, the point's offset in it.
    VRefPtr<VPictureData> picture;
    VPoint offset;
    ASSERT_TRUE(tree->CreateDragImage(VPoint{30, 5}, picture, offset));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetHeight(), int32_t(rowHeight));
    EXPECT_GT(picture->GetWidth(), 20);
    EXPECT_EQ(offset.x, 30);
    EXPECT_EQ(offset.y, 5);
    EXPECT_FALSE(tree->CreateDragImage(VPoint{30, 150}, picture, offset));
    (void)a;
}

TEST_F(TreeViewWindowTest, KeysSelectExpandCollapseDeleteAndEditValues)
{
    Make(kTVStyle_Selectable | kTVStyle_Editable | kTVStyle_TwoColumns | kTVStyle_DeleteKeys);
    const int32_t a = Insert(-1, -1, "a", "1", kTVFlag_Expandable);
    const int32_t b = Insert(-1, a, "b", "2");
    const int32_t c = Insert(-1, b, "c", "3");
    recorder.fChildrenOnExpand = 1;
    ASSERT_TRUE(frame->TakeFocus());

    ASSERT_TRUE(driver.Key(kDown));   // nothing selected: the first row
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), a);
    ASSERT_TRUE(driver.Key(kRight));   // without the modifier: nothing
    EXPECT_EQ(State(a) & kTVState_Expanded, 0u);
    ASSERT_TRUE(driver.Key(kRight, kModifier_Command));
    EXPECT_NE(State(a) & kTVState_Expanded, 0u);
    EXPECT_EQ(tree->GetVisibleCount(), 4);
    ASSERT_TRUE(driver.Key(kLeft, kModifier_Command));
    EXPECT_EQ(State(a) & kTVState_Expanded, 0u);
    ASSERT_TRUE(driver.Key(kDown));
    ASSERT_TRUE(driver.Key(kDown));
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), c);
    ASSERT_TRUE(driver.Key(kUp));
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), b);

    // Return edits the selected item's value.
    ASSERT_TRUE(driver.Key(kReturn));
    ASSERT_NE(tree->GetEditView(), nullptr);
    EXPECT_TRUE(tree->IsEditingValue());
    EXPECT_EQ(tree->GetEditView()->GetText(), VString("2"));
    ASSERT_TRUE(driver.Type(VString("22")));
    ASSERT_TRUE(driver.Key(kReturn));
    EXPECT_EQ(*tree->GetItems()[size_t(b)].fValue, VString("22"));

    // Delete removes the selected items.
    ASSERT_TRUE(frame->IsFocused());
    ASSERT_TRUE(driver.Key(kDelete));
    EXPECT_EQ(TVGetItemInfo(tree, b, nullptr), false);
    TVItemInfo info;
    EXPECT_FALSE(TVGetItemInfo(tree, b, &info));
    EXPECT_TRUE(TVGetItemInfo(tree, c, &info));
    EXPECT_EQ(tree->GetVisibleCount(), 2);
}

TEST_F(TreeViewWindowTest, TypeAheadFindsLabelsWithinItsTickWindow)
{
    Make(kTVStyle_Selectable);
    const int32_t alpha = Insert(-1, -1, "Alpha");
    const int32_t beta = Insert(-1, alpha, "beta");
    const int32_t gamma = Insert(-1, beta, "Gamma");
    const int32_t bz = Insert(-1, gamma, "bz");
    ASSERT_TRUE(frame->TakeFocus());

    // A capital B finds beta, case ignored.
    EXPECT_FALSE(TVKey(tree, TreeKeyEvent(11, 0, "B", 100)));
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), beta);
    // A second key within 61 ticks searches for both.
    EXPECT_FALSE(TVKey(tree, TreeKeyEvent(6, 0, "z", 160)));
    EXPECT_EQ(tree->GetSearchText(), VString("Bz"));
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), bz);
    // 61 ticks later a key starts again.
    EXPECT_FALSE(TVKey(tree, TreeKeyEvent(0, 0, "a", 221)));
    EXPECT_EQ(tree->GetSearchText(), VString("a"));
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), alpha);

    // Without an exact match: the smallest label after the text.
    int32_t found = -2;
    EXPECT_FALSE(tree->_Search(VString("c"), found));
    VString after;
    for (const char* label : {"Alpha", "beta", "Gamma", "bz"})
        if (VString(label).CompareToString(VString("c"), true) == CR_BIGGER &&
            (after.IsEmpty() || VString(label).CompareToString(after, true) == CR_SMALLER))
            after = VString(label);
    EXPECT_EQ(found == -1 ? VString() : VString(Label(found).c_str()), after);
    EXPECT_TRUE(tree->_Search(VString("GAMMA"), found));
    EXPECT_EQ(found, gamma);

    // Through the window: typed keys reach the control.
    driver.Idle(70);
    (void)driver.Type(VString("g"));   // type-ahead keys are not reported as handled
    EXPECT_EQ(TVGetNextItem(tree, -1, 0), gamma);
}

TEST_F(TreeViewWindowTest, TheWheelScrollsTheRowsAndTheScrollBarFollows)
{
    Make(kTVStyle_Selectable);
    for (int i = 0; i < 50; ++i)
        (void)Insert(-1, i == 0 ? -1 : i - 1, ("row " + std::to_string(i)).c_str());
    ASSERT_TRUE(tree->GetScrollBar()->IsVisible());
    ASSERT_TRUE(driver.Wheel(window, At(2, 40), 0, -2));
    EXPECT_EQ(tree->GetScrollOffset(), 2 * rowHeight);
    EXPECT_EQ(tree->GetScrollBar()->GetValue(), 2);
    // Moving the scroll bar scrolls the rows.
    tree->GetScrollBar()->SetValue(7);
    EXPECT_EQ(tree->GetScrollOffset(), 7 * rowHeight);
    TVHitCode code = kTVHit_None;
    EXPECT_EQ(tree->HitTest(VPoint{40, rowHeight / 2}, code), 7);
    EXPECT_EQ(code, kTVHit_Label);
    EXPECT_EQ(tree->HitTest(VPoint{295, 10}, code), -1);   // the scroll bar
    EXPECT_EQ(code, kTVHit_None);
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

class TreeViewDrawingTest : public TreeViewControlTest {
protected:
    void TearDown() override
    {
        TreeViewControlTest::TearDown();
        gDatabase_dial8z = fPreviousBase;
        std::error_code ignored;
        if (!fFolder.empty())
            std::filesystem::remove_all(fFolder, ignored);
    }
    // A built-in dialogs base whose resources hold one watch icon (851,
    // red) and one object icon (601, blue); or, with inShipped, the images
    // the application's resources ship.
    void MakeIconBase(bool inShipped = false)
    {
        fFolder = std::filesystem::temp_directory_path() / ("tree-icons-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fFolder);
        std::filesystem::create_directory_symlink(std::filesystem::path(OVAK_SOURCE_DIR) /
                                                      "app_resources/Internal Components",
                                                  fFolder / "Internal Components");
        if (inShipped) {
            // Copied: pictures are read only from files inside the folder.
            std::filesystem::copy(std::filesystem::path(OVAK_GENERATED_RESOURCES) / "Images", fFolder / "Images",
                                  std::filesystem::copy_options::recursive);
        } else {
            std::filesystem::create_directories(fFolder / "images/WatchIcons");
            std::filesystem::create_directories(fFolder / "Images/ObjectIcons");
            for (const auto& [path, color] : {std::pair{"images/WatchIcons/Watch_851.png", VColor(255, 0, 0)},
                                              std::pair{"Images/ObjectIcons/Icon_601.png", VColor(0, 0, 255)}}) {
                VImageGraphicContext icon(16, 16);
                icon.SetFillColor(color);
                icon.FillRect(VRect{0, 0, 16, 16});
                ASSERT_TRUE(icon.SaveAsPNG(fFolder / path));
            }
        }
        VRefPtr<VFolder> resources = AdoptRef(new VFolder(VFilePath(VString((fFolder.string() + "/").c_str()))));
        fBase = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
        ASSERT_NE(fBase, nullptr);
        fPreviousBase = gDatabase_dial8z;
        gDatabase_dial8z = fBase.Get();
    }
    // The fills of rows drawn with a colour, by their top.
    static std::vector<int> FilledRows(const std::string& inLog, const std::string& inColor, double inRowHeight)
    {
        std::vector<int> rows;
        size_t at = 0;
        const std::string prefix = "fill-rect 0,";
        while ((at = inLog.find(prefix, at)) != std::string::npos) {
            const size_t end = inLog.find('\n', at);
            const std::string line = inLog.substr(at, end - at);
            at = end;
            if (line.find("color=" + inColor) == std::string::npos || line.find(",300,") == std::string::npos)
                continue;
            const double top = std::stod(line.substr(prefix.size()));
            if (top >= 0)
                rows.push_back(int(top / inRowHeight));
        }
        return rows;
    }

    std::filesystem::path fFolder;
    VRefPtr<V8ZDatabase_dial8z> fBase;
    V8ZDatabase_dial8z* fPreviousBase = nullptr;
};

}   // namespace

TEST_F(TreeViewDrawingTest, TheRecordingShowsAlternatingAndSelectedRowsTheSeparatorAndTriangles)
{
    Make(kTVStyle_Selectable | kTVStyle_TwoColumns);
    const int32_t a = Insert(-1, -1, "a", "1", kTVFlag_Expanded);
    const int32_t a1 = Insert(a, -1, "a1", "2");
    (void)Insert(-1, a, "b", "3", kTVFlag_Expandable);
    (void)fTree->SelectItem(a1, false, false);
    const double row = fTree->GetRowHeight();

    VRecordingGraphicContext recording;
    fTree->DrawInContext(recording);
    std::string log = recording.GetLog();
    // Even rows are filled, down to the bottom of the view (200 / row
    // height rows), and the selected row in the unfocused colour.
    std::vector<int> even;
    for (int r = 0; r * row < 200; r += 2)
        if (r != 1)
            even.push_back(r);
    EXPECT_EQ(FilledRows(log, "#EEEEEEFF", row), even);
    EXPECT_EQ(FilledRows(log, "#BFBFBFFF", row), std::vector<int>{1});
    // The separator line at its left edge + 1, over the whole height.
    EXPECT_NE(log.find("line 201.5,0 201.5,200"), std::string::npos) << log;
    // Two disclosure triangles (a and b), a down and a right one.
    size_t triangles = 0;
    for (size_t at = log.find("fill-path"); at != std::string::npos; at = log.find("fill-path", at + 1))
        ++triangles;
    EXPECT_EQ(triangles, 2u);

    // Focused and active: the selected row in the active colour.
    TVActivate(fTree, true, false);
    recording.ClearLog();
    fTree->DrawInContext(recording);
    EXPECT_EQ(FilledRows(recording.GetLog(), "#A3A3A3FF", row), std::vector<int>{1});
}

// Empty texts, one column or two, draw nothing: the width of a letter
// that an empty label is measured with is never drawn as that letter. The
// empty row still takes a click on its label.
TEST_F(TreeViewDrawingTest, EmptyLabelsAndValuesDrawNoText)
{
    for (const uint32_t style : {uint32_t(kTVStyle_Selectable), uint32_t(kTVStyle_Selectable | kTVStyle_TwoColumns)}) {
        SCOPED_TRACE(style);
        Make(style);
        const int32_t empty = Insert(-1, -1, "", "");
        (void)Insert(-1, empty, "M", "");
        VRecordingGraphicContext recording;
        fTree->DrawInContext(recording);
        const std::string log = recording.GetLog();
        size_t drawn = 0;
        for (size_t at = log.find("\"M\""); at != std::string::npos; at = log.find("\"M\"", at + 1))
            ++drawn;
        EXPECT_EQ(drawn, 1u) << "only the second row's own label: " << log;
        int32_t code = 0;
        VPoint origin;
        EXPECT_EQ(fTree->HitTest(VPoint{24, fTree->GetRowHeight() / 2}, code, origin), empty);
    }
}

TEST_F(TreeViewDrawingTest, APNGShowsRowsTheSelectionTheSeparatorAndIcons)
{
    MakeIconBase();
    Make(kTVStyle_Selectable | kTVStyle_TwoColumns | kTVStyle_Icons);
    VString label("watch"), value("12");
    TVItemInfo info;
    info.label = &label;
    info.value = &value;
    info.icon = info.expandedIcon = 851;
    const int32_t watch = TVInsertItem(fTree, -1, -1, &info);
    info.icon = info.expandedIcon = 601;
    const int32_t object = TVInsertItem(fTree, -1, watch, &info);
    info.icon = info.expandedIcon = 999;   // no such picture: nothing drawn
    (void)TVInsertItem(fTree, -1, object, &info);
    (void)fTree->SelectItem(object, false, false);
    TVActivate(fTree, true, false);

    VImageGraphicContext image(300, 200);
    fTree->DrawInContext(image);
    const std::filesystem::path png = fFolder / "tree.png";
    ASSERT_TRUE(image.SaveAsPNG(png));
    EXPECT_GT(std::filesystem::file_size(png), 0u);

    const int32_t row = int32_t(fTree->GetRowHeight());
    const auto grey = [&](int x, int y) { return image.GetPixel(x, y).GetRed(); };
    EXPECT_EQ(grey(150, row / 2), 238);             // row 0, even
    EXPECT_EQ(grey(150, row + row / 2), 163);       // row 1, selected
    EXPECT_EQ(grey(150, 2 * row + row / 2), 238);   // row 2, even
    EXPECT_EQ(grey(150, 3 * row + 2), 221);         // row 3, background
    EXPECT_EQ(grey(150, 4 * row + 2), 238);         // below the items, even
    EXPECT_EQ(grey(201, 190), 119);                 // the separator line

    // The icons: 16x16 squares 20 points left of the label text.
    VRect rect;
    VPoint baseline;
    ASSERT_TRUE(fTree->GetItemRect(watch, rect));
    const VPoint origin{rect.x, rect.GetBottom()};
    ASSERT_TRUE(fTree->GetTextRect(origin, watch, &label, rect, baseline, false, 851));
    const VRect icon = fTree->GetIconRect(origin, rect);
    const VColor red = image.GetPixel(int(icon.x + 8), int(icon.y + 8));
    EXPECT_EQ(red.GetRed(), 255);
    EXPECT_EQ(red.GetBlue(), 0);
    const VColor blue = image.GetPixel(int(icon.x + 8), int(icon.y + 8) + row);
    EXPECT_EQ(blue.GetBlue(), 255);
    EXPECT_EQ(blue.GetRed(), 0);
    EXPECT_NE(fTree->GetIconPicture(851), nullptr);
    EXPECT_NE(fTree->GetIconPicture(601), nullptr);
    EXPECT_EQ(fTree->GetIconPicture(999), nullptr);
}

TEST_F(TreeViewDrawingTest, TheApplicationsOwnWatchAndObjectIconsAreFound)
{
    MakeIconBase(/*inShipped=*/true);
    Make(kTVStyle_Selectable | kTVStyle_Icons);
    // Watch icons first, then object icons; a number neither has draws
    // nothing and is not asked for again.
    for (int32_t number : {851, 878, 157, 601}) {
        const V8ZPictureProxy* icon = fTree->GetIconPicture(number);
        ASSERT_NE(icon, nullptr) << number;
        EXPECT_EQ(icon->GetWidth(), 16) << number;
        EXPECT_EQ(icon->GetHeight(), 16) << number;
    }
    EXPECT_EQ(fTree->GetIconPicture(700), nullptr);
    EXPECT_EQ(fTree->GetIconPicture(700), nullptr);

    VString label("watch");
    TVItemInfo info;
    info.label = &label;
    info.icon = info.expandedIcon = 851;
    const int32_t item = TVInsertItem(fTree, -1, -1, &info);
    VImageGraphicContext image(300, 200);
    fTree->DrawInContext(image);
    VRect rect;
    VPoint baseline;
    ASSERT_TRUE(fTree->GetItemRect(item, rect));
    const VPoint origin{rect.x, rect.GetBottom()};
    ASSERT_TRUE(fTree->GetTextRect(origin, item, &label, rect, baseline, false, 851));
    const VRect square = fTree->GetIconRect(origin, rect);
    // The rounded square's colour at its edge, not the row's grey.
    const VColor edge = image.GetPixel(int(square.x + 2), int(square.y + 8));
    EXPECT_FALSE(edge.GetRed() == edge.GetGreen() && edge.GetGreen() == edge.GetBlue());
}
