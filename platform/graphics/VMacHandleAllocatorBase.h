// The interface through which the toolbox's picture library keeps picture
// data in legacy handles: the application gives it one allocator at
// start-up. Only the interface lives here; the handle allocator itself is
// built with the handle adapters of the values library.
// Thread rule: an allocator is used by the picture library's callers one at
// a time; implementations say what they lock.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

class VMacHandleAllocatorBase : public VObject, public IRefCountable {
public:
    ~VMacHandleAllocatorBase() override = default;

    virtual char** Allocate(int32_t inSize) = 0;
    virtual char** AllocateFromBuffer(const void* inSource, int32_t inSize) = 0;
    virtual char** Duplicate(char** inHandle) = 0;
    virtual void Free(char** inHandle) = 0;
    virtual bool SetSize(char** inHandle, int32_t inSize) = 0;
    virtual int32_t GetSize(char** inHandle) = 0;
    virtual void Lock(char** inHandle) = 0;
    virtual void Unlock(char** inHandle) = 0;
    virtual bool CheckBlock(char** inHandle) = 0;
    // A new memory buffer holding a copy of the handle's bytes (the caller
    // deletes it), or null.
    virtual VMemoryBuffer<>* ToMemoryBuffer(char** inHandle) = 0;
    // A new block holding a copy of the bytes (the caller frees it with
    // std::free), or null; outSize receives the handle's size.
    virtual void* ToVPtr(char** inHandle, int32_t& outSize) = 0;
    virtual bool IsLocked(char** inHandle) = 0;
    virtual int16_t MemError() = 0;
};

}  // namespace ovak
