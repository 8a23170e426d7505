// The users-and-groups document of projects ("directory.json", the change
// sets of remote clients and the state a server hands out): its writer (one
// per item kind), its reader, the rename entries, whether a file is needed
// at all, and the settings object of private commands 1688 and 1689.
// Members of the wrong JSON type are ignored one by one: the reader never
// stops on them and keeps what it held.
#include "project/V8ZProject.h"
#include "opening/V8ZDatabase_application.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "security/VSecurityManager.h"

namespace ovak {

namespace {

// The access granters the document knows, in their order.
struct GranterEntry {
    // Property name in the document's "remoteGranters" object.
    const char* fKey;
    int32_t fID;
    // Name given to the granter when the reader creates it.
    const char* fName;
};
// Used in both directions: the writer searches it by ID, the reader by key. _FileNeeded counts on
// its six entries, so adding one means changing the limit there.
constexpr GranterEntry kGrantersMapper[] = {
    {"web", 3000, "8Z Web Server for 8Z Client"},
    {"soap", 3001, "8Z WebServices Server - Local"},
    {"write", 12000, "8Z Docarra"},
    {"view", 13000, "8Z Tabulon"},
    {"oci", 11900, "8Z for OCI"},
    {"quellix", 13500, "8Z Quellix"},
};
// The three rights of a schema, by access type 1, 2, 3.
const char* const kRightsMapper[] = {"readOnlyAccessGroup", "readWriteAccessGroup", "allAccessGroup"};
// Gives the order in which settings are written. _ApplySettings takes a key containing "User" for
// one that holds a user name, so a new key has to follow that naming.
const char* const kSettingsOrder[] = {"localGenericWebUser",       "designAccessGroup",    "localMobileAccessGroupRW",
                                      "remoteMobileAccessGroupRW", "remoteGenericWebUser", "remoteDefaultUser"};

// Null for an ID the table does not have; such a granter is left out of the document.
const GranterEntry* granterByID(int32_t inID)
{
    for (const GranterEntry& entry : kGrantersMapper)
        if (entry.fID == inID)
            return &entry;
    return nullptr;
}

// The pointer is borrowed from the parent object and is null when the property is missing or is no
// object.
VJSONObject* objectOf(const VJSONObject& inObject, const char* inKey)
{
    return inObject.GetProperty(VString(inKey)).GetObject();
}

void setString(VJSONObject* ioObject, const VString& inKey, const VString& inValue)
{
    (void)ioObject->SetPropertyAsString(inKey, inValue);
}

// The name of a group as the document writes it: "*" everybody, empty
// nobody (and any ID that names no group).
VString groupText(const VSecurityProvider* inDesign, int32_t inGroup)
{
    if (inGroup == VSecurityManager::EVERYONE)
        return VString("*");
    VString name;
    if (inGroup != VSecurityManager::NOBODY && inDesign != nullptr)
        (void)inDesign->GetGroups()->GetName(inGroup, name);
    return name;
}

}   // namespace

// ---- writers of the items

void VUser::AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider*) const
{
    // A user is written under its name, with startup method and password digest present only when
    // the user has them.
    if (ioCollection == nullptr)
        return;
    VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
    const VString method = GetStartupMethod();
    if (!method.IsEmpty())
        setString(entry.Get(), VString("startupMethod"), method);
    VString digest;
    if (GetCypheredPassword(digest))
        setString(entry.Get(), VString("password"), digest);
    VString key = GetName();
    // Users 1 and 2 are stored under fixed keys, so that they are recognised whatever their name.
    // User 1 called Ann becomes "designer" with the alias "Ann".
    if (GetID() == 1 || GetID() == 2) {
        setString(entry.Get(), VString("alias"), key);
        key = VString(GetID() == 1 ? "designer" : "administrator");
    }
    (void)ioCollection->SetProperty(key, VJSONValue(entry.Get()));
}

void VGroup::AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const
{
    if (ioCollection == nullptr)
        return;
    // The set yields the members by ascending ID, so the same group is written the same way each
    // time. Members are written as names, split into users and groups by the kind of their ID.
    std::set<int32_t> members;
    (void)GetMembers(members);
    VRefPtr<VJSONArray> users = AdoptRef(new VJSONArray());
    VRefPtr<VJSONArray> groups = AdoptRef(new VJSONArray());
    for (int32_t id : members) {
        VString name;
        if (inDesign != nullptr) {
            if (sec_IsGroupID(id))
                (void)inDesign->GetGroups()->GetName(id, name);
            else
                (void)inDesign->GetUsers()->GetName(id, name);
        }
        (void)(sec_IsGroupID(id) ? groups : users)->Push(VJSONValue(name));
    }
    VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
    // A group without members is still written, as an empty object; otherwise the reader would not
    // create it.
    if (!users->IsEmpty())
        (void)entry->SetProperty(VString("users"), VJSONValue(users.Get()));
    if (!groups->IsEmpty())
        (void)entry->SetProperty(VString("groups"), VJSONValue(groups.Get()));
    (void)ioCollection->SetProperty(GetName(), VJSONValue(entry.Get()));
}

void VSecurityGranter::AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const
{
    const GranterEntry* entry = granterByID(GetID());
    if (ioCollection == nullptr || entry == nullptr)
        return;
    // Unlike the other kinds, a granter is a plain string: the text of its group under the
    // granter's key.
    setString(ioCollection, VString(entry->fKey), groupText(inDesign, GetGroup()));
}

void VSchemaGranter::AddToPUGFileCollection(VJSONObject* ioCollection, const VSecurityProvider* inDesign) const
{
    if (ioCollection == nullptr)
        return;
    VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
    // Access types count from 1 and the table from 0. All three rights are written, an empty text
    // meaning nobody.
    for (int32_t type = 1; type <= 3; ++type)
        setString(entry.Get(), VString(kRightsMapper[type - 1]), groupText(inDesign, GetSchemaGroup(type)));
    (void)ioCollection->SetProperty(GetName(), VJSONValue(entry.Get()));
}

// ---- the full document and change sets

VJSONObject* VSecurityManager::DO_RetainPUGFileCollection(VJSONObject* ioDocument, const VString& inKey)
{
    if (ioDocument == nullptr)
        return nullptr;
    // The caller owns a reference in both cases, whether the collection was there or has just been
    // created.
    if (VJSONObject* existing = ioDocument->GetProperty(inKey).GetObject())
        return RetainRefCountable(existing);
    VRefPtr<VJSONObject> collection = AdoptRef(new VJSONObject());
    if (!ioDocument->SetProperty(inKey, VJSONValue(collection.Get())))
        return nullptr;
    return collection.Forget();
}

void VSecurityManager::_AddSettingsToCollection(VJSONObject* ioSettings) const
{
    if (ioSettings == nullptr)
        return;
    std::lock_guard lock(fLock);
    for (const char* key : kSettingsOrder)
        setString(ioSettings, VString(key), GetProjectSetting(VString(key)));
}

VJSONObject* VSecurityManager::CreatePUGFileObject() const
{
    // Held over the whole build, so that names, groups and settings in the document come from one
    // state. The nested call to _AddSettingsToCollection takes the lock again.
    std::lock_guard lock(fLock);
    VRefPtr<VJSONObject> document = AdoptRef(new VJSONObject());
    (void)document->SetPropertyAsBool(VString("reboot"), true);
    // Fetching a collection also creates it in the document, which is why the blocks below first
    // make sure there is something to write.
    auto collection = [&](const char* inKey) {
        return AdoptRef(DO_RetainPUGFileCollection(document.Get(), VString(inKey)));
    };
    const VSecurityProvider* design = fDesign.Get();
    if (design != nullptr && design->GetUsers()->GetCount() > 0) {
        VRefPtr<VJSONObject> users = collection("users");
        design->GetUsers()->ForEach([&](VUser* inUser) { inUser->AddToPUGFileCollection(users.Get(), design); });
    }
    if (design != nullptr && design->GetGroups()->GetCount() > 0) {
        VRefPtr<VJSONObject> groups = collection("groups");
        design->GetGroups()->ForEach([&](VGroup* inGroup) { inGroup->AddToPUGFileCollection(groups.Get(), design); });
    }
    if (fSchemas && fSchemas->GetCount() > 0) {
        VRefPtr<VJSONObject> schemas = collection("sqlSchemaGranters");
        fSchemas->ForEach([&](VSchemaGranter* inSchema) { inSchema->AddToPUGFileCollection(schemas.Get(), design); });
    }
    // Granters the table does not know are not written, so a count alone could leave an empty
    // "remoteGranters" object behind.
    bool anyGranter = false;
    if (fGranters)
        fGranters->ForEach(
            [&](VSecurityGranter* inGranter) { anyGranter |= granterByID(inGranter->GetID()) != nullptr; });
    if (anyGranter) {
        VRefPtr<VJSONObject> granters = collection("remoteGranters");
        fGranters->ForEach(
            [&](VSecurityGranter* inGranter) { inGranter->AddToPUGFileCollection(granters.Get(), design); });
    }
    VRefPtr<VJSONObject> settings = collection("settings");
    _AddSettingsToCollection(settings.Get());
    // The caller receives the reference and has to release it.
    return document.Forget();
}

void VSecurityManager::_AddRename(VJSONObject* ioDocument, const VString& inCollection, const VString& inOldName,
                                  VSecurityItem* ioItem) const
{
    if (ioDocument == nullptr || ioItem == nullptr)
        return;
    VRefPtr<VJSONObject> collection = AdoptRef(DO_RetainPUGFileCollection(ioDocument, inCollection));
    if (!collection)
        return;
    const VString newName = ioItem->GetName();
    // The item takes its old name for a moment, so that its entry is written under the name the
    // receiver still knows. The new name goes into "renameAs": Sales renamed to Market gives the
    // entry "Sales" with "renameAs" set to "Market".
    ioItem->SetName(inOldName);
    ioItem->AddToPUGFileCollection(collection.Get(), fDesign.Get());
    // Users 1 and 2 are found by their fixed key, so their new name simply replaces the alias
    // written a moment ago.
    const bool builtIn =
        inCollection.EqualToStringRaw(VString("users")) && (ioItem->GetID() == 1 || ioItem->GetID() == 2);
    const VString key = builtIn ? VString(ioItem->GetID() == 1 ? "designer" : "administrator") : inOldName;
    if (VJSONObject* entry = collection->GetProperty(key).GetObject())
        setString(entry, VString(builtIn ? "alias" : "renameAs"), newName);
    // Must be reached after the early returns above have been passed, as the item would otherwise
    // keep its old name.
    ioItem->SetName(newName);
    VRefPtr<VJSONObject> settings = AdoptRef(DO_RetainPUGFileCollection(ioDocument, VString("settings")));
    if (settings) {
        // Settings refer to users and groups by name, so a rename can make those already in the
        // change set stale. They are rewritten in full, after the new name is back in place.
        settings->Clear();
        _AddSettingsToCollection(settings.Get());
    }
}

// ---- the reader

int32_t VSecurityManager::_GroupOfText(const VString& inText) const
{
    // The reverse of groupText. A name that matches no group gives NOBODY, so a misspelt or
    // removed group opens access to nobody.
    if (inText.EqualToStringRaw(VString("*")))
        return EVERYONE;
    if (inText.IsEmpty() || !fDesign)
        return NOBODY;
    const int32_t id = fDesign->GetGroups()->FindByName(inText);
    return id == 0 ? NOBODY : id;
}

VString VSecurityManager::_TextOfGroup(int32_t inGroup) const { return groupText(fDesign.Get(), inGroup); }

// Needs fDesign to exist and runs in two passes: the two fixed keys first, then the other users,
// who may need new IDs.
void VSecurityManager::_ApplyUsers(const VJSONObject& inUsers)
{
    VItemsIndex<VUser>* users = fDesign->GetUsers();
    auto fill = [](VUser* ioUser, const VJSONObject& inEntry) {
        VString text;
        if (inEntry.GetPropertyAsString(VString("password"), text))
            ioUser->SetPassword(text, true);
        if (inEntry.GetPropertyAsString(VString("startupMethod"), text))
            ioUser->SetStartupMethod(text);
    };
    const char* const special[] = {"designer", "administrator"};
    // The outer loop goes by ID, so user 1 is handled before user 2 whatever their order in the
    // document. The first key that matches ends the search, even if its value is no object.
    for (int32_t i = 0; i < 2; ++i)
        for (VIndex p = 0; p < inUsers.GetCount(); ++p) {
            const VString* key = inUsers.GetNthName(p);
            if (key == nullptr || !key->EqualToString(VString(special[i]), false))
                continue;
            const VJSONObject* entry = inUsers.GetNthValue(p)->GetObject();
            if (entry == nullptr)
                break;
            VRefPtr<VUser> user = AdoptRef(new VUser(i + 1, VString(special[i])));
            VString alias;
            if (entry->GetPropertyAsString(VString("alias"), alias) && !alias.IsEmpty())
                user->SetName(alias);
            fill(user.Get(), *entry);
            (void)users->InsertAndRetain(user.Get());
            break;
        }
    // IDs 1 and 2 are the Designer's and the Administrator's even when the
    // document names neither: a new user must never be given one of them.
    if (!users->Exists(1) || !users->Exists(2))
        _CreateDefaultUsersIfNeeded();
    for (VIndex p = 0; p < inUsers.GetCount(); ++p) {
        const VString* key = inUsers.GetNthName(p);
        if (key == nullptr || key->IsEmpty() || key->EqualToString(VString("designer"), false) ||
            key->EqualToString(VString("administrator"), false))
            continue;
        const VJSONValue* value = inUsers.GetNthValue(p);
        // The lookup uses the key, the old name, before a rename is applied. An entry "Ann" with
        // "renameAs" set to "Anna" therefore keeps Ann's ID, and with it her group memberships.
        int32_t id = users->FindByName(*key);
        if (const VJSONObject* entry = value->GetObject()) {
            if (id == 0)
                id = users->NewID();
            // A new object is filled, so a password or startup method the entry does not give is
            // not copied from the user held so far.
            VRefPtr<VUser> user = AdoptRef(new VUser(id, *key));
            fill(user.Get(), *entry);
            VString rename;
            if (entry->GetPropertyAsString(VString("renameAs"), rename) && !rename.IsEmpty())
                user->SetName(rename);
            (void)users->InsertAndRetain(user.Get());
        } else if (id != 0 && value->IsString() && value->GetStringPtr()->EqualToStringRaw(VString("remove"))) {
            // Memberships go first, so that no group is left with the ID of a removed user.
            // "remove" for an unknown name has no effect.
            fDesign->RemoveFromGroups(id);
            users->RemoveAndRelease(id);
        }
    }
}

// Runs after _ApplyUsers, because members are given by name and a user not yet created would be
// passed over.
void VSecurityManager::_ApplyGroups(const VJSONObject& inGroups)
{
    VItemsIndex<VGroup>* groups = fDesign->GetGroups();
    // Pairs of group ID and member name for members that are not known yet. The ID is kept because
    // the group may have been renamed in the meantime.
    std::vector<std::pair<int32_t, VString>> later;
    for (VIndex p = 0; p < inGroups.GetCount(); ++p) {
        const VString* key = inGroups.GetNthName(p);
        if (key == nullptr || key->IsEmpty())
            continue;
        const VJSONValue* value = inGroups.GetNthValue(p);
        int32_t id = groups->FindByName(*key);
        if (const VJSONObject* entry = value->GetObject()) {
            if (id == 0)
                id = groups->NewID();
            // The member list starts empty and is built from the entry alone, so an entry has to
            // name all members, not just the added ones.
            VRefPtr<VGroup> group = AdoptRef(new VGroup(id, *key));
            VString rename;
            if (entry->GetPropertyAsString(VString("renameAs"), rename) && !rename.IsEmpty())
                group->SetName(rename);
            if (const VJSONArray* members = entry->GetProperty(VString("users")).GetArray())
                for (size_t i = 0; i < members->GetCount(); ++i)
                    if (const VString* name = members->GetAtPtr(i)->GetStringPtr())
                        if (int32_t user = fDesign->GetUsers()->FindByName(*name))
                            (void)group->AddMember(user);
            if (const VJSONArray* members = entry->GetProperty(VString("groups")).GetArray())
                for (size_t i = 0; i < members->GetCount(); ++i)
                    if (const VString* name = members->GetAtPtr(i)->GetStringPtr()) {
                        // A group may list one that comes later in the document: if "A" contains
                        // "B" and "B" is new, the name waits until the loop has created it.
                        if (int32_t member = groups->FindByName(*name))
                            (void)group->AddMember(member);
                        else
                            later.emplace_back(id, *name);
                    }
            (void)groups->InsertAndRetain(group.Get());
        } else if (id != 0 && value->IsString() && value->GetStringPtr()->EqualToStringRaw(VString("remove"))) {
            fDesign->RemoveFromGroups(id);
            groups->RemoveAndRelease(id);
        }
    }
    // All groups of the document exist now. Names that still match nothing are dropped, and so are
    // pairs whose group has been removed since.
    for (auto& [id, name] : later)
        if (VGroup* group = groups->GetByID(id))
            if (int32_t member = groups->FindByName(name))
                (void)group->AddMember(member);
}

void VSecurityManager::_ApplyGranters(const VJSONObject& inGranters)
{
    for (VIndex p = 0; p < inGranters.GetCount(); ++p) {
        const VString* key = inGranters.GetNthName(p);
        const VString* value = inGranters.GetNthValue(p)->GetStringPtr();
        // A value that is no string is skipped before its key is looked up, so it does not end the
        // reading even if the key is unknown.
        if (key == nullptr || value == nullptr)
            continue;
        const GranterEntry* known = nullptr;
        for (const GranterEntry& entry : kGrantersMapper)
            if (key->EqualToString(VString(entry.fKey), false))
                known = &entry;
        if (known == nullptr)
            return;   // an unknown key ends the reading of the granters
        VRefPtr<VSecurityGranter> granter = AdoptRef(new VSecurityGranter(known->fID, VString(known->fName)));
        (void)granter->SetGroup(_GroupOfText(*value));
        (void)fGranters->InsertAndRetain(granter.Get());
    }
}

void VSecurityManager::_ApplySchemas(const VJSONObject& inSchemas)
{
    // The schemas of the database: those the manager knows, and the default
    // one, which every database has.
    std::vector<VSecurityID> known;
    (void)fSchemas->GetItemsList(known);
    bool hasDefault = false;
    for (const VSecurityID& schema : known)
        hasDefault |= schema.fID == 1;
    // The default schema only joins the list of candidates here; it is created below if the
    // document has an entry for it.
    if (!hasDefault)
        known.insert(known.begin(), VSecurityID(1, VString("DEFAULT_SCHEMA")));
    for (const VSecurityID& schema : known) {
        // The value is kept in a local so that the entry pointer taken from it stays valid for the
        // whole step.
        const VJSONValue value = inSchemas.GetProperty(schema.fName);
        if (const VJSONObject* entry = value.GetObject()) {
            VRefPtr<VSchemaGranter> granter = AdoptRef(new VSchemaGranter(schema.fID, schema.fName));
            for (int32_t type = 1; type <= 3; ++type) {
                VString text;
                // A right the entry leaves out goes to nobody; it does not keep its former group.
                int32_t group = NOBODY;
                if (entry->GetPropertyAsString(VString(kRightsMapper[type - 1]), text))
                    group = _GroupOfText(text);
                granter->SetSchemaGroup(type, group);
            }
            VString rename;
            if (entry->GetPropertyAsString(VString("renameAs"), rename) && !rename.IsEmpty())
                granter->SetName(rename);
            (void)fSchemas->InsertAndRetain(granter.Get());
        } else if (value.IsString() && value.GetStringPtr()->EqualToStringRaw(VString("remove"))) {
            fSchemas->RemoveAndRelease(schema.fID);
        }
    }
}

void VSecurityManager::_ApplySettings(const VJSONObject& inSettings)
{
    for (const char* key : kSettingsOrder) {
        VString value;
        // Tells user settings from group settings by the key's spelling: "remoteDefaultUser"
        // matches, "designAccessGroup" does not.
        const bool isUser = std::strstr(key, "User") != nullptr;
        if (inSettings.GetPropertyAsString(VString(key), value))
            fProjectSettings[VString(key)] = value;
        if (!isUser)
            continue;
        // "designer" and "administrator" stand for users 1 and 2.
        VString& held = fProjectSettings[VString(key)];
        for (int32_t id : {1, 2})
            if (held.EqualToString(VString(id == 1 ? "designer" : "administrator"), false) && fDesign) {
                VString name;
                if (fDesign->GetUsers()->GetName(id, name))
                    held = name;
            }
    }
}

void VSecurityManager::MaskPasswords(VJSONObject* ioDocument)
{
    VJSONObject* users = ioDocument != nullptr ? objectOf(*ioDocument, "users") : nullptr;
    if (users == nullptr)
        return;
    // An entry without a digest stays as it is, so the reader of the document can still see which
    // users have no password.
    const VString key("password");
    for (VIndex i = 0; i < users->GetCount(); ++i) {
        VJSONObject* entry = users->GetNthValue(i)->GetObject();
        VString digest;
        if (entry != nullptr && entry->GetPropertyAsString(key, digest) && !digest.IsEmpty())
            (void)entry->SetPropertyAsString(key, sMaskedPassword);
    }
}

// Counterpart of MaskPasswords for changes coming back: where the placeholder returns, the
// password was not changed and the stored digest is put in its place. A different text is left
// alone as a new password.
void VSecurityManager::UnmaskPasswords(VJSONObject* ioChanges) const
{
    VJSONObject* users = ioChanges != nullptr ? objectOf(*ioChanges, "users") : nullptr;
    if (users == nullptr)
        return;
    std::lock_guard lock(fLock);
    const VString key("password");
    for (VIndex i = 0; i < users->GetCount(); ++i) {
        const VString* name = users->GetNthName(i);
        VJSONObject* entry = users->GetNthValue(i)->GetObject();
        VString given;
        if (name == nullptr || entry == nullptr || !entry->GetPropertyAsString(key, given) ||
            !given.EqualToStringRaw(sMaskedPassword))
            continue;
        // Entries are keyed by the fixed names or by the name before a rename, so the lookup must
        // happen while the sets still hold the old names, that is before ModifyFromObject.
        int32_t id = 0;
        if (name->EqualToString(VString("designer"), false))
            id = 1;
        else if (name->EqualToString(VString("administrator"), false))
            id = 2;
        else if (fDesign)
            id = fDesign->GetUsers()->FindByName(*name);
        VUser* user = id != 0 && fDesign ? fDesign->GetUsers()->GetByID(id) : nullptr;
        VString stored;
        if (user != nullptr && user->GetCypheredPassword(stored))
            (void)entry->SetPropertyAsString(key, stored);
        else
            (void)entry->RemoveProperty(key);
    }
}

void VSecurityManager::ModifyFromObject(const VJSONObject* inDocument)
{
    if (inDocument == nullptr)
        return;
    // Applies either a full document or a change set. With "reboot" true, design set, granters,
    // schemas and settings all start anew; without it, only sets that do not exist are created and
    // the document is laid over the rest.
    std::lock_guard lock(fLock);
    bool reboot = false;
    (void)inDocument->GetPropertyAsBool(VString("reboot"), reboot);
    // The schemas known before a reset are still the database's schemas.
    std::vector<VSecurityID> schemas;
    // Taken before the reset, since _ApplySchemas works from the known schemas and would ignore
    // the document's entries for the forgotten ones.
    if (fSchemas)
        (void)fSchemas->GetItemsList(schemas);
    const bool designAnew = !fDesign || reboot;
    if (designAnew)
        (void)_InitDatas(eSMR_Design);
    const bool grantersAnew = !fGranters || (designAnew && reboot);
    if (grantersAnew)
        (void)_InitDatas(eSMR_AccessGranters);
    if (!fSchemas || (grantersAnew && reboot)) {
        (void)_InitDatas(eSMR_SQLSchemas);
        for (const VSecurityID& schema : schemas) {
            // Kept as names only: their rights come from the document.
            VRefPtr<VSchemaGranter> known = AdoptRef(new VSchemaGranter(schema.fID, schema.fName));
            (void)fSchemas->InsertAndRetain(known.Get());
        }
        if (reboot)
            _ResetProjectSettings(true);
    }
    // The order matters: groups look up users by name, granters and schemas look up groups, and
    // settings take the names of users 1 and 2. Missing or empty collections leave their part as
    // it is.
    if (const VJSONObject* users = objectOf(*inDocument, "users"); users != nullptr && !users->IsEmpty())
        _ApplyUsers(*users);
    if (const VJSONObject* groups = objectOf(*inDocument, "groups"); groups != nullptr && !groups->IsEmpty())
        _ApplyGroups(*groups);
    if (const VJSONObject* granters = objectOf(*inDocument, "remoteGranters");
        granters != nullptr && !granters->IsEmpty())
        _ApplyGranters(*granters);
    if (const VJSONObject* schemaEntries = objectOf(*inDocument, "sqlSchemaGranters");
        schemaEntries != nullptr && !schemaEntries->IsEmpty())
        _ApplySchemas(*schemaEntries);
    if (const VJSONObject* settings = objectOf(*inDocument, "settings"))
        _ApplySettings(*settings);
}

// Null without a project; otherwise the caller owns the reference to the file. The flag is set to
// false first, so that it is defined on the early return too.
VFile* VSecurityManager::_RetainDirectoryFile(bool inCreate, bool* outInProjectSettings) const
{
    if (outInProjectSettings != nullptr)
        *outInProjectSettings = false;
    if (!fProject)
        return nullptr;
    // The project finds it (a packed project's beside its data file or its
    // archive), for every opening alike.
    return fProject->RetainDirectoryFile(inCreate, outInProjectSettings,
                                         fDatabase != nullptr ? fDatabase->GetDataFile() : nullptr);
}

VJSONObject* VSecurityManager::_CreateJSONFromFile(bool* outDamaged) const
{
    // Null is returned both for an absent and for an unreadable file; this flag is what tells them
    // apart.
    if (outDamaged != nullptr)
        *outDamaged = false;
    VRefPtr<VFile> file = AdoptRef(_RetainDirectoryFile(false));
    if (!file || !file->Exists())
        return nullptr;
    VJSONValue value;
    bool read = false;
    {
        // Drops the errors raised inside this block only. It ends before vThrowError below, so a
        // damaged file is reported by that one error.
        StErrorDrop quiet;
        VString text;
        read = file->GetContentAsString(text, VTC_UTF_8) == VE_OK && VJSONImporter::ParseString(text, value) == VE_OK &&
               value.IsObject();
    }
    if (!read) {
        // Never taken for an absent file: that would open with the default users and no passwords.
        if (outDamaged != nullptr)
            *outDamaged = true;
        (void)vThrowError(VE_JSON_SYNTAX, file->GetPath().GetPath());
        return nullptr;
    }
    // The parsed value dies with this function, so the caller gets a reference of its own.
    return RetainRefCountable(value.GetObject());
}

// Answers false only when the state matches the defaults tested below, so that having no file
// means the same as having one. The cheap counts come first, then settings, users, schema and
// granters.
bool VSecurityManager::_FileNeeded() const
{
    std::lock_guard lock(fLock);
    if (!fDesign || fDesign->GetUsers()->GetCount() != 2 || fDesign->GetGroups()->GetCount() != 0)
        return true;
    if (fAdmin && (fAdmin->GetUsers()->GetCount() != 0 || fAdmin->GetGroups()->GetCount() != 0))
        return true;
    // Six is the number of granters the document can name; more than that means there is at least
    // one outside the table.
    if (!fSchemas || fSchemas->GetCount() != 1 || (fGranters && fGranters->GetCount() > 6))
        return true;
    VString one;
    (void)fDesign->GetUsers()->GetName(1, one);
    // User 1 may appear in a setting under the current name or under the fixed key, and both count
    // as the default.
    auto isUserOne = [&one](const VString& inName) {
        return inName.EqualToStringRaw(one) || inName.EqualToStringRaw(VString("designer"));
    };
    auto setting = [this](const char* inKey) { return GetProjectSetting(VString(inKey)); };
    if (!setting("designAccessGroup").EqualToStringRaw(VString("*")) || !isUserOne(setting("localGenericWebUser")) ||
        !setting("localMobileAccessGroupRW").EqualToStringRaw(VString("*")) ||
        !setting("remoteDefaultUser").IsEmpty() || !isUserOne(setting("remoteGenericWebUser")) ||
        !setting("remoteMobileAccessGroupRW").EqualToStringRaw(VString("*")))
        return true;
    for (int32_t id : {1, 2}) {
        VUser* user = fDesign->GetUsers()->GetByID(id);
        // A password or a changed name on user 1 or 2 already calls for a file, since both would
        // be lost without one.
        if (user == nullptr || user->HasPassword() || !user->GetName().EqualToString(GetDefaultUserName(id), false))
            return true;
    }
    VSchemaGranter* schema = fSchemas->GetByID(1);
    // The default schema gives reading and writing to everybody and full access to nobody; a
    // different group on one of the three rights needs a file.
    if (schema == nullptr || !schema->GetName().EqualToStringRaw(VString("DEFAULT_SCHEMA")) ||
        schema->GetSchemaGroup(3) != NOBODY || schema->GetSchemaGroup(1) != EVERYONE ||
        schema->GetSchemaGroup(2) != EVERYONE)
        return true;
    bool other = false;
    if (fGranters)
        fGranters->ForEach([&other](VSecurityGranter* inGranter) {
            // Missing granters do not matter here; one that exists must be in the table and open
            // to everybody.
            other |= granterByID(inGranter->GetID()) == nullptr || inGranter->GetGroup() != EVERYONE;
        });
    return other;
}

bool VSecurityManager::_HasChanges() const
{
    // Settings have a flag of their own because they are kept in the manager and not in one of the
    // sets.
    return (fDesign && fDesign->HasChanged()) || (fGranters && fGranters->IsDirty()) ||
           (fSchemas && fSchemas->IsDirty()) || fSettingsChanged;
}

bool VSecurityManager::_ValidateProject(bool inForce)
{
    // True is returned only when a file was written or deleted. On the failing paths the change
    // flags stay set, so a later call tries again.
    const bool changed = inForce || _HasChanges();
    if (!changed || !fProject)
        return false;
    const bool needed = _FileNeeded();
    bool inProjectSettings = false;
    // Creation is asked for only when a file is needed, so a state equal to the defaults with no
    // file present ends here.
    VRefPtr<VFile> file = AdoptRef(_RetainDirectoryFile(needed, &inProjectSettings));
    if (!file)
        return false;
    if (!needed && inProjectSettings && fProject->IsPacked()) {
        // A packed project's users beside its archive are not the user's
        // to delete: the defaults are written beside the data file, which
        // is read first.
        file = AdoptRef(_RetainDirectoryFile(true, &inProjectSettings));
        if (!file)
            return false;
    } else if (!needed) {
        // Back at what no file means: a file of the project's settings folder
        // goes (with its folder when left empty); one beside the data stays.
        if (!inProjectSettings)
            return false;
        // Errors of the deletion are kept from the user, including those for the folder, whose
        // removal is optional.
        StErrorDrop quiet;
        if (file->Delete() != VE_OK)
            return false;
        VRefPtr<VFolder> folder = AdoptRef(file->RetainParentFolder());
        if (folder && folder->IsEmpty())
            (void)folder->Delete(false);
        // The state now equals what the absent file stands for, so nothing is left to save.
        _CleanDirtyFlags();
        return true;
    }
    // The document is built for a receiver that has to reset itself first. That order has no place
    // in the file, so "reboot" is taken out again.
    VRefPtr<VJSONObject> document = AdoptRef(CreatePUGFileObject());
    (void)document->RemoveProperty(VString("reboot"));
    std::string utf8;
    VJSONWriter writer(kJSONWriter_Pretty);
    if (writer.StringifyValueUTF8(VJSONValue(document.Get()), utf8) != VE_OK)
        return false;
    // The file holds password digests: only its owner may read it.
    if (file->SetContent(utf8.data(), utf8.size(), true, FCR_Private) != VE_OK)
        return false;
    _CleanDirtyFlags();
    return true;
}

VJSONObject* VSecurityManager::RetainSettingsObject() const
{
    VRefPtr<VJSONObject> document = AdoptRef(CreatePUGFileObject());
    // The settings object belongs to the document, which is released on return, hence the extra
    // reference for the caller.
    VJSONObject* settings = document->GetProperty(VString("settings")).GetObject();
    return RetainRefCountable(settings);
}

void VSecurityManager::ApplySettingsObject(const VJSONObject* inSettings)
{
    if (inSettings == nullptr)
        return;
    std::lock_guard lock(fLock);
    // Settings are applied together with the changes already gathered in the broadcast buffer, if
    // there is one; otherwise a new document carries the settings alone.
    VRefPtr<VJSONObject> document = AdoptRef(RetainBroadcastBuffer());
    if (!document)
        document = AdoptRef(new VJSONObject());
    // The properties go into a new object, so the document does not share the caller's object and
    // later changes to one do not show in the other.
    VRefPtr<VJSONObject> copy = AdoptRef(new VJSONObject());
    for (VIndex p = 0; p < inSettings->GetCount(); ++p)
        (void)copy->SetProperty(*inSettings->GetNthName(p), *inSettings->GetNthValue(p));
    (void)document->SetProperty(VString("settings"), VJSONValue(copy.Get()));
    ModifyFromObject(document.Get());
    // ModifyFromObject does not mark the settings as changed, so this is done here, before
    // Validate.
    fSettingsChanged = true;
    Validate(true);
}

}   // namespace ovak
