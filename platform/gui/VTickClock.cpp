// The injectable tick clock of the graphical layer.
#include "platform/gui/VTickClock.h"

#include <chrono>

namespace ovak {

namespace {

std::function<uint32_t()>& TickSource()
{
    static std::function<uint32_t()> sSource;
    return sSource;
}

uint32_t SteadyTicks()
{
    static const auto sStart = std::chrono::steady_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sStart).count();
    return uint32_t(ms * 60 / 1000);
}

}  // namespace

uint32_t VTickClock::GetTicks()
{
    const auto& source = TickSource();
    return source ? source() : SteadyTicks();
}

void VTickClock::SetSource(std::function<uint32_t()> inSource) { TickSource() = std::move(inSource); }

VManualTickClock::VManualTickClock(uint32_t inStart) : fTicks(inStart)
{
    VTickClock::SetSource([this] { return fTicks; });
}

VManualTickClock::~VManualTickClock() { VTickClock::SetSource({}); }

}  // namespace ovak
