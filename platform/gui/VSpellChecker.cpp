// The application-wide spell checker: its settings, the current finding,
// the delegate, the engine and the dialog, each read and written under the
// checker's critical section.
#include "platform/gui/VSpellChecker.h"

#include <unicode/uchar.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace ovak {

// The function-local static is built on the first call, under the language's guarantee that
// concurrent first calls construct it once. Callers all share this one checker for the life of the
// process.
VSpellChecker& VSpellChecker::Get()
{
    static VSpellChecker sChecker;
    return sChecker;
}

bool VSpellChecker::IsActive() const
{
    StLocker lock(&fLock);
    return fActive;
}

void VSpellChecker::SetActive(bool inActive)
{
    StLocker lock(&fLock);
    fActive = inActive;
}

ISpellCheckerClient* VSpellChecker::GetClient() const
{
    StLocker lock(&fLock);
    return fClient;
}

// Does not take ownership: only an engine made by EnsureClient is held in fOwnedClient. The cached
// check goes with the old engine, because the cache recognises an engine by its address and a
// later one could be built at the same place.
void VSpellChecker::SetClient(ISpellCheckerClient* inClient)
{
    StLocker lock(&fLock);
    fClient = inClient;
    fCheckCache = CheckCache();
}

// Only stores the function. It is called when an operation needs an engine and none is set, so an
// engine already in use stays.
void VSpellChecker::SetHunSpellClientCreator(ClientCreator inCreator)
{
    StLocker lock(&fLock);
    fHunSpellClientCreator = inCreator;
}

// Drops the engine that EnsureClient made; one handed in through SetClient stays current. The
// creator is kept, so the next operation that needs an engine builds a new one.
void VSpellChecker::DestroyOwnedClient()
{
    std::unique_ptr<ISpellCheckerClient> owned;
    {
        StLocker lock(&fLock);
        if (!fOwnedClient)
            return;
        if (fClient == fOwnedClient.get())
            fClient = nullptr;
        fDictionaryID = 0;
        fCheckCache = CheckCache();
        // Moving the pointer out under the lock means no other task can still reach the engine
        // through the checker when it is destroyed below.
        owned = std::move(fOwnedClient);
    }
    // Destroyed outside the lock: the engine saves its personal dictionary.
    owned.reset();
}

void VSpellChecker::SetApplicationIntf(ISpellChecker_ApplicationIntf* inIntf)
{
    StLocker lock(&fLock);
    fApplicationIntf = inIntf;
}

ISpellChecker_ApplicationIntf* VSpellChecker::GetApplicationIntf() const
{
    StLocker lock(&fLock);
    return fApplicationIntf;
}

// Builds the engine on first use. It takes no lock itself, so callers must hold fLock. The result
// is null when there is no creator or the creator returned null; in the second case the next call
// tries again.
ISpellCheckerClient* VSpellChecker::EnsureClient()
{
    if (fClient == nullptr && fHunSpellClientCreator != nullptr) {
        fOwnedClient.reset(fHunSpellClientCreator());
        fClient = fOwnedClient.get();
    }
    return fClient;
}

// Maps a dictionary's base name to a dialect code by turning it into a language tag first: "en_US"
// is looked up as "en-US". Empty names, names IsDictionaryBaseName refuses and tags the lookup
// does not know all give kUnknownDialect.
int32_t VSpellChecker::DicBaseNameToDialectCode(const VString& inName)
{
    std::string tag = inName.ToStdString();
    if (tag.empty() || !IsDictionaryBaseName(inName))
        return kUnknownDialect;
    std::replace(tag.begin(), tag.end(), '_', '-');
    int32_t dialect = kUnknownDialect;
    if (!VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(VString(tag.c_str()), dialect))
        return kUnknownDialect;
    return dialect;
}

// The way back from DicBaseNameToDialectCode, with '_' as the separator that file names use. An
// unknown code gives an empty name.
VString VSpellChecker::DialectCodeToDicBaseName(int32_t inDialect)
{
    VString name;
    if (!VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(inDialect, name, UniChar('_')))
        name.Clear();
    return name;
}

// Gives a dictionary an ID that can be worked out again from its name alone. A name with a
// positive dialect code uses that code; any other name is hashed.
uint32_t VSpellChecker::DictionaryNameToID(const VString& inName)
{
    const int32_t dialect = DicBaseNameToDialectCode(inName);
    if (dialect != kUnknownDialect && dialect > 0)
        return uint32_t(dialect);
    // FNV-1a over the UTF-8 name: the same ID in every run.
    uint32_t hash = 2166136261u;
    for (unsigned char c : inName.ToStdString()) {
        hash ^= c;
        hash *= 16777619u;
    }
    // The top bit is set on every hashed ID and clear in every positive int32 dialect code, so the
    // two kinds never meet. A hash of 0x1234ABCD becomes 0x9234ABCD. It also keeps a hashed ID
    // from being 0, which SetDictionaryID refuses.
    return (hash & 0x7FFFFFFFu) | 0x80000000u;
}

// Accepts 1 to 255 units of ASCII letters, digits, '_', '-' and '.', with no two dots in a row. As
// '/' is refused too, the name can be appended to a folder without naming a subfolder or the
// parent: "en_US.dic" passes, "../en_US" does not.
bool VSpellChecker::IsDictionaryBaseName(const VString& inName)
{
    // Judged on the UTF-16 units themselves: a NUL inside the name counts.
    const VIndex length = inName.GetLength();
    if (length == 0 || length > 255)
        return false;
    const UniChar* units = inName.GetCPointer();
    for (VIndex i = 0; i < length; ++i) {
        const UniChar c = units[i];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '.';
        // The look ahead stops at the last unit, so a single dot at the end is accepted while ".."
        // anywhere is not.
        if (!allowed || (c == '.' && i + 1 < length && units[i + 1] == '.'))
            return false;
    }
    return true;
}

// The order matters: FileNameToFullPath takes the first match, so a dictionary in the database's
// resources hides one of the same name in the application's. Without an application interface the
// list is empty.
std::vector<VString> VSpellChecker::GetDictionaryFolders() const
{
    ISpellChecker_ApplicationIntf* intf = GetApplicationIntf();
    std::vector<VString> folders;
    if (intf == nullptr)
        return folders;
    // An empty base is skipped, since it would otherwise turn into a path from the root. "/srv/db"
    // and "/srv/db/" both give "/srv/db/Hunspell/".
    auto add = [&](const VString& inBase, const char* inRelative) {
        std::string base = inBase.ToStdString();
        if (base.empty())
            return;
        if (base.back() != '/')
            base += '/';
        folders.emplace_back((base + inRelative).c_str());
    };
    add(intf->GetDBResourcePath(), "Hunspell/");
    add(intf->GetApplicationResourcePath(), "SpellCheck/Hunspell/");
    return folders;
}

// Looks for the file in each folder in turn and stops at the first regular file. outPath is empty
// whenever the result is false.
bool VSpellChecker::FileNameToFullPath(const VString& inFileName, const std::vector<VString>& inFolders,
                                       VString& outPath)
{
    outPath.Clear();
    if (!IsDictionaryBaseName(inFileName))
        return false;
    for (const VString& folder : inFolders) {
        std::string path = folder.ToStdString();
        if (path.empty())
            continue;
        if (path.back() != '/')
            path += '/';
        path += inFileName.ToStdString();
        // With an error code the test does not throw: a folder that is missing or cannot be read
        // counts as not holding the file, and the search goes on.
        std::error_code err;
        if (std::filesystem::is_regular_file(path, err)) {
            outPath = VString(path.c_str());
            return true;
        }
    }
    return false;
}

bool VSpellChecker::FileNameToFullPath(const VString& inFileName, VString& outPath) const
{
    return FileNameToFullPath(inFileName, GetDictionaryFolders(), outPath);
}

namespace {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool spellchecker_IsUTF8(const std::string& inBytes)
{
    size_t i = 0;
    while (i < inBytes.size()) {
        const unsigned char c = static_cast<unsigned char>(inBytes[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Lead bytes 0xC0 and 0xC1 could only begin overlong forms of ASCII, so the two-byte
            // range starts at 0xC2.
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            // Reached by a continuation byte with no lead byte before it, by 0xC0 and 0xC1, and by
            // 0xF5 and above, which would lie past U+10FFFF.
            return false;
        }
        // A sequence cut off by the end fails here, before the loop reads past the buffer: the two
        // bytes E2 82 need index 2, which is not below the size of 2.
        if (i + extra >= inBytes.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(inBytes[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: for E2 82 AC the value goes from 0x2 to 0x82
            // to 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Lead bytes alone do not rule these out: E0 80 80 decodes to 0, ED A0 80 to the surrogate
        // 0xD800 and F4 90 80 80 to 0x110000. Two-byte forms need no test, because a lead of 0xC2
        // already gives at least 0x80.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

}   // namespace

// Writes the words as UTF-8 with the separator between them, skipping empty words; an empty list
// writes an empty file. When it returns false, a file already at the path is left as it was.
bool VSpellChecker::SaveDictionary(const std::vector<VString>& inWords, const VString& inPath, UniChar inSeparator)
{
    const std::filesystem::path target(inPath.ToStdString());
    // A path that ends in a slash names a folder and is refused here.
    if (target.empty() || !target.has_filename())
        return false;
    const std::string separator = VString(&inSeparator, 1).ToStdString();
    std::string text;
    for (const VString& word : inWords) {
        const std::string bytes = word.ToStdString();
        if (bytes.empty())
            continue;
        if (!text.empty())
            text += separator;
        text += bytes;
    }
    // Written whole through a temporary file: a failure never leaves half a file.
    std::error_code err;
    // The error is not looked at: if the folder could not be made, opening the temporary file
    // fails and the function returns false there.
    std::filesystem::create_directories(target.parent_path(), err);
    std::filesystem::path temporary = target;
    // The temporary file sits beside the target so that the rename stays within one file system,
    // where it replaces the target in one step. The process ID keeps two processes saving the same
    // dictionary from sharing a temporary file.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Buffered bytes may not have been written yet, so a full disk might only show after this
        // flush; the test of the stream has to follow it.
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

// Appends the file's words to outWords and keeps what is already there. It returns false only when
// the file cannot be opened; unusable words are left out without failing the rest.
bool VSpellChecker::AddUserDictionary(const VString& inPath, std::vector<VString>& outWords, UniChar inSeparator)
{
    std::ifstream file(inPath.ToStdString(), std::ios::binary);
    if (!file)
        return false;
    std::stringstream content;
    content << file.rdbuf();
    const std::string separator = VString(&inSeparator, 1).ToStdString();
    // The file is split byte by byte, so only a separator that is a single byte in UTF-8 can be
    // matched; for any other a comma is used.
    const char sep = separator.size() == 1 ? separator[0] : ',';
    std::string word;
    // Ends the word collected so far: trims spaces and tabs, drops it if nothing is left or it is
    // not UTF-8, and starts the next. With a comma as separator, " foo ,\tbar\r\n,baz" gives
    // "foo", "bar" and "baz"; the empty pieces around the line end vanish.
    auto take = [&] {
        const size_t first = word.find_first_not_of(" \t");
        const size_t last = word.find_last_not_of(" \t");
        if (first != std::string::npos) {
            const std::string trimmed = word.substr(first, last - first + 1);
            if (spellchecker_IsUTF8(trimmed))
                outWords.emplace_back(trimmed.c_str());
        }
        word.clear();
    };
    for (char c : content.str()) {
        if (c == sep || c == '\r' || c == '\n' || c == '\0')
            take();
        else
            word += c;
    }
    // The last word usually has no separator after it and would be lost without this call.
    take();
    return true;
}

// The stored ID changes only after the engine has accepted the name, and it is asked of the engine
// rather than computed here. A refused name leaves the previous ID in place.
bool VSpellChecker::SetDictionaryName(const VString& inName)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client == nullptr || !client->SetDictionaryName(inName))
        return false;
    fDictionaryID = client->GetDictionaryID();
    return true;
}

bool VSpellChecker::SetLanguage(const VString& inLanguage)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client == nullptr || !client->SetLanguage(inLanguage))
        return false;
    fDictionaryID = client->GetDictionaryID();
    return true;
}

// IDs cannot be turned back into names, so the available dictionaries are listed and their IDs
// compared. The first match is set by name; 0 is never matched.
bool VSpellChecker::SetDictionaryID(uint32_t inID)
{
    if (inID == 0)
        return false;
    std::vector<VString> names;
    std::vector<uint32_t> ids;
    GetAvailableDictionaries(names, ids);
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == inID)
            return SetDictionaryName(names[i]);
    return false;
}

// The two lists run in parallel: outIDs[i] belongs to outNames[i]. Both are empty when there is no
// engine.
void VSpellChecker::GetAvailableDictionaries(std::vector<VString>& outNames, std::vector<uint32_t>& outIDs)
{
    outNames.clear();
    outIDs.clear();
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client == nullptr)
        return;
    client->GetAvailableDialects(nullptr, nullptr, &outNames);
    for (const VString& name : outNames)
        outIDs.push_back(DictionaryNameToID(name));
}

// Returns the findings for a text, from the cache when the engine, its stamp, the document ID and
// the text are all unchanged. Call it with fLock held, and copy what is needed before letting go:
// the reference points into fCheckCache, which the next check overwrites.
const std::vector<SpellCheckResult>& VSpellChecker::CheckedText(ISpellCheckerClient& inClient, const UniChar* inText,
                                                                VIndex inLength, const VString* inShared)
{
    inClient.SetDocumentUniqueID(fDocumentID);
    // Read before the check, so if the stamp moves while the engine works, the stored entry no
    // longer matches and the text is checked again. A stamp of 0 turns reuse off.
    const uint64_t stamp = inClient.GetCheckStamp();
    const size_t length = inText != nullptr && inLength > 0 ? size_t(inLength) : 0;
    CheckCache& cache = fCheckCache;
    // The cheap comparisons come first. When the cached string shares the caller's buffer the
    // pointers are equal and the text is not compared at all; the test for length 0 keeps memcmp
    // away from a null pointer.
    if (stamp != 0 && cache.fClient == &inClient && cache.fStamp == stamp && cache.fDocumentID == fDocumentID &&
        size_t(cache.fText.GetLength()) == length &&
        (length == 0 || cache.fText.GetCPointer() == inText ||
         std::memcmp(cache.fText.GetCPointer(), inText, length * sizeof(UniChar)) == 0))
        return cache.fResults;
    // The engine is about to write into the cached results, so the entry is voided first. It stays
    // void when the stamp is 0 or the check does not complete.
    cache.fClient = nullptr;
    inClient.CheckSpellingOfParagraph(inText, uint32_t(length), cache.fResults);
    if (stamp != 0) {
        cache.fClient = &inClient;
        cache.fStamp = stamp;
        cache.fDocumentID = fDocumentID;
        // A string sharing its buffer keeps the text without a copy.
        if (inShared != nullptr && inShared->GetCPointer() == inText)
            cache.fText = *inShared;
        else
            cache.fText.FromUniString(inText, VIndex(length));
    }
    return cache.fResults;
}

bool VSpellChecker::SpellCheck(const VString& inText, std::vector<SpellCheckResult>& outResults, bool inWholeText)
{
    (void)inWholeText;
    outResults.clear();
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client == nullptr)
        return false;
    // A copy, because the cache may change as soon as the lock is released.
    outResults = CheckedText(*client, inText.GetCPointer(), inText.GetLength());
    return true;
}

// Finds the first finding that ends at or after the position, so a position right behind a word
// still belongs to it. With findings at 0 to 4 and 10 to 15, position 4 gives the first, 5 the
// second and 16 none.
bool VSpellChecker::_FindFrom(const std::vector<SpellCheckResult>& inResults, uint32_t inPosition,
                              SpellCheckResult& outResult)
{
    // The findings are in text order: their ends grow.
    auto found = std::lower_bound(inResults.begin(), inResults.end(), inPosition,
                                  [](const SpellCheckResult& inResult, uint32_t inAt) { return inResult.fEnd < inAt; });
    if (found == inResults.end())
        return false;
    outResult = *found;
    return true;
}

bool VSpellChecker::FindMisspelledWordFrom(const UniChar* inText, VIndex inLength, uint32_t inPosition,
                                           SpellCheckResult& outResult)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client == nullptr)
        return false;
    return _FindFrom(CheckedText(*client, inText, inLength), inPosition, outResult);
}

bool VSpellChecker::FindMisspelledWordFrom(const VString& inText, uint32_t inPosition, SpellCheckResult& outResult)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client == nullptr)
        return false;
    // Passing the string itself lets the cache share its buffer, which makes repeated calls on the
    // same unchanged string cheap.
    return _FindFrom(CheckedText(*client, inText.GetCPointer(), inText.GetLength(), &inText), inPosition, outResult);
}

void VSpellChecker::GetGuessesForWord(const VString& inWord, std::vector<VString>& outGuesses)
{
    outGuesses.clear();
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client != nullptr)
        client->GetGuessesForWord(inWord, outGuesses);
}

void VSpellChecker::LearnWord(const VString& inWord)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client != nullptr && !inWord.IsEmpty())
        client->LearnWord(inWord, false);
}

void VSpellChecker::IgnoreAlwaysWord(const VString& inWord)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = EnsureClient();
    if (client != nullptr && !inWord.IsEmpty()) {
        // The engine is told the current document before the word, as CheckedText does before a
        // check.
        client->SetDocumentUniqueID(fDocumentID);
        client->IgnoreWord(inWord);
    }
}

namespace {

// U+00AD is the soft hyphen: it counts as part of a word, so a piece next to one is not taken for
// a whole word.
bool spellchecker_IsWordChar(UniChar inChar) { return u_isalnum(UChar32(inChar)) != 0 || inChar == UniChar(0x00AD); }

}   // namespace

// Replaces the current finding in the delegate's text and, with inAlways, the later occurrences of
// the old word too. It needs a delegate that can be written to and a current finding; otherwise it
// returns false and changes nothing.
bool VSpellChecker::ChangeMispelledWord(const VString& inNewWord, bool inAlways, const VString& inOldWord)
{
    StLocker lock(&fLock);
    if (fDelegate == nullptr || fDelegate->SC_IsReadOnly() || !fCurResult)
        return false;
    SpellCheckResult& current = *fCurResult;
    const VString text = fDelegate->SC_GetText();
    // The text may have been edited since the finding was made, so its range is tested against the
    // text as it is now.
    if (current.fEnd > uint32_t(text.GetLength()) || current.fStart > current.fEnd)
        return false;
    fDelegate->SC_ReplaceText(current.fStart, current.fEnd, inNewWord);
    // The finding now covers the new word, so MoveToNextMispelledWord goes on behind it: replacing
    // 4 to 7 with a word of five units moves the end to 9.
    current.fEnd = current.fStart + uint32_t(inNewWord.GetLength());
    if (inAlways && !inOldWord.IsEmpty()) {
        // Every whole-word occurrence after the current one, from the end
        // back so that the positions still to replace do not move.
        const VString after = fDelegate->SC_GetText();
        const UniChar* units = after.GetCPointer();
        const VIndex length = after.GetLength();
        const VIndex oldLength = inOldWord.GetLength();
        std::vector<VIndex> starts;
        for (VIndex pos = VIndex(current.fEnd); pos + oldLength <= length; ++pos) {
            // The match is exact, case included, and must not touch a word character on either
            // side: looking for "cat", the end of "concat" is passed over.
            if (std::equal(units + pos, units + pos + oldLength, inOldWord.GetCPointer()) &&
                (pos == 0 || !spellchecker_IsWordChar(units[pos - 1])) &&
                (pos + oldLength == length || !spellchecker_IsWordChar(units[pos + oldLength]))) {
                starts.push_back(pos);
                // Together with the loop's own step this continues right behind the match, so the
                // ranges to replace never overlap.
                pos += oldLength - 1;
            }
        }
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
            fDelegate->SC_ReplaceText(uint32_t(*it), uint32_t(*it + oldLength), inNewWord);
    }
    fContinuousDirty = true;
    return true;
}

// Shows the outcome of a walk in the dialog, if there is one, and returns whether something was
// found. Both walks call it after leaving their locked block, so that they do not hold the lock
// while the dialog works.
bool VSpellChecker::ReportWalk(const std::optional<SpellCheckResult>& inFound, const VString& inText)
{
    ISpellCheckerDialog* dialog = GetDialogDelegate();
    if (dialog == nullptr)
        return inFound.has_value();
    if (!inFound) {
        // An empty word with no suggestions tells the dialog that the walk found nothing more.
        dialog->SetSpellDialogMispelledWord(VString(), {}, false);
        return false;
    }
    VString word;
    // GetSubString counts from 1 while findings count from 0: a finding at 4 to 7 is read from
    // position 5 with length 3.
    inText.GetSubString(VIndex(inFound->fStart) + 1, VIndex(inFound->fEnd - inFound->fStart), word);
    if (inFound->fType == kSpellCheckResult_BadGrammar)
        dialog->SetSpellDialogBadGrammar(inText, *inFound);
    else
        dialog->SetSpellDialogMispelledWord(word, inFound->fSuggestions, false);
    return true;
}

// Checks the delegate's whole text afresh and moves to the first finding at or behind the end of
// the current one. The results are a local list, because the chosen finding is filled with guesses
// and then moved out.
bool VSpellChecker::MoveToNextMispelledWord()
{
    std::optional<SpellCheckResult> found;
    VString text;
    {
        StLocker lock(&fLock);
        ISpellCheckerClient* client = EnsureClient();
        if (client == nullptr || fDelegate == nullptr)
            return false;
        text = fDelegate->SC_GetText();
        // With no current finding, or a void one, the walk starts at the beginning of the text.
        const uint32_t from = fCurResult && !fCurResultVoid ? fCurResult->fEnd : 0;
        std::vector<SpellCheckResult> results;
        client->SetDocumentUniqueID(fDocumentID);
        client->CheckSpellingOfParagraph(text.GetCPointer(), uint32_t(text.GetLength()), results);
        for (SpellCheckResult& r : results) {
            if (r.fStart >= from) {
                VString word;
                text.GetSubString(VIndex(r.fStart) + 1, VIndex(r.fEnd - r.fStart), word);
                // Guesses are asked for only once the finding is chosen, not for every one in the
                // text.
                client->GetGuessesForWord(word, r.fSuggestions);
                found = std::move(r);
                break;
            }
        }
        if (found) {
            fCurResult = found;
            fCurResultVoid = false;
        } else if (fCurResult) {
            // The end: the walk stays past the last word.
            fCurResult->fStart = fCurResult->fEnd = uint32_t(text.GetLength());
        }
    }
    return ReportWalk(found, text);
}

// The mirror of MoveToNextMispelledWord. After a walk has run off the end, the current finding is
// empty and sits at the text's length, so this returns to the last finding. Without a usable
// current finding there is nothing to go back from, and it returns false.
bool VSpellChecker::MoveToPreviousMispelledWord()
{
    std::optional<SpellCheckResult> found;
    VString text;
    {
        StLocker lock(&fLock);
        ISpellCheckerClient* client = EnsureClient();
        if (client == nullptr || fDelegate == nullptr)
            return false;
        text = fDelegate->SC_GetText();
        if (!fCurResult || fCurResultVoid)
            return false;
        const uint32_t before = fCurResult->fStart;
        std::vector<SpellCheckResult> results;
        client->SetDocumentUniqueID(fDocumentID);
        client->CheckSpellingOfParagraph(text.GetCPointer(), uint32_t(text.GetLength()), results);
        for (auto it = results.rbegin(); it != results.rend(); ++it) {
            // Going from the back, the first finding that ends at or before the current start is
            // the nearest one.
            if (it->fEnd <= before) {
                VString word;
                text.GetSubString(VIndex(it->fStart) + 1, VIndex(it->fEnd - it->fStart), word);
                client->GetGuessesForWord(word, it->fSuggestions);
                found = std::move(*it);
                break;
            }
        }
        if (!found) {
            // Before the first word: the next walk starts from the beginning.
            fCurResult.reset();
            fCurResultVoid = false;
            // Leaves without ReportWalk, so the dialog keeps showing what it had.
            return false;
        }
        fCurResult = found;
        fCurResultVoid = false;
    }
    return ReportWalk(found, text);
}

ISpellCheckerDelegate* VSpellChecker::GetDelegate() const
{
    StLocker lock(&fLock);
    return fDelegate;
}

void VSpellChecker::SetDelegate(ISpellCheckerDelegate* inDelegate)
{
    StLocker lock(&fLock);
    if (inDelegate != fDelegate) {
        // A finding belongs to the text it was made in.
        fDelegate = inDelegate;
        fCurResult.reset();
        fCurResultVoid = false;
        fContinuousDirty = true;
    }
}

// Removes every pointer the checker holds to a delegate, current or remembered, so none is used
// after the delegate is gone. Remembered slots stay but hold null.
void VSpellChecker::ForgetDelegate(ISpellCheckerDelegate* inDelegate)
{
    StLocker lock(&fLock);
    if (inDelegate == nullptr)
        return;
    // SetDelegate takes fLock again while it is held here, so the lock must be one that its owning
    // thread can enter twice.
    if (fDelegate == inDelegate)
        SetDelegate(nullptr);
    for (auto& [slot, remembered] : fRemembered) {
        if (remembered == inDelegate)
            remembered = nullptr;
    }
}

// Stores the current delegate, which may be null, under a new slot number for
// TakeRememberedDelegate. Numbers only go up and Reset does not restart them, so a slot from
// before a reset does not name a newer entry.
size_t VSpellChecker::RememberDelegate()
{
    StLocker lock(&fLock);
    const size_t slot = fNextSlot++;
    fRemembered[slot] = fDelegate;
    return slot;
}

// A slot can be taken once. Null can mean an unknown slot, one already taken, or a delegate that
// was null or has been forgotten. The current delegate is not changed; putting the remembered one
// back is up to the caller.
ISpellCheckerDelegate* VSpellChecker::TakeRememberedDelegate(size_t inSlot)
{
    StLocker lock(&fLock);
    auto it = fRemembered.find(inSlot);
    if (it == fRemembered.end())
        return nullptr;
    ISpellCheckerDelegate* remembered = it->second;
    fRemembered.erase(it);
    return remembered;
}

uint32_t VSpellChecker::GetDocumentID() const
{
    StLocker lock(&fLock);
    return fDocumentID;
}

// The cache needs no clearing here, since CheckedText compares the document ID. The engine learns
// of the new ID at the next call that passes it on.
void VSpellChecker::SetDocumentID(uint32_t inID)
{
    StLocker lock(&fLock);
    fDocumentID = inID;
}

bool VSpellChecker::GetCurSpellCheckResult(SpellCheckResult& outResult) const
{
    StLocker lock(&fLock);
    if (!fActive || fDelegate == nullptr || !fCurResult || fCurResultVoid)
        return false;
    outResult = *fCurResult;
    return true;
}

void VSpellChecker::SetCurSpellCheckResult(const SpellCheckResult& inResult)
{
    StLocker lock(&fLock);
    fCurResult = inResult;
    fCurResultVoid = false;
}

// A void finding keeps its range but is not reported by GetCurSpellCheckResult, and the next walk
// forward starts from the beginning. Setting it back to false makes the same finding count again.
void VSpellChecker::SetCurSpellCheckResultVoid(bool inVoid)
{
    StLocker lock(&fLock);
    fCurResultVoid = inVoid;
}

void VSpellChecker::ClearCurSpellCheckResult()
{
    StLocker lock(&fLock);
    fCurResult.reset();
    fCurResultVoid = false;
}

bool VSpellChecker::IsEnabledContinuousSpellCheck() const
{
    StLocker lock(&fLock);
    return fContinuous;
}

void VSpellChecker::EnableContinuousSpellCheck(bool inEnabled)
{
    StLocker lock(&fLock);
    if (inEnabled != fContinuous) {
        fContinuous = inEnabled;
        fContinuousDirty = true;
    }
}

// While the checker is inactive the answer is always true, whatever the flag says.
bool VSpellChecker::IsContinuousSpellCheckDirty() const
{
    StLocker lock(&fLock);
    return !fActive || fContinuousDirty;
}

void VSpellChecker::SetContinuousSpellCheckDirty(bool inDirty)
{
    StLocker lock(&fLock);
    fContinuousDirty = inDirty;
}

uint32_t VSpellChecker::GetDictionaryID() const
{
    StLocker lock(&fLock);
    return fDictionaryID;
}

bool VSpellChecker::IsSpellDialogVisible() const
{
    StLocker lock(&fLock);
    return fDialog != nullptr && fDialog->IsSpellDialogVisible();
}

bool VSpellChecker::HasClientSpellDialog() const
{
    StLocker lock(&fLock);
    return fClient != nullptr && fClient->HasSpellDialog();
}

// Null selects the engine's own dialog, if an engine exists. While dialog delegates are not
// allowed the call does nothing, so the dialog set before stays.
void VSpellChecker::SetDialogDelegate(ISpellCheckerDialog* inDialog)
{
    StLocker lock(&fLock);
    if (!fAllowsDialogDelegate)
        return;
    if (inDialog == nullptr && fClient != nullptr)
        inDialog = fClient->GetSpellDialog();
    fDialog = inDialog;
}

ISpellCheckerDialog* VSpellChecker::GetDialogDelegate() const
{
    StLocker lock(&fLock);
    return fDialog;
}

void VSpellChecker::SetAllowsDialogDelegate(bool inAllows)
{
    StLocker lock(&fLock);
    fAllowsDialogDelegate = inAllows;
}

// A manager set on the checker goes before the delegate's. The result is handed out retained and
// is null when there is neither.
VIntlMgr* VSpellChecker::RetainIntlMgr() const
{
    StLocker lock(&fLock);
    if (fIntlMgr)
        return fIntlMgr.Retain();
    return fDelegate != nullptr ? fDelegate->SC_RetainIntlMgr() : nullptr;
}

void VSpellChecker::SetIntlMgr(VIntlMgr* inMgr)
{
    StLocker lock(&fLock);
    fIntlMgr = inMgr;
}

// Unlike EnsureClient this never builds an engine, so the context menu calls below return false
// until one exists and the checker is active. Callers hold fLock.
ISpellCheckerClient* VSpellChecker::ActiveClient() const
{
    return fActive ? fClient : nullptr;
}

bool VSpellChecker::OnSpellCheckContextMenuSelectItem(int32_t inCommand, const VString& inValue)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = ActiveClient();
    return client != nullptr && client->OnSpellCheckContextMenuSelectItem(inCommand, inValue);
}

bool VSpellChecker::SpellCheckAtCharPosAndGetStatusForCommandIDs(uint32_t inPosition,
                                                                 std::vector<int32_t>& outEnabledCommands,
                                                                 std::vector<int32_t>& outCheckedCommands,
                                                                 bool inSelectMisspelledWord)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = ActiveClient();
    return client != nullptr && client->SpellCheckAtCharPosAndGetStatusForCommandIDs(
                                    inPosition, outEnabledCommands, outCheckedCommands, inSelectMisspelledWord);
}

bool VSpellChecker::GetSpellCheckContextMenuItems(VMenu& ioMenu, uint32_t inPosition, bool inAddSeparator,
                                                  std::vector<VString>& outSuggestions)
{
    StLocker lock(&fLock);
    ISpellCheckerClient* client = ActiveClient();
    return client != nullptr && client->GetSpellCheckContextMenuItems(ioMenu, inPosition, inAddSeparator, outSuggestions);
}

void VSpellChecker::Reset()
{
    // Comes before the lock is taken: with the lock already held here, the engine would be
    // destroyed inside it.
    DestroyOwnedClient();
    StLocker lock(&fLock);
    fActive = false;
    fClient = nullptr;
    fHunSpellClientCreator = nullptr;
    fApplicationIntf = nullptr;
    fCheckCache = CheckCache();
    fDelegate = nullptr;
    fDialog = nullptr;
    fAllowsDialogDelegate = true;
    fDocumentID = 0;
    fRemembered.clear();
    fCurResult.reset();
    fCurResultVoid = false;
    fContinuous = false;
    fContinuousDirty = true;
    fDictionaryID = 0;
    fIntlMgr = nullptr;
}

// Turns a menu identifier into a command, ignoring case, and returns 0 for anything else.
// "SpellSuggestion?3" gives kSpellCommand_Replace with 3 in outSuggestion, which may be null if
// the number is not wanted.
int32_t SpellCommandOfIdentifier(const VString& inIdentifier, int32_t* outSuggestion)
{
    if (outSuggestion != nullptr)
        *outSuggestion = 0;
    const std::string id = inIdentifier.ToStdString();
    static const std::pair<const char*, int32_t> kCommands[] = {
        {"spelllearn", kSpellCommand_Learn},
        {"spellunlearn", kSpellCommand_UnLearn},
        {"spellignore", kSpellCommand_Ignore},
        {"spellforgetignore", kSpellCommand_ForgetIgnore},
    };
    auto lower = [](std::string inText) {
        for (char& c : inText)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return inText;
    };
    const std::string folded = lower(id);
    for (const auto& [name, command] : kCommands)
        if (folded == name)
            return command;
    const std::string suggestion = "spellsuggestion?";
    // For an identifier shorter than the prefix, compare looks at what there is and reports a
    // difference, so the substr below never starts past the end.
    if (folded.compare(0, suggestion.size(), suggestion) != 0)
        return 0;
    const std::string number = id.substr(suggestion.size());
    int32_t n = 0;
    // Nine digits at most keep the number within int32_t: 999999999 still fits.
    bool digits = !number.empty() && number.size() <= 9;
    for (char c : number) {
        // Once a character is not a digit this stays false, so "12a" ends as suggestion 0, not 12.
        // The command returned is still kSpellCommand_Replace.
        digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (digits)
            n = n * 10 + (c - '0');
    }
    if (outSuggestion != nullptr)
        *outSuggestion = digits ? n : 0;
    return kSpellCommand_Replace;
}

}  // namespace ovak
