// The tree of views inside a window's content: each view has bounds in its
// parent's coordinates, owns its children (the last child is the front-most),
// converts points between its own, the window's and global coordinates,
// invalidates into the window's dirty region, draws itself then its children
// (each translated and clipped to its bounds), answers hit tests, takes the
// keyboard focus, takes part in drag and drop, and may keep a back buffer.
// Thread rule: main task only (as the windows that show them).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGCOffScreen.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VWindow.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VContentView;
class VScrap;
class VFrame;
class VKeyEvent;
class VView;

// Messages a frame sends to its listener when frame messaging is enabled.
enum VFrameMessage : uint32_t {
    kFrameMsg_ValueChanged = 1,     // a scroll bar's value moved
    kFrameMsg_Scrolled = 2,         // a scroll view's position moved
    kFrameMsg_PaneResized = 3,      // a pane splitter moved a divider
    kFrameMsg_Moved = 4,            // a frame dragger moved its frame
    kFrameMsg_BeginScrolling = 5,   // the user starts scrolling (a wheel turn, a thumb drag, a page click)
    kFrameMsg_EndScrolling = 6,     // and is done
};

// Receives the messages of frames; views pass what they do not take to
// their own parent listener.
class IFrameListener {
public:
    virtual ~IFrameListener() = default;
    virtual void ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage) = 0;
};

// What a view learns of a mouse event, besides the point in its own
// coordinates.
struct VMouseInfo {
    VPoint fGlobal;
    uint32_t fModifiers = 0;
    uint32_t fTicks = 0;
    int32_t fClickCount = 1;   // 2 for the second click of a double click
    bool fContextual = false;   // the secondary button, or the primary with Control
};

// The copy that every Clone() makes: a new object of the same class,
// copy-constructed from the source (its own properties), which then copies
// the source's children.
template <class T>
struct VFrameCloner {
    static std::unique_ptr<VView> Clone(const T& inSource)
    {
        auto copy = std::make_unique<T>(inSource);
        copy->CopyChildrenOf(inSource);
        return copy;
    }
};

class VView : public VObject, public IFrameListener {
public:
    // A view's back buffer: an offscreen bitmap of the view's own drawing
    // (DrawSelf, on the back colour) kept between drawings and drawn again
    // only while it is dirty; the bitmap and its drawing delegate (which
    // prepares each new drawing context) are a VGCOffScreen's.
    class VBackBuffer {
    public:
        using DrawDelegate = VGCOffScreen::DrawingGCDelegate;

        explicit VBackBuffer(VView& inSource);
        ~VBackBuffer();
        VBackBuffer(const VBackBuffer&) = delete;
        VBackBuffer& operator=(const VBackBuffer&) = delete;

        // Whether the toolbox keeps a back buffer for the view: the view asks
        // for one and has a drawable size (at most 8192 points a side).
        static bool ShouldUse(const VView& inView);

        bool IsDirty() const { return fDirty; }
        // A back buffer that tracks a region takes it again from its source
        // (the view's local bounds) whenever it is set dirty.
        void SetDirty(bool inDirty);
        bool TracksRegion() const { return fTracksRegion; }
        void SetTracksRegion(bool inTracks) { fTracksRegion = inTracks; }
        const VRegion& GetRegion() const { return fRegion; }
        const VColor& GetBackColor() const { return fBackColor; }
        void SetBackColor(const VColor& inColor) { fBackColor = inColor; }

        // As the bitmap's: ignored when unchanged; otherwise the cached
        // drawing context goes (the buffer is then dirty).
        void SetDrawDelegate(DrawDelegate inDelegate, void* inData);
        DrawDelegate GetDrawDelegate() const { return fDelegate; }
        void* GetDrawDelegateData() const { return fDelegateData; }
        // The cached drawing context; null until a drawing made it.
        VImageGraphicContext* GetCachedContext() const;

        // Draws the buffer again when it is dirty; false when no drawing
        // context could be made.
        [[nodiscard]] bool Update();
        // Copies the buffer onto the context, at the view's local origin.
        void PaintInto(VGraphicContext& ioContext) const;

    private:
        VView& fSource;
        VRefPtr<VGCOffScreen> fOffScreen;
        DrawDelegate fDelegate = nullptr;
        void* fDelegateData = nullptr;
        VRegion fRegion;
        VColor fBackColor{255, 255, 255};
        bool fDirty = true;
        bool fTracksRegion = false;
    };

    // Options of BackBufferBeginDraw.
    enum : uint32_t { kBackBuffer_TrackRegion = 0x1 };

    VView() = default;
    explicit VView(const VRect& inBounds) : fBounds(inBounds) {}
    // Copies the view's own properties; not its parent, children, focus or
    // back buffer (Clone copies the children).
    VView(const VView& inSource);
    VView& operator=(const VView&) = delete;
    ~VView() override;

    [[nodiscard]] virtual std::unique_ptr<VView> Clone() const { return VFrameCloner<VView>::Clone(*this); }
    // Appends clones of the source's children (the source may not be this view).
    void CopyChildrenOf(const VView& inSource);

    // Tree.
    VView* GetParent() const { return fParent; }
    // The root of the tree when it is a window's content view; null otherwise.
    VContentView* GetContentView() const;
    VWindow GetWindow() const;
    // Takes ownership; the child goes in front of its siblings. Returns it.
    VView* AddChild(std::unique_ptr<VView> inChild);
    template <class T, class... Args>
    T* Add(Args&&... inArgs)
    {
        return static_cast<T*>(AddChild(std::make_unique<T>(std::forward<Args>(inArgs)...)));
    }
    // Detaches a child (its dirty area is invalidated, the focus and the
    // mouse leave it); null when it is not a child of this view.
    std::unique_ptr<VView> RemoveChild(VView* inChild);
    size_t GetChildCount() const { return fChildren.size(); }
    VView* GetChild(size_t inIndex) const { return inIndex < fChildren.size() ? fChildren[inIndex].get() : nullptr; }
    bool IsAncestorOf(const VView* inView) const;   // itself included
    void BringChildToFront(VView* inChild);

    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }

    // Geometry. Bounds are in the parent's coordinates (a content view's in
    // the window content's); local coordinates start at the top left corner.
    const VRect& GetBounds() const { return fBounds; }
    VRect GetLocalBounds() const { return {0, 0, fBounds.width, fBounds.height}; }
    // Move and resize, invalidating what changes (see VFrame::SetBounds).
    void MoveBy(double inDx, double inDy, bool inInvalidate = true);
    void ResizeBy(double inDw, double inDh, bool inInvalidate = true);
    // Whether a resize redraws the whole view (else only what it uncovers).
    virtual bool IsFullRedrawOnResize() const { return false; }
    VPoint LocalToWindow(const VPoint& inLocal) const;
    VPoint WindowToLocal(const VPoint& inWindow) const;
    VRect LocalToWindow(const VRect& inLocal) const;
    VPoint LocalToGlobal(const VPoint& inLocal) const;
    VPoint GlobalToLocal(const VPoint& inGlobal) const;

    bool IsVisible() const { return fVisible; }
    void SetVisible(bool inVisible);
    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool inEnabled) { fEnabled = inEnabled; }

    // Invalidation: the area (local coordinates) goes into the window's
    // dirty region, clipped to this view and its ancestors; nothing happens
    // outside a window.
    void Invalidate() { Invalidate(GetLocalBounds()); }
    void Invalidate(const VRect& inLocal);
    void Invalidate(const VRegion& inLocal);

    // Drawing: the context's coordinates are this view's local ones; the
    // region (local) is what needs drawing. Saves the context, clips to the
    // view, draws the view (DrawSelf, or its back buffer) then every visible
    // child whose bounds meet the region, each translated to its origin.
    void Draw(VGraphicContext& ioContext, const VRegion& inRegion);
    // The view's own drawing; the base draws nothing.
    virtual void DrawSelf(VGraphicContext& ioContext, const VRegion& inRegion);

    // The front-most visible descendant under the point (local), this view
    // when none of its children is, null when the point is outside.
    VView* HitTest(const VPoint& inLocal);

    // Mouse, key and wheel input (points local); true when handled. While
    // the mouse is down after a mouse-down the view took, moves and the up
    // come to it wherever the mouse goes.
    virtual bool DoMouseDown(const VPoint&, const VMouseInfo&) { return false; }
    virtual void DoMouseMove(const VPoint&, const VMouseInfo&) {}   // button down (tracking)
    virtual void DoMouseUp(const VPoint&, const VMouseInfo&) {}
    virtual void DoMouseHover(const VPoint&) {}   // button up
    virtual bool DoKeyDown(const VKeyEvent&) { return false; }
    virtual bool DoWheel(double, double) { return false; }

    // Keyboard focus: one focused view per window.
    virtual bool DoAcceptsFocus() const { return fFocusable; }
    void SetFocusable(bool inFocusable) { fFocusable = inFocusable; }
    // A view that only holds others over what lies below it: the mouse
    // hits its children, never the view itself.
    void SetHitThrough(bool inHitThrough) { fHitThrough = inHitThrough; }
    virtual void DoFocusChanged(bool) {}
    bool IsFocused() const;
    // False when the view refuses it or is not in a window's tree.
    [[nodiscard]] bool TakeFocus();

    // Cursor and tip shown while the mouse is over the view.
    virtual VCursorKind DoGetCursor(const VPoint&) const { return fCursor; }
    void SetCursor(VCursorKind inKind) { fCursor = inKind; }
    const VString& GetTipText() const { return fTipText; }
    void SetTipText(const VString& inText) { fTipText = inText; }

    // Drag and drop. As a source: the data a drag that starts on the view
    // carries (false: the view starts no drag), and the end of its drag.
    virtual bool DoGetDragData(VScrap&) { return false; }
    virtual void DoDragFinished(bool) {}
    // As a target: the kinds it accepts (any one of them is enough), the
    // drag passing over it, and the drop (true when taken).
    void SetDropKinds(const std::vector<VString>& inKinds) { fDropKinds = inKinds; }
    virtual bool DoAcceptsDrop(const VScrap& inScrap) const;
    virtual void DoDragEnter(const VPoint&, const VScrap&) {}
    virtual void DoDragOver(const VPoint&, const VScrap&) {}
    virtual void DoDragLeave() {}
    virtual bool DoDrop(const VPoint&, const VScrap&) { return false; }

    // Back buffer.
    bool HasBackBuffer() const { return fBackBuffer != nullptr; }
    VBackBuffer* GetBackBuffer() const { return fBackBuffer.get(); }
    void ClearBackBuffer() { fBackBuffer.reset(); }
    // True when there is no back buffer.
    bool BackBufferIsDirty() const { return fBackBuffer == nullptr || fBackBuffer->IsDirty(); }
    // Nothing without a back buffer.
    void BackBufferSetDirty(bool inDirty);
    // Creates the back buffer with the given properties (when the toolbox
    // keeps one for this view) or updates those of the existing one,
    // installs the drawing delegate and brings the buffer up to date for the
    // region. True when there is no back buffer to draw into: the caller
    // then draws directly.
    [[nodiscard]] bool BackBufferBeginDraw(const VRegion& inRegion, uint32_t inOptions, const VColor& inBackColor,
                                           VBackBuffer::DrawDelegate inDelegate, void* inData);
    void SetWantsBackBuffer(bool inWants) { fWantsBackBuffer = inWants; }
    bool WantsBackBuffer() const { return fWantsBackBuffer; }
    bool ShouldUseBackBuffer() const { return VBackBuffer::ShouldUse(*this); }

    // The drawing context of the view's window (retained; null outside a
    // shown window); give it back with ReleaseDrawingPort.
    [[nodiscard]] VGraphicContext* RetainDrawingPort() const;
    void ReleaseDrawingPort(VGraphicContext* inPort) const;

    // Frame messages that reach the view go on to its parent listener.
    void ListenToFrameMessage(VFrame* inSender, VFrameMessage inMessage) override;
    // The listener frame messages go on to (null: none).
    IFrameListener* GetParentListener() { return DoGetParentListener(); }

protected:
    virtual IFrameListener* DoGetParentListener() { return fParent; }
    // The bounds changed (already stored); for subclasses that lay out.
    virtual void DoBoundsChanged(const VRect&) {}
    // CopyChildrenOf has appended the clones of the source's children (in
    // the source's order); for subclasses that keep pointers to children.
    virtual void DoChildrenCopied(const VView&) {}
    // A child left (RemoveChild), just before it is handed back.
    virtual void DoChildRemoved(VView*) {}

private:
    friend class VContentView;
    void InvalidateInParent(const VRect& inParentRect);

    VView* fParent = nullptr;
    std::vector<std::unique_ptr<VView>> fChildren;
    VRect fBounds;
    VString fName;
    VString fTipText;
    std::vector<VString> fDropKinds;
    std::unique_ptr<VBackBuffer> fBackBuffer;
    VCursorKind fCursor = VCursorKind::kArrow;
    bool fVisible = true;
    bool fEnabled = true;
    bool fFocusable = false;
    bool fHitThrough = false;
    bool fWantsBackBuffer = false;
};

}  // namespace ovak
