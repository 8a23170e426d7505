/*
 * Finds the table context behind a form's table and wipes the modified-in-cycle marks of its
 * current record. Both clearing functions resolve tables through GetFormTableContext and hand the
 * result to ClearMarks, which accepts null, so a table without a context is passed over quietly.
 */
#include "forms/runtime/VEntryCycleMarks.h"

#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VDBLanguageServices.h"

using namespace ovak;

VDBTableContext* GetFormTableContext(const VFormContext_runtime& inForm, VDB8ZTableProxy* inTable)
{
    VDBLanguageContext* language = inForm.GetLanguageContext();
    VDBLanguageServices* services = language != nullptr ? language->GetServices() : nullptr;
    if (services == nullptr || inTable == nullptr)
        return nullptr;
    // A subtable's rows are the subrecords of its master's current record:
    // its own context, not the one of the engine table that holds them.
    if (inTable->IsSubTableProxy()) {
        VDBBaseContext* base = language->GetParentOwner()->GetAttachedBaseContext();
        return base != nullptr ? base->GetTableContext(inTable, true) : nullptr;
    }
    return services->GetTableContext(inTable->GetTableNumber());
}

namespace {

void ClearMarks(VDBTableContext* inTable)
{
    // A context without a current record has no marks to clear.
    if (VDBRecord* record = inTable != nullptr ? inTable->GetCurrentRecord() : nullptr)
        record->ClearAllFieldsModifiedInCycle();
}

}   // namespace

// The form's own context decides whether anything happens: when it is null, the given table and
// the entry's tables keep their marks too.
void azerotout(VDB8ZTableProxy* inTable, const VFormContext_runtime& inForm)
{
    VDBTableContext* root = GetFormTableContext(inForm, inForm.GetTable());
    if (root == nullptr)
        return;
    ClearMarks(root);
    std::vector<VDB8ZTableProxy*> others;
    if (inTable != nullptr)
        others.push_back(inTable);
    if (const saisierec* entry = inForm.GetZ())
        others.insert(others.end(), entry->GetTablesToReset().begin(), entry->GetTablesToReset().end());
    // The form's own table was cleared above, so it is skipped if either source names it again.
    for (VDB8ZTableProxy* table : others)
        if (table != inForm.GetTable())
            ClearMarks(GetFormTableContext(inForm, table));
}

void ClearFormTableCycleMarks(const VFormContext_runtime& inForm)
{
    ClearMarks(GetFormTableContext(inForm, inForm.GetTable()));
}
