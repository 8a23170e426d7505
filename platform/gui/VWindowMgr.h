// The windows of the view layer: creates windows with a content view, finds
// the window of a view and the front window, and receives the window
// server's events to hand them to views: a mouse-down goes to the
// front-most view under the mouse, which then tracks the mouse (moves and
// the up go to it even outside it, and outside its window); moves with the
// button up set the cursor and the tip; keys go to the focused view and up
// its parents; the wheel to the view under the mouse and up its parents.
// A drag starts when a tracked view that offers drag data sees the mouse
// move beyond the drag threshold. Besides posted moves, the manager reads
// the mouse at idle time while a view tracks it or a drag is under way, as
// trackers that poll the mouse do. Double clicks: the window server's click
// count of a mouse-down (the interval in ticks and the threshold are the
// settings here), while the presses stay on one view.
// Thread rule: main task only.
#pragma once

#include <cstdint>

#include "platform/gui/VEvent.h"
#include "platform/gui/VIdleable.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VContentView;
class VView;
struct VMouseInfo;

class VWindowMgr : public IEventDispatcher, public IIdleable {
public:
    static VWindowMgr& Get();
    static constexpr uint32_t kDefaultDoubleClickTicks = 30;
    static constexpr double kDefaultDragThreshold = 3;

    // A hidden window in front of the others, with a content view covering
    // its content.
    VWindow CreateWindow(const VRect& inContent, const VString& inTitle, int32_t inType = 8,
                         uint32_t inOptions = kWindowOpt_CanBecomeMain);
    // Gives a window of the server a content view when it has none.
    VContentView* InstallContentView(const VWindow& inWindow);
    VContentView* FindContentView(const VWindow& inWindow) const { return inWindow.GetContentView(); }
    VWindow FindWindow(const VView* inView) const;
    // The front-most visible window that has views; null when none.
    VWindow GetFrontWindow() const;
    // The front-most visible window under the global point (title bar
    // included); null when none.
    VWindow FindWindowByHit(const VPoint& inGlobal) const;

    // Settings passed in by the application.
    void SetDoubleClickTicks(uint32_t inTicks) { fDoubleClickTicks = inTicks; }
    uint32_t GetDoubleClickTicks() const { return fDoubleClickTicks; }
    void SetDragThreshold(double inPoints) { fDragThreshold = inPoints < 0 ? 0 : inPoints; }
    double GetDragThreshold() const { return fDragThreshold; }

    bool DispatchKeyEvent(const VWindow& inWindow, VKeyEvent* inEvent) override;
    bool DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent) override;
    bool DispatchWheelEvent(const VWindow& inWindow, VWheelEvent* inEvent) override;

    // The view tracking the mouse (capture); null when none.
    VView* GetTrackedView() const { return fTracked; }
    void ReleaseCapture() { fTracked = nullptr; }
    // The view under the resting mouse.
    VView* GetHoverView() const { return fHover; }
    // Shows the tips that are due and follows a mouse that moved without
    // an event while a view tracks it or a drag runs. The manager adds
    // itself to the idle manager whenever a mouse event reaches it.
    void Idle() override;

    // Views tell the managers when they go (every pointer kept to them goes).
    static void ForgetView(const VView* inView);
    static void ForgetSubtree(const VView* inRoot);
    // Settings back to their defaults; no capture, no drag, no tip, the arrow.
    void Reset();

private:
    VWindowMgr() = default;
    VView* ViewAt(const VWindow& inWindow, const VPoint& inGlobal, VPoint& outLocal) const;
    void Hover(const VWindow& inWindow, const VPoint& inGlobal);
    // The button is down and the mouse is at the point: the tracked view or
    // the drag follows it.
    void TrackTo(const VPoint& inGlobal, const VMouseInfo& inInfo);

    VView* fTracked = nullptr;
    VView* fHover = nullptr;
    VPoint fDownGlobal;
    VPoint fLastGlobal;   // where the last mouse event or idle turn saw the mouse
    uint32_t fDownTicks = 0;
    VView* fLastClickView = nullptr;
    int32_t fClicksBeforeView = 0;   // the clicks the server counted before the presses came to it
    uint32_t fDoubleClickTicks = kDefaultDoubleClickTicks;
    double fDragThreshold = kDefaultDragThreshold;
};

}  // namespace ovak
