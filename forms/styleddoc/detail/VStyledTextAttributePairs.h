// The attribute pairs of the styled-text attribute commands (1 bold,
// 2 italic, 3 strike-through, 4 underline, 5 font name, 6 size, 7 text
// colour, 8 background colour), read from the parameters into a style and
// written back into the variables of a read, for the text objects of forms
// and for styled documents alike.
// Thread rule: the language process that runs the command.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "platform/text/VStyledText.h"

namespace ovak {

struct runtime8zLink;

// Reads (code, value) pairs from parameter inFirst on into the style: an
// unknown code is passed over with its value, a font that is not installed
// and a colour text that does not parse are dropped. True when any
// attribute was given.
bool ReadStyledTextAttributePairs(runtime8zLink* inLink, int inFirst, VTextStyle& ioStyle);

// The values a read gives back: 0, 1, or 2 for a mixed face; -1 for no
// common size; colours as 0xAARRGGBB.
struct StyledTextAttributeValues {
    VString fFont;
    double fSize = -1;
    int32_t fBold = 0, fItalic = 0, fUnderline = 0, fStrike = 0;
    uint32_t fColor = 0xFF000000u, fBackColor = 0xFFFFFFFFu;
};
// Writes each pair's value into its variable (code, variable) from
// parameter inFirst on.
void WriteStyledTextAttributePairs(runtime8zLink* inLink, int inFirst, const StyledTextAttributeValues& inValues);

}   // namespace ovak
