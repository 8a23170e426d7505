// The offscreen bitmap: its cached image context (made again for a new
// size or delegate), cleared with cairo's clear operator, each drawing
// bracketed by a saved state, and copies through the target's DrawSurface.
#include "platform/graphics/VGCOffScreen.h"

#include <cairo.h>

namespace ovak {

VGraphicContext* VGCOffScreen::BeginDrawing(int32_t inWidth, int32_t inHeight, bool inClear)
{
    if (fDrawing)
        return nullptr;
    if (!fContext || fContext->GetWidth() != inWidth || fContext->GetHeight() != inHeight) {
        VRefPtr<VImageGraphicContext> made(new VImageGraphicContext(inWidth, inHeight), false);
        if (!made->IsValid())
            return nullptr;
        fContext = made;
        if (fDelegate != nullptr)
            fDelegate(*fContext, fDelegateData);
    } else if (inClear) {
        cairo_t* cr = fContext->GetCairo();
        cairo_save(cr);
        cairo_reset_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    fContext->SaveContext();
    fContext->BeginContextUse();
    fDrawing = true;
    return fContext.Get();
}

void VGCOffScreen::EndDrawing()
{
    if (!fDrawing)
        return;
    fDrawing = false;
    // Back to the state of the start, whatever the drawing left saved.
    while (fContext->GetStateDepth() > 1)
        (void)fContext->RestoreContext();
    (void)fContext->RestoreContext();
    while (fContext->GetContextUseCount() > 0)
        fContext->EndContextUse();
}

void VGCOffScreen::SetDrawingGCDelegate(DrawingGCDelegate inDelegate, void* inData)
{
    if (fDrawing || (inDelegate == fDelegate && inData == fDelegateData))
        return;
    fDelegate = inDelegate;
    fDelegateData = inData;
    fContext = nullptr;
}

bool VGCOffScreen::CopyTo(VGraphicContext& ioTarget, const VRect& inDest, double inAlpha) const
{
    if (!fContext)
        return false;
    return CopyTo(ioTarget, VRect{0, 0, double(fContext->GetWidth()), double(fContext->GetHeight())}, inDest,
                  inAlpha);
}

bool VGCOffScreen::CopyTo(VGraphicContext& ioTarget, const VRect& inSource, const VRect& inDest,
                          double inAlpha) const
{
    if (!fContext || fDrawing || &ioTarget == fContext.Get())
        return false;
    cairo_surface_t* surface = fContext->GetSurface();
    cairo_surface_flush(surface);
    ioTarget.DrawSurface(surface, inSource, inDest, inAlpha);
    return true;
}

}  // namespace ovak
