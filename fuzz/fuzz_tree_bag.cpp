// fuzz-libs: values platform_core toolbox
// Reads hostile bytes as the value-bag form of a list, both through a bag
// and directly from the bag's stream bytes. A list that reads writes its
// bag again and reads back with the same number of items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);   // exactly the bytes given: overreads are caught
    VValueBag bag;
    if (bag.ReadFromBytes(bytes.data(), bytes.size())) {
        VRefPtr<VTree> list = AdoptRef(new VTree());
        (void)list->LoadFromBag_v11(bag);
        VValueBag again;
        list->SaveToBag_v11(again);
        VRefPtr<VTree> copy = AdoptRef(new VTree());
        (void)copy->LoadFromBag_v11(again);
        if (copy->GetChildCount() != list->GetChildCount())
            std::abort();
    }
    VRefPtr<VTree> direct = AdoptRef(new VTree());
    (void)direct->LoadFromBagStream_v11(bytes.data(), bytes.size());
    VErrorContext::Current().Clear();
    return 0;
}
