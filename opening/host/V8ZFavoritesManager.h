// The recently opened databases: database shortcut files (".8ZLink") in
// the user's local and remote favourites folders, read into two lists
// ordered newest first, trimmed to the maximum count; shortcuts that cannot
// be read or whose structure file is gone are deleted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class VFolder;

// Thread rule: owned and used by the main task.
class V8ZFavoritesManager {
public:
    enum EList { kLocal = 0, kRemote = 1 };
    using Entry = std::pair<VString, VFilePath>;   // display name, shortcut file
    // Gives the favourites folder of a list (one reference for the caller;
    // null when there is none), created when asked.
    using FolderProvider = std::function<VFolder*(EList inList, bool inCreate)>;

    V8ZFavoritesManager();   // the user's favourites folders
    explicit V8ZFavoritesManager(FolderProvider inFolders);
    ~V8ZFavoritesManager();

    void SetLocalEnabled(bool inFlag) { fLocalEnabled = inFlag; }
    void SetRemoteEnabled(bool inFlag) { fRemoteEnabled = inFlag; }
    void SetMaximumCount(uint64_t inCount) { fMaximumCount = inCount; }

    void ReloadFavorites();
    void DeleteLocalFavoriteFiles() { DeleteFavoriteFiles(kLocal); }
    void DeleteRemoteFavoriteFiles() { DeleteFavoriteFiles(kRemote); }
    void DeleteFavoriteFiles(EList inList);

    size_t Count(EList inList) const { return fLists[inList].size(); }
    void _GetFavoriteNames(EList inList, std::vector<VString>& outNames) const;
    // n counts from 1, newest first; outside the list the path is cleared.
    bool _GetNthFavoritePath(EList inList, int64_t inN, VFilePath& outPath) const;
    const Entry& _At(EList inList, size_t inIndex) const;

private:
    using List = std::map<int64_t, Entry, std::greater<int64_t>>;
    void _ReloadFavorites(EList inFolder);
    void _TrimFavorites(EList inList, uint64_t inCount);

    FolderProvider fFolders;
    bool fLocalEnabled = true;
    bool fRemoteEnabled = true;
    uint64_t fMaximumCount = 15;
    List fLists[2];
};

}  // namespace ovak
