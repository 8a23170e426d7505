// The system services a control needs while it follows the mouse: the
// tick count (1/60 s, from the tick clock), the double-click interval in
// ticks (the window manager's setting, 30 unless the application sets
// another) and a short pause of the calling task; and the names of the
// machine and of the operating-system user, for the records that say who
// did something where.
// Thread rule: any task; the pause blocks only the caller.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {

class VSystem {
public:
    static uint32_t GetCurrentTicks();
    static uint32_t GetDoubleClicTicks();
    // Pauses the calling task for inMilliseconds (nothing for 0 or less).
    static void Delay(int32_t inMilliseconds);
    // The ticks from inThen to inNow, counted modulo 2^32 so that a clock
    // that wrapped round between the two gives the small real difference.
    static uint32_t TicksSince(uint32_t inThen, uint32_t inNow) { return inNow - inThen; }
    // The login name of the operating-system user; empty when unknown.
    static void GetLoginUserName(VString& outName);
    // The machine's name; empty when unknown.
    static void GetHostName(VString& outName);
};

}   // namespace ovak
