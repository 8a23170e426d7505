// The remote client's store: requests to the server, the cache kept in
// step (synchronisation at opening, fetch on demand, accepted changes and
// resource actions applied with the server's stamps), and the resource
// action stream. Every reply is read with its lengths checked against what
// the reply holds.
#include "resources/CPseudoResClientServer.h"

#include <cstring>
#include <filesystem>
#include <new>

#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/mac/MacHandles.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

namespace ovak {

namespace {

// Keeps a client-side copy of a server's resource store: fCache holds the map and the data fetched
// so far, and fLink carries the requests. InitClient brings the map up to date through
// _SynchronizeMap; data comes later, when a read meets kPseudoRes_NoData. An own change goes to
// the server first and reaches the cache through _ApplyStamped only if it was accepted. Changes
// from the server arrive as VResourceAction records, routed by server file ID. Both ways take
// fCacheLock, and fPending holds own stamps that ran ahead, so that an own change does not carry
// the cache's stamp over a gap.
struct StCacheLock {
    explicit StCacheLock(VCriticalSection& inLock) : fLock(inLock) { fLock.Lock(); }
    ~StCacheLock() { fLock.Unlock(); }
    VCriticalSection& fLock;
};

// A request body in the connection's byte order.
class StRequestBody {
public:
    // The body begins with the server's file ID, and the constructors below delegate to this one
    // to keep the order file ID, type, resource ID. A null link is accepted here and means no
    // swapping; _Request turns it into an error later.
    StRequestBody(IPseudoResServerLink* inLink, int16_t inFileID)
    {
        // Has to come before the first Put, or the file ID would go out in the wrong byte order
        // for a link that swaps.
        fStream.SetNeedSwap(inLink != nullptr && inLink->NeedSwap());
        (void)fStream.OpenWriting();
        (void)fStream.PutWord(inFileID);
    }
    // Most requests name one resource, or all resources of a type.
    StRequestBody(IPseudoResServerLink* inLink, int16_t inFileID, uint32_t inType) : StRequestBody(inLink, inFileID)
    {
        (void)fStream.PutLong(int32_t(inType));
    }
    StRequestBody(IPseudoResServerLink* inLink, int16_t inFileID, uint32_t inType, int32_t inID)
        : StRequestBody(inLink, inFileID, inType)
    {
        (void)fStream.PutLong(inID);
    }
    VStream& operator*() { return fStream; }
    VStream* operator->() { return &fStream; }
    // Ends the writing and copies the content out, so the result stays valid after the stream is
    // gone. Everything must have been put into the body before this call.
    std::vector<uint8_t> Bytes()
    {
        (void)fStream.CloseWriting();
        auto* p = static_cast<const uint8_t*>(fStream.GetDataPtr());
        return std::vector<uint8_t>(p, p + fStream.GetDataSize());
    }

private:
    VPtrStream fStream;
};

// A reply in the connection's byte order.
class StReply {
public:
    StReply(IPseudoResServerLink* inLink, const std::vector<uint8_t>& inBytes) : fStream(inBytes.data(), inBytes.size())
    {
        // The same swap setting as in StRequestBody, so both directions use the connection's
        // order.
        fStream.SetNeedSwap(inLink != nullptr && inLink->NeedSwap());
        (void)fStream.OpenReading();
    }
    VStream* operator->() { return &fStream; }
    VStream& operator*() { return fStream; }
    // Tells whether the reads so far went through. Callers read a group of values and test once,
    // before any of them is used as a count, size or key, because a short reply shows only here.
    bool OK() const { return fStream.GetLastError() == VE_OK; }

private:
    VConstPtrStream fStream;
};

// Shares its value with kPseudoRes_Failed, so a caller cannot tell a malformed reply from a
// request without a link.
constexpr int16_t kReplyBroken = kPseudoRes_Failed;

}  // namespace

// ---- resource actions

VError VResourceAction::WriteToStream(VStream* ioStream) const
{
    (void)ioStream->PutLong(int32_t(fUnused));
    (void)ioStream->PutByte(fKind);
    (void)ioStream->PutWord(fFileID);
    (void)ioStream->PutLong(int32_t(fType));
    (void)ioStream->PutLong(fID);
    // The fixed part is 15 bytes: 4 unused, 1 kind, 2 file ID, 4 type, 4 ID. Kinds 1 to 5 add a
    // 4-byte stamp, so a removal, kind 4, takes 19 bytes in all.
    if (fKind >= 1 && fKind <= 5)
        (void)ioStream->PutLong(int32_t(fStamp));
    // Kind 3 takes both optional values, the time first and then the name; kind 1 has only the
    // time and kind 2 only the name. ReadFromStream depends on this order.
    if (fKind == 1 || fKind == 3)
        (void)fModificationTime.WriteToStream(ioStream);
    if (fKind == 2 || fKind == 3)
        (void)fName.WriteToStream(ioStream);
    return ioStream->GetLastError();
}

// Mirrors WriteToStream field by field. Fields a kind does not carry keep their former values, so
// a reused action may still hold the name or time of an earlier one. An unknown kind ends after
// the fixed part without an error.
VError VResourceAction::ReadFromStream(VStream* ioStream)
{
    fUnused = ioStream->GetULong();
    fKind = ioStream->GetByte();
    fFileID = ioStream->GetWord();
    fType = ioStream->GetULong();
    fID = ioStream->GetLong();
    // Stops before fKind decides what to read next: after a short fixed part the kind cannot be
    // relied on.
    if (ioStream->GetLastError() != VE_OK)
        return ioStream->GetLastError();
    if (fKind >= 1 && fKind <= 5)
        fStamp = ioStream->GetULong();
    if ((fKind == 1 || fKind == 3) && ioStream->GetLastError() == VE_OK) {
        VError err = fModificationTime.ReadFromStream(ioStream);
        // A value can be refused although the stream itself is fine, and that error would be lost
        // in GetLastError. When the stream has failed, its own error is returned at the end
        // instead.
        if (err != VE_OK && ioStream->GetLastError() == VE_OK)
            return err;
    }
    if ((fKind == 2 || fKind == 3) && ioStream->GetLastError() == VE_OK) {
        VError err = fName.ReadFromStream(ioStream);
        if (err != VE_OK && ioStream->GetLastError() == VE_OK)
            return err;
    }
    return ioStream->GetLastError();
}

// ---- the store

CPseudoResClientServer::CPseudoResClientServer(VFile* inFile, const VUUID& inUUID, CPseudoResManager* inManager,
                                               IPseudoResServerLink* inLink)
    : CPseudoResContainer(inFile, false, inManager), fUUID(inUUID), fLink(inLink)
{
}

// Leaves the manager's table first, so that an action arriving by server file ID no longer finds
// this store while its cache is being deleted. The link is not deleted here, as OpenCustFile hands
// the same one to the alternate store.
CPseudoResClientServer::~CPseudoResClientServer()
{
    if (fManager != nullptr)
        fManager->UnregisterRemoteFile(this);
    if (fCache != nullptr) {
        CPseudoResDB8Z* cache = fCache;
        fCache = nullptr;
        delete cache;
    }
}

// All requests of the store pass through here. The reply is emptied first, so a caller that reuses
// its buffer never reads bytes of an earlier answer when the link is missing.
int16_t CPseudoResClientServer::_Request(int16_t inRequest, const std::vector<uint8_t>& inBody,
                                         std::vector<uint8_t>& outReply)
{
    outReply.clear();
    if (fLink == nullptr)
        return kPseudoRes_Failed;
    return fLink->SendRequest(inRequest, inBody, outReply);
}

// Opens the local cache, brings it in step with the server and only then makes the store known to
// the manager, so a store that fails here is never registered. The two IDs must be set first: the
// requests and the manager's table use fFileID, and OpenCustFile uses fAlternateFileID.
int16_t CPseudoResClientServer::InitClient(int16_t inFileID, int16_t inAlternateFileID)
{
    fFileID = inFileID;
    fAlternateFileID = inAlternateFileID;
    fCache = new CPseudoResDB8Z(fFile.Get(), false, fManager, nullptr, true);
    // An unusable cache file is not an error at this point. With fCache null, _SynchronizeMap
    // sends stamp 0 and builds a new cache itself.
    if (fCache->Init(false, true, false) != 0) {
        delete fCache;
        fCache = nullptr;
    }
    int16_t err = _SynchronizeMap();
    if (err != 0) {
        // One second chance with an empty cache, for a cache that opened but could not be brought
        // in step. If the second pass fails as well, its error ends the opening.
        err = _RebuildCacheFile();
        if (err == 0)
            err = _SynchronizeMap();
        if (err != 0)
            return err;
    }
    if (fManager != nullptr) {
        fManager->AddResFile(this);
        fManager->RegisterRemoteFile(this);
    }
    return 0;
}

// Ends with a new, empty cache in fCache, or with fCache null and an error. The old cache is
// deleted before its files are removed, because a file still open cannot be deleted on each
// platform.
int16_t CPseudoResClientServer::_RebuildCacheFile()
{
    if (fCache != nullptr) {
        CPseudoResDB8Z* old = fCache;
        // Cleared before the delete, so a call that comes back to this store meanwhile takes the
        // path without a cache.
        fCache = nullptr;
        delete old;   // closed without update
    }
    if (fFile.Get() == nullptr)
        return kPseudoRes_Failed;
    // The old cache files go first: the engine makes a base only where none is.
    VString path = fFile->GetPath().GetPath();
    // With an error code the removals do not throw, and a file that is not there is no failure.
    // Whether the way is free shows in the result of Create below.
    std::error_code ec;
    std::filesystem::remove(path.ToStdString(), ec);
    std::filesystem::remove(CPseudoResDB8Z::DataPathOf(path).ToStdString(), ec);
    auto* cache = new CPseudoResDB8Z(fFile.Get(), false, fManager, nullptr, true);
    if (!cache->Create(0, CacheFileKind(), true, true)) {
        delete cache;
        return kPseudoRes_Failed;
    }
    fCache = cache;
    return 0;
}

// Sends the cache's stamp, and its marker if the link supports one, and applies the answer in this
// order: server stamp, marker if sent, a keep byte, the removals, the additions. Only the map is
// brought up to date; no resource data travels here.
int16_t CPseudoResClientServer::_SynchronizeMap()
{
    bool withMarker = fLink != nullptr && fLink->SupportsCacheFileMarker();
    StRequestBody body(fLink, fFileID);
    (void)body->PutLong(int32_t(fCache != nullptr ? fCache->GetDatabaseStamp() : 0));
    if (withMarker)
        (void)body->PutLong8(int64_t(fCache != nullptr ? fCache->ReadCacheFileMarker() : 0));
    std::vector<uint8_t> bytes;
    int16_t err = _Request(kResRequest_Synchronize, body.Bytes(), bytes);
    if (err != 0)
        return err;
    StReply reply(fLink, bytes);
    uint32_t serverStamp = reply->GetULong();
    // Present in the reply only if the request carried a marker. Reading it regardless would shift
    // all the fields that follow by 8 bytes.
    uint64_t serverMarker = withMarker ? uint64_t(reply->GetLong8()) : 0;
    uint8_t keep = reply->GetByte();
    if (!reply.OK())
        return kReplyBroken;
    // A keep byte of 0 means the local content is to be dropped. A missing cache is built here
    // too, so the loops below can use fCache without testing it.
    if (keep == 0 || fCache == nullptr) {
        err = _RebuildCacheFile();
        if (err != 0)
            return err;
    }
    int32_t removals = reply->GetLong();
    // Each removal takes two 4-byte values, so a count of 1000 needs 8000 bytes still in the
    // reply. The product is formed in 64 bits, as a large count times 8 would overflow 32.
    if (!reply.OK() || removals < 0 || int64_t(removals) * 8 > reply->GetRemaining())
        return kReplyBroken;
    for (int32_t i = 0; i < removals; ++i) {
        int32_t a = reply->GetLong();
        int32_t b = reply->GetLong();
        if (!reply.OK())
            return kReplyBroken;
        // The pair has two readings. With a first value other than 0 it is type and ID of one
        // resource; with 0 the second value is a type that goes as a whole.
        int16_t r = a != 0 ? fCache->RemoveCachedResource(uint32_t(a), b, true)
                           : fCache->RemoveCachedResources(uint32_t(b), true);
        // A resource the cache does not hold is already in the wanted state, so
        // kPseudoRes_NotFound does not stop the loop.
        if (r != 0 && r != kPseudoRes_NotFound)
            return r;
    }
    int32_t additions = reply->GetLong();
    // Each addition holds at least 12 bytes before its streamed values.
    if (!reply.OK() || additions < 0 || int64_t(additions) * 12 > reply->GetRemaining())
        return kReplyBroken;
    for (int32_t i = 0; i < additions; ++i) {
        uint32_t type = reply->GetULong();
        int32_t id = reply->GetLong();
        uint32_t stamp = reply->GetULong();
        VResourceInfo info(false);
        if (info.fName.ReadFromStream(&*reply) != VE_OK || info.fModificationTime.ReadFromStream(&*reply) != VE_OK ||
            !reply.OK())
            return kReplyBroken;
        // Skipped only after all values of the entry have been read, so the stream stands at the
        // start of the next one.
        if (type < 2)
            continue;
        // The entry is made without data. A later read then gets kPseudoRes_NoData from the cache,
        // which is what makes GetRes, ApplyToRes and GetResBlob fetch the resource.
        int16_t r = fCache->_AddResource(type, id, CPseudoResDB8Z::kAdd_NoData, nullptr, 0, &info, stamp);
        if (r != 0)
            return r;
    }
    // Stamp and marker come last: a return in one of the loops above leaves the old stamp, so the
    // cache does not claim changes it has not taken in.
    fCache->UpdateCacheStamp(serverStamp);
    fCache->WriteCacheFileMarker(serverMarker);
    return 0;
}

// Asks for one resource and puts its data, info and stamp into the cache; the caller then repeats
// its read there. A fetch is no change on the server, so its stamp does not go through
// _RegisterCachedActionStamp.
int16_t CPseudoResClientServer::_FetchResourceFromServer(uint32_t inType, int32_t inID)
{
    if (fCache == nullptr)
        return kPseudoRes_NotFound;
    StRequestBody body(fLink, fFileID, inType, inID);
    std::vector<uint8_t> bytes;
    int16_t err = _Request(kResRequest_Fetch, body.Bytes(), bytes);
    if (err != 0)
        return err;
    StReply reply(fLink, bytes);
    int16_t result = reply->GetWord();
    if (!reply.OK())
        return kReplyBroken;
    // The server's own error code comes back inside a request that went through, and nothing
    // follows it that could be read.
    if (result != 0)
        return result;
    uint8_t otherOrder = reply->GetByte();
    uint32_t stamp = reply->GetULong();
    VResourceInfo info(false);
    if (!reply.OK() || info.ReadFromStream(&*reply) != VE_OK)
        return kReplyBroken;
    int32_t size = reply->GetLong();
    if (!reply.OK())
        return kReplyBroken;
    // An empty resource is stored as such, so that the entry has its info and stamp from the
    // server like any other.
    if (size <= 0)
        return fCache->AddCachedResourceData(nullptr, 0, inType, inID, &info, stamp);
    // The size a reply claims is checked against what it holds before anything is allocated.
    if (int64_t(size) > reply->GetRemaining())
        return kReplyBroken;
    std::vector<uint8_t> data;
    // The size may fit the reply and still not fit the memory; the caller then gets an error code
    // instead of an exception.
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return kPseudoRes_MemFull;
    }
    if (reply->GetData(data.data(), data.size()) != VE_OK)
        return kReplyBroken;
    (void)fCache->SwapToNative(inType, data.data(), size, otherOrder == 0);
    return fCache->AddCachedResourceData(data.data(), size, inType, inID, &info, stamp);
}

// Moves the cache's stamp only by a step of one. With the cache at 20, stamp 21 moves it to 21,
// while 23 waits in fPending because 21 and 22 have not arrived. Taking 23 at once would make the
// next synchronisation tell the server that the cache holds those two as well. Called by
// _ApplyStamped under fCacheLock.
void CPseudoResClientServer::_RegisterCachedActionStamp(uint32_t inStamp)
{
    if (fCache == nullptr)
        return;
    if (inStamp == fCache->GetDatabaseStamp() + 1)
        fCache->UpdateCacheStamp(inStamp);
    else
        fPending.insert(inStamp);
}

// For the requests whose whole answer is the new stamp. outStamp is 0 after a failed request;
// after a broken reply only the error code counts.
int16_t CPseudoResClientServer::_RequestStamp(int16_t inRequest, const std::vector<uint8_t>& inBody, uint32_t& outStamp)
{
    outStamp = 0;
    std::vector<uint8_t> bytes;
    if (int16_t err = _Request(inRequest, inBody, bytes); err != 0)
        return err;
    StReply reply(fLink, bytes);
    outStamp = reply->GetULong();
    return reply.OK() ? 0 : kReplyBroken;
}

// Second half of an own change: the server has accepted it, and inChange repeats it in the cache
// under the lock. The stamp is registered only if that worked. Without a cache there is nothing to
// repeat and the change counts as done. The request itself is sent before the lock is taken, so
// waiting for the server does not block incoming actions.
template <class Change>
int16_t CPseudoResClientServer::_ApplyStamped(uint32_t inStamp, Change&& inChange)
{
    if (fCache == nullptr)
        return 0;
    StCacheLock lock(fCacheLock);
    int16_t err = inChange(*fCache);
    if (err == 0)
        _RegisterCachedActionStamp(inStamp);
    return err;
}

// Writes the raw bytes without a length, so a request that needs one must put it first. A size of
// 0 or less writes nothing.
void CPseudoResClientServer::_PutResourceBytes(VStream& ioBody, uint32_t inType, const void* inData, int32_t inSize,
                                               bool inConvert)
{
    if (inSize <= 0)
        return;
    if (inConvert && fLink != nullptr && fLink->NeedSwap()) {
        // The conversion works on a copy because the caller's bytes are still needed in native
        // order: the same buffer goes into the cache once the server has accepted the change.
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(inData), static_cast<const uint8_t*>(inData) + inSize);
        (void)_SwapResourceEnvoi(true, inType, inSize, copy.data());
        (void)ioBody.PutData(copy.data(), copy.size());
        return;
    }
    (void)ioBody.PutData(inData, VSize(inSize));
}

// Body after the file ID, type and ID: the resource info, the length, then the bytes. The stamp in
// the answer is what the caller applies to the cache.
int16_t CPseudoResClientServer::_SendAddRes(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                            const VResourceInfo& inInfo, bool inConvert, uint32_t& outStamp)
{
    StRequestBody body(fLink, fFileID, inType, inID);
    (void)inInfo.WriteToStream(&*body);
    (void)body->PutLong(inSize);
    _PutResourceBytes(*body, inType, inData, inSize, inConvert);
    return _RequestStamp(kResRequest_Add, body.Bytes(), outStamp);
}

int16_t CPseudoResClientServer::AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                           const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged)
{
    // Built once and used for both the request and the cache, so the two sides get the same info
    // when the caller passes none.
    VResourceInfo fresh(true);
    const VResourceInfo& info = inInfo != nullptr ? *inInfo : fresh;
    uint32_t stamp = 0;
    int16_t err = _SendAddRes(inData, inSize, inType, inID, info, inChanged, stamp);
    if (err == 0)
        err = _ApplyStamped(stamp, [&](CPseudoResDB8Z& ioCache) {
            return ioCache.AddCachedResourceData(inData, inSize, inType, inID, &info, stamp);
        });
    NotifyResChanged(inType, inID, kResChange_Added);
    if (outStamp != nullptr)
        *outStamp = stamp;
    return err;
}

// Same course as AddResData, with the bytes taken from the handle for the request and the handle
// itself passed to the cache.
int16_t CPseudoResClientServer::AddResHandle(char** inHandle, uint32_t inType, int32_t inID,
                                             const VResourceInfo* inInfo, bool inChanged)
{
    if (inHandle == nullptr)
        return kPseudoRes_Failed;
    VResourceInfo fresh(true);
    const VResourceInfo& info = inInfo != nullptr ? *inInfo : fresh;
    uint32_t stamp = 0;
    int16_t err = _SendAddRes(*inHandle, GetHandleSize(inHandle), inType, inID, info, inChanged, stamp);
    if (err == 0)
        err = _ApplyStamped(stamp, [&](CPseudoResDB8Z& ioCache) {
            return ioCache.AddCachedResourceHandle(inHandle, inType, inID, &info, stamp);
        });
    NotifyResChanged(inType, inID, kResChange_Added);
    return err;
}

// Replaces the data of a resource. The answer brings the stamp, the modification time and the
// name, and the cache entry is written with these values rather than with local ones, so both
// sides agree.
int16_t CPseudoResClientServer::WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                                                  uint32_t* outStamp)
{
    // Set to 0 first, so each early return leaves a defined value; the real stamp is stored only
    // after the whole reply has been read.
    if (outStamp != nullptr)
        *outStamp = 0;
    // The body and the cache take 32-bit sizes. Without this test a size of 4294967297 would be
    // cut to 1 in the casts below.
    if (inSize > uint64_t(INT32_MAX))
        return kPseudoRes_Failed;
    StRequestBody body(fLink, fFileID, inType, inID);
    _PutResourceBytes(*body, inType, inData, int32_t(inSize), true);
    std::vector<uint8_t> bytes;
    int16_t err = _Request(kResRequest_WriteData, body.Bytes(), bytes);
    if (err != 0)
        return err;
    StReply reply(fLink, bytes);
    uint32_t stamp = reply->GetULong();
    VTime time;
    VString name;
    if (!reply.OK() || time.ReadFromStream(&*reply) != VE_OK || name.ReadFromStream(&*reply) != VE_OK)
        return kReplyBroken;
    if (outStamp != nullptr)
        *outStamp = stamp;
    return _ApplyStamped(stamp, [&](CPseudoResDB8Z& ioCache) {
        return ioCache.WriteCachedResource(inData, int32_t(inSize), inType, inID, stamp, time, name);
    });
}

// The handle must be one the cache knows, since type and ID are looked up from it; any other gives
// kPseudoRes_NotFound and no request is sent.
int16_t CPseudoResClientServer::WriteResource(char** inHandle)
{
    int32_t id = 0;
    uint32_t type = 0;
    if (fCache == nullptr || !fCache->GetResInfo(inHandle, &id, &type))
        return kPseudoRes_NotFound;
    return WriteResourceData(type, id, *inHandle, uint64_t(GetHandleSize(inHandle)), nullptr);
}

// The cache is renamed only after the server has agreed, so a refused name leaves the local one as
// it was.
int16_t CPseudoResClientServer::SetResName(uint32_t inType, int32_t inID, const VString& inName)
{
    StRequestBody body(fLink, fFileID, inType, inID);
    (void)inName.WriteToStream(&*body);
    uint32_t stamp = 0;
    if (int16_t err = _RequestStamp(kResRequest_Rename, body.Bytes(), stamp); err != 0)
        return err;
    return _ApplyStamped(
        stamp, [&](CPseudoResDB8Z& ioCache) { return ioCache.SetCachedResourceName(inType, inID, inName, stamp); });
}

int16_t CPseudoResClientServer::RemoveResource(uint32_t inType, int32_t inID)
{
    StRequestBody body(fLink, fFileID, inType, inID);
    uint32_t stamp = 0;
    if (int16_t err = _RequestStamp(kResRequest_Remove, body.Bytes(), stamp); err != 0)
        return err;
    return _ApplyStamped(stamp,
                         [&](CPseudoResDB8Z& ioCache) { return ioCache.RemoveCachedResource(inType, inID, true); });
}

// The body stops after the type, without an ID. One stamp covers the removal of the whole type, on
// the server as in the cache.
int16_t CPseudoResClientServer::RemoveResources(uint32_t inType)
{
    StRequestBody body(fLink, fFileID, inType);
    uint32_t stamp = 0;
    if (int16_t err = _RequestStamp(kResRequest_RemoveType, body.Bytes(), stamp); err != 0)
        return err;
    return _ApplyStamped(stamp, [&](CPseudoResDB8Z& ioCache) { return ioCache.RemoveCachedResources(inType, true); });
}

// Answers from the cache if it can. Only kPseudoRes_NoData, an entry whose data has not been
// fetched, leads to a request; other errors go back as they are. After the fetch the cache is
// asked again, so the handle returned is the cache's own.
char** CPseudoResClientServer::GetRes(uint32_t inType, int32_t inID, int16_t* outError)
{
    // Also the answer without a cache. As it is not kPseudoRes_NoData, the fetch and the use of
    // fCache below are skipped.
    int16_t err = kPseudoRes_NotFound;
    char** handle = fCache != nullptr ? fCache->GetRes(inType, inID, &err) : nullptr;
    if (handle == nullptr && err == kPseudoRes_NoData) {
        err = _FetchResourceFromServer(inType, inID);
        if (err == 0)
            handle = fCache->GetRes(inType, inID, &err);
    }
    if (outError != nullptr)
        *outError = err;
    return handle;
}

// Same fetch and repeat as in GetRes. The functor is passed to the cache again after a fetch, and
// the result of that second call is the one returned.
int16_t CPseudoResClientServer::ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor)
{
    if (fCache == nullptr)
        return kPseudoRes_NotFound;
    int16_t err = fCache->ApplyToRes(inType, inID, inFunctor);
    if (err == kPseudoRes_NoData) {
        err = _FetchResourceFromServer(inType, inID);
        if (err == 0)
            err = fCache->ApplyToRes(inType, inID, inFunctor);
    }
    return err;
}

int16_t CPseudoResClientServer::GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob,
                                           bool* outNeedsByteSwap)
{
    if (fCache == nullptr)
        return kPseudoRes_NotFound;
    int16_t err = fCache->GetResBlob(inType, inID, inOption, ioBlob, outNeedsByteSwap);
    if (err == kPseudoRes_NoData) {
        err = _FetchResourceFromServer(inType, inID);
        if (err == 0)
            err = fCache->GetResBlob(inType, inID, inOption, ioBlob, outNeedsByteSwap);
    }
    return err;
}

// The index is resolved to an ID in the cache, whose map also lists entries without data. Going on
// through GetRes lets such an entry be fetched.
char** CPseudoResClientServer::GetIndRes(uint32_t inType, int32_t inIndex)
{
    int32_t id = 0;
    if (fCache == nullptr || fCache->GetIndResID(inType, inIndex, id) != 0)
        return nullptr;
    return GetRes(inType, id, nullptr);
}

// Measures the loaded handle, so asking for the size can cause a request to the server. 0 stands
// for an empty resource as well as for one that cannot be had.
int32_t CPseudoResClientServer::GetResSize(uint32_t inType, int32_t inID)
{
    char** handle = GetRes(inType, inID, nullptr);
    return handle != nullptr ? GetHandleSize(handle) : 0;
}

// Fetches even if the cache already holds the data, unlike GetRes. False means that the handle is
// unknown to the cache or that the fetch failed.
bool CPseudoResClientServer::ReloadRes(char** inHandle)
{
    int32_t id = 0;
    uint32_t type = 0;
    if (fCache == nullptr || !fCache->GetResInfo(inHandle, &id, &type))
        return false;
    return _FetchResourceFromServer(type, id) == 0;
}

// The ID comes from the server because the cache may not yet know of resources added elsewhere.
// Nothing is entered in the cache. After an error the result is 0 and outError, if given, holds
// the reason.
int32_t CPseudoResClientServer::_RequestUniqueID(int16_t inRequest, uint32_t inType, int16_t* outError)
{
    StRequestBody body(fLink, fFileID, inType);
    std::vector<uint8_t> bytes;
    int16_t err = _Request(inRequest, body.Bytes(), bytes);
    int32_t id = 0;
    if (err == 0) {
        StReply reply(fLink, bytes);
        id = reply->GetLong();
        if (!reply.OK())
            err = kReplyBroken;
    }
    if (outError != nullptr)
        *outError = err;
    return err == 0 ? id : 0;
}

int16_t CPseudoResClientServer::UniqueID(uint32_t inType, int16_t* outError)
{
    return int16_t(_RequestUniqueID(kResRequest_UniqueID, inType, outError));
}

int32_t CPseudoResClientServer::UniqueID32(uint32_t inType, int16_t* outError)
{
    return _RequestUniqueID(kResRequest_UniqueID32, inType, outError);
}

// Purely local: the action goes to the cache and no request is sent. Numbers outside 1 to 5 are
// refused before the cache sees them.
bool CPseudoResClientServer::ActionRes(char** inHandle, int16_t inAction)
{
    if (inAction < 1 || inAction > 5 || fCache == nullptr)
        return false;
    return fCache->ActionRes(inHandle, inAction);
}

char** CPseudoResClientServer::GetResConnect(uint32_t inType, int32_t inID)
{
    return fCache != nullptr ? fCache->GetResConnect(inType, inID) : nullptr;
}

// fCache is cleared before the cache is closed, so from then on the readers answer as they do
// without a cache.
void CPseudoResClientServer::Close(bool inUpdate)
{
    if (fCache != nullptr) {
        CPseudoResDB8Z* cache = fCache;
        fCache = nullptr;
        cache->Close(inUpdate);
    }
    CPseudoResContainer::Close(inUpdate);
}

CDB8ZBase* CPseudoResClientServer::GetHostDB8ZBase() const
{
    return fCache != nullptr ? fCache->GetDB8ZBase() : nullptr;
}

// The alternate store uses the same link and manager but has its own cache file and server file
// ID. It is made once and kept in fAlternate, so later calls return the same object.
CPseudoResClientServer* CPseudoResClientServer::OpenCustFile(uint32_t inCreator, uint32_t inKind)
{
    (void)inCreator;
    (void)inKind;
    if (fAlternate != nullptr)
        return static_cast<CPseudoResClientServer*>(fAlternate);
    if (fFile.Get() == nullptr)
        return nullptr;
    VFilePath path = fFile->GetPath();
    // Only the extension is replaced: a cache file Orders.abc gets Orders.REA beside it.
    path.SetExtension(VString("REA"));
    VRefPtr<VFile> file = AdoptRef(new VFile(path));
    auto* store = new CPseudoResClientServer(file.Get(), VUUID(true), fManager, fLink);
    store->SetKind(kResKind_Alternate);
    (void)store->InitClient(fAlternateFileID, 0);
    fAlternate = store;
    return store;
}

// ---- actions from the server

void CPseudoResClientServer::ExecOneResourceAction(VResourceAction* inAction, CPseudoResManager* inManager)
{
    if (inAction == nullptr || inManager == nullptr)
        return;
    // Actions name the file by the server's ID, the key under which InitClient registered the
    // store. An action for a file that is not open here is dropped.
    CPseudoResClientServer* store = inManager->FindRemoteFileByServerFileID(inAction->fFileID);
    if (store != nullptr)
        store->_ExecResourceAction(*inAction);
}

// Applies a change the server reports. The cache and its stamp are updated in one locked block, so
// that an own change in _ApplyStamped cannot come between them.
void CPseudoResClientServer::_ExecResourceAction(const VResourceAction& inAction)
{
    if (fCache == nullptr)
        return;
    int16_t notifyKind = 0;
    int32_t notifyID = inAction.fID;
    {
        StCacheLock lock(fCacheLock);
        VResourceInfo info(inAction.fName, inAction.fModificationTime);
        switch (inAction.fKind) {
            // The action carries no bytes, only the time and stamp. The cached data is nullified,
            // and the new content has to come from a fetch.
            case 1:
                (void)fCache->NullifyCachedResourceData(inAction.fType, inAction.fID, inAction.fModificationTime,
                                                        inAction.fStamp);
                notifyKind = kResChange_Data;
                break;
            case 2:
                (void)fCache->SetCachedResourceName(inAction.fType, inAction.fID, inAction.fName, inAction.fStamp);
                notifyKind = kResChange_Renamed;
                break;
            // Entered without data, as in _SynchronizeMap; the info was built from the name and
            // time that this kind carries.
            case 3:
                (void)fCache->AddCachedResourceNoData(inAction.fType, inAction.fID, &info, inAction.fStamp);
                notifyKind = kResChange_Added;
                break;
            case 4:
                (void)fCache->RemoveCachedResource(inAction.fType, inAction.fID, false);
                notifyKind = kResChange_Removed;
                break;
            case 5:
                (void)fCache->RemoveCachedResources(inAction.fType, false);
                notifyKind = kResChange_TypeRemoved;
                // The change concerns the whole type, so listeners get 0 in place of an ID.
                notifyID = 0;
                break;
            default:
                break;
        }
        // Own changes that came ahead of this one close the gap now.
        uint32_t b = inAction.fStamp;
        // Relies on fPending running in ascending order. With action stamp 12 and pending 11, 13,
        // 14 and 17, 11 is erased, 13 and 14 carry b to 14, and 17 ends the loop because 15 and 16
        // are still to come. 13 and 14 stay in the set until a later action finds them at or below
        // its stamp and erases them.
        for (auto it = fPending.begin(); it != fPending.end();) {
            if (*it <= b) {
                it = fPending.erase(it);
            } else if (*it == b + 1) {
                b = *it;
                ++it;
            } else {
                break;
            }
        }
        fCache->UpdateCacheStamp(b);
    }
    // Sent after the inner block has released the lock, so listeners that read or change resources
    // do not run inside it. An unknown kind causes no notification.
    if (notifyKind != 0)
        NotifyResChanged(inAction.fType, notifyID, notifyKind);
}

// ---- passed to the cache

int32_t CPseudoResClientServer::GetResID(uint32_t inType, const VString& inName)
{
    return fCache != nullptr ? fCache->GetResID(inType, inName) : 0;
}
int16_t CPseudoResClientServer::GetResName(uint32_t inType, int32_t inID, VString& outName)
{
    return fCache != nullptr ? fCache->GetResName(inType, inID, outName) : int16_t(kPseudoRes_NotFound);
}
char** CPseudoResClientServer::GetResNameList(uint32_t inType)
{
    return fCache != nullptr ? fCache->GetResNameList(inType) : nullptr;
}
std::vector<int32_t>* CPseudoResClientServer::GetResIDList(uint32_t inType)
{
    return fCache != nullptr ? fCache->GetResIDList(inType) : nullptr;
}
int16_t CPseudoResClientServer::GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs)
{
    // Without a cache this form reports kPseudoRes_Failed and leaves ioIDs alone, while the form
    // that returns a pointer gives null.
    return fCache != nullptr ? fCache->GetResIDList(inType, ioIDs) : int16_t(kPseudoRes_Failed);
}
int16_t CPseudoResClientServer::GetResIDListGreaterStamp(uint32_t inType, uint32_t inStamp,
                                                         std::vector<int32_t>& ioIDs)
{
    return fCache != nullptr ? fCache->GetResIDListGreaterStamp(inType, inStamp, ioIDs) : int16_t(kPseudoRes_Failed);
}
std::vector<uint32_t>* CPseudoResClientServer::GetTypeList()
{
    return fCache != nullptr ? fCache->GetTypeList() : nullptr;
}
bool CPseudoResClientServer::WasPurgeable(char** inHandle)
{
    return fCache != nullptr && fCache->WasPurgeable(inHandle);
}
int16_t CPseudoResClientServer::CompteTypes() { return fCache != nullptr ? fCache->CompteTypes() : 0; }
uint32_t CPseudoResClientServer::GetIndTyp(int16_t inIndex)
{
    return fCache != nullptr ? fCache->GetIndTyp(inIndex) : kResType_Unknown;
}
char** CPseudoResClientServer::GetResList() { return fCache != nullptr ? fCache->GetResList() : nullptr; }
bool CPseudoResClientServer::GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType)
{
    return fCache != nullptr && fCache->GetResInfo(inHandle, outID, outType);
}
// outStamp is set to 0 when there is no cache, so the caller has a defined value along with the
// error.
int16_t CPseudoResClientServer::GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp)
{
    if (fCache == nullptr) {
        outStamp = 0;
        return kPseudoRes_NotFound;
    }
    return fCache->GetResStamp(inType, inID, outStamp);
}
bool CPseudoResClientServer::GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime)
{
    return fCache != nullptr && fCache->GetResModificationTime(inType, inID, outTime);
}
int32_t CPseudoResClientServer::CountRes(uint32_t inType) { return fCache != nullptr ? fCache->CountRes(inType) : 0; }
bool CPseudoResClientServer::FindID(uint32_t inType, int32_t inID)
{
    return fCache != nullptr && fCache->FindID(inType, inID);
}
int32_t CPseudoResClientServer::LibereRes(int32_t inWanted, int32_t inUnused)
{
    return fCache != nullptr ? fCache->LibereRes(inWanted, inUnused) : 0;
}
bool CPseudoResClientServer::FindRes(char** inHandle) { return fCache != nullptr && fCache->FindRes(inHandle); }
bool CPseudoResClientServer::IsCrypted(char** inHandle) { return fCache != nullptr && fCache->IsCrypted(inHandle); }
int16_t CPseudoResClientServer::SetPurgeable(uint32_t inType, int32_t inID, bool inPurgeable)
{
    return fCache != nullptr ? fCache->SetPurgeable(inType, inID, inPurgeable) : int16_t(kPseudoRes_NotFound);
}
int16_t CPseudoResClientServer::GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes)
{
    return fCache != nullptr ? fCache->GetIndResAttributes(inType, inIndex, outAttributes) : 0;
}
uint32_t CPseudoResClientServer::GetDatabaseStamp() { return fCache != nullptr ? fCache->GetDatabaseStamp() : 0; }

// ---- the manager's side

void CPseudoResManager::RegisterRemoteFile(CPseudoResClientServer* inStore)
{
    if (inStore == nullptr)
        return;
    fLock.Lock();
    // The ID is the key, so InitClient must have set it before. A store registered later under the
    // same ID takes the place of the earlier one.
    fRemote[inStore->GetServerFileID()] = inStore;
    fLock.Unlock();
}

void CPseudoResManager::UnregisterRemoteFile(CPseudoResClientServer* inStore)
{
    fLock.Lock();
    auto it = fRemote.find(inStore != nullptr ? inStore->GetServerFileID() : 0);
    // The entry goes only if it is this very store. Otherwise the end of a store that was never
    // registered, or was replaced, would remove another one with the same ID.
    if (it != fRemote.end() && it->second == inStore)
        fRemote.erase(it);
    fLock.Unlock();
}

CPseudoResClientServer* CPseudoResManager::FindRemoteFileByServerFileID(int16_t inFileID)
{
    // The lock covers the table only; the store found is used after it has been released.
    fLock.Lock();
    auto it = fRemote.find(inFileID);
    CPseudoResClientServer* store = it != fRemote.end() ? it->second : nullptr;
    fLock.Unlock();
    return store;
}

// Asks the server for the IDs of the file and its alternate, then builds the client store around
// them. The request has an empty body, as there is no file ID to name yet.
int16_t CPseudoResManager::OpenFileOnServer(IPseudoResServerLink* inLink, VFile* inFile, const VUUID& inUUID,
                                            CPseudoResClientServer** outContainer)
{
    if (outContainer != nullptr)
        *outContainer = nullptr;
    if (inLink == nullptr)
        return kPseudoRes_Failed;
    std::vector<uint8_t> bytes;
    int16_t err = inLink->SendRequest(kResRequest_OpenServerFile, {}, bytes);
    if (err != 0)
        return err;
    VConstPtrStream reply(bytes.data(), bytes.size());
    reply.SetNeedSwap(inLink->NeedSwap());
    (void)reply.OpenReading();
    int16_t fileID = reply.GetWord();
    int16_t alternateID = reply.GetWord();
    if (reply.GetLastError() != VE_OK)
        return kPseudoRes_Failed;
    // An ID of 0 is no error: the call returns 0 and *outContainer stays null. Callers must
    // therefore test the container and not only the result.
    if (fileID == 0)
        return 0;
    auto* store = new CPseudoResClientServer(inFile, inUUID, this, inLink);
    store->SetKind(kResKind_Database);
    err = store->InitClient(fileID, alternateID);
    if (err != 0) {
        // A store whose InitClient failed was not registered, so it can simply be deleted; its
        // destructor leaves the manager's table as it is.
        delete store;
        return err;
    }
    if (outContainer != nullptr)
        *outContainer = store;
    return 0;
}

}  // namespace ovak
