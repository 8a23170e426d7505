// The per-process switches of a table context's relations: whether the
// relation starting at a field (or one ending at it) loads automatically,
// its auto-load states read and set in the process's database context, and
// the streamed selection and record that a served process receives.
// Thread rule: used only by the task of the process that owns the context.
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// RetainManyToOneDB8ZRelation hands over a reference, so the pointer adopts it (false) instead of
// adding one. The result is null for a field that starts no relation, and each caller below tests
// it before use.
VRefPtr<CDB8ZRelation> dblinks_RelationOfField(const VDBTableContext_db8z_Table* inTable, int16_t inField)
{
    return VRefPtr<CDB8ZRelation>(RetainManyToOneDB8ZRelation(inTable->GetTableProxy(), inField), false);
}

ELinkAutoLoadState dblinks_LanguageState(int16_t inEngineState)
{
    return ELinkAutoLoadState(ConvertAutoLoadStateFromEngine(inEngineState));
}

}  // namespace

// The last argument of IsRelationAutomatic picks the direction: true for many-to-one, false for
// one-to-many. Without a relation or a database context the answer is false.
bool VDBTableContext_db8z_Table::WithAutoManyToOneLink(int16_t inField) const
{
    VRefPtr<CDB8ZRelation> relation = dblinks_RelationOfField(this, inField);
    return relation && fBaseContext != nullptr && fBaseContext->IsRelationAutomatic(relation.Get(), true);
}

// The relation is still looked up by its many-side field; inField is not the field on the one
// side. IsAutoOneToManyLinkTarget takes that other field.
bool VDBTableContext_db8z_Table::WithAutoOneToManyLink(int16_t inField) const
{
    VRefPtr<CDB8ZRelation> relation = dblinks_RelationOfField(this, inField);
    return relation && fBaseContext != nullptr && fBaseContext->IsRelationAutomatic(relation.Get(), false);
}

// Without a relation or a context the state is kLinkAutoLoad_Unchanged. SetLinkAutoLoad skips that
// value, so a caller can save the state and pass it back later without a special case.
ELinkAutoLoadState VDBTableContext_db8z_Table::GetAutoAller(int16_t inField) const
{
    VRefPtr<CDB8ZRelation> relation = dblinks_RelationOfField(this, inField);
    if (!relation || fBaseContext == nullptr)
        return kLinkAutoLoad_Unchanged;
    return dblinks_LanguageState(fBaseContext->GetRelationAutoLoadState(relation.Get(), true));
}

ELinkAutoLoadState VDBTableContext_db8z_Table::GetAutoRetour(int16_t inField) const
{
    VRefPtr<CDB8ZRelation> relation = dblinks_RelationOfField(this, inField);
    if (!relation || fBaseContext == nullptr)
        return kLinkAutoLoad_Unchanged;
    return dblinks_LanguageState(fBaseContext->GetRelationAutoLoadState(relation.Get(), false));
}

// Each direction is set on its own, and kLinkAutoLoad_Unchanged leaves its direction as it was. A
// field without a relation counts as success, so callers may run this over fields of any kind.
bool VDBTableContext_db8z_Table::SetLinkAutoLoad(int16_t inField, ELinkAutoLoadState inManyToOne,
                                                 ELinkAutoLoadState inOneToMany)
{
    if (fBaseContext == nullptr || (inManyToOne == kLinkAutoLoad_Unchanged && inOneToMany == kLinkAutoLoad_Unchanged))
        return true;
    VRefPtr<CDB8ZRelation> relation = dblinks_RelationOfField(this, inField);
    if (!relation)
        return true;
    if (inManyToOne != kLinkAutoLoad_Unchanged)
        fBaseContext->SetRelationAutoLoadState(relation.Get(), true, ConvertAutoLoadStateToEngine(inManyToOne));
    if (inOneToMany != kLinkAutoLoad_Unchanged)
        fBaseContext->SetRelationAutoLoadState(relation.Get(), false, ConvertAutoLoadStateToEngine(inOneToMany));
    return true;
}

// Walks the table's relations once and uses the owners of the two end fields to decide which
// direction applies. A relation from the table to itself passes both tests and gets both states.
void VDBTableContext_db8z_Table::SetLinkAutoLoadAllFields(ELinkAutoLoadState inManyToOne,
                                                          ELinkAutoLoadState inOneToMany)
{
    CDB8ZTable* table = fTable.Get();
    if (fBaseContext == nullptr || table == nullptr)
        return;
    std::vector<VRefPtr<CDB8ZRelation>> relations;
    table->GetRelations(relations);
    for (VRefPtr<CDB8ZRelation>& relation : relations) {
        CDB8ZField* source = relation->GetSource();
        CDB8ZField* destination = relation->GetDestination();
        // Many-to-one: the relations starting at this table; one-to-many:
        // those whose one side is this table.
        if (inManyToOne != kLinkAutoLoad_Unchanged && source != nullptr && source->GetOwner() == table)
            fBaseContext->SetRelationAutoLoadState(relation.Get(), true, ConvertAutoLoadStateToEngine(inManyToOne));
        if (inOneToMany != kLinkAutoLoad_Unchanged && destination != nullptr && destination->GetOwner() == table)
            fBaseContext->SetRelationAutoLoadState(relation.Get(), false, ConvertAutoLoadStateToEngine(inOneToMany));
    }
}

// Here inField is the field on the one side, so several relations from different many fields may
// end at it. One of them loading automatically in this context is enough for true.
bool VDBTableContext_db8z_Table::IsAutoOneToManyLinkTarget(int16_t inField)
{
    CDB8ZTable* table = fTable.Get();
    if (fBaseContext == nullptr || table == nullptr)
        return false;
    std::vector<VRefPtr<CDB8ZRelation>> relations;
    table->GetRelations(relations);
    bool any = false;
    for (VRefPtr<CDB8ZRelation>& relation : relations) {
        CDB8ZField* destination = relation->GetDestination();
        // Skips relations that start at this table and end elsewhere, and those ending at another
        // of its fields.
        if (destination == nullptr || destination->GetOwner() != table || destination->GetPosInRec() != inField)
            continue;
        any = true;
        if (fBaseContext->IsRelationAutoLoadInContext(relation.Get(), false))
            return true;
    }
    // The context's forced setting counts where at least one relation ends at the field; a field
    // without one stays false.
    return any && fBaseContext->IsForcedOneToManyAuto();
}

// The stream: 's', the engine selection's stream form, one byte; when that
// byte (or the first) is 'r': the record's number (32 bits), one byte.
uint64_t VDBTableContext_db8z_Table::SetDB8ZSelectionFromStream(VStream* ioStream, bool inLoadRecord,
                                                                int32_t inPosition)
{
    if (ioStream == nullptr)
        return MakeError(kCOMPONENT_TOOLBOX, 2);
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> selection;
    bool withRecord = false;
    int32_t recordID = -1;
    uint8_t tag = ioStream->GetByte();
    err = ioStream->GetLastError();
    if (err == VE_OK && tag == 's') {
        // The pointer adopts the new selection, so a failed read releases it on return and the
        // context keeps its old one. Without an 's' part the selection stays null, and that null
        // is what gets installed below.
        selection = VRefPtr<CDB8ZSelection>(new CDB8ZSelection(fTableNumberOfProxy, 3), false);
        err = selection->ReadFromStream(ioStream);
        if (err == VE_OK) {
            tag = ioStream->GetByte();
            err = ioStream->GetLastError();
        }
    }
    if (err == VE_OK && tag == 'r') {
        recordID = ioStream->GetLong();
        (void)ioStream->GetByte();
        // Checked after the number and the byte behind it, so a stream that breaks off in either
        // is refused before anything changes.
        err = ioStream->GetLastError();
        withRecord = err == VE_OK;
    }
    if (err != VE_OK)
        return err;
    // Only a whole stream changes the context.
    _SetCurrentSelection(selection.Get());
    // inPosition counts from 0 and _GotoRecord gets it counted from 1, so 0 becomes 1. It is
    // widened before the addition, so the largest 32-bit position does not overflow. A stream
    // without a record unloads the current one, which might not belong to the new selection.
    if (inLoadRecord) {
        if (withRecord)
            (void)_GotoRecord(nullptr, recordID, int64_t(inPosition) + 1, 0);
        else
            (void)UnloadCurrentRecord(false);
    }
    return VE_OK;
}
