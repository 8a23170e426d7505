// The entry-order arrow the form editors draw: a shaft from A to B and a
// head with its tip at T, its back corners 10 pixels from the tip at 135
// degrees either side of the direction, in the context's colours. The
// angle constants are the editors' own (not the exact multiples of pi).
// Thread rule: the task that paints.
#pragma once

#include "platform/graphics/VGeometry.h"

namespace ovak {

class VGraphicContext;

void layouteditor_DrawEntryOrderArrow(VGraphicContext& ioContext, const VPoint& inA, const VPoint& inB,
                                      const VPoint& inTip);

}   // namespace ovak
