// The stream filters of a backup archive on disk, from the archive stream
// down to the segment files: compression in blocks with MD5 checksums,
// redundancy groups with a parity record that rebuilds one damaged record,
// interlacing that spreads neighbouring slots apart, and the cutter that
// writes segment files of a chosen size behind a small header.
//
// Each filter is a sequential stream over the one below it: positions,
// sizes and unget are refused. Every integer goes in the machine's order.
// Data moves in fixed blocks, so memory stays bounded whatever the size;
// every size read back is checked against those blocks before it is used.
// Thread rule: one task uses a stack of filters at a time; the redundancy
// filter's digest helpers and the cutter's write thread are their own,
// and stop at the close.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"

namespace ovak {

// The two block codecs: Compress returns the compressed length, or 0 when
// the block is to be stored as it is; Decompress returns the length made
// (or a negative value when the bytes are not a stream of the codec).
class ICompressionProvider {
public:
    virtual ~ICompressionProvider() = default;
    virtual int32_t Compress(const char* inSource, int32_t inLength, char* outDestination) = 0;
    virtual int32_t Decompress(const char* inSource, int32_t inLength, char* outDestination,
                               int32_t inExpectedLength) = 0;
};

// Room a codec may need at its destination for a block of the filter.
constexpr int32_t kArchiveCodecRoom = 65536 + 512;

class VLZ3ACompressor : public VObject, public ICompressionProvider {
public:
    VLZ3ACompressor();
    ~VLZ3ACompressor() override;
    int32_t Compress(const char* inSource, int32_t inLength, char* outDestination) override;
    int32_t Decompress(const char* inSource, int32_t inLength, char* outDestination, int32_t inExpectedLength) override;

private:
    bool _HasWork();

    // The codec's work area, kept from one block to the next.
    std::unique_ptr<uint8_t[]> fWork;
};

class VARCompressor : public VObject, public ICompressionProvider {
public:
    int32_t Compress(const char* inSource, int32_t inLength, char* outDestination) override;
    int32_t Decompress(const char* inSource, int32_t inLength, char* outDestination, int32_t inExpectedLength) override;
};

// The common part of the filters: the stream below, flushing down the stack.
class VArchiveFilter : public VStream {
public:
    explicit VArchiveFilter(VStream* inLower) : fLower(inLower) {}
    VStream* GetLower() const { return fLower; }
    // Writes what the filter holds and flushes the filters below.
    [[nodiscard]] VError Flush();

protected:
    [[nodiscard]] virtual VError DoFlush() { return FlushLower(); }
    [[nodiscard]] VError FlushLower();
    [[nodiscard]] VError OpenLowerReading();
    [[nodiscard]] VError OpenLowerWriting();
    [[nodiscard]] VError CloseLower();
    // Reads exactly inLength bytes from below, or fails with the lower error.
    [[nodiscard]] VError ReadLower(void* outBuffer, VSize inLength, VSize* outCount = nullptr);
    // A sequential stream: no positions; the size is unknown while reading.
    [[nodiscard]] VError DoSetPos(int64_t) override { return VE_INVALID_PARAMETER; }
    int64_t DoGetSize() const override;

    VStream* fLower;
};

// Compression blocks of at most 32,768 raw bytes ("Comp"), each with the
// MD5 of its raw bytes and of its payload when checksums are on.
class VCompressStream : public VArchiveFilter {
public:
    static constexpr int32_t kRawSize = 32768;
    static constexpr int32_t kPayloadSize = 65536;

    // inMode: 1 LZ3A, 2 the sliding-dictionary codec. The numbering flag
    // writes method 1 for LZ3A and 0 for the other, and makes any other
    // mode an error.
    VCompressStream(VStream* inLower, bool inNumbering, int32_t inMode, bool inChecksums);
    ~VCompressStream() override;

protected:
    [[nodiscard]] VError DoOpenReading() override;
    [[nodiscard]] VError DoOpenWriting() override;
    [[nodiscard]] VError DoCloseReading() override;
    [[nodiscard]] VError DoCloseWriting() override;
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    [[nodiscard]] VError DoFlush() override;

private:
    [[nodiscard]] VError _Prepare();
    [[nodiscard]] VError _SelectCodec(int32_t inMethod);
    [[nodiscard]] VError _WriteBlock();
    void _PutHeaderWord(uint8_t* outBytes, uint32_t inValue) const;
    [[nodiscard]] VError _ReadBlock();

    bool fNumbering;
    int32_t fMode;
    bool fChecksums;
    int32_t fCodecMethod = -1;
    std::unique_ptr<ICompressionProvider> fCodec;
    std::vector<char> fRaw;
    std::vector<char> fPayload;
    int32_t fRawCount = 0;   // writing: bytes pending; reading: bytes decoded
    int32_t fRawTaken = 0;   // reading: bytes of the decoded block handed out
    // Reading: a block header cut short by the stream below, kept for the next call.
    uint8_t fHeader[16] = {};
    VSize fHeaderCount = 0;
    uint32_t fBlocksRead = 0;   // reading: blocks whose header was read (names the damaged one)
};

class VRecordDigester;

// Redundancy groups ("RDCY"): N data records of 2,048 bytes ("SCB2": used
// count, 2,024 payload bytes, MD5) and one parity record, the XOR of the
// N data records. Reading rebuilds one damaged record of a group.
class VRedundancyStream : public VArchiveFilter {
public:
    static constexpr int32_t kRecordSize = 2048;
    static constexpr int32_t kPayloadSize = 2024;
    // Groups larger than this are refused when read back.
    static constexpr uint32_t kMaxRecords = 4096;

    VRedundancyStream(VStream* inLower, uint32_t inRecords);
    ~VRedundancyStream() override;

    // The bytes of one record: payload (filler after the used count), used
    // count and MD5, at 0, 4, 8 and 2032 behind the record tag.
    static void MakeRecord(const uint8_t* inPayload, uint32_t inUsed, uint8_t outRecord[kRecordSize]);

protected:
    [[nodiscard]] VError DoOpenReading() override;
    [[nodiscard]] VError DoOpenWriting() override;
    [[nodiscard]] VError DoCloseReading() override;
    [[nodiscard]] VError DoCloseWriting() override;
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    [[nodiscard]] VError DoFlush() override;

private:
    uint8_t* _OpenRecord();
    void _SealRecord(size_t inAt, uint32_t inUsed);
    [[nodiscard]] VError _CloseRecord(uint32_t inUsed);
    [[nodiscard]] VError _EndGroup();
    [[nodiscard]] VError _WriteBatch(bool inAll = false);
    [[nodiscard]] VError _SendDigested();
    [[nodiscard]] VError _ReadGroup();

    uint32_t fRecords;
    // Writing: group tags and records wait in a batch that goes down in one
    // write, once the digests of its records are made, several at a time.
    std::vector<uint8_t> fBatch;
    size_t fBatchUsed = 0;
    std::vector<uint32_t> fUndigested;   // offsets of the batch's records
    // Writing: the batch filled before, whose digests the helpers make
    // while this one fills, and its offsets (declared before the digester,
    // whose helpers stop first).
    std::vector<uint8_t> fSentBatch;
    size_t fSentUsed = 0;
    std::vector<uint32_t> fSentOffsets;
    std::unique_ptr<VRecordDigester> fDigester;
    // Writing: the record being filled in the batch and its byte count, the
    // parity payload and used count, and how many records of the current
    // group were written.
    size_t fOpenRecord = 0;
    uint32_t fPendingCount = 0;
    std::vector<uint8_t> fParity;
    uint32_t fParityUsed = 0;
    uint32_t fWrittenInGroup = 0;
    // Reading: the group's records with their digests as made, the
    // group's payload and what was handed out of it.
    std::vector<uint8_t> fGroup;
    std::vector<uint8_t> fDigests;
    std::vector<const uint8_t*> fReadRecords;
    std::vector<uint8_t*> fReadDigests;
    std::vector<uint8_t> fGroupPayload;
    VSize fGroupCount = 0;
    VSize fGroupTaken = 0;
    uint32_t fGroupsRead = 0;   // reading: groups read (names the damaged one)
};

// Interlacing groups ("INTR") of c = 3a + 1 slots of 2,048 bytes: input slot
// k goes to position p(k), p(0) = 0, p(k + 1) = p(k) + a (minus c past c).
class VInterlacingStream : public VArchiveFilter {
public:
    static constexpr int32_t kSlotSize = 2048;
    static constexpr uint32_t kMaxStep = 1024;

    VInterlacingStream(VStream* inLower, uint32_t inStep);
    ~VInterlacingStream() override;

    uint32_t GetSlotCount() const { return fSlots; }
    // The position of input slot inSlot in a group.
    uint32_t GetPosition(uint32_t inSlot) const { return fPositions[inSlot]; }

protected:
    [[nodiscard]] VError DoOpenReading() override;
    [[nodiscard]] VError DoOpenWriting() override;
    [[nodiscard]] VError DoCloseReading() override;
    [[nodiscard]] VError DoCloseWriting() override;
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    [[nodiscard]] VError DoFlush() override;

private:
    [[nodiscard]] VError _WriteGroup(uint32_t inPayloadLength);
    [[nodiscard]] VError _WriteWholeGroup(const uint8_t* inSlots);
    void _StoreHead(uint8_t* outHead, uint32_t inPayloadLength);
    [[nodiscard]] VError _ReadGroup();

    uint32_t fStep;
    uint32_t fSlots;
    std::vector<uint32_t> fPositions;
    std::vector<uint32_t> fSlotsByPosition;   // the input slot at each position
    uint32_t fGroupNumber = 0;
    // The group as written (positions); writing, behind room for its head.
    static constexpr VSize kGroupHead = 12;
    std::vector<uint8_t> fGroup;
    uint32_t fSlotCount = 0;
    uint32_t fPlaced = 0;
    std::vector<uint8_t> fPayload;   // reading: the group in input order
    VSize fPayloadCount = 0;
    VSize fPayloadTaken = 0;
};

class VArchiveWriteThread;

// The bottom of the stack: segment files "A", "A.1", "A.2" ... in one
// folder, each but the last exactly the segment size long, the first
// beginning with a 20-byte header ("BK07", compression mode, redundancy,
// interlacing, next segment number). Writing, each full buffer goes down
// on the cutter's write thread while the next one fills, and the bytes
// written leave the page cache behind the writer.
class VArchiveCutter : public VStream {
    friend class VArchiveWriteThread;

public:
    static constexpr VSize kHeaderSize = 20;
    static constexpr VSize kWriteBuffer = 6291456;
    static constexpr VSize kReadBuffer = 1048576;
    // Writing: how many bytes behind the end of a segment file stay in the page cache.
    static constexpr uint64_t kWriteBehind = 4 * uint64_t(kWriteBuffer);
    // Writing: the buffers filled or in flight at a time, once there is a write thread.
    static constexpr uint64_t kWriteDepth = 3;

    VArchiveCutter(const VFilePath& inFolder, const VString& inName);
    ~VArchiveCutter() override;

    void SetSegmentSize(uint64_t inSize) { fSegmentSize = inSize; }
    uint64_t GetSegmentSize() const { return fSegmentSize; }
    void SetSettings(int32_t inCompression, uint32_t inRedundancy, uint32_t inInterlacing)
    {
        fCompression = inCompression;
        fRedundancy = inRedundancy;
        fInterlacing = inInterlacing;
    }
    int32_t GetCompression() const { return fCompression; }
    uint32_t GetRedundancy() const { return fRedundancy; }
    uint32_t GetInterlacing() const { return fInterlacing; }

    // Write or read the header of the first segment file; they open the
    // cutter for the time of the call when it is closed. Reading a first
    // segment that does not begin with the header is a format error.
    [[nodiscard]] VError WriteFileHeader();
    [[nodiscard]] VError ReadFileHeader();

    // The path of segment file inNumber (0 is the archive file itself).
    VFilePath GetSegmentPath(uint32_t inNumber) const;
    // The number of the segment file open or closed last.
    uint32_t GetCurrentSegment() const { return fSegment; }

protected:
    [[nodiscard]] VError DoOpenReading() override;
    [[nodiscard]] VError DoOpenWriting() override;
    [[nodiscard]] VError DoCloseReading() override;
    [[nodiscard]] VError DoCloseWriting() override;
    [[nodiscard]] VError DoPutData(const void* inBuffer, VSize inLength) override;
    [[nodiscard]] VError DoGetData(void* outBuffer, VSize& ioCount) override;
    int64_t DoGetSize() const override;

private:
    [[nodiscard]] VError _OpenSegment(uint32_t inNumber, bool inWriting);
    [[nodiscard]] VError _CloseSegment(bool inWritten);
    [[nodiscard]] VError _FlushBuffer();
    [[nodiscard]] VError _WaitWriter();
    [[nodiscard]] int _WriteOut(const uint8_t* inData, VSize inCount);
    [[nodiscard]] VError _Write(const void* inBuffer, VSize inLength);
    [[nodiscard]] VError _ReadRaw(void* outBuffer, VSize inLength, VSize& outCount);

    VFilePath fFolder;
    VString fName;
    uint64_t fSegmentSize = 0;
    int32_t fCompression = 0;
    uint32_t fRedundancy = 0;
    uint32_t fInterlacing = 0;
    int fFD = -1;
    uint32_t fSegment = 0;       // number of the open segment file
    uint64_t fSegmentPos = 0;    // position inside it (the header counts)
    uint32_t fNextSegment = 1;   // from the header
    bool fHeaderRead = false;
    // Writing: the bytes of the open segment file written so far, the part
    // of them written to the disk and dropped from the page cache, and
    // whether the file allows it (the write thread's while it writes).
    uint64_t fFilePos = 0;
    uint64_t fDroppedPos = 0;
    bool fWriteBehind = false;
    // Writing: the buffers the write thread writes from, and the thread.
    std::vector<std::vector<uint8_t>> fSpareBuffers;
    std::unique_ptr<VArchiveWriteThread> fWriter;
    std::vector<uint8_t> fBuffer;
    VSize fBufferCount = 0;   // writing: pending; reading: bytes held
    VSize fBufferTaken = 0;   // reading: bytes handed out
};

}   // namespace ovak
