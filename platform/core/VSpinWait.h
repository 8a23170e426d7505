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
// processor for inKeepMicroseconds, then yields between looks.
template <class Done>
bool SpinUntil(int32_t inMicroseconds, Done&& inDone, int32_t inKeepMicroseconds = kSpinKeepMicroseconds)
{
    if (inMicroseconds <= 0)
        return inDone();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::microseconds(inMicroseconds);
    const auto keep = start + std::chrono::microseconds(inKeepMicroseconds);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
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

}   // namespace ovak
