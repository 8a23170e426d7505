// ASCII helpers for protocol code: equality and search that fold only the
// letters A to Z (never the locale's collation), the two-characters-per-byte
// text encoding of legacy transfers, and the free-run search in one page of
// an allocation bitmap.
// Thread rule: stateless; any thread.
#pragma once

#include "platform/core/VString.h"

#include <cstdint>

// Equality ignoring ASCII case. False when either side has no buffer, when
// the lengths differ, or when the first is empty.
[[nodiscard]] bool EqualASCIIString(const ovak::VString& inA, const ovak::VString& inB);
[[nodiscard]] bool EqualASCIIString(const ovak::VString& inS, const char* inC);
[[nodiscard]] bool EqualASCIIString(const unsigned short* inU, const char* inC);

// 1-based position of the first occurrence of the pattern ignoring ASCII
// case; 0 when there is none; 1 for an empty pattern.
[[nodiscard]] int32_t FindASCIIString(const ovak::VString& inText, const ovak::VString& inPattern);
[[nodiscard]] int32_t FindASCIIString(const ovak::VString& inText, const char* inPattern);
[[nodiscard]] int32_t FindASCIIString(const unsigned short* inText, const char* inPattern);

// The search behind them (Knuth-Morris-Pratt), for a UTF-16 or a C-string
// pattern; without folding when inCaseSensitive is set.
template <typename PatternUnit>
[[nodiscard]] int32_t _FindASCIIUniCString(const ovak::UniChar* inText, int32_t inTextLength,
                                           const PatternUnit* inPattern, int32_t inPatternLength, bool inCaseSensitive);

// Each byte becomes two characters 0x40 | high nibble, 0x40 | low nibble.
void xtranstab(const void* inBytes, int inCount, void* outText);
// Reads 2 x inCount characters back into inCount bytes.
void xdetranstab(const void* inText, int inCount, void* outBytes);

// Finds a run of inNeeded free units (0 bits) in a 512-byte bitmap page.
// *ioRun holds on entry the free run ending the previous page and receives
// the run's length; the result is the bit where the run starts in this page,
// or -1 when it started on an earlier page.
int findplace_findbitrange(unsigned char* inPage, int* ioRun, int inNeeded);
