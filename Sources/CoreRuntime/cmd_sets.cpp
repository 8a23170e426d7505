// The set and named-selection commands of the language: sets made empty or
// from the current selection, records added and removed, membership and
// counts, copies, combinations (union, intersection, difference), a set used
// as the current selection, set files written and read, the current
// selection reduced, and named selections copied, moved, used and cleared.
// The sets and selections themselves and their naming ranges belong to the
// data-access layer (database/VDBSetRanges.h); these handlers read the
// parameters, call it and raise what it answers.
#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/DataCmdsSupport.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/VDBNamedSelections.h"
#include "database/VDBNamedSets.h"
#include "database/VDBSetRanges.h"
#include "database/VDBTableContext.h"
#include "database/VDBTableContext_db8z.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"
#include "values/calling/VTableParams.h"
#include "values/datasources/VDataSource.h"
#include "values/context/VDBLanguageContext.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "values/calling/VCommandParams.h"

namespace ovak::coreruntime {

namespace {

// The set a command without a name works on.
const char* const set_kUserSet = "UserSet";
// Errors of the set layer that a command ignores or raises itself.
constexpr short set_kErrNoSuchSet = 39;
constexpr short set_kErrNoMemory = -108;
// Set files: codes of read, write or format errors, of a wrong version and
// of a file that cannot be created.
constexpr short set_kFileBadData = -1;
constexpr short set_kFileBadVersion = -2;
constexpr short set_kFileNotCreated = -28;
constexpr short set_kFolderMissing = -120;
// The byte-order tags of set files: the rest is big- or little-endian.
constexpr char set_kTagBig[4] = {'8', 'Z', '0', '7'};
constexpr char set_kTagLittle[4] = {'7', '0', 'Z', '8'};

// False when the name could not be read (the read raised its error).
bool set_Name(runtime8zLink* inLink, int inNumber, VString& outName)
{
    return GetStringParam(inLink, inNumber, outName);
}

// The set named by parameter n, the user set when it is absent; false when
// the name could not be read (the read raised its error).
bool set_NameOrUserSet(runtime8zLink* inLink, int inNumber, VString& outName)
{
    outName = VString(set_kUserSet);
    return !GetStringOptParam(inLink, inNumber, outName).Failed();
}

// Whether parameter n is the operator token "*".
bool set_IsStar(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount)
        return false;
    const champvar_template<256>* c = inLink->fParameters[inNumber - 1];
    return c->fSpare == kParamMode_Reference && c->fKind == operation && c->fPayload[0] == stmultiplie;
}

void set_Raise(runtime8zLink* inLink, short inCode)
{
    if (inCode > 0 || inCode == set_kErrNoMemory)
        datacmds::RaiseError(inLink, inCode);
}

// The record number a set command takes for the table's current record:
// the loaded record, else the current selected one; -1 for none.
int32_t set_CurrentRecord(VDBTableContext* inTable)
{
    int32_t record = inTable->GetCurrentLoadedRecordNumber();
    if (record == -3 || record == -1) {
        const int32_t position = inTable->GetCurrentSelectedRecordNumber();
        record = position >= 0 && position < inTable->CountSelectedRecords() ? inTable->GetRecordNumber(position) : -1;
    }
    return record;
}

// 140 (empty) and 116 (from the current selection).
void do_createset(runtime8zLink* inLink)
{
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VString name;
    if (!set_Name(inLink, next, name))
        return;
    VDBLanguageContext* owner = inLink->GetOwnerContext();
    if (inLink->fCommandNumber == kCmd_MakeEmptySet) {
        set_Raise(inLink, ens_createemptyset(owner, name, table));
        return;
    }
    VDBTableContext* context = inLink->GetTableContext(table);
    if (context == nullptr)
        return;
    const int32_t position = context->GetCurrentSelectedRecordNumber();
    const int32_t record = context->GetCurrentLoadedRecordNumber();
    set_Raise(inLink, ens_createset(owner, name, table, context->GetDB8ZSelection(), record < 0 ? -1 : record,
                                    record < 0 ? -1 : position));
}

void do_isdedans(runtime8zLink* inLink)
{
    bool in = false;
    VString name;
    if (!set_Name(inLink, 1, name))
        return;
    set_Raise(inLink, ens_isdedans_currentrecord(inLink->GetOwnerContext(), name, &in));
    returnBool(inLink, in);
}

void do_cardinal(runtime8zLink* inLink)
{
    int count = 0;
    VString name;
    if (!set_Name(inLink, 1, name))
        return;
    (void)ens_cardinal(inLink->GetOwnerContext(), name, &count);
    returnLong(inLink, count);
}

// 119 adds, 561 removes the table's current record.
void do_addtoset(runtime8zLink* inLink)
{
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VString name;
    if (!set_Name(inLink, next, name))
        return;
    VDBTableContext* context = inLink->GetTableContext(table);
    if (context == nullptr)
        return;
    const int32_t record = set_CurrentRecord(context);
    if (record < 0)
        return;
    set_Raise(inLink, ens_addtoset(inLink->GetOwnerContext(), name, table, record,
                                   inLink->fCommandNumber == kCmd_AddRecordToSet));
}

void do_copyset(runtime8zLink* inLink)
{
    VString source, target;
    if (set_Name(inLink, 1, source) && set_Name(inLink, 2, target))
        set_Raise(inLink, ens_copyset(inLink->GetOwnerContext(), source, target));
}

void do_useset(runtime8zLink* inLink)
{
    short table = 0;
    int position = -1;
    VString name;
    if (!set_NameOrUserSet(inLink, 1, name))
        return;
    set_Raise(inLink, ens_useset(inLink->GetOwnerContext(), name, true, &table, &position));
}

void do_deleteset(runtime8zLink* inLink)
{
    VString name;
    if (!set_NameOrUserSet(inLink, 1, name))
        return;
    const short err = ens_deleteset(inLink->GetOwnerContext(), name);
    if (err != set_kErrNoSuchSet)   // deleting a set that does not exist is no error
        set_Raise(inLink, err);
}

// 120 union, 121 intersection, 122 difference.
void do_melangeset(runtime8zLink* inLink)
{
    const short operation = inLink->fCommandNumber == kCmd_SetUnion          ? 2
                            : inLink->fCommandNumber == kCmd_SetIntersection ? 1
                                                                             : 3;
    VString first, second, result;
    if (set_Name(inLink, 1, first) && set_Name(inLink, 2, second) && set_Name(inLink, 3, result))
        set_Raise(inLink, ens_melange(inLink->GetOwnerContext(), operation, first, second, result));
}

void do_reducesel(runtime8zLink* inLink)
{
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    const int32_t count = GetLongParam(inLink, next);
    VDBTableContext* context = inLink->GetTableContext(table);
    if (context == nullptr)
        return;
    context->ReduceCurrentSelection(count < 0 ? 0 : count);
    (void)context->FirstRecord(0);
}

// 331 copy, 334 move, 333 delete, 332 use.
void do_namedselection(runtime8zLink* inLink)
{
    VDBLanguageContext* owner = inLink->GetOwnerContext();
    short err = 0;
    switch (inLink->fCommandNumber) {
        case kCmd_ClearNamedSelection:
        case kCmd_UseNamedSelection: {
            VString name;
            if (!set_Name(inLink, 1, name))
                return;
            err = inLink->fCommandNumber == kCmd_ClearNamedSelection ? sel_supselect(owner, name)
                                                                     : sel_useselect(owner, name, true);
            break;
        }
        default: {
            int next = 1;
            int16_t table = 0;
            next = ParseFirstTableParam(inLink, table, true);
            if (table == 0)
                return;
            VString name;
            if (!set_Name(inLink, next, name))
                return;
            err = inLink->fCommandNumber == kCmd_CopyNamedSelection ? sel_creselect(owner, name, table)
                                                                    : sel_moveselect(owner, name, table);
            break;
        }
    }
    if (err != 0)
        datacmds::RaiseError(inLink, err);
}

// ---------------------------------------------------------------- set files

bool set_ReadFile(const std::string& inPath, std::vector<uint8_t>& outBytes)
{
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        return false;
    outBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int32_t set_GetBig32(const uint8_t* p)
{
    return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

void set_PutBig32(std::vector<uint8_t>& ioBytes, int32_t inValue)
{
    const uint32_t v = uint32_t(inValue);
    ioBytes.push_back(uint8_t(v >> 24));
    ioBytes.push_back(uint8_t(v >> 16));
    ioBytes.push_back(uint8_t(v >> 8));
    ioBytes.push_back(uint8_t(v));
}

void set_RaiseFileError(runtime8zLink* inLink, short inCode)
{
    datacmds::RaiseError(inLink, inCode);
    valuecmds::SetOK(inLink, false);
}

// Reads the set of a set file's bytes; 0 or the file error code.
short set_ParseFile(const std::vector<uint8_t>& inBytes, int16_t inTable, CDB8ZSet& ioSet, int32_t* outRecord)
{
    if (inBytes.size() < 8)
        return set_kFileBadData;
    *outRecord = set_GetBig32(inBytes.data());
    const int32_t bitCount = set_GetBig32(inBytes.data() + 4);
    if (bitCount < 0)
        return set_kFileBadData;
    if (bitCount != 0) {
        // A legacy bit table: bit i (low bit first in each byte) is record i.
        const size_t tableBytes = size_t(bitCount) / 8 + 2;
        if (inBytes.size() - 8 < tableBytes)
            return set_kFileBadData;
        for (int32_t i = 0; i < bitCount; ++i)
            if ((inBytes[8 + size_t(i) / 8] >> (i % 8)) & 1)
                (void)ioSet.Set(i, true);
        return 0;
    }
    if (inBytes.size() == 10)
        return 0;   // a file of only the two words (and their padding): an empty set
    if (inBytes.size() < 16)
        return set_kFileBadData;
    const uint8_t* tag = inBytes.data() + 8;
    bool bigEndian = false;
    if (std::memcmp(tag, set_kTagBig, 4) == 0)
        bigEndian = true;
    else if (std::memcmp(tag, set_kTagLittle, 4) != 0)
        return set_kFileBadData;
    VConstPtrStream stream(inBytes.data() + 12, VSize(inBytes.size() - 12));
    if (stream.OpenReading() != VE_OK)
        return set_kFileBadData;
    if (bigEndian)
        stream.SetBigEndian();
    else
        stream.SetLittleEndian();
    int16_t version = 0, reserved = 0;
    if (stream.Get(&version) != VE_OK || stream.Get(&reserved) != VE_OK)
        return set_kFileBadData;
    if (version != 1)
        return set_kFileBadVersion;
    CDB8ZSet read(inTable);
    if (read.ReadFromStream(&stream) != VE_OK)
        return set_kFileBadData;
    if (!ioSet.Or(read))
        return set_kFileBadData;
    return 0;
}

void do_loadset(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VString name;
    if (!set_Name(inLink, next, name))
        return;
    VString path;
    if (!GetStringOptParam(inLink, next + 1, path) || path.IsEmpty())
        return;   // no file (the open-file dialog is never answered headless) or a failed read
    std::vector<uint8_t> bytes;
    if (!set_ReadFile(path.ToStdString(), bytes))
        return;   // a file that does not exist: OK 0, nothing raised
    VRefPtr<CDB8ZSet> set(new (std::nothrow) CDB8ZSet(table), false);
    if (!set) {
        set_RaiseFileError(inLink, set_kErrNoMemory);
        return;
    }
    int32_t record = -1;
    const short err = set_ParseFile(bytes, table, *set, &record);
    if (err != 0) {
        set_RaiseFileError(inLink, err);
        return;
    }
    const short made = ens_createset(inLink->GetOwnerContext(), name, table, set.Get(), record, -1);
    if (made != 0) {
        set_RaiseFileError(inLink, made);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

void do_saveset(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VString name;
    if (!set_Name(inLink, 1, name))
        return;
    VString path;
    if (!GetStringOptParam(inLink, 2, path) || path.IsEmpty())
        return;   // no file (the save-file dialog is never answered headless) or a failed read
    VRefPtr<VNamedSet> set = ens_GetNamedSet(inLink->GetOwnerContext(), name);
    if (!set) {
        valuecmds::SetOK(inLink, true);   // nothing to write
        return;
    }
    unsigned long long cloneError = 0;
    VRefPtr<CDB8ZSet> engineSet(set->CloneDB8ZSet(&cloneError), false);
    if (!engineSet) {
        set_RaiseFileError(inLink, set_kErrNoMemory);
        return;
    }
    std::vector<uint8_t> bytes;
    set_PutBig32(bytes, set->GetCurrentRecord());
    set_PutBig32(bytes, 0);
    // The rest in the machine's own order, named by the tag.
    const char* tag = std::endian::native == std::endian::big ? set_kTagBig : set_kTagLittle;
    bytes.insert(bytes.end(), tag, tag + 4);
    VPtrStream body;
    const int16_t version = 1, reserved = 0;
    if (body.OpenWriting() != VE_OK || body.Put(version) != VE_OK || body.Put(reserved) != VE_OK || engineSet->WriteToStream(&body) != VE_OK) {
        set_RaiseFileError(inLink, set_kFileBadData);
        return;
    }
    const auto* data = static_cast<const uint8_t*>(body.GetDataPtr());
    bytes.insert(bytes.end(), data, data + body.GetDataSize());
    const std::string target = path.ToStdString();
    const size_t slash = target.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        std::error_code ec;
        if (!std::filesystem::is_directory(target.substr(0, slash), ec)) {
            set_RaiseFileError(inLink, set_kFolderMissing);
            return;
        }
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        set_RaiseFileError(inLink, set_kFileNotCreated);
        return;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        set_RaiseFileError(inLink, set_kFileBadData);
        return;
    }
    valuecmds::SetOK(inLink, true);
}

// ---------------------------------------------------------------- sets and arrays

constexpr short set_kErrArrayKind = -2;
constexpr short set_kErrOtherTable = 35;
constexpr short set_kErrNoSuchSelection = -9977;

VRefPtr<VDataSource> set_Source(runtime8zLink* inLink, int inNumber, bool inReadOnly)
{
    VRefPtr<VDataSource> ds;
    ds.Adopt(CreateDataSource(inLink, inNumber, inReadOnly));
    return ds;
}

// The record numbers an array gives: reals (truncated) and long integers
// from element 1, booleans by their true elements; false for another kind.
bool set_RecordsOfArray(VDataSource* inSource, std::vector<int32_t>& outRecords)
{
    champvar_template<256> array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (inSource == nullptr || inSource->GetValue(array) != kDS_OK)
        return false;
    const int count = IsArrayKind(array.fKind) ? cv_ArrayCount(array) : 0;
    switch (array.fKind) {
        case CV_RealArray:
            for (int i = 1; i <= count; ++i)
                outRecords.push_back(int32_t(GetRealFromArray(array, i)));
            return true;
        case CV_LongArray:
        case CV_ShortArray:
            for (int i = 1; i <= count; ++i)
                outRecords.push_back(GetLongFromArray(array, i));
            return true;
        case CV_BoolArray:
            for (int i = 0; i <= count; ++i)
                if (GetBoolFromArray(array, i))
                    outRecords.push_back(i);
            return true;
        default:
            return false;
    }
}

// 640 (a selection) and 641 (a set) from an array of record numbers or booleans.
void do_SelOrSetFromArray(runtime8zLink* inLink)
{
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VRefPtr<VDataSource> ds = set_Source(inLink, next, true);
    VString name;
    if (GetStringOptParam(inLink, next + 1, name).Failed())
        return;
    VDBTableContext* context = inLink->GetTableContext(table);
    if (context == nullptr || context->GetDB8ZTable() == nullptr)
        return;
    std::vector<int32_t> records;
    const bool converted = set_RecordsOfArray(ds.Get(), records);
    VDBLanguageContext* owner = inLink->GetOwnerContext();
    if (inLink->fCommandNumber == kCmd_SetFromArray) {
        if (name.IsEmpty())
            name = set_kUserSet;
        VRefPtr<CDB8ZSet> set(new (std::nothrow) CDB8ZSet(table), false);
        if (!set) {
            datacmds::RaiseError(inLink, set_kErrNoMemory);
            return;
        }
        for (int32_t record : records)
            (void)set->Set(record, true);   // numbers outside the table are skipped
        if (!converted)
            (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(set_kErrArrayKind), CV_Undefined);
        set_Raise(inLink, converted ? ens_createset(owner, name, table, set.Get(), -1, -1)
                                    : ens_createemptyset(owner, name, table));
        return;
    }
    if (!converted) {
        (void)ReportDataSourceError(inLink->fBlock, EDataSourceError(set_kErrArrayKind), CV_Undefined);
        return;
    }
    VRefPtr<CDB8ZSelection> selection(context->GetDB8ZTable()->NewSelection(), false);
    if (!selection) {
        datacmds::RaiseError(inLink, set_kErrNoMemory);
        return;
    }
    for (int32_t record : records) {
        if (!selection->AddRecordID(record)) {
            datacmds::RaiseError(inLink, set_kErrNoMemory);
            return;   // nothing installed
        }
    }
    if (name.IsEmpty()) {
        context->SetDB8ZSelection(selection.Get());
        (void)context->FirstRecord(0);
        return;
    }
    const short err = sel_creselect(owner, name, table, selection.Get(), -1, true);
    if (err != 0)
        datacmds::RaiseError(inLink, err);
}

// 646: a boolean array with one element per record number of the set's
// table, true for the set's records.
void do_SetToArrayBoolean(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> ds = set_Source(inLink, 1, false);
    VString name;
    if (!set_NameOrUserSet(inLink, 2, name))
        return;
    if (!ds) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined);
        return;
    }
    champvar_template<256> array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    VRefPtr<VNamedSet> set = ens_GetNamedSet(inLink->GetOwnerContext(), name);
    if (!set) {
        if (NewArray(&array, CV_BoolArray, 0, 0) == kCV_OK)
            (void)ReportDataSourceError(inLink->fBlock, ds->SetValue(array, kDSOpt_HandOver), CV_BoolArray);
        datacmds::RaiseError(inLink, set_kErrNoSuchSet);
        return;
    }
    // One element per record number: as many as the table has records, and
    // at least up to the set's highest record so that no member is lost.
    int32_t count = 0;
    VDBTableContext* context = inLink->GetTableContext(set->GetTableNumber());
    if (context != nullptr && context->GetDB8ZTable() != nullptr) {
        VError err = VE_OK;
        count = context->GetDB8ZTable()->CountRecords(context->GetDB8ZBaseContext(), err);
    }
    unsigned long long cloneError = 0;
    VRefPtr<CDB8ZSet> members(set->CloneDB8ZSet(&cloneError), false);
    if (members)
        for (int32_t id = members->FindNext(0); id >= 0; id = members->FindNext(id + 1))
            count = id + 1 > count ? id + 1 : count;
    if (count <= 0)
        count = 1;
    std::vector<unsigned char> bits(size_t(count + 7) / 8, 0);
    set->FillArrayOfBits(bits.data(), count);
    if (NewArray(&array, CV_BoolArray, 0, count - 1) != kCV_OK) {
        datacmds::RaiseError(inLink, set_kErrNoMemory);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        champvar_template<256> element;
        std::memset(&element, 0, sizeof element);
        element.fKind = CV_Bool;
        element.fPayload[0] = (bits[size_t(i) >> 3] >> (i & 7)) & 1;
        if (SetArrayCVElem(&array, i, -1, &element, 0) != kCV_OK) {
            DisposeCV(&array);
            datacmds::RaiseError(inLink, set_kErrNoMemory);
            return;
        }
    }
    (void)ReportDataSourceError(inLink->fBlock, ds->SetValue(array, kDSOpt_HandOver), CV_BoolArray);
}

// 647: the record numbers of the current or a named selection, in order,
// from element 1 (element 0 is -1).
void do_SelToArrayLongint(runtime8zLink* inLink)
{
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, true);
    if (table == 0)
        return;
    VRefPtr<VDataSource> ds = set_Source(inLink, next, false);
    VString name;
    const VOptParam nameRead = GetStringOptParam(inLink, next + 1, name);
    if (nameRead.Failed())
        return;
    const bool named = bool(nameRead);
    VDBTableContext* context = inLink->GetTableContext(table);
    if (!ds || context == nullptr) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined);
        return;
    }
    std::vector<int32_t> records;
    if (named) {
        VRefPtr<VNamedSelection> selection = sel_GetNamedSelection(inLink->GetOwnerContext(), name);
        if (!selection) {
            datacmds::RaiseError(inLink, set_kErrNoSuchSelection);
            return;
        }
        for (int i = 0; i < selection->Count(); ++i)
            records.push_back(selection->GetRecordNumber(i, datacmds::BaseContext(inLink)));
    } else {
        for (int32_t i = 0; i < context->CountSelectedRecords(); ++i)
            records.push_back(context->GetRecordNumber(i));
    }
    champvar_template<256> array;
    std::memset(&array, 0, sizeof array);
    array.fKind = CV_Undefined;
    if (NewArray(&array, CV_LongArray, 0, 0) != kCV_OK) {
        datacmds::RaiseError(inLink, set_kErrNoMemory);
        return;
    }
    bool ok = true;
    for (int32_t record : records)
        ok = ok && AddLongToArray(&array, record) == kCV_OK;
    champvar_template<256> first;
    std::memset(&first, 0, sizeof first);
    first.fKind = CV_Long;
    cv_Set(first, kCVOffPayload, int32_t(-1));
    ok = ok && SetArrayCVElem(&array, 0, -1, &first, 0) == kCV_OK;
    if (!ok) {
        DisposeCV(&array);
        datacmds::RaiseError(inLink, set_kErrNoMemory);
        return;
    }
    (void)ReportDataSourceError(inLink->fBlock, ds->SetValue(array, kDSOpt_HandOver), CV_LongArray);
}

// 902: the table's user set copied into a named set ("UserSet" without a name).
void do_CopyUserSet(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    int next = 1;
    int16_t table = 0;
    next = ParseFirstTableParam(inLink, table, false);
    VString name;
    if (!set_NameOrUserSet(inLink, next, name))
        return;
    auto* context = dynamic_cast<VDBTableContext_db8z_Table*>(table != 0 ? inLink->GetTableContext(table)
                                                                         : nullptr);
    VNamedSet* user = context != nullptr ? context->GetUserSet(false) : nullptr;
    if (user == nullptr)
        return;
    valuecmds::SetOK(inLink, user->CopyToNamedSet(inLink->GetOwnerContext(), name) == 0);
}

// 656: a named set becomes the user set of its table.
void do_HighlightRecords(runtime8zLink* inLink)
{
    valuecmds::SetOK(inLink, false);
    VString name(set_kUserSet);
    int16_t table = 0;
    int next = 1;
    if (tableparams::IsTableParam(inLink, 1, &table))
        next = 2;
    if (inLink->fParameterCount >= next && !set_IsStar(inLink, next)) {
        if (GetStringOptParam(inLink, next, name).Failed())
            return;
        ++next;
    }
    const bool highlighted = !set_IsStar(inLink, next);
    VRefPtr<VNamedSet> set = ens_GetNamedSet(inLink->GetOwnerContext(), name);
    if (!set) {
        datacmds::RaiseError(inLink, set_kErrNoSuchSet);
        return;
    }
    if (table != 0 && table != set->GetTableNumber()) {
        datacmds::RaiseError(inLink, set_kErrOtherTable);
        return;
    }
    auto* context = dynamic_cast<VDBTableContext_db8z_Table*>(inLink->GetTableContext(set->GetTableNumber()));
    VNamedSet* user = context != nullptr ? context->GetUserSet(true) : nullptr;
    if (user == nullptr)
        return;
    (void)highlighted;   // the flag is read by the list forms, which headless runs do not have
    valuecmds::SetOK(inLink, user->CopyFromNamedSet(set.Get()));
}

}  // namespace

void InstallCommands_sets()
{
    // Checklist: each number here has its line in "gram.8zsyntax".
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_MakeEmptySet, &do_createset},
        {kCmd_MakeSet, &do_createset},
        {kCmd_IsInSet, &do_isdedans},
        {kCmd_RecordsInSet, &do_cardinal},
        {kCmd_AddRecordToSet, &do_addtoset},
        {kCmd_RemoveRecordFromSet, &do_addtoset},
        {kCmd_DuplicateSet, &do_copyset},
        {kCmd_UseSetAsSelection, &do_useset},
        {kCmd_DropSet, &do_deleteset},
        {kCmd_ReadSetFile, &do_loadset},
        {kCmd_WriteSetFile, &do_saveset},
        {kCmd_SetUnion, &do_melangeset},
        {kCmd_SetIntersection, &do_melangeset},
        {kCmd_SetDifference, &do_melangeset},
        {kCmd_ReduceSelection, &do_reducesel},
        {kCmd_CopyNamedSelection, &do_namedselection},
        {kCmd_MoveToNamedSelection, &do_namedselection},
        {kCmd_ClearNamedSelection, &do_namedselection},
        {kCmd_UseNamedSelection, &do_namedselection},
        {kCmd_SelectionFromArray, &do_SelOrSetFromArray},
        {kCmd_SetFromArray, &do_SelOrSetFromArray},
        {kCmd_SetToArrayBoolean, &do_SetToArrayBoolean},
        {kCmd_SelectionToArrayLongint, &do_SelToArrayLongint},
        {kCmd_CopyUserSet, &do_CopyUserSet},
        {kCmd_HighlightRecords, &do_HighlightRecords},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace ovak::coreruntime
