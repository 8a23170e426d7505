// fuzz-libs: platform_core toolbox
// Feeds arbitrary bytes to the JSON text reader as UTF-8; whatever parses
// is written back and must read again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(data, size, value) == VE_OK) {
        VJSONWriter writer;
        VString text, again;
        if (writer.StringifyValue(value, text) != VE_OK)
            std::abort();
        VJSONValue reread;
        if (VJSONImporter::ParseString(text, reread) != VE_OK || writer.StringifyValue(reread, again) != VE_OK ||
            !text.EqualToStringRaw(again))
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
