// The "@" wildcard match of texts, the one used everywhere a text is
// compared against a pattern: the language's comparisons, the method
// catalogue, the command filter, the collation and the engine's queries.
// The at sign stands for any run of characters (none included); the pieces
// between at signs compare under the intl manager's rules.
// Thread rule: no state; any task may call these.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VIntlMgr;

constexpr UniChar kWildcardChar = u'@';

struct VWildcardOptions {
    // false: case and accents do not count (the collator's primary
    // strength); true: every code unit counts.
    bool fDiacritical = false;
    // The collator of the comparison; null: the process's current one. With
    // no collator at all, code units decide.
    const VIntlMgr* fCollator = nullptr;
};

// True when the text holds the wildcard.
bool HasWildcard(const UniChar* inText, VIndex inLength);
bool HasWildcard(const VString& inText);

// True when the whole text matches the pattern. Runs in time linear in the
// pattern plus one search per piece of it: runs of at signs count as one,
// the first piece anchors at the start, the last at the end and the others
// are found leftmost in order (which never misses a match, since an at sign
// absorbs whatever lies between two pieces).
bool MatchWildcard(const UniChar* inText, VIndex inTextLength, const UniChar* inPattern, VIndex inPatternLength,
                   const VWildcardOptions& inOptions = {});
bool MatchWildcard(const VString& inText, const VString& inPattern, const VWildcardOptions& inOptions = {});

}  // namespace ovak
