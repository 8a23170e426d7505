// The relations a table context of the engine follows on request: the one
// side of a relation field (its context and field), the one record of one
// relation field loaded, and the many records of the relations ending at
// the table or at one of its fields selected. Choosing a one record needs a
// list window: headless nobody chooses.
// Thread rule: used only by the task of the process that owns the context.
#include <set>
#include <vector>

#include "database/detail/VDBAutomaticRelations.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

VDBTableContext* VDBTableContext_db8z_Table::GetLinkDestination(int16_t inField, int16_t* outField)
{
    if (outField != nullptr)
        *outField = 0;
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(GetTableProxy(), inField), false);
    if (!relation || fBaseContext == nullptr)
        return nullptr;
    return fBaseContext->_GetRelationTarget(relation.Get(), true, outField);
}

void VDBTableContext_db8z_Table::ActivateManyToOneLink(int16_t inField, bool /*inOption*/)
{
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(GetTableProxy(), inField), false);
    if (!relation || fBaseContext == nullptr)
        return;
    auto* target = dynamic_cast<VDBTableContext_db8z*>(fBaseContext->_GetRelationTarget(relation.Get(), true, nullptr));
    if (target == nullptr || target == this || target->GetDB8ZTable() == nullptr)
        return;
    // The one record (none when the value relates to no record, or without a
    // current record) becomes the target's one-record selection.
    VDBBaseContext_db8z::CachedRelatedRecord element;
    element.fTableNumber = target->GetTableNumber();
    CDB8ZRecord* current = GetCurrentDB8ZRecord();
    VError err = VE_OK;
    if (current != nullptr) {
        const DB8Z_LoadMode mode = target->IsReadOnly() ? DB8Z_ReadOnly : DB8Z_Lock;
        element.fRecord = relation->RelateOne(current, mode, fBaseContext->GetDB8ZBaseContext(), err);
    }
    element.fSelection = target->GetDB8ZTable()->NewSelection();
    if (element.fSelection != nullptr && element.fRecord != nullptr)
        (void)element.fSelection->AddRecordID(element.fRecord->GetID());
    std::vector<VDBBaseContext_db8z::CachedRelatedRecord> found{element};
    if (err == VE_OK)
        (void)fBaseContext->InstallCachedRecords(found);
    if (element.fRecord != nullptr)
        element.fRecord->Release();
    if (element.fSelection != nullptr)
        element.fSelection->Release();
}

void VDBTableContext_db8z_Table::ActivateOneToManyLinks()
{
    // Every relation ending at a field of the table, whatever its setting:
    // asked for explicitly, they are all followed.
    CDB8ZTable* table = GetDB8ZTable();
    if (table == nullptr)
        return;
    std::vector<VRefPtr<CDB8ZRelation>> all;
    table->GetRelations(all);
    std::set<int16_t> fields;
    for (VRefPtr<CDB8ZRelation>& relation : all) {
        CDB8ZField* destination = relation->GetDestination();
        if (destination != nullptr && destination->GetOwner() == table)
            fields.insert(int16_t(destination->GetPosInRec()));
    }
    for (int16_t field : fields)
        (void)dbrel_ActivateOneToManyLinks(this, field);
}

void VDBTableContext_db8z_Table::ActivateOneToManyLinks(int16_t inField, bool /*inOption*/)
{
    if (inField > 0)
        (void)dbrel_ActivateOneToManyLinks(this, inField);
}
