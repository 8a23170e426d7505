// The structural check of a whole stored method: every line through
// checkoneline. The verifier reports the first failed line and the names
// that clash with object notation.
#include "language/tokenizer/VCommandFilter.h"
#include "language/tokens/V8ZTokens.h"

using namespace ovak;

int16_t checkmethodlines(V8ZDatabase* inDatabase, const VDB8ZTableProxy* inTable, const V8ZTokens* inTokens,
                         int* outFailedLine, VCheckNames* ioNames, const VLegacyLanguage* inLanguage)
{
    if (outFailedLine != nullptr)
        *outFailedLine = 0;
    if (inTokens == nullptr)
        return kCheckLineMissing;
    int16_t result = 0;
    const int count = inTokens->GetCount();
    for (int line = 1; line <= count; ++line) {
        calcrec** tokens = inTokens->GetLine(line);
        int16_t code = tokens == nullptr
                           ? int16_t(kCheckLineMissing)
                           : checkoneline(inDatabase, inTable, tokens, ioNames, line, inLanguage);
        if (code != 0 && result == 0) {
            result = code;
            if (outFailedLine != nullptr)
                *outFailedLine = line;
        }
    }
    return result;
}
