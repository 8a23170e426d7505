/*
 * Answers small system queries through the tick clock, the window manager, the C++ library and
 * POSIX calls, keeping no state here but one random generator per thread.
 */
#include "platform/gui/VSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowMgr.h"

namespace ovak {

uint32_t VSystem::GetCurrentTicks() { return VTickClock::GetTicks(); }

uint32_t VSystem::Random()
{
    // Seeded at a thread's first call; being thread-local, it needs no lock.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return uint32_t(generator());
}

uint32_t VSystem::GetDoubleClicTicks() { return VWindowMgr::Get().GetDoubleClickTicks(); }

void VSystem::Delay(int32_t inMilliseconds)
{
    if (inMilliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(inMilliseconds));
}

void VSystem::GetLoginUserName(VString& outName)
{
    char buffer[1024];
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r also returns 0 when no entry matches, so found must be tested too.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        outName = VString(found->pw_name);
    else
        outName.Clear();
}

void VSystem::GetHostName(VString& outName)
{
    char name[256] = {};
    // The zeroed last byte, kept out of the size, terminates even a truncated name.
    if (::gethostname(name, sizeof name - 1) == 0)
        outName = VString(name);
    else
        outName.Clear();
}

}   // namespace ovak
