// The Explorer folders of a database (see GroupMgr.h).
#include "methods/GroupMgr.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <cstring>

#include "app/project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "values/context/VMethodInfo.h"
#include "toolbox/VRefPtr.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/detail/MethodFileSupport.h"
#include "platform/core/VBlob.h"
#include "platform/core/VIntlMgr.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

constexpr int32_t kGroupMarker = 251;
constexpr int32_t kKindTable = 1;
constexpr int32_t kKindMethod = 2;
constexpr int32_t kKindGroup = 23;
constexpr int32_t kKindForm = 24;
// Folders nest by name; a loop in the stored tree stops at this depth.
constexpr int kMaxDepth = 64;

bool grp_Same(const VString& inA, const VString& inB) { return inA.EqualToString(inB, false); }

void grp_ReadNames(const VJSONObject* inFolder, const char* inKey, std::vector<VString>& outNames)
{
    VJSONValue value = inFolder->GetProperty(VString(inKey));
    if (VJSONArray* array = value.GetArray())
        for (size_t i = 0; i < array->GetCount(); ++i)
            if (const VJSONValue* element = array->GetAtPtr(i); element != nullptr && element->IsString())
                outNames.push_back(*element->GetStringPtr());
}

bool grp_WriteNames(VJSONObject* ioFolder, const char* inKey, const std::vector<VString>& inNames)
{
    if (inNames.empty())
        return true;
    VRefPtr<VJSONArray> array = AdoptRef(new VJSONArray);
    for (const VString& name : inNames)
        if (!array->Push(VJSONValue(name)))
            return false;
    return ioFolder->SetProperty(VString(inKey), VJSONValue(array.Get()));
}

bool grp_Contains(const std::vector<VString>& inNames, const VString& inName)
{
    return std::any_of(inNames.begin(), inNames.end(), [&](const VString& inOne) { return grp_Same(inOne, inName); });
}

// The table of a binary database with that name (its number), 0 for none.
int16_t grp_TableNumber(V8ZDatabase* inDatabase, const VString& inName)
{
    for (short n = 1; n <= inDatabase->GetLastTableNo(); ++n)
        if (VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(n)) {
            VString name;
            VDB8ZTableProxy::GetName(proxy, name);
            if (grp_Same(name, inName))
                return proxy->GetTableNo();
        }
    return 0;
}

}   // namespace

GroupMgr::GroupMgr(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(inDatabase->GetRepository())) {
        *this = GroupMgr(files->GetProject());
        return;
    }
    if (dynamic_cast<V8ZRepository_resource*>(inDatabase->GetRepository()) == nullptr ||
        inDatabase->GetFirstResourceContainer() == nullptr)
        return;
    fDatabase = inDatabase;
    fStore = inDatabase->GetFirstResourceContainer();
    _ReadResources();
}

GroupMgr::GroupMgr(const V8ZProject* inProject)
{
    if (inProject == nullptr)
        return;
    fFile = AdoptRef(inProject->RetainFoldersDefinitionFile(eCheckNone));
    VJSONValue value;
    if (fFile != nullptr && mrepo::ReadJSONFile(*fFile, value))
        _Read(value.GetObject());
}

GroupMgr::~GroupMgr() = default;

void GroupMgr::_Read(const VJSONObject* inObject)
{
    fGroups.clear();
    if (inObject == nullptr)
        return;
    for (VIndex i = 0; i < inObject->GetCount(); ++i) {
        const VString* name = inObject->GetNthName(i);
        const VJSONValue* value = inObject->GetNthValue(i);
        VJSONObject* folder = value != nullptr ? value->GetObject() : nullptr;
        if (name == nullptr || name->IsEmpty() || folder == nullptr)
            continue;
        Object8ZGroup group;
        group.fID = int32_t(fGroups.size()) + 1;
        group.fName = *name;
        (void)folder->GetPropertyAsBool(VString("trash"), group.fTrashed);
        grp_ReadNames(folder, "methods", group.fMethods);
        grp_ReadNames(folder, "tables", group.fTables);
        grp_ReadNames(folder, "forms", group.fForms);
        grp_ReadNames(folder, "groups", group.fGroups);
        fGroups.push_back(std::move(group));
    }
    _KeepOneParent();
}

namespace {

// Whether one of the database's form lists holds a form of that number.
bool group_FormExists(const V8ZDatabase* inDatabase, int32_t inID)
{
    VString name;
    if (const VFormList* project = inDatabase->GetProjectFormList();
        project != nullptr && project->GetFormNameFromID(inID, name))
        return true;
    for (short n = 1; n <= inDatabase->GetLastTableNo(); ++n) {
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(n);
        const VFormList* list = proxy != nullptr ? proxy->GetFormList() : nullptr;
        if (list != nullptr && list->GetFormNameFromID(inID, name))
            return true;
    }
    return false;
}

}   // namespace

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
    if (inDatabase == nullptr || ioData.size() < 8 || ioData.size() % 4 != 0 || word(0) != kGroupMarker)
        return false;
    std::vector<int32_t> kept{kGroupMarker};
    const size_t removedBefore = outRemoved.size();
    for (size_t i = 1; i + 2 <= count; i += 2) {
        const int32_t kind = word(i);
        const int32_t id = word(i + 1);
        if (kind == -1)
            break;
        bool keep = false;
        bool known = true;
        switch (kind) {
            case kKindTable:
                keep = id >= 1 && id <= inDatabase->GetLastTableNo() && inDatabase->GetCritHandle(short(id)) != nullptr;
                break;
            case kKindMethod: {
                VRefPtr<VMethodInfo> info = AdoptRef(inDatabase->RetainMethodInfo(id));
                keep = info != nullptr;
                break;
            }
            case kKindGroup:
                keep = id != inGroupID;
                break;
            case kKindForm:
                keep = group_FormExists(inDatabase, id);
                break;
            default:
                known = false;
        }
        if (!keep)
            outRemoved.emplace_back(kind, id);
        if (!known)
            break;   // what follows cannot be read
        if (keep) {
            kept.push_back(kind);
            kept.push_back(id);
        }
    }
    if (outRemoved.size() == removedBefore)
        return false;
    kept.push_back(-1);
    ioData.resize(kept.size() * 4);
    std::memcpy(ioData.data(), kept.data(), ioData.size());
    return true;
}

bool GroupMgr::ReadGroupData(const void* inData, size_t inSize, bool inSwap,
                             std::vector<std::pair<int32_t, int32_t>>& outPairs)
{
    outPairs.clear();
    if (inData == nullptr || inSize < 8 || inSize % 4 != 0)
        return false;
    const size_t count = inSize / 4;
    auto word = [&](size_t inIndex) {
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const uint8_t*>(inData) + inIndex * 4, 4);
        return int32_t(inSwap ? __builtin_bswap32(value) : value);
    };
    if (word(0) != kGroupMarker)
        return false;
    for (size_t i = 1; i + 2 <= count; i += 2) {
        const int32_t kind = word(i);
        if (kind != kKindTable && kind != kKindMethod && kind != kKindGroup && kind != kKindForm)
            break;
        outPairs.emplace_back(kind, word(i + 1));
    }
    return true;
}

void GroupMgr::_ReadResources()
{
    fGroups.clear();
    std::vector<int32_t> ids;
    if (fStore->GetResIDList(kGroupResourceType, ids) != 0)
        return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int32_t id : ids) {
        VString name;
        if (id == 0 || fStore->GetResName(kGroupResourceType, id, name) != 0 || name.IsEmpty())
            continue;   // the trash (0) is no folder
        Object8ZGroup group;
        group.fID = id;
        group.fName = name;
        fGroups.push_back(std::move(group));
    }
    VMethodList* methods = fDatabase->GetProjectMethodList();
    for (Object8ZGroup& group : fGroups) {
        VBlobWithPtr blob;
        bool swap = false;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        if (fStore->GetResBlob(kGroupResourceType, group.fID, false, blob, &swap) != 0 ||
            !ReadGroupData(blob.GetDataPtr(), blob.GetSize(), swap, pairs))
            continue;
        for (const auto& [kind, id] : pairs) {
            VString name;
            bool named = false;
            switch (kind) {
                case kKindTable:
                    if (VDB8ZTableProxy* proxy =
                            id > 0 && id <= 32767 ? fDatabase->GetCritHandle(short(id)) : nullptr) {
                        VDB8ZTableProxy::GetName(proxy, name);
                        named = !name.IsEmpty();
                        if (named)
                            group.fTables.push_back(name);
                    }
                    break;
                case kKindMethod:
                    named = methods != nullptr && methods->GetMethodName(id, name) && !name.IsEmpty();
                    if (named)
                        group.fMethods.push_back(name);
                    break;
                case kKindGroup:
                    if (const Object8ZGroup* sub = _FindByID(id); sub != nullptr && sub != &group) {
                        group.fGroups.push_back(sub->fName);
                        named = true;
                    }
                    break;
                default:
                    break;
            }
            if (!named)
                group.fUnnamed.emplace_back(kind, id);
        }
    }
    _KeepOneParent();
}

namespace {

// One line on the standard error about a folder member dropped on reading
// (the folders are written back without it by the next change).
void grp_Note(const char* inWhat, const VString& inMember, const VString& inGroup)
{
    std::fprintf(stderr, "Explorer folders: %s \"%s\" dropped from folder \"%s\"\n", inWhat,
                 inMember.ToStdString().c_str(), inGroup.ToStdString().c_str());
}

}   // namespace

void GroupMgr::_KeepOneParent()
{
    // Each member belongs to the first folder that names it: a list never
    // holds what another list holds, so no change to one leaves the other
    // pointing at an object gone.
    // Names are compared as the folders compare them (without case or
    // accents) through their collation keys, so a large tree reads in one
    // pass.
    const VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    const auto keyOf = [intl](const VString& inName) {
        std::string key;
        if (intl != nullptr)
            intl->GetSortKey(inName.GetCPointer(), inName.GetLength(), false, key);
        else
            key = inName.ToStdString();
        return key;
    };
    const auto keepFirst = [&](std::vector<Object8ZGroup>& ioGroups, std::vector<VString> Object8ZGroup::*inList,
                               const char* inWhat) {
        std::unordered_set<std::string> seen;
        for (Object8ZGroup& group : ioGroups) {
            std::vector<VString>& members = group.*inList;
            std::vector<VString> kept;
            kept.reserve(members.size());
            for (const VString& member : members) {
                if (!seen.insert(keyOf(member)).second) {
                    grp_Note(inWhat, member, group.fName);
                    continue;
                }
                kept.push_back(member);
            }
            members = std::move(kept);
        }
    };
    keepFirst(fGroups, &Object8ZGroup::fMethods, "method");
    keepFirst(fGroups, &Object8ZGroup::fTables, "table");
    keepFirst(fGroups, &Object8ZGroup::fForms, "form");
    // Sub-folders: one parent each, and none put into itself or into one
    // of its own descendants. Edges are taken in reading order; one that
    // would close a loop with those taken before is dropped.
    std::unordered_map<std::string, std::pair<std::string, VString>> parents;   // child key: (parent key, name)
    const auto parentOf = [&](const std::string& inChild) -> const std::string* {
        auto found = parents.find(inChild);
        return found != parents.end() ? &found->second.first : nullptr;
    };
    for (Object8ZGroup& group : fGroups) {
        std::vector<VString> kept;
        const std::string groupKey = keyOf(group.fName);
        for (const VString& child : group.fGroups) {
            const std::string childKey = keyOf(child);
            bool refused = childKey == groupKey || parentOf(childKey) != nullptr;
            // Walking up from the folder must not reach the child.
            const std::string* up = parentOf(groupKey);
            for (size_t steps = 0; !refused && up != nullptr && steps <= fGroups.size(); ++steps) {
                if (*up == childKey)
                    refused = true;
                up = parentOf(*up);
            }
            if (refused) {
                grp_Note("sub-folder", child, group.fName);
                continue;
            }
            parents[childKey] = {groupKey, group.fName};
            kept.push_back(child);
        }
        group.fGroups = std::move(kept);
    }
}

const Object8ZGroup* GroupMgr::_FindByID(int32_t inID) const
{
    for (const Object8ZGroup& group : fGroups)
        if (group.fID == inID)
            return &group;
    return nullptr;
}

Object8ZGroup* GroupMgr::_Find(const VString& inName)
{
    for (Object8ZGroup& group : fGroups)
        if (grp_Same(group.fName, inName))
            return &group;
    return nullptr;
}

const Object8ZGroup* GroupMgr::FindGroupByName(const VString& inName) const
{
    return const_cast<GroupMgr*>(this)->_Find(inName);
}

const Object8ZGroup* GroupMgr::FindGroupOfMethod(const VString& inMethod) const
{
    for (const Object8ZGroup& group : fGroups)
        if (grp_Contains(group.fMethods, inMethod))
            return &group;
    return nullptr;
}

bool GroupMgr::MoveMethod(const VString& inMethod, const VString& inFolder)
{
    Object8ZGroup* target = nullptr;
    if (!inFolder.IsEmpty()) {
        target = _Find(inFolder);
        if (target == nullptr)
            return false;
    }
    if (fFile == nullptr && fStore == nullptr)
        return false;
    bool ok = true;
    for (Object8ZGroup& group : fGroups) {
        const size_t before = group.fMethods.size();
        std::erase_if(group.fMethods, [&](const VString& inName) { return grp_Same(inName, inMethod); });
        if (&group == target)
            group.fMethods.push_back(inMethod);
        if (fStore != nullptr && (group.fMethods.size() != before || &group == target))
            ok = _WriteGroup(group) && ok;
    }
    return fStore != nullptr ? ok : _Write();
}

bool GroupMgr::AddMethod(const VString& inMethod, bool inAtRoot)
{
    if (!inAtRoot)
        return false;
    for (const Object8ZGroup& group : fGroups)
        for (const VString& name : group.fMethods)
            if (grp_Same(name, inMethod))
                return MoveMethod(inMethod, VString());
    return true;
}

VJSONObject* GroupMgr::ExportGroups() const
{
    VRefPtr<VJSONObject> out = AdoptRef(new VJSONObject);
    VRefPtr<VJSONArray> folders = AdoptRef(new VJSONArray);
    VRefPtr<VJSONObject> nesting = AdoptRef(new VJSONObject);
    std::vector<const Object8ZGroup*> ordered;
    for (const Object8ZGroup& group : fGroups)
        if (!group.fTrashed)
            ordered.push_back(&group);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Object8ZGroup* inA, const Object8ZGroup* inB) { return inA->fID < inB->fID; });
    for (const Object8ZGroup* group : ordered) {
        if (!folders->Push(VJSONValue(group->fName)))
            return nullptr;
        std::vector<const Object8ZGroup*> subs;
        for (const VString& name : group->fGroups)
            if (const Object8ZGroup* sub = FindGroupByName(name))
                subs.push_back(sub);
        if (subs.empty())
            continue;
        std::stable_sort(subs.begin(), subs.end(),
                         [](const Object8ZGroup* inA, const Object8ZGroup* inB) { return inA->fID < inB->fID; });
        VRefPtr<VJSONArray> names = AdoptRef(new VJSONArray);
        for (const Object8ZGroup* sub : subs)
            if (!names->Push(VJSONValue(sub->fName)))
                return nullptr;
        if (!nesting->SetProperty(group->fName, VJSONValue(names.Get())))
            return nullptr;
    }
    if (!out->SetProperty(VString("folders"), VJSONValue(folders.Get())) ||
        !out->SetProperty(VString("groups"), VJSONValue(nesting.Get())))
        return nullptr;
    return out.Forget();
}

bool GroupMgr::_IsAncestor(const Object8ZGroup& inGroup, const VString& inOf, int inDepth) const
{
    if (inDepth > kMaxDepth)
        return true;   // a loop: taken as an ancestor, so nothing is nested into it
    for (const VString& name : inGroup.fGroups) {
        if (grp_Same(name, inOf))
            return true;
        if (const Object8ZGroup* sub = FindGroupByName(name); sub != nullptr && _IsAncestor(*sub, inOf, inDepth + 1))
            return true;
    }
    return false;
}

bool GroupMgr::ImportGroups(const VJSONObject* inGroups)
{
    if (inGroups == nullptr || (fFile == nullptr && fStore == nullptr))
        return false;
    std::vector<int32_t> changed;
    if (const VJSONArray* folders = inGroups->GetProperty(VString("folders")).GetArray())
        for (size_t i = 0; i < folders->GetCount(); ++i) {
            const VString* name = folders->GetAtPtr(i) != nullptr ? folders->GetAtPtr(i)->GetStringPtr() : nullptr;
            if (name == nullptr || name->IsEmpty() || _Find(*name) != nullptr)
                continue;
            Object8ZGroup group;
            group.fName = *name;
            if (fStore != nullptr) {
                int16_t error = 0;
                group.fID = fStore->UniqueID32(kGroupResourceType, &error);
                if (error != 0 || group.fID <= 0)
                    return false;
            } else {
                for (const Object8ZGroup& other : fGroups)
                    group.fID = std::max(group.fID, other.fID);
                ++group.fID;
            }
            changed.push_back(group.fID);
            fGroups.push_back(std::move(group));
        }
    if (const VJSONObject* nesting = inGroups->GetProperty(VString("groups")).GetObject())
        for (VIndex i = 0; i < nesting->GetCount(); ++i) {
            Object8ZGroup* parent = _Find(*nesting->GetNthName(i));
            const VJSONArray* names = nesting->GetNthValue(i)->GetArray();
            if (parent == nullptr || names == nullptr)
                continue;
            for (size_t n = 0; n < names->GetCount(); ++n) {
                const VString* name = names->GetAtPtr(n) != nullptr ? names->GetAtPtr(n)->GetStringPtr() : nullptr;
                Object8ZGroup* child = name != nullptr ? _Find(*name) : nullptr;
                if (child == nullptr || child == parent || _IsAncestor(*child, parent->fName, 0) ||
                    grp_Contains(parent->fGroups, child->fName))
                    continue;
                // A folder has one parent: it leaves the one it was in.
                for (Object8ZGroup& other : fGroups)
                    if (std::erase_if(other.fGroups,
                                      [&](const VString& inOne) { return grp_Same(inOne, child->fName); }))
                        changed.push_back(other.fID);
                parent->fGroups.push_back(child->fName);
                changed.push_back(parent->fID);
            }
        }
    if (fStore == nullptr)
        return _Write();
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    bool ok = true;
    for (int32_t id : changed)
        if (const Object8ZGroup* group = _FindByID(id))
            ok = _WriteGroup(*group) && ok;
    return ok;
}

bool GroupMgr::_WriteGroup(const Object8ZGroup& inGroup)
{
    if (fStore == nullptr || fDatabase == nullptr || inGroup.fID == 0)
        return false;
    std::vector<int32_t> tables, forms, methods, groups;
    for (const auto& [kind, id] : inGroup.fUnnamed)
        (kind == kKindTable    ? tables
         : kind == kKindMethod ? methods
         : kind == kKindGroup  ? groups
                               : forms)
            .push_back(id);
    for (const VString& name : inGroup.fTables)
        if (const int16_t number = grp_TableNumber(fDatabase, name); number != 0)
            tables.push_back(number);
    VMethodList* list = fDatabase->GetProjectMethodList();
    for (const VString& name : inGroup.fMethods)
        if (const int32_t id = list != nullptr ? list->GetMethodIDFromName(name) : 0; id != 0)
            methods.push_back(id);
    for (const VString& name : inGroup.fGroups)
        if (const Object8ZGroup* sub = FindGroupByName(name))
            groups.push_back(sub->fID);
    std::vector<int32_t> words{kGroupMarker};
    const std::pair<int32_t, std::vector<int32_t>*> lists[] = {
        {kKindTable, &tables}, {kKindForm, &forms}, {kKindMethod, &methods}, {kKindGroup, &groups}};
    for (const auto& [kind, ids] : lists) {
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
        for (int32_t id : *ids) {
            words.push_back(kind);
            words.push_back(id);
        }
    }
    words.push_back(-1);
    // New data comes without a name: the folder's is set again.
    if (fStore->AddResData(words.data(), int32_t(words.size() * 4), kGroupResourceType, inGroup.fID, nullptr, nullptr,
                           true) != 0)
        return false;
    return fStore->SetResName(kGroupResourceType, inGroup.fID, inGroup.fName) == 0;
}

VJSONObject* GroupMgr::_FileDefinition() const
{
    VRefPtr<VJSONObject> out = AdoptRef(new VJSONObject);
    for (const Object8ZGroup& group : fGroups) {
        VRefPtr<VJSONObject> folder = AdoptRef(new VJSONObject);
        bool ok = grp_WriteNames(folder.Get(), "methods", group.fMethods) &&
                  grp_WriteNames(folder.Get(), "tables", group.fTables) &&
                  grp_WriteNames(folder.Get(), "forms", group.fForms) &&
                  grp_WriteNames(folder.Get(), "groups", group.fGroups);
        if (ok && group.fTrashed)
            ok = folder->SetPropertyAsBool(VString("trash"), true);
        if (!ok || !out->SetProperty(group.fName, VJSONValue(folder.Get())))
            return nullptr;
    }
    return out.Forget();
}

bool GroupMgr::_Write()
{
    VRefPtr<VJSONObject> groups = AdoptRef(_FileDefinition());
    return groups != nullptr && fFile != nullptr && mrepo::WriteJSONFile(*fFile, VJSONValue(groups.Get())) == VE_OK;
}

}   // namespace ovak
