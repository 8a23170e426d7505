// fuzz-libs: platform_text platform_zip platform_core toolbox
// Feeds arbitrary bytes to the native styled-document reader (a ZIP of the
// document's XHTML, its meta data and pictures), and writes again what it
// reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/VError.h"
#include "platform/text/VDocNativeFormat.h"
#include "platform/text/VDocText.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VError err = VE_OK;
    VRefPtr<VDocText> doc(VDocNativeFormat::Read(data, size, err), false);
    if (doc) {
        std::string bytes;
        (void)VDocNativeFormat::Write(*doc, bytes);   // any result: only that it ends
    }
    VErrorContext::Current().Clear();
    return 0;
}
