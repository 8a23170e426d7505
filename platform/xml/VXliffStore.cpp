// Reading XLIFF files into the three indexes of a store, and reloading
// them when a file changed on disk.
#include "platform/xml/VXliffStore.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/xml/VDialects.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/xml/VXMLReader.h"

namespace ovak {

namespace l10n_detail {

namespace {

// Fills the lookup indexes of a store from XLIFF documents, answers queries from them, and
// rebuilds them when a file on disk changed. An XliffHandler collects the texts of one document on
// its own, and _AddDocumentLocked merges them into the store once the whole document has parsed.
// File and folder loading get there through _LoadFileLocked, which also stamps each file;
// UpdateIfNeeded compares those stamps and the folder listings. Methods ending in Locked expect
// their caller to hold fLock, which cannot be taken twice; queries share it, while loading and
// updating hold it alone.
const VString* Attr(const VXMLEventHandler::Attributes& inAttributes, const char* inName)
{
    VString name(inName);
    for (const auto& a : inAttributes) {
        if (a.first.EqualToString(name, true))
            return &a.second;
    }
    return nullptr;
}

// Accepts decimal digits after an optional minus sign, and leaves outValue alone on failure. The
// length test keeps v from overflowing: ten digits reach at most 9999999999, which the range check
// then refuses. The sign uses up one of the ten places, so "-999999999" is the lowest number
// accepted.
bool ParseIndex(const std::u16string& inText, int& outValue)
{
    if (inText.empty() || inText.size() > 10)
        return false;
    size_t i = 0;
    bool negative = inText[0] == u'-';
    if (negative)
        ++i;
    if (i == inText.size())
        return false;
    long long v = 0;
    for (; i < inText.size(); ++i) {
        if (inText[i] < u'0' || inText[i] > u'9')
            return false;
        v = v * 10 + (inText[i] - u'0');
    }
    if (v > 2147483647LL)
        return false;
    outValue = int(negative ? -v : v);
    return true;
}

// The resource types whose groups are kept whole, as bags.
bool IsBagType(const VString* inType) { return inType != nullptr && inType->EqualToStringRaw(VString("x-8ZK#")); }

bool IsListType(const VString* inType)
{
    return inType != nullptr &&
           (inType->EqualToStringRaw(VString("x-STR#")) || inType->EqualToStringRaw(VString("x-8z-strlist")));
}

// Collects the trans-units of one document by list, by group and by key.
class XliffHandler : public VXMLEventHandler {
public:
    // The language whose file elements are read; 0: every one.
    uint32_t fLanguage = 0;

    // Each entry is ((list number, index), text). These vectors keep document order, which decides
    // between duplicates when they are merged.
    std::vector<std::pair<std::pair<int, int>, VString>> fListItems;
    std::vector<std::pair<std::u16string, VString>> fKeyItems;
    std::vector<std::pair<std::u16string, VString>> fGroupItems;
    // The restype and the bag of each group kept whole. The bag is shared with the entry in
    // fGroups, so units added to it later show up here too.
    std::vector<std::pair<VString, VRefPtr<VValueBag>>> fGroupBags;

    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        std::string name = inName.ToStdString();
        if (name == "file") {
            // Decided ahead of the fSkipping test, so each file element sets it anew. While it is
            // set, group start and end tags are both ignored, which keeps the pushes and pops of
            // fGroups paired.
            fSkipping = fLanguage != 0 && !IsOfLanguage(inAttributes);
            return;
        }
        if (fSkipping)
            return;
        if (name == "group") {
            Group g;
            const VString* resname = Attr(inAttributes, "resname");
            if (resname == nullptr)
                resname = Attr(inAttributes, "id");
            if (resname != nullptr)
                g.fName = resname->ToU16String();
            // A list group needs a number for its name. With restype "x-STR#" and resname "128",
            // fList becomes 128; with resname "menu" the group is handled as an ordinary named
            // one.
            g.fIsList = IsListType(Attr(inAttributes, "restype")) && ParseIndex(g.fName, g.fList);
            if (IsBagType(Attr(inAttributes, "restype"))) {
                g.fBag = AdoptRef(new VValueBag);
                for (const auto& a : inAttributes)
                    (void)g.fBag->SetString(VValueBag::StKey(a.first.ToStdString().c_str()), a.second);
                // The dereference holds because IsBagType is true only when the attribute is
                // present.
                fGroupBags.emplace_back(*Attr(inAttributes, "restype"), g.fBag);
            }
            // Pushed whatever its type, so that each end tag pops its own group.
            fGroups.push_back(g);
        } else if (name == "trans-unit") {
            fInUnit = true;
            fHasTarget = false;
            fSource.Clear();
            fTarget.Clear();
            const VString* resname = Attr(inAttributes, "resname");
            if (resname == nullptr)
                resname = Attr(inAttributes, "id");
            fResname = resname != nullptr ? resname->ToU16String() : std::u16string();
            fUnitAttributes = inAttributes;
        } else if (fInUnit && (name == "source" || name == "target")) {
            // Characters appends to the text chosen here until the end tag resets the pointer. An
            // inline element inside it leaves the pointer set, so its characters are kept while
            // its tags are dropped.
            fText = name == "source" ? &fSource : &fTarget;
            fText->Clear();
            fHasTarget = fHasTarget || name == "target";
        }
    }

    void EndElement(const VString& inName) override
    {
        std::string name = inName.ToStdString();
        if (name == "file") {
            fSkipping = false;
            return;
        }
        if (fSkipping)
            return;
        if (name == "group") {
            if (!fGroups.empty())
                fGroups.pop_back();
        } else if (name == "source" || name == "target") {
            fText = nullptr;
        } else if (name == "trans-unit" && fInUnit) {
            fInUnit = false;
            // A target element wins even when it is empty; the source text is used only when the
            // unit has no target.
            const VString& text = fHasTarget ? fTarget : fSource;
            int index = 0;
            // Only the innermost group decides where a unit goes. A group kept whole takes the
            // unit with its attributes, and the unit enters none of the other indexes.
            if (!fGroups.empty() && fGroups.back().fBag) {
                VValueBag* unit = new VValueBag;
                for (const auto& a : fUnitAttributes)
                    (void)unit->SetString(VValueBag::StKey(a.first.ToStdString().c_str()), a.second);
                (void)unit->SetString(VValueBag::StKey("target"), text);
                // Only a name over 255 bytes is refused: this one is short.
                (void)fGroups.back().fBag->AddElement(VValueBag::StKey("trans-unit"), unit);
                // Gives up the reference that came with new; the pointer is not used after this.
                unit->Release();
                return;
            }
            // In list 128 a unit named "3" is stored under (128, 3) and nowhere else. A unit whose
            // name is not a number goes on to the two indexes below.
            if (!fGroups.empty() && fGroups.back().fIsList && ParseIndex(fResname, index)) {
                fListItems.push_back({{fGroups.back().fList, index}, text});
                return;
            }
            // A unit can enter both indexes: under its group's name beside its siblings, and under
            // its own name as a key.
            if (!fGroups.empty() && !fGroups.back().fName.empty())
                fGroupItems.push_back({fGroups.back().fName, text});
            if (!fResname.empty())
                fKeyItems.push_back({fResname, text});
        }
    }

    void Characters(const UniChar* inText, size_t inLength) override
    {
        // The pointer is null outside source and target, so the white space between elements is
        // not collected.
        if (fText != nullptr)
            fText->AppendUniChars(inText, VIndex(inLength));
    }

private:
    // The source language counts only when there is no target language, and a file element with
    // neither is read under every filter. Only the low ten bits are compared: 0x409 and 0x809 both
    // give 9, so they pass the same filter. A language name that cannot be converted is skipped.
    bool IsOfLanguage(const Attributes& inAttributes) const
    {
        const VString* language = Attr(inAttributes, "target-language");
        if (language == nullptr)
            language = Attr(inAttributes, "source-language");
        if (language == nullptr)
            return true;
        uint32_t dialect = 0;
        return DialectFromLanguageName(language->ToStdString(), dialect) && (dialect & 0x3FF) == fLanguage;
    }

    struct Group {
        std::u16string fName;
        bool fIsList = false;
        int fList = 0;
        VRefPtr<VValueBag> fBag;   // a group kept whole
    };
    Attributes fUnitAttributes;
    // The groups open at the current point, the innermost last.
    std::vector<Group> fGroups;
    bool fInUnit = false;
    bool fHasTarget = false;
    std::u16string fResname;
    VString fSource;
    VString fTarget;
    // Points into this same object, so the handler must not be copied while a source or target is
    // open.
    VString* fText = nullptr;
    bool fSkipping = false;
};

bool ReadWholeFile(const std::string& inPath, std::string& outBytes)
{
    std::FILE* f = std::fopen(inPath.c_str(), "rb");
    if (f == nullptr)
        return false;
    outBytes.clear();
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        outBytes.append(chunk, got);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. After
    // an error outBytes still holds the part that was read.
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

bool StatFile(const std::string& inPath, int64_t& outModified, int64_t& outSize)
{
    struct stat st;
    if (::stat(inPath.c_str(), &st) != 0)
        return false;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. Two writes
    // within one second can thus be told apart.
    outModified = int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    outSize = int64_t(st.st_size);
    return true;
}

std::vector<std::string> XliffFilesOf(const std::string& inFolder, bool& outReadable)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(inFolder.c_str());
    // Lets the caller tell a folder that cannot be opened from one without matching files, as both
    // give an empty list.
    outReadable = dir != nullptr;
    if (dir == nullptr)
        return names;
    while (dirent* e = ::readdir(dir)) {
        std::string n = e->d_name;
        // The size test refuses a file named just ".xlf". The comparison is case-sensitive, so
        // "a.XLF" is not listed.
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".xlf") == 0)
            names.push_back(n);
    }
    ::closedir(dir);
    // readdir promises no order. Sorting fixes which file is read first, and so whose texts win,
    // and lets UpdateIfNeeded compare two listings directly.
    std::sort(names.begin(), names.end());
    return names;
}

}   // namespace
}   // namespace l10n_detail

bool VXliffStore::AddDocument(const void* inBytes, size_t inLength)
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    return _AddDocumentLocked(inBytes, inLength);
}

bool VXliffStore::_AddDocumentLocked(const void* inBytes, size_t inLength)
{
    l10n_detail::XliffHandler handler;
    // Without the filter fLanguage stays 0, which reads the file elements of every language.
    if (fLanguageFilter)
        handler.fLanguage = fDialect & 0x3FF;
    // The handler is local, so a document that fails to parse leaves the indexes as they were.
    if (VXMLReader::Parse(inBytes, inLength, handler) != VE_OK)
        return false;
    for (auto& item : handler.fListItems)
        fLists.emplace(item.first, item.second);   // the first file read wins
    for (auto& item : handler.fKeyItems)
        fKeys.emplace(item.first, item.second);
    // Gathered per document first: groups of the same name within one document are joined in
    // order, while a name already in the store keeps its list whole instead of being mixed with
    // this one.
    std::map<std::u16string, std::vector<VString>> groups;
    for (auto& item : handler.fGroupItems)
        groups[item.first].push_back(item.second);
    for (auto& g : groups)
        fGroups.emplace(g.first, std::move(g.second));
    // Bags are not matched by name; those of each document are added after the earlier ones.
    for (auto& b : handler.fGroupBags)
        fGroupBags.push_back(std::move(b));
    return true;
}

bool VXliffStore::LoadFile(const std::string& inPosixPath)
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    return _LoadFileLocked(inPosixPath);
}

bool VXliffStore::_LoadFileLocked(const std::string& inPosixPath)
{
    FileStamp stamp;
    stamp.fPath = inPosixPath;
    std::string bytes;
    // The stamp is taken before the bytes are read. If the file is written in between, the older
    // stamp stays on record and the next update sees a difference.
    if (!l10n_detail::StatFile(inPosixPath, stamp.fModified, stamp.fSize) ||
        !l10n_detail::ReadWholeFile(inPosixPath, bytes))
        return false;
    // The stamp is recorded before the parse, so a file with a syntax error is watched as well and
    // is read again once it changes.
    auto known = std::find_if(fFiles.begin(), fFiles.end(), [&](const FileStamp& f) { return f.fPath == inPosixPath; });
    if (known == fFiles.end())
        fFiles.push_back(stamp);
    else
        *known = stamp;
    VErrorContext& errors = VErrorContext::Current();
    StErrorMark errorMark;
    if (_AddDocumentLocked(bytes.data(), bytes.size()))
        return true;
    // The reader's error says what is wrong; the file says where.
    if (errorMark.HasErrors())
        errors.GetLast()->SetString("file", VString(inPosixPath.c_str()));
    return false;
}

bool VXliffStore::LoadFolder(const std::string& inPosixFolder)
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    bool readable = false;
    return _LoadFolderLocked(inPosixFolder, readable);
}

bool VXliffStore::_LoadFolderLocked(const std::string& inPosixFolder, bool& outReadable)
{
    std::vector<std::string> names = l10n_detail::XliffFilesOf(inPosixFolder, outReadable);
    if (!outReadable)
        return false;
    bool ok = true;
    // The call stands before "&& ok" so that one failing file does not keep the later ones from
    // being loaded.
    for (const std::string& n : names)
        ok = _LoadFileLocked(inPosixFolder + "/" + n) && ok;
    return ok;
}

bool VXliffStore::ScanFolder(const std::string& inPosixFolder)
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    bool readable = false;
    ScannedFolder scanned;
    scanned.fPath = inPosixFolder;
    // Listed before anything is loaded: a file added meanwhile is missing from this list, so the
    // next update notices it.
    scanned.fNames = l10n_detail::XliffFilesOf(inPosixFolder, readable);
    if (!readable)
        return false;
    const size_t before = fFiles.size();
    const bool ok = _LoadFolderLocked(inPosixFolder, readable);
    // Entries from this index on were appended by the load above. The mark makes UpdateIfNeeded
    // leave them to the folder's own pass.
    for (size_t i = before; i < fFiles.size(); ++i)
        fFiles[i].fFromFolder = true;
    // The folder is remembered even when one of its files failed, so that a later update can try
    // again; scanning it twice replaces the entry.
    auto known = std::find_if(fScanned.begin(), fScanned.end(),
                              [&](const ScannedFolder& f) { return f.fPath == inPosixFolder; });
    if (known == fScanned.end())
        fScanned.push_back(std::move(scanned));
    else
        *known = std::move(scanned);
    return ok;
}

// No lock is taken here because LoadFolder takes it for each folder. The order of the folders
// matters, since the first text read for a key wins.
bool VXliffStore::LoadDefaultLocalizationFolders(const std::string& inResourcesFolder)
{
    std::vector<std::string> folders = l10n_detail::LanguageFoldersForDialect(inResourcesFolder, fDialect);
    if (folders.empty())
        return false;
    bool ok = true;
    for (const std::string& f : folders)
        ok = LoadFolder(inResourcesFolder + "/" + f) && ok;
    return ok;
}

bool VXliffStore::UpdateIfNeeded()
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    bool changed = false;
    for (const FileStamp& f : fFiles) {
        int64_t modified = 0, size = 0;
        // A file that can no longer be examined counts as changed, which leads to its removal
        // below.
        if (!l10n_detail::StatFile(f.fPath, modified, size) || modified != f.fModified || size != f.fSize) {
            changed = true;
            break;
        }
    }
    for (const ScannedFolder& folder : fScanned) {
        bool readable = false;
        // Once a change is known, the test ends before a directory is read. A folder that went
        // away lists as empty, which differs from its stored names if it had any.
        if (changed || l10n_detail::XliffFilesOf(folder.fPath, readable) != folder.fNames) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return true;
    // Read everything again into fresh indexes: the files given one by one,
    // then the scanned folders as they are now. A file that went away is
    // dropped; one that no longer parses fails the update but leaves the
    // others readable.
    std::vector<FileStamp> files;
    // Moved aside because _LoadFileLocked fills fFiles again during the loop below.
    files.swap(fFiles);
    fLists.clear();
    fKeys.clear();
    fGroups.clear();
    fGroupBags.clear();
    bool ok = true;
    for (const FileStamp& f : files) {
        int64_t modified = 0, size = 0;
        // Files found by a folder scan are left out, as the pass over fScanned lists them afresh.
        // The files read here come first, so their texts win over those of the folders.
        if (f.fFromFolder || !l10n_detail::StatFile(f.fPath, modified, size))
            continue;
        ok = _LoadFileLocked(f.fPath) && ok;
    }
    for (ScannedFolder& folder : fScanned) {
        bool readable = false;
        // Stored even when the folder cannot be read: the list is then empty, and the folder does
        // not count as changed again until matching files appear in it.
        folder.fNames = l10n_detail::XliffFilesOf(folder.fPath, readable);
        const size_t before = fFiles.size();
        if (readable)
            ok = _LoadFolderLocked(folder.fPath, readable) && ok;
        for (size_t i = before; i < fFiles.size(); ++i)
            fFiles[i].fFromFolder = true;
    }
    return ok;
}

bool VXliffStore::GetStringWithKey(const VString& inKey, VString& outText) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    auto it = fKeys.find(inKey.ToU16String());
    if (it == fKeys.end())
        return false;
    outText = it->second;
    return true;
}

bool VXliffStore::GetListItem(int inList, int inIndex, VString& outText) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    auto it = fLists.find({inList, inIndex});
    if (it == fLists.end())
        return false;
    outText = it->second;
    return true;
}

bool VXliffStore::GetList(int inList, std::vector<VString>& outStrings) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    outStrings.clear();
    // Starts at the lowest possible index of the list and stops at the next list. The strings come
    // out in index order with gaps closed up: items 1, 2 and 5 land at positions 0, 1 and 2. The
    // minimum is written as a subtraction because 2147483648 does not fit in an int.
    for (auto it = fLists.lower_bound({inList, -2147483647 - 1}); it != fLists.end() && it->first.first == inList; ++it)
        outStrings.push_back(it->second);
    return !outStrings.empty();
}

bool VXliffStore::GetGroup(const VString& inName, std::vector<VString>& outStrings) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    auto it = fGroups.find(inName.ToU16String());
    if (it == fGroups.end())
        return false;
    outStrings = it->second;
    return !outStrings.empty();
}

bool VXliffStore::GetGroupBags(const VString& inResType, std::vector<VRefPtr<VValueBag>>& outBags) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    // Matches are added after what outBags already holds, so the answer depends on growth, not on
    // the vector being non-empty. The bags are shared with the store, not copied, and stay alive
    // for the caller after a rebuild.
    const size_t before = outBags.size();
    for (const auto& b : fGroupBags)
        if (b.first.EqualToStringRaw(inResType))
            outBags.push_back(b.second);
    return outBags.size() > before;
}

}   // namespace ovak
