// Test helpers for the task tests: a fixture that makes the test thread the
// main task, and tasks that serve their queue until they are killed.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/ipc/VTask.h"

namespace ovak::testing_ipc {

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VTaskMgr::Init()); }
    void TearDown() override
    {
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
        VMessage::SetStallLimit(30000);
    }
};

// A started task running inBody (default: serve the queue until killed).
inline VRefPtr<VTask> StartTask(ETaskStyle inStyle, std::function<int32_t(VTask*)> inBody = nullptr)
{
    VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, inStyle, nullptr));
    if (!inBody)
        inBody = [](VTask* self) {
            while (!self->IsDying())
                (void)VTask::WaitAndExecuteMessages(50);
            return 0;
        };
    task->SetRunFunction(std::move(inBody));
    EXPECT_TRUE(task->Run());
    return task;
}

// Serves the calling task's queue until the condition holds or the limit passes.
inline bool ServeUntil(const std::function<bool()>& inDone, int32_t inLimitMs = 5000)
{
    int64_t end = VTaskMgr::GetMilliseconds() + inLimitMs;
    while (!inDone()) {
        if (VTaskMgr::GetMilliseconds() > end)
            return false;
        (void)VTask::ExecuteMessagesWithTimeout(5, true);
    }
    return true;
}

// A message running a function object.
class FunctionMessage : public VMessage {
public:
    explicit FunctionMessage(std::function<void()> inFunction) : fFunction(std::move(inFunction)) {}

protected:
    void DoExecute() override { fFunction(); }

private:
    std::function<void()> fFunction;
};

}  // namespace ovak::testing_ipc
