// The window manager of the view layer: windows with views, and the road
// of events from the window server to the views.
#include "platform/gui/VWindowMgr.h"

#include <cmath>

#include "platform/gui/VContentView.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VDragAndDrop.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VToolTip.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/XMacEvent.h"

namespace ovak {

// Gives windows their content view and routes mouse, key and wheel events to views. A press picks
// the view under the mouse and keeps it as tracked; later moves go through TrackTo to that view,
// or to the drag it turned into, until the release. Idle feeds the same path between events. Key
// and wheel events climb from a starting view through its parents until one takes them. The view
// pointers held here are not owned, so ForgetView or ForgetSubtree has to clear them before a view
// goes away.
VWindowMgr& VWindowMgr::Get()
{
    static VWindowMgr* sManager = new VWindowMgr;   // outlives every view
    return *sManager;
}

VWindow VWindowMgr::CreateWindow(const VRect& inContent, const VString& inTitle, int32_t inType, uint32_t inOptions)
{
    VWindow w = VWindowServer::Get().CreateWindow(inContent, inTitle, inType, inOptions);
    InstallContentView(w);
    return w;
}

VContentView* VWindowMgr::InstallContentView(const VWindow& inWindow)
{
    if (inWindow.IsClosed())
        return nullptr;
    // Calling again keeps the present view, because SetContentView would destroy it and hand back
    // a new one.
    if (VContentView* existing = inWindow.GetContentView())
        return existing;
    inWindow.GetData()->SetContentView(std::make_unique<VContentView>(inWindow.GetLocalContentRect()));
    // The whole content is marked dirty so that the new view gets drawn at the next update.
    VWindowServer::Get().Invalidate(inWindow, VRegion(inWindow.GetLocalContentRect()));
    return inWindow.GetContentView();
}

VWindow VWindowMgr::FindWindow(const VView* inView) const
{
    return inView == nullptr ? VWindow() : inView->GetWindow();
}

VWindow VWindowMgr::GetFrontWindow() const
{
    for (const VWindow& w : VWindowServer::Get().GetWindows())
        if (w.IsVisible() && w.GetContentView() != nullptr)
            return w;
    return {};
}

VWindow VWindowMgr::FindWindowByHit(const VPoint& inGlobal) const
{
    return VWindowServer::Get().FindWindowAt(inGlobal);
}

VView* VWindowMgr::ViewAt(const VWindow& inWindow, const VPoint& inGlobal, VPoint& outLocal) const
{
    VContentView* content = inWindow.GetContentView();
    if (content == nullptr)
        return nullptr;
    VRect c = inWindow.GetContentRect();
    // With content at (100, 50) and bounds starting at (0, 0), global (130, 70) becomes (30, 20)
    // in the root. outLocal is written only on a hit, so callers must not read it after a null
    // result.
    VPoint inRoot{inGlobal.x - c.x - content->GetBounds().x, inGlobal.y - c.y - content->GetBounds().y};
    VView* hit = content->HitTest(inRoot);
    if (hit != nullptr)
        outLocal = hit->GlobalToLocal(inGlobal);
    return hit;
}

void VWindowMgr::Hover(const VWindow& inWindow, const VPoint& inGlobal)
{
    VPoint local;
    // A null window counts as no hit: the hover is dropped, the cursor returns to the arrow and
    // the tooltip manager is told null.
    VView* hit = inWindow.IsNull() ? nullptr : ViewAt(inWindow, inGlobal, local);
    fHover = hit;
    VCursorManager::Get().SetCurrent(hit == nullptr ? VCursorKind::kArrow : hit->DoGetCursor(local));
    VToolTipManager::Get().MouseOver(hit, inGlobal);
    if (hit != nullptr)
        hit->DoMouseHover(local);
}

bool VWindowMgr::DispatchMouseEvent(const VWindow& inWindow, VMouseEvent* inEvent)
{
    if (inEvent == nullptr)
        return false;
    const VPoint& global = inEvent->GetPosition();
    VMouseInfo info{global, inEvent->GetModifiers(), inEvent->GetTicks(), 1, inEvent->IsContextualClick()};
    VIdleManager::AddIdleable(this);
    fLastGlobal = global;
    VDragAndDrop& drag = VDragAndDrop::Get();
    OsType sub = inEvent->GetSubKind();

    if (sub == kEventSub_MouseDown) {
        VToolTipManager::Get().Hide();
        if (drag.IsDragging())
            drag.Cancel();
        VPoint local;
        VView* hit = ViewAt(inWindow, global, local);
        // Cleared before the early return, so a press on nothing or on a disabled view leaves no
        // earlier view tracking.
        fTracked = nullptr;
        if (hit == nullptr || !hit->IsEnabled())
            return false;
        // The window server counts the clicks by time and distance; a view
        // counts them only while they stay on it.
        if (hit != fLastClickView || inEvent->GetClickCount() <= fClicksBeforeView)
            fClicksBeforeView = inEvent->GetClickCount() - 1;
        info.fClickCount = inEvent->GetClickCount() - fClicksBeforeView;
        fLastClickView = hit;
        fDownGlobal = global;
        fDownTicks = info.fTicks;
        bool focused = hit->DoAcceptsFocus() && hit->TakeFocus();
        // The view tracks the mouse until the up, whether or not it took the down.
        fTracked = hit;
        bool handled = hit->DoMouseDown(local, info);
        return handled || focused;
    }

    if (sub == kEventSub_MouseMoved) {
        if (!drag.IsDragging() && fTracked == nullptr) {
            Hover(inWindow, global);
            return fHover != nullptr;
        }
        TrackTo(global, info);
        return true;
    }

    if (sub == kEventSub_MouseUp) {
        // A drag begun in TrackTo has already cleared fTracked, so its source gets a drop here and
        // no DoMouseUp.
        if (drag.IsDragging()) {
            (void)drag.Drop(global);
            return true;
        }
        VView* tracked = fTracked;
        // Cleared before the view is called, so events dispatched from inside DoMouseUp no longer
        // find it tracked.
        fTracked = nullptr;
        if (tracked == nullptr)
            return false;
        tracked->DoMouseUp(tracked->GlobalToLocal(global), info);
        return true;
    }
    return false;
}

void VWindowMgr::TrackTo(const VPoint& inGlobal, const VMouseInfo& inInfo)
{
    VDragAndDrop& drag = VDragAndDrop::Get();
    if (drag.IsDragging()) {
        drag.Track(inGlobal);
        return;
    }
    VView* tracked = fTracked;
    if (tracked == nullptr)
        return;
    // Measured from the press point, each axis alone and strictly: with a threshold of 4, a move
    // of exactly 4 is still a plain move, while 5 on one axis is enough.
    bool beyond = std::abs(inGlobal.x - fDownGlobal.x) > fDragThreshold ||
                  std::abs(inGlobal.y - fDownGlobal.y) > fDragThreshold;
    if (beyond) {
        VScrap scrap;
        // A view with nothing to drag, or a drag that does not start, falls through to
        // DoMouseMove, and the question is put again at each tracked move beyond the threshold.
        if (tracked->DoGetDragData(scrap) && drag.Start(tracked, scrap, inGlobal)) {
            fTracked = nullptr;
            return;
        }
    }
    tracked->DoMouseMove(tracked->GlobalToLocal(inGlobal), inInfo);
}

bool VWindowMgr::DispatchKeyEvent(const VWindow& inWindow, VKeyEvent* inEvent)
{
    VContentView* content = inWindow.GetContentView();
    if (inEvent == nullptr || content == nullptr || inEvent->GetSubKind() != kEventSub_KeyDown)
        return false;
    // A disabled view is passed over, but its parents are still offered the key.
    for (VView* v = content->GetFocus(); v != nullptr; v = v->GetParent())
        if (v->IsEnabled() && v->DoKeyDown(*inEvent))
            return true;
    return false;
}

bool VWindowMgr::DispatchWheelEvent(const VWindow& inWindow, VWheelEvent* inEvent)
{
    if (inEvent == nullptr)
        return false;
    VPoint local;
    // Starts at the view under the mouse, not at the focus; local is needed only for the call.
    for (VView* v = ViewAt(inWindow, inEvent->GetPosition(), local); v != nullptr; v = v->GetParent())
        if (v->IsEnabled() && v->DoWheel(inEvent->GetDeltaX(), inEvent->GetDeltaY()))
            return true;
    return false;
}

void VWindowMgr::Idle()
{
    VToolTipManager::Get().Idle();
    VWindowServer& server = VWindowServer::Get();
    VPoint mouse = server.GetMousePosition();
    // An unmoved mouse is skipped, so the tracked view is not sent the same position twice by
    // idling.
    if (!server.IsMouseButtonDown() || mouse == fLastGlobal)
        return;
    if (fTracked == nullptr && !VDragAndDrop::Get().IsDragging())
        return;
    // Stored before tracking, so a nested Idle during TrackTo does not repeat this position.
    fLastGlobal = mouse;
    TrackTo(mouse, VMouseInfo{mouse, XMacEvent::GetCurrentModifiers(), VTickClock::GetTicks(), 1});
}

void VWindowMgr::ForgetView(const VView* inView)
{
    VWindowMgr& m = Get();
    // Compares addresses only; a view that is not held here changes nothing in these three fields.
    if (m.fTracked == inView)
        m.fTracked = nullptr;
    if (m.fHover == inView)
        m.fHover = nullptr;
    if (m.fLastClickView == inView)
        m.fLastClickView = nullptr;
    VToolTipManager::Get().ForgetView(inView);
    VDragAndDrop::Get().ForgetView(inView);
}

void VWindowMgr::ForgetSubtree(const VView* inRoot)
{
    if (inRoot == nullptr)
        return;
    VWindowMgr& m = Get();
    // The list copies the pointers first, so ForgetView may clear the members during the loop.
    // Ancestry is asked of inRoot, so this has to run while the subtree is still linked together.
    for (VView* p : {m.fTracked, m.fHover, m.fLastClickView})
        if (p != nullptr && inRoot->IsAncestorOf(p))
            ForgetView(p);
    VDragAndDrop& drag = VDragAndDrop::Get();
    // The drag's views are checked separately, since they may differ from the three held by the
    // manager.
    for (VView* p : {drag.GetTarget(), drag.GetSource()})
        if (p != nullptr && inRoot->IsAncestorOf(p))
            drag.ForgetView(p);
    if (const VView* tip = VToolTipManager::Get().GetView(); tip != nullptr && inRoot->IsAncestorOf(tip))
        VToolTipManager::Get().ForgetView(tip);
}

void VWindowMgr::Reset()
{
    // The press point and ticks keep their old values; the next press that finds an enabled view
    // sets them before tracking starts.
    fTracked = fHover = fLastClickView = nullptr;
    fClicksBeforeView = 0;
    fDoubleClickTicks = kDefaultDoubleClickTicks;
    fDragThreshold = kDefaultDragThreshold;
    VDragAndDrop::Get().Reset();
    VToolTipManager::Get().Reset();
    VCursorManager::Get().Reset();
}

}  // namespace ovak
