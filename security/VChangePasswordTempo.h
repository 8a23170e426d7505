// The throttle of failed password attempts: the third failure within 600
// ticks (10 seconds) of the first waits 10 seconds before answering, and a
// new count starts. Calls from the built-in dialogs are not counted. The wait
// yields to the other processes until the time has passed (a plain sleep
// would stop every cooperative process of the thread).
// Thread rule: any task; the count and the first failure's time are atomic.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {

class VChangePasswordTempo {
public:
    using Clock = uint32_t (*)();   // ticks (1/60 s)
    using Yield = void (*)();       // one step of the wait; gives way to other processes

    static void Failed(bool inIsDial8Z);
    static void Reset();
    // Tests replace the clock and the yield (null: the real ones).
    static void SetClockAndYield(Clock inClock, Yield inYield);

    static constexpr int32_t kWindowTicks = 600;
    static constexpr uint32_t kWaitTicks = 600;   // 10,000 ms
};

// The application's user alias: the name the current-user command gives
// in place of the user's name while it is not empty. While a host database
// is open it keeps the alias (V8ZDatabase_application::SetUserAlias).
// inCaller: the language context that sets it (null: the current process's).
void SetApplicationUserAlias(const VString& inAlias, VDBLanguageContext* inCaller = nullptr);
VString GetApplicationUserAlias();

}   // namespace ovak
