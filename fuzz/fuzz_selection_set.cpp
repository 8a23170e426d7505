// fuzz-libs: platform_engine platform_core toolbox
// Reads arbitrary bytes, in both byte orders, as the stream forms of a
// selection (count, then record IDs) and of a set (bit count, words, table
// number). What is accepted writes back into a form that reads again into
// the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool swap : {false, true}) {
        {
            VConstPtrStream in(data, size);
            (void)in.OpenReading();
            in.SetNeedSwap(swap);
            VRefPtr<CDB8ZSelection> selection(new CDB8ZSelection(1, 3), false);
            if (selection->ReadFromStream(&in) == VE_OK) {
                VPtrStream out;
                (void)out.OpenWriting();
                out.SetNeedSwap(swap);
                if (selection->WriteToStream(&out) != VE_OK)
                    std::abort();
                VConstPtrStream again(out.GetDataPtr(), out.GetDataSize());
                (void)again.OpenReading();
                again.SetNeedSwap(swap);
                VRefPtr<CDB8ZSelection> copy(new CDB8ZSelection(1, 3), false);
                if (copy->ReadFromStream(&again) != VE_OK || copy->GetIDs() != selection->GetIDs())
                    std::abort();
            }
        }
        {
            VConstPtrStream in(data, size);
            (void)in.OpenReading();
            in.SetNeedSwap(swap);
            VRefPtr<CDB8ZSet> set(new CDB8ZSet(1), false);
            if (set->ReadFromStream(&in) == VE_OK) {
                VPtrStream out;
                (void)out.OpenWriting();
                out.SetNeedSwap(swap);
                if (set->WriteToStream(&out) != VE_OK)
                    std::abort();
                VConstPtrStream again(out.GetDataPtr(), out.GetDataSize());
                (void)again.OpenReading();
                again.SetNeedSwap(swap);
                VRefPtr<CDB8ZSet> copy(new CDB8ZSet(1), false);
                if (copy->ReadFromStream(&again) != VE_OK || copy->CountRecords() != set->CountRecords())
                    std::abort();
                for (int32_t id = set->FindNext(0); id >= 0; id = set->FindNext(id + 1))
                    if (!copy->IsOn(id))
                        std::abort();
            }
        }
        VErrorContext::Current().Clear();
    }
    return 0;
}
