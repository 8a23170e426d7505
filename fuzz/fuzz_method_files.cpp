// fuzz-libs: methods opening
// Hostile method file bytes and method list resources: the text goes
// through the attributes-line reader and the method path parser (which
// must round trip what they build), the bytes through the byte swapping
// and the version-6 conversion of the method list resource, which must
// stay inside the data they are given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "project/VMethodPath.h"
#include "methods/VFileMethodRepository.h"
#include "methods/VMethodList_resource.h"
#include "project/VMethodPath.h"
#include "platform/mac/MacHandles.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    VString text(reinterpret_cast<const char*>(data), VSize(size), VTC_UTF_8);
    VJSONObject* attributes = VFileMethodRepository::CreateAttributesFromMethodCode(text);
    if (attributes != nullptr)
        attributes->Release();

    VMethodPath path(text);
    VString built;
    path.GetPath(built);
    VMethodPath again(built);
    VString rebuilt;
    again.GetPath(rebuilt);
    if (path.GetKind() != VMethodPath::kNone && !rebuilt.EqualToStringRaw(built))
        __builtin_trap();

    std::vector<char> bytes(data, data + size);
    VMethodList_resource::ByteSwapResource(bytes.data(), int32_t(bytes.size()), true);
    VMethodList_resource::ByteSwapResource(bytes.data(), int32_t(bytes.size()), false);

    char** h = nouvhandle(int32_t(size));
    if (h != nullptr) {
        if (size > 0)
            std::memcpy(*h, data, size);
        (void)VMethodList_resource::ConvertTabProcV6Resource(h, 16, false);
        effhandle(h);
    }
    return 0;
}
