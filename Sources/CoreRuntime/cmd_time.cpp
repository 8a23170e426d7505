// The clock commands of the language: the tick counter (sixtieths of a
// second) and the millisecond counter. Both read steady clocks, so they
// serve to measure elapsed times; they wrap as longints.
#include <cstdint>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/gui/VTickClock.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

// The toolbox tick counter, the one that stamps events.
void do_TickCount(runtime8zLink* inLink) { returnLong(inLink, int32_t(VTickClock::GetTicks())); }

// The millisecond counter the tasks use for their time-outs.
void do_MilliSeconds(runtime8zLink* inLink)
{
    returnLong(inLink, int32_t(uint32_t(uint64_t(VTaskMgr::GetMilliseconds()))));
}

}  // namespace

namespace coreruntime {

void InstallCommands_time()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_TickCount, &do_TickCount},
        {kCmd_MilliSeconds, &do_MilliSeconds},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
