// The value of one hexadecimal digit, for every reader of hexadecimal text
// (UUIDs, JSON escapes, CSS colours, percent-escapes, file-name escapes and
// the language's "0x" literals). Takes bytes and UTF-16 units alike.
#pragma once

#include <cstdint>

namespace ovak {

// 0..15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for anything else.
constexpr int vHexDigitValue(uint32_t inChar)
{
    if (inChar >= '0' && inChar <= '9')
        return int(inChar - '0');
    if (inChar >= 'a' && inChar <= 'f')
        return int(inChar - 'a' + 10);
    if (inChar >= 'A' && inChar <= 'F')
        return int(inChar - 'A' + 10);
    return -1;
}

// A char is taken as its byte, so a negative char is no digit.
constexpr int vHexDigitValue(char inChar) { return vHexDigitValue(uint32_t(uint8_t(inChar))); }
constexpr int vHexDigitValue(uint16_t inUnit) { return vHexDigitValue(uint32_t(inUnit)); }

}   // namespace ovak
