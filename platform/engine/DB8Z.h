// The DB8Z engine's component interfaces over SQLite: the manager, bases
// (one SQLite structure file and one SQLite data file each), base contexts
// (one SQLite connection each, nested transactions as savepoints), tables,
// fields, indexes, relations, records, selections, sets, queries and sorts.
// Every object is counted: an operation that hands one out gives the caller
// one reference to release. Failures push "dbmg" errors (DB8ZTypes.h).
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValue.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8ZLanguageExpression.h"
#include "platform/engine/detail/DB8ZLockTable.h"
#include "platform/engine/DB8ZTypes.h"
#include "platform/core/VRefPtr.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ovak {

class CDB8ZBase;
class CDB8ZBaseContext;
class CDB8ZTable;
class CDB8ZField;
class CDB8ZIndex;
class CDB8ZRelation;
class CDB8ZRecord;
class DB8ZTriggerManager;
class CDB8ZSelection;
class CDB8ZSet;
class CDB8ZQuery;
class CDB8ZQueryResult;
class CDB8ZSortingCriteria;
class VJSONObject;
class VJSONValue;
class VProgressIndicator;
class VStream;
class VPtrStream;
class CDB8ZEntity;
class CDB8ZEntityCollection;
class DB8ZDataKey;
class DB8ZNetworkManager;
namespace db8z {
struct DataOperation;
class Connection;
// A prepared statement of a connection's cache as a caller keeps it between
// its uses of one text (Connection::PrepareKept), with the stamp of the
// cache it was found in.
struct KeptStatement {
    sqlite3_stmt* fStmt = nullptr;
    bool fRead = false;
    uint64_t fStamp = 0;
};
class ReadScope;
class JournalWriter;
struct Cell;
}   // namespace db8z

// What a new field is made of.
struct DB8ZFieldDef {
    VString fName;
    int16_t fType = DB8Z_Long;
    int32_t fLimitingLength = 0;   // alpha fields: 1..255
    bool fUnique = false;
    bool fNotNull = false;
    bool fAutoSequence = false;
    VUUID fUUID;                   // null: a new one is made
};

// Statistics over a field of a selection (null values do not count).
struct DB8ZStatistics {
    int64_t fCount = 0;
    double fSum = 0, fSumSquares = 0, fMin = 0, fMax = 0, fAverage = 0, fVariance = 0, fStdDeviation = 0;
};

// Record load modes: read-only, or locked for writing (read-only when
// another base context holds the lock).
enum DB8Z_LoadMode : int16_t { DB8Z_ReadOnly = 0, DB8Z_Lock = 1 };

// The one manager of the application. Thread rule: any task may call it.
class CDB8ZManager : public VObject, public IRefCountable {
public:
    // The manager (not retained; it lives as long as the program).
    static CDB8ZManager* Get();

    uint64_t GetVersion() const { return kDB8ZEngineVersion; }

    // Creates a new structure file (refused when the file exists) and its
    // base, built from the structure definition when one is given (root
    // "base"). Null on failure, errors pushed.
    CDB8ZBase* CreateBase(const VString& inStructurePath, const VValueBag* inDefinition, VError& outError);
    // A new structure file made from the table definitions a data file
    // keeps beside its rows, with the structure UUID the data file names,
    // so that the data file opens with it. Refused when the structure file
    // exists or the data file holds no definition.
    [[nodiscard]] VError RebuildStructureFromData(const VString& inDataPath, const VString& inStructurePath);
    // Opens an existing structure file. Option bits are kept, not read.
    CDB8ZBase* OpenBase(const VString& inStructurePath, uint32_t inOptions, bool inReadWrite, VError& outError);
    // Opens the base a server serves (DB8ZRemote.h): its structure and a
    // copy of its data file, kept in the local folder (replaced at each
    // opening); the base's changes go to the server through the manager
    // (not owned: it outlives the base). A null UUID takes the server's base.
    CDB8ZBase* OpenRemoteBase(DB8ZNetworkManager* inManager, const VUUID& inDatabaseUUID, const VString& inLocalFolder,
                              VError& outError);
    // The identification kept in a structure or data file, read without
    // opening a base: its UUID, its format version, and a description bag
    // ("kind" "structure" or "data", "engine_version", "structure_uuid"
    // for a data file). Errors as for opening.
    [[nodiscard]] VError GetFileInformation(const VString& inPath, VUUID& outUUID, uint64_t& outFormatVersion,
                                            VValueBag* outDescription);

    // Table and field names: 1 to 255 characters, no control character,
    // not starting with the reserved prefix "db8z_". Errors pushed.
    [[nodiscard]] VError IsValidTableName(const VString& inName) const;
    [[nodiscard]] VError IsValidFieldName(const VString& inName) const;
    // Added for the application's structure mirror (DB8ZMoreStructure.cpp):
    // a name acceptable for a table of a base: valid, and not the name of
    // another table than inTable (null: a new table). Errors pushed.
    [[nodiscard]] VError IsValidTableNameInBase(const VString& inName, const CDB8ZBase* inBase,
                                                const CDB8ZTable* inTable) const;

    // Time a context waits for another writer before DB8Z_ERR_BUSY.
    void SetBusyTimeOut(int32_t inMilliseconds) { fBusyTimeOut = inMilliseconds; }
    int32_t GetBusyTimeOut() const { return fBusyTimeOut; }

    // Creators of objects rebuilt from streams, by four-character code.
    using Creator = IRefCountable* (*)(VStream* inStream, VError& outError);
    void RegisterCreator(OsType inSignature, Creator inCreator);
    Creator GetCreator(OsType inSignature) const;

    // Flushes every open base (WAL checkpoint).
    void FlushAll(bool inWait);
    // The engine's test entry: the text names a check run on the data file
    // of every open base, "quick" (also the empty text) or "integrity"
    // (every page and index); the answer is "ok" when every data file
    // passes, else the first problem found. Another text gives the empty
    // answer and pushes DB8Z_ERR_INVALID_NAME.
    VString RunTest(const VString& inCheck);
    // The cache test: a figure of the engine's cache in kilobytes, by
    // number: 0 what the open connections hold, 1 the size asked for, 2 the
    // reserve; -1 for another number.
    int32_t TestCache(int32_t inFigure) const;
    // The engine's live objects: {"bases": [{"structure", "data", "tables",
    // "contexts"}]}, one entry for each open base (a new object, retained).
    VJSONObject* RetainObjectsDescription() const;
    // The engine's cache in bytes: the page cache that its open
    // connections may hold.
    static uint64_t GetCacheSize();
    // The cache size asked for (0: none asked, the connections keep their
    // default) and the amount kept in reserve; each connection opened after
    // the setting holds a page cache of that size.
    static void SetCacheSetting(uint64_t inSize, uint64_t inReserve);
    static uint64_t GetCacheSetting();
    static uint64_t GetCacheReserve();
    // A new context of a process (or client), with no base context yet.
    class CDB8ZContext* NewContext();

    // The language forms of entities and entity collections
    // (DB8ZEntity.h): new objects (retained) that hold the engine object,
    // and the engine object such a value holds (retained), null for any
    // other value.
    VJSONObject* NewEntityCollectionObject(CDB8ZEntityCollection* inCollection) const;
    VJSONObject* NewEntityObject(CDB8ZEntity* inEntity) const;
    CDB8ZEntityCollection* RetainEntityCollection(const VJSONValue& inValue) const;
    CDB8ZEntity* RetainEntity(const VJSONValue& inValue) const;

    // Keys (DB8ZFileIO.h). The language form of the data key of a pass
    // phrase (a new counted object that shows none of the key's bytes),
    // null for an empty pass phrase. The data key a value gives: a text
    // is a pass phrase, a key object gives its key; null otherwise.
    VJSONObject* NewDataKeyObject(const VString& inPassPhrase) const;
    std::shared_ptr<const DB8ZDataKey> GetDataKey(const VJSONValue& inValue) const;
    // Adds the data key of a pass phrase or key object to the key chain;
    // true when the chain holds it.
    bool AddToKeyChain(const VJSONValue& inKeyOrPassPhrase);
    // Reads the key files of the removable devices into the key chain;
    // true when a key was read.
    bool ScanDevicesForKeys();

    // Bases register themselves while open.
    void _AddBase(CDB8ZBase* inBase);
    void _RemoveBase(CDB8ZBase* inBase);

private:
    CDB8ZManager() = default;
    mutable std::mutex fMutex;
    std::map<OsType, Creator> fCreators;
    std::vector<CDB8ZBase*> fBases;
    int32_t fBusyTimeOut = 5000;
};

// One open database: its structure (kept in memory, written to the
// structure file after every change) and its data file. Thread rule: any
// task may call it; the structure is guarded by the base's mutex, records
// by the SQLite connection of each base context.
class CDB8ZBase : public VObject, public IRefCountable {
public:
    ~CDB8ZBase() override;

    const VUUID& GetUUID() const { return fUUID; }
    uint64_t GetFormatVersion() const { return fFormatVersion; }
    const VString& GetStructurePath() const { return fStructurePath; }
    bool IsReadWrite() const { return fReadWrite; }
    uint32_t GetOptions() const { return fOptions; }
    // A base opened from a server: its changes go to the server first.
    bool IsRemote() const { return fNetworkManager != nullptr; }
    DB8ZNetworkManager* _GetNetworkManager() const { return fNetworkManager; }
    // Closed: the base's contexts send nothing more to its server.
    bool _IsRemoteClosed() const { return fRemoteClosed; }
    // A base opened from a server takes up the structure the server has
    // now: tables and fields it added (with its numbers), renamed or
    // dropped, and its indexes and relations; the copy's data file follows.
    // Nothing is asked while the server's structure stamp is the one last
    // taken up. outChanged: whether the copy's structure changed. A local
    // base answers VE_OK, unchanged.
    [[nodiscard]] VError TakeUpServedStructure(bool& outChanged);

    // Tables, numbered from 1; null (not retained) for a number with no
    // table. The Retain forms hand out a reference.
    int16_t CountTables() const;
    CDB8ZTable* RetainTable(int16_t inNumber) const;
    CDB8ZTable* RetainTableByUUID(const VUUID& inUUID) const;
    CDB8ZTable* RetainTableByName(const VString& inName) const;
    int32_t GetStructureStamp() const { return fStructureStamp; }

    // Structure changes. Each is written to the structure file and, when a
    // data file is open, to the data file, before it answers.
    CDB8ZTable* CreateTable(const VString& inName, const std::vector<DB8ZFieldDef>& inFields, VError& outError,
                            const VUUID* inUUID = nullptr);
    [[nodiscard]] VError DropTable(CDB8ZTable* inTable);
    CDB8ZIndex* CreateIndex(const std::vector<CDB8ZField*>& inFields, bool inUnique, const VString& inName,
                            VError& outError, const VUUID* inUUID = nullptr);
    [[nodiscard]] VError DropIndex(CDB8ZIndex* inIndex);
    int32_t CountIndexes() const;
    CDB8ZIndex* RetainNthIndex(int32_t inN) const;   // 1-based
    CDB8ZRelation* CreateRelation(CDB8ZField* inSource, CDB8ZField* inDestination, const VString& inNameNto1,
                                  const VString& inName1toN, VError& outError, const VUUID* inUUID = nullptr);
    int32_t CountRelations() const;
    CDB8ZRelation* RetainNthRelation(int32_t inN) const;   // 1-based
    // False when the base has no relation, without taking its lock: what a
    // relation made or dropped meanwhile on another thread gives is what a
    // look just before or after it would.
    bool MayHaveRelations() const { return fRelationCount.load(std::memory_order_acquire) != 0; }
    // Renames a table, replaces its extra properties (null: unchanged) and
    // drops the relations that start or end at one of its fields (when
    // asked; outDropped, when given, counts them), as one change of the
    // structure: written once, and on an error none of it stays.
    [[nodiscard]] VError ChangeTableForTrash(CDB8ZTable* inTable, const VString& inName, const VValueBag* inExtra,
                                             bool inDropRelations, int32_t* outDropped);

    // The structure definition (root element "base": tables with their
    // fields, relations, indexes, "base_extra"), a new bag for the caller.
    VValueBag* RetainStructureDefinition() const;
    // Adds the tables, indexes and relations of a definition. Elements
    // whose UUID already exists are skipped. Errors pushed.
    [[nodiscard]] VError AddStructureFromDefinition(const VValueBag& inDefinition);
    // The data file keeps each table's definition beside its data: the
    // tables it holds that the structure lacks (another structure's, or
    // one the structure lost), and one of them taken up again with its
    // fields, UUIDs and records.
    [[nodiscard]] VError GetTablesToResurrect(std::vector<VString>& outNames);
    [[nodiscard]] VError ResurrectTable(const VString& inName);

    // Checks the primary key of every table against the data file. Each
    // faulty table is appended to the report's "tables" array (made when
    // missing) as an object with "ID" (the table's UUID text), "name" and
    // "primaryKeyValidityState": DB8Z_PK_Duplicates, DB8Z_PK_Nulls or
    // DB8Z_PK_Missing. The progress indicator (may be null) gets one step
    // per table; a stop request ends the check with DB8Z_ERR_INTERRUPTED,
    // the tables checked so far being in the report.
    [[nodiscard]] VError CheckPrimaryKeys(CDB8ZBaseContext* inContext, VProgressIndicator* inProgress,
                                          VJSONObject* ioReport);

    // Extra properties of the structure and of the data file (copies).
    VValueBag* RetainExtraProperties() const;
    [[nodiscard]] VError SetExtraProperties(const VValueBag* inBag);

    // The data file: created (refused when it exists) or opened; one per
    // base. Missing tables, columns and indexes are added on opening.
    [[nodiscard]] VError CreateDataFile(const VString& inPath);
    [[nodiscard]] VError OpenDataFile(const VString& inPath, bool inReadWrite);
    void CloseDataFile();
    // Commits of the data file are durable when they return, unless the
    // faster mode is set (a database setting): then a killed process still
    // loses nothing, but a power loss may lose the last commits. Set it
    // before the data file opens: it holds for the connections opened after.
    void SetFasterCommits(bool inFaster) { fFasterCommits.store(inFaster); }
    bool HasFasterCommits() const { return fFasterCommits.load(); }
    bool IsDataFileOpen() const { return !fDataPath.empty(); }
    // Checks the data file's pages ("quick") or also its indexes (inFull):
    // "ok", or the first problem found; "ok" without a data file.
    VString CheckDataFile(bool inFull);
    const VUUID& GetDataUUID() const { return fDataUUID; }
    const std::string& _GetDataPath() const { return fDataPath; }
    bool IsDataReadWrite() const { return fDataReadWrite; }
    // The encryption status of the data file (db8z_NewEncryptionStatus;
    // without a data file, nothing is encrypted). A new counted object.
    VJSONObject* NewEncryptionStatus() const;
    // Looks for the key of an encrypted data file: held already, else in
    // the key chain, else in the key files of the removable devices (which
    // join the chain). True when its key is held afterwards; false for a
    // data file that is not encrypted, or none.
    bool LookForDataKey();

    // A new context of a process in this base.
    CDB8ZBaseContext* NewContext();

    // The journal of the data file: every change of records (except in
    // tables kept out of it), every transaction's start and end and every
    // sequence number, recorded where changes are applied. A journal file
    // is created when missing; one of another data file is refused
    // (DB8Z_ERR_JOURNAL_NOT_MATCHING). Its link identifier is the data
    // file's UUID. A last record cut short (a crash while writing) is cut
    // off, unless inRefuseTornEnd (a journal the user chose): then the file
    // is refused as damaged and left as it is.
    [[nodiscard]] VError OpenJournal(const VString& inPath, bool inRefuseTornEnd = false);
    // Whether a journal of this data file holds operations the data file
    // lacks. A data file notes the first operation it does not hold when it
    // is a backup's copy or a journal was integrated into it; without that
    // note it is taken to follow its journal. Another data file's journal
    // is refused (DB8Z_ERR_JOURNAL_NOT_MATCHING). A journal that ends
    // before the operations the data file holds (an older journal beside a
    // newer copy) cannot be continued: DB8Z_ERR_JOURNAL_NEXT, the next
    // journal must be a new file.
    [[nodiscard]] VError JournalHoldsMissingOperations(const VString& inPath, bool& outMissing);
    // Drops that note once the data file writes its journal again: from
    // then on the data file and the journal go on together.
    [[nodiscard]] VError ForgetJournalMark();
    void CloseJournal();
    bool HasJournal() const;
    VString GetJournalPath() const;
    const VUUID& GetJournalLinkUUID() const { return fDataUUID; }
    // The number the next recorded operation gets (0 without a journal).
    int64_t GetJournalNextOperation() const;
    // While held, operations wait in memory (a backup copies the file);
    // releasing writes them.
    void HoldJournal();
    [[nodiscard]] VError ReleaseJournal();
    // Goes on in a new journal file (refused when it is the current one's
    // file, which may meanwhile have been moved aside); the transactions
    // still open carry their records over.
    [[nodiscard]] VError SwitchJournal(const VString& inNewPath, bool inRefuseTornEnd = false);
    // A consistent copy of the data file (one file, taken while others
    // write) noting the number of the first journal operation it does not
    // hold, so that integrating the journal into the copy skips the rest.
    [[nodiscard]] VError CopyDataFileForBackup(const VString& inDestination, int64_t& outNextOperation);
    // Writes the WAL of the data file and of the structure file into them,
    // so that a plain copy of either file is whole (a backup reads them).
    void FlushData();
    std::shared_ptr<db8z::JournalWriter> _GetJournal() const;
    // Whether a journal is set (as _GetJournal would answer, without its
    // reference).
    bool _HasJournal() const { return fHasJournal.load(std::memory_order_acquire); }

    // Writes the WAL into the data file (wait: a full checkpoint).
    void Flush(bool inWait);
    // Settles what a context released and the other contexts must forget,
    // before a new process or a semaphore relies on the base's state. This
    // engine frees released records and selections at once, so nothing is
    // ever pending here.
    void SyncThingsToForget(CDB8ZBaseContext* /*inContext*/) {}
    // True while a context holds a transaction.
    bool IsBusy() const;
    // Closes the data file and forgets the structure connection.
    void Close();

    // Record locks, kept in memory by table and record number. A remote
    // base's locks are the server's: taking, giving back and asking who
    // holds one are requests (a lock held by the base's own contexts is
    // also kept here, so that asking about it asks nothing). Each take by
    // the lock's owner is a hold of its own and each give-back returns one:
    // the lock goes with the owner's last hold (or all at once, with
    // _UnlockAll).
    // outFromServer, when given: a remote base's server granted the lock
    // just now (its last holder, if any, gave it back since).
    bool _TryLock(int16_t inTable, int32_t inRecord, CDB8ZBaseContext* inOwner, bool* outFromServer = nullptr);
    void _Unlock(int16_t inTable, int32_t inRecord, CDB8ZBaseContext* inOwner);
    void _UnlockAll(CDB8ZBaseContext* inOwner);
    // Room for inCount more locks (records about to be created and locked).
    void _ReserveLocks(size_t inCount);
    // Gives back a list of locks of one owner under one take of the mutex.
    void _UnlockList(const std::vector<std::pair<int16_t, int32_t>>& inLocks, CDB8ZBaseContext* inOwner);
    // Records fFirst to fLast of one table, locked one after another.
    struct LockRun {
        int16_t fTable = 0;
        int32_t fFirst = 0;
        int32_t fLast = 0;
    };
    // The same for the locks of runs, taken in the runs' order.
    void _UnlockRuns(const std::vector<LockRun>& inRuns, CDB8ZBaseContext* inOwner);
    // The give-back both use: inEachReversed hands each lock, last taken first.
    template <class EachReversed>
    void _GiveBackInReverse(CDB8ZBaseContext* inOwner, EachReversed inEachReversed);
    CDB8ZBaseContext* _GetLockOwner(int16_t inTable, int32_t inRecord) const;
    // The locks held on the records of one table, by record ID, each with a
    // copy of its holder's identification (the holder context's extra data).
    struct LockHolder {
        int32_t fRecordID = 0;
        VValueBag fHolder;
    };
    void GetTableLocks(int16_t inTable, std::vector<LockHolder>& outLocks) const;
    // A copy of the identification of the context that holds a record's
    // lock, unless none or inExcept holds it (false then).
    bool _GetLockHolder(int16_t inTable, int32_t inRecord, const CDB8ZBaseContext* inExcept,
                        VValueBag& outHolder) const;
    // Gives a context the identification others are shown when it holds a
    // lock: under the lock table's mutex, as the copies above read it while
    // the context may hold other locks already.
    void _SetLockHolderIdentification(CDB8ZBaseContext* inContext, const VValueBag& inHolder);
    // A remote base: the holder of a record's lock as the server knows it
    // (inAsking's own lock: inAsking; held by another: a context of this
    // base that stands for the holder, its extra data the holder's; free:
    // null). One request.
    CDB8ZBaseContext* _AskLockOwner(int16_t inTable, int32_t inRecord, CDB8ZBaseContext* inAsking);

    // A served base keeps a log of the changes of records committed on it,
    // so that its remote clients keep their copies in step: each change
    // has the next serial number and the origin (the serving session) that
    // made it. The log keeps the last kServedChangeLogSize changes.
    struct ServedChange {
        uint64_t fSerial = 0;
        int16_t fTable = 0;
        int32_t fRecord = -1;   // -1 with a truncation
        uint8_t fKind = 0;      // db8z::DataOperation::Kind
        const void* fOrigin = nullptr;
    };
    static constexpr size_t kServedChangeLogSize = 1u << 16;
    void _SetServed() { fServed.store(true, std::memory_order_relaxed); }
    bool _IsServed() const { return fServed.load(std::memory_order_relaxed); }
    // Whether a trigger manager is installed: most bases have none, and a
    // save asks no further.
    bool _HasTriggerManager() const { return fTriggerManager.load(std::memory_order_acquire) != nullptr; }
    uint64_t _GetServedSerial() const;
    // A served base: held from just before a commit until its changes are
    // noted (nothing held on a base that is not served).
    std::unique_lock<std::mutex> _HoldServedCommit()
    {
        return _IsServed() ? std::unique_lock<std::mutex>(fServedCommitMutex) : std::unique_lock<std::mutex>();
    }
    void _NoteServedChanges(std::vector<ServedChange>& ioChanges);
    // The changes after inSince not made by inExcept, and the serial they
    // reach; false when the log no longer holds every change after inSince.
    bool _GetServedChanges(uint64_t inSince, const void* inExcept, std::vector<ServedChange>& outChanges,
                           uint64_t& outSerial) const;
    // A remote base: the server's serial its copy has taken up.
    uint64_t _GetSeenServedSerial() const { return fSeenServedSerial.load(); }
    void _SetSeenServedSerial(uint64_t inSerial) { fSeenServedSerial.store(inSerial); }
    std::mutex& _GetCatchUpMutex() { return fCatchUpMutex; }
    std::recursive_mutex& _GetMutex() const { return fMutex; }
    int32_t _NextStamp() { return ++fStructureStamp; }
    // The contexts open on the base (processes open and close theirs on
    // their own threads).
    int CountOpenContexts() const { return fOpenContexts.load(std::memory_order_relaxed); }
    void _ContextAdded() { fOpenContexts.fetch_add(1, std::memory_order_relaxed); }
    void _ContextRemoved() { fOpenContexts.fetch_sub(1, std::memory_order_relaxed); }
    CDB8ZField* _FindFieldByUUID(const VUUID& inUUID) const;
    // Applies structure changes to the data file (tables, columns, indexes).
    [[nodiscard]] VError _SyncDataFile();
    // At the opening of the data file, before its synchronisation: tables
    // and fields that the data file's own record names by the structure's
    // UUIDs under other names are renamed in it, so that they keep their
    // data; a field type change that would lose stored values is refused
    // (DB8Z_ERR_TYPE_CHANGE_LOSES_VALUES, naming the field).
    [[nodiscard]] VError _FollowKeptDefinitions();
    // At the opening of the data file: provisional tables without a record
    // are dropped, the others made for good.
    [[nodiscard]] VError _SettleProvisionalTables();
    [[nodiscard]] VError _SaveStructure();
    // _SaveStructure, then (inWithDataFile) _SyncDataFile: the structure
    // file's commit is synced on a helper thread while the data file's work
    // and commit run, and both are durable when it returns (the first
    // error reported).
    [[nodiscard]] VError _SaveStructureAndSyncDataFile(bool inWithDataFile);
    // The base's own connection to the data file, for the base's own
    // statements; null without a data file. The caller holds the base's
    // mutex (_GetMutex) for as long as it uses the connection: the first
    // context of a local base takes the base's connection as its own under
    // that mutex (its schema is read already, so the context's first
    // statement reads none), and the base then opens another when it needs
    // one again (null, with the error pushed, when that fails).
    db8z::Connection* _GetDataConnection() const;
    // The base's connection handed to a context that has none yet (null
    // when the base has none to give: a remote base, no data file, a
    // connection busy or opened with settings that have changed since);
    // outGeneration names the data file it belongs to. A context gives its
    // connection back when it goes (_TakeBackDataConnection): the base
    // keeps it when it has no other for that data file, else it closes.
    std::unique_ptr<db8z::Connection> _LendDataConnection(uint64_t& outGeneration);
    void _TakeBackDataConnection(std::unique_ptr<db8z::Connection> inConnection, uint64_t inGeneration);
    void _BumpTransactions(int inDelta) { fTransactions += inDelta; }
    // The highest sequence number handed out for a table (by its UUID text)
    // since the data file was opened: a number taken inside a transaction
    // that is rolled back is never handed out again.
    int64_t _GetSequenceHigh(const std::string& inTableUUID) const;
    void _NoteSequenceHigh(const std::string& inTableUUID, int64_t inNumber);
    // Sets the mark to a number, even a lower one (a counter set by hand).
    void _ResetSequenceHigh(const std::string& inTableUUID, int64_t inNumber);
    void _ForgetSequenceHighs();

private:
    friend class CDB8ZManager;
    CDB8ZBase();
    // A new data file's number and the settings its connections open with
    // (before its first connection opens).
    void _NoteDataConnectionSettings();
    [[nodiscard]] VError _LoadTablesFromDefinition(const VValueBag& inDefinition, bool inSkipExisting);
    VValueBag* _RetainTableDefinition(const CDB8ZTable& inTable) const;   // retained
    [[nodiscard]] VError _LoadTableFromDefinition(const VValueBag& inTable, bool inSkipExisting);
    [[nodiscard]] VError _LoadRelationFromDefinition(const VValueBag& inRelation);
    [[nodiscard]] VError _LoadIndexFromDefinition(const VValueBag& inIndex);
    CDB8ZField* _FindFieldByReference(const VValueBag& inRef);
    [[nodiscard]] VError _TakeUpDefinition(const VValueBag& inDefinition, bool& outChanged);

    mutable std::recursive_mutex fMutex;
    std::unique_ptr<db8z::Connection> fStructConn;
    // Null while a data file is open only when a context took it (made
    // again by _GetDataConnection). Guarded by fMutex.
    mutable std::unique_ptr<db8z::Connection> fDataConn;
    // Each data file opened or created gets a new number (a connection lent
    // for an older one never comes back), and the settings its connections
    // were opened with: a connection lent or made again is one a context
    // would open itself.
    uint64_t fDataGeneration = 0;
    bool fDataFaster = false;
    uint64_t fDataCacheSize = 0;
    VString fStructurePath;
    std::string fDataPath;
    VUUID fUUID;
    VUUID fDataUUID;
    uint64_t fFormatVersion = kDB8ZFormatVersion;
    bool fReadWrite = true;
    bool fDataReadWrite = true;
    std::atomic<bool> fFasterCommits{false};
    uint32_t fOptions = 0;
    int32_t fStructureStamp = 1;
    std::vector<VRefPtr<CDB8ZTable>> fTables;   // index = number - 1; null for a dropped table
    std::vector<VRefPtr<CDB8ZIndex>> fIndexes;
    std::vector<VRefPtr<CDB8ZRelation>> fRelations;
    std::atomic<size_t> fRelationCount{0};   // fRelations.size(), stored under fMutex
    // The trigger manager installed (DB8ZTriggers.h), read at each save
    // and deletion without the managers' mutex; stored under it.
    mutable std::atomic<DB8ZTriggerManager*> fTriggerManager{nullptr};
    friend DB8ZTriggerManager* DB8ZSetTriggerManager(CDB8ZBase*, DB8ZTriggerManager*);
    friend DB8ZTriggerManager* DB8ZGetTriggerManager(const CDB8ZBase*);
    friend void db8z_ForgetTriggerManager(const CDB8ZBase*);
    VRefPtr<VValueBag> fExtra;
    DB8ZLockTable fLocks;
    mutable DB8ZLockTableMutex fLockMutex;
    std::atomic<int> fOpenContexts{0};
    std::atomic<int> fTransactions{0};
    std::unordered_map<std::string, int64_t> fSequenceHighs;
    mutable std::mutex fSequenceMutex;
    std::shared_ptr<db8z::JournalWriter> fJournal;
    mutable std::mutex fJournalMutex;
    std::atomic<bool> fHasJournal{false};            // fJournal is set; written under fJournalMutex
    DB8ZNetworkManager* fNetworkManager = nullptr;   // a remote base's; not owned
    bool fRemoteClosed = false;                      // closed: its contexts send nothing more
    int32_t fServedStamp = 0;                        // the server's structure stamp last taken up (0: none)
    std::atomic<bool> fServed{false};
    mutable std::mutex fServedMutex;              // guards the change log
    // Held across a served base's commit and the note of its changes, and
    // taken by a reader of the log before it reads the serial: whatever a
    // reader saw committed is in the log it then reads.
    mutable std::mutex fServedCommitMutex;
    std::vector<ServedChange> fServedLog;         // a ring of kServedChangeLogSize, by serial
    uint64_t fServedSerial = 0;                   // the last serial given
    std::atomic<uint64_t> fSeenServedSerial{0};   // a remote base's
    std::mutex fCatchUpMutex;                     // one catch-up of a remote base at a time
    mutable std::mutex fHolderMutex;
    VRefPtr<CDB8ZBaseContext> fRemoteHolder;   // stands for another client's lock holder
};

// A process's context in a base: its own SQLite connection to the data
// file and its transactions. Thread rule: one task at a time uses it.
class CDB8ZBaseContext : public VObject, public IRefCountable {
public:
    ~CDB8ZBaseContext() override;
    CDB8ZBase* GetBase() const { return fBase.Get(); }

    // Nested transactions: each start opens a savepoint; commit and roll
    // back end the innermost level. Level 0 is outside any transaction.
    [[nodiscard]] VError StartTransaction();
    [[nodiscard]] VError CommitTransaction();
    [[nodiscard]] VError RollBackTransaction();
    // While a transaction is paused the level is 0 and the context works
    // outside it, through a second connection: it reads what is committed,
    // and its changes are committed at once. The paused transaction keeps
    // its records and locks; a change that needs the data file's write lock
    // the paused transaction holds is refused (DB8Z_ERR_BUSY) rather than
    // waiting for itself. Pausing needs a transaction and no pause; resuming
    // needs a pause. Starting a transaction while paused is refused.
    int32_t CurrentTransactionLevel() const { return fPaused ? 0 : int32_t(fLevel); }
    [[nodiscard]] VError PauseTransaction();
    [[nodiscard]] VError ResumeTransaction();
    bool IsTransactionPaused() const { return fPaused; }
    // True while paused over a transaction that holds the write lock.
    bool _IsOutsideWriteBlocked() const;

    // The identification of the process (task id, task name, user name...).
    VValueBag& GetExtraData() { return fExtraData; }
    // Data attached by the application (its language context); not owned.
    // The process that holds the context and the web process that serves
    // its triggers reach it from their own threads: it is read and written
    // atomically, and a detach clears it only while it still names what is
    // detached (true when it did), so that a process that ends never clears
    // another's attachment nor puts back one that is gone.
    void SetAttachedData(void* inData) { fAttached.store(inData, std::memory_order_release); }
    void* GetAttachedData() const { return fAttached.load(std::memory_order_acquire); }
    bool DetachData(void* inData)
    {
        return inData != nullptr && fAttached.compare_exchange_strong(inData, nullptr, std::memory_order_acq_rel);
    }

    // While on, each query the context runs is described: its path (the
    // statement the engine runs for it) and its plan (the steps of SQLite's
    // planner). Format 0 gives text, 1 XML; the last query described stays
    // until the next one.
    void SetDescribeQueries(bool inOn) { fDescribeQueries = inOn; }
    bool IsDescribingQueries() const { return fDescribeQueries; }
    VString GetLastQueryPath(int32_t inFormat) const;
    VString GetLastQueryPlan(int32_t inFormat) const;
    void _DescribeQuery(const std::string& inSQL, sqlite3_stmt* inPrepared);

    // Every change of data passes here: the one place where the journal
    // records operations.
    [[nodiscard]] VError _Apply(db8z::DataOperation& ioOperation);
    // Records an operation that is not a change of records (a transaction's
    // start or end, a sequence number) in the base's journal, if any.
    [[nodiscard]] VError _Journal(int32_t inKind, CDB8ZTable* inTable, int64_t inValue, bool inSync);
    // The process number of the journal's records (outside a paused
    // transaction a context writes as a process of its own).
    int64_t _JournalProcess() const { return fPaused ? -fJournalProcess : fJournalProcess; }
    // The connection to the data file (opened on first use), or null with
    // DB8Z_ERR_NO_DATA_FILE pushed.
    db8z::Connection* _GetConnection()
    {
        // The usual case at once: the open connection of a local base.
        if (!fPaused && fConn && !fBase->IsRemote())
            return fConn.get();
        return _ReachConnection();
    }
    // Lock kept until the outermost transaction ends.
    void _KeepLockUntilEnd(int16_t inTable, int32_t inRecord);
    // inCount records are about to be created one after another: inside a
    // transaction each stays locked to its end, so the base's table of
    // locks makes room for them at once.
    void _ExpectNewRecords(int32_t inCount);
    // An operation kept for saving records, emptied (its lists keep their
    // room), so that a save allocates no lists of its own.
    db8z::DataOperation& _SaveOperation();
    // New records of one table added row after row straight from each row's
    // values by the statement that saving a new record of the table runs,
    // with what that save gives the record: the next number of its
    // auto-sequence fields, nulls in the fields not given, its lock kept to
    // the end of the transaction. For a run of rows inside a transaction in
    // which a record of the table was saved already (its statement ready,
    // its numbers reserved), on a local base with no journal, replication,
    // save trigger or outside values: _BeginNewRows is false otherwise.
    struct NewRows {
        CDB8ZTable* fTable = nullptr;
        size_t fText = 0;   // the insert's kept text in fApplyTexts
        int32_t fStructureStamp = 0;
        uint64_t fShape = 0;
        bool fWriting = false;        // a row went in: the transaction holds the write lock
        std::vector<int> fColumnOf;   // each field's place among a row's values, -1 when not given
        // One value of each field's kind: nulls, numbers and values of
        // another kind made into it for the binding.
        std::vector<std::unique_ptr<VValueSingle>> fSpare;
        std::vector<const VValueSingle*> fBound;
        std::vector<db8z::Cell> fCells;
    };
    bool _BeginNewRows(CDB8ZTable* inTable, const std::vector<int16_t>& inFields, NewRows& outRows);
    // One row added (outAdded true); or nothing done when the row would not
    // be saved so (a value of another kind that the field refuses, a null
    // in a not-null field, a step that failed and was undone, the table's
    // statement or definition changed), for the caller to save it as a
    // record, which reports what failed. An error only for a row added
    // whose record number is past what a record takes, as a save reports.
    [[nodiscard]] VError _AddNewRow(NewRows& ioRows, const std::vector<const VValueSingle*>& inValues, bool& outAdded);
    // The records released last in this context, made empty: each holds
    // its table (never its context: the context owns its slot and empties
    // it when it goes), for the next NewRecord of that table here, so that
    // a record's life counts no reference of its table. One slot for each
    // table number modulo kSpareSlots. Take answers the table's spare, or
    // null (a spare of another table or of an older shape in its slot is
    // deleted); Keep is false when the slot is taken. Thread rule: Take on
    // the context's task only; Keep on any task (a record may go on another
    // task than its context's), which fills an empty slot atomically.
    CDB8ZRecord* _TakeSpareRecord(const CDB8ZTable* inTable);
    bool _KeepSpareRecord(CDB8ZRecord* inRecord);
    // After a failure: when SQLite ended the transaction by itself, the
    // context's levels and kept locks end with it.
    void _CheckTransactionAlive();
    // A write that SQLite refused because this context's transaction has
    // only read, from a view of the data file older than another context's
    // commit: the transaction ends (it holds nothing to lose) and its levels
    // open again on the file as it is now. True when the caller may run its
    // write again.
    bool _RestartStaleReadTransaction();
    [[nodiscard]] VError _ReopenLevels();
    // Sequence numbers taken inside a transaction: the tables are noted, and
    // after a roll back their counters are written again at the highest
    // number handed out (the roll back undid the counter's own write).
    void _NoteSequenceTaken(const std::string& inTableUUID);
    void _RestoreSequences();
    // Sequence numbers reserved in memory: once this context's transaction
    // holds the data file's write lock, nobody else can take a number of
    // the table, so its next numbers are counted here and the counter row
    // is written once, before the outermost commit.
    struct ReservedSequence {
        const CDB8ZTable* fTable = nullptr;
        std::string fUUID;
        int64_t fLast = 0;      // the last number handed out
        int64_t fWritten = 0;   // the counter as this transaction wrote it
    };
    // The table's reservation when the transaction holds the write lock.
    ReservedSequence* _ReservedSequence(const CDB8ZTable* inTable);
    void _ReserveSequence(const CDB8ZTable* inTable, const std::string& inUUID, int64_t inLast);
    void _ForgetReservedSequence(const CDB8ZTable* inTable);
    [[nodiscard]] VError _WriteReservedSequences();
    // The base's highest numbers given take the reserved ones (before a roll
    // back writes them again, and when the transaction ends).
    void _NoteReservedHighs();
    // The number that names this context to a server (one per context).
    int64_t _GetRemoteID() const { return fJournalProcess; }
    // A served base's context made for a remote session: its changes are
    // noted with the session as their origin.
    void _SetChangeOrigin(const void* inOrigin) { fChangeOrigin = inOrigin; }
    // A remote base: takes up the changes the server committed since the
    // copy last did (one request), unless this context is inside a
    // transaction or a read, or takes them up already. Called before reads.
    void _RemoteCatchUp();
    // A remote base: the server answers a query of field criteria (with
    // its filter and limit; the records others lock in outLocked when
    // given), a sort of record numbers by fields (ioIDs sorted in place),
    // or a table's records, in one request whose reply also brings the
    // copy up to date when it may be. outAnswered false: the question
    // holds what only this process evaluates (expressions, values of other
    // kinds) and the caller answers it on the copy.
    [[nodiscard]] VError _RemoteQuery(const CDB8ZQuery& inQuery, const struct DB8ZQueryOptions& inOptions,
                                      std::vector<int32_t>& outIDs, std::vector<int32_t>* outLocked, bool& outAnswered);
    [[nodiscard]] VError _RemoteSort(int16_t inTable, const CDB8ZSortingCriteria& inCriteria,
                                     std::vector<int32_t>& ioIDs, bool& outAnswered);
    [[nodiscard]] VError _RemoteAllRecords(int16_t inTable, std::vector<int32_t>& outIDs);
    // A run of reads that takes up the server's changes once (see
    // CDB8ZCatchUpRun); runs nest.
    void _BeginCatchUpRun() { ++fCatchUpRuns; }
    void _EndCatchUpRun()
    {
        if (fCatchUpRuns > 0 && --fCatchUpRuns == 0)
            fCaughtUpInRun = false;
    }
    // A remote base: the copy takes up the server's changes at its next read.
    void _CatchUpDue() { fCatchUpDue = true; }
    // A remote base's lock request: 1 take, 2 give back, 3 who holds, 4 give
    // back a list, 5 give back all; false when refused or failed (for 1 and
    // 3 the holder, when another holds it, in outHolder).
    bool _RemoteLock(uint8_t inOperation, const std::vector<std::pair<int16_t, int32_t>>& inRecords,
                     VValueBag* outHolder);

    // Added for the application's structure mirror (DB8ZMoreStructure.cpp):
    // locks the definition of a table for editing. One context at a time
    // holds a table's definition lock (the holder may take it again). A
    // time-out of 0 answers at once, -1 waits. Refused: null, and the
    // holder's identification (its extra data) in outHolder when given.
    // Taking it again while holding it answers the same lock. One
    // UnlockTableDefinition gives it back and consumes the caller's
    // reference; until then the lock keeps its context alive.
    class CDB8ZTableDefinitionLock* LockTableDefinition(CDB8ZTable* inTable, uint8_t inMode, int32_t inTimeOut,
                                                        VValueBag* outHolder);
    void UnlockTableDefinition(class CDB8ZTableDefinitionLock* inLock);

private:
    friend class CDB8ZBase;
    explicit CDB8ZBaseContext(CDB8ZBase* inBase);
    // A remote base's side of a change and of a transaction's start (1),
    // commit (2) or roll back (3): sent to the server, its error pushed.
    [[nodiscard]] VError _RemoteApply(db8z::DataOperation& ioOperation);
    [[nodiscard]] VError _RemoteTransaction(uint8_t inWhat);
    // The server's next number of a table's sequence (-1 with the error).
    int64_t _RemoteSequence(int16_t inTable, VError& outError);
    // Whether the copy may take up the server's changes now (see
    // _RemoteCatchUp; inAgainInRun: also in a run that took them up
    // already), and the take-up itself: of the changes a reply
    // already holds after its outcome when given, then of the rest.
    bool _MayCatchUp(bool inAgainInRun = false) const;
    void _TakeUpServedChanges(VStream* inFirstReply);
    // One reply's changes written to the copy; false when it is malformed
    // or cannot be written (outMore: the server holds more).
    bool _TakeUpChangesReply(VStream& inReply, bool& outMore);
    [[nodiscard]] VError _RemoteSelect(uint8_t inWhat, int16_t inTable, const VPtrStream& inQuestion,
                                       std::vector<int32_t>& outIDs, std::vector<int32_t>* outLocked);
    friend class CDB8ZTable;

    static constexpr size_t kSpareSlots = 4;
    std::array<std::atomic<CDB8ZRecord*>, kSpareSlots> fSpareRecords{};
    VRefPtr<CDB8ZBase> fBase;
    // The connection as _GetConnection gives it: opened when missing, the
    // outside one while paused, a remote copy caught up first.
    db8z::Connection* _ReachConnection();
    std::unique_ptr<db8z::Connection> fConn;
    // fConn was the base's (lent for data file fLentGeneration): given back
    // when the context goes.
    bool fConnLent = false;
    uint64_t fLentGeneration = 0;
    std::unique_ptr<db8z::Connection> fOutsideConn;   // used while paused
    bool fPaused = false;
    bool fDescribeQueries = false;
    std::string fLastQueryPath;
    std::vector<std::pair<int32_t, std::string>> fLastQueryPlan;   // depth, step
    bool fReopenLevels = false;   // the paused transaction had only read
    size_t fLevel = 0;
    // Kept until the outermost transaction ends, in the order taken: a
    // lock of the record after the last one lengthens the last run.
    std::vector<CDB8ZBase::LockRun> fHeldLocks;
    // The SQL texts of the last changes applied, kept between changes so
    // that building them and looking up their prepared statements allocate
    // nothing, the changes of a few tables in turn included.
    struct ApplyKey {
        int fKind = -1;
        const CDB8ZTable* fTable = nullptr;
        int32_t fStructureStamp = 0;
        uint64_t fShape = 0;   // the table's names and fields (_GetLoadSQLGeneration)
        bool fCells = false;
        // An insert of a record's first stamp (1) has it in its text, not
        // bound at each change.
        bool fFirstStamp = false;
        std::vector<int16_t> fFields;
    };
    struct ApplyText {
        // What fSQL was built for: the same change of the same fields of a
        // table whose names have not changed reuses it as it stands.
        ApplyKey fKey;
        std::string fSQL;
        // The statement of fSQL, while the connection's cache keeps it.
        db8z::KeptStatement fStatement;
    };
    static constexpr size_t kApplyTexts = 4;
    ApplyText fApplyTexts[kApplyTexts];
    size_t fLastApplyText = 0;   // the one used last, looked at first
    size_t fNextApplyText = 0;   // the one a new text takes
    // _Apply's roads: the kept text of a change that needs nothing but its
    // statement (null when it needs more, or has no text yet), that change
    // applied, and every other change; both end a failed step alike.
    ApplyText* _LeanApplyText(const db8z::DataOperation& inOperation);
    [[nodiscard]] VError _ApplyLean(db8z::Connection& inConnection, ApplyText& inText,
                                    db8z::DataOperation& ioOperation);
    [[nodiscard, gnu::noinline]] VError _ApplyInFull(db8z::Connection& inConnection, db8z::DataOperation& ioOperation);
    [[nodiscard, gnu::cold]] VError _ApplyFailure(db8z::Connection& inConnection, int inResult, bool inAlone,
                                                  const db8z::DataOperation& inOperation,
                                                  const std::vector<db8z::Cell>* inCells);
    // The change's values made as cells in fApplyCells (sized already).
    [[nodiscard]] VError _MakeApplyCells(const db8z::DataOperation& inOperation);
    std::unique_ptr<db8z::DataOperation> fSaveOp;
    std::vector<std::string> fSequencesTaken;   // table UUIDs, inside a transaction
    std::vector<ReservedSequence> fReservedSequences;   // inside the outermost transaction
    // The cells of the change being applied, kept between changes.
    std::vector<db8z::Cell> fApplyCells;
    // The process number the journal records: one per context.
    int64_t fJournalProcess = 0;
    // A served base's changes of the open transaction, noted when it ends.
    std::vector<CDB8ZBase::ServedChange> fServedPending;
    const void* fChangeOrigin = nullptr;
    bool fCatchingUp = false;
    int32_t fCatchUpRuns = 0;      // open runs of one catch-up
    bool fServerHasContext = false;   // a remote base's server made a context for this one
    bool fCaughtUpInRun = false;   // the open run asked the server already
    // A remote base: the server granted a lock or started a transaction
    // since the copy last took up its changes; the next read takes them up,
    // even inside a run that asked already, so that it sees what the lock's
    // last holder saved.
    bool fCatchUpDue = false;
    void _NoteServedChange(const db8z::DataOperation& inOperation);
    void _FlushServedChanges();
    VValueBag fExtraData;
    std::atomic<void*> fAttached{nullptr};
};

// Holds one read transaction on a context for a run of record reads, so
// that the data file is locked once for the run rather than around each
// read. A context already in a transaction is left as it is. Only reads may
// run while it lives.
class CDB8ZReadScope {
public:
    explicit CDB8ZReadScope(CDB8ZBaseContext* inContext);
    ~CDB8ZReadScope();
    CDB8ZReadScope(const CDB8ZReadScope&) = delete;
    CDB8ZReadScope& operator=(const CDB8ZReadScope&) = delete;

private:
    std::unique_ptr<db8z::ReadScope> fScope;
};

// One read snapshot of a context's data held over a long walk of records
// (a report over a selection), which may run the application's code and
// let other processes run between its records: the walk's reads share one
// read transaction instead of taking and dropping the file's read lock
// around each record, and see the data as it was when the walk began.
// Unlike a read scope the walk may write: a write, or a transaction's
// start, ends the snapshot first and commits as it would without it, and
// the next read takes a fresh snapshot that sees it. Other processes write
// beside it as usual (only a WAL file keeps one). Inside a transaction the
// transaction's own view serves. On a remote base it is a catch-up run: the
// copy takes up the server's changes once, at the walk's first read. It
// ends with the object, on every path.
class CDB8ZReadSnapshot {
public:
    explicit CDB8ZReadSnapshot(CDB8ZBaseContext* inContext);
    ~CDB8ZReadSnapshot();
    CDB8ZReadSnapshot(const CDB8ZReadSnapshot&) = delete;
    CDB8ZReadSnapshot& operator=(const CDB8ZReadSnapshot&) = delete;

private:
    VRefPtr<CDB8ZBaseContext> fContext;
    db8z::Connection* fConnection = nullptr;
    bool fCatchUpRun = false;
};

// A run of reads on a context of a remote base, such as the rows of a page
// drawn with the methods they run: the copy takes up the server's changes
// once, at the first read of the run, rather than before each read. Unlike
// a read scope it holds no transaction, so the run may also write (the
// context's own changes reach the copy as they are made). A null context
// or a local base: nothing.
class CDB8ZCatchUpRun {
public:
    explicit CDB8ZCatchUpRun(CDB8ZBaseContext* inContext) : fContext(inContext)
    {
        if (fContext != nullptr)
            fContext->_BeginCatchUpRun();
    }
    ~CDB8ZCatchUpRun()
    {
        if (fContext != nullptr)
            fContext->_EndCatchUpRun();
    }
    CDB8ZCatchUpRun(const CDB8ZCatchUpRun&) = delete;
    CDB8ZCatchUpRun& operator=(const CDB8ZCatchUpRun&) = delete;

private:
    CDB8ZBaseContext* fContext;
};

// Added for the application's structure mirror: a held table-definition
// lock (DB8ZMoreStructure.cpp), owned by the context that took it.
class CDB8ZTableDefinitionLock : public VObject, public IRefCountable {
public:
    CDB8ZTableDefinitionLock(CDB8ZBaseContext* inOwner, CDB8ZTable* inTable, uint8_t inMode)
        : fOwner(inOwner), fTable(inTable), fMode(inMode) {}
    CDB8ZBaseContext* GetOwner() const { return fOwner.Get(); }
    CDB8ZTable* GetTable() const { return fTable.Get(); }
    uint8_t GetMode() const { return fMode; }

private:
    VRefPtr<CDB8ZBaseContext> fOwner;
    VRefPtr<CDB8ZTable> fTable;
    uint8_t fMode;
};

// A process's (or client's) context: its identification and the one base
// context it has in each base it uses. Thread rule: one task at a time.
class CDB8ZContext : public VObject, public IRefCountable {
public:
    // The identification of the process; base contexts made later get a copy.
    VValueBag& GetExtraData() { return fExtraData; }
    // The process's context in a base, retained; made on first use when
    // inCreate, else null when there is none.
    CDB8ZBaseContext* RetainDataBaseContext(CDB8ZBase* inBase, bool inCreate = true);
    // Forgets the base context of a base (it ends when its last user lets it go).
    void CloseDataBaseContext(CDB8ZBase* inBase);
    int32_t CountDataBaseContexts() const { return int32_t(fContexts.size()); }

private:
    std::vector<VRefPtr<CDB8ZBaseContext>> fContexts;
    VValueBag fExtraData;
};

// A field of a table.
class CDB8ZField : public VObject, public IRefCountable {
public:
    CDB8ZTable* GetOwner() const { return fTable; }   // not retained
    int16_t GetPosInRec() const { return fNum; }      // the field number
    const VUUID& GetUUID() const { return fDef.fUUID; }
    const VString& GetName() const { return fDef.fName; }
    int16_t GetTyp() const { return fDef.fType; }
    int32_t GetLimitingLength() const { return fDef.fLimitingLength; }
    // A string field kept as a UUID answers 13; others their type.
    int16_t GetStorageKind() const { return fDef.fType; }
    bool IsUnique() const { return fDef.fUnique; }
    bool IsNotNull() const { return fDef.fNotNull; }
    bool IsAutoSequence() const { return fDef.fAutoSequence; }
    // A BLOB, picture or text field can keep its value outside the data file.
    bool _MayKeepValueOutside() const
    {
        return fDef.fType == DB8Z_Blob || fDef.fType == DB8Z_Image || fDef.fType == DB8Z_Text;
    }
    // Pictures, BLOBs, objects and subtable fields cannot be indexed.
    bool IsIndexable() const;
    bool IsIndexed() const;
    // The first index whose first field this is, retained, or null.
    CDB8ZIndex* RetainIndex() const;
    int32_t GetStamp() const { return fStamp; }
    VValueBag* RetainExtraProperties() const;
    [[nodiscard]] VError SetExtraProperties(const VValueBag* inBag);
    const DB8ZFieldDef& _GetDef() const { return fDef; }
    const std::string& _GetColumn() const { return fColumn; }   // quoted SQL identifier

    // Added for the application's structure mirror (DB8ZMoreStructure.cpp):
    // the field's "styled_text" extra property; the many-to-one relation
    // that starts at this field (retained, null when none; subtable
    // relations are not counted); for a subtable field (type 15), the
    // subtable relation that ends at it (retained, null when none).
    bool IsStyledText() const;
    // Renames the field (checked like a new field name of its table),
    // written to the structure and to the data file.
    [[nodiscard]] VError SetName(const VString& inName, CDB8ZBaseContext* inContext);
    CDB8ZRelation* RetainManyToOneRelation() const;
    CDB8ZRelation* RetainSubTableRelation() const;

    // The cache weight of the field's index (see the table's weights).
    int32_t GetIndexCacheWeight() const { return fIndexCacheWeight.load(); }
    void SetIndexCacheWeight(int32_t inWeight) { fIndexCacheWeight.store(inWeight); }
    void AdjustIndexCacheWeight(int32_t inDelta) { fIndexCacheWeight.fetch_add(inDelta); }

private:
    friend class CDB8ZTable;
    friend class CDB8ZBase;
    CDB8ZField(CDB8ZTable* inTable, int16_t inNum, const DB8ZFieldDef& inDef);
    CDB8ZTable* fTable;
    int16_t fNum;
    DB8ZFieldDef fDef;
    std::string fColumn;   // the quoted name, kept: every statement uses it
    int32_t fStamp = 1;
    VRefPtr<VValueBag> fExtra;
    std::atomic<int32_t> fIndexCacheWeight{0};
};

class CDB8ZTable : public VObject, public IRefCountable {
public:
    ~CDB8ZTable() override;
    CDB8ZBase* GetOwner() const { return fBase; }   // not retained
    int16_t GetNum() const { return fNum; }
    const VUUID& GetUUID() const { return fUUID; }
    const VString& GetName() const { return fName; }
    const std::string& _GetSQLName() const;   // quoted identifier

    int16_t CountFields() const { return int16_t(fFields.size()); }
    // Field n (1-based), retained; null outside 1..count.
    CDB8ZField* RetainField(int16_t inNumber) const;
    CDB8ZField* GetField(int16_t inNumber) const   // not retained
    {
        return inNumber < 1 || size_t(inNumber) > fFields.size() ? nullptr : fFields[size_t(inNumber) - 1].Get();
    }
    CDB8ZField* RetainFieldByName(const VString& inName) const;
    // Appends a field (added to the data file at once when it is open).
    CDB8ZField* AddField(const DB8ZFieldDef& inDef, VError& outError);
    int32_t GetStamp() const { return fStamp; }
    // The stamp of every field, position n-1 for field n.
    void GetFieldsStamps(std::vector<int32_t>& outStamps) const;
    VValueBag* RetainExtraProperties() const;
    [[nodiscard]] VError SetExtraProperties(const VValueBag* inBag);

    // Added for the application's structure mirror (DB8ZMoreStructure.cpp):
    // a stamp that changes with every change of the table's definition or of
    // one of its fields (extra properties included); the table's
    // "hide_in_REST" extra property; renaming the table (checked like a new
    // table name, written to the structure and the data file).
    int32_t GetDefinitionStamp() const;
    bool IsHiddenFromREST() const;
    [[nodiscard]] VError SetName(const VString& inName, CDB8ZBaseContext* inContext);

    // The primary key: its fields in key order, empty when the table has
    // none. It is kept with the structure ("primary_key" elements of the
    // table's definition, each naming one field by "field_uuid" or
    // "field_name").
    void GetPrimaryKey(std::vector<VRefPtr<CDB8ZField>>& outFields) const;
    bool HasPrimaryKey() const;
    // Replaces the key (indexable fields of this table, each once; empty:
    // no key), written to the structure file. Errors pushed.
    [[nodiscard]] VError SetPrimaryKey(const std::vector<CDB8ZField*>& inFields);
    // True when the table is kept out of the journal (the table's
    // "prevent_journaling" attribute in the definition).
    bool IsPreventJournaling() const { return fPreventJournaling; }
    // A table made for work that has not finished yet (an import into a
    // new table) carries the "provisional" attribute until that work says
    // it is done. The next opening of the data file drops a provisional
    // table that holds no record (the work was stopped before it saved
    // anything) and keeps one that holds records (the work saved them all
    // in one transaction, and stopped before it could say so).
    bool IsProvisional() const { return fProvisional; }
    // Sets or clears the attribute, in the structure and in the data
    // file's copy of the table's definition. Errors pushed.
    [[nodiscard]] VError SetProvisional(bool inProvisional);

    // Replication (the table's "keep_record_sync_info" attribute): while it
    // is on, every change of a record gives the record the table's next
    // replication stamp and every deletion is kept with its stamp, in the
    // data file, in the transaction of the change. Turning it on stamps the
    // records already there with one stamp. Written to the structure.
    bool IsReplicationEnabled() const { return fReplication.load(); }
    [[nodiscard]] VError SetReplicationEnabled(bool inEnabled);
    // The table's SQL schema (its "sql_schema_id" attribute, 1 by default).
    int32_t GetSQLSchemaID() const { return fSQLSchema; }
    void SetSQLSchemaID(int32_t inSchema) { fSQLSchema = inSchema; }
    // The stamp the next change will get (1 before the first): the records
    // changed since a client last read are those of its stamp or above.
    int64_t GetReplicationStamp(CDB8ZBaseContext* inContext, VError& outError) const;
    // Writes the records changed and deleted from a stamp on, in stamp
    // order, skipping inSkip and writing at most inTop (-1: no limit), with
    // the values of the fields named (binary or JSON form, DB8ZReplication.h).
    [[nodiscard]] VError WriteChanges(CDB8ZBaseContext* inContext, const std::vector<int16_t>& inFields,
                                      int64_t inFromStamp, int64_t inSkip, int64_t inTop, bool inJSON,
                                      VStream& outStream) const;
    // Integrates records read from a stream (the form WriteChanges writes,
    // stamps ignored): records with a number the table holds are updated,
    // the others added, deletions applied, all in one transaction; a stream
    // that is cut short or damaged writes nothing (DB8Z_ERR_DATA_DAMAGED).
    // A record another context has locked refuses the whole integration.
    // ioStamp becomes the table's replication stamp after it.
    [[nodiscard]] VError IntegrateRecords(VStream& inStream, const std::vector<int16_t>& inFields, int64_t& ioStamp,
                                          CDB8ZBaseContext* inContext, bool inJSON);
    // One record of a replication stream read as values (the reader of
    // replicated rows for callers that load them elsewhere than into the
    // table): outAction 0 at the end of the records, 2 for a deletion (whose
    // key values are in outKeys), any other value a record with all its
    // values in outValues. A stream that is cut short or damaged answers
    // DB8Z_ERR_DATA_DAMAGED. WriteReplicationRecord writes one (action 0:
    // the end, nothing else written).
    [[nodiscard]] static VError ReadReplicationRecord(VStream& inStream, CDB8ZBaseContext* inContext,
                                                      uint8_t& outAction, int64_t& outStamp, int64_t& outTime,
                                                      std::vector<std::unique_ptr<VValueSingle>>& outKeys,
                                                      std::vector<std::unique_ptr<VValueSingle>>& outValues);
    // The records changed and deleted from a stamp on, in that form: a
    // header of one key position (a deletion's record number, for the first
    // column) and the row count, the records, the end.
    [[nodiscard]] VError WriteReplicationRecords(CDB8ZBaseContext* inContext, const std::vector<int16_t>& inFields,
                                                 int64_t inFromStamp, VStream& outStream) const;
    [[nodiscard]] static VError WriteReplicationRecord(VStream& outStream, uint8_t inAction, int64_t inStamp,
                                                       int64_t inTime,
                                                       const std::vector<const VValueSingle*>& inValues);

    // Cache weights of the table's records and of its BLOBs: how long the
    // cache should keep them compared with others; kept while the
    // application runs. Adjusting adds to the stored weight.
    int32_t GetCacheWeight() const { return fCacheWeight.load(); }
    void SetCacheWeight(int32_t inWeight) { fCacheWeight.store(inWeight); }
    void AdjustCacheWeight(int32_t inDelta) { fCacheWeight.fetch_add(inDelta); }
    int32_t GetBlobsCacheWeight() const { return fBlobsCacheWeight.load(); }
    void SetBlobsCacheWeight(int32_t inWeight) { fBlobsCacheWeight.store(inWeight); }
    void AdjustBlobsCacheWeight(int32_t inDelta) { fBlobsCacheWeight.fetch_add(inDelta); }

    // Records.
    int32_t CountRecords(CDB8ZBaseContext* inContext, VError& outError) const;
    // How scattered the records are: the record numbers in use so far (the
    // highest one) and, of those, the numbers of deleted records.
    [[nodiscard]] VError GetFragmentationCounts(CDB8ZBaseContext* inContext, int64_t& outSlots,
                                                int64_t& outHoles) const;
    // A new record (ID -3 until it is saved), not yet in the data file.
    CDB8ZRecord* NewRecord(CDB8ZBaseContext* inContext, VError& outError);
    // Loads a record; with DB8Z_Lock a record that another context holds
    // comes back read-only (and GetLockOwner names the holder). inSpare: a
    // record of this table the caller let go of (a walk over records); when
    // nothing else holds it any more, the record is read into it rather
    // than into a new one.
    CDB8ZRecord* LoadRecord(int32_t inRecordID, DB8Z_LoadMode inMode, CDB8ZBaseContext* inContext, VError& outError,
                            CDB8ZRecord* inSpare = nullptr);
    // Reads the records numbered inFirstID to inFirstID + inCount - 1, read
    // only, in one statement, and hands each in turn to inEach (with
    // ioState); the record handed over is valid only during the call. A
    // number with no record stops the run with DB8Z_ERR_RECORD_NOT_FOUND, as
    // LoadRecord would, after the records before it; so does an error of
    // inEach (returned as it is). inEach must not read this table.
    using RecordVisitor = VError (*)(void* ioState, CDB8ZRecord& inRecord);
    [[nodiscard]] VError ReadRecordRun(int32_t inFirstID, int32_t inCount, CDB8ZBaseContext* inContext,
                                       RecordVisitor inEach, void* ioState);
    // Deleting a record deletes its subrecords too, in one transaction.
    [[nodiscard]] VError DeleteRecord(int32_t inRecordID, CDB8ZBaseContext* inContext);
    // Deletes every record of the table (and the tables of its subtables).
    [[nodiscard]] VError Truncate(CDB8ZBaseContext* inContext);
    // Deletes the records of a selection; those locked by another context
    // are left and added to outLocked (when given), with error 1121.
    [[nodiscard]] VError DeleteRecords(const CDB8ZSelection* inSelection, CDB8ZBaseContext* inContext,
                                       CDB8ZSet* outLocked);

    // Selections and sets of this table.
    CDB8ZSelection* NewSelection(int16_t inKind = 3) const;
    CDB8ZSet* NewSet() const;
    CDB8ZSelection* AllRecords(CDB8ZBaseContext* inContext, VError& outError) const;

    // Queries and sorts.
    CDB8ZQuery* NewQuery() const;
    CDB8ZSortingCriteria* NewSortingCriteria() const;
    CDB8ZQueryResult* ExecuteQuery(CDB8ZQuery* inQuery, CDB8ZBaseContext* inContext,
                                   const struct DB8ZQueryOptions& inOptions, VError& outError);
    // The result of a query's records (those others lock: inLocked, else
    // read from the base's locks).
    CDB8ZQueryResult* _MakeQueryResult(CDB8ZBaseContext* inContext, const struct DB8ZQueryOptions& inOptions,
                                       std::vector<int32_t> inIDs, const std::vector<int32_t>* inLocked,
                                       VError& outError);

    // Relations starting (many side) or ending (one side) at this table.
    void GetRelations(std::vector<VRefPtr<CDB8ZRelation>>& outRelations) const;

    // Pausing the maintenance of the table's indexes (for a bulk load)
    // takes its plain indexes out of the data file; unique ones stay, so
    // uniqueness is still enforced. Resuming builds them again. Queries
    // give the same answers either way, only slower while paused.
    [[nodiscard]] VError PauseIndexes();
    [[nodiscard]] VError ResumeIndexes();
    bool AreIndexesPaused() const { return fIndexesPaused; }

    // Next value of the table's sequence (used by new records).
    int64_t _NextSequence(CDB8ZBaseContext* inContext, VError& outError);
    // The last sequence number handed out (0 before the first), and a new
    // last number: the next record gets inLast + 1, even when that is below
    // numbers handed out before. -1 with the error without a data file.
    int64_t GetSequenceCounter(CDB8ZBaseContext* inContext, VError& outError);
    [[nodiscard]] VError SetSequenceCounter(CDB8ZBaseContext* inContext, int64_t inLast);
    void _SetNum(int16_t inNum) { fNum = inNum; }
    // Changes the name in memory only (the quoted form with it).
    void _SetName(const VString& inName);
    // The statements that load a record name the table and its columns: a
    // change of either gives the table a new number, so that the texts each
    // task keeps for it are made again.
    uint64_t _GetLoadSQLGeneration() const { return fLoadSQLGeneration.load(std::memory_order_acquire); }
    void _ForgetLoadSQL();
    // What a save asks of the table's fields, known for its shape: whether
    // a field can keep its value outside the data file, and whether a field
    // is not-null or takes the table's sequence numbers.
    bool _HasOutsideKinds() const { return (fSaveKinds.load(std::memory_order_acquire) & kOutsideKinds) != 0; }
    bool _HasSaveChecks() const { return (fSaveKinds.load(std::memory_order_acquire) & kSaveChecks) != 0; }
    bool _HasAutoSequence() const { return (fSaveKinds.load(std::memory_order_acquire) & kAutoSequence) != 0; }
    // A value written into an auto-sequence field: the table's sequence
    // moves past it, so that the next record's number is never one stored
    // already (an import, a save or an insert that gives the number).
    [[nodiscard]] VError _MoveSequencePast(CDB8ZBaseContext* inContext, int64_t inNumber);
    void _Detach() { fBase = nullptr; }

private:
    friend class CDB8ZBase;
    friend class CDB8ZRecord;
    CDB8ZTable(CDB8ZBase* inBase, int16_t inNum, const VString& inName, const VUUID& inUUID);
    [[nodiscard]] VError _DeleteRow(int32_t inRecordID, CDB8ZBaseContext* inContext);
    // The key fields of the subtables of this table's subtable fields.
    void _GetSubTableSources(std::vector<std::pair<CDB8ZField*, CDB8ZField*>>& outSources) const;
    CDB8ZBase* fBase;
    int16_t fNum;
    VString fName;
    std::string fSQLName;   // the quoted name, kept with fName (_SetName)
    std::atomic<uint64_t> fLoadSQLGeneration{0};
    static constexpr uint8_t kOutsideKinds = 1, kSaveChecks = 2, kAutoSequence = 4;
    std::atomic<uint8_t> fSaveKinds{0};   // made again with the shape (_ForgetLoadSQL)
    VUUID fUUID;
    int32_t fStamp = 1;
    std::vector<VRefPtr<CDB8ZField>> fFields;
    std::vector<VRefPtr<CDB8ZField>> fPrimaryKey;   // guarded by the base's mutex
    bool fPreventJournaling = false;
    bool fProvisional = false;   // guarded by the base's mutex
    std::atomic<bool> fReplication{false};
    int32_t fSQLSchema = 1;
    bool fIndexesPaused = false;   // guarded by the base's mutex
    VRefPtr<VValueBag> fExtra;
    std::atomic<int32_t> fCacheWeight{0};
    std::atomic<int32_t> fBlobsCacheWeight{0};
};

class CDB8ZIndex : public VObject, public IRefCountable {
public:
    const VUUID& GetUUID() const { return fUUID; }
    const VString& GetName() const { return fName; }
    bool IsUnique() const { return fUnique; }
    int32_t CountFields() const { return int32_t(fFields.size()); }
    CDB8ZField* GetField(int32_t inN) const;   // 1-based, not retained
    CDB8ZTable* GetTable() const;               // not retained
    std::string _GetSQLName() const;

private:
    friend class CDB8ZBase;
    CDB8ZIndex() = default;
    VUUID fUUID;
    VString fName;
    bool fUnique = false;
    std::vector<VRefPtr<CDB8ZField>> fFields;
};

// A many-to-one relation: the source field (many side) holds the value of
// the destination field (one side).
class CDB8ZRelation : public VObject, public IRefCountable {
public:
    const VUUID& GetUUID() const { return fUUID; }
    CDB8ZField* GetSource() const { return fSource.Get(); }
    CDB8ZField* GetDestination() const { return fDestination.Get(); }
    const VString& GetNameNto1() const { return fNameNto1; }
    const VString& GetName1toN() const { return fName1toN; }
    bool IsAutoLoadNto1() const { return fAutoNto1; }
    bool IsAutoLoad1toN() const { return fAuto1toN; }
    void SetAutoLoadNto1(bool inOn) { fAutoNto1 = inOn; }
    void SetAutoLoad1toN(bool inOn) { fAuto1toN = inOn; }
    VValueBag* RetainExtraProperties() const;
    [[nodiscard]] VError SetExtraProperties(const VValueBag* inBag);
    // The destination record of a source record (null with no error when
    // there is none).
    CDB8ZRecord* RelateOne(CDB8ZRecord* inSourceRecord, DB8Z_LoadMode inMode, CDB8ZBaseContext* inContext,
                           VError& outError);
    // The source records of a destination record.
    CDB8ZSelection* RelateMany(CDB8ZRecord* inDestinationRecord, CDB8ZBaseContext* inContext, VError& outError);

private:
    friend class CDB8ZBase;
    CDB8ZRelation() = default;
    VUUID fUUID;
    VRefPtr<CDB8ZField> fSource, fDestination;
    VString fNameNto1, fName1toN;
    bool fAutoNto1 = false, fAuto1toN = false;
    VRefPtr<VValueBag> fExtra;
};

// A record in memory: its field values (owned) and their change flags.
// Counted first: a release reaches DoOnRefCountZero itself, not a thunk
// that moves the object's address first; the class being final, a holder's
// Retain and Release are direct calls.
class CDB8ZRecord final : public IRefCountable, public VObject {
public:
    ~CDB8ZRecord() override;
    // Released by its last holder, a record gives back its lock as its
    // destruction would and goes to its table as the next new record.
    void DoOnRefCountZero() override;
    CDB8ZTable* GetTable() const { return fTable.Get(); }
    int32_t GetID() const { return fID; }
    bool IsNew() const { return fID < 0; }
    bool IsReadOnly() const { return fReadOnly; }
    bool IsModified() const;
    bool IsFieldModified(int16_t inField) const;
    // The record's stamp: 0 before the first save, then one more per save.
    int32_t GetStamp() const { return fStamp; }
    // Who holds the lock of a record loaded read-only for that reason.
    CDB8ZBaseContext* GetLockOwner() const;

    // Field values (1-based); the record keeps them. Null outside the
    // field range. A null field answers a value with IsNull() true.
    const VValueSingle* GetFieldValue(int16_t inField) const;
    // Converts the value to the field's kind and marks the field modified.
    [[nodiscard]] VError SetFieldValue(int16_t inField, const VValueSingle& inValue);
    [[nodiscard]] VError SetFieldToNull(int16_t inField);
    bool IsFieldNull(int16_t inField) const;
    // The field's value as it was when the record was loaded or last saved
    // (a new record's fields start null); null outside the field range.
    const VValueSingle* GetOldFieldValue(int16_t inField) const;

    // Writes the record (a new record gets its ID). Refused for a
    // read-only record. The changes of its subtable values (DB8ZSubTable.h)
    // are written with it in one transaction: all or nothing.
    [[nodiscard]] VError Save();
    // The subtable value of a subtable field (type 15), not retained; null
    // for another field.
    class CDB8ZSubTable* GetSubTable(int16_t inField) const;
    // The table's next sequence number, given once per record.
    int64_t GetSequenceNumber(VError& outError);

    // A copy of the values, kept aside and put back (Push/Pull).
    void PushData();
    [[nodiscard]] bool PullData();

    // Where the value of a BLOB, picture or text field is kept outside the
    // data file: a POSIX path (absolute, or relative to the data file's
    // folder), "*" for a file that the engine places beside the data file,
    // or the empty text for none. The path is kept with the record in the
    // data file; each save of the record writes the value to that file (the
    // data file keeps its copy, which queries read). Other fields have no
    // outside path.
    VString GetFieldOutsidePath(int16_t inField) const;
    // The POSIX path of the file that the outside path names (the engine's
    // place for "*", known once the record has its number); empty for none.
    VString GetFieldOutsideFile(int16_t inField) const;
    // Changes the field's outside path (kept at the next save) and marks the
    // field modified; nothing for a field of another kind.
    [[nodiscard]] VError SetFieldOutsidePath(int16_t inField, const VString& inPosixPath);
    // Reads the field's value back from its outside file and marks it
    // modified; nothing when there is no path or no file.
    [[nodiscard]] VError ReloadFieldFromOutsidePath(int16_t inField);

    // Makes this record the new record of its table that NewRecord would
    // give, so that one object serves many additions: its lock is given
    // back as its release would, every value is empty and nothing is
    // modified. False, with nothing changed, when someone else holds the
    // record or its table has subtable fields.
    [[nodiscard]] bool MakeNewAgain();
    // Made ready to be read again as a record of inTable when nothing else
    // holds it and its values still fit the table's shape; false otherwise.
    [[nodiscard]] bool _ReadyForReload(const CDB8ZTable* inTable, const CDB8ZBaseContext* inContext);

    CDB8ZBaseContext* _GetContext() const { return fContext.Get(); }
    void _Init(int32_t inID, bool inReadOnly, int32_t inStamp);
    std::vector<std::unique_ptr<VValueSingle>>& _Values() { return fValues; }
    void _ClearModified();

private:
    void _GiveBackLock();
    // What every reuse of the record drops: its lock given back as its
    // release would, the outside paths it was given, the modified marks,
    // the kept old values and pushes; with inEmptyValues also its values
    // (null) and its number (a new record's). False, with nothing changed,
    // for a record with subtable values (they belong to it).
    bool _Reset(bool inEmptyValues);

    // Keeps the field's value as stored before its first change.
    void _KeepOld(size_t inIndex);

    friend class CDB8ZBaseContext;
    friend class CDB8ZTable;
    friend class CDB8ZSubTable;
    CDB8ZRecord(CDB8ZTable* inTable, CDB8ZBaseContext* inContext);
    // Writes the record's own row (Save adds its subtables around it).
    [[nodiscard]] VError _SaveRow();
    // After the row: the outside files of the fields written and the
    // outside paths changed since the load (a new record drops what an
    // earlier record of its number left).
    [[nodiscard]] VError _SaveOutsidePaths(bool inWasNew, const std::vector<int16_t>& inWritten);
    bool _HasOutsideKind(int16_t inField) const;
    VString _StoredOutsidePath(int16_t inField) const;
    bool _IsRowModified() const;
    VRefPtr<CDB8ZTable> fTable;
    VRefPtr<CDB8ZBaseContext> fContext;
    int32_t fID = -3;
    int32_t fStamp = 0;
    bool fReadOnly = false;
    bool fLocked = false;   // this record holds the lock
    int64_t fSequence = -1;
    std::vector<std::unique_ptr<VValueSingle>> fValues;
    std::vector<uint8_t> fModified;   // one flag per field (bytes: cheap to set and clear)
    // The stored values of the fields changed since the load or the last
    // save (null for a field not changed: its value is still the stored one).
    mutable std::vector<std::unique_ptr<VValueSingle>> fOld;   // made on demand for a new record
    std::vector<std::vector<std::unique_ptr<VValueSingle>>> fPushed;
    std::map<int16_t, VString> fOutsidePaths;   // changed since the load, until the save
    uint64_t fShape = 0;                        // the table's shape its values were made for (_GetLoadSQLGeneration)
    bool fHasSubTables = false;                 // a value is a subtable (its fields' kinds do not change)
};

// An ordered list of record IDs of one table, with a stamp that changes on
// every change. Positions given by callers are 1-based.
class CDB8ZSelection : public VObject, public IRefCountable {
public:
    CDB8ZSelection(int16_t inTable, int16_t inKind);
    int16_t GetTableNum() const { return fTable; }
    int16_t GetKind() const { return fKind; }
    int32_t GetStamp() const { return fStamp; }
    int32_t CountRecords() const { return int32_t(fIDs.size()); }
    bool IsEmpty() const { return fIDs.empty(); }
    // The record ID at a position, -1 outside 1..count.
    int32_t GetRecordID(int32_t inPos) const;
    // The 1-based position of a record, -1 when absent.
    int32_t FindRecordPos(int32_t inRecordID) const;
    [[nodiscard]] bool AddRecordID(int32_t inRecordID);
    [[nodiscard]] bool RemoveRecordAt(int32_t inPos);
    void Clear();
    const std::vector<int32_t>& GetIDs() const { return fIDs; }
    void SetIDs(std::vector<int32_t> inIDs);
    // A new selection with positions inFrom..inTo (clamped to the range).
    CDB8ZSelection* NewRange(int32_t inFrom, int32_t inTo) const;
    CDB8ZSelection* Clone() const;

    // Conversions.
    CDB8ZSet* NewSet() const;
    [[nodiscard]] bool FromSet(const CDB8ZSet& inSet);   // ascending IDs

    // Sorting (stable: equal keys keep their order).
    [[nodiscard]] bool SortSelection(const CDB8ZSortingCriteria* inCriteria, CDB8ZBaseContext* inContext,
                                     VError& outError);
    // The distinct non-null values of a field, in ascending order.
    [[nodiscard]] VError GetDistinctValues(CDB8ZField* inField, CDB8ZBaseContext* inContext,
                                           std::vector<std::unique_ptr<VValueSingle>>& outValues) const;
    [[nodiscard]] VError ComputeStatistics(CDB8ZField* inField, CDB8ZBaseContext* inContext,
                                           DB8ZStatistics& outStats) const;

    // Stream form: count then IDs (32-bit, little-endian).
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);

private:
    void _Touch();
    int16_t fTable;
    int16_t fKind;
    int32_t fStamp = 1;
    std::vector<int32_t> fIDs;
};

// A bit set of record IDs of one table.
class CDB8ZSet : public VObject, public IRefCountable {
public:
    explicit CDB8ZSet(int16_t inTable) : fTable(inTable) {}
    int16_t GetTableNum() const { return fTable; }
    int32_t GetStamp() const { return fStamp; }
    int32_t CountRecords() const { return fCount; }
    bool IsOn(int32_t inRecordID) const;
    [[nodiscard]] bool Set(int32_t inRecordID, bool inOn = true);
    // Turns on every record of the list at once (one stamp); IDs out of
    // range are skipped, as Set refuses them.
    void _SetIDs(const std::vector<int32_t>& inRecordIDs);
    void ClearAll();
    // In-place operations with another set of the same table.
    [[nodiscard]] bool And(const CDB8ZSet& inOther);
    [[nodiscard]] bool Or(const CDB8ZSet& inOther);
    [[nodiscard]] bool Minus(const CDB8ZSet& inOther);
    [[nodiscard]] bool Xor(const CDB8ZSet& inOther);
    CDB8ZSet* Clone() const;
    CDB8ZSelection* NewSelection(int16_t inKind = 3) const;
    // The first record ID that is on at or after inStart, -1 when none.
    int32_t FindNext(int32_t inStart) const;
    // Stream form: bit count, then 64-bit words, then the table number
    // (16 bits), in the stream's byte order. Reading refuses a set written
    // from another table (VE_STREAM_BAD_DATA); a form that ends after the
    // words is taken as it is.
    [[nodiscard]] VError WriteToStream(VStream* ioStream) const;
    [[nodiscard]] VError ReadFromStream(VStream* ioStream);

private:
    void _Recount();
    int16_t fTable;
    int32_t fStamp = 1;
    int32_t fCount = 0;
    std::vector<uint64_t> fBits;
};

// A query: criteria, logical operators and parentheses, in order.
class CDB8ZQuery : public VObject, public IRefCountable {
public:
    explicit CDB8ZQuery(int16_t inTable) : fTable(inTable) {}
    int16_t GetTableNum() const { return fTable; }
    [[nodiscard]] bool AddCriterion(CDB8ZField* inField, int16_t inComparison, const VValueSingle* inValue,
                                    uint32_t inOptions = 0);
    // A criterion evaluated record by record by the application.
    [[nodiscard]] bool AddExpression(DB8ZLanguageExpression* inExpression, int16_t inTableNum);
    [[nodiscard]] bool AddLogicalOperator(int16_t inConjunction);
    [[nodiscard]] bool OpenParenthesis();
    [[nodiscard]] bool CloseParenthesis();

    struct Item {
        enum Kind { kCriterion, kExpression, kOperator, kOpen, kClose } fKind;
        VRefPtr<CDB8ZField> fField;
        int16_t fCode = 0;   // comparison or conjunction
        std::unique_ptr<VValueSingle> fValue;
        VRefPtr<DB8ZLanguageExpression> fExpression;
    };
    const std::vector<Item>& _GetItems() const { return fItems; }

private:
    int16_t fTable;
    std::vector<Item> fItems;
};

// Options of a query run.
struct DB8ZQueryOptions {
    const CDB8ZSelection* fFilter = nullptr;   // search only these records
    int32_t fLimit = 0;                        // 0: no limit
    bool fWantsLockedSet = false;              // records locked by others
    bool fWantsFirstRecord = false;
    DB8Z_LoadMode fFirstRecordMode = DB8Z_ReadOnly;
    bool fWantsSelection = true;
    bool fWantsSet = true;
};

class CDB8ZQueryResult : public VObject, public IRefCountable {
public:
    CDB8ZSelection* GetSelection() const { return fSelection.Get(); }
    CDB8ZSet* GetSet() const { return fSet.Get(); }
    CDB8ZSet* GetLockedSet() const { return fLocked.Get(); }
    CDB8ZRecord* GetFirstRecord() const { return fFirst.Get(); }
    int32_t GetCount() const { return fCount; }

    VRefPtr<CDB8ZSelection> fSelection;
    VRefPtr<CDB8ZSet> fSet;
    VRefPtr<CDB8ZSet> fLocked;
    VRefPtr<CDB8ZRecord> fFirst;
    int32_t fCount = 0;
};

// Sort levels: fields, or expressions computed per record.
class CDB8ZSortingCriteria : public VObject, public IRefCountable {
public:
    explicit CDB8ZSortingCriteria(int16_t inTable) : fTable(inTable) {}
    [[nodiscard]] bool AddCriterion(CDB8ZField* inField, bool inAscending);
    [[nodiscard]] bool AddExpression(DB8ZLanguageExpression* inExpression, bool inAscending);
    struct Level {
        VRefPtr<CDB8ZField> fField;
        VRefPtr<DB8ZLanguageExpression> fExpression;
        bool fAscending = true;
    };
    const std::vector<Level>& _GetLevels() const { return fLevels; }
    int16_t GetTableNum() const { return fTable; }

private:
    int16_t fTable;
    std::vector<Level> fLevels;
};

}  // namespace ovak
