#include "forms/runtime/VEntryCycleMarks.h"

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
    if (VDBRecord* record = inTable != nullptr ? inTable->GetCurrentRecord() : nullptr)
        record->ClearAllFieldsModifiedInCycle();
}

}   // namespace

void azerotout(VDB8ZTableProxy* inTable, const VFormContext_runtime& inForm)
{
    VDBTableContext* root = GetFormTableContext(inForm, inForm.GetTable());
    if (root == nullptr)
        return;
    ClearMarks(root);
    if (inTable != nullptr && inTable != inForm.GetTable())
        ClearMarks(GetFormTableContext(inForm, inTable));
}
