// The blocks the compiler library writes for a compiled database: the
// executable header and the tables ("IX64" 0 to -11) and one code block per
// method ("MX64" <identifier>), in the formats of Z8CCodeBlock.h.
// Standalone: the standard library and the compiled-code formats.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "compiler/z8c/Z8CCodeGen.h"

namespace z8c {

using Block = std::vector<uint8_t>;

// A method's code block: the code, its information words, the link back to
// them, its relocations and the trailer.
Block MethodBlock(const MethodCode& inCode);

struct CompiledMethod {
    int32_t fID = 0;   // the method's identifier
    MethodCode fCode;
};

struct DatabaseBlocks {
    std::vector<std::pair<int32_t, Block>> fTables;    // "IX64" number and bytes
    std::vector<std::pair<int32_t, Block>> fMethods;   // "MX64" identifier and bytes
};

// Every block of a database whose methods, in compiled order, are given:
// the header (format version 41, Unicode text, the process area of the
// methods' variable sites), the method number table and the link tables
// (nothing imported, exported or linked yet).
DatabaseBlocks DatabaseBlocksOf(const std::vector<CompiledMethod>& inMethods, uint32_t inRoutineSlots,
                                bool inRangeChecking);

}   // namespace z8c
