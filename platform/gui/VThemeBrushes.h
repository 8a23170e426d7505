// The theme brushes of the flat look as one table: the colours the
// platform's appearance services would give for a brush number (-3 the
// primary highlight, 1 the active dialog background, 2 the inactive one).
// Thread rule: a constant table, any task.
#pragma once

#include "platform/graphics/VColor.h"

namespace ovak {

// False, the colour left alone, for a brush the table does not hold.
[[nodiscard]] bool GetThemeBrushColor(int inBrush, VColor& outColor);

}  // namespace ovak
