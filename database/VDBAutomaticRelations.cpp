// Automatic relations over the engine's relations, in both directions: the
// engine relates one record at a time; the records found are handed to the
// base context, which installs them in the related tables' contexts.
#include "database/detail/VDBAutomaticRelations.h"

#include <vector>

#include "database/VDBBaseContext_db8z.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// The table's relations that start at it and load automatically many-to-one
// in the process (its forced switch, its own state or the structure's).
void dbrel_AutomaticManyToOne(const VDBBaseContext_db8z* inBase, CDB8ZTable* inTable,
                              std::vector<VRefPtr<CDB8ZRelation>>& outRelations)
{
    // Cleared before the null test, so a null table gives an empty list and not the caller's old
    // entries.
    outRelations.clear();
    if (inTable == nullptr)
        return;
    std::vector<VRefPtr<CDB8ZRelation>> all;
    inTable->GetRelations(all);
    for (VRefPtr<CDB8ZRelation>& relation : all) {
        CDB8ZField* source = relation->GetSource();
        // The engine's list holds relations in both directions. Comparing the owner of the source
        // field with the table keeps those that start here; true asks for the many-to-one state.
        if (inBase->IsRelationAutomatic(relation.Get(), true) && source != nullptr && source->GetOwner() == inTable)
            outRelations.push_back(relation);
    }
}

// The set is the result and also the mark of where the walk has been, which ends the recursion
// when relations form a circle. inOrigin is passed down unchanged so that a circle leading back to
// the starting table does not add it.
void dbrel_Collect(VDBTableContext_db8z* inTable, VDBTableContext* inOrigin, std::set<VDBTableContext*>& ioContexts)
{
    VDBBaseContext_db8z* base = inTable->GetDB8ZBaseContextObject();
    if (base == nullptr)
        return;
    std::vector<VRefPtr<CDB8ZRelation>> relations;
    dbrel_AutomaticManyToOne(base, inTable->GetDB8ZTable(), relations);
    for (VRefPtr<CDB8ZRelation>& relation : relations) {
        // The cast gives null for a context that is not engine-backed, and such a target is
        // skipped.
        auto* target = dynamic_cast<VDBTableContext_db8z*>(base->_GetRelationTarget(relation.Get(), true, nullptr));
        // An excluded table also stops the walk at that point: tables behind it are found only if
        // another route leads to them.
        if (target == nullptr || target == inTable || target == inOrigin || ioContexts.count(target) != 0 ||
            target->IsExcludedFromAutoLinkActivation())
            continue;
        // Inserted before the recursion, otherwise two tables related to each other would recurse
        // without end.
        ioContexts.insert(target);
        dbrel_Collect(target, inOrigin, ioContexts);
    }
}

// The one records of a record, and theirs in turn; each table once.
[[nodiscard]] bool dbrel_Relate(VDBBaseContext_db8z* inBase, CDB8ZRecord* inRecord, std::set<VDBTableContext*>& ioVisited,
                                std::vector<VDBBaseContext_db8z::CachedRelatedRecord>& ioFound)
{
    // A relation that matched no record passes null here. The branch ends there without being a
    // failure.
    if (inRecord == nullptr)
        return true;
    std::vector<VRefPtr<CDB8ZRelation>> relations;
    dbrel_AutomaticManyToOne(inBase, inRecord->GetTable(), relations);
    for (VRefPtr<CDB8ZRelation>& relation : relations) {
        auto* target = dynamic_cast<VDBTableContext_db8z*>(inBase->_GetRelationTarget(relation.Get(), true, nullptr));
        // The first route to a table decides its record. With A to B, A to C and B to C, taken in
        // that order, C gets the record related to B's record, because the walk goes deep before
        // it goes on to A's next relation.
        if (target == nullptr || ioVisited.count(target) != 0 || target->IsExcludedFromAutoLinkActivation())
            continue;
        ioVisited.insert(target);
        VError err = VE_OK;
        // Each target is loaded in its own mode, so a read-only table does not have its record
        // locked.
        const DB8Z_LoadMode mode = target->IsReadOnly() ? DB8Z_ReadOnly : DB8Z_Lock;
        CDB8ZRecord* one = relation->RelateOne(inRecord, mode, inBase->GetDB8ZBaseContext(), err);
        if (err != VE_OK) {
            // This record is not in the list yet and has to be released here. Those already in
            // ioFound are left to the caller, which releases them on failure too.
            if (one != nullptr)
                one->Release();
            return false;
        }
        VDBBaseContext_db8z::CachedRelatedRecord element;
        element.fTableNumber = target->GetTableNumber();
        element.fRecord = one;   // the list's reference
        CDB8ZTable* table = target->GetDB8ZTable();
        // The selection is made even when no record was found. It then stays empty, and installing
        // it empties the one table instead of leaving an earlier record there.
        element.fSelection = table != nullptr ? table->NewSelection() : nullptr;
        if (element.fSelection != nullptr && one != nullptr)
            (void)element.fSelection->AddRecordID(one->GetID());
        // Added before the recursion, so that a failure further down still leaves the record and
        // selection where the caller's cleanup finds them. It also puts a table ahead of the
        // tables reached through it.
        ioFound.push_back(element);
        // The recursion gets the local pointer and not the list's element, since further additions
        // can move the elements. The list's reference keeps the record alive meanwhile.
        if (!dbrel_Relate(inBase, one, ioVisited, ioFound))
            return false;
    }
    return true;
}

// The one-to-many walk: relations ending at the table that load
// automatically one-to-many lead to their many tables, and on from there.
void dbrel_CollectOneToMany(VDBTableContext_db8z* inTable, VDBTableContext* inOrigin,
                            std::set<VDBTableContext*>& ioContexts)
{
    // Counterpart of dbrel_Collect for the other direction, with the same use of the set and of
    // inOrigin. Here both the base context and the engine table are needed before the relations
    // can be read.
    VDBBaseContext_db8z* base = inTable->GetDB8ZBaseContextObject();
    CDB8ZTable* table = inTable->GetDB8ZTable();
    if (base == nullptr || table == nullptr)
        return;
    std::vector<VRefPtr<CDB8ZRelation>> all;
    table->GetRelations(all);
    for (VRefPtr<CDB8ZRelation>& relation : all) {
        CDB8ZField* destination = relation->GetDestination();
        // The relation has to end at this table, hence the test on the destination field; false
        // asks for the one-to-many state.
        if (!base->IsRelationAutomatic(relation.Get(), false) || destination == nullptr ||
            destination->GetOwner() != table)
            continue;
        auto* target = dynamic_cast<VDBTableContext_db8z*>(base->_GetRelationTarget(relation.Get(), false, nullptr));
        if (target == nullptr || target == inTable || target == inOrigin || ioContexts.count(target) != 0 ||
            target->IsExcludedFromAutoLinkActivation())
            continue;
        ioContexts.insert(target);
        dbrel_CollectOneToMany(target, inOrigin, ioContexts);
    }
}

}  // namespace

void dbrel_GetAutomaticManyToOneContexts(VDBTableContext_db8z* inTable, std::set<VDBTableContext*>& outContexts)
{
    outContexts.clear();
    // The table is passed twice: as the start of the walk and as the origin that the recursion
    // keeps out of the result.
    if (inTable != nullptr)
        dbrel_Collect(inTable, inTable, outContexts);
}

bool dbrel_ActivateManyToOneLinks(VDBTableContext_db8z* inTable)
{
    VDBBaseContext_db8z* base = inTable != nullptr ? inTable->GetDB8ZBaseContextObject() : nullptr;
    if (base == nullptr)
        return false;
    CDB8ZRecord* current = inTable->GetCurrentDB8ZRecord();
    // Without a current record nothing is installed, so the related tables stay as they are and
    // the call succeeds.
    if (current == nullptr)
        return true;
    // A table without automatic relations relates nothing: most tables,
    // and a scan record by record asks for each record.
    std::vector<VRefPtr<CDB8ZRelation>> relations;
    dbrel_AutomaticManyToOne(base, current->GetTable(), relations);
    if (relations.empty())
        return true;
    // Starting with the table itself in the set keeps a circle of relations from replacing the
    // current record the walk started from.
    std::set<VDBTableContext*> visited{inTable};
    std::vector<VDBBaseContext_db8z::CachedRelatedRecord> found;
    bool ok = dbrel_Relate(base, current, visited, found);
    // Installing waits until the whole walk has succeeded. An engine error halfway therefore
    // leaves the related tables untouched.
    if (ok)
        ok = base->InstallCachedRecords(found) == VE_OK;
    // The references of the list are given back on success and failure alike; either pointer of an
    // element may be null.
    for (VDBBaseContext_db8z::CachedRelatedRecord& element : found) {
        if (element.fRecord != nullptr)
            element.fRecord->Release();
        if (element.fSelection != nullptr)
            element.fSelection->Release();
    }
    return ok;
}

// With inField 0 the relations that are automatic one-to-many are followed; with a field number,
// those that end at that field, automatic or not. Only the directly related many tables are
// loaded, whereas dbrel_GetAutomaticOneToManyContexts goes on to further levels.
bool dbrel_ActivateOneToManyLinks(VDBTableContext_db8z* inTable, int16_t inField)
{
    VDBBaseContext_db8z* base = inTable != nullptr ? inTable->GetDB8ZBaseContextObject() : nullptr;
    CDB8ZTable* table = inTable != nullptr ? inTable->GetDB8ZTable() : nullptr;
    if (base == nullptr || table == nullptr)
        return false;
    CDB8ZRecord* current = inTable->GetCurrentDB8ZRecord();
    std::vector<VRefPtr<CDB8ZRelation>> all;
    table->GetRelations(all);
    if (all.empty())
        return true;
    std::vector<VDBBaseContext_db8z::CachedRelatedRecord> found;
    std::set<VDBTableContext*> done{inTable};
    bool ok = true;
    for (VRefPtr<CDB8ZRelation>& relation : all) {
        CDB8ZField* destination = relation->GetDestination();
        if (destination == nullptr || destination->GetOwner() != table)
            continue;
        // A field number replaces the automatic test altogether: for inField 3 a relation ending
        // at field 3 is taken even when its automatic state is off.
        if (inField != 0 ? destination->GetPosInRec() != inField : !base->IsRelationAutomatic(relation.Get(), false))
            continue;
        auto* target = dynamic_cast<VDBTableContext_db8z*>(base->_GetRelationTarget(relation.Get(), false, nullptr));
        // When several relations lead to the same many table, the first one taken in the engine's
        // order fills it.
        if (target == nullptr || done.count(target) != 0 || target->IsExcludedFromAutoLinkActivation())
            continue;
        done.insert(target);
        VError err = VE_OK;
        CDB8ZSelection* many = nullptr;
        // No current record, or one that is still new, has no related records to ask for. An empty
        // selection is made instead, which empties the many table when installed.
        if (current != nullptr && !current->IsNew())
            many = relation->RelateMany(current, base->GetDB8ZBaseContext(), err);
        else if (target->GetDB8ZTable() != nullptr)
            many = target->GetDB8ZTable()->NewSelection();
        // A null selection counts as a failure even without an engine error, which covers a target
        // that has no engine table.
        if (err != VE_OK || many == nullptr) {
            if (many != nullptr)
                many->Release();
            ok = false;
            break;
        }
        VDBBaseContext_db8z::CachedRelatedRecord element;
        element.fTableNumber = target->GetTableNumber();
        element.fSelection = many;   // the list's reference
        element.fRecord = nullptr;
        // The first record of the selection becomes the current one, positions counting from 1. An
        // empty selection leaves the record null.
        if (!many->IsEmpty() && target->GetDB8ZTable() != nullptr) {
            const DB8Z_LoadMode mode = target->IsReadOnly() ? DB8Z_ReadOnly : DB8Z_Lock;
            element.fRecord = target->GetDB8ZTable()->LoadRecord(many->GetRecordID(1), mode,
                                                                 base->GetDB8ZBaseContext(), err);
        }
        // Added before the error is tested, so that the selection of a failed load is released by
        // the loop at the end.
        found.push_back(element);
        if (err != VE_OK) {
            ok = false;
            break;
        }
    }
    // As in the many-to-one direction, one failed relation means that none of the selections is
    // installed.
    if (ok)
        ok = base->InstallCachedRecords(found) == VE_OK;
    for (VDBBaseContext_db8z::CachedRelatedRecord& element : found) {
        if (element.fRecord != nullptr)
            element.fRecord->Release();
        if (element.fSelection != nullptr)
            element.fSelection->Release();
    }
    return ok;
}

void dbrel_GetAutomaticOneToManyContexts(VDBTableContext_db8z* inTable, std::set<VDBTableContext*>& outContexts)
{
    outContexts.clear();
    if (inTable != nullptr)
        dbrel_CollectOneToMany(inTable, inTable, outContexts);
}
