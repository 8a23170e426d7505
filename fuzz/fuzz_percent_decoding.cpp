// fuzz-libs: platform_core
// Percent-decodes arbitrary text as start-up addresses and file URLs are
// decoded. A decoded text is never longer than its source and never gets a
// NUL from a "%00" (a NUL already in the source stays as it stands); what the
// strict form accepts, the lenient form decodes the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/VPercentDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t rawNULs = size_t(std::count(text.begin(), text.end(), '\0'));
    std::string strict, lenient;
    const bool strictOK = ovak::vPercentDecode(text, strict, true);
    const bool lenientOK = ovak::vPercentDecode(text, lenient, false);
    for (const std::string* decoded : {strictOK ? &strict : nullptr, lenientOK ? &lenient : nullptr}) {
        if (decoded == nullptr)
            continue;
        if (decoded->size() > text.size() || size_t(std::count(decoded->begin(), decoded->end(), '\0')) != rawNULs)
            std::abort();
    }
    if (strictOK && (!lenientOK || strict != lenient))
        std::abort();
    return 0;
}
