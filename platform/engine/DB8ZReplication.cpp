// Replication of tables: the stamps of changed and deleted records, kept in
// the data file beside the records, the changes written from a stamp on,
// and records integrated from a stream.
//
// Binary form (integers in the stream's byte order):
//   uint32 kMagic, int64 table stamp, int16 field count, int64 row count,
//   then each row: uint8 action (1 changed, 2 deleted), int64 record
//   number, int64 record stamp and, for a changed row, one cell per field:
//   uint8 kind (0 null, 1 integer, 2 real, 3 UTF-16 text, 4 bytes) and its
//   payload (int64, double, or int32 size and the bytes).
// One record of a replication stream (ReadReplicationRecord): uint8 action
//   (0 the end, 2 a deletion, else a record), then int64 stamp, int64 time,
//   uint16 value count and per value its uint16 kind, a null byte and, when
//   not null, the value's stream form (the key values for a deletion).
// JSON form: {"stamp": n, "fields": [names], "records": [{"id": n,
//   "stamp": n, "values": [...]} or {"id": n, "stamp": n, "deleted": true}]}
//   with booleans, numbers, texts, BLOBs and pictures in Base64, objects as
//   their JSON text. For an integration "id" may be left out (a new record)
//   and "stamp" is not read.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <algorithm>

#include "platform/core/VBase64Coder.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VBlob.h"
#include "platform/core/VStream.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

using db8z::Cell;
using db8z::Connection;

namespace {

// WriteChanges puts this first in the binary form and ReadBinaryRows refuses input that starts
// otherwise, so a change of the row layout needs a new value here.
constexpr uint32_t kMagic = 0x38525350;   // "PSR8"
// The same two values serve as the action byte of both binary forms: in a replication record a
// deletion's values are keys, and the reader sends them to another list.
constexpr uint8_t kRowChanged = 1, kRowDeleted = 2;
// A stream larger than this is not read into memory for an integration.
constexpr int64_t kMaxIntegrationBytes = int64_t(1) << 31;
// The most values one record of a replication stream may carry.
constexpr size_t kMaxReplicationValues = 4096;

// The three db8z_sync tables hold the rows of all replicated tables together, told apart by this
// text. It is made from the table's UUID, not its name, so every statement on them must bind it.
std::string TableKey(const CDB8ZTable& inTable)
{
    VString text;
    inTable.GetUUID().GetString(text);
    return text.ToStdString();
}

// Whether the data file holds the replication tables: a file whose tables
// were never replicated has none. Read from the file's schema, so that a
// connection sees them once another one has made them.
VError HasReplicationTables(Connection& inConnection, bool& outHas)
{
    VError err = VE_OK;
    outHas = false;
    sqlite3_stmt* st =
        inConnection.Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'db8z_sync_stamps'", err);
    if (st == nullptr)
        return err;
    const int rc = sqlite3_step(st);
    // The reset comes before the result is judged, so the statement is left ready for reuse and
    // holds no read open on either path. rc keeps the outcome.
    sqlite3_reset(st);
    outHas = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? VE_OK : inConnection.ThrowLast(rc);
}

// The next stamp of a table (1 when it has none yet) and, with inTake, the
// stamp taken (the counter moves on).
VError NextStamp(Connection& inConnection, const std::string& inKey, bool inTake, int64_t& outStamp)
{
    VError err = VE_OK;
    outStamp = 1;
    // Only the reading path looks for the tables, as its SELECT could not be prepared without
    // them. A file that has none answers 1 and no error. The taking path expects
    // CreateReplicationTables to have run.
    if (!inTake) {
        bool has = false;
        if (err = HasReplicationTables(inConnection, has); err != VE_OK || !has)
            return err;
    }
    // The row keeps the number to give next. The first taking inserts 2 and returns 2 - 1 = 1; the
    // second raises it to 3 and returns 2. Reading instead returns the stored number, here 3, and
    // changes nothing.
    const char* sql = inTake ? "INSERT INTO db8z_sync_stamps(tbl, next) VALUES(?, 2) ON CONFLICT(tbl) DO UPDATE "
                               "SET next = next + 1 RETURNING next - 1"
                             : "SELECT next FROM db8z_sync_stamps WHERE tbl = ?";
    sqlite3_stmt* st = inConnection.Prepare(sql, err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, inKey.c_str(), int(inKey.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        outStamp = sqlite3_column_int64(st, 0);
        // tbl is the primary key, so there is one row at most and this second step must end in
        // SQLITE_DONE, the one result accepted below. When the SELECT finds no row, the first step
        // is already done and outStamp stays 1.
        rc = sqlite3_step(st);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return inConnection.ThrowLast(rc);
    return VE_OK;
}

// Runs one statement that returns no rows. Its parameters have fixed places: 1 the table's key, 2
// a record number, 3 a stamp. A caller passes 0 for those its SQL does not use.
VError Run(Connection& inConnection, const char* inSQL, const std::string& inKey, int64_t inRecord, int64_t inStamp)
{
    VError err = VE_OK;
    sqlite3_stmt* st = inConnection.Prepare(inSQL, err);
    if (st == nullptr)
        return err;
    // SQLite reports the highest parameter index, so a statement with only the key gets one
    // binding and one with key and record gets two; the rest are left alone.
    const int count = sqlite3_bind_parameter_count(st);
    sqlite3_bind_text(st, 1, inKey.c_str(), int(inKey.size()), SQLITE_TRANSIENT);
    if (count >= 2)
        sqlite3_bind_int64(st, 2, inRecord);
    if (count >= 3)
        sqlite3_bind_int64(st, 3, inStamp);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : inConnection.ThrowLast(rc);
}

// Turns a result column into a cell by the type SQLite stored for that value, not by the field's
// declared type. A NULL leaves the cell as it was constructed.
Cell CellOfColumn(sqlite3_stmt* inStmt, int inColumn)
{
    Cell cell;
    switch (sqlite3_column_type(inStmt, inColumn)) {
        case SQLITE_INTEGER:
            cell.fKind = Cell::kInt;
            cell.fInt = sqlite3_column_int64(inStmt, inColumn);
            break;
        case SQLITE_FLOAT:
            cell.fKind = Cell::kReal;
            cell.fReal = sqlite3_column_double(inStmt, inColumn);
            break;
        case SQLITE_TEXT: {
            cell.fKind = Cell::kText16;
            // The text must be asked for before its size: this call converts the value to UTF-16,
            // and the byte count that follows then refers to the converted text. The pointer lasts
            // only until the next step or reset, so the cell has to take the bytes now.
            const void* p = sqlite3_column_text16(inStmt, inColumn);
            cell.Own(p, size_t(sqlite3_column_bytes16(inStmt, inColumn)));
            break;
        }
        case SQLITE_BLOB: {
            cell.fKind = Cell::kBlob;
            // SQLite gives a null pointer for a BLOB of no bytes, so Own can be called with null
            // and size 0.
            const void* p = sqlite3_column_blob(inStmt, inColumn);
            cell.Own(p, size_t(sqlite3_column_bytes(inStmt, inColumn)));
            break;
        }
        default:
            break;
    }
    return cell;
}

// Writes the enumerator's own number as the kind byte, so the order of Cell's kinds is part of the
// format; ReadBinaryRows casts it straight back.
VError PutCell(VStream& outStream, const Cell& inCell)
{
    VError err = outStream.PutByte(uint8_t(inCell.fKind));
    if (err != VE_OK)
        return err;
    switch (inCell.fKind) {
        case Cell::kNull:
            return VE_OK;
        case Cell::kInt:
            return outStream.PutLong8(inCell.fInt);
        case Cell::kReal:
            return outStream.PutReal(inCell.fReal);
        case Cell::kText16:
        case Cell::kBlob:
            // The size counts bytes, for text too: a text of two UTF-16 units is written as kind
            // 3, size 4 and four bytes. An empty value is its kind and a size of 0, which keeps it
            // apart from a null.
            err = outStream.PutLong(int32_t(inCell.fSize));
            if (err == VE_OK && inCell.fSize > 0)
                err = outStream.PutData(inCell.Data(), VSize(inCell.fSize));
            return err;
    }
    return VE_OK;
}

VJSONValue JSONOfCell(int16_t inType, const Cell& inCell)
{
    switch (inCell.fKind) {
        case Cell::kNull:
            return VJSONValue(JSON_null);
        case Cell::kInt:
            // The data file stores a boolean as an integer, so only the field's type can tell a
            // true from a 1.
            if (inType == DB8Z_Bool)
                return VJSONValue(inCell.fInt != 0 ? JSON_true : JSON_false);
            return VJSONValue(double(inCell.fInt));
        case Cell::kReal:
            return VJSONValue(inCell.fReal);
        case Cell::kText16:
            // The cell's size is in bytes and the string's length in UTF-16 units: 6 bytes make 3
            // units.
            return VJSONValue(VString(static_cast<const UniChar*>(inCell.Data()), VIndex(inCell.fSize / 2)));
        case Cell::kBlob: {
            // An object field is stored as JSON text in UTF-8. It goes out as a JSON string
            // holding that text, not as a nested object; CellOfJSON takes either shape back.
            if (inType == DB8Z_Object) {
                VString text;
                text.FromUTF8(static_cast<const char*>(inCell.Data()), VSize(inCell.fSize));
                return VJSONValue(text);
            }
            VMemoryBuffer<> encoded;
            if (!Base64Coder::Encode(inCell.Data(), VSize(inCell.fSize), encoded))
                return VJSONValue(JSON_null);
            VString text;
            text.FromUTF8(static_cast<const char*>(encoded.GetDataPtr()), encoded.GetDataSize());
            return VJSONValue(text);
        }
    }
    return VJSONValue(JSON_null);
}

// The types whose JSON value must be a boolean or a whole number. CellOfJSON asks this before its
// own switch, so a type in neither place takes nothing but null.
bool IsIntegerType(int16_t inType)
{
    switch (inType) {
        case DB8Z_Bool:
        case DB8Z_Byte:
        case DB8Z_Word:
        case DB8Z_Long:
        case DB8Z_Long8:
        case DB8Z_Time:
        case DB8Z_Duration:
        case DB8Z_SubTableKey:
            return true;
        default:
            return false;
    }
}

// The cell a field of a type keeps for a JSON value; false for a value the
// field cannot hold.
bool CellOfJSON(int16_t inType, const VJSONValue& inValue, Cell& outCell)
{
    outCell = Cell();
    // Null is accepted for a field of any type, even one the switch below does not know, and
    // leaves the empty cell.
    if (inValue.IsNull())
        return true;
    if (IsIntegerType(inType)) {
        if (inValue.IsBool()) {
            outCell.fKind = Cell::kInt;
            outCell.fInt = inValue.GetBool() ? 1 : 0;
            return true;
        }
        // A value that is not a number becomes NAN, so the finiteness test below refuses it
        // together with infinities.
        const double d = inValue.IsNumber() ? inValue.GetNumber() : NAN;
        // JSON numbers arrive as doubles, which hold every whole number up to 2^53, about
        // 9.007e15; the limit stays just under that. 12.0 becomes 12, while 12.5 and 1e16 are
        // refused.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
            return false;
        outCell.fKind = Cell::kInt;
        outCell.fInt = int64_t(d);
        return true;
    }
    switch (inType) {
        case DB8Z_Real:
        case DB8Z_Float:
            if (!inValue.IsNumber())
                return false;
            outCell.fKind = Cell::kReal;
            outCell.fReal = inValue.GetNumber();
            return true;
        case DB8Z_String:
        case DB8Z_Text: {
            if (!inValue.IsString())
                return false;
            const VString* text = inValue.GetStringPtr();
            outCell.fKind = Cell::kText16;
            // Two bytes for each UTF-16 unit, with no terminator counted, as the other makers of
            // text cells do.
            outCell.Own(text->GetCPointer(), size_t(text->GetLength()) * 2);
            return true;
        }
        case DB8Z_Object: {
            VString text;
            if (inValue.IsString()) {
                // A string is taken as the object's JSON text as it stands, which is how
                // JSONOfCell writes it; it is not parsed here.
                text = *inValue.GetStringPtr();
            } else if (inValue.IsObject() || inValue.IsArray()) {
                VJSONWriter writer;
                if (writer.StringifyValue(inValue, text) != VE_OK)
                    return false;
            } else {
                return false;
            }
            // Object fields keep their text as UTF-8 bytes in a BLOB cell, unlike text fields,
            // which keep UTF-16.
            const std::string utf8 = text.ToStdString();
            outCell.fKind = Cell::kBlob;
            outCell.Own(utf8.data(), utf8.size());
            return true;
        }
        case DB8Z_Blob:
        case DB8Z_Image: {
            if (!inValue.IsString())
                return false;
            const std::string utf8 = inValue.GetStringPtr()->ToStdString();
            VMemoryBuffer<> decoded;
            if (!Base64Coder::Decode(utf8.data(), VSize(utf8.size()), decoded))
                return false;
            // A text that decodes to no bytes leaves the cell null, so an empty BLOB or picture
            // given as JSON is stored as null.
            if (decoded.GetDataSize() > 0) {
                outCell.fKind = Cell::kBlob;
                outCell.Own(decoded.GetDataPtr(), decoded.GetDataSize());
            }
            return true;
        }
        default:
            return false;
    }
}

// One row read for an integration.
struct IntegratedRow {
    bool fDeleted = false;
    // -1 stands for a row that named no record. IntegrateRecords looks up only numbers above 0, so
    // 0 and -1 both lead to a new record.
    int64_t fRecordID = -1;
    // Filled by the binary reader alone and used when WriteReplicationRecords passes rows on.
    // IntegrateRecords does not look at it.
    int64_t fStamp = 0;
    // One cell per requested field, in the order of the field list, and empty for a deletion. Code
    // that adds a cell must add its field at the same place.
    std::vector<Cell> fCells;
};

// A bounded reader over the bytes of a stream.
class Reader {
public:
    // Only a reference is kept, so the string must outlive the reader and stay unchanged while it
    // is read.
    Reader(const std::string& inBytes) : fData(inBytes) {}
    template <class T>
    bool Get(T& outValue)
    {
        // fPos never passes the end, so the subtraction cannot wrap, whereas fPos plus a huge size
        // could. A refused read does not move the position.
        if (fData.size() - fPos < sizeof(T))
            return false;
        // Values follow each other without padding and may start at any address, so they are
        // copied out rather than read through a cast pointer.
        std::memcpy(&outValue, fData.data() + fPos, sizeof(T));
        fPos += sizeof(T);
        return true;
    }
    bool Bytes(size_t inSize, const char*& outBytes)
    {
        if (fData.size() - fPos < inSize)
            return false;
        // The pointer leads into the string given to the constructor; a caller that keeps the
        // bytes longer must copy them.
        outBytes = fData.data() + fPos;
        fPos += inSize;
        return true;
    }
    bool AtEnd() const { return fPos == fData.size(); }
    size_t Remaining() const { return fData.size() - fPos; }

private:
    const std::string& fData;
    size_t fPos = 0;
};

// Parses the whole binary form, and fails unless it matches the layout to the last byte. On
// failure outRows may be partly filled and has to be thrown away.
bool ReadBinaryRows(const std::string& inBytes, size_t inFieldCount, std::vector<IntegratedRow>& outRows)
{
    Reader in(inBytes);
    uint32_t magic = 0;
    int64_t stamp = 0, count = 0;
    int16_t fields = 0;
    // The smallest row, a deletion, takes 1 + 8 + 8 = 17 bytes, so the announced count is held
    // against the bytes left before anything is allocated: 100 bytes left allow 5 rows at most. A
    // negative field count turns into a huge size_t and does not match. The table stamp is read
    // only to get past it.
    if (!in.Get(magic) || magic != kMagic || !in.Get(stamp) || !in.Get(fields) || size_t(fields) != inFieldCount ||
        !in.Get(count) || count < 0 || uint64_t(count) > in.Remaining() / 17)
        return false;
    outRows.resize(size_t(count));
    for (IntegratedRow& row : outRows) {
        uint8_t action = 0;
        int64_t rowStamp = 0;
        if (!in.Get(action) || (action != kRowChanged && action != kRowDeleted) || !in.Get(row.fRecordID) ||
            !in.Get(rowStamp))
            return false;
        row.fStamp = rowStamp;
        row.fDeleted = action == kRowDeleted;
        // A deletion ends after its stamp; reading cells here would eat into the next row.
        if (row.fDeleted)
            continue;
        row.fCells.resize(inFieldCount);
        for (Cell& cell : row.fCells) {
            uint8_t kind = 0;
            // The kinds run from 0 to kBlob, so this one comparison keeps the cast below within
            // the enumeration.
            if (!in.Get(kind) || kind > Cell::kBlob)
                return false;
            cell.fKind = Cell::Kind(kind);
            if (cell.fKind == Cell::kInt && !in.Get(cell.fInt))
                return false;
            if (cell.fKind == Cell::kReal && !in.Get(cell.fReal))
                return false;
            if (cell.fKind == Cell::kText16 || cell.fKind == Cell::kBlob) {
                int32_t size = 0;
                const char* bytes = nullptr;
                // The size is checked for its sign before it is cast to size_t, and Bytes then
                // checks it against what is left. Text of an odd number of bytes cannot be whole
                // UTF-16 units and is refused.
                if (!in.Get(size) || size < 0 || !in.Bytes(size_t(size), bytes) ||
                    (cell.fKind == Cell::kText16 && size % 2 != 0))
                    return false;
                cell.Own(bytes, size_t(size));
            }
        }
    }
    // Bytes left over after the last row mean that the count and the data disagree, so the input
    // counts as damaged.
    return in.AtEnd();
}

bool ReadJSONRows(const std::string& inBytes, const CDB8ZTable& inTable, const std::vector<int16_t>& inFields,
                  std::vector<IntegratedRow>& outRows)
{
    VJSONValue root;
    if (VJSONImporter::ParseUTF8(inBytes.data(), VSize(inBytes.size()), root) != VE_OK) {
        // The parser's error is dropped because the caller pushes its own, DB8Z_ERR_DATA_DAMAGED,
        // for any false answer.
        VErrorContext::Current().Clear();
        return false;
    }
    VJSONObject* object = root.GetObject();
    // Only "records" is looked up. The "fields" list is not consulted: values are matched by
    // position with the fields the caller names, so the caller must name them in the order the
    // values were written.
    VJSONArray* records = object != nullptr ? object->GetProperty(VString("records")).GetArray() : nullptr;
    if (records == nullptr)
        return false;
    outRows.resize(records->GetCount());
    for (size_t i = 0; i < records->GetCount(); ++i) {
        VJSONObject* record = records->GetAt(i).GetObject();
        if (record == nullptr)
            return false;
        IntegratedRow& row = outRows[i];
        VJSONValue id = record->GetProperty(VString("id"));
        if (id.IsNumber()) {
            const double d = id.GetNumber();
            // The upper bound lets the number pass unchanged through the int32_t cast of the lock
            // check in IntegrateRecords.
            if (!std::isfinite(d) || d != std::floor(d) || d < -1 || d > double(INT32_MAX))
                return false;
            row.fRecordID = int64_t(d);
        } else if (!id.IsUndefined() && !id.IsNull()) {
            return false;
        }
        bool deleted = false;
        // A "deleted" of false counts the same as none: the row is then read as a changed one and
        // needs its values.
        row.fDeleted = record->GetPropertyAsBool(VString("deleted"), deleted) && deleted;
        if (row.fDeleted) {
            // A deletion has to name its record; -1 or 0, allowed for a changed row, would point
            // at nothing.
            if (row.fRecordID < 1)
                return false;
            continue;
        }
        VJSONArray* values = record->GetProperty(VString("values")).GetArray();
        if (values == nullptr || values->GetCount() != inFields.size())
            return false;
        row.fCells.resize(inFields.size());
        for (size_t f = 0; f < inFields.size(); ++f) {
            if (!CellOfJSON(inTable.GetField(inFields[f])->GetTyp(), values->GetAt(f), row.fCells[f]))
                return false;
        }
    }
    return true;
}

}   // namespace

namespace db8z {

// Plain rowid tables: the data tools read and rebuild every table by rowid.
VError CreateReplicationTables(Connection& inConnection)
{
    // One table holds each table's next stamp, one the last stamp of every live record, one that
    // of every deleted record. The key (tbl, rec) keeps a single row per record, so only its
    // latest change is known, not its history. The index serves the search by stamp in
    // WriteChanges. IF NOT EXISTS makes a repeated call harmless.
    return inConnection.Exec(
        "CREATE TABLE IF NOT EXISTS db8z_sync_stamps(tbl TEXT PRIMARY KEY, next INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS db8z_sync_records(tbl TEXT NOT NULL, rec INTEGER NOT NULL, stamp INTEGER NOT "
        "NULL, PRIMARY KEY(tbl, rec));"
        "CREATE INDEX IF NOT EXISTS db8z_sync_records_stamp ON db8z_sync_records(tbl, stamp);"
        "CREATE TABLE IF NOT EXISTS db8z_sync_deletions(tbl TEXT NOT NULL, rec INTEGER NOT NULL, stamp INTEGER NOT "
        "NULL, PRIMARY KEY(tbl, rec));");
}

// Takes one new stamp for the change and moves the record to the right list, so that its number
// stands among the live records or the deletions, not both. Inserted at stamp 3, changed at 4 and
// deleted at 5, a record ends as one deletion with stamp 5. No transaction is opened here, so the
// statements stand or fall together only within the caller's.
VError NoteReplicatedChange(Connection& inConnection, const CDB8ZTable& inTable, int inKind, int64_t inRecordID)
{
    const std::string key = TableKey(inTable);
    int64_t stamp = 0;
    if (VError err = NextStamp(inConnection, key, true, stamp); err != VE_OK)
        return err;
    switch (inKind) {
        case DataOperation::kInsert:
        case DataOperation::kUpdate:
            if (VError err = Run(inConnection, "INSERT OR REPLACE INTO db8z_sync_records VALUES(?, ?, ?)", key,
                                 inRecordID, stamp);
                err != VE_OK)
                return err;
            // A record number may come back after a deletion; without this, WriteChanges would
            // report the record both as changed and as deleted.
            return Run(inConnection, "DELETE FROM db8z_sync_deletions WHERE tbl = ? AND rec = ?", key, inRecordID, 0);
        case DataOperation::kDelete:
            if (VError err =
                    Run(inConnection, "DELETE FROM db8z_sync_records WHERE tbl = ? AND rec = ?", key, inRecordID, 0);
                err != VE_OK)
                return err;
            return Run(inConnection, "INSERT OR REPLACE INTO db8z_sync_deletions VALUES(?, ?, ?)", key, inRecordID,
                       stamp);
        case DataOperation::kTruncate:
            // The deletions are copied from the live records, so this must run before those rows
            // are removed. They all share one stamp: with records 1 to 3 and stamp 9, three
            // deletions of stamp 9 result. The test ?2 = ?2 is true for the bound 0 and filters
            // nothing.
            if (VError err = Run(inConnection,
                                 "INSERT OR REPLACE INTO db8z_sync_deletions SELECT tbl, rec, ?3 FROM "
                                 "db8z_sync_records WHERE tbl = ?1 AND ?2 = ?2",
                                 key, 0, stamp);
                err != VE_OK)
                return err;
            return Run(inConnection, "DELETE FROM db8z_sync_records WHERE tbl = ?", key, 0, 0);
        default:
            return VE_OK;
    }
}

}   // namespace db8z

VError CDB8ZTable::SetReplicationEnabled(bool inEnabled)
{
    if (fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    // Asking for the present state does nothing, so no stamp is spent and the structure is not
    // saved again.
    if (fReplication.load() == inEnabled)
        return VE_OK;
    // Null when the base has no data connection; then only the flag and the structure change, and
    // no record is stamped here.
    Connection* c = fBase->_GetDataConnection();
    if (inEnabled && c != nullptr) {
        // The records already there are all changed as of one stamp.
        const std::string key = TableKey(*this);
        // A savepoint, unlike BEGIN, also works inside a transaction already open on the
        // connection, and lets the tables, the counter and the record stamps be undone together.
        VError err = c->Exec("SAVEPOINT db8z_replication");
        int64_t stamp = 0;
        if (err == VE_OK)
            err = db8z::CreateReplicationTables(*c);
        if (err == VE_OK)
            err = NextStamp(*c, key, true, stamp);
        // On the first enabling each existing record gets stamp 1 and the counter stands at 2, so
        // a reader starting from 1 receives the whole table. OR IGNORE lets a record that already
        // has a stamp from an earlier enabling keep it. Disabling removes none of these rows.
        if (err == VE_OK)
            err = Run(*c,
                      ("INSERT OR IGNORE INTO db8z_sync_records SELECT ?1, rowid, ?3 FROM " + _GetSQLName() +
                       " WHERE ?2 = ?2")
                          .c_str(),
                      key, 0, stamp);
        if (err != VE_OK) {
            (void)c->Exec("ROLLBACK TO db8z_replication; RELEASE db8z_replication");
            return err;
        }
        if (VError released = c->Exec("RELEASE db8z_replication"); released != VE_OK)
            return released;
    }
    // The flag changes only after the data file has taken the stamps, so a failure above leaves
    // the table as it was.
    fReplication.store(inEnabled);
    ++fStamp;
    return fBase->_SaveStructureAndSyncDataFile(c != nullptr);
}

// Gives the stamp the next change will take, not the last one used: after a change with stamp 7
// the answer is 8, and WriteChanges from 8 yields only what comes later. It is 1 for a table never
// replicated and -1 on an error.
int64_t CDB8ZTable::GetReplicationStamp(CDB8ZBaseContext* inContext, VError& outError) const
{
    outError = VE_OK;
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        // With a context given, the reason for the null connection is taken from the last error;
        // only a null context needs an error of its own.
        outError = inContext != nullptr ? vGetLastError() : db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return -1;
    }
    int64_t stamp = 1;
    outError = NextStamp(*c, TableKey(*this), false, stamp);
    return outError == VE_OK ? stamp : -1;
}

VError CDB8ZTable::WriteChanges(CDB8ZBaseContext* inContext, const std::vector<int16_t>& inFields, int64_t inFromStamp,
                                int64_t inSkip, int64_t inTop, bool inJSON, VStream& outStream) const
{
    // All fields are checked before anything else, since the code below uses what GetField returns
    // without testing it.
    for (int16_t f : inFields) {
        if (GetField(f) == nullptr)
            return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    }
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return inContext != nullptr ? vGetLastError() : db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    db8z::ReadScope scope(c);
    int64_t tableStamp = 1;
    const std::string key = TableKey(*this);
    if (VError err = NextStamp(*c, key, false, tableStamp); err != VE_OK)
        return err;
    struct Row {
        int64_t fID, fStamp;
        bool fDeleted;
        std::vector<Cell> fCells;
    };
    // The rows are gathered before any output because the binary header states their count ahead
    // of them. It also means that a failing query leaves outStream untouched.
    std::vector<Row> rows;
    // Without the replication tables nothing was ever recorded: no rows.
    bool recorded = false;
    VError err = HasReplicationTables(*c, recorded);
    if (err != VE_OK)
        return err;
    if (recorded) {
        // Changed records and deletions in one run, in stamp order.
        std::string sql = "SELECT s.rec, s.stamp, 0";
        // Both halves of a UNION ALL need the same number of columns, so the deletions' half gets
        // one NULL for each field.
        std::string nulls;
        for (int16_t f : inFields) {
            sql += ", t." + GetField(f)->_GetColumn();
            nulls += ", NULL";
        }
        // The join keeps only stamped records that still have a row. ORDER BY takes its columns by
        // position: stamp, then record number. The second is needed because many records can share
        // a stamp, and pages cut by inSkip and inTop would otherwise have no fixed order.
        sql += " FROM db8z_sync_records s JOIN " + _GetSQLName() +
               " t ON t.rowid = s.rec WHERE s.tbl = ?1 AND s.stamp >= ?2 UNION ALL SELECT d.rec, d.stamp, 1" + nulls +
               " FROM db8z_sync_deletions d WHERE d.tbl = ?1 AND d.stamp >= ?2 ORDER BY 2, 1 LIMIT ?3 OFFSET ?4";
        sqlite3_stmt* st = c->Prepare(sql, err);
        if (st == nullptr)
            return err;
        sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, inFromStamp);
        // SQLite takes a negative LIMIT as no limit, so any negative inTop asks for all rows.
        sqlite3_bind_int64(st, 3, inTop < 0 ? -1 : inTop);
        sqlite3_bind_int64(st, 4, inSkip < 0 ? 0 : inSkip);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row row{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int(st, 2) != 0, {}};
            if (!row.fDeleted) {
                row.fCells.reserve(inFields.size());
                // Columns 0 to 2 are the record number, the stamp and the deletion mark; the
                // fields start at 3 in the order of inFields.
                for (size_t i = 0; i < inFields.size(); ++i)
                    row.fCells.push_back(CellOfColumn(st, int(3 + i)));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            return c->ThrowLast(rc);
    }
    if (!inJSON) {
        err = outStream.PutLong(int32_t(kMagic));
        if (err == VE_OK)
            err = outStream.PutLong8(tableStamp);
        if (err == VE_OK)
            err = outStream.PutWord(int16_t(inFields.size()));
        if (err == VE_OK)
            err = outStream.PutLong8(int64_t(rows.size()));
        // Once err is set, the remaining puts are skipped and the first error is returned; the
        // stream may by then hold part of the output.
        for (const Row& row : rows) {
            if (err == VE_OK)
                err = outStream.PutByte(row.fDeleted ? kRowDeleted : kRowChanged);
            if (err == VE_OK)
                err = outStream.PutLong8(row.fID);
            if (err == VE_OK)
                err = outStream.PutLong8(row.fStamp);
            for (const Cell& cell : row.fCells) {
                if (err == VE_OK)
                    err = PutCell(outStream, cell);
            }
        }
        return err;
    }
    VRefPtr<VJSONObject> root(new VJSONObject(), false);
    VRefPtr<VJSONArray> names(new VJSONArray(), false);
    for (int16_t f : inFields)
        (void)names->Push(VJSONValue(GetField(f)->GetName()));
    VRefPtr<VJSONArray> records(new VJSONArray(), false);
    for (const Row& row : rows) {
        VRefPtr<VJSONObject> record(new VJSONObject(), false);
        (void)record->SetProperty(VString("id"), VJSONValue(double(row.fID)));
        (void)record->SetProperty(VString("stamp"), VJSONValue(double(row.fStamp)));
        if (row.fDeleted) {
            (void)record->SetProperty(VString("deleted"), VJSONValue(JSON_true));
        } else {
            VRefPtr<VJSONArray> values(new VJSONArray(), false);
            for (size_t i = 0; i < row.fCells.size(); ++i)
                (void)values->Push(JSONOfCell(GetField(inFields[i])->GetTyp(), row.fCells[i]));
            (void)record->SetProperty(VString("values"), VJSONValue(values.Get()));
        }
        (void)records->Push(VJSONValue(record.Get()));
    }
    (void)root->SetProperty(VString("stamp"), VJSONValue(double(tableStamp)));
    (void)root->SetProperty(VString("fields"), VJSONValue(names.Get()));
    (void)root->SetProperty(VString("records"), VJSONValue(records.Get()));
    // The text is built whole before it is written, so a failure to make it puts nothing into the
    // stream.
    std::string utf8;
    VJSONWriter writer;
    if (err = writer.StringifyValueUTF8(VJSONValue(root.Get()), utf8); err != VE_OK)
        return err;
    return outStream.PutData(utf8.data(), VSize(utf8.size()));
}

// Applies every row of the stream or none: the input is parsed in full first, then all rows run in
// one transaction. ioStamp is only set, not read, and only once the commit has succeeded.
VError CDB8ZTable::IntegrateRecords(VStream& inStream, const std::vector<int16_t>& inFields, int64_t& ioStamp,
                                    CDB8ZBaseContext* inContext, bool inJSON)
{
    if (inContext == nullptr || fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    for (int16_t f : inFields) {
        if (GetField(f) == nullptr)
            return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    }
    // Read whole before anything is written.
    const int64_t size = inStream.GetRemaining();
    if (size < 0 || size > kMaxIntegrationBytes)
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    std::string bytes(size_t(size), '\0');
    VSize got = 0;
    // A stream that delivers fewer bytes than it announced is treated as damaged, not integrated
    // in part.
    if (size > 0 && (inStream.GetData(bytes.data(), VSize(size), &got) != VE_OK || got != VSize(size)))
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    std::vector<IntegratedRow> rows;
    if (!(inJSON ? ReadJSONRows(bytes, *this, inFields, rows) : ReadBinaryRows(bytes, inFields.size(), rows)))
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    Connection* c = inContext->_GetConnection();
    if (c == nullptr)
        return vGetLastError();
    if (VError begun = inContext->StartTransaction(); begun != VE_OK)
        return begun;
    VError err = VE_OK;
    for (IntegratedRow& row : rows) {
        // Stays -1 while no such record is found. This is the record's own db8z_stamp, not the
        // replication stamp.
        int32_t oldStamp = -1;
        if (row.fRecordID > 0) {
            sqlite3_stmt* st = c->Prepare("SELECT db8z_stamp FROM " + _GetSQLName() + " WHERE rowid = ?", err);
            if (st == nullptr)
                break;
            sqlite3_bind_int64(st, 1, row.fRecordID);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                oldStamp = sqlite3_column_int(st, 0);
            sqlite3_reset(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                err = c->ThrowLast(rc);
                break;
            }
        }
        // A NULL stamp reads as 0 through sqlite3_column_int, so a row without a stamp still
        // counts as existing.
        const bool exists = oldStamp >= 0;
        if (exists) {
            // A lock held by another context stops the whole integration and undoes the rows
            // before it; a lock of inContext itself does not.
            CDB8ZBaseContext* owner = fBase->_GetLockOwner(fNum, int32_t(row.fRecordID));
            if (owner != nullptr && owner != inContext) {
                err = db8z_ThrowError(DB8Z_ERR_RECORD_LOCKED);
                break;
            }
        }
        if (row.fDeleted && !exists)
            continue;   // already gone
        db8z::DataOperation op;
        op.fTable = this;
        // A copy for this row alone, so a sequence field added below does not carry over to the
        // next row.
        op.fFields = inFields;
        if (row.fDeleted) {
            op.fKind = db8z::DataOperation::kDelete;
            op.fRecordID = row.fRecordID;
        } else {
            // A row whose number is unknown here becomes an insert with record number -1: record
            // 12 of the stream is not asked for as 12.
            op.fKind = exists ? db8z::DataOperation::kUpdate : db8z::DataOperation::kInsert;
            op.fRecordID = exists ? row.fRecordID : -1;
            // An existing record goes one past its present stamp, 4 to 5 for instance; a new one
            // starts at 1. The stamp in the stream plays no part.
            op.fStamp = exists ? oldStamp + 1 : 1;
            // A new record takes the table's next number in each of its
            // auto-sequence fields that the stream leaves empty, as a record
            // saved by a process does.
            for (int16_t n = 1; !exists && n <= CountFields() && err == VE_OK; ++n) {
                if (!GetField(n)->IsAutoSequence())
                    continue;
                // op.fFields and row.fCells run in parallel, so the place found in one is used as
                // the index into the other. A value the stream does give is kept.
                auto given = std::find(op.fFields.begin(), op.fFields.end(), n);
                if (given != op.fFields.end() &&
                    row.fCells[size_t(given - op.fFields.begin())].fKind != db8z::Cell::kNull)
                    continue;
                db8z::Cell number;
                number.fKind = db8z::Cell::kInt;
                number.fInt = _NextSequence(inContext, err);
                if (given != op.fFields.end()) {
                    row.fCells[size_t(given - op.fFields.begin())] = number;
                } else {
                    // Field and cell are appended together, or the two lists would no longer match
                    // by position.
                    op.fFields.push_back(n);
                    row.fCells.push_back(number);
                }
            }
            if (err != VE_OK)
                break;
            op.fCells = &row.fCells;
        }
        if (err = inContext->_Apply(op); err != VE_OK)
            break;
    }
    if (err != VE_OK) {
        (void)inContext->RollBackTransaction();
        // The error that stopped the loop is returned; the outcome of the rollback is ignored so
        // that it cannot hide the cause.
        return err;
    }
    if (err = inContext->CommitTransaction(); err != VE_OK)
        return err;
    // Read after the commit, this is the next stamp of the table here, in this data file, not the
    // one in the stream's header.
    ioStamp = GetReplicationStamp(inContext, err);
    return err;
}

// Turns the output of WriteChanges into replication records by way of memory: the binary form is
// written to a buffer, read back into rows and written again value by value. It therefore depends
// on ReadBinaryRows accepting exactly what WriteChanges writes.
VError CDB8ZTable::WriteReplicationRecords(CDB8ZBaseContext* inContext, const std::vector<int16_t>& inFields,
                                           int64_t inFromStamp, VStream& outStream) const
{
    VPtrStream changes;
    VError err = changes.OpenWriting();
    if (err == VE_OK)
        err = WriteChanges(inContext, inFields, inFromStamp, 0, -1, false, changes);
    if (err != VE_OK)
        return err;
    const std::string bytes(static_cast<const char*>(changes.GetDataPtr()), changes.GetDataSize());
    std::vector<IntegratedRow> rows;
    if (!ReadBinaryRows(bytes, inFields.size(), rows))
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    // One key, the record number, for the first column of a deletion.
    if ((err = outStream.PutLong(1)) == VE_OK && (err = outStream.PutLong(0)) == VE_OK)
        err = outStream.PutLong(int32_t(std::min<size_t>(rows.size(), INT32_MAX)));
    for (const IntegratedRow& row : rows) {
        if (err != VE_OK)
            break;
        std::vector<std::unique_ptr<VValueSingle>> values;
        if (row.fDeleted) {
            // A deletion carries no field values, only its record number, which
            // ReadReplicationRecord hands out as a key.
            values.push_back(std::make_unique<VLong8>(row.fRecordID));
        } else {
            for (const Cell& cell : row.fCells) {
                // The value's class follows the stored kind, not the field's type, so a boolean
                // travels as a VLong8 of 0 or 1.
                switch (cell.fKind) {
                    case Cell::kInt:
                        values.push_back(std::make_unique<VLong8>(cell.fInt));
                        break;
                    case Cell::kReal:
                        values.push_back(std::make_unique<VReal>(cell.fReal));
                        break;
                    case Cell::kText16: {
                        auto text = std::make_unique<VString>();
                        text->FromBlock(cell.Data(), VSize(cell.fSize), VTC_UTF_16);
                        values.push_back(std::move(text));
                        break;
                    }
                    case Cell::kBlob:
                        values.push_back(std::make_unique<VBlobWithPtr>(cell.Data(), VSize(cell.fSize)));
                        break;
                    default:
                        // The null pointer holds the place of a null cell, so that later values
                        // stay aligned with their fields.
                        values.emplace_back();
                        break;
                }
            }
        }
        // These pointers only borrow from values, which must live until the record is written.
        std::vector<const VValueSingle*> pointers;
        for (const auto& v : values)
            pointers.push_back(v.get());
        err = WriteReplicationRecord(outStream, row.fDeleted ? kRowDeleted : kRowChanged, row.fStamp, 0, pointers);
    }
    // After the last row a single 0 byte is written; the reader takes it as the end.
    return err == VE_OK ? WriteReplicationRecord(outStream, 0, 0, 0, {}) : err;
}

VError CDB8ZTable::WriteReplicationRecord(VStream& outStream, uint8_t inAction, int64_t inStamp, int64_t inTime,
                                          const std::vector<const VValueSingle*>& inValues)
{
    VError err = outStream.PutByte(inAction);
    // The end mark is the action byte alone: no stamp, time or count follows it.
    if (inAction == 0 || err != VE_OK)
        return err;
    // The reader refuses a larger count, so the writer does too; the limit also keeps the count
    // within its 16 bits.
    if (inValues.size() > kMaxReplicationValues)
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    if ((err = outStream.PutLong8(inStamp)) == VE_OK && (err = outStream.PutLong8(inTime)) == VE_OK)
        err = outStream.Put(uint16_t(inValues.size()));
    for (const VValueSingle* v : inValues) {
        if (err != VE_OK)
            break;
        // A null pointer and a value that is null are written alike: the empty kind, then a 1, and
        // no payload.
        const bool null = v == nullptr || v->IsNull();
        if ((err = outStream.Put(uint16_t(null ? VK_EMPTY : v->GetValueKind()))) == VE_OK &&
            (err = outStream.PutByte(null ? 1 : 0)) == VE_OK && !null)
            err = v->WriteToStream(&outStream);
    }
    return err;
}

VError CDB8ZTable::ReadReplicationRecord(VStream& inStream, CDB8ZBaseContext* inContext, uint8_t& outAction,
                                         int64_t& outStamp, int64_t& outTime,
                                         std::vector<std::unique_ptr<VValueSingle>>& outKeys,
                                         std::vector<std::unique_ptr<VValueSingle>>& outValues)
{
    // All outputs are cleared first, so nothing of an earlier record remains when the end mark is
    // read.
    outKeys.clear();
    outValues.clear();
    outStamp = 0;
    outTime = 0;
    outAction = 0;
    if (inContext == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    // Empties both lists before the error is pushed, so no half-read record reaches the caller.
    // outAction and the stamps may already be set by then, so the caller must go by the error.
    auto damaged = [&]() {
        outKeys.clear();
        outValues.clear();
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    };
    uint8_t action = 0;
    if (inStream.Get(&action) != VE_OK)
        return damaged();
    outAction = action;
    // The end of the stream is a success with action 0 and empty lists; a caller's loop has to
    // test outAction to stop.
    if (action == 0)
        return VE_OK;
    uint16_t count = 0;
    if (inStream.GetLong8(outStamp) != VE_OK || inStream.GetLong8(outTime) != VE_OK || inStream.Get(&count) != VE_OK ||
        count > kMaxReplicationValues)
        return damaged();
    // Only one list is filled: a deletion's values are keys, and those of any other action but 0
    // are field values.
    std::vector<std::unique_ptr<VValueSingle>>& into = action == kRowDeleted ? outKeys : outValues;
    into.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t kind = 0;
        uint8_t null = 0;
        if (inStream.Get(&kind) != VE_OK || inStream.Get(&null) != VE_OK)
            return damaged();
        // A null entry becomes a null pointer in its place, whatever its kind says, and has no
        // payload to read.
        if (null != 0) {
            into.emplace_back();
            continue;
        }
        // The kind chooses the class that reads the payload. An empty or unknown kind gives no
        // value, and as the length of its payload is not known, reading cannot go on past it.
        const VValueInfo* info = kind == VK_EMPTY ? nullptr : VValueInfo::Get(ValueKind(kind));
        std::unique_ptr<VValueSingle> value(info != nullptr ? info->Generate() : nullptr);
        if (!value || value->ReadFromStream(&inStream) != VE_OK)
            return damaged();
        into.push_back(std::move(value));
    }
    return VE_OK;
}

}   // namespace ovak
