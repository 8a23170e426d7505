// Listing folders for the file and folder iterators: one level of sorted
// names per folder being walked.
#include "platform/core/VFileIterators.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace ovak {

// Walks a folder tree with a stack of sorted name lists, one per folder being listed, instead of
// recursion. The constructor pushes the starting folder. Each Next asks _NextEntry for an entry of
// its own kind; that takes names from the top list, pushes a sub-folder it enters and pops a list
// that is used up. An empty stack ends the walk.
VPosixFSObjectIterator::VPosixFSObjectIterator(const VFolder* inFolder, uint32_t inOptions) : fOptions(inOptions)
{
    if (inFolder != nullptr && inFolder->IsValid())
        _Push(inFolder->GetPath().GetPath().ToStdString());
}

VPosixFSObjectIterator::~VPosixFSObjectIterator() = default;

void VPosixFSObjectIterator::_Push(const std::string& inDir)
{
    Level level;
    level.fDir = inDir;
    if (level.fDir.empty() || level.fDir.back() != '/')
        level.fDir += '/';
    DIR* d = ::opendir(level.fDir.c_str());
    if (d == nullptr)
        return;   // an unreadable folder lists as empty
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        if ((fOptions & FI_VisibleOnly) && n[0] == '.')
            continue;
        level.fNames.push_back(n);
    }
    ::closedir(d);
    // readdir gives names in no set order; sorting makes the listing repeatable.
    std::sort(level.fNames.begin(), level.fNames.end());
    fLevels.push_back(std::move(level));
}

bool VPosixFSObjectIterator::_NextEntry(bool inWantFolders, VFilePath& outPath)
{
    while (!fLevels.empty()) {
        Level& top = fLevels.back();
        if (top.fNext >= top.fNames.size()) {
            fLevels.pop_back();
            continue;
        }
        // fNext moves on before the checks, so a skipped entry is not met again and the walk
        // resumes behind a sub-folder once its level is popped.
        std::string full = top.fDir + top.fNames[top.fNext++];
        struct stat st, lst;
        if (::stat(full.c_str(), &st) != 0)
            continue;   // a dangling link is neither kind
        bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode))
            continue;   // devices, sockets, pipes
        // stat follows links and lstat does not, so a link to a folder fails the second test. This
        // keeps a link to a parent folder from looping.
        bool enter = isFolder && (fOptions & FI_Recursive) && ::lstat(full.c_str(), &lst) == 0 && S_ISDIR(lst.st_mode);
        bool wanted = inWantFolders ? (isFolder && !(fOptions & FI_NoFolders)) : (!isFolder && !(fOptions & FI_NoFiles));
        // _Push may move the levels in memory, so top must not be used after it. Unwanted folders
        // are entered as well, since a file iterator needs the files inside them.
        if (enter)
            _Push(full);   // its contents come right after it
        if (!wanted)
            continue;
        outPath.FromPosix(VString(std::string_view(isFolder ? full + "/" : full)));
        return true;
    }
    return false;
}

VFile* VPosixFileIterator::Next()
{
    VFilePath path;
    if (!_NextEntry(false, path))
        return nullptr;
    return new VFile(path);
}

VFolder* VPosixFolderIterator::Next()
{
    VFilePath path;
    if (!_NextEntry(true, path))
        return nullptr;
    return new VFolder(path);
}

}  // namespace ovak
