// A compiled regular expression over UTF-16 texts, on ICU's matcher: a
// search from a position (or anchored there) with the starts and lengths
// of the whole match and its capture groups. Positions are 0-based here.
// Patterns may start with "(?i)" for a match without regard to case.
// Thread rule: a matcher belongs to the task that compiled it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

struct URegularExpression;

namespace ovak {

class VRegexMatcher : public VObject, public IRefCountable {
public:
    // Null when the pattern does not compile.
    static VRegexMatcher* Create(const VString& inPattern);
    ~VRegexMatcher() override;

    const VString& GetPattern() const { return fPattern; }
    int32_t GetGroupCount() const;

    // Mode 0 searches from inStart0, 1 matches at inStart0, 2 matches the
    // whole text from inStart0 to its end. On a match,
    // entry 0 is the whole match and entries 1..n the groups (start -1 for
    // a group that took no part). False without match or on a matcher error.
    [[nodiscard]] bool Find(const VString& inText, int32_t inStart0, int inMode, std::vector<int32_t>& outStarts,
                            std::vector<int32_t>& outLengths);

    // Bounds each search to inUnits of the matcher's work (ten thousand
    // steps each, about a millisecond; 0: no bound); a search that runs out
    // fails and TimedOut tells so.
    void SetWorkLimit(int32_t inUnits);
    bool TimedOut() const { return fTimedOut; }

private:
    VRegexMatcher(const VString& inPattern, URegularExpression* inRegex) : fPattern(inPattern), fRegex(inRegex) {}
    VString fPattern;
    URegularExpression* fRegex;
    bool fTimedOut = false;
};

}  // namespace ovak
