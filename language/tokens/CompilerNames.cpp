// Upper-casing of names for the compiler.
#include "language/tokens/CompilerNames.h"

#include <algorithm>

#include "platform/core/VString.h"
#include "values/tokens/TokenFormat.h"

void UpperStringForCompiler(const unsigned char* inSource, unsigned char* outDest, size_t inSize)
{
    if (inSource == nullptr || outDest == nullptr || inSize == 0)
        return;
    // One byte of outDest is kept for the length, so a 40-byte name with an inSize of 32 is cut to
    // 31 bytes. Bytes past the cut play no part in choosing the ASCII path.
    const size_t length = std::min<size_t>(inSource[0], inSize - 1);
    const bool ascii = std::all_of(inSource + 1, inSource + 1 + length, [](unsigned char c) { return c < 128; });
    if (!ascii) {
        ovak::VString text;
        TokenStringToVString(inSource, text);
        text.ToUpperCase();
        (void)VStringToTokenString(text, outDest, inSize);
        return;
    }
    // Forward copy: safe when both are the same buffer.
    for (size_t i = 1; i <= length; ++i) {
        const unsigned char c = inSource[i];
        outDest[i] = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    }
    // Stored last; the source length was read before the loop, so working in place does not
    // disturb it.
    outDest[0] = static_cast<unsigned char>(length);
}
