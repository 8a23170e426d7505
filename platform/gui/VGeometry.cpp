// Rectangles and regions of the headless graphical layer.
#include "platform/gui/VGeometry.h"

#include <algorithm>

namespace ovak {

bool VRect::Overlaps(const VRect& inOther) const
{
    // An empty rectangle could still pass the comparisons below: one of zero width at x 5 lies
    // between 0 and 10.
    if (IsEmpty() || inOther.IsEmpty())
        return false;
    // Strict comparisons: rectangles that only share an edge do not overlap, as 0 to 10 and 10 to
    // 20 (10 < 10 fails).
    return x < inOther.GetRight() && inOther.x < GetRight() && y < inOther.GetBottom() && inOther.y < GetBottom();
}

VRect VRect::Intersection(const VRect& inOther) const
{
    if (!Overlaps(inOther))
        return {};
    // Past the overlap test the right edge lies beyond the left and the bottom beyond the top, so
    // the size is positive.
    double l = std::max(x, inOther.x);
    double t = std::max(y, inOther.y);
    double r = std::min(GetRight(), inOther.GetRight());
    double b = std::min(GetBottom(), inOther.GetBottom());
    return {l, t, r - l, b - t};
}

void VRegion::Add(const VRect& inRect)
{
    // An empty rectangle covers nothing but would still stretch GetBounds.
    if (!inRect.IsEmpty())
        fRects.push_back(inRect);
}

void VRegion::Add(const VRegion& inRegion)
{
    for (const VRect& r : inRegion.fRects)
        fRects.push_back(r);
}

bool VRegion::Overlaps(const VRect& inRect) const
{
    return std::any_of(fRects.begin(), fRects.end(), [&](const VRect& r) { return r.Overlaps(inRect); });
}

bool VRegion::Contains(const VPoint& inPoint) const
{
    return std::any_of(fRects.begin(), fRects.end(), [&](const VRect& r) { return r.Contains(inPoint); });
}

VRect VRegion::GetBounds() const
{
    if (fRects.empty())
        return {};
    // Starts from a real rectangle, not from zeros, which would pull the origin into the bounds.
    double l = fRects[0].x, t = fRects[0].y, r = fRects[0].GetRight(), b = fRects[0].GetBottom();
    for (const VRect& rect : fRects) {
        l = std::min(l, rect.x);
        t = std::min(t, rect.y);
        r = std::max(r, rect.GetRight());
        b = std::max(b, rect.GetBottom());
    }
    return {l, t, r - l, b - t};
}

}  // namespace ovak
