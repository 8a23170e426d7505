// The index commands of the language: an index on one field created or
// deleted, an index on one or several fields created with a name, and an
// index deleted by name or by field, and the index maintenance of a table
// paused and resumed. They forward to the engine base of
// the host database, whose index work is done before the request answers,
// so a call with or without "*" never has anything left to wait for.
// Keyword indexes are not served by the engine: asking for one gives OK 0.
#include <cstring>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "values/context/V8ZPointer.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSourceProxy.h"

namespace ovak::coreruntime {

namespace {

constexpr int32_t ix_kDefaultType = 7;
constexpr int32_t ix_kKeywordType = -1;

CDB8ZBase* ix_EngineBase()
{
    V8ZDatabase* db = db_GetHostDatabase();
    return db != nullptr ? db_GetEngineBase(db) : nullptr;
}

// The engine field of a table and field number of the host database
// (retained), or null.
VRefPtr<CDB8ZField> ix_EngineField(int16_t inTable, int16_t inField)
{
    V8ZDatabase* db = db_GetHostDatabase();
    VDB8ZTableProxy* proxy = db != nullptr ? db_GetTableProxy(db, inTable) : nullptr;
    return proxy != nullptr ? VRefPtr<CDB8ZField>(proxy->RetainDB8ZField(inField), false) : VRefPtr<CDB8ZField>();
}

// The table and field of a field pointer, or false.
bool ix_ResolvePointer(V8ZPointer* inPointer, int16_t* outTable, int16_t* outField)
{
    return inPointer != nullptr && inPointer->ResolveFieldPointer(*outTable, *outField);
}

// Drops the index whose only field is inField; true when one was dropped
// or none exists.
bool ix_DropFieldIndex(CDB8ZBase* inBase, CDB8ZField* inField)
{
    VRefPtr<CDB8ZIndex> index(inField->RetainIndex(), false);
    if (!index)
        return true;
    StErrorDrop quiet;
    return inBase->DropIndex(index.Get()) == VE_OK;
}

bool ix_CreateIndex(CDB8ZBase* inBase, const std::vector<CDB8ZField*>& inFields, bool inUnique, const VString& inName)
{
    StErrorDrop quiet;
    VError err = VE_OK;
    VRefPtr<CDB8ZIndex> index(inBase->CreateIndex(inFields, inUnique, inName, err), false);
    return index && err == VE_OK;
}

void do_setindex(runtime8zLink* inLink)
{
    int16_t table = 0;
    int16_t field = 0;
    if (!tableparams::GetTableFieldParam(inLink, 1, true, &table, &field))
        return;
    bool create = true;
    int32_t type = ix_kDefaultType;
    if (GetParamKind(inLink, 2) == CV_Bool) {
        create = GetBoolParam(inLink, 2);
    } else {
        type = GetLongParam(inLink, 2);
        if (type == 0)
            type = ix_kDefaultType;
        else if (type < 0 && type != ix_kKeywordType) {
            valuecmds::SetOK(inLink, false);
            return;
        }
    }
    CDB8ZBase* base = ix_EngineBase();
    VRefPtr<CDB8ZField> engineField = base != nullptr ? ix_EngineField(table, field) : VRefPtr<CDB8ZField>();
    if (base == nullptr || !engineField) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    if (!create) {
        valuecmds::SetOK(inLink, ix_DropFieldIndex(base, engineField.Get()));
        return;
    }
    if (type == ix_kKeywordType) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    if (engineField->IsIndexed()) {
        valuecmds::SetOK(inLink, true);
        return;
    }
    const bool unique = VDB8ZTableProxy::IsFieldUnique(db_GetTableProxy(db_GetHostDatabase(), table), field);
    valuecmds::SetOK(inLink, ix_CreateIndex(base, {engineField.Get()}, unique, VString()));
}

void do_CreateIndex(runtime8zLink* inLink)
{
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VRefPtr<VDataSource> ds(CreateDataSource(inLink, next, true), false);
    int32_t type = GetLongParam(inLink, next + 1);
    VString name;
    if (inLink->fParameterCount >= next + 2 && !GetStringParam(inLink, next + 2, name))
        return;
    if (type == 0)
        type = ix_kDefaultType;
    if (!ds) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_PointerArray);
        valuecmds::SetOK(inLink, false);
        return;
    }
    VDataSource_array array(ds.Get());
    int16_t kindLength = 0;
    if (!array._LoadArray() || array.GetValueKind(kindLength) != CV_PointerArray) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_PointerArray);
        valuecmds::SetOK(inLink, false);
        return;
    }
    const int32_t count = array.GetCount();
    CDB8ZBase* base = ix_EngineBase();
    if (base == nullptr || count < 1 || (type < 0 && type != ix_kKeywordType) ||
        (type == ix_kKeywordType && count != 1)) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    std::vector<VRefPtr<CDB8ZField>> fields;
    for (int32_t i = 1; i <= count; ++i) {
        VRefPtr<V8ZPointer> pointer;
        int16_t t = 0;
        int16_t f = 0;
        VRefPtr<CDB8ZField> engineField;
        if (array.GetPointer(i, pointer) == kDS_OK && ix_ResolvePointer(pointer.Get(), &t, &f))
            engineField = ix_EngineField(t, f);
        if (!engineField) {
            valuecmds::SetOK(inLink, false);
            return;
        }
        fields.push_back(engineField);
    }
    if (type == ix_kKeywordType) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    std::vector<CDB8ZField*> raw;
    for (auto& f : fields)
        raw.push_back(f.Get());
    valuecmds::SetOK(inLink, ix_CreateIndex(base, raw, false, name));
}

void do_DropIndex(runtime8zLink* inLink)
{
    CDB8ZBase* base = ix_EngineBase();
    if (base == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const uint8_t kind = GetParamKind(inLink, 1);
    if (kind == CV_Text || kind == CV_StrUnicode || kind == CV_Alpha) {
        VString name;
        if (!GetStringParam(inLink, 1, name))
            return;
        for (int32_t i = 1; i <= base->CountIndexes(); ++i) {
            VRefPtr<CDB8ZIndex> index(base->RetainNthIndex(i), false);
            if (index && !name.IsEmpty() && index->GetName() == name) {
                StErrorDrop quiet;
                valuecmds::SetOK(inLink, base->DropIndex(index.Get()) == VE_OK);
                return;
            }
        }
        valuecmds::SetOK(inLink, false);
        return;
    }
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, 1, pointer);
    int16_t table = 0;
    int16_t field = 0;
    VRefPtr<CDB8ZField> engineField;
    if (ix_ResolvePointer(pointer.Get(), &table, &field))
        engineField = ix_EngineField(table, field);
    valuecmds::SetOK(inLink, engineField && ix_DropFieldIndex(base, engineField.Get()));
}

// Pause indexes (1293) and Resume indexes (1294): the table's index
// maintenance is switched off for a bulk load and on again. The engine
// builds the indexes again before resuming answers, so "*" (do not wait)
// has nothing left to wait for.
void do_PauseResumeIndexes(runtime8zLink* inLink)
{
    if (!CheckForbiddenCommandFromRemote(inLink))
        return;
    int16_t table = 0;
    (void)ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    // The table of the calling code's database, as the number was checked.
    VDB8ZTableProxy* proxy = tableparams::TableProxy(inLink, table);
    VRefPtr<CDB8ZTable> engineTable(proxy != nullptr ? proxy->RetainDB8ZTable() : nullptr, false);
    if (!engineTable)
        return;
    StErrorDrop quiet;
    if (inLink->GetCommandNumber() == kCmd_PauseIndexes)
        (void)engineTable->PauseIndexes();
    else
        (void)engineTable->ResumeIndexes();
}

}  // namespace

void InstallCommands_indexes()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_SetFieldIndex, &do_setindex},
        {kCmd_CreateIndex, &do_CreateIndex},
        {kCmd_DropIndex, &do_DropIndex},
        {kCmd_PauseIndexes, &do_PauseResumeIndexes},
        {kCmd_ResumeIndexes, &do_PauseResumeIndexes},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
