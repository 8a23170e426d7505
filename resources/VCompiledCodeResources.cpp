// Removal of a binary database's compiled-code resources.
#include "resources/VCompiledCodeResources.h"

#include <atomic>
#include <cstdint>

#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

constexpr uint32_t ccres_Kind(const char (&inText)[5])
{
    return (uint32_t(uint8_t(inText[0])) << 24) | (uint32_t(uint8_t(inText[1])) << 16) |
           (uint32_t(uint8_t(inText[2])) << 8) | uint8_t(inText[3]);
}

// The compile-time record; only its ID 3 is compiled-code information.
constexpr uint32_t kCompileInfoKind = ccres_Kind("8Z8Z");
constexpr int32_t kCompileInfoID = 3;
// Every kind of compiled code, removed whole, in this order.
constexpr uint32_t kCompiledCodeKinds[] = {
    ccres_Kind("VART"), ccres_Kind("CRCM"), ccres_Kind("MPPC"), ccres_Kind("MX86"),
    ccres_Kind("MX64"), ccres_Kind("IPPC"), ccres_Kind("IX86"), ccres_Kind("IX64"),
};

std::atomic<void (*)()>& ccres_FlushHook()
{
    static std::atomic<void (*)()> sHook{nullptr};
    return sHook;
}

}   // namespace

void SetCompiledCodeFlushHook(void (*inFlush)()) { ccres_FlushHook().store(inFlush); }

void FlushAfterCompiledCodeChange()
{
    if (void (*flush)() = ccres_FlushHook().load())
        flush();
}

void RemoveCompilerResources(CPseudoResContainer* inContainer)
{
    if (inContainer == nullptr)
        return;
    // A kind with nothing to remove answers "not found": not a failure here.
    (void)inContainer->RemoveResource(kCompileInfoKind, kCompileInfoID);
    for (uint32_t kind : kCompiledCodeKinds)
        (void)inContainer->RemoveResources(kind);
    FlushAfterCompiledCodeChange();
}

}   // namespace ovak
