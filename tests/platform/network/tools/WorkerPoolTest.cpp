// The worker pool: workers started in batches and reused, the most workers
// and waiting tasks, idle workers ending by time-out or beyond the most kept
// idle, and a stop that runs what was given.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/network/VWorkerPool.h"

using namespace ovak;

namespace {

template <class F>
bool WaitFor(F inCondition, int inSeconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Tasks that hold their worker until the gate opens.
struct Gate {
    std::mutex fLock;
    std::condition_variable fEvent;
    bool fOpen = false;
    std::atomic<int> fRan{0};
    VWorkerPool::Task Task()
    {
        return [this] {
            std::unique_lock<std::mutex> lock(fLock);
            fEvent.wait(lock, [this] { return fOpen; });
            ++fRan;
        };
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(fLock);
        fOpen = true;
        fEvent.notify_all();
    }
};

}   // namespace

TEST(WorkerPool, WorkersStartInBatchesAndAreReusedWhileIdle)
{
    VWorkerPool pool(0, 5, 60, 2, 8, 0, false);
    EXPECT_EQ(pool.GetCounts().fWorkers, 0u);
    Gate gate;
    ASSERT_TRUE(pool.Submit(gate.Task()));
    // One worker takes the task, its companion waits for the next one.
    EXPECT_EQ(pool.GetCounts().fWorkers, 2u);
    ASSERT_TRUE(WaitFor([&] { return pool.GetCounts().fBusy == 1; }));
    ASSERT_TRUE(pool.Submit(gate.Task()));
    ASSERT_TRUE(WaitFor([&] { return pool.GetCounts().fBusy == 2; }));
    EXPECT_EQ(pool.GetCounts().fWorkers, 2u);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return gate.fRan == 2 && pool.GetCounts().fBusy == 0; }));
    // Later tasks, one after the other, run on the idle workers.
    for (int i = 0; i < 20; ++i) {
        std::atomic<bool> done{false};
        ASSERT_TRUE(pool.Submit([&] { done = true; }));
        ASSERT_TRUE(WaitFor([&] { return done.load() && pool.GetCounts().fBusy == 0; }));
    }
    EXPECT_EQ(pool.GetCounts().fWorkers, 2u);

    VWorkerPool started(0, 5, 60, 3, 8, 0, true);
    EXPECT_EQ(started.GetCounts().fWorkers, 3u);
    // A batch never passes the most workers.
    VWorkerPool small(0, 5, 60, 4, 1, 0, true);
    EXPECT_EQ(small.GetCounts().fWorkers, 1u);
}

TEST(WorkerPool, TheMostWorkersAndWaitingTasksBoundWhatIsTaken)
{
    VWorkerPool pool(0, 5, 60, 1, 2, 1, false);
    Gate gate;
    ASSERT_TRUE(pool.Submit(gate.Task()));
    ASSERT_TRUE(pool.Submit(gate.Task()));
    ASSERT_TRUE(WaitFor([&] { return pool.GetCounts().fBusy == 2; }));
    // Both workers busy: one task may wait, a second is refused.
    EXPECT_TRUE(pool.CanAccept());
    ASSERT_TRUE(pool.Submit(gate.Task()));
    EXPECT_EQ(pool.GetCounts().fWaiting, 1u);
    EXPECT_FALSE(pool.CanAccept());
    EXPECT_FALSE(pool.Submit(gate.Task()));
    EXPECT_EQ(pool.GetCounts().fWorkers, 2u);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return gate.fRan == 3; }));
    EXPECT_TRUE(pool.CanAccept());

    // No waiting line: a third task while two run is refused at once.
    VWorkerPool strict(0, 5, 60, 1, 2, 0, false);
    Gate held;
    ASSERT_TRUE(strict.Submit(held.Task()));
    ASSERT_TRUE(strict.Submit(held.Task()));
    EXPECT_FALSE(strict.Submit(held.Task()));
    held.Open();
}

TEST(WorkerPool, IdleWorkersEndAfterTheirTimeOutDownToTheMinimumAndBeyondTheMostKeptIdle)
{
    // The time-out: three started together, one is kept.
    VWorkerPool pool(1, 5, 60, 3, 8, 0, false);
    pool.SetIdleTimeoutMs(100);
    std::atomic<bool> done{false};
    ASSERT_TRUE(pool.Submit([&] { done = true; }));
    EXPECT_EQ(pool.GetCounts().fWorkers, 3u);
    ASSERT_TRUE(WaitFor([&] { return pool.GetCounts().fWorkers == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(pool.GetCounts().fWorkers, 1u);
    EXPECT_TRUE(done);
    // The kept one still serves.
    std::atomic<bool> again{false};
    ASSERT_TRUE(pool.Submit([&] { again = true; }));
    ASSERT_TRUE(WaitFor([&] { return again.load(); }));

    // The most kept idle: four finish together, one stays (long before the
    // minute's time-out).
    VWorkerPool few(0, 1, 60, 1, 8, 0, false);
    Gate gate;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(few.Submit(gate.Task()));
    ASSERT_TRUE(WaitFor([&] { return few.GetCounts().fBusy == 4; }));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return few.GetCounts().fWorkers == 1; }, 10));
    EXPECT_EQ(gate.fRan, 4);
}

TEST(WorkerPool, StopRunsTheTasksGivenAndTakesNoMore)
{
    VWorkerPool pool(0, 5, 60, 1, 1, 5, false);
    Gate gate;
    std::atomic<int> quick{0};
    ASSERT_TRUE(pool.Submit(gate.Task()));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.Submit([&] { ++quick; }));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.Open();
    });
    pool.Stop();
    opener.join();
    EXPECT_EQ(gate.fRan, 1);
    EXPECT_EQ(quick, 3);
    EXPECT_EQ(pool.GetCounts().fWorkers, 0u);
    EXPECT_FALSE(pool.CanAccept());
    EXPECT_FALSE(pool.Submit([] {}));
}
