// What the processes ask of the security layer: whether the user of a login
// token belongs to an access group. The security layer installs its answer
// when it makes its first login token; until then no process carries one,
// and every user belongs to every group.
// Thread rule: installed with an atomic store, asked from any task.
#pragma once

#include <cstdint>

namespace ovak {

class VSecurityToken;

// Whether the user of inToken (null: the user of the asking process, else
// of process 1) belongs to group inGroup (0: every user does).
using V8ZUserInGroupCheck = bool (*)(int32_t inGroup, VSecurityToken* inToken);

// Installs the check; null puts back the permissive default.
void SetUserInGroupCheck(V8ZUserInGroupCheck inCheck);
[[nodiscard]] bool IsUserInGroup(int32_t inGroup, VSecurityToken* inToken);

}   // namespace ovak
