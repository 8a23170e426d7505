// fuzz-libs: resources platform_core toolbox
// Reads hostile bytes as the resource actions of server messages, then as
// the resource info of a fetch reply: the first byte picks the byte order.
// No read may go past the bytes or allocate what a count claims.
#include <cstddef>
#include <cstdint>

#include "platform/core/VStream.h"
#include "resources/CPseudoResClientServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ovak::VConstPtrStream stream(data + 1, size - 1);
    stream.SetNeedSwap((data[0] & 1) != 0);
    if (stream.OpenReading() != ovak::VE_OK)
        return 0;
    while (stream.GetRemaining() > 0) {
        ovak::VResourceAction action;
        if (action.ReadFromStream(&stream) != ovak::VE_OK)
            break;
    }
    ovak::VConstPtrStream again(data + 1, size - 1);
    again.SetNeedSwap((data[0] & 2) != 0);
    if (again.OpenReading() == ovak::VE_OK) {
        ovak::VResourceInfo info(false);
        (void)info.ReadFromStream(&again);
    }
    return 0;
}
