// The Resources folder model of the design toolbox: a tree of the
// database's Resources folder (its subfolders, each with the list of its
// files) kept in step with the disk, the folder and file operations, and
// the copying of files and folders into the folder in 8142-byte blocks.
// On a remote client the folder on disk is the local copy of the server's:
// each change is made on the server first, then locally, and the other
// clients are told; the page rebuilds when the server says the folder
// changed ("res_folder_updated").
// Every name typed for a new or renamed item is refused when it holds a
// separator, a NUL or ".."; every destination is checked, on canonical
// paths, to lie inside the Resources folder; folder copies do not follow
// symbolic links.
// Thread rule: used on the task of the page's process; long copies yield
// after each block and each file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/graphics/VPictureData.h"
#include "platform/ipc/VMessage.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class V8ZDatabase_application;
class VPictureData;
class VProgressIndicator;
class VValueBag;

// The toolbox errors of the model.
constexpr VError VE_RESOURCES_NO_FOLDER = MakeError(kCOMPONENT_TOOLBOX, 1);
constexpr VError VE_RESOURCES_NOT_FOUND = MakeError(kCOMPONENT_TOOLBOX, 3);
constexpr VError VE_RESOURCES_STOPPED = MakeError(kCOMPONENT_TOOLBOX, 6);
constexpr VError VE_RESOURCES_FILE_MISSING = MakeError(kCOMPONENT_TOOLBOX, 600);
constexpr VError VE_RESOURCES_IS_FOLDER = MakeError(kCOMPONENT_TOOLBOX, 653);
// A name that would leave its folder, or a destination outside the
// Resources folder.
constexpr VError VE_RESOURCES_BAD_NAME = MakeError(kCOMPONENT_TOOLBOX, 654);
constexpr VError VE_RESOURCES_OUTSIDE = MakeError(kCOMPONENT_TOOLBOX, 655);

// The block size of the copies (8142, as the folder copies always used).
constexpr size_t kResourceCopyBlockSize = 8142;
// Blocks moved by one in-kernel copy call.
constexpr size_t kResourceKernelBlocks = 16;

struct VResourceFileItem {
    int32_t fRef = 0;
    VString fName;
    int64_t fLastModif = 0;   // milliseconds since the epoch
    VString fDesc;            // the file kind's description, or empty
    bool fThumbDirty = true;
    uint32_t fSize = 0;   // the low 32 bits of the size
    // The thumbnail made last (kept until the file is listed or copied
    // again, which marks it dirty).
    VRefPtr<VPictureData> fThumbnail;
};

struct VResourceFolderItem {
    int32_t fRef = 0;
    VString fName;
    std::filesystem::path fPath;
    std::vector<VResourceFileItem> fFiles;
    std::vector<std::unique_ptr<VResourceFolderItem>> fChildren;
    VResourceFolderItem* fParent = nullptr;
};

class VResourceFolderModel : public VObject, public IMessageable {
public:
    // The model of the host database's Resources folder (kind 40); with
    // inFolder, of that folder instead. The remote flag is the database's.
    explicit VResourceFolderModel(V8ZDatabase_application* inHost, const std::filesystem::path& inFolder = {});
    ~VResourceFolderModel() override;

    void BuildFolderTree();
    // Rebuilds and tells the page (the rebuild count grows): every folder
    // item is new, so the page drops the ones it kept.
    void Rebuild();
    void SetRebuildListener(std::function<void()> inListener) { fRebuilt = std::move(inListener); }
    int32_t GetRebuildCount() const { return fRebuildCount; }
    VResourceFolderItem* GetRoot() const { return fRoot.get(); }
    const std::filesystem::path& GetResourcesPath() const { return fResourcesPath; }
    bool IsRemote() const { return fRemote; }

    VResourceFolderItem* _FindFolder(VResourceFolderItem* inParent, const VString& inName) const;
    // The folder item at a path relative to the root ("a/b"), or null.
    VResourceFolderItem* FindFolderByPath(const std::string& inRelative) const;
    bool _FileExist(const VResourceFolderItem* inFolder, const VString& inName) const;
    bool _FolderExist(VResourceFolderItem* inParent, const VString& inName) const;
    static bool _SkipThisFile(const std::filesystem::path& inFile);

    [[nodiscard]] VError _NewFolder(VResourceFolderItem* inParent, const VString& inName);
    [[nodiscard]] VError _RenameFolder(VResourceFolderItem* inItem, const VString& inName);
    [[nodiscard]] VError _DeleteFolder(VResourceFolderItem* inItem);
    [[nodiscard]] VError _RenameFile(VResourceFolderItem* inFolder, const VString& inFile, const VString& inName);
    [[nodiscard]] VError _DeleteFile(VResourceFolderItem* inFolder, const VString& inFile, bool inQuiet);
    // Deletes in order and stops at the first error (shown); true when at
    // least one file went.
    bool _DeleteFiles(const std::vector<std::pair<VResourceFolderItem*, VString>>& inFiles);
    // A pasted or dropped path into a shown folder: a file or a folder;
    // anything else gives error 3. A copy onto its own folder, or of a
    // folder into itself, copies nothing and is no error.
    [[nodiscard]] VError _CopyFileOrFolder(const std::filesystem::path& inSource, VResourceFolderItem* inDestination,
                                           VProgressIndicator* inProgress);

    // A name a user may give a file or folder: no separator, no NUL, no "..".
    static bool IsAcceptableName(const VString& inName);
    // The last error shown to the developer (the page shows it; tests read it).
    VError GetLastShownError() const { return fLastShownError; }

    // Remote clients: the page follows "res_folder_updated", and asks the
    // server for a synchronisation with "res_folder_forcesync".
    void ConnectFolderSignal();
    void DisconnectFolderSignal();
    void SyncFolder();
    void _FolderUpdated(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);

private:
    int32_t _NextRef() { return ++fItemCounter; }
    void _BuildFolderTree(VResourceFolderItem* inItem, bool inTop);
    void _BuildFileList(VResourceFolderItem* inItem);
    void _AppendFile(VResourceFolderItem* inItem, const VString& inName);
    VResourceFolderItem* _AppendFolder(VResourceFolderItem* inParent, const VString& inName);
    void _UpdateFolderFullPath_MoveRename(VResourceFolderItem* inItem, const std::filesystem::path& inPath,
                                          const VString& inName);
    // The path relative to the Resources folder, as the server names it.
    VString _ServerPath(const std::filesystem::path& inPath, bool inLeadingColon) const;
    bool _IsInside(const std::filesystem::path& inPath) const;
    VError _Show(VError inError);
    void _Broadcast();
    [[nodiscard]] VError _CopyFile(const std::filesystem::path& inSource, VResourceFolderItem* inDestination,
                                   VProgressIndicator* inProgress);
    [[nodiscard]] VError _CopyFolder(const std::filesystem::path& inSource, VResourceFolderItem* inDestination,
                                     VProgressIndicator* inProgress);

    V8ZDatabase_application* fHost = nullptr;
    bool fRemote = false;
    std::filesystem::path fResourcesPath;
    std::unique_ptr<VResourceFolderItem> fRoot;
    int32_t fItemCounter = 0;
    int32_t fRebuildCount = 0;
    VError fLastShownError = VE_OK;
    bool fConnected = false;
    std::function<void()> fRebuilt;
};

// Copies one file to root / relative path in 8142-byte blocks (its times
// and mode kept): 600 when the source is missing, 653 when a folder is at
// the destination, 6 when the progress indicator asks to stop.
[[nodiscard]] VError _LocPutOneFile(const std::filesystem::path& inRoot, const std::filesystem::path& inSource,
                                    const std::filesystem::path& inRelative, VProgressIndicator* inProgress);
// 0 when a file is at that path of the Resources folder, 653 for a folder,
// 600 for nothing, 1 without a Resources folder.
[[nodiscard]] VError ResourceFolder_FileExist(V8ZDatabase_application* inHost, const VString& inRelative);
// Copies a file into a folder of the Resources folder (server first on a
// remote client); nothing when it is already there.
[[nodiscard]] VError CopyFileToResourceFolder(V8ZDatabase_application* inHost, const VString& inSource,
                                              const VString& inDestination, bool inFlag,
                                              VProgressIndicator* inProgress);

}   // namespace ovak
