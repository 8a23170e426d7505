// The form-to-screen mapping of the form editors, with the rounding that
// keeps a form point and its pixel in step at every zoom step.
#include "formeditor/layout_jsonform/detail/LayoutEditorGeometry.h"

#include <algorithm>
#include <cmath>

namespace ovak {

namespace {

// Toward zero, after a nudge of 0.01 away from it that keeps exact
// products from falling one short.
int32_t NudgedTrunc(double inValue, bool inNonNegative)
{
    return int32_t(std::trunc(inValue + (inNonNegative ? 0.01 : -0.01)));
}

int16_t Saturated16(double inValue) { return int16_t(std::clamp(inValue, -32768.0, 32767.0)); }

}   // namespace

int16_t LayoutEditorGeometry::FormToScreen(int16_t inValue, bool inHorizontal) const
{
    const int16_t d = int16_t(inValue - (inHorizontal ? fOriginH : fOriginV));
    // At high zoom a far form point lies beyond 16 bits: it stays at the
    // edge of the range instead of wrapping round to the other side.
    const double s = std::clamp(double(NudgedTrunc(d * fZoom, d >= 0)), -32768.0, 32767.0);
    return Saturated16(std::trunc(int16_t(s) + (inHorizontal ? fLayoutArea.x : fLayoutArea.y)));
}

int16_t LayoutEditorGeometry::ScreenToForm(int16_t inValue, bool inHorizontal) const
{
    const double x = inValue - (inHorizontal ? fLayoutArea.x : fLayoutArea.y);
    const int32_t q = NudgedTrunc(x / fZoom, x >= 0);
    return int16_t(q + (inHorizontal ? fOriginH : fOriginV));
}

void LayoutEditorGeometry::FormToScreen(Point* ioPoint) const
{
    ioPoint->h = FormToScreen(ioPoint->h, true);
    ioPoint->v = FormToScreen(ioPoint->v, false);
}

void LayoutEditorGeometry::ScreenToForm(Point* ioPoint) const
{
    ioPoint->h = ScreenToForm(ioPoint->h, true);
    ioPoint->v = ScreenToForm(ioPoint->v, false);
}

void LayoutEditorGeometry::FormToScreen(Rect* ioRect) const
{
    ioRect->left = FormToScreen(ioRect->left, true);
    ioRect->right = FormToScreen(ioRect->right, true);
    ioRect->top = FormToScreen(ioRect->top, false);
    ioRect->bottom = FormToScreen(ioRect->bottom, false);
}

void LayoutEditorGeometry::ScreenToForm(Rect* ioRect) const
{
    ioRect->left = ScreenToForm(ioRect->left, true);
    ioRect->right = ScreenToForm(ioRect->right, true);
    ioRect->top = ScreenToForm(ioRect->top, false);
    ioRect->bottom = ScreenToForm(ioRect->bottom, false);
}

void LayoutEditorGeometry::_UpdateLayoutRect()
{
    fLayoutArea = fContent;
    fOriginH = int32_t(std::fabs(fScrollH / fZoom));
    fOriginV = int32_t(std::fabs(fScrollV / fZoom));
    if (fMargin <= 0)
        return;
    int32_t dx = fScrollH + fMargin, dy = fScrollV + fMargin;
    if (dx > 0)
        fOriginH = 0;
    else
        dx = 0;
    if (dy > 0)
        fOriginV = 0;
    else
        dy = 0;
    fLayoutArea.x += dx;
    fLayoutArea.y += dy;
    fLayoutArea.width -= dx;
    fLayoutArea.height -= dy;
}

void LayoutEditorGeometry::ChangeZoomFactor(double inFactor)
{
    if (!(inFactor > 0) || !std::isfinite(inFactor))
        return;
    fZoom = inFactor;
    _UpdateLayoutRect();
}

double LayoutEditorGeometry::NextZoomFactor(bool inZoomOut) const
{
    if (inZoomOut) {
        for (int i = 4; i >= 0; --i)
            if (sZoomFactors[i] < fZoom)
                return sZoomFactors[i];
        return sZoomFactors[0];
    }
    for (double factor : sZoomFactors)
        if (factor > fZoom)
            return factor;
    return sZoomFactors[4];
}

void LayoutEditorGeometry::ZoomOnPoint(double inFactor, Point inScreenPoint, bool inCenter)
{
    if (!(inFactor > 0) || !std::isfinite(inFactor))
        return;
    Point form = inScreenPoint;
    ScreenToForm(&form);
    fZoom = inFactor;
    // Where the form point should land on the screen.
    const double targetH = inCenter ? fContent.x + fContent.width / 2 : inScreenPoint.h;
    const double targetV = inCenter ? fContent.y + fContent.height / 2 : inScreenPoint.v;
    const double h = -(form.h * fZoom - (targetH - fContent.x));
    const double v = -(form.v * fZoom - (targetV - fContent.y));
    ScrollTo(int16_t(std::min(0.0, std::trunc(h))), int16_t(std::min(0.0, std::trunc(v))));
}

void LayoutEditorGeometry::ScrollTo(int16_t inH, int16_t inV)
{
    fScrollH = inH > 0 ? 0 : inH;
    fScrollV = inV > 0 ? 0 : inV;
    _UpdateLayoutRect();
}

}   // namespace ovak
