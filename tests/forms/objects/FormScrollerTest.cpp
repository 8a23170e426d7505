// The form scroller over a form context fake: bar placement, keeping the
// bars in step, bar messages, the scrolling keys and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "forms/objects/detail/VFormScroller.h"
#include "forms/model/VKeyNames.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

class ScrolledForm : public VFormContext {
public:
    VRect GetFormBounds() const override { return VRect{0, 0, 300, 200}; }
    int32_t GetHorizontalScroll() const override { return fH; }
    int32_t GetVerticalScroll() const override { return fV; }
    bool SetHorizontalScroll(int32_t inPosition, bool, bool inByUser) override
    {
        const int32_t before = fH;
        fH = std::clamp(inPosition, 0, fMaxH);
        fByUser = inByUser;
        return fH != before;
    }
    bool SetVerticalScroll(int32_t inPosition, bool, bool inByUser) override
    {
        const int32_t before = fV;
        fV = std::clamp(inPosition, 0, fMaxV);
        fByUser = inByUser;
        return fV != before;
    }
    int32_t GetMaxHorizontalScroll() const override { return fMaxH; }
    int32_t GetMaxVerticalScroll() const override { return fMaxV; }
    int32_t GetHorizontalScrollStep() const override { return 10; }
    int32_t GetVerticalScrollStep() const override { return 12; }
    int32_t GetHorizontalScrollViewSize() const override { return 300; }
    int32_t GetVerticalScrollViewSize() const override { return 200; }
    void DoPrepareForScrolling(int32_t inKind) override { fPrepared = inKind; }

    int32_t fH = 0, fV = 0, fMaxH = 200, fMaxV = 400, fPrepared = -1;
    bool fByUser = false;
};

}   // namespace

TEST(FormScroller, BarsLieAlongTheFormAndFollowItsPosition)
{
    ScrolledForm form;
    form.fV = 350;
    VFormScroller scroller(&form, true, true, true);
    const double t = GetScrollBarSize();
    EXPECT_EQ(scroller.GetVerticalBar()->GetBounds(), (VRect{300, 0, t, 200}));
    EXPECT_EQ(scroller.GetHorizontalBar()->GetBounds(), (VRect{0, 200, 300, t}));
    EXPECT_EQ(scroller.GetVerticalBar()->GetValue(), 350);
    EXPECT_EQ(scroller.GetVerticalBar()->GetPageSize(), 200);
    EXPECT_TRUE(scroller.IsVerticalScrollbarVisible());
    EXPECT_TRUE(scroller.IsHorizontalScrollbarVisible());

    // The form shrank: it comes back within the new maximum first.
    form.fMaxV = 200;
    scroller.SynchronizeVertical();
    EXPECT_EQ(form.fV, 200);
    EXPECT_EQ(scroller.GetVerticalBar()->GetMaximum(), 200);
    EXPECT_EQ(scroller.GetVerticalBar()->GetValue(), 200);

    EFormScrollerType kind = kFormScroller_Horizontal;
    EXPECT_TRUE(scroller.HitTest(VPoint{305, 50}, kind));
    EXPECT_EQ(kind, kFormScroller_Vertical);
    EXPECT_TRUE(scroller.HitTest(VPoint{50, 205}, kind));
    EXPECT_EQ(kind, kFormScroller_Horizontal);
    EXPECT_FALSE(scroller.HitTest(VPoint{50, 50}, kind));
    scroller.SetVisibility(false);
    EXPECT_FALSE(scroller.HitTest(VPoint{305, 50}, kind));
}

TEST(FormScroller, KeysWheelAndScrollsStayInTheBarsRange)
{
    ScrolledForm form;
    VFormScroller scroller(&form, true, true, true);
    struct Case {
        uint16_t key;
        int32_t h, v;
    };
    const Case keys[] = {
        {kScrollKey_PageDown, 0, 200}, {kScrollKey_Down, 0, 212},
        {kScrollKey_End, 0, 400},      {kScrollKey_PageDown, 0, 400},
        {kScrollKey_Up, 0, 388},       {kScrollKey_Home, 0, 0},
        {kScrollKey_PageUp, 0, 0},     {kScrollKey_Right, 10, 0},
        {kScrollKey_Left, 0, 0},       {0x30, 0, 0},
    };
    for (const Case& c : keys) {
        EXPECT_FALSE(scroller.HandleKey(c.key)) << c.key;   // the key always goes on
        EXPECT_EQ(form.fH, c.h) << c.key;
        EXPECT_EQ(form.fV, c.v) << c.key;
        EXPECT_EQ(scroller.GetVerticalBar()->GetValue(), c.v) << c.key;
    }
    // Wheel deltas are reversed; lines count steps, precise deltas pixels.
    VWheelEvent lines(VWindow(), 0, VPoint{10, 10}, -1, -2);
    EXPECT_TRUE(scroller.HandleScrollWheel(lines));
    EXPECT_EQ(form.fH, 10);
    EXPECT_EQ(form.fV, 24);
    VWheelEvent pixels(VWindow(), 0, VPoint{10, 10}, 0, 5);
    pixels.SetPreciseDeltas(true);
    EXPECT_TRUE(scroller.HandleScrollWheel(pixels));
    EXPECT_EQ(form.fV, 19);
    VWheelEvent still(VWindow(), 0, VPoint{10, 10}, 0, 0);
    EXPECT_FALSE(scroller.HandleScrollWheel(still));
    EXPECT_TRUE(scroller.ScrollVertical(10000));
    EXPECT_EQ(form.fV, 400);

    // Without a vertical bar the vertical keys do nothing.
    ScrolledForm flat;
    VFormScroller horizontalOnly(&flat, false, true, true);
    EXPECT_FALSE(horizontalOnly.HandleKey(kScrollKey_PageDown));
    EXPECT_FALSE(horizontalOnly.HandleKey(kScrollKey_End));
    EXPECT_FALSE(horizontalOnly.ScrollVertical(10));
    EXPECT_EQ(flat.fV, 0);
}

TEST(FormScroller, BarMessagesMoveTheForm)
{
    ScrolledForm form;
    VFormScroller scroller(&form, true, true, true);
    VScrollBar* bar = scroller.GetVerticalBar();
    EXPECT_TRUE(scroller.DoFrameMessage(kFormScroller_Vertical, kScrollerMsg_Prepare, 0));
    EXPECT_EQ(form.fPrepared, kFormScroller_Vertical);
    // Value messages take the bar's value and never write back to the bar.
    bar->SetValue(300, false);
    form.fMaxV = 250;
    EXPECT_TRUE(scroller.DoFrameMessage(kFormScroller_Vertical, kScrollerMsg_ValueTracked, 0));
    EXPECT_EQ(form.fV, 250);
    EXPECT_EQ(bar->GetValue(), 300);
    EXPECT_FALSE(form.fByUser);
    // Lines and pixels move the form, then the bar follows it.
    form.fMaxV = 400;
    EXPECT_TRUE(scroller.DoFrameMessage(kFormScroller_Vertical, kScrollerMsg_LinesBack, 2));
    EXPECT_EQ(form.fV, 226);
    EXPECT_EQ(bar->GetValue(), 226);
    EXPECT_TRUE(form.fByUser);
    EXPECT_TRUE(scroller.DoFrameMessage(kFormScroller_Vertical, kScrollerMsg_PixelsForward, 7));
    EXPECT_EQ(form.fV, 233);
    EXPECT_EQ(bar->GetValue(), 233);
    EXPECT_TRUE(scroller.DoFrameMessage(kFormScroller_Horizontal, kScrollerMsg_LinesForward, 1));
    EXPECT_EQ(form.fH, 10);
    EXPECT_TRUE(scroller.DoFrameMessage(kFormScroller_Vertical, 42, 1));   // unknown: nothing
    EXPECT_EQ(form.fV, 233);
}

// The bars draw at their own places beside the form (not at the corner of
// the window); a press beside the thumb pages, a dragged thumb moves the
// form with it until the release, and a press beside the bars is not theirs.
TEST(FormScroller, BarsDrawAtTheirPlacesAndFollowTheMouse)
{
    ScrolledForm form;
    VFormScroller scroller(&form, true, true, true);
    const double t = GetScrollBarSize();
    VRecordingGraphicContext drawn;
    scroller.DrawScrollbars(drawn);
    const std::vector<std::string> lines = drawn.GetLines();
    const auto drawnAt = [&](const std::string& inStart) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& inLine) { return inLine.rfind(inStart, 0) == 0; });
    };
    std::ostringstream vertical, horizontal;
    vertical << "fill-rect 300,0," << t << ",200";
    horizontal << "fill-rect 0,200,300," << t;
    EXPECT_TRUE(drawnAt(vertical.str())) << testing::PrintToString(lines);
    EXPECT_TRUE(drawnAt(horizontal.str()));

    const VMouseInfo info;
    EXPECT_FALSE(scroller.HandleMouseDown(VPoint{150, 100}, info));
    // Below the thumb (at the top): a page down.
    EXPECT_TRUE(scroller.HandleMouseDown(VPoint{300 + t / 2, 190}, info));
    EXPECT_FALSE(scroller.IsTracking());
    EXPECT_EQ(form.fV, 200);
    EXPECT_FALSE(scroller.HandleMouseUp(VPoint{300 + t / 2, 190}, info));
    // The thumb, dragged to the bottom.
    const VRect thumb = scroller.GetVerticalBar()->GetThumbRect();
    EXPECT_TRUE(scroller.HandleMouseDown(VPoint{300 + t / 2, thumb.y + 1}, info));
    EXPECT_TRUE(scroller.IsTracking());
    EXPECT_TRUE(scroller.HandleMouseMoved(VPoint{300 + t / 2, thumb.y + 11}, info));
    EXPECT_GT(form.fV, 200);
    EXPECT_TRUE(scroller.HandleMouseUp(VPoint{300 + t / 2, 400}, info));
    EXPECT_FALSE(scroller.IsTracking());
    EXPECT_EQ(form.fV, 400);
    EXPECT_TRUE(form.fByUser);
    // The form moved by other means: the bars follow.
    form.fV = 40;
    scroller.FollowPositions();
    EXPECT_EQ(scroller.GetVerticalBar()->GetValue(), 40);
}
