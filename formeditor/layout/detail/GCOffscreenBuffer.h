// The offscreen bitmap a binary form editor paints its objects into at
// 1:1 when it shows the form at another zoom, then scales once onto the
// screen (so that knobs, badges and rulers, drawn after on the screen, keep
// their size), and the stack object of one such paint.
// One buffer is shared by every editor and reused while the area asked
// fits; it is busy from a successful Init until the paint renders it.
// Thread rule: the task of the form editors.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

class LayoutEditorGeometry;

class GCOffscreenBuffer {
public:
    // The widest area (in form units) a buffer takes, and, as the buffer
    // is allocated whole, the highest.
    static constexpr int16_t kMaxEdge = 4000;

    // Makes the buffer ready for an area whose top and left are 0: refused
    // (false) when its right or bottom is beyond kMaxEdge, its top or left
    // negative, or the buffer busy; the bitmap kept when the area fits in
    // it, else made anew (false when it cannot be). With inErase the area
    // is filled with white. The buffer is busy after.
    bool Init(const Rect& inBounds, bool inErase);
    bool IsInUse() const { return fUseCount != 0; }
    // The buffer is free again (nothing when it was not busy).
    void Release()
    {
        if (fUseCount > 0)
            --fUseCount;
    }
    const Rect& GetBounds() const { return fBounds; }
    // Null before the first successful Init.
    VImageGraphicContext* GetContext() const { return fContext.get(); }

    // The buffer every editor shares, made on first need.
    static GCOffscreenBuffer& Shared();

private:
    int16_t fUseCount = 0;
    Rect fBounds{0, 0, 0, 0};
    std::unique_ptr<VImageGraphicContext> fContext;
};

// One paint of the objects at the editor's zoom. At zoom 1 the objects draw
// on the window's context itself. At another zoom the area asked is first
// widened, edge by edge (at most 30 pixels), to screen positions that map
// to a form coordinate and back onto themselves, so that the form area
// scaled fills it exactly; the objects draw at 1:1 into the shared buffer,
// whose pixels are form coordinates, and Render scales that form area onto
// the screen.
class GCZoomUpdater {
public:
    GCZoomUpdater(VGraphicContext& ioWindow, const Rect& inUpdateRect, const LayoutEditorGeometry& inEditor);
    ~GCZoomUpdater();
    GCZoomUpdater(const GCZoomUpdater&) = delete;
    GCZoomUpdater& operator=(const GCZoomUpdater&) = delete;

    // True when the objects can be drawn: at zoom 1 always, else when the
    // shared buffer could be made ready for the layout area.
    bool Init();
    // Where the objects draw: the window's context at zoom 1, the buffer's
    // otherwise; null when Init failed.
    VGraphicContext* GetGraphicContext() const;
    // The area to draw, in form coordinates, and where it shows.
    const Rect& GetFormRect() const { return fFormRect; }
    const Rect& GetScreenRect() const { return fScreenRect; }
    // Copies the buffer's form area onto the screen area within inClip
    // (view coordinates) and frees the buffer; nothing at zoom 1.
    void Render(const VRect& inClip);

private:
    VGraphicContext& fWindow;
    const LayoutEditorGeometry& fEditor;
    double fZoom;
    Rect fScreenRect{0, 0, 0, 0}, fFormRect{0, 0, 0, 0}, fLayoutForm{0, 0, 0, 0};
    bool fReady = false;
};

}   // namespace ovak
