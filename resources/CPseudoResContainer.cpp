// The base resource container: stores nothing. Real stores override both
// operations.
#include "resources/CPseudoResContainer.h"

namespace ovak {

int16_t CPseudoResContainer::AddResData(const void*, int32_t, uint32_t, int32_t, const VResourceInfo*, uint32_t*,
                                        bool)
{
    return kPseudoRes_OK;
}

int16_t CPseudoResContainer::GetResBlob(uint32_t, int32_t, bool, VBlob& ioBlob, bool* outNeedsByteSwap)
{
    (void)ioBlob;
    if (outNeedsByteSwap != nullptr)
        *outNeedsByteSwap = false;
    return kPseudoRes_Failed;
}

}  // namespace ovak
