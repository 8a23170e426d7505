// The affine transform: rotation matrices (exact at quarter turns),
// bounding rectangles of transformed rectangles, products and inverses.
#include "platform/graphics/VAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovak {

VAffineTransform VAffineTransform::MakeRotation(double inDegrees)
{
    // Whole quarter turns are exact, so that rectangles turned by them stay
    // rectangles without rounding noise.
    double turns = std::fmod(inDegrees, 360.0);
    // fmod keeps the sign of the angle, so -90 stays -90 here and becomes 270, which the exact
    // cases below then catch.
    if (turns < 0)
        turns += 360;
    double c, s;
    if (turns == 0) {
        c = 1, s = 0;
    } else if (turns == 90) {
        c = 0, s = 1;
    } else if (turns == 180) {
        c = -1, s = 0;
    } else if (turns == 270) {
        c = 0, s = -1;
    } else {
        const double radians = inDegrees * std::numbers::pi / 180;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    // In field order: both scales, no translation, then shearX = -s and shearY = s. At 90 degrees
    // (1, 0) goes to (0, 1), clockwise where y grows downwards.
    return {c, c, 0, 0, -s, s};
}

VRect VAffineTransform::Apply(const VRect& inRect) const
{
    const VPoint corners[] = {Apply(VPoint{inRect.x, inRect.y}), Apply(VPoint{inRect.GetRight(), inRect.y}),
                              Apply(VPoint{inRect.x, inRect.GetBottom()}),
                              Apply(VPoint{inRect.GetRight(), inRect.GetBottom()})};
    // The bounds start from a real corner; starting from zero would stretch them to the origin.
    double l = corners[0].x, t = corners[0].y, r = l, b = t;
    for (const VPoint& p : corners) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return {l, t, r - l, b - t};
}

bool VAffineTransform::Invert()
{
    const double det = GetDeterminant();
    // A scale of 0 on one axis gives 0 here; overflowed or NaN fields give a determinant that is
    // not finite.
    if (det == 0 || !std::isfinite(det))
        return false;
    VAffineTransform inv;
    inv.scaleX = scaleY / det;
    inv.shearX = -shearX / det;
    inv.shearY = -shearY / det;
    inv.scaleY = scaleX / det;
    // The old translation goes through the inverted matrix, so the four fields above must be set
    // first. Scale 2 with translation 10 inverts to scale 0.5 and translation -5.
    inv.translateX = -(inv.scaleX * translateX + inv.shearX * translateY);
    inv.translateY = -(inv.shearY * translateX + inv.scaleY * translateY);
    *this = inv;
    return true;
}

void VAffineTransform::Multiply(const VAffineTransform& inOther, EOrder inOrder)
{
    // first acts, then second: second(first(p)).
    const VAffineTransform& first = inOrder == EOrder::kPrepend ? inOther : *this;
    const VAffineTransform& second = inOrder == EOrder::kPrepend ? *this : inOther;
    // Built apart because first or second refers to this object, whose fields are read until the
    // last line.
    VAffineTransform r;
    r.scaleX = second.scaleX * first.scaleX + second.shearX * first.shearY;
    r.shearX = second.scaleX * first.shearX + second.shearX * first.scaleY;
    r.shearY = second.shearY * first.scaleX + second.scaleY * first.shearY;
    r.scaleY = second.shearY * first.shearX + second.scaleY * first.scaleY;
    // The first translation passes through the second matrix: a move by 10, then a scale by 2,
    // moves by 20.
    r.translateX = second.scaleX * first.translateX + second.shearX * first.translateY + second.translateX;
    r.translateY = second.shearY * first.translateX + second.scaleY * first.translateY + second.translateY;
    *this = r;
}

void VAffineTransform::RotateAt(double inDegrees, const VPoint& inCenter, EOrder inOrder)
{
    // Each product prepends, so the last one acts first: centre to origin, turn, back. Around (10,
    // 0) by 90 degrees, (20, 0) becomes (10, 0), (0, 10), then (10, 10).
    VAffineTransform about = MakeTranslation(inCenter.x, inCenter.y);
    about.Multiply(MakeRotation(inDegrees));
    about.Multiply(MakeTranslation(-inCenter.x, -inCenter.y));
    Multiply(about, inOrder);
}

}  // namespace ovak
