// The help tips of a database and their registry.
#include "designlists/VTipsManager.h"

#include "designlists/detail/VDesignFileLock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "designlists/detail/VDesignRegistry.h"
#include "designlists/VModalDelegate.h"
#include "designlists/VTipRef.h"
#include "methods/detail/MethodFileSupport.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

VDesignRegistry<VTipsManager>& TipsManagers()
{
    // A function-local static is built on the first call, and only once even when several tasks
    // arrive together.
    static VDesignRegistry<VTipsManager> sRegistry;
    return sRegistry;
}

// The length test comes first so that an empty text is never indexed.
bool BeginsWithColon(const VString& inText) { return inText.GetLength() > 0 && inText[0] == ':'; }

// The database's localization of a text, which it replaces when it is a
// localization reference; false when the database has no manager or the
// text is none.
bool Localize(const V8ZDatabase* inDatabase, const VString& inText, VDBLanguageContext* inContext, VString& outText)
{
    const V8ZLocalizationManager* manager = inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr;
    return manager != nullptr && manager->LocalizeString(inText, nullptr, inContext, outText);
}

}   // namespace

VTipsManager* VTipsManager::RetainManager(const V8ZDatabase* inDatabase) { return TipsManagers().Retain(inDatabase); }

void VTipsManager::SetManager(const V8ZDatabase* inDatabase, VTipsManager* inManager)
{
    TipsManagers().Set(inDatabase, inManager);
}

// The tests run in order: number -1 first, then a list number, then a plain tip number. List 12
// with index 3 gives ":12,3", a text that GetHelpText can hand to the localization manager like
// any other colon name. Number 0 with no list and no name leaves outName empty, so the answer is
// false.
bool VTipsManager::GetRawName(const VTipRef& inTip, VString& outName) const
{
    outName.Clear();
    if (inTip.GetNumber() == -1) {
        outName = inTip.GetName();
    } else if (inTip.GetList() != 0) {
        const std::string text = ":" + std::to_string(inTip.GetList()) + "," + std::to_string(inTip.GetNumber());
        outName = VString(text.c_str());
    } else if (inTip.GetName().IsEmpty()) {
        if (inTip.GetNumber() != 0)
            (void)DoGetOldTipName(inTip.GetNumber(), outName);
    } else {
        outName = inTip.GetName();
    }
    return !outName.IsEmpty();
}

bool VTipsManager::GetHelpText(const VTipRef& inTip, VString& outText, VDBLanguageContext* inContext) const
{
    outText.Clear();
    if (inTip.GetNumber() == -1) {
        const VString& name = inTip.GetName();
        // A successful localization is final: when it yields an empty text the answer is false,
        // and the raw colon name is not shown in its place.
        if (BeginsWithColon(name) && Localize(fDatabase, name, nullptr, outText))
            return !outText.IsEmpty();
        if (!DoGetTipText(name, outText))
            outText = name;
        return !outText.IsEmpty();
    }
    // For a tip by number, text first holds the tip's name and is then overwritten by the tip's
    // text, so a known tip without text gives an empty result and not its name. A name that starts
    // with a colon skips that lookup and goes to localization as it stands.
    VString text;
    if (!GetRawName(inTip, text))
        return false;
    if (!BeginsWithColon(text))
        (void)DoGetOldTipText(inTip.GetNumber(), text, true);
    if (!text.IsEmpty()) {
        // The result goes into its own variable, so that a failed localization leaves the
        // unlocalized text in place.
        VString localized;
        if (Localize(fDatabase, text, inContext, localized))
            text = localized;
    }
    outText = text;
    return !outText.IsEmpty();
}

// ---- the tips file of a project

namespace {

// The caller receives a retained file and must release it, which the callers here do through
// AdoptRef. Null means no database, no project or no file from the project.
VFile* RetainTipsFile(const V8ZDatabase* inDatabase)
{
    const V8ZProject* project = inDatabase != nullptr ? inDatabase->GetProject() : nullptr;
    return project != nullptr ? project->RetainTipsFile(eCheckNone) : nullptr;
}

}   // namespace

VTipsManager_json::VTipsManager_json(V8ZDatabase* inDatabase) : VTipsManager(inDatabase), fPrompt(new VModalDelegate)
{
    // Reload uses fPrompt and the base's database pointer, so it runs in the body, once both are
    // set.
    Reload();
}

VTipsManager_json::~VTipsManager_json() { delete fPrompt; }

void VTipsManager_json::Reload()
{
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    // The file is read into a local value, so that a failed read leaves fContent and both maps
    // untouched.
    VJSONValue content;
    bool read = false;
    if (file != nullptr) {
        StErrorSilence silent;
        read = mrepo::ReadJSONFile(*file, content) && content.IsObject();
    }
    if (read) {
        fContent = content;
        // The new maps are filled beside the old ones because fNumbers still has to be searched
        // for the names already known. After a first read of "a" and "b" (1 and 2), a reload with
        // "b" and "c" gives b 2 and c 3, and drops 1. If "a" comes back in a later reload it
        // counts as a new name and gets 4.
        std::map<int32_t, VString> names;
        std::map<std::string, int32_t> numbers;
        const VJSONObject* tips = _Tips();
        for (VIndex i = 0; i < tips->GetCount(); ++i) {
            const VString& name = *tips->GetNthName(i);
            const std::string key = name.ToStdString();
            auto known = fNumbers.find(key);
            const int32_t number = known != fNumbers.end() ? known->second : ++fLastNumber;
            names[number] = name;
            numbers[key] = number;
        }
        fNames = std::move(names);
        fNumbers = std::move(numbers);
        fPrompt->UpdateTimeStamp(file.Get());
    }
    // _Tips() is dereferenced without a null test by the other methods, so fContent has to be an
    // object from here on, even when no file could be read.
    if (!fContent.IsObject())
        fContent = VJSONValue(AdoptRef(new VJSONObject).Get());
    // The count moves even when nothing was read.
    _Changed();
}

bool VTipsManager_json::Save()
{
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    bool saved = false;
    if (file != nullptr && fPrompt->CanOverwriteFile(file.Get())) {
        saved = mrepo::WriteJSONFile(*file, fContent) == VE_OK;
        // Stamping the file after the write keeps the manager's own save from being taken for a
        // change by someone else at the next one.
        fPrompt->UpdateTimeStamp(file.Get());
    }
    // This is where an edit gets counted: the edit methods call Save and do not count themselves.
    // It runs whether or not the file was written, because the content in memory has already
    // changed.
    _Changed();
    return saved;
}

bool VTipsManager_json::IsLocked() const
{
    // A packed project's files are a copy that goes when it closes.
    const V8ZProject* packed = GetDatabase() != nullptr ? GetDatabase()->GetProject() : nullptr;
    if (packed != nullptr && packed->IsPacked())
        return true;
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    if (file == nullptr)
        return true;
    if (file->Exists())
        return IsDesignFileLocked(*file);
    // A file was returned above, so the database is not null here. The file does not exist yet, so
    // the project decides whether it can be made.
    const V8ZProject* project = GetDatabase()->GetProject();
    return project == nullptr || !project->IsWritable();
}

bool VTipsManager_json::Unlock(const VWindow& /*inWindow*/, bool /*inFlag*/)
{
    VRefPtr<VFile> file = AdoptRef(RetainTipsFile(GetDatabase()));
    if (file != nullptr && file->Exists()) {
        UnlockDesignFile(*file);
    }
    // The state is asked again instead of relying on the unlocking. A packed project therefore
    // still answers false, and a file that does not exist yet answers by whether its project is
    // writable.
    return !IsLocked();
}

bool VTipsManager_json::DoGetOldTipName(int32_t inNumber, VString& outName) const
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end()) {
        outName.Clear();
        return false;
    }
    outName = found->second;
    return true;
}

// The JSON object is keyed by name, so the number is first turned into a name through fNames.
// False means an unknown number or a property that gave no string.
bool VTipsManager_json::DoGetOldTipText(int32_t inNumber, VString& outText, bool inFlag) const
{
    outText.Clear();
    auto found = fNames.find(inNumber);
    return found != fNames.end() && _Tips()->GetPropertyAsString(found->second, outText);
}

void VTipsManager_json::DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const
{
    outNames.clear();
    outNumbers.clear();
    for (const auto& [number, name] : fNames) {
        outNames.push_back(name);
        outNumbers.push_back(number);
    }
}

// A known name keeps its number and only has its text replaced. The number is returned whatever
// Save answers, since the tip is in memory by then.
int32_t VTipsManager_json::CreateOldTip(const VString& inName, const VString& inText, V8ZUserLock* inLock)
{
    const std::string key = inName.ToStdString();
    auto known = fNumbers.find(key);
    int32_t number = 0;
    if (known != fNumbers.end()) {
        number = known->second;
    } else {
        number = ++fLastNumber;
        fNumbers[key] = number;
        fNames[number] = inName;
    }
    (void)_Tips()->SetPropertyAsString(inName, inText);
    (void)Save();
    return number;
}

bool VTipsManager_json::SetOldTipName(int32_t inNumber, const VString& inName, V8ZUserLock* inLock)
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end())
        return false;
    const VString old = found->second;
    // Another tip of the new name would be lost under it.
    auto holder = fNumbers.find(inName.ToStdString());
    // A holder with the same number is the tip itself, so renaming a tip to its present name
    // passes.
    if (holder != fNumbers.end() && holder->second != inNumber)
        return false;
    VJSONObject* tips = _Tips();
    // The text has to be fetched before the old property is removed, as it is stored under the new
    // name afterwards.
    const VJSONValue text = tips->GetProperty(old);
    (void)tips->RemoveProperty(old);
    (void)tips->SetProperty(inName, text);
    // The old key goes before the new one is set. In the other order, renaming a tip to its
    // present name would erase the entry just written, and the name would lose its number.
    fNumbers.erase(old.ToStdString());
    fNumbers[inName.ToStdString()] = inNumber;
    found->second = inName;
    return Save();
}

bool VTipsManager_json::SetOldTipText(int32_t inNumber, const VString& inText, V8ZUserLock* inLock)
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end())
        return false;
    (void)_Tips()->SetPropertyAsString(found->second, inText);
    return Save();
}

// A number that is not there counts as removed: the answer is true and nothing is saved.
// fLastNumber is not lowered, so when tip 3 was the last one made and is removed, the next new tip
// is 4.
bool VTipsManager_json::RemoveOldTip(int32_t inNumber, V8ZUserLock* inLock)
{
    auto found = fNames.find(inNumber);
    if (found == fNames.end())
        return true;
    (void)_Tips()->RemoveProperty(found->second);
    // fNumbers is cleared first because its key is read through the fNames entry, which the next
    // line destroys.
    fNumbers.erase(found->second.ToStdString());
    fNames.erase(found);
    return Save();
}

}   // namespace ovak

// ---- the tips of a binary database, in its resource store

namespace ovak {

namespace {

// With the length byte in front, the name fills bytes 0 to 15 of a record, which puts the tip
// number at offset 16.
constexpr size_t kNameBytes = 15;

int16_t RecordNumber(const uint8_t* inRecord)
{
    int16_t number;
    // The bytes are copied because a record in a byte vector need not be aligned for a 16-bit
    // read. The number is taken in native order, which _FetchIndex has arranged.
    std::memcpy(&number, inRecord + 16, sizeof number);
    return number;
}

// A text as a length byte and at most inMax bytes of the legacy set.
std::vector<uint8_t> LegacyBytes(const VString& inText, size_t inMax)
{
    // 256 bytes hold the length byte and the longest text, so inMax must not exceed 255. The
    // buffer starts zeroed, so if nothing is written to it the result is a single 0 byte, an empty
    // text.
    unsigned char buffer[256] = {};
    (void)VStringToMacPString(inText, buffer, inMax + 1);
    return std::vector<uint8_t>(buffer, buffer + 1 + buffer[0]);
}

VString FromLegacy(const uint8_t* inBytes, size_t inLength)
{
    VString text;
    if (inLength > 0)
        (void)MacStringToVString(inBytes, int(inLength), text);
    return text;
}

}   // namespace

VTipsManager_resource::VTipsManager_resource(V8ZDatabase* inDatabase) : VTipsManager(inDatabase)
{
    (void)_FetchIndex();
}

CPseudoResContainer* VTipsManager_resource::_Store() const
{
    return GetDatabase() != nullptr ? GetDatabase()->GetFirstResourceContainer() : nullptr;
}

bool VTipsManager_resource::_FetchIndex() const
{
    // The old index is dropped before anything can fail, so a failed read leaves no records and
    // fHasIndex false. An index resource without data is different: it counts as present and
    // empty.
    fIndex.clear();
    fHasIndex = false;
    CPseudoResContainer* store = _Store();
    if (store == nullptr)
        return false;
    VBlobWithPtr data;
    bool swap = false;
    // A resource of no bytes may read as one without data.
    const int16_t err = store->GetResBlob(kIndexType, 0, false, data, &swap);
    if (err != 0 && err != kPseudoRes_NoData)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data.GetDataPtr());
    // Whole records only: a cut last record is no tip.
    const size_t size = data.GetSize() - data.GetSize() % kRecordSize;
    // A resource of 40 bytes keeps 36, which is two records. The loops over fIndex rely on its
    // size being a multiple of kRecordSize.
    fIndex.assign(bytes, bytes + size);
    // Only the number at bytes 16 and 17 depends on byte order; the name is single bytes. After
    // this, fIndex is in native order.
    if (swap)
        for (size_t at = 0; at < fIndex.size(); at += kRecordSize)
            std::swap(fIndex[at + 16], fIndex[at + 17]);
    fHasIndex = true;
    return true;
}

bool VTipsManager_resource::_WriteIndex()
{
    CPseudoResContainer* store = _Store();
    if (store == nullptr)
        return false;
    // An empty vector may give a null data pointer, so an empty index is written from this byte
    // with size 0.
    static const uint8_t kEmpty = 0;
    const void* data = fIndex.empty() ? &kEmpty : fIndex.data();
    if (store->AddResData(data, int32_t(fIndex.size()), kIndexType, 0, nullptr, nullptr, true) != 0)
        return false;
    fHasIndex = true;
    return true;
}

V8ZUserLock* VTipsManager_resource::_BeginEdition(V8ZUserLock* inLock)
{
    V8ZUserLockManager* locks = GetDatabase() != nullptr ? GetDatabase()->GetUserLockManager() : nullptr;
    if (locks == nullptr)
        return nullptr;
    V8ZUserLock* lock =
        locks->AcquireOneObject(V8ZUserLock::kTips, 0, inLock, "LOCKED_CS_Tips", "LOCKED_CS_ExplainCantEdit", nullptr,
                                V8ZUserLockManager::kLockOption_Retry);
    // The index is read again under the lock because it may have changed since the last read.
    // Offsets found before this call are therefore void, and callers search only afterwards. A
    // failed read does not refuse the lock; the caller then finds an empty index.
    if (lock != nullptr)
        (void)_FetchIndex();
    return lock;
}

// Returns a byte offset, not a record count: the third record is at 36. A number outside 16 bits
// matches nothing, as the comparison is made in 32 bits.
size_t VTipsManager_resource::_Find(int32_t inNumber) const
{
    for (size_t at = 0; at < fIndex.size(); at += kRecordSize)
        if (RecordNumber(fIndex.data() + at) == inNumber)
            return at;
    return std::string::npos;
}

int32_t VTipsManager_resource::GetOldTipsCount(bool inReload)
{
    if (inReload)
        (void)_FetchIndex();
    return int32_t(fIndex.size() / kRecordSize);
}

bool VTipsManager_resource::DoGetOldTipName(int32_t inNumber, VString& outName) const
{
    outName.Clear();
    if (inNumber == 0 || _Store() == nullptr || !fHasIndex)
        return false;
    const size_t at = _Find(inNumber);
    if (at == std::string::npos)
        return false;
    const uint8_t* record = fIndex.data() + at;
    // The stored length is capped at 15, so that a damaged length byte, say 200, cannot pull the
    // number or the next record into the name.
    outName = FromLegacy(record + 1, std::min<size_t>(record[0], kNameBytes));
    return true;
}

// The text is fetched straight from the store, without the index, so a number with a text but no
// index record still answers. The range test keeps the number within a 16-bit resource number.
bool VTipsManager_resource::DoGetOldTipText(int32_t inNumber, VString& outText, bool) const
{
    outText.Clear();
    CPseudoResContainer* store = _Store();
    if (store == nullptr || inNumber < -32768 || inNumber > 32767)
        return false;
    VBlobWithPtr data;
    bool swap = false;
    const int16_t err = store->GetResBlob(kTextType, inNumber, false, data, &swap);
    if (err != 0 && err != kPseudoRes_NoData)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data.GetDataPtr());
    // The length byte is capped by what is there: a 5-byte resource whose length byte says 9 gives
    // 4 bytes of text.
    if (data.GetSize() > 0)
        outText = FromLegacy(bytes + 1, std::min<size_t>(bytes[0], data.GetSize() - 1));
    return true;
}

void VTipsManager_resource::DoGetOldTipsList(std::vector<VString>& outNames, std::vector<int32_t>& outNumbers) const
{
    (void)_FetchIndex();
    outNames.clear();
    outNumbers.clear();
    for (size_t at = 0; at < fIndex.size(); at += kRecordSize) {
        const uint8_t* record = fIndex.data() + at;
        outNames.push_back(FromLegacy(record + 1, std::min<size_t>(record[0], kNameBytes)));
        outNumbers.push_back(RecordNumber(record));
    }
}

int32_t VTipsManager_resource::GetOldTipID(const VString& inName) const
{
    const std::vector<uint8_t> name = LegacyBytes(inName, kNameBytes);
    for (size_t at = 0; at < fIndex.size(); at += kRecordSize) {
        const uint8_t* record = fIndex.data() + at;
        // Lengths are compared before bytes, so "Save" does not match "Save as". The searched name
        // is already cut to 15 bytes, so two names that differ only after that are the same tip
        // here.
        if (std::min<size_t>(record[0], kNameBytes) == name[0] &&
            std::memcmp(record + 1, name.data() + 1, name[0]) == 0)
            return RecordNumber(record);
    }
    return 0;
}

bool VTipsManager_resource::_SetText(int32_t inNumber, const VString& inText)
{
    CPseudoResContainer* store = _Store();
    // The text resource must already exist, so setting a text cannot leave one behind for a number
    // that has no tip.
    if (store == nullptr || inNumber < -32768 || inNumber > 32767 || !store->FindID(kTextType, inNumber))
        return false;
    const std::vector<uint8_t> text = LegacyBytes(inText, 255);
    return store->AddResData(text.data(), int32_t(text.size()), kTextType, inNumber, nullptr, nullptr, true) == 0;
}

int32_t VTipsManager_resource::CreateOldTip(const VString& inName, const VString& inText, V8ZUserLock* inLock)
{
    // The smart pointer gives the lock back on every return path. The search by name below depends
    // on the index this call has just read.
    VRefPtr<V8ZUserLock> lock = AdoptRef(_BeginEdition(inLock));
    CPseudoResContainer* store = _Store();
    if (!lock || store == nullptr)
        return 0;
    // A tip of that name gets the new text.
    if (const int32_t existing = GetOldTipID(inName); existing != 0)
        return _SetText(existing, inText) ? existing : 0;
    // Without a readable index nothing is created, since writing one would replace whatever is
    // stored with a single record. SanityCheck with inRepair can write the empty index that is
    // needed first.
    if (!fHasIndex)
        return 0;
    int16_t error = 0;
    int16_t number = -1;
    // The store answers -1 while it has no number to give; a few more asks.
    for (int attempt = 0; attempt < 8 && number == -1; ++attempt)
        number = store->UniqueID(kTextType, &error);
    if (number <= 0)
        return 0;
    // The text is stored before the index record, so that the stored index does not list a tip
    // whose text failed to be written.
    const std::vector<uint8_t> text = LegacyBytes(inText, 255);
    if (store->AddResData(text.data(), int32_t(text.size()), kTextType, number, nullptr, nullptr, true) != 0)
        return 0;
    const std::vector<uint8_t> name = LegacyBytes(inName, kNameBytes);
    // The zeroed record pads a short name up to the number at byte 16.
    uint8_t record[kRecordSize] = {};
    std::memcpy(record, name.data(), name.size());
    std::memcpy(record + 16, &number, sizeof number);
    fIndex.insert(fIndex.end(), record, record + kRecordSize);
    // When the index cannot be written, both earlier steps are undone: the record leaves fIndex
    // and the new text leaves the store.
    if (!_WriteIndex()) {
        fIndex.resize(fIndex.size() - kRecordSize);
        (void)store->RemoveResource(kTextType, number);
        return 0;
    }
    _Changed();
    return number;
}

bool VTipsManager_resource::SetOldTipName(int32_t inNumber, const VString& inName, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> lock = AdoptRef(_BeginEdition(inLock));
    // The search has to follow _BeginEdition, which rereads the index. A refused lock and an
    // unknown number both end as npos.
    const size_t at = lock ? _Find(inNumber) : std::string::npos;
    if (at == std::string::npos)
        return false;
    const std::vector<uint8_t> name = LegacyBytes(inName, kNameBytes);
    // All 16 name bytes are cleared first, so a shorter name leaves nothing of the old one behind
    // it. The number at bytes 16 and 17 is not touched.
    std::memset(fIndex.data() + at, 0, 16);
    std::memcpy(fIndex.data() + at, name.data(), name.size());
    if (!_WriteIndex())
        return false;
    _Changed();
    return true;
}

bool VTipsManager_resource::SetOldTipText(int32_t inNumber, const VString& inText, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> lock = AdoptRef(_BeginEdition(inLock));
    return lock && _SetText(inNumber, inText);
}

bool VTipsManager_resource::RemoveOldTip(int32_t inNumber, V8ZUserLock* inLock)
{
    VRefPtr<V8ZUserLock> lock = AdoptRef(_BeginEdition(inLock));
    const size_t at = lock ? _Find(inNumber) : std::string::npos;
    if (at == std::string::npos)
        return false;
    // The record goes before the text. If the index cannot be written the text is still there for
    // the stored record, and if the text cannot be removed it is merely unlisted.
    fIndex.erase(fIndex.begin() + long(at), fIndex.begin() + long(at + kRecordSize));
    if (!_WriteIndex())
        return false;
    _Changed();
    if (CPseudoResContainer* store = _Store())
        (void)store->RemoveResource(kTextType, inNumber);
    return true;
}

bool VTipsManager_resource::SanityCheck(bool inRepair, std::vector<std::pair<VString, int32_t>>& outProblems)
{
    outProblems.clear();
    // A missing index is not reported as a problem. The failed read has emptied fIndex, so the
    // repair writes an index without records.
    if (!_FetchIndex()) {
        if (inRepair && _Store() != nullptr)
            (void)_WriteIndex();
        return true;
    }
    std::vector<int16_t> seen;
    bool removed = false;
    // The loop advances by itself, because erasing a record brings the next one to the same
    // offset.
    for (size_t at = 0; at < fIndex.size();) {
        const uint8_t* record = fIndex.data() + at;
        const int16_t number = RecordNumber(record);
        // The first record of a number is kept, the same one _Find returns. With numbers 5, 7, 5
        // the third record is the problem. Its text resource stays, as the first record uses it
        // too.
        if (std::find(seen.begin(), seen.end(), number) == seen.end()) {
            seen.push_back(number);
            at += kRecordSize;
            continue;
        }
        // The problem is noted before the erase, which shifts the bytes that record points at.
        outProblems.emplace_back(FromLegacy(record + 1, std::min<size_t>(record[0], kNameBytes)), number);
        if (inRepair) {
            fIndex.erase(fIndex.begin() + long(at), fIndex.begin() + long(at + kRecordSize));
            removed = true;
        } else {
            at += kRecordSize;
        }
    }
    // The index is written once, after all removals.
    if (removed && _WriteIndex())
        _Changed();
    // Problems that were repaired still make the answer false; a second check of the mended index
    // gives true.
    return outProblems.empty();
}

}   // namespace ovak
