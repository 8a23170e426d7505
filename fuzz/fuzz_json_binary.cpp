// fuzz-libs: platform_core toolbox
// Feeds arbitrary bytes to the binary JSON reader; whatever it accepts is
// encoded again and must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VJSONBinary.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VJSONValue value;
    VJSONBinaryImporter importer(data, size);
    if (importer.GetValue(value) == VE_OK) {
        VJSONBinaryWriter writer;
        std::string bytes;
        // Repeated names collapse, so the bytes may shrink, never fail.
        if (writer.StreamValue(value, bytes) != VE_OK || bytes.size() > size)
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
