// The window factory, its delegate and the data-entry view, headless: the
// class, style and level table with the option flags, registration, the
// close box as a command, modal windows keeping the mouse, the first click,
// textured windows moved by their background, size limits on resizing and
// zooming, and windows sliding back below the toolbar.
#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/drawing/detail/CocoaPlatformServices.h"
#include "forms/drawing/detail/V8ZNSView.h"
#include "forms/drawing/detail/VCocoaWindowHelpers.h"
#include "opening/menus/V8ZToolbar.h"
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindowServices.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VSound.h"
#include "platform/gui/VTickClock.h"
#include "tests/opening/windows/WindowsFixture.h"
#include "values/context/VFormContext.h"

namespace {

using namespace ovak;
using namespace ovak_test;

// A form in a window: an object at (10, 10, 50, 20), size limits, and a
// record of what it was asked to draw.
class FakeEntry : public saisierec {
public:
    explicit FakeEntry(const VWindow& inWindow, int32_t inProcess = 0) : fWindow(inWindow), fProcess(inProcess) {}
    VWindow GetWindow() const override { return fWindow; }
    int32_t GetProcess8ZID() const override { return fProcess; }
    // The limits apply to the content size, not the frame.
    // ResizingAndZoomingStayWithinTheFormsLimits counts on these four numbers: a request for 1000
    // by 50 must end as 400 by 100, the largest width and the smallest height.
    void GetMinMaxWindowBounds(int16_t& outMinWidth, int16_t& outMaxWidth, int16_t& outMinHeight,
                               int16_t& outMaxHeight) const override
    {
        outMinWidth = 200;
        outMaxWidth = 400;
        outMinHeight = 100;
        outMaxHeight = 300;
    }
    // The rectangle is x, y, width and height, so the object covers x from 10 to 60 and y from 10
    // to 30. The tests click at (20, 20) to hit it and at (5, 5), (100, 100) or (150, 150) to
    // reach empty background.
    bool IsObjectAt(double inX, double inY) const override { return VRect{10, 10, 50, 20}.Contains({inX, inY}); }
    bool IsFocusableAt(double inX, double inY) const override { return IsObjectAt(inX, inY); }
    // Fills every rectangle it is asked for with one flat colour, which comes back as 0x0080FF
    // when the drawing test reads a pixel of the screenshot. Changing the colour here means
    // changing that expected value too.
    void DrawRegion(VGraphicContext& ioContext, const VRegion& inRegion) override
    {
        ++fDraws;
        fDrawn.Add(inRegion);
        ioContext.SetFillColor(VColor(0, 128, 255));
        for (const VRect& r : inRegion.GetRects())
            ioContext.FillRect(r);
    }

    VWindow fWindow;
    int32_t fProcess;
    int fDraws = 0;
    VRegion fDrawn;
};

// The application's dispatcher: records the mouse-downs and keys it gets.
class RecordingDispatcher : public IEventDispatcher {
public:
    bool DispatchKeyEvent(const VWindow& inWindow, VKeyEvent*) override
    {
        fKeys.push_back(inWindow);
        return true;
    }
    // Accepts every mouse event but records just the mouse-downs, so one call of Click adds at
    // most one entry to fDowns. An empty fDowns therefore means that no mouse-down got past the
    // window code to the application.
    bool DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent) override
    {
        if (inEvent->GetSubKind() == kEventSub_MouseDown)
            fDowns.push_back(inWindow);
        return true;
    }
    bool DispatchWheelEvent(const VWindow&, VWheelEvent*) override { return true; }
    std::vector<VWindow> fDowns;
    std::vector<VWindow> fKeys;
};

class WindowFactoryTest : public WindowsTest {
protected:
    // The base fixture comes first because the other steps work on what it sets up. The sound
    // records are cleared last, so that Beeps counts from zero in each test.
    void SetUp() override
    {
        WindowsTest::SetUp();
        VCocoaWindowHelpers::Install();
        server.SetEventDispatcher(&fDispatcher);
        VSound::ResetRecords();
    }
    void TearDown() override
    {
        // The fixture owns the views that Install collected and deletes them while the dispatcher
        // and the base fixture are still in place.
        for (V8ZNSView* v : fViews)
            delete v;
        // The dispatcher is a member of this fixture and dies with it, so the server has to let go
        // of the pointer before that.
        server.SetEventDispatcher(nullptr);
        WindowsTest::TearDown();
    }
    // Makes a window with the title "T", which the table test reads back, and with 0 as its
    // process. A test that needs a real process to receive commands calls NewWindow itself.
    VWindow Make(int16_t inKind, WindowLevel inLevel, uint32_t inFlags = kCocoaWindow_ShowAndSelect,
                 const VRect& inRect = {100, 100, 300, 200}, const VWindow& inParent = {})
    {
        return VCocoaWindowHelpers::NewWindow(inRect, VString("T"), inKind, inLevel, inParent, inFlags, 0);
    }
    // Ties the form to the window before the view is installed on it, then keeps the view for
    // TearDown. The caller keeps the entry, which is passed by reference and not copied.
    V8ZNSView* Install(const VWindow& inWindow, FakeEntry& ioEntry)
    {
        (void)AssociateZwithWindow(&ioEntry, inWindow);
        V8ZNSView* v = V8ZNSView::InstallForSaisierec(inWindow, &ioEntry);
        fViews.push_back(v);
        return v;
    }
    // Takes window coordinates and posts global ones. Down and up fall on the same point, so a
    // click never drags a textured window.
    void Click(const VWindow& inWindow, double inX, double inY)
    {
        VPoint p = inWindow.LocalToGlobal({inX, inY});
        server.PostMouse(kEventSub_MouseDown, p, 0, inWindow);
        server.PostMouse(kEventSub_MouseUp, p, 0, inWindow);
    }
    // Counts the played sounds of the beep kind; each comparison adds 0 or 1. The modal test uses
    // the count to tell a refused click from one that was let through.
    size_t Beeps() const
    {
        size_t n = 0;
        for (const VSoundRecord& r : VSound::GetPlayed())
            n += r.fKind == VSoundRecord::EKind::kBeep;
        return n;
    }

    RecordingDispatcher fDispatcher;
    std::vector<V8ZNSView*> fViews;
};

TEST_F(WindowFactoryTest, KindsAndLevelsMakeTheClassStyleAndLevelOfTheTable)
{
    // One row of the table: what is asked for, then what must come out. Rows with made false leave
    // the later members out; these become zero and are not read, since the loop goes on to the
    // next row first.
    struct Case {
        int16_t kind;
        WindowLevel level;
        uint32_t flags;
        bool made;
        bool panel;
        uint32_t style;
        int32_t backendLevel;
        WindowLevel registered;
    };
    const uint32_t close = kCocoaWindow_CloseBox;
    // Level 0 leaves the level to the kind: 8 gives 1, 720 gives 3 and 5 gives 4. Another level is
    // taken as asked, so kind 1990 is a plain window at level 1 but a panel at level 0. The styles
    // are sums of Cocoa's mask bits: 13 is titled, miniaturizable and resizable (1 + 4 + 8), and
    // the close box adds 2 to make 15.
    const Case cases[] = {
        {8, 0, 0, true, false, 13, 0, 1},
        {8, 0, close, true, false, 15, 0, 1},
        {12, 1, 0, true, false, 13, 0, 1},
        {1990, 1, close, true, false, 15, 0, 1},
        {2, 0, 0, true, false, 0, 0, 1},
        {3, 1, close, true, false, 2, 0, 1},
        {4, 0, close, true, false, 7, 0, 1},
        {35, 2, 0, true, true, 0x10, 3, 2},
        {2, 2, close, true, true, 0x12, 3, 2},
        {720, 0, 0, true, true, 0x11, 3, 3},
        {726, 0, close, true, true, 0x1B, 3, 3},   // kind bit 4: resizable
        {1990, 0, 0, true, true, 0x1D, 3, 3},      // kind bits 2 and 4: resizable, miniaturizable
        {3, 3, 0, true, true, 0x10, 3, 3},
        {8, 4, close, true, false, 11, 8, 4},
        {1, 0, 0, true, false, 0, 8, 4},   // kind 1 is modal; no parent: no title
        {5, 0, 0, true, false, 1, 8, 4},
        {32, 7, close, true, false, 2, 101, 7},
        {32, 0, 0, false},    // level 1 from the kind: no such row
        {255, 0, 0, false},   // level 7, but not kind 32
        {8, 5, 0, false},
        {8, 6, 0, false},
        {35, 0, 0, false},
        {8, 0, kCocoaWindow_Borderless | close, true, false, 0, 0, 1},   // 0x200: style & 0xF0, no close
        {8, 0, kCocoaWindow_Textured, true, false, 0x10D, 0, 1},
        {8, 0, kCocoaWindow_TexturedToo, true, false, 0x10D, 0, 1},
    };
    for (const Case& c : cases) {
        // All rows run through the same checks, so a failure would not tell which row it came from
        // without this trace.
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " level " + std::to_string(c.level) + " flags " +
                     std::to_string(c.flags));
        size_t before = server.GetWindows().size();
        VWindow w = Make(c.kind, c.level, c.flags);
        // An assertion rather than an expectation, because the lines below read the window's data,
        // which a null window could not give.
        ASSERT_EQ(!w.IsNull(), c.made);
        if (!c.made) {
            EXPECT_EQ(server.GetWindows().size(), before);   // nothing made, nothing registered
            continue;
        }
        const VWindowAttributes& a = w.GetData()->fAttributes;
        EXPECT_EQ(a.fPanel, c.panel);
        EXPECT_EQ(a.fStyle, c.style);
        EXPECT_EQ(a.fBackendLevel, c.backendLevel);
        EXPECT_EQ(GetWindowLevel(w), c.registered);
        // The level is kept in two places, the registry that GetWindowLevel asks and the window's
        // own attributes, and both must agree.
        EXPECT_EQ(a.fRegisteredLevel, c.registered);
        EXPECT_EQ(w.GetTitle().ToStdString(), "T");
        // The options are checked against the style and not against the flags, because the two can
        // differ: the borderless row asks for a close box, gets style 0, and so must have neither
        // a frame nor a close box.
        EXPECT_EQ((w.GetData()->GetOptions() & kWindowOpt_NoFrame) != 0, !(c.style & kWindowStyle_Titled));
        EXPECT_EQ((w.GetData()->GetOptions() & kWindowOpt_CloseBox) != 0, (c.style & kWindowStyle_Closable) != 0);
        // In this table the windows registered at levels 2 and 3 are exactly the panels, and these
        // disappear when the application is no longer active.
        EXPECT_EQ(a.fHidesOnDeactivate, c.registered == 2 || c.registered == 3);
        EXPECT_EQ(a.fOpaque, !(c.flags & kCocoaWindow_Borderless));
        EXPECT_NE(w.GetContentView(), nullptr);
        myDisposeWindow(w);
        // The handle outlives the disposal, but the registry must no longer know the window.
        // Disposing in each round also keeps earlier windows out of the next row.
        EXPECT_EQ(GetWindowLevel(w), kWindowLevel_None);
    }
}

TEST_F(WindowFactoryTest, FlagsShowKeepOnScreenAndSetBehaviours)
{
    VWindow hidden = Make(8, 0, 0);
    EXPECT_FALSE(hidden.IsVisible());
    VWindow shown = Make(8, 0, kCocoaWindow_ShowAndSelect);
    EXPECT_TRUE(shown.IsVisible());
    EXPECT_EQ(server.GetMainWindow(), shown);

    // Kept on screen: a resizable window is made smaller, then moved below
    // the menu bar.
    VWindow big = Make(8, 0, kCocoaWindow_KeepOnScreen, {100, -50, 3000, 3000});
    VRect screen;
    ASSERT_TRUE(server.GetScreenWorkingArea(0, screen));
    // The request was 3000 by 3000 at y = -50. Both sizes must fit the working area, but only the
    // top is checked for an exact position.
    EXPECT_LE(big.GetFrame().width, screen.width);
    EXPECT_LE(big.GetFrame().height, screen.height);
    EXPECT_EQ(big.GetFrame().y, screen.y);

    VWindow behaviours = Make(8, 0, kCocoaWindow_FullScreenPrimary | kCocoaWindow_AlertAnimation);
    // The two flags end up in separate attributes, with the values Cocoa uses for a primary
    // full-screen window and for the alert panel animation.
    EXPECT_EQ(behaviours.GetData()->fAttributes.fCollectionBehavior, 0x80u);
    EXPECT_EQ(behaviours.GetData()->fAttributes.fAnimationBehavior, 5);
    EXPECT_TRUE(Make(1, 0).GetData()->fAttributes.fHasShadow);
    EXPECT_FALSE(Make(8, 0).GetData()->fAttributes.fHasShadow);

    // A modal window of kind 1 with a parent gets a title and the parent's level.
    VWindow sheet = Make(1, 4, 0, {100, 100, 200, 100}, shown);
    // Without a parent the same kind gets style 0 in the table above; the parent adds the title
    // bit. Level 4 was asked for, but the parent is a document window and its level wins.
    EXPECT_EQ(sheet.GetData()->fAttributes.fStyle, 1u);
    EXPECT_EQ(GetWindowLevel(sheet), kWindowLevel_Document);
    EXPECT_EQ(sheet.GetData()->fAttributes.fParentSerial, shown.GetData()->GetSerial());
}

TEST_F(WindowFactoryTest, TheLanguageOpensWindowsThroughTheFactory)
{
    VWindow w = NewxWindow(V8ZLegacyRect{100, 50, 300, 450}, VString("L"), 8, 0, VWindow(),
                           kNewWindowOpt_ShowAndSelect | kNewWindowOpt_CloseBox);
    ASSERT_FALSE(w.IsNull());
    // The language's own option constants must arrive as the factory's flags: 15 is the style the
    // table gives for kind 8 with a close box.
    EXPECT_EQ(w.GetData()->fAttributes.fStyle, 15u);
    EXPECT_NE(dynamic_cast<V8ZNSWindowDelegate*>(w.GetData()->GetDelegate()), nullptr);
    // Kind 32 with level 0 has no row in the table, so the factory's refusal must reach the
    // language as a null window.
    EXPECT_TRUE(NewxWindow(V8ZLegacyRect{0, 0, 10, 10}, VString(), 32, 0, VWindow(), 0).IsNull());
}

TEST_F(WindowFactoryTest, AnotherTaskHasTheMainTaskMakeItsWindow)
{
    std::atomic<bool> done{false};
    VWindow made;
    auto task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    // The lambda writes to locals of the test, so the test must not go on to its end while the
    // task runs. The window is stored before done is set, so whoever sees done also sees the
    // window.
    task->SetRunFunction([&](VTask*) {
        made = VCocoaWindowHelpers::NewWindow({100, 100, 200, 100}, VString("From a task"), 8, 0, VWindow(),
                                              kCocoaWindow_ShowAndSelect, 0);
        done = true;
        return 0;
    });
    ASSERT_TRUE(task->Run());
    // The main task has to keep handling messages here, since the other task's request is served
    // by it. Waiting for the task's death straight away would leave both waiting for each other.
    // The number of rounds is limited so that a lost request fails the test and does not hang it.
    for (int i = 0; i < 3000 && !done; ++i)
        (void)VTask::ExecuteMessagesWithTimeout(10);
    ASSERT_TRUE(done);
    ASSERT_TRUE(task->WaitForDeath(10000));
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(server.GetWindows().front(), made);   // the window the main task made and registered
    EXPECT_EQ(GetWindowLevel(made), kWindowLevel_Document);
    EXPECT_TRUE(made.IsVisible());
}

TEST_F(WindowFactoryTest, TheScreenOfARectangleIsTheOneItMostlyLiesOn)
{
    server.SetScreens({{{0, 0, 1440, 900}, {0, 22, 1440, 878}}, {{1440, 0, 800, 600}, {1440, 0, 800, 600}}});
    // The screens meet at x = 1440. This rectangle runs from 1300 to 1500, with 140 points on the
    // first screen and 60 on the second. Starting at 1400 it has 40 and 160, and at 1340 it has
    // 100 on each. The last one touches no screen.
    EXPECT_EQ(VCocoaWindowHelpers::NSScreenFromQ2DCoords({1300, 100, 200, 100}), 0);
    EXPECT_EQ(VCocoaWindowHelpers::NSScreenFromQ2DCoords({1400, 100, 200, 100}), 1);
    EXPECT_EQ(VCocoaWindowHelpers::NSScreenFromQ2DCoords({1340, 100, 200, 100}), 0);   // equal: the first
    EXPECT_EQ(VCocoaWindowHelpers::NSScreenFromQ2DCoords({5000, 5000, 10, 10}), -1);
}

TEST_F(WindowFactoryTest, TheVisibleFrameOfAllScreensIsMeasuredFromTheTopOfTheHighest)
{
    // Starts with ones so that a result of 0 proves the function wrote the field, also when there
    // are no screens.
    Rect r{1, 1, 1, 1};
    // Side by side; the second is taller and reaches 200 points higher.
    server.SetScreens({{{0, 0, 1440, 900}, {0, 22, 1440, 878}}, {{1440, -200, 1200, 1100}, {1440, -200, 1200, 1060}}});
    // The origin is the top of the higher screen, at -200. The first screen's visible area ends at
    // 900, which is 1100 from there; the second's ends at 860, which is 1060, so the first gives
    // the bottom. The widths add up to 1440 + 1200 = 2640.
    CocoaDrawingHelpers::GetScreenVisibleFrame(&r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 2640);
    EXPECT_EQ(r.bottom, 1100);
    server.SetScreens({});
    CocoaDrawingHelpers::GetScreenVisibleFrame(&r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_EQ(CocoaDrawingHelpers::GetMainScreenScaleFactor(), 1.0);
}

TEST_F(WindowFactoryTest, TheCloseBoxAsksTheProcessInsteadOfClosing)
{
    int32_t process = StartCommandListener("closer");
    VWindow w = VCocoaWindowHelpers::NewWindow({100, 100, 300, 200}, VString("T"), 8, 0, VWindow(),
                                               kCocoaWindow_ShowAndSelect | kCocoaWindow_CloseBox, process);
    // Taken while the window is open, because the command names the window by this number.
    int32_t number = Get8ZWindowID(w);
    server.RequestClose(w);
    EXPECT_FALSE(w.IsClosed());
    RunPasses(200);
    // The command reaches the process some passes later, so the test polls for a limited time. The
    // size is asserted afterwards, before the first element is read.
    for (int i = 0; i < 200 && ReceivedCommands()[process].empty(); ++i)
        RunPasses(20);
    ASSERT_EQ(ReceivedCommands()[process].size(), 1u);
    EXPECT_EQ(ReceivedCommands()[process][0].fCode, FourCC("CLOS"));
    EXPECT_EQ(ReceivedCommands()[process][0].fWindow, number);
    myDisposeWindow(w);
    EXPECT_TRUE(w.IsClosed());
    EXPECT_EQ(Get8ZWindowState(w), nullptr);
    StopCommandListeners();
}

TEST_F(WindowFactoryTest, AModalWindowKeepsTheMouseButPopUpsStillGetClicks)
{
    VWindow document = Make(8, 0);
    FakeEntry documentEntry(document);
    Install(document, documentEntry);
    VWindow popup = Make(32, 7);
    FakeEntry popupEntry(popup);
    Install(popup, popupEntry);
    VWindow modal = Make(8, 4);
    FakeEntry modalEntry(modal);
    Install(modal, modalEntry);
    // The modal window is made last and shown, which makes it the main window. The session depends
    // on that, so the order of the three windows matters.
    ASSERT_EQ(server.GetMainWindow(), modal);
    auto* delegate = dynamic_cast<V8ZNSWindowDelegate*>(modal.GetData()->GetDelegate());
    ASSERT_NE(delegate, nullptr);
    // The session begins a turn of the main loop after the window became main.
    EXPECT_FALSE(delegate->HasModalSession());
    VIdleManager::RunIdle();
    EXPECT_TRUE(delegate->HasModalSession());
    EXPECT_EQ(VCocoaWindowHelpers::GetModalWindow(), modal);

    // A refused click has three signs, all checked: the application gets nothing, one beep sounds,
    // and the main window stays the same.
    Click(document, 100, 100);
    EXPECT_TRUE(fDispatcher.fDowns.empty());
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(server.GetMainWindow(), modal);   // the document window did not come to the front

    Click(popup, 5, 5);
    ASSERT_EQ(fDispatcher.fDowns.size(), 1u);
    EXPECT_EQ(fDispatcher.fDowns[0], popup);
    Click(modal, 100, 100);
    ASSERT_EQ(fDispatcher.fDowns.size(), 2u);
    EXPECT_EQ(fDispatcher.fDowns[1], modal);

    // Hidden while main, the modal window ends its session when it resigns.
    server.Hide(modal);
    EXPECT_FALSE(delegate->HasModalSession());
    EXPECT_TRUE(VCocoaWindowHelpers::GetModalWindow().IsNull());
    // The same click that beeped before must now pass quietly, so the count stays at the one beep
    // from the session.
    Click(document, 100, 100);
    EXPECT_EQ(Beeps(), 1u);

    // A modal window closed before that turn begins no session.
    VWindow brief = Make(8, 4);
    ASSERT_EQ(server.GetMainWindow(), brief);
    myDisposeWindow(brief);
    // The start of the session was put off to this turn, but its window is gone by now. Nothing
    // may be started for it, or the document window would stay blocked.
    VIdleManager::RunIdle();
    EXPECT_TRUE(VCocoaWindowHelpers::GetModalWindow().IsNull());
    Click(document, 100, 100);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(WindowFactoryTest, TheClickThatBringsADocumentWindowToTheFrontIsNotTheForms)
{
    VWindow back = Make(8, 0, kCocoaWindow_ShowAndSelect, {100, 100, 300, 200});
    FakeEntry backEntry(back);
    Install(back, backEntry);
    VWindow front = Make(8, 0, kCocoaWindow_ShowAndSelect, {600, 100, 300, 200});
    FakeEntry frontEntry(front);
    Install(front, frontEntry);
    ASSERT_EQ(server.GetMainWindow(), front);

    // This click is used up by activation: the window becomes main and key, but its form sees no
    // mouse-down. The identical click after it is delivered.
    Click(back, 20, 20);
    EXPECT_EQ(server.GetMainWindow(), back);
    EXPECT_EQ(server.GetKeyWindow(), back);
    EXPECT_TRUE(fDispatcher.fDowns.empty());
    Click(back, 20, 20);
    ASSERT_EQ(fDispatcher.fDowns.size(), 1u);
    EXPECT_EQ(fDispatcher.fDowns[0], back);

    // A palette takes its first click.
    VWindow palette = Make(720, 0);
    FakeEntry paletteEntry(palette);
    Install(palette, paletteEntry);
    Click(palette, 5, 5);
    // One mouse-down came from the second click on the back window and one from the palette, whose
    // first click counts.
    EXPECT_EQ(fDispatcher.fDowns.size(), 2u);
    // Keys go through the view to the application.
    server.PostKey(kEventSub_KeyDown, VString("a"), 0, kModifier_TextInput, back);
    EXPECT_EQ(fDispatcher.fKeys.size(), 1u);
}

// A view of the window in front of the data-entry view takes its clicks
// (with the moves and the up after them) and, focused, the keys; a click on
// a focusable object of the form makes the data-entry view the first
// responder again, a click on the form's empty background does not.
TEST_F(WindowFactoryTest, AnotherViewOfTheWindowTakesItsClicksAndTheKeysWhileFocused)
{
    // A focusable view that logs what it gets. The handlers with a result append to the log and
    // then return true through the comma operator, which marks the event as handled.
    struct Other : VView {
        explicit Other(const VRect& inBounds) : VView(inBounds) { SetFocusable(true); }
        bool DoMouseDown(const VPoint&, const VMouseInfo&) override { return (fLog += "down;", true); }
        void DoMouseMove(const VPoint&, const VMouseInfo&) override { fLog += "move;"; }
        void DoMouseUp(const VPoint&, const VMouseInfo&) override { fLog += "up;"; }
        bool DoKeyDown(const VKeyEvent& inKey) override
        {
            return (fLog += "key " + inKey.GetText().ToStdString() + ";", true);
        }
        std::string fLog;
    };
    VWindow w = Make(8, 0);
    FakeEntry entry(w);
    V8ZNSView* owner = Install(w, entry);
    VContentView* content = w.GetContentView();
    EXPECT_EQ(content->GetFocus(), owner->GetView());
    // Covers x from 200 to 260 and y from 100 to 140, so the press at (210, 110) and the release
    // 20 points to the right are both inside it.
    Other* other = content->Add<Other>(VRect{200, 100, 60, 40});

    server.PostKey(kEventSub_KeyDown, VString("a"), 0, kModifier_TextInput, w);
    EXPECT_EQ(fDispatcher.fKeys.size(), 1u);   // the form's
    VPoint p = w.LocalToGlobal({210, 110});
    server.PostMouse(kEventSub_MouseDown, p, 0, w);
    server.PostMouse(kEventSub_MouseMoved, {p.x + 20, p.y}, 0, w);
    server.PostMouse(kEventSub_MouseUp, {p.x + 20, p.y}, 0, w);
    EXPECT_EQ(content->GetFocus(), other);
    server.PostKey(kEventSub_KeyDown, VString("b"), 0, kModifier_TextInput, w);
    EXPECT_EQ(other->fLog, "down;move;up;key b;");
    EXPECT_TRUE(fDispatcher.fDowns.empty());
    EXPECT_EQ(fDispatcher.fKeys.size(), 1u);

    Click(w, 150, 150);   // the form's background: nothing to focus there
    EXPECT_EQ(content->GetFocus(), other);
    // Focus and delivery are separate: the form receives this click although the keys stay with
    // the other view.
    EXPECT_EQ(fDispatcher.fDowns.size(), 1u);
    Click(w, 20, 20);   // the form's object
    EXPECT_EQ(content->GetFocus(), owner->GetView());
    server.PostKey(kEventSub_KeyDown, VString("c"), 0, kModifier_TextInput, w);
    EXPECT_EQ(fDispatcher.fKeys.size(), 2u);
    EXPECT_EQ(other->fLog, "down;move;up;key b;");
}

TEST_F(WindowFactoryTest, ATexturedWindowMovesByItsEmptyBackground)
{
    VWindow w = Make(8, 0, kCocoaWindow_ShowAndSelect | kCocoaWindow_Textured);
    FakeEntry entry(w);
    Install(w, entry);
    VRect before = w.GetContentRect();
    VPoint start = w.LocalToGlobal({150, 150});
    server.PostMouse(kEventSub_MouseDown, start, 0, w);
    server.PostMouse(kEventSub_MouseMoved, {start.x + 30, start.y + 40}, 0, w);
    server.PostMouse(kEventSub_MouseUp, {start.x + 50, start.y + 60}, 0, w);
    // The move follows the distance from the press to the current point and does not add up the
    // steps. The release at (50, 60) gives the final offset; summing would have given (80, 100).
    EXPECT_EQ(w.GetContentRect(), before.Offset(50, 60));
    EXPECT_TRUE(fDispatcher.fDowns.empty());

    Click(w, 20, 20);   // on the form's object
    EXPECT_EQ(fDispatcher.fDowns.size(), 1u);
    EXPECT_EQ(w.GetContentRect(), before.Offset(50, 60));
}

TEST_F(WindowFactoryTest, ResizingAndZoomingStayWithinTheFormsLimits)
{
    VWindow w = Make(8, 0, kCocoaWindow_ShowAndSelect, {100, 100, 300, 200});
    FakeEntry entry(w);
    Install(w, entry);
    // The window was made without these limits. They come from the form when its view is
    // installed.
    EXPECT_EQ(w.GetData()->fAttributes.fMinWidth, 200);
    EXPECT_EQ(w.GetData()->fAttributes.fMaxWidth, 400);
    auto* delegate = dynamic_cast<V8ZNSWindowDelegate*>(w.GetData()->GetDelegate());
    ASSERT_NE(delegate, nullptr);

    const struct {
        double width, height, expectedWidth, expectedHeight;
    } cases[] = {{1000, 50, 400, 100}, {10, 1000, 200, 300}, {350, 250, 350, 250}};
    // The first case is too wide and too low, the second too narrow and too high, and the third
    // lies within the limits and must pass unchanged.
    for (const auto& c : cases) {
        server.UserResizeTo(w, c.width, c.height);
        EXPECT_TRUE(delegate->windowBeingResizedByUser());
        EXPECT_EQ(w.GetContentRect().width, c.expectedWidth);
        EXPECT_EQ(w.GetContentRect().height, c.expectedHeight);
    }
    // The window counts as being resized until the mouse button is released, however many size
    // changes come before that.
    server.PostMouse(kEventSub_MouseUp, w.LocalToGlobal({1, 1}), 0, w);
    EXPECT_FALSE(delegate->windowBeingResizedByUser());

    server.Zoom(w);
    VRect visible;
    ASSERT_TRUE(server.GetScreenWorkingArea(0, visible));
    // Zooming stops at the form's largest size and does not fill the screen.
    EXPECT_EQ(w.GetContentRect().width, 400);
    EXPECT_EQ(w.GetContentRect().height, 300);
    EXPECT_EQ(w.GetFrame().y, visible.y);   // the top stays at the top of the visible area
    EXPECT_EQ(w.GetFrame().x, visible.x);
    // The view follows the content.
    V8ZNSView* view = fViews.back();
    EXPECT_EQ(view->GetView()->GetBounds(), w.GetLocalContentRect());
}

TEST_F(WindowFactoryTest, AWindowMovedUnderTheToolbarSlidesBackBelowIt)
{
    // The clock moves only when the test advances it, so the delay before the slide can be checked
    // exactly and without waiting.
    VManualTickClock clock(1000);
    VWindow toolbar = Make(35, 2, kCocoaWindow_ShowAndSelect, {0, 22, 1440, 40});
    ASSERT_EQ(FindVisibleToolbarWindow(), toolbar);
    EXPECT_FALSE(dynamic_cast<V8ZNSWindowDelegate*>(toolbar.GetData()->GetDelegate())->WindowCanMiniaturize(toolbar));
    EXPECT_FALSE(server.Miniaturize(toolbar));
    VWindow w = Make(8, 0, kCocoaWindow_ShowAndSelect, {100, 300, 300, 200});
    EXPECT_TRUE(server.Miniaturize(w));
    // The toolbar covers y from 22 to 62, so y = 40 puts the window's top under it.
    server.UserMoveTo(w, 120, 40);
    // The release ends the move and starts the delay. The first idle turn comes before the delay
    // has passed and must leave the window alone; the one after the clock advances moves it.
    server.PostMouse(kEventSub_MouseUp, {500, 500});
    VIdleManager::RunIdle();
    EXPECT_EQ(w.GetContentRect().y, 40);   // not before 100 ms
    clock.Advance(V8ZNSWindowDelegate::kSlideBackTicks);
    VIdleManager::RunIdle();
    // It is the frame, title bar included, that must clear the toolbar. Only the vertical position
    // is corrected; x stays where the user put it.
    EXPECT_EQ(w.GetFrame().y, toolbar.GetFrame().GetBottom());
    EXPECT_EQ(w.GetContentRect().x, 120);

    // A window left below the toolbar stays where it is.
    server.UserMoveTo(w, 130, 400);
    server.PostMouse(kEventSub_MouseUp, {500, 500});
    clock.Advance(V8ZNSWindowDelegate::kSlideBackTicks);
    VIdleManager::RunIdle();
    EXPECT_EQ(w.GetContentRect().y, 400);
}

// The display takes a window into full screen and out of it: the manager's
// transition flag is set while it happens, the application toolbar is told
// of the entry, and the window counts as being resized by the user meanwhile.
TEST_F(WindowFactoryTest, FullScreenTransitionsTellTheManagerAndTheToolbar)
{
    // Records both flags at the moment of the call, as they are cleared again by the time
    // UserSetFullScreen returns. The first digit is the manager's transition flag, the second the
    // window's resizing state, so "enter 11;" means both were set.
    struct Toolbar : V8ZToolbar {
        void SignalEnteringFullscreen() override
        {
            auto* d = dynamic_cast<V8ZNSWindowDelegate*>(fWindow.GetData()->GetDelegate());
            fLog += std::string("enter ") +
                    (V8ZWindowManager::GetApplicationManager()->fFullScreenTransition ? "1" : "0") +
                    (d != nullptr && d->windowBeingResizedByUser() ? "1" : "0") + ";";
        }
        VWindow fWindow;
        std::string fLog;
    };
    auto* toolbar = new Toolbar;
    V8ZToolbar::Set(toolbar);
    VWindow w = Make(8, 0, kCocoaWindow_ShowAndSelect | kCocoaWindow_FullScreenPrimary);
    // The signal looks up the delegate through this window, so it has to be set before full screen
    // is entered.
    toolbar->fWindow = w;
    server.UserSetFullScreen(w, true);
    EXPECT_EQ(toolbar->fLog, "enter 11;");
    EXPECT_TRUE(w.GetData()->fFullScreen);
    EXPECT_FALSE(manager->fFullScreenTransition);
    auto* d = dynamic_cast<V8ZNSWindowDelegate*>(w.GetData()->GetDelegate());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->windowBeingResizedByUser());

    server.UserSetFullScreen(w, true);   // already: nothing
    EXPECT_EQ(toolbar->fLog, "enter 11;");
    server.UserSetFullScreen(w, false);
    EXPECT_FALSE(w.GetData()->fFullScreen);
    EXPECT_FALSE(manager->fFullScreenTransition);
    EXPECT_EQ(toolbar->fLog, "enter 11;");   // leaving is not signalled
    V8ZToolbar::Set(nullptr);
    EXPECT_NE(V8ZToolbar::Get(), nullptr);   // a plain one again
    EXPECT_FALSE(V8ZToolbar::Get()->IsVisible());
    V8ZToolbar::Set(nullptr);
}

TEST_F(WindowFactoryTest, TheViewDrawsTheFormIntoTheBackingImage)
{
    VWindow w = Make(8, 0, kCocoaWindow_ShowAndSelect, {100, 100, 120, 80});
    // Without a form, the view draws magenta.
    FakeEntry entry(w);
    V8ZNSView* v = Install(w, entry);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(V8ZNSView::InstallForSaisierec(w, nullptr), nullptr);
    v->Redraw(VRegion(VRect{0, 0, 120, 80}));
    EXPECT_GE(entry.fDraws, 1);
    // Redraw paints at once, so nothing may be left waiting for a later flush.
    EXPECT_TRUE(server.GetDirtyRegion(w).IsEmpty());

    namespace fs = std::filesystem;
    // The process number in the name keeps test runs going on at the same time from overwriting
    // each other's image.
    fs::path png = fs::temp_directory_path() / ("ovak-factory-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(server.TakeScreenshot(w, png));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(image);
    // Finds a pixel through the stride, as rows may be padded, and masks off the top byte, which
    // holds no colour. The image is captured by reference, so the same lambda reads the second
    // screenshot after the variable is reassigned.
    auto pixel = [&](int inX, int inY) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        return *reinterpret_cast<const uint32_t*>(data + inY * cairo_image_surface_get_stride(image) + inX * 4) &
               0xFFFFFFu;
    };
    EXPECT_EQ(pixel(60, 40), 0x0080FFu);
    cairo_surface_destroy(image);

    // Uninstalled, the view stays in the window without a form: magenta, and
    // updates wait for the next flush.
    v->Uninstall();
    // Uninstalling leaves one hold on screen updates, which is why the test invalidates and then
    // flushes explicitly before taking the second screenshot.
    EXPECT_EQ(w.GetData()->fScreenUpdatesHeld, 1);
    server.Invalidate(w, VRegion(VRect{0, 0, 120, 80}));
    server.Flush(w);
    ASSERT_TRUE(server.TakeScreenshot(w, png));
    image = cairo_image_surface_create_from_png(png.c_str());
    cairo_surface_flush(image);
    EXPECT_EQ(pixel(60, 40), 0xFF00FFu);
    cairo_surface_destroy(image);
    fs::remove(png);

    // A form installed again reuses the view.
    XMacNSView_saisierec* first = v->GetView();
    V8ZNSView* again = Install(w, entry);
    EXPECT_EQ(again->GetView(), first);
}

}   // namespace
