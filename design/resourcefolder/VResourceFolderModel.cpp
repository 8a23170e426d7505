// The Resources folder model: building the tree from the disk, the folder
// and file operations (server first on a remote client), the copies and
// their progress, and the folder's signals.
#include "design/resourcefolder/VResourceFolderModel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/files/VResourceFolderChangeNotification.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/host/VResourceFolderNotificationManager.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VAlert.h"
#include "platform/ipc/VTask.h"
#include "values/VLocalizedStrings.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

// The folder kind by which server requests name the Resources folder.
constexpr int32_t kServerResourcesKind = 36;

VString RU_Name(const fs::path& inPath) { return VString(inPath.filename().string().c_str()); }

fs::path RU_Path(const VString& inText) { return fs::path(inText.ToStdString()); }

// Names compare without accents or case.
bool RU_Same(const VString& inA, const VString& inB) { return inA.EqualToString(inB, false); }

// A path with "." and ".." resolved and links followed where they exist.
fs::path RU_Canonical(const fs::path& inPath)
{
    // weakly_canonical resolves the part of the path that exists and tidies the rest as text, so a
    // file or folder about to be created can be checked before it is there. If the disk refuses,
    // the path is tidied as text alone.
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(inPath, ec);
    return ec ? inPath.lexically_normal() : canonical;
}

// Whether inPath lies inside (or is) inRoot, on a folder boundary.
bool RU_Within(const fs::path& inRoot, const fs::path& inPath)
{
    // Both sides are resolved first, so neither ".." nor a link can hide where a path really
    // leads.
    const std::string root = RU_Canonical(inRoot).string(), path = RU_Canonical(inPath).string();
    if (path.size() < root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    // A shared beginning is not enough. With root "/db/Resources" (13 characters),
    // "/db/Resources2/a" passes the test above, but its character at index 13 is "2" and not "/",
    // so it is outside. A root that itself ends in "/" has its boundary already.
    return path.size() == root.size() || path[root.size()] == '/' || (!root.empty() && root.back() == '/');
}

// Milliseconds since the epoch: 12 s and 345678901 ns give 12345. lstat reads a link's own time,
// not its target's; a path that cannot be read gives 0.
int64_t RU_ModifiedMs(const fs::path& inPath)
{
    struct stat st {};
    if (::lstat(inPath.c_str(), &st) != 0)
        return 0;
    return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

VString RU_Description(const fs::path& inPath)
{
    // The kinds the page describes; the toolbox's kind table is richer.
    static const struct {
        const char* fExtension;
        const char* fDescription;
    } kKinds[] = {{".png", "PNG picture"},  {".jpg", "JPEG picture"}, {".jpeg", "JPEG picture"},
                  {".svg", "SVG picture"},  {".gif", "GIF picture"},  {".html", "HTML document"},
                  {".css", "Style sheet"},  {".js", "JavaScript"},    {".json", "JSON document"},
                  {".xml", "XML document"}, {".txt", "Text"},         {".xlf", "XLIFF document"}};
    std::string extension = inPath.extension().string();
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold for bytes beyond ASCII. "Logo.PNG" becomes ".png" and so finds "PNG
    // picture"; an extension missing from the table gives an empty text.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& kind : kKinds)
        if (extension == kind.fExtension)
            return VString(kind.fDescription);
    return VString();
}

// Takes errno as well as the value of a std::error_code from the filesystem calls, which is an
// errno number on POSIX. Numbers without a code of their own are kept readable as 1000 plus the
// number: 13 becomes 1013.
VError RU_Errno(int inErrno)
{
    switch (inErrno) {
        case ENOENT:
            return VE_RESOURCES_FILE_MISSING;
        case EISDIR:
            return VE_RESOURCES_IS_FOLDER;
        default:
            return MakeError(kCOMPONENT_TOOLBOX, 1000 + uint32_t(inErrno));
    }
}

}   // namespace

// ---------------------------------------------------------------- tree

VResourceFolderModel::VResourceFolderModel(V8ZDatabase_application* inHost, const fs::path& inFolder)
    : fHost(inHost), fRemote(inHost != nullptr && inHost->IsRemote()), fResourcesPath(inFolder)
{
    // Without a given folder the host's own Resources folder is looked up. If that does not exist
    // the path stays empty, and _IsInside then refuses every path.
    if (fResourcesPath.empty() && inHost != nullptr) {
        St8ZFolderDatabase folders;
        Make8ZFolderDatabase(inHost, folders);
        VRefPtr<VFolder> folder = AdoptRef(Retain8ZFolder(eFolder_DatabaseResources, false, &folders));
        if (folder && folder->Exists())
            fResourcesPath = fs::path(folder->GetPath().GetPath().ToStdString());
    }
    // Resolved once here, because _ServerPath and the copies take paths relative to it purely as
    // text: a link left in it would make resolved paths look as if they lay elsewhere.
    if (!fResourcesPath.empty())
        fResourcesPath = RU_Canonical(fResourcesPath);
}

// The signal holds this object as its receiver, so the connection must end before the object does.
VResourceFolderModel::~VResourceFolderModel() { DisconnectFolderSignal(); }

// Replaces the whole tree. The items are owned by their parents, so every item pointer taken
// earlier is dead after this call.
void VResourceFolderModel::BuildFolderTree()
{
    fRoot = std::make_unique<VResourceFolderItem>();
    fRoot->fRef = _NextRef();
    fRoot->fName = VString("Resources");
    fRoot->fPath = fResourcesPath;
    // With no folder on the disk the tree still has its root item, merely without files or
    // children, so lookups need no special case.
    std::error_code ec;
    if (fResourcesPath.empty() || !fs::is_directory(fResourcesPath, ec))
        return;
    _BuildFileList(fRoot.get());
    _BuildFolderTree(fRoot.get(), true);
}

// The callback runs last, when the new tree stands and the count has gone up, so it can read both.
void VResourceFolderModel::Rebuild()
{
    BuildFolderTree();
    ++fRebuildCount;
    if (fRebuilt)
        fRebuilt();
}

// Adds the subfolders of one folder and descends into each. inTop is true just for the first
// level, where one more name is left out.
void VResourceFolderModel::_BuildFolderTree(VResourceFolderItem* inItem, bool inTop)
{
    std::error_code ec;
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(inItem->fPath, ec)) {
        // A linked folder is not followed: it could lead out of the
        // Resources folder or round in a circle.
        if (!entry.is_directory(ec) || entry.is_symlink(ec))
            continue;
        const VString name = RU_Name(entry.path());
        // rfind with position 0 tests the first character alone: names beginning with a dot are
        // left out at every depth, while "Cache", in any case, is left out directly under the root
        // and shown further down.
        if (name.ToStdString().rfind('.', 0) == 0 || (inTop && RU_Same(name, VString("Cache"))))
            continue;
        folders.push_back(entry.path());
    }
    // The disk returns entries in no promised order; sorting keeps the tree, and the refs handed
    // out along it, in a repeatable order.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& path : folders) {
        VResourceFolderItem* child = _AppendFolder(inItem, RU_Name(path));
        _BuildFileList(child);
        _BuildFolderTree(child, false);
    }
}

// Unlike a linked folder, a link to a regular file is listed, since is_regular_file looks at the
// link's target.
void VResourceFolderModel::_BuildFileList(VResourceFolderItem* inItem)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(inItem->fPath, ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        _AppendFile(inItem, RU_Name(file));
}

bool VResourceFolderModel::_SkipThisFile(const fs::path& inFile)
{
    const VString name = RU_Name(inFile);
    // The empty test must come first: front() of an empty string is undefined.
    return name.IsEmpty() || RU_Same(name, VString("thumbs.db")) || name.ToStdString().front() == '.';
}

// Adds a file to the list or refreshes the entry it already has. An entry with the same name,
// compared without accents or case, keeps its ref, so copying over a file does not create a second
// entry.
void VResourceFolderModel::_AppendFile(VResourceFolderItem* inItem, const VString& inName)
{
    const fs::path path = inItem->fPath / inName.ToStdString();
    if (_SkipThisFile(path))
        return;
    auto found = std::find_if(inItem->fFiles.begin(), inItem->fFiles.end(),
                              [&](const VResourceFileItem& inFile) { return RU_Same(inFile.fName, inName); });
    if (found == inItem->fFiles.end()) {
        inItem->fFiles.push_back({});
        // push_back may move the vector's storage, which makes the earlier iterator useless, so it
        // is taken anew.
        found = inItem->fFiles.end() - 1;
        found->fRef = _NextRef();
    }
    found->fName = inName;
    found->fLastModif = RU_ModifiedMs(path);
    found->fDesc = RU_Description(path);
    // The content may have changed under the same name, so a thumbnail made earlier no longer
    // counts.
    found->fThumbDirty = true;
    std::error_code ec;
    found->fSize = uint32_t(uint64_t(fs::file_size(path, ec)));
}

// Returns the present child if the name is taken, so making or copying a folder that is already in
// the tree merges into it.
VResourceFolderItem* VResourceFolderModel::_AppendFolder(VResourceFolderItem* inParent, const VString& inName)
{
    if (VResourceFolderItem* existing = _FindFolder(inParent, inName))
        return existing;
    auto item = std::make_unique<VResourceFolderItem>();
    item->fRef = _NextRef();
    item->fName = inName;
    item->fPath = inParent->fPath / inName.ToStdString();
    item->fParent = inParent;
    inParent->fChildren.push_back(std::move(item));
    // The item lives on the heap under its unique_ptr, so this pointer stays good when fChildren
    // grows; it dies when the item is erased or the tree is rebuilt.
    return inParent->fChildren.back().get();
}

VResourceFolderItem* VResourceFolderModel::_FindFolder(VResourceFolderItem* inParent, const VString& inName) const
{
    // FindFolderByPath relies on this: once a part is not found, null is carried through the
    // remaining parts to the result.
    if (inParent == nullptr)
        return nullptr;
    for (auto& child : inParent->fChildren)
        if (RU_Same(child->fName, inName))
            return child.get();
    return nullptr;
}

// Walks the tree, not the disk. "images/./icons/" visits "images" and "icons"; an empty path gives
// the root. A leading "/" is a part of its own that matches no folder, so an absolute path gives
// null.
VResourceFolderItem* VResourceFolderModel::FindFolderByPath(const std::string& inRelative) const
{
    VResourceFolderItem* item = fRoot.get();
    for (const fs::path& part : fs::path(inRelative))
        if (!part.empty() && part != ".")
            item = _FindFolder(item, VString(part.string().c_str()));
    return item;
}

// Answers from the tree: a file put on the disk since the last build, or one that _SkipThisFile
// leaves out, does not exist here.
bool VResourceFolderModel::_FileExist(const VResourceFolderItem* inFolder, const VString& inName) const
{
    return inFolder != nullptr &&
           std::any_of(inFolder->fFiles.begin(), inFolder->fFiles.end(),
                       [&](const VResourceFileItem& inFile) { return RU_Same(inFile.fName, inName); });
}

bool VResourceFolderModel::_FolderExist(VResourceFolderItem* inParent, const VString& inName) const
{
    return _FindFolder(inParent, inName) != nullptr;
}

// ---------------------------------------------------------------- checks

bool VResourceFolderModel::IsAcceptableName(const VString& inName)
{
    const std::string name = inName.ToStdString();
    // ".." is refused anywhere in the name, so "a..b" fails too, while ".hidden" passes.
    if (name.empty() || name == "." || name.find("..") != std::string::npos)
        return false;
    // Separators would turn one name into several path parts. ":" is among them because server
    // paths are divided by it, so a name holding one would be cut in two there.
    for (UniChar c :
         std::u16string_view(reinterpret_cast<const char16_t*>(inName.GetCPointer()), size_t(inName.GetLength())))
        if (c == u'/' || c == u'\\' || c == 0 || c == u':')
            return false;
    return true;
}

bool VResourceFolderModel::_IsInside(const fs::path& inPath) const
{
    // The empty test is needed because an empty root, taken as text, is the beginning of any path.
    return !fResourcesPath.empty() && RU_Within(fResourcesPath, inPath);
}

// With the folder at "/db/Resources", "/db/Resources/img/a.png" becomes ":img:a.png" with the
// leading colon and "img:a.png" without. Requests that create, rename or delete pass the colon;
// putting a file does not. The Resources folder itself gives an empty text, without a colon in
// either case.
VString VResourceFolderModel::_ServerPath(const fs::path& inPath, bool inLeadingColon) const
{
    std::string relative = RU_Canonical(inPath).lexically_relative(fResourcesPath).generic_string();
    if (relative == ".")
        relative.clear();
    // The server's folder paths use ":" between their parts.
    std::replace(relative.begin(), relative.end(), '/', ':');
    if (inLeadingColon && !relative.empty())
        relative.insert(relative.begin(), ':');
    return VString(relative.c_str());
}

// Hands the error back so that callers can show and return it in one statement. VE_OK passes
// through without an alert and leaves fLastShownError as it was.
VError VResourceFolderModel::_Show(VError inError)
{
    if (inError == VE_OK)
        return inError;
    fLastShownError = inError;
    VString text = gs("ResourcesPage_Error", "The Resources folder could not be changed (error {errNum}).");
    // The message shows the low 32 bits of the error.
    FormatLocalizedParameter(text, VString("errNum"), int32_t(uint32_t(uint64_t(inError))));
    VAlert::OkAlert(VString("Resources"), text);
    return inError;
}

// Called after a change has succeeded, so that the others are told of a state that is already in
// place. It does nothing unless this is a remote client whose host has a notification manager.
void VResourceFolderModel::_Broadcast()
{
    if (!fRemote || fHost == nullptr)
        return;
    if (VResourceFolderNotificationManager* manager = fHost->GetResourceFolderNotificationManager())
        manager->BroadcastChangeNotification(false);
}

// ---------------------------------------------------------------- folders

VError VResourceFolderModel::_NewFolder(VResourceFolderItem* inParent, const VString& inName)
{
    // A missing parent, or a root without a folder on the disk, counts as nothing to do and not as
    // an error.
    if (inParent == nullptr || inParent->fPath.empty())
        return VE_OK;
    if (!IsAcceptableName(inName))
        return _Show(
            vThrowError(VE_RESOURCES_BAD_NAME, VString("A folder name may not hold \"/\", \"\\\", \":\" or \"..\".")));
    const fs::path folder = inParent->fPath / inName.ToStdString();
    // An acceptable name can still lead out: if a link of that name exists already, the check
    // follows it.
    if (!_IsInside(folder))
        return _Show(vThrowError(VE_RESOURCES_OUTSIDE));
    // The server goes first: if it refuses, neither the local folder nor the tree is touched.
    VError err = VE_OK;
    if (fRemote)
        err = CreateFolderOnServer(fHost, kServerResourcesKind, _ServerPath(folder, true), nullptr);
    if (err == VE_OK) {
        std::error_code ec;
        // A folder that exists already is no error for create_directories, and _AppendFolder then
        // finds its item, so the call succeeds without a duplicate.
        fs::create_directories(folder, ec);
        if (ec)
            err = vThrowError(RU_Errno(ec.value()));
    }
    if (err != VE_OK)
        return _Show(err);
    (void)_AppendFolder(inParent, inName);
    _Broadcast();
    return VE_OK;
}

// Each item stores its full path, so a new name must be written through the whole subtree:
// renaming "img" to "pics" turns "/R/img/icons" into "/R/pics/icons" as well. The disk is not
// touched here.
void VResourceFolderModel::_UpdateFolderFullPath_MoveRename(VResourceFolderItem* inItem, const fs::path& inPath,
                                                            const VString& inName)
{
    inItem->fName = inName;
    inItem->fPath = inPath;
    for (auto& child : inItem->fChildren)
        _UpdateFolderFullPath_MoveRename(child.get(), inPath / child->fName.ToStdString(), child->fName);
}

VError VResourceFolderModel::_RenameFolder(VResourceFolderItem* inItem, const VString& inName)
{
    // The root stands for the Resources folder itself and cannot be renamed through the model.
    if (inItem == nullptr || inItem == fRoot.get() || inItem->fPath.empty())
        return VE_OK;
    if (!IsAcceptableName(inName))
        return _Show(
            vThrowError(VE_RESOURCES_BAD_NAME, VString("A folder name may not hold \"/\", \"\\\", \":\" or \"..\".")));
    const fs::path renamed = inItem->fPath.parent_path() / inName.ToStdString();
    if (!_IsInside(renamed))
        return _Show(vThrowError(VE_RESOURCES_OUTSIDE));
    if (fRemote)
        if (VError err =
                RenameFolderOnServer(fHost, kServerResourcesKind, _ServerPath(inItem->fPath, true), inName, nullptr);
            err != VE_OK)
            return _Show(err);
    std::error_code ec;
    fs::rename(inItem->fPath, renamed, ec);
    if (ec)
        return _Show(vThrowError(RU_Errno(ec.value())));
    // The tree follows after the disk has been renamed; on a failure the items keep the paths that
    // still exist.
    _UpdateFolderFullPath_MoveRename(inItem, renamed, inName);
    _Broadcast();
    return VE_OK;
}

VError VResourceFolderModel::_DeleteFolder(VResourceFolderItem* inItem)
{
    // The root has no parent to be removed from, and deleting it would take away the whole
    // Resources folder; it is passed over without an error.
    if (inItem == nullptr || inItem == fRoot.get() || inItem->fParent == nullptr || !_IsInside(inItem->fPath))
        return VE_OK;
    if (fRemote)
        if (VError err =
                DeleteFolderOnServer(fHost, kServerResourcesKind, _ServerPath(inItem->fPath, true), 1, nullptr);
            err != VE_OK)
            return _Show(err);
    std::error_code ec;
    fs::remove_all(inItem->fPath, ec);   // links inside are removed, never followed
    if (ec)
        return _Show(vThrowError(RU_Errno(ec.value())));
    auto& siblings = inItem->fParent->fChildren;
    // Erasing the unique_ptr destroys the item with its whole subtree, so inItem, and any pointer
    // to something below it, must not be used after this line.
    std::erase_if(siblings, [inItem](const auto& inChild) { return inChild.get() == inItem; });
    _Broadcast();
    return VE_OK;
}

// ---------------------------------------------------------------- files

VError VResourceFolderModel::_RenameFile(VResourceFolderItem* inFolder, const VString& inFile, const VString& inName)
{
    // The file is looked up in the tree, so a name that is not listed there is passed over without
    // touching the disk.
    if (inFolder == nullptr || !_FileExist(inFolder, inFile))
        return VE_OK;
    if (!IsAcceptableName(inName))
        return _Show(
            vThrowError(VE_RESOURCES_BAD_NAME, VString("A file name may not hold \"/\", \"\\\", \":\" or \"..\".")));
    const fs::path from = inFolder->fPath / inFile.ToStdString(), to = inFolder->fPath / inName.ToStdString();
    if (!_IsInside(to))
        return _Show(vThrowError(VE_RESOURCES_OUTSIDE));
    if (fRemote)
        if (VError err = RenameFileOnServer(fHost, kServerResourcesKind, _ServerPath(from, true), inName, nullptr);
            err != VE_OK)
            return _Show(err);
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        return _Show(vThrowError(RU_Errno(ec.value())));
    for (VResourceFileItem& file : inFolder->fFiles)
        if (RU_Same(file.fName, inFile)) {
            file.fName = inName;
            break;
        }
    _Broadcast();
    return VE_OK;
}

// With inQuiet the error is returned without an alert and a success is not broadcast; _DeleteFiles
// uses this to give one alert and one broadcast for a whole selection.
VError VResourceFolderModel::_DeleteFile(VResourceFolderItem* inFolder, const VString& inFile, bool inQuiet)
{
    if (inFolder == nullptr || !_FileExist(inFolder, inFile))
        return VE_OK;
    const fs::path path = inFolder->fPath / inFile.ToStdString();
    VError err = VE_OK;
    // From here each step runs only while err is still VE_OK: bounds, server, disk, then tree. The
    // check follows links, so a listed link that leads out of the folder is refused.
    if (!_IsInside(path))
        err = vThrowError(VE_RESOURCES_OUTSIDE);
    if (err == VE_OK && fRemote)
        err = DeleteFileOnServer(fHost, kServerResourcesKind, _ServerPath(path, true), nullptr);
    if (err == VE_OK && ::unlink(path.c_str()) != 0)
        err = vThrowError(RU_Errno(errno));
    if (err == VE_OK) {
        auto found = std::find_if(inFolder->fFiles.begin(), inFolder->fFiles.end(),
                                  [&](const VResourceFileItem& inItem) { return RU_Same(inItem.fName, inFile); });
        // found cannot be the end here: _FileExist compared the same names in the same way at the
        // start.
        inFolder->fFiles.erase(found);
    }
    if (inQuiet)
        return err;
    if (err != VE_OK)
        return _Show(err);
    _Broadcast();
    return VE_OK;
}

// Stops at the first failure and returns whether anything was deleted. If the second of three
// files fails, the first is gone and broadcast, the error is shown, the third is untouched and the
// result is true.
bool VResourceFolderModel::_DeleteFiles(const std::vector<std::pair<VResourceFolderItem*, VString>>& inFiles)
{
    bool deleted = false;
    VError err = VE_OK;
    for (const auto& [folder, name] : inFiles) {
        err = _DeleteFile(folder, name, true);
        if (err != VE_OK)
            break;
        deleted = true;
    }
    if (deleted)
        _Broadcast();
    if (err != VE_OK)
        (void)_Show(err);
    return deleted;
}

// ---------------------------------------------------------------- copies

VError VResourceFolderModel::_CopyFileOrFolder(const fs::path& inSource, VResourceFolderItem* inDestination,
                                               VProgressIndicator* inProgress)
{
    std::error_code ec;
    // symlink_status looks at the link itself, so a link is neither file nor folder here and ends
    // as VE_RESOURCES_NOT_FOUND. Errors of the copies are returned without an alert, and a success
    // is not broadcast here.
    const fs::file_status status = fs::symlink_status(inSource, ec);
    if (inDestination == nullptr || ec)
        return vThrowError(VE_RESOURCES_NOT_FOUND);
    if (fs::is_regular_file(status))
        return _CopyFile(inSource, inDestination, inProgress);
    if (fs::is_directory(status))
        return _CopyFolder(inSource, inDestination, inProgress);
    return vThrowError(VE_RESOURCES_NOT_FOUND);
}

VError VResourceFolderModel::_CopyFile(const fs::path& inSource, VResourceFolderItem* inDestination,
                                       VProgressIndicator* inProgress)
{
    // A file dropped on the folder it is already in would be copied over itself; resolving both
    // sides recognises this through links too.
    if (RU_Canonical(inSource.parent_path()) == RU_Canonical(inDestination->fPath))
        return VE_OK;
    const fs::path destination = inDestination->fPath / inSource.filename();
    if (_SkipThisFile(inSource))
        return VE_OK;
    if (!_IsInside(destination))
        return vThrowError(VE_RESOURCES_OUTSIDE);
    // Taken from the resolved destination, so that _LocPutOneFile, which joins it to the root
    // again, arrives at the place that was just checked.
    const fs::path relative = RU_Canonical(destination).lexically_relative(fResourcesPath);
    VRefPtr<VProgressIndicator> progress(inProgress);
    if (progress)
        progress->SetMessage(VString("Copying files...."));
    VError err = VE_OK;
    if (fRemote) {
        if (progress)
            progress->SetMessage(VString("Copying files on server...."));
        VFile source(VFilePath(VString(inSource.c_str())));
        // The server receives the file before the local folder does; if it fails, the local copy
        // is not started.
        err = PutOneFileOnServer(fHost, kServerResourcesKind, _ServerPath(destination, false), source, progress.Get(),
                                 nullptr);
    }
    if (err == VE_OK)
        err = _LocPutOneFile(fResourcesPath, inSource, relative, progress.Get());
    // Adds the file or, if one of that name was replaced, refreshes its date, size and
    // description.
    if (err == VE_OK)
        _AppendFile(inDestination, RU_Name(destination));
    return err;
}

VError VResourceFolderModel::_CopyFolder(const fs::path& inSource, VResourceFolderItem* inDestination,
                                         VProgressIndicator* inProgress)
{
    // The resolved paths are needed for both tests below: copying a folder into its own subtree
    // would meet its own output and descend without end.
    const fs::path source = RU_Canonical(inSource), target = RU_Canonical(inDestination->fPath);
    if (source == target)
        return VE_OK;
    std::error_code ec;
    // Asked of the path as given, not the resolved one, so a link to a folder is refused as a
    // source.
    if (!fs::is_directory(fs::symlink_status(inSource, ec)))
        return vThrowError(VE_RESOURCES_NO_FOLDER);
    // Into itself or one of its subfolders: nothing.
    if (RU_Within(source, target))
        return VE_OK;
    const fs::path created = inDestination->fPath / source.filename();
    if (!_IsInside(created))
        return vThrowError(VE_RESOURCES_OUTSIDE);
    fs::create_directories(created, ec);
    if (ec)
        return vThrowError(RU_Errno(ec.value()));
    VResourceFolderItem* item = _AppendFolder(inDestination, RU_Name(created));
    // The entries are gathered before anything is copied, so the listing is finished when the
    // writing starts.
    std::vector<fs::path> folders, files;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        // Links are not followed, whether to files or folders.
        if (entry.is_symlink(ec))
            continue;
        if (entry.is_directory(ec))
            folders.push_back(entry.path());
        else if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // Subfolders come before the folder's own files. The first error ends the copy at every level,
    // and what was copied until then stays, on the disk and in the tree.
    for (const fs::path& folder : folders) {
        if (VError err = _CopyFolder(folder, item, inProgress); err != VE_OK)
            return err;
        VTaskMgr::Yield();
    }
    for (const fs::path& file : files) {
        if (VError err = _CopyFile(file, item, inProgress); err != VE_OK)
            return err;
        VTaskMgr::Yield();
    }
    return VE_OK;
}

// Copies one regular file to inRoot / inRelative and touches no tree. The caller must have checked
// that the destination lies inside the root; this function does not.
VError _LocPutOneFile(const fs::path& inRoot, const fs::path& inSource, const fs::path& inRelative,
                      VProgressIndicator* inProgress)
{
    // O_NOFOLLOW makes open fail with ELOOP if the source itself is a link, which is reported as
    // not found.
    const int in = ::open(inSource.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return vThrowError(errno == ELOOP ? VE_RESOURCES_NOT_FOUND : VE_RESOURCES_FILE_MISSING);
    // Asked of the open descriptor, so the size, times and permission bits belong to the very file
    // being read.
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return vThrowError(VE_RESOURCES_FILE_MISSING);
    }
    const fs::path destination = inRoot / inRelative;
    std::error_code ec;
    // Found out now, because the rename at the end could not put a file in a folder's place and
    // the whole copy would be wasted.
    if (fs::is_directory(destination, ec)) {
        ::close(in);
        return vThrowError(VE_RESOURCES_IS_FOLDER);
    }
    // A failure is not tested here, since opening the partial file below then fails and reports
    // it.
    fs::create_directories(destination.parent_path(), ec);
    // The copy is written beside its destination and takes its place only
    // when complete, so a stopped or failed copy leaves no half file.
    const fs::path partial = destination.parent_path() / ("." + destination.filename().string() + ".partial");
    // O_TRUNC clears what an interrupted copy may have left under this name. The leading dot keeps
    // the partial file out of the tree, as _SkipThisFile passes over such names.
    const int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (out < 0) {
        ::close(in);
        return vThrowError(RU_Errno(errno));
    }
    if (inProgress != nullptr) {
        VString label = gs("AppCommonCopying", "Copying ");
        label += RU_Name(destination);
        label += " {curValue} / {maxValue}";
        // From here on errors leave the loop with break and not return, so that EndSession, the
        // closing of both files and the removal of the partial file are reached.
        inProgress->BeginSession(int64_t(st.st_size), label, true);
    }
    VError err = VE_OK;
    char buffer[kResourceCopyBlockSize];
    int64_t done = 0;
    // The blocks go from file to file inside the kernel when it can
    // (copy_file_range), a run of kResourceKernelBlocks blocks a call: a
    // call per 8142 bytes costs more than the copy itself. Through the
    // buffer otherwise, one block at a time. Progress, stop and yield come
    // after every call either way.
    bool inKernel = true;
    for (;;) {
        ssize_t n = -1;
        if (inKernel) {
            // Null offsets make the call use and advance the positions of both descriptors, so a
            // switch to the buffer carries on exactly where the kernel stopped.
            n = ::copy_file_range(in, nullptr, out, nullptr, kResourceCopyBlockSize * kResourceKernelBlocks, 0);
            // These errors say that the kernel cannot copy between this pair of files, so the same
            // stretch is tried again through the buffer. Others are treated as failures of the
            // copy itself.
            if (n < 0 &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
                inKernel = false;
                continue;
            }
        } else {
            n = ::read(in, buffer, sizeof buffer);
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            err = vThrowError(RU_Errno(errno));
            break;
        }
        // The end of the source ends the loop, not st_size, which serves as the progress maximum
        // and may be out of date if the file changes meanwhile.
        if (n == 0)
            break;
        done += n;
        // Counts the bytes taken from the source; on the buffer path they are not written yet. A
        // false answer means stop, and the partial file is then discarded.
        if (inProgress != nullptr && !inProgress->Progress(done)) {
            err = vThrowError(VE_RESOURCES_STOPPED);
            break;
        }
        // write may take less than asked: of 8142 bytes it may accept 5000, and the next round
        // writes the remaining 3142 from buffer + 5000. In kernel mode the data is already in
        // place and the loop is skipped.
        for (ssize_t written = 0; !inKernel && written < n;) {
            const ssize_t w = ::write(out, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                err = vThrowError(RU_Errno(errno));
                break;
            }
            written += w;
        }
        // The break after a failed write leaves just the inner loop; this one ends the copy.
        if (err != VE_OK)
            break;
        VTaskMgr::Yield();
    }
    if (inProgress != nullptr)
        inProgress->EndSession();
    // Done after the last write, which would set a new modification time, and before the rename,
    // so the file appears under its name with its times already set.
    if (err == VE_OK) {
        // The copy keeps the source's times and permission bits.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(out, times);   // times are a courtesy: the copy stands without them
        (void)::fchmod(out, st.st_mode & 07777);
    }
    ::close(in);
    // close can report a write error that was held back, so it must come before the rename. It
    // stands first in the condition so that it runs even when the copy has already failed.
    if (::close(out) != 0 && err == VE_OK)
        err = vThrowError(RU_Errno(errno));
    // Both names are in the same folder, so the rename is a single step that replaces an existing
    // file: a reader sees the old or the new one, never a mixture.
    if (err == VE_OK && ::rename(partial.c_str(), destination.c_str()) != 0)
        err = vThrowError(RU_Errno(errno));
    if (err != VE_OK)
        (void)::unlink(partial.c_str());
    return err;
}

// ---------------------------------------------------------------- free functions

VError ResourceFolder_FileExist(V8ZDatabase_application* inHost, const VString& inRelative)
{
    // The model serves to find the folder and its tree is not built, so the answers below come
    // from the disk. The codes are returned without being thrown, as a missing file is an ordinary
    // answer here.
    VResourceFolderModel model(inHost);
    const fs::path root = model.GetResourcesPath();
    if (root.empty())
        return VE_RESOURCES_NO_FOLDER;
    std::string relative = inRelative.ToStdString();
    // Both ways of writing a path are taken: ":img:a.png" and "/img/a.png" become "img/a.png".
    std::replace(relative.begin(), relative.end(), ':', '/');
    // Leading slashes must go, because joining an absolute path to the root would replace the
    // root: root / "/img" is "/img".
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    const fs::path path = root / relative;
    if (!RU_Within(root, path))
        return VE_RESOURCES_OUTSIDE;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return VE_RESOURCES_IS_FOLDER;
    return fs::is_regular_file(path, ec) ? VE_OK : VE_RESOURCES_FILE_MISSING;
}

// inDestination names a folder inside Resources, and the file keeps the name it has in inSource:
// "/tmp/a.png" to ":img" becomes "img/a.png".
VError CopyFileToResourceFolder(V8ZDatabase_application* inHost, const VString& inSource, const VString& inDestination,
                                bool /*inFlag*/, VProgressIndicator* inProgress)
{
    VResourceFolderModel model(inHost);
    const fs::path root = model.GetResourcesPath();
    if (root.empty())
        return vThrowError(VE_RESOURCES_NO_FOLDER);
    std::string relative = inDestination.ToStdString();
    std::replace(relative.begin(), relative.end(), ':', '/');
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    const fs::path source = RU_Path(inSource);
    const fs::path folder = root / relative;
    // The file is already in the folder asked for, which counts as done.
    if (RU_Canonical(folder) == RU_Canonical(source.parent_path()))
        return VE_OK;
    const fs::path destination = folder / source.filename();
    if (!RU_Within(root, destination))
        return vThrowError(VE_RESOURCES_OUTSIDE);
    const fs::path inside = RU_Canonical(destination).lexically_relative(root);
    if (model.IsRemote()) {
        // The server path has no leading colon, the same form as _CopyFile sends.
        std::string serverPath = inside.generic_string();
        std::replace(serverPath.begin(), serverPath.end(), '/', ':');
        VFile file(VFilePath(VString(source.c_str())));
        if (VError err = PutOneFileOnServer(inHost, kServerResourcesKind, VString(serverPath.c_str()), file, inProgress,
                                            nullptr);
            err != VE_OK)
            return err;
    }
    // Neither a tree nor a broadcast follows; a model that is already open shows the file after
    // its next rebuild.
    return _LocPutOneFile(root, source, inside, inProgress);
}

// ---------------------------------------------------------------- signals

void VResourceFolderModel::ConnectFolderSignal()
{
    // fConnected makes a second call harmless, so one Disconnect is enough to undo any number of
    // connects.
    if (!fRemote || fHost == nullptr || fConnected)
        return;
    fHost->CreateSignalMail(VString(kSignal_ResourceFolderUpdated))
        ->Connect(this, &VResourceFolderModel::_FolderUpdated);
    fConnected = true;
}

void VResourceFolderModel::DisconnectFolderSignal()
{
    if (!fConnected || fHost == nullptr)
        return;
    // The host may no longer have the signal; the connection then counts as ended all the same.
    if (auto* signal = fHost->GetSignalMail(VString(kSignal_ResourceFolderUpdated)))
        signal->Disconnect(this);
    fConnected = false;
}

// The signal's content is not used: any change rebuilds the whole tree, which ends the life of all
// earlier items.
void VResourceFolderModel::_FolderUpdated(V8ZDatabase*, VRefPtr<VValueBag>) { Rebuild(); }

// Only passes the request on through a signal of the host; the tree is left as it is. Without that
// signal nothing happens.
void VResourceFolderModel::SyncFolder()
{
    if (!fRemote || fHost == nullptr)
        return;
    if (auto* signal = fHost->GetSignalMail(VString("res_folder_forcesync")))
        signal->Trigger(fHost, AdoptRef(new VValueBag));
}

}   // namespace ovak
