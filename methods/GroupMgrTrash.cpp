// The trash of the Explorer groups (see GroupMgr.h): what moving a table, a
// method, a form or a group into the trash or out of it does to it. Trashed
// objects take a trashed name in parentheses, so that their names stay
// free; restoring gives the name back, or a free one with the developer's
// agreement.
#include <string>

#include "project/V8ZProject.h"
#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VDBStructureExport.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "methods/GroupMgr.h"
#include "methods/V8ZRepository.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// For a table, a method or a form, SetTrashed picks the name, has the engine or the matching list
// make the change, and sets the style and sends the notice only once that has succeeded. A table
// sends its forms ahead through _Group; a group passes the change to its members before taking its
// own new name. With a V8ZRepository_file, free names for methods and forms are sought among the
// project's files, otherwise in the lists. A table change also rewrites a project's catalog and is
// taken back in the engine when that fails.
constexpr int32_t kNoticeMethodTrashed = 0x60006;
constexpr int32_t kNoticeFormTrashed = 0x60007;
constexpr int32_t kNoticeTableTrashed = 0x60009;
constexpr int32_t kNoticeGroupTrashed = 0x6000A;

// The message of list 447 with its placeholders filled.
VString trash_Message(int inIndex, const std::vector<VString>& inArguments)
{
    VString text;
    Localize8ZString(447, inIndex, text);
    return GroupMgr::MakeMessage(text, inArguments);
}

// Supplies the first argument of messages 6 and 7; the object names follow it.
VString trash_KindName(int32_t inKind)
{
    VString name;
    GroupMgr::GetObjectName(inKind, name, true);
    return name;
}

// The first "(name)", "(name_1)" ... that inTaken does not know.
template <class Taken>
VString trash_FreeTrashedName(const VString& inName, Taken inTaken)
{
    VString name;
    // Ends only when inTaken answers false, so the look-up has to know trashed names too. With
    // "(Sales)" and "(Sales_1)" taken, n runs 0, 1, 2 and "(Sales_2)" is returned.
    for (int32_t n = 0;; ++n) {
        Object8Z::GetTrashedName(inName, name, n);
        if (!inTaken(name))
            return name;
    }
}

V8ZRepository_file* trash_Files(const GroupMgr* inOwner)
{
    V8ZDatabase* database = inOwner != nullptr ? inOwner->GetDatabase() : nullptr;
    // Null stands for a missing owner or database as well as for a repository of another kind; the
    // callers then choose names through their lists.
    return database != nullptr ? dynamic_cast<V8ZRepository_file*>(database->GetRepository()) : nullptr;
}

// A project's structure is its catalog: the engine's definition is written
// back into it (atomically) after a table was renamed or marked.
bool trash_SaveCatalog(V8ZDatabase* inDatabase)
{
    // A database that is not a project has no catalog to write. This counts as success, because
    // the callers undo their change on false.
    const V8ZProject* project = inDatabase->IsProject() ? inDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return true;
    std::string text;
    VRefPtr<VFile> catalog = AdoptRef(project->RetainCatalogFile(eCheckNone));
    // The whole text is composed before the file is touched, so a definition that cannot be
    // exported leaves the former catalog in place.
    if (!catalog || !db_ComposeStructureExport(inDatabase->GetDB8ZBase(), VString(kDBStructureDTDIdentifier), VString(),
                                               text, false))
        return false;
    return catalog->SetContentAsString(VString(text.c_str()), VTC_UTF_8, eCRM_NONE, true) == VE_OK;
}

// The mark, the relations dropped (when trashing) and the new name are one
// change of the engine's structure, then of a project's catalog: an error
// leaves the table as it was.
bool trash_ChangeTable(VDB8ZTableProxy* inProxy, const VString& inName, bool inTrash)
{
    VRefPtr<CDB8ZTable> table = AdoptRef(inProxy->RetainDB8ZTable());
    CDB8ZBase* base = table != nullptr ? table->GetOwner() : nullptr;
    if (base == nullptr)
        return false;
    // The former name and properties are kept because the undo below hands both back to the
    // engine.
    const VString name = table->GetName();
    VRefPtr<VValueBag> former = AdoptRef(table->RetainExtraProperties());
    // The mark goes into a clone: setting it in the former bag would spoil what the undo needs. A
    // table without extra properties starts from an empty bag.
    VRefPtr<VValueBag> marked = AdoptRef(former != nullptr ? former->Clone() : new VValueBag);
    DB8ZBagKeys::trashed.Set(marked.Get(), inTrash);
    if (base->ChangeTableForTrash(table.Get(), inName, marked.Get(), inTrash, nullptr) != VE_OK)
        return false;
    // The catalog comes second because it is composed from the engine's definition, which must
    // hold the new name and mark by then.
    if (!trash_SaveCatalog(inProxy->GetDatabase())) {
        VRefPtr<VValueBag> none = AdoptRef(new VValueBag);
        (void)base->ChangeTableForTrash(table.Get(), name, former != nullptr ? former.Get() : none.Get(), false,
                                        nullptr);
        return false;
    }
    // The mirror follows (the engine has the mark already).
    (void)inProxy->SetTrashedFlag(inTrash, nullptr);
    return true;
}

}   // namespace

// ---------------------------------------------------------------------------
// Tables

bool Object8ZTable::SetTableName(const VString& inName)
{
    // The engine is renamed before the catalog is written, since the catalog's text comes from the
    // engine. Without a proxy or an engine table the answer is false and nothing changes.
    VDB8ZTableProxy* proxy = GetCritHandle();
    VRefPtr<CDB8ZTable> table = AdoptRef(proxy != nullptr ? proxy->RetainDB8ZTable() : nullptr);
    if (table == nullptr)
        return false;
    const VString former = table->GetName();
    if (table->SetName(inName, nullptr) != VE_OK)
        return false;
    if (trash_SaveCatalog(proxy->GetDatabase()))
        return true;
    // The catalog keeps the former name: so does the table.
    (void)table->SetName(former, nullptr);
    return false;
}

// Trashing moves the table's forms, then renames and marks the table. Restoring brings back the
// table alone; this method does not move its forms out of the trash. On false the table's style is
// unchanged and no notice is sent.
bool Object8ZTable::SetTrashed(bool inTrash, bool inNotify)
{
    VDB8ZTableProxy* proxy = GetCritHandle();
    GroupMgr* owner = GetOwner();
    V8ZDatabase* database = owner != nullptr ? owner->GetDatabase() : nullptr;
    if (proxy == nullptr || database == nullptr)
        return false;
    // Raised before anything is tried, so both stay set even when the change is refused further
    // down.
    owner->fTablesChanged = owner->fTablesRemoved = true;
    const VString name = GetName();
    if (inTrash) {
        // The table's forms go first, even when the table then stays.
        if (const VFormList* forms = proxy->GetFormList()) {
            std::vector<VFormInfoMinimal> infos;
            // The list includes trashed forms, which the IsTrashed test skips. The infos are
            // collected before the first move, so that _Group does not alter what the loop runs
            // over.
            forms->GetFormInfos(infos, kFormInfos_WithTrashed);
            for (const VFormInfoMinimal& info : infos) {
                Object8Z* form = owner->GetObjFromObjType(eGroupObj_Form, info.fID);
                if (form != nullptr && !form->IsTrashed() && owner->_Group(form, owner->GetTrash(), true))
                    owner->GetTrash()->WriteGroup(true);
            }
        }
        const VString trashed = trash_FreeTrashedName(
            name, [database](const VString& inName) { return database->FindTableNoByName(inName) != 0; });
        if (!trash_ChangeTable(proxy, trashed, true))
            return false;
        SetTrashStyle(true);
    } else {
        VString restored;
        VString unique;
        const bool renamed = Object8Z::GetRestoredName(name, restored);
        // The developer is asked only when GetUniqueName answers true. The name in unique is used
        // in either case, so GetUniqueName has to fill it even when it answers false.
        if (renamed && owner->GetUniqueName(eGroupObj_Table, restored, unique) &&
            !owner->Confirm(trash_Message(7, {trash_KindName(eGroupObj_Table), restored, unique}), false))
            return false;
        if (!trash_ChangeTable(proxy, renamed ? unique : name, false))
            return false;
        SetTrashStyle(false);
    }
    // The last argument gives the direction, 1 into the trash and 0 out of it, so one notice code
    // serves both.
    if (inNotify)
        owner->SendNotice(kNoticeTableTrashed, GetID(), 0, 0, inTrash ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------------------
// Methods

bool Object8ZMethod::SetTrashed(bool inTrash, bool inNotify)
{
    // Restoring may replace another method that holds the name, whereas a table or a group takes a
    // different free name instead.
    GroupMgr* owner = GetOwner();
    V8ZDatabase* database = owner != nullptr ? owner->GetDatabase() : nullptr;
    VMethodList* list = database != nullptr ? database->GetProjectMethodList() : nullptr;
    if (list == nullptr)
        return false;
    owner->fMethodsChanged = true;
    const VString name = GetName();
    VString target;
    if (V8ZRepository_file* files = trash_Files(owner)) {
        if (!files->GetMethodNameForTrash(name, target, inTrash))
            return false;
    } else if (inTrash) {
        // The name is stripped first, so that one already in parentheses is not wrapped a second
        // time. The result of GetRestoredName is ignored: base is used either way.
        VString base;
        (void)Object8Z::GetRestoredName(name, base);
        target = trash_FreeTrashedName(
            base, [list](const VString& inName) { return list->GetMethodIDFromName(inName) != 0; });
    } else {
        (void)Object8Z::GetRestoredName(name, target);
    }
    if (!inTrash) {
        const int32_t other = list->GetMethodIDFromName(target);
        // Finding this method itself is no clash; without the GetID() test it could be deleted by
        // its own restoring. Another method has to be gone before SetMethodTrashed gives its name
        // to this one.
        if (other != 0 && other != GetID()) {
            if (!owner->Confirm(trash_Message(6, {trash_KindName(eGroupObj_Method), target}), true) ||
                !database->DeleteProjectMethod(other))
                return false;
            // Reached only after the database has deleted the other method; a refusal or a failed
            // deletion returns above and leaves the groups alone.
            owner->DelMethod(other);
        }
    }
    if (!list->SetMethodTrashed(GetID(), target, inTrash, nullptr))
        return false;
    SetTrashStyle(inTrash);
    if (inNotify)
        owner->SendNotice(kNoticeMethodTrashed, GetID(), 0, 0, inTrash ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------------------
// Forms

bool Object8ZForm::SetTrashed(bool inTrash, bool inNotify)
{
    // Follows the same steps as for a method, but clashes are sought in the one list that
    // GetFormList returns.
    GroupMgr* owner = GetOwner();
    V8ZDatabase* database = owner != nullptr ? owner->GetDatabase() : nullptr;
    VFormList* list = GetFormList();
    if (list == nullptr || database == nullptr)
        return false;
    owner->fFormsChanged = true;
    const VString name = GetFormName();
    if (name.IsEmpty())
        return false;
    // 0 stands for the project forms, both for the repository and in the notices below.
    const int16_t table = fTable != nullptr ? fTable->GetTableNo() : 0;
    VString target;
    if (V8ZRepository_file* files = trash_Files(owner)) {
        if (!files->GetFormNameForTrash(table, name, target, inTrash))
            return false;
    } else if (inTrash) {
        VString base;
        (void)Object8Z::GetRestoredName(name, base);
        target = trash_FreeTrashedName(base, [list](const VString& inName) {
            VString found;
            // Exact names: the list's own look-up treats "@" as a wildcard.
            std::vector<VFormInfoMinimal> infos;
            // Trashed forms are asked for, since theirs are the names a new trashed name is likely
            // to meet.
            list->GetFormInfos(infos, kFormInfos_WithTrashed);
            for (const VFormInfoMinimal& info : infos)
                if (info.fName.EqualToString(inName, false))
                    return true;
            return false;
        });
    } else {
        (void)Object8Z::GetRestoredName(name, target);
    }
    if (!inTrash) {
        int32_t other = 0;
        std::vector<VFormInfoMinimal> infos;
        // Asked without kFormInfos_WithTrashed, as the restored name competes with the forms in
        // use. The form itself is skipped by its identifier.
        list->GetFormInfos(infos, 0);
        for (const VFormInfoMinimal& info : infos)
            if (info.fID != GetID() && info.fName.EqualToString(target, false))
                other = info.fID;
        if (other != 0) {
            if (!owner->Confirm(trash_Message(6, {trash_KindName(eGroupObj_Form), target}), true) ||
                !database->DeleteForm(fTable, other))
                return false;
            owner->DelForm(other);
        }
    }
    if (!list->SetFormTrashed(GetID(), target, inTrash, nullptr))
        return false;
    SetTrashStyle(inTrash);
    if (inNotify)
        owner->SendNotice(kNoticeFormTrashed, GetID(), 0, table, inTrash ? 1 : 0);
    // The windows editing the form close.
    if (inTrash)
        GroupMgr::NotifyFormTrashed(database, table, GetID());
    return true;
}

// ---------------------------------------------------------------------------
// Groups

bool Object8ZGroup::SetTrashed(bool inTrash, bool inNotify)
{
    // Members are handled before the group itself, and sub-groups come back through this method,
    // so the change reaches the whole tree below.
    GroupMgr* owner = GetOwner();
    if (owner == nullptr)
        return false;
    // A member that refuses keeps its state; the group goes on.
    for (Object8ZList* list : {&fTables, &fMethods, &fForms, &fGroups}) {
        // Trashing a table moves its forms to the trash, which can alter group lists during the
        // walk; the loop therefore runs over pointers collected beforehand.
        std::vector<Object8Z*> members;
        list->GetObjects(members);
        // Members already in the wanted state are passed over, so that a trashed one is not
        // renamed again.
        for (Object8Z* member : members)
            if (member->IsTrashed() != inTrash)
                (void)member->SetTrashed(inTrash, inNotify);
    }
    if (inTrash) {
        // GetDoublon may find this very group, whose own name does not count as taken.
        const VString trashed = trash_FreeTrashedName(fName, [owner, this](const VString& inName) {
            Object8Z* same = owner->GetDoublon(eGroupObj_Group, inName);
            return same != nullptr && same != this;
        });
        SetName(trashed, false);
        SetTrashStyle(true);
    } else {
        VString restored;
        // A group whose name is not in trashed form keeps it and only changes style. The members
        // were handled above, so a refusal here holds back the group's own name and style, not
        // theirs.
        if (Object8Z::GetRestoredName(fName, restored)) {
            VString unique;
            if (owner->GetUniqueName(eGroupObj_Group, restored, unique) &&
                !owner->Confirm(trash_Message(7, {trash_KindName(eGroupObj_Group), restored, unique}), false))
                return false;
            SetName(unique, false);
        }
        SetTrashStyle(false);
    }
    // Comes after the name and style are settled; a refusal above returns without writing the
    // group.
    WriteGroup(inNotify);
    if (inNotify)
        owner->SendNotice(kNoticeGroupTrashed, GetID(), 0, 0, inTrash ? 1 : 0);
    return true;
}

// ---------------------------------------------------------------------------
// The forms of a removed table

void GroupMgr::DeleteForms(VFormList* inForms, const std::vector<int32_t>& inIDs)
{
    // Lives until the method returns, so the moves, the rebuild and the flush all run under it.
    StMoveUnderWay busy(*this);
    if (inForms == nullptr)
        return;
    VString name;
    for (int32_t id : inIDs) {
        // Identifiers the list does not know are skipped; the name is fetched for this test alone.
        if (!inForms->GetFormNameFromID(id, name))
            continue;
        // Forms already in the trash stay as they are. The table's SetTrashed writes the trash
        // after each moved form; here it is written once, after the loop.
        Object8Z* form = GetObjFromObjType(eGroupObj_Form, id);
        if (form != nullptr && !form->IsTrashed())
            (void)_Group(form, fTrash, false);
    }
    // For another kind of list the cast gives null and this step is skipped.
    if (auto* resource = dynamic_cast<VFormList_resource*>(inForms))
        (void)resource->UpdateTrashedBits();
    fTablesChanged = fFormsChanged = true;
    fTrash->WriteGroup(true);
    ReBuildHTree();
    (void)_Flush();
}

}   // namespace ovak
