// Test support for tests that run processes of the interpreter: the task
// manager and the process table made once for the test program, and the
// process loop turned until no process is left, within a time limit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/ipc/VTask.h"

namespace interp_test {

// Registered by each test file that runs processes (the first to run sets
// them up; the others find them made).
class ProcessesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (ovak::V8ZTaskManager::Get() != nullptr)
            return;
        ASSERT_TRUE(ovak::VTaskMgr::Init());
        new ovak::V8ZTaskManager;
        ovak::initprocesses();
    }
};

// Whether every process ended within inMs milliseconds.
inline bool RunUntilIdle(int inMs = 10000)
{
    const int64_t deadline = ovak::VTaskMgr::GetMilliseconds() + inMs;
    while (ovak::HasActive8ZTasks() && ovak::VTaskMgr::GetMilliseconds() < deadline)
        ovak::scanprocess(true, true);
    ovak::scanprocess(false, true);
    return !ovak::HasActive8ZTasks();
}

}   // namespace interp_test
