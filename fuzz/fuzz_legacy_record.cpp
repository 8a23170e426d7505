// fuzz-libs: database platform_engine platform_mac platform_core toolbox
// Reads hostile bytes as a legacy record block: the byte-order conversion
// of a big-endian block, then the parse, then every field asked as every
// legacy type. Nothing may read past the block; a parse that succeeds
// gives a position inside it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/conversion/Legacy8ZRecord.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    for (bool swapFirst : {false, true}) {
        std::vector<unsigned char> bytes(data, data + size);
        if (swapFirst && Swap_Record(bytes.data(), int32_t(bytes.size()), 0) > int32_t(bytes.size()))
            std::abort();
        Legacy8ZRecord record(1, -3, nullptr, false, 0);
        int32_t position = 0;
        if (record.FillLegacyZoneMem(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), position, true,
                                     true) != 0)
            continue;
        if (position < 0 || size_t(position) > bytes.size())
            std::abort();
        for (int16_t field = 0; field <= record.CountFields() + 1; ++field) {
            for (uint8_t type :
                 {kLegacy_Alpha, kLegacy_Real, kLegacy_Text, kLegacy_Picture, kLegacy_Date, kLegacy_Boolean,
                  kLegacy_Integer, kLegacy_Longint, kLegacy_Time, kLegacy_Long8, kLegacy_Blob})
                (void)record.GetNthField(type, field);
        }
    }
    return 0;
}
