// VSecurityToken: the identity a process carries (the user it runs as).
// The security manager makes one token per user and hands it out; a process
// holds it as its login token. Membership checks go back to the manager.
// Thread rule: immutable once made, but for the manager link, which the
// manager cuts (under its lock) when it goes away.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VSecurityManager;

class VSecurityToken : public VObject, public IRefCountable {
public:
    VSecurityToken(VSecurityManager* inManager, const VString& inUserName, int32_t inUserID);
    ~VSecurityToken() override;

    void GetUserName(VString& outName) const { outName = fUserName; }
    int32_t GetUserID() const { return fUserID; }
    // IDs 0 and 1 (taken as unsigned).
    bool IsDesigner() const { return static_cast<uint32_t>(fUserID) < 2; }
    // IDs 0, 1 and 2: the Designer counts as an administrator; users of the
    // administration set (negative IDs) count as neither.
    bool IsAdmin() const { return static_cast<uint32_t>(fUserID) < 3; }
    bool IsInGroup(int32_t inGroup) const;
    // The group owning what this user creates; 0 when none or unknown.
    int32_t GetDefaultOwner() const;

    // Called by the manager when it goes: the token then belongs to no
    // database and grants nothing beyond everybody (group 0) and the Designer.
    void _DetachFromManager();

private:
    std::atomic<VSecurityManager*> fManager;
    std::atomic<bool> fDetached{false};
    const VString fUserName;
    const int32_t fUserID;
};

}  // namespace ovak
