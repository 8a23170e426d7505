// The database context, states and errors of the data command themes (see
// DataCmdsSupport.h).
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "values/context/VCalcBlock.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak::datacmds {

VDBBaseContext* BaseContext(runtime8zLink* inLink)
{
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    return context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
}

void RaiseError(runtime8zLink* inLink, int16_t inNumber)
{
    SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, inNumber);
}

}  // namespace ovak::datacmds
