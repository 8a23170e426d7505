// The structure information commands of the language: the last table
// number, table and field designation by number or pointer, names and field
// counts, field attributes and table properties, the validity of table and
// field numbers, whether the data file is open, and the trigger state of the
// calling process. Facts come from the table proxies of the call's database
// and the trigger stack of the process's database context.
#include <cstring>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "interpreter/V8ZPointer.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/engine/DB8Z.h"
#include "toolbox/VRefPtr.h"
#include "values/calling/VCommandParams.h"

namespace ovak::coreruntime {

namespace {

constexpr int16_t st_kErrBadNumber = 53;
constexpr int16_t st_kErrBadPointer = 17;

bool st_IsNumeric(uint8_t inKind)
{
    return inKind == CV_Real || inKind == CV_Long || inKind == CV_Word || inKind == CV_Long8 ||
           inKind == CV_Float || inKind == CV_Bool;
}

// The proxy of a table that is neither missing nor trashed, or null.
VDB8ZTableProxy* st_LiveTable(runtime8zLink* inLink, int32_t inTable)
{
    if (inTable < 1 || inTable > 32767 || !datacmds::IsValidTable(inLink, int16_t(inTable)))
        return nullptr;
    VDB8ZTableProxy* proxy = datacmds::Database(inLink)->GetCritHandle(int16_t(inTable));
    return proxy != nullptr && !proxy->IsTrashed() ? proxy : nullptr;
}

// The table and field numbers of a field pointer parameter (field 0 for a
// table pointer); false for a variable pointer or none.
bool st_ResolvePointer(runtime8zLink* inLink, int inNumber, int16_t* outTable, int16_t* outField)
{
    VRefPtr<V8ZPointer> pointer;
    GetPointerParam(inLink, inNumber, pointer);
    if (!pointer || pointer->IsVariablePointer())
        return false;
    pointeurrec record;
    pointer->GetLegacyPointer(record);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    std::memcpy(outField, bytes + 2, sizeof(int16_t));
    std::memcpy(outTable, bytes + 4, sizeof(int16_t));
    return datacmds::IsValidTable(inLink, *outTable);
}

void do_countfiles(runtime8zLink* inLink)
{
    V8ZDatabase* db = datacmds::Database(inLink);
    returnLong(inLink, db != nullptr ? db->GetLastTableNo() : 0);
}

// 252 table pointer or number, 255 field count, 256 table name.
void do_file(runtime8zLink* inLink)
{
    const int32_t command = inLink->GetCommandNumber();
    int16_t table = 0;
    const bool byNumber = st_IsNumeric(GetParamKind(inLink, 1));
    if (byNumber) {
        int32_t n = GetLongParam(inLink, 1);
        if (n < 1 || n > 32767 || !datacmds::IsValidTable(inLink, int16_t(n))) {
            datacmds::RaiseError(inLink, st_kErrBadNumber);
            return;
        }
        table = int16_t(n);
    } else {
        int16_t field = 0;
        if (!st_ResolvePointer(inLink, 1, &table, &field)) {
            datacmds::RaiseError(inLink, st_kErrBadPointer);
            return;
        }
    }
    VDB8ZTableProxy* proxy = datacmds::Database(inLink)->GetCritHandle(table);
    switch (command) {
        case 252:
            if (byNumber) {
                VRefPtr<V8ZPointer> p(datacmds::MakeFieldPointer(table, 0), false);
                returnPointer(inLink, p.Get());
            } else {
                returnLong(inLink, table);
            }
            break;
        case 255: returnLong(inLink, proxy != nullptr ? proxy->GetFieldCount() : 0); break;
        case 256: {
            VString name;
            VDB8ZTableProxy::GetName(proxy, name);
            returnString(inLink, name);
            break;
        }
        default: break;
    }
}

// 253 field pointer or number, 257 field name.
void do_field(runtime8zLink* inLink)
{
    const int32_t command = inLink->GetCommandNumber();
    int16_t table = 0;
    int16_t field = 0;
    const bool byNumber = st_IsNumeric(GetParamKind(inLink, 1));
    if (byNumber) {
        int32_t t = GetLongParam(inLink, 1);
        int32_t f = GetLongParam(inLink, 2);
        VDB8ZTableProxy* proxy =
            t >= 1 && t <= 32767 && datacmds::IsValidTable(inLink, int16_t(t)) ? datacmds::Database(inLink)->GetCritHandle(int16_t(t)) : nullptr;
        if (proxy == nullptr || f < 1 || f > proxy->GetFieldCount() || !proxy->FieldExists(int16_t(f))) {
            datacmds::RaiseError(inLink, st_kErrBadNumber);
            return;
        }
        table = int16_t(t);
        field = int16_t(f);
    } else if (!st_ResolvePointer(inLink, 1, &table, &field)) {
        if (command == 257)
            returnString(inLink, VString());
        return;
    }
    if (command == 253) {
        if (byNumber) {
            VRefPtr<V8ZPointer> p(datacmds::MakeFieldPointer(table, field), false);
            returnPointer(inLink, p.Get());
        } else {
            returnLong(inLink, field);
        }
        return;
    }
    VString name;
    if (field != 0)
        VDB8ZTableProxy::GetFieldName(datacmds::Database(inLink)->GetCritHandle(table), field, name);
    returnString(inLink, name);
}

// Outputs from position 3: kind, length, indexed, unique, invisible.
void do_fieldattribute(runtime8zLink* inLink)
{
    int16_t table = 0;
    int16_t field = 0;
    int first = 3;
    if (GetParamKind(inLink, 1) == CV_Pointer || GetParamKind(inLink, 1) == CV_LegacyPtr) {
        first = 2;
        if (!st_ResolvePointer(inLink, 1, &table, &field))
            table = 0;
    } else {
        int32_t t = GetLongParam(inLink, 1);
        table = t >= 1 && t <= 32767 && datacmds::IsValidTable(inLink, int16_t(t)) ? int16_t(t) : 0;
        field = GetShortParam(inLink, 2);
    }
    VDB8ZTableProxy* proxy = table != 0 ? datacmds::Database(inLink)->GetCritHandle(table) : nullptr;
    int16_t length = 0;
    const int32_t kind = proxy != nullptr ? VDB8ZTableProxy::GetFieldKind(proxy, field, &length, false) : 0;
    const int count = inLink->fParameterCount;
    if (first <= count)
        SetLongParam(inLink, first, kind);
    if (first + 1 <= count)
        SetLongParam(inLink, first + 1, length);
    if (first + 2 <= count)
        SetBoolParam(inLink, first + 2, proxy != nullptr && VDB8ZTableProxy::IsFieldIndexedOrPending(proxy, field));
    if (first + 3 <= count)
        SetBoolParam(inLink, first + 3, proxy != nullptr && VDB8ZTableProxy::IsFieldUnique(proxy, field));
}

// Outputs from position 2: invisible and the four trigger flags.
void do_gettableproperties(runtime8zLink* inLink)
{
    int16_t table = 0;
    if (!datacmds::IsTableParam(inLink, 1, &table) || !datacmds::IsValidTable(inLink, table)) {
        datacmds::RaiseError(inLink, 5);
        return;
    }
    VDB8ZTableProxy* proxy = datacmds::Database(inLink)->GetCritHandle(table);
    const bool flags[5] = {!proxy->IsVisible(), proxy->IsTriggerOnSaveNew(), proxy->IsTriggerOnSaveExisting(),
                           proxy->IsTriggerOnDelete(), proxy->IsTriggerOnLoad()};
    for (int i = 2; i <= inLink->fParameterCount && i <= 6; ++i)
        SetBoolParam(inLink, i, flags[i - 2]);
}

void do_IsTableNumberValid(runtime8zLink* inLink)
{
    returnBool(inLink, st_LiveTable(inLink, GetLongParam(inLink, 1)) != nullptr);
}

void do_IsFieldNumberValid(runtime8zLink* inLink)
{
    int16_t table = 0;
    int16_t pointedField = 0;
    VDB8ZTableProxy* proxy = nullptr;
    if (st_IsNumeric(GetParamKind(inLink, 1)))
        proxy = st_LiveTable(inLink, GetLongParam(inLink, 1));
    else if (st_ResolvePointer(inLink, 1, &table, &pointedField))
        proxy = st_LiveTable(inLink, table);
    const int32_t field = GetLongParam(inLink, 2);
    returnBool(inLink, proxy != nullptr && field >= 1 && field <= 32767 && field <= proxy->GetFieldCount() &&
                           proxy->FieldExists(int16_t(field)));
}

void do_IsDatabaseLocked(runtime8zLink* inLink)
{
    V8ZDatabase* db = db_GetHostDatabase();
    CDB8ZBase* base = db != nullptr ? db->GetDB8ZBase() : nullptr;
    returnBool(inLink, base == nullptr || !base->IsDataFileOpen());
}

void do_TriggerAction(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    returnLong(inLink, base != nullptr ? base->GetCurrentTriggerAction() : 0);
}

void do_TriggerLevel(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    returnLong(inLink, base != nullptr ? base->GetTriggerDepth() : 0);
}

void do_TriggerAttributes(runtime8zLink* inLink)
{
    VDBBaseContext* base = datacmds::BaseContext(inLink);
    const int32_t level = GetLongParam(inLink, 1);
    int16_t table = 0;
    uint8_t action = 0;
    int32_t record = 0;
    if (base == nullptr || level < 1 || level > base->GetTriggerDepth() ||
        !base->GetNthTriggerAttributes(level, &table, &action, &record))
        return;
    if (inLink->fParameterCount >= 2)
        SetLongParam(inLink, 2, action);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, table);
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, record);
}

}  // namespace

void InstallCommands_structure()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {254, &do_countfiles},         {252, &do_file},          {255, &do_file},
        {256, &do_file},               {253, &do_field},         {257, &do_field},
        {258, &do_fieldattribute},     {687, &do_gettableproperties},
        {999, &do_IsTableNumberValid}, {1000, &do_IsFieldNumberValid},
        {716, &do_IsDatabaseLocked},   {369, &do_TriggerAction}, {398, &do_TriggerLevel},
        {399, &do_TriggerAttributes},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
