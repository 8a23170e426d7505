// The security manager's sets and providers, its settings, lookups, nested
// membership, lists and changes, and the password digest.
#include "security/VSecurityManager.h"

#include <algorithm>

#include "prefs/V8ZSettingsGeneralKeys.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "project/V8ZProject.h"
#include "opening/V8ZDatabase_application.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VBase64Coder.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VHexDigits.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VStream.h"
#include "security/VSecurityToken.h"
#include "toolbox/tasks/VPreferences.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

// Keeps the users and groups of a database in two providers, design and admin, beside indexes for
// access granters and SQL schemas, and answers questions by id or by name. The sign of an id picks
// the provider, except in a project, where the design one serves for both signs. A change is made
// on the item, marks its provider dirty and is written into a broadcast buffer as a JSON entry
// keyed by name. Methods take fLock and call one another while holding it, so that lock has to be
// recursive. The end of the file compares password digests and holds the one installed manager
// under a lock of its own.
const VString VSecurityManager::sDirectorySignal("pugChanged");
const VString VSecurityManager::sDirectoryBagKey("pugModifications");
// Stands in a user's digest field where the real digest is not held. IsEqualPasswordDigests
// matches it with nothing, and GetUserNameAndCypheredPassword replaces it before handing a digest
// out.
const VString VSecurityManager::sMaskedPassword("*");

namespace {

// The names SetProjectSetting accepts. _ResetProjectSettings gives a value to the same six, and
// _RenameSettingsFollowing sorts them into user names and group names, so a new key has to be
// added in those places too.
const char* const kProjectSettingKeys[] = {"localGenericWebUser",      "designAccessGroup",
                                           "localMobileAccessGroupRW", "remoteMobileAccessGroupRW",
                                           "remoteGenericWebUser",     "remoteDefaultUser"};

std::mutex sInstalledLock;
// Owns one reference to the installed manager, or is null. It is read and replaced under
// sInstalledLock.
VSecurityManager* sInstalled = nullptr;

}   // namespace

// ---- VSecurityProvider

VSecurityProvider::VSecurityProvider(VSecurityManager* inManager, ESecurityManagerResource inKind, VValueBag* inBag)
    : fManager(inManager), fKind(inKind)
{
    // Design ids are positive and admin ids negative: users start from 1 or -11, groups from 15001
    // or -15001. Both indexes have to exist before SetSourceBag runs, since it hands them their
    // lists at once.
    const bool design = inKind == eSMR_Design;
    fGroups = AdoptRef(new VItemsIndex<VGroup>(design ? 15001 : -15001, false));
    fUsers =
        AdoptRef(new VItemsIndex<VUser>(design ? 1 : -11, design && inManager != nullptr && inManager->IsProject()));
    // A new set is of the current format; a stored one keeps the version
    // it was written with (none: 0) until UpdateVersion raises it.
    const bool stored = inBag != nullptr && !inBag->IsEmpty();
    // Whichever branch follows, the provider starts out dirty: a stored bag sets the flag
    // directly, a new one through SetVersion.
    SetSourceBag(inBag);
    if (stored)
        fDirty = true;
    else
        SetVersion(3);
}

VSecurityProvider::~VSecurityProvider() = default;

// Changes are noted in three places, the provider's own flag and one flag in each index.
// _CleanDirty has to clear the same three, or the provider would go on reporting a change.
bool VSecurityProvider::HasChanged() const { return fDirty || fUsers->IsDirty() || fGroups->IsDirty(); }

void VSecurityProvider::_CleanDirty()
{
    fDirty = false;
    fUsers->SetDirty(false);
    fGroups->SetDirty(false);
}

void VSecurityProvider::SetSourceBag(VValueBag* inBag)
{
    // A null bag is replaced by an empty one, so fBag is set from here on;
    // DeleteAllAverageUsersAndGroups relies on that and uses it unchecked.
    fBag = inBag != nullptr ? VRefPtr<VValueBag>(inBag) : AdoptRef(new VValueBag());
    for (const StPackedDictionaryKey* key : {&PA8ZSecurityItem::user, &PA8ZSecurityItem::user_group}) {
        if (fBag->GetElements(*key) == nullptr) {
            // An empty list is kept by its array, which the index fills.
            VRefPtr<VBagArray> empty = AdoptRef(new VBagArray());
            // A bag without one of the two lists counts as changed, because the list that the
            // index receives here was not in it.
            fDirty = true;
            // The key is recognised by its address, not by its text; this works because the loop
            // runs over the addresses of these two constants.
            if (key == &PA8ZSecurityItem::user)
                fUsers->SetSourceBagArray(empty.Get());
            else
                fGroups->SetSourceBagArray(empty.Get());
            continue;
        }
        VBagArray* list = fBag->GetElements(*key);
        if (key == &PA8ZSecurityItem::user)
            fUsers->SetSourceBagArray(list);
        else
            fGroups->SetSourceBagArray(list);
    }
}

void VSecurityProvider::SetVersion(int32_t inVersion)
{
    if (fBag)
        (void)fBag->SetLong(PA8ZSecurityItem::version, inVersion);
    fDirty = true;
}

int32_t VSecurityProvider::GetVersion() const
{
    int32_t version = 0;
    if (fBag)
        (void)fBag->GetLong(PA8ZSecurityItem::version, version);
    return version;
}

bool VSecurityProvider::Exists(int32_t inID) const
{
    return sec_IsGroupID(inID) ? fGroups->Exists(inID) : fUsers->Exists(inID);
}

// Removes one user or group and records the removal. Group memberships are not touched here:
// VSecurityManager::_Delete first takes the id out of the groups and then calls this.
void VSecurityProvider::RemoveAndRelease(int32_t inID)
{
    const bool group = sec_IsGroupID(inID);
    // The broadcast entry is keyed by name, so the name has to be read while the item is still in
    // its index.
    VString name;
    if (group)
        (void)fGroups->GetName(inID, name);
    else
        (void)fUsers->GetName(inID, name);
    if (fManager != nullptr && !name.IsEmpty())
        if (VRefPtr<VJSONObject> changes = AdoptRef(fManager->RetainBroadcastBuffer())) {
            VRefPtr<VJSONObject> collection = AdoptRef(
                VSecurityManager::DO_RetainPUGFileCollection(changes.Get(), VString(group ? "groups" : "users")));
            // A removed item is recorded as the plain text "remove" under its name, in the place
            // where a changed item would have its entry.
            if (collection)
                (void)collection->SetPropertyAsString(name, VString("remove"));
        }
    if (group)
        fGroups->RemoveAndRelease(inID);
    else
        fUsers->RemoveAndRelease(inID);
    fDirty = true;
}

void VSecurityProvider::RemoveFromGroups(int32_t inID)
{
    // The ids are collected first and the entries written after the walk, because _WriteGroupEntry
    // looks the group up again in the index that ForEach is walking.
    std::vector<int32_t> changed;
    fGroups->ForEach([&](VGroup* inGroup) {
        if (inGroup->RemoveMember(inID))
            changed.push_back(inGroup->GetID());
    });
    for (int32_t id : changed) {
        if (fManager != nullptr)
            fManager->_WriteGroupEntry(id);
        fDirty = true;
    }
}

bool VSecurityProvider::ValidatePassword(bool inFreeAccess, int32_t inID, const VString& inPassword,
                                         bool inIsDigest) const
{
    // The user must exist even when access is free; free access spares the password check, not the
    // look-up.
    VUser* user = fUsers->GetByID(inID);
    if (user == nullptr)
        return false;
    if (inFreeAccess)
        return true;
    if (inIsDigest) {
        VString stored;
        // A user with a stored digest goes through IsEqualPasswordDigests, which also accepts the
        // legacy notation. A user without one is matched by an empty text alone.
        if (user->GetCypheredPassword(stored))
            return VSecurityManager::IsEqualPasswordDigests(inPassword, stored);
        return inPassword.IsEmpty();
    }
    return user->IsGoodPassword(&inPassword);
}

VSecurityToken* VSecurityProvider::CreateToken(bool inFreeAccess, int32_t inID, const VString& inPassword,
                                               bool inIsDigest)
{
    // The password is checked through the manager rather than by this provider's ValidatePassword,
    // so a provider without a manager gives no token. The user is looked up afterwards because the
    // token carries the name as well as the id. The caller owns the new token.
    if (fManager == nullptr || !fManager->ValidateUserPassword(inID, inFreeAccess, inPassword, inIsDigest))
        return nullptr;
    VUser* user = fUsers->GetByID(inID);
    if (user == nullptr)
        return nullptr;
    return new VSecurityToken(fManager, user->GetName(), inID);
}

void VSecurityProvider::DeleteAllAverageUsersAndGroups()
{
    // Empties the set but keeps design users 1 and 2. They are retained before the indexes are
    // replaced, since otherwise they could go away with the old index. With design users 1, 2, 5
    // and 9, the new index holds 1 and 2; an admin set ends up empty, and groups are kept in
    // neither case.
    VRefPtr<VUser> one, two;
    if (fKind == eSMR_Design) {
        one = AdoptRef(fUsers->RetainByID(1));
        two = AdoptRef(fUsers->RetainByID(2));
    }
    // The new indexes are made with the same arguments as in the constructor; a change to the
    // numbers there has to be repeated here.
    const bool keywords = fKind == eSMR_Design && fManager != nullptr && fManager->IsProject();
    fGroups = AdoptRef(new VItemsIndex<VGroup>(fKind == eSMR_Design ? 15001 : -15001, false));
    fUsers = AdoptRef(new VItemsIndex<VUser>(fKind == eSMR_Design ? 1 : -11, keywords));
    VRefPtr<VBagArray> users = AdoptRef(new VBagArray());
    VRefPtr<VBagArray> groups = AdoptRef(new VBagArray());
    (void)fBag->SetElements(PA8ZSecurityItem::user, nullptr);
    (void)fBag->SetElements(PA8ZSecurityItem::user_group, nullptr);
    // Each new index gets its empty array before the kept users are inserted, so that they enter
    // the new list and not the one just dropped from the bag.
    fUsers->SetSourceBagArray(users.Get());
    fGroups->SetSourceBagArray(groups.Get());
    for (VUser* user : {one.Get(), two.Get()})
        if (user != nullptr)
            (void)fUsers->InsertAndRetain(user);
    fDirty = true;
}

char** VSecurityProvider::CreateHandleFromSourceBag() const
{
    // Streams the set into a new handle that passes to the caller. The current lists are set on a
    // copy of the bag, and a failure at any step returns null rather than a partly filled handle.
    if (!fBag)
        return nullptr;
    // The lists live in the indexes' arrays: the bag streams them.
    VValueBag out(*fBag);
    (void)out.SetElements(PA8ZSecurityItem::user, fUsers->_GetSourceBagArray());
    (void)out.SetElements(PA8ZSecurityItem::user_group, fGroups->_GetSourceBagArray());
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK || out.WriteToStream(&stream) != VE_OK || stream.CloseWriting() != VE_OK)
        return nullptr;
    char** handle = nouvhandle(int32_t(stream.GetDataSize()));
    if (handle == nullptr)
        return nullptr;
    // An empty stream still gives a handle, of size zero; the copy is then skipped because there
    // may be no data pointer to read from.
    if (stream.GetDataSize() > 0)
        std::memcpy(*handle, stream.GetDataPtr(), stream.GetDataSize());
    return handle;
}

// ---- construction and sets

VSecurityManager::VSecurityManager(V8ZDatabase_application* inDatabase)
{
    // A project takes precedence: the resource container is asked for only when the database has
    // none. With a null database both stay null and the manager starts without a source.
    VRefPtr<V8ZProject> project = inDatabase != nullptr ? AdoptRef(inDatabase->RetainProject()) : nullptr;
    CPseudoResContainer* container = nullptr;
    if (!project && inDatabase != nullptr)
        container = inDatabase->GetFirstResourceContainer();
    _Init(inDatabase, container, project.Get());
}

VSecurityManager::VSecurityManager(CPseudoResContainer* inContainer) { _Init(nullptr, inContainer, nullptr); }

VSecurityManager::VSecurityManager(V8ZProject* inProject) { _Init(nullptr, nullptr, inProject); }

VSecurityManager::VSecurityManager(bool inIsProject, bool inRemote)
{
    // _Init sets both flags to false when it gets no database and no project, so they are assigned
    // after it. They also have to be set before _InitDatas, because the design provider asks
    // IsProject while it is being built.
    _Init(nullptr, nullptr, nullptr);
    fIsProject = inIsProject;
    fRemote = inRemote;
    if (fRemote)
        fStale = 0x0D;
    (void)_InitDatas(eSMR_Design);
    // A project keeps its users and groups in the design set, so no admin set is made for it.
    if (!fIsProject)
        (void)_InitDatas(eSMR_Admin);
    (void)_InitDatas(eSMR_AccessGranters);
    (void)_InitDatas(eSMR_SQLSchemas);
}

void VSecurityManager::_Init(V8ZDatabase_application* inDatabase, CPseudoResContainer* inContainer,
                             V8ZProject* inProject)
{
    // One bit stands for one set: 0x0D is 1 + 4 + 8, that is bits 0, 2 and 3.
    fStale = 0x0D;   // sets 0, 2 and 3
    fDatabase = inDatabase;
    fDatabaseSerial = inDatabase != nullptr ? inDatabase->GetInstanceSerial() : 0;
    fProject = inProject;
    // This has to be known before the settings are read below: UpdateFromSettings returns at once
    // for a project, whose settings are names held in fProjectSettings.
    fIsProject = inProject != nullptr;
    fRemote = inDatabase != nullptr && inDatabase->IsRemote();
    fContainer = inContainer;
    fWritable = inContainer != nullptr && !inContainer->IsReadOnly();
    fDesign = nullptr;
    fAdmin = nullptr;
    _ResetProjectSettings(false);
    fSettingsChanged = false;
    if (inDatabase != nullptr && !fIsProject)
        UpdateFromSettings(inDatabase->GetDatabaseSettings());
    // A remote client's copy is kept in step by the server's messages.
    if (inDatabase != nullptr && fIsProject && fRemote)
        ListenToServer(inDatabase);
}

VSecurityManager::~VSecurityManager() { _Flush(); }

bool VSecurityManager::BelongsTo(const V8ZDatabase_application* inDatabase) const
{
    // The address alone is not enough, since a database opened later may be allocated where a
    // closed one was. The serial taken in _Init has to match as well.
    return inDatabase != nullptr && fDatabase == inDatabase && fDatabaseSerial == inDatabase->GetInstanceSerial();
}

void VSecurityManager::_ResetProjectSettings(bool inFromUserOne)
{
    // Gives the six settings their starting values without marking them changed. "*" as a group
    // name means everyone, and the empty remoteDefaultUser means no default user. When the
    // designer's name is asked from user 1 and there is no design set, the two web user settings
    // become empty.
    VString designer("designer");
    if (inFromUserOne) {
        designer.Clear();
        if (fDesign)
            (void)fDesign->GetUsers()->GetName(1, designer);
    }
    fProjectSettings[VString("localGenericWebUser")] = designer;
    fProjectSettings[VString("designAccessGroup")] = VString("*");
    fProjectSettings[VString("localMobileAccessGroupRW")] = VString("*");
    fProjectSettings[VString("remoteMobileAccessGroupRW")] = VString("*");
    fProjectSettings[VString("remoteGenericWebUser")] = designer;
    fProjectSettings[VString("remoteDefaultUser")] = VString();
}

VString VSecurityManager::GetProjectSetting(const VString& inKey) const
{
    std::lock_guard lock(fLock);
    // The keys are a few fixed names, asked as written (the generic web
    // user's at each web request): a key held with the same units is the
    // one the collated look-up would find, since the map holds one key per
    // collated name.
    for (const auto& [key, value] : fProjectSettings)
        if (key.EqualToStringRaw(inKey))
            return value;
    // Reached when the key is not held with the same units; the map's own comparison may still
    // find it under another spelling. An unknown key gives an empty text.
    auto it = fProjectSettings.find(inKey);
    return it == fProjectSettings.end() ? VString() : it->second;
}

void VSecurityManager::SetProjectSetting(const VString& inKey, const VString& inValue)
{
    std::lock_guard lock(fLock);
    // A key outside the fixed list is ignored without notice. The comparison of values is exact,
    // so a change of case alone counts as a change, while setting the same text again leaves the
    // flag as it was.
    for (const char* key : kProjectSettingKeys)
        if (inKey.EqualToStringRaw(VString(key))) {
            VString& held = fProjectSettings[inKey];
            if (!held.EqualToStringRaw(inValue)) {
                held = inValue;
                fSettingsChanged = true;
            }
        }
}

bool VSecurityManager::InitAsDefaults()
{
    std::lock_guard lock(fLock);
    // The sets have to be made before the default users: _CreateDefaultUsersIfNeeded calls back
    // into this method when there is no design set, and it is the set made here that ends that
    // circle.
    for (ESecurityManagerResource set : {eSMR_Design, eSMR_Admin, eSMR_AccessGranters, eSMR_SQLSchemas})
        (void)_InitDatas(set);
    _CreateDefaultUsersIfNeeded();
    // The schema index was replaced just above, so it can be used without a null test.
    if (!fSchemas->Exists(1))
        (void)SQLSchemaCreate(1, VString("DEFAULT_SCHEMA"));
    return true;
}

bool VSecurityManager::_InitDatas(ESecurityManagerResource inSet)
{
    std::lock_guard lock(fLock);
    // Replaces the chosen set with an empty one; what it held before is dropped. The bag is empty,
    // so a provider built on it takes the current version and not that of a stored set.
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    switch (inSet) {
        case eSMR_Design:
        case eSMR_Admin: {
            VRefPtr<VSecurityProvider> provider = AdoptRef(new VSecurityProvider(this, inSet, bag.Get()));
            _SetProvider(provider.Get());
            return true;
        }
        case eSMR_AccessGranters:
        case eSMR_SQLSchemas: {
            const bool granters = inSet == eSMR_AccessGranters;
            VRefPtr<VBagArray> list = AdoptRef(new VBagArray());
            // Granters and schemas have no provider: the manager holds their bag and index itself.
            // Granters are numbered from 3000 and schemas from 1.
            if (granters) {
                fGrantersBag = bag;
                fGranters = AdoptRef(new VItemsIndex<VSecurityGranter>(3000, false));
                fGranters->SetSourceBagArray(list.Get());
            } else {
                fSchemasBag = bag;
                fSchemas = AdoptRef(new VItemsIndex<VSchemaGranter>(1, false));
                fSchemas->SetSourceBagArray(list.Get());
            }
            return true;
        }
    }
    return false;
}

void VSecurityManager::_SetProvider(VSecurityProvider* inProvider)
{
    // The provider's own kind decides which place it takes, and anything that is not the design
    // set goes to the admin place. A null provider is ignored, so this cannot be used to remove a
    // set.
    if (inProvider == nullptr)
        return;
    std::lock_guard lock(fLock);
    if (inProvider->GetKind() == eSMR_Design)
        fDesign = inProvider;
    else
        fAdmin = inProvider;
}

VString VSecurityManager::GetDefaultUserName(int32_t inID)
{
    VString name;
    if (inID == 1)
        gs(name, 133, 1);
    else if (inID == 2)
        gs(name, 132, 7);
    // The localized text wins; the English name is used when none was found. This is meant for ids
    // 1 and 2: any other id finds no text and gets "Administrator".
    if (name.IsEmpty())
        name = VString(inID == 1 ? "Designer" : "Administrator");
    return name;
}

void VSecurityManager::_CreateDefaultUsersIfNeeded()
{
    std::lock_guard lock(fLock);
    // InitAsDefaults builds the sets and then calls this method again, which creates the users;
    // there is nothing left to do on return.
    if (!fDesign) {
        (void)InitAsDefaults();
        return;
    }
    for (int32_t id : {1, 2}) {
        if (fDesign->GetUsers()->Exists(id))
            continue;
        const VString base = GetDefaultUserName(id);
        VString name = base;
        // The name must be free in both sets before the user is inserted. If "Designer" is taken,
        // "Designer_1" is tried, then "Designer_2"; starting again from the base each time keeps
        // it from growing into "Designer_1_2".
        for (int32_t n = 1; FindUserByName(name) != 0; ++n) {
            name = base;
            name.AppendString(VString("_"));
            name.AppendLong(n);
        }
        VRefPtr<VUser> user = AdoptRef(new VUser(id, name));
        (void)fDesign->GetUsers()->InsertAndRetain(user.Get());
    }
}

bool VSecurityManager::_AddUser(int32_t inID, const VString& inName, const VString& inPassword, int32_t inDefaultOwner)
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    // The caller chooses the id, so it is checked here: not zero, not in the group range and not
    // yet in use. Unlike CreateUser, this writes no entry into the broadcast buffer.
    if (inID == 0 || sec_IsGroupID(inID) || inName.IsEmpty() || provider == nullptr || Exists(inID))
        return false;
    VRefPtr<VUser> user = AdoptRef(new VUser(inID, inName));
    user->SetPassword(inPassword, false);
    if (inDefaultOwner != 0)
        user->SetDefaultOwner(inDefaultOwner);
    return provider->GetUsers()->InsertAndRetain(user.Get());
}

bool VSecurityManager::_AddGroup(int32_t inID, const VString& inName, const std::vector<int32_t>& inMembers)
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    if (!sec_IsGroupID(inID) || inName.IsEmpty() || provider == nullptr || Exists(inID))
        return false;
    VRefPtr<VGroup> group = AdoptRef(new VGroup(inID, inName));
    // The members are handed on without asking whether they exist, so a group can be added before
    // the users it names. SetGroupAttributes is stricter and skips unknown ids.
    for (int32_t member : inMembers)
        (void)group->AddMember(member);
    return provider->GetGroups()->InsertAndRetain(group.Get());
}

bool VSecurityManager::_SetStartupMethod(int32_t inUser, const VString& inMethod)
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inUser);
    VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inUser) : nullptr;
    if (user == nullptr)
        return false;
    user->SetStartupMethod(inMethod);
    return true;
}

VSecurityProvider* VSecurityManager::_ProviderOf(int32_t inID) const
{
    // Without a project, 15001 leads to the design set and -11 to the admin set; zero also falls
    // to the admin set. In a project, -11 leads to the design set too. The set may not have been
    // made yet, so callers test the result for null.
    if (fIsProject || inID > 0)
        return fDesign.Get();
    return fAdmin.Get();
}

// ---- settings

void VSecurityManager::UpdateFromSettings(const VPreferences* inSettings)
{
    // Outside a project these two settings are ids. They are copied here unchecked;
    // GetDesignAccessGroup and GetDefaultUser test them against the sets when they are asked for.
    if (fIsProject || inSettings == nullptr)
        return;
    std::lock_guard lock(fLock);
    fDesignAccessGroup = inSettings->GetValue(SettingsDevelopper::design_acces);
    fDefaultUser = inSettings->GetValue(SettingsUser::default_user);
}

int32_t VSecurityManager::GetDefaultUser()
{
    std::lock_guard lock(fLock);
    // A local project answers user 1 without looking it up. A remote one holds a name, where an
    // empty or unknown name gives 0, meaning no default user.
    if (fIsProject) {
        if (!fRemote)
            return 1;
        const VString name = GetProjectSetting(VString("remoteDefaultUser"));
        return name.IsEmpty() ? 0 : FindUserByName(name);
    }
    // An id whose user is gone is reset to 0 in the field itself, so a user later created under
    // the same id does not become the default again.
    if (fDefaultUser != 0 && !Exists(fDefaultUser))
        fDefaultUser = 0;
    return fDefaultUser;
}

int32_t VSecurityManager::GetDesignAccessGroup()
{
    std::lock_guard lock(fLock);
    // The setting is a name in a project, and FindGroupByName turns "*" into EVERYONE and an empty
    // name into NOBODY. Outside a project an id that no longer exists is reset to 0, as in
    // GetDefaultUser.
    if (fIsProject)
        return FindGroupByName(GetProjectSetting(VString("designAccessGroup")));
    if (fDesignAccessGroup != 0 && !Exists(fDesignAccessGroup))
        fDesignAccessGroup = 0;
    return fDesignAccessGroup;
}

int32_t VSecurityManager::GetGenericWebUserID() const
{
    std::lock_guard lock(fLock);
    if (fIsProject) {
        // Asked at each web request: the keys are made once.
        static const VString remoteKey("remoteGenericWebUser"), localKey("localGenericWebUser");
        // The search is made through the variant that remembers its last answer, because the same
        // name is asked again and again.
        return _FindUserByNameKept(GetProjectSetting(fRemote ? remoteKey : localKey));
    }
    const VPreferences* settings = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    if (settings == nullptr)
        return 0;
    return fRemote ? settings->GetValue(SettingsWebOnRemote::Passwords::generic_web_user)
                   : settings->GetValue(SettingsWeb::Passwords::generic_web_user);
}

int32_t VSecurityManager::GetRestAccessGroupID() const
{
    std::lock_guard lock(fLock);
    // A project gives a group name that has to be searched, a database's settings give the id
    // directly. Both hold separate values for the remote and the local case, and fRemote picks
    // between them. A manager without a database answers 0.
    if (fIsProject)
        return FindGroupByName(
            GetProjectSetting(VString(fRemote ? "remoteMobileAccessGroupRW" : "localMobileAccessGroupRW")));
    const VPreferences* settings = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
    if (settings == nullptr)
        return 0;
    return fRemote ? settings->GetValue(SettingsWebOnRemote::REST::AccessGroups::read_write)
                   : settings->GetValue(SettingsWeb::REST::AccessGroups::read_write);
}

// ---- lookups

bool VSecurityManager::Exists(int32_t inID) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    return provider != nullptr && provider->Exists(inID);
}

int32_t VSecurityManager::FindUserByName(const VString& inName) const
{
    std::lock_guard lock(fLock);
    // The design set is searched first, so a name present in both sets gives the design user. Zero
    // means not found.
    int32_t id = fDesign ? fDesign->GetUsers()->FindByName(inName) : 0;
    if (id == 0 && fAdmin)
        id = fAdmin->GetUsers()->FindByName(inName);
    return id;
}

int32_t VSecurityManager::_FindUserByNameKept(const VString& inName) const
{
    std::lock_guard lock(fLock);
    // The answer depends on the name and the two user indexes only; a
    // stamp seen again is the same index, unchanged.
    const uint64_t design = fDesign && fDesign->GetUsers() ? fDesign->GetUsers()->GetStamp() : 0;
    const uint64_t admin = fAdmin && fAdmin->GetUsers() ? fAdmin->GetUsers()->GetStamp() : 0;
    // One answer is kept, and it is replaced under fLock although the method is const.
    UserByName& kept = fLastUserByName;
    // fValid is needed because a missing set has stamp 0 and could otherwise match an entry never
    // filled in. The name is compared exactly, so another spelling searches again. A search that
    // found nobody is kept as 0 and holds until one of the stamps changes.
    if (kept.fValid && kept.fDesignStamp == design && kept.fAdminStamp == admin && kept.fName.EqualToStringRaw(inName))
        return kept.fID;
    const int32_t id = FindUserByName(inName);
    kept.fValid = true;
    kept.fDesignStamp = design;
    kept.fAdminStamp = admin;
    kept.fName = inName;
    kept.fID = id;
    return id;
}

int32_t VSecurityManager::FindGroupByName(const VString& inName) const
{
    std::lock_guard lock(fLock);
    // The two special names exist in projects only, where settings refer to groups by name.
    // Elsewhere "*" and the empty text are searched like any other name, in the design set and
    // then in the admin set.
    if (fIsProject) {
        if (inName.EqualToString(VString("*"), false))
            return EVERYONE;
        if (inName.IsEmpty())
            return NOBODY;
        return fDesign ? fDesign->GetGroups()->FindByName(inName) : 0;
    }
    int32_t id = fDesign ? fDesign->GetGroups()->FindByName(inName) : 0;
    if (id == 0 && fAdmin)
        id = fAdmin->GetGroups()->FindByName(inName);
    return id;
}

VUser* VSecurityManager::_RetainUserByName(const VString& inName) const
{
    std::lock_guard lock(fLock);
    // The returned user carries a reference that the caller has to release, for instance through
    // AdoptRef. The design set is asked first, as in FindUserByName.
    VUser* user = fDesign ? fDesign->GetUsers()->RetainByName(inName) : nullptr;
    if (user == nullptr && fAdmin)
        user = fAdmin->GetUsers()->RetainByName(inName);
    return user;
}

VGroup* VSecurityManager::_RetainGroupByName(const VString& inName) const
{
    std::lock_guard lock(fLock);
    VGroup* group = fDesign ? fDesign->GetGroups()->RetainByName(inName) : nullptr;
    if (group == nullptr && fAdmin)
        group = fAdmin->GetGroups()->RetainByName(inName);
    return group;
}

bool VSecurityManager::GetUserNameByID(int32_t inID, VString& outName) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    // A group id is refused even if it exists, and the output is cleared so that no earlier name
    // stays in it. GetGroupNameByID does the reverse check.
    if (provider == nullptr || sec_IsGroupID(inID)) {
        outName.Clear();
        return false;
    }
    return provider->GetUsers()->GetName(inID, outName);
}

bool VSecurityManager::GetGroupNameByID(int32_t inID, VString& outName) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    if (provider == nullptr || !sec_IsGroupID(inID)) {
        outName.Clear();
        return false;
    }
    return provider->GetGroups()->GetName(inID, outName);
}

void VSecurityManager::GroupName(int32_t inID, VString& outName) const
{
    // The way back from FindGroupByName in a project: EVERYONE gives "*", and NOBODY gives the
    // empty text. An id unknown to the design set is also left to that set's look-up, and the
    // admin set is not asked.
    outName.Clear();
    if (inID == EVERYONE) {
        outName = VString("*");
        return;
    }
    if (inID == NOBODY)
        return;
    std::lock_guard lock(fLock);
    if (fDesign)
        (void)fDesign->GetGroups()->GetName(inID, outName);
}

int32_t VSecurityManager::GetGroupOwner(int32_t inGroup) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inGroup);
    VGroup* group = provider != nullptr ? provider->GetGroups()->GetByID(inGroup) : nullptr;
    // Zero is returned for an unknown group, so a caller cannot tell it from a group whose owner
    // is 0.
    return group == nullptr ? 0 : group->GetOwner();
}

int32_t VSecurityManager::GetGroupMembers(int32_t inGroup, std::set<int32_t>& outMembers) const
{
    // The set is cleared first: after a call for an unknown group it is empty, not left with the
    // members of an earlier one.
    outMembers.clear();
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inGroup);
    VGroup* group = provider != nullptr ? provider->GetGroups()->GetByID(inGroup) : nullptr;
    return group == nullptr ? 0 : group->GetMembers(outMembers);
}

bool VSecurityManager::GetStartupMethod(int32_t inUser, VString& outName) const
{
    std::lock_guard lock(fLock);
    outName.Clear();
    VSecurityProvider* provider = _ProviderOf(inUser);
    VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inUser) : nullptr;
    if (user == nullptr)
        return false;
    outName = user->GetStartupMethod();
    return true;
}

bool VSecurityManager::GetUserNameAndCypheredPassword(int32_t inUser, VString& outName, VString& outDigest) const
{
    std::lock_guard lock(fLock);
    outName.Clear();
    outDigest.Clear();
    VSecurityProvider* provider = _ProviderOf(inUser);
    VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inUser) : nullptr;
    if (user == nullptr)
        return false;
    outName = user->GetName();
    (void)user->GetCypheredPassword(outDigest);
    // Handing "*" on would give the caller a digest that can never be accepted, so it becomes the
    // confirmed one or an empty text.
    if (outDigest.EqualToStringRaw(sMaskedPassword)) {
        // The digest the server confirmed for this user, none before.
        const auto confirmed = fConfirmedDigests.find(inUser);
        outDigest = confirmed != fConfirmedDigests.end() ? confirmed->second : VString();
    }
    return true;
}

int32_t VSecurityManager::GetCodepassModifpass(int32_t inN) const
{
    // Turns a signed group number into a group id: 1 becomes the base plus 1 and -1 becomes minus
    // the base minus 1. The range is tested before the sum, which also keeps extreme values from
    // overflowing. Zero is returned for a number out of range and for a group that does not exist.
    if (inN == 0 || inN > kSecurityGroupIDBase || inN < -kSecurityGroupIDBase)
        return 0;
    const int32_t id = inN > 0 ? inN + kSecurityGroupIDBase : inN - kSecurityGroupIDBase;
    return Exists(id) ? id : 0;
}

int32_t VSecurityManager::_GetDefaultOwner(int32_t inUser) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inUser);
    VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inUser) : nullptr;
    return user == nullptr ? 0 : user->GetDefaultOwner();
}

// ---- membership

bool VSecurityManager::IsInGroup(int32_t inGroup, int32_t inUser) const
{
    // Tested before Exists because EVERYONE is an answer in itself and need not be a stored group.
    if (inGroup == EVERYONE)
        return true;
    std::lock_guard lock(fLock);
    if (!Exists(inGroup) || !sec_IsGroupID(inGroup))
        return false;
    std::set<int32_t> visited;
    return _IsInGroup(visited, inGroup, inUser);
}

bool VSecurityManager::_IsInGroup(std::set<int32_t>& ioVisited, int32_t inGroup, int32_t inUser) const
{
    // Looks for the user in one group and then in the groups nested in it, at any depth. Callers
    // hold fLock, since none is taken here.
    VSecurityProvider* provider = _ProviderOf(inGroup);
    VGroup* group = provider != nullptr ? provider->GetGroups()->GetByID(inGroup) : nullptr;
    if (group == nullptr)
        return false;
    std::vector<int32_t> members;
    group->GetMembersInOrder(members);
    // The direct members are compared before any nested group is entered, so a direct member is
    // found without walking the tree.
    for (auto m = members.rbegin(); m != members.rend(); ++m)
        if (*m == inUser)
            return true;
    // A group is entered only when it is first added to ioVisited, which ends the walk when groups
    // contain each other. The starting group is not in the set: if A holds B and B holds A, the
    // walk goes A, B, A once more, finds B already visited and answers false.
    for (int32_t member : members)
        if (sec_IsGroupID(member) && ioVisited.insert(member).second && _IsInGroup(ioVisited, member, inUser))
            return true;
    return false;
}

// ---- lists and counts

int32_t VSecurityManager::GetUsersList(ESecurityManagerResource inSet, std::vector<VSecurityID>& ioList, int32_t inArg)
{
    std::lock_guard lock(fLock);
    // For the granters the list is left as it came and the answer is 0; the call is made for its
    // effect in _GetGranter alone.
    if (inSet == eSMR_AccessGranters) {
        (void)_GetGranter(inArg, nullptr, true);
        return 0;
    }
    VSecurityProvider* provider = inSet == eSMR_Design ? fDesign.Get() : inSet == eSMR_Admin ? fAdmin.Get() : nullptr;
    return provider == nullptr ? 0 : int32_t(provider->GetUsers()->GetItemsList(ioList));
}

int32_t VSecurityManager::GetGroupsList(ESecurityManagerResource inSet, std::vector<VSecurityID>& ioList, int32_t) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = inSet == eSMR_Design ? fDesign.Get() : inSet == eSMR_Admin ? fAdmin.Get() : nullptr;
    // A missing set gives the size of the list as passed in, not 0, so entries put there by an
    // earlier call still count. GetUsersList answers 0 in the same case.
    return provider == nullptr ? int32_t(ioList.size()) : int32_t(provider->GetGroups()->GetItemsList(ioList));
}

int32_t VSecurityManager::GetGroupsList(ESecurityManagerResource inSet, VSecurityNameSet& ioNames, int32_t) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = inSet == eSMR_Design ? fDesign.Get() : inSet == eSMR_Admin ? fAdmin.Get() : nullptr;
    return provider == nullptr ? int32_t(ioNames.size()) : int32_t(provider->GetGroups()->GetItemsList(ioNames));
}

int32_t VSecurityManager::GetUsersCount(ESecurityManagerResource inSet, int32_t) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = inSet == eSMR_Design ? fDesign.Get() : inSet == eSMR_Admin ? fAdmin.Get() : nullptr;
    return provider == nullptr ? 0 : int32_t(provider->GetUsers()->GetCount());
}

int32_t VSecurityManager::GetGroupsCount(ESecurityManagerResource inSet, int32_t) const
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = inSet == eSMR_Design ? fDesign.Get() : inSet == eSMR_Admin ? fAdmin.Get() : nullptr;
    return provider == nullptr ? 0 : int32_t(provider->GetGroups()->GetCount());
}

int32_t VSecurityManager::GetUsersCount() const { return GetUsersCount(eSMR_Design) + GetUsersCount(eSMR_Admin); }

// ---- changes

int32_t VSecurityManager::CreateUser(ESecurityManagerResource inSet, const VString& inName)
{
    std::lock_guard lock(fLock);
    // The name must be free in both sets, whichever one receives the user. Zero reports each
    // refusal: an empty name, a taken name, a missing set or a failed creation.
    if (inName.IsEmpty() || FindUserByName(inName) != 0)
        return 0;
    // A project ignores the set asked for and creates the user in the design set, where
    // _ProviderOf will look for it later.
    VSecurityProvider* provider = (fIsProject || inSet == eSMR_Design) ? fDesign.Get() : fAdmin.Get();
    if (provider == nullptr)
        return 0;
    VUser* user = provider->GetUsers()->Create(inName);
    if (user == nullptr)
        return 0;
    // The entry is written after the creation because it is found through the new id.
    _UpdateUser(user->GetID());
    return user->GetID();
}

int32_t VSecurityManager::CreateGroup(ESecurityManagerResource inSet, const VString& inName)
{
    std::lock_guard lock(fLock);
    if (inName.IsEmpty() || FindGroupByName(inName) != 0)
        return 0;
    VSecurityProvider* provider = (fIsProject || inSet == eSMR_Design) ? fDesign.Get() : fAdmin.Get();
    if (provider == nullptr)
        return 0;
    VGroup* group = provider->GetGroups()->Create(inName);
    if (group == nullptr)
        return 0;
    _UpdateGroup(group->GetID());
    return group->GetID();
}

void VSecurityManager::_RenameSettingsFollowing(const VString& inOld, const VString& inNew, bool inUsers)
{
    // Project settings refer to users and groups by name, so a rename has to be carried into them
    // or they would point to a name that is gone. If "designer" becomes "chief", both generic web
    // user settings holding "designer" become "chief". Outside a project the settings are ids and
    // need no change.
    if (!fIsProject)
        return;
    const char* const userKeys[] = {"localGenericWebUser", "remoteGenericWebUser", "remoteDefaultUser"};
    const char* const groupKeys[] = {"designAccessGroup", "localMobileAccessGroupRW", "remoteMobileAccessGroupRW"};
    for (const char* key : inUsers ? userKeys : groupKeys) {
        VString& held = fProjectSettings[VString(key)];
        if (held.EqualToStringRaw(inOld)) {
            held = inNew;
            fSettingsChanged = true;
        }
    }
}

// A user who keeps the name is changed in place. A renamed one is copied, changed and inserted
// again under the same id, so the index and the old object keep the old name until the end. A null
// password, owner or group list leaves that attribute as it is.
bool VSecurityManager::SetUserAttributes(int32_t inID, const VString& inName, const VString& inStartupMethod,
                                         const VString* inPassword, int32_t inUseCount, int32_t inDay, int32_t inMonth,
                                         int32_t inYear, const int32_t* inDefaultOwner,
                                         const std::vector<int32_t>* inGroups)
{
    if (inName.IsEmpty())
        return false;
    // These two names are reserved for users 1 and 2. The comparison is exact, so "Designer" is
    // not stopped here.
    if ((inName.EqualToStringRaw(VString("designer")) && inID != 1) ||
        (inName.EqualToStringRaw(VString("administrator")) && inID != 2))
        return false;
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    VUser* current = provider != nullptr && !sec_IsGroupID(inID) ? provider->GetUsers()->GetByID(inID) : nullptr;
    if (current == nullptr)
        return false;
    const VString oldName = current->GetName();
    const bool renamed = !oldName.EqualToStringRaw(inName);
    VRefPtr<VUser> user(current);
    if (renamed) {
        const int32_t other = FindUserByName(inName);
        // Finding the user itself under the new name is no clash, which allows a change of
        // spelling that the search treats as the same name.
        if (other != 0 && other != inID)
            return false;
        user = AdoptRef(new VUser(*current));
        user->SetName(inName);
        // This comes before the broadcast part below, which sends the settings along when the
        // rename has changed them.
        _RenameSettingsFollowing(oldName, inName, true);
    }
    if (inPassword != nullptr)
        user->SetPassword(*inPassword, false);
    user->SetStartupMethod(inStartupMethod);
    user->SetUseCount(inUseCount);
    user->SetLastUseTime(inDay, inMonth, inYear);
    if (inDefaultOwner != nullptr)
        user->SetDefaultOwner(*inDefaultOwner);
    // A given list replaces the memberships: the user first leaves the groups of both sets and is
    // then added to those listed. An empty list therefore removes the user from them all.
    if (inGroups != nullptr) {
        if (fDesign)
            fDesign->RemoveFromGroups(inID);
        if (fAdmin)
            fAdmin->RemoveFromGroups(inID);
    }
    if (!renamed) {
        if (inGroups != nullptr)
            _AddToGroups(inID, *inGroups);
        _UpdateUser(inID);
        return true;
    }
    if (VRefPtr<VJSONObject> changes = AdoptRef(RetainBroadcastBuffer())) {
        // A rename needs the old name as well as the new user, because entries in the buffer are
        // keyed by name; a plain user entry would look like a second user.
        _AddRename(changes.Get(), VString("users"), oldName, user.Get());
        if (fSettingsChanged) {
            VRefPtr<VJSONObject> settings = AdoptRef(DO_RetainPUGFileCollection(changes.Get(), VString("settings")));
            if (settings)
                _AddSettingsToCollection(settings.Get());
        }
    }
    const bool inserted = provider->GetUsers()->InsertAndRetain(user.Get());
    provider->SetDirty();
    // The user joins the groups only once the renamed copy is in the index, so that group entries
    // written now are built from the new state.
    if (inserted && inGroups != nullptr)
        _AddToGroups(inID, *inGroups);
    return inserted;
}

bool VSecurityManager::GetUserAttributes(int32_t inID, VString& outName, VString& outStartupMethod,
                                         VString& outPassword, int32_t& outUseCount, int32_t& outDay, int32_t& outMonth,
                                         int32_t& outYear, int32_t* outDefaultOwner,
                                         std::vector<int32_t>* outGroups) const
{
    std::lock_guard lock(fLock);
    // The outputs are cleared before the look-up, so an unknown user leaves no values from an
    // earlier call.
    outName.Clear();
    outStartupMethod.Clear();
    outPassword.Clear();   // never handed out
    outUseCount = outDay = outMonth = outYear = 0;
    if (outDefaultOwner != nullptr)
        *outDefaultOwner = 0;
    if (outGroups != nullptr)
        outGroups->clear();
    VSecurityProvider* provider = _ProviderOf(inID);
    VUser* user = provider != nullptr && !sec_IsGroupID(inID) ? provider->GetUsers()->GetByID(inID) : nullptr;
    if (user == nullptr)
        return false;
    outName = user->GetName();
    outStartupMethod = user->GetStartupMethod();
    outUseCount = user->GetUseCount();
    user->GetLastUseTime(outDay, outMonth, outYear);
    if (outDefaultOwner != nullptr)
        *outDefaultOwner = user->GetDefaultOwner();
    // Both sets are searched because a user may be a member of groups in either one.
    if (outGroups != nullptr)
        for (VSecurityProvider* set : {fDesign.Get(), fAdmin.Get()})
            if (set != nullptr)
                set->GetGroups()->ForEach([&](VGroup* inGroup) {
                    if (inGroup->HasMember(inID))
                        outGroups->push_back(inGroup->GetID());
                });
    return true;
}

bool VSecurityManager::SetGroupAttributes(int32_t inID, const VString& inName, int32_t inOwner,
                                          const std::vector<int32_t>* inMembers)
{
    // "*" is refused because it is the way everyone is written; a group of that name could not be
    // told apart from it.
    if (inName.IsEmpty() || inName.EqualToStringRaw(VString("*")))
        return false;
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    VGroup* current = provider != nullptr && sec_IsGroupID(inID) ? provider->GetGroups()->GetByID(inID) : nullptr;
    if (current == nullptr)
        return false;
    const VString oldName = current->GetName();
    const bool renamed = !oldName.EqualToStringRaw(inName);
    VRefPtr<VGroup> group(current);
    if (renamed) {
        const int32_t other = FindGroupByName(inName);
        // A result that is not a group id does not count as a clash, since FindGroupByName can
        // also answer EVERYONE or NOBODY. A renamed group is then handled like a renamed user, by
        // changing a copy and inserting it under the same id.
        if (other != 0 && other != inID && sec_IsGroupID(other))
            return false;
        group = AdoptRef(new VGroup(*current));
        group->SetName(inName);
        _RenameSettingsFollowing(oldName, inName, false);
    }
    group->SetOwner(inOwner);
    // A null list keeps the members, an empty one removes them. Ids that do not exist are skipped,
    // so the group does not take in dead members.
    if (inMembers != nullptr) {
        group->RemoveAllMembers();
        for (int32_t member : *inMembers)
            if (Exists(member))
                (void)group->AddMember(member);
    }
    if (!renamed) {
        _UpdateGroup(inID);
        return true;
    }
    if (VRefPtr<VJSONObject> changes = AdoptRef(RetainBroadcastBuffer())) {
        _AddRename(changes.Get(), VString("groups"), oldName, group.Get());
        if (fSettingsChanged) {
            VRefPtr<VJSONObject> settings = AdoptRef(DO_RetainPUGFileCollection(changes.Get(), VString("settings")));
            if (settings)
                _AddSettingsToCollection(settings.Get());
        }
    }
    const bool inserted = provider->GetGroups()->InsertAndRetain(group.Get());
    provider->SetDirty();
    return inserted;
}

bool VSecurityManager::ChangeUserPassword(int32_t inID, const VString& inPassword)
{
    std::lock_guard lock(fLock);
    VSecurityProvider* provider = _ProviderOf(inID);
    VUser* user = provider != nullptr && !sec_IsGroupID(inID) ? provider->GetUsers()->GetByID(inID) : nullptr;
    // An unknown user changes nothing, and the caller hears of it.
    if (user == nullptr)
        return false;
    user->SetPassword(inPassword, false);
    provider->SetDirty();
    _WriteUserEntry(inID);
    // Unlike the other changes, a password is validated at once. This comes last so that the
    // provider is already dirty and the entry already in the buffer when Validate runs.
    Validate(false);
    return true;
}

void VSecurityManager::_Delete(int32_t inID)
{
    std::lock_guard lock(fLock);
    // The id leaves the groups of both sets before the item goes, or groups would keep a member
    // that no longer exists. This serves for groups too, since a group can be a member of another.
    if (fDesign)
        fDesign->RemoveFromGroups(inID);
    if (fAdmin)
        fAdmin->RemoveFromGroups(inID);
    if (VSecurityProvider* provider = _ProviderOf(inID))
        provider->RemoveAndRelease(inID);
}

void VSecurityManager::_AddToGroups(int32_t inUser, const std::vector<int32_t>& inGroups)
{
    std::lock_guard lock(fLock);
    if (!Exists(inUser))
        return;
    for (int32_t id : inGroups) {
        VSecurityProvider* provider = _ProviderOf(id);
        VGroup* group = provider != nullptr && sec_IsGroupID(id) ? provider->GetGroups()->GetByID(id) : nullptr;
        // A group is marked and written only when AddMember reports that it took the user. Ids
        // that are unknown or not groups are passed over.
        if (group != nullptr && group->AddMember(inUser))
            _UpdateGroup(id);
    }
}

void VSecurityManager::_UpdateUser(int32_t inID)
{
    std::lock_guard lock(fLock);
    // The entry in the buffer and the dirty mark are two separate records of the change; the mark
    // is set even when there is no buffer to write into.
    _WriteUserEntry(inID);
    if (VSecurityProvider* provider = _ProviderOf(inID))
        provider->SetDirty();
}

void VSecurityManager::_UpdateGroup(int32_t inID)
{
    std::lock_guard lock(fLock);
    _WriteGroupEntry(inID);
    if (VSecurityProvider* provider = _ProviderOf(inID))
        provider->SetDirty();
}

void VSecurityManager::_WriteUserEntry(int32_t inID)
{
    // The buffer may be null, and then there is nothing to record. No lock is taken here; the
    // callers in this file hold fLock already.
    VRefPtr<VJSONObject> changes = AdoptRef(RetainBroadcastBuffer());
    VSecurityProvider* provider = _ProviderOf(inID);
    VUser* user = provider != nullptr ? provider->GetUsers()->GetByID(inID) : nullptr;
    if (!changes || user == nullptr)
        return;
    VRefPtr<VJSONObject> users = AdoptRef(DO_RetainPUGFileCollection(changes.Get(), VString("users")));
    if (users)
        user->AddToPUGFileCollection(users.Get(), fDesign.Get());
}

void VSecurityManager::_WriteGroupEntry(int32_t inID)
{
    // Works as _WriteUserEntry does, and is also called by VSecurityProvider::RemoveFromGroups for
    // each group that lost a member.
    VRefPtr<VJSONObject> changes = AdoptRef(RetainBroadcastBuffer());
    VSecurityProvider* provider = _ProviderOf(inID);
    VGroup* group = provider != nullptr ? provider->GetGroups()->GetByID(inID) : nullptr;
    if (!changes || group == nullptr)
        return;
    VRefPtr<VJSONObject> groups = AdoptRef(DO_RetainPUGFileCollection(changes.Get(), VString("groups")));
    if (groups)
        group->AddToPUGFileCollection(groups.Get(), fDesign.Get());
}

// ---- password digests

void VSecurityManager::GetPasswordDigest(const VString& inPassword, VString& outDigest)
{
    // The digest is the Base64 text of an MD5 sum. An empty password has an empty digest, which
    // IsEqualPasswordDigests accepts against an empty stored one; a failed encoding also leaves
    // the output empty.
    outDigest.Clear();
    if (inPassword.IsEmpty())
        return;
    // UTF-16 big-endian code units as held, then a two-byte zero.
    std::vector<uint8_t> bytes;
    // The full size is reserved in advance, two bytes per unit and two for the final zero. If the
    // vector had to grow, it would leave parts of the clear text in freed memory that the fill
    // below does not reach.
    bytes.reserve(size_t(inPassword.GetLength()) * 2 + 2);
    const UniChar* units = inPassword.GetCPointer();
    for (VIndex i = 0; i < inPassword.GetLength(); ++i) {
        // The high byte goes first whatever the machine's own order, so a digest is the same on
        // each platform. The password "A" gives the bytes 00 41 00 00.
        bytes.push_back(uint8_t(units[i] >> 8));
        bytes.push_back(uint8_t(units[i] & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    uint8_t md5[VChecksumMD5::kDigestSize];
    VChecksumMD5::GetChecksumFromBytes(bytes.data(), bytes.size(), md5);
    std::fill(bytes.begin(), bytes.end(), uint8_t(0));   // the clear text leaves no copy behind
    VMemoryBuffer<> encoded;
    if (!Base64Coder::Encode(md5, sizeof md5, encoded))
        return;
    outDigest = VString(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize(), VTC_US_ASCII);
}

namespace {

// Equal texts, in a time that depends only on the stored text's length.
bool digestsEqual(const VString& inGiven, const VString& inStored)
{
    const VIndex n = inStored.GetLength();
    // Starting from the lengths makes texts of different length unequal: 2 against 3 units gives
    // 1. Without this, a longer text that begins with the stored one would pass, because the loop
    // stops at the stored length.
    uint32_t diff = uint32_t(inGiven.GetLength() ^ n);
    const UniChar* g = inGiven.GetCPointer();
    const UniChar* s = inStored.GetCPointer();
    for (VIndex i = 0; i < n; ++i) {
        // A shorter given text is read as zeros past its end, so the loop still runs over the
        // whole stored text without leaving the buffer.
        const UniChar gc = i < inGiven.GetLength() ? g[i] : UniChar(0);
        diff |= uint32_t(gc ^ s[i]);
    }
    return diff == 0;
}

// The legacy digest is written in lower case only: an upper-case digit
// makes it another text, which matches nothing.
int hexValue(UniChar inChar) { return inChar >= 'A' && inChar <= 'F' ? -1 : vHexDigitValue(inChar); }

}   // namespace

bool VSecurityManager::IsEqualPasswordDigests(const VString& inGiven, const VString& inStored)
{
    // The empty cases are settled first: no password matches only a user who has none, and a given
    // digest never matches an empty stored one.
    if (inGiven.IsEmpty())
        return inStored.IsEmpty();
    if (inStored.IsEmpty() || inStored.EqualToStringRaw(sMaskedPassword))
        return false;   // a masked digest is matched by nothing
    if (digestsEqual(inGiven, inStored))
        return true;
    // The legacy form: "flex(&h" + 32 lower-case hexadecimal digits + ")".
    if (inGiven.GetLength() != 40 || !inGiven.BeginsWith(VString("flex(&h"), true) || inGiven.GetUniChar(40) != ')')
        return false;
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) {
        // The digits start at position 8, just after the prefix. Pair 0 is read at 8 and 9, pair
        // 15 at 38 and 39.
        const int hi = hexValue(inGiven.GetUniChar(VIndex(8 + 2 * i)));
        const int lo = hexValue(inGiven.GetUniChar(VIndex(9 + 2 * i)));
        if (hi < 0 || lo < 0)
            return false;
        // The first digit is the high half: "3f" gives 3 and 15, so 48 + 15 = 63, or 0x3F.
        bytes[i] = uint8_t(hi << 4 | lo);
    }
    VMemoryBuffer<> encoded;
    if (!Base64Coder::Encode(bytes, sizeof bytes, encoded))
        return false;
    // The 16 bytes are encoded in the same way as in GetPasswordDigest, so the legacy form can be
    // compared with a stored digest in the current form.
    const VString given(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize(), VTC_US_ASCII);
    return digestsEqual(given, inStored);
}

// ---- the installed manager

void SetSecurityManager(VSecurityManager* inManager)
{
    // The new manager is retained before the old one is released, so installing the same one again
    // does not destroy it. Null uninstalls the current manager.
    VSecurityManager* previous;
    {
        std::lock_guard lock(sInstalledLock);
        if (inManager != nullptr)
            inManager->Retain();
        previous = sInstalled;
        sInstalled = inManager;
    }
    // This is done outside the lock because the last release runs the destructor and its _Flush.
    // If that asked for the installed manager with the lock still held, the thread would block on
    // itself, as std::mutex is not recursive.
    if (previous != nullptr)
        previous->Release();
}

VSecurityManager* RetainSecurityManager()
{
    // The reference is taken under the lock, so a concurrent SetSecurityManager cannot release the
    // manager between the read and the Retain. The caller has to release the result, which is null
    // when none is installed.
    std::lock_guard lock(sInstalledLock);
    if (sInstalled != nullptr)
        sInstalled->Retain();
    return sInstalled;
}

}  // namespace ovak
