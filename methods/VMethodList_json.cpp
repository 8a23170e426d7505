// The project method catalogue: loading from the method folders and the
// attributes cache, the name and identifier indexes, edits (copy on write
// of attributes objects, written back into the method files' first line at
// the next save) and the lookups.
#include "methods/VMethodList_json.h"

#include <algorithm>

#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDesignNotices.h"
#include "methods/VMethodRoots.h"
#include "methods/V8ZRepository.h"
#include "methods/detail/MethodFileSupport.h"
#include "methods/detail/MethodNames.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"

namespace ovak {

namespace {

// Keeps one slot per method in fDescs, filled from the live folder then the trash, or from the
// attributes cache alone in compiled mode. The indexes by identifier and name hold slot positions,
// and fArray mirrors each slot's attributes object, so a removed method leaves an empty slot
// (identifier 0) instead of shifting the others. Edits run between _BeginEdition and _EndEdition:
// they swap in an attributes object, bring the indexes up to date and call _Save, which writes
// dirty lines first and the cache last. Lookups are const and hand out shared infos; the two
// caches they fill, infos and missing names, have their own mutexes.
const char* const kJSONMethodFileExtension = "8zm";
// The names known to be missing that are kept (any name a client sends
// in a URL lands there).
constexpr size_t kMaxMissingNames = 256;

// Pairs the text of a "scope" attribute with its mode; both conversion functions scan the same
// table, so one new row serves reading and writing alike.
struct ScopeOfMode {
    const char* fText;
    uint8_t fMode;
};
const ScopeOfMode kRESTScopes[] = {
    {"none", eMethodREST_None},
    {"table", eMethodREST_Table},
    {"currentRecord", eMethodREST_CurrentRecord},
    {"currentSelection", eMethodREST_CurrentSelection},
};

// The "published8ZMobile" object inside the attributes, or null when there is none. The pointer is
// borrowed from inAttributes and must not be released.
const VJSONObject* mrepo_RESTObject(const VJSONObject* inAttributes)
{
    if (inAttributes == nullptr)
        return nullptr;
    return inAttributes->GetProperty(VString("published8ZMobile")).GetObject();
}

// A null object or an absent key reads as false, which is why clearing a flag elsewhere removes
// the key instead of storing a false value.
bool mrepo_BoolOf(const VJSONObject* inAttributes, const VString& inKey)
{
    return inAttributes != nullptr && inAttributes->GetProperty(inKey).IsTrue();
}

bool mrepo_BoolOf(const VJSONObject* inAttributes, const char* inKey)
{
    return mrepo_BoolOf(inAttributes, VString(inKey));
}

// The current time in the same JSON text form as the file time stamps, so that either kind can
// stand in a slot's fTimeStamp.
VString mrepo_Now()
{
    VString text;
    VTime::Now().GetJSONString(text);
    return text;
}

}  // namespace

namespace VMethodInfoKeys {

// Anything but the two known texts gives indifferent: null attributes, an absent key, a value that
// is not a string, or an unknown word.
uint8_t GetThreadSafety(const VJSONObject* inAttributes)
{
    if (inAttributes == nullptr)
        return eMethodThread_Indifferent;
    VJSONValue value = inAttributes->GetProperty(VString("preemptive"));
    VString text;
    if (!value.IsString())
        return eMethodThread_Indifferent;
    value.GetString(text);
    if (text.EqualToStringRaw(VString("capable")))
        return eMethodThread_Capable;
    if (text.EqualToStringRaw(VString("incapable")))
        return eMethodThread_Incapable;
    return eMethodThread_Indifferent;
}

// A missing object, a scope that is not a string and an unknown scope all end as eMethodREST_None,
// so callers need only compare with that one value to know that a method is not exposed.
uint8_t GetRESTMode(const VJSONObject* inAttributes)
{
    const VJSONObject* rest = mrepo_RESTObject(inAttributes);
    if (rest == nullptr)
        return eMethodREST_None;
    VJSONValue scope = rest->GetProperty(VString("scope"));
    if (!scope.IsString())
        return eMethodREST_None;
    VString text;
    scope.GetString(text);
    // The conversion writes its output only on a match, so this starting value is what an unknown
    // scope returns.
    uint8_t mode = eMethodREST_None;
    (void)RESTScopeAttributeToRESTMode(text, mode);
    return mode;
}

VString GetRESTTable(const VJSONObject* inAttributes)
{
    const VJSONObject* rest = mrepo_RESTObject(inAttributes);
    VString name;
    if (rest != nullptr)
        rest->GetProperty(VString("table")).GetString(name);
    // The value is checked to be a string before its text is used: {"table": 3} gives an empty
    // name, the same as no table at all.
    return rest != nullptr && rest->GetProperty(VString("table")).IsString() ? name : VString();
}

}  // namespace VMethodInfoKeys

// Leaves outMode untouched when it returns false; a caller that ignores the result must set a
// default first, as GetRESTMode does.
bool RESTScopeAttributeToRESTMode(const VString& inScope, uint8_t& outMode)
{
    for (const auto& s : kRESTScopes)
        if (inScope.EqualToStringRaw(VString(s.fText))) {
            outMode = s.fMode;
            return true;
        }
    return false;
}

bool RESTModeToRESTScopeAttribute(uint8_t inMode, VString& outScope)
{
    for (const auto& s : kRESTScopes)
        if (s.fMode == inMode) {
            outScope = VString(s.fText);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Method infos

VMethodInfo_json::VMethodInfo_json(VMethodList* inList, VJSONObject* inAttributes, int32_t inID,
                                   const VString& inName, bool inTrashed)
    : VMethodInfo(inList), fAttributes(inAttributes != nullptr ? inAttributes : new VJSONObject()), fID(inID),
      fName(inName), fTrashed(inTrashed)
{
    // An object made in the initializer list already carries the one reference this info owns;
    // only a passed object needs a Retain. Either way the destructor's single Release balances it,
    // and fAttributes is not null.
    if (inAttributes != nullptr)
        fAttributes->Retain();
}

VMethodInfo_json::~VMethodInfo_json()
{
    fAttributes->Release();
}

bool VMethodInfo_json::_Flag(const VString& inKey) const { return mrepo_BoolOf(fAttributes, inKey); }

// A trashed method stays hidden even when the invisible flag is ignored; the argument overrides
// that flag and nothing else.
bool VMethodInfo_json::IsVisible(bool inIgnoreInvisibleFlag) const
{
    if (fTrashed)
        return false;
    return inIgnoreInvisibleFlag || !GetInvisibleFlag();
}

// The flags' keys are made once: the web asks some of them at each request
// (shared read-only: a string's copies count their buffer atomically).
bool VMethodInfo_json::Is8ZActionAllowed() const
{
    static const VString key("publishedWeb");
    return _Flag(key);
}
bool VMethodInfo_json::GetInvisibleFlag() const
{
    static const VString key("invisible");
    return _Flag(key);
}
bool VMethodInfo_json::IsWebService() const
{
    static const VString key("publishedSoap");
    return _Flag(key);
}
bool VMethodInfo_json::IsPublishedInWSDL() const
{
    static const VString key("publishedWsdl");
    return _Flag(key);
}
bool VMethodInfo_json::IsExported() const
{
    static const VString key("shared");
    return _Flag(key);
}
bool VMethodInfo_json::IsSQLCallable() const
{
    static const VString key("publishedSql");
    return _Flag(key);
}
bool VMethodInfo_json::IsRemote() const
{
    static const VString key("executedOnServer");
    return _Flag(key);
}
uint8_t VMethodInfo_json::GetRESTMode() const { return VMethodInfoKeys::GetRESTMode(fAttributes); }
uint8_t VMethodInfo_json::GetThreadSafety() const { return VMethodInfoKeys::GetThreadSafety(fAttributes); }

// The attributes store the table by name, so the number is looked up at each call. 0 means that no
// table is named or that the list has no database.
int16_t VMethodInfo_json::GetRESTTable() const
{
    VString table = VMethodInfoKeys::GetRESTTable(fAttributes);
    V8ZDatabase* database = GetMethodList() != nullptr ? GetMethodList()->GetDatabase() : nullptr;
    if (table.IsEmpty() || database == nullptr)
        return 0;
    return db_FindTableNoByName(database, table);
}

// Hands out the shared object itself, not a copy: the caller must release it, and must clone it
// before changing anything.
VJSONObject* VMethodInfo_json::RetainAttributes() const
{
    fAttributes->Retain();
    return fAttributes;
}

// ---------------------------------------------------------------------------
// The catalogue

bool VMethodList_json::NameLess::operator()(const VString& inA, const VString& inB) const
{
    // Names that the collation finds equal are one key of the name index, even when their
    // characters differ. Spelling as written is handled apart, by fByExactName.
    return inA.CompareToString(inB, false) == CR_SMALLER;
}

VMethodList_json::VMethodList_json(V8ZRepository_file* inRepository)
    : VMethodList(inRepository->GetDatabase(), true), fRepository(inRepository), fArray(new VJSONArray(), false)
{
}

VMethodList_json::~VMethodList_json()
{
    // Each slot owns one reference to its attributes, apart from the one the array holds; emptied
    // slots have a null pointer.
    for (auto& desc : fDescs)
        if (desc.fAttributes != nullptr)
            desc.fAttributes->Release();
    // Detaches only when the repository still points here, since a newer list may have taken this
    // one's place and must stay registered.
    if (fRepository != nullptr && fRepository->GetMethodList() == this)
        fRepository->SetMethodList(nullptr);
}

// Returns null without a project, because loading dereferences the project without a check of its
// own.
VMethodList_json* VMethodList_json::Create(V8ZRepository_file* inRepository, bool inCacheOnly)
{
    if (inRepository == nullptr || inRepository->GetProject() == nullptr)
        return nullptr;
    auto* list = new VMethodList_json(inRepository);
    // Must be set before loading: _LoadFromDisk ends in _Save, which returns early for a compiled
    // list and so leaves the cache file, here the only source of attributes, as it is.
    list->fCompiled = inCacheOnly;
    inRepository->SetMethodList(list);
    list->_LoadFromDisk(inCacheOnly);
    return list;
}

void VMethodList_json::_LoadFromDisk(bool inCacheOnly)
{
    V8ZProject* project = fRepository->GetProject();
    VRefPtr<VJSONObject> cache;
    VRefPtr<VFile> cacheFile = AdoptRef(project->RetainMethodAttributesFile(eCheckNone));
    if (cacheFile) {
        VJSONValue root;
        if (mrepo::ReadJSONFile(*cacheFile, root) && root.GetObject() != nullptr)
            cache = VRefPtr<VJSONObject>(root.GetObject()->GetProperty(VString("methods")).GetObject());
    }
    // The new slots and array are built aside and handed over together by _RebuildIndexes, so the
    // current list stays whole while files are being read.
    std::vector<Desc> descs;
    VRefPtr<VJSONArray> array(new VJSONArray(), false);
    if (inCacheOnly) {
        for (VJSONPropertyConstIterator it(cache.Get()); cache && it.IsValid(); ++it) {
            const VString& name = it.GetName();
            VRefPtr<VFile> file = AdoptRef(project->RetainFileFromProjectMethodName(name, eCheckNone, false));
            // The identifier is asked for without creating one, so a cached name whose file gets
            // no identifier is left out of the list.
            const int32_t id = fRepository->GetMethodFileRepository()->GetMethodID(file.Get(), false);
            if (id == 0)
                continue;
            VJSONValue entry = it.GetValue();
            const VJSONObject* entryObject = entry.GetObject();
            Desc desc;
            desc.fID = id;
            desc.fName = name;
            VJSONValue attributes = entryObject != nullptr ? entryObject->GetProperty(VString("attributes")) : VJSONValue();
            desc.fAttributes = mrepo::CloneObject(attributes.GetObject());
            if (entryObject != nullptr)
                entryObject->GetProperty(VString("timeStamp")).GetString(desc.fTimeStamp);
            if (!array->Push(VJSONValue(desc.fAttributes))) {
                desc.fAttributes->Release();
                break;
            }
            // Array positions count from 1 and 0 means no place in the array. The first method
            // pushed gets position 1, and later replacements write to index 1 - 1 = 0.
            desc.fArrayPosition = array->GetCount();
            descs.push_back(desc);
        }
    } else {
        FileList live;
        FileList trashed;
        VRefPtr<VFolder> methods = AdoptRef(project->RetainMethodsFolder(eCheckExists));
        VRefPtr<VFolder> trash = AdoptRef(project->RetainTrashedMethodsFolder(eCheckExists));
        _LoadFolder(methods.Get(), live);
        _LoadFolder(trash.Get(), trashed);
        // Live files go first because the indexes keep the first slot for a key: if a live and a
        // trashed method share a name, the name leads to the live one.
        _LoadFiles(live, cache.Get(), false, descs, array.Get());
        _LoadFiles(trashed, cache.Get(), true, descs, array.Get());
    }
    _RebuildIndexes(descs, array.Get());
}

// Brings the list in line with the methods folder by adding and removing names only. A method that
// stays listed keeps the attributes in memory; its file is not read again here. Returns whether
// the list changed.
bool VMethodList_json::Reload()
{
    VRefPtr<VFolder> methods = AdoptRef(fRepository->GetProject()->RetainMethodsFolder(eCheckExists));
    FileList live;
    FileList fresh;
    _LoadFolder(methods.Get(), live);
    for (const auto& entry : live)
        if (fByName.find(entry.first) == fByName.end())
            fresh.push_back(entry);
    // A listed method whose file went from the folder leaves the list (a
    // trashed one lives in the trash's folder).
    std::vector<int32_t> gone;
    for (const Desc& desc : fDescs) {
        if (desc.fID == 0 || desc.fTrashed)
            continue;
        const bool onDisk = std::any_of(live.begin(), live.end(), [&desc](const auto& inEntry) {
            return inEntry.first.EqualToStringRaw(desc.fName);
        });
        if (!onDisk)
            gone.push_back(desc.fID);
    }
    bool changed = false;
    // The identifiers were gathered first because Remove empties slots and rebuilds the exact
    // names; it must not run while fDescs is being walked.
    for (int32_t id : gone)
        if (Remove(id, nullptr)) {
            changed = true;
            UpdateProcInList(id, true, false, false);
        }
    if (fresh.empty())
        return changed;
    std::vector<Desc> descs;
    VRefPtr<VJSONArray> read(new VJSONArray(), false);
    // No cache is passed, so the attributes of the new files come from their own first lines. The
    // temporary array only satisfies _LoadFiles: _AddMethod gives each method its real position in
    // fArray.
    _LoadFiles(fresh, nullptr, false, descs, read.Get());
    for (Desc& desc : descs) {
        if (_AddMethod(desc.fID, desc.fName, desc.fAttributes, nullptr, &desc.fTimeStamp)) {
            changed = true;
            UpdateProcInList(desc.fID, true, false, false);
        }
        // _LoadFiles leaves one reference in each slot it returns and _AddMethod retains its own,
        // so this one is released whether or not the method was added.
        desc.fAttributes->Release();
    }
    return changed;
}

// Collects (method name, file) pairs. A missing or unreadable folder adds nothing and is not
// reported, so to the callers it looks the same as an empty one.
void VMethodList_json::_LoadFolder(const VFolder* inFolder, FileList& outFiles) const
{
    if (inFolder == nullptr || !inFolder->Exists())
        return;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (inFolder->GetContents(files, folders, false) != VE_OK)
        return;
    for (auto& file : files) {
        if (!file->MatchExtension(VString(kJSONMethodFileExtension)))
            continue;
        VString fileName;
        file->GetNameWithoutExtension(fileName);
        // File names may carry encoded characters that method names hold plainly; the decoded form
        // is the one used in the indexes and as the key in the cache.
        VString name = DecodeReservedFileCharacters(fileName);
        VString untrashed;
        V8ZRepository::GetUntrashedName(name, untrashed);
        // The test runs on the name without its trash mark, as that is the part that must be one
        // valid method name; the pair stored below keeps the name as decoded.
        if (!mrepo::IsSingleNameToken(fDatabase, untrashed))
            continue;
        outFiles.emplace_back(name, file);
    }
}

// Fills one slot per file, taking the attributes from the cache when it is current and from the
// file otherwise. Each slot added to ioDescs owns a reference to its attributes, which the
// receiver must release or take over.
void VMethodList_json::_LoadFiles(const FileList& inFiles, const VJSONObject* inCache, bool inTrashed,
                                  std::vector<Desc>& ioDescs, VJSONArray* ioArray)
{
    for (const auto& [name, file] : inFiles) {
        Desc desc;
        mrepo::GetModificationTime(*file).GetJSONString(desc.fTimeStamp);
        const VJSONObject* cached =
            inCache != nullptr ? inCache->GetProperty(name).GetObject() : nullptr;
        VString cachedStamp;
        if (cached != nullptr)
            cached->GetProperty(VString("timeStamp")).GetString(cachedStamp);
        // The cache entry counts only if its stamp equals the file's modification time character
        // for character. An entry with a matching stamp but no "attributes" is still a hit, since
        // _Save leaves that key out for empty attributes.
        if (cached != nullptr && cached->GetProperty(VString("timeStamp")).IsString() &&
            cachedStamp.EqualToStringRaw(desc.fTimeStamp)) {
            desc.fAttributes = mrepo::CloneObject(cached->GetProperty(VString("attributes")).GetObject());
        } else {
            VString text;
            VJSONObject* attributes = nullptr;
            if (mrepo::ReadTextWithCR(*file, text) == VE_OK)
                attributes = VFileMethodRepository::CreateAttributesFromMethodCode(text);
            // A file that cannot be read or has no well-formed attributes line still becomes a
            // method, with an empty object, so later code finds a non-null pointer.
            desc.fAttributes = attributes != nullptr ? attributes : new VJSONObject();
        }
        desc.fID = fRepository->GetMethodFileRepository()->GetMethodID(file.Get(), true);
        desc.fName = name;
        desc.fTrashed = inTrashed;
        // No identifier or a failed push drops this file alone; its attributes are released here
        // because no slot will own them.
        if (desc.fID == 0 || !ioArray->Push(VJSONValue(desc.fAttributes))) {
            desc.fAttributes->Release();
            continue;
        }
        desc.fArrayPosition = ioArray->GetCount();
        ioDescs.push_back(desc);
    }
}

// Replaces the whole content of the list and takes over the references held by ioDescs. After the
// swap ioDescs holds the old slots, whose attributes have just been released, so the caller must
// not use it again.
void VMethodList_json::_RebuildIndexes(std::vector<Desc>& ioDescs, VJSONArray* inArray)
{
    for (auto& desc : fDescs)
        if (desc.fAttributes != nullptr)
            desc.fAttributes->Release();
    fDescs.swap(ioDescs);
    fArray = VRefPtr<VJSONArray>(inArray);
    fByName.clear();
    fByID.clear();
    for (size_t i = 0; i < fDescs.size(); ++i) {
        fByID.emplace(fDescs[i].fID, i);      // the first slot keeps a key
        fByName.emplace(fDescs[i].fName, i);
    }
    // Comes after the loop because the exact names copy their positions from fByName.
    _RebuildExactNames();
    _Save();
}

// Writes the dirty attributes lines, then the whole cache file. It does nothing for a compiled
// list or a project that is not writable; the slots then stay dirty.
void VMethodList_json::_Save()
{
    V8ZProject* project = fRepository->GetProject();
    if (project == nullptr || !project->IsWritable() || fCompiled)
        return;
    VRefPtr<VJSONObject> methods(new VJSONObject(), false);
    for (auto& desc : fDescs) {
        if (desc.fID == 0)
            continue;
        if (desc.fDirty) {
            (void)fRepository->GetMethodFileRepository()->SaveMethodAttributes(desc.fID, desc.fAttributes);
            desc.fDirty = false;
            // The file changed: the cache must carry its new time stamp, or
            // the next load would read the line again for nothing.
            VRefPtr<VFile> file = AdoptRef(fRepository->GetMethodFileRepository()->RetainMethodFile(desc.fID));
            if (file)
                mrepo::GetModificationTime(*file).GetJSONString(desc.fTimeStamp);
        }
        // The entry is built after any write above, so it carries the refreshed stamp. Empty
        // attributes are left out, and the loader accepts an entry holding a stamp alone.
        VRefPtr<VJSONObject> entry(new VJSONObject(), false);
        (void)entry->SetProperty(VString("timeStamp"), VJSONValue(desc.fTimeStamp));
        if (desc.fAttributes != nullptr && !desc.fAttributes->IsEmpty())
            (void)entry->SetProperty(VString("attributes"), VJSONValue(desc.fAttributes));
        (void)methods->SetProperty(desc.fName, VJSONValue(entry.Get()));
    }
    VRefPtr<VJSONObject> root(new VJSONObject(), false);
    (void)root->SetProperty(VString("methods"), VJSONValue(methods.Get()));
    VRefPtr<VFile> cacheFile = AdoptRef(project->RetainMethodAttributesFile(eCheckNone));
    if (cacheFile) {
        StErrorSilence silent;
        (void)mrepo::WriteJSONFile(*cacheFile, VJSONValue(root.Get()));
    }
}

bool VMethodList_json::_BeginEdition(V8ZUserLock*) const
{
    // The project method list lock of the user lock manager is taken here
    // once that manager exists; until then a single user edits.
    return fEditable && !fCompiled;
}

// Closes an edit, after _Save in the edits that save. The counter rises when REST exposure may
// have changed; compiled code is invalidated when names, the set of methods or thread safety may
// have changed.
void VMethodList_json::_EndEdition(bool inRESTChanged, bool inCompiledCodeStale)
{
    if (inRESTChanged)
        ++fRESTChanges;
    if (inCompiledCodeStale)
        fRepository->InvalidateCompiledCode();
}

// Returns null for an unknown identifier. The pointer leads into the fDescs vector, so it must not
// be kept across an edit: adding a method can move every slot.
const VMethodList_json::Desc* VMethodList_json::_FindByID(int32_t inID) const
{
    auto it = fByID.find(inID);
    return it == fByID.end() ? nullptr : &fDescs[it->second];
}

// Returns an info retained for the caller, shared between callers while the slot's attributes,
// identifier, name and trashed state stay the same.
VMethodInfo* VMethodList_json::_MakeInfo(const Desc& inDesc) const
{
    auto make = [&] {
        return new VMethodInfo_json(const_cast<VMethodList_json*>(this), inDesc.fAttributes, inDesc.fID, inDesc.fName,
                                    inDesc.fTrashed);
    };
    // A slot without attributes or identifier has no stable key, so its info is made for this
    // caller alone and not kept.
    if (inDesc.fAttributes == nullptr || inDesc.fID == 0)
        return make();
    // The infos are read-only: one serves every caller while it describes
    // the method as it stands. It holds its attributes object, so an object
    // found at the same address is that one.
    std::lock_guard<std::mutex> lock(fInfoLock);
    VRefPtr<VMethodInfo_json>& kept = fInfos[inDesc.fID];
    // Replacing the kept info drops only the cache's reference; callers still holding the old one
    // go on reading the attributes as they were.
    if (!kept || !kept->IsMadeOf(inDesc.fAttributes, inDesc.fID, inDesc.fName, inDesc.fTrashed))
        kept = VRefPtr<VMethodInfo_json>(make(), false);
    kept->Retain();
    return kept.Get();
}

VMethodInfo* VMethodList_json::RetainMethodInfo(int32_t inID) const
{
    const Desc* desc = _FindByID(inID);
    return desc != nullptr ? _MakeInfo(*desc) : nullptr;
}

// Gives the slot position or npos. It tries the exact spelling, then the names known to be
// missing, and only then the index by collation, whose misses are remembered for the next call.
size_t VMethodList_json::_FindByName(const VString& inName) const
{
    // A name as written (the usual case: the same text at each request)
    // needs no collation; any other form goes through the name index.
    const std::u16string_view exact(reinterpret_cast<const char16_t*>(inName.GetCPointer()),
                                    size_t(inName.GetLength()));
    if (auto it = fByExactName.find(exact); it != fByExactName.end())
        return it->second;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(fMissingLock);
        if (fMissingNames.find(exact) != fMissingNames.end())
            return std::string::npos;
        generation = fNamesGeneration;
    }
    auto it = fByName.find(inName);
    if (it != fByName.end())
        return it->second;
    std::lock_guard<std::mutex> lock(fMissingLock);
    // The names may have changed since the first check. If this task read generation 7 and an
    // added method raised it to 8 meanwhile, recording the miss now would hide a name that may
    // just have come into being.
    if (generation != fNamesGeneration)
        return std::string::npos;
    // The set is emptied as a whole when full: with 256 names kept, the next miss clears them and
    // leaves 1. Forgotten names merely cost another search in the index.
    if (fMissingNames.size() >= kMaxMissingNames)
        fMissingNames.clear();
    fMissingNames.emplace(exact);
    return std::string::npos;
}

// Must follow each change to fByName. It also forgets the missing names, as one of them may exist
// now, and raises the generation so that a lookup under way does not put an outdated miss back.
void VMethodList_json::_RebuildExactNames()
{
    {
        std::lock_guard<std::mutex> lock(fMissingLock);
        fMissingNames.clear();
        ++fNamesGeneration;
    }
    fByExactName.clear();
    for (const Desc& desc : fDescs) {
        if (desc.fName.IsEmpty())
            continue;
        // The position comes from fByName and not from this slot, so both indexes agree: if two
        // slots have names equal by collation, both spellings lead to the slot that holds the key.
        auto it = fByName.find(desc.fName);
        if (it != fByName.end())
            fByExactName.emplace(std::u16string(reinterpret_cast<const char16_t*>(desc.fName.GetCPointer()),
                                                size_t(desc.fName.GetLength())),
                                 it->second);
    }
}

VMethodInfo* VMethodList_json::RetainMethodInfo(const VString& inName) const
{
    const size_t position = _FindByName(inName);
    return position == std::string::npos ? nullptr : _MakeInfo(fDescs[position]);
}

int32_t VMethodList_json::GetMethodIDFromName(const VString& inName) const
{
    // With a wildcard the names are walked in index order and the first match wins; the exact-name
    // and missing-name shortcuts do not apply to patterns. 0 means not found.
    if (inName.FindUniChar(mrepo::kWildcard) > 0) {
        for (const auto& [name, position] : fByName)
            if (mrepo::MatchesWildcard(name, inName))
                return fDescs[position].fID;
        return 0;
    }
    const size_t position = _FindByName(inName);
    return position == std::string::npos ? 0 : fDescs[position].fID;
}

bool VMethodList_json::GetMethodName(int32_t inID, VString& outName) const
{
    const Desc* desc = _FindByID(inID);
    if (desc == nullptr || desc->fName.IsEmpty()) {
        outName.Clear();
        return false;
    }
    outName = desc->fName;
    return true;
}

bool VMethodList_json::AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes,
                                 V8ZUserLock* inLock)
{
    return _AddMethod(inID, inName, inAttributes, inLock, nullptr);
}

// Adds a method, or updates the attributes of one already listed under the same identifier and
// name. inFileStamp is given when the attributes were just read from the file; null means they
// still have to be written there. The list retains inAttributes itself.
bool VMethodList_json::_AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes, V8ZUserLock* inLock,
                                  const VString* inFileStamp)
{
    if (inID == 0 || inAttributes == nullptr || inName.IsEmpty() || !_BeginEdition(inLock))
        return false;
    auto it = fByID.find(inID);
    if (it == fByID.end()) {
        if (!fArray->Push(VJSONValue(inAttributes)))
            return false;
        Desc desc;
        desc.fID = inID;
        desc.fName = inName;
        // Attributes read from a file the list found are the file's own:
        // the file stays as its author wrote it.
        desc.fTimeStamp = inFileStamp != nullptr ? *inFileStamp : mrepo_Now();
        inAttributes->Retain();
        desc.fAttributes = inAttributes;
        desc.fArrayPosition = fArray->GetCount();
        // For a method that did not come from a file, this makes the _Save below write the
        // attributes line and then replace the provisional stamp with the file's own time.
        desc.fDirty = inFileStamp == nullptr;
        fDescs.push_back(desc);
        fByID.emplace(inID, fDescs.size() - 1);
        fByName.emplace(inName, fDescs.size() - 1);
        _RebuildExactNames();
        const bool rest = VMethodInfoKeys::GetRESTMode(inAttributes) != eMethodREST_None;
        _Save();
        _EndEdition(rest, true);
        return true;
    }
    Desc& desc = fDescs[it->second];
    // A known identifier with another name is refused: a rename has to move the file as well,
    // which is the work of _SetMethodName.
    if (!desc.fName.EqualToStringRaw(inName))
        return false;
    bool rest = false;
    bool thread = false;
    desc.fTimeStamp = mrepo_Now();
    _UpdateMethodAttribute(desc, inAttributes, rest, thread);
    desc.fDirty = false;
    _Save();
    _EndEdition(rest, thread);
    return true;
}

// Puts new attributes in a slot and in the array, and marks the slot for writing. The two flags
// are only raised, never cleared, so a loop over many methods can collect them. Old and new are
// compared here, so inAttributes must be a changed copy: a stored object edited in place would
// show no difference.
void VMethodList_json::_UpdateMethodAttribute(Desc& ioDesc, VJSONObject* inAttributes, bool& ioRESTChanged,
                                              bool& ioThreadChanged)
{
    const uint8_t oldMode = VMethodInfoKeys::GetRESTMode(ioDesc.fAttributes);
    const uint8_t newMode = VMethodInfoKeys::GetRESTMode(inAttributes);
    if (oldMode != newMode ||
        !VMethodInfoKeys::GetRESTTable(ioDesc.fAttributes).EqualToString(VMethodInfoKeys::GetRESTTable(inAttributes), false))
        ioRESTChanged = true;
    if (VMethodInfoKeys::GetThreadSafety(ioDesc.fAttributes) != VMethodInfoKeys::GetThreadSafety(inAttributes))
        ioThreadChanged = true;
    ioDesc.fTimeStamp = mrepo_Now();
    ioDesc.fDirty = true;
    // Retained before the old object is released, as both may be the same object and the release
    // could otherwise destroy it.
    inAttributes->Retain();
    if (ioDesc.fAttributes != nullptr)
        ioDesc.fAttributes->Release();
    ioDesc.fAttributes = inAttributes;
    if (ioDesc.fArrayPosition > 0)
        (void)fArray->SetAt(ioDesc.fArrayPosition - 1, VJSONValue(inAttributes));
}

bool VMethodList_json::SetMethodAttributes(int32_t inID, VJSONObject* inAttributes, V8ZUserLock* inLock)
{
    if (inID == 0 || inAttributes == nullptr || !_BeginEdition(inLock))
        return false;
    auto it = fByID.find(inID);
    if (it == fByID.end())
        return false;
    bool rest = false;
    bool thread = false;
    _UpdateMethodAttribute(fDescs[it->second], inAttributes, rest, thread);
    _Save();
    _EndEdition(rest, thread);
    // Comes after the save, when the slot already holds the new attributes.
    methodroots_AttributesChanged(GetDatabase(), inID);
    return true;
}

bool VMethodList_json::SetMethodName(int32_t inID, const VString& inName, V8ZUserLock* inLock)
{
    return _SetMethodName(inID, inName, nullptr, inLock);
}

bool VMethodList_json::SetMethodTrashed(int32_t inID, const VString& inName, bool inTrashed, V8ZUserLock* inLock)
{
    return _SetMethodName(inID, inName, &inTrashed, inLock);
}

// Renames, trashes or restores a method; a null inTrashed keeps the current trashed state. The
// file moves first, and name, state and indexes follow only on success, so a failed move leaves
// the method listed as it was.
bool VMethodList_json::_SetMethodName(int32_t inID, const VString& inName, const bool* inTrashed,
                                      V8ZUserLock* inLock)
{
    if (!_BeginEdition(inLock))
        return false;
    auto it = fByID.find(inID);
    if (it == fByID.end())
        return false;
    const size_t position = it->second;
    Desc& desc = fDescs[position];
    VJSONObject* copy = mrepo::CloneObject(desc.fAttributes);
    if (desc.fAttributes != nullptr)
        desc.fAttributes->Release();
    desc.fAttributes = copy;
    if (desc.fArrayPosition > 0)
        (void)fArray->SetAt(desc.fArrayPosition - 1, VJSONValue(copy));
    const bool rest = VMethodInfoKeys::GetRESTMode(copy) != eMethodREST_None;
    const bool trashed = inTrashed != nullptr ? *inTrashed : desc.fTrashed;
    if (desc.fName.EqualToStringRaw(inName) && trashed == desc.fTrashed) {
        _Save();
        _EndEdition(false, true);
        return true;
    }
    if (fRepository->MoveProjectMethod(inID, inName, trashed) != VE_OK) {
        _EndEdition(false, true);
        return false;
    }
    auto named = fByName.find(desc.fName);
    // The key is erased only if it leads to this slot; when two slots share a name it may belong
    // to the other one, which must stay reachable.
    if (named != fByName.end() && named->second == position)
        fByName.erase(named);
    // Copied before the slot is overwritten, because methodroots_Renamed needs the former name at
    // the end.
    const VString oldName = desc.fName;
    desc.fName = inName;
    desc.fTrashed = trashed;
    fByName.emplace(inName, position);
    _RebuildExactNames();
    _Save();
    _EndEdition(rest, true);
    methodroots_Renamed(GetDatabase(), inID, oldName);
    return true;
}

// Empties the slot instead of erasing it, since the indexes and array positions count on slots
// staying put. With three methods, removing the second leaves the third at index 2. The method's
// file is not touched here.
bool VMethodList_json::Remove(int32_t inID, V8ZUserLock* inLock)
{
    if (!_BeginEdition(inLock))
        return false;
    auto it = fByID.find(inID);
    if (it == fByID.end())
        return false;
    const size_t position = it->second;
    Desc& desc = fDescs[position];
    // Read now, because the attributes are released further down while _EndEdition still needs the
    // answer.
    const bool rest = VMethodInfoKeys::GetRESTMode(desc.fAttributes) != eMethodREST_None;
    if (desc.fArrayPosition > 0)
        (void)fArray->SetAt(desc.fArrayPosition - 1, VJSONValue());
    auto named = fByName.find(desc.fName);
    if (named != fByName.end() && named->second == position)
        fByName.erase(named);
    fByID.erase(it);
    const VString oldName = desc.fName;
    desc.fID = 0;
    desc.fDirty = false;
    desc.fName.Clear();
    if (desc.fAttributes != nullptr)
        desc.fAttributes->Release();
    desc.fAttributes = nullptr;
    desc.fArrayPosition = 0;
    _RebuildExactNames();
    _Save();
    _EndEdition(rest, true);
    methodroots_Renamed(GetDatabase(), inID, oldName);
    return true;
}

bool VMethodList_json::ApplyFlagsToAllMethodsStartingWith(int32_t inFlag, bool inValue, const VString& inPattern,
                                                          std::vector<int32_t>*)
{
    const VString key = MethodPropertyFlagToString(inFlag);
    if (key.IsEmpty() || !_BeginEdition(nullptr))
        return false;
    bool any = false;
    bool rest = false;
    bool thread = false;
    for (auto& desc : fDescs) {
        if (desc.fID == 0 || !mrepo::MatchesWildcard(desc.fName, inPattern))
            continue;
        any = true;
        // Works on a copy because infos already handed out share the current object.
        // _UpdateMethodAttribute retains the copy, so the reference held here can go at the end of
        // each turn.
        VRefPtr<VJSONObject> copy = AdoptRef(mrepo::CloneObject(desc.fAttributes));
        if (inValue)
            (void)copy->SetProperty(key, VJSONValue::Bool(true));
        else
            copy->RemoveProperty(key);
        _UpdateMethodAttribute(desc, copy.Get(), rest, thread);
    }
    if (any) {
        _Save();
        _EndEdition(rest, thread);
    }
    // True means that at least one name matched the pattern, even if the flag already had the
    // wanted value.
    return any;
}

bool VMethodList_json::_RESTTableIs(const Desc& inDesc, int16_t inTable) const
{
    VString name = VMethodInfoKeys::GetRESTTable(inDesc.fAttributes);
    if (name.IsEmpty() || fDatabase == nullptr)
        return false;
    return db_FindTableNoByName(fDatabase, name) == inTable;
}

bool VMethodList_json::ClearRESTForTable(int16_t inTable)
{
    if (!_BeginEdition(nullptr))
        return false;
    bool any = false;
    for (auto& desc : fDescs) {
        if (desc.fID == 0 || !_RESTTableIs(desc, inTable))
            continue;
        any = true;
        VJSONObject* copy = mrepo::CloneObject(desc.fAttributes);
        copy->RemoveProperty(VString("published8ZMobile"));
        desc.fAttributes->Release();
        desc.fAttributes = copy;
        if (desc.fArrayPosition > 0)
            (void)fArray->SetAt(desc.fArrayPosition - 1, VJSONValue(copy));
    }
    _Save();
    _EndEdition(any, false);
    return false;
}

void VMethodList_json::GetCompilerMethods(std::vector<int32_t>& outIDs) const
{
    outIDs.clear();
    for (const auto& desc : fDescs)
        if (desc.fID != 0 && desc.fName.BeginsWith(VString("Compiler_"), false))
            outIDs.push_back(desc.fID);
}

bool VMethodList_json::HasAtLeastOneExportedMethod() const
{
    for (const auto& desc : fDescs)
        if (desc.fID != 0 && !desc.fTrashed && mrepo_BoolOf(desc.fAttributes, "shared"))
            return true;
    return false;
}

void VMethodList_json::GetRemoteMethods(std::vector<int32_t>& outIDs) const
{
    outIDs.clear();
    for (const auto& desc : fDescs)
        if (desc.fID != 0 && mrepo_BoolOf(desc.fAttributes, "executedOnServer"))
            outIDs.push_back(desc.fID);
}

void VMethodList_json::GetTrashedMethods(std::vector<int32_t>& outIDs) const
{
    outIDs.clear();
    for (const auto& desc : fDescs)
        if (desc.fID != 0 && desc.fTrashed)
            outIDs.push_back(desc.fID);
}

// The infos are retained for the caller, who must release each one; the vector is cleared without
// releasing, so it must not come in with infos still owned. Table 0 asks for the methods of all
// tables.
void VMethodList_json::GetRESTMethods(int16_t inTable, std::vector<VMethodInfo*>& outInfos) const
{
    outInfos.clear();
    for (const auto& desc : fDescs) {
        if (desc.fID == 0 || desc.fTrashed || VMethodInfoKeys::GetRESTMode(desc.fAttributes) == eMethodREST_None)
            continue;
        if (inTable != 0 && !_RESTTableIs(desc, inTable))
            continue;
        outInfos.push_back(_MakeInfo(desc));
    }
}

// Counts slots from 1, emptied ones included. After the second of three methods is removed, 2
// gives null while 3 still gives an info, so a null does not mark the end of the list.
VMethodInfo* VMethodList_json::RetainNthMethodInfo(int32_t inN) const
{
    if (inN < 1 || inN > GetCount() || fDescs[size_t(inN - 1)].fID == 0)
        return nullptr;
    return _MakeInfo(fDescs[size_t(inN - 1)]);
}

// Searches from slot ioN on and leaves ioN at the slot found, so the caller adds 1 to go on. With
// shared methods in slots 2 and 4 of 4, starting at 1 stops at 2, starting at 3 stops at 4, and
// starting at 5 returns null.
VMethodInfo* VMethodList_json::RetainExportedMethodInfo(int32_t& ioN) const
{
    if (ioN < 1)
        ioN = 1;
    for (; ioN <= GetCount(); ++ioN) {
        const Desc& desc = fDescs[size_t(ioN - 1)];
        if (desc.fID != 0 && mrepo_BoolOf(desc.fAttributes, "shared"))
            return _MakeInfo(desc);
    }
    return nullptr;
}

// Returns the list's own object, retained for the caller. To change attributes, clone it and pass
// the copy to SetMethodAttributes, so that the change is detected and saved.
VJSONObject* VMethodList_json::RetainMethodAttributesByID(int32_t inID) const
{
    const Desc* desc = _FindByID(inID);
    if (desc == nullptr || desc->fAttributes == nullptr)
        return nullptr;
    desc->fAttributes->Retain();
    return desc->fAttributes;
}

}  // namespace ovak
