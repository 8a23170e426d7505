// fuzz-libs: interpreter database language values platform_mac platform_core toolbox
// Reads hostile bytes as a code descriptor in its stream form (first byte:
// bit 0 the byte order, the others the version), then as its JSON form. A
// descriptor that reads writes again, and those bytes read back to a
// descriptor of the same kind and method that writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "interpreter/context/VCodeDescriptor.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VStream.h"

using namespace ovak;

namespace {

bool WriteAll(VCodeDescriptor* inDesc, bool inSwap, VPtrStream& outStream)
{
    outStream.SetNeedSwap(inSwap);
    if (outStream.OpenWriting() != VE_OK)
        return false;
    const VError err = WriteCodeDescToStream(&outStream, inDesc);
    (void)outStream.CloseWriting();
    return err == VE_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const int32_t version = int32_t(data[0] >> 1);
    VConstPtrStream in(data + 1, size - 1);
    in.SetNeedSwap(swap);
    VCodeDescriptor* desc = nullptr;
    if (in.OpenReading() == VE_OK && ReadCodeDescFromStream(&in, version, &desc) == VE_OK && desc != nullptr) {
        VPtrStream first;
        if (WriteAll(desc, swap, first)) {
            VConstPtrStream back(first.GetDataPtr(), first.GetDataSize());
            back.SetNeedSwap(swap);
            VCodeDescriptor* again = nullptr;
            if (back.OpenReading() != VE_OK || ReadCodeDescFromStream(&back, version, &again) != VE_OK ||
                again == nullptr || again->GetKind() != desc->GetKind() ||
                again->GetMethodID() != desc->GetMethodID())
                std::abort();
            VPtrStream second;
            if (!WriteAll(again, swap, second) || second.GetDataSize() != first.GetDataSize() ||
                std::memcmp(second.GetDataPtr(), first.GetDataPtr(), size_t(first.GetDataSize())) != 0)
                std::abort();
            again->Release();
        }
        desc->Release();
    }

    VJSONValue json;
    if (VJSONImporter::ParseUTF8(data, VSize(size), json) == VE_OK) {
        if (VCodeDescriptor* fromJSON = VCodeDescriptor::CreateFromJSON(nullptr, json)) {
            VJSONValue saved;
            (void)fromJSON->SaveToJSON(saved);
            fromJSON->Release();
        }
    }
    VErrorContext::Current().Clear();
    return 0;
}
