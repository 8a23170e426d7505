// fuzz-libs: values platform_mac platform_core toolbox
// Feeds arbitrary bytes to the variable stream reader; whatever it
// accepts is written again, and nothing may stay allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "values/VariableStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64_t live = MacHandle_GetLiveCount();
    for (bool swap : {false, true}) {
        ovak::VConstPtrStream s(data, size);
        (void)s.OpenReading();
        s.SetNeedSwap(swap);
        // Several values may follow one another.
        for (int i = 0; i < 4 && s.GetLastError() == ovak::VE_OK && s.GetRemaining() > 0; ++i) {
            champvar_template<256> cell;
            if (ReadChampVarFromStream(&s, &cell, nullptr) != ovak::VE_OK) {
                if (cell.fKind != CV_Undefined)
                    std::abort();
                break;
            }
            ovak::VPtrStream w;
            (void)w.OpenWriting();
            (void)WriteChampVarToStream(&w, cell, nullptr);
            effcv(&cell);
        }
    }
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
