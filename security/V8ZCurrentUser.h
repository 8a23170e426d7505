// Who the current user is and what that user may do, as the application
// answers it: from the login token of the asking process, else from
// process 1's, else permissively when the database has no access control.
// The login tokens and the security manager are reached through
// IAppSecurity, which the security subsystem answers.
// Thread rule: any process may ask; IAppSecurity guards its own tokens.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/VString.h"

namespace ovak {

// What the answers need of a login token.
class IAppUserToken {
public:
    virtual ~IAppUserToken() = default;
    virtual int32_t GetUserID() const = 0;
    virtual bool IsDesigner() const = 0;
    virtual bool IsAdmin() const = 0;
    virtual int32_t GetDefaultOwner() const = 0;
    virtual bool IsInGroup(int32_t inGroup) const = 0;
};

class IAppSecurity {
public:
    virtual ~IAppSecurity() = default;
    virtual bool HasHostDatabase() const = 0;
    virtual bool HasSecurityManager() const = 0;
    // No password system is active.
    virtual bool IsFreeAccess() const = 0;
    virtual bool ProcessOneExists() const = 0;
    // The tokens of the asking process and of process 1; null when none.
    virtual std::shared_ptr<const IAppUserToken> CurrentProcessToken() const = 0;
    virtual std::shared_ptr<const IAppUserToken> ProcessOneToken() const = 0;
    virtual VString GetUserNameByID(int32_t inUserID) const = 0;
};

class V8ZCurrentUser {
public:
    explicit V8ZCurrentUser(const IAppSecurity& inSecurity) : fSecurity(inSecurity) {}

    int32_t GetCurrentUserID() const;
    bool IsCurrentUserDesigner(bool inUseProcessOne) const;
    bool IsCurrentUserAdmin() const;
    int32_t GetCurrentUserDefaultOwner() const;
    bool IsCurrentUserInGroup(int32_t inGroup, const IAppUserToken* inToken) const;
    void GetCurrentUserName(VString& outName) const;

private:
    // True when the answer is the permissive one of a database without
    // access control (no database, free access, or no security manager).
    bool _IsOpenAccess() const;

    const IAppSecurity& fSecurity;
};

}  // namespace ovak
