// The entry filters of a database: the filter, the store with its
// identifier rules, its resource and project-file forms, the snapshot
// iterator, and the registry that the format engine asks through.
#include "designlists/filters/VFilterManager.h"

#include "designlists/detail/VDesignFileLock.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/detail/VDesignRegistry.h"
#include "designlists/VModalDelegate.h"
#include "methods/detail/MethodFileSupport.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VBlob.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResContainer.h"
#include "values/VFilterValues.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace {

// The localized default name and value, and the copy suffix.
constexpr int kFilterDefaultsList = 358;
constexpr int kFilterDefaultNameIndex = 8;
constexpr int kFilterDefaultValueIndex = 9;
constexpr int kFilterCopyList = 357;
constexpr int kFilterCopyIndex = 7;

// The legacy record: a length byte and the bytes of the name, then of the
// value. A length byte larger than its field is clamped to the field.
constexpr size_t kLegacyFilterNameOffset = 0;
constexpr size_t kLegacyFilterNameBytes = 31;
// The name field takes its length byte and 31 bytes, 0 to 31, so the value starts at 32. With its
// own length byte and 81 bytes the value ends at 114, so a record must be at least that long for
// both reads to stay inside it.
constexpr size_t kLegacyFilterValueOffset = 32;
constexpr size_t kLegacyFilterValueBytes = 81;

// A static inside the function is built on first use, so the registry is ready even when another
// static object asks for it during start-up, and the language makes that first use thread-safe.
VDesignRegistry<VFilterManager>& FilterManagers()
{
    static VDesignRegistry<VFilterManager> sRegistry;
    return sRegistry;
}

// The format engine's view of the registered stores.
class VFilterValueSource_design : public VFilterValueSource {
public:
    int32_t CountFilters(const V8ZDatabase* inDatabase) const override
    {
        // The reference is held for the whole call, so the store stays alive even if another task
        // replaces it in the registry meanwhile.
        VRefPtr<VFilterManager> filters = VFilterManager::GetFilterManager(inDatabase);
        return filters ? filters->CountFilters() : 0;
    }
    // Answers false both when the database has no store and when the store has no such filter;
    // outValue is left as it was.
    bool GetFilterValue(const V8ZDatabase* inDatabase, const VString& inName, VString& outValue) const override
    {
        VRefPtr<VFilterManager> filters = VFilterManager::GetFilterManager(inDatabase);
        return filters && filters->GetFilterValue(inName, outValue);
    }
};

VString LegacyFilterString(const unsigned char* inField, size_t inMaxBytes)
{
    // The first byte is the length. A byte of 200 in the 31-byte name field reads 31 bytes, so a
    // damaged length cannot run into the value or beyond the record.
    const size_t length = std::min<size_t>(inField[0], inMaxBytes);
    VString text;
    if (!MacStringToVString(inField + 1, int(length), text))
        text.Clear();
    return text;
}

}   // namespace

// ---- the filter

VFilter* VFilter::CreateFromBag(const VValueBag& inBag)
{
    // A missing name or value becomes an empty text instead of failing, so every bag gives a
    // filter. The caller receives the new object's one reference and must adopt it.
    VString name, value;
    if (!inBag.GetString(VValueBag::StKey("name"), name))
        name.Clear();
    if (!inBag.GetString(VValueBag::StKey("value"), value))
        value.Clear();
    return new VFilter(name, value);
}

void VFilter::SaveToBag(VValueBag& ioBag) const
{
    (void)ioBag.SetString(VValueBag::StKey("name"), fName);
    (void)ioBag.SetString(VValueBag::StKey("value"), fValue);
}

// ---- the store

VFilterManager::~VFilterManager() = default;

VRefPtr<VFilterManager> VFilterManager::GetFilterManager(const V8ZDatabase* inDatabase)
{
    // Retain has already added the reference, so it is adopted here; taking another one would leak
    // the store.
    return AdoptRef(FilterManagers().Retain(inDatabase));
}

// A null manager drops the database's store. The source is static because the engine keeps being
// pointed at it after this call returns; setting it again on later calls changes nothing.
void VFilterManager::SetFilterManager(const V8ZDatabase* inDatabase, VFilterManager* inManager)
{
    // The format engine asks through the registry once any store exists.
    static const VFilterValueSource_design sSource;
    SetFilterValueSource(&sSource);
    FilterManagers().Set(inDatabase, inManager);
}

V8ZUserLock* VFilterManager::Lock(V8ZUserLock* inExisting) const
{
    // Answers null when there is no database or it has no lock manager.
    V8ZDatabase* database = GetDatabase();
    V8ZUserLockManager* locks = database != nullptr ? database->GetUserLockManager() : nullptr;
    return locks != nullptr ? locks->AcquireFilters(V8ZUserLockManager::kLockOption_AskUser, inExisting) : nullptr;
}

// A linear search in ascending identifier order. Identifiers begin at 1, which leaves 0 free to
// mean "not found". Adding, renaming and duplicating all test names through this comparison, so it
// defines when two names are the same. Loaded lists are not tested, and there the lowest
// identifier wins.
int32_t VFilterManager::FindIndex(const VString& inName) const
{
    for (const auto& [id, filter] : fFilters)
        if (filter->GetName().EqualToString(inName, false))
            return id;
    return 0;
}

bool VFilterManager::FindName(int32_t inID, VString& outName) const
{
    // Cleared first, so a failed lookup leaves an empty name, unlike GetFilterValue, which leaves
    // its output alone.
    outName.Clear();
    const VFilter* filter = FindByIndex(inID);
    if (filter == nullptr)
        return false;
    outName = filter->GetName();
    return true;
}

// The pointer is borrowed: the store keeps the reference, so replacing or deleting the filter may
// end its life. A caller that needs it longer must retain it.
VFilter* VFilterManager::FindByIndex(int32_t inID) const
{
    auto found = fFilters.find(inID);
    return found == fFilters.end() ? nullptr : found->second.Get();
}

VFilter* VFilterManager::FindByName(const VString& inName) const
{
    const int32_t id = FindIndex(inName);
    return id == 0 ? nullptr : FindByIndex(id);
}

bool VFilterManager::GetFilterValue(const VString& inName, VString& outValue) const
{
    const VFilter* filter = FindByName(inName);
    if (filter == nullptr)
        return false;
    outValue = filter->GetValue();
    return true;
}

VRefPtr<VFilter> VFilterManager::CreateDefaultFilter()
{
    VString base, value;
    Localize8ZString(kFilterDefaultsList, kFilterDefaultNameIndex, base);
    Localize8ZString(kFilterDefaultsList, kFilterDefaultValueIndex, value);
    VString name = base;
    // Tries the plain base name, then the base with 1, 2 and so on until one is free. The name is
    // rebuilt from the base each turn; appending to the last try would give "x12" where "x2" is
    // meant.
    for (int32_t n = 1; FindIndex(name) != 0; ++n) {
        name = base;
        name.AppendString(VString(std::to_string(n).c_str()));
    }
    VRefPtr<VFilter> filter = AdoptRef(new VFilter(name, value));
    if (AddFilter(filter.Get()) < 0)
        return nullptr;
    return filter;
}

// Reuses the lowest freed identifier first. With 1 to 5 in use and 2 and 4 deleted, the next ones
// are 2, then 4, then 5 + 1 = 6. A freed identifier leaves the set here, so the caller must put it
// to use.
int32_t VFilterManager::_NextID()
{
    if (!fFreeIDs.empty()) {
        const int32_t id = *fFreeIDs.begin();
        fFreeIDs.erase(fFreeIDs.begin());
        return id;
    }
    // Identifiers up to the count are either used or free, so the count
    // plus one is new.
    return CountFilters() + 1;
}

int32_t VFilterManager::AddFilter(VFilter* inFilter)
{
    // Refusals come before _NextID, which would otherwise use up a freed identifier for a filter
    // that is not added. The answer is -1 for a null filter or a name already taken.
    if (inFilter == nullptr || FindIndex(inFilter->GetName()) != 0)
        return -1;
    const int32_t id = _NextID();
    fFilters[id] = VRefPtr<VFilter>(inFilter);
    ++fChangeStamp;
    return id;
}

int32_t VFilterManager::AddFilter(const VString& inName, const VString& inValue)
{
    VRefPtr<VFilter> filter = AdoptRef(new VFilter(inName, inValue));
    return AddFilter(filter.Get());
}

// Keeps the identifier while the name and value change. The filter is replaced by a new object
// instead of being edited, so whoever still holds the old one goes on seeing its old name and
// value.
bool VFilterManager::ReplaceFilter(const VString& inOldName, const VString& inNewName, const VString& inNewValue)
{
    const int32_t id = FindIndex(inOldName);
    if (id == 0)
        return false;
    // Finding the new name under the same identifier is allowed, which lets a caller change the
    // value alone; only another filter's name is refused.
    const int32_t other = FindIndex(inNewName);
    if (other != 0 && other != id)
        return false;
    fFilters[id] = AdoptRef(new VFilter(inNewName, inNewValue));
    ++fChangeStamp;
    return true;
}

void VFilterManager::DeleteFilter(const VString& inName)
{
    const int32_t id = FindIndex(inName);
    if (id == 0)
        return;
    fFilters.erase(id);
    // The freed identifier must be recorded for _NextID to hold. With 1, 2 and 3 in use and 1
    // deleted, the count plus one is 3, which is still taken; the recorded 1 is handed out
    // instead.
    fFreeIDs.insert(id);
    ++fChangeStamp;
}

int32_t VFilterManager::DuplicateFilter(const VString& inName)
{
    const VFilter* source = FindByName(inName);
    if (source == nullptr)
        return -1;
    VString copy;
    Localize8ZString(kFilterCopyList, kFilterCopyIndex, copy);
    // If the localized word were "copy", a copy of "Phone" would be named "Phone - copy " with a
    // closing space, and the next one "Phone - copy 1". The space separates the number from the
    // word.
    VString suffix(" - ");
    suffix.AppendString(copy);
    suffix.AppendUniChar(' ');
    // A copy of a copy replaces the suffix instead of piling it up.
    VString stem = source->GetName();
    // Find counts from 1 and gives 0 when the suffix is absent. In "Phone - copy 1" it answers 6,
    // and truncating to 5 leaves "Phone".
    const VIndex at = stem.Find(suffix);
    if (at > 0)
        stem.Truncate(at - 1);
    VString name;
    for (int32_t n = 0;; ++n) {
        name = stem;
        name.AppendString(suffix);
        if (n > 0)
            name.AppendString(VString(std::to_string(n).c_str()));
        if (FindIndex(name) == 0)
            break;
    }
    return AddFilter(name, source->GetValue());
}

void VFilterManager::_Clear()
{
    // The filters and the freed identifiers are cleared together, so numbering starts again at 1.
    fFilters.clear();
    fFreeIDs.clear();
    ++fChangeStamp;
}

// Gives the next identifier without testing the name, so a loaded list keeps its order and its
// duplicates. The loaders call _Clear first; with freed identifiers pending, the number given here
// could also stand in fFreeIDs and be handed out a second time.
void VFilterManager::_Append(VFilter* inFilter)
{
    const int32_t id = fFilters.empty() ? 1 : fFilters.rbegin()->first + 1;
    fFilters[id] = VRefPtr<VFilter>(inFilter);
    ++fChangeStamp;
}

// ---- the resource store

VFilterManager_resource* VFilterManager_resource::Create(V8ZDatabase* inDatabase)
{
    // The store is returned even when reading fails; it is then empty. The caller owns the
    // reference.
    auto* store = new VFilterManager_resource(inDatabase);
    (void)store->InitFromPseudoResource();
    return store;
}

bool VFilterManager_resource::InitFromPseudoResource()
{
    V8ZDatabase* database = GetDatabase();
    if (database == nullptr)
        return false;
    CPseudoResContainer* store = database->GetFirstResourceContainer();
    if (store == nullptr)
        return true;
    VBlobWithPtr data;
    bool swap = false;
    const int16_t err = store->GetResBlob(kResourceType, kResourceID, false, data, &swap);
    // A resource that is absent, empty or not readable leaves the store without filters and counts
    // as success; bytes that do not form a bag answer false.
    if ((err != 0 && err != kPseudoRes_NoData) || data.GetSize() == 0)
        return true;
    VValueBag bag;
    if (!bag.ReadFromBytes(data.GetDataPtr(), data.GetSize()))
        return false;
    LoadFromBag(bag);
    return true;
}

void VFilterManager_resource::LoadFromBag(const VValueBag& inBag)
{
    _Clear();
    const VBagArray* entries = inBag.GetElements(VValueBag::StKey("filters"));
    // Bag arrays count from 1. The null test is in the loop condition, so a bag without "filters"
    // gives an empty store.
    for (VIndex i = 1; entries != nullptr && i <= entries->GetCount(); ++i) {
        VRefPtr<VFilter> filter = AdoptRef(VFilter::CreateFromBag(*entries->GetNth(i)));
        _Append(filter.Get());
    }
}

void VFilterManager_resource::SaveToBag(VValueBag& ioBag) const
{
    // Filters are written in identifier order but without identifiers, so gaps close on the next
    // load: 1, 3 and 4 come back as 1, 2 and 3.
    for (const auto& entry : _Filters()) {
        VRefPtr<VValueBag> child = AdoptRef(new VValueBag);
        entry.second->SaveToBag(*child);
        (void)ioBag.AddElement(VValueBag::StKey("filters"), child.Get());
    }
}

bool VFilterManager_resource::InitFromOldHandle(char** inHandle)
{
    _Clear();
    if (inHandle == nullptr)
        return false;
    // A negative size is taken as 0. A handle too short for the two-byte count is an empty list
    // and succeeds; a null handle answers false. The store has been emptied in either case.
    const size_t size = size_t(std::max<int32_t>(GetHandleSize(inHandle), 0));
    if (size < 2)
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(*inHandle);
    int16_t count = 0;
    // Copying the bytes avoids a misaligned read; the count is taken in the machine's own byte
    // order.
    std::memcpy(&count, bytes, sizeof count);
    // The count is bounded by the whole records the handle holds: a count
    // larger than the handle, or a truncated last record, reads no further.
    const size_t whole = (size - 2) / kLegacyRecordSize;
    // A negative count reads nothing. A count of 10 in a handle with three whole records reads
    // three.
    const size_t records = std::min<size_t>(count < 0 ? 0 : size_t(count), whole);
    for (size_t k = 0; k < records; ++k) {
        const unsigned char* record = bytes + 2 + kLegacyRecordSize * k;
        VRefPtr<VFilter> filter =
            AdoptRef(new VFilter(LegacyFilterString(record + kLegacyFilterNameOffset, kLegacyFilterNameBytes),
                                 LegacyFilterString(record + kLegacyFilterValueOffset, kLegacyFilterValueBytes)));
        _Append(filter.Get());
    }
    return true;
}

bool VFilterManager_resource::Save()
{
    V8ZDatabase* database = GetDatabase();
    CPseudoResContainer* store = database != nullptr ? database->GetFirstResourceContainer() : nullptr;
    if (store == nullptr)
        return false;
    VValueBag bag;
    SaveToBag(bag);
    std::vector<uint8_t> bytes;
    if (!bag.WriteToBytes(bytes))
        return false;
    // AddResData answers an error code, so 0 is turned into true here.
    return store->AddResData(bytes.data(), int32_t(bytes.size()), kResourceType, kResourceID, nullptr, nullptr, true) ==
           0;
}

// ---- the project's filters file

VFilterManager_json* VFilterManager_json::Create(V8ZDatabase* inDatabase)
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    // Without a project there is no file, and the store stays empty, reports itself locked and
    // refuses to save.
    VRefPtr<VFile> file = project != nullptr ? AdoptRef(project->RetainFiltersFile(eCheckNone)) : nullptr;
    return new VFilterManager_json(inDatabase, file.Get());
}

VFilterManager_json::VFilterManager_json(V8ZDatabase* inDatabase, VFile* inFile)
    : VFilterManager(inDatabase), fFile(inFile), fDelegate(new VModalDelegate)
{
    // Loading comes last because Reload uses both fFile and fDelegate.
    Reload();
}

VFilterManager_json::~VFilterManager_json() { delete fDelegate; }

void VFilterManager_json::Reload()
{
    _Clear();
    if (fFile == nullptr)
        return;
    VJSONValue content;
    {
        // Errors are silenced just for this block: a missing or unreadable file is an ordinary
        // case that gives an empty store.
        StErrorSilence silent;
        if (!fFile->Exists() || !mrepo::ReadJSONFile(*fFile, content))
            content.SetUndefined();
    }
    if (const VJSONObject* object = content.GetObject()) {
        for (VJSONPropertyConstIterator it(object); it; ++it) {
            if (!it.GetValue().IsString())
                continue;
            VString value;
            it.GetValue().GetString(value);
            VRefPtr<VFilter> filter = AdoptRef(new VFilter(it.GetName(), value));
            _Append(filter.Get());
        }
    }
    // The delegate's stamp is renewed after reading here and after writing in Save, which asks the
    // delegate for leave before it overwrites the file.
    fDelegate->UpdateTimeStamp(fFile.Get());
}

bool VFilterManager_json::IsLocked() const
{
    // A packed project's files are a copy that goes when it closes.
    const V8ZProject* packed = GetDatabase() != nullptr ? GetDatabase()->GetProject() : nullptr;
    if (fFile == nullptr || (packed != nullptr && packed->IsPacked()))
        return true;
    // An existing file is judged by its own permissions. One not yet made is judged by its
    // project: it is locked when there is no project or the project is not writable.
    if (fFile->Exists())
        return IsDesignFileLocked(*fFile);
    const V8ZDatabase* database = GetDatabase();
    const V8ZProject* project = database != nullptr ? database->GetProject() : nullptr;
    return project == nullptr || !project->IsWritable();
}

bool VFilterManager_json::Save()
{
    if (fFile == nullptr)
        return false;
    if (!fDelegate->CanOverwriteFile(fFile.Get()))
        return false;
    VRefPtr<VJSONObject> object = AdoptRef(new VJSONObject());
    bool built = true;
    // SetPropertyAsString stands before "&& built", so it still runs for the remaining filters
    // after one has failed. A single failure then keeps the file from being written.
    for (const auto& entry : _Filters())
        built = object->SetPropertyAsString(entry.second->GetName(), entry.second->GetValue()) && built;
    // Written in the one layout of every project JSON file.
    const bool saved = built && mrepo::WriteJSONFile(*fFile, VJSONValue(object.Get())) == VE_OK;
    fDelegate->UpdateTimeStamp(fFile.Get());
    return saved;
}

// ---- snapshots

VFilterIterator::VFilterIterator(const V8ZDatabase* inDatabase)
{
    if (VRefPtr<VFilterManager> filters = VFilterManager::GetFilterManager(inDatabase))
        filters->RetainFilters(fFilters);
    // The position is taken after the snapshot is filled, since filling could invalidate an
    // earlier one. Without a store the snapshot is empty and the position is already at its end.
    fPosition = fFilters.begin();
}

VFilterIterator::VFilterIterator(const VFilterManager* inManager)
{
    if (inManager != nullptr)
        inManager->RetainFilters(fFilters);
    fPosition = fFilters.begin();
}

}   // namespace ovak
