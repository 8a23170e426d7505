// The spell-checking engine over Hunspell: one dictionary, a pair of files
// "<name>.aff" and "<name>.dic" in one folder (UTF-8 dictionaries only),
// which checks words, suggests replacements and finds the misspelled words
// of a text.
// Thread rule: one task at a time (the application's checker calls it
// under its critical section).
#pragma once

#include <memory>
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

    // A word of the dictionary (any word when no dictionary is loaded).
    bool IsWordCorrect(const VString& inWord) const;
    // The dictionary's replacements for a word, best first.
    void GetSuggestions(const VString& inWord, std::vector<VString>& outSuggestions) const;
    // One finding per misspelled word of the text (type, range, suggestions);
    // false when no dictionary is loaded.
    bool SpellCheckText(const VString& inText, std::vector<SpellCheckResult>& outResults) const;

    // The contextual menu of the checked text (the checker's delegate): for
    // a misspelled word at the position, one item per suggestion (command
    // kSpellCommand_Replace, titled by the suggestion), then "Ignore
    // Spelling" (kSpellCommand_Ignore); identifiers "SpellCheck?<n>". The
    // word is kept for the choice: a replacement goes to the delegate, an
    // ignored word is correct for this dictionary from then on.
    bool OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue) override;
    bool SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t, std::vector<int32_t>&, std::vector<int32_t>&,
                                                      bool) override
    {
        return false;
    }
    bool GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                       std::vector<VString>& outSuggestions) override;

private:
    VString fName;
    std::unique_ptr<Hunspell> fHunspell;
    // The misspelled word of the last menu.
    VString fMenuWord;
    uint32_t fMenuStart = 0, fMenuEnd = 0;
};

}  // namespace ovak
