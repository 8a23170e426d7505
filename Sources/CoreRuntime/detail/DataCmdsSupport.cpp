// The operands and contexts of the data command themes (see
// DataCmdsSupport.h). The default tables live in one table keyed by the
// owner language context and checked against its database context, so that
// a context made later at the same address never inherits a stale entry.
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/VDBBaseContext.h"
#include "database/VDBDatabaseContext.h"
#include "interpreter/VCalcBlock.h"
#include "interpreter/V8ZPointer.h"
#include "interpreter/VDBLanguageContext.h"
#include "language/tokens/TokenFormat.h"
#include "values/calling/VCommandParams.h"

namespace ovak::datacmds {

namespace {

struct DefaultTableEntry {
    const VDBBaseContext* fBase = nullptr;
    int16_t fTable = 0;
};

std::mutex sDefaultTablesMutex;
std::unordered_map<const VDBLanguageContext*, DefaultTableEntry> sDefaultTables;

const VDBLanguageContext* dc_Owner(runtime8zLink* inLink)
{
    VDBLanguageContext* context = valuecmds::Context(inLink);
    return context != nullptr ? context->GetParentOwner() : nullptr;
}

const champvar_template<256>* dc_Cell(runtime8zLink* inLink, int inNumber)
{
    if (inLink == nullptr || inNumber < 1 || inNumber > inLink->fParameterCount)
        return nullptr;
    return inLink->fParameters[inNumber - 1];
}

}  // namespace

VDBBaseContext* BaseContext(runtime8zLink* inLink)
{
    VDBLanguageContext* context = valuecmds::Context(inLink);
    return context != nullptr ? db_GetBaseContext(context->GetParentOwner()) : nullptr;
}

V8ZDatabase* Database(runtime8zLink* inLink)
{
    VDBBaseContext* base = BaseContext(inLink);
    if (base != nullptr && base->GetDatabase() != nullptr)
        return base->GetDatabase();
    return db_GetHostDatabase();
}

bool IsValidTable(runtime8zLink* inLink, int16_t inTable)
{
    V8ZDatabase* db = Database(inLink);
    return db != nullptr && inTable >= 1 && inTable <= db->GetLastTableNo() && db->GetCritHandle(inTable) != nullptr;
}

bool IsTableParam(runtime8zLink* inLink, int inNumber, int16_t* outTable)
{
    const champvar_template<256>* cell = dc_Cell(inLink, inNumber);
    if (cell == nullptr || cell->fSpare != kParamMode_Reference || cell->fKind != xcritere)
        return false;
    if (cv_Get<int16_t>(*cell, 2) != 0)
        return false;
    *outTable = cv_Get<int16_t>(*cell, 4);
    return true;
}

bool IsFieldParam(runtime8zLink* inLink, int inNumber, int16_t* outTable, int16_t* outField)
{
    const champvar_template<256>* cell = dc_Cell(inLink, inNumber);
    if (cell == nullptr || cell->fSpare != kParamMode_Reference || cell->fKind != xcritere)
        return false;
    int16_t field = cv_Get<int16_t>(*cell, 2);
    if (field <= 0)
        return false;
    int16_t table = cv_Get<int16_t>(*cell, 4);
    if (table == 0 && inLink->fBlock != nullptr)
        table = inLink->fBlock->fTable;
    *outTable = table;
    *outField = field;
    return true;
}

int16_t ParseFirstTableParam(runtime8zLink* inLink, bool inRequired, int* outNext)
{
    int16_t table = 0;
    *outNext = 1;
    if (IsTableParam(inLink, 1, &table))
        *outNext = 2;
    else
        table = GetDefaultTable(inLink);
    if (!IsValidTable(inLink, table)) {
        if (inRequired)
            RaiseError(inLink, 5);
        return 0;
    }
    return table;
}

bool GetFieldParam(runtime8zLink* inLink, int inNumber, bool inRequired, int16_t* outTable, int16_t* outField)
{
    if (IsFieldParam(inLink, inNumber, outTable, outField) && IsValidTable(inLink, *outTable))
        return true;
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

int16_t GetDefaultTable(runtime8zLink* inLink)
{
    const VDBLanguageContext* owner = dc_Owner(inLink);
    if (owner == nullptr)
        return 0;
    const VDBBaseContext* base = BaseContext(inLink);
    std::lock_guard<std::mutex> lock(sDefaultTablesMutex);
    auto it = sDefaultTables.find(owner);
    if (it == sDefaultTables.end())
        return 0;
    if (it->second.fBase != base) {
        sDefaultTables.erase(it);
        return 0;
    }
    return it->second.fTable;
}

void SetDefaultTable(runtime8zLink* inLink, int16_t inTable)
{
    const VDBLanguageContext* owner = dc_Owner(inLink);
    if (owner == nullptr)
        return;
    const VDBBaseContext* base = BaseContext(inLink);
    std::lock_guard<std::mutex> lock(sDefaultTablesMutex);
    if (inTable == 0)
        sDefaultTables.erase(owner);
    else
        sDefaultTables[owner] = DefaultTableEntry{base, inTable};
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
