// fuzz-libs: values platform_mac platform_core toolbox
// Decodes arbitrary bytes held in a BLOB handle as Base64, handle to handle,
// as the language's BLOB commands do. A decoded handle encodes back into a
// text that decodes into the same bytes, and no handle stays allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "values/VHandleAdapters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const int64_t live = MacHandle_GetLiveCount();
    char** source = nouvhandle(int32_t(size));
    if (source == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*source, data, size);
    char** decoded = Base64Decode(source);
    if (decoded != nullptr) {
        char** encoded = Base64Encode(decoded);
        char** again = encoded != nullptr ? Base64Decode(encoded) : nullptr;
        const int32_t n = GetHandleSize(decoded);
        if (again == nullptr || GetHandleSize(again) != n || (n > 0 && std::memcmp(*again, *decoded, size_t(n)) != 0))
            std::abort();
        effhandle(again);
        effhandle(encoded);
        effhandle(decoded);
    }
    effhandle(source);
    ovak::VErrorContext::Current().Clear();
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    return 0;
}
