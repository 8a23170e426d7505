// The list of forms of a table or of the project, as the structure mirror
// holds it: owned by the table proxy (the project list by the database) and
// deleted with it. Projects fill in the JSON lists behind these operations;
// the neutral answers of the base mean "no form". Binary databases keep each
// list as one "TF8Z" resource of fixed-size form records (VFormList_resource).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "database/rform.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class IDBResourceStore;
class IFile;
class V8ZDatabase;
class V8ZUserLock;
class VDB8ZTableProxy;
class VFormInfo;
class VFormList;
class VJSONObject;

// The descriptors that the lists hand out (VFormInfo) belong to the form
// model, above this layer: the model installs how they are made, kept and
// let go (InstallFormInfoProcs, forms/records), and reads the form keys the
// project lists need. Until it does, the lists hand out no descriptor.
// Thread rule: installed once at start-up; asked from any task.
struct VFormInfoProcs {
    // A new descriptor (count 1) of a record of a binary list.
    VFormInfo* (*fFromRecord)(const VFormList* inList, VDB8ZTableProxy* inTable, const rform& inRecord) = nullptr;
    // A new descriptor (count 1) of a project form loaded from its form
    // file; outFiles receives the files read for it (the form file first).
    // Null when the file does not load.
    VFormInfo* (*fFromFile)(const VFormList* inList, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFile* inFile,
                            const VString& inName, int32_t inID, bool inTrashed,
                            std::vector<VRefPtr<IFile>>& outFiles) = nullptr;
    void (*fRetain)(const VFormInfo* inInfo) = nullptr;
    void (*fRelease)(const VFormInfo* inInfo) = nullptr;
    int32_t (*fGetFormID)(const VFormInfo* inInfo) = nullptr;
    // The descriptor's table (null for a project form) and full name.
    VDB8ZTableProxy* (*fGetTable)(const VFormInfo* inInfo) = nullptr;
    void (*fGetName)(const VFormInfo* inInfo, VString& outName) = nullptr;
    // The destination code of a form's root object (0 none), and its
    // "destination" member written into an object (nothing for 0).
    int16_t (*fGetDestination)(const VJSONObject* inForm) = nullptr;
    void (*fSetDestination)(VJSONObject* ioObject, int16_t inDestination) = nullptr;
};
void SetFormInfoProcs(const VFormInfoProcs* inProcs);
// The installed procedures; null before the form model installs them.
const VFormInfoProcs* GetFormInfoProcs();
// Lets a descriptor go through the installed procedures (null is ignored).
void ReleaseFormInfo(const VFormInfo* inInfo);

// A light entry of a form list, for pickers: the form's name, number and
// kind (formKind for resource lists, the destination for project lists).
class VFormInfoMinimal : public VObject {
public:
    VFormInfoMinimal() = default;
    VFormInfoMinimal(const VString& inName, int32_t inID, int16_t inKind) : fName(inName), fID(inID), fKind(inKind) {}
    VString fName;
    int32_t fID = 0;
    int16_t fKind = 0;
};

// Flags of GetFormInfos: trashed forms too; only forms the current user may
// use (resource lists); only forms shared with a host database.
constexpr uint32_t kFormInfos_WithTrashed = 1;
constexpr uint32_t kFormInfos_Allowed = 2;
constexpr uint32_t kFormInfos_SharedOnly = 4;

// Thread rule: read by any process; changed under its own edit lock.
class VFormList : public VObject {
public:
    ~VFormList() override = default;
    virtual V8ZDatabase* GetDatabase() const { return nullptr; }
    // A new descriptor of the form (count 1, released by the caller), or
    // null when there is no such form or its descriptor cannot be built.
    virtual VFormInfo* RetainFormInfo(int32_t inID) const { return nullptr; }
    virtual VFormInfo* RetainFormInfo(const VString& inName) const { return nullptr; }
    // Trashed forms included.
    virtual int32_t GetCount() const { return 0; }
    [[nodiscard]] virtual bool SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock) { return false; }
    [[nodiscard]] virtual bool SetFormTrashed(int32_t inID, const VString& inName, bool inTrashed, V8ZUserLock* inLock)
    {
        return false;
    }
    virtual bool IsFormTrashed(int32_t inID) const { return false; }
    // The descriptor of the form at *ioPosition (0-based, list order), which
    // then moves past it; null at the end.
    virtual VFormInfo* IterateNext(int32_t* ioPosition) const { return nullptr; }
    // The identifier of the form of that name, 0 when none.
    virtual int32_t GetFormIDFromName(const VString& inName) const { return 0; }
    // The name of the form with that identifier; false when none.
    virtual bool GetFormNameFromID(int32_t inID, VString& outName) const
    {
        outName.Clear();
        return false;
    }
    virtual bool FormExists(const VString& inName) const { return GetFormIDFromName(inName) != 0; }
    // Appends one entry per form in list order, filtered by the
    // kFormInfos_* flags. Numbers are the lists' own (resource numbers,
    // or a project's process-wide identifiers): walk the forms this way,
    // never by counting numbers up. The base serves a list numbered 1 to n
    // without trash, kinds or shared forms.
    virtual void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t inFlags) const
    {
        if ((inFlags & kFormInfos_SharedOnly) != 0)
            return;
        VString name;
        for (int32_t id = 1; GetFormNameFromID(id, name); ++id)
            outInfos.emplace_back(name, id, int16_t(0));
    }
};

// Walks a snapshot of a list's entries, taken at construction with
// GetFormInfos(inFlags); a null list gives an empty walk.
// Thread rule: one task walks it.
class VFormListIterator {
public:
    VFormListIterator(const VFormList* inList, uint32_t inFlags);
    // The list of inTable in the table's own database, else the project
    // list of inDatabase.
    VFormListIterator(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, uint32_t inFlags);

    bool IsValid() const { return fPosition < fInfos.size(); }
    const VFormInfoMinimal& operator*() const { return fInfos[fPosition]; }
    const VFormInfoMinimal* operator->() const { return &fInfos[fPosition]; }
    VFormListIterator& operator++()
    {
        ++fPosition;
        return *this;
    }
    const VFormList* GetFormList() const { return fList; }

private:
    const VFormList* fList;
    std::vector<VFormInfoMinimal> fInfos;
    size_t fPosition = 0;
};

// Walks the descriptors of a list (IterateNext from position 0); the walk
// ends when the current descriptor is null. The iterator holds the current
// descriptor and lets it go when it moves on or ends.
// Thread rule: one task walks it.
class VFormInfoIterator {
public:
    explicit VFormInfoIterator(const VFormList* inList);
    // The application database's list of inTable, or its project list for
    // a null table.
    explicit VFormInfoIterator(VDB8ZTableProxy* inTable);
    ~VFormInfoIterator();
    VFormInfoIterator(const VFormInfoIterator&) = delete;
    VFormInfoIterator& operator=(const VFormInfoIterator&) = delete;

    bool IsValid() const { return fCurrent != nullptr; }
    VFormInfo* Get() const { return fCurrent; }
    VFormInfoIterator& operator++();

private:
    const VFormList* fList;
    VFormInfo* fCurrent = nullptr;   // retained
    int32_t fNext = 0;
};

constexpr uint32_t kFormListResourceType = FourCC("TF8Z");
constexpr uint32_t kFormResourceTypeFO8Z = FourCC("FO8Z");

// The form list of a binary database: a block of a 12-byte header (count,
// 1-based default input and default output positions, int32 each) then
// count records, kept as a resource of the database's first store. A list
// without store (a new table before the opening gives it its list) lives in
// memory, has number 0 and refuses every change.
// Thread rule: readers read the block in place; each change takes the list's
// design lock (AcquireFormList) and writes the block back before releasing it.
class VFormList_resource : public VFormList {
public:
    static constexpr int32_t kHeaderSize = 12;
    static constexpr int32_t kRecordSize = int32_t(sizeof(rform));
    static constexpr int32_t kNewBlockSize = kHeaderSize + kRecordSize;   // room for one record

    // An empty list in memory, for a table whose list is not loaded yet.
    VFormList_resource();
    ~VFormList_resource() override;

    // The list stored as resource inID (null for 0, a missing resource or
    // a block whose count does not fit it).
    static VFormList_resource* LoadTableFormList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inID);
    static VFormList_resource* LoadProjectFormList(V8ZDatabase* inDatabase, int32_t inID);
    // A new empty list under the next free number of the database's first
    // store, written at once; null when it cannot be added.
    static VFormList_resource* CreateNewTableFormList(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
    static VFormList_resource* CreateNewProjectFormList(V8ZDatabase* inDatabase);
    // The project list of the built-in dialogs database over a block it
    // already holds in memory, which the list takes over: no store, number
    // 0, so it reads but never changes. Null (the block left to the caller)
    // for a null block or one whose count does not fit it.
    static VFormList_resource* LoadDial8ZProjectFormList(V8ZDatabase* inDatabase, char** inBlock);
    // Converts a block that comes in (or goes out) in the other byte order;
    // the print record of each record goes through inSwapPrintRecord (the
    // print layer's, installed with the byte order; null: left as stored).
    static void ByteSwapResource(void* ioData, int32_t inSize, bool inIncoming,
                                 void (*inSwapPrintRecord)(uint8_t* ioRecord, bool inIncoming));
    // The same for a block of the version-6 layout (ConvertTabFormV6Resource
    // reads it): a header of three 16-bit values, records of 270 bytes.
    static void ByteSwapV6Resource(void* ioData, int32_t inSize, bool inIncoming,
                                   void (*inSwapPrintRecord)(uint8_t* ioRecord, bool inIncoming));

    // A stored access group as a group identifier: legacy group numbers
    // (not 0, at most 15000 either way) move by 15000 away from 0; 0 and
    // identifiers beyond are kept.
    static int32_t AccessGroupID(int32_t inStoredGroup);

    // The legacy name of a record (at most 31 characters).
    static VString GetLegacyName(const rform& inRecord);
    static void SetLegacyName(rform& ioRecord, const VString& inName);
    // The first legacy name of inBase, inBase_1, inBase_2 ... (each cut as a
    // legacy name is) that inTaken does not know.
    static VString FirstFreeLegacyName(const VString& inBase, const std::function<bool(const VString&)>& inTaken);

    // Reads the block again from its store (another user changed it); false
    // for a list without store, a store that cannot read it again, or a
    // block read that does not hold its count.
    [[nodiscard]] bool Reload();

    int32_t GetResourceID() const { return fResourceID; }
    IDBResourceStore* GetContainer() const { return fContainer; }
    VDB8ZTableProxy* GetTable() const { return fTable; }
    V8ZDatabase* GetDatabase() const override { return fDatabase; }
    int32_t GetCount() const override;
    // Moves with every change written back and every reload, so that what
    // is read from the list can be kept until it moves.
    uint32_t GetChangeStamp() const { return fChangeStamp; }
    // 1-based positions; null, 0, an empty name or false outside 1 to the
    // count.
    VFormInfo* RetainNthFormInfo(int32_t inPosition) const;
    int32_t GetNthFormID(int32_t inPosition) const;
    VString GetNthFormName(int32_t inPosition) const;
    [[nodiscard]] bool GetNthLegacyInfo(int32_t inPosition, rform& outRecord) const;

    VFormInfo* RetainFormInfo(int32_t inID) const override;
    VFormInfo* RetainFormInfo(const VString& inName) const override;
    VFormInfo* IterateNext(int32_t* ioPosition) const override;
    // The first form whose name matches inName under the collator's like
    // comparison ("@" a wildcard), diacritics ignored.
    int32_t GetFormIDFromName(const VString& inName) const override;
    bool GetFormNameFromID(int32_t inID, VString& outName) const override;
    bool IsFormTrashed(int32_t inID) const override;
    // With kFormInfos_Allowed, only the forms whose use group (brought to a
    // group identifier as descriptors bring it) lets the current user in.
    void GetFormInfos(std::vector<VFormInfoMinimal>& outInfos, uint32_t inFlags) const override;

    virtual int32_t GetDefaultInputFormID() const;
    virtual int32_t GetDefaultOutputFormID() const;
    // Stores the positions of the given forms (null: unchanged; −1 for a
    // form not in the list) and writes the list; false when it cannot be
    // locked.
    [[nodiscard]] virtual bool SetDefaultForms(const int32_t* inOutput, const int32_t* inInput);

    [[nodiscard]] bool SetFormName(int32_t inID, const VString& inName, V8ZUserLock* inLock) override;
    // A form of a binary database is in the trash when its name begins with
    // "(": stores the name the caller gives (the trash name or the restored
    // one; the flag is not used) and sets the trashed bits from the names.
    [[nodiscard]] bool SetFormTrashed(int32_t inID, const VString& inName, bool inTrashed,
                                      V8ZUserLock* inLock) override;
    // Change the record of the form *ioInfo describes: its method number,
    // or its edition (inEdition) or use access group. On success *ioInfo is
    // released and replaced by a descriptor of the changed record.
    [[nodiscard]] bool SetFormMethodID(const VFormInfo** ioInfo, int32_t inMethodID, V8ZUserLock* inLock);
    [[nodiscard]] bool SetFormAccess(const VFormInfo** ioInfo, int16_t inGroup, bool inEdition);
    // Replaces the record of form inID by ioRecord, keeping the stored name
    // and method number; the stored name is copied into ioRecord as well.
    [[nodiscard]] bool SetFormLegacyInfo(int32_t inID, rform& ioRecord, V8ZUserLock* inLock);
    // The trashed bit of every record from the first character of its name.
    [[nodiscard]] bool UpdateTrashedBits();
    // Appends the records of inOther (this list keeps its default forms) and
    // leaves inOther with an empty block of its own, detached from its store,
    // with number 0: it can no longer be locked. False when either list
    // cannot be locked or this block cannot grow; nothing changes then.
    [[nodiscard]] bool CombineWithAndDetach(VFormList_resource* inOther);
    // Converts a version-6 list block (int16 count, default input and output
    // positions, then 270-byte records) in place, with the two version bytes
    // of the structure being converted. 0, the resize's error (the handle
    // keeps the old data), or kV6BlockDamaged for a block whose count claims
    // more records than it holds.
    static constexpr int16_t kV6BlockDamaged = -50;
    [[nodiscard]] static int16_t ConvertTabFormV6Resource(char** ioHandle, uint8_t inVersion, uint8_t inSubVersion);
    // Appends the record with its number set to inID, as the default output
    // or input form when asked, and writes the list once; false, the list
    // unchanged, when it cannot be locked or grown or the store refuses it.
    [[nodiscard]] bool AddFormWithLegacyInfo(int32_t inID, const rform& inRecord, V8ZUserLock* inLock,
                                             bool inDefaultOutput = false, bool inDefaultInput = false);
    [[nodiscard]] bool Remove(int32_t inID, V8ZUserLock* inLock);
    // inName followed by 1 to 998, the first that no form of the list has;
    // empty when all are taken or inName is empty.
    VString MakeUniqueName(const VString& inName) const;

    // Repairs of the verify-and-repair tools (1-based positions).
    [[nodiscard]] bool Repair_SetNthFormName(int32_t inPosition, const VString& inName);
    [[nodiscard]] bool Repair_SetNthFormResourceID(int32_t inPosition, int32_t inID);
    [[nodiscard]] bool Repair_SetNthFormMethodID(int32_t inPosition, int32_t inMethodID);
    // The list gets a copy of its block under a new number (outID); false
    // when the copy cannot be added, the list then keeps its block.
    [[nodiscard]] bool Repair_DuplicatTF8ZWithNewID(int32_t& outID);
    // Several lists may claim form 1 after old conversions: the first keeps
    // it. inClaimed tells whether an earlier list claimed it; the answer is
    // whether form 1 is claimed after this list.
    bool RepairMultipleRefToFO8ZIdOne(bool inClaimed);

private:
    VFormList_resource(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IDBResourceStore* inContainer,
                       char** inHandle, int32_t inResourceID);
    static VFormList_resource* _Load(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inID);
    static VFormList_resource* _CreateNew(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable);
    rform* _Records() const;
    rform* _Nth(int32_t inPosition) const;   // 1-based, null outside
    rform* _Find(int32_t inID) const;
    VFormInfo* _Describe(const rform* inRecord) const;
    // The new descriptor of the form *ioInfo describes, in place of it.
    bool _Redescribe(const VFormInfo** ioInfo) const;
    int32_t _PositionOf(int32_t inID) const;   // 1-based, −1 when none
    int32_t _Header(int32_t inIndex) const;
    void _SetHeader(int32_t inIndex, int32_t inValue);
    [[nodiscard]] bool _Lock(V8ZUserLock* inLock, V8ZUserLock** outLock);
    void _SetTrashedBits();

public:
    void _WriteBack();   // writes the block through its store (the legacy error code keeps the result)

private:
    V8ZDatabase* fDatabase = nullptr;
    VDB8ZTableProxy* fTable = nullptr;
    IDBResourceStore* fContainer = nullptr;   // null: the list owns its block
    char** fHandle = nullptr;
    int32_t fResourceID = 0;
    uint32_t fChangeStamp = 0;
};

}  // namespace ovak
