// The block level of a line of code from the kind of its first token: the
// one rule that the rendered method text, the method files and the line
// tokenizer's level change all follow. Use ... End use is a block, as the
// interpreter runs it (the tokenizer's level change alone leaves it flat).
#pragma once

#include <cstdint>

namespace ovak {

// From the level ioLevel before the line: outLineLevel is the level the
// line itself stands at, ioLevel becomes the level of the lines after it.
// Closing keywords never take the level below 0.
void tok_BlockLevels(uint8_t inFirstKind, int& ioLevel, int& outLineLevel);

}   // namespace ovak
