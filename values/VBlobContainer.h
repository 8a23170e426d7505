// The compressed BLOB container "DiZe": a BLOB held in a handle is
// compressed in place into a 12-byte header (magic, method tag, uncompressed
// size, all big-endian) followed by blocks of at most 32000 bytes, each with
// a 16-byte header of its stored length, checksums and compression flag; a
// block that does not shrink is kept as it is. Expansion checks every block
// against its checksums and refuses a damaged container.
// Thread rule: no state between calls; different handles on different
// threads at once.
#pragma once

#include <cstdint>

// A codec entry point: compressor(source, destination, length, 0) or
// decompressor(source, destination, uncompressed length, compressed length).
using CompressionCodecProc = int32_t (*)(const char*, char*, int32_t, int32_t);

constexpr int32_t kBlobContainerBlockSize = 32000;
constexpr int32_t kBlobContainerHeaderSize = 12;
constexpr int32_t kBlobContainerBlockHeaderSize = 16;
// Handles below this size are not worth compressing.
constexpr int32_t kBlobContainerSmallest = 255;

// Method numbers.
constexpr int kBlobMethodNone = 0;
constexpr int kBlobMethodLZSS = 1;
constexpr int kBlobMethodLZ3A = 2;

// Result codes.
constexpr int32_t kBlobNotAContainer = -1;
constexpr int32_t kBlobUnknownMethod = -2;
constexpr int32_t kBlobDamagedBlock = -3;   // stored bytes do not match their checksum
constexpr int32_t kBlobBadExpansion = -4;   // the codec did not reproduce the block
constexpr int32_t kBlobTooSmall = -5;
constexpr int32_t kBlobAlreadyCompressed = -6;

// Rotating checksum of big-endian 32-bit words, then trailing bytes.
[[nodiscard]] uint32_t ChecksumPacket(uint32_t inSeed, const void* inData, int32_t inLength);

// Compresses the handle in place: method 2 "LZ3a", any other "LZSS".
// Returns the new size, or 0 (null handle), -5 (fewer than 255 bytes), -6
// (already a container), or the handle service's error (handle unchanged).
[[nodiscard]] int32_t CompacteHandle(short inMethod, char** ioHandle);

// Expands a container in place. Returns the uncompressed size, or 0 (null
// handle), -1 (not a container), -2 (unknown method tag), -108 (memory),
// -3 or -4 (damaged block; the handle then has the uncompressed size and
// holds the blocks decoded so far). A container whose chain of block
// lengths does not cover its size claim inside the handle is refused with
// -3 before anything changes.
[[nodiscard]] int32_t DeCompacteHandle(char** ioHandle);

// Reads the header without changing anything; the result is the final
// uncompressed size.
int32_t GetVarudeInfo(char** inHandle, int* outMethod, int* outCompressedSize, int* outUncompressedSize);

// Writes one block (header and data) at *ioWriteCursor from inLength bytes
// at *ioReadCursor, moving the cursors on; inScratch holds twice the block
// size; *ioRemaining (the bytes not yet read) decreases by inLength.
void CompacteBloc(CompressionCodecProc inCompressor, char** ioReadCursor, char** ioWriteCursor, char* inScratch,
                  int32_t inLength, int32_t* ioRemaining);

// Decodes one block of uncompressed length inLength (at most the block size)
// from *ioReadCursor to *ioWriteCursor; inReadEnd bounds the container's
// bytes, so that a block whose length runs past it is refused with -3.
// Returns 0, -3 or -4.
[[nodiscard]] int32_t DeCompacteBloc(CompressionCodecProc inDecompressor, const char** ioReadCursor,
                                     char** ioWriteCursor, char* inScratch, int32_t inLength, const char* inReadEnd);
