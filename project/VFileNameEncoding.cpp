// Reversible %XX escaping of names into file names.
#include "project/VFileNameEncoding.h"
#include "platform/core/VHexDigits.h"

namespace ovak {

namespace {

// Escapes names into file names and back, one character at a time. Encoding copies a character or,
// when it is reserved or belongs to a dots-only name, appends a three-character escape; decoding
// turns each complete escape back into one character. The percent sign is itself reserved, so a
// name that already holds "%41" is written "%2541" and comes back unchanged.
bool sv8zIsReserved(UniChar inChar)
{
    switch (inChar) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '%':
            return true;
        default:
            return inChar < 0x20 || inChar == 0x7F;
    }
}

void sv8zAppendEscape(VString& ioText, UniChar inChar)
{
    static const char kHex[] = "0123456789ABCDEF";
    ioText.AppendUniChar('%');
    ioText.AppendUniChar(UniChar(kHex[(inChar >> 4) & 0xF]));
    ioText.AppendUniChar(UniChar(kHex[inChar & 0xF]));
}

}  // namespace

VString EncodeReservedFileCharacters(const VString& inName)
{
    VString result;
    VIndex length = inName.GetLength();
    // Only "." and ".." qualify: ".." becomes "%2E%2E", while "a." keeps its dot.
    bool onlyDots = length > 0 && length <= 2;
    for (VIndex i = 0; i < length && onlyDots; ++i)
        onlyDots = inName[i] == '.';
    for (VIndex i = 0; i < length; ++i) {
        UniChar c = inName[i];
        if (sv8zIsReserved(c) || (onlyDots && c == '.'))
            sv8zAppendEscape(result, c);
        else
            result.AppendUniChar(c);
    }
    return result;
}

VString DecodeReservedFileCharacters(const VString& inFileName)
{
    VString result;
    VIndex length = inFileName.GetLength();
    for (VIndex i = 0; i < length; ++i) {
        UniChar c = inFileName[i];
        // Both digits must lie inside the text, so a "%4" at the very end is copied as it stands.
        if (c == '%' && i + 2 < length) {
            int high = vHexDigitValue(inFileName[i + 1]);
            int low = vHexDigitValue(inFileName[i + 2]);
            if (high >= 0 && low >= 0) {
                result.AppendUniChar(UniChar(high * 16 + low));
                i += 2;
                continue;
            }
        }
        result.AppendUniChar(c);
    }
    return result;
}

}  // namespace ovak
