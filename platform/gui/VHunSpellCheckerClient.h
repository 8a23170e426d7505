// The spell-checking engine over Hunspell. A dictionary is a pair of files
// "<name>.aff" and "<name>.dic" of one folder, found in the checker's
// dictionary folders (the host database's "Hunspell/" first, then the
// application's "SpellCheck/Hunspell/") or in the one folder the engine was
// made with. Up to 10 loaded dictionaries stay cached, so that switching
// back to one reads no file. Words go to Hunspell in the dictionary's own
// encoding. Words the user learns are kept per language; the permanent
// ones go to the personal dictionary "UserSpellDictionary_<name>.dic" of the
// user folder (the older "UserDictionary<id>.dic" is read, never written),
// written whole when the dictionary changes and when the engine goes.
// Words ignored are kept per document while the program runs.
// Thread rule: one task at a time (the application's checker calls it
// under its critical section).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/VString.h"
#include "platform/gui/VSpellChecker.h"

class Hunspell;

namespace ovak {

class VHunSpellCheckerClient : public ISpellCheckerClient {
public:
    // The engine the checker makes (its folders and the user folder come
    // from the checker's application side); no dictionary is chosen yet.
    static ISpellCheckerClient* Create();
    VHunSpellCheckerClient();
    // An engine over the dictionaries of one folder (a POSIX path) with the
    // dictionary inName chosen when it is there.
    VHunSpellCheckerClient(const VString& inFolder, const VString& inName);
    ~VHunSpellCheckerClient() override;
    VHunSpellCheckerClient(const VHunSpellCheckerClient&) = delete;
    VHunSpellCheckerClient& operator=(const VHunSpellCheckerClient&) = delete;

    // Whether a dictionary is in use.
    bool IsLoaded() const { return fHunspell != nullptr; }
    const VString& GetDictionaryName() const { return fName; }
    const VString& GetLanguageName() const { return fLanguage; }
    uint32_t GetDictionaryID() const override { return fDictionaryID; }
    uint64_t GetCheckStamp() const override { return fStamp; }
    // The encoding words are handed to Hunspell in: a toolbox character set
    // (VTC_UTF_8 = 7, VTC_ISO_8859_1 = 9, ...) or a value of the engine's
    // own table (1004 KOI8-R, 1005-1018 ISO 8859-1 to -15, 105 Windows-1251).
    int32_t GetDictionaryEncoding() const { return fEncoding; }
    // The number of dictionaries read from their files so far (a cached one
    // chosen again is not read).
    uint32_t GetDictionaryReadCount() const { return fReadCount; }
    // The folders searched for dictionaries, in order.
    std::vector<VString> GetDictionaryFolders() const;

    // A word of the dictionary, learned or ignored in the current document
    // (any word when no dictionary is loaded).
    bool IsWordCorrect(const VString& inWord) const;

    // The folder of the personal dictionary (a POSIX path; empty: none).
    // The words learned so far are saved to the old folder's file first;
    // the new folder's file is read and its words learned.
    void SetUserFolder(const VString& inFolder);
    // The personal dictionary's file ("" without a folder or dictionary).
    VString GetPersonalDictionaryPath() const;
    // Writes the permanent learned words of the dictionary's language to
    // the personal dictionary, whole, through a temporary file; false when
    // it could not be written (the old file then stays as it was).
    bool SavePersonalDictionary() const;

    // Dictionaries: by file base name or language tag; true when that
    // dictionary is in use afterwards. A name is accepted only when it is a
    // plain base name listed by GetAvailableDialects.
    bool CanAutomaticallyIdentifyLanguage() const override { return false; }
    bool CanSetDictionaryName() const override { return true; }
    bool SetDictionaryName(const VString& inName) override;
    bool SetLanguage(const VString& inLanguage) override;
    void GetAvailableDialects(std::vector<int32_t>* outDialects, std::vector<VString>* outLanguages,
                              std::vector<VString>* outNames) const override;

    // With a dictionary: the word becomes correct; a temporary word is not
    // saved. A word with a comma or a line break is not learned (the
    // personal dictionary could not hold it). UnLearnWord takes it back.
    void LearnWord(const VString& inWord, bool inTemporary) override;
    void UnLearnWord(const VString& inWord) override;
    bool HasLearnedWord(const VString& inWord) const override;
    // Words ignored in the current document.
    void SetDocumentUniqueID(uint32_t inID) override { fDocumentID = inID; }
    void IgnoreWord(const VString& inWord) override;
    void ForgetIgnoredWord(const VString& inWord);
    bool IsIgnoredWord(const VString& inWord) const;
    std::vector<VString> GetIgnoredWords() const override;
    void SetIgnoredWords(const std::vector<VString>* inWords) override;
    void FreeDocumentResources(uint32_t inID) override;
    // The dictionary's replacements for a word, best first.
    void GetSuggestions(const VString& inWord, std::vector<VString>& outSuggestions) const;
    void GetGuessesForWord(const VString& inWord, std::vector<VString>& outGuesses) override
    {
        GetSuggestions(inWord, outGuesses);
    }
    // The misspelled words of a paragraph, without suggestions: each word
    // is checked without its soft hyphens and reported with its full extent.
    void CheckSpellingOfParagraph(const UniChar* inText, uint32_t inLength,
                                  std::vector<SpellCheckResult>& outResults) override;
    // One finding per misspelled word of the text, with suggestions; false
    // when no dictionary is loaded.
    bool SpellCheckText(const VString& inText, std::vector<SpellCheckResult>& outResults) const;

    // The contextual menu of the checked text (the checker's delegate): for
    // a misspelled word at the position, one item per suggestion (command
    // kSpellCommand_Replace, titled by the suggestion), then "Learn
    // Spelling" and "Ignore Spelling"; identifiers "SpellCheck?<n>". The
    // word is kept for the choice: a replacement goes to the delegate, a
    // learned word joins the personal dictionary, an ignored one is correct
    // in the current document.
    bool OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue) override;
    // The word of the delegate's text at the position (the first misspelled
    // word for the position -1) becomes the word the commands act on, and
    // the checker's current finding when misspelled; the commands that apply
    // to it: a misspelled word's suggestions, learn and ignore; unlearn for
    // a learned word, forget for an ignored one. None is ever checked.
    bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition, std::vector<int32_t>& outEnabledCommands,
                                                      std::vector<int32_t>& outCheckedCommands,
                                                      bool inSelectMisspelledWord) override;
    bool GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                       std::vector<VString>& outSuggestions) override;

    // The cache of loaded dictionaries holds at most this many.
    static constexpr size_t kMaxCachedDictionaries = 10;

private:
    struct CachedDictionary {
        uint32_t fUseCount = 0;
        std::shared_ptr<Hunspell> fHunspell;
    };

    bool _SetDictionary(const VString& inName, const VString& inLanguage);
    bool _LoadMainDictionary(const VString& inName, const VString& inLanguage);
    void _LoadPersonalDictionary();
    bool _SavePersonalDictionary() const;
    bool _FileNameToFullPath(const VString& inFileName, VString& outPath) const;
    void _ForgetDictionary();
    void _ReadPersonalFile();
    void _CheckParagraph(const UniChar* inText, uint32_t inLength, std::vector<SpellCheckResult>& outResults) const;

    // Finds the word at the position in the delegate's text (-1: the first
    // misspelled one) and keeps it as the word of the commands.
    bool TakeWordAt(uint32_t inPosition, bool& outMisspelled, std::vector<VString>& outSuggestions);
    bool IsDictionaryWord(const VString& inWord) const;
    // A word in the dictionary's encoding and back (false when it cannot be
    // converted).
    bool _ToDictionary(const VString& inWord, std::string& outBytes) const;
    bool _FromDictionary(const std::string& inBytes, VString& outWord) const;

    VString fName;
    // The language the learned words are kept under ("en-US" for "en_US").
    VString fLanguage;
    uint32_t fDictionaryID = 0;
    std::shared_ptr<Hunspell> fHunspell;
    std::map<uint32_t, CachedDictionary> fCache;
    int32_t fEncoding = 7;
    // The ICU name of a table encoding (empty for UTF-8 and the toolbox sets).
    std::string fEncodingName;
    uint32_t fReadCount = 0;
    // The folders of an engine made with one folder (empty: the checker's).
    std::vector<VString> fFolders;
    VString fUserFolder;
    // Per language, each learned word and whether it is temporary.
    std::map<std::string, std::map<std::string, bool>> fLearned;
    // Per document, the words ignored.
    std::map<uint32_t, std::set<std::string>> fIgnored;
    uint32_t fDocumentID = 0;
    // Changes with anything that can change a check's findings (the
    // dictionary, learned and ignored words).
    uint64_t fStamp = 1;
    // The misspelled word of the last menu.
    VString fMenuWord;
    uint32_t fMenuStart = 0, fMenuEnd = 0;
};

}  // namespace ovak
