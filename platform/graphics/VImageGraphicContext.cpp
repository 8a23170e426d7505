// The image graphic context: the state of the base context mirrored on a
// cairo context (save and restore, clips, translate and scale), shapes
// built as cairo paths and filled or stroked with the state's colours.
#include "platform/graphics/VImageGraphicContext.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace ovak {

VImageGraphicContext::VImageGraphicContext(int32_t inWidth, int32_t inHeight)
{
    if (inWidth < 1 || inHeight < 1)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, inWidth, inHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return;
    }
    fSurface = surface;
    fCairo = cr;
    fWidth = inWidth;
    fHeight = inHeight;
}

VImageGraphicContext::~VImageGraphicContext()
{
    if (fCairo != nullptr)
        cairo_destroy(fCairo);
    if (fSurface != nullptr)
        cairo_surface_destroy(fSurface);
}

VColor VImageGraphicContext::GetPixel(int32_t inX, int32_t inY)
{
    if (fSurface == nullptr || inX < 0 || inY < 0 || inX >= fWidth || inY >= fHeight)
        return VColor(0, 0, 0, 0);
    cairo_surface_flush(fSurface);
    const unsigned char* row = cairo_image_surface_get_data(fSurface) + inY * cairo_image_surface_get_stride(fSurface);
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[inX];
    uint32_t a = pixel >> 24;
    auto channel = [a](uint32_t inValue) { return uint8_t(a == 0 ? 0 : (inValue * 255 + a / 2) / a); };
    return VColor(channel((pixel >> 16) & 0xFF), channel((pixel >> 8) & 0xFF), channel(pixel & 0xFF), uint8_t(a));
}

bool VImageGraphicContext::SaveAsPNG(const std::filesystem::path& inPath)
{
    if (fSurface == nullptr)
        return false;
    cairo_surface_flush(fSurface);
    return cairo_surface_write_to_png(fSurface, inPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

void VImageGraphicContext::DoSave()
{
    if (fCairo != nullptr)
        cairo_save(fCairo);
}

void VImageGraphicContext::DoRestore()
{
    if (fCairo != nullptr)
        cairo_restore(fCairo);
}

void VImageGraphicContext::DoClip(const VRegion& inUserRegion)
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

void VImageGraphicContext::DoTransformChanged()
{
    if (fCairo == nullptr)
        return;
    const VAffineTransform& t = GetTransform();
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.scaleX, 0, 0, t.scaleY, t.translateX, t.translateY);
    cairo_set_matrix(fCairo, &m);
}

void VImageGraphicContext::SetSource(const VColor& inColor)
{
    cairo_set_source_rgba(fCairo, inColor.GetRed() / 255.0, inColor.GetGreen() / 255.0, inColor.GetBlue() / 255.0,
                          inColor.GetAlpha() / 255.0);
}

void VImageGraphicContext::Paint(bool inFill)
{
    if (inFill) {
        SetSource(GetFillColor());
        cairo_fill(fCairo);
    } else {
        SetSource(GetLineColor());
        cairo_set_line_width(fCairo, GetLineWidth());
        if (GetLineWidth() > 0)
            cairo_stroke(fCairo);
        else
            cairo_new_path(fCairo);
    }
}

void VImageGraphicContext::DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth,
                                   double inOvalHeight)
{
    if (fCairo == nullptr)
        return;
    cairo_new_path(fCairo);
    if (inShape == Shape::kOval) {
        inOvalWidth = inRect.width;
        inOvalHeight = inRect.height;
    }
    if (inShape == Shape::kRect || inOvalWidth <= 0 || inOvalHeight <= 0) {
        cairo_rectangle(fCairo, inRect.x, inRect.y, inRect.width, inRect.height);
    } else {
        // Four quarter arcs of the corner oval, each drawn on a unit circle
        // scaled to the oval's radii; the path keeps device coordinates, so
        // the scale is undone before filling or stroking.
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

void VImageGraphicContext::DoLine(const VPoint& inFrom, const VPoint& inTo)
{
    if (fCairo == nullptr)
        return;
    cairo_new_path(fCairo);
    cairo_move_to(fCairo, inFrom.x, inFrom.y);
    cairo_line_to(fCairo, inTo.x, inTo.y);
    Paint(false);
}

}  // namespace ovak
