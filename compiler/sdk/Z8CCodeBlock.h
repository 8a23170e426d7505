// The compiled-code blocks that a compiler library writes (SetResource) and
// the runtime of compiled code reads: their kinds and the executable header
// of block "IX64" 0. One description for both sides: readers use these
// names, never bare offsets. Standalone like Z8CInterface.h.
#pragma once

#include <cstdint>

namespace z8c_block {

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

// Tables of the compiled code, numbered 0 (the header) down to -11.
constexpr uint32_t kTablesKind = FourCC('I', 'X', '6', '4');
// The machine code of one method, numbered by the method's identifier.
constexpr uint32_t kMethodKind = FourCC('M', 'X', '6', '4');

// Block "IX64" 0.
constexpr uint32_t kHeaderSize = 92;
constexpr uint32_t kHeaderFirstWordOffset = 0;   // routine slot count
constexpr uint32_t kHeaderVersionOffset = 76;    // bits 0-30 the version, bit 31 range checking
constexpr uint32_t kHeaderRangeCheckingBit = 0x80000000u;

// The format version of a header word (its top bit cleared).
constexpr uint32_t HeaderVersion(uint32_t inWord) { return inWord & ~kHeaderRangeCheckingBit; }

}   // namespace z8c_block
