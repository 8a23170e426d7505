// fuzz-libs: plugins platform_mac platform_core toolbox
// A token handle a plug-in hands back, from arbitrary bytes: its header is
// read, its tokens checked for running, and it is byte-swapped in place.
// Nothing reads past the handle; a swap that succeeds can be undone, and
// one that fails leaves the bytes as they were. No handle stays allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "plugins/callbacks/detail/TokenCallbacks.h"
#include "values/tokens/TokenFormat.h"

using namespace ovak::plugins_detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const int64_t live = MacHandle_GetLiveCount();
    char** handle = nouvhandle(int32_t(size));
    if (handle == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*handle, data, size);
    uint16_t version = 0;
    bool swapped = false, unicode = false;
    char** copy = nullptr;
    if (tok_GetTokenVersion(handle, version, swapped, unicode, copy) == 0 && copy != nullptr)
        effhandle(copy);
    calcrec** tokens = nullptr;
    if (tok_checktheline(handle, tokens) == 0 && tokens != nullptr)
        DisposeFormula(tokens);
    const std::vector<uint8_t> before(data, data + size);
    if (tok_ExtSwapToken(handle) == 0) {
        // Swapped twice: the same bytes again, when the second swap goes.
        if (tok_ExtSwapToken(handle) == 0 && version != 0 &&
            (GetHandleSize(handle) != int32_t(size) || std::memcmp(*handle, before.data(), size) != 0))
            std::abort();
    } else if (GetHandleSize(handle) != int32_t(size) || (size > 0 && std::memcmp(*handle, before.data(), size) != 0)) {
        std::abort();
    }
    effhandle(handle);
    ovak::VErrorContext::Current().Clear();
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    return 0;
}
