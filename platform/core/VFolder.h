// Folders on disk. IFolder is what callers need of any folder (also of
// folders inside an archive); VFolder is a folder of the POSIX file system:
// existence, creation with its parents, deletion with or without its
// contents, renaming, moving and listing.
#pragma once

#include <string>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFile;

class IFolder : public IRefCountable {
public:
    ~IFolder() override;
    virtual const VFilePath& GetPath() const = 0;
    virtual void GetName(VString& outName) const = 0;
    virtual bool Exists() const = 0;
};

// Thread rule: a VFolder is a path with operations; any task may use it.
// Failures are pushed as VFileError.
class VFolder : public VObject, public IFolder {
public:
    // A file path is taken as the folder of that name ("/a/b" -> "/a/b/").
    explicit VFolder(const VFilePath& inPath);
    VFolder(const VFolder& inParent, const VString& inName);
    ~VFolder() override;

    bool IsValid() const { return fPath.IsFolder(); }
    const VFilePath& GetPath() const override { return fPath; }
    void GetName(VString& outName) const override { fPath.GetName(outName); }
    bool Exists() const override;   // a directory (links followed)
    bool IsEmpty() const;           // exists and holds nothing
    // Null for the root folder.
    VFolder* RetainParentFolder() const;

    // The parent must exist; an existing folder is refused.
    [[nodiscard]] VError Create() const;
    // Creates the folder and its missing parents; an existing folder is fine.
    [[nodiscard]] VError CreateRecursive() const;
    // Without inWithContents a folder that holds anything is refused
    // (VE_FOLDER_NOT_EMPTY). With it, the contents go first; symbolic links
    // are removed, never followed.
    [[nodiscard]] VError Delete(bool inWithContents = false) const;
    [[nodiscard]] VError DeleteForced() const { return Delete(true); }
    [[nodiscard]] VError DeleteContents() const;
    [[nodiscard]] VError Rename(const VString& inNewName, VFolder** outNewFolder = nullptr) const;
    // Moves into a destination folder under the same name.
    [[nodiscard]] VError Move(const VFolder& inDestinationParent, VFolder** outNewFolder = nullptr) const;

    bool ContainsFile(const VString& inName) const;
    bool ContainsFolder(const VString& inName) const;
    // The files and folders directly inside, in name order; with
    // inVisibleOnly, names starting with '.' are left out.
    [[nodiscard]] VError GetContents(std::vector<VRefPtr<VFile>>& outFiles, std::vector<VRefPtr<VFolder>>& outFolders,
                                     bool inVisibleOnly = false) const;

    // One entry of a listing: a regular file or a folder (links followed),
    // and whether the entry itself is a link.
    struct Entry {
        std::string fName;
        bool fIsFolder = false;
        bool fIsLink = false;
    };
    // The same listing as names and kinds, without an object per entry: the
    // kinds come from the directory itself where the file system gives them,
    // so a large tree is walked without a stat per file.
    [[nodiscard]] VError GetEntries(std::vector<Entry>& outEntries, bool inVisibleOnly = false) const;

private:
    VFilePath fPath;
};

}  // namespace ovak
