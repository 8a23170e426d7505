// Zoom and scrolling of the binary form editor: the zoom steps, the ranges
// of the scroll bars from the form's extent, the presses on their parts,
// scrolling to offsets and the wheel.
#include <algorithm>
#include <cmath>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"

namespace ovak {

namespace {

bool lysc_IsStep(double inFactor)
{
    return std::find(std::begin(LayoutEditorGeometry::sZoomFactors), std::end(LayoutEditorGeometry::sZoomFactors),
                     inFactor) != std::end(LayoutEditorGeometry::sZoomFactors);
}

int16_t lysc_Offset(int32_t inValue) { return int16_t(std::clamp(-8 * inValue, -32768, 0)); }

}   // namespace

void LayoutEditor::ChangeZoomFactor(double inFactor)
{
    LayoutEditorGeometry::ChangeZoomFactor(lysc_IsStep(inFactor) ? inFactor : 1.0);
    ComputeScrollSizes();
    ViewMoved();
}

double LayoutEditor::NextZoomFactor(bool inZoomOut) const
{
    return lysc_IsStep(fZoom) ? LayoutEditorGeometry::NextZoomFactor(inZoomOut) : 1.0;
}

void LayoutEditor::ComputeScrollSizes()
{
    if (fDocument == nullptr)
        return;
    int32_t extentH = 0, extentV = 0;
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page) {
        for (LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, false); it.GetCurrent() != nullptr;
             it.Advance()) {
            const Rect& b = it.GetCurrent()->GetBounds();
            extentH = std::max({extentH, int32_t(b.left), int32_t(b.right)});
            extentV = std::max({extentV, int32_t(b.top), int32_t(b.bottom)});
        }
    }
    const VIFFLayoutHeader& header = fDocument->GetHeader();
    if (header.fixedWidth && header.sizeX > 0) {
        extentH = std::max(extentH, int32_t(header.sizeX));
        extentV = std::max(extentV, int32_t(header.sizeY));
    }
    // The extents at the zoom, as if the form were not scrolled.
    const double mappedH = std::max(0.0, std::trunc(extentH * fZoom + 0.01));
    const double mappedV = std::max(0.0, std::trunc(extentV * fZoom + 0.01));
    fBarH.maximum = int32_t(std::min(mappedH, 32767.0));
    fBarV.maximum = int32_t(std::min(mappedV, 32767.0));
    fBarH.page = int32_t(fContent.width);
    fBarV.page = int32_t(fContent.height);
}

void LayoutEditor::SetScrollBarValue(bool inHorizontal, int32_t inValue)
{
    ScrollBarState& bar = inHorizontal ? fBarH : fBarV;
    bar.value = std::clamp(inValue, int32_t(0), bar.maximum);
}

bool LayoutEditor::HandleScroll(bool inHorizontal, int16_t inPart)
{
    ScrollBarState& bar = inHorizontal ? fBarH : fBarV;
    const int32_t page = int32_t(inHorizontal ? fView.width : fView.height) / 8;
    int32_t value = bar.value;
    switch (inPart) {
        case kPart_LineUp:
            value -= 2;
            break;
        case kPart_LineDown:
            value += 2;
            break;
        case kPart_PageUp:
            value -= page - 2;
            break;
        case kPart_PageDown:
            value += page - 2;
            break;
        case kPart_Thumb:
            break;
        default:
            return false;
    }
    value = std::clamp(value, int32_t(0), bar.maximum);
    if (inPart != kPart_Thumb && value == bar.value)
        return false;
    bar.value = value;
    const int16_t h = inHorizontal ? lysc_Offset(value) : fScrollH;
    const int16_t v = inHorizontal ? fScrollV : lysc_Offset(value);
    if (h == fScrollH && v == fScrollV)
        return false;
    ScrollTo(h, v);
    ViewMoved();
    return true;
}

void LayoutEditor::ScrollForm(int16_t inH, int16_t inV)
{
    if (inH == fScrollH && inV == fScrollV)
        return;
    fBarH.value = -(inH / 8);
    fBarV.value = -(inV / 8);
    ScrollTo(inH, inV);
    ViewMoved();
}

bool LayoutEditor::DoScrollWheel(double inDeltaH, double inDeltaV, uint32_t inModifiers)
{
    const bool horizontal = (inModifiers & 0x4) != 0 || inDeltaH != 0;
    const double delta = horizontal ? inDeltaH : inDeltaV;
    if (delta == 0)
        return true;
    ScrollBarState& bar = horizontal ? fBarH : fBarV;
    bar.value = std::clamp(int32_t(std::trunc(bar.value - delta)), int32_t(0), bar.maximum);
    const int16_t offset = lysc_Offset(bar.value);
    if (offset == (horizontal ? fScrollH : fScrollV))
        return true;
    ScrollTo(horizontal ? offset : fScrollH, horizontal ? fScrollV : offset);
    ViewMoved();
    return true;
}

void LayoutEditor::ViewMoved()
{
    Inval(Rect{int16_t(fView.y), int16_t(fView.x), int16_t(fView.GetBottom()), int16_t(fView.GetRight())});
}

}   // namespace ovak
