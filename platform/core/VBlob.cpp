// VBlob's shared members (comparison, the bounded memory form) and
// VBlobWithPtr, the BLOB kept in memory, with the kind-11 type information.
#include "platform/core/VBlob.h"

#include <cstring>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

// Kind 11: a native 32-bit size, then that many bytes.
class VBlobInfo final : public VValueInfo {
public:
    VBlobInfo() : VValueInfo(VK_BLOB) {}
    VValueSingle* Generate() const override { return new VBlobWithPtr(); }
    // The size the data claims (4 when even the size field is cut off), so
    // that a caller comparing it with inMax sees the truncation.
    VSize GetSizeOfValueDataPtr(const void* inPtr, VSize inMax = 0) const override
    {
        // An inMax of 0 means that the caller gives no bound, here and in the other memory-form
        // methods. A null pointer gets the same answer as a cut-off size field.
        if (inPtr == nullptr || (inMax != 0 && inMax < 4))
            return 4;
        uint32_t size;
        // Copied rather than read through a cast pointer, since inPtr need not be aligned for a
        // 32-bit load. A size field of 10 gives 14 in all.
        std::memcpy(&size, inPtr, 4);
        return 4 + VSize(size);
    }
    // Only the size field has a byte order. The bytes after it are opaque and stay as they are, so
    // the data length plays no part here.
    void ByteSwapPtr(void* ioPtr, VSize inMax, bool) const override
    {
        if (ioPtr != nullptr && (inMax == 0 || inMax >= 4))
            detail::vSwapBytes(ioPtr, 4);
    }
};

const VBlobInfo sBlobInfo;

}  // namespace

// Making the value null also drops its bytes, while SetNull(false) leaves the contents alone. The
// base class is named in the call because a plain SetNull would come back to this override.
void VBlob::SetNull(bool inNull)
{
    if (inNull)
        (void)SetSize(0);   // shrinking cannot fail
    VValueSingle::SetNull(inNull);
}

void VBlob::Clear()
{
    (void)SetSize(0);
    // A cleared BLOB is empty but not null, unlike one that went through SetNull(true).
    VValueSingle::SetNull(false);
}

// The argument must be a VBlob, as the cast is unchecked. The source is read whole into a
// temporary first, so a failed allocation or read leaves this value as it was. Going through
// GetData and PutData lets the two sides have different storage classes.
void VBlob::FromValueSameKind(const VValueSingle& inValue)
{
    const auto& other = static_cast<const VBlob&>(inValue);
    if (&other == this)
        return;
    VSize size = other.GetSize();
    std::vector<uint8_t> copy;
    try {
        copy.resize(size);
    } catch (const std::bad_alloc&) {
        vThrowError(VE_MEMORY_FULL);
        return;
    }
    if (other.GetData(copy.data(), size, 0) != VE_OK)
        return;
    if (SetSize(size) != VE_OK || PutData(copy.data(), size, 0) != VE_OK)
        return;
    // Copied last, because PutData may clear the null flag: VBlobWithPtr does so for a non-empty
    // write.
    VValueSingle::SetNull(other.IsNull());
}

// The order is that of unsigned bytes, and size decides only when one BLOB is a prefix of the
// other: {1,2} is smaller than {1,2,0}, but {2} is bigger than {1,9}. A failed read on either side
// gives CR_UNRELEVANT.
CompareResult VBlob::CompareToSameKind(const VValueSingle& inValue, bool) const
{
    const auto& other = static_cast<const VBlob&>(inValue);
    VSize a = GetSize(), b = other.GetSize();
    // Compare in chunks so that no copy of either BLOB is needed.
    uint8_t bufA[512], bufB[512];
    VSize common = a < b ? a : b;
    for (VSize off = 0; off < common;) {
        VSize n = common - off < sizeof bufA ? common - off : sizeof bufA;
        if (GetData(bufA, n, off) != VE_OK || other.GetData(bufB, n, off) != VE_OK)
            return CR_UNRELEVANT;
        int c = std::memcmp(bufA, bufB, n);
        if (c != 0)
            return c < 0 ? CR_SMALLER : CR_BIGGER;
        off += n;
    }
    return a < b ? CR_SMALLER : (a > b ? CR_BIGGER : CR_EQUAL);
}

void VBlob::GetString(VString& outString) const { outString.Clear(); }

// Equal BLOBs have equal sizes and so equal hashes, which is what a hash needs. Different BLOBs of
// one size collide, and no byte is read.
uint32_t VBlob::GetHashValue() const { return uint32_t(GetSize()); }

// Returns the position just past the written bytes, so a caller can append the next value there.
// inMax counts the size field too: 10 bytes need an inMax of at least 14, or 0.
void* VBlob::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    VSize size = GetSize();
    if (ioPtr == nullptr || size > kMaxSize || (inMax != 0 && inMax < 4 + size)) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    uint32_t size32 = uint32_t(size);
    std::memcpy(ioPtr, &size32, 4);
    uint8_t* data = static_cast<uint8_t*>(ioPtr) + 4;
    if (size != 0 && GetData(data, size, 0) != VE_OK)
        return nullptr;
    return data + size;
}

const void* VBlob::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < 4)) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    uint32_t size32;
    std::memcpy(&size32, inPtr, 4);
    VSize size = size32;
    // The subtraction cannot wrap, since a non-zero inMax is at least 4 by now. With inMax 12 and
    // a claimed size of 10, 8 is less than 10 and the data is refused before this value changes.
    if (inMax != 0 && inMax - 4 < size) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    const uint8_t* data = static_cast<const uint8_t*>(inPtr) + 4;
    // SetSize comes first so that a longer old block leaves no tail behind the loaded bytes.
    if (SetSize(size) != VE_OK || (size != 0 && PutData(data, size, 0) != VE_OK))
        return nullptr;
    // Needed for an empty BLOB, where PutData is skipped and nothing else would end the null
    // state.
    VValueSingle::SetNull(false);
    return data + size;
}

namespace {
constexpr VSize kStreamChunk = 64 * 1024;
}

VError VBlob::WriteToStream(VStream* ioStream, uint32_t) const
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    VSize size = GetSize();
    if (size > kMaxSize)
        return ioStream->SetError(VE_STREAM_CANNOT_WRITE);
    // An error here is not returned at once: the loop below tests err before its first pass, and
    // the last line returns it.
    VError err = ioStream->Put<uint32_t>(uint32_t(size));
    std::vector<uint8_t> chunk;
    try {
        chunk.resize(size < kStreamChunk ? size : kStreamChunk);
    } catch (const std::bad_alloc&) {
        return ioStream->SetError(vThrowError(VE_MEMORY_FULL));
    }
    for (VSize off = 0; err == VE_OK && off < size;) {
        VSize n = size - off < chunk.size() ? size - off : chunk.size();
        if (GetData(chunk.data(), n, off) != VE_OK)
            return ioStream->SetError(VE_STREAM_CANNOT_WRITE);
        err = ioStream->PutData(chunk.data(), n);
        off += n;
    }
    return err;
}

VError VBlob::ReadFromStream(VStream* ioStream, uint32_t)
{
    if (ioStream == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    uint32_t size32 = 0;
    VError err = ioStream->Get(&size32);
    if (err != VE_OK)
        return err;
    VSize size = size32;
    // A size beyond what the stream holds is refused before anything is
    // allocated for it.
    if (int64_t(size) > ioStream->GetRemaining())
        return ioStream->SetError(VE_STREAM_BAD_DATA);
    std::vector<uint8_t> chunk;
    try {
        chunk.resize(size < kStreamChunk ? size : kStreamChunk);
    } catch (const std::bad_alloc&) {
        return ioStream->SetError(vThrowError(VE_MEMORY_FULL));
    }
    // The full size is set before the loop, so the PutData calls fill existing space instead of
    // growing the block chunk by chunk. From here on, a failure empties the BLOB rather than
    // leaving it half read.
    if (SetSize(size) != VE_OK)
        return ioStream->SetError(VE_MEMORY_FULL);
    for (VSize off = 0; off < size;) {
        VSize n = size - off < chunk.size() ? size - off : chunk.size();
        VSize count = 0;
        err = ioStream->GetData(chunk.data(), n, &count);
        // A short read without an error still means that the stream ended early.
        if (err == VE_OK && count != n)
            err = ioStream->SetError(VE_STREAM_EOF);
        if (err != VE_OK) {
            (void)SetSize(0);
            return err;
        }
        if (PutData(chunk.data(), n, off) != VE_OK) {
            (void)SetSize(0);
            return ioStream->SetError(VE_MEMORY_FULL);
        }
        off += n;
    }
    VValueSingle::SetNull(false);
    return VE_OK;
}

VBlobWithPtr::VBlobWithPtr(const void* inData, VSize inSize)
{
    if (inSize != 0 && inData != nullptr)
        (void)PutData(inData, inSize, 0);
}

const VValueInfo* VBlobWithPtr::GetValueInfo() const { return &sBlobInfo; }

VValueSingle* VBlobWithPtr::Clone() const { return new VBlobWithPtr(*this); }

VError VBlobWithPtr::SetSize(VSize inNewSize)
{
    if (inNewSize > kMaxSize)
        return vThrowError(VE_INVALID_PARAMETER);
    try {
        fData.resize(inNewSize);
        // Memory is given back only when less than half of it stays in use: with a capacity of
        // 1000, a new size of 400 asks for the shrink and 600 keeps the spare room for later
        // growth.
        if (inNewSize < fData.capacity() / 2)
            fData.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        return vThrowError(VE_MEMORY_FULL);
    }
    return VE_OK;
}

VError VBlobWithPtr::GetData(void* outData, VSize inSize, VSize inOffset, VSize* outCopied) const
{
    VSize size = fData.size();
    // An offset at or past the end gives 0 instead of a wrapped difference. For a 10-byte BLOB,
    // offset 8 and size 5, avail is 2: with outCopied the 2 bytes are copied, without it the call
    // fails.
    VSize avail = inOffset < size ? size - inOffset : 0;
    VSize n = inSize < avail ? inSize : avail;
    if (outCopied != nullptr) {
        *outCopied = 0;
    } else if (n < inSize) {
        return vThrowError(VE_STREAM_EOF);
    }
    if (n != 0) {
        if (outData == nullptr)
            return vThrowError(VE_INVALID_PARAMETER);
        std::memcpy(outData, fData.data() + inOffset, n);
    }
    if (outCopied != nullptr)
        *outCopied = n;
    return VE_OK;
}

VError VBlobWithPtr::PutData(const void* inData, VSize inSize, VSize inOffset)
{
    // An empty write changes nothing: it neither grows the block to inOffset nor clears the null
    // flag.
    if (inSize == 0)
        return VE_OK;
    if (inData == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    VSize end;
    // The sum is checked for wrapping before it is compared, otherwise a huge offset could come
    // out as a small end.
    if (__builtin_add_overflow(inOffset, inSize, &end) || end > kMaxSize)
        return vThrowError(VE_INVALID_PARAMETER);
    if (end > fData.size()) {
        try {
            fData.resize(end);
        } catch (const std::bad_alloc&) {
            return vThrowError(VE_MEMORY_FULL);
        }
    }
    std::memmove(fData.data() + inOffset, inData, inSize);
    VValueSingle::SetNull(false);
    return VE_OK;
}

}  // namespace ovak
