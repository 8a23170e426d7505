// The spell-checking engine over Hunspell: one dictionary, a pair of files
// "<name>.aff" and "<name>.dic" in one folder (UTF-8 dictionaries only),
// which checks words, suggests replacements and finds the misspelled words
// of a text. Words the user learns are kept per language; the permanent
// ones go to the personal dictionary "UserSpellDictionary_<name>.dic" of
// the user folder (words separated by commas), read when the folder is
// given and written whole when the folder changes and when the engine goes.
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
    // Loads the dictionary inName of the folder (a POSIX path; a name with
    // a "/" is refused); IsLoaded tells whether both files were read.
    VHunSpellCheckerClient(const VString& inFolder, const VString& inName);
    ~VHunSpellCheckerClient() override;
    VHunSpellCheckerClient(const VHunSpellCheckerClient&) = delete;
    VHunSpellCheckerClient& operator=(const VHunSpellCheckerClient&) = delete;

    bool IsLoaded() const { return fHunspell != nullptr; }
    const VString& GetDictionaryName() const { return fName; }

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
    // With a dictionary: the word becomes correct; a temporary word is not
    // saved. A word with a comma or a line break is not learned (the
    // personal dictionary could not hold it). UnLearnWord takes it back.
    void LearnWord(const VString& inWord, bool inTemporary);
    void UnLearnWord(const VString& inWord);
    bool HasLearnedWord(const VString& inWord) const;
    // Words ignored in the current document.
    void SetDocumentUniqueID(uint32_t inID) { fDocumentID = inID; }
    void IgnoreWord(const VString& inWord);
    void ForgetIgnoredWord(const VString& inWord);
    bool IsIgnoredWord(const VString& inWord) const;
    void FreeDocumentResources(uint32_t inID) { fIgnored.erase(inID); }
    // The dictionary's replacements for a word, best first.
    void GetSuggestions(const VString& inWord, std::vector<VString>& outSuggestions) const;
    // One finding per misspelled word of the text (type, range, suggestions);
    // false when no dictionary is loaded.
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

private:
    // Finds the word at the position in the delegate's text (-1: the first
    // misspelled one) and keeps it as the word of the commands.
    bool TakeWordAt(uint32_t inPosition, bool& outMisspelled, std::vector<VString>& outSuggestions);
    bool IsDictionaryWord(const VString& inWord) const;
    void ReadPersonalDictionary();

    VString fName;
    // The language the learned words are kept under ("en-US" for "en_US").
    VString fLanguage;
    std::unique_ptr<Hunspell> fHunspell;
    VString fUserFolder;
    // Per language, each learned word and whether it is temporary.
    std::map<std::string, std::map<std::string, bool>> fLearned;
    // Per document, the words ignored.
    std::map<uint32_t, std::set<std::string>> fIgnored;
    uint32_t fDocumentID = 0;
    // The misspelled word of the last menu.
    VString fMenuWord;
    uint32_t fMenuStart = 0, fMenuEnd = 0;
};

}  // namespace ovak
