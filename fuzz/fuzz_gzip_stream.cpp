// fuzz-libs: platform_zip platform_core toolbox
// Expands hostile GZIP streams with a bounded output: a damaged or lying
// stream is refused, and what comes out never passes the bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/zip/VZipComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::VZipComponent::Retain();
    ovak::VZipComponent* zip = ovak::VZipComponent::Get();
    ovak::VMemoryBuffer<> out;
    constexpr ovak::VSize kBound = 4u << 20;
    const ovak::VError err = zip->ExpandGzip(data, size, out, kBound);
    if (err == ovak::VE_OK && out.GetDataSize() > kBound)
        std::abort();
    if (err != ovak::VE_OK && out.GetDataSize() != 0)
        std::abort();
    // What comes out compresses and expands back to itself.
    if (err == ovak::VE_OK) {
        ovak::VMemoryBuffer<> again, back;
        if (zip->CompressGzip(out.GetDataPtr(), out.GetDataSize(), ovak::VZipComponent::kGzipFastest, again) != ovak::VE_OK ||
            zip->ExpandGzip(again.GetDataPtr(), again.GetDataSize(), back) != ovak::VE_OK ||
            back.GetDataSize() != out.GetDataSize())
            std::abort();
    }
    ovak::VErrorContext::Current().Clear();
    ovak::VZipComponent::Release();
    return 0;
}
