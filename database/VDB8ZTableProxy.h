// Table proxies: the application's mirror of one engine table. A proxy keeps
// the engine table and its fields retained, caches the language kind of
// every field number, the trigger flags and the visibility of the table, and
// answers the per-field questions without the caller touching engine
// objects. Proxies live as long as their database: a deleted field keeps its
// record (kind 5), a deleted table keeps its proxy (no engine table). A
// subtable proxy mirrors a converted subtable under its master's field.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

struct champoper;

namespace ovak {

class CDB8ZBaseContext;
class CDB8ZField;
class CDB8ZSet;
class CDB8ZTable;
class V8ZDatabase;
class VCriticalSection;
class VFormList;

using VDB8ZReleaseList = std::vector<VRefPtr<IRefCountable>>;

// Thread rule: shared by every process of the application. The operations
// that read or replace field records while the engine may change them hold
// the owning database's critical section; the per-field static queries read
// the records without it. Synchronisation is done by the database only.
class VDB8ZTableProxy : public VObject {
public:
    // The record of one field number.
    struct critere {
        uint8_t kind = 0;                          // language kind; 5 without field
        CDB8ZField* field = nullptr;               // one reference; null when deleted
        VDB8ZTableProxy* subTable = nullptr;       // owned, for a subtable field
        int32_t stamp = 0;                         // engine stamp at the last refresh
    };

    VDB8ZTableProxy(V8ZDatabase* inDatabase, CDB8ZTable* inTable);
    VDB8ZTableProxy(VDB8ZTableProxy* inMaster, VDB8ZTableProxy* inSource);
    ~VDB8ZTableProxy() override;
    VDB8ZTableProxy(const VDB8ZTableProxy&) = delete;
    VDB8ZTableProxy& operator=(const VDB8ZTableProxy&) = delete;

    // Subtable proxies.
    VDB8ZTableProxy* _CreateSubTableProxy(VDB8ZTableProxy* inMaster);
    [[nodiscard]] bool BuildSubTableProxies(V8ZDatabase* inDatabase);

    // Synchronisation with the engine table (by the database).
    void SynchronizeFromDB8ZTable(bool inForce, bool* outChanged, int* ioChangeCount, VDB8ZReleaseList* ioReleased);
    [[nodiscard]] bool SynchronizeDeletedDB8ZTable(const VUUID& inTableID, VDB8ZReleaseList* ioReleased);
    bool MatchUUID(const VUUID& inID) const;
    void _RefreshTableExtraProperties();
    void _RefreshOneField(CDB8ZField* inField, int* ioChangeCount, VDB8ZReleaseList* ioReleased);
    void _Signaled_DelField(const VUUID& inFieldID, VDB8ZReleaseList* ioReleased);
    [[nodiscard]] bool _DisconnectFromConvertedSubTable(VDB8ZTableProxy* inMaster, VDB8ZReleaseList* ioReleased);
    [[nodiscard]] bool SetTrashedFlag(bool inTrashed, CDB8ZBaseContext* inContext);

    // Queries on a proxy.
    CDB8ZTable* RetainDB8ZTable() const;
    CDB8ZField* RetainDB8ZField(short inField) const;
    void GetValidFields(std::vector<short>& outFields) const;
    VDB8ZTableProxy* GetSubTable(short inField) const;
    short FindSubTable(VDB8ZTableProxy* inSubTable) const;
    void GetFieldsStamps(std::vector<int>& outStamps);

    // Static queries: safe on a null proxy and on a field number outside
    // 1..field count, answering their neutral value then.
    static void GetName(const VDB8ZTableProxy* inProxy, VString& outName);
    static bool IsExposedWithREST(const VDB8ZTableProxy* inProxy);
    static VRefPtr<VValueBag> GetFieldExtraProperties(const VDB8ZTableProxy* inProxy, short inField);
    static CDB8ZSet* CreateSet(const VDB8ZTableProxy* inProxy);
    static void GetFieldName(const VDB8ZTableProxy* inProxy, short inField, VString& outName);
    static unsigned char GetFieldKind(const VDB8ZTableProxy* inProxy, short inField, short* outLength,
                                      bool inValueCellKinds);
    static bool IsFieldSubTable(const VDB8ZTableProxy* inProxy, short inField);
    static bool IsFieldUnique(const VDB8ZTableProxy* inProxy, short inField);
    static bool IsFieldIndexable(const VDB8ZTableProxy* inProxy, short inField);
    static bool IsFieldIndexedOrPending(const VDB8ZTableProxy* inProxy, short inField);
    static bool IsFieldIndexed(const VDB8ZTableProxy* inProxy, short inField);

    // Members.
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    short GetTableNumber() const { return fTableNumber; }
    short GetTableNo() const { return fTableNumber; }
    short GetFieldCount() const { return fFieldCount; }
    // True when 1 <= n <= field count and the number holds a field.
    bool FieldExists(short inField) const { return _GetLiveRecord(inField) != nullptr; }
    bool IsFieldSubTable(short inField) const { return IsFieldSubTable(this, inField); }
    // The highest field number whose name equals inName (see
    // FindFieldNoByName of the structure names); 0 when none.
    short FindFieldNoByName(const VString& inName) const;
    // The same by the field titles of the database's virtual structure; a
    // name that no title matches, or no titles, by the names themselves
    // when inFallBack is set, else 0.
    short FindFieldNoByVirtualName(const VString& inName, bool inFallBack) const;
    VFormList* GetFormList() const { return fFormList; }
    // The form list is attached by the database after creation (owned).
    void _SetFormList(VFormList* inList);
    bool IsTriggerOnSaveNew() const { return fTriggers[0]; }
    bool IsTriggerOnSaveExisting() const { return fTriggers[1]; }
    bool IsTriggerOnDelete() const { return fTriggers[2]; }
    bool IsTriggerOnLoad() const { return fTriggers[3]; }
    bool AreTriggersEnabled() const { return fTriggersEnabled; }
    void SetTriggersEnabled(bool inEnabled) { fTriggersEnabled = inEnabled; }
    VDB8ZTableProxy* GetMaster() const { return fMaster; }
    VDB8ZTableProxy* GetMirror() const { return fMirror; }
    bool IsSubTableProxy() const { return fMaster != nullptr; }
    int32_t GetDefinitionStamp() const { return fDefinitionStamp; }
    bool IsVisible() const { return fVisible; }
    bool IsTrashed() const { return fTrashed; }
    // The record of a field number, null outside 1..field count.
    const critere* _GetFieldRecord(short inField) const;

private:
    VCriticalSection* _GetLock() const;
    const critere* _GetLiveRecord(short inField) const;   // with an engine field
    void _ReadTableExtraProperties();
    static void _Defer(IRefCountable* inObject, VDB8ZReleaseList* ioReleased);
    void _AddReleasedSubTable(VDB8ZTableProxy* inSubTable);

    V8ZDatabase* fDatabase;
    short fTableNumber = 0;
    VFormList* fFormList = nullptr;
    bool fTriggers[4] = {false, false, false, false};   // save new, save existing, delete, load
    bool fTriggersEnabled = true;
    VDB8ZTableProxy* fMaster = nullptr;
    VDB8ZTableProxy* fMirror = nullptr;
    CDB8ZTable* fTable = nullptr;
    int32_t fDefinitionStamp = 0;
    std::vector<critere> fFields;
    bool fVisible = true;
    bool fTrashed = false;
    std::vector<VDB8ZTableProxy*> fReleasedSubTables;
    short fFieldCount = 0;
};

// Walks the table numbers of a database (null: the host database).
class VTableIterator : public VObject {
public:
    explicit VTableIterator(V8ZDatabase* inDatabase = nullptr);
    ~VTableIterator() override = default;
    short GetCurrent() const { return fTable; }
    bool IsValid() const { return fTable != 0; }
    VTableIterator& operator++();

private:
    V8ZDatabase* fDatabase;
    short fTable;
};

// The language kind of an engine field (valueCellKinds: the kinds of the
// value cells that hold its value at run time). outLength may be null.
unsigned char GetFieldKind(CDB8ZField* inField, short* outLength, bool inValueCellKinds);

VDB8ZTableProxy* GetCritHandle(short inTable);
VDB8ZTableProxy* GetCritHandle(V8ZDatabase* inDatabase, short inTable);
VDB8ZTableProxy* GetCritHandle(VDB8ZTableProxy* inProxy, short inField);
[[nodiscard]] bool GetCritHandle(const champoper& inToken, VDB8ZTableProxy* inDefaultTable,
                                 VDB8ZTableProxy** outTable, short* outField);
short GetMasterTable(VDB8ZTableProxy* inProxy);
VDB8ZTableProxy* GetMasterCritHandle(VDB8ZTableProxy* inSubTable, short* outField);
V8ZDatabase* GetTableDatabase(VDB8ZTableProxy* inProxy);
short GetTableNo(VDB8ZTableProxy* inProxy);
short GetFirstTableNo();
short GetLastTableNo();
short GetNextTableNo(short inTable);
short GetLastTableNo(V8ZDatabase* inDatabase);
short GetNextTableNo(V8ZDatabase* inDatabase, short inTable);
short FindTableNoByName(const VString& inName);
bool IsTableVisibleToUser(VDB8ZTableProxy* inProxy, bool inRequireVisibleField);
bool IsTableLeaveTagOnDelete(short inTable);

// Name comparison of the structure lookups: equal without regard to case
// and accents.
bool db_EqualNames(const VString& inA, const VString& inB);

}  // namespace ovak
