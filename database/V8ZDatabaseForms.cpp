// Binary forms of a database: the form lists kept as "TF8Z" resources,
// a form resource handed to the binary form model to build its run-time
// records, and the one-time conversion of the forms that an old version
// left in the older format. The resources come from the database's
// resource chain (the first container; user forms from the next one).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VTypes.h"
#include "platform/mac/MacHandles.h"
#include "database/IDBResourceStore.h"
#include "platform/core/VRefPtr.h"
#include "values/context/VApplicationDatabases.h"

namespace ovak {

namespace {
constexpr uint32_t kFormResourceType = FourCC("FO8Z");
constexpr uint32_t kOldFormsListType = FourCC("FOV5");
constexpr int32_t kFormLoadFailed = -5;

// The IFF tag "FORM", in either byte order.
bool dbform_HasFormTag(const VBlobWithPtr& inBytes)
{
    if (inBytes.GetSize() < 4)
        return false;
    const auto* p = static_cast<const uint8_t*>(inBytes.GetDataPtr());
    return std::memcmp(p, "FORM", 4) == 0 || std::memcmp(p, "MROF", 4) == 0;
}
}  // namespace

// Loads one form and hands its records to the caller, who then owns them. Each failure returns
// kFormLoadFailed with *outRecords null. A null outRecords turns the call into a test of whether
// the form loads, and the records are disposed of at once.
int32_t V8ZDatabase::LoadFormForRuntime(VDB8ZTableProxy* inTable, int32_t inFormID, int32_t inUserFormID,
                                        obj*** outRecords)
{
    if (outRecords != nullptr)
        *outRecords = nullptr;
    if (inFormID == 0)
        return kFormLoadFailed;
    IDBResourceStore* container = GetFirstResourceStore();
    if (container != nullptr && inUserFormID != 0)
        container = container->GetUserStore();   // user forms live in the store of users' data
    if (container == nullptr)
        return kFormLoadFailed;
    VBlobWithPtr bytes;
    bool swap = false;
    // A user form is read under its own number from the user store, yet inFormID must still be
    // nonzero, because both numbers are passed on to the document. With inFormID 12 and
    // inUserFormID 40, resource 40 is read.
    if (container->GetResBlob(kFormResourceType, inUserFormID != 0 ? inUserFormID : inFormID, false, bytes, &swap) !=
            0 ||
        !dbform_HasFormTag(bytes))
        return kFormLoadFailed;
    obj** records = VIFFLayoutDocument::LoadForRuntime(
        this, inTable, inFormID, inUserFormID, static_cast<const uint8_t*>(bytes.GetDataPtr()), bytes.GetSize());
    if (records == nullptr)
        return kFormLoadFailed;
    if (outRecords != nullptr)
        *outRecords = records;
    else
        VIFFLayoutDocument::DisposeRecords(records);
    return 0;
}

// Returns true also when there was nothing to do or nothing could be done yet; false means that a
// form failed to convert.
bool V8ZDatabase::_ConvertV5Forms()
{
    IDBResourceStore* container = GetFirstResourceStore();
    if (container == nullptr)
        return true;
    VBlobWithPtr list;
    bool swap = false;
    if (container->GetResBlob(kOldFormsListType, 1, false, list, &swap) != 0)
        return true;   // nothing to convert
    // Without a binary form model the forms cannot be converted now; the
    // list stays for a version that can, instead of being dropped with the
    // forms still in the older format.
    if (!VIFFLayoutDocument::CanConvert())
        return true;
    // The list is a plain run of 4-byte form numbers. A trailing part shorter than 4 bytes is
    // ignored, so 14 bytes give 3 numbers.
    const size_t count = list.GetSize() / 4;
    const auto* bytes = static_cast<const uint8_t*>(list.GetDataPtr());
    // Whether a form list names the form: the project's (outTable null),
    // else a table's.
    auto tableOf = [this](int32_t inID, VDB8ZTableProxy*& outTable) {
        VString name;
        outTable = nullptr;
        // The project list is asked first, so a number named both there and in a table's list is
        // converted as a project form. Tables are numbered from 1 and may have gaps, hence the
        // null test on each.
        if (VFormList* project = GetProjectFormList(); project != nullptr && project->GetFormNameFromID(inID, name))
            return true;
        for (short t = 1; t <= GetLastTableNo(); ++t) {
            VDB8ZTableProxy* table = GetCritHandle(t);
            VFormList* forms = table != nullptr ? GetTableFormList(table) : nullptr;
            if (forms != nullptr && forms->GetFormNameFromID(inID, name)) {
                outTable = table;
                return true;
            }
        }
        return false;
    };
    bool converted = true;
    // The loop ends at the first form that cannot be read or saved. A number that no list names is
    // skipped and does not count as a failure.
    for (size_t i = 0; i < count && converted; ++i) {
        int32_t id = 0;
        std::memcpy(&id, bytes + 4 * i, sizeof id);
        if (swap)
            id = ByteSwapValue(id);
        VDB8ZTableProxy* table = nullptr;
        if (!tableOf(id, table))
            continue;   // a form that no longer exists has nothing to convert
        VIFFLayoutDocument document(table, id, 0, this);
        converted = document.ReadLayout() && document.Save();
    }
    (void)container->RemoveResource(kOldFormsListType, 1);
    return converted;
}

// ---------------------------------------------------------------------------
// Descriptors of form lists: made by the form model

namespace {
// Holds the address of the caller's table and not a copy, so the table must outlive its use. Until
// one is installed, lists can be read and edited but give no descriptors.
std::atomic<const VFormInfoProcs*> sFormInfoProcs{nullptr};
}   // namespace

void SetFormInfoProcs(const VFormInfoProcs* inProcs) { sFormInfoProcs.store(inProcs); }

const VFormInfoProcs* GetFormInfoProcs() { return sFormInfoProcs.load(); }

void ReleaseFormInfo(const VFormInfo* inInfo)
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (inInfo != nullptr && procs != nullptr && procs->fRelease != nullptr)
        procs->fRelease(inInfo);
}

// ---------------------------------------------------------------------------
// Walks of form lists

VFormListIterator::VFormListIterator(const VFormList* inList, uint32_t inFlags) : fList(inList)
{
    if (fList != nullptr)
        fList->GetFormInfos(fInfos, inFlags);
}

namespace {
const VFormList* flist_ListOf(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    // A table decides by itself: its own database supplies the list and inDatabase is ignored.
    // Without a table the project list of inDatabase is used.
    if (inTable != nullptr) {
        V8ZDatabase* own = inTable->GetDatabase();
        return own != nullptr ? own->GetTableFormList(inTable) : nullptr;
    }
    return inDatabase != nullptr ? inDatabase->GetProjectFormList() : nullptr;
}
}   // namespace

VFormListIterator::VFormListIterator(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, uint32_t inFlags)
    : VFormListIterator(flist_ListOf(inDatabase, inTable), inFlags)
{}

// The iterator owns the one descriptor it stands on. Advancing or destroying it releases that
// descriptor, so a pointer taken from it must not be used after the next step.
VFormInfoIterator::VFormInfoIterator(const VFormList* inList) : fList(inList)
{
    if (fList != nullptr)
        fCurrent = fList->IterateNext(&fNext);
}

VFormInfoIterator::VFormInfoIterator(VDB8ZTableProxy* inTable)
    : VFormInfoIterator(flist_ListOf(GetApplicationDatabase(), inTable))
{}

VFormInfoIterator::~VFormInfoIterator() { ReleaseFormInfo(fCurrent); }

VFormInfoIterator& VFormInfoIterator::operator++()
{
    ReleaseFormInfo(fCurrent);
    fCurrent = fList != nullptr ? fList->IterateNext(&fNext) : nullptr;
    return *this;
}

// ---------------------------------------------------------------------------
// Form lists of binary databases

namespace {

// The two defaults are positions in the list, counted from 1, and not form numbers. Anything that
// moves records must therefore rewrite them, as Remove does.
enum : int32_t { kHeader_Count = 0, kHeader_DefaultInput = 1, kHeader_DefaultOutput = 2 };

// A block is usable when its count is not negative and its records fit.
bool flist_IsWellFormed(char** inHandle)
{
    if (inHandle == nullptr || *inHandle == nullptr)
        return false;
    const int32_t size = GetHandleSize(inHandle);
    if (size < VFormList_resource::kHeaderSize)
        return false;
    int32_t count = 0;
    std::memcpy(&count, *inHandle, 4);
    // The product is formed in 64 bits, so a huge damaged count cannot wrap round and appear to
    // fit. Spare room after the last record is allowed; Remove and the creation of new lists
    // depend on that.
    return count >= 0 &&
           int64_t(count) * VFormList_resource::kRecordSize + VFormList_resource::kHeaderSize <= int64_t(size);
}

void flist_Swap32(uint8_t* ioBytes) { std::reverse(ioBytes, ioBytes + 4); }

void flist_Swap16(uint8_t* ioBytes) { std::swap(ioBytes[0], ioBytes[1]); }

}   // namespace

VFormList_resource::VFormList_resource() { fHandle = nouvhandle(kNewBlockSize, 0); }

// The container decides who owns the block. With one, the block stays the store's; with a null
// one, this object frees it in its destructor.
VFormList_resource::VFormList_resource(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IDBResourceStore* inContainer,
                                       char** inHandle, int32_t inResourceID)
    : fDatabase(inDatabase), fTable(inTable), fContainer(inContainer), fHandle(inHandle), fResourceID(inResourceID)
{}

VFormList_resource::~VFormList_resource()
{
    // A block in a store belongs to the store.
    if (fContainer == nullptr && fHandle != nullptr)
        effhandle(fHandle);
}

// A missing resource and a damaged one both give null. On success the list works directly on the
// store's block, so edits change it in place before they are written.
VFormList_resource* VFormList_resource::_Load(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inID)
{
    if (inID == 0 || inDatabase == nullptr)
        return nullptr;
    IDBResourceStore* container = inDatabase->GetFirstResourceStore();
    if (container == nullptr)
        return nullptr;
    int16_t error = 0;
    char** handle = container->GetRes(kFormListResourceType, inID, &error);
    if (handle == nullptr || !flist_IsWellFormed(handle))
        return nullptr;
    return new VFormList_resource(inDatabase, inTable, container, handle, inID);
}

VFormList_resource* VFormList_resource::LoadTableFormList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                                                          int32_t inID)
{
    return _Load(inDatabase, inTable, inID);
}

VFormList_resource* VFormList_resource::LoadProjectFormList(V8ZDatabase* inDatabase, int32_t inID)
{
    return _Load(inDatabase, nullptr, inID);
}

// The new list has no container, so on success it takes over inBlock and frees it later. When null
// is returned the block still belongs to the caller. With no container or resource number, _Lock
// refuses it and the editing methods return false.
VFormList_resource* VFormList_resource::LoadDial8ZProjectFormList(V8ZDatabase* inDatabase, char** inBlock)
{
    if (!flist_IsWellFormed(inBlock))
        return nullptr;
    return new VFormList_resource(inDatabase, nullptr, nullptr, inBlock, 0);
}

VFormList_resource* VFormList_resource::_CreateNew(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    char** handle = nouvhandle(kNewBlockSize, 0);
    if (handle == nullptr)
        return nullptr;
    IDBResourceStore* container = inDatabase != nullptr ? inDatabase->GetFirstResourceStore() : nullptr;
    // Without a store the list lives in memory alone and owns its block.
    if (container == nullptr)
        return new VFormList_resource(inDatabase, inTable, nullptr, handle, 0);
    int16_t error = 0;
    const int32_t id = container->UniqueID32(kFormListResourceType, &error);
    // Until AddResHandle succeeds the block is still ours and must be freed on failure. After that
    // it belongs to the store and must not be freed here.
    if (id == 0 || error != 0 || container->AddResHandle(handle, kFormListResourceType, id, nullptr, true) != 0) {
        effhandle(handle);
        return nullptr;
    }
    // The result of this first write is left in erreure; the list is returned either way.
    erreure = container->WriteResource(handle);
    return new VFormList_resource(inDatabase, inTable, container, handle, id);
}

VFormList_resource* VFormList_resource::CreateNewTableFormList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable)
{
    return _CreateNew(inDatabase, inTable);
}

VFormList_resource* VFormList_resource::CreateNewProjectFormList(V8ZDatabase* inDatabase)
{
    return _CreateNew(inDatabase, nullptr);
}

// Swaps a whole list block in place. inIncoming tells which way: true for a block that arrives in
// foreign order, false for one in the machine's order about to leave it. Swapping twice the same
// way would undo the work, so the flag must match the state of the data.
void VFormList_resource::ByteSwapResource(void* ioData, int32_t inSize, bool inIncoming,
                                          void (*inSwapPrintRecord)(uint8_t* ioRecord, bool inIncoming))
{
    if (ioData == nullptr || inSize < kHeaderSize)
        return;
    auto* bytes = static_cast<uint8_t*>(ioData);
    int32_t count = 0;
    // The count can be used only while it is in the machine's order: before the swap for outgoing
    // data and after it for incoming data. An incoming count of 2 would otherwise read as
    // 0x02000000.
    if (!inIncoming)
        std::memcpy(&count, bytes, 4);
    for (int i = 0; i < 3; ++i)
        flist_Swap32(bytes + 4 * i);
    if (inIncoming)
        std::memcpy(&count, bytes, 4);
    // Only the records the block holds are converted.
    const int64_t fit = (int64_t(inSize) - kHeaderSize) / kRecordSize;
    const int64_t records = std::clamp<int64_t>(count, 0, fit);
    for (int64_t n = 0; n < records; ++n) {
        uint8_t* r = bytes + kHeaderSize + n * kRecordSize;
        // Steps through the fields from formID to labelMargin as consecutive 32-bit values. A
        // field of another size put between them in rform would be swapped wrongly.
        for (size_t offset = offsetof(rform, formID); offset <= offsetof(rform, labelMargin); offset += 4)
            flist_Swap32(r + offset);
        flist_Swap32(r + offsetof(rform, helpID));
        flist_Swap32(r + offsetof(rform, breakCount));
        flist_Swap32(r + offsetof(rform, headerCount));
        // The print record has a layout of its own, so the caller supplies its swap. Without one
        // its bytes stay as they are.
        if (inSwapPrintRecord != nullptr)
            inSwapPrintRecord(r + offsetof(rform, printRecord), inIncoming);
        for (int line = 0; line < 23; ++line)
            flist_Swap16(r + offsetof(rform, lineArray) + 2 * line);
    }
}

namespace {

// The version-6 list block: a header of three int16, then records of 270
// bytes, in the machine's order.
constexpr int32_t kV6HeaderSize = 6;
constexpr int32_t kV6RecordSize = 270;
// The values at offset 192 that mark records carrying a form kind and a
// help number.
constexpr uint16_t kV6Mark = 13877;
constexpr uint16_t kV6MarkLater = 2004;

int16_t flist_V6Short(const uint8_t* inBytes)
{
    // Copied bytewise because a value inside the block need not be aligned for its type.
    int16_t value = 0;
    std::memcpy(&value, inBytes, 2);
    return value;
}

void flist_ConvertV6Record(const uint8_t* inOld, rform& outRecord, uint8_t inVersion, uint8_t inSubVersion)
{
    // Fields that the old record has no source for, such as exported, keep this 0. The kind and
    // help number of an unmarked record stay 0 too.
    std::memset(&outRecord, 0, sizeof outRecord);
    std::memcpy(outRecord.name, inOld, 32);
    // A length byte above 31 is cut, never trusted.
    outRecord.name[0] = std::min<uint8_t>(outRecord.name[0], 31);
    outRecord.formID = flist_V6Short(inOld + 32);
    outRecord.menubarID = flist_V6Short(inOld + 34);
    outRecord.leftMargin = flist_V6Short(inOld + 36);
    outRecord.rightMargin = flist_V6Short(inOld + 38);
    outRecord.methodID = flist_V6Short(inOld + 40);
    outRecord.modifpass = flist_V6Short(inOld + 44);
    outRecord.codepass = flist_V6Short(inOld + 46);
    outRecord.labelMargin = flist_V6Short(inOld + 48);
    std::memcpy(outRecord.printRecord, inOld + 50, sizeof outRecord.printRecord);
    outRecord.typeEchel = inOld[170];
    uint16_t mark = 0;
    std::memcpy(&mark, inOld + 192, 2);
    const bool marked = mark == kV6Mark || mark == kV6MarkLater;
    if (marked) {
        uint16_t kind = 0;
        std::memcpy(&kind, inOld + 196, 2);
        // The kind is read unsigned, so one test catches both ends: 7 and 0xFFFF (an old -1)
        // become 0, while 6 is kept.
        outRecord.formKind = kind > 6 ? 0 : int16_t(kind);
        std::memcpy(&outRecord.helpID, inOld + 198, 4);
    }
    // Set to 0xFF here but to 1 by _SetTrashedBits, so readers must test for nonzero and not for
    // one of the values.
    if (inVersion >= 15)
        outRecord.trashed = (inOld[207] & 1) != 0 ? 0xFF : 0;
    // This byte is taken either for a recent enough subversion or on the strength of the later
    // mark alone. Otherwise the highlight mode stays 0.
    if (inSubVersion > 14 || mark == kV6MarkLater)
        outRecord.hiliteMode = inOld[208];
    // The order of this table is the order of the bits in byte 209, lowest first. A byte of 0x05
    // has bits 0 and 2 set, which turns on showRulers and showGrid and leaves the other six at 0.
    uint8_t* options[8] = {&outRecord.showRulers,  &outRecord.showMaster,       &outRecord.showGrid,
                           &outRecord.showTaquets, &outRecord.showLabels,       &outRecord.showLimits,
                           &outRecord.showPaper,   &outRecord.showInheritedForm};
    for (int bit = 0; bit < 8; ++bit)
        *options[bit] = (inOld[209] >> bit) & 1 ? 0xFF : 0;
    outRecord.breakCount = flist_V6Short(inOld + 218);
    outRecord.headerCount = flist_V6Short(inOld + 220);
    std::memcpy(outRecord.lineArray, inOld + 222, sizeof outRecord.lineArray);
    outRecord.hautenbas = inOld[268];
}

}   // namespace

void VFormList_resource::ByteSwapV6Resource(void* ioData, int32_t inSize, bool inIncoming,
                                            void (*inSwapPrintRecord)(uint8_t* ioRecord, bool inIncoming))
{
    if (ioData == nullptr || inSize < kV6HeaderSize)
        return;
    auto* bytes = static_cast<uint8_t*>(ioData);
    int16_t count = 0;
    if (!inIncoming)
        count = flist_V6Short(bytes);
    for (int i = 0; i < 3; ++i)
        flist_Swap16(bytes + 2 * i);
    if (inIncoming)
        count = flist_V6Short(bytes);
    // Only the records the block holds are converted.
    const int64_t records = std::clamp<int64_t>(count, 0, (int64_t(inSize) - kV6HeaderSize) / kV6RecordSize);
    for (int64_t n = 0; n < records; ++n) {
        uint8_t* r = bytes + kV6HeaderSize + n * kV6RecordSize;
        // Numbers, margins, method and access groups.
        for (int32_t at = 32; at <= 48; at += 2)
            flist_Swap16(r + at);
        if (inSwapPrintRecord != nullptr)
            inSwapPrintRecord(r + 50, inIncoming);
        for (int32_t at : {192, 196, 218, 220})
            flist_Swap16(r + at);
        // The help number is a 32-bit value and starts right after the 16-bit kind at 196. The
        // single-byte fields at 170, 207 to 209 and 268 need no swap.
        flist_Swap32(r + 198);
        for (int32_t line = 0; line < 23; ++line)
            flist_Swap16(r + 222 + 2 * line);
    }
}

// Turns a version-6 block into the current layout in the same handle. The block must already be in
// the machine's order, so incoming foreign data goes through ByteSwapV6Resource first. Returns 0,
// kV6BlockDamaged or the error of the resize.
int16_t VFormList_resource::ConvertTabFormV6Resource(char** ioHandle, uint8_t inVersion, uint8_t inSubVersion)
{
    if (ioHandle == nullptr || *ioHandle == nullptr)
        return kV6BlockDamaged;
    const int32_t size = GetHandleSize(ioHandle);
    if (size < kV6HeaderSize)
        return kV6BlockDamaged;
    const auto* old = reinterpret_cast<const uint8_t*>(*ioHandle);
    const int32_t count = flist_V6Short(old);
    // Unlike the swap, which converts what fits, a count that does not fit refuses the whole
    // block. Two records need 6 + 2 * 270 = 546 bytes, so 545 bytes count as damaged.
    if (count < 0 || kV6HeaderSize + int64_t(count) * kV6RecordSize > size)
        return kV6BlockDamaged;
    // Converted apart, so that a failed resize leaves the old data.
    std::vector<uint8_t> block(size_t(kHeaderSize) + size_t(count) * kRecordSize, 0);
    // The header values widen from 16 to 32 bits with their sign, so a default of -1 stays -1.
    // Positions stay valid because records are converted one for one and in order.
    const int32_t header[3] = {count, flist_V6Short(old + 2), flist_V6Short(old + 4)};
    std::memcpy(block.data(), header, sizeof header);
    for (int32_t n = 0; n < count; ++n) {
        rform record;
        flist_ConvertV6Record(old + kV6HeaderSize + size_t(n) * kV6RecordSize, record, inVersion, inSubVersion);
        std::memcpy(block.data() + kHeaderSize + size_t(n) * kRecordSize, &record, sizeof record);
    }
    if (int16_t err = sethsize(ioHandle, int32_t(block.size())); err != 0)
        return err;
    // The data pointer is taken from the handle again, since a resize may move the block. The
    // pointer named old must not be used from here on.
    std::memcpy(*ioHandle, block.data(), block.size());
    return 0;
}

VString VFormList_resource::GetLegacyName(const rform& inRecord)
{
    // The name is a length byte followed by up to 31 characters in the Mac encoding. The length is
    // capped here as well, so a damaged byte cannot lead the read past the field.
    return VString(reinterpret_cast<const char*>(inRecord.name + 1), VSize(std::min<int>(inRecord.name[0], 31)),
                   VTC_MacOSAnsi);
}

VString VFormList_resource::FirstFreeLegacyName(const VString& inBase,
                                                const std::function<bool(const VString&)>& inTaken)
{
    for (int n = 0;; ++n) {
        std::string text = inBase.ToStdString();
        if (n > 0)
            text += "_" + std::to_string(n);
        rform probe;
        // Each candidate makes a round trip through a record, so inTaken sees the name exactly as
        // it would be stored, in the Mac encoding and cut to length. If "Form" and "Form_1" are
        // taken, the third try returns "Form_2".
        SetLegacyName(probe, VString(text.c_str()));
        VString candidate = GetLegacyName(probe);
        if (!inTaken(candidate) || n > 100000)
            return candidate;
    }
}

void VFormList_resource::SetLegacyName(rform& ioRecord, const VString& inName)
{
    std::string bytes;
    (void)inName.ToBlock(bytes, VTC_MacOSAnsi, false);
    // The limit is 31 bytes after conversion. "Entry" gives a length byte of 5, its five bytes,
    // and zeros up to the end of the field.
    if (bytes.size() > 31)
        bytes.resize(31);
    std::memset(ioRecord.name, 0, sizeof ioRecord.name);
    ioRecord.name[0] = uint8_t(bytes.size());
    std::memcpy(ioRecord.name + 1, bytes.data(), bytes.size());
}

int32_t VFormList_resource::_Header(int32_t inIndex) const
{
    int32_t value = 0;
    // A block too short for its header reads as 0 here. _SetHeader makes no such test, so it may
    // be called only on a block known to be good, as after _Lock.
    if (fHandle != nullptr && GetHandleSize(fHandle) >= kHeaderSize)
        std::memcpy(&value, *fHandle + 4 * inIndex, 4);
    return value;
}

void VFormList_resource::_SetHeader(int32_t inIndex, int32_t inValue)
{
    std::memcpy(*fHandle + 4 * inIndex, &inValue, 4);
}

// The change stamp moves even when the reload fails. Record pointers taken earlier must be
// dropped, since the block may have been replaced or moved.
bool VFormList_resource::Reload()
{
    ++fChangeStamp;
    if (fContainer == nullptr || fHandle == nullptr || !fContainer->ReloadRes(fHandle))
        return false;
    // A block that no longer holds its count reads as an empty list.
    return flist_IsWellFormed(fHandle);
}

int32_t VFormList_resource::GetCount() const { return flist_IsWellFormed(fHandle) ? _Header(kHeader_Count) : 0; }

// Valid only for a block with a header, which callers establish through GetCount or _Lock.
// Indexing steps by sizeof(rform) while sizes are computed with kRecordSize, so the two must stay
// equal.
rform* VFormList_resource::_Records() const { return reinterpret_cast<rform*>(*fHandle + kHeaderSize); }

rform* VFormList_resource::_Nth(int32_t inPosition) const
{
    // Positions start at 1, which makes 0 and -1 in a default header fall out here as no form.
    if (inPosition < 1 || inPosition > GetCount())
        return nullptr;
    return _Records() + (inPosition - 1);
}

// Returns the position from 1 of the first record with this number, or -1. Later records with the
// same number are never reached this way, which is why the repair methods work by position.
int32_t VFormList_resource::_PositionOf(int32_t inID) const
{
    const int32_t count = GetCount();
    for (int32_t n = 1; n <= count; ++n) {
        int32_t id = 0;
        std::memcpy(&id, &_Records()[n - 1].formID, 4);
        if (id == inID)
            return n;
    }
    return -1;
}

rform* VFormList_resource::_Find(int32_t inID) const
{
    const int32_t position = _PositionOf(inID);
    return position > 0 ? _Nth(position) : nullptr;
}

int32_t VFormList_resource::GetNthFormID(int32_t inPosition) const
{
    const rform* r = _Nth(inPosition);
    return r != nullptr ? r->formID : 0;
}

VString VFormList_resource::GetNthFormName(int32_t inPosition) const
{
    const rform* r = _Nth(inPosition);
    return r != nullptr ? GetLegacyName(*r) : VString();
}

bool VFormList_resource::GetNthLegacyInfo(int32_t inPosition, rform& outRecord) const
{
    const rform* r = _Nth(inPosition);
    if (r == nullptr)
        return false;
    std::memcpy(&outRecord, r, sizeof outRecord);
    return true;
}

int32_t VFormList_resource::GetFormIDFromName(const VString& inName) const
{
    // The collator's like comparison, diacritics ignored: "@" in the
    // searched name is a wildcard.
    const int32_t count = GetCount();
    // The first match in list order wins, so "Inp@" finds whichever form starting with those
    // letters comes first. Trashed forms are searched too, and 0 means no match.
    for (int32_t n = 1; n <= count; ++n) {
        const rform& r = _Records()[n - 1];
        if (GetLegacyName(r).EqualToString_Like(inName, false))
            return r.formID;
    }
    return 0;
}

bool VFormList_resource::GetFormNameFromID(int32_t inID, VString& outName) const
{
    const rform* r = _Find(inID);
    if (r == nullptr) {
        outName.Clear();
        return false;
    }
    outName = GetLegacyName(*r);
    return true;
}

bool VFormList_resource::IsFormTrashed(int32_t inID) const
{
    const rform* r = _Find(inID);
    return r != nullptr && r->trashed != 0;
}

int32_t VFormList_resource::GetDefaultInputFormID() const { return GetNthFormID(_Header(kHeader_DefaultInput)); }

int32_t VFormList_resource::AccessGroupID(int32_t inStoredGroup)
{
    // Stored groups are small numbers that move outward by 15000, keeping their sign: 3 becomes
    // 15003 and -3 becomes -15003. Zero and numbers already beyond 15000 either way, such as
    // 15001, pass unchanged.
    if (inStoredGroup == 0 || inStoredGroup > 15000 || inStoredGroup < -15000)
        return inStoredGroup;
    return inStoredGroup > 0 ? inStoredGroup + 15000 : inStoredGroup - 15000;
}

void VFormList_resource::GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t inFlags) const
{
    const int32_t count = GetCount();
    for (int32_t n = 0; n < count; ++n) {
        const rform& r = _Records()[n];
        if (r.trashed != 0 && (inFlags & kFormInfos_WithTrashed) == 0)
            continue;
        if (r.exported == 0 && (inFlags & kFormInfos_SharedOnly) != 0)
            continue;
        // The group in codepass decides who may see a form; modifpass, the group for editing,
        // plays no part here.
        if ((inFlags & kFormInfos_Allowed) != 0 && !IsUserInGroup(AccessGroupID(r.codepass), nullptr))
            continue;
        // By value: the records of the list are not aligned for their fields.
        outInfos.emplace_back(GetLegacyName(r), int32_t(r.formID), int16_t(r.formKind));
    }
}

VFormInfo* VFormList_resource::_Describe(const rform* inRecord) const
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (inRecord == nullptr || procs == nullptr || procs->fFromRecord == nullptr)
        return nullptr;
    // The form model receives an aligned copy, because the record in the block may lie at an odd
    // address. The copy lives only for the duration of this call.
    rform copy;
    std::memcpy(&copy, inRecord, sizeof copy);
    return procs->fFromRecord(this, fTable, copy);
}

VFormInfo* VFormList_resource::RetainFormInfo(int32_t inID) const { return _Describe(_Find(inID)); }

VFormInfo* VFormList_resource::RetainFormInfo(const VString& inName) const
{
    const int32_t id = GetFormIDFromName(inName);
    return id != 0 ? RetainFormInfo(id) : nullptr;
}

VFormInfo* VFormList_resource::RetainNthFormInfo(int32_t inPosition) const { return _Describe(_Nth(inPosition)); }

VFormInfo* VFormList_resource::IterateNext(int32_t* ioPosition) const
{
    // The position counts the forms already passed, starting at 0, so it is one less than the
    // position asked for. At the end it stays put. If a form cannot be described, null is returned
    // as well, but the position has moved on.
    if (ioPosition == nullptr || *ioPosition < 0 || *ioPosition >= GetCount())
        return nullptr;
    VFormInfo* info = RetainNthFormInfo(*ioPosition + 1);
    ++*ioPosition;
    return info;
}

bool VFormList_resource::_Redescribe(const VFormInfo** ioInfo) const
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (procs == nullptr || procs->fGetFormID == nullptr)
        return false;
    // The new descriptor is made before the old one is released, so on failure *ioInfo still holds
    // a usable one.
    VFormInfo* fresh = RetainFormInfo(procs->fGetFormID(*ioInfo));
    if (fresh == nullptr)
        return false;
    ReleaseFormInfo(*ioInfo);
    *ioInfo = fresh;
    return true;
}

int32_t VFormList_resource::GetDefaultOutputFormID() const { return GetNthFormID(_Header(kHeader_DefaultOutput)); }

bool VFormList_resource::_Lock(V8ZUserLock* inLock, V8ZUserLock** outLock)
{
    *outLock = nullptr;
    // The checks here are what the editing methods rely on: once locked, fContainer is set and the
    // block holds its header and its records. Lists kept only in memory fail at this point and
    // cannot be edited through them.
    if (fResourceID == 0 || fDatabase == nullptr || fContainer == nullptr || !flist_IsWellFormed(fHandle))
        return false;
    V8ZUserLockManager* locks = fDatabase->GetUserLockManager();
    if (locks == nullptr)
        return false;
    *outLock = locks->AcquireFormList(fResourceID, 2, inLock);
    return *outLock != nullptr;
}

void VFormList_resource::_WriteBack()
{
    // The stamp moves on each attempt to write, even one that the store refuses. The outcome of
    // the write is left in erreure.
    ++fChangeStamp;
    if (fContainer != nullptr)
        erreure = fContainer->WriteResource(fHandle);
}

// Every change runs between a lock and the write back.
#define FLIST_EDIT(inLock)                                                                                             \
    V8ZUserLock* held_ = nullptr;                                                                                      \
    if (!_Lock(inLock, &held_))                                                                                        \
        return false;                                                                                                  \
    VRefPtr<V8ZUserLock> lock_ = AdoptRef(held_);                                                                      \
    struct StWrite_ {                                                                                                  \
        VFormList_resource* fList;                                                                                     \
        ~StWrite_() { fList->_WriteBack(); }                                                                           \
    } write_ { this }

bool VFormList_resource::SetDefaultForms(const int32_t* inOutput, const int32_t* inInput)
{
    // The macro's locals are destroyed in reverse order, so the list is written back first and the
    // lock released after. This happens on each return that follows, including those that return
    // false without a change.
    FLIST_EDIT(nullptr);
    // A number that is not in the list gives -1, which reads back as no default form. A null
    // pointer leaves that default alone.
    if (inOutput != nullptr && _PositionOf(*inOutput) != _Header(kHeader_DefaultOutput))
        _SetHeader(kHeader_DefaultOutput, _PositionOf(*inOutput));
    if (inInput != nullptr && _PositionOf(*inInput) != _Header(kHeader_DefaultInput))
        _SetHeader(kHeader_DefaultInput, _PositionOf(*inInput));
    return true;
}

bool VFormList_resource::SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock)
{
    FLIST_EDIT(inLock);
    rform* r = _Find(inID);
    if (r == nullptr)
        return false;
    SetLegacyName(*r, inName);
    return true;
}

bool VFormList_resource::SetFormTrashed(int32_t inID, const VString& inName, bool, V8ZUserLock* inLock)
{
    FLIST_EDIT(inLock);
    rform* r = _Find(inID);
    if (r == nullptr)
        return false;
    SetLegacyName(*r, inName);
    // Being trashed is not stored from an argument but follows from the new name, so the name must
    // be set before the bits are worked out.
    _SetTrashedBits();
    return true;
}

namespace {
// The form number of a descriptor, 0 for none or before the form model is
// installed.
int32_t flist_FormIDOf(const VFormInfo* const* inInfo)
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (inInfo == nullptr || *inInfo == nullptr || procs == nullptr || procs->fGetFormID == nullptr)
        return 0;
    return procs->fGetFormID(*inInfo);
}
}   // namespace

bool VFormList_resource::SetFormMethodID(const VFormInfo** ioInfo, int32_t inMethodID, V8ZUserLock* inLock)
{
    {
        // The inner block ends the edit, with its write and unlock, before the descriptor is made
        // again. The new descriptor thus reflects the stored record.
        FLIST_EDIT(inLock);
        rform* r = _Find(flist_FormIDOf(ioInfo));
        if (r == nullptr)
            return false;
        r->methodID = inMethodID;
    }
    (void)_Redescribe(ioInfo);   // the change is made; the caller keeps its descriptor otherwise
    return true;
}

bool VFormList_resource::SetFormAccess(const VFormInfo** ioInfo, int16_t inGroup, bool inEdition)
{
    {
        // The group is stored as given, without the shift by 15000 that AccessGroupID applies on
        // reading. Group 3 is stored as 3 and checked as 15003.
        FLIST_EDIT(nullptr);
        rform* r = _Find(flist_FormIDOf(ioInfo));
        if (r == nullptr)
            return false;
        (inEdition ? r->modifpass : r->codepass) = int32_t(inGroup);
    }
    (void)_Redescribe(ioInfo);   // the change is made; the caller keeps its descriptor otherwise
    return true;
}

bool VFormList_resource::SetFormLegacyInfo(int32_t inID, rform& ioRecord, V8ZUserLock* inLock)
{
    FLIST_EDIT(inLock);
    rform* r = _Find(inID);
    if (r == nullptr)
        return false;
    // The stored name and method stay: the caller's record brings the rest.
    std::memcpy(ioRecord.name, r->name, sizeof ioRecord.name);
    // The caller's own record is changed: on return it carries the stored name, with its length
    // byte capped.
    ioRecord.name[0] = std::min<uint8_t>(ioRecord.name[0], 31);
    const int32_t methodID = r->methodID;
    // The form number is taken from ioRecord along with the rest, so it must already equal inID,
    // or the form changes its number here.
    std::memcpy(r, &ioRecord, sizeof ioRecord);
    r->methodID = methodID;
    return true;
}

bool VFormList_resource::UpdateTrashedBits()
{
    FLIST_EDIT(nullptr);
    _SetTrashedBits();
    return true;
}

void VFormList_resource::_SetTrashedBits()
{
    const int32_t count = GetCount();
    for (int32_t n = 0; n < count; ++n) {
        rform& r = _Records()[n];
        // A name that begins with "(" marks the form as trashed: "(Old" gives 1, while "Old" and
        // an empty name give 0. All records are recomputed, not just the one that was renamed.
        r.trashed = r.name[0] > 0 && r.name[1] == '(' ? 1 : 0;
    }
}

bool VFormList_resource::CombineWithAndDetach(VFormList_resource* inOther)
{
    if (inOther == nullptr || inOther == this)
        return false;
    // Both lists must be locked before either changes. If the second lock fails, this list is left
    // unaltered and its lock is released on return.
    FLIST_EDIT(nullptr);
    V8ZUserLock* otherHeld = nullptr;
    if (!inOther->_Lock(nullptr, &otherHeld))
        return false;
    // Released before this list is written back and unlocked.
    VRefPtr<V8ZUserLock> otherLock = AdoptRef(otherHeld);
    const int32_t count = GetCount();
    const int32_t more = inOther->GetCount();
    if (sethsize(fHandle, (count + more) * kRecordSize + kHeaderSize) != 0) {
        inOther->_WriteBack();
        return false;
    }
    // The records go after the existing ones, so this list's defaults keep their positions while
    // those of the other list are dropped. With 3 and 2 forms, the new ones take positions 4 and
    // 5. _Records() is called after the resize, because the block may have moved.
    std::memcpy(_Records() + count, inOther->_Records(), size_t(more) * kRecordSize);
    _SetHeader(kHeader_Count, count + more);
    // The other list keeps an empty block of its own, out of its store.
    (void)sethsize(inOther->fHandle, kNewBlockSize);   // shrinking keeps the bytes; nothing to report
    // Zeroing the block also sets its count to 0, so the other list reads as empty and well
    // formed.
    std::memset(*inOther->fHandle, 0, size_t(kNewBlockSize));
    (void)inOther->fContainer->DetachRes(inOther->fHandle);   // false only for a block the store does not know
    // With no container the other list now owns its block and frees it when destroyed. DetachRes
    // must come first, since it is called through this very pointer.
    inOther->fContainer = nullptr;
    inOther->fResourceID = 0;
    return true;
}

bool VFormList_resource::AddFormWithLegacyInfo(int32_t inID, const rform& inRecord, V8ZUserLock* inLock,
                                               bool inDefaultOutput, bool inDefaultInput)
{
    V8ZUserLock* held = nullptr;
    // The lock is taken by hand and not through FLIST_EDIT, because the macro would write once
    // more on leaving. After a refused write that would send the rolled-back list to the store and
    // replace the error in erreure.
    if (!_Lock(inLock, &held))
        return false;
    VRefPtr<V8ZUserLock> lock = AdoptRef(held);
    const int32_t count = GetCount();
    // Kept so that a refused write can restore both defaults together with the count.
    const int32_t output = _Header(kHeader_DefaultOutput), input = _Header(kHeader_DefaultInput);
    if (sethsize(fHandle, (count + 1) * kRecordSize + kHeaderSize) != 0)
        return false;
    rform record;
    std::memcpy(&record, &inRecord, sizeof record);
    record.formID = inID;
    std::memcpy(_Records() + count, &record, sizeof record);
    _SetHeader(kHeader_Count, count + 1);
    // The new form's default roles go in the same write as its record.
    if (inDefaultOutput)
        _SetHeader(kHeader_DefaultOutput, count + 1);
    if (inDefaultInput)
        _SetHeader(kHeader_DefaultInput, count + 1);
    _WriteBack();
    if (erreure == 0)
        return true;
    // A list the store refused stays as the store has it.
    const int16_t refused = erreure;
    _SetHeader(kHeader_Count, count);
    _SetHeader(kHeader_DefaultOutput, output);
    _SetHeader(kHeader_DefaultInput, input);
    (void)sethsize(fHandle, count * kRecordSize + kHeaderSize);
    // Set again as the last step, so that the caller finds the store's error here and not whatever
    // the shrink may have left.
    erreure = refused;
    return false;
}

bool VFormList_resource::Remove(int32_t inID, V8ZUserLock* inLock)
{
    FLIST_EDIT(inLock);
    // The defaults are remembered as form numbers before the records move, since their positions
    // may shift. If the output default is at position 3 and the form at 1 is removed, its number
    // is found again at position 2.
    const int32_t output = GetDefaultOutputFormID();
    const int32_t input = GetDefaultInputFormID();
    const int32_t position = _PositionOf(inID);
    if (position < 0)
        return false;
    const int32_t count = GetCount();
    std::memmove(_Records() + (position - 1), _Records() + position, size_t(count - position) * kRecordSize);
    // The count drops before the defaults are looked up again, so the stale copy of the last
    // record, still in the block, is not found.
    _SetHeader(kHeader_Count, count - 1);
    (void)sethsize(fHandle, count * kRecordSize + kHeaderSize);   // shrinking keeps one record of room
    // A default form that went away reads as none (-1).
    _SetHeader(kHeader_DefaultOutput, output != 0 ? _PositionOf(output) : -1);
    _SetHeader(kHeader_DefaultInput, input != 0 ? _PositionOf(input) : -1);
    return true;
}

VString VFormList_resource::MakeUniqueName(const VString& inName) const
{
    if (inName.IsEmpty())
        return VString();
    // A number is added even when the plain name is free. For "Form" with "Form1" and "Form2"
    // taken, the result is "Form3". After 998 failed tries the result is empty, so callers must
    // test for that.
    for (int i = 1; i <= 998; ++i) {
        VString candidate(inName);
        candidate.AppendString(VString(std::to_string(i).c_str()));
        if (GetFormIDFromName(candidate) == 0)
            return candidate;
    }
    return VString();
}

bool VFormList_resource::Repair_SetNthFormName(int32_t inPosition, const VString& inName)
{
    FLIST_EDIT(nullptr);
    // Repairs address records by position because form numbers may be wrong or shared in a damaged
    // list, where a search by number would stop at the first one.
    rform* r = _Nth(inPosition);
    if (r == nullptr)
        return false;
    SetLegacyName(*r, inName);
    return true;
}

bool VFormList_resource::Repair_SetNthFormResourceID(int32_t inPosition, int32_t inID)
{
    FLIST_EDIT(nullptr);
    rform* r = _Nth(inPosition);
    if (r == nullptr)
        return false;
    r->formID = inID;
    return true;
}

bool VFormList_resource::Repair_SetNthFormMethodID(int32_t inPosition, int32_t inMethodID)
{
    FLIST_EDIT(nullptr);
    rform* r = _Nth(inPosition);
    if (r == nullptr)
        return false;
    r->methodID = inMethodID;
    return true;
}

bool VFormList_resource::Repair_DuplicatTF8ZWithNewID(int32_t& outID)
{
    outID = 0;
    FLIST_EDIT(nullptr);
    int16_t error = 0;
    // The lock guarantees that fContainer is set, so it is used here without a test.
    const int32_t id = fContainer->UniqueID32(kFormListResourceType, &error);
    if (id == 0 || error != 0)
        return false;
    const int32_t size = GetHandleSize(fHandle);
    char** copy = nouvhandle(size, 0);
    if (copy == nullptr)
        return false;
    std::memcpy(*copy, *fHandle, size_t(size));
    // Up to this point a failure leaves the list on its old block. Once the store has accepted the
    // copy it owns it, so the copy is freed only on refusal.
    if (fContainer->AddResHandle(copy, kFormListResourceType, id, nullptr, true) != 0) {
        effhandle(copy);
        return false;
    }
    // The old block is written back by the edit's end; the list then goes on
    // with its own copy.
    _WriteBack();
    // The explicit write above still went to the old block. From here fHandle names the copy, so
    // the write made on leaving goes to the copy. The old block stays in the store, and the lock
    // held is the one taken for the old number.
    fHandle = copy;
    fResourceID = id;
    outID = id;
    return true;
}

bool VFormList_resource::RepairMultipleRefToFO8ZIdOne(bool inClaimed)
{
    V8ZUserLock* held = nullptr;
    // Taken by hand because the macro would return false, while a list that cannot be locked must
    // pass on the claim it was given. The caller feeds each result into the call for the next
    // list, so a lost claim would let a second list keep form 1.
    if (!_Lock(nullptr, &held))
        return inClaimed;
    VRefPtr<V8ZUserLock> lock = AdoptRef(held);
    // Older conversions left several lists naming form 1. The first list
    // that names an existing form 1 keeps it (the lists come project list
    // first, then by table; the Explorer's folders of a binary database
    // name their forms by number only, so they cannot tell another owner);
    // every other record of form 1 gets a new empty form of its own.
    bool claimed = inClaimed;
    const int32_t count = GetCount();
    for (int32_t n = 0; n < count; ++n) {
        if (_Records()[n].formID != 1)
            continue;
        // For records numbered 1, 5, 1 with no claim yet and form 1 in the store, the first keeps
        // its number and the third gets a new form. If form 1 does not exist, nobody can claim it
        // and both are given new forms.
        if (!claimed && fContainer->FindID(kFormResourceTypeFO8Z, 1)) {
            claimed = true;
            continue;
        }
        const std::vector<uint8_t> empty = VIFFLayoutDocument::MakeEmptyForm();
        int16_t error = 0;
        // An empty template yields the number 0, which falls into the same failure path as an
        // exhausted or failing store.
        const int32_t id = empty.empty() ? 0 : fContainer->UniqueID32(kFormResourceTypeFO8Z, &error);
        if (id == 0 || error != 0 ||
            fContainer->AddResData(empty.data(), int32_t(empty.size()), kFormResourceTypeFO8Z, id, nullptr, nullptr,
                                   true) != 0)
            continue;   // the record stays; the verify tools report it
        rform& record = _Records()[n];
        // The new number makes the name distinct: "Input" with form 12 becomes "Input_Recover_12".
        // The stored name is still cut to 31 bytes, so a long name may lose part of the ending.
        std::string name = GetLegacyName(record).ToStdString() + "_Recover_" + std::to_string(id);
        SetLegacyName(record, VString(name.c_str()));
        record.formID = id;
        // The new form starts without a method, so it does not share one with the form that keeps
        // number 1.
        record.methodID = 0;
        record.trashed = 0;
    }
    _WriteBack();
    return claimed;
}

#undef FLIST_EDIT

}  // namespace ovak
