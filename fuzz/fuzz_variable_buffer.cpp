// fuzz-libs: values platform_mac platform_core toolbox
// Feeds arbitrary bytes to the variable buffer's value reader; whatever it
// accepts is written again, and nothing may stay allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/VError.h"
#include "platform/mac/MacHandles.h"
#include "values/VariableBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64_t live = MacHandle_GetLiveCount();
    char** h = nouvhandle(int32_t(size));
    if (h == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*h, data, size);
    for (unsigned char swap = 0; swap < 2; ++swap) {
        buffertemp b;
        InitBufTempForRead(&b, swap, h);
        champvar_template<256> cell;
        short r = GetChampVarFromBuff(&b, &cell, nullptr);
        if (r == 0) {
            buffertemp w;
            InitBufTempForWrite(&w, swap, 1);
            (void)AddChampVarToBuff(&w, &cell, nullptr);
            KillBuff(&w);
            effcv(&cell);
        } else if (cell.fKind != CV_Undefined) {
            std::abort();
        }
    }
    effhandle(h);
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    ovak::VErrorContext::Current().Clear();
    return 0;
}
