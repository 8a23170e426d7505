// The input method manager: composition over the focused text element.
#include "platform/gui/VIMEManager.h"

#include <algorithm>

#include "platform/gui/VEvent.h"
#include "platform/gui/VFocusable.h"
#include "platform/gui/VWindowServer.h"

namespace ovak {

namespace {

// Key codes that doCommandBySelector and insertText pass to PostKey; the character that goes with
// a key, if any, is given separately.
constexpr uint16_t kKeyReturn = 36, kKeyTab = 48, kKeyBackspace = 51, kKeyEscape = 53, kKeyDelete = 117, kKeyLeft = 123,
                   kKeyRight = 124, kKeyDown = 125, kKeyUp = 126;

// Trims a range to a text of inLength characters. A start exactly at the end is kept as an empty
// range, since a caret may stand there; a start beyond it is not found, and a negative length
// counts as 0. With length 5, {3, 10} gives {3, 2}, {5, 4} gives {5, 0} and {6, 1} gives not
// found.
VTextRange Clip(VTextRange inRange, int32_t inLength)
{
    if (inRange.IsNotFound() || inRange.fLocation > inLength)
        return VTextRange{};
    // Added in 64 bits, because a caller may give a huge length to mean "to the end" and a 32-bit
    // sum would overflow before the clipping.
    const int64_t end = std::min<int64_t>(int64_t(inRange.fLocation) + std::max(0, inRange.fLength), inLength);
    return VTextRange{inRange.fLocation, int32_t(end - inRange.fLocation)};
}

}   // namespace

void VIMEManager::SetDelegate(IIMEManagerDelegate* inDelegate)
{
    if (inDelegate == fDelegate)
        return;
    // The old delegate is not called: it may be going away (it shows its
    // own text again when it loses the focus).
    fDelegate = inDelegate;
    // Counts a change to null too. Setting the same delegate again returned above, so it keeps
    // both the stamp and the running composition.
    ++fDelegateStamp;
    _ClearMarked();
}

void VIMEManager::DisableIME()
{
    fEnabled = false;
    if (!fMarked.IsEmpty()) {
        // Cleared before the delegate is told, so that a delegate asking for the composed text
        // during the call gets its own text back.
        _ClearMarked();
        if (fDelegate != nullptr)
            fDelegate->IME_MarkedTextChanged();
    }
}

void VIMEManager::_ClearMarked()
{
    fMarked.Clear();
    fMarkedSelection = VTextRange{0, 0};
}

// Builds the shown text on each call from the delegate's text, which is not changed. With "hello
// world", selection 6 to 11 and marked text "abc", the result is "hello abc" and outMarkedStart is
// 6.
bool VIMEManager::GetComposedText(VString& outText, int32_t& outMarkedStart) const
{
    int32_t start = 0, end = 0;
    if (fDelegate == nullptr || !fDelegate->IME_GetText(outText, start, end)) {
        outText.Clear();
        outMarkedStart = 0;
        return false;
    }
    const int32_t length = outText.GetLength();
    start = std::clamp(start, 0, length);
    // Clamped from start, not from 0, so the length replaced below can't be negative.
    end = std::clamp(end, start, length);
    outMarkedStart = start;
    // VString positions count from 1, the offsets here from 0.
    if (!fMarked.IsEmpty())
        outText.Replace(fMarked, start + 1, end - start);
    return true;
}

VTextRange VIMEManager::markedRange() const
{
    VString text;
    int32_t start = 0;
    if (fMarked.IsEmpty() || !GetComposedText(text, start))
        return VTextRange{};
    return VTextRange{start, fMarked.GetLength()};
}

VTextRange VIMEManager::selectedRange() const
{
    VString text;
    int32_t start = 0, end = 0;
    if (fDelegate == nullptr || !fDelegate->IME_GetText(text, start, end))
        return VTextRange{};
    if (fMarked.IsEmpty())
        return VTextRange{start, end - start};
    // The marked selection is relative to the marked text: a caret at 2 in text marked from 6 is
    // reported as {8, 0}.
    return VTextRange{start + fMarkedSelection.fLocation, fMarkedSelection.fLength};
}

void VIMEManager::setMarkedText(const VString& inText, VTextRange inSelected, VTextRange inReplacement)
{
    if (fDelegate == nullptr || !fEnabled)
        return;
    VString text;
    int32_t start = 0, end = 0;
    if (!fDelegate->IME_GetText(text, start, end))
        return;
    // A new composition over a given range takes that range's place.
    if (fMarked.IsEmpty() && !inReplacement.IsNotFound()) {
        // Nothing is marked yet, so the shown text and the delegate's own text are the same and
        // the range can be clipped to the latter.
        VTextRange range = Clip(inReplacement, text.GetLength());
        if (!range.IsNotFound())
            fDelegate->IME_Select(range.fLocation, range.fLocation + range.fLength);
    }
    fMarked = inText;
    if (fMarked.IsEmpty()) {
        _ClearMarked();
    } else {
        // Without a usable selection the caret goes after the marked text. For 4 marked
        // characters, {1, 10} becomes {1, 3}, while {9, 0} lies outside and becomes {4, 0}.
        VTextRange selection =
            Clip(inSelected.IsNotFound() ? VTextRange{fMarked.GetLength(), 0} : inSelected, fMarked.GetLength());
        fMarkedSelection = selection.IsNotFound() ? VTextRange{fMarked.GetLength(), 0} : selection;
    }
    fDelegate->IME_MarkedTextChanged();
}

void VIMEManager::unmarkText()
{
    // Passes a copy: insertText clears fMarked before it types, and a reference to it would be
    // empty by then.
    if (!fMarked.IsEmpty())
        insertText(VString(fMarked), VTextRange{});
}

std::vector<VString> VIMEManager::validAttributesForMarkedText() const
{
    // Marked text shows underlined.
    return {VString("underline")};
}

VString VIMEManager::attributedSubstringForProposedRange(VTextRange inRange, VTextRange* outActual) const
{
    VString text, result;
    int32_t start = 0;
    VTextRange range;
    if (GetComposedText(text, start))
        range = Clip(inRange, text.GetLength());
    // An empty range gives an empty string, yet outActual still reports where it lies.
    if (!range.IsNotFound() && range.fLength > 0)
        text.GetSubString(range.fLocation + 1, range.fLength, result);
    if (outActual != nullptr)
        *outActual = range;
    return result;
}

void VIMEManager::insertText(const VString& inText, VTextRange inReplacement)
{
    if (fDelegate == nullptr)
        return;
    const VWindow window = fDelegate->IME_GetWindow();
    // Held locally so that the steps below keep to one delegate and its window, even if a callback
    // changes fDelegate.
    IIMEManagerDelegate* delegate = fDelegate;
    if (!fMarked.IsEmpty()) {
        _ClearMarked();
        delegate->IME_MarkedTextChanged();
    }
    if (!inReplacement.IsNotFound()) {
        VString text;
        int32_t start = 0, end = 0;
        if (delegate->IME_GetText(text, start, end)) {
            VTextRange range = Clip(inReplacement, text.GetLength());
            if (!range.IsNotFound())
                delegate->IME_Select(range.fLocation, range.fLocation + range.fLength);
            // The selected range is deleted by a Backspace key. An empty range must not send one,
            // as it would delete the character before the caret.
            if (inText.IsEmpty() && range.fLength > 0)
                (void)VWindowServer::Get().PostKey(kEventSub_KeyDown, VString(), kKeyBackspace, 0, window);
        }
    }
    if (!window.IsNull())
        VWindowServer::Get().PostTypedText(inText, window);
}

int32_t VIMEManager::characterIndexForPoint(const VPoint& inGlobal) const
{
    if (fDelegate == nullptr)
        return VTextRange::kNotFound;
    const VWindow window = fDelegate->IME_GetWindow();
    if (window.IsNull())
        return VTextRange::kNotFound;
    const int32_t index = fDelegate->IME_GetTextOffsetFromLocalPos(window.GlobalToLocal(inGlobal));
    return index < 0 ? VTextRange::kNotFound : index;
}

VRect VIMEManager::firstRectForCharacterRange(VTextRange inRange, VTextRange* outActual) const
{
    VString text;
    int32_t start = 0;
    VTextRange range;
    const VWindow window = fDelegate != nullptr ? fDelegate->IME_GetWindow() : VWindow();
    if (!window.IsNull() && GetComposedText(text, start))
        range = Clip(inRange, text.GetLength());
    if (outActual != nullptr)
        *outActual = range;
    // Also the way out without a delegate or window, so fDelegate can be used below without a
    // test.
    if (range.IsNotFound())
        return VRect{};
    double x1 = 0, y1 = 0, h1 = 0, x2 = 0, y2 = 0, h2 = 0;
    fDelegate->IME_GetCaretCoords(range.fLocation, x1, y1, h1);
    fDelegate->IME_GetCaretCoords(range.fLocation + range.fLength, x2, y2, h2);
    // A range that runs onto another line gives its first line only: from
    // its start, no wider than the caret.
    const double width = (y2 == y1 && x2 > x1) ? x2 - x1 : 0;
    const VPoint origin = window.LocalToGlobal({x1, y1});
    return VRect{origin.x, origin.y, width, h1};
}

bool VIMEManager::doCommandBySelector(const VString& inCommand)
{
    // A character of 0 marks a key that types nothing; it is posted with an empty text.
    static const struct {
        const char* fName;
        uint16_t fKey;
        UniChar fChar;
    } kCommands[] = {
        {"insertNewline", kKeyReturn, 13},
        {"insertTab", kKeyTab, 9},
        {"deleteBackward", kKeyBackspace, 8},
        {"deleteForward", kKeyDelete, 127},
        {"moveLeft", kKeyLeft, 0},
        {"moveRight", kKeyRight, 0},
        {"moveUp", kKeyUp, 0},
        {"moveDown", kKeyDown, 0},
        {"cancelOperation", kKeyEscape, 27},
    };
    if (fDelegate == nullptr)
        return false;
    for (const auto& c : kCommands) {
        if (inCommand.EqualToStringRaw(VString(c.fName))) {
            VString text;
            if (c.fChar != 0)
                text.AppendUniChar(c.fChar);
            (void)VWindowServer::Get().PostKey(kEventSub_KeyDown, text, c.fKey, 0, fDelegate->IME_GetWindow());
            // True means the command is known; the result of PostKey is not reported.
            return true;
        }
    }
    return false;
}

}   // namespace ovak
