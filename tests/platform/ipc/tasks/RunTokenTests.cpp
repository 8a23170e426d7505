// The run token: one cooperative (or main) task runs at a time, yields hand
// it on, YieldToFiber hands it to a chosen task, flag waits give it up.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/ipc/VShortSectionLock.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;
using testing_ipc::TaskTest;

class RunTokenTest : public TaskTest {};

TEST_F(RunTokenTest, CooperativeTasksNeverRunTogetherAndYieldsInterleaveThem)
{
    std::atomic<int> running{0}, overlap{0}, switches{0};
    std::atomic<VTaskID> last{0};
    auto body = [&](VTask* self) {
        for (int i = 0; i < 200; ++i) {
            if (++running != 1)
                ++overlap;
            if (last.exchange(self->GetID()) != self->GetID())
                ++switches;
            for (volatile int spin = 0; spin < 200;)
                spin = spin + 1;
            --running;
            VTaskMgr::YieldNow();
        }
        return 0;
    };
    VRefPtr<VTask> tasks[3] = {StartTask(eTaskStyleCooperative, body), StartTask(eTaskStyleCooperative, body),
                               StartTask(eTaskStyleCooperative, body)};
    // All three queue for the token that the main task holds, so each yield
    // has somebody to hand it to.
    for (auto& t : tasks)
        while (!VTaskMgr::IsWaitingForRunToken(t.Get()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& t : tasks)
        ASSERT_TRUE(t->WaitForDeath(10000));   // the main task gives up the token while it waits
    EXPECT_EQ(overlap.load(), 0);
    EXPECT_GT(switches.load(), 100);
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());    // and has it back
}

// Yielded, the token goes round the waiters in the order they came,
// whether the next waiter watches for it (short turns) or sleeps until it
// is woken (turns longer than a watch lasts).
TEST_F(RunTokenTest, YieldedTokenGoesRoundTheWaitersInTheirOrderWithShortAndLongTurns)
{
    constexpr int kTasks = 3, kTurns = 300;
    std::atomic<int> running{0}, overlap{0};
    std::vector<int> turns;   // written by the holder only
    turns.reserve(kTasks * kTurns);
    auto body = [&](int inIndex) {
        return [&, inIndex](VTask*) {
            for (int i = 0; i < kTurns; ++i) {
                if (++running != 1)
                    ++overlap;
                turns.push_back(inIndex);
                if (i % 5 == 4)
                    std::this_thread::sleep_for(std::chrono::microseconds(400));
                --running;
                VTaskMgr::YieldNow();
            }
            return 0;
        };
    };
    std::vector<VRefPtr<VTask>> tasks;
    for (int i = 0; i < kTasks; ++i)
        tasks.push_back(StartTask(eTaskStyleCooperative, body(i)));
    for (auto& t : tasks)
        while (!VTaskMgr::IsWaitingForRunToken(t.Get()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& t : tasks)
        ASSERT_TRUE(t->WaitForDeath(20000));
    EXPECT_EQ(overlap.load(), 0);
    ASSERT_EQ(turns.size(), size_t(kTasks * kTurns));
    // All in line from the start: each turn comes after the other two had theirs.
    for (size_t i = kTasks; i + kTasks < turns.size(); ++i)
        ASSERT_EQ(turns[i], turns[i - kTasks]) << "turn " << i;
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
}

TEST_F(RunTokenTest, CooperativeTaskWaitsForTheTokenThatTheMainTaskHolds)
{
    std::atomic<bool> ran{false};
    VRefPtr<VTask> task = StartTask(eTaskStyleCooperative, [&](VTask*) {
        ran.store(true);
        return 0;
    });
    for (int i = 0; i < 100 && !VTaskMgr::IsWaitingForRunToken(task.Get()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));   // keeps the token
    EXPECT_TRUE(VTaskMgr::IsWaitingForRunToken(task.Get()));
    EXPECT_FALSE(ran.load());
    VTaskMgr::YieldNow();
    ASSERT_TRUE(task->WaitForDeath(5000));
    EXPECT_TRUE(ran.load());
}

TEST_F(RunTokenTest, YieldToFiberHandsTheTokenToTheChosenTaskAndGetsItBack)
{
    std::mutex m;
    std::vector<std::string> trace;
    auto note = [&](const char* inWhat) {
        std::lock_guard<std::mutex> lock(m);
        trace.emplace_back(inWhat);
    };
    VTask* main = VTask::GetCurrent();
    VRefPtr<VTask> a = StartTask(eTaskStyleCooperative, [&](VTask*) {
        note("a1");
        EXPECT_TRUE(VTaskMgr::YieldToFiber(main));
        note("a2");
        return 0;
    });
    VRefPtr<VTask> b = StartTask(eTaskStyleCooperative, [&](VTask*) {
        note("b");
        return 0;
    });
    while (!VTaskMgr::IsWaitingForRunToken(a.Get()) || !VTaskMgr::IsWaitingForRunToken(b.Get()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(VTaskMgr::YieldToFiber(main));   // not to oneself
    ASSERT_TRUE(VTaskMgr::YieldToFiber(a.Get()));
    note("main");
    ASSERT_TRUE(VTaskMgr::YieldToFiber(a.Get()));
    ASSERT_TRUE(a->WaitForDeath(5000));
    ASSERT_TRUE(b->WaitForDeath(5000));
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0], "a1");
    EXPECT_EQ(trace[1], "main");
    EXPECT_EQ(trace[2], "a2");
    EXPECT_EQ(trace[3], "b");
}

// The hand-over of the scheduler's turns: the target may not queue for the
// token yet (a process still leaving its gate), or may never take it.
TEST_F(RunTokenTest, HandRunTokenToServesATargetThatAsksLaterAndOneThatNeverAsks)
{
    std::atomic<bool> parked{false}, go{false}, mainWaiting{false};
    std::atomic<int> running{0}, overlap{0};
    VRefPtr<VTask> task = StartTask(eTaskStyleCooperative, [&](VTask*) {
        VTaskMgr::ReleaseRunToken();   // out of the token's queue, as at a gate
        parked.store(true);
        while (!go.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        VTaskMgr::AcquireRunToken();
        if (++running != 1 || mainWaiting.load() == false)
            ++overlap;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        VTaskMgr::ReleaseRunToken();   // back to the main task, first in line
        return 0;
    });
    while (!VTaskMgr::IsWaitingForRunToken(task.Get()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    VTaskMgr::YieldNow();   // lets it start and leave
    while (!parked.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(VTaskMgr::HoldsRunToken());
    EXPECT_FALSE(VTaskMgr::IsWaitingForRunToken(task.Get()));
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));   // the hand-over comes first
        go.store(true);
    });
    mainWaiting.store(true);
    EXPECT_TRUE(VTaskMgr::HandRunTokenTo(task.Get()));
    mainWaiting.store(false);
    late.join();
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
    EXPECT_EQ(overlap.load(), 0);
    EXPECT_EQ(running.load(), 0);
    ASSERT_TRUE(task->WaitForDeath(5000));

    // Killed before it started: it never takes the token, which comes back.
    VRefPtr<VTask> never = AdoptRef(new VTask(nullptr, 0, eTaskStyleCooperative, nullptr));
    never->Kill();
    EXPECT_TRUE(VTaskMgr::HandRunTokenTo(never.Get()));
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
    EXPECT_FALSE(VTaskMgr::HandRunTokenTo(VTask::GetCurrent()));   // not to oneself
}

TEST_F(RunTokenTest, FlagWaitGivesUpTheTokenUntilTheFlagChanges)
{
    int32_t flag = 0;
    std::atomic<bool> released{false};
    VRefPtr<VTask> waiter = StartTask(eTaskStyleCooperative, [&](VTask*) {
        VTaskMgr::CurrentFiberWaitFlag(&flag, 0);
        released.store(true);
        EXPECT_FALSE(VTaskMgr::CurrentFiberWaitFlagWithTimeout(&flag, 1, 30));
        EXPECT_TRUE(VTaskMgr::CurrentFiberWaitFlagWithTimeout(&flag, 5, 30));   // already differs
        return 0;
    });
    VRefPtr<VTask> setter = StartTask(eTaskStyleCooperative, [&](VTask*) {
        // Runs only if the waiter gave up the token.
        std::atomic_ref<int32_t>(flag).store(1);
        VTaskMgr::WakeUpSystemEventPolling();
        return 0;
    });
    ASSERT_TRUE(waiter->WaitForDeath(5000));
    ASSERT_TRUE(setter->WaitForDeath(5000));
    EXPECT_TRUE(released.load());
}

TEST_F(RunTokenTest, PreemptiveTasksRunWhileTheMainTaskHoldsTheToken)
{
    std::atomic<bool> ran{false};
    VRefPtr<VTask> free = StartTask(eTaskStylePreemptive, [&](VTask*) {
        ran.store(true);
        return 0;
    });
    for (int i = 0; i < 5000 && !ran.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));   // the token is kept
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(free->WaitForDeath(5000));
}

// A cooperative task that waited for a contended lock queues for its run
// token with the lock free: while it waits its turn, any other thread takes
// the lock at once, and the task gets it after the token.
TEST_F(RunTokenTest, ALockWaiterQueuesForTheTokenWithoutHoldingTheLock)
{
    VCriticalSection lock;
    std::atomic<bool> held{false}, release{false}, got{false};
    std::thread holder([&] {
        lock.Lock();
        held.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.Unlock();
    });
    while (!held.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    VRefPtr<VTask> task = StartTask(eTaskStyleCooperative, [&](VTask*) {
        lock.Lock();
        got.store(VTaskMgr::HoldsRunToken());
        lock.Unlock();
        return 0;
    });
    while (!VTaskMgr::IsWaitingForRunToken(task.Get()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    VTaskMgr::YieldNow();   // the task starts, finds the lock taken and gives the token back
    ASSERT_TRUE(VTaskMgr::HoldsRunToken());
    release.store(true);
    holder.join();
    for (int i = 0; i < 5000 && !VTaskMgr::IsWaitingForRunToken(task.Get()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(VTaskMgr::IsWaitingForRunToken(task.Get()));
    EXPECT_FALSE(got.load());
    EXPECT_TRUE(lock.TryToLock());
    lock.Unlock();
    ASSERT_TRUE(task->WaitForDeath(5000));   // gives the token up meanwhile
    EXPECT_TRUE(got.load());
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
}

// Given back, the token goes to the next waiter, which is woken after the
// token's lock is free; waiters sleep (turns longer than a watch) while
// tasks end and new ones start in their place, on threads that get the
// conditions of the ended ones. Nobody runs together, nobody is left
// asleep with the token, and the waiters of one wave take it in turn.
TEST_F(RunTokenTest, ReleasedTokenWakesTheNextSleeperWhileTasksEndAndStartInWaves)
{
    constexpr int kWaves = 6, kTasks = 4, kTurns = 40;
    std::atomic<int> running{0}, overlap{0}, done{0};
    auto body = [&](VTask*) {
        for (int i = 0; i < kTurns; ++i) {
            if (++running != 1)
                ++overlap;
            if (i % 4 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));   // the others go to sleep
            --running;
            VTaskMgr::ReleaseRunToken();
            VTaskMgr::AcquireRunToken();
        }
        ++done;
        return 0;
    };
    for (int wave = 0; wave < kWaves; ++wave) {
        std::vector<VRefPtr<VTask>> tasks;
        for (int i = 0; i < kTasks; ++i)
            tasks.push_back(StartTask(eTaskStyleCooperative, body));
        for (auto& t : tasks)
            for (int i = 0; i < 5000 && !VTaskMgr::IsWaitingForRunToken(t.Get()); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The main task gives the token up too, and takes it back in line.
        VTaskMgr::ReleaseRunToken();
        VTaskMgr::AcquireRunToken();
        for (auto& t : tasks)
            ASSERT_TRUE(t->WaitForDeath(20000)) << "wave " << wave;
    }
    EXPECT_EQ(overlap.load(), 0);
    EXPECT_EQ(done.load(), kWaves * kTasks);
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
}

// A short section's lock found taken by the token's holder: whether the
// other thread lets it go at once, within a watch, or long after, the
// holder gets the lock with the token kept all along (a task waiting for
// the token never runs meanwhile).
TEST_F(RunTokenTest, TokenHolderWaitsForAShortSectionLockWithoutGivingUpTheToken)
{
    struct Case {
        const char* fName;
        int fHeldMicroseconds;   // negative: the lock is free
    };
    for (const Case& c : {Case{"free", -1}, Case{"short", 5}, Case{"long", 3000}}) {
        SCOPED_TRACE(c.fName);
        std::mutex section;
        std::atomic<bool> taken{false}, ran{false};
        VRefPtr<VTask> waiter = StartTask(eTaskStyleCooperative, [&](VTask*) {
            ran.store(true);
            return 0;
        });
        while (!VTaskMgr::IsWaitingForRunToken(waiter.Get()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread other;
        if (c.fHeldMicroseconds >= 0) {
            other = std::thread([&] {
                section.lock();
                taken.store(true);
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(c.fHeldMicroseconds);
                while (std::chrono::steady_clock::now() < until) {
                }
                section.unlock();
            });
            while (!taken.load()) {
            }
        }
        {
            StShortSectionLock lock(section);
            EXPECT_TRUE(VTaskMgr::HoldsRunToken());
            EXPECT_FALSE(ran.load());
        }
        if (other.joinable())
            other.join();
        EXPECT_FALSE(ran.load());
        VTaskMgr::YieldNow();
        ASSERT_TRUE(waiter->WaitForDeath(5000));
        EXPECT_TRUE(ran.load());
        EXPECT_TRUE(VTaskMgr::HoldsRunToken());
    }
}

}  // namespace
}  // namespace ovak
