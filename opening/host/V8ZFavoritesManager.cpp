// Reading, trimming and deleting the recent-database shortcut files.
#include "opening/host/V8ZFavoritesManager.h"

#include <iterator>
#include <string>

#include "opening/VDatabaseStartupParameters.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace ovak {

namespace {

bool IsShortcut(const VFile& inFile) { return inFile.MatchExtension(VString("8ZLink")); }

// The host part of "host", "host:port", "[v6]:port" or a bare IPv6
// address; outIPv6 tells whether it is an IPv6 address.
std::string HostOf(const std::string& inPath, bool& outIPv6)
{
    // The port is dropped in each form: "[::1]:80" has its bracket at index 4, so three characters
    // from index 1 give "::1", and "srv:80" gives "srv". Without a closing bracket the rest of the
    // text is taken.
    outIPv6 = false;
    if (!inPath.empty() && inPath[0] == '[') {
        outIPv6 = true;
        size_t end = inPath.find(']');
        return inPath.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    size_t first = inPath.find(':');
    if (first != std::string::npos && inPath.find(':', first + 1) != std::string::npos) {
        outIPv6 = true;   // more than one colon: an IPv6 address without brackets
        return inPath;
    }
    return inPath.substr(0, first);
}

}  // namespace

V8ZFavoritesManager::V8ZFavoritesManager()
    : fFolders([](EList inList, bool inCreate) {
          return Retain8ZFolder(inList == kLocal ? eFolder_LocalFavorites : eFolder_RemoteFavorites, inCreate, nullptr);
      })
{
}

V8ZFavoritesManager::V8ZFavoritesManager(FolderProvider inFolders) : fFolders(std::move(inFolders)) {}

V8ZFavoritesManager::~V8ZFavoritesManager()
{
    fLists[kLocal].clear();
    fLists[kRemote].clear();
}

void V8ZFavoritesManager::ReloadFavorites()
{
    // A disabled list is neither cleared nor trimmed here. Trimming comes after the whole folder
    // is read, since only then is it known which entries are oldest.
    if (fLocalEnabled) {
        fLists[kLocal].clear();
        _ReloadFavorites(kLocal);
        _TrimFavorites(kLocal, fMaximumCount);
    }
    if (fRemoteEnabled) {
        fLists[kRemote].clear();
        _ReloadFavorites(kRemote);
        _TrimFavorites(kRemote, fMaximumCount);
    }
}

void V8ZFavoritesManager::_ReloadFavorites(EList inFolder)
{
    StErrorDrop drop;
    // An empty std::function would throw when called, so it counts as having no folder.
    VRefPtr<VFolder> folder = AdoptRef(fFolders ? fFolders(inFolder, true) : nullptr);
    if (!folder || !folder->Exists())
        return;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (folder->GetContents(files, folders) != VE_OK)
        return;
    for (const VRefPtr<VFile>& file : files) {
        if (!IsShortcut(*file))
            continue;
        VDatabaseStartupParameters params;
        if (!params.LoadFromFile(file.Get())) {
            (void)file->Delete();
            continue;
        }
        VFileTimes times;
        // The modification time is the key that orders the list, so a shortcut without one is not
        // listed, but its file stays.
        if (file->GetTimeAttributes(times) != VE_OK)
            continue;
        VString name;
        params.GetDatabaseName(name);
        // The shortcut's content picks the list, not the folder it was found in: a structure file
        // makes it local, anything else remote.
        EList list = kRemote;
        if (params.GetStructureFile() != nullptr) {
            if (!params.GetStructureFile()->Exists()) {
                (void)file->Delete();
                continue;
            }
            list = kLocal;
        } else {
            bool ipv6 = false;
            std::string host = HostOf(params.GetServerPath().ToStdString(), ipv6);
            // "Sales" on "srv:80" is shown as "Sales - srv"; with an IPv6 address or no host the
            // name stays as it is.
            if (!ipv6 && !host.empty())
                (name += " - ") += host.c_str();
        }
        // An entry with the time of one already listed is left out.
        fLists[list].emplace(times.fModification, Entry(name, file->GetPath()));
    }
}

void V8ZFavoritesManager::_TrimFavorites(EList inList, uint64_t inCount)
{
    StErrorDrop drop;
    List& list = fLists[inList];
    // Keys run from newest to oldest, so the last entry is the oldest: with 17 entries and a
    // maximum of 15, the two oldest go, along with their shortcut files. A maximum of 0 empties
    // the list.
    while (list.size() > inCount) {
        auto last = std::prev(list.end());
        // The path is read from the entry, so the file is deleted before the entry is erased.
        VFile file(last->second.second);
        (void)file.Delete();
        list.erase(last);
    }
}

void V8ZFavoritesManager::DeleteFavoriteFiles(EList inList)
{
    StErrorDrop drop;
    // Passing false avoids creating a folder just to empty it.
    VRefPtr<VFolder> folder = AdoptRef(fFolders ? fFolders(inList, false) : nullptr);
    if (!folder || !folder->Exists())
        return;
    std::vector<VRefPtr<VFile>> files;
    std::vector<VRefPtr<VFolder>> folders;
    if (folder->GetContents(files, folders) != VE_OK)
        return;
    // Only the files go; the lists in memory keep their entries until the next reload.
    for (const VRefPtr<VFile>& file : files)
        if (IsShortcut(*file))
            (void)file->Delete();
}

void V8ZFavoritesManager::_GetFavoriteNames(EList inList, std::vector<VString>& outNames) const
{
    outNames.clear();
    // Same order as _GetNthFavoritePath, whose n is the index here plus one.
    for (const auto& e : fLists[inList])
        outNames.push_back(e.second.first);
}

bool V8ZFavoritesManager::_GetNthFavoritePath(EList inList, int64_t inN, VFilePath& outPath) const
{
    const List& list = fLists[inList];
    // Testing for less than 1 first keeps a negative n from turning into a huge unsigned number.
    if (inN < 1 || uint64_t(inN) > list.size()) {
        outPath = VFilePath();
        return false;
    }
    outPath = std::next(list.begin(), inN - 1)->second.second;
    return outPath.IsValid();
}

const V8ZFavoritesManager::Entry& V8ZFavoritesManager::_At(EList inList, size_t inIndex) const
{
    // Counts from 0 and checks no range: inIndex must be below Count(inList). The reference holds
    // until a reload or trim removes the entry.
    return std::next(fLists[inList].begin(), ptrdiff_t(inIndex))->second;
}

}  // namespace ovak
