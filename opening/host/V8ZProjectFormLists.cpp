// The form lists of a project (see V8ZProjectFormLists.h): the form folders
// and the trash listed once, each sorted by folder name before numbering so
// that identifiers do not depend on the order the file system lists them;
// the attributes file read at the listing and written after it; renaming
// and trashing move the form's folder; descriptors kept while their files
// are unchanged.
#include "opening/host/V8ZProjectFormLists.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "project/VFileNameEncoding.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace fs = std::filesystem;

// Each listed form takes its identifier by pre-increment, so the first is 1 and 0 stays free to
// mean "no form", as GetFormIDFromName and AddForm return it. The counter is atomic because all
// the project lists of the process share it.
std::atomic<int32_t> VFormList_json::sID_seed{0};

namespace {

std::string FormFileName()
{
    VString name("form.");
    name += k8ZFormExtension;
    return name.ToStdString();
}

fs::path PathOf(const VFolder& inFolder) { return fs::path(inFolder.GetPath().GetPath().ToStdString()); }

// Counted in milliseconds, since pflist_FileStamp adds Unix milliseconds to it directly.
constexpr int64_t kPflistUnixEpochStamp = 62135596800000LL;   // 1970-01-01 as a toolbox stamp

// The RFC 3339 text of a regular file's modification time (to the
// millisecond, as the toolbox keeps file times); false when it cannot be
// read. One stat: an opening asks it of every form file.
bool pflist_FileStamp(const std::string& inPath, VString& outStamp)
{
    // Cleared first, so a failed call never leaves the stamp of an earlier file in outStamp.
    outStamp.Clear();
    struct stat status;
    // stat follows symbolic links, so a link to a regular file is accepted with the time of its
    // target; a folder is refused even though stat succeeds.
    if (::stat(inPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // The seconds are widened before the multiplication so that it cannot overflow a 32-bit time.
    // The nanoseconds are cut, not rounded: 10 s and 123456789 ns give 10000 + 123 = 10123 ms.
    const int64_t ms = int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    outStamp = VString(FormatRFC3339(VTime(kPflistUnixEpochStamp + ms)).c_str());
    return true;
}

// The root object of a JSON file (retained), or null: the file is missing,
// does not parse or holds no object. Errors are kept local. outText, when
// given, receives the bytes read.
VJSONObject* pflist_ReadObject(const VFile& inFile, std::string* outText = nullptr)
{
    StErrorContextInstaller local;
    VMemoryBuffer<> bytes;
    VJSONValue root;
    if (!inFile.Exists() || inFile.GetContent(bytes) != VE_OK)
        return nullptr;
    // The bytes are handed out before parsing, so the caller also gets the text of a file that
    // then turns out not to parse.
    if (outText != nullptr)
        outText->assign(static_cast<const char*>(bytes.GetDataPtr()), bytes.GetDataSize());
    if (VJSONImporter::ParseUTF8(bytes.GetDataPtr(), bytes.GetDataSize(), root) != VE_OK || !root.IsObject())
        return nullptr;
    // The object belongs to the local root value, so it is retained here to outlive it; the
    // callers take that reference over with AdoptRef.
    return RetainRefCountable(root.GetObject());
}

// The destination and shared flag that a form's root object, or its entry
// in the attributes file, carries.
void pflist_ReadAttributes(const VJSONObject* inObject, VFormList_json::Desc& ioForm)
{
    // The form info procedures may not be installed, or may lack an entry; the destination is then
    // 0.
    const VFormInfoProcs* procs = GetFormInfoProcs();
    ioForm.fDestination = procs != nullptr && procs->fGetDestination != nullptr ? procs->fGetDestination(inObject) : 0;
    bool shared = false;
    // The conditional applies to the whole && chain: the flag is 1 only when there is an object,
    // its "shared" reads as a boolean and that boolean is true. An absent property therefore
    // resets the flag to 0, unlike in FormDidChanged.
    ioForm.fShared = inObject != nullptr && inObject->GetPropertyAsBool(VString("shared"), shared) && shared ? 1 : 0;
}

}   // namespace

// ---------------------------------------------------------------------------
// VFormInfoCache

VFormInfoCache::~VFormInfoCache()
{
    // Gives back the reference that PutFormInfo took for each entry.
    for (auto& [id, entry] : fEntries)
        ReleaseFormInfo(entry.fInfo);
}

VString VFormInfoCache::ComputeStamp(const std::vector<VRefPtr<IFile>>& inFiles)
{
    StErrorContextInstaller local;
    VString stamp, one;
    for (const VRefPtr<IFile>& file : inFiles) {
        // One unreadable file voids the stamp of the whole set. An empty set also gives an empty
        // text, so an empty stamp serves as "cannot be checked" and PutFormInfo refuses it.
        if (!file || !pflist_FileStamp(file->GetPath().GetPath().ToStdString(), one))
            return VString();
        stamp += one;
    }
    return local.HasErrors() ? VString() : stamp;
}

void VFormInfoCache::Remove(int32_t inID)
{
    auto found = fEntries.find(inID);
    if (found == fEntries.end())
        return;
    ReleaseFormInfo(found->second.fInfo);
    fEntries.erase(found);
}

void VFormInfoCache::PutFormInfo(VFormInfo* inInfo, const std::vector<VRefPtr<IFile>>& inFiles)
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    if (inInfo == nullptr || procs == nullptr || procs->fRetain == nullptr || procs->fGetFormID == nullptr)
        return;
    // The key is the identifier the descriptor itself reports, not one passed by the caller.
    // RetainFormInfo looks entries up by the list's identifier, so the two must agree for the
    // cache to be of use.
    const int32_t id = procs->fGetFormID(inInfo);
    // The previous entry goes before the new stamp is known: if the stamp comes out empty, the
    // form is left without a kept descriptor rather than with the old one.
    Remove(id);
    Entry entry;
    entry.fStamp = ComputeStamp(inFiles);
    if (entry.fStamp.IsEmpty())
        return;
    // Retained only after the last early return, so no path leaks a reference. This one is the
    // cache's own; the caller keeps the one it already holds.
    procs->fRetain(inInfo);
    entry.fInfo = inInfo;
    entry.fFiles = inFiles;
    fEntries.emplace(id, std::move(entry));
}

VFormInfo* VFormInfoCache::RetainFormInfo(int32_t inID)
{
    const VFormInfoProcs* procs = GetFormInfoProcs();
    auto found = fEntries.find(inID);
    if (found == fEntries.end() || procs == nullptr || procs->fRetain == nullptr)
        return nullptr;
    // The files are asked for their times again at every request. A file that has gone makes the
    // new stamp empty, which cannot equal the stored one because PutFormInfo never stores an empty
    // stamp.
    if (!ComputeStamp(found->second.fFiles).EqualToStringRaw(found->second.fStamp)) {
        Remove(inID);
        return nullptr;
    }
    // A second reference, for the caller: it stays valid when a later Remove drops the one of the
    // cache.
    procs->fRetain(found->second.fInfo);
    return const_cast<VFormInfo*>(found->second.fInfo);
}

// ---------------------------------------------------------------------------
// VFormList_json

bool VFormList_json::NameLess::operator()(const VString& a, const VString& b) const
{
    // Two names of which neither is smaller share one slot of fByName. This is looser than the raw
    // comparisons in FollowFolder and SetFormTrashed, so a rename can change a name that the map
    // treats as the same.
    return a.CompareToString(b, false) == CR_SMALLER;
}

// The order matters: the attributes are read before the listing that uses them, the forms folder
// is listed before the trash so that trashed forms come last, and the maps are built once the list
// is complete because they hold positions in it. Without a usable cache the forms keep empty
// stamps; these are written out, match no file time at the next opening, and so make it read the
// form files.
VFormList_json::VFormList_json(V8ZDatabase* inDatabase, int16_t inTable) : fDatabase(inDatabase), fTable(inTable)
{
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    // The attributes of the last listing: {"forms": {name: entry}}; anything
    // else is no cache, and the file is written again below.
    VRefPtr<VJSONObject> cache;
    std::string stored;
    if (VRefPtr<VFile> file =
            AdoptRef(project != nullptr ? project->RetainFormAttributesFile(fTable, eCheckExists) : nullptr)) {
        VRefPtr<VJSONObject> root = AdoptRef(pflist_ReadObject(*file, &stored));
        if (root)
            cache = VRefPtr<VJSONObject>(root->GetProperty(VString("forms")).GetObject());
    }
    _Discover(false, cache.Get());
    _Discover(true, nullptr);
    _RebuildMaps();
    _WriteAttributes(stored);
}

VFormList_json* VFormList_json::Create(V8ZDatabase* inDatabase, int16_t inTable)
{
    return new VFormList_json(inDatabase, inTable);
}

// Appends to fForms, one call for each of the two folders. A null inCache leaves stamp,
// destination and shared flag at their defaults, which is the case for all trashed forms.
void VFormList_json::_Discover(bool inTrashed, const VJSONObject* inCache)
{
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    if (project == nullptr)
        return;
    VRefPtr<VFolder> folder = AdoptRef(project->RetainFormsFolder(fTable, eCheckExists, inTrashed));
    if (!folder)
        return;
    // Each form is a folder holding the form file, named as the project
    // names it (the folder name encodes reserved characters).
    const std::string formFile = FormFileName();
    std::vector<std::string> names;
    std::error_code ec;
    // The error code overloads keep the walk from throwing; an error ends it and the names
    // gathered so far are still listed.
    for (fs::directory_iterator it(PathOf(*folder), ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry whose type cannot be read is passed over without
        // ending the walk.
        std::error_code fileError;
        if (it->is_directory(fileError) && fs::is_regular_file(it->path() / formFile, fileError))
            names.push_back(it->path().filename().string());
    }
    // This is byte order on the encoded folder names, so "B" comes before "a". With the counter at
    // 0, folders "Output" and "Input" give "Input" identifier 1 and "Output" 2.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        Desc form;
        form.fName = DecodeReservedFileCharacters(VString(n.c_str()));
        form.fID = ++sID_seed;
        form.fTrashed = inTrashed ? 1 : 0;
        // Without a cache nothing is read: the next opening reads the files.
        const fs::path formPath = PathOf(*folder) / n / formFile;
        if (inCache != nullptr && pflist_FileStamp(formPath.string(), form.fStamp)) {
            const VJSONObject* entry = inCache->GetProperty(form.fName).GetObject();
            const VJSONValue stamp = entry != nullptr ? entry->GetProperty(VString("timeStamp")) : VJSONValue();
            VString kept;
            if (stamp.IsString())
                stamp.GetString(kept);
            // The form file is parsed only when the stored time differs from the current one. A
            // form missing from the cache has no string stamp and takes the reading branch too.
            if (stamp.IsString() && kept.EqualToStringRaw(form.fStamp)) {
                pflist_ReadAttributes(entry, form);
            } else {
                VRefPtr<VJSONObject> root =
                    AdoptRef(pflist_ReadObject(VFile(VFilePath(VString(formPath.string().c_str())))));
                if (root)
                    pflist_ReadAttributes(root.Get(), form);
            }
        }
        fForms.push_back(form);
    }
}

void VFormList_json::_WriteAttributes(const std::string& inStored) const
{
    V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    if (project == nullptr || !project->IsWritable() || fDatabase->IsCompiled())
        return;
    const VFormInfoProcs* procs = GetFormInfoProcs();
    VRefPtr<VJSONObject> forms = AdoptRef(new VJSONObject());
    for (const Desc& form : fForms) {
        // Trashed forms are left out, which matches their listing without a cache.
        if (form.fID == 0 || form.fTrashed != 0)
            continue;
        VRefPtr<VJSONObject> entry = AdoptRef(new VJSONObject());
        (void)entry->SetPropertyAsString(VString("timeStamp"), form.fStamp);
        // Destination 0 and an unset shared flag are not written; pflist_ReadAttributes has the
        // same defaults for the flag when the entry is read back.
        if (form.fDestination != 0 && procs != nullptr && procs->fSetDestination != nullptr)
            procs->fSetDestination(entry.Get(), form.fDestination);
        if (form.fShared != 0)
            (void)entry->SetProperty(VString("shared"), VJSONValue::Bool(true));
        (void)forms->SetProperty(form.fName, VJSONValue(entry.Get()));
    }
    VRefPtr<VJSONObject> root = AdoptRef(new VJSONObject());
    (void)root->SetProperty(VString("forms"), VJSONValue(forms.Get()));
    // Errors from here on stay local: failing to write this file must not make the opening fail.
    StErrorContextInstaller local;
    VString text;
    VRefPtr<VFile> file = AdoptRef(project->RetainFormAttributesFile(fTable, eCheckCreate));
    if (!file ||
        VJSONWriter(kJSONWriter_EscapeControls | kJSONWriter_Pretty).StringifyObject(root.Get(), text) != VE_OK)
        return;
    // A current file is left as it is: writing it again would only cost
    // every opening a synced write.
    if (!inStored.empty() && text.ToStdString() == inStored)
        return;
    (void)file->SetContentAsString(text, VTC_UTF_8, eCRM_NONE, true);   // a cache: the next opening reads the forms
}

void VFormList_json::_RebuildMaps()
{
    // The maps hold indexes into fForms, so they are rebuilt after each change that adds, removes
    // or renames a form. Without it a lookup could give another form or reach past the end.
    fByName.clear();
    fByID.clear();
    for (size_t i = 0; i < fForms.size(); ++i) {
        fByID[fForms[i].fID] = i;
        // A form outside the trash wins over a trashed one of the same name;
        // among forms of one state the later one wins.
        auto [at, added] = fByName.emplace(fForms[i].fName, i);
        // emplace leaves an existing entry alone, so the replacement is decided here. With "A" at
        // 0 and a trashed "A" at 2, the name stays at 0; with two trashed "A" at 4 and 5, it moves
        // to 5.
        if (!added && !(fForms[at->second].fTrashed == 0 && fForms[i].fTrashed != 0))
            at->second = i;
    }
}

// The pointer goes into fForms and holds only until the list is next changed.
const VFormList_json::Desc* VFormList_json::_Find(int32_t inID) const
{
    auto found = fByID.find(inID);
    return found != fByID.end() ? &fForms[found->second] : nullptr;
}

int32_t VFormList_json::GetFormIDFromName(const VString& inName) const
{
    auto found = fByName.find(inName);
    return found != fByName.end() ? fForms[found->second].fID : 0;
}

bool VFormList_json::GetFormNameFromID(int32_t inID, VString& outName) const
{
    outName.Clear();
    const Desc* form = _Find(inID);
    if (form == nullptr)
        return false;
    outName = form->fName;
    return true;
}

VFormInfo* VFormList_json::RetainFormInfo(int32_t inID) const
{
    const Desc* form = _Find(inID);
    const VFormInfoProcs* procs = GetFormInfoProcs();
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    if (form == nullptr || procs == nullptr || procs->fFromFile == nullptr || project == nullptr)
        return nullptr;
    // Asked before the form file is looked up, so an unchanged form costs only the file time
    // checks.
    if (VFormInfo* kept = fInfos.RetainFormInfo(inID))
        return kept;
    VRefPtr<VFile> file = AdoptRef(project->RetainFormFile(fTable, form->fName, eCheckExists, form->fTrashed != 0));
    if (!file)
        return nullptr;
    // Table 0 stands for the project forms, which have no table to pass on.
    VDB8ZTableProxy* table = fTable != 0 ? fDatabase->GetCritHandle(fTable) : nullptr;
    std::vector<VRefPtr<IFile>> files;
    // The procedure fills files with what the descriptor was built from, and these files decide
    // how long it is kept. If they give no stamp, the descriptor is still returned, just not kept.
    VFormInfo* info =
        procs->fFromFile(this, fDatabase, table, file.Get(), form->fName, form->fID, form->fTrashed != 0, files);
    if (info != nullptr)
        fInfos.PutFormInfo(info, files);
    return info;
}

VFormInfo* VFormList_json::RetainFormInfo(const VString& inName) const
{
    const int32_t id = GetFormIDFromName(inName);
    return id != 0 ? RetainFormInfo(id) : nullptr;
}

VFormInfo* VFormList_json::IterateNext(int32_t* ioPosition) const
{
    // The position is an index into fForms, trashed forms included; start it at 0. With three
    // forms of which the second cannot be built, the calls return the first (position 1), the
    // third (position 3), then null. A negative position ends at once.
    while (ioPosition != nullptr && *ioPosition >= 0 && size_t(*ioPosition) < fForms.size()) {
        VFormInfo* info = RetainFormInfo(fForms[size_t(*ioPosition)].fID);
        // Advanced before the result is tested; otherwise a form that cannot be built would be
        // tried forever.
        ++*ioPosition;
        if (info != nullptr)
            return info;
    }
    return nullptr;
}

bool VFormList_json::IsFormTrashed(int32_t inID) const
{
    const Desc* form = _Find(inID);
    return form != nullptr && form->fTrashed != 0;
}

void VFormList_json::GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t inFlags) const
{
    // Appends without clearing outInfos. With no flags the result is the forms outside the trash,
    // shared or not; the two flags combine, each filtering on its own.
    for (const Desc& form : fForms) {
        if (form.fTrashed != 0 && (inFlags & kFormInfos_WithTrashed) == 0)
            continue;
        if (form.fShared == 0 && (inFlags & kFormInfos_SharedOnly) != 0)
            continue;
        outInfos.emplace_back(form.fName, form.fID, form.fDestination);
    }
}

void VFormList_json::GetTrashedForms(std::vector<int32_t>& outIDs) const
{
    for (const Desc& form : fForms) {
        if (form.fTrashed != 0)
            outIDs.push_back(form.fID);
    }
}

namespace {

// The project's form list lock (one number for all its lists); null when it
// cannot be taken.
VRefPtr<V8ZUserLock> LockLists(V8ZDatabase* inDatabase, V8ZUserLock* inLock)
{
    V8ZUserLockManager* locks = inDatabase != nullptr ? inDatabase->GetUserLockManager() : nullptr;
    if (locks == nullptr)
        return nullptr;
    return AdoptRef(locks->AcquireFormList(0, 2, inLock));
}

}   // namespace

bool VFormList_json::AddForm(const VString& inName, int16_t inDestination, int32_t* outID, V8ZUserLock* inLock)
{
    if (outID != nullptr)
        *outID = 0;
    // Held until the function returns, so the name check and the insertion happen under the same
    // lock. The name map covers the trash too, so the name of a trashed form is refused as well.
    VRefPtr<V8ZUserLock> lock = LockLists(fDatabase, inLock);
    if (!lock || inName.IsEmpty() || fByName.find(inName) != fByName.end())
        return false;
    Desc form;
    form.fName = inName;
    // The caller has yet to write the form's files, so there is no file time to read and the
    // current time stands in.
    form.fStamp = VString(FormatRFC3339(VTime::Now()).c_str());
    form.fID = ++sID_seed;
    form.fDestination = inDestination;
    fForms.push_back(form);
    _RebuildMaps();
    if (outID != nullptr)
        *outID = form.fID;
    return true;
}

// Works in two passes over names read from disk: first it drops the listed forms without a folder,
// then it adds the folders without a listed form. A folder renamed from "A" to "B" by another
// program thus gives two identifiers, that of "A" and a new one for "B". After the call the one
// that went is no longer found in the list, which tells them apart.
std::vector<int32_t> VFormList_json::FollowFolder()
{
    std::vector<int32_t> changed;
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    VRefPtr<VFolder> folder = AdoptRef(project != nullptr ? project->RetainFormsFolder(fTable, eCheckNone) : nullptr);
    if (!folder)
        return changed;
    const std::string formFile = FormFileName();
    std::vector<VString> onDisk;
    std::error_code ec;
    for (fs::directory_iterator it(PathOf(*folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (it->is_directory(fileError) && fs::is_regular_file(it->path() / formFile, fileError))
            onDisk.push_back(DecodeReservedFileCharacters(VString(it->path().filename().string().c_str())));
    }
    // A folder that cannot be read tells nothing: the forms stay listed.
    if (ec)
        return changed;
    const auto listedOnDisk = [&onDisk](const VString& inName) {
        return std::any_of(onDisk.begin(), onDisk.end(),
                           [&inName](const VString& n) { return n.EqualToStringRaw(inName); });
    };
    std::vector<Desc> kept;
    for (const Desc& form : fForms) {
        // Only forms outside the trash are checked, since onDisk holds the forms folder alone.
        if (form.fTrashed == 0 && !listedOnDisk(form.fName))
            changed.push_back(form.fID);
        else
            kept.push_back(form);
    }
    fForms.swap(kept);
    for (const VString& name : onDisk) {
        const bool listed = std::any_of(fForms.begin(), fForms.end(), [&name](const Desc& form) {
            return form.fTrashed == 0 && form.fName.EqualToStringRaw(name);
        });
        if (listed)
            continue;
        Desc form;
        form.fName = name;
        form.fID = ++sID_seed;
        // The listed name is decoded, so it is encoded again to get back to the folder on disk.
        const fs::path formPath = PathOf(*folder) / EncodeReservedFileCharacters(name).ToStdString() / formFile;
        if (pflist_FileStamp(formPath.string(), form.fStamp))
            if (VRefPtr<VJSONObject> root =
                    AdoptRef(pflist_ReadObject(VFile(VFilePath(VString(formPath.string().c_str()))))))
                pflist_ReadAttributes(root.Get(), form);
        fForms.push_back(form);
        changed.push_back(form.fID);
    }
    // When nothing changed, the kept forms are the old list in the old order and the maps still
    // hold.
    if (!changed.empty())
        _RebuildMaps();
    return changed;
}

bool VFormList_json::SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock)
{
    const Desc* form = _Find(inID);
    return form != nullptr && SetFormTrashed(inID, inName, form->fTrashed != 0, inLock);
}

// The folder is moved first and the list follows only once that succeeded, so a failure leaves
// both as they were. The identifier stays the same through a rename or a move to or from the
// trash.
bool VFormList_json::SetFormTrashed(int32_t inID, const VString& inName, bool inTrashed, V8ZUserLock* inLock)
{
    const V8ZProject* project = fDatabase != nullptr ? fDatabase->GetProject() : nullptr;
    auto found = fByID.find(inID);
    if (project == nullptr || found == fByID.end() || inName.IsEmpty())
        return false;
    VRefPtr<V8ZUserLock> lock = LockLists(fDatabase, inLock);
    if (!lock)
        return false;
    Desc& form = fForms[found->second];
    const bool trashed = form.fTrashed != 0;
    if (form.fName.EqualToStringRaw(inName) && trashed == inTrashed)
        return false;
    // Looked up under the old name and state, so this must come before the form is updated below.
    VRefPtr<VFolder> current = AdoptRef(project->RetainFormFolder(fTable, form.fName, eCheckExists, trashed));
    VRefPtr<VFolder> target = AdoptRef(project->RetainFormsFolder(fTable, eCheckCreate, inTrashed));
    if (!current || !target)
        return false;
    const fs::path to = PathOf(*target) / EncodeReservedFileCharacters(inName).ToStdString();
    std::error_code ec;
    // Another form's folder is never replaced.
    if (fs::exists(fs::symlink_status(to, ec)))
        return false;
    fs::rename(PathOf(*current), to, ec);
    if (ec)
        return false;
    form.fName = inName;
    form.fTrashed = inTrashed ? 1 : 0;
    _RebuildMaps();
    // The kept descriptor was built with the old name, trash state and file paths.
    fInfos.Remove(inID);
    return true;
}

void VFormList_json::FormDidChanged(const VString& inName, const VJSONObject* inRoot)
{
    auto found = fByName.find(inName);
    if (inRoot == nullptr || found == fByName.end())
        return;
    Desc& form = fForms[found->second];
    const VFormInfoProcs* procs = GetFormInfoProcs();
    form.fDestination = procs != nullptr && procs->fGetDestination != nullptr ? procs->fGetDestination(inRoot) : 0;
    bool shared = false;
    // The flag changes only when the root carries "shared"; without it the form keeps the value it
    // had.
    if (inRoot->GetPropertyAsBool(VString("shared"), shared))
        form.fShared = shared ? 1 : 0;
    // Dropped at once rather than left to the stamp check, as stamps count whole milliseconds and
    // a save within the same one would go unnoticed.
    fInfos.Remove(form.fID);
}

}  // namespace ovak
