// Chunk files in the interchange format of typed, sized chunks nested in
// FORM, LIST, CAT and PROP groups, over a memory file kept in a handle.
// Binary forms and the private data of their objects (list boxes among
// them) are stored this way. The writer uses the machine's byte order; the
// reader detects the order from the first header and byte-reverses headers,
// subtypes, words and longs of a file written the other way.
// Thread rule: a memory file and its contexts belong to one task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

// Result codes of every operation. Negative codes share the int32_t slots
// of chunk IDs (a context's chunkId keeps the failure), so the enum is
// unscoped over int32_t.
enum IFFResult : int32_t {
    kIFFOkay = 0,
    kIFFEndMark = -1,       // no more chunks in the context
    kIFFDone = -2,          // a callback has what it wants and stops the reading
    kIFFIOError = -3,       // a read, write, seek or resize failed
    kIFFNotIFF = -4,        // the first ID is not a group, or fewer than 8 bytes
    kIFFClientError = -6,   // the caller broke a reading or writing rule
    kIFFBadForm = -7,       // a group holds what its document kind does not expect
    kIFFShortChunk = -8,    // a read asked for more than the chunk holds
    kIFFBadIFF = -9,        // damaged structure
};

// Written into a header whose size is patched in when the chunk ends; also
// the bound of a writing context without limit.
constexpr int32_t kIFFSizeUnknown = int32_t(0x80000001u);

constexpr int32_t kIFF_FORM = 0x464F524D;
constexpr int32_t kIFF_LIST = 0x4C495354;
constexpr int32_t kIFF_CAT = 0x43415420;
constexpr int32_t kIFF_PROP = 0x50524F50;

// A four-character code as a chunk ID (first character most significant).
constexpr int32_t IFF_MakeID(const char (&inCode)[5])
{
    return int32_t((uint32_t(uint8_t(inCode[0])) << 24) | (uint32_t(uint8_t(inCode[1])) << 16) |
                   (uint32_t(uint8_t(inCode[2])) << 8) | uint32_t(uint8_t(inCode[3])));
}

constexpr uint32_t kIOFileSignature = 0x42505452;

// A memory file over a handle that stays with the caller.
struct IOFile {
    void* reserved = nullptr;
    char** handle = nullptr;
    int32_t start = 0;
    int32_t mark = 0;
    int32_t logicalEnd = 0;
    int32_t capacity = 0;
    uint32_t signature = 0;
};

// Null for a null handle, or an offset outside it.
IOFile* MemoryOpen(char** inHandle, int32_t inOffset);
// Bytes copied from the mark (0 at the end).
int32_t FRead(IOFile* inFile, void* outBuffer, int32_t inCount);
// 0, or the memory error of a failed resize (nothing written).
[[nodiscard]] int32_t FWrite(IOFile* inFile, const void* inBuffer, int32_t inCount);
// Modes: 1 from the start, 2 from the logical end, 3 from the mark, 0 stays.
// -39 past the end (mark at the end), -40 before the start (mark at 0).
[[nodiscard]] int32_t FSeek(IOFile* inFile, int32_t inOffset, int32_t inMode);
// Trims the handle to the data and frees the record.
void FClose(IOFile* inFile);

struct _GroupContext;

// The bytes under the chunk algorithms: the memory file's, or a stream's
// (CIFF_File). The routines below reach them through the context's io, which
// every group opened inside inherits, so both layers run one algorithm.
class IFFByteIO {
public:
    virtual ~IFFByteIO() = default;
    // Bytes copied from the current position (fewer at the end of the
    // data), or kIFFIOError.
    virtual int32_t Read(_GroupContext* ioContext, void* outBuffer, int32_t inCount) = 0;
    // kIFFOkay, or kIFFIOError with nothing written.
    virtual int32_t Write(_GroupContext* ioContext, const void* inData, int32_t inCount) = 0;
    // Moves the position by inOffset; false when that leaves the data
    // (the position is then unspecified: the caller gives up).
    virtual bool Move(_GroupContext* ioContext, int64_t inOffset) = 0;
};

// The reader callbacks; a client embeds the frame as the first member of its
// own record and reaches its state through the context's clientFrame.
struct _ClientFrame {
    int32_t (*getList)(_GroupContext*) = nullptr;
    int32_t (*getProp)(_GroupContext*) = nullptr;
    int32_t (*getForm)(_GroupContext*) = nullptr;
    int32_t (*getCat)(_GroupContext*) = nullptr;
};

struct _GroupContext {
    _GroupContext* parent = nullptr;
    _ClientFrame* clientFrame = nullptr;
    IOFile* file = nullptr;
    IFFByteIO* io = nullptr;   // set when the whole-file context opens
    int32_t position = 0;
    int32_t bound = 0;
    int32_t chunkId = 0;
    int32_t chunkSize = 0;
    int32_t subtype = 0;
    int32_t bytesDone = 0;
    bool swapped = false;

    // Data bytes of the current chunk not read yet.
    int32_t Remaining() const { return chunkSize - bytesDone; }
};

// The reader frame of a binary form: the callbacks first, then the form
// reader's own state, which the readers of object data pass along.
struct CustomClientFrame {
    _ClientFrame frame;
    // The form's format version and the string-encoding flags of its "Vers"
    // chunk (bit 0: object names are UTF-8), for the object readers and
    // writers; a writer sets them before writing objects.
    int16_t version = 0;
    uint16_t stringFlags = 0;
};

// Clears a whole-file context and sets its bytes and bound: the part of
// opening both layers share (each then goes to the start of its data).
void IFF_InitFileContext(_GroupContext* outContext, IFFByteIO* inIO, int32_t inBound);

// Writing.
[[nodiscard]] int32_t OpenWIFF(IOFile* inFile, _GroupContext* outContext, int32_t inLimit);
[[nodiscard]] int32_t PutCkHdr(_GroupContext* ioContext, int32_t inId, int32_t inSize);
[[nodiscard]] int32_t IFFWriteBytes(_GroupContext* ioContext, const void* inData, int32_t inCount);
[[nodiscard]] int32_t PutCkEnd(_GroupContext* ioContext);
[[nodiscard]] int32_t PutCk(_GroupContext* ioContext, int32_t inId, int32_t inSize, const void* inData);
[[nodiscard]] int32_t OpenWGroup(_GroupContext* ioParent, _GroupContext* outContext);
[[nodiscard]] int32_t StartWGroup(_GroupContext* ioParent, int32_t inGroupId, int32_t inSize, int32_t inSubtype,
                                  _GroupContext* outContext);
// Hands what an inner context wrote to its parent (kIFFClientError with a
// chunk still open in it, or for the whole-file context).
[[nodiscard]] int32_t CloseWGroup(_GroupContext* ioContext);
// CloseWGroup, then PutCkEnd of the group chunk in the parent.
[[nodiscard]] int32_t EndWGroup(_GroupContext* ioContext);
// Pascal strings of at most 255 bytes, no pad.
[[nodiscard]] int32_t IFFWriteMacPString(_GroupContext* ioContext, const ovak::VString& inText);
[[nodiscard]] int32_t IFFWriteUTF8PString(_GroupContext* ioContext, const ovak::VString& inText);

// Reading.
[[nodiscard]] int32_t OpenRIFF(IOFile* inFile, _GroupContext* outContext, _ClientFrame* inFrame);
// The next chunk's ID, or a negative code (-1 at the end of the context).
[[nodiscard]] int32_t GetChunkHdr(_GroupContext* ioContext);
// GetChunkHdr, then the client's callback for a group.
[[nodiscard]] int32_t GetF1ChunkHdr(_GroupContext* ioContext);
[[nodiscard]] int32_t OpenRGroup(_GroupContext* ioParent, _GroupContext* outContext);
int32_t CloseRGroup(_GroupContext* ioContext);
[[nodiscard]] int32_t ReadIFF(IOFile* inFile, _ClientFrame* inFrame);
[[nodiscard]] int32_t ReadIList(_GroupContext* ioParent, _ClientFrame* inFrame);
int32_t SkipGroup(_GroupContext* ioContext);
[[nodiscard]] int32_t IFFReadBytes(_GroupContext* ioContext, void* outBuffer, int32_t inCount);
// inByteCount / 2 (or / 4) units, byte-reversed in a swapped file.
[[nodiscard]] int32_t IFFReadWords(_GroupContext* ioContext, void* outBuffer, int32_t inByteCount);
[[nodiscard]] int32_t IFFReadLongs(_GroupContext* ioContext, void* outBuffer, int32_t inByteCount);
// The raw Pascal string (buffer of 256 bytes), padded to an even length.
[[nodiscard]] int32_t IFFReadPaddedPString(_GroupContext* ioContext, unsigned char* outBuffer);
[[nodiscard]] int32_t IFFReadMacPString(_GroupContext* ioContext, ovak::VString& outText, int32_t inMaxLength);
[[nodiscard]] int32_t IFFReadUTF8PString(_GroupContext* ioContext, ovak::VString& outText);

// Typed reads of one value in the chunk's byte order.
[[nodiscard]] int32_t IFF_ReadInt8(_GroupContext* ioContext, uint8_t& outValue);
[[nodiscard]] int32_t IFF_ReadInt16(_GroupContext* ioContext, int16_t& outValue);
[[nodiscard]] int32_t IFF_ReadInt32(_GroupContext* ioContext, int32_t& outValue);

// Writes a chunk string (below): the length, or -1 for a null string when
// inKeepNull is set (else a null string is written empty), then for a
// length above 0 the units and the zero unit, in this machine's order.
[[nodiscard]] int32_t WriteVStringToIFF(_GroupContext* ioContext, const ovak::VString& inText, bool inKeepNull);
// A chunk string: a 32-bit length in UTF-16 units, then the units and a zero
// unit. A length of -1 gives a null string, 0 or less an empty one (nothing
// more is read). A length that runs past the chunk gives kIFFShortChunk and
// reads nothing more; kIFFClientError when the text cannot be allocated.
[[nodiscard]] int32_t ReadVStringFromIFF(_GroupContext* ioContext, ovak::VString& outText);
