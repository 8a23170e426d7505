// The typing of the styled text edit view: keystrokes and deletions
// through the filter delegate, caret moves, the text limit, the change
// stamp, and the clipboard with the password rule.
#include <algorithm>
#include <climits>

#include "platform/gui/VEvent.h"
#include "platform/gui/VPasteboard.h"
#include "platform/gui/VStyledTextEditView.h"

namespace ovak {

namespace {

constexpr uint16_t kKey_Backspace = 51, kKey_ForwardDelete = 117, kKey_Left = 123, kKey_Right = 124, kKey_Home = 115,
                   kKey_End = 119;
constexpr UniChar kBullet = 0x2022;

// A pair is a high unit followed by a low one, so the stepping functions test both halves; a lone
// half counts as one position.
bool IsHighSurrogate(UniChar inChar) { return inChar >= 0xD800 && inChar <= 0xDBFF; }
bool IsLowSurrogate(UniChar inChar) { return inChar >= 0xDC00 && inChar <= 0xDFFF; }

// The position one character before or after inPos, a surrogate pair
// counting as one character.
int32_t StepBack(const VString& inText, int32_t inPos)
{
    if (inPos <= 0)
        return 0;
    --inPos;
    // With a pair at 1 and 2, stepping back from 3 reaches 2, a low half after a high one, and
    // goes on to 1. The test for inPos > 0 keeps the index inPos - 1 from going negative.
    if (inPos > 0 && IsLowSurrogate(inText[inPos]) && IsHighSurrogate(inText[inPos - 1]))
        --inPos;
    return inPos;
}

int32_t StepForward(const VString& inText, int32_t inPos)
{
    const int32_t length = int32_t(inText.GetLength());
    if (inPos >= length)
        return length;
    ++inPos;
    // The mirror case: from 1, the first step lands on 2 inside the pair, so the caret goes on to
    // 3. The length test comes first because inPos may now be at the end of the text.
    if (inPos < length && IsLowSurrogate(inText[inPos]) && IsHighSurrogate(inText[inPos - 1]))
        ++inPos;
    return inPos;
}

}   // namespace

// The font name doubles as the password switch. Display, copying and the styled half of pasting
// all ask here, so a change to the test affects them together.
bool VStyledTextEditView::IsPasswordView() const { return fFontName.EqualToString(VString("%password"), false); }

VString VStyledTextEditView::GetDisplayedText() const
{
    if (!IsPasswordView())
        return fText;
    VString bullets;
    const int32_t length = int32_t(GetTextLength());
    // One bullet stands for one character, not one code unit: a letter followed by a surrogate
    // pair is three units but shows two bullets. Offsets into the displayed text therefore need
    // not match offsets into fText.
    for (int32_t i = 0; i < length; i = StepForward(fText, i))
        bullets.AppendUniChar(kBullet);
    return bullets;
}

VString VStyledTextEditView::GetSelectedText() const
{
    VString selected;
    // Selection offsets count from 0 while GetSubString counts from 1: a selection from 2 to 5
    // asks for 3 units starting at 3.
    if (!IsPasswordView() && fSelEnd > fSelStart)
        fText.GetSubString(fSelStart + 1, fSelEnd - fSelStart, selected);
    return selected;
}

// The common end of typing and deletion: callers build the complete new text and the selection
// wanted after it, and this finds the difference. Text equal to the present one leaves the change
// stamp and undo alone but still moves the selection.
void VStyledTextEditView::ApplyEdit(const VString& inText, int32_t inStart, int32_t inEnd)
{
    const bool changed = !inText.EqualToStringRaw(fText);
    if (changed) {
        // The styled runs follow: what lies between the common start and
        // the common end of the two texts is replaced, in the style of the
        // character before.
        const VIndex oldLength = fText.GetLength(), newLength = inText.GetLength();
        VIndex prefix = 0;
        while (prefix < oldLength && prefix < newLength && fText[prefix] == inText[prefix])
            ++prefix;
        VIndex suffix = 0;
        // The suffix may not reach into the prefix. From "aa" to "aaa" the prefix takes 2 units
        // and the suffix must stay 0, so "a" is inserted at 2; without the bounds the two would
        // overlap and the middle length would go negative. From "abcd" to "abXd" the prefix is 2,
        // the suffix 1, and the range 2 to 3 becomes "X".
        while (suffix < oldLength - prefix && suffix < newLength - prefix &&
               fText[oldLength - 1 - suffix] == inText[newLength - 1 - suffix])
            ++suffix;
        VString middle;
        middle.AppendUniChars(inText.GetCPointer() + prefix, newLength - prefix - suffix);
        fStyled.ReplacePlain(int32_t(prefix), int32_t(oldLength - suffix), middle);
        // A reference is one piece: an edit inside it replaces all of it.
        fText = fStyled.GetText();
        ++fChangeStamp;
        _TakeUndoStep();
    }
    Select(inStart, inEnd, true);
    // The undo base is read only once both the new text and the new selection are in place.
    if (changed)
        fUndoBase = _CurrentState();
    if (changed)
        UpdateLayout(true);
    else
        Invalidate();
}

bool VStyledTextEditView::ReplaceSelection(const VString& inText)
{
    VString typed = inText;
    if (fTextLimit > 0) {
        // The selected units are about to go, so they do not count against the limit. With a limit
        // of 10, a text of 8 and 3 selected, 5 are kept and 5 may come in; a longer insertion is
        // cut to fit.
        const int64_t kept = int64_t(GetTextLength()) - (fSelEnd - fSelStart);
        const int64_t room = std::max<int64_t>(0, int64_t(fTextLimit) - kept);
        if (int64_t(typed.GetLength()) > room) {
            int32_t cut = int32_t(room);
            // Never half a surrogate pair.
            if (cut > 0 && IsHighSurrogate(typed[cut - 1]))
                --cut;
            typed.Truncate(cut);
        }
    }
    // Nothing to insert and nothing selected means no edit. An empty insertion over a selection
    // goes on and deletes it.
    if (typed.IsEmpty() && fSelStart == fSelEnd)
        return false;
    VString text = fText;
    text.Replace(typed, fSelStart + 1, fSelEnd - fSelStart);
    const int32_t caret = fSelStart + int32_t(typed.GetLength());
    ApplyEdit(text, caret, caret);
    return true;
}

bool VStyledTextEditView::TypeText(const VString& inText)
{
    if (SC_IsReadOnly() || inText.IsEmpty())
        return false;
    if (fFilter == nullptr || fFilter->IsFilterEmpty())
        return ReplaceSelection(inText);
    VString text = fText;
    int32_t start = fSelStart, end = fSelEnd;
    // The filter works on a copy and may rewrite the text and both offsets, so the result is
    // judged as a whole below. A result over the limit is dropped entirely rather than cut, but
    // one that is no longer than the present text is let through.
    fFilter->Format(text, start, end, inText, kTextFilterAdjust_Forward);
    if (fTextLimit > 0 && int64_t(text.GetLength()) > int64_t(fTextLimit) && text.GetLength() > fText.GetLength())
        return false;
    const bool changed = !text.EqualToStringRaw(fText);
    ApplyEdit(text, start, end);
    return changed;
}

bool VStyledTextEditView::DeleteBackward()
{
    if (SC_IsReadOnly())
        return false;
    int32_t start = fSelStart;
    if (start == fSelEnd) {
        if (start == 0)
            return false;
        // With only a caret, the range is widened by one whole character, so a surrogate pair is
        // deleted together; with a selection, the selection itself is the range.
        start = StepBack(fText, start);
    }
    return DeleteRange(start, fSelEnd, kTextFilterAdjust_Backward);
}

bool VStyledTextEditView::DeleteForward()
{
    if (SC_IsReadOnly())
        return false;
    int32_t end = fSelEnd;
    if (fSelStart == end) {
        if (end >= int32_t(GetTextLength()))
            return false;
        end = StepForward(fText, end);
    }
    return DeleteRange(fSelStart, end, kTextFilterAdjust_None);
}

bool VStyledTextEditView::DeleteRange(int32_t inStart, int32_t inEnd, int32_t inAdjustment)
{
    VString text = fText;
    if (fFilter != nullptr && !fFilter->IsFilterEmpty()) {
        fFilter->Format(text, inStart, inEnd, VString(), inAdjustment);
    } else {
        // Without a filter the caret collapses to the start of the removed range; in both branches
        // inStart and inEnd end up as the selection handed to ApplyEdit.
        text.Remove(inStart + 1, inEnd - inStart);
        inEnd = inStart;
    }
    const bool changed = !text.EqualToStringRaw(fText);
    ApplyEdit(text, inStart, inEnd);
    return changed;
}

// INT32_MIN and INT32_MAX mean the start and end of the text; for other values only the sign
// matters, and one call moves one character at most. Without a mask, a plain move from a selection
// 2 to 5 just collapses it, to 2 going left or 5 going right.
void VStyledTextEditView::MoveCaret(int32_t inDelta, bool inExtend)
{
    const bool masked = fFilter != nullptr && fFilter->IsMaskByCharacter();
    int32_t position = inDelta < 0 ? fSelStart : fSelEnd;
    if (inDelta == INT32_MIN)
        position = 0;
    else if (inDelta == INT32_MAX)
        position = int32_t(GetTextLength());
    else if (inDelta < 0)
        position = (fSelStart != fSelEnd && !inExtend && !masked) ? fSelStart : StepBack(fText, fSelStart);
    else if (inDelta > 0)
        position =
            (fSelStart != fSelEnd && !inExtend && !masked) ? fSelEnd : StepForward(fText, masked ? fSelStart : fSelEnd);
    // Under a by-character mask a selection does not collapse: the step is taken from fSelStart in
    // both directions, and the filter then settles the final range. inExtend has no effect here.
    if (masked) {
        int32_t start = position, end = position;
        fFilter->AdjustSelection(start, end, inDelta < 0 ? kTextFilterAdjust_Backward : kTextFilterAdjust_Forward);
        Select(start, end, true);
    } else if (inExtend) {
        Select(inDelta < 0 ? position : fSelStart, inDelta < 0 ? fSelEnd : position, true);
    } else {
        Select(position, position, true);
    }
    Invalidate();
}

bool VStyledTextEditView::HandleKey(const VKeyEvent& inKey)
{
    const uint32_t modifiers = inKey.GetModifiers();
    const bool extend = (modifiers & kModifier_Shift) != 0;
    if ((modifiers & kModifier_Command) != 0) {
        // Ctrl+Home and Ctrl+End go to the start and the end of the text.
        if (inKey.GetKeyCode() == kKey_Home || inKey.GetKeyCode() == kKey_End) {
            MoveCaret(inKey.GetKeyCode() == kKey_Home ? INT32_MIN : INT32_MAX, extend);
            return true;
        }
        const VString& typed = inKey.GetAlternateText().IsEmpty() ? inKey.GetText() : inKey.GetAlternateText();
        // Setting bit 0x20 folds upper case to lower, so 'C' (0x43) matches 'c' (0x63). Text of
        // any length but one gives 0 and falls to the default, leaving the key unhandled.
        const UniChar c = typed.GetLength() == 1 ? UniChar(typed[0] | 0x20) : 0;
        switch (c) {
            case 'a':
                (void)SelectAll();
                Invalidate();
                return true;
            case 'c':
                return DoCopy();
            case 'x':
                return DoCut();
            case 'v':
                return DoPaste();
            default:
                return false;
        }
    }
    switch (inKey.GetKeyCode()) {
        case kKey_Backspace:
            (void)DeleteBackward();
            // The key counts as handled even when nothing could be deleted, as at the start of the
            // text.
            return true;
        case kKey_ForwardDelete:
            (void)DeleteForward();
            return true;
        case kKey_Left:
            MoveCaret(-1, extend);
            return true;
        case kKey_Right:
            MoveCaret(1, extend);
            return true;
        case kKey_Home:
            MoveCaret(INT32_MIN, extend);
            return true;
        case kKey_End:
            MoveCaret(INT32_MAX, extend);
            return true;
        default:
            break;
    }
    const VString& text = inKey.GetText();
    // Backspace may also arrive as the character 8 under another key code; the test must precede
    // the text input below, which refuses characters under 32.
    if (text.GetLength() == 1 && text[0] == 8) {
        (void)DeleteBackward();
        return true;
    }
    if ((modifiers & kModifier_TextInput) != 0 && !text.IsEmpty() && text[0] >= 32) {
        (void)TypeText(text);
        return true;
    }
    return false;
}

bool VStyledTextEditView::CanCopy() const { return !IsPasswordView() && fSelEnd > fSelStart; }

bool VStyledTextEditView::DoCopy()
{
    if (!CanCopy())
        return false;
    VPasteboard& pasteboard = VPasteboard::Get();
    // The pasteboard is cleared only after CanCopy has agreed, so a refused copy leaves its
    // earlier contents in place.
    pasteboard.Clear();
    CopySelectionToScrap(pasteboard);
    return true;
}

void VStyledTextEditView::CopySelectionToScrap(VScrap& ioScrap) const
{
    (void)ioScrap.PutText(GetSelectedText(), eCRM_NONE);
    if (!fStyledScrap || IsPasswordView() || fSelEnd <= fSelStart)
        return;
    // The styled form is added beside the plain text, so a reader that does not know the span kind
    // can still take the words.
    const std::string span = GetSpanText(fSelStart, fSelEnd).ToStdString();
    (void)ioScrap.PutData(VString(SCRAP_KIND_SPAN_TEXT), span.data(), span.size());
}

bool VStyledTextEditView::InsertScrap(const VScrap& inScrap)
{
    std::vector<uint8_t> bytes;
    if (fStyledScrap && !IsPasswordView() && inScrap.GetData(VString(SCRAP_KIND_SPAN_TEXT), bytes)) {
        const VString span(std::string(bytes.begin(), bytes.end()).c_str());
        const int32_t start = std::min(fSelStart, fSelEnd), end = std::max(fSelStart, fSelEnd);
        const int32_t before = int32_t(GetTextLength());
        if (SetSpanText(span, start, end)) {
            // The caret goes after the inserted text, whose length is measured from the growth of
            // the view because the span source may contain markup. With 10 units, 2 to 5 replaced
            // and 11 afterwards, the caret is 2 + 11 - 7 = 6.
            const int32_t caret = start + int32_t(GetTextLength()) - (before - (end - start));
            Select(caret, caret, false);
            return true;
        }
    }
    VString text;
    // Reached when there is no usable span text or SetSpanText refuses it; the plain text then
    // passes the filter and the limit like typed text.
    return inScrap.GetText(text) && !text.IsEmpty() && TypeText(text);
}

bool VStyledTextEditView::DoCut()
{
    if (SC_IsReadOnly() || !DoCopy())
        return false;
    // DoCopy succeeds only with a selection, so this removes exactly that and never the character
    // before a caret.
    return DeleteBackward();
}

bool VStyledTextEditView::DoPaste()
{
    if (SC_IsReadOnly())
        return false;
    return InsertScrap(VPasteboard::Get());
}

}   // namespace ovak
