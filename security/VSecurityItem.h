// Security items: users, groups, access granters and SQL schemas. Each item
// owns one value bag in which all of its properties live; the bag is the
// stored form (the item indexes keep the bags in the arrays that are saved),
// so a change made through an item changes the stored data in place.
// Thread rule: items have no lock; they are used under the security
// manager's lock.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {

class VJSONObject;
class VSecurityProvider;

// The keys of the items' bags and of the stored sets.
namespace PA8ZSecurityItem {
inline const StPackedDictionaryKey id{"id"};
inline const StPackedDictionaryKey name{"name"};
inline const StPackedDictionaryKey password{"password"};
inline const StPackedDictionaryKey clear_password{"clear_password"};
inline const StPackedDictionaryKey startup_method{"startup_method"};
inline const StPackedDictionaryKey default_owner{"default_owner"};
inline const StPackedDictionaryKey last_use_time{"last_use_time"};
inline const StPackedDictionaryKey use_count{"use_count"};
inline const StPackedDictionaryKey owner{"owner"};
inline const StPackedDictionaryKey member{"member"};
inline const StPackedDictionaryKey group_id{"group_id"};
inline const StPackedDictionaryKey ro_group{"ro_group"};
inline const StPackedDictionaryKey rw_group{"rw_group"};
inline const StPackedDictionaryKey all_group{"all_group"};
inline const StPackedDictionaryKey version{"version"};
inline const StPackedDictionaryKey user{"user"};
inline const StPackedDictionaryKey user_group{"user_group"};
inline const StPackedDictionaryKey access_granter{"access_granter"};
inline const StPackedDictionaryKey schema_granter{"schema_granter"};
}   // namespace PA8ZSecurityItem

// The four stored sets; also the IDs of the four 'PA8Z' resources.
enum ESecurityManagerResource : int32_t {
    eSMR_Design = 0,
    eSMR_Admin = 1,
    eSMR_AccessGranters = 2,
    eSMR_SQLSchemas = 3,
};

// Users have IDs up to 15000 in absolute value, groups above.
constexpr int32_t kSecurityGroupIDBase = 15000;
inline bool sec_IsGroupID(int32_t inID) { return inID > kSecurityGroupIDBase || inID < -kSecurityGroupIDBase; }

// One entry of a list of items.
class VSecurityID {
public:
    VSecurityID() = default;
    VSecurityID(int32_t inID, const VString& inName) : fID(inID), fName(inName) {}
    virtual ~VSecurityID() = default;
    VSecurityID(const VSecurityID&) = default;
    VSecurityID& operator=(const VSecurityID&) = default;

    int32_t fID = 0;
    VString fName;
};

class VSecurityItem : public VObject, public IRefCountable {
public:
    // A new bag holding "id" and "name".
    VSecurityItem(int32_t inID, const VString& inName);
    // Keeps (retains) that very bag and reads the ID from "id"; a null bag
    // gives an empty one.
    explicit VSecurityItem(VValueBag* inBag);
    // The copy gets its own (deep-copied) bag.
    VSecurityItem(const VSecurityItem& inOther);
    VSecurityItem& operator=(const VSecurityItem&) = delete;
    ~VSecurityItem() override;

    // Adds the item to a collection of the users-and-groups document.
    virtual void AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const = 0;

    int32_t GetID() const { return fID; }
    VValueBag* GetBag() const { return fBag; }
    VString GetName() const;
    bool GetName(VString& outName) const;
    void SetName(const VString& inName) { _SetVString(PA8ZSecurityItem::name, inName); }
    // Removes the item's own bag (by identity) from the array.
    void RemoveFromBagArray(VBagArray* ioArray) const;

    bool _GetVString(const StPackedDictionaryKey& inKey, VString& outValue) const;
    void _SetVString(const StPackedDictionaryKey& inKey, const VString& inValue);
    void _SetVTime(const StPackedDictionaryKey& inKey, const VTime& inTime);
    int32_t _GetLong(const StPackedDictionaryKey& inKey) const;
    int32_t _GetLong(const StPackedDictionaryKey& inKey, int32_t inDefault) const;
    bool _SetLong(const StPackedDictionaryKey& inKey, int32_t inValue);

private:
    int32_t fID = 0;
    VValueBag* fBag = nullptr;   // one reference
};

class VUser : public VSecurityItem {
public:
    using VSecurityItem::VSecurityItem;

    void AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const override;

    // Removes any clear password; a digest is stored as given (empty: no
    // password), a clear text as its digest.
    void SetPassword(const VString& inPassword, bool inIsDigest);
    // The stored digest, or the digest of a legacy clear password; true when
    // not empty.
    bool GetCypheredPassword(VString& outDigest) const;
    bool HasPassword() const
    {
        VString digest;
        return GetCypheredPassword(digest);
    }
    // A null password passes only a user without password.
    bool IsGoodPassword(const VString* inPassword) const;

    VString GetStartupMethod() const;
    void SetStartupMethod(const VString& inName) { _SetVString(PA8ZSecurityItem::startup_method, inName); }
    int32_t GetDefaultOwner() const { return _GetLong(PA8ZSecurityItem::default_owner); }
    void SetDefaultOwner(int32_t inGroup) { (void)_SetLong(PA8ZSecurityItem::default_owner, inGroup); }
    int32_t GetUseCount() const { return _GetLong(PA8ZSecurityItem::use_count); }
    void SetUseCount(int32_t inCount) { (void)_SetLong(PA8ZSecurityItem::use_count, inCount); }
    // The date of last use (00:00:00 UTC of that day); the null date (all
    // zero) when there is none.
    void SetLastUseTime(int32_t inDay, int32_t inMonth, int32_t inYear);
    void GetLastUseTime(int32_t& outDay, int32_t& outMonth, int32_t& outYear) const;
    // A login: the current time.
    void SetLastUseNow();
};

class VGroup : public VSecurityItem {
public:
    using VSecurityItem::VSecurityItem;

    void AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const override;

    // 0 and members already present are refused.
    bool AddMember(int32_t inID);
    bool HasMember(int32_t inID) const;
    // When not a direct member, the member groups go into outSubgroups.
    bool HasMember(int32_t inID, std::vector<int32_t>& outSubgroups) const;
    bool RemoveMember(int32_t inID);
    void RemoveAllMembers();
    int32_t GetMembers(std::set<int32_t>& outMembers) const;
    // In stored order.
    void GetMembersInOrder(std::vector<int32_t>& outMembers) const;
    int32_t GetOwner() const { return _GetLong(PA8ZSecurityItem::owner); }
    void SetOwner(int32_t inOwner) { (void)_SetLong(PA8ZSecurityItem::owner, inOwner); }
};

// A numbered right and the group that holds it (0 everybody, 1 nobody).
class VSecurityGranter : public VSecurityItem {
public:
    using VSecurityItem::VSecurityItem;

    void AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const override;

    int32_t GetGroup() const { return _GetLong(PA8ZSecurityItem::group_id); }
    bool SetGroup(int32_t inGroup) { return _SetLong(PA8ZSecurityItem::group_id, inGroup); }
};

// An SQL schema and the groups of its three access types: 1 read-only,
// 2 read-write, 3 all.
class VSchemaGranter : public VSecurityItem {
public:
    using VSecurityItem::VSecurityItem;

    void AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const override;

    int32_t GetSchemaGroup(int32_t inType) const;
    void SetSchemaGroup(int32_t inType, int32_t inGroup);
};

}   // namespace ovak
