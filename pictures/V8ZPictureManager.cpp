// The picture managers of the open databases (see the header).
#include "pictures/V8ZPictureManager.h"

#include <map>
#include <mutex>
#include <vector>

#include "database/V8ZDatabase.h"
#include "pictures/V8ZPictureProxy.h"
#include "pictures/VPictureLibrary.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VFolder.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/xml/VDialects.h"

namespace ovak {

namespace {

// Gives each database a manager that groups its picture library, a folder cache and a file cache.
// CreateForDatabase builds the manager, and SetManager records it both in a mutex-guarded map and
// on the database. A component built on a host's manager shares the host's folder cache but has
// its own library and file cache. Lookups by name bring the folder cache's language up to date
// first, and unforced washes are spaced by this delay.
constexpr uint32_t kWashDelay = 600000;   // ten minutes

// Every database's manager, for the rounds over them all; a database's
// own manager is found through the database.
struct Registry {
    std::mutex fMutex;
    // The key is a bare pointer, but the value is a reference that keeps the manager alive until
    // SetManager replaces or removes it.
    std::map<const V8ZDatabase*, VRefPtr<V8ZPictureManager>> fManagers;
};

Registry& Managers()
{
    static Registry sRegistry;
    return sRegistry;
}

// The localization language of a database (none without a localization).
uint32_t DialectOf(const V8ZDatabase* inDatabase)
{
    const V8ZLocalizationManager* localization = inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr;
    return localization != nullptr ? localization->GetDialect() : kDialect_None;
}

}   // namespace

V8ZPictureManager::V8ZPictureManager(V8ZDatabase* inDatabase, const VFilePath& inPicturesFolder, int32_t)
    : fDatabase(inDatabase), fPicturesFolder(inPicturesFolder), fFileCache(AdoptRef(new VPictureProxyFileCache)),
      fNextWash(PictureCacheClock() + kWashDelay)
{
    // A null database leaves a manager with just its file cache, so GetPictureFile fails on it and
    // GetPictureInfo returns 0.
    if (inDatabase == nullptr)
        return;
    if (inDatabase->GetFirstResourceContainer() != nullptr)
        fLibrary = AdoptRef(new VPictureLibrary(inDatabase));
    fOwnsFolderCache = true;
    if (!inPicturesFolder.IsEmpty())
        fFolderCache =
            AdoptRef(new VPictureProxyCache_LocalizedFolder(inPicturesFolder, DialectOf(inDatabase), kDialect_None));
}

V8ZPictureManager::V8ZPictureManager(V8ZDatabase* inDatabase, const V8ZPictureManager& inHost)
    : fDatabase(inDatabase), fPicturesFolder(inHost.fPicturesFolder), fFolderCache(inHost.fFolderCache),
      fFileCache(AdoptRef(new VPictureProxyFileCache)), fNextWash(PictureCacheClock() + kWashDelay)
{
    if (inDatabase != nullptr && inDatabase->GetFirstResourceContainer() != nullptr)
        fLibrary = AdoptRef(new VPictureLibrary(inDatabase));
}

V8ZPictureManager::~V8ZPictureManager()
{
    AutoWash(true);
    fFileCache->AutoWash(true);
}

VPictureProxyCache_LocalizedFolder* V8ZPictureManager::GetFolderCache() const
{
    if (fFolderCache && fOwnsFolderCache) {
        // The database's language as it is now: a method may have changed
        // it since the cache was made. A component sharing its host's
        // folder leaves the host's language to the host.
        const uint32_t dialect = DialectOf(fDatabase);
        // The alternate is set only when it differs from the cache's own language: for a cache
        // made with 9, a database now at 12 sets 12, and a return to 9 clears it. A database
        // without a language leaves the alternate as it was.
        if (dialect != kDialect_None)
            fFolderCache->SetAlternateDialect(dialect == fFolderCache->GetDialect() ? kDialect_None : dialect);
    }
    return fFolderCache.Get();
}

void V8ZPictureManager::SetDialect(uint32_t inDialect)
{
    if (fFolderCache && fOwnsFolderCache)
        fFolderCache->SetAlternateDialect(inDialect);
}

V8ZPictureManager* V8ZPictureManager::RetainManager(const V8ZDatabase* inDatabase)
{
    return RetainRefCountable(Of(inDatabase));
}

void V8ZPictureManager::SetManager(V8ZDatabase* inDatabase, V8ZPictureManager* inManager)
{
    if (inDatabase == nullptr)
        return;
    // Dropping the last reference runs the destructor, which washes the caches; under the mutex
    // that would block other users of the registry. It also keeps the manager alive if inManager
    // is the one being replaced.
    VRefPtr<V8ZPictureManager> old;   // released outside the lock
    {
        Registry& registry = Managers();
        std::lock_guard<std::mutex> lock(registry.fMutex);
        auto found = registry.fManagers.find(inDatabase);
        if (found != registry.fManagers.end()) {
            old = found->second;
            registry.fManagers.erase(found);
        }
        if (inManager != nullptr)
            registry.fManagers[inDatabase] = VRefPtr<V8ZPictureManager>(inManager);
    }
    if (inManager != nullptr)
        inDatabase->SetPictureManager(inManager);
    else
        inDatabase->ReleasePictureManagers();
}

void V8ZPictureManager::CreateForDatabase(V8ZDatabase* inDatabase, V8ZDatabase* inHost)
{
    if (inDatabase == nullptr)
        return;
    // RetainManager has already counted this reference, so it is adopted, not retained again. A
    // host that has no manager yet yields null, and the component then gets a folder cache of its
    // own.
    VRefPtr<V8ZPictureManager> host = AdoptRef(inHost != nullptr ? RetainManager(inHost) : nullptr);
    VRefPtr<V8ZPictureManager> manager;
    if (host) {
        manager = AdoptRef(new V8ZPictureManager(inDatabase, *host));
    } else {
        VFilePath folder;
        // Without a resources folder the path stays empty, and the constructor then makes no
        // folder cache.
        if (VFolder* resources = inDatabase->RetainResourcesFolder()) {
            folder = resources->GetPath();
            resources->Release();
        }
        manager = AdoptRef(new V8ZPictureManager(inDatabase, folder));
    }
    SetManager(inDatabase, manager.Get());
}

namespace {

std::vector<VRefPtr<V8ZPictureManager>> AllManagers()
{
    // References are copied under the lock so that callers can wash or update without holding it,
    // and a manager removed meanwhile stays alive until the round ends.
    std::vector<VRefPtr<V8ZPictureManager>> managers;
    Registry& registry = Managers();
    std::lock_guard<std::mutex> lock(registry.fMutex);
    for (auto& [database, manager] : registry.fManagers)
        managers.push_back(manager);
    return managers;
}

}   // namespace

void V8ZPictureManager::AutoWashAll(bool inForce)
{
    for (auto& manager : AllManagers())
        manager->AutoWash(inForce);
}

void V8ZPictureManager::UpdateAllLibraries()
{
    for (auto& manager : AllManagers())
        if (VPictureLibrary* library = manager->GetPictureLibrary())
            library->UpdateTimeStamp();
}

bool V8ZPictureManager::GetPictureFile(const VString& inName, VPicture& outPicture) const
{
    VPictureProxyCache_LocalizedFolder* cache = GetFolderCache();
    uint64_t stamp = 0;
    if (cache == nullptr) {
        outPicture.Clear();
        return false;
    }
    return cache->GetPicture(inName, outPicture, stamp);
}

void V8ZPictureManager::GetPictureInfo(int32_t inID, int32_t& outID, VString& outName) const
{
    outID = 0;
    outName.Clear();
    if (inID < 0 || !fLibrary)
        return;
    (void)fLibrary->GetPictureName(inID, outName);
    // The number is returned even if the library found no name for it, so a nonzero outID does not
    // prove that the picture exists.
    outID = inID;
}

void V8ZPictureManager::AutoWashAt(bool inForce, uint32_t inNow, bool inNowGiven)
{
    // The signed difference survives a wrap of the 32-bit clock: with fNextWash at 4294967000 and
    // now at 100 it is 396, so the wash is due, where a plain comparison would say it is not. At
    // exactly the due time the difference is 0 and nothing is washed.
    const uint32_t now = inNowGiven ? inNow : PictureCacheClock();
    // The next wash time has passed, in wrapping arithmetic.
    if (!inForce && int32_t(now - fNextWash) <= 0)
        return;
    if (fLibrary)
        fLibrary->AutoWashAt(inForce, now);
    // A shared folder cache is washed by each manager that holds it, on that manager's own
    // schedule.
    if (fFolderCache)
        fFolderCache->AutoWashAt(inForce, now);
    // Counted from this wash, so a forced one also postpones the next unforced one.
    fNextWash = now + kWashDelay;
}

}   // namespace ovak
