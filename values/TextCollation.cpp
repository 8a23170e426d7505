// The language's text comparisons over the intl manager's collation. The
// wildcard match splits the pattern at its at signs and finds the pieces in
// order with the collator's search, so that "equal" means what the
// collation means (case and accents ignored) inside each piece too.
#include "values/TextCollation.h"

#include <cstring>
#include <vector>

#include "platform/mac/MacRoman.h"

using ovak::UniChar;
using ovak::VIndex;
using ovak::VIntlMgr;

namespace {

const VIntlMgr* Collator(const VIntlMgr* inCollator)
{
    return inCollator != nullptr ? inCollator : VIntlMgr::GetDefaultMgr();
}

bool HasWildcard(const UniChar* inText, VIndex inLength)
{
    for (VIndex i = 0; i < inLength; ++i)
        if (inText[i] == kCVWildcard)
            return true;
    return false;
}

struct Piece {
    const UniChar* fUnits;
    VIndex fLength;
};

bool MatchPieces(const VIntlMgr* inMgr, const UniChar* inText, VIndex inTextLength, const UniChar* inPattern,
                 VIndex inPatternLength)
{
    std::vector<Piece> pieces;
    VIndex start = 0;
    for (VIndex i = 0; i <= inPatternLength; ++i) {
        if (i == inPatternLength || inPattern[i] == kCVWildcard) {
            pieces.push_back({inPattern + start, i - start});
            start = i + 1;
        }
    }
    // pieces.size() >= 2: the first must start the text, the last end it.
    VIndex pos = 0;
    const Piece& first = pieces.front();
    if (first.fLength > 0) {
        VIndex length = 0;
        VIndex at = inMgr->FindString(inText, inTextLength, 0, first.fUnits, first.fLength, false, &length);
        if (at != 0)
            return false;
        pos = length;
    }
    for (size_t k = 1; k + 1 < pieces.size(); ++k) {
        const Piece& p = pieces[k];
        if (p.fLength == 0)
            continue;
        VIndex length = 0;
        VIndex at = inMgr->FindString(inText, inTextLength, pos, p.fUnits, p.fLength, false, &length);
        if (at < 0)
            return false;
        pos = at + length;
    }
    const Piece& last = pieces.back();
    if (last.fLength == 0)
        return true;
    for (VIndex from = pos; from <= inTextLength;) {
        VIndex length = 0;
        VIndex at = inMgr->FindString(inText, inTextLength, from, last.fUnits, last.fLength, false, &length);
        if (at < 0)
            return false;
        if (at + length == inTextLength)
            return true;
        from = at + 1;
    }
    return false;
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
    if (inText == nullptr)
        inTextLength = 0;
    if (inPattern == nullptr)
        inPatternLength = 0;
    if (mgr == nullptr)
        return inTextLength == inPatternLength &&
               (inTextLength == 0 || std::memcmp(inText, inPattern, size_t(inTextLength) * 2) == 0);
    if (!HasWildcard(inPattern, inPatternLength))
        return mgr->EqualString(inText, inTextLength, inPattern, inPatternLength, false);
    return MatchPieces(mgr, inText, inTextLength, inPattern, inPatternLength);
}

ovak::CompareResult cvtext_CompareLike(const VIntlMgr* inCollator, const UniChar* inText, VIndex inTextLength,
                                       const UniChar* inPattern, VIndex inPatternLength)
{
    const VIntlMgr* mgr = Collator(inCollator);
    if (inText == nullptr)
        inTextLength = 0;
    if (inPattern == nullptr)
        inPatternLength = 0;
    if (HasWildcard(inPattern, inPatternLength) &&
        cvtext_EqualLike(mgr, inText, inTextLength, inPattern, inPatternLength))
        return ovak::CR_EQUAL;
    if (mgr == nullptr) {
        // No collator at all: code units decide.
        for (VIndex i = 0; i < inTextLength && i < inPatternLength; ++i)
            if (inText[i] != inPattern[i])
                return inText[i] < inPattern[i] ? ovak::CR_SMALLER : ovak::CR_BIGGER;
        return inTextLength < inPatternLength ? ovak::CR_SMALLER
                                              : (inTextLength > inPatternLength ? ovak::CR_BIGGER : ovak::CR_EQUAL);
    }
    return mgr->CompareString(inText, inTextLength, inPattern, inPatternLength, false);
}

int CompareString8Z(const unsigned char* inA, const unsigned char* inB, int inLengthA, int inLengthB, bool inLike)
{
    ovak::VString a, b;
    if (inA != nullptr && inLengthA > 0)
        (void)MacStringToVString(inA, inLengthA, a);
    if (inB != nullptr && inLengthB > 0)
        (void)MacStringToVString(inB, inLengthB, b);
    ovak::CompareResult r;
    if (inLike)
        r = cvtext_CompareLike(nullptr, a.GetCPointer(), a.GetLength(), b.GetCPointer(), b.GetLength());
    else
        r = CompareNoWildcard(a, b);
    return r == ovak::CR_EQUAL ? 0 : (r == ovak::CR_BIGGER ? 1 : 2);
}
