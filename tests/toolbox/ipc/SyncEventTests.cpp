// The synchronisation event (blocking and cooperative waits, zero and
// negative time-outs) and the recursive mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "toolbox/tasks/VSyncEvent.h"

namespace ovak {
namespace {

using testing_ipc::StartTask;
using testing_ipc::TaskTest;

// Tests an event that stays open once unlocked, and a mutex that its owner can lock repeatedly.
// Lock on the event returns true if it is open and false when the time-out passes first. The tests
// without the fixture show that both work without a task manager; the others check that a
// cooperative task gives up the run token while it waits, since otherwise the task it waits for
// could never run.
TEST(SyncEventNoManager, ZeroAndNegativeTimeOutsOnlyReportTheState)
{
    VRefPtr<VSyncEvent> e = AdoptRef(new VSyncEvent);
    for (int timeout : {0, -5})
        EXPECT_FALSE(e->Lock(timeout)) << timeout;
    EXPECT_FALSE(e->Lock(20));
    EXPECT_TRUE(e->Unlock());
    // Passing the event does not close it again: after one Unlock, all these waits and the
    // unlimited one below succeed.
    for (int timeout : {0, -5, 20})
        EXPECT_TRUE(e->Lock(timeout)) << timeout;
    EXPECT_TRUE(e->Lock());
}

TEST(SyncEventNoManager, OpeningTwiceKeepsItOpenAndGrowsTheStampByTwo)
{
    VSyncEvent e;
    EXPECT_EQ(e.GetStamp(), 0);
    EXPECT_TRUE(e.Unlock());
    EXPECT_TRUE(e.Unlock());
    // The stamp counts calls to Unlock, including one that finds the event already open.
    EXPECT_EQ(e.GetStamp(), 2);
    EXPECT_TRUE(e.Lock(0));
}

class SyncEventTest : public TaskTest {};

TEST_F(SyncEventTest, OneUnlockReleasesABlockingAndTwoCooperativeWaiters)
{
    VRefPtr<VSyncEvent> e = AdoptRef(new VSyncEvent);
    std::atomic<int> released{0};
    auto waitForever = [&](VTask*) {
        EXPECT_TRUE(e->Lock());
        ++released;
        return 0;
    };
    auto waitLimited = [&](VTask*) {
        EXPECT_TRUE(e->Lock(20000));
        ++released;
        return 0;
    };
    VRefPtr<VTask> blocking = StartTask(eTaskStylePreemptive, waitForever);
    VRefPtr<VTask> coop1 = StartTask(eTaskStyleCooperative, waitForever);
    VRefPtr<VTask> coop2 = StartTask(eTaskStyleCooperative, waitLimited);
    // The cooperative waiters must not keep the token while they wait: the
    // main task can still get it back and go on.
    VTask::Sleep(50);
    // The sleep gives the waiters time to reach the closed event, and 0 shows that none has passed
    // it.
    EXPECT_EQ(released.load(), 0);
    EXPECT_TRUE(VTaskMgr::HoldsRunToken());
    EXPECT_TRUE(e->Unlock());
    for (auto* t : {&blocking, &coop1, &coop2})
        ASSERT_TRUE((*t)->WaitForDeath(5000));
    EXPECT_EQ(released.load(), 3);
}

TEST_F(SyncEventTest, CooperativeTimedWaitOnOpenEventReturnsAtOnceAndOnClosedEventTimesOut)
{
    VRefPtr<VSyncEvent> open = AdoptRef(new VSyncEvent);
    VRefPtr<VSyncEvent> closed = AdoptRef(new VSyncEvent);
    ASSERT_TRUE(open->Unlock());
    // Starting at -1 keeps a body that never stored its results from looking like a valid 0.
    std::atomic<int32_t> waitersSeen{-1};
    std::atomic<int64_t> waited{-1};
    VRefPtr<VTask> t = StartTask(eTaskStyleCooperative, [&](VTask*) {
        EXPECT_TRUE(open->Lock(5000));
        waitersSeen.store(open->GetWaiterCount());
        EXPECT_FALSE(closed->Lock(0));
        EXPECT_FALSE(closed->Lock(-5));
        int64_t start = VTaskMgr::GetMilliseconds();
        EXPECT_FALSE(closed->Lock(40));
        waited.store(VTaskMgr::GetMilliseconds() - start);
        return 0;
    });
    ASSERT_TRUE(t->WaitForDeath(5000));
    EXPECT_EQ(waitersSeen.load(), 0);
    EXPECT_GE(waited.load(), 40);
    // A wait that times out must also take itself off the waiter count, as a successful one does.
    EXPECT_EQ(closed->GetWaiterCount(), 0);
}

TEST_F(SyncEventTest, MainTaskWaitsCooperativelyWhileAnotherCooperativeTaskOpensTheEvent)
{
    VRefPtr<VSyncEvent> e = AdoptRef(new VSyncEvent);
    VRefPtr<VTask> opener = StartTask(eTaskStyleCooperative, [&](VTask*) {
        EXPECT_TRUE(e->Unlock());
        return 0;
    });
    EXPECT_TRUE(e->Lock(10000));   // would never end if the main task kept the token
    EXPECT_TRUE(opener->WaitForDeath(5000));
}

TEST(RecursiveMutex, NeedsAsManyUnlocksAsLocksBeforeAnotherThreadGetsIt)
{
    VRefPtr<VMutex> m = AdoptRef(new VMutex);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m->Lock());
    std::atomic<bool> got{false};
    std::thread other([&] {
        m->Lock();
        got.store(true);
        m->Unlock();
    });
    // The mutex was locked three times, so after the first and second unlock the other thread must
    // still be blocked. The pause gives it time to get in wrongly before the check.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(m->Unlock());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(got.load()) << "after unlock " << (i + 1);
    }
    EXPECT_TRUE(m->Unlock());
    other.join();
    EXPECT_TRUE(got.load());
}

TEST_F(SyncEventTest, CooperativeTaskWaitingForAMutexHeldByAnotherGivesUpTheToken)
{
    VMutex m;
    std::atomic<bool> holderLocked{false};
    std::atomic<bool> waiterGot{false};
    VRefPtr<VTask> holder = StartTask(eTaskStyleCooperative, [&](VTask*) {
        m.Lock();
        holderLocked.store(true);
        VTask::Sleep(30);   // yields the token while it holds the mutex
        m.Unlock();
        return 0;
    });
    VRefPtr<VTask> waiter = StartTask(eTaskStyleCooperative, [&](VTask*) {
        // The waiter must not try the mutex before the holder has it. It yields in the loop
        // because both tasks are cooperative, and spinning with the token would keep the holder
        // from ever locking.
        while (!holderLocked.load())
            VTaskMgr::YieldNow();
        // If this wait kept the token, the holder could not resume from its sleep to unlock, and
        // neither task would end.
        m.Lock();
        waiterGot.store(true);
        m.Unlock();
        return 0;
    });
    ASSERT_TRUE(holder->WaitForDeath(5000));
    ASSERT_TRUE(waiter->WaitForDeath(5000));
    EXPECT_TRUE(waiterGot.load());
}

}  // namespace
}  // namespace ovak
