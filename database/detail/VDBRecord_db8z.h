// The records that table contexts hold as their current record: the
// wrapper of one engine record (VDBRecord_db8z), which adds the fields
// modified during the current entry cycle, a stamp per field and the
// is-or-was-new flag, and the null record (VDBRecord_null) that a context
// shows when nothing is loaded: empty values of the field kinds, no writes.
// Thread rule: used only by the process that owns the table context.
#pragma once

#include <map>
#include <set>

#include "database/VDBTableContext.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class VBlob;
}

class VDBRecord_db8z : public VDBRecord {
public:
    // Keeps one reference on the engine record.
    VDBRecord_db8z(VDBTableContext* inTableContext, ovak::CDB8ZRecord* inRecord);
    ~VDBRecord_db8z() override;
    // Becomes the wrapper of another engine record, as a wrapper made new
    // for it would be: no field modified in cycle, no touches.
    void Rebind(ovak::CDB8ZRecord* inRecord);

    [[nodiscard]] int GetFieldValue(int16_t inField, bool inForUpdate, champvar_template<256>* outValue) override;
    [[nodiscard]] int GetOldFieldValue(int16_t inField, champvar_template<256>* outValue) override;
    [[nodiscard]] int SetFieldValue(int16_t inField, champvar_template<256>* ioValue, uint32_t inFlags) override;
    [[nodiscard]] int GetFieldString(int16_t inField, bool inForUpdate, ovak::VString& outText) override;
    [[nodiscard]] int SetFieldString(int16_t inField, const ovak::VString& inText) override;
    [[nodiscard]] int GetFieldBlobSize(int16_t inField, int32_t* outSize) override;
    [[nodiscard]] int SetFieldBlobData(int16_t inField, const void* inBytes, int32_t inSize) override;
    [[nodiscard]] int SetFieldBlobSize(int16_t inField, int32_t inSize, bool inFill, uint8_t inFillByte) override;
    void TouchField(int16_t inField) override;

    VDBRecord* Clone() const override;
    int32_t GetRecordNumber() const override;
    bool IsFieldModified(int16_t inField) const override;
    void SetFieldModified(int16_t inField) override;
    bool IsAnyFieldModified() const override;
    bool IsFieldModifiedInCycle(int16_t inField) const override;
    void SetFieldModifiedInCycle(int16_t inField, bool inOn) override;
    void ClearAllFieldsModifiedInCycle() override { fModifiedInCycle.clear(); }
    bool IsNewRecord() const override;
    bool IsOrWasNewRecord() const override { return fIsOrWasNew; }
    void ClearIsOrWasNewRecord() override { fIsOrWasNew = false; }
    void SetIsOrWasNewRecord() override { fIsOrWasNew = true; }
    bool IsValueMissingForMandatoryField(int16_t inField) const override;
    uint32_t GetFieldModificationStamp(int16_t inField) const override;
    [[nodiscard]] int GetFieldVValue(int16_t inField, bool inForUpdate, const ovak::VValueSingle** outValue,
                                     bool* outCallerOwns) override;
    [[nodiscard]] int SetFieldVValue(int16_t inField, const ovak::VValueSingle* inValue, uint32_t inFlags) override;
    [[nodiscard]] int GetFieldIndexedValue(int16_t inField, int32_t inIndex, champvar_template<256>* outValue,
                                           bool inByUnit) override;
    [[nodiscard]] int SetFieldIndexedValue(int16_t inField, int32_t inIndex, const champvar_template<256>& inValue,
                                           bool inByUnit) override;
    [[nodiscard]] int GetFieldStringLength(int16_t inField, int32_t* outLength, bool inByUnit) override;
    bool ReserveRecordNumber() override;
    void NullifyAllFields() override;
    ovak::CDB8ZRecord* GetDB8ZRecord() const override { return fRecord.Get(); }

private:
    // The engine's value of a valid field (kept by the engine record), or
    // null with -1 (no such field) or -4 (no value).
    [[nodiscard]] int _GetFieldValue(int16_t inField, const ovak::VValueSingle** outValue) const;
    // Writes a value of the field's own kind into the engine record.
    [[nodiscard]] int _Store(int16_t inField, const ovak::VValueSingle& inValue);
    // Adds the field to the fields modified in cycle and touches it.
    void _MarkAndTouch(int16_t inField);
    // The engine's value of a BLOB field; -1, -4 or kDBRec_BadKind otherwise.
    [[nodiscard]] int _GetBlobValue(int16_t inField, const ovak::VBlob** outBlob) const;
    // Stores a changed BLOB (no longer null) when inErr is kDBRec_OK, marks
    // the field in every case and answers the outcome.
    [[nodiscard]] int _StoreBlob(int16_t inField, ovak::VBlob& ioBlob, int inErr);

    ovak::VRefPtr<ovak::CDB8ZRecord> fRecord;
    bool fIsOrWasNew;
    std::set<int16_t> fModifiedInCycle;
    std::map<int16_t, uint32_t> fTouches;   // per-field write count: the field's stamp
};

class VDBRecord_null : public VDBRecord {
public:
    explicit VDBRecord_null(VDBTableContext* inTableContext) : VDBRecord(inTableContext) {}

    [[nodiscard]] int GetFieldValue(int16_t inField, bool inForUpdate, champvar_template<256>* outValue) override;
    [[nodiscard]] int SetFieldValue(int16_t inField, champvar_template<256>* ioValue, uint32_t inFlags) override;
    [[nodiscard]] int GetFieldString(int16_t inField, bool inForUpdate, ovak::VString& outText) override;
    [[nodiscard]] int SetFieldString(int16_t inField, const ovak::VString& inText) override;
    [[nodiscard]] int GetFieldBlobSize(int16_t inField, int32_t* outSize) override;
    [[nodiscard]] int SetFieldBlobData(int16_t inField, const void* inBytes, int32_t inSize) override;
    [[nodiscard]] int SetFieldBlobSize(int16_t inField, int32_t inSize, bool inFill, uint8_t inFillByte) override;
    void TouchField(int16_t /*inField*/) override {}

    VDBRecord* Clone() const override;
    [[nodiscard]] int GetFieldVValue(int16_t inField, bool inForUpdate, const ovak::VValueSingle** outValue,
                                     bool* outCallerOwns) override;
    [[nodiscard]] int SetFieldVValue(int16_t inField, const ovak::VValueSingle* inValue, uint32_t inFlags) override;
    [[nodiscard]] int GetFieldIndexedValue(int16_t inField, int32_t inIndex, champvar_template<256>* outValue,
                                           bool inByUnit) override;
    [[nodiscard]] int SetFieldIndexedValue(int16_t /*inField*/, int32_t /*inIndex*/,
                                           const champvar_template<256>& /*inValue*/, bool /*inByUnit*/) override
    {
        return kDBRec_NullRecord;
    }
    [[nodiscard]] int GetFieldStringLength(int16_t inField, int32_t* outLength, bool inByUnit) override;

private:
    // The field's kind as the null record gives it (-1 for no such field).
    int _FieldKind(int16_t inField, int16_t* outLength) const;
};
