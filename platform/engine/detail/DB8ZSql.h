// Internal SQLite helpers of the engine layer: a connection with a cache of
// prepared statements, the busy handler that yields to the scheduler, the
// engine's collation and SQL functions, quoting of identifiers, and the
// data operation that every change of records passes through.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VValue.h"
#include "platform/engine/DB8Z.h"

namespace ovak {
class CDB8ZField;
class CDB8ZTable;
namespace db8z {

class JournalWriter;

// True when a file (the data file, its journal or its WAL) is at the path.
bool FileExists(const std::string& inPath);

// "name" with inner quotes doubled: the only way names reach SQL text.
std::string QuoteIdent(const VString& inName);
std::string QuoteIdent(const std::string& inUTF8);

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Opens (or creates) a SQLite file in WAL mode with the engine's
    // collation, functions and busy handler. Null with an error pushed.
    // A commit is durable when it returns: the WAL is synced once the
    // commit is written and the file's write lock given back, so that
    // commits of other connections arriving meanwhile share that sync
    // (DB8ZFileIO.cpp groups the syncs of one file). inFasterCommits syncs
    // the WAL only at checkpoints, which survives a killed process but may
    // lose the last commits on a power loss.
    static std::unique_ptr<Connection> Open(const std::string& inPath, bool inReadWrite, bool inCreate,
                                            VError& outError, bool inFasterCommits = false);
    // Creates a new file as Open does, without syncing anything until
    // FinishCreation: the caller writes the whole new file, then
    // FinishCreation syncs it, its WAL and their folder once and takes the
    // commit level of Open. A creation cut short by a crash leaves a file
    // without its identity. Until then its commits are not durable.
    // inBlank, when given, lists the statements (CREATE ... IF NOT EXISTS)
    // every new file of its kind starts with: a plain file then starts as a
    // copy of the blank file they make, made once per process, instead of
    // running them; its WAL gets room for the commits that follow at
    // FinishCreation.
    static std::unique_ptr<Connection> Create(const std::string& inPath, VError& outError, bool inFasterCommits = false,
                                              const std::vector<std::string>* inBlank = nullptr);
    [[nodiscard]] VError FinishCreation();
    // Makes new files by their statements even where a blank copy would
    // serve (true), as encrypted ones are: both give the same file.
    static void SetBlankCopiesOff(bool inOff);
    // Whether this new file began as the blank copy of its statements
    // (which it then holds already).
    bool BegunAsBlankCopy() const { return fBegunAsBlankCopy; }
    ~Connection();
    sqlite3* Get() const { return fDB; }
    // Nothing under way: no transaction, no statement stepping, no read
    // snapshot held, no commit's sync owed and the file's making finished,
    // so that another owner may take the connection over as it stands.
    bool IsIdle() const;
    // A cached prepared statement, reset and with bindings cleared (kept
    // with inClearBindings false, for a caller that binds every parameter).
    sqlite3_stmt* Prepare(const std::string& inSQL, VError& outError, bool inClearBindings = true);
    using Kept = KeptStatement;
    // Prepare for a caller that runs one text again and again: while the
    // cache has finalized nothing since ioKept was found (no connection
    // shares a stamp), the kept statement is taken as Prepare takes it,
    // without looking its text up. A caller whose text changes empties
    // ioKept first.
    sqlite3_stmt* PrepareKept(const std::string& inSQL, Kept& ioKept, VError& outError, bool inClearBindings);
    // Runs statements without results.
    [[nodiscard]] VError Exec(const std::string& inSQL);

    // While a deferral is held, the WAL sync of each durable commit waits
    // for its end, where one sync covers them all: a caller that holds a
    // turn of writers through its commit gives the turn up first, and only
    // then syncs (before it tells anyone the change was made). Deferrals
    // nest; the outermost one's Finish syncs.
    class DeferredCommitSyncs {
    public:
        explicit DeferredCommitSyncs(Connection* inConnection);
        // Syncs what is still owed (an error then goes unreported: a caller
        // that reports the outcome calls Finish).
        ~DeferredCommitSyncs();
        DeferredCommitSyncs(const DeferredCommitSyncs&) = delete;
        DeferredCommitSyncs& operator=(const DeferredCommitSyncs&) = delete;
        // Ends the deferral: VE_OK once every commit made in it is on the
        // disk (and the records of the journals it was given), the sync's
        // error pushed otherwise.
        [[nodiscard]] VError Finish();
        // Finish, its WAL sync made on a helper thread while inWork runs on
        // this one (inWork must not use this connection): the sync's error
        // first, then inWork's.
        template <class Work>
        [[nodiscard]] VError FinishAlongside(Work&& inWork)
        {
            const int rc = _StartSync();
            const VError worked = inWork();
            if (VError err = _EndSync(rc); err != VE_OK)
                return err;
            return worked;
        }

    private:
        // The outermost deferral's sync begun on a helper thread (kept in
        // fHelper), or SQLITE_OK at once when there is none to make; then
        // its end: joined, reported, and the journals' records synced.
        int _StartSync();
        [[nodiscard]] VError _EndSync(int inStarted);
        std::thread fHelper;
        int fHelperResult = 0;
        Connection* fSyncing = nullptr;
        Connection* fConnection;
    };
    // Syncs the records of a journal written for commits of this connection
    // (JournalWriter::SyncRecorded), at once, or at the end of the
    // outermost deferral held, after the WAL.
    [[nodiscard]] VError SyncJournalRecords(const std::shared_ptr<JournalWriter>& inJournal);
    // Maps the last SQLite failure to an engine error and pushes it.
    [[nodiscard]] VError ThrowLast(int inRC) const;

    // The page cache that the engine's open connections may hold, in bytes.
    static uint64_t GetOpenCacheBudget();
    // The page cache of each connection opened from now on, in bytes (0:
    // SQLite's default).
    static void SetNextCacheSize(uint64_t inBytes);
    static uint64_t GetNextCacheSize();

    // A read snapshot kept over a long walk of records that may run other
    // code between its reads. While it is held, the reads made outside a
    // transaction share one read transaction, opened at the first of them;
    // any other statement (a write, the start or end of a transaction, a
    // pragma) ends that transaction first, so that writes commit as they
    // would without it and the next read opens a snapshot that sees them.
    // Held only on a WAL file, where a reader never blocks the writes of
    // other connections. Holds are counted: the last release ends it.
    void HoldReadSnapshot();
    void ReleaseReadSnapshot();
    // Whether a snapshot is held (its transaction opens at the next read).
    bool IsReadSnapshotHeld() const { return fSnapshotHolds > 0 && fWal == 1; }
    // Ends the snapshot's transaction now, the holds kept: a read made to
    // change what it reads sees the last commit (the next read opens a new
    // snapshot).
    [[nodiscard]] VError RefreshReadSnapshot() { return _EndSnapshot(); }
    // Inside a held snapshot: inSQL, of the form "SELECT rowid, ... WHERE
    // rowid>=? ORDER BY rowid", kept stepping as a cursor, so that records
    // read in ascending order step on instead of searching the table for
    // each. The statement sitting on the row inRowID (its columns readable
    // until the next use of the connection; not to be reset by the caller),
    // or null when no row has that number or on an error (outError).
    // outUsed is false, and nothing is read, when no snapshot is open for
    // it (none held, or inside a transaction of the context).
    sqlite3_stmt* StepCursorTo(const std::string& inSQL, int64_t inRowID, bool& outUsed, VError& outError);

private:
    enum class Road : uint8_t {
        kFile,            // an existing file, or one SQLite makes
        kDeferredSyncs,   // a new file, synced at FinishCreation
        kFromBlank,       // the same, begun as a blank copy this process wrote
    };
    static std::unique_ptr<Connection> _Open(const std::string& inPath, bool inReadWrite, bool inCreate,
                                             VError& outError, bool inFasterCommits, Road inRoad);
    struct Cached {
        sqlite3_stmt* fStmt = nullptr;
        bool fRead = false;   // a SELECT that writes nothing
    };
    // Before a statement runs while a snapshot is held: a read opens the
    // snapshot's transaction, anything else ends it.
    [[nodiscard]] VError _BeforeStatement(bool inRead);
    [[nodiscard]] VError _EndSnapshot();

    sqlite3* fDB = nullptr;
    // This connection's page cache budget, counted while it is open.
    uint64_t fCacheBudget = 0;
    std::unordered_map<std::string, Cached> fCache;
    // Taken anew, unique among connections, whenever the cache finalizes
    // statements (Kept).
    uint64_t fCacheStamp = 0;
    // The cursors of the snapshot, each on the row it last gave (-1 when
    // reset): kept apart from the cache, whose users reset what they take.
    struct Cursor {
        sqlite3_stmt* fStmt = nullptr;
        int64_t fRow = -1;
    };
    std::unordered_map<std::string, Cursor> fCursors;
    // The entry of the cursor last stepped: a walk through one table finds
    // it again without hashing its text for every record.
    std::unordered_map<std::string, Cursor>::iterator fLastCursor = fCursors.end();
    int32_t fSnapshotHolds = 0;
    bool fSnapshotOpen = false;
    int8_t fWal = -1;   // unknown until the first hold
    // How commits reach the disk: not synced (a file being made), synced
    // at checkpoints only (the faster mode), or each synced before it
    // returns.
    enum class CommitSyncs : uint8_t { kNone, kAtCheckpoints, kEach };
    [[nodiscard]] VError _SetCommitSyncs(CommitSyncs inSyncs);
    // Puts the file in WAL mode, noting whether it took it.
    [[nodiscard]] VError _EnterWal();
    int8_t fOpenedInWal = -1;   // unknown until _EnterWal
    // Called by SQLite's WAL hook once a commit is written and the write
    // lock released: syncs the WAL of a durable connection (or notes the
    // sync owed while deferred). An SQLite result code.
    static int _Committed(void* inConnection, sqlite3* inDB, const char* inName, int inFrames);
    int _SyncLog(const char* inName);
    CommitSyncs fCommitSyncs = CommitSyncs::kNone;
    int32_t fSyncDeferrals = 0;
    bool fSyncOwed = false;   // a commit made while deferred is not synced yet
    // The journals whose records of those commits wait for the same end.
    std::vector<std::shared_ptr<JournalWriter>> fJournalsOwed;
    // The commit level a file being made takes at FinishCreation (none
    // once it has it).
    bool fLevelAfterCreation = false;
    CommitSyncs fSyncsAfterCreation = CommitSyncs::kNone;
    bool fBegunAsBlankCopy = false;
};

[[nodiscard]] VError ThrowSQLite(sqlite3* inDB, int inRC);

// One read transaction around a run of reads on a connection in autocommit
// mode: the file's locks are taken once for the run, not around each
// statement. A connection already in a transaction is left as it is. Only
// reads may run inside the scope.
class ReadScope {
public:
    explicit ReadScope(Connection* inConnection)
    {
        if (inConnection != nullptr && sqlite3_get_autocommit(inConnection->Get()) != 0 &&
            sqlite3_exec(inConnection->Get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
            fDB = inConnection->Get();
    }
    ~ReadScope()
    {
        if (fDB != nullptr && sqlite3_get_autocommit(fDB) == 0)
            (void)sqlite3_exec(fDB, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    sqlite3* fDB = nullptr;
};

// Binding and reading field values in the SQLite form of each field type.
// With inInPlace, a text value is bound without a copy: the caller keeps the
// value alive until the statement has stepped (Prepare drops the bindings
// before the statement is used again).
[[nodiscard]] VError BindValue(sqlite3_stmt* inStmt, int inIndex, int16_t inType, const VValueSingle* inValue,
                               bool inInPlace = false);

// A field value in the form SQLite stores it: what BindValue binds, kept so
// that the journal records and replays the very cell a change wrote.
struct Cell {
    enum Kind : uint8_t { kNull = 0, kInt = 1, kReal = 2, kText16 = 3, kBlob = 4 } fKind = kNull;
    int64_t fInt = 0;
    double fReal = 0;
    // Texts (UTF-16 units) and BLOBs: the bytes of fOwned, or those of a
    // text value that outlives the cell (fInPlace). The cell keeps no
    // pointer into itself, so copies and moves of cells (in growing
    // vectors, say) keep their bytes.
    const void* fInPlace = nullptr;
    size_t fSize = 0;   // bytes
    std::string fOwned;
    const void* Data() const { return fInPlace != nullptr ? fInPlace : fOwned.data(); }
    bool OwnsData() const { return fInPlace == nullptr; }
    void Own(const void* inData, size_t inSize)
    {
        if (inSize > 0)
            fOwned.assign(static_cast<const char*>(inData), inSize);
        else
            fOwned.clear();
        fInPlace = nullptr;
        fSize = inSize;
    }
    // The bytes already read into fOwned.
    void OwnRead()
    {
        fInPlace = nullptr;
        fSize = fOwned.size();
    }
};
// The cell of a value for a field type (errors pushed, as BindValue).
[[nodiscard]] VError MakeCell(int16_t inType, const VValueSingle* inValue, bool inInPlace, Cell& outCell);
// Room the caller keeps until its statement has stepped: plain ASCII texts
// bound with it are written there as UTF-8 and bound without SQLite
// copying them (texts that do not fit are copied as usual).
struct TextRoom {
    char* fNext = nullptr;
    size_t fLeft = 0;
};
[[nodiscard]] VError BindCell(sqlite3_stmt* inStmt, int inIndex, const Cell& inCell, TextRoom* ioRoom = nullptr);
// Binds a field value as its cell (MakeCell, in place) would be bound, making
// no cell for numbers and text values; a value of another kind is made into
// ioSpare, which the caller keeps until the statement has stepped.
[[nodiscard]] VError BindFieldValue(sqlite3_stmt* inStmt, int inIndex, int16_t inType, const VValueSingle* inValue,
                                    TextRoom* ioRoom, Cell& ioSpare);
// A new value of the kind that holds a field type (null for a bad type).
VValueSingle* NewValueForType(int16_t inType);
// Fills a value from a result column (null column: a null value).
[[nodiscard]] VError ReadValue(sqlite3_stmt* inStmt, int inColumn, int16_t inType, VValueSingle& outValue);
// The SQL declaration of a column for a field.
std::string ColumnDecl(const CDB8ZField& inField);

// The SQL function that runs the application's expressions of a query.
void ExprFunction(sqlite3_context* inContext, int inArgc, sqlite3_value** inArgv);
// The SQL function "db8z_method(name, arguments..., result type)" that runs
// a project method through the application (DB8ZSetSQLApplicationIntf).
void MethodFunction(sqlite3_context* inContext, int inArgc, sqlite3_value** inArgv);
// Whether a method call failed in this task since the last question (the
// statement's failure is then the call's).
bool TakeMethodCallFailure();
// The SQL function that tells whether a record is in a set a query made
// from the left part of a long chain.
void InSetFunction(sqlite3_context* inContext, int inArgc, sqlite3_value** inArgv);

// One sort key: texts keep the collation key of the international manager
// (compared byte by byte), numbers and times their value.
struct SortKey {
    enum Kind : uint8_t { kNull, kInt, kReal, kText } fKind = kNull;
    int64_t fInt = 0;
    double fReal = 0;
    std::string fText;
};
// The sort key of a value (null: a null key) and the order of two keys
// (-1, 0, 1; nulls first, numbers before texts).
SortKey KeyFromValue(const VValueSingle* inValue);
int CompareKeys(const SortKey& a, const SortKey& b);

// One change of data; the base context's _Apply runs it.
struct DataOperation {
    enum Kind { kInsert, kUpdate, kDelete, kTruncate } fKind = kInsert;
    CDB8ZTable* fTable = nullptr;
    int64_t fRecordID = -1;              // in for update/delete, out for insert
    std::vector<int16_t> fFields;        // fields written
    std::vector<const VValueSingle*> fValues;
    int32_t fStamp = 0;
    // A change replayed from a journal: the cells as recorded (fValues is
    // then unused), and an insert keeps its recorded record number.
    const std::vector<Cell>* fCells = nullptr;
    // Every auto-sequence value the change writes is a number the table's
    // sequence gave it: nothing to move the sequence past.
    bool fNumbersGiven = false;
};

// The tables that keep replication stamps in a data file (made when missing).
[[nodiscard]] VError CreateReplicationTables(Connection& inConnection);
// Gives the record of a change of a replicated table the table's next stamp
// (a deletion or a truncation moves the records to the deletions), in the
// connection's current transaction.
[[nodiscard]] VError NoteReplicatedChange(Connection& inConnection, const CDB8ZTable& inTable, int inKind,
                                          int64_t inRecordID);

}  // namespace db8z
}  // namespace ovak
