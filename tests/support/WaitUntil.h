// Waiting on a condition instead of a clock: a test that waits for a
// window, a file, a server or a value looks again every few milliseconds
// until the condition holds, and gives up only at a deadline far beyond
// what a loaded machine needs.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// True as soon as inCondition holds (looked at first at once, then every
// inEvery); false when it still does not after inDeadline.
inline bool WaitUntil(const std::function<bool()>& inCondition,
                      std::chrono::milliseconds inDeadline = std::chrono::seconds(60),
                      std::chrono::milliseconds inEvery = std::chrono::milliseconds(100))
{
    const auto giveUp = std::chrono::steady_clock::now() + inDeadline;
    for (;;) {
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(inEvery);
    }
}

}   // namespace testsupport
