// The throttle of failed password attempts of the password commands: the
// third failure within 600 ticks (10 seconds) of the first waits 10 seconds
// before answering, and a new count starts (the failed-login schedule of
// platform/ipc/VLoginTempo.h, under one key of its own). Calls from the
// built-in dialogs are not counted. The wait yields to the other processes
// until the time has passed (a plain sleep would stop every cooperative
// process of the thread).
// Thread rule: any task (the schedule's table has its lock).
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/ipc/VLoginTempo.h"

class VDBLanguageContext;

namespace ovak {

class VChangePasswordTempo {
public:
    using Clock = VLoginTempo::Clock;
    using Yield = VLoginTempo::Yield;

    static void Failed(bool inIsDial8Z);
    static void Reset();
    // Tests replace the clock and the yield (null: the real ones) of the
    // one schedule.
    static void SetClockAndYield(Clock inClock, Yield inYield);

    static constexpr int32_t kWindowTicks = int32_t(VLoginTempo::kWindowTicks);
    static constexpr uint32_t kWaitTicks = VLoginTempo::kWaitTicks;   // 10,000 ms
};

// The application's user alias: the name the current-user command gives
// in place of the user's name while it is not empty. While a host database
// is open it keeps the alias (V8ZDatabase_application::SetUserAlias).
// inCaller: the language context that sets it (null: the current process's).
void SetApplicationUserAlias(const VString& inAlias, VDBLanguageContext* inCaller = nullptr);
VString GetApplicationUserAlias();

}   // namespace ovak
