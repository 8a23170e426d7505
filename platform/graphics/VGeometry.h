// Drawing geometry: points, rectangles in points (y grows downwards,
// doubles) and regions as unions of rectangles, shared by the graphic
// contexts and the windows drawn through them.
// Thread rule: plain values; any task may use them.
#pragma once

#include <cstdint>
#include <vector>

namespace ovak {

// A point of coordinates of type T; VPoint is the point in (double) points.
template <class T>
struct VPointOf {
    T x = 0;
    T y = 0;

    void SetPosTo(T inX, T inY)
    {
        x = inX;
        y = inY;
    }
    void SetPosBy(T inDx, T inDy)
    {
        x += inDx;
        y += inDy;
    }
    bool operator==(const VPointOf&) const = default;
};

using VPoint = VPointOf<double>;

struct VRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double GetLeft() const { return x; }
    double GetTop() const { return y; }
    double GetRight() const { return x + width; }
    double GetBottom() const { return y + height; }
    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool Contains(const VPoint& inPoint) const
    {
        return inPoint.x >= x && inPoint.x < x + width && inPoint.y >= y && inPoint.y < y + height;
    }
    // True when the two rectangles share a part of positive area.
    bool Overlaps(const VRect& inOther) const;
    VRect Intersection(const VRect& inOther) const;   // empty (all zero) when they do not overlap
    VRect Inset(double inDx, double inDy) const { return {x + inDx, y + inDy, width - 2 * inDx, height - 2 * inDy}; }
    VRect Offset(double inDx, double inDy) const { return {x + inDx, y + inDy, width, height}; }
    bool operator==(const VRect&) const = default;
};

// A set of points as a list of rectangles (they may overlap). Enough for
// dirty regions and clipping: emptiness, overlap tests, union,
// intersection, offset, bounds.
class VRegion {
public:
    VRegion() = default;
    explicit VRegion(const VRect& inRect) { Add(inRect); }
    // The inside of a closed polygon (even-odd), sampled at the centre of
    // each row of pixels: one rectangle a row and span, rows of equal spans
    // merged. Fewer than three points give the empty region.
    static VRegion FromPolygon(const std::vector<VPoint>& inPoints);

    bool IsEmpty() const { return fRects.empty(); }
    void Clear() { fRects.clear(); }
    void Add(const VRect& inRect);   // empty rectangles add nothing
    void Add(const VRegion& inRegion);   // the union
    // Keeps only the points that are also in the rectangle (the region).
    void Intersect(const VRect& inRect);
    void Intersect(const VRegion& inRegion);
    // Takes away the points of the rectangle (the region).
    void Subtract(const VRect& inRect);
    void Subtract(const VRegion& inRegion);
    void Offset(double inDx, double inDy);
    bool Overlaps(const VRect& inRect) const;
    bool Contains(const VPoint& inPoint) const;
    VRect GetBounds() const;
    const std::vector<VRect>& GetRects() const { return fRects; }

private:
    std::vector<VRect> fRects;
};

}  // namespace ovak
