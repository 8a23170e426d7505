// The command filter of the debug log: a shared pointer swapped atomically,
// so that replacing it never frees a filter another task still reads.
#include "interpreter/VDebugLogger.h"

#include <atomic>

namespace {

std::shared_ptr<const VDebugLogger::CommandSet> sCommandsToLog;

}  // namespace

std::shared_ptr<const VDebugLogger::CommandSet> VDebugLogger::GetCommandsToLog()
{
    return std::atomic_load(&sCommandsToLog);
}

void VDebugLogger::SetCommandsToLog(std::shared_ptr<const CommandSet> inCommands)
{
    std::atomic_store(&sCommandsToLog, std::move(inCommands));
}

bool VDebugLogger::IsCommandLogged(int32_t inCommand)
{
    const std::shared_ptr<const CommandSet> filter = GetCommandsToLog();
    return filter == nullptr || filter->count(inCommand) != 0;
}
