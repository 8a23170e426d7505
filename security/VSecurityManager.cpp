// The security manager's sets, nested membership, token cache and login,
// and the tokens' answers that go back to their manager.
#include "security/VSecurityManager.h"

#include <algorithm>

#include "interpreter/V8ZTask.h"
#include "interpreter/V8ZTaskManager.h"
#include "interpreter/VProcessSecurity.h"
#include "security/VAppSecurity.h"
#include "security/VSecurityToken.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

namespace {

bool secIsGroupID(int32_t inID)
{
    return inID > kSecurityGroupIDBase || inID < -kSecurityGroupIDBase;
}

// The process types that take the application's user at login.
bool secTakesApplicationLogin(int32_t inType)
{
    switch (inType) {
        case -9: case -8: case -7: case -6: case -2: case -1: case 2: case 3: case 4: case 5:
            return true;
        default:
            return false;
    }
}

std::mutex sInstalledLock;
VSecurityManager* sInstalled = nullptr;

}  // namespace

// ---- VSecurityToken ----

VSecurityToken::VSecurityToken(VSecurityManager* inManager, const VString& inUserName, int32_t inUserID)
    : fManager(inManager), fUserName(inUserName), fUserID(inUserID)
{
    // Once a token exists, the processes' group checks ask the tokens.
    SetUserInGroupCheck(&IsAppUserInGroup);
}

VSecurityToken::~VSecurityToken() = default;

bool VSecurityToken::IsInGroup(int32_t inGroup) const
{
    if (inGroup == 0 || IsDesigner())
        return true;
    // The manager is read before the detached flag: a detach sets the flag
    // first, so a manager cleared meanwhile is never taken for a token that
    // never had one (which passes every check).
    VSecurityManager* manager = fManager.load();
    if (fDetached.load())
        return false;
    if (manager == nullptr)
        return true;
    return manager->IsInGroup(inGroup, fUserID);
}

int32_t VSecurityToken::GetDefaultOwner() const
{
    VSecurityManager* manager = fManager.load();
    if (fDetached.load())
        manager = nullptr;
    return manager == nullptr ? 0 : manager->_GetDefaultOwner(fUserID);
}

void VSecurityToken::_DetachFromManager()
{
    fDetached.store(true);
    fManager.store(nullptr);
}

// ---- VSecurityManager ----

VSecurityManager::VSecurityManager(bool inIsProject) : fIsProject(inIsProject) {}

VSecurityManager::~VSecurityManager()
{
    // Processes may still hold tokens: they must not reach back into a
    // manager that is gone.
    for (VSecurityToken* token : fTokens) {
        token->_DetachFromManager();
        token->Release();
    }
}

bool VSecurityManager::_AddUser(int32_t inID, const VString& inName, bool inHasPassword, int32_t inDefaultOwner)
{
    if (inID == 0 || secIsGroupID(inID) || inName.IsEmpty())
        return false;
    std::lock_guard lock(fLock);
    return fUsers.emplace(inID, User{inName, inHasPassword, inDefaultOwner, VString()}).second;
}

bool VSecurityManager::_AddGroup(int32_t inID, const VString& inName, const std::vector<int32_t>& inMembers)
{
    if (!secIsGroupID(inID) || inName.IsEmpty())
        return false;
    std::lock_guard lock(fLock);
    return fGroups.emplace(inID, Group{inName, inMembers}).second;
}

bool VSecurityManager::IsFreeAccess() const
{
    std::lock_guard lock(fLock);
    auto designer = fUsers.find(1);
    return designer == fUsers.end() || !designer->second.fHasPassword;
}

bool VSecurityManager::Exists(int32_t inID) const
{
    std::lock_guard lock(fLock);
    return secIsGroupID(inID) ? fGroups.count(inID) != 0 : fUsers.count(inID) != 0;
}

int32_t VSecurityManager::FindUserByName(const VString& inName) const
{
    std::lock_guard lock(fLock);
    // Design set (positive IDs) first, then the administration set.
    for (auto it = fUsers.lower_bound(1); it != fUsers.end(); ++it)
        if (it->second.fName.EqualToString(inName, false))
            return it->first;
    for (auto& [id, user] : fUsers)
        if (id < 0 && user.fName.EqualToString(inName, false))
            return id;
    return 0;
}

int32_t VSecurityManager::FindGroupByName(const VString& inName) const
{
    if (fIsProject) {
        if (inName.IsEmpty())
            return 1;
        if (inName.EqualToString(VString("*"), false))
            return 0;
    }
    std::lock_guard lock(fLock);
    for (auto it = fGroups.lower_bound(1); it != fGroups.end(); ++it)
        if (it->second.fName.EqualToString(inName, false))
            return it->first;
    if (!fIsProject)
        for (auto& [id, group] : fGroups)
            if (id < 0 && group.fName.EqualToString(inName, false))
                return id;
    return 0;
}

bool VSecurityManager::_SetStartupMethod(int32_t inUser, const VString& inMethod)
{
    std::lock_guard lock(fLock);
    auto it = fUsers.find(inUser);
    if (it == fUsers.end())
        return false;
    it->second.fStartupMethod = inMethod;
    return true;
}

bool VSecurityManager::GetStartupMethod(int32_t inUser, VString& outName) const
{
    std::lock_guard lock(fLock);
    outName.Clear();
    auto it = fUsers.find(inUser);
    if (it == fUsers.end())
        return false;
    outName = it->second.fStartupMethod;
    return true;
}

int32_t VSecurityManager::GetUsersCount() const
{
    std::lock_guard lock(fLock);
    return int32_t(fUsers.size());
}

bool VSecurityManager::GetUserNameByID(int32_t inID, VString& outName) const
{
    std::lock_guard lock(fLock);
    auto it = fUsers.find(inID);
    if (it == fUsers.end()) {
        outName.Clear();
        return false;
    }
    outName = it->second.fName;
    return true;
}

bool VSecurityManager::GetGroupNameByID(int32_t inID, VString& outName) const
{
    std::lock_guard lock(fLock);
    auto it = fGroups.find(inID);
    if (it == fGroups.end()) {
        outName.Clear();
        return false;
    }
    outName = it->second.fName;
    return true;
}

int32_t VSecurityManager::GetGroupMembers(int32_t inGroup, std::set<int32_t>& outMembers) const
{
    outMembers.clear();
    std::lock_guard lock(fLock);
    auto it = fGroups.find(inGroup);
    if (it == fGroups.end())
        return 0;
    outMembers.insert(it->second.fMembers.begin(), it->second.fMembers.end());
    return static_cast<int32_t>(outMembers.size());
}

int32_t VSecurityManager::_GetDefaultOwner(int32_t inUser) const
{
    std::lock_guard lock(fLock);
    auto it = fUsers.find(inUser);
    return it == fUsers.end() ? 0 : it->second.fDefaultOwner;
}

bool VSecurityManager::IsInGroup(int32_t inGroup, int32_t inUser) const
{
    if (inGroup == 0)
        return true;
    std::lock_guard lock(fLock);
    if (fGroups.count(inGroup) == 0)
        return false;
    std::set<int32_t> visited;
    return _IsInGroup(visited, inGroup, inUser);
}

bool VSecurityManager::_IsInGroup(std::set<int32_t>& ioVisited, int32_t inGroup, int32_t inUser) const
{
    auto it = fGroups.find(inGroup);
    if (it == fGroups.end())
        return false;
    const std::vector<int32_t>& members = it->second.fMembers;
    for (auto m = members.rbegin(); m != members.rend(); ++m)
        if (*m == inUser)
            return true;
    for (int32_t member : members)
        if (secIsGroupID(member) && ioVisited.insert(member).second && _IsInGroup(ioVisited, member, inUser))
            return true;
    return false;
}

VSecurityToken* VSecurityManager::RetainToken(int32_t inID)
{
    std::lock_guard lock(fLock);
    for (VSecurityToken* token : fTokens)
        if (token->GetUserID() == inID) {
            token->Retain();
            return token;
        }
    auto user = fUsers.find(inID);
    if (user == fUsers.end())
        return nullptr;
    auto* token = new VSecurityToken(this, user->second.fName, inID);
    fTokens.push_back(token);   // the cache keeps the creation reference
    token->Retain();
    return token;
}

bool VSecurityManager::Login(VSecurityToken* inToken, eLoginSheme inScheme)
{
    if (inToken == nullptr)
        return false;
    {
        std::lock_guard lock(fLock);
        if (fUsers.count(inToken->GetUserID()) == 0)
            return false;
    }
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    if (me != nullptr)
        _SetLoginToken(me, inToken);
    if (inScheme == eLoginSheme_Application)
        if (V8ZTaskManager* manager = V8ZTaskManager::Get())
            for (auto& process : manager->GetLiveTasks())
                if (process.Get() != me && secTakesApplicationLogin(process->GetType()))
                    _SetLoginToken(process.Get(), inToken);
    return true;
}

void VSecurityManager::Logout()
{
    if (V8ZTaskConcrete* me = GetCurrent8ZTask())
        _SetLoginToken(me, nullptr);
}

void VSecurityManager::_SetLoginToken(V8ZTask* inProcess, VSecurityToken* inToken)
{
    if (inProcess != nullptr)
        inProcess->SetLoginToken(inToken);
}

void SetSecurityManager(VSecurityManager* inManager)
{
    VSecurityManager* previous;
    {
        std::lock_guard lock(sInstalledLock);
        if (inManager != nullptr)
            inManager->Retain();
        previous = sInstalled;
        sInstalled = inManager;
    }
    if (previous != nullptr)
        previous->Release();
}

VSecurityManager* RetainSecurityManager()
{
    std::lock_guard lock(sInstalledLock);
    if (sInstalled != nullptr)
        sInstalled->Retain();
    return sInstalled;
}

}  // namespace ovak
