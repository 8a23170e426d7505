// The event recorder of a grid: the last press in a cell (or on a header,
// with row 0), its mouse event, the frame it happened in and its ticks, so
// that the list box can start editing that cell once the double-click
// delay has passed, or as soon as the mouse has left the cell with the
// button up. The list box records a press that may start editing and
// polls the recorder when idle; while a button is down it restarts the
// delay.
// Thread rule: main task only, as the grid it serves.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VCellScrolledView;
class VMouseEvent;
}   // namespace ovak

class VGridView;

class VGridEventRecorder {
public:
    explicit VGridEventRecorder(VGridView* inView);
    virtual ~VGridEventRecorder();
    VGridEventRecorder(const VGridEventRecorder&) = delete;
    VGridEventRecorder& operator=(const VGridEventRecorder&) = delete;

    // Keeps a reference on the event, releasing the one held before.
    void SetMouseEvent(const ovak::VMouseEvent& inEvent);
    const ovak::VMouseEvent* GetMouseEvent() const { return fEvent.Get(); }
    void SetCell(int32_t inColumn, int32_t inRow)
    {
        fColumn = inColumn;
        fRow = inRow;
    }
    int32_t GetCellColumn() const { return fColumn; }
    int32_t GetCellRow() const { return fRow; }
    void SetScrolledView(ovak::VCellScrolledView* inView) { fScrolledView = inView; }
    ovak::VCellScrolledView* GetScrolledView() const { return fScrolledView; }
    void SetTicks(uint32_t inTicks) { fTicks = inTicks; }
    uint32_t GetTicks() const { return fTicks; }

    // Whether a mouse button is down right now.
    static bool IsMouseButtonDown();
    static bool IsMouseButtonUp() { return !IsMouseButtonDown(); }
    // More than the double-click ticks since the recorded ticks.
    bool IsDoubleClicDelayElapsed() const;
    // False while a button is down; true once the delay has passed; else
    // true when the mouse is outside the recorded cell's rectangle (as the
    // grid's controller gives it). The mouse is the window server's, taken
    // into the grid's coordinates (the cells below the header strip), or
    // the point given in the coordinates of the controller's rectangles.
    bool CanBeginInput() const;
    bool CanBeginInput(const ovak::VPoint& inMouse) const;

private:
    VGridView* fView;
    int32_t fColumn = -1;
    int32_t fRow = -1;
    ovak::VRefPtr<ovak::VMouseEvent> fEvent;
    ovak::VCellScrolledView* fScrolledView = nullptr;
    uint32_t fTicks = 0;
};
