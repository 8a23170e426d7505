// The form editors' entry-order arrow.
#include "formeditor/shared/detail/VEntryOrderArrow.h"

#include <cmath>

#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VGraphicPath.h"

namespace ovak {

void layouteditor_DrawEntryOrderArrow(VGraphicContext& ioContext, const VPoint& inA, const VPoint& inB,
                                      const VPoint& inTip)
{
    // theta is the direction from A to B in radians. Equal x is handled apart because the slope
    // would divide by zero; atan covers half the circle, so pi is added when A is right of B.
    double theta = 0;
    if (inA.x == inB.x)
        theta = inA.y > inB.y ? 4.712388 : 1.570796;
    else
        theta = std::atan((inB.y - inA.y) / (inB.x - inA.x)) + (inA.x > inB.x ? 3.14159 : 0);
    ioContext.SetLineWidth(2);
    ioContext.DrawLine(inA, inB);
    VGraphicPath head;
    head.MoveTo(inTip);
    // The barbs end 10 units from the tip, at theta plus 135 and 225 degrees: for theta 0, about 7
    // back and 7 to either side.
    head.LineTo(
        VPoint{inTip.x + 10 * std::cos(theta + 2.3561925) + 0.5, inTip.y + 10 * std::sin(theta + 2.3561925) + 0.5});
    head.LineTo(
        VPoint{inTip.x + 0.5 - 10 * std::cos(theta + 0.7853975), inTip.y + 0.5 - 10 * std::sin(theta + 0.7853975)});
    head.Close();
    ioContext.FillPath(head);
}

}   // namespace ovak
