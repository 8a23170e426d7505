// fuzz-libs: app forms platform_mac platform_core toolbox
// Feeds arbitrary bytes to the references delegate as stored expression
// tokens: once as they come (the header checked), once behind a header that
// passes, so that the token reader itself meets every byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "forms/styleddoc/V8ZDocSpanTextRefDelegate.h"
#include "platform/core/VError.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    V8ZDocSpanTextRefDelegate* delegate = V8ZDocSpanTextRefDelegate::Get();
    VString text;
    delegate->IDSTR_Get8ZExpStringFromTokens(data, size, text, nullptr);
    std::string block(32, '\0');
    const uint32_t header[5] = {0x544F4B4E, 1700, 0x5854524E, 0, 1};
    std::memcpy(block.data(), header, sizeof header);
    block.append(reinterpret_cast<const char*>(data), size);
    delegate->IDSTR_Get8ZExpStringFromTokens(block.data(), block.size(), text, nullptr);
    VErrorContext::Current().Clear();
    return 0;
}
