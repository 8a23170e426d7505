// Spell checking: the result of a check (SpellCheckResult), the checking
// engine (ISpellCheckerClient), the spelling dialog (ISpellCheckerDialog),
// the text that is checked (ISpellCheckerDelegate: at most one at a time,
// the focused text view) and the application-wide checker that binds them.
// Thread rule: VSpellChecker is shared by the whole application; every
// member locks its critical section. The interfaces are called from the main
// task.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class VMenu;

enum eSpellCheckResultType : uint32_t {
    kSpellCheckResult_Correct = 1,
    kSpellCheckResult_Misspelled = 2,
    kSpellCheckResult_BadGrammar = 3,
};

// One finding of a check: its type, the range of the text it covers
// (character positions, the end excluded), the suggestions, two values the
// engine may set (a detail range of a grammar finding) and its description.
struct SpellCheckResult {
    eSpellCheckResultType fType = kSpellCheckResult_Correct;
    uint32_t fStart = 0;
    uint32_t fEnd = 0;
    std::vector<VString> fSuggestions;
    uint32_t fDetailStart = 0;
    uint32_t fDetailEnd = 0;
    VString fDescription;
};

// The spelling dialog. The base versions: no dialog is shown.
class ISpellCheckerDialog {
public:
    virtual ~ISpellCheckerDialog() = default;
    virtual bool IsSpellDialogVisible() const { return false; }
    virtual bool RunModalSpellDialog() { return false; }
    virtual void ShowSpellDialog(bool inShow) { (void)inShow; }
    virtual void SetSpellDialogMispelledWord(const VString& inWord, const std::vector<VString>& inSuggestions)
    {
        (void)inWord;
        (void)inSuggestions;
    }
    virtual void SetSpellDialogBadGrammar(const VString& inPhrase, const SpellCheckResult& inResult)
    {
        (void)inPhrase;
        (void)inResult;
    }
};

// The checking engine. The base versions support no option and have no
// dialog of their own; the checking members are the engine's.
class ISpellCheckerClient {
public:
    virtual ~ISpellCheckerClient() = default;

    virtual bool IsAutomaticLanguageEnabled() const { return false; }
    virtual void EnableAutomaticLanguage(bool) {}
    virtual bool IsGrammarCheckingSupported() const { return false; }
    virtual bool IsGrammarCheckingEnabled() const { return false; }
    virtual void EnableGrammarChecking(bool) {}
    virtual bool IsTextReplacementSupported() const { return false; }
    virtual bool IsTextReplacementEnabled() const { return false; }
    virtual void EnableTextReplacement(bool) {}
    virtual bool IsSpellCorrectionSupported() const { return false; }
    virtual bool IsSpellCorrectionEnabled() const { return false; }
    virtual void EnableSpellCorrection(bool) {}
    virtual bool IsDashSubstitutionSupported() const { return false; }
    virtual bool IsDashSubstitutionEnabled() const { return false; }
    virtual void EnableDashSubstitution(bool) {}
    virtual bool IsQuoteSubstitutionSupported() const { return false; }
    virtual bool IsQuoteSubstitutionEnabled() const { return false; }
    virtual void EnableQuoteSubstitution(bool) {}
    virtual bool HasSpellDialog() const { return false; }
    // The engine's own dialog (null: none).
    virtual ISpellCheckerDialog* GetSpellDialog() const { return nullptr; }

    // A contextual menu item of the checker was chosen (its command and
    // value) in the delegate's text; true when handled.
    virtual bool OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue) = 0;
    // Checks the word at the position and gives the spelling commands that
    // apply to it and those that are checked.
    virtual bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition,
                                                              std::vector<int32_t>& outEnabledCommands,
                                                              std::vector<int32_t>& outCheckedCommands,
                                                              bool inSelectMisspelledWord) = 0;
    // Appends the checker's items for the word at the position to the menu
    // and gives the suggestions it holds.
    virtual bool GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                               std::vector<VString>& outSuggestions) = 0;
};

// The text being checked (a text view). A delegate that goes while the
// checker may still hold it calls VSpellChecker::ForgetDelegate first.
class ISpellCheckerDelegate {
public:
    virtual ~ISpellCheckerDelegate() = default;
    virtual bool SC_IsReadOnly() const = 0;
    // The text checked, and the replacement of a range of it (positions of
    // that text, the end excluded) chosen from the checker's suggestions.
    virtual VString SC_GetText() const { return VString(); }
    virtual void SC_ReplaceText(uint32_t inStart, uint32_t inEnd, const VString& inText)
    {
        (void)inStart;
        (void)inEnd;
        (void)inText;
    }
    // The delegate's international settings, retained (null: none).
    [[nodiscard]] virtual VIntlMgr* SC_RetainIntlMgr() const { return nullptr; }
};

// The commands of the checker's contextual menu items (the item's value)
// and of the spell actions: replace the word by the item's title (a
// suggestion), ignore the word in this document from now on, learn it into
// the personal dictionary, unlearn a learned word, forget an ignored one.
enum : int32_t {
    kSpellCommand_Replace = 1,
    kSpellCommand_Ignore = 2,
    kSpellCommand_Learn = 3,
    kSpellCommand_UnLearn = 4,
    kSpellCommand_ForgetIgnore = 5,
};

// The command of a spell action's identifier (the action without its "/",
// "?index=" written "?": "spelllearn", "spellsuggestion?2"), with the
// suggestion's number for a suggestion (1 first, 0 when it is not a whole
// number); 0 for an identifier of no command.
int32_t SpellCommandOfIdentifier(const VString& inIdentifier, int32_t* outSuggestion = nullptr);

class VSpellChecker {
public:
    // The application-wide checker.
    static VSpellChecker& Get();

    VSpellChecker() = default;
    VSpellChecker(const VSpellChecker&) = delete;
    VSpellChecker& operator=(const VSpellChecker&) = delete;

    // Checking is active once the application turned it on.
    bool IsActive() const;
    void SetActive(bool inActive);

    // The engine (not owned; null: none).
    ISpellCheckerClient* GetClient() const;
    void SetClient(ISpellCheckerClient* inClient);

    // The text checked now (not owned; null: none); at most one at a time.
    ISpellCheckerDelegate* GetDelegate() const;
    void SetDelegate(ISpellCheckerDelegate* inDelegate);
    // A delegate that goes: it is no longer the delegate nor remembered.
    void ForgetDelegate(ISpellCheckerDelegate* inDelegate);
    // Remembers the current delegate in a slot of its own until taken back
    // (null when it went meanwhile); the slot is then free.
    size_t RememberDelegate();
    ISpellCheckerDelegate* TakeRememberedDelegate(size_t inSlot);
    // The identifier of the delegate's document.
    uint32_t GetDocumentID() const;
    void SetDocumentID(uint32_t inID);

    // The current finding: copied when checking is active, a delegate is set
    // and a finding exists that is not void.
    bool GetCurSpellCheckResult(SpellCheckResult& outResult) const;
    void SetCurSpellCheckResult(const SpellCheckResult& inResult);
    // A void finding stays kept but is no longer given.
    void SetCurSpellCheckResultVoid(bool inVoid);
    void ClearCurSpellCheckResult();

    bool IsEnabledContinuousSpellCheck() const;
    void EnableContinuousSpellCheck(bool inEnabled);
    // True when checking is not active or the text changed since the last
    // continuous check.
    bool IsContinuousSpellCheckDirty() const;
    void SetContinuousSpellCheckDirty(bool inDirty);

    uint32_t GetDictionaryID() const;
    void SetDictionaryID(uint32_t inID);

    // The dialog delegate's answer; false without one.
    bool IsSpellDialogVisible() const;
    // The engine's answer; false without an engine.
    bool HasClientSpellDialog() const;
    // Only when a dialog delegate is allowed: installs the dialog, or the
    // engine's own one when null.
    void SetDialogDelegate(ISpellCheckerDialog* inDialog);
    ISpellCheckerDialog* GetDialogDelegate() const;
    void SetAllowsDialogDelegate(bool inAllows);

    // The checker's own international settings, retained, else the
    // delegate's; null when neither has any.
    [[nodiscard]] VIntlMgr* RetainIntlMgr() const;
    void SetIntlMgr(VIntlMgr* inMgr);

    // Passed to the engine when checking is active and there is an engine
    // (false otherwise).
    bool OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue);
    bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition, std::vector<int32_t>& outEnabledCommands,
                                                      std::vector<int32_t>& outCheckedCommands,
                                                      bool inSelectMisspelledWord);
    bool GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                       std::vector<VString>& outSuggestions);

    // Back to a new checker's state (tests start here).
    void Reset();

private:
    ISpellCheckerClient* ActiveClient() const;

    mutable VCriticalSection fLock;
    bool fActive = false;
    ISpellCheckerClient* fClient = nullptr;
    ISpellCheckerDelegate* fDelegate = nullptr;
    ISpellCheckerDialog* fDialog = nullptr;
    bool fAllowsDialogDelegate = true;
    uint32_t fDocumentID = 0;
    std::map<size_t, ISpellCheckerDelegate*> fRemembered;
    size_t fNextSlot = 1;
    std::optional<SpellCheckResult> fCurResult;
    bool fCurResultVoid = false;
    bool fContinuous = false;
    bool fContinuousDirty = true;
    uint32_t fDictionaryID = 0;
    VRefPtr<VIntlMgr> fIntlMgr;
};

}  // namespace ovak
