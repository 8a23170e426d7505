// The platform iterators behind VFileIterator and VFolderIterator: they list
// a folder in name order (byte order of the UTF-8 names) and give retained
// VFile or VFolder objects one by one, then null.
//
// Option bits (FileIteratorOptions):
//   1  visible only: names starting with '.' are left out (and not entered);
//   2  no files: files are left out of the listing;
//   4  no folders: folders are left out of the listing;
//   8  recursive: the contents of sub-folders follow each sub-folder (depth
//      first); links to folders are listed but never entered.
// A file iterator gives files only and a folder iterator folders only, so the
// toolbox file iterator clears bit 2 and the folder iterator bit 4 before it
// passes the options on: a listing never leaves out the kind it is for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VFilePath.h"

namespace ovak {

class VFile;
class VFolder;

enum FileIteratorOptions : uint32_t {
    FI_Default = 0,
    FI_VisibleOnly = 1,
    FI_NoFiles = 2,
    FI_NoFolders = 4,
    FI_Recursive = 8,
};

// Thread rule: an iterator belongs to one task.
class VPosixFSObjectIterator {
public:
    VPosixFSObjectIterator(const VFolder* inFolder, uint32_t inOptions);
    virtual ~VPosixFSObjectIterator();
    VPosixFSObjectIterator(const VPosixFSObjectIterator&) = delete;
    VPosixFSObjectIterator& operator=(const VPosixFSObjectIterator&) = delete;

    uint32_t GetOptions() const { return fOptions; }

protected:
    // The next entry that passes the options and is of the wanted kind;
    // false at the end.
    bool _NextEntry(bool inWantFolders, VFilePath& outPath);

private:
    struct Level {
        std::string fDir;   // with a final '/'
        std::vector<std::string> fNames;
        size_t fNext = 0;
    };
    void _Push(const std::string& inDir);

    uint32_t fOptions;
    std::vector<Level> fLevels;
};

class VPosixFileIterator : public VPosixFSObjectIterator {
public:
    VPosixFileIterator(const VFolder* inFolder, uint32_t inOptions) : VPosixFSObjectIterator(inFolder, inOptions) {}
    // The next file, retained for the caller, or null at the end.
    VFile* Next();
};

class VPosixFolderIterator : public VPosixFSObjectIterator {
public:
    VPosixFolderIterator(const VFolder* inFolder, uint32_t inOptions) : VPosixFSObjectIterator(inFolder, inOptions) {}
    // The next folder, retained for the caller, or null at the end.
    VFolder* Next();
};

}  // namespace ovak
