// Text drawn by the cairo context: the layout on the text engine's context
// for the state's rendering mode (the measured one for grey edges, made
// again for the other modes: the same measures, other glyph edges), shown
// with pangocairo from its top left in the state's transform, clipped to
// its box, in the layout's colour.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <mutex>

#include "platform/graphics/detail/VCairoGraphicContext.h"
#include "platform/graphics/detail/VTextEngine.h"
#include "platform/graphics/VTextLayout.h"

namespace ovak {

void VCairoGraphicContext::DoDrawText(const TextDrawing& inDrawing)
{
    if (fCairo == nullptr)
        return;
    const uint32_t mode = GetTextRenderingMode();
    textengine::Antialias antialias = textengine::Antialias::kGray;
    if (mode & kTextRenderingNoAntialias)
        antialias = textengine::Antialias::kNone;
    else if ((mode & kTextRenderingSubpixel) && !(mode & kTextRenderingGrayscale))
        antialias = textengine::Antialias::kSubpixel;

    std::lock_guard lock(textengine::GetLock());
    double shift = 0;
    // Grey edges draw on the measuring context: the layout measured to place
    // the text is the one shown.
    PangoLayout* layout = inDrawing.layout.RetainPangoLayout(textengine::GetContext(antialias), &shift);
    if (layout == nullptr)
        return;
    cairo_save(fCairo);
    if (inDrawing.box) {
        cairo_new_path(fCairo);
        cairo_rectangle(fCairo, inDrawing.box->x, inDrawing.box->y, inDrawing.box->width, inDrawing.box->height);
        cairo_clip(fCairo);
    }
    const VColor& color = inDrawing.layout.GetColor();
    cairo_set_source_rgba(fCairo, color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0,
                          color.GetAlpha() / 255.0);
    cairo_new_path(fCairo);
    cairo_move_to(fCairo, inDrawing.topLeft.x + shift, inDrawing.topLeft.y);
    pango_cairo_show_layout(fCairo, layout);
    cairo_restore(fCairo);
    g_object_unref(layout);
}

}  // namespace ovak
