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

    // Notice words: words of their owners' own (a process's request word)
    // that a run reads at every line for everything it must look at, the
    // end of a slice among them. Whenever a slice turns over, kSliceNotice
    // is set in every watched word, so that IsOver is true only while that
    // bit is set in them; the bit may stay set in a word after a new slice
    // started, until its owner clears it (ClearNotice). A word watched
    // while the slice is over gets the bit at once. Any task may watch or
    // stop watching; a word is no longer written once Unwatch returns.
    static constexpr int32_t kSliceNotice = 0x40000000;
    static void Watch(std::atomic<int32_t>* ioWord);
    static void Unwatch(std::atomic<int32_t>* ioWord);
    // The notice word, always watched, of a cooperative task that has no
    // word of its own.
    static std::atomic<int32_t>& SharedNoticeWord() { return sSharedNotice; }
    // Clears kSliceNotice in ioWord unless the slice is over: never leaves
    // it clear while IsOver is true.
    static void ClearNotice(std::atomic<int32_t>& ioWord)
    {
        if (IsOver())
            return;
        ioWord.fetch_and(~kSliceNotice, std::memory_order_acq_rel);
        // The slice may have turned over since: its watcher set the state
        // before the bit, which this clear may have taken away.
        if (IsOver())
            ioWord.fetch_or(kSliceNotice, std::memory_order_relaxed);
    }

private:
    static constexpr uint64_t kOver = uint64_t(1) << 63;
    // The deadline in milliseconds, with kOver once it is reached.
    static std::atomic<uint64_t> sState;
    static std::atomic<int32_t> sSharedNotice;
    friend struct VSliceWatcher;
};

}   // namespace ovak
