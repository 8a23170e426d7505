// The worker threads that run the handlers of accepted sockets. Workers are
// started on demand and kept for the next task while idle, within six
// limits given at creation:
// - min idle workers: idle workers that stay however long they wait;
// - max idle workers: a worker that finishes its task while this many others
//   are idle ends at once;
// - idle time-out (seconds): an idle worker beyond the minimum ends after
//   waiting this long for a task;
// - workers per start: how many workers start together when a task finds
//   none idle (one takes the task, the others wait for the next ones);
// - max workers: the most workers alive at once;
// - max waiting tasks: the tasks that may wait while every worker is busy
//   and no more may start; beyond them Submit refuses.
// With "start now" the first batch of workers starts with the pool instead
// of with its first task.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace ovak {

class VWorkerPool {
public:
    using Task = std::function<void()>;

    VWorkerPool(uint16_t inMinIdleWorkers, uint16_t inMaxIdleWorkers, uint16_t inIdleTimeoutSeconds,
                uint16_t inWorkersPerStart, uint16_t inMaxWorkers, uint16_t inMaxWaitingTasks, bool inStartNow);
    // Stops the pool (see Stop).
    ~VWorkerPool();
    VWorkerPool(const VWorkerPool&) = delete;
    VWorkerPool& operator=(const VWorkerPool&) = delete;

    // Runs the task on a worker: an idle one, a new one, or the first one
    // free when the waiting line has room. False (the task not kept) when
    // the pool is full or stopped.
    [[nodiscard]] bool Submit(Task inTask);
    // Runs the task on a worker as Submit does, but when every worker is
    // busy and no more may start, the task waits for the first one free
    // whatever the waiting line's limit. False only when the pool stopped.
    [[nodiscard]] bool SubmitWaiting(Task inTask);
    // Whether Submit would take a task now.
    [[nodiscard]] bool CanAccept() const;
    // Takes no more tasks, lets the workers run the tasks already given and
    // waits for every worker to end. Not to be called from a worker.
    void Stop();

    struct Counts {
        size_t fWorkers = 0;   // alive
        size_t fBusy = 0;      // running a task
        size_t fWaiting = 0;   // tasks given and not yet taken
    };
    [[nodiscard]] Counts GetCounts() const;
    // How long an idle worker waits before it ends, in milliseconds (the
    // creation's seconds; tests shorten it).
    void SetIdleTimeoutMs(int64_t inMs);

private:
    void WorkerLoop();
    void StartWorkers(size_t inCount);   // under fLock
    void JoinEnded();                    // under fLock
    bool CanAcceptLocked() const;
    // Queues a task, starting workers when none is idle (fLock held).
    void QueueLocked(Task inTask);
    size_t IdleLocked() const { return fWorkers - fBusy; }

    const size_t fMinIdle;
    const size_t fMaxIdle;
    const size_t fPerStart;
    const size_t fMaxWorkers;
    const size_t fMaxWaiting;
    int64_t fIdleTimeoutMs;

    mutable std::mutex fLock;
    std::condition_variable fTaskEvent;
    std::deque<Task> fTasks;
    size_t fWorkers = 0;
    size_t fBusy = 0;
    bool fStopping = false;
    std::list<std::thread> fThreads;
    std::list<std::thread::id> fEnded;   // workers that returned, to join
};

}   // namespace ovak
