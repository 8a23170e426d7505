// The monochrome 8 x 8 patterns of older forms as the newer drawing reads
// them: each known pattern stands for a line dash and a colour blend of the
// fore and back colours. Form readers turn stored patterns into dashes and
// fill colours with these; the drawing handlers use the same tables.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/VColor.h"

// A legacy 8 x 8 monochrome pattern: one byte a row, top row first, the
// most significant bit the leftmost pixel.
struct QDPattern {
    uint8_t pat[8];
};

namespace legacypatterns {

const QDPattern& Black();
const QDPattern& White();
// The dashes of line dash index 1 to 10; false (and no dashes) otherwise.
bool GetLineDashPattern(short inIndex, std::vector<double>& outPattern);
// The dash index and merge alpha of a known pattern; 0 for black, white and
// patterns not in the table.
int GetLineDashPatternIndex(const QDPattern& inPattern);
int GetFillColorMergeAlpha(const QDPattern& inPattern);
// The colour a pattern fills with: the fore colour for black, the back colour
// for white, the blend of both by the pattern's alpha otherwise.
void MakeFillColor(const QDPattern& inPattern, ovak::VColor inFore, const ovak::VColor& inBack, ovak::VColor& outColor);
void MakeFillColor(short inAlpha, ovak::VColor inFore, const ovak::VColor& inBack, ovak::VColor& outColor);
// inFirst over inSecond at inAlpha (0 to 255), opaque; with inWhiteCheck a
// white second colour gives the first unchanged.
ovak::VColor BlendColors(const ovak::VColor& inFirst, const ovak::VColor& inSecond, int inAlpha, bool inWhiteCheck);

}   // namespace legacypatterns
