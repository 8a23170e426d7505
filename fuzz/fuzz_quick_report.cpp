// fuzz-libs: quickreport formeditor database interpreter language values platform_graphics platform_mac platform_core toolbox
// Reads arbitrary bytes as a stored quick report: VQRSerializer's
// LoadFromStream over a memory stream, both the chunk form behind the prefix
// and the legacy records without it. Every count is checked against what
// remains before anything is allocated or read, and the load never reads
// past the bytes given.
#include <cstddef>
#include <cstdint>

#include "platform/core/VStream.h"
#include "quickreport/detail/VQRDocument.h"
#include "quickreport/detail/VQRSerializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    ovak::VConstPtrStream stream(data, size);
    VQRDocument document;
    (void)VQRSerializer::LoadFromStream(&stream, &document, 1);   // any result: it must only stay in bounds
    return 0;
}
