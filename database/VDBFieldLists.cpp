// The field and table lists of the dialogs: the builders of the four kinds
// of list over the table proxies, optionally through the titles of the
// host database's virtual structure, and the graph of related tables.
#include "database/VDBFieldLists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "database/dbdefinition.h"
#include "values/VTree.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// The code turns the database structure into trees of tables and fields for dialogs.
// wFillFieldTree empties the caller's tree and picks one of four fillers by list kind;
// RemplisFields expands subtables and relation targets under their fields, while the flat fillers
// put fields under table items. Fields come from an iterator over the table and the host's virtual
// structure, which is null when titles are off, and then pass the visibility and kind tests.
// VRelatedTablesList must be built before it is asked for related tables, since its queries only
// walk the nodes that Build made.
constexpr int kStructureTreeDepth = 4;

// Language kinds the lists look at.
constexpr unsigned char kKindText = 2;
constexpr unsigned char kKindPicture = 3;
constexpr unsigned char kKindSubTable = 7;
constexpr unsigned char kKindBlob = 30;
constexpr unsigned char kKindObject = 38;

unsigned char fl_Kind(VDB8ZTableProxy* inTable, short inField)
{
    return VDB8ZTableProxy::GetFieldKind(inTable, inField, nullptr, false);
}

// The number items of a subtable proxy carry: the table it mirrors.
short fl_MirroredTableNumber(VDB8ZTableProxy* inTable)
{
    // A subtable proxy takes the number of the table it mirrors, or 0 when it has no mirror, so
    // its item identifiers then hold the field number alone.
    if (inTable->IsSubTableProxy())
        return inTable->GetMirror() != nullptr ? inTable->GetMirror()->GetTableNumber() : 0;
    return inTable->GetTableNumber();
}

// The many-to-one destination of a field, null when none or a subtable.
VDB8ZTableProxy* fl_LinkDestination(VDB8ZTableProxy* inTable, short inField)
{
    VDB8ZTableProxy* dest = nullptr;
    // All three tests are needed: a lookup that succeeds can still leave dest null or yield a
    // subtable proxy, and callers treat any non-null answer as a table they may expand or add to
    // the graph.
    if (!GetFieldLinkDestination(inTable, inField, &dest, nullptr) || dest == nullptr || dest->IsSubTableProxy())
        return nullptr;
    return dest;
}

bool fl_TitlesDefined(const VVirtualStructure* inStructure)
{
    // A null structure, which is what callers hold when titles are off, counts as no titles, so
    // name sorting then applies.
    return inStructure != nullptr && inStructure->IsDefinedForTablesOrFields();
}

void fl_DecoratedTableName(VDB8ZTableProxy* inTable, bool inUseTitles, VString& outName)
{
    if (inUseTitles)
        GetVirtualDecoratedTableName(inTable, outName, false);
    else
        GetDecoratedTableName(inTable, outName);
}

// A child tree for an item, attached only when it received items.
void fl_AttachChildren(VTreeItem* ioItem, VTree* inChildren)
{
    // Callers make the child tree before they know whether anything will go into it; an empty one
    // is dropped here so that a plain field does not get an empty child list.
    if (inChildren->HasChildren())
        ioItem->SetChildren(inChildren);
}

}  // namespace

// Adding 1 keeps a kind of 0 from looking like the end byte when the list is searched with strchr.
// For flags 0x06, no subtables and no blobs, the result is the two bytes 8 and 31.
std::string db_ExcludedKindsForFlags(unsigned int inFlags)
{
    std::string kinds;
    if (inFlags & kFieldList_NoSubTables)
        kinds += char(kKindSubTable + 1);
    if (inFlags & kFieldList_NoBlobs)
        kinds += char(kKindBlob + 1);
    if (inFlags & kFieldList_NoTexts)
        kinds += char(kKindText + 1);
    if (inFlags & kFieldList_NoPictures)
        kinds += char(kKindPicture + 1);
    if (inFlags & kFieldList_NoObjects)
        kinds += char(kKindObject + 1);
    return kinds;
}

// The structure tree below one table. inPath holds the tables being
// expanded above this level: a table met again on its own path is not
// expanded again (it can still appear in another branch).
static void subRemplisFieldsTree(VDB8ZTableProxy* inTable, VTree* ioTree, unsigned char inExpandSubtables,
                                 unsigned char inIgnored, unsigned char inFollowRelations, unsigned char inUseTitles,
                                 unsigned char inWithIcons, char* inExcludedKinds, int& ioNextItemRef,
                                 bool inSecondStructure, int inDepth, std::vector<VDB8ZTableProxy*>& ioPath)
{
    // A null table is an accepted input: a subtable field whose proxy cannot be found simply
    // leaves its child tree empty.
    if (inTable == nullptr || ioTree == nullptr)
        return;
    // This return comes before the push, so the path stays balanced with the pop at the end. With
    // A related to B and B back to A, the field in B leading to A is still listed, but nothing is
    // expanded below it.
    if (std::find(ioPath.begin(), ioPath.end(), inTable) != ioPath.end())
        return;
    ioPath.push_back(inTable);

    const VVirtualStructure* structure = inUseTitles ? db_GetHostVirtualStructure(inSecondStructure) : nullptr;
    // Fields of a subtable carry table number 0 here, unlike in wFillFieldListOneFileTree, which
    // uses the mirrored table's number. Field 5 of table 3 gets 3 * 65536 + 5 = 196613; field 5 of
    // a subtable gets 5.
    const short tableNumber = inTable->IsSubTableProxy() ? 0 : inTable->GetTableNumber();
    for (VVirtualFieldIterator it(inTable, structure); it.GetPosition() != 0; ++it) {
        const short field = it.GetField();
        const unsigned char kind = fl_Kind(inTable, field);
        if (inUseTitles && !IsFieldVisible(inTable, field))
            continue;
        // The list holds kinds plus 1, so the same shift is applied before searching. An excluded
        // field is skipped before any expansion, so nothing below it appears either.
        if (inExcludedKinds != nullptr && std::strchr(inExcludedKinds, char(kind + 1)) != nullptr)
            continue;

        VRefPtr<VTree> children(new VTree(ioTree->GetDatabase()), false);
        int style = 0;
        if (kind == kKindSubTable) {
            // The depth starts at 4 and drops by one per expansion, whether through a subtable or
            // a relation. Fields at depth 0 are still listed but no longer expanded, which gives
            // at most five levels of fields.
            if (inDepth > 0 && inExpandSubtables) {
                subRemplisFieldsTree(GetCritHandle(inTable, field), children.Get(), inExpandSubtables, inIgnored,
                                     inFollowRelations, inUseTitles, inWithIcons, inExcludedKinds, ioNextItemRef,
                                     inSecondStructure, inDepth - 1, ioPath);
                // The expanded style is set even when the recursion added nothing; a subtable left
                // unexpanded, at depth 0 or by the caller's choice, keeps 0.
                style = 2;
            }
        } else if (kind != kKindPicture && kind != kKindBlob && inFollowRelations && inDepth > 0) {
            if (VDB8ZTableProxy* dest = fl_LinkDestination(inTable, field))
                subRemplisFieldsTree(dest, children.Get(), inExpandSubtables, inIgnored, inFollowRelations,
                                     inUseTitles, inWithIcons, inExcludedKinds, ioNextItemRef, inSecondStructure,
                                     inDepth - 1, ioPath);
        }
        // The index bit is combined with the subtable style, so an expanded subtable field that is
        // also indexed gets 3.
        if (VDB8ZTableProxy::IsFieldIndexedOrPending(inTable, field))
            style |= 1;

        VString name;
        it.GetFieldName(name);
        VTreeItem* item = ioTree->NewChild(name, int32_t(tableNumber) * 65536 + field, inTable);
        VTreeCustomData::SetCustomDataX(item, field);
        VTreeCustomData::SetCustomDataXl(item, 0);
        VTreeCustomData::SetCustomDataLong(item, "field_id", field);
        VTreeCustomData::SetCustomDataLong(item, "table_id", tableNumber);
        VTreeCustomData::SetCustomDataLong(item, "field_type", kind);
        item->SetFontStyle(style);
        // References are given after the recursion, so items below a field have lower numbers than
        // the field itself. Starting from 1, a relation with two fields below it gives those 1 and
        // 2 and takes 3. A start value of 0 switches numbering off and stays 0.
        if (ioNextItemRef != 0)
            item->SetTreeItemRef(ioNextItemRef++);
        fl_AttachChildren(item, children.Get());
    }
    // Only the tables above the current level may stay in the path; leaving this one in would stop
    // it from being expanded in a sibling branch.
    ioPath.pop_back();
}

void RemplisFields(VDB8ZTableProxy* inTable, VTree* ioTree, unsigned char inExpandSubtables, unsigned char inIgnored,
                   unsigned char inFollowRelations, unsigned char inUseTitles, unsigned char inWithIcons,
                   char* inExcludedKinds, int& ioNextItemRef, bool inSecondStructure)
{
    std::vector<VDB8ZTableProxy*> path;
    // The path starts empty for each call and is shared by the whole recursion, while
    // ioNextItemRef is passed by reference so that numbering runs on through all levels and back
    // to the caller.
    subRemplisFieldsTree(inTable, ioTree, inExpandSubtables, inIgnored, inFollowRelations, inUseTitles, inWithIcons,
                         inExcludedKinds, ioNextItemRef, inSecondStructure, kStructureTreeDepth, path);
}

// The fields go into ioTree, while tables reached through relations go into ioTablesTree, a
// separate list one level up. When relations are followed, ioDone must be a real set: it is what
// ends the mutual recursion with AppendTableAndFieldsToTablesList when relations form a cycle.
void wFillFieldListOneFileTree(VDB8ZTableProxy* inTable, unsigned int inFlags, VTree* ioTree, bool inFollowRelations,
                               VTree* ioTablesTree, std::set<VDB8ZTableProxy*>* ioDone)
{
    if (inTable == nullptr || ioTree == nullptr)
        return;
    const bool useTitles = (inFlags & kFieldList_UseTitles) != 0;
    const VVirtualStructure* structure = useTitles ? db_GetHostVirtualStructure(false) : nullptr;
    const short tableNumber = fl_MirroredTableNumber(inTable);

    for (VVirtualFieldIterator it(inTable, structure); it.GetPosition() != 0; ++it) {
        const short field = it.GetField();
        if (useTitles && !IsFieldVisible(inTable, field))
            continue;
        const unsigned char kind = fl_Kind(inTable, field);
        const bool indexed = VDB8ZTableProxy::IsFieldIndexedOrPending(inTable, field);
        int style = indexed ? 1 : 0;
        VString name;
        it.GetFieldName(name);
        VRefPtr<VTree> children;
        // Each continue inside this switch moves on to the next field of the loop, so an excluded
        // kind gets no item and its relation is not followed.
        switch (kind) {
            case kKindText:
                if (inFlags & kFieldList_NoTexts)
                    continue;
                break;
            case kKindPicture:
                if (inFlags & kFieldList_NoPictures)
                    continue;
                // Pictures and blobs drop the index style set above, so they are shown plain.
                style = 0;
                break;
            case kKindSubTable: {
                if (inFlags & kFieldList_NoSubTables)
                    continue;
                VDB8ZTableProxy* sub = GetCritHandle(inTable, field);
                children = VRefPtr<VTree>(new VTree(ioTree->GetDatabase()), false);
                // The flags are passed unchanged, so a subtable's fields are sorted by the
                // recursive call exactly when this level would be, and the same kinds are left
                // out.
                wFillFieldListOneFileTree(sub, inFlags, children.Get(), inFollowRelations, ioTablesTree, ioDone);
                // The item of a subtable field shows the subtable's decorated name in place of the
                // field name, which remains only when the proxy cannot be found.
                if (sub != nullptr)
                    fl_DecoratedTableName(sub, useTitles, name);
                // The style is replaced here, not combined, so an indexed subtable field gets 2
                // and not 3 as in the structure tree.
                style = 2;
                break;
            }
            case kKindBlob:
                if (inFlags & kFieldList_NoBlobs)
                    continue;
                style = 0;
                break;
            case kKindObject:
                if (inFlags & kFieldList_NoObjects)
                    continue;
                break;
            default:
                break;
        }
        VTreeItem* item = ioTree->NewChild(name, int32_t(tableNumber) * 65536 + field, inTable);
        item->SetFontStyle(style);
        VTreeCustomData::SetCustomDataX(item, field);
        if (children)
            fl_AttachChildren(item, children.Get());

        if (inFollowRelations && ioTablesTree != nullptr) {
            // The destination becomes an item of the tables list, not a child of this field. It is
            // filled, along with the tables it leads to, before this loop reaches its next field.
            if (VDB8ZTableProxy* dest = fl_LinkDestination(inTable, field))
                AppendTableAndFieldsToTablesList(dest, inFlags, ioTablesTree, true, ioDone);
        }
    }
    // When titles define an order, the order given by the iterator is kept and the sort flag has
    // no effect.
    if ((inFlags & kFieldList_SortByName) && !fl_TitlesDefined(structure))
        ioTree->SortChildren(true);
}

void AppendTableAndFieldsToTablesList(VDB8ZTableProxy* inTable, unsigned int inFlags, VTree* ioTree,
                                      bool inFollowRelations, std::set<VDB8ZTableProxy*>* ioDone)
{
    if (inTable == nullptr || ioTree == nullptr)
        return;
    // Without a set there is no check for duplicates, so the caller must then pass each table once
    // and not follow relations.
    if (ioDone != nullptr && ioDone->count(inTable) != 0)
        return;
    const bool useTitles = (inFlags & kFieldList_UseTitles) != 0;
    if (inTable->IsTrashed() || (useTitles && !IsVirtualTableVisible(inTable, false)))
        return;
    // The table is marked before its fields are read. With A related to B and B back to A, filling
    // B finds A already marked and stops. Trashed or hidden tables are refused above and never
    // marked.
    if (ioDone != nullptr)
        ioDone->insert(inTable);
    VString name;
    fl_DecoratedTableName(inTable, useTitles, name);
    // The item is filled after its children: appending related tables to
    // this same list may move the items.
    VRefPtr<VTree> children(new VTree(ioTree->GetDatabase()), false);
    // The position is remembered because related tables are appended behind this item. In a list
    // of two items this table gets index 2, its related tables go to 3 and beyond, and index 2
    // still finds it afterwards.
    const size_t index = ioTree->GetChildCount();
    ioTree->NewChild(name, int32_t(fl_MirroredTableNumber(inTable)) * 65536, inTable);
    // The sort flag is taken off so that the fields keep the iterator's order, in subtables too;
    // sorting is left to whoever fills the whole list.
    wFillFieldListOneFileTree(inTable, inFlags & ~kFieldList_SortByName, children.Get(), inFollowRelations, ioTree,
                              ioDone);
    fl_AttachChildren(ioTree->GetChildAt(index), children.Get());
}

void wFillFieldTree(VDB8ZTableProxy* inTable, eFieldListKind inKind, unsigned int inFlags, VTree* ioTree,
                    int& ioNextItemRef)
{
    if (ioTree == nullptr)
        return;
    ioTree->MakeEmpty();
    const bool useTitles = (inFlags & kFieldList_UseTitles) != 0;
    const VVirtualStructure* structure = useTitles ? db_GetHostVirtualStructure(false) : nullptr;
    // Changing the kind here keeps a null table away from the three kinds that need one.
    if (inTable == nullptr)
        inKind = eFieldListKind_AllTables;

    switch (inKind) {
        case eFieldListKind_OneTable:
            wFillFieldListOneFileTree(inTable, inFlags, ioTree, false, nullptr, nullptr);
            break;
        case eFieldListKind_StructureTree: {
            std::string excluded = db_ExcludedKindsForFlags(inFlags);
            // The local string owns the bytes and must outlive the call; data() supplies the
            // ending 0 that the search relies on. This is the one kind that uses ioNextItemRef;
            // the others leave it unchanged.
            RemplisFields(inTable, ioTree, 1, 0, 1, useTitles ? 1 : 0, 1, excluded.empty() ? nullptr : excluded.data(),
                          ioNextItemRef, false);
            break;
        }
        case eFieldListKind_RelatedTables: {
            VRelatedTablesList graph(inFlags, useTitles);
            graph.Build();
            std::set<VDB8ZTableProxy*> related;
            graph.GetRelatedTables(inTable, related);
            // The walk goes both ways along relations, so any neighbour already leads back to the
            // starting table. This insert matters for a table without relations or without a node,
            // which would otherwise give an empty list.
            related.insert(inTable);
            // Appended in table-number order, so the list does not depend on
            // where the proxies sit in memory.
            std::vector<VDB8ZTableProxy*> ordered(related.begin(), related.end());
            std::sort(ordered.begin(), ordered.end(), [](VDB8ZTableProxy* a, VDB8ZTableProxy* b) {
                return a->GetTableNumber() < b->GetTableNumber();
            });
            // The set has already removed duplicates and holds every related table, so relations
            // are not followed again and no done set is needed.
            for (VDB8ZTableProxy* t : ordered)
                AppendTableAndFieldsToTablesList(t, inFlags & ~kFieldList_SortByName, ioTree, false, nullptr);
            // With titles defined, only the table items are sorted and the fields below them keep
            // the titles' order.
            if (inFlags & kFieldList_SortByName) {
                if (!fl_TitlesDefined(structure))
                    ioTree->SortChildren(true);
                else
                    ioTree->SortFirstLevelChildren(true);
            }
            break;
        }
        case eFieldListKind_AllTables:
        // A kind outside the enumeration also ends here and lists all tables.
        default: {
            for (VVirtualTableIterator it(structure); it.GetTable() != nullptr; ++it) {
                VDB8ZTableProxy* table = it.GetTable();
                if (table->IsTrashed() || (useTitles && !IsVirtualTableVisible(table, false)))
                    continue;
                VString name;
                fl_DecoratedTableName(table, useTitles, name);
                VRefPtr<VTree> children(new VTree(ioTree->GetDatabase()), false);
                wFillFieldListOneFileTree(table, inFlags & ~kFieldList_SortByName, children.Get(), false, nullptr,
                                          nullptr);
                // The item can be kept as a pointer because nothing else is appended to ioTree
                // before its children are attached. Its identifier has field part 0, so table 3
                // gives 196608.
                VTreeItem* item = ioTree->NewChild(name, int32_t(table->GetTableNumber()) * 65536, table);
                fl_AttachChildren(item, children.Get());
            }
            if ((inFlags & kFieldList_SortByName) && !fl_TitlesDefined(structure))
                ioTree->SortChildren(true);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Related tables

VRelatedTablesList::~VRelatedTablesList()
{
    // The map is the sole owner of the nodes. The links in fForward and fBackward are plain
    // pointers that are not followed on deletion, so the order does not matter. Pointers from
    // GetNode end with this object.
    for (auto& entry : fTables)
        delete entry.second;
}

const VRelatedTablesList::VRelatedTable* VRelatedTablesList::GetNode(VDB8ZTableProxy* inTable) const
{
    auto found = fTables.find(inTable);
    return found != fTables.end() ? found->second : nullptr;
}

void VRelatedTablesList::Build()
{
    const VVirtualStructure* structure = fUseTitles ? db_GetHostVirtualStructure(false) : nullptr;
    for (VVirtualTableIterator it(structure); it.GetTable() != nullptr; ++it) {
        VDB8ZTableProxy* table = it.GetTable();
        if (table->IsTrashed() || (fUseTitles && !IsVirtualTableVisible(table, false)))
            continue;
        // A table may already have a node because an earlier table's relations led to it; making a
        // second one would overwrite the map entry and split its links over two nodes.
        if (fTables.count(table) != 0)
            continue;
        VRelatedTable* node = new VRelatedTable(table);
        // The node is entered in the map before its relations are resolved, so that a relation
        // leading back to this table finds it and does not create another.
        fTables[table] = node;
        _ResolveOneTable(node);
    }
}

void VRelatedTablesList::_ResolveOneTable(VRelatedTable* inNode)
{
    VDB8ZTableProxy* table = inNode->fTable;
    const VVirtualStructure* structure = fUseTitles ? db_GetHostVirtualStructure(false) : nullptr;
    for (VVirtualFieldIterator it(table, structure); it.GetPosition() != 0; ++it) {
        const short field = it.GetField();
        if (fUseTitles && !IsFieldVisible(table, field))
            continue;
        VDB8ZTableProxy* dest = fl_LinkDestination(table, field);
        if (dest == nullptr)
            continue;
        // A destination refused here gets no link from this field, so the related-tables walk
        // cannot pass through this relation.
        if (fUseTitles ? !IsVirtualTableVisible(dest, true) : dest->IsTrashed())
            continue;
        VRelatedTable* destNode = nullptr;
        bool created = false;
        auto found = fTables.find(dest);
        if (found != fTables.end()) {
            destNode = found->second;
        } else {
            destNode = new VRelatedTable(dest);
            fTables[dest] = destNode;
            created = true;
        }
        // Both directions are recorded together, which lets the walk start at either end. Being
        // sets, they keep a single link when two fields lead to the same table. A table related to
        // itself appears in both of its own sets.
        inNode->fForward.insert(destNode);
        destNode->fBackward.insert(inNode);
        // A node found in the map has been resolved or is being resolved further up the call
        // chain; recursing only into new ones is what ends cycles.
        if (created)
            _ResolveOneTable(destNode);
    }
}

void VRelatedTablesList::GetRelatedTables(VDB8ZTableProxy* inTable, std::set<VDB8ZTableProxy*>& outTables) const
{
    const VRelatedTable* node = GetNode(inTable);
    if (node == nullptr)
        return;
    // outTables is not cleared, and the walk does not continue from a table already in it, so it
    // should be passed empty to receive the full group.
    std::set<const VRelatedTable*> walked;
    _GetRelatedTables(node, outTables, walked);
}

void VRelatedTablesList::_GetRelatedTables(const VRelatedTable* inNode, std::set<VDB8ZTableProxy*>& ioTables,
                                           std::set<const VRelatedTable*>& ioWalked) const
{
    // Other nodes are entered only when their table is newly added, so this check chiefly stops
    // the starting node. From A with A related to B: B is added, B's backward link adds A, and the
    // second visit to A ends here.
    if (!ioWalked.insert(inNode).second)
        return;
    for (const std::set<VRelatedTable*>* side : {&inNode->fForward, &inNode->fBackward}) {
        for (const VRelatedTable* next : *side) {
            if (ioTables.insert(next->fTable).second)
                _GetRelatedTables(next, ioTables, ioWalked);
        }
    }
}
