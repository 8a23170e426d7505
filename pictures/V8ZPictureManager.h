// The picture manager of an open database: its picture library (a binary
// database's, when it has a resource store), the cache of its pictures
// folder's files (with their localized variants) and the cache of files
// reached by path, with the washes that free what nobody uses any more.
// A component may share its host's pictures folder and keep its own
// library. Each open database holds its manager from its opening until it
// closes; a list of them all is kept here for the washes and the updates.
// Thread rule: the list takes its lock; finding a database's manager takes
// none; a manager is used by one task at a time (the drawing task, or the
// controller when it washes), except its library, which any task reads.
#pragma once

#include <cstdint>

#include "database/V8ZDatabase.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VPictureLibrary;
class VPictureProxyCache_LocalizedFolder;
class VPictureProxyFileCache;

class V8ZPictureManager : public VObject, public IRefCountable {
public:
    // The manager of a database, with its pictures folder (empty: none).
    V8ZPictureManager(V8ZDatabase* inDatabase, const VFilePath& inPicturesFolder, int32_t inUnused = 0);
    // A component's manager sharing its host manager's pictures folder (and
    // the cache of its files), with a library and a file cache of its own.
    V8ZPictureManager(V8ZDatabase* inDatabase, const V8ZPictureManager& inHost);
    ~V8ZPictureManager() override;

    // The manager of a database (retained), or null.
    static V8ZPictureManager* RetainManager(const V8ZDatabase* inDatabase);
    // The manager of a database without a count, or null: it stays valid
    // while code runs on the database (the database holds it until it
    // closes, and keeps a replaced one until then).
    static V8ZPictureManager* Of(const V8ZDatabase* inDatabase)
    {
        return inDatabase != nullptr ? static_cast<V8ZPictureManager*>(inDatabase->GetPictureManager()) : nullptr;
    }
    // Gives the database its manager (retained) or, with null, releases
    // the database's managers: what its close does.
    static void SetManager(V8ZDatabase* inDatabase, V8ZPictureManager* inManager);
    // Makes and registers the manager of a database that opens: over its
    // resources folder, or sharing the host's manager for a component.
    static void CreateForDatabase(V8ZDatabase* inDatabase, V8ZDatabase* inHost = nullptr);
    // Washes every registered manager (the controller's ten-minute round).
    static void AutoWashAll(bool inForce);
    // Brings every registered library up to date with its store (what a
    // remote client does as the server's library changes).
    static void UpdateAllLibraries();

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VPictureLibrary* GetPictureLibrary() const { return fLibrary.Get(); }
    const VFilePath& GetPicturesFolder() const { return fPicturesFolder; }
    // The cache of the pictures folder's files (null without a folder),
    // its alternate dialect brought to the database's localization
    // language; the cache of files by path.
    VPictureProxyCache_LocalizedFolder* GetFolderCache() const;
    VPictureProxyFileCache* GetFileCache() const { return fFileCache.Get(); }
    // The picture of a file of the pictures folder (its localized variant
    // first); false (and a cleared picture) when there is no folder or no
    // such file that reads.
    bool GetPictureFile(const VString& inName, VPicture& outPicture) const;
    // The library item's name of an id (0 and empty for a negative id or
    // without a library).
    void GetPictureInfo(int32_t inID, int32_t& outID, VString& outName) const;
    // The localization language (a dialect code) whose variants of the
    // pictures folder's files come first; a component sharing its host's
    // folder follows the host's.
    void SetDialect(uint32_t inDialect);

    // Washes the library's caches and the pictures folder's when ten
    // minutes passed since the last wash, or at once with inForce; the next
    // wash is ten minutes on. The file cache is washed only when the
    // manager goes.
    void AutoWash(bool inForce) { AutoWashAt(inForce, 0, false); }
    void AutoWashAt(bool inForce, uint32_t inNow, bool inNowGiven = true);
    uint32_t GetNextWashTime() const { return fNextWash; }

private:
    V8ZDatabase* fDatabase;
    VRefPtr<VPictureLibrary> fLibrary;
    VFilePath fPicturesFolder;
    VRefPtr<VPictureProxyCache_LocalizedFolder> fFolderCache;
    bool fOwnsFolderCache = false;   // made here, not shared with the host
    VRefPtr<VPictureProxyFileCache> fFileCache;
    uint32_t fNextWash = 0;
};

}   // namespace ovak
