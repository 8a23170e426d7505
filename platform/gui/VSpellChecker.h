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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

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
    // The word reached (empty: the end of the text) with its suggestions;
    // inIsReplacement: a text to replace rather than a misspelled word.
    virtual void SetSpellDialogMispelledWord(const VString& inWord, const std::vector<VString>& inSuggestions,
                                             bool inIsReplacement)
    {
        (void)inWord;
        (void)inSuggestions;
        (void)inIsReplacement;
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

    // Dictionaries. A client that can choose one by language or by file
    // name answers true when that dictionary is in use afterwards; its ID
    // is then GetDictionaryID (0: none).
    virtual bool CanAutomaticallyIdentifyLanguage() const { return false; }
    virtual bool SetLanguage(const VString& inLanguage)
    {
        (void)inLanguage;
        return false;
    }
    virtual bool CanSetDictionaryName() const { return false; }
    virtual bool SetDictionaryName(const VString& inName)
    {
        (void)inName;
        return false;
    }
    virtual uint32_t GetDictionaryID() const { return 0; }
    // The dictionaries the client can use: their dialect codes and language
    // codes (known dialects only) and their names, each without duplicates;
    // a null list is not asked for.
    virtual void GetAvailableDialects(std::vector<int32_t>* outDialects, std::vector<VString>* outLanguages,
                                      std::vector<VString>* outNames) const
    {
        (void)outDialects;
        (void)outLanguages;
        (void)outNames;
    }

    // Words: ignored in the current document, learned (permanent ones are
    // kept in the personal dictionary), substitutions (none by default).
    virtual void SetDocumentUniqueID(uint32_t inID) { (void)inID; }
    virtual void IgnoreWord(const VString& inWord) { (void)inWord; }
    virtual void LearnWord(const VString& inWord, bool inTemporary)
    {
        (void)inWord;
        (void)inTemporary;
    }
    virtual bool HasLearnedWord(const VString& inWord) const
    {
        (void)inWord;
        return false;
    }
    virtual void UnLearnWord(const VString& inWord) { (void)inWord; }
    virtual void AddWordSubstitution(const VString& inWord, const VString& inSubstitution)
    {
        (void)inWord;
        (void)inSubstitution;
    }
    virtual bool HasWordSubstitution(const VString& inWord) const
    {
        (void)inWord;
        return false;
    }
    virtual void RemoveWordSubstitution(const VString& inWord) { (void)inWord; }
    // The ignored words of the current document, and their replacement
    // (null: none).
    virtual std::vector<VString> GetIgnoredWords() const { return {}; }
    virtual void SetIgnoredWords(const std::vector<VString>* inWords) { (void)inWords; }
    // The misspelled words of a paragraph (UTF-16 units), in text order:
    // kind misspelled, 0-based start and end, no suggestions.
    virtual void CheckSpellingOfParagraph(const UniChar* inText, uint32_t inLength,
                                          std::vector<SpellCheckResult>& outResults)
    {
        (void)inText;
        (void)inLength;
        outResults.clear();
    }
    // The suggestions for a word, best first.
    virtual void GetGuessesForWord(const VString& inWord, std::vector<VString>& outGuesses)
    {
        (void)inWord;
        outGuesses.clear();
    }
    // A document is gone: its ignored words go too.
    virtual void FreeDocumentResources(uint32_t inID) { (void)inID; }
    // A number that changes whenever the findings of a check may change
    // (dictionary, learned or ignored words), so that the findings of one
    // text can be kept; 0 (the default): they are never kept.
    virtual uint64_t GetCheckStamp() const { return 0; }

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

// What the checker asks of the application: the host database's Resources
// folder, the application's own resources folder and the user's folder
// where the personal dictionaries are kept (POSIX paths; empty: none).
class ISpellChecker_ApplicationIntf {
public:
    virtual ~ISpellChecker_ApplicationIntf() = default;
    virtual VString GetDBResourcePath() = 0;
    virtual VString GetApplicationResourcePath() = 0;
    virtual VString GetUserFolderPath() = 0;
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
    // The maker of the Hunspell engine: without an engine, the checker
    // makes one with it when it first needs it, and owns that one (Reset and
    // DestroyOwnedClient destroy it, which saves its personal dictionary).
    using ClientCreator = ISpellCheckerClient* (*)();
    void SetHunSpellClientCreator(ClientCreator inCreator);
    void DestroyOwnedClient();
    // Linux has no spell checker of its own: the Hunspell engine is always
    // the one used.
    bool UsesHunspell() const { return true; }
    // The application's side (not owned; null: none).
    void SetApplicationIntf(ISpellChecker_ApplicationIntf* inIntf);
    ISpellChecker_ApplicationIntf* GetApplicationIntf() const;

    // Dictionary names ("en_US"), dialect codes and IDs. A name of a known
    // dialect has that dialect's code (else -2); the ID of a name is its
    // dialect code when known, else a stable 31-bit hash of the name with
    // the top bit set.
    static constexpr int32_t kUnknownDialect = -2;
    static int32_t DicBaseNameToDialectCode(const VString& inName);
    static VString DialectCodeToDicBaseName(int32_t inDialect);
    static int32_t DictionaryNameToDialectCode(const VString& inName) { return DicBaseNameToDialectCode(inName); }
    static uint32_t DictionaryNameToID(const VString& inName);
    // A dictionary base name: letters, digits, "_", "-" and "." without
    // "..", at most 255 bytes; never a path.
    static bool IsDictionaryBaseName(const VString& inName);
    // The dictionary folders, in the order they are searched: "Hunspell/"
    // of the host database's Resources, then "SpellCheck/Hunspell/" of the
    // application's resources (each when known).
    std::vector<VString> GetDictionaryFolders() const;
    // The first file of that base name (with its extension) in the folders;
    // false when none has it or the name is no plain file name.
    static bool FileNameToFullPath(const VString& inFileName, const std::vector<VString>& inFolders, VString& outPath);
    bool FileNameToFullPath(const VString& inFileName, VString& outPath) const;

    // The personal dictionary file: the words, UTF-8, joined by the
    // separator, written whole through a temporary file (false when it
    // could not be written; the old file then stays). Reading splits at the
    // separator and at line breaks, trims spaces and drops empty entries and
    // those that are not UTF-8; false when the file cannot be read.
    static bool SaveDictionary(const std::vector<VString>& inWords, const VString& inPath, UniChar inSeparator = ',');
    static bool AddUserDictionary(const VString& inPath, std::vector<VString>& outWords, UniChar inSeparator = ',');

    // The current dictionary, chosen by file name, by language or by ID
    // (the engine is made when needed); true when it is in use afterwards.
    bool SetDictionaryName(const VString& inName);
    bool SetLanguage(const VString& inLanguage);
    bool SetDictionaryID(uint32_t inID);
    // The dictionaries of the engine, their names and IDs in the same order.
    void GetAvailableDictionaries(std::vector<VString>& outNames, std::vector<uint32_t>& outIDs);

    // Checks a text with the current dictionary (the misspelled words in
    // text order, without suggestions); false without an engine.
    // inWholeText: the whole text at once (the only way of this engine).
    bool SpellCheck(const VString& inText, std::vector<SpellCheckResult>& outResults, bool inWholeText);
    void GetGuessesForWord(const VString& inWord, std::vector<VString>& outGuesses);
    // The first misspelled word of the text whose end (0-based start plus
    // length) is at least inPosition; false when there is none. A method
    // walks a text this way word by word: the findings of the last text
    // checked are kept while the engine's stamp says they still hold.
    bool FindMisspelledWordFrom(const UniChar* inText, VIndex inLength, uint32_t inPosition,
                                SpellCheckResult& outResult);
    // The same over a string: a string sharing the buffer of the text last
    // checked holds that text (a shared buffer is copied before it is
    // written), so a walk over one text compares no characters.
    bool FindMisspelledWordFrom(const VString& inText, uint32_t inPosition, SpellCheckResult& outResult);
    // Learns a word into the personal dictionary (a permanent word).
    void LearnWord(const VString& inWord);
    // Ignores the word in the current document from now on.
    void IgnoreAlwaysWord(const VString& inWord);
    // Replaces the current finding of the delegate's text by the new word;
    // inAlways: every other whole occurrence of inOldWord as well. False for
    // a read-only text, without a delegate or without a finding.
    bool ChangeMispelledWord(const VString& inNewWord, bool inAlways, const VString& inOldWord);
    // Walks the misspelled words of the delegate's text from the current
    // finding: the next (or previous) one becomes the finding and is shown
    // in the dialog with its suggestions; at the end the dialog is told an
    // empty word. False when there is none (walking back past the first
    // word starts the walk again from the beginning).
    bool MoveToNextMispelledWord();
    bool MoveToPreviousMispelledWord();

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

    // The ID of the current dictionary (0: none).
    uint32_t GetDictionaryID() const;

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
    // The engine, made with the creator when there is none (under the lock).
    ISpellCheckerClient* EnsureClient();
    // The finding reached by a walk, told to the dialog outside the lock.
    bool ReportWalk(const std::optional<SpellCheckResult>& inFound, const VString& inText);

    mutable VCriticalSection fLock;
    bool fActive = false;
    ISpellCheckerClient* fClient = nullptr;
    std::unique_ptr<ISpellCheckerClient> fOwnedClient;
    ClientCreator fHunSpellClientCreator = nullptr;
    ISpellChecker_ApplicationIntf* fApplicationIntf = nullptr;
    // The findings of the last text checked, with what they depend on.
    struct CheckCache {
        const ISpellCheckerClient* fClient = nullptr;
        uint64_t fStamp = 0;
        uint32_t fDocumentID = 0;
        VString fText;   // shares the checked text's buffer
        std::vector<SpellCheckResult> fResults;
    };
    CheckCache fCheckCache;
    // The findings of the text, from the cache when they still hold.
    const std::vector<SpellCheckResult>& CheckedText(ISpellCheckerClient& inClient, const UniChar* inText,
                                                     VIndex inLength, const VString* inShared = nullptr);
    bool _FindFrom(const std::vector<SpellCheckResult>& inResults, uint32_t inPosition, SpellCheckResult& outResult);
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
