// The failed-password throttle and the application's user alias.
#include "security/VChangePasswordTempo.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

uint32_t realTicks()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()) * 60 / 1000);
}

// A short sleep that hands the run token to the other processes meanwhile.
void realYield() { VTask::Sleep(50); }

std::atomic<int32_t> sCount{0};
std::atomic<uint32_t> sFirstFailure{0};
std::atomic<VChangePasswordTempo::Clock> sClock{&realTicks};
std::atomic<VChangePasswordTempo::Yield> sYield{&realYield};

std::mutex sAliasLock;
VString sAlias;

}   // namespace

void VChangePasswordTempo::SetClockAndYield(Clock inClock, Yield inYield)
{
    sClock.store(inClock != nullptr ? inClock : &realTicks);
    sYield.store(inYield != nullptr ? inYield : &realYield);
}

void VChangePasswordTempo::Reset()
{
    sCount.store(0);
    sFirstFailure.store(0);
}

void VChangePasswordTempo::Failed(bool inIsDial8Z)
{
    if (inIsDial8Z)
        return;
    const Clock clock = sClock.load();
    const int32_t before = sCount.fetch_add(1);
    if (before == 0)
        sFirstFailure.store(clock());
    if (before < 2)
        return;
    // The unsigned difference stays right across a wrap of the clock.
    const uint32_t now = clock();
    if (now - sFirstFailure.load() <= static_cast<uint32_t>(kWindowTicks)) {
        const Yield yield = sYield.load();
        while (clock() - now < kWaitTicks)
            yield();
    }
    sCount.store(0);
}

void SetApplicationUserAlias(const VString& inAlias, VDBLanguageContext* inCaller)
{
    // An open host database keeps the alias, so that the engine contexts
    // of its processes carry it.
    if (gDatabase_application != nullptr) {
        gDatabase_application->SetUserAlias(inAlias, inCaller);
        return;
    }
    std::lock_guard<std::mutex> guard(sAliasLock);
    sAlias = inAlias;
}

VString GetApplicationUserAlias()
{
    if (gDatabase_application != nullptr)
        return gDatabase_application->GetUserAlias();
    std::lock_guard<std::mutex> guard(sAliasLock);
    return sAlias;
}

}   // namespace ovak
