// The rulers both form editors draw round the form: the bevelled face of a
// ruler or of the corner where they meet, the graduations in points,
// centimetres or inches at the zoom with their numbers, and the triangles
// of the markers.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VGraphicPath.h"

namespace ovak {

class VGraphicContext;

namespace rulers {

// The sizes of the horizontal ruler's band and of the vertical ruler's.
inline constexpr int16_t kRulerHeight = 16, kRulerWidth = 40;

enum : uint8_t { kUnit_Points = 0, kUnit_Centimeters = 1, kUnit_Inches = 2 };

struct Graduation {
    double step = 0;      // form units between ticks
    int labelEvery = 0;   // a number every that many ticks; 0: no graduation
    int multiplier = 1;   // the number of tick i: i * multiplier / divisor
    int divisor = 1;
    bool points = false;
};

// The graduation of a unit at the zoom, for a form printed at inResolution
// dots per inch (72 for a project form).
Graduation GraduationFor(uint8_t inUnit, double inZoom, int inResolution);

// The face and the bevel of a ruler or of the corner.
void DrawBevel(VGraphicContext& ioContext, const VRect& inRect);

// A ruler's face, frame, ticks and numbers; inOrigin is the screen position
// of the form's 0 along the ruler.
void DrawHorizontal(VGraphicContext& ioContext, const VRect& inRuler, double inOrigin, const Graduation& inGraduation,
                    double inZoom);
void DrawVertical(VGraphicContext& ioContext, const VRect& inRuler, double inOrigin, const Graduation& inGraduation,
                  double inZoom);

// A marker's triangle 10 wide and 5 high (pointing down) or 5 wide and 10
// high (pointing left), its top left corner at (inX, inY).
VGraphicPath Triangle(double inX, double inY, bool inPointingDown);

}   // namespace rulers

}   // namespace ovak
