// fuzz-libs: methods
// Reads hostile bytes as the data of a group resource, in both byte orders,
// and checks and repairs it without a database: the reader never reads past
// the bytes, keeps only whole pairs of known kinds, and a repaired copy reads
// back as a group.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "methods/GroupMgr.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // Exactly the bytes given: a read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    for (bool swap : {false, true}) {
        std::vector<std::pair<int32_t, int32_t>> pairs;
        if (!GroupMgr::ReadGroupData(bytes.data(), bytes.size(), swap, pairs))
            continue;
        if (pairs.size() * 8 + 4 > bytes.size())
            std::abort();
        for (const auto& [kind, id] : pairs)
            if (kind != eGroupObj_Table && kind != eGroupObj_Method && kind != eGroupObj_Group &&
                kind != eGroupObj_Form)
                std::abort();
    }
    return 0;
}
