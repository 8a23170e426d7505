// The scroll bars of a form larger than its window: one bar per direction
// along the form's bounds, kept in step with the form context's scroll
// position; their messages, the scrolling keys and the scroll wheel move
// the form context through its scroll setters.
// Thread rule: used on the process that runs its form.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VObject.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VScrollView.h"

class VFormContext;

namespace ovak {
class VGraphicContext;
class VRegion;
class VWheelEvent;
}   // namespace ovak

// Scroller kinds.
enum EFormScrollerType : int32_t { kFormScroller_Horizontal = 0, kFormScroller_Vertical = 1 };

// Messages of the bars: a drag starts, the value was set or tracked, lines
// (a count) or pixels (an amount) were asked for.
enum EFormScrollerMessage : int32_t {
    kScrollerMsg_Prepare = 1,
    kScrollerMsg_ValueSet = 3,
    kScrollerMsg_ValueTracked = 4,
    kScrollerMsg_LinesBack = 6,
    kScrollerMsg_LinesForward = 7,
    kScrollerMsg_PixelsBack = 8,
    kScrollerMsg_PixelsForward = 9,
};

// The scrolling keys (toolbox key codes).
enum : uint16_t {
    kScrollKey_PageUp = 0x21,
    kScrollKey_PageDown = 0x22,
    kScrollKey_End = 0x23,
    kScrollKey_Home = 0x24,
    kScrollKey_Left = 0x25,
    kScrollKey_Up = 0x26,
    kScrollKey_Right = 0x27,
    kScrollKey_Down = 0x28,
};

class VFormScroller : public ovak::VObject, public ovak::IRefCountable {
public:
    VFormScroller(VFormContext* inContext, bool inVertical, bool inHorizontal, bool inVisible);
    ~VFormScroller() override;

    ovak::VScrollBar* GetHorizontalBar() const { return fHorizontal.get(); }
    ovak::VScrollBar* GetVerticalBar() const { return fVertical.get(); }

    // The strips of the bar thickness just right of and just below the
    // form's bounds.
    ovak::VRect ComputeVerticalScrollbarBounds(bool inWithHorizontal) const;
    ovak::VRect ComputeHorizontalScrollbarBounds(bool inWithVertical) const;
    // The bars take the form context's maximum, position and view size
    // (the form context first comes back within a smaller maximum).
    void SynchronizeHorizontal();
    void SynchronizeVertical();
    void SynchronizeGeometry();
    void SetVisibility(bool inVisible);
    bool IsHorizontalScrollbarVisible() const;
    bool IsVerticalScrollbarVisible() const;
    // The bar under a point of the form's window (vertical first).
    bool HitTest(const ovak::VPoint& inPoint, EFormScrollerType& outKind) const;

    // A message of a bar: inAmount is the count of lines or pixels.
    bool DoFrameMessage(EFormScrollerType inBar, int32_t inMessage, double inAmount);
    // Moves a bar by a signed pixel delta within its range and the form
    // context with it; false without the bar.
    bool ScrollVertical(double inDelta);
    bool ScrollHorizontal(double inDelta);
    bool HandleScrollWheel(const ovak::VWheelEvent& inEvent);
    // Scrolls for the scrolling keys; always false so that the key goes on
    // to the rest of the window.
    bool HandleKey(uint16_t inKeyCode);

    // The mouse, at points of the form's coordinates (the bars' own). A
    // press on a visible bar goes to it (vertical first) and the form
    // follows its value; false when no bar is hit. Moves and the release go
    // to the bar that follows a dragged thumb; HandleMouseUp is false when
    // none does.
    bool HandleMouseDown(const ovak::VPoint& inPoint, const ovak::VMouseInfo& inInfo);
    bool HandleMouseMoved(const ovak::VPoint& inPoint, const ovak::VMouseInfo& inInfo);
    bool HandleMouseUp(const ovak::VPoint& inPoint, const ovak::VMouseInfo& inInfo);
    bool IsTracking() const;

    // The bars take the form context's positions (after the form scrolled
    // by other means); their ranges stay.
    void FollowPositions();
    // Draws the visible bars at their places (horizontal first), in the
    // form's coordinates.
    void DrawScrollbars(ovak::VGraphicContext& ioContext) const;
    // The union of the places of the visible bars.
    ovak::VRect GetScrollbarsBounds() const;

private:
    ovak::VScrollBar* Bar(EFormScrollerType inKind) const;
    // The form takes the value a bar was given by the mouse.
    void FollowBar(EFormScrollerType inKind);
    // The bar following a dragged thumb (vertical first), null for none.
    ovak::VScrollBar* TrackingBar(EFormScrollerType& outKind) const;
    void SetPosition(EFormScrollerType inKind, double inPosition, bool inByUser);
    int32_t Position(EFormScrollerType inKind) const;
    int32_t Step(EFormScrollerType inKind) const;

    VFormContext* fContext;
    std::unique_ptr<ovak::VScrollBar> fHorizontal;
    std::unique_ptr<ovak::VScrollBar> fVertical;
    bool fOverlay = false;
};
