// fuzz-libs: areas_gridora plugins coreruntime opening database interpreter language values platform_gui platform_graphics platform_mac platform_core toolbox
// Converts arbitrary bytes as a document of the older spreadsheet plug-in,
// the signature put in front half of the time so that the readers behind
// it are reached. Nothing may be read outside the bytes, and a document
// that does not read to its end carries the error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes;
    if (size > 0 && (data[0] & 1) != 0) {
        bytes.assign({'G', 'R', 'D', 'A'});
        if ((data[0] & 2) != 0)
            bytes.assign({'A', 'D', 'R', 'G'});
        bytes.insert(bytes.end(), data + 1, data + size);
    } else {
        bytes.assign(data, data + size);
    }
    VRefPtr<VJSONObject> document = AdoptRef(VGridoraConverter::CreateJSONDocument(bytes.data(), bytes.size()));
    if (!document)
        std::abort();
    return 0;
}
