/*
 * Runs queued tasks on threads that are started as tasks need them and that end when too many sit
 * idle. Submit and SubmitWaiting queue under fLock and wake one worker; WorkerLoop takes tasks in
 * order and runs them with the lock released. An ending worker leaves its id in fEnded, and the
 * next queued task or Stop joins its thread.
 */
#include "platform/network/VWorkerPool.h"

#include <algorithm>
#include <chrono>

namespace ovak {

VWorkerPool::VWorkerPool(uint16_t inMinIdleWorkers, uint16_t inMaxIdleWorkers, uint16_t inIdleTimeoutSeconds,
                         uint16_t inWorkersPerStart, uint16_t inMaxWorkers, uint16_t inMaxWaitingTasks, bool inStartNow)
    : fMinIdle(inMinIdleWorkers), fMaxIdle(inMaxIdleWorkers), fPerStart(std::max<size_t>(inWorkersPerStart, 1)),
      fMaxWorkers(std::max<size_t>(inMaxWorkers, 1)), fMaxWaiting(inMaxWaitingTasks),
      fIdleTimeoutMs(int64_t(inIdleTimeoutSeconds) * 1000)
{
    if (inStartNow) {
        std::lock_guard<std::mutex> lock(fLock);
        StartWorkers(std::min(fPerStart, fMaxWorkers));
    }
}

VWorkerPool::~VWorkerPool() { Stop(); }

void VWorkerPool::SetIdleTimeoutMs(int64_t inMs)
{
    // A worker already waiting keeps its old time-out until it waits again.
    std::lock_guard<std::mutex> lock(fLock);
    fIdleTimeoutMs = std::max<int64_t>(inMs, 0);
}

void VWorkerPool::StartWorkers(size_t inCount)
{
    for (size_t i = 0; i < inCount; ++i) {
        // Counted before the thread runs, so the new worker is idle to IdleLocked at once and the
        // same need does not start another batch.
        ++fWorkers;
        fThreads.emplace_back([this] { WorkerLoop(); });
    }
}

// A thread cannot join itself, so ended workers are collected here, before new ones start.
void VWorkerPool::JoinEnded()
{
    for (const std::thread::id& id : fEnded) {
        auto it =
            std::find_if(fThreads.begin(), fThreads.end(), [&](const std::thread& t) { return t.get_id() == id; });
        if (it != fThreads.end()) {
            // The worker has left its loop and needs the lock no more.
            it->join();
            fThreads.erase(it);
        }
    }
    fEnded.clear();
}

bool VWorkerPool::CanAcceptLocked() const
{
    if (fStopping)
        return false;
    // Each queued task has a claim on one idle worker. With 4 workers at the maximum, 3 busy and 1
    // task queued, the idle one is promised, and 1 - 1 = 0 tasks count as waiting. The subtraction
    // cannot wrap, as idle is at most the queue's size there.
    const size_t idle = IdleLocked();
    if (idle > fTasks.size() || fWorkers < fMaxWorkers)
        return true;
    // Every worker busy or promised a task: the line of waiting tasks decides.
    return fTasks.size() - idle < fMaxWaiting;
}

bool VWorkerPool::CanAccept() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return CanAcceptLocked();
}

bool VWorkerPool::Submit(Task inTask)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (!CanAcceptLocked())
        return false;
    QueueLocked(std::move(inTask));
    return true;
}

bool VWorkerPool::SubmitWaiting(Task inTask)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fStopping)
        return false;
    QueueLocked(std::move(inTask));
    return true;
}

void VWorkerPool::QueueLocked(Task inTask)
{
    JoinEnded();
    // With 8 workers, a maximum of 10 and 4 per start, min(4, 2) starts 2.
    if (IdleLocked() <= fTasks.size() && fWorkers < fMaxWorkers)
        StartWorkers(std::min(fPerStart, fMaxWorkers - fWorkers));
    fTasks.push_back(std::move(inTask));
    fTaskEvent.notify_one();
}

void VWorkerPool::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(fLock);
    for (;;) {
        if (!fTasks.empty()) {
            Task task = std::move(fTasks.front());
            fTasks.pop_front();
            ++fBusy;
            lock.unlock();
            task();
            // Destroys what the task captured while the lock is free, so those destructors may
            // call the pool.
            task = nullptr;
            lock.lock();
            // This worker now counts as idle, so IdleLocked() is at least 1 and the subtraction
            // below cannot wrap.
            --fBusy;
            // Enough others wait idle: this one is not kept.
            if (fTasks.empty() && IdleLocked() - 1 >= fMaxIdle)
                break;
            continue;
        }
        // Tested only once the queue is empty, so a stopping pool still runs what it accepted.
        if (fStopping)
            break;
        const bool woken = fTaskEvent.wait_for(lock, std::chrono::milliseconds(fIdleTimeoutMs),
                                               [this] { return !fTasks.empty() || fStopping; });
        // The count includes this worker: with a minimum of 2, the third idle one ends and the
        // other two wait again.
        if (!woken && IdleLocked() > fMinIdle)
            break;
    }
    --fWorkers;
    fEnded.push_back(std::this_thread::get_id());
}

void VWorkerPool::Stop()
{
    std::list<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fStopping = true;
        fTaskEvent.notify_all();
        // Taken out so that the joins run without fLock, which the workers need to finish. A later
        // Stop finds an empty list.
        threads.swap(fThreads);
        fEnded.clear();
    }
    for (std::thread& t : threads)
        if (t.joinable())
            t.join();
}

VWorkerPool::Counts VWorkerPool::GetCounts() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return {fWorkers, fBusy, fTasks.size()};
}

}   // namespace ovak
