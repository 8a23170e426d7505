// fuzz-libs: values platform_mac platform_core toolbox
// Expands hostile BLOB containers: the bytes become a handle that is read
// for its header and expanded in place; the same bytes are also handed to
// both expanders as raw streams with bounded output areas, which must stay
// inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/mac/MacHandles.h"
#include "values/VBlobContainer.h"
#include "values/VCompression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    char** h = nouvhandle(int32_t(size));
    if (h == nullptr)
        return 0;
    if (size != 0)
        std::memcpy(*h, data, size);
    int method = 0, compressedSize = 0, uncompressedSize = 0;
    (void)GetVarudeInfo(h, &method, &compressedSize, &uncompressedSize);
    int32_t result = DeCompacteHandle(h);
    if (result > 0 && GetHandleSize(h) != result)
        std::abort();
    effhandle(h);

    // Raw streams: the first two bytes choose the asked length.
    if (size >= 2) {
        int32_t asked = int32_t((uint32_t(data[0]) << 8 | data[1]) % 32001);
        std::vector<char> out(size_t(asked) + 1, char(0x5A));
        const char* stream = reinterpret_cast<const char*>(data + 2);
        int32_t n = ARDECOMPACTE(stream, out.data(), asked, int32_t(size - 2));
        if (n > asked || out[size_t(asked)] != char(0x5A))
            std::abort();
        n = decompLZ3A(stream, out.data(), asked, int32_t(size - 2));
        if (n > asked || out[size_t(asked)] != char(0x5A))
            std::abort();
    }
    return 0;
}
