// The "@" wildcard match (see VWildcard.h): the pattern is cut into pieces
// at its at signs, and each piece is compared or searched once through the
// intl manager, so a long run of at signs or many pieces never backtrack.
#include "platform/core/VWildcard.h"

#include <algorithm>
#include <vector>

#include "platform/core/VIntlMgr.h"

namespace ovak {

namespace {

struct Piece {
    const UniChar* fUnits;
    VIndex fLength;
};

// Compares and searches pieces under one set of options.
class WildcardText {
public:
    WildcardText(const UniChar* inText, VIndex inLength, const VWildcardOptions& inOptions)
        : fText(inText), fLength(inLength), fDiacritical(inOptions.fDiacritical),
          fMgr(inOptions.fCollator != nullptr ? inOptions.fCollator : VIntlMgr::GetDefaultMgr())
    {
    }

    bool Equal(VIndex inStart, VIndex inEnd, const Piece& inPiece) const
    {
        const VIndex length = inEnd - inStart;
        if (fMgr == nullptr)
            return length == inPiece.fLength && std::equal(fText + inStart, fText + inEnd, inPiece.fUnits);
        return fMgr->EqualString(fText + inStart, length, inPiece.fUnits, inPiece.fLength, fDiacritical);
    }

    // The first match of the piece starting in [inFrom, inEnd) and ending by
    // inEnd, or -1; outEnd receives where it ends.
    VIndex Find(VIndex inFrom, VIndex inEnd, const Piece& inPiece, VIndex& outEnd) const
    {
        if (fMgr == nullptr) {
            const UniChar* end = fText + inEnd;
            const UniChar* at = std::search(fText + inFrom, end, inPiece.fUnits, inPiece.fUnits + inPiece.fLength);
            if (at == end)
                return -1;
            outEnd = VIndex(at - fText) + inPiece.fLength;
            return VIndex(at - fText);
        }
        VIndex matched = 0;
        const VIndex at = fMgr->FindString(fText, inEnd, inFrom, inPiece.fUnits, inPiece.fLength, fDiacritical, &matched);
        if (at < 0)
            return -1;
        outEnd = at + matched;
        return at;
    }

    // Where the piece ends when it matches at the start of the text, or -1.
    VIndex MatchPrefix(const Piece& inPiece) const
    {
        if (inPiece.fLength <= fLength && Equal(0, inPiece.fLength, inPiece))
            return inPiece.fLength;
        if (fDiacritical || fMgr == nullptr)
            return -1;
        // Ignoring case and accents, a match may be longer or shorter than
        // the piece ("ß" and "ss").
        VIndex end = 0;
        return Find(0, fLength, inPiece, end) == 0 ? end : -1;
    }

    // The latest start, not before inFrom, from which the piece matches up
    // to the end of the text, or -1.
    VIndex MatchSuffix(VIndex inFrom, const Piece& inPiece) const
    {
        if (fLength - inPiece.fLength >= inFrom && Equal(fLength - inPiece.fLength, fLength, inPiece))
            return fLength - inPiece.fLength;
        if (fDiacritical || fMgr == nullptr)
            return -1;
        VIndex best = -1;
        for (VIndex from = inFrom; from < fLength;) {
            VIndex end = 0;
            const VIndex at = Find(from, fLength, inPiece, end);
            if (at < 0)
                break;
            if (end == fLength)
                best = at;
            from = at + 1;
        }
        return best;
    }

private:
    const UniChar* fText;
    VIndex fLength;
    bool fDiacritical;
    const VIntlMgr* fMgr;
};

}  // namespace

bool HasWildcard(const UniChar* inText, VIndex inLength)
{
    return inText != nullptr && inLength > 0 && std::find(inText, inText + inLength, kWildcardChar) != inText + inLength;
}

bool HasWildcard(const VString& inText)
{
    return HasWildcard(inText.GetCPointer(), inText.GetLength());
}

bool MatchWildcard(const UniChar* inText, VIndex inTextLength, const UniChar* inPattern, VIndex inPatternLength,
                   const VWildcardOptions& inOptions)
{
    if (inText == nullptr || inTextLength < 0)
        inTextLength = 0;
    if (inPattern == nullptr || inPatternLength < 0)
        inPatternLength = 0;
    const WildcardText text(inText, inTextLength, inOptions);
    std::vector<Piece> pieces;
    VIndex start = 0;
    for (VIndex i = 0; i <= inPatternLength; ++i) {
        if (i == inPatternLength || inPattern[i] == kWildcardChar) {
            // A run of at signs leaves empty pieces between them: only the
            // first and the last piece keep their place when empty.
            if (i - start > 0 || pieces.empty() || i == inPatternLength)
                pieces.push_back({inPattern + start, i - start});
            start = i + 1;
        }
    }
    if (pieces.size() == 1)
        return text.Equal(0, inTextLength, pieces.front());

    // pieces.size() >= 2: the text starts with the first and ends with the last.
    VIndex pos = 0;
    if (pieces.front().fLength > 0) {
        pos = text.MatchPrefix(pieces.front());
        if (pos < 0)
            return false;
    }
    VIndex end = inTextLength;
    if (pieces.back().fLength > 0) {
        end = text.MatchSuffix(pos, pieces.back());
        if (end < 0)
            return false;
    }
    for (size_t k = 1; k + 1 < pieces.size(); ++k) {
        VIndex pieceEnd = 0;
        if (pos >= end || text.Find(pos, end, pieces[k], pieceEnd) < 0)
            return false;
        pos = pieceEnd;
    }
    return pos <= end;
}

bool MatchWildcard(const VString& inText, const VString& inPattern, const VWildcardOptions& inOptions)
{
    return MatchWildcard(inText.GetCPointer(), inText.GetLength(), inPattern.GetCPointer(), inPattern.GetLength(),
                         inOptions);
}

}  // namespace ovak
