// fuzz-libs: toolbox platform_core
// Reads hostile bytes as the stream form of a packed dictionary. The first
// byte chooses the byte order (bit 0: big endian) and whether the rewrite
// carries the hash hint map (bit 1). What reads must write and read again.
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "platform/core/VPackedDictionary.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool big = (data[0] & 1) != 0;
    const bool withMap = (data[0] & 2) != 0;
    VConstPtrStream in(data + 1, size - 1);
    if (in.OpenReading() != VE_OK)
        return 0;
    if (big)
        in.SetBigEndian();
    VPackedDictionary_with_backstore<VPackedValue_VValueSingle> dict;
    if (dict.ReadFromStream(&in) != VE_OK) {
        if (dict.GetCount() != 0)
            std::abort();
        VErrorContext::Current().Clear();
        return 0;
    }
    // Touch every value: conversions must stay inside the store.
    VString name, text;
    for (VIndex i = 1; i <= dict.GetCount(); ++i)
        if (VValueSingle* v = dict.GetNthValue(i, &name))
            v->GetString(text);
    VPtrStream out;
    if (out.OpenWriting() != VE_OK)
        std::abort();
    if (big)
        out.SetBigEndian();
    if (dict.WriteToStream(&out, withMap) != VE_OK)
        std::abort();
    (void)out.CloseWriting();
    VConstPtrStream again(out.GetDataPtr(), out.GetDataSize());
    (void)again.OpenReading();
    if (big)
        again.SetBigEndian();
    VPackedDictionary_with_backstore<VPackedValue_VValueSingle> copy;
    if (copy.ReadFromStream(&again) != VE_OK || copy.GetCount() != dict.GetCount())
        std::abort();
    VErrorContext::Current().Clear();
    return 0;
}
