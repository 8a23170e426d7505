// LayoutEditorGeometry: what both form editors (project forms and binary
// forms) keep to show a form in a view: the zoom factor, the scroll
// offsets, the blank margin round the form, the content rectangle and the
// layout area whose origin is the screen position of the form origin, and
// the mapping between form coordinates (16-bit points) and the view's
// pixels with its rounding.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"
#include "platform/gui/MacLegacyTypes.h"

namespace ovak {

class LayoutEditorGeometry {
public:
    // The zoom steps, smallest first.
    static constexpr double sZoomFactors[5] = {0.5, 1.0, 2.0, 4.0, 8.0};

    double GetZoom() const { return fZoom; }
    int16_t GetMargin() const { return fMargin; }
    void SetMargin(int16_t inMargin)
    {
        fMargin = inMargin;
        _UpdateLayoutRect();
    }
    int16_t GetScrollH() const { return fScrollH; }
    int16_t GetScrollV() const { return fScrollV; }
    const VRect& GetContentRect() const { return fContent; }
    const VRect& GetLayoutArea() const { return fLayoutArea; }
    // The view's rectangle the form is shown in.
    void SetContentRect(const VRect& inContent)
    {
        fContent = inContent;
        _UpdateLayoutRect();
    }

    // One coordinate, h with inHorizontal, v without.
    int16_t FormToScreen(int16_t inValue, bool inHorizontal) const;
    int16_t ScreenToForm(int16_t inValue, bool inHorizontal) const;
    void FormToScreen(Point* ioPoint) const;
    void ScreenToForm(Point* ioPoint) const;
    void FormToScreen(Rect* ioRect) const;
    void ScreenToForm(Rect* ioRect) const;
    Rect FormToScreenRect(const Rect& inRect) const
    {
        Rect r = inRect;
        FormToScreen(&r);
        return r;
    }

    // Factors outside the steps are taken as they are (above 0).
    void ChangeZoomFactor(double inFactor);
    // The next step in or out from the current factor (the last one stays).
    double NextZoomFactor(bool inZoomOut) const;
    // Zooms keeping the form point under the screen point where it was
    // (with inCenter, bringing it to the centre of the content).
    void ZoomOnPoint(double inFactor, Point inScreenPoint, bool inCenter);
    // Scroll offsets are 0 or negative (pixels the form is scrolled by).
    void ScrollTo(int16_t inH, int16_t inV);

protected:
    // The layout area and form origin follow the content, offsets, zoom
    // and margin.
    void _UpdateLayoutRect();

    double fZoom = 1.0;
    int16_t fScrollH = 0;
    int16_t fScrollV = 0;
    int16_t fMargin = 0;
    VRect fContent;
    VRect fLayoutArea;
    int32_t fOriginH = 0;
    int32_t fOriginV = 0;
};

}   // namespace ovak
