// The guide lines of a magnetic drag: shown from the anchors' search,
// erased when they change, drawn in the guide colour over the content.
#include "formeditor/shared/CMagneticLines.h"

#include <algorithm>

#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"

namespace {

// The standard colour of the guides.
constexpr int kGuideColor = 12;

}   // namespace

void CMagneticLines::Apply(bool inShow, const CMagneticAnchors& inAnchors, RedrawMode inMode)
{
    Line vertical, horizontal;
    if (inShow) {
        if (inAnchors.HasVerticalLine())
            vertical = Line{true, inAnchors.GetVerticalLine(), inAnchors.GetVerticalLineStart(),
                            inAnchors.GetVerticalLineEnd()};
        if (inAnchors.HasHorizontalLine())
            horizontal = Line{true, inAnchors.GetHorizontalLine(), inAnchors.GetHorizontalLineStart(),
                              inAnchors.GetHorizontalLineEnd()};
    }
    const bool changedV = !(vertical == fVertical), changedH = !(horizontal == fHorizontal);
    fVertical = vertical;
    fHorizontal = horizontal;
    ClearLines(changedH, changedV, inMode);
}

void CMagneticLines::Hide(RedrawMode inMode)
{
    const bool wasV = fVertical.active, wasH = fHorizontal.active;
    fVertical = Line{};
    fHorizontal = Line{};
    ClearLines(wasH, wasV, inMode);
}

void CMagneticLines::ClearLines(bool inHorizontal, bool inVertical, RedrawMode inMode)
{
    // Lines are a point wide at any zoom: the erased area takes the width
    // a point has on screen, and 2 more.
    const double zoom = fEditor != nullptr ? fEditor->ZoomFactor() : 1.0;
    const int w = zoom > 0 ? int(1.0 / zoom) : 1;
    auto clear = [&](bool& ioDrawn, const Rect& inArea) {
        if (!ioDrawn)
            return;
        ioDrawn = false;
        if (inMode != kRedraw_Screen || !fRedraw || inArea.right <= inArea.left || inArea.bottom <= inArea.top)
            return;
        const int16_t by = int16_t(2 + w);
        Rect r{int16_t(inArea.top - by), int16_t(inArea.left - by), int16_t(inArea.bottom + by),
               int16_t(inArea.right + by)};
        if (fEditor != nullptr)
            fEditor->FormToScreen(r);
        fRedraw(r);
    };
    if (inHorizontal)
        clear(fDrawnH, fAreaH);
    if (inVertical)
        clear(fDrawnV, fAreaV);
}

void CMagneticLines::DrawLines(ovak::VGraphicContext& ioContext, const ovak::VRect& inContent)
{
    if (!fVertical.active && !fHorizontal.active)
        return;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    ioContext.ClipRect(inContent);
    ioContext.SetLineColor(vitheme::GetStandardColor(kGuideColor));
    ioContext.SetLineWidth(1);
    if (fHorizontal.active) {
        fAreaH = Rect{fHorizontal.position, fHorizontal.start, int16_t(fHorizontal.position + 1), fHorizontal.end};
        Rect r = fAreaH;
        if (fEditor != nullptr)
            fEditor->FormToScreen(r);
        ioContext.DrawLine(ovak::VPoint{double(r.left), r.top + 0.5}, ovak::VPoint{double(r.right), r.top + 0.5});
        fDrawnH = true;
    }
    if (fVertical.active) {
        fAreaV = Rect{fVertical.start, fVertical.position, fVertical.end, int16_t(fVertical.position + 1)};
        Rect r = fAreaV;
        if (fEditor != nullptr)
            fEditor->FormToScreen(r);
        ioContext.DrawLine(ovak::VPoint{r.left + 0.5, double(r.top)}, ovak::VPoint{r.left + 0.5, double(r.bottom)});
        fDrawnV = true;
    }
    (void)ioContext.RestoreContext();
}
