// The binary method list resource: records in a handle, their indexes by
// identifier and by name, edits saved through the resource container, the
// version-6 conversion and the byte swapping.
#include "methods/VMethodList_resource.h"

#include "database/VFormList.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "database/V8ZDatabase.h"
#include "interpreter/processes/VProcessSecurity.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VMethodRoots.h"
#include "methods/detail/MethodNames.h"
#include "platform/core/VIntlMgr.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

// The header holds the 16-bit mark at offset 0 and the 32-bit record count at offset 4; records
// follow from offset 8 with no gaps. Code below reads these fields by offset, so the layout can't
// shift without changing every helper and the byte swapping.
constexpr int32_t kResourceHeaderSize = 8;
constexpr int32_t kRecordSize = int32_t(sizeof(procrec));
// Version-6 records have a fixed stride of 44 bytes, unrelated to the size of procrec, so they are
// decoded field by field and never cast.
constexpr int32_t kV6RecordSize = 44;

int32_t mlist_Count(char** inHandle)
{
    int32_t count = 0;
    std::memcpy(&count, *inHandle + 4, 4);
    return count;
}

// Changes the count alone. The caller sizes the handle, and must do so before raising the count,
// or the list stops being well formed.
void mlist_SetCount(char** inHandle, int32_t inCount)
{
    std::memcpy(*inHandle + 4, &inCount, 4);
}

int16_t mlist_Mark(char** inHandle)
{
    int16_t mark = 0;
    std::memcpy(&mark, *inHandle, 2);
    return mark;
}

// Requires a full header, a mark of -1 and room for all counted records. Spare bytes after the
// last record are accepted, which lets a list with a lowered count pass even before its handle
// shrinks. The product is taken in 64 bits because a damaged count could overflow 32 bits and pass
// the test.
bool mlist_IsWellFormed(char** inHandle)
{
    const int32_t size = GetHandleSize(inHandle);
    if (size < kResourceHeaderSize || mlist_Mark(inHandle) != -1)
        return false;
    const int32_t count = mlist_Count(inHandle);
    return count >= 0 && int64_t(count) * kRecordSize + kResourceHeaderSize <= size;
}

// Reverses the bytes in place through a char pointer, so the field needs no alignment within the
// data.
template <class T>
void mlist_Swap(char* ioBytes)
{
    std::reverse(ioBytes, ioBytes + sizeof(T));
}

// The address of the default VIntlMgr serves as an identity for the current collation: when it
// differs from the one remembered at sorting time, the name index is sorted again.
const void* mlist_CollatorStamp()
{
    return VIntlMgr::GetDefaultMgr();
}

}  // namespace

// ---------------------------------------------------------------------------
// Method infos

VMethodInfo_resource::VMethodInfo_resource(VMethodList* inList, const procrec& inRecord)
    : VMethodInfo(inList), fRecord(inRecord)
{
}

bool VMethodInfo_resource::IsAllowed(VSecurityToken* inToken) const { return IsUserInGroup(GetCodePass(), inToken); }

void VMethodInfo_resource::GetName(VString& outName) const
{
    // The length byte comes from stored data and may exceed the name field; the cap at 31 keeps
    // the read inside it.
    const int len = std::min<int>(fRecord.nameLength, 31);
    outName = VString(fRecord.name, VSize(len), VTC_MacOSAnsi);
}

// The trash state wins over the argument: ignoring the invisible flag never brings a trashed
// method back into view.
bool VMethodInfo_resource::IsVisible(bool inIgnoreInvisibleFlag) const
{
    if (IsTrashed())
        return false;
    return inIgnoreInvisibleFlag || !GetInvisibleFlag();
}

// ---------------------------------------------------------------------------
// Resource layout

char** VMethodList_resource::CreateNewMethodListResourceHandle()
{
    char** handle = nouvhandle(84, 0);
    if (handle != nullptr) {
        const int16_t mark = -1;
        std::memcpy(*handle, &mark, 2);
    }
    return handle;
}

// Converts in place to the current layout, returning 0 or an error code. inFormatVersion decides
// which flag bits have a meaning: with version 15 and flags 0x19, the method is invisible, not
// allowed for web actions and trashed, while the exported bit would be ignored until version 16.
int16_t VMethodList_resource::ConvertTabProcV6Resource(char** ioHandle, int16_t inFormatVersion, bool)
{
    if (ioHandle == nullptr)
        return kPseudoRes_Failed;
    // The division drops an incomplete record at the end: 100 bytes give 2 records, and the last
    // 12 bytes are ignored.
    const int32_t count = GetHandleSize(ioHandle) / kV6RecordSize;
    // All records are decoded into this separate array first, because the resized handle is then
    // overwritten with a layout of another stride.
    std::vector<procrec> records(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char* v6 = reinterpret_cast<const unsigned char*>(*ioHandle) + i * kV6RecordSize;
        procrec& r = records[size_t(i)];
        std::memset(&r, 0, sizeof r);
        r.nameLength = std::min<uint8_t>(v6[0], 31);
        std::memcpy(r.name, v6 + 1, 31);
        // Version 6 stores the identifier and both passes in 16 bits; they are copied out
        // bytewise, then widened on assignment to the record.
        int16_t id, modif, code;
        std::memcpy(&id, v6 + 32, 2);
        std::memcpy(&modif, v6 + 38, 2);
        std::memcpy(&code, v6 + 40, 2);
        r.id = id;
        r.modifPass = modif;
        r.codePass = code;
        const uint8_t flags = v6[34];
        r.invisible = (flags & 0x01) != 0;
        r.webService = (flags & 0x02) != 0;
        r.publishedWSDL = (flags & 0x04) != 0;
        r.actionAllowed = (flags & 0x08) == 0;   // the bit set means NOT callable through web actions
        r.trashed = inFormatVersion > 14 && (flags & 0x10) != 0;
        r.exported = inFormatVersion > 15 && (flags & 0x40) != 0;
    }
    // On failure the error goes back before anything is written to the handle.
    const int16_t err = sethsize(ioHandle, count * kRecordSize + kResourceHeaderSize);
    if (err != 0)
        return err;
    // Clearing the whole header first gives the two bytes between mark and count a defined value
    // of zero.
    std::memset(*ioHandle, 0, size_t(kResourceHeaderSize));
    const int16_t mark = -1;
    std::memcpy(*ioHandle, &mark, 2);
    mlist_SetCount(ioHandle, count);
    if (count > 0)
        std::memcpy(*ioHandle + kResourceHeaderSize, records.data(), size_t(count) * kRecordSize);
    return 0;
}

// Swaps header and records in place, in either direction. inFromOtherOrder tells whether the data
// starts in the foreign order, which matters only for finding the count. Data shorter than a
// header is left untouched.
void VMethodList_resource::ByteSwapResource(void* ioData, int32_t inSize, bool inFromOtherOrder)
{
    if (ioData == nullptr || inSize < kResourceHeaderSize)
        return;
    char* bytes = static_cast<char*>(ioData);
    int32_t count = 0;
    // Data in native order must give up its count before the swap; foreign data only after it. On
    // a little-endian machine a foreign count of 3 would read here as 50331648.
    std::memcpy(&count, bytes + 4, 4);
    mlist_Swap<int16_t>(bytes);
    mlist_Swap<int16_t>(bytes + 2);
    mlist_Swap<int32_t>(bytes + 4);
    if (inFromOtherOrder)
        std::memcpy(&count, bytes + 4, 4);
    // Hostile sizes: never walk past the data given.
    if (count < 0 || int64_t(count) * kRecordSize + kResourceHeaderSize > inSize)
        count = (inSize - kResourceHeaderSize) / kRecordSize;
    // Only the multi-byte fields are swapped: three of 32 bits at offsets 32, 36 and 40, and one
    // of 16 bits at 54. The name and the one-byte flags have no byte order. A new multi-byte field
    // in procrec needs its own line here.
    for (int32_t i = 0; i < count; ++i) {
        char* r = bytes + kResourceHeaderSize + i * kRecordSize;
        mlist_Swap<int32_t>(r + 32);
        mlist_Swap<int32_t>(r + 36);
        mlist_Swap<int32_t>(r + 40);
        mlist_Swap<int16_t>(r + 54);
    }
}

// ---------------------------------------------------------------------------
// Loading

VMethodList_resource::VMethodList_resource(V8ZDatabase* inDatabase, bool inEditable, CPseudoResContainer* inContainer,
                                           char** inHandle, int32_t inResourceID)
    : VMethodList(inDatabase, inEditable), fContainer(inContainer), fHandle(inHandle), fResourceID(inResourceID)
{
}

VMethodList_resource::~VMethodList_resource()
{
    if (fContainer == nullptr)
        effhandle(fHandle);   // a list without container owns its handle
}

// Returns null without a container, when the resource can't be had, or when its contents are
// malformed. The list works directly on the handle the container gave, so edits change that handle
// and _Save passes it back for writing.
VMethodList_resource* VMethodList_resource::LoadProjectMethodList(V8ZDatabase* inDatabase,
                                                                  CPseudoResContainer* inContainer,
                                                                  int32_t inResourceID)
{
    if (inContainer == nullptr)
        return nullptr;
    int16_t error = 0;
    char** handle = inContainer->GetRes(kMethodListResourceType, inResourceID, &error);
    if (handle == nullptr)
        return nullptr;
    // A resource of size zero counts as a new, empty list: it gets a header here, since the layout
    // check below would otherwise refuse it.
    if (GetHandleSize(handle) == 0) {
        if (sethsize(handle, 84, 0) != 0)
            return nullptr;
        const int16_t mark = -1;
        std::memcpy(*handle, &mark, 2);
        mlist_SetCount(handle, 0);
    }
    if (!mlist_IsWellFormed(handle))
        return nullptr;
    auto* list = new VMethodList_resource(inDatabase, true, inContainer, handle, inResourceID);
    // Remembering the stamp of what was just read lets Reload skip the reading until the stamp
    // moves.
    uint32_t stamp = 0;
    if (inContainer->GetResStamp(kMethodListResourceType, inResourceID, stamp) == kPseudoRes_OK)
        list->fResourceStamp = stamp;
    return list;
}

// Gives a read-only list that belongs to no container: edits are refused, saving does nothing and
// the list owns its handle. The conversion rewrites its input, so it runs on a copy and the
// caller's resource stays as it was. A null resource gives an empty list.
VMethodList_resource* VMethodList_resource::LoadDial8ZProjectMethodList(V8ZDatabase* inDatabase, char** inV6Resource)
{
    char** copy = nullptr;
    if (inV6Resource != nullptr) {
        if (handletohandle(inV6Resource, &copy) != 0 || ConvertTabProcV6Resource(copy, 15, false) != 0)
            effhandle(&copy);
    }
    if (copy == nullptr)
        copy = CreateNewMethodListResourceHandle();
    if (copy == nullptr)
        return nullptr;
    return new VMethodList_resource(inDatabase, false, nullptr, copy, 0);
}

// ---------------------------------------------------------------------------
// Indexes

procrec* VMethodList_resource::_Records() const { return reinterpret_cast<procrec*>(*fHandle + kResourceHeaderSize); }

int32_t VMethodList_resource::GetCount() const
{
    return fHandle != nullptr ? mlist_Count(fHandle) : 0;
}

void VMethodList_resource::_ClearIndexes() const
{
    fIDIndex.clear();
    fNameIndex.clear();
}

// Returns a pointer into the handle's block, or null. Resizing or reloading the handle can move
// that block, so look the record up after _BeginEdition and don't keep the pointer across either.
procrec* VMethodList_resource::_Find(int32_t inID) const
{
    const int32_t count = GetCount();
    // A size that differs from the record count is the sole sign of a stale index. An edit that
    // changes an identifier while the count stays the same must therefore clear the index itself,
    // as RepairMethod does.
    if (int32_t(fIDIndex.size()) != count) {
        fIDIndex.clear();
        for (int32_t i = 0; i < count; ++i)
            fIDIndex.emplace(_Records()[i].id, i + 1);   // the first record wins
    }
    auto it = fIDIndex.find(inID);
    return it == fIDIndex.end() ? nullptr : &_Records()[it->second - 1];
}

VString VMethodList_resource::_GetName(const procrec& inRecord)
{
    return VString(inRecord.name, VSize(std::min<int>(inRecord.nameLength, 31)), VTC_MacOSAnsi);
}

// Stores at most 31 bytes in the Mac encoding, so a plain name of 40 letters keeps its first 31.
// Read the name back with _GetName when the stored form matters.
void VMethodList_resource::_SetName(procrec& ioRecord, const VString& inName)
{
    std::string bytes;
    (void)inName.ToBlock(bytes, VTC_MacOSAnsi, false);
    if (bytes.size() > 31)
        bytes.resize(31);
    // Zeroing the field first leaves no tail of a longer former name behind the new one.
    std::memset(ioRecord.name, 0, sizeof ioRecord.name);
    std::memcpy(ioRecord.name, bytes.data(), bytes.size());
    ioRecord.nameLength = uint8_t(bytes.size());
}

// Returns the 1-based record position, or 0 when no name matches. The index itself holds 0-based
// positions, hence the added one at the end.
int32_t VMethodList_resource::_FindByNameUsingIndex(const VString& inName) const
{
    const int32_t count = GetCount();
    // Renaming leaves the count unchanged and would go unnoticed here, so SetMethodName empties
    // the index.
    if (int32_t(fNameIndex.size()) != count || fCollationStamp != mlist_CollatorStamp()) {
        fNameIndex.resize(size_t(count));
        // Names are decoded once up front, sparing the sort a conversion at each comparison.
        std::vector<VString> names(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            fNameIndex[size_t(i)] = i;
            names[size_t(i)] = _GetName(_Records()[i]);
        }
        // The stable sort keeps records with equal names in list order, so the binary search lands
        // on the first of them.
        std::stable_sort(fNameIndex.begin(), fNameIndex.end(), [&names](int32_t a, int32_t b) {
            return names[size_t(a)].CompareToString(names[size_t(b)], false) == CR_SMALLER;
        });
        fCollationStamp = mlist_CollatorStamp();
    }
    auto it = std::lower_bound(fNameIndex.begin(), fNameIndex.end(), inName, [this](int32_t a, const VString& name) {
        return _GetName(_Records()[a]).CompareToString(name, false) == CR_SMALLER;
    });
    // The lower bound is only the first name not smaller than the one asked for; equality still
    // has to be checked.
    if (it == fNameIndex.end() || !_GetName(_Records()[*it]).EqualToString(inName, false))
        return 0;
    return *it + 1;
}

// ---------------------------------------------------------------------------
// Queries

VMethodInfo* VMethodList_resource::RetainMethodInfo(int32_t inID) const
{
    procrec* record = _Find(inID);
    return record != nullptr ? new VMethodInfo_resource(const_cast<VMethodList_resource*>(this), *record) : nullptr;
}

VMethodInfo* VMethodList_resource::RetainMethodInfo(const VString& inName) const
{
    const int32_t n = _FindByNameUsingIndex(inName);
    return n > 0 ? RetainNthMethodInfo(n) : nullptr;
}

// Returns 0 for an unknown name, which is why AddMethod refuses 0 as an identifier.
int32_t VMethodList_resource::GetMethodIDFromName(const VString& inName) const
{
    const int32_t n = _FindByNameUsingIndex(inName);
    return n > 0 ? _Records()[n - 1].id : 0;
}

bool VMethodList_resource::GetMethodName(int32_t inID, VString& outName) const
{
    procrec* record = _Find(inID);
    if (record == nullptr) {
        outName.Clear();
        return false;
    }
    outName = _GetName(*record);
    return true;
}

// inN counts from 1; a position outside the list gives null. The new info is the caller's to
// release.
VMethodInfo* VMethodList_resource::RetainNthMethodInfo(int32_t inN) const
{
    if (inN < 1 || inN > GetCount())
        return nullptr;
    return new VMethodInfo_resource(const_cast<VMethodList_resource*>(this), _Records()[inN - 1]);
}

// Searches from ioN onwards, that position included, and leaves ioN on the method found. To go on,
// the caller adds one before the next call; at the end ioN is one past the count and the result is
// null.
VMethodInfo* VMethodList_resource::RetainExportedMethodInfo(int32_t& ioN) const
{
    if (ioN < 1)
        ioN = 1;
    for (; ioN <= GetCount(); ++ioN)
        if (_Records()[ioN - 1].exported != 0)
            return RetainNthMethodInfo(ioN);
    return nullptr;
}

bool VMethodList_resource::HasAtLeastOneExportedMethod() const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (_Records()[i].exported != 0 && _Records()[i].trashed == 0)
            return true;
    return false;
}

void VMethodList_resource::GetRemoteMethods(std::vector<int32_t>& outIDs) const
{
    outIDs.clear();
    for (int32_t i = 0; i < GetCount(); ++i)
        if (_Records()[i].remote != 0)
            outIDs.push_back(_Records()[i].id);
}

// Table 0 selects methods of all tables. With inTable 3, a method is given only if its mode is not
// 0 and its table is 3. The infos are new objects the caller must release; clearing the vector
// releases none it held before.
void VMethodList_resource::GetRESTMethods(int16_t inTable, std::vector<VMethodInfo*>& outInfos) const
{
    outInfos.clear();
    for (int32_t i = 0; i < GetCount(); ++i) {
        const procrec& r = _Records()[i];
        if (r.trashed != 0 || r.restMode == 0 || (inTable != 0 && r.restTable != inTable))
            continue;
        outInfos.push_back(RetainNthMethodInfo(i + 1));
    }
}

void VMethodList_resource::GetCompilerMethods(std::vector<int32_t>& outIDs) const
{
    outIDs.clear();
    for (int32_t i = 0; i < GetCount(); ++i)
        if (mrepo::MatchesWildcard(_GetName(_Records()[i]), VString("Compiler_@")))
            outIDs.push_back(_Records()[i].id);
}

// ---------------------------------------------------------------------------
// Edits

bool VMethodList_resource::Reload()
{
    // A list without container has no stored version to follow, so it never reloads.
    if (fContainer == nullptr)
        return false;
    uint32_t stamp = 0;
    if (fContainer->GetResStamp(kMethodListResourceType, fResourceID, stamp) != kPseudoRes_OK ||
        stamp == fResourceStamp)
        return false;
    fResourceStamp = stamp;
    // Both indexes go explicitly, since the reloaded list may have the same count with other
    // methods in it.
    _ClearIndexes();
    (void)fContainer->ReloadRes(fHandle);
    return true;
}

// Every caller must pass this gate before looking up a record: it reloads a list changed in the
// container, so that the edit applies to current contents, and positions or pointers obtained
// earlier may no longer fit. False means a read-only list, no database or a malformed handle.
bool VMethodList_resource::_BeginEdition(V8ZUserLock*)
{
    // The project method list lock of the user lock manager is taken here
    // once that manager exists.
    if (!fEditable || fDatabase == nullptr)
        return false;
    (void)Reload();
    return mlist_IsWellFormed(fHandle);
}

// The outcome of the write is left in erreure, as nothing is returned.
void VMethodList_resource::_Save()
{
    if (fContainer != nullptr)
        erreure = fContainer->WriteResource(fHandle);
}

// The code resource carries the same identifier as the method; its name is blanked there when the
// method's name or attributes change.
void VMethodList_resource::_ClearCodeName(int32_t inID)
{
    if (fContainer != nullptr)
        erreure = fContainer->SetResName(kMethodCodeResourceType, inID, VString());
}

namespace {
// Null until SetAttributesConverter is called. Until then, AddMethod and SetMethodAttributes
// refuse their work, while the variants taking a procrec need no converter.
std::atomic<VLegacyAttributesConverter> sAttributesConverter{nullptr};
}   // namespace

void VMethodList_resource::SetAttributesConverter(VLegacyAttributesConverter inConverter)
{
    sAttributesConverter.store(inConverter);
}

bool VMethodList_resource::AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes,
                                     V8ZUserLock* inLock)
{
    const VLegacyAttributesConverter convert = sAttributesConverter.load();
    if (convert == nullptr || inID == 0 || inName.IsEmpty() || GetMethodIDFromName(inName) != 0)
        return false;
    procrec record;
    std::memset(&record, 0, sizeof record);
    _SetName(record, inName);
    // Null attributes are accepted: the record then keeps zeros in everything but name and
    // identifier.
    record.id = inID;
    if (inAttributes != nullptr && convert(inAttributes, fDatabase, record, true) != 0)
        return false;
    return AddMethodWithLegacyInfo(inID, record, inLock);
}

bool VMethodList_resource::SetMethodAttributes(int32_t inID, VJSONObject* inAttributes, V8ZUserLock* inLock)
{
    const VLegacyAttributesConverter convert = sAttributesConverter.load();
    if (convert == nullptr || inAttributes == nullptr || !_BeginEdition(inLock))
        return false;
    const procrec* stored = _Find(inID);
    if (stored == nullptr)
        return false;
    // The converter works on a copy that starts from the stored values. A failed conversion leaves
    // the list unchanged, and the copy stays valid when SetMethodLegacyInfo passes the editing
    // gate again and possibly reloads the handle.
    procrec record = *stored;
    if (convert(inAttributes, fDatabase, record, true) != 0)
        return false;
    return SetMethodLegacyInfo(inID, record, inLock);
}

bool VMethodList_resource::AddMethodWithLegacyInfo(int32_t inID, const procrec& inRecord, V8ZUserLock* inLock)
{
    if (!_BeginEdition(inLock))
        return false;
    const int32_t count = GetCount();
    // The handle grows before the count does, so a failed allocation leaves the old list intact.
    if (sethsize(fHandle, (count + 1) * kRecordSize + kResourceHeaderSize) != 0)
        return false;   // erreure holds the memory error
    procrec record = inRecord;
    record.id = inID;
    // _Records is called afresh here because the resize may have moved the block.
    std::memcpy(_Records() + count, &record, sizeof record);
    mlist_SetCount(fHandle, count + 1);
    _ClearIndexes();
    _Save();
    return true;
}

// Returns the name really used, which can differ from inBase when that one is taken, or an empty
// string if the method could not be added.
VString VMethodList_resource::AddMethodUnderFreeName(int32_t inID, const VString& inBase)
{
    const VString name = VFormList_resource::FirstFreeLegacyName(
        inBase, [this](const VString& inName) { return GetMethodIDFromName(inName) != 0; });
    procrec record;
    std::memset(&record, 0, sizeof record);
    // A form record is used just to encode the name: its field starts with a length byte, followed
    // by the characters, and the two parts are copied to the separate fields of procrec.
    rform probe;
    VFormList_resource::SetLegacyName(probe, name);
    record.nameLength = probe.name[0];
    std::memcpy(record.name, probe.name + 1, sizeof record.name);
    record.id = inID;
    return AddMethodWithLegacyInfo(inID, record, nullptr) ? name : VString();
}

// Replaces the attributes only. The identifier and name in inRecord are ignored in favour of the
// stored ones, so renaming has to go through SetMethodName.
bool VMethodList_resource::SetMethodLegacyInfo(int32_t inID, const procrec& inRecord, V8ZUserLock* inLock)
{
    if (!_BeginEdition(inLock))
        return false;
    procrec* stored = _Find(inID);
    if (stored == nullptr)
        return false;
    procrec record = inRecord;
    record.id = stored->id;
    record.nameLength = std::min<uint8_t>(stored->nameLength, 31);
    std::memcpy(record.name, stored->name, sizeof record.name);
    *stored = record;
    _ClearCodeName(inID);
    fNameIndex.clear();
    _Save();
    methodroots_AttributesChanged(GetDatabase(), inID);
    return true;
}

bool VMethodList_resource::SetMethodName(int32_t inID, const VString& inName, V8ZUserLock* inLock)
{
    if (!_BeginEdition(inLock))
        return false;
    procrec* record = _Find(inID);
    // The new name can change the sorted order without changing the count. The identifier index
    // stays valid, as no record moves.
    fNameIndex.clear();
    if (record == nullptr)
        return false;
    // The old name must be read before it is overwritten, since methodroots_Renamed needs it after
    // the save.
    const VString oldName = _GetName(*record);
    _SetName(*record, inName);
    _ClearCodeName(inID);
    _Save();
    methodroots_Renamed(GetDatabase(), inID, oldName);
    return true;
}

bool VMethodList_resource::SetMethodTrashed(int32_t inID, const VString& inName, bool, V8ZUserLock* inLock)
{
    // The trash state follows the name: a name in parentheses is trashed.
    if (!SetMethodName(inID, inName, inLock))
        return false;
    UpdateTrashedBits();
    return true;
}

// Recomputes the bit of every record from its name, not just that of the method last renamed. Only
// the opening parenthesis is tested: "(Old)" is trashed, and an empty name is not.
void VMethodList_resource::UpdateTrashedBits()
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        procrec& r = _Records()[i];
        r.trashed = r.nameLength > 0 && r.name[0] == '(';
    }
    _Save();
}

bool VMethodList_resource::Remove(int32_t inID, V8ZUserLock* inLock)
{
    if (!_BeginEdition(inLock))
        return false;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (_Records()[i].id != inID)
            continue;
        const VString oldName = _GetName(_Records()[i]);
        // Closes the gap by moving the later records down: removing the second of 5 moves 3
        // records. memmove is required because source and destination overlap.
        std::memmove(_Records() + i, _Records() + i + 1, size_t(count - i - 1) * kRecordSize);
        // Lowering the count before shrinking keeps the list well formed even if the resize does
        // not succeed.
        mlist_SetCount(fHandle, count - 1);
        (void)sethsize(fHandle, (count - 1) * kRecordSize + kResourceHeaderSize);
        _ClearIndexes();
        _Save();
        methodroots_Renamed(GetDatabase(), inID, oldName);
        return true;
    }
    return false;
}

// Sets one flag on the methods whose names match inPattern. Identifiers are appended to outIDs
// without clearing it, and only for methods whose flag really changed. True means the list could
// be edited, not that something changed.
bool VMethodList_resource::ApplyFlagsToAllMethodsStartingWith(int32_t inFlag, bool inValue, const VString& inPattern,
                                                              std::vector<int32_t>* outIDs)
{
    if (!_BeginEdition(nullptr))
        return false;
    // The offset of the byte each flag selects.
    static const int kOffsets[] = {0, 44, 47, 45, 46, 50, 48, 51, 52};
    // Flags run from 1 to 8 and index the table directly; its entry 0 is filler. Any other value
    // is accepted without effect.
    if (inFlag < 1 || inFlag > 8)
        return true;
    std::string legacy;
    (void)inPattern.ToBlock(legacy, VTC_MacOSAnsi, false);
    if (legacy.size() > 255)
        legacy.resize(255);
    // Passing the pattern through the Mac encoding gives it the same character losses as the
    // stored names it is compared with.
    const VString pattern(legacy.data(), VSize(legacy.size()), VTC_MacOSAnsi);
    bool changed = false;
    for (int32_t i = 0; i < GetCount(); ++i) {
        procrec& r = _Records()[i];
        if (!mrepo::MatchesWildcard(_GetName(r), pattern))
            continue;
        // Addresses the flag as a byte offset within the record: flag 3 selects the byte at 45.
        // The table depends on the layout of procrec and must follow any change to it.
        uint8_t& byte = reinterpret_cast<uint8_t*>(&r)[kOffsets[inFlag]];
        if (byte == uint8_t(inValue))
            continue;
        byte = uint8_t(inValue);
        changed = true;
        if (outIDs != nullptr)
            outIDs->push_back(r.id);
        _ClearCodeName(r.id);
    }
    if (changed)
        _Save();
    return true;
}

// Resets mode and table together; with mode 0, GetRESTMethods no longer gives the method for any
// table.
bool VMethodList_resource::ClearRESTForTable(int16_t inTable)
{
    bool changed = false;
    for (int32_t i = 0; i < GetCount(); ++i) {
        procrec& r = _Records()[i];
        if (r.restTable != inTable)
            continue;
        r.restMode = 0;
        r.restTable = 0;
        changed = true;
    }
    if (changed)
        _Save();
    return false;
}

// ---------------------------------------------------------------------------
// Repairs

int16_t VMethodList_resource::GetMethodSizeByIndex(int32_t inN, int32_t& outSize) const
{
    // Tells an empty method from a missing one: the result is 0 with size 0 when the code resource
    // exists but is empty, kPseudoRes_NotFound when there is none, and -1 for a bad position or a
    // list without container.
    outSize = 0;
    if (inN < 1 || inN > GetCount() || fContainer == nullptr)
        return -1;
    const int32_t id = _Records()[inN - 1].id;
    if (!fContainer->FindID(kMethodCodeResourceType, id))
        return kPseudoRes_NotFound;
    outSize = std::max<int32_t>(fContainer->GetResSize(kMethodCodeResourceType, id), 0);
    return 0;
}

// Writes a comment as the code of a method whose code resource exists but is empty; the identifier
// stays. Methods with code, or with no code resource at all, are refused.
bool VMethodList_resource::RepairEmptyMethod(int32_t inN)
{
    auto* repository =
        fDatabase != nullptr ? dynamic_cast<V8ZRepository_resource*>(fDatabase->GetRepository()) : nullptr;
    int32_t size = -1;
    // The editing gate comes before the size check, so that inN is judged against the reloaded
    // list.
    if (repository == nullptr || !_BeginEdition(nullptr) || GetMethodSizeByIndex(inN, size) != 0 || size != 0)
        return false;
    return repository->WriteCommentMethod(_Records()[inN - 1].id, VString(kRepairedMethodComment)) == 0;
}

// Gives the record at inN freshly created code under a new identifier, while its name and
// attributes stay. Anything that refers to the former identifier needs outNewID, which is 0 on
// failure.
bool VMethodList_resource::RepairMethod(int32_t inN, int32_t& outNewID)
{
    outNewID = 0;
    auto* repository =
        fDatabase != nullptr ? dynamic_cast<V8ZRepository_resource*>(fDatabase->GetRepository()) : nullptr;
    if (repository == nullptr || !_BeginEdition(nullptr) || inN < 1 || inN > GetCount())
        return false;
    int32_t id = 0;
    if (repository->CreateCommentMethod(VString(kRepairedMethodComment), id) != 0 || id == 0)
        return false;
    // The count is unchanged, so _Find would keep using the old identifier if the indexes were not
    // cleared next.
    _Records()[inN - 1].id = id;
    _ClearIndexes();
    _Save();
    outNewID = id;
    return true;
}

}  // namespace ovak
