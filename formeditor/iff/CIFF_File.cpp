// CIFF_File: the chunk routines of the memory-file layer run over a stream.
// The class supplies the bytes (StreamIO), turns the routines' callbacks
// into its virtual group handlers and keeps the chain of open contexts;
// every rule on sizes, bounds and byte order is the routines' own.
#include "formeditor/iff/CIFF_File.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VString.h"

using ovak::VStream;
using ovak::VString;

namespace {

// Strings up to this many bytes are read without the heap.
constexpr int32_t kStringBufferBytes = 256;

}   // namespace

// ---- the stream's bytes ----------------------------------------------------

int32_t CIFF_File::StreamIO::Read(_GroupContext*, void* outBuffer, int32_t inCount)
{
    // An error left on the stream by an earlier call ends the read before any byte is asked for.
    VStream* stream = fOwner->fStream;
    if (stream->GetLastError() != ovak::VE_OK)
        return kIFFIOError;
    // The count really delivered is what this returns, so at the end of the stream the caller gets
    // fewer bytes than inCount instead of an error.
    ovak::VSize got = 0;
    ovak::VError err = stream->GetData(outBuffer, ovak::VSize(inCount), &got);
    if (err == ovak::VE_STREAM_EOF) {
        // A short read: the caller reports the damage; the stream stays usable.
        stream->ResetLastError();
    } else if (err != ovak::VE_OK) {
        return kIFFIOError;
    }
    return int32_t(got);
}

// Unlike Read, this answers with a status and not with a byte count.
int32_t CIFF_File::StreamIO::Write(_GroupContext*, const void* inData, int32_t inCount)
{
    return fOwner->fStream->PutData(inData, ovak::VSize(inCount)) == ovak::VE_OK ? kIFFOkay : kIFFIOError;
}

// The offset counts from the stream's present position and may be negative. The target may lie
// anywhere from the starting offset up to and including the end: with a start of 100, a size of
// 500 and a position of 480, a move of 20 lands on 500 and is accepted, while 21 is refused and
// the position stays at 480.
bool CIFF_File::StreamIO::Move(_GroupContext*, int64_t inOffset)
{
    VStream* stream = fOwner->fStream;
    int64_t target = stream->GetPos() + inOffset;
    if (target < int64_t(fOwner->fStartingOffset) || target > stream->GetSize())
        return false;
    return stream->SetPos(target) == ovak::VE_OK;
}

// ---- the group handlers ----------------------------------------------------

CIFF_File::CIFF_File(VStream* inStream) : fStream(inStream)
{
    // The chunk routines take plain function pointers, so static functions stand in for the
    // virtual handlers, and the owner set below leads them back to this instance.
    fFrame.frame.getForm = CallGetForm;
    fFrame.frame.getCat = CallGetCat;
    fFrame.frame.getList = CallGetList;
    fFrame.frame.getProp = CallGetProp;
    fFrame.owner = this;
}

CIFF_File::~CIFF_File() = default;

// The frame is the first member of Frame, so the context's clientFrame
// leads back to its owner.
int32_t CIFF_File::CallGetForm(_GroupContext* ioContext)
{
    // The cast holds only while clientFrame points at fFrame.frame, which _StartDocument arranges,
    // and while frame stays the first member. The call is virtual, so a derived class's handler
    // runs.
    return reinterpret_cast<Frame*>(ioContext->clientFrame)->owner->GetForm(ioContext);
}

int32_t CIFF_File::CallGetCat(_GroupContext* ioContext)
{
    return reinterpret_cast<Frame*>(ioContext->clientFrame)->owner->GetCat(ioContext);
}

int32_t CIFF_File::CallGetList(_GroupContext* ioContext)
{
    return reinterpret_cast<Frame*>(ioContext->clientFrame)->owner->GetList(ioContext);
}

int32_t CIFF_File::CallGetProp(_GroupContext* ioContext)
{
    return reinterpret_cast<Frame*>(ioContext->clientFrame)->owner->GetProp(ioContext);
}

int32_t CIFF_File::GetForm(_GroupContext*) { return kIFFOkay; }

int32_t CIFF_File::GetCat(_GroupContext*) { return kIFFOkay; }

int32_t CIFF_File::GetList(_GroupContext*) { return SkipGroup(); }

int32_t CIFF_File::GetProp(_GroupContext*) { return kIFFOkay; }

// Both open methods call this last, after their checks, so a refused open leaves fCurrent and
// fIsOpen as they were. The context belongs to the caller and must live until it is closed,
// because fCurrent keeps pointing at it.
void CIFF_File::_StartDocument(_GroupContext* ioContext)
{
    ioContext->clientFrame = &fFrame.frame;
    fCurrent = ioContext;
    fIsOpen = true;
}

// ---- writing ---------------------------------------------------------------

int32_t CIFF_File::OpenWIFF(_GroupContext* outContext, int32_t inLimit)
{
    IFF_InitFileContext(outContext, &fIO, inLimit);
    // IFF chunks are padded to an even length, so an odd limit could not be filled exactly. The
    // marker for an unknown size is exempt from the test.
    if (inLimit != kIFFSizeUnknown && (inLimit & 1) != 0)
        return kIFFClientError;
    if (fStream->SetPos(fStartingOffset) != ovak::VE_OK)
        return kIFFIOError;
    _StartDocument(outContext);
    return kIFFOkay;
}

int32_t CIFF_File::PutCkHdr(int32_t inId, int32_t inSize)
{
    // The leading :: picks the free routine; the bare name would find this method. The same holds
    // for the other forwarding methods.
    return fCurrent != nullptr ? ::PutCkHdr(fCurrent, inId, inSize) : kIFFClientError;
}

int32_t CIFF_File::IFFWriteBytes(const void* inData, int32_t inCount)
{
    return fCurrent != nullptr ? ::IFFWriteBytes(fCurrent, inData, inCount) : kIFFClientError;
}

int32_t CIFF_File::IFFWriteByte(uint8_t inValue) { return IFFWriteBytes(&inValue, 1); }

int32_t CIFF_File::IFFWriteWord(int16_t inValue) { return IFFWriteBytes(&inValue, 2); }

int32_t CIFF_File::IFFWriteWord(uint16_t inValue) { return IFFWriteBytes(&inValue, 2); }

int32_t CIFF_File::IFFWriteLong(int32_t inValue) { return IFFWriteBytes(&inValue, 4); }

int32_t CIFF_File::IFFWriteLong(uint32_t inValue) { return IFFWriteBytes(&inValue, 4); }

// "abc" is written as 6, 2 and six bytes of text, 14 bytes in all; an empty text is just the two
// longs 0 and 2. A failing write stops the rest, but what was written before it stays in the
// chunk.
int32_t CIFF_File::IFFWriteString(const VString& inText)
{
    int64_t bytes = int64_t(inText.GetLength()) * 2;
    // The count field is a signed 32-bit number, so a text of more than 1,073,741,823 units is
    // refused before anything is written.
    if (bytes > std::numeric_limits<int32_t>::max())
        return kIFFClientError;
    int32_t err = IFFWriteLong(int32_t(bytes));
    if (err == kIFFOkay)
        err = IFFWriteLong(int32_t(2));
    if (err == kIFFOkay && bytes > 0)
        err = IFFWriteBytes(inText.GetCPointer(), int32_t(bytes));
    return err;
}

int32_t CIFF_File::IFFWriteMacPString(const VString& inText)
{
    return fCurrent != nullptr ? ::IFFWriteMacPString(fCurrent, inText) : kIFFClientError;
}

int32_t CIFF_File::IFFWriteUTF8PString(const VString& inText)
{
    return fCurrent != nullptr ? ::IFFWriteUTF8PString(fCurrent, inText) : kIFFClientError;
}

int32_t CIFF_File::PutCkEnd() { return fCurrent != nullptr ? ::PutCkEnd(fCurrent) : kIFFClientError; }

int32_t CIFF_File::PutCk(int32_t inId, int32_t inSize, const void* inData)
{
    return fCurrent != nullptr ? ::PutCk(fCurrent, inId, inSize, inData) : kIFFClientError;
}

// The header and the subtype must go out while the parent is still current; only then is the inner
// context opened behind them. If a step fails, the parent remains the current context.
int32_t CIFF_File::StartWGroup(int32_t inGroupId, int32_t inSize, int32_t inSubtype, _GroupContext* outContext)
{
    int32_t err = PutCkHdr(inGroupId, inSize);
    if (err == kIFFOkay)
        err = IFFWriteBytes(&inSubtype, 4);
    if (err == kIFFOkay)
        err = OpenWGroup(outContext);
    return err;
}

int32_t CIFF_File::OpenWGroup(_GroupContext* outContext)
{
    if (fCurrent == nullptr)
        return kIFFClientError;
    int32_t err = ::OpenWGroup(fCurrent, outContext);
    if (err == kIFFOkay)
        fCurrent = outContext;
    return err;
}

int32_t CIFF_File::EndWGroup()
{
    // After a successful close the parent is current, so PutCkEnd ends the group's own chunk
    // there. On the whole-file context no parent is left, and PutCkEnd gives kIFFClientError.
    int32_t err = CloseWGroup();
    return err == kIFFOkay ? PutCkEnd() : err;
}

int32_t CIFF_File::CloseWGroup()
{
    // A chunk still open in this context (chunkId other than 0) has to be ended with PutCkEnd
    // first.
    if (fCurrent == nullptr || fCurrent->chunkId != 0)
        return kIFFClientError;
    // When the routine fails, the inner context stays current.
    if (fCurrent->parent != nullptr) {
        int32_t err = ::CloseWGroup(fCurrent);
        if (err != kIFFOkay)
            return err;
        fCurrent = fCurrent->parent;
        return kIFFOkay;
    }
    // The document ends here. The toolbox streams cannot be shortened, so
    // the bytes of an older, longer document behind it would stay as
    // garbage: refused.
    int64_t end = int64_t(fStartingOffset) + fCurrent->position;
    // The end was worked out first because it needs the context. The document counts as closed
    // whichever result follows: with a start of 100 and a position of 40 the end is 140, so a
    // stream of 140 bytes gives kIFFOkay and one of 200 gives kIFFIOError.
    fCurrent = nullptr;
    fIsOpen = false;
    return fStream->GetSize() > end ? kIFFIOError : kIFFOkay;
}

// ---- reading ---------------------------------------------------------------

int32_t CIFF_File::ReadIFF()
{
    // This context lives on the stack, which is why fCurrent has to be cleared before the method
    // returns.
    _GroupContext context;
    int32_t result = OpenRIFF(&context);
    if (result == kIFFOkay) {
        result = GetF1ChunkHdr();
        // A handler that failed may have left inner contexts open: the
        // document ends here whatever they hold.
        ::CloseRGroup(&context);
        fCurrent = nullptr;
        fIsOpen = false;
    }
    // A positive result is a chunk id and not a status: a chunk was found where a group was
    // expected. Zero and negative results pass unchanged.
    return result > 0 ? kIFFNotIFF : result;
}

int32_t CIFF_File::OpenRIFF(_GroupContext* outContext)
{
    // Worked out in 64 bits, so a starting offset beyond the end gives a negative size, which the
    // test against 8 also catches.
    int64_t size = fStream->GetSize() - int64_t(fStartingOffset);
    IFF_InitFileContext(outContext, &fIO, 0);
    if (fStream->GetSize() <= 0 || fStream->SetPos(fStartingOffset) != ovak::VE_OK)
        return kIFFIOError;
    // Eight bytes are one chunk header, the id and the size.
    if (size < 8)
        return kIFFNotIFF;
    // Positions are 32-bit: a longer stream cannot be addressed.
    if (size > std::numeric_limits<int32_t>::max())
        return kIFFIOError;
    // The bound counts from the starting offset: a stream of 1000 bytes with a start of 200 gives
    // 800.
    outContext->bound = int32_t(size);
    _StartDocument(outContext);
    return kIFFOkay;
}

int32_t CIFF_File::GetChunkHdr()
{
    if (fCurrent == nullptr)
        return kIFFClientError;
    // What is left of the current chunk, its pad byte included. A chunk of 5 bytes occupies 6:
    // after 6 bytes done the rest is 0 and the next header may be read, while 7 would give -1,
    // more than the chunk holds. The error is then stored in chunkId as well as returned.
    int64_t skip = int64_t(fCurrent->chunkSize) + (fCurrent->chunkSize & 1) - fCurrent->bytesDone;
    if (skip < 0)
        return fCurrent->chunkId = kIFFClientError;
    return ::GetChunkHdr(fCurrent);
}

int32_t CIFF_File::GetF1ChunkHdr()
{
    if (fCurrent == nullptr)
        return kIFFClientError;
    // The test of GetChunkHdr is repeated here because the free routine is called directly, not
    // through that method.
    int64_t skip = int64_t(fCurrent->chunkSize) + (fCurrent->chunkSize & 1) - fCurrent->bytesDone;
    if (skip < 0)
        return fCurrent->chunkId = kIFFClientError;
    return ::GetF1ChunkHdr(fCurrent);
}

// The caller's context must outlive the group, since fCurrent points at it until CloseRGroup.
int32_t CIFF_File::OpenRGroup(_GroupContext* outContext)
{
    if (fCurrent == nullptr)
        return kIFFClientError;
    int32_t err = ::OpenRGroup(fCurrent, outContext);
    if (err == kIFFOkay)
        fCurrent = outContext;
    return err;
}

int32_t CIFF_File::CloseRGroup()
{
    // With nothing open this still succeeds, unlike the other calls, so a surplus close does no
    // harm.
    if (fCurrent == nullptr)
        return kIFFOkay;
    ::CloseRGroup(fCurrent);
    fCurrent = fCurrent->parent;
    if (fCurrent == nullptr)
        fIsOpen = false;
    return kIFFOkay;
}

int32_t CIFF_File::SkipGroup() { return kIFFOkay; }

int32_t CIFF_File::IFFReadBytes(void* outBuffer, int32_t inCount)
{
    return fCurrent != nullptr ? ::IFFReadBytes(fCurrent, outBuffer, inCount) : kIFFClientError;
}

int32_t CIFF_File::IFFReadWords(void* outBuffer, int32_t inByteCount)
{
    return fCurrent != nullptr ? ::IFFReadWords(fCurrent, outBuffer, inByteCount) : kIFFClientError;
}

int32_t CIFF_File::IFFReadLongs(void* outBuffer, int32_t inByteCount)
{
    return fCurrent != nullptr ? ::IFFReadLongs(fCurrent, outBuffer, inByteCount) : kIFFClientError;
}

// The text is cleared first and set only after the last read has succeeded, so every failure
// leaves it empty.
int32_t CIFF_File::IFFReadString(VString& outText)
{
    outText.Clear();
    int32_t head[2] = {};
    int32_t err = IFFReadLongs(head, 8);
    if (err != kIFFOkay)
        return err;
    int32_t bytes = head[0];
    int32_t charSize = head[1];
    // An empty text ends here, whatever its character size says.
    if (bytes == 0)
        return kIFFOkay;
    // The count is checked against the chunk before anything is allocated.
    if (bytes < 0 || bytes > fCurrent->Remaining())
        return kIFFShortChunk;
    // Room for 128 units. It holds short texts and also serves as scratch space for bytes that are
    // dropped.
    uint16_t local[kStringBufferBytes / 2];
    // The bytes must still be consumed so that the next read in the chunk starts behind them: 600
    // bytes go in reads of 256, 256 and 88.
    if (charSize != 2) {
        // Another character size is not ours to read: the bytes are dropped.
        for (int32_t left = bytes; left > 0 && err == kIFFOkay; left -= kStringBufferBytes)
            err = IFFReadBytes(local, left < kStringBufferBytes ? left : kStringBufferBytes);
        return err;
    }
    std::vector<uint16_t> heap;
    uint16_t* units = local;
    // Only longer texts go to the heap: 257 bytes get 257 / 2 + 1 = 129 units, which is 258 bytes.
    if (bytes > kStringBufferBytes) {
        try {
            heap.resize(size_t(bytes) / 2 + 1);   // an odd left-over byte lands in the last unit
        } catch (const std::bad_alloc&) {
            return kIFFClientError;
        }
        units = heap.data();
    }
    // The routine takes a byte count, not a unit count. The text then gets only whole units: 7
    // bytes make 3 units and the last byte is ignored.
    err = IFFReadWords(units, bytes);
    if (err == kIFFOkay)
        outText = VString(reinterpret_cast<const ovak::UniChar*>(units), bytes / 2);
    return err;
}

int32_t CIFF_File::IFFReadMacPString(VString& outText, int32_t inMaxLength)
{
    return fCurrent != nullptr ? ::IFFReadMacPString(fCurrent, outText, inMaxLength) : kIFFClientError;
}

int32_t CIFF_File::IFFReadUTF8PString(VString& outText)
{
    return fCurrent != nullptr ? ::IFFReadUTF8PString(fCurrent, outText) : kIFFClientError;
}
