// The choice lists of a database: the directory and its change stamp, the
// plain in-memory store, a project's lists file (VEnumManager_json) and a
// binary database's resource store (VEnumManager_resource), with the
// design lock every change is made under.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/detail/VDesignFileLock.h"
#include "designlists/VDesignLists.h"
#include "designlists/VModalDelegate.h"
#include "methods/detail/MethodFileSupport.h"
#include "platform/core/VBlob.h"
#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResContainer.h"
#include "values/VTree.h"
#include "values/VTreeBytes.h"

namespace ovak {

namespace {

// These keys are the stored form of a directory entry. A loaded entry that lacks the number or the
// name is dropped, so changing a key would make the directories already written read as empty.
const VValueBag::StKey kEnumID("ID");
const VValueBag::StKey kEnumName("Name");
const VValueBag::StKey kEnumElement("Enum");

// Every array or object of a lists file is a list; other values are kept
// in the file but are not lists.
bool IsListValue(const VJSONValue& inValue) { return inValue.IsArray() || inValue.IsObject(); }

// The resource of the store (an empty one reads as no bytes); false when
// the store has none.
bool ReadEnumResource(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, VBlobWithPtr& outData)
{
    bool swap = false;
    const int16_t err = inStore->GetResBlob(inType, inID, false, outData, &swap);
    // A resource that exists without data counts as read, so callers test the size themselves.
    // _Load takes zero bytes to mean that there are no lists yet.
    return err == 0 || err == kPseudoRes_NoData;
}

}   // namespace

// ---- directory entries

void VEnumInfo::SaveToBag(VValueBag& ioBag) const
{
    (void)ioBag.SetLong(kEnumID, fNumber);
    (void)ioBag.SetString(kEnumName, fName);
}

// Both the number and the name must be present, or the result is null. The new object belongs to
// the caller, which adopts it.
VEnumInfo* VEnumInfo::_CreateFromBag(const VValueBag* inBag)
{
    int32_t number = 0;
    VString name;
    if (inBag == nullptr || !inBag->GetLong(kEnumID, number) || !inBag->GetString(kEnumName, name))
        return nullptr;
    return new VEnumInfo(number, name);
}

// ---- the directory and the plain store

VEnumInfo* VEnumManager::Find(int inNumber) const
{
    auto found = fDirectory.find(inNumber);
    if (found == fDirectory.end())
        return nullptr;
    // The caller receives a reference of its own and must release it, so the entry outlives a
    // later rename or delete in the directory.
    found->second->Retain();
    return found->second.Get();
}

bool VEnumManager::FindByID(int inNumber, VString& outName) const
{
    // Cleared before the lookup, so a miss leaves an empty name and not whatever the caller had in
    // it.
    outName.Clear();
    auto found = fDirectory.find(inNumber);
    if (found == fDirectory.end())
        return false;
    outName = found->second->GetName();
    return true;
}

// Walks the whole directory, since it is keyed by number and not by name. A miss sets the number
// to 0; outNumber may be null when only the existence of the name matters.
bool VEnumManager::FindByName(const VString& inName, int* outNumber) const
{
    if (outNumber != nullptr)
        *outNumber = 0;
    for (const auto& [number, info] : fDirectory)
        if (info->GetName().EqualToString(inName, false)) {
            if (outNumber != nullptr)
                *outNumber = number;
            return true;
        }
    return false;
}

// Appends to the vector without emptying it, so numbers the caller already collected stay in
// front.
void VEnumManager::GetIDs(std::vector<int>& ioNumbers) const
{
    for (const auto& entry : fDirectory)
        ioNumbers.push_back(entry.first);
}

std::vector<std::pair<int, VString>> VEnumManager::GetLists() const
{
    std::vector<std::pair<int, VString>> lists;
    for (const auto& [number, info] : fDirectory)
        lists.emplace_back(number, info->GetName());
    return lists;
}

// Enters the list or replaces the entry its number already has, which is how the Rename methods
// change a name. The map holds its own reference, so callers may pass the pointer of a temporary
// that goes at the end of the statement. The content of the list is not touched.
void VEnumManager::_AddToMap(VEnumInfo* inInfo)
{
    if (OVAK_NEVER(inInfo == nullptr))
        return;
    fDirectory[inInfo->GetNumber()] = VRefPtr<VEnumInfo>(inInfo);
}

// Sets the entry and the content together under one number. The tree is copied, so the caller
// keeps its own and may go on changing it. Takes no lock and does not move the change stamp;
// SaveByName does both around it.
void VEnumManager::SetList(int inNumber, const VString& inName, const VTree& inList)
{
    _AddToMap(AdoptRef(new VEnumInfo(inNumber, inName)).Get());
    fContents[inNumber] = AdoptRef(new VTree(inList, inList.GetDatabase()));
}

// Enters a list by name only. Content stored earlier under the number is erased, so
// CreateVTreeFromEnum gives null for it and not the tree of a former list.
void VEnumManager::SetEntry(int inNumber, const VString& inName)
{
    _AddToMap(AdoptRef(new VEnumInfo(inNumber, inName)).Get());
    fContents.erase(inNumber);
}

// Every locked change starts here. Without a database or a lock manager there is nobody to
// exclude: the result is true and outHeld stays null. Otherwise the result is true only when the
// lock was had. Callers keep outHeld in a local variable, so their reference to the lock lasts
// until they return, on each path.
bool VEnumManager::_BeginChange(V8ZUserLock* inLock, VRefPtr<V8ZUserLock>& outHeld) const
{
    outHeld = nullptr;
    V8ZUserLockManager* locks = fDatabase != nullptr ? fDatabase->GetUserLockManager() : nullptr;
    if (locks == nullptr)
        return true;
    outHeld = AdoptRef(locks->AcquireEnumerations(V8ZUserLockManager::kLockOption_Retry, inLock));
    return bool(outHeld);
}

// Null means that the lock was not had, but also that there is no lock manager, a case in which
// _BeginChange lets changes through. The reference passes to the caller, which can hand the lock
// to the change methods as inLock.
V8ZUserLock* VEnumManager::Lock(const VWindow& /*inWindow*/, V8ZUserLock* inLock)
{
    V8ZUserLockManager* locks = fDatabase != nullptr ? fDatabase->GetUserLockManager() : nullptr;
    return locks != nullptr ? locks->AcquireEnumerations(V8ZUserLockManager::kLockOption_AskUser, inLock) : nullptr;
}

// The number is looked up before the lock is asked for, so deleting an unknown list never waits
// for another user.
bool VEnumManager::Delete(int inNumber, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> held;
    if (fDirectory.count(inNumber) == 0 || !_BeginChange(inLock, held))
        return false;
    fDirectory.erase(inNumber);
    fContents.erase(inNumber);
    _Touch();
    return true;
}

// The result is 0 even when the list is null or the lock could not be had; only outNumber, left at
// -1, tells that nothing was saved. A known name keeps its number and has its content replaced,
// while a new name takes the next number.
int32_t VEnumManager::SaveByName(const VTree* inList, const VString& inName, V8ZUserLock* inLock, int* outNumber)
{
    if (outNumber != nullptr)
        *outNumber = -1;
    VRefPtr<V8ZUserLock> held;
    if (inList == nullptr || !_BeginChange(inLock, held))
        return 0;
    int number = 0;
    if (!FindByName(inName, &number))
        number = _NextNumber();
    SetList(number, inName, *inList);
    _Touch();
    if (outNumber != nullptr)
        *outNumber = number;
    return 0;
}

// Replaces the content of a list that exists and never creates one. The result is 0 in every case,
// so it does not tell whether anything was stored.
int32_t VEnumManager::SaveByID(const VTree* inList, int inNumber, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> held;
    auto found = fDirectory.find(inNumber);
    if (inList == nullptr || found == fDirectory.end() || !_BeginChange(inLock, held))
        return 0;
    fContents[inNumber] = AdoptRef(new VTree(*inList, inList->GetDatabase()));
    _Touch();
    return 0;
}

bool VEnumManager::Rename(int inNumber, const VString& inName, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> held;
    if (fDirectory.count(inNumber) == 0 || !_BeginChange(inLock, held))
        return false;
    // Content is kept by number, so replacing the entry is enough: the tree stays where it is.
    _AddToMap(AdoptRef(new VEnumInfo(inNumber, inName)).Get());
    _Touch();
    return true;
}

// Gives a copy that the caller owns. Null when the number is unknown or has an entry without
// content, as SetEntry leaves it.
VTree* VEnumManager::CreateVTreeFromEnum(int inNumber) const
{
    auto found = fContents.find(inNumber);
    if (found == fContents.end() || !found->second)
        return nullptr;
    return new VTree(*found->second, found->second->GetDatabase());
}

// The numbers are copied once and the manager is released at the end of the constructor, so lists
// added or deleted later do not disturb the iteration. A list may therefore be gone by the time
// its number is used.
VEnumIterator::VEnumIterator(V8ZDatabase* inDatabase)
{
    VRefPtr<VEnumManager> lists = AdoptRef(VEnumManager::RetainManager(inDatabase));
    if (lists)
        lists->GetIDs(fNumbers);
}

// ---- a project's lists file

VEnumManager_json::VEnumManager_json(V8ZDatabase* inDatabase, const VFile* inFile, const VEnumManager_json* inPrevious)
    : VEnumManager(inDatabase), fPrompt(new VModalDelegate)
{
    // The manager keeps a reference to the file until its destructor. With no file given,
    // _RetainFile asks the project each time instead.
    if (inFile != nullptr) {
        fFile = const_cast<VFile*>(inFile);
        fFile->Retain();
    }
    // A manager made again (the file changed) keeps the numbers the names
    // had, and never gives a number twice.
    if (inPrevious != nullptr) {
        // This must come before Reload, which takes the names and the counter as its starting
        // point. With "Colors" known as 3 and the counter at 5, "Colors" is 3 again and the first
        // unknown name becomes 6.
        for (const auto& [number, name] : inPrevious->GetLists())
            fNameNumbers[name.ToStdString()] = number;
        fCounter = inPrevious->fCounter;
    }
    (void)Reload();
}

VEnumManager_json::~VEnumManager_json()
{
    delete fPrompt;
    if (fFile != nullptr)
        fFile->Release();
}

// Each return hands over a reference, which callers adopt. Null when no file was given and there
// is no project to ask.
VFile* VEnumManager_json::_RetainFile() const
{
    if (fFile != nullptr) {
        fFile->Retain();
        return fFile;
    }
    const V8ZProject* project = GetDatabase() != nullptr ? GetDatabase()->GetProject() : nullptr;
    return project != nullptr ? project->RetainListsFile(eCheckNone) : nullptr;
}

// Reads the file again while lists keep their numbers, because users of a list may hold its number
// across the reload. A missing file is no failure: it gives an empty directory and true. False
// means that the file could not be read or is not an object at its top level.
bool VEnumManager_json::Reload()
{
    // The numbers of this load start from those of the last one (kept
    // across loads by name).
    std::map<std::string, int> previous = std::move(fNameNumbers);
    // The directory also knows lists added or renamed since the last load, and its numbers win
    // over the older ones. It has to be read before _Clear. After "A" (1) was renamed to "B", both
    // names map to 1 here.
    for (const auto& [number, name] : GetLists())
        previous[name.ToStdString()] = number;
    fNameNumbers.clear();
    _Clear();
    fContent = VJSONValue();
    bool read = true;
    VRefPtr<VFile> file = AdoptRef(_RetainFile());
    if (file && file->Exists()) {
        VJSONValue content;
        StErrorSilence silent;
        read = mrepo::ReadJSONFile(*file, content) && content.IsObject();
        if (read) {
            fContent = content;
            for (VJSONPropertyConstIterator it(fContent.GetObject()); it; ++it) {
                if (!IsListValue(it.GetValue()))
                    continue;
                // Names are matched exactly here, byte for byte, unlike FindByName, which leaves
                // the comparison to VString.
                const std::string key = it.GetName().ToStdString();
                if (fNameNumbers.count(key) != 0)
                    continue;
                // With "A" and "B" both known as 1 and the counter at 4, a file that lists "B" and
                // then "A" gives "B" 1 and "A" 5. The counter is not reset by a reload. A name
                // absent from one load is forgotten and counts as new if it returns later.
                auto known = previous.find(key);
                // A number given twice (a name renamed since, and its old
                // name back in the file) goes to the first name only.
                const int number = known != previous.end() && !_Has(known->second) ? known->second : ++fCounter;
                fNameNumbers[key] = number;
                _AddToMap(AdoptRef(new VEnumInfo(number, it.GetName())).Get());
            }
        }
        fPrompt->UpdateTimeStamp(file.Get());
    }
    // fContent is an object from here on, even after a missing or unreadable file. The save,
    // rename and delete methods use GetObject() without a test and depend on it.
    if (!fContent.IsObject())
        fContent = VJSONValue(AdoptRef(new VJSONObject).Get());
    return read;
}

bool VEnumManager_json::Save()
{
    VRefPtr<VFile> file = AdoptRef(_RetainFile());
    if (!file || !fPrompt->CanOverwriteFile(file.Get()))
        return false;
    // The whole object is written, not just the lists, so values of the file that are not lists
    // survive a save.
    const bool written = mrepo::WriteJSONFile(*file, fContent) == VE_OK;
    // The stamp is taken again after writing, so that the manager's own write is not mistaken for
    // a change made on disk by someone else.
    fPrompt->UpdateTimeStamp(file.Get());
    return written;
}

// The tests run from the general to the particular: a packed project is locked whatever its files
// say, then a missing file path, then the state of the file itself.
bool VEnumManager_json::IsLocked() const
{
    // A packed project's files are a copy that goes when it closes.
    const V8ZProject* packed = GetDatabase() != nullptr ? GetDatabase()->GetProject() : nullptr;
    if (packed != nullptr && packed->IsPacked())
        return true;
    VRefPtr<VFile> file = AdoptRef(_RetainFile());
    if (!file)
        return true;
    if (file->Exists())
        return IsDesignFileLocked(*file);
    // The file does not exist yet and the first save would create it, so the project decides.
    const V8ZProject* project = GetDatabase() != nullptr ? GetDatabase()->GetProject() : nullptr;
    return project == nullptr || !project->IsWritable();
}

bool VEnumManager_json::Unlock(const VWindow& /*inWindow*/, bool /*inFlag*/)
{
    VRefPtr<VFile> file = AdoptRef(_RetainFile());
    if (file && file->Exists()) {
        UnlockDesignFile(*file);
    }
    // Asked again and not assumed: unlocking the file does not help in a packed project, which
    // stays locked.
    return !IsLocked();
}

// As in the plain store, the result is 0 throughout and an outNumber of -1 tells that nothing was
// changed. The content goes into fContent under the name, then the whole file is written. The
// outcome of the write is not reported, so a number in outNumber means that the list is changed in
// memory.
int32_t VEnumManager_json::SaveByName(const VTree* inList, const VString& inName, V8ZUserLock* inLock, int* outNumber)
{
    if (outNumber != nullptr)
        *outNumber = -1;
    VRefPtr<V8ZUserLock> held;
    if (inList == nullptr || IsLocked() || !_BeginChange(inLock, held))
        return 0;
    int number = 0;
    if (!FindByName(inName, &number)) {
        // Taken from the counter that Reload also draws on, so a list saved here and one found in
        // the file later do not get the same number.
        number = ++fCounter;
        _AddToMap(AdoptRef(new VEnumInfo(number, inName)).Get());
    }
    VJSONValue value;
    inList->SaveToJSON(value);
    (void)fContent.GetObject()->SetProperty(inName, value);
    _Touch();
    (void)Save();
    if (outNumber != nullptr)
        *outNumber = number;
    return 0;
}

// The name is looked up first because the file knows lists by name only; the number exists just in
// the directory.
int32_t VEnumManager_json::SaveByID(const VTree* inList, int inNumber, V8ZUserLock* inLock)
{
    VString name;
    VRefPtr<V8ZUserLock> held;
    if (inList == nullptr || !FindByID(inNumber, name) || IsLocked() || !_BeginChange(inLock, held))
        return 0;
    VJSONValue value;
    inList->SaveToJSON(value);
    (void)fContent.GetObject()->SetProperty(name, value);
    _Touch();
    (void)Save();
    return 0;
}

bool VEnumManager_json::Rename(int inNumber, const VString& inName, V8ZUserLock* inLock)
{
    VString name;
    VRefPtr<V8ZUserLock> held;
    int other = 0;
    // In the file a list is its name: a name another list has would put
    // this list over that one's content.
    if (!FindByID(inNumber, name) || (FindByName(inName, &other) && other != inNumber) || IsLocked() ||
        !_BeginChange(inLock, held))
        return false;
    VJSONObject* content = fContent.GetObject();
    // The value is copied before its property is removed, and the removal comes before the new
    // property is set. In the opposite order, renaming a list to the name it already has would
    // delete its content.
    const VJSONValue value = content->GetProperty(name);
    (void)content->RemoveProperty(name);
    (void)content->SetProperty(inName, value);
    _AddToMap(AdoptRef(new VEnumInfo(inNumber, inName)).Get());
    _Touch();
    // The entry and the content are already changed in memory here, so false can also mean that
    // only the writing failed.
    return Save();
}

// True means that the list is gone from the directory and from fContent; whether the file could be
// written is not reported.
bool VEnumManager_json::Delete(int inNumber, V8ZUserLock* inLock)
{
    VString name;
    VRefPtr<V8ZUserLock> held;
    if (!FindByID(inNumber, name) || IsLocked() || !_BeginChange(inLock, held))
        return false;
    (void)fContent.GetObject()->RemoveProperty(name);
    _Forget(inNumber);
    _Touch();
    (void)Save();
    return true;
}

// Builds a new tree from the JSON value on each call, and the caller owns it. A known number gives
// a tree in any case: an empty one when the property is absent, a partial one with a logged
// warning when loading fails. Only an unknown number gives null.
VTree* VEnumManager_json::CreateVTreeFromEnum(int inNumber) const
{
    VString name;
    const VJSONObject* content = fContent.GetObject();
    if (content == nullptr || !FindByID(inNumber, name))
        return nullptr;
    VTree* list = new VTree(GetDatabase());
    VJSONValue value;
    if (content->GetProperty(name, value) && !list->LoadFromJSON(value))
        // Nested too deep: the levels above are kept.
        DesignLists_LogWarning("choice list nests deeper than 256 levels; it is damaged and its deeper levels "
                               "are not read",
                               name);
    return list;
}

// ---- a binary database's resource store

CPseudoResContainer* VEnumManager_resource::_Store() const
{
    // Null for a manager without a database, such as one made by CreateFromOldData. Loading then
    // finds no lists, and saving fails with kPseudoRes_Failed.
    return GetDatabase() != nullptr ? GetDatabase()->GetFirstResourceContainer() : nullptr;
}

// Null only when the directory resource holds bytes that are no bag. A database without a store or
// a directory gets an empty manager.
VEnumManager_resource* VEnumManager_resource::Create(V8ZDatabase* inDatabase)
{
    VRefPtr<VEnumManager_resource> manager = AdoptRef(new VEnumManager_resource(inDatabase));
    return manager->_Load() ? manager.Forget() : nullptr;
}

// Reads only the numbers and names; the content of a list is fetched when CreateVTreeFromEnum asks
// for it. The directory is emptied first, so it is also empty after a failure.
bool VEnumManager_resource::_Load()
{
    _Clear();
    CPseudoResContainer* store = _Store();
    VBlobWithPtr directory;
    if (store == nullptr || !ReadEnumResource(store, kDirectoryType, 0, directory) || directory.GetSize() == 0)
        return true;
    VValueBag bag;
    if (!bag.ReadFromBytes(directory.GetDataPtr(), directory.GetSize()))
        return false;
    // Null when the bag has no such element, which the loop condition covers. The array counts
    // from 1, and entries without a number or a name are skipped.
    const VBagArray* entries = bag.GetElements(kEnumElement);
    for (VIndex i = 1; entries != nullptr && i <= entries->GetCount(); ++i)
        if (VRefPtr<VEnumInfo> info = AdoptRef(VEnumInfo::_CreateFromBag(entries->GetNth(i))))
            _AddToMap(info.Get());
    return true;
}

bool VEnumManager_resource::Reload() { return _Load(); }

// Takes over numbers and names only, into a manager without a database. Null for an empty handle;
// a handle too short for the count gives a manager without lists.
VEnumManager_resource* VEnumManager_resource::CreateFromOldData(char** inHandle)
{
    if (inHandle == nullptr || *inHandle == nullptr)
        return nullptr;
    VRefPtr<VEnumManager_resource> manager = AdoptRef(new VEnumManager_resource(nullptr));
    const auto* bytes = reinterpret_cast<const uint8_t*>(*inHandle);
    const size_t size = size_t(std::max<int32_t>(GetHandleSize(inHandle), 0));
    if (size < 2)
        return manager.Forget();
    int16_t count = 0;
    std::memcpy(&count, bytes, sizeof count);
    // Only the whole records the handle holds are read, whatever the count
    // claims.
    const size_t room = size > kLegacyHeaderSize ? (size - kLegacyHeaderSize) / kLegacyRecordSize : 0;
    // A count of 10 in a handle with room for 3 records reads 3, and a negative count reads none.
    const size_t records = std::min(size_t(std::max<int16_t>(count, 0)), room);
    for (size_t i = 0; i < records; ++i) {
        const uint8_t* record = bytes + kLegacyHeaderSize + i * kLegacyRecordSize;
        // The name field is a length byte and 31 bytes, with the number right after it at offset
        // 32. A length byte of 200 is cut to 31, so the name does not run into the number.
        const int length = std::min<int>(record[0], 31);
        VString name;
        if (!MacStringToVString(record + 1, length, name))
            name.Clear();
        int16_t number = 0;
        // Copied bytewise, because the record need not be aligned for a 16-bit read.
        std::memcpy(&number, record + 32, sizeof number);
        manager->_AddToMap(AdoptRef(new VEnumInfo(number, name)).Get());
    }
    return manager.Forget();
}

// Adds to the elements the bag already has, so the caller must pass a fresh bag to get exactly
// this directory.
void VEnumManager_resource::SaveToBag(VValueBag& ioBag) const
{
    for (const auto& [number, name] : GetLists()) {
        VRefPtr<VValueBag> entry = AdoptRef(new VValueBag);
        VEnumInfo(number, name).SaveToBag(*entry);
        (void)ioBag.AddElement(kEnumElement, entry.Get());
    }
}

// An empty result means that the tree could not be written. Bytes of a half-written record are
// dropped, and the save methods refuse an empty result, so no partial list reaches the store.
std::vector<uint8_t> VEnumManager_resource::MakeListResource(const VTree& inList)
{
    std::vector<uint8_t> bytes;
    if (!AppendTreeRecord(inList, bytes))
        bytes.clear();
    return bytes;
}

VTree* VEnumManager_resource::CreateListFromResource(const void* inData, size_t inSize, V8ZDatabase* inDatabase)
{
    return ReadListResource(static_cast<const uint8_t*>(inData), inSize, inDatabase);
}

// Rewrites the whole directory as one resource, since a single entry cannot be stored on its own.
// The result is 0 when the store accepted it.
int32_t VEnumManager_resource::_WriteDirectory()
{
    CPseudoResContainer* store = _Store();
    if (store == nullptr)
        return kPseudoRes_Failed;
    VValueBag bag;
    SaveToBag(bag);
    std::vector<uint8_t> bytes;
    if (!bag.WriteToBytes(bytes))
        return kPseudoRes_Failed;
    return store->AddResData(bytes.data(), int32_t(bytes.size()), kDirectoryType, 0, nullptr, nullptr, true);
}

// Reads the store directly by number without looking at the directory, so it also finds content
// that has no entry.
VTree* VEnumManager_resource::CreateVTreeFromEnum(int inNumber) const
{
    CPseudoResContainer* store = _Store();
    VBlobWithPtr content;
    if (store == nullptr || !ReadEnumResource(store, kListType, inNumber, content))
        return nullptr;
    return CreateListFromResource(content.GetDataPtr(), content.GetSize(), GetDatabase());
}

// Unlike the plain store, this one reports errors: a null or unwritable list, a missing store and
// a failed write give a nonzero result. A lock that could not be had still gives 0, with outNumber
// at -1.
int32_t VEnumManager_resource::SaveByName(const VTree* inList, const VString& inName, V8ZUserLock* inLock,
                                          int* outNumber)
{
    if (outNumber != nullptr)
        *outNumber = -1;
    if (inList == nullptr)
        return kPseudoRes_Failed;
    const std::vector<uint8_t> bytes = MakeListResource(*inList);
    CPseudoResContainer* store = _Store();
    if (bytes.empty() || store == nullptr)
        return kPseudoRes_Failed;
    VRefPtr<V8ZUserLock> held;
    if (!_BeginChange(inLock, held))
        return 0;
    int number = 0;
    const bool known = FindByName(inName, &number);
    if (!known) {
        int16_t err = 0;
        number = store->UniqueID32(kListType, &err);
        if (err != 0)
            return err;
        // A number some directory entry already names (its resource gone)
        // is not taken again.
        while (_Has(number))
            ++number;
    }
    const int16_t err =
        store->AddResData(bytes.data(), int32_t(bytes.size()), kListType, number, nullptr, nullptr, true);
    // The content is written before the directory, so a failure here leaves no new entry that
    // names a list without content.
    if (err != 0)
        return err;
    if (!known) {
        _AddToMap(AdoptRef(new VEnumInfo(number, inName)).Get());
        const int32_t saved = _WriteDirectory();
        if (saved != 0)
            return saved;
    }
    _Touch();
    if (outNumber != nullptr)
        *outNumber = number;
    return 0;
}

// Only the content resource is replaced; number and name stay, so the directory is not written. An
// unknown number or a lock that was not had gives 0.
int32_t VEnumManager_resource::SaveByID(const VTree* inList, int inNumber, V8ZUserLock* inLock)
{
    if (inList == nullptr)
        return kPseudoRes_Failed;
    const std::vector<uint8_t> bytes = MakeListResource(*inList);
    CPseudoResContainer* store = _Store();
    if (bytes.empty() || store == nullptr)
        return kPseudoRes_Failed;
    VRefPtr<V8ZUserLock> held;
    if (!_Has(inNumber) || !_BeginChange(inLock, held))
        return 0;
    _Touch();
    return store->AddResData(bytes.data(), int32_t(bytes.size()), kListType, inNumber, nullptr, nullptr, true);
}

// The content resource is stored under the number, so a rename rewrites the directory alone.
bool VEnumManager_resource::Rename(int inNumber, const VString& inName, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> held;
    if (!_Has(inNumber) || !_BeginChange(inLock, held))
        return false;
    _AddToMap(AdoptRef(new VEnumInfo(inNumber, inName)).Get());
    _Touch();
    return _WriteDirectory() == 0;
}

bool VEnumManager_resource::Delete(int inNumber, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> held;
    CPseudoResContainer* store = _Store();
    if (store == nullptr || !_Has(inNumber) || !_BeginChange(inLock, held))
        return false;
    (void)store->RemoveResource(kListType, inNumber);   // a list without content goes all the same
    _Forget(inNumber);
    _Touch();
    (void)_WriteDirectory();
    return true;
}

// Names a list by its number, so 12 becomes "__recovered_12". This changes the directory in memory
// only: it takes no lock, does not move the change stamp and writes nothing. A number that already
// has an entry would lose its name.
void VEnumManager_resource::Repair_AddEntry(int inNumber)
{
    const VString name(("__recovered_" + std::to_string(inNumber)).c_str());
    _AddToMap(AdoptRef(new VEnumInfo(inNumber, name)).Get());
}

}   // namespace ovak
