// The relation commands of the language: load the one record of a relation
// field (or every automatic relation of a table's record), find or create
// and save the related one record, select the related many records, and
// read or change which relations the process follows automatically (the
// forced switches of the process and the states of one field). Choosing
// the one record from a list needs a window: headless nobody chooses.
#include <memory>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak::coreruntime {

namespace {

constexpr int16_t rel_kErrNoTable = 5;
constexpr int16_t rel_kErrNoRelation = 16;
constexpr int16_t rel_kErrChoiceKind = 26;
constexpr int16_t rel_kErrChoiceTable = 36;
constexpr int16_t rel_kErrBadState = 48;

void do_GetAutomaticRelation(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    if (base == nullptr)
        return;
    if (inLink->fParameterCount >= 1)
        SetBoolParam(inLink, 1, base->IsForcedManyToOneAuto());
    if (inLink->fParameterCount >= 2)
        SetBoolParam(inLink, 2, base->IsForcedOneToManyAuto());
}

void do_SetLinkAutoLoad(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    if (base == nullptr)
        return;
    const bool manyToOne = GetBoolParam(inLink, 1);
    bool oneToMany = base->IsForcedOneToManyAuto();
    if (GetBoolOptParam(inLink, 2, oneToMany).Failed())
        return;
    base->SetForcedLinksAuto(manyToOne, oneToMany);
}

// A required relation field (error 2 otherwise), its table context and the
// context of its one table (error 16 when the field starts no relation).
struct rel_Field {
    int16_t fTable = 0;
    int16_t fField = 0;
    VDBTableContext* fContext = nullptr;
    VDBTableContext* fDestination = nullptr;
    int16_t fDestinationField = 0;
};

bool rel_GetRelationField(runtime8zLink* inLink, int inNumber, rel_Field& outField)
{
    if (!tableparams::GetTableFieldParam(inLink, inNumber, true, &outField.fTable, &outField.fField))
        return false;
    outField.fContext = inLink->GetTableContext(outField.fTable);
    if (outField.fContext != nullptr)
        outField.fDestination = outField.fContext->GetLinkDestination(outField.fField, &outField.fDestinationField);
    if (outField.fDestination == nullptr) {
        datacmds::RaiseError(inLink, rel_kErrNoRelation);
        return false;
    }
    return true;
}

// 42 and 44: with a table (or none: the default table), every automatic
// relation of its current record; with a relation field, that relation's
// one record, or the one the user chooses by a choice field.
void do_charge(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int16_t table = 0, field = 0;
    if (inLink->fParameterCount == 0)
        table = tableparams::GetDefaultTable(inLink);
    else if (!tableparams::IsTableParam(inLink, 1, &table) && !tableparams::IsFieldParam(inLink, 1, &table, &field))
        table = 0;
    VDBTableContext* t = inLink->GetTableContext(table);
    if (t == nullptr) {
        datacmds::RaiseError(inLink, rel_kErrNoTable);
        return;
    }
    if (field == 0) {
        t->ActivateAutomaticLinks(true, false, true);
        valuecmds::SetOK(inLink, true);
        return;
    }
    int16_t destinationField = 0;
    VDBTableContext* destination = t->GetLinkDestination(field, &destinationField);
    if (destination == nullptr) {
        datacmds::RaiseError(inLink, rel_kErrNoRelation);
        return;
    }
    const bool later = inLink->fCommandNumber == kCmd_LoadRelatedRecordsLater;
    int16_t choiceTable = 0, choiceField = 0;
    if (inLink->fParameterCount < 2 || !tableparams::IsFieldParam(inLink, 2, &choiceTable, &choiceField)) {
        t->ActivateManyToOneLink(field, later);
        valuecmds::SetOK(inLink, true);
        return;
    }
    short length = 0;
    const unsigned char kind =
        VDB8ZTableProxy::GetFieldKind(destination->GetTableProxy(), choiceField, &length, false);
    if (kind == 3 || kind == 7 || kind == 10) {
        datacmds::RaiseError(inLink, rel_kErrChoiceKind);
        return;
    }
    if (choiceTable != destination->GetTableNumber()) {
        datacmds::RaiseError(inLink, rel_kErrChoiceTable);
        return;
    }
    if (t->ChooseManyToOneRecord(false, field, later, choiceField, false, nullptr)) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    (void)destination->UnloadCurrentRecord(false);
}

// 65: the one record whose related field holds the relation field's value,
// loaded; when there is none, a new one holding that value, saved at once.
void do_cresur(runtime8zLink* inLink)
{
    rel_Field f;
    if (!rel_GetRelationField(inLink, 1, f))
        return;
    auto* destination = dynamic_cast<VDBTableContext_db8z_Table*>(f.fDestination);
    VDBRecord* record = f.fContext->GetCurrentRecord();
    if (destination == nullptr || record == nullptr)
        return;
    champvar_template<256> cell;
    BuildEmptyCV(CV_Undefined, 0, &cell);
    if (record->GetFieldValue(f.fField, false, &cell) != 0) {
        DisposeCV(&cell);
        return;
    }
    const VValueSingle* value = nullptr;
    const int converted = CVToVValue(cell, &value);
    std::unique_ptr<VValueSingle> owned(const_cast<VValueSingle*>(value));
    int32_t found = -1;
    if (converted == kCV_OK && owned &&
        dbq_QuerySingle(destination, f.fDestinationField, *owned, false, nullptr, &found) && found >= 0) {
        if (destination->GotoRecord(found, 0))
            (void)destination->OneRecordSelect();
    } else if (destination->CreateRecord(0)) {
        // The new one record is the related one: it holds the key value.
        VDBRecord* created = destination->GetCurrentRecord();
        if (created != nullptr && cell.fKind != CV_Undefined)
            (void)created->SetFieldValue(f.fDestinationField, &cell, 0);
        (void)destination->SaveCurrentRecord(1);
    }
    DisposeCV(&cell);
}

// 43: the one record of the relation field saved.
void do_stock(runtime8zLink* inLink)
{
    rel_Field f;
    if (rel_GetRelationField(inLink, 1, f))
        (void)f.fDestination->SaveCurrentRecord(1);
}

// 262: the many records of every relation ending at the table (or none: the
// default table), or only of the relations ending at the field given.
void do_retour(runtime8zLink* inLink)
{
    int16_t table = 0, field = 0;
    if (inLink->fParameterCount == 0)
        table = tableparams::GetDefaultTable(inLink);
    else if (!tableparams::IsTableParam(inLink, 1, &table) && !tableparams::IsFieldParam(inLink, 1, &table, &field))
        table = 0;
    VDBTableContext* t = inLink->GetTableContext(table);
    if (t == nullptr) {
        datacmds::RaiseError(inLink, rel_kErrNoTable);
        return;
    }
    if (field == 0)
        t->ActivateOneToManyLinks();
    else
        t->ActivateOneToManyLinks(field, false);
}

// 263: the older form, a field required.
void do_retour_old(runtime8zLink* inLink)
{
    int16_t table = 0, field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    if (VDBTableContext* t = inLink->GetTableContext(table))
        t->ActivateOneToManyLinks(field, true);
}

// 920: the automatic-relation states of a relation field; with "*" each
// becomes 2 plus whether the relation is followed in effect.
void do_GetFieldAutomaticRelation(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int32_t manyToOne = 0, oneToMany = 0;
    int16_t table = 0, field = 0;
    bool ok = false;
    if (tableparams::GetTableFieldParam(inLink, 1, true, &table, &field)) {
        if (VDBTableContext* t = inLink->GetTableContext(table)) {
            manyToOne = t->GetAutoAller(field);
            oneToMany = t->GetAutoRetour(field);
            if (manyToOne == 0 || oneToMany == 0) {
                datacmds::RaiseError(inLink, rel_kErrNoRelation);
            } else {
                ok = true;
                if (inLink->fParameterCount >= 4 && inLink->fParameters[3]->fSpare == kParamMode_Reference &&
                    inLink->fParameters[3]->fKind == operation && inLink->fParameters[3]->fPayload[0] == stmultiplie) {
                    manyToOne = 2 + (t->WithAutoManyToOneLink(field) ? 1 : 0);
                    oneToMany = 2 + (t->WithAutoOneToManyLink(field) ? 1 : 0);
                }
            }
        }
    }
    if (inLink->fParameterCount >= 2)
        SetLongParam(inLink, 2, manyToOne);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, oneToMany);
    valuecmds::SetOK(inLink, ok);
}

// 919: the states of one relation field, or of every relation of a table.
void do_SetFieldAutomaticRelation(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    const int32_t manyToOne = GetLongParam(inLink, 2);
    const int32_t oneToMany = GetLongParam(inLink, 3);
    if ((uint32_t(manyToOne) | uint32_t(oneToMany)) > 3) {
        datacmds::RaiseError(inLink, rel_kErrBadState);
        return;
    }
    if (manyToOne == 0 && oneToMany == 0)
        return;
    int16_t table = 0, field = 0;
    if (!tableparams::IsTableParam(inLink, 1, &table) && !tableparams::IsFieldParam(inLink, 1, &table, &field))
        table = 0;
    VDBTableContext* t = inLink->GetTableContext(table);
    if (t == nullptr) {
        datacmds::RaiseError(inLink, rel_kErrNoTable);
        return;
    }
    const auto m = ELinkAutoLoadState(manyToOne), o = ELinkAutoLoadState(oneToMany);
    if (field == 0) {
        t->SetLinkAutoLoadAllFields(m, o);
    } else if (!t->SetLinkAutoLoad(field, m, o)) {
        datacmds::RaiseError(inLink, rel_kErrNoRelation);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

}  // namespace

void InstallCommands_relations()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_GetAutomaticRelation, &do_GetAutomaticRelation},
        {kCmd_SetLinkAutoLoad, &do_SetLinkAutoLoad},
        {kCmd_LoadRelatedRecords, &do_charge},
        {kCmd_LoadRelatedRecordsLater, &do_charge},
        {kCmd_CreateRelatedOneRecord, &do_cresur},
        {kCmd_SaveRelatedRecord, &do_stock},
        {kCmd_SelectRelatedManyRecords, &do_retour},
        {kCmd_RetourOld, &do_retour_old},
        {kCmd_GetFieldAutomaticRelation, &do_GetFieldAutomaticRelation},
        {kCmd_SetFieldAutomaticRelation, &do_SetFieldAutomaticRelation},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
