// The form lists of a project (see V8ZProjectFormLists.h): the form folders
// and the trash listed once, each sorted by folder name before numbering so
// that identifiers do not depend on the order the file system lists them;
// renaming and trashing move the form's folder.
#include "opening/host/V8ZProjectFormLists.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/project/V8ZFileExtensions.h"
#include "app/project/V8ZProject.h"
#include "app/project/VFileNameEncoding.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

namespace fs = std::filesystem;

std::atomic<int32_t> VFormList_json::sID_seed{0};

namespace {

std::string FormFileName()
{
    VString name("form.");
    name += k8ZFormExtension;
    return name.ToStdString();
}

fs::path PathOf(const VFolder& inFolder) { return fs::path(inFolder.GetPath().GetPath().ToStdString()); }

}   // namespace

bool VFormList_json::NameLess::operator()(const VString& a, const VString& b) const
{
    return a.CompareToString(b, false) == CR_SMALLER;
}

VFormList_json::VFormList_json(V8ZDatabase* inDatabase, int16_t inTable) : fDatabase(inDatabase), fTable(inTable)
{
    _Discover(false);
    _Discover(true);
    _RebuildMaps();
}

VFormList_json* VFormList_json::Create(V8ZDatabase* inDatabase, int16_t inTable)
{
    return new VFormList_json(inDatabase, inTable);
}

void VFormList_json::_Discover(bool inTrashed)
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
    for (fs::directory_iterator it(PathOf(*folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (it->is_directory(fileError) && fs::is_regular_file(it->path() / formFile, fileError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        Desc form;
        form.fName = DecodeReservedFileCharacters(VString(n.c_str()));
        form.fID = ++sID_seed;
        form.fTrashed = inTrashed ? 1 : 0;
        fForms.push_back(form);
    }
}

void VFormList_json::_RebuildMaps()
{
    fByName.clear();
    fByID.clear();
    for (size_t i = 0; i < fForms.size(); ++i) {
        fByID[fForms[i].fID] = i;
        // A form outside the trash wins over a trashed one of the same name;
        // among forms of one state the later one wins.
        auto [at, added] = fByName.emplace(fForms[i].fName, i);
        if (!added && !(fForms[at->second].fTrashed == 0 && fForms[i].fTrashed != 0))
            at->second = i;
    }
}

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

bool VFormList_json::IsFormTrashed(int32_t inID) const
{
    const Desc* form = _Find(inID);
    return form != nullptr && form->fTrashed != 0;
}

void VFormList_json::GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t inFlags) const
{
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
    VRefPtr<V8ZUserLock> lock = LockLists(fDatabase, inLock);
    if (!lock || inName.IsEmpty() || fByName.find(inName) != fByName.end())
        return false;
    Desc form;
    form.fName = inName;
    form.fID = ++sID_seed;
    form.fDestination = inDestination;
    fForms.push_back(form);
    _RebuildMaps();
    if (outID != nullptr)
        *outID = form.fID;
    return true;
}

bool VFormList_json::SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock)
{
    const Desc* form = _Find(inID);
    return form != nullptr && SetFormTrashed(inID, inName, form->fTrashed != 0, inLock);
}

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
    return true;
}

}  // namespace ovak
