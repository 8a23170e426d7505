// The records of a replication stream seen as a result: the stream's header
// (key positions and row count) read at construction, one record read by
// the engine table's replication reader at each Next, and the columns
// mapped by a layout text of one character per column: "c" the next
// value of the record, "a" the record's action, "s" its stamp, "i" an
// always -1 value; any other character answers -1. A deletion gives only
// its key values, each moved to the entry of its column. The first error
// is kept and answered by every later call.
// Thread rule: used by one task, on the stack of the loader that reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/core/VValues.h"
#include "platform/core/VRefPtr.h"

namespace ovak {
class CDB8ZBaseContext;
class CDB8ZTable;
class VStream;
class VValueSingle;
}   // namespace ovak

class SQLReplicationResultSet {
public:
    SQLReplicationResultSet(ovak::VStream* inStream, const ovak::VString& inColumns, ovak::CDB8ZTable* inTable,
                            ovak::CDB8ZBaseContext* inContext);
    ~SQLReplicationResultSet();
    SQLReplicationResultSet(const SQLReplicationResultSet&) = delete;
    SQLReplicationResultSet& operator=(const SQLReplicationResultSet&) = delete;

    int32_t GetRowCount() const { return fRowCount; }
    int32_t GetColumnCount() const { return fColumnCount; }
    void GetColumnAlias(int32_t inColumn, ovak::VString& ioAlias) const;
    // The value of a column of the current record (owned by the result set)
    // or null with the error: SQCO 1018 for a column outside the columns.
    const ovak::VValueSingle* GetValue(int32_t inColumn, ovak::VError& outError);
    // The next record: 0, SQCO 1017 past the last, or the error kept.
    ovak::VError Next();
    ovak::VStream* GetRawStreamWithUse() { return nullptr; }
    void UnUseRawStream() {}
    ovak::VError CloseAndRelease() { return ovak::VE_OK; }
    int32_t _GetBadPageCount() const { return 0; }
    ovak::VError GetError() const { return fError; }

private:
    ovak::VStream* fStream;
    int32_t fRowCount = -1;
    int32_t fColumnCount = 0;
    ovak::VRefPtr<ovak::CDB8ZTable> fTable;
    ovak::VRefPtr<ovak::CDB8ZBaseContext> fContext;
    ovak::VString fSpecification;
    std::vector<int32_t> fColumnMap;
    std::vector<int32_t> fKeyPositions;
    uint8_t fAction = 255;
    int64_t fStamp = 0;
    int32_t fThird = -1;
    ovak::VLong fSynthetic;
    std::vector<std::unique_ptr<ovak::VValueSingle>> fValues;
    ovak::VError fError = ovak::VE_OK;
};
