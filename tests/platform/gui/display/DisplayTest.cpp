// Displays over the window server's screens: the main screen's settable
// size, visible frames, the visible frame of all screens, and the screen a
// rectangle mostly lies on.
#include <gtest/gtest.h>

#include "platform/gui/VDisplay.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { VWindowServer::Get().Reset(); }
    void TearDown() override { VWindowServer::Get().Reset(); }
};

TEST_F(DisplayTest, MainScreenSizeIsSettable)
{
    EXPECT_EQ(VDisplay::GetCount(), 1);
    EXPECT_EQ(VDisplay::GetMain().GetScreenRect(), (VRect{0, 0, 1440, 900}));
    EXPECT_EQ(VDisplay::GetMain().GetVisibleFrame(), (VRect{0, 22, 1440, 878}));
    EXPECT_EQ(VDisplay::GetMain().GetScaleFactor(), 1.0);
    ASSERT_TRUE(VDisplay::SetMainSize(1024, 768));
    VRect area;
    ASSERT_TRUE(VWindowServer::Get().GetScreenWorkingArea(0, area));
    EXPECT_EQ(area, (VRect{0, 22, 1024, 746}));
    EXPECT_FALSE(VDisplay::SetMainSize(0, 768));
    EXPECT_FALSE(VDisplay::SetMainSize(800, 10));   // no room under the menu bar
    EXPECT_EQ(VDisplay::GetMain().GetScreenRect(), (VRect{0, 0, 1024, 768}));
    EXPECT_FALSE(VDisplay::Get(1).IsValid());
    EXPECT_EQ(VDisplay::Get(1).GetScreenRect(), VRect());
    EXPECT_EQ(VDisplay::Get(-1).GetScaleFactor(), 1.0);   // no screen: 1
}

TEST_F(DisplayTest, TwoScreensOfDifferentHeights)
{
    VWindowServer::Get().SetScreens({{{0, 0, 1440, 900}, {0, 22, 1440, 878}},
                                     {{1440, 0, 1024, 600}, {1440, 0, 1024, 600}}});
    EXPECT_EQ(VDisplay::GetVisibleFrameOfAll(), (VRect{0, 0, 2464, 900}));
    // Mostly on the second screen; on both equally: the first; on neither.
    EXPECT_EQ(VDisplay::FindForRect({1400, 100, 200, 100}).GetIndex(), 1);
    EXPECT_EQ(VDisplay::FindForRect({1340, 100, 200, 100}).GetIndex(), 0);
    EXPECT_FALSE(VDisplay::FindForRect({3000, 100, 200, 100}).IsValid());
    EXPECT_FALSE(VDisplay::FindForRect({100, 100, 0, 0}).IsValid());
    VWindowServer::Get().SetScreens({});
    EXPECT_EQ(VDisplay::GetVisibleFrameOfAll(), VRect());
}

}  // namespace
