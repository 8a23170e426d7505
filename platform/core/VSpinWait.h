// A bounded watch, for hand-overs between threads that usually complete
// within microseconds: looking for a while costs less than a thread put to
// sleep and woken again (on a virtual machine, an idle processor halted and
// woken by the host). The watcher yields between looks, so a busy processor
// runs its other threads first. A caller gives up its run token before it
// watches, so that the task it waits for can run.
#pragma once

#include <sched.h>

#include <chrono>
#include <cstdint>

namespace ovak {

// Calls inDone until it answers true or about inMicroseconds have passed;
// its last answer. inMicroseconds <= 0 asks once.
template <class Done>
bool SpinUntil(int32_t inMicroseconds, Done&& inDone)
{
    if (inMicroseconds <= 0)
        return inDone();
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(inMicroseconds);
    for (;;) {
        if (inDone())
            return true;
        // A processor that has nothing else to run comes straight back; a
        // busy one runs the others first (perhaps the peer being waited for).
        sched_yield();
        if (std::chrono::steady_clock::now() >= end)
            return inDone();
    }
}

}   // namespace ovak
