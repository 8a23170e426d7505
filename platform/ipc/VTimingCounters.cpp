// The 3-second windows of the timing counters: calls accumulate into the
// window in progress, and the first call after its end publishes it.
#include "platform/ipc/VTimingCounters.h"

#include <chrono>
#include <mutex>

namespace ovak {

// Scoped timers and direct callers feed durations into one mutex-guarded window of plain totals,
// and these atomics hold the last published totals, so readers need no lock. Publishing has no
// timer of its own: it happens inside timing_Add or timing_Roll, whichever first takes the lock
// after the window ends. The flag gates recording, but not rolling or resetting.
std::atomic<bool> gShowFullCacheStats{false};
std::atomic<int64_t> gSchedulerTime[kSchedulerTimeSlots];
std::atomic<int64_t> gSchedulerCalls[kSchedulerTimeSlots];
std::atomic<int64_t> gTimeInComm[kCommTimeSlots];
std::atomic<int64_t> gCallsInComm[kCommTimeSlots];

namespace {

struct TimingWindow {
    std::mutex fLock;
    std::function<int64_t()> fClock;
    // Negative means that no window has begun; the next roll only sets the start and publishes
    // nothing.
    int64_t fStartMs = -1;
    int64_t fSchedulerTime[kSchedulerTimeSlots] = {};
    int64_t fSchedulerCalls[kSchedulerTimeSlots] = {};
    int64_t fCommTime[kCommTimeSlots] = {};
    int64_t fCommCalls[kCommTimeSlots] = {};
};

TimingWindow& TW_Window()
{
    static TimingWindow sWindow;
    return sWindow;
}

int64_t TW_NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An installed clock decides only where windows begin and end; scope durations always come from
// TW_NowUs. It runs with fLock held, so it must not call the timing functions, which would lock
// the same mutex again.
int64_t TW_NowMs(const TimingWindow& inWindow) { return inWindow.fClock ? inWindow.fClock() : TW_NowUs() / 1000; }

// Under the lock: publishes the window when it is over and starts the next.
void TW_RollLocked(TimingWindow& ioWindow)
{
    const int64_t now = TW_NowMs(ioWindow);
    if (ioWindow.fStartMs < 0) {
        ioWindow.fStartMs = now;
        return;
    }
    if (now - ioWindow.fStartMs < kTimingWindowMs)
        return;
    // A window with nothing after it (more than one window passed) publishes zeros.
    const bool stale = now - ioWindow.fStartMs >= 2 * kTimingWindowMs;
    for (int i = 0; i < kSchedulerTimeSlots; ++i) {
        // Each store is atomic by itself, but a reader can still see some slots from the old
        // window and some from the new.
        gSchedulerTime[i].store(stale ? 0 : ioWindow.fSchedulerTime[i], std::memory_order_relaxed);
        gSchedulerCalls[i].store(stale ? 0 : ioWindow.fSchedulerCalls[i], std::memory_order_relaxed);
        ioWindow.fSchedulerTime[i] = ioWindow.fSchedulerCalls[i] = 0;
    }
    for (int i = 0; i < kCommTimeSlots; ++i) {
        gTimeInComm[i].store(stale ? 0 : ioWindow.fCommTime[i], std::memory_order_relaxed);
        gCallsInComm[i].store(stale ? 0 : ioWindow.fCommCalls[i], std::memory_order_relaxed);
        ioWindow.fCommTime[i] = ioWindow.fCommCalls[i] = 0;
    }
    // With 3000 ms windows and a start of 1000, a roll at 4200 publishes the totals and starts the
    // next window at 4000, so boundaries don't drift. A roll at 7500 is stale: it publishes zeros
    // and restarts at 7500.
    ioWindow.fStartMs = stale ? now : ioWindow.fStartMs + kTimingWindowMs;
}

}   // namespace

void timing_Add(ETimingFamily inFamily, int inSlot, int64_t inMicroseconds)
{
    if (!gShowFullCacheStats.load(std::memory_order_relaxed))
        return;
    const int slots = inFamily == ETimingFamily::kScheduler ? kSchedulerTimeSlots : kCommTimeSlots;
    if (inSlot < 0 || inSlot >= slots)
        return;
    TimingWindow& window = TW_Window();
    std::lock_guard<std::mutex> lock(window.fLock);
    // Rolling comes before adding, so a call that arrives after the end counts in the new window.
    TW_RollLocked(window);
    if (inFamily == ETimingFamily::kScheduler) {
        window.fSchedulerTime[inSlot] += inMicroseconds;
        ++window.fSchedulerCalls[inSlot];
    } else {
        window.fCommTime[inSlot] += inMicroseconds;
        ++window.fCommCalls[inSlot];
    }
}

// Lets a window be published even when no further calls are being recorded.
void timing_Roll()
{
    TimingWindow& window = TW_Window();
    std::lock_guard<std::mutex> lock(window.fLock);
    TW_RollLocked(window);
}

void timing_Reset(std::function<int64_t()> inClock)
{
    TimingWindow& window = TW_Window();
    std::lock_guard<std::mutex> lock(window.fLock);
    window.fClock = std::move(inClock);
    // The old start may mean nothing on the new clock, so the next roll sets a new one.
    window.fStartMs = -1;
    for (int i = 0; i < kSchedulerTimeSlots; ++i) {
        window.fSchedulerTime[i] = window.fSchedulerCalls[i] = 0;
        gSchedulerTime[i].store(0);
        gSchedulerCalls[i].store(0);
    }
    for (int i = 0; i < kCommTimeSlots; ++i) {
        window.fCommTime[i] = window.fCommCalls[i] = 0;
        gTimeInComm[i].store(0);
        gCallsInComm[i].store(0);
    }
}

StTimingScope::StTimingScope(ETimingFamily inFamily, int inSlot) : fFamily(inFamily), fSlot(inSlot)
{
    if (gShowFullCacheStats.load(std::memory_order_relaxed))
        fStartUs = TW_NowUs();
}

StTimingScope::~StTimingScope()
{
    // The whole duration goes to the window current when the scope ends, even if it began earlier.
    // timing_Add checks the flag again, so switching it off midway drops the measurement.
    if (fStartUs >= 0)
        timing_Add(fFamily, fSlot, TW_NowUs() - fStartUs);
}

}   // namespace ovak
