// Test support shared by the client/server tests that run processes: turns
// the process loop until no process is left, within a time limit.
#pragma once

#include <cstdint>

#include "interpreter/V8ZProcesses.h"
#include "interpreter/V8ZTask.h"
#include "platform/ipc/VTask.h"

namespace cstest {

// Whether every process ended within inMs milliseconds.
inline bool RunUntilIdle(int inMs = 10000)
{
    const int64_t deadline = ovak::VTaskMgr::GetMilliseconds() + inMs;
    while (ovak::HasActive8ZTasks() && ovak::VTaskMgr::GetMilliseconds() < deadline)
        ovak::scanprocess(true, true);
    ovak::scanprocess(false, true);
    return !ovak::HasActive8ZTasks();
}

}   // namespace cstest
