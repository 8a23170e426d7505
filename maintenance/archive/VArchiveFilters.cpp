// The archive stream filters: compression, redundancy, interlacing and the
// segment cutter.
#include "maintenance/archive/VArchiveFilters.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "maintenance/archive/VArchiveErrors.h"
#include "maintenance/archive/detail/VArchiveRecordDigests.h"
#include "maintenance/archive/VArchiveStream.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VFileError.h"
#include "values/VCompression.h"

namespace ovak {

namespace {

constexpr uint32_t kCompTag = ArchiveTag("Comp");
constexpr uint32_t kGroupTag = ArchiveTag("RDCY");
constexpr uint32_t kRecordTag = ArchiveTag("SCB2");
constexpr uint32_t kOldRecordTag = ArchiveTag("SCBK");
constexpr uint32_t kInterlaceTag = ArchiveTag("INTR");
constexpr uint32_t kSegmentTag = ArchiveTag("BK07");

constexpr uint32_t kNoChecksums = 0x100;

// A block's header: tag, method, stored and raw lengths, then the digests
// of the raw and the stored bytes when the stream has checksums.
constexpr size_t kBlockHeadRoom = 16 + 2 * VChecksumMD5::kDigestSize;

uint32_t LoadU32(const uint8_t* inBytes)
{
    uint32_t v;
    std::memcpy(&v, inBytes, 4);
    return v;
}

void StoreU32(uint8_t* outBytes, uint32_t inValue) { std::memcpy(outBytes, &inValue, 4); }

bool IsTag(uint32_t inValue, uint32_t inTag) { return inValue == inTag || ByteSwapValue(inValue) == inTag; }

std::string Native(const VFilePath& inPath) { return ArchiveNativePath(inPath); }

}   // namespace

// ---------------------------------------------------------------------------
// Codecs

VLZ3ACompressor::VLZ3ACompressor() = default;
VLZ3ACompressor::~VLZ3ACompressor() = default;

bool VLZ3ACompressor::_HasWork()
{
    if (!fWork)
        fWork.reset(new (std::nothrow) uint8_t[kLZ3AWorkSize]);
    return fWork != nullptr;
}

int32_t VLZ3ACompressor::Compress(const char* inSource, int32_t inLength, char* outDestination)
{
    if (!_HasWork())
        return 0;   // stored as it is
    int32_t n = 0;
    compress_compress4(fWork.get(), inSource, inLength, outDestination, &n);
    if (n <= 0 || n >= inLength || uint8_t(outDestination[0]) == 1)
        return 0;
    return n;
}

int32_t VLZ3ACompressor::Decompress(const char* inSource, int32_t inLength, char* outDestination,
                                    int32_t inExpectedLength)
{
    if (inSource == nullptr)
        return kCodecOutputFull;
    if (!_HasWork())
        return -108;
    int32_t length = inExpectedLength;
    compress_decompress4(fWork.get(), inSource, inLength, outDestination, &length);
    return length;
}

int32_t VARCompressor::Compress(const char* inSource, int32_t inLength, char* outDestination)
{
    int32_t n = ARCOMPACTE(inSource, outDestination, inLength, 0);
    if (n <= 0 || n >= inLength)
        return 0;
    return n;
}

int32_t VARCompressor::Decompress(const char* inSource, int32_t inLength, char* outDestination,
                                  int32_t inExpectedLength)
{
    return ARDECOMPACTE(inSource, outDestination, inExpectedLength, inLength);
}

// ---------------------------------------------------------------------------
// The filter base

VError VArchiveFilter::Flush()
{
    if (!IsWriting())
        return VE_OK;
    if (GetLastError() != VE_OK)
        return GetLastError();
    VError err = DoFlush();
    return err != VE_OK ? SetError(err) : VE_OK;
}

VError VArchiveFilter::FlushLower()
{
    if (auto* filter = dynamic_cast<VArchiveFilter*>(fLower))
        return filter->Flush();
    return fLower != nullptr ? fLower->GetLastError() : VE_OK;
}

VError VArchiveFilter::OpenLowerReading()
{
    if (fLower == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    return fLower->IsReading() ? VE_OK : fLower->OpenReading();
}

VError VArchiveFilter::OpenLowerWriting()
{
    if (fLower == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    return fLower->IsWriting() ? VE_OK : fLower->OpenWriting();
}

VError VArchiveFilter::CloseLower()
{
    if (fLower == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    if (fLower->IsWriting())
        return fLower->CloseWriting();
    if (fLower->IsReading())
        return fLower->CloseReading();
    return VE_OK;
}

VError VArchiveFilter::ReadLower(void* outBuffer, VSize inLength, VSize* outCount)
{
    VSize count = 0;
    VError err = fLower->GetData(outBuffer, inLength, &count);
    if (outCount != nullptr)
        *outCount = count;
    if (err == VE_OK && count != inLength)
        err = VE_STREAM_EOF;
    return err;
}

int64_t VArchiveFilter::DoGetSize() const { return IsReading() ? std::numeric_limits<int64_t>::max() : GetPos(); }

// ---------------------------------------------------------------------------
// Compression

VCompressStream::VCompressStream(VStream* inLower, bool inNumbering, int32_t inMode, bool inChecksums)
    : VArchiveFilter(inLower), fNumbering(inNumbering), fMode(inMode), fChecksums(inChecksums)
{}

VCompressStream::~VCompressStream()
{
    if (IsWriting())
        (void)_WriteBlock();
}

VError VCompressStream::_SelectCodec(int32_t inMethod)
{
    if (inMethod == fCodecMethod && fCodec)
        return VE_OK;
    if (inMethod == 1)
        fCodec = std::make_unique<VLZ3ACompressor>();
    else if (inMethod == 0 || inMethod == 2)
        fCodec = std::make_unique<VARCompressor>();
    else
        return VE_INVALID_PARAMETER;
    fCodecMethod = inMethod;
    return VE_OK;
}

VError VCompressStream::_Prepare()
{
    try {
        fRaw.assign(kRawSize, 0);
        fPayload.assign(kBlockHeadRoom + kArchiveCodecRoom, 0);
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    }
    fRawCount = 0;
    fRawTaken = 0;
    fHeaderCount = 0;
    return VE_OK;
}

VError VCompressStream::DoOpenReading()
{
    if (fLower == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    if (VError err = OpenLowerReading(); err != VE_OK)
        return err;
    return _Prepare();
}

VError VCompressStream::DoOpenWriting()
{
    if (fLower == nullptr)
        return VE_ARCHIVE_NO_STREAM;
    if (fMode != 1 && fMode != 2)
        return fNumbering ? VE_ARCHIVE_NO_RELATIVE_PATH : VE_INVALID_PARAMETER;
    if (VError err = OpenLowerWriting(); err != VE_OK)
        return err;
    if (VError err = _SelectCodec(fMode == 1 ? 1 : 2); err != VE_OK)
        return err;
    return _Prepare();
}

VError VCompressStream::DoCloseReading()
{
    fRaw = {};
    fPayload = {};
    return CloseLower();
}

VError VCompressStream::DoCloseWriting()
{
    VError err = _WriteBlock();
    VError closeErr = CloseLower();
    fRaw = {};
    fPayload = {};
    return err != VE_OK ? err : closeErr;
}

VError VCompressStream::DoPutData(const void* inBuffer, VSize inLength)
{
    if (fLower == nullptr || !fLower->IsWriting())
        return VE_ARCHIVE_NOT_WRITING;
    if (fRaw.empty())
        return VE_ARCHIVE_NO_STREAM;
    auto* src = static_cast<const char*>(inBuffer);
    while (inLength > 0) {
        VSize n = std::min<VSize>(inLength, VSize(kRawSize - fRawCount));
        std::memcpy(fRaw.data() + fRawCount, src, n);
        fRawCount += int32_t(n);
        src += n;
        inLength -= n;
        if (fRawCount == kRawSize)
            if (VError err = _WriteBlock(); err != VE_OK)
                return err;
    }
    return VE_OK;
}

void VCompressStream::_PutHeaderWord(uint8_t* outBytes, uint32_t inValue) const
{
    StoreU32(outBytes, fLower->NeedSwap() ? ByteSwapValue(inValue) : inValue);
}

// A block goes down in one write: its header and digests are put just ahead
// of the codec's output, in the room kept at the start of the payload.
VError VCompressStream::_WriteBlock()
{
    if (fRawCount == 0 || fRaw.empty())
        return VE_OK;
    char* const codecOut = fPayload.data() + kBlockHeadRoom;
    int32_t stored = fCodec->Compress(fRaw.data(), fRawCount, codecOut);
    const bool keptRaw = stored <= 0 || stored >= fRawCount || stored > kPayloadSize;
    if (keptRaw)
        stored = fRawCount;
    const char* payload = keptRaw ? fRaw.data() : codecOut;
    uint32_t method = fNumbering ? (fMode == 1 ? 1u : 0u) : uint32_t(fMode);
    if (!fChecksums)
        method |= kNoChecksums;
    const size_t head = fChecksums ? kBlockHeadRoom : kBlockHeadRoom - 2 * VChecksumMD5::kDigestSize;
    auto* start = reinterpret_cast<uint8_t*>(codecOut) - head;
    _PutHeaderWord(start, kCompTag);
    _PutHeaderWord(start + 4, method);
    _PutHeaderWord(start + 8, uint32_t(stored));
    _PutHeaderWord(start + 12, uint32_t(fRawCount));
    if (fChecksums) {
        VChecksumMD5::GetChecksumFromBytes(fRaw.data(), size_t(fRawCount), start + 16);
        uint8_t* const payloadDigest = start + 16 + VChecksumMD5::kDigestSize;
        if (keptRaw)
            std::memcpy(payloadDigest, start + 16, VChecksumMD5::kDigestSize);
        else
            VChecksumMD5::GetChecksumFromBytes(payload, size_t(stored), payloadDigest);
    }
    VError err = VE_OK;
    if (keptRaw) {
        (void)fLower->PutData(start, head);
        err = fLower->PutData(payload, VSize(stored));
    } else {
        err = fLower->PutData(start, head + size_t(stored));
    }
    fRawCount = 0;
    return err;
}

VError VCompressStream::DoFlush()
{
    if (VError err = _WriteBlock(); err != VE_OK)
        return err;
    return FlushLower();
}

namespace {

// A block whose bytes do not match their digest: the error names it, so
// that the user is told where the archive is damaged.
VError ThrowDamagedBlock(uint32_t inBlock)
{
    char text[96];
    std::snprintf(text, sizeof text, "the archive is damaged at block %u (digest mismatch)", unsigned(inBlock));
    return vThrowError(VE_ARCHIVE_FORMAT, VString(text));
}

}   // namespace

VError VCompressStream::_ReadBlock()
{
    fRawCount = 0;
    fRawTaken = 0;
    // The header may arrive in parts when the stream below ends inside it.
    VSize count = 0;
    VError err = fLower->GetData(fHeader + fHeaderCount, sizeof fHeader - fHeaderCount, &count);
    fHeaderCount += count;
    if (fHeaderCount < sizeof fHeader)
        return err != VE_OK && err != VE_STREAM_EOF ? err : VE_STREAM_EOF;
    fHeaderCount = 0;
    ++fBlocksRead;
    uint32_t tag = LoadU32(fHeader), method = LoadU32(fHeader + 4), stored = LoadU32(fHeader + 8),
             raw = LoadU32(fHeader + 12);
    if (tag != kCompTag) {
        if (ByteSwapValue(tag) != kCompTag)
            return VE_ARCHIVE_FORMAT;
        method = ByteSwapValue(method);
        stored = ByteSwapValue(stored);
        raw = ByteSwapValue(raw);
    }
    uint32_t code = method & 0xFF;
    if (code > 2 || raw == 0 || raw > uint32_t(kRawSize) || stored == 0 || stored > uint32_t(kPayloadSize))
        return VE_ARCHIVE_FORMAT;
    if (VError e = _SelectCodec(int32_t(code)); e != VE_OK)
        return VE_ARCHIVE_FORMAT;
    bool checksums = (method & kNoChecksums) == 0;
    uint8_t rawDigest[16], payloadDigest[16];
    if (checksums) {
        if (VError e = ReadLower(rawDigest, 16); e != VE_OK)
            return e;
        if (VError e = ReadLower(payloadDigest, 16); e != VE_OK)
            return e;
    }
    // A stored block is read straight into the decoded bytes.
    if (VError e = ReadLower(stored == raw ? fRaw.data() : fPayload.data(), stored); e != VE_OK)
        return e;
    uint8_t digest[16];
    if (stored != raw) {
        if (checksums) {
            VChecksumMD5::GetChecksumFromBytes(fPayload.data(), stored, digest);
            if (std::memcmp(digest, payloadDigest, 16) != 0)
                return ThrowDamagedBlock(fBlocksRead);
        }
        int32_t made = fCodec->Decompress(fPayload.data(), int32_t(stored), fRaw.data(), int32_t(raw));
        if (made != int32_t(raw))
            return VE_ARCHIVE_FORMAT;
    }
    if (checksums) {
        VChecksumMD5::GetChecksumFromBytes(fRaw.data(), raw, digest);
        if (std::memcmp(digest, rawDigest, 16) != 0)
            return ThrowDamagedBlock(fBlocksRead);
    }
    fRawCount = int32_t(raw);
    return VE_OK;
}

VError VCompressStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    if (fRaw.empty())
        return VE_ARCHIVE_NO_STREAM;
    auto* dst = static_cast<char*>(outBuffer);
    VSize wanted = ioCount, done = 0;
    VError err = VE_OK;
    while (done < wanted) {
        if (fRawTaken == fRawCount) {
            err = _ReadBlock();
            if (err != VE_OK)
                break;
        }
        VSize n = std::min<VSize>(wanted - done, VSize(fRawCount - fRawTaken));
        std::memcpy(dst + done, fRaw.data() + fRawTaken, n);
        fRawTaken += int32_t(n);
        done += n;
    }
    ioCount = done;
    return err;
}

// ---------------------------------------------------------------------------
// Redundancy

namespace {

// Record kinds as read back: the used count at its place in each form.
bool RecordUsed(const uint8_t* inRecord, uint32_t& outUsed, bool& outOld)
{
    uint32_t tag = LoadU32(inRecord);
    if (IsTag(tag, kRecordTag)) {
        outOld = false;
        outUsed = LoadU32(inRecord + 4);
        return true;
    }
    if (IsTag(tag, kOldRecordTag)) {
        outOld = true;
        int16_t used;
        std::memcpy(&used, inRecord + 6, 2);
        outUsed = used < 0 ? std::numeric_limits<uint32_t>::max() : uint32_t(used);
        return true;
    }
    return false;
}

// Whether a record is of a known form, with a used count in bounds and the
// digest inDigest made of it. Both forms sum the 4 bytes after the tag: the
// used count, or the older sequence number and used count.
bool RecordSound(const uint8_t* inRecord, const uint8_t* inDigest)
{
    uint32_t used = 0;
    bool old = false;
    if (!RecordUsed(inRecord, used, old) || used > uint32_t(VRedundancyStream::kPayloadSize))
        return false;
    return std::memcmp(inDigest, inRecord + 2032, 16) == 0;
}

// The digest of a record whose tag, used count and payload are in place:
// payload then used count, into the last 16 bytes.
void DigestRecord(uint8_t* ioRecord)
{
    VChecksumMD5::GetChecksumFromTwoRuns(ioRecord + 8, VRedundancyStream::kPayloadSize, ioRecord + 4, 4,
                                         ioRecord + 2032);
}

// The digests of the records at inBatch + inOffsets[0 .. inCount), each
// into the record's last 16 bytes, eight records side by side.
void DigestBatchRecords(uint8_t* inBatch, const uint32_t* inOffsets, size_t inCount)
{
    constexpr size_t kChunk = 64;
    const uint8_t* records[kChunk];
    uint8_t* digests[kChunk];
    for (size_t at = 0; at < inCount; at += kChunk) {
        const size_t n = std::min(kChunk, inCount - at);
        for (size_t i = 0; i < n; ++i) {
            records[i] = inBatch + inOffsets[at + i];
            digests[i] = inBatch + inOffsets[at + i] + 2032;
        }
        DigestArchiveRecords(records, digests, n);
    }
}

// ioTarget ^= inSource over inSize bytes, sixteen at a time in a vector.
void XorInto(uint8_t* ioTarget, const uint8_t* inSource, size_t inSize)
{
    using XorWords = uint64_t __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + sizeof(XorWords) <= inSize; i += sizeof(XorWords)) {
        XorWords a, b;
        std::memcpy(&a, ioTarget + i, sizeof a);
        std::memcpy(&b, inSource + i, sizeof b);
        a ^= b;
        std::memcpy(ioTarget + i, &a, sizeof a);
    }
    for (; i < inSize; ++i)
        ioTarget[i] ^= inSource[i];
}

using CopyXorWords16 = uint64_t __attribute__((vector_size(16)));
using CopyXorWords32 = uint64_t __attribute__((vector_size(32)));
using CopyXorWords64 = uint64_t __attribute__((vector_size(64)));

// outCopy = inSource and ioParity ^= inSource over inSize bytes, in one
// pass over the source, a vector of Words at a time.
template <typename Words>
[[gnu::always_inline]] inline void CopyXorBody(uint8_t* outCopy, uint8_t* ioParity, const uint8_t* inSource,
                                               size_t inSize)
{
    constexpr size_t kWidth = sizeof(Words);
    size_t i = 0;
    for (; i + kWidth <= inSize; i += kWidth) {
        Words source, parity;
        std::memcpy(&source, inSource + i, kWidth);
        std::memcpy(&parity, ioParity + i, kWidth);
        parity ^= source;
        std::memcpy(outCopy + i, &source, kWidth);
        std::memcpy(ioParity + i, &parity, kWidth);
    }
    if constexpr (kWidth > sizeof(CopyXorWords16)) {
        const size_t done = i;
        CopyXorBody<CopyXorWords16>(outCopy + done, ioParity + done, inSource + done, inSize - done);
        return;
    }
    for (; i < inSize; ++i) {
        outCopy[i] = inSource[i];
        ioParity[i] ^= inSource[i];
    }
}

using CopyXorFunction = void (*)(uint8_t*, uint8_t*, const uint8_t*, size_t);

void CopyXorPlain(uint8_t* outCopy, uint8_t* ioParity, const uint8_t* inSource, size_t inSize)
{
    CopyXorBody<CopyXorWords16>(outCopy, ioParity, inSource, inSize);
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void CopyXorAVX2(uint8_t* outCopy, uint8_t* ioParity, const uint8_t* inSource, size_t inSize)
{
    CopyXorBody<CopyXorWords32>(outCopy, ioParity, inSource, inSize);
}

[[gnu::target("avx2,avx512f")]] void CopyXorAVX512(uint8_t* outCopy, uint8_t* ioParity, const uint8_t* inSource,
                                                   size_t inSize)
{
    CopyXorBody<CopyXorWords64>(outCopy, ioParity, inSource, inSize);
}
#endif

// The widest copy-and-XOR the processor runs, chosen once.
CopyXorFunction ChosenCopyXor()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f"))
        return CopyXorAVX512;
    if (__builtin_cpu_supports("avx2"))
        return CopyXorAVX2;
#endif
    return CopyXorPlain;
}

void CopyXor(uint8_t* outCopy, uint8_t* ioParity, const uint8_t* inSource, size_t inSize)
{
    static const CopyXorFunction chosen = ChosenCopyXor();
    chosen(outCopy, ioParity, inSource, inSize);
}

// A batch of records goes down once it holds this much.
// (Each batch wakes the digest helpers once: a larger batch wakes them less
// often, and two batches are held.)
constexpr size_t kRedundancyBatchBytes = size_t(1024) * VRedundancyStream::kRecordSize;

}   // namespace

// Makes the digests of a batch's records on the calling thread and a few
// helper threads kept for the stream's life: each takes the next run of
// records by an atomic counter, and Finish returns once every helper is
// done with the batch. Digests are most of the time of writing redundancy
// records, so the helpers make a batch's while the caller fills the next.
class VRecordDigester {
public:
    explicit VRecordDigester(unsigned inHelpers)
    {
        for (unsigned i = 0; i < inHelpers; ++i)
            fThreads.emplace_back([this] { Work(); });
    }

    ~VRecordDigester()
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fStop = true;
        }
        fWake.notify_all();
        for (std::thread& thread : fThreads)
            thread.join();
    }

    VRecordDigester(const VRecordDigester&) = delete;
    VRecordDigester& operator=(const VRecordDigester&) = delete;

    // Starts the digests of one batch on the helpers; Finish makes the
    // records still untaken on the calling thread and returns once every
    // digest of the batch is made. One batch at a time: the batch's bytes
    // and offsets stay where they are until Finish returns.
    void Start(uint8_t* inBatch, const uint32_t* inOffsets, size_t inCount)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fBatch = inBatch;
        fOffsets = inOffsets;
        fCount = inCount;
        fNext.store(0, std::memory_order_relaxed);
        fStarted = !fThreads.empty() && inCount >= 2 * kRun;
        if (!fStarted)
            return;
        fBusy = fThreads.size();
        ++fGeneration;
        fWake.notify_all();
    }

    void Finish()
    {
        Take();
        if (!fStarted)
            return;
        std::unique_lock<std::mutex> lock(fMutex);
        fDone.wait(lock, [this] { return fBusy == 0; });
        fStarted = false;
    }

private:
    // Records are taken by runs of a few digest lanes' worth.
    static constexpr size_t kRun = 32;

    void Take()
    {
        for (size_t i = fNext.fetch_add(kRun, std::memory_order_relaxed); i < fCount;
             i = fNext.fetch_add(kRun, std::memory_order_relaxed))
            DigestBatchRecords(fBatch, fOffsets + i, std::min(kRun, fCount - i));
    }

    void Work()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            fWake.wait(lock, [&] { return fStop || fGeneration != seen; });
            if (fStop)
                return;
            seen = fGeneration;
            lock.unlock();
            Take();
            lock.lock();
            if (--fBusy == 0)
                fDone.notify_one();
        }
    }

    std::vector<std::thread> fThreads;
    std::mutex fMutex;
    std::condition_variable fWake, fDone;
    bool fStop = false;
    bool fStarted = false;   // the helpers have the batch
    uint64_t fGeneration = 0;
    size_t fBusy = 0;
    uint8_t* fBatch = nullptr;
    const uint32_t* fOffsets = nullptr;
    size_t fCount = 0;
    std::atomic<size_t> fNext{0};
};

VRedundancyStream::VRedundancyStream(VStream* inLower, uint32_t inRecords)
    : VArchiveFilter(inLower), fRecords(inRecords)
{}

VRedundancyStream::~VRedundancyStream() = default;

void VRedundancyStream::MakeRecord(const uint8_t* inPayload, uint32_t inUsed, uint8_t outRecord[kRecordSize])
{
    StoreU32(outRecord, kRecordTag);
    StoreU32(outRecord + 4, inUsed);
    std::memcpy(outRecord + 8, inPayload, kPayloadSize);
    DigestRecord(outRecord);
}

VError VRedundancyStream::DoOpenWriting()
{
    if (fRecords == 0)
        return VE_INVALID_PARAMETER;
    if (VError err = OpenLowerWriting(); err != VE_OK)
        return err;
    try {
        fParity.assign(kPayloadSize, 0);
        // Room for a full batch and the tag, record and parity that may
        // end it past the mark.
        fBatch.assign(kRedundancyBatchBytes + 2 * kRecordSize + 4, 0);
        fBatchUsed = 0;
        fUndigested.clear();
        fSentBatch.assign(fBatch.size(), 0);
        fSentUsed = 0;
        fSentOffsets.clear();
        if (fDigester == nullptr) {
            const unsigned processors = std::thread::hardware_concurrency();
            fDigester = std::make_unique<VRecordDigester>(processors > 1 ? std::min(processors - 1, 3u) : 0u);
        }
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    } catch (const std::system_error&) {
        return VE_MEMORY_FULL;   // no thread could be started
    }
    fPendingCount = 0;
    fParityUsed = 0;
    fWrittenInGroup = 0;
    return VE_OK;
}

VError VRedundancyStream::DoOpenReading()
{
    if (fRecords == 0 || fRecords > kMaxRecords)
        return VE_ARCHIVE_FORMAT;
    if (VError err = OpenLowerReading(); err != VE_OK)
        return err;
    try {
        fGroup.assign(4 + VSize(kRecordSize) * (fRecords + 1), 0);
        fGroupPayload.assign(VSize(kPayloadSize) * fRecords, 0);
        fDigests.assign(VSize(16) * (fRecords + 1), 0);
        fReadRecords.assign(fRecords + 1, nullptr);
        fReadDigests.assign(fRecords + 1, nullptr);
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    }
    fGroupCount = 0;
    fGroupTaken = 0;
    return VE_OK;
}

VError VRedundancyStream::DoCloseReading()
{
    fGroup = {};
    fGroupPayload = {};
    fDigests = {};
    fReadRecords = {};
    fReadDigests = {};
    return CloseLower();
}

VError VRedundancyStream::DoCloseWriting()
{
    VError err = _EndGroup();
    if (err == VE_OK)
        err = _WriteBatch(true);
    VError closeErr = CloseLower();
    // The helpers stop before the batches they may still read go.
    fDigester.reset();
    fParity = {};
    fBatch = {};
    fUndigested = {};
    fSentBatch = {};
    fSentOffsets = {};
    fSentUsed = 0;
    return err != VE_OK ? err : closeErr;
}

// A record's place in the batch, behind the group tag when it begins a
// group; its payload is then filled there.
uint8_t* VRedundancyStream::_OpenRecord()
{
    if (fWrittenInGroup == 0) {
        // The group tag in the lower stream's byte order, as a Put of it writes.
        StoreU32(fBatch.data() + fBatchUsed, fLower->NeedSwap() ? ByteSwapValue(kGroupTag) : kGroupTag);
        fBatchUsed += 4;
    }
    fOpenRecord = fBatchUsed;
    fBatchUsed += kRecordSize;
    return fBatch.data() + fOpenRecord;
}

// The record goes to the batch without its digest, made with the batch's.
void VRedundancyStream::_SealRecord(size_t inAt, uint32_t inUsed)
{
    uint8_t* record = fBatch.data() + inAt;
    StoreU32(record, kRecordTag);
    StoreU32(record + 4, inUsed);
    fUndigested.push_back(uint32_t(inAt));
}

// The open record, whose payload is in place and in the parity, ends; so
// does its group (with the parity record) when it is the group's last.
VError VRedundancyStream::_CloseRecord(uint32_t inUsed)
{
    _SealRecord(fOpenRecord, inUsed);
    fParityUsed ^= inUsed;
    if (++fWrittenInGroup == fRecords) {
        const size_t at = fBatchUsed;
        fBatchUsed += kRecordSize;
        std::memcpy(fBatch.data() + at + 8, fParity.data(), kPayloadSize);
        _SealRecord(at, fParityUsed);
        std::fill(fParity.begin(), fParity.end(), 0);
        fParityUsed = 0;
        fWrittenInGroup = 0;
    }
    return fBatchUsed >= kRedundancyBatchBytes ? _WriteBatch() : VE_OK;
}

// A full batch's digests are made by the helpers while the next batch
// fills; the batch goes down, its digests made, once the next one is full
// (or at a flush or the close, which send both). The bytes below are those
// of one batch after the other, as if each went down at once.
VError VRedundancyStream::_WriteBatch(bool inAll)
{
    VError err = _SendDigested();
    if (err != VE_OK) {
        // The stream below failed: the batch can never go down, and the
        // records the close still adds start an empty one rather than
        // running past the end of this one.
        fBatchUsed = 0;
        fUndigested.clear();
        return err;
    }
    if (fBatchUsed > 0) {
        std::swap(fBatch, fSentBatch);
        std::swap(fUndigested, fSentOffsets);
        fSentUsed = fBatchUsed;
        fBatchUsed = 0;
        fUndigested.clear();
        fDigester->Start(fSentBatch.data(), fSentOffsets.data(), fSentOffsets.size());
    }
    return inAll ? _SendDigested() : VE_OK;
}

VError VRedundancyStream::_SendDigested()
{
    if (fSentUsed == 0)
        return VE_OK;
    fDigester->Finish();
    const VSize used = fSentUsed;
    fSentUsed = 0;
    fSentOffsets.clear();
    return fLower->PutData(fSentBatch.data(), used);
}

VError VRedundancyStream::DoPutData(const void* inBuffer, VSize inLength)
{
    if (fBatch.empty())
        return VE_ARCHIVE_NO_STREAM;
    auto* src = static_cast<const uint8_t*>(inBuffer);
    while (inLength > 0) {
        uint8_t* record = fPendingCount == 0 ? _OpenRecord() : fBatch.data() + fOpenRecord;
        VSize n = std::min<VSize>(inLength, VSize(kPayloadSize) - fPendingCount);
        // The parity takes the bytes from where they came, in the same pass
        // as their copy, rather than from the batch, whose lines the
        // helpers digesting it may hold.
        CopyXor(record + 8 + fPendingCount, fParity.data() + fPendingCount, src, n);
        fPendingCount += uint32_t(n);
        src += n;
        inLength -= n;
        if (fPendingCount == uint32_t(kPayloadSize)) {
            fPendingCount = 0;
            if (VError err = _CloseRecord(kPayloadSize); err != VE_OK)
                return err;
        }
    }
    return VE_OK;
}

VError VRedundancyStream::_EndGroup()
{
    if (fBatch.empty())
        return VE_OK;
    VError err = VE_OK;
    if (fPendingCount > 0) {
        // Filler after the used count.
        uint8_t* payload = fBatch.data() + fOpenRecord + 8;
        std::memset(payload + fPendingCount, 0, kPayloadSize - fPendingCount);
        uint32_t used = fPendingCount;
        fPendingCount = 0;
        err = _CloseRecord(used);
    }
    while (err == VE_OK && fWrittenInGroup > 0) {
        std::memset(_OpenRecord() + 8, 0, kPayloadSize);
        err = _CloseRecord(0);
    }
    return err;
}

VError VRedundancyStream::DoFlush()
{
    if (VError err = _EndGroup(); err != VE_OK)
        return err;
    if (VError err = _WriteBatch(true); err != VE_OK)
        return err;
    return FlushLower();
}

VError VRedundancyStream::_ReadGroup()
{
    fGroupCount = 0;
    fGroupTaken = 0;
    if (VError err = ReadLower(fGroup.data(), fGroup.size()); err != VE_OK)
        return err;
    ++fGroupsRead;
    // The group tag carries nothing the records do not check themselves.
    uint8_t* records = fGroup.data() + 4;
    // The digests of the group's records, parity included, side by side.
    const uint32_t all = fRecords + 1;
    for (uint32_t i = 0; i < all; ++i) {
        fReadRecords[i] = records + VSize(i) * kRecordSize;
        fReadDigests[i] = fDigests.data() + VSize(i) * 16;
    }
    DigestArchiveRecords(fReadRecords.data(), fReadDigests.data(), all);
    uint32_t damaged = fRecords;
    for (uint32_t i = 0; i < fRecords; ++i) {
        if (RecordSound(fReadRecords[i], fReadDigests[i]))
            continue;
        if (damaged != fRecords)
            return ThrowDamagedBlock(fGroupsRead);   // two damaged records in one group
        damaged = i;
    }
    // A record is rebuilt from a sound parity record only: a damaged one
    // would give wrong bytes with nothing to tell them.
    if (damaged != fRecords && !RecordSound(fReadRecords[fRecords], fReadDigests[fRecords]))
        return ThrowDamagedBlock(fGroupsRead);
    if (damaged != fRecords) {
        // The payload is the parity's XOR the other records', and so is the used count.
        uint8_t* bad = records + VSize(damaged) * kRecordSize;
        const uint8_t* parity = records + VSize(fRecords) * kRecordSize;
        uint32_t used = LoadU32(parity + 4);
        std::memcpy(bad + 8, parity + 8, kPayloadSize);
        for (uint32_t i = 0; i < fRecords; ++i) {
            if (i == damaged)
                continue;
            const uint8_t* other = records + VSize(i) * kRecordSize;
            uint32_t otherUsed = 0;
            bool old = false;
            RecordUsed(other, otherUsed, old);
            used ^= otherUsed;
            XorInto(bad + 8, other + 8, kPayloadSize);
        }
        if (used > uint32_t(kPayloadSize))
            return VE_ARCHIVE_FORMAT;
        StoreU32(bad, kRecordTag);
        StoreU32(bad + 4, used);
    }
    for (uint32_t i = 0; i < fRecords; ++i) {
        const uint8_t* record = records + VSize(i) * kRecordSize;
        uint32_t used = 0;
        bool old = false;
        RecordUsed(record, used, old);
        std::memcpy(fGroupPayload.data() + fGroupCount, record + 8, used);
        fGroupCount += used;
    }
    return VE_OK;
}

VError VRedundancyStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    if (fGroup.empty())
        return VE_ARCHIVE_NO_STREAM;
    auto* dst = static_cast<uint8_t*>(outBuffer);
    VSize wanted = ioCount, done = 0;
    VError err = VE_OK;
    while (done < wanted) {
        if (fGroupTaken == fGroupCount) {
            err = _ReadGroup();
            if (err != VE_OK)
                break;
            continue;   // a group of empty records gives nothing
        }
        VSize n = std::min(wanted - done, fGroupCount - fGroupTaken);
        std::memcpy(dst + done, fGroupPayload.data() + fGroupTaken, n);
        fGroupTaken += n;
        done += n;
    }
    ioCount = done;
    return err;
}

// ---------------------------------------------------------------------------
// Interlacing

VInterlacingStream::VInterlacingStream(VStream* inLower, uint32_t inStep)
    : VArchiveFilter(inLower), fStep(inStep), fSlots(3 * inStep + 1)
{
    if (fStep == 0 || fStep > kMaxStep)
        return;   // refused at opening
    fPositions.resize(fSlots);
    fSlotsByPosition.resize(fSlots);
    uint32_t p = 0;
    for (uint32_t k = 0; k < fSlots; ++k) {
        fPositions[k] = p;
        fSlotsByPosition[p] = k;
        p += fStep;
        if (p >= fSlots)
            p -= fSlots;
    }
}

VInterlacingStream::~VInterlacingStream() = default;

VError VInterlacingStream::DoOpenWriting()
{
    if (fPositions.empty())
        return VE_INVALID_PARAMETER;
    if (VError err = OpenLowerWriting(); err != VE_OK)
        return err;
    try {
        fGroup.assign(kGroupHead + VSize(kSlotSize) * fSlots, 0);
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    }
    fSlotCount = 0;
    fPlaced = 0;
    return VE_OK;
}

VError VInterlacingStream::DoOpenReading()
{
    if (fPositions.empty())
        return VE_ARCHIVE_FORMAT;
    if (VError err = OpenLowerReading(); err != VE_OK)
        return err;
    try {
        fGroup.assign(VSize(kSlotSize) * fSlots, 0);
        fPayload.assign(VSize(kSlotSize) * fSlots, 0);
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    }
    fPayloadCount = 0;
    fPayloadTaken = 0;
    return VE_OK;
}

VError VInterlacingStream::DoCloseReading()
{
    fGroup = {};
    fPayload = {};
    return CloseLower();
}

VError VInterlacingStream::DoCloseWriting()
{
    VError err = DoFlush();
    VError closeErr = CloseLower();
    fGroup = {};
    return err != VE_OK ? err : closeErr;
}

// The group goes down in one write behind its head (tag, number and
// payload length in the lower stream's order). A group cut short by a
// flush gets zeros in the slots and the part of a slot not filled; a full
// group's slots are all overwritten by the next, so they are not cleared.
VError VInterlacingStream::_WriteGroup(uint32_t inPayloadLength)
{
    if (inPayloadLength < uint32_t(kSlotSize) * fSlots) {
        uint8_t* const slots = fGroup.data() + kGroupHead;
        const uint32_t full = inPayloadLength / uint32_t(kSlotSize), part = inPayloadLength % uint32_t(kSlotSize);
        for (uint32_t k = full; k < fSlots; ++k) {
            const uint32_t from = k == full ? part : 0;
            std::memset(slots + VSize(fPositions[k]) * kSlotSize + from, 0, VSize(kSlotSize) - from);
        }
    }
    _StoreHead(fGroup.data(), inPayloadLength);
    fPlaced = 0;
    return fLower->PutData(fGroup.data(), fGroup.size());
}

// The head of the next group: tag, number and payload length in the lower
// stream's order.
void VInterlacingStream::_StoreHead(uint8_t* outHead, uint32_t inPayloadLength)
{
    const uint32_t head[3] = {kInterlaceTag, ++fGroupNumber, inPayloadLength};
    for (int i = 0; i < 3; ++i)
        StoreU32(outHead + 4 * i, fLower->NeedSwap() ? ByteSwapValue(head[i]) : head[i]);
}

// A whole group whose slots the caller holds in input order goes down
// from them, slot by slot in the order of their positions, without a copy
// into the group: the same bytes as the group written at once.
VError VInterlacingStream::_WriteWholeGroup(const uint8_t* inSlots)
{
    uint8_t head[kGroupHead];
    _StoreHead(head, uint32_t(kSlotSize) * fSlots);
    VError err = fLower->PutData(head, kGroupHead);
    for (uint32_t p = 0; p < fSlots && err == VE_OK; ++p)
        err = fLower->PutData(inSlots + VSize(fSlotsByPosition[p]) * kSlotSize, kSlotSize);
    return err;
}

VError VInterlacingStream::DoPutData(const void* inBuffer, VSize inLength)
{
    if (fGroup.empty())
        return VE_ARCHIVE_NO_STREAM;
    auto* src = static_cast<const uint8_t*>(inBuffer);
    const VSize wholeGroup = VSize(kSlotSize) * fSlots;
    while (inLength > 0) {
        if (fPlaced == 0 && fSlotCount == 0 && inLength >= wholeGroup) {
            if (VError err = _WriteWholeGroup(src); err != VE_OK)
                return err;
            src += wholeGroup;
            inLength -= wholeGroup;
            continue;
        }
        uint8_t* slot = fGroup.data() + kGroupHead + VSize(fPositions[fPlaced]) * kSlotSize;
        VSize n = std::min<VSize>(inLength, VSize(kSlotSize) - fSlotCount);
        std::memcpy(slot + fSlotCount, src, n);   // slots are filled in place
        fSlotCount += uint32_t(n);
        src += n;
        inLength -= n;
        if (fSlotCount == uint32_t(kSlotSize)) {
            fSlotCount = 0;
            if (++fPlaced == fSlots)
                if (VError err = _WriteGroup(uint32_t(kSlotSize) * fSlots); err != VE_OK)
                    return err;
        }
    }
    return VE_OK;
}

VError VInterlacingStream::DoFlush()
{
    if (fGroup.empty())
        return VE_OK;
    if (fSlotCount > 0 || fPlaced > 0) {
        uint32_t length = uint32_t(kSlotSize) * fPlaced + fSlotCount;
        fSlotCount = 0;
        if (VError err = _WriteGroup(length); err != VE_OK)
            return err;
    }
    return FlushLower();
}

VError VInterlacingStream::_ReadGroup()
{
    fPayloadCount = 0;
    fPayloadTaken = 0;
    uint32_t head[3];
    if (VError err = ReadLower(head, sizeof head); err != VE_OK)
        return err;
    uint32_t length = head[2];
    if (!IsTag(head[0], kInterlaceTag))
        return VE_ARCHIVE_FORMAT;
    if (head[0] != kInterlaceTag)
        length = ByteSwapValue(length);
    if (length == 0 || length > uint32_t(kSlotSize) * fSlots)
        return VE_ARCHIVE_FORMAT;
    if (VError err = ReadLower(fGroup.data(), fGroup.size()); err != VE_OK)
        return err;
    for (uint32_t k = 0; VSize(k) * kSlotSize < length; ++k) {
        VSize n = std::min<VSize>(kSlotSize, length - VSize(k) * kSlotSize);
        std::memcpy(fPayload.data() + VSize(k) * kSlotSize, fGroup.data() + VSize(fPositions[k]) * kSlotSize, n);
    }
    fPayloadCount = length;
    return VE_OK;
}

VError VInterlacingStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    if (fGroup.empty())
        return VE_ARCHIVE_NO_STREAM;
    auto* dst = static_cast<uint8_t*>(outBuffer);
    VSize wanted = ioCount, done = 0;
    VError err = VE_OK;
    while (done < wanted) {
        if (fPayloadTaken == fPayloadCount) {
            err = _ReadGroup();
            if (err != VE_OK)
                break;
        }
        VSize n = std::min(wanted - done, fPayloadCount - fPayloadTaken);
        std::memcpy(dst + done, fPayload.data() + fPayloadTaken, n);
        fPayloadTaken += n;
        done += n;
    }
    ioCount = done;
    return err;
}

// ---------------------------------------------------------------------------
// Cutter

VArchiveCutter::VArchiveCutter(const VFilePath& inFolder, const VString& inName) : fFolder(inFolder), fName(inName)
{
    fFolder.ToFolder();
}

VArchiveCutter::~VArchiveCutter()
{
    fWriter.reset();   // done with the file first
    if (fFD >= 0)
        ::close(fFD);
}

VFilePath VArchiveCutter::GetSegmentPath(uint32_t inNumber) const
{
    VString name = fName;
    if (inNumber > 0) {
        name.AppendUniChar('.');
        name.AppendLong(int32_t(inNumber));
    }
    VFilePath path = fFolder;
    path.ToSubFile(name);
    return path;
}

VError VArchiveCutter::_OpenSegment(uint32_t inNumber, bool inWriting)
{
    if (fFD >= 0)
        return VE_ARCHIVE_ALREADY_OPEN;
    VFilePath path = GetSegmentPath(inNumber);
    int flags = inWriting ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC);
    int fd = ::open(Native(path).c_str(), flags, 0666);
    if (fd < 0) {
        int e = errno;
        return vThrowFileError(path, e == ENOENT ? VE_FILE_NOT_FOUND : VE_FILE_CANNOT_OPEN, e);
    }
    fFD = fd;
    fSegment = inNumber;
    fSegmentPos = 0;
    fFilePos = 0;
    fDroppedPos = 0;
    fWriteBehind = inWriting;
    fBufferCount = 0;
    fBufferTaken = 0;
    return VE_OK;
}

// Writes the buffers of a cutter on a thread of its own, in the order
// given, while the cutter fills the next: the kernel's work of taking the
// bytes into the page cache runs beside the filters' work of making them,
// and a few buffers in flight let either side fall behind for a while
// without stopping the other. The cutter waits for the buffers in flight
// before it changes segment files or closes. Once a write fails the
// buffers after it are not written; the errno is kept until the cutter
// takes it, and the cutter reports it on its own task.
class VArchiveWriteThread {
public:
    explicit VArchiveWriteThread(VArchiveCutter* inCutter) : fCutter(inCutter), fThread([this] { _Run(); }) {}

    ~VArchiveWriteThread()
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fStop = true;
        }
        fWake.notify_one();
        fThread.join();
    }

    VArchiveWriteThread(const VArchiveWriteThread&) = delete;
    VArchiveWriteThread& operator=(const VArchiveWriteThread&) = delete;

    // The number of buffers handed so far; each one's bytes stay where
    // they are until Wait says it is written.
    uint64_t GetHanded() const { return fHanded; }

    void Start(const uint8_t* inData, VSize inCount)
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fJobs.push_back({inData, inCount});
            ++fHanded;
        }
        fWake.notify_one();
    }

    // Returns once the first inCount buffers handed are written (or
    // passed over after a failure): 0, or the errno of a write that failed
    // since the last call.
    int Wait(uint64_t inCount)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        fDone.wait(lock, [&] { return fWritten >= inCount; });
        const int e = fErrno;
        fErrno = 0;
        return e;
    }

private:
    struct Job {
        const uint8_t* fData;
        VSize fCount;
    };

    void _Run()
    {
        std::unique_lock<std::mutex> lock(fMutex);
        for (;;) {
            fWake.wait(lock, [this] { return fStop || !fJobs.empty(); });
            if (fJobs.empty())
                return;
            const Job job = fJobs.front();
            const bool failed = fFailed;
            lock.unlock();
            const int e = failed ? 0 : fCutter->_WriteOut(job.fData, job.fCount);
            lock.lock();
            fJobs.pop_front();
            if (e != 0) {
                fErrno = e;
                fFailed = true;
            }
            ++fWritten;
            fDone.notify_one();
        }
    }

    VArchiveCutter* fCutter;
    std::mutex fMutex;
    std::condition_variable fWake, fDone;
    std::deque<Job> fJobs;
    uint64_t fHanded = 0;    // the cutter's thread only
    uint64_t fWritten = 0;   // written or passed over
    bool fFailed = false;
    bool fStop = false;
    int fErrno = 0;
    std::thread fThread;   // last: it starts once the rest is made
};

// The full buffer goes to the write thread, which a first full buffer
// starts (with the spare buffers it writes from), and the next spare in
// turn, once written, becomes the buffer filled; without the thread the
// buffer is written here.
VError VArchiveCutter::_FlushBuffer()
{
    const VSize count = fBufferCount;
    fBufferCount = 0;
    if (count == 0)
        return VE_OK;
    if (fWriter == nullptr && count == fBuffer.size()) {
        try {
            fSpareBuffers.resize(kWriteDepth - 1);
            for (std::vector<uint8_t>& spare : fSpareBuffers)
                spare.assign(kWriteBuffer, 0);
            fWriter = std::make_unique<VArchiveWriteThread>(this);
        } catch (const std::bad_alloc&) {
            fSpareBuffers = {};
        } catch (const std::system_error&) {
            fSpareBuffers = {};   // no thread could be started: written here
        }
    }
    if (fWriter != nullptr) {
        // The spare last handed kWriteDepth - 1 buffers ago must be written.
        const uint64_t handed = fWriter->GetHanded();
        const int e = fWriter->Wait(handed + 2 > kWriteDepth ? handed + 2 - kWriteDepth : 0);
        if (e != 0)
            return vThrowFileError(GetSegmentPath(fSegment), VE_FILE_CANNOT_WRITE, e);
        std::vector<uint8_t>& spare = fSpareBuffers[handed % fSpareBuffers.size()];
        std::swap(fBuffer, spare);
        fWriter->Start(spare.data(), count);
        return VE_OK;
    }
    const int e = _WriteOut(fBuffer.data(), count);
    return e == 0 ? VE_OK : vThrowFileError(GetSegmentPath(fSegment), VE_FILE_CANNOT_WRITE, e);
}

VError VArchiveCutter::_WaitWriter()
{
    if (fWriter == nullptr)
        return VE_OK;
    const int e = fWriter->Wait(fWriter->GetHanded());
    return e == 0 ? VE_OK : vThrowFileError(GetSegmentPath(fSegment), VE_FILE_CANNOT_WRITE, e);
}

// The bytes go to the open segment file. Then they go on to the disk at
// once, and those more than kWriteBehind bytes behind the end, written by
// now, leave the page cache: an archive holds a few buffers of pages
// however large it grows, the same pages serve again and again, and it
// neither meets the kernel's limit on dirty pages nor pushes out what
// other files keep in the cache. A file that cannot do this (not a regular
// file) is written as it is. Runs on the write thread when there is one:
// no error stack here, only the errno of a failure (or 0).
int VArchiveCutter::_WriteOut(const uint8_t* inData, VSize inCount)
{
    for (VSize done = 0; done < inCount;) {
        ssize_t n = ::write(fFD, inData + done, inCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += VSize(n);
    }
    const uint64_t from = fFilePos;
    fFilePos += inCount;
    if (!fWriteBehind || inCount == 0)
        return 0;
    if (::sync_file_range(fFD, off_t(from), off_t(inCount), SYNC_FILE_RANGE_WRITE) != 0) {
        const int e = errno;
        if (e != ESPIPE && e != EINVAL && e != ENOSYS && e != EOPNOTSUPP)
            return e;
        fWriteBehind = false;
        return 0;
    }
    if (fFilePos - fDroppedPos <= kWriteBehind)
        return 0;
    const uint64_t end = fFilePos - kWriteBehind;
    constexpr unsigned kWait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (::sync_file_range(fFD, off_t(fDroppedPos), off_t(end - fDroppedPos), kWait) != 0)
        return errno;
    // Only clean pages go: a failure leaves them in the cache, nothing more.
    (void)::posix_fadvise(fFD, off_t(fDroppedPos), off_t(end - fDroppedPos), POSIX_FADV_DONTNEED);
    fDroppedPos = end;
    return 0;
}

VError VArchiveCutter::_CloseSegment(bool inWritten)
{
    if (fFD < 0)
        return VE_ARCHIVE_NO_STREAM;
    // The buffer in flight first.
    VError err = inWritten ? _WaitWriter() : VE_OK;
    // A written segment reaches the disk before anything names it; then
    // its last pages leave the cache as the others did.
    if (err == VE_OK && inWritten && ::fsync(fFD) != 0)
        err = vThrowFileError(GetSegmentPath(fSegment), VE_FILE_CANNOT_WRITE, errno);
    if (inWritten && err == VE_OK && fWriteBehind)
        (void)::posix_fadvise(fFD, off_t(fDroppedPos), 0, POSIX_FADV_DONTNEED);   // clean pages only, as above
    if (::close(fFD) != 0 && inWritten && err == VE_OK)
        err = vThrowFileError(GetSegmentPath(fSegment), VE_FILE_CANNOT_WRITE, errno);
    fFD = -1;
    fBufferCount = 0;
    fBufferTaken = 0;
    return err;
}

VError VArchiveCutter::DoOpenWriting()
{
    try {
        fBuffer.assign(kWriteBuffer, 0);
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    }
    fNextSegment = 1;
    return _OpenSegment(0, true);
}

VError VArchiveCutter::DoOpenReading()
{
    try {
        fBuffer.assign(kReadBuffer, 0);
    } catch (const std::bad_alloc&) {
        return VE_MEMORY_FULL;
    }
    fHeaderRead = false;
    return _OpenSegment(0, false);
}

VError VArchiveCutter::DoCloseWriting()
{
    VError err = VE_OK;
    if (fFD >= 0 && fSegment == 0 && fSegmentPos == 0)
        err = _Write(nullptr, 0);   // the header, even for an empty archive
    VError flushErr = fFD >= 0 ? _FlushBuffer() : VE_OK;
    VError closeErr = _CloseSegment(true);
    fWriter.reset();
    fBuffer = {};
    fSpareBuffers = {};
    // And so do the names of the segment files.
    VError folderErr = VE_OK;
    const int dfd = ::open(Native(fFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0)
        folderErr = vThrowFileError(fFolder, VE_FILE_CANNOT_WRITE, errno);
    if (dfd >= 0)
        ::close(dfd);
    if (err != VE_OK)
        return err;
    if (flushErr != VE_OK)
        return flushErr;
    return closeErr != VE_OK ? closeErr : folderErr;
}

VError VArchiveCutter::DoCloseReading()
{
    VError err = _CloseSegment(false);
    fBuffer = {};
    return err;
}

VError VArchiveCutter::_Write(const void* inBuffer, VSize inLength)
{
    if (fSegment == 0 && fSegmentPos == 0) {
        uint32_t head[5] = {kSegmentTag, uint32_t(fCompression), fRedundancy, fInterlacing, 1};
        std::memcpy(fBuffer.data(), head, kHeaderSize);
        fBufferCount = kHeaderSize;
        fSegmentPos = kHeaderSize;
    }
    auto* src = static_cast<const uint8_t*>(inBuffer);
    while (inLength > 0) {
        VSize n = inLength;
        if (fSegmentSize > 0) {
            if (fSegmentPos >= fSegmentSize) {
                if (VError err = _FlushBuffer(); err != VE_OK)
                    return err;
                if (VError err = _CloseSegment(true); err != VE_OK)
                    return err;
                if (VError err = _OpenSegment(fNextSegment++, true); err != VE_OK)
                    return err;
            }
            n = std::min<uint64_t>(n, fSegmentSize - fSegmentPos);
        }
        n = std::min(n, fBuffer.size() - fBufferCount);
        std::memcpy(fBuffer.data() + fBufferCount, src, n);
        fBufferCount += n;
        fSegmentPos += n;
        src += n;
        inLength -= n;
        if (fBufferCount == fBuffer.size())
            if (VError err = _FlushBuffer(); err != VE_OK)
                return err;
    }
    return VE_OK;
}

VError VArchiveCutter::DoPutData(const void* inBuffer, VSize inLength)
{
    if (fFD < 0)
        return VE_ARCHIVE_NOT_WRITING;
    return _Write(inBuffer, inLength);
}

VError VArchiveCutter::_ReadRaw(void* outBuffer, VSize inLength, VSize& outCount)
{
    outCount = 0;
    auto* dst = static_cast<uint8_t*>(outBuffer);
    while (outCount < inLength) {
        if (fBufferTaken == fBufferCount) {
            fBufferTaken = fBufferCount = 0;
            ssize_t n = ::read(fFD, fBuffer.data(), fBuffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return vThrowFileError(GetSegmentPath(fSegment), VE_FILE_CANNOT_READ, errno);
            }
            if (n == 0)
                return VE_OK;
            fBufferCount = VSize(n);
        }
        VSize n = std::min(inLength - outCount, fBufferCount - fBufferTaken);
        std::memcpy(dst + outCount, fBuffer.data() + fBufferTaken, n);
        fBufferTaken += n;
        outCount += n;
    }
    return VE_OK;
}

VError VArchiveCutter::DoGetData(void* outBuffer, VSize& ioCount)
{
    if (fFD < 0)
        return VE_ARCHIVE_NOT_READING;
    VSize wanted = ioCount, done = 0;
    ioCount = 0;
    if (!fHeaderRead) {
        uint32_t head[5] = {};
        VSize got = 0;
        if (VError err = _ReadRaw(head, kHeaderSize, got); err != VE_OK)
            return err;
        if (got != kHeaderSize || !IsTag(head[0], kSegmentTag))
            return VE_ARCHIVE_FORMAT;
        if (head[0] != kSegmentTag)
            for (auto& v : head)
                v = ByteSwapValue(v);
        fCompression = int32_t(head[1]);
        fRedundancy = head[2];
        fInterlacing = head[3];
        fNextSegment = head[4];
        struct stat st;
        if (::fstat(fFD, &st) != 0)
            return vThrowFileError(GetSegmentPath(0), VE_FILE_CANNOT_READ, errno);
        fSegmentSize = uint64_t(st.st_size);
        fSegmentPos = kHeaderSize;
        fHeaderRead = true;
    }
    auto* dst = static_cast<uint8_t*>(outBuffer);
    while (done < wanted) {
        if (fSegmentPos >= fSegmentSize) {
            // The next segment file, by name; its absence ends the read.
            if (VError err = _CloseSegment(false); err != VE_OK)
                return err;
            if (VError err = _OpenSegment(fSegment == 0 ? std::max<uint32_t>(fNextSegment, 1) : fSegment + 1, false);
                err != VE_OK)
                return err;
        }
        VSize n = std::min<uint64_t>(wanted - done, fSegmentSize - fSegmentPos);
        VSize got = 0;
        VError err = _ReadRaw(dst + done, n, got);
        done += got;
        fSegmentPos += got;
        ioCount = done;
        if (err != VE_OK)
            return err;
        if (got < n)
            return VE_STREAM_EOF;   // a segment file shorter than the others
    }
    return VE_OK;
}

int64_t VArchiveCutter::DoGetSize() const { return IsReading() ? std::numeric_limits<int64_t>::max() : GetPos(); }

VError VArchiveCutter::WriteFileHeader()
{
    if (IsWriting())
        return fSegment == 0 && fSegmentPos == 0 ? _Write(nullptr, 0) : VE_OK;
    if (VError err = OpenWriting(); err != VE_OK)
        return err;
    VError err = _Write(nullptr, 0);
    VError closeErr = CloseWriting();
    return err != VE_OK ? err : closeErr;
}

VError VArchiveCutter::ReadFileHeader()
{
    bool opened = false;
    if (!IsReading()) {
        if (VError err = OpenReading(); err != VE_OK)
            return err;
        opened = true;
    }
    VError err = VE_OK;
    if (!fHeaderRead) {
        VSize none = 0;
        err = DoGetData(nullptr, none);
    }
    if (opened) {
        VError closeErr = CloseReading();
        if (err == VE_OK && closeErr != VE_OK && closeErr != VE_STREAM_EOF)
            err = closeErr;
    }
    return err;
}

}   // namespace ovak
