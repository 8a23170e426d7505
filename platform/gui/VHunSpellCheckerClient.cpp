// Hunspell behind the spell-checking engine interface: the dictionary is
// loaded once, words go to it as UTF-8, and a text is cut into words of
// letters (with inner apostrophes) in UTF-16 positions.
#include "platform/gui/VHunSpellCheckerClient.h"

#include <hunspell.hxx>
#include <unicode/uchar.h>

#include <filesystem>
#include <string>

#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

bool IsLetter(UniChar inChar)
{
    return u_isalpha(UChar32(inChar)) != 0;
}

bool IsInnerApostrophe(UniChar inChar)
{
    return inChar == UniChar('\'') || inChar == UniChar(0x2019);
}

}  // namespace

VHunSpellCheckerClient::VHunSpellCheckerClient(const VString& inFolder, const VString& inName) : fName(inName)
{
    const std::filesystem::path folder(inFolder.ToStdString());
    const std::filesystem::path aff = folder / (inName.ToStdString() + ".aff");
    const std::filesystem::path dic = folder / (inName.ToStdString() + ".dic");
    // A name is a file name of the folder, never a path leading elsewhere.
    const std::string name = inName.ToStdString();
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return;
    std::error_code err;
    if (inName.IsEmpty() || !std::filesystem::is_regular_file(aff, err) ||
        !std::filesystem::is_regular_file(dic, err))
        return;
    auto hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    // Words are passed as UTF-8: a dictionary in another encoding is not used.
    if (hunspell->get_dict_encoding() == "UTF-8")
        fHunspell = std::move(hunspell);
}

VHunSpellCheckerClient::~VHunSpellCheckerClient() = default;

bool VHunSpellCheckerClient::IsWordCorrect(const VString& inWord) const
{
    if (fHunspell == nullptr || inWord.IsEmpty())
        return true;
    return fHunspell->spell(inWord.ToStdString());
}

void VHunSpellCheckerClient::GetSuggestions(const VString& inWord, std::vector<VString>& outSuggestions) const
{
    outSuggestions.clear();
    if (fHunspell == nullptr || inWord.IsEmpty())
        return;
    for (const std::string& suggestion : fHunspell->suggest(inWord.ToStdString()))
        outSuggestions.emplace_back(suggestion.c_str());
}

bool VHunSpellCheckerClient::SpellCheckText(const VString& inText, std::vector<SpellCheckResult>& outResults) const
{
    outResults.clear();
    if (fHunspell == nullptr)
        return false;
    const VIndex length = inText.GetLength();
    VIndex pos = 0;
    while (pos < length) {
        if (!IsLetter(inText[pos])) {
            ++pos;
            continue;
        }
        VIndex end = pos + 1;
        while (end < length && (IsLetter(inText[end]) ||
                                (IsInnerApostrophe(inText[end]) && end + 1 < length && IsLetter(inText[end + 1]))))
            ++end;
        VString word;
        inText.GetSubString(pos + 1, end - pos, word);
        if (!IsWordCorrect(word)) {
            SpellCheckResult result;
            result.fType = kSpellCheckResult_Misspelled;
            result.fStart = uint32_t(pos);
            result.fEnd = uint32_t(end);
            GetSuggestions(word, result.fSuggestions);
            outResults.push_back(std::move(result));
        }
        pos = end;
    }
    return true;
}

bool VHunSpellCheckerClient::GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                                           std::vector<VString>& outSuggestions)
{
    outSuggestions.clear();
    fMenuWord.Clear();
    ISpellCheckerDelegate* delegate = VSpellChecker::Get().GetDelegate();
    if (fHunspell == nullptr || delegate == nullptr)
        return false;
    const VString text = delegate->SC_GetText();
    std::vector<SpellCheckResult> findings;
    (void)SpellCheckText(text, findings);
    // The misspelled word the position falls in (or just after).
    const SpellCheckResult* found = nullptr;
    for (const SpellCheckResult& f : findings)
        if (inPosition >= f.fStart && inPosition <= f.fEnd)
            found = &f;
    if (found == nullptr)
        return false;
    text.GetSubString(VIndex(found->fStart) + 1, VIndex(found->fEnd - found->fStart), fMenuWord);
    fMenuStart = found->fStart;
    fMenuEnd = found->fEnd;
    outSuggestions = found->fSuggestions;
    if (inAddSeparator && ioMenu.GetCount() != 0)
        (void)ioMenu.Append(VMenuItem(VString("-")));
    int32_t n = 0;
    auto add = [&](const VString& inTitle, int32_t inCommand) {
        VMenuItem& item = ioMenu.Append(VMenuItem(inTitle));
        item.SetCommandID(VString(("SpellCheck?" + std::to_string(++n)).c_str()));
        item.SetValue(inCommand);
    };
    for (const VString& suggestion : outSuggestions)
        add(suggestion, kSpellCommand_Replace);
    add(VString("Ignore Spelling"), kSpellCommand_Ignore);
    return true;
}

bool VHunSpellCheckerClient::OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue)
{
    ISpellCheckerDelegate* delegate = VSpellChecker::Get().GetDelegate();
    if (fHunspell == nullptr || fMenuWord.IsEmpty())
        return false;
    bool handled = false;
    if (inCommand == kSpellCommand_Replace && delegate != nullptr && !delegate->SC_IsReadOnly() && !inValue.IsEmpty()) {
        delegate->SC_ReplaceText(fMenuStart, fMenuEnd, inValue);
        handled = true;
    } else if (inCommand == kSpellCommand_Ignore) {
        (void)fHunspell->add(fMenuWord.ToStdString());
        handled = true;
    }
    fMenuWord.Clear();
    return handled;
}

}  // namespace ovak
