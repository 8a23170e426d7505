// Name rules of the method catalogue: the wildcard comparison ('@' matches
// any run of characters, letter case and accents ignored) and the test that
// a name is one identifier of the language (a single variable or method
// token).
#pragma once

#include "platform/core/VString.h"
#include "platform/core/VWildcard.h"

namespace ovak {
class V8ZDatabase;
}

namespace ovak::mrepo {

constexpr UniChar kWildcard = kWildcardChar;

bool MatchesWildcard(const VString& inText, const VString& inPattern);
// True when the text tokenizes as exactly one token of kind 9 (variable)
// or 11 (project method).
bool IsSingleNameToken(V8ZDatabase* inDatabase, const VString& inName);
// Splits a trailing decimal number off a name: "Method9" gives "Method"
// and 9; a name without digits, or whose number is 0, gives itself and 0.
void SplitTrailingNumber(const VString& inName, VString& outBase, int64_t& outNumber);

}  // namespace ovak::mrepo
