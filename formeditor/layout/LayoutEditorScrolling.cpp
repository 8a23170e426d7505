// Zoom and scrolling of the binary form editor: the zoom steps, the ranges
// of the scroll bars from the form's extent, the presses on their parts,
// scrolling to offsets and the wheel.
#include <algorithm>
#include <cmath>

#include "formeditor/layout/LayoutEditor.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"

namespace ovak {

namespace {

// The comparison is exact, so a factor that is off by a rounding error does not count as a step.
bool lysc_IsStep(double inFactor)
{
    return std::find(std::begin(LayoutEditorGeometry::sZoomFactors), std::end(LayoutEditorGeometry::sZoomFactors),
                     inFactor) != std::end(LayoutEditorGeometry::sZoomFactors);
}

// One unit of a bar's value is 8 units of scroll offset, and offsets run from 0 downwards: value
// 100 gives -800. From value 4096 on the result stays at -32768, the lowest an int16_t holds.
int16_t lysc_Offset(int32_t inValue) { return int16_t(std::clamp(-8 * inValue, -32768, 0)); }

}   // namespace

// A factor outside the table becomes 1.0. The zoom must be set before the scroll sizes are
// computed, because they are scaled by fZoom.
void LayoutEditor::ChangeZoomFactor(double inFactor)
{
    LayoutEditorGeometry::ChangeZoomFactor(lysc_IsStep(inFactor) ? inFactor : 1.0);
    ComputeScrollSizes();
    ViewMoved();
}

// From a zoom that is not a step there is no neighbour to go to, so both directions lead back to
// 1.0.
double LayoutEditor::NextZoomFactor(bool inZoomOut) const
{
    return lysc_IsStep(fZoom) ? LayoutEditorGeometry::NextZoomFactor(inZoomOut) : 1.0;
}

// Updates the maximum and page of both bars but not their values or the scroll offsets. Without a
// document the bars keep what they had.
void LayoutEditor::ComputeScrollSizes()
{
    if (fDocument == nullptr)
        return;
    int32_t extentH = 0, extentV = 0;
    // Every page counts, page 0 included, so the ranges do not depend on the page being shown.
    for (int16_t page = 0; page <= fDocument->GetLastPage(); ++page) {
        for (LayoutObjectIterator it(fDocument->GetFirstObject(page), false, true, false); it.GetCurrent() != nullptr;
             it.Advance()) {
            const Rect& b = it.GetCurrent()->GetBounds();
            // Both edges are compared because a bounds rectangle may be stored with its sides
            // reversed.
            extentH = std::max({extentH, int32_t(b.left), int32_t(b.right)});
            extentV = std::max({extentV, int32_t(b.top), int32_t(b.bottom)});
        }
    }
    const VIFFLayoutHeader& header = fDocument->GetHeader();
    // The fixed size is a lower limit, not a cap: with sizeX 600, an object reaching 800 still
    // gives 800. sizeY is used only under this same test of the width.
    if (header.fixedWidth && header.sizeX > 0) {
        extentH = std::max(extentH, int32_t(header.sizeX));
        extentV = std::max(extentV, int32_t(header.sizeY));
    }
    // The extents at the zoom, as if the form were not scrolled.
    const double mappedH = std::max(0.0, std::trunc(extentH * fZoom + 0.01));
    // The 0.01 keeps a product that lands just under a whole number from losing a unit when
    // truncated: 100 * 0.29 comes out slightly below 29.
    const double mappedV = std::max(0.0, std::trunc(extentV * fZoom + 0.01));
    // Maximum and page are in screen units, whereas value counts steps of 8; comparisons between
    // them need that factor, as in GetScrollThumbRect.
    fBarH.maximum = int32_t(std::min(mappedH, 32767.0));
    fBarV.maximum = int32_t(std::min(mappedV, 32767.0));
    fBarH.page = int32_t(fContent.width);
    fBarV.page = int32_t(fContent.height);
}

// Stores the value without moving the view; HandleScroll with kPart_Thumb then applies it.
void LayoutEditor::SetScrollBarValue(bool inHorizontal, int32_t inValue)
{
    ScrollBarState& bar = inHorizontal ? fBarH : fBarV;
    bar.value = std::clamp(inValue, int32_t(0), bar.maximum);
}

bool LayoutEditor::HandleScroll(bool inHorizontal, int16_t inPart)
{
    ScrollBarState& bar = inHorizontal ? fBarH : fBarV;
    // The page is converted to bar units. A view 800 wide gives 100, and a page press moves 98 of
    // them, or 784, which leaves 16 of the previous view in sight. A line press moves 2 units, or
    // 16.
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
    // The thumb is exempt because its value is already in the bar and would compare equal here;
    // the offsets below decide whether it moved.
    if (inPart != kPart_Thumb && value == bar.value)
        return false;
    bar.value = value;
    // Only the pressed bar's axis gets a new offset; the other keeps its exact one, even if that
    // is no multiple of 8.
    const int16_t h = inHorizontal ? lysc_Offset(value) : fScrollH;
    const int16_t v = inHorizontal ? fScrollV : lysc_Offset(value);
    if (h == fScrollH && v == fScrollV)
        return false;
    ScrollTo(h, v);
    ViewMoved();
    return true;
}

// Takes offsets, zero or negative, and derives the bar values from them, the reverse of the other
// handlers. The division truncates: -100 sets the bar to 12 while the view stays at -100. Nothing
// is clamped here.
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
    // A nonzero horizontal delta makes the whole event horizontal, and its vertical part is
    // dropped.
    const bool horizontal = (inModifiers & 0x4) != 0 || inDeltaH != 0;
    const double delta = horizontal ? inDeltaH : inDeltaV;
    if (delta == 0)
        return true;
    ScrollBarState& bar = horizontal ? fBarH : fBarV;
    // A positive delta scrolls back towards the start: value 10 and delta 3 give 7, an offset of
    // -56.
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
    // The whole view is invalidated, not just the content, since the rulers and thumbs change with
    // the offsets too. Rect takes top, left, bottom, right.
    Inval(Rect{int16_t(fView.y), int16_t(fView.x), int16_t(fView.GetBottom()), int16_t(fView.GetRight())});
}

// ---- The bars in the view

void LayoutEditor::SetScrollBarsShown(bool inShown)
{
    if (fScrollBars == inShown)
        return;
    // The flag must change before the layout, as the bar rectangles are derived from it.
    fScrollBars = inShown;
    LayoutViewParts();
    ViewMoved();
}

VRect LayoutEditor::GetScrollBarRect(bool inHorizontal) const
{
    // Hidden bars give an empty rectangle, which also makes their track and thumb empty.
    if (!fScrollBars)
        return VRect{fView.x, fView.y, 0, 0};
    const double s = kScrollBarSize;
    // Each bar stops one bar size short of the far end, so the square where they would cross
    // belongs to neither.
    if (inHorizontal)
        return VRect{fView.x, fView.GetBottom() - s, std::max(0.0, fView.width - s), s};
    return VRect{fView.GetRight() - s, fView.y, s, std::max(0.0, fView.height - s)};
}

namespace {

// The track of a bar between its two line arrows: where it starts and how
// long it is, along the bar.
void lysc_Track(const VRect& inBar, bool inHorizontal, double& outStart, double& outLength)
{
    const double s = LayoutEditor::kScrollBarSize;
    outStart = (inHorizontal ? inBar.x : inBar.y) + s;
    outLength = std::max(0.0, (inHorizontal ? inBar.width : inBar.height) - 2 * s);
}

}   // namespace

VRect LayoutEditor::GetScrollThumbRect(bool inHorizontal) const
{
    const VRect bar = GetScrollBarRect(inHorizontal);
    const ScrollBarState& state = inHorizontal ? fBarH : fBarV;
    double start = 0, length = 0;
    lysc_Track(bar, inHorizontal, start, length);
    if (length <= 0)
        return VRect{bar.x, bar.y, 0, 0};
    // The thumb shows the page's share of the form; its place, how far the
    // view is scrolled into what lies beyond the page.
    const double extent = std::max(1, state.maximum);
    // With a track of 200, a maximum of 1000 and a page of 250 the thumb is 50 long. It is kept to
    // at least 16, or to the whole track when that is shorter, so the clamp's limits never cross.
    const double thumb = std::clamp(length * std::min(1.0, state.page / extent), std::min(16.0, length), length);
    const double range = std::max(1.0, extent - state.page);
    // The value is brought to the offset's units first. Continuing the example, value 40 is 320 of
    // a range of 750, which puts the thumb 64 into the 150 left free.
    const double fraction = std::clamp(8.0 * state.value / range, 0.0, 1.0);
    const double at = start + (length - thumb) * fraction;
    return inHorizontal ? VRect{at, bar.y, thumb, bar.height} : VRect{bar.x, at, bar.width, thumb};
}

// Returns 0 outside the bars and then leaves outHorizontal untouched. The arrows are tested before
// the thumb, so on a bar with no track left each point is one of the two arrows.
int16_t LayoutEditor::FindScrollBarPart(Point inViewPoint, bool& outHorizontal) const
{
    if (!fScrollBars)
        return 0;
    const VPoint p{double(inViewPoint.h), double(inViewPoint.v)};
    for (bool horizontal : {false, true}) {
        const VRect bar = GetScrollBarRect(horizontal);
        if (!(p.x >= bar.x && p.x < bar.GetRight() && p.y >= bar.y && p.y < bar.GetBottom()))
            continue;
        outHorizontal = horizontal;
        const double along = horizontal ? p.x : p.y;
        double start = 0, length = 0;
        lysc_Track(bar, horizontal, start, length);
        if (along < start)
            return kPart_LineUp;
        if (along >= start + length)
            return kPart_LineDown;
        const VRect thumb = GetScrollThumbRect(horizontal);
        const double thumbStart = horizontal ? thumb.x : thumb.y;
        const double thumbEnd = thumbStart + (horizontal ? thumb.width : thumb.height);
        if (along < thumbStart)
            return kPart_PageUp;
        if (along >= thumbEnd)
            return kPart_PageDown;
        return kPart_Thumb;
    }
    return 0;
}

// Inverts the thumb's placement. With 150 free and a range of 750, dragging 15 from value 40 gives
// 49.375, rounded to 49. inDelta is the distance from where the drag began, matching inStartValue,
// so rounding does not add up.
int32_t LayoutEditor::ThumbValue(bool inHorizontal, int32_t inStartValue, int inDelta) const
{
    const VRect bar = GetScrollBarRect(inHorizontal);
    const VRect thumb = GetScrollThumbRect(inHorizontal);
    const ScrollBarState& state = inHorizontal ? fBarH : fBarV;
    double start = 0, length = 0;
    lysc_Track(bar, inHorizontal, start, length);
    const double free = length - (inHorizontal ? thumb.width : thumb.height);
    // A thumb that fills its track cannot move, and the division below would be by zero.
    if (free <= 0)
        return inStartValue;
    const double range = std::max(1.0, double(std::max(1, state.maximum)) - state.page);
    const double value = inStartValue + inDelta * range / (8.0 * free);
    return int32_t(std::clamp(std::lround(value), 0L, long(state.maximum)));
}

}   // namespace ovak
