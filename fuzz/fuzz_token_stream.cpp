// fuzz-libs: language database values platform_mac platform_core toolbox
// Feeds arbitrary bytes to the formula and field-reference readers in both
// byte orders. A formula that is accepted must be written back to the very
// bytes it was read from, and no handle may stay allocated. The errors of
// refused reads go on the task's error stack, as the readers report them;
// they are dropped after each input, or a long run keeps them all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "language/streams/TokenStreams.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int64_t live = MacHandle_GetLiveCount();
    for (bool swap : {false, true}) {
        ovak::VConstPtrStream s(data, size);
        (void)s.OpenReading();
        s.SetNeedSwap(swap);
        calcrec** formula = nullptr;
        const ovak::VError err = ovak::wReadCalcFromStream(&s, 0, &formula);
        if (err != ovak::VE_OK && formula != nullptr)
            std::abort();
        if (formula != nullptr) {
            ovak::VPtrStream w;
            (void)w.OpenWriting();
            w.SetNeedSwap(swap);
            if (ovak::wWriteCalcToStream(&w, formula) != ovak::VE_OK)
                std::abort();
            if (int64_t(w.GetDataSize()) != s.GetPos() || std::memcmp(w.GetDataPtr(), data, w.GetDataSize()) != 0)
                std::abort();
            DisposeFormula(formula);
        }

        // The same bytes as a field reference (no host database: nothing
        // resolves, but every length is still checked).
        ovak::VConstPtrStream c(data, size);
        (void)c.OpenReading();
        c.SetNeedSwap(swap);
        ovak::VDB8ZTableProxy* table = nullptr;
        short field = -1;
        (void)ovak::wReadCritFromStream(&c, 0, &table, &field);
        if (table != nullptr || field != 0)
            std::abort();
    }
    ovak::VErrorContext::Current().Clear();
    if (MacHandle_GetLiveCount() != live)
        std::abort();
    return 0;
}
