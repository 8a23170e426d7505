// The application's view of security (IAppSecurity) over the open host
// database, the installed security manager and the login tokens of the
// language processes. The environment checks and the current-user commands
// ask through it.
// Thread rule: any task; it holds no state of its own.
#pragma once

#include "security/V8ZCurrentUser.h"

namespace ovak {

class VSecurityToken;

// A login token as the application's answers read it (holds a reference).
class VSecurityUserToken : public IAppUserToken {
public:
    explicit VSecurityUserToken(VSecurityToken* inToken);   // retains
    ~VSecurityUserToken() override;
    VSecurityUserToken(const VSecurityUserToken&) = delete;
    VSecurityUserToken& operator=(const VSecurityUserToken&) = delete;

    int32_t GetUserID() const override;
    bool IsDesigner() const override;
    bool IsAdmin() const override;
    int32_t GetDefaultOwner() const override;
    bool IsInGroup(int32_t inGroup) const override;

private:
    VSecurityToken* fToken;
};

// The one IAppSecurity of the process.
const IAppSecurity& GetAppSecurity();

// The processes' group check (VProcessSecurity.h): whether the user of the
// token, else the current user, belongs to the group, as V8ZCurrentUser
// answers it. Login tokens install it when they are made.
[[nodiscard]] bool IsAppUserInGroup(int32_t inGroup, VSecurityToken* inToken);

}  // namespace ovak
