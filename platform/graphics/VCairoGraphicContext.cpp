// The cairo graphic context: the state of the base context mirrored on a
// cairo context (save and restore, clips, translate and scale), shapes
// built as cairo paths and filled or stroked with the state's colours. The
// surface decides where the drawing goes (an image, a PDF page...).
#include "platform/graphics/detail/VCairoGraphicContext.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace ovak {

VCairoGraphicContext::VCairoGraphicContext(_cairo_surface* inSurface)
{
    if (inSurface == nullptr)
        return;
    if (cairo_surface_status(inSurface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(inSurface);
        return;
    }
    cairo_t* cr = cairo_create(inSurface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(inSurface);
        return;
    }
    fSurface = inSurface;
    fCairo = cr;
}

VCairoGraphicContext::~VCairoGraphicContext()
{
    ReleaseSurface();
}

void VCairoGraphicContext::ReleaseSurface()
{
    if (fCairo != nullptr)
        cairo_destroy(fCairo);
    if (fSurface != nullptr)
        cairo_surface_destroy(fSurface);
    fCairo = nullptr;
    fSurface = nullptr;
}

void VCairoGraphicContext::DoSave()
{
    if (fCairo != nullptr)
        cairo_save(fCairo);
}

void VCairoGraphicContext::DoRestore()
{
    if (fCairo != nullptr)
        cairo_restore(fCairo);
}

void VCairoGraphicContext::DoClip(const VRegion& inUserRegion)
{
    if (fCairo == nullptr)
        return;
    // The rectangles all turn the same way: with the winding rule their
    // path covers their union, and cairo intersects it with the clip.
    cairo_new_path(fCairo);
    for (const VRect& r : inUserRegion.GetRects())
        cairo_rectangle(fCairo, r.x, r.y, r.width, r.height);
    cairo_set_fill_rule(fCairo, CAIRO_FILL_RULE_WINDING);
    cairo_clip(fCairo);
}

void VCairoGraphicContext::DoTransformChanged()
{
    if (fCairo == nullptr)
        return;
    const VAffineTransform& t = GetTransform();
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.scaleX, t.shearY, t.shearX, t.scaleY, t.translateX, t.translateY);
    cairo_set_matrix(fCairo, &m);
}

void VCairoGraphicContext::SetSource(const VColor& inColor)
{
    cairo_set_source_rgba(fCairo, inColor.GetRed() / 255.0, inColor.GetGreen() / 255.0, inColor.GetBlue() / 255.0,
                          inColor.GetAlpha() / 255.0);
}

void VCairoGraphicContext::SetGreyPatternSource(const VColor& inColor, int32_t inPattern)
{
    // A tile of the colour and nothing, repeated on the device's pixels
    // whatever the transform: a 2 x 2 checkerboard for grey; for light grey
    // a 4 x 2 tile with one pixel in each row, the second row's two further.
    const bool light = inPattern == kFillStdPatternLightGray;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, light ? 4 : 2, 2);
    cairo_t* cr = cairo_create(tile);
    cairo_set_source_rgba(cr, inColor.GetRed() / 255.0, inColor.GetGreen() / 255.0, inColor.GetBlue() / 255.0,
                          inColor.GetAlpha() / 255.0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_rectangle(cr, light ? 2 : 1, 1, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t device;
    cairo_get_matrix(fCairo, &device);
    cairo_pattern_set_matrix(pattern, &device);
    cairo_set_source(fCairo, pattern);
    cairo_pattern_destroy(pattern);
}

void VCairoGraphicContext::Paint(bool inFill)
{
    const State& state = GetState();
    if (inFill) {
        if (state.fillPattern && state.fillPattern->GetCairoPattern() != nullptr)
            cairo_set_source(fCairo, state.fillPattern->GetCairoPattern());
        else if (state.fillStdPattern == kFillStdPatternGray || state.fillStdPattern == kFillStdPatternLightGray)
            SetGreyPatternSource(state.fill, state.fillStdPattern);
        else
            SetSource(state.fill);
        cairo_fill(fCairo);
    } else {
        if (state.linePattern && state.linePattern->GetCairoPattern() != nullptr)
            cairo_set_source(fCairo, state.linePattern->GetCairoPattern());
        else
            SetSource(state.line);
        cairo_set_line_width(fCairo, GetLineWidth());
        if (GetLineWidth() > 0)
            cairo_stroke(fCairo);
        else
            cairo_new_path(fCairo);
    }
}

void VCairoGraphicContext::DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth,
                                   double inOvalHeight)
{
    if (fCairo == nullptr)
        return;
    cairo_new_path(fCairo);
    if (inShape == Shape::kOval) {
        // One arc of the unit circle scaled to the oval; the path keeps
        // device coordinates, so the scale is undone before painting.
        cairo_save(fCairo);
        cairo_translate(fCairo, inRect.x + inRect.width / 2, inRect.y + inRect.height / 2);
        cairo_scale(fCairo, inRect.width / 2, inRect.height / 2);
        cairo_arc(fCairo, 0, 0, 1, 0, 2 * std::numbers::pi);
        cairo_restore(fCairo);
        cairo_close_path(fCairo);
    } else if (inShape == Shape::kRect || inOvalWidth <= 0 || inOvalHeight <= 0) {
        cairo_rectangle(fCairo, inRect.x, inRect.y, inRect.width, inRect.height);
    } else {
        // Four quarter arcs of the corner oval, each drawn on a unit circle
        // scaled to the oval's radii.
        const double rx = inOvalWidth / 2;
        const double ry = inOvalHeight / 2;
        const double half = std::numbers::pi / 2;
        struct Corner {
            double cx, cy, from;
        } corners[] = {
            {inRect.GetRight() - rx, inRect.y + ry, -half},
            {inRect.GetRight() - rx, inRect.GetBottom() - ry, 0},
            {inRect.x + rx, inRect.GetBottom() - ry, half},
            {inRect.x + rx, inRect.y + ry, 2 * half},
        };
        for (const Corner& c : corners) {
            cairo_save(fCairo);
            cairo_translate(fCairo, c.cx, c.cy);
            cairo_scale(fCairo, rx, ry);
            cairo_arc(fCairo, 0, 0, 1, c.from, c.from + half);
            cairo_restore(fCairo);
        }
        cairo_close_path(fCairo);
    }
    Paint(inFill);
}

void VCairoGraphicContext::DoLine(const VPoint& inFrom, const VPoint& inTo)
{
    if (fCairo == nullptr)
        return;
    cairo_new_path(fCairo);
    cairo_move_to(fCairo, inFrom.x, inFrom.y);
    cairo_line_to(fCairo, inTo.x, inTo.y);
    Paint(false);
}

void VCairoGraphicContext::DoDrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest,
                                         double inAlpha)
{
    if (fCairo == nullptr)
        return;
    // The source part becomes a surface of its own, padded at its edges, so
    // that scaling never blends in pixels from beside it or transparency
    // from beyond it; the destination clips the drawing. The whole of an
    // image surface is drawn from the surface itself.
    const bool whole = cairo_surface_get_type(inSurface) == CAIRO_SURFACE_TYPE_IMAGE && inSource.x == 0 &&
                       inSource.y == 0 && inSource.width == cairo_image_surface_get_width(inSurface) &&
                       inSource.height == cairo_image_surface_get_height(inSurface);
    cairo_surface_t* part =
        whole ? cairo_surface_reference(inSurface)
              : cairo_surface_create_for_rectangle(inSurface, inSource.x, inSource.y, inSource.width, inSource.height);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return;
    }
    cairo_save(fCairo);
    cairo_new_path(fCairo);
    cairo_rectangle(fCairo, inDest.x, inDest.y, inDest.width, inDest.height);
    cairo_clip(fCairo);
    cairo_translate(fCairo, inDest.x, inDest.y);
    cairo_scale(fCairo, inDest.width / inSource.width, inDest.height / inSource.height);
    cairo_set_source_surface(fCairo, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(fCairo), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(fCairo), CAIRO_FILTER_GOOD);
    if (inAlpha >= 1)
        cairo_paint(fCairo);
    else
        cairo_paint_with_alpha(fCairo, inAlpha);
    cairo_restore(fCairo);
    cairo_surface_destroy(part);
}

}  // namespace ovak
