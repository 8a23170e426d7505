// The pop-up menu of a form's pages that both form editors show from their
// page indicator: one item per page, 0 to the last, the current one
// checked.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"

namespace ovak {

// The page chosen in the menu shown at inWhere (global coordinates), or
// inCurrent when none was chosen.
int16_t ChoosePageFromMenu(int16_t inCurrent, int16_t inLast, const VPoint& inWhere);

}   // namespace ovak
