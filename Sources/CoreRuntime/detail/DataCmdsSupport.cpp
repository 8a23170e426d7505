// The contexts, states, field pointers and errors of the data command
// themes (see DataCmdsSupport.h).
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"

#include <cstring>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/VCalcBlock.h"
#include "interpreter/V8ZPointer.h"
#include "interpreter/VDBLanguageContext.h"
#include "language/tokens/TokenFormat.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"

namespace ovak::datacmds {

VDBBaseContext* BaseContext(runtime8zLink* inLink)
{
    VDBLanguageContext* context = valuecmds::Context(inLink);
    return context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
}

VDBTableContext* TableContext(runtime8zLink* inLink, int16_t inTable)
{
    if (!tableparams::IsValidTable(inLink, inTable))
        return nullptr;
    VDBLanguageContext* context = valuecmds::Context(inLink);
    return context != nullptr ? db_GetTableContext(context->GetParentOwner(), inTable, true) : nullptr;
}

V8ZPointer* MakeFieldPointer(int16_t inTable, int16_t inField)
{
    // A field pointer keeps the field number at offset 2 and the table
    // number at offset 4 of the legacy record.
    pointeurrec record;
    std::memset(&record, 0, sizeof record);
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    std::memcpy(bytes + 2, &inField, sizeof(int16_t));
    std::memcpy(bytes + 4, &inTable, sizeof(int16_t));
    return V8ZPointer::CreateFromLegacy(record);
}

void RaiseError(runtime8zLink* inLink, int16_t inNumber)
{
    SyntaxError(inLink != nullptr ? inLink->fBlock : nullptr, inNumber);
}

}  // namespace ovak::datacmds
