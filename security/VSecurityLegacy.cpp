// Legacy users-and-groups blocks: the scramble keys, the byte-order flipper,
// the record reader, and the manager's import of a users-and-groups BLOB
// (a bag stream, or a legacy block) into its administration set.
#include "security/VSecurityLegacy.h"

#include <cstring>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "resources/VPrefRecords.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VHexDigits.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/VSwapMgr.h"
#include "security/VSecurityManager.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

using namespace PA8ZLegacy;

namespace {

constexpr uint32_t kLegacyBagTag = 0x56424147;   // 'VBAG'

void swap16(uint8_t* p) { std::swap(p[0], p[1]); }
void swap32(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
int16_t get16(const uint8_t* p)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
int32_t legacy_get32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A Pascal string of a field of inSize bytes: its length is cut to what the
// field holds.
VString pascalText(const uint8_t* inField, size_t inSize, const VScrambleKey* inKey = nullptr)
{
    size_t length = std::min<size_t>(inField[0], inSize - 1);
    uint8_t bytes[256];
    std::memcpy(bytes, inField + 1, length);
    if (inKey != nullptr)
        sec_Scramble(bytes, length, *inKey);
    VString text;
    if (!MacStringToVString(bytes, int(length), text))
        text.Clear();
    std::memset(bytes, 0, sizeof bytes);
    return text;
}

}   // namespace

VScrambleKey sec_KeyFromHex(const VString& inHex)
{
    VScrambleKey key;
    const std::string hex = inHex.ToStdString();
    for (size_t i = 0; i + 1 < hex.size() && key.size() < 255; i += 2) {
        const int hi = vHexDigitValue(hex[i]), lo = vHexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        key.push_back(uint8_t(hi << 4 | lo));
    }
    return key;
}

void sec_GetScrambleKeys(const VPreferences* inSettings, VScrambleKey& outBlockKey, VScrambleKey& outPasswordKey)
{
    VString block = SettingsSecurity::legacy_block_key.GetDefault();
    VString password = SettingsSecurity::legacy_password_key.GetDefault();
    if (inSettings != nullptr) {
        (void)inSettings->GetValue(SettingsSecurity::legacy_block_key, block);
        (void)inSettings->GetValue(SettingsSecurity::legacy_password_key, password);
    }
    outBlockKey = sec_KeyFromHex(block);
    outPasswordKey = sec_KeyFromHex(password);
}

void sec_Scramble(uint8_t* ioData, size_t inSize, const VScrambleKey& inKey)
{
    if (inKey.empty())
        return;
    for (size_t i = 0; i < inSize; ++i)
        ioData[i] ^= inKey[i % inKey.size()];
}

bool SwapPA8Z_60(bool inFromForeign, size_t inSize, uint8_t* ioData, const VScrambleKey& inBlockKey)
{
    if (inSize < kNewerHeader || ioData == nullptr)
        return true;
    uint16_t first;
    std::memcpy(&first, ioData, 2);
    if (first != kSignature)
        sec_Scramble(ioData, inSize, inBlockKey);
    std::memcpy(&first, ioData, 2);
    const bool newer = first == kSignature;
    // A count is read in native order: after the swap when the block comes
    // from the other order, before it otherwise.
    auto count16 = [inFromForeign](uint8_t* p) {
        if (inFromForeign)
            swap16(p);
        const int16_t v = get16(p);
        if (!inFromForeign)
            swap16(p);
        return v;
    };
    bool ok = true;
    size_t at = 0;
    int32_t users = 0, groups = 0;
    size_t record = 0;
    if (newer) {
        users = count16(ioData + 2);
        groups = count16(ioData + 4);
        at = kNewerHeader;
        record = kUserRecord;
    } else {
        users = count16(ioData);
        groups = count16(ioData + 2);
        at = kOlderHeader;
        record = kOldUserRecord;
    }
    for (int32_t j = 0; j < users && at + record <= inSize; ++j, at += record) {
        uint8_t* r = ioData + at;
        swap32(r + kMarker);
        if (newer) {
            swap16(r + kUseCount);
            for (size_t d = 0; d < 3; ++d)
                swap16(r + kDate + 2 * d);
            swap32(r + kOwner);
        } else {
            swap16(r + kOldUseCount);
            for (size_t d = 0; d < 3; ++d)
                swap16(r + kOldDate + 2 * d);
            swap32(r + kOldOwner);
        }
    }
    if (users < 0 || at > inSize || (users > 0 && at < (newer ? kNewerHeader : kOlderHeader) + record * size_t(users)))
        ok = false;
    int32_t g = 0;
    for (; g < groups && inSize - at >= kGroupHeader; ++g) {
        uint8_t* r = ioData + at;
        if (std::memcmp(r + kGroupCount, r + kGroupCount2, 2) != 0) {
            ok = false;
            break;
        }
        const int16_t members = count16(r + kGroupCount);
        if (members < 0 || kGroupHeader + 2 * size_t(members) > inSize - at) {
            ok = false;
            break;
        }
        swap16(r + kGroupCount2);
        swap16(r + kGroupOwner);
        for (int16_t m = 0; m < members; ++m)
            swap16(r + kGroupMembers + 2 * size_t(m));
        at += kGroupHeader + 2 * size_t(members);
    }
    if (g < groups || at != inSize)
        ok = false;
    sec_Scramble(ioData, inSize, inBlockKey);
    if (!ok)
        VSwapMgr::SetErrSwap(true);
    return ok;
}

bool SwapPA8ZResource(bool inToNative, int32_t inSize, void* ioData)
{
    if (inSize <= 0 || ioData == nullptr)
        return true;
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    (void)SwapPA8Z_60(inToNative, size_t(inSize), static_cast<uint8_t*>(ioData), blockKey);
    return true;
}

void sec_ReadLegacyBlock(const uint8_t* inData, size_t inSize, const VScrambleKey& inPasswordKey,
                         std::vector<VLegacyUser>& outUsers, std::vector<VLegacyGroup>& outGroups)
{
    outUsers.clear();
    outGroups.clear();
    if (inData == nullptr || inSize < kOlderHeader)
        return;
    uint16_t first;
    std::memcpy(&first, inData, 2);
    const bool newer = first == kSignature;
    if (newer && inSize < kNewerHeader)
        return;
    const int32_t users = newer ? get16(inData + 2) : get16(inData);
    const int32_t groups = newer ? get16(inData + 4) : 0;   // the older layout's groups are not read
    const size_t record = newer ? kUserRecord : kOldUserRecord;
    size_t at = newer ? kNewerHeader : kOlderHeader;
    for (int32_t j = 0; j < users && at + record <= inSize; ++j, at += record) {
        const uint8_t* r = inData + at;
        if (legacy_get32(r + kMarker) == kDeletedSlot)
            continue;
        VLegacyUser user;
        user.fPosition = j + 1;
        user.fName = pascalText(r + kName, kNameSize);
        user.fPassword = pascalText(r + kPassword, kPasswordSize, &inPasswordKey);
        user.fStartupMethod = pascalText(r + kMethod, kMethodSize);
        const size_t count = newer ? kUseCount : kOldUseCount;
        const size_t date = newer ? kDate : kOldDate;
        user.fUseCount = get16(r + count);
        user.fDay = get16(r + date);
        user.fMonth = get16(r + date + 2);
        user.fYear = get16(r + date + 4);
        user.fDefaultOwner = legacy_get32(r + (newer ? kOwner : kOldOwner));
        outUsers.push_back(std::move(user));
    }
    for (int32_t j = 0; j < groups && inSize - std::min(at, inSize) >= kGroupHeader; ++j) {
        const uint8_t* r = inData + at;
        const int16_t members = get16(r + kGroupCount);
        if (members < 0 || kGroupHeader + 2 * size_t(members) > inSize - at)
            break;   // a record that overruns the block ends the reading
        VLegacyGroup group;
        group.fPosition = j + 1;
        group.fName = pascalText(r + kGroupName, kNameSize);
        group.fOwner = get16(r + kGroupOwner);
        for (int16_t m = 0; m < members; ++m)
            group.fMembers.push_back(get16(r + kGroupMembers + 2 * size_t(m)));
        outGroups.push_back(std::move(group));
        at += kGroupHeader + 2 * size_t(members);
    }
}

// ---- the manager's side

void VSecurityManager::_RenameIfEmpty(const VSecurityProvider* inA, const VSecurityProvider* inB, bool inIsUser,
                                      VString& ioName, int32_t inPosition)
{
    if (ioName.IsEmpty()) {
        ioName = VString("#");
        ioName.AppendLong(inPosition);
    }
    auto used = [&](const VString& inName) {
        for (const VSecurityProvider* set : {inA, inB})
            if (set != nullptr &&
                (inIsUser ? set->GetUsers()->FindByName(inName) : set->GetGroups()->FindByName(inName)) != 0)
                return true;
        return false;
    };
    const VString base = ioName;
    for (int32_t n = 1; used(ioName); ++n) {
        ioName = base;
        ioName.AppendString(VString("#"));
        ioName.AppendLong(n);
    }
}

bool VSecurityManager::_LoadProviderOldHandle(ESecurityManagerResource inSet, char** ioHandle,
                                              VSecurityProvider* inDesign, VSecurityProvider* ioTarget)
{
    if (inSet != eSMR_Design && inSet != eSMR_Admin)
        return false;
    if (ioHandle == nullptr || ioTarget == nullptr)
        return true;
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr, blockKey, passwordKey);
    const size_t size = size_t(GetHandleSize(ioHandle));
    auto* data = reinterpret_cast<uint8_t*>(*ioHandle);
    sec_Scramble(data, size, blockKey);
    std::vector<VLegacyUser> users;
    std::vector<VLegacyGroup> groups;
    sec_ReadLegacyBlock(data, size, passwordKey, users, groups);
    const bool design = inSet == eSMR_Design;
    for (VLegacyUser& legacy : users) {
        VString name = legacy.fName;
        _RenameIfEmpty(inDesign, ioTarget, true, name, legacy.fPosition);
        const int32_t id = design ? legacy.fPosition : -11 - (legacy.fPosition - 1);
        VRefPtr<VUser> user = AdoptRef(new VUser(id, name));
        // The clear password becomes a digest; it is never stored as is.
        user->SetPassword(legacy.fPassword, false);
        legacy.fPassword.Clear();
        user->SetStartupMethod(legacy.fStartupMethod);
        if (legacy.fDay > 0 && legacy.fMonth > 0)
            user->SetLastUseTime(legacy.fDay, legacy.fMonth, legacy.fYear);
        user->SetDefaultOwner(legacy.fDefaultOwner);
        user->SetUseCount(legacy.fUseCount);
        (void)ioTarget->GetUsers()->InsertAndRetain(user.Get());
    }
    for (const VLegacyGroup& legacy : groups) {
        VString name = legacy.fName;
        _RenameIfEmpty(inDesign, ioTarget, false, name, legacy.fPosition);
        const int32_t id = design ? 15001 + (legacy.fPosition - 1) : -15001 - (legacy.fPosition - 1);
        VRefPtr<VGroup> group = AdoptRef(new VGroup(id, name));
        group->SetOwner(legacy.fOwner);
        for (int32_t member : legacy.fMembers)
            (void)group->AddMember(member);
        (void)ioTarget->GetGroups()->InsertAndRetain(group.Get());
    }
    ioTarget->SetDirty();
    return true;
}

char** VSecurityManager::CreateUGHandle(bool inBothSets) const
{
    std::lock_guard lock(fLock);
    // A project has one set: its block is that set's.
    if (fIsProject && !inBothSets && fDesign)
        return fDesign->CreateHandleFromSourceBag();
    if (!fAdmin)
        return nullptr;
    char** handle = fAdmin->CreateHandleFromSourceBag();
    if (handle == nullptr || !inBothSets || !fDesign)
        return handle;
    char** design = fDesign->CreateHandleFromSourceBag();
    if (design == nullptr)
        return handle;
    const int32_t first = GetHandleSize(handle), second = GetHandleSize(design);
    if (sethsize(handle, first + second) == 0)
        std::memcpy(*handle + first, *design, size_t(second));
    effhandle(design);
    return handle;
}

bool VSecurityManager::LoadFromUGHandle(const void* inData, size_t inSize)
{
    if (inData == nullptr || inSize < 5 || inSize > size_t(INT32_MAX))
        return false;
    std::lock_guard lock(fLock);
    if (!fDesign)
        return false;
    VRefPtr<VSecurityProvider> imported;
    uint32_t tag;
    std::memcpy(&tag, inData, 4);
    if (tag == kLegacyBagTag) {
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
        VConstPtrStream stream(inData, inSize);
        if (stream.OpenReading() != VE_OK || bag->ReadFromStream(&stream) != VE_OK)
            return false;
        imported = AdoptRef(new VSecurityProvider(this, eSMR_Admin, bag.Get()));
        // A project's own block holds its one set, numbered as a design set.
        if (fIsProject && imported->GetUsers()->GetCount() == 0)
            imported = AdoptRef(new VSecurityProvider(this, eSMR_Design, bag.Get()));
    } else {
        char** handle = nouvhandle(int32_t(inSize));
        if (handle == nullptr)
            return false;
        std::memcpy(*handle, inData, inSize);
        VScrambleKey blockKey, passwordKey;
        sec_GetScrambleKeys(fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr, blockKey, passwordKey);
        // A block whose counts do not describe its size is no block of
        // users and groups: refused before anything is replaced.
        if (!SwapPA8Z_60(true, inSize, reinterpret_cast<uint8_t*>(*handle), blockKey)) {
            effhandle(handle);
            return false;
        }
        imported = AdoptRef(new VSecurityProvider(this, eSMR_Admin, nullptr));
        (void)_LoadProviderOldHandle(eSMR_Admin, handle, nullptr, imported.Get());
        effhandle(handle);
    }
    imported->GetUsers()->UpdateIndex();
    imported->GetGroups()->UpdateIndex();
    if (ConsistencyCheck(fDesign.Get(), imported.Get(), false, nullptr) < 0)
        return false;
    if (!fIsProject) {
        _SetProvider(imported.Get());
        Validate(false);
        return true;
    }
    // A project has one set: the imported users and groups replace all but
    // users 1 and 2, with new IDs, and a remote client sends everything.
    fDesign->DeleteAllAverageUsersAndGroups();
    std::map<int32_t, int32_t> ids;
    imported->GetUsers()->ForEach([&](VUser* inUser) {
        // Users 1 and 2 stay the project's own: a project's block holds
        // its designer and administrator too.
        if (inUser->GetID() == 1 || inUser->GetID() == 2)
            return;
        VString name = inUser->GetName();
        _RenameIfEmpty(fDesign.Get(), nullptr, true, name, inUser->GetID());
        VRefPtr<VUser> user = AdoptRef(new VUser(*inUser));
        VRefPtr<VUser> moved = AdoptRef(new VUser(fDesign->GetUsers()->NewID(), name));
        VString digest;
        if (user->GetCypheredPassword(digest))
            moved->SetPassword(digest, true);
        moved->SetStartupMethod(user->GetStartupMethod());
        if (fDesign->GetUsers()->InsertAndRetain(moved.Get()))
            ids[inUser->GetID()] = moved->GetID();
    });
    imported->GetGroups()->ForEach([&](VGroup* inGroup) {
        VString name = inGroup->GetName();
        _RenameIfEmpty(fDesign.Get(), nullptr, false, name, inGroup->GetID());
        VRefPtr<VGroup> moved = AdoptRef(new VGroup(fDesign->GetGroups()->NewID(), name));
        if (fDesign->GetGroups()->InsertAndRetain(moved.Get()))
            ids[inGroup->GetID()] = moved->GetID();
    });
    imported->GetGroups()->ForEach([&](VGroup* inGroup) {
        VGroup* moved = fDesign->GetGroups()->GetByID(ids[inGroup->GetID()]);
        std::vector<int32_t> members;
        inGroup->GetMembersInOrder(members);
        for (int32_t member : members)
            if (moved != nullptr && ids.count(member) != 0)
                (void)moved->AddMember(ids[member]);
    });
    fDesign->SetDirty();
    if (fRemote)
        fChangeSet = AdoptRef(CreatePUGFileObject());
    Validate(false);
    return true;
}

bool VSecurityManager::ConvertSettings(CPseudoResContainer* inOldContainer, VPreferences* ioSettings,
                                       CPseudoResContainer* inNewContainer)
{
    // The new structure's users and groups are opened once, which brings
    // them to the current format and saves them.
    if (inNewContainer != nullptr) {
        VRefPtr<VSecurityManager> manager = AdoptRef(new VSecurityManager(inNewContainer));
        if (manager->BaseOpened())
            manager->BaseClosed();
    }
    if (ioSettings == nullptr)
        return true;
    // Each setting is one preference record numbered -1; a flag is true when
    // its byte was read and is not 0 (case sensitivity also when missing).
    const auto flag = [&](uint32_t inType, bool inWhenMissing) {
        uint8_t b = 0;
        if (GetPrefData(inOldContainer, inType, -1, &b, 1) != 0)
            return inWhenMissing;
        return b != 0;
    };
    int16_t port = 19812;
    if (GetPrefData(inOldContainer, FourCC("sqpt"), -1, &port, 2) != 0)
        port = 19812;
    int32_t address = -1;
    if (GetPrefData(inOldContainer, FourCC("sqip"), -1, &address, 4) != 0)
        address = -1;
    ioSettings->SetValue(SettingsSQL::launch_at_startup, flag(FourCC("sqon"), false), true);
    ioSettings->SetValue(SettingsSQL::port_number, int(port), true);
    ioSettings->SetValue(SettingsSQL::ip_address, int(address), true);
    ioSettings->SetValue(SettingsSQL::enable_ssl, flag(FourCC("sqss"), false), true);
    ioSettings->SetValue(SettingsSQL::auto_commit_transactions, flag(FourCC("sqac"), false), true);
    ioSettings->SetValue(SettingsSQL::case_sensitive, flag(FourCC("sqcs"), true), true);
    return true;
}

}   // namespace ovak
