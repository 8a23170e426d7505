// The raw data base of the data tools: checks mapped onto SQLite's
// integrity checks, compaction by VACUUM INTO, and the rebuild of a damaged
// file from the rows that can still be read.
#include "platform/engine/DB8ZDataTools.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/engine/DB8ZTypes.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace db8zproblem {
// Keys of the value bag that _Report fills for one problem and hands to the feedback's AddProblem.
const char* const kProblemType = "ProblemType";
const char* const kErrorNumber = "ErrorNumber";
const char* const kErrorLevel = "ErrorLevel";
const char* const kErrorText = "ErrorText";
const char* const kProblemTypeText = "ProblemTypeText";
}   // namespace db8zproblem

using db8z::Connection;
using db8z::FileExists;
using db8z::QuoteIdent;

namespace {

// Removes a database file together with the side files SQLite may have left next to it. A file
// that does not exist just makes its unlink fail, which is ignored, so this can be called at any
// stage of a failed copy or rebuild.
void RemoveSQLiteFile(const std::string& inPath)
{
    ::unlink(inPath.c_str());
    ::unlink((inPath + "-wal").c_str());
    ::unlink((inPath + "-shm").c_str());
    ::unlink((inPath + "-journal").c_str());
}

// The readable name of a problem kind, sent along with its number by _Report. A kind without a
// case of its own reads as "Data".
const char* KindText(int32_t inKind)
{
    switch (inKind) {
        case db8zproblem::kFile:
            return "Data file";
        case db8zproblem::kStructure:
            return "Structure of the data file";
        case db8zproblem::kTable:
            return "Table";
        case db8zproblem::kIndex:
            return "Index";
        case db8zproblem::kRecovery:
            return "Recovery";
        default:
            return "Data";
    }
}

// Undoes SQL identifier quoting, so that names can be compared with what SQLite stores in its
// schema or writes in its messages. A text without a quote at both ends comes back unchanged.
std::string Unquoted(const std::string& inQuoted)
{
    if (inQuoted.size() >= 2 && inQuoted.front() == '"' && inQuoted.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < inQuoted.size(); ++i) {
            out += inQuoted[i];
            // A doubled quote inside the name stands for one: "a""b" gives a"b. The test i + 2 <
            // size keeps the closing quote from being taken as the second half of a pair.
            if (inQuoted[i] == '"' && i + 2 < inQuoted.size() && inQuoted[i + 1] == '"')
                ++i;
        }
        return out;
    }
    return inQuoted;
}

// A problem line of an integrity check that names an index: "... in index
// NAME", "... from index NAME", "index NAME ...".
bool NamesIndex(const std::string& inLine, const std::string& inIndex)
{
    // The name counts only as a whole word: for an index named Idx, "index Idx2" does not match
    // because a 2 follows, while "index Idx," does. The search then goes on behind the failed
    // match, since the line may name several indexes.
    const std::string needle = "index " + inIndex;
    size_t at = inLine.find(needle);
    while (at != std::string::npos) {
        size_t end = at + needle.size();
        if (end == inLine.size() || inLine[end] == ' ' || inLine[end] == ',' || inLine[end] == ':')
            return true;
        at = inLine.find(needle, at + 1);
    }
    return false;
}

// Columns of a table as SQLite declares them: names, and which one is the
// rowid's alias (an INTEGER PRIMARY KEY), -1 when none.
struct TableColumns {
    // In declaration order; fRowidAlias is a position in this list.
    std::vector<std::string> fNames;
    int fRowidAlias = -1;
};

VError ReadColumns(sqlite3* inDB, const std::string& inTable, TableColumns& outColumns)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(inDB, "SELECT name, type, pk FROM pragma_table_info(?)", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return db8z::ThrowSQLite(inDB, rc);
    sqlite3_bind_text(st, 1, inTable.c_str(), -1, SQLITE_TRANSIENT);
    int pkCount = 0, pkAt = -1;
    std::string pkType;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // pk is the column's place in the primary key, starting at 1, and 0 outside it. A key of
        // two columns thus leaves pkCount at 2 and gives no alias.
        if (sqlite3_column_int(st, 2) > 0) {
            ++pkCount;
            pkAt = int(outColumns.fNames.size());
            pkType = type != nullptr ? type : "";
        }
        outColumns.fNames.push_back(name != nullptr ? name : "");
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return db8z::ThrowSQLite(inDB, rc);
    // SQLite makes a column the rowid's alias only when its declared type is exactly INTEGER, in
    // whatever case; a primary key declared INT is an ordinary column.
    std::transform(pkType.begin(), pkType.end(), pkType.begin(), ::toupper);
    if (pkCount == 1 && pkType == "INTEGER")
        outColumns.fRowidAlias = pkAt;
    return VE_OK;
}

// Reads the rows of one table of a damaged file in rowid order, stepping
// over the ranges a damaged page hides: after a failure the first rowid
// that can be reached again is searched (doubling, then halving).
class RowReader {
public:
    // Prepares the two statements that share one range condition: fRows reads whole rows from a
    // rowid on, fProbe only tells whether one can be reached. When either cannot be prepared, as
    // for a table without a rowid, IsOK is false and the walk counts the table as damaged.
    RowReader(sqlite3* inDB, const std::string& inTable, const TableColumns& inColumns) : fDB(inDB)
    {
        // The rowid is always result column 0, where Next reads it. Its alias is left out as it
        // would repeat the same value; RebuildInto builds its insert list by the same rule, so
        // both must change together.
        std::string cols = "rowid";
        for (size_t i = 0; i < inColumns.fNames.size(); ++i)
            if (int(i) != inColumns.fRowidAlias)
                cols += ", " + QuoteIdent(inColumns.fNames[i]);
        // With three declared columns of which one is the alias this is 1 + 3 - 1 = 3.
        fColumnCount = 1 + int(inColumns.fNames.size()) - (inColumns.fRowidAlias >= 0 ? 1 : 0);
        const std::string from = " FROM " + QuoteIdent(inTable) + " WHERE rowid >= ? ORDER BY rowid";
        fOK = sqlite3_prepare_v2(fDB, ("SELECT " + cols + from).c_str(), -1, &fRows, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(fDB, ("SELECT rowid" + from + " LIMIT 1").c_str(), -1, &fProbe, nullptr) == SQLITE_OK;
    }
    ~RowReader()
    {
        // Finalizing a null statement does nothing, so a constructor that failed halfway needs no
        // special case.
        sqlite3_finalize(fRows);
        sqlite3_finalize(fProbe);
    }
    bool IsOK() const { return fOK; }
    int ColumnCount() const { return fColumnCount; }
    sqlite3_stmt* Statement() const { return fRows; }
    bool Damaged() const { return fDamaged; }

    // Steps to the next readable row; false at the end.
    bool Next()
    {
        if (fAtEnd)
            return false;
        for (;;) {
            // After a failure, or on the first call, the query is run again from fFrom, the first
            // rowid not yet delivered.
            if (!fStarted) {
                sqlite3_reset(fRows);
                sqlite3_bind_int64(fRows, 1, fFrom);
                fStarted = true;
            }
            int rc = sqlite3_step(fRows);
            if (rc == SQLITE_ROW) {
                const int64_t id = sqlite3_column_int64(fRows, 0);
                // The resume point moves past each row as it is delivered, so a restart neither
                // repeats nor loses it. The highest possible rowid has no successor: adding 1
                // would overflow, so fAtEnd ends the walk instead.
                fFrom = id == INT64_MAX ? id : id + 1;
                fAtEnd = id == INT64_MAX;
                return true;
            }
            // Both the end of the rows and an error leave the statement finished; the reset makes
            // it usable for another run from a new position.
            sqlite3_reset(fRows);
            fStarted = false;
            if (rc == SQLITE_DONE)
                return false;
            // The flag stays set for the rest of the walk, even when later rows are read without
            // trouble, so Damaged tells whether anything was skipped.
            fDamaged = true;
            if (!SkipDamage())
                return false;
        }
    }

private:
    // 1: a row from inFrom on can be reached, 0: none is left, -1: the
    // search itself meets the damage.
    int Probe(int64_t inFrom)
    {
        // The reset before binding is required, as SQLite refuses to bind to a running statement;
        // the one after the step ends the read at once.
        sqlite3_reset(fProbe);
        sqlite3_bind_int64(fProbe, 1, inFrom);
        int rc = sqlite3_step(fProbe);
        sqlite3_reset(fProbe);
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    // Moves fFrom to a position where searching works again; false when none is found. Say reading
    // fails at 100 and works again from 120: the probes at 101, 103, 107 and 115 fail and 131
    // succeeds, then halving between 115 and 131 tries 123, 119, 121 and 120 and settles on 120.
    bool SkipDamage()
    {
        int64_t bad = fFrom;
        int64_t step = 1;
        int64_t good = 0;
        bool found = false;
        // Written as a subtraction from the maximum so that bad + step cannot overflow. As bad can
        // start at the lowest rowid, the doubling is what keeps the number of probes small.
        while (bad < INT64_MAX - step) {
            int64_t at = bad + step;
            int r = Probe(at);
            // Reached again (rows before 'at' may still be readable: the
            // halving below finds them), or nothing is left after it.
            if (r >= 0) {
                // An answer of 0 is a success too: the halving then finds the start of the empty
                // end, and the next step in Next reports the end of the rows.
                good = at;
                found = true;
                break;
            }
            bad = at;
            // The cap keeps the doubling from overflowing, and with it the distance good - bad
            // used below.
            step = step > INT64_MAX / 4 ? INT64_MAX / 4 : step * 2;
        }
        // Everything up to the top of the rowid range fails, so the walk ends here with Damaged
        // set.
        if (!found)
            return false;
        // The smallest position after which the search works again.
        while (good - bad > 1) {
            int64_t mid = bad + (good - bad) / 2;
            if (Probe(mid) >= 0)
                good = mid;
            else
                bad = mid;
        }
        // The position has to grow by at least one, or Next would meet the same failure again
        // without end.
        if (good <= fFrom)
            good = fFrom + 1;
        fFrom = good;
        return true;
    }

    sqlite3* fDB;
    sqlite3_stmt* fRows = nullptr;
    sqlite3_stmt* fProbe = nullptr;
    int fColumnCount = 0;
    // Rowids may be negative, so the walk starts at the lowest value and not at 0 or 1.
    int64_t fFrom = INT64_MIN;
    bool fAtEnd = false;
    bool fStarted = false;
    bool fDamaged = false;
    bool fOK = false;
};

// One row of SQLite's schema table; fSQL is the CREATE statement, which RebuildInto runs as it
// stands in the new file.
struct SchemaEntry {
    std::string fType, fName, fTable, fSQL;
};

// Lists the schema entries with every index after all other entries. Entries without SQL, such as
// the indexes SQLite makes for itself, and names beginning with sqlite_ are left out, because they
// cannot be created by a statement. The underscore is escaped since LIKE takes it as any one
// character.
VError ReadSchema(sqlite3* inDB, std::vector<SchemaEntry>& outEntries)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(inDB,
                                "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE sql IS NOT NULL AND name "
                                "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type = 'index', rowid",
                                -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return db8z::ThrowSQLite(inDB, rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        SchemaEntry e;
        for (int i = 0; i < 4; ++i) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            (i == 0 ? e.fType : i == 1 ? e.fName : i == 2 ? e.fTable : e.fSQL) = t != nullptr ? t : "";
        }
        outEntries.push_back(std::move(e));
    }
    // The step's code is kept in rc and tested only after the finalize, so the statement is
    // released on the error path as well.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return db8z::ThrowSQLite(inDB, rc);
    return VE_OK;
}

// One table read row by row: which table it is, its columns, and a reader
// over its rows (none when even the columns cannot be read).
struct TableWalk {
    DB8ZScannedTable fScanned;
    TableColumns fColumns;
    std::unique_ptr<RowReader> fReader;
    TableWalk(sqlite3* inDB, const std::string& inTable, int16_t inNumber)
    {
        // Name and number are set before anything is read, so a table that turns out unreadable
        // can still be named in the results.
        fScanned.fName = inTable;
        fScanned.fNumber = inNumber;
        // The error of a failed column read is dropped: the walk goes on without a reader, and
        // Finish turns that into fDamaged.
        StErrorMark errorMark;
        if (ReadColumns(inDB, inTable, fColumns) != VE_OK)
            errorMark.Drop();
        else
            fReader = std::make_unique<RowReader>(inDB, inTable, fColumns);
    }
    // False at once when there is no usable reader, so callers can loop on it without testing the
    // reader first.
    bool Next() { return fReader && fReader->IsOK() && fReader->Next(); }
    // To be called after the loop over Next, since the reader learns of damage only while it
    // walks. The count in fReadable is kept by the caller.
    void Finish() { fScanned.fDamaged = !fReader || !fReader->IsOK() || fReader->Damaged(); }
};

}   // namespace

CDB8ZRawDataBase::~CDB8ZRawDataBase() { Close(); }

// Opens a data file for checks and repair, next to the structure it is compared with. Null comes
// with the error in outError; otherwise the caller gets the reference.
CDB8ZRawDataBase* CDB8ZRawDataBase::Open(CDB8ZBase* inStructure, const VString& inDataPath, bool inReadWrite,
                                         IDB8Z_DataToolsIntf* inFeedback, VError& outError)
{
    outError = VE_OK;
    std::string path = inDataPath.ToStdString();
    if (inStructure == nullptr)
        return (outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND)), nullptr;
    if (!FileExists(path))
        return (outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND, &inDataPath)), nullptr;
    // The counted pointer frees the object on each early return below; Forget at the end hands its
    // reference to the caller.
    VRefPtr<CDB8ZRawDataBase> raw(new CDB8ZRawDataBase(), false);
    raw->fStructure = VRefPtr<CDB8ZBase>(inStructure);
    raw->fDataPath = inDataPath;
    raw->fFeedback = inFeedback;
    raw->fReadWrite = inReadWrite;
    raw->fConnection = Connection::Open(path, inReadWrite, false, outError);
    if (!raw->fConnection)
        return nullptr;
    // The identity, read leniently: a damaged file is still opened so that
    // it can be checked and repaired.
    sqlite3_stmt* st = nullptr;
    // When the table cannot be read, the loop is skipped and no error is raised. The identity then
    // stays absent from fInformation, which CheckStruct_DataSegs reports as a problem.
    if (sqlite3_prepare_v2(raw->fConnection->Get(), "SELECT key, value FROM db8z_info", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const char* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            // Only these three keys are taken over; other rows of the table are ignored.
            if (key != nullptr && value != nullptr &&
                (std::string(key) == "uuid" || std::string(key) == "kind" || std::string(key) == "structure_uuid"))
                raw->fInformation.SetString(VValueBag::StKey(key), VString(value));
        }
        sqlite3_finalize(st);
    }
    VString kind;
    // A file that states another kind than "data" is refused, but one whose kind could not be read
    // is let through, as it may be just the damaged file to be repaired.
    if (raw->fInformation.GetString(VValueBag::StKey("kind"), kind) && kind.ToStdString() != "data") {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED, &inDataPath);
        return nullptr;
    }
    // The journal belongs to the data file the structure has open now. For a file at another path,
    // such as a backup, no journal path is recorded.
    if (inStructure->HasJournal() && inStructure->_GetDataPath() == path)
        raw->fInformation.SetString(VValueBag::StKey("journal_path"), inStructure->GetJournalPath());
    return raw.Forget();
}

// After this, methods that need the file answer DB8Z_ERR_NO_DATA_FILE; those that only consult the
// structure go on working.
void CDB8ZRawDataBase::Close() { fConnection.reset(); }

// Sends one problem to the feedback and returns its answer. Loops over several problems end when
// it is not 0. Without a feedback the answer is 0, so checks run to their end silently.
int32_t CDB8ZRawDataBase::_Report(int32_t inKind, int32_t inLevel, int32_t inNumber, const VString& inText)
{
    if (fFeedback == nullptr)
        return 0;
    VValueBag problem;
    problem.SetLong(VValueBag::StKey(db8zproblem::kProblemType), inKind);
    problem.SetLong(VValueBag::StKey(db8zproblem::kErrorNumber), inNumber);
    problem.SetLong(VValueBag::StKey(db8zproblem::kErrorLevel), inLevel);
    problem.SetString(VValueBag::StKey(db8zproblem::kErrorText), inText);
    problem.SetString(VValueBag::StKey(db8zproblem::kProblemTypeText), VString(KindText(inKind)));
    return fFeedback->AddProblem(problem);
}

// The table's name as SQLite stores it, without quotes. Empty when the structure has no table of
// that number, which callers take as a reason to skip or refuse it.
std::string CDB8ZRawDataBase::_TableSQLName(int16_t inTable) const
{
    VRefPtr<CDB8ZTable> t(fStructure->RetainTable(inTable), false);
    return t ? Unquoted(t->_GetSQLName()) : std::string();
}

VError CDB8ZRawDataBase::GetRecordCountReport(VString& outJSON)
{
    // Set first, so that the caller has valid JSON even when the call fails.
    outJSON = VString("{\"tables\":[]}");
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    sqlite3* db = fConnection->Get();
    std::string json = "{\"tables\":[";
    bool first = true;
    const int16_t count = fStructure->CountTables();
    for (int16_t t = 1; t <= count; ++t) {
        const std::string name = _TableSQLName(t);
        if (name.empty())
            continue;
        sqlite3_stmt* st = nullptr;
        // max(rowid) is null for an empty table; coalesce turns it into 0.
        const std::string sql = "SELECT count(*), coalesce(max(rowid), 0) FROM " + QuoteIdent(name);
        // A table the file lacks or cannot be queried is left out of the report, and the remaining
        // ones are still counted.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        if (sqlite3_step(st) == SQLITE_ROW) {
            const int64_t records = sqlite3_column_int64(st, 0);
            // One more than the highest rowid, so gaps left by deleted records count: two records
            // with rowids 1 and 7 give countRecords 2 and maxEntries 8. An empty table gives 0.
            const int64_t maxEntries = records > 0 ? sqlite3_column_int64(st, 1) + 1 : 0;
            json += (first ? "" : ",") + std::string("{\"tableNumber\":") + std::to_string(t) +
                    ",\"countRecords\":" + std::to_string(records) + ",\"maxEntries\":" + std::to_string(maxEntries) +
                    "}";
            first = false;
        }
        sqlite3_finalize(st);
    }
    json += "]}";
    outJSON = VString(json.c_str());
    return VE_OK;
}

// Fills eight counters, in bytes: 0 all pages, 1 pages in use, 2 free pages, 3 the file on disk, 4
// tables, 5 indexes, 6 the size of one page, 7 the write-ahead log. With 100 pages of 4096 bytes,
// 10 of them free, the first three are 409600, 368640 and 40960. A value that cannot be found out
// stays 0.
VError CDB8ZRawDataBase::GetSpaceReport(uint64_t outCounters[8])
{
    for (int i = 0; i < 8; ++i)
        outCounters[i] = 0;
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    sqlite3* db = fConnection->Get();
    // Runs a query for a single number. Any failure gives 0, and so does a negative value, which
    // would become huge when made unsigned.
    auto single = [db](const char* inSQL) {
        int64_t value = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, inSQL, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value < 0 ? 0 : uint64_t(value);
    };
    const uint64_t pageSize = single("PRAGMA page_size");
    const uint64_t pages = single("PRAGMA page_count");
    const uint64_t freePages = single("PRAGMA freelist_count");
    outCounters[0] = pages * pageSize;
    // The numbers are unsigned: a damaged header that claims more free pages than pages would wrap
    // the subtraction, so the free count is limited to the total.
    outCounters[1] = (pages - std::min(pages, freePages)) * pageSize;
    outCounters[2] = freePages * pageSize;
    outCounters[6] = pageSize;
    struct stat st;
    if (::stat(fDataPath.ToStdString().c_str(), &st) == 0)
        outCounters[3] = uint64_t(st.st_size);
    if (::stat((fDataPath.ToStdString() + "-wal").c_str(), &st) == 0)
        outCounters[7] = uint64_t(st.st_size);
    // Without the page statistics of the engine's build the split into
    // records and indexes stays 0.
    outCounters[4] = single("SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name IN "
                            "(SELECT name FROM sqlite_master WHERE type = 'table')");
    // Counters 4 and 5 need not add up to counter 1, because the schema table's own pages are not
    // listed in sqlite_master.
    outCounters[5] = single("SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name IN "
                            "(SELECT name FROM sqlite_master WHERE type = 'index')");
    return VE_OK;
}

int16_t CDB8ZRawDataBase::CountTables() const { return fStructure->CountTables(); }

VString CDB8ZRawDataBase::GetTableName(int16_t inTable) const
{
    VRefPtr<CDB8ZTable> t(fStructure->RetainTable(inTable), false);
    return t ? t->GetName() : VString();
}

// Gives index numbers as RetainNthIndex takes them, counted from 1 over the whole structure and
// not per table. The same numbers serve GetIndexInfo and CheckData_OneIndex.
VError CDB8ZRawDataBase::GetTableIndexes(int16_t inTable, std::vector<int32_t>& outIndexes) const
{
    outIndexes.clear();
    VRefPtr<CDB8ZTable> t(fStructure->RetainTable(inTable), false);
    if (!t)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    for (int32_t i = 1; i <= fStructure->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
        if (ix && ix->GetTable() == t.Get())
            outIndexes.push_back(i);
    }
    return VE_OK;
}

VError CDB8ZRawDataBase::GetFieldIndexes(int16_t inTable, int16_t inField, std::vector<int32_t>& outIndexes) const
{
    outIndexes.clear();
    VRefPtr<CDB8ZTable> t(fStructure->RetainTable(inTable), false);
    if (!t)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    CDB8ZField* field = t->GetField(inField);
    if (field == nullptr)
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    // An index counts if the field stands anywhere among its fields, not just first. The break
    // adds the index once even if it held the field twice.
    for (int32_t i = 1; i <= fStructure->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
        if (!ix || ix->GetTable() != t.Get())
            continue;
        for (int32_t n = 1; n <= ix->CountFields(); ++n)
            if (ix->GetField(n) == field) {
                outIndexes.push_back(i);
                break;
            }
    }
    return VE_OK;
}

VError CDB8ZRawDataBase::GetIndexInfo(int32_t inIndex, VString& outName) const
{
    VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(inIndex), false);
    if (!ix)
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    outName = ix->GetName();
    // An index without a name gets one from its table and fields: an index of People on Last and
    // First reads "People.Last+First".
    if (outName.IsEmpty() && ix->GetTable() != nullptr && ix->CountFields() > 0) {
        std::string name = ix->GetTable()->GetName().ToStdString();
        for (int32_t n = 1; n <= ix->CountFields(); ++n)
            name += (n == 1 ? "." : "+") + ix->GetField(n)->GetName().ToStdString();
        outName = VString(name);
    }
    return VE_OK;
}

// The number of the table whose index has this SQL name, compared exactly and without quotes; 0
// when none has it.
int16_t CDB8ZRawDataBase::_TableOfIndexName(const std::string& inName) const
{
    for (int32_t i = 1; i <= fStructure->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
        if (ix && Unquoted(ix->_GetSQLName()) == inName && ix->GetTable() != nullptr)
            return ix->GetTable()->GetNum();
    }
    return 0;
}

// Like _TableOfIndexName, but gives the index's own number. Numbers start at 1, so 0 is free to
// mean not found.
int32_t CDB8ZRawDataBase::_IndexOfName(const std::string& inName) const
{
    for (int32_t i = 1; i <= fStructure->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
        if (ix && Unquoted(ix->_GetSQLName()) == inName)
            return i;
    }
    return 0;
}

VError CDB8ZRawDataBase::_RunIntegrity(const std::string& inPragma, std::vector<std::string>& outLines)
{
    outLines.clear();
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    sqlite3* db = fConnection->Get();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, inPragma.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        // A check that cannot even start reads a damaged schema.
        outLines.push_back(sqlite3_errmsg(db));
        return VE_OK;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* line = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string text = line != nullptr ? line : "";
        if (text == "ok")
            continue;
        // A row may hold several lines: the database's header ("*** in
        // database main ***") and, after it, the problem itself, which
        // names the damaged page.
        for (size_t start = 0; start <= text.size();) {
            // The text "*** in database main ***", a line break and "Page 9: never used" adds one
            // line, the last. When no line break is left, end is the text's size and start then
            // passes it, which ends the loop.
            const size_t end = std::min(text.find('\n', start), text.size());
            const std::string piece = text.substr(start, end - start);
            if (!piece.empty() && piece.rfind("*** in database", 0) != 0)
                outLines.push_back(piece);
            start = end + 1;
        }
    }
    // A check that breaks off midway adds its error after the problems already found, so it cannot
    // pass for one without findings.
    if (rc != SQLITE_DONE)
        outLines.push_back(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return VE_OK;
}

void CDB8ZRawDataBase::_ReportIntegrityLine(const std::string& inLine, int32_t inKind)
{
    (void)_Report(inKind, db8zproblem::kLevelError, 0, VString(inLine));
}

// Runs a query to its end and tells whether every step worked; the rows themselves are ignored.
// The file must be open, as the connection is used without a test.
bool CDB8ZRawDataBase::_Walks(const std::string& inSQL)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(fConnection->Get(), inSQL.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// Checks the file as a whole: its header, its size and its identity. Findings go to the feedback
// alone, so VE_OK means the check ran and not that nothing was found.
VError CDB8ZRawDataBase::CheckStruct_DataSegs()
{
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    sqlite3* db = fConnection->Get();
    int64_t pages = 0, pageSize = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT page_count, page_size FROM pragma_page_count, pragma_page_size", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        pages = sqlite3_column_int64(st, 0);
        pageSize = sqlite3_column_int64(st, 1);
    } else {
        (void)_Report(db8zproblem::kFile, db8zproblem::kLevelError, 1, VString(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(st);
    struct stat info;
    std::string path = fDataPath.ToStdString();
    // With pages of 4096 bytes a file of 10000 leaves a rest of 1808 and is reported. The test is
    // left out while a -wal file exists, because recent pages may still be in there.
    if (::stat(path.c_str(), &info) == 0 && pages > 0 && pageSize > 0 && info.st_size % pageSize != 0 &&
        !FileExists(path + "-wal"))
        (void)_Report(db8zproblem::kFile, db8zproblem::kLevelWarning, 2,
                      VString("The file's size is not a whole number of pages."));
    // This looks at what Open managed to read and does not query the file again.
    if (!fInformation.AttributeExists(VValueBag::StKey("uuid")))
        (void)_Report(db8zproblem::kFile, db8zproblem::kLevelError, 3,
                      VString("The data file's identity cannot be read."));
    return VE_OK;
}

// Compares the structure with the file in one direction: tables and fields that the file lacks are
// reported, while extra ones in the file are not.
VError CDB8ZRawDataBase::CheckStruct_Elems()
{
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    sqlite3* db = fConnection->Get();
    for (int16_t n = 1; n <= CountTables(); ++n) {
        VRefPtr<CDB8ZTable> t(fStructure->RetainTable(n), false);
        if (!t)
            continue;
        TableColumns columns;
        std::vector<std::string> lines;
        StErrorMark errorMark;
        VError err = ReadColumns(db, Unquoted(t->_GetSQLName()), columns);
        // A failed read is reported as a problem of the structure just below, so its own error is
        // dropped.
        errorMark.Drop();
        // An empty column list is how ReadColumns shows a table that does not exist.
        if (err != VE_OK || columns.fNames.empty()) {
            (void)_Report(db8zproblem::kStructure, db8zproblem::kLevelError, 10,
                          VString("The table " + t->GetName().ToStdString() + " is missing from the data file."));
            continue;
        }
        for (int16_t f = 1; f <= t->CountFields(); ++f) {
            CDB8ZField* field = t->GetField(f);
            if (field == nullptr)
                continue;
            // Both names are put in lower case because SQLite does not tell column names apart by
            // case.
            std::string want = Unquoted(field->_GetColumn());
            std::transform(want.begin(), want.end(), want.begin(), ::tolower);
            bool found = false;
            for (std::string have : columns.fNames) {
                std::transform(have.begin(), have.end(), have.begin(), ::tolower);
                found = found || have == want;
            }
            if (!found)
                (void)_Report(db8zproblem::kStructure, db8zproblem::kLevelWarning, 11,
                              VString("The field " + t->GetName().ToStdString() + "." + field->GetName().ToStdString() +
                                      " has no column in the data file."));
        }
    }
    return VE_OK;
}

// Looks up each index of the structure in the file's schema by name; contents are checked by the
// CheckData methods. An unreadable schema is reported as a problem and ends the check with VE_OK.
VError CDB8ZRawDataBase::CheckStruct_RecordsAndIndexes()
{
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::vector<SchemaEntry> schema;
    StErrorMark errorMark;
    VError err = ReadSchema(fConnection->Get(), schema);
    errorMark.Drop();
    if (err != VE_OK) {
        (void)_Report(
            db8zproblem::kFile, db8zproblem::kLevelError, 20,
            VString(std::string("The schema of the data file cannot be read: ") + sqlite3_errmsg(fConnection->Get())));
        return VE_OK;
    }
    for (int32_t i = 1; i <= fStructure->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
        if (!ix)
            continue;
        std::string name = Unquoted(ix->_GetSQLName());
        bool found = std::any_of(schema.begin(), schema.end(),
                                 [&](const SchemaEntry& e) { return e.fType == "index" && e.fName == name; });
        if (!found) {
            // The label is asked from GetIndexInfo, so an index without a name is still shown by
            // its table and fields.
            VString label;
            (void)GetIndexInfo(i, label);
            (void)_Report(db8zproblem::kStructure, db8zproblem::kLevelWarning, 21,
                          VString("The index " + label.ToStdString() + " is missing from the data file."));
        }
    }
    return VE_OK;
}

// Begins a new round of checks by forgetting the results of the last one; otherwise
// CheckData_OneIndex would answer from them. The damage noted for GetDamageDescription is kept.
VError CDB8ZRawDataBase::PrepareCheckData()
{
    fIndexProblems.clear();
    fTablesChecked.clear();
    return fConnection ? VE_OK : db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
}

// Checks a table together with its indexes, as SQLite does both at once, and sorts the findings.
// Problems of an index are stored for CheckData_OneIndex and are neither reported here nor
// reflected in the result; what remains is the table's own damage.
VError CDB8ZRawDataBase::CheckData_OneTable(int16_t inTable)
{
    std::string name = _TableSQLName(inTable);
    if (name.empty())
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    std::vector<std::string> lines;
    if (VError err = _RunIntegrity("PRAGMA integrity_check(" + QuoteIdent(name) + ")", lines); err != VE_OK)
        return err;
    std::vector<int32_t> indexes;
    (void)GetTableIndexes(inTable, indexes);
    // Clearing also replaces the findings of an earlier check of this table, so they do not pile
    // up.
    for (int32_t i : indexes)
        fIndexProblems[i].clear();
    fTablesChecked[inTable] = true;
    std::vector<std::string> unowned;
    for (const std::string& line : lines) {
        if (line.rfind("*** in database", 0) == 0)
            continue;
        int32_t owner = 0;
        // A line that names one of the table's indexes belongs to that index.
        for (int32_t i : indexes) {
            VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
            if (ix && NamesIndex(line, Unquoted(ix->_GetSQLName())))
                owner = i;
        }
        if (owner != 0)
            fIndexProblems[owner].push_back(line);
        else
            unowned.push_back(line);
    }
    if (!unowned.empty()) {
        // Page-level damage does not say whose page it is: each b-tree is
        // walked to find out. Damage found only in indexes is theirs.
        std::vector<int32_t> damaged;
        for (int32_t i : indexes) {
            VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(i), false);
            // INDEXED BY forces SQLite to read this very index, so a failed walk points to damage
            // in it. The index's SQL name goes in as it is, while the table's name was unquoted
            // before and has to be quoted again.
            if (ix && !_Walks("SELECT count(*) FROM " + QuoteIdent(name) + " INDEXED BY " + ix->_GetSQLName()))
                damaged.push_back(i);
        }
        // The lines move to the first damaged index only if the table itself can be walked to its
        // end and some index cannot. In all other cases they count as damage of the table.
        if (_Walks("SELECT count(*) FROM " + QuoteIdent(name) + " NOT INDEXED") && !damaged.empty()) {
            for (const std::string& line : unowned)
                fIndexProblems[damaged.front()].push_back(line);
            unowned.clear();
        }
    }
    bool tableDamaged = false;
    for (const std::string& line : unowned) {
        // Set before the report, so the result tells of damage even when the feedback stops the
        // list at its first line.
        tableDamaged = true;
        _NoteDamage(inTable, line);
        if (_Report(db8zproblem::kTable, db8zproblem::kLevelError, 30, VString(line)) != 0)
            break;
    }
    return tableDamaged ? MakeDB8ZError(DB8Z_ERR_DATA_DAMAGED) : VE_OK;
}

// Reports the findings that the check of its table has stored for this index. If the table has not
// been checked in this round, that check is run first; later calls for indexes of the same table
// then reuse it.
VError CDB8ZRawDataBase::CheckData_OneIndex(int32_t inIndex)
{
    VRefPtr<CDB8ZIndex> ix(fStructure->RetainNthIndex(inIndex), false);
    if (!ix || ix->GetTable() == nullptr)
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    const int16_t table = ix->GetTable()->GetNum();
    if (!fTablesChecked[table]) {
        // The table's check finds its indexes' problems; run it quietly.
        IDB8Z_DataToolsIntf* feedback = fFeedback;
        // Without a feedback _Report stays silent, and the errors are dropped as well. The
        // feedback is put back afterwards, before the index's own problems are reported. Damage to
        // the table found on the way is still recorded by _NoteDamage.
        fFeedback = nullptr;
        StErrorMark errorMark;
        (void)CheckData_OneTable(table);
        errorMark.Drop();
        fFeedback = feedback;
    }
    const std::vector<std::string>& lines = fIndexProblems[inIndex];
    if (!lines.empty())
        _NoteDamage(table, lines.front());
    for (const std::string& line : lines)
        if (_Report(db8zproblem::kIndex, db8zproblem::kLevelError, 40, VString(line)) != 0)
            break;
    return lines.empty() ? VE_OK : MakeDB8ZError(DB8Z_ERR_DATA_DAMAGED);
}

// Checks the whole file in one pass and reports every line until the feedback asks to stop. Unlike
// the checks by table it stores nothing for CheckData_OneIndex.
VError CDB8ZRawDataBase::CheckAll()
{
    std::vector<std::string> lines;
    if (VError err = _RunIntegrity("PRAGMA integrity_check", lines); err != VE_OK)
        return err;
    for (const std::string& line : lines) {
        if (line.rfind("*** in database", 0) == 0)
            continue;
        int32_t kind = db8zproblem::kFile;
        size_t at = line.find("index ");
        if (at != std::string::npos) {
            size_t end = line.find_first_of(" ,:", at + 6);
            // Cuts out the word after "index ": from "row 5 missing from index Idx_A" it takes
            // Idx_A. The line counts as an index problem only if the structure knows that name;
            // otherwise it stays a problem of the file.
            std::string name = line.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
            if (_IndexOfName(name) != 0 || _TableOfIndexName(name) != 0)
                kind = db8zproblem::kIndex;
        }
        // Table 0 means not known yet; _NoteDamage then works it out from the line.
        _NoteDamage(0, line);
        if (_Report(kind, db8zproblem::kLevelError, 50, VString(line)) != 0)
            break;
    }
    return lines.empty() ? VE_OK : MakeDB8ZError(DB8Z_ERR_DATA_DAMAGED);
}

namespace {

// The number after the word in a line of SQLite's integrity check ("Tree 4
// page 7 cell 2: ...", "Page 9: never used"), case ignored; 0 when absent.
int64_t NumberAfter(const std::string& inLine, const char* inWord)
{
    // For "Tree 4 page 7 cell 2" the word "page" gives 7 and "tree" gives 4. Only the line is put
    // in lower case, so the word must be passed that way.
    std::string lower(inLine);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string word = std::string(inWord) + " ";
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
        // The word must not be the tail of a longer one: the "page" in "subpage 3" is passed over.
        if (at > 0 && std::isalpha(static_cast<unsigned char>(lower[at - 1])))
            continue;
        size_t digits = at + word.size();
        int64_t value = 0;
        bool any = false;
        // Reading stops once the value reaches 2 to the power 40, so a long run of digits cannot
        // overflow the 64-bit number.
        while (digits < lower.size() && std::isdigit(static_cast<unsigned char>(lower[digits])) &&
               value < (int64_t(1) << 40)) {
            value = value * 10 + (lower[digits++] - '0');
            any = true;
        }
        // An occurrence with no digits after it does not end the search; the next one is tried.
        if (any)
            return value;
    }
    return 0;
}

}   // namespace

// Records where the first damage lies, for GetDamageDescription; later calls change nothing. The
// table is sought in three ways, each only if the one before gave none: the caller's number, the
// b-tree named in the line, and a check of each table for the same page.
void CDB8ZRawDataBase::_NoteDamage(int16_t inTable, const std::string& inLine)
{
    if (fDamageNoted)
        return;
    fDamageNoted = true;
    fDamagePage = NumberAfter(inLine, "page");
    int16_t table = inTable;
    // A check of the whole file names the b-tree by its root page: the
    // table it belongs to (an index's too) comes from the schema.
    if (const int64_t root = NumberAfter(inLine, "tree"); table == 0 && root > 0 && fConnection) {
        sqlite3_stmt* st = nullptr;
        // The row of an index carries its table's name in tbl_name, so the root page of either
        // kind leads to the table.
        if (sqlite3_prepare_v2(fConnection->Get(), "SELECT tbl_name FROM sqlite_schema WHERE rootpage = ?", -1, &st,
                               nullptr) == SQLITE_OK) {
            (void)sqlite3_bind_int64(st, 1, root);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
                table = _TableNumberOf(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    // A page that no b-tree could be read from belongs to the table whose
    // own check names it.
    for (int16_t n = 1; table == 0 && fDamagePage > 0 && n <= CountTables(); ++n) {
        // This may run an integrity check for one table after another, which can take long on a
        // big file. It happens at most once per object, as only the first damage is noted.
        const std::string name = _TableSQLName(n);
        std::vector<std::string> lines;
        if (name.empty() || _RunIntegrity("PRAGMA integrity_check(" + QuoteIdent(name) + ")", lines) != VE_OK)
            continue;
        for (const std::string& line : lines)
            if (NumberAfter(line, "page") == fDamagePage)
                table = n;
    }
    // Stays empty when no way led to a table; the description then names the page alone, or
    // nothing.
    fDamageTable = table != 0 ? GetTableName(table) : VString();
}

// Puts the noted damage into words, such as "the data file is damaged: table People, page 7".
// Parts that are not known are left out, and without any noted damage the text is empty.
VString CDB8ZRawDataBase::GetDamageDescription() const
{
    if (!fDamageNoted)
        return VString();
    std::string text = "the data file is damaged";
    std::string where;
    if (!fDamageTable.IsEmpty())
        where = "table " + fDamageTable.ToStdString();
    if (fDamagePage > 0)
        where += (where.empty() ? "page " : ", page ") + std::to_string(fDamagePage);
    if (!where.empty())
        text += ": " + where;
    return VString(text.c_str());
}

// A quicker look at the file: quick_check does not compare the contents of indexes with their
// tables, so a true here does not replace CheckAll. It is also false when the file is not open.
bool CDB8ZRawDataBase::PreCheck()
{
    std::vector<std::string> lines;
    if (_RunIntegrity("PRAGMA quick_check", lines) != VE_OK)
        return false;
    for (const std::string& line : lines)
        if (_Report(db8zproblem::kFile, db8zproblem::kLevelError, 60, VString(line)) != 0)
            break;
    return lines.empty();
}

namespace {

// Asks the feedback between steps of a long statement; a stop request
// interrupts the statement.
struct ProgressHook {
    // Must not be null once the handler is installed, since Handler calls it without a test.
    IDB8Z_DataToolsIntf* fFeedback;
    int64_t fCalls = 0;
    int64_t fEstimate = 1;
    // Keeps the feedback's own answer, so that _CompactInto can return it instead of SQLite's
    // error for an interrupted statement.
    VError fStop = VE_OK;
    static int Handler(void* inSelf)
    {
        auto* self = static_cast<ProgressHook*>(inSelf);
        ++self->fCalls;
        // The length of the work is not known, so the estimate doubles when the count reaches it:
        // at call 1000 of 1000 it becomes 2000. The count thus stays below the estimate.
        if (self->fCalls >= self->fEstimate)
            self->fEstimate = self->fCalls * 2;
        self->fStop = self->fFeedback->Progress(self->fCalls, self->fEstimate);
        // Any value but 0 makes SQLite interrupt the running statement.
        return self->fStop != VE_OK ? 1 : 0;
    }
};

}   // namespace

VError CDB8ZRawDataBase::CompactInto(const VString& inTargetPath, const DB8ZDataKey& inNewDataKey)
{
    return _CompactInto(inTargetPath, nullptr, &inNewDataKey);
}

VError CDB8ZRawDataBase::CompactInto(const VString& inTargetPath, const VString* inNewPassPhrase)
{
    return _CompactInto(inTargetPath, inNewPassPhrase, nullptr);
}

// Writes a compacted copy to a new file and leaves the source's contents as they are. At most one
// of the two key arguments is given by the callers above; an empty pass phrase only removes a key
// held for the target's path.
VError CDB8ZRawDataBase::_CompactInto(const VString& inTargetPath, const VString* inNewPassPhrase,
                                      const DB8ZDataKey* inNewDataKey)
{
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::string target = inTargetPath.ToStdString();
    // Tested before anything else touches the target: past this point a failure deletes the file
    // at that path and the key held for it is forgotten, so neither may belong to an existing
    // file.
    if (FileExists(target))
        return db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &inTargetPath);
    // The key is set for the copy's path while it is written: the copy is
    // moved afterwards, and whoever opens it gives its pass phrase again.
    struct StTargetKey {
        const std::string& fPath;
        bool fSet;
        // Runs on every way out below, failures included, so no key stays behind for the path.
        ~StTargetKey()
        {
            if (fSet)
                db8z_ForgetFileKey(fPath);
        }
    } targetKey{target, inNewPassPhrase != nullptr || inNewDataKey != nullptr};
    if (inNewDataKey != nullptr) {
        // A key left for this path by earlier work is dropped before the new one is set.
        db8z_ForgetFileKey(target);
        if (VError err = db8z_SetFileKey(target, *inNewDataKey); err != VE_OK)
            return err;
    } else if (inNewPassPhrase != nullptr) {
        db8z_ForgetFileKey(target);
        if (!inNewPassPhrase->IsEmpty())
            if (VError err = db8z_SetFileKey(target, *inNewPassPhrase); err != VE_OK)
                return err;
    }
    // The sorts that build the copy's indexes stay in memory: their
    // temporary files would hold the rows of an encrypted copy in the clear.
    if (db8z_HasFileKey(target))
        if (VError err = fConnection->Exec("PRAGMA temp_store=MEMORY;"); err != VE_OK)
            return err;
    sqlite3* db = fConnection->Get();
    ProgressHook hook{fFeedback};
    int64_t pages = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // Only a first guess for the progress display, 1000 calls for a file of 4000 pages; the
    // handler raises it as needed. It is at least 1, so the total is never 0.
    hook.fEstimate = std::max<int64_t>(1, pages / 4);
    if (fFeedback != nullptr) {
        fFeedback->OpenProgression(VString("Compacting"), 100);
        // The feedback can stop the work before the copy is begun, when there is no file to remove
        // yet. The progression just opened is closed on this way out too.
        if (VError stop = fFeedback->Progress(0, hook.fEstimate); stop != VE_OK) {
            fFeedback->CloseProgression();
            return stop;
        }
        // Handler is called about every 1000 steps of SQLite's virtual machine, not once per page
        // or row.
        sqlite3_progress_handler(db, 1000, &ProgressHook::Handler, &hook);
    }
    int rc = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        // The path is bound as a parameter, so quotes in it need no escaping.
        sqlite3_bind_text(st, 1, target.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    sqlite3_finalize(st);
    // The hook is a local object: left installed, it would be called after its end by the next
    // statement on this connection.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (fFeedback != nullptr)
        fFeedback->CloseProgression();
    if (rc != SQLITE_DONE) {
        // A stopped or failed copy is incomplete, so it is removed with its side files.
        RemoveSQLiteFile(target);
        // A stop asked for by the feedback comes before SQLite's error, which would only say that
        // the statement was interrupted.
        if (hook.fStop != VE_OK)
            return hook.fStop;
        return db8z::ThrowSQLite(db, rc);
    }
    return VE_OK;
}

// The structure's number for a table name found in the file; 0 for tables the structure does not
// know.
int16_t CDB8ZRawDataBase::_TableNumberOf(const std::string& inSQLName) const
{
    for (int16_t n = 1; n <= CountTables(); ++n)
        if (_TableSQLName(n) == inSQLName)
            return n;
    return 0;
}

// Walks every table of the file and counts the rows that can be read, without changing anything.
// Tables unknown to the structure are included with number 0. When the feedback stops the scan,
// the list holds the tables before the one just walked.
VError CDB8ZRawDataBase::Scan(std::vector<DB8ZScannedTable>& outTables)
{
    outTables.clear();
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    sqlite3* db = fConnection->Get();
    std::vector<SchemaEntry> schema;
    if (VError err = ReadSchema(db, schema); err != VE_OK)
        return err;
    int64_t done = 0;
    for (const SchemaEntry& e : schema) {
        if (e.fType != "table")
            continue;
        TableWalk walk(db, e.fName, _TableNumberOf(e.fName));
        while (walk.Next())
            ++walk.fScanned.fReadable;
        walk.Finish();
        DB8ZScannedTable scanned = walk.fScanned;
        if (fFeedback != nullptr) {
            // The total counts all schema entries but only tables advance the progress: with 3
            // tables and 5 indexes the last call says 3 of 8.
            if (VError stop = fFeedback->Progress(++done, int64_t(schema.size())); stop != VE_OK)
                return stop;
        }
        outTables.push_back(std::move(scanned));
    }
    return VE_OK;
}

// Builds a new file from the rows that can still be read: tables with their rows first, then the
// remaining schema entries, all in one transaction. inTables holds the SQL names of the tables
// whose rows are wanted, empty for all. Skipped rows and indexes are reported as warnings and do
// not fail the rebuild; other errors, or a stop, delete the new file.
VError CDB8ZRawDataBase::RebuildInto(const VString& inTargetPath, const std::vector<std::string>& inTables,
                                     std::vector<DB8ZScannedTable>* outTables)
{
    if (!fConnection)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::string target = inTargetPath.ToStdString();
    // Refused before the file is opened, since a later failure deletes whatever is at this path.
    if (FileExists(target))
        return db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &inTargetPath);
    sqlite3* source = fConnection->Get();
    std::vector<SchemaEntry> schema;
    if (VError err = ReadSchema(source, schema); err != VE_OK) {
        (void)_Report(db8zproblem::kRecovery, db8zproblem::kLevelError, 70,
                      VString("The schema of the data file cannot be read: nothing can be recovered."));
        return err;
    }
    VError err;
    std::unique_ptr<Connection> out = Connection::Open(target, true, true, err);
    if (!out)
        return err;
    // The common way out once the target is open: the connection is closed before its files are
    // removed.
    auto fail = [&](VError inError) {
        out.reset();
        RemoveSQLiteFile(target);
        return inError;
    };
    if ((err = out->Exec("BEGIN")) != VE_OK)
        return fail(err);
    int64_t done = 0;
    for (const SchemaEntry& e : schema) {
        if (e.fType != "table")
            continue;
        // Done ahead of the selection below, so a table whose rows are not wanted still exists in
        // the new file, empty.
        if ((err = out->Exec(e.fSQL)) != VE_OK)
            return fail(err);
        // Tables whose names begin with db8z_ are copied whatever the caller selected; db8z_info
        // among them holds the file's identity, which Open reads.
        const bool internal = e.fName.rfind("db8z_", 0) == 0;
        if (!internal && !inTables.empty() && std::find(inTables.begin(), inTables.end(), e.fName) == inTables.end())
            continue;
        TableWalk walk(source, e.fName, _TableNumberOf(e.fName));
        if (walk.fReader) {
            // Writing the rowid explicitly keeps each record's number across the rebuild. For a
            // table with the columns ID, as the rowid's alias, and Name the insert lists rowid and
            // Name with two marks; ID gets its value through the rowid.
            std::string cols = "rowid", marks = "?";
            for (size_t i = 0; i < walk.fColumns.fNames.size(); ++i)
                if (int(i) != walk.fColumns.fRowidAlias) {
                    cols += ", " + QuoteIdent(walk.fColumns.fNames[i]);
                    marks += ", ?";
                }
            sqlite3_stmt* insert = nullptr;
            int rc = sqlite3_prepare_v2(
                out->Get(), ("INSERT INTO " + QuoteIdent(e.fName) + " (" + cols + ") VALUES (" + marks + ")").c_str(),
                -1, &insert, nullptr);
            if (rc != SQLITE_OK)
                return fail(db8z::ThrowSQLite(out->Get(), rc));
            while (walk.Next()) {
                sqlite3_stmt* row = walk.fReader->Statement();
                // Result column c goes to parameter c + 1, as SQLite counts parameters from 1.
                // Values are passed on in their stored type, without conversion to text.
                for (int c = 0; c < walk.fReader->ColumnCount(); ++c)
                    sqlite3_bind_value(insert, c + 1, sqlite3_column_value(row, c));
                rc = sqlite3_step(insert);
                // The reset frees the insert for the next row; the step's result is already in rc.
                sqlite3_reset(insert);
                if (rc != SQLITE_DONE) {
                    // Finalized before the connection is closed by fail, because an open statement
                    // would hold the connection.
                    sqlite3_finalize(insert);
                    return fail(db8z::ThrowSQLite(out->Get(), rc));
                }
                // Counted after the insert worked, so the number in the warning is that of rows
                // written.
                ++walk.fScanned.fReadable;
            }
            sqlite3_finalize(insert);
        }
        walk.Finish();
        const DB8ZScannedTable& scanned = walk.fScanned;
        // Damage in the source is expected here: it leads to a warning with the number of rows
        // saved, and the next table follows.
        if (scanned.fDamaged) {
            VString label = scanned.fNumber != 0 ? GetTableName(scanned.fNumber) : VString(e.fName);
            (void)_Report(db8zproblem::kRecovery, db8zproblem::kLevelWarning, 71,
                          VString("Damaged records of " + label.ToStdString() + " were left out; " +
                                  std::to_string(scanned.fReadable) + " records were recovered."));
        }
        // Entries are added to the caller's list, which is not emptied first; tables left out by
        // the selection do not appear.
        if (outTables != nullptr)
            outTables->push_back(scanned);
        if (fFeedback != nullptr) {
            if (VError stop = fFeedback->Progress(++done, int64_t(schema.size())); stop != VE_OK)
                return fail(stop);
        }
    }
    // Indexes are built once over the finished rows, and a trigger created only now cannot fire on
    // the inserts above.
    for (const SchemaEntry& e : schema) {
        if (e.fType == "table")
            continue;
        if (VError ixErr = out->Exec(e.fSQL); ixErr != VE_OK) {
            // A unique index the recovered rows break is left out: the
            // rows are kept, the index is reported.
            VErrorContext::Current().Clear();
            (void)_Report(db8zproblem::kRecovery, db8zproblem::kLevelWarning, 72,
                          VString("The index " + e.fName + " could not be rebuilt."));
        }
    }
    if ((err = out->Exec("COMMIT")) != VE_OK)
        return fail(err);
    (void)sqlite3_wal_checkpoint_v2(out->Get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // With the log already written back into the file, leaving write-ahead mode removes the -wal
    // and -shm files. The result is then a single file that can be moved on its own.
    if ((err = out->Exec("PRAGMA journal_mode=DELETE")) != VE_OK)
        return fail(err);
    return VE_OK;
}

// Checks a file by its path alone, without a structure. An encrypted file whose key is neither
// held nor found in the key chain is not examined and gives VE_OK, so that answer does not prove
// the file intact.
VError db8z_CheckFileIntegrity(const VString& inPath)
{
    const std::string path = inPath.ToStdString();
    const DB8ZFileEncryption kind = db8z_GetFileEncryption(path);
    if (kind == DB8ZFileEncryption::kEncrypted && !db8z_HasFileKey(path) && !db8z_SetFileKeyFromKeyChain(path))
        return VE_OK;
    // Answered as damaged without opening the file.
    if (kind == DB8ZFileEncryption::kNone)
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED, &inPath);
    VError err = VE_OK;
    // Stays empty when the file cannot be opened or the check cannot run, so every failure ends in
    // the same comparison with "ok" below.
    std::string answer;
    {
        StErrorDrop drop;   // what the open or the check says is summed up below
        std::unique_ptr<db8z::Connection> conn = db8z::Connection::Open(path, false, false, err);
        sqlite3_stmt* st = nullptr;
        if (conn && sqlite3_prepare_v2(conn->Get(), "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) != nullptr)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The statement is finalized while the connection still exists; the connection closes at
        // the end of this block.
        sqlite3_finalize(st);
    }
    // Raised after the block has ended, so the drop object above does not swallow this error.
    if (answer != "ok")
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED, &inPath);
    return VE_OK;
}

}   // namespace ovak
