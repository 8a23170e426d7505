// fuzz-libs: platform_core
// Percent-decodes arbitrary text as start-up addresses and file URLs are
// decoded. A decoded text is never longer than its source and never holds a
// NUL; what the strict form accepts, the lenient form decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/VPercentDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string strict, lenient;
    const bool strictOK = ovak::vPercentDecode(text, strict, true);
    const bool lenientOK = ovak::vPercentDecode(text, lenient, false);
    for (const std::string* decoded : {strictOK ? &strict : nullptr, lenientOK ? &lenient : nullptr}) {
        if (decoded == nullptr)
            continue;
        if (decoded->size() > text.size() || decoded->find('\0') != std::string::npos)
            std::abort();
    }
    if (strictOK && (!lenientOK || strict != lenient))
        std::abort();
    return 0;
}
