// The allocator behind the toolbox arrays: the standard allocator with a
// hook that tests use to make allocations fail, and the push of the memory
// error that the arrays report.
#include "toolbox/VArray.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/core/VError.h"

namespace ovak::detail {

namespace {
std::atomic<ArrayAllocHook> sArrayAllocHook{nullptr};
}

void* ArrayMalloc(VSize inBytes, OsType inTag) noexcept
{
    ArrayAllocHook hook = sArrayAllocHook.load(std::memory_order_acquire);
    if (hook != nullptr && !hook(inBytes, inTag))
        return nullptr;
    return std::malloc(inBytes == 0 ? 1 : inBytes);
}

void ArrayFree(void* inBlock) noexcept
{
    std::free(inBlock);
}

ArrayAllocHook SetArrayAllocHook(ArrayAllocHook inHook) noexcept
{
    return sArrayAllocHook.exchange(inHook, std::memory_order_acq_rel);
}

void ArrayThrowMemoryFull() noexcept
{
    auto* error = new (std::nothrow) VErrorBase(VE_MEMORY_FULL);
    _PushRetainedError(error);
}

}  // namespace ovak::detail
