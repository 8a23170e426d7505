// fuzz-libs: values platform_mac platform_core toolbox
// Feeds arbitrary bytes to the reader of marked values (a byte-order marker
// and a value), as BLOBs holding variables give them; nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "values/ValueStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64_t live = MacHandle_GetLiveCount();
    ovak::VConstPtrStream s(data, size);
    (void)s.OpenReading();
    champvar_template<256> cell;
    if (ReadMarkedChampVarFromStream(&s, &cell, nullptr) == ovak::VE_OK)
        effcv(&cell);
    else if (cell.fKind != CV_Undefined)
        std::abort();
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
