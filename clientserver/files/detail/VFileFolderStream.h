// The folder archive (".8zarchive") of shared folders: the writer packs
// files and whole folder trees into one archive over the split-part stream,
// a catalogue section in LZH blocks followed by a data section in LZ3A
// blocks; the reader checks the catalogue and unpacks the entries into a
// destination folder. Entry paths are "./" relative POSIX paths; the reader
// refuses any other form, ".." or empty components, and never writes
// through a symbolic link, so nothing lands outside the destination. Each
// file is written under a temporary name and put in place once whole.
// Thread rule: a writer or reader is used by one task, once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VFile;
class VFolder;

constexpr uint32_t kFolderArchiveTag = 0x56464653;       // "VFFS"
constexpr uint32_t kFolderArchiveFileTag = 0x46696C65;   // "File"
constexpr uint32_t kFolderArchiveNoCode = 0x46545354;    // "FTST"
constexpr int32_t kFolderArchiveVersion = 2;

enum ProgressCallBackAction : int32_t {
    kProgressAction_Start = 0,
    kProgressAction_Chunk = 1,
    kProgressAction_End = 2,
};
using VFolderStreamProgressCallBack = void (*)(void* inUserData, ProgressCallBackAction inAction,
                                               unsigned long long inDone, unsigned long long inTotal, bool& ioStop);

// The progress call-back of cache builds and synchronisations; the user data
// is a progress indicator (VProgressIndicator*) or null. Stops when the user
// interrupted the indicator or the current task is asked to end.
void unstream_GiveTime(void* inUserData, ProgressCallBackAction inAction, unsigned long long inDone,
                       unsigned long long inTotal, bool& ioStop);

class VFileFolderStream : public VObject {
public:
    VFileFolderStream();
    ~VFileFolderStream() override;

    void SetProgressCallBack(VFolderStreamProgressCallBack inCallBack, void* inUserData);
    [[nodiscard]] VError SetDestinationArchive(const VString& inPath);
    void SetRelativePath(const VString& inFolderPath);
    [[nodiscard]] VError AddFile(const VString& inPath);
    // Every regular file of the tree; symbolic links and ".DS_Store" files
    // are left out, a folder met twice is listed once.
    [[nodiscard]] VError AddFolder(const VString& inPath);
    void SetCompressionMode(unsigned int inMode, bool inChecksums);
    void SetPartSize(uint32_t inPartSize) { fPartSize = inPartSize; }
    [[nodiscard]] VError Proceed();

private:
    std::string _EntryPath(size_t inIndex) const;

    int32_t fVersion = kFolderArchiveVersion;
    uint32_t fCompressionMode = 2;
    bool fChecksums = true;
    uint32_t fPartSize = 0;
    std::string fDestination;
    std::string fBaseFolder;   // with its trailing "/", or empty
    std::vector<std::string> fSources;
    std::vector<std::string> fEntryPaths;
    std::vector<std::string> fAddedFolders;   // with their trailing "/"
    VFolderStreamProgressCallBack fCallBack = nullptr;
    void* fUserData = nullptr;
    uint64_t fDone = 0;
    uint64_t fTotal = 0;
};

class VFileFolderUnStream : public VObject {
public:
    explicit VFileFolderUnStream(bool inUnused = false);
    ~VFileFolderUnStream() override;

    void SetProgressCallBack(VFolderStreamProgressCallBack inCallBack, void* inUserData);
    // An empty path only checks the entries.
    [[nodiscard]] VError SetDestinationFolder(const VString& inFolderPath);
    [[nodiscard]] VError SetInputFile(const VString& inPath, bool inMustExist);
    [[nodiscard]] VError Proceed(bool inUnused = false);

    // The catalogue as read: the entries' destination paths (relative to the
    // destination folder) and data fork sizes.
    const std::vector<std::string>& GetEntryPaths() const { return fEntryPaths; }
    const std::vector<int32_t>& GetDataForkSizes() const { return fDataSizes; }

private:
    [[nodiscard]] VError _ProceedFileList(class VStream& ioParts);
    [[nodiscard]] VError _ProceedSelectedFile(class VStream& ioParts);
    [[nodiscard]] VError _WriteEntry(class VStream& ioData, size_t inIndex, std::vector<char>& ioBuffer);
    [[nodiscard]] VError _Skip(class VStream& ioData, uint64_t inLength, std::vector<char>& ioBuffer);
    bool _Report(ProgressCallBackAction inAction);

    std::string fDestination;   // with its trailing "/", or empty
    std::string fInput;
    std::vector<std::string> fEntryPaths;   // empty: the entry is only checked
    std::vector<int32_t> fDataSizes;
    std::vector<int32_t> fResourceSizes;
    std::vector<uint32_t> fCreators;
    std::vector<uint32_t> fTypes;
    int32_t fEntryCount = 0;
    bool fCompressed = true;
    int32_t fRedundancy = 0;
    int32_t fInterlacing = 0;
    VFolderStreamProgressCallBack fCallBack = nullptr;
    void* fUserData = nullptr;
    uint64_t fDone = 0;
    uint64_t fTotal = 0;
    bool fStop = false;
};

namespace FileTransferStreamUtils {
// Deletes a file (a symbolic link itself, never its target); a refused
// deletion is tried once more after making the file writable.
[[nodiscard]] VError DeletePossiblyReadOnlyFile(const VFile& inFile);
// Deletes a folder with everything in it, read-only content included;
// symbolic links inside are removed, not followed.
[[nodiscard]] VError DeleteFolderAndReadOnlyContent(const VFolder& inFolder);
}   // namespace FileTransferStreamUtils

}   // namespace ovak
