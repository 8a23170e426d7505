// The record behind a field data source: a process's context of one table
// gives its current record, the stamp of a field of that record and the
// kinds of its fields; the record reads and writes field values. The value
// library owns these interfaces so that its field data sources read fields
// without the data-access subsystem; that subsystem implements them
// (database/VDBTableContext.h) and tests use fakes.
// Thread rule: used only by the process that owns the table context.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

namespace ovak {
class VString;
}   // namespace ovak

class VDBLanguageContext;
class VDBTableContext;

// Field-access results of records.
enum : int {
    kDBRec_OK = 0,
    kDBRec_NoSuchField = -1,
    kDBRec_BadKind = -2,
    kDBRec_BlobRefused = -3,
    kDBRec_NoValue = -4,
    kDBRec_NoValueGiven = -5,
    kDBRec_NullRecord = -6,
    kDBRec_OutOfRange = -7,
};

class IFieldRecord {
public:
    // Shallow copy of the field's value (the record keeps its storage).
    [[nodiscard]] virtual int GetFieldValue(int16_t inField, bool inForUpdate, champvar_template<256>* outValue) = 0;
    // Flags of DataSourceSetValue; with the hand-over flag the record takes
    // the value's storage or disposes of it.
    [[nodiscard]] virtual int SetFieldValue(int16_t inField, champvar_template<256>* ioValue, uint32_t inFlags) = 0;
    [[nodiscard]] virtual int GetFieldString(int16_t inField, bool inForUpdate, ovak::VString& outText) = 0;
    [[nodiscard]] virtual int SetFieldString(int16_t inField, const ovak::VString& inText) = 0;
    [[nodiscard]] virtual int GetFieldBlobSize(int16_t inField, int32_t* outSize) = 0;
    [[nodiscard]] virtual int SetFieldBlobData(int16_t inField, const void* inBytes, int32_t inSize) = 0;
    [[nodiscard]] virtual int SetFieldBlobSize(int16_t inField, int32_t inSize, bool inFill, uint8_t inFillByte) = 0;
    virtual void TouchField(int16_t inField) = 0;

protected:
    ~IFieldRecord() = default;
};

class IFieldTable {
public:
    virtual int16_t GetTableNumber() const = 0;
    // The current record object, or null when there is none.
    virtual IFieldRecord* GetCurrentRecord() = 0;
    // Changes when the current record changes or the field is modified.
    virtual uint32_t GetCurrentRecordFieldStamp(int16_t inField) = 0;
    // The field's kind (0 alpha, 35 float, 3 legacy picture, ...) and, for
    // alpha fields, its length.
    virtual uint8_t GetFieldKind(int16_t inField, int16_t* outLength) = 0;
    // The language context that owns the table context, or null.
    virtual VDBLanguageContext* GetLanguageContext() = 0;
    // The data-access subsystem's context that is this table, for the
    // callers above the value library.
    virtual VDBTableContext* AsTableContext() = 0;

protected:
    ~IFieldTable() = default;
};
