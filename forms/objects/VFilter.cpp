// Compiling entry filters into masks and applying masks to typing.
#include "forms/objects/detail/VFilter.h"

#include <algorithm>
#include <cwctype>

#include "platform/core/VRefPtr.h"
#include "values/NumberFormat8Z.h"

using namespace ovak;

namespace {

// The character classes, built once.
std::vector<UniChar> CharRange(UniChar inFirst, UniChar inLast)
{
    // Both bounds are included, so '0' to '9' gives ten characters, in the ascending order that
    // IsAllowedChar's binary search relies on.
    std::vector<UniChar> chars;
    for (UniChar c = inFirst; c <= inLast; ++c)
        chars.push_back(c);
    return chars;
}

// Built at the first call and kept until the process ends, which lets SetClass take pointers to
// the tables without copying or owning them.
const std::vector<UniChar>& Digits()
{
    static const std::vector<UniChar> kAllowedDigitChars = CharRange('0', '9');
    return kAllowedDigitChars;
}

const std::vector<UniChar>& UpperCaseLetters()
{
    static const std::vector<UniChar> kAllowedUpperCaseChars = CharRange('A', 'Z');
    return kAllowedUpperCaseChars;
}

const std::vector<UniChar>& LowerCaseLetters()
{
    static const std::vector<UniChar> kAllowedLowerCaseChars = CharRange('a', 'z');
    return kAllowedLowerCaseChars;
}

UniChar ToUpper(UniChar inChar)
{
    // ASCII is mapped by arithmetic, so the locale has no part in it; only characters from 0x80 on
    // reach towupper, whose answer depends on the current C locale.
    if (inChar < 0x80)
        return (inChar >= 'a' && inChar <= 'z') ? UniChar(inChar - 'a' + 'A') : inChar;
    if (inChar >= 0xD800 && inChar <= 0xDFFF)
        return inChar;   // a surrogate half has no case of its own
    return UniChar(std::towupper(wint_t(inChar)));
}

// One character against one, as the literals of a mask compare typed text:
// without regard to case.
bool SameChar(UniChar inA, UniChar inB) { return inA == inB || ToUpper(inA) == ToUpper(inB); }

// The scanning state of the compiler: what the next input run takes.
struct ScanState {
    // The state lasts for the whole filter: a placeholder, class or case flag stays in force for
    // later runs until another mark replaces it. In &9##-## both pairs take digits although the
    // class is given once.
    UniChar fPlaceholder = '_';
    int32_t fMode = VEditFilterGroupMask::kAllowEverything;
    std::vector<UniChar> fAllowed;
    uint8_t fUpperCase = 0;

    void SetClass(std::initializer_list<const std::vector<UniChar>*> inTables)
    {
        // Replaces the former class instead of adding to it. The tables share no character, so
        // sorting is enough here and no duplicates need removing.
        fAllowed.clear();
        for (const std::vector<UniChar>* table : inTables)
            fAllowed.insert(fAllowed.end(), table->begin(), table->end());
        std::sort(fAllowed.begin(), fAllowed.end());
        fMode = VEditFilterGroupMask::kAllowListed;
    }
    void Add(UniChar inChar)
    {
        // Leaves the list unsorted and possibly with duplicates; Normalize must run before the
        // list is copied into a group.
        fAllowed.push_back(inChar);
        fMode = VEditFilterGroupMask::kAllowListed;
    }
    void Normalize()
    {
        std::sort(fAllowed.begin(), fAllowed.end());
        fAllowed.erase(std::unique(fAllowed.begin(), fAllowed.end()), fAllowed.end());
    }
};

// Reads a quoted list from just after its opening quote; answers the
// position after the closing quote (the end for an unterminated list).
int32_t ReadQuotedList(const VString& inText, int32_t inPos, ScanState& ioState)
{
    const int32_t length = int32_t(inText.GetLength());
    ioState.fAllowed.clear();
    // An empty list ("") keeps this mode and so admits no character at all; the first Add turns it
    // into a listed class.
    ioState.fMode = VEditFilterGroupMask::kAllowNothing;
    bool itemStart = true;   // a dash here is an ordinary character
    int32_t i = inPos;
    while (i < length && inText[i] != '"') {
        const UniChar c = inText[i];
        if (c == ';') {
            itemStart = true;
            ++i;
            continue;
        }
        // Taking the dash alone keeps it from starting a range. After a range itemStart is true
        // again, so "a-c-x" gives a, b, c, the dash and x.
        if (c == '-' && itemStart) {
            ioState.Add(c);
            itemStart = false;
            ++i;
            continue;
        }
        ioState.Add(c);
        itemStart = false;
        // x-y: every character from x to y (nothing more when reversed).
        if (i + 2 < length && inText[i + 1] == '-' && inText[i + 2] != '"') {
            const UniChar last = inText[i + 2];
            // The first character was added above, so z-a yields just z. The 32-bit counter can
            // step past 0xFFFF, so a range ending there still finishes.
            for (uint32_t x = uint32_t(c) + 1; x <= uint32_t(last); ++x)
                ioState.Add(UniChar(x));
            i += 3;
            itemStart = true;
            continue;
        }
        ++i;
    }
    ioState.Normalize();
    // A closing quote is stepped over; without one the answer is the text's length, which ends the
    // caller's scan.
    return i < length ? i + 1 : length;
}

}   // namespace

// ---------------------------------------------------------------------------
// VEditFilterGroupMask

bool VEditFilterGroupMask::IsAllowedChar(UniChar inChar) const
{
    if (fAllowedMode == kAllowEverything)
        return true;
    if (fAllowedMode == kAllowNothing)
        return false;
    // Needs fAllowed sorted, which SetClass and ReadQuotedList see to before a group copies it.
    return std::binary_search(fAllowed.begin(), fAllowed.end(), inChar);
}

// ---------------------------------------------------------------------------
// VEntryFilterMask

VEntryFilterMask::~VEntryFilterMask() = default;

VEntryFilterMask* VEntryFilterMask::Create(const VString& inFilter, VDBLanguageContext* inContext,
                                           VString& outPlaceholder, unsigned char inKind)
{
    // The caller gets the new mask with its initial reference and must release it, as
    // V8ZTextFilterDelegate does.
    auto* mask = new VEntryFilterMask();
    mask->SetFilter(inFilter, inContext, outPlaceholder, inKind);
    return mask;
}

void VEntryFilterMask::SetFilter(const VString& inFilter, VDBLanguageContext* inContext, VString& outPlaceholder,
                                 unsigned char inKind)
{
    // The former groups and placeholder go first, so an empty filter ends with no groups and an
    // empty placeholder text.
    outPlaceholder.Clear();
    fGroups.clear();
    fFilter = inFilter;
    if (inFilter.IsEmpty())
        return;
    VString text = inFilter;
    // The transformation may rewrite the filter, so it must come before the length is taken and
    // the scan starts; the stored filter is the rewritten one.
    transformat(inContext, text, inKind);
    fFilter = text;
    ScanState state;
    // Counts positions in the entered text, not in the filter: marks and classes take none. For
    // &9##-## the groups are 0 to 1 (input), 2 (the dash) and 3 to 4 (input), and the placeholder
    // text is "__-__".
    int32_t position = 0;
    const int32_t length = int32_t(text.GetLength());
    // Copies the scanning state into the group, so a later class change leaves earlier groups
    // alone. Both ends are inclusive. The returned pointer stays good as fGroups grows, because
    // the vector holds owning pointers and the groups themselves do not move.
    auto addGroup = [this](int32_t inStart, int32_t inEnd, const ScanState& inState, bool inLiteral) {
        auto group = std::make_unique<VEditFilterGroupMask>(this);
        group->fLiteral = inLiteral ? 1 : 0;
        group->fStart = inStart;
        group->fEnd = inEnd;
        group->fPlaceholder = inState.fPlaceholder;
        group->fUpperCase = inState.fUpperCase;
        group->fAllowed = inState.fAllowed;
        group->fAllowedMode = inState.fMode;
        fGroups.push_back(std::move(group));
        return fGroups.back().get();
    };
    int32_t i = 0;
    while (i < length) {
        const UniChar c = text[i];
        if (c == '!') {
            // The character after the mark becomes the placeholder of later runs, even if it is a
            // mark itself: !*## shows "**". A mark at the very end changes nothing, and the step
            // of two simply ends the loop.
            if (i + 1 < length)
                state.fPlaceholder = text[i + 1];
            i += 2;
        } else if (c == '&' || c == '~') {
            // Each class mark sets the flag anew, so & also switches off the upper case that an
            // earlier ~ asked for.
            state.fUpperCase = c == '~' ? 1 : 0;
            ++i;
            if (i >= length)
                break;
            switch (text[i]) {
                case '9':
                    state.SetClass({&Digits()});
                    ++i;
                    break;
                case 'A':
                    state.SetClass({&UpperCaseLetters()});
                    ++i;
                    break;
                case 'a':
                    state.SetClass({&UpperCaseLetters(), &LowerCaseLetters()});
                    ++i;
                    break;
                case '@':
                    state.SetClass({&Digits(), &UpperCaseLetters(), &LowerCaseLetters()});
                    ++i;
                    break;
                case '"':
                    i = ReadQuotedList(text, i + 1, state);
                    break;
                case '#':
                    // The # is not consumed here: the main loop must read it as part of the run.
                    // The class in force stays, so ~# changes only the case rule.
                    break;   // the input run that follows takes the flag
                default:
                    ++i;   // an unknown class: only the case flag changed
                    break;
            }
        } else if (c == '#') {
            // A whole run of # becomes one group, since its positions share the same rules.
            int32_t count = 0;
            while (i < length && text[i] == '#') {
                ++count;
                ++i;
            }
            (void)addGroup(position, position + count - 1, state, false);
            for (int32_t k = 0; k < count; ++k)
                outPlaceholder.AppendUniChar(state.fPlaceholder);
            position += count;
        } else {
            const int32_t start = i;
            // The four marks are handled by the branches above, so the first character is ordinary
            // and a literal group has at least one position. Digits, letters and quotes are
            // literals too when no & or ~ precedes them.
            while (i < length && text[i] != '!' && text[i] != '#' && text[i] != '&' && text[i] != '~')
                ++i;
            VEditFilterGroupMask* group = addGroup(position, position + (i - start) - 1, state, true);
            group->fLiteralText = VString(text.GetCPointer() + start, i - start);
            outPlaceholder.AppendString(group->fLiteralText);
            position += i - start;
        }
    }
    // A filter that only names a class, such as &9, has neither input run nor literal. This single
    // group without real positions carries its rules, and InsertFree reads them as the first
    // group.
    if (fGroups.empty())
        (void)addGroup(-1, -1, state, false);
}

bool VEntryFilterMask::IsMaskByCharacter(const VEntryFilterMask* inMask)
{
    return inMask != nullptr && !inMask->IsEmpty() && !inMask->IsFree();
}

int32_t VEntryFilterMask::CountExpectedChars(const VEntryFilterMask* inMask)
{
    // -1 means that no count applies (no mask, an empty one or a free one), as distinct from 0 for
    // a mask made of literals alone.
    if (!IsMaskByCharacter(inMask))
        return -1;
    int32_t count = 0;
    for (const auto& group : inMask->fGroups)
        if (!group->IsLiteral())
            count += group->GetLength();
    return count;
}

int32_t VEntryFilterMask::AnalyseText(const VEntryFilterMask* inMask, const VString& inText, VString& outRaw)
{
    // Without positions there are no literals to take out, so the text is its own raw value.
    if (!IsMaskByCharacter(inMask) || inText.IsEmpty()) {
        outRaw = inText;
        return int32_t(outRaw.GetLength());
    }
    // Cleared before inText is read, so the two must be different strings.
    outRaw.Clear();
    const int32_t length = int32_t(inText.GetLength());
    for (const auto& group : inMask->fGroups) {
        if (group->IsLiteral())
            continue;
        // Picks the input positions by place, without checking their characters: with ##-##,
        // "12-34" gives "1234" and "1_-__" gives "1___", placeholders included. A short text stops
        // at its end, and characters beyond the mask are left out.
        for (int32_t p = group->fStart; p <= group->fEnd && p < length; ++p)
            outRaw.AppendUniChar(inText[p]);
    }
    return int32_t(outRaw.GetLength());
}

void VEntryFilterMask::InsertText(VString& ioText, int32_t& ioStart, int32_t& ioEnd, const VString& inTyped,
                                  int32_t inDirection) const
{
    if (IsEmpty())
        return;
    // The selection is a 0-based range whose end is excluded. It is brought inside the text and
    // put in order here, because both insert methods index the text with it unchecked.
    const int32_t length = int32_t(ioText.GetLength());
    ioStart = std::clamp(ioStart, 0, length);
    ioEnd = std::clamp(ioEnd, 0, length);
    if (ioStart > ioEnd)
        std::swap(ioStart, ioEnd);
    if (IsFree())
        InsertFree(ioText, ioStart, ioEnd, inTyped);
    else
        InsertPositional(ioText, ioStart, ioEnd, inTyped, inDirection);
}

void VEntryFilterMask::InsertFree(VString& ioText, int32_t& ioStart, int32_t& ioEnd, const VString& inTyped) const
{
    // Empty typed text means deletion of the selection. Remove and Replace count characters from
    // 1, hence the + 1 on the 0-based start.
    if (inTyped.IsEmpty()) {
        ioText.Remove(ioStart + 1, ioEnd - ioStart);
        ioEnd = ioStart;
        return;
    }
    const VEditFilterGroupMask& group = *fGroups[0];
    VString kept;
    const int32_t typedLength = int32_t(inTyped.GetLength());
    for (int32_t k = 0; k < typedLength; ++k) {
        // The case changes before the test, so with ~A a typed a is accepted as A, while with &A
        // it is dropped.
        const UniChar c = group.fUpperCase ? ToUpper(inTyped[k]) : inTyped[k];
        if (group.IsAllowedChar(c))
            kept.AppendUniChar(c);
    }
    if (kept.IsEmpty())
        return;   // nothing changes, not even the selection
    // Replaces the selection and puts the caret after the new text: "abcd" with 1 to 3 selected
    // and x typed becomes "axd", caret at 2.
    ioText.Replace(kept, ioStart + 1, ioEnd - ioStart);
    ioStart = ioEnd = ioStart + int32_t(kept.GetLength());
}

void VEntryFilterMask::InsertPositional(VString& ioText, int32_t& ioStart, int32_t& ioEnd, const VString& inTyped,
                                        int32_t inDirection) const
{
    VEditFilterGroupMaskIterator iterator(this);
    // Also sets the iterator on the group where writing starts. A start outside all groups, such
    // as just after the last position, takes no typing; only the selection is corrected.
    if (iterator.FindByPos(ioStart, nullptr) == nullptr) {
        (void)AdjustSelectionRange(ioStart, ioEnd, 0);
        return;
    }
    // A text shorter than the mask is completed with the mask's own
    // characters, so that every position can be written.
    const int32_t maskLength = fGroups.back()->fEnd + 1;
    // With ##-##, "1" becomes "1_-__". Each group starts from the length reached so far, so
    // existing characters are kept and the missing ones are appended in order.
    if (int32_t(ioText.GetLength()) < maskLength) {
        for (const auto& group : fGroups) {
            for (int32_t p = std::max(group->fStart, int32_t(ioText.GetLength())); p <= group->fEnd; ++p)
                ioText.AppendUniChar(group->IsLiteral() ? group->fLiteralText[p - group->fStart] : group->fPlaceholder);
        }
    }
    // From here characters are overwritten in place; the length does not change, and the same
    // value is given to Validate after the loop.
    const VIndex textLength = ioText.GetLength();
    UniChar* chars = ioText.GetCPointerForWrite(textLength);
    if (chars == nullptr)
        return;
    const bool deleting = inTyped.IsEmpty();
    const int32_t typedLength = int32_t(inTyped.GetLength());
    // p is the next position to write, k the next typed character, and last the last position
    // written (-1 while nothing was).
    int32_t p = ioStart, k = 0, last = -1;
    bool stop = false;
    // Goes on while typed characters remain or the selection reaches further, so one paste or one
    // deletion can cross several groups.
    for (VEditFilterGroupMask* group = iterator.Current(); group != nullptr && !stop && (k < typedLength || p < ioEnd);
         group = iterator.Next()) {
        if (group->IsLiteral()) {
            // Typed characters that match the literal are used up without being written, so both
            // "12-34" and "1234" fill ##-## alike. A mismatch ends the matching and leaves that
            // character to the next input run. A deletion has no typed characters and just passes
            // over the literal.
            const int32_t offset = std::max(0, p - group->fStart);
            for (int32_t i = offset; i < group->GetLength() && k < typedLength; ++i) {
                if (!SameChar(inTyped[k], group->fLiteralText[i]))
                    break;
                ++k;
            }
            p = std::max(p, group->fEnd + 1);
            continue;
        }
        if (p > group->fEnd)
            continue;
        while (p <= group->fEnd) {
            if (deleting) {
                if (p >= ioEnd)
                    break;
                // Deleting writes the placeholder rather than removing the character, since a
                // removal would shift the later characters out of their positions.
                chars[p] = group->fPlaceholder;
                last = p++;
            } else if (k < typedLength) {
                const UniChar c = group->fUpperCase ? ToUpper(inTyped[k]) : inTyped[k];
                // A refused character is used up but p stays, so the next one is tried at the same
                // position: 1x2 typed into ## gives "12".
                ++k;
                if (group->IsAllowedChar(c)) {
                    chars[p] = c;
                    last = p++;
                }
            } else {
                // The typed text is used up, so selected characters from p on keep their values: 7
                // typed over the whole of "12-34" gives "72-34".
                ioEnd = p;
                stop = true;
                break;
            }
        }
    }
    (void)ioText.Validate(textLength);
    // Nothing was written (no character accepted or an empty deletion), so there is no last
    // position to place the selection by.
    if (last < 0) {
        (void)AdjustSelectionRange(ioStart, ioEnd, 0);
        return;
    }
    // Only a rough place is set here; AdjustSelectionRange moves it off literals. With ##-##,
    // forward after position 1 gives 2, the dash, and ends on 3; backward after clearing 3 also
    // gives 2 but ends on 1.
    if (inDirection > 0) {
        ioStart = ioEnd = last + 1;
    } else if (inDirection < 0) {
        // Clearing position 0 gives a start of -1, which AdjustSelectionRange brings back to the
        // first input position.
        ioStart = last - 1;
        ioEnd = last + 1;
    } else {
        ioStart = last;
        ioEnd = last + 1;
    }
    (void)AdjustSelectionRange(ioStart, ioEnd, inDirection);
}

bool VEntryFilterMask::AdjustSelectionRange(int32_t& ioStart, int32_t& ioEnd, int32_t inDirection) const
{
    // Without positions the range is left as it is, which counts as success; false is kept for a
    // mask with no input position to go to.
    if (!IsMaskByCharacter(this))
        return true;
    const VEditFilterGroupMask* firstInput = nullptr;
    const VEditFilterGroupMask* lastInput = nullptr;
    for (const auto& group : fGroups) {
        if (group->IsLiteral())
            continue;
        if (firstInput == nullptr)
            firstInput = group.get();
        lastInput = group.get();
    }
    if (firstInput == nullptr)
        return false;
    // A reversed range (end before start) is judged by the character just before its start, a
    // normal one by the character at its start.
    const int32_t p = ioEnd < ioStart ? ioStart - 1 : ioStart;
    int32_t target = -1;
    size_t index = 0;
    for (; index < fGroups.size(); ++index)
        if (fGroups[index]->fStart <= p && p <= fGroups[index]->fEnd)
            break;
    if (index < fGroups.size()) {
        if (!fGroups[index]->IsLiteral()) {
            target = p;
        } else if (inDirection >= 0) {
            // The fallback when no input run follows the literal: in (##), forward from the
            // closing parenthesis at 3 goes back to 2.
            target = lastInput->fEnd;
            for (size_t i = index + 1; i < fGroups.size(); ++i)
                if (!fGroups[i]->IsLiteral()) {
                    target = fGroups[i]->fStart;
                    break;
                }
        } else {
            // The mirror case: in (##), backward from the opening parenthesis at 0 finds no run
            // before it and goes to 1.
            target = firstInput->fStart;
            for (size_t i = index; i-- > 0;)
                if (!fGroups[i]->IsLiteral()) {
                    target = fGroups[i]->fEnd;
                    break;
                }
        }
    } else {
        // Outside all groups: before the mask the first input position is taken, beyond it the
        // place just after the last one, which is 5 for ##-##.
        target = p < firstInput->fStart ? firstInput->fStart : lastInput->fEnd + 1;
    }
    // The result covers exactly one character, whatever the width given, and a reversed range
    // stays reversed.
    if (ioStart <= ioEnd) {
        ioStart = target;
        ioEnd = target + 1;
    } else {
        ioEnd = target;
        ioStart = target + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------
// VEditFilterGroupMaskIterator

VEditFilterGroupMaskIterator::VEditFilterGroupMaskIterator(const VEntryFilterMask* inMask)
    : fMask(RetainRefCountable(inMask))
{}

VEditFilterGroupMaskIterator::~VEditFilterGroupMaskIterator()
{
    // Balances the constructor's retain, which keeps the groups alive while the iterator is used.
    // The group pointers it hands out belong to the mask and are not to be deleted.
    if (fMask != nullptr)
        fMask->Release();
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Current() const
{
    return fMask != nullptr && fIndex < fMask->GetGroups().size() ? fMask->GetGroups()[fIndex].get() : nullptr;
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Next()
{
    // The index stops one past the last group, so further calls keep answering null.
    if (fMask != nullptr && fIndex < fMask->GetGroups().size())
        ++fIndex;
    return Current();
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::FindByPos(int32_t inPos, int32_t* outOffset)
{
    if (fMask == nullptr)
        return nullptr;
    const auto& groups = fMask->GetGroups();
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i]->fStart <= inPos && inPos <= groups[i]->fEnd) {
            // The iterator moves only on a match; when no group holds the position, it stays where
            // it was.
            fIndex = i;
            if (outOffset != nullptr)
                *outOffset = inPos - groups[i]->fStart;
            return groups[i].get();
        }
    }
    return nullptr;
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Previous(bool inSkipLiterals)
{
    // At the first group, or in a mask of fewer than two groups, there is nothing before and the
    // index does not move.
    if (fMask == nullptr || fMask->GetGroups().size() < 2 || fIndex == 0)
        return nullptr;
    --fIndex;
    while (inSkipLiterals && fMask->GetGroups()[fIndex]->IsLiteral()) {
        // Only literals were found down to the start: the answer is null, but the index has moved
        // and stays at 0.
        if (fIndex == 0)
            return nullptr;
        --fIndex;
    }
    return Current();
}

VEditFilterGroupMask* VEditFilterGroupMaskIterator::Last(bool inSkipLiterals)
{
    if (fMask == nullptr || fMask->GetGroups().empty())
        return nullptr;
    const auto& groups = fMask->GetGroups();
    for (size_t i = groups.size(); i-- > 0;) {
        if (!inSkipLiterals || !groups[i]->IsLiteral()) {
            // Moves the iterator to the group found, so Previous can go on from there; when only
            // literals exist and they are skipped, the index stays.
            fIndex = i;
            return groups[i].get();
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// V8ZTextFilterDelegate

namespace {

int32_t DirectionOf(int32_t inAdjustment)
{
    // Any other adjustment gives 0, which stays on the written character in InsertPositional and
    // is treated like forward on a literal in AdjustSelectionRange.
    return inAdjustment == kTextFilterAdjust_Forward ? 1 : inAdjustment == kTextFilterAdjust_Backward ? -1 : 0;
}

}   // namespace

V8ZTextFilterDelegate::~V8ZTextFilterDelegate() { ReleaseRefCountable(&fMask); }

int32_t V8ZTextFilterDelegate::Analyse(const VString& inText, VString& outRaw)
{
    const VRefPtr<VEntryFilterMask> hold(fMask);   // held for the operation
    outRaw.Clear();
    // A null mask is accepted here: the raw text is then the whole input.
    return VEntryFilterMask::AnalyseText(hold.Get(), inText, outRaw);
}

void V8ZTextFilterDelegate::Format(VString& ioText, int32_t& ioStart, int32_t& ioEnd, const VString& inTyped,
                                   int32_t inAdjustment)
{
    const VRefPtr<VEntryFilterMask> hold(fMask);   // held for the operation
    // Without a mask the typed text is not inserted at all; text and selection come back
    // unchanged.
    if (hold.Get() != nullptr)
        hold.Get()->InsertText(ioText, ioStart, ioEnd, inTyped, DirectionOf(inAdjustment));
}

void V8ZTextFilterDelegate::AdjustSelection(int32_t& ioStart, int32_t& ioEnd, int32_t inAdjustment)
{
    const VRefPtr<VEntryFilterMask> hold(fMask);   // held for the operation
    if (hold.Get() != nullptr)
        (void)hold.Get()->AdjustSelectionRange(ioStart, ioEnd, DirectionOf(inAdjustment));
}

bool V8ZTextFilterDelegate::IsFilterEmpty() const { return fMask == nullptr || fMask->IsEmpty(); }

bool V8ZTextFilterDelegate::IsMaskByCharacter() const
{
    return !IsFilterEmpty() && VEntryFilterMask::IsMaskByCharacter(fMask);
}

const VString& V8ZTextFilterDelegate::SetEntryFilter(const VString& inFilter, VDBLanguageContext* inContext,
                                                     unsigned char inKind)
{
    // The old mask loses this delegate's reference before the new one is stored; an operation that
    // holds it can still finish with it.
    ReleaseRefCountable(&fMask);
    fPlaceholder.Clear();
    if (!inFilter.IsEmpty())
        fMask = VEntryFilterMask::Create(inFilter, inContext, fPlaceholder, inKind);
    // The reference is to the delegate's own member, so the next SetEntryFilter changes what it
    // shows; copy it to keep it.
    return fPlaceholder;
}

// The caller receives a reference of its own and must release it.
VEntryFilterMask* V8ZTextFilterDelegate::RetainEntryFilterMask() const { return RetainRefCountable(fMask); }
