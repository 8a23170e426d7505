// The shared lists whose items are forms, methods, REST methods, choice
// lists, menu bars and pictures: the forms under each table (by ID, or by
// name in a project), the project forms list, the project methods and REST
// lists kept by ID, and the catalogue lists rebuilt in full.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VMethodList.h"
#include "database/dbdefinition.h"
#include "design/explorer/detail/VObjectsLists.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "forms/records/VFormInfo.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "values/VLocalizedStrings.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

namespace {

// The table whose forms a mirror shows: a sub-table mirror leads to the
// table behind it.
VDB8ZTableProxy* RealTable(VDB8ZTableProxy* inTable)
{
    // A table without a master is returned as it is. Otherwise each step goes to the mirror until
    // a table without a master, or null, is reached. A null argument gives null, so callers test
    // the result before using it.
    VDB8ZTableProxy* table = inTable;
    // The limit of 64 steps ends the walk even if the mirrors should lead back to one another.
    for (int guard = 0; table != nullptr && table->GetMaster() != nullptr && guard < 64; ++guard)
        table = table->GetMirror();
    return table;
}

// What X holds depends on the row: a form's ID, a method's ID, a sub-table field's number negated,
// or a position. Callers therefore tell the kind of row first, by its icon or its object, and only
// then compare X.
int32_t X(const VTreeItem* inItem) { return VTreeCustomData::GetCustomDataX(inItem); }

// The markers that stand for an item's object on the methods page: the
// database methods' folder and its items, and another folder.
constexpr intptr_t kDatabaseMethodsMarker = -1;
// The "Triggers" and the "Form Methods" folders share this value, so a lookup has to compare the
// folder's title as well. Like the other markers it sits in fObject in place of a pointer and must
// be compared as a number, not dereferenced.
constexpr intptr_t kFolderMarker = -2;
// The rows of a project form's object methods, under the form's row.
constexpr intptr_t kObjectMethodMarker = -4;

// The raw comparison serves lists whose rows are matched by name, the other one lists whose rows
// are matched by ID. The suffix of a row has to be worked out with the same kind of comparison as
// its list uses.
bool NamesEqual(const VString& inA, const VString& inB, bool inRaw)
{
    if (inRaw)
        return inA.EqualToStringRaw(inB);
    return inA.EqualToString(inB, false);
}

// Gives the item's sub-list, making an empty one on first use. The reference from new is released
// once the item has taken the list as its children; from then on the item keeps it, and the caller
// must not release the result.
VTree* MakeSubList(VTreeItem* ioItem, V8ZDatabase* inListsDatabase)
{
    if (ioItem->fSublist == nullptr) {
        VTree* list = new VTree(inListsDatabase);
        (void)ioItem->SetChildren(list);
        list->Release();
    }
    return ioItem->fSublist;
}

}   // namespace

// Yields a mark of at most one character for a form that is its table's default output form, input
// form or both. Without a table, as for project forms, or for a form that is neither default, the
// result is empty.
VString VObjectsLists::GetFormTreeItemSuffix(VDB8ZTableProxy* inTable, const VString& inName, bool inRaw)
{
    VDB8ZTableProxy* table = RealTable(inTable);
    if (table == nullptr)
        return VString();
    const bool output = NamesEqual(inName, GetTableDefaultFormName(table, false), inRaw);
    const bool input = NamesEqual(inName, GetTableDefaultFormName(table, true), inRaw);
    int index = 0;
    // Both defaults have to be tested before either one. A form that is output and input at once
    // takes string 17; tested later it would get string 1 and look like an output form only.
    if (output && input)
        index = 17;
    else if (output)
        index = 1;
    else if (input)
        index = 2;
    if (index == 0)
        return VString();
    VString text;
    Localize8ZString(19, index, text);
    // The first character alone is shown. The length test keeps an empty localized string from
    // being read.
    return text.GetLength() > 0 ? VString(text.GetCPointer(), 1) : VString();
}

// ---------------------------------------------------------------------------
// Forms

namespace {

// Whether the item is a form's row: the forms page's top level holds the
// project forms beside the tables' rows, and a table's forms its
// sub-tables' rows, which the forms' synchronisation leaves alone.
bool IsFormItem(const VTreeItem* inItem) { return inItem->fPictureIcon == objicon::kForm; }

}   // namespace

// Brings one table's list up to date in two passes: first the form rows, then the rows of its
// sub-table fields, each with a forms list of its own. Rows that still apply are changed in place,
// so they keep their reference numbers.
void VObjectsLists::_UpdateTableFormsTree(VTree* ioList, VDB8ZTableProxy* inTable)
{
    if (ioList == nullptr || inTable == nullptr || fHost == nullptr)
        return;
    VDB8ZTableProxy* real = RealTable(inTable);
    _UpdateFormsTree(ioList, inTable, real != nullptr ? real->GetFormList() : nullptr);
    // The sub-table fields of the table, ascending.
    std::vector<short> subFields;
    // Going through the fields in rising order leaves subFields sorted, which the binary search
    // below relies on.
    for (short f = 1; f <= inTable->GetFieldCount(); ++f)
        if (inTable->FieldExists(f) && inTable->IsFieldSubTable(f))
            subFields.push_back(f);
    std::set<short> marked;
    // Sized only now, since the forms pass above may have added or removed rows; the flags must
    // match the children as they stand.
    std::vector<bool> remove(ioList->GetChildCount(), false);
    for (size_t i = 0; i < ioList->GetChildCount(); ++i) {
        VTreeItem* item = ioList->GetChildAt(i);
        if (item->fPictureIcon != objicon::kSubTable)
            continue;
        // Sub-table rows store the field number negated: field 5 is kept as X = -5 and read back
        // here as 5. The sign keeps these rows apart from form rows, whose X is a form ID.
        const short field = short(-X(item));
        if (!std::binary_search(subFields.begin(), subFields.end(), field)) {
            remove[i] = true;
            continue;
        }
        VDB8ZTableProxy::GetFieldName(inTable, field, item->fText);
        VDB8ZTableProxy* sub = inTable->GetSubTable(field);
        item->fObject = sub;
        VTree* forms = MakeSubList(item, fListsDatabase);
        _UpdateFormsTree(forms, sub, sub != nullptr ? fHost->GetTableFormList(sub) : fHost->GetProjectFormList());
        marked.insert(field);
    }
    // Rows are flagged in the loop and removed in one go afterwards, so the indexes used in the
    // loop stay valid.
    ioList->RemoveMarkedItems(remove);
    // New rows take their reference numbers from this one counter whichever list they are added
    // to.
    SharedTree* counter = List(kObjectsList_TablesForms);
    for (short field : subFields) {
        // The field already has a row, refreshed in the loop above; adding one here would show it
        // twice.
        if (marked.count(field) != 0)
            continue;
        VString name;
        VDB8ZTableProxy::GetFieldName(inTable, field, name);
        VDB8ZTableProxy* sub = inTable->GetSubTable(field);
        VTreeItem* item = ioList->NewChild(name, 0, sub);
        item->fReference = counter->NextItemReference();
        SetItemIcon(item, objicon::kSubTable);
        VTreeCustomData::SetCustomDataX(item, -field);
        VTreeCustomData::SetCustomDataXl(item, 0);
        VTree* forms = MakeSubList(item, fListsDatabase);
        _UpdateFormsTree(forms, sub, sub != nullptr ? fHost->GetTableFormList(sub) : fHost->GetProjectFormList());
    }
    ioList->SortFirstLevelChildren(true);
}

// Matches the form rows with the form list by ID. With IDs 2, 5 and 9 and rows for 5 and 7, row 5
// is refreshed, row 7 is removed, and rows for 2 and 9 are added. A null form list leaves the rows
// untouched and does not empty them.
void VObjectsLists::_UpdateFormsTree(VTree* ioList, VDB8ZTableProxy* inTable, VFormList* inForms)
{
    if (inForms == nullptr || ioList == nullptr)
        return;
    // In a project a row is recognised by its form's name, and its ID is rewritten from the list,
    // so the matching by ID below would not fit.
    if (inForms->GetDatabase() != nullptr && inForms->GetDatabase()->IsProject()) {
        _UpdateFormsTreeByName(ioList, inTable, inForms);
        return;
    }
    std::vector<VFormInfoMinimal> infos;
    inForms->GetFormInfos(infos, 0);
    std::vector<int32_t> ids;
    for (const VFormInfoMinimal& info : infos)
        ids.push_back(info.fID);
    // lower_bound needs the IDs in rising order; seen runs parallel to the sorted IDs, not to
    // infos.
    std::sort(ids.begin(), ids.end());
    std::vector<bool> seen(ids.size(), false);
    std::vector<bool> remove(ioList->GetChildCount(), false);
    for (size_t i = 0; i < ioList->GetChildCount(); ++i) {
        VTreeItem* item = ioList->GetChildAt(i);
        // Sub-table rows, and table rows on the forms page's top level, share the list with the
        // forms. Without this test their X would be looked up as a form ID and the row removed.
        if (!IsFormItem(item))
            continue;
        auto found = std::lower_bound(ids.begin(), ids.end(), X(item));
        if (found != ids.end() && *found == X(item)) {
            _UpdateFormsTreeItem(item, inTable, inForms);
            seen[size_t(found - ids.begin())] = true;
        } else {
            remove[i] = true;
        }
    }
    ioList->RemoveMarkedItems(remove);
    SharedTree* counter = List(kObjectsList_TablesForms);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (seen[i])
            continue;
        VTreeItem* item = ioList->NewChild(VString(), 0, inTable);
        item->fReference = counter->NextItemReference();
        SetItemIcon(item, objicon::kForm);
        VTreeCustomData::SetCustomDataX(item, ids[i]);
        VTreeCustomData::SetCustomDataXl(item, 0);
        item->fEditable = true;
        // The new row is the last child. Its name is looked up through X, so X has to be set
        // before this call, and the sort has to wait until the names are filled in.
        _UpdateFormsTreeItem(ioList->GetChildAt(ioList->GetChildCount() - 1), inTable, inForms);
    }
    ioList->SortFirstLevelChildren(true);
}

// Reads the form's name through the ID in X and sets text and suffix. If the ID names no form the
// row keeps its old text; removing such a row is left to the full synchronisation.
void VObjectsLists::_UpdateFormsTreeItem(VTreeItem* ioItem, VDB8ZTableProxy* inTable, VFormList* inForms)
{
    if (ioItem == nullptr || inForms == nullptr)
        return;
    VString name;
    if (!inForms->GetFormNameFromID(X(ioItem), name))
        return;
    ioItem->fText = name;
    objlist::SetItemAdditionalText(ioItem, GetFormTreeItemSuffix(inTable, name, false));
}

// Matches rows by exact name. With forms A (ID 1) and B (ID 2) and rows A (X 7) and C, row A stays
// and gets X 1, C is removed and B is added. A renamed form thus loses its row and gets a new one
// with a new reference number.
void VObjectsLists::_UpdateFormsTreeByName(VTree* ioList, VDB8ZTableProxy* inTable, VFormList* inForms)
{
    std::vector<VFormInfoMinimal> infos;
    inForms->GetFormInfos(infos, 0);
    // Form names to IDs, in name order (code units).
    std::map<std::u16string, std::pair<int32_t, bool>> byName;
    // The flag records whether a row for the name was met. Should two infos carry the same name,
    // the later one's ID stands.
    for (const VFormInfoMinimal& info : infos)
        byName[info.fName.ToU16String()] = {info.fID, false};
    std::vector<bool> remove(ioList->GetChildCount(), false);
    for (size_t i = 0; i < ioList->GetChildCount(); ++i) {
        VTreeItem* item = ioList->GetChildAt(i);
        if (!IsFormItem(item))
            continue;
        // Worked out anew even for a row that stays, since the table's default forms can change
        // while the form names do not.
        objlist::SetItemAdditionalText(item, GetFormTreeItemSuffix(inTable, item->fText, true));
        auto found = byName.find(item->fText.ToU16String());
        if (found != byName.end()) {
            found->second.second = true;
            // The name decides, so the ID is overwritten with the one the form list gives now.
            VTreeCustomData::SetCustomDataX(item, found->second.first);
        } else {
            remove[i] = true;
        }
    }
    ioList->RemoveMarkedItems(remove);
    SharedTree* counter = List(kObjectsList_TablesForms);
    bool added = false;
    for (auto& [name, entry] : byName) {
        if (entry.second)
            continue;
        const VString text(reinterpret_cast<const UniChar*>(name.data()), VIndex(name.size()));
        VTreeItem* item = ioList->NewChild(text, 0, inTable);
        item->fReference = counter->NextItemReference();
        SetItemIcon(item, objicon::kForm);
        VTreeCustomData::SetCustomDataX(item, entry.first);
        VTreeCustomData::SetCustomDataXl(item, 0);
        item->fEditable = true;
        objlist::SetItemAdditionalText(item, GetFormTreeItemSuffix(inTable, text, true));
        added = true;
    }
    // Kept rows have unchanged names and a removal does not disturb the order, so only an added
    // row calls for a sort.
    if (added)
        ioList->SortFirstLevelChildren(true);
}

// Refreshes a single row when the ID names a project form that already has one. ID 0, a form that
// is gone and a form without a row each lead to the synchronisation of the whole list.
void VObjectsLists::_UpdateFormInProjectsFormsList(int32_t inFormID)
{
    if (fHost == nullptr)
        return;
    VFormList* forms = fHost->GetProjectFormList();
    if (forms == nullptr)
        return;
    SharedTree* shared = List(kObjectsList_ProjectForms);
    VTree* list = shared->GetTree();
    VString name;
    VTreeItem* item = inFormID != 0 && forms->GetFormNameFromID(inFormID, name)
                          ? objlist::FindItem(list, nullptr, inFormID, false)
                          : nullptr;
    if (item != nullptr)
        _UpdateFormsTreeItem(item, nullptr, forms);
    else
        _UpdateFormsTree(list, nullptr, forms);
    // Needed on both paths: a refreshed row may carry a new name, and the synchronisation by name
    // sorts only when it adds something.
    list->SortChildren(true);
    shared->Changed();
}

// Refreshes the one row of a form. False means that the row was not found, which callers take as
// the sign to synchronise the table's forms; a row that is found gives true even if its text could
// not be read again.
bool VObjectsLists::_UpdateFormItemStep(VTree* inList, VDB8ZTableProxy* inTable, int32_t inFormID)
{
    VTreeItem* item = objlist::FindItem(inList, inTable, inFormID, false);
    if (item == nullptr)
        return false;
    VFormList* forms = inTable != nullptr ? fHost->GetTableFormList(inTable) : fHost->GetProjectFormList();
    // When the host gives no list for this table, the list of the table behind the mirror is used.
    if (forms == nullptr && inTable != nullptr)
        forms = RealTable(inTable) != nullptr ? RealTable(inTable)->GetFormList() : nullptr;
    _UpdateFormsTreeItem(item, inTable, forms);
    return true;
}

// Carries a change to one form into both table lists, the project forms list and, if needed, the
// methods page. It serves creation, renaming and deletion alike: whether the ID still has a name
// and whether a row is found decide between refreshing a row and synchronising.
void VObjectsLists::UpdateFormInList(VDB8ZTableProxy* inTable, int32_t inFormID)
{
    if (fHost == nullptr)
        return;
    for (int32_t kind : {int32_t(kObjectsList_TablesForms), int32_t(kObjectsList_TablesFormsMethods)}) {
        SharedTree* shared = List(kind);
        VTree* list = shared->GetTree();
        if (list == nullptr)
            continue;
        // Forms belong to the table behind a mirror, so the ID is looked up there even when a
        // mirror was passed.
        VFormList* forms = inTable != nullptr
                               ? (RealTable(inTable) != nullptr ? RealTable(inTable)->GetFormList() : nullptr)
                               : fHost->GetProjectFormList();
        VString name;
        // An ID that no longer yields a name counts as a deleted form. Its row must then go
        // through the synchronisation, since refreshing a row cannot remove it.
        const bool exists = forms != nullptr && forms->GetFormNameFromID(inFormID, name);
        // A form that went, or a new one that has no item yet: the forms of
        // its table are synchronised anew (a new form would otherwise not
        // show until the table itself changed).
        if (inTable == nullptr && kind == kObjectsList_TablesForms) {
            // A project form's row, at the forms page's top level.
            if (!exists || !_UpdateFormItemStep(list, nullptr, inFormID)) {
                _UpdateFormsTree(list, nullptr, forms);
                // The synchronisation by name sorts only after adding a row, so the order is
                // settled here for the other cases.
                list->SortFirstLevelChildren(true);
            }
        } else if (!exists || !_UpdateFormItemStep(list, inTable, inFormID)) {
            VTreeItem* tableItem = inTable != nullptr ? objlist::FindItem(list, inTable, 0, true) : nullptr;
            _UpdateOtherTableItem(kind, list, tableItem, inTable != nullptr ? inTable->GetDefinitionStamp() : 0, true);
        } else {
            // The same form may have a second row, filed under the master of this table's mirror.
            // That row is refreshed too; the result is ignored because the row need not be there.
            VDB8ZTableProxy* owner =
                inTable != nullptr && inTable->GetMaster() == nullptr && inTable->GetMirror() != nullptr
                    ? inTable->GetMirror()->GetMaster()
                    : nullptr;
            if (owner != nullptr && !owner->IsTrashed())
                (void)_UpdateFormItemStep(list, owner, inFormID);
        }
        // Tied to one of the two kinds so that the project forms list is brought up to date once
        // per call rather than twice.
        if (kind == kObjectsList_TablesForms)
            _UpdateFormInProjectsFormsList(inFormID);
        shared->Changed();
    }
    // The methods page files the forms that have a form method: a form
    // made, renamed or deleted, or whose method came or went, joins,
    // renames or leaves that folder. A form whose row is as it should be
    // (most saves) leaves the folder as it is.
    if (!_FormMethodRowIsCurrent(inTable, inFormID))
        UpdateMethodFolders();
}

// Tells whether the rebuild of the methods page's folders can be spared. True means that the
// form's row agrees with the form: it is present with the right name if there is a form method,
// absent if there is none.
bool VObjectsLists::_FormMethodRowIsCurrent(VDB8ZTableProxy* inTable, int32_t inFormID) const
{
    VTree* list = List(kObjectsList_Methods)->GetTree();
    // While the methods list is not in use there is nothing to bring up to date, so a real ID
    // counts as current. ID 0 names no single form and is reported as not current;
    // UpdateMethodFolders then makes its own check of whether the list is used.
    if (inFormID == 0 || list == nullptr || !IsUsedMethodsListe())
        return inFormID != 0;
    VDB8ZTableProxy* table = RealTable(inTable);
    VFormList* forms = table != nullptr ? fHost->GetTableFormList(table) : fHost->GetProjectFormList();
    VString name;
    const bool named = forms != nullptr && forms->GetFormNameFromID(inFormID, name);
    // The rows of its objects' methods are made again with the folder.
    if (named && !GetObjectMethodNames(table, name).empty())
        return false;
    const bool has = named && HasFormMethod(table, inFormID, name);
    const auto childOf = [](VTree* inList, const void* inObject, int32_t inX) -> const VTreeItem* {
        // Looks at direct children only. A negative inX accepts any X, which is how the table's
        // row is found below; a null list gives null.
        for (size_t i = 0; inList != nullptr && i < inList->GetChildCount(); ++i) {
            const VTreeItem* item = inList->GetChildAt(i);
            if (item->fObject == inObject && (inX < 0 || X(item) == inX))
                return item;
        }
        return nullptr;
    };
    const VTreeItem* row = nullptr;
    for (size_t i = 0; row == nullptr && i < list->GetChildCount(); ++i) {
        const VTreeItem* folder = list->GetChildAt(i);
        // The marker alone would also match the "Triggers" folder, so the title decides. It must
        // stay the same text as the one _UpdateMethodFolders gives the folder.
        if (reinterpret_cast<intptr_t>(folder->fObject) != kFolderMarker ||
            !folder->fText.EqualToStringRaw(VString("Form Methods")))
            continue;
        // A project form's row lies directly in the folder with a null object; a table form's row
        // lies one level deeper, under its table's row.
        if (table == nullptr) {
            row = childOf(folder->GetChildren(), nullptr, inFormID);
        } else if (const VTreeItem* tableRow = childOf(folder->GetChildren(), table, -1)) {
            row = childOf(tableRow->GetChildren(), table, inFormID);
        }
    }
    // Without a row the page is right only if the form has no method. With a row the form must
    // have a method and the same name: after a rename from "Old" to "New" the row still reads
    // "Old", the result is false and the folder is filled again.
    return row == nullptr ? !has : has && row->fText.EqualToStringRaw(name);
}

// ---------------------------------------------------------------------------
// Methods

void VObjectsLists::_UpdateMethodItem(VTreeItem* ioItem, int32_t inMethodID)
{
    // The retained info is adopted, so it is released on return. An ID without an info leaves the
    // row as it was.
    VRefPtr<VMethodInfo> info = AdoptRef(fHost->RetainMethodInfo(inMethodID));
    if (!info)
        return;
    info->GetName(ioItem->fText);
    SetItemIcon(ioItem, info->GetIconID());
}

// Refreshes one method's row if both its info and its row exist, leaving the folders alone. ID 0,
// a deleted method or a new one falls through to the synchronisation of all the project methods
// and of the folders beside them.
void VObjectsLists::_UpdateMethodInMethodsList(int32_t inMethodID)
{
    if (fHost == nullptr)
        return;
    SharedTree* shared = List(kObjectsList_Methods);
    VTree* list = shared->GetTree();
    if (inMethodID != 0) {
        VRefPtr<VMethodInfo> info = AdoptRef(fHost->RetainMethodInfo(inMethodID));
        // The project methods' rows are the top level's without an object
        // (a project form's row in the form methods' folder has none either).
        VTreeItem* item = nullptr;
        for (size_t i = 0; info && item == nullptr && i < list->GetChildCount(); ++i)
            if (list->GetChildAt(i)->fObject == nullptr && X(list->GetChildAt(i)) == inMethodID)
                item = list->GetChildAt(i);
        if (item != nullptr) {
            _UpdateMethodItem(item, inMethodID);
            // A renamed method may belong elsewhere in the order, so even a single refreshed row
            // needs the sort.
            list->SortChildren(true);
            shared->Changed();
            return;
        }
    }
    std::vector<int32_t> ids;
    if (VMethodList* methods = fHost->GetProjectMethodList()) {
        for (VMethodListIterator it(methods); it.GetCurrent() != nullptr; it._Next())
            if (it.GetCurrent()->IsVisible(true))
                ids.push_back(it.GetCurrent()->GetID());
    }
    // The rows are looked up by binary search, and kept follows this sorted order.
    std::sort(ids.begin(), ids.end());
    std::vector<bool> kept(ids.size(), false);
    std::vector<bool> remove(list->GetChildCount(), false);
    for (size_t i = 0; i < list->GetChildCount(); ++i) {
        VTreeItem* item = list->GetChildAt(i);
        if (item->fObject != nullptr)
            continue;   // the database methods' and the triggers' folders, filled below
        auto found = std::lower_bound(ids.begin(), ids.end(), X(item));
        if (found != ids.end() && *found == X(item)) {
            _UpdateMethodItem(item, *found);
            kept[size_t(found - ids.begin())] = true;
        } else {
            remove[i] = true;
        }
    }
    list->RemoveMarkedItems(remove);
    for (size_t i = 0; i < ids.size(); ++i) {
        if (kept[i])
            continue;
        VTreeItem* item = list->NewChild(VString(), 0, nullptr);
        item->fReference = shared->NextItemReference();
        VTreeCustomData::SetCustomDataX(item, ids[i]);
        VTreeCustomData::SetCustomDataXl(item, 0);
        item->fEditable = true;
        _UpdateMethodItem(list->GetChildAt(list->GetChildCount() - 1), ids[i]);
    }
    // Filled before the sort, so that a folder added now also finds its place among the methods.
    _UpdateMethodFolders(list, shared);
    list->SortChildren(true);
    shared->Changed();
}

// Each folder's contents are made from scratch and swapped in, while an existing folder row is
// reused. The folder so keeps its reference number, whereas the rows inside it get new ones at
// each call.
void VObjectsLists::_UpdateMethodFolders(VTree* ioList, SharedTree* ioShared)
{
    // Beside the project methods: a folder of the defined database methods
    // (X their number), one of the tables that have a trigger (X 0) and one
    // of the forms that have a form method, each only while it holds
    // something.
    const auto folderOf = [ioList](intptr_t inMarker, const char* inTitle) -> VTreeItem* {
        for (size_t i = 0; i < ioList->GetChildCount(); ++i)
            if (reinterpret_cast<intptr_t>(ioList->GetChildAt(i)->fObject) == inMarker &&
                ioList->GetChildAt(i)->fText.EqualToStringRaw(VString(inTitle)))
                return ioList->GetChildAt(i);
        return nullptr;
    };
    const auto fill = [&](intptr_t inMarker, const char* inTitle, const std::function<void(VTree*)>& inFill) {
        // The new list is owned here and must be released on both ways out: after it proves empty,
        // and after the folder has taken it as its children.
        VTree* children = _NewTree();
        inFill(children);
        VTreeItem* folder = folderOf(inMarker, inTitle);
        if (!children->HasChildren()) {
            children->Release();
            if (folder != nullptr) {
                std::vector<bool> remove(ioList->GetChildCount(), false);
                // The folder is flagged by its address, since its marker may be shared with
                // another folder that has to stay.
                for (size_t i = 0; i < ioList->GetChildCount(); ++i)
                    remove[i] = ioList->GetChildAt(i) == folder;
                ioList->RemoveMarkedItems(remove);
            }
            return;
        }
        if (folder == nullptr) {
            // Marker and title together identify the folder at the next call. Changing the title
            // here alone would make _FormMethodRowIsCurrent miss the folder.
            folder = ioList->NewChild(VString(inTitle), 0, reinterpret_cast<void*>(inMarker));
            folder->fReference = ioShared->NextItemReference();
            SetItemIcon(folder, objicon::kFolder);
            VTreeCustomData::SetCustomDataX(folder, 0);
            VTreeCustomData::SetCustomDataXl(folder, 0);
        }
        children->SortFirstLevelChildren(true);
        (void)folder->SetChildren(children);
        children->Release();
    };
    fill(kDatabaseMethodsMarker, "Database Methods", [&](VTree* outChildren) {
        // Numbers without a defined method, or without a path name, are passed over. The number
        // itself goes into X, so a row leads back to its method whatever the sort order.
        for (short n = 1; n <= 18; ++n) {
            VString name;
            if (!fHost->IsDatabaseMethodDefined(n) || !VMethodPath::GetDatabaseMethodPathName(n, name))
                continue;
            VTreeItem* item = outChildren->NewChild(name, 0, reinterpret_cast<void*>(kDatabaseMethodsMarker));
            item->fReference = ioShared->NextItemReference();
            SetItemIcon(item, objicon::kMethod);
            VTreeCustomData::SetCustomDataX(item, n);
            VTreeCustomData::SetCustomDataXl(item, 0);
        }
    });
    fill(kFolderMarker, "Triggers", [&](VTree* outChildren) {
        for (short n = 1; n <= fHost->GetLastTableNo(); ++n) {
            VDB8ZTableProxy* table = fHost->GetCritHandle(n);
            // Numbers without a table, deleted tables and sub-table mirrors are left out, so a
            // trigger is listed once, under a table that has no master.
            if (table == nullptr || table->IsTrashed() || table->GetMaster() != nullptr ||
                fHost->GetTriggerMethodID(table) == 0)
                continue;
            VString name;
            VDB8ZTableProxy::GetName(table, name);
            VTreeItem* item = outChildren->NewChild(name, 0, table);
            item->fReference = ioShared->NextItemReference();
            SetItemIcon(item, objicon::kTable);
            VTreeCustomData::SetCustomDataX(item, 0);
            VTreeCustomData::SetCustomDataXl(item, 0);
        }
    });
    // The project forms' rows (no table) and, under a row of each table
    // (its own icon, apart from a trigger's), the table forms' rows; X the
    // form's number.
    fill(kFolderMarker, "Form Methods", [&](VTree* outChildren) {
        // Forms arrive grouped by table, so one open list is enough. For project form P, then A
        // and B of table 1, then C of table 2: P goes straight into the folder, A and B gather in
        // forms, C's arrival files them under table 1's row, and the last closeTable files C.
        VDB8ZTableProxy* current = nullptr;
        VTree* forms = nullptr;
        // A table's row over the rows of its forms, once it has one.
        const auto closeTable = [&] {
            // No list is open before the first table form or after project forms only; no table
            // row is made then.
            if (forms == nullptr)
                return;
            VString name;
            VDB8ZTableProxy::GetName(current, name);
            VTreeItem* item = outChildren->NewChild(name, 0, current);
            item->fReference = ioShared->NextItemReference();
            SetItemIcon(item, objicon::kTableInMethods);
            VTreeCustomData::SetCustomDataX(item, 0);
            VTreeCustomData::SetCustomDataXl(item, 0);
            forms->SortFirstLevelChildren(true);
            (void)item->SetChildren(forms);
            forms->Release();
            // Marks the list as filed, so a second call adds nothing and the next table starts a
            // list of its own.
            forms = nullptr;
        };
        _ForEachFormWithMethod([&](VDB8ZTableProxy* inTable, const VFormInfoMinimal& inForm) {
            if (inTable != current) {
                // Must come before current changes, because closeTable takes the row's name and
                // object from current.
                closeTable();
                current = inTable;
            }
            if (inTable != nullptr && forms == nullptr)
                forms = _NewTree();
            VTreeItem* item = (inTable != nullptr ? forms : outChildren)->NewChild(inForm.fName, 0, inTable);
            item->fReference = ioShared->NextItemReference();
            SetItemIcon(item, objicon::kForm);
            VTreeCustomData::SetCustomDataX(item, inForm.fID);
            VTreeCustomData::SetCustomDataXl(item, 0);
            // Its objects' methods, a row each (X the form's number, Xl its
            // table's, 0 for a project form: the row's object is a marker).
            const std::vector<VString> objects = GetObjectMethodNames(inTable, inForm.fName);
            // The rows hang below the form's row. A form that has object methods but no form
            // method of its own gets here too, as _ForEachFormWithMethod passes both kinds.
            if (!objects.empty()) {
                VTree* methods = _NewTree();
                for (const VString& object : objects) {
                    VTreeItem* row = methods->NewChild(object, 0, reinterpret_cast<void*>(kObjectMethodMarker));
                    row->fReference = ioShared->NextItemReference();
                    SetItemIcon(row, objicon::kMethod);
                    VTreeCustomData::SetCustomDataX(row, inForm.fID);
                    // The marker takes the place of the table in fObject, and form IDs are looked
                    // up per table, so the table's number has to be kept beside the form's.
                    VTreeCustomData::SetCustomDataXl(row, inTable != nullptr ? inTable->GetTableNumber() : 0);
                }
                (void)item->SetChildren(methods);
                methods->Release();
            }
        });
        // The last table has no following form to close it; without this call its forms would not
        // be shown and their list would not be released.
        closeTable();
    });
}

// Passes on the forms that have a form method or at least one object method: the project forms
// first, with a null table, then the tables by number. The forms of one table come in one unbroken
// run, and _UpdateMethodFolders depends on that.
void VObjectsLists::_ForEachFormWithMethod(
    const std::function<void(VDB8ZTableProxy*, const VFormInfoMinimal&)>& inDo) const
{
    if (fHost == nullptr)
        return;
    const auto forms = [&](VDB8ZTableProxy* inTable) {
        VFormList* list = inTable != nullptr ? fHost->GetTableFormList(inTable) : fHost->GetProjectFormList();
        std::vector<VFormInfoMinimal> infos;
        if (list != nullptr)
            list->GetFormInfos(infos, 0);
        for (const VFormInfoMinimal& form : infos)
            if (HasFormMethod(inTable, form.fID, form.fName) || !GetObjectMethodNames(inTable, form.fName).empty())
                inDo(inTable, form);
    };
    forms(nullptr);
    for (short n = 1; n <= fHost->GetLastTableNo(); ++n) {
        VDB8ZTableProxy* table = fHost->GetCritHandle(n);
        // Mirrors of sub-tables have a master and are skipped; so are deleted tables and numbers
        // without a table.
        if (table != nullptr && !table->IsTrashed() && table->GetMaster() == nullptr)
            forms(table);
    }
}

// Gives pairs of table number and form ID, with 0 as the table of a project form: project form 3
// gives (0, 3), form 7 of table 2 gives (2, 7). The order is that of _ForEachFormWithMethod.
std::vector<std::pair<int16_t, int32_t>> VObjectsLists::GetFormsWithMethods() const
{
    std::vector<std::pair<int16_t, int32_t>> found;
    _ForEachFormWithMethod([&](VDB8ZTableProxy* inTable, const VFormInfoMinimal& inForm) {
        found.emplace_back(inTable != nullptr ? inTable->GetTableNumber() : int16_t(0), inForm.fID);
    });
    return found;
}

// Fills the folders again without touching the project methods' own rows. While the methods list
// is not in use nothing is done.
void VObjectsLists::UpdateMethodFolders()
{
    if (fHost == nullptr || !IsUsedMethodsListe())
        return;
    SharedTree* shared = List(kObjectsList_Methods);
    VTree* list = shared->GetTree();
    if (list == nullptr)
        return;
    _UpdateMethodFolders(list, shared);
    list->SortChildren(true);
    shared->Changed();
}

// In a project the answer comes from the disk and depends on the table and the name; otherwise it
// comes from the form's record and depends on the ID. Callers therefore have to pass an ID and a
// name that belong to the same form.
bool VObjectsLists::HasFormMethod(VDB8ZTableProxy* inTable, int32_t inFormID, const VString& inName) const
{
    if (fHost == nullptr)
        return false;
    // A project form's method is the method file beside its form file; a
    // binary form's record names its method.
    if (V8ZProject* project = fHost->IsProject() ? fHost->GetProject() : nullptr) {
        VRefPtr<VFile> file =
            AdoptRef(project->RetainFormFile(inTable != nullptr ? inTable->GetTableNumber() : 0, inName, eCheckExists));
        // Without the form's own file there is no folder to look in, so the form counts as having
        // no method.
        if (!file)
            return false;
        VString posix;
        file->GetPath().GetPosixPath(posix);
        std::error_code error;
        // With an error code passed in, a path that cannot be examined gives false instead of an
        // exception.
        return std::filesystem::is_regular_file(std::filesystem::path(posix.ToStdString()).parent_path() / "method.8zm",
                                                error);
    }
    VFormList* forms = inTable != nullptr ? fHost->GetTableFormList(inTable) : fHost->GetProjectFormList();
    VRefPtr<VFormInfo> info = AdoptRef(forms != nullptr ? forms->RetainFormInfo(inFormID) : nullptr);
    // The info is null when there is no form list or no such form; either way the answer is no.
    return info && info->GetFormMethodID() != 0;
}

// Lists the object methods of a project form from the ObjectMethods folder beside the form file;
// outside a project the result is empty. "Button1.8zm" gives "Button1", while "notes.txt" is
// passed over. The folder is read again at each call, so the names are those on disk at that
// moment.
std::vector<VString> VObjectsLists::GetObjectMethodNames(VDB8ZTableProxy* inTable, const VString& inFormName) const
{
    std::vector<VString> names;
    V8ZProject* project = fHost != nullptr && fHost->IsProject() ? fHost->GetProject() : nullptr;
    if (project == nullptr)
        return names;
    VRefPtr<VFile> file = AdoptRef(
        project->RetainFormFile(inTable != nullptr ? inTable->GetTableNumber() : int16_t(0), inFormName, eCheckExists));
    if (!file)
        return names;
    VString posix;
    file->GetPath().GetPosixPath(posix);
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(posix.ToStdString()).parent_path() / "ObjectMethods";
    // A missing folder sets the error at once and the loop does not start. If reading fails
    // midway, the names found so far are returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".8zm" && it->is_regular_file(error))
            names.push_back(DecodeReservedFileCharacters(VString(it->path().stem().string().c_str())));
    // A directory iterator promises no order, so the names are sorted to give the same sequence
    // each time.
    std::sort(names.begin(), names.end(),
              [](const VString& inA, const VString& inB) { return inA.CompareToString(inB, false) == CR_SMALLER; });
    return names;
}

// ID 0 goes through to both calls and makes each of them bring its whole list up to date.
void VObjectsLists::UpdateProcInList(int32_t inMethodID)
{
    _UpdateMethodInMethodsList(inMethodID);
    _UpdateMethodInRESTMethodsList(inMethodID);
}

// ---------------------------------------------------------------------------
// REST

bool VObjectsLists::_AddRESTTable(VDB8ZTableProxy* inTable)
{
    // Adds a row for the table, with its REST methods below it if it has some. True means that a
    // row was added, even one without methods, and tells the caller to sort; a table that is null,
    // deleted or not exposed gives false and adds nothing.
    if (inTable == nullptr || inTable->IsTrashed() || !VDB8ZTableProxy::IsExposedWithREST(inTable))
        return false;
    VTree* list = List(kObjectsList_REST)->GetTree();
    VString name;
    VDB8ZTableProxy::GetName(inTable, name);
    VTreeItem* item = list->NewChild(name, 0, inTable);
    SetItemIcon(item, objicon::kTable);
    VTreeCustomData::SetCustomDataX(item, 1);
    // The table's own database supplies the methods; the host stands in when the table has none.
    V8ZDatabase* database = inTable->GetDatabase() != nullptr ? inTable->GetDatabase() : fHost;
    VMethodList* methods = database != nullptr ? database->GetProjectMethodList() : nullptr;
    if (methods == nullptr)
        return true;
    std::vector<VMethodInfo*> infos;
    methods->GetRESTMethods(inTable->GetTableNumber(), infos);
    if (infos.empty())
        return true;
    VTree* sub = new VTree(fListsDatabase);
    for (VMethodInfo* info : infos) {
        VString methodName;
        info->GetName(methodName);
        VTreeItem* method = sub->NewChild(methodName, 0, nullptr);
        SetItemIcon(method, info->GetIconID());
        VTreeCustomData::SetCustomDataX(method, info->GetID());
        // GetRESTMethods hands over a reference with each pointer, given back here once name, icon
        // and ID have been read.
        info->Release();
    }
    // The table's row is still the last one, since the loop adds only to sub.
    item = &list->GetItems().back();
    (void)item->SetChildren(sub);
    sub->Release();
    return true;
}

// ID 0 empties the list and fills it again from the tables. For a single method, its row is
// renamed if it is under the right table, and otherwise taken out and added where it belongs.
// Moving method 12 from table 3 to table 5 erases it under 3 and adds it under 5.
void VObjectsLists::_UpdateMethodInRESTMethodsList(int32_t inMethodID)
{
    if (fHost == nullptr)
        return;
    VTree* list = List(kObjectsList_REST)->GetTree();
    if (inMethodID == 0) {
        list->MakeEmpty();
        bool added = false;
        // The call stands left of the ||, so it runs for each table; the other way round it would
        // stop after the first row added.
        for (short n = 1; n <= fHost->GetLastTableNo(); ++n)
            added = _AddRESTTable(fHost->GetCritHandle(n)) || added;
        if (added)
            list->SortChildren(true);
        return;
    }
    VRefPtr<VMethodInfo> info = AdoptRef(fHost->RetainMethodInfo(inMethodID));
    if (!info)
        return;
    // Table 0 stands for a method without a REST mode. It equals no listed table's number, so such
    // a method's row is erased below and not added again.
    const short restTable = info->GetRESTMode() != eMethodREST_None ? info->GetRESTTable() : 0;
    VString name;
    info->GetName(name);
    for (VTreeItem& tableItem : list->GetItems()) {
        VTree* sub = tableItem.fSublist;
        if (sub == nullptr)
            continue;
        auto* table = static_cast<VDB8ZTableProxy*>(tableItem.fObject);
        VTreeItems& methods = sub->GetItems();
        for (size_t i = 0; i < methods.size(); ++i) {
            if (X(&methods[i]) != inMethodID)
                continue;
            // The row is already where it belongs, so a new name and a sort finish the work, and
            // returning here keeps it from being added a second time.
            if (table != nullptr && table->GetTableNumber() == restTable) {
                methods[i].fText = name;
                sub->SortFirstLevelChildren(true);
                return;
            }
            // The erase goes straight to the vector, past the tree's own calls, so the tree is
            // told of the change on the next line. The loop over this vector is left at once, as
            // the later rows have moved up.
            methods.erase(methods.begin() + long(i));
            sub->SourceModified(nullptr, kTreeMod_PropertiesChanged);
            break;
        }
    }
    if (restTable == 0)
        return;
    for (VTreeItem& tableItem : list->GetItems()) {
        auto* table = static_cast<VDB8ZTableProxy*>(tableItem.fObject);
        if (table == nullptr || table->GetTableNumber() != restTable)
            continue;
        // The table's row may have no sub-list yet, as _AddRESTTable makes none for a table
        // without REST methods.
        VTree* sub = MakeSubList(&tableItem, fListsDatabase);
        VTreeItem* method = sub->NewChild(name, 0, nullptr);
        SetItemIcon(method, info->GetIconID());
        VTreeCustomData::SetCustomDataX(method, inMethodID);
        sub->SortFirstLevelChildren(true);
        return;
    }
    // The table has no row yet. The new row brings the table's REST methods with it, so the method
    // is not added separately here.
    if (_AddRESTTable(fHost->GetCritHandle(restTable)))
        list->SortChildren(true);
}

// With a table, only that table's row is checked, renamed, removed or added. With null, the whole
// list is compared with the host's tables. The method rows under a table that stays are not
// touched.
void VObjectsLists::_UpdateTableInRESTMethodsList(VDB8ZTableProxy* inTable)
{
    if (fHost == nullptr)
        return;
    VTree* list = List(kObjectsList_REST)->GetTree();
    bool sort = false;
    auto keep = [&](VTreeItem& ioItem, VDB8ZTableProxy* inMirror) {
        // Decides whether a row stays, and on the way corrects its name. A changed name asks for a
        // sort, an unchanged one does not.
        if (inMirror == nullptr || inMirror->IsTrashed() || !VDB8ZTableProxy::IsExposedWithREST(inMirror))
            return false;
        VString name;
        VDB8ZTableProxy::GetName(inMirror, name);
        if (!name.EqualToStringRaw(ioItem.fText)) {
            ioItem.fText = name;
            sort = true;
        }
        return true;
    };
    std::vector<bool> remove(list->GetChildCount(), false);
    if (inTable != nullptr) {
        bool found = false;
        for (size_t i = 0; i < list->GetChildCount(); ++i) {
            VTreeItem* item = list->GetChildAt(i);
            if (item->fObject != inTable)
                continue;
            found = true;
            remove[i] = !keep(*item, inTable);
            break;
        }
        list->RemoveMarkedItems(remove);
        // The call comes first in the ||, so the table is added even if sort is already true.
        if (!found)
            sort = _AddRESTTable(inTable) || sort;
    } else {
        std::set<const void*> kept;
        for (size_t i = 0; i < list->GetChildCount(); ++i) {
            VTreeItem* item = list->GetChildAt(i);
            auto* mirror = static_cast<VDB8ZTableProxy*>(item->fObject);
            // The row's table counts as existing only if its number still leads to the same
            // object; a number now held by another table means that the row goes.
            const bool exists = mirror != nullptr && fHost->GetCritHandle(mirror->GetTableNumber()) == mirror;
            // The existence test comes first, so keep does not rename a row that is about to be
            // removed.
            remove[i] = !(exists && keep(*item, mirror));
            if (!remove[i])
                kept.insert(mirror);
        }
        list->RemoveMarkedItems(remove);
        for (short n = 1; n <= fHost->GetLastTableNo(); ++n) {
            VDB8ZTableProxy* table = fHost->GetCritHandle(n);
            // Tables whose rows were just removed are offered again too, but _AddRESTTable turns
            // down those that are deleted or not exposed.
            if (table != nullptr && kept.count(table) == 0)
                sort = _AddRESTTable(table) || sort;
        }
    }
    // A removal leaves the order intact, so the sort is kept for added or renamed rows.
    if (sort)
        list->SortChildren(true);
}

// ---------------------------------------------------------------------------
// Choice lists, menu bars, picture library

void VObjectsLists::BuildEnumsListe()
{
    // The counter is reset before the host is checked, so the numbering starts over even when
    // there is no database. Rows are appended without a comparison with those already in the list.
    SharedTree* shared = List(kObjectsList_Enums);
    shared->ResetItemCounter();
    if (fHost == nullptr)
        return;
    VTree* list = shared->GetTree();
    VRefPtr<VEnumManager> manager = AdoptRef(VEnumManager::RetainManager(fHost));
    if (!manager)
        return;
    for (VEnumIterator it(fHost); it.IsValid(); it.Next()) {
        VString name;
        // A number for which the manager finds no name gets no row.
        if (!manager->FindByID(it.GetNumber(), name))
            continue;
        VTreeItem* item = list->NewChild(name, 0, nullptr);
        item->fReference = shared->NextItemReference();
        SetItemIcon(item, objicon::kChoiceList);
        item->fEditable = true;
        VTreeCustomData::SetCustomDataX(item, it.GetNumber());
        VTreeCustomData::SetCustomDataXl(item, 0);
    }
    list->SortChildren(true);
}

void VObjectsLists::BuildMenusListe()
{
    SharedTree* shared = List(kObjectsList_MenuBars);
    shared->ResetItemCounter();
    if (fHost == nullptr)
        return;
    VRefPtr<VMenuList> menus = AdoptRef(VMenuList::RetainMenuList(fHost));
    if (!menus)
        return;
    VTree* list = shared->GetTree();
    const std::vector<VString> bars = menus->GetMenuBarReferences();
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    for (size_t i = 0; i < bars.size(); ++i) {
        VString name;
        // The name stays empty when there is no manager or no menu for the reference. The row is
        // added all the same, so each bar in the menu list has one.
        if (manager != nullptr) {
            VRefPtr<VTreeMenu> menu = AdoptRef(manager->GetVTreeMenu(bars[i]));
            if (menu)
                name = menu->GetMenuDistantName();
        }
        // The position counts from 1 and is taken before the sort, so the third bar keeps 3
        // wherever its name places it. fObject holds the same number and is not an address.
        const int32_t position = int32_t(i + 1);
        VTreeItem* item = list->NewChild(name, 0, reinterpret_cast<void*>(intptr_t(position)));
        item->fReference = shared->NextItemReference();
        SetItemIcon(item, objicon::kMenuBar);
        item->fEditable = true;
        VTreeCustomData::SetCustomDataX(item, position);
        VTreeCustomData::SetCustomDataXl(item, 0);
    }
    list->SortChildren(true);
}

void VObjectsLists::BuildPictsListe()
{
    SharedTree* shared = List(kObjectsList_Pictures);
    shared->ResetItemCounter();
    if (fHost == nullptr)
        return;
    VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fHost));
    VPictureLibrary* library = manager ? manager->GetPictureLibrary() : nullptr;
    if (library == nullptr)
        return;
    VTree* list = shared->GetTree();
    const bool locked = library->IsPictureLibraryLocked();
    const std::vector<VRefPtr<VPictureLibraryEntry>> entries = library->GetEntryList();
    for (size_t p = 0; p < entries.size(); ++p) {
        // Empty entries are skipped but still counted by p. If the second of three is empty, the
        // rows get X 0 and 2, so X remains the index into the library's entry list.
        const VPictureLibraryEntry* entry = entries[p].Get();
        if (entry == nullptr)
            continue;
        // fObject carries the picture's ID as a number, not an address; the same ID is shown as
        // the row's additional text.
        VTreeItem* item = list->NewChild(entry->GetName(), 0, reinterpret_cast<void*>(intptr_t(entry->GetID())));
        item->fReference = shared->NextItemReference();
        SetItemIcon(item, objicon::kPicture);
        objlist::SetItemAdditionalText(item, VString(std::to_string(entry->GetID())));
        VTreeCustomData::SetCustomDataX(item, int32_t(p));
        VTreeCustomData::SetCustomDataXl(item, 0);
        // In a locked library the rows are listed but not marked editable.
        item->fEditable = !locked;
    }
    list->SortChildren(true);
}

}   // namespace ovak
