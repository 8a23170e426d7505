// POSIX folders: creation with parents, deletion (recursive without
// following links), renaming, moving and listing in name order.
#include "platform/core/VFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/core/VFile.h"
#include "platform/core/VFileError.h"

namespace ovak {

namespace vfolder_detail {

// Works on directories through POSIX calls and reports failures as errors tied to the folder's
// path. VFolder keeps that path ending in '/', and Native strips the slash before a system call,
// because lstat on "link/" would look through the link and Delete could not recognise it.
// ListNames feeds RemoveContents, which Delete and DeleteContents share; GetEntries reads the
// directory on its own, and GetContents turns its entries into objects. Rename and Move leave this
// object's path unchanged and can hand back a new VFolder for the new place.
std::string Native(const VFilePath& inPath)
{
    std::string s = inPath.GetPath().ToStdString();
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Names in a directory (without "." and ".."), sorted by bytes; false and
// errno set when it cannot be read.
bool ListNames(const std::string& inDir, std::vector<std::string>& outNames)
{
    outNames.clear();
    DIR* d = ::opendir(inDir.c_str());
    if (d == nullptr)
        return false;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            outNames.push_back(n);
    }
    ::closedir(d);
    std::sort(outNames.begin(), outNames.end());
    return true;
}

// Removes what a directory holds, depth first; links are unlinked, never
// followed. Returns 0 or the first errno value.
int RemoveContents(const std::string& inDir)
{
    std::vector<std::string> names;
    if (!ListNames(inDir, names))
        return errno;
    // The names were read and the directory closed before this loop, so removals do not disturb a
    // running readdir and deep nesting holds no open descriptor per level. The first failure ends
    // the walk; what was removed before it stays removed.
    for (const std::string& n : names) {
        std::string child = inDir + "/" + n;
        struct stat st;
        if (::lstat(child.c_str(), &st) != 0)
            return errno;
        if (S_ISDIR(st.st_mode)) {
            if (int e = RemoveContents(child); e != 0)
                return e;
            if (::rmdir(child.c_str()) != 0)
                return errno;
        } else if (::unlink(child.c_str()) != 0) {
            return errno;
        }
    }
    return 0;
}

}  // namespace vfolder_detail

using namespace vfolder_detail;

IFolder::~IFolder() = default;

VFolder::VFolder(const VFilePath& inPath) : fPath(inPath)
{
    fPath.ToFolder();
}

VFolder::VFolder(const VFolder& inParent, const VString& inName) : fPath(inParent.GetPath())
{
    fPath.ToSubFolder(inName);
}

VFolder::~VFolder() = default;

bool VFolder::Exists() const
{
    struct stat st;
    // stat follows links, so a link to a directory counts as an existing folder here, while Delete
    // refuses it.
    return IsValid() && ::stat(Native(fPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool VFolder::IsEmpty() const
{
    std::vector<std::string> names;
    // Also false for a missing or unreadable folder, so false does not prove that it has contents.
    return IsValid() && ListNames(Native(fPath), names) && names.empty();
}

VFolder* VFolder::RetainParentFolder() const
{
    VFilePath parent;
    if (!fPath.GetParent(parent))
        return nullptr;
    return new VFolder(parent);
}

VError VFolder::Create() const
{
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (::mkdir(Native(fPath).c_str(), 0775) != 0) {
        int e = errno;
        return vThrowFileError(fPath, e == EEXIST ? VE_FILE_ALREADY_EXISTS : VE_FOLDER_CANNOT_CREATE, e);
    }
    return VE_OK;
}

VError VFolder::CreateRecursive() const
{
    if (!IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    if (Exists())
        return VE_OK;
    // Climbs until an existing folder ends the recursion, then creates on the way back: for
    // "/a/b/c/" with "/a/" present, b is made before c. After a failure, parents already made
    // remain.
    VRefPtr<VFolder> parent = AdoptRef(RetainParentFolder());
    if (parent && parent->CreateRecursive() != VE_OK)
        return vThrowFileError(fPath, VE_FOLDER_CANNOT_CREATE);
    // Another process may create the folder between Exists and mkdir; EEXIST is then accepted,
    // provided that a folder and not a file is there.
    if (::mkdir(Native(fPath).c_str(), 0775) != 0 && !(errno == EEXIST && Exists()))
        return vThrowFileError(fPath, VE_FOLDER_CANNOT_CREATE, errno);
    return VE_OK;
}

VError VFolder::Delete(bool inWithContents) const
{
    if (!IsValid() || fPath.IsRoot())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    std::string dir = Native(fPath);
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0)
        return vThrowFileError(fPath, VE_FOLDER_NOT_FOUND, errno);
    if (S_ISLNK(st.st_mode))
        return vThrowFileError(fPath, VE_FILE_CANNOT_DELETE);   // the link is not the folder
    if (inWithContents) {
        if (int e = RemoveContents(dir); e != 0)
            return vThrowFileError(fPath, VE_FILE_CANNOT_DELETE, e);
    }
    // POSIX lets rmdir report remaining entries as either ENOTEMPTY or EEXIST, so both map to the
    // same error.
    if (::rmdir(dir.c_str()) != 0) {
        int e = errno;
        return vThrowFileError(fPath, (e == ENOTEMPTY || e == EEXIST) ? VE_FOLDER_NOT_EMPTY : VE_FILE_CANNOT_DELETE, e);
    }
    return VE_OK;
}

VError VFolder::DeleteContents() const
{
    if (!Exists())
        return vThrowFileError(fPath, VE_FOLDER_NOT_FOUND);
    if (int e = RemoveContents(Native(fPath)); e != 0)
        return vThrowFileError(fPath, VE_FILE_CANNOT_DELETE, e);
    return VE_OK;
}

VError VFolder::Rename(const VString& inNewName, VFolder** outNewFolder) const
{
    if (outNewFolder != nullptr)
        *outNewFolder = nullptr;
    VFilePath target;
    if (!fPath.GetParent(target))
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    // Empties the target for a name such as ".." or "a/b", so a rename cannot move the folder
    // elsewhere.
    target.ToSubFolder(inNewName);
    if (!target.IsValid())
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);
    std::string to = Native(target);
    // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step; a plain rename
    // would silently replace an empty directory.
    if (::renameat2(AT_FDCWD, Native(fPath).c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        return vThrowFileError(fPath, errno == EEXIST ? VE_FILE_ALREADY_EXISTS : VE_FILE_CANNOT_WRITE, errno);
    if (outNewFolder != nullptr)
        *outNewFolder = new VFolder(target);
    return VE_OK;
}

VError VFolder::Move(const VFolder& inDestinationParent, VFolder** outNewFolder) const
{
    if (outNewFolder != nullptr)
        *outNewFolder = nullptr;
    VString name;
    GetName(name);
    VFilePath target = inDestinationParent.GetPath();
    target.ToSubFolder(name);
    // Moving "/a/b/" into "/a/b/c/" gives "/a/b/c/b/", which lies inside the source. Naming the
    // present parent as destination gives the source path itself, which counts as inside and is
    // refused too.
    if (!IsValid() || !target.IsValid() || target.IsInside(fPath))
        return vThrowFileError(fPath, VE_INVALID_PARAMETER);   // not into itself
    // A destination on another file system fails with EXDEV and becomes VE_FILE_CANNOT_WRITE;
    // nothing is copied.
    if (::renameat2(AT_FDCWD, Native(fPath).c_str(), AT_FDCWD, Native(target).c_str(), RENAME_NOREPLACE) != 0)
        return vThrowFileError(fPath, errno == EEXIST ? VE_FILE_ALREADY_EXISTS : VE_FILE_CANNOT_WRITE, errno);
    if (outNewFolder != nullptr)
        *outNewFolder = new VFolder(target);
    return VE_OK;
}

bool VFolder::ContainsFile(const VString& inName) const
{
    VFile f(*this, inName);
    return f.IsValid() && f.Exists();
}

bool VFolder::ContainsFolder(const VString& inName) const
{
    VFolder f(*this, inName);
    return f.IsValid() && f.Exists();
}

VError VFolder::GetEntries(std::vector<Entry>& outEntries, bool inVisibleOnly) const
{
    outEntries.clear();
    const std::string native = IsValid() ? Native(fPath) : std::string();
    DIR* d = IsValid() ? ::opendir(native.c_str()) : nullptr;
    // For an invalid path opendir was not called, so errno would be a leftover and 0 is passed
    // instead.
    if (d == nullptr)
        return vThrowFileError(fPath, VE_FOLDER_NOT_FOUND, IsValid() ? errno : 0);
    const std::string dir = native == "/" ? native : native + "/";
    while (struct dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        // "." and ".." are dropped in both modes; "..x" has a third character and goes only when
        // inVisibleOnly is set.
        if (n[0] == '.' && (inVisibleOnly || n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        Entry entry;
        entry.fName = n;
        if (e->d_type == DT_REG) {
            entry.fIsFolder = false;
        } else if (e->d_type == DT_DIR) {
            entry.fIsFolder = true;
        } else {
            // A link, or a file system that does not give kinds: ask.
            struct stat st;
            if (::stat((dir + entry.fName).c_str(), &st) != 0)
                continue;   // a dangling link is neither
            // The kind is that of a link's target, so a link to a folder is listed as a folder;
            // sockets, pipes and devices are skipped.
            if (S_ISDIR(st.st_mode))
                entry.fIsFolder = true;
            else if (!S_ISREG(st.st_mode))
                continue;
            struct stat own;
            // With an unknown d_type, stat has already looked through a possible link, so lstat is
            // needed to see it.
            entry.fIsLink =
                e->d_type == DT_LNK || (::lstat((dir + entry.fName).c_str(), &own) == 0 && S_ISLNK(own.st_mode));
        }
        outEntries.push_back(std::move(entry));
    }
    ::closedir(d);
    // readdir promises no order; bytes are compared, so "B" (66) comes before "a" (97).
    std::sort(outEntries.begin(), outEntries.end(), [](const Entry& a, const Entry& b) { return a.fName < b.fName; });
    return VE_OK;
}

VError VFolder::GetContents(std::vector<VRefPtr<VFile>>& outFiles, std::vector<VRefPtr<VFolder>>& outFolders,
                            bool inVisibleOnly) const
{
    outFiles.clear();
    outFolders.clear();
    std::vector<Entry> entries;
    if (VError err = GetEntries(entries, inVisibleOnly); err != VE_OK)
        return err;
    // Both lists keep the name order of GetEntries. They were cleared beforehand, so an error
    // leaves them empty.
    for (const Entry& e : entries) {
        VString name{std::string_view(e.fName)};
        if (e.fIsFolder)
            outFolders.push_back(AdoptRef(new VFolder(*this, name)));
        else
            outFiles.push_back(AdoptRef(new VFile(*this, name)));
    }
    return VE_OK;
}

}  // namespace ovak
