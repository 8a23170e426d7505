// The manager, bases and base contexts of the engine: structure files (the
// catalog kept as a structure-definition bag in a SQLite file), data files
// (one real SQLite table per engine table, one index per engine index),
// nested transactions as savepoints, and the in-memory record locks.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <sys/stat.h>

#include <climits>

#include "platform/core/VError.h"
#include "platform/core/VHotCode.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VStream.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/engine/DB8ZDataStore.h"
#include "platform/engine/DB8ZTriggers.h"
#include "platform/engine/DB8ZFileIO.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/engine/DB8ZRemote.h"
#include "platform/engine/detail/DB8ZJournalFile.h"
#include "platform/engine/detail/DB8ZSql.h"
#include "platform/network/VWorkerPool.h"

namespace ovak {

using db8z::Connection;
using db8z::FileExists;
using db8z::QuoteIdent;

namespace {

using Key = StPackedDictionaryKey;
const Key kBase("base"), kTable("table"), kField("field"), kIndex("index"), kRelation("relation");
const Key kName("name"), kId("id"), kUuid("uuid"), kType("type"), kLimiting("limiting_length"), kUnique("unique"),
    kNotNull("not_null"), kAutoSeq("autosequence"), kUniqueKeys("unique_keys"), kKind("kind"), kFieldRef("field_ref"),
    kTableName("table_name"), kRelatedField("related_field"), kNameNto1("name_Nto1"), kName1toN("name_1toN"),
    kAutoNto1("auto_load_Nto1"), kAuto1toN("auto_load_1toN"), kBaseExtra("base_extra"), kTableExtra("table_extra"),
    kFieldExtra("field_extra"), kRelationExtra("relation_extra"), kPrimaryKey("primary_key"), kFieldName("field_name"),
    kFieldUuid("field_uuid"), kPreventJournaling("prevent_journaling"), kKeepSyncInfo("keep_record_sync_info"),
    kSQLSchemaID("sql_schema_id"), kProvisional("provisional");

VString UUIDText(const VUUID& inUUID)
{
    VString s;
    inUUID.GetString(s);
    return s;
}

VUUID UUIDFromBag(const VValueBag& inBag)
{
    VUUID id;
    VString s;
    if (inBag.GetString(kUuid, s))
        (void)id.FromHexString(s);
    if (id.IsNullUUID())
        id.Regenerate();
    return id;
}

bool GetBoolAttr(const VValueBag& inBag, const Key& inKey)
{
    bool b = false;
    return inBag.GetBool(inKey, b) && b;
}

// A field's definition from its element of a structure definition.
DB8ZFieldDef FieldDefFromBag(const VValueBag& inField)
{
    DB8ZFieldDef def;
    int32_t type = 0;
    (void)inField.GetString(kName, def.fName);
    (void)inField.GetLong(kType, type);
    def.fType = int16_t(type);
    (void)inField.GetLong(kLimiting, def.fLimitingLength);
    def.fUnique = GetBoolAttr(inField, kUnique);
    def.fNotNull = GetBoolAttr(inField, kNotNull);
    def.fAutoSequence = GetBoolAttr(inField, kAutoSeq);
    def.fUUID = UUIDFromBag(inField);
    return def;
}

VError ReadInfo(Connection& inConn, const char* inKey, std::string& outText, int64_t* outInt = nullptr)
{
    VError err;
    sqlite3_stmt* st = inConn.Prepare("SELECT value FROM db8z_info WHERE key=?", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, inKey, -1, SQLITE_STATIC);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        if (outInt != nullptr)
            *outInt = sqlite3_column_int64(st, 0);
        const void* p = sqlite3_column_blob(st, 0);
        outText.assign(static_cast<const char*>(p ? p : ""), size_t(sqlite3_column_bytes(st, 0)));
        sqlite3_reset(st);
        return VE_OK;
    }
    sqlite3_reset(st);
    if (rc == SQLITE_DONE)
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
    return inConn.ThrowLast(rc);
}

VError WriteInfo(Connection& inConn, const char* inKey, const void* inData, size_t inSize, bool inAsText)
{
    VError err;
    sqlite3_stmt* st = inConn.Prepare("INSERT OR REPLACE INTO db8z_info(key, value) VALUES(?, ?)", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, inKey, -1, SQLITE_STATIC);
    if (inAsText)
        sqlite3_bind_text(st, 2, static_cast<const char*>(inData), int(inSize), SQLITE_TRANSIENT);
    else
        sqlite3_bind_blob64(st, 2, inData, inSize, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : inConn.ThrowLast(rc);
}

// Writes the value of a key that is there already most of the time (the
// catalog, at each change of the structure): an update in place changes the
// row's page alone, where INSERT OR REPLACE also moves the key's entry in the
// index, one page more for each commit to log, sync and checkpoint. A key
// not there yet is inserted.
VError UpdateInfo(Connection& inConn, const char* inKey, const void* inData, size_t inSize)
{
    VError err;
    sqlite3_stmt* st = inConn.Prepare("UPDATE db8z_info SET value = ? WHERE key = ?", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_blob64(st, 1, inData, inSize, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, inKey, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        return inConn.ThrowLast(rc);
    if (sqlite3_changes(inConn.Get()) > 0)
        return VE_OK;
    return WriteInfo(inConn, inKey, inData, inSize, false);
}

VError WriteInfoInt(Connection& inConn, const char* inKey, int64_t inValue)
{
    VError err;
    sqlite3_stmt* st = inConn.Prepare("INSERT OR REPLACE INTO db8z_info(key, value) VALUES(?, ?)", err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, inKey, -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, inValue);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : inConn.ThrowLast(rc);
}

// Runs the steps inside one savepoint of the connection: one commit, so one
// sync of the file at its end, for all of them, and nothing of them kept
// when one fails.
template <class Steps>
VError InOneTransaction(Connection& inConn, const char* inName, Steps&& inSteps)
{
    const std::string name(inName);
    VError err = inConn.Exec("SAVEPOINT " + name);
    if (err != VE_OK)
        return err;
    err = inSteps();
    if (err == VE_OK && (err = inConn.Exec("RELEASE " + name)) == VE_OK)
        return VE_OK;
    // The error of the step stays the one reported.
    (void)sqlite3_exec(inConn.Get(), ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
    return err;
}

// The tables every new structure file, and every new data file, starts
// with (a new file begins as the blank file they make: Connection::Create).
const std::string kInfoTable = "CREATE TABLE IF NOT EXISTS db8z_info(key TEXT PRIMARY KEY, value)";
// Each table's definition beside its data (CDB8ZBase::_SyncDataFile).
const std::string kTablesTable =
    "CREATE TABLE IF NOT EXISTS db8z_tables(name TEXT PRIMARY KEY COLLATE NOCASE, uuid TEXT, definition BLOB)";
const std::vector<std::string> kBlankStructure{kInfoTable};
const std::vector<std::string> kBlankData{
    kInfoTable, "CREATE TABLE IF NOT EXISTS db8z_sequence(table_uuid TEXT PRIMARY KEY, next INTEGER)", kTablesTable};

// Inside the transaction that makes the file (InOneTransaction), which
// keeps nothing of it when a step fails: its blank tables (unless it began
// as their blank copy), then its identity.
VError WriteIdentity(Connection& inConn, const std::vector<std::string>& inBlank, const char* inKind,
                     const VUUID& inUUID)
{
    std::string uuid = UUIDText(inUUID).ToStdString();
    VError err = VE_OK;
    for (size_t i = 0; i < inBlank.size() && err == VE_OK && !inConn.BegunAsBlankCopy(); ++i)
        err = inConn.Exec(inBlank[i]);
    if (err == VE_OK)
        err = WriteInfo(inConn, "kind", inKind, std::strlen(inKind), true);
    if (err == VE_OK)
        err = WriteInfo(inConn, "uuid", uuid.data(), uuid.size(), true);
    if (err == VE_OK)
        err = WriteInfoInt(inConn, "format_version", int64_t(kDB8ZFormatVersion));
    if (err == VE_OK)
        err = WriteInfoInt(inConn, "engine_version", int64_t(kDB8ZEngineVersion));
    return err;
}

bool IsValidName(const VString& inName)
{
    if (inName.GetLength() < 1 || inName.GetLength() > 255)
        return false;
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        if (inName.GetCPointer()[i] < 0x20 || inName.GetCPointer()[i] == 0x7F)
            return false;
    }
    // The prefix of the engine's own tables and columns.
    std::string utf8 = inName.ToStdString();
    if (utf8.size() >= 5) {
        std::string head = utf8.substr(0, 5);
        std::transform(head.begin(), head.end(), head.begin(), ::tolower);
        if (head == "db8z_")
            return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Manager

CDB8ZManager* CDB8ZManager::Get()
{
    static CDB8ZManager* sManager = [] {
        (void)db8z_InstallFileIO();   // the one seam of the engine's file I/O
        return new CDB8ZManager;
    }();
    return sManager;
}

VError CDB8ZManager::IsValidTableName(const VString& inName) const
{
    return IsValidName(inName) ? VE_OK : db8z_ThrowError(DB8Z_ERR_INVALID_NAME, &inName);
}

VError CDB8ZManager::IsValidFieldName(const VString& inName) const
{
    return IsValidName(inName) ? VE_OK : db8z_ThrowError(DB8Z_ERR_INVALID_NAME, &inName);
}

void CDB8ZManager::RegisterCreator(OsType inSignature, Creator inCreator)
{
    std::lock_guard<std::mutex> lock(fMutex);
    if (inCreator == nullptr)
        fCreators.erase(inSignature);
    else
        fCreators[inSignature] = inCreator;
}

CDB8ZManager::Creator CDB8ZManager::GetCreator(OsType inSignature) const
{
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fCreators.find(inSignature);
    return it == fCreators.end() ? nullptr : it->second;
}

void CDB8ZManager::_AddBase(CDB8ZBase* inBase)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fBases.push_back(inBase);
}

void CDB8ZManager::_RemoveBase(CDB8ZBase* inBase)
{
    std::lock_guard<std::mutex> lock(fMutex);
    fBases.erase(std::remove(fBases.begin(), fBases.end(), inBase), fBases.end());
}

VString CDB8ZManager::RunTest(const VString& inCheck)
{
    const bool quick = inCheck.IsEmpty() || inCheck.EqualToString(VString("quick"), true);
    if (!quick && !inCheck.EqualToString(VString("integrity"), true)) {
        (void)db8z_ThrowError(DB8Z_ERR_INVALID_NAME, &inCheck);
        return VString();
    }
    std::vector<VRefPtr<CDB8ZBase>> bases;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        for (CDB8ZBase* b : fBases)
            bases.emplace_back(b);
    }
    const VString ok("ok");
    for (const VRefPtr<CDB8ZBase>& b : bases) {
        const VString answer = b->CheckDataFile(!quick);
        if (!answer.EqualToStringRaw(ok))
            return answer;
    }
    return ok;
}

int32_t CDB8ZManager::TestCache(int32_t inFigure) const
{
    uint64_t bytes = 0;
    switch (inFigure) {
        case 0:
            bytes = GetCacheSize();
            break;
        case 1:
            bytes = GetCacheSetting();
            break;
        case 2:
            bytes = GetCacheReserve();
            break;
        default:
            return -1;
    }
    return int32_t(std::min<uint64_t>(bytes / 1024, INT32_MAX));
}

VJSONObject* CDB8ZManager::RetainObjectsDescription() const
{
    VRefPtr<VJSONArray> bases = AdoptRef(new VJSONArray());
    {
        std::lock_guard<std::mutex> lock(fMutex);
        for (CDB8ZBase* b : fBases) {
            VRefPtr<VJSONObject> one = AdoptRef(new VJSONObject());
            VString data;
            data.FromStdString(b->_GetDataPath());
            (void)one->SetPropertyAsString(VString("structure"), b->GetStructurePath());
            (void)one->SetPropertyAsString(VString("data"), data);
            (void)one->SetProperty(VString("tables"), VJSONValue(double(b->CountTables())));
            (void)one->SetProperty(VString("contexts"), VJSONValue(double(b->CountOpenContexts())));
            (void)bases->Push(VJSONValue(one.Get()));
        }
    }
    auto* description = new VJSONObject();
    (void)description->SetProperty(VString("bases"), VJSONValue(bases.Get()));
    return description;
}

VString CDB8ZBase::CheckDataFile(bool inFull)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::string answer = "ok";
    Connection* data = _GetDataConnection();
    if (data == nullptr)
        return VString("ok");
    const char* check = inFull ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(data->Get(), check, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0) != nullptr)
        answer = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
        answer = sqlite3_errmsg(data->Get());
    sqlite3_finalize(st);
    VString text;
    text.FromStdString(answer);
    return text;
}

void CDB8ZManager::FlushAll(bool inWait)
{
    std::vector<VRefPtr<CDB8ZBase>> bases;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        for (CDB8ZBase* b : fBases)
            bases.emplace_back(b);
    }
    // A flush the caller does not wait for runs on the application's shared
    // worker pool; without one, or when the pool takes no more work, here.
    if (!inWait) {
        IDB8Z_ApplicationIntf* app = DB8ZGetApplicationIntf();
        VWorkerPool* pool = app != nullptr ? app->GetSharedWorkerPool() : nullptr;
        if (pool != nullptr && pool->Submit([bases]() {
                for (const VRefPtr<CDB8ZBase>& b : bases)
                    b->Flush(false);
            }))
            return;
    }
    for (auto& b : bases)
        b->Flush(inWait);
}

uint64_t CDB8ZManager::GetCacheSize() { return db8z::Connection::GetOpenCacheBudget(); }

namespace {
std::atomic<uint64_t> sCacheReserve{0};
}   // namespace

void CDB8ZManager::SetCacheSetting(uint64_t inSize, uint64_t inReserve)
{
    db8z::Connection::SetNextCacheSize(inSize);
    sCacheReserve.store(inReserve);
}

uint64_t CDB8ZManager::GetCacheSetting() { return db8z::Connection::GetNextCacheSize(); }

uint64_t CDB8ZManager::GetCacheReserve() { return sCacheReserve.load(); }

CDB8ZBase* CDB8ZManager::CreateBase(const VString& inStructurePath, const VValueBag* inDefinition, VError& outError)
{
    std::string path = inStructurePath.ToStdString();
    if (FileExists(path)) {
        outError = db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &inStructurePath);
        return nullptr;
    }
    VRefPtr<CDB8ZBase> base(new CDB8ZBase, false);
    base->fStructurePath = inStructurePath;
    base->fStructConn = Connection::Create(path, outError, false, &kBlankStructure);
    if (!base->fStructConn)
        return nullptr;
    if (inDefinition != nullptr) {
        VString s;
        if (inDefinition->GetString(kUuid, s))
            (void)base->fUUID.FromHexString(s);
    }
    if (base->fUUID.IsNullUUID())
        base->fUUID.Regenerate();
    // The new file's identity and catalog go in one commit.
    outError = InOneTransaction(*base->fStructConn, "db8z_create", [&] {
        VError made = WriteIdentity(*base->fStructConn, kBlankStructure, "structure", base->fUUID);
        if (made == VE_OK && inDefinition != nullptr)
            made = base->_LoadTablesFromDefinition(*inDefinition, false);
        if (made == VE_OK)
            made = base->_SaveStructure();
        return made;
    });
    if (outError == VE_OK)
        outError = base->fStructConn->FinishCreation();
    if (outError != VE_OK) {
        // Leave no half-made structure file behind.
        base->fStructConn.reset();
        std::remove(path.c_str());
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        return nullptr;
    }
    _AddBase(base.Get());
    CDB8ZBase* result = base.Get();
    result->Retain();
    return result;
}

CDB8ZBase* CDB8ZManager::OpenBase(const VString& inStructurePath, uint32_t inOptions, bool inReadWrite,
                                  VError& outError)
{
    std::string path = inStructurePath.ToStdString();
    if (!FileExists(path)) {
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND, &inStructurePath);
        return nullptr;
    }
    VRefPtr<CDB8ZBase> base(new CDB8ZBase, false);
    base->fStructurePath = inStructurePath;
    base->fOptions = inOptions;
    base->fReadWrite = inReadWrite;
    base->fStructConn = Connection::Open(path, inReadWrite, false, outError);
    if (!base->fStructConn)
        return nullptr;
    std::string kind, uuid, catalog;
    int64_t version = 0;
    outError = ReadInfo(*base->fStructConn, "kind", kind);
    if (outError == VE_OK && kind != "structure")
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &inStructurePath);
    if (outError == VE_OK)
        outError = ReadInfo(*base->fStructConn, "uuid", uuid);
    if (outError == VE_OK)
        outError = ReadInfo(*base->fStructConn, "format_version", kind, &version);
    if (outError == VE_OK && uint64_t(version) > kDB8ZFormatVersion)
        outError = db8z_ThrowError(DB8Z_ERR_DATA_TOO_RECENT, &inStructurePath);
    if (outError == VE_OK)
        outError = ReadInfo(*base->fStructConn, "catalog", catalog);
    if (outError != VE_OK)
        return nullptr;
    (void)base->fUUID.FromHexString(VString(uuid));
    base->fFormatVersion = uint64_t(version);
    VValueBag def;
    VConstPtrStream stream(catalog.data(), catalog.size());
    VError rerr = stream.OpenReading();
    if (rerr == VE_OK)
        rerr = def.ReadFromStream(&stream);
    (void)stream.CloseReading();
    if (rerr != VE_OK) {
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &inStructurePath);
        return nullptr;
    }
    outError = base->_LoadTablesFromDefinition(def, false);
    if (outError != VE_OK)
        return nullptr;
    _AddBase(base.Get());
    CDB8ZBase* result = base.Get();
    result->Retain();
    return result;
}

VError CDB8ZManager::GetFileInformation(const VString& inPath, VUUID& outUUID, uint64_t& outFormatVersion,
                                        VValueBag* outDescription)
{
    std::string path = inPath.ToStdString();
    if (!FileExists(path))
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND, &inPath);
    VError err;
    auto conn = Connection::Open(path, false, false, err);
    if (!conn)
        return err;
    std::string kind, uuid, dummy, structUUID;
    int64_t version = 0;
    err = ReadInfo(*conn, "kind", kind);
    if (err == VE_OK)
        err = ReadInfo(*conn, "uuid", uuid);
    if (err == VE_OK)
        err = ReadInfo(*conn, "format_version", dummy, &version);
    if (err != VE_OK)
        return err;
    (void)outUUID.FromHexString(VString(uuid));
    outFormatVersion = uint64_t(version);
    if (outDescription != nullptr) {
        // What this call may not find is left out, and its errors with it.
        StErrorDrop dropped;
        (void)outDescription->SetString(kKind, VString(kind));
        // The engine version that wrote the file, not the running one's.
        int64_t engine = 0;
        if (ReadInfo(*conn, "engine_version", dummy, &engine) == VE_OK)
            (void)outDescription->SetLong8(Key("engine_version"), engine);
        if (kind == "data" && ReadInfo(*conn, "structure_uuid", structUUID) == VE_OK)
            (void)outDescription->SetString(Key("structure_uuid"), VString(structUUID));
        // A structure's own properties, as its catalog keeps them.
        std::string catalog;
        if (kind == "structure" && ReadInfo(*conn, "catalog", catalog) == VE_OK) {
            VValueBag def;
            VConstPtrStream stream(catalog.data(), catalog.size());
            bool read = stream.OpenReading() == VE_OK && def.ReadFromStream(&stream) == VE_OK;
            (void)stream.CloseReading();
            if (VValueBag* extra = read ? def.GetUniqueElement(kBaseExtra) : nullptr)
                (void)outDescription->AddElement(kBaseExtra, extra);
        }
    }
    return VE_OK;
}

// ---------------------------------------------------------------------------
// Base: structure

CDB8ZBase::CDB8ZBase() = default;

CDB8ZBase::~CDB8ZBase()
{
    Close();
    db8z_ForgetTriggerManager(this);
    db8z_ForgetDataStores(this);
    for (auto& t : fTables) {
        if (t)
            t->_Detach();
    }
}

void CDB8ZBase::Close()
{
    CDB8ZManager::Get()->_RemoveBase(this);
    fRemoteClosed = true;
    db8z_ForgetNetworkLink(this);
    {
        // The context that stands for other clients' lock holders keeps
        // the base alive: it goes first.
        std::lock_guard<std::mutex> lock(fHolderMutex);
        fRemoteHolder = nullptr;
    }
    // The two files are closed at once: the structure file's on a helper
    // thread while this one checkpoints and closes the data file's. SQLite
    // lets two connections work at once from two threads (each is opened
    // without its own mutex, so each is used by one thread at a time): the
    // base gives the structure file's connection to the helper, which
    // checkpoints it (a sync of the file) and closes it (its log and shared
    // memory taken away, the slow part of a close beside the syncs), while
    // this thread does the same for the data file. What the helper frees
    // goes back to the allocator's arena of this thread, which made it (the
    // blocks its own cache kept go back when it ends, before the join).
    std::thread alongside;
    std::unique_ptr<Connection> structure;
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        if (fStructConn && fDataConn)
            structure = std::move(fStructConn);
    }
    if (structure) {
        Connection* conn = structure.release();
        try {
            alongside = std::thread([conn] {
                (void)sqlite3_wal_checkpoint_v2(conn->Get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                delete conn;
            });
        } catch (...) {
            // No thread to be had: each file at its own close.
            structure.reset(conn);
        }
    }
    CloseDataFile();
    if (alongside.joinable())
        alongside.join();
    structure.reset();
    fStructConn.reset();
}

int16_t CDB8ZBase::CountTables() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return int16_t(fTables.size());
}

CDB8ZTable* CDB8ZBase::RetainTable(int16_t inNumber) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inNumber < 1 || size_t(inNumber) > fTables.size())
        return nullptr;
    return RetainRefCountable(fTables[size_t(inNumber) - 1].Get());
}

CDB8ZTable* CDB8ZBase::RetainTableByUUID(const VUUID& inUUID) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    for (auto& t : fTables) {
        if (t && t->GetUUID().CompareToSameKind(inUUID) == CR_EQUAL)
            return RetainRefCountable(t.Get());
    }
    return nullptr;
}

CDB8ZTable* CDB8ZBase::RetainTableByName(const VString& inName) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    for (auto& t : fTables) {
        if (t && t->GetName().EqualToString(inName, false))
            return RetainRefCountable(t.Get());
    }
    return nullptr;
}

CDB8ZField* CDB8ZBase::_FindFieldByUUID(const VUUID& inUUID) const
{
    for (auto& t : fTables) {
        if (!t)
            continue;
        for (int16_t f = 1; f <= t->CountFields(); ++f) {
            CDB8ZField* field = t->GetField(f);
            if (field != nullptr && field->GetUUID().CompareToSameKind(inUUID) == CR_EQUAL)
                return field;
        }
    }
    return nullptr;
}

CDB8ZTable* CDB8ZBase::CreateTable(const VString& inName, const std::vector<DB8ZFieldDef>& inFields,
                                   VError& outError, const VUUID* inUUID)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    outError = CDB8ZManager::Get()->IsValidTableName(inName);
    if (outError != VE_OK)
        return nullptr;
    VRefPtr<CDB8ZTable> existing(RetainTableByName(inName), false);
    if (existing) {
        outError = db8z_ThrowError(DB8Z_ERR_NAME_USED, &inName);
        return nullptr;
    }
    VUUID id;
    if (inUUID != nullptr && !inUUID->IsNullUUID())
        id.FromUUID(*inUUID);
    else
        id.Regenerate();
    VRefPtr<CDB8ZTable> table(new CDB8ZTable(this, int16_t(fTables.size() + 1), inName, id), false);
    for (const DB8ZFieldDef& def : inFields) {
        VRefPtr<CDB8ZField> f(table->AddField(def, outError), false);
        if (!f)
            return nullptr;
    }
    fTables.push_back(table);
    _NextStamp();
    outError = _SaveStructureAndSyncDataFile(IsDataFileOpen());
    if (outError != VE_OK) {
        fTables.pop_back();
        return nullptr;
    }
    return RetainRefCountable(table.Get());
}

VError CDB8ZBase::DropTable(CDB8ZTable* inTable)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inTable == nullptr || inTable->GetOwner() != this)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    int16_t num = inTable->GetNum();
    // Indexes and relations on its fields go with it.
    auto onTable = [inTable](CDB8ZField* f) { return f != nullptr && f->GetOwner() == inTable; };
    fIndexes.erase(std::remove_if(fIndexes.begin(), fIndexes.end(),
                                  [&](const VRefPtr<CDB8ZIndex>& ix) { return onTable(ix->GetField(1)); }),
                   fIndexes.end());
    fRelations.erase(std::remove_if(fRelations.begin(), fRelations.end(),
                                    [&](const VRefPtr<CDB8ZRelation>& r) {
                                        return onTable(r->GetSource()) || onTable(r->GetDestination());
                                    }),
                     fRelations.end());
    fRelationCount.store(fRelations.size(), std::memory_order_release);
    VRefPtr<CDB8ZTable> keep(inTable);
    fTables[size_t(num) - 1] = nullptr;
    _NextStamp();
    VError err = _SaveStructure();
    if (err == VE_OK && _GetDataConnection() != nullptr)
        err = _GetDataConnection()->Exec("DROP TABLE IF EXISTS " + inTable->_GetSQLName());
    if (err == VE_OK && _GetDataConnection() != nullptr) {
        // The data went with the table: nothing is left to take up again.
        sqlite3_stmt* st = _GetDataConnection()->Prepare("DELETE FROM db8z_tables WHERE uuid = ?", err);
        const std::string uuid = UUIDText(inTable->GetUUID()).ToStdString();
        if (st != nullptr) {
            sqlite3_bind_text(st, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                err = _GetDataConnection()->ThrowLast(rc);
        }
    }
    inTable->_Detach();
    return err;
}

CDB8ZIndex* CDB8ZBase::CreateIndex(const std::vector<CDB8ZField*>& inFields, bool inUnique, const VString& inName,
                                   VError& outError, const VUUID* inUUID)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inFields.empty() || inFields[0] == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
        return nullptr;
    }
    for (CDB8ZField* f : inFields) {
        if (f == nullptr || f->GetOwner() != inFields[0]->GetOwner() || f->GetOwner()->GetOwner() != this ||
            !f->IsIndexable()) {
            outError = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
            return nullptr;
        }
    }
    VRefPtr<CDB8ZIndex> ix(new CDB8ZIndex, false);
    if (inUUID != nullptr && !inUUID->IsNullUUID())
        ix->fUUID.FromUUID(*inUUID);
    else
        ix->fUUID.Regenerate();
    ix->fName = inName;
    ix->fUnique = inUnique;
    for (CDB8ZField* f : inFields)
        ix->fFields.emplace_back(f);
    fIndexes.push_back(ix);
    _NextStamp();
    outError = _SaveStructureAndSyncDataFile(IsDataFileOpen());
    if (outError != VE_OK) {
        fIndexes.pop_back();
        if (_GetDataConnection() != nullptr)
            (void)_GetDataConnection()->Exec("DROP INDEX IF EXISTS " + ix->_GetSQLName());
        (void)_SaveStructure();
        return nullptr;
    }
    return RetainRefCountable(ix.Get());
}

VError CDB8ZBase::DropIndex(CDB8ZIndex* inIndex)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    auto it = std::find_if(fIndexes.begin(), fIndexes.end(),
                           [inIndex](const VRefPtr<CDB8ZIndex>& x) { return x.Get() == inIndex; });
    if (it == fIndexes.end())
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    VRefPtr<CDB8ZIndex> keep(*it);
    fIndexes.erase(it);
    _NextStamp();
    VError err = _SaveStructure();
    if (err == VE_OK && _GetDataConnection() != nullptr)
        err = _GetDataConnection()->Exec("DROP INDEX IF EXISTS " + keep->_GetSQLName());
    return err;
}

VError CDB8ZTable::SetProvisional(bool inProvisional)
{
    if (fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    if (fProvisional == inProvisional)
        return VE_OK;
    fProvisional = inProvisional;
    fBase->_NextStamp();
    return fBase->_SaveStructureAndSyncDataFile(fBase->IsDataFileOpen() && fBase->IsDataReadWrite());
}

VError CDB8ZTable::PauseIndexes()
{
    if (fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    fIndexesPaused = true;
    if (!fBase->IsDataFileOpen())
        return VE_OK;
    VError err = VE_OK;
    for (int32_t n = 1; n <= fBase->CountIndexes() && err == VE_OK; ++n) {
        VRefPtr<CDB8ZIndex> ix(fBase->RetainNthIndex(n), false);
        if (!ix || ix->IsUnique() || ix->GetTable() != this)
            continue;
        Connection* data = fBase->_GetDataConnection();
        err = data != nullptr ? data->Exec("DROP INDEX IF EXISTS " + ix->_GetSQLName()) : vGetLastError();
    }
    return err;
}

VError CDB8ZTable::ResumeIndexes()
{
    if (fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    if (!fIndexesPaused)
        return VE_OK;
    fIndexesPaused = false;
    return fBase->IsDataFileOpen() ? fBase->_SyncDataFile() : VE_OK;
}

int32_t CDB8ZBase::CountIndexes() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return int32_t(fIndexes.size());
}

CDB8ZIndex* CDB8ZBase::RetainNthIndex(int32_t inN) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inN < 1 || size_t(inN) > fIndexes.size())
        return nullptr;
    return RetainRefCountable(fIndexes[size_t(inN) - 1].Get());
}

CDB8ZRelation* CDB8ZBase::CreateRelation(CDB8ZField* inSource, CDB8ZField* inDestination, const VString& inNameNto1,
                                         const VString& inName1toN, VError& outError, const VUUID* inUUID)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inSource == nullptr || inDestination == nullptr || inSource->GetOwner()->GetOwner() != this ||
        inDestination->GetOwner()->GetOwner() != this) {
        outError = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
        return nullptr;
    }
    VRefPtr<CDB8ZRelation> rel(new CDB8ZRelation, false);
    if (inUUID != nullptr && !inUUID->IsNullUUID())
        rel->fUUID.FromUUID(*inUUID);
    else
        rel->fUUID.Regenerate();
    rel->fSource = inSource;
    rel->fDestination = inDestination;
    rel->fNameNto1 = inNameNto1;
    rel->fName1toN = inName1toN;
    fRelations.push_back(rel);
    fRelationCount.store(fRelations.size(), std::memory_order_release);
    _NextStamp();
    outError = _SaveStructure();
    if (outError != VE_OK) {
        fRelations.pop_back();
        fRelationCount.store(fRelations.size(), std::memory_order_release);
        return nullptr;
    }
    return RetainRefCountable(rel.Get());
}

int32_t CDB8ZBase::CountRelations() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return int32_t(fRelations.size());
}

CDB8ZRelation* CDB8ZBase::RetainNthRelation(int32_t inN) const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inN < 1 || size_t(inN) > fRelations.size())
        return nullptr;
    return RetainRefCountable(fRelations[size_t(inN) - 1].Get());
}

VValueBag* CDB8ZBase::RetainExtraProperties() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    return fExtra ? fExtra->Clone() : nullptr;
}

VError CDB8ZBase::SetExtraProperties(const VValueBag* inBag)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    fExtra = inBag != nullptr ? VRefPtr<VValueBag>(inBag->Clone(), false) : nullptr;
    _NextStamp();
    return _SaveStructure();
}

namespace {

void AddFieldRef(VValueBag& ioParent, const Key& inKey, CDB8ZField* inField)
{
    VRefPtr<VValueBag> ref(new VValueBag, false);
    (void)ref->SetString(kUuid, UUIDText(inField->GetUUID()));
    (void)ref->SetString(kName, inField->GetName());
    (void)ref->SetString(kTableName, inField->GetOwner()->GetName());
    (void)ioParent.AddElement(inKey, ref.Get());
}

void AddExtra(VValueBag& ioParent, const Key& inKey, const VValueBag* inExtra)
{
    if (inExtra == nullptr)
        return;
    VRefPtr<VValueBag> copy(inExtra->Clone(), false);
    (void)ioParent.AddElement(inKey, copy.Get());
}

}  // namespace

// One table's element of the structure definition: its fields, primary
// key and extra properties.
VValueBag* CDB8ZBase::_RetainTableDefinition(const CDB8ZTable& inTable) const
{
    VRefPtr<VValueBag> tb(new VValueBag, false);
    (void)tb->SetString(kName, inTable.GetName());
    (void)tb->SetLong(kId, inTable.GetNum());
    (void)tb->SetString(kUuid, UUIDText(inTable.GetUUID()));
    for (int16_t n = 1; n <= inTable.CountFields(); ++n) {
        CDB8ZField* f = inTable.GetField(n);
        VRefPtr<VValueBag> fb(new VValueBag, false);
        const DB8ZFieldDef& d = f->_GetDef();
        (void)fb->SetString(kName, d.fName);
        (void)fb->SetLong(kId, n);
        (void)fb->SetString(kUuid, UUIDText(d.fUUID));
        (void)fb->SetLong(kType, d.fType);
        if (d.fLimitingLength != 0)
            (void)fb->SetLong(kLimiting, d.fLimitingLength);
        if (d.fUnique)
            (void)fb->SetBool(kUnique, true);
        if (d.fNotNull)
            (void)fb->SetBool(kNotNull, true);
        if (d.fAutoSequence)
            (void)fb->SetBool(kAutoSeq, true);
        VRefPtr<VValueBag> extra(f->RetainExtraProperties(), false);
        AddExtra(*fb, kFieldExtra, extra.Get());
        (void)tb->AddElement(kField, fb.Get());
    }
    std::vector<VRefPtr<CDB8ZField>> key;
    inTable.GetPrimaryKey(key);
    for (auto& f : key) {
        VRefPtr<VValueBag> pk(new VValueBag, false);
        (void)pk->SetString(kFieldName, f->GetName());
        (void)pk->SetString(kFieldUuid, UUIDText(f->GetUUID()));
        (void)tb->AddElement(kPrimaryKey, pk.Get());
    }
    if (inTable.IsPreventJournaling())
        (void)tb->SetBool(kPreventJournaling, true);
    if (inTable.IsProvisional())
        (void)tb->SetBool(kProvisional, true);
    if (inTable.IsReplicationEnabled())
        (void)tb->SetBool(kKeepSyncInfo, true);
    if (inTable.GetSQLSchemaID() != 1)
        (void)tb->SetLong(kSQLSchemaID, inTable.GetSQLSchemaID());
    VRefPtr<VValueBag> extra(inTable.RetainExtraProperties(), false);
    AddExtra(*tb, kTableExtra, extra.Get());
    return tb.Forget();
}

VValueBag* CDB8ZBase::RetainStructureDefinition() const
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    VValueBag* root = new VValueBag;
    (void)root->SetString(kUuid, UUIDText(fUUID));
    for (auto& t : fTables) {
        if (!t)
            continue;
        VRefPtr<VValueBag> tb(_RetainTableDefinition(*t), false);
        (void)root->AddElement(kTable, tb.Get());
    }
    for (auto& r : fRelations) {
        VRefPtr<VValueBag> rb(new VValueBag, false);
        (void)rb->SetString(kUuid, UUIDText(r->GetUUID()));
        (void)rb->SetString(kNameNto1, r->GetNameNto1());
        (void)rb->SetString(kName1toN, r->GetName1toN());
        (void)rb->SetBool(kAutoNto1, r->IsAutoLoadNto1());
        (void)rb->SetBool(kAuto1toN, r->IsAutoLoad1toN());
        for (int side = 0; side < 2; ++side) {
            VRefPtr<VValueBag> rf(new VValueBag, false);
            (void)rf->SetString(kKind, VString(side == 0 ? "source" : "destination"));
            AddFieldRef(*rf, kFieldRef, side == 0 ? r->GetSource() : r->GetDestination());
            (void)rb->AddElement(kRelatedField, rf.Get());
        }
        VRefPtr<VValueBag> extra(r->RetainExtraProperties(), false);
        AddExtra(*rb, kRelationExtra, extra.Get());
        (void)root->AddElement(kRelation, rb.Get());
    }
    for (auto& ix : fIndexes) {
        VRefPtr<VValueBag> ib(new VValueBag, false);
        (void)ib->SetString(kUuid, UUIDText(ix->GetUUID()));
        (void)ib->SetString(kName, ix->GetName());
        (void)ib->SetBool(kUniqueKeys, ix->IsUnique());
        for (int32_t n = 1; n <= ix->CountFields(); ++n)
            AddFieldRef(*ib, kFieldRef, ix->GetField(n));
        (void)root->AddElement(kIndex, ib.Get());
    }
    AddExtra(*root, kBaseExtra, fExtra.Get());
    return root;
}

VError CDB8ZBase::AddStructureFromDefinition(const VValueBag& inDefinition)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    VError err = _LoadTablesFromDefinition(inDefinition, true);
    if (err == VE_OK)
        err = _SaveStructureAndSyncDataFile(IsDataFileOpen());
    return err;
}

// The tables whose data and definition this data file holds and that the
// structure lacks (by UUID and by name).
VError CDB8ZBase::GetTablesToResurrect(std::vector<VString>& outNames)
{
    outNames.clear();
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (_GetDataConnection() == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VError err;
    // A data file never written since definitions were kept (opened read
    // only) has none: nothing to take up.
    sqlite3_stmt* kept =
        _GetDataConnection()->Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'db8z_tables'", err);
    if (kept == nullptr)
        return err;
    const bool any = sqlite3_step(kept) == SQLITE_ROW;
    sqlite3_reset(kept);
    if (!any)
        return VE_OK;
    sqlite3_stmt* st = _GetDataConnection()->Prepare(
        "SELECT t.name, t.uuid FROM db8z_tables t WHERE EXISTS "
        "(SELECT 1 FROM sqlite_master m WHERE m.type = 'table' AND m.name = t.name COLLATE NOCASE) ORDER BY t.name",
        err);
    if (st == nullptr)
        return err;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        VString name(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        VUUID uuid;
        (void)uuid.FromHexString(VString(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
        VRefPtr<CDB8ZTable> byID(RetainTableByUUID(uuid), false), byName(RetainTableByName(name), false);
        if (!byID && !byName)
            outNames.push_back(name);
    }
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? VE_OK : _GetDataConnection()->ThrowLast(rc);
}

VError CDB8ZManager::RebuildStructureFromData(const VString& inDataPath, const VString& inStructurePath)
{
    if (FileExists(inStructurePath.ToStdString()))
        return db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &inStructurePath);
    VError err;
    std::unique_ptr<Connection> data = Connection::Open(inDataPath.ToStdString(), false, false, err);
    if (!data)
        return err;
    std::string structure;
    if ((err = ReadInfo(*data, "structure_uuid", structure)) != VE_OK)
        return err;
    // The tables in the order of their numbers, so that they keep them.
    std::vector<std::pair<int32_t, VRefPtr<VValueBag>>> tables;
    sqlite3_stmt* st = data->Prepare("SELECT definition FROM db8z_tables", err);
    if (st == nullptr)
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &inDataPath);
    while (sqlite3_step(st) == SQLITE_ROW) {
        VRefPtr<VValueBag> table(new VValueBag, false);
        VConstPtrStream stream(sqlite3_column_blob(st, 0), size_t(sqlite3_column_bytes(st, 0)));
        VError read = stream.OpenReading();
        if (read == VE_OK)
            read = table->ReadFromStream(&stream);
        (void)stream.CloseReading();
        int32_t number = 0;
        if (read == VE_OK && table->GetLong(kId, number))
            tables.emplace_back(number, table);
    }
    sqlite3_reset(st);
    if (tables.empty())
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &inDataPath);
    std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    VValueBag definition;
    (void)definition.SetString(kUuid, VString(structure.c_str()));
    for (auto& [number, table] : tables)
        (void)definition.AddElement(kTable, table.Get());
    data.reset();
    VRefPtr<CDB8ZBase> base(CreateBase(inStructurePath, &definition, err), false);
    if (!base)
        return err;
    base->Close();
    return VE_OK;
}

VError CDB8ZBase::ResurrectTable(const VString& inName)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::vector<VString> names;
    if (VError err = GetTablesToResurrect(names); err != VE_OK)
        return err;
    auto found = std::find_if(names.begin(), names.end(),
                              [&](const VString& n) { return n.ToStdString() == inName.ToStdString(); });
    if (found == names.end())
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND, &inName);
    VError err;
    sqlite3_stmt* st = _GetDataConnection()->Prepare("SELECT definition FROM db8z_tables WHERE name = ?", err);
    if (st == nullptr)
        return err;
    const std::string name = inName.ToStdString();
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    std::string bytes;
    if (sqlite3_step(st) == SQLITE_ROW)
        bytes.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
    sqlite3_reset(st);
    VRefPtr<VValueBag> table(new VValueBag, false);
    VConstPtrStream stream(bytes.data(), bytes.size());
    err = stream.OpenReading();
    if (err == VE_OK)
        err = table->ReadFromStream(&stream);
    (void)stream.CloseReading();
    if (err != VE_OK || bytes.empty())
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN, &inName);
    VValueBag definition;
    (void)definition.AddElement(kTable, table.Get());
    return AddStructureFromDefinition(definition);
}

// A field named by UUID, else by its table's name and its own.
CDB8ZField* CDB8ZBase::_FindFieldByReference(const VValueBag& inRef)
{
    VString s;
    VUUID id;
    if (inRef.GetString(kUuid, s) && id.FromHexString(s) && !id.IsNullUUID()) {
        if (CDB8ZField* f = _FindFieldByUUID(id))
            return f;
    }
    VString tname, fname;
    if (!inRef.GetString(kTableName, tname) || !inRef.GetString(kName, fname))
        return nullptr;
    VRefPtr<CDB8ZTable> t(RetainTableByName(tname), false);
    if (!t)
        return nullptr;
    VRefPtr<CDB8ZField> f(t->RetainFieldByName(fname), false);
    return f.Get();   // the table keeps the field alive
}

VError CDB8ZBase::_LoadTableFromDefinition(const VValueBag& inTable, bool inSkipExisting)
{
    VUUID id = UUIDFromBag(inTable);
    VRefPtr<CDB8ZTable> exists(RetainTableByUUID(id), false);
    if (exists)
        return inSkipExisting ? VE_OK : db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
    VString name;
    (void)inTable.GetString(kName, name);
    VError err = CDB8ZManager::Get()->IsValidTableName(name);
    if (err != VE_OK)
        return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION, &name);
    VRefPtr<CDB8ZTable> dup(RetainTableByName(name), false);
    if (dup)
        return db8z_ThrowError(DB8Z_ERR_NAME_USED, &name);
    VRefPtr<CDB8ZTable> table(new CDB8ZTable(this, int16_t(fTables.size() + 1), name, id), false);
    VRefPtr<VBagArray> fields(inTable.RetainElements(kField), false);
    for (VIndex j = 1; fields && j <= fields->GetCount(); ++j) {
        const VValueBag* fb = fields->GetNth(j);
        VRefPtr<CDB8ZField> f(table->AddField(FieldDefFromBag(*fb), err), false);
        if (!f)
            return err;
        // Read with its definition: the table is not the base's yet, and
        // saving now would write a structure without the tables after it.
        if (VValueBag* extra = fb->GetUniqueElement(kFieldExtra))
            f->fExtra = VRefPtr<VValueBag>(extra->Clone(), false);
    }
    if (VValueBag* extra = inTable.GetUniqueElement(kTableExtra))
        table->fExtra = VRefPtr<VValueBag>(extra->Clone(), false);
    table->fPreventJournaling = GetBoolAttr(inTable, kPreventJournaling);
    table->fProvisional = GetBoolAttr(inTable, kProvisional);
    table->fReplication.store(GetBoolAttr(inTable, kKeepSyncInfo));
    int32_t schema = 1;
    if (inTable.GetLong(kSQLSchemaID, schema))
        table->fSQLSchema = schema;
    // The primary key names its fields by UUID or by name; a reference
    // to no field of the table is left out, so the key check reports
    // the table rather than the whole structure failing to open.
    VRefPtr<VBagArray> keys(inTable.RetainElements(kPrimaryKey), false);
    for (VIndex j = 1; keys && j <= keys->GetCount(); ++j) {
        const VValueBag* kb = keys->GetNth(j);
        VRefPtr<CDB8ZField> f;
        VString s;
        VUUID fid;
        if (kb->GetString(kFieldUuid, s) && fid.FromHexString(s) && !fid.IsNullUUID()) {
            for (int16_t n = 1; n <= table->CountFields() && !f; ++n)
                if (table->GetField(n)->GetUUID().CompareToSameKind(fid) == CR_EQUAL)
                    f = table->GetField(n);
        }
        if (!f && kb->GetString(kFieldName, s))
            f = VRefPtr<CDB8ZField>(table->RetainFieldByName(s), false);
        bool listed = std::any_of(table->fPrimaryKey.begin(), table->fPrimaryKey.end(),
                                  [&](const VRefPtr<CDB8ZField>& k) { return k.Get() == f.Get(); });
        if (f && f->IsIndexable() && !listed)
            table->fPrimaryKey.push_back(f);
    }
    fTables.push_back(table);
    return VE_OK;
}

VError CDB8ZBase::_LoadRelationFromDefinition(const VValueBag& inRelation)
{
    VUUID id = UUIDFromBag(inRelation);
    bool exists = std::any_of(fRelations.begin(), fRelations.end(), [&](const VRefPtr<CDB8ZRelation>& r) {
        return r->GetUUID().CompareToSameKind(id) == CR_EQUAL;
    });
    if (exists)
        return VE_OK;
    CDB8ZField* src = nullptr;
    CDB8ZField* dst = nullptr;
    VRefPtr<VBagArray> sides(inRelation.RetainElements(kRelatedField), false);
    for (VIndex j = 1; sides && j <= sides->GetCount(); ++j) {
        const VValueBag* side = sides->GetNth(j);
        VString kind;
        (void)side->GetString(kKind, kind);
        VValueBag* ref = side->GetUniqueElement(kFieldRef);
        CDB8ZField* f = ref != nullptr ? _FindFieldByReference(*ref) : nullptr;
        if (kind == "source")
            src = f;
        else
            dst = f;
    }
    if (src == nullptr || dst == nullptr)
        return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
    VRefPtr<CDB8ZRelation> rel(new CDB8ZRelation, false);
    rel->fUUID.FromUUID(id);
    rel->fSource = src;
    rel->fDestination = dst;
    (void)inRelation.GetString(kNameNto1, rel->fNameNto1);
    (void)inRelation.GetString(kName1toN, rel->fName1toN);
    rel->fAutoNto1 = GetBoolAttr(inRelation, kAutoNto1);
    rel->fAuto1toN = GetBoolAttr(inRelation, kAuto1toN);
    if (VValueBag* extra = inRelation.GetUniqueElement(kRelationExtra))
        rel->fExtra = VRefPtr<VValueBag>(extra->Clone(), false);
    fRelations.push_back(rel);
    fRelationCount.store(fRelations.size(), std::memory_order_release);
    return VE_OK;
}

VError CDB8ZBase::_LoadIndexFromDefinition(const VValueBag& inIndex)
{
    VUUID id = UUIDFromBag(inIndex);
    bool exists = std::any_of(fIndexes.begin(), fIndexes.end(), [&](const VRefPtr<CDB8ZIndex>& x) {
        return x->GetUUID().CompareToSameKind(id) == CR_EQUAL;
    });
    if (exists)
        return VE_OK;
    VRefPtr<CDB8ZIndex> ix(new CDB8ZIndex, false);
    ix->fUUID.FromUUID(id);
    (void)inIndex.GetString(kName, ix->fName);
    ix->fUnique = GetBoolAttr(inIndex, kUniqueKeys);
    VRefPtr<VBagArray> refs(inIndex.RetainElements(kFieldRef), false);
    for (VIndex j = 1; refs && j <= refs->GetCount(); ++j) {
        CDB8ZField* f = _FindFieldByReference(*refs->GetNth(j));
        if (f == nullptr || !f->IsIndexable() || (!ix->fFields.empty() && ix->fFields[0]->GetOwner() != f->GetOwner()))
            return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
        ix->fFields.emplace_back(f);
    }
    if (ix->fFields.empty())
        return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
    fIndexes.push_back(ix);
    return VE_OK;
}

// Tables first, then the relations and indexes that name their fields.
VError CDB8ZBase::_LoadTablesFromDefinition(const VValueBag& inDefinition, bool inSkipExisting)
{
    VRefPtr<VBagArray> tables(inDefinition.RetainElements(kTable), false);
    for (VIndex i = 1; tables && i <= tables->GetCount(); ++i)
        if (VError err = _LoadTableFromDefinition(*tables->GetNth(i), inSkipExisting); err != VE_OK)
            return err;
    VRefPtr<VBagArray> relations(inDefinition.RetainElements(kRelation), false);
    for (VIndex i = 1; relations && i <= relations->GetCount(); ++i)
        if (VError err = _LoadRelationFromDefinition(*relations->GetNth(i)); err != VE_OK)
            return err;
    VRefPtr<VBagArray> indexes(inDefinition.RetainElements(kIndex), false);
    for (VIndex i = 1; indexes && i <= indexes->GetCount(); ++i)
        if (VError err = _LoadIndexFromDefinition(*indexes->GetNth(i)); err != VE_OK)
            return err;
    if (VValueBag* extra = inDefinition.GetUniqueElement(kBaseExtra))
        fExtra = VRefPtr<VValueBag>(extra->Clone(), false);
    _NextStamp();
    return VE_OK;
}

// The copy of a served base takes up the server's structure: what the
// server dropped goes, what it renamed follows, and what it added comes with
// the numbers the server gave (the copy's changes name tables and fields by
// number). A field the server holds at a number where the copy holds
// another cannot be taken up: the definition is refused.
VError CDB8ZBase::_TakeUpDefinition(const VValueBag& inDefinition, bool& outChanged)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    outChanged = false;
    const int32_t before = fStructureStamp;
    VRefPtr<VBagArray> tables(inDefinition.RetainElements(kTable), false);
    auto servedTable = [&](const VUUID& inUUID) -> const VValueBag* {
        for (VIndex i = 1; tables && i <= tables->GetCount(); ++i) {
            VString s;
            VUUID id;
            if (tables->GetNth(i)->GetString(kUuid, s) && id.FromHexString(s) && id == inUUID)
                return tables->GetNth(i);
        }
        return nullptr;
    };
    VError err = VE_OK;
    for (size_t n = 0; n < fTables.size() && err == VE_OK; ++n) {
        VRefPtr<CDB8ZTable> local = fTables[n];
        if (local && servedTable(local->GetUUID()) == nullptr)
            err = DropTable(local.Get());
    }
    std::vector<VRefPtr<VValueBag>> added;
    for (VIndex i = 1; tables && i <= tables->GetCount() && err == VE_OK; ++i) {
        const VValueBag& tb = *tables->GetNth(i);
        int32_t number = 0;
        VString name, s;
        VUUID id;
        if (!tb.GetLong(kId, number) || number < 1 || number > INT16_MAX || !tb.GetString(kUuid, s) ||
            !id.FromHexString(s) || id.IsNullUUID() || !tb.GetString(kName, name))
            return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
        VRefPtr<CDB8ZTable> local(RetainTableByUUID(id), false);
        if (!local) {
            // A number the copy used for another table cannot be given again.
            if (size_t(number) <= fTables.size())
                return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION, &name);
            while (fTables.size() + 1 < size_t(number))
                fTables.emplace_back();
            if ((err = _LoadTableFromDefinition(tb, false)) != VE_OK)
                return err;
            _NextStamp();
            continue;
        }
        if (local->GetNum() != number)
            return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION, &name);
        if (!local->GetName().EqualToStringRaw(name) && (err = local->SetName(name, nullptr)) != VE_OK)
            return err;
        VRefPtr<VBagArray> fields(tb.RetainElements(kField), false);
        for (VIndex j = 1; fields && j <= fields->GetCount() && err == VE_OK; ++j) {
            const DB8ZFieldDef def = FieldDefFromBag(*fields->GetNth(j));
            CDB8ZField* field = local->GetField(int16_t(j));
            if (field == nullptr && j == local->CountFields() + 1) {
                VRefPtr<CDB8ZField> made(local->AddField(def, err), false);
                continue;
            }
            if (field == nullptr || field->GetUUID() != def.fUUID)
                return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION, &def.fName);
            if (!field->GetName().EqualToStringRaw(def.fName))
                err = field->SetName(def.fName, nullptr);
        }
    }
    if (err != VE_OK)
        return err;
    // Indexes the server dropped go; new indexes and relations come.
    VRefPtr<VBagArray> indexes(inDefinition.RetainElements(kIndex), false);
    for (size_t n = fIndexes.size(); n > 0 && err == VE_OK; --n) {
        VRefPtr<CDB8ZIndex> local = fIndexes[n - 1];
        bool kept = false;
        for (VIndex i = 1; indexes && i <= indexes->GetCount() && !kept; ++i) {
            VString s;
            VUUID id;
            kept = indexes->GetNth(i)->GetString(kUuid, s) && id.FromHexString(s) && id == local->GetUUID();
        }
        if (!kept)
            err = DropIndex(local.Get());
    }
    if (err != VE_OK)
        return err;
    const size_t indexesBefore = fIndexes.size(), relationsBefore = fRelations.size();
    VRefPtr<VBagArray> relations(inDefinition.RetainElements(kRelation), false);
    for (VIndex i = 1; relations && i <= relations->GetCount() && err == VE_OK; ++i)
        err = _LoadRelationFromDefinition(*relations->GetNth(i));
    for (VIndex i = 1; indexes && i <= indexes->GetCount() && err == VE_OK; ++i)
        err = _LoadIndexFromDefinition(*indexes->GetNth(i));
    if (err != VE_OK)
        return err;
    if (fIndexes.size() != indexesBefore || fRelations.size() != relationsBefore)
        _NextStamp();
    outChanged = fStructureStamp != before;
    if (!outChanged)
        return VE_OK;
    return _SaveStructureAndSyncDataFile(IsDataFileOpen());
}

VError CDB8ZBase::_SaveStructure()
{
    if (!fStructConn)
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
    if (!fReadWrite)
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_IN_USE);
    VRefPtr<VValueBag> def(RetainStructureDefinition(), false);
    VPtrStream stream;
    VError err = stream.OpenWriting();
    if (err == VE_OK)
        err = def->WriteToStream(&stream);
    if (err == VE_OK)
        err = stream.CloseWriting();
    if (err != VE_OK)
        return err;
    return UpdateInfo(*fStructConn, "catalog", stream.GetDataPtr(), stream.GetDataSize());
}

// ---------------------------------------------------------------------------
// Base: data file

VError CDB8ZBase::CreateDataFile(const VString& inPath)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::string path = inPath.ToStdString();
    if (IsDataFileOpen())
        CloseDataFile();
    if (FileExists(path))
        return db8z_ThrowError(DB8Z_ERR_FILE_EXISTS, &inPath);
    VError err;
    _NoteDataConnectionSettings();
    fDataConn = Connection::Create(path, err, fDataFaster, &kBlankData);
    if (!fDataConn)
        return err;
    fDataUUID.Regenerate();
    fDataPath = path;
    fDataReadWrite = true;
    _ForgetSequenceHighs();
    // The new file's identity, its tables and indexes go in one commit.
    err = InOneTransaction(*fDataConn, "db8z_create", [&] {
        VError made = WriteIdentity(*fDataConn, kBlankData, "data", fDataUUID);
        std::string suuid = UUIDText(fUUID).ToStdString();
        if (made == VE_OK)
            made = WriteInfo(*fDataConn, "structure_uuid", suuid.data(), suuid.size(), true);
        if (made == VE_OK)
            made = _SyncDataFile();
        return made;
    });
    if (err == VE_OK)
        err = fDataConn->FinishCreation();
    if (err != VE_OK) {
        CloseDataFile();
        std::remove(path.c_str());
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
    }
    return err;
}

VError CDB8ZBase::OpenDataFile(const VString& inPath, bool inReadWrite)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    std::string path = inPath.ToStdString();
    if (IsDataFileOpen())
        CloseDataFile();
    if (!FileExists(path))
        return db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND, &inPath);
    if (inReadWrite && ::access(path.c_str(), W_OK) != 0)
        return db8z_ThrowError(DB8Z_ERR_DATA_READ_ONLY, &inPath);
    VError err;
    _NoteDataConnectionSettings();
    fDataConn = Connection::Open(path, inReadWrite, false, err, fDataFaster);
    if (!fDataConn)
        return err;
    std::string kind, uuid, dummy;
    int64_t version = 0;
    err = ReadInfo(*fDataConn, "kind", kind);
    if (err == VE_OK && kind != "data")
        err = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED, &inPath);
    if (err == VE_OK)
        err = ReadInfo(*fDataConn, "uuid", uuid);
    if (err == VE_OK)
        err = ReadInfo(*fDataConn, "format_version", dummy, &version);
    if (err == VE_OK && uint64_t(version) > kDB8ZFormatVersion)
        err = db8z_ThrowError(DB8Z_ERR_DATA_TOO_RECENT, &inPath);
    if (err != VE_OK) {
        fDataConn.reset();
        return err;
    }
    (void)fDataUUID.FromHexString(VString(uuid));
    fDataPath = path;
    _ForgetSequenceHighs();
    fDataReadWrite = inReadWrite;
    if (inReadWrite)
        err = InOneTransaction(*fDataConn, "db8z_follow", [&] { return _FollowKeptDefinitions(); });
    if (err == VE_OK && inReadWrite)
        err = _SyncDataFile();
    if (err == VE_OK && inReadWrite)
        err = _SettleProvisionalTables();
    if (err != VE_OK)
        CloseDataFile();
    return err;
}

VError CDB8ZBase::_SettleProvisionalTables()
{
    std::vector<VRefPtr<CDB8ZTable>> provisional;
    for (auto& t : fTables)
        if (t && t->fProvisional)
            provisional.push_back(t);
    VError err = VE_OK;
    for (auto& t : provisional) {
        if (err != VE_OK)
            break;
        sqlite3_stmt* st = _GetDataConnection()->Prepare("SELECT EXISTS (SELECT 1 FROM " + t->_GetSQLName() + ")", err);
        if (st == nullptr)
            break;
        const int rc = sqlite3_step(st);
        const bool holdsRecords = rc == SQLITE_ROW && sqlite3_column_int(st, 0) != 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW)
            err = _GetDataConnection()->ThrowLast(rc);
        else if (holdsRecords)
            err = t->SetProvisional(false);
        else
            err = DropTable(t.Get());
    }
    return err;
}

VJSONObject* CDB8ZBase::NewEncryptionStatus() const
{
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        path = fDataPath;
    }
    return db8z_NewEncryptionStatus(path);
}

void CDB8ZBase::CloseDataFile()
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (fDataConn)
        (void)sqlite3_wal_checkpoint_v2(fDataConn->Get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    fDataConn.reset();
    fDataPath.clear();
    ++fDataGeneration;
}

void CDB8ZBase::_NoteDataConnectionSettings()
{
    ++fDataGeneration;
    fDataFaster = HasFasterCommits();
    fDataCacheSize = Connection::GetNextCacheSize();
}

Connection* CDB8ZBase::_GetDataConnection() const
{
    if (!fDataConn && !fDataPath.empty()) {
        // A context took the base's connection: the base opens another as
        // the first was opened.
        VError err;
        fDataConn = Connection::Open(fDataPath, fDataReadWrite, false, err, fDataFaster);
    }
    return fDataConn.get();
}

std::unique_ptr<Connection> CDB8ZBase::_LendDataConnection(uint64_t& outGeneration)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // The connection is lent only when it is the one the context would
    // open now, and only while nothing is under way on it.
    if (IsRemote() || !fDataConn || fDataPath.empty() || fDataFaster != HasFasterCommits() ||
        fDataCacheSize != Connection::GetNextCacheSize() || !fDataConn->IsIdle())
        return nullptr;
    outGeneration = fDataGeneration;
    return std::move(fDataConn);
}

void CDB8ZBase::_TakeBackDataConnection(std::unique_ptr<Connection> inConnection, uint64_t inGeneration)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        if (inConnection && !fDataConn && !fDataPath.empty() && inGeneration == fDataGeneration &&
            inConnection->IsIdle()) {
            fDataConn = std::move(inConnection);
            return;
        }
    }
    // Not needed: it closes outside the lock (a last close checkpoints).
    inConnection.reset();
}

VError CDB8ZBase::_SaveStructureAndSyncDataFile(bool inWithDataFile)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (!inWithDataFile || _GetDataConnection() == nullptr || !fStructConn) {
        VError err = _SaveStructure();
        if (err == VE_OK && inWithDataFile)
            err = _SyncDataFile();
        return err;
    }
    // The data file's work touches only its own connection: the structure
    // file's sync runs beside it.
    Connection::DeferredCommitSyncs structureSynced(fStructConn.get());
    if (VError err = _SaveStructure(); err != VE_OK)
        return err;
    return structureSynced.FinishAlongside([this] { return _SyncDataFile(); });
}

VError CDB8ZBase::_SyncDataFile()
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    Connection* data = _GetDataConnection();
    if (data == nullptr)
        return IsDataFileOpen() ? vGetLastError() : db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    Connection& c = *data;
    VError err = c.Exec("SAVEPOINT db8z_sync");
    if (err != VE_OK)
        return err;
    for (auto& t : fTables) {
        if (!t || err != VE_OK)
            continue;
        // Whether the file has the table and each field's column, from the
        // connection's own schema (no statement to prepare, no rows to
        // read). A failed look-up counts as missing: making the table then
        // says what is wrong. A field's column is never the table's key:
        // SQLite answers a name for the record number ("oid", "_rowid_")
        // with the key when no column has it.
        const std::string tname = t->GetName().ToStdString();
        const auto hasColumn = [&](const char* inColumn) {
            int key = 0;
            return sqlite3_table_column_metadata(c.Get(), "main", tname.c_str(), inColumn, nullptr, nullptr, nullptr,
                                                 &key, nullptr) == SQLITE_OK &&
                   (inColumn == nullptr || key == 0);
        };
        const bool made = !hasColumn(nullptr);
        if (made) {
            std::string sql = "CREATE TABLE IF NOT EXISTS " + t->_GetSQLName() +
                              " (rowid INTEGER PRIMARY KEY, db8z_stamp INTEGER NOT NULL DEFAULT 0";
            for (int16_t n = 1; n <= t->CountFields(); ++n)
                sql += ", " + db8z::ColumnDecl(*t->GetField(n));
            sql += ")";
            err = c.Exec(sql);
            if (err != VE_OK)
                break;
        }
        // Columns of fields added since the table was made (a table made
        // here has them all).
        for (int16_t n = 1; n <= t->CountFields() && err == VE_OK && !made; ++n) {
            if (!hasColumn(t->GetField(n)->GetName().ToStdString().c_str()))
                err = c.Exec("ALTER TABLE " + t->_GetSQLName() + " ADD COLUMN " + db8z::ColumnDecl(*t->GetField(n)));
        }
        // Unique fields are kept by a unique SQLite index of their own.
        for (int16_t n = 1; n <= t->CountFields() && err == VE_OK; ++n) {
            CDB8ZField* f = t->GetField(n);
            if (!f->IsUnique())
                continue;
            std::string ixname = QuoteIdent("db8z_u_" + UUIDText(f->GetUUID()).ToStdString());
            err = c.Exec("CREATE UNIQUE INDEX IF NOT EXISTS " + ixname + " ON " + t->_GetSQLName() + " (" +
                         f->_GetColumn() + ")");
        }
    }
    // Replication stamps: the next stamp of each replicated table, the
    // stamp of each record changed and of each record deleted; made once a
    // table is replicated.
    const bool replicated = std::any_of(fTables.begin(), fTables.end(),
                                        [](const VRefPtr<CDB8ZTable>& t) { return t && t->IsReplicationEnabled(); });
    if (err == VE_OK && replicated)
        err = db8z::CreateReplicationTables(c);
    // Each table's definition goes with its data, so that a structure that
    // lost the table can take it up again from this data file.
    if (err == VE_OK && sqlite3_table_column_metadata(c.Get(), "main", "db8z_tables", nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr) != SQLITE_OK)
        err = c.Exec(kTablesTable);
    for (auto& t : fTables) {
        if (!t || err != VE_OK)
            continue;
        VRefPtr<VValueBag> definition(_RetainTableDefinition(*t), false);
        VPtrStream stream;
        err = stream.OpenWriting();
        if (err == VE_OK)
            err = definition->WriteToStream(&stream);
        if (err == VE_OK)
            err = stream.CloseWriting();
        const std::string name = t->GetName().ToStdString(), uuid = UUIDText(t->GetUUID()).ToStdString();
        // Written only when it changed.
        sqlite3_stmt* kept =
            err == VE_OK ? c.Prepare("SELECT uuid, definition FROM db8z_tables WHERE name = ?", err) : nullptr;
        if (kept == nullptr)
            break;
        sqlite3_bind_text(kept, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        bool same = false;
        if (sqlite3_step(kept) == SQLITE_ROW) {
            const char* keptUUID = reinterpret_cast<const char*>(sqlite3_column_text(kept, 0));
            same = keptUUID != nullptr && uuid == keptUUID &&
                   size_t(sqlite3_column_bytes(kept, 1)) == size_t(stream.GetDataSize()) &&
                   std::memcmp(sqlite3_column_blob(kept, 1), stream.GetDataPtr(), size_t(stream.GetDataSize())) == 0;
        }
        sqlite3_reset(kept);
        if (same)
            continue;
        sqlite3_stmt* st = c.Prepare("INSERT OR REPLACE INTO db8z_tables VALUES(?, ?, ?)", err);
        if (st == nullptr)
            break;
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 3, stream.GetDataPtr(), int(stream.GetDataSize()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            err = c.ThrowLast(rc);
    }
    // The indexes the data file lacks are built over the table's records,
    // the long part of the work: the application's progress indicator
    // shows one step per index.
    std::vector<CDB8ZIndex*> toBuild;
    for (auto& ix : fIndexes) {
        if (err != VE_OK)
            break;
        if (!ix->IsUnique() && ix->GetTable() != nullptr && ix->GetTable()->AreIndexesPaused())
            continue;
        sqlite3_stmt* exists = c.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", err);
        if (exists == nullptr)
            break;
        VString uuid;
        ix->GetUUID().GetString(uuid);
        const std::string name = "db8z_i_" + uuid.ToStdString();
        sqlite3_bind_text(exists, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        const bool built = sqlite3_step(exists) == SQLITE_ROW;
        sqlite3_reset(exists);
        if (!built)
            toBuild.push_back(ix.Get());
    }
    VRefPtr<VProgressIndicator> progress;
    if (err == VE_OK && !toBuild.empty()) {
        if (IDB8Z_ApplicationIntf* app = DB8ZGetApplicationIntf())
            progress = AdoptRef(app->CreateProgressIndicatorWithUI());
        if (progress)
            progress->BeginSession(int64_t(toBuild.size()), VString("Building indexes"), false);
    }
    for (size_t i = 0; i < toBuild.size() && err == VE_OK; ++i) {
        CDB8ZIndex* ix = toBuild[i];
        std::string cols;
        for (int32_t n = 1; n <= ix->CountFields(); ++n)
            cols += (n > 1 ? ", " : "") + ix->GetField(n)->_GetColumn();
        err = c.Exec(std::string("CREATE ") + (ix->IsUnique() ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                     ix->_GetSQLName() + " ON " + ix->GetTable()->_GetSQLName() + " (" + cols + ")");
        if (progress && err == VE_OK)
            (void)progress->Progress(int64_t(i + 1));
    }
    if (progress)
        progress->EndSession();
    if (err != VE_OK) {
        (void)c.Exec("ROLLBACK TO db8z_sync; RELEASE db8z_sync");
        return err;
    }
    return c.Exec("RELEASE db8z_sync");
}

CDB8ZBaseContext* CDB8ZBase::NewContext() { return new CDB8ZBaseContext(this); }

void CDB8ZBase::Flush(bool inWait)
{
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (_GetDataConnection() != nullptr)
        (void)sqlite3_wal_checkpoint_v2(_GetDataConnection()->Get(), nullptr,
                                        inWait ? SQLITE_CHECKPOINT_FULL : SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void CDB8ZBase::FlushData()
{
    Flush(true);
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (fStructConn)
        (void)sqlite3_wal_checkpoint_v2(fStructConn->Get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool CDB8ZBase::IsBusy() const { return fTransactions.load() > 0; }

OVAK_HOT_CODE bool CDB8ZBase::_TryLock(int16_t inTable, int32_t inRecord, CDB8ZBaseContext* inOwner,
                                       bool* outFromServer)
{
    if (outFromServer != nullptr)
        *outFromServer = false;
    // Each take of the owner's is one hold of the lock, given back on its
    // own (a query that finds the record its context holds loads it once
    // more): the lock goes with the last hold.
    if (IsRemote() && inOwner != nullptr) {
        {
            // Held here already: one more hold here, while the server
            // keeps one for them all (given back with the last).
            std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
            if (fLocks.Find(inTable, inRecord) != nullptr)
                return fLocks.Take(inTable, inRecord, inOwner);
        }
        // The server decides; what it grants is kept here for the asking.
        if (!inOwner->_RemoteLock(1, {std::make_pair(inTable, inRecord)}, nullptr))
            return false;
        if (outFromServer != nullptr)
            *outFromServer = true;
        // A holder kept here that the server no longer knows hands it over.
        std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
        if (!fLocks.Take(inTable, inRecord, inOwner))
            fLocks.Assign(inTable, inRecord, inOwner);
        return true;
    }
    std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
    return fLocks.Take(inTable, inRecord, inOwner);
}

void CDB8ZBase::_Unlock(int16_t inTable, int32_t inRecord, CDB8ZBaseContext* inOwner)
{
    bool held = false;
    {
        std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
        held = fLocks.EraseOwned(inTable, inRecord, inOwner);
    }
    if (held && IsRemote() && inOwner != nullptr)
        (void)inOwner->_RemoteLock(2, {std::make_pair(inTable, inRecord)}, nullptr);
}

void CDB8ZBase::_UnlockAll(CDB8ZBaseContext* inOwner)
{
    bool held = false;
    {
        std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
        held = fLocks.EraseAllOwned(inOwner);
    }
    if (held && IsRemote() && inOwner != nullptr)
        (void)inOwner->_RemoteLock(5, {}, nullptr);
}

void CDB8ZBase::_ReserveLocks(size_t inCount)
{
    std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
    fLocks.Reserve(fLocks.Size() + inCount);
}

// Gives back inOwner's locks that inEachReversed(give) hands to give(table,
// record), last taken first, under one take of the mutex: a lock taken after
// its neighbour lies after it in the table (or at its run's end), and a slot
// emptied at the end of its run has nothing behind it to move up. A remote
// base then tells the server which were given back, in the order taken.
template <class EachReversed>
void CDB8ZBase::_GiveBackInReverse(CDB8ZBaseContext* inOwner, EachReversed inEachReversed)
{
    const bool tell = IsRemote() && inOwner != nullptr;
    std::vector<std::pair<int16_t, int32_t>> given;
    {
        std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
        inEachReversed([&](int16_t inTable, int32_t inRecord) {
            if (fLocks.EraseOwned(inTable, inRecord, inOwner) && tell)
                given.emplace_back(inTable, inRecord);
        });
    }
    std::reverse(given.begin(), given.end());
    if (!given.empty())
        (void)inOwner->_RemoteLock(4, given, nullptr);
}

void CDB8ZBase::_UnlockList(const std::vector<std::pair<int16_t, int32_t>>& inLocks, CDB8ZBaseContext* inOwner)
{
    _GiveBackInReverse(inOwner, [&](auto inGive) {
        for (auto it = inLocks.rbegin(); it != inLocks.rend(); ++it)
            inGive(it->first, it->second);
    });
}

void CDB8ZBase::_UnlockRuns(const std::vector<LockRun>& inRuns, CDB8ZBaseContext* inOwner)
{
    // Without a server to tell which were given back, each run's locks go
    // in one walk.
    if (!IsRemote() || inOwner == nullptr) {
        std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
        for (auto it = inRuns.rbegin(); it != inRuns.rend(); ++it)
            fLocks.EraseOwnedDown(it->fTable, it->fFirst, it->fLast, inOwner);
        return;
    }
    _GiveBackInReverse(inOwner, [&](auto inGive) {
        for (auto it = inRuns.rbegin(); it != inRuns.rend(); ++it)
            for (int64_t r = it->fLast; r >= it->fFirst; --r)
                inGive(it->fTable, int32_t(r));
    });
}

bool CDB8ZBase::_GetLockHolder(int16_t inTable, int32_t inRecord, const CDB8ZBaseContext* inExcept,
                               VValueBag& outHolder) const
{
    // Under the lock mutex, so that the holder stays alive while copied.
    std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
    const auto* owner = fLocks.Find(inTable, inRecord);
    if (owner == nullptr || *owner == nullptr || *owner == inExcept)
        return false;
    outHolder = (*owner)->GetExtraData();
    return true;
}

void CDB8ZBase::_SetLockHolderIdentification(CDB8ZBaseContext* inContext, const VValueBag& inHolder)
{
    std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
    inContext->GetExtraData() = inHolder;
}

CDB8ZBaseContext* CDB8ZBase::_AskLockOwner(int16_t inTable, int32_t inRecord, CDB8ZBaseContext* inAsking)
{
    if (CDB8ZBaseContext* own = _GetLockOwner(inTable, inRecord))
        return own;
    if (!IsRemote() || inAsking == nullptr)
        return nullptr;
    VValueBag holder;
    if (inAsking->_RemoteLock(3, {std::make_pair(inTable, inRecord)}, &holder))
        return nullptr;   // free on the server
    std::lock_guard<std::mutex> lock(fHolderMutex);
    if (!fRemoteHolder)
        fRemoteHolder = VRefPtr<CDB8ZBaseContext>(NewContext(), false);
    if (!fRemoteHolder)
        return nullptr;
    fRemoteHolder->GetExtraData() = holder;
    return fRemoteHolder.Get();
}

void CDB8ZBase::_NoteServedChanges(std::vector<ServedChange>& ioChanges)
{
    if (ioChanges.empty())
        return;
    std::lock_guard<std::mutex> lock(fServedMutex);
    if (fServedLog.size() < kServedChangeLogSize)
        fServedLog.resize(kServedChangeLogSize);
    for (ServedChange& change : ioChanges) {
        change.fSerial = ++fServedSerial;
        fServedLog[change.fSerial % kServedChangeLogSize] = change;
    }
}

uint64_t CDB8ZBase::_GetServedSerial() const
{
    std::lock_guard<std::mutex> lock(fServedMutex);
    return fServedSerial;
}

bool CDB8ZBase::_GetServedChanges(uint64_t inSince, const void* inExcept, std::vector<ServedChange>& outChanges,
                                  uint64_t& outSerial) const
{
    outChanges.clear();
    // A commit under way is noted first: what the caller read before
    // (a query's answer, a lock given back after a save) is in the log.
    std::lock_guard<std::mutex> commits(fServedCommitMutex);
    std::lock_guard<std::mutex> lock(fServedMutex);
    outSerial = fServedSerial;
    if (inSince > fServedSerial)
        return false;   // a serial this base never gave (another base's, or one restarted)
    if (fServedSerial - inSince > kServedChangeLogSize)
        return false;
    for (uint64_t serial = inSince + 1; serial <= fServedSerial; ++serial) {
        const ServedChange& change = fServedLog[serial % kServedChangeLogSize];
        if (change.fOrigin != inExcept || inExcept == nullptr)
            outChanges.push_back(change);
    }
    return true;
}

void CDB8ZBase::GetTableLocks(int16_t inTable, std::vector<LockHolder>& outLocks) const
{
    outLocks.clear();
    // A context gives back its locks under this mutex before it goes, so
    // every holder listed here is alive while its data is copied.
    std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
    fLocks.ForEach([&](int16_t table, int32_t record, CDB8ZBaseContext* owner) {
        if (table == inTable && owner != nullptr)
            outLocks.push_back(LockHolder{record, owner->GetExtraData()});
    });
    std::sort(outLocks.begin(), outLocks.end(),
              [](const LockHolder& a, const LockHolder& b) { return a.fRecordID < b.fRecordID; });
}

CDB8ZBaseContext* CDB8ZBase::_GetLockOwner(int16_t inTable, int32_t inRecord) const
{
    std::lock_guard<DB8ZLockTableMutex> lock(fLockMutex);
    const auto* owner = fLocks.Find(inTable, inRecord);
    return owner == nullptr ? nullptr : *owner;
}

// ---------------------------------------------------------------------------
// Base context

CDB8ZBaseContext::CDB8ZBaseContext(CDB8ZBase* inBase) : fBase(inBase)
{
    static std::atomic<int64_t> sNextProcess{1};
    fJournalProcess = sNextProcess++;
    inBase->_ContextAdded();
}

CDB8ZBaseContext::~CDB8ZBaseContext()
{
    // The spare records go with the context that kept them (each lets its
    // table go).
    for (auto& slot : fSpareRecords)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    // An unfinished transaction is rolled back with its connection.
    if (fConn && fLevel > 0) {
        for (size_t level = fLevel; level > 0; --level)
            (void)_Journal(DB8Z_Journal_RollBack, nullptr, 0, false);
        (void)fConn->Exec("ROLLBACK");
        fBase->_BumpTransactions(-1);
        fLevel = 0;
        _NoteReservedHighs();
        fReservedSequences.clear();
        _RestoreSequences();
    }
    fBase->_UnlockAll(this);
    // A remote base's server ends the context it made for this one (its
    // transaction rolled back, its locks given back) instead of keeping it
    // until the connection ends.
    // A connection that failed already ended them all: its errors are
    // nobody's.
    if (fServerHasContext && fBase->IsRemote() && !fBase->_IsRemoteClosed()) {
        StErrorDrop quiet;
        if (std::unique_ptr<IDB8ZStreamRequest> request =
                db8z_CreateRemoteRequest(fBase.Get(), nullptr, kDB8ZRequest_EndContext)) {
            (void)request->GetOutputStream()->PutLong8(_GetRemoteID());
            (void)request->Send();
        }
    }
    // A connection the base lent goes back to it, as it stands (the base
    // keeps its cache of statements).
    if (fConnLent && fConn)
        fBase->_TakeBackDataConnection(std::move(fConn), fLentGeneration);
    fBase->_ContextRemoved();
    db8z_ForgetContextSession(this);
}

db8z::Connection* CDB8ZBaseContext::_ReachConnection()
{
    if (fPaused)
        return fOutsideConn.get();
    if (!fConn) {
        if (!fBase->IsDataFileOpen()) {
            db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
            return nullptr;
        }
        // The base's own connection when it has one to give: it has read
        // the file's schema already, which a new one would read again at
        // its first statement.
        fConn = fBase->_LendDataConnection(fLentGeneration);
        fConnLent = fConn != nullptr;
        if (!fConn) {
            VError err;
            fConn = Connection::Open(fBase->_GetDataPath(), fBase->IsDataReadWrite(), false, err,
                                     fBase->HasFasterCommits());
        }
    }
    // A remote base's copy takes up the server's changes before it is read
    // (once for a whole read scope: inside one it is not asked again).
    if (fConn && fBase->IsRemote())
        _RemoteCatchUp();
    return fConn.get();
}

VError CDB8ZBaseContext::StartTransaction()
{
    if (fPaused)
        return db8z_ThrowError(DB8Z_ERR_TRANSACTION);
    // A remote base's transaction starts on the server first. The server's
    // outermost one holds the data file's write lock from its start, so
    // nobody commits anything more until it ends: the copy takes up what
    // was committed before (inside, it takes up nothing), and the reads
    // inside see what the last holders of their records saved.
    if (fBase->IsRemote()) {
        if (VError sent = _RemoteTransaction(1); sent != VE_OK)
            return sent;
        if (fLevel == 0)
            _CatchUpDue();
    }
    Connection* c = _GetConnection();
    if (c == nullptr) {
        const VError failed = vGetLastError();
        if (fBase->IsRemote())
            (void)_RemoteTransaction(3);
        return failed;
    }
    VError err = c->Exec("SAVEPOINT db8z_t" + std::to_string(fLevel + 1));
    if (err != VE_OK)
        return err;
    if (fLevel == 0)
        fBase->_BumpTransactions(1);
    ++fLevel;
    return _Journal(DB8Z_Journal_StartTransaction, nullptr, 0, false);
}

VError CDB8ZBaseContext::CommitTransaction()
{
    if (fLevel == 0 || !fConn || fPaused)
        return db8z_ThrowError(DB8Z_ERR_TRANSACTION);
    // A remote base commits on the server first: refused there, the level
    // stays open here for the caller to roll back.
    if (fBase->IsRemote())
        if (VError sent = _RemoteTransaction(2); sent != VE_OK)
            return sent;
    // The outermost commit and its record go together under the journal's
    // mutex, so that a backup's copy and the journal agree on what it holds;
    // their syncs come once the mutex is let go, shared with the commits of
    // other contexts recorded meanwhile (declared first: the mutex goes
    // before them).
    // The numbers reserved in memory reach the counter row inside the
    // transaction they were given in: committed together, or not at all.
    if (fLevel == 1)
        if (VError written = _WriteReservedSequences(); written != VE_OK) {
            _CheckTransactionAlive();
            return written;
        }
    auto journal = fBase->_GetJournal();
    Connection::DeferredCommitSyncs syncs(journal && fLevel == 1 ? fConn.get() : nullptr);
    std::unique_lock<std::recursive_mutex> order;
    if (journal && fLevel == 1)
        order = std::unique_lock<std::recursive_mutex>(journal->GetMutex());
    // A served base's outermost commit and the note of its changes go
    // together: a client that reads what it committed finds it in the log.
    std::unique_lock<std::mutex> noting;
    if (fLevel == 1)
        noting = fBase->_HoldServedCommit();
    VError err = fConn->Exec("RELEASE db8z_t" + std::to_string(fLevel));
    if (err != VE_OK) {
        if (noting.owns_lock())
            noting.unlock();
        // An outermost commit that could not be written is rolled back: the
        // context must not keep the write lock of a transaction it cannot end.
        if (fLevel == 1 && sqlite3_get_autocommit(fConn->Get()) == 0)
            (void)sqlite3_exec(fConn->Get(), "ROLLBACK", nullptr, nullptr, nullptr);
        _CheckTransactionAlive();
        return err;
    }
    --fLevel;
    if (fLevel == 0)
        _FlushServedChanges();
    if (noting.owns_lock())
        noting.unlock();
    const bool durable = fLevel == 0 && !fBase->HasFasterCommits();
    VError journaled = _Journal(DB8Z_Journal_Commit, nullptr, 0, durable && !order.owns_lock());
    if (order.owns_lock()) {
        order.unlock();
        VError synced = syncs.Finish();
        if (journaled == VE_OK)
            journaled = synced;
        if (journaled == VE_OK && durable)
            journaled = fConn->SyncJournalRecords(journal);
    }
    if (fLevel == 0) {
        fBase->_BumpTransactions(-1);
        fBase->_UnlockRuns(fHeldLocks, this);
        fHeldLocks.clear();
        fSequencesTaken.clear();
        _NoteReservedHighs();
        fReservedSequences.clear();
    }
    return journaled;
}

VError CDB8ZBaseContext::RollBackTransaction()
{
    if (fLevel == 0 || !fConn || fPaused)
        return db8z_ThrowError(DB8Z_ERR_TRANSACTION);
    // The server's level ends too; the copy rolls back whatever it answers.
    const VError remote = fBase->IsRemote() ? _RemoteTransaction(3) : VE_OK;
    std::string name = "db8z_t" + std::to_string(fLevel);
    // The outermost level ends the whole SQLite transaction: a plain
    // rollback, which needs no write and so works after an I/O failure.
    VError err = VE_OK;
    if (fLevel > 1)
        err = fConn->Exec("ROLLBACK TO " + name + "; RELEASE " + name);
    else if (sqlite3_get_autocommit(fConn->Get()) == 0)
        err = fConn->Exec("ROLLBACK");
    if (err != VE_OK) {
        _CheckTransactionAlive();
        return err;
    }
    --fLevel;
    // An inner level's roll back may have undone the counter's write: it is
    // written again at the commit. The outermost one ends the reservations.
    _NoteReservedHighs();
    for (ReservedSequence& r : fReservedSequences)
        r.fWritten = 0;
    if (fLevel == 0)
        fReservedSequences.clear();
    VError journaled = _Journal(DB8Z_Journal_RollBack, nullptr, 0, false);
    if (fLevel == 0) {
        // The clients read again what the rolled-back changes touched.
        _FlushServedChanges();
        fBase->_BumpTransactions(-1);
        fBase->_UnlockRuns(fHeldLocks, this);
        fHeldLocks.clear();
    }
    _RestoreSequences();
    return journaled != VE_OK ? journaled : remote;
}

void CDB8ZBaseContext::_CheckTransactionAlive()
{
    // SQLite rolls a whole transaction back by itself on some failures (a
    // full disk, an I/O error): the levels and the locks kept for it end too.
    // While paused, failures come from the outside connection.
    if (fPaused || fLevel == 0 || !fConn || sqlite3_get_autocommit(fConn->Get()) == 0)
        return;
    for (size_t level = fLevel; level > 0; --level)
        (void)_Journal(DB8Z_Journal_RollBack, nullptr, 0, false);
    fLevel = 0;
    _NoteReservedHighs();
    fReservedSequences.clear();
    _FlushServedChanges();
    fBase->_BumpTransactions(-1);
    fBase->_UnlockRuns(fHeldLocks, this);
    fHeldLocks.clear();
    _RestoreSequences();
}

void CDB8ZBaseContext::_NoteServedChange(const db8z::DataOperation& inOperation)
{
    CDB8ZBase::ServedChange change;
    change.fTable = inOperation.fTable->GetNum();
    change.fRecord = inOperation.fKind == db8z::DataOperation::kTruncate ? -1 : int32_t(inOperation.fRecordID);
    change.fKind = uint8_t(inOperation.fKind);
    change.fOrigin = fChangeOrigin;
    fServedPending.push_back(change);
    // Outside a transaction the change is committed already.
    if (CurrentTransactionLevel() == 0)
        _FlushServedChanges();
}

void CDB8ZBaseContext::_FlushServedChanges()
{
    fBase->_NoteServedChanges(fServedPending);
    fServedPending.clear();
}

void CDB8ZBaseContext::_NoteSequenceTaken(const std::string& inTableUUID)
{
    if (CurrentTransactionLevel() > 0 &&
        std::find(fSequencesTaken.begin(), fSequencesTaken.end(), inTableUUID) == fSequencesTaken.end())
        fSequencesTaken.push_back(inTableUUID);
}

void CDB8ZBaseContext::_RestoreSequences()
{
    if (fSequencesTaken.empty() || !fConn)
        return;
    // Outside any transaction the write is committed at once, so the
    // numbers stay used across a close and reopen too. Inside an outer
    // level it is part of that level, and restored again if it rolls back.
    static const char* const kRestore =
        "INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2) "
        "ON CONFLICT(table_uuid) DO UPDATE SET next = max(next, ?2)";
    // A failure pushes nothing: the roll back itself went well, and the
    // base's highs still keep the numbers while the data file is open.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(fConn->Get(), kRestore, -1, &st, nullptr) == SQLITE_OK) {
        for (const std::string& uuid : fSequencesTaken) {
            sqlite3_bind_text(st, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, fBase->_GetSequenceHigh(uuid));
            (void)sqlite3_step(st);
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    if (fLevel == 0)
        fSequencesTaken.clear();
}

CDB8ZBaseContext::ReservedSequence* CDB8ZBaseContext::_ReservedSequence(const CDB8ZTable* inTable)
{
    if (fReservedSequences.empty())
        return nullptr;
    // The reservation holds only while the transaction that made it holds
    // the write lock: SQLite may have ended it by itself after a failure.
    sqlite3* db = fConn && !fPaused && fLevel > 0 ? fConn->Get() : nullptr;
    if (db == nullptr || sqlite3_get_autocommit(db) != 0 || sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE) {
        // The numbers counted stay given: the statement the caller runs
        // instead starts past them.
        _NoteReservedHighs();
        return nullptr;
    }
    for (ReservedSequence& r : fReservedSequences)
        if (r.fTable == inTable)
            return &r;
    return nullptr;
}

void CDB8ZBaseContext::_ReserveSequence(const CDB8ZTable* inTable, const std::string& inUUID, int64_t inLast)
{
    sqlite3* db = fConn && !fPaused && fLevel > 0 ? fConn->Get() : nullptr;
    if (db == nullptr || sqlite3_get_autocommit(db) != 0 || sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE)
        return;
    _ForgetReservedSequence(inTable);
    fReservedSequences.push_back(ReservedSequence{inTable, inUUID, inLast, inLast});
}

void CDB8ZBaseContext::_ForgetReservedSequence(const CDB8ZTable* inTable)
{
    std::erase_if(fReservedSequences, [&](const ReservedSequence& r) { return r.fTable == inTable; });
}

void CDB8ZBaseContext::_NoteReservedHighs()
{
    for (const ReservedSequence& r : fReservedSequences)
        fBase->_NoteSequenceHigh(r.fUUID, r.fLast);
}

VError CDB8ZBaseContext::_WriteReservedSequences()
{
    if (fReservedSequences.empty() || !fConn)
        return VE_OK;
    VError err = VE_OK;
    sqlite3_stmt* st = fConn->Prepare("INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2) "
                                      "ON CONFLICT(table_uuid) DO UPDATE SET next = max(next, ?2)",
                                      err);
    if (st == nullptr)
        return err;
    for (ReservedSequence& r : fReservedSequences) {
        if (r.fLast <= r.fWritten)
            continue;
        sqlite3_bind_text(st, 1, r.fUUID.c_str(), int(r.fUUID.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, r.fLast);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            return fConn->ThrowLast(rc);
        r.fWritten = r.fLast;
    }
    return VE_OK;
}

int64_t CDB8ZBase::_GetSequenceHigh(const std::string& inTableUUID) const
{
    std::lock_guard<std::mutex> lock(fSequenceMutex);
    auto it = fSequenceHighs.find(inTableUUID);
    return it != fSequenceHighs.end() ? it->second : 0;
}

void CDB8ZBase::_NoteSequenceHigh(const std::string& inTableUUID, int64_t inNumber)
{
    std::lock_guard<std::mutex> lock(fSequenceMutex);
    int64_t& high = fSequenceHighs[inTableUUID];
    high = std::max(high, inNumber);
}

void CDB8ZBase::_ResetSequenceHigh(const std::string& inTableUUID, int64_t inNumber)
{
    std::lock_guard<std::mutex> lock(fSequenceMutex);
    fSequenceHighs[inTableUUID] = inNumber;
}

void CDB8ZBase::_ForgetSequenceHighs()
{
    std::lock_guard<std::mutex> lock(fSequenceMutex);
    fSequenceHighs.clear();
}

OVAK_HOT_CODE void CDB8ZBaseContext::_KeepLockUntilEnd(int16_t inTable, int32_t inRecord)
{
    if (!fHeldLocks.empty() && fHeldLocks.back().fTable == inTable && fHeldLocks.back().fLast < INT32_MAX &&
        fHeldLocks.back().fLast + 1 == inRecord)
        fHeldLocks.back().fLast = inRecord;
    else
        fHeldLocks.push_back(CDB8ZBase::LockRun{inTable, inRecord, inRecord});
}

void CDB8ZBaseContext::_ExpectNewRecords(int32_t inCount)
{
    // Outside a transaction each lock goes with its record; a remote
    // base's locks are the server's.
    if (inCount <= 1 || CurrentTransactionLevel() == 0 || fBase == nullptr || fBase->IsRemote())
        return;
    fBase->_ReserveLocks(size_t(inCount));
}

OVAK_HOT_CODE db8z::DataOperation& CDB8ZBaseContext::_SaveOperation()
{
    if (!fSaveOp)
        fSaveOp = std::make_unique<db8z::DataOperation>();
    db8z::DataOperation& op = *fSaveOp;
    op.fKind = db8z::DataOperation::kInsert;
    op.fTable = nullptr;
    op.fRecordID = -1;
    op.fFields.clear();
    op.fValues.clear();
    op.fStamp = 0;
    op.fNumbersGiven = false;
    return op;
}

}  // namespace ovak
