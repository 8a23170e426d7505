// A pattern to fill or stroke with instead of a plain colour: a linear
// gradient (along a line from a start to an end point) or a radial one
// (between two circles), through colour stops. Its coordinates are in the
// user space of the drawing that uses it; beyond its ends the end colours
// go on. The cairo form of the pattern is built once, with the pattern.
// Thread rule: counted; build it on one task, then draw with it on one
// task at a time (as the contexts it is set on).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/graphics/VColor.h"
#include "platform/graphics/VGeometry.h"
#include "platform/core/VRefPtr.h"

struct _cairo_pattern;

namespace ovak {

class VGraphicPattern : public VObject, public IRefCountable {
public:
    enum class EKind : uint8_t { kLinearGradient, kRadialGradient };

    struct Stop {
        double offset = 0;   // 0 (start) to 1 (end)
        VColor color;
        bool operator==(const Stop&) const = default;
    };

    static VRefPtr<VGraphicPattern> CreateLinearGradient(const VPoint& inStart, const VPoint& inEnd);
    // From the circle about inStartCenter to the one about inEndCenter;
    // negative radii count as 0.
    static VRefPtr<VGraphicPattern> CreateRadialGradient(const VPoint& inStartCenter, double inStartRadius,
                                                         const VPoint& inEndCenter, double inEndRadius);
    ~VGraphicPattern() override;
    VGraphicPattern(const VGraphicPattern&) = delete;
    VGraphicPattern& operator=(const VGraphicPattern&) = delete;

    // Stops are kept in the order added (offsets clamped to 0..1); stops at
    // one offset give a sharp edge. Without stops the pattern is
    // transparent.
    void AddColorStop(double inOffset, const VColor& inColor);

    EKind GetKind() const { return fKind; }
    VPoint GetStart() const { return fStart; }
    VPoint GetEnd() const { return fEnd; }
    double GetStartRadius() const { return fStartRadius; }
    double GetEndRadius() const { return fEndRadius; }
    const std::vector<Stop>& GetStops() const { return fStops; }

    // The cairo pattern (owned by this object); null when cairo could not
    // make it.
    _cairo_pattern* GetCairoPattern() const { return fCairo; }

private:
    VGraphicPattern(EKind inKind, const VPoint& inStart, double inStartRadius, const VPoint& inEnd, double inEndRadius);

    EKind fKind;
    VPoint fStart;
    VPoint fEnd;
    double fStartRadius = 0;
    double fEndRadius = 0;
    std::vector<Stop> fStops;
    _cairo_pattern* fCairo = nullptr;
};

}   // namespace ovak
