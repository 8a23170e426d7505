// The binary kind of the method catalogue: the "TP8Z" method list resource
// of a binary database, a packed array of 76-byte procedure records kept in
// a relocatable handle, answered through the catalogue interface and
// written back through its resource container. Also the conversion of the
// older 44-byte layout and the byte swapping of the resource.
// Thread rule: no lock of its own; edits start from a freshly reloaded
// resource (Reload) and are serialized by the project method list lock.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "database/VMethodList.h"

namespace ovak {

class CPseudoResContainer;

constexpr uint32_t kMethodListResourceType = FourCC("TP8Z");
constexpr uint32_t kMethodCodeResourceType = FourCC("CC8Z");

#pragma pack(push, 1)
// One procedure record of the list resource.
struct procrec {
    uint8_t nameLength;
    char name[31];
    int32_t id;
    int32_t modifPass;
    int32_t codePass;
    uint8_t invisible;
    uint8_t webService;
    uint8_t publishedWSDL;
    uint8_t actionAllowed;
    uint8_t trashed;
    uint8_t threadSafety;
    uint8_t exported;
    uint8_t sqlCallable;
    uint8_t remote;
    uint8_t restMode;
    int16_t restTable;
    uint8_t reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(procrec) == 76, "a procedure record is 76 bytes");

class VMethodInfo_resource : public VMethodInfo {
public:
    VMethodInfo_resource(VMethodList* inList, const procrec& inRecord);
    void GetName(VString& outName) const override;
    bool IsVisible(bool inIgnoreInvisibleFlag) const override;
    bool Is8ZActionAllowed() const override { return fRecord.actionAllowed != 0; }
    int32_t GetID() const override { return fRecord.id; }
    bool GetInvisibleFlag() const override { return fRecord.invisible != 0; }
    bool IsTrashed() const override { return fRecord.trashed != 0; }
    bool IsWebService() const override { return fRecord.webService != 0; }
    bool IsPublishedInWSDL() const override { return fRecord.publishedWSDL != 0; }
    bool IsExported() const override { return fRecord.exported != 0; }
    bool IsSQLCallable() const override { return fRecord.sqlCallable != 0; }
    bool IsRemote() const override { return fRecord.remote != 0; }
    uint8_t GetRESTMode() const override { return fRecord.restMode; }
    int16_t GetRESTTable() const override { return fRecord.restTable; }
    uint8_t GetThreadSafety() const override { return fRecord.threadSafety; }
    int32_t GetCodePass() const override { return fRecord.codePass; }
    int32_t GetModifPass() const override { return fRecord.modifPass; }
    // The user of the token (null: the current user) must belong to the
    // method's access group.
    bool IsAllowed(VSecurityToken* inToken = nullptr) const override;
    void GetLegacyInfo(procrec& outRecord) const { outRecord = fRecord; }

private:
    procrec fRecord;
};

// Writes the keys of an attributes object into a legacy record (only the
// keys present change it); 0, or an error with the record unchanged. The
// method commands own the conversion and install it at start-up.
using VLegacyAttributesConverter = int32_t (*)(const VJSONObject* inAttributes, V8ZDatabase* inDatabase,
                                               procrec& ioRecord, bool inWithGroups);

class VMethodList_resource : public VMethodList {
public:
    // The conversion AddMethod and SetMethodAttributes go through (null:
    // none, and both refuse).
    static void SetAttributesConverter(VLegacyAttributesConverter inConverter);

    // The editable list of a container's "TP8Z" resource; null when it is
    // missing or malformed. The handle stays the container's.
    static VMethodList_resource* LoadProjectMethodList(V8ZDatabase* inDatabase, CPseudoResContainer* inContainer,
                                                       int32_t inResourceID);
    // The list of the built-in dialog database from its version-6 resource
    // (copied, converted with format version 15), or an empty one; not
    // editable, no container.
    static VMethodList_resource* LoadDial8ZProjectMethodList(V8ZDatabase* inDatabase, char** inV6Resource);
    // An empty list resource: 84 bytes, mark -1, count 0.
    static char** CreateNewMethodListResourceHandle();
    // Converts 44-byte records in place (native byte order); 0 or the
    // memory error of the resize, which leaves the handle as it was.
    [[nodiscard]] static int16_t ConvertTabProcV6Resource(char** ioHandle, int16_t inFormatVersion, bool inSwap);
    static void ByteSwapResource(void* ioData, int32_t inSize, bool inFromOtherOrder);

    ~VMethodList_resource() override;

    VMethodInfo* RetainMethodInfo(int32_t inID) const override;
    VMethodInfo* RetainMethodInfo(const VString& inName) const override;
    int32_t GetMethodIDFromName(const VString& inName) const override;
    int32_t GetCount() const override;
    [[nodiscard]] bool Remove(int32_t inID, V8ZUserLock* inLock) override;
    bool GetMethodName(int32_t inID, VString& outName) const override;
    [[nodiscard]] bool SetMethodName(int32_t inID, const VString& inName, V8ZUserLock* inLock) override;
    // A new record named inName, then the attributes written into it (with
    // their groups), and SetMethodAttributes writes them into the stored
    // record; both through the installed converter, refused without one.
    [[nodiscard]] bool AddMethod(int32_t inID, const VString& inName, VJSONObject* inAttributes,
                                 V8ZUserLock* inLock) override;
    [[nodiscard]] bool SetMethodAttributes(int32_t inID, VJSONObject* inAttributes, V8ZUserLock* inLock) override;
    [[nodiscard]] bool SetMethodTrashed(int32_t inID, const VString& inName, bool inTrashed,
                                        V8ZUserLock* inLock) override;
    void GetCompilerMethods(std::vector<int32_t>& outIDs) const override;
    bool ApplyFlagsToAllMethodsStartingWith(int32_t inFlag, bool inValue, const VString& inPattern,
                                            std::vector<int32_t>* outIDs) override;
    bool Reload() override;
    bool HasAtLeastOneExportedMethod() const override;
    void GetRemoteMethods(std::vector<int32_t>& outIDs) const override;
    void GetRESTMethods(int16_t inTable, std::vector<VMethodInfo*>& outInfos) const override;
    bool ClearRESTForTable(int16_t inTable) override;
    void _Save() override;
    VMethodInfo* RetainNthMethodInfo(int32_t inN) const override;
    VMethodInfo* RetainExportedMethodInfo(int32_t& ioN) const override;

    [[nodiscard]] bool AddMethodWithLegacyInfo(int32_t inID, const procrec& inRecord, V8ZUserLock* inLock);
    // A method of that number under a name made free from inBase (an
    // orphan's code given a name again); the name given, empty on failure.
    VString AddMethodUnderFreeName(int32_t inID, const VString& inBase);
    [[nodiscard]] bool SetMethodLegacyInfo(int32_t inID, const procrec& inRecord, V8ZUserLock* inLock);
    void UpdateTrashedBits();

    // Repairs of the verify-and-repair tools (1-based positions). The size
    // of record n's code resource: 0 with it, -5 when it is missing, -1
    // (size 0) outside the list or without a store.
    int16_t GetMethodSizeByIndex(int32_t inN, int32_t& outSize) const;
    // A code resource of size 0 gets the one-comment repaired method.
    [[nodiscard]] bool RepairEmptyMethod(int32_t inN);
    // Record n gets a new code resource holding that method.
    [[nodiscard]] bool RepairMethod(int32_t inN, int32_t& outNewID);
    static constexpr const char* kRepairedMethodComment = "automatically repaired method";

    char** GetHandle() const { return fHandle; }

private:
    VMethodList_resource(V8ZDatabase* inDatabase, bool inEditable, CPseudoResContainer* inContainer, char** inHandle,
                         int32_t inResourceID);
    procrec* _Records() const;
    procrec* _Find(int32_t inID) const;   // through the identifier index
    int32_t _FindByNameUsingIndex(const VString& inName) const;   // 1-based, 0 for none
    void _ClearIndexes() const;
    bool _BeginEdition(V8ZUserLock* inLock);
    void _ClearCodeName(int32_t inID);
    static void _SetName(procrec& ioRecord, const VString& inName);
    static VString _GetName(const procrec& inRecord);

    CPseudoResContainer* fContainer;
    char** fHandle;
    int32_t fResourceID;
    uint32_t fResourceStamp = 0;
    mutable std::vector<int32_t> fNameIndex;          // record positions (0-based) sorted by name
    mutable const void* fCollationStamp = nullptr;    // the collator the name index was sorted with
    mutable std::map<int32_t, int32_t> fIDIndex;      // identifier -> 1-based position
};

}  // namespace ovak
