// A check the main task runs in its main-loop passes of the scheduler, at
// most once every inMinTicks ticks (the backup scheduler's periodic check).
#pragma once

#include <cstdint>

namespace ovak {

// Null removes the check.
void interp_SetPeriodicCheck(void (*inCheck)(), int32_t inMinTicks);

}   // namespace ovak
