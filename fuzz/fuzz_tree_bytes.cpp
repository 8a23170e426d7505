// fuzz-libs: values platform_mac platform_core toolbox
// Reads arbitrary bytes as a list record at every start the language may
// give (the current "TREE" record or the old item records after their
// tag) and as a choice list resource (the current record, or old records
// from the first byte). Nothing may read past the bytes; a list made from
// them writes again and reads back with the same number of items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/VRefPtr.h"
#include "values/VTree.h"
#include "values/VTreeBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ovak;
    if (size > (1u << 16))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);   // exactly the bytes given: overreads are caught
    for (size_t start = 0; start < bytes.size() && start < 8; ++start) {
        size_t position = start;
        bool recognized = false;
        VRefPtr<VTree> list(ReadTreeRecord(bytes.data(), bytes.size(), position, nullptr, recognized), false);
        if (position > bytes.size())
            std::abort();
        if (list) {
            std::vector<uint8_t> again;
            if (AppendTreeRecord(*list, again)) {
                size_t back = 0;
                bool seen = false;
                VRefPtr<VTree> copy(ReadTreeRecord(again.data(), again.size(), back, nullptr, seen), false);
                if (!copy || copy->GetChildCount() != list->GetChildCount())
                    std::abort();
            }
        }
    }
    VRefPtr<VTree> resource(ReadListResource(bytes.data(), bytes.size(), nullptr), false);
    (void)resource;
    return 0;
}
