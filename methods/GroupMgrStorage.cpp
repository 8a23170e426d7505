// The stored forms of the Explorer groups (see GroupMgr.h): a project's
// groups file and a binary database's "#GRP" resources, read when the
// manager is made and written after each change, and the check and repair
// of a group resource.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "methods/GroupMgr.h"
#include "methods/detail/MethodFileSupport.h"
#include "platform/core/VBlob.h"
#include "resources/CPseudoResContainer.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// First word of each group resource. ReadGroupData and VerifyAndRepairGroup refuse data that does
// not start with it, and WriteGroup puts it there. Pairs of kind and ID follow, then -1, so a
// group with two members takes 1 + 4 + 1 = 6 words, or 24 bytes.
constexpr int32_t kGroupMarker = 251;

using ExactNames = std::unordered_map<std::u16string, Object8Z*>;

// The objects of a master list by their exact names.
ExactNames grps_ByName(Object8ZList* inList)
{
    // The pointers are borrowed from the list, so an index must not outlive the objects in it. A
    // null list gives an empty index, and since emplace never replaces an entry, the first of
    // several objects with the same name wins.
    ExactNames names;
    if (inList == nullptr)
        return names;
    std::vector<Object8Z*> objects;
    inList->GetObjects(objects);
    names.reserve(objects.size());
    for (Object8Z* object : objects)
        names.emplace(object->GetName().ToU16String(), object);
    return names;
}

// Name indexes shared by every group read during one load of the groups file, so that each master
// list is indexed once and not again for each group and kind.
struct JSONNames {
    ExactNames fByKind[4];   // groups, methods, forms, tables
};
// Set by _LoadFromJSON only while it reads the members, and null otherwise. It points at a local
// of that method, so it must be null again before the method returns.
thread_local JSONNames* tJSONNames = nullptr;

// Gives null outside a load, or for a kind without an index; _ReadListFromJSON then builds its
// own. The slot order here must match the order in which _LoadFromJSON fills fByKind.
ExactNames* grps_NamesOf(int32_t inKind)
{
    if (tJSONNames == nullptr)
        return nullptr;
    switch (inKind) {
        case eGroupObj_Group:
            return &tJSONNames->fByKind[0];
        case eGroupObj_Method:
            return &tJSONNames->fByKind[1];
        case eGroupObj_Form:
            return &tJSONNames->fByKind[2];
        case eGroupObj_Table:
            return &tJSONNames->fByKind[3];
        default:
            return nullptr;
    }
}

[[nodiscard]] bool grps_WriteNames(VJSONObject* ioObject, const char* inKey, const std::vector<VString>& inNames)
{
    // An empty list writes no key at all and still counts as success. _ReadListFromJSON treats a
    // missing key as no members, so nothing is lost.
    if (inNames.empty())
        return true;
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    for (const VString& name : inNames)
        if (!array->Push(VJSONValue(name)))
            return false;
    return ioObject->SetProperty(VString(inKey), VJSONValue(array.Get()));
}

// Whether one of the database's form lists holds a form of that number.
bool grps_FormExists(const V8ZDatabase* inDatabase, int32_t inID)
{
    // Only needed as an out parameter: the lookup by ID serves as the test for existence, and the
    // name itself is dropped.
    VString name;
    if (const VFormList* project = inDatabase->GetProjectFormList();
        project != nullptr && project->GetFormNameFromID(inID, name))
        return true;
    // Table numbers start at 1, and a number without a proxy or a form list is passed over.
    for (short n = 1; n <= inDatabase->GetLastTableNo(); ++n) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(n);
        const VFormList* list = proxy != nullptr ? proxy->GetFormList() : nullptr;
        if (list != nullptr && list->GetFormNameFromID(inID, name))
            return true;
    }
    return false;
}

}   // namespace

// ---------------------------------------------------------------------------
// Binary databases

Object8ZGroup* GroupMgr::AddGroupFromResource(int32_t inID, const VString& inName)
{
    // ID 0 stands for the trash, which is never added to fGroups; the existing fTrash is renamed,
    // without a notice, and returned, and may be null. Any other ID makes a new group without
    // checking for one already there, so callers must rule out duplicates first.
    if (inID == 0) {
        if (fTrash != nullptr && !inName.IsEmpty())
            fTrash->SetName(inName, false);
        return fTrash;
    }
    auto* group = new Object8ZGroup(this, inID, inName);
    fGroups.Add(group);
    return group;
}

void GroupMgr::_InitFromResources()
{
    // Groups are made in a first pass and filled in a second, because a group can list another
    // with a higher ID: if group 2 contains group 5, group 5 must already exist when group 2 is
    // read.
    std::vector<int32_t> ids;
    if (fStore->GetResIDList(kGroupResourceType, ids) != 0)
        ids.clear();
    // std::unique only drops neighbours that are equal, so the IDs must be sorted first. A
    // repeated ID would otherwise make two groups for one resource.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    bool hasTrash = false;
    for (int32_t id : ids) {
        VString name;
        if (fStore->GetResName(kGroupResourceType, id, name) != 0)
            name.Clear();
        // The trash is exempt from the name test: a nameless resource 0 still counts as stored,
        // and AddGroupFromResource then leaves the trash's name alone.
        if (id == 0)
            hasTrash = true;
        else if (name.IsEmpty())
            continue;   // a group without a name cannot be shown
        (void)AddGroupFromResource(id, name);
    }
    for (Object8ZGroup* group : GetGroups())
        group->ReadGroupFromResource(fStore);
    // A store without a trash resource gets one now, written from the trash as it stands.
    if (hasTrash)
        fTrash->ReadGroupFromResource(fStore);
    else
        fTrash->WriteGroup(true);
}

void Object8ZGroup::ReadGroupFromResource(CPseudoResContainer* inStore)
{
    if (inStore == nullptr)
        return;
    // Contents that cannot be fetched or do not parse leave the group and its stamp as they were.
    VBlobWithPtr blob;
    bool swap = false;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (inStore->GetResBlob(GroupMgr::kGroupResourceType, fID, false, blob, &swap) != 0 ||
        !GroupMgr::ReadGroupData(blob.GetDataPtr(), blob.GetSize(), swap, pairs))
        return;
    // The stamp marks which stored state this group reflects; UpdateFromResource compares it to
    // tell whether the resource has changed since.
    if (inStore->GetResStamp(GroupMgr::kGroupResourceType, fID, fStamp) != 0)
        fStamp = 0;
    for (const auto& [kind, id] : pairs) {
        switch (kind) {
            case eGroupObj_Table:
                GroupTable(id);
                break;
            case eGroupObj_Method:
                GroupMethod(id);
                break;
            case eGroupObj_Group:
                GroupGroup(id);
                break;
            case eGroupObj_Form:
                GroupForm(id);
                break;
            default:
                break;
        }
    }
}

// Splits a group resource into its pairs. False means that the data is not a group resource at
// all; a valid group without members gives true and an empty list.
bool GroupMgr::ReadGroupData(const void* inData, size_t inSize, bool inSwap,
                             std::vector<std::pair<int32_t, int32_t>>& outPairs)
{
    outPairs.clear();
    // Eight bytes is the smallest valid form: the marker and the closing -1.
    if (inData == nullptr || inSize < 8 || inSize % 4 != 0)
        return false;
    const size_t count = inSize / 4;
    // memcpy allows data of any alignment. With inSwap, the four bytes are reversed before use: a
    // marker that loads as 0xFB000000 becomes 0x000000FB, which is 251.
    auto word = [&](size_t inIndex) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(inData) + inIndex * 4, 4);
        return int32_t(inSwap ? __builtin_bswap32(value) : value);
    };
    if (word(0) != kGroupMarker)
        return false;
    // The bound asks for a whole pair. With 4 words (marker, kind, ID, -1), i = 1 passes as 3 <=
    // 4, and i = 3 stops as 5 > 4, so the closing -1 is not even looked at. Data lacking the -1
    // still yields its last pair.
    for (size_t i = 1; i + 2 <= count; i += 2) {
        const int32_t kind = word(i);
        // A word that is none of the four kinds ends the list, which covers a -1 with more words
        // behind it. The pairs found up to there are kept.
        if (kind != eGroupObj_Table && kind != eGroupObj_Method && kind != eGroupObj_Group && kind != eGroupObj_Form)
            break;
        outPairs.emplace_back(kind, word(i + 1));
    }
    return true;
}

// Drops pairs whose object is not accepted and rebuilds ioData without them. True means that
// ioData was changed; false covers both unusable data and data with nothing to remove, and leaves
// ioData untouched. There is no swap flag, so the words must already be in native byte order.
bool Object8ZGroup::VerifyAndRepairGroup(const V8ZDatabase* inDatabase,
                                         std::vector<std::pair<int32_t, int32_t>>& outRemoved,
                                         std::vector<uint8_t>& ioData, int32_t inGroupID)
{
    const size_t count = ioData.size() / 4;
    auto word = [&](size_t inIndex) {
        int32_t value = 0;
        std::memcpy(&value, ioData.data() + inIndex * 4, 4);
        return value;
    };
    // The size tests must come before word(0), which reads four bytes without a check of its own.
    if (inDatabase == nullptr || ioData.size() < 8 || ioData.size() % 4 != 0 || word(0) != kGroupMarker)
        return false;
    std::vector<int32_t> kept{kGroupMarker};
    // outRemoved is added to and not cleared, so a caller can collect over several groups; the
    // earlier size shows whether this group added anything.
    const size_t removedBefore = outRemoved.size();
    for (size_t i = 1; i + 2 <= count; i += 2) {
        const int32_t kind = word(i);
        const int32_t id = word(i + 1);
        if (kind == -1)
            break;
        bool keep = false;
        bool known = true;
        switch (kind) {
            case eGroupObj_Table:
                // The range test comes before the cast to short, so that a large ID cannot wrap
                // round to a valid table number.
                keep = id >= 1 && id <= inDatabase->GetLastTableNo() && inDatabase->GetCritHandle(short(id)) != nullptr;
                break;
            case eGroupObj_Method: {
                // The method info comes back retained; AdoptRef takes over that reference and
                // releases it at the end of the case.
                VRefPtr<VMethodInfo> info = AdoptRef(inDatabase->RetainMethodInfo(id));
                keep = info != nullptr;
                break;
            }
            case eGroupObj_Group:
                // For a group, the only thing tested is that it does not list itself.
                keep = id != inGroupID;
                break;
            case eGroupObj_Form:
                keep = grps_FormExists(inDatabase, id);
                break;
            default:
                known = false;
        }
        if (!keep)
            outRemoved.emplace_back(kind, id);
        // The unknown pair itself is reported in outRemoved, but whatever follows it is left out
        // of the rebuilt data without being reported.
        if (!known)
            break;   // what follows cannot be read
        if (keep) {
            kept.push_back(kind);
            kept.push_back(id);
        }
    }
    if (outRemoved.size() == removedBefore)
        return false;
    // The result is closed with -1 again. Two pairs take 6 words; with one of them removed, 4
    // words remain, and ioData shrinks from 24 to 16 bytes.
    kept.push_back(-1);
    ioData.resize(kept.size() * 4);
    std::memcpy(ioData.data(), kept.data(), ioData.size());
    return true;
}

// With a resource store the group is written at once. Without one, as for a project, only the mark
// is set here, and SaveGroupsToJSONIfNecessary writes the file later. The mark is set in both
// cases, since _Flush also uses it to decide whether the kept manager must reload.
void Object8ZGroup::WriteGroup(bool inNotify)
{
    GroupMgr* owner = GetOwner();
    if (owner == nullptr)
        return;
    if (CPseudoResContainer* store = owner->GetResourceManager()) {
        std::vector<int32_t> words{kGroupMarker};
        for (const Object8ZList* list : {&fTables, &fForms, &fMethods, &fGroups}) {
            std::vector<Object8Z*> members;
            list->GetObjects(members);
            for (const Object8Z* member : members) {
                const int32_t kind = member->GetObjType();
                if (kind != eGroupObj_Table && kind != eGroupObj_Method && kind != eGroupObj_Group &&
                    kind != eGroupObj_Form && kind != eGroupObj_SubForm)
                    continue;
                // Subforms are stored under the form kind, because ReadGroupData stops at any kind
                // other than table, method, group or form, and would lose the pairs after it.
                words.push_back(kind == eGroupObj_SubForm ? int32_t(eGroupObj_Form) : kind);
                words.push_back(member->GetID());
            }
        }
        words.push_back(-1);
        // New data comes without a name: the group's is set again.
        if (store->AddResData(words.data(), int32_t(words.size() * 4), GroupMgr::kGroupResourceType, fID, nullptr,
                              nullptr, true) == 0)
            (void)store->SetResName(GroupMgr::kGroupResourceType, fID, fName);
        // The stamp of this write is no news to this manager.
        if (store->GetResStamp(GroupMgr::kGroupResourceType, fID, fStamp) != 0)
            fStamp = 0;
        if (inNotify)
            owner->SendNotice(0x60000, fID, 0, 0, 0);
    }
    owner->SetGroupsModified();
}

// Brings a group up to date after another client has written it, by moving only the members that
// differ. If the group held A and B and the resource now lists B and C, then C is taken from its
// former group, B stays and A is ungrouped.
void Object8ZGroup::UpdateFromResource(CPseudoResContainer* inStore)
{
    GroupMgr* owner = GetOwner();
    // The stamp is fetched before the contents and stored at the end. A write that comes in
    // between therefore leaves an older stamp here, and the next notice reads the group again.
    uint32_t stamp = 0;
    if (inStore == nullptr || owner == nullptr || inStore->GetResStamp(GroupMgr::kGroupResourceType, fID, stamp) != 0 ||
        stamp == fStamp)
        return;
    VString name;
    // An empty or unreadable name keeps the present one.
    if (inStore->GetResName(GroupMgr::kGroupResourceType, fID, name) == 0 && !name.IsEmpty())
        fName = name;
    VBlobWithPtr blob;
    bool swap = false;
    std::vector<std::pair<int32_t, int32_t>> pairs;
    bool methodsMoved = false;
    std::vector<VFormList*> formLists;
    // Called after the object has joined this group, with its trash state from before the move.
    // Only a real change counts: moving between two ordinary groups returns early, while a move
    // into or out of the trash restyles the object and notes which list must be reloaded.
    const auto noteTrashChange = [&](Object8Z* inObject, bool inWasTrashed) {
        const bool trashed = IsTrash() || IsTrashed();
        if (inWasTrashed == trashed)
            return;
        inObject->SetTrashStyle(trashed);
        if (inObject->GetObjType() == eGroupObj_Method)
            methodsMoved = true;
        else if (inObject->GetObjType() == eGroupObj_Form)
            if (VFormList* list = static_cast<Object8ZForm*>(inObject)->GetFormList();
                std::find(formLists.begin(), formLists.end(), list) == formLists.end())
                formLists.push_back(list);
    };
    if (inStore->GetResBlob(GroupMgr::kGroupResourceType, fID, false, blob, &swap) == 0 &&
        GroupMgr::ReadGroupData(blob.GetDataPtr(), blob.GetSize(), swap, pairs)) {
        // A copy of the members before any move, so that the later loop can ungroup from the lists
        // without disturbing its own iteration.
        std::vector<Object8Z*> before;
        for (Object8ZList* list : {&fTables, &fForms, &fMethods, &fGroups}) {
            std::vector<Object8Z*> members;
            list->GetObjects(members);
            before.insert(before.end(), members.begin(), members.end());
        }
        std::vector<Object8Z*> named;
        for (const auto& [kind, id] : pairs) {
            Object8Z* object = owner->GetObjFromObjType(kind, id);
            // A group never comes into itself or one of its descendants.
            if (object == nullptr || object == this ||
                (kind == eGroupObj_Group && static_cast<Object8ZGroup*>(object)->IsAncestry(this)))
                continue;
            // Noted before the parent test, so that members which are already here count as listed
            // and are not ungrouped below.
            named.push_back(object);
            if (object->GetParent() == this)
                continue;
            // Has to be read before UnGroup, which clears the trash mark.
            const bool wasTrashed = object->IsTrashed();
            if (Object8ZGroup* former = object->GetParent())
                former->UnGroup(object, true);
            Group(object);
            owner->MarkChanged(kind);
            noteTrashChange(object, wasTrashed);
        }
        // What was here before and is no longer listed leaves the group. It ends up without a
        // parent; if it was moved elsewhere, the update of its new group takes it in.
        for (Object8Z* member : before)
            if (std::find(named.begin(), named.end(), member) == named.end()) {
                const bool wasTrashed = member->IsTrashed();
                UnGroup(member, true);
                owner->MarkChanged(member->GetObjType());
                // Out of the trash (UnGroup cleared its mark): its list
                // tells under which name.
                if (IsTrash() && wasTrashed) {
                    if (member->GetObjType() == eGroupObj_Method)
                        methodsMoved = true;
                    else if (member->GetObjType() == eGroupObj_Form)
                        formLists.push_back(static_cast<Object8ZForm*>(member)->GetFormList());
                }
            }
    }
    // The lists are reloaded only after all moves, so many methods changing their trash state cost
    // a single reload of the method list.
    V8ZDatabase* database = owner->GetDatabase();
    if (methodsMoved && database != nullptr)
        if (VMethodList* methods = database->GetProjectMethodList())
            (void)methods->Reload();
    for (VFormList* list : formLists)
        if (auto* stored = dynamic_cast<VFormList_resource*>(list))
            (void)stored->Reload();
    // Stored even when the contents could not be read, so the same stamp will not trigger another
    // attempt.
    fStamp = stamp;
}

// The name is kept apart from the member data, so renaming touches only the resource's name.
// Without a store, the change waits for the next save of the groups file.
void Object8ZGroup::SetName(const VString& inName, bool inNotify)
{
    fName = inName;
    GroupMgr* owner = GetOwner();
    if (owner == nullptr)
        return;
    if (CPseudoResContainer* store = owner->GetResourceManager()) {
        (void)store->SetResName(GroupMgr::kGroupResourceType, fID, fName);
        if (inNotify)
            owner->SendNotice(0x60000, fID, 0, 0, 0);
    }
    owner->SetGroupsModified();
}

// ---------------------------------------------------------------------------
// Projects

void GroupMgr::_InitFromJSON()
{
    if (_LoadFromJSON())
        _GroupTrashedFormsAndMethods();
    // Done last, when the trash already has its members, and also when there was no groups file to
    // read.
    fTrash->SetTrashStyle(true);
}

// Reads the groups file in two passes: first a group for each name, then the members. Members are
// stored by name, so a group listed inside another must exist before any list is resolved. False
// means that the file is absent, unreadable or not a JSON object.
bool GroupMgr::_LoadFromJSON()
{
    VJSONValue value;
    if (fFile == nullptr || !mrepo::ReadJSONFile(*fFile, value))
        return false;
    const VJSONObject* object = value.GetObject();
    if (object == nullptr)
        return false;
    const VString trash("trash");
    for (VIndex i = 0; i < object->GetCount(); ++i) {
        const VString* name = object->GetNthName(i);
        // The "trash" entry belongs to the existing fTrash and must not create an ordinary group
        // with that name.
        if (name == nullptr || name->IsEmpty() || name->EqualToStringRaw(trash))
            continue;
        // The file holds no IDs, so groups are numbered in file order on each load; such an ID
        // must not be relied on from one load to the next.
        fGroups.Add(new Object8ZGroup(this, ++fGroupCounter, *name));
    }
    JSONNames names;
    // Indexed only after the first pass, or the new groups would be missing.
    names.fByKind[0] = grps_ByName(&fGroups);
    names.fByKind[1] = grps_ByName(&fMethods);
    names.fByKind[2] = grps_ByName(&fForms);
    names.fByKind[3] = grps_ByName(&fTables);
    tJSONNames = &names;
    for (VIndex i = 0; i < object->GetCount(); ++i) {
        const VString* name = object->GetNthName(i);
        const VJSONValue* member = object->GetNthValue(i);
        if (name == nullptr || member == nullptr)
            continue;
        Object8ZGroup* group = name->EqualToStringRaw(trash) ? fTrash : nullptr;
        if (group == nullptr) {
            auto found = names.fByKind[0].find(name->ToU16String());
            group = found != names.fByKind[0].end() ? static_cast<Object8ZGroup*>(found->second) : nullptr;
        }
        if (group != nullptr)
            group->ReadGroupFromJSON(member->GetObject());
    }
    tJSONNames = nullptr;
    return true;
}

void Object8ZGroup::ReadGroupFromJSON(const VJSONObject* inObject)
{
    if (inObject == nullptr)
        return;
    _ReadListFromJSON(inObject, "groups", eGroupObj_Group);
    _ReadListFromJSON(inObject, "methods", eGroupObj_Method);
    _ReadListFromJSON(inObject, "forms", eGroupObj_Form);
    _ReadListFromJSON(inObject, "tables", eGroupObj_Table);
}

void Object8ZGroup::_ReadListFromJSON(const VJSONObject* inObject, const char* inKey, int32_t inKind)
{
    const VJSONArray* array = inObject->GetProperty(VString(inKey)).GetArray();
    GroupMgr* owner = GetOwner();
    if (array == nullptr || owner == nullptr)
        return;
    // Must live as long as names, which points at it when there is no shared index.
    ExactNames built;
    ExactNames* names = grps_NamesOf(inKind);
    if (names == nullptr) {
        built = grps_ByName(owner->GetList(inKind));
        names = &built;
    }
    for (size_t i = 0; i < array->GetCount(); ++i) {
        const VJSONValue* value = array->GetAtPtr(i);
        const VString* name = value != nullptr ? value->GetStringPtr() : nullptr;
        if (name == nullptr)
            continue;
        // A listed name that no longer matches an object is skipped without failing the load, and
        // so disappears from the file at the next save.
        auto found = names->find(name->ToU16String());
        if (found == names->end())
            continue;
        if (inKind == eGroupObj_Group)
            GroupGroup(found->second->GetID());
        else
            GroupRead(found->second);
    }
}

void GroupMgr::_GroupTrashedFormsAndMethods()
{
    std::vector<Object8Z*> objects;
    fMethods.GetObjects(objects);
    for (Object8Z* object : objects) {
        VRefPtr<VMethodInfo> info =
            AdoptRef(fDatabase != nullptr ? fDatabase->RetainMethodInfo(object->GetID()) : nullptr);
        // Only objects without a parent go straight into the trash. A trashed method that the file
        // already placed in a group stays there, which keeps the contents of a trashed group
        // together.
        if (info != nullptr && info->IsTrashed() && object->GetParent() == nullptr)
            fTrash->Group(object);
    }
    fForms.GetObjects(objects);
    for (Object8Z* object : objects) {
        const VFormList* list = static_cast<Object8ZForm*>(object)->GetFormList();
        if (list != nullptr && list->IsFormTrashed(object->GetID()) && object->GetParent() == nullptr)
            fTrash->Group(object);
    }
}

bool Object8ZGroup::WriteGroupToJSON(VJSONObject* ioObject) const
{
    std::vector<VString> names;
    GetMemberNames(eGroupObj_Group, names);
    if (!grps_WriteNames(ioObject, "groups", names))
        return false;
    GetMemberNames(eGroupObj_Table, names);
    if (!grps_WriteNames(ioObject, "tables", names))
        return false;
    // Methods and forms directly in the trash are not written: their own trashed marks tell, and
    // _GroupTrashedFormsAndMethods puts them back on load. Groups and tables are not handled
    // there, so they have to be listed.
    if (IsTrash())
        return true;
    GetMemberNames(eGroupObj_Method, names);
    if (!grps_WriteNames(ioObject, "methods", names))
        return false;
    GetMemberNames(eGroupObj_Form, names);
    return grps_WriteNames(ioObject, "forms", names);
}

// The caller receives a reference of its own and must adopt or release it. Any failure gives null
// in place of a partial definition, so an incomplete file is never written.
VJSONObject* GroupMgr::RetainJSONDefinition() const
{
    VRefPtr<VJSONObject> out = AdoptRef(new VJSONObject);
    std::vector<std::pair<VString, Object8Z*>> sorted;
    // Sorting by name keeps the order of the groups in the file independent of their order in
    // memory.
    fGroups.GetObjectsSortedByName(sorted);
    for (const auto& [name, object] : sorted) {
        VRefPtr<VJSONObject> group = AdoptRef(new VJSONObject);
        if (!static_cast<Object8ZGroup*>(object)->WriteGroupToJSON(group.Get()) ||
            !out->SetProperty(name, VJSONValue(group.Get())))
            return nullptr;
    }
    VRefPtr<VJSONObject> trash = AdoptRef(new VJSONObject);
    if (fTrash == nullptr || !fTrash->WriteGroupToJSON(trash.Get()) ||
        !out->SetProperty(VString("trash"), VJSONValue(trash.Get())))
        return nullptr;
    return out.Forget();
}

bool GroupMgr::SaveGroupsToJSONIfNecessary()
{
    // With a resource store there is nothing to do here, since WriteGroup and SetName have already
    // stored each change; that counts as success, as does having no changes.
    if (fStore != nullptr || !fGroupsModified)
        return true;
    if (fFile == nullptr)
        return false;
    VRefPtr<VJSONObject> definition = AdoptRef(RetainJSONDefinition());
    if (definition == nullptr)
        return false;
    StErrorSilence quiet;   // a failure keeps the mark: the next save tries again
    if (mrepo::WriteJSONFile(*fFile, VJSONValue(definition.Get())) != VE_OK)
        return false;
    fGroupsModified = false;
    return true;
}

bool GroupMgr::_Flush()
{
    // Taken first, because both branches below can clear the mark.
    const bool changed = fGroupsModified;
    bool written = true;
    if (fStore != nullptr)
        fGroupsModified = false;
    else
        written = SaveGroupsToJSONIfNecessary();
    // A manager of a language command changed the groups: the database's
    // kept manager reads them again.
    if (changed && written && fDatabase != nullptr)
        if (GroupMgr* kept = GetGroupManager(fDatabase); kept != nullptr && kept != this)
            kept->Reload();
    return written;
}

// ---------------------------------------------------------------------------
// Remote clients

void GroupMgr::UpdateFromInfoStructFromControllerTask(int32_t inAction, int32_t inID, int32_t inGroupID,
                                                      int32_t inTableID, int32_t inParameter)
{
    // Handles the notices that a remote client gets about changes made elsewhere. Cases that break
    // go on to ReBuildHTree at the end; the reload case and unknown actions return before it.
    StMoveUnderWay busy(*this);
    if (!IsRemote())
        return;
    switch (inAction) {
        case 0x60000:
            if (Object8ZGroup* group = inID == 0 ? fTrash : GetGroup(inID))
                group->UpdateFromResource(fStore);
            break;
        case 0x60001: {
            // The method lands in the group the other client filed it in.
            Object8ZGroup* target = fTargetMethods;
            fTargetMethods = inGroupID > 0 ? GetGroup(inGroupID) : nullptr;
            // A method this manager already knows is not added a second time.
            if (GetMethod(inID) == nullptr)
                AddMethod(inID, false);
            fTargetMethods = target;
            break;
        }
        case 0x60002: {
            // The form lands ungrouped: its group's notice follows.
            Object8ZGroup* target = fTargetForms;
            fTargetForms = nullptr;
            // The upper limit is the largest short, so the cast below cannot change the number. An
            // ID outside the range gives a null table.
            VDB8ZTableProxy* table = inTableID > 0 && inTableID <= 32767 && fDatabase != nullptr
                                         ? fDatabase->GetCritHandle(short(inTableID))
                                         : nullptr;
            if (GetObjFromObjType(eGroupObj_Form, inID) == nullptr)
                _AddForm(table, inID, false);
            fTargetForms = target;
            break;
        }
        case 0x60003: {
            // The subform lands ungrouped too; the notice names no table, so
            // the subtable whose form list holds it is looked for.
            if (fDatabase == nullptr || GetObjFromObjType(eGroupObj_SubForm, inID) != nullptr)
                break;
            Object8ZGroup* target = fTargetForms;
            fTargetForms = nullptr;
            bool added = false;
            // Both loops also test added, so the search ends at the first subtable whose list
            // knows the form, and the subform is added once.
            for (short n = 1; n <= fDatabase->GetLastTableNo() && !added; ++n) {
                VDB8ZTableProxy* table = fDatabase->GetCritHandle(n);
                for (short field = 1; table != nullptr && field <= table->GetFieldCount() && !added; ++field) {
                    const VDB8ZTableProxy* sub = table->IsFieldSubTable(field) ? table->GetSubTable(field) : nullptr;
                    VString name;
                    if (sub != nullptr && sub->GetFormList() != nullptr &&
                        sub->GetFormList()->GetFormNameFromID(inID, name)) {
                        AddSubForm(table, field, inID, false);
                        added = true;
                    }
                }
            }
            fTargetForms = target;
            break;
        }
        case 0x60005: {
            // Only a new, ordinary group is taken in: ID 0 is the trash, and a group already known
            // would be made twice.
            if (fStore == nullptr || inID <= 0 || GetGroup(inID) != nullptr)
                break;
            VString name;
            if (fStore->GetResName(kGroupResourceType, inID, name) != 0 || name.IsEmpty())
                break;
            Object8ZGroup* group = AddGroupFromResource(inID, name);
            group->ReadGroupFromResource(fStore);
            // The parent must be known here already; otherwise the new group stays at the top
            // level, as it does when the notice names the group itself.
            if (Object8ZGroup* parent = GetGroup(inGroupID); parent != nullptr && parent != group)
                (void)Group(group, parent, false, false, false);
            break;
        }
        case 0x6000B:
        case 0x6000C:
        case 0x6000D:
        case 0x6000E:
            // The trash was emptied or forms changed tables: the lists are
            // read again from the store, then the groups with them.
            if (fDatabase != nullptr) {
                // The order matters: Reload builds the groups from these lists, so they must be
                // fresh before it runs.
                if (VMethodList* methods = fDatabase->GetProjectMethodList())
                    (void)methods->Reload();
                if (auto* project = dynamic_cast<VFormList_resource*>(fDatabase->GetProjectFormList()))
                    (void)project->Reload();
                for (short n = 1; n <= fDatabase->GetLastTableNo(); ++n)
                    if (VDB8ZTableProxy* table = fDatabase->GetCritHandle(n))
                        if (auto* forms = dynamic_cast<VFormList_resource*>(table->GetFormList()))
                            (void)forms->Reload();
            }
            Reload();
            return;
        default:
            return;
    }
    (void)inParameter;
    ReBuildHTree();
}

}   // namespace ovak
