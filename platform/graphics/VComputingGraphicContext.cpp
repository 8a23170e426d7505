// The computing context: every drawing becomes the device rectangle it
// would touch (outlines widened by half the line width, square caps and
// miter corners of paths allowed for), cut to the clip and added to the bounds.
#include "platform/graphics/VComputingGraphicContext.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace ovak {

namespace {

VRect Union(const VRect& a, const VRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.GetRight(), b.GetRight()) - l, std::max(a.GetBottom(), b.GetBottom()) - t};
}

}  // namespace

void VComputingGraphicContext::ResetBounds()
{
    fBounds = {};
    fTouchCount = 0;
}

double VComputingGraphicContext::HalfLineWidthInDevice() const
{
    // The farthest the pen reaches from the outline under the transform.
    const VAffineTransform& t = GetTransform();
    const double stretch = std::max(std::hypot(t.scaleX, t.shearY), std::hypot(t.shearX, t.scaleY));
    return GetLineWidth() / 2 * stretch;
}

void VComputingGraphicContext::Touch(const VRect& inDeviceBounds, double inReach)
{
    VRect touched = inDeviceBounds;
    if (inReach > 0)
        touched = {touched.x - inReach, touched.y - inReach, touched.width + 2 * inReach, touched.height + 2 * inReach};
    if (touched.IsEmpty())
        return;
    if (const std::optional<VRegion>& clip = GetClip()) {
        VRegion cut(touched);
        cut.Intersect(*clip);
        if (cut.IsEmpty())
            return;
        touched = cut.GetBounds();
    }
    fBounds = Union(fBounds, touched);
    ++fTouchCount;
}

void VComputingGraphicContext::DoShape(Shape, bool inFill, const VRect& inRect, double, double)
{
    // The frame of a rectangle, oval or round rectangle stays within half
    // the line width of the shape's box.
    if (inFill)
        Touch(GetTransform().Apply(inRect), 0);
    else if (GetLineWidth() > 0)
        Touch(GetTransform().Apply(inRect), HalfLineWidthInDevice());
}

void VComputingGraphicContext::DoLine(const VPoint& inFrom, const VPoint& inTo)
{
    if (GetLineWidth() <= 0)
        return;
    const VPoint a = GetTransform().Apply(inFrom), b = GetTransform().Apply(inTo);
    const double l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    // A square cap reaches out along the line too.
    const double reach = HalfLineWidthInDevice() * (GetLineCap() == ELineCap::kSquare ? std::numbers::sqrt2 : 1);
    Touch({l, t, std::max(a.x, b.x) - l, std::max(a.y, b.y) - t}, reach);
}

void VComputingGraphicContext::DoDrawSurface(_cairo_surface*, const VRect&, const VRect& inDest, double)
{
    Touch(GetTransform().Apply(inDest), 0);
}

void VComputingGraphicContext::DoPath(const VGraphicPath& inPath, bool inFill, EFillRule)
{
    VGraphicPath device = inPath;
    device.Transform(GetTransform());
    if (inFill) {
        Touch(device.GetBounds(), 0);
        return;
    }
    if (GetLineWidth() <= 0)
        return;
    // Sharp miter corners of a path may reach out up to the miter limit
    // (cairo's 10 line widths); square caps by the diagonal of the pen.
    double reach = HalfLineWidthInDevice();
    if (GetLineJoin() == ELineJoin::kMiter)
        reach *= 10;
    else if (GetLineCap() == ELineCap::kSquare)
        reach *= std::numbers::sqrt2;
    Touch(device.GetBounds(), reach);
}

VGraphicContext* VGraphicContext::CreateForComputingMetrics(int32_t inKind)
{
    (void)inKind;
    return new (std::nothrow) VComputingGraphicContext();
}

}  // namespace ovak
