// The resource container of a database: typed, numbered data blocks (four-
// character type, 32-bit identifier) with a name, a modification time and a
// stamp. This base class holds the interface every store implements (the
// engine table store, the alternate file, a remote client's store); on its
// own it stores nothing (writes answer 0, reads answer nothing or -1).
#pragma once

#include <cstdint>
#include <vector>

#include "database/IDBResourceStore.h"
#include "platform/core/VBlob.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class VFile;
class VStream;
class CPseudoResManager;
class CPseudoCustResDb8Z;
class CPseudoResContainer;

// Result codes of the containers and of the manager.
enum : int16_t {
    kPseudoRes_OK = 0,
    kPseudoRes_Failed = -1,
    kPseudoRes_UnknownHandle = -3,
    kPseudoRes_NoCurrent = -4,
    kPseudoRes_NotFound = -5,
    kPseudoRes_NoData = -6,
    kPseudoRes_ReadOnly = -8,
    kPseudoRes_NoFreeID = -9,
    kPseudoRes_MemFull = -108,
};

// Kinds of change announced to listeners.
enum : int16_t {
    kResChange_Data = 1,
    kResChange_Renamed = 2,
    kResChange_Added = 3,
    kResChange_Removed = 4,
    kResChange_TypeRemoved = 5,
};

// Container kinds.
constexpr uint32_t kResKind_Database = 0x42415335;    // "BAS5"
constexpr uint32_t kResKind_Alternate = 0x416C4442;   // "AlDB"
constexpr uint32_t kResKind_LocalCache = 0x4C4F4338;  // "LOC8"
constexpr uint32_t kResType_Unknown = 0x3F3F3F3F;     // "????"

// Bits of the attribute word of a resource.
constexpr int32_t kResAttr_Purgeable = 0x4000 << 16;
constexpr int32_t kResAttr_WasPurgeable = 0x1000 << 16;
constexpr int32_t kResAttr_Crypted = 0x0800 << 16;

// What a writer hands to a store with new data: a name (may be null) and
// the time of the change.
struct VResourceInfo : public VObject {
    VResourceInfo() : VResourceInfo(true) {}
    VResourceInfo(const VString& inName, const VTime& inTime) : fName(inName), fModificationTime(inTime) {}
    // True: a null name and the current time; false: an empty name and the
    // default (null) time.
    explicit VResourceInfo(bool inNow);

    VString fName;
    VTime fModificationTime;

    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);

    // Seconds since 1904-01-01 00:00:00 (local time when inLocal) to a time.
    static void ConvertTimeStampToVTime(int32_t inSeconds, VTime& outTime, bool inLocal);
    static int32_t ConvertVTimeToTimeStamp(const VTime& inTime, int32_t& outSeconds);
    static int32_t GetModificationTimeAsTimeStamp(const VResourceInfo* inInfo);
};

// Key of the in-memory maps: type (unsigned), then ID (signed).
struct CMapKeyRes {
    uint32_t fType = 0;
    int32_t fID = 0;
    bool operator<(const CMapKeyRes& inOther) const
    {
        return fType != inOther.fType ? fType < inOther.fType : fID < inOther.fID;
    }
    bool operator==(const CMapKeyRes& inOther) const { return fType == inOther.fType && fID == inOther.fID; }
};

// One resource held in memory by a store: the handle callers receive.
struct CResEntry : public VObject {
    uint32_t fType = 0;
    int32_t fID = 0;
    char** fData = nullptr;
    bool fPurgeable = false;
    bool fWasPurgeable = false;
    bool fLoaded = false;

    // Copies the bytes into the entry's handle (resized, or allocated);
    // 0 or -108.
    [[nodiscard]] int16_t SetData(const void* inData, int32_t inLength);
    int32_t GetNewResAttrs() const
    {
        return (fPurgeable ? kResAttr_Purgeable : 0) | (fWasPurgeable ? kResAttr_WasPurgeable : 0);
    }
};

// Called for one resource with its data (ApplyToRes).
class IPseudoResFunctor {
public:
    virtual ~IPseudoResFunctor() = default;
    virtual void Do(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, const VBlob& inData) = 0;
};

// Chooses and rewrites the resources copied by Clone: false skips one. It
// may replace the handle (the caller frees the replacement), change the
// type written, and clear ioGoOn to stop the copy.
class IResourceFilter {
public:
    virtual ~IResourceFilter() = default;
    virtual bool Filter(uint32_t inType, int32_t inID, bool inCrypted, char**& ioHandle, uint32_t* ioTypeToWrite,
                        bool& ioGoOn) = 0;
};

// Converts a resource's data between big-endian storage and native order;
// answers 1 on success.
using PseudoResSwapProc = int32_t (*)(bool inToNative, uint32_t inType, int32_t inSize, void* ioData);

// Thread rule: a store locks its own state (its lock is always taken after
// the manager's); any task may call. The base keeps only its identity.
class CPseudoResContainer : public VObject, public IDBResourceStore {
public:
    CPseudoResContainer();
    CPseudoResContainer(VFile* inFile, bool inReadOnly, CPseudoResManager* inManager);
    ~CPseudoResContainer() override;
    CPseudoResContainer(const CPseudoResContainer&) = delete;
    CPseudoResContainer& operator=(const CPseudoResContainer&) = delete;

    // Operations, in the order of the interface. Errors are 16-bit codes.
    // Those the database uses are its store interface (IDBResourceStore.h).
    [[nodiscard]] int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                     const VResourceInfo* inInfo, uint32_t* outStamp, bool inChanged) override;
    [[nodiscard]] int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                       bool inChanged) override;
    virtual int32_t GetResID(uint32_t inType, const VString& inName);
    int32_t FindNamedID(uint32_t inType, const VString& inName) override { return GetResID(inType, inName); }
    [[nodiscard]] virtual int16_t GetResName(uint32_t inType, int32_t inID, VString& outName);
    [[nodiscard]] virtual int16_t SetResName(uint32_t inType, int32_t inID, const VString& inName);
    virtual char** GetResNameList(uint32_t inType);
    virtual std::vector<int32_t>* GetResIDList(uint32_t inType);
    [[nodiscard]] virtual int16_t GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs);
    [[nodiscard]] virtual int16_t GetResIDListGreaterStamp(uint32_t inType, uint32_t inStamp,
                                                           std::vector<int32_t>& ioIDs);
    virtual std::vector<uint32_t>* GetTypeList();
    virtual int32_t GetResSize(uint32_t inType, int32_t inID);
    virtual uint32_t GetIndTyp(int16_t inIndex);
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override;
    [[nodiscard]] int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob,
                                     bool* outNeedsByteSwap) override;
    void SwapToMachineOrder(uint32_t inType, void* ioData, int32_t inSize) override
    {
        (void)_SwapResource(true, inType, inSize, ioData);
    }
    virtual char** GetIndRes(uint32_t inType, int32_t inIndex);
    [[nodiscard]] virtual int16_t ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor);
    [[nodiscard]] int16_t RemoveResource(uint32_t inType, int32_t inID) override;
    [[nodiscard]] virtual int16_t RemoveResources(uint32_t inType);
    virtual bool WasPurgeable(char** inHandle);
    virtual int16_t CompteTypes();
    virtual char** GetResConnect(uint32_t inType, int32_t inID);
    virtual bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType);
    bool ReloadRes(char** inHandle) override;
    virtual char** GetResList();
    [[nodiscard]] int16_t WriteResource(char** inHandle) override;
    [[nodiscard]] virtual int16_t WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                                                    uint32_t* outStamp);
    bool FindID(uint32_t inType, int32_t inID) override;
    virtual int32_t LibereRes(int32_t inWanted, int32_t inUnused);
    // Closes and destroys the container (write back: save the bookkeeping).
    virtual void Close(bool inWriteBack);
    virtual bool FindRes(char** inHandle);
    virtual bool IsCrypted(char** inHandle);
    bool HLockRes(char** inHandle) { return ActionRes(inHandle, 1); }
    bool HUnlockRes(char** inHandle) { return ActionRes(inHandle, 2); }
    bool HPurgeRes(char** inHandle) { return ActionRes(inHandle, 3); }
    bool HUnpurgeRes(char** inHandle) { return ActionRes(inHandle, 4); }
    [[nodiscard]] virtual int16_t SetPurgeable(uint32_t inType, int32_t inID, bool inPurgeable);
    [[nodiscard]] virtual int16_t GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes);
    [[nodiscard]] int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp) override;
    virtual bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime);
    virtual int32_t CountRes(uint32_t inType);
    virtual int32_t CountRes();
    virtual int16_t UniqueID(uint32_t inType, int16_t* outError);
    int32_t UniqueID32(uint32_t inType, int16_t* outError) override;
    virtual bool RemoveAll();
    virtual uint32_t GetDatabaseStamp();
    virtual uint32_t CacheFileKind();
    bool ActionRes(char** inHandle, int16_t inAction) override;

    // Converts data read from (true) or sent to (false) big-endian storage
    // when inDoIt; 1 without touching the data otherwise.
    int32_t _SwapResource(bool inDoIt, uint32_t inType, int32_t inSize, void* ioData) const;
    int32_t _SwapResourceEnvoi(bool inDoIt, uint32_t inType, int32_t inSize, void* ioData) const;
    // Makes this container a copy of the source.
    [[nodiscard]] bool Clone(CPseudoResContainer* inSource, IResourceFilter* inFilter);

    VFile* GetFile() const { return fFile.Get(); }
    CPseudoResManager* GetManager() const { return fManager; }
    uint32_t GetKind() const { return fKind; }
    void SetKind(uint32_t inKind) { fKind = inKind; }
    bool IsReadOnly() const { return fReadOnly; }
    int16_t GetRegistryNumber() const { return fRegistryNumber; }
    // The alternate store opened for this container, owned (closed with it).
    CPseudoResContainer* GetAlternateStore() const { return fAlternate; }
    CPseudoResContainer* _GetNext() const { return fNext; }
    IDBResourceStore* GetNextStore() const override { return fNext; }
    // Its alternate store, where user forms live; null without one.
    IDBResourceStore* GetUserStore() const override { return fAlternate; }
    void _SetNext(CPseudoResContainer* inNext) { fNext = inNext; }
    void SetSwapProc(PseudoResSwapProc inProc) { fSwapProc = inProc; }
    PseudoResSwapProc GetSwapProc() const { return fSwapProc; }

    // The routine every new container starts with (no conversion rules are
    // installed yet: it leaves the data as it is).
    static void SetDefaultSwapProc(PseudoResSwapProc inProc);

protected:
    VRefPtr<VFile> fFile;
    CPseudoResManager* fManager = nullptr;
    uint32_t fKind = 0;
    CPseudoResContainer* fAlternate = nullptr;   // owned
    CPseudoResContainer* fNext = nullptr;
    bool fReadOnly = false;
    bool fFlag1 = false, fFlag2 = false, fFlag3 = false;
    int16_t fRegistryNumber = 0;
    PseudoResSwapProc fSwapProc = nullptr;
};

}  // namespace ovak
