// Window placement arithmetic on given screens: alignments, the computed
// placement of progress windows, the toolbar's share of the main screen and
// bringing rectangles back onto a screen.
#include "opening/windows/V8ZLanguageWindows.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "WindowsFixture.h"

using namespace ovak;
using namespace ovak_test;

namespace {

// Places windows and rectangles on simulated screens and compares the outcome with frames worked
// out by hand. The fixture gives the server one 1440 by 900 screen before each test; a test that
// needs a second screen or a smaller working area replaces the whole list. The alignment tests run
// tables of cases, first by moving real windows and reading their frames back, then by computing
// rectangles while the window stays put. The last test uses neither screens nor windows and checks
// the placement record alone.
class PlacementTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // A screen is given as its full rectangle followed by its working area. Here the two are
        // equal, so nothing is taken off the screen until a test adds a toolbar.
        server.SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}});
    }
    // A framed window whose frame is inFrame.
    VWindow Framed(const VRect& inFrame)
    {
        // Open takes the content rectangle while the expectations compare whole frames, so the
        // content starts one title bar lower and is one title bar shorter than the frame wanted.
        double bar = VWindowData::kTitleBarHeight;
        return Open(kWindowLevel_Document, true, 0, {inFrame.x, inFrame.y + bar, inFrame.width, inFrame.height - bar});
    }
};

TEST_F(PlacementTest, SetWindowPlacementByAlignment)
{
    struct Case {
        AlignStyle fH, fV;
        double fHOffset, fVOffset;
        VRect fFrame;      // before
        VRect fExpected;   // frame after
    };
    const VRect r{10, 40, 400, 300};
    // Right alignment measures its offset inward from the far edge: 1440 - 400 - 10 = 1030.
    // AL_JUST keeps the offset free on both sides: 1440 - 2 * 20 = 1400. The default centres
    // across and leaves a third of the free height above: (900 - 300) / 3 = 200. An odd size gives
    // a half, as in (1440 - 401) / 2 = 519.5, which becomes 519.
    const Case cases[] = {
        {AL_LEFT, AL_LEFT, 10, 20, r, {10, 20, 400, 300}},
        {AL_CENTER, AL_CENTER, 0, 0, r, {520, 300, 400, 300}},
        {AL_CENTER, AL_CENTER, 5, -5, r, {525, 295, 400, 300}},
        {AL_RIGHT, AL_RIGHT, 10, 10, r, {1030, 590, 400, 300}},
        {AL_JUST, AL_JUST, 20, 20, r, {20, 20, 1400, 860}},
        {AL_DEFAULT, AL_DEFAULT, 50, 50, r, {520, 200, 400, 300}},   // offsets ignored, a third above
        {AL_DEFAULT, AL_DEFAULT, 0, 0, {0, 0, 400, 600}, {520, 100, 400, 600}},
        {AL_NONE, AL_NONE, 30, 30, r, r},
        {AL_NONE, AL_CENTER, 0, 0, r, {10, 300, 400, 300}},
        {AL_CENTER, AL_CENTER, 0, 0, {0, 0, 401, 301}, {519, 299, 401, 301}},   // truncated toward zero
    };
    for (const Case& c : cases) {
        // Each case needs a window of its own: AL_NONE keeps the current position, so a frame left
        // by an earlier case would change the result.
        VWindow w = Framed(c.fFrame);
        SetWindowPlacement(w, c.fH, c.fV, c.fHOffset, c.fVOffset);
        EXPECT_EQ(w.GetFrame(), c.fExpected) << c.fH << "/" << c.fV << " " << c.fHOffset;
    }
    SetWindowPlacement(VWindow(), AL_CENTER, AL_CENTER, 0, 0);   // nothing
}

TEST_F(PlacementTest, ComputedPlacementKeepsOffsetsAndNeverLeavesAsIs)
{
    struct Case {
        AlignStyle fH, fV;
        double fHOffset, fVOffset;
        VRect fExpected;
    };
    // Unlike the call that moves a window, this one adds the offsets to the default placement: 520
    // + 50 = 570 and 200 + 50 = 250. AL_NONE does not keep the window's 10, 40 either but gives
    // the default position. AL_JUST on one axis stretches that axis alone, so the height stays
    // 300.
    const Case cases[] = {
        {AL_LEFT, AL_LEFT, 10, 20, {10, 20, 400, 300}},
        {AL_RIGHT, AL_RIGHT, 10, 10, {1030, 590, 400, 300}},
        {AL_JUST, AL_CENTER, 20, 0, {20, 300, 1400, 300}},
        {AL_DEFAULT, AL_DEFAULT, 50, 50, {570, 250, 400, 300}},
        {AL_NONE, AL_NONE, 0, 0, {520, 200, 400, 300}},
    };
    VWindow w = Framed({10, 40, 400, 300});
    for (const Case& c : cases) {
        // Starts with values no case expects, so a call that left the rectangle alone would fail.
        VRect out{1, 2, 3, 4};
        GetWindowGlobalCoordsForPlacement(out, w, c.fH, c.fV, c.fHOffset, c.fVOffset);
        EXPECT_EQ(out, c.fExpected) << c.fH << "/" << c.fV;
    }
    EXPECT_EQ(w.GetFrame(), (VRect{10, 40, 400, 300}));   // nothing moved
    VRect out{1, 2, 3, 4};
    GetWindowGlobalCoordsForPlacement(out, VWindow(), AL_LEFT, AL_LEFT, 0, 0);
    // Without a window the rectangle is emptied, not left at its old values.
    EXPECT_EQ(out, VRect());
}

TEST_F(PlacementTest, AVisibleToolbarWindowTakesTheTopOfTheMainScreen)
{
    VRect area;
    ASSERT_TRUE(GetScreenWorkingRect(0, area));
    EXPECT_EQ(area, (VRect{0, 0, 1440, 900}));
    VWindow toolbar = server.CreateWindow({0, 0, 1440, 40}, VString("toolbar"), 35, kWindowOpt_NoFrame);
    addstatewindow(toolbar, 0, kWindowLevel_Toolbar, VWindow(), false);
    EXPECT_EQ(GetVisibleToolbarHeight(), 0);   // hidden
    // Showing the registered toolbar is what makes it count: its 40 points move the top of the
    // working area from 0 to 40 and cut the height from 900 to 860.
    server.Show(toolbar);
    EXPECT_EQ(GetVisibleToolbarHeight(), 40);
    ASSERT_TRUE(GetScreenWorkingRect(0, area));
    EXPECT_EQ(area, (VRect{0, 40, 1440, 860}));
    // The toolbar itself is placed on the unadjusted area.
    EXPECT_EQ(GetToolbarWindowPlacement(40), (VRect{0, 0, 1440, 40}));
    EXPECT_FALSE(GetScreenWorkingRect(3, area));

    // A working area that starts right of 0 is widened by its left on each side.
    server.SetScreens({{{0, 0, 1440, 900}, {60, 22, 1380, 878}}});
    // The left margin is 60, so x becomes 60 - 60 = 0 and the width 1380 + 2 * 60 = 1500. The top
    // stays at the working area's 22.
    EXPECT_EQ(GetToolbarWindowPlacement(40), (VRect{0, 22, 1500, 40}));
    // Shrinks the toolbar to 300 first, so the full width found below can come only from
    // RefreshToolbarWindow.
    mySetWindowSize(toolbar, 300, 40, false);
    RefreshToolbarWindow(toolbar);
    EXPECT_EQ(toolbar.GetFrame(), (VRect{0, 22, 1500, 40}));
}

TEST_F(PlacementTest, ConstrainingBringsRectanglesBackOntoAScreen)
{
    server.SetScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}, {{1440, 0, 1024, 768}, {1440, 0, 1024, 768}}});
    struct Case {
        const char* fWhat;
        VRect fIn;
        VRect fExpected;
    };
    // A rectangle off every screen is pulled to the nearest edges of the main one: x 5000 becomes
    // 1440 - 400 = 1040. One that touches the second screen stays there and takes its limits, so
    // 1200 by 900 is cut to 1024 by 768 with its origin kept.
    const Case cases[] = {
        {"inside", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"30-point strip at the left edge", {-370, 100, 400, 300}, {0, 100, 400, 300}},
        {"top above the screen", {100, -50, 400, 300}, {100, 0, 400, 300}},
        {"larger than the main screen", {0, 0, 2000, 1200}, {0, 0, 1440, 900}},
        {"on the second screen, larger than it", {1500, 10, 1200, 900}, {1500, 10, 1024, 768}},
        {"top above the second screen", {1600, -20, 300, 200}, {1600, 0, 300, 200}},
        {"below the bottom", {100, 880, 400, 300}, {100, 600, 400, 300}},
        {"far right of every screen", {5000, 100, 400, 300}, {1040, 100, 400, 300}},
        {"far left and above", {-900, -900, 400, 300}, {0, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        VRect r = c.fIn;
        double dx = 0, dy = 0, dw = 0, dh = 0;
        ConstrainWindowCoordsToScreen(r, &dx, &dy, &dw, &dh);
        EXPECT_EQ(r, c.fExpected) << c.fWhat;
        // The deltas are result minus input: the strip at the left gives dx = 0 - (-370) = 370,
        // the oversized rectangle dh = 900 - 1200 = -300.
        EXPECT_EQ(dx, c.fExpected.x - c.fIn.x) << c.fWhat;
        EXPECT_EQ(dh, c.fExpected.height - c.fIn.height) << c.fWhat;
    }
    VRect r{-370, 100, 400, 300};
    ConstrainWindowCoordsToScreen(r, nullptr, nullptr, nullptr, nullptr);   // out pointers may be none
    EXPECT_EQ(r.x, 0);

    VWindow w = Framed({-370, 100, 400, 300});
    ConstrainWindowCoordsToScreen(w, false, true);   // no move asked
    EXPECT_EQ(w.GetFrame().x, -370);
    ConstrainWindowCoordsToScreen(w, true, true);
    EXPECT_EQ(w.GetFrame(), (VRect{0, 100, 400, 300}));
}

TEST(WindowPlacementRecord, DefaultsOptionalSizesAndClear)
{
    V8ZWindowPlacement p;
    EXPECT_EQ(p.GetHorizontalAlignment(), AL_DEFAULT);
    EXPECT_EQ(p.GetVerticalAlignment(), AL_DEFAULT);
    double value = -1;
    EXPECT_FALSE(p.GetDefaultWidth(value));
    EXPECT_EQ(value, -1);   // untouched
    double width = 320, minHeight = 0;
    // Optional sizes are set through a pointer, so that nullptr can mean absent, which zero
    // cannot.
    p.SetDefaultWidth(&width);
    p.SetMinHeight(&minHeight);
    p.SetAlignment(AL_LEFT, AL_RIGHT, 4, 5);
    V8ZWindowPlacement copy = p;
    EXPECT_TRUE(copy.GetDefaultWidth(value));
    EXPECT_EQ(value, 320);
    EXPECT_TRUE(copy.GetMinHeight(value));   // a present zero is present
    EXPECT_EQ(value, 0);
    EXPECT_EQ(copy.GetVerticalOffset(), 5);
    // Passing nullptr removes the width again, after which the getter reports false.
    copy.SetDefaultWidth(nullptr);
    EXPECT_FALSE(copy.GetDefaultWidth(value));
    p.Clear();
    EXPECT_FALSE(p.GetMinHeight(value));
    EXPECT_EQ(p.GetHorizontalAlignment(), AL_DEFAULT);
    EXPECT_EQ(p.GetHorizontalOffset(), 0);
}

}  // namespace
