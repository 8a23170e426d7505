// An offscreen bitmap: drawn into once through a graphic context of its
// own, then copied (scaled) onto other contexts as often as needed through
// their DrawSurface. The drawing context is kept between drawings while
// the size and the drawing delegate stay the same; a delegate, when set,
// prepares each new drawing context before its first drawing.
// Thread rule: counted; one task draws into or copies from it at a time.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VGCOffScreen : public VObject, public IRefCountable {
public:
    // Called once on each new drawing context, before anything is drawn
    // into it (to set a scale, colours, a clip).
    using DrawingGCDelegate = void (*)(VGraphicContext& ioContext, void* inData);

    VGCOffScreen() = default;

    // Starts drawing into a bitmap of the size (in pixels, one a point):
    // the cached context when its size is the same (its pixels cleared to
    // transparent when inClear), else a new one. Null, and no drawing under
    // way, for sizes below 1 or beyond the bitmap limits, or while a drawing
    // is already under way. The drawing's state changes end with it.
    [[nodiscard]] VGraphicContext* BeginDrawing(int32_t inWidth, int32_t inHeight, bool inClear = true);
    void EndDrawing();   // nothing when no drawing is under way
    bool IsDrawing() const { return fDrawing; }

    // Ignored while a drawing is under way or when both are unchanged;
    // otherwise stores them and drops the cached drawing context.
    void SetDrawingGCDelegate(DrawingGCDelegate inDelegate, void* inData);

    // The bitmap's size; 0 before the first drawing.
    int32_t GetWidth() const { return fContext ? fContext->GetWidth() : 0; }
    int32_t GetHeight() const { return fContext ? fContext->GetHeight() : 0; }
    // The cached drawing context (null before the first drawing or after
    // it was dropped), for reading its pixels.
    VImageGraphicContext* GetDrawingContext() const { return fContext.Get(); }

    // Copies the whole bitmap, or its part inSource (in pixels), scaled into
    // inDest of the target, with an opacity. False, copying nothing, when
    // there is no bitmap, while it is being drawn into, or when the target
    // is the bitmap's own context.
    [[nodiscard]] bool CopyTo(VGraphicContext& ioTarget, const VRect& inDest, double inAlpha = 1) const;
    [[nodiscard]] bool CopyTo(VGraphicContext& ioTarget, const VRect& inSource, const VRect& inDest,
                              double inAlpha) const;

private:
    VRefPtr<VImageGraphicContext> fContext;
    DrawingGCDelegate fDelegate = nullptr;
    void* fDelegateData = nullptr;
    bool fDrawing = false;
};

}  // namespace ovak
