// What the opening chain asks of the users-and-groups subsystem, which sits
// above it and installs these hooks at start-up: build the database's
// security manager and load its users and groups, log the user in, and take
// the manager down when the database goes. Without hooks the steps pass
// (the database opens with free access).
// Thread rule: installed once at start-up; called by the opening process.
#pragma once

#include <cstdint>

namespace ovak {

class V8ZDatabase_application;
class VSecurityToken;

struct VOpeningSecurityHooks {
    // Makes (when none exists yet) and installs the security manager of the
    // database and loads its users and groups; false stops the opening.
    bool (*fInitSecurityManager)(V8ZDatabase_application& ioDatabase) = nullptr;
    // Logs the user in at opening; false (with the error pushed and the
    // legacy error code set) stops the opening.
    bool (*fLogin)(V8ZDatabase_application& ioDatabase) = nullptr;
    // Saves and drops the security manager of a database that closes or
    // whose opening failed.
    void (*fCloseSecurityManager)(V8ZDatabase_application* inDatabase) = nullptr;
    // Whether the token's user (null: the current user) belongs to the
    // group; group 0, and a database without users, let everyone in.
    bool (*fIsUserInGroup)(int32_t inGroup, VSecurityToken* inToken) = nullptr;
    // Whether the current user belongs to the group the access granter of
    // that number names; false without a security manager.
    bool (*fIsCurrentUserInGranterGroup)(int32_t inGranter) = nullptr;
};

void opening_SetSecurityHooks(const VOpeningSecurityHooks& inHooks);
const VOpeningSecurityHooks& opening_GetSecurityHooks();

}   // namespace ovak
