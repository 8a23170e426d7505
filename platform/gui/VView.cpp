// The view tree: ownership of children, coordinates, invalidation into the
// window's dirty region, the drawing walk, hit testing, focus, drop
// acceptance and the back buffer.
#include "platform/gui/VView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/VContentView.h"
#include "platform/gui/VScrap.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Back buffer

namespace {
// Compared with the bounds before they are rounded up. As the limit is a whole number, rounding
// cannot push a bitmap past it: a side of 8191.5 gives 8192, while 8192.5 is refused.
constexpr double kMaxBackBufferSide = 8192;
}

VView::VBackBuffer::VBackBuffer(VView& inSource) : fSource(inSource), fOffScreen(AdoptRef(new VGCOffScreen)) {}

VView::VBackBuffer::~VBackBuffer() = default;

bool VView::VBackBuffer::ShouldUse(const VView& inView)
{
    const VRect& b = inView.GetBounds();
    return inView.WantsBackBuffer() && b.width >= 1 && b.height >= 1 && b.width <= kMaxBackBufferSide &&
           b.height <= kMaxBackBufferSide;
}

void VView::VBackBuffer::SetDirty(bool inDirty)
{
    fDirty = inDirty;
    // Clearing the flag leaves the region alone. Setting it reads the source's bounds as they are
    // now, so a caller that changes the size must store the new bounds first, as ResizeBy does.
    if (inDirty && fTracksRegion)
        fRegion = VRegion(fSource.GetLocalBounds());
}

void VView::VBackBuffer::SetDrawDelegate(DrawDelegate inDelegate, void* inData)
{
    // The offscreen gets the delegate first because it drops its cached context when the delegate
    // or its data changes. The null context found below is how this buffer learns that it has to
    // be drawn again.
    fOffScreen->SetDrawingGCDelegate(inDelegate, inData);
    fDelegate = inDelegate;
    fDelegateData = inData;
    if (fOffScreen->GetDrawingContext() == nullptr)
        SetDirty(true);
}

VImageGraphicContext* VView::VBackBuffer::GetCachedContext() const
{
    return fOffScreen->GetDrawingContext();
}

// Draws the source's DrawSelf, without its children, into the bitmap. Two things call for a
// drawing: the dirty flag, or a bitmap whose size no longer fits the view.
bool VView::VBackBuffer::Update()
{
    VRect local = fSource.GetLocalBounds();
    // Fractional sizes round up so the last partial column and row have pixels: bounds of 100.5 by
    // 20 need a bitmap of 101 by 20.
    auto width = int32_t(std::ceil(local.width));
    auto height = int32_t(std::ceil(local.height));
    VImageGraphicContext* cached = fOffScreen->GetDrawingContext();
    bool sameSize = cached != nullptr && cached->GetWidth() == width && cached->GetHeight() == height;
    if (!fDirty && sameSize)
        return true;
    // A dirty buffer is drawn again whole: it keeps no record of what it lacks.
    VGraphicContext* gc = fOffScreen->BeginDrawing(width, height, true);
    // The dirty flag is not cleared on failure, so old contents are not taken for current ones.
    if (gc == nullptr)
        return false;
    // The whole local area is clipped, filled with the back colour and handed to DrawSelf,
    // whatever part the caller wanted. That is why one flag is enough to describe what is out of
    // date.
    VRegion all(local);
    gc->ClipRegion(all);
    gc->SetFillColor(fBackColor);
    gc->FillRect(local);
    fSource.DrawSelf(*gc, all);
    fOffScreen->EndDrawing();
    fDirty = false;
    if (fTracksRegion)
        fRegion = all;
    return true;
}

void VView::VBackBuffer::PaintInto(VGraphicContext& ioContext) const
{
    (void)fOffScreen->CopyTo(ioContext, fSource.GetLocalBounds());
}

// ---------------------------------------------------------------------------
// Tree

VView::VView(const VView& inSource)
    : VObject(), IFrameListener(), fBounds(inSource.fBounds), fName(inSource.fName), fTipText(inSource.fTipText),
      fDropKinds(inSource.fDropKinds), fCursor(inSource.fCursor), fVisible(inSource.fVisible),
      fEnabled(inSource.fEnabled), fFocusable(inSource.fFocusable), fWantsBackBuffer(inSource.fWantsBackBuffer)
{
}

VView::~VView()
{
    // Children go first, each telling the managers that keep pointers.
    fChildren.clear();
    VWindowMgr::ForgetView(this);
}

void VView::CopyChildrenOf(const VView& inSource)
{
    // Copying from itself would append to fChildren while the loop below walks it, which
    // invalidates the loop's iterators.
    if (&inSource == this)
        return;
    // Clone is virtual and copies its own children in turn, so each step brings over a whole
    // subtree with its classes kept. Appending in order keeps the front-to-back order too.
    for (const auto& child : inSource.fChildren)
        AddChild(child->Clone());
    DoChildrenCopied(inSource);
}

// Climbs to the view without a parent and asks whether it is a content view. A detached subtree
// has an ordinary view at its top, so the cast gives null, and GetWindow, IsFocused and TakeFocus
// rely on that.
VContentView* VView::GetContentView() const
{
    const VView* v = this;
    while (v->fParent != nullptr)
        v = v->fParent;
    return dynamic_cast<VContentView*>(const_cast<VView*>(v));
}

VWindow VView::GetWindow() const
{
    VContentView* root = GetContentView();
    return root == nullptr ? VWindow() : root->GetOwnerWindow();
}

VView* VView::AddChild(std::unique_ptr<VView> inChild)
{
    // A child has one owner, so a view that already has a parent is refused. So is this view
    // itself or one above it: the parent chain would become a ring, and the loops that climb to
    // the root would not end.
    if (inChild == nullptr || inChild->fParent != nullptr || inChild->IsAncestorOf(this))
        return nullptr;
    VView* child = inChild.get();
    child->fParent = this;
    fChildren.push_back(std::move(inChild));
    if (child->fVisible)
        InvalidateInParent(child->fBounds);
    return child;
}

std::unique_ptr<VView> VView::RemoveChild(VView* inChild)
{
    auto it = std::find_if(fChildren.begin(), fChildren.end(), [&](const auto& p) { return p.get() == inChild; });
    if (it == fChildren.end())
        return nullptr;
    if (inChild->fVisible)
        InvalidateInParent(inChild->fBounds);
    // The content view and the window manager are told while the child is still linked to its
    // parent, so the tree above and below it is intact when they look for pointers into the
    // subtree.
    if (VContentView* root = GetContentView())
        root->ForgetSubtree(inChild);
    VWindowMgr::ForgetSubtree(inChild);
    // The hook runs with the child still in fChildren. An override must not add or remove children
    // of this view, since the iterator found above is used right after it.
    DoChildRemoved(inChild);
    std::unique_ptr<VView> out = std::move(*it);
    fChildren.erase(it);
    // Without this the detached view would keep pointing at its old parent, and AddChild would
    // refuse to take it again.
    out->fParent = nullptr;
    return out;
}

bool VView::IsAncestorOf(const VView* inView) const
{
    for (const VView* v = inView; v != nullptr; v = v->fParent)
        if (v == this)
            return true;
    return false;
}

void VView::BringChildToFront(VView* inChild)
{
    auto it = std::find_if(fChildren.begin(), fChildren.end(), [&](const auto& p) { return p.get() == inChild; });
    if (it == fChildren.end())
        return;
    // Moves the child to the last place, which is the front, and keeps the others in order:
    // bringing B forward in A, B, C, D gives A, C, D, B. For the last child nothing moves.
    std::rotate(it, it + 1, fChildren.end());
    if (inChild->fVisible)
        InvalidateInParent(inChild->fBounds);
}

// ---------------------------------------------------------------------------
// Geometry

void VView::MoveBy(double inDx, double inDy, bool inInvalidate)
{
    if (inDx == 0 && inDy == 0)
        return;
    VRect old = fBounds;
    // The back buffer is not set dirty: it holds the drawing in local coordinates, which a move
    // does not change.
    fBounds = fBounds.Offset(inDx, inDy);
    if (fVisible && inInvalidate) {
        InvalidateInParent(old);
        InvalidateInParent(fBounds);
    }
    // Called for hidden views and for silent moves as well, so layouts in subclasses follow each
    // change. The argument is the old bounds; the new ones are read from the view.
    DoBoundsChanged(old);
}

void VView::ResizeBy(double inDw, double inDh, bool inInvalidate)
{
    if (inDw == 0 && inDh == 0)
        return;
    VRect old = fBounds;
    fBounds.width = std::max(0.0, fBounds.width + inDw);
    fBounds.height = std::max(0.0, fBounds.height + inDh);
    // Comes after the new size is stored, because a buffer that tracks its region takes the local
    // bounds at this moment.
    BackBufferSetDirty(true);
    if (fVisible && inInvalidate) {
        if (IsFullRedrawOnResize()) {
            InvalidateInParent(old);
            InvalidateInParent(fBounds);
        } else {
            // Only what the resize uncovers or leaves: the strips on the
            // right and at the bottom between the old and the new size.
            double w = std::max(old.width, fBounds.width);
            double h = std::max(old.height, fBounds.height);
            double minW = std::min(old.width, fBounds.width);
            double minH = std::min(old.height, fBounds.height);
            // Growing 100 by 50 to 120 by 60 gives a right strip 20 wide and 60 high at x + 100,
            // and a bottom strip 120 wide and 10 high at y + 50. Shrinking back gives the same two
            // strips, now showing what lies behind.
            InvalidateInParent({fBounds.x + minW, fBounds.y, w - minW, h});
            InvalidateInParent({fBounds.x, fBounds.y + minH, w, h - minH});
        }
    }
    DoBoundsChanged(old);
}

VPoint VView::LocalToWindow(const VPoint& inLocal) const
{
    VPoint p = inLocal;
    // Starts with this view's own origin and ends with the root's. A point (5, 5) in a view at
    // (10, 20), whose parent is a root at (0, 0), becomes (15, 25).
    for (const VView* v = this; v != nullptr; v = v->fParent) {
        p.x += v->fBounds.x;
        p.y += v->fBounds.y;
    }
    return p;
}

VPoint VView::WindowToLocal(const VPoint& inWindow) const
{
    // Views are only shifted against each other, not scaled, so the window position of the local
    // origin is all that the way back needs.
    VPoint origin = LocalToWindow(VPoint{});
    return {inWindow.x - origin.x, inWindow.y - origin.y};
}

VRect VView::LocalToWindow(const VRect& inLocal) const
{
    VPoint p = LocalToWindow(VPoint{inLocal.x, inLocal.y});
    return {p.x, p.y, inLocal.width, inLocal.height};
}

VPoint VView::LocalToGlobal(const VPoint& inLocal) const
{
    return GetWindow().LocalToGlobal(LocalToWindow(inLocal));
}

VPoint VView::GlobalToLocal(const VPoint& inGlobal) const
{
    return WindowToLocal(GetWindow().GlobalToLocal(inGlobal));
}

void VView::SetVisible(bool inVisible)
{
    if (inVisible == fVisible)
        return;
    if (!inVisible) {
        InvalidateInParent(fBounds);
        fVisible = false;
        // Hiding makes the focus and mouse holders let go of the whole subtree; showing it again
        // does not give anything back. A content view that hides itself skips its own call, but
        // the window manager is still told.
        if (VContentView* root = GetContentView(); root != nullptr && root != this)
            root->ForgetSubtree(this);
        VWindowMgr::ForgetSubtree(this);
    } else {
        fVisible = true;
        InvalidateInParent(fBounds);
    }
}

// ---------------------------------------------------------------------------
// Invalidation

void VView::InvalidateInParent(const VRect& inParentRect)
{
    // Going through the parent's Invalidate clips the area to the parent and its ancestors, and
    // also sets the parent's back buffer dirty.
    if (fParent != nullptr) {
        fParent->Invalidate(inParentRect);
        return;
    }
    // The root: its parent coordinates are the window's content.
    if (VContentView* root = dynamic_cast<VContentView*>(this)) {
        VWindow w = root->GetOwnerWindow();
        if (!w.IsNull())
            VWindowServer::Get().Invalidate(w, VRegion(inParentRect));
    }
}

void VView::Invalidate(const VRect& inLocal)
{
    Invalidate(VRegion(inLocal));
}

void VView::Invalidate(const VRegion& inLocal)
{
    // Done before the visibility test, so a view that changes while hidden or outside a window is
    // drawn afresh when it next shows. The ancestors' buffers stay valid, as they hold only the
    // ancestors' own drawing.
    BackBufferSetDirty(true);
    // Clipped to each view on the way up; hidden views show nothing.
    VRegion r = inLocal;
    for (const VView* v = this; v != nullptr; v = v->fParent) {
        if (!v->fVisible)
            return;
        // Clip first, then shift to the parent's coordinates. In a 50 by 50 view at (10, 10), the
        // area 30 by 30 at (40, 40) is cut to 10 by 10 and becomes (50, 50) in the parent.
        r.Intersect(v->GetLocalBounds());
        if (r.IsEmpty())
            return;
        if (v->fParent == nullptr) {
            const auto* root = dynamic_cast<const VContentView*>(v);
            if (root == nullptr || root->GetOwnerWindow().IsNull())
                return;
            r.Offset(v->fBounds.x, v->fBounds.y);
            VWindowServer::Get().Invalidate(root->GetOwnerWindow(), r);
            return;
        }
        r.Offset(v->fBounds.x, v->fBounds.y);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void VView::DrawSelf(VGraphicContext&, const VRegion&) {}

void VView::Draw(VGraphicContext& ioContext, const VRegion& inRegion)
{
    VRect local = GetLocalBounds();
    if (!fVisible || !inRegion.Overlaps(local))
        return;
    VRegion region = inRegion;
    region.Intersect(local);
    ioContext.SaveContext();
    ioContext.ClipRect(local);
    // Into the back buffer when the view keeps one (its delegate as set
    // before), else directly.
    VBackBuffer::DrawDelegate delegate = fBackBuffer ? fBackBuffer->GetDrawDelegate() : nullptr;
    // The present delegate and data are passed back in, since passing null would count as a change
    // and throw the cached context away at each drawing.
    void* data = fBackBuffer ? fBackBuffer->GetDrawDelegateData() : nullptr;
    // The back colour has zero alpha, so whatever lies behind the view shows through where
    // DrawSelf leaves the buffer unpainted.
    if (BackBufferBeginDraw(region, 0, VColor(255, 255, 255, 0), delegate, data))
        DrawSelf(ioContext, region);
    else
        fBackBuffer->PaintInto(ioContext);
    // A child's drawing may remove views of this one (a form object that
    // lays out or closes its window as it draws): the children are read
    // again at each step, by index, never through iterators the removal
    // left behind, and a removal at or before the child drawn brings the
    // next one to its place, drawn then.
    for (size_t i = 0; i < fChildren.size();) {
        VView* child = fChildren[i].get();
        if (child->fVisible && region.Overlaps(child->fBounds)) {
            ioContext.SaveContext();
            ioContext.Translate(child->fBounds.x, child->fBounds.y);
            // The region moves opposite to the context: for a child at (30, 40), an area starting
            // at (0, 0) here starts at (-30, -40) there, and the child's Draw clips it to its own
            // bounds.
            VRegion childRegion = region;
            childRegion.Offset(-child->fBounds.x, -child->fBounds.y);
            child->Draw(ioContext, childRegion);
            (void)ioContext.RestoreContext();
        }
        // The child may have been destroyed by its own drawing, so its address is only compared
        // here, not followed.
        if (i < fChildren.size() && fChildren[i].get() == child)
            ++i;
    }
    (void)ioContext.RestoreContext();
}

bool VView::BackBufferBeginDraw(const VRegion& inRegion, uint32_t inOptions, const VColor& inBackColor,
                                VBackBuffer::DrawDelegate inDelegate, void* inData)
{
    // A view that stopped asking for a buffer, or was resized out of the allowed range, loses it
    // here together with its delegate.
    if (!ShouldUseBackBuffer()) {
        fBackBuffer.reset();
        return true;
    }
    if (fBackBuffer == nullptr)
        fBackBuffer = std::make_unique<VBackBuffer>(*this);
    // Set before the calls below that may mark the buffer dirty, so that they already fill the
    // region when tracking is on.
    fBackBuffer->SetTracksRegion((inOptions & kBackBuffer_TrackRegion) != 0);
    if (fBackBuffer->GetBackColor() != inBackColor) {
        fBackBuffer->SetBackColor(inBackColor);
        fBackBuffer->SetDirty(true);
    }
    fBackBuffer->SetDrawDelegate(inDelegate, inData);
    (void)inRegion;   // a dirty buffer is drawn whole
    // Without a drawing context the view falls back to direct drawing, and a later call starts
    // over with a new buffer.
    if (!fBackBuffer->Update()) {
        fBackBuffer.reset();
        return true;
    }
    // False promises that fBackBuffer exists and is up to date; Draw paints from it without a
    // check.
    return false;
}

void VView::BackBufferSetDirty(bool inDirty)
{
    if (fBackBuffer != nullptr)
        fBackBuffer->SetDirty(inDirty);
}

// ---------------------------------------------------------------------------
// Hit testing, focus, drops, ports, messages

VView* VView::HitTest(const VPoint& inLocal)
{
    // Children are not asked about points outside this view, which matches the clipping in Draw.
    // The enabled flag plays no part: a disabled view is still hit.
    if (!fVisible || !GetLocalBounds().Contains(inLocal))
        return nullptr;
    // Backwards, because the last child is drawn on top.
    for (auto it = fChildren.rbegin(); it != fChildren.rend(); ++it) {
        const VRect& b = (*it)->fBounds;
        if (VView* hit = (*it)->HitTest({inLocal.x - b.x, inLocal.y - b.y}))
            return hit;
    }
    // Null from a hit-through view lets the parent's loop go on to the siblings behind it.
    return fHitThrough ? nullptr : this;
}

bool VView::IsFocused() const
{
    VContentView* root = GetContentView();
    return root != nullptr && root->GetFocus() == this;
}

bool VView::TakeFocus()
{
    VContentView* root = GetContentView();
    return root != nullptr && root->SetFocus(this);
}

bool VView::DoAcceptsDrop(const VScrap& inScrap) const
{
    if (!fEnabled)
        return false;
    // An empty list of kinds accepts nothing.
    return std::any_of(fDropKinds.begin(), fDropKinds.end(),
                       [&](const VString& k) { return inScrap.IsDataAvailable(k); });
}

VGraphicContext* VView::RetainDrawingPort() const
{
    return GetWindow().RetainDrawingPort();
}

void VView::ReleaseDrawingPort(VGraphicContext* inPort) const
{
    GetWindow().ReleaseDrawingPort(inPort);
}

void VView::ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage)
{
    // By default the listener is the parent, so a message climbs until an override takes it or the
    // root has no listener. The comparison with this stops endless recursion when a subclass names
    // itself as its listener.
    if (IFrameListener* up = DoGetParentListener(); up != nullptr && up != this)
        up->ListenToFrameMessage(inSender, inMessage);
}

}  // namespace ovak
