// A drawing path: figures of straight lines and cubic curves (arcs, ovals
// and round rectangles become curves), each opened by a move and possibly
// closed; its tight bounds; transformable as a whole. Graphic contexts fill
// it (with a fill rule), frame it and clip to it.
// Thread rule: a plain value; one task changes it at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/VAffineTransform.h"
#include "platform/graphics/VGeometry.h"

namespace ovak {

// Which points a filled path covers: those it winds around (winding), or
// those inside an odd number of its edges (even-odd).
enum class EFillRule : uint8_t { kWinding, kEvenOdd };

class VGraphicPath {
public:
    enum class EElement : uint8_t { kMoveTo, kLineTo, kCurveTo, kClose };

    VGraphicPath() = default;

    void Clear();
    bool IsEmpty() const { return fElements.empty(); }

    void MoveTo(const VPoint& inPoint);
    // Without an open figure, a line or curve starts one at its first point.
    void LineTo(const VPoint& inPoint);
    void CurveTo(const VPoint& inControl1, const VPoint& inControl2, const VPoint& inEnd);
    // An arc of the circle (the oval, when the radii differ) about
    // inCenter, from inStartDegrees to inEndDegrees (clockwise on the page
    // when inClockwise, counterclockwise otherwise). It is joined by a line
    // to the open figure, or opens one. Negative radii count as 0.
    void AddArc(const VPoint& inCenter, double inRadiusX, double inRadiusY, double inStartDegrees,
                double inEndDegrees, bool inClockwise = true);
    // Closes the open figure with a line back to its start.
    void Close();

    // Whole closed figures (empty rectangles add nothing).
    void AddRect(const VRect& inRect);
    void AddOval(const VRect& inRect);
    void AddRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight);
    void AddPath(const VGraphicPath& inPath);

    // Moves every point through the transform.
    void Transform(const VAffineTransform& inTransform);

    // The smallest rectangle holding every point the path passes through
    // (curves by their extremes, not their control points); empty (all
    // zero) for an empty path.
    VRect GetBounds() const;
    bool HasCurrentPoint() const { return fHasCurrent; }
    VPoint GetCurrentPoint() const { return fCurrent; }

    // The elements in order, and their points: one for a move or a line,
    // three for a curve (two control points, then the end), none for close.
    const std::vector<EElement>& GetElements() const { return fElements; }
    const std::vector<VPoint>& GetPoints() const { return fPoints; }

    bool operator==(const VGraphicPath& inOther) const
    {
        return fElements == inOther.fElements && fPoints == inOther.fPoints;
    }

private:
    void ArcSegment(const VPoint& inCenter, double inRx, double inRy, double inFrom, double inTo);

    std::vector<EElement> fElements;
    std::vector<VPoint> fPoints;
    VPoint fStart;     // of the open figure
    VPoint fCurrent;
    bool fOpen = false;         // a figure is open (moved to, not closed)
    bool fHasCurrent = false;   // a point was reached (also after a close)
};

}  // namespace ovak
