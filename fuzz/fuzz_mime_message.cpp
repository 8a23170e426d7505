// fuzz-libs: platform_network platform_ipc platform_core toolbox
// Parses arbitrary bytes as a MIME mail. Whatever parses goes to the JMAP
// form, is loaded back, written as MIME and parsed again: the written text
// must always parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/network/VMIMEMessage.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StErrorDrop drop;
    VMIMEMessage message;
    if (message.FromStream(data, size) != VE_OK)
        return 0;
    VRefPtr<VJSONObject> mail = AdoptRef(new VJSONObject);
    if (message.SaveToJMAPDefinition(*mail) != VE_OK)
        std::abort();
    VMIMEMessage again;
    if (again.LoadFromJMAPDefinition(*mail) != VE_OK)
        std::abort();
    std::string bytes;
    if (again.ToStream(bytes, VMIMEMessage::kStreamDefault) != VE_OK)
        std::abort();
    VMIMEMessage third;
    if (third.FromStream(bytes.data(), bytes.size()) != VE_OK)
        std::abort();
    return 0;
}
