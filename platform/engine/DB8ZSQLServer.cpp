// The SQL server component over the engine's SQLite files: sessions,
// statements with their bound values, results kept per statement, and the
// turning of writes and DDL into engine operations, so that triggers,
// record locks, sequence numbers and the data-operation point stay right.
// SQLite and engine failures become "SQLS" numbers through one table.
#include "platform/engine/DB8ZSQLServer.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/core/VBlob.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSQLParse.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {

// Keeps sessions, each with its parsed statements and one result per statement. Parsing fills both
// lists, execution picks a runner by the statement's kind, and the reading calls then take cells
// from the stored result. Queries run in SQLite, while writes and structure changes are read from
// tokens and carried out by engine objects, SQLite only working out values and finding record
// numbers. The server's mutex guards its session map, databases and settings, not what a session
// holds. Callers hold a session by shared pointer, so closing it does not free it under them.
struct SQLSErrorEntry {
    uint32_t fNumber;
    const char* fMessage;
};

const SQLSErrorEntry kSQLSErrors[] = {
    {SQLS_ERR_RECORD_NOT_LOADED, "The record could not be loaded."},
    {SQLS_ERR_NOT_AVAILABLE, "SQL Server is not available."},
    {SQLS_ERR_NO_SESSION, "The SQL session does not exist."},
    {SQLS_ERR_TABLE_NOT_FOUND, "The table does not exist."},
    {SQLS_ERR_FIELD_NOT_FOUND, "The field does not exist."},
    {SQLS_ERR_EXECUTION, "Execution failed."},
    {SQLS_ERR_CONSTRAINT, "A constraint of the table refused the values."},
    {SQLS_ERR_BUSY, "The database stayed busy past the time-out."},
    {SQLS_ERR_RECORD_LOCKED, "The record is locked by another process."},
    {SQLS_ERR_READ_ONLY, "The database cannot be written."},
    {SQLS_ERR_IO, "The data file could not be read or written."},
    {SQLS_ERR_MEMORY, "Not enough memory."},
    {SQLS_ERR_MISMATCH, "A value does not fit its column."},
    {SQLS_ERR_PARAMETER_COUNT, "The number of values does not match the statement's parameters."},
    {SQLS_ERR_STATEMENT_INDEX, "The statement does not exist."},
    {SQLS_ERR_RESULT_RANGE, "The result has no such row or column."},
    {SQLS_ERR_SYNTAX, "Syntax error."},
    {SQLS_ERR_UNSUPPORTED, "The statement is not supported."},
    {SQLS_ERR_BAD_TYPE, "The column type is not supported."},
    {SQLS_ERR_NOTHING_TO_RUN, "The text holds no statement."},
    {SQLS_ERR_NOTHING_TO_RUN_EMPTY, "The text holds no statement."},
    {SQLS_ERR_NESTED, "Nested Begin/End SQL not allowed."},
    {SQLS_ERR_METHOD_CALL, "A method called from the statement failed."},
};

// SQLite primary result codes, then engine numbers, to "SQLS" numbers.
const std::pair<int, uint32_t> kSQLiteToSQLS[] = {
    {SQLITE_CONSTRAINT, SQLS_ERR_CONSTRAINT}, {SQLITE_BUSY, SQLS_ERR_BUSY},     {SQLITE_LOCKED, SQLS_ERR_BUSY},
    {SQLITE_READONLY, SQLS_ERR_READ_ONLY},    {SQLITE_IOERR, SQLS_ERR_IO},      {SQLITE_FULL, SQLS_ERR_IO},
    {SQLITE_CORRUPT, SQLS_ERR_IO},            {SQLITE_CANTOPEN, SQLS_ERR_IO},   {SQLITE_NOMEM, SQLS_ERR_MEMORY},
    {SQLITE_MISMATCH, SQLS_ERR_MISMATCH},     {SQLITE_RANGE, SQLS_ERR_PARAMETER_COUNT},
    {SQLITE_TOOBIG, SQLS_ERR_MISMATCH},
};
// Several engine numbers meet in one here: a duplicated key, a refused null and a name in use all
// become the constraint error. A number missing from this table ends as the general execution
// error in FailEngine.
const std::pair<uint32_t, uint32_t> kEngineToSQLS[] = {
    {DB8Z_ERR_RECORD_LOCKED, SQLS_ERR_RECORD_LOCKED}, {DB8Z_ERR_SOME_RECORDS_LOCKED, SQLS_ERR_RECORD_LOCKED},
    {DB8Z_ERR_DUPLICATED_KEY, SQLS_ERR_CONSTRAINT},   {DB8Z_ERR_NOT_NULL, SQLS_ERR_CONSTRAINT},
    {DB8Z_ERR_BUSY, SQLS_ERR_BUSY},                   {DB8Z_ERR_READ_ONLY_RECORD, SQLS_ERR_RECORD_LOCKED},
    {DB8Z_ERR_DATA_READ_ONLY, SQLS_ERR_READ_ONLY},    {DB8Z_ERR_TABLE_NOT_FOUND, SQLS_ERR_TABLE_NOT_FOUND},
    {DB8Z_ERR_FIELD_NOT_FOUND, SQLS_ERR_FIELD_NOT_FOUND}, {DB8Z_ERR_VALUE_KIND, SQLS_ERR_MISMATCH},
    {DB8Z_ERR_INVALID_NAME, SQLS_ERR_SYNTAX},         {DB8Z_ERR_NAME_USED, SQLS_ERR_CONSTRAINT},
    {DB8Z_ERR_NO_DATA_FILE, SQLS_ERR_IO},
};

VError SQLSCode(uint32_t inNumber) { return MakeSQLSError(inNumber); }

}  // namespace

const char* sqls_ErrorMessage(uint32_t inNumber)
{
    for (const SQLSErrorEntry& e : kSQLSErrors) {
        if (e.fNumber == inNumber)
            return e.fMessage;
    }
    // Null tells Fail that there is no message, and it then leaves the caller's text as it was.
    return nullptr;
}

namespace sqls {

// One result: its columns and its rows, kept compact (a 1,000,000-row
// SELECT stays a few flat arrays).
struct Cell {
    uint8_t fType = SQLITE_NULL;
    uint32_t fLength = 0;   // texts (UTF-16 units) and BLOBs (bytes)
    // Texts and BLOBs are reached by offset and not by pointer, because the pools move in memory
    // as rows are added.
    int64_t fValue = 0;     // integer, real bits, or offset in the pools
};

struct Result {
    std::vector<VString> fNames;
    std::vector<int16_t> fFieldTypes;   // 0: as SQLite gives it
    int32_t fRows = 0;
    // Row after row: the cell of a row and column is at row * columns + column. With 3 columns,
    // row 2 and column 1 give index 7.
    std::vector<Cell> fCells;
    // The texts of all cells one behind the other with no terminator between them, so a cell's
    // length is needed to read it. BLOBs lie the same way in fBytes.
    std::vector<char16_t> fText;
    std::vector<uint8_t> fBytes;
    // Emptied, keeping the room: a statement run again (a block's loop, a
    // repeated SELECT) fills memory already in place.
    void Clear()
    {
        fNames.clear();
        fFieldTypes.clear();
        fRows = 0;
        fCells.clear();
        fText.clear();
        fBytes.clear();
    }
};

struct Session {
    VRefPtr<CDB8ZBase> fBase;
    VRefPtr<CDB8ZBaseContext> fContext;
    bool fApplication = false;
    // The base and context the session was opened on: going back to that
    // base takes the process's own context again.
    VRefPtr<CDB8ZBase> fHomeBase;
    VRefPtr<CDB8ZBaseContext> fHomeContext;
    uint32_t fUser = 0;
    std::vector<Statement> fStatements;
    // One result for each statement under the same index. Code that changes the number of
    // statements has to resize this list too, as _ExecuteInSession checks the index against the
    // statements only.
    std::vector<Result> fResults;
    // The records found by the last statement run as a query by SQL; RetainSessionSelection gives
    // them out.
    VRefPtr<CDB8ZSelection> fSelection;
    // Set when the session is closed while a run of rows holds it: its next
    // row fails as a call on a closed session does.
    std::atomic<bool> fClosed{false};
};

}  // namespace sqls

using sqls::Result;
using sqls::Session;
using sqls::Statement;
using sqls::Token;

namespace {

// Failures of the component: the number, and the text for the caller.
VError Fail(uint32_t inNumber, VString& outText, const std::string& inDetail = std::string())
{
    // A detail takes the place of the table's message. With neither of them the caller's text is
    // left alone.
    if (!inDetail.empty()) {
        outText = VString(inDetail.c_str());
    } else if (const char* m = sqls_ErrorMessage(inNumber)) {
        outText = VString(m);
    }
    return SQLSCode(inNumber);
}

VError FailSQLite(sqlite3* inDB, int inRC, bool inPreparing, VString& outText)
{
    // The number to fall back on depends on the phase: an SQLite code missing from the table is a
    // syntax error while preparing and an execution error while stepping.
    uint32_t n = inPreparing ? SQLS_ERR_SYNTAX : SQLS_ERR_EXECUTION;
    for (const auto& [rc, number] : kSQLiteToSQLS) {
        // The low byte is SQLite's primary code, so extended codes find their entry too: 2067, a
        // unique constraint, gives 2067 & 255 = 19, which is SQLITE_CONSTRAINT.
        if ((inRC & 0xFF) == rc)
            n = number;
    }
    // A method the statement called failed: the statement fails with it.
    if (db8z::TakeMethodCallFailure())
        n = SQLS_ERR_METHOD_CALL;
    // The message belongs to the connection and changes with later calls on it, so it is copied
    // here before the statement is reset.
    return Fail(n, outText, inDB != nullptr ? sqlite3_errmsg(inDB) : std::string());
}

// An engine failure: the first error pushed since inDepth gives the number
// and the text; the engine's errors leave the task's stack (the caller
// raises its own).
VError FailEngine(VError inCode, StErrorMark& ioMark, VString& outText)
{
    VString text;
    // The description is read before Drop, which takes the error off the stack.
    if (VErrorBase* e = ioMark.GetFirstPushed())
        e->GetErrorDescription(text);
    ioMark.Drop();
    uint32_t n = SQLS_ERR_EXECUTION;
    // Numbers are unique only within a component, so the table is consulted for the engine's own
    // codes alone; others stay execution errors.
    if (ErrorComponent(inCode) == kDB8ZComponentSignature) {
        for (const auto& [engine, number] : kEngineToSQLS) {
            if (ErrorNumber(inCode) == engine)
                n = number;
        }
    }
    return Fail(n, outText, text.ToStdString());
}

// The field type that binds a language value.
int16_t BindTypeOfValue(const VValueSingle& inValue)
{
    switch (inValue.GetValueKind()) {
        case VK_BOOLEAN: return DB8Z_Bool;
        case VK_BYTE: case VK_WORD: case VK_LONG: case VK_LONG8: return DB8Z_Long8;
        case VK_REAL: case VK_FLOAT: return DB8Z_Real;
        case VK_TIME: return DB8Z_Time;
        case VK_DURATION: return DB8Z_Duration;
        case VK_BLOB: return DB8Z_Blob;
        case VK_IMAGE: return DB8Z_Image;
        case VK_OBJECT: return DB8Z_Object;
        // The remaining kinds are bound as texts.
        default: return DB8Z_String;
    }
}

// Binds the values to markers inFirst... of a statement.
VError BindValues(sqlite3_stmt* inStmt, const std::vector<const VValueSingle*>& inValues, VString& outText)
{
    const int markers = sqlite3_bind_parameter_count(inStmt);
    // Too few values are refused here because SQLite would take an unbound marker as null without
    // complaint.
    if (markers != int(inValues.size()))
        return Fail(SQLS_ERR_PARAMETER_COUNT, outText);
    StErrorMark errorMark;
    for (int i = 0; i < markers; ++i) {
        const VValueSingle* v = inValues[size_t(i)];
        // SQLite numbers its markers from 1 and the vector starts at 0. A null pointer has no kind
        // to choose a type by, so it goes with the whole-number type.
        VError err = db8z::BindValue(inStmt, i + 1, v != nullptr ? BindTypeOfValue(*v) : int16_t(DB8Z_Long8), v, true);
        if (err != VE_OK)
            return FailEngine(err, errorMark, outText);
    }
    return VE_OK;
}

// The text of a word or quoted identifier token as written.
std::string IdentOf(const std::string& inSQL, const Token& inToken)
{
    // The token of a quoted name already has its quotes removed and doubling undone. A plain word
    // is in capitals there, so its spelling is cut from the SQL by its offsets.
    if (inToken.fKind == Token::kQuoted)
        return inToken.fText;
    return inSQL.substr(inToken.fBegin, inToken.fEnd - inToken.fBegin);
}

bool IsIdent(const Token& inToken) { return inToken.fKind == Token::kWord || inToken.fKind == Token::kQuoted; }
bool IsWord(const Token& inToken, const char* inWord) { return inToken.fKind == Token::kWord && inToken.fText == inWord; }
bool IsPunct(const Token& inToken, char inChar)
{
    return inToken.fKind == Token::kPunct && inToken.fText.size() == 1 && inToken.fText[0] == inChar;
}

// Index of the first token at parenthesis depth 0 from inFrom that is the
// word inWord (or the end token).
size_t FindTopWord(const std::vector<Token>& inTokens, size_t inFrom, const char* inWord)
{
    // Words inside parentheses are passed over: in "UPDATE t SET a = (SELECT b FROM u WHERE c = 1)
    // WHERE d = 2" the search for WHERE finds the second one. Without a match the result is the
    // end token's index, so callers can index with it at once.
    int depth = 0;
    for (size_t i = inFrom; i < inTokens.size(); ++i) {
        const Token& t = inTokens[i];
        if (t.fKind == Token::kEnd)
            return i;
        if (IsPunct(t, '('))
            ++depth;
        else if (IsPunct(t, ')'))
            --depth;
        else if (depth == 0 && IsWord(t, inWord))
            return i;
    }
    return inTokens.size() - 1;
}

// Ends the use of a statement on each way out of a function. A statement that is not owned is only
// reset, which closes its read and leaves it with the connection; without that an early return
// would keep the read open.
struct PreparedQuery {
    sqlite3_stmt* fStmt = nullptr;
    bool fOwned = false;
    ~PreparedQuery()
    {
        if (fOwned && fStmt != nullptr)
            sqlite3_finalize(fStmt);
        else if (fStmt != nullptr)
            sqlite3_reset(fStmt);
    }
};

// Prepares a read on the session's connection: refused unless SQLite
// reports it read-only, so that no write escapes the engine's records.
VError PrepareRead(db8z::Connection* inConn, const std::string& inSQL, PreparedQuery& outQuery, VString& outText)
{
    StErrorMark errorMark;
    VError err = VE_OK;
    sqlite3_stmt* stmt = inConn->Prepare(inSQL, err);
    if (stmt == nullptr) {
        // The engine's own errors are dropped because the caller gets SQLite's message instead.
        errorMark.Drop();
        return Fail(SQLS_ERR_SYNTAX, outText, sqlite3_errmsg(inConn->Get()));
    }
    // Handed over before the test below, so that a refused statement is reset by the query's
    // destructor as well.
    outQuery.fStmt = stmt;
    if (!sqlite3_stmt_readonly(stmt))
        return Fail(SQLS_ERR_UNSUPPORTED, outText);
    return VE_OK;
}

// The type of the field a result column comes from, or 0 when there is none. With 0 the value's
// kind is later chosen from the cells themselves, as ColumnKind does.
int16_t FieldTypeOfColumn(CDB8ZBase* inBase, sqlite3_stmt* inStmt, int inColumn)
{
    const char* table = sqlite3_column_table_name(inStmt, inColumn);
    const char* origin = sqlite3_column_origin_name(inStmt, inColumn);
    // SQLite names no table or origin for an expression such as "a + 1" or "count(*)".
    if (table == nullptr || origin == nullptr)
        return 0;
    VRefPtr<CDB8ZTable> t(inBase->RetainTableByName(VString(table)), false);
    if (!t)
        return 0;
    VRefPtr<CDB8ZField> f(t->RetainFieldByName(VString(origin)), false);
    // The column's origin must match the field's name letter for letter; otherwise the column
    // counts as one without a field.
    if (!f || f->GetName().ToStdString() != origin)
        return 0;
    return f->GetTyp();
}

// The columns each record's row keeps for the engine alone: its number and
// its change stamp. They are no fields of the table.
bool IsEngineColumnName(std::string_view inName)
{
    const auto same = [&](std::string_view inOther) {
        // The lengths are compared first because std::equal reads as many characters of the second
        // name as the first one has.
        return inName.size() == inOther.size() &&
               std::equal(inName.begin(), inName.end(), inOther.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    return same("rowid") || same("db8z_stamp");
}

// Whether result column inColumn is one of the engine's own columns of a
// table of the base (which a star brings along with the fields).
bool IsEngineColumn(CDB8ZBase* inBase, sqlite3_stmt* inStmt, int inColumn)
{
    const char* table = sqlite3_column_table_name(inStmt, inColumn);
    const char* origin = sqlite3_column_origin_name(inStmt, inColumn);
    // The origin is the column's name in its table, so an alias given in the query does not hide
    // an engine column.
    if (table == nullptr || origin == nullptr || !IsEngineColumnName(origin))
        return false;
    VRefPtr<CDB8ZTable> t(inBase->RetainTableByName(VString(table)), false);
    if (!t)
        return false;
    VRefPtr<CDB8ZField> f(t->RetainFieldByName(VString(origin)), false);
    // A field that bears the same name makes this an ordinary column, which stays in the result.
    return !f;
}

// The UTF-16 units of a text value of the current row, added to ioUnits;
// returns their count. A text of ASCII characters only is widened from the
// UTF-8 SQLite keeps, which gives the units its own conversion would give
// without the copy it makes; any other text goes through that conversion,
// which stays the reference for every other sequence.
size_t AppendTextUnits(sqlite3_value* inValue, std::vector<char16_t>& ioUnits)
{
    const auto* bytes = sqlite3_value_text(inValue);
    const size_t count = bytes != nullptr ? size_t(sqlite3_value_bytes(inValue)) : 0;
    unsigned char high = 0;
    for (size_t i = 0; i < count; ++i)
        high |= bytes[i];
    // A position and not a pointer, because the resize below may move the units.
    const size_t at = ioUnits.size();
    // The bytes were combined with OR, so one byte of 0x80 or more is enough to leave this road.
    // For ASCII one byte is one unit: "abc" adds 3.
    if (bytes != nullptr && high < 0x80) {
        ioUnits.resize(at + count);
        char16_t* out = ioUnits.data() + at;
        for (size_t i = 0; i < count; ++i)
            out[i] = char16_t(bytes[i]);
        return count;
    }
    const auto* units = static_cast<const char16_t*>(sqlite3_value_text16(inValue));
    const size_t n = units != nullptr ? size_t(sqlite3_value_bytes16(inValue)) / 2 : 0;
    // If SQLite gives no text, the pointer is null and n is 0, so nothing is added.
    ioUnits.insert(ioUnits.end(), units, units + n);
    return n;
}

// Steps a query to its end, keeping every row; the engine's own columns
// are left out.
VError StepIntoResult(CDB8ZBase* inBase, sqlite3_stmt* inStmt, Result& outResult, VString& outText)
{
    outResult.Clear();
    // The positions of the columns that stay, in result order. With "rowid, a, b" coming from a
    // star, kept holds 1 and 2, and the cells of each row are stored without a gap.
    std::vector<int> kept;
    // The columns are read after the first step: a statement prepared
    // before another connection changed the structure (kept in the
    // connection's cache, or prepared on its schema of before) is prepared
    // again by that step, and only then has the columns of now.
    auto describe = [&]() {
        const int all = sqlite3_column_count(inStmt);
        kept.reserve(size_t(all));
        for (int c = 0; c < all; ++c) {
            if (IsEngineColumn(inBase, inStmt, c))
                continue;
            kept.push_back(c);
            const char* name = sqlite3_column_name(inStmt, c);
            outResult.fNames.emplace_back(name != nullptr ? name : "");
            outResult.fFieldTypes.push_back(FieldTypeOfColumn(inBase, inStmt, c));
        }
    };
    for (bool first = true;; first = false) {
        int rc = sqlite3_step(inStmt);
        // A query without rows is described as well, since its first step already gives
        // SQLITE_DONE: the caller still gets the names and types.
        if (first && (rc == SQLITE_ROW || rc == SQLITE_DONE))
            describe();
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return FailSQLite(sqlite3_db_handle(inStmt), rc, false, outText);
        for (const int c : kept) {
            // The cell's value read once from the row: the statement's
            // connection serves this thread alone (it is opened without
            // SQLite's mutex), so the value's own accessors read it as the
            // column accessors would, without finding the column again for
            // each of them.
            sqlite3_value* value = sqlite3_column_value(inStmt, c);
            sqls::Cell cell;
            // Read before the accessors below, because SQLite does not define the type of a value
            // after a conversion.
            cell.fType = uint8_t(sqlite3_value_type(value));
            switch (cell.fType) {
                case SQLITE_INTEGER:
                    cell.fValue = sqlite3_value_int64(value);
                    break;
                case SQLITE_FLOAT: {
                    double d = sqlite3_value_double(value);
                    // The double's bits are put into the integer field unchanged and copied back
                    // the same way when read, so no digit is lost.
                    std::memcpy(&cell.fValue, &d, sizeof d);
                    break;
                }
                case SQLITE_TEXT:
                    // The offset has to be taken before the text is appended, as it is the pool's
                    // size at that moment.
                    cell.fValue = int64_t(outResult.fText.size());
                    cell.fLength = uint32_t(AppendTextUnits(value, outResult.fText));
                    break;
                case SQLITE_BLOB: {
                    auto p = static_cast<const uint8_t*>(sqlite3_value_blob(value));
                    size_t n = size_t(sqlite3_value_bytes(value));
                    cell.fValue = int64_t(outResult.fBytes.size());
                    cell.fLength = uint32_t(n);
                    // SQLite gives a null pointer for an empty BLOB, so nothing is inserted then;
                    // the cell keeps its type with length 0.
                    if (n > 0)
                        outResult.fBytes.insert(outResult.fBytes.end(), p, p + n);
                    break;
                }
                default: break;
            }
            outResult.fCells.push_back(cell);
        }
        ++outResult.fRows;
    }
    return VE_OK;
}

// Reads the rows of a query as values of the given field types.
using Row = std::vector<std::unique_ptr<VValueSingle>>;
// One row of the statement's current step: a value of each type, read from
// the column inColumnOf gives it.
template <typename ColumnOf>
VError ReadRow(sqlite3_stmt* inStmt, const std::vector<int16_t>& inTypes, ColumnOf inColumnOf, Row& outRow,
               VString& outText)
{
    outRow.reserve(inTypes.size());
    for (size_t c = 0; c < inTypes.size(); ++c) {
        // The value is made in the field's type and not in the cell's, so ReadValue fills what the
        // record's field expects.
        std::unique_ptr<VValueSingle> v(db8z::NewValueForType(inTypes[c]));
        StErrorMark errorMark;
        if (!v)
            return Fail(SQLS_ERR_BAD_TYPE, outText);
        VError err = db8z::ReadValue(inStmt, inColumnOf(c), inTypes[c], *v);
        if (err != VE_OK)
            return FailEngine(err, errorMark, outText);
        outRow.push_back(std::move(v));
    }
    return VE_OK;
}

// Reads all rows before the caller changes a record, so that an UPDATE or DELETE works on a fixed
// list of records and does not meet its own changes. When outIDs is given, column 0 must be the
// record number and inFirstColumn is 1. With no types each row comes out empty, and the numbers
// are all that is gathered.
VError StepIntoRows(sqlite3_stmt* inStmt, const std::vector<int16_t>& inTypes, size_t inFirstColumn,
                    std::vector<int32_t>* outIDs, std::vector<Row>& outRows, VString& outText)
{
    for (;;) {
        int rc = sqlite3_step(inStmt);
        if (rc == SQLITE_DONE)
            return VE_OK;
        if (rc != SQLITE_ROW)
            return FailSQLite(sqlite3_db_handle(inStmt), rc, false, outText);
        if (outIDs != nullptr)
            outIDs->push_back(int32_t(sqlite3_column_int64(inStmt, 0)));
        Row row;
        if (VError err = ReadRow(
                inStmt, inTypes, [&](size_t c) { return int(c + inFirstColumn); }, row, outText);
            err != VE_OK)
            return err;
        outRows.push_back(std::move(row));
    }
}

// The rows of the SELECT an INSERT takes its values from, one value for each
// field inserted. A star brings the engine's own columns along: they are
// left out, as a query's result leaves them out. The columns are counted
// after the first step, which prepares again a statement prepared on the
// structure of before another connection changed it.
VError StepIntoInsertedRows(CDB8ZBase* inBase, sqlite3_stmt* inStmt, const std::vector<int16_t>& inTypes,
                            std::vector<Row>& outRows, VString& outText)
{
    std::vector<int> kept;
    for (bool first = true;; first = false) {
        int rc = sqlite3_step(inStmt);
        // Done on SQLITE_DONE too, so an INSERT whose SELECT finds no row still fails when its
        // columns do not match in number.
        if (first && (rc == SQLITE_ROW || rc == SQLITE_DONE)) {
            const int all = sqlite3_column_count(inStmt);
            for (int c = 0; c < all; ++c)
                if (!IsEngineColumn(inBase, inStmt, c))
                    kept.push_back(c);
            if (kept.size() != inTypes.size())
                return Fail(SQLS_ERR_PARAMETER_COUNT, outText, "The number of values does not match the columns.");
        }
        if (rc == SQLITE_DONE)
            return VE_OK;
        if (rc != SQLITE_ROW)
            return FailSQLite(sqlite3_db_handle(inStmt), rc, false, outText);
        Row row;
        // kept[c] leads from the place of a field to the column of the query, passing over the
        // engine's columns.
        if (VError err = ReadRow(
                inStmt, inTypes, [&](size_t c) { return kept[c]; }, row, outText);
            err != VE_OK)
            return err;
        outRows.push_back(std::move(row));
    }
}

// A statement's own savepoint on the session's context: the statement's
// changes are all kept or all undone, inside whatever transaction the
// process has open.
class StatementScope {
public:
    explicit StatementScope(CDB8ZBaseContext* inContext) : fContext(inContext) {}
    VError Begin(VString& outText)
    {
        StErrorMark errorMark;
        VError err = fContext->StartTransaction();
        if (err != VE_OK)
            return FailEngine(err, errorMark, outText);
        // Set only after the transaction has started: a scope whose Begin failed or was never
        // called undoes nothing.
        fOpen = true;
        return VE_OK;
    }
    VError Commit(VString& outText)
    {
        // Lowered before the commit, so that the destructor does not roll back a second time, and
        // perhaps an outer level, after a commit that failed.
        fOpen = false;
        StErrorMark errorMark;
        VError err = fContext->CommitTransaction();
        return err == VE_OK ? VE_OK : FailEngine(err, errorMark, outText);
    }
    ~StatementScope()
    {
        // Runners rely on this: they return at the first error, and leaving the function undoes
        // the records already written.
        if (!fOpen)
            return;
        StErrorDrop dropped;
        // Nothing more to report: the statement already failed.
        (void)fContext->RollBackTransaction();
    }

private:
    CDB8ZBaseContext* fContext;
    bool fOpen = false;
};

// A null pointer and a value that is null both set the field to null; the first comes from a
// caller that passes no value at all.
VError SetFieldFromValue(CDB8ZRecord* inRecord, int16_t inField, const VValueSingle* inValue, VString& outText)
{
    StErrorMark errorMark;
    VError err = (inValue == nullptr || inValue->IsNull()) ? inRecord->SetFieldToNull(inField)
                                                           : inRecord->SetFieldValue(inField, *inValue);
    return err == VE_OK ? VE_OK : FailEngine(err, errorMark, outText);
}

VError SaveRecord(CDB8ZRecord* inRecord, VString& outText)
{
    StErrorMark errorMark;
    VError err = inRecord->Save();
    return err == VE_OK ? VE_OK : FailEngine(err, errorMark, outText);
}

VRefPtr<CDB8ZTable> FindTable(CDB8ZBase* inBase, const std::string& inName)
{
    return VRefPtr<CDB8ZTable>(inBase->RetainTableByName(VString(inName.c_str())), false);
}

// Column types of CREATE TABLE and ALTER TABLE.
struct TypeName {
    const char* fName;
    int16_t fType;
};
// The names are in capitals because the tokens they are compared with are.
const TypeName kTypeNames[] = {
    {"BOOLEAN", DB8Z_Bool},  {"BOOL", DB8Z_Bool},         {"TINYINT", DB8Z_Byte},   {"SMALLINT", DB8Z_Word},
    {"INT", DB8Z_Long},      {"INTEGER", DB8Z_Long},      {"INT32", DB8Z_Long},     {"BIGINT", DB8Z_Long8},
    {"INT64", DB8Z_Long8},   {"REAL", DB8Z_Real},         {"DOUBLE", DB8Z_Real},    {"NUMERIC", DB8Z_Real},
    {"FLOAT", DB8Z_Float},   {"VARCHAR", DB8Z_String},    {"CHAR", DB8Z_String},    {"STRING", DB8Z_String},
    {"TEXT", DB8Z_Text},     {"CLOB", DB8Z_Text},         {"TIMESTAMP", DB8Z_Time}, {"DATE", DB8Z_Time},
    {"DATETIME", DB8Z_Time}, {"DURATION", DB8Z_Duration}, {"INTERVAL", DB8Z_Duration},
    {"BLOB", DB8Z_Blob},     {"PICTURE", DB8Z_Image},     {"OBJECT", DB8Z_Object},
};

// A column definition from tokens[ioPos]: name, type, optional (n), then
// constraints up to the next top-level "," or ")".
VError ReadColumnDef(const std::string& inSQL, const std::vector<Token>& inTokens, size_t& ioPos,
                     DB8ZFieldDef& outDef, bool& outPrimary, VString& outText)
{
    // Leaves ioPos on the "," or ")" behind the definition for the caller to read. "Name
    // VARCHAR(40) NOT NULL" gives the text type with length 255, then 40 from the parentheses,
    // then fNotNull. A primary key is only reported, because it belongs to the table and not to
    // the field.
    outPrimary = false;
    if (!IsIdent(inTokens[ioPos]))
        return Fail(SQLS_ERR_SYNTAX, outText, "A column name is expected.");
    outDef.fName = VString(IdentOf(inSQL, inTokens[ioPos++]).c_str());
    if (inTokens[ioPos].fKind != Token::kWord)
        return Fail(SQLS_ERR_SYNTAX, outText, "A column type is expected.");
    const std::string type = inTokens[ioPos++].fText;
    bool found = false;
    for (const TypeName& t : kTypeNames) {
        if (type == t.fName) {
            outDef.fType = t.fType;
            found = true;
        }
    }
    if (!found)
        return Fail(SQLS_ERR_BAD_TYPE, outText, "The column type " + type + " is not supported.");
    // A text column without a length gets the largest one allowed.
    if (outDef.fType == DB8Z_String)
        outDef.fLimitingLength = 255;
    if (IsPunct(inTokens[ioPos], '(')) {
        ++ioPos;
        if (inTokens[ioPos].fKind != Token::kNumber)
            return Fail(SQLS_ERR_SYNTAX, outText, "A length is expected.");
        const long n = std::strtol(inTokens[ioPos++].fText.c_str(), nullptr, 10);
        // The length matters for text columns only: "INT(11)" is accepted and its 11 has no
        // effect.
        if (outDef.fType == DB8Z_String) {
            if (n < 1 || n > 255)
                return Fail(SQLS_ERR_BAD_TYPE, outText, "A text column holds 1 to 255 characters.");
            outDef.fLimitingLength = int32_t(n);
        }
        if (!IsPunct(inTokens[ioPos++], ')'))
            return Fail(SQLS_ERR_SYNTAX, outText, "\")\" is expected.");
    }
    // The end token is tested as well, so a definition cut short does not run past the list.
    while (inTokens[ioPos].fKind != Token::kEnd && !IsPunct(inTokens[ioPos], ',') && !IsPunct(inTokens[ioPos], ')')) {
        const Token& t = inTokens[ioPos++];
        if (IsWord(t, "NOT") && IsWord(inTokens[ioPos], "NULL")) {
            outDef.fNotNull = true;
            ++ioPos;
        } else if (IsWord(t, "UNIQUE")) {
            outDef.fUnique = true;
        } else if (IsWord(t, "PRIMARY") && IsWord(inTokens[ioPos], "KEY")) {
            outPrimary = true;
            ++ioPos;
        } else if (IsWord(t, "AUTO_INCREMENT") || IsWord(t, "AUTOINCREMENT")) {
            outDef.fAutoSequence = true;
        } else if (!IsWord(t, "NULL")) {
            // A plain NULL states the default and is passed over. Everything unknown is refused
            // here, as is a NOT without its NULL, so that no constraint is lost in silence.
            return Fail(SQLS_ERR_UNSUPPORTED, outText, "The column constraint " + t.fText + " is not supported.");
        }
    }
    return VE_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// Component and sessions

CSQLServer* CSQLServer::RetainComponent(OsType inKind)
{
    if (inKind != kSQLServerSignature)
        return nullptr;
    // A local static is made once even when threads meet here, so all callers share one server.
    static CSQLServer* sServer = new CSQLServer();   // lives as long as the program
    sServer->Retain(nullptr);
    return sServer;
}

CSQLServer::CSQLServer() = default;
CSQLServer::~CSQLServer() = default;

VError CSQLServer::OpenSession(CDB8ZBase* inBase, CDB8ZBaseContext* inContext, bool inApplicationBase,
                               uint32_t inUserID, int64_t& outSession)
{
    // Set first, so that a failed call leaves a number that finds no session.
    outSession = -1;
    // Without a base and context: a session that only parses and describes
    // (a remote client's blocks, run by its server).
    const bool parseOnly = inBase == nullptr && inContext == nullptr;
    // Base and context come both or neither, and the context must belong to that base; a mixed
    // pair would write one base through another's context.
    if (!parseOnly && (inBase == nullptr || inContext == nullptr || inContext->GetBase() != inBase))
        return SQLSCode(SQLS_ERR_NO_SESSION);
    auto s = std::make_shared<Session>();
    s->fBase = VRefPtr<CDB8ZBase>(inBase);
    s->fContext = VRefPtr<CDB8ZBaseContext>(inContext);
    s->fApplication = inApplicationBase;
    // These two stay as they are for the session's life. SetSessionDatabase and USE DATABASE
    // change only the current pair.
    s->fHomeBase = s->fBase;
    s->fHomeContext = s->fContext;
    s->fUser = inUserID;
    // The session is complete before the lock is taken, so other threads find it whole or not at
    // all.
    std::lock_guard<std::mutex> lock(fMutex);
    // Numbers only go up, so the number of a closed session is not given to a new one and a stale
    // number finds nothing.
    outSession = fNextSession++;
    fSessions[outSession] = std::move(s);
    // The first application base stays. Later sessions do not replace it; SetApplicationBase or
    // UnregisterDatabase has to change it.
    if (inApplicationBase && !fApplicationBase && inBase != nullptr)
        fApplicationBase = VRefPtr<CDB8ZBase>(inBase);
    return VE_OK;
}

void CSQLServer::CloseSession(int64_t inSession)
{
    // Declared before the lock so that it is destroyed after it: locals end in reverse order, and
    // the session's base, context and results are released with the mutex free.
    std::shared_ptr<Session> gone;
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fSessions.find(inSession);
    if (it == fSessions.end())
        return;
    gone = std::move(it->second);
    // A call in ExecuteStatementRows that still holds the session sees this before its next row
    // and fails there.
    gone->fClosed.store(true, std::memory_order_relaxed);
    fSessions.erase(it);
    // A run of rows may hold the session still: its results are its own
    // until it lets go.
    if (gone.use_count() == 1 && !gone->fResults.empty()) {
        for (Result& r : gone->fResults)
            r.Clear();
        // Keeps the emptied results for the next ParseStatements of a session that has none, so
        // short sessions in a row do not take their memory anew. Only one set is kept, the latest.
        fKeptResults = std::make_shared<std::vector<Result>>(std::move(gone->fResults));
    }
}

bool CSQLServer::HasSession(int64_t inSession) const { return _Find(inSession) != nullptr; }

// The pointer is copied while the mutex is held, and the copy keeps the session alive after it is
// let go, even if another thread closes the session meanwhile.
std::shared_ptr<Session> CSQLServer::_Find(int64_t inSession) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fSessions.find(inSession);
    return it == fSessions.end() ? nullptr : it->second;
}

// Gives 0 when the result is there and outSession is set, otherwise the number to report. Callers
// index fResults right after it, so the range test here is the one they rely on.
uint32_t CSQLServer::_FindResult(int64_t inSession, int32_t inIndex, std::shared_ptr<Session>& outSession) const
{
    outSession = _Find(inSession);
    if (!outSession)
        return SQLS_ERR_NO_SESSION;
    if (inIndex < 0 || size_t(inIndex) >= outSession->fResults.size())
        return SQLS_ERR_STATEMENT_INDEX;
    return 0;
}

VError CSQLServer::SetSessionDatabase(int64_t inSession, CDB8ZBase* inBase, CDB8ZBaseContext* inContext,
                                      bool inApplicationBase)
{
    auto s = _Find(inSession);
    if (!s)
        return SQLSCode(SQLS_ERR_NO_SESSION);
    if (inBase == nullptr || inContext == nullptr)
        return SQLSCode(SQLS_ERR_NO_SESSION);
    // The statements stay with the session. An INSERT plan made on the former base is found stale
    // by PlanHolds and read again at its next execution.
    s->fBase = VRefPtr<CDB8ZBase>(inBase);
    s->fContext = VRefPtr<CDB8ZBaseContext>(inContext);
    s->fApplication = inApplicationBase;
    return VE_OK;
}

void CSQLServer::RegisterDatabase(const VString& inName, CDB8ZBase* inBase)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fDatabases.emplace_back(inName, VRefPtr<CDB8ZBase>(inBase));
}

void CSQLServer::UnregisterDatabase(CDB8ZBase* inBase)
{
    std::lock_guard<std::mutex> lock(fMutex);
    // Removes the base under all names it was registered with.
    std::erase_if(fDatabases, [&](const auto& d) { return d.second.Get() == inBase; });
    if (fApplicationBase.Get() == inBase)
        fApplicationBase = nullptr;
}

void CSQLServer::SetApplicationBase(CDB8ZBase* inBase)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fApplicationBase = VRefPtr<CDB8ZBase>(inBase);
}

SQLSSettings CSQLServer::GetSettings() const
{
    std::lock_guard<std::mutex> lock(fMutex);
    return fSettings;
}

void CSQLServer::SetSettings(const SQLSSettings& inSettings)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fSettings = inSettings;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// The table that field references name, when all of them name one table
// of the base; -1 otherwise.
int16_t TableOfReferences(CDB8ZBase* inBase, const std::vector<sqls::Reference>& inRefs)
{
    // -1 means "not one table": the list is empty, holds a variable, names an unknown table or
    // mixes two tables. The first field sets the number and the later ones have to agree with it.
    int16_t table = -1;
    if (inBase == nullptr)
        return table;
    for (const sqls::Reference& r : inRefs) {
        if (!r.fIsField)
            return -1;
        VRefPtr<CDB8ZTable> t(inBase->RetainTableByName(r.fTable), false);
        if (!t || (table != -1 && t->GetNum() != table))
            return -1;
        table = t->GetNum();
    }
    return table;
}

// Fills the parts that depend on one statement. The count and the place in the text are left to
// the caller, which knows whether it describes one statement or several.
void Describe(CDB8ZBase* inBase, const Statement& inStatement, SQLSDescription& outDescription)
{
    outDescription.fParameterNames.clear();
    outDescription.fIntoNames.clear();
    for (const sqls::Reference& r : inStatement.fParameters)
        outDescription.fParameterNames.push_back(r.fName);
    for (const sqls::Reference& r : inStatement.fInto)
        outDescription.fIntoNames.push_back(r.fName);
    outDescription.fParameterTable = TableOfReferences(inBase, inStatement.fParameters);
    outDescription.fIntoTable = TableOfReferences(inBase, inStatement.fInto);
    outDescription.fKind = inStatement.fKind;
    outDescription.fText = inStatement.fText;
    // A replication names the variables of its stamps after "REMOTE STAMP"
    // and "LOCAL STAMP".
    outDescription.fRemoteStampName = VString(kNoRemoteStamp);
    outDescription.fLocalStampName = VString(kNoLocalStamp);
    if (inStatement.fKind == SQLS_Kind_ReplicateSelect || inStatement.fKind == SQLS_Kind_Synchronize) {
        std::vector<Token> t;
        sqls::Tokenize(inStatement.fSQL, t);
        size_t marker = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].fKind != Token::kMarker)
                continue;
            // For "REMOTE STAMP ?" the marker is token i, STAMP is i - 1 and REMOTE is i - 2.
            if (i >= 2 && IsWord(t[i - 1], "STAMP") && marker < inStatement.fParameters.size()) {
                if (IsWord(t[i - 2], "REMOTE"))
                    outDescription.fRemoteStampName = inStatement.fParameters[marker].fName;
                else if (IsWord(t[i - 2], "LOCAL"))
                    outDescription.fLocalStampName = inStatement.fParameters[marker].fName;
            }
            // Counts each marker, also those without a stamp, because the count is the index into
            // fParameters.
            ++marker;
        }
    }
}

// Parses a text; 1417 for a blank text, 1607 for one with no statement.
VError ParseInto(const VString& inText, std::vector<Statement>& outStatements, SQLSDescription& outDescription)
{
    sqls::ParseError err;
    if (!sqls::ParseText(inText, outStatements, err)) {
        outDescription.fErrorText = err.fText;
        outDescription.fLine = err.fLine;
        outDescription.fColumn = err.fColumn;
        return SQLSCode(err.fNumber);
    }
    if (outStatements.empty()) {
        // Only a text of spaces, tabs and line ends is blank. One with just a comment or a
        // semicolon also has no statement but gives the other number.
        bool blank = true;
        for (VIndex i = 1; i <= inText.GetLength(); ++i) {
            UniChar c = inText.GetUniChar(i);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                blank = false;
        }
        return SQLSCode(blank ? SQLS_ERR_NOTHING_TO_RUN : SQLS_ERR_NOTHING_TO_RUN_EMPTY);
    }
    return VE_OK;
}

}  // namespace

VError CSQLServer::ParseStatements(int64_t inSession, const VString& inText, SQLSDescription& outDescription)
{
    auto s = _Find(inSession);
    if (!s)
        return SQLSCode(SQLS_ERR_NO_SESSION);
    outDescription.fParameterNames.clear();
    outDescription.fIntoNames.clear();
    std::vector<Statement> statements;
    // The old statements and results go before the text is parsed, so a failed parse leaves the
    // session with neither.
    s->fStatements.clear();
    // The results' memory stays for the new statements: the session's own,
    // else that of the last session closed.
    std::vector<Result> kept = std::move(s->fResults);
    s->fResults.clear();
    // The shared memory is taken only when the session has none of its own, which saves the lock
    // for a session that parses again and again.
    if (kept.empty()) {
        std::lock_guard<std::mutex> lock(fMutex);
        if (fKeptResults) {
            kept = std::move(*fKeptResults);
            fKeptResults.reset();
        }
    }
    for (Result& r : kept)
        r.Clear();
    // On failure the kept results are freed here with the function's locals, and the session stays
    // empty.
    VError err = ParseInto(inText, statements, outDescription);
    if (err != VE_OK)
        return err;
    int16_t paramTable = -1, intoTable = -1;
    for (size_t i = 0; i < statements.size(); ++i) {
        SQLSDescription one;
        Describe(s->fBase.Get(), statements[i], one);
        outDescription.fParameterNames.insert(outDescription.fParameterNames.end(), one.fParameterNames.begin(),
                                              one.fParameterNames.end());
        outDescription.fIntoNames.insert(outDescription.fIntoNames.end(), one.fIntoNames.begin(),
                                         one.fIntoNames.end());
        // The names of all statements are joined, but the two tables are those of the first
        // statement alone.
        if (i == 0) {
            paramTable = one.fParameterTable;
            intoTable = one.fIntoTable;
        }
    }
    outDescription.fParameterTable = paramTable;
    outDescription.fIntoTable = intoTable;
    outDescription.fCount = int32_t(statements.size());
    // The statement's own kind is told only when there is just one; several statements have no
    // kind in common.
    outDescription.fKind = statements.size() == 1 ? statements[0].fKind : int16_t(SQLS_Kind_Initial);
    s->fStatements = std::move(statements);
    // Makes exactly one result per statement: missing ones are added empty, surplus ones freed.
    kept.resize(s->fStatements.size());
    s->fResults = std::move(kept);
    return VE_OK;
}

VError CSQLServer::DescribeStatement(int64_t inSession, int32_t inIndex, SQLSDescription& outDescription)
{
    auto s = _Find(inSession);
    if (!s)
        return SQLSCode(SQLS_ERR_NO_SESSION);
    // The place in the text comes from the last parse, so it refers to the text given then.
    if (inIndex < 0 || size_t(inIndex) >= s->fStatements.size())
        return SQLSCode(SQLS_ERR_STATEMENT_INDEX);
    Describe(s->fBase.Get(), s->fStatements[size_t(inIndex)], outDescription);
    outDescription.fCount = 1;
    outDescription.fLine = s->fStatements[size_t(inIndex)].fLine;
    outDescription.fColumn = s->fStatements[size_t(inIndex)].fColumn;
    return VE_OK;
}

VError CSQLServer::AnalyzeStatement(int64_t inSession, const VString& inText, SQLSDescription& outDescription,
                                    bool* /*ioCooperativeTwin*/)
{
    auto s = _Find(inSession);
    if (!s)
        return SQLSCode(SQLS_ERR_NO_SESSION);
    // A list of its own: analyzing a text leaves the session's statements and results untouched.
    std::vector<Statement> statements;
    VError err = ParseInto(inText, statements, outDescription);
    if (err != VE_OK)
        return err;
    // The first statement is there, since ParseInto gives an error for an empty list. Only this
    // one is described, while fCount tells how many the text holds.
    Describe(s->fBase.Get(), statements[0], outDescription);
    outDescription.fCount = int32_t(statements.size());
    return VE_OK;
}

VError CSQLServer::ReplaceStatement(int64_t inSession, int32_t inIndex, const VString& inText, int32_t& outCount,
                                    SQLSDescription& outDescription, bool* /*ioCooperativeTwin*/)
{
    outCount = 0;
    auto s = _Find(inSession);
    if (!s)
        return SQLSCode(SQLS_ERR_NO_SESSION);
    if (inIndex < 0 || size_t(inIndex) >= s->fStatements.size())
        return SQLSCode(SQLS_ERR_STATEMENT_INDEX);
    std::vector<Statement> statements;
    VError err = ParseInto(inText, statements, outDescription);
    // A text without statements is let through: the old statement is then removed with nothing in
    // its place, and the number is still returned at the end.
    if (err != VE_OK && err != SQLSCode(SQLS_ERR_NOTHING_TO_RUN) && err != SQLSCode(SQLS_ERR_NOTHING_TO_RUN_EMPTY))
        return err;
    auto at = s->fStatements.begin() + inIndex;
    // erase gives the position behind the removed statement, where the new ones go. Replacing
    // statement 1 of 3 by two statements leaves four, and the former statement 2 is now 3.
    at = s->fStatements.erase(at);
    s->fStatements.insert(at, std::make_move_iterator(statements.begin()), std::make_move_iterator(statements.end()));
    // All results are dropped, not just this statement's, because the indexes behind it may have
    // moved.
    s->fResults.clear();
    s->fResults.resize(s->fStatements.size());
    outCount = int32_t(statements.size());
    return err;
}

// ---------------------------------------------------------------------------
// Execution

namespace {

// What a runner needs for one execution. Most members refer to objects of the caller or the
// session, so it must not be kept after the call.
struct ExecContext {
    Session& fSession;
    const Statement& fStatement;
    Result& fResult;
    const std::vector<const VValueSingle*>& fValues;
    SQLSExecution& fOut;
    db8z::Connection* fConn;
    const std::vector<Token>& fTokens;
    VProgressIndicator* fProgress = nullptr;
};

// The progress of a statement over several records: a session of the
// indicator, when one is given, from the first record to the last. A stop
// asked through it ends the statement, and its savepoint keeps nothing.
class RecordProgress {
public:
    // One record or none shows no progress: the pointer is then null, and Step and the destructor
    // do nothing.
    RecordProgress(VProgressIndicator* inProgress, size_t inCount, const char* inMessage)
        : fProgress(inCount > 1 ? inProgress : nullptr)
    {
        if (fProgress != nullptr)
            fProgress->BeginSession(int64_t(inCount), VString(inMessage));
    }
    ~RecordProgress()
    {
        if (fProgress != nullptr)
            fProgress->EndSession();
    }
    RecordProgress(const RecordProgress&) = delete;
    RecordProgress& operator=(const RecordProgress&) = delete;
    // Before record inIndex (from 0).
    VError Step(size_t inIndex, VString& outText)
    {
        // Progress gives false when the user asked to stop. The runner returns the error from
        // here, and its scope undoes the records done so far.
        if (fProgress == nullptr || fProgress->Progress(int64_t(inIndex)))
            return VE_OK;
        return Fail(SQLS_ERR_EXECUTION, outText, "The statement was stopped.");
    }

private:
    VProgressIndicator* fProgress;
};

VError RunSelect(ExecContext& ioExec, bool inQueryBySQL)
{
    const std::string& sql = ioExec.fStatement.fSQL;
    if (inQueryBySQL) {
        // "SELECT * FROM table ...": the result is the table's records.
        const auto& t = ioExec.fTokens;
        // Five tokens are the shortest form: SELECT, "*", FROM, the table and the end token.
        if (t.size() < 5 || !IsWord(t[0], "SELECT") || !IsPunct(t[1], '*') || !IsWord(t[2], "FROM") || !IsIdent(t[3]))
            return Fail(SQLS_ERR_UNSUPPORTED, ioExec.fOut.fErrorText);
        VRefPtr<CDB8ZTable> table = FindTable(ioExec.fSession.fBase.Get(), IdentOf(sql, t[3]));
        if (!table)
            return Fail(SQLS_ERR_TABLE_NOT_FOUND, ioExec.fOut.fErrorText);
        PreparedQuery q;
        // Only the part before FROM is exchanged: "SELECT * FROM t WHERE a = 1" runs as "SELECT
        // rowid FROM t WHERE a = 1". The markers all stand behind FROM, so the values bind as they
        // were given.
        VError err = PrepareRead(ioExec.fConn, "SELECT rowid " + sql.substr(t[2].fBegin), q, ioExec.fOut.fErrorText);
        if (err == VE_OK)
            err = BindValues(q.fStmt, ioExec.fValues, ioExec.fOut.fErrorText);
        if (err != VE_OK)
            return err;
        std::vector<int32_t> ids;
        std::vector<Row> none;
        // No types are asked for, so just the record numbers are read.
        err = StepIntoRows(q.fStmt, {}, 1, &ids, none, ioExec.fOut.fErrorText);
        if (err != VE_OK)
            return err;
        VRefPtr<CDB8ZSelection> sel(table->NewSelection(), false);
        sel->SetIDs(std::move(ids));
        ioExec.fOut.fRowCount = sel->CountRecords();
        // The records go to the session's selection, and the statement's own result stays empty.
        ioExec.fSession.fSelection = sel;
        return VE_OK;
    }
    // The engine's own columns are no columns of the tables: named, they
    // are unknown, as any other missing column.
    for (const Token& t : ioExec.fTokens)
        if (IsIdent(t) && IsEngineColumnName(IdentOf(sql, t)))
            return Fail(SQLS_ERR_SYNTAX, ioExec.fOut.fErrorText, "no such column: " + IdentOf(sql, t));
    PreparedQuery q;
    VError err = PrepareRead(ioExec.fConn, sql, q, ioExec.fOut.fErrorText);
    if (err == VE_OK)
        err = BindValues(q.fStmt, ioExec.fValues, ioExec.fOut.fErrorText);
    if (err == VE_OK)
        err = StepIntoResult(ioExec.fSession.fBase.Get(), q.fStmt, ioExec.fResult, ioExec.fOut.fErrorText);
    if (err != VE_OK) {
        // A failure in the middle leaves the rows read so far; they are emptied so that half a
        // result is not taken for a whole one.
        ioExec.fResult.Clear();
        return err;
    }
    ioExec.fOut.fRowCount = ioExec.fResult.fRows;
    ioExec.fOut.fColumnCount = int32_t(ioExec.fResult.fNames.size());
    // The names are copied only for a caller that asked for them.
    if (ioExec.fOut.fColumnNames != nullptr)
        *ioExec.fOut.fColumnNames = ioExec.fResult.fNames;
    return VE_OK;
}

}   // namespace

// An INSERT's table, columns and form as its first execution read them from
// the tokens; kept while the base's structure and the table's definition
// stay the same (a rename or a new field gives a new reading).
struct sqls::InsertPlan {
    const CDB8ZBase* fBase = nullptr;
    // Both stamps are copies from the moment of reading. The plan holds as long as the base and
    // the table still show the same values.
    int32_t fStructureStamp = 0;
    int32_t fDefinitionStamp = 0;
    VRefPtr<CDB8ZTable> fTable;
    std::vector<int16_t> fFields;
    std::vector<int16_t> fTypes;
    size_t fValuesAt = 0;    // the token where the values (or the SELECT) start
    bool fDefault = false;   // DEFAULT VALUES
    bool fDirect = false;    // one row of markers only
    // The record of the last addition, made new again for the next one.
    VRefPtr<CDB8ZRecord> fSpare;
};

namespace {

// The base is compared before the stamps, because a stamp means something only within its base:
// after USE DATABASE two bases may show equal numbers.
bool PlanHolds(const sqls::InsertPlan* inPlan, const CDB8ZBase* inBase)
{
    return inPlan != nullptr && inPlan->fBase == inBase && inPlan->fStructureStamp == inBase->GetStructureStamp() &&
           inPlan->fDefinitionStamp == inPlan->fTable->GetDefinitionStamp();
}

// Reads the table, the columns and the form of the values. The plan is written only at the end, so
// a failure leaves it as it came.
VError PlanInsert(ExecContext& ioExec, sqls::InsertPlan& outPlan)
{
    const std::string& sql = ioExec.fStatement.fSQL;
    const auto& t = ioExec.fTokens;
    VString& text = ioExec.fOut.fErrorText;
    if (t.size() < 4 || !IsWord(t[1], "INTO") || !IsIdent(t[2]))
        return Fail(SQLS_ERR_UNSUPPORTED, text);
    CDB8ZBase* base = ioExec.fSession.fBase.Get();
    VRefPtr<CDB8ZTable> table = FindTable(base, IdentOf(sql, t[2]));
    if (!table)
        return Fail(SQLS_ERR_TABLE_NOT_FOUND, text, "The table " + IdentOf(sql, t[2]) + " does not exist.");
    std::vector<int16_t> fields;
    size_t pos = 3;
    if (IsPunct(t[pos], '(')) {
        ++pos;
        while (IsIdent(t[pos])) {
            const std::string name = IdentOf(sql, t[pos++]);
            VRefPtr<CDB8ZField> f(table->RetainFieldByName(VString(name.c_str())), false);
            if (!f)
                return Fail(SQLS_ERR_FIELD_NOT_FOUND, text, "The field " + name + " does not exist.");
            // The position in the record is stored and not the field, so each row sets its values
            // without searching by name.
            fields.push_back(f->GetPosInRec());
            if (!IsPunct(t[pos], ','))
                break;
            ++pos;
        }
        if (!IsPunct(t[pos++], ')'))
            return Fail(SQLS_ERR_SYNTAX, text, "\")\" is expected after the column names.");
    } else {
        // Without a list of columns the values go to all fields in their order, which starts at 1.
        for (int16_t f = 1; f <= table->CountFields(); ++f)
            fields.push_back(f);
    }
    std::vector<int16_t> types;
    for (int16_t f : fields)
        types.push_back(table->GetField(f)->GetTyp());
    bool isDefault = false, isDirect = false;
    // The end token has to follow at once. Looking two tokens ahead stays within the list, because
    // each test before it has met a real token.
    if (IsWord(t[pos], "DEFAULT") && IsWord(t[pos + 1], "VALUES") && t[pos + 2].fKind == Token::kEnd) {
        isDefault = true;
    } else if (IsWord(t[pos], "VALUES") && IsPunct(t[pos + 1], '(')) {
        // One row of markers only: the values go to the record as they are.
        size_t k = pos + 2;
        size_t markers = 0;
        // Counts the markers of "(?, ?)". In "(?, 1)" the loop stops at the number, the closing
        // parenthesis is not there, and the row is left to SQLite to work out.
        while (t[k].fKind == Token::kMarker) {
            ++markers;
            ++k;
            if (!IsPunct(t[k], ','))
                break;
            ++k;
        }
        // A second row, such as "(?), (?)", fails the test for the end token and goes through
        // SQLite as well.
        isDirect = IsPunct(t[k], ')') && t[k + 1].fKind == Token::kEnd && markers == ioExec.fValues.size();
        // Rows that SQLite works out are counted after their first step; a direct row never gets
        // there, so its count is compared here.
        if (isDirect && markers != fields.size())
            return Fail(SQLS_ERR_PARAMETER_COUNT, text, "The number of values does not match the columns.");
    }
    outPlan.fBase = base;
    outPlan.fStructureStamp = base->GetStructureStamp();
    outPlan.fDefinitionStamp = table->GetDefinitionStamp();
    outPlan.fTable = table;
    outPlan.fFields = std::move(fields);
    outPlan.fTypes = std::move(types);
    outPlan.fValuesAt = pos;
    outPlan.fDefault = isDefault;
    outPlan.fDirect = isDirect;
    return VE_OK;
}

// One record of an INSERT: a record of the plan's table (the plan's spare
// one when it can be), its fields set from inValueAt(column), saved.
template <class ValueAt>
VError AddRecord(sqls::InsertPlan& ioPlan, const std::vector<int16_t>& inFields, CDB8ZBaseContext* inContext,
                 const ValueAt& inValueAt, VString& outText)
{
    StErrorMark errorMark;
    VError err = VE_OK;
    // The spare record leaves the plan at once. If a field or the save fails, the half-filled
    // record is released and the next row starts with a new one.
    VRefPtr<CDB8ZRecord> rec = std::move(ioPlan.fSpare);
    // A record belongs to the context it was made in, so a spare one from another context is not
    // used.
    if (!rec || rec->_GetContext() != inContext)
        rec = VRefPtr<CDB8ZRecord>(ioPlan.fTable->NewRecord(inContext, err), false);
    if (!rec)
        return FailEngine(err, errorMark, outText);
    for (size_t c = 0; c < inFields.size(); ++c) {
        // The fields are set one by one before the single save, which then sees the record
        // complete.
        err = SetFieldFromValue(rec.Get(), inFields[c], inValueAt(c), outText);
        if (err != VE_OK)
            return err;
    }
    err = SaveRecord(rec.Get(), outText);
    if (err != VE_OK)
        return err;
    // Done with at once, as its release would be.
    if (rec->MakeNewAgain())
        ioPlan.fSpare = std::move(rec);
    return VE_OK;
}

VError RunInsert(ExecContext& ioExec)
{
    const std::string& sql = ioExec.fStatement.fSQL;
    const auto& t = ioExec.fTokens;
    VString& text = ioExec.fOut.fErrorText;
    // The plan lives with the statement and outlasts this call, so the next execution can skip the
    // reading. AddDirectRow and LeanInsert use the same one.
    std::shared_ptr<sqls::InsertPlan>& plan = ioExec.fStatement.fInsertPlan;
    if (!PlanHolds(plan.get(), ioExec.fSession.fBase.Get())) {
        auto fresh = std::make_shared<sqls::InsertPlan>();
        // The old plan goes first: if the new reading fails, no stale plan is left behind.
        plan.reset();
        if (VError err = PlanInsert(ioExec, *fresh); err != VE_OK)
            return err;
        plan = std::move(fresh);
    }
    static const std::vector<int16_t> kNoFields;
    const std::vector<int16_t>& fields = plan->fDefault ? kNoFields : plan->fFields;
    const bool isDirect = plan->fDirect;
    std::vector<Row> rows;
    if (plan->fDefault) {
        // DEFAULT VALUES adds one row without values; with no fields to set, the record is saved
        // as it was made.
        rows.emplace_back();
    } else if (!isDirect) {
        PreparedQuery q;
        // The text from VALUES or SELECT on runs as a query of its own: "INSERT INTO t (a, b)
        // VALUES (1, 2), (3, 4)" prepares "VALUES (1, 2), (3, 4)" and gives two rows. They are all
        // read before the first record is added, so an INSERT that selects from its own table does
        // not meet the rows it adds.
        VError err = PrepareRead(ioExec.fConn, sql.substr(t[plan->fValuesAt].fBegin), q, text);
        if (err == VE_OK)
            err = BindValues(q.fStmt, ioExec.fValues, text);
        if (err == VE_OK)
            err = StepIntoInsertedRows(ioExec.fSession.fBase.Get(), q.fStmt, plan->fTypes, rows, text);
        if (err != VE_OK)
            return err;
    }
    const std::vector<const VValueSingle*>& direct = ioExec.fValues;
    CDB8ZBaseContext* context = ioExec.fSession.fContext.Get();
    // A SELECT may give no row: the count is then 0 and the statement succeeds without a change.
    const size_t count = isDirect ? 1 : rows.size();
    // One record saves atomically on its own; several share a savepoint.
    StatementScope scope(context);
    if (count > 1) {
        VError err = scope.Begin(text);
        if (err != VE_OK)
            return err;
    }
    RecordProgress progress(ioExec.fProgress, count, "Adding records");
    for (size_t r = 0; r < count; ++r) {
        if (VError stopped = progress.Step(r, text); stopped != VE_OK)
            return stopped;
        // A direct row takes the caller's values as they are, the others come from the rows read
        // above.
        VError err = AddRecord(
            *plan, fields, context, [&](size_t c) { return isDirect ? direct[c] : rows[r][c].get(); }, text);
        if (err != VE_OK)
            return err;
    }
    return count > 1 ? scope.Commit(text) : VE_OK;
}

// The next row of an INSERT whose plan holds and takes one row of
// references (the values as they are): added as RunInsert adds its one row,
// without reading the tokens or the plan again. False, with nothing done,
// when the statement is of another kind or form, or its plan no longer
// holds: ExecuteStatement's path then runs it.
bool AddDirectRow(Session& ioSession, Statement& ioStatement, const std::vector<const VValueSingle*>& inValues,
                  SQLSExecution& ioExecution, VError& outError)
{
    // AddRecord takes all of this for granted: the connection is there, values, parameters and
    // fields agree in number, and the plan is current. Where one test fails, _ExecuteInSession
    // runs the statement and gives the proper error or a new plan.
    sqls::InsertPlan* plan = ioStatement.fInsertPlan.get();
    if (ioStatement.fKind != SQLS_Kind_Insert || plan == nullptr || !plan->fDirect || plan->fDefault ||
        !ioSession.fContext || ioSession.fContext->_GetConnection() == nullptr ||
        ioStatement.fParameters.size() != inValues.size() || plan->fFields.size() != inValues.size() ||
        !PlanHolds(plan, ioSession.fBase.Get()))
        return false;
    // The statement's result stays empty, as an INSERT leaves it.
    outError = AddRecord(
        *plan, plan->fFields, ioSession.fContext.Get(), [&](size_t c) { return inValues[c]; }, ioExecution.fErrorText);
    // True means that the row was taken, not that it succeeded; outError tells that.
    return true;
}

// The rows of a direct INSERT run once per row, once its first row has been
// saved as a record (the engine's statement for the table's new records
// ready, the table's numbers reserved in the transaction): the engine adds
// the others straight from their values while the plan holds.
struct LeanInsert {
    // Held as a shared pointer so that the table and fields stay valid for fRows even if the
    // statement drops its plan meanwhile.
    std::shared_ptr<sqls::InsertPlan> fPlan;
    CDB8ZBaseContext::NewRows fRows;

    static std::optional<LeanInsert> Begin(Session& ioSession, int32_t inIndex, size_t inValueCount)
    {
        if (inIndex < 0 || size_t(inIndex) >= ioSession.fStatements.size() || !ioSession.fContext)
            return std::nullopt;
        const Statement& statement = ioSession.fStatements[size_t(inIndex)];
        const std::shared_ptr<sqls::InsertPlan>& plan = statement.fInsertPlan;
        if (statement.fKind != SQLS_Kind_Insert || !plan || !plan->fDirect || plan->fDefault ||
            plan->fFields.size() != inValueCount || statement.fParameters.size() != inValueCount ||
            !PlanHolds(plan.get(), ioSession.fBase.Get()))
            return std::nullopt;
        std::optional<LeanInsert> lean(std::in_place);
        lean->fPlan = plan;
        // The engine may decline too; the rows then go on as records.
        if (!ioSession.fContext->_BeginNewRows(plan->fTable.Get(), plan->fFields, lean->fRows))
            return std::nullopt;
        return lean;
    }
    // Asked before each row, since the caller's code between two rows may have changed the
    // structure or the session's base.
    bool Holds(const Session& inSession) const
    {
        return inSession.fContext && fPlan.get() != nullptr && PlanHolds(fPlan.get(), inSession.fBase.Get());
    }
};

// Loads a record for writing; a record another context holds fails.
VError LoadForWriting(CDB8ZTable* inTable, int32_t inID, CDB8ZBaseContext* inContext, VRefPtr<CDB8ZRecord>& outRecord,
                      VString& outText)
{
    StErrorMark errorMark;
    VError err = VE_OK;
    outRecord = VRefPtr<CDB8ZRecord>(inTable->LoadRecord(inID, DB8Z_Lock, inContext, err), false);
    // The engine can give no record and no error; that case is reported as a record not found.
    if (!outRecord)
        return FailEngine(err != VE_OK ? err : MakeDB8ZError(DB8Z_ERR_RECORD_NOT_FOUND), errorMark, outText);
    // Asked for with a lock but given read-only, the record is held elsewhere. Going on would only
    // fail later, at the save.
    if (outRecord->IsReadOnly())
        return Fail(SQLS_ERR_RECORD_LOCKED, outText);
    return VE_OK;
}

// Works out the new values by a query and then writes them record by record. "UPDATE t SET a = a +
// 1, b = ? WHERE c = 2" reads "SELECT rowid, (a + 1), (?) FROM "t" WHERE c = 2". All values thus
// come from the records as they were before the statement, and each write passes through the
// engine's record with its lock.
VError RunUpdate(ExecContext& ioExec)
{
    const std::string& sql = ioExec.fStatement.fSQL;
    const auto& t = ioExec.fTokens;
    VString& text = ioExec.fOut.fErrorText;
    if (t.size() < 6 || !IsIdent(t[1]) || !IsWord(t[2], "SET"))
        return Fail(SQLS_ERR_UNSUPPORTED, text);
    const std::string tableName = IdentOf(sql, t[1]);
    VRefPtr<CDB8ZTable> table = FindTable(ioExec.fSession.fBase.Get(), tableName);
    if (!table)
        return Fail(SQLS_ERR_TABLE_NOT_FOUND, text, "The table " + tableName + " does not exist.");
    // The search for WHERE goes by depth, so one inside a subquery of an assignment does not cut
    // the list short.
    const size_t where = FindTopWord(t, 3, "WHERE");
    std::vector<int16_t> fields, types;
    std::string select = "SELECT rowid";
    size_t pos = 3;
    while (pos < where) {
        if (!IsIdent(t[pos]) || !IsPunct(t[pos + 1], '='))
            return Fail(SQLS_ERR_SYNTAX, text, "An assignment \"column = value\" is expected.");
        const std::string name = IdentOf(sql, t[pos]);
        VRefPtr<CDB8ZField> f(table->RetainFieldByName(VString(name.c_str())), false);
        if (!f)
            return Fail(SQLS_ERR_FIELD_NOT_FOUND, text, "The field " + name + " does not exist.");
        fields.push_back(f->GetPosInRec());
        types.push_back(f->GetTyp());
        size_t end = pos + 2;
        int depth = 0;
        // A comma inside parentheses belongs to the value: in "a = max(b, 1), c = 2" the first
        // value ends at the second comma.
        while (end < where && !(depth == 0 && IsPunct(t[end], ','))) {
            if (IsPunct(t[end], '('))
                ++depth;
            else if (IsPunct(t[end], ')'))
                --depth;
            ++end;
        }
        if (end == pos + 2)
            return Fail(SQLS_ERR_SYNTAX, text, "A value is expected after \"=\".");
        // The parentheses keep each value one column of the query. The expressions stay in their
        // order, and so do their markers, which lets the caller's values bind without sorting.
        select += ", (" + sql.substr(t[pos + 2].fBegin, t[end - 1].fEnd - t[pos + 2].fBegin) + ")";
        // Steps over the comma; at the last assignment pos reaches "where" and ends the loop.
        pos = end < where ? end + 1 : end;
    }
    select += " FROM " + sqls::QuoteName(table->GetName().ToStdString());
    // The rest from WHERE on is taken over as it stands. Without one the query reads all records
    // of the table.
    if (t[where].fKind != Token::kEnd)
        select += " " + sql.substr(t[where].fBegin);
    PreparedQuery q;
    std::vector<int32_t> ids;
    std::vector<Row> rows;
    VError err = PrepareRead(ioExec.fConn, select, q, text);
    if (err == VE_OK)
        err = BindValues(q.fStmt, ioExec.fValues, text);
    if (err == VE_OK)
        err = StepIntoRows(q.fStmt, types, 1, &ids, rows, text);
    if (err != VE_OK)
        return err;
    CDB8ZBaseContext* context = ioExec.fSession.fContext.Get();
    // Opened after the reading, so a statement that fails to prepare or bind starts no
    // transaction.
    StatementScope scope(context);
    if ((err = scope.Begin(text)) != VE_OK)
        return err;
    RecordProgress progress(ioExec.fProgress, ids.size(), "Modifying records");
    for (size_t r = 0; r < ids.size(); ++r) {
        if ((err = progress.Step(r, text)) != VE_OK)
            return err;
        VRefPtr<CDB8ZRecord> rec;
        // One record locked by another process fails the whole statement, and the scope takes back
        // the records already changed.
        if ((err = LoadForWriting(table.Get(), ids[r], context, rec, text)) != VE_OK)
            return err;
        for (size_t c = 0; c < fields.size(); ++c) {
            if ((err = SetFieldFromValue(rec.Get(), fields[c], rows[r][c].get(), text)) != VE_OK)
                return err;
        }
        if ((err = SaveRecord(rec.Get(), text)) != VE_OK)
            return err;
    }
    ioExec.fOut.fRowCount = 0;
    return scope.Commit(text);
}

// Finds the record numbers by a query first and then has the engine delete them one at a time, all
// inside one savepoint. Without a WHERE it deletes all records of the table.
VError RunDelete(ExecContext& ioExec)
{
    const std::string& sql = ioExec.fStatement.fSQL;
    const auto& t = ioExec.fTokens;
    VString& text = ioExec.fOut.fErrorText;
    if (t.size() < 4 || !IsWord(t[1], "FROM") || !IsIdent(t[2]))
        return Fail(SQLS_ERR_UNSUPPORTED, text);
    const std::string tableName = IdentOf(sql, t[2]);
    VRefPtr<CDB8ZTable> table = FindTable(ioExec.fSession.fBase.Get(), tableName);
    if (!table)
        return Fail(SQLS_ERR_TABLE_NOT_FOUND, text, "The table " + tableName + " does not exist.");
    std::string select = "SELECT rowid FROM " + sqls::QuoteName(table->GetName().ToStdString());
    if (t[3].fKind != Token::kEnd) {
        // Only WHERE may follow the table's name; an alias or another clause is refused rather
        // than passed over.
        if (!IsWord(t[3], "WHERE"))
            return Fail(SQLS_ERR_UNSUPPORTED, text);
        select += " " + sql.substr(t[3].fBegin);
    }
    PreparedQuery q;
    std::vector<int32_t> ids;
    std::vector<Row> none;
    VError err = PrepareRead(ioExec.fConn, select, q, text);
    if (err == VE_OK)
        err = BindValues(q.fStmt, ioExec.fValues, text);
    if (err == VE_OK)
        err = StepIntoRows(q.fStmt, {}, 1, &ids, none, text);
    if (err != VE_OK)
        return err;
    CDB8ZBaseContext* context = ioExec.fSession.fContext.Get();
    StatementScope scope(context);
    if ((err = scope.Begin(text)) != VE_OK)
        return err;
    RecordProgress progress(ioExec.fProgress, ids.size(), "Deleting records");
    for (size_t r = 0; r < ids.size(); ++r) {
        const int32_t id = ids[r];
        if ((err = progress.Step(r, text)) != VE_OK)
            return err;
        VRefPtr<CDB8ZRecord> rec;
        // Loading shows that the record exists and is free to write, which gives the usual lock
        // error before anything is deleted.
        if ((err = LoadForWriting(table.Get(), id, context, rec, text)) != VE_OK)
            return err;
        // Let go before the deletion, so that this statement's own hold on the record does not
        // stand in its way.
        rec = nullptr;
        StErrorMark errorMark;
        if ((err = table->DeleteRecord(id, context)) != VE_OK)
            return FailEngine(err, errorMark, text);
    }
    return scope.Commit(text);
}

// Reads CREATE TABLE, CREATE INDEX, DROP and ALTER TABLE ADD from the tokens and calls the engine
// for each. It opens no savepoint, so each form checks its whole text before the first call that
// changes the base.
VError RunStructure(ExecContext& ioExec)
{
    const std::string& sql = ioExec.fStatement.fSQL;
    const auto& t = ioExec.fTokens;
    VString& text = ioExec.fOut.fErrorText;
    CDB8ZBase* base = ioExec.fSession.fBase.Get();
    StErrorMark errorMark;
    VError err = VE_OK;
    size_t pos = 1;
    // Moves pos only when all words match, by 3 for "IF NOT EXISTS" and by 2 for "IF EXISTS";
    // otherwise the name is expected where pos stands.
    auto ifWords = [&](const char* inA, const char* inB) {
        if (IsWord(t[pos], "IF") && IsWord(t[pos + 1], inA) && (inB == nullptr || IsWord(t[pos + 2], inB))) {
            pos += inB == nullptr ? 2 : 3;
            return true;
        }
        return false;
    };
    if (IsWord(t[0], "CREATE") && IsWord(t[1], "TABLE")) {
        pos = 2;
        const bool ifNotExists = ifWords("NOT", "EXISTS");
        if (!IsIdent(t[pos]) || !IsPunct(t[pos + 1], '('))
            return Fail(SQLS_ERR_SYNTAX, text, "CREATE TABLE needs a name and its columns.");
        const std::string name = IdentOf(sql, t[pos]);
        // With IF NOT EXISTS an existing table is a success, and the columns that follow are not
        // read at all.
        if (FindTable(base, name))
            return ifNotExists ? VE_OK : Fail(SQLS_ERR_CONSTRAINT, text, "The table " + name + " already exists.");
        pos += 2;
        std::vector<DB8ZFieldDef> defs;
        std::vector<VString> primary;
        for (;;) {
            // An item is a key of the whole table or a column. PRIMARY alone does not decide it:
            // KEY and a parenthesis have to follow.
            if (IsWord(t[pos], "PRIMARY") && IsWord(t[pos + 1], "KEY") && IsPunct(t[pos + 2], '(')) {
                pos += 3;
                while (IsIdent(t[pos])) {
                    primary.emplace_back(IdentOf(sql, t[pos++]).c_str());
                    if (!IsPunct(t[pos], ','))
                        break;
                    ++pos;
                }
                if (!IsPunct(t[pos++], ')'))
                    return Fail(SQLS_ERR_SYNTAX, text, "\")\" is expected after the key columns.");
            } else {
                DB8ZFieldDef def;
                bool isPrimary = false;
                if ((err = ReadColumnDef(sql, t, pos, def, isPrimary, text)) != VE_OK)
                    return err;
                // Keys named at a column and those in a PRIMARY KEY list go into one list, in the
                // order in which they are read.
                if (isPrimary)
                    primary.push_back(def.fName);
                defs.push_back(def);
            }
            if (IsPunct(t[pos], ',')) {
                ++pos;
                continue;
            }
            break;
        }
        if (!IsPunct(t[pos], ')') || t[pos + 1].fKind != Token::kEnd)
            return Fail(SQLS_ERR_SYNTAX, text, "\")\" is expected after the columns.");
        VRefPtr<CDB8ZTable> table(base->CreateTable(VString(name.c_str()), defs, err), false);
        if (!table)
            return FailEngine(err, errorMark, text);
        if (!primary.empty()) {
            std::vector<CDB8ZField*> keys;
            // The key columns are looked up only now because the fields exist only once the table
            // does.
            for (const VString& k : primary) {
                CDB8ZField* f = nullptr;
                for (int16_t i = 1; i <= table->CountFields(); ++i) {
                    if (table->GetField(i)->GetName() == k)
                        f = table->GetField(i);
                }
                if (f == nullptr)
                    return Fail(SQLS_ERR_FIELD_NOT_FOUND, text);
                keys.push_back(f);
            }
            if ((err = table->SetPrimaryKey(keys)) != VE_OK)
                return FailEngine(err, errorMark, text);
        }
        return VE_OK;
    }
    if (IsWord(t[0], "CREATE") && (IsWord(t[1], "INDEX") || (IsWord(t[1], "UNIQUE") && IsWord(t[2], "INDEX")))) {
        const bool unique = IsWord(t[1], "UNIQUE");
        pos = unique ? 3 : 2;
        const bool ifNotExists = ifWords("NOT", "EXISTS");
        if (!IsIdent(t[pos]) || !IsWord(t[pos + 1], "ON") || !IsIdent(t[pos + 2]) || !IsPunct(t[pos + 3], '('))
            return Fail(SQLS_ERR_SYNTAX, text, "CREATE INDEX needs a name, a table and its columns.");
        const std::string name = IdentOf(sql, t[pos]);
        for (int32_t i = 1; i <= base->CountIndexes(); ++i) {
            VRefPtr<CDB8ZIndex> x(base->RetainNthIndex(i), false);
            if (x && x->GetName().ToStdString() == name)
                return ifNotExists ? VE_OK : Fail(SQLS_ERR_CONSTRAINT, text, "The index " + name + " already exists.");
        }
        VRefPtr<CDB8ZTable> table = FindTable(base, IdentOf(sql, t[pos + 2]));
        if (!table)
            return Fail(SQLS_ERR_TABLE_NOT_FOUND, text);
        pos += 4;
        // Holds the fields while their bare pointers are handed to CreateIndex; without it each
        // pointer would lose its holder at the end of its loop turn.
        std::vector<VRefPtr<CDB8ZField>> keep;
        std::vector<CDB8ZField*> fields;
        while (IsIdent(t[pos])) {
            VRefPtr<CDB8ZField> f(table->RetainFieldByName(VString(IdentOf(sql, t[pos++]).c_str())), false);
            if (!f)
                return Fail(SQLS_ERR_FIELD_NOT_FOUND, text);
            fields.push_back(f.Get());
            keep.push_back(f);
            if (IsWord(t[pos], "ASC") || IsWord(t[pos], "DESC"))
                ++pos;
            if (!IsPunct(t[pos], ','))
                break;
            ++pos;
        }
        // At least one column is needed, and nothing may follow the closing parenthesis.
        if (fields.empty() || !IsPunct(t[pos], ')') || t[pos + 1].fKind != Token::kEnd)
            return Fail(SQLS_ERR_SYNTAX, text, "\")\" is expected after the index columns.");
        VRefPtr<CDB8ZIndex> index(base->CreateIndex(fields, unique, VString(name.c_str()), err), false);
        return index ? VE_OK : FailEngine(err, errorMark, text);
    }
    if (IsWord(t[0], "DROP") && (IsWord(t[1], "TABLE") || IsWord(t[1], "INDEX"))) {
        const bool isTable = IsWord(t[1], "TABLE");
        pos = 2;
        const bool ifExists = ifWords("EXISTS", nullptr);
        if (!IsIdent(t[pos]) || t[pos + 1].fKind != Token::kEnd)
            return Fail(SQLS_ERR_SYNTAX, text);
        const std::string name = IdentOf(sql, t[pos]);
        if (isTable) {
            VRefPtr<CDB8ZTable> table = FindTable(base, name);
            if (!table)
                return ifExists ? VE_OK : Fail(SQLS_ERR_TABLE_NOT_FOUND, text);
            err = base->DropTable(table.Get());
            return err == VE_OK ? VE_OK : FailEngine(err, errorMark, text);
        }
        // Indexes are looked up by walking through all of them, numbered from 1, and comparing the
        // names letter for letter.
        for (int32_t i = 1; i <= base->CountIndexes(); ++i) {
            VRefPtr<CDB8ZIndex> x(base->RetainNthIndex(i), false);
            if (x && x->GetName().ToStdString() == name) {
                err = base->DropIndex(x.Get());
                return err == VE_OK ? VE_OK : FailEngine(err, errorMark, text);
            }
        }
        return ifExists ? VE_OK : Fail(SQLS_ERR_EXECUTION, text, "The index " + name + " does not exist.");
    }
    if (IsWord(t[0], "ALTER") && IsWord(t[1], "TABLE") && IsIdent(t[2]) && IsWord(t[3], "ADD")) {
        VRefPtr<CDB8ZTable> table = FindTable(base, IdentOf(sql, t[2]));
        if (!table)
            return Fail(SQLS_ERR_TABLE_NOT_FOUND, text);
        // The word COLUMN may be left out.
        pos = IsWord(t[4], "COLUMN") ? 5 : 4;
        DB8ZFieldDef def;
        bool isPrimary = false;
        if ((err = ReadColumnDef(sql, t, pos, def, isPrimary, text)) != VE_OK)
            return err;
        // Tested before AddField, so a refused definition leaves the table as it was.
        if (isPrimary || t[pos].fKind != Token::kEnd)
            return Fail(SQLS_ERR_UNSUPPORTED, text);
        VRefPtr<CDB8ZField> f(table->AddField(def, err), false);
        return f ? VE_OK : FailEngine(err, errorMark, text);
    }
    return Fail(SQLS_ERR_UNSUPPORTED, text);
}

// Acts on the session's context and thus on the transactions of the process that owns it, not on
// one private to the SQL text.
VError RunTransaction(ExecContext& ioExec)
{
    const auto& t = ioExec.fTokens;
    CDB8ZBaseContext* context = ioExec.fSession.fContext.Get();
    StErrorMark errorMark;
    size_t end = 1;
    if (IsWord(t[end], "TRANSACTION") || IsWord(t[end], "WORK"))
        ++end;
    if (t[end].fKind != Token::kEnd)
        return Fail(SQLS_ERR_UNSUPPORTED, ioExec.fOut.fErrorText);
    VError err = VE_OK;
    if (IsWord(t[0], "START") || IsWord(t[0], "BEGIN")) {
        // START needs the word TRANSACTION or WORK behind it, while BEGIN may stand alone.
        if (IsWord(t[0], "START") && end == 1)
            return Fail(SQLS_ERR_SYNTAX, ioExec.fOut.fErrorText);
        err = context->StartTransaction();
    } else if (IsWord(t[0], "COMMIT")) {
        err = context->CommitTransaction();
    } else {
        // Only ROLLBACK is left here, as ClassifyStatement lets four words through to this runner.
        err = context->RollBackTransaction();
    }
    return err == VE_OK ? VE_OK : FailEngine(err, errorMark, ioExec.fOut.fErrorText);
}

}   // namespace

VError CSQLServer::ExecuteStatement(int64_t inSession, int32_t inIndex,
                                    const std::vector<const VValueSingle*>& inValues, const VString& /*inDatabaseID*/,
                                    int16_t /*inParameterTable*/, int32_t /*inRecordID*/, bool /*inExecutionFlag*/,
                                    bool inQueryBySQL, VProgressIndicator* inProgress, SQLSExecution& ioExecution)
{
    ioExecution.fRowCount = 0;
    ioExecution.fColumnCount = 0;
    // This pointer keeps the session alive for the whole run, even when it is closed from
    // elsewhere meanwhile.
    auto s = _Find(inSession);
    if (!s)
        return Fail(SQLS_ERR_NO_SESSION, ioExecution.fErrorText);
    return _ExecuteInSession(*s, inIndex, inValues, inQueryBySQL, inProgress, ioExecution);
}

VError CSQLServer::ExecuteStatementRows(int64_t inSession, int32_t inIndex, int32_t inRows, const RowValues& inValues,
                                        const RowDone& inDone, bool /*inExecutionFlag*/, bool inQueryBySQL,
                                        VProgressIndicator* inProgress, SQLSExecution& ioExecution)
{
    // Looked up once for all rows. A close in between is therefore noticed through fClosed and not
    // through the session map.
    auto s = _Find(inSession);
    // Kept aside because inDone gets ioExecution and may change it; the pointer is set again for
    // each row.
    std::vector<VString>* const names = ioExecution.fColumnNames;
    std::vector<const VValueSingle*> values;
    // The rows of a direct INSERT after its first: added by the engine from
    // their values, as saving their records would add them, while the first
    // row's plan holds.
    std::optional<LeanInsert> lean;
    // An INSERT run once per row creates that many records.
    if (s && s->fContext && inIndex >= 0 && size_t(inIndex) < s->fStatements.size() &&
        s->fStatements[size_t(inIndex)].fKind == SQLS_Kind_Insert)
        s->fContext->_ExpectNewRecords(inRows);
    // No savepoint surrounds the rows: a failure at row 5 returns with rows 0 to 4 executed, and
    // undoing them is up to the transaction the caller has open. With no rows nothing is looked
    // at, and the call succeeds.
    for (int32_t r = 0; r < inRows; ++r) {
        // Each row's execution starts afresh, as a call of its own does
        // (the caller took the bases a row's execution gave).
        ioExecution.fRowCount = 0;
        ioExecution.fColumnCount = 0;
        if (!ioExecution.fErrorText.IsEmpty())
            ioExecution.fErrorText.Clear();
        ioExecution.fColumnNames = names;
        ioExecution.fNewBase = nullptr;
        ioExecution.fNewContext = nullptr;
        values.clear();
        // The caller fills in the row's values by pointer; they are used for this row only and
        // have to last until its execution ends.
        if (VError err = inValues(r, values); err != VE_OK)
            return err;
        VError err = VE_OK;
        bool added = false;
        // The session is tested anew for each row, because the calls to inValues and inDone run
        // code that may close it or change its base.
        if (lean && !s->fClosed.load(std::memory_order_relaxed) && lean->Holds(*s)) {
            StErrorMark errorMark;
            if (VError failed = s->fContext->_AddNewRow(lean->fRows, values, added); failed != VE_OK)
                return FailEngine(failed, errorMark, ioExecution.fErrorText);
        }
        if (!added) {
            // A row the statement's road does not take goes as a record.
            lean.reset();
            if (!s || s->fClosed.load(std::memory_order_relaxed)) {
                err = Fail(SQLS_ERR_NO_SESSION, ioExecution.fErrorText);
            } else if (inIndex < 0 || size_t(inIndex) >= s->fStatements.size() ||
                       !AddDirectRow(*s, s->fStatements[size_t(inIndex)], values, ioExecution, err)) {
                err = _ExecuteInSession(*s, inIndex, values, inQueryBySQL, inProgress, ioExecution);
            }
            if (err != VE_OK)
                return err;
            // Begun only after the first row, whose execution has made the plan it needs.
            if (r == 0 && inRows > 1)
                lean = LeanInsert::Begin(*s, inIndex, values.size());
        }
        // Called after each row that succeeded; an error from it ends the run at this row.
        if (VError done = inDone(r, ioExecution); done != VE_OK)
            return done;
    }
    return VE_OK;
}

// The common way to run one statement. The tests come in a fixed order: the index, the context,
// the number of values, the connection. Only then is a runner chosen.
VError CSQLServer::_ExecuteInSession(Session& ioSession, int32_t inIndex,
                                     const std::vector<const VValueSingle*>& inValues, bool inQueryBySQL,
                                     VProgressIndicator* inProgress, SQLSExecution& ioExecution)
{
    Session* s = &ioSession;
    if (inIndex < 0 || size_t(inIndex) >= s->fStatements.size())
        return Fail(SQLS_ERR_STATEMENT_INDEX, ioExecution.fErrorText);
    // A session opened for parsing alone has no context and ends here.
    if (!s->fContext)
        return Fail(SQLS_ERR_NO_SESSION, ioExecution.fErrorText);
    Statement& statement = s->fStatements[size_t(inIndex)];
    Result& result = s->fResults[size_t(inIndex)];
    // Emptied before the tests below, so that a failed run does not leave the rows of the one
    // before to be read.
    result.Clear();
    if (statement.fParameters.size() != inValues.size())
        return Fail(SQLS_ERR_PARAMETER_COUNT, ioExecution.fErrorText);
    StErrorMark errorMark;
    db8z::Connection* conn = s->fContext->_GetConnection();
    if (conn == nullptr)
        return FailEngine(MakeDB8ZError(DB8Z_ERR_NO_DATA_FILE), errorMark, ioExecution.fErrorText);
    // The tokens are made at the first execution and kept with the statement; its SQL does not
    // change in place, so they stay right.
    if (statement.fTokens.empty())
        sqls::Tokenize(statement.fSQL, statement.fTokens);
    ExecContext exec{*s, statement, result, inValues, ioExecution, conn, statement.fTokens, inProgress};
    switch (statement.fKind) {
        case SQLS_Kind_ReplicateSelect:
        case SQLS_Kind_Synchronize:
            return Fail(SQLS_ERR_UNSUPPORTED, ioExecution.fErrorText,
                        "A replication exchanges records with a remote source only.");
        case SQLS_Kind_Select: return RunSelect(exec, inQueryBySQL);
        case SQLS_Kind_Insert: return RunInsert(exec);
        case SQLS_Kind_Update: return RunUpdate(exec);
        case SQLS_Kind_Delete: return RunDelete(exec);
        case SQLS_Kind_StructureChange: return RunStructure(exec);
        case SQLS_Kind_Transaction: return RunTransaction(exec);
        case SQLS_Kind_UseDatabase: {
            const auto& t = exec.fTokens;
            if (!IsWord(t[1], "DATABASE") || !IsIdent(t[2]) || t[3].fKind != Token::kEnd)
                return Fail(SQLS_ERR_SYNTAX, ioExecution.fErrorText);
            const std::string name = IdentOf(statement.fSQL, t[2]);
            VRefPtr<CDB8ZBase> target;
            {
                std::lock_guard<std::mutex> lock(fMutex);
                // Only the bare word means the application's base. A quoted "DEFAULT" is looked up
                // as the name of a database.
                if (t[2].fKind == Token::kWord && t[2].fText == "DEFAULT") {
                    target = fApplicationBase;
                } else {
                    // The search goes on after a match, so of two bases registered under one name
                    // the later one is taken.
                    for (const auto& [dbName, base] : fDatabases) {
                        if (dbName.ToStdString() == name)
                            target = base;
                    }
                }
            }
            if (!target)
                return Fail(SQLS_ERR_EXECUTION, ioExecution.fErrorText, "The database " + name + " is not known.");
            // Nothing changes when the base is already the current one, and no new base is handed
            // to the caller.
            if (target.Get() == s->fBase.Get())
                return VE_OK;
            // Going back to the base the session was opened on takes up that context again, along
            // with the transactions open in it. Another base gets a new context.
            VRefPtr<CDB8ZBaseContext> context = s->fHomeContext;
            if (target.Get() != s->fHomeBase.Get())
                context = VRefPtr<CDB8ZBaseContext>(target->NewContext(), false);
            if (!context)
                return FailEngine(MakeDB8ZError(DB8Z_ERR_NO_DATA_FILE), errorMark, ioExecution.fErrorText);
            // Changed only once both base and context are there, so a failure leaves the session
            // where it was.
            s->fBase = target;
            s->fContext = context;
            s->fApplication = target.Get() == fApplicationBase.Get();
            // The caller gets bare pointers and has to release them; these two calls count the
            // references it receives, apart from the session's own.
            target->Retain(nullptr);
            context->Retain(nullptr);
            ioExecution.fNewBase = target.Get();
            ioExecution.fNewContext = context.Get();
            return VE_OK;
        }
        default: return Fail(SQLS_ERR_UNSUPPORTED, ioExecution.fErrorText);
    }
}

// ---------------------------------------------------------------------------
// Results

VError CSQLServer::PrepareReading(int64_t inSession, int32_t inIndex)
{
    // The result is already complete in memory after the execution, so there is only its existence
    // to check.
    std::shared_ptr<Session> s;
    const uint32_t missing = _FindResult(inSession, inIndex, s);
    return missing != 0 ? SQLSCode(missing) : VE_OK;
}

namespace {

// A result cell read into an existing value without allocating: a null
// cell clears the value and sets it null.
VError ReadCell(const Result& inResult, int32_t inRow, int32_t inColumn, VValueSingle& ioValue, bool& outNull)
{
    // Stays true when the cell cannot be found, so a caller that looks at this flag alone takes no
    // stale value.
    outNull = true;
    const Result& r = inResult;
    const size_t columns = r.fNames.size();
    if (inRow < 0 || inRow >= r.fRows || inColumn < 0 || size_t(inColumn) >= columns)
        return SQLSCode(SQLS_ERR_RESULT_RANGE);
    const sqls::Cell& cell = r.fCells[size_t(inRow) * columns + size_t(inColumn)];
    const int16_t type = r.fFieldTypes[size_t(inColumn)];
    if (cell.fType == SQLITE_NULL) {
        // The old content is cleared too, because the same value object is used for row after row.
        ioValue.Clear();
        ioValue.SetNull(true);
        return VE_OK;
    }
    outNull = false;
    ioValue.SetNull(false);
    switch (cell.fType) {
        case SQLITE_INTEGER:
            // A time is stored as a whole-number stamp. A VTime takes it directly; a value of
            // another kind gets it by conversion, and without that detour it would receive the
            // bare number.
            if (type == DB8Z_Time && ioValue.GetValueKind() == VK_TIME)
                static_cast<VTime&>(ioValue).FromStamp(cell.fValue);
            else if (type == DB8Z_Time) {
                VTime t;
                t.FromStamp(cell.fValue);
                ioValue.FromTime(t);
            } else if (type == DB8Z_Duration) {
                VDuration d;
                d.FromNbMilliseconds(cell.fValue);
                ioValue.FromDuration(d);
            } else if (type == DB8Z_Bool) {
                // Any number other than 0 is true.
                ioValue.FromBoolean(cell.fValue != 0);
            } else {
                ioValue.FromLong8(cell.fValue);
            }
            return VE_OK;
        case SQLITE_FLOAT: {
            double d;
            std::memcpy(&d, &cell.fValue, sizeof d);
            ioValue.FromReal(d);
            return VE_OK;
        }
        case SQLITE_TEXT: {
            if (ioValue.GetValueKind() == VK_STRING) {
                // Writes into the caller's string directly; other kinds need the text made first,
                // as below.
                static_cast<VString&>(ioValue).FromUniString(
                    reinterpret_cast<const UniChar*>(r.fText.data() + cell.fValue), VIndex(cell.fLength));
                return VE_OK;
            }
            const VString text(reinterpret_cast<const UniChar*>(r.fText.data() + cell.fValue), VIndex(cell.fLength));
            ioValue.FromString(text);
            return VE_OK;
        }
        case SQLITE_BLOB: {
            // BLOB bytes are not converted to other kinds.
            if (ioValue.GetValueKind() != VK_BLOB)
                return SQLSCode(SQLS_ERR_MISMATCH);
            auto& blob = static_cast<VBlob&>(ioValue);
            // Cut to size 0 first, so that no bytes of a longer BLOB read before remain behind the
            // new ones.
            if (blob.SetSize(0) != VE_OK ||
                (cell.fLength > 0 && blob.PutData(r.fBytes.data() + cell.fValue, VSize(cell.fLength), 0) != VE_OK))
                return SQLSCode(SQLS_ERR_MEMORY);
            return VE_OK;
        }
        default: return SQLSCode(SQLS_ERR_MISMATCH);
    }
}

// The value kind of a result column (VK_EMPTY when it varies by row).
int16_t ColumnKind(const Result& r, int32_t inColumn)
{
    // Takes the kind from the field where there is one. The types not listed, such as images and
    // objects, are judged by their cells, as are expressions.
    if (inColumn < 0 || size_t(inColumn) >= r.fNames.size())
        return VK_EMPTY;
    switch (r.fFieldTypes[size_t(inColumn)]) {
        case DB8Z_Bool: return VK_BOOLEAN;
        case DB8Z_Byte: case DB8Z_Word: case DB8Z_Long: return VK_LONG;
        case DB8Z_Long8: return VK_LONG8;
        case DB8Z_Real: case DB8Z_Float: return VK_REAL;
        case DB8Z_Time: return VK_TIME;
        case DB8Z_Duration: return VK_DURATION;
        case DB8Z_String: case DB8Z_Text: return VK_STRING;
        case DB8Z_Blob: return VK_BLOB;
        default: break;
    }
    // Without a field behind it, the kind of the first non-null value.
    const size_t columns = r.fNames.size();
    // Walks down to the first cell that is not null, so a column that begins with many nulls costs
    // as many steps. ReadColumn and ReadRows therefore ask once per pass and not for each cell. A
    // column of nulls only gives VK_EMPTY.
    for (int32_t row = 0; row < r.fRows; ++row) {
        switch (r.fCells[size_t(row) * columns + size_t(inColumn)].fType) {
            case SQLITE_INTEGER: return VK_LONG8;
            case SQLITE_FLOAT: return VK_REAL;
            case SQLITE_TEXT: return VK_STRING;
            case SQLITE_BLOB: return VK_BLOB;
            default: break;
        }
    }
    return VK_EMPTY;
}

// The value that GetValue makes for a cell of a column of the kind: the
// column's kind, or the cell's own where the column's values vary.
VValueSingle* NewValueForCell(int16_t inColumnKind, uint8_t inCellType)
{
    // SQLite lets a column hold values of several types, so a text may turn up in a number column.
    // These three tests follow the cell then, as the column's kind could not carry it faithfully.
    if (inCellType == SQLITE_TEXT && inColumnKind != VK_STRING)
        return new VString();
    if (inCellType == SQLITE_FLOAT && inColumnKind != VK_REAL)
        return new VReal(0);
    if (inCellType == SQLITE_BLOB && inColumnKind != VK_BLOB)
        return new VBlobWithPtr();
    switch (inColumnKind) {
        case VK_BOOLEAN:
            return new VBoolean(false);
        case VK_LONG:
            return new VLong(0);
        case VK_TIME:
            return new VTime();
        case VK_DURATION:
            return new VDuration();
        case VK_REAL:
            return new VReal(0);
        case VK_BLOB:
            return new VBlobWithPtr();
        case VK_STRING:
            return new VString();
        default:
            // Reached for VK_LONG8 and for a column of unknown kind, where a whole number is what
            // is left after the tests above.
            return new VLong8(0);
    }
}

}   // namespace

VError CSQLServer::ReadValue(int64_t inSession, int32_t inIndex, int32_t inRow, int32_t inColumn, VValueSingle& ioValue,
                             bool& outNull)
{
    // Set before the session is looked up, so it is true on failure as well.
    outNull = true;
    std::shared_ptr<Session> s;
    if (const uint32_t missing = _FindResult(inSession, inIndex, s); missing != 0)
        return SQLSCode(missing);
    return ReadCell(s->fResults[size_t(inIndex)], inRow, inColumn, ioValue, outNull);
}

int16_t CSQLServer::GetColumnKind(int64_t inSession, int32_t inIndex, int32_t inColumn) const
{
    std::shared_ptr<Session> s;
    // VK_EMPTY is given for a missing session or statement too, so this answer alone does not tell
    // such a case from a column of nulls.
    if (_FindResult(inSession, inIndex, s) != 0)
        return VK_EMPTY;
    return ColumnKind(s->fResults[size_t(inIndex)], inColumn);
}

void CSQLServer::GetColumnKinds(int64_t inSession, int32_t inIndex, std::vector<int16_t>& outKinds) const
{
    outKinds.clear();
    std::shared_ptr<Session> s;
    if (_FindResult(inSession, inIndex, s) != 0)
        return;
    const Result& r = s->fResults[size_t(inIndex)];
    outKinds.reserve(r.fNames.size());
    // One kind for each column, in order; a missing result leaves the list empty.
    for (size_t c = 0; c < r.fNames.size(); ++c)
        outKinds.push_back(ColumnKind(r, int32_t(c)));
}

VError CSQLServer::GetValue(int64_t inSession, int32_t inIndex, int32_t inRow, int32_t inColumn,
                            VValueSingle*& outValue)
{
    outValue = nullptr;
    std::shared_ptr<Session> s;
    if (const uint32_t missing = _FindResult(inSession, inIndex, s); missing != 0)
        return SQLSCode(missing);
    const Result& r = s->fResults[size_t(inIndex)];
    if (inRow < 0 || inRow >= r.fRows || inColumn < 0 || size_t(inColumn) >= r.fNames.size())
        return SQLSCode(SQLS_ERR_RESULT_RANGE);
    const sqls::Cell& cell = r.fCells[size_t(inRow) * r.fNames.size() + size_t(inColumn)];
    // A null cell succeeds with outValue still null, so the caller tells null from failure by the
    // error code.
    if (cell.fType == SQLITE_NULL)
        return VE_OK;
    // Held by a smart pointer until it is read, so that a failed read frees it.
    std::unique_ptr<VValueSingle> v(NewValueForCell(ColumnKind(r, inColumn), cell.fType));
    bool isNull = false;
    VError err = ReadCell(r, inRow, inColumn, *v, isNull);
    if (err != VE_OK)
        return err;
    // From here on the value belongs to the caller, which has to delete it.
    outValue = v.release();
    return VE_OK;
}

// The typed calls fall back on Value with a boxed value, so a sink can leave them alone and still
// receive these cells.
VError CSQLServer::IColumnSink::Long(int32_t inRow, int32_t inValue) { return Value(inRow, VLong(inValue)); }

VError CSQLServer::IColumnSink::Long8(int32_t inRow, int64_t inValue) { return Value(inRow, VLong8(inValue)); }

VError CSQLServer::IColumnSink::Real(int32_t inRow, double inValue) { return Value(inRow, VReal(inValue)); }

VError CSQLServer::IColumnSink::Text(int32_t inRow, const UniChar* inUnits, VIndex inCount)
{
    // Makes a string for each cell; a sink that takes the units itself is spared that, but must
    // use them during the call, as they lie in the result's text pool.
    return Value(inRow, VString(inUnits, inCount));
}

namespace {

// The values a pass over result cells reads into, one per column and kind
// of cell met, made when first needed and read into again for each row.
using CellValues = std::array<std::unique_ptr<VValueSingle>, SQLITE_NULL + 1>;

// The values of a pass, one set per slot (column) of inSlots, made only
// when a cell that is not unboxed comes: a pass over the common cells
// takes no memory.
struct PassValues {
    size_t fSlots;
    std::vector<CellValues> fValues;
    std::unique_ptr<VValueSingle>& At(size_t inSlot, uint8_t inType)
    {
        // The sets are made at the first cell that needs one, for all slots at once.
        if (fValues.empty())
            fValues.resize(fSlots);
        // SQLite's types run from 1 to SQLITE_NULL, which is 5, so the type serves as the index
        // and place 0 stays unused.
        return fValues[inSlot][inType];
    }
};

// Hands one result cell to the sink, inRow the row it says: the common
// cells unboxed, each the value ReadCell would give a value of the
// column's kind (inKind), the others as the value of its slot.
VError SinkCell(const Result& inResult, int32_t inRow, int32_t inColumn, int16_t inKind, PassValues& ioValues,
                size_t inSlot, CSQLServer::IColumnSink& ioSink)
{
    // Each cell leads to exactly one call of the sink unless reading it fails. This lets ReadRows
    // leave the column out of the calls.
    const sqls::Cell& cell = inResult.fCells[size_t(inRow) * inResult.fNames.size() + size_t(inColumn)];
    const uint8_t type = cell.fType;
    if (type == SQLITE_INTEGER && inKind == VK_LONG) {
        // Goes through VLong so that a number too large for 32 bits comes out as ReadCell would
        // give it.
        VLong v(0);
        v.FromLong8(cell.fValue);
        return ioSink.Long(inRow, v.GetLong());
    }
    if (type == SQLITE_INTEGER && inKind == VK_LONG8)
        return ioSink.Long8(inRow, cell.fValue);
    if (type == SQLITE_FLOAT && inKind == VK_REAL) {
        double d;
        std::memcpy(&d, &cell.fValue, sizeof d);
        return ioSink.Real(inRow, d);
    }
    if (type == SQLITE_TEXT && inKind == VK_STRING)
        return ioSink.Text(inRow, reinterpret_cast<const UniChar*>(inResult.fText.data() + cell.fValue),
                           VIndex(cell.fLength));
    // Has to stand before the use of At, whose array ends at SQLITE_NULL.
    if (type == SQLITE_NULL || type > SQLITE_NULL)
        return ioSink.Null(inRow);
    std::unique_ptr<VValueSingle>& v = ioValues.At(inSlot, type);
    // A value is made once per slot and cell type and then read into again. A sink that wants to
    // keep it must copy it, as the next such cell overwrites it.
    if (!v)
        v.reset(NewValueForCell(inKind, type));
    bool isNull = false;
    VError err = ReadCell(inResult, inRow, inColumn, *v, isNull);
    return err != VE_OK ? err : ioSink.Value(inRow, *v);
}

}   // namespace

VError CSQLServer::ReadColumn(int64_t inSession, int32_t inIndex, int32_t inColumn, IColumnSink& ioSink)
{
    std::shared_ptr<Session> s;
    if (const uint32_t missing = _FindResult(inSession, inIndex, s); missing != 0)
        return SQLSCode(missing);
    const Result& r = s->fResults[size_t(inIndex)];
    if (inColumn < 0 || size_t(inColumn) >= r.fNames.size())
        return SQLSCode(SQLS_ERR_RESULT_RANGE);
    // Found once for the whole column, as finding it may mean walking through many rows.
    const int16_t kind = ColumnKind(r, inColumn);
    PassValues values{1, {}};
    for (int32_t row = 0; row < r.fRows; ++row)
        if (VError err = SinkCell(r, row, inColumn, kind, values, 0, ioSink); err != VE_OK)
            return err;
    return VE_OK;
}

// Gives the cells row by row and, within a row, from the first column to the last. The sink is
// told the row only, so it counts the calls to know the column: with 3 columns, calls 0 to 2
// belong to row 0 and call 3 starts row 1.
VError CSQLServer::ReadRows(int64_t inSession, int32_t inIndex, IColumnSink& ioSink)
{
    std::shared_ptr<Session> s;
    if (const uint32_t missing = _FindResult(inSession, inIndex, s); missing != 0)
        return SQLSCode(missing);
    const Result& r = s->fResults[size_t(inIndex)];
    const int32_t columns = int32_t(r.fNames.size());
    // The kinds of the usual few columns live on the stack: a result of a
    // row or two of common cells is read without taking memory.
    constexpr int32_t kFewColumns = 16;
    std::array<int16_t, kFewColumns> fewKinds;
    std::vector<int16_t> manyKinds;
    // Points to the array on the stack or, with more than 16 columns, to the vector; the loops
    // below need not know which.
    int16_t* kinds = fewKinds.data();
    if (columns > kFewColumns) {
        manyKinds.resize(size_t(columns));
        kinds = manyKinds.data();
    }
    // The array starts without defined content. Only the first "columns" places are filled here,
    // and only those are read.
    for (int32_t c = 0; c < columns; ++c)
        kinds[c] = ColumnKind(r, c);
    PassValues values{size_t(columns), {}};
    for (int32_t row = 0; row < r.fRows; ++row)
        for (int32_t c = 0; c < columns; ++c)
            if (VError err = SinkCell(r, row, c, kinds[c], values, size_t(c), ioSink); err != VE_OK)
                return err;
    return VE_OK;
}

VError CSQLServer::LoadRowsIntoNewRecords(int64_t inSession, int32_t inIndex, CDB8ZTable* inTable,
                                          const std::vector<int16_t>& inFields, VString& outErrorText)
{
    std::shared_ptr<Session> s;
    if (const uint32_t missing = _FindResult(inSession, inIndex, s); missing != 0)
        return Fail(missing, outErrorText);
    if (inTable == nullptr)
        return Fail(SQLS_ERR_TABLE_NOT_FOUND, outErrorText);
    const Result& r = s->fResults[size_t(inIndex)];
    // Field numbers of the table, matched with the result's columns by position: entry 0 receives
    // column 0.
    std::vector<int16_t> fields = inFields;
    if (fields.empty()) {
        // Without a list the fields are taken from the first on, as many as table and result both
        // have: 5 fields and 3 columns give fields 1, 2 and 3.
        for (int16_t f = 1; f <= inTable->CountFields() && size_t(f) <= r.fNames.size(); ++f)
            fields.push_back(f);
    }
    // More fields than columns are refused. With fewer, the columns left over are not used.
    if (fields.size() > r.fNames.size())
        return Fail(SQLS_ERR_PARAMETER_COUNT, outErrorText);
    CDB8ZBaseContext* context = s->fContext.Get();
    if (context == nullptr)
        return Fail(SQLS_ERR_NO_SESSION, outErrorText);
    // All rows are added or none: each return before the commit takes back the records already
    // saved.
    StatementScope scope(context);
    VError err = scope.Begin(outErrorText);
    if (err != VE_OK)
        return err;
    for (int32_t row = 0; row < r.fRows; ++row) {
        StErrorMark errorMark;
        VRefPtr<CDB8ZRecord> rec(inTable->NewRecord(context, err), false);
        if (!rec)
            return FailEngine(err, errorMark, outErrorText);
        for (size_t c = 0; c < fields.size(); ++c) {
            CDB8ZField* field = inTable->GetField(fields[c]);
            if (field == nullptr)
                return Fail(SQLS_ERR_FIELD_NOT_FOUND, outErrorText);
            // The value is made in the field's type, so reading the cell already converts it to
            // what the field takes.
            std::unique_ptr<VValueSingle> v(db8z::NewValueForType(field->GetTyp()));
            if (!v)
                return Fail(SQLS_ERR_BAD_TYPE, outErrorText);
            bool isNull = false;
            // Looks the session up by number for each cell, so the load fails if the session is
            // closed meanwhile, and the savepoint undoes it.
            if ((err = ReadValue(inSession, inIndex, row, int32_t(c), *v, isNull)) != VE_OK)
                return Fail(ErrorNumber(err), outErrorText);
            // A null cell is passed as a null pointer, which sets the field to null.
            if ((err = SetFieldFromValue(rec.Get(), fields[c], isNull ? nullptr : v.get(), outErrorText)) != VE_OK)
                return err;
        }
        if ((err = SaveRecord(rec.Get(), outErrorText)) != VE_OK)
            return err;
    }
    return scope.Commit(outErrorText);
}

void CSQLServer::CloseResults(int64_t inSession, int32_t inIndex)
{
    std::shared_ptr<Session> s;
    // The result is emptied but stays in its place: the index remains valid, a later read gives
    // the range error, and the memory serves the next execution. A missing session or statement is
    // passed over.
    if (_FindResult(inSession, inIndex, s) == 0)
        s->fResults[size_t(inIndex)].Clear();
}

CDB8ZSelection* CSQLServer::RetainSessionSelection(int64_t inSession) const
{
    auto s = _Find(inSession);
    if (!s || !s->fSelection)
        return nullptr;
    // Counts one more reference for the caller, which has to release it; the session keeps its
    // own.
    s->fSelection->Retain(nullptr);
    return s->fSelection.Get();
}

}  // namespace ovak
