// Files on disk. IFile is what callers need of any file (also of entries
// of an archive): its path, name, existence, size and whole content as bytes
// or text. VFile is a file of the POSIX file system: creation, deletion,
// renaming, moving, copying, times, kind by extension, symbolic links
// (aliases) and atomic whole-content writes (temporary file + rename).
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class VFolder;
class VFileKind;

// Options of VFile::Create and of the whole-content writes.
enum FileCreateOptions : uint32_t {
    FCR_Default = 0,         // fails when the file exists
    FCR_Private = 1,         // mode 0600 (files holding credentials)
    FCR_CreateFolders = 2,   // creates missing parent folders
    FCR_Overwrite = 4,       // an existing file is emptied instead of refused
};

// Times of a file in milliseconds since 1970-01-01 UTC. Linux keeps no
// creation time everywhere: the status-change time stands for it.
struct VFileTimes {
    int64_t fCreation = 0;
    int64_t fModification = 0;
    int64_t fLastAccess = 0;
};

class IFile : public IRefCountable {
public:
    ~IFile() override;
    virtual const VFilePath& GetPath() const = 0;
    virtual void GetName(VString& outName) const = 0;
    virtual bool Exists() const = 0;
    [[nodiscard]] virtual VError GetSize(int64_t& outSize) const = 0;
    // Whole content as bytes.
    [[nodiscard]] virtual VError GetContent(VMemoryBuffer<>& outContent) const = 0;
    // Replaces the whole content; with inCreate false a missing file is an error.
    [[nodiscard]] virtual VError SetContent(const void* inData, VSize inSize, bool inCreate = true,
                                            uint32_t inOptions = FCR_Default) = 0;
    // Whole content as text. VTC_UNKNOWN reads a byte-order mark when there
    // is one and UTF-8 otherwise. The line-end mode converts after reading
    // and before writing (eCRM_NONE leaves them).
    [[nodiscard]] virtual VError GetContentAsString(VString& outText, CharSet inSet = VTC_UNKNOWN,
                                                    ECarriageReturnMode inMode = eCRM_NONE) const;
    [[nodiscard]] virtual VError SetContentAsString(const VString& inText, CharSet inSet = VTC_UTF_8,
                                                    ECarriageReturnMode inMode = eCRM_NONE, bool inCreate = true);
};

// Thread rule: a VFile is a path with operations; it holds no open file and
// may be used by any task. Failures are pushed as VFileError.
class VFile : public VObject, public IFile {
public:
    // A folder path or an invalid path gives an invalid file (IsValid false).
    explicit VFile(const VFilePath& inPath);
    VFile(const VFolder& inFolder, const VString& inName);
    ~VFile() override;

    bool IsValid() const { return fPath.IsFile(); }
    const VFilePath& GetPath() const override { return fPath; }
    void GetName(VString& outName) const override { fPath.GetName(outName); }
    void GetNameWithoutExtension(VString& outName) const { fPath.GetFileName(outName, false); }
    bool GetExtension(VString& outExtension) const { return fPath.GetExtension(outExtension); }
    bool MatchExtension(const VString& inExtension) const { return fPath.MatchExtension(inExtension); }
    // The kind registered for the extension, or null.
    VFileKind* RetainFileKind() const;
    bool ConformsTo(const VFileKind& inKind) const;
    bool ConformsTo(const VString& inKindID) const;
    VFolder* RetainParentFolder() const;

    bool Exists() const override;   // a regular file (links followed)
    [[nodiscard]] VError GetSize(int64_t& outSize) const override;
    // The free and total bytes of the volume that holds the file (the file
    // itself need not exist: its folder is asked then). With inWithQuotas
    // the free bytes are those an unprivileged user may still write, else
    // every free block. inTimeoutMs is kept for callers that pass one; the
    // call does not wait on the volume.
    [[nodiscard]] VError GetVolumeFreeSpace(int64_t* outFreeBytes, int64_t* outTotalBytes, bool inWithQuotas = true,
                                            int32_t inTimeoutMs = 0) const;
    [[nodiscard]] VError GetTimeAttributes(VFileTimes& outTimes) const;
    // Sets modification and access times (0 leaves one as it is).
    [[nodiscard]] VError SetTimeAttributes(int64_t inModification, int64_t inLastAccess);
    // New files get 0664 less the umask (never world-writable), or 0600 with FCR_Private.
    [[nodiscard]] VError Create(uint32_t inOptions = FCR_Default) const;
    [[nodiscard]] VError Delete() const;
    // New name in the same folder; refuses names with '/' and existing targets.
    [[nodiscard]] VError Rename(const VString& inNewName, VFile** outNewFile = nullptr) const;
    // Moves to a path (a folder path keeps the name); across devices the
    // file is copied then deleted. An existing target is refused unless
    // inOverwrite.
    [[nodiscard]] VError Move(const VFilePath& inDestination, VFile** outNewFile = nullptr,
                              bool inOverwrite = false) const;
    [[nodiscard]] VError Move(const VFolder& inDestination, VFile** outNewFile = nullptr, bool inOverwrite = false) const;
    // Copies content and permission bits, atomically on the target side.
    [[nodiscard]] VError CopyTo(const VFilePath& inDestination, VFile** outNewFile = nullptr,
                                bool inOverwrite = false) const;
    [[nodiscard]] VError CopyTo(const VFolder& inDestination, VFile** outNewFile = nullptr,
                                bool inOverwrite = false) const;

    // Aliases are symbolic links.
    bool IsAliasFile() const;
    [[nodiscard]] VError ResolveAlias(VFilePath& outTarget) const;
    [[nodiscard]] VError CreateAlias(const VFilePath& inTarget) const;

    [[nodiscard]] VError GetContent(VMemoryBuffer<>& outContent) const override;
    // Atomic: writes a temporary file beside the target, syncs it and renames
    // it over the target, so readers see the old or the new content, never
    // half of it. An existing file keeps its permission bits; a link is
    // written through to its target.
    [[nodiscard]] VError SetContent(const void* inData, VSize inSize, bool inCreate = true,
                                    uint32_t inOptions = FCR_Default) override;

private:
    VFilePath fPath;
};

// The free and total bytes of the volume that holds a file or folder (a
// missing one: its parent folder is asked), as VFile::GetVolumeFreeSpace.
[[nodiscard]] VError vGetVolumeSpace(const VFilePath& inPath, int64_t* outFreeBytes, int64_t* outTotalBytes,
                                     bool inWithQuotas = true);

}  // namespace ovak
