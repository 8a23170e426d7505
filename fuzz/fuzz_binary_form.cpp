// fuzz-libs: app forms platform_mac platform_core toolbox
// Reads arbitrary bytes as a stored binary form for run time: the chunk
// document with its form settings, page table, drawing and font
// descriptions, objects and nested groups, in either byte order. Every
// read must stay inside its chunk whatever the sizes, counts and lengths
// say, and a form that reads must free cleanly.
#include <cstddef>
#include <cstdint>

#include "forms/binary/VIFFFormReader.h"
#include "forms/records/VFormRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (bool dialog : {false, true}) {
        int32_t error = 0;
        obj** form = ovak::ReadBinaryFormForRuntime(data, size, dialog, &error);
        if (form != nullptr)
            ClearForm(&form, false);
    }
    return 0;
}
