// A bounded watch, for hand-overs between threads that usually complete
// within microseconds: looking for a while costs less than a thread put to
// sleep and woken again (on a virtual machine, an idle processor halted and
// woken by the host). For its first 50 microseconds the watcher keeps its
// processor: a yield on a busy machine hands it to another program for a
// whole time slice, which outlasts most hand-overs. After that it yields
// between looks, so a busy processor runs its other threads first (perhaps
// the peer being waited for). A caller gives up its run token before it
// watches, so that the task it waits for can run.
#pragma once

#include <sched.h>

#include <chrono>
#include <cstdint>

namespace ovak {

// A hint to the processor that this thread waits in a loop.
inline void CPURelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a watch keeps its processor before it yields between looks.
constexpr int32_t kSpinKeepMicroseconds = 50;

// Calls inDone until it answers true or about inMicroseconds have passed;
// its last answer. inMicroseconds <= 0 asks once. The watch keeps its
// processor for inKeepMicroseconds, then yields between looks. The clock is
// read every inLooksPerClock looks: 1 for looks that are system calls,
// which take about a microsecond each.
template <class Done>
bool SpinUntil(int32_t inMicroseconds, Done&& inDone, int32_t inKeepMicroseconds = kSpinKeepMicroseconds,
               int32_t inLooksPerClock = 64)
{
    if (inMicroseconds <= 0)
        return inDone();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::microseconds(inMicroseconds);
    const auto keep = start + std::chrono::microseconds(inKeepMicroseconds);
    for (;;) {
        for (int32_t i = 0; i < inLooksPerClock; ++i) {
            if (inDone())
                return true;
            CPURelax();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return inDone();
        if (now >= keep)
            sched_yield();
    }
}

// Whether a watch pays, learnt from the waits it served: a wait whose
// event came within the bound watches again the next time; one that
// outlasted it makes the following waits sleep at once, all but one in
// kWatchHabitProbe, which watches again to learn whether the events have
// come back within the bound (a sleeping wait learns it too). So a busy
// exchange keeps its watch and an idle one spends almost no processor on it.
class VWatchHabit {
public:
    static constexpr int32_t kWatchHabitProbe = 8;
    explicit VWatchHabit(int32_t inMicroseconds = 0) : fBound(inMicroseconds) {}
    void SetBound(int32_t inMicroseconds)
    {
        fBound = inMicroseconds;
        fSleeps = 0;
    }
    int32_t GetBound() const { return fBound; }
    // How long the next wait watches before it sleeps (0: it sleeps at once).
    int32_t Next()
    {
        if (fSleeps == 0)
            return fBound;
        if (fSleeps++ % kWatchHabitProbe == 0)
            return fBound;
        return 0;
    }
    // The event of the wait came after inMicroseconds.
    void Took(int64_t inMicroseconds) { fSleeps = inMicroseconds <= fBound ? 0 : fSleeps > 0 ? fSleeps : 1; }

private:
    int32_t fBound;
    // 0 while the watch pays; else counts the waits since it stopped paying.
    uint32_t fSleeps = 0;
};

}   // namespace ovak
