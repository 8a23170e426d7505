// Entities and entity collections: the object view of a table's records.
// An entity is one record seen as an object whose properties are the
// table's fields by name; an entity collection is an ordered list of record
// IDs of one table (a record may be held twice) that gives its entities
// one by one, orders itself by an order-by text and builds collections of
// some of its positions. Both have a language form: a JSON object built on
// an implementation that holds the engine object, made and read back by
// the manager (CDB8ZManager::NewEntityCollectionObject and the others).
// Thread rule: one task at a time (no lock); the base context given to a
// call is the caller's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZRangedSelection;

// One record seen as an object. Its values come from the record loaded
// read-only when the entity was made; setting a property changes the value
// in memory only (the record is not written).
class CDB8ZEntity : public VObject, public IRefCountable {
public:
    // Loads the record; null with the engine's error when it cannot.
    static CDB8ZEntity* Load(CDB8ZTable* inTable, int32_t inRecordID, CDB8ZBaseContext* inContext, VError& outError);

    CDB8ZTable* GetTable() const { return fRecord->GetTable(); }
    int32_t GetRecordID() const { return fRecord->GetID(); }
    CDB8ZRecord* GetRecord() const { return fRecord.Get(); }
    // The record's stamp (one more per save), and one more per change of a
    // value in memory, so a change shows before anything is saved.
    int32_t GetStamp() const { return fRecord->GetStamp() + fTouches; }
    // The yes/no state: a value was changed in memory since the load.
    bool IsModified() const { return fRecord->IsModified(); }

    // The value of the field of that name as JSON; false when the table has
    // no such field.
    bool GetAttribute(const VString& inName, VJSONValue& outValue) const;
    // Sets the field of that name from a JSON value (converted to the
    // field's kind; null empties it, other kinds leave it). False when the
    // table has no such field.
    bool SetAttribute(const VString& inName, const VJSONValue& inValue);
    // The field names in field order.
    void GetAttributeNames(std::vector<VString>& outNames) const;

private:
    explicit CDB8ZEntity(CDB8ZRecord* inRecord) : fRecord(inRecord) {}
    VRefPtr<CDB8ZRecord> fRecord;
    int32_t fTouches = 0;
};

// An ordered list of record IDs of one table.
class CDB8ZEntityCollection : public VObject, public IRefCountable {
public:
    // The records of the selection, in its order (the IDs are copied).
    CDB8ZEntityCollection(CDB8ZTable* inTable, const CDB8ZSelection* inSelection);
    // An empty collection of the table.
    explicit CDB8ZEntityCollection(CDB8ZTable* inTable);

    CDB8ZTable* GetTable() const { return fTable.Get(); }
    int16_t GetTableNum() const { return fTable->GetNum(); }
    // Changes with every change of the list.
    int32_t GetStamp() const { return fSelection->GetStamp(); }
    // Counts the changes made by adding and removing entities; Update
    // brings the list up to date after them.
    int32_t GetModificationCounter() const { return fModifications; }
    int32_t CountEntities(CDB8ZBaseContext* inContext) const;
    // The entity at a 0-based position (retained); null outside the list
    // or when its record cannot be loaded (deleted since).
    CDB8ZEntity* RetainNthEntity(int32_t inPosition, CDB8ZBaseContext* inContext, VError& outError) const;
    int32_t GetRecordID(int32_t inPosition) const { return fSelection->GetRecordID(inPosition + 1); }
    // Appends an entity of the same table (false for another table).
    [[nodiscard]] bool AddEntity(const CDB8ZEntity* inEntity);
    [[nodiscard]] bool RemoveEntityAt(int32_t inPosition);
    // Drops the records deleted from the table since they were added.
    [[nodiscard]] VError Update(CDB8ZBaseContext* inContext);

    // A new collection ordered by the text: keys joined by ",", each an
    // attribute path (a field name) then optionally "ASC" or "DESC" after
    // spaces; equal keys keep their order. The positions of inKeep (may be
    // null) follow their records into outKept (made when inKeep is given).
    // Null with DB8Z_ERR_BAD_QUERY for a path that names no field or an
    // empty text. inProgress (may be null) gets one session over the
    // entities; a stop asked on it leaves the order unmade, null with
    // DB8Z_ERR_INTERRUPTED.
    CDB8ZEntityCollection* OrderBy(const VString& inOrderBy, CDB8ZBaseContext* inContext,
                                   const CDB8ZRangedSelection* inKeep, VRefPtr<CDB8ZRangedSelection>* outKept,
                                   VError& outError, VProgressIndicator* inProgress = nullptr) const;
    // A new collection of the records at the positions held (ascending).
    CDB8ZEntityCollection* NewFromPositions(const CDB8ZRangedSelection& inPositions) const;
    // A copy of the list as a selection of the table (kind 3).
    CDB8ZSelection* NewSelection() const;

private:
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZSelection> fSelection;
    int32_t fModifications = 0;
};

// A field value as JSON: null for a null value or none; numbers as reals,
// times as dates, durations in seconds (milliseconds when asked), texts,
// objects; other kinds null.
VJSONValue DB8ZFieldValueToJSON(const VValueSingle* inValue, bool inDurationsInMilliseconds);
// Writes a JSON value into a field of a record, converted by the field's
// engine type; null empties the field, a value of a kind the field cannot
// take is left (VE_OK).
[[nodiscard]] VError DB8ZWriteFieldFromJSON(CDB8ZRecord* ioRecord, CDB8ZField* inField, const VJSONValue& inValue,
                                            bool inDurationsInMilliseconds);

}   // namespace ovak
