#include "platform/ipc/VSliceWatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/ipc/VTask.h"

namespace ovak {

std::atomic<uint64_t> VSliceWatch::sState{VSliceWatch::kOver};

// The watcher: sleeps until the armed deadline and marks it reached. Made
// once and never destroyed, so the detached thread never waits on a
// destroyed condition at exit.
struct VSliceWatcher {
    static constexpr int64_t kHourMs = 3600000;
    std::mutex fMutex;
    std::condition_variable fWake;
    // The deadline the thread sleeps until (INT64_MAX: until the next Arm).
    int64_t fTarget = INT64_MAX;
    bool fRunning = false;

    void Run()
    {
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            uint64_t state = VSliceWatch::sState.load(std::memory_order_acquire);
            if ((state & VSliceWatch::kOver) != 0) {
                fTarget = INT64_MAX;
                fWake.wait(lock);
                continue;
            }
            const int64_t deadline = int64_t(state);
            const int64_t now = VTaskMgr::GetMilliseconds();
            if (now >= deadline) {
                // Only the slice that was read: a slice armed meanwhile
                // keeps running.
                (void)VSliceWatch::sState.compare_exchange_strong(state, state | VSliceWatch::kOver,
                                                                  std::memory_order_acq_rel);
                continue;
            }
            fTarget = deadline;
            // Far deadlines are looked at again every hour (a time point
            // that far in nanoseconds would overflow).
            const int64_t wake = deadline - now > kHourMs ? now + kHourMs : deadline;
            fWake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(wake)));
        }
    }

    static VSliceWatcher* Get()
    {
        static VSliceWatcher* const sWatcher = [] {
            auto* w = new VSliceWatcher;
            try {
                std::thread([w] { w->Run(); }).detach();
                w->fRunning = true;
            } catch (const std::system_error&) {
                w->fRunning = false;
            }
            return w;
        }();
        return sWatcher;
    }
};

void VSliceWatch::Arm(int64_t inDeadlineMs)
{
    VSliceWatcher* w = VSliceWatcher::Get();
    if (!w->fRunning || inDeadlineMs <= 0 || inDeadlineMs <= VTaskMgr::GetMilliseconds()) {
        // Without a watcher every line asks the scheduler, which reads the
        // clock itself.
        sState.store(uint64_t(inDeadlineMs > 0 ? inDeadlineMs : 0) | kOver, std::memory_order_release);
        return;
    }
    sState.store(uint64_t(inDeadlineMs), std::memory_order_release);
    std::lock_guard<std::mutex> lock(w->fMutex);
    if (inDeadlineMs < w->fTarget)
        w->fWake.notify_one();
}

}   // namespace ovak
