// 80-bit extended reals in their two byte layouts, one conversion pair each.
// The five-word layout, that older files, stored BLOBs and plug-ins use:
// five 16-bit words, each little-endian: sign and 15-bit exponent first, then
// the 64-bit significand (explicit integer bit) from its most significant
// word; 1.0 is FF 3F 00 80 00 00 00 00 00 00 (dtox80, x80tod). The x87
// layout, that packed tokens of formulas use: the 64-bit significand
// little-endian, then the sign and exponent word little-endian; 1.0 is
// 00 00 00 00 00 00 00 80 FF 3F (dtox87, x87tod). Conversions are our own
// and exact; both layouts hold the same values.
#pragma once

#include <cstdint>

struct extended80 {
    uint8_t fBytes[10];
};

// Widening is exact for every double: zeros, denormals, infinities and NaN
// payloads included.
void dtox80(const double* inValue, extended80* outValue);
// Narrowing rounds to nearest, ties to even; values beyond the double range
// give infinities, values below half the smallest denormal give zeros.
// Every bit pattern is accepted (unnormals and pseudo-denormals are read by
// their value; a NaN keeps the top bits of its payload and stays a NaN).
double x80tod(const extended80* inValue);

struct x87extended {
    uint8_t fBytes[10];
};

// The same conversions for the x87 layout.
void dtox87(const double* inValue, x87extended* outValue);
double x87tod(const x87extended* inValue);
