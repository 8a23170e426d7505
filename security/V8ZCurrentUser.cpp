// The application's answers about the current user: the asking process's
// login token first, then process 1's, then the permissive defaults.
#include "security/V8ZCurrentUser.h"

namespace ovak {

bool V8ZCurrentUser::_IsOpenAccess() const
{
    // Each test settles the answer alone, so the free-access question is put only when both a
    // database and a security manager exist.
    return !fSecurity.HasHostDatabase() || !fSecurity.HasSecurityManager() || fSecurity.IsFreeAccess();
}

int32_t V8ZCurrentUser::GetCurrentUserID() const
{
    // The process's own token wins before any test of the database or of free access.
    if (auto token = fSecurity.CurrentProcessToken())
        return token->GetUserID();
    if (!fSecurity.HasHostDatabase())
        return 1;
    // A database without a security manager goes to process 1's token.
    if (fSecurity.HasSecurityManager() && fSecurity.IsFreeAccess())
        return 1;
    // A missing process 1 gives user 1, while an existing one without a token gives 0 below.
    if (!fSecurity.ProcessOneExists())
        return 1;
    auto one = fSecurity.ProcessOneToken();
    return one ? one->GetUserID() : 0;
}

bool V8ZCurrentUser::IsCurrentUserDesigner(bool inUseProcessOne) const
{
    if (auto token = fSecurity.CurrentProcessToken())
        return token->IsDesigner();
    // With inUseProcessOne false, a process without a token counts as designer even under access
    // control.
    if (_IsOpenAccess() || !inUseProcessOne)
        return true;
    auto one = fSecurity.ProcessOneExists() ? fSecurity.ProcessOneToken() : nullptr;
    // Under access control, a missing process 1 and a missing token both deny.
    return one != nullptr && one->IsDesigner();
}

bool V8ZCurrentUser::IsCurrentUserAdmin() const
{
    if (auto token = fSecurity.CurrentProcessToken())
        return token->IsAdmin();
    if (_IsOpenAccess())
        return true;
    auto one = fSecurity.ProcessOneExists() ? fSecurity.ProcessOneToken() : nullptr;
    return one != nullptr && one->IsAdmin();
}

// Process 1 is not consulted here: without a token of its own the process gets owner 0.
int32_t V8ZCurrentUser::GetCurrentUserDefaultOwner() const
{
    auto token = fSecurity.CurrentProcessToken();
    return token ? token->GetDefaultOwner() : 0;
}

bool V8ZCurrentUser::IsCurrentUserInGroup(int32_t inGroup, const IAppUserToken* inToken) const
{
    if (inGroup == 0)
        return true;
    if (inToken != nullptr)
        return inToken->IsInGroup(inGroup);
    if (auto token = fSecurity.CurrentProcessToken())
        return token->IsInGroup(inGroup);
    auto one = fSecurity.ProcessOneExists() ? fSecurity.ProcessOneToken() : nullptr;
    // Unlike the designer and admin checks, finding no token at all grants membership.
    return one == nullptr || one->IsInGroup(inGroup);
}

void V8ZCurrentUser::GetCurrentUserName(VString& outName) const
{
    // Cleared first, so a caller's old text does not survive when there is no database.
    outName.Clear();
    if (!fSecurity.HasHostDatabase())
        return;
    outName = fSecurity.GetUserNameByID(GetCurrentUserID());
}

}  // namespace ovak
