// Text comparison of the language: legacy 8-bit texts compared under the
// current collation (CompareString8Z) and the wildcard equality of texts
// under a collator, where the at sign (character code 64) in the pattern
// stands for any run of characters. Case and accents do not count.
// Thread rule: no state; any task may call these.
#pragma once

#include "platform/core/VIntlMgr.h"
#include "platform/core/VString.h"
#include "platform/core/VWildcard.h"

// The at sign: the wildcard of text comparisons.
constexpr ovak::UniChar kCVWildcard = ovak::kWildcardChar;

// Compares two legacy-encoded byte strings with the current collation:
// 0 equal, 1 when a comes after b, 2 when a comes before b. With inLike the
// at sign in b is a wildcard (a match gives 0; a miss orders as without it).
int CompareString8Z(const unsigned char* inA, const unsigned char* inB, int inLengthA, int inLengthB, bool inLike);

// True when the text matches the pattern under the collator (null: the
// current one), the at sign in the pattern matching any run of characters.
bool cvtext_EqualLike(const ovak::VIntlMgr* inCollator, const ovak::UniChar* inText, ovak::VIndex inTextLength,
                      const ovak::UniChar* inPattern, ovak::VIndex inPatternLength);
// Three-way comparison under the collator; a pattern holding the at sign
// that matches compares equal.
ovak::CompareResult cvtext_CompareLike(const ovak::VIntlMgr* inCollator, const ovak::UniChar* inText,
                                       ovak::VIndex inTextLength, const ovak::UniChar* inPattern,
                                       ovak::VIndex inPatternLength);
