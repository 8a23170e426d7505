// Small numeric conversions of the value library: integers as hexadecimal
// C strings and decimal Pascal strings, the lenient reading of integers
// from Pascal strings, real predicates that ignore NaN, and the trailing
// number of a name (used to make unique names by counting up).
// Thread rule: re-entrant, no state.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

// Upper-case hexadecimal digits followed by a zero byte: 2, 4 and 8 digits
// (buffers of 3, 5 and 9 bytes).
void CharToHex(uint8_t inValue, char* outText);
void ShortToHex(uint16_t inValue, char* outText);
void LongToHex(uint32_t inValue, char* outText);

// A signed 32-bit integer in decimal as a Pascal string (buffer of at least
// 12 bytes).
void strint(int32_t inValue, unsigned char* outPString);
// strint of the low 32 bits of a 64-bit integer.
void strlong8(const int64_t* inValue, unsigned char* outPString);

// The integer of a Pascal string in the legacy encoding: every digit counts
// (wrapping in 32 bits), each "-" toggles the sign, anything else is skipped.
int32_t evalint(const unsigned char* inPString);
// evalint widened with its sign to 64 bits.
int64_t evalllong(const unsigned char* inPString);

// True when the real is finite.
bool bonreel(double inValue);
// True for NaN.
bool isundefreal(double inValue);
// The larger or smaller of two reals; a NaN operand is ignored.
double maxr(double inA, double inB);
double minr(double inA, double inB);

// The number that ends a text ("Form12" gives 12): outText is the text
// without it and outDigits (may be null) its digit count. When the text ends
// with no non-zero number, outText is the whole text and the result 0.
int32_t ExtractLastNumericValueFromString(const ovak::VString& inText, ovak::VString& outText, int32_t* outDigits);
