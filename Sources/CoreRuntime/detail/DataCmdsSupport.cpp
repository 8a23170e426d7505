// The operands and contexts of the data command themes (see
// DataCmdsSupport.h). The table and field readers and the default table are
// the shared ones of the calling convention; these forward to them in the
// table-number form the data commands work with.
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

V8ZDatabase* Database(runtime8zLink* inLink) { return tableparams::Database(inLink); }

bool IsValidTable(runtime8zLink* inLink, int16_t inTable) { return tableparams::IsValidTable(inLink, inTable); }

bool IsTableParam(runtime8zLink* inLink, int inNumber, int16_t* outTable)
{
    int16_t table = 0, field = 0;
    if (!tableparams::PeekFieldToken(inLink, inNumber, table, field) || field != 0)
        return false;
    *outTable = table;
    return true;
}

bool IsFieldParam(runtime8zLink* inLink, int inNumber, int16_t* outTable, int16_t* outField)
{
    int16_t table = 0, field = 0;
    if (!tableparams::PeekFieldToken(inLink, inNumber, table, field) || field <= 0)
        return false;
    if (table == 0 && inLink->fBlock != nullptr)
        table = inLink->fBlock->fTable;
    *outTable = table;
    *outField = field;
    return true;
}

int16_t ParseFirstTableParam(runtime8zLink* inLink, bool inRequired, int* outNext)
{
    int16_t table = 0;
    *outNext = ovak::ParseFirstTableParam(inLink, table, inRequired);
    return table;
}

bool GetFieldParam(runtime8zLink* inLink, int inNumber, bool inRequired, int16_t* outTable, int16_t* outField)
{
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    // The data commands address tables by number: a field reached through a
    // subtable path has no table number of its own here.
    if (ovak::GetFieldParam(inLink, inNumber, proxy, field, false) && !proxy->IsSubTableProxy()) {
        *outTable = proxy->GetTableNumber();
        *outField = field;
        return true;
    }
    *outTable = 0;
    *outField = 0;
    if (inRequired)
        RaiseError(inLink, 2);
    return false;
}

VDBTableContext* TableContext(runtime8zLink* inLink, int16_t inTable)
{
    if (!IsValidTable(inLink, inTable))
        return nullptr;
    VDBLanguageContext* context = valuecmds::Context(inLink);
    return context != nullptr ? db_GetTableContext(context->GetParentOwner(), inTable, true) : nullptr;
}

int16_t GetDefaultTable(runtime8zLink* inLink) { return tableparams::GetDefaultTable(inLink); }

void SetDefaultTable(runtime8zLink* inLink, int16_t inTable) { tableparams::SetDefaultTable(inLink, inTable); }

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
