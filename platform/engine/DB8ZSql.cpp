// The SQLite side of the engine layer: connections (WAL, busy handler that
// yields to the scheduler, the "DB8Z" collation of the international
// manager, the wildcard and keyword functions), quoting and the mapping of
// field values to SQLite columns.
#include "platform/engine/detail/DB8ZSql.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/VBlob.h"
#include "platform/core/VDefended.h"
#include "platform/core/VHotCode.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VJSONObjectValue.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VStream.h"
#include "platform/core/VTime.h"
#include "platform/core/VWildcard.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/engine/DB8ZSubTable.h"
#include "platform/engine/detail/DB8ZJournalFile.h"
#include "platform/ipc/VTask.h"

namespace ovak::db8z {

std::string QuoteIdent(const std::string& inUTF8)
{
    std::string out;
    out.reserve(inUTF8.size() + 2);
    out += '"';
    for (char c : inUTF8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string QuoteIdent(const VString& inName) { return QuoteIdent(inName.ToStdString()); }

bool FileExists(const std::string& inPath)
{
    struct stat st;
    return ::stat(inPath.c_str(), &st) == 0;
}

namespace {

VIntlMgr* Intl()
{
    return VIntlMgr::GetDefaultMgr();
}

int CollateDB8Z(void*, int inLenA, const void* inA, int inLenB, const void* inB)
{
    VIntlMgr* intl = Intl();
    const UniChar* a = static_cast<const UniChar*>(inA);
    const UniChar* b = static_cast<const UniChar*>(inB);
    if (intl == nullptr) {
        std::u16string_view sa(reinterpret_cast<const char16_t*>(a), size_t(inLenA) / 2);
        std::u16string_view sb(reinterpret_cast<const char16_t*>(b), size_t(inLenB) / 2);
        return sa.compare(sb) < 0 ? -1 : (sa == sb ? 0 : 1);
    }
    CompareResult r = intl->CompareString(a, inLenA / 2, b, inLenB / 2, false);
    return r == CR_SMALLER ? -1 : (r == CR_EQUAL ? 0 : 1);
}

bool EqualUnits(const UniChar* a, VIndex la, const UniChar* b, VIndex lb)
{
    VIntlMgr* intl = Intl();
    if (intl != nullptr)
        return intl->EqualString(a, la, b, lb, false);
    return la == lb && std::equal(a, a + la, b);
}

bool IsWordChar(UniChar c)
{
    return std::iswalnum(wint_t(c)) || c == u'_' || c >= 0x80;
}

// True when one word of the text equals the keyword ('@' at its end: a
// word starting with it).
bool MatchKeyword(const UniChar* inText, VIndex inLen, const UniChar* inWord, VIndex inWordLen)
{
    if (inWordLen == 0)
        return false;
    bool prefix = inWord[inWordLen - 1] == kDB8ZWildChar;
    VIndex wl = prefix ? inWordLen - 1 : inWordLen;
    VIndex i = 0;
    while (i < inLen) {
        while (i < inLen && !IsWordChar(inText[i]) )
            ++i;
        VIndex s = i;
        while (i < inLen && IsWordChar(inText[i]))
            ++i;
        if (i == s)
            continue;
        VIndex len = i - s;
        if (prefix) {
            if (len >= wl && EqualUnits(inText + s, wl, inWord, wl))
                return true;
        } else if (EqualUnits(inText + s, len, inWord, wl)) {
            return true;
        }
    }
    return false;
}

void FuncMatch(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto t = static_cast<const UniChar*>(sqlite3_value_text16(argv[0]));
    VIndex tl = sqlite3_value_bytes16(argv[0]) / 2;
    auto p = static_cast<const UniChar*>(sqlite3_value_text16(argv[1]));
    VIndex pl = sqlite3_value_bytes16(argv[1]) / 2;
    sqlite3_result_int(ctx, MatchWildcard(t, tl, p, pl, {false, Intl()}) ? 1 : 0);
}

void FuncKeyword(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto t = static_cast<const UniChar*>(sqlite3_value_text16(argv[0]));
    VIndex tl = sqlite3_value_bytes16(argv[0]) / 2;
    auto p = static_cast<const UniChar*>(sqlite3_value_text16(argv[1]));
    VIndex pl = sqlite3_value_bytes16(argv[1]) / 2;
    sqlite3_result_int(ctx, MatchKeyword(t, tl, p, pl) ? 1 : 0);
}

// Waits for another writer: a short sleep that releases the run token, so a
// cooperative process waiting here never freezes the others.
int BusyHandler(void*, int inCount)
{
    int32_t limit = CDB8ZManager::Get()->GetBusyTimeOut();
    int32_t step = inCount < 10 ? 1 : (inCount < 50 ? 5 : 20);
    // Time spent so far, approximated from the steps already taken.
    int64_t spent = inCount < 10 ? inCount : (inCount < 50 ? 10 + int64_t(inCount - 10) * 5
                                                            : 210 + int64_t(inCount - 50) * 20);
    if (spent >= limit)
        return 0;
    if (VTask::GetCurrent() != nullptr)
        VTask::Sleep(step);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
    return 1;
}

}  // namespace

VError ThrowSQLite(sqlite3* inDB, int inRC)
{
    int base = inRC & 0xFF;
    VString detail(inDB != nullptr ? sqlite3_errmsg(inDB) : sqlite3_errstr(inRC));
    if (base == SQLITE_BUSY || base == SQLITE_LOCKED)
        return db8z_ThrowError(DB8Z_ERR_BUSY, &detail);
    if (inRC == SQLITE_CONSTRAINT_UNIQUE || inRC == SQLITE_CONSTRAINT_PRIMARYKEY)
        return db8z_ThrowError(DB8Z_ERR_DUPLICATED_KEY, &detail);
    if (inRC == SQLITE_CONSTRAINT_NOTNULL)
        return db8z_ThrowError(DB8Z_ERR_NOT_NULL, &detail);
    if (base == SQLITE_CORRUPT || base == SQLITE_NOTADB)
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED, &detail);
    // A full disk, a read-only file, an I/O error: said in words, with the
    // file and the system's reason.
    if (base == SQLITE_FULL || base == SQLITE_READONLY || base == SQLITE_IOERR) {
        const char* path = inDB != nullptr ? sqlite3_db_filename(inDB, "main") : nullptr;
        const int system = inDB != nullptr ? sqlite3_system_errno(inDB) : 0;
        return db8z_ThrowStorageFault(inRC, system, path != nullptr ? std::string(path) : std::string(), &detail);
    }
    return db8z_ThrowError(DB8Z_ERR_SQLITE, &detail);
}

namespace {

// The page cache budgets of the open connections, summed.
std::atomic<uint64_t> sOpenCacheBudget{0};
// The page cache asked for each new connection, in bytes (0: default).
std::atomic<uint64_t> sNextCacheSize{0};

// The page cache a connection may hold: its cache size setting, in pages
// when positive, in KiB when negative.
uint64_t ConnectionCacheBudget(sqlite3* inDB)
{
    auto pragma = [inDB](const char* inSQL) -> int64_t {
        sqlite3_stmt* st = nullptr;
        int64_t value = 0;
        if (sqlite3_prepare_v2(inDB, inSQL, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    const int64_t size = pragma("PRAGMA cache_size");
    if (size < 0)
        return uint64_t(-size) * 1024;
    return uint64_t(size) * uint64_t(std::max<int64_t>(pragma("PRAGMA page_size"), 0));
}

// The budget of a connection that keeps SQLite's default cache size, asked
// once of a base in memory.
uint64_t DefaultCacheBudget()
{
    static const uint64_t sBudget = [] {
        sqlite3* db = nullptr;
        uint64_t budget = 0;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) == SQLITE_OK)
            budget = ConnectionCacheBudget(db);
        sqlite3_close_v2(db);
        return budget;
    }();
    return sBudget;
}

}   // namespace

namespace {

std::atomic<bool> sBlankCopiesOff{false};

// Takes away a new file a creation that failed made, and its companions.
void RemoveNewFile(const std::string& inPath)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        (void)std::remove((inPath + suffix).c_str());
}

// The bytes of the blank file the statements make, in WAL mode (bytes 18
// and 19 of the header, as the switch to the log writes them): made once
// per process and list of statements, in a base in memory. False when they
// cannot be made (the file is then made by its statements).
bool BlankImage(const std::vector<std::string>& inStatements, std::string& outImage)
{
    static std::mutex sMutex;
    static std::map<std::string, std::string> sImages;
    std::string key;
    for (const std::string& sql : inStatements)
        key += sql + ";\n";
    std::lock_guard<std::mutex> lock(sMutex);
    if (auto found = sImages.find(key); found != sImages.end()) {
        outImage = found->second;
        return true;
    }
    sqlite3* db = nullptr;
    bool made =
        sqlite3_open_v2("file:db8z-blank?vfs=memdb", &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t i = 0; made && i < inStatements.size(); ++i)
        made = sqlite3_exec(db, inStatements[i].c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_int64 size = 0;
    unsigned char* bytes = made ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
    made = bytes != nullptr && size >= 100;
    if (made) {
        bytes[18] = bytes[19] = 2;
        outImage.assign(reinterpret_cast<const char*>(bytes), size_t(size));
        sImages.emplace(key, outImage);
    }
    sqlite3_free(bytes);
    sqlite3_close_v2(db);
    return made;
}

}   // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& inPath, bool inReadWrite, bool inCreate,
                                             VError& outError, bool inFasterCommits)
{
    return _Open(inPath, inReadWrite, inCreate, outError, inFasterCommits, Road::kFile);
}

std::unique_ptr<Connection> Connection::Create(const std::string& inPath, VError& outError, bool inFasterCommits,
                                               const std::vector<std::string>* inBlank)
{
    // An encrypted file is made by its statements, through its key.
    std::string image;
    if (inBlank == nullptr || sBlankCopiesOff.load(std::memory_order_relaxed) || db8z_HasFileKey(inPath) ||
        !BlankImage(*inBlank, image)) {
        // A file SQLite made before a failure (its first write refused, say)
        // goes with it, so that the path stays free.
        const bool existed = FileExists(inPath);
        auto conn = _Open(inPath, true, true, outError, inFasterCommits, Road::kDeferredSyncs);
        if (!conn && !existed)
            RemoveNewFile(inPath);
        return conn;
    }
    // The copy holds no identity: until the caller's commit of it is on the
    // disk, the file does not open as a base.
    if (const int rc = db8z_WriteNewFile(inPath, image.data(), image.size()); rc != SQLITE_OK) {
        // Errors as SQLite's own making of the file gives them.
        VString detail(inPath);
        if (FileExists(inPath))
            outError = db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &detail);
        else if ((rc & 0xFF) == SQLITE_CANTOPEN)
            outError = db8z_ThrowError(DB8Z_ERR_SQLITE, &detail);
        else
            outError = ThrowSQLite(nullptr, rc);
        return nullptr;
    }
    auto conn = _Open(inPath, true, false, outError, inFasterCommits, Road::kFromBlank);
    if (!conn)
        RemoveNewFile(inPath);
    else
        conn->fBegunAsBlankCopy = true;
    return conn;
}

void Connection::SetBlankCopiesOff(bool inOff) { sBlankCopiesOff.store(inOff, std::memory_order_relaxed); }

namespace {

// The frames of room a new file's log gets past its first commit.
constexpr int64_t kLogRoomFrames = 2;
constexpr int64_t kWalHeaderBytes = 32, kWalFrameHeaderBytes = 24;

// Zeros written past the end of a new file's log, synced with its first
// commit: the commits that follow a creation (the structure's next change,
// the data file's first index or records) then write over blocks the file
// system has allocated already, and their syncs need no change of its
// metadata, which costs a journal commit of the file system more. SQLite
// reads a log up to its first frame that does not check, and a frame of
// zeros never does: the log's content is the same. An SQLite result code.
int MakeLogRoom(sqlite3_file* inLog)
{
    unsigned char header[kWalHeaderBytes];
    sqlite3_int64 size = 0;
    int rc = inLog->pMethods->xFileSize(inLog, &size);
    if (rc != SQLITE_OK || size < kWalHeaderBytes)
        return rc;
    if ((rc = inLog->pMethods->xRead(inLog, header, int(sizeof header), 0)) != SQLITE_OK)
        return rc;
    // A write-ahead log's magic number and page size, as its header gives
    // them (big-endian, bytes 0-3 and 8-11); anything else gets no room.
    const auto word = [&header](int inAt) {
        return (uint32_t(header[inAt]) << 24) | (uint32_t(header[inAt + 1]) << 16) | (uint32_t(header[inAt + 2]) << 8) |
               uint32_t(header[inAt + 3]);
    };
    const int64_t page = int64_t(word(8));
    if ((word(0) & 0xFFFFFFFEu) != 0x377F0682u || page < 512 || page > 65536 || (page & (page - 1)) != 0)
        return SQLITE_OK;
    const std::string zeros(size_t(kLogRoomFrames * (kWalFrameHeaderBytes + page)), '\0');
    return inLog->pMethods->xWrite(inLog, zeros.data(), int(zeros.size()), size);
}

}   // namespace

VError Connection::FinishCreation()
{
    if (!fLevelAfterCreation)
        return VE_OK;
    // The file first, then its log, whose first sync also syncs the
    // folder: until the log is on the disk the file holds no identity, so
    // a creation cut short never opens as a base. A blank copy is a file
    // in the clear, whose log gets room for its next commits. The log's
    // pages start for the disk before the file's sync, which then commits
    // the file system's metadata of both: the log's own sync finds its
    // blocks allocated (its frames are checked when read, and it is made
    // durable only after the file, as before).
    sqlite3_file* files[2] = {nullptr, nullptr};
    for (int i : {0, 1}) {
        const int op = i == 0 ? SQLITE_FCNTL_FILE_POINTER : SQLITE_FCNTL_JOURNAL_POINTER;
        if (sqlite3_file_control(fDB, "main", op, &files[i]) != SQLITE_OK || files[i] == nullptr ||
            files[i]->pMethods == nullptr)
            files[i] = nullptr;
    }
    if (sqlite3_file* log = files[1]; log != nullptr) {
        if (fBegunAsBlankCopy) {
            if (int rc = MakeLogRoom(log); rc != SQLITE_OK)
                return ThrowLast(rc);
        }
        db8z_BeginLogWriteBack(log);
    }
    for (sqlite3_file* file : files) {
        if (file == nullptr)
            continue;
        if (int rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL); rc != SQLITE_OK)
            return ThrowLast(rc);
    }
    fLevelAfterCreation = false;
    return _SetCommitSyncs(fSyncsAfterCreation);
}

namespace {

// The frames a WAL holds when a commit starts a passive checkpoint: SQLite's
// own automatic checkpoint, which the engine's WAL hook replaces.
constexpr int kAutoCheckpointFrames = 1000;

bool InWalMode(sqlite3* inDB)
{
    bool wal = false;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(inDB, "PRAGMA main.journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        wal = mode != nullptr && sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(st);
    return wal;
}

}   // namespace

VError Connection::_SetCommitSyncs(CommitSyncs inSyncs)
{
    // Durable commits sync the WAL in the WAL hook, after the write lock
    // went; at NORMAL, SQLite itself syncs it before each checkpoint. A file
    // that could not take the WAL (its folder's file system refused the
    // shared memory) has only SQLite's own syncs: FULL inside its commits.
    const char* level = "PRAGMA synchronous=NORMAL;";
    if (inSyncs == CommitSyncs::kNone)
        level = "PRAGMA synchronous=OFF;";
    else if (inSyncs == CommitSyncs::kEach && !(fOpenedInWal >= 0 ? fOpenedInWal == 1 : InWalMode(fDB)))
        level = "PRAGMA synchronous=FULL;";
    if (VError err = Exec(level); err != VE_OK)
        return err;
    fCommitSyncs = inSyncs;
    return VE_OK;
}

VError Connection::_EnterWal()
{
    // The statement answers with the mode the file is in after it: the
    // commit level set next needs no question of its own.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(fDB, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        fOpenedInWal = mode != nullptr && sqlite3_stricmp(mode, "wal") == 0 ? 1 : 0;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_OK || rc == SQLITE_DONE ? VE_OK : ThrowSQLite(fDB, rc);
}

int Connection::_Committed(void* inConnection, sqlite3* inDB, const char* inName, int inFrames)
{
    auto* conn = static_cast<Connection*>(inConnection);
    int rc = SQLITE_OK;
    if (conn->fCommitSyncs == CommitSyncs::kEach) {
        if (conn->fSyncDeferrals > 0)
            conn->fSyncOwed = true;
        else
            rc = conn->_SyncLog(inName);
    }
    // A failed sync fails the statement that committed (the commit is made,
    // but nobody may be told it is durable).
    if (rc == SQLITE_OK && inFrames >= kAutoCheckpointFrames)
        (void)sqlite3_wal_checkpoint_v2(inDB, inName, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return rc;
}

int Connection::_SyncLog(const char* inName)
{
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(fDB, inName, SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || log == nullptr ||
        log->pMethods == nullptr)
        return SQLITE_IOERR_FSYNC;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
}

Connection::DeferredCommitSyncs::DeferredCommitSyncs(Connection* inConnection) : fConnection(inConnection)
{
    if (fConnection != nullptr)
        ++fConnection->fSyncDeferrals;
}

Connection::DeferredCommitSyncs::~DeferredCommitSyncs()
{
    // The outcome was reported already, or the caller gives up: the sync
    // is still made, so that nothing committed here waits for a later one.
    if (fHelper.joinable())
        fHelper.join();
    if (fConnection != nullptr)
        (void)Finish();
}

VError Connection::DeferredCommitSyncs::Finish()
{
    Connection* conn = fConnection;
    fConnection = nullptr;
    if (conn == nullptr || --conn->fSyncDeferrals > 0)
        return VE_OK;
    const bool owed = conn->fSyncOwed;
    conn->fSyncOwed = false;
    std::vector<std::shared_ptr<JournalWriter>> journals;
    journals.swap(conn->fJournalsOwed);
    if (const int rc = owed ? conn->_SyncLog("main") : SQLITE_OK; rc != SQLITE_OK)
        return conn->ThrowLast(rc);
    for (const auto& journal : journals)
        if (VError err = journal->SyncRecorded(); err != VE_OK)
            return err;
    return VE_OK;
}

int Connection::DeferredCommitSyncs::_StartSync()
{
    Connection* conn = fConnection;
    fConnection = nullptr;
    if (conn == nullptr || --conn->fSyncDeferrals > 0)
        return SQLITE_OK;
    fSyncing = conn;
    if (!conn->fSyncOwed)
        return SQLITE_OK;
    conn->fSyncOwed = false;
    // The helper uses this connection alone until _EndSync joins it: SQLite
    // lets two connections, each opened without its own mutex, be used at
    // once from two threads as long as each is used by one thread at a time.
    fHelperResult = SQLITE_OK;
    try {
        fHelper = std::thread([this, conn] { fHelperResult = conn->_SyncLog("main"); });
        return SQLITE_OK;
    } catch (...) {
        // No thread to be had: the sync is made here.
        return conn->_SyncLog("main");
    }
}

VError Connection::DeferredCommitSyncs::_EndSync(int inStarted)
{
    Connection* conn = fSyncing;
    fSyncing = nullptr;
    int rc = inStarted;
    if (fHelper.joinable()) {
        fHelper.join();
        rc = fHelperResult;
    }
    if (conn == nullptr)
        return VE_OK;
    std::vector<std::shared_ptr<JournalWriter>> journals;
    journals.swap(conn->fJournalsOwed);
    if (rc != SQLITE_OK)
        return conn->ThrowLast(rc);
    for (const auto& journal : journals)
        if (VError err = journal->SyncRecorded(); err != VE_OK)
            return err;
    return VE_OK;
}

VError Connection::SyncJournalRecords(const std::shared_ptr<JournalWriter>& inJournal)
{
    if (!inJournal)
        return VE_OK;
    if (fSyncDeferrals == 0)
        return inJournal->SyncRecorded();
    if (std::find(fJournalsOwed.begin(), fJournalsOwed.end(), inJournal) == fJournalsOwed.end())
        fJournalsOwed.push_back(inJournal);
    return VE_OK;
}

std::unique_ptr<Connection> Connection::_Open(const std::string& inPath, bool inReadWrite, bool inCreate,
                                              VError& outError, bool inFasterCommits, Road inRoad)
{
    outError = VE_OK;
    auto conn = std::unique_ptr<Connection>(new Connection);
    int flags = (inReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    if (inCreate)
        flags |= SQLITE_OPEN_CREATE;
    // An encrypted file opens only once its pass phrase, or a data key of
    // the key chain, gave its key: read without it, its pages would look
    // damaged. A blank copy this process just wrote is in the clear.
    const bool fromBlank = inRoad == Road::kFromBlank;
    bool keyed = !fromBlank && db8z_HasFileKey(inPath);
    const bool encrypted = !fromBlank && !keyed && db8z_GetFileEncryption(inPath) == DB8ZFileEncryption::kEncrypted;
    if (encrypted)
        keyed = db8z_SetFileKeyFromKeyChain(inPath);
    if (encrypted && !keyed) {
        VString detail(inPath);
        outError = db8z_ThrowError(DB8Z_ERR_DATA_KEY, &detail);
        return nullptr;
    }
    // Every engine file goes through the engine's VFS (DB8ZFileIO.h).
    int rc = sqlite3_open_v2(inPath.c_str(), &conn->fDB, flags, db8z_InstallFileIO());
    if (rc != SQLITE_OK) {
        VString detail(inPath);
        outError = db8z_ThrowError(inCreate ? DB8Z_ERR_SQLITE : DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &detail);
        return nullptr;
    }
    sqlite3_extended_result_codes(conn->fDB, 1);
    sqlite3_busy_handler(conn->fDB, BusyHandler, nullptr);
    // Syncs durable commits (and checkpoints). Nothing may run "PRAGMA
    // wal_autocheckpoint" on an engine connection: it would put SQLite's
    // own hook back, without the syncs.
    sqlite3_wal_hook(conn->fDB, &Connection::_Committed, conn.get());
    sqlite3_create_collation_v2(conn->fDB, "DB8Z", SQLITE_UTF16, nullptr, CollateDB8Z, nullptr);
    sqlite3_create_function_v2(conn->fDB, "db8z_match", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                               FuncMatch, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(conn->fDB, "db8z_keyword", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                               FuncKeyword, nullptr, nullptr, nullptr);
    // Not deterministic: the application's expression may read anything.
    sqlite3_create_function_v2(conn->fDB, "db8z_expr", 2, SQLITE_UTF8, nullptr, ExprFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(conn->fDB, "db8z_inset", 2, SQLITE_UTF8, nullptr, InSetFunction, nullptr, nullptr,
                               nullptr);
    // A method of the application may read and change anything.
    sqlite3_create_function_v2(conn->fDB, "db8z_method", -1, SQLITE_UTF16, nullptr, MethodFunction, nullptr, nullptr,
                               nullptr);
    // Temporary files (sorts, statement journals) of an encrypted file stay
    // in memory: they would hold its rows in the clear.
    if (keyed && conn->Exec("PRAGMA temp_store=MEMORY;") != VE_OK) {
        outError = vGetLastError();
        return nullptr;
    }
    // A file just made is still empty.
    struct stat info;
    const bool empty = inCreate && ::stat(inPath.c_str(), &info) == 0 && info.st_size == 0;
    if (const uint64_t bytes = sNextCacheSize.load(std::memory_order_relaxed); bytes != 0) {
        // A negative cache_size is in KiB: the budget is the size set.
        const uint64_t kib = std::max<uint64_t>(bytes / 1024, 1);
        const std::string pragma = "PRAGMA cache_size=-" + std::to_string(kib) + ";";
        if (conn->Exec(pragma) != VE_OK) {
            outError = vGetLastError();
            return nullptr;
        }
        conn->fCacheBudget = kib * 1024;
    } else {
        // An empty file has no cache size of its own in its header: it
        // takes SQLite's default, as every connection of the process does.
        conn->fCacheBudget = empty || fromBlank ? DefaultCacheBudget() : ConnectionCacheBudget(conn->fDB);
    }
    sOpenCacheBudget.fetch_add(conn->fCacheBudget, std::memory_order_relaxed);
    if (inReadWrite) {
        // WAL, at synchronous NORMAL: SQLite syncs the log before each
        // checkpoint, and a durable connection's WAL hook syncs it after
        // each commit (_Committed), so that a commit that returned survives
        // a power loss. The faster mode leaves the hook's sync out: a
        // killed process still loses nothing.
        std::string pragmas;
        // Turning a file to WAL writes its first page. A file just made is
        // still empty: a crash while it is written leaves a file nobody
        // has used, as a crash before it would, so that one write goes
        // without a rollback journal on disk (and its three syncs); the
        // file's page is still synced, and the WAL's first commit syncs
        // the folder.
        if (empty)
            pragmas = "PRAGMA journal_mode=MEMORY; ";
        const CommitSyncs syncs = inFasterCommits ? CommitSyncs::kAtCheckpoints : CommitSyncs::kEach;
        // A file being made syncs nothing until it is complete
        // (FinishCreation): nobody relies on it before. A blank copy is a
        // WAL file already.
        if ((empty && inRoad == Road::kDeferredSyncs) || fromBlank) {
            pragmas = "PRAGMA synchronous=OFF; " + pragmas;
            conn->fLevelAfterCreation = true;
            conn->fSyncsAfterCreation = syncs;
        }
        if ((!pragmas.empty() && conn->Exec(pragmas) != VE_OK) || conn->_EnterWal() != VE_OK ||
            (!conn->fLevelAfterCreation && conn->_SetCommitSyncs(syncs) != VE_OK)) {
            outError = vGetLastError();
            return nullptr;
        }
    }
    return conn;
}

bool Connection::IsIdle() const
{
    if (fDB == nullptr || sqlite3_get_autocommit(fDB) == 0 || fSnapshotHolds > 0 || fSnapshotOpen ||
        fSyncDeferrals > 0 || fSyncOwed || !fJournalsOwed.empty() || fLevelAfterCreation)
        return false;
    for (sqlite3_stmt* st = sqlite3_next_stmt(fDB, nullptr); st != nullptr; st = sqlite3_next_stmt(fDB, st)) {
        if (sqlite3_stmt_busy(st) != 0)
            return false;
    }
    return true;
}

uint64_t Connection::GetOpenCacheBudget() { return sOpenCacheBudget.load(std::memory_order_relaxed); }

void Connection::SetNextCacheSize(uint64_t inBytes) { sNextCacheSize.store(inBytes, std::memory_order_relaxed); }

uint64_t Connection::GetNextCacheSize() { return sNextCacheSize.load(std::memory_order_relaxed); }

Connection::~Connection()
{
    sOpenCacheBudget.fetch_sub(fCacheBudget, std::memory_order_relaxed);
    for (auto& [sql, cached] : fCache)
        sqlite3_finalize(cached.fStmt);
    for (auto& [sql, cursor] : fCursors)
        sqlite3_finalize(cursor.fStmt);
    if (fDB != nullptr)
        sqlite3_close_v2(fDB);
}

namespace {

// A statement that only reads rows: it may run inside a read snapshot.
bool IsSelectText(const std::string& inSQL)
{
    size_t at = inSQL.find_first_not_of(" \t\r\n(");
    if (at == std::string::npos)
        return false;
    auto starts = [&](const char* inWord) {
        const size_t n = std::strlen(inWord);
        return inSQL.size() - at >= n && sqlite3_strnicmp(inSQL.c_str() + at, inWord, int(n)) == 0;
    };
    return starts("SELECT") || starts("WITH") || starts("VALUES");
}

}   // namespace

namespace {

std::atomic<uint64_t> sCacheStamps{0};

uint64_t NextCacheStamp() { return sCacheStamps.fetch_add(1, std::memory_order_relaxed) + 1; }

}   // namespace

OVAK_HOT_CODE sqlite3_stmt* Connection::PrepareKept(const std::string& inSQL, Kept& ioKept, VError& outError,
                                                    bool inClearBindings)
{
    if (fCacheStamp == 0)
        fCacheStamp = NextCacheStamp();
    if (ioKept.fStmt != nullptr && ioKept.fStamp == fCacheStamp) {
        outError = VE_OK;
        sqlite3_reset(ioKept.fStmt);
        if (inClearBindings)
            sqlite3_clear_bindings(ioKept.fStmt);
        if (fSnapshotHolds > 0 && (outError = _BeforeStatement(ioKept.fRead)) != VE_OK)
            return nullptr;
        return ioKept.fStmt;
    }
    ioKept = Kept();
    sqlite3_stmt* stmt = Prepare(inSQL, outError, inClearBindings);
    if (stmt == nullptr)
        return nullptr;
    auto it = fCache.find(inSQL);
    if (OVAK_NEVER(it == fCache.end() || it->second.fStmt != stmt))
        return stmt;
    ioKept = Kept{stmt, it->second.fRead, fCacheStamp};
    return stmt;
}

sqlite3_stmt* Connection::Prepare(const std::string& inSQL, VError& outError, bool inClearBindings)
{
    outError = VE_OK;
    auto it = fCache.find(inSQL);
    if (it != fCache.end()) {
        sqlite3_reset(it->second.fStmt);
        if (inClearBindings)
            sqlite3_clear_bindings(it->second.fStmt);
        if (fSnapshotHolds > 0 && (outError = _BeforeStatement(it->second.fRead)) != VE_OK)
            return nullptr;
        return it->second.fStmt;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(fDB, inSQL.c_str(), int(inSQL.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        outError = ThrowSQLite(fDB, rc);
        return nullptr;
    }
    // Statements built from a query are many; keep the cache bounded. A
    // statement still stepping (a query whose expression loads records)
    // belongs to a caller up the stack and stays.
    if (fCache.size() > 256) {
        fCacheStamp = NextCacheStamp();   // kept statements may be gone
        for (auto it = fCache.begin(); it != fCache.end();) {
            if (sqlite3_stmt_busy(it->second.fStmt) != 0) {
                ++it;
                continue;
            }
            sqlite3_finalize(it->second.fStmt);
            it = fCache.erase(it);
        }
    }
    const bool read = sqlite3_stmt_readonly(stmt) != 0 && IsSelectText(inSQL);
    fCache.emplace(inSQL, Cached{stmt, read});
    if (fSnapshotHolds > 0 && (outError = _BeforeStatement(read)) != VE_OK)
        return nullptr;
    return stmt;
}

VError Connection::Exec(const std::string& inSQL)
{
    // Statements run here write or steer transactions: never inside the
    // snapshot's read transaction.
    if (fSnapshotOpen)
        if (VError ended = _EndSnapshot(); ended != VE_OK)
            return ended;
    int rc = sqlite3_exec(fDB, inSQL.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? VE_OK : ThrowSQLite(fDB, rc);
}

void Connection::HoldReadSnapshot()
{
    if (fWal < 0) {
        fWal = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(fDB, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            fWal = mode != nullptr && sqlite3_stricmp(mode, "wal") == 0 ? 1 : 0;
        }
        sqlite3_finalize(st);
    }
    ++fSnapshotHolds;
}

void Connection::ReleaseReadSnapshot()
{
    if (fSnapshotHolds <= 0 || --fSnapshotHolds > 0)
        return;
    // Ending a read transaction loses nothing; a failure leaves it to end
    // with the next statement or the connection.
    (void)_EndSnapshot();
}

VError Connection::_BeforeStatement(bool inRead)
{
    // A transaction ended by somebody else (a roll back after a failure)
    // is no longer the snapshot's.
    if (fSnapshotOpen && sqlite3_get_autocommit(fDB) != 0)
        fSnapshotOpen = false;
    if (!inRead)
        return _EndSnapshot();
    // Inside a transaction of the context, its reads keep its own view. A
    // BEGIN that fails leaves the read to run on its own, as without a
    // snapshot.
    if (!fSnapshotOpen && fWal == 1 && sqlite3_get_autocommit(fDB) != 0 &&
        sqlite3_exec(fDB, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        fSnapshotOpen = true;
    return VE_OK;
}

sqlite3_stmt* Connection::StepCursorTo(const std::string& inSQL, int64_t inRowID, bool& outUsed, VError& outError)
{
    outUsed = false;
    outError = VE_OK;
    if (!IsReadSnapshotHeld() || (outError = _BeforeStatement(true)) != VE_OK || !fSnapshotOpen)
        return nullptr;
    auto it = fLastCursor != fCursors.end() && fLastCursor->first == inSQL ? fLastCursor : fCursors.find(inSQL);
    if (it == fCursors.end()) {
        // One cursor a table; a walk over many tables starts them again.
        if (fCursors.size() >= 32) {
            for (auto& [sql, cursor] : fCursors)
                sqlite3_finalize(cursor.fStmt);
            fCursors.clear();
            fLastCursor = fCursors.end();
        }
        sqlite3_stmt* stmt = nullptr;
        const int rc =
            sqlite3_prepare_v3(fDB, inSQL.c_str(), int(inSQL.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            outError = ThrowSQLite(fDB, rc);
            return nullptr;
        }
        it = fCursors.emplace(inSQL, Cursor{stmt, -1}).first;
    }
    outUsed = true;
    fLastCursor = it;
    Cursor& cursor = it->second;
    // A few rows ahead (records left out of the walk) are stepped over;
    // anything else is searched for.
    constexpr int64_t kStepAhead = 8;
    int rc = SQLITE_ROW;
    if (cursor.fRow >= 0 && inRowID >= cursor.fRow && inRowID - cursor.fRow <= kStepAhead) {
        while (cursor.fRow < inRowID && (rc = sqlite3_step(cursor.fStmt)) == SQLITE_ROW)
            cursor.fRow = sqlite3_column_int64(cursor.fStmt, 0);
    } else {
        sqlite3_reset(cursor.fStmt);
        sqlite3_bind_int64(cursor.fStmt, 1, inRowID);
        rc = sqlite3_step(cursor.fStmt);
        if (rc == SQLITE_ROW)
            cursor.fRow = sqlite3_column_int64(cursor.fStmt, 0);
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(cursor.fStmt);
        cursor.fRow = -1;
        if (rc != SQLITE_DONE)
            outError = ThrowSQLite(fDB, rc);
        return nullptr;
    }
    return cursor.fRow == inRowID ? cursor.fStmt : nullptr;
}

VError Connection::_EndSnapshot()
{
    // The cursors read the snapshot: they stop with it.
    for (auto& [sql, cursor] : fCursors) {
        if (cursor.fRow >= 0)
            sqlite3_reset(cursor.fStmt);
        cursor.fRow = -1;
    }
    if (!fSnapshotOpen)
        return VE_OK;
    if (sqlite3_get_autocommit(fDB) == 0) {
        // Statements still stepping keep their own read until they end: a
        // commit of a transaction that wrote nothing succeeds beside them.
        const int rc = sqlite3_exec(fDB, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && sqlite3_get_autocommit(fDB) == 0)
            return ThrowSQLite(fDB, rc);
    }
    fSnapshotOpen = false;
    return VE_OK;
}

VError Connection::ThrowLast(int inRC) const { return ThrowSQLite(fDB, inRC); }

VValueSingle* NewValueForType(int16_t inType)
{
    switch (inType) {
        case DB8Z_Bool: return new VBoolean(false);
        case DB8Z_Byte: return new VByte(0);
        case DB8Z_Word: return new VWord(0);
        case DB8Z_Long: case DB8Z_SubTableKey: return new VLong(0);
        case DB8Z_SubTable: return new CDB8ZSubTable();
        case DB8Z_Long8: return new VLong8(0);
        case DB8Z_Real: return new VReal(0);
        case DB8Z_Float: return new VFloat(0);
        case DB8Z_Time: return new VTime();
        case DB8Z_Duration: return new VDuration();
        case DB8Z_String: case DB8Z_Text: return new VString();
        case DB8Z_Image: return new VPicture();
        case DB8Z_Blob: return new VBlobWithPtr();
        case DB8Z_Object: return new VJSONObjectValue();
        default: return nullptr;
    }
}

VError MakeCell(int16_t inType, const VValueSingle* inValue, bool inInPlace, Cell& outCell)
{
    outCell.fKind = Cell::kNull;
    outCell.fInPlace = nullptr;
    outCell.fSize = 0;
    if (inValue == nullptr || inValue->IsNull())
        return VE_OK;
    switch (inType) {
        case DB8Z_Bool:
            outCell.fKind = Cell::kInt;
            outCell.fInt = inValue->GetBoolean() ? 1 : 0;
            break;
        case DB8Z_Byte: case DB8Z_Word: case DB8Z_Long: case DB8Z_Long8: case DB8Z_SubTable:
        case DB8Z_SubTableKey:
            outCell.fKind = Cell::kInt;
            outCell.fInt = inValue->GetLong8();
            break;
        case DB8Z_Real:
        case DB8Z_Float:
            outCell.fKind = Cell::kReal;
            outCell.fReal = inValue->GetReal();
            break;
        case DB8Z_Time: {
            VTime t;
            inValue->GetTime(t);
            outCell.fKind = Cell::kInt;
            outCell.fInt = t.GetStamp();
            break;
        }
        case DB8Z_Duration: {
            VDuration d;
            inValue->GetDuration(d);
            outCell.fKind = Cell::kInt;
            outCell.fInt = d.ConvertToMilliseconds();
            break;
        }
        case DB8Z_String: case DB8Z_Text: {
            outCell.fKind = Cell::kText16;
            if (inInPlace && inValue->GetValueKind() == VK_STRING) {
                auto& text = static_cast<const VString&>(*inValue);
                outCell.fInPlace = text.GetCPointer();
                outCell.fSize = size_t(text.GetLength()) * 2;
                break;
            }
            VString s;
            inValue->GetString(s);
            outCell.Own(s.GetCPointer(), size_t(s.GetLength()) * 2);
            break;
        }
        case DB8Z_Blob: {
            if (inValue->GetValueKind() != VK_BLOB)
                return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
            auto& blob = static_cast<const VBlob&>(*inValue);
            outCell.fKind = Cell::kBlob;
            outCell.fOwned.resize(blob.GetSize());
            if (!outCell.fOwned.empty() && blob.GetData(outCell.fOwned.data(), outCell.fOwned.size()) != VE_OK)
                return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
            outCell.OwnRead();
            if (outCell.fSize == 0)
                outCell.fKind = Cell::kNull;   // an empty BLOB is stored as null
            break;
        }
        case DB8Z_Image: {
            if (inValue->GetValueKind() != VK_IMAGE)
                return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
            VPtrStream stream;
            if (stream.OpenWriting() != VE_OK || inValue->WriteToStream(&stream) != VE_OK ||
                stream.CloseWriting() != VE_OK)
                return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
            outCell.fKind = stream.GetDataPtr() != nullptr ? Cell::kBlob : Cell::kNull;
            outCell.Own(stream.GetDataPtr(), stream.GetDataSize());
            break;
        }
        case DB8Z_Object: {
            VString s;
            inValue->GetString(s);
            outCell.fKind = Cell::kBlob;
            std::string utf8 = s.ToStdString();
            outCell.Own(utf8.data(), utf8.size());
            break;
        }
        default: return db8z_ThrowError(DB8Z_ERR_INVALID_FIELD_TYPE);
    }
    return VE_OK;
}

namespace {

// Binds a UTF-16 text made only of ASCII characters as UTF-8 (SQLite copies
// it); false, with nothing bound, for any other text.
bool BindASCIIText(sqlite3_stmt* inStmt, int inIndex, const void* inUnits, size_t inBytes, int& outResult)
{
    const auto* units = static_cast<const char16_t*>(inUnits);
    const size_t count = inBytes / 2;
    if (count == 0)
        return false;
    thread_local std::string tBytes;
    tBytes.resize(count);
    char16_t all = 0;
    for (size_t i = 0; i < count; ++i) {
        all |= units[i];
        tBytes[i] = char(units[i]);
    }
    if (all >= 0x80)
        return false;
    outResult = sqlite3_bind_text(inStmt, inIndex, tBytes.data(), int(count), SQLITE_TRANSIENT);
    return true;
}

// The same into the caller's room, bound in place; false, with nothing
// bound or taken, for a text that does not fit or is not plain ASCII.
OVAK_HOT_CODE bool BindASCIITextInRoom(sqlite3_stmt* inStmt, int inIndex, const void* inUnits, size_t inBytes,
                                       TextRoom& ioRoom, int& outResult)
{
    const auto* units = static_cast<const char16_t*>(inUnits);
    const size_t count = inBytes / 2;
    if (count == 0 || count > ioRoom.fLeft)
        return false;
    char* out = ioRoom.fNext;
    char16_t all = 0;
    for (size_t i = 0; i < count; ++i) {
        all |= units[i];
        out[i] = char(units[i]);
    }
    if (all >= 0x80)
        return false;
    outResult = sqlite3_bind_text(inStmt, inIndex, out, int(count), SQLITE_STATIC);
    ioRoom.fNext += count;
    ioRoom.fLeft -= count;
    return true;
}

// Binds UTF-16 units that stay alive until the statement has stepped.
OVAK_HOT_CODE int BindText16(sqlite3_stmt* inStmt, int inIndex, const void* inUnits, size_t inBytes, TextRoom* ioRoom)
{
    // Plain ASCII goes as the UTF-8 it is (SQLite would convert the UTF-16
    // form at each step); other texts are bound in place.
    int rc = SQLITE_OK;
    if (ioRoom != nullptr && BindASCIITextInRoom(inStmt, inIndex, inUnits, inBytes, *ioRoom, rc))
        return rc;
    if (BindASCIIText(inStmt, inIndex, inUnits, inBytes, rc))
        return rc;
    return sqlite3_bind_text16(inStmt, inIndex, inBytes > 0 ? inUnits : "", int(inBytes), SQLITE_STATIC);
}

}   // namespace

VError BindCell(sqlite3_stmt* inStmt, int inIndex, const Cell& inCell, TextRoom* ioRoom)
{
    int rc = SQLITE_OK;
    switch (inCell.fKind) {
        case Cell::kNull:
            rc = sqlite3_bind_null(inStmt, inIndex);
            break;
        case Cell::kInt:
            rc = sqlite3_bind_int64(inStmt, inIndex, inCell.fInt);
            break;
        case Cell::kReal:
            rc = sqlite3_bind_double(inStmt, inIndex, inCell.fReal);
            break;
        case Cell::kText16:
            // Texts in place stay alive until the step, owned ones live in
            // the cell.
            rc = BindText16(inStmt, inIndex, inCell.Data(), inCell.fSize, ioRoom);
            break;
        case Cell::kBlob:
            rc = sqlite3_bind_blob64(inStmt, inIndex, inCell.fSize > 0 ? inCell.Data() : "", inCell.fSize,
                                     SQLITE_TRANSIENT);
            break;
    }
    return rc == SQLITE_OK ? VE_OK : ThrowSQLite(sqlite3_db_handle(inStmt), rc);
}

namespace {

// The values BindFieldValue does not bind itself, and its failures: apart,
// so that the usual kinds pass through a light frame.
[[gnu::noinline]] VError BindOtherFieldValue(sqlite3_stmt* inStmt, int inIndex, int16_t inType,
                                             const VValueSingle* inValue, TextRoom* ioRoom, Cell& ioSpare)
{
    if (VError err = MakeCell(inType, inValue, true, ioSpare); err != VE_OK)
        return err;
    return BindCell(inStmt, inIndex, ioSpare, ioRoom);
}

[[gnu::noinline]] VError ThrowBindFailure(sqlite3_stmt* inStmt, int inResult)
{
    return ThrowSQLite(sqlite3_db_handle(inStmt), inResult);
}

}   // namespace

OVAK_HOT_CODE VError BindFieldValue(sqlite3_stmt* inStmt, int inIndex, int16_t inType, const VValueSingle* inValue,
                                    TextRoom* ioRoom, Cell& ioSpare)
{
    // What MakeCell and BindCell would bind, without the cell for numbers
    // and text values.
    int rc = SQLITE_OK;
    if (inValue == nullptr || inValue->IsNull()) {
        rc = sqlite3_bind_null(inStmt, inIndex);
    } else {
        switch (inType) {
            case DB8Z_Bool:
                rc = sqlite3_bind_int64(inStmt, inIndex, inValue->GetBoolean() ? 1 : 0);
                break;
            case DB8Z_Byte:
            case DB8Z_Word:
            case DB8Z_Long:
            case DB8Z_Long8:
            case DB8Z_SubTable:
            case DB8Z_SubTableKey:
                rc = sqlite3_bind_int64(inStmt, inIndex, inValue->GetLong8());
                break;
            case DB8Z_Real:
            case DB8Z_Float:
                rc = sqlite3_bind_double(inStmt, inIndex, inValue->GetReal());
                break;
            case DB8Z_String:
            case DB8Z_Text:
                if (inValue->GetValueKind() == VK_STRING) {
                    auto& text = static_cast<const VString&>(*inValue);
                    rc = BindText16(inStmt, inIndex, text.GetCPointer(), size_t(text.GetLength()) * 2, ioRoom);
                    break;
                }
                [[fallthrough]];
            default:
                return BindOtherFieldValue(inStmt, inIndex, inType, inValue, ioRoom, ioSpare);
        }
    }
    return rc == SQLITE_OK ? VE_OK : ThrowBindFailure(inStmt, rc);
}

VError BindValue(sqlite3_stmt* inStmt, int inIndex, int16_t inType, const VValueSingle* inValue, bool inInPlace)
{
    Cell cell;
    if (VError err = MakeCell(inType, inValue, inInPlace, cell); err != VE_OK)
        return err;
    if (cell.fKind == Cell::kText16 && cell.OwnsData()) {
        // The cell ends here: the text is copied by SQLite.
        int rc = SQLITE_OK;
        if (BindASCIIText(inStmt, inIndex, cell.Data(), cell.fSize, rc))
            return rc == SQLITE_OK ? VE_OK : ThrowSQLite(sqlite3_db_handle(inStmt), rc);
        rc = sqlite3_bind_text16(inStmt, inIndex, cell.fSize > 0 ? cell.Data() : "", int(cell.fSize), SQLITE_TRANSIENT);
        return rc == SQLITE_OK ? VE_OK : ThrowSQLite(sqlite3_db_handle(inStmt), rc);
    }
    return BindCell(inStmt, inIndex, cell);
}

VError ReadValue(sqlite3_stmt* inStmt, int inColumn, int16_t inType, VValueSingle& outValue)
{
    if (sqlite3_column_type(inStmt, inColumn) == SQLITE_NULL) {
        outValue.Clear();
        outValue.SetNull(true);
        return VE_OK;
    }
    outValue.SetNull(false);
    switch (inType) {
        case DB8Z_Bool: case DB8Z_Byte: case DB8Z_Word: case DB8Z_Long: case DB8Z_Long8: case DB8Z_SubTable:
        case DB8Z_SubTableKey: case DB8Z_Duration:
            outValue.FromLong8(sqlite3_column_int64(inStmt, inColumn));
            return VE_OK;
        case DB8Z_Real: case DB8Z_Float:
            outValue.FromReal(sqlite3_column_double(inStmt, inColumn));
            return VE_OK;
        case DB8Z_Time:
            static_cast<VTime&>(outValue).FromStamp(sqlite3_column_int64(inStmt, inColumn));
            return VE_OK;
        case DB8Z_String: case DB8Z_Text: {
            // The file keeps text as UTF-8: ASCII text is widened from it,
            // other text goes through SQLite's own UTF-16 form.
            const auto* ascii = sqlite3_column_text(inStmt, inColumn);
            const int count = sqlite3_column_bytes(inStmt, inColumn);
            if (ascii != nullptr) {
                uint8_t any = 0;
                for (int i = 0; i < count; ++i)
                    any |= ascii[i];
                if (any < 0x80) {
                    auto& text = static_cast<VString&>(outValue);
                    UniChar* units = count > 0 ? text.GetCPointerForWrite(VIndex(count)) : nullptr;
                    if (count > 0 && units == nullptr)
                        return vThrowError(VE_MEMORY_FULL);
                    for (int i = 0; i < count; ++i)
                        units[i] = UniChar(ascii[i]);
                    (void)text.Validate(VIndex(count));
                    return VE_OK;
                }
            }
            auto p = static_cast<const UniChar*>(sqlite3_column_text16(inStmt, inColumn));
            int bytes = sqlite3_column_bytes16(inStmt, inColumn);
            static_cast<VString&>(outValue).FromUniString(p, VIndex(bytes / 2));
            return VE_OK;
        }
        case DB8Z_Blob: {
            const void* p = sqlite3_column_blob(inStmt, inColumn);
            int n = sqlite3_column_bytes(inStmt, inColumn);
            auto& blob = static_cast<VBlob&>(outValue);
            if (blob.SetSize(0) != VE_OK || (n > 0 && blob.PutData(p, VSize(n), 0) != VE_OK))
                return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
            return VE_OK;
        }
        case DB8Z_Image: {
            const void* p = sqlite3_column_blob(inStmt, inColumn);
            int n = sqlite3_column_bytes(inStmt, inColumn);
            VConstPtrStream stream(p, VSize(n));
            if (stream.OpenReading() != VE_OK || outValue.ReadFromStream(&stream) != VE_OK) {
                (void)stream.CloseReading();
                outValue.SetNull(true);
                return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
            }
            (void)stream.CloseReading();
            return VE_OK;
        }
        case DB8Z_Object: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(inStmt, inColumn));
            int n = sqlite3_column_bytes(inStmt, inColumn);
            VString s;
            s.FromUTF8(p, VSize(n));
            outValue.FromString(s);
            return VE_OK;
        }
        default: return db8z_ThrowError(DB8Z_ERR_INVALID_FIELD_TYPE);
    }
}

std::string ColumnDecl(const CDB8ZField& inField)
{
    std::string decl = inField._GetColumn();
    switch (inField.GetTyp()) {
        case DB8Z_Real: case DB8Z_Float: decl += " REAL"; break;
        case DB8Z_String: case DB8Z_Text: decl += " TEXT COLLATE DB8Z"; break;
        case DB8Z_Image: case DB8Z_Blob: case DB8Z_Object: decl += " BLOB"; break;
        default: decl += " INTEGER"; break;
    }
    // Not-null is checked by the record on saving, so that a field can be
    // added to a table that already holds records.
    return decl;
}

}  // namespace ovak::db8z
