// ZIP archives of the "CZip" component over libzip: an open archive read as
// a tree of folders and files (IFolder and IFile over its entries), the
// writer that adds files and folders with a compression level and AES
// encryption, and the comparison of two archives by entry names, sizes and
// CRC-32 values.
// Thread rule: an open archive may be read by any task; its reads are
// serialised by its own mutex. A writer belongs to the task that made it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/zip/VZipComponent.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"

struct zip;
struct zip_source;

namespace ovak {

constexpr VError VE_ZIP_CANNOT_OPEN = MakeError(kZipComponentSignature, 110);
constexpr VError VE_ZIP_CANNOT_READ_ENTRY = MakeError(kZipComponentSignature, 111);
constexpr VError VE_ZIP_CANNOT_WRITE = MakeError(kZipComponentSignature, 112);
constexpr VError VE_ZIP_ENTRY_OUTSIDE = MakeError(kZipComponentSignature, 113);

// The encryption methods of the writer: 0 none, 1 AES-128, 2 AES-192,
// 3 AES-256. Traditional encryption is read, never written.
enum EZipEncryption : int32_t {
    eZipEncrypt_None = 0,
    eZipEncrypt_AES128 = 1,
    eZipEncrypt_AES192 = 2,
    eZipEncrypt_AES256 = 3,
};

// Folder flags of VZipWriter::AddFolder.
enum : uint32_t {
    kZipFolder_WithInvisible = 8,   // items whose name starts with '.' are added too
};

// Listing options of a folder of an archive (the file iterator's bits).
enum : uint32_t {
    kZipList_Recursive = 1,
    kZipList_Folders = 2,
    kZipList_Files = 4,
    kZipList_Invisible = 8,
};

class VZipEntryFile;
class VZipEntryFolder;

// One entry as the archive lists it. Names are relative, '/'-separated,
// without a leading '/' and, for folders, without the final '/'.
struct VZipEntryInfo {
    VString fName;
    bool fIsFolder = false;
    bool fExplicit = true;   // false for a folder only implied by the names below it
    uint64_t fIndex = 0;     // libzip's index (explicit entries)
    uint64_t fSize = 0;
    uint64_t fCompressedSize = 0;
    uint32_t fCRC = 0;
    time_t fModification = 0;
    uint16_t fEncryption = 0;
};

class VZipArchive : public VObject, public IRefCountable {
public:
    // The archive of a file or of bytes (copied), read with the password
    // (empty: none). Null, with the error pushed, when it cannot be opened.
    // Entries whose names leave the archive (a '..' element, a leading '/',
    // a backslash or a NUL) are not listed.
    static VZipArchive* Open(const VFilePath& inFile, const VString& inPassword);
    static VZipArchive* OpenFromBytes(const void* inBytes, VSize inSize, const VString& inPassword);
    ~VZipArchive() override;

    // The archive file (empty for one opened from bytes).
    const VFilePath& GetArchivePath() const { return fPath; }
    const std::vector<VZipEntryInfo>& GetEntries() const { return fEntries; }
    // How many entries were left out for names that leave the archive (a
    // reader that must take the archive whole refuses it then).
    size_t GetRefusedCount() const { return fRefused; }
    // The entry of a relative name (a folder without its final '/'), or null.
    const VZipEntryInfo* FindEntry(const VString& inName, bool inFolder) const;
    // The root folder, retained for the caller.
    VZipEntryFolder* RetainRootFolder();

    // The content of a file entry. A size above inMaxSize is refused
    // before anything is allocated; what is read never exceeds the size the
    // entry declares. An encrypted entry needs the archive's password.
    [[nodiscard]] VError ReadEntry(const VZipEntryInfo& inEntry, VMemoryBuffer<>& outContent,
                                   uint64_t inMaxSize = uint64_t(2147483647)) const;

    // Writes the content of a file entry into a file at inTarget (created
    // under the umask; an existing file or link is replaced), a piece at a
    // time: never more than the entry declares, a size above inMaxSize
    // refused before anything is written, the CRC-32 checked at the end.
    // The bytes go to a file beside the target, renamed over it at the end,
    // so a failure leaves the target as it was.
    [[nodiscard]] VError ExtractEntry(const VZipEntryInfo& inEntry, const VFilePath& inTarget,
                                      uint64_t inMaxSize = uint64_t(2147483647)) const;

    // Same entry names, sizes and CRC-32 values (in any order).
    bool IsEqualTo(const VZipArchive& inOther) const;

private:
    VZipArchive() = default;
    static VZipArchive* _Open(zip* inArchive, const VString& inPassword);
    void _List();
    // Reads a file entry piece by piece, handing each piece on; what the
    // pieces add up to is checked against the declared size. The taker of
    // a piece answers VE_OK or the error it pushed, which ends the reading.
    [[nodiscard]] VError _ReadPieces(const VZipEntryInfo& inEntry, uint64_t inMaxSize,
                                     const std::function<VError(const char*, size_t)>& inPiece) const;

    zip* fArchive = nullptr;
    size_t fRefused = 0;
    std::string fBytes;   // the bytes an archive opened from memory reads
    VFilePath fPath;
    std::vector<VZipEntryInfo> fEntries;
    mutable std::mutex fMutex;
};

// A file entry of an open archive (the archive is retained).
class VZipEntryFile : public VObject, public IFile {
public:
    VZipEntryFile(VZipArchive* inArchive, const VZipEntryInfo& inEntry);
    ~VZipEntryFile() override;

    VZipArchive* GetArchive() const { return fArchive.Get(); }
    const VZipEntryInfo& GetEntry() const { return fEntry; }
    // "/" and the entry's name: its path inside the archive.
    const VFilePath& GetPath() const override { return fPath; }
    void GetName(VString& outName) const override { fPath.GetName(outName); }
    bool Exists() const override { return true; }
    bool IsHidden() const;
    [[nodiscard]] VError GetSize(int64_t& outSize) const override;
    [[nodiscard]] VError GetContent(VMemoryBuffer<>& outContent) const override;
    // Archive entries are read-only.
    [[nodiscard]] VError SetContent(const void* inData, VSize inSize, bool inCreate = true,
                                    uint32_t inOptions = FCR_Default) override;
    // The parent folder, retained.
    VZipEntryFolder* RetainParentFolder() const;

    // Writes the content into a file of that name inside the folder
    // (created under the umask); an existing file is replaced only with
    // inOverwrite. A name that would leave the folder is refused.
    [[nodiscard]] VError CopyTo(const VFilePath& inFolder, const VString& inName, bool inOverwrite,
                                VFilePath& outTarget) const;

private:
    VRefPtr<VZipArchive> fArchive;
    VZipEntryInfo fEntry;
    VFilePath fPath;
};

// A folder of an open archive; the root's name is empty.
class VZipEntryFolder : public VObject, public IFolder {
public:
    VZipEntryFolder(VZipArchive* inArchive, const VString& inName);
    ~VZipEntryFolder() override;

    VZipArchive* GetArchive() const { return fArchive.Get(); }
    // The relative name, without final '/' ("" for the root).
    const VString& GetEntryName() const { return fName; }
    // "/" and the name, with a final '/'.
    const VFilePath& GetPath() const override { return fPath; }
    void GetName(VString& outName) const override { fPath.GetName(outName); }
    bool Exists() const override;
    bool IsHidden() const;
    bool GetModification(time_t& outTime) const;
    // Null for the root.
    VZipEntryFolder* RetainParentFolder() const;
    // The file or folder at a relative '/' path (it need not exist).
    VZipEntryFile* RetainFile(const VString& inRelativePath) const;
    VZipEntryFolder* RetainFolder(const VString& inRelativePath) const;

    // The sub-folders and files (kZipList_ options), in name order.
    void GetFolders(uint32_t inOptions, std::vector<VRefPtr<VZipEntryFolder>>& outFolders) const;
    void GetFiles(uint32_t inOptions, std::vector<VRefPtr<VZipEntryFile>>& outFiles) const;

private:
    bool _IsBelow(const VZipEntryInfo& inEntry, bool inRecursive) const;

    VRefPtr<VZipArchive> fArchive;
    VString fName;
    VFilePath fPath;
};

// Writes a new archive. Files are read when the writer finishes, and the
// archive is written beside its target and renamed over it then, so a
// failure leaves no half-written archive.
class VZipWriter {
public:
    // The progress, a fraction from 0 to 1, called in the finishing task.
    using ProgressFunc = std::function<void(double)>;

    VZipWriter(const VFilePath& inArchive, const VString& inPassword, int32_t inEncryption);
    // A writer of an archive in memory, without encryption: FinishToBytes
    // gives its bytes.
    VZipWriter();
    ~VZipWriter();
    VZipWriter(const VZipWriter&) = delete;
    VZipWriter& operator=(const VZipWriter&) = delete;

    void SetProgress(ProgressFunc inProgress) { fProgress = std::move(inProgress); }
    // Level 0 stores, -1 is the library's default, 1 to 9 deflate levels.
    [[nodiscard]] VError AddFile(const VFile& inFile, const VString& inName, int32_t inLevel);
    // The folder and its content under the name (empty: its content at
    // the top). Symbolic links to folders are not followed.
    [[nodiscard]] VError AddFolder(const VFolder& inFolder, const VString& inName, int32_t inLevel, uint32_t inFlags);
    // A file entry holding a copy of the bytes.
    [[nodiscard]] VError AddBytes(const VString& inName, const void* inBytes, VSize inSize, int32_t inLevel);
    [[nodiscard]] VError Finish();
    // Ends an archive written in memory and gives its bytes.
    [[nodiscard]] VError FinishToBytes(std::string& outBytes);

    [[nodiscard]] VError GetLastError() const { return fLastError; }
    // The library's text of the last failure (empty when none).
    const VString& GetLastErrorText() const { return fLastErrorText; }

private:
    [[nodiscard]] VError _Fail(VError inCode, const char* inText);
    [[nodiscard]] VError _AddFileEntry(const std::string& inPath, const std::string& inName, int32_t inLevel);
    [[nodiscard]] VError _AddSourceEntry(zip_source* inSource, const std::string& inName, int32_t inLevel);
    [[nodiscard]] VError _AddTree(const std::string& inDir, const std::string& inPrefix, int32_t inLevel,
                                  bool inWithInvisible);

    [[nodiscard]] VError _SetCompression(int64_t inIndex, int32_t inLevel);

    zip* fArchive = nullptr;
    zip_source* fMemory = nullptr;         // the buffer an archive in memory is written to
    std::list<std::string> fMemoryBytes;   // the bytes of AddBytes, kept until the end
    std::string fPassword;
    int32_t fEncryption;
    ProgressFunc fProgress;
    VError fLastError = VE_OK;
    VString fLastErrorText;
    VFilePath fPath;
};

}   // namespace ovak
