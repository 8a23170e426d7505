// The regular-expression matcher on ICU's C interface (uregex).
#include "platform/core/VRegexMatcher.h"

#include <unicode/uregex.h>

namespace ovak {

VRegexMatcher* VRegexMatcher::Create(const VString& inPattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    URegularExpression* regex = uregex_open(reinterpret_cast<const UChar*>(inPattern.GetCPointer()),
                                            inPattern.GetLength(), 0, &parseError, &status);
    if (U_FAILURE(status) || regex == nullptr) {
        if (regex != nullptr)
            uregex_close(regex);
        return nullptr;
    }
    // The matcher takes over the compiled expression and its destructor closes it. If the
    // allocation yields null there is no owner, so it is closed here.
    VRegexMatcher* matcher = new (std::nothrow) VRegexMatcher(inPattern, regex);
    if (matcher == nullptr)
        uregex_close(regex);
    return matcher;
}

VRegexMatcher::~VRegexMatcher()
{
    if (fRegex != nullptr)
        uregex_close(fRegex);
}

int32_t VRegexMatcher::GetGroupCount() const
{
    // The whole match is not counted: a pattern like (a)(b) gives 2.
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = uregex_groupCount(fRegex, &status);
    return U_FAILURE(status) ? 0 : n;
}

void VRegexMatcher::SetWorkLimit(int32_t inUnits)
{
    UErrorCode status = U_ZERO_ERROR;
    uregex_setTimeLimit(fRegex, inUnits, &status);
    // Find only raises this flag, so setting a limit is also what clears an earlier timeout.
    fTimedOut = false;
}

bool VRegexMatcher::Find(const VString& inText, int32_t inStart0, int inMode, std::vector<int32_t>& outStarts,
                         std::vector<int32_t>& outLengths)
{
    outStarts.clear();
    outLengths.clear();
    // A start equal to the length is allowed, as a pattern may match the empty text at the end.
    if (inStart0 < 0 || inStart0 > inText.GetLength())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    uregex_setText(fRegex, reinterpret_cast<const UChar*>(inText.GetCPointer()), inText.GetLength(), &status);
    if (U_FAILURE(status))
        return false;
    bool found = false;
    if (inMode == 2) {
        // The -1 makes uregex_matches keep this region; an index of 0 or more would reset it to
        // the whole text. On "abc12" from 3, \d+ matches here but \d does not, while mode 1
        // accepts \d with length 1.
        uregex_setRegion(fRegex, inStart0, inText.GetLength(), &status);
        found = uregex_matches(fRegex, -1, &status);
    } else if (inMode == 1) {
        found = uregex_lookingAt(fRegex, inStart0, &status);
    } else {
        found = uregex_find(fRegex, inStart0, &status);
    }
    // A timeout is also a failure status, so it is recorded before the general return below.
    if (status == U_REGEX_TIME_OUT)
        fTimedOut = true;
    if (U_FAILURE(status) || !found)
        return false;
    const int32_t groups = GetGroupCount();
    // The bound is inclusive because group 0 is the whole match. For (a)|(b) on "b" the starts are
    // 0, -1, 0 and the lengths 1, 0, 1.
    for (int32_t g = 0; g <= groups; ++g) {
        int32_t start = uregex_start(fRegex, g, &status);
        int32_t end = uregex_end(fRegex, g, &status);
        if (U_FAILURE(status))
            return false;
        outStarts.push_back(start);
        outLengths.push_back(start < 0 ? 0 : end - start);
    }
    // The text is the caller's: forget it before it goes away.
    uregex_setText(fRegex, u"", 0, &status);
    return true;
}

}  // namespace ovak
