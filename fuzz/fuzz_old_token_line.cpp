// fuzz-libs: plugins platform_mac platform_core toolbox
// Tokens of the old layout walked and swapped from arbitrary bytes, in
// both directions: the walk stays inside the bytes given, and a walk that
// succeeds one way and then the other gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/callbacks/detail/TokenCallbacks.h"

using namespace ovak::plugins_detail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const bool toNative = (data[0] & 1) != 0;
    // An exact buffer: a read past it is caught by the sanitizers.
    std::vector<uint8_t> tokens(data + 1, data + size);
    const std::vector<uint8_t> before = tokens;
    if (tok_SwapLine55(toNative, int32_t(tokens.size()), tokens.data()) == 0 &&
        tok_SwapLine55(!toNative, int32_t(tokens.size()), tokens.data()) == 0 && tokens != before)
        std::abort();
    return 0;
}
