// The store of a remote client: the server's design resources through a
// local cache (a table store in cache mode) kept in step with the server.
// Reads come from the cache and fetch missing data on demand; changes go to
// the server first and reach the cache with the stamp the server gave;
// other users' changes arrive as resource actions. The connection is seen
// through IPseudoResServerLink, which the client/server layer implements.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/core/VUUID.h"
#include "platform/core/VCriticalSection.h"
#include "resources/CPseudoResContainer.h"

namespace ovak {

class CPseudoResDB8Z;

// Resource request numbers of the connection.
enum : int16_t {
    kResRequest_Fetch = 1,
    kResRequest_Add = 2,
    kResRequest_WriteData = 3,
    kResRequest_Remove = 5,
    kResRequest_RemoveType = 6,
    kResRequest_Synchronize = 8,
    kResRequest_UniqueID = 9,
    kResRequest_Rename = 10,
    kResRequest_OpenServerFile = 11,
    kResRequest_UniqueID32 = 12,
};

// What the store needs of a client/server connection. Thread rule: the
// connection serialises its own requests; any task may call.
class IPseudoResServerLink {
public:
    virtual ~IPseudoResServerLink() = default;
    // Sends one request (its parameters in inBody, integers in the order
    // of NeedSwap) and hands back the reply's bytes; 0 or the request's
    // error.
    [[nodiscard]] virtual int16_t SendRequest(int16_t inRequest, const std::vector<uint8_t>& inBody,
                                              std::vector<uint8_t>& outReply) = 0;
    // The server's byte order differs from ours: integers of requests and
    // replies, and resource data sent, are swapped.
    virtual bool NeedSwap() const = 0;
    // The server keeps a cache-file marker (request 8 carries it).
    virtual bool SupportsCacheFileMarker() const = 0;
};

// A change of one resource or of one type as the server announces it.
class VResourceAction : public VObject, public IRefCountable {
public:
    uint32_t fUnused = 0;   // kept, not used by the client
    uint8_t fKind = 0;      // 1 data, 2 renamed, 3 added, 4 removed, 5 type removed
    int16_t fFileID = 0;
    uint32_t fType = 0;
    int32_t fID = 0;
    uint32_t fStamp = 0;
    VTime fModificationTime;
    VString fName;

    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    // The stream's error (a truncated action is refused).
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);
};

// Thread rule: the critical section guards the cache while an accepted
// change or an action is applied with its stamp; reads and fetches go to
// the cache store, which locks itself.
class CPseudoResClientServer : public CPseudoResContainer {
public:
    CPseudoResClientServer(VFile* inFile, const VUUID& inUUID, CPseudoResManager* inManager,
                           IPseudoResServerLink* inLink);
    ~CPseudoResClientServer() override;

    // Opens the cache, synchronises it and joins the chain; 0 or an error.
    [[nodiscard]] int16_t InitClient(int16_t inFileID, int16_t inAlternateFileID);
    CPseudoResClientServer* OpenCustFile(uint32_t inCreator, uint32_t inKind);
    class CDB8ZBase* GetHostDB8ZBase() const;
    CPseudoResDB8Z* GetCache() const { return fCache; }
    int16_t GetServerFileID() const { return fFileID; }
    const std::set<uint32_t>& GetPendingStamps() const { return fPending; }

    // Executes an action in the store of its server file; dropped when no
    // open store mirrors that file.
    static void ExecOneResourceAction(VResourceAction* inAction, CPseudoResManager* inManager);
    void _ExecResourceAction(const VResourceAction& inAction);

    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                       uint32_t* outStamp, bool inChanged) override;
    int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                         bool inChanged) override;
    int16_t WriteResource(char** inHandle) override;
    int16_t WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                              uint32_t* outStamp) override;
    int16_t SetResName(uint32_t inType, int32_t inID, const VString& inName) override;
    int16_t RemoveResource(uint32_t inType, int32_t inID) override;
    int16_t RemoveResources(uint32_t inType) override;
    bool RemoveAll() override { return false; }
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override;
    int16_t ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor) override;
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob, bool* outNeedsByteSwap) override;
    char** GetIndRes(uint32_t inType, int32_t inIndex) override;
    int32_t GetResSize(uint32_t inType, int32_t inID) override;
    bool ReloadRes(char** inHandle) override;
    int16_t UniqueID(uint32_t inType, int16_t* outError) override;
    int32_t UniqueID32(uint32_t inType, int16_t* outError) override;
    bool ActionRes(char** inHandle, int16_t inAction) override;
    char** GetResConnect(uint32_t inType, int32_t inID) override;
    void Close(bool inUpdate) override;

    // Passed to the cache unchanged.
    int32_t GetResID(uint32_t inType, const VString& inName) override;
    int16_t GetResName(uint32_t inType, int32_t inID, VString& outName) override;
    char** GetResNameList(uint32_t inType) override;
    std::vector<int32_t>* GetResIDList(uint32_t inType) override;
    int16_t GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs) override;
    int16_t GetResIDListGreaterStamp(uint32_t inType, uint32_t inStamp, std::vector<int32_t>& ioIDs) override;
    std::vector<uint32_t>* GetTypeList() override;
    bool WasPurgeable(char** inHandle) override;
    int16_t CompteTypes() override;
    uint32_t GetIndTyp(int16_t inIndex) override;
    char** GetResList() override;
    bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType) override;
    int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp) override;
    bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime) override;
    int32_t CountRes(uint32_t inType) override;
    bool FindID(uint32_t inType, int32_t inID) override;
    int32_t LibereRes(int32_t inWanted, int32_t inUnused) override;
    bool FindRes(char** inHandle) override;
    bool IsCrypted(char** inHandle) override;
    int16_t SetPurgeable(uint32_t inType, int32_t inID, bool inPurgeable) override;
    int16_t GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes) override;
    uint32_t GetDatabaseStamp() override;

    [[nodiscard]] int16_t _SynchronizeMap();
    [[nodiscard]] int16_t _RebuildCacheFile();
    [[nodiscard]] int16_t _FetchResourceFromServer(uint32_t inType, int32_t inID);
    void _RegisterCachedActionStamp(uint32_t inStamp);

private:
    // Asks the server for a free identifier of the type (both widths share
    // the request form); 0 with the error in outError when it fails.
    int32_t _RequestUniqueID(int16_t inRequest, uint32_t inType, int16_t* outError);
    [[nodiscard]] int16_t _Request(int16_t inRequest, const std::vector<uint8_t>& inBody,
                                   std::vector<uint8_t>& outReply);
    // Sends a change and reads the server's stamp that opens the reply.
    [[nodiscard]] int16_t _RequestStamp(int16_t inRequest, const std::vector<uint8_t>& inBody, uint32_t& outStamp);
    // Applies an accepted change to the cache under its lock and records the
    // change's stamp when the cache took it; 0 without a cache.
    template <class Change>
    [[nodiscard]] int16_t _ApplyStamped(uint32_t inStamp, Change&& inChange);
    // Puts the resource's bytes in the server's order; the caller's data stays.
    void _PutResourceBytes(VStream& ioBody, uint32_t inType, const void* inData, int32_t inSize, bool inConvert);
    [[nodiscard]] int16_t _SendAddRes(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                      const VResourceInfo& inInfo, bool inConvert, uint32_t& outStamp);

    CPseudoResDB8Z* fCache = nullptr;   // owned
    int16_t fFileID = 0;
    int16_t fAlternateFileID = 0;
    VUUID fUUID;
    std::set<uint32_t> fPending;
    VCriticalSection fCacheLock;
    IPseudoResServerLink* fLink;
};

}  // namespace ovak
