// fuzz-libs: language values platform_mac platform_core toolbox
// Reads hostile bytes as tokenized code: first as a packed method (every
// line then walked by all readers and converted both ways), then as one
// formula handle and as a formula of the older packed form. Nothing may
// read past the bytes or loop.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "values/tokens/TokenFormat.h"
#include "language/tokens/V8ZTokens.h"
#include "platform/mac/MacHandles.h"

namespace {

void Walk(calcrec** inFormula)
{
    champoper t;
    const champoper* p = nullptr;
    short pos = 0;
    for (int i = 0; i < 40000; ++i) {
        getchampWithComment(inFormula, &t, &pos);
        if (t.kind == plusrien)
            break;
    }
    pos = 0;
    for (int i = 0; i < 40000; ++i) {
        get2champ(inFormula, &p, &pos);
        if (p->kind == plusrien)
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    short error = 0;
    if (V8ZTokens* list = V8ZTokens::CreateTokens(data, size, &error)) {
        for (int i = 1; i <= list->GetCount(); ++i) {
            Walk(list->GetLine(i));
            ConvertUnicodeFormulaToAscii(list->GetLine(i));
            Walk(list->GetLine(i));
        }
        (void)list->CodeLineToTextLine(list->GetCount());
        list->Release();
    }
    if (size >= 16 && size < 40000) {
        char** h = nouvhandle(int32_t(size));
        if (h != nullptr) {
            std::memcpy(*h, data, size);
            calcrec** f = reinterpret_cast<calcrec**>(h);
            Walk(f);
            if (calcrec** converted = ConvertFormulaFrom55(f)) {
                Walk(converted);
                DisposeFormula(converted);
            }
            ConvertAsciiFormulaToUnicode(f);
            Walk(f);
            DisposeFormula(f);
        }
    }
    return 0;
}
