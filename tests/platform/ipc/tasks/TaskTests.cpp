// Tasks as threads: life cycle, current task, error stacks, kill and sleep,
// the main task's system event wait.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <time.h>

#include "platform/ipc/VSliceWatch.h"
#include "platform/ipc/VTask.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;
using testing_ipc::TaskTest;

class TaskLifeTest : public TaskTest {};

TEST_F(TaskLifeTest, InitMakesTheCallerTheMainTask)
{
    EXPECT_FALSE(VTaskMgr::Init());   // only once
    ASSERT_NE(VTask::GetMain(), nullptr);
    EXPECT_EQ(VTask::GetCurrent(), VTask::GetMain());
    EXPECT_TRUE(VTask::IsCurrentMain());
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
    EXPECT_NE(VTaskMgr::GetCurrentTaskID(), NULL_TASK_ID);
    std::thread foreign([] {
        EXPECT_EQ(VTask::GetCurrent(), nullptr);
        EXPECT_EQ(VTaskMgr::GetCurrentTaskID(), NULL_TASK_ID);
        EXPECT_FALSE(VTask::IsCurrentMain());
    });
    foreign.join();
}

TEST_F(TaskLifeTest, TaskRunsOnItsOwnThreadAndEnds)
{
    std::atomic<VTask*> seen{nullptr};
    std::atomic<int32_t> state{-1};
    VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 256 * 1024, eTaskStylePreemptive, nullptr));
    task->SetName(VString("worker"));
    task->SetKindData(42);
    EXPECT_EQ(task->GetState(), TS_CREATED);
    task->SetRunFunction([&](VTask* self) {
        seen.store(VTask::GetCurrent());
        state.store(self->GetState());
        return 0;
    });
    ASSERT_TRUE(task->Run());
    ASSERT_TRUE(task->WaitForDeath(5000));
    EXPECT_EQ(seen.load(), task.Get());
    EXPECT_EQ(state.load(), TS_RUNNING);
    EXPECT_EQ(task->GetState(), TS_DEAD);
    EXPECT_EQ(task->GetKindData(), 42);
    VString name;
    task->GetName(name);
    EXPECT_EQ(name.ToStdString(), "worker");
    EXPECT_EQ(VTaskMgr::RetainTaskByID(task->GetID()), nullptr);   // ended tasks are not found

    size_t depth = VErrorContext::Current().GetDepth();
    EXPECT_FALSE(task->Run());   // a task runs once
    EXPECT_EQ(VErrorContext::Current().GetLastErrorCode(), VE_TASK_ALREADY_STARTED);
    VErrorContext::Current().TruncateTo(depth);
}

// The last release of an ended task gives its thread to be joined
// elsewhere: it returns while that thread is still ending.
std::atomic<bool> gThreadEnding{false};
std::atomic<bool> gLetThreadEnd{false};
struct SlowThreadEnd {
    ~SlowThreadEnd()
    {
        gThreadEnding.store(true);
        while (!gLetThreadEnd.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(TaskLifeTest, TheLastReleaseOfAnEndedTaskDoesNotWaitForItsThread)
{
    VRefPtr<VTask> task = StartTask(eTaskStylePreemptive, [](VTask*) {
        thread_local SlowThreadEnd slow;
        (void)&slow;
        return 0;
    });
    ASSERT_TRUE(task->WaitForDeath(5000));
    // The thread has let go of the task when its own end begins.
    for (int i = 0; i < 5000 && !gThreadEnding.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gThreadEnding.load());
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        task = nullptr;
        released.store(true);
    });
    for (int i = 0; i < 5000 && !released.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(released.load());
    gLetThreadEnd.store(true);
    releaser.join();
}

TEST_F(TaskLifeTest, RunningTaskIsFoundByIdAndCounted)
{
    VRefPtr<VTask> task = StartTask(eTaskStyleCooperative);
    VTask* found = VTaskMgr::RetainTaskByID(task->GetID());
    ASSERT_EQ(found, task.Get());
    found->Release();
    EXPECT_EQ(VTaskMgr::GetTaskCount(false), 1);
    EXPECT_EQ(VTaskMgr::GetTaskCount(true), 2);
    task->Kill();
    EXPECT_TRUE(task->IsDying());
    ASSERT_TRUE(task->WaitForDeath(5000));
    EXPECT_EQ(VTaskMgr::GetTaskCount(false), 0);
}

TEST_F(TaskLifeTest, KillEndsASleepAndAKillBeforeTheStartEndsTheTask)
{
    VRefPtr<VTask> sleeper = StartTask(eTaskStylePreemptive, [](VTask*) {
        VTask::Sleep(600000);
        return 0;
    });
    VTask::Sleep(20);
    sleeper->Kill();
    EXPECT_TRUE(sleeper->WaitForDeath(5000));

    VRefPtr<VTask> never = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    never->Kill();
    EXPECT_TRUE(never->IsDead());
    size_t depth = VErrorContext::Current().GetDepth();
    EXPECT_FALSE(never->Run());
    VErrorContext::Current().TruncateTo(depth);
}

TEST_F(TaskLifeTest, WaitForDeathWithDeadlineReportsATaskThatIgnoresTheKill)
{
    std::atomic<bool> stop{false};
    VRefPtr<VTask> stubborn = StartTask(eTaskStylePreemptive, [&](VTask*) {
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    });
    stubborn->Kill();
    EXPECT_FALSE(stubborn->WaitForDeath(50));
    EXPECT_FALSE(VTaskMgr::KillAllTasks(50));
    stop.store(true);
    EXPECT_TRUE(stubborn->WaitForDeath(5000));
}

TEST_F(TaskLifeTest, EachTaskHasItsOwnErrorStack)
{
    VErrorContext::Current().Clear();
    std::atomic<size_t> inside{0};
    VRefPtr<VTask> task = StartTask(eTaskStylePreemptive, [&](VTask*) {
        vThrowError(VE_INVALID_PARAMETER);
        inside.store(VErrorContext::Current().GetCount());
        return 0;
    });
    ASSERT_TRUE(task->WaitForDeath(5000));
    EXPECT_EQ(inside.load(), 1u);
    EXPECT_TRUE(VErrorContext::Current().IsEmpty());
}

TEST_F(TaskLifeTest, AnExceptionInATaskBodyEndsOnlyThatTask)
{
    VRefPtr<VTask> task = StartTask(eTaskStylePreemptive, [](VTask*) -> int32_t { throw std::bad_alloc(); });
    EXPECT_TRUE(task->WaitForDeath(5000));
    EXPECT_TRUE(task->IsDead());
}

TEST_F(TaskLifeTest, SystemEventWaitIsWokenFromAnotherTask)
{
    EXPECT_GE(VTaskMgr::GetSystemEventFD(), 0);
    EXPECT_FALSE(VTaskMgr::WaitForSystemEvent(0));
    VRefPtr<VTask> waker = StartTask(eTaskStylePreemptive, [](VTask*) {
        VTask::Sleep(20);
        VTaskMgr::WakeUpSystemEventPolling();
        return 0;
    });
    EXPECT_TRUE(VTaskMgr::WaitForSystemEvent(10000));
    EXPECT_FALSE(VTaskMgr::WaitForSystemEvent(0));   // drained
    EXPECT_TRUE(waker->WaitForDeath(5000));
}

TEST(TaskClock, IsBeforeAgreesWithTheSteadyClock)
{
    // Deadlines well past and well ahead, whichever clock answers, and the
    // ends of the range.
    const int64_t now = VTaskMgr::GetMilliseconds();
    EXPECT_FALSE(VTaskMgr::IsBefore(now - 60000));
    EXPECT_FALSE(VTaskMgr::IsBefore(now));
    EXPECT_FALSE(VTaskMgr::IsBefore(0));
    EXPECT_FALSE(VTaskMgr::IsBefore(INT64_MIN));
    EXPECT_TRUE(VTaskMgr::IsBefore(now + 60000));
    EXPECT_TRUE(VTaskMgr::IsBefore(INT64_MAX));
    // Near deadlines: never false before the steady clock reaches them,
    // false soon after (the coarse clock learns its lag from the precise
    // one), deadline after deadline.
    for (int round = 0; round < 20; ++round) {
        const int64_t soon = VTaskMgr::GetMilliseconds() + 3;
        // A false answer must come from a clock that reached the deadline
        // (the test itself may be descheduled between two reads).
        while (VTaskMgr::GetMilliseconds() < soon - 1)
            if (!VTaskMgr::IsBefore(soon)) {
                ASSERT_GE(VTaskMgr::GetMilliseconds(), soon) << round;
            }
        while (VTaskMgr::GetMilliseconds() < soon)
            std::this_thread::yield();
        const int64_t limit = soon + 1000;
        while (VTaskMgr::IsBefore(soon) && VTaskMgr::GetMilliseconds() < limit)
            std::this_thread::yield();
        EXPECT_FALSE(VTaskMgr::IsBefore(soon)) << round;
    }
}

TEST(SliceWatch, AnArmedSliceIsOverOnlyOnceTheSteadyClockReachesItsEnd)
{
    // A deadline already passed is over at once; each new slice runs
    // again, is never over before its end, and is over soon after it (the
    // watcher's wake-up; the bound only keeps a broken watcher from hanging).
    VSliceWatch::Arm(VTaskMgr::GetMilliseconds() - 1);
    EXPECT_TRUE(VSliceWatch::IsOver());
    for (int round = 0; round < 10; ++round) {
        const int64_t end = VTaskMgr::GetMilliseconds() + 2 + round % 3;
        VSliceWatch::Arm(end);
        const int64_t limit = end + 10000;
        while (!VSliceWatch::IsOver() && VTaskMgr::GetMilliseconds() < limit)
            std::this_thread::yield();
        ASSERT_TRUE(VSliceWatch::IsOver()) << round;
        EXPECT_GE(VTaskMgr::GetMilliseconds(), end) << round;
    }
    // A slice armed while a longer one runs ends at its own deadline, and a
    // far one stays running.
    VSliceWatch::Arm(VTaskMgr::GetMilliseconds() + 60000);
    const int64_t shorter = VTaskMgr::GetMilliseconds() + 2;
    VSliceWatch::Arm(shorter);
    while (!VSliceWatch::IsOver() && VTaskMgr::GetMilliseconds() < shorter + 10000)
        std::this_thread::yield();
    EXPECT_TRUE(VSliceWatch::IsOver());
    EXPECT_GE(VTaskMgr::GetMilliseconds(), shorter);
    VSliceWatch::Arm(INT64_MAX);
    EXPECT_FALSE(VSliceWatch::IsOver());
    VSliceWatch::Arm(0);
    EXPECT_TRUE(VSliceWatch::IsOver());
}

TEST(TaskManagerAbsent, NoManagerMeansNoCurrentTask)
{
    EXPECT_EQ(VTaskMgr::Get(), nullptr);
    EXPECT_EQ(VTask::GetCurrent(), nullptr);
    EXPECT_TRUE(VTaskMgr::DeInit());
}

// The task list and its stamp, processor times and request stamps: what
// the server monitor reads of each task.
class TaskObservationTest : public TaskTest {};

TEST_F(TaskObservationTest, TheListAndItsStampFollowStartsAndEnds)
{
    std::vector<VRefPtr<VTask>> tasks;
    VTaskMgr::GetTasks(tasks);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].Get(), VTask::GetMain());

    const uint32_t before = VTaskMgr::GetStamp();
    VRefPtr<VTask> a = StartTask(eTaskStylePreemptive);
    VRefPtr<VTask> b = StartTask(eTaskStyleCooperative);
    const uint32_t started = VTaskMgr::GetStamp();
    EXPECT_NE(started, before);
    VTaskMgr::GetTasks(tasks);
    EXPECT_EQ(tasks.size(), 3u);
    EXPECT_EQ(VIndex(tasks.size()), VTaskMgr::GetTaskCount(true));
    EXPECT_EQ(VTaskMgr::GetStamp(), started);   // reading moves nothing

    a->Kill();
    ASSERT_TRUE(a->WaitForDeath(5000));
    const uint32_t ended = VTaskMgr::GetStamp();
    EXPECT_NE(ended, started);
    VTaskMgr::GetTasks(tasks);
    ASSERT_EQ(tasks.size(), 2u);
    for (const auto& task : tasks)
        EXPECT_NE(task.Get(), a.Get());
    b->Kill();
    ASSERT_TRUE(b->WaitForDeath(5000));
    EXPECT_NE(VTaskMgr::GetStamp(), ended);
}

TEST_F(TaskObservationTest, ProcessorTimesAreTheThreadsOwn)
{
    // A task that spins for about 300 ms of processor time beside one that
    // sleeps: the spinner's times grow, the sleeper's stay near zero.
    std::atomic<bool> spun{false};
    VRefPtr<VTask> spinner = StartTask(eTaskStylePreemptive, [&](VTask* self) {
        timespec start{}, now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        volatile uint64_t sink = 0;
        do {
            for (int i = 0; i < 100000; ++i)
                sink = sink + uint64_t(i);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 < 300);
        spun.store(true);
        while (!self->IsDying())
            (void)VTask::WaitAndExecuteMessages(20);
        return 0;
    });
    VRefPtr<VTask> sleeper = StartTask(eTaskStylePreemptive);
    ASSERT_TRUE(testing_ipc::ServeUntil([&] { return spun.load(); }, 20000));

    double user = -1, system = -1;
    ASSERT_TRUE(spinner->GetCPUTimes(user, system));
    // Clock ticks are 1/100 s: allow a tick or two of rounding.
    EXPECT_GE(user + system, 0.25);
    EXPECT_LT(user + system, 5.0);
    EXPECT_GE(system, 0.0);
    ASSERT_TRUE(sleeper->GetCPUTimes(user, system));
    EXPECT_LT(user + system, 0.2);
    ASSERT_TRUE(VTask::GetMain()->GetCPUTimes(user, system));

    spinner->Kill();
    ASSERT_TRUE(spinner->WaitForDeath(5000));
    EXPECT_FALSE(spinner->GetCPUTimes(user, system));   // an ended thread has no times
    EXPECT_EQ(user + system, 0.0);
    VRefPtr<VTask> never = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    EXPECT_FALSE(never->GetCPUTimes(user, system));
    sleeper->Kill();
    ASSERT_TRUE(sleeper->WaitForDeath(5000));
}

TEST_F(TaskObservationTest, RequestStampMovesOnlyForItsTask)
{
    std::atomic<int> step{0};
    VRefPtr<VTask> server = StartTask(eTaskStylePreemptive, [&](VTask* self) {
        for (int i = 0; i < 3; ++i)
            VTask::BumpCurrentRequestStamp();
        step.store(1);
        while (!self->IsDying())
            (void)VTask::WaitAndExecuteMessages(20);
        return 0;
    });
    VRefPtr<VTask> other = StartTask(eTaskStylePreemptive);
    ASSERT_TRUE(testing_ipc::ServeUntil([&] { return step.load() == 1; }));
    EXPECT_EQ(server->GetRequestStamp(), 3u);
    EXPECT_EQ(other->GetRequestStamp(), 0u);
    std::thread foreign([] { VTask::BumpCurrentRequestStamp(); });   // not a task: nothing
    foreign.join();
    EXPECT_EQ(other->GetRequestStamp(), 0u);
    server->BumpRequestStamp();   // from another task too
    EXPECT_EQ(server->GetRequestStamp(), 4u);
    server->Kill();
    other->Kill();
    ASSERT_TRUE(server->WaitForDeath(5000));
    ASSERT_TRUE(other->WaitForDeath(5000));
}

}  // namespace
}  // namespace ovak
