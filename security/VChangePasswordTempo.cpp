// The failed-password throttle and the application's user alias.
#include "security/VChangePasswordTempo.h"

#include <mutex>
#include <string>

#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"

namespace ovak {

namespace {

// The password commands count under one key of the shared schedule.
const std::string kCommandsKey("password commands");

std::mutex sAliasLock;
VString sAlias;

}   // namespace

void VChangePasswordTempo::SetClockAndYield(Clock inClock, Yield inYield)
{
    VLoginTempo::SetClockAndYield(inClock, inYield);
}

void VChangePasswordTempo::Reset() { VLoginTempo::Reset(); }

void VChangePasswordTempo::Failed(bool inIsDial8Z)
{
    if (inIsDial8Z)
        return;
    (void)VLoginTempo::Failed({kCommandsKey});   // the wait is the answer; its length is not needed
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
