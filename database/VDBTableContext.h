// The record behind a field data source: a process's context of one table
// gives its current record, the stamp of a field of that record and the
// kinds of its fields; the record reads and writes field values. The
// data-access subsystem implements these interfaces; tests use fakes.
// Thread rule: used only by the process that owns the table context.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

class VDBRecord {
public:
    virtual ~VDBRecord() = default;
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
};

class VDBTableContext {
public:
    virtual ~VDBTableContext() = default;
    virtual int16_t GetTableNumber() const = 0;
    // The current record object, or null when there is none.
    virtual VDBRecord* GetCurrentRecord() = 0;
    // Changes when the current record changes or the field is modified.
    virtual uint32_t GetCurrentRecordFieldStamp(int16_t inField) = 0;
    // The field's kind (0 alpha, 35 float, 3 legacy picture, ...) and, for
    // alpha fields, its length.
    virtual uint8_t GetFieldKind(int16_t inField, int16_t* outLength) = 0;
    // The language context that owns the table context, or null.
    virtual VDBLanguageContext* GetLanguageContext() = 0;
};
