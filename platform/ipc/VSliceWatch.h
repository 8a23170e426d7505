// The end of the running process's time slice, watched by a thread of its
// own. A cooperative process asks at every line whether its slice is over:
// one load of a word here, where a clock read costs more than the line.
// Thread rule: Arm is called by whoever starts a slice (the task holding
// the run token); IsOver by any task.
#pragma once

#include <atomic>
#include <cstdint>

namespace ovak {

class VSliceWatch {
public:
    // Starts a slice that ends when VTaskMgr::GetMilliseconds() reaches
    // inDeadlineMs.
    static void Arm(int64_t inDeadlineMs);
    // True once the steady clock has reached the deadline of the last Arm,
    // never before it (late by the watcher's wake-up at most); true as well
    // before any Arm and when no watcher could be started.
    static bool IsOver() { return (sState.load(std::memory_order_relaxed) & kOver) != 0; }
    // The word IsOver reads: its top bit is set exactly when IsOver is
    // true (for loops that test it together with other words).
    static const std::atomic<uint64_t>& StateWord() { return sState; }

private:
    static constexpr uint64_t kOver = uint64_t(1) << 63;
    // The deadline in milliseconds, with kOver once it is reached.
    static std::atomic<uint64_t> sState;
    friend struct VSliceWatcher;
};

}   // namespace ovak
