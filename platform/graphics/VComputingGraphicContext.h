// A graphic context that draws nothing and keeps the bounds of what it
// would have drawn: the union of the device rectangles touched by fills,
// frames (with half the line width around the outline), lines, paths and
// images, each cut to the clip. Layout code measures a drawing with it.
// Thread rule: as every graphic context, one task at a time.
#pragma once

#include <cstdint>

#include "platform/graphics/VGraphicContext.h"

namespace ovak {

class VComputingGraphicContext : public VGraphicContext {
public:
    // The union of the rectangles touched so far; empty (all zero) when
    // nothing was touched.
    VRect GetBounds() const { return fBounds; }
    // How many drawing operations touched something.
    int32_t GetTouchCount() const { return fTouchCount; }
    void ResetBounds();

protected:
    void DoClip(const VRegion&) override {}
    void DoShape(Shape inShape, bool inFill, const VRect& inRect, double inOvalWidth, double inOvalHeight) override;
    void DoLine(const VPoint& inFrom, const VPoint& inTo) override;
    void DoDrawSurface(_cairo_surface* inSurface, const VRect& inSource, const VRect& inDest, double inAlpha) override;
    void DoPath(const VGraphicPath& inPath, bool inFill, EFillRule inRule) override;

private:
    // Adds the device rectangle, widened by inReach on each side, cut to
    // the clip.
    void Touch(const VRect& inDeviceBounds, double inReach);
    double HalfLineWidthInDevice() const;

    VRect fBounds;
    int32_t fTouchCount = 0;
};

}  // namespace ovak
