// The group check the processes ask the security layer through (see
// VProcessSecurity.h): the installed answer, or the permissive one while no
// login token exists.
#include "interpreter/processes/VProcessSecurity.h"

#include <atomic>

namespace ovak {

namespace {

std::atomic<V8ZUserInGroupCheck> sUserInGroupCheck{nullptr};

}   // namespace

void SetUserInGroupCheck(V8ZUserInGroupCheck inCheck) { sUserInGroupCheck.store(inCheck); }

bool IsUserInGroup(int32_t inGroup, VSecurityToken* inToken)
{
    if (inGroup == 0)
        return true;
    const V8ZUserInGroupCheck check = sUserInGroupCheck.load();
    return check == nullptr || check(inGroup, inToken);
}

}   // namespace ovak
