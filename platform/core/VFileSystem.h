// File systems and their namespaces. A VFileSystem is a named root folder
// with its access rights; a VFileSystemNamespace holds named file systems
// ("PACKAGE", "PROJECT", "DATA", ...) and resolves texts such as
// "/PACKAGE/sub/file" inside their roots, refusing any text that leaves its
// root after normalisation or through a symbolic link. A namespace may have
// a parent whose roots it falls back on.
#pragma once

#include <mutex>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class IFolder;
class VFile;
class VFolder;

enum EFSAccessRights : uint32_t {
    eFSAccess_ReadOnly = 1,
    eFSAccess_ReadWrite = 2,
};

// Options of the namespace's resolving members (bits).
enum FileSystemNamespaceOptions : uint32_t {
    FSN_Default = 0,
    FSN_LookInParents = 1,    // a root name unknown here is looked up in the parent namespaces
    FSN_AllowRelative = 2,    // a text without a leading '/' is resolved against the given folder
    FSN_ForWriting = 4,       // read-only file systems are refused
    FSN_AllowFullPaths = 8,   // a '/' text that names no root is taken as a POSIX full path
};

// Thread rule: a file system does not change after creation.
class VFileSystem : public VObject, public IRefCountable {
public:
    // Null when the root is not a valid path. The root is kept as a folder path.
    static VFileSystem* Create(const VString& inName, const VFilePath& inRoot,
                               EFSAccessRights inRights = eFSAccess_ReadWrite);
    ~VFileSystem() override;

    const VString& GetName() const { return fName; }
    const VFilePath& GetRoot() const { return fRoot; }
    VFolder* RetainRootFolder() const;
    EFSAccessRights GetAccessRights() const { return fRights; }
    bool IsReadOnly() const { return fRights == eFSAccess_ReadOnly; }
    bool IsWritable() const { return !IsReadOnly(); }
    // Inside the root after normalisation and through existing links.
    bool Contains(const VFilePath& inPath) const { return inPath.IsInside(fRoot, true); }

private:
    VFileSystem(const VString& inName, const VFilePath& inRoot, EFSAccessRights inRights);

    VString fName;
    VFilePath fRoot;
    EFSAccessRights fRights;
};

// Thread rule: registration and lookups are locked; any task may call.
class VFileSystemNamespace : public VObject, public IRefCountable {
public:
    explicit VFileSystemNamespace(VFileSystemNamespace* inParent = nullptr);
    ~VFileSystemNamespace() override;

    VFileSystemNamespace* GetParent() const { return fParent.Get(); }

    // False when this namespace already holds a file system of that name
    // (the one it holds is kept) or when the file system is null.
    [[nodiscard]] bool RegisterFileSystem(VFileSystem* inFileSystem);
    void UnregisterFileSystem(const VString& inName);
    // Root names compare exactly. Parents are searched when inWithParents.
    VFileSystem* RetainFileSystem(const VString& inName, bool inWithParents = true) const;
    std::vector<VString> GetFileSystemNames() const;

    // When the text is "/NAME" or "/NAME/rest" and NAME is a file system
    // (parents with FSN_LookInParents), gives it retained and the full path
    // of the text in it (normalised; a text ending with '/' gives a folder
    // path). Null when no root is named, and null with VE_PATH_OUTSIDE_ROOT
    // pushed when the rest leaves the root.
    VFileSystem* ParsePathWithFileSystem(const VString& inPath, VFilePath& outPath,
                                         uint32_t inOptions = FSN_LookInParents) const;

    // Resolves a text to a full path by the options (see above). Relative
    // texts stay inside the file system that holds the given folder. False,
    // with an error pushed, when the text cannot be resolved or is refused.
    [[nodiscard]] bool ResolvePath(const VString& inPath, const IFolder* inRelativeTo, uint32_t inOptions,
                                   VFilePath& outPath, VFileSystem** outFileSystem = nullptr) const;
    // A file or folder object for the text (whether or not it exists), or
    // null when it cannot be resolved. A text naming a folder gives no file.
    VFile* RetainFile(const VString& inPath, const IFolder* inRelativeTo = nullptr,
                      uint32_t inOptions = FSN_LookInParents | FSN_AllowRelative) const;
    VFolder* RetainFolder(const VString& inPath, const IFolder* inRelativeTo = nullptr,
                          uint32_t inOptions = FSN_LookInParents | FSN_AllowRelative) const;

    // The file a text names ("/NAME/..." or relative to inRelativeTo) when
    // it lies inside one of the roots, whether or not it exists; null, with
    // nothing pushed, for a text that leaves the roots, names a folder or
    // starts from a folder outside every root.
    VFile* RetainFileInsideRoots(const VString& inPath, const IFolder* inRelativeTo) const;

private:
    VFileSystem* _FindContaining(const VFilePath& inPath) const;   // retained

    VRefPtr<VFileSystemNamespace> fParent;
    mutable std::mutex fMutex;
    std::vector<VRefPtr<VFileSystem>> fFileSystems;
};

}  // namespace ovak
