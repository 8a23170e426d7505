// Scroll bars and scroll views: value, range and thumb; the document
// placed at minus the scrolled position under the bars.
#include "platform/gui/VScrollView.h"

#include <algorithm>

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Scroll bar

VScrollBar::VScrollBar(const VRect& inBounds, bool inHorizontal) : VFrame(inBounds), fHorizontal(inHorizontal)
{
    // The name only labels the frame. A scroll view finds its own bars by their role, not by this
    // name.
    SetName(inHorizontal ? "hscroll" : "vscroll");
}

void VScrollBar::SetValue(double inValue, bool inNotify)
{
    // std::clamp needs fMin to be no greater than fMax, which SetRange ensures. With a range of 0
    // to 300, a value of 350 becomes 300; a bar already at 300 then returns below without a redraw
    // or a message.
    double v = std::clamp(inValue, fMin, fMax);
    if (v == fValue)
        return;
    // Stored before the message goes out, because the listener reads the new value back through
    // GetValue.
    fValue = v;
    Invalidate();
    if (inNotify)
        SendFrameMessage(kFrameMsg_ValueChanged);
}

void VScrollBar::SetRange(double inMin, double inMax, double inPage)
{
    fMin = inMin;
    fMax = std::max(inMin, inMax);
    fPage = std::max(0.0, inPage);
    Invalidate();
    // A narrower range can leave the old value outside it, so the value is clamped again. This is
    // done without a message, so a change of range does not scroll a listening view by itself.
    SetValue(fValue, false);
}

// Empty when there is nothing to scroll or no page, which the drawing and mouse code take as "no
// thumb".
VRect VScrollBar::GetThumbRect() const
{
    VRect local = GetLocalBounds();
    double track = fHorizontal ? local.width : local.height;
    double span = fMax - fMin + fPage;
    if (span <= 0 || fPage <= 0 || fMax <= fMin)
        return {};
    // The thumb takes the page's share of the whole extent, but at least 8 units, or the full
    // track if that is shorter. For a track of 100, a range of 0 to 300 and a page of 100, the
    // length is 100 * 100 / 400 = 25. At value 150 the thumb then starts at 75 * 150 / 300 = 37.5.
    double length = std::max(std::min(track, 8.0), track * fPage / span);
    double start = (track - length) * (fValue - fMin) / (fMax - fMin);
    return fHorizontal ? VRect{start, 0, length, local.height} : VRect{0, start, local.width, length};
}

// The inverse of GetThumbRect's start: with a track of 100, a thumb of 25 and a range of 0 to 300,
// a thumb start of 37.5 gives 300 * 37.5 / 75 = 150. Starts beyond the track are clamped, so a
// drag past either end stops at the minimum or maximum.
double VScrollBar::ValueForThumbAt(double inThumbStart) const
{
    VRect local = GetLocalBounds();
    VRect thumb = GetThumbRect();
    double free = fHorizontal ? local.width - thumb.width : local.height - thumb.height;
    if (free <= 0)
        return fMin;
    return fMin + (fMax - fMin) * std::clamp(inThumbStart, 0.0, free) / free;
}

void VScrollBar::DrawSelf(VGraphicContext& ioContext, const VRegion&)
{
    ioContext.SetFillColor(VColor(236, 236, 236));
    ioContext.FillRect(GetLocalBounds());
    VRect thumb = GetThumbRect();
    if (!thumb.IsEmpty()) {
        ioContext.SetFillColor(VColor(160, 160, 160));
        // Inset only across the bar, so the drawn ends of the thumb stay where DoMouseDown tests
        // for them.
        ioContext.FillRect(thumb.Inset(fHorizontal ? 0 : 3, fHorizontal ? 3 : 0));
    }
}

bool VScrollBar::DoMouseDown(const VPoint& inLocal, const VMouseInfo&)
{
    VRect thumb = GetThumbRect();
    // The press is still taken, though nothing scrolls, when the bar is disabled or has no thumb.
    if (thumb.IsEmpty() || !IsEnabled())
        return true;
    double at = fHorizontal ? inLocal.x : inLocal.y;
    double thumbStart = fHorizontal ? thumb.x : thumb.y;
    double thumbEnd = fHorizontal ? thumb.GetRight() : thumb.GetBottom();
    if (at < thumbStart || at >= thumbEnd) {
        SendFrameMessage(kFrameMsg_BeginScrolling);
        // A press beside the thumb moves one page towards the pointer. With a page of 100 and a
        // maximum of 300, value 250 goes to 300, since SetValue clamps it.
        SetValue(at < thumbStart ? fValue - fPage : fValue + fPage);
        SendFrameMessage(kFrameMsg_EndScrolling);
    } else {
        SendFrameMessage(kFrameMsg_BeginScrolling);
        fDraggingThumb = true;
        // Where inside the thumb it was grabbed. DoMouseMove subtracts this, so the thumb does not
        // jump to put its start under the pointer.
        fGrabOffset = at - thumbStart;
        // Starts from the current value, so without live tracking the release has a defined value
        // to apply.
        fPendingValue = fValue;
    }
    return true;
}

void VScrollBar::DoMouseMove(const VPoint& inLocal, const VMouseInfo&)
{
    if (!fDraggingThumb)
        return;
    double v = ValueForThumbAt((fHorizontal ? inLocal.x : inLocal.y) - fGrabOffset);
    if (fLive)
        SetValue(v);
    else
        fPendingValue = v;
}

void VScrollBar::DoMouseUp(const VPoint& inLocal, const VMouseInfo& inInfo)
{
    if (!fDraggingThumb)
        return;
    // Takes in the release point while fDraggingThumb is still set, since DoMouseMove ignores
    // calls without it.
    DoMouseMove(inLocal, inInfo);
    fDraggingThumb = false;
    // Without live tracking the value changes only here, before the end message, so the listener
    // sees the scroll inside its begin and end pair.
    if (!fLive)
        SetValue(fPendingValue);
    SendFrameMessage(kFrameMsg_EndScrolling);
}

// ---------------------------------------------------------------------------
// Scroll view

VScrollView::VScrollView(const VRect& inBounds, bool inHorizontalBar, bool inVerticalBar) : VFrame(inBounds)
{
    SetName("scroll");
    if (inHorizontalBar) {
        auto* bar = Add<VScrollBar>(VRect{}, true);
        // The role marks the bar as the view's own. GetHScrollBar finds it by this, and
        // GetDocument skips it.
        bar->SetRole(VScrollBar::Role::kHorizontal);
        // Without frame messages the bar would move but ListenToFrameMessage would not hear of it.
        bar->EnableFrameMessaging();
    }
    if (inVerticalBar) {
        auto* bar = Add<VScrollBar>(VRect{}, false);
        bar->SetRole(VScrollBar::Role::kVertical);
        bar->EnableFrameMessaging();
    }
    Layout();
}

// Looked up among the children on each call, so no pointer has to be kept in step with them. Null
// when the view was made without this bar, which callers must check.
VScrollBar* VScrollView::GetHScrollBar() const
{
    for (size_t i = 0; i < GetChildCount(); ++i)
        if (auto* bar = dynamic_cast<VScrollBar*>(GetChild(i)); bar && bar->GetRole() == VScrollBar::Role::kHorizontal)
            return bar;
    return nullptr;
}

VScrollBar* VScrollView::GetVScrollBar() const
{
    for (size_t i = 0; i < GetChildCount(); ++i)
        if (auto* bar = dynamic_cast<VScrollBar*>(GetChild(i)); bar && bar->GetRole() == VScrollBar::Role::kVertical)
            return bar;
    return nullptr;
}

// The first child that is not one of the view's own bars. A scroll bar with the role kFree is
// ordinary content and can itself be the document.
VView* VScrollView::GetDocument() const
{
    for (size_t i = 0; i < GetChildCount(); ++i) {
        auto* bar = dynamic_cast<VScrollBar*>(GetChild(i));
        if (bar == nullptr || bar->GetRole() == VScrollBar::Role::kFree)
            return GetChild(i);
    }
    return nullptr;
}

VView* VScrollView::SetDocument(std::unique_ptr<VView> inDocument)
{
    if (VView* old = GetDocument())
        (void)RemoveChild(old);
    if (inDocument == nullptr)
        return nullptr;
    VView* doc = AddChild(std::move(inDocument));
    if (doc == nullptr)
        return nullptr;
    // Under the bars: the document goes behind its siblings.
    for (VScrollBar* bar : {GetHScrollBar(), GetVScrollBar()})
        if (bar != nullptr)
            BringChildToFront(bar);
    // The old document's position means nothing for the new one. It must be reset before
    // UpdateScrollBars, which places the document from fPos.
    fPos = {};
    UpdateScrollBars();
    return doc;
}

VRect VScrollView::GetVisibleRect() const
{
    VRect r = GetLocalBounds();
    if (const VScrollBar* v = GetVScrollBar(); v != nullptr && v->IsVisible())
        r.width = std::max(0.0, r.width - VScrollBar::kThickness);
    if (const VScrollBar* h = GetHScrollBar(); h != nullptr && h->IsVisible())
        r.height = std::max(0.0, r.height - VScrollBar::kThickness);
    return r;
}

void VScrollView::ShowScrollBars(bool inHorizontal, bool inVertical)
{
    // Visibility changes before Layout, because GetVisibleRect gives a hidden bar no room.
    if (VScrollBar* h = GetHScrollBar())
        h->SetVisible(inHorizontal);
    if (VScrollBar* v = GetVScrollBar())
        v->SetVisible(inVertical);
    Layout();
}

void VScrollView::Layout()
{
    VRect local = GetLocalBounds();
    // Each bar runs only as long as the visible rectangle, so two visible bars do not overlap. A
    // view of 200 by 100 gives a horizontal bar 185 wide at y 85 and a vertical one 85 high at x
    // 185, with a 15 by 15 corner left over.
    VRect visible = GetVisibleRect();
    if (VScrollBar* h = GetHScrollBar())
        h->SetBounds({0, local.height - VScrollBar::kThickness, visible.width, VScrollBar::kThickness});
    if (VScrollBar* v = GetVScrollBar())
        v->SetBounds({local.width - VScrollBar::kThickness, 0, VScrollBar::kThickness, visible.height});
    UpdateScrollBars();
}

// Brings position, bars and document into agreement; the other methods set fPos and leave the
// clamping to this one. For a document 500 wide in a visible width of 185, maxX is 315, so a
// position of 400 becomes 315 and the document is placed at x -315.
void VScrollView::UpdateScrollBars()
{
    VRect visible = GetVisibleRect();
    VView* doc = GetDocument();
    double maxX = doc == nullptr ? 0 : std::max(0.0, doc->GetBounds().width - visible.width);
    double maxY = doc == nullptr ? 0 : std::max(0.0, doc->GetBounds().height - visible.height);
    fPos.x = std::clamp(fPos.x, 0.0, maxX);
    fPos.y = std::clamp(fPos.y, 0.0, maxY);
    if (VScrollBar* h = GetHScrollBar()) {
        // The range comes before the value, since SetValue clamps to it. The value is set without
        // a message, which would otherwise come back through ListenToFrameMessage into ScrollTo.
        h->SetRange(0, maxX, visible.width);
        h->SetStep(fHStep);
        h->SetValue(fPos.x, false);
    }
    if (VScrollBar* v = GetVScrollBar()) {
        v->SetRange(0, maxY, visible.height);
        v->SetStep(fVStep);
        v->SetValue(fPos.y, false);
    }
    if (doc != nullptr) {
        const VRect& b = doc->GetBounds();
        if (auto* frame = dynamic_cast<VFrame*>(doc))
            frame->SetBounds({-fPos.x, -fPos.y, b.width, b.height});
        else
            doc->MoveBy(-fPos.x - b.x, -fPos.y - b.y);
    }
}

void VScrollView::ScrollTo(double inX, double inY)
{
    VPoint old = fPos;
    fPos = {inX, inY};
    UpdateScrollBars();
    // Compared after clamping, so scrolling further at the end of the document sends no message.
    if (fPos == old)
        return;
    Invalidate(GetVisibleRect());
    SendFrameMessage(kFrameMsg_Scrolled);
}

void VScrollView::SetFastScroll(bool inFast)
{
    fFastScroll = inFast;
    for (VScrollBar* bar : {GetHScrollBar(), GetVScrollBar()})
        if (bar != nullptr)
            bar->SetLiveTracking(inFast);
}

bool VScrollView::DoWheel(double inDeltaX, double inDeltaY)
{
    // Without a document the wheel turn is reported as not handled.
    if (GetDocument() == nullptr)
        return false;
    BeginScrolling();
    // With a step of 16, a vertical delta of 1 moves position 40 to 24. The begin and end calls
    // around it are made even if the position is already at its limit.
    ScrollBy(-inDeltaX * fHStep, -inDeltaY * fVStep);
    EndScrolling();
    return true;
}

void VScrollView::BeginScrolling()
{
    DoScrollingBegins();
    SendFrameMessage(kFrameMsg_BeginScrolling);
}

void VScrollView::EndScrolling()
{
    DoScrollingEnds();
    SendFrameMessage(kFrameMsg_EndScrolling);
}

void VScrollView::ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage)
{
    // The user scrolling with one of the view's own bars.
    if ((inMessage == kFrameMsg_BeginScrolling || inMessage == kFrameMsg_EndScrolling) && inSender != nullptr &&
        (inSender == GetHScrollBar() || inSender == GetVScrollBar())) {
        // Passed on as the view's own scrolling, so the subclass hooks run and the parent hears
        // the view rather than the bar.
        if (inMessage == kFrameMsg_BeginScrolling)
            BeginScrolling();
        else
            EndScrolling();
        return;
    }
    if (inMessage == kFrameMsg_ValueChanged) {
        // The null test matters: for a view without this bar the lookup is null too, and a null
        // sender would match it and be followed by a call through null.
        if (inSender != nullptr && inSender == GetHScrollBar()) {
            ScrollTo(GetHScrollBar()->GetValue(), fPos.y);
            return;
        }
        if (inSender != nullptr && inSender == GetVScrollBar()) {
            ScrollTo(fPos.x, GetVScrollBar()->GetValue());
            return;
        }
    }
    VFrame::ListenToFrameMessage(inSender, inMessage);
}

void VScrollView::DoBoundsChanged(const VRect& inOld)
{
    // A mere move changes nothing inside the view, since the bars and document are placed in local
    // coordinates.
    if (inOld.width != GetBounds().width || inOld.height != GetBounds().height)
        Layout();
}

}  // namespace ovak
