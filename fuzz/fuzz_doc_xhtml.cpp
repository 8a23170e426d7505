// fuzz-libs: platform_text platform_zip platform_core toolbox
// Feeds arbitrary bytes to the styled document's XHTML reader as UTF-8,
// then writes what it reads and reads that again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/text/VDocText.h"
#include "platform/text/VStyledText.h"

using namespace ovak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VString text;
    text.FromBlock(data, size, VTC_UTF_8);
    VRefPtr<VDocText> doc(VDocHTMLParserSerializer::ParseDocument(text), false);
    if (doc) {
        // What the writer writes, the reader must take back.
        const VString again = VDocHTMLParserSerializer::SerializeDocument(*doc);
        VRefPtr<VDocText> reread(VDocHTMLParserSerializer::ParseDocument(again), false);
        if (!reread)
            std::abort();
        (void)doc->GetPlainText(0, -1);
    }
    VErrorContext::Current().Clear();
    return 0;
}
