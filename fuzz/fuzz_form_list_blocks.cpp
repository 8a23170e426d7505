// fuzz-libs: opening database language values platform_mac platform_core toolbox
// Reads arbitrary bytes as the form list blocks of binary databases: the
// block converted from the other byte order and back (ByteSwapResource,
// whose count may claim more records than the block holds), the same for
// the version-6 layout (ByteSwapV6Resource, both ways back to the input's
// bytes), and the same bytes as a version-6 block converted to today's
// records
// (ConvertTabFormV6Resource, with the version bytes taken from the input).
// No conversion may touch a byte past its block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/VFormList.h"
#include "platform/mac/MacHandles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    const uint8_t version = data[0];
    const uint8_t subVersion = data[1];
    std::vector<uint8_t> block(data + 2, data + size);
    ovak::VFormList_resource::ByteSwapResource(block.data(), int32_t(block.size()), true, nullptr);
    ovak::VFormList_resource::ByteSwapResource(block.data(), int32_t(block.size()), false, nullptr);
    std::vector<uint8_t> v6(data + 2, data + size);
    ovak::VFormList_resource::ByteSwapV6Resource(v6.data(), int32_t(v6.size()), true, nullptr);
    ovak::VFormList_resource::ByteSwapV6Resource(v6.data(), int32_t(v6.size()), false, nullptr);
    if (v6 != std::vector<uint8_t>(data + 2, data + size))
        __builtin_trap();
    char** handle = nouvhandle(int32_t(size - 2), 0);
    if (handle == nullptr)
        return 0;
    if (size > 2)
        std::memcpy(*handle, data + 2, size - 2);
    // Any result: the conversion must only stay inside the block.
    (void)ovak::VFormList_resource::ConvertTabFormV6Resource(handle, version, subVersion);
    effhandle(handle);
    return 0;
}
