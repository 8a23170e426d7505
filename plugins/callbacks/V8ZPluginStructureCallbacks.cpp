// The short services of the structure and of a few values: counts of
// tables and fields (the virtual structure's when one is in force), the
// relation a field starts, the default table, the automatic relations of a
// table, a selection sorted by lines or through the order-by editor, the
// size of reals and real arrays in either real form.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Sources/CoreRuntime/detail/QueryEditors.h"
#include "database/V8ZDatabase.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VEvent.h"
#include "database/VDBFieldMenus.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/conversion/LegacyFieldTypes.h"
#include "database/VDBDatabaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContextData.h"
#include "database/VDBTableContextQueries.h"
#include "database/VDBTableContext_db8z.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "database/VSortLines.h"
#include "language/formulas/FormulaTokenize.h"
#include "values/tokens/TokenFormat.h"
#include "database/dbdefinition.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "platform/core/VError.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "plugins/detail/SystemCallbacks.h"
#include "platform/core/VRefPtr.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/callbacks/detail/StructureCallbacks.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "values/ArrayStats.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "values/context/VDBLanguageContext.h"

namespace ovak::plugins_detail {

namespace {

// Errors go back to the plug-in as 16-bit numbers in the block. Several services set one only on
// failure and never clear it, so a plug-in should zero the error field before the call.
constexpr int16_t kStrErrBadTable = 4001;
constexpr int16_t kStrErrBadField = 4003;
constexpr int16_t kStrErrNoRealSize = -9941;
// Both values come in value4. 911 asks for the virtual structure and gives the plain answer when
// none is in force. 912 falls back to what the user may see instead.
constexpr int64_t kVirtualInForce = 911;
constexpr int64_t kVirtualForUser = 912;
constexpr uint32_t kOrderEditorVirtualNames = 8;
// Each sort line the plug-in passes takes 50 bytes, of which str_ServeSort reads only the field at
// offset 2, the table at 4 and the direction at 6.
constexpr size_t kStrLineSize = 50;
constexpr int16_t kStrMostLines = 20;
constexpr uint8_t kStrDescending = 5;

// The language context of the plug-in call under way, or null when there is no current plug-in
// context. Every user of this tests for null, because the table contexts and the default table
// hang on it.
VDBLanguageContext* StructureCaller()
{
    const V8ZPluginContext* context = V8ZPluginContext::GetCurrent();
    return context != nullptr ? context->fLanguageContext : nullptr;
}

// Plug-ins pass table numbers unchecked, so the range is tested before the lookup. A number within
// range can still give null, and callers must treat that like a number out of range.
VDB8ZTableProxy* StructureTable(int16_t inTable)
{
    return inTable >= 1 && inTable <= GetLastTableNo() ? GetCritHandle(inTable) : nullptr;
}

// The order of the tests matters: a null proxy stops the chain before it is used, so callers can
// pass the result of StructureTable straight in. A number within the field count may still belong
// to a field that no longer exists, hence the last test.
bool StructureField(VDB8ZTableProxy* inProxy, int16_t inField)
{
    return inProxy != nullptr && inField >= 1 && inField <= inProxy->GetFieldCount() && inProxy->FieldExists(inField);
}

// A virtual structure that defines neither tables nor fields counts as none, so callers need only
// one null test to choose between virtual and real answers.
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
        // The counter moves only for tables that passed both tests before it. With tables 1, 3 and
        // 4 visible, inN 2 skips table 2 and returns table 3. An inN of 0 or less never matches,
        // since the first visible table already counts as 1.
        if (proxy != nullptr && IsTableVisibleToUser(proxy, false) && ++seen == inN)
            return proxy;
    }
    return nullptr;
}

// Needs a proxy that is not null. The result can be lower than GetFieldCount, which also covers
// the numbers of fields that no longer exist or are hidden.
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
    // The virtual structure goes first for both modes. Only when there is none do they part: 912
    // counts visible tables below, while 911 drops to the last table number.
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
    // This is the highest table number, not a count of usable tables: a number whose proxy is null
    // is included. A plug-in can loop from 1 to it but must expect gaps.
    ioBlock.value1 = GetLastTableNo();
}

// 10 and 717: the fields of a table (of the table proxy in handle for
// tableNum 0; of the n-th virtual or visible table when asked).
void str_ServeCountFields(int inSelector, parm& ioBlock)
{
    // Set before any test, so that each failing path leaves a count of 0 beside its error.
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
    // Mode 911 without a virtual structure is not handled here and gets the plain count at the
    // end. Mode 912 always enters, with or without a structure.
    if (ioBlock.value4 == kVirtualForUser || (ioBlock.value4 == kVirtualInForce && structure != nullptr)) {
        // What tableNum means depends on the case. With a structure it is a position among the
        // virtual tables. Without one it is the real table number for cbCountFieldsVisible, and a
        // position among the visible tables for the other selector. If tables 1 and 3 are visible,
        // tableNum 2 means table 2 in the first case and table 3 in the second.
        VDB8ZTableProxy* proxy = structure != nullptr ? structure->GetNthTable(ioBlock.tableNum)
                                 : everyField         ? StructureTable(ioBlock.tableNum)
                                                      : NthVisibleTable(ioBlock.tableNum);
        if (proxy == nullptr) {
            ioBlock.error = kStrErrBadTable;
            return;
        }
        // The full field count is given only for cbCountFieldsVisible with a structure in force.
        // The three other combinations count just the fields that exist and are visible.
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
    // The name is emptied before the checks, so it comes back empty on errors too.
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
    // Three zeros with no error mean that the field is valid but leads nowhere. They are set only
    // after the checks, so a refused call leaves the values as they were passed.
    ioBlock.value1 = ioBlock.value2 = ioBlock.value3 = 0;
    // A subtable field is answered as having no relation, before its link is looked up.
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
    // Without a language context the answer is 0, which is no valid table number here, since
    // StructureTable accepts numbers from 1 up.
    ioBlock.tableNum = language != nullptr ? language->GetDefaultTable(db_GetBaseContext(language)) : 0;
}

// 537: whether the table takes part in the automatic relations.
void str_ServeAutoRelations(int, parm& ioBlock)
{
    VDBLanguageContext* language = StructureCaller();
    // The table number is checked before the context is asked for, because the number comes
    // straight from the plug-in.
    VDBTableContext* table = language != nullptr && StructureTable(ioBlock.tableNum) != nullptr
                                 ? db_GetTableContext(language, ioBlock.tableNum, true)
                                 : nullptr;
    // An unknown table or a missing caller gives 0 with no error, so the plug-in can't tell these
    // from a table excluded from the automatic relations.
    ioBlock.flagA = table != nullptr && !table->IsExcludedFromAutoLinkActivation() ? 1 : 0;
}

// 13: the table's selection sorted by the block's lines, or through the
// order-by editor when no line makes a criterion.
void str_ServeSort(int, parm& ioBlock)
{
    VDB8ZTableProxy* proxy = StructureTable(ioBlock.tableNum);
    VDBLanguageContext* language = StructureCaller();
    // Sorting needs the engine's own kind of table context. A context of another kind turns null
    // in the cast and is refused like a bad table number.
    auto* table = proxy != nullptr && language != nullptr
                      ? dynamic_cast<VDBTableContext_db8z_Table*>(db_GetTableContext(language, ioBlock.tableNum, true))
                      : nullptr;
    if (table == nullptr) {
        ioBlock.error = kStrErrBadTable;
        return;
    }
    ioBlock.error = 0;
    // The sort lines are not members of parm: they follow it directly in memory, as a 16-bit count
    // and then the 50-byte lines. The plug-in must therefore pass a block larger than parm, with
    // at least the count present. The memcpy calls avoid reading through misaligned pointers.
    const auto* tail = reinterpret_cast<const uint8_t*>(&ioBlock) + sizeof(parm);
    int16_t lineCount = 0;
    std::memcpy(&lineCount, tail, sizeof lineCount);
    // A negative count does nothing and reports success. A count of 0 goes on and ends in the
    // order-by editor.
    if (lineCount < 0)
        return;
    std::vector<VDBSortLine> criteria;
    // At most 20 lines are read, whatever the count says. Line n starts at 2 + n * 50 bytes after
    // the block, so for n = 1 the line is at 52 and its field number at 54.
    for (int16_t n = 0; n < std::min(lineCount, kStrMostLines); ++n) {
        const uint8_t* line = tail + sizeof(int16_t) + size_t(n) * kStrLineSize;
        int16_t field = 0, lineTable = 0;
        std::memcpy(&field, line + 2, sizeof field);
        std::memcpy(&lineTable, line + 4, sizeof lineTable);
        // Table 0 in a line means the table being sorted. Another number lets the line name a
        // field of a different table.
        VDB8ZTableProxy* lineProxy = lineTable == 0 ? proxy : StructureTable(lineTable);
        // A line with an unknown table or field is dropped without an error and the others still
        // sort, in their given order. If all are dropped, the editor opens just as for an empty
        // list.
        if (!StructureField(lineProxy, field))
            continue;
        VDBSortLine criterion;
        criterion.fTable = lineProxy;
        criterion.fField = field;
        // Only the value 5 sorts downwards. Every other byte, 0 included, means ascending.
        criterion.fAscending = line[6] != kStrDescending;
        criteria.push_back(std::move(criterion));
    }
    if (!criteria.empty()) {
        (void)dbq_SortCurrentSelection(table, language, criteria);
        return;
    }
    VSortLines edited;
    // The selection keeps its order when the editor returns false or leaves no lines. The error
    // stays 0 in that case, so the plug-in does not learn that nothing was sorted.
    if (coreruntime::qed::EditSorts(proxy, edited, kOrderEditorVirtualNames, nullptr) && edited.Count() > 0)
        (void)dbq_SortCurrentSelection(table, language, edited.ToSortLines());
}

// 153: the size of reals the plug-in asks about by a four-character code.
// The menu stands at the global point (value1, value2), over the window
// found there; picture fields are listed unless fieldNum is 17272; with 911
// in value4 only visible fields under their virtual names. Afterwards
// fieldNum holds the chosen field (0 when cancelled), tableNum its table
// for the menu of every table, and uniName2 its name (empty when
// cancelled).
void str_ServePopupMenu(int inSelector, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    const VPoint at{double(block.value1), double(block.value2)};
    const VWindow window = VWindowServer::Get().FindWindowAt(at);
    // The menu calls expect a mouse click, so one is made up at the requested point with the
    // current tick count. Window and point must match those of the lookup above.
    const VMouseEvent click(kEventSub_MouseDown, window, VTickClock::GetTicks(), at, 0, true);
    const bool withPictures = block.fieldNum != 17272;
    const bool useVirtual = block.value4 == 911;
    V8ZDatabase* database = db_GetHostDatabase();
    // The table starts with the number the plug-in passed, and only the menu of every table can
    // change it. The field stays 0 when there is no database, which then looks to the plug-in like
    // a cancelled menu.
    short table = block.tableNum, field = 0;
    VString name;
    if (database != nullptr) {
        if (inSelector == cbPopupMenuAll)
            (void)getpopupmenuall(database, useVirtual, withPictures, click, window, &table, &field, name);
        else
            (void)getpopupmenufile(database, block.tableNum, useVirtual, withPictures, click, window, &field, name);
    }
    if (field == 0)
        name.Clear();
    block.fieldNum = field;
    // The menu of a single table leaves tableNum as the plug-in set it, even when cancelled. Only
    // the other menu resets it to 0.
    if (inSelector == cbPopupMenuAll)
        block.tableNum = field != 0 ? table : 0;
    sys_SetUniField(name, ioBlock.uniName2, 256);
}

// Both spellings of the code answer 8 bytes, the size of a double. For "pass" the size is set to 0
// and the error is returned as well. Any other code gives the error and leaves wordValue
// untouched.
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
    // The converters may put another handle in this variable. The plug-in goes on using the handle
    // it passed, so own is kept apart to receive the result.
    char** converted = own;
    int16_t error =
        inSelector == cbArrayRealsToExtended ? ConvertArray8To10(&converted) : ConvertArray10To8(&converted);
    if (error == 0 && converted != own) {
        const int32_t size = GetHandleSize(converted);
        // Own is resized first and dereferenced only afterwards, because resizing a handle may
        // move its data. Three reals turned into 10-byte form take it from 24 to 30 bytes of
        // elements. If resizing fails, nothing is copied and the error is returned.
        error = sethsize(own, size);
        if (error == 0)
            std::memcpy(*own, *converted, size_t(size));
        // Freed whether or not the copy took place, since nobody else holds the converted handle.
        effhandle(converted);
    }
    ioBlock.error = error;
}

// ------------------------------------------------------------ new elements

namespace {

using StrKey = VValueBag::StKey;

constexpr int32_t kFieldRecordSize = 66;
constexpr int16_t kStrErrMalformed = -50;
constexpr int16_t kStrErrNoMemory = -108;
// The value does not fit a signed 16-bit number: 55555 reaches the plug-in as 55555 - 65536 =
// -9981, and 55556 below as -9980.
constexpr int16_t kStrEngineStructureError = int16_t(0xD903);    // 55555
constexpr int16_t kStrEngineDefinitionError = int16_t(0xD904);   // 55556

VValueBag* NewBag() { return new VValueBag; }

}   // namespace

// Shared end of the three services that create elements: each builds or parses a definition bag
// and passes it here. The errors the engine leaves on the context's stack are reduced to one
// 16-bit code, 0 for success, and -1 stands for no database or no engine base.
int16_t str_CreateElementsFromXMLDefinition(V8ZDatabase* inDatabase, const VValueBag& inDefinition)
{
    CDB8ZBase* base = inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return -1;
    // The errors are collected here, not reported.
    VErrorContext& errors = VErrorContext::Current();
    // Entries already on the stack belong to earlier work and must survive, so only those above
    // this depth are examined and removed.
    const size_t depth = errors.GetCount();
    const VError result = base->AddStructureFromDefinition(inDefinition);
    bool structureError = false, memory = false, definitionError = false;
    VError last = VE_OK;
    // GetNth counts from 1. With a depth of 2 and three new errors, the loop reads entries 3, 4
    // and 5, and last ends up as the error of entry 5.
    for (size_t i = depth + 1; i <= errors.GetCount(); ++i) {
        const VError error = errors.GetNth(i)->GetError();
        const uint32_t number = ErrorNumber(error);
        const bool engine = ErrorComponent(error) == kDB8ZComponentSignature;
        // The number is compared only for errors of the engine component, as other components may
        // use the same numbers for something else. The flags add up over all new errors, so an
        // early one is not lost behind a later one.
        structureError |= engine && number >= 1095 && number <= 1227;
        definitionError |= engine && number >= 1016 && number <= 1058;
        memory |= error == VE_MEMORY_FULL;
        last = error;
    }
    if (errors.GetCount() > depth)
        errors.TruncateTo(depth);
    // The check also runs after a failure that left no error on the stack. This must stay ahead of
    // the next step, which replaces an empty last with the result.
    if (result == VE_OK || last == VE_OK)
        db_CheckForStructureUpdate();
    if (last == VE_OK)
        last = result;
    // The order of these tests sets the priority. A structure error anywhere among the new entries
    // wins over memory, and memory wins over the plain number of the last error.
    if (structureError)
        return kStrEngineStructureError;
    if (memory || last == VE_MEMORY_FULL)
        return kStrErrNoMemory;
    if (last != VE_OK)
        return int16_t(ErrorNumber(last));
    return definitionError ? kStrEngineDefinitionError : int16_t(0);
}

// 167: a table named uniName with the fields of the handle's 66-byte
// records (a 16-bit count first); its number in tableNum.
void str_ServeAddFile(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    auto* handle = static_cast<char**>(block.handle);
    const VString tableName = sys_UniField(ioBlock.uniName, 256);
    const int32_t size = handle != nullptr ? GetHandleSize(handle) : 0;
    int16_t count = 0;
    if (size >= 2)
        std::memcpy(&count, *handle, sizeof count);
    // A handle shorter than its count says is refused.
    if (handle == nullptr || tableName.IsEmpty() || count < 0 || size < 2 + int32_t(count) * kFieldRecordSize) {
        block.error = kStrErrMalformed;
        return;
    }
    VRefPtr<VValueBag> definition(NewBag(), false);
    VRefPtr<VValueBag> table(NewBag(), false);
    VRefPtr<VValueBag> tableExtra(NewBag(), false);
    (void)table->SetString(StrKey("name"), tableName);
    for (const char* trigger : {"trigger_insert", "trigger_update", "trigger_delete", "trigger_load"})
        (void)tableExtra->SetBool(StrKey(trigger), false);
    (void)table->AddElement(StrKey("table_extra"), tableExtra.Get());
    for (int16_t n = 0; n < count; ++n) {
        // Record n starts at 2 + n * 66, so the second one is at byte 68. Its parts are read at
        // fixed byte offsets: name at 0, type at 32, length at 34, flags at 48 and 49.
        const auto* record = reinterpret_cast<const uint8_t*>(*handle) + 2 + size_t(n) * kFieldRecordSize;
        VString name;
        // The name is a length byte followed by its characters. Limiting the length to 31 ends it
        // at byte 31, just before the type, even if the length byte is larger. A name that can't
        // be converted becomes empty and the field is still added.
        if (!MacStringToVString(record + 1, std::min<uint8_t>(record[0], 31), name))
            name.Clear();
        const uint8_t type = record[32];
        int16_t length = 0;
        std::memcpy(&length, record + 34, sizeof length);
        const uint8_t a = record[48];
        const uint8_t b = record[49];
        VRefPtr<VValueBag> field(NewBag(), false);
        (void)field->SetString(StrKey("name"), name);
        (void)field->SetLong(StrKey("type"), LegacyType_DB8Z_TypeLookup(type));
        (void)field->SetLong(StrKey("limiting_length"), length);
        // Fields of legacy types 2, 3 and 7 get only name, type and length. For the others the two
        // flag bytes are spread over the bags. With a = 0x40 and b = 0x2D the field is
        // autosequence, enterable, modifiable and mandatory, but not visible, because bit 0x01 of
        // b hides it.
        if (type != 2 && type != 3 && type != 7) {
            (void)field->SetBool(StrKey("trashed"), (a & 0x80) != 0);
            (void)field->SetLong(StrKey("enumeration_id"), (b & 0x10) != 0 ? 1 : 0);
            (void)field->SetBool(StrKey("unique"), (b & 0x40) != 0);
            (void)field->SetBool(StrKey("autosequence"), (a & 0x40) != 0);
            for (const char* off : {"never_null", "not_null", "unique_keys", "compressed"})
                (void)field->SetBool(StrKey(off), false);
            VRefPtr<VValueBag> extra(NewBag(), false);
            (void)extra->SetBool(StrKey("enterable"), (b & 0x04) != 0);
            (void)extra->SetBool(StrKey("modifiable"), (b & 0x08) != 0);
            (void)extra->SetBool(StrKey("mandatory"), (b & 0x20) != 0);
            (void)extra->SetBool(StrKey("visible"), (b & 0x01) == 0);
            (void)field->AddElement(StrKey("field_extra"), extra.Get());
        }
        (void)table->AddElement(StrKey("field"), field.Get());
    }
    (void)definition->AddElement(StrKey("table"), table.Get());
    V8ZDatabase* database = db_GetHostDatabase();
    block.error = str_CreateElementsFromXMLDefinition(database, *definition);
    if (block.error != 0)
        return;
    // The database can't be null here: without one the call above returns -1 and the service has
    // already left.
    CDB8ZBase* base = database->GetDB8ZBase();
    // The engine picks the number of the new table, so it is looked up again by name. If it isn't
    // found, tableNum keeps what the plug-in passed and no forms are made.
    VRefPtr<CDB8ZTable> made(base != nullptr ? base->RetainTableByName(tableName) : nullptr, false);
    if (made)
        block.tableNum = int16_t(made->GetNum());
    // The new table gets its default forms as the form wizard makes them
    // (their names come from the wizard). The structure update above has
    // already made the compiled code stale.
    if (made)
        if (VPluginDefaultFormsMaker maker = plugins_GetDefaultFormsMaker())
            maker(database, block.tableNum);
    block.error = 0;
}

// 655: structure elements described by the XML text of uniText.
void str_ServeCreateElementsFromXml(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    // A null pointer or a length of 0 or less becomes an empty text, which still goes to the
    // parser rather than being refused here.
    const VString xml =
        ioBlock.uniText.fString != nullptr && ioBlock.uniText.fLength > 0
            ? VString(reinterpret_cast<const UniChar*>(ioBlock.uniText.fString), ioBlock.uniText.fLength)
            : VString();
    VRefPtr<VValueBag> definition;
    {
        // Parse errors are taken off the stack at once. The plug-in learns of them only through
        // the code -50, and the engine step below starts from a clean depth of its own.
        VErrorContext& errors = VErrorContext::Current();
        const size_t depth = errors.GetCount();
        definition = VRefPtr<VValueBag>(CreateBagFromXML(xml, VString("base")), false);
        if (errors.GetCount() > depth)
            errors.TruncateTo(depth);
    }
    if (!definition) {
        block.error = kStrErrMalformed;
        return;
    }
    block.error = str_CreateElementsFromXMLDefinition(db_GetHostDatabase(), *definition);
}

// 351: a relation from field value1.value2 to field value3.value4, named
// "Link" one way and "Link_return" the other.
void str_ServeCreateRelation(int, parm& ioBlock)
{
    VDB8ZTableProxy* sourceTable = StructureTable(int16_t(ioBlock.value1));
    VDB8ZTableProxy* destinationTable = StructureTable(int16_t(ioBlock.value3));
    VRefPtr<CDB8ZField> source(sourceTable != nullptr ? sourceTable->RetainDB8ZField(int16_t(ioBlock.value2)) : nullptr,
                               false);
    VRefPtr<CDB8ZField> destination(
        destinationTable != nullptr ? destinationTable->RetainDB8ZField(int16_t(ioBlock.value4)) : nullptr, false);
    // Both fields must be found before anything is built. A bad table, a bad field or a missing
    // end all give the same code.
    if (!source || !destination) {
        ioBlock.error = kStrErrMalformed;
        return;
    }
    // Describes one end of the relation: the field by UUID and name, with a table_ref inside that
    // names its table the same way. If the engine table can't be retained, its UUID stays empty
    // and the name alone is given.
    auto fieldRef = [](VDB8ZTableProxy* inTable, CDB8ZField* inField) {
        VRefPtr<VValueBag> ref(NewBag(), false);
        VString name;
        inField->GetUUID().GetString(name);
        (void)ref->SetString(StrKey("uuid"), name);
        (void)ref->SetString(StrKey("name"), inField->GetName());
        VRefPtr<VValueBag> tableRef(NewBag(), false);
        VRefPtr<CDB8ZTable> table(inTable->RetainDB8ZTable(), false);
        VString tableID, tableName;
        if (table)
            table->GetUUID().GetString(tableID);
        VDB8ZTableProxy::GetName(inTable, tableName);
        (void)tableRef->SetString(StrKey("uuid"), tableID);
        (void)tableRef->SetString(StrKey("name"), tableName);
        (void)ref->AddElement(StrKey("table_ref"), tableRef.Get());
        return ref;
    };
    // The finished bag holds one relation with two related_field elements, source first and then
    // destination. Each carries its kind and a field_ref, which in turn holds the table_ref.
    VRefPtr<VValueBag> definition(NewBag(), false);
    VRefPtr<VValueBag> relation(NewBag(), false);
    (void)relation->SetString(StrKey("name_Nto1"), VString("Link"));
    (void)relation->SetString(StrKey("name_1toN"), VString("Link_return"));
    (void)relation->SetLong(StrKey("state"), 1);
    VString id;
    VUUID(true).GetString(id);
    (void)relation->SetString(StrKey("uuid"), id);
    // The raw pointers are borrowed from source and destination above, which stay alive until the
    // service returns.
    const struct {
        const char* fKind;
        VDB8ZTableProxy* fTable;
        CDB8ZField* fField;
    } ends[] = {{"source", sourceTable, source.Get()}, {"destination", destinationTable, destination.Get()}};
    for (const auto& end : ends) {
        VRefPtr<VValueBag> related(NewBag(), false);
        (void)related->SetString(StrKey("kind"), VString(end.fKind));
        VRefPtr<VValueBag> ref = fieldRef(end.fTable, end.fField);
        (void)related->AddElement(StrKey("field_ref"), ref.Get());
        (void)relation->AddElement(StrKey("related_field"), related.Get());
    }
    (void)definition->AddElement(StrKey("relation"), relation.Get());
    const int16_t result = str_CreateElementsFromXMLDefinition(db_GetHostDatabase(), *definition);
    // An error already in the block on entry is kept, even when the relation was created.
    if (ioBlock.error == 0)
        ioBlock.error = result;
}

// ------------------------------------------------------------ relations and statistics

namespace {

// Gives null for a missing caller, a bad table number or a context that is not the engine's own
// kind. The services below need just this one test before they work on a selection.
VDBTableContext_db8z_Table* EngineTableOf(int16_t inTable)
{
    VDBLanguageContext* language = StructureCaller();
    return language != nullptr && StructureTable(inTable) != nullptr
               ? dynamic_cast<VDBTableContext_db8z_Table*>(db_GetTableContext(language, inTable, true))
               : nullptr;
}

constexpr int16_t kStrErrNoRelation = -9951;

}   // namespace

// 412: the records of table fieldNum related to the selection of table
// tableNum; flagA the result.
void str_ServeRelateOneSelection(int, parm& ioBlock)
{
    // Here fieldNum carries a table number, that of the table whose selection is to be set, while
    // tableNum names the table the relations start from.
    VDBTableContext_db8z_Table* table = EngineTableOf(ioBlock.fieldNum);
    ioBlock.flagA = 0;
    if (table == nullptr)
        return;
    const VDBQuerySettings settings;
    ioBlock.flagA = dbd_RelateOneSelection(table, StructureCaller(), ioBlock.tableNum, settings) ? 1 : 0;
}

// 413: the records of the field's table whose relation leads into the
// selection of the related table; error 0 or -1, -9951 without relation.
void str_ServeRelateManySelection(int, parm& ioBlock)
{
    VDB8ZTableProxy* proxy = StructureTable(ioBlock.tableNum);
    VDB8ZTableProxy* destination = nullptr;
    short field = 0;
    // The tests run left to right: the field is proved valid before its link is asked for, so a
    // null proxy never reaches GetFieldLinkDestination. A bad table or field gives the same -9951
    // as a field without a relation.
    if (!StructureField(proxy, ioBlock.fieldNum) ||
        !GetFieldLinkDestination(proxy, ioBlock.fieldNum, &destination, &field) || destination == nullptr) {
        ioBlock.error = kStrErrNoRelation;
        return;
    }
    VDBTableContext_db8z_Table* table = EngineTableOf(ioBlock.tableNum);
    const VDBQuerySettings settings;
    const bool related =
        table != nullptr && dbd_RelateManySelection(table, StructureCaller(), ioBlock.fieldNum, destination, settings);
    // The -1 covers both a table without an engine context and a relate call that failed.
    ioBlock.error = related ? int16_t(0) : int16_t(-1);
}

// 510: a statistic (1 sum, 2 average, 3 maximum, 4 minimum) of a field over
// the table's selection, in realValue.
void str_ServeStatistics(int, parm& ioBlock)
{
    // Stays 0 when the table, field or function number is refused or the computation fails. No
    // error is set, so such a 0 looks like a real result.
    double result = 0;
    VDBTableContext_db8z_Table* table = EngineTableOf(ioBlock.tableNum);
    // The function number is checked before the cast to the enum below. The table is tested first
    // because its proxy is used in the last condition.
    if (table != nullptr && ioBlock.value1 >= 1 && ioBlock.value1 <= 4 &&
        StructureField(table->GetTableProxy(), ioBlock.fieldNum)) {
        champvar_template<256> cell{};
        BuildEmptyCV(CV_Undefined, 0, &cell);
        if (dbd_ComputeStatisticsOnSelection(table, ioBlock.fieldNum, EStatisticalFunction(ioBlock.value1),
                                             table->GetDB8ZSelection(), &cell, nullptr))
            (void)CVToReal(cell, &result, true);
        // The cell is emptied whether or not the computation succeeded, as it may own memory for
        // its value.
        DisposeCV(&cell);
    }
    std::memcpy(ioBlock.realValue, &result, sizeof result);
}

// ------------------------------------------------------------ virtual numbers

// 302, 303, 382, 383: tableNum (and fieldNum for 303 and 383) from virtual
// positions to real numbers or back.
void str_ServeVirtualNumbers(int inSelector, parm& ioBlock)
{
    // Taken without the test of InForceVirtualStructure, so a structure that defines no tables or
    // fields is passed to the conversions too.
    const VVirtualStructure* structure = db_GetHostVirtualStructure(false);
    const bool withField = inSelector == cbFromVirtualField || inSelector == cbToVirtualField;
    short table = ioBlock.tableNum;
    short field = ioBlock.fieldNum;
    const bool toReal = inSelector == cbFromVirtualTable || inSelector == cbFromVirtualField;
    // A null field pointer asks for the table alone. The conversions work on local copies, which
    // are written back even when an error is returned. For the two table selectors fieldNum is
    // left untouched.
    ioBlock.error = toReal ? _ConvertFromVirtualFieldNum(structure, table, withField ? &field : nullptr)
                           : _ConvertToVirtualFieldNum(structure, table, withField ? &field : nullptr);
    ioBlock.tableNum = table;
    if (withField)
        ioBlock.fieldNum = field;
}

// 50: the table and field of the first field reference of uniName (911
// without a virtual structure: a table or field the user does not see is
// refused).
void str_ServeFieldName(int, parmex& ioBlock, bool)
{
    parm& block = ioBlock.shortBlock;
    block.tableNum = 0;
    block.fieldNum = 0;
    const VString text = sys_UniField(ioBlock.uniName, 256);
    const VVirtualStructure* structure = InForceVirtualStructure();
    if (block.value4 == kVirtualInForce && structure != nullptr) {
        // "[table]field" by the virtual names.
        const VIndex close = text.FindUniChar(']');
        // Without a closing bracket the service ends with both numbers 0 and no error.
        if (close <= 0 || text.GetLength() < 2)
            return;
        VString tableName, fieldName;
        // Positions count from 1. In "[Orders]Date" the bracket is at 8, so the table name is 6
        // characters from 2 and the field name is 12 - 8 = 4 characters from 9.
        text.GetSubString(2, close - 2, tableName);
        sys_SetUniField(tableName, ioBlock.uniName, 256);
        short table = structure->FindTableNoByVirtualName(tableName);
        short field = 0;
        // For "[Orders]" the bracket is the last character, so field stays 0, uniName2 is left
        // alone and no conversion to virtual positions is made.
        if (close < text.GetLength()) {
            text.GetSubString(close + 1, text.GetLength() - close, fieldName);
            sys_SetUniField(fieldName, ioBlock.uniName2, 256);
            VDB8ZTableProxy* proxy = StructureTable(table);
            field = proxy != nullptr ? structure->FindFieldNoByVirtualName(proxy, fieldName) : short(0);
            block.error = _ConvertToVirtualFieldNum(structure, table, &field);
        }
        block.tableNum = table;
        block.fieldNum = field;
        return;
    }
    // Outside the virtual case the text goes through the formula tokenizer, so references are read
    // as in the language. If it returns null, both numbers stay 0.
    calcrec** tokens = wTokenize(nullptr, text, db_GetHostDatabase(), false, false);
    if (tokens == nullptr)
        return;
    champoper token{};
    short position = 0;
    getchamp(tokens, &token, &position);
    VDB8ZTableProxy* proxy = nullptr;
    short field = 0;
    // Only the first token counts. If it is not a field reference, the text gives 0 and 0,
    // whatever follows it.
    if (token.kind == 3 && GetCritHandle(token, nullptr, &proxy, &field) && proxy != nullptr) {
        block.tableNum = proxy->GetTableNumber();
        block.fieldNum = field;
    }
    DisposeFormula(tokens);
    // This also runs only when no structure is in force, as the other 911 case has returned above.
    // A hidden or trashed table, or a hidden field, clears both numbers, so the plug-in sees the
    // same answer as for an unknown name.
    if (block.value4 == kVirtualInForce && block.tableNum != 0) {
        VDB8ZTableProxy* table = StructureTable(block.tableNum);
        const bool seen = table != nullptr && IsTableVisibleToUser(table, false) && !table->IsTrashed() &&
                          (block.fieldNum == 0 || IsFieldVisible(table, block.fieldNum));
        if (!seen)
            block.tableNum = block.fieldNum = 0;
    }
}

// 711: the number of the virtual table named by name (-1 when none or
// without a virtual structure).
void str_ServeTableNumberByName(int, parm& ioBlock)
{
    ioBlock.value1 = -1;
    ioBlock.error = 0;
    const VVirtualStructure* structure = InForceVirtualStructure();
    if (structure == nullptr)
        return;
    VString name;
    // The name is a length byte followed by its characters. When it can't be converted, the -1 set
    // above stands.
    if (!MacStringToVString(ioBlock.name + 1, ioBlock.name[0], name))
        return;
    if (const short table = structure->FindTableNoByVirtualName(name); table > 0)
        ioBlock.value1 = table;
}

// 712: at the record of value1 (table, field, unused, mode as 64-bit
// numbers), the table named by name and the 1-based position of its field
// named by shortString, by the virtual names (modes 911 and 912).
void str_ServeFieldNumberByName(int, parm& ioBlock)
{
    // The plug-in passes the address of its own record in value1, and it must hold at least four
    // 64-bit numbers, since record[3] is read.
    auto* record = reinterpret_cast<int64_t*>(intptr_t(ioBlock.value1));
    ioBlock.error = 0;
    if (record == nullptr)
        return;
    // Both results are -1 until everything is found. They are filled together at the end, so a
    // known table with an unknown field still gives -1 for both.
    record[0] = record[1] = -1;
    const VVirtualStructure* structure = InForceVirtualStructure();
    if (structure == nullptr || (record[3] != kVirtualInForce && record[3] != kVirtualForUser))
        return;
    VString tableName, fieldName;
    // The field name is limited to 81 characters even if its length byte says more.
    if (!MacStringToVString(ioBlock.name + 1, ioBlock.name[0], tableName) ||
        !MacStringToVString(ioBlock.shortString + 1, std::min<uint8_t>(ioBlock.shortString[0], 81), fieldName))
        return;
    const short table = structure->FindTableNoByVirtualName(tableName);
    VDB8ZTableProxy* proxy = StructureTable(table);
    if (proxy == nullptr)
        return;
    short field = structure->FindFieldNoByVirtualName(proxy, fieldName);
    // The conversion gets a copy of the table number, so whatever it does to that copy, record[0]
    // receives the number found by name. The field is converted in place and goes out as its
    // virtual position.
    short position = table;
    if (field == 0 || _ConvertToVirtualFieldNum(structure, position, &field) != 0)
        return;
    record[0] = table;
    record[1] = field;
}

}   // namespace ovak::plugins_detail
