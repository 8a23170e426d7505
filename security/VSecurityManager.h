// VSecurityManager: the users and groups of a database, group membership
// (nested groups, cycles harmless), the token cache and login of a token
// into the calling process (and, for the application's user, into the
// processes of the user-facing types). The open database's manager is
// installed process-wide with SetSecurityManager.
// Thread rule: any task; one recursive lock guards the sets and the cache.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZTask;
class VSecurityToken;

// Group IDs are above 15000 in absolute value (negative in the
// administration set); user IDs below.
constexpr int32_t kSecurityGroupIDBase = 15000;

class VSecurityManager : public VObject, public IRefCountable {
public:
    enum eLoginSheme : int32_t {
        eLoginSheme_CurrentProcess = 0,
        eLoginSheme_Application = 1,
    };

    // inIsProject: names follow the project rules ("*" is everybody, an
    // empty group name is nobody).
    explicit VSecurityManager(bool inIsProject);
    ~VSecurityManager() override;

    bool IsProject() const { return fIsProject; }

    // Filling the sets (what loading the users and groups does). False for
    // an ID of the wrong kind, an empty name or an ID already taken.
    [[nodiscard]] bool _AddUser(int32_t inID, const VString& inName, bool inHasPassword, int32_t inDefaultOwner);
    [[nodiscard]] bool _AddGroup(int32_t inID, const VString& inName, const std::vector<int32_t>& inMembers);
    // The project method a user runs after the database's start-up method
    // (empty: none). False for an unknown user.
    [[nodiscard]] bool _SetStartupMethod(int32_t inUser, const VString& inMethod);

    // No users at all, no user 1, or user 1 without password.
    bool IsFreeAccess() const;
    bool Exists(int32_t inID) const;
    int32_t FindUserByName(const VString& inName) const;
    int32_t FindGroupByName(const VString& inName) const;
    bool GetUserNameByID(int32_t inID, VString& outName) const;
    bool GetGroupNameByID(int32_t inID, VString& outName) const;
    int32_t GetGroupMembers(int32_t inGroup, std::set<int32_t>& outMembers) const;
    // The user's start-up method, empty when none; false for an unknown user.
    bool GetStartupMethod(int32_t inUser, VString& outName) const;
    int32_t GetUsersCount() const;
    // The user's default owner group, 0 for an unknown user.
    int32_t _GetDefaultOwner(int32_t inUser) const;

    // Group 0 holds everybody; an unknown group nobody; else the nested search.
    bool IsInGroup(int32_t inGroup, int32_t inUser) const;

    // The cached token of the user, or a new one (cached); null for an
    // unknown user. Retained for the caller.
    VSecurityToken* RetainToken(int32_t inID);
    // Attaches the token to the calling process (and with the application
    // scheme to the other user-facing processes); false for a null token
    // or an unknown user.
    bool Login(VSecurityToken* inToken, eLoginSheme inScheme);
    // The calling process carries no token any more.
    void Logout();
    static void _SetLoginToken(V8ZTask* inProcess, VSecurityToken* inToken);

    // What the web server asks (VSecurityManagerWeb.cpp). The token of a
    // user by name when the password is right, retained; null otherwise.
    // Passwords are not kept here: only a user without password, given an
    // empty one, is accepted.
    VSecurityToken* RetainToken(const VString& inUserName, const VString& inPassword);
    // The user web requests run as by default (0: none) and its token.
    int32_t GetGenericWebUserID() const;
    void SetGenericWebUserID(int32_t inUser);
    VSecurityToken* RetainTokenForWebUser();
    // The group allowed to use REST (0: none).
    int32_t GetRestAccessGroupID() const;
    void SetRestAccessGroupID(int32_t inGroup);

private:
    struct User {
        VString fName;
        bool fHasPassword = false;
        int32_t fDefaultOwner = 0;
        VString fStartupMethod;
    };
    struct Group {
        VString fName;
        std::vector<int32_t> fMembers;
    };
    bool _IsInGroup(std::set<int32_t>& ioVisited, int32_t inGroup, int32_t inUser) const;

    const bool fIsProject;
    mutable std::recursive_mutex fLock;
    std::map<int32_t, User> fUsers;
    std::map<int32_t, Group> fGroups;
    std::vector<VSecurityToken*> fTokens;   // one reference each
    int32_t fGenericWebUser = 0;
    int32_t fRestAccessGroup = 0;
};

// The security manager of the open database (retained here; null: none).
// Returns nothing; the previous one is released.
void SetSecurityManager(VSecurityManager* inManager);
// Retained for the caller, or null.
VSecurityManager* RetainSecurityManager();

}  // namespace ovak
