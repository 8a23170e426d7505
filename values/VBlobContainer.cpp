// The "DiZe" container: in-place compression of a handle block by block
// (the write cursor never passes the read cursor, so no second copy of the
// data is needed) and checked expansion from a copy of the container.
#include "values/VBlobContainer.h"

#include "platform/mac/MacHandles.h"
#include "values/VCompression.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <new>

namespace {

const char kContainerMagic[4] = {'D', 'i', 'Z', 'e'};
const char kTagLZSS[4] = {'L', 'Z', 'S', 'S'};
const char kTagLZ3A[4] = {'L', 'Z', '3', 'a'};

constexpr int32_t kContainerInfoMinimum = 29;
constexpr int32_t kContainerExpandMinimum = 28;

uint32_t blob_GetBE32(const char* p)
{
    const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

void blob_PutBE32(char* p, uint32_t v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

inline uint32_t blob_Rotl1(uint32_t v) { return (v << 1) | (v >> 31); }

// Unlocks the handle on every way out.
struct StBlobHandleLock {
    char** fHandle;
    explicit StBlobHandleLock(char** inHandle) : fHandle(inHandle) { MacHandle_Lock(fHandle); }
    ~StBlobHandleLock() { MacHandle_Unlock(fHandle); }
    StBlobHandleLock(const StBlobHandleLock&) = delete;
    StBlobHandleLock& operator=(const StBlobHandleLock&) = delete;
};

}   // namespace

uint32_t ChecksumPacket(uint32_t inSeed, const void* inData, int32_t inLength)
{
    uint32_t s = inSeed;
    if (inData == nullptr || inLength <= 0)
        return s;
    const char* p = static_cast<const char*>(inData);
    int32_t words = inLength / 4;
    for (int32_t i = 0; i < words; i++, p += 4)
        s = blob_Rotl1(s ^ blob_GetBE32(p));
    for (int32_t i = 0; i < inLength % 4; i++, p++)
        s = blob_Rotl1(s ^ uint32_t(uint8_t(*p)));
    return s;
}

void CompacteBloc(CompressionCodecProc inCompressor, char** ioReadCursor, char** ioWriteCursor, char* inScratch,
                  int32_t inLength, int32_t* ioRemaining)
{
    char* read = *ioReadCursor;
    char* write = *ioWriteCursor;
    uint32_t sumIn = ChecksumPacket(0, read, inLength);
    int32_t compressed = inCompressor(read, inScratch, inLength, 0);
    if (compressed < 0 || compressed + kBlobContainerBlockHeaderSize > inLength) {
        if (write + kBlobContainerBlockHeaderSize <= read) {
            std::memmove(write + kBlobContainerBlockHeaderSize, read, size_t(inLength));
            read += inLength;
            write += inLength + kBlobContainerBlockHeaderSize;
        } else {
            // The stored block would overwrite bytes not read yet: move up
            // everything that remains, where the next block now begins.
            std::memmove(write + kBlobContainerBlockHeaderSize, read, size_t(*ioRemaining));
            write += inLength + kBlobContainerBlockHeaderSize;
            read = write;
        }
        char* header = *ioWriteCursor;
        blob_PutBE32(header, uint32_t(inLength));
        blob_PutBE32(header + 4, sumIn);
        // header + 8 keeps whatever bytes were there: it is not read back.
        blob_PutBE32(header + 12, 0);
    } else {
        uint32_t sumOut = ChecksumPacket(0, inScratch, compressed);
        std::memmove(write + kBlobContainerBlockHeaderSize, inScratch, size_t(compressed));
        blob_PutBE32(write, uint32_t(compressed));
        blob_PutBE32(write + 4, sumIn);
        blob_PutBE32(write + 8, sumOut);
        blob_PutBE32(write + 12, 1);
        write += compressed + kBlobContainerBlockHeaderSize;
        read += inLength;
    }
    *ioReadCursor = read;
    *ioWriteCursor = write;
    *ioRemaining -= inLength;
}

int32_t CompacteHandle(short inMethod, char** ioHandle)
{
    if (ioHandle == nullptr)
        return 0;
    int32_t size = GetHandleSize(ioHandle);
    if (size < kBlobContainerSmallest)
        return kBlobTooSmall;
    if (std::memcmp(*ioHandle, kContainerMagic, 4) == 0)
        return kBlobAlreadyCompressed;

    const bool lz3a = inMethod == kBlobMethodLZ3A;
    CompressionCodecProc compressor = lz3a ? compLZ3A : ARCOMPACTE;

    std::unique_ptr<char[]> scratch(new (std::nothrow) char[2 * kBlobContainerBlockSize]);
    if (!scratch)
        return kMacMemFullErr;

    int32_t blocks = size / kBlobContainerBlockSize;
    int32_t rest = size - kBlobContainerBlockSize * blocks;
    int64_t grown = int64_t(size) + int64_t(kBlobContainerBlockHeaderSize) * blocks + 28;
    if (grown > INT32_MAX)
        return kMacMemFullErr;
    if (int16_t err = sethsize(ioHandle, int32_t(grown), 0); err != 0)
        return err;

    int32_t finalSize = 0;
    {
        StBlobHandleLock lock(ioHandle);
        char* base = *ioHandle;
        std::memmove(base + kBlobContainerHeaderSize, base, size_t(size));
        std::memcpy(base, kContainerMagic, 4);
        std::memcpy(base + 4, lz3a ? kTagLZ3A : kTagLZSS, 4);
        blob_PutBE32(base + 8, uint32_t(size));

        char* read = base + kBlobContainerHeaderSize;
        char* write = read;
        int32_t remaining = size;
        for (int32_t i = 0; i < blocks; i++)
            CompacteBloc(compressor, &read, &write, scratch.get(), kBlobContainerBlockSize, &remaining);
        if (rest != 0)
            CompacteBloc(compressor, &read, &write, scratch.get(), rest, &remaining);
        finalSize = int32_t(write - base);
    }
    // Shrinking never fails with the handle service.
    if (int16_t err = sethsize(ioHandle, finalSize); err != 0)
        return err;
    return finalSize;
}

int32_t DeCompacteBloc(CompressionCodecProc inDecompressor, const char** ioReadCursor, char** ioWriteCursor,
                       char* inScratch, int32_t inLength, const char* inReadEnd)
{
    const char* read = *ioReadCursor;
    if (inLength < 0 || inLength > kBlobContainerBlockSize) {
        assert(false && "a block is at most the block size");
        return kBlobBadExpansion;
    }
    if (inReadEnd - read < kBlobContainerBlockHeaderSize)
        return kBlobDamagedBlock;
    int64_t stored = int32_t(blob_GetBE32(read));
    uint32_t sumIn = blob_GetBE32(read + 4);
    uint32_t sumOut = blob_GetBE32(read + 8);
    bool compressed = blob_GetBE32(read + 12) != 0;
    read += kBlobContainerBlockHeaderSize;
    *ioReadCursor = read;
    if (stored < 0 || stored > inReadEnd - read)
        return kBlobDamagedBlock;
    int32_t n = int32_t(stored);
    uint32_t sum = ChecksumPacket(0, read, n);
    char* write = *ioWriteCursor;
    int32_t result = 0;
    if (compressed) {
        if (sum != sumOut)
            return kBlobDamagedBlock;
        int32_t produced = inDecompressor(read, inScratch, inLength, n);
        std::memcpy(write, inScratch, size_t(inLength));
        if (produced != inLength || ChecksumPacket(0, write, inLength) != sumIn)
            result = kBlobBadExpansion;
    } else {
        if (sum != sumIn || n != inLength)
            return kBlobDamagedBlock;
        std::memcpy(write, read, size_t(n));
    }
    *ioReadCursor = read + n;
    *ioWriteCursor = write + inLength;
    return result;
}

int32_t DeCompacteHandle(char** ioHandle)
{
    if (ioHandle == nullptr)
        return 0;
    int32_t size = GetHandleSize(ioHandle);
    if (size < kContainerExpandMinimum || std::memcmp(*ioHandle, kContainerMagic, 4) != 0)
        return kBlobNotAContainer;
    CompressionCodecProc decompressor = nullptr;
    if (std::memcmp(*ioHandle + 4, kTagLZ3A, 4) == 0)
        decompressor = decompLZ3A;
    else if (std::memcmp(*ioHandle + 4, kTagLZSS, 4) == 0)
        decompressor = ARDECOMPACTE;
    else
        return kBlobUnknownMethod;

    int32_t uncompressed = int32_t(blob_GetBE32(*ioHandle + 8));
    // Every block has its own header: a size that the container's blocks
    // cannot cover is damage, refused before anything is allocated.
    int64_t blockCount = (int64_t(uncompressed) + kBlobContainerBlockSize - 1) / kBlobContainerBlockSize;
    if (uncompressed < 0 ||
        kBlobContainerHeaderSize + blockCount * kBlobContainerBlockHeaderSize > int64_t(size))
        return kBlobDamagedBlock;
    // Walk the chain of block lengths first, so that the handle is only
    // grown to the claimed size when that many blocks are really there.
    int64_t at = kBlobContainerHeaderSize;
    for (int64_t i = 0; i < blockCount; i++) {
        if (int64_t(size) - at < kBlobContainerBlockHeaderSize)
            return kBlobDamagedBlock;
        int64_t stored = int32_t(blob_GetBE32(*ioHandle + at));
        at += kBlobContainerBlockHeaderSize;
        if (stored < 0 || stored > int64_t(size) - at)
            return kBlobDamagedBlock;
        at += stored;
    }

    std::unique_ptr<char[]> scratch(new (std::nothrow) char[kBlobContainerBlockSize]);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[size_t(size)]);
    if (!scratch || !copy)
        return kMacMemFullErr;
    std::memcpy(copy.get(), *ioHandle, size_t(size));

    if (sethsize(ioHandle, uncompressed) != 0 || GetHandleSize(ioHandle) != uncompressed)
        return kMacMemFullErr;

    StBlobHandleLock lock(ioHandle);
    const char* read = copy.get() + kBlobContainerHeaderSize;
    const char* readEnd = copy.get() + size;
    char* write = *ioHandle;
    int32_t blocks = uncompressed / kBlobContainerBlockSize;
    int32_t rest = uncompressed - blocks * kBlobContainerBlockSize;
    for (int32_t i = 0; i < blocks; i++) {
        int32_t err = DeCompacteBloc(decompressor, &read, &write, scratch.get(), kBlobContainerBlockSize, readEnd);
        if (err != 0)
            return err;
    }
    if (rest != 0) {
        int32_t err = DeCompacteBloc(decompressor, &read, &write, scratch.get(), rest, readEnd);
        if (err != 0)
            return err;
    }
    return uncompressed;
}

int32_t GetVarudeInfo(char** inHandle, int* outMethod, int* outCompressedSize, int* outUncompressedSize)
{
    *outMethod = 0;
    *outCompressedSize = 0;
    *outUncompressedSize = 0;
    if (inHandle == nullptr)
        return 0;
    int32_t size = GetHandleSize(inHandle);
    *outCompressedSize = size;
    *outUncompressedSize = size;
    if (size >= kContainerInfoMinimum && std::memcmp(*inHandle, kContainerMagic, 4) == 0) {
        if (std::memcmp(*inHandle + 4, kTagLZSS, 4) == 0)
            *outMethod = kBlobMethodLZSS;
        else if (std::memcmp(*inHandle + 4, kTagLZ3A, 4) == 0)
            *outMethod = kBlobMethodLZ3A;
        *outUncompressedSize = int32_t(blob_GetBE32(*inHandle + 8));
    }
    return *outUncompressedSize;
}
