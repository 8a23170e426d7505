// Test support: a table context's form designated by a JSON form object, as
// a descriptor of that form built the way the runtime builds one for a form
// held as an object (the object is resolved in place).
#pragma once

#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"

namespace formstest {

// Designates the JSON form inForm (null: no form) in ioForm, a form of the
// table inTable.
inline void UseJSONForm(VCurrentForm& ioForm, ovak::VDB8ZTableProxy* inTable, ovak::VJSONObject* inForm)
{
    ovak::InstallFormInfoProcs();
    ovak::V8ZDatabase* database = inTable != nullptr ? inTable->GetDatabase() : ioForm.GetDatabase();
    ovak::VRefPtr<ovak::VFormInfo> info =
        ovak::AdoptRef(ovak::VJSONFormLoader::CreateFormInfo(database, inTable, nullptr, inForm));
    ioForm.UseForm(info.Get());
}

}   // namespace formstest
