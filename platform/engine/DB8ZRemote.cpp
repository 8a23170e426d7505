// A base served over the network (see DB8ZRemote.h): the client's opening
// and changes, and the serving side's answers.
#include "platform/engine/DB8ZRemote.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

using db8z::Cell;
using db8z::DataOperation;

namespace {

// The bytes a stream still holds.
int64_t Remaining(const VStream& inStream) { return inStream.GetSize() - inStream.GetPos(); }

void WriteOutcome(VStream& outReply, VError inError, const VString& inMessage)
{
    (void)outReply.PutLong8(int64_t(inError));
    (void)inMessage.WriteToStream(&outReply);
}

// The server's outcome at the head of a reply: VE_OK, or its error pushed
// here with the server's message.
VError ReadOutcome(VStream& inReply)
{
    int64_t code = 0;
    VString message;
    if (inReply.GetLong8(code) != VE_OK || message.ReadFromStream(&inReply) != VE_OK)
        return db8z_ThrowError(DB8Z_ERR_SQLITE, nullptr);
    if (code == 0)
        return VE_OK;
    return vThrowError(VError(code), message);
}

void WriteCell(VStream& outStream, const Cell& inCell)
{
    (void)outStream.PutByte(inCell.fKind);
    switch (inCell.fKind) {
        case Cell::kInt:
            (void)outStream.PutLong8(inCell.fInt);
            break;
        case Cell::kReal:
            (void)outStream.PutReal(inCell.fReal);
            break;
        case Cell::kText16:
        case Cell::kBlob:
            (void)outStream.PutLong(int32_t(inCell.fSize));
            if (inCell.fSize > 0)
                (void)outStream.PutData(inCell.Data(), VSize(inCell.fSize));
            break;
        default:
            break;
    }
}

// A cell as the client sent it; false for an unknown kind or a size beyond
// what the body holds.
bool ReadCell(VStream& inStream, Cell& outCell)
{
    const uint8_t kind = inStream.GetByte();
    if (inStream.GetLastError() != VE_OK || kind > Cell::kBlob)
        return false;
    outCell = Cell();
    outCell.fKind = Cell::Kind(kind);
    switch (outCell.fKind) {
        case Cell::kInt:
            return inStream.GetLong8(outCell.fInt) == VE_OK;
        case Cell::kReal:
            return inStream.GetReal(outCell.fReal) == VE_OK;
        case Cell::kText16:
        case Cell::kBlob: {
            const int32_t size = inStream.GetLong();
            if (inStream.GetLastError() != VE_OK || size < 0 || size > Remaining(inStream) ||
                (outCell.fKind == Cell::kText16 && size % 2 != 0))
                return false;
            outCell.fOwned.resize(size_t(size));
            if (size > 0 && inStream.GetData(outCell.fOwned.data(), VSize(size)) != VE_OK)
                return false;
            outCell.OwnRead();
            return true;
        }
        default:
            return true;
    }
}

std::string WithSlash(const VString& inFolder)
{
    std::string folder = inFolder.ToStdString();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void RemoveSQLiteFile(const std::string& inPath)
{
    std::remove(inPath.c_str());
    std::remove((inPath + "-wal").c_str());
    std::remove((inPath + "-shm").c_str());
    std::remove((inPath + "-journal").c_str());
}

}   // namespace

namespace {

// The turn of the served bases' changes made outside a transaction (any
// session's thread): taken for at most a time-out, given back by its
// taker. A flag under a mutex and a condition rather than a timed mutex,
// whose timed lock the thread sanitizer does not see.
class ServedWriteTurn {
public:
    // False when the turn did not come within inTimeOut.
    bool TakeFor(std::chrono::milliseconds inTimeOut)
    {
        std::unique_lock<std::mutex> lock(fMutex);
        if (!fFree.wait_for(lock, inTimeOut, [this] { return !fTaken; }))
            return false;
        fTaken = true;
        return true;
    }
    void Give()
    {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            fTaken = false;
        }
        fFree.notify_one();
    }

private:
    std::mutex fMutex;
    std::condition_variable fFree;
    bool fTaken = false;   // guarded by fMutex
};
ServedWriteTurn sServedWriteTurn;

// The turn while held, given back at the latest when it goes.
class HeldTurn {
public:
    HeldTurn() = default;
    HeldTurn(const HeldTurn&) = delete;
    HeldTurn& operator=(const HeldTurn&) = delete;
    ~HeldTurn() { Give(); }
    void TakeFor(std::chrono::milliseconds inTimeOut) { fHeld = sServedWriteTurn.TakeFor(inTimeOut); }
    void Give()
    {
        if (fHeld)
            sServedWriteTurn.Give();
        fHeld = false;
    }

private:
    bool fHeld = false;
};

// The link to its network manager of each open remote base. Never
// destroyed: a base held by a static object closes after the statics made
// since, and its closing still forgets its link here.
std::mutex& remote_LinksMutex()
{
    static std::mutex* const sMutex = new std::mutex;
    return *sMutex;
}
std::map<const CDB8ZBase*, std::shared_ptr<DB8ZNetworkLink>>& remote_Links()
{
    static auto* const sLinks = new std::map<const CDB8ZBase*, std::shared_ptr<DB8ZNetworkLink>>;
    return *sLinks;
}

}   // namespace

bool db8z_IsRemoteRequestKind(int16_t inKind)
{
    return inKind >= kDB8ZRequest_OpenBase && inKind <= kDB8ZRequest_Select;
}

// ---------------------------------------------------------------------------
// The client

DB8ZNetworkManager::DB8ZNetworkManager() : fLink(std::make_shared<DB8ZNetworkLink>()) { fLink->fManager = this; }

DB8ZNetworkManager::~DB8ZNetworkManager()
{
    // Waits for the requests being made through it; the bases that still
    // hold the link send nothing more.
    std::unique_lock<std::shared_mutex> lock(fLink->fMutex);
    fLink->fManager = nullptr;
}

std::unique_ptr<IDB8ZStreamRequest> db8z_CreateRemoteRequest(const CDB8ZBase* inBase, CDB8ZBaseContext* inContext,
                                                             int16_t inKind)
{
    std::shared_ptr<DB8ZNetworkLink> link;
    if (inBase != nullptr && !inBase->_IsRemoteClosed()) {
        std::lock_guard<std::mutex> lock(remote_LinksMutex());
        const auto found = remote_Links().find(inBase);
        if (found != remote_Links().end())
            link = found->second;
    }
    if (link) {
        std::shared_lock<std::shared_mutex> lock(link->fMutex);
        if (DB8ZNetworkManager* manager = link->fManager.load())
            return manager->CreateRequest(inContext, inKind);
    }
    (void)db8z_ThrowError(DB8Z_ERR_SERVER_GONE);
    return nullptr;
}

void db8z_ForgetNetworkLink(const CDB8ZBase* inBase)
{
    std::lock_guard<std::mutex> lock(remote_LinksMutex());
    remote_Links().erase(inBase);
}

CDB8ZBase* CDB8ZManager::OpenRemoteBase(DB8ZNetworkManager* inManager, const VUUID& inDatabaseUUID,
                                        const VString& inLocalFolder, VError& outError)
{
    outError = VE_OK;
    const std::string folder = WithSlash(inLocalFolder);
    if (inManager == nullptr || folder.empty()) {
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
        return nullptr;
    }
    std::unique_ptr<IDB8ZStreamRequest> request = inManager->CreateRequest(nullptr, kDB8ZRequest_OpenBase);
    if (!request) {
        outError = vGetLastError();
        return nullptr;
    }
    VString uuidText;
    if (!inDatabaseUUID.IsNullUUID())
        inDatabaseUUID.GetString(uuidText);
    (void)uuidText.WriteToStream(request->GetOutputStream());
    if ((outError = request->Send()) != VE_OK)
        return nullptr;
    VStream& reply = *request->GetInputStream();
    if ((outError = ReadOutcome(reply)) != VE_OK)
        return nullptr;
    VString served;
    auto definition = AdoptRef(new VValueBag());
    int64_t size = 0;
    if (served.ReadFromStream(&reply) != VE_OK || definition->ReadFromStream(&reply) != VE_OK ||
        reply.GetLong8(size) != VE_OK || size < 0 || size > kDB8ZMaxRemoteDataCopy || size > Remaining(reply)) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
        return nullptr;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    if (size > 0 && reply.GetData(bytes.data(), VSize(size)) != VE_OK) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
        return nullptr;
    }
    // The copy replaces the one of an earlier opening.
    const std::string structurePath = folder + "served.8zbase";
    const std::string dataPath = folder + "served.8zdata";
    RemoveSQLiteFile(structurePath);
    RemoveSQLiteFile(dataPath);
    const int fd = ::open(dataPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? size_t(n) : 0;
    }
    if (fd >= 0 && ::close(fd) != 0)
        written = false;
    if (!written) {
        RemoveSQLiteFile(dataPath);
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return nullptr;
    }
    VRefPtr<CDB8ZBase> base(CreateBase(VString(structurePath.c_str()), definition.Get(), outError), false);
    if (!base)
        return nullptr;
    VUUID uuid;
    if (uuid.FromHexString(served) && !uuid.IsNullUUID())
        base->fUUID = uuid;
    // The copy is a cache, taken again at each opening: the server's commits
    // are the durable ones, so the copy's need not wait for the disk.
    base->SetFasterCommits(true);
    if ((outError = base->OpenDataFile(VString(dataPath.c_str()), true)) != VE_OK) {
        base->Close();
        return nullptr;
    }
    base->fNetworkManager = inManager;
    {
        std::lock_guard<std::mutex> lock(remote_LinksMutex());
        remote_Links()[base.Get()] = inManager->_GetLink();
    }
    // The server's serial the copy was taken at (a server that does not
    // say: from its start).
    int64_t serial = 0;
    if (Remaining(reply) >= 8 && reply.GetLong8(serial) == VE_OK && serial > 0)
        base->_SetSeenServedSerial(uint64_t(serial));
    return RetainRefCountable(base.Get());
}

VError CDB8ZBase::TakeUpServedStructure(bool& outChanged)
{
    outChanged = false;
    if (!IsRemote())
        return VE_OK;
    std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(this, nullptr, kDB8ZRequest_Structure);
    if (!request)
        return vGetLastError();
    if (VError err = request->Send(); err != VE_OK)
        return err;
    VStream& reply = *request->GetInputStream();
    if (VError err = ReadOutcome(reply); err != VE_OK)
        return err;
    const int32_t stamp = reply.GetLong();
    auto definition = AdoptRef(new VValueBag());
    if (reply.GetLastError() != VE_OK || definition->ReadFromStream(&reply) != VE_OK)
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (fServedStamp != 0 && stamp == fServedStamp)
        return VE_OK;
    VError err = _TakeUpDefinition(*definition, outChanged);
    if (err == VE_OK)
        fServedStamp = stamp;
    return err;
}

VError CDB8ZBaseContext::_RemoteApply(DataOperation& ioOp)
{
    CDB8ZTable* t = ioOp.fTable;
    const bool insertOrUpdate = ioOp.fKind == DataOperation::kInsert || ioOp.fKind == DataOperation::kUpdate;
    if (insertOrUpdate) {
        fApplyCells.resize(ioOp.fFields.size());
        for (size_t i = 0; i < ioOp.fFields.size(); ++i) {
            // The values outlive the change: texts are kept in place.
            VError err = db8z::MakeCell(t->GetField(ioOp.fFields[i])->GetTyp(), ioOp.fValues[i], true, fApplyCells[i]);
            if (err != VE_OK)
                return err;
        }
    }
    std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(fBase.Get(), this, kDB8ZRequest_Apply);
    // The server makes a context for this one at such a request.
    fServerHasContext = true;
    if (!request)
        return vGetLastError();
    VStream& out = *request->GetOutputStream();
    (void)out.PutLong8(_GetRemoteID());
    (void)out.PutWord(t->GetNum());
    (void)out.PutByte(uint8_t(ioOp.fKind));
    (void)out.PutLong8(ioOp.fKind == DataOperation::kInsert ? -1 : ioOp.fRecordID);
    (void)out.PutLong(ioOp.fStamp);
    const size_t count = insertOrUpdate ? ioOp.fFields.size() : 0;
    (void)out.PutLong(int32_t(count));
    for (size_t i = 0; i < count; ++i) {
        (void)out.PutWord(ioOp.fFields[i]);
        WriteCell(out, fApplyCells[i]);
    }
    if (VError err = request->Send(); err != VE_OK)
        return err;
    VStream& reply = *request->GetInputStream();
    if (VError err = ReadOutcome(reply); err != VE_OK)
        return err;
    int64_t record = 0;
    if (reply.GetLong8(record) != VE_OK || record < 0 || record > INT32_MAX)
        return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    if (ioOp.fKind == DataOperation::kInsert)
        ioOp.fRecordID = record;
    static const std::vector<Cell> kNoCells;
    ioOp.fCells = insertOrUpdate ? &fApplyCells : &kNoCells;
    return VE_OK;
}

VError CDB8ZBaseContext::_RemoteTransaction(uint8_t inWhat)
{
    std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(fBase.Get(), this, kDB8ZRequest_Transaction);
    // The server makes a context for this one at such a request.
    fServerHasContext = true;
    if (!request)
        return vGetLastError();
    (void)request->GetOutputStream()->PutLong8(_GetRemoteID());
    (void)request->GetOutputStream()->PutByte(inWhat);
    if (VError err = request->Send(); err != VE_OK)
        return err;
    return ReadOutcome(*request->GetInputStream());
}

int64_t CDB8ZBaseContext::_RemoteSequence(int16_t inTable, VError& outError)
{
    std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(fBase.Get(), this, kDB8ZRequest_Sequence);
    // The server makes a context for this one at such a request.
    fServerHasContext = true;
    if (!request) {
        outError = vGetLastError();
        return -1;
    }
    (void)request->GetOutputStream()->PutLong8(_GetRemoteID());
    (void)request->GetOutputStream()->PutWord(inTable);
    if ((outError = request->Send()) != VE_OK)
        return -1;
    VStream& reply = *request->GetInputStream();
    if ((outError = ReadOutcome(reply)) != VE_OK)
        return -1;
    int64_t number = 0;
    if (reply.GetLong8(number) != VE_OK || number <= 0) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
        return -1;
    }
    return number;
}

namespace {

// What a change of the log answers for its record (kind byte of the reply).
enum : uint8_t { kChange_Present = 0, kChange_Gone = 1, kChange_Truncated = 2 };

// The largest number of changed records of the log one reply carries: a
// client asks again for the rest.
constexpr int32_t kMaxChangesPerReply = 4096;

}   // namespace

bool CDB8ZBaseContext::_RemoteLock(uint8_t inOperation, const std::vector<std::pair<int16_t, int32_t>>& inRecords,
                                   VValueBag* outHolder)
{
    std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(fBase.Get(), this, kDB8ZRequest_Lock);
    // The server makes a context for this one at such a request.
    fServerHasContext = true;
    if (!request)
        return false;
    VStream& out = *request->GetOutputStream();
    (void)out.PutLong8(_GetRemoteID());
    (void)out.PutByte(inOperation);
    (void)out.PutLong(int32_t(inRecords.size()));
    for (const auto& [table, record] : inRecords) {
        (void)out.PutWord(table);
        (void)out.PutLong(record);
    }
    // Who takes a lock: the identification the other clients are shown.
    if (inOperation == 1)
        (void)fExtraData.WriteToStream(&out);
    if (request->Send() != VE_OK)
        return false;
    VStream& reply = *request->GetInputStream();
    if (ReadOutcome(reply) != VE_OK)
        return false;
    if (inOperation != 1 && inOperation != 3)
        return true;
    const uint8_t granted = reply.GetByte();
    if (reply.GetLastError() != VE_OK)
        return false;
    if (granted == 1)
        return true;
    VValueBag holder;
    if (holder.ReadFromStream(&reply) == VE_OK && outHolder != nullptr)
        *outHolder = holder;
    return false;
}

namespace {

// One transaction around a catch-up's writes to the copy, committed when it
// goes (a reply cut short keeps what it wrote: each record is whole, and
// the serial did not move, so the next catch-up writes them again).
class CopyWrites {
public:
    CopyWrites(sqlite3* inDB, bool inWanted)
    {
        if (inWanted && sqlite3_get_autocommit(inDB) != 0 &&
            sqlite3_exec(inDB, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
            fDB = inDB;
    }
    ~CopyWrites() { (void)Commit(); }
    // False when the writes could not be committed (they are rolled back).
    bool Commit()
    {
        sqlite3* db = fDB;
        fDB = nullptr;
        if (db == nullptr || sqlite3_get_autocommit(db) != 0)
            return true;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    CopyWrites(const CopyWrites&) = delete;
    CopyWrites& operator=(const CopyWrites&) = delete;

private:
    sqlite3* fDB = nullptr;
};

}   // namespace

bool CDB8ZBaseContext::_MayCatchUp(bool inAgainInRun) const
{
    // Not inside a transaction (its reads keep its own view), nor while a
    // statement or a read run is under way on the copy's connection, nor
    // while another context of the copy holds a transaction: writing the
    // copy would wait for it, and it may wait for this process's turn.
    if (fCatchingUp || fPaused || fLevel > 0 || !fConn || sqlite3_get_autocommit(fConn->Get()) == 0 || fBase->IsBusy())
        return false;
    // Inside a run of reads the first read asked already, unless a lock
    // granted since may guard what its last holder saved after that.
    if (fCatchUpRuns > 0 && fCaughtUpInRun && !inAgainInRun && !fCatchUpDue)
        return false;
    for (sqlite3_stmt* st = sqlite3_next_stmt(fConn->Get(), nullptr); st != nullptr;
         st = sqlite3_next_stmt(fConn->Get(), st))
        if (sqlite3_stmt_busy(st))
            return false;
    return true;
}

void CDB8ZBaseContext::_RemoteCatchUp()
{
    if (_MayCatchUp())
        _TakeUpServedChanges(nullptr);
}

void CDB8ZBaseContext::_TakeUpServedChanges(VStream* inFirstReply)
{
    fCatchingUp = true;
    fCaughtUpInRun = fCatchUpRuns > 0;
    fCatchUpDue = false;
    struct Reset {
        bool& fFlag;
        ~Reset() { fFlag = false; }
    } reset{fCatchingUp};
    std::lock_guard<std::mutex> once(fBase->_GetCatchUpMutex());
    StErrorDrop dropped;   // a copy that cannot catch up is read as it is
    bool more = false;
    if (inFirstReply != nullptr &&
        (ReadOutcome(*inFirstReply) != VE_OK || !_TakeUpChangesReply(*inFirstReply, more) || !more))
        return;
    for (int round = 0; round < 64; ++round) {
        std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(fBase.Get(), this, kDB8ZRequest_Changes);
        if (!request)
            return;
        (void)request->GetOutputStream()->PutLong8(_GetRemoteID());
        (void)request->GetOutputStream()->PutLong8(int64_t(fBase->_GetSeenServedSerial()));
        if (request->Send() != VE_OK)
            return;
        VStream& reply = *request->GetInputStream();
        if (ReadOutcome(reply) != VE_OK || !_TakeUpChangesReply(reply, more) || !more)
            return;
    }
}

bool CDB8ZBaseContext::_TakeUpChangesReply(VStream& reply, bool& outMore)
{
    outMore = false;
    int64_t serial = 0;
    if (reply.GetLong8(serial) != VE_OK || serial < 0)
        return false;
    const uint8_t more = reply.GetByte();
    const int32_t count = reply.GetLong();
    // Each change takes at least eleven bytes: table, record and kind.
    if (reply.GetLastError() != VE_OK || count < 0 || int64_t(count) * 11 > Remaining(reply))
        return false;
    // The reply's records are written to the copy in one transaction
    // of its connection (one commit, not one per record); when it
    // cannot start, each is written on its own, as it is when a
    // journal records the copy's changes (each is a transaction there).
    CopyWrites writes(fConn->Get(), count > 1 && fBase->_GetJournal() == nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const int16_t tableNumber = reply.GetWord();
        int64_t record = 0;
        if (reply.GetLong8(record) != VE_OK)
            return false;
        const uint8_t kind = reply.GetByte();
        if (reply.GetLastError() != VE_OK || kind > kChange_Truncated)
            return false;
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(tableNumber), false);
        db8z::DataOperation op;
        op.fTable = table.Get();
        std::vector<Cell> cells;
        static const std::vector<Cell> kNoCells;
        if (kind == kChange_Present) {
            op.fStamp = reply.GetLong();
            const int32_t fields = reply.GetLong();
            if (reply.GetLastError() != VE_OK || fields < 0 || int64_t(fields) * 3 > Remaining(reply))
                return false;
            cells.resize(size_t(fields));
            for (int32_t f = 0; f < fields; ++f) {
                op.fFields.push_back(reply.GetWord());
                if (reply.GetLastError() != VE_OK || !ReadCell(reply, cells[size_t(f)]))
                    return false;
            }
        }
        // A table this copy does not have (yet) is left to the next
        // take-up of the structure.
        if (!table || (kind != kChange_Truncated && (record < 0 || record > INT32_MAX)))
            continue;
        bool known = true;
        for (int16_t n : op.fFields)
            known = known && n >= 1 && n <= table->CountFields() && table->GetField(n) != nullptr;
        if (!known)
            continue;
        // The copy takes the very cells the server holds: a record it
        // has is written over, one it lacks is added with its number.
        op.fRecordID = record;
        if (kind == kChange_Truncated) {
            op.fKind = db8z::DataOperation::kTruncate;
            op.fCells = &kNoCells;
            (void)_Apply(op);
        } else if (kind == kChange_Gone) {
            op.fKind = db8z::DataOperation::kDelete;
            op.fCells = &kNoCells;
            (void)_Apply(op);
        } else {
            op.fKind = db8z::DataOperation::kUpdate;
            op.fCells = &cells;
            if (_Apply(op) != VE_OK) {
                op.fKind = db8z::DataOperation::kInsert;
                op.fRecordID = record;
                (void)_Apply(op);
            }
        }
    }
    // The copy moves on to the server's serial only with the records.
    if (!writes.Commit())
        return false;
    fBase->_SetSeenServedSerial(uint64_t(serial));
    outMore = more != 0;
    return true;
}

// ---------------------------------------------------------------------------
// The serving side

CDB8ZRemoteSession::CDB8ZRemoteSession(CDB8ZBase* inBase) : fBase(inBase)
{
    // Only compared, never followed.
    static std::atomic<uintptr_t> sLastOrigin{0};
    fOrigin = reinterpret_cast<const void*>(++sLastOrigin);
    // Its clients' copies follow the changes committed on it from now on.
    if (fBase)
        fBase->_SetServed();
}

CDB8ZRemoteSession::~CDB8ZRemoteSession() = default;

CDB8ZBaseContext* CDB8ZRemoteSession::_Context(int64_t inID)
{
    auto found = fContexts.find(inID);
    if (found != fContexts.end())
        return found->second.Get();
    // A client holds few contexts at a time; a peer that makes endless ones
    // gets no more.
    constexpr size_t kMaxContexts = 4096;
    if (fContexts.size() >= kMaxContexts)
        return nullptr;
    VRefPtr<CDB8ZBaseContext> context(fBase->NewContext(), false);
    if (!context)
        return nullptr;
    (void)context->GetExtraData().SetString(StPackedDictionaryKey("task_name"), VString("remote client"));
    context->_SetChangeOrigin(fOrigin);
    return (fContexts[inID] = context).Get();
}

bool CDB8ZRemoteSession::Serve(int16_t inKind, VStream& inBody, VStream& outReply)
{
    if (!fBase) {
        WriteOutcome(outReply, db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND), VString("No base is served."));
        return true;
    }
    StErrorDrop dropped;
    bool ok = false;
    switch (inKind) {
        case kDB8ZRequest_OpenBase:
            ok = _OpenBase(inBody, outReply);
            break;
        case kDB8ZRequest_Apply:
            ok = _Apply(inBody, outReply);
            break;
        case kDB8ZRequest_Transaction:
            ok = _Transaction(inBody, outReply);
            break;
        case kDB8ZRequest_Sequence:
            ok = _Sequence(inBody, outReply);
            break;
        case kDB8ZRequest_Structure:
            _Structure(outReply);
            ok = true;
            break;
        case kDB8ZRequest_Lock:
            ok = _Lock(inBody, outReply);
            break;
        case kDB8ZRequest_Changes:
            ok = _Changes(inBody, outReply);
            break;
        case kDB8ZRequest_Select:
            ok = _Select(inBody, outReply);
            break;
        case kDB8ZRequest_EndContext: {
            int64_t id = 0;
            ok = inBody.GetLong8(id) == VE_OK;
            if (ok) {
                fContexts.erase(id);
                WriteOutcome(outReply, VE_OK, VString());
            }
            break;
        }
        default:
            break;
    }
    // What the served base reported went into the reply.
    return ok;
}

namespace {

// The outcome of an engine call into the reply: its code and the message of
// the last error it pushed.
void WriteCallOutcome(VStream& outReply, VError inError)
{
    VString message;
    if (inError != VE_OK) {
        VErrorContext& errors = VErrorContext::Current();
        if (errors.GetCount() > 0)
            message = errors.GetNth(errors.GetCount())->GetMessage();
    }
    WriteOutcome(outReply, inError, message);
}

}   // namespace

bool CDB8ZRemoteSession::_OpenBase(VStream& inBody, VStream& outReply)
{
    VString asked;
    if (asked.ReadFromStream(&inBody) != VE_OK)
        return false;
    VUUID uuid;
    if (!asked.IsEmpty() && (!uuid.FromHexString(asked) || uuid != fBase->GetUUID())) {
        WriteCallOutcome(outReply, db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND, &asked));
        return true;
    }
    // A consistent copy of the data file, taken while the others write, in
    // a folder of its own (nobody else can put a file or link in its place).
    char folder[] = "/tmp/db8z-remote-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        WriteCallOutcome(outReply, db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE));
        return true;
    }
    const std::string path = std::string(folder) + "/copy";
    int64_t next = 0;
    // The copy holds at least every change up to this serial: the client's
    // catch-ups start there.
    const uint64_t serial = fBase->_GetServedSerial();
    VError err = fBase->CopyDataFileForBackup(VString(path.c_str()), next);
    std::vector<char> bytes;
    if (err == VE_OK) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f != nullptr && std::fseek(f, 0, SEEK_END) == 0) {
            const long size = std::ftell(f);
            if (size > kDB8ZMaxRemoteDataCopy) {
                const VString detail("The data file is too big to be copied to a client.");
                err = db8z_ThrowError(DB8Z_ERR_BUSY, &detail);
            } else if (size >= 0) {
                bytes.resize(size_t(size));
                std::rewind(f);
                if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
                    err = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
            }
        } else {
            err = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        }
        if (f != nullptr)
            std::fclose(f);
    }
    RemoveSQLiteFile(path);
    ::rmdir(folder);
    VRefPtr<VValueBag> definition(err == VE_OK ? fBase->RetainStructureDefinition() : nullptr, false);
    if (err == VE_OK && !definition)
        err = db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
    WriteCallOutcome(outReply, err);
    if (err != VE_OK)
        return true;
    VString uuidText;
    fBase->GetUUID().GetString(uuidText);
    (void)uuidText.WriteToStream(&outReply);
    (void)definition->WriteToStream(&outReply);
    (void)outReply.PutLong8(int64_t(bytes.size()));
    if (!bytes.empty())
        (void)outReply.PutData(bytes.data(), VSize(bytes.size()));
    (void)outReply.PutLong8(int64_t(serial));
    return true;
}

bool CDB8ZRemoteSession::_Apply(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    int64_t record = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const int16_t tableNumber = inBody.GetWord();
    const uint8_t kind = inBody.GetByte();
    if (inBody.GetLong8(record) != VE_OK)
        return false;
    const int32_t stamp = inBody.GetLong();
    const int32_t count = inBody.GetLong();
    // Each field takes at least three bytes: its number and its cell's kind.
    if (inBody.GetLastError() != VE_OK || kind > DataOperation::kTruncate || count < 0 ||
        int64_t(count) * 3 > Remaining(inBody))
        return false;
    std::vector<int16_t> fields(static_cast<size_t>(count));
    std::vector<Cell> cells(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        fields[size_t(i)] = inBody.GetWord();
        if (inBody.GetLastError() != VE_OK || !ReadCell(inBody, cells[size_t(i)]))
            return false;
    }
    VRefPtr<CDB8ZTable> table(fBase->RetainTable(tableNumber), false);
    VError err = VE_OK;
    if (!table)
        err = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    for (int16_t n : fields)
        if (err == VE_OK && (n < 1 || n > table->CountFields() || table->GetField(n) == nullptr))
            err = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    const bool writesCells = kind == DataOperation::kInsert || kind == DataOperation::kUpdate;
    if (err == VE_OK && !writesCells && count != 0)
        return false;
    if (err == VE_OK && kind != DataOperation::kInsert && kind != DataOperation::kTruncate &&
        (record < 0 || record > INT32_MAX))
        err = db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    CDB8ZBaseContext* context = err == VE_OK ? _Context(id) : nullptr;
    if (err == VE_OK && context == nullptr)
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    DataOperation op;
    if (err == VE_OK) {
        op.fKind = DataOperation::Kind(kind);
        op.fTable = table.Get();
        op.fRecordID = kind == DataOperation::kInsert ? -1 : record;
        op.fFields = fields;
        op.fStamp = stamp;
        static const std::vector<Cell> kNoCells;
        op.fCells = writesCells ? &cells : &kNoCells;
        // Clients' changes outside a transaction take turns here rather
        // than meet at the data file's write lock, whose busy wait sleeps
        // a millisecond or more; a change inside a transaction goes
        // straight on (it may hold that lock, and a turn taken here could
        // then wait for it). A turn that does not come within the busy
        // time-out (another's change waits for a long transaction) is not
        // waited for longer: the change meets the lock as it would alone.
        // The commit's sync comes after the turn: the changes of the
        // clients that took their turns meanwhile share it, and the reply
        // goes only once it is on the disk.
        HeldTurn turn;
        if (context->CurrentTransactionLevel() == 0)
            turn.TakeFor(std::chrono::milliseconds(CDB8ZManager::Get()->GetBusyTimeOut()));
        db8z::Connection::DeferredCommitSyncs syncs(context->_GetConnection());
        err = context->_Apply(op);
        turn.Give();
        if (VError synced = syncs.Finish(); err == VE_OK)
            err = synced;
    }
    WriteCallOutcome(outReply, err);
    (void)outReply.PutLong8(err == VE_OK ? op.fRecordID : 0);
    return true;
}

bool CDB8ZRemoteSession::_Sequence(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const int16_t tableNumber = inBody.GetWord();
    if (inBody.GetLastError() != VE_OK)
        return false;
    VRefPtr<CDB8ZTable> table(fBase->RetainTable(tableNumber), false);
    CDB8ZBaseContext* context = table ? _Context(id) : nullptr;
    VError err = VE_OK;
    int64_t number = 0;
    if (!table)
        err = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    else if (context == nullptr)
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    else
        number = table->_NextSequence(context, err);
    WriteCallOutcome(outReply, err);
    (void)outReply.PutLong8(err == VE_OK ? number : 0);
    return true;
}

void CDB8ZRemoteSession::_Structure(VStream& outReply)
{
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    const int32_t stamp = fBase->GetStructureStamp();
    VRefPtr<VValueBag> definition(fBase->RetainStructureDefinition(), false);
    WriteCallOutcome(outReply, VE_OK);
    (void)outReply.PutLong(stamp);
    (void)definition->WriteToStream(&outReply);
}

bool CDB8ZRemoteSession::_Lock(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const uint8_t operation = inBody.GetByte();
    const int32_t count = inBody.GetLong();
    // Each record takes six bytes: its table and its number.
    if (inBody.GetLastError() != VE_OK || operation < 1 || operation > 5 || count < 0 ||
        int64_t(count) * 6 > Remaining(inBody) || ((operation == 1 || operation == 3) && count != 1))
        return false;
    std::vector<std::pair<int16_t, int32_t>> records(static_cast<size_t>(count));
    for (auto& [table, record] : records) {
        table = inBody.GetWord();
        record = inBody.GetLong();
    }
    VValueBag holder;
    if (inBody.GetLastError() != VE_OK || (operation == 1 && holder.ReadFromStream(&inBody) != VE_OK))
        return false;
    // Only taking a lock makes the client's context here; the others ask
    // about the contexts that exist.
    CDB8ZBaseContext* context = nullptr;
    if (operation == 1) {
        context = _Context(id);
        if (context == nullptr) {
            WriteCallOutcome(outReply, db8z_ThrowError(DB8Z_ERR_BUSY));
            return true;
        }
    } else if (auto found = fContexts.find(id); found != fContexts.end()) {
        context = found->second.Get();
    }
    if (operation == 1 || operation == 3) {
        const auto [table, record] = records.front();
        bool granted = false;
        bool held = false;
        VValueBag other;
        if (operation == 1) {
            // The server's context shows the client's identification to
            // whoever finds the record locked (other sessions read it while
            // the context holds its other locks).
            fBase->_SetLockHolderIdentification(context, holder);
            // The client counts its own holds and asks once for them all:
            // a lock its context has here already is granted as it is. A
            // lock refused and then found free was given back in between:
            // it is taken again (a few times at most), never answered as
            // granted unless taken, or two clients would both hold it.
            granted = fBase->_GetLockOwner(table, record) == context;
            for (int tries = 0; !granted && !held && tries < 8; ++tries) {
                granted = fBase->_TryLock(table, record, context);
                held = !granted && fBase->_GetLockHolder(table, record, context, other);
            }
        } else {
            held = fBase->_GetLockHolder(table, record, context, other);
        }
        WriteCallOutcome(outReply, VE_OK);
        // Asked who holds it: free reads as 1. Asked to take it: 1 only when
        // taken; refused, the holder follows (empty when it could not be
        // told, the lock changing hands all along).
        (void)outReply.PutByte(operation == 1 ? (granted ? 1 : 0) : (held ? 0 : 1));
        if (operation == 1 ? !granted : held)
            (void)other.WriteToStream(&outReply);
        return true;
    }
    if (context != nullptr && operation == 5)
        fBase->_UnlockAll(context);
    else if (context != nullptr)
        fBase->_UnlockList(records, context);
    WriteCallOutcome(outReply, VE_OK);
    return true;
}

bool CDB8ZRemoteSession::_Changes(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    int64_t since = 0;
    if (inBody.GetLong8(id) != VE_OK || inBody.GetLong8(since) != VE_OK || since < 0)
        return false;
    _WriteChanges(uint64_t(since), outReply);
    return true;
}

void CDB8ZRemoteSession::_WriteChanges(uint64_t inSince, VStream& outReply)
{
    // The records are read as committed, on the session's own reader.
    if (!fReader)
        fReader = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
    CDB8ZBaseContext* context = fReader.Get();
    if (context == nullptr) {
        WriteCallOutcome(outReply, db8z_ThrowError(DB8Z_ERR_BUSY));
        return;
    }
    std::vector<CDB8ZBase::ServedChange> changes;
    uint64_t serial = 0;
    const bool whole = fBase->_GetServedChanges(inSince, fOrigin, changes, serial);
    // A client further behind than the log reaches takes every record of
    // every table again, each table first emptied.
    if (!whole) {
        changes.clear();
        for (int16_t n = 1; n <= fBase->CountTables(); ++n) {
            VRefPtr<CDB8ZTable> table(fBase->RetainTable(n), false);
            if (!table)
                continue;
            changes.push_back({0, n, -1, uint8_t(db8z::DataOperation::kTruncate), nullptr});
            VError err = VE_OK;
            VRefPtr<CDB8ZSelection> all(table->AllRecords(context, err), false);
            for (int32_t pos = 1; all && pos <= all->CountRecords(); ++pos)
                changes.push_back({0, n, all->GetRecordID(pos), uint8_t(db8z::DataOperation::kUpdate), nullptr});
        }
    }
    // Each record once, as it is now; the later of two changes of it wins.
    constexpr uint8_t kReplaced = 0xFF;
    std::vector<CDB8ZBase::ServedChange> unique;
    std::map<std::pair<int16_t, int32_t>, size_t> seen;
    for (const auto& change : changes) {
        const auto key = std::make_pair(change.fTable, change.fRecord);
        if (change.fKind == db8z::DataOperation::kTruncate) {
            // Earlier changes of the table are emptied by it.
            for (auto it = seen.begin(); it != seen.end();) {
                if (it->first.first != change.fTable) {
                    ++it;
                    continue;
                }
                unique[it->second].fKind = kReplaced;
                it = seen.erase(it);
            }
        }
        auto found = seen.find(key);
        if (found != seen.end())
            unique[found->second].fKind = kReplaced;
        seen[key] = unique.size();
        unique.push_back(change);
    }
    // What one reply carries, and whether more waits.
    std::vector<const CDB8ZBase::ServedChange*> sent;
    for (const auto& change : unique)
        if (change.fKind != kReplaced)
            sent.push_back(&change);
    // A whole refresh goes in one reply; the log's changes in pieces.
    uint8_t more = 0;
    if (whole && sent.size() > size_t(kMaxChangesPerReply)) {
        sent.resize(size_t(kMaxChangesPerReply));
        more = 1;
        serial = sent.back()->fSerial;
    }
    WriteCallOutcome(outReply, VE_OK);
    (void)outReply.PutLong8(int64_t(serial));
    (void)outReply.PutByte(more);
    (void)outReply.PutLong(int32_t(sent.size()));
    // The records are read in one read transaction, not one each.
    CDB8ZReadScope readOnce(context);
    for (const CDB8ZBase::ServedChange* change : sent) {
        (void)outReply.PutWord(change->fTable);
        (void)outReply.PutLong8(change->fRecord);
        if (change->fKind == db8z::DataOperation::kTruncate) {
            (void)outReply.PutByte(kChange_Truncated);
            continue;
        }
        VRefPtr<CDB8ZTable> table(fBase->RetainTable(change->fTable), false);
        VError err = VE_OK;
        VRefPtr<CDB8ZRecord> record(table ? table->LoadRecord(change->fRecord, DB8Z_ReadOnly, context, err) : nullptr,
                                    false);
        if (!record) {
            (void)outReply.PutByte(kChange_Gone);
            continue;
        }
        (void)outReply.PutByte(kChange_Present);
        (void)outReply.PutLong(record->GetStamp());
        std::vector<std::pair<int16_t, Cell>> cells;
        for (int16_t n = 1; n <= table->CountFields(); ++n) {
            const CDB8ZField* field = table->GetField(n);
            const VValueSingle* value = field != nullptr ? record->GetFieldValue(n) : nullptr;
            Cell cell;
            if (value != nullptr && db8z::MakeCell(field->GetTyp(), value, false, cell) == VE_OK)
                cells.emplace_back(n, std::move(cell));
        }
        (void)outReply.PutLong(int32_t(cells.size()));
        for (const auto& [n, cell] : cells) {
            (void)outReply.PutWord(n);
            WriteCell(outReply, cell);
        }
    }
}

// ---------------------------------------------------------------------------
// Queries, sorts and a table's records, answered by the server

namespace {

// What a select request asks (its second byte).
enum : uint8_t { kSelect_Query = 1, kSelect_Sort = 2, kSelect_All = 3 };

// How a criterion's value travels: its kind, then a 64-bit number, a real
// or a text. Values of other kinds are not sent (the query runs on the
// copy).
enum : uint8_t {
    kQueryValue_None = 0,
    kQueryValue_Null = 1,
    kQueryValue_Number = 2,
    kQueryValue_Real = 3,
    kQueryValue_Text = 4
};

bool IsNumberKind(ValueKind inKind)
{
    switch (inKind) {
        case VK_BOOLEAN:
        case VK_BYTE:
        case VK_WORD:
        case VK_LONG:
        case VK_LONG8:
        case VK_TIME:
        case VK_DURATION:
            return true;
        default:
            return false;
    }
}

bool CanSendValue(const VValueSingle* inValue)
{
    if (inValue == nullptr || inValue->IsNull())
        return true;
    const ValueKind kind = inValue->GetValueKind();
    return IsNumberKind(kind) || kind == VK_REAL || kind == VK_FLOAT || kind == VK_STRING;
}

void WriteQueryValue(VStream& outStream, const VValueSingle* inValue)
{
    if (inValue == nullptr) {
        (void)outStream.PutByte(kQueryValue_None);
        return;
    }
    if (inValue->IsNull()) {
        (void)outStream.PutByte(kQueryValue_Null);
        (void)outStream.PutWord(int16_t(inValue->GetValueKind()));
        return;
    }
    const ValueKind kind = inValue->GetValueKind();
    if (kind == VK_STRING) {
        (void)outStream.PutByte(kQueryValue_Text);
        (void)outStream.PutWord(int16_t(kind));
        VString text;
        inValue->GetString(text);
        (void)text.WriteToStream(&outStream);
    } else if (kind == VK_REAL || kind == VK_FLOAT) {
        (void)outStream.PutByte(kQueryValue_Real);
        (void)outStream.PutWord(int16_t(kind));
        (void)outStream.PutReal(inValue->GetReal());
    } else {
        (void)outStream.PutByte(kQueryValue_Number);
        (void)outStream.PutWord(int16_t(kind));
        (void)outStream.PutLong8(inValue->GetLong8());
    }
}

// A criterion's value as the client sent it (null in outValue for none);
// false when the form or the kind is not one WriteQueryValue writes.
bool ReadQueryValue(VStream& inStream, std::unique_ptr<VValueSingle>& outValue)
{
    outValue.reset();
    const uint8_t form = inStream.GetByte();
    if (inStream.GetLastError() != VE_OK || form > kQueryValue_Text)
        return false;
    if (form == kQueryValue_None)
        return true;
    const ValueKind kind = ValueKind(inStream.GetWord());
    if (inStream.GetLastError() != VE_OK)
        return false;
    const bool number = IsNumberKind(kind);
    const bool real = kind == VK_REAL || kind == VK_FLOAT;
    if ((form == kQueryValue_Number && !number) || (form == kQueryValue_Real && !real) ||
        (form == kQueryValue_Text && kind != VK_STRING) || (!number && !real && kind != VK_STRING))
        return false;
    const VValueInfo* info = VValueInfo::Get(kind);
    if (info == nullptr)
        return false;
    outValue.reset(info->Generate());
    if (!outValue)
        return false;
    switch (form) {
        case kQueryValue_Null:
            outValue->SetNull(true);
            return true;
        case kQueryValue_Text: {
            VString text;
            if (text.ReadFromStream(&inStream) != VE_OK)
                return false;
            outValue->FromString(text);
            return true;
        }
        case kQueryValue_Real: {
            double real = 0;
            if (inStream.GetReal(real) != VE_OK)
                return false;
            outValue->FromReal(real);
            return true;
        }
        default: {
            int64_t n = 0;
            if (inStream.GetLong8(n) != VE_OK)
                return false;
            outValue->FromLong8(n);
            return true;
        }
    }
}

void WriteIDs(VStream& outStream, const std::vector<int32_t>& inIDs)
{
    (void)outStream.PutLong(int32_t(inIDs.size()));
    for (int32_t id : inIDs)
        (void)outStream.PutLong(id);
}

// A list of record numbers (four bytes each); false beyond what the stream
// holds.
bool ReadIDs(VStream& inStream, std::vector<int32_t>& outIDs)
{
    outIDs.clear();
    const int32_t count = inStream.GetLong();
    if (inStream.GetLastError() != VE_OK || count < 0 || int64_t(count) * 4 > Remaining(inStream))
        return false;
    outIDs.resize(size_t(count));
    for (int32_t& id : outIDs)
        id = inStream.GetLong();
    return inStream.GetLastError() == VE_OK;
}

}   // namespace

VError CDB8ZBaseContext::_RemoteSelect(uint8_t inWhat, int16_t inTable, const VPtrStream& inQuestion,
                                       std::vector<int32_t>& outIDs, std::vector<int32_t>* outLocked)
{
    // The copy's connection is opened first, so that the reply may bring
    // it up to date; opening it does not ask the server.
    if (!fConn && !fPaused && fBase->IsDataFileOpen()) {
        VError err;
        fConn = db8z::Connection::Open(fBase->_GetDataPath(), fBase->IsDataReadWrite(), false, err,
                                       fBase->HasFasterCommits());
    }
    // Even inside a run that asked already: the answer may name records
    // committed since, and taking them up costs no request of its own.
    const bool takesUp = _MayCatchUp(true);
    std::unique_ptr<IDB8ZStreamRequest> request = db8z_CreateRemoteRequest(fBase.Get(), this, kDB8ZRequest_Select);
    if (!request)
        return vGetLastError();
    VStream& out = *request->GetOutputStream();
    (void)out.PutLong8(_GetRemoteID());
    (void)out.PutByte(inWhat);
    (void)out.PutWord(inTable);
    (void)out.PutLong8(takesUp ? int64_t(fBase->_GetSeenServedSerial()) : -1);
    if (inQuestion.GetSize() > 0)
        (void)out.PutData(inQuestion.GetDataPtr(), VSize(inQuestion.GetSize()));
    if (VError err = request->Send(); err != VE_OK)
        return err;
    VStream& reply = *request->GetInputStream();
    if (VError err = ReadOutcome(reply); err != VE_OK)
        return err;
    std::vector<int32_t> locked;
    if (!ReadIDs(reply, outIDs) || !ReadIDs(reply, locked))
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    if (outLocked != nullptr)
        *outLocked = std::move(locked);
    // The copy takes up what the server committed up to the answer, so
    // that every record it names can be read next without asking again.
    const uint8_t changes = reply.GetByte();
    if (reply.GetLastError() == VE_OK && changes == 1 && takesUp)
        _TakeUpServedChanges(&reply);
    return VE_OK;
}

VError CDB8ZBaseContext::_RemoteQuery(const CDB8ZQuery& inQuery, const DB8ZQueryOptions& inOptions,
                                      std::vector<int32_t>& outIDs, std::vector<int32_t>* outLocked, bool& outAnswered)
{
    outAnswered = false;
    for (const CDB8ZQuery::Item& item : inQuery._GetItems())
        if (item.fKind == CDB8ZQuery::Item::kExpression ||
            (item.fKind == CDB8ZQuery::Item::kCriterion && (!item.fField || !CanSendValue(item.fValue.get()))))
            return VE_OK;
    outAnswered = true;
    VPtrStream question;
    (void)question.OpenWriting();
    (void)question.PutLong(inOptions.fLimit);
    (void)question.PutByte(outLocked != nullptr ? 1 : 0);
    (void)question.PutByte(inOptions.fFilter != nullptr ? 1 : 0);
    if (inOptions.fFilter != nullptr)
        WriteIDs(question, inOptions.fFilter->GetIDs());
    (void)question.PutLong(int32_t(inQuery._GetItems().size()));
    for (const CDB8ZQuery::Item& item : inQuery._GetItems()) {
        (void)question.PutByte(uint8_t(item.fKind));
        if (item.fKind == CDB8ZQuery::Item::kCriterion) {
            (void)question.PutWord(item.fField->GetPosInRec());
            (void)question.PutWord(item.fCode);
            WriteQueryValue(question, item.fValue.get());
        } else if (item.fKind == CDB8ZQuery::Item::kOperator) {
            (void)question.PutWord(item.fCode);
        }
    }
    (void)question.CloseWriting();
    return _RemoteSelect(kSelect_Query, inQuery.GetTableNum(), question, outIDs, outLocked);
}

VError CDB8ZBaseContext::_RemoteSort(int16_t inTable, const CDB8ZSortingCriteria& inCriteria,
                                     std::vector<int32_t>& ioIDs, bool& outAnswered)
{
    outAnswered = false;
    for (const CDB8ZSortingCriteria::Level& level : inCriteria._GetLevels())
        if (!level.fField)
            return VE_OK;
    outAnswered = true;
    VPtrStream question;
    (void)question.OpenWriting();
    WriteIDs(question, ioIDs);
    (void)question.PutLong(int32_t(inCriteria._GetLevels().size()));
    for (const CDB8ZSortingCriteria::Level& level : inCriteria._GetLevels()) {
        (void)question.PutWord(level.fField->GetPosInRec());
        (void)question.PutByte(level.fAscending ? 1 : 0);
    }
    (void)question.CloseWriting();
    std::vector<int32_t> sorted;
    VError err = _RemoteSelect(kSelect_Sort, inTable, question, sorted, nullptr);
    // The server sorts what it was sent: the same records, in its order.
    if (err == VE_OK && sorted.size() != ioIDs.size())
        err = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    if (err == VE_OK)
        ioIDs = std::move(sorted);
    return err;
}

VError CDB8ZBaseContext::_RemoteAllRecords(int16_t inTable, std::vector<int32_t>& outIDs)
{
    VPtrStream question;
    (void)question.OpenWriting();
    (void)question.CloseWriting();
    return _RemoteSelect(kSelect_All, inTable, question, outIDs, nullptr);
}

bool CDB8ZRemoteSession::_Select(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    int64_t since = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const uint8_t what = inBody.GetByte();
    const int16_t tableNumber = inBody.GetWord();
    if (inBody.GetLastError() != VE_OK || inBody.GetLong8(since) != VE_OK || what < kSelect_Query ||
        what > kSelect_All || since < -1)
        return false;
    VRefPtr<CDB8ZTable> table(fBase->RetainTable(tableNumber), false);
    // The question itself, read whole before anything runs.
    DB8ZQueryOptions options;
    bool wantsLocked = false;
    VRefPtr<CDB8ZSelection> filter;
    VRefPtr<CDB8ZQuery> query;
    VRefPtr<CDB8ZSortingCriteria> criteria;
    std::vector<int32_t> ids;
    VError err = table ? VE_OK : db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    if (what == kSelect_Query) {
        options.fLimit = inBody.GetLong();
        wantsLocked = inBody.GetByte() == 1;
        const uint8_t filtered = inBody.GetByte();
        if (inBody.GetLastError() != VE_OK || options.fLimit < 0 || filtered > 1)
            return false;
        if (filtered == 1) {
            if (!ReadIDs(inBody, ids))
                return false;
            filter = VRefPtr<CDB8ZSelection>(new CDB8ZSelection(tableNumber, 3), false);
            filter->SetIDs(std::move(ids));
            options.fFilter = filter.Get();
        }
        const int32_t count = inBody.GetLong();
        if (inBody.GetLastError() != VE_OK || count < 0 || count > Remaining(inBody))
            return false;
        if (table)
            query = VRefPtr<CDB8ZQuery>(table->NewQuery(), false);
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t kind = inBody.GetByte();
            if (inBody.GetLastError() != VE_OK || kind == CDB8ZQuery::Item::kExpression ||
                kind > CDB8ZQuery::Item::kClose)
                return false;
            if (kind == CDB8ZQuery::Item::kCriterion) {
                const int16_t field = inBody.GetWord();
                const int16_t code = inBody.GetWord();
                std::unique_ptr<VValueSingle> value;
                if (inBody.GetLastError() != VE_OK || !ReadQueryValue(inBody, value))
                    return false;
                CDB8ZField* f = table && field >= 1 && field <= table->CountFields() ? table->GetField(field) : nullptr;
                if (err == VE_OK && f == nullptr)
                    err = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
                if (err == VE_OK && !query->AddCriterion(f, code, value.get()))
                    err = db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
            } else if (kind == CDB8ZQuery::Item::kOperator) {
                const int16_t code = inBody.GetWord();
                if (inBody.GetLastError() != VE_OK)
                    return false;
                if (err == VE_OK && !query->AddLogicalOperator(code))
                    err = db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
            } else if (err == VE_OK) {
                (void)(kind == CDB8ZQuery::Item::kOpen ? query->OpenParenthesis() : query->CloseParenthesis());
            }
        }
    } else if (what == kSelect_Sort) {
        if (!ReadIDs(inBody, ids))
            return false;
        const int32_t levels = inBody.GetLong();
        // Each level takes three bytes: its field and its direction.
        if (inBody.GetLastError() != VE_OK || levels < 0 || int64_t(levels) * 3 > Remaining(inBody))
            return false;
        if (table)
            criteria = VRefPtr<CDB8ZSortingCriteria>(table->NewSortingCriteria(), false);
        for (int32_t i = 0; i < levels; ++i) {
            const int16_t field = inBody.GetWord();
            const uint8_t ascending = inBody.GetByte();
            if (inBody.GetLastError() != VE_OK || ascending > 1)
                return false;
            CDB8ZField* f = table && field >= 1 && field <= table->CountFields() ? table->GetField(field) : nullptr;
            if (err == VE_OK && f == nullptr)
                err = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
            if (err == VE_OK && !criteria->AddCriterion(f, ascending == 1))
                err = db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
        }
    }
    CDB8ZBaseContext* context = nullptr;
    if (auto found = fContexts.find(id); found != fContexts.end()) {
        context = found->second.Get();
    } else {
        if (!fReader)
            fReader = VRefPtr<CDB8ZBaseContext>(fBase->NewContext(), false);
        context = fReader.Get();
    }
    if (err == VE_OK && context == nullptr)
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    // Answered on the client's own context when the server has one for it:
    // inside its transaction it sees its changes, and its own locks are not
    // others'. A context that never changed, locked or started anything
    // here reads what is committed, on the session's reader.
    std::vector<int32_t> locked;
    if (err == VE_OK && what == kSelect_Query) {
        options.fWantsLockedSet = wantsLocked;
        options.fWantsSet = false;
        VRefPtr<CDB8ZQueryResult> result(table->ExecuteQuery(query.Get(), context, options, err), false);
        if (result && result->GetSelection() != nullptr)
            ids = result->GetSelection()->GetIDs();
        if (result && result->GetLockedSet() != nullptr)
            for (int32_t r = result->GetLockedSet()->FindNext(0); r >= 0; r = result->GetLockedSet()->FindNext(r + 1))
                locked.push_back(r);
    } else if (err == VE_OK && what == kSelect_Sort) {
        VRefPtr<CDB8ZSelection> selection(table->NewSelection(), false);
        selection->SetIDs(std::move(ids));
        if (selection->SortSelection(criteria.Get(), context, err))
            ids = selection->GetIDs();
    } else if (err == VE_OK) {
        VRefPtr<CDB8ZSelection> all(table->AllRecords(context, err), false);
        if (all)
            ids = all->GetIDs();
    }
    WriteCallOutcome(outReply, err);
    if (err != VE_OK)
        return true;
    WriteIDs(outReply, ids);
    WriteIDs(outReply, locked);
    // What others committed since the client's copy last took it up, read
    // after the answer: the copy then holds every record the answer names.
    (void)outReply.PutByte(since >= 0 ? 1 : 0);
    if (since >= 0)
        _WriteChanges(uint64_t(since), outReply);
    return true;
}

bool CDB8ZRemoteSession::_Transaction(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const uint8_t what = inBody.GetByte();
    if (inBody.GetLastError() != VE_OK || what < 1 || what > 3)
        return false;
    CDB8ZBaseContext* context = _Context(id);
    VError err = VE_OK;
    if (context == nullptr) {
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    } else if (what == 1) {
        err = context->StartTransaction();
        // A client's outermost transaction takes the data file's write lock
        // at its start (waiting its turn), not at its first write: what it
        // read first would be a view that another client's commit ends, and
        // its writes would then all fail.
        if (err == VE_OK && context->CurrentTransactionLevel() == 1) {
            db8z::Connection* c = context->_GetConnection();
            err = c != nullptr ? c->Exec("DELETE FROM db8z_info WHERE 0") : vGetLastError();
            if (err != VE_OK)
                (void)context->RollBackTransaction();
        }
    } else if (what == 2) {
        err = context->CommitTransaction();
    } else if (context->CurrentTransactionLevel() == 0) {
        // A client rolls back only a transaction it holds open: here it has
        // ended already, rolled back by the failure (a full disk, a refused
        // commit) the client was told of. Both ends now hold none.
        err = VE_OK;
    } else {
        err = context->RollBackTransaction();
    }
    WriteCallOutcome(outReply, err);
    return true;
}

}   // namespace ovak
