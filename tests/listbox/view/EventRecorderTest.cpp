// The grid's event recorder: an edit may begin once the double-click delay
// has passed, or the mouse has left the recorded cell, never while a
// button is down; a new event replaces the one held.
#include <gtest/gtest.h>

#include "../support/RecordingController.h"
#include "listbox/VGridEventRecorder.h"
#include "listbox/VGridModel.h"
#include "listbox/VGridView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"

using namespace gridtest;
using ovak::VPoint;
using ovak::VRect;

namespace {

// Cells of 100 x 20 from the top left.
class CellRects : public ArrayController {
public:
    int32_t GetCellRect(int32_t inColumn, int32_t inRow, Rect& outRect) const override
    {
        if (inColumn < 1 || inRow < 1)
            return 2;
        outRect = VRect{(inColumn - 1) * 100.0, (inRow - 1) * 20.0, 100, 20};
        return 0;
    }
};

}   // namespace

TEST(GridEventRecorder, AnEditBeginsAfterTheDelayOrOnceTheMouseLeftTheCell)
{
    ovak::VManualTickClock clock(1000);
    ovak::VWindowServer::Get().SetMouse(VPoint{}, false);
    CellRects controller;
    VGridModel model(&controller);
    VGridView view(&controller, &model);
    VGridEventRecorder recorder(&view);
    recorder.SetCell(2, 3);
    recorder.SetTicks(clock.Get());
    const uint32_t delay = ovak::VSystem::GetDoubleClicTicks();

    struct Case {
        uint32_t after;
        VPoint mouse;
        bool down;
        bool begins;
    } cases[] = {
        {0, {150, 50}, false, false},          // still over the cell
        {delay, {150, 50}, false, false},      // the delay not yet exceeded
        {delay + 1, {150, 50}, false, true},   // exceeded
        {1, {250, 50}, false, true},           // the mouse left the cell
        {1, {150, 10}, false, true},           // the row above
        {1, {250, 50}, true, false},           // a button is down
        {delay + 1, {150, 50}, true, false},
    };
    for (const Case& c : cases) {
        clock.Set(1000 + c.after);
        ovak::VWindowServer::Get().SetMouse(VPoint{}, c.down);
        EXPECT_EQ(VGridEventRecorder::IsMouseButtonUp(), !c.down);
        EXPECT_EQ(recorder.CanBeginInput(c.mouse), c.begins) << c.after << " " << c.mouse.x << "," << c.mouse.y;
    }
    ovak::VWindowServer::Get().SetMouse(VPoint{}, false);

    // A cell the controller does not know is no cell to stay in.
    clock.Set(1000);
    recorder.SetCell(0, 0);
    EXPECT_TRUE(recorder.CanBeginInput(VPoint{150, 50}));
}

TEST(GridEventRecorder, ANewEventReleasesTheOneHeld)
{
    VGridEventRecorder recorder(nullptr);
    ovak::VRefPtr<ovak::VMouseEvent> first(
        new ovak::VMouseEvent(ovak::kEventSub_MouseDown, ovak::VWindow(), 1, VPoint{1, 1}, 0), false);
    ovak::VRefPtr<ovak::VMouseEvent> second(
        new ovak::VMouseEvent(ovak::kEventSub_MouseDown, ovak::VWindow(), 2, VPoint{2, 2}, 0), false);
    recorder.SetMouseEvent(*first);
    EXPECT_EQ(first->GetRefCount(), 2);
    recorder.SetMouseEvent(*second);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
    EXPECT_EQ(recorder.GetMouseEvent(), second.Get());
    EXPECT_EQ(recorder.GetCellColumn(), -1);
    EXPECT_EQ(recorder.GetCellRow(), -1);
}
