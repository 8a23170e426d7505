// The token block of a stored formula, read within its bounds: word 0 the
// size of the token area in words, word 1 the size of the postfix table,
// the token area from byte 4 (each token a code word and its operand), the
// postfix table right after it. Words are read in the machine's order (a
// block of the other order is swapped first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "areas/gridora/detail/VGridoraConverter.h"
#include "platform/core/VString.h"

namespace ovak::gridora_detail {

// What a token carries besides its code.
struct Token {
    int fCode = 0;
    VString fText;           // texts and names; the qualifier of 1033 to 1035
    VString fText2;          // the second name of 1033
    double fReal = 0;        // 772
    int64_t fSeconds8 = 0;   // 773
    int32_t fSeconds4 = 0;   // 774
    int16_t fTable = 0;      // 1028
    int16_t fField = 0;
    VGridoraConverter::CellRef fRef1;   // 1031, 1032, 1034, 1035
    VGridoraConverter::CellRef fRef2;   // 1032, 1035
};

inline bool ReadWordAt(const std::vector<uint8_t>& inBlock, size_t inPos, uint16_t& outWord)
{
    if (inPos > inBlock.size() || inBlock.size() - inPos < 2)
        return false;
    std::memcpy(&outWord, inBlock.data() + inPos, 2);
    return true;
}

// Reads the token at inPos; the position after it, or 0 when the token
// runs past the block.
size_t ReadToken(const std::vector<uint8_t>& inBlock, size_t inPos, Token& outToken);

// The legacy text of a text constant: between double quotes, or single
// quotes when it holds a double quote.
void AppendQuoted(VString& ioText, const VString& inValue);
// Year, month and day of the day that lies inSeconds / 86400 whole days
// after 1 January of year 0.
void DateOfSeconds(int64_t inSeconds, int32_t& outYear, int32_t& outMonth, int32_t& outDay);

}   // namespace ovak::gridora_detail
