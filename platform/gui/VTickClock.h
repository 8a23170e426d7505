// The tick clock of the graphical layer (1/60 s since the layer started).
// Events take their tick counts from it; tests install a clock of their
// own so that tick values are exact. Main task and cooperative processes.
#pragma once

#include <cstdint>
#include <functional>

namespace ovak {

class VTickClock {
public:
    // The current tick count: the installed source, else the steady clock.
    static uint32_t GetTicks();
    // Installs a source of ticks; an empty function restores the steady clock.
    static void SetSource(std::function<uint32_t()> inSource);
};

// A settable clock for tests: installs itself while it lives.
class VManualTickClock {
public:
    explicit VManualTickClock(uint32_t inStart = 0);
    ~VManualTickClock();
    VManualTickClock(const VManualTickClock&) = delete;
    VManualTickClock& operator=(const VManualTickClock&) = delete;
    void Set(uint32_t inTicks) { fTicks = inTicks; }
    void Advance(uint32_t inTicks) { fTicks += inTicks; }
    uint32_t Get() const { return fTicks; }

private:
    uint32_t fTicks;
};

}  // namespace ovak
