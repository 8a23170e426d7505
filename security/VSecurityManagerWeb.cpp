// The security manager's answers to the web server: tokens by user name and
// password, the generic web user and the REST access group.
#include "security/VSecurityManager.h"

#include "security/VSecurityToken.h"

namespace ovak {

VSecurityToken* VSecurityManager::RetainToken(const VString& inUserName, const VString& inPassword)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    const int32_t id = FindUserByName(inUserName);
    if (id == 0 || inUserName.IsEmpty())
        return nullptr;
    auto user = fUsers.find(id);
    if (user == fUsers.end() || user->second.fHasPassword || !inPassword.IsEmpty())
        return nullptr;
    return RetainToken(id);
}

int32_t VSecurityManager::GetGenericWebUserID() const
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fGenericWebUser;
}

void VSecurityManager::SetGenericWebUserID(int32_t inUser)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fGenericWebUser = inUser;
}

VSecurityToken* VSecurityManager::RetainTokenForWebUser()
{
    const int32_t user = GetGenericWebUserID();
    return user != 0 ? RetainToken(user) : nullptr;
}

int32_t VSecurityManager::GetRestAccessGroupID() const
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fRestAccessGroup;
}

void VSecurityManager::SetRestAccessGroupID(int32_t inGroup)
{
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fRestAccessGroup = inGroup;
}

}   // namespace ovak
