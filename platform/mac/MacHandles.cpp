// Relocatable handles over malloc: the handle is the address of the first
// field of a master block (the data pointer), so *handle is the data and the
// block itself keeps the size and lock count next to it, read by callers
// only through the inline accessors of the header.
#include "platform/mac/MacHandles.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using machandles_detail::BlockOf;
using machandles_detail::kMasterMagic;
using MacMasterBlock = machandles_detail::MasterBlock;

std::atomic<int64_t> sLiveCount{0};

bool ShouldFail()
{
    if (machandles_detail::tFailCount <= 0)
        return false;
    --machandles_detail::tFailCount;
    return true;
}

// Data blocks are never of size 0 so that *handle is always a valid address.
char* AllocData(int32_t inSize) { return static_cast<char*>(std::malloc(inSize > 0 ? size_t(inSize) : 1)); }

char** NewHandleImpl(int32_t inSize)
{
    if (inSize < 0 || ShouldFail()) {
        erreure = kMacMemFullErr;
        return nullptr;
    }
    MacMasterBlock* block = static_cast<MacMasterBlock*>(std::malloc(sizeof(MacMasterBlock)));
    char* data = block != nullptr ? AllocData(inSize) : nullptr;
    if (data == nullptr) {
        std::free(block);
        erreure = kMacMemFullErr;
        return nullptr;
    }
    block->fData = data;
    block->fSize = inSize;
    block->fCapacity = inSize > 0 ? inSize : 1;
    block->fLock = 0;
    block->fMagic = kMasterMagic;
    sLiveCount.fetch_add(1, std::memory_order_relaxed);
    erreure = 0;
    return &block->fData;
}

}   // namespace

int16_t machandles_detail::Resize(char** ioHandle, int32_t inSize, bool inFill, uint8_t inFillByte)
{
    if (ioHandle == nullptr || inSize < 0) {
        erreure = kMacMemFullErr;
        return erreure;
    }
    MacMasterBlock* block = BlockOf(ioHandle);
    if (inSize > block->fSize && ShouldFail()) {
        erreure = kMacMemFullErr;
        return erreure;
    }
    // Growth past the allocation takes half as much again as was allocated
    // (appends cost amortised constant time); a handle shrunk to less than
    // a quarter of its allocation gives the rest back.
    int32_t capacity = block->fCapacity;
    if (inSize > capacity) {
        const int64_t grown = int64_t(capacity) + capacity / 2;
        capacity = grown > inSize ? int32_t(grown < INT32_MAX ? grown : INT32_MAX) : inSize;
    } else if (inSize < capacity / 4) {
        capacity = inSize > 0 ? inSize : 1;
    }
    char* data = block->fData;
    if (capacity != block->fCapacity) {
        data = static_cast<char*>(std::realloc(block->fData, size_t(capacity)));
        if (data == nullptr && capacity > inSize) {
            // Not even the spare part: exactly what is asked.
            capacity = inSize > 0 ? inSize : 1;
            data = static_cast<char*>(std::realloc(block->fData, size_t(capacity)));
        }
        if (data == nullptr) {
            erreure = kMacMemFullErr;
            return erreure;
        }
    }
    if (inFill && inSize > block->fSize)
        std::memset(data + block->fSize, inFillByte, size_t(inSize - block->fSize));
    block->fData = data;
    block->fSize = inSize;
    block->fCapacity = capacity;
    erreure = 0;
    return 0;
}

char** nouvhandle(int32_t inSize) { return NewHandleImpl(inSize); }

char** nouvhandle(int32_t inSize, uint8_t inFill)
{
    char** h = NewHandleImpl(inSize);
    if (h != nullptr && inSize > 0)
        std::memset(*h, inFill, size_t(inSize));
    return h;
}

char** nouv2handle(int32_t inSize) { return NewHandleImpl(inSize); }

int16_t sethsize(char** ioHandle, int32_t inSize, uint8_t inFill)
{
    return machandles_detail::Resize(ioHandle, inSize, true, inFill);
}

int16_t set2hsize(char** ioHandle, int32_t inSize)
{
    if (ioHandle != nullptr && BlockOf(ioHandle)->fSize == inSize) {
        erreure = 0;
        return 0;
    }
    return machandles_detail::Resize(ioHandle, inSize, false, 0);
}

void effhandle(char** inHandle)
{
    erreure = 0;
    if (inHandle == nullptr)
        return;
    MacMasterBlock* block = BlockOf(inHandle);
    block->fMagic = 0;
    std::free(block->fData);
    std::free(block);
    sLiveCount.fetch_sub(1, std::memory_order_relaxed);
}

void effhandle(char*** ioHandle)
{
    if (ioHandle == nullptr) {
        erreure = 0;
        return;
    }
    effhandle(*ioHandle);
    *ioHandle = nullptr;
}

int16_t handletohandle(char** inSource, char*** outCopy)
{
    if (outCopy == nullptr) {
        erreure = kMacMemFullErr;
        return erreure;
    }
    *outCopy = nullptr;
    if (inSource == nullptr) {
        erreure = 0;
        return 0;
    }
    int32_t size = BlockOf(inSource)->fSize;
    char** copy = NewHandleImpl(size);
    if (copy == nullptr)
        return erreure;
    if (size > 0)
        std::memcpy(*copy, *inSource, size_t(size));
    *outCopy = copy;
    return 0;
}

bool handle3handle(char** inSource, char*** outCopy)
{
    if (outCopy == nullptr)
        return false;
    *outCopy = nullptr;
    if (inSource == nullptr)
        return true;
    int32_t size = BlockOf(inSource)->fSize;
    char** copy = NewHandleImpl(size);
    if (copy == nullptr)
        return false;
    if (size > 0)
        std::memcpy(*copy, *inSource, size_t(size));
    *outCopy = copy;
    return true;
}

void MacHandle_Lock(char** inHandle)
{
    if (inHandle != nullptr)
        ++BlockOf(inHandle)->fLock;
}

void MacHandle_Unlock(char** inHandle)
{
    if (inHandle != nullptr && BlockOf(inHandle)->fLock > 0)
        --BlockOf(inHandle)->fLock;
}

bool MacHandle_IsLocked(char** inHandle) { return inHandle != nullptr && BlockOf(inHandle)->fLock > 0; }

void MacHandle_FailNextAllocations(int32_t inCount) { machandles_detail::tFailCount = inCount > 0 ? inCount : 0; }

int64_t MacHandle_GetLiveCount() { return sLiveCount.load(std::memory_order_relaxed); }
