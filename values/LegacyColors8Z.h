// The legacy colour codes of older forms and the constant 256-entry palette
// they index, with the conversions to 24-bit colours (0x00RRGGBB) that the
// form readers use. Only the high byte of each 16-bit component counts.
// Thread rule: constant data, re-entrant functions.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
// A colour of three unsigned 16-bit components.
struct LegacyRGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
// The palette: an entry count (256) followed by the entries.
struct LegacyColorTable {
    int16_t count;
    LegacyRGBColor entries[256];
};
#pragma pack(pop)

// Packs a colour into 0x00RRGGBB from the high byte of each component.
int32_t RGB2Long(const LegacyRGBColor& inColor);

// The constant palette of the legacy colour codes 256 to 511.
const LegacyColorTable& GetGlobalPalette();

// The foreground and background colours of a pair of legacy codes: 0 to 7
// the fixed table (a background of 0 or 1 takes the other one), 1000 and
// 1001 the automatic colours -1 and -2, other codes palette entry code - 256
// (out of range: the last entry).
void OldCol2New(int16_t inForeground, int16_t inBackground, int32_t* outForeground, int32_t* outBackground);
