// The engine table store: pseudo-resources as records of the table
// "Resources" of an engine base, with a memory map of the handles it hands
// out, a database stamp that numbers every change, a bounded log of
// deletions and a list of opening markers (two bookkeeping records of the
// same table), the client-cache operations and the XML export and import.
#pragma once

#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/core/VCriticalSection.h"
#include "resources/CPseudoResContainer.h"
#include "resources/detail/ResXML.h"

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZTable;
class CDB8ZIndex;
class CDB8ZRecord;
class CDB8ZSelection;
class VFolder;
class CPseudoCustResDb8Z;

// Fields of the "Resources" table.
enum : int16_t {
    kResField_Type = 1,
    kResField_ID = 2,
    kResField_Data = 3,
    kResField_LittleEndian = 4,
    kResField_Stamp = 5,
    kResField_Options = 6,
    kResField_Name = 7,
    kResField_Attributes = 8,
    kResField_ModificationTime = 9,
};

// Bounds of the bookkeeping records.
constexpr size_t kResMaxDeletions = 2000;
constexpr size_t kResMaxMarkers = 20;

struct DeleteResourceSpec {
    uint32_t fType;
    int32_t fID;
    uint32_t fStamp;
};

class V8ZServerUser;

// Thread rule: every operation takes the store's re-entrant lock for its
// whole length, engine calls included; notifications go out after it is
// released. The manager's lock, when held, is taken first.
class CPseudoResDB8Z : public CPseudoResContainer {
public:
    CPseudoResDB8Z(VFile* inFile, bool inReadOnly, CPseudoResManager* inManager, CDB8ZBase* inStructureBase,
                   bool inCache);
    ~CPseudoResDB8Z() override;

    // Opens the store: 0, or -1 when it has no table or context.
    [[nodiscard]] virtual int16_t Init(bool inAddToChain, bool inCreateIndexes, bool inOption);
    // Creates a new base for the store's file; true when usable.
    [[nodiscard]] virtual bool Create(uint32_t inType, uint32_t inCreator, bool inCreateIndexes, bool inOption);

    // Added operations.
    virtual int32_t UniqueID32_TwoTypes(uint32_t inTypeA, uint32_t inTypeB, int16_t* outError);
    [[nodiscard]] virtual int16_t AddResDataNoNotify(V8ZServerUser* inUser, const void* inData, int32_t inSize,
                                                     char** inHandle, uint32_t inType, int32_t inID,
                                                     const VResourceInfo* inInfo, uint32_t* outStamp, bool inFlag);

    // Container operations.
    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                       uint32_t* outStamp, bool inChanged) override;
    int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                         bool inChanged) override;
    int32_t GetResID(uint32_t inType, const VString& inName) override;
    int16_t GetResName(uint32_t inType, int32_t inID, VString& outName) override;
    int16_t SetResName(uint32_t inType, int32_t inID, const VString& inName) override;
    char** GetResNameList(uint32_t inType) override;
    std::vector<int32_t>* GetResIDList(uint32_t inType) override;
    int16_t GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs) override;
    int16_t GetResIDListGreaterStamp(uint32_t inType, uint32_t inStamp, std::vector<int32_t>& ioIDs) override;
    std::vector<uint32_t>* GetTypeList() override;
    int32_t GetResSize(uint32_t inType, int32_t inID) override;
    uint32_t GetIndTyp(int16_t inIndex) override;
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override;
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob, bool* outNeedsByteSwap) override;
    char** GetIndRes(uint32_t inType, int32_t inIndex) override;
    int16_t ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor) override;
    int16_t RemoveResource(uint32_t inType, int32_t inID) override;
    int16_t RemoveResources(uint32_t inType) override;
    bool WasPurgeable(char** inHandle) override;
    int16_t CompteTypes() override;
    char** GetResConnect(uint32_t inType, int32_t inID) override;
    bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType) override;
    bool ReloadRes(char** inHandle) override;
    char** GetResList() override;
    int16_t WriteResource(char** inHandle) override;
    int16_t WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                              uint32_t* outStamp) override;
    bool FindID(uint32_t inType, int32_t inID) override;
    int32_t LibereRes(int32_t inWanted, int32_t inUnused) override;
    void Close(bool inWriteBack) override;
    bool FindRes(char** inHandle) override;
    bool IsCrypted(char** inHandle) override;
    int16_t SetPurgeable(uint32_t inType, int32_t inID, bool inPurgeable) override;
    int16_t GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes) override;
    int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp) override;
    bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime) override;
    int32_t CountRes(uint32_t inType) override;
    int32_t CountRes() override;
    int16_t UniqueID(uint32_t inType, int16_t* outError) override;
    int32_t UniqueID32(uint32_t inType, int16_t* outError) override;
    bool RemoveAll() override;
    uint32_t GetDatabaseStamp() override;
    bool ActionRes(char** inHandle, int16_t inAction) override;

    // Stamps and markers.
    void UpdateCacheStamp(uint32_t inStamp);
    uint64_t ReadCacheFileMarker();
    void WriteCacheFileMarker(uint64_t inMarker);

    // Variants with stamps, without notification (server side and wrappers).
    [[nodiscard]] int16_t SetResNameAndGetStamp(uint32_t inType, int32_t inID, const VString& inName,
                                                uint32_t* outStamp);
    [[nodiscard]] int16_t SetResNameAndGetStampNoNotify(V8ZServerUser* inUser, uint32_t inType, int32_t inID,
                                                        const VString& inName, uint32_t* outStamp);
    [[nodiscard]] int16_t WriteResourceDataAndGetInfo(uint32_t inType, int32_t inID, const void* inData,
                                                      uint64_t inSize, uint32_t* outOldStamp, uint32_t* outNewStamp,
                                                      VResourceInfo* ioInfo);
    [[nodiscard]] int16_t WriteResourceDataAndGetInfoNoNotify(V8ZServerUser* inUser, uint32_t inType, int32_t inID,
                                                              const void* inData, uint64_t inSize,
                                                              uint32_t* outOldStamp, uint32_t* outNewStamp,
                                                              VTime* outTime, VString* outName);
    [[nodiscard]] int16_t RemoveResourceAndGetStampNoNotify(V8ZServerUser* inUser, uint32_t inType, int32_t inID,
                                                            uint32_t* outStamp);
    [[nodiscard]] int16_t RemoveResourcesAndGetStampNoNotify(V8ZServerUser* inUser, uint32_t inType,
                                                             uint32_t* outStamp);
    [[nodiscard]] int16_t GetIndResID(uint32_t inType, int32_t inIndex, int32_t& outID);
    bool GetNewResAttrs(char** inHandle, int32_t& outAttributes);
    int16_t SwapToNative(uint32_t inType, void* ioData, int32_t inSize, bool inLittleEndian);
    // Repairs duplicate (type, ID) records: the most recent keeps its ID;
    // the others get new IDs (types in the set) or are deleted.
    void CheckDuplicateResources(const std::set<uint32_t>& inRenumberTypes,
                                 std::vector<std::pair<uint32_t, int32_t>>& outDuplicates);

    // Client cache (the stamps are the server's).
    [[nodiscard]] int16_t AddCachedResourceHandle(char** inHandle, uint32_t inType, int32_t inID,
                                                  const VResourceInfo* inInfo, uint32_t inStamp);
    [[nodiscard]] int16_t AddCachedResourceData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                                const VResourceInfo* inInfo, uint32_t inStamp);
    [[nodiscard]] int16_t AddCachedResourceNoData(uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                                                  uint32_t inStamp);
    [[nodiscard]] int16_t NullifyCachedResourceData(uint32_t inType, int32_t inID, const VTime& inTime,
                                                    uint32_t inStamp);
    [[nodiscard]] int16_t WriteCachedResource(const void* inData, int32_t inSize, uint32_t inType, int32_t inID,
                                              uint32_t inStamp, const VTime& inTime, const VString& inName);
    [[nodiscard]] int16_t RemoveCachedResource(uint32_t inType, int32_t inID, bool inDispose);
    [[nodiscard]] int16_t RemoveCachedResources(uint32_t inType, bool inDispose);
    [[nodiscard]] int16_t SetCachedResourceName(uint32_t inType, int32_t inID, const VString& inName,
                                                uint32_t inStamp);

    // XML export of every record into a folder, and its import.
    [[nodiscard]] bool Export(const VFolder& inFolder);
    [[nodiscard]] bool Import(VFile* inFile);
    // What the last import met: records, missing and extra side files.
    const resdetail::ImportReport& GetLastImportReport() const { return fLastImport; }

    // The alternate file beside the structure ("8ZA"), made on demand.
    CPseudoCustResDb8Z* OpenCustFile(uint32_t inType, uint32_t inCreator);

    // Inspection.
    CDB8ZBase* GetDB8ZBase() const { return fBase.Get(); }
    bool HasBase() const { return fBase.Get() != nullptr; }
    bool IsCache() const { return fCache; }
    uint32_t GetDeletionsHorizon() const { return fHorizon; }
    const std::deque<DeleteResourceSpec>& GetDeletions() const { return fDeletions; }
    const std::vector<uint64_t>& GetMarkers() const { return fMarkers; }
    bool StampWasRecomputed() const { return fStampRecomputed; }
    bool HasKeyIndex() const { return fKeyIndex.Get() != nullptr; }

    // The modes of _AddResource.
    enum { kAdd_WriteData = 0, kAdd_NoData = 1, kAdd_KeepData = 2 };
    [[nodiscard]] int16_t _AddResource(uint32_t inType, int32_t inID, int inMode, const void* inData, int32_t inSize,
                                       const VResourceInfo* inInfo, uint32_t inStamp);

    // Where the store's records live: the file's own path for a store over
    // its own base; "<structure>-resources" beside a caller's structure.
    static VString ResourceBasePathOf(const VString& inStructurePath);
    static VString DataPathOf(const VString& inResourceBasePath);

protected:
    bool _CreateIndexes();
    int32_t _GetRecordID(uint32_t inType, int32_t inID);
    CDB8ZRecord* _LoadRecord(uint32_t inType, int32_t inID, bool inReadOnly);
    bool _SaveRecord(CDB8ZRecord* inRecord);
    // One test of a selection: a field of the resources table, a comparison
    // and the value compared with (the caller's, alive for the call).
    struct SelectionCriterion {
        int16_t fField;
        int16_t fComparison;
        const VValueSingle* fValue;
    };
    // The records that pass the criteria joined by inConjunction, as a
    // retained selection; null when the store has no table or the query fails.
    CDB8ZSelection* _Select(std::initializer_list<SelectionCriterion> inCriteria, int16_t inConjunction);
    CDB8ZSelection* _BuildSelection(uint32_t inType);
    CDB8ZSelection* _BuildSelection(uint32_t inType, const VString& inName);
    CDB8ZSelection* _BuildSelection(uint32_t inType, int32_t inID);
    CDB8ZSelection* _BuildSelectionTwoTypes(uint32_t inTypeA, uint32_t inTypeB);
    CDB8ZSelection* _BuildSelectionGreaterStamp(const uint32_t* inStamp, const uint32_t* inType);
    CDB8ZSelection* _SortByID(CDB8ZSelection* inSelection);
    void _RegisterDeletion(const DeleteResourceSpec& inSpec);
    void _ReadAndRemoveDeletionsResource(bool inRecomputed);
    void _WriteDeletionsResource();
    void _ReadAndUpdateMarkersResource();
    void _ReadMarkersResource();
    void _WriteDatabaseStamp();
    uint32_t _GetMaxResourceStamp();
    bool _OpenOwnBase(bool inCreate);
    bool _FindTable();

    int16_t _CreateEntry(uint32_t inType, int32_t inID, char** inHandle);
    void _SetHandleInMap(char** inHandle, uint32_t inType, int32_t inID);
    void _SetDataInMap(const void* inData, int32_t inSize, uint32_t inType, int32_t inID);
    void _InvalidateDataInMap(uint32_t inType, int32_t inID);
    void _InvalidateDataInMap(uint32_t inType);
    void _DisposeDataInMap(uint32_t inType, int32_t inID);
    void _DisposeDataInMap(uint32_t inType);
    char** _GetResFromMap(uint32_t inType, int32_t inID);
    CResEntry* _FindEntry(char** inHandle);
    int16_t UpdateHandleFromBlobField(CDB8ZRecord* inRecord, char**& ioHandle);
    int16_t _LoadResInMap(CDB8ZRecord* inRecord);
    void _ModifForKind(uint32_t inType, bool inDropTypes);

    VRefPtr<CDB8ZBase> fStructureBase;
    VRefPtr<CDB8ZBase> fBase;   // the base holding the table (own or companion)
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZIndex> fKeyIndex;
    bool fCache;
    VRefPtr<CDB8ZBaseContext> fContext;
    VString fResPath;
    mutable VCriticalSection fLock;
    std::map<CMapKeyRes, CResEntry> fMap;
    uint32_t fStamp = 0;
    std::unique_ptr<std::vector<uint32_t>> fTypeCache;
    std::unique_ptr<std::vector<int32_t>> fIDCache;
    uint32_t fIDCacheType = 0;
    std::deque<DeleteResourceSpec> fDeletions;
    uint32_t fHorizon = 0;
    std::vector<uint64_t> fMarkers;
    std::map<uint32_t, std::unique_ptr<std::set<int32_t>>> fReserved;
    bool fStampRecomputed = false;
    resdetail::ImportReport fLastImport;
};

// The alternate file beside a structure: a table store whose file is made
// by its first write; without a file every read answers that nothing is
// there. Never on the manager's chain.
class CPseudoCustResDb8Z : public CPseudoResDB8Z {
public:
    CPseudoCustResDb8Z(VFile* inFile, bool inReadOnly, uint32_t inType, uint32_t inCreator,
                       CPseudoResManager* inManager);

    int16_t Init(bool inAddToChain, bool inCreateIndexes, bool inOption) override;
    virtual bool CreateOnWrite();
    virtual bool FileExists();
    uint32_t CacheFileKind() override { return 0x42415341; }   // "BASA"

    int16_t AddResData(const void* inData, int32_t inSize, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                       uint32_t* outStamp, bool inChanged) override;
    int16_t AddResHandle(char** inHandle, uint32_t inType, int32_t inID, const VResourceInfo* inInfo,
                         bool inChanged) override;
    int16_t AddResDataNoNotify(V8ZServerUser* inUser, const void* inData, int32_t inSize, char** inHandle,
                               uint32_t inType, int32_t inID, const VResourceInfo* inInfo, uint32_t* outStamp,
                               bool inFlag) override;
    int16_t WriteResource(char** inHandle) override;
    int16_t WriteResourceData(uint32_t inType, int32_t inID, const void* inData, uint64_t inSize,
                              uint32_t* outStamp) override;
    int16_t GetResName(uint32_t inType, int32_t inID, VString& outName) override;
    int16_t SetResName(uint32_t inType, int32_t inID, const VString& inName) override;
    int16_t GetResIDList(uint32_t inType, std::vector<int32_t>& ioIDs) override;
    int16_t GetResBlob(uint32_t inType, int32_t inID, bool inOption, VBlob& ioBlob, bool* outNeedsByteSwap) override;
    int16_t ApplyToRes(uint32_t inType, int32_t inID, IPseudoResFunctor& inFunctor) override;
    int16_t GetResStamp(uint32_t inType, int32_t inID, uint32_t& outStamp) override;
    int32_t GetResSize(uint32_t inType, int32_t inID) override;
    int16_t CompteTypes() override;
    int32_t CountRes() override;
    int32_t CountRes(uint32_t inType) override;
    int16_t GetIndResAttributes(uint32_t inType, int32_t inIndex, int32_t* outAttributes) override;
    int16_t RemoveResource(uint32_t inType, int32_t inID) override;
    char** GetResNameList(uint32_t inType) override;
    std::vector<int32_t>* GetResIDList(uint32_t inType) override;
    std::vector<uint32_t>* GetTypeList() override;
    char** GetIndRes(uint32_t inType, int32_t inIndex) override;
    char** GetResList() override;
    char** GetResConnect(uint32_t inType, int32_t inID) override;
    char** GetRes(uint32_t inType, int32_t inID, int16_t* outError) override;
    uint32_t GetIndTyp(int16_t inIndex) override;
    bool WasPurgeable(char** inHandle) override;
    bool GetResInfo(char** inHandle, int32_t* outID, uint32_t* outType) override;
    bool ReloadRes(char** inHandle) override;
    bool FindID(uint32_t inType, int32_t inID) override;
    bool FindRes(char** inHandle) override;
    bool IsCrypted(char** inHandle) override;
    bool ActionRes(char** inHandle, int16_t inAction) override;
    bool GetResModificationTime(uint32_t inType, int32_t inID, VTime& outTime) override;
    int16_t UniqueID(uint32_t inType, int16_t* outError) override;
    int32_t UniqueID32(uint32_t inType, int16_t* outError) override;
    int32_t UniqueID32_TwoTypes(uint32_t inTypeA, uint32_t inTypeB, int16_t* outError) override;

private:
    uint32_t fFileType = 0x42415341;   // "BASA"
    uint32_t fCreator;
};

}  // namespace ovak
