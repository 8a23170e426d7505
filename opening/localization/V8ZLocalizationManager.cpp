// The localization manager: the lookup order over its stores and its
// legacy resources, the reference forms of localizable texts, and the
// choice of dialect for the application and its databases.
#include "opening/localization/V8ZLocalizationManager.h"

#include "platform/core/VValueBag.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "interpreter/context/VCodeDescriptor.h"
#include "platform/xml/VDialects.h"
#include "platform/xml/VXliffStore.h"
#include "platform/core/VBlob.h"
#include "platform/core/VFile.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResContainer.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace l10n_detail {
namespace {

// U+25CA marks an interprocess variable name, as "<>" does in AnalyseStringAndReplaceVariables.
constexpr UniChar kLozenge = 0x25CA;

// The POSIX path of a folder without trailing slashes, so that callers can append "/" and a name.
// A null folder gives an empty string, and the root stays "/" because the loop keeps the last
// character.
std::string PosixOf(const VFolder* inFolder)
{
    if (inFolder == nullptr)
        return std::string();
    std::string path = inFolder->GetPath().GetPath().ToStdString();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFolderPath(const std::string& inPath)
{
    struct stat st;
    // The test for an empty path matters to DetectDatabaseLanguage, where a null folder arrives as
    // "". stat follows symbolic links, so a link to a folder counts as one.
    return !inPath.empty() && ::stat(inPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFilePath(const std::string& inPath)
{
    struct stat st;
    return ::stat(inPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Copies the two bytes instead of casting the pointer, which needs no alignment. With inSwap the
// bytes trade places: 0x0300 becomes 0x0003, a count of 3. The caller must have checked that two
// bytes are there.
uint16_t ReadCount(const unsigned char* inBytes, bool inSwap)
{
    uint16_t v;
    std::memcpy(&v, inBytes, 2);
    return inSwap ? uint16_t((v >> 8) | (v << 8)) : v;
}

// Guards both sAppFolder and sAppDialect; the four static accessors at the end take it for each
// read and write.
std::mutex sAppFolderMutex;
VRefPtr<VFolder> sAppFolder;
uint32_t sAppDialect = kDialect_USEnglish;

}  // namespace
}  // namespace l10n_detail

using namespace l10n_detail;

namespace {

// The call table takes plain function pointers, so this and the next function forward to the
// member functions. The calls are virtual: a derived manager answers with its own lookup.
bool l10n_LocalizeStrSharpCode(const V8ZLocalizationManager* inManager, int inList, int inIndex, VString& outText)
{
    return inManager->LocalizeStrSharpCode(inList, inIndex, outText);
}

bool l10n_LocalizeStringWithKey(const V8ZLocalizationManager* inManager, const VString& inKey, VString& outText)
{
    return inManager->LocalizeStringWithKey(inKey, outText);
}

}  // namespace

V8ZLocalizationManager::V8ZLocalizationManager()
{
    // Code descriptors name their code through the managers of databases.
    VCodeDescLocalizationCalls calls;
    // The table is handed over anew by each constructor, derived classes included, but with the
    // same two functions. Which manager answers is decided by the pointer passed at the call, not
    // by the manager built last.
    calls.fLocalizeStrSharpCode = &l10n_LocalizeStrSharpCode;
    calls.fLocalizeStringWithKey = &l10n_LocalizeStringWithKey;
    SetCodeDescLocalizationCalls(calls);
}
V8ZLocalizationManager::~V8ZLocalizationManager() = default;

V8ZLocalizationManager* V8ZLocalizationManager::Create(CPseudoResContainer* inResourceChain, uint32_t inDialect,
                                                       VFolder* inFolder)
{
    // Tested before anything is allocated, so a manager from here has a real dialect.
    if (inDialect == kDialect_None)
        return nullptr;
    V8ZLocalizationManager* manager = new (std::nothrow) V8ZLocalizationManager;
    if (manager == nullptr)
        return nullptr;
    // A plain pointer with no reference taken, unlike the folder below.
    manager->fResourceChain = inResourceChain;
    manager->fDialect = inDialect;
    manager->fFolder = VRefPtr<VFolder>(inFolder);
    // AdoptRef takes over the reference that new gives, without adding one. If the allocation
    // fails the manager is still returned, which is why the lookups test fDefaultStore before
    // using it.
    manager->fDefaultStore = AdoptRef(new (std::nothrow) VXliffStore(inDialect));
    // The result of the loading is ignored: a folder without texts for the dialect still gives a
    // manager, whose lookups go on to the resource chain or miss.
    if (manager->fDefaultStore && inFolder != nullptr)
        (void)manager->fDefaultStore->LoadDefaultLocalizationFolders(PosixOf(inFolder));
    return manager;
}

// Hands out a counted reference taken under the lock. A lookup can then use the store with the
// lock released, and the store lives on even if SetDialect replaces it meanwhile.
VRefPtr<VXliffStore> V8ZLocalizationManager::_GetOverride() const
{
    std::lock_guard<std::mutex> lock(fOverrideLock);
    return fOverrideStore;
}

uint32_t V8ZLocalizationManager::GetDialect() const
{
    // The override is read once into a local; asking the member twice could meet two different
    // stores.
    VRefPtr<VXliffStore> override = _GetOverride();
    return override ? override->GetDialect() : fDialect;
}

// The fallback is per key: a key that the override store lacks is still searched in the default
// store, so an incomplete translation shows texts of the manager's own dialect.
bool V8ZLocalizationManager::_LookupKey(const VString& inKey, VString& outText) const
{
    VRefPtr<VXliffStore> override = _GetOverride();
    if (override && override->GetStringWithKey(inKey, outText))
        return true;
    return fDefaultStore && fDefaultStore->GetStringWithKey(inKey, outText);
}

bool V8ZLocalizationManager::GetGroupBags(const VString& inResType, std::vector<VRefPtr<VValueBag>>& outBags) const
{
    VRefPtr<VXliffStore> override = _GetOverride();
    if (override && override->GetGroupBags(inResType, outBags))
        return true;
    return fDefaultStore && fDefaultStore->GetGroupBags(inResType, outBags);
}

bool V8ZLocalizationManager::LocalizeStringWithKey(const VString& inKey, VString& outText) const
{
    // Keys may come with the ":xliff:" mark of localizable texts.
    VString key(inKey);
    // The length must exceed 7, the length of the mark, so the bare mark is looked up as it
    // stands. Positions in Remove count from 1: ":xliff:OK" loses characters 1 to 7 and leaves
    // "OK".
    if (key.GetLength() > 7 && key.BeginsWith(VString(":xliff:"), true))
        key.Remove(1, 7);
    if (_LookupKey(key, outText))
        return true;
    // A miss clears the output. LocalizeString, which must give back the original text, therefore
    // passes a local variable.
    outText.Clear();
    return false;
}

// Finds one string of a "STR#" resource: a 16-bit count, then strings that each start with a
// length byte. Returns false both for a missing string and for one that is present but empty;
// outEmpty tells them apart.
bool V8ZLocalizationManager::_LegacyString(int inList, int inIndex, VString& outText, bool& outEmpty) const
{
    // Set before the first return, so that the caller can read it after each failure.
    outEmpty = false;
    if (fResourceChain == nullptr || inIndex < 1)
        return false;
    VBlobWithPtr blob;
    bool swap = false;
    if (fResourceChain->GetResBlob(FourCC("STR#"), inList, false, blob, &swap) != kPseudoRes_OK)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(blob.GetDataPtr());
    size_t size = size_t(blob.GetSize());
    if (bytes == nullptr || size < 2)
        return false;
    uint16_t count = ReadCount(bytes, swap);
    size_t pos = 2;
    // The strings vary in length, so the only way to the wanted one is to step over those before
    // it. With the bytes 00 02 02 'O' 'K' 00 and a count of 2, index 1 is at position 2, and index
    // 2 at 2 + 1 + 2 = 5, where the length 0 sets outEmpty.
    for (int i = 1; i <= int(count); ++i) {
        if (pos >= size)
            return false;   // the list claims more strings than it holds
        size_t length = bytes[pos];
        // The length byte and the text must both fit in the blob; this comes before the index test
        // so that the wanted string is covered too.
        if (pos + 1 + length > size)
            return false;
        if (i == inIndex) {
            if (length == 0) {
                outEmpty = true;
                return false;
            }
            return MacStringToVString(bytes + pos + 1, int(length), outText);
        }
        pos += 1 + length;
    }
    return false;
}

// Reads the same layout as _LegacyString but takes the whole list. Strings read before a truncated
// one are kept, and the result is false only when none was read.
bool V8ZLocalizationManager::_LegacyList(int inList, std::vector<VString>& outStrings) const
{
    outStrings.clear();
    if (fResourceChain == nullptr)
        return false;
    VBlobWithPtr blob;
    bool swap = false;
    if (fResourceChain->GetResBlob(FourCC("STR#"), inList, false, blob, &swap) != kPseudoRes_OK)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(blob.GetDataPtr());
    size_t size = size_t(blob.GetSize());
    if (bytes == nullptr || size < 2)
        return false;
    uint16_t count = ReadCount(bytes, swap);
    size_t pos = 2;
    for (int i = 0; i < int(count) && pos < size; ++i) {
        size_t length = bytes[pos];
        if (pos + 1 + length > size)
            break;
        VString text;
        // An empty or unconvertible string is still added, as empty text. Leaving it out would
        // shift the strings after it to wrong indexes.
        if (length > 0 && !MacStringToVString(bytes + pos + 1, int(length), text))
            text.Clear();
        outStrings.push_back(text);
        pos += 1 + length;
    }
    return !outStrings.empty();
}

// Searches string by string: override store, default store, then resources. One list can thus be
// answered from several sources, unlike LocalizeGroupOfStringsWithAStrSharpID, which takes the
// whole list from the first source that has it.
bool V8ZLocalizationManager::LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const
{
    VRefPtr<VXliffStore> override = _GetOverride();
    if (override && override->GetListItem(inList, inIndex, outText))
        return true;
    if (fDefaultStore && fDefaultStore->GetListItem(inList, inIndex, outText))
        return true;
    bool empty = false;
    VString legacy;
    if (_LegacyString(inList, inIndex, legacy, empty)) {
        outText = legacy;
        return true;
    }
    // An empty legacy string clears outText yet reports false; a string found nowhere reaches this
    // point without the clearing. Callers that prefill outText can see the difference.
    if (empty)
        outText.Clear();
    return false;
}

bool V8ZLocalizationManager::LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const
{
    outStrings.clear();
    VRefPtr<VXliffStore> override = _GetOverride();
    if (override && override->GetList(inList, outStrings))
        return true;
    if (fDefaultStore && fDefaultStore->GetList(inList, outStrings))
        return true;
    return _LegacyList(inList, outStrings);
}

// Goes through the full lookup for each index, so the strings may come from different stores. The
// run ends at the first false, which includes an empty legacy string: "A", "", "B" in a resource
// gives only "A".
bool V8ZLocalizationManager::GetOrderedStringsOfGroup(int inList, std::vector<VString>& outStrings) const
{
    outStrings.clear();
    for (int index = 1;; ++index) {
        VString text;
        if (!LocalizeStrSharpCode(inList, index, text))
            break;
        outStrings.push_back(text);
    }
    return !outStrings.empty();
}

// Named groups exist in the stores only; there is no fallback to the resource chain.
bool V8ZLocalizationManager::GetOrderedStringsOfGroup(const VString& inGroupName, std::vector<VString>& outStrings) const
{
    outStrings.clear();
    VRefPtr<VXliffStore> override = _GetOverride();
    if (override && override->GetGroup(inGroupName, outStrings))
        return true;
    return fDefaultStore && fDefaultStore->GetGroup(inGroupName, outStrings);
}

V8ZLocalizationManager* V8ZLocalizationManager::RetainLocalizationManagerForDialect(uint32_t inDialect)
{
    // Compares with the dialect in force, override included. Both ways out give the caller one
    // reference to release: an added one here, the creation's own below.
    if (inDialect == GetDialect()) {
        Retain();
        return this;
    }
    // The new manager gets the same folder but no resource chain, so it finds no legacy "STR#"
    // strings.
    return Create(nullptr, inDialect, fFolder.Get());
}

int32_t V8ZLocalizationManager::AnalyseStringAndReplaceVariables(const VString& inText,
                                                                 VDBLanguageContext* inLanguageContext)
{
    VString name;
    // Indexing with [] counts from 0 while GetSubString counts from 1. For "<>count", of length 7,
    // the name starts at position 3 and has 7 - 2 = 5 characters.
    if (inText.GetLength() >= 1 && inText[0] == kLozenge)
        inText.GetSubString(2, inText.GetLength() - 1, name);
    else if (inText.GetLength() >= 2 && inText[0] == '<' && inText[1] == '>')
        inText.GetSubString(3, inText.GetLength() - 2, name);
    else
        return inText.GetLong();
    // Zero is also the answer for a variable that cannot be read. LocalizeString relies on this,
    // as it takes a list or index of 0 for "not this form".
    if (inLanguageContext == nullptr || name.IsEmpty())
        return 0;
    VRefPtr<VDataSource_variable> source =
        AdoptRef(new (std::nothrow) VDataSource_variable(inLanguageContext, 2, name, 4));
    int32_t value = 0;
    if (!source || source->GetLong(value) != kDS_OK)
        return 0;
    return value;
}

bool V8ZLocalizationManager::LocalizeString(const VString& inText, const std::vector<VString>* inContextStrings,
                                            VDBLanguageContext* inLanguageContext, VString& outText) const
{
    // ":N,M": a list and an index; no other form is tried when both are set.
    VIndex comma = inText.FindUniChar(',', 2);
    // The comma is searched from position 2, after the colon. For ":15,3" it is at position 4: the
    // list is 2 characters from position 2, "15", and the index is 5 - 4 = 1 character from
    // position 5, "3".
    if (inText.GetLength() > 1 && inText[0] == ':' && comma > 0) {
        VString list, index;
        inText.GetSubString(2, comma - 2, list);
        inText.GetSubString(comma + 1, inText.GetLength() - comma, index);
        // Allows spaces around the numbers, as in ":15, 3"; a variable mark is recognised only at
        // the very start of a part.
        list.TrimeSpaces();
        index.TrimeSpaces();
        int32_t n = AnalyseStringAndReplaceVariables(list, inLanguageContext);
        int32_t m = AnalyseStringAndReplaceVariables(index, inLanguageContext);
        // A list number may be negative, an index may not. If either part reads as 0 the text goes
        // on to the forms below, which a key with a comma such as ":xliff:a,b" depends on.
        if (n != 0 && m > 0) {
            VString text(inText);
            if (LocalizeStrSharpCode(n, m, text)) {
                outText = text;
                return true;
            }
            outText = inText;
            return false;
        }
    }
    // ":xliff:key".
    if (inText.GetLength() > 7 && inText.BeginsWith(VString(":xliff:"), false)) {
        // The key starts at position 8, after the 7 characters of the mark.
        VString key;
        inText.GetSubString(8, inText.GetLength() - 7, key);
        VString text;
        if (LocalizeStringWithKey(key, text)) {
            outText = text;
            return true;
        }
        outText = inText;
        return false;
    }
    // The key of a text in a form: "[ProjectForm]" or the third context
    // string, then the form's name and the object's.
    if (inContextStrings != nullptr && inContextStrings->size() >= 2 && !(*inContextStrings)[0].IsEmpty() &&
        !(*inContextStrings)[1].IsEmpty()) {
        // The parts go from outer to inner, the reverse of the context strings' order. The context
        // "Button", "Form1" without a third string gives "[ProjectForm]#}[{@Form1#}[{@Button".
        VString key;
        if (inContextStrings->size() >= 3 && !(*inContextStrings)[2].IsEmpty())
            key = (*inContextStrings)[2];
        else
            key = "[ProjectForm]";
        ((((key += kLocalizationContextSeparator) += (*inContextStrings)[1]) += kLocalizationContextSeparator) +=
         (*inContextStrings)[0]);
        VString text;
        if (LocalizeStringWithKey(key, text)) {
            outText = text;
            return true;
        }
    }
    outText = inText;
    return false;
}

// The store is made on first use with the dialect held at that time. A derived class that calls
// SetDefaultDialect must do so before loading, since a later call leaves an existing store as it
// is.
bool V8ZLocalizationManager::AddDocumentToDefaultStore(const void* inBytes, size_t inLength)
{
    if (!fDefaultStore)
        fDefaultStore = AdoptRef(new (std::nothrow) VXliffStore(fDialect));
    return fDefaultStore && fDefaultStore->AddDocument(inBytes, inLength);
}

bool V8ZLocalizationManager::LoadFolderIntoDefaultStore(const std::string& inPosixFolder)
{
    if (!fDefaultStore)
        fDefaultStore = AdoptRef(new (std::nothrow) VXliffStore(fDialect));
    return fDefaultStore && fDefaultStore->LoadFolder(inPosixFolder);
}

// The flag has no name because it has no effect here.
bool V8ZLocalizationManager::LoadFile(const VFile& inFile, bool)
{
    if (!fDefaultStore)
        fDefaultStore = AdoptRef(new (std::nothrow) VXliffStore(fDialect));
    return fDefaultStore && fDefaultStore->LoadFile(inFile.GetPath().GetPath().ToStdString());
}

// A missing store counts as up to date. When the default store fails, the override is not updated
// and the result is false.
bool V8ZLocalizationManager::UpdateIfNeeded()
{
    bool ok = !fDefaultStore || fDefaultStore->UpdateIfNeeded();
    VRefPtr<VXliffStore> override = _GetOverride();
    if (ok && override)
        ok = override->UpdateIfNeeded();
    return ok;
}

bool V8ZLocalizationManager::SetDialect(uint32_t inDialect)
{
    // Returning to the manager's own dialect needs no loading: dropping the override lets the
    // default store answer again.
    if (inDialect == fDialect) {
        std::lock_guard<std::mutex> lock(fOverrideLock);
        fOverrideStore = nullptr;
        return true;
    }
    if (VRefPtr<VXliffStore> override = _GetOverride(); override && override->GetDialect() == inDialect)
        return true;
    // The new store is filled before the lock is taken, so lookups go on with the old one during
    // the file reading. If the loading fails, the dialect in force stays unchanged.
    VRefPtr<VXliffStore> store = AdoptRef(new (std::nothrow) VXliffStore(inDialect));
    if (!store || !fFolder || !store->LoadDefaultLocalizationFolders(PosixOf(fFolder.Get())))
        return false;
    std::lock_guard<std::mutex> lock(fOverrideLock);
    fOverrideStore = store;
    return true;
}

// Tries the override's dialect, the manager's own, US English, an arbitrary language, and last the
// folder itself. The caller owns the returned file object.
VFile* V8ZLocalizationManager::RetainLocalizationFile(const VString& inFileName) const
{
    if (!fFolder || inFileName.IsEmpty())
        return nullptr;
    // The name is one file name of a language folder: no path may climb out.
    std::string name = inFileName.ToStdString();
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return nullptr;
    const std::string folder = PosixOf(fFolder.Get());
    bool anyLanguageFolder = false;
    // Looks in each language folder of one dialect. It also records that such a folder exists,
    // even when the file is not in it, which decides below whether an arbitrary language may be
    // tried.
    auto attempt = [&](uint32_t inDialect) -> VFile* {
        for (const std::string& lproj : LanguageFoldersForDialect(folder, inDialect)) {
            anyLanguageFolder = true;
            std::string path = folder + "/" + lproj + "/" + name;
            if (IsFilePath(path))
                return new (std::nothrow) VFile(VFilePath(VString(path.c_str())));
        }
        return nullptr;
    };
    VRefPtr<VXliffStore> override = _GetOverride();
    if (override) {
        if (VFile* f = attempt(override->GetDialect()))
            return f;
    }
    if (VFile* f = attempt(fDialect))
        return f;
    // US English is skipped when one of the two attempts above has already covered it.
    if (fDialect != kDialect_USEnglish && (!override || override->GetDialect() != kDialect_USEnglish)) {
        if (VFile* f = attempt(kDialect_USEnglish))
            return f;
    }
    uint32_t arbitrary = 0;
    // An arbitrary language serves only when none of the dialects tried has a folder. If one has,
    // a file missing there is looked for directly in the folder instead of in an unrelated
    // language.
    if (!anyLanguageFolder && GetArbitraryLanguage(arbitrary, fFolder.Get())) {
        if (VFile* f = attempt(arbitrary))
            return f;
    }
    std::string direct = folder + "/" + name;
    if (IsFilePath(direct))
        return new (std::nothrow) VFile(VFilePath(VString(direct.c_str())));
    return nullptr;
}

// Takes the first preferred language that has a known dialect and, when a folder is given, a
// language folder in it. On failure outDialect is left untouched, so callers set their own
// default.
bool V8ZLocalizationManager::DetectOSLanguage(uint32_t& outDialect, const VFolder* inFolder)
{
    const std::string folder = PosixOf(inFolder);
    for (const std::string& language : PreferredLanguagesFromEnvironment()) {
        uint32_t dialect = 0;
        if (!DialectFromLanguageName(language, dialect))
            continue;
        if (inFolder != nullptr && LanguageFoldersForDialect(folder, dialect).empty())
            continue;
        outDialect = dialect;
        return true;
    }
    return false;
}

bool V8ZLocalizationManager::DetectApplicationLanguage(uint32_t& outDialect)
{
    // Set first, so that a false result leaves kDialect_None.
    outDialect = kDialect_None;
    VRefPtr<VFolder> resources = AdoptRef(RetainApplicationResourcesFolder());
    if (!resources)
        return false;
    const std::string folder = PosixOf(resources.Get());
    std::vector<std::string> localizations = LanguageFolderNames(folder);
    if (localizations.empty())
        return false;
    // The platform's preferred one: the first preferred language the bundle
    // has, else its first localization.
    uint32_t dialect = 0;
    if (DetectOSLanguage(dialect, resources.Get())) {
        outDialect = dialect;
        return true;
    }
    const std::string& first = localizations.front();
    // Cuts the 6 characters of ".lproj": "fr.lproj" has 8, which leaves "fr". A name without a
    // known dialect falls back to US English, so a bundle with at least one language folder gives
    // true.
    if (!DialectFromLanguageName(first.substr(0, first.size() - 6), dialect))
        dialect = kDialect_USEnglish;
    outDialect = dialect;
    return true;
}

// With language folders present, a dialect is chosen only if a folder serves it: the requested
// one, the user's preferred, the application's default, US English, then an arbitrary one. Without
// them there is nothing to check against, and the requested dialect is accepted as it is.
bool V8ZLocalizationManager::DetectDatabaseLanguage(const VFolder* inFolder, uint32_t inRequested,
                                                    uint32_t& outDialect)
{
    const std::string folder = PosixOf(inFolder);
    if (IsFolderPath(folder) && !LanguageFolderNames(folder).empty()) {
        auto has = [&](uint32_t d) { return !LanguageFoldersForDialect(folder, d).empty(); };
        if (inRequested != kDialect_None && has(inRequested)) {
            outDialect = inRequested;
            return true;
        }
        if (DetectOSLanguage(outDialect, inFolder))
            return true;
        uint32_t appDialect = GetApplicationDefaultDialect();
        if (has(appDialect)) {
            outDialect = appDialect;
            return true;
        }
        if (has(kDialect_USEnglish)) {
            outDialect = kDialect_USEnglish;
            return true;
        }
        if (GetArbitraryLanguage(outDialect, inFolder))
            return true;
        // Reached when language folders exist but none has a name with a known dialect. outDialect
        // still gets a usable value, and false says that no folder backs it.
        outDialect = kDialect_USEnglish;
        return false;
    }
    if (inRequested != kDialect_None) {
        outDialect = inRequested;
        return true;
    }
    if (DetectOSLanguage(outDialect, nullptr))
        return true;
    // Here US English comes with true, since without language folders no choice can be
    // contradicted.
    outDialect = kDialect_USEnglish;
    return true;
}

// Arbitrary means the first folder, in the order LanguageFolderNames lists them, whose name gives
// a dialect; others are passed over.
bool V8ZLocalizationManager::GetArbitraryLanguage(uint32_t& outDialect, const VFolder* inFolder)
{
    for (const std::string& lproj : LanguageFolderNames(PosixOf(inFolder))) {
        uint32_t dialect = 0;
        if (DialectFromLanguageName(lproj.substr(0, lproj.size() - 6), dialect)) {
            outDialect = dialect;
            return true;
        }
    }
    return false;
}

void V8ZLocalizationManager::SetApplicationResourcesFolder(VFolder* inFolder)
{
    std::lock_guard<std::mutex> lock(sAppFolderMutex);
    sAppFolder = VRefPtr<VFolder>(inFolder);
}

VFolder* V8ZLocalizationManager::RetainApplicationResourcesFolder()
{
    std::lock_guard<std::mutex> lock(sAppFolderMutex);
    // The caller's reference is added while the lock is held. Otherwise
    // SetApplicationResourcesFolder could release the folder between the reading and the
    // retaining.
    return RetainRefCountable(sAppFolder.Get());
}

void V8ZLocalizationManager::SetApplicationDefaultDialect(uint32_t inDialect)
{
    std::lock_guard<std::mutex> lock(sAppFolderMutex);
    sAppDialect = inDialect;
}

uint32_t V8ZLocalizationManager::GetApplicationDefaultDialect()
{
    std::lock_guard<std::mutex> lock(sAppFolderMutex);
    return sAppDialect;
}

}  // namespace ovak
