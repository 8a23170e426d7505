// The form scroller (see the header).
#include "forms/objects/detail/VFormScroller.h"

#include <algorithm>

#include "forms/objects/VFormObject_runtime.h"
#include "forms/model/VKeyNames.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/gui/VEvent.h"
#include "values/context/VFormContext.h"

using namespace ovak;

// Keeps up to two scroll bars, one per axis, in step with the scroll position held by the form
// context. The constructor makes only the bars asked for, so either pointer may be null. Wheel,
// keys and mouse move the bar first and the form follows, while line and pixel messages move the
// form first and the bar is read back from it. When the form's size or limits change, the
// Synchronize methods must run, since bar-led scrolling is limited by the range they store in the
// bars.
VFormScroller::VFormScroller(VFormContext* inContext, bool inVertical, bool inHorizontal, bool inVisible)
    : fContext(inContext)
{
    if (inVertical) {
        fVertical = std::make_unique<VScrollBar>(ComputeVerticalScrollbarBounds(inHorizontal), false);
        fVertical->SetVisible(inVisible);
    }
    if (inHorizontal) {
        fHorizontal = std::make_unique<VScrollBar>(ComputeHorizontalScrollbarBounds(inVertical), true);
        fHorizontal->SetVisible(inVisible);
    }
    SynchronizeHorizontal();
    SynchronizeVertical();
}

VFormScroller::~VFormScroller() = default;

// In overlay mode the bar lies inside the form's right edge and leaves the bottom corner to a
// horizontal bar; otherwise it starts at the right edge, outside the form. For a form at x 0, 200
// wide and 100 high, with both bars 15 thick, overlay gives x 185 and height 85, against x 200 and
// height 100.
VRect VFormScroller::ComputeVerticalScrollbarBounds(bool inWithHorizontal) const
{
    const VRect form = fContext->GetFormBounds();
    const double thickness = GetScrollBarSize();
    if (fOverlay)
        return VRect{form.GetRight() - thickness, form.y, thickness, form.height - (inWithHorizontal ? thickness : 0)};
    return VRect{form.GetRight(), form.y, thickness, form.height};
}

// Takes the full form width in both modes, because the vertical bar is the one that makes room for
// the overlay corner.
VRect VFormScroller::ComputeHorizontalScrollbarBounds(bool) const
{
    const VRect form = fContext->GetFormBounds();
    const double thickness = GetScrollBarSize();
    if (fOverlay)
        return VRect{form.x, form.GetBottom() - thickness, form.width, thickness};
    return VRect{form.x, form.GetBottom(), form.width, thickness};
}

// Any kind other than horizontal selects the vertical bar. The result is null when that bar was
// not made, so callers check it or, like HandleMouseDown, rely on HitTest having found it.
VScrollBar* VFormScroller::Bar(EFormScrollerType inKind) const
{
    return inKind == kFormScroller_Horizontal ? fHorizontal.get() : fVertical.get();
}

int32_t VFormScroller::Position(EFormScrollerType inKind) const
{
    return inKind == kFormScroller_Horizontal ? fContext->GetHorizontalScroll() : fContext->GetVerticalScroll();
}

int32_t VFormScroller::Step(EFormScrollerType inKind) const
{
    return inKind == kFormScroller_Horizontal ? fContext->GetHorizontalScrollStep() : fContext->GetVerticalScrollStep();
}

void VFormScroller::SetPosition(EFormScrollerType inKind, double inPosition, bool inByUser)
{
    // Limited to the int32_t range before the cast, since converting an out-of-range double is
    // undefined in C++. The cast drops the fraction, so 40.7 becomes 40. The form's own scroll
    // limits are not applied here.
    const int32_t position = int32_t(std::clamp(inPosition, -2147483648.0, 2147483647.0));
    if (inKind == kFormScroller_Horizontal)
        fContext->SetHorizontalScroll(position, false, inByUser);
    else
        fContext->SetVerticalScroll(position, false, inByUser);
}

void VFormScroller::SynchronizeHorizontal()
{
    if (!fHorizontal)
        return;
    const int32_t max = fContext->GetMaxHorizontalScroll();
    // The form can be left past its end when the maximum drops: with a scroll of 120 and a new
    // maximum of 80, it is moved to 80 before the bar takes its range and value.
    if (fContext->GetHorizontalScroll() > max)
        fContext->SetHorizontalScroll(max, false, false);
    fHorizontal->SetRange(0, max, fContext->GetHorizontalScrollViewSize());
    fHorizontal->SetStep(fContext->GetHorizontalScrollStep());
    fHorizontal->SetValue(fContext->GetHorizontalScroll(), false);
}

void VFormScroller::SynchronizeVertical()
{
    if (!fVertical)
        return;
    const int32_t max = fContext->GetMaxVerticalScroll();
    if (fContext->GetVerticalScroll() > max)
        fContext->SetVerticalScroll(max, false, false);
    fVertical->SetRange(0, max, fContext->GetVerticalScrollViewSize());
    fVertical->SetStep(fContext->GetVerticalScrollStep());
    fVertical->SetValue(fContext->GetVerticalScroll(), false);
}

void VFormScroller::SynchronizeGeometry()
{
    // Bounds depend on whether the other bar exists, not on whether it is visible.
    if (fVertical)
        fVertical->SetBounds(ComputeVerticalScrollbarBounds(fHorizontal != nullptr));
    if (fHorizontal)
        fHorizontal->SetBounds(ComputeHorizontalScrollbarBounds(fVertical != nullptr));
    SynchronizeHorizontal();
    SynchronizeVertical();
}

void VFormScroller::SetVisibility(bool inVisible)
{
    for (VScrollBar* bar : {fHorizontal.get(), fVertical.get()})
        if (bar != nullptr)
            bar->SetVisible(inVisible);
}

bool VFormScroller::IsHorizontalScrollbarVisible() const { return fHorizontal && fHorizontal->IsVisible(); }

bool VFormScroller::IsVerticalScrollbarVisible() const { return fVertical && fVertical->IsVisible(); }

bool VFormScroller::HitTest(const VPoint& inPoint, EFormScrollerType& outKind) const
{
    if (fVertical && fVertical->IsVisible() && fVertical->GetBounds().Contains(inPoint)) {
        outKind = kFormScroller_Vertical;
        return true;
    }
    if (fHorizontal && fHorizontal->IsVisible() && fHorizontal->GetBounds().Contains(inPoint)) {
        outKind = kFormScroller_Horizontal;
        return true;
    }
    return false;
}

bool VFormScroller::DoFrameMessage(EFormScrollerType inBar, int32_t inMessage, double inAmount)
{
    VScrollBar* bar = Bar(inBar);
    if (bar == nullptr)
        return true;
    switch (inMessage) {
        case kScrollerMsg_Prepare:
            fContext->DoPrepareForScrolling(inBar);
            break;
        case kScrollerMsg_ValueSet:
        case kScrollerMsg_ValueTracked:
            // The form follows the bar; the bar is not written back.
            SetPosition(inBar, bar->GetValue(), false);
            break;
        case kScrollerMsg_LinesBack:
        case kScrollerMsg_LinesForward: {
            const double sign = inMessage == kScrollerMsg_LinesBack ? -1 : 1;
            // At position 30 with step 10, two lines back ask for 30 - 2 * 10 = 10. The bar then
            // takes the position read back from the context, so it shows what the form accepted.
            SetPosition(inBar, Position(inBar) + sign * inAmount * Step(inBar), true);
            bar->SetValue(Position(inBar), false);
            break;
        }
        case kScrollerMsg_PixelsBack:
        case kScrollerMsg_PixelsForward: {
            const double sign = inMessage == kScrollerMsg_PixelsBack ? -1 : 1;
            SetPosition(inBar, Position(inBar) + sign * inAmount, true);
            bar->SetValue(Position(inBar), false);
            break;
        }
        default:
            break;
    }
    return true;
}

bool VFormScroller::ScrollVertical(double inDelta)
{
    if (!fVertical)
        return false;
    // The move starts from the bar's own value and stays within its range: at 90 of 100, a delta
    // of 20 stops at 100.
    fVertical->SetValue(std::clamp(fVertical->GetValue() + inDelta, fVertical->GetMinimum(), fVertical->GetMaximum()),
                        false);
    SetPosition(kFormScroller_Vertical, fVertical->GetValue(), false);
    return true;
}

bool VFormScroller::ScrollHorizontal(double inDelta)
{
    if (!fHorizontal)
        return false;
    fHorizontal->SetValue(
        std::clamp(fHorizontal->GetValue() + inDelta, fHorizontal->GetMinimum(), fHorizontal->GetMaximum()), false);
    SetPosition(kFormScroller_Horizontal, fHorizontal->GetValue(), false);
    return true;
}

bool VFormScroller::HandleScrollWheel(const VWheelEvent& inEvent)
{
    bool result = false;
    const bool precise = inEvent.HasPreciseDeltas();
    // Deltas are negated, so a positive one scrolls toward the start. Precise deltas count as they
    // are; others are multiplied by the step, so a delta of 3 at step 10 moves by -30.
    if (inEvent.GetDeltaX() != 0)
        result = ScrollHorizontal(-inEvent.GetDeltaX() * (precise ? 1 : fContext->GetHorizontalScrollStep()));
    if (inEvent.GetDeltaY() != 0)
        result = ScrollVertical(-inEvent.GetDeltaY() * (precise ? 1 : fContext->GetVerticalScrollStep()));
    return result;
}

bool VFormScroller::HandleKey(uint16_t inKeyCode)
{
    switch (inKeyCode) {
        case kScrollKey_PageUp:
            (void)ScrollVertical(-fContext->GetVerticalScrollViewSize());
            break;
        case kScrollKey_PageDown:
            (void)ScrollVertical(fContext->GetVerticalScrollViewSize());
            break;
        case kScrollKey_End:
        case kScrollKey_Home:
            // Home and End go to the ends of the vertical range and leave the horizontal bar
            // alone.
            if (fVertical) {
                fVertical->SetValue(inKeyCode == kScrollKey_End ? fVertical->GetMaximum() : fVertical->GetMinimum(),
                                    false);
                fContext->SetVerticalScroll(int32_t(fVertical->GetValue()), false, true);
            }
            break;
        case kScrollKey_Left:
            (void)ScrollHorizontal(-fContext->GetHorizontalScrollStep());
            break;
        case kScrollKey_Up:
            (void)ScrollVertical(-fContext->GetVerticalScrollStep());
            break;
        case kScrollKey_Right:
            (void)ScrollHorizontal(fContext->GetHorizontalScrollStep());
            break;
        case kScrollKey_Down:
            (void)ScrollVertical(fContext->GetVerticalScrollStep());
            break;
        default:
            break;
    }
    return false;
}

void VFormScroller::FollowBar(EFormScrollerType inKind)
{
    VScrollBar* bar = Bar(inKind);
    // The form is called only when the bar's whole-number value differs from its position, so a
    // bar at 40.7 over a form at 40 causes no scroll.
    if (bar != nullptr && int32_t(bar->GetValue()) != Position(inKind))
        SetPosition(inKind, bar->GetValue(), true);
}

bool VFormScroller::HandleMouseDown(const VPoint& inPoint, const VMouseInfo& inInfo)
{
    EFormScrollerType kind = kFormScroller_Vertical;
    if (!HitTest(inPoint, kind))
        return false;
    VScrollBar* bar = Bar(kind);
    // The bar takes points relative to its own corner: a click at (205, 30) on a bar placed at
    // (200, 10) becomes (5, 20).
    const VRect place = bar->GetBounds();
    (void)bar->DoMouseDown(VPoint{inPoint.x - place.x, inPoint.y - place.y}, inInfo);
    FollowBar(kind);
    return true;
}

VScrollBar* VFormScroller::TrackingBar(EFormScrollerType& outKind) const
{
    for (EFormScrollerType kind : {kFormScroller_Vertical, kFormScroller_Horizontal}) {
        if (VScrollBar* bar = Bar(kind); bar != nullptr && bar->IsTracking()) {
            outKind = kind;
            return bar;
        }
    }
    return nullptr;
}

bool VFormScroller::HandleMouseMoved(const VPoint& inPoint, const VMouseInfo& inInfo)
{
    EFormScrollerType kind = kFormScroller_Vertical;
    if (VScrollBar* bar = TrackingBar(kind)) {
        const VRect place = bar->GetBounds();
        bar->DoMouseMove(VPoint{inPoint.x - place.x, inPoint.y - place.y}, inInfo);
        FollowBar(kind);
    }
    return IsTracking();
}

bool VFormScroller::HandleMouseUp(const VPoint& inPoint, const VMouseInfo& inInfo)
{
    EFormScrollerType kind = kFormScroller_Vertical;
    // The bar and its kind are fetched before DoMouseUp, since TrackingBar can no longer find a
    // bar whose tracking ended with the release, and FollowBar still needs the kind.
    VScrollBar* bar = TrackingBar(kind);
    if (bar == nullptr)
        return false;
    const VRect place = bar->GetBounds();
    bar->DoMouseUp(VPoint{inPoint.x - place.x, inPoint.y - place.y}, inInfo);
    FollowBar(kind);
    return true;
}

bool VFormScroller::IsTracking() const
{
    EFormScrollerType kind = kFormScroller_Vertical;
    return TrackingBar(kind) != nullptr;
}

// The reverse of FollowBar: the form's position is copied to the bars. Ranges and steps stay as
// they were, so a change of those needs the Synchronize methods.
void VFormScroller::FollowPositions()
{
    if (fHorizontal)
        fHorizontal->SetValue(fContext->GetHorizontalScroll(), false);
    if (fVertical)
        fVertical->SetValue(fContext->GetVerticalScroll(), false);
}

void VFormScroller::DrawScrollbars(VGraphicContext& ioContext) const
{
    for (VScrollBar* bar : {fHorizontal.get(), fVertical.get()}) {
        if (bar == nullptr || !bar->IsVisible())
            continue;
        const VRect place = bar->GetBounds();
        // Each bar draws in its own coordinates, so its translation and clip are undone before the
        // next; otherwise the vertical bar would be shifted by the horizontal one's origin.
        ioContext.SaveContext();
        ioContext.Translate(place.x, place.y);
        ioContext.ClipRect(bar->GetLocalBounds());
        bar->DrawSelf(ioContext, VRegion(bar->GetLocalBounds()));
        (void)ioContext.RestoreContext();
    }
}

VRect VFormScroller::GetScrollbarsBounds() const
{
    VRect all;
    bool any = false;
    for (VScrollBar* bar : {fHorizontal.get(), fVertical.get()}) {
        if (bar == nullptr || !bar->IsVisible())
            continue;
        // The first visible bar replaces the default rectangle instead of being joined to it, so
        // the default cannot widen the result. With no visible bar the default is returned.
        all = any ? FormUnionRect(all, bar->GetBounds()) : bar->GetBounds();
        any = true;
    }
    return all;
}
