// The spelling dialog over the built-in dialog layer: the window is made
// from the form "SpellCheckerDialog" when first needed, filled by the
// checker with the word it reached, and its buttons send the user's choice
// back to the checker, which then moves on to the next word.
#include "opening/dialogs/VSpellCheckerDialog.h"

#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/gui/VEvent.h"

using namespace ovak;

// All of the window's state is static and guarded by this one lock. The lock has to be recursive
// because the operations nest: Show takes it and then calls Get, IsVisible and Hide, which take it
// again.
VCriticalSection VSpellCheckerDialog::fMutex;
// Null whenever no window exists. _FillWord, _DoButton and the selection handler all work on this
// pointer, and the handlers ignore a dialog that is not this one.
V8ZDialog* VSpellCheckerDialog::fDialog = nullptr;
VSpellCheckerDialog* VSpellCheckerDialog::fDialogDelegate = nullptr;
// Remembers that a window was attempted, even when loading the form failed, so repeated Show calls
// do not retry a form that cannot load. CloseAndDestroy and DoDialogDestroyed allow a new attempt.
bool VSpellCheckerDialog::fDialogInitDone = false;
// Tells a closed window from a hidden one. A closed window is shown again with its kind and
// options, a hidden one is simply shown again as it was.
bool VSpellCheckerDialog::fDialogIsClosed = true;
bool VSpellCheckerDialog::fIsSpellCheckComplete = false;
bool VSpellCheckerDialog::fShouldCloseOnCheckComplete = false;

namespace {

// The objects of the form.
const VString kCommentMispelledWord("vCommentMispelledWord");
const VString kMispelledWord("vMispelledWord");
const VString kCommentNewWord("vCommentNewWord");
const VString kNewWord("vNewWord");
const VString kCommentSuggestions("vCommentSuggestions");
const VString kSuggestions("vSuggestions");
const VString kListSuggestions("vListSuggestions");
const VString kIgnore("vIgnore");
const VString kLearn("vLearn");
const VString kReplace("vReplace");
const VString kReplaceAlways("vReplaceAlways");
const VString kNext("vNext");
const VString kPrev("vPrev");

// Window options of the dialog: a close box and a title bar.
constexpr uint32_t kSpellDialogWindowOptions = 6;

bool spelldialog_Is(const VString& inName, const VString& inObject) { return inName.EqualToString(inObject, true); }

}   // namespace

// Creates the instance on first use. The attachment is tested at each call, not just at creation,
// so the instance is registered again if the checker has since lost its dialog, while an engine
// with its own dialog is left alone.
VSpellCheckerDialog* VSpellCheckerDialog::Get()
{
    StLocker lock(&fMutex);
    if (fDialogDelegate == nullptr)
        fDialogDelegate = new VSpellCheckerDialog();
    VSpellChecker& checker = VSpellChecker::Get();
    if (!checker.HasClientSpellDialog())
        checker.SetDialogDelegate(fDialogDelegate);
    return fDialogDelegate;
}

// The order matters: the window goes first, while the delegate it calls back still exists, then
// the checker lets go of the instance, and only then is it deleted.
void VSpellCheckerDialog::DeInit()
{
    StLocker lock(&fMutex);
    CloseAndDestroy();
    if (fDialogDelegate == nullptr)
        return;
    VSpellChecker& checker = VSpellChecker::Get();
    // The checker may hold another delegate by now; that one must stay in place.
    if (checker.GetDialogDelegate() == fDialogDelegate)
        checker.SetDialogDelegate(nullptr);
    delete fDialogDelegate;
    fDialogDelegate = nullptr;
}

V8ZDialog* VSpellCheckerDialog::GetDialog()
{
    StLocker lock(&fMutex);
    return fDialog;
}

bool VSpellCheckerDialog::_MakeWindow()
{
    if (fDialog != nullptr)
        return true;
    // One attempt until the dialog is closed and destroyed.
    if (fDialogInitDone || fDialogDelegate == nullptr)
        return false;
    // Set before the creation, so that a failed attempt counts as well as a successful one.
    fDialogInitDone = true;
    if (gDatabase_dial8z != nullptr)
        fDialog = V8ZDialog::Create(gDatabase_dial8z, VString("SpellCheckerDialog"), fDialogDelegate, nullptr);
    return fDialog != nullptr;
}

bool VSpellCheckerDialog::Show()
{
    // The lock covers the whole decision, and Get must come before _MakeWindow, which refuses to
    // work without a delegate.
    StLocker lock(&fMutex);
    (void)Get();
    VSpellChecker& checker = VSpellChecker::Get();
    // Both conditions are needed: continuous checking switched on, and a text for the checker to
    // read. When either is missing, a visible window is hidden but kept for the next Show.
    if (checker.IsEnabledContinuousSpellCheck() && checker.GetDelegate() != nullptr) {
        if (!IsVisible()) {
            if (fDialog == nullptr && !_MakeWindow())
                return false;
            if (fDialogIsClosed) {
                (void)fDialog->Show(V8ZDialog::kWindow_Palette, kSpellDialogWindowOptions);
                fDialogIsClosed = false;
            } else {
                (void)fDialog->Show();
            }
        }
    } else if (IsVisible()) {
        Hide();
    }
    // Asks the window itself instead of assuming success, because the results of the Show calls
    // above are ignored.
    return IsVisible();
}

bool VSpellCheckerDialog::IsVisible()
{
    StLocker lock(&fMutex);
    return fDialog != nullptr && fDialog->IsVisible();
}

void VSpellCheckerDialog::Hide()
{
    StLocker lock(&fMutex);
    if (fDialog != nullptr)
        (void)fDialog->Hide();
}

// Starts from a fresh window, turns continuous checking on for the duration and walks the text
// through the buttons. The result is fIsSpellCheckComplete, which _FillWord sets when the checker
// reports an empty word, so closing the dialog earlier leaves it false.
bool VSpellCheckerDialog::RunModal()
{
    StLocker lock(&fMutex);
    fIsSpellCheckComplete = false;
    // A modeless window may still be open; it must go, since _MakeWindow would otherwise hand back
    // that one to be run as the modal dialog.
    CloseAndDestroy();
    VSpellChecker& checker = VSpellChecker::Get();
    if (checker.GetDelegate() == nullptr || Get() == nullptr)
        return true;
    const bool wasContinuous = checker.IsEnabledContinuousSpellCheck();
    checker.EnableContinuousSpellCheck(true);
    // Puts back the caller's continuous checking setting, and only when it differs. Each way out
    // after this point has to call it; a new early return must do so too.
    auto restore = [&] {
        if (checker.IsEnabledContinuousSpellCheck() != wasContinuous)
            checker.EnableContinuousSpellCheck(wasContinuous);
    };
    // Probes for a first mistake before any window is made, so a text without mistakes completes
    // without a dialog flashing up.
    if (!checker.MoveToNextMispelledWord()) {
        fIsSpellCheckComplete = true;
    } else {
        // Back before the first word, so that the dialog is filled with it.
        (void)checker.MoveToPreviousMispelledWord();
        if (!_MakeWindow()) {
            restore();
            return true;
        }
        // A local reference keeps the dialog usable through its event loop even if
        // DoDialogDestroyed clears fDialog meanwhile.
        VRefPtr<V8ZDialog> dialog(fDialog);
        if (dialog->Show(V8ZDialog::kWindow_Modal, kSpellDialogWindowOptions)) {
            // The window must be visible before the move to the next word, because
            // SetSpellDialogMispelledWord drops whatever arrives while it is not.
            fDialogIsClosed = false;
            (void)checker.MoveToNextMispelledWord();
            dialog->RunEventLoop();
        }
        CloseAndDestroy();
    }
    restore();
    return fIsSpellCheckComplete;
}

// Resets the state before releasing the window. Callbacks that arrive during the close then find
// fDialog null and do nothing, and the next _MakeWindow may try again. It can be called when no
// window exists.
void VSpellCheckerDialog::CloseAndDestroy()
{
    StLocker lock(&fMutex);
    V8ZDialog* dialog = fDialog;
    fDialog = nullptr;
    fDialogInitDone = false;
    fDialogIsClosed = true;
    V8ZDialog::CloseAndRelease(dialog, false);
}

void VSpellCheckerDialog::ShouldCloseOnCheckComplete(bool inShouldClose)
{
    StLocker lock(&fMutex);
    fShouldCloseOnCheckComplete = inShouldClose;
}

void VSpellCheckerDialog::ShowSpellDialog(bool inShow)
{
    StLocker lock(&fMutex);
    if (inShow && !IsVisible()) {
        (void)Show();
        // A window that was just shown starts with an empty word, which clears the fields and
        // disables the action buttons until the checker reports one. If Show failed, this call
        // returns at once.
        SetSpellDialogMispelledWord(VString(), {}, false);
    } else if (!inShow && IsVisible()) {
        Hide();
    }
}

// Common filling for spelling and grammar results. The caller holds fMutex and has checked
// IsVisible, which also guarantees that fDialog is not null here.
void VSpellCheckerDialog::_FillWord(const VString& inComment, const VString& inWord,
                                    const std::vector<VString>& inSuggestions, bool inCanIgnoreOrLearn,
                                    bool inRedefineArray)
{
    V8ZDialog* d = fDialog;
    d->SetString(kCommentMispelledWord, inComment, true);
    d->SetString(kMispelledWord, inWord, true);
    // Kept so that _DoButton can tell whether the user has edited the displayed word since it was
    // filled in.
    fCurrentWord = inWord;
    // An empty word is the signal that no mistake is left, not a word to display.
    if (inWord.IsEmpty()) {
        // The end of the text.
        for (const VString* button : {&kIgnore, &kLearn, &kReplace, &kReplaceAlways})
            d->SetEnabled(*button, false, false);
        d->SetString(kNewWord, VString(), true);
        d->SetTextArray(kSuggestions, {});
        fIsSpellCheckComplete = true;
        if (fShouldCloseOnCheckComplete)
            d->Cancel();
        return;
    }
    if (inRedefineArray)
        d->NewArray(kSuggestions);
    d->SetTextArray(kSuggestions, inSuggestions);
    if (!inSuggestions.empty()) {
        // Array positions count from 1, so this selects the same entry that front() proposes as
        // the replacement.
        d->SetArraySelection(kSuggestions, 1);
        d->SetString(kNewWord, inSuggestions.front(), true);
    } else {
        d->SetString(kNewWord, VString(), true);
    }
    d->SetEnabled(kIgnore, false, inCanIgnoreOrLearn);
    d->SetEnabled(kLearn, false, inCanIgnoreOrLearn);
    ISpellCheckerDelegate* text = VSpellChecker::Get().GetDelegate();
    // Replacing needs a text that can be written; for a read-only text both replace buttons stay
    // off, while ignoring and learning do not depend on it.
    const bool canReplace = text != nullptr && !text->SC_IsReadOnly();
    d->SetEnabled(kReplace, false, canReplace);
    d->SetEnabled(kReplaceAlways, false, canReplace);
}

void VSpellCheckerDialog::SetSpellDialogMispelledWord(const VString& inWord, const std::vector<VString>& inSuggestions,
                                                      bool inIsReplacement)
{
    StLocker lock(&fMutex);
    if (!IsVisible())
        return;
    // For a replacement the comment changes and the negated flag disables Ignore and Learn,
    // leaving the replace buttons to the read-only test.
    _FillWord(inIsReplacement ? fTextToReplace : fNotInDictionary, inWord, inSuggestions, !inIsReplacement, false);
}

void VSpellCheckerDialog::SetSpellDialogBadGrammar(const VString& inPhrase, const SpellCheckResult& inResult)
{
    StLocker lock(&fMutex);
    if (!IsVisible())
        return;
    VString word;
    // The result's range counts from 0 and excludes its end, while GetSubString counts from 1 and
    // takes a length. A range of 4 to 7 becomes position 5, length 3. Reversed ranges and ranges
    // past the phrase are not extracted.
    if (inResult.fEnd > inResult.fStart && inResult.fEnd <= uint32_t(inPhrase.GetLength()))
        inPhrase.GetSubString(VIndex(inResult.fStart) + 1, VIndex(inResult.fEnd - inResult.fStart), word);
    _FillWord(inResult.fDescription.IsEmpty() ? fBadGrammar : inResult.fDescription, word, inResult.fSuggestions, false,
              true);
}

void VSpellCheckerDialog::DoDialogWillShow(V8ZDialog* inDialog)
{
    StLocker lock(&fMutex);
    if (inDialog == nullptr)
        return;
    // The localized texts, when the dialogs' localization has them.
    VString text;
    // The first key doubles as a probe: if it has no translation the other four are not looked up,
    // and the English defaults from the class stay. A single missing key among the others keeps
    // just its own default.
    if (gDatabase_dial8z != nullptr && gDatabase_dial8z->LocalizeStringWithKey(VString("SCDlgNotInDictionary"), text)) {
        fNotInDictionary = text;
        const std::pair<const char*, VString*> others[] = {
            {"SCDlgBadGrammar", &fBadGrammar},
            {"SCDlgTextToReplace", &fTextToReplace},
            {"SCDlgReplaceWith", &fReplaceWith},
            {"SCDlgSuggestedCorrectSpelling", &fSuggestedCorrectSpelling},
        };
        for (const auto& [key, target] : others)
            if (gDatabase_dial8z->LocalizeStringWithKey(VString(key), text))
                *target = text;
    }
    inDialog->SetString(kCommentMispelledWord, fNotInDictionary, true);
    inDialog->SetString(kCommentNewWord, fReplaceWith, true);
    inDialog->SetString(kCommentSuggestions, fSuggestedCorrectSpelling, true);
    fCurrentWord.Clear();
}

void VSpellCheckerDialog::DoDialogWillClose(V8ZDialog*)
{
    StLocker lock(&fMutex);
    fDialogIsClosed = true;
}

void VSpellCheckerDialog::DoDialogDestroyed(V8ZDialog* inDialog)
{
    StLocker lock(&fMutex);
    // Compares first, so the end of a window that was already replaced or released does not wipe
    // the state of the current one.
    if (inDialog != nullptr && inDialog == fDialog) {
        fDialog = nullptr;
        fDialogIsClosed = true;
        fDialogInitDone = false;
    }
}

void VSpellCheckerDialog::DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject*, VMouseEvent& inEvent)
{
    if (inEvent.GetSubKind() == kEventSub_MouseUp && inDialog != nullptr)
        _DoButton(inDialog, inDialog->GetLastObjectName());
}

void VSpellCheckerDialog::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inActionName)
{
    _DoButton(inDialog, inActionName);
}

void VSpellCheckerDialog::_DoButton(V8ZDialog* inDialog, const VString& inName)
{
    // Ignores events from a window that is no longer current, and names whose object is disabled,
    // so the states set by _FillWord also bind keyboard and script actions.
    if (inDialog == nullptr || inDialog != fDialog || !inDialog->GetEnabled(inName, false))
        return;
    // Ignore, Learn and both replacements act on the word and then fall through to the move at the
    // end. Next just moves, Previous moves back and returns, and other names return without
    // effect.
    VSpellChecker& checker = VSpellChecker::Get();
    VString word, newWord;
    (void)inDialog->GetString(kMispelledWord, word);
    (void)inDialog->GetString(kNewWord, newWord);
    if (spelldialog_Is(inName, kIgnore)) {
        checker.IgnoreAlwaysWord(word);
    } else if (spelldialog_Is(inName, kLearn)) {
        checker.LearnWord(word);
    } else if (spelldialog_Is(inName, kReplace)) {
        // The word shown was edited: it is no longer the word of the text.
        if (!word.EqualToString(fCurrentWord, true))
            return;
        (void)checker.ChangeMispelledWord(newWord, false, VString());
    } else if (spelldialog_Is(inName, kReplaceAlways)) {
        (void)checker.ChangeMispelledWord(newWord, true, word);
    } else if (spelldialog_Is(inName, kPrev)) {
        (void)checker.MoveToPreviousMispelledWord();
        return;
    } else if (!spelldialog_Is(inName, kNext)) {
        return;
    }
    (void)checker.MoveToNextMispelledWord();
}

void VSpellCheckerDialog::DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject*)
{
    if (inDialog == nullptr || inDialog != fDialog)
        return;
    const VString& hit = inDialog->GetLastObjectName();
    // Changes elsewhere in the form, such as typing in the replacement field, must not overwrite
    // what the user typed, so just the two suggestion objects pass.
    if (!spelldialog_Is(hit, kListSuggestions) && !spelldialog_Is(hit, kSuggestions))
        return;
    if (!inDialog->GetEnabled(kListSuggestions, false))
        return;
    std::vector<VString> suggestions;
    (void)inDialog->GetTextArray(kSuggestions, suggestions);
    // The selection counts from 1. With three suggestions, selection 2 copies suggestions[1],
    // while 0 or 4 lies outside the list and clears the replacement field.
    const int32_t index = inDialog->GetArraySelection(kSuggestions);
    inDialog->SetString(
        kNewWord, index >= 1 && size_t(index) <= suggestions.size() ? suggestions[size_t(index) - 1] : VString(), true);
}

void VSpellCheckerDialog::DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject)
{
    DoObjectSelectionChanged(inDialog, inObject);
}
