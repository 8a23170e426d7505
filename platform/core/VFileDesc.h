// An open file: a descriptor of the POSIX file system with its own
// position, read and written by callers in turns (the document commands and
// the communication commands read and write through one). Open makes one
// for a file; deleting it closes the file.
// Thread rule: one task at a time.
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"

namespace ovak {

// Access of an open file.
enum FileAccess : int32_t {
    FA_READ = 0,
    FA_READ_WRITE = 1,
};

// Options of VFile::Open (bit values).
enum FileOpenOptions : uint32_t {
    FO_Default = 0,
    FO_CreateIfNotFound = 2,   // a missing file is created (under the umask)
    FO_Overwrite = 4,          // an existing file is emptied
    FO_OpenExisting = 8,       // a missing file is an error
};

class VFile;

class VFileDesc : public VObject {
public:
    // Opens the file with an access of FileAccess and options of
    // FileOpenOptions; a created file gets 0664 less the umask. outDesc is
    // owned by the caller (null on failure).
    [[nodiscard]] static VError Open(const VFile& inFile, int32_t inAccess, uint32_t inOptions, VFileDesc** outDesc);

    VFileDesc(const VFilePath& inPath, int inFD, FileAccess inAccess);
    // Closes the file.
    ~VFileDesc() override;
    VFileDesc(const VFileDesc&) = delete;
    VFileDesc& operator=(const VFileDesc&) = delete;

    const VFilePath& GetPath() const { return fPath; }
    FileAccess GetMode() const { return fAccess; }

    [[nodiscard]] VError GetSize(int64_t& outSize) const;
    int64_t GetSize() const;   // 0 when it cannot be read
    // Cuts or extends the file (read-write access only); the position is
    // kept, also beyond a new end.
    [[nodiscard]] VError SetSize(int64_t inSize);
    int64_t GetPos() const { return fPos; }
    // A negative position is refused.
    [[nodiscard]] VError SetPos(int64_t inPos);

    // Reads up to inCount bytes at the position and moves it on; outRead
    // holds the count read (fewer at the end; 0 at the end is no error).
    [[nodiscard]] VError GetData(void* outData, VSize inCount, VSize& outRead);
    // Writes at the position and moves it on (read-write access only).
    [[nodiscard]] VError PutData(const void* inData, VSize inCount);
    [[nodiscard]] VError Flush();

private:
    VFilePath fPath;
    int fFD;
    FileAccess fAccess;
    int64_t fPos = 0;
};

}  // namespace ovak
