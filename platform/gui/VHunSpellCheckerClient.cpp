// Hunspell behind the spell-checking engine interface: the dictionary is
// loaded once, words go to it as UTF-8, and a text is cut into words of
// letters (with inner apostrophes) in UTF-16 positions. Learned words and
// the personal dictionary file, ignored words per document.
#include "platform/gui/VHunSpellCheckerClient.h"

#include <hunspell.hxx>
#include <unicode/uchar.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// Calls inVisit(start, end) for each word of the text (UTF-16 positions,
// the end excluded) until it answers false.
template <class Visit>
void ForEachWord(const VString& inText, Visit&& inVisit)
{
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
        if (!inVisit(pos, end))
            return;
        pos = end;
    }
}

// The personal dictionary cannot hold a word with its separator or a line break.
bool IsStorableWord(const std::string& inWord)
{
    return !inWord.empty() && inWord.find_first_of(",\r\n") == std::string::npos;
}

}  // namespace

VHunSpellCheckerClient::VHunSpellCheckerClient(const VString& inFolder, const VString& inName) : fName(inName)
{
    std::string language = inName.ToStdString();
    for (char& c : language)
        if (c == '_')
            c = '-';
    fLanguage = VString(language.c_str());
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

VHunSpellCheckerClient::~VHunSpellCheckerClient() { (void)SavePersonalDictionary(); }

bool VHunSpellCheckerClient::IsDictionaryWord(const VString& inWord) const
{
    return fHunspell == nullptr || inWord.IsEmpty() || fHunspell->spell(inWord.ToStdString());
}

bool VHunSpellCheckerClient::IsWordCorrect(const VString& inWord) const
{
    if (fHunspell == nullptr || inWord.IsEmpty() || IsIgnoredWord(inWord))
        return true;
    return IsDictionaryWord(inWord);
}

void VHunSpellCheckerClient::SetUserFolder(const VString& inFolder)
{
    if (inFolder.EqualToString(fUserFolder, true))
        return;
    (void)SavePersonalDictionary();
    fUserFolder = inFolder;
    ReadPersonalDictionary();
}

VString VHunSpellCheckerClient::GetPersonalDictionaryPath() const
{
    if (fHunspell == nullptr || fUserFolder.IsEmpty())
        return VString();
    const std::filesystem::path path =
        std::filesystem::path(fUserFolder.ToStdString()) / ("UserSpellDictionary_" + fName.ToStdString() + ".dic");
    return VString(path.c_str());
}

void VHunSpellCheckerClient::ReadPersonalDictionary()
{
    const VString path = GetPersonalDictionaryPath();
    if (path.IsEmpty())
        return;
    std::ifstream file(path.ToStdString(), std::ios::binary);
    if (!file)
        return;   // no personal words yet
    std::stringstream content;
    content << file.rdbuf();
    std::string word;
    auto learn = [&] {
        const size_t first = word.find_first_not_of(" \t");
        const size_t last = word.find_last_not_of(" \t");
        if (first != std::string::npos)
            LearnWord(VString(word.substr(first, last - first + 1).c_str()), false);
        word.clear();
    };
    for (char c : content.str()) {
        if (c == ',' || c == '\r' || c == '\n')
            learn();
        else
            word += c;
    }
    learn();
}

bool VHunSpellCheckerClient::SavePersonalDictionary() const
{
    const VString path = GetPersonalDictionaryPath();
    if (path.IsEmpty())
        return false;
    std::string text;
    if (auto bag = fLearned.find(fLanguage.ToStdString()); bag != fLearned.end())
        for (const auto& [word, temporary] : bag->second)
            if (!temporary)
                text += (text.empty() ? "" : ",") + word;
    // Written whole through a temporary file: a failure never leaves half a file.
    const std::filesystem::path target(path.ToStdString());
    std::error_code err;
    std::filesystem::create_directories(target.parent_path(), err);
    std::filesystem::path temporary = target;
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, err);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, err);
    if (err) {
        std::filesystem::remove(temporary, err);
        return false;
    }
    return true;
}

void VHunSpellCheckerClient::LearnWord(const VString& inWord, bool inTemporary)
{
    const std::string word = inWord.ToStdString();
    if (fHunspell == nullptr || !IsStorableWord(word))
        return;
    (void)fHunspell->add(word);
    fLearned[fLanguage.ToStdString()][word] = inTemporary;
}

void VHunSpellCheckerClient::UnLearnWord(const VString& inWord)
{
    const std::string word = inWord.ToStdString();
    if (fHunspell == nullptr || word.empty())
        return;
    (void)fHunspell->remove(word);
    if (auto bag = fLearned.find(fLanguage.ToStdString()); bag != fLearned.end())
        bag->second.erase(word);
}

bool VHunSpellCheckerClient::HasLearnedWord(const VString& inWord) const
{
    if (fHunspell == nullptr)
        return false;
    auto bag = fLearned.find(fLanguage.ToStdString());
    return bag != fLearned.end() && bag->second.count(inWord.ToStdString()) != 0;
}

void VHunSpellCheckerClient::IgnoreWord(const VString& inWord)
{
    if (!inWord.IsEmpty())
        fIgnored[fDocumentID].insert(inWord.ToStdString());
}

void VHunSpellCheckerClient::ForgetIgnoredWord(const VString& inWord)
{
    if (auto bag = fIgnored.find(fDocumentID); bag != fIgnored.end())
        bag->second.erase(inWord.ToStdString());
}

bool VHunSpellCheckerClient::IsIgnoredWord(const VString& inWord) const
{
    auto bag = fIgnored.find(fDocumentID);
    return bag != fIgnored.end() && bag->second.count(inWord.ToStdString()) != 0;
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
    ForEachWord(inText, [&](VIndex inStart, VIndex inEnd) {
        VString word;
        inText.GetSubString(inStart + 1, inEnd - inStart, word);
        if (!IsWordCorrect(word)) {
            SpellCheckResult result;
            result.fType = kSpellCheckResult_Misspelled;
            result.fStart = uint32_t(inStart);
            result.fEnd = uint32_t(inEnd);
            GetSuggestions(word, result.fSuggestions);
            outResults.push_back(std::move(result));
        }
        return true;
    });
    return true;
}

bool VHunSpellCheckerClient::TakeWordAt(uint32_t inPosition, bool& outMisspelled, std::vector<VString>& outSuggestions)
{
    outMisspelled = false;
    outSuggestions.clear();
    fMenuWord.Clear();
    ISpellCheckerDelegate* delegate = VSpellChecker::Get().GetDelegate();
    if (fHunspell == nullptr || delegate == nullptr)
        return false;
    const VString text = delegate->SC_GetText();
    const bool firstMisspelled = inPosition == uint32_t(-1);
    ForEachWord(text, [&](VIndex inStart, VIndex inEnd) {
        VString word;
        text.GetSubString(inStart + 1, inEnd - inStart, word);
        const bool misspelled = !IsWordCorrect(word);
        const bool here =
            firstMisspelled ? misspelled : inPosition >= uint32_t(inStart) && inPosition <= uint32_t(inEnd);
        if (!here)
            return true;
        fMenuWord = word;
        fMenuStart = uint32_t(inStart);
        fMenuEnd = uint32_t(inEnd);
        outMisspelled = misspelled;
        return false;
    });
    if (outMisspelled)
        GetSuggestions(fMenuWord, outSuggestions);
    return !fMenuWord.IsEmpty();
}

bool VHunSpellCheckerClient::SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition,
                                                                          std::vector<int32_t>& outEnabledCommands,
                                                                          std::vector<int32_t>& outCheckedCommands,
                                                                          bool inSelectMisspelledWord)
{
    (void)inSelectMisspelledWord;
    outEnabledCommands.clear();
    outCheckedCommands.clear();
    bool misspelled = false;
    std::vector<VString> suggestions;
    if (!TakeWordAt(inPosition, misspelled, suggestions)) {
        VSpellChecker::Get().ClearCurSpellCheckResult();
        return false;
    }
    if (misspelled) {
        SpellCheckResult result;
        result.fType = kSpellCheckResult_Misspelled;
        result.fStart = fMenuStart;
        result.fEnd = fMenuEnd;
        result.fSuggestions = suggestions;
        VSpellChecker::Get().SetCurSpellCheckResult(result);
        if (!suggestions.empty())
            outEnabledCommands.push_back(kSpellCommand_Replace);
        outEnabledCommands.push_back(kSpellCommand_Learn);
        outEnabledCommands.push_back(kSpellCommand_Ignore);
    } else {
        VSpellChecker::Get().ClearCurSpellCheckResult();
        if (HasLearnedWord(fMenuWord))
            outEnabledCommands.push_back(kSpellCommand_UnLearn);
        if (IsIgnoredWord(fMenuWord))
            outEnabledCommands.push_back(kSpellCommand_ForgetIgnore);
    }
    return true;
}

bool VHunSpellCheckerClient::GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                                           std::vector<VString>& outSuggestions)
{
    // The misspelled word the position falls in (or just after).
    bool misspelled = false;
    if (!TakeWordAt(inPosition, misspelled, outSuggestions) || !misspelled) {
        fMenuWord.Clear();
        outSuggestions.clear();
        return false;
    }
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
    add(VString("Learn Spelling"), kSpellCommand_Learn);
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
        IgnoreWord(fMenuWord);
        handled = true;
    } else if (inCommand == kSpellCommand_Learn) {
        LearnWord(fMenuWord, false);
        handled = HasLearnedWord(fMenuWord);
    } else if (inCommand == kSpellCommand_UnLearn) {
        handled = HasLearnedWord(fMenuWord);
        UnLearnWord(fMenuWord);
    } else if (inCommand == kSpellCommand_ForgetIgnore) {
        handled = IsIgnoredWord(fMenuWord);
        ForgetIgnoredWord(fMenuWord);
    }
    fMenuWord.Clear();
    return handled;
}

}  // namespace ovak
