// The view tree of a window: drawing nested frames headless (pixels and the
// recording context's log), invalidation into the dirty region and the
// redraw of that region only, coordinates, hit testing and mouse capture
// through the window server's input road, keyboard focus, frame flags and
// messages, cloning and the back buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

// A frame that fills itself with one colour and notes what it was asked to
// draw and which input reached it.
class ColorFrame : public VFrame {
public:
    ColorFrame(const VRect& inBounds, const VColor& inColor, const char* inName) : VFrame(inBounds), fColor(inColor)
    {
        SetName(inName);
    }
    ColorFrame(const ColorFrame&) = default;
    [[nodiscard]] std::unique_ptr<VView> Clone() const override { return VFrameCloner<ColorFrame>::Clone(*this); }

    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override
    {
        fDrawn.push_back(inRegion.GetBounds());
        ioContext.SetFillColor(fColor);
        ioContext.FillRect(GetLocalBounds());
    }
    bool DoMouseDown(const VPoint& inLocal, const VMouseInfo& inInfo) override
    {
        fInput.push_back("down " + Pt(inLocal) + " x" + std::to_string(inInfo.fClickCount));
        return true;
    }
    void DoMouseMove(const VPoint& inLocal, const VMouseInfo&) override { fInput.push_back("move " + Pt(inLocal)); }
    void DoMouseUp(const VPoint& inLocal, const VMouseInfo&) override { fInput.push_back("up " + Pt(inLocal)); }
    bool DoKeyDown(const VKeyEvent& inEvent) override
    {
        fInput.push_back("key " + inEvent.GetText().ToStdString());
        return fTakesKeys;
    }
    void DoFocusChanged(bool inFocused) override { fInput.push_back(inFocused ? "focus" : "unfocus"); }

    static std::string Pt(const VPoint& p)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g,%g", p.x, p.y);
        return buf;
    }

    VColor fColor;
    bool fTakesKeys = true;
    std::vector<VRect> fDrawn;
    std::vector<std::string> fInput;
};

const VColor kRed(255, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

class ViewTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.Reset();
        mgr.Reset();
        server.SetEventDispatcher(&mgr);
        window = mgr.CreateWindow({100, 100, 200, 150}, VString("Nested"));
        content = window.GetContentView();
        // outer (red) at 20,10 holds inner (blue) at 10,10; a green sibling in front.
        outer = content->Add<ColorFrame>(VRect{20, 10, 100, 80}, kRed, "outer");
        inner = outer->Add<ColorFrame>(VRect{10, 10, 30, 20}, kBlue, "inner");
        front = content->Add<ColorFrame>(VRect{100, 60, 60, 50}, kGreen, "front");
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
    VColor Pixel(int x, int y) const { return Surface()->GetPixel(x, y); }
    VPoint Global(double x, double y) const { return {100 + x, 100 + y}; }

    VWindowServer& server = VWindowServer::Get();
    VWindowMgr& mgr = VWindowMgr::Get();
    VWindow window;
    VContentView* content = nullptr;
    ColorFrame* outer = nullptr;
    ColorFrame* inner = nullptr;
    ColorFrame* front = nullptr;
};

TEST_F(ViewTreeTest, NestedFramesDrawIntoTheWindowImage)
{
    server.Flush(window);
    EXPECT_TRUE(server.GetDirtyRegion(window).IsEmpty());
    EXPECT_EQ(Pixel(5, 5), kWhite);        // content background
    EXPECT_EQ(Pixel(25, 15), kRed);        // outer, outside inner
    EXPECT_EQ(Pixel(35, 25), kBlue);       // inner at 20+10, 10+10
    EXPECT_EQ(Pixel(59, 39), kBlue);
    EXPECT_EQ(Pixel(60, 40), kRed);        // just past inner
    EXPECT_EQ(Pixel(110, 70), kGreen);     // front covers outer where they meet
    EXPECT_EQ(Pixel(119, 89), kGreen);
    EXPECT_EQ(Pixel(119, 59), kRed);

    std::filesystem::path png = std::filesystem::temp_directory_path() / "ovak_views_nested.png";
    ASSERT_TRUE(server.SaveContentAsPNG(window, png));
    EXPECT_GT(std::filesystem::file_size(png), 100u);
    std::filesystem::remove(png);
}

TEST_F(ViewTreeTest, RecordingShowsEachFrameTranslatedAndClipped)
{
    VRecordingGraphicContext gc;
    content->Draw(gc, VRegion(content->GetLocalBounds()));
    const std::string expected =
        "save clip=none depth=1\n"
        "clip-rect 0,0,200,150 clip=0,0,200,150/1 depth=1\n"
        "fill-color #FFFFFFFF clip=0,0,200,150/1 depth=1\n"
        "fill-rect 0,0,200,150 color=#FFFFFFFF clip=0,0,200,150/1 depth=1\n"
        // outer
        "save clip=0,0,200,150/1 depth=2\n"
        "transform scale=1,1 translate=20,10 clip=0,0,200,150/1 depth=2\n"
        "save clip=0,0,200,150/1 depth=3\n"
        "clip-rect 20,10,100,80 clip=20,10,100,80/1 depth=3\n"
        "fill-color #FF0000FF clip=20,10,100,80/1 depth=3\n"
        "fill-rect 20,10,100,80 color=#FF0000FF clip=20,10,100,80/1 depth=3\n"
        // inner, inside outer
        "save clip=20,10,100,80/1 depth=4\n"
        "transform scale=1,1 translate=30,20 clip=20,10,100,80/1 depth=4\n"
        "save clip=20,10,100,80/1 depth=5\n"
        "clip-rect 30,20,30,20 clip=30,20,30,20/1 depth=5\n"
        "fill-color #0000FFFF clip=30,20,30,20/1 depth=5\n"
        "fill-rect 30,20,30,20 color=#0000FFFF clip=30,20,30,20/1 depth=5\n"
        "restore clip=20,10,100,80/1 depth=4\n"
        "restore clip=20,10,100,80/1 depth=3\n"
        "restore clip=0,0,200,150/1 depth=2\n"
        "restore clip=0,0,200,150/1 depth=1\n"
        // front
        "save clip=0,0,200,150/1 depth=2\n"
        "transform scale=1,1 translate=100,60 clip=0,0,200,150/1 depth=2\n"
        "save clip=0,0,200,150/1 depth=3\n"
        "clip-rect 100,60,60,50 clip=100,60,60,50/1 depth=3\n"
        "fill-color #00A000FF clip=100,60,60,50/1 depth=3\n"
        "fill-rect 100,60,60,50 color=#00A000FF clip=100,60,60,50/1 depth=3\n"
        "restore clip=0,0,200,150/1 depth=2\n"
        "restore clip=0,0,200,150/1 depth=1\n"
        "restore clip=none depth=0\n";
    EXPECT_EQ(gc.GetLog(), expected);
    EXPECT_EQ(gc.GetStateDepth(), 0);
}

TEST_F(ViewTreeTest, InvalidationRedrawsOnlyTheDirtyRegion)
{
    server.Flush(window);
    outer->fDrawn.clear();
    inner->fDrawn.clear();
    front->fDrawn.clear();

    // Change two colours, invalidate only the inner frame (clipped to it).
    inner->fColor = kGreen;
    front->fColor = kBlue;
    inner->Invalidate({-5, -5, 10, 10});
    EXPECT_EQ(server.GetDirtyRegion(window).GetBounds(), (VRect{30, 20, 5, 5}));
    EXPECT_EQ(window.GetData()->fPlatformInval.GetBounds().GetRight(), 200);   // the record keeps what was asked
    server.Flush(window);
    EXPECT_TRUE(server.GetDirtyRegion(window).IsEmpty());
    EXPECT_EQ(Pixel(31, 21), kGreen);      // redrawn
    EXPECT_EQ(Pixel(40, 30), kBlue);       // inner, outside the dirty part: old pixels
    EXPECT_EQ(Pixel(110, 70), kGreen);     // front was not invalidated: old pixels
    ASSERT_EQ(inner->fDrawn.size(), 1u);
    EXPECT_EQ(inner->fDrawn[0], (VRect{0, 0, 5, 5}));
    ASSERT_EQ(outer->fDrawn.size(), 1u);
    EXPECT_EQ(outer->fDrawn[0], (VRect{10, 10, 5, 5}));
    EXPECT_TRUE(front->fDrawn.empty());

    // Nothing dirty: a flush draws nothing; held updates wait for the flush.
    server.Flush(window);
    EXPECT_EQ(inner->fDrawn.size(), 1u);
    front->Invalidate();
    server.DisableScreenUpdatesUntilFlush(window);
    server.Update(window);
    EXPECT_EQ(Pixel(110, 70), kGreen);
    server.Flush(window);
    EXPECT_EQ(Pixel(110, 70), kBlue);

    // A hidden frame invalidates nothing; hiding it invalidates where it was.
    server.Flush(window);
    front->SetVisible(false);
    EXPECT_EQ(server.GetDirtyRegion(window).GetBounds(), (VRect{100, 60, 60, 50}));
    server.Flush(window);
    front->Invalidate();
    EXPECT_TRUE(server.GetDirtyRegion(window).IsEmpty());
    EXPECT_EQ(Pixel(110, 100), kWhite);
    EXPECT_EQ(Pixel(110, 70), kRed);
}

TEST_F(ViewTreeTest, ResizeInvalidatesWhatChangesOrAllWithFullRedraw)
{
    server.Flush(window);
    outer->SetBounds({20, 10, 110, 90});   // grows 10 right, 10 down
    std::vector<VRect> rects = server.GetDirtyRegion(window).GetRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (VRect{120, 10, 10, 90}));
    EXPECT_EQ(rects[1], (VRect{20, 90, 110, 10}));
    server.Flush(window);

    outer->SetFullRedrawOnResize(true);
    EXPECT_EQ(outer->GetFlags(), VFrame::kFrameFlag_FullRedrawOnResize);
    outer->SetBounds({20, 10, 100, 80});
    EXPECT_EQ(server.GetDirtyRegion(window).GetBounds(), (VRect{20, 10, 110, 90}));
    server.Flush(window);

    // Moving invalidates both places; without invalidation nothing.
    outer->SetBounds({30, 20, 100, 80});
    EXPECT_EQ(server.GetDirtyRegion(window).GetBounds(), (VRect{20, 10, 110, 90}));
    server.Flush(window);
    outer->SetBounds({20, 10, 100, 80}, false);
    EXPECT_TRUE(server.GetDirtyRegion(window).IsEmpty());
    EXPECT_EQ(outer->GetBounds(), (VRect{20, 10, 100, 80}));

    // The window's size is the content view's.
    server.ResizeTo(window, 300, 200);
    EXPECT_EQ(content->GetBounds(), (VRect{0, 0, 300, 200}));
    server.Flush(window);
    EXPECT_EQ(Surface()->GetWidth(), 300);
    EXPECT_EQ(Pixel(250, 180), kWhite);
    EXPECT_EQ(Pixel(35, 25), kBlue);
}

// A frame whose drawing resizes its window, as a view's drawing may when it
// closes or lays out its window: the drawing in progress ends on the image
// it began with, and the next one fills the new image.
class ResizingFrame : public ColorFrame {
public:
    using ColorFrame::ColorFrame;
    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override
    {
        ColorFrame::DrawSelf(ioContext, inRegion);
        if (fResizeTo.width > 0) {
            const VRect size = fResizeTo;
            fResizeTo = VRect{};
            VWindowServer::Get().ResizeTo(fWindow, size.width, size.height);
        }
    }
    VWindow fWindow;
    VRect fResizeTo;
};

TEST_F(ViewTreeTest, AWindowResizedWhileItDrawsIsDrawnAgainAtItsNewSize)
{
    server.Flush(window);
    auto* resizing = content->Add<ResizingFrame>(VRect{0, 0, 40, 40}, kBlue, "resizing");
    resizing->fWindow = window;
    resizing->fResizeTo = VRect{0, 0, 260, 180};
    server.Flush(window);   // the resize happens inside this drawing
    server.Flush(window);
    ASSERT_NE(Surface(), nullptr);
    EXPECT_EQ(Surface()->GetWidth(), 260);
    EXPECT_EQ(Pixel(5, 5), kBlue);
    EXPECT_EQ(Pixel(35, 25), kBlue);   // the inner frame, over the red one
    EXPECT_EQ(Pixel(250, 170), kWhite);
    // The frame's hold on its window would keep the window, and the views
    // it owns, the frame among them, alive for ever.
    resizing->fWindow = VWindow();
}

// A frame whose drawing removes a view of its parent, as a form object's
// drawing may when it lays out or closes its window.
class RemovingFrame : public ColorFrame {
public:
    using ColorFrame::ColorFrame;
    void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion) override
    {
        ColorFrame::DrawSelf(ioContext, inRegion);
        if (fRemove != nullptr) {
            VView* gone = fRemove;
            fRemove = nullptr;
            fRemoved = GetParent()->RemoveChild(gone);
        }
    }
    VView* fRemove = nullptr;
    std::unique_ptr<VView> fRemoved;
};

// The drawing of the parent goes on over the children it still has when a
// child's drawing removed itself, a sibling before it or the last one; the
// next drawing shows the tree as it is now.
TEST_F(ViewTreeTest, AViewRemovedWhileItsParentDrawsIsNeitherDrawnNorRead)
{
    server.Flush(window);
    for (const char* which : {"itself", "before", "last"}) {
        SCOPED_TRACE(which);
        auto* first = content->Add<ColorFrame>(VRect{0, 0, 10, 10}, kBlue, "first");
        auto* removing = content->Add<RemovingFrame>(VRect{0, 100, 10, 10}, kBlue, "removing");
        auto* last = content->Add<ColorFrame>(VRect{170, 120, 10, 10}, kBlue, "last");
        const std::string name(which);
        removing->fRemove = name == "itself" ? static_cast<VView*>(removing) : name == "before" ? first : last;
        const size_t count = content->GetChildCount();
        content->Invalidate(content->GetLocalBounds());
        server.Flush(window);   // the removal happens inside this drawing
        ASSERT_EQ(content->GetChildCount(), count - 1);
        server.Flush(window);
        EXPECT_EQ(Pixel(175, 125), name == "last" ? kWhite : kBlue);
        std::unique_ptr<VView> removed = std::move(removing->fRemoved);
        for (VView* v : {static_cast<VView*>(first), static_cast<VView*>(removing), static_cast<VView*>(last)})
            if (v != removed.get())
                (void)content->RemoveChild(v);
    }
}

TEST_F(ViewTreeTest, CoordinatesAndHitTesting)
{
    EXPECT_EQ(inner->LocalToWindow(VPoint{1, 2}), (VPoint{31, 22}));
    EXPECT_EQ(inner->LocalToGlobal(VPoint{1, 2}), (VPoint{131, 122}));
    EXPECT_EQ(inner->GlobalToLocal(VPoint{131, 122}), (VPoint{1, 2}));
    EXPECT_EQ(inner->GetWindow(), window);
    EXPECT_EQ(mgr.FindWindow(inner), window);
    EXPECT_EQ(mgr.GetFrontWindow(), window);
    EXPECT_EQ(mgr.FindWindowByHit({150, 90}), window);   // in the title bar
    EXPECT_TRUE(mgr.FindWindowByHit({50, 50}).IsNull());
    EXPECT_EQ(window.GlobalToLocal({131, 122}), (VPoint{31, 22}));

    struct Case {
        VPoint at;
        VView* expected;
    };
    const Case cases[] = {
        {{5, 5}, content},    {{25, 15}, outer},   {{30, 20}, inner},   {{59.5, 39.5}, inner},
        {{60, 40}, outer},    {{110, 70}, front},  {{119, 89}, front},  {{199, 149}, content},
        {{200, 150}, nullptr}, {{-1, 0}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(content->HitTest(c.at), c.expected) << c.at.x << "," << c.at.y;
    front->SetVisible(false);
    EXPECT_EQ(content->HitTest({110, 70}), outer);
    front->SetVisible(true);
    content->BringChildToFront(outer);
    EXPECT_EQ(content->HitTest({110, 70}), outer);
    // A frame that lets the mouse through is never hit itself: its child
    // is, and elsewhere what lies below it.
    outer->SetHitThrough(true);
    EXPECT_EQ(content->HitTest({30, 20}), inner);
    EXPECT_EQ(content->HitTest({25, 15}), content);
    outer->SetHitThrough(false);
    EXPECT_EQ(content->HitTest({25, 15}), outer);
}

TEST_F(ViewTreeTest, MouseDownTracksTheFrameWhereverTheMouseGoes)
{
    VManualTickClock clock(1000);
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseDown, Global(35, 25)));
    EXPECT_EQ(mgr.GetTrackedView(), inner);
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseMoved, Global(150, 100)));   // over front: still inner
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseMoved, Global(-50, 400)));   // outside the window
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseUp, Global(-60, 410)));
    EXPECT_EQ(mgr.GetTrackedView(), nullptr);
    EXPECT_EQ(inner->fInput, (std::vector<std::string>{"down 5,5 x1", "move 120,80", "move -80,380", "up -90,390"}));
    EXPECT_TRUE(front->fInput.empty());
    EXPECT_TRUE(outer->fInput.empty());

    // After the up, moves without the button go to nobody's tracking.
    EXPECT_TRUE(server.PostMouse(kEventSub_MouseMoved, Global(150, 100)));
    EXPECT_TRUE(front->fInput.empty());
    EXPECT_EQ(mgr.GetHoverView(), front);

    // A click in the title bar or outside every window reaches no frame.
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseDown, Global(10, -5)));
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseUp, Global(10, -5)));
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseDown, {10, 10}));
}

TEST_F(ViewTreeTest, DoubleClickWithinTheIntervalAndThreshold)
{
    VManualTickClock clock(500);
    auto click = [&](double x, double y) {
        (void)server.PostMouse(kEventSub_MouseDown, Global(x, y));
        (void)server.PostMouse(kEventSub_MouseUp, Global(x, y));
    };
    click(112, 70);
    clock.Advance(30);
    click(114, 71);   // 30 ticks later, 2 points away: second click
    clock.Advance(31);
    click(114, 71);   // 31 ticks: a new first click
    clock.Advance(5);
    click(130, 71);   // too far: a new first click
    mgr.SetDoubleClickTicks(10);
    clock.Advance(11);
    click(130, 71);
    std::vector<std::string> downs;
    for (const std::string& s : front->fInput)
        if (s.rfind("down", 0) == 0)
            downs.push_back(s.substr(s.rfind(' ') + 1));
    EXPECT_EQ(downs, (std::vector<std::string>{"x1", "x2", "x1", "x1", "x1"}));
}

TEST_F(ViewTreeTest, FocusMovesWithNewsAndKeysGoUpFromTheFocus)
{
    struct Listener : IFocusListener {
        std::vector<std::string> fNews;
        void FocusChanged(const VWindow&, VView* o, VView* n) override
        {
            fNews.push_back((o ? o->GetName().ToStdString() : "-") + ">" + (n ? n->GetName().ToStdString() : "-"));
        }
    } listener;
    content->SetFocusListener(&listener);

    EXPECT_FALSE(inner->TakeFocus());   // not focusable
    inner->SetFocusable(true);
    front->SetFocusable(true);
    ASSERT_TRUE(inner->TakeFocus());
    EXPECT_TRUE(inner->IsFocused());
    server.MakeKey(window);
    inner->fTakesKeys = false;   // goes on to outer
    EXPECT_TRUE(server.PostKey(kEventSub_KeyDown, VString("a")));
    EXPECT_EQ(inner->fInput.back(), "key a");
    EXPECT_EQ(outer->fInput.back(), "key a");

    // A click on a focusable frame moves the focus.
    (void)server.PostMouse(kEventSub_MouseDown, Global(110, 70));
    (void)server.PostMouse(kEventSub_MouseUp, Global(110, 70));
    EXPECT_EQ(content->GetFocus(), front);
    EXPECT_EQ(inner->fInput.back(), "unfocus");

    // A frame outside the tree is refused; removing the focused frame leaves none.
    ColorFrame stray({0, 0, 5, 5}, kRed, "stray");
    stray.SetFocusable(true);
    EXPECT_FALSE(content->SetFocus(&stray));
    std::unique_ptr<VView> removed = content->RemoveChild(front);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(content->GetFocus(), nullptr);
    EXPECT_EQ(listener.fNews, (std::vector<std::string>{"->inner", "inner>front", "front>-"}));
    EXPECT_FALSE(server.PostKey(kEventSub_KeyDown, VString("b")));
}

TEST_F(ViewTreeTest, CursorAndTipFollowTheFrameUnderTheMouse)
{
    VManualTickClock clock(100);
    VCursorManager& cursors = VCursorManager::Get();
    VToolTipManager& tips = VToolTipManager::Get();
    inner->SetCursor(VCursorKind::kIBeam);
    front->SetTipText(VString("The front frame"));

    (void)server.PostMouse(kEventSub_MouseMoved, Global(35, 25));
    EXPECT_EQ(cursors.GetCurrent(), VCursorKind::kIBeam);
    (void)server.PostMouse(kEventSub_MouseMoved, Global(110, 70));
    EXPECT_EQ(cursors.GetCurrent(), VCursorKind::kArrow);
    EXPECT_EQ(cursors.GetChanges(), (std::vector<VCursorKind>{VCursorKind::kIBeam, VCursorKind::kArrow}));

    clock.Advance(59);
    mgr.Idle();
    EXPECT_FALSE(tips.IsShown());
    clock.Advance(1);
    (void)server.PostMouse(kEventSub_MouseMoved, Global(112, 72));   // same frame: the delay runs on
    EXPECT_TRUE(tips.IsShown());
    EXPECT_EQ(tips.GetText().ToStdString(), "The front frame");
    EXPECT_EQ(tips.GetPosition(), Global(112, 72));   // where the mouse rested last
    EXPECT_EQ(tips.GetView(), front);

    // Leaving hides it; coming back starts the delay again; a click hides it.
    (void)server.PostMouse(kEventSub_MouseMoved, Global(25, 15));
    EXPECT_FALSE(tips.IsShown());
    (void)server.PostMouse(kEventSub_MouseMoved, Global(110, 70));
    mgr.Idle();
    EXPECT_FALSE(tips.IsShown());
    clock.Advance(60);
    mgr.Idle();
    EXPECT_TRUE(tips.IsShown());
    (void)server.PostMouse(kEventSub_MouseDown, Global(110, 70));
    EXPECT_FALSE(tips.IsShown());
    (void)server.PostMouse(kEventSub_MouseUp, Global(110, 70));

    // Tips turned off for the application show no more, however long the
    // mouse rests; turned on, they show again.
    (void)server.PostMouse(kEventSub_MouseMoved, Global(25, 15));
    (void)server.PostMouse(kEventSub_MouseMoved, Global(110, 70));
    tips.SetEnabled(false);
    clock.Advance(120);
    mgr.Idle();
    EXPECT_FALSE(tips.IsShown());
    tips.SetEnabled(true);
    mgr.Idle();
    EXPECT_TRUE(tips.IsShown());
    tips.SetEnabled(false);
    EXPECT_FALSE(tips.IsShown());
    tips.SetEnabled(true);
}

TEST_F(ViewTreeTest, ClosingOrRemovingDropsEveryPointerToTheViews)
{
    (void)server.PostMouse(kEventSub_MouseDown, Global(35, 25));
    ASSERT_EQ(mgr.GetTrackedView(), inner);
    std::unique_ptr<VView> gone = content->RemoveChild(outer);
    EXPECT_EQ(mgr.GetTrackedView(), nullptr);
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseUp, Global(35, 25)));
    gone.reset();

    (void)server.PostMouse(kEventSub_MouseDown, Global(110, 70));
    ASSERT_EQ(mgr.GetTrackedView(), front);
    server.Close(window);
    window = VWindow();   // the last reference: the views go with the window
    EXPECT_EQ(mgr.GetTrackedView(), nullptr);
    EXPECT_FALSE(server.PostMouse(kEventSub_MouseUp, Global(110, 70)));
}

}  // namespace

namespace {

TEST_F(ViewTreeTest, LayersAreNamesInDrawingOrder)
{
    inner->SetFrameLayer(VString("inner layer"));
    front->SetFrameLayer(VString("front layer"));
    outer->SetFrameLayer(VString("outer layer"));
    auto names = content->GetFrameLayers();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].ToStdString(), "outer layer");
    EXPECT_EQ(names[1].ToStdString(), "inner layer");
    EXPECT_EQ(names[2].ToStdString(), "front layer");
    content->BringChildToFront(outer);
    EXPECT_EQ(content->GetFrameLayers()[0].ToStdString(), "front layer");
    inner->SetFrameLayer(VString());
    EXPECT_EQ(content->GetFrameLayers().size(), 2u);
}

TEST_F(ViewTreeTest, WindowImagesAreBoundedAndMadeWhenNeeded)
{
    VWindow wide = mgr.CreateWindow({0, 0, 100000, 10}, VString("Wide"));
    server.Show(wide);
    auto& backend = static_cast<VHeadlessWindowBackend&>(server.GetBackend());
    VImageGraphicContext* image = backend.GetSurface(wide);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 8192);
    EXPECT_EQ(image->GetHeight(), 10);
    server.Flush(wide);   // draws the part it keeps
    EXPECT_EQ(image->GetPixel(8000, 5), kWhite);
    // An empty window draws nothing and saves nothing; a closed one has no image.
    VWindow empty = mgr.CreateWindow({0, 0, 0, 0}, VString("Empty"));
    server.Show(empty);
    server.Flush(empty);
    EXPECT_FALSE(server.SaveContentAsPNG(empty, std::filesystem::temp_directory_path() / "ovak_never.png"));
    server.Close(empty);
    EXPECT_EQ(backend.GetSurface(empty), nullptr);
    EXPECT_EQ(server.RetainDrawingContext(empty), nullptr);
}

}  // namespace
