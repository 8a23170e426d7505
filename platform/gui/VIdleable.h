// Idle time and tick timers of the graphical layer: objects that want time
// when no event is waiting (IIdleable), and callbacks due after a number
// of ticks, once or repeatedly, measured on the tick clock. The event loop
// (headless: the test driver) calls VIdleManager::RunIdle.
// Thread rule: main task only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace ovak {

class IIdleable {
public:
    virtual ~IIdleable() = default;
    virtual void Idle() = 0;
};

class VIdleManager {
public:
    // An object is registered once however often it is added; it must be
    // removed before it goes.
    static void AddIdleable(IIdleable* inIdleable);
    static void RemoveIdleable(IIdleable* inIdleable);

    // A callback due inTicks ticks from now, then every inTicks (at least
    // 1) when inRepeat; its identifier (from 1). A single callback of 0
    // ticks runs at the next RunIdle: a turn of the main loop later.
    static int32_t AddTimer(uint32_t inTicks, bool inRepeat, std::function<void()> inCallback);
    static void RemoveTimer(int32_t inID);

    // Gives idle time to every registered object, then runs the timers due
    // now (each at most once per call, in the order they fall due).
    // Objects and timers added or removed meanwhile take effect at once
    // for removal and on the next call for additions.
    static void RunIdle();

    // Forgets every object and timer (tests start here).
    static void Reset();
};

}  // namespace ovak
