// The drawing path: figures kept as elements and points, arcs split into
// curves of at most a quarter turn, and tight bounds found from the
// extremes of each cubic curve.
#include "platform/graphics/VGraphicPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovak {

namespace {

// Builds figures as two parallel lists: elements say what to do, and points are used up in step
// with them, one for a move or line, three for a curve, none for a close. Arcs, ovals and rounded
// corners all end up as cubic curves, so Transform only has to move points. fOpen, fHasCurrent,
// fStart and fCurrent tell the next call whether to continue a figure or begin one. GetBounds
// replays the lists and measures the curves themselves, not their control points.
constexpr double kDegrees = std::numbers::pi / 180;

// The extremes of one coordinate of a cubic curve: its values where the
// derivative vanishes inside (0, 1).
template <class F>
void CubicExtremes(double p0, double p1, double p2, double p3, F&& inAt)
{
    // Derivative / 3: a t^2 + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    // The ends of the curve are left out because GetBounds adds them itself.
    auto consider = [&](double t) {
        if (t > 0 && t < 1)
            inAt(t);
    };
    // Without a cubic term the derivative is a straight line, and the general formula would divide
    // by almost zero. For values 0, 1, 1, 0, a is 0, b is -2 and c is 1, so t is 0.5 and the curve
    // peaks at 0.75, not at the control value 1.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12)
            consider(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    // With no real root the coordinate runs one way only, so its extremes are at the ends.
    if (disc < 0)
        return;
    const double root = std::sqrt(disc);
    consider((-b + root) / (2 * a));
    consider((-b - root) / (2 * a));
}

VPoint CubicAt(const VPoint& p0, const VPoint& p1, const VPoint& p2, const VPoint& p3, double t)
{
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

}  // namespace

// fStart and fCurrent keep old values here; clearing fHasCurrent is what stops the next figure
// from starting there.
void VGraphicPath::Clear()
{
    fElements.clear();
    fPoints.clear();
    fOpen = false;
    fHasCurrent = false;
}

void VGraphicPath::MoveTo(const VPoint& inPoint)
{
    fElements.push_back(EElement::kMoveTo);
    fPoints.push_back(inPoint);
    fStart = fCurrent = inPoint;
    fOpen = true;
    fHasCurrent = true;
}

// On a path with no current point this records just a move to inPoint. After a figure that began
// at (0, 0) is closed, a line to (5, 0) records a move to (0, 0) and then the line.
void VGraphicPath::LineTo(const VPoint& inPoint)
{
    if (!fOpen) {
        // After a close the next figure starts where the closed one did.
        MoveTo(fHasCurrent ? fCurrent : inPoint);
        if (fCurrent == inPoint)
            return;
    }
    fElements.push_back(EElement::kLineTo);
    fPoints.push_back(inPoint);
    fCurrent = inPoint;
}

void VGraphicPath::CurveTo(const VPoint& inControl1, const VPoint& inControl2, const VPoint& inEnd)
{
    // With no current point, the curve starts at its own first control point.
    if (!fOpen)
        MoveTo(fHasCurrent ? fCurrent : inControl1);
    fElements.push_back(EElement::kCurveTo);
    fPoints.push_back(inControl1);
    fPoints.push_back(inControl2);
    fPoints.push_back(inEnd);
    fCurrent = inEnd;
}

void VGraphicPath::Close()
{
    if (!fOpen)
        return;
    fElements.push_back(EElement::kClose);
    fCurrent = fStart;
    fOpen = false;
}

// The current point must already be at inFrom, since only the controls and the end are passed on.
// For a unit circle from 0 to 90 degrees, k is about 0.552, giving controls (1, 0.552) and (0.552,
// 1) and end (0, 1). A falling angle makes k negative, which turns the tangents round.
void VGraphicPath::ArcSegment(const VPoint& inCenter, double inRx, double inRy, double inFrom, double inTo)
{
    // A cubic curve close to an arc of at most a quarter turn: control
    // points along the tangents at 4/3 tan(angle / 4) of the radius.
    const double k = 4.0 / 3.0 * std::tan((inTo - inFrom) / 4);
    const double c0 = std::cos(inFrom), s0 = std::sin(inFrom);
    const double c1 = std::cos(inTo), s1 = std::sin(inTo);
    CurveTo({inCenter.x + inRx * (c0 - k * s0), inCenter.y + inRy * (s0 + k * c0)},
            {inCenter.x + inRx * (c1 + k * s1), inCenter.y + inRy * (s1 - k * c1)},
            {inCenter.x + inRx * c1, inCenter.y + inRy * s1});
}

void VGraphicPath::AddArc(const VPoint& inCenter, double inRadiusX, double inRadiusY, double inStartDegrees,
                          double inEndDegrees, bool inClockwise)
{
    const double rx = std::max(0.0, inRadiusX), ry = std::max(0.0, inRadiusY);
    if (!std::isfinite(inStartDegrees) || !std::isfinite(inEndDegrees))
        return;
    double from = inStartDegrees * kDegrees;
    double to = inEndDegrees * kDegrees;
    // Clockwise on the page is the growing angle (y grows downwards); the
    // sweep is brought into one turn the right way round.
    const double turn = 2 * std::numbers::pi;
    // Clockwise from 350 to 10 degrees moves the end to 370, a sweep of 20; from 0 to 720 is cut
    // to one full turn. The other way, 0 to 90 becomes 0 to -270.
    if (inClockwise) {
        if (to < from)
            to += std::ceil((from - to) / turn) * turn;
        to = std::min(to, from + turn);
    } else {
        if (to > from)
            to -= std::ceil((to - from) / turn) * turn;
        to = std::max(to, from - turn);
    }
    const VPoint start{inCenter.x + rx * std::cos(from), inCenter.y + ry * std::sin(from)};
    // Joining an open figure with a line is what draws the straight sides between the corners in
    // AddRoundRect.
    if (fOpen)
        LineTo(start);
    else
        MoveTo(start);
    const double sweep = to - from;
    // The small subtraction keeps rounding from adding a fifth piece to a full turn. A sweep of
    // 100 degrees gives two pieces of 50, and equal angles still give one.
    const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    for (int i = 0; i < segments; ++i)
        ArcSegment(inCenter, rx, ry, from + sweep * i / segments, from + sweep * (i + 1) / segments);
}

void VGraphicPath::AddRect(const VRect& inRect)
{
    if (inRect.IsEmpty())
        return;
    MoveTo({inRect.x, inRect.y});
    LineTo({inRect.GetRight(), inRect.y});
    LineTo({inRect.GetRight(), inRect.GetBottom()});
    LineTo({inRect.x, inRect.GetBottom()});
    Close();
}

void VGraphicPath::AddOval(const VRect& inRect)
{
    if (inRect.IsEmpty())
        return;
    // Marking the figure as not open makes the arc begin with a move, so no line runs to the oval
    // from an unfinished figure.
    fOpen = false;
    AddArc({inRect.x + inRect.width / 2, inRect.y + inRect.height / 2}, inRect.width / 2, inRect.height / 2, 0, 360);
    Close();
}

void VGraphicPath::AddRoundRect(const VRect& inRect, double inOvalWidth, double inOvalHeight)
{
    if (inRect.IsEmpty())
        return;
    // The arguments are full corner ovals, halved into radii after clamping: 30 by 60 in a
    // rectangle 100 by 40 gives radii 15 and 20.
    const double rx = std::clamp(inOvalWidth, 0.0, inRect.width) / 2;
    const double ry = std::clamp(inOvalHeight, 0.0, inRect.height) / 2;
    if (rx <= 0 || ry <= 0) {
        AddRect(inRect);
        return;
    }
    fOpen = false;
    AddArc({inRect.GetRight() - rx, inRect.y + ry}, rx, ry, -90, 0);
    AddArc({inRect.GetRight() - rx, inRect.GetBottom() - ry}, rx, ry, 0, 90);
    AddArc({inRect.x + rx, inRect.GetBottom() - ry}, rx, ry, 90, 180);
    AddArc({inRect.x + rx, inRect.y + ry}, rx, ry, 180, 270);
    Close();
}

void VGraphicPath::AddPath(const VGraphicPath& inPath)
{
    fElements.insert(fElements.end(), inPath.fElements.begin(), inPath.fElements.end());
    fPoints.insert(fPoints.end(), inPath.fPoints.begin(), inPath.fPoints.end());
    // The pen state comes from the appended path, so later lines continue its last figure; an
    // empty path leaves the state alone.
    if (!inPath.fElements.empty()) {
        fOpen = inPath.fOpen;
        fHasCurrent = inPath.fHasCurrent;
        fStart = inPath.fStart;
        fCurrent = inPath.fCurrent;
    }
}

void VGraphicPath::Transform(const VAffineTransform& inTransform)
{
    for (VPoint& p : fPoints)
        p = inTransform.Apply(p);
    // The pen positions move too, or a line added after the transform would start from the old
    // place.
    fStart = inTransform.Apply(fStart);
    fCurrent = inTransform.Apply(fCurrent);
}

VRect VGraphicPath::GetBounds() const
{
    if (fPoints.empty())
        return {};
    double l = fPoints[0].x, t = fPoints[0].y, r = l, b = t;
    auto add = [&](const VPoint& p) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    };
    size_t index = 0;
    VPoint current;
    for (EElement e : fElements) {
        switch (e) {
            case EElement::kMoveTo:
            case EElement::kLineTo:
                current = fPoints[index++];
                add(current);
                break;
            case EElement::kCurveTo: {
                const VPoint& c1 = fPoints[index];
                const VPoint& c2 = fPoints[index + 1];
                const VPoint& end = fPoints[index + 2];
                index += 3;
                // The lambda sees current by reference, so current must stay at the curve's start
                // until both axes are done.
                auto at = [&](double tt) { add(CubicAt(current, c1, c2, end, tt)); };
                CubicExtremes(current.x, c1.x, c2.x, end.x, at);
                CubicExtremes(current.y, c1.y, c2.y, end.y, at);
                add(end);
                current = end;
                break;
            }
            // There is no need to go back to the figure's start, because LineTo and CurveTo record
            // a move after a close.
            case EElement::kClose: break;
        }
    }
    return {l, t, r - l, b - t};
}

}  // namespace ovak
