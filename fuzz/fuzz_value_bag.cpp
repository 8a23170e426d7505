// fuzz-libs: platform_core toolbox
// Reads hostile bytes as the binary form of a value bag (first byte, bit 0:
// big endian). A bag that reads must write, read back, and dump as XML.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool big = (data[0] & 1) != 0;
    VConstPtrStream in(data + 1, size - 1);
    if (in.OpenReading() != VE_OK)
        return 0;
    if (big)
        in.SetBigEndian();
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    if (bag->ReadFromStream(&in) != VE_OK) {
        if (!bag->IsEmpty())
            std::abort();
        VErrorContext::Current().Clear();
        return 0;
    }
    VPtrStream out;
    if (out.OpenWriting() != VE_OK)
        std::abort();
    if (big)
        out.SetBigEndian();
    if (bag->WriteToStream(&out) != VE_OK)
        std::abort();
    (void)out.CloseWriting();
    VConstPtrStream again(out.GetDataPtr(), out.GetDataSize());
    (void)again.OpenReading();
    if (big)
        again.SetBigEndian();
    VRefPtr<VValueBag> copy = AdoptRef(new VValueBag());
    if (copy->ReadFromStream(&again) != VE_OK)
        std::abort();
    std::string xml;
    copy->DumpXML(xml, VString("bag"));
    VErrorContext::Current().Clear();
    return 0;
}
