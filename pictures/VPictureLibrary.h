// The picture library of a binary database: named, numbered pictures kept
// in its resource store, for forms, menus, lists and the language.
//
// Storage, all in the database's resource store:
//   "PIC#" 128   the map: a value bag ("version", "count", one "item" per
//                picture with its "id" and "name", in id order);
//   "8PCT" id    the picture, in the picture value's stream form;
//   "8pct" id    its thumbnail (69 x 60), only for pictures larger than
//                160 x 160;
//   "PCTS" 0     the library's time stamp, a 32-bit counter.
// Older stores keep a picture list (a 16-bit count of 34-byte entries: a
// Pascal name of 32 bytes and a 16-bit id) in "PIC#" 128 and each picture
// in "PICT" with its split information in "PIWZ": they are converted into
// this form when the library is first read.
//
// The library reads its pictures and thumbnails through caches of its
// own (V8ZPictureProxyCache_PictLib): a picture is decoded once per
// resource stamp and freed by the wash when nobody uses it any more.
// Changes take the design locks of the user, write the resources and the
// map at once, and post the database's "PictureLibrary" signal.
// Thread rule: the user locks serialise the changes between users; a
// library and its caches take the library's lock (one recursive lock for
// the three, so that a read takes it once), so that the controller can
// wash them and follow the server while a form draws their pictures. A
// picture already read under the current stamp and map is read without
// the lock: the library publishes its cache's blocks in a table that
// readers take in a read section (platform/ipc/VReadSections.h), replaced
// whole on each change.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VObject.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VString.h"
#include "platform/graphics/VPictureServices.h"
#include "platform/core/VRefPtr.h"

class V8ZPictureProxy;

namespace ovak {

class CPseudoResContainer;
class V8ZDatabase;
class V8ZUserLock;
class VValueBag;

// Errors of the library, numbers of the component "ovak".
constexpr VError VE_PICTLIB_MEMORY = MakeError(kCOMPONENT_TOOLBOX, 100);
constexpr VError VE_PICTLIB_NOT_FOUND = MakeError(kCOMPONENT_TOOLBOX, 401);
constexpr VError VE_PICTLIB_ID_USED = MakeError(kCOMPONENT_TOOLBOX, 404);
constexpr VError VE_PICTLIB_ITEM_LOCKED = MakeError(kCOMPONENT_TOOLBOX, 5);

constexpr uint32_t kPictLibMapType = 0x50494323;   // 'PIC#'
constexpr int32_t kPictLibMapID = 128;
constexpr uint32_t kPictLibPictureType = 0x38504354;         // '8PCT'
constexpr uint32_t kPictLibThumbnailType = 0x38706374;       // '8pct'
constexpr uint32_t kPictLibStampType = 0x50435453;           // 'PCTS'
constexpr uint32_t kPictLibLegacyPictureType = 0x50494354;   // 'PICT'
constexpr uint32_t kPictLibLegacySplitType = 0x5049575A;     // 'PIWZ'

// The blocks a library's cache publishes for reads without its lock
// (defined where the cache is).
struct V8ZPictLibPublished;

// The cache of the pictures (or thumbnails) of a library, by id.
class V8ZPictureProxyCache_PictLib : public VPictureProxyCache {
public:
    // One decoded picture with the stamp of its resource and the library's
    // time stamp it was read under; fListedIn: the generation of the
    // library's map that last listed its id (0: none did).
    // A block's picture is never replaced: a new read makes a new block,
    // so that reads without the lock copy it while the map changes.
    struct Block : VPictureCacheBlock {
        uint64_t fListedIn = 0;
        // Read without the lock since the last wash (which takes it as a
        // use at its own time: those reads note no time).
        std::atomic<bool> fReadUnlocked{false};
    };

    // inMutex: the lock of the library the cache belongs to, which the
    // cache takes for each of its own steps (the library reads a picture
    // under one lock: ReadHeld).
    V8ZPictureProxyCache_PictLib(V8ZDatabase* inDatabase, uint32_t inResourceType, uint32_t inParentTimeStamp,
                                 std::recursive_mutex& inMutex);
    ~V8ZPictureProxyCache_PictLib() override;

    // The picture of an id, read or brought up to date: false when the
    // store has none that reads.
    bool GetPicture(int32_t inID, VPicture& outPicture)
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        return ReadHeld(inID, outPicture);
    }
    // GetPicture for a caller that holds the library's lock; a block read
    // is noted as listed in inListedIn (the library's map generation that
    // lists its id) when that is not 0.
    bool ReadHeld(int32_t inID, VPicture& outPicture, uint64_t inListedIn = 0);
    // The library's common read, under its lock: the picture of a block
    // read under the current time stamp and noted as listed in inListedIn;
    // false (outPicture untouched) when there is no such block.
    bool ReadListedHeld(int32_t inID, uint64_t inListedIn, VPicture& outPicture);
    // The library's read without any lock: the picture of a block that
    // the library published (read under the current time stamp, its id
    // listed in the current map); false (outPicture untouched) when none
    // is, and the caller reads under the lock.
    bool ReadPublished(int32_t inID, VPicture& outPicture);
    // ReadPublished for a caller inside a read section
    // (VReadSections::StRead) for the whole read: FindPublishedInSection,
    // then CopyPublished.
    bool ReadPublishedInSection(int32_t inID, VPicture& outPicture);
    // The picture of a published block, for a caller inside a read section
    // who copies it (CopyPublished) before the section ends; null when no
    // block of that id is published.
    const VPicture* FindPublishedInSection(int32_t inID);
    // A published picture copied into outPicture, which is left as it is
    // when it already holds that picture (same bytes, texts, offset and
    // split): neither its bytes' count nor its texts change hands then.
    static void CopyPublished(const VPicture& inPicture, VPicture& outPicture);
    // Publishes, for ReadPublished, every block read under the current
    // time stamp whose id inListed holds; under the library's lock.
    void Publish(bool (*inListed)(int32_t inID, const void* inData), const void* inData);
    // Notes a read that had to take the lock: true when enough of them
    // came since the last Publish to publish again (a quarter of the
    // blocks published then, so that a library read for the first time
    // is published a few times, not once per picture).
    bool NoteLockedRead()
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        return ++fLockedReads > fPublishedCount / 4;
    }
    // Withdraws what was published (every read goes through the lock until
    // the next Publish), once no reader uses it any more; under the lock.
    void Unpublish();
    // The block of an id, or null. A fresh block is given as it is; a
    // stale one (read under another library time stamp) and a missing one
    // are checked against the store when inUpdate, else given as they are
    // (null for a missing one). A block whose resource went away is
    // dropped.
    VRefPtr<Block> _RetainAndUpdateCacheBlock(int32_t inID, bool inUpdate);

    uint32_t GetParentTimeStamp() const { return fParentTimeStamp; }
    // Blocks read under another stamp are checked on their next read.
    void SetDirty(uint32_t inParentTimeStamp)
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        fParentTimeStamp = inParentTimeStamp;
        Unpublish();
    }

    // Frees the blocks whose picture nobody else holds and that were not
    // used for ten minutes before inNow (all of those with inForce).
    void _AutoWash(bool inForce) { _AutoWashAt(inForce, PictureCacheClock()); }
    void _AutoWashAt(bool inForce, uint32_t inNow);
    using VPictureProxyCache::_Clear;
    void _Clear();
    void _Clear(int32_t inID);
    void Clear(int32_t inID) { _Clear(inID); }
    size_t CountBlocks() const
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        return fBlocks.size();
    }
    // How many times a picture was decoded from the store.
    uint64_t CountReads() const { return fReads; }

private:
    static void FreePublished(void* inPublished);

    bool ReadResource(int32_t inID, VPicture& outPicture, uint64_t& outStamp);

    V8ZDatabase* fDatabase;
    uint32_t fResourceType;
    uint32_t fParentTimeStamp;
    std::recursive_mutex& fMutex;
    std::map<int32_t, VRefPtr<Block>> fBlocks;
    // What ReadPublished reads, replaced under the lock, freed once the
    // readers that may see it left their read sections.
    std::atomic<const V8ZPictLibPublished*> fPublished{nullptr};
    size_t fPublishedCount = 0;   // the blocks it holds
    size_t fLockedReads = 0;      // reads under the lock since it was made
    uint64_t fReads = 0;
};

class VPictureLibraryEntry : public VObject, public IRefCountable {
public:
    VPictureLibraryEntry() = default;
    VPictureLibraryEntry(int32_t inID, const VString& inName) : fID(inID), fName(inName) {}
    int32_t GetID() const { return fID; }
    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }
    void LoadFromBag(const VValueBag& inBag);
    void SaveToBag(VValueBag& ioBag) const;

private:
    int32_t fID = -1;
    VString fName;
};

class VPictureLibrary : public VObject, public IRefCountable {
public:
    enum : int {
        kAddByName = 1,   // replace the picture of the same name, if any
        kAddNewID = 2,    // always under a new id
    };

    // The library of a database's store, read (and converted from the older
    // form) at once.
    explicit VPictureLibrary(V8ZDatabase* inDatabase);
    ~VPictureLibrary() override;

    bool Exist(int32_t inID) const
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        return fByID.count(inID) != 0;
    }
    VPictureLibraryEntry* RetainEntry(int32_t inID) const;
    bool GetPictureName(int32_t inID, VString& outName) const;
    // Names compare without regard to case; of several items of one name,
    // one of them.
    bool GetIDFromName(const VString& inName, int32_t& outID) const;
    // Every entry in id order.
    std::vector<VRefPtr<VPictureLibraryEntry>> GetEntryList() const;
    int32_t GetCount() const
    {
        std::lock_guard<std::recursive_mutex> guard(fMutex);
        return fCount;
    }

    // The picture of an id (an empty one for an item whose picture does
    // not read); false when no item has the id.
    bool GetPicture(int32_t inID, VPicture& outPicture)
    {
        // The common case: a picture read before under this map and this
        // time stamp, published for reads without the lock.
        return fPictures.ReadPublished(inID, outPicture) || GetUnpublishedPicture(inID, outPicture);
    }
    // GetPicture for a caller inside a read section (VReadSections::StRead)
    // for the whole read.
    bool GetPictureInSection(int32_t inID, VPicture& outPicture)
    {
        return fPictures.ReadPublishedInSection(inID, outPicture) || GetUnpublishedPicture(inID, outPicture);
    }
    // The published picture of an id, for a caller inside a read section
    // who copies it (V8ZPictureProxyCache_PictLib::CopyPublished) before
    // the section ends; null when it is not published (GetPictureInSection
    // then reads it under the lock).
    const VPicture* FindPublishedPictureInSection(int32_t inID) { return fPictures.FindPublishedInSection(inID); }
    bool GetPicture(const VString& inName, VPicture& outPicture);
    bool GetThumbnail(int32_t inID, VPicture& outPicture);
    // A reference to the library's picture of that id (made whether or not
    // the id exists); by name, null when no item has it.
    V8ZPictureProxy* CreatePictureProxy(int32_t inID, bool inSynchronize);
    V8ZPictureProxy* CreatePictureProxy(const VString& inName, bool inSynchronize);

    bool CanEditPicture(int32_t) const { return true; }
    bool CanDeletePicture(int32_t inID) const { return Exist(inID); }
    bool IsPictureLibraryLocked() const { return false; }

    // The design locks of the user: the library, one picture.
    V8ZUserLock* Lock(V8ZUserLock* inLock);
    static void Unlock(V8ZUserLock* inLock);
    V8ZUserLock* LockPicture(int32_t inID, V8ZUserLock* inLock);

    // Adds or replaces a picture; ioID is the id chosen (by inMode).
    VError AddPicture(V8ZUserLock* inLibraryLock, int32_t& ioID, const VString& inName, const VPicture& inPicture,
                      int inMode);
    VError UpdatePicture(V8ZUserLock* inItemLock, int32_t inID, const VPicture& inPicture);
    VError RenamePicture(V8ZUserLock* inLibraryLock, int32_t inID, const VString& inName, bool inWriteMap);
    VError DeletePicture(V8ZUserLock* inLibraryLock, V8ZUserLock* inItemLock, int32_t inID);
    int32_t GetUniqueID();

    void AutoWash(bool inForce);
    void AutoWashAt(bool inForce, uint32_t inNow);
    // Follows changes another process or the server made to the store.
    void UpdateTimeStamp();

    // The map bag of an older picture list; false when it is not one (too
    // short for its count).
    static bool ConvertPictureList(const void* inData, size_t inSize, std::vector<uint8_t>& outMap);
    // Stores the older pictures of the map's items in the current form.
    static void ConvertPictureInLib(CPseudoResContainer* inStore);

    V8ZPictureProxyCache_PictLib* GetPictureCache() const { return &fPictures; }
    V8ZPictureProxyCache_PictLib* GetThumbnailCache() const { return &fThumbnails; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }

private:
    CPseudoResContainer* Store() const;
    // GetPicture of a picture not published: under the lock.
    bool GetUnpublishedPicture(int32_t inID, VPicture& outPicture);
    void Load(int inDepth = 0);
    void Empty();
    bool EnterEntry(VPictureLibraryEntry* inEntry);
    void RemoveFromNames(VPictureLibraryEntry* inEntry);
    VError WritePictureMap();
    VError SaveThumbnail(const VPicture& inPicture, int32_t inID);
    void IncrementTimeStamp();
    void PostChange();

    V8ZDatabase* fDatabase;
    mutable std::recursive_mutex fMutex;
    std::map<int32_t, VRefPtr<VPictureLibraryEntry>> fByID;
    // Moves on whenever fByID changes: a cache block noted as listed in the
    // current generation has its id in fByID without searching it.
    uint64_t fMapGeneration = 1;
    std::unordered_multimap<std::string, VRefPtr<VPictureLibraryEntry>> fByName;
    uint32_t fMapStamp = 1;
    int32_t fLastID = -1;
    int32_t fCount = 0;
    // The caches lie inside the library (after the lock they take): a read
    // reaches what the picture cache published without a load on the way.
    mutable V8ZPictureProxyCache_PictLib fPictures;
    mutable V8ZPictureProxyCache_PictLib fThumbnails;
};

}   // namespace ovak
