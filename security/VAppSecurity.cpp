// IAppSecurity over the host database, the installed security manager and
// the login tokens of the language processes.
#include "security/VAppSecurity.h"

#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZHostDatabase.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

// Takes a reference of its own, so the caller keeps and releases its own separately. A null token
// is accepted and then answers 0 or false throughout.
VSecurityUserToken::VSecurityUserToken(VSecurityToken* inToken) : fToken(inToken)
{
    if (fToken != nullptr)
        fToken->Retain();
}

VSecurityUserToken::~VSecurityUserToken()
{
    if (fToken != nullptr)
        fToken->Release();
}

int32_t VSecurityUserToken::GetUserID() const { return fToken ? fToken->GetUserID() : 0; }
bool VSecurityUserToken::IsDesigner() const { return fToken && fToken->IsDesigner(); }
bool VSecurityUserToken::IsAdmin() const { return fToken && fToken->IsAdmin(); }
int32_t VSecurityUserToken::GetDefaultOwner() const { return fToken ? fToken->GetDefaultOwner() : 0; }
bool VSecurityUserToken::IsInGroup(int32_t inGroup) const { return fToken && fToken->IsInGroup(inGroup); }

namespace {

// The security token a process carries, or null (another kind of token
// counts as none).
std::shared_ptr<const IAppUserToken> secTokenOf(V8ZTask* inProcess)
{
    if (inProcess == nullptr)
        return nullptr;
    IRefCountable* held = inProcess->GetLoginToken();   // retained
    if (held == nullptr)
        return nullptr;
    // GetLoginToken gives the general counted type, so the cast decides whether this is a security
    // token; for another kind the result stays null.
    auto* token = dynamic_cast<VSecurityToken*>(held);
    std::shared_ptr<const IAppUserToken> result;
    if (token != nullptr)
        result = std::make_shared<VSecurityUserToken>(token);
    // Balances the reference from GetLoginToken, also when the cast failed. It comes after the
    // wrapper has retained the token, so the token outlives this call.
    held->Release();
    return result;
}

class VAppSecurity final : public IAppSecurity {
public:
    bool HasHostDatabase() const override { return gDatabase_application != nullptr; }
    bool HasSecurityManager() const override { return static_cast<bool>(AdoptRef(RetainSecurityManager())); }
    bool IsFreeAccess() const override
    {
        VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
        // No manager also reads as free access; callers that must tell the two apart ask
        // HasSecurityManager first, as GetCurrentUserID does.
        return !manager || manager->IsFreeAccess();
    }
    bool ProcessOneExists() const override { return static_cast<bool>(AdoptRef(Get8ZTask(1))); }
    std::shared_ptr<const IAppUserToken> CurrentProcessToken() const override
    {
        return secTokenOf(GetCurrent8ZTask());
    }
    std::shared_ptr<const IAppUserToken> ProcessOneToken() const override
    {
        // Holds the process while its token is read; the returned wrapper has its own reference
        // and does not depend on it.
        VRefPtr<V8ZTaskConcrete> one = AdoptRef(Get8ZTask(1));
        return secTokenOf(one.Get());
    }
    VString GetUserNameByID(int32_t inUserID) const override
    {
        VString name;
        VRefPtr<VSecurityManager> manager = AdoptRef(RetainSecurityManager());
        if (manager)
            (void)manager->GetUserNameByID(inUserID, name);
        // Empty when no manager is installed; the lookup's result is ignored.
        return name;
    }
};

}  // namespace

const IAppSecurity& GetAppSecurity()
{
    // Built on the first call and kept until the program ends, so the reference V8ZCurrentUser
    // stores stays valid.
    static VAppSecurity sSecurity;
    return sSecurity;
}

bool IsAppUserInGroup(int32_t inGroup, VSecurityToken* inToken)
{
    const V8ZCurrentUser user(GetAppSecurity());
    // Null must be passed on as null: a wrapper around it would answer false for a group such as
    // 5, and the current user would not be asked.
    if (inToken == nullptr)
        return user.IsCurrentUserInGroup(inGroup, nullptr);
    const VSecurityUserToken token(inToken);
    return user.IsCurrentUserInGroup(inGroup, &token);
}

}  // namespace ovak
