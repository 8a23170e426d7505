// Rectangles and regions of the drawing geometry: overlap and intersection
// of rectangles, and the set operations of regions as lists of rectangles.
#include "platform/graphics/VGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ovak {

bool VRect::Overlaps(const VRect& inOther) const
{
    // Needed before the comparisons: a rectangle of zero width lying inside the other would pass
    // all four of them.
    if (IsEmpty() || inOther.IsEmpty())
        return false;
    // The comparisons are strict, so rectangles that only touch do not overlap, such as x ranges 0
    // to 10 and 10 to 20.
    return x < inOther.GetRight() && inOther.x < GetRight() && y < inOther.GetBottom() && inOther.y < GetBottom();
}

VRect VRect::Intersection(const VRect& inOther) const
{
    if (!Overlaps(inOther))
        return {};
    // The larger of the near edges and the smaller of the far ones: {0, 0, 10, 10} and {5, 5, 10,
    // 10} give {5, 5, 5, 5}. The overlap test above guarantees a positive width and height here.
    double l = std::max(x, inOther.x);
    double t = std::max(y, inOther.y);
    double r = std::min(GetRight(), inOther.GetRight());
    double b = std::min(GetBottom(), inOther.GetBottom());
    return {l, t, r - l, b - t};
}

VRegion VRegion::FromPolygon(const std::vector<VPoint>& inPoints)
{
    VRegion region;
    if (inPoints.size() < 3)
        return region;
    double top = inPoints[0].y, bottom = inPoints[0].y;
    for (const VPoint& p : inPoints) {
        // One coordinate that is not finite makes the whole result empty; the scan below takes its
        // bounds from these values.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return region;
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rows beyond any page are not scanned.
    if (bottom - top > 1e5)
        return region;
    std::vector<std::pair<double, double>> previous;
    std::vector<VRect> open;   // the rectangles of the previous row's spans, growing downward
    std::vector<double> crossings;
    for (double y = std::floor(top); y < std::ceil(bottom); ++y) {
        const double sample = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < inPoints.size(); ++i) {
            const VPoint& a = inPoints[i];
            const VPoint& b = inPoints[(i + 1) % inPoints.size()];
            // Skips edges with both ends on the same side of the sample line. An end exactly on
            // the line counts as above it, so an edge chain passing through that vertex is counted
            // once. Horizontal edges are always skipped, which keeps the division below from being
            // by zero.
            if ((a.y <= sample) == (b.y <= sample))
                continue;
            // Interpolates along the edge and rounds to a whole x: the edge from (0, 0) to (10, 4)
            // crosses sample 0.5 at 1.25, stored as 1.
            crossings.push_back(std::round(a.x + (sample - a.y) * (b.x - a.x) / (b.y - a.y)));
        }
        // Once sorted, crossings pair up as entry and exit of the inside, which is the even-odd
        // rule. Pairs that rounding has brought to the same x are left out as empty.
        std::sort(crossings.begin(), crossings.end());
        std::vector<std::pair<double, double>> spans;
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            if (crossings[i + 1] > crossings[i])
                spans.emplace_back(crossings[i], crossings[i + 1]);
        // A row with the same spans as the one above only lengthens the open rectangles, so an
        // upright 10 by 10 square ends as one rectangle rather than ten.
        if (spans == previous) {
            for (VRect& r : open)
                r.height += 1;
            continue;
        }
        // The spans have changed, so the open rectangles are finished and go into the region
        // before new ones start at this row.
        for (const VRect& r : open)
            region.Add(r);
        open.clear();
        for (const auto& [left, right] : spans)
            open.push_back(VRect{left, y, right - left, 1});
        // Must come after the loop above, which still reads the spans.
        previous = std::move(spans);
    }
    // The last run has no differing row after it to close it; without this step a plain rectangle
    // would give an empty region.
    for (const VRect& r : open)
        region.Add(r);
    return region;
}

void VRegion::Add(const VRect& inRect)
{
    if (!inRect.IsEmpty())
        fRects.push_back(inRect);
}

void VRegion::Add(const VRegion& inRegion)
{
    for (const VRect& r : inRegion.fRects)
        fRects.push_back(r);
}

void VRegion::Intersect(const VRect& inRect)
{
    std::vector<VRect> kept;
    for (const VRect& r : fRects) {
        VRect common = r.Intersection(inRect);
        if (!common.IsEmpty())
            kept.push_back(common);
    }
    fRects = std::move(kept);
}

void VRegion::Intersect(const VRegion& inRegion)
{
    // A point is in both when one rectangle of each holds it: the union of
    // the pairwise intersections.
    std::vector<VRect> kept;
    // The result can hold up to the product of both counts, 12 rectangles for 3 and 4, and they
    // may overlap where the inputs did.
    for (const VRect& r : fRects) {
        for (const VRect& other : inRegion.fRects) {
            VRect common = r.Intersection(other);
            if (!common.IsEmpty())
                kept.push_back(common);
        }
    }
    fRects = std::move(kept);
}

void VRegion::Subtract(const VRect& inRect)
{
    // Each rectangle keeps up to four bands around the part taken away:
    // above and below it across the whole width, left and right of it.
    std::vector<VRect> kept;
    for (const VRect& r : fRects) {
        const VRect cut = r.Intersection(inRect);
        if (cut.IsEmpty()) {
            kept.push_back(r);
            continue;
        }
        // Taking {4, 4, 2, 2} from {0, 0, 10, 10} leaves {0, 0, 10, 4} above, {0, 6, 10, 4} below,
        // {0, 4, 4, 2} left and {6, 4, 4, 2} right: area 96, with no overlap among the pieces.
        const VRect pieces[] = {
            {r.x, r.y, r.width, cut.y - r.y},
            {r.x, cut.GetBottom(), r.width, r.GetBottom() - cut.GetBottom()},
            {r.x, cut.y, cut.x - r.x, cut.height},
            {cut.GetRight(), cut.y, r.GetRight() - cut.GetRight(), cut.height},
        };
        // Where the cut reaches an edge, the band on that side has no size and is dropped; a
        // rectangle wholly covered leaves nothing.
        for (const VRect& piece : pieces)
            if (!piece.IsEmpty())
                kept.push_back(piece);
    }
    fRects = std::move(kept);
}

void VRegion::Subtract(const VRegion& inRegion)
{
    for (const VRect& r : inRegion.fRects)
        Subtract(r);
}

void VRegion::Offset(double inDx, double inDy)
{
    for (VRect& r : fRects)
        r = r.Offset(inDx, inDy);
}

bool VRegion::Overlaps(const VRect& inRect) const
{
    return std::any_of(fRects.begin(), fRects.end(), [&](const VRect& r) { return r.Overlaps(inRect); });
}

bool VRegion::Contains(const VPoint& inPoint) const
{
    // Inherits the half-open edges of VRect::Contains: a point on a right or bottom edge is inside
    // only if another rectangle holds it.
    return std::any_of(fRects.begin(), fRects.end(), [&](const VRect& r) { return r.Contains(inPoint); });
}

VRect VRegion::GetBounds() const
{
    // An empty region has the all-zero rectangle as bounds; the test also protects the access to
    // the first element below.
    if (fRects.empty())
        return {};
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
