// The language's text comparisons over the intl manager's collation. The
// wildcard match is the toolbox's one under the collator, so that "equal"
// means what the collation means (case and accents ignored) inside each
// piece too.
#include "values/TextCollation.h"

#include <cstring>
#include <vector>

#include "platform/core/VWildcard.h"
#include "platform/mac/MacRoman.h"

using ovak::UniChar;
using ovak::VIndex;
using ovak::VIntlMgr;

namespace {

// The result can still be null when there is no default manager, so callers must handle that case.
const VIntlMgr* Collator(const VIntlMgr* inCollator)
{
    return inCollator != nullptr ? inCollator : VIntlMgr::GetDefaultMgr();
}

ovak::CompareResult CompareNoWildcard(const ovak::VString& inA, const ovak::VString& inB)
{
    const VIntlMgr* mgr = Collator(nullptr);
    if (mgr != nullptr)
        return mgr->CompareString(inA, inB, false);
    // The wildcard-free path of the comparison below, on code units.
    return cvtext_CompareLike(nullptr, inA.GetCPointer(), inA.GetLength(), inB.GetCPointer(), inB.GetLength());
}

}  // namespace

bool cvtext_EqualLike(const VIntlMgr* inCollator, const UniChar* inText, VIndex inTextLength,
                      const UniChar* inPattern, VIndex inPatternLength)
{
    const VIntlMgr* mgr = Collator(inCollator);
    // A null text counts as empty whatever length came with it, so the matcher is not given a
    // length without characters.
    if (inText == nullptr)
        inTextLength = 0;
    if (inPattern == nullptr)
        inPatternLength = 0;
    return ovak::MatchWildcard(inText, inTextLength, inPattern, inPatternLength, {false, mgr});
}

// Not symmetric: only at signs in the pattern act as wildcards, so swapping the two texts can
// change more than the sign of the answer. It is no sort order for texts that may hold one.
ovak::CompareResult cvtext_CompareLike(const VIntlMgr* inCollator, const UniChar* inText, VIndex inTextLength,
                                       const UniChar* inPattern, VIndex inPatternLength)
{
    const VIntlMgr* mgr = Collator(inCollator);
    if (inText == nullptr)
        inTextLength = 0;
    if (inPattern == nullptr)
        inPatternLength = 0;
    // A miss is not an answer yet and falls through to the ordering below. Without a collator, abc
    // against b@ does not match and gives CR_SMALLER, because a comes before b.
    if (ovak::HasWildcard(inPattern, inPatternLength) &&
        cvtext_EqualLike(mgr, inText, inTextLength, inPattern, inPatternLength))
        return ovak::CR_EQUAL;
    if (mgr == nullptr) {
        // No collator at all: code units decide.
        for (VIndex i = 0; i < inTextLength && i < inPatternLength; ++i)
            if (inText[i] != inPattern[i])
                return inText[i] < inPattern[i] ? ovak::CR_SMALLER : ovak::CR_BIGGER;
        // Reached when the texts agree over the shorter length, so length decides: ab against abc
        // gives CR_SMALLER.
        return inTextLength < inPatternLength ? ovak::CR_SMALLER
                                              : (inTextLength > inPatternLength ? ovak::CR_BIGGER : ovak::CR_EQUAL);
    }
    return mgr->CompareString(inText, inTextLength, inPattern, inPatternLength, false);
}

int CompareString8Z(const unsigned char* inA, const unsigned char* inB, int inLengthA, int inLengthB, bool inLike)
{
    ovak::VString a, b;
    // A null pointer or a length of zero or less leaves the text empty.
    if (inA != nullptr && inLengthA > 0)
        (void)MacStringToVString(inA, inLengthA, a);
    if (inB != nullptr && inLengthB > 0)
        (void)MacStringToVString(inB, inLengthB, b);
    ovak::CompareResult r;
    if (inLike)
        r = cvtext_CompareLike(nullptr, a.GetCPointer(), a.GetLength(), b.GetCPointer(), b.GetLength());
    else
        r = CompareNoWildcard(a, b);
    // The codes are not signed like those of strcmp: CR_SMALLER becomes 2, so a caller must not
    // test for a negative result.
    return r == ovak::CR_EQUAL ? 0 : (r == ovak::CR_BIGGER ? 1 : 2);
}
