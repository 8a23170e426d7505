// fuzz-libs: designlists
// Reads hostile bytes as a legacy choice list directory (first byte even)
// or as a run of legacy form object tip records (odd). A directory reads
// no more entries than whole records fit, and writes a bag of as many
// entries; the tip records move the cursor forward on each record and
// never past the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "designlists/VDesignLists.h"
#include "designlists/VTipRef.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    if (data[0] % 2 == 0) {
        char** handle = nouvhandle(int32_t(length));
        if (handle == nullptr)
            return 0;
        if (length > 0)
            std::memcpy(*handle, bytes, length);
        VRefPtr<VEnumManager_resource> lists = AdoptRef(VEnumManager_resource::CreateFromOldData(handle));
        effhandle(handle);
        if (!lists)
            std::abort();
        const size_t room = length > 6 ? (length - 6) / 34 : 0;
        if (lists->GetCount() > room)
            std::abort();
        VValueBag bag;
        lists->SaveToBag(bag);
        const VBagArray* entries = bag.GetElements(VValueBag::StKey("Enum"));
        if ((entries != nullptr ? size_t(entries->GetCount()) : 0u) != lists->GetCount())
            std::abort();
        return 0;
    }
    // Exactly the bytes given: a read past the end is caught.
    std::vector<uint8_t> records(bytes, bytes + length);
    const uint8_t* cursor = records.data();
    const uint8_t* end = records.data() + records.size();
    while (cursor != end) {
        const uint8_t* before = cursor;
        VRefPtr<VTipRef> tip = AdoptRef(VTipRef::CreateFromOldFO8Z(cursor, end));
        if (cursor <= before || cursor > end)
            std::abort();
        if (tip && tip->GetNumber() < 1)
            std::abort();
    }
    return 0;
}
