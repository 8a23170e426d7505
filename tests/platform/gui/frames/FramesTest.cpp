// Frames beyond the plain tree: the back buffer and its edge cases,
// cloning with children (also of scroll views, pane splitters and cell
// views), frame flags and messages up to the content view's listener,
// scroll views and bars, pane splitters and frame draggers driven by the
// mouse road, cell grids, and the window's drawing port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VCellView.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VDragger.h"
#include "platform/gui/detail/VPaneSplitter.h"
#include "platform/gui/VScrollView.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

const VColor kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

class Painted : public VFrame {
public:
    Painted(const VRect& inBounds, const VColor& inColor, const char* inName = "painted")
        : VFrame(inBounds), fColor(inColor)
    {
        SetName(inName);
    }
    Painted(const Painted&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<Painted>::Clone(*this); }
    void DrawSelf(VGraphicContext& ioContext, const VRegion&) override
    {
        ++fDraws;
        ioContext.SetFillColor(fColor);
        ioContext.FillRect(GetLocalBounds());
    }
    VColor fColor;
    int fDraws = 0;
};

struct MessageLog : IFrameListener {
    std::vector<std::string> fMessages;
    void ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage) override
    {
        fMessages.push_back(inSender->GetName().ToStdString() + ":" + std::to_string(inMessage));
    }
};

class FramesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        mgr.Reset();
        server.SetEventDispatcher(&mgr);
        window = mgr.CreateWindow({0, 100, 300, 200}, VString("Frames"));
        content = window.GetContentView();
        content->SetMessageListener(&log);
        server.Show(window);
    }
    void TearDown() override
    {
        server.Reset();
        mgr.Reset();
    }
    VImageGraphicContext* Surface() const
    {
        return static_cast<VHeadlessWindowBackend&>(server.GetBackend()).GetSurface(window);
    }
    VPoint Global(double x, double y) const { return {x, 100 + y}; }
    void Drag(const VPoint& inFrom, const VPoint& inTo)
    {
        (void)server.PostMouse(kEventSub_MouseDown, Global(inFrom.x, inFrom.y));
        (void)server.PostMouse(kEventSub_MouseMoved, Global(inTo.x, inTo.y));
        (void)server.PostMouse(kEventSub_MouseUp, Global(inTo.x, inTo.y));
    }

    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
    VWindow window;
    VContentView* content = nullptr;
    MessageLog log;
};

// ---------------------------------------------------------------------------
// Back buffer

int gDelegateCalls = 0;
// Prepares each new drawing context of a back buffer.
void CountingDelegate(VGraphicContext&, void*) { ++gDelegateCalls; }
void OtherDelegate(VGraphicContext&, void*) {}

TEST_F(FramesTest, BackBufferEdgeCases)
{
    Painted view({0, 0, 40, 30}, kRed);
    // Without a back buffer: dirty, and setting the flag does nothing.
    EXPECT_FALSE(view.HasBackBuffer());
    EXPECT_EQ(view.GetBackBuffer(), nullptr);
    EXPECT_TRUE(view.BackBufferIsDirty());
    view.BackBufferSetDirty(false);
    EXPECT_TRUE(view.BackBufferIsDirty());
    EXPECT_FALSE(view.HasBackBuffer());
    // A view that does not ask for one draws directly.
    EXPECT_FALSE(view.ShouldUseBackBuffer());
    EXPECT_TRUE(view.BackBufferBeginDraw(VRegion(view.GetLocalBounds()), 0, kWhite, &CountingDelegate, nullptr));
    EXPECT_FALSE(view.HasBackBuffer());

    view.SetWantsBackBuffer(true);
    gDelegateCalls = 0;
    VRegion all(view.GetLocalBounds());
    EXPECT_FALSE(view.BackBufferBeginDraw(all, VView::kBackBuffer_TrackRegion, kWhite, &CountingDelegate, nullptr));
    ASSERT_TRUE(view.HasBackBuffer());
    EXPECT_EQ(gDelegateCalls, 1);   // the new drawing context was prepared
    EXPECT_EQ(view.fDraws, 1);      // and the view drawn into it
    EXPECT_FALSE(view.BackBufferIsDirty());
    VImageGraphicContext* cached = view.GetBackBuffer()->GetCachedContext();
    ASSERT_NE(cached, nullptr);
    // Clean: not drawn again; the same delegate keeps the cached context.
    EXPECT_FALSE(view.BackBufferBeginDraw(all, VView::kBackBuffer_TrackRegion, kWhite, &CountingDelegate, nullptr));
    EXPECT_EQ(gDelegateCalls, 1);
    EXPECT_EQ(view.fDraws, 1);
    EXPECT_EQ(view.GetBackBuffer()->GetCachedContext(), cached);
    EXPECT_EQ(cached->GetPixel(5, 5), kRed);
    // Dirty again: drawn again; a tracked region is taken again from the view.
    view.ResizeBy(10, 0);
    EXPECT_TRUE(view.BackBufferIsDirty());
    EXPECT_EQ(view.GetBackBuffer()->GetRegion().GetBounds(), (VRect{0, 0, 50, 30}));
    EXPECT_FALSE(view.BackBufferBeginDraw(all, VView::kBackBuffer_TrackRegion, kWhite, &CountingDelegate, nullptr));
    EXPECT_EQ(gDelegateCalls, 2);   // a new size: a new context
    EXPECT_EQ(view.fDraws, 2);
    EXPECT_EQ(view.GetBackBuffer()->GetCachedContext()->GetWidth(), 50);
    // Another delegate drops the cached context.
    view.GetBackBuffer()->SetDrawDelegate(&OtherDelegate, nullptr);
    EXPECT_EQ(view.GetBackBuffer()->GetCachedContext(), nullptr);
    EXPECT_TRUE(view.BackBufferIsDirty());
    view.ClearBackBuffer();
    EXPECT_FALSE(view.HasBackBuffer());
    // An empty view keeps no buffer.
    Painted empty({0, 0, 0, 10}, kRed);
    empty.SetWantsBackBuffer(true);
    EXPECT_FALSE(empty.ShouldUseBackBuffer());
    EXPECT_TRUE(empty.BackBufferBeginDraw(VRegion(), 0, kWhite, &CountingDelegate, nullptr));
}

TEST_F(FramesTest, BackBufferIsReusedUntilTheViewIsInvalidated)
{
    auto* view = content->Add<Painted>(VRect{10, 10, 40, 30}, kRed);
    view->SetWantsBackBuffer(true);
    server.Flush(window);
    EXPECT_EQ(Surface()->GetPixel(20, 20), kRed);
    EXPECT_EQ(view->fDraws, 1);
    // The window redraws the spot but the buffer is clean: its pixels come back.
    view->fColor = kBlue;
    server.Invalidate(window, VRegion(VRect{0, 0, 300, 200}));
    server.Flush(window);
    EXPECT_EQ(view->fDraws, 1);
    EXPECT_EQ(Surface()->GetPixel(20, 20), kRed);
    view->Invalidate();
    server.Flush(window);
    EXPECT_EQ(view->fDraws, 2);
    EXPECT_EQ(Surface()->GetPixel(20, 20), kBlue);
    EXPECT_EQ(Surface()->GetPixel(5, 5), kWhite);
}

// ---------------------------------------------------------------------------
// Cloning

TEST_F(FramesTest, CloneCopiesEveryChild)
{
    Painted source({5, 5, 100, 100}, kRed, "root");
    auto* a = source.Add<Painted>(VRect{0, 0, 10, 10}, kBlue, "a");
    a->Add<Painted>(VRect{1, 1, 5, 5}, kRed, "a1");
    source.Add<VFrame>(VRect{20, 20, 10, 10})->SetName("b");
    source.SetDragLocked(true);
    source.SetTipText(VString("tip"));

    std::unique_ptr<VView> copy = source.Clone();
    auto* painted = dynamic_cast<Painted*>(copy.get());
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->GetParent(), nullptr);
    EXPECT_EQ(painted->GetBounds(), source.GetBounds());
    EXPECT_TRUE(painted->IsDragLocked());
    EXPECT_EQ(painted->GetTipText().ToStdString(), "tip");
    ASSERT_EQ(painted->GetChildCount(), 2u);
    VView* ca = painted->GetChild(0);
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->GetParent(), painted);
    EXPECT_NE(dynamic_cast<Painted*>(ca), nullptr);
    EXPECT_EQ(ca->GetName().ToStdString(), "a");
    ASSERT_EQ(ca->GetChildCount(), 1u);
    EXPECT_EQ(ca->GetChild(0)->GetName().ToStdString(), "a1");
    EXPECT_EQ(painted->GetChild(1)->GetName().ToStdString(), "b");
    // The source keeps its own children.
    EXPECT_EQ(source.GetChildCount(), 2u);
    EXPECT_EQ(a->GetParent(), &source);
    // Copying a view's children into itself does nothing.
    source.CopyChildrenOf(source);
    EXPECT_EQ(source.GetChildCount(), 2u);
}

TEST_F(FramesTest, ClonesOfCompositeFramesPointAtTheirOwnChildren)
{
    VScrollView scroll({0, 0, 100, 100});
    scroll.SetDocument(std::make_unique<Painted>(VRect{0, 0, 400, 300}, kRed, "doc"));
    scroll.ScrollTo(50, 60);
    auto scrollCopy = scroll.Clone();
    auto* sc = dynamic_cast<VScrollView*>(scrollCopy.get());
    ASSERT_NE(sc, nullptr);
    ASSERT_NE(sc->GetDocument(), nullptr);
    EXPECT_NE(sc->GetDocument(), scroll.GetDocument());
    EXPECT_EQ(sc->GetDocument()->GetName().ToStdString(), "doc");
    ASSERT_NE(sc->GetVScrollBar(), nullptr);
    EXPECT_EQ(sc->GetVScrollBar()->GetParent(), sc);
    EXPECT_EQ(sc->GetScrollPos(), (VPoint{50, 60}));

    VPaneSplitter split({0, 0, 206, 50}, true);
    split.AddPane(std::make_unique<Painted>(VRect{}, kRed, "left"), 100);
    split.AddPane(std::make_unique<Painted>(VRect{}, kBlue, "right"), 0);
    auto splitCopy = split.Clone();
    auto* spc = dynamic_cast<VPaneSplitter*>(splitCopy.get());
    ASSERT_NE(spc, nullptr);
    ASSERT_EQ(spc->GetPaneCount(), 2);
    EXPECT_EQ(spc->GetPane(1)->fView, spc->GetChild(0));
    EXPECT_EQ(spc->GetPane(2)->fView, spc->GetChild(1));
    spc->MoveDivider(1, 60);   // the copy moves its own panes only
    EXPECT_EQ(spc->GetChild(0)->GetBounds().width, 60);
    EXPECT_EQ(split.GetChild(0)->GetBounds().width, 100);

    VCellView cells({0, 0, 100, 40});
    cells.AddColumn(VCellColumn(30, VString("name")));
    cells.AddRow();
    cells.GetCell(0, 0)->AddFrame(std::make_unique<Painted>(VRect{0, 0, 5, 5}, kRed, "in cell"));
    auto cellsCopy = cells.Clone();
    auto* cc = dynamic_cast<VCellView*>(cellsCopy.get());
    ASSERT_NE(cc, nullptr);
    ASSERT_NE(cc->GetCell(0, 0), nullptr);
    EXPECT_EQ(cc->GetCell(0, 0)->GetFrameCount(), 1);
    EXPECT_NE(cc->GetCell(0, 0)->GetFrames().GetFirstItem()->GetData(),
              cells.GetCell(0, 0)->GetFrames().GetFirstItem()->GetData());
    EXPECT_EQ(cc->GetColumn(0)->GetName().ToStdString(), "name");

    VCellScrolledView scrolled(VRect{0, 0, 50, 50});
    EXPECT_TRUE(scrolled.CanDrag());
    EXPECT_NE(dynamic_cast<VCellScrolledView*>(scrolled.Clone().get()), nullptr);
    // A content view's clone belongs to no window.
    auto contentCopy = content->Clone();
    EXPECT_TRUE(dynamic_cast<VContentView*>(contentCopy.get())->GetOwnerWindow().IsNull());
}

// ---------------------------------------------------------------------------
// Flags and messages

TEST_F(FramesTest, FlagBitsAndFrameMessagesUpToTheContentView)
{
    VFrame frame;
    struct Case {
        void (*set)(VFrame&);
        uint8_t bits;
    };
    const Case cases[] = {
        {[](VFrame& f) { f.SetDragLocked(true); }, 0x02},
        {[](VFrame& f) { f.SetFullRedrawOnResize(true); }, 0x06},
        {[](VFrame& f) { f.EnableFrameMessaging(); }, 0x0E},
        {[](VFrame& f) { f.SetDragLocked(false); }, 0x0C},
        {[](VFrame& f) { f.DisableFrameMessaging(); }, 0x04},
        {[](VFrame& f) { f.SetFullRedrawOnResize(false); }, 0x00},
    };
    for (const Case& c : cases) {
        c.set(frame);
        EXPECT_EQ(frame.GetFlags(), c.bits);
    }

    auto* group = content->Add<VFrame>(VRect{0, 0, 100, 100});
    auto* bar = group->Add<VScrollBar>(VRect{0, 0, 100, 15}, true);
    bar->SetRange(0, 50, 10);
    bar->SetValue(10);   // messaging off: nothing sent
    EXPECT_TRUE(log.fMessages.empty());
    bar->EnableFrameMessaging();
    bar->SetValue(80);   // clamped to 50
    EXPECT_EQ(bar->GetValue(), 50);
    bar->SetValue(50);   // unchanged: nothing
    EXPECT_EQ(log.fMessages, (std::vector<std::string>{"hscroll:1"}));
    // Outside a window no listener hears anything, and nothing breaks.
    VScrollBar loose({0, 0, 100, 15}, false);
    loose.EnableFrameMessaging();
    loose.SetRange(0, 10, 1);
    loose.SetValue(5);
    EXPECT_EQ(loose.GetValue(), 5);
}

// ---------------------------------------------------------------------------
// Scroll views

TEST_F(FramesTest, ScrollViewFollowsItsBarsAndTheWheel)
{
    auto* scroll = content->Add<VScrollView>(VRect{10, 10, 115, 115});
    scroll->EnableFrameMessaging();
    auto* doc = static_cast<Painted*>(scroll->SetDocument(std::make_unique<Painted>(VRect{0, 0, 400, 300}, kRed, "doc")));
    EXPECT_EQ(scroll->GetVisibleRect(), (VRect{0, 0, 100, 100}));
    VScrollBar* v = scroll->GetVScrollBar();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetMaximum(), 200);
    EXPECT_EQ(v->GetPageSize(), 100);

    scroll->ScrollTo(1000, -5);   // clamped
    EXPECT_EQ(scroll->GetScrollPos(), (VPoint{300, 0}));
    EXPECT_EQ(doc->GetBounds(), (VRect{-300, 0, 400, 300}));
    EXPECT_EQ(scroll->GetHScrollBar()->GetValue(), 300);

    // The wheel: three steps of 10 down.
    scroll->SetVScrollStep(10);
    EXPECT_TRUE(server.PostWheel(Global(50, 50), 0, -3));
    EXPECT_EQ(scroll->GetScrollPos().y, 30);
    // A click in the vertical bar below the thumb: one page.
    (void)server.PostMouse(kEventSub_MouseDown, Global(10 + 100 + 7, 10 + 95));
    (void)server.PostMouse(kEventSub_MouseUp, Global(10 + 100 + 7, 10 + 95));
    EXPECT_EQ(scroll->GetScrollPos().y, 130);
    // Each of the user's scrolls is framed by begin (5) and end (6).
    EXPECT_EQ(log.fMessages, (std::vector<std::string>{"scroll:2", "scroll:5", "scroll:2", "scroll:6", "scroll:5",
                                                       "scroll:2", "scroll:6"}));
    log.fMessages.clear();

    // Dragging the thumb to the end; without fast scroll only the release scrolls.
    scroll->SetFastScroll(false);
    VRect thumb = v->GetThumbRect();
    VPoint grab{10 + 100 + 7, 10 + thumb.y + 2};
    (void)server.PostMouse(kEventSub_MouseDown, Global(grab.x, grab.y));
    (void)server.PostMouse(kEventSub_MouseMoved, Global(grab.x, grab.y + 200));
    EXPECT_EQ(scroll->GetScrollPos().y, 130);
    (void)server.PostMouse(kEventSub_MouseUp, Global(grab.x, grab.y + 200));
    EXPECT_EQ(scroll->GetScrollPos().y, 200);
    // The thumb drag begins at the press and ends at the release.
    EXPECT_EQ(log.fMessages, (std::vector<std::string>{"scroll:5", "scroll:2", "scroll:6"}));

    // Drawn: the document shows scrolled, under the bars.
    server.Flush(window);
    EXPECT_EQ(Surface()->GetPixel(50, 50), kRed);
    EXPECT_EQ(Surface()->GetPixel(130, 50), kWhite);   // right of the scroll view
    EXPECT_NE(Surface()->GetPixel(117, 50), kRed);     // the vertical bar
    // A scroll view without a document leaves the wheel to its parents.
    auto* empty = content->Add<VScrollView>(VRect{200, 10, 50, 50}, false, false);
    EXPECT_FALSE(empty->DoWheel(0, 1));
}

// ---------------------------------------------------------------------------
// Pane splitters and draggers

TEST_F(FramesTest, SplitterDividerFollowsTheMouseWithinTheMinimumSizes)
{
    auto* split = content->Add<VPaneSplitter>(VRect{0, 0, 206, 100}, true);
    split->EnableFrameMessaging();
    VView* left = split->AddPane(std::make_unique<Painted>(VRect{}, kRed, "left"), 100, 20);
    VView* right = split->AddPane(std::make_unique<Painted>(VRect{}, kBlue, "right"), 0, 30);
    EXPECT_EQ(left->GetBounds(), (VRect{0, 0, 100, 100}));
    EXPECT_EQ(right->GetBounds(), (VRect{106, 0, 100, 100}));
    EXPECT_EQ(split->GetDividerRect(1), (VRect{100, 0, 6, 100}));
    EXPECT_TRUE(split->GetDividerRect(2).IsEmpty());

    (void)server.PostMouse(kEventSub_MouseMoved, Global(102, 50));
    EXPECT_EQ(VCursorManager::Get().GetCurrent(), VCursorKind::kResizeLeftRight);
    Drag({102, 50}, {62, 50});
    EXPECT_EQ(left->GetBounds().width, 60);
    EXPECT_EQ(right->GetBounds(), (VRect{66, 0, 140, 100}));
    Drag({62, 50}, {-100, 50});   // the left pane keeps 20
    EXPECT_EQ(left->GetBounds().width, 20);
    Drag({22, 50}, {500, 50});    // the right pane keeps 30
    EXPECT_EQ(right->GetBounds(), (VRect{176, 0, 30, 100}));
    EXPECT_EQ(log.fMessages.size(), 3u);
    EXPECT_EQ(log.fMessages[0], "splitter:3");
    // The driver's drag moves the held mouse without events: idle time
    // brings the moves to the splitter that tracks it.
    {
        VGuiDriver driver;
        EXPECT_TRUE(driver.Drag(window, {172, 50}, {100, 50}, 3));   // grabbed 2 into the divider
    }
    EXPECT_EQ(right->GetBounds().x, 104);
    EXPECT_EQ(log.fMessages.size(), 6u);   // one a step
    // Resizing the splitter gives the last pane what is left.
    split->SetBounds({0, 0, 306, 100});
    EXPECT_EQ(right->GetBounds().width, 202);
    // A removed pane leaves the list.
    std::unique_ptr<VView> gone = split->RemoveChild(right);
    EXPECT_EQ(split->GetPaneCount(), 1);
}

class GridDragger : public VFrameDragger {
public:
    using VFrameDragger::VFrameDragger;

protected:
    void _ConstrainPos(VPoint& ioPos) override
    {
        ioPos.x = 10 * std::round(ioPos.x / 10);
        ioPos.y = 10 * std::round(ioPos.y / 10);
    }
};

TEST_F(FramesTest, FrameDraggerMovesTheFrameUnlessLocked)
{
    auto* frame = content->Add<Painted>(VRect{10, 10, 20, 20}, kRed, "moved");
    frame->EnableFrameMessaging();
    VFrameDragger plain(frame, content);
    EXPECT_TRUE(plain._IsValid());
    plain.SetMaxWaitTime(12);
    EXPECT_EQ(plain.GetMaxWaitTime(), 12u);
    ASSERT_TRUE(plain.Start({0, 0}));
    plain.Track({5, 7});
    plain.Track({8, 7});
    EXPECT_EQ(frame->GetBounds(), (VRect{18, 17, 20, 20}));
    plain.Stop();
    plain.Track({50, 50});
    EXPECT_EQ(frame->GetBounds().x, 18);
    EXPECT_EQ(log.fMessages, (std::vector<std::string>{"moved:4", "moved:4"}));

    GridDragger grid(frame, content);
    ASSERT_TRUE(grid.Start({0, 0}));
    grid.Track({3, 4});
    EXPECT_EQ(frame->GetBounds(), (VRect{20, 20, 20, 20}));

    frame->SetDragLocked(true);
    EXPECT_FALSE(grid.Start({0, 0}));
    VFrameDragger none;
    EXPECT_FALSE(none.Start({0, 0}));
    Painted stranger({0, 0, 5, 5}, kRed);
    VFrameDragger elsewhere(&stranger, content);
    EXPECT_FALSE(elsewhere.Start({0, 0}));   // not in the host
}

// ---------------------------------------------------------------------------
// Cells and drawing ports

TEST_F(FramesTest, CellGridPlacesAndDrawsItsCells)
{
    auto* cells = content->Add<VCellView>(VRect{0, 0, 200, 100}, 20);
    cells->AddColumn(VCellColumn(50, VString("a")));
    cells->AddColumn(VCellColumn(70, VString("b")));
    cells->AddRow();
    cells->AddRow();
    cells->GetColumn(0)->SetWidth(40);
    EXPECT_EQ(cells->GetColumn(0)->GetWidth(), 40);
    EXPECT_EQ(cells->GetCellRect(1, 1), (VRect{40, 20, 70, 20}));
    EXPECT_TRUE(cells->GetCellRect(2, 0).IsEmpty());
    size_t row = 9, column = 9;
    ASSERT_TRUE(cells->FindCell({45, 25}, row, column));
    EXPECT_EQ(row, 1u);
    EXPECT_EQ(column, 1u);
    EXPECT_FALSE(cells->FindCell({150, 5}, row, column));   // beyond the columns
    EXPECT_FALSE(cells->FindCell({5, 45}, row, column));    // beyond the rows

    // A frame in cell (1,1) wider than its cell is clipped to it.
    cells->GetCell(1, 1)->AddFrame(std::make_unique<Painted>(VRect{5, 5, 200, 10}, kBlue, "cell frame"));
    VRecordingGraphicContext gc;
    cells->Draw(gc, VRegion(cells->GetLocalBounds()));
    std::string log = gc.GetLog();
    EXPECT_NE(log.find("clip-rect 40,20,70,20"), std::string::npos) << log;
    EXPECT_NE(log.find("fill-rect 45,25,200,10 color=#0000FFFF clip=45,25,65,10/1"), std::string::npos) << log;
    EXPECT_EQ(gc.GetStateDepth(), 0);
}

TEST_F(FramesTest, DrawingPortIsTheWindowsContext)
{
    auto* frame = content->Add<Painted>(VRect{0, 0, 10, 10}, kRed);
    VGraphicContext* port = frame->RetainDrawingPort();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port, Surface());
    port->SetFillColor(kBlue);
    port->FillRect({0, 0, 300, 200});
    frame->ReleaseDrawingPort(port);
    EXPECT_EQ(Surface()->GetPixel(150, 150), kBlue);
    server.Hide(window);
    EXPECT_EQ(frame->RetainDrawingPort(), nullptr);
    Painted loose({0, 0, 5, 5}, kRed);
    EXPECT_EQ(loose.RetainDrawingPort(), nullptr);
    loose.ReleaseDrawingPort(nullptr);
}

}  // namespace
