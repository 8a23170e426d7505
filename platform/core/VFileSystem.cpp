// Named file systems and the namespace that resolves "/NAME/rest" texts in
// them. Every resolved path is normalised and checked against its root with
// links followed, so that neither ".." nor a link leads out of a root.
#include "platform/core/VFileSystem.h"

#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"
#include "platform/core/VFolder.h"

namespace ovak {

// Binds names to root folders and turns texts into full paths checked against them. A file system
// from Create must go through RegisterFileSystem before a text can name it. ResolvePath carries
// the main flow: ParsePathWithFileSystem handles "/NAME/rest", _FindContaining finds the owner of
// a full or relative path, then Contains and the access rights decide. The members that retain
// files and folders wrap the resulting path in an object. fMutex guards the list of its own
// namespace, and a file system handed out carries a reference that the caller must release.
VFileSystem* VFileSystem::Create(const VString& inName, const VFilePath& inRoot, EFSAccessRights inRights)
{
    // A '/' in the name would make it unreachable, since ParsePathWithFileSystem cuts the name at
    // the first slash. FindUniChar counts from 1, so 0 means not found.
    if (inName.IsEmpty() || !inRoot.IsValid() || inName.FindUniChar('/') > 0)
        return nullptr;
    return new VFileSystem(inName, inRoot, inRights);
}

VFileSystem::VFileSystem(const VString& inName, const VFilePath& inRoot, EFSAccessRights inRights)
    : fName(inName), fRoot(inRoot), fRights(inRights)
{
    fRoot.ToFolder();
    fRoot.Normalize();
}

VFileSystem::~VFileSystem() = default;

VFolder* VFileSystem::RetainRootFolder() const { return new VFolder(fRoot); }

VFileSystemNamespace::VFileSystemNamespace(VFileSystemNamespace* inParent) : fParent(inParent) {}

VFileSystemNamespace::~VFileSystemNamespace() = default;

bool VFileSystemNamespace::RegisterFileSystem(VFileSystem* inFileSystem)
{
    if (inFileSystem == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(fMutex);
    // Names are compared within this namespace alone, so a child may reuse a parent's name and
    // then hides it, as RetainFileSystem searches the child first.
    for (const auto& fs : fFileSystems)
        if (fs->GetName().EqualToStringRaw(inFileSystem->GetName()))
            return false;
    fFileSystems.emplace_back(inFileSystem);
    return true;
}

void VFileSystemNamespace::UnregisterFileSystem(const VString& inName)
{
    std::lock_guard<std::mutex> lock(fMutex);
    for (auto it = fFileSystems.begin(); it != fFileSystems.end(); ++it)
        if ((*it)->GetName().EqualToStringRaw(inName)) {
            fFileSystems.erase(it);
            return;
        }
}

VFileSystem* VFileSystemNamespace::RetainFileSystem(const VString& inName, bool inWithParents) const
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        // The reference is taken under the lock, so UnregisterFileSystem cannot drop the list's
        // reference in between. The lock is released before the parent is asked.
        for (const auto& fs : fFileSystems)
            if (fs->GetName().EqualToStringRaw(inName))
                return fs.Retain();
    }
    if (inWithParents && fParent)
        return fParent->RetainFileSystem(inName, true);
    return nullptr;
}

std::vector<VString> VFileSystemNamespace::GetFileSystemNames() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    std::vector<VString> names;
    for (const auto& fs : fFileSystems)
        names.push_back(fs->GetName());
    return names;
}

VFileSystem* VFileSystemNamespace::ParsePathWithFileSystem(const VString& inPath, VFilePath& outPath,
                                                           uint32_t inOptions) const
{
    outPath.Clear();
    if (inPath.GetLength() < 2 || inPath[0] != '/')
        return nullptr;
    VIndex slash = inPath.FindUniChar('/', 2);   // 1-based position of the slash after the name
    VString name, rest;
    // For "/DATA/a/b" slash is 6: the name takes 4 characters from position 2, and the rest takes
    // 9 - 6 = 3 from position 7, "a/b". "/DATA" gives 0 and leaves the rest empty.
    if (slash == 0) {
        inPath.GetSubString(2, inPath.GetLength() - 1, name);
    } else {
        inPath.GetSubString(2, slash - 2, name);
        inPath.GetSubString(slash + 1, inPath.GetLength() - slash, rest);
    }
    VRefPtr<VFileSystem> fs = AdoptRef(RetainFileSystem(name, (inOptions & FSN_LookInParents) != 0));
    if (!fs)
        return nullptr;
    VFilePath path;
    if (!path.FromRelativePath(fs->GetRoot(), rest, FPS_POSIX) || inPath.FindUniChar(0) > 0) {
        vThrowFileError(fs->GetRoot(), VE_INVALID_PARAMETER);
        return nullptr;
    }
    // A rest that begins with '/', as in "/DATA//etc", is taken by FromRelativePath as the full
    // path "/etc"; this check is what refuses it when the root does not hold it.
    if (!fs->Contains(path)) {
        vThrowFileError(path, VE_PATH_OUTSIDE_ROOT);
        return nullptr;
    }
    outPath = path;
    return fs.Forget();
}

// Walks up through the parents and keeps the longest root that holds the path: for "/srv/data/x",
// "/srv/data/" wins over "/srv/". The comparison is strict, so of equal roots the first one met,
// in the nearest namespace, stays. IsInside does not follow links here, so callers still apply
// Contains.
VFileSystem* VFileSystemNamespace::_FindContaining(const VFilePath& inPath) const
{
    VFileSystem* best = nullptr;
    VIndex bestLength = -1;
    for (const VFileSystemNamespace* ns = this; ns != nullptr; ns = ns->fParent.Get()) {
        std::lock_guard<std::mutex> lock(ns->fMutex);
        for (const auto& fs : ns->fFileSystems)
            if (inPath.IsInside(fs->GetRoot()) && fs->GetRoot().GetPath().GetLength() > bestLength) {
                best = fs.Get();
                bestLength = fs->GetRoot().GetPath().GetLength();
            }
    }
    return RetainRefCountable(best);
}

bool VFileSystemNamespace::ResolvePath(const VString& inPath, const IFolder* inRelativeTo, uint32_t inOptions,
                                       VFilePath& outPath, VFileSystem** outFileSystem) const
{
    outPath.Clear();
    if (outFileSystem != nullptr)
        *outFileSystem = nullptr;
    if (inPath.IsEmpty() || inPath.FindUniChar(0) > 0)
        return false;
    VRefPtr<VFileSystem> fs;
    VFilePath path;
    if (inPath[0] == '/') {
        StErrorMark errorMark;
        fs.Adopt(ParsePathWithFileSystem(inPath, path, inOptions));
        if (!fs) {
            // The mark tells two null results apart: an error means the name was known but the
            // rest was refused, which must not be retried as a full path.
            if (errorMark.HasErrors() || !(inOptions & FSN_AllowFullPaths))
                return false;   // refused, or a root that nobody registered
            path.FromPosix(inPath);
            path.Normalize();
            fs.Adopt(_FindContaining(path));
            if (fs && !fs->Contains(path)) {
                vThrowFileError(path, VE_PATH_OUTSIDE_ROOT);
                return false;
            }
        }
    } else {
        if (!(inOptions & FSN_AllowRelative) || inRelativeTo == nullptr)
            return false;
        VFilePath base = inRelativeTo->GetPath();
        if (!path.FromRelativePath(base, inPath, FPS_POSIX))
            return false;
        // The root is found from the base, not from the result. With base "/srv/data/sub/" and
        // root "/srv/data/", "../x" gives "/srv/data/x" and passes, while "../../x" gives "/srv/x"
        // and is refused.
        fs.Adopt(_FindContaining(base));
        if (fs && !fs->Contains(path)) {
            vThrowFileError(path, VE_PATH_OUTSIDE_ROOT);
            return false;
        }
    }
    if ((inOptions & FSN_ForWriting) && fs && fs->IsReadOnly()) {
        vThrowFileError(path, VE_FILE_CANNOT_WRITE);
        return false;
    }
    outPath = path;
    if (outFileSystem != nullptr)
        *outFileSystem = fs.Forget();
    return true;
}

VFile* VFileSystemNamespace::RetainFile(const VString& inPath, const IFolder* inRelativeTo, uint32_t inOptions) const
{
    VFilePath path;
    if (!ResolvePath(inPath, inRelativeTo, inOptions, path) || !path.IsFile())
        return nullptr;
    return new VFile(path);
}

VFolder* VFileSystemNamespace::RetainFolder(const VString& inPath, const IFolder* inRelativeTo,
                                            uint32_t inOptions) const
{
    VFilePath path;
    if (!ResolvePath(inPath, inRelativeTo, inOptions, path))
        return nullptr;
    return new VFolder(path);
}

VFile* VFileSystemNamespace::RetainFileInsideRoots(const VString& inPath, const IFolder* inRelativeTo) const
{
    StErrorMark errorMark;
    VFilePath path;
    VFileSystem* fs = nullptr;
    // FSN_AllowFullPaths is left out, so a text starting with '/' has to name a registered root.
    bool ok = ResolvePath(inPath, inRelativeTo, FSN_LookInParents | FSN_AllowRelative, path, &fs);
    VRefPtr<VFileSystem> held;
    held.Adopt(fs);
    errorMark.Drop();
    // ResolvePath answers a file system only for a path it found inside
    // that file system's root (links followed): not resolved again here.
    if (!ok || !held || !path.IsFile())
        return nullptr;
    return new VFile(path);
}

}  // namespace ovak
