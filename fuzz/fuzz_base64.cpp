// fuzz-libs: platform_core toolbox
// Decodes arbitrary bytes as Base64 (the form of BLOBs with a handle in
// text). What decodes encodes back into a text that decodes into the same
// bytes; any bytes encode into a text that decodes into them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/VBase64Coder.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VMemoryBuffer<> decoded;
    if (Base64Coder::Decode(data, size, decoded)) {
        if (decoded.GetDataSize() > size)
            std::abort();
        VMemoryBuffer<> encoded, again;
        if (!Base64Coder::Encode(decoded.GetDataPtr(), decoded.GetDataSize(), encoded) ||
            !Base64Coder::Decode(encoded.GetDataPtr(), encoded.GetDataSize(), again) ||
            again.GetDataSize() != decoded.GetDataSize() ||
            (again.GetDataSize() > 0 && std::memcmp(again.GetDataPtr(), decoded.GetDataPtr(), again.GetDataSize()) != 0))
            std::abort();
    }
    VMemoryBuffer<> encoded, back;
    if (!Base64Coder::Encode(data, size, encoded) || !Base64Coder::Decode(encoded.GetDataPtr(), encoded.GetDataSize(), back) ||
        back.GetDataSize() != size || (size > 0 && std::memcmp(back.GetDataPtr(), data, size) != 0))
        std::abort();
    return 0;
}
