#include "platform/gui/VSystem.h"

#include <chrono>
#include <thread>

#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"

namespace ovak {

uint32_t VSystem::GetCurrentTicks() { return VTickClock::GetTicks(); }

uint32_t VSystem::GetDoubleClicTicks() { return VWindowMgr::Get().GetDoubleClickTicks(); }

void VSystem::Delay(int32_t inMilliseconds)
{
    if (inMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(inMilliseconds));
}

}   // namespace ovak
