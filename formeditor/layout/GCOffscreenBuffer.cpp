// The binary form editors' shared offscreen buffer and the zoomed paint
// that goes through it: objects drawn at 1:1, scaled once onto the screen.
#include "formeditor/layout/detail/GCOffscreenBuffer.h"

#include <algorithm>

#include "formeditor/layout_jsonform/detail/LayoutEditorGeometry.h"

namespace ovak {

// A successful call claims the buffer for one paint, and further calls fail until it is released.
// The right and bottom edges set the size needed, not the width and height: bounds from 50 to 300
// need 300 pixels.
bool GCOffscreenBuffer::Init(const Rect& inBounds, bool inErase)
{
    if (inBounds.right > kMaxEdge || inBounds.bottom > kMaxEdge || fUseCount != 0 || inBounds.top < 0 ||
        inBounds.left < 0)
        return false;
    if (inBounds.right < 1 || inBounds.bottom < 1)
        return false;
    // A context that is large enough is reused. Otherwise the new one has exactly the size asked
    // for: after 400 by 300, a request for 500 by 100 leaves a buffer only 100 high.
    if (!fContext || inBounds.right > fBounds.right || inBounds.bottom > fBounds.bottom) {
        // The old pixels are freed before the new ones are allocated, so the two never exist
        // together.
        fContext.reset();
        fBounds = Rect{0, 0, inBounds.bottom, inBounds.right};
        auto context = std::make_unique<VImageGraphicContext>(inBounds.right, inBounds.bottom);
        if (!context->IsValid()) {
            fBounds = Rect{0, 0, 0, 0};
            return false;
        }
        fContext = std::move(context);
    }
    // The claim comes after everything that can fail, so a failed Init needs no Release.
    fUseCount = 1;
    // Without the erase a reused context still shows the previous paint. Saving and restoring
    // keeps the white fill colour from reaching the next drawing.
    if (inErase) {
        fContext->SaveContext();
        fContext->SetFillColor(VColor(255, 255, 255));
        fContext->FillRect(VRect{double(inBounds.left), double(inBounds.top), double(inBounds.right - inBounds.left),
                                 double(inBounds.bottom - inBounds.top)});
        (void)fContext->RestoreContext();
    }
    return true;
}

GCOffscreenBuffer& GCOffscreenBuffer::Shared()
{
    static GCOffscreenBuffer sBuffer;
    return sBuffer;
}

namespace {

// Whether a screen position maps to a form coordinate that maps back onto
// it.
bool zoom_RoundTrips(const LayoutEditorGeometry& inEditor, int16_t inValue, bool inHorizontal)
{
    return inEditor.FormToScreen(inEditor.ScreenToForm(inValue, inHorizontal), inHorizontal) == inValue;
}

// Moves a screen edge outward (by inStep) until it round-trips, at most 30
// pixels.
int16_t zoom_RoundEdge(const LayoutEditorGeometry& inEditor, int16_t inValue, bool inHorizontal, int inStep)
{
    // An edge that already round-trips is returned as it is; after 30 steps the value reached is
    // used even if it does not.
    int16_t value = inValue;
    for (int i = 0; i < 30 && !zoom_RoundTrips(inEditor, value, inHorizontal); ++i)
        value = int16_t(value + inStep);
    return value;
}

}   // namespace

GCZoomUpdater::GCZoomUpdater(VGraphicContext& ioWindow, const Rect& inUpdateRect, const LayoutEditorGeometry& inEditor)
    : fWindow(ioWindow), fEditor(inEditor), fZoom(inEditor.GetZoom()), fScreenRect(inUpdateRect)
{
    // At 1:1 the caller draws straight into the window, so the edges need no rounding and
    // fLayoutForm is not worked out.
    if (fZoom == 1.0) {
        fFormRect = fScreenRect;
        fEditor.ScreenToForm(&fFormRect);
        return;
    }
    const VRect& area = fEditor.GetLayoutArea();
    fLayoutForm = Rect{int16_t(area.y), int16_t(area.x), int16_t(area.GetBottom()), int16_t(area.GetRight())};
    fEditor.ScreenToForm(&fLayoutForm);
    // Top and left move up and left, bottom and right move down and right, so the rectangle can
    // only grow and still covers the update.
    Rect rounded{
        zoom_RoundEdge(fEditor, fScreenRect.top, false, -1), zoom_RoundEdge(fEditor, fScreenRect.left, true, -1),
        zoom_RoundEdge(fEditor, fScreenRect.bottom, false, 1), zoom_RoundEdge(fEditor, fScreenRect.right, true, 1)};
    fFormRect = rounded;
    fEditor.ScreenToForm(&fFormRect);
    // The screen rectangle is derived again from the form rectangle, so that source and
    // destination in Render describe the same area.
    fScreenRect = fFormRect;
    fEditor.FormToScreen(&fScreenRect);
}

GCZoomUpdater::~GCZoomUpdater()
{
    // A paint left before rendering frees the buffer all the same.
    if (fReady && fZoom != 1.0)
        GCOffscreenBuffer::Shared().Release();
}

// False means that nothing may be drawn: the buffer is in use, or the size is refused. The buffer
// is not erased, so the caller has to paint its own background.
bool GCZoomUpdater::Init()
{
    if (fZoom == 1.0) {
        fReady = true;
        return true;
    }
    // The buffer's pixels are form coordinates from the form's origin to
    // the layout area's bottom right.
    fReady = GCOffscreenBuffer::Shared().Init(Rect{0, 0, fLayoutForm.bottom, fLayoutForm.right}, false);
    return fReady;
}

// Null before a successful Init and again after Render.
VGraphicContext* GCZoomUpdater::GetGraphicContext() const
{
    if (!fReady)
        return nullptr;
    if (fZoom == 1.0)
        return &fWindow;
    return GCOffscreenBuffer::Shared().GetContext();
}

void GCZoomUpdater::Render(const VRect& inClip)
{
    // At 1:1 the drawing is already in the window, so only the paint's state ends here.
    if (fZoom == 1.0 || !fReady) {
        fReady = false;
        return;
    }
    GCOffscreenBuffer& buffer = GCOffscreenBuffer::Shared();
    if (buffer.IsInUse() && buffer.GetContext() != nullptr) {
        // The buffer starts at the form's origin, so form coordinates serve directly as its
        // pixels.
        const VRect source{double(fFormRect.left), double(fFormRect.top), double(fFormRect.right - fFormRect.left),
                           double(fFormRect.bottom - fFormRect.top)};
        const VRect dest{double(fScreenRect.left), double(fScreenRect.top),
                         double(fScreenRect.right - fScreenRect.left), double(fScreenRect.bottom - fScreenRect.top)};
        // The rounded destination may reach beyond the update, so the clip holds the drawing to
        // the area asked for.
        fWindow.SaveClipping();
        fWindow.ClipRect(inClip);
        fWindow.DrawSurface(buffer.GetContext()->GetSurface(), source, dest);
        (void)fWindow.RestoreClipping();
        buffer.Release();
    }
    // This also keeps the destructor from releasing the buffer a second time, when another paint
    // may hold it.
    fReady = false;
}

}   // namespace ovak
