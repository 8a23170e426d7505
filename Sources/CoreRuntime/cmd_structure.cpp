// The structure information commands of the language: the last table
// number, table and field designation by number or pointer, names and field
// counts, field attributes and table properties, the validity of table and
// field numbers, whether the data file is open, and the trigger state of the
// calling process. Facts come from the table proxies of the call's database
// and the trigger stack of the process's database context.
#include <cstring>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBBaseContext.h"
#include "database/VDBStructureExport.h"
#include "opening/folders/V8ZSettingsDocuments.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"
#include "values/context/VLanguageErrors.h"
#include "values/context/V8ZPointer.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/engine/DB8Z.h"
#include "database/V8ZDatabase_engine.h"
#include "database/VDBVirtualNames.h"
#include "database/VDBVirtualStructure.h"
#include "database/dbdefinition.h"
#include "language/tokenizer/VLineTokenizer.h"
#include "platform/core/VRefPtr.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSource.h"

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
    if (inTable < 1 || inTable > 32767 || !tableparams::IsValidTable(inLink, int16_t(inTable)))
        return nullptr;
    VDB8ZTableProxy* proxy = tableparams::Database(inLink)->GetCritHandle(int16_t(inTable));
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
    return tableparams::IsValidTable(inLink, *outTable);
}

void do_countfiles(runtime8zLink* inLink)
{
    V8ZDatabase* db = tableparams::Database(inLink);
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
        if (n < 1 || n > 32767 || !tableparams::IsValidTable(inLink, int16_t(n))) {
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
    VDB8ZTableProxy* proxy = tableparams::Database(inLink)->GetCritHandle(table);
    switch (command) {
        case kCmd_Table:
            if (byNumber) {
                VRefPtr<V8ZPointer> p(V8ZPointer::CreateFieldPointer(table, 0), false);
                returnPointer(inLink, p.Get());
            } else {
                returnLong(inLink, table);
            }
            break;
        case kCmd_CountOfFields:
            returnLong(inLink, proxy != nullptr ? proxy->GetFieldCount() : 0);
            break;
        case kCmd_TableName: {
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
            t >= 1 && t <= 32767 && tableparams::IsValidTable(inLink, int16_t(t)) ? tableparams::Database(inLink)->GetCritHandle(int16_t(t)) : nullptr;
        if (proxy == nullptr || f < 1 || f > proxy->GetFieldCount() || !proxy->FieldExists(int16_t(f))) {
            datacmds::RaiseError(inLink, st_kErrBadNumber);
            return;
        }
        table = int16_t(t);
        field = int16_t(f);
    } else if (!st_ResolvePointer(inLink, 1, &table, &field)) {
        if (command == kCmd_FieldName)
            returnString(inLink, VString());
        return;
    }
    if (command == kCmd_Field) {
        if (byNumber) {
            VRefPtr<V8ZPointer> p(V8ZPointer::CreateFieldPointer(table, field), false);
            returnPointer(inLink, p.Get());
        } else {
            returnLong(inLink, field);
        }
        return;
    }
    VString name;
    if (field != 0)
        VDB8ZTableProxy::GetFieldName(tableparams::Database(inLink)->GetCritHandle(table), field, name);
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
        table = t >= 1 && t <= 32767 && tableparams::IsValidTable(inLink, int16_t(t)) ? int16_t(t) : 0;
        field = GetShortParam(inLink, 2);
    }
    VDB8ZTableProxy* proxy = table != 0 ? tableparams::Database(inLink)->GetCritHandle(table) : nullptr;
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
    if (!tableparams::IsTableParam(inLink, 1, &table) || !tableparams::IsValidTable(inLink, table)) {
        datacmds::RaiseError(inLink, 5);
        return;
    }
    VDB8ZTableProxy* proxy = tableparams::Database(inLink)->GetCritHandle(table);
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

namespace {

constexpr int16_t st_kErrCountsDiffer = 74;
constexpr int16_t st_kErrBadTitle = 36;

// The titles and numbers of a title command's two arrays (parameters n and
// n + 1); false with the error raised when they are not a text array and a
// numeric array of one size.
bool st_ReadTitleArrays(runtime8zLink* inLink, int inNumber, std::vector<VString>& outTitles,
                        std::vector<int32_t>& outNumbers)
{
    using Cell = champvar_template<256>;
    VRefPtr<VDataSource> titles = AdoptRef(CreateDataSource(inLink, inNumber, true));
    VRefPtr<VDataSource> numbers = AdoptRef(CreateDataSource(inLink, inNumber + 1, true));
    Cell t, n;
    BuildEmptyCV(CV_Undefined, 0, &t);
    BuildEmptyCV(CV_Undefined, 0, &n);
    // The sources keep the array cells they hand out until released.
    const bool textOK = titles && titles->GetValue(t) == kDS_OK && IsArrayKind(t.fKind) &&
                        IsAlphaKind(GuessBestArrayElementKind(t.fKind));
    if (!textOK) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_StrUnicodeArray);
        return false;
    }
    const bool numberOK = numbers && numbers->GetValue(n) == kDS_OK && IsArrayKind(n.fKind) &&
                          IsNumericalKind(GuessBestArrayElementKind(n.fKind));
    if (!numberOK) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_WrongKind, CV_ShortArray);
        return false;
    }
    const int count = GetArraySize(&t);
    if (count != GetArraySize(&n)) {
        datacmds::RaiseError(inLink, st_kErrCountsDiffer);
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        Cell element;
        BuildEmptyCV(CV_Undefined, 0, &element);
        bool owns = false;
        VString title;
        if (GetArrayCVElem(&t, i, -1, &element, &owns, false) == kCV_OK)
            (void)CVToString(element, title);
        if (owns)
            DisposeCV(&element);
        outTitles.push_back(title);
        outNumbers.push_back(GetLongFromArray(n, i));
    }
    return true;
}

V8ZDatabase_engine* st_TitlesOwner(runtime8zLink* inLink)
{
    return dynamic_cast<V8ZDatabase_engine*>(tableparams::Database(inLink));
}

// The structures a setter changes: the first, and the second with "*".
std::vector<::VVirtualStructure*> st_StructuresToSet(runtime8zLink* inLink, bool inBoth)
{
    std::vector<::VVirtualStructure*> out;
    if (V8ZDatabase_engine* owner = st_TitlesOwner(inLink)) {
        out.push_back(owner->MakeVirtualStructure(false));
        if (inBoth)
            out.push_back(owner->MakeVirtualStructure(true));
    }
    return out;
}

// 601: the table titles replaced (nothing changes when one is refused).
void do_setfiletitles(runtime8zLink* inLink)
{
    std::vector<VString> titles;
    std::vector<int32_t> numbers;
    if (!st_ReadTitleArrays(inLink, 1, titles, numbers))
        return;
    const bool both = inLink->fParameterCount >= 3;
    std::vector<StVirtualTable> entries;
    for (size_t i = 0; i < titles.size(); ++i) {
        VDB8ZTableProxy* proxy = st_LiveTable(inLink, numbers[i]);
        if (proxy == nullptr) {
            datacmds::RaiseError(inLink, st_kErrBadNumber);
            return;
        }
        if (both && !ValidIdentifier(titles[i])) {
            datacmds::RaiseError(inLink, st_kErrBadTitle);
            return;
        }
        entries.push_back({titles[i], proxy});
    }
    // No titles at all: every table shows its own name again, in number
    // order (an empty title reads as the name; field titles are kept).
    if (entries.empty()) {
        V8ZDatabase* database = tableparams::Database(inLink);
        for (int16_t n = 1; database != nullptr && n <= database->GetLastTableNo(); ++n)
            if (VDB8ZTableProxy* proxy = st_LiveTable(inLink, n))
                entries.push_back({VString(), proxy});
    }
    for (::VVirtualStructure* structure : st_StructuresToSet(inLink, both))
        (void)structure->SetVirtualTables(entries);
}

// 602: the field titles of one table replaced.
void do_setfieldtitles(runtime8zLink* inLink)
{
    VDB8ZTableProxy* proxy = nullptr;
    if (!GetTableOrSubTableParam(inLink, 1, proxy, true) || proxy == nullptr)
        return;
    std::vector<VString> titles;
    std::vector<int32_t> numbers;
    if (!st_ReadTitleArrays(inLink, 2, titles, numbers))
        return;
    const bool both = inLink->fParameterCount >= 4;
    VRefPtr<VectorOfStVirtualField> fields = AdoptRef(new VectorOfStVirtualField);
    for (size_t i = 0; i < titles.size(); ++i) {
        const int32_t field = numbers[i];
        if (field < 1 || field > proxy->GetFieldCount() || !proxy->FieldExists(int16_t(field))) {
            datacmds::RaiseError(inLink, st_kErrBadNumber);
            return;
        }
        if (both && !ValidIdentifier(titles[i])) {
            datacmds::RaiseError(inLink, st_kErrBadTitle);
            return;
        }
        fields->fFields.push_back({titles[i], int16_t(field)});
    }
    for (::VVirtualStructure* structure : st_StructuresToSet(inLink, both))
        (void)structure->SetVirtualFields(proxy, fields.Get());
}

// Hands a text array and a Long array to the variables at n and n + 1.
bool st_WriteTitleArrays(runtime8zLink* inLink, int inNumber, const std::vector<VString>& inTitles,
                         const std::vector<int32_t>& inNumbers)
{
    using Cell = champvar_template<256>;
    Cell t, n;
    std::memset(&t, 0, sizeof t);
    std::memset(&n, 0, sizeof n);
    t.fKind = n.fKind = CV_Undefined;
    if (NewArray(&t, CV_StrUnicodeArray, 0, 0) != kCV_OK)
        return false;
    if (NewArray(&n, CV_LongArray, 0, 0) != kCV_OK) {
        DisposeCV(&t);
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < inTitles.size() && ok; ++i)
        ok = AddStringToArray(&t, inTitles[i]) == kCV_OK && AddLongToArray(&n, inNumbers[i]) == kCV_OK;
    VRefPtr<VDataSource> titles = AdoptRef(CreateDataSource(inLink, inNumber, false));
    VRefPtr<VDataSource> numbers = AdoptRef(CreateDataSource(inLink, inNumber + 1, false));
    if (!ok || !titles || !numbers) {
        DisposeCV(&t);
        DisposeCV(&n);
        return false;
    }
    const bool first = ReportDataSourceError(inLink->fBlock, titles->SetValue(t, kDSOpt_HandOver), CV_StrUnicodeArray);
    const bool second = ReportDataSourceError(inLink->fBlock, numbers->SetValue(n, kDSOpt_HandOver), CV_LongArray);
    return first && second;
}

// 803: the titles and numbers of the visible tables, in the structure's order.
void do_getfiletitles(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    const ::VVirtualStructure* structure = db_GetHostVirtualStructure(inLink->fParameterCount >= 3);
    std::vector<VString> titles;
    std::vector<int32_t> numbers;
    for (VVirtualTableIterator it(structure); it.GetTable() != nullptr; ++it) {
        VDB8ZTableProxy* table = it.GetTable();
        const bool visible = structure != nullptr ? structure->IsTableVisible(table, false) : table->IsVisible();
        if (!visible || table->IsTrashed())
            continue;
        VString title;
        it.GetTableName(title);
        titles.push_back(title);
        numbers.push_back(table->GetTableNumber());
    }
    valuecmds::SetOK(inLink, st_WriteTitleArrays(inLink, 1, titles, numbers));
}

// 804: the titles and numbers of a table's visible fields.
void do_getfieldtitles(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VDB8ZTableProxy* proxy = nullptr;
    if (!GetTableOrSubTableParam(inLink, 1, proxy, true) || proxy == nullptr)
        return;
    const ::VVirtualStructure* structure = db_GetHostVirtualStructure(inLink->fParameterCount >= 4);
    std::vector<VString> titles;
    std::vector<int32_t> numbers;
    for (VVirtualFieldIterator it(proxy, structure); it.GetField() != 0; ++it) {
        if (!IsFieldVisible(proxy, it.GetField()))
            continue;
        VString title;
        it.GetFieldName(title);
        titles.push_back(title);
        numbers.push_back(it.GetField());
    }
    valuecmds::SetOK(inLink, st_WriteTitleArrays(inLink, 2, titles, numbers));
}

// The field of a command "read by reference": a field operand, or a table
// and a field number, or a pointer; the number of the first output.
int st_FieldByReference(runtime8zLink* inLink, VDB8ZTableProxy*& outProxy, int16_t& outField)
{
    int16_t table = 0;
    int16_t field = 0;
    if (tableparams::PeekFieldToken(inLink, 1, table, field)) {
        // A field operand goes through the shared reader, which checks the
        // table and follows a subtable path (error 2 for anything else).
        if (!GetFieldParam(inLink, 1, outProxy, outField, true)) {
            outProxy = nullptr;
            outField = 0;
        }
        return 2;
    }
    return ParseFieldByRefParam(inLink, 1, outProxy, outField);
}

// 685: the entry properties of a field: its choice list's name (none: the
// application keeps no list manager), mandatory, not enterable, not
// modifiable.
void do_getfieldentryattr(runtime8zLink* inLink)
{
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    const int first = st_FieldByReference(inLink, proxy, field);
    if (proxy == nullptr || field <= 0)
        return;
    if (first <= inLink->fParameterCount)
        SetStringParam(inLink, first, VString());
    const bool flags[3] = {IsFieldMandatory(proxy, field), !IsFieldEnterable(proxy, field),
                           !IsFieldModifiable(proxy, field)};
    for (int i = 0; i < 3 && first + 1 + i <= inLink->fParameterCount; ++i)
        SetBoolParam(inLink, first + 1 + i, flags[i]);
}

// 686: the relation starting at a field: the related table and field (0 and
// 0 without one), the choice field, and the structure's automatic settings.
void do_getfieldrelattr(runtime8zLink* inLink)
{
    VDB8ZTableProxy* proxy = nullptr;
    int16_t field = 0;
    const int first = st_FieldByReference(inLink, proxy, field);
    if (proxy == nullptr || field <= 0)
        return;
    VRefPtr<CDB8ZRelation> relation(RetainManyToOneDB8ZRelation(proxy, field), false);
    int32_t values[3] = {0, 0, 0};
    bool automatic[2] = {false, false};
    if (relation && relation->GetDestination() != nullptr && relation->GetDestination()->GetOwner() != nullptr) {
        values[0] = relation->GetDestination()->GetOwner()->GetNum();
        values[1] = int32_t(relation->GetDestination()->GetPosInRec());
        VDB8ZTableProxy* choiceTable = nullptr;
        short choiceField = 0;
        if (GetFieldLinkChoiceField(relation.Get(), &choiceTable, &choiceField))
            values[2] = choiceField;
        automatic[0] = relation->IsAutoLoadNto1();
        automatic[1] = relation->IsAutoLoad1toN();
    }
    const int count = inLink->fParameterCount;
    for (int i = 0; i < 2; ++i)
        if (first + i <= count)
            SetLongParam(inLink, first + i, values[i]);
    if (first + 2 <= count)
        SetLongParam(inLink, first + 2, values[2]);
    for (int i = 0; i < 2; ++i)
        if (first + 3 + i <= count)
            SetBoolParam(inLink, first + 3 + i, automatic[i]);
}

// 1311: the structure definition of the host database as XML text, without
// the tables in the trash and their indexes.
void do_ExportStructure(runtime8zLink* inLink)
{
    V8ZDatabase* db = db_GetHostDatabase();
    std::string text;
    if (CDB8ZBase* base = db != nullptr ? db->GetDB8ZBase() : nullptr)
        (void)db_ComposeStructureExport(base, VString(kDBStructureDTDIdentifier), VString(), text, true);
    SetStringParam(inLink, 1, VString(text.c_str()));
}

// 1310: the tables, relations and indexes an XML structure definition
// describes added to the host database, which then takes them up.
void do_ImportStructure(runtime8zLink* inLink)
{
    V8ZDatabase* db = db_GetHostDatabase();
    if (db != nullptr && db->IsCompiled()) {
        (void)ThrowError8Z(inLink->fBlock, -9762);
        return;
    }
    VString xml;
    if (!GetStringParam(inLink, 1, xml))
        return;
    if (!CheckForbiddenCommandFromRemote(inLink))
        return;
    CDB8ZBase* base = db != nullptr ? db->GetDB8ZBase() : nullptr;
    if (base == nullptr)
        return;
    VRefPtr<VValueBag> definition;
    {
        // Text that does not read as a definition imports nothing, silently.
        StErrorDrop quiet;
        definition = AdoptRef(CreateBagFromXML(xml, VString("base")));
    }
    if (!definition)
        return;
    (void)base->AddStructureFromDefinition(*definition);
    db_CheckForStructureUpdate();
}

}  // namespace

void InstallCommands_structure()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_LastTableNumber, &do_countfiles},
        {kCmd_Table, &do_file},
        {kCmd_CountOfFields, &do_file},
        {kCmd_TableName, &do_file},
        {kCmd_Field, &do_field},
        {kCmd_FieldName, &do_field},
        {kCmd_GetFieldAttributes, &do_fieldattribute},
        {kCmd_GetTableProperties, &do_gettableproperties},
        {kCmd_IsTableNumberValid, &do_IsTableNumberValid},
        {kCmd_IsFieldNumberValid, &do_IsFieldNumberValid},
        {kCmd_IsDatabaseLocked, &do_IsDatabaseLocked},
        {kCmd_TriggerAction, &do_TriggerAction},
        {kCmd_TriggerLevel, &do_TriggerLevel},
        {kCmd_TriggerAttributes, &do_TriggerAttributes},
        {kCmd_SetTableTitles, &do_setfiletitles},
        {kCmd_SetFieldTitles, &do_setfieldtitles},
        {kCmd_GetTableTitles, &do_getfiletitles},
        {kCmd_GetFieldTitles, &do_getfieldtitles},
        {kCmd_GetFieldEntryProperties, &do_getfieldentryattr},
        {kCmd_GetRelationProperties, &do_getfieldrelattr},
        {kCmd_ImportStructure, &do_ImportStructure},
        {kCmd_ExportStructure, &do_ExportStructure},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
