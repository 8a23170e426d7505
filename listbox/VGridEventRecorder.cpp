// The event recorder of a grid (see the header).
#include "listbox/VGridEventRecorder.h"

#include "listbox/IGridViewController.h"
#include "listbox/VGridView.h"
#include "platform/gui/VEvent.h"
#include "platform/gui/VSystem.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

VGridEventRecorder::VGridEventRecorder(VGridView* inView) : fView(inView) {}

VGridEventRecorder::~VGridEventRecorder() = default;

void VGridEventRecorder::SetMouseEvent(const VMouseEvent& inEvent)
{
    // The reference pointer takes a non-const event, hence the cast.
    fEvent = VRefPtr<VMouseEvent>(const_cast<VMouseEvent*>(&inEvent));
}

bool VGridEventRecorder::IsMouseButtonDown() { return VWindowServer::Get().IsMouseButtonDown(); }

bool VGridEventRecorder::IsDoubleClicDelayElapsed() const
{
    // The comparison is strict: when exactly the double-click ticks have passed, the delay is
    // still running.
    return VTickClock::GetTicks() - fTicks > VSystem::GetDoubleClicTicks();
}

bool VGridEventRecorder::CanBeginInput() const
{
    // The two cheap tests come first, so the mouse is located only while the delay runs with the
    // buttons up.
    if (IsMouseButtonDown())
        return false;
    if (IsDoubleClicDelayElapsed())
        return true;
    VPoint mouse = VWindowServer::Get().GetMousePosition();
    if (fView != nullptr) {
        // First into the grid's coordinates, then up by the visible header strip: with headers 20
        // high, a local y of 50 becomes 30 in the cells' rectangles.
        mouse = fView->GlobalToLocal(mouse);
        // The controller's rectangles are those of the cells, below the
        // header strip.
        if (fView->HasColHeaders() && fView->IsColHeadersShown())
            mouse.y -= fView->GetColHeadersHeight();
    }
    return CanBeginInput(mouse);
}

bool VGridEventRecorder::CanBeginInput(const VPoint& inMouse) const
{
    if (IsMouseButtonDown())
        return false;
    if (IsDoubleClicDelayElapsed())
        return true;
    IGridViewController* controller = fView != nullptr ? fView->GetController() : nullptr;
    VRect cell;
    // Without a view, a controller or a rectangle for the recorded cell, editing need not wait for
    // the mouse to leave.
    if (controller == nullptr || controller->GetCellRect(fColumn, fRow, cell) != kGridCtl_Done)
        return true;   // no cell to stay in
    return !cell.Contains(inMouse);
}
