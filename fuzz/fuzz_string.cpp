// fuzz-libs: platform_core toolbox
// Outside bytes read by the toolbox string: the memory form of the value
// class (bounded by the bytes given) and decoding in every character set.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    using namespace ovak;
    if (inSize == 0)
        return 0;
    const uint8_t* body = inData + 1;
    size_t bodySize = inSize - 1;

    std::vector<uint8_t> copy(body, body + bodySize);
    VString s("previous text");
    if (bodySize > 0) {
        const void* end = s.LoadFromPtr(copy.data(), false, copy.size());
        if (end != nullptr && static_cast<const uint8_t*>(end) > copy.data() + copy.size())
            __builtin_trap();
        VSize size = VString_GetInfo()->GetSizeOfValueDataPtr(copy.data(), copy.size());
        if (size > copy.size())
            __builtin_trap();
        VString_GetInfo()->ByteSwapPtr(copy.data(), copy.size(), inData[0] & 1);
    }

    VString decoded;
    (void)decoded.FromBlock(body, bodySize, CharSet(inData[0] % 17));
    std::string back;
    (void)decoded.ToBlock(back, CharSet(inData[0] % 17), true);
    VErrorContext::Current().Clear();
    return 0;
}
