// Choosing the one record of a relation field in a table context of the
// engine: the one records that match the current record are looked up; one
// is taken at once, several are offered in the record chooser (headless:
// logged and cancelled), none gives no choice. The chosen record becomes the
// one table's one-record selection and its related value is copied into the
// relation field. Cascading into the chosen record's own relations is not
// followed (the record chooser of each further relation needs the choice
// field of the relation, which the structure mirror does not keep).
// Thread rule: used only by the task of the process that owns the context.
#include <set>

#include "database/detail/VCollectionRecordChooser.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBQueryConversion.h"
#include "database/VDBTableContext_db8z.h"
#include "database/dbdefinition.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// The one record chosen among those matching the current record of ioMany
// (0 when there is none); false when the user cancelled the choice or no
// record matches.
bool cho_ChooseOne(VDBTableContext_db8z_Table* ioMany, VDBBaseContext_db8z* base, CDB8ZRelation* inRelation,
                   VDBTableContext_db8z* inTarget, int16_t inTargetField, int16_t inChoiceField, VFormContext* inForm,
                   int32_t* outRecordNumber)
{
    *outRecordNumber = 0;
    CDB8ZRecord* current = ioMany->GetCurrentDB8ZRecord();
    CDB8ZTable* table = inTarget->GetDB8ZTable();
    if (current == nullptr || table == nullptr || base == nullptr || inRelation->GetSource() == nullptr ||
        inRelation->GetDestination() == nullptr)
        return true;
    const VValueSingle* value = current->GetFieldValue(int16_t(inRelation->GetSource()->GetPosInRec()));
    if (value == nullptr)
        return true;
    // A typed value ending with the wildcard (the completion of data entry)
    // matches every related record that begins with it.
    VRefPtr<CDB8ZQuery> query(table->NewQuery(), false);
    if (!query || !query->AddCriterion(inRelation->GetDestination(), DB8Z_Equal, value))
        return true;
    VError err = VE_OK;
    VRefPtr<CDB8ZQueryResult> result(
        table->ExecuteQuery(query.Get(), base->GetDB8ZBaseContext(), CreateStandardQueryOptions(inTarget->IsReadOnly()),
                            err),
        false);
    // An engine error or no selection chooses nothing, and refuses nothing.
    if (err != VE_OK || !result || result->GetSelection() == nullptr)
        return true;
    CDB8ZSelection* found = result->GetSelection();
    const int32_t count = found->CountRecords();
    if (count == 0)
        return false;
    if (count == 1) {
        *outRecordNumber = RecordIDToRecordNumber(found->GetRecordID(1));   // positions are 1-based
        return true;
    }
    int64_t chosen = 0;
    const bool answer =
        ChooseRecordInSelection(base->GetDB8ZBaseContext(), found, inTargetField, inChoiceField, inForm, &chosen);
    if (answer && chosen > 0 && chosen <= count)
        *outRecordNumber = RecordIDToRecordNumber(found->GetRecordID(int32_t(chosen)));
    return answer;
}

}  // namespace

bool VDBTableContext_db8z_Table::ChooseManyToOneRecord(bool inActivateLinks, int16_t inField, bool /*inRelationOption*/,
                                                       int16_t inChoiceField, bool inCascade, VFormContext* inForm)
{
    bool answer = true;
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(GetTableProxy(), inField), false);
    if (relation && fBaseContext != nullptr) {
        int16_t targetField = 0;
        auto* target =
            dynamic_cast<VDBTableContext_db8z*>(fBaseContext->_GetRelationTarget(relation.Get(), true, &targetField));
        // This context takes no part in automatic loading while the user
        // chooses; it is included again whatever happens.
        ExcludeFromAutoLinkActivation();
        bool moved = false;
        if (target != nullptr && target != this) {
            int32_t number = 0;
            answer = cho_ChooseOne(this, fBaseContext, relation.Get(), target, targetField, inChoiceField, inForm, &number);
            moved = answer && number > 0 && target->GotoRecord(number, 0);
            if (moved)
                (void)target->OneRecordSelect();
            if (inActivateLinks)
                target->ActivateAutomaticLinks(false, true, inCascade);
        }
        IncludeInAutoLinkActivation();
        // The relation field takes the chosen record's related value; when
        // nothing was chosen, whatever the one table held before is no answer
        // and the field is left as it is.
        if (moved) {
            CDB8ZRecord* mine = GetCurrentDB8ZRecord();
            CDB8ZRecord* theirs = target->GetCurrentDB8ZRecord();
            const VValueSingle* related =
                theirs != nullptr && targetField > 0 ? theirs->GetFieldValue(targetField) : nullptr;
            answer = mine != nullptr && related != nullptr && mine->SetFieldValue(inField, *related) == VE_OK;
        }
    }
    if (inActivateLinks)
        ActivateAutomaticLinks(false, true, false);
    return answer;
}
