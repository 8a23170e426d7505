// Hunspell behind the spell-checking engine interface: dictionaries found
// in the checker's folders and kept in a small cache, words handed to
// Hunspell in the dictionary's encoding, and a text cut into words of
// letters (with inner apostrophes and soft hyphens) in UTF-16 positions.
// Learned words and the personal dictionary file, ignored words per document.
#include "platform/gui/VHunSpellCheckerClient.h"

#include <hunspell.hxx>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VTextConverter.h"
#include "platform/gui/VMenu.h"

namespace ovak {

namespace {

// Judges one UTF-16 unit at a time: half of a surrogate pair is no letter, so a character outside
// the basic plane ends a word.
bool IsLetter(UniChar inChar)
{
    return u_isalpha(UChar32(inChar)) != 0;
}

// The typewriter apostrophe and the typographic one (U+2019) join letters alike.
bool IsInnerApostrophe(UniChar inChar)
{
    return inChar == UniChar('\'') || inChar == UniChar(0x2019);
}

constexpr UniChar kSoftHyphen = 0x00AD;

// A character that joins two letters into one word: an apostrophe or a
// soft hyphen (which a word is checked without).
bool IsInnerJoiner(UniChar inChar) { return IsInnerApostrophe(inChar) || inChar == kSoftHyphen; }

// Calls inVisit(start, end) for each word of the text (UTF-16 positions,
// the end excluded) until it answers false.
template <class Visit>
void ForEachWord(const UniChar* inText, VIndex inLength, Visit&& inVisit)
{
    // In "don't" the apostrophe at 3 has a letter after it, so the word is 0 to 5; in "dogs' " it
    // has none, and the word is 0 to 4.
    VIndex pos = 0;
    while (pos < inLength) {
        if (!IsLetter(inText[pos])) {
            ++pos;
            continue;
        }
        VIndex end = pos + 1;
        while (end < inLength) {
            if (IsLetter(inText[end])) {
                ++end;
                continue;
            }
            // Joiners (soft hyphens may follow one another) between letters.
            VIndex next = end;
            // The first joiner may be of either kind, those after it only soft hyphens: two
            // apostrophes in a row part the words, so "a''b" gives 0 to 1 and 3 to 4.
            while (next < inLength && IsInnerJoiner(inText[next]) && (next == end || inText[next] == kSoftHyphen))
                ++next;
            // Joiners with no letter after them stay outside the word, so a closing quote is not
            // taken into it.
            if (next == end || next >= inLength || !IsLetter(inText[next]))
                break;
            end = next;
        }
        if (!inVisit(pos, end))
            return;
        // The unit at the end is not a letter (or the text is over), so two words never touch and
        // the scan always moves on.
        pos = end;
    }
}

template <class Visit>
void ForEachWord(const VString& inText, Visit&& inVisit)
{
    ForEachWord(inText.GetCPointer(), inText.GetLength(), std::forward<Visit>(inVisit));
}

// The word without its soft hyphens.
VString WithoutSoftHyphens(const UniChar* inUnits, VIndex inLength)
{
    // The result can be empty, when the input held nothing but soft hyphens; IsWordCorrect tests
    // for that.
    std::u16string units;
    units.reserve(size_t(inLength));
    for (VIndex i = 0; i < inLength; ++i)
        if (inUnits[i] != kSoftHyphen)
            units.push_back(char16_t(inUnits[i]));
    return VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
}

// The encodings Hunspell names that the toolbox converters do not know:
// the name lower-cased without "-" and "_", the engine's value for it and
// the ICU converter that reads it.
struct HunspellEncoding {
    const char* fName;
    int32_t fValue;
    const char* fConverter;
};
// Names must stand here as FindHunspellEncoding forms its key: "ISO8859-1" is looked up as
// "iso88591". Once an entry is chosen, its converter name, not its value, decides how words are
// converted.
constexpr HunspellEncoding kHunspellEncodings[] = {
    {"iso88591", 1005, "ISO-8859-1"},   {"iso88592", 1006, "ISO-8859-2"},   {"iso88593", 1007, "ISO-8859-3"},
    {"iso88594", 1008, "ISO-8859-4"},   {"iso88595", 1009, "ISO-8859-5"},   {"iso88596", 1010, "ISO-8859-6"},
    {"iso88597", 1011, "ISO-8859-7"},   {"iso88598", 1012, "ISO-8859-8"},   {"iso88599", 1013, "ISO-8859-9"},
    {"iso885910", 1014, "ISO-8859-10"}, {"iso885913", 1015, "ISO-8859-13"}, {"iso885915", 1018, "ISO-8859-15"},
    {"koi8r", 1004, "KOI8-R"},          {"cp1251", 105, "windows-1251"},    {"microsoftcp1251", 105, "windows-1251"},
};

const HunspellEncoding* FindHunspellEncoding(const std::string& inName)
{
    std::string key;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char c : inName)
        if (c != '-' && c != '_')
            key += char(std::tolower(static_cast<unsigned char>(c)));
    for (const HunspellEncoding& encoding : kHunspellEncodings)
        if (key == encoding.fName)
            return &encoding;
    return nullptr;
}

std::string ReplacedChars(std::string inText, char inFrom, char inTo)
{
    std::replace(inText.begin(), inText.end(), inFrom, inTo);
    return inText;
}

// The personal dictionary cannot hold a word with its separator or a line break.
bool IsStorableWord(const std::string& inWord)
{
    return !inWord.empty() && inWord.find_first_of(",\r\n") == std::string::npos;
}

}  // namespace

// The folder is set directly and not through SetUserFolder: no dictionary is loaded yet, so there
// is nothing to save or read. The personal file is read when a dictionary loads.
ISpellCheckerClient* VHunSpellCheckerClient::Create()
{
    auto* client = new VHunSpellCheckerClient();
    if (ISpellChecker_ApplicationIntf* intf = VSpellChecker::Get().GetApplicationIntf())
        client->fUserFolder = intf->GetUserFolderPath();
    return client;
}

VHunSpellCheckerClient::VHunSpellCheckerClient() = default;

VHunSpellCheckerClient::VHunSpellCheckerClient(const VString& inFolder, const VString& inName)
{
    // The folder must be there first, since SetDictionaryName accepts only names found in the
    // folders. If the name is refused the client has no dictionary, and IsWordCorrect then accepts
    // every word.
    fFolders.push_back(inFolder);
    (void)SetDictionaryName(inName);
}

VHunSpellCheckerClient::~VHunSpellCheckerClient()
{
    // Saving comes before forgetting: the file's path is made from fName and the words are found
    // by fLanguage, and _ForgetDictionary clears both.
    if (fHunspell != nullptr) {
        (void)_SavePersonalDictionary();
        _ForgetDictionary();
    }
}

// A client with folders of its own looks only there; the others follow the checker's folders as
// they are at each call.
std::vector<VString> VHunSpellCheckerClient::GetDictionaryFolders() const
{
    return fFolders.empty() ? VSpellChecker::Get().GetDictionaryFolders() : fFolders;
}

bool VHunSpellCheckerClient::_FileNameToFullPath(const VString& inFileName, VString& outPath) const
{
    return VSpellChecker::FileNameToFullPath(inFileName, GetDictionaryFolders(), outPath);
}

// A null list is skipped, and the lists are added to, not cleared. Folders are taken in order, so
// on equal names the earlier folder wins.
void VHunSpellCheckerClient::GetAvailableDialects(std::vector<int32_t>* outDialects, std::vector<VString>* outLanguages,
                                                  std::vector<VString>* outNames) const
{
    auto addOnce = [](auto* ioList, const auto& inValue) {
        if (ioList != nullptr && std::find(ioList->begin(), ioList->end(), inValue) == ioList->end())
            ioList->push_back(inValue);
    };
    // Spans all folders, unlike the list of bases, which starts anew for each one.
    std::vector<std::string> seen;
    for (const VString& folder : GetDictionaryFolders()) {
        const std::filesystem::path path(folder.ToStdString());
        // With error codes a missing or unreadable folder is passed over instead of throwing.
        std::error_code err;
        if (path.empty() || !std::filesystem::is_directory(path, err))
            continue;
        std::vector<std::string> bases;
        // An error while stepping ends this folder's listing; the names found until then still
        // count.
        for (std::filesystem::directory_iterator it(path, err), end; !err && it != end; it.increment(err)) {
            const std::filesystem::path& file = it->path();
            if (file.extension() != ".aff")
                continue;
            const std::string base = file.stem().string();
            std::error_code fileErr;
            // Hunspell needs both files, so "xx.aff" is listed only with a regular "xx.dic" beside
            // it.
            if (VSpellChecker::IsDictionaryBaseName(VString(base.c_str())) &&
                std::filesystem::is_regular_file(file, fileErr) &&
                std::filesystem::is_regular_file(path / (base + ".dic"), fileErr))
                bases.push_back(base);
        }
        // The folder's order is the file system's: names are listed sorted.
        std::sort(bases.begin(), bases.end());
        for (const std::string& base : bases) {
            if (std::find(seen.begin(), seen.end(), base) != seen.end())
                continue;   // a database dictionary hides the application's
            seen.push_back(base);
            const VString name(base.c_str());
            const int32_t dialect = VSpellChecker::DicBaseNameToDialectCode(name);
            // A name without a known dialect is still listed by name, so _SetDictionary can accept
            // it; it only adds no dialect or language.
            if (dialect != VSpellChecker::kUnknownDialect) {
                addOnce(outDialects, dialect);
                VString language;
                if (outLanguages != nullptr &&
                    VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(dialect, language, UniChar('-')))
                    addOnce(outLanguages, language);
            }
            addOnce(outNames, name);
        }
    }
}

// The language is derived here because learned words are kept under it. A known dialect gives its
// standard code; otherwise the name is rewritten, so "xx_YY" becomes "xx-YY".
bool VHunSpellCheckerClient::SetDictionaryName(const VString& inName)
{
    std::string language = inName.ToStdString();
    const int32_t dialect = VSpellChecker::DicBaseNameToDialectCode(inName);
    VString code;
    if (dialect != VSpellChecker::kUnknownDialect &&
        VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(dialect, code, UniChar('-')))
        language = code.ToStdString();
    else
        language = ReplacedChars(language, '_', '-');
    return _SetDictionary(inName, VString(language.c_str()));
}

// The way back from SetDictionaryName: the dialect's base name if there is one, else the code with
// underscores, "xx-YY" giving "xx_YY". The caller's language is kept as it was written.
bool VHunSpellCheckerClient::SetLanguage(const VString& inLanguage)
{
    int32_t dialect = VSpellChecker::kUnknownDialect;
    VString name;
    if (VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(inLanguage, dialect))
        name = VSpellChecker::DialectCodeToDicBaseName(dialect);
    if (name.IsEmpty())
        name = VString(ReplacedChars(inLanguage.ToStdString(), '-', '_').c_str());
    return _SetDictionary(name, inLanguage);
}

bool VHunSpellCheckerClient::_SetDictionary(const VString& inName, const VString& inLanguage)
{
    // Asking for the loaded dictionary again succeeds without reading anything; fLanguage then
    // stays as it was.
    if (fHunspell != nullptr && inName.EqualToString(fName, true))
        return true;
    // Only a plain base name that one of the folders lists: a path can never
    // reach Hunspell nor the personal dictionary's file name.
    if (!VSpellChecker::IsDictionaryBaseName(inName))
        return false;
    std::vector<VString> names;
    GetAvailableDialects(nullptr, nullptr, &names);
    if (std::none_of(names.begin(), names.end(),
                     [&](const VString& inListed) { return inListed.EqualToString(inName, true); }))
        return false;
    // The refusals above leave the current dictionary in use. From here on it is given up, so a
    // load that fails leaves the client with none. The save must come first, while fName and
    // fLanguage still name the old dictionary.
    if (fHunspell != nullptr) {
        (void)_SavePersonalDictionary();
        _ForgetDictionary();
    }
    return _LoadMainDictionary(inName, inLanguage);
}

void VHunSpellCheckerClient::_ForgetDictionary()
{
    // fStamp goes up with changes that can alter the verdict on a word. Only the current choice is
    // dropped here: the cache and the learned and ignored words stay.
    ++fStamp;
    // Releases this client's share only; a handle still in the cache lives on and can be taken up
    // again.
    fHunspell = nullptr;
    fName.Clear();
    fLanguage.Clear();
    fDictionaryID = 0;
    fEncoding = VTC_UTF_8;
    fEncodingName.clear();
}

bool VHunSpellCheckerClient::_LoadMainDictionary(const VString& inName, const VString& inLanguage)
{
    const uint32_t id = VSpellChecker::DictionaryNameToID(inName);
    std::shared_ptr<Hunspell> handle;
    bool created = false;
    // A hit saves reading the files again and raises the use count, which protects the dictionary
    // from eviction.
    if (auto cached = fCache.find(id); cached != fCache.end()) {
        ++cached->second.fUseCount;
        handle = cached->second.fHunspell;
    } else {
        VString aff, dic;
        // Both paths are resolved before Hunspell is created, so a missing file changes neither
        // the cache nor the members.
        if (!_FileNameToFullPath(VString((inName.ToStdString() + ".aff").c_str()), aff) ||
            !_FileNameToFullPath(VString((inName.ToStdString() + ".dic").c_str()), dic))
            return false;
        handle = std::make_shared<Hunspell>(aff.ToStdString().c_str(), dic.ToStdString().c_str());
        ++fReadCount;
        // The least used goes first, the smallest ID among equals.
        while (fCache.size() >= kMaxCachedDictionaries) {
            // The strict comparison keeps the earlier entry among equals: with counts 3, 1, 1 the
            // second goes. An evicted dictionary is read from its files again at its next use, and
            // then counts as created.
            auto victim = fCache.begin();
            for (auto it = fCache.begin(); it != fCache.end(); ++it)
                if (it->second.fUseCount < victim->second.fUseCount)
                    victim = it;
            fCache.erase(victim);
        }
        // A new entry starts at one use, this one. Room was made before, so the cache does not
        // pass its limit.
        fCache[id] = CachedDictionary{1, handle};
        created = true;
    }
    // The members must be set before the personal dictionary is loaded: LearnWord works on
    // fHunspell and fLanguage, and the file's path needs fName.
    fHunspell = handle;
    fLanguage = inLanguage;
    fName = inName;
    fDictionaryID = id;
    // The encoding of the dictionary: the converters' name first, then the
    // table of the names Hunspell dictionaries use.
    const std::string encoding = fHunspell->get_dic_encoding();
    const CharSet set = VTextConverters::GetCharSetFromName(encoding);
    if (set != VTC_UNKNOWN) {
        fEncoding = set;
        // An empty converter name tells the two conversion methods to use the toolbox converters;
        // a name left from the previous dictionary would send words through the wrong one.
        fEncodingName.clear();
    } else if (const HunspellEncoding* known = FindHunspellEncoding(encoding)) {
        fEncoding = known->fValue;
        fEncodingName = known->fConverter;
    } else {
        // Without a known encoding no word could be handed over correctly, so the dictionary is
        // given up and not used half set.
        _ForgetDictionary();
        return false;
    }
    // A cached handle still holds the words added to it earlier; only a fresh one has to be given
    // them.
    if (created)
        _LoadPersonalDictionary();
    ++fStamp;
    return true;
}

// Three ways by encoding: UTF-8 as it is, the toolbox converters, or ICU by name. False means the
// word cannot be expressed, and callers then leave Hunspell alone.
bool VHunSpellCheckerClient::_ToDictionary(const VString& inWord, std::string& outBytes) const
{
    outBytes.clear();
    if (fEncoding == VTC_UTF_8) {
        outBytes = inWord.ToStdString();
        return true;
    }
    if (fEncodingName.empty())
        return VTextConverters::Encode(CharSet(fEncoding), inWord.GetCPointer(), inWord.GetLength(), outBytes);
    // Words longer than any fixed buffer go whole: the buffer grows.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(fEncodingName.c_str(), &status);
    if (U_FAILURE(status))
        return false;
    // Four bytes for each unit and four to spare: a word of 5 units gets 24 bytes.
    outBytes.resize(size_t(inWord.GetLength()) * 4 + 4);
    status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter, outBytes.data(), int32_t(outBytes.size()),
                        reinterpret_cast<const UChar*>(inWord.GetCPointer()), int32_t(inWord.GetLength()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status))
        return false;
    // Cuts the buffer to the bytes written; the zeros behind them would otherwise be taken as part
    // of the word.
    outBytes.resize(size_t(length));
    return true;
}

// The reverse of _ToDictionary, choosing by the same two members, so a suggestion is read in the
// encoding its word was sent in.
bool VHunSpellCheckerClient::_FromDictionary(const std::string& inBytes, VString& outWord) const
{
    if (fEncoding == VTC_UTF_8) {
        outWord = VString(inBytes.c_str());
        return true;
    }
    std::u16string units;
    if (fEncodingName.empty()) {
        if (!VTextConverters::Decode(CharSet(fEncoding), inBytes.data(), VSize(inBytes.size()), units))
            return false;
    } else {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(fEncodingName.c_str(), &status);
        if (U_FAILURE(status))
            return false;
        // Two units for each byte and two to spare, so 8 bytes get 18 units; the real length is
        // set after the conversion.
        units.resize(inBytes.size() * 2 + 2);
        status = U_ZERO_ERROR;
        const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()), int32_t(units.size()),
                                             inBytes.data(), int32_t(inBytes.size()), &status);
        ucnv_close(converter);
        if (U_FAILURE(status))
            return false;
        units.resize(size_t(length));
    }
    outWord = VString(reinterpret_cast<const UniChar*>(units.data()), VIndex(units.size()));
    return true;
}

bool VHunSpellCheckerClient::IsDictionaryWord(const VString& inWord) const
{
    // Without a dictionary nothing can be judged, so no word is reported as wrong.
    if (fHunspell == nullptr || inWord.IsEmpty())
        return true;
    std::string bytes;
    // A word the dictionary's encoding cannot express counts as not in it.
    return _ToDictionary(inWord, bytes) && fHunspell->spell(bytes);
}

bool VHunSpellCheckerClient::IsWordCorrect(const VString& inWord) const
{
    if (fHunspell == nullptr || inWord.IsEmpty())
        return true;
    // Soft hyphens are only break hints: "exam", a soft hyphen and "ple" is looked up as
    // "example". Ignored words are compared in this form too, before Hunspell is asked.
    const VString word = WithoutSoftHyphens(inWord.GetCPointer(), inWord.GetLength());
    return word.IsEmpty() || IsIgnoredWord(word) || IsDictionaryWord(word);
}

// The old folder's file is written before the folder changes, since the path is built from
// fUserFolder; afterwards the new folder's words are added to those already learned.
void VHunSpellCheckerClient::SetUserFolder(const VString& inFolder)
{
    if (inFolder.EqualToString(fUserFolder, true))
        return;
    (void)_SavePersonalDictionary();
    fUserFolder = inFolder;
    _ReadPersonalFile();
}

// An empty path means there is no dictionary or no user folder, and both reading and saving stop
// on it. For the dictionary "en_US" the file is UserSpellDictionary_en_US.dic.
VString VHunSpellCheckerClient::GetPersonalDictionaryPath() const
{
    if (fHunspell == nullptr || fUserFolder.IsEmpty())
        return VString();
    const std::filesystem::path path =
        std::filesystem::path(fUserFolder.ToStdString()) / ("UserSpellDictionary_" + fName.ToStdString() + ".dic");
    return VString(path.c_str());
}

void VHunSpellCheckerClient::_ReadPersonalFile()
{
    const VString path = GetPersonalDictionaryPath();
    if (path.IsEmpty())
        return;
    std::vector<VString> words;
    // Only when this fails is the older name tried, which carries the dictionary's number instead
    // of its name. Saving uses the path above, so words read from the older file move to the new
    // one.
    if (!VSpellChecker::AddUserDictionary(path, words)) {
        // The older name of the same file, read only.
        const std::filesystem::path older = std::filesystem::path(fUserFolder.ToStdString()) /
                                            ("UserDictionary" + std::to_string(fDictionaryID) + ".dic");
        (void)VSpellChecker::AddUserDictionary(VString(older.c_str()), words);
    }
    // Learned as permanent, since temporary words are left out when the file is written again.
    for (const VString& word : words)
        LearnWord(word, false);
}

void VHunSpellCheckerClient::_LoadPersonalDictionary()
{
    if (fHunspell == nullptr)
        return;
    // The language's words are already known: a new handle gets the
    // permanent ones; otherwise the personal dictionary's file is read.
    if (auto bag = fLearned.find(fLanguage.ToStdString()); bag != fLearned.end()) {
        // The flag beside each word tells whether it is temporary; such words are not carried over
        // to a new handle.
        for (const auto& [word, temporary] : bag->second) {
            std::string bytes;
            if (!temporary && _ToDictionary(VString(word.c_str()), bytes))
                (void)fHunspell->add(bytes);
        }
        // The file is not read on top: words known for this language in memory take its place.
        return;
    }
    _ReadPersonalFile();
}

bool VHunSpellCheckerClient::SavePersonalDictionary() const { return _SavePersonalDictionary(); }

// Writes the permanent words of the current language. The list is handed on even when it is empty,
// as after the last learned word was unlearned. False without a dictionary or user folder.
bool VHunSpellCheckerClient::_SavePersonalDictionary() const
{
    const VString path = GetPersonalDictionaryPath();
    if (path.IsEmpty())
        return false;
    std::vector<VString> words;
    if (auto bag = fLearned.find(fLanguage.ToStdString()); bag != fLearned.end())
        for (const auto& [word, temporary] : bag->second)
            if (!temporary)
                words.emplace_back(word.c_str());
    return VSpellChecker::SaveDictionary(words, path, UniChar(','));
}

void VHunSpellCheckerClient::LearnWord(const VString& inWord, bool inTemporary)
{
    const std::string word = inWord.ToStdString();
    std::string bytes;
    // The word is refused before anything changes, so the handle and the learned words stay in
    // step. "foo,bar" is refused because the comma separates words in the file.
    if (fHunspell == nullptr || !IsStorableWord(word) || !_ToDictionary(inWord, bytes))
        return;
    (void)fHunspell->add(bytes);
    // Learning a word again replaces its flag, so a temporary word can become permanent.
    fLearned[fLanguage.ToStdString()][word] = inTemporary;
    ++fStamp;
}

void VHunSpellCheckerClient::UnLearnWord(const VString& inWord)
{
    const std::string word = inWord.ToStdString();
    std::string bytes;
    if (fHunspell == nullptr || word.empty() || !_ToDictionary(inWord, bytes))
        return;
    (void)fHunspell->remove(bytes);
    ++fStamp;
    // The record must go too, or the next save would write the word back and a new handle would
    // receive it again.
    if (auto bag = fLearned.find(fLanguage.ToStdString()); bag != fLearned.end())
        bag->second.erase(word);
}

// True for temporary words as well. Words are recorded by language, so those learned under another
// one do not count.
bool VHunSpellCheckerClient::HasLearnedWord(const VString& inWord) const
{
    if (fHunspell == nullptr)
        return false;
    auto bag = fLearned.find(fLanguage.ToStdString());
    return bag != fLearned.end() && bag->second.count(inWord.ToStdString()) != 0;
}

// Ignored words belong to the current document (fDocumentID) and never reach Hunspell, so the
// dictionary and the personal file are not touched.
void VHunSpellCheckerClient::IgnoreWord(const VString& inWord)
{
    if (!inWord.IsEmpty())
        fIgnored[fDocumentID].insert(inWord.ToStdString());
    ++fStamp;
}

void VHunSpellCheckerClient::ForgetIgnoredWord(const VString& inWord)
{
    if (auto bag = fIgnored.find(fDocumentID); bag != fIgnored.end())
        bag->second.erase(inWord.ToStdString());
    ++fStamp;
}

bool VHunSpellCheckerClient::IsIgnoredWord(const VString& inWord) const
{
    // Looks up without creating an entry, so asking about a document with no ignored words leaves
    // the map as it was.
    auto bag = fIgnored.find(fDocumentID);
    return bag != fIgnored.end() && bag->second.count(inWord.ToStdString()) != 0;
}

// The words come in the set's order, sorted by their bytes, not in the order they were ignored.
std::vector<VString> VHunSpellCheckerClient::GetIgnoredWords() const
{
    std::vector<VString> words;
    if (auto bag = fIgnored.find(fDocumentID); bag != fIgnored.end())
        for (const std::string& word : bag->second)
            words.emplace_back(word.c_str());
    return words;
}

// Replaces the current document's words as a whole; a null list and an empty one both leave none.
// Empty words are left out.
void VHunSpellCheckerClient::SetIgnoredWords(const std::vector<VString>* inWords)
{
    ++fStamp;
    std::set<std::string>& bag = fIgnored[fDocumentID];
    bag.clear();
    if (inWords != nullptr)
        for (const VString& word : *inWords)
            if (!word.IsEmpty())
                bag.insert(word.ToStdString());
}

void VHunSpellCheckerClient::GetSuggestions(const VString& inWord, std::vector<VString>& outSuggestions) const
{
    // Cleared before the checks, so on each early return the caller gets an empty list and no
    // leftovers.
    outSuggestions.clear();
    std::string bytes;
    if (fHunspell == nullptr || inWord.IsEmpty() || !_ToDictionary(inWord, bytes))
        return;
    for (const std::string& suggestion : fHunspell->suggest(bytes)) {
        VString word;
        // A suggestion that cannot be read back is dropped; the others keep Hunspell's order.
        if (_FromDictionary(suggestion, word))
            outSuggestions.push_back(word);
    }
}

// Only ignored words are held for each document; learned words belong to the language and stay.
void VHunSpellCheckerClient::FreeDocumentResources(uint32_t inID)
{
    fIgnored.erase(inID);
    ++fStamp;
}

void VHunSpellCheckerClient::CheckSpellingOfParagraph(const UniChar* inText, uint32_t inLength,
                                                      std::vector<SpellCheckResult>& outResults)
{
    _CheckParagraph(inText, inLength, outResults);
}

void VHunSpellCheckerClient::_CheckParagraph(const UniChar* inText, uint32_t inLength,
                                             std::vector<SpellCheckResult>& outResults) const
{
    outResults.clear();
    if (fHunspell == nullptr || inText == nullptr)
        return;
    ForEachWord(inText, VIndex(inLength), [&](VIndex inStart, VIndex inEnd) {
        // The word goes in as it stands in the text, and the positions include its soft hyphens,
        // so a result marks exactly the units shown. In "teh cat" a wrong first word gives 0 to 3.
        if (!IsWordCorrect(VString(inText + inStart, inEnd - inStart))) {
            SpellCheckResult result;
            result.fType = kSpellCheckResult_Misspelled;
            result.fStart = uint32_t(inStart);
            result.fEnd = uint32_t(inEnd);
            outResults.push_back(std::move(result));
        }
        // Always goes on, so that all words of the text are checked.
        return true;
    });
}

// False means only that there is no dictionary; a text without mistakes gives true and an empty
// list. Suggestions are added here, as _CheckParagraph leaves them empty.
bool VHunSpellCheckerClient::SpellCheckText(const VString& inText, std::vector<SpellCheckResult>& outResults) const
{
    outResults.clear();
    if (fHunspell == nullptr)
        return false;
    _CheckParagraph(inText.GetCPointer(), uint32_t(inText.GetLength()), outResults);
    for (SpellCheckResult& result : outResults)
        GetSuggestions(WithoutSoftHyphens(inText.GetCPointer() + result.fStart, VIndex(result.fEnd - result.fStart)),
                       result.fSuggestions);
    return true;
}

// Finds the word the menu commands will act on and keeps it in fMenuWord, fMenuStart and fMenuEnd
// until OnSpellCheckContextMenuSelectItem uses it. True also for a correct word; outMisspelled
// tells the two apart.
bool VHunSpellCheckerClient::TakeWordAt(uint32_t inPosition, bool& outMisspelled, std::vector<VString>& outSuggestions)
{
    outMisspelled = false;
    outSuggestions.clear();
    // Cleared first, so that a search that finds nothing cannot leave an earlier word for a
    // command to act on.
    fMenuWord.Clear();
    ISpellCheckerDelegate* delegate = VSpellChecker::Get().GetDelegate();
    if (fHunspell == nullptr || delegate == nullptr)
        return false;
    const VString text = delegate->SC_GetText();
    // The largest position value is no place in the text: it asks for the first misspelled word.
    const bool firstMisspelled = inPosition == uint32_t(-1);
    ForEachWord(text, [&](VIndex inStart, VIndex inEnd) {
        VString word;
        // GetSubString counts from 1: a word at 4 to 7 is asked for with start 5 and length 3.
        text.GetSubString(inStart + 1, inEnd - inStart, word);
        const bool misspelled = !IsWordCorrect(word);
        // The end counts as inside, so a caret just behind a word finds it: in "teh cat" positions
        // 0 to 3 give the first word and 4 to 7 the second. As words never touch, one at most
        // matches.
        const bool here =
            firstMisspelled ? misspelled : inPosition >= uint32_t(inStart) && inPosition <= uint32_t(inEnd);
        if (!here)
            return true;
        fMenuWord = word;
        fMenuStart = uint32_t(inStart);
        fMenuEnd = uint32_t(inEnd);
        outMisspelled = misspelled;
        // Ends the walk at the word found, or a later match could replace it.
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
    // TakeWordAt also sets fMenuWord and its range, which are used below and stay for the command
    // that follows.
    if (!TakeWordAt(inPosition, misspelled, suggestions)) {
        // The checker's current result is cleared where no misspelled word is found, so it cannot
        // point at an earlier one.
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
        // Replacing needs something to put in; learning and ignoring are offered even without a
        // suggestion.
        if (!suggestions.empty())
            outEnabledCommands.push_back(kSpellCommand_Replace);
        outEnabledCommands.push_back(kSpellCommand_Learn);
        outEnabledCommands.push_back(kSpellCommand_Ignore);
    } else {
        VSpellChecker::Get().ClearCurSpellCheckResult();
        // A correct word may owe that to having been learned or ignored, and only then is there
        // something to take back. Both can hold, and then both commands are enabled.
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
        // A correct word was kept by TakeWordAt too; without this a later command could act on it
        // although no items were offered.
        fMenuWord.Clear();
        outSuggestions.clear();
        return false;
    }
    // Into an empty menu no separator goes, as it would stand first with nothing above it.
    if (inAddSeparator && ioMenu.GetCount() != 0)
        (void)ioMenu.Append(VMenuItem(VString("-")));
    int32_t n = 0;
    // Items are numbered through and carry their command as value: with two suggestions,
    // SpellCheck?1 and SpellCheck?2 replace, SpellCheck?3 learns and SpellCheck?4 ignores. A
    // suggestion's item has the suggestion as its title.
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

// Acts on the word TakeWordAt kept, so one of the lookups must come first. The answer tells
// whether the command had an effect.
bool VHunSpellCheckerClient::OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue)
{
    ISpellCheckerDelegate* delegate = VSpellChecker::Get().GetDelegate();
    if (fHunspell == nullptr || fMenuWord.IsEmpty())
        return false;
    bool handled = false;
    if (inCommand == kSpellCommand_Replace && delegate != nullptr && !delegate->SC_IsReadOnly() && !inValue.IsEmpty()) {
        // The range dates from the lookup, so the text must not have changed since then.
        delegate->SC_ReplaceText(fMenuStart, fMenuEnd, inValue);
        handled = true;
    } else if (inCommand == kSpellCommand_Ignore) {
        IgnoreWord(fMenuWord);
        handled = true;
    } else if (inCommand == kSpellCommand_Learn) {
        LearnWord(fMenuWord, false);
        // LearnWord gives no answer and may refuse the word, so the outcome is read from the
        // record.
        handled = HasLearnedWord(fMenuWord);
    } else if (inCommand == kSpellCommand_UnLearn) {
        // Asked before the word is removed, since afterwards the answer would be false each time;
        // the ignored words below follow the same order.
        handled = HasLearnedWord(fMenuWord);
        UnLearnWord(fMenuWord);
    } else if (inCommand == kSpellCommand_ForgetIgnore) {
        handled = IsIgnoredWord(fMenuWord);
        ForgetIgnoredWord(fMenuWord);
    }
    // One lookup serves one command: a second call returns false until a word is taken again.
    fMenuWord.Clear();
    return handled;
}

}  // namespace ovak
