// The handle adapters: every resize goes through the handle service
// (sethsize, nouvhandle, effhandle, handletohandle), whose failures become
// the toolbox's error 100 (streams and BLOB values) or null results.
#include "values/VHandleAdapters.h"

#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

using ovak::VError;
using ovak::VSize;
using ovak::VE_OK;

namespace {

// Error 205 of the toolbox: a stream opened for reading without a handle.
constexpr VError kHandleStreamNoHandle = ovak::VE_STREAM_READ_ONLY;

// Handle sizes are int32_t, so 64-bit lengths are checked against this bound before they are
// narrowed.
constexpr int64_t kHandleMaxSize = std::numeric_limits<int32_t>::max();

// Canonical composition (NFC); the string is kept as it is when ICU refuses.
ovak::VString handle_Compose(const ovak::VString& inString)
{
    UErrorCode status = U_ZERO_ERROR;
    // The instance is a singleton owned by ICU and must not be deleted.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || inString.IsEmpty())
        return inString;
    // This constructor aliases the characters of inString without copying them, so inString must
    // outlive source. As an example of the composition, "e" followed by U+0301 comes back as the
    // single unit U+00E9.
    icu::UnicodeString source(false, reinterpret_cast<const char16_t*>(inString.GetCPointer()), inString.GetLength());
    icu::UnicodeString composed = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return inString;
    return ovak::VString(reinterpret_cast<const ovak::UniChar*>(composed.getBuffer()), composed.length());
}

}   // namespace

// ---------------------------------------------------------------- stream

VMacHandleStream::~VMacHandleStream() { effhandle(fHandle); }

// The sizes drop to zero with the pointer, so the destructor no longer disposes of the handle and
// the stream reports no bytes. Take the handle after a trimming close: before that it can still
// carry slack, for example 256 bytes allocated for 10 written.
char** VMacHandleStream::ForgetHandle()
{
    char** h = fHandle;
    fHandle = nullptr;
    fLogicalSize = fAllocatedSize = 0;
    return h;
}

VError VMacHandleStream::DoOpenReading()
{
    if (fHandle == nullptr)
        return ovak::vThrowError(kHandleStreamNoHandle);
    // The whole handle counts as data, which is why a writer has to trim its slack before the
    // handle is read again.
    fLogicalSize = fAllocatedSize = GetHandleSize(fHandle);
    return VE_OK;
}

VError VMacHandleStream::DoOpenWriting()
{
    // An existing handle keeps its bytes, and its full size becomes the logical size.
    if (fHandle != nullptr) {
        fLogicalSize = fAllocatedSize = GetHandleSize(fHandle);
        return VE_OK;
    }
    fHandle = nouvhandle(256, 0);
    if (fHandle == nullptr)
        return ovak::vThrowError(kHandleStreamNoHandle);
    // The new block is pure capacity: nothing has been written yet, so the logical size starts at
    // 0.
    fLogicalSize = 0;
    fAllocatedSize = 256;
    return VE_OK;
}

VError VMacHandleStream::DoCloseWriting(bool inTrim)
{
    if (!inTrim || fHandle == nullptr || fAllocatedSize == fLogicalSize)
        return VE_OK;
    // Cutting the block makes the handle's own size equal to the bytes written, the only length
    // that a later owner of the handle can see.
    if (sethsize(fHandle, int32_t(fLogicalSize)) != 0)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    fAllocatedSize = fLogicalSize;
    return VE_OK;
}

// Ensures capacity up to inEnd and leaves the logical size to the callers, which move it once
// growth has succeeded.
VError VMacHandleStream::_GrowFor(int64_t inEnd)
{
    if (inEnd <= fAllocatedSize)
        return VE_OK;
    if (fHandle == nullptr || inEnd > kHandleMaxSize)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    // Adds half again and rounds down to a multiple of 16 after adding 15, so that many small
    // writes do not each resize the handle. For inEnd = 300: 300 + 150 + 15 = 465, which becomes
    // 464. The sum is 64-bit and cannot overflow here.
    int64_t grown = (inEnd + inEnd / 2 + 15) & ~int64_t(15);
    // Near the limit the spare room is given up and the exact size is requested: 2,000,000,000
    // would grow to about 3,000,000,000, so it stays as it is.
    if (grown > kHandleMaxSize)
        grown = inEnd;
    if (sethsize(fHandle, int32_t(grown), 0) != 0)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    fAllocatedSize = grown;
    return VE_OK;
}

VError VMacHandleStream::DoPutData(const void* inBuffer, VSize inLength)
{
    int64_t pos = GetPos();
    // Checked before the cast, so a huge unsigned length cannot turn into a negative end.
    if (inLength > VSize(kHandleMaxSize))
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    int64_t end = pos + int64_t(inLength);
    if (VError err = _GrowFor(end); err != VE_OK)
        return err;
    // The block address is read from the handle only after growth, because a resize may move the
    // block.
    std::memcpy(*fHandle + pos, inBuffer, inLength);
    // Overwriting inside the data keeps the length: with 12 bytes held, 4 bytes at position 5
    // leave 12, while 10 bytes there make it 15.
    if (end > fLogicalSize)
        fLogicalSize = end;
    return VE_OK;
}

VError VMacHandleStream::DoGetData(void* outBuffer, VSize& ioCount)
{
    int64_t pos = GetPos();
    // A position at or past the end gives 0 instead of a negative count, which the unsigned
    // comparison below would take for a huge one.
    int64_t remaining = fLogicalSize > pos ? fLogicalSize - pos : 0;
    VError err = VE_OK;
    // A short read still delivers what there is: with 100 bytes held and position 90, a request
    // for 20 copies 10, sets ioCount to 10 and returns the end-of-stream error.
    if (uint64_t(remaining) < ioCount) {
        err = ovak::vThrowError(ovak::VE_STREAM_EOF);
        ioCount = VSize(remaining);
    }
    if (ioCount > 0)
        std::memcpy(outBuffer, *fHandle + pos, ioCount);
    return err;
}

VError VMacHandleStream::DoSetPos(int64_t inPos)
{
    // A writer may move past the capacity, so the handle grows first and the position is refused
    // if that fails.
    if (IsWriting() && inPos > fAllocatedSize) {
        if (VError err = _GrowFor(inPos); err != VE_OK)
            return err;
    }
    if (inPos > fLogicalSize)
        fLogicalSize = inPos;
    return VE_OK;
}

VError VMacHandleStream::DoSetSize(int64_t inSize)
{
    // The range tests come before the resize, so the cast to int32_t cannot change the value.
    if (fHandle == nullptr || inSize < 0 || inSize > kHandleMaxSize || sethsize(fHandle, int32_t(inSize), 0) != 0)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    // Both sizes become equal: an explicit size leaves no slack, and the next write past it grows
    // the handle again.
    fLogicalSize = fAllocatedSize = inSize;
    return VE_OK;
}

// ---------------------------------------------------------------- BLOB value

VBlobWithMacHandle::VBlobWithMacHandle(char** inHandle) : fHandle(inHandle) {}

VBlobWithMacHandle::VBlobWithMacHandle(const VBlobWithMacHandle& inOther) : ovak::VBlob(inOther), fHandle(nullptr)
{
    // Each value owns its own handle, so the bytes are duplicated; when that fails the copy has no
    // handle and its size reads as 0.
    if (handletohandle(inOther.fHandle, &fHandle) != 0)
        fHandle = nullptr;
}

VBlobWithMacHandle::~VBlobWithMacHandle() { effhandle(fHandle); }

void VBlobWithMacHandle::FromValueSameKind(const ovak::VValueSingle& inValue)
{
    // Only a value of this same class has a handle to duplicate; other kinds go through the base
    // class.
    const auto* other = dynamic_cast<const VBlobWithMacHandle*>(&inValue);
    if (other == nullptr) {
        ovak::VBlob::FromValueSameKind(inValue);
        return;
    }
    // Must precede the disposal below, which would otherwise destroy the source's own bytes.
    if (other == this)
        return;
    effhandle(&fHandle);
    if (handletohandle(other->fHandle, &fHandle) != 0) {
        fHandle = nullptr;
        ovak::vThrowError(ovak::VE_MEMORY_FULL);
        return;
    }
    ovak::VValueSingle::SetNull(other->IsNull());
}

const void* VBlobWithMacHandle::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    // The old bytes go first, so a load that fails does not bring the previous value back.
    effhandle(&fHandle);
    if (inPtr == nullptr || (inMax != 0 && inMax < 4))
        return nullptr;
    int32_t length = 0;
    // Copied bytewise because inPtr need not be aligned for a 32-bit read.
    std::memcpy(&length, inPtr, 4);
    const char* data = static_cast<const char*>(inPtr) + 4;
    if (length <= 0)
        return data;
    // An inMax of 0 means no bound. The subtraction cannot wrap, since bounds of 1 to 3 were
    // refused above. With inMax = 10 a length of 6 is accepted and 7 is refused.
    if (inMax != 0 && inMax - 4 < VSize(length)) {
        ovak::vThrowError(ovak::VE_STREAM_BAD_DATA);
        return nullptr;
    }
    if (PutData(data, VSize(length), 0) != VE_OK)
        return nullptr;
    // Returns the address just after the value, so that consecutive values can be read in turn: a
    // length of 5 gives inPtr + 9.
    return data + length;
}

void* VBlobWithMacHandle::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    int32_t size = int32_t(GetSize());
    // Room is checked for the length and the bytes together before anything is written: 5 bytes
    // need 9.
    if (ioPtr == nullptr || (inMax != 0 && inMax < VSize(size) + 4))
        return nullptr;
    std::memcpy(ioPtr, &size, 4);
    char* data = static_cast<char*>(ioPtr) + 4;
    if (size > 0)
        std::memcpy(data, *fHandle, size_t(size));
    return data + size;
}

VError VBlobWithMacHandle::ReadFromStream(ovak::VStream* ioStream, uint32_t)
{
    effhandle(&fHandle);
    if (ioStream == nullptr)
        return ovak::vThrowError(ovak::VE_INVALID_PARAMETER);
    int32_t length = ioStream->GetLong();   // swapped by the stream when it swaps
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    // An empty value has no bytes after its length, so success is returned without allocating a
    // handle.
    if (length <= 0)
        return VE_OK;
    // A length that the stream cannot hold is refused before allocating it.
    if (ioStream->GetRemaining() < length)
        return ioStream->SetError(ovak::VE_STREAM_BAD_DATA);
    fHandle = nouvhandle(length);
    if (fHandle == nullptr)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    return ioStream->GetData(*fHandle, VSize(length));
}

VError VBlobWithMacHandle::WriteToStream(ovak::VStream* ioStream, uint32_t) const
{
    if (ioStream == nullptr)
        return ovak::vThrowError(ovak::VE_INVALID_PARAMETER);
    // The length is written even when it is 0, since ReadFromStream expects one for every value.
    int32_t size = int32_t(GetSize());
    VError err = ioStream->PutLong(size);
    if (err == VE_OK && size > 0)
        err = ioStream->PutData(*fHandle, VSize(size));
    return err;
}

ovak::VValueSingle* VBlobWithMacHandle::Clone() const
{
    return new (std::nothrow) VBlobWithMacHandle(*this);
}

const ovak::VValueInfo* VBlobWithMacHandle::GetValueInfo() const { return ovak::VValueInfo::Get(ovak::VK_BLOB); }

// The handle's own size is the only record of the length; unlike the stream, this class keeps no
// spare capacity.
VSize VBlobWithMacHandle::GetSize() const { return fHandle != nullptr ? VSize(GetHandleSize(fHandle)) : 0; }

VError VBlobWithMacHandle::SetSize(VSize inNewSize)
{
    if (inNewSize > VSize(kHandleMaxSize))
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    if (fHandle != nullptr) {
        if (sethsize(fHandle, int32_t(inNewSize), 0) != 0)
            return ovak::vThrowError(ovak::VE_MEMORY_FULL);
        return VE_OK;
    }
    // Size 0 without a handle needs no allocation.
    if (inNewSize == 0)
        return VE_OK;
    fHandle = nouvhandle(int32_t(inNewSize), 0);
    if (fHandle == nullptr)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    return VE_OK;
}

VError VBlobWithMacHandle::GetData(void* outData, VSize inSize, VSize inOffset, VSize* outCopied) const
{
    VSize size = GetSize();
    // The offset is tested first so that the unsigned subtraction cannot wrap. With 10 bytes held,
    // 5 requested at offset 8 copy 2 and end in the error below.
    VSize n = inOffset < size ? std::min(inSize, size - inOffset) : 0;
    if (n > 0)
        std::memcpy(outData, *fHandle + inOffset, n);
    if (outCopied != nullptr)
        *outCopied = n;
    if (n == inSize)
        return VE_OK;
    return ovak::vThrowError(ovak::VE_STREAM_EOF);
}

VError VBlobWithMacHandle::PutData(const void* inData, VSize inSize, VSize inOffset)
{
    // Written as a subtraction, so that offset plus size is never formed when it could wrap.
    if (inOffset > VSize(kHandleMaxSize) || inSize > VSize(kHandleMaxSize) - inOffset)
        return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    VSize end = inOffset + inSize;
    if (fHandle != nullptr) {
        // Only grows: with 10 bytes held, 4 bytes at offset 2 leave the size at 10, and at offset
        // 8 make it 12.
        if (VSize(GetHandleSize(fHandle)) < end && sethsize(fHandle, int32_t(end), 0) != 0)
            return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    } else {
        fHandle = nouvhandle(int32_t(end), 0);
        if (fHandle == nullptr)
            return ovak::vThrowError(ovak::VE_MEMORY_FULL);
    }
    if (inSize > 0)
        std::memcpy(*fHandle + inOffset, inData, inSize);
    // Stored bytes make the value non-null, even when inSize is 0.
    ovak::VValueSingle::SetNull(false);
    return VE_OK;
}

// ---------------------------------------------------------------- allocator

char** VMacHandleAllocator::Allocate(int32_t inSize)
{
    char** h = nouvhandle(inSize);
    // Only handles really obtained are counted, so that each Free balances one success.
    if (h != nullptr)
        fCount++;
    return h;
}

char** VMacHandleAllocator::AllocateFromBuffer(const void* inSource, int32_t inSize)
{
    char** h = Allocate(inSize);
    if (h != nullptr && inSize > 0 && inSource != nullptr)
        std::memcpy(*h, inSource, size_t(inSize));
    return h;
}

char** VMacHandleAllocator::Duplicate(char** inHandle)
{
    char** copy = nullptr;
    if (handletohandle(inHandle, &copy) != 0 || copy == nullptr)
        return nullptr;
    fCount++;
    return copy;
}

void VMacHandleAllocator::Free(char** inHandle)
{
    // A null handle was never counted, so it must not lower the count.
    if (inHandle == nullptr)
        return;
    effhandle(inHandle);
    fCount--;
}

bool VMacHandleAllocator::SetSize(char** inHandle, int32_t inSize)
{
    return inHandle != nullptr && sethsize(inHandle, inSize) == 0;
}

int32_t VMacHandleAllocator::GetSize(char** inHandle) { return GetHandleSize(inHandle); }

void VMacHandleAllocator::Lock(char** inHandle)
{
    if (inHandle != nullptr)
        MacHandle_Lock(inHandle);
}

void VMacHandleAllocator::Unlock(char** inHandle)
{
    if (inHandle != nullptr)
        MacHandle_Unlock(inHandle);
}

bool VMacHandleAllocator::CheckBlock(char** inHandle) { return inHandle != nullptr; }

ovak::VMemoryBuffer<>* VMacHandleAllocator::ToMemoryBuffer(char** inHandle)
{
    if (inHandle == nullptr)
        return nullptr;
    auto* buffer = new (std::nothrow) ovak::VMemoryBuffer<>();
    if (buffer == nullptr)
        return nullptr;
    // Locked so that the block stays in place while the buffer is allocated and filled; it is
    // unlocked before either return.
    MacHandle_Lock(inHandle);
    VSize size = VSize(GetHandleSize(inHandle));
    bool ok = buffer->SetSize(size);
    if (ok && size > 0)
        std::memcpy(buffer->GetDataPtr(), *inHandle, size);
    MacHandle_Unlock(inHandle);
    if (!ok) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

void* VMacHandleAllocator::ToVPtr(char** inHandle, int32_t& outSize)
{
    if (inHandle == nullptr)
        return nullptr;
    MacHandle_Lock(inHandle);
    outSize = GetHandleSize(inHandle);
    // At least one byte is requested, so for a non-null handle a null result means failure and not
    // emptiness. The block comes from malloc and is released with free.
    void* block = std::malloc(outSize > 0 ? size_t(outSize) : 1);
    if (block != nullptr && outSize > 0)
        std::memcpy(block, *inHandle, size_t(outSize));
    MacHandle_Unlock(inHandle);
    return block;
}

bool VMacHandleAllocator::IsLocked(char**) { return false; }

int16_t VMacHandleAllocator::MemError() { return erreure; }

// ---------------------------------------------------------------- string or BLOB

VStringOrBlob::~VStringOrBlob() { Clear(); }

void VStringOrBlob::Clear()
{
    fString.Clear();
    effhandle(&fBlob);
    fIsBlob = false;
}

void VStringOrBlob::GetString(ovak::VString& outString) const
{
    // While a BLOB is held, outString keeps its former content.
    if (!fIsBlob)
        outString = fString;
}

void VStringOrBlob::SetString(const ovak::VString& inString)
{
    Clear();
    fString = handle_Compose(inString);
}

void VStringOrBlob::AppendString(const ovak::VString& inString)
{
    // Appending to a BLOB discards it and starts a new string.
    if (fIsBlob)
        Clear();
    fString += handle_Compose(inString);
}

void VStringOrBlob::GetBlob(char**& outHandle) const
{
    if (fIsBlob)
        outHandle = fBlob;
}

void VStringOrBlob::SetBlob(char** inHandle)
{
    // A null handle, or one without a block, leaves the current content in place.
    if (inHandle == nullptr || *inHandle == nullptr)
        return;
    Clear();
    char** copy = nullptr;
    // The caller keeps its handle, as the holder stores a duplicate. If duplication fails, the
    // holder stays the empty string that Clear left.
    if (handletohandle(inHandle, &copy) == 0 && copy != nullptr) {
        fBlob = copy;
        fIsBlob = true;
    }
}

void VStringOrBlob::GrabBlob(char**& ioHandle)
{
    effhandle(&ioHandle);
    if (!fIsBlob)
        return;
    char** copy = nullptr;
    if (handletohandle(fBlob, &copy) == 0)
        ioHandle = copy;
    Clear();
}

// ---------------------------------------------------------------- Base64

namespace {

// Shared frame of both directions: the coder fills a buffer, because the result's length is known
// only afterwards, and the buffer is then copied into a handle of exactly that size.
template <typename Coder>
char** handle_Base64(char** inHandle, Coder inCoder)
{
    int32_t size = GetHandleSize(inHandle);
    if (inHandle == nullptr || size == 0)
        return nouvhandle(0);
    ovak::VMemoryBuffer<> buffer;
    if (!inCoder(*inHandle, VSize(size), buffer) || buffer.GetDataSize() > VSize(kHandleMaxSize))
        return nullptr;
    char** out = nouvhandle(int32_t(buffer.GetDataSize()));
    if (out != nullptr && buffer.GetDataSize() > 0)
        std::memcpy(*out, buffer.GetDataPtr(), buffer.GetDataSize());
    return out;
}

}   // namespace

char** Base64Encode(char** inHandle, bool)
{
    return handle_Base64(inHandle, [](const void* p, VSize n, ovak::VMemoryBuffer<>& out) {
        return ovak::Base64Coder::Encode(p, n, out, 0);
    });
}

char** Base64Decode(char** inHandle)
{
    return handle_Base64(inHandle, [](const void* p, VSize n, ovak::VMemoryBuffer<>& out) {
        return ovak::Base64Coder::Decode(p, n, out, 0);
    });
}

// ---------------------------------------------------------------- cleared objects

void* VObjectCleared::operator new(std::size_t inSize)
{
    // Failure throws, so the block is not null when it is cleared. Constructors run after the
    // clearing and may overwrite the zeros. Array new does not come through here.
    void* block = ::operator new(inSize);
    std::memset(block, 0, inSize);
    return block;
}

void VObjectCleared::operator delete(void* inBlock) noexcept { ::operator delete(inBlock); }
