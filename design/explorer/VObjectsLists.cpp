// The shared design-object lists: the object and its lists, the icons, and
// the synchronisation of the table lists (tables and fields, tables and
// forms, tables forms and methods, triggers) by stamps and present bits.
// The forms, methods, REST and catalogue lists are in
// VObjectsListsObjects.cpp.
#include "design/explorer/detail/VObjectsLists.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <iterator>
#include <string>

#include "database/V8ZDatabase.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDB8ZTableProxy.h"
#include "pictures/V8ZPictureProxy.h"

namespace ovak {

namespace {

// Owned here: Create sets it and Destroy deletes it. It is null before the first Create and after
// Destroy, so callers of Get must expect null.
VObjectsLists* sObjectsLists = nullptr;

// The field kinds with a picture and the picture's number.
struct FieldKindPicture {
    // The value GetFieldKind returns for a field; it becomes the key of fFieldKindPictures.
    unsigned char fKind;
    // The number in the file name: 13 is read from Images/StructureEditor/Field_13.png.
    int fPicture;
};
// Kinds may share a picture (0 and 24 both use 1, 3 and 10 both use 12). A kind without an entry,
// such as 5, has no picture, and GetFieldKindPicture answers null for it.
constexpr FieldKindPicture kFieldKindPictures[] = {
    {0, 1},   {1, 9},  {2, 2},  {3, 12}, {4, 3},   {6, 5},  {7, 13},  {8, 6},   {9, 7},
    {10, 12}, {11, 4}, {24, 1}, {25, 8}, {30, 11}, {33, 2}, {35, 10}, {38, 14},
};
// A field of this kind is a row with rows of its own; _UpdateFieldItem gives it another object and
// another X than a plain field.
constexpr unsigned char kSubTableKind = 7;

// Custom-data key of the definition stamp a row was last updated with.
constexpr const char* kStampKey = "stamp";
constexpr const char* kAdditionalTextKey = "additionalText";

// Never returns null: an empty folder, a file that does not open and an empty file all give an
// empty picture, so callers may dereference the result.
std::shared_ptr<const VPicture> ReadPictureFile(const VFilePath& inFolder, const std::string& inRelative)
{
    auto picture = std::make_shared<VPicture>();
    if (inFolder.IsEmpty())
        return picture;
    // The relative path is appended to the folder path as it is, so the folder must be in folder
    // form; the VObjectsLists constructor calls ToFolder for this.
    std::ifstream in(inFolder.GetPath().ToStdString() + inRelative, std::ios::binary);
    if (!in)
        return picture;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty())
        (void)picture->FromPtr(bytes.data(), VSize(bytes.size()), VString("image/png"));
    return picture;
}

// Recognised by having a mirror but no master. Null is accepted and answers false, so callers need
// not test the table first.
bool IsTableBehindSubTable(const VDB8ZTableProxy* inTable)
{
    return inTable != nullptr && inTable->GetMaster() == nullptr && inTable->GetMirror() != nullptr;
}

// The owner table of the table behind a sub-table field.
VDB8ZTableProxy* OwnerOf(const VDB8ZTableProxy* inTable)
{
    return IsTableBehindSubTable(inTable) ? inTable->GetMirror()->GetMaster() : nullptr;
}

// Table numbers start at 1 and the vector at 0: with three stamps, table 3 reads index 2 and table
// 4 answers 0. The callers treat 0 as "no such table".
int32_t TableStamp(const std::vector<int32_t>& inStamps, short inTable)
{
    return inTable >= 1 && size_t(inTable) <= inStamps.size() ? inStamps[size_t(inTable) - 1] : 0;
}

// Gives one stamp per table number, table n at index n - 1. The host must not be null; both
// callers return early without one.
void ReadTableStamps(V8ZDatabase* inHost, std::vector<int32_t>& outStamps)
{
    outStamps.clear();
    if (auto* engine = dynamic_cast<V8ZDatabase_engine*>(inHost)) {
        engine->GetTablesStamps(outStamps);
        return;
    }
    // A missing table still takes its place with 0. Skipping it would shift the stamps of the
    // tables after it.
    for (short n = 1; n <= inHost->GetLastTableNo(); ++n) {
        VDB8ZTableProxy* table = inHost->GetCritHandle(n);
        outStamps.push_back(table != nullptr ? table->GetDefinitionStamp() : 0);
    }
}

// Sorts one level of a list by text unless it is in order already: the
// levels below are sorted when they are updated, so an update that changed
// one table does not sort the whole structure again.
void SortLevel(VTree* ioList)
{
    const VTreeItems& items = static_cast<const VTree*>(ioList)->GetItems();
    for (size_t i = 1; i < items.size(); ++i) {
        // One neighbouring pair out of order is enough to sort the level: in A, C, B the test
        // succeeds at B. Equal texts do not cause a sort.
        if (items[i].fText.CompareToString(items[i - 1].fText, false) == CR_SMALLER) {
            ioList->SortFirstLevelChildren(true);
            return;
        }
    }
}

void SetExtra(VTreeItem* ioItem, int32_t inX)
{
    VTreeCustomData::SetCustomDataX(ioItem, inX);
    VTreeCustomData::SetCustomDataXl(ioItem, 0);
}

}   // namespace

// ---------------------------------------------------------------------------
// Item helpers

namespace objlist {

int32_t GetItemStamp(const VTreeItem* inItem) { return VTreeCustomData::GetCustomDataLong(inItem, kStampKey); }

// Once the stamp is stored, later unforced updates skip the row until the table's stamp differs,
// so set it only where the row is brought up to date too.
void SetItemStamp(VTreeItem* inItem, int32_t inStamp)
{
    VTreeCustomData::SetCustomDataLong(inItem, kStampKey, inStamp);
}

// Reads without creating custom data; a null item or one without the entry's bag gives an empty
// string.
VString GetItemAdditionalText(const VTreeItem* inItem)
{
    VString text;
    if (inItem != nullptr && inItem->GetCustomData() != nullptr)
        (void)inItem->GetCustomData()->GetString(VValueBag::StKey(kAdditionalTextKey), text);
    return text;
}

void SetItemAdditionalText(VTreeItem* inItem, const VString& inText)
{
    if (inItem != nullptr)
        (void)inItem->GetOrCreateCustomData()->SetString(VValueBag::StKey(kAdditionalTextKey), inText);
}

// Finds a row by its object and X. A plain field's row carries its table as object and the field
// number as X, while a table's row has X 0, so searching a table with X 0 passes over its plain
// fields. With inAnyX the object alone decides. outList receives the list that holds the row and
// is left untouched when nothing is found.
VTreeItem* FindItem(VTree* inList, const void* inObject, int32_t inX, bool inAnyX, VTree** outList)
{
    if (inList == nullptr)
        return nullptr;
    // Walked with an explicit stack: lists may nest deeply.
    std::vector<VTree*> pending{inList};
    while (!pending.empty()) {
        VTree* list = pending.back();
        pending.pop_back();
        // All rows of a list are compared before its sublists, so a table's row at the top level
        // is found before a nested row with the same object.
        for (VTreeItem& item : list->GetItems()) {
            if (item.fObject == inObject && (inAnyX || VTreeCustomData::GetCustomDataX(&item) == inX)) {
                if (outList != nullptr)
                    *outList = list;
                return &item;
            }
        }
        // The stack gives back the last list pushed, so pushing in reverse makes the first row's
        // sublist the next one searched.
        VTreeItemReverseIterator items(list);
        while (const VTreeItem* item = items.Next())
            if (item->fSublist != nullptr)
                pending.push_back(item->fSublist);
    }
    return nullptr;
}

}   // namespace objlist

// ---------------------------------------------------------------------------
// SharedTree

SharedTree::SharedTree(int32_t inKind, V8ZDatabase* inListsDatabase) : fTree(new VTree(inListsDatabase)), fKind(inKind)
{}

// Others may have retained the tree, as callers of GetTablesFieldsTree do. Emptying it first
// leaves them an empty tree rather than rows whose tables may be gone.
SharedTree::~SharedTree()
{
    fTree->MakeEmpty();
    fTree->Release();
}

// ---------------------------------------------------------------------------
// The object

VObjectsLists* VObjectsLists::Get() { return sObjectsLists; }

// Replaces an existing object: pointers obtained from Get before this call are no longer valid
// after it.
VObjectsLists* VObjectsLists::Create(V8ZDatabase* inHost, V8ZDatabase* inListsDatabase,
                                     const VFilePath& inResourcesFolder)
{
    Destroy();
    sObjectsLists = new VObjectsLists(inHost, inListsDatabase, inResourcesFolder);
    return sObjectsLists;
}

void VObjectsLists::Destroy()
{
    // The global is cleared before the delete, so that Get answers null, not a half-destroyed
    // object, to code reached from the destructor.
    VObjectsLists* lists = sObjectsLists;
    sObjectsLists = nullptr;
    delete lists;
}

VObjectsLists::VObjectsLists(V8ZDatabase* inHost, V8ZDatabase* inListsDatabase, const VFilePath& inResourcesFolder)
    : fHost(inHost), fListsDatabase(inListsDatabase), fResources(inResourcesFolder)
{
    if (!fResources.IsEmpty())
        fResources.ToFolder();
    // Kinds without a list of their own (8, 11, 13, 14 and the four last)
    // keep an empty list of kind 0.
    for (int i = 0; i < kListCount; ++i) {
        // Slot i holds kind i + 1, the counterpart of the inKind - 1 in GetSharedTree.
        const int kind = i + 1;
        const bool known = kind <= 7 || kind == 9 || kind == 10 || kind == 12 || kind == 15;
        fLists[i] = std::make_unique<SharedTree>(known ? kind : 0, fListsDatabase);
    }
    for (const FieldKindPicture& entry : kFieldKindPictures) {
        const VString url("file:Images/StructureEditor/Field_" + std::to_string(entry.fPicture) + ".png");
        // A picture that gives no proxy is skipped and leaves its kind without an entry, the same
        // as a kind missing from the table.
        VRefPtr<V8ZPictureProxy> proxy = AdoptRef(V8ZPictureProxy::CreateFromResourcesFolder(fResources, url));
        if (!proxy)
            continue;
        (void)proxy->Synchronize();
        fFieldKindPictures[entry.fKind] = std::make_shared<VPicture>(proxy->GetPicture());
    }
}

VObjectsLists::~VObjectsLists() = default;

SharedTree* VObjectsLists::GetSharedTree(int32_t inKind) const
{
    return inKind >= 1 && inKind <= kListCount ? fLists[inKind - 1].get() : nullptr;
}

// Only counts a user: it neither fills the list nor retains its tree. The count matters to
// ReBuildListe, which passes over lists with a count of 0. A number out of range is ignored.
void VObjectsLists::UseList(int32_t inKind)
{
    if (SharedTree* list = GetSharedTree(inKind))
        list->IncrementUseCount();
}

VTree* VObjectsLists::GetTablesFieldsTree()
{
    SharedTree* list = List(kObjectsList_TablesFields);
    // Filled on first use only; while the count is above 0 the update calls keep the list current.
    if (list->GetUseCount() == 0)
        _UpdateTableInTablesList(nullptr);
    list->IncrementUseCount();
    // The caller gets a reference of its own and has to release it.
    list->GetTree()->Retain();
    return list->GetTree();
}

// The fields tree of one table by its number, or null when none was registered. Unlike
// GetTablesFieldsTree it adds no reference for the caller.
VTree* VObjectsLists::GetTableFieldsTree(short inTable) const
{
    return inTable >= 1 && size_t(inTable) <= fTableFields.size() ? fTableFields[size_t(inTable) - 1].Get() : nullptr;
}

void VObjectsLists::addarraytree(short inTable, VTree* inTree)
{
    if (inTable < 1)
        return;
    // The vector grows to reach the number: table 5 in an empty vector makes five slots, the first
    // four null.
    if (fTableFields.size() < size_t(inTable))
        fTableFields.resize(size_t(inTable));
    fTableFields[size_t(inTable) - 1] = inTree;
}

// The new tree belongs to the caller. The update methods pass it to SetChildren and then release
// their own reference, which leaves the row holding it.
VTree* VObjectsLists::_NewTree() const { return new VTree(fListsDatabase); }

// ---------------------------------------------------------------------------
// Icons

std::shared_ptr<const VPicture> VObjectsLists::GetIconPicture(int32_t inIcon)
{
    // Rows with the same icon number share one picture through this cache.
    auto found = fIcons.find(inIcon);
    if (found != fIcons.end())
        return found->second;
    // A file that does not load is cached empty, so it is not looked for
    // again.
    auto picture = ReadPictureFile(fResources, "Images/ObjectIcons/Icon_" + std::to_string(inIcon) + ".png");
    fIcons[inIcon] = picture;
    return picture;
}

// Returns a new proxy that the caller takes over. The picture can be dereferenced unchecked
// because the cache never holds a null pointer.
V8ZPictureProxy* VObjectsLists::CreateIconPictureProxy(int32_t inIcon)
{
    std::shared_ptr<const VPicture> picture = GetIconPicture(inIcon);
    return new V8ZPictureProxy(*picture, nullptr, inIcon);
}

void VObjectsLists::SetItemIcon(VTreeItem* ioItem, int32_t inIcon)
{
    if (ioItem == nullptr)
        return;
    ioItem->fIconPicture = GetIconPicture(inIcon);
    // The number is more than decoration: the table lists tell project form rows from table rows
    // by comparing fPictureIcon with kForm.
    ioItem->fPictureIcon = inIcon;
}

// Can be called without a lists object; the answer is then null, as it is for a kind without a
// picture.
V8ZPictureProxy* VObjectsLists::CreatePictureProxyIconFromFieldType(unsigned char inKind)
{
    return sObjectsLists != nullptr ? sObjectsLists->_CreatePictureProxyIconFromFieldType(inKind) : nullptr;
}

V8ZPictureProxy* VObjectsLists::_CreatePictureProxyIconFromFieldType(unsigned char inKind) const
{
    std::shared_ptr<const VPicture> picture = GetFieldKindPicture(inKind);
    return picture ? new V8ZPictureProxy(*picture, nullptr, 0) : nullptr;
}

std::shared_ptr<const VPicture> VObjectsLists::GetFieldKindPicture(unsigned char inKind) const
{
    auto found = fFieldKindPictures.find(inKind);
    return found != fFieldKindPictures.end() ? found->second : nullptr;
}

// ---------------------------------------------------------------------------
// Tables and fields

void VObjectsLists::_UpdateTableInTablesList(VDB8ZTableProxy* inTable)
{
    // A table that has a row and is not in the trash gets just that row updated. Null, a trashed
    // table or one not listed yet leads to the full pass: update or mark the existing rows, remove
    // the marked ones, add the missing tables, sort.
    SharedTree* shared = List(kObjectsList_TablesFields);
    VTree* list = shared->GetTree();
    if (list == nullptr || fHost == nullptr)
        return;
    if (inTable != nullptr) {
        // X 0 is required because plain field rows also have the table as their object.
        VTreeItem* item = objlist::FindItem(list, inTable, 0, false);
        if (item != nullptr && !inTable->IsTrashed()) {
            _UpdateTablesListItem(list, item, inTable->GetDefinitionStamp(), false);
            SortLevel(list);
            shared->Changed();
            return;
        }
    }
    std::vector<int32_t> stamps;
    ReadTableStamps(fHost, stamps);
    // Indexed by table number, hence one slot more than there are stamps; slot 0 is unused. The
    // remove vector below is indexed by row position instead.
    std::vector<bool> present(stamps.size() + 1, false);
    std::vector<bool> remove(list->GetChildCount(), false);
    for (size_t i = 0; i < list->GetChildCount(); ++i) {
        VTreeItem* item = list->GetChildAt(i);
        if (item->fPictureIcon == objicon::kForm)
            continue;   // a project form's row, synchronised below
        auto* mirror = static_cast<VDB8ZTableProxy*>(item->fObject);
        const short n = mirror != nullptr ? mirror->GetTableNumber() : 0;
        const int32_t s = TableStamp(stamps, n);
        VDB8ZTableProxy* current = mirror != nullptr ? fHost->GetCritHandle(n) : nullptr;
        if (s == 0 || mirror == nullptr || mirror->IsTrashed()) {
            // The row is going away, but updating it with stamp 0 also refreshes the owner's row
            // through _RefreshOwnerItem, so the owner's fields follow the change.
            if (IsTableBehindSubTable(mirror))
                _UpdateTablesListItem(list, item, 0, false);
            item = list->GetChildAt(i);
            remove[i] = true;
            // If the number now belongs to another table, it stays unmarked and the loop below can
            // add a new row for that table.
            if (n >= 1 && size_t(n) < present.size())
                present[size_t(n)] = mirror == current && mirror != nullptr;
            continue;
        }
        // The same number is now served by another proxy. The row takes it over and is forced,
        // since the new table's stamp may happen to equal the stored one.
        const bool replaced = mirror != current && current != nullptr;
        if (replaced)
            item->fObject = current;
        _UpdateTablesListItem(list, item, s, replaced);
        if (size_t(n) < present.size())
            present[size_t(n)] = true;
    }
    // Removed in one go after the loop, because the marks are row positions and an earlier removal
    // would shift them.
    list->RemoveMarkedItems(remove);
    for (size_t n = 1; n < present.size(); ++n) {
        // With stamps 4, 0, 7 and only table 1 listed, table 2 is skipped for its 0 and table 3
        // gets a row.
        const int32_t s = stamps[n - 1];
        if (s == 0 || present[n])
            continue;
        VDB8ZTableProxy* table = fHost->GetCritHandle(short(n));
        if (table == nullptr || table->IsTrashed())
            continue;
        VString name;
        VDB8ZTableProxy::GetName(table, name);
        VTreeItem* item = list->NewChild(name, 0, table);
        item->fReference = shared->NextItemReference();
        SetItemIcon(item, objicon::kTable);
        item->fEditable = true;
        SetExtra(item, 0);
        VTree* fields = _NewTree();
        (void)item->SetChildren(fields);
        fields->Release();
        // The new row is the last one until SortLevel runs, so its position has to be used before
        // the sort. The fields tree is registered by table number, which sorting does not affect.
        const size_t at = list->GetChildCount() - 1;
        _UpdateTablesListItem(list, list->GetChildAt(at), s, false);
        addarraytree(short(n), list->GetChildAt(at)->fSublist);
    }
    SortLevel(list);
    shared->Changed();
}

void VObjectsLists::_UpdateTablesListItem(VTree* inList, VTreeItem* ioItem, int32_t inStamp, bool inForce)
{
    if (ioItem == nullptr)
        return;
    // An equal stamp means the row is up to date, and its whole field list is left alone unless
    // forced.
    if (objlist::GetItemStamp(ioItem) == inStamp && !inForce)
        return;
    auto* table = static_cast<VDB8ZTableProxy*>(ioItem->fObject);
    VDB8ZTableProxy::GetName(table, ioItem->fText);
    objlist::SetItemStamp(ioItem, inStamp);
    if (ioItem->fSublist == nullptr) {
        VTree* fields = _NewTree();
        (void)ioItem->SetChildren(fields);
        fields->Release();
    }
    _UpdateTableFieldsTree(ioItem->fSublist, table);
    // Without the list the owner's row cannot be looked up, so the update ends with this table.
    if (inList == nullptr)
        return;
    _RefreshOwnerItem(kObjectsList_TablesFields, inList, table);
}

VTreeItem* VObjectsLists::_RefreshOwnerItem(int32_t inKind, VTree* inList, VDB8ZTableProxy* inTable)
{
    // For a table behind a sub-table field, brings its owner's row up to date as well. The owner's
    // update calls this method again, so the refresh climbs until a table has no owner, or the
    // owner is trashed or not listed. Returns the owner's row, or null.
    VDB8ZTableProxy* owner = OwnerOf(inTable);
    if (owner == nullptr || owner->IsTrashed())
        return nullptr;
    VTreeItem* ownerItem = objlist::FindItem(inList, owner, 0, true);
    if (ownerItem == nullptr)
        return nullptr;
    // Forced, because a change in the sub-table may leave the owner's own stamp as it was and the
    // update would otherwise be skipped.
    if (inKind == kObjectsList_TablesFields)
        _UpdateTablesListItem(inList, ownerItem, owner->GetDefinitionStamp(), true);
    else
        _UpdateOtherTableItem(inKind, inList, ownerItem, owner->GetDefinitionStamp(), true);
    return ownerItem;
}

void VObjectsLists::_UpdateTableFieldsTree(VTree* inList, VDB8ZTableProxy* inTable)
{
    if (inList == nullptr || inTable == nullptr)
        return;
    std::vector<int> stamps;
    // Field n has its stamp at index n - 1. The stamps only tell whether a field exists (not 0);
    // they are not compared with earlier values, so each existing field row is refreshed on every
    // call.
    inTable->GetFieldsStamps(stamps);
    std::vector<bool> present(stamps.size() + 1, false);
    std::vector<bool> remove(inList->GetChildCount(), false);
    for (size_t i = 0; i < inList->GetChildCount(); ++i) {
        VTreeItem* item = inList->GetChildAt(i);
        int32_t field = VTreeCustomData::GetCustomDataX(item);
        // X 0 marks a sub-table row, which does not store its field number; the number is looked
        // up from the sub-table it holds.
        if (field == 0)
            field = inTable->FindSubTable(static_cast<VDB8ZTableProxy*>(item->fObject));
        const int32_t s = field >= 1 && size_t(field) <= stamps.size() ? stamps[size_t(field) - 1] : 0;
        if (item->fObject != nullptr) {
            if (s != 0)
                _UpdateFieldItem(item, inTable, short(field));
            else
                remove[i] = true;
        }
        if (field >= 1 && size_t(field) < present.size())
            present[size_t(field)] = true;
    }
    inList->RemoveMarkedItems(remove);
    // Field rows draw their references from the same counter as the table rows, since they belong
    // to the same list.
    SharedTree* counter = List(kObjectsList_TablesFields);
    for (size_t n = 1; n < present.size(); ++n) {
        if (present[n] || stamps[n - 1] == 0)
            continue;
        // Created blank: _UpdateFieldItem fills in the name, object, X and icon.
        VTreeItem* item = inList->NewChild(VString(), 0, nullptr);
        item->fReference = counter->NextItemReference();
        item->fEditable = true;
        VTreeCustomData::SetCustomDataXl(item, 0);
        _UpdateFieldItem(inList->GetChildAt(inList->GetChildCount() - 1), inTable, short(n));
    }
    SortLevel(inList);
}

// Gives the row the shape its kind requires, also when the kind has changed since the last update.
// A sub-table row has the sub-table as object and X 0; any other row has the owning table as
// object and the field number as X. FindItem and _UpdateTableFieldsTree rely on this difference.
void VObjectsLists::_UpdateFieldItem(VTreeItem* ioItem, VDB8ZTableProxy* inTable, short inField)
{
    VDB8ZTableProxy::GetFieldName(inTable, inField, ioItem->fText);
    const unsigned char kind = VDB8ZTableProxy::GetFieldKind(inTable, inField, nullptr, false);
    if (kind == kSubTableKind) {
        VDB8ZTableProxy* sub = inTable->GetSubTable(inField);
        ioItem->fObject = sub;
        VTreeCustomData::SetCustomDataX(ioItem, 0);
        ioItem->fFontStyle = 0;
        if (ioItem->fSublist == nullptr) {
            VTree* fields = _NewTree();
            (void)ioItem->SetChildren(fields);
            fields->Release();
        }
        // A sub-table nests in its owner only, so the recursion is bounded
        // by the structure's depth.
        if (sub != nullptr && sub != inTable)
            _UpdateTableFieldsTree(ioItem->fSublist, sub);
    } else {
        // A field that used to be a sub-table still has the old nested rows. They are dropped, but
        // the empty tree stays and is used again if the field becomes a sub-table once more.
        if (ioItem->fSublist != nullptr && ioItem->fSublist->HasChildren())
            ioItem->fSublist->MakeEmpty();
        ioItem->fObject = inTable;
        VTreeCustomData::SetCustomDataX(ioItem, inField);
        // Style 1 marks a field that is indexed or whose index is pending.
        ioItem->fFontStyle = VDB8ZTableProxy::IsFieldIndexedOrPending(inTable, inField) ? 1 : 0;
    }
    ioItem->fIconPicture = GetFieldKindPicture(kind);
    ioItem->fPictureIcon = 0;
}

// ---------------------------------------------------------------------------
// Tables and forms, tables forms and methods, triggers

void VObjectsLists::_UpdateTableInOtherList(int32_t inKind, VDB8ZTableProxy* inTable, bool inForce)
{
    // Serves the three lists that show tables with forms, with forms and methods, or with
    // triggers. It follows the same course as _UpdateTableInTablesList, but registers no fields
    // trees.
    SharedTree* shared = List(inKind);
    VTree* list = shared->GetTree();
    if (list == nullptr || fHost == nullptr)
        return;
    // Trigger rows have nothing beneath them to refresh, so for that list the force is dropped and
    // the stamps decide.
    const bool forcedKind = inForce && inKind != kObjectsList_Triggers;
    if (inTable != nullptr) {
        VTreeItem* item = objlist::FindItem(list, inTable, 0, false);
        if (item != nullptr && !inTable->IsTrashed()) {
            // This short path touches the one table only; the project form rows are synchronised
            // just in the full pass.
            _UpdateOtherTableItem(inKind, list, item, inTable->GetDefinitionStamp(), forcedKind);
            SortLevel(list);
            shared->Changed();
            return;
        }
    }
    std::vector<int32_t> stamps;
    ReadTableStamps(fHost, stamps);
    std::vector<bool> present(stamps.size() + 1, false);
    std::vector<bool> remove(list->GetChildCount(), false);
    for (size_t i = 0; i < list->GetChildCount(); ++i) {
        VTreeItem* item = list->GetChildAt(i);
        if (item->fPictureIcon == objicon::kForm)
            continue;   // a project form's row, synchronised below
        auto* mirror = static_cast<VDB8ZTableProxy*>(item->fObject);
        const short n = mirror != nullptr ? mirror->GetTableNumber() : 0;
        const int32_t s = TableStamp(stamps, n);
        if (s == 0 || mirror == nullptr || mirror->IsTrashed()) {
            remove[i] = true;
            if (n >= 1 && size_t(n) < present.size())
                present[size_t(n)] = true;
            continue;
        }
        VDB8ZTableProxy* current = fHost->GetCritHandle(n);
        const bool replaced = mirror != current && current != nullptr;
        if (replaced)
            item->fObject = current;
        _UpdateOtherTableItem(inKind, list, item, s, replaced || forcedKind);
        if (size_t(n) < present.size())
            present[size_t(n)] = true;
    }
    list->RemoveMarkedItems(remove);
    for (size_t n = 1; n < present.size(); ++n) {
        const int32_t s = stamps[n - 1];
        if (s == 0 || present[n])
            continue;
        VDB8ZTableProxy* table = fHost->GetCritHandle(short(n));
        if (table == nullptr || table->IsTrashed())
            continue;
        VString name;
        VDB8ZTableProxy::GetName(table, name);
        VTreeItem* item = list->NewChild(name, 0, table);
        item->fReference = shared->NextItemReference();
        SetItemIcon(item, inKind == kObjectsList_TablesFormsMethods ? objicon::kTableInMethods : objicon::kTable);
        // Table names can be edited in the forms lists but not in the triggers list.
        item->fEditable = inKind != kObjectsList_Triggers;
        SetExtra(item, 0);
        _UpdateOtherTableItem(inKind, list, list->GetChildAt(list->GetChildCount() - 1), s, false);
    }
    // The forms page lists the project forms (no table's) beside the tables.
    if (inKind == kObjectsList_TablesForms)
        _UpdateFormsTree(list, nullptr, fHost->GetProjectFormList());
    // Sorted after the project forms are in, so that they take their places by name among the
    // tables.
    SortLevel(list);
    shared->Changed();
}

void VObjectsLists::_UpdateOtherTableItem(int32_t inKind, VTree* inList, VTreeItem* ioItem, int32_t inStamp,
                                          bool inForce)
{
    if (ioItem == nullptr)
        return;
    if (objlist::GetItemStamp(ioItem) == inStamp && !inForce)
        return;
    auto* table = static_cast<VDB8ZTableProxy*>(ioItem->fObject);
    VDB8ZTableProxy::GetName(table, ioItem->fText);
    objlist::SetItemStamp(ioItem, inStamp);
    // A trigger row consists of its name and stamp, so there are no forms to update and no owner
    // to refresh.
    if (inKind == kObjectsList_Triggers)
        return;
    if (ioItem->fSublist == nullptr) {
        VTree* forms = _NewTree();
        (void)ioItem->SetChildren(forms);
        forms->Release();
    }
    _UpdateTableFormsTree(ioItem->fSublist, table);
    if (inList != nullptr)
        _RefreshOwnerItem(inKind, inList, table);
}

// ---------------------------------------------------------------------------
// Rebuild and structure update

void VObjectsLists::ReBuildListe(SharedTree* ioList)
{
    // A list nobody uses is not built.
    if (ioList == nullptr || ioList->GetUseCount() == 0)
        return;
    VTree* list = ioList->GetTree();
    // Emptying the list also discards the stamps kept in its rows, so the update below builds
    // everything anew. The reference counter may restart only because no row is left that holds an
    // old reference.
    list->MakeEmpty();
    list->SourceModified(nullptr, kTreeMod_PropertiesChanged);
    ioList->ResetItemCounter();
    switch (ioList->GetKind()) {
        case kObjectsList_TablesFields:
            // The registered trees belonged to the rows just removed; the update registers the new
            // ones through addarraytree.
            fTableFields.clear();
            _UpdateTableInTablesList(nullptr);
            break;
        case kObjectsList_TablesForms:
        case kObjectsList_TablesFormsMethods:
            _UpdateTableInOtherList(ioList->GetKind(), nullptr, true);
            break;
        case kObjectsList_Triggers:
            _UpdateTableInTriggersList(nullptr);
            break;
        case kObjectsList_Methods:
            _UpdateMethodInMethodsList(0);
            break;
        case kObjectsList_Enums:
            BuildEnumsListe();
            break;
        case kObjectsList_MenuBars:
            BuildMenusListe();
            break;
        case kObjectsList_Pictures:
            BuildPictsListe();
            break;
        case kObjectsList_ProjectForms:
            _UpdateFormInProjectsFormsList(0);
            break;
        case kObjectsList_REST:
            _UpdateMethodInRESTMethodsList(0);
            break;
        default:
            break;
    }
    ioList->Changed();
}

// Despite the name it updates five lists, not one field, and only when the structure stamp has
// moved. A host that is not a V8ZDatabase_engine has no such stamp, and nothing is updated.
void VObjectsLists::UpdateFieldInList(VDB8ZTableProxy* inTable)
{
    auto* engine = dynamic_cast<V8ZDatabase_engine*>(fHost);
    if (engine == nullptr)
        return;
    // Read before the updates: if the structure changes while they run, the stored value is
    // already old and the next call updates again. With 12 stored and 13 read, the lists are
    // updated and 13 is kept; another call at 13 returns at once.
    const int32_t stamp = engine->GetStructureStamp();
    if (stamp == fLastStructureStamp)
        return;
    _UpdateTableInTablesList(inTable);
    _UpdateTableInTablesFormsList(inTable, false);
    _UpdateTableInTablesFormsMethodsList(inTable, false);
    _UpdateTableInTriggersList(inTable);
    _UpdateTableInRESTMethodsList(inTable);
    fLastStructureStamp = stamp;
}

// The number is ignored: the whole list is rebuilt, or nothing happens when the list is not in
// use. UpdateMenusInList works the same way.
void VObjectsLists::UpdateEnumsInList(int32_t) { ReBuildListe(List(kObjectsList_Enums)); }

void VObjectsLists::UpdateMenusInList(short) { ReBuildListe(List(kObjectsList_MenuBars)); }

}   // namespace ovak
