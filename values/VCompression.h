// The two memory-to-memory byte codecs of the compressed BLOB container and
// the backup filters: the sliding-dictionary Huffman codec (tag "LZSS": LZSS
// on an 8 KiB window, then static Huffman coding in blocks) and the LZ3A
// codec (tag "LZ3a": a fast 4096-entry dictionary of byte sequences).
// Thread rule: no global state; any number of calls may run at once on
// different buffers.
#pragma once

#include <cstdint>

// Room the sliding-dictionary compressor needs at its destination for an
// input of inLength bytes. The compressor never writes past this bound: when
// its output would, it stops and answers kCodecOutputFull (the caller then
// keeps the data uncompressed).
constexpr int32_t ARCompacteRoom(int32_t inLength)
{
    return inLength > 512 ? 2 * inLength : inLength + 512;
}

// Room the LZ3A compressor needs at its destination: the input length and
// the 4-byte flag, plus what one group of items may add before the
// compressor falls back to a stored copy.
constexpr int32_t LZ3ACompressRoom(int32_t inLength) { return inLength + 40; }

// Result of a codec that cannot go on without leaving its buffers: an output
// area too small, or an expander stream that names bytes it cannot hold.
constexpr int32_t kCodecOutputFull = -1;

// Compresses inLength bytes of inSource into ioDestination, which holds at
// least ARCompacteRoom(inLength) bytes. Returns the number of bytes written,
// kCodecOutputFull, or -108 when the codec's state cannot be allocated.
[[nodiscard]] int32_t ARCOMPACTE(const char* inSource, char* ioDestination, int32_t inLength, int32_t inIgnored);

// Expands a stream of inCompressedLength bytes into exactly
// inUncompressedLength bytes at ioDestination. Bits read past the stream's
// end are 0. Returns the number of bytes produced: inUncompressedLength for a
// sound stream, fewer when the stream names a table or a copy that cannot be
// (the destination is then only partly written), or -108.
[[nodiscard]] int32_t ARDECOMPACTE(const char* inSource, char* ioDestination, int32_t inUncompressedLength,
                                   int32_t inCompressedLength);

// Size of the LZ3A work area (4096 sequence addresses, aligned).
constexpr int32_t kLZ3AWorkSize = 32784;

// Compresses inLength bytes into ioDestination, which holds at least
// LZ3ACompressRoom(inLength) bytes. Returns the stream length: at most
// inLength + 4 (a stored copy is exactly inLength + 4); -108 when the work
// area cannot be allocated.
[[nodiscard]] int32_t compLZ3A(const char* inSource, char* ioDestination, int32_t inLength, int32_t inIgnored);

// Expands a stream of inCompressedLength bytes into ioDestination, which
// holds inRoom bytes (the container passes the block's uncompressed length;
// callers that do not know it pass the size of their output area). Returns
// the number of bytes produced, kCodecOutputFull when the stream would write
// past inRoom or ends inside an item, or -108.
[[nodiscard]] int32_t decompLZ3A(const char* inSource, char* ioDestination, int32_t inRoom, int32_t inCompressedLength);

// The LZ3A compressor on a caller's work area of kLZ3AWorkSize bytes;
// *outLength receives the stream length.
void compress_compress4(void* ioWork, const char* inSource, int32_t inLength, char* ioDestination, int32_t* outLength);

// The LZ3A expander on a caller's work area. *ioLength holds on entry the
// room at ioDestination and receives the number of bytes produced (or
// kCodecOutputFull).
void compress_decompress4(void* ioWork, const char* inSource, int32_t inLength, char* ioDestination, int32_t* ioLength);
