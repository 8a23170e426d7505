// The chunk-file reader and writer over a memory file. Every position and
// size is checked in 64-bit arithmetic against the context's bound and the
// current chunk before a byte is read, so a damaged size never reads or
// skips past the data.
#include "platform/mac/IFFChunks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"

namespace {

constexpr int32_t kSeekPastEnd = -39;
constexpr int32_t kSeekBeforeStart = -40;
constexpr int32_t kHeaderBytes = 8;

// Reverses the four bytes: 0x11223344 becomes 0x44332211. Applying it twice gives the value back,
// so the same function serves for detecting the order and for correcting it.
uint32_t Swap32(uint32_t inValue)
{
    return (inValue >> 24) | ((inValue >> 8) & 0xFF00u) | ((inValue << 8) & 0xFF0000u) | (inValue << 24);
}

// The shift left happens in int, so 0x1234 gives 0x123412 before the cast drops the top bits and
// leaves 0x3412.
uint16_t Swap16(uint16_t inValue) { return uint16_t((inValue >> 8) | (inValue << 8)); }

// The groups that may open a file. PROP is left out because it is legal only inside a LIST.
bool IsTopGroup(int32_t inId) { return inId == kIFF_FORM || inId == kIFF_LIST || inId == kIFF_CAT; }

bool IsGroup(int32_t inId) { return IsTopGroup(inId) || inId == kIFF_PROP; }

bool IsOdd(int64_t inValue) { return (inValue & 1) != 0; }

bool IsWholeFile(const _GroupContext* inContext) { return inContext->parent == nullptr; }

// The master pointer is read again at each use, since resizing the handle can move its block.
// Don't keep the result across a call that may resize.
char* FileData(IOFile* inFile) { return *inFile->handle + inFile->start; }

// The memory file's bytes, reached through the context's file.
class MemoryByteIO final : public IFFByteIO {
public:
    int32_t Read(_GroupContext* ioContext, void* outBuffer, int32_t inCount) override
    {
        return FRead(ioContext->file, outBuffer, inCount);
    }
    int32_t Write(_GroupContext* ioContext, const void* inData, int32_t inCount) override
    {
        // FWrite reports memory errors of its own; they are folded into one result code here so
        // that callers see only IFFResult values.
        return FWrite(ioContext->file, inData, inCount) == 0 ? kIFFOkay : kIFFIOError;
    }
    bool Move(_GroupContext* ioContext, int64_t inOffset) override
    {
        IOFile* file = ioContext->file;
        // The sum is taken in 64 bits so that a large offset cannot wrap. Unlike FSeek, a target
        // outside the data is refused rather than clamped, and the mark stays where it was. The
        // logical end itself is a legal target.
        int64_t target = int64_t(file->mark) + inOffset;
        if (target < 0 || target > file->logicalEnd)
            return false;
        file->mark = int32_t(target);
        return true;
    }
};

// Stateless, so one serves every task; made on first use, so that a reader
// running from another file's static initialiser finds it built.
IFFByteIO* MemoryIO()
{
    static MemoryByteIO sIO;
    return &sIO;
}

// Sends bytes to the io without touching position or bytesDone. Each caller does its own counting,
// because headers and pad bytes advance the position but do not belong to a chunk's size.
int32_t WriteRaw(_GroupContext* ioContext, const void* inData, int32_t inCount)
{
    return ioContext->io->Write(ioContext, inData, inCount);
}

// Picks the client's callback by group ID. The callback gets the context whose current chunk is
// the group, with the subtype already read, and opens an inner context on it if it wants the
// contents.
int32_t CallFrame(_GroupContext* ioContext, int32_t inId)
{
    _ClientFrame* frame = ioContext->clientFrame;
    int32_t (*callback)(_GroupContext*) = nullptr;
    if (frame != nullptr) {
        if (inId == kIFF_FORM)
            callback = frame->getForm;
        else if (inId == kIFF_LIST)
            callback = frame->getList;
        else if (inId == kIFF_CAT)
            callback = frame->getCat;
        else if (inId == kIFF_PROP)
            callback = frame->getProp;
    }
    // A group no callback handles is skipped by the next header read.
    return callback != nullptr ? callback(ioContext) : kIFFOkay;
}

}   // namespace

IOFile* MemoryOpen(char** inHandle, int32_t inOffset)
{
    // An offset equal to the handle's size is accepted and gives an empty file, ready for
    // appending.
    if (inHandle == nullptr || inOffset < 0 || inOffset > GetHandleSize(inHandle))
        return nullptr;
    auto* file = new IOFile;
    file->handle = inHandle;
    file->start = inOffset;
    // Both values count from start, not from the beginning of the handle: a handle of 100 bytes
    // opened at 16 gives 84.
    file->logicalEnd = file->capacity = GetHandleSize(inHandle) - inOffset;
    file->signature = kIOFileSignature;
    return file;
}

int32_t FRead(IOFile* inFile, void* outBuffer, int32_t inCount)
{
    if (inFile == nullptr || inCount <= 0)
        return 0;
    // A request beyond the end is cut to what is left, so a short count tells the caller that the
    // data ran out.
    int32_t count = std::min(inCount, inFile->logicalEnd - inFile->mark);
    if (count <= 0)
        return 0;
    std::memcpy(outBuffer, FileData(inFile) + inFile->mark, size_t(count));
    inFile->mark += count;
    return count;
}

int32_t FWrite(IOFile* inFile, const void* inBuffer, int32_t inCount)
{
    if (inFile == nullptr || inCount < 0)
        return kMacMemFullErr;
    int64_t newEnd = int64_t(inFile->mark) + inCount;
    // Growth adds 4000 spare bytes so that many small writes don't each resize the handle. With
    // start 16, mark 100 and 8 bytes to write, newEnd is 108, the handle becomes 4124 bytes and
    // capacity 4108, which leaves out the 16 before start.
    if (newEnd > inFile->capacity) {
        int64_t size = inFile->start + newEnd + 4000;
        if (size > INT32_MAX)
            return kMacMemFullErr;
        // On failure the mark, logical end and capacity are still unchanged, so the file keeps its
        // former state.
        int16_t err = sethsize(inFile->handle, int32_t(size));
        if (err != 0)
            return err;
        inFile->capacity = int32_t(newEnd + 4000);
    }
    if (inCount > 0)
        std::memcpy(FileData(inFile) + inFile->mark, inBuffer, size_t(inCount));
    inFile->mark = int32_t(newEnd);
    // Writing in the middle, as PutCkEnd does to patch a size, must not shorten the file, so the
    // end only ever grows here.
    if (inFile->mark > inFile->logicalEnd)
        inFile->logicalEnd = inFile->mark;
    return 0;
}

int32_t FSeek(IOFile* inFile, int32_t inOffset, int32_t inMode)
{
    // Mode 0, or an unknown mode, keeps the mark as the target.
    int64_t target = inFile->mark;
    if (inMode == 1)
        target = inOffset;
    else if (inMode == 2)
        target = int64_t(inFile->logicalEnd) + inOffset;
    else if (inMode == 3)
        target = int64_t(inFile->mark) + inOffset;
    // Out of range still moves the mark to the nearest end and returns an error code, so a caller
    // that ignores the code continues from a valid position.
    if (target > inFile->logicalEnd) {
        inFile->mark = inFile->logicalEnd;
        return kSeekPastEnd;
    }
    if (target < 0) {
        inFile->mark = 0;
        return kSeekBeforeStart;
    }
    inFile->mark = int32_t(target);
    return 0;
}

void FClose(IOFile* inFile)
{
    if (inFile == nullptr)
        return;
    inFile->signature = 0;
    // Drops the spare bytes that FWrite reserved. A file that was only read already has this size,
    // so its handle is not resized.
    int32_t size = inFile->start + inFile->logicalEnd;
    if (GetHandleSize(inFile->handle) != size)
        (void)sethsize(inFile->handle, size);   // shrinking keeps the bytes; nothing to report
    delete inFile;
}

void IFF_InitFileContext(_GroupContext* outContext, IFFByteIO* inIO, int32_t inBound)
{
    *outContext = _GroupContext{};
    outContext->io = inIO;
    outContext->bound = inBound;
}

// ---- writing ---------------------------------------------------------------

int32_t OpenWIFF(IOFile* inFile, _GroupContext* outContext, int32_t inLimit)
{
    IFF_InitFileContext(outContext, MemoryIO(), inLimit);
    outContext->file = inFile;
    // Limits must be even. Chunks start at even positions, so an odd-sized chunk that fits under
    // an even limit always leaves room for its pad byte, and PutCkEnd can write the pad without
    // checking the bound again.
    if (inLimit != kIFFSizeUnknown && IsOdd(inLimit))
        return kIFFClientError;
    return FSeek(inFile, 0, 1) == 0 ? kIFFOkay : kIFFIOError;
}

int32_t PutCkHdr(_GroupContext* ioContext, int32_t inId, int32_t inSize)
{
    // IDs must be positive because zero means no open chunk and negative values are result codes.
    // A chunk still open must be ended with PutCkEnd first.
    if (inId <= 0 || ioContext->chunkId != 0)
        return kIFFClientError;
    // At the outermost level a file holds exactly one FORM, LIST or CAT, and it starts at position
    // 0.
    if (IsWholeFile(ioContext) && (!IsTopGroup(inId) || ioContext->position != 0))
        return kIFFClientError;
    bool known = inSize != kIFFSizeUnknown;
    if (known && inSize < 0)
        return kIFFClientError;
    // With an unknown size only the 8 header bytes can be checked now; IFFWriteBytes checks the
    // data as it arrives.
    if (ioContext->bound != kIFFSizeUnknown &&
        int64_t(ioContext->position) + kHeaderBytes + (known ? inSize : 0) > ioContext->bound)
        return kIFFClientError;
    ioContext->chunkId = inId;
    ioContext->chunkSize = inSize;
    ioContext->bytesDone = 0;
    int32_t header[2] = {inId, inSize};
    if (WriteRaw(ioContext, header, kHeaderBytes) != kIFFOkay)
        return kIFFIOError;
    // The header counts towards the position but not towards bytesDone, since a chunk's size field
    // covers its data only.
    ioContext->position += kHeaderBytes;
    return kIFFOkay;
}

int32_t IFFWriteBytes(_GroupContext* ioContext, const void* inData, int32_t inCount)
{
    if (inCount < 0 || ioContext->chunkId == 0)
        return kIFFClientError;
    if (ioContext->bound != kIFFSizeUnknown && int64_t(ioContext->position) + inCount > ioContext->bound)
        return kIFFClientError;
    // A chunk with a declared size may not receive more than that. Too little is noticed later, in
    // PutCkEnd.
    if (ioContext->chunkSize != kIFFSizeUnknown && int64_t(ioContext->bytesDone) + inCount > ioContext->chunkSize)
        return kIFFClientError;
    if (WriteRaw(ioContext, inData, inCount) != kIFFOkay)
        return kIFFIOError;
    ioContext->bytesDone += inCount;
    ioContext->position += inCount;
    return kIFFOkay;
}

int32_t PutCkEnd(_GroupContext* ioContext)
{
    if (ioContext->chunkId == 0)
        return kIFFClientError;
    IFFByteIO* io = ioContext->io;
    if (ioContext->chunkSize == kIFFSizeUnknown) {
        // Back to the header's size field, patch it, and forward again.
        int32_t size = ioContext->bytesDone;
        // The position stands just after the data. For 10 data bytes this moves back 14 to the
        // size field, writes 4 bytes, which leads to the start of the data, and moves 10 forward
        // to the end again. The context's position is left alone because the moves cancel out.
        if (!io->Move(ioContext, -(int64_t(size) + 4)) || io->Write(ioContext, &size, 4) != kIFFOkay ||
            !io->Move(ioContext, size))
            return kIFFIOError;
        ioContext->chunkSize = size;
    } else if (ioContext->chunkSize != ioContext->bytesDone) {
        return kIFFClientError;
    }
    // The pad keeps the next header on an even position. It is added to the position but not to
    // the stored size, so a chunk of 5 bytes records 5 and takes up 6.
    if (IsOdd(ioContext->chunkSize)) {
        uint8_t pad = 0;
        if (WriteRaw(ioContext, &pad, 1) != kIFFOkay)
            return kIFFIOError;
        ioContext->position += 1;
    }
    // A zero chunkId is what lets the next PutCkHdr, or CloseWGroup, go ahead.
    ioContext->chunkId = ioContext->chunkSize = ioContext->bytesDone = 0;
    return kIFFOkay;
}

int32_t PutCk(_GroupContext* ioContext, int32_t inId, int32_t inSize, const void* inData)
{
    // The size also says how many bytes to take from inData, so it has to be known here.
    if (inSize == kIFFSizeUnknown)
        return kIFFClientError;
    int32_t err = PutCkHdr(ioContext, inId, inSize);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, inData, inSize);
    if (err == kIFFOkay)
        err = PutCkEnd(ioContext);
    return err;
}

// Opens a context for the chunks inside the parent's current group chunk. It starts at the
// parent's position; the parent learns of the bytes written only in CloseWGroup, so don't write
// through the parent in between.
int32_t OpenWGroup(_GroupContext* ioParent, _GroupContext* outContext)
{
    *outContext = _GroupContext{};
    outContext->parent = ioParent;
    outContext->clientFrame = ioParent->clientFrame;
    outContext->file = ioParent->file;
    outContext->io = ioParent->io;
    outContext->position = ioParent->position;
    outContext->bound = ioParent->bound;
    if (ioParent->chunkSize != kIFFSizeUnknown) {
        // The inner bound is the tighter of the parent's bound and the end of a group with a
        // declared size. A group of unknown size just inherits the parent's bound.
        int64_t end = int64_t(ioParent->position) + ioParent->chunkSize - ioParent->bytesDone;
        if (outContext->bound == kIFFSizeUnknown || end < outContext->bound)
            outContext->bound = int32_t(end);
    }
    if (ioParent->chunkId == 0 || IsOdd(outContext->position) ||
        (outContext->bound != kIFFSizeUnknown && IsOdd(outContext->bound)))
        return kIFFClientError;
    return kIFFOkay;
}

int32_t StartWGroup(_GroupContext* ioParent, int32_t inGroupId, int32_t inSize, int32_t inSubtype,
                    _GroupContext* outContext)
{
    int32_t err = PutCkHdr(ioParent, inGroupId, inSize);
    // The subtype is the first 4 data bytes of the group, so a declared inSize has to include
    // them.
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioParent, &inSubtype, 4);
    if (err == kIFFOkay)
        err = OpenWGroup(ioParent, outContext);
    return err;
}

int32_t CloseWGroup(_GroupContext* ioContext)
{
    if (ioContext->chunkId != 0 || ioContext->parent == nullptr)
        return kIFFClientError;
    _GroupContext* parent = ioContext->parent;
    // Must be computed before the parent's position is overwritten. With the parent at 12 (header
    // 8, subtype 4) and the inner context at 30, 18 bytes are added to the parent's 4, and
    // PutCkEnd then records a size of 22.
    int32_t written = ioContext->position - parent->position;
    parent->position = ioContext->position;
    parent->bytesDone += written;
    return kIFFOkay;
}

int32_t EndWGroup(_GroupContext* ioContext)
{
    int32_t err = CloseWGroup(ioContext);
    return err == kIFFOkay ? PutCkEnd(ioContext->parent) : err;
}

namespace {

int32_t WritePString(_GroupContext* ioContext, const std::string& inBytes)
{
    uint8_t length = uint8_t(std::min<size_t>(inBytes.size(), 255));
    int32_t err = IFFWriteBytes(ioContext, &length, 1);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, inBytes.data(), length);
    return err;
}

}   // namespace

int32_t IFFWriteMacPString(_GroupContext* ioContext, const ovak::VString& inText)
{
    // Zeroed so that a conversion which stores nothing writes an empty string. The first byte is
    // the length, and the text follows it.
    unsigned char buffer[256] = {};
    (void)VStringToMacPString(inText, buffer, sizeof(buffer));   // a long text is cut, as the format asks
    return WritePString(ioContext, std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]));
}

int32_t IFFWriteUTF8PString(_GroupContext* ioContext, const ovak::VString& inText)
{
    std::string bytes = inText.ToStdString();
    if (bytes.size() > 255) {
        // Cut on a character boundary.
        size_t cut = 255;
        // Bytes of the form 10xxxxxx continue a character. If a two-byte character lies at indexes
        // 254 and 255, byte 255 is a continuation, so the cut goes back to 254 and the whole
        // character is dropped.
        while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.resize(cut);
    }
    return WritePString(ioContext, bytes);
}

// ---- reading ---------------------------------------------------------------

int32_t OpenRIFF(IOFile* inFile, _GroupContext* outContext, _ClientFrame* inFrame)
{
    IFF_InitFileContext(outContext, MemoryIO(), inFile->logicalEnd);
    outContext->clientFrame = inFrame;
    outContext->file = inFile;
    if (FSeek(inFile, 0, 1) != 0)
        return kIFFIOError;
    // Too short for even one header, so it is reported as not being a chunk file rather than as a
    // damaged or empty one.
    if (inFile->logicalEnd < kHeaderBytes)
        return kIFFNotIFF;
    return kIFFOkay;
}

// Moves to the next header, whatever the caller left unread. The chunkId takes the ID or the
// negative code, and for a group the subtype is read as well, so the position then stands at the
// group's first inner chunk.
int32_t GetChunkHdr(_GroupContext* ioContext)
{
    IFFByteIO* io = ioContext->io;
    // What is left of the previous chunk with its pad: size 5 with 2 bytes read skips 4. In a new
    // context both numbers are 0 and nothing is skipped.
    int64_t skip = int64_t(ioContext->chunkSize) + (IsOdd(ioContext->chunkSize) ? 1 : 0) - ioContext->bytesDone;
    if (skip > 0) {
        if (!io->Move(ioContext, skip))
            return ioContext->chunkId = kIFFBadIFF;
        ioContext->position += int32_t(skip);
    }
    // Set to the failure code in advance, so the early returns below leave it in the context
    // without setting it themselves.
    ioContext->chunkId = kIFFBadIFF;
    ioContext->subtype = 0;
    ioContext->bytesDone = 0;
    int64_t remaining = int64_t(ioContext->bound) - ioContext->position;
    if (remaining == 0) {
        ioContext->chunkId = kIFFEndMark;
        ioContext->chunkSize = 0;
        return kIFFEndMark;
    }
    // From 1 to 7 stray bytes cannot be a header. The value is negative when skipping a pad byte
    // has passed the bound, hence the max with 0.
    if (remaining < kHeaderBytes) {
        ioContext->chunkSize = int32_t(std::max<int64_t>(remaining, 0));
        return kIFFBadIFF;
    }
    uint32_t header[2];
    int32_t got = io->Read(ioContext, header, kHeaderBytes);
    if (got < 0)
        return ioContext->chunkId = kIFFIOError;
    if (got != kHeaderBytes) {
        ioContext->chunkSize = 0;
        return kIFFBadIFF;
    }
    if (ioContext->swapped) {
        header[0] = Swap32(header[0]);
        header[1] = Swap32(header[1]);
    }
    int32_t id = int32_t(header[0]);
    if (IsWholeFile(ioContext)) {
        // The byte order is settled by the first header. A reversed FORM, LIST or CAT is none of
        // the three itself, so the test is unambiguous. The flag then holds for the rest of the
        // file, and OpenRGroup hands it to inner contexts.
        int32_t reversed = int32_t(Swap32(header[0]));
        if (!ioContext->swapped && IsTopGroup(reversed)) {
            ioContext->swapped = true;
            id = reversed;
            header[1] = Swap32(header[1]);
        } else if (!IsTopGroup(id)) {
            ioContext->chunkSize = 0;
            return ioContext->chunkId = kIFFNotIFF;
        }
    } else if (id <= 0) {
        ioContext->chunkSize = 0;
        return ioContext->chunkId = kIFFBadIFF;
    }
    ioContext->position += kHeaderBytes;
    remaining -= kHeaderBytes;
    int32_t size = int32_t(header[1]);
    // A size above INT32_MAX shows up as negative, as does kIFFSizeUnknown left in a header that
    // was never patched. With 20 bytes left before the header, 12 remain for data, so a size of 13
    // is refused.
    if (size < 0 || size > remaining) {
        ioContext->chunkSize = int32_t(remaining);
        return ioContext->chunkId = kIFFBadIFF;
    }
    ioContext->chunkId = id;
    ioContext->chunkSize = size;
    if (IsGroup(id)) {
        int32_t subtype = 0;
        // Counts 4 bytes as read, which OpenRGroup relies on. A group whose size is below 4 fails
        // here with kIFFShortChunk.
        int32_t err = IFFReadBytes(ioContext, &subtype, 4);
        if (err != kIFFOkay)
            return ioContext->chunkId = err;
        ioContext->subtype = ioContext->swapped ? int32_t(Swap32(uint32_t(subtype))) : subtype;
    }
    return id;
}

int32_t GetF1ChunkHdr(_GroupContext* ioContext)
{
    int32_t id = GetChunkHdr(ioContext);
    int32_t result = id;
    if (IsTopGroup(id))
        result = CallFrame(ioContext, id);
    else if (id == kIFF_PROP)
        result = kIFFBadIFF;
    // Replaced only after the callback has returned, because ReadIList looks at the parent's
    // chunkId to tell a LIST from a CAT.
    ioContext->chunkId = result;
    return result;
}

int32_t OpenRGroup(_GroupContext* ioParent, _GroupContext* outContext)
{
    *outContext = _GroupContext{};
    outContext->parent = ioParent;
    outContext->clientFrame = ioParent->clientFrame;
    outContext->file = ioParent->file;
    outContext->io = ioParent->io;
    outContext->swapped = ioParent->swapped;
    outContext->position = ioParent->position;
    // The end of the group's data. For a FORM of size 20 at the start of the file, the position is
    // 12 and bytesDone 4 after the subtype, so the bound is 12 + 20 - 4 = 28, which is header plus
    // size.
    int64_t bound = int64_t(ioParent->position) + ioParent->chunkSize - ioParent->bytesDone;
    if (IsOdd(bound) || bound > ioParent->bound || bound < ioParent->position)
        return kIFFBadIFF;
    outContext->bound = int32_t(bound);
    return kIFFOkay;
}

int32_t CloseRGroup(_GroupContext* ioContext)
{
    _GroupContext* parent = ioContext->parent;
    if (parent != nullptr) {
        // Tells the parent how far the inner context got. The parent's next GetChunkHdr skips only
        // the rest, so a group may be closed before all of it is read.
        parent->bytesDone += ioContext->position - parent->position;
        parent->position = ioContext->position;
    }
    return kIFFOkay;
}

int32_t ReadIFF(IOFile* inFile, _ClientFrame* inFrame)
{
    _GroupContext context;
    int32_t result = OpenRIFF(inFile, &context, inFrame);
    if (result == kIFFOkay)
        result = GetF1ChunkHdr(&context);
    CloseRGroup(&context);
    // Zero and negative codes, kIFFDone among them, pass through unchanged. A positive value can
    // only come from a callback and is not a valid outcome.
    return result > 0 ? kIFFNotIFF : result;
}

int32_t ReadIList(_GroupContext* ioParent, _ClientFrame* inFrame)
{
    _GroupContext list;
    int32_t result = OpenRGroup(ioParent, &list);
    if (result != kIFFOkay)
        return result;
    bool isList = ioParent->chunkId == kIFF_LIST;
    // Members of a LIST are read with the frame given here, which can hold the properties its
    // PROPs supply. In a CAT the parent's frame stays in use.
    if (isList)
        list.clientFrame = inFrame;
    bool propsAllowed = isList;
    do {
        int32_t id = GetChunkHdr(&list);
        if (id == kIFF_PROP) {
            result = propsAllowed ? CallFrame(&list, id) : kIFFBadIFF;
        } else {
            // PROPs must come before the members they apply to, so the first other chunk ends the
            // part where they are allowed.
            propsAllowed = false;
            // A plain chunk has a positive ID, which ends the loop and becomes kIFFBadIFF below.
            // The end mark ends it too and counts as success.
            result = IsTopGroup(id) ? CallFrame(&list, id) : id;
        }
    } while (result == kIFFOkay);
    CloseRGroup(&list);
    if (result == kIFFEndMark)
        return kIFFOkay;
    return result > 0 ? kIFFBadIFF : result;
}

// Reads nothing and reports success; as bytesDone is unchanged, the parent's next GetChunkHdr
// skips the whole group. It has the signature of a frame callback.
int32_t SkipGroup(_GroupContext*) { return kIFFOkay; }

int32_t IFFReadBytes(_GroupContext* ioContext, void* outBuffer, int32_t inCount)
{
    if (inCount < 0)
        return kIFFClientError;
    // Compared by subtraction because bytesDone + inCount could overflow. Nothing is consumed when
    // the request is too large.
    if (inCount > ioContext->chunkSize - ioContext->bytesDone)
        return kIFFShortChunk;
    if (inCount == 0)
        return kIFFOkay;
    int32_t got = ioContext->io->Read(ioContext, outBuffer, inCount);
    if (got < 0)
        return kIFFIOError;
    // The chunk claims these bytes but the data ended early. The counters are not advanced, so the
    // context should not be read further.
    if (got != inCount)
        return kIFFBadIFF;
    ioContext->position += inCount;
    ioContext->bytesDone += inCount;
    return kIFFOkay;
}

namespace {

// Reads units of 16 or 32 bits, byte-reversed in a swapped file; a left-over
// byte is not touched.
template <class Unit, Unit (*Swap)(Unit)>
int32_t ReadUnits(_GroupContext* ioContext, void* outBuffer, int32_t inByteCount)
{
    int32_t err = IFFReadBytes(ioContext, outBuffer, inByteCount);
    if (err == kIFFOkay && ioContext->swapped) {
        auto* bytes = static_cast<unsigned char*>(outBuffer);
        for (int32_t i = 0; i + int32_t(sizeof(Unit)) <= inByteCount; i += int32_t(sizeof(Unit))) {
            Unit unit;
            // Copied out and back because the caller's buffer need not be aligned for the unit.
            std::memcpy(&unit, bytes + i, sizeof(Unit));
            unit = Swap(unit);
            std::memcpy(bytes + i, &unit, sizeof(Unit));
        }
    }
    return err;
}

}   // namespace

int32_t IFFReadWords(_GroupContext* ioContext, void* outBuffer, int32_t inByteCount)
{
    return ReadUnits<uint16_t, Swap16>(ioContext, outBuffer, inByteCount);
}

int32_t IFFReadLongs(_GroupContext* ioContext, void* outBuffer, int32_t inByteCount)
{
    return ReadUnits<uint32_t, Swap32>(ioContext, outBuffer, inByteCount);
}

namespace {

// A length byte and that many bytes into a buffer of 256.
int32_t ReadPString(_GroupContext* ioContext, unsigned char* outBuffer)
{
    int32_t err = IFFReadBytes(ioContext, outBuffer, 1);
    // The length byte is at most 255, so with itself it just fits the 256 bytes.
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, outBuffer + 1, outBuffer[0]);
    return err;
}

}   // namespace

int32_t IFFReadPaddedPString(_GroupContext* ioContext, unsigned char* outBuffer)
{
    int32_t err = ReadPString(ioContext, outBuffer);
    // The length byte counts too: a text of 4 takes 5 bytes and is followed by a pad, while a text
    // of 3 takes 4 and has none.
    if (err == kIFFOkay && !IsOdd(outBuffer[0])) {
        unsigned char pad;
        err = IFFReadBytes(ioContext, &pad, 1);
    }
    return err;
}

int32_t IFFReadMacPString(_GroupContext* ioContext, ovak::VString& outText, int32_t inMaxLength)
{
    outText.Clear();
    unsigned char buffer[256];
    int32_t err = ReadPString(ioContext, buffer);
    if (err != kIFFOkay)
        return err;
    (void)MacStringToVString(buffer + 1, buffer[0], outText);   // a failed conversion leaves an empty text
    // The string has been read from the chunk in full by now, so cutting the text does not disturb
    // the next read. A negative limit means no limit.
    if (inMaxLength >= 0 && outText.GetLength() > inMaxLength)
        outText.Truncate(inMaxLength);
    return err;
}

int32_t IFFReadUTF8PString(_GroupContext* ioContext, ovak::VString& outText)
{
    outText.Clear();
    unsigned char buffer[256];
    int32_t err = ReadPString(ioContext, buffer);
    if (err == kIFFOkay)
        outText.FromUTF8(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
    return err;
}

int32_t IFF_ReadInt8(_GroupContext* ioContext, uint8_t& outValue) { return IFFReadBytes(ioContext, &outValue, 1); }

int32_t IFF_ReadInt16(_GroupContext* ioContext, int16_t& outValue) { return IFFReadWords(ioContext, &outValue, 2); }

int32_t IFF_ReadInt32(_GroupContext* ioContext, int32_t& outValue) { return IFFReadLongs(ioContext, &outValue, 4); }

int32_t WriteVStringToIFF(_GroupContext* ioContext, const ovak::VString& inText, bool inKeepNull)
{
    const int32_t length = inKeepNull && inText.IsNull() ? -1 : int32_t(inText.GetLength());
    // The byte count passed below is an int32_t, so a text whose units and terminator would exceed
    // it is refused before anything is written.
    if (length > 0 && int64_t(length) * 2 + 2 > int64_t(INT32_MAX))
        return kIFFClientError;
    int32_t err = IFFWriteBytes(ioContext, &length, 4);
    if (err != kIFFOkay || length <= 0)
        return err;
    const uint16_t terminator = 0;
    err = IFFWriteBytes(ioContext, inText.GetCPointer(), length * 2);
    if (err == kIFFOkay)
        err = IFFWriteBytes(ioContext, &terminator, 2);
    return err;
}

int32_t ReadVStringFromIFF(_GroupContext* ioContext, ovak::VString& outText)
{
    outText.Clear();
    int32_t length = 0;
    int32_t err = IFF_ReadInt32(ioContext, length);
    if (err != kIFFOkay)
        return err;
    if (length == -1) {
        outText.SetNull(true);
        return kIFFOkay;
    }
    if (length <= 0)
        return kIFFOkay;
    // The units and their terminator must lie inside the chunk before
    // anything is allocated for them.
    int64_t bytes = (int64_t(length) + 1) * 2;
    // For a length of 3 this asks for 8 bytes, the zero unit included. Passing the test also
    // proves that the count fits the int32_t used in the read below.
    if (bytes > ioContext->Remaining())
        return kIFFShortChunk;
    std::u16string units;
    try {
        units.resize(size_t(length) + 1);
    } catch (const std::bad_alloc&) {
        return kIFFClientError;
    }
    // Reads the units and the terminator together, reversing each unit in a swapped file. On
    // failure outText keeps the empty value set at the start.
    err = IFFReadWords(ioContext, units.data(), int32_t(bytes));
    if (err != kIFFOkay)
        return err;
    // Built with the explicit length, so the terminator stays out of the text and zero units
    // inside it are not taken as its end.
    outText = ovak::VString(reinterpret_cast<const ovak::UniChar*>(units.data()), length);
    return kIFFOkay;
}
