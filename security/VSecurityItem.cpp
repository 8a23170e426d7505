// The security items over their bags: names, passwords and their digests,
// dates of last use, group members and the rights of granters and schemas.
#include "security/VSecurityItem.h"

#include <atomic>

#include "platform/core/VJSONValue.h"
#include "security/detail/VItemsIndex.h"
#include "security/VSecurityManager.h"

namespace ovak {

namespace security_detail {
bool IsKeyword(const VString& inName, const char* inKeyword) { return inName.EqualToString(VString(inKeyword), false); }

uint64_t NewIndexStamp()
{
    static std::atomic<uint64_t> sLast{0};
    return sLast.fetch_add(1, std::memory_order_relaxed) + 1;
}
}   // namespace security_detail

// ---- VSecurityItem

VSecurityItem::VSecurityItem(int32_t inID, const VString& inName) : fID(inID), fBag(new VValueBag())
{
    (void)fBag->SetLong(PA8ZSecurityItem::id, inID);
    (void)fBag->SetString(PA8ZSecurityItem::name, inName);
}

VSecurityItem::VSecurityItem(VValueBag* inBag) : fBag(inBag != nullptr ? inBag : new VValueBag())
{
    if (inBag != nullptr)
        inBag->Retain();
    int32_t id = 0;
    if (fBag->GetLong(PA8ZSecurityItem::id, id))
        fID = id;
}

VSecurityItem::VSecurityItem(const VSecurityItem& inOther)
    : VObject(inOther), IRefCountable(), fID(inOther.fID), fBag(inOther.fBag->Clone())
{}

VSecurityItem::~VSecurityItem() { fBag->Release(); }

VString VSecurityItem::GetName() const
{
    VString name;
    (void)GetName(name);
    return name;
}

bool VSecurityItem::GetName(VString& outName) const
{
    outName.Clear();
    (void)fBag->GetString(PA8ZSecurityItem::name, outName);
    return !outName.IsEmpty();
}

void VSecurityItem::RemoveFromBagArray(VBagArray* ioArray) const
{
    if (ioArray == nullptr)
        return;
    const VIndex at = ioArray->Find(fBag);
    if (at >= 1)
        ioArray->DeleteNth(at);
}

bool VSecurityItem::_GetVString(const StPackedDictionaryKey& inKey, VString& outValue) const
{
    outValue.Clear();
    (void)fBag->GetString(inKey, outValue);
    return !outValue.IsEmpty();
}

void VSecurityItem::_SetVString(const StPackedDictionaryKey& inKey, const VString& inValue)
{
    VString stored;
    if (fBag->GetString(inKey, stored) && stored.EqualToStringRaw(inValue))
        return;
    (void)fBag->SetString(inKey, inValue);
}

void VSecurityItem::_SetVTime(const StPackedDictionaryKey& inKey, const VTime& inTime)
{
    VTime stored;
    if (fBag->GetAttribute(inKey, stored) && stored.GetStamp() == inTime.GetStamp())
        return;
    (void)fBag->SetAttribute(inKey, inTime);
}

int32_t VSecurityItem::_GetLong(const StPackedDictionaryKey& inKey) const { return _GetLong(inKey, 0); }

int32_t VSecurityItem::_GetLong(const StPackedDictionaryKey& inKey, int32_t inDefault) const
{
    int32_t value = inDefault;
    (void)fBag->GetLong(inKey, value);
    return value;
}

bool VSecurityItem::_SetLong(const StPackedDictionaryKey& inKey, int32_t inValue)
{
    int32_t stored = 0;
    if (fBag->GetLong(inKey, stored) && stored == inValue)
        return false;
    (void)fBag->SetLong(inKey, inValue);
    return true;
}

// ---- VUser

void VUser::SetPassword(const VString& inPassword, bool inIsDigest)
{
    GetBag()->RemoveAttribute(PA8ZSecurityItem::clear_password);
    VString digest;
    if (inIsDigest)
        digest = inPassword;
    else
        VSecurityManager::GetPasswordDigest(inPassword, digest);
    if (digest.IsEmpty())
        GetBag()->RemoveAttribute(PA8ZSecurityItem::password);
    else
        _SetVString(PA8ZSecurityItem::password, digest);
}

bool VUser::GetCypheredPassword(VString& outDigest) const
{
    outDigest.Clear();
    if (GetBag()->AttributeExists(PA8ZSecurityItem::password)) {
        (void)GetBag()->GetString(PA8ZSecurityItem::password, outDigest);
        return !outDigest.IsEmpty();
    }
    VString clear;
    if (GetBag()->GetString(PA8ZSecurityItem::clear_password, clear))
        VSecurityManager::GetPasswordDigest(clear, outDigest);
    return !outDigest.IsEmpty();
}

bool VUser::IsGoodPassword(const VString* inPassword) const
{
    VString stored;
    if (GetCypheredPassword(stored)) {
        if (inPassword == nullptr)
            return false;
        VString given;
        VSecurityManager::GetPasswordDigest(*inPassword, given);
        return VSecurityManager::IsEqualPasswordDigests(given, stored);
    }
    return inPassword == nullptr || inPassword->IsEmpty();
}

VString VUser::GetStartupMethod() const
{
    VString name;
    (void)_GetVString(PA8ZSecurityItem::startup_method, name);
    return name;
}

void VUser::SetLastUseTime(int32_t inDay, int32_t inMonth, int32_t inYear)
{
    VTime when;
    if (inDay != 0 || inMonth != 0 || inYear != 0)
        when.FromUTCTime(inYear, inMonth, inDay);
    else
        when.SetNullDate();
    _SetVTime(PA8ZSecurityItem::last_use_time, when);
}

void VUser::GetLastUseTime(int32_t& outDay, int32_t& outMonth, int32_t& outYear) const
{
    outDay = outMonth = outYear = 0;
    VTime when;
    if (!GetBag()->GetAttribute(PA8ZSecurityItem::last_use_time, when) || when.IsNullDate())
        return;
    outDay = when.GetDay();
    outMonth = when.GetMonth();
    outYear = when.GetYear();
}

void VUser::SetLastUseNow() { _SetVTime(PA8ZSecurityItem::last_use_time, VTime::Now()); }

// ---- VGroup

bool VGroup::AddMember(int32_t inID)
{
    if (inID == 0 || HasMember(inID))
        return false;
    VRefPtr<VValueBag> entry = AdoptRef(new VValueBag());
    (void)entry->SetLong(PA8ZSecurityItem::id, inID);
    return GetBag()->AddElement(PA8ZSecurityItem::member, entry.Get());
}

bool VGroup::HasMember(int32_t inID) const
{
    const VBagArray* members = GetBag()->GetElements(PA8ZSecurityItem::member);
    if (members == nullptr)
        return false;
    for (VIndex i = 1; i <= members->GetCount(); ++i) {
        int32_t id = 0;
        if (members->GetNth(i)->GetLong(PA8ZSecurityItem::id, id) && id == inID)
            return true;
    }
    return false;
}

bool VGroup::HasMember(int32_t inID, std::vector<int32_t>& outSubgroups) const
{
    outSubgroups.clear();
    std::vector<int32_t> members;
    GetMembersInOrder(members);
    for (int32_t id : members)
        if (id == inID)
            return true;
    for (int32_t id : members)
        if (sec_IsGroupID(id))
            outSubgroups.push_back(id);
    return false;
}

bool VGroup::RemoveMember(int32_t inID)
{
    VBagArray* members = GetBag()->GetElements(PA8ZSecurityItem::member);
    if (members == nullptr)
        return false;
    for (VIndex i = 1; i <= members->GetCount(); ++i) {
        int32_t id = 0;
        if (members->GetNth(i)->GetLong(PA8ZSecurityItem::id, id) && id == inID) {
            members->DeleteNth(i);
            if (members->IsEmpty())
                GetBag()->RemoveElements(PA8ZSecurityItem::member);
            return true;
        }
    }
    return false;
}

void VGroup::RemoveAllMembers() { GetBag()->RemoveElements(PA8ZSecurityItem::member); }

void VGroup::GetMembersInOrder(std::vector<int32_t>& outMembers) const
{
    outMembers.clear();
    const VBagArray* members = GetBag()->GetElements(PA8ZSecurityItem::member);
    if (members == nullptr)
        return;
    for (VIndex i = 1; i <= members->GetCount(); ++i) {
        int32_t id = 0;
        if (members->GetNth(i)->GetLong(PA8ZSecurityItem::id, id))
            outMembers.push_back(id);
    }
}

int32_t VGroup::GetMembers(std::set<int32_t>& outMembers) const
{
    outMembers.clear();
    std::vector<int32_t> members;
    GetMembersInOrder(members);
    outMembers.insert(members.begin(), members.end());
    return int32_t(outMembers.size());
}

// ---- VSchemaGranter

namespace {
const StPackedDictionaryKey* schemaKey(int32_t inType)
{
    switch (inType) {
        case 1:
            return &PA8ZSecurityItem::ro_group;
        case 2:
            return &PA8ZSecurityItem::rw_group;
        case 3:
            return &PA8ZSecurityItem::all_group;
        default:
            return nullptr;
    }
}
}   // namespace

int32_t VSchemaGranter::GetSchemaGroup(int32_t inType) const
{
    const StPackedDictionaryKey* key = schemaKey(inType);
    if (key == nullptr)
        return VSecurityManager::NOBODY;
    return _GetLong(*key, inType == 3 ? VSecurityManager::NOBODY : VSecurityManager::EVERYONE);
}

void VSchemaGranter::SetSchemaGroup(int32_t inType, int32_t inGroup)
{
    if (const StPackedDictionaryKey* key = schemaKey(inType))
        (void)_SetLong(*key, inGroup);
}

}   // namespace ovak
