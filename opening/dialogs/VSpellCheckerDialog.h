// The spelling dialog: the built-in dialog "SpellCheckerDialog" shows the
// misspelled word (or doubtful phrase) the application's checker reached in
// the text it checks, with suggestions, and lets the user ignore it, learn
// it, replace it once or always, or move to the next or previous one. Shown
// modeless beside a text checked as it is typed, or modal to walk through a
// whole text. One instance for the application; its state is class-wide.
// Thread rule: every static operation, the checker's calls and the window
// handlers take the recursive fMutex; RunModal holds it for its whole loop,
// during which the checker and the buttons call back on the same task.
#pragma once

#include <vector>

#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VSpellChecker.h"

class VSpellCheckerDialog : public ovak::VObject, public I8ZDialogDelegate, public ovak::ISpellCheckerDialog {
public:
    // Init makes the instance (Get does the same); unless the checker's
    // engine has its own dialog, the instance becomes the checker's dialog.
    static VSpellCheckerDialog* Init() { return Get(); }
    static VSpellCheckerDialog* Get();
    // At shutdown: closes the window, leaves the checker, deletes the instance.
    static void DeInit();
    // Modeless: shown while continuous checking is on and the checker has
    // a text, hidden otherwise; true when the window is visible.
    static bool Show();
    static bool IsVisible();
    static void Hide();
    // Modal: walks through the checker's text until its end (true) or until
    // the user closes the dialog first (false). Without a text, or when the
    // form cannot be loaded, it shows nothing and answers true.
    static bool RunModal();
    static void CloseAndDestroy();
    // Close the dialog by itself when the end of the text is reached.
    static void ShouldCloseOnCheckComplete(bool inShouldClose);
    // The window, when it exists (tests read its objects).
    static V8ZDialog* GetDialog();

    // What the checker calls.
    void ShowSpellDialog(bool inShow) override;
    bool IsSpellDialogVisible() const override { return IsVisible(); }
    bool RunModalSpellDialog() override { return RunModal(); }
    void SetSpellDialogMispelledWord(const ovak::VString& inWord, const std::vector<ovak::VString>& inSuggestions,
                                     bool inIsReplacement) override;
    void SetSpellDialogBadGrammar(const ovak::VString& inPhrase, const ovak::SpellCheckResult& inResult) override;

    // What the dialog tells its delegate.
    void DoDialogWillShow(V8ZDialog* inDialog) override;
    void DoDialogWillClose(V8ZDialog* inDialog) override;
    void DoDialogDestroyed(V8ZDialog* inDialog) override;
    // A mouse-up on an enabled button acts by the button's name; a button
    // fired without a mouse event (the keyboard, a script) acts the same.
    void DoObjectMouseEvent(V8ZDialog* inDialog, VFormObject* inObject, ovak::VMouseEvent& inEvent) override;
    void DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const ovak::VString& inActionName) override;
    // The suggestion chosen in "vListSuggestions" goes to "vNewWord".
    void DoObjectSelectionChanged(V8ZDialog* inDialog, VFormObject* inObject) override;
    void DoObjectDataChanged(V8ZDialog* inDialog, VFormObject* inObject) override;

private:
    VSpellCheckerDialog() = default;
    // Makes the window once until it is closed and destroyed; false when the
    // form cannot be loaded (or an attempt already failed).
    static bool _MakeWindow();
    void _DoButton(V8ZDialog* inDialog, const ovak::VString& inName);
    void _FillWord(const ovak::VString& inComment, const ovak::VString& inWord,
                   const std::vector<ovak::VString>& inSuggestions, bool inCanIgnoreOrLearn, bool inRedefineArray);

    ovak::VString fCurrentWord;
    ovak::VString fNotInDictionary{"Not in dictionary:"};
    ovak::VString fBadGrammar{"Bad grammar:"};
    ovak::VString fTextToReplace{"Text to replace:"};
    ovak::VString fReplaceWith{"Replace with:"};
    ovak::VString fSuggestedCorrectSpelling{"Suggestions:"};

    static ovak::VCriticalSection fMutex;
    static V8ZDialog* fDialog;
    static VSpellCheckerDialog* fDialogDelegate;
    static bool fDialogInitDone;
    static bool fDialogIsClosed;
    static bool fIsSpellCheckComplete;
    static bool fShouldCloseOnCheckComplete;
};
