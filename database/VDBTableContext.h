// A process's context of one table and the records it loads. They
// implement the value library's field interfaces (its field data sources
// read the current record through them, values/datasources/IFieldTable.h).
// Thread rule: used only by the process that owns the table context.
//
// VDBRecord and VDBTableContext carry the whole record and table context
// interface with neutral answers; the engine-backed classes
// (VDBRecord_db8z.h, VDBTableContext_db8z.h) and the context without data
// (VDBBaseContext.h) override them. Every virtual stays inline here so that
// the value library and its fakes link without the database library.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/datasources/IFieldTable.h"

class VDBLanguageContext;
class VDBBaseContext;
class VDBTableContext;
class VDBRecord_null;
class VFormContext;
class VCurrentForm;
struct VDBPendingLines;

namespace ovak {
class VStream;
class CDB8ZBaseContext;
class CDB8ZRecord;
class CDB8ZSelection;
class CDB8ZTable;
class VDB8ZTableProxy;
class VValueSingle;
}  // namespace ovak

// The language's auto-load state of a relation in a process: 0 leaves it
// unchanged (setters only), 1 as set in the structure, 2 manual, 3 automatic.
enum ELinkAutoLoadState : int16_t {
    kLinkAutoLoad_Unchanged = 0,
    kLinkAutoLoad_Structure = 1,
    kLinkAutoLoad_Manual = 2,
    kLinkAutoLoad_Automatic = 3,
};

class VDBRecord : public ovak::VObject, public ovak::IRefCountable, public IFieldRecord {
public:
    VDBRecord() = default;
    explicit VDBRecord(VDBTableContext* inTableContext) : fTableContext(inTableContext) {}
    ~VDBRecord() override = default;

    // The owning table context (not retained); null for fakes.
    VDBTableContext* GetOwnerTableContext() const { return fTableContext; }

    // The field values are read and written through IFieldRecord.

    // The field's value as the record was loaded (or last saved); the
    // current value for records that keep no such value.
    [[nodiscard]] virtual int GetOldFieldValue(int16_t inField, champvar_template<256>* outValue)
    {
        return GetFieldValue(inField, false, outValue);
    }
    // A copy of the record (new reference), null when none can be made.
    virtual VDBRecord* Clone() const { return nullptr; }
    // -1 for none, -3 for a new record not yet saved.
    virtual int32_t GetRecordNumber() const { return -1; }
    virtual bool IsFieldModified(int16_t /*inField*/) const { return false; }
    virtual void SetFieldModified(int16_t /*inField*/) {}
    virtual bool IsAnyFieldModified() const { return false; }
    // The fields written during the current entry cycle.
    virtual bool IsFieldModifiedInCycle(int16_t /*inField*/) const { return false; }
    virtual void SetFieldModifiedInCycle(int16_t /*inField*/, bool /*inOn*/) {}
    virtual void ClearAllFieldsModifiedInCycle() {}
    virtual bool IsNewRecord() const { return false; }
    // Set when the record was made new; saving does not clear it.
    virtual bool IsOrWasNewRecord() const { return false; }
    virtual void ClearIsOrWasNewRecord() {}
    virtual void SetIsOrWasNewRecord() {}
    virtual bool IsValueMissingForMandatoryField(int16_t /*inField*/) const { return false; }
    // Changes every time the field is written or touched.
    virtual uint32_t GetFieldModificationStamp(int16_t /*inField*/) const { return 0; }
    // The engine's own value object of the field (the caller owns it only
    // when *outCallerOwns is set).
    [[nodiscard]] virtual int GetFieldVValue(int16_t /*inField*/, bool /*inForUpdate*/,
                                             const ovak::VValueSingle** outValue, bool* outCallerOwns)
    {
        *outValue = nullptr;
        *outCallerOwns = false;
        return kDBRec_NoSuchField;
    }
    // With flag 2 the record deletes the value after use.
    [[nodiscard]] virtual int SetFieldVValue(int16_t /*inField*/, const ovak::VValueSingle* /*inValue*/,
                                             uint32_t /*inFlags*/)
    {
        return kDBRec_NoSuchField;
    }
    // One element of a field: a byte of a BLOB (as a long integer) or one
    // character of a text, at a 1-based index.
    [[nodiscard]] virtual int GetFieldIndexedValue(int16_t /*inField*/, int32_t /*inIndex*/,
                                                   champvar_template<256>* outValue, bool /*inByUnit*/)
    {
        BuildEmptyCV(CV_Undefined, 0, outValue);
        return kDBRec_BadKind;
    }
    [[nodiscard]] virtual int SetFieldIndexedValue(int16_t /*inField*/, int32_t /*inIndex*/,
                                                   const champvar_template<256>& /*inValue*/, bool /*inByUnit*/)
    {
        return kDBRec_BadKind;
    }
    [[nodiscard]] virtual int GetFieldStringLength(int16_t /*inField*/, int32_t* outLength, bool /*inByUnit*/)
    {
        *outLength = 0;
        return kDBRec_BadKind;
    }
    // A new record takes its number now; false for a saved record.
    virtual bool ReserveRecordNumber() { return false; }
    virtual void NullifyAllFields() {}
    // The engine record (not retained), null for records without one.
    virtual ovak::CDB8ZRecord* GetDB8ZRecord() const { return nullptr; }

private:
    VDBTableContext* fTableContext = nullptr;
};

class VDBTableContext : public ovak::VObject, public ovak::IRefCountable, public IFieldTable {
public:
    VDBTableContext() = default;
    // A context of a table of a process: the proxy's table number (the root
    // table's for a subtable), and the default null record made current.
    // Defined with the base context (VDBTableContext.cpp).
    VDBTableContext(VDBBaseContext* inBaseContext, ovak::VDB8ZTableProxy* inProxy);
    ~VDBTableContext() override
    {
        VDBTableContext::ReleaseDependencies();
        if (fDefaultNullRecord != nullptr)
            fDefaultNullRecord->Release();
    }
    VDBTableContext(const VDBTableContext&) = delete;
    VDBTableContext& operator=(const VDBTableContext&) = delete;

    // The field interface; GetFieldKind and GetLanguageContext stay for the
    // kinds of context to give.
    int16_t GetTableNumber() const override { return fTableNumber; }
    VDBRecord* GetCurrentRecord() override { return fCurrentRecord; }
    uint32_t GetCurrentRecordFieldStamp(int16_t /*inField*/) override { return 0; }
    VDBTableContext* AsTableContext() override { return this; }

    ovak::VDB8ZTableProxy* GetTableProxy() const { return fProxy; }

    // ---- selection and records (neutral answers of a context without engine)
    virtual VDBBaseContext* GetBaseContext() const { return nullptr; }
    virtual VDBTableContext* CreateSubTableContext(ovak::VDB8ZTableProxy* /*inProxy*/, int16_t /*inField*/)
    {
        return nullptr;
    }
    virtual int32_t CountRecords() const { return 0; }
    virtual int32_t CountSelectedRecords() const { return 0; }
    virtual int32_t GetSelectionStamp() const { return 0; }
    virtual void AllRecords(uint32_t /*inFlags*/) {}
    virtual void ReduceCurrentSelection(int32_t /*inCount*/) {}
    virtual int32_t GetSequenceNumber() const { return 0; }
    // 0-based position in the selection, -1 before it.
    virtual int32_t GetCurrentSelectedRecordNumber() const { return 0; }
    virtual int32_t GetCurrentLoadedRecordNumber() const
    {
        return fCurrentRecord != nullptr ? fCurrentRecord->GetRecordNumber() : -1;
    }
    virtual uint16_t GetCurrentRecordStamp() const { return 0; }
    virtual bool IsCurrentRecordModified(bool /*inIncludeManyToOne*/) const { return false; }
    virtual void SetCurrentRecordModified(bool /*inModified*/) {}
    virtual bool IsCurrentRecordReadOnly() const { return false; }
    virtual bool GotoSelectedRecord(int32_t /*inPosition*/, uint32_t /*inMode*/) { return false; }
    virtual bool GotoRecord(int32_t /*inRecord*/, uint32_t /*inMode*/) { return false; }
    virtual bool SaveCurrentRecord(uint32_t /*inMode*/) { return false; }
    virtual bool CreateRecord(uint32_t /*inMode*/) { return false; }
    // Past the last record, or an empty selection.
    virtual bool EndSelection() const
    {
        int32_t n = CountSelectedRecords();
        return GetCurrentSelectedRecordNumber() >= n || n == 0;
    }
    virtual bool NextRecordAfterEndSelection() { return false; }
    virtual bool UnloadCurrentRecord(bool /*inKeepPosition*/) { return false; }
    virtual bool DeleteSelectedRecord(int32_t /*inPosition*/, uint32_t /*inMode*/) { return false; }
    // Mode 0 keeps the position, mode 2 also empties the selection when the
    // deleted record lay outside it.
    virtual bool DeleteCurrentRecord(uint32_t inMode)
    {
        int32_t r = fCurrentRecord != nullptr ? fCurrentRecord->GetRecordNumber() : -1;
        int32_t p = GetCurrentSelectedRecordNumber();
        if (r == -1)
            return p == -1 ? true : DeleteSelectedRecord(p, inMode);
        if (GetRecordNumber(p) == GetCurrentLoadedRecordNumber()) {
            bool ok = DeleteSelectedRecord(GetCurrentSelectedRecordNumber(), inMode);
            (void)UnloadCurrentRecord(inMode == 0);
            return ok;
        }
        bool ok = DeleteRecord(GetCurrentLoadedRecordNumber());
        (void)UnloadCurrentRecord(false);
        if (inMode == 2 && ok) {
            ReduceCurrentSelection(0);
            return true;
        }
        return ok;
    }
    virtual bool DeleteSelectedRecords(VDBLanguageContext* /*inContext*/) { return false; }
    virtual bool Truncate() { return false; }
    virtual bool DeleteRecord(int32_t /*inRecord*/) { return false; }
    virtual bool AddNewRecordToSelection() { return false; }
    virtual bool AddRecordToSelection(int32_t /*inRecord*/) { return false; }
    virtual bool OneRecordSelect() { return false; }
    virtual bool IsSubTable() const { return false; }
    virtual bool IsReadOnly() const { return true; }
    virtual void SetReadOnly(bool /*inReadOnly*/) {}
    virtual int32_t GetSelectedRecordNumber(int32_t /*inRecord*/) { return 0; }
    virtual int32_t GetRecordNumber(int32_t /*inPosition*/) const { return 0; }
    virtual bool ReserveCurrentRecordNumber()
    {
        return fCurrentRecord != nullptr && fCurrentRecord->ReserveRecordNumber();
    }
    virtual bool IsRecordLoadable(int32_t /*inRecord*/) const { return false; }

    // ---- the record stack (push and pull of the language) and the
    // internal stack (operations that must leave the current record as they
    // found it)
    virtual void PopAllRecords() {}
    virtual bool PushRecord() { return false; }
    virtual bool PullRecord() { return false; }
    virtual bool PushCurrentRecordInternally() { return false; }
    virtual bool PullCurrentRecordInternally() { return false; }
    virtual bool SwapCurrentRecordInternally() { return false; }
    virtual bool PopCurrentRecordInternally() { return false; }
    virtual bool DetachCurrentRecord() { return false; }

    // ---- the engine objects behind the context
    virtual ovak::CDB8ZTable* GetDB8ZTable() const { return nullptr; }
    virtual ovak::CDB8ZBaseContext* GetDB8ZBaseContext() const { return nullptr; }
    virtual ovak::CDB8ZSelection* GetDB8ZSelection() const { return nullptr; }
    virtual void SetDB8ZSelection(ovak::CDB8ZSelection* /*inSelection*/) {}
    // Reads a streamed selection and record: 's' and an engine selection
    // (then one byte), and 'r' and a record (then one byte). The selection
    // read, or none, becomes current; with inLoadRecord the record becomes
    // current at inPosition + 1 (none unloads it). The engine's error.
    [[nodiscard]] virtual uint64_t SetDB8ZSelectionFromStream(ovak::VStream* /*ioStream*/, bool /*inLoadRecord*/,
                                                              int32_t /*inPosition*/)
    {
        return ovak::MakeError(ovak::kCOMPONENT_TOOLBOX, 2);
    }

    // ---- automatic relations (loaded by a later layer: these are the hooks)
    // Whether the many-to-one relation starting at a field loads
    // automatically in this process, in either direction; its auto-load
    // states (ELinkAutoLoadState, 0 without relation); setting them (0
    // leaves a direction unchanged), for one field or every relation of the
    // table; and whether some relation ending at a field loads its many
    // records automatically.
    virtual bool WithAutoManyToOneLink(int16_t /*inField*/) const { return false; }
    virtual bool WithAutoOneToManyLink(int16_t /*inField*/) const { return false; }
    virtual ELinkAutoLoadState GetAutoAller(int16_t /*inField*/) const { return kLinkAutoLoad_Unchanged; }
    virtual ELinkAutoLoadState GetAutoRetour(int16_t /*inField*/) const { return kLinkAutoLoad_Unchanged; }
    [[nodiscard]] virtual bool SetLinkAutoLoad(int16_t /*inField*/, ELinkAutoLoadState /*inManyToOne*/,
                                               ELinkAutoLoadState /*inOneToMany*/)
    {
        return false;
    }
    virtual void SetLinkAutoLoadAllFields(ELinkAutoLoadState /*inManyToOne*/, ELinkAutoLoadState /*inOneToMany*/) {}
    virtual bool IsAutoOneToManyLinkTarget(int16_t /*inField*/) { return false; }
    virtual void ActivateAutomaticLinks(bool /*inManyToOne*/, bool /*inOneToMany*/, bool /*inFlag*/) {}
    virtual void ExcludeFromAutoLinkActivation() {}
    virtual void IncludeInAutoLinkActivation() {}
    virtual bool IsExcludedFromAutoLinkActivation() const { return true; }
    virtual void GetAutomaticManyToOneContexts(std::set<VDBTableContext*>& outContexts) const { outContexts.clear(); }
    virtual void GetAutomaticOneToManyContexts(std::set<VDBTableContext*>& outContexts) const { outContexts.clear(); }

    // ---- relations followed on request
    // The context of the one table of the field's many-to-one relation and
    // the related field there (null and 0 when the field starts none); the
    // one record of that relation loaded into it; the many records of every
    // relation ending at the table, or at one of its fields, selected; the
    // one record chosen by the user (false when nobody chooses).
    virtual VDBTableContext* GetLinkDestination(int16_t /*inField*/, int16_t* outField)
    {
        if (outField != nullptr)
            *outField = 0;
        return nullptr;
    }
    virtual void ActivateManyToOneLink(int16_t /*inField*/, bool /*inOption*/) {}
    virtual void ActivateOneToManyLinks() {}
    virtual void ActivateOneToManyLinks(int16_t /*inField*/, bool /*inOption*/) {}
    virtual bool ChooseManyToOneRecord(bool /*inActivateLinks*/, int16_t /*inField*/, bool /*inRelationOption*/,
                                       int16_t /*inChoiceField*/, bool /*inCascade*/, VFormContext* /*inForm*/)
    {
        return false;
    }

    // The pending query and sort lines of the language's query and order
    // commands on this table in the process (database/VQueryLines.h); made
    // on first use.
    VDBPendingLines& GetPendingLines();

    // The input and output forms of the table in this process, as the form
    // commands set them for data entry and the display of the selection;
    // made (undefined) on first use.
    VCurrentForm& GetInputForm();
    VCurrentForm& GetOutputForm();

    // The owner of the current lock of the current record: the engine's lock
    // state (0 not locked); numbers written only to the outputs given.
    virtual int32_t WhoLockedCurrentRecord(int32_t* /*outTask*/, int32_t* /*outUser*/, ovak::VString& /*outUserName*/,
                                           ovak::VString& /*outHostName*/, ovak::VString& /*outTaskName*/,
                                           ovak::VString& /*outUserAlias*/) const
    {
        return 0;
    }

    // Drops the current record (the context has none until the next
    // NullifyCurrentRecord or SetCurrentRecord).
    void ReleaseDependencies() override
    {
        VDBRecord* record = fCurrentRecord;
        fCurrentRecord = nullptr;
        if (record != nullptr) {
            record->ReleaseDependencies();
            record->Release();
        }
    }

    // ---- shared by every context
    // Makes the record current (retained; nothing when it already is).
    void SetCurrentRecord(VDBRecord* inRecord);
    // Makes the default null record current, without stamp or position.
    void NullifyCurrentRecord();
    VDBRecord_null* RetainDefaultNullRecord() const;
    bool IsCurrentRecordLoaded() const;
    bool IsCurrentRecordNew() const;
    // Back to the state of a new request: records popped and unloaded,
    // selection emptied, then ReleaseRequestState.
    void Reinit();
    // What a context keeps for one request only, dropped at the end of
    // Reinit (a table's user set); nothing here.
    virtual void ReleaseRequestState() {}

    // Navigation in the current selection, built on the virtual operations.
    bool BeforeSelection() const;
    bool CanNextRecord() const;
    bool CanPreviousRecord() const;
    bool CanFirstRecord() const;
    bool CanLastRecord() const;
    bool NextRecord(uint32_t inMode);
    bool PreviousRecord(uint32_t inMode);
    bool FirstRecord(uint32_t inMode);
    bool LastRecord(uint32_t inMode);

protected:
    ovak::VDB8ZTableProxy* fProxy = nullptr;
    int16_t fTableNumber = 0;
    VDBRecord* fCurrentRecord = nullptr;            // one reference
    VDBRecord* fDefaultNullRecord = nullptr;        // a VDBRecord_null, one reference
    std::shared_ptr<VDBPendingLines> fPendingLines;   // made by GetPendingLines
    std::shared_ptr<VCurrentForm> fInputForm;         // made by GetInputForm
    std::shared_ptr<VCurrentForm> fOutputForm;        // made by GetOutputForm
};
