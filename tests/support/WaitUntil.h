// Waiting on a condition instead of a clock: a test that waits for a
// window, a file, a server or a value looks again every few milliseconds
// until the condition holds, and gives up only at a deadline far beyond
// what a loaded machine needs.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// A sanitized build runs several times slower, and its loaded runs slower
// still: every deadline stretches by this much there. The waits still end
// as soon as their conditions hold, so a passing run is no longer.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr int kDeadlineScale = 4;
#else
inline constexpr int kDeadlineScale = 1;
#endif

// True as soon as inCondition holds (looked at first at once, then every
// inEvery); false when it still does not after inDeadline.
inline bool WaitUntil(const std::function<bool()>& inCondition,
                      std::chrono::milliseconds inDeadline = std::chrono::seconds(60),
                      std::chrono::milliseconds inEvery = std::chrono::milliseconds(100))
{
    const auto giveUp = std::chrono::steady_clock::now() + inDeadline * kDeadlineScale;
    for (;;) {
        if (inCondition())
            return true;
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(inEvery);
    }
}

}   // namespace testsupport
