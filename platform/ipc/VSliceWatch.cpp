#include "platform/ipc/VSliceWatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ipc/VTask.h"

namespace ovak {

std::atomic<uint64_t> VSliceWatch::sState{VSliceWatch::kOver};
// Over before any Arm, as the state is.
std::atomic<int32_t> VSliceWatch::sSharedNotice{VSliceWatch::kSliceNotice};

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
    // The watched notice words besides the shared one (under fMutex).
    std::vector<std::atomic<int32_t>*> fWords;

    // Tells every watched word that the slice is over (fMutex held, the
    // state already over).
    void NoticeOver()
    {
        VSliceWatch::sSharedNotice.fetch_or(VSliceWatch::kSliceNotice, std::memory_order_release);
        for (std::atomic<int32_t>* word : fWords)
            word->fetch_or(VSliceWatch::kSliceNotice, std::memory_order_release);
    }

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
                if (VSliceWatch::sState.compare_exchange_strong(state, state | VSliceWatch::kOver,
                                                                std::memory_order_acq_rel))
                    NoticeOver();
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
        std::lock_guard<std::mutex> lock(w->fMutex);
        w->NoticeOver();
        return;
    }
    sState.store(uint64_t(inDeadlineMs), std::memory_order_release);
    std::lock_guard<std::mutex> lock(w->fMutex);
    if (inDeadlineMs < w->fTarget)
        w->fWake.notify_one();
}

void VSliceWatch::Watch(std::atomic<int32_t>* ioWord)
{
    if (ioWord == nullptr)
        return;
    VSliceWatcher* w = VSliceWatcher::Get();
    std::lock_guard<std::mutex> lock(w->fMutex);
    w->fWords.push_back(ioWord);
    if (IsOver())
        ioWord->fetch_or(kSliceNotice, std::memory_order_release);
}

void VSliceWatch::Unwatch(std::atomic<int32_t>* ioWord)
{
    VSliceWatcher* w = VSliceWatcher::Get();
    std::lock_guard<std::mutex> lock(w->fMutex);
    std::erase(w->fWords, ioWord);
}

}   // namespace ovak
