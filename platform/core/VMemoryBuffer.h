// The toolbox's growable byte buffer: data, length and capacity, grown in
// steps of half of what is needed (at most a fixed step), rounded to a
// granularity. The memory streams keep their bytes in one. Allocation goes
// through a memory manager object so that tests can make it fail.
#pragma once

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/core/VTypes.h"

namespace ovak {

namespace detail {

// The memory manager behind memory buffers: plain malloc/realloc/free by
// default. A test derives from it to refuse allocations. The tag names the
// allocation's owner in leak traces ("memb" for buffers); it is not kept.
// Thread rule: the default manager is stateless and may be used by any task.
class VMemBufferMgr {
public:
    virtual ~VMemBufferMgr() = default;
    virtual void* Malloc(VSize inSize, OsType inTag) { return std::malloc(inSize); }
    virtual void* Realloc(void* inData, VSize inSize, OsType inTag) { return std::realloc(inData, inSize); }
    virtual void Free(void* inData) { std::free(inData); }

    static VMemBufferMgr* GetDefault()
    {
        static VMemBufferMgr sDefault;
        return &sDefault;
    }
};

}  // namespace detail

// Template arguments: granularity of the capacity, growth divisor (a step
// adds needed / divisor) and the largest growth step, all in bytes.
// Thread rule: a buffer belongs to one task at a time.
template <VSize kGranularity = 1024ul, VSize kDivisor = 2ul, VSize kMaxGrowth = 1048576ul>
class VMemoryBuffer {
public:
    static constexpr OsType kTag = FourCC("memb");

    explicit VMemoryBuffer(detail::VMemBufferMgr* inMgr = nullptr)
        : fMemMgr(inMgr != nullptr ? inMgr : detail::VMemBufferMgr::GetDefault())
    {
    }
    VMemoryBuffer(const VMemoryBuffer&) = delete;
    VMemoryBuffer& operator=(const VMemoryBuffer&) = delete;
    VMemoryBuffer(VMemoryBuffer&& inOther) noexcept : VMemoryBuffer(inOther.fMemMgr) { Swap(inOther); }
    VMemoryBuffer& operator=(VMemoryBuffer&& inOther) noexcept
    {
        if (this != &inOther) {
            Clear();
            Swap(inOther);
        }
        return *this;
    }
    virtual ~VMemoryBuffer()
    {
        if (fData != nullptr)
            fMemMgr->Free(fData);
    }

    void* GetDataPtr() const { return fData; }
    VSize GetDataSize() const { return fDataSize; }
    VSize GetAllocatedSize() const { return fAllocatedSize; }
    bool IsEmpty() const { return fDataSize == 0; }
    detail::VMemBufferMgr* GetMemMgr() const { return fMemMgr; }

    // Appends bytes; false (nothing changed) when the buffer cannot grow.
    [[nodiscard]] bool AddData(const void* inData, VSize inLength)
    {
        if (inLength > std::numeric_limits<VSize>::max() - fDataSize)
            return false;
        if (fAllocatedSize < inLength + fDataSize) {
            if (!_EnlargeAmortized(fDataSize + inLength))
                return false;
        }
        if (inLength > 0 && inData != nullptr)
            std::memcpy(static_cast<char*>(fData) + fDataSize, inData, inLength);
        fDataSize += inLength;
        return true;
    }

    // Writes bytes at an offset, growing the data when they reach past its
    // end; a gap between the end and the offset is zero-filled.
    [[nodiscard]] bool PutDataAt(VSize inOffset, const void* inData, VSize inLength)
    {
        if (inOffset > std::numeric_limits<VSize>::max() - inLength)
            return false;
        VSize end = inOffset + inLength;
        if (end > fAllocatedSize && !_EnlargeAmortized(end))
            return false;
        if (inOffset > fDataSize)
            std::memset(static_cast<char*>(fData) + fDataSize, 0, inOffset - fDataSize);
        if (inLength > 0 && inData != nullptr)
            std::memcpy(static_cast<char*>(fData) + inOffset, inData, inLength);
        if (end > fDataSize)
            fDataSize = end;
        return true;
    }

    // Sets the data length; new bytes are zero. False when it cannot grow.
    [[nodiscard]] bool SetSize(VSize inSize)
    {
        if (inSize > fAllocatedSize && !_EnlargeAmortized(inSize))
            return false;
        if (inSize > fDataSize)
            std::memset(static_cast<char*>(fData) + fDataSize, 0, inSize - fDataSize);
        fDataSize = inSize;
        return true;
    }

    // Frees the block and empties the buffer.
    void Clear()
    {
        if (fData != nullptr)
            fMemMgr->Free(fData);
        fData = nullptr;
        fDataSize = 0;
        fAllocatedSize = 0;
    }

    void Swap(VMemoryBuffer& ioOther) noexcept
    {
        std::swap(fMemMgr, ioOther.fMemMgr);
        std::swap(fData, ioOther.fData);
        std::swap(fDataSize, ioOther.fDataSize);
        std::swap(fAllocatedSize, ioOther.fAllocatedSize);
    }

    // Grows the capacity to hold inNeeded bytes plus a share of it for later
    // growth (at most kMaxGrowth), rounded up to the granularity; falls back
    // to exactly inNeeded. The data length does not change.
    [[nodiscard]] bool _EnlargeAmortized(VSize inNeeded)
    {
        VSize growth = inNeeded / kDivisor;
        if (growth > kMaxGrowth)
            growth = kMaxGrowth;
        constexpr VSize kMax = std::numeric_limits<VSize>::max();
        if (inNeeded <= kMax - growth - kGranularity) {
            VSize wanted = inNeeded + growth;
            wanted = (wanted + kGranularity - 1) / kGranularity * kGranularity;
            if (_Enlarge(wanted))
                return true;
        }
        return _Enlarge(inNeeded);
    }

    // Reallocates (or allocates) to exactly inNeeded bytes of capacity.
    // A smaller capacity cuts the data length so that it never passes the block.
    [[nodiscard]] bool _Enlarge(VSize inNeeded)
    {
        if (inNeeded == 0) {
            Clear();
            return true;
        }
        void* block = (fData == nullptr) ? fMemMgr->Malloc(inNeeded, kTag) : fMemMgr->Realloc(fData, inNeeded, kTag);
        if (block == nullptr)
            return false;
        fData = block;
        fAllocatedSize = inNeeded;
        if (fDataSize > inNeeded)
            fDataSize = inNeeded;
        return true;
    }

    // Allocates a fresh block of inSize bytes, all counted as data. It does
    // not free a block already held: callers use it on an empty buffer.
    [[nodiscard]] bool _Allocate(VSize inSize)
    {
        assert(fData == nullptr && "_Allocate on a buffer that holds a block");
        fData = nullptr;
        fDataSize = 0;
        fAllocatedSize = 0;
        if (inSize == 0)
            return true;
        void* block = fMemMgr->Malloc(inSize, kTag);
        if (block == nullptr)
            return false;
        fData = block;
        fDataSize = inSize;
        fAllocatedSize = inSize;
        return true;
    }

    // Sets the capacity to inSize: 0 frees the block, no block allocates as
    // _Allocate, otherwise the block is reallocated and the data cut to fit.
    [[nodiscard]] bool _Reallocate(VSize inSize)
    {
        if (inSize == fAllocatedSize)
            return true;
        if (inSize == 0) {
            Clear();
            return true;
        }
        if (fData == nullptr)
            return _Allocate(inSize);
        void* block = fMemMgr->Realloc(fData, inSize, kTag);
        if (block == nullptr)
            return false;
        fData = block;
        fAllocatedSize = inSize;
        if (fDataSize > inSize)
            fDataSize = inSize;
        return true;
    }

private:
    detail::VMemBufferMgr* fMemMgr;
    void* fData = nullptr;
    VSize fDataSize = 0;
    VSize fAllocatedSize = 0;
};

}  // namespace ovak
