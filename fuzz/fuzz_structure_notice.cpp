// fuzz-libs: database platform_core toolbox
// Reads hostile bytes as a structure change notice: the request body
// (first byte, bit 0: byte order) and the bag form. A notice that reads
// writes the same body back, and its bag gives the same notice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "database/VDBStructureNotices.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

namespace {

bool Same(const VStructInfo& a, const VStructInfo& b)
{
    return a.fAction == b.fAction && a.fID == b.fID && a.fGroupID == b.fGroupID && a.fTableID == b.fTableID &&
           a.fParameter == b.fParameter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    VConstPtrStream in(data + 1, size - 1);
    in.SetNeedSwap(swap);
    VStructInfo notice;
    if (in.OpenReading() == VE_OK && notice.ReadFromStream(in) == VE_OK) {
        if (size - 1 < 20)
            std::abort();   // five 32-bit numbers were there
        VPtrStream out;
        out.SetNeedSwap(swap);
        if (out.OpenWriting() != VE_OK || notice.WriteToStream(out) != VE_OK)
            std::abort();
        (void)out.CloseWriting();
        if (out.GetDataSize() != 20 || std::memcmp(out.GetDataPtr(), data + 1, 20) != 0)
            std::abort();
        VValueBag bag;
        notice.ToValueBag(bag);
        VStructInfo fromBag;
        fromBag.FromValueBag(bag);
        if (!Same(notice, fromBag))
            std::abort();
    }

    // The bag form, as the server receives it inside a bag stream.
    VConstPtrStream bagStream(data + 1, size - 1);
    bagStream.SetNeedSwap(swap);
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    if (bagStream.OpenReading() == VE_OK && bag->ReadFromStream(&bagStream) == VE_OK) {
        VStructInfo fromBag;
        fromBag.FromValueBag(*bag);
        VValueBag written;
        fromBag.ToValueBag(written);
        VStructInfo again;
        again.FromValueBag(written);
        if (!Same(fromBag, again))
            std::abort();
    }
    VErrorContext::Current().Clear();
    return 0;
}
