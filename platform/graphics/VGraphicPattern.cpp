// Gradient patterns: the cairo linear or radial pattern made at creation,
// padded at its ends, its colour stops added as they come.
#include "platform/graphics/detail/VGraphicPattern.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ovak {

// Wraps one cairo gradient whose geometry is fixed at creation and whose colour stops come later.
// Both factories go through this constructor, the radial one after cleaning its radii. Each stop
// is kept in fStops and also passed to cairo, so list and pattern stay in step. When cairo refuses
// the pattern, fCairo is not set here, and later code tests it for null.
VGraphicPattern::VGraphicPattern(EKind inKind, const VPoint& inStart, double inStartRadius, const VPoint& inEnd,
                                 double inEndRadius)
    : fKind(inKind), fStart(inStart), fEnd(inEnd), fStartRadius(inStartRadius), fEndRadius(inEndRadius)
{
    cairo_pattern_t* p = inKind == EKind::kLinearGradient
                             ? cairo_pattern_create_linear(inStart.x, inStart.y, inEnd.x, inEnd.y)
                             : cairo_pattern_create_radial(inStart.x, inStart.y, inStartRadius, inEnd.x, inEnd.y,
                                                           inEndRadius);
    // cairo reports a failed creation through a pattern in an error state, not through null, so
    // the status has to be asked.
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return;
    }
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    fCairo = p;
}

VGraphicPattern::~VGraphicPattern()
{
    if (fCairo != nullptr)
        cairo_pattern_destroy(fCairo);
}

VRefPtr<VGraphicPattern> VGraphicPattern::CreateLinearGradient(const VPoint& inStart, const VPoint& inEnd)
{
    return VRefPtr<VGraphicPattern>(new VGraphicPattern(EKind::kLinearGradient, inStart, 0, inEnd, 0), false);
}

VRefPtr<VGraphicPattern> VGraphicPattern::CreateRadialGradient(const VPoint& inStartCenter, double inStartRadius,
                                                               const VPoint& inEndCenter, double inEndRadius)
{
    // Negative, infinite and NaN radii become 0; std::max alone would let infinity through.
    auto radius = [](double r) { return std::isfinite(r) ? std::max(0.0, r) : 0.0; };
    return VRefPtr<VGraphicPattern>(new VGraphicPattern(EKind::kRadialGradient, inStartCenter, radius(inStartRadius),
                                                        inEndCenter, radius(inEndRadius)),
                                    false);
}

void VGraphicPattern::AddColorStop(double inOffset, const VColor& inColor)
{
    // An offset of 1.5 is clamped to 1, but NaN and both infinities go to 0.
    const double offset = std::isfinite(inOffset) ? std::clamp(inOffset, 0.0, 1.0) : 0.0;
    fStops.push_back({offset, inColor});
    // cairo takes channels from 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
    if (fCairo != nullptr)
        cairo_pattern_add_color_stop_rgba(fCairo, offset, inColor.GetRed() / 255.0, inColor.GetGreen() / 255.0,
                                          inColor.GetBlue() / 255.0, inColor.GetAlpha() / 255.0);
}

}  // namespace ovak
