// Users and groups of older versions brought up to date: the legacy blocks
// and access granter resources of older structures, the group indexes
// older versions used instead of IDs, the format version of the design set,
// and the move of a binary database's administration set into the one set
// of a project.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "project/V8ZProject.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VBlob.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"
#include "resources/CPseudoResManager.h"
#include "security/VSecurityLegacy.h"
#include "security/VSecurityManager.h"
#include "toolbox/tasks/VPreferences.h"

namespace ovak {

namespace {

// Turns users, groups and access rights stored by older structures into the current form, in three
// stages. While resources are read, old blocks are loaded and saved again through a temporary
// manager, and the granters' group indexes are put aside in a map shared by the whole process. A
// post-processor then takes that map and turns the indexes into IDs, which needs the design groups
// to be loaded. The last stage serves projects: the administration set is merged into the design
// set under new IDs, and a map from old to new IDs carries the change into granters, schemas and
// settings.
constexpr uint32_t kConvertedPA8Z = FourCC("PA8Z");
constexpr uint32_t kGrac = FourCC("grac");
constexpr uint32_t kPR8Z = FourCC("PR8Z");
constexpr uint32_t kBagTag = 0x56424147;     // 'VBAG': a block already in the bag form
constexpr int32_t kIndexLimit = 15000;       // group indexes lie within ±15000
constexpr size_t kPlainBlockLimit = 32767;   // larger blocks may be stored unscrambled
// Byte offsets of the 32-bit group references in the parameters record. They must stay in
// ascending order, because the loop over them stops at the first one beyond the end of the record.
constexpr size_t kParameterGroups[] = {48, 52, 56};

// The access granters of the structure being converted (granter ID ->
// group index), kept from the resources to the post-processor.
std::mutex sGrantersLock;
// Filled by ConvertFromOlders and emptied by ConvertFromOldersPostProcessor, both under
// sGrantersLock.
std::map<int32_t, int32_t> sOldImportedGranters;

int32_t get32(const uint8_t* p)
{
    // Copied byte by byte because the offset in a block need not be aligned for a 32-bit read; the
    // value is taken in the byte order of the machine.
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

}   // namespace

// ---- group indexes

bool VSecurityManager::_ConvertGroupIDFromIndex(int32_t& ioValue) const
{
    std::lock_guard lock(fLock);
    // Converted IDs lie beyond ±15000, so a second call leaves them alone and answers false, as it
    // does for 0.
    if (ioValue == 0 || ioValue > kIndexLimit || ioValue < -kIndexLimit)
        return false;
    if (ioValue < 0) {
        // Negative indexes keep their sign: -3 becomes -15003.
        ioValue -= kIndexLimit;
        return true;
    }
    // A positive index counts through the design groups first: with four of them, 3 becomes 15003,
    // while 5 and above land below -15000, on the administration side. The result depends on this
    // count, so the design groups must be loaded before the conversion.
    const int32_t n = fDesign ? int32_t(fDesign->GetGroups()->GetCount()) : 0;
    ioValue = ioValue <= n ? ioValue + kIndexLimit : n - (kIndexLimit + 1) - ioValue;
    return true;
}

// ---- older structures

bool VSecurityManager::ConvertFromOlders(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID,
                                         char**& ioHandle, bool inStoredPlain)
{
    if (ioHandle == nullptr || inContainer == nullptr)
        return false;
    const size_t size = size_t(GetHandleSize(ioHandle));
    if (inType == kGrac) {
        // The group index is the first four bytes of the resource. It is put aside as it is, since
        // the groups needed to convert it may not be loaded yet.
        if (size < 4)
            return false;
        std::lock_guard lock(sGrantersLock);
        sOldImportedGranters[inID] = get32(reinterpret_cast<const uint8_t*>(*ioHandle));
        return true;
    }
    if (inType != kConvertedPA8Z || (inID != eSMR_Design && inID != eSMR_Admin) || size == 0)
        return false;
    // A block of fewer than four bytes leaves the tag at 0 and so is treated as an old one.
    uint32_t tag = 0;
    if (size >= 4)
        std::memcpy(&tag, *ioHandle, 4);
    if (tag == kBagTag)
        return false;   // already in the bag form: nothing to convert
    VScrambleKey blockKey, passwordKey;
    sec_GetScrambleKeys(nullptr, blockKey, passwordKey);
    // The loader below is given scrambled data, so a large block that was stored plain is
    // scrambled first, in a copy that leaves the original bytes untouched. A block of exactly
    // 32767 bytes is not covered.
    if (inStoredPlain && size > kPlainBlockLimit) {
        char** copy = nouvhandle(int32_t(size));
        if (copy == nullptr)
            return false;
        std::memcpy(*copy, *ioHandle, size);
        sec_Scramble(reinterpret_cast<uint8_t*>(*copy), size, blockKey);
        // The parameter is a reference, so the caller's handle now points to the copy too; the
        // first handle is not disposed of here.
        ioHandle = copy;
    }
    // A manager of two empty sets reads the block and saves it again.
    VRefPtr<VSecurityManager> manager = AdoptRef(new VSecurityManager(inContainer));
    if (!manager->_InitDatas(eSMR_Design) || !manager->_InitDatas(eSMR_Admin))
        return false;
    VSecurityProvider* design = manager->GetDesignProvider();
    // For the administration block, the design set handed to the loader is the empty one just
    // created.
    VSecurityProvider* target = inID == eSMR_Admin ? manager->GetAdminProvider() : design;
    if (!manager->_LoadProviderOldHandle(ESecurityManagerResource(inID), ioHandle, design, target))
        return false;
    // The items have just been loaded, so both indexes are brought up to date before the sets are
    // saved.
    target->GetUsers()->UpdateIndex();
    target->GetGroups()->UpdateIndex();
    return manager->_SaveToPA8Z(ESecurityManagerResource(inID), true);
}

bool VSecurityManager::ConvertFromOldersPostProcessor(CPseudoResContainer* inContainer,
                                                      std::vector<uint8_t>* ioParameters)
{
    std::map<int32_t, int32_t> granters;
    {
        // The map is taken before the tests that may return early, so granters of this structure
        // cannot leak into the conversion of the next one.
        std::lock_guard lock(sGrantersLock);
        granters.swap(sOldImportedGranters);
    }
    if (inContainer == nullptr)
        return false;
    // Asked before the manager opens, so that the answer describes the container as it came in.
    const bool hadSchemas = inContainer->FindID(kConvertedPA8Z, eSMR_SQLSchemas);
    VRefPtr<VSecurityManager> manager = AdoptRef(new VSecurityManager(inContainer));
    if (!manager->BaseOpened())
        return false;
    bool changed = false;
    for (auto& [id, index] : granters) {   // by ascending granter ID
        const VString name(id == 3000 ? "WEB" : id == 3001 ? "SOAP" : "");
        // A value that is no index, such as 0 or an ID already converted, is handed on unchanged.
        int32_t group = index;
        const bool converted = manager->_ConvertGroupIDFromIndex(group);
        manager->SetGranterGroup(id, group, &name);
        // The removal stands first in the condition so that it runs for each granter; behind the
        // || it would be skipped whenever the index was converted.
        if (inContainer->RemoveResource(kGrac, id) == kPseudoRes_OK || converted)
            changed = true;   // a mark set by one granter stays set
    }
    // The parameters record keeps three group references.
    std::vector<uint8_t> own;
    // A record passed by the caller is changed in place and left to the caller to store; otherwise
    // the container's own record is copied, changed and written back here.
    std::vector<uint8_t>* record = ioParameters;
    if (record == nullptr) {
        VBlobWithPtr blob;
        if (inContainer->GetResBlob(kPR8Z, 0, false, blob, nullptr) == kPseudoRes_OK && blob.GetSize() > 0) {
            const auto* p = static_cast<const uint8_t*>(blob.GetDataPtr());
            own.assign(p, p + blob.GetSize());
            record = &own;
        }
    }
    if (record != nullptr && !record->empty()) {
        for (size_t at : kParameterGroups) {
            // Shorter records hold fewer references: one of 56 bytes has those at 48 and 52, and
            // the loop ends at 56.
            if (record->size() < at + 4)
                break;
            int32_t value = get32(record->data() + at);
            if (manager->_ConvertGroupIDFromIndex(value)) {
                put32(record->data() + at, value);
                changed = true;
            }
        }
        if (record == &own && (!hadSchemas || changed))
            (void)inContainer->AddResData(own.data(), int32_t(own.size()), kPR8Z, 0, nullptr, nullptr, true);
    }
    manager->BaseClosed();
    return true;
}

// ---- the format version

void VSecurityManager::UpdateVersion()
{
    std::lock_guard lock(fLock);
    // Version 3 marks a design set that has been through here, so a second call does nothing.
    if (!fDesign || fDesign->GetVersion() > 2)
        return;
    const int32_t version = fDesign->GetVersion();
    if (fDatabase != nullptr) {
        // The menus of older versions held group indexes too; the menu bars
        // of binary databases carry no access groups here, so there is
        // nothing of theirs to convert.
        const VPreferences* settings = fDatabase->GetDatabaseSettings();
        // For version 1 and below, the three SQL access groups of the database settings become the
        // rights of schema 1: 1 is read only, 2 read and write, 3 full. The schema set and the
        // schema itself are created first when they do not exist.
        if (version <= 1 && settings != nullptr) {
            if (!fSchemas)
                (void)_InitDatas(eSMR_SQLSchemas);
            if (!fSchemas->Exists(1))
                (void)SQLSchemaCreate(1, VString("DEFAULT_SCHEMA"));
            (void)SQLSchemaGrant(1, 1, settings->GetValue(SettingsSQL::AccessGroups::data_read_only));
            (void)SQLSchemaGrant(2, 1, settings->GetValue(SettingsSQL::AccessGroups::data_read_write));
            (void)SQLSchemaGrant(3, 1, settings->GetValue(SettingsSQL::AccessGroups::full));
        }
        (void)RenameBadStuff();
    }
    fDesign->SetVersion(3);
    // Cleared before Validate so that in a project the new version number alone does not count as
    // a change to be saved.
    if (fIsProject)
        _CleanDirtyFlags();
    Validate(false);
}

// ---- the administration set into the design set

void VSecurityManager::_ConvertAdminUsers(IDMap& ioMap)
{
    // The references held here keep each user alive after its removal from the administration set,
    // and the removal does not disturb a running ForEach.
    std::vector<VRefPtr<VUser>> users;
    fAdmin->GetUsers()->ForEach([&](VUser* inUser) { users.emplace_back(inUser); });
    for (VRefPtr<VUser>& user : users) {
        // Each moved user is inserted before the next NewID call, so that its ID is seen as taken.
        const int32_t id = fDesign->GetUsers()->NewID();
        ioMap[user->GetID()] = id;
        // The clone carries all attributes over, and only the ID in it is replaced.
        VRefPtr<VValueBag> bag = AdoptRef(user->GetBag()->Clone());
        (void)bag->SetLong(PA8ZSecurityItem::id, id);
        fAdmin->GetUsers()->RemoveAndRelease(user->GetID());
        VRefPtr<VUser> moved = AdoptRef(new VUser(bag.Get()));
        (void)fDesign->GetUsers()->InsertAndRetain(moved.Get());
    }
}

// Must run after _ConvertAdminUsers on the same map, because the groups' members include users
// whose new IDs are looked up there.
void VSecurityManager::_ConvertAdminGroups(IDMap& ioMap)
{
    std::vector<VRefPtr<VGroup>> groups;
    fAdmin->GetGroups()->ForEach([&](VGroup* inGroup) { groups.emplace_back(inGroup); });
    // Holds the groups that were really inserted, so GetByID below finds each of them.
    std::vector<int32_t> movedIDs;
    for (VRefPtr<VGroup>& group : groups) {
        const int32_t id = fDesign->GetGroups()->NewID();
        ioMap[group->GetID()] = id;
        VRefPtr<VValueBag> bag = AdoptRef(group->GetBag()->Clone());
        (void)bag->SetLong(PA8ZSecurityItem::id, id);
        fAdmin->GetGroups()->RemoveAndRelease(group->GetID());
        VRefPtr<VGroup> moved = AdoptRef(new VGroup(bag.Get()));
        if (fDesign->GetGroups()->InsertAndRetain(moved.Get()))
            movedIDs.push_back(id);
    }
    // Covers the moved users as well, since _ConvertAdminUsers does not mark the sets itself.
    fAdmin->SetDirty();
    fDesign->SetDirty();
    // Only the moved groups' members follow the new IDs.
    for (int32_t id : movedIDs) {
        VGroup* group = fDesign->GetGroups()->GetByID(id);
        std::vector<int32_t> members;
        group->GetMembersInOrder(members);
        group->RemoveAllMembers();
        for (int32_t member : members) {
            auto it = ioMap.find(member);
            (void)group->AddMember(it != ioMap.end() ? it->second : member);
        }
    }
}

void VSecurityManager::_ConvertAdminGranters(const IDMap& inMap)
{
    if (!fAdmin || !fGranters)
        return;
    fGranters->ForEach([&](VSecurityGranter* inGranter) {
        // Groups of the design set are not in the map and keep their ID.
        auto it = inMap.find(inGranter->GetGroup());
        if (it != inMap.end())
            (void)inGranter->SetGroup(it->second);
    });
    fGranters->SetDirty(true);
}

void VSecurityManager::_ConvertAdminSQLGranters(const IDMap& inMap)
{
    if (!fAdmin || !fSchemas)
        return;
    fSchemas->ForEach([&](VSchemaGranter* inSchema) {
        // Each right holds its own group, so one schema may need up to three replacements.
        for (int32_t right : {3, 2, 1}) {
            auto it = inMap.find(inSchema->GetSchemaGroup(right));
            if (it != inMap.end()) {
                inSchema->SetSchemaGroup(right, it->second);
                fSchemas->SetDirty(true);
            }
        }
    });
}

void VSecurityManager::_ConvertAdminSettings(const IDMap& inMap)
{
    const VPreferences* settings = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    if (settings == nullptr)
        return;
    // The database settings hold IDs from before the move while the sets already use the new ones,
    // so each ID goes through the map before its name is looked up.
    const auto mapped = [&](int32_t inID) {
        auto it = inMap.find(inID);
        return it != inMap.end() ? it->second : inID;
    };
    // Project settings name groups by text. If group -15001 "Sales" was moved to 15004, the
    // setting becomes "Sales"; everybody is "*", and nobody is empty.
    const auto groupText = [&](int32_t inID) {
        const int32_t id = mapped(inID);
        if (id == EVERYONE)
            return VString("*");
        VString name;
        if (id != NOBODY)
            (void)GetGroupNameByID(id, name);
        return name;
    };
    const auto userText = [&](int32_t inID) {
        VString name;
        (void)GetUserNameByID(mapped(inID), name);
        return name;
    };
    SetProjectSetting(VString("designAccessGroup"), groupText(settings->GetValue(SettingsDevelopper::design_acces)));
    SetProjectSetting(VString("localMobileAccessGroupRW"),
                      groupText(settings->GetValue(SettingsWeb::REST::AccessGroups::read_write)));
    SetProjectSetting(VString("remoteMobileAccessGroupRW"),
                      groupText(settings->GetValue(SettingsWebOnRemote::REST::AccessGroups::read_write)));
    SetProjectSetting(VString("localGenericWebUser"),
                      userText(settings->GetValue(SettingsWeb::Passwords::generic_web_user)));
    SetProjectSetting(VString("remoteGenericWebUser"),
                      userText(settings->GetValue(SettingsWebOnRemote::Passwords::generic_web_user)));
    SetProjectSetting(VString("remoteDefaultUser"), userText(settings->GetValue(SettingsUser::default_user)));
}

void VSecurityManager::ConvertAdminToDesign()
{
    std::lock_guard lock(fLock);
    if (!fDesign)
        return;
    (void)RenameBadStuff();
    IDMap map;
    // Emptied but not released: the granter and schema steps below still test fAdmin. Without an
    // administration set the map stays empty, and the settings step still turns IDs into names.
    if (fAdmin) {
        _ConvertAdminUsers(map);
        _ConvertAdminGroups(map);
    }
    _ConvertAdminGranters(map);
    _ConvertAdminSQLGranters(map);
    _ConvertAdminSettings(map);
}

void VSecurityManager::_AttachProject(V8ZProject* inProject)
{
    std::lock_guard lock(fLock);
    // From now on the sets are the project's: the binary database's
    // resources are no longer listened to, and saving writes the document.
    if (!fIsProject)
        DelListener(kConvertedPA8Z, &VSecurityManager::PA8ZListener);
    fProject = inProject;
    fIsProject = true;
    fContainer = nullptr;
    fWritable = true;
}

bool VSecurityManager::DO_ConvertToProject(V8ZDatabase_application* inDatabase, V8ZProject* inProject)
{
    if (inDatabase == nullptr || inProject == nullptr || inDatabase->IsProject())
        return false;
    VRefPtr<VSecurityManager> manager = AdoptRef(new VSecurityManager(inDatabase));
    if (manager->IsProject() || !manager->BaseOpened())
        return false;
    // Comes before the conversion, so that the merged sets are saved to the project's document and
    // not to the resources of the binary database.
    manager->_AttachProject(inProject);
    manager->ConvertAdminToDesign();
    // Forced, because the document has to be written whatever the change flags say.
    manager->Validate(true);
    return true;
}

}   // namespace ovak
