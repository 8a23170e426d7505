// fuzz-libs: design_debugger coreruntime interpreter database language values platform_mac platform_core toolbox
// Reads hostile bytes as the stream form of a break point list and of a
// catch list (first byte: bit 0 the byte order, bit 1 which list). A list
// that reads writes again, and those bytes read back to a list of the same
// length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "design/debugger/ABreakManager.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"

using namespace ovak;

namespace {

template <class List>
void ReadWriteRead(const uint8_t* inData, size_t inSize, bool inSwap)
{
    VConstPtrStream in(inData, inSize);
    in.SetNeedSwap(inSwap);
    List list;
    if (in.OpenReading() != VE_OK || list.ReadFromStream(&in, 0) != VE_OK)
        return;
    VPtrStream out;
    out.SetNeedSwap(inSwap);
    if (out.OpenWriting() != VE_OK)
        return;
    const VError written = list.WriteToStream(&out, 0);
    (void)out.CloseWriting();
    if (written != VE_OK)
        return;
    VConstPtrStream back(out.GetDataPtr(), out.GetDataSize());
    back.SetNeedSwap(inSwap);
    List again;
    if (back.OpenReading() != VE_OK || again.ReadFromStream(&back, 0) != VE_OK || again.GetCount() != list.GetCount())
        std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    if ((data[0] & 2) != 0)
        ReadWriteRead<ACatchDescArray>(data + 1, size - 1, swap);
    else
        ReadWriteRead<ABreakDescArray>(data + 1, size - 1, swap);
    VErrorContext::Current().Clear();
    return 0;
}
