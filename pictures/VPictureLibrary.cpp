// The picture library of a binary database and the caches it reads its
// pictures and thumbnails through (see the header).
#include "pictures/VPictureLibrary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "database/V8ZDatabase.h"
#include "database/V8ZUserLockManager.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureOperations.h"
#include "platform/ipc/VReadSections.h"
#include "platform/mac/MacRoman.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

namespace {

// Load compares this with the map's first four bytes in both byte orders, so a map written on a
// machine of the other order is still taken for a bag.
constexpr uint32_t kBagSignature = 0x56424147;   // 'VBAG'
// Counted in the milliseconds of PictureCacheClock: 10 * 60 * 1000.
constexpr uint32_t kLibraryWashDelay = 600000;   // ten minutes
// SaveThumbnail stores a thumbnail only when the width or the height goes beyond this: a 160 by
// 160 picture gets none, a 161 by 20 picture gets one.
constexpr int32_t kThumbnailLimit = 160;
constexpr int32_t kThumbnailWidth = 69;
constexpr int32_t kThumbnailHeight = 60;
// One entry of an older list: a length byte at 0, up to 31 name bytes from 1 and a 16-bit id at
// 32, so 1 + 31 + 2 = 34 bytes.
constexpr size_t kLegacyEntrySize = 34;

const VValueBag::StKey kVersion("version");
const VValueBag::StKey kCount("count");
const VValueBag::StKey kItem("item");
const VValueBag::StKey kID("id");
const VValueBag::StKey kName("name");
const VValueBag::StKey kKind("kind");

VString LowerName(const VString& inName)
{
    VString lower(inName);
    lower.ToLowerCase();
    return lower;
}

// The key of fByName. Entering, finding and removing must all go through it, or names that differ
// only in case would no longer meet.
std::string NameKey(const VString& inName) { return LowerName(inName).ToStdString(); }

// The bytes of a resource; false when it is missing.
bool ReadBytes(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, VBlobWithPtr& outData,
               bool* outSwap = nullptr)
{
    if (inStore == nullptr)
        return false;
    bool swap = false;
    const int16_t err = inStore->GetResBlob(inType, inID, false, outData, outSwap != nullptr ? outSwap : &swap);
    // A resource that is there but holds no data counts as read, so callers must expect a size of
    // 0 even when the answer is true.
    return err == 0 || err == kPseudoRes_NoData;
}

// Writes the bytes over the resource, or adds it; 0 or the store's error.
int16_t PutBytes(CPseudoResContainer* inStore, uint32_t inType, int32_t inID, const void* inData, size_t inSize,
                 uint32_t* outStamp = nullptr)
{
    if (inStore->FindID(inType, inID))
        return inStore->WriteResourceData(inType, inID, inData, inSize, outStamp);
    return inStore->AddResData(inData, int32_t(inSize), inType, inID, nullptr, outStamp, true);
}

// Writes the picture through a memory stream and copies the result out, since the stream owns its
// bytes and ends with this function. On false outError tells why; on true it is VE_OK.
bool PictureToBytes(const VPicture& inPicture, std::vector<uint8_t>& outBytes, VError& outError)
{
    VPtrStream stream;
    outError = stream.OpenWriting();
    if (outError == VE_OK)
        outError = inPicture.WriteToStream(&stream);
    // The stream is closed even after a failed write, and the first error is the one kept: a close
    // error counts only when the writing went well.
    const VError closed = stream.CloseWriting();
    if (outError == VE_OK)
        outError = closed;
    if (outError != VE_OK)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    try {
        outBytes.assign(bytes, bytes + stream.GetDataSize());
    } catch (const std::bad_alloc&) {
        outError = VE_PICTLIB_MEMORY;
        return false;
    }
    return true;
}

// The stream reads straight from the caller's bytes, which must stay in place during the call.
// Opening and reading must both succeed.
bool PictureFromBytes(const void* inData, size_t inSize, VPicture& outPicture)
{
    VConstPtrStream stream(inData, VSize(inSize));
    const bool read = stream.OpenReading() == VE_OK && outPicture.ReadFromStream(&stream) == VE_OK;
    (void)stream.CloseReading();
    return read;
}

bool ReadStampResource(CPseudoResContainer* inStore, uint32_t& outStamp)
{
    // What counts is the stamp the store keeps for the resource, not the counter written inside it
    // by IncrementTimeStamp.
    return inStore != nullptr && inStore->GetResStamp(kPictLibStampType, 0, outStamp) == 0;
}

}   // namespace

// ---- the cache

V8ZPictureProxyCache_PictLib::V8ZPictureProxyCache_PictLib(V8ZDatabase* inDatabase, uint32_t inResourceType,
                                                           uint32_t inParentTimeStamp, std::recursive_mutex& inMutex)
    : VPictureProxyCache(V8ZPictureProxy::kKind_PictureLibrary), fDatabase(inDatabase), fResourceType(inResourceType),
      fParentTimeStamp(inParentTimeStamp), fMutex(inMutex)
{}

// The published blocks by id: a table indexed from the first id when the
// ids lie close together (the common case: ids given in turn), else the
// ids in order, searched by halves. The table lies right after the object,
// in the same allocation, so that a read reaches its entry in one load
// from the object.
struct V8ZPictLibPublished {
    using Block = V8ZPictureProxyCache_PictLib::Block;
    // The references that keep the blocks alive. The table and fSorted hold bare pointers, good
    // only as long as this vector is.
    std::vector<VRefPtr<Block>> fHeld;
    std::vector<std::pair<int32_t, Block*>> fSorted;
    // The id that entry 0 of the table stands for.
    int32_t fFirst = 0;
    uint32_t fSpan = 0;   // entries of the table (0: the ids are in fSorted)

    // An object with a table of inSpan entries, all null.
    static V8ZPictLibPublished* Make(uint32_t inSpan)
    {
        // One raw allocation for the object and its table. It must be given back through Free,
        // never by a plain delete, because the size differs from that of the type.
        void* memory = ::operator new(sizeof(V8ZPictLibPublished) + size_t(inSpan) * sizeof(Block*));
        auto* published = new (memory) V8ZPictLibPublished;
        published->fSpan = inSpan;
        std::fill_n(published->Table(), inSpan, nullptr);
        return published;
    }
    static void Free(const V8ZPictLibPublished* inPublished)
    {
        if (inPublished == nullptr)
            return;
        // The destructor is called by hand, to release the held blocks, before the raw memory goes
        // back.
        inPublished->~V8ZPictLibPublished();
        ::operator delete(const_cast<V8ZPictLibPublished*>(inPublished));
    }
    // The address just past the object, which is where Make reserved the entries. An object made
    // in any other way has no table there.
    Block** Table() { return reinterpret_cast<Block**>(this + 1); }
    Block* const* Table() const { return reinterpret_cast<Block* const*>(this + 1); }

    Block* Find(int32_t inID) const
    {
        if (fSpan != 0) {
            // The unsigned difference lets one comparison check both ends. With fFirst 10 and
            // fSpan 5, id 12 gives index 2, while id 9 wraps to 4294967295 and is out of range.
            const uint32_t index = uint32_t(inID) - uint32_t(fFirst);
            return index < fSpan ? Table()[index] : nullptr;
        }
        // The search relies on fSorted being in rising id order. An empty publication also comes
        // here, with span 0, and finds nothing.
        auto found = std::lower_bound(
            fSorted.begin(), fSorted.end(), inID,
            [](const std::pair<int32_t, Block*>& inItem, int32_t inKey) { return inItem.first < inKey; });
        return found != fSorted.end() && found->first == inID ? found->second : nullptr;
    }
};
static_assert(sizeof(V8ZPictLibPublished) % alignof(V8ZPictLibPublished::Block*) == 0,
              "the table after the object is aligned");

// Frees a table that no reader sees any more (on the thread that found it
// so: its blocks' counts are atomic).
void V8ZPictureProxyCache_PictLib::FreePublished(void* inPublished)
{
    V8ZPictLibPublished::Free(static_cast<const V8ZPictLibPublished*>(inPublished));
}

V8ZPictureProxyCache_PictLib::~V8ZPictureProxyCache_PictLib()
{
    // The mutex was handed in by reference and must outlive the cache, since it is taken once more
    // here.
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    Unpublish();
}

// The read section spans both the lookup and the copy, so a table withdrawn meanwhile is not freed
// under the reader.
bool V8ZPictureProxyCache_PictLib::ReadPublished(int32_t inID, VPicture& outPicture)
{
    VReadSections::StRead section;
    return ReadPublishedInSection(inID, outPicture);
}

// The caller must already be inside a read section. False means only that the picture is not
// published; outPicture is then left alone and the locked read has to decide.
bool V8ZPictureProxyCache_PictLib::ReadPublishedInSection(int32_t inID, VPicture& outPicture)
{
    const VPicture* picture = FindPublishedInSection(inID);
    if (picture == nullptr)
        return false;
    CopyPublished(*picture, outPicture);
    return true;
}

// Takes no lock. The pointer belongs to a block held by the published table, so it may be used
// only until the caller's read section ends.
const VPicture* V8ZPictureProxyCache_PictLib::FindPublishedInSection(int32_t inID)
{
    // The acquire pairs with the release in Publish's exchange: a reader that sees the new pointer
    // also sees the filled table behind it.
    const V8ZPictLibPublished* published = fPublished.load(std::memory_order_acquire);
    Block* block = published != nullptr ? published->Find(inID) : nullptr;
    if (block == nullptr)
        return nullptr;
    // Written once per wash at most: readers of one picture on several
    // threads do not pass its line between them.
    if (!block->fReadUnlocked.load(std::memory_order_relaxed))
        block->fReadUnlocked.store(true, std::memory_order_relaxed);
    return &block->fPicture;
}

void V8ZPictureProxyCache_PictLib::CopyPublished(const VPicture& inPicture, VPicture& outPicture)
{
    // A picture read again into the value that holds it is left as it is,
    // and the texts of one of the same kind are not copied again.
    outPicture.AssignChanged(inPicture);
}

// Builds a complete new table aside, under the lock, and swaps it in with one exchange, so readers
// see either the old table or the new one. The table is not changed afterwards. The callback picks
// the ids that may be seen.
void V8ZPictureProxyCache_PictLib::Publish(bool (*inListed)(int32_t, const void*), const void* inData)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    std::vector<VRefPtr<Block>> held;
    std::vector<std::pair<int32_t, Block*>> items;   // in id order, as fBlocks
    // Blocks read under an earlier library stamp stay out, because a reader without the lock could
    // not check them against the store.
    for (const auto& [id, block] : fBlocks)
        if (block->fParentStamp == fParentTimeStamp && inListed(id, inData)) {
            held.push_back(block);
            items.emplace_back(id, block.Get());
        }
    int64_t span = 0;
    if (!items.empty()) {
        // Computed in 64 bits, as two far apart 32-bit ids would overflow. Ids 1, 2, 3 and 10 span
        // 10 entries, within 4 * 8 + 64 = 96, and get a table; ids 1 and 1000 span 1000, over 80,
        // and are kept sorted instead.
        span = int64_t(items.back().first) - items.front().first + 1;
        if (span > int64_t(items.size()) * 8 + 64)
            span = 0;
    }
    // The deleter is Free, to match the raw allocation of Make, should the function be left before
    // the release below.
    std::unique_ptr<V8ZPictLibPublished, void (*)(const V8ZPictLibPublished*)> published(
        V8ZPictLibPublished::Make(uint32_t(span)), &V8ZPictLibPublished::Free);
    published->fHeld = std::move(held);
    if (span != 0) {
        const int32_t first = items.front().first;
        published->fFirst = first;
        for (const auto& [id, block] : items)
            published->Table()[size_t(int64_t(id) - first)] = block;
    } else {
        published->fSorted = std::move(items);
    }
    // Counted from the new table, and the locked reads start again from zero, so the next
    // publication waits for new ones.
    fPublishedCount = published->fHeld.size();
    fLockedReads = 0;
    // The old table may still be in use by a reader that loaded it before the exchange, so it is
    // retired rather than freed at once.
    const V8ZPictLibPublished* old = fPublished.exchange(published.release(), std::memory_order_acq_rel);
    if (old != nullptr)
        VReadSections::Retire(&FreePublished, const_cast<V8ZPictLibPublished*>(old));
}

// Withdraws the table without putting another in its place: later reads without the lock miss and
// take the locked way until Publish runs again.
void V8ZPictureProxyCache_PictLib::Unpublish()
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    const V8ZPictLibPublished* old = fPublished.exchange(nullptr, std::memory_order_acq_rel);
    fPublishedCount = 0;
    fLockedReads = 0;
    if (old != nullptr)
        VReadSections::Retire(&FreePublished, const_cast<V8ZPictLibPublished*>(old));
}

// Reads and decodes one picture from the store, past the cache. The outputs are set only on
// success. A resource of no bytes is a success and gives an empty picture; bytes that do not
// decode are a failure.
bool V8ZPictureProxyCache_PictLib::ReadResource(int32_t inID, VPicture& outPicture, uint64_t& outStamp)
{
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    uint32_t stamp = 0;
    VBlobWithPtr data;
    if (store == nullptr || store->GetResStamp(fResourceType, inID, stamp) != 0 ||
        !ReadBytes(store, fResourceType, inID, data))
        return false;
    ++fReads;
    VPicture picture;
    if (data.GetSize() != 0 && !PictureFromBytes(data.GetDataPtr(), data.GetSize(), picture))
        return false;
    outPicture = picture;
    outStamp = stamp;
    return true;
}

// Without inUpdate the block comes back as held, however old its stamps, or null when there is
// none. With it the block is checked in steps of rising cost: the library's stamp, then the
// resource's own stamp, then a new read and decode.
VRefPtr<V8ZPictureProxyCache_PictLib::Block> V8ZPictureProxyCache_PictLib::_RetainAndUpdateCacheBlock(int32_t inID,
                                                                                                      bool inUpdate)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    auto found = fBlocks.find(inID);
    VRefPtr<Block> block = found != fBlocks.end() ? found->second : VRefPtr<Block>();
    if (block && (block->fParentStamp == fParentTimeStamp || !inUpdate))
        return block;
    if (!block && !inUpdate)
        return {};
    CPseudoResContainer* store = fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
    uint32_t stamp = 0;
    // The resource is gone from the store, so the block goes too, along with the published table
    // that may still show it.
    if (store == nullptr || store->GetResStamp(fResourceType, inID, stamp) != 0) {
        if (block)
            _Clear(inID);
        return {};
    }
    if (block && block->fStamp == stamp) {
        // Only the library's time stamp moved: the picture is the same.
        block->fParentStamp = fParentTimeStamp;
        return block;
    }
    VPicture picture;
    uint64_t readStamp = 0;
    // A picture that no longer reads is dropped instead of being served in its former state.
    if (!ReadResource(inID, picture, readStamp)) {
        if (block)
            _Clear(inID);
        return {};
    }
    // A new block even for an id read before: a block's picture is never
    // replaced while a reader without the lock may copy it.
    VRefPtr<Block> fresh = AdoptRef(new Block);
    // The new block takes over the listing mark and the time of last use, so a refresh alone does
    // not make the picture look newly used.
    if (block) {
        fresh->fListedIn = block->fListedIn;
        fresh->fLastUse = block->fLastUse;
    }
    fresh->fPicture = picture;
    fresh->fStamp = readStamp;
    fresh->fParentStamp = fParentTimeStamp;
    // Only the map's reference to the former block ends here; a table that holds the block keeps
    // it alive for its readers.
    fBlocks[inID] = fresh;
    return fresh;
}

// The short way for a block that is both current and known to be listed. The caller must hold the
// mutex, as none is taken here. False says nothing about whether the picture exists, only that the
// longer way is needed.
bool V8ZPictureProxyCache_PictLib::ReadListedHeld(int32_t inID, uint64_t inListedIn, VPicture& outPicture)
{
    auto found = fBlocks.find(inID);
    if (found == fBlocks.end())
        return false;
    Block& block = *found->second;
    // The mark equals the caller's map generation only when the id was found listed since the last
    // change of the id map, which spares a lookup there.
    if (block.fParentStamp != fParentTimeStamp || block.fListedIn != inListedIn)
        return false;
    block.fLastUse = PictureCacheClock();
    outPicture = block.fPicture;
    return true;
}

// Expects the caller to hold the mutex. On failure outPicture is cleared, so no earlier content is
// left in it.
bool V8ZPictureProxyCache_PictLib::ReadHeld(int32_t inID, VPicture& outPicture, uint64_t inListedIn)
{
    // A block read under the library's current stamp, the common case, is
    // taken from the map as it is; any other goes through the update.
    auto found = fBlocks.find(inID);
    Block* block =
        found != fBlocks.end() && found->second->fParentStamp == fParentTimeStamp ? found->second.Get() : nullptr;
    VRefPtr<Block> updated;
    if (block == nullptr) {
        updated = _RetainAndUpdateCacheBlock(inID, true);
        block = updated.Get();
    }
    if (block == nullptr) {
        outPicture.Clear();
        return false;
    }
    block->fLastUse = PictureCacheClock();
    // Zero means that the caller vouches for no listing, and the block's mark stays as it was.
    if (inListedIn != 0)
        block->fListedIn = inListedIn;
    outPicture = block->fPicture;
    return true;
}

// Drops the blocks whose picture nobody else holds and that were last used before the delay, or
// whatever their age when forced. A picture still in use elsewhere stays even then, since erasing
// its block would free no data.
void V8ZPictureProxyCache_PictLib::_AutoWashAt(bool inForce, uint32_t inNow)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    // May wrap below zero, which the signed difference further down allows for. At inNow 1000 the
    // threshold is 4294368296: a use at 900 lies 599900 after it and is recent, a use at
    // 4294000000 lies 368296 before it and is old.
    const uint32_t threshold = inNow - kLibraryWashDelay;
    bool washed = false;
    for (auto it = fBlocks.begin(); it != fBlocks.end();) {
        Block& block = *it->second;
        // A read without the lock since the last wash counts as a use now.
        if (block.fReadUnlocked.exchange(false, std::memory_order_relaxed))
            block.fLastUse = inNow;
        // The map's block holds one use of the data; a picture handed out
        // holds another.
        const bool unused = block.fPicture.GetDataUseCount() <= 1;
        // The age in wrapping arithmetic: used before the threshold.
        const bool old = int32_t(block.fLastUse - threshold) < 0;
        if (unused && (old || inForce)) {
            it = fBlocks.erase(it);
            washed = true;
        } else {
            ++it;
        }
    }
    // The published table would keep the washed blocks alive.
    if (washed)
        Unpublish();
}

// The table is withdrawn as well as the map, or readers without the lock would go on finding the
// cleared blocks.
void V8ZPictureProxyCache_PictLib::_Clear()
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    Unpublish();
    fBlocks.clear();
}

// Withdraws the whole table for one id, because a published table is not edited in place. The
// other blocks stay in the map and can be published again without a new read.
void V8ZPictureProxyCache_PictLib::_Clear(int32_t inID)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    Unpublish();
    fBlocks.erase(inID);
}

// ---- entries

void VPictureLibraryEntry::LoadFromBag(const VValueBag& inBag)
{
    int32_t id = -1;
    // An item without an id gets -1, whatever GetLong may have left in the variable.
    fID = inBag.GetLong(kID, id) ? id : -1;
    if (!inBag.GetString(kName, fName))
        fName.Clear();
}

void VPictureLibraryEntry::SaveToBag(VValueBag& ioBag) const
{
    (void)ioBag.SetLong(kID, fID);
    (void)ioBag.SetString(kName, fName);
}

// ---- the library

VPictureLibrary::VPictureLibrary(V8ZDatabase* inDatabase)
    : fDatabase(inDatabase), fPictures(inDatabase, kPictLibPictureType, 1, fMutex),
      fThumbnails(inDatabase, kPictLibThumbnailType, 1, fMutex)
{
    Load();
    // The caches hold nothing yet: they take the library's stamp as it is.
    uint32_t stamp = 1;
    // Set again on failure, so that both caches start from 1 when there is no stamp to read.
    if (!ReadStampResource(Store(), stamp))
        stamp = 1;
    fPictures.SetDirty(stamp);
    fThumbnails.SetDirty(stamp);
    // The ids are in rising order, so the last key is the highest one, from which GetUniqueID
    // counts on.
    if (!fByID.empty())
        fLastID = fByID.rbegin()->first;
    if (fDatabase != nullptr)
        (void)fDatabase->CreateSignalMail(VString("PictureLibrary"));
}

VPictureLibrary::~VPictureLibrary() = default;

// Null without a database. The store is asked for at each use and not kept, so each user has to
// check it.
CPseudoResContainer* VPictureLibrary::Store() const
{
    return fDatabase != nullptr ? fDatabase->GetFirstResourceContainer() : nullptr;
}

void VPictureLibrary::Empty()
{
    // Comes first, so that readers without the lock stop finding pictures whose entries are about
    // to go.
    fPictures.Unpublish();
    fByID.clear();
    // Makes the listing marks in the cache blocks outdated, so that the next read of each looks
    // the id up again.
    ++fMapGeneration;
    fByName.clear();
    fCount = 0;
}

// Enters the entry under its id and its name, or under neither: a taken id gives false before the
// names are touched. Several entries may share a name.
bool VPictureLibrary::EnterEntry(VPictureLibraryEntry* inEntry)
{
    if (!fByID.emplace(inEntry->GetID(), VRefPtr<VPictureLibraryEntry>(inEntry)).second)
        return false;
    ++fMapGeneration;
    fByName.emplace(NameKey(inEntry->GetName()), VRefPtr<VPictureLibraryEntry>(inEntry));
    return true;
}

// Finds the entry by the name it has now, so it must run before the name is changed. Equal names
// are told apart by the entry's address.
void VPictureLibrary::RemoveFromNames(VPictureLibraryEntry* inEntry)
{
    auto range = fByName.equal_range(NameKey(inEntry->GetName()));
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.Get() == inEntry) {
            fByName.erase(it);
            return;
        }
}

// Adds to what is already there, which is why UpdateTimeStamp calls Empty before it. inDepth is
// above 0 only in the call made after a conversion, and stops a second one.
void VPictureLibrary::Load(int inDepth)
{
    CPseudoResContainer* store = Store();
    VBlobWithPtr data;
    if (store == nullptr || !ReadBytes(store, kPictLibMapType, kPictLibMapID, data))
        return;
    uint32_t stamp = 1;
    // Noted before the map is read, so that a map that does not read is not tried again by
    // UpdateTimeStamp until its stamp moves.
    if (store->GetResStamp(kPictLibMapType, kPictLibMapID, stamp) == 0)
        fMapStamp = stamp;
    uint32_t signature = 0;
    if (data.GetSize() >= 4)
        std::memcpy(&signature, data.GetDataPtr(), 4);
    if (signature == kBagSignature || signature == __builtin_bswap32(kBagSignature)) {
        VValueBag map;
        if (!map.ReadFromBytes(data.GetDataPtr(), data.GetSize()))
            return;   // a map that does not read leaves the library empty
        const VBagArray* items = map.GetElements(kItem);
        // The elements of a bag array are counted from 1.
        for (VIndex i = 1; items != nullptr && i <= items->GetCount(); ++i) {
            VRefPtr<VPictureLibraryEntry> entry = AdoptRef(new VPictureLibraryEntry);
            entry->LoadFromBag(*items->GetNth(i));
            (void)EnterEntry(entry.Get());   // the first of equal ids wins
        }
        // Taken from the entries really entered, so repeated ids are not counted and the count
        // stored in the map plays no part.
        fCount = int32_t(fByID.size());
    } else if (inDepth == 0) {
        // An older picture list: converted and written back, its pictures
        // too, then read again (once: a list that does not convert leaves
        // the library empty).
        std::vector<uint8_t> map;
        // The new map must be in the store before the pictures are converted, because
        // ConvertPictureInLib takes its ids from there.
        if (!ConvertPictureList(data.GetDataPtr(), data.GetSize(), map) ||
            PutBytes(store, kPictLibMapType, kPictLibMapID, map.data(), map.size()) != 0)
            return;
        ConvertPictureInLib(store);
        Load(inDepth + 1);
        return;
    }
    // UpdateTimeStamp can notice a change only when this resource exists, so a library without one
    // gets it here.
    if (!store->FindID(kPictLibStampType, 0)) {
        const int32_t first = 1;
        (void)store->AddResData(&first, int32_t(sizeof first), kPictLibStampType, 0, nullptr, nullptr, true);
    }
}

// Turns the fixed-size entries of an older list into a bag like the one Load reads. The older
// picture resources are not looked at.
bool VPictureLibrary::ConvertPictureList(const void* inData, size_t inSize, std::vector<uint8_t>& outMap)
{
    if (inData == nullptr || inSize < 2)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(inData);
    int16_t count = 0;
    std::memcpy(&count, bytes, 2);
    // The count is checked against the real size before any entry is read: 2 entries need 2 + 2 *
    // 34 = 70 bytes. A negative count is refused first, as it would turn huge as a size_t.
    if (count < 0 || inSize < 2 + size_t(count) * kLegacyEntrySize)
        return false;
    VValueBag map;
    (void)map.SetLong(kVersion, 1);
    (void)map.SetLong(kCount, count);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + 2 + size_t(i) * kLegacyEntrySize;
        // A length byte above 31 is cut to the room for the name, so that the id bytes at 32 are
        // not read as text.
        const uint8_t length = std::min<uint8_t>(entry[0], 31);
        VString name;
        if (!MacStringToVString(entry + 1, length, name))
            name.Clear();
        int16_t id = 0;
        // Copied byte by byte, since the entry may start at an address not aligned for a 16-bit
        // value.
        std::memcpy(&id, entry + 32, 2);
        VRefPtr<VValueBag> item = AdoptRef(new VValueBag);
        VPictureLibraryEntry(id, name).SaveToBag(*item);
        (void)map.AddElement(kItem, item.Get());
    }
    return map.WriteToBytes(outMap);
}

// Converts item by item and goes on past one that fails. An item is skipped unless both its older
// resources are there, so running it again over converted items changes nothing.
void VPictureLibrary::ConvertPictureInLib(CPseudoResContainer* inStore)
{
    VBlobWithPtr data;
    VValueBag map;
    if (inStore == nullptr || !ReadBytes(inStore, kPictLibMapType, kPictLibMapID, data) ||
        !map.ReadFromBytes(data.GetDataPtr(), data.GetSize()))
        return;
    const VBagArray* items = map.GetElements(kItem);
    for (VIndex i = 1; items != nullptr && i <= items->GetCount(); ++i) {
        VPictureLibraryEntry entry;
        entry.LoadFromBag(*items->GetNth(i));
        const int32_t id = entry.GetID();
        VBlobWithPtr legacy, split;
        bool swapSplit = false;
        if (!inStore->FindID(kPictLibLegacyPictureType, id) || !inStore->FindID(kPictLibLegacySplitType, id) ||
            !ReadBytes(inStore, kPictLibLegacyPictureType, id, legacy) ||
            !ReadBytes(inStore, kPictLibLegacySplitType, id, split, &swapSplit))
            continue;
        // The older picture's bytes are kept as they are, of their kind.
        VPicture picture;
        if (picture.FromPtr(legacy.GetDataPtr(), legacy.GetSize(), VString("image/x-pict")) != VE_OK)
            continue;
        // The split: 16-bit columns at 10, rows at 12 and the split flag at
        // 14 (in the machine's order once the store's rules swapped them).
        if (split.GetSize() >= 16) {
            const auto* bytes = static_cast<const uint8_t*>(split.GetDataPtr());
            // Worked on in a copy, as the swap changes the bytes in place.
            std::vector<uint8_t> info(bytes, bytes + 16);
            if (swapSplit)
                inStore->SwapToMachineOrder(kPictLibLegacySplitType, info.data(), int32_t(info.size()));
            int16_t columns = 0, rows = 0, flag = 0;
            std::memcpy(&columns, info.data() + 10, 2);
            std::memcpy(&rows, info.data() + 12, 2);
            std::memcpy(&flag, info.data() + 14, 2);
            if (flag != 0)
                picture.SetSplitInfo(true, rows, columns);
        }
        std::vector<uint8_t> bytes;
        VError err = VE_OK;
        // The older resources are removed only after this write succeeded, so a failed item keeps
        // them.
        if (!PictureToBytes(picture, bytes, err) ||
            PutBytes(inStore, kPictLibPictureType, id, bytes.data(), bytes.size()) != 0)
            continue;
        (void)inStore->RemoveResource(kPictLibLegacyPictureType, id);
        (void)inStore->RemoveResource(kPictLibLegacySplitType, id);
        // Older pictures do not decode here: they get no thumbnail.
    }
}

// The caller gets a reference of its own and must release it; null when the id is not listed.
VPictureLibraryEntry* VPictureLibrary::RetainEntry(int32_t inID) const
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    auto found = fByID.find(inID);
    return found == fByID.end() ? nullptr : RetainRefCountable(found->second.Get());
}

bool VPictureLibrary::GetPictureName(int32_t inID, VString& outName) const
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    auto found = fByID.find(inID);
    if (found == fByID.end())
        return false;
    outName = found->second->GetName();
    return true;
}

// When several entries share the name, the id of one of them is given. outID is left alone when
// the name is unknown.
bool VPictureLibrary::GetIDFromName(const VString& inName, int32_t& outID) const
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    auto found = fByName.find(NameKey(inName));
    if (found == fByName.end())
        return false;
    outID = found->second->GetID();
    return true;
}

// In rising id order. The entries are held by reference, so the list stays usable after the lock
// is gone, even if an item is deleted meanwhile.
std::vector<VRefPtr<VPictureLibraryEntry>> VPictureLibrary::GetEntryList() const
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    std::vector<VRefPtr<VPictureLibraryEntry>> entries;
    entries.reserve(fByID.size());
    for (const auto& [id, entry] : fByID)
        entries.push_back(entry);
    return entries;
}

// The locked way, for a picture that the published table did not give. False means that the id is
// not in the library; an item whose picture cannot be read still gives true, with an empty
// picture.
bool VPictureLibrary::GetUnpublishedPicture(int32_t inID, VPicture& outPicture)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (!fPictures.ReadListedHeld(inID, fMapGeneration, outPicture)) {
        if (fByID.count(inID) == 0)   // Exist, under the lock taken here
            return false;
        // The id was just found listed, so the block is marked with the current generation and the
        // next read can take the short way above.
        if (!fPictures.ReadHeld(inID, outPicture, fMapGeneration))
            return true;   // an item whose picture does not read: empty
    }
    // What is published lacks this picture (a change withdrew it, or it
    // was read for the first time): published anew with the others, once
    // enough such reads came.
    if (fPictures.NoteLockedRead())
        fPictures.Publish(
            [](int32_t inListedID, const void* inLibrary) {
                // Ids no longer listed stay out of the table, so a reader without the lock need
                // not ask whether the item still exists.
                return static_cast<const VPictureLibrary*>(inLibrary)->fByID.count(inListedID) != 0;
            },
            this);
    return true;
}

bool VPictureLibrary::GetPicture(const VString& inName, VPicture& outPicture)
{
    int32_t id = 0;
    return GetIDFromName(inName, id) && GetPicture(id, outPicture);
}

bool VPictureLibrary::GetThumbnail(int32_t inID, VPicture& outPicture)
{
    // Held across both steps, so the item cannot be deleted between the check and the read. Exist
    // may lock again, as the mutex is recursive.
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    return Exist(inID) && fThumbnails.GetPicture(inID, outPicture);
}

V8ZPictureProxy* VPictureLibrary::CreatePictureProxy(int32_t inID, bool inSynchronize)
{
    // The proxy is returned whether or not Synchronize succeeds.
    V8ZPictureProxy* proxy = V8ZPictureProxy::CreatePictureLibProxy(fDatabase, inID);
    if (proxy != nullptr && inSynchronize)
        (void)proxy->Synchronize();
    return proxy;
}

V8ZPictureProxy* VPictureLibrary::CreatePictureProxy(const VString& inName, bool inSynchronize)
{
    int32_t id = 0;
    return GetIDFromName(inName, id) ? CreatePictureProxy(id, inSynchronize) : nullptr;
}

// Null when there is no lock manager or the lock is refused. Otherwise the caller owns the result
// and must release it, which the methods here do by adopting it. inLock passes on a lock already
// held.
V8ZUserLock* VPictureLibrary::Lock(V8ZUserLock* inLock)
{
    V8ZUserLockManager* locks = fDatabase != nullptr ? fDatabase->GetUserLockManager() : nullptr;
    return locks != nullptr ? locks->AcquirePictureLibrary(V8ZUserLockManager::kLockOption_AskUser, inLock) : nullptr;
}

void VPictureLibrary::Unlock(V8ZUserLock* inLock)
{
    if (inLock != nullptr)
        inLock->Release();
}

V8ZUserLock* VPictureLibrary::LockPicture(int32_t inID, V8ZUserLock* inLock)
{
    V8ZUserLockManager* locks = fDatabase != nullptr ? fDatabase->GetUserLockManager() : nullptr;
    if (locks == nullptr)
        return nullptr;
    // Handed to the lock manager along with the id; it stays empty when the item is not listed.
    VString name;
    (void)GetPictureName(inID, name);
    return locks->AcquirePicture(inID, &name, V8ZUserLockManager::kLockOption_AskUser, inLock);
}

// Proposes an id without reserving it: apart from the first id of a library without any, fLastID
// is not moved, so two calls with no picture added between give the same answer. With fLastID 7
// and ids 8 and 9 taken, it gives 10.
int32_t VPictureLibrary::GetUniqueID()
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    if (fLastID == -1) {
        CPseudoResContainer* store = Store();
        int16_t err = 0;
        fLastID = store != nullptr ? store->UniqueID32(kPictLibPictureType, &err) : 1;
        return fLastID;
    }
    int32_t id = fLastID + 1;
    while (Exist(id))
        ++id;
    return id;
}

// Writes the whole map anew from the entries in memory. Load reads only the items back, not the
// version or the count.
VError VPictureLibrary::WritePictureMap()
{
    CPseudoResContainer* store = Store();
    if (store == nullptr)
        return VE_PICTLIB_NOT_FOUND;
    VValueBag map;
    (void)map.SetLong(kVersion, 0);
    (void)map.SetLong(kCount, fCount);
    for (const auto& [id, entry] : fByID) {
        VRefPtr<VValueBag> item = AdoptRef(new VValueBag);
        entry->SaveToBag(*item);
        (void)map.AddElement(kItem, item.Get());
    }
    std::vector<uint8_t> bytes;
    if (!map.WriteToBytes(bytes))
        return VE_PICTLIB_MEMORY;
    uint32_t stamp = 0;
    if (PutBytes(store, kPictLibMapType, kPictLibMapID, bytes.data(), bytes.size(), &stamp) != 0)
        return VE_PICTLIB_MEMORY;
    // The library's own write is noted here, so that UpdateTimeStamp does not take it for a change
    // from elsewhere and load everything again.
    if (store->GetResStamp(kPictLibMapType, kPictLibMapID, stamp) == 0)
        fMapStamp = stamp;
    return VE_OK;
}

// Brings the stored thumbnail in line with the picture: built for a large one, removed for a small
// one. Only a failure to turn the thumbnail into bytes or to store it is reported.
VError VPictureLibrary::SaveThumbnail(const VPicture& inPicture, int32_t inID)
{
    CPseudoResContainer* store = Store();
    VError result = VE_OK;
    VRefPtr<VPictureData> data, thumbnail;
    // Starts as true, so a picture that does not decode is treated as a small one. It turns false
    // only after data was made, which is why the other branch may use data unchecked.
    bool small = true;
    {
        StErrorDrop dropped;
        if (VPictureData::CreateFromPicture(inPicture, data) == VE_OK)
            small = data->GetWidth() <= kThumbnailLimit && data->GetHeight() <= kThumbnailLimit;
    }
    if (small) {
        if (store != nullptr && store->FindID(kPictLibThumbnailType, inID))
            (void)store->RemoveResource(kPictLibThumbnailType, inID);
    } else {
        VPicture picture;
        std::vector<uint8_t> bytes;
        if (BuildThumbnail(*data, kThumbnailWidth, kThumbnailHeight, kPictureShrunkCentered, VColor(255, 255, 255, 255),
                           thumbnail) == VE_OK &&
            thumbnail->ToPicture(picture) == VE_OK && PictureToBytes(picture, bytes, result) && store != nullptr &&
            PutBytes(store, kPictLibThumbnailType, inID, bytes.data(), bytes.size()) != 0)
            result = VE_PICTLIB_MEMORY;
    }
    // The stored thumbnail may have changed or gone, so the cached one must not be used again.
    fThumbnails.Clear(inID);
    return result;
}

// Rewrites the stamp resource with a counter one higher, to let other users of the store see a
// changed picture. A missing or too short resource counts as 0, so 1 is written.
void VPictureLibrary::IncrementTimeStamp()
{
    CPseudoResContainer* store = Store();
    VBlobWithPtr data;
    int32_t counter = 0;
    if (store == nullptr)
        return;
    if (ReadBytes(store, kPictLibStampType, 0, data) && data.GetSize() >= 4)
        std::memcpy(&counter, data.GetDataPtr(), 4);
    ++counter;
    (void)PutBytes(store, kPictLibStampType, 0, &counter, sizeof counter);
}

void VPictureLibrary::PostChange()
{
    if (fDatabase == nullptr)
        return;
    VRefPtr<VValueBag> mail = AdoptRef(new VValueBag);
    (void)mail->SetString(kKind, VString("PictureLibrary"));
    (void)fDatabase->PostSignalMail(mail.Get());
}

// Stores a picture under an id chosen by inMode and returned in ioID. A free id becomes a new
// item; a taken one has its picture replaced and its name changed if it differs.
VError VPictureLibrary::AddPicture(V8ZUserLock* inLibraryLock, int32_t& ioID, const VString& inName,
                                   const VPicture& inPicture, int inMode)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    VRefPtr<V8ZUserLock> lock = AdoptRef(Lock(inLibraryLock));
    if (!lock)
        return VE_OK;
    int32_t id = ioID;
    if (inMode == kAddByName) {
        // A known name takes over that item's id. An unknown one keeps the given id if it is free,
        // else gets a new one: a new name with the taken id 5 is not allowed to overwrite item 5.
        if (!GetIDFromName(inName, id))
            id = Exist(ioID) ? GetUniqueID() : ioID;
    } else if (inMode == kAddNewID) {
        id = GetUniqueID();
    }
    ioID = id;
    VError err = VE_OK;
    if (!Exist(id)) {
        VRefPtr<VPictureLibraryEntry> entry = AdoptRef(new VPictureLibraryEntry(id, inName));
        std::vector<uint8_t> bytes;
        CPseudoResContainer* store = Store();
        if (!EnterEntry(entry.Get())) {
            err = VE_PICTLIB_ID_USED;
        } else {
            ++fCount;
            if (!PictureToBytes(inPicture, bytes, err)) {
                // err holds the stream's error
            } else if (store == nullptr || PutBytes(store, kPictLibPictureType, id, bytes.data(), bytes.size()) != 0) {
                err = VE_PICTLIB_MEMORY;
            } else {
                fLastID = id;
                // Drops any block left from an earlier picture of the same id.
                fPictures.Clear(id);
                err = SaveThumbnail(inPicture, id);
                if (err == VE_OK)
                    err = WritePictureMap();
            }
        }
    } else {
        VRefPtr<V8ZUserLock> item = AdoptRef(LockPicture(id, nullptr));
        if (!item) {
            err = VE_PICTLIB_ITEM_LOCKED;
        } else {
            // The lock taken above is passed on, as UpdatePicture asks for the item's lock again.
            err = UpdatePicture(item.Get(), id, inPicture);
            VString current;
            if (err == VE_OK && GetPictureName(id, current) && !current.EqualToString(inName, false)) {
                (void)RenamePicture(lock.Get(), id, inName, false);
                err = WritePictureMap();
            }
        }
    }
    // Given up before the mail goes out, so that whoever acts on the mail can take the library
    // lock.
    lock = nullptr;
    PostChange();
    return err;
}

// Replaces the bytes of an existing item and leaves the map alone. A refused lock, an unknown id
// and a missing resource all give the same error. It posts no mail; AddPicture does that after
// calling it.
VError VPictureLibrary::UpdatePicture(V8ZUserLock* inItemLock, int32_t inID, const VPicture& inPicture)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    CPseudoResContainer* store = Store();
    VRefPtr<V8ZUserLock> lock = AdoptRef(LockPicture(inID, inItemLock));
    if (!lock || !Exist(inID) || store == nullptr || !store->FindID(kPictLibPictureType, inID))
        return VE_PICTLIB_NOT_FOUND;
    std::vector<uint8_t> bytes;
    VError err = VE_OK;
    // Converted in full before the store is touched, so a picture that cannot be written leaves
    // the old one in place.
    if (!PictureToBytes(inPicture, bytes, err))
        return err;
    if (store->WriteResourceData(kPictLibPictureType, inID, bytes.data(), bytes.size(), nullptr) != 0)
        return VE_PICTLIB_MEMORY;
    // A thumbnail error is returned but does not end the work: the picture is already replaced, so
    // the stamp must move and the cached block must go.
    err = SaveThumbnail(inPicture, inID);
    IncrementTimeStamp();
    fPictures.Clear(inID);
    return err;
}

// Changes only the name, so the id map, its generation and the caches stay valid. The entry object
// is shared, so holders from RetainEntry or GetEntryList see the new name too.
VError VPictureLibrary::RenamePicture(V8ZUserLock* inLibraryLock, int32_t inID, const VString& inName, bool inWriteMap)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    VRefPtr<V8ZUserLock> lock = AdoptRef(Lock(inLibraryLock));
    // A refused lock and a missing item are told apart from a rename done.
    if (!lock)
        return VE_PICTLIB_ITEM_LOCKED;
    auto found = fByID.find(inID);
    if (found == fByID.end())
        return VE_PICTLIB_NOT_FOUND;
    VRefPtr<VPictureLibraryEntry> entry = found->second;
    // Must come before SetName, as the entry is looked up under its old name.
    RemoveFromNames(entry.Get());
    entry->SetName(inName);
    fByName.emplace(NameKey(inName), entry);
    return inWriteMap ? WritePictureMap() : VE_OK;
}

// All checks and both locks come before the first change, so a refusal leaves the library as it
// was.
VError VPictureLibrary::DeletePicture(V8ZUserLock* inLibraryLock, V8ZUserLock* inItemLock, int32_t inID)
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    CPseudoResContainer* store = Store();
    if (store == nullptr || !Exist(inID))
        return VE_PICTLIB_NOT_FOUND;
    VRefPtr<V8ZUserLock> lock = AdoptRef(Lock(inLibraryLock));
    if (!lock)
        return VE_PICTLIB_NOT_FOUND;
    VRefPtr<V8ZUserLock> item = AdoptRef(LockPicture(inID, inItemLock));
    if (!item)
        return VE_PICTLIB_NOT_FOUND;
    // This reference keeps the entry alive while it is taken out of both maps.
    VRefPtr<VPictureLibraryEntry> entry = fByID[inID];
    RemoveFromNames(entry.Get());
    fByID.erase(inID);
    ++fMapGeneration;
    --fCount;
    (void)store->RemoveResource(kPictLibPictureType, inID);
    if (store->FindID(kPictLibThumbnailType, inID))
        (void)store->RemoveResource(kPictLibThumbnailType, inID);
    // Clearing also withdraws the published tables, so that readers without the lock stop finding
    // the deleted item.
    fPictures.Clear(inID);
    fThumbnails.Clear(inID);
    // By now the item is gone from memory and its resources were asked to be removed, so the mail
    // is posted whatever this write returns.
    const VError err = WritePictureMap();
    PostChange();
    return err;
}

void VPictureLibrary::AutoWash(bool inForce) { AutoWashAt(inForce, PictureCacheClock()); }

// Takes no lock itself, as each cache takes the shared one for its own wash. The time is passed
// in, so both caches are measured against the same moment.
void VPictureLibrary::AutoWashAt(bool inForce, uint32_t inNow)
{
    // Tables published while some reader was inside a read section are
    // freed here when nothing else freed them since.
    VReadSections::Reclaim();
    fPictures._AutoWashAt(inForce, inNow);
    fThumbnails._AutoWashAt(inForce, inNow);
}

// Notices changes made to the store by others through two stamps: the library's, for replaced
// pictures, and the map's, for a changed list of items. At most one mail is posted here, even when
// both moved.
void VPictureLibrary::UpdateTimeStamp()
{
    std::lock_guard<std::recursive_mutex> guard(fMutex);
    CPseudoResContainer* store = Store();
    if (store == nullptr)
        return;
    bool dirty = false;
    uint32_t stamp = 0;
    // A moved stamp does not mean that every picture is read again: a block whose own resource
    // stamp is unchanged is only marked as current at its next use.
    if (ReadStampResource(store, stamp) && stamp != fPictures.GetParentTimeStamp()) {
        fPictures.SetDirty(stamp);
        fThumbnails.SetDirty(stamp);
        dirty = true;
    }
    if (store->GetResStamp(kPictLibMapType, kPictLibMapID, stamp) == 0 && stamp != fMapStamp) {
        Empty();
        Load();
        // The higher value is kept, so the id of a last item deleted elsewhere is not proposed
        // again at once. With fLastID 9 and a new highest id of 6, it stays 9.
        if (!fByID.empty())
            fLastID = std::max(fLastID, fByID.rbegin()->first);
        PostChange();
    } else if (dirty) {
        PostChange();
    }
}

}   // namespace ovak
