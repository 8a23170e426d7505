// The guide lines of a magnetic drag: shown from the anchors' search,
// erased when they change, drawn in the guide colour over the content.
#include "formeditor/shared/detail/CMagneticLines.h"

#include <algorithm>

#include "forms/drawing/VI_ThemeTables.h"
#include "platform/graphics/VGraphicContext.h"

namespace {

// The standard colour of the guides.
constexpr int kGuideColor = 12;

bool IsHorizontal(int inAnchor) { return inAnchor <= CMagneticAnchors::kBaseline; }

bool SameLine(const CAnchorLine& a, const CAnchorLine& b)
{
    if (a.active != b.active)
        return false;
    return !a.active || (a.position == b.position && a.start == b.start && a.end == b.end);
}

Rect Union(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

}   // namespace

bool CMagneticLines::HasActiveLine() const
{
    return std::any_of(std::begin(fLines), std::end(fLines), [](const CAnchorLine& l) { return l.active; });
}

void CMagneticLines::Apply(bool inShow, const CMagneticAnchors& inAnchors, RedrawMode inMode)
{
    bool eraseH = false, eraseV = false;
    for (int i = 0; i < CMagneticAnchors::kAnchorCount; ++i) {
        bool marked = false;
        if (inShow) {
            const CAnchorLine& line = inAnchors.GetLine(i);
            if (!SameLine(line, fLines[i])) {
                fLines[i] = line;
                marked = true;
            }
        } else if (fLines[i].active) {
            fLines[i].active = false;
            marked = true;
        }
        if (marked)
            (IsHorizontal(i) ? eraseH : eraseV) = true;
    }
    ClearLines(eraseH, eraseV, inMode);
}

void CMagneticLines::Hide(RedrawMode inMode)
{
    bool eraseH = false, eraseV = false;
    for (int i = 0; i < CMagneticAnchors::kAnchorCount; ++i)
        if (fLines[i].active) {
            fLines[i].active = false;
            (IsHorizontal(i) ? eraseH : eraseV) = true;
        }
    ClearLines(eraseH, eraseV, inMode);
}

void CMagneticLines::ClearLines(bool inHorizontal, bool inVertical, RedrawMode inMode)
{
    // Lines are a point wide at any zoom: the erased area takes 2 points
    // more, and the width a screen pixel has in the form.
    const double zoom = fEditor != nullptr ? fEditor->ZoomFactor() : 1.0;
    const int w = zoom > 0 ? int(1.0 / zoom) : 1;
    auto clear = [&](bool& ioDrawn, const Rect& inArea) {
        if (!ioDrawn || inArea.right <= inArea.left || inArea.bottom <= inArea.top)
            return;
        ioDrawn = false;
        if (inMode == kRedraw_None || !fRedraw)
            return;
        const int16_t by = int16_t(2 + w);
        Rect r{int16_t(inArea.top - by), int16_t(inArea.left - by), int16_t(inArea.bottom + by),
               int16_t(inArea.right + by)};
        if (inMode == kRedraw_Screen && fEditor != nullptr)
            fEditor->FormToScreen(r);
        fRedraw(r, inMode);
    };
    if (inHorizontal)
        clear(fDrawnH, fAreaH);
    if (inVertical)
        clear(fDrawnV, fAreaV);
}

void CMagneticLines::DrawLines(ovak::VGraphicContext& ioContext, const ovak::VRect& inContent)
{
    // Every paint draws the active lines: the views repaint whole areas,
    // so lines drawn once would go with the next repaint under them.
    if (!HasActiveLine()) {
        ClearLines(true, true, kRedraw_None);
        return;
    }
    bool drewH = false, drewV = false;
    ioContext.SaveContext();
    ioContext.DisableAntialiasing();
    ioContext.ClipRect(inContent);
    ioContext.SetLineColor(vitheme::GetStandardColor(kGuideColor));
    ioContext.SetLineWidth(1);
    for (int i = 0; i < CMagneticAnchors::kAnchorCount; ++i) {
        const CAnchorLine& line = fLines[i];
        if (!line.active)
            continue;
        const bool horizontal = IsHorizontal(i);
        Rect area =
            horizontal
                ? Rect{int16_t(line.position), int16_t(line.start), int16_t(line.position + 1), int16_t(line.end)}
                : Rect{int16_t(line.start), int16_t(line.position), int16_t(line.end), int16_t(line.position + 1)};
        bool& drew = horizontal ? drewH : drewV;
        Rect& kept = horizontal ? fAreaH : fAreaV;
        kept = drew ? Union(kept, area) : area;
        drew = true;
        if (fEditor != nullptr)
            fEditor->FormToScreen(area);
        if (horizontal)
            ioContext.DrawLine(ovak::VPoint{double(area.left), area.top + 0.5},
                               ovak::VPoint{double(area.right), area.top + 0.5});
        else
            ioContext.DrawLine(ovak::VPoint{area.left + 0.5, double(area.top)},
                               ovak::VPoint{area.left + 0.5, double(area.bottom)});
    }
    (void)ioContext.RestoreContext();
    if (drewH)
        fDrawnH = true;
    if (drewV)
        fDrawnV = true;
    // A kind of which nothing was drawn this time is forgotten.
    ClearLines(!drewH, !drewV, kRedraw_None);
}
