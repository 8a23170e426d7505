// The short services of the structure and of a few values: counts of
// tables and fields (the virtual structure's when one is in force), the
// relation a field starts, the default table, the automatic relations of a
// table, a selection sorted by lines or through the order-by editor, the
// size of reals and real arrays in either real form.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "database/VSortLines.h"
#include "database/dbdefinition.h"
#include "platform/mac/MacHandles.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/StructureCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ChampVar.h"
#include "values/LegacyForms.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak::plugins_detail {

namespace {

constexpr int16_t kStrErrBadTable = 4001;
constexpr int16_t kStrErrBadField = 4003;
constexpr int16_t kStrErrNoRealSize = -9941;
constexpr int64_t kVirtualInForce = 911;
constexpr int64_t kVirtualForUser = 912;
constexpr uint32_t kOrderEditorVirtualNames = 8;
constexpr size_t kStrLineSize = 50;
constexpr int16_t kStrMostLines = 20;
constexpr uint8_t kStrDescending = 5;

VDBLanguageContext* StructureCaller()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

VDB8ZTableProxy* StructureTable(int16_t inTable)
{
    return inTable >= 1 && inTable <= GetLastTableNo() ? GetCritHandle(inTable) : nullptr;
}

bool StructureField(VDB8ZTableProxy* inProxy, int16_t inField)
{
    return inProxy != nullptr && inField >= 1 && inField <= inProxy->GetFieldCount() && inProxy->FieldExists(inField);
}

const VVirtualStructure* InForceVirtualStructure()
{
    const VVirtualStructure* structure = db_GetHostVirtualStructure(false);
    return structure != nullptr && structure->IsDefinedForTablesOrFields() ? structure : nullptr;
}

// The n-th table the user sees, in table order; null when there are fewer.
VDB8ZTableProxy* NthVisibleTable(int16_t inN)
{
    int16_t seen = 0;
    for (int16_t table = 1; table <= GetLastTableNo(); ++table) {
        VDB8ZTableProxy* proxy = GetCritHandle(table);
        if (proxy != nullptr && IsTableVisibleToUser(proxy, false) && ++seen == inN)
            return proxy;
    }
    return nullptr;
}

int64_t CountVisibleFields(VDB8ZTableProxy* inProxy)
{
    int64_t count = 0;
    for (int16_t field = 1; field <= inProxy->GetFieldCount(); ++field)
        if (inProxy->FieldExists(field) && IsFieldVisible(inProxy, field))
            ++count;
    return count;
}

}   // namespace

// 9: the number of tables (virtual ones when asked, tables the user sees
// for 912 without a virtual structure).
void str_ServeCountTables(int, parm& ioBlock)
{
    const VVirtualStructure* structure = InForceVirtualStructure();
    if ((ioBlock.value4 == kVirtualInForce || ioBlock.value4 == kVirtualForUser) && structure != nullptr) {
        ioBlock.value1 = structure->CountVirtualTables();
        return;
    }
    if (ioBlock.value4 == kVirtualForUser) {
        int64_t count = 0;
        for (int16_t table = 1; table <= GetLastTableNo(); ++table)
            if (VDB8ZTableProxy* proxy = GetCritHandle(table); proxy != nullptr && IsTableVisibleToUser(proxy, false))
                ++count;
        ioBlock.value1 = count;
        return;
    }
    ioBlock.value1 = GetLastTableNo();
}

// 10 and 717: the fields of a table (of the table proxy in handle for
// tableNum 0; of the n-th virtual or visible table when asked).
void str_ServeCountFields(int inSelector, parm& ioBlock)
{
    ioBlock.value1 = 0;
    if (ioBlock.tableNum == 0) {
        auto* proxy = static_cast<VDB8ZTableProxy*>(ioBlock.handle);
        if (proxy == nullptr)
            ioBlock.error = kStrErrBadTable;
        else
            ioBlock.value1 = proxy->GetFieldCount();
        return;
    }
    const VVirtualStructure* structure = InForceVirtualStructure();
    const bool everyField = inSelector == cbCountFieldsVisible;
    if (ioBlock.value4 == kVirtualForUser || (ioBlock.value4 == kVirtualInForce && structure != nullptr)) {
        VDB8ZTableProxy* proxy = structure != nullptr ? structure->GetNthTable(ioBlock.tableNum)
                                 : everyField         ? StructureTable(ioBlock.tableNum)
                                                      : NthVisibleTable(ioBlock.tableNum);
        if (proxy == nullptr) {
            ioBlock.error = kStrErrBadTable;
            return;
        }
        ioBlock.value1 = structure != nullptr && everyField ? proxy->GetFieldCount() : CountVisibleFields(proxy);
        return;
    }
    VDB8ZTableProxy* proxy = StructureTable(ioBlock.tableNum);
    if (proxy == nullptr)
        ioBlock.error = kStrErrBadTable;
    else
        ioBlock.value1 = proxy->GetFieldCount();
}

// 301: whether a virtual structure is defined.
void str_ServeIsVirtualStructure(int, parm& ioBlock) { ioBlock.value1 = InForceVirtualStructure() != nullptr ? 1 : 0; }

// 353: the table and field a field's relation leads to.
void str_ServeFieldRelationTarget(int, parm& ioBlock)
{
    ioBlock.name[0] = 0;
    VDB8ZTableProxy* proxy =
        ioBlock.tableNum == 0 ? static_cast<VDB8ZTableProxy*>(ioBlock.handle) : StructureTable(ioBlock.tableNum);
    if (proxy == nullptr) {
        ioBlock.error = kStrErrBadTable;
        return;
    }
    if (!StructureField(proxy, ioBlock.fieldNum)) {
        ioBlock.error = kStrErrBadField;
        return;
    }
    ioBlock.value1 = ioBlock.value2 = ioBlock.value3 = 0;
    if (proxy->IsFieldSubTable(ioBlock.fieldNum))
        return;
    VDB8ZTableProxy* destination = nullptr;
    short field = 0;
    if (GetFieldLinkDestination(proxy, ioBlock.fieldNum, &destination, &field) && destination != nullptr) {
        ioBlock.value1 = destination->GetTableNumber();
        ioBlock.value2 = field;
    }
}

// 523: the caller's default table.
void str_ServeDefaultTable(int, parm& ioBlock)
{
    VDBLanguageContext* language = StructureCaller();
    ioBlock.tableNum = language != nullptr ? language->GetDefaultTable(db_GetBaseContext(language)) : 0;
}

// 537: whether the table takes part in the automatic relations.
void str_ServeAutoRelations(int, parm& ioBlock)
{
    VDBLanguageContext* language = StructureCaller();
    VDBTableContext* table = language != nullptr && StructureTable(ioBlock.tableNum) != nullptr
                                 ? db_GetTableContext(language, ioBlock.tableNum, true)
                                 : nullptr;
    ioBlock.flagA = table != nullptr && !table->IsExcludedFromAutoLinkActivation() ? 1 : 0;
}

// 13: the table's selection sorted by the block's lines, or through the
// order-by editor when no line makes a criterion.
void str_ServeSort(int, parm& ioBlock)
{
    VDB8ZTableProxy* proxy = StructureTable(ioBlock.tableNum);
    VDBLanguageContext* language = StructureCaller();
    auto* table = proxy != nullptr && language != nullptr
                      ? dynamic_cast<VDBTableContext_db8z_Table*>(db_GetTableContext(language, ioBlock.tableNum, true))
                      : nullptr;
    if (table == nullptr) {
        ioBlock.error = kStrErrBadTable;
        return;
    }
    ioBlock.error = 0;
    const auto* tail = reinterpret_cast<const uint8_t*>(&ioBlock) + sizeof(parm);
    int16_t lineCount = 0;
    std::memcpy(&lineCount, tail, sizeof lineCount);
    if (lineCount < 0)
        return;
    std::vector<VDBSortLine> criteria;
    for (int16_t n = 0; n < std::min(lineCount, kStrMostLines); ++n) {
        const uint8_t* line = tail + sizeof(int16_t) + size_t(n) * kStrLineSize;
        int16_t field = 0, lineTable = 0;
        std::memcpy(&field, line + 2, sizeof field);
        std::memcpy(&lineTable, line + 4, sizeof lineTable);
        VDB8ZTableProxy* lineProxy = lineTable == 0 ? proxy : StructureTable(lineTable);
        if (!StructureField(lineProxy, field))
            continue;
        VDBSortLine criterion;
        criterion.fTable = lineProxy;
        criterion.fField = field;
        criterion.fAscending = line[6] != kStrDescending;
        criteria.push_back(std::move(criterion));
    }
    if (!criteria.empty()) {
        (void)dbq_SortCurrentSelection(table, language, criteria);
        return;
    }
    VSortLines edited;
    if (coreruntime::qed::EditSorts(proxy, edited, kOrderEditorVirtualNames, nullptr) && edited.Count() > 0)
        (void)dbq_SortCurrentSelection(table, language, edited.ToSortLines());
}

// 153: the size of reals the plug-in asks about by a four-character code.
void str_ServeRealSize(int, parm& ioBlock)
{
    constexpr int32_t kReal = 0x7265616C;   // "real"
    constexpr int32_t kReel = 0x7265656C;   // "reel"
    constexpr int32_t kPass = 0x70617373;   // "pass"
    if (ioBlock.longValue == kReal || ioBlock.longValue == kReel) {
        ioBlock.wordValue = 8;
        return;
    }
    if (ioBlock.longValue == kPass)
        ioBlock.wordValue = 0;
    ioBlock.error = kStrErrNoRealSize;
}

// 156 and 157: the reals of the array handle in handle to 10 bytes each or
// back to 8, in the plug-in's own handle.
void str_ServeArrayReals(int inSelector, parm& ioBlock)
{
    auto* own = static_cast<char**>(ioBlock.handle);
    char** converted = own;
    int16_t error =
        inSelector == cbArrayRealsToExtended ? ConvertArray8To10(&converted) : ConvertArray10To8(&converted);
    if (error == 0 && converted != own) {
        const int32_t size = GetHandleSize(converted);
        error = sethsize(own, size);
        if (error == 0)
            std::memcpy(*own, *converted, size_t(size));
        effhandle(converted);
    }
    ioBlock.error = error;
}

}   // namespace ovak::plugins_detail
