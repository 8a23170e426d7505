// The split-part stream under a folder archive: what is written goes into a
// chain of part files of bounded size, each opening with a 12-byte header
// (tag "VFSC", the archive's random identifier, the part number), and a
// chain is read back as one continuous stream. Closing and opening again in
// the same direction continues where the stream stopped, which is how an
// archive's catalogue and data sections follow each other.
// Thread rule: one task uses a stream at a time; nothing is locked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

constexpr uint32_t kPartTag = 0x56465343;   // "VFSC"
constexpr uint32_t kPartHeaderSize = 12;
constexpr uint32_t kDefaultPartSize = 0x80000000u;

class VFileStreamCutter : public VStream {
public:
    // inPartSize 0 selects parts of 2^31 bytes.
    VFileStreamCutter(VFile* inFile, uint32_t inPartSize);
    ~VFileStreamCutter() override;

    void SetFileTypeAndCreator(uint32_t inType, uint32_t inCreator)
    {
        fFileType = inType;
        fCreator = inCreator;
    }
    uint32_t GetArchiveIdentifier() const { return fArchiveID; }
    uint32_t GetPartNumber() const { return fPartNumber; }
    // The name of the current part: with inRenamedFirst and part 1 the name
    // part 1 takes once a second part exists, from part 2 the full path.
    void _GetArchiveName(VString& outName, bool inRenamedFirst) const;

protected:
    [[nodiscard]] VError DoOpenReading() override;
    [[nodiscard]] VError DoOpenWriting() override;
    [[nodiscard]] VError DoCloseReading() override;
    [[nodiscard]] VError DoCloseWriting() override;
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    [[nodiscard]] VError DoSetPos(int64_t inPos) override;
    int64_t DoGetSize() const override;

private:
    std::string _PartPath(uint32_t inNumber) const;
    [[nodiscard]] VError _OpenPartForWriting(bool inContinue);
    [[nodiscard]] VError _ReadPartHeader();
    void _ClosePart();

    std::string fFolder;      // with its trailing "/"
    std::string fBaseName;    // the file name without its extension
    std::string fExtension;   // without its dot, may be empty
    std::string fFirstPartPath;
    std::string fCurrentPath;
    std::string fLastClosedPath;
    int32_t fLastClosedDirection = 0;   // 1 reading, 2 writing
    uint32_t fFileType = 0;
    uint32_t fCreator = 0;
    uint32_t fArchiveID = 0;
    uint32_t fPartNumber = 1;
    uint32_t fPartSize = kDefaultPartSize;
    uint64_t fBytesInPart = 0;       // writing: bytes in the part, header included; reading: position in it
    uint64_t fCurrentPartSize = 0;   // reading: the size of the open part file
    int32_t fState = 0;              // 0 closed, 1 reading, 2 writing
    int fDescriptor = -1;
    bool fHasFile = false;
};

}   // namespace ovak
