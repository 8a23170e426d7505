// Process contexts (one base context per base and process), pausing and
// resuming a base context's transaction, and renaming fields. A paused
// transaction stays open on the base context's own connection while the
// context works through a second one.
#include <algorithm>

#include "platform/core/VError.h"
#include "platform/core/VHotCode.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

// ---------------------------------------------------------------------------
// Process contexts

CDB8ZContext* CDB8ZManager::NewContext() { return new CDB8ZContext; }

CDB8ZBaseContext* CDB8ZContext::RetainDataBaseContext(CDB8ZBase* inBase, bool inCreate)
{
    if (inBase == nullptr)
        return nullptr;
    for (auto& c : fContexts) {
        if (c->GetBase() == inBase)
            return RetainRefCountable(c.Get());
    }
    if (!inCreate)
        return nullptr;
    VRefPtr<CDB8ZBaseContext> made(inBase->NewContext(), false);
    made->GetExtraData() = fExtraData;
    fContexts.push_back(made);
    return RetainRefCountable(made.Get());
}

void CDB8ZContext::CloseDataBaseContext(CDB8ZBase* inBase)
{
    fContexts.erase(std::remove_if(fContexts.begin(), fContexts.end(),
                                   [inBase](const VRefPtr<CDB8ZBaseContext>& c) { return c->GetBase() == inBase; }),
                    fContexts.end());
}

// ---------------------------------------------------------------------------
// Pausing transactions

VError CDB8ZBaseContext::PauseTransaction()
{
    if (fPaused || fLevel == 0 || !fConn)
        return db8z_ThrowError(DB8Z_ERR_TRANSACTION);
    if (!fOutsideConn) {
        VError err;
        fOutsideConn = db8z::Connection::Open(fBase->_GetDataPath(), fBase->IsDataReadWrite(), false, err,
                                                    fBase->HasFasterCommits());
        if (!fOutsideConn)
            return err;
    }
    // A transaction that wrote nothing holds only a read snapshot: it ends
    // now (nothing is lost) and its levels open again on resuming, so that it
    // then sees, and may write over, what was committed while it was paused.
    if (sqlite3_txn_state(fConn->Get(), "main") != SQLITE_TXN_WRITE) {
        VError err = fConn->Exec("ROLLBACK");
        if (err != VE_OK)
            return err;
        fReopenLevels = true;
    }
    fPaused = true;
    return VE_OK;
}

OVAK_HOT_CODE bool CDB8ZBaseContext::_IsOutsideWriteBlocked() const
{
    return fPaused && fConn && sqlite3_txn_state(fConn->Get(), "main") == SQLITE_TXN_WRITE;
}

VError CDB8ZBaseContext::ResumeTransaction()
{
    if (!fPaused)
        return db8z_ThrowError(DB8Z_ERR_TRANSACTION);
    fPaused = false;
    if (fReopenLevels) {
        fReopenLevels = false;
        return _ReopenLevels();
    }
    return VE_OK;
}

VError CDB8ZBaseContext::_ReopenLevels()
{
    for (size_t level = 1; level <= fLevel; ++level) {
        VError err = fConn->Exec("SAVEPOINT db8z_t" + std::to_string(level));
        if (err != VE_OK) {
            // The transaction cannot start again: it ends, as rolled back.
            (void)sqlite3_exec(fConn->Get(), "ROLLBACK", nullptr, nullptr, nullptr);
            _CheckTransactionAlive();
            return err;
        }
    }
    return VE_OK;
}

// Each context reads the data file through its own connection, and a
// transaction's view of it begins at its first read. A context that commits
// meanwhile makes that view too old to write from, and SQLite then refuses
// the first write at once. Until it writes, the transaction holds nothing but
// its view: its levels start again on the file as it is now and the write is
// run again (this context's locks, kept by the engine, are not touched). Once
// it has written, it holds the write lock and the others wait for it.
bool CDB8ZBaseContext::_RestartStaleReadTransaction()
{
    if (fLevel == 0 || !fConn || fPaused)
        return false;
    sqlite3* db = fConn->Get();
    if (sqlite3_extended_errcode(db) != SQLITE_BUSY_SNAPSHOT || sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE)
        return false;
    if (sqlite3_get_autocommit(db) == 0 && fConn->Exec("ROLLBACK") != VE_OK)
        return false;
    return _ReopenLevels() == VE_OK;
}

// ---------------------------------------------------------------------------
// Read scopes

CDB8ZReadScope::CDB8ZReadScope(CDB8ZBaseContext* inContext)
{
    if (inContext != nullptr && inContext->CurrentTransactionLevel() == 0)
        fScope = std::make_unique<db8z::ReadScope>(inContext->_GetConnection());
}

CDB8ZReadScope::~CDB8ZReadScope() = default;

// ---------------------------------------------------------------------------
// Read snapshots

CDB8ZReadSnapshot::CDB8ZReadSnapshot(CDB8ZBaseContext* inContext)
{
    CDB8ZBase* base = inContext != nullptr ? inContext->GetBase() : nullptr;
    if (base == nullptr || !base->IsDataFileOpen())
        return;
    fContext = VRefPtr<CDB8ZBaseContext>(inContext);
    if (base->IsRemote()) {
        inContext->_BeginCatchUpRun();
        fCatchUpRun = true;
        return;
    }
    fConnection = inContext->_GetConnection();
    if (fConnection != nullptr)
        fConnection->HoldReadSnapshot();
}

CDB8ZReadSnapshot::~CDB8ZReadSnapshot()
{
    if (fConnection != nullptr)
        fConnection->ReleaseReadSnapshot();
    if (fCatchUpRun)
        fContext->_EndCatchUpRun();
}

// ---------------------------------------------------------------------------
// Renaming fields

VError CDB8ZField::SetName(const VString& inName, CDB8ZBaseContext* inContext)
{
    CDB8ZBase* base = fTable != nullptr ? fTable->GetOwner() : nullptr;
    if (base == nullptr)
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> lock(base->_GetMutex());
    VError err = CDB8ZManager::Get()->IsValidFieldName(inName);
    if (err != VE_OK)
        return err;
    // SQLite names are case-blind, and "rowid" is the record number.
    if (inName.EqualToString(VString("rowid"), false))
        return db8z_ThrowError(DB8Z_ERR_INVALID_NAME, &inName);
    for (int16_t n = 1; n <= fTable->CountFields(); ++n) {
        CDB8ZField* other = fTable->GetField(n);
        if (other != this && other->GetName().EqualToString(inName, false))
            return db8z_ThrowError(DB8Z_ERR_NAME_USED, &inName);
    }
    if (fDef.fName.EqualToStringRaw(inName))
        return VE_OK;
    VString oldName = fDef.fName;
    std::string oldColumn = fColumn;
    db8z::Connection* data = base->_GetDataConnection();
    std::string rename = "ALTER TABLE " + fTable->_GetSQLName() + " RENAME COLUMN ";
    if (data != nullptr) {
        err = data->Exec(rename + oldColumn + " TO " + db8z::QuoteIdent(inName));
        if (err != VE_OK)
            return err;
    }
    fDef.fName = inName;
    fColumn = db8z::QuoteIdent(inName);
    fTable->_ForgetLoadSQL();
    ++fStamp;
    base->_NextStamp();
    err = base->_SaveStructure();
    if (err != VE_OK) {
        // Keep the data file and the structure in step.
        if (data != nullptr)
            (void)data->Exec(rename + fColumn + " TO " + oldColumn);
        fDef.fName = oldName;
        fColumn = oldColumn;
        fTable->_ForgetLoadSQL();
    }
    return err;
}

}  // namespace ovak
