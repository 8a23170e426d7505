// Tables, fields, indexes, relations and records of the engine, and the one
// place where every change of data is applied (CDB8ZBaseContext::_Apply):
// the journal of data operations will record them there.
#include <algorithm>
#include <typeinfo>

#include "platform/core/VError.h"
#include "platform/core/VHotCode.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZJournal.h"
#include "platform/engine/DB8ZSubTable.h"
#include "platform/engine/DB8ZTriggers.h"
#include "platform/engine/detail/DB8ZJournalFile.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

using db8z::Connection;
using db8z::QuoteIdent;

namespace {

// Runs a prepared statement to its end and gives the first column of its
// first row (inNone when it gave no row); the statement is reset for reuse.
// A write of a context's transaction that has only read is run again when
// the transaction had to start on a newer view of the data file.
int64_t db8z_StepForInt64(Connection* inConnection, sqlite3_stmt* inStatement, int64_t inNone, VError& outError,
                          CDB8ZBaseContext* inWriter = nullptr)
{
    int rc = sqlite3_step(inStatement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && inWriter != nullptr) {
        sqlite3_reset(inStatement);
        if (inWriter->_RestartStaleReadTransaction())
            rc = sqlite3_step(inStatement);
    }
    const int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(inStatement, 0) : inNone;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(inStatement);
    sqlite3_reset(inStatement);
    outError = rc == SQLITE_DONE ? VE_OK : inConnection->ThrowLast(rc);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields, indexes

CDB8ZField::CDB8ZField(CDB8ZTable* inTable, int16_t inNum, const DB8ZFieldDef& inDef)
    : fTable(inTable), fNum(inNum), fDef(inDef), fColumn(QuoteIdent(inDef.fName))
{
}

bool CDB8ZField::IsIndexable() const
{
    switch (fDef.fType) {
        case DB8Z_Image: case DB8Z_Blob: case DB8Z_Object: case DB8Z_SubTable: return false;
        default: return true;
    }
}

CDB8ZIndex* CDB8ZField::RetainIndex() const
{
    CDB8ZBase* base = fTable != nullptr ? fTable->GetOwner() : nullptr;
    if (base == nullptr)
        return nullptr;
    for (int32_t i = 1; i <= base->CountIndexes(); ++i) {
        VRefPtr<CDB8ZIndex> ix(base->RetainNthIndex(i), false);
        if (ix && ix->GetField(1) == this)
            return RetainRefCountable(ix.Get());
    }
    return nullptr;
}

bool CDB8ZField::IsIndexed() const
{
    VRefPtr<CDB8ZIndex> ix(RetainIndex(), false);
    return ix || fDef.fUnique;
}

VValueBag* CDB8ZField::RetainExtraProperties() const { return fExtra ? fExtra->Clone() : nullptr; }

VError CDB8ZField::SetExtraProperties(const VValueBag* inBag)
{
    fExtra = inBag != nullptr ? VRefPtr<VValueBag>(inBag->Clone(), false) : nullptr;
    ++fStamp;
    CDB8ZBase* base = fTable != nullptr ? fTable->GetOwner() : nullptr;
    return base != nullptr && base->GetStructurePath().GetLength() > 0 ? base->_SaveStructure() : VE_OK;
}


CDB8ZField* CDB8ZIndex::GetField(int32_t inN) const
{
    return inN < 1 || size_t(inN) > fFields.size() ? nullptr : fFields[size_t(inN) - 1].Get();
}

CDB8ZTable* CDB8ZIndex::GetTable() const { return fFields.empty() ? nullptr : fFields[0]->GetOwner(); }

std::string CDB8ZIndex::_GetSQLName() const
{
    VString s;
    fUUID.GetString(s);
    return QuoteIdent("db8z_i_" + s.ToStdString());
}

// ---------------------------------------------------------------------------
// Tables

CDB8ZTable::CDB8ZTable(CDB8ZBase* inBase, int16_t inNum, const VString& inName, const VUUID& inUUID)
    : fBase(inBase), fNum(inNum), fName(inName), fSQLName(QuoteIdent(inName))
{
    fUUID.FromUUID(inUUID);
    _ForgetLoadSQL();
}

CDB8ZTable::~CDB8ZTable() = default;

OVAK_HOT_CODE CDB8ZRecord* CDB8ZBaseContext::_TakeSpareRecord(const CDB8ZTable* inTable)
{
    std::atomic<CDB8ZRecord*>& slot = fSpareRecords[size_t(inTable->GetNum()) % kSpareSlots];
    CDB8ZRecord* spare = slot.load(std::memory_order_acquire);
    if (spare == nullptr)
        return nullptr;
    // Only the context's task takes from its slots, and a keep fills only
    // an empty slot: nobody changes this one meanwhile, so that emptying it
    // needs no exchange.
    slot.store(nullptr, std::memory_order_relaxed);
    if (spare->fTable.Get() == inTable && spare->fShape == inTable->_GetLoadSQLGeneration() &&
        spare->fValues.size() == size_t(inTable->CountFields()))
        return spare;
    delete spare;
    return nullptr;
}

OVAK_HOT_CODE bool CDB8ZBaseContext::_KeepSpareRecord(CDB8ZRecord* inRecord)
{
    CDB8ZRecord* none = nullptr;
    return fSpareRecords[size_t(inRecord->fTable->GetNum()) % kSpareSlots].compare_exchange_strong(
        none, inRecord, std::memory_order_acq_rel);
}

const std::string& CDB8ZTable::_GetSQLName() const { return fSQLName; }

void CDB8ZTable::_SetName(const VString& inName)
{
    fName = inName;
    fSQLName = QuoteIdent(inName);
    _ForgetLoadSQL();
}

void CDB8ZTable::_ForgetLoadSQL()
{
    // One counter for every table: a number never stands for two tables,
    // even for a table made where another was freed.
    static std::atomic<uint64_t> sNext{0};
    uint8_t kinds = 0;
    for (auto& f : fFields) {
        if (f->_MayKeepValueOutside())
            kinds |= kOutsideKinds;
        if (f->IsNotNull() || f->IsAutoSequence())
            kinds |= kSaveChecks;
        if (f->IsAutoSequence())
            kinds |= kAutoSequence;
    }
    fSaveKinds.store(kinds, std::memory_order_release);
    fLoadSQLGeneration.store(++sNext, std::memory_order_release);
}

CDB8ZField* CDB8ZTable::RetainField(int16_t inNumber) const { return RetainRefCountable(GetField(inNumber)); }

CDB8ZField* CDB8ZTable::RetainFieldByName(const VString& inName) const
{
    for (auto& f : fFields) {
        if (f->GetName().EqualToString(inName, false))
            return RetainRefCountable(f.Get());
    }
    return nullptr;
}

CDB8ZField* CDB8ZTable::AddField(const DB8ZFieldDef& inDef, VError& outError)
{
    outError = CDB8ZManager::Get()->IsValidFieldName(inDef.fName);
    if (outError != VE_OK)
        return nullptr;
    if (!db8z_IsValidFieldType(inDef.fType)) {
        outError = db8z_ThrowError(DB8Z_ERR_INVALID_FIELD_TYPE, &inDef.fName);
        return nullptr;
    }
    // SQLite names are case-blind: so are ours; "rowid" is the record number.
    if (inDef.fName.EqualToString(VString("rowid"), false)) {
        outError = db8z_ThrowError(DB8Z_ERR_INVALID_NAME, &inDef.fName);
        return nullptr;
    }
    for (auto& f : fFields) {
        if (f->GetName().EqualToString(inDef.fName, false)) {
            outError = db8z_ThrowError(DB8Z_ERR_NAME_USED, &inDef.fName);
            return nullptr;
        }
    }
    DB8ZFieldDef def = inDef;
    if (def.fUUID.IsNullUUID())
        def.fUUID.Regenerate();
    VRefPtr<CDB8ZField> field(new CDB8ZField(this, int16_t(fFields.size() + 1), def), false);
    fFields.push_back(field);
    ++fStamp;
    _ForgetLoadSQL();
    // A table being built is not in the base yet: the base saves it whole.
    if (fBase != nullptr) {
        VRefPtr<CDB8ZTable> registered(fBase->RetainTable(fNum), false);
        if (registered.Get() == this) {
            fBase->_NextStamp();
            outError = fBase->_SaveStructureAndSyncDataFile(fBase->IsDataFileOpen());
            if (outError != VE_OK) {
                fFields.pop_back();
                _ForgetLoadSQL();
                return nullptr;
            }
        }
    }
    return RetainRefCountable(field.Get());
}

void CDB8ZTable::GetFieldsStamps(std::vector<int32_t>& outStamps) const
{
    outStamps.clear();
    for (auto& f : fFields)
        outStamps.push_back(f->GetStamp());
}

VValueBag* CDB8ZTable::RetainExtraProperties() const { return fExtra ? fExtra->Clone() : nullptr; }

VError CDB8ZTable::SetExtraProperties(const VValueBag* inBag)
{
    fExtra = inBag != nullptr ? VRefPtr<VValueBag>(inBag->Clone(), false) : nullptr;
    ++fStamp;
    return fBase != nullptr ? fBase->_SaveStructure() : VE_OK;
}

VError CDB8ZTable::GetFragmentationCounts(CDB8ZBaseContext* inContext, int64_t& outSlots, int64_t& outHoles) const
{
    outSlots = 0;
    outHoles = 0;
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VError err = VE_OK;
    sqlite3_stmt* st = c->Prepare("SELECT coalesce(max(rowid), 0), count(*) FROM " + _GetSQLName(), err);
    if (st == nullptr)
        return err;
    if (sqlite3_step(st) == SQLITE_ROW) {
        outSlots = sqlite3_column_int64(st, 0);
        outHoles = std::max<int64_t>(outSlots - sqlite3_column_int64(st, 1), 0);
    }
    sqlite3_reset(st);
    return VE_OK;
}

int32_t CDB8ZTable::CountRecords(CDB8ZBaseContext* inContext, VError& outError) const
{
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return 0;
    }
    sqlite3_stmt* st = c->Prepare("SELECT count(*) FROM " + _GetSQLName(), outError);
    if (st == nullptr)
        return 0;
    int rc = sqlite3_step(st);
    int32_t n = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_reset(st);
    outError = rc == SQLITE_ROW ? VE_OK : c->ThrowLast(rc);
    return n;
}

OVAK_HOT_CODE CDB8ZRecord* CDB8ZTable::NewRecord(CDB8ZBaseContext* inContext, VError& outError)
{
    if (inContext == nullptr || inContext->_GetConnection() == nullptr) {
        outError = vGetLastError() != VE_OK ? vGetLastError() : db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return nullptr;
    }
    outError = VE_OK;
    // The context's last record of this table released, when its values
    // still fit the table: it still holds the table.
    if (CDB8ZRecord* spare = inContext->_TakeSpareRecord(this)) {
        spare->_RestoreFirstHold();   // the slot was its only holder
        spare->fContext = VRefPtr<CDB8ZBaseContext>(inContext);
        return spare;
    }
    CDB8ZRecord* rec = new CDB8ZRecord(this, inContext);
    rec->_Init(-3, false, 0);
    return rec;
}

CDB8ZRecord* CDB8ZTable::LoadRecord(int32_t inRecordID, DB8Z_LoadMode inMode, CDB8ZBaseContext* inContext,
                                    VError& outError, CDB8ZRecord* inSpare)
{
    if (inRecordID < 0) {
        outError = db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
        return nullptr;
    }
    // A record loaded to be changed is locked before it is read: what its
    // last holder saved before giving the lock back is what is read (read
    // first, a save made between the read and the lock would be lost). A
    // remote base's copy takes up the server's changes after the server
    // granted the lock.
    bool readOnly = !fBase->IsDataReadWrite() || inMode == DB8Z_ReadOnly;
    struct HeldForTheLoad {
        CDB8ZBase* fBase = nullptr;
        int16_t fTable = 0;
        int32_t fRecord = 0;
        CDB8ZBaseContext* fOwner = nullptr;
        ~HeldForTheLoad()
        {
            if (fOwner != nullptr)
                fBase->_Unlock(fTable, fRecord, fOwner);
        }
    } held;
    bool locked = false;
    if (!readOnly && inContext != nullptr) {
        bool fromServer = false;
        locked = fBase->_TryLock(fNum, inRecordID, inContext, &fromServer);
        readOnly = !locked;
        // The last holder's save was noted on the server before it gave the
        // lock back: the copy takes it up before the record is read.
        if (fromServer)
            inContext->_CatchUpDue();
        if (locked) {
            held.fBase = fBase;
            held.fTable = fNum;
            held.fRecord = inRecordID;
            held.fOwner = inContext;
        }
    }
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return nullptr;
    }
    // The statements' texts are kept by the thread for the table's last
    // shape: a run of loads builds them once.
    thread_local uint64_t sCursorGeneration = 0, sPlainGeneration = 0;
    thread_local std::string sCursorSQL, sPlainSQL;
    const uint64_t generation = _GetLoadSQLGeneration();
    sqlite3_stmt* st = nullptr;
    bool cursor = false;
    // A record loaded to be changed is read as last committed, not as the
    // snapshot saw it: a save must not put back what another process has
    // changed since.
    const bool toChange = inMode != DB8Z_ReadOnly && fBase->IsDataReadWrite();
    if (toChange && c->IsReadSnapshotHeld())
        if ((outError = c->RefreshReadSnapshot()) != VE_OK)
            return nullptr;
    // Under a read snapshot, records read in ascending order come from a
    // cursor that steps on through the table; its first column is the
    // record number.
    if (c->IsReadSnapshotHeld() && !toChange) {
        if (sCursorGeneration != generation) {
            sCursorSQL.assign("SELECT rowid, db8z_stamp");
            for (auto& f : fFields)
                sCursorSQL.append(", ").append(f->_GetColumn());
            sCursorSQL.append(" FROM ").append(_GetSQLName()).append(" WHERE rowid>=? ORDER BY rowid");
            sCursorGeneration = generation;
        }
        st = c->StepCursorTo(sCursorSQL, inRecordID, cursor, outError);
        if (cursor && st == nullptr) {
            if (outError == VE_OK)
                outError = db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
            return nullptr;
        }
    }
    if (!cursor) {
        if (sPlainGeneration != generation) {
            sPlainSQL.assign("SELECT db8z_stamp");
            for (auto& f : fFields)
                sPlainSQL.append(", ").append(f->_GetColumn());
            sPlainSQL.append(" FROM ").append(_GetSQLName()).append(" WHERE rowid=?");
            sPlainGeneration = generation;
        }
        st = c->Prepare(sPlainSQL, outError);
        if (st == nullptr)
            return nullptr;
        sqlite3_bind_int64(st, 1, inRecordID);
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            sqlite3_reset(st);
            outError = rc == SQLITE_DONE ? db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND) : c->ThrowLast(rc);
            return nullptr;
        }
    }
    const int first = cursor ? 1 : 0;
    VRefPtr<CDB8ZRecord> rec;
    if (inSpare != nullptr && inSpare->_ReadyForReload(this, inContext))
        rec = VRefPtr<CDB8ZRecord>(inSpare);
    else
        rec = VRefPtr<CDB8ZRecord>(new CDB8ZRecord(this, inContext), false);
    rec->_Init(inRecordID, readOnly, sqlite3_column_int(st, first));
    auto& values = rec->_Values();
    outError = VE_OK;
    for (size_t i = 0; i < fFields.size() && outError == VE_OK; ++i)
        outError = db8z::ReadValue(st, int(i) + first + 1, fFields[i]->GetTyp(), *values[i]);
    if (!cursor)
        sqlite3_reset(st);
    if (outError != VE_OK)
        return nullptr;
    // The record holds the lock from now on.
    rec->fLocked = locked;
    held.fOwner = nullptr;
    return rec.Forget();
}

VError CDB8ZTable::ReadRecordRun(int32_t inFirstID, int32_t inCount, CDB8ZBaseContext* inContext, RecordVisitor inEach,
                                 void* ioState)
{
    if (inCount <= 0)
        return VE_OK;
    if (inFirstID < 0)
        return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    thread_local std::string sql;
    sql.assign("SELECT rowid, db8z_stamp");
    for (auto& f : fFields)
        sql.append(", ").append(f->_GetColumn());
    sql.append(" FROM ").append(_GetSQLName()).append(" WHERE rowid>=? AND rowid<=? ORDER BY rowid");
    VError err = VE_OK;
    sqlite3_stmt* st = c->Prepare(sql, err);
    if (st == nullptr)
        return err;
    const int64_t last = int64_t(inFirstID) + inCount - 1;
    sqlite3_bind_int64(st, 1, inFirstID);
    sqlite3_bind_int64(st, 2, last);
    // One record serves the run, its values read again for each row; a
    // table with subtables gets a record per row (a subtable value belongs
    // to its record).
    bool perRow = false;
    for (auto& f : fFields)
        perRow = perRow || f->GetTyp() == DB8Z_SubTable;
    VRefPtr<CDB8ZRecord> rec;
    int64_t expected = inFirstID;
    while (expected <= last) {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            err = rc == SQLITE_DONE ? db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND) : c->ThrowLast(rc);
            break;
        }
        if (sqlite3_column_int64(st, 0) != expected) {
            err = db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
            break;
        }
        if (!rec || perRow)
            rec = VRefPtr<CDB8ZRecord>(new CDB8ZRecord(this, inContext), false);
        rec->_Init(int32_t(expected), true, sqlite3_column_int(st, 1));
        auto& values = rec->_Values();
        for (size_t i = 0; i < fFields.size() && err == VE_OK; ++i)
            err = db8z::ReadValue(st, int(i) + 2, fFields[i]->GetTyp(), *values[i]);
        if (err == VE_OK)
            err = inEach(ioState, *rec);
        if (err != VE_OK)
            break;
        ++expected;
    }
    sqlite3_reset(st);
    return err;
}

void CDB8ZTable::_GetSubTableSources(std::vector<std::pair<CDB8ZField*, CDB8ZField*>>& outSources) const
{
    outSources.clear();
    for (auto& f : fFields) {
        if (f->GetTyp() != DB8Z_SubTable)
            continue;
        VRefPtr<CDB8ZRelation> relation(f->RetainSubTableRelation(), false);
        if (relation && relation->GetSource() != nullptr && relation->GetSource()->GetOwner() != nullptr)
            outSources.emplace_back(f.Get(), relation->GetSource());
    }
}

VError CDB8ZTable::DeleteRecord(int32_t inRecordID, CDB8ZBaseContext* inContext)
{
    CDB8ZCatchUpRun once(inContext);   // one take-up of a remote copy for the deletion
    std::vector<std::pair<CDB8ZField*, CDB8ZField*>> sources;
    _GetSubTableSources(sources);
    if (sources.empty() || inContext == nullptr || inRecordID < 0)
        return _DeleteRow(inRecordID, inContext);
    Connection* c = inContext->_GetConnection();
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    // The row and its subrecords go together or not at all: no subrecord is
    // left without its master, none is lost when the master stays.
    if (VError err = inContext->StartTransaction(); err != VE_OK)
        return err;
    std::vector<int64_t> keys;
    VError err = VE_OK;
    for (auto& [field, source] : sources) {
        std::string sql = "SELECT " + field->_GetColumn() + " FROM " + _GetSQLName() + " WHERE rowid=?";
        sqlite3_stmt* st = c->Prepare(sql, err);
        if (st == nullptr)
            break;
        sqlite3_bind_int64(st, 1, inRecordID);
        int rc = sqlite3_step(st);
        keys.push_back(rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            err = c->ThrowLast(rc);
            break;
        }
    }
    if (err == VE_OK)
        err = _DeleteRow(inRecordID, inContext);
    for (size_t i = 0; i < sources.size() && err == VE_OK; ++i) {
        if (keys[i] == 0)
            continue;
        CDB8ZField* source = sources[i].second;
        CDB8ZTable* sub = source->GetOwner();
        std::string sql = "SELECT rowid FROM " + sub->_GetSQLName() + " WHERE " + source->_GetColumn() + "=?";
        sqlite3_stmt* st = c->Prepare(sql, err);
        if (st == nullptr)
            break;
        sqlite3_bind_int64(st, 1, keys[i]);
        std::vector<int32_t> ids;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(st, 0));
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            err = c->ThrowLast(rc);
            break;
        }
        for (size_t k = 0; k < ids.size() && err == VE_OK; ++k)
            err = sub->DeleteRecord(ids[k], inContext);
    }
    if (err == VE_OK)
        err = inContext->CommitTransaction();
    if (err != VE_OK)
        (void)inContext->RollBackTransaction();
    return err;
}

VError CDB8ZTable::_DeleteRow(int32_t inRecordID, CDB8ZBaseContext* inContext)
{
    if (inContext == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    if (inRecordID < 0)
        return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    // A lock the caller already holds (its record loaded for writing) stays
    // its own: a refused or failed deletion must not hand it to others. The
    // deletion takes a hold of its own, given back at its end.
    bool heldBefore = fBase->_GetLockOwner(fNum, inRecordID) == inContext;
    if (!fBase->_TryLock(fNum, inRecordID, inContext))
        return db8z_ThrowError(DB8Z_ERR_RECORD_LOCKED);
    // The table's trigger may refuse the deletion.
    VError err = db8z_RunDeleteTrigger(this, inRecordID, inContext);
    if (err == VE_OK) {
        db8z::DataOperation op;
        op.fKind = db8z::DataOperation::kDelete;
        op.fTable = this;
        op.fRecordID = inRecordID;
        err = inContext->_Apply(op);
    }
    if (heldBefore)
        fBase->_Unlock(fNum, inRecordID, inContext);   // the caller's hold stays
    else if (inContext->CurrentTransactionLevel() > 0)
        inContext->_KeepLockUntilEnd(fNum, inRecordID);
    else
        fBase->_Unlock(fNum, inRecordID, inContext);
    return err;
}

VError CDB8ZTable::DeleteRecords(const CDB8ZSelection* inSelection, CDB8ZBaseContext* inContext, CDB8ZSet* outLocked)
{
    if (inSelection == nullptr)
        return VE_OK;
    CDB8ZCatchUpRun once(inContext);   // one take-up of a remote copy for them all
    bool someLocked = false;
    for (int32_t id : inSelection->GetIDs()) {
        if (fBase->_GetLockOwner(fNum, id) != nullptr && fBase->_GetLockOwner(fNum, id) != inContext) {
            someLocked = true;
            if (outLocked != nullptr)
                (void)outLocked->Set(id);
            continue;
        }
        VError err = DeleteRecord(id, inContext);
        if (err != VE_OK && ErrorNumber(err) != DB8Z_ERR_RECORD_NOT_FOUND)
            return err;
    }
    return someLocked ? db8z_ThrowError(DB8Z_ERR_SOME_RECORDS_LOCKED) : VE_OK;
}

VError CDB8ZTable::Truncate(CDB8ZBaseContext* inContext)
{
    if (inContext == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    std::vector<std::pair<CDB8ZField*, CDB8ZField*>> sources;
    _GetSubTableSources(sources);
    db8z::DataOperation op;
    op.fKind = db8z::DataOperation::kTruncate;
    op.fTable = this;
    if (sources.empty())
        return inContext->_Apply(op);
    // The subtables' records all belong to records of this table.
    if (VError err = inContext->StartTransaction(); err != VE_OK)
        return err;
    VError err = inContext->_Apply(op);
    for (size_t i = 0; i < sources.size() && err == VE_OK; ++i) {
        if (sources[i].second->GetOwner() != this)
            err = sources[i].second->GetOwner()->Truncate(inContext);
    }
    if (err == VE_OK)
        err = inContext->CommitTransaction();
    if (err != VE_OK)
        (void)inContext->RollBackTransaction();
    return err;
}

CDB8ZSelection* CDB8ZTable::NewSelection(int16_t inKind) const { return new CDB8ZSelection(fNum, inKind); }
CDB8ZSet* CDB8ZTable::NewSet() const { return new CDB8ZSet(fNum); }
CDB8ZQuery* CDB8ZTable::NewQuery() const { return new CDB8ZQuery(fNum); }
CDB8ZSortingCriteria* CDB8ZTable::NewSortingCriteria() const { return new CDB8ZSortingCriteria(fNum); }

CDB8ZSelection* CDB8ZTable::AllRecords(CDB8ZBaseContext* inContext, VError& outError) const
{
    // A remote base's records are the server's.
    if (fBase != nullptr && fBase->IsRemote() && inContext != nullptr) {
        std::vector<int32_t> ids;
        if ((outError = inContext->_RemoteAllRecords(fNum, ids)) != VE_OK)
            return nullptr;
        CDB8ZSelection* sel = NewSelection();
        sel->SetIDs(std::move(ids));
        return sel;
    }
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return nullptr;
    }
    sqlite3_stmt* st = c->Prepare("SELECT rowid FROM " + _GetSQLName() + " ORDER BY rowid", outError);
    if (st == nullptr)
        return nullptr;
    std::vector<int32_t> ids;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        ids.push_back(int32_t(sqlite3_column_int64(st, 0)));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) {
        outError = c->ThrowLast(rc);
        return nullptr;
    }
    outError = VE_OK;
    CDB8ZSelection* sel = NewSelection();
    sel->SetIDs(std::move(ids));
    return sel;
}

void CDB8ZTable::GetRelations(std::vector<VRefPtr<CDB8ZRelation>>& outRelations) const
{
    outRelations.clear();
    if (fBase == nullptr || !fBase->MayHaveRelations())
        return;
    for (int32_t i = 1; i <= fBase->CountRelations(); ++i) {
        VRefPtr<CDB8ZRelation> r(fBase->RetainNthRelation(i), false);
        if (r && (r->GetSource()->GetOwner() == this || r->GetDestination()->GetOwner() == this))
            outRelations.push_back(r);
    }
}

int64_t CDB8ZTable::_NextSequence(CDB8ZBaseContext* inContext, VError& outError)
{
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return -1;
    }
    if (inContext->_IsOutsideWriteBlocked()) {
        outError = db8z_ThrowError(DB8Z_ERR_BUSY);
        return -1;
    }
    // Inside a transaction that holds the write lock, the table's next
    // number is counted in memory (see _WriteReservedSequences).
    if (CDB8ZBaseContext::ReservedSequence* kept = inContext->_ReservedSequence(this); kept != nullptr) {
        // (The base's highest number given takes it when the transaction
        // ends or rolls back: nobody else takes one meanwhile.)
        const int64_t n = kept->fLast + 1;
        kept->fLast = n;
        if (VError err = inContext->_Journal(DB8Z_Journal_SequenceNumber, this, n, false); err != VE_OK) {
            outError = err;
            return -1;
        }
        outError = VE_OK;
        return n;
    }
    VString uuid;
    fUUID.GetString(uuid);
    std::string u = uuid.ToStdString();
    // A remote base takes the server's number; its copy's counter follows.
    int64_t remote = 0;
    if (fBase->IsRemote()) {
        remote = inContext->_RemoteSequence(GetNum(), outError);
        if (outError != VE_OK)
            return -1;
        if (remote - 1 > fBase->_GetSequenceHigh(u))
            fBase->_NoteSequenceHigh(u, remote - 1);
    }
    // Read and bump in one statement so that two contexts never share a
    // number; the counter never goes below the highest number handed out
    // while the data file is open (a roll back may have undone its write).
    sqlite3_stmt* st = c->Prepare(
        "INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2 + 1) "
        "ON CONFLICT(table_uuid) DO UPDATE SET next = max(next, ?2) + 1 RETURNING next",
        outError);
    if (st == nullptr)
        return -1;
    sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, fBase->_GetSequenceHigh(u));
    int64_t n = db8z_StepForInt64(c, st, -1, outError, inContext);
    if (outError != VE_OK)
        return -1;
    if (remote > 0)
        n = remote;
    fBase->_NoteSequenceHigh(u, n);
    inContext->_NoteSequenceTaken(u);
    // The write above took the data file's write lock: the next numbers of
    // this transaction need no statement (a remote copy's come from the
    // server).
    if (remote == 0)
        inContext->_ReserveSequence(this, u, n);
    if (VError err = inContext->_Journal(DB8Z_Journal_SequenceNumber, this, n, false); err != VE_OK) {
        outError = err;
        return -1;
    }
    return n;
}

VError CDB8ZTable::_MoveSequencePast(CDB8ZBaseContext* inContext, int64_t inNumber)
{
    // Most often the number is the one the save took just before.
    if (const CDB8ZBaseContext::ReservedSequence* kept =
            inContext != nullptr ? inContext->_ReservedSequence(this) : nullptr;
        kept != nullptr && inNumber <= kept->fLast)
        return VE_OK;
    VString uuid;
    fUUID.GetString(uuid);
    const std::string u = uuid.ToStdString();
    // Numbers below the highest one known cost nothing: the sequence is past
    // them already.
    if (inNumber <= fBase->_GetSequenceHigh(u))
        return VE_OK;
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    VError err = VE_OK;
    sqlite3_stmt* st = c->Prepare("INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2) "
                                  "ON CONFLICT(table_uuid) DO UPDATE SET next = max(next, ?2) RETURNING next",
                                  err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, inNumber);
    const int64_t last = db8z_StepForInt64(c, st, -1, err, inContext);
    if (err != VE_OK)
        return err;
    // The counter stored may be past the number: the high takes it, so the
    // next numbers below it are not written again.
    fBase->_NoteSequenceHigh(u, std::max(last, inNumber));
    inContext->_NoteSequenceTaken(u);
    // The numbers counted in memory go on past it too.
    if (CDB8ZBaseContext::ReservedSequence* kept = inContext->_ReservedSequence(this); kept != nullptr)
        kept->fLast = std::max(kept->fLast, std::max(last, inNumber));
    return VE_OK;
}

int64_t CDB8ZTable::GetSequenceCounter(CDB8ZBaseContext* inContext, VError& outError)
{
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr) {
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return -1;
    }
    VString uuid;
    fUUID.GetString(uuid);
    std::string u = uuid.ToStdString();
    sqlite3_stmt* st = c->Prepare("SELECT next FROM db8z_sequence WHERE table_uuid = ?1", outError);
    if (st == nullptr)
        return -1;
    sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    const int64_t stored = db8z_StepForInt64(c, st, 0, outError);
    if (outError != VE_OK)
        return -1;
    // A roll back may have undone the counter's write, not the numbers given;
    // this context's transaction may hold numbers counted in memory.
    int64_t last = std::max(stored, fBase->_GetSequenceHigh(u));
    if (const CDB8ZBaseContext::ReservedSequence* kept = inContext->_ReservedSequence(this); kept != nullptr)
        last = std::max(last, kept->fLast);
    return last;
}

VError CDB8ZTable::SetSequenceCounter(CDB8ZBaseContext* inContext, int64_t inLast)
{
    Connection* c = inContext != nullptr ? inContext->_GetConnection() : nullptr;
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    if (inContext->_IsOutsideWriteBlocked())
        return db8z_ThrowError(DB8Z_ERR_BUSY);
    VString uuid;
    fUUID.GetString(uuid);
    std::string u = uuid.ToStdString();
    VError err = VE_OK;
    sqlite3_stmt* st = c->Prepare(
        "INSERT INTO db8z_sequence(table_uuid, next) VALUES(?1, ?2) "
        "ON CONFLICT(table_uuid) DO UPDATE SET next = ?2",
        err);
    if (st == nullptr)
        return err;
    sqlite3_bind_text(st, 1, u.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, inLast);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && inContext->_RestartStaleReadTransaction()) {
        rc = sqlite3_step(st);
        sqlite3_reset(st);
    }
    if (rc != SQLITE_DONE)
        return c->ThrowLast(rc);
    // The counter set here is the one the next number follows.
    inContext->_ForgetReservedSequence(this);
    fBase->_ResetSequenceHigh(u, inLast);
    inContext->_NoteSequenceTaken(u);
    return inContext->_Journal(DB8Z_Journal_SetSequence, this, inLast, false);
}

// ---------------------------------------------------------------------------
// Records

CDB8ZRecord::CDB8ZRecord(CDB8ZTable* inTable, CDB8ZBaseContext* inContext) : fTable(inTable), fContext(inContext)
{
    fValues.reserve(size_t(inTable->CountFields()));
    for (int16_t n = 1; n <= inTable->CountFields(); ++n) {
        VValueSingle* v = db8z::NewValueForType(inTable->GetField(n)->GetTyp());
        v->SetNull(true);
        if (inTable->GetField(n)->GetTyp() == DB8Z_SubTable) {
            static_cast<CDB8ZSubTable*>(v)->_Attach(this, n);
            fHasSubTables = true;
        }
        fValues.emplace_back(v);
    }
    fModified.assign(fValues.size(), 0);
    fShape = inTable->_GetLoadSQLGeneration();
}

bool CDB8ZRecord::_ReadyForReload(const CDB8ZTable* inTable, const CDB8ZBaseContext* inContext)
{
    if (GetRefCount() != 1 || fTable.Get() != inTable || fContext.Get() != inContext ||
        fShape != inTable->_GetLoadSQLGeneration() || fValues.size() != size_t(inTable->CountFields()))
        return false;
    // What the record kept of its last load goes as it would with the record.
    return _Reset(false);
}

CDB8ZRecord::~CDB8ZRecord() { _GiveBackLock(); }

OVAK_HOT_CODE void CDB8ZRecord::DoOnRefCountZero()
{
    if (!fTable || !fContext || !_Reset(true)) {
        delete this;
        return;
    }
    // Kept by its context, the record holds its table and lets the context
    // go (which may end the context, and with it the record): the context
    // lives until the record is kept.
    VRefPtr<CDB8ZBaseContext> context = std::move(fContext);
    if (!context->_KeepSpareRecord(this))
        delete this;
}

OVAK_HOT_CODE bool CDB8ZRecord::_Reset(bool inEmptyValues)
{
    if (fHasSubTables)
        return false;
    _GiveBackLock();
    fOutsidePaths.clear();
    if (inEmptyValues) {
        // One walk empties each value and its flag; the record is new again.
        const bool flagEach = fModified.size() == fValues.size();
        for (size_t i = 0; i < fValues.size(); ++i) {
            fValues[i]->Clear();
            fValues[i]->SetNull(true);
            if (flagEach)
                fModified[i] = 0;
        }
        if (!flagEach)
            _ClearModified();
        fID = -3;
        fReadOnly = false;
        fStamp = 0;
    } else {
        _ClearModified();
    }
    fOld.clear();
    fPushed.clear();
    fSequence = -1;
    return true;
}

OVAK_HOT_CODE void CDB8ZRecord::_GiveBackLock()
{
    if (fLocked && fContext && fTable && fTable->GetOwner() != nullptr) {
        if (fContext->CurrentTransactionLevel() > 0)
            fContext->_KeepLockUntilEnd(fTable->GetNum(), fID);
        else
            fTable->GetOwner()->_Unlock(fTable->GetNum(), fID, fContext.Get());
    }
    fLocked = false;
}

bool CDB8ZRecord::MakeNewAgain() { return GetRefCount() == 1 && _Reset(true); }

void CDB8ZRecord::_Init(int32_t inID, bool inReadOnly, int32_t inStamp)
{
    fID = inID;
    fReadOnly = inReadOnly;
    fStamp = inStamp;
    fOutsidePaths.clear();
}

void CDB8ZRecord::_ClearModified() { std::fill(fModified.begin(), fModified.end(), uint8_t(0)); }

bool CDB8ZRecord::_IsRowModified() const
{
    return std::find(fModified.begin(), fModified.end(), uint8_t(1)) != fModified.end();
}

bool CDB8ZRecord::IsModified() const
{
    if (_IsRowModified())
        return true;
    for (int16_t n = 1; fHasSubTables && n <= int16_t(fValues.size()); ++n) {
        if (CDB8ZSubTable* sub = GetSubTable(n); sub != nullptr && sub->IsModified())
            return true;
    }
    return false;
}

CDB8ZSubTable* CDB8ZRecord::GetSubTable(int16_t inField) const
{
    if (inField < 1 || size_t(inField) > fValues.size() || fTable->GetField(inField)->GetTyp() != DB8Z_SubTable)
        return nullptr;
    return static_cast<CDB8ZSubTable*>(fValues[size_t(inField) - 1].get());
}

bool CDB8ZRecord::IsFieldModified(int16_t inField) const
{
    return inField >= 1 && size_t(inField) <= fModified.size() && fModified[size_t(inField) - 1] != 0;
}

CDB8ZBaseContext* CDB8ZRecord::GetLockOwner() const
{
    if (fID < 0 || !fTable || fTable->GetOwner() == nullptr)
        return nullptr;
    // A remote base asks its server who holds a lock of another client.
    if (fTable->GetOwner()->IsRemote())
        return fTable->GetOwner()->_AskLockOwner(fTable->GetNum(), fID, fContext.Get());
    return fTable->GetOwner()->_GetLockOwner(fTable->GetNum(), fID);
}

const VValueSingle* CDB8ZRecord::GetFieldValue(int16_t inField) const
{
    return inField < 1 || size_t(inField) > fValues.size() ? nullptr : fValues[size_t(inField) - 1].get();
}

const VValueSingle* CDB8ZRecord::GetOldFieldValue(int16_t inField) const
{
    if (inField < 1 || size_t(inField) > fValues.size())
        return nullptr;
    const size_t i = size_t(inField) - 1;
    if (i < fOld.size() && fOld[i])
        return fOld[i].get();
    // A new record's field held the empty value it was made with until it
    // was first set: that value is made only when asked for.
    if (IsNew() && fModified[i] != 0 && fValues[i]->GetValueKind() != VK_SUBTABLE) {
        if (fOld.size() < fValues.size())
            fOld.resize(fValues.size());
        fOld[i].reset(db8z::NewValueForType(fTable->GetField(inField)->GetTyp()));
        fOld[i]->SetNull(true);
        return fOld[i].get();
    }
    return fValues[i].get();
}

void CDB8ZRecord::_KeepOld(size_t inIndex)
{
    // A subtable value is its own store of changes; a new record's old
    // values are its empty ones (GetOldFieldValue).
    if (IsNew() || fValues[inIndex]->GetValueKind() == VK_SUBTABLE)
        return;
    if (fOld.size() < fValues.size())
        fOld.resize(fValues.size());
    if (!fOld[inIndex])
        fOld[inIndex].reset(fValues[inIndex]->Clone());
}

bool CDB8ZRecord::IsFieldNull(int16_t inField) const
{
    const VValueSingle* v = GetFieldValue(inField);
    return v == nullptr || v->IsNull();
}

OVAK_HOT_CODE VError CDB8ZRecord::SetFieldValue(int16_t inField, const VValueSingle& inValue)
{
    if (inField < 1 || size_t(inField) > fValues.size())
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    VValueSingle& v = *fValues[size_t(inField) - 1];
    // A value of the field value's own class (the usual case) is of its
    // kind: told by the two classes' type records, without asking either
    // value its kind. Otherwise each kind is asked once.
    bool sameKind = &typeid(inValue) == &typeid(v);
    if (!sameKind) {
        const ValueKind kind = inValue.GetValueKind();
        sameKind = kind == v.GetValueKind();
        // Binary kinds only take their own kind (a blob field's value is a
        // blob, a picture field's a picture: the same kind always passes).
        if (!sameKind) {
            const int16_t type = fTable->GetField(inField)->GetTyp();
            if ((type == DB8Z_Blob && kind != VK_BLOB) || (type == DB8Z_Image && kind != VK_IMAGE))
                return db8z_ThrowError(DB8Z_ERR_VALUE_KIND);
        }
    }
    if (!IsNew())
        _KeepOld(size_t(inField) - 1);
    if (inValue.IsNull()) {
        v.Clear();
        v.SetNull(true);
    } else if (sameKind) {
        v.FromValueSameKind(inValue);
        v.SetNull(false);
    } else {
        v.FromValue(inValue);
        v.SetNull(false);
    }
    fModified[size_t(inField) - 1] = 1;
    return VE_OK;
}

VError CDB8ZRecord::SetFieldToNull(int16_t inField)
{
    if (inField < 1 || size_t(inField) > fValues.size())
        return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    _KeepOld(size_t(inField) - 1);
    fValues[size_t(inField) - 1]->Clear();
    fValues[size_t(inField) - 1]->SetNull(true);
    fModified[size_t(inField) - 1] = 1;
    return VE_OK;
}

int64_t CDB8ZRecord::GetSequenceNumber(VError& outError)
{
    outError = VE_OK;
    if (fSequence < 0)
        fSequence = fTable->_NextSequence(fContext.Get(), outError);
    return fSequence;
}

OVAK_HOT_CODE VError CDB8ZRecord::Save()
{
    if (fReadOnly)
        return db8z_ThrowError(DB8Z_ERR_READ_ONLY_RECORD);
    // A remote base's copy takes up the server's changes once for the save,
    // not at each of its reads of the copy.
    CDB8ZCatchUpRun once(fContext.Get());
    if (!fHasSubTables) {
        VError err = _SaveRow();
        if (err == VE_OK)
            fOld.clear();
        return err;
    }
    std::vector<CDB8ZSubTable*> subs;
    for (int16_t n = 1; n <= int16_t(fValues.size()); ++n) {
        if (CDB8ZSubTable* sub = GetSubTable(n); sub != nullptr && sub->_NeedsSave())
            subs.push_back(sub);
    }
    if (subs.empty()) {
        VError err = _SaveRow();
        if (err == VE_OK)
            fOld.clear();
        return err;
    }
    // The row and its subrecords are written in one transaction; when any
    // part fails, the data file and the records in memory are put back.
    if (VError err = fContext->StartTransaction(); err != VE_OK)
        return err;
    const int32_t keptID = fID, keptStamp = fStamp;
    const bool keptLocked = fLocked;
    const std::vector<uint8_t> keptModified = fModified;
    for (CDB8ZSubTable* sub : subs)
        sub->_KeepState();
    VError err = VE_OK;
    for (CDB8ZSubTable* sub : subs) {
        bool keyChanged = false;
        err = sub->_PrepareKey(keyChanged);
        if (err != VE_OK)
            break;
    }
    if (err == VE_OK) {
        for (int16_t n = 1; n <= int16_t(fValues.size()); ++n) {
            CDB8ZSubTable* sub = GetSubTable(n);
            if (sub != nullptr && std::find(subs.begin(), subs.end(), sub) != subs.end())
                fModified[size_t(n) - 1] = 1;   // the key is written with the row
        }
        if (IsNew() || _IsRowModified())
            err = _SaveRow();
    }
    for (size_t i = 0; i < subs.size() && err == VE_OK; ++i)
        err = subs[i]->_SaveSubRecords();
    if (err == VE_OK)
        err = fContext->CommitTransaction();
    if (err == VE_OK) {
        for (CDB8ZSubTable* sub : subs)
            sub->_ForgetState();
        fOld.clear();
        return VE_OK;
    }
    (void)fContext->RollBackTransaction();
    if (fID != keptID && fLocked)
        fTable->GetOwner()->_Unlock(fTable->GetNum(), fID, fContext.Get());
    fID = keptID;
    fStamp = keptStamp;
    fLocked = keptLocked;
    fModified = keptModified;
    for (CDB8ZSubTable* sub : subs)
        sub->_RestoreState();
    return err;
}

OVAK_HOT_CODE VError CDB8ZRecord::_SaveRow()
{
    if (!IsNew() && !_IsRowModified())
        return VE_OK;
    // The table's trigger runs first (it may save other records, which
    // reuses the context's save operation) and may refuse the save.
    if (const CDB8ZBase* owner = fTable->GetOwner(); owner != nullptr && owner->_HasTriggerManager())
        if (VError refused = db8z_RunSaveTrigger(this, fContext.Get()); refused != VE_OK)
            return refused;
    db8z::DataOperation& op = fContext->_SaveOperation();
    op.fKind = IsNew() ? db8z::DataOperation::kInsert : db8z::DataOperation::kUpdate;
    op.fTable = fTable.Get();
    op.fRecordID = fID;
    op.fStamp = fStamp + 1;
    op.fNumbersGiven = true;
    // Only a table with not-null or auto-sequence fields has a field to
    // look at before the write.
    const bool checks = fTable->_HasSaveChecks();
    const size_t count = fValues.size();
    for (size_t i = 0; i < count; ++i) {
        if (checks) {
            CDB8ZField* f = fTable->GetField(int16_t(i + 1));
            // Auto-sequence fields of a new record take the table's next number.
            if (IsNew() && f->IsAutoSequence() && fValues[i]->IsNull()) {
                VError err;
                int64_t seq = GetSequenceNumber(err);
                if (err != VE_OK)
                    return err;
                fValues[i]->FromLong8(seq);
                fValues[i]->SetNull(false);
                fModified[i] = 1;
            } else if (f->IsAutoSequence() && (IsNew() || fModified[i])) {
                op.fNumbersGiven = false;   // a value of the caller's
            }
            if (f->IsNotNull() && fValues[i]->IsNull()) {
                VString where("table \"");
                where += fTable->GetName();
                where += "\", field \"";
                where += f->GetName();
                where += "\"";
                return db8z_ThrowErrorAt(DB8Z_ERR_NOT_NULL, where);
            }
        }
        if (IsNew() || fModified[i]) {
            op.fFields.push_back(int16_t(i + 1));
            op.fValues.push_back(fValues[i].get());
        }
    }
    VError err = fContext->_Apply(op);
    if (err != VE_OK)
        return err;
    const bool wasNew = IsNew();
    if (wasNew) {
        fID = int32_t(op.fRecordID);
        // A new record is locked by its creator once saved.
        fLocked = fTable->GetOwner()->_TryLock(fTable->GetNum(), fID, fContext.Get());
    }
    fStamp = op.fStamp;
    _ClearModified();
    // Only a path given or a field that may keep its value outside has
    // anything to write there (asked before the table of paths: looking
    // for a missing table costs SQLite an error message each time).
    if (fOutsidePaths.empty() && !fTable->_HasOutsideKinds())
        return VE_OK;
    return _SaveOutsidePaths(wasNew, op.fFields);
}

void CDB8ZRecord::PushData()
{
    std::vector<std::unique_ptr<VValueSingle>> copy;
    for (auto& v : fValues)
        copy.emplace_back(v->Clone());
    fPushed.push_back(std::move(copy));
}

bool CDB8ZRecord::PullData()
{
    if (fPushed.empty())
        return false;
    std::vector<std::unique_ptr<VValueSingle>> pulled = std::move(fPushed.back());
    fPushed.pop_back();
    // Subtable values stay the record's own: a pushed copy holds only the
    // key, and taking it back would drop the subrecords.
    for (size_t i = 0; i < pulled.size() && i < fValues.size(); ++i) {
        if (fValues[i]->GetValueKind() == VK_SUBTABLE)
            pulled[i] = std::move(fValues[i]);
        else
            _KeepOld(i);   // every field now differs from what was stored
    }
    fValues = std::move(pulled);
    std::fill(fModified.begin(), fModified.end(), uint8_t(1));
    return true;
}

// ---------------------------------------------------------------------------
// The one place where data changes.

VError CDB8ZBaseContext::_Journal(int32_t inKind, CDB8ZTable* inTable, int64_t inValue, bool inSync)
{
    auto journal = fBase->_GetJournal();
    if (!journal || (inTable != nullptr && inTable->IsPreventJournaling()))
        return VE_OK;
    db8z::JournalRecord record;
    record.fKind = inKind;
    record.fProcess = _JournalProcess();
    record.fValue = inValue;
    if (inTable != nullptr) {
        record.fHasTable = true;
        record.fTable = inTable->GetUUID();
    }
    VString user;
    if (fExtraData.GetString(StPackedDictionaryKey("user_name"), user))
        record.fUser = user.ToStdString();
    static const std::vector<int16_t> kNoFields;
    static const std::vector<db8z::Cell> kNoCells;
    return journal->Record(record, kNoFields, kNoCells, inSync);
}

namespace {

// Moves the table's sequence past the numbers a change wrote into its
// auto-sequence fields.
VError db8z_MoveSequencesPast(CDB8ZBaseContext* inContext, CDB8ZTable& inTable, const std::vector<int16_t>& inFields,
                              const std::vector<db8z::Cell>& inCells)
{
    const size_t count = std::min(inFields.size(), inCells.size());
    for (size_t i = 0; i < count; ++i) {
        const CDB8ZField* f = inTable.GetField(inFields[i]);
        if (f == nullptr || !f->IsAutoSequence() || inCells[i].fKind != db8z::Cell::kInt)
            continue;
        if (VError err = inTable._MoveSequencePast(inContext, inCells[i].fInt); err != VE_OK)
            return err;
    }
    return VE_OK;
}

// The text of a value a change wrote, for a message.
VString db8z_CellText(const db8z::Cell& inCell)
{
    switch (inCell.fKind) {
        case db8z::Cell::kInt:
            return VString(std::to_string(inCell.fInt).c_str());
        case db8z::Cell::kReal: {
            VString text;
            text.FromReal(inCell.fReal);
            return text;
        }
        case db8z::Cell::kText16: {
            VString units;
            units.FromUniString(static_cast<const UniChar*>(inCell.Data()), VIndex(inCell.fSize / 2));
            VString text("\"");
            text += units;
            text += "\"";
            return text;
        }
        case db8z::Cell::kNull:
            return VString("null");
        default:
            return VString("(binary)");
    }
}

// A unique field or index refused the change: the error names the table and
// the fields with the values the change gave them (SQLite names the columns
// as "table.column, table.column").
VError db8z_ThrowDuplicatedKey(const CDB8ZTable& inTable, const std::vector<int16_t>& inFields,
                               const std::vector<db8z::Cell>& inCells, const char* inMessage)
{
    const std::string message = inMessage != nullptr ? inMessage : "";
    const std::string prefix = inTable.GetName().ToStdString() + ".";
    VString where("table \"");
    where += inTable.GetName();
    where += "\"";
    const size_t colon = message.find(": ");
    size_t at = colon == std::string::npos ? message.size() : colon + 2;
    while (at < message.size()) {
        size_t end = message.find(", ", at);
        if (end == std::string::npos)
            end = message.size();
        std::string column = message.substr(at, end - at);
        at = end + 2;
        if (column.compare(0, prefix.size(), prefix) == 0)
            column.erase(0, prefix.size());
        where += ", field \"";
        where += VString(column.c_str());
        where += "\"";
        for (size_t i = 0; i < inFields.size() && i < inCells.size(); ++i) {
            const CDB8ZField* f = inTable.GetField(inFields[i]);
            if (f != nullptr && f->GetName().ToStdString() == column) {
                where += ", value ";
                where += db8z_CellText(inCells[i]);
                break;
            }
        }
    }
    return db8z_ThrowErrorAt(DB8Z_ERR_DUPLICATED_KEY, where);
}

}   // namespace

OVAK_HOT_CODE VError CDB8ZBaseContext::_Apply(db8z::DataOperation& ioOp)
{
    Connection* c = _GetConnection();
    if (c == nullptr)
        return vGetLastError();
    if (!fBase->IsDataReadWrite())
        return db8z_ThrowError(DB8Z_ERR_DATA_READ_ONLY);
    // Outside a paused transaction that holds the write lock, a change would
    // wait for this very context.
    if (_IsOutsideWriteBlocked())
        return db8z_ThrowError(DB8Z_ERR_BUSY);
    if (ApplyText* text = _LeanApplyText(ioOp))
        return _ApplyLean(*c, *text, ioOp);
    return _ApplyInFull(*c, ioOp);
}

OVAK_HOT_CODE CDB8ZBaseContext::ApplyText* CDB8ZBaseContext::_LeanApplyText(const db8z::DataOperation& inOp)
{
    // Only an insert or update of a local table's values, kept by no journal
    // and touching no sequence or replication stamp, with its text built
    // already: nothing but its statement runs.
    if (inOp.fCells != nullptr ||
        (inOp.fKind != db8z::DataOperation::kInsert && inOp.fKind != db8z::DataOperation::kUpdate) ||
        fBase->IsRemote() || fBase->_IsServed())
        return nullptr;
    const CDB8ZTable* t = inOp.fTable;
    if ((t->_HasAutoSequence() && !inOp.fNumbersGiven) || t->IsReplicationEnabled() ||
        (fBase->_HasJournal() && !t->IsPreventJournaling()))
        return nullptr;
    const bool firstStamp = inOp.fKind == db8z::DataOperation::kInsert && inOp.fStamp == 1;
    const int32_t structureStamp = fBase->GetStructureStamp();
    const uint64_t shape = t->_GetLoadSQLGeneration();
    const size_t fieldCount = inOp.fFields.size();
    const auto same = [&](const ApplyKey& inKey) {
        return inKey.fTable == t && inKey.fKind == int(inOp.fKind) && inKey.fFirstStamp == firstStamp &&
               !inKey.fCells && inKey.fShape == shape && inKey.fStructureStamp == structureStamp &&
               inKey.fFields.size() == fieldCount &&
               std::equal(inKey.fFields.begin(), inKey.fFields.end(), inOp.fFields.begin());
    };
    // The text used last first: a run of saves of one table finds it there.
    if (same(fApplyTexts[fLastApplyText].fKey))
        return &fApplyTexts[fLastApplyText];
    for (size_t i = 1; i < kApplyTexts; ++i) {
        const size_t at = (fLastApplyText + i) % kApplyTexts;
        if (same(fApplyTexts[at].fKey)) {
            fLastApplyText = at;
            return &fApplyTexts[at];
        }
    }
    return nullptr;
}

OVAK_HOT_CODE VError CDB8ZBaseContext::_ApplyLean(Connection& inConnection, ApplyText& inText,
                                                  db8z::DataOperation& ioOp)
{
    CDB8ZTable* t = ioOp.fTable;
    const size_t fieldCount = ioOp.fFields.size();
    if (fApplyCells.size() != fieldCount)
        fApplyCells.resize(fieldCount);
    VError err;
    sqlite3_stmt* st = inConnection.PrepareKept(inText.fSQL, inText.fStatement, err, false);
    if (st == nullptr)
        return err;
    int idx = 1;
    char textBytes[512];
    db8z::TextRoom room{textBytes, sizeof textBytes};
    if (!inText.fKey.fFirstStamp)
        sqlite3_bind_int(st, idx++, ioOp.fStamp);
    for (size_t i = 0; i < fieldCount; ++i) {
        err = db8z::BindFieldValue(st, idx++, t->GetField(ioOp.fFields[i])->GetTyp(), ioOp.fValues[i], &room,
                                   fApplyCells[i]);
        if (err != VE_OK) {
            sqlite3_reset(st);
            return err;
        }
    }
    const bool insert = ioOp.fKind == db8z::DataOperation::kInsert;
    if (!insert)
        sqlite3_bind_int64(st, idx++, ioOp.fRecordID);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        sqlite3_reset(st);
        if (_RestartStaleReadTransaction())
            rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            sqlite3_reset(st);
            return _ApplyFailure(inConnection, rc, false, ioOp, nullptr);
        }
    }
    // A statement that ran to its end is reset at its next use.
    if (insert) {
        ioOp.fRecordID = sqlite3_last_insert_rowid(inConnection.Get());
        if (ioOp.fRecordID > INT32_MAX)
            return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    } else if (sqlite3_changes64(inConnection.Get()) == 0) {
        return db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
    }
    if (fBase->_IsServed())
        _NoteServedChange(ioOp);
    return VE_OK;
}

namespace {

// Whether saving a new record of the table would run its save trigger.
bool records_HasSaveNewTrigger(const CDB8ZTable* inTable)
{
    const CDB8ZBase* owner = inTable->GetOwner();
    if (owner == nullptr || !owner->_HasTriggerManager())
        return false;
    DB8ZTriggerManager* manager = DB8ZGetTriggerManager(owner);
    return manager != nullptr && manager->IsTriggerExisting(DB8Z_Trigger_SaveNew, inTable->GetNum());
}

}   // namespace

bool CDB8ZBaseContext::_BeginNewRows(CDB8ZTable* inTable, const std::vector<int16_t>& inFields, NewRows& outRows)
{
    outRows.fTable = nullptr;
    outRows.fWriting = false;
    CDB8ZTable* t = inTable;
    // What _SaveRow and _ApplyLean would do besides the statement rules the
    // table or the base out.
    if (t == nullptr || t->GetOwner() != fBase.Get() || fPaused || !fConn || fLevel == 0 || fBase->IsRemote() ||
        fBase->_IsServed() || !fBase->IsDataReadWrite() || t->IsReplicationEnabled() ||
        (fBase->_HasJournal() && !t->IsPreventJournaling()) || t->_HasOutsideKinds() || records_HasSaveNewTrigger(t))
        return false;
    if (t->_HasAutoSequence() && _ReservedSequence(t) == nullptr)
        return false;
    const int16_t count = t->CountFields();
    outRows.fColumnOf.assign(size_t(count), -1);
    for (size_t c = 0; c < inFields.size(); ++c) {
        const int16_t n = inFields[c];
        // A number given to an auto-sequence field moves the sequence: the
        // record's road.
        if (n < 1 || n > count || outRows.fColumnOf[size_t(n) - 1] >= 0 || t->GetField(n)->IsAutoSequence())
            return false;
        outRows.fColumnOf[size_t(n) - 1] = int(c);
    }
    outRows.fSpare.clear();
    for (int16_t n = 1; n <= count; ++n) {
        const int16_t type = t->GetField(n)->GetTyp();
        VValueSingle* v = type == DB8Z_SubTable ? nullptr : db8z::NewValueForType(type);
        if (v == nullptr)
            return false;
        v->SetNull(true);
        outRows.fSpare.emplace_back(v);
    }
    // The text a new record's save left: every field, its first stamp.
    const int32_t structureStamp = fBase->GetStructureStamp();
    const uint64_t shape = t->_GetLoadSQLGeneration();
    size_t found = kApplyTexts;
    for (size_t i = 0; i < kApplyTexts && found == kApplyTexts; ++i) {
        const ApplyKey& key = fApplyTexts[i].fKey;
        bool allFields = key.fFields.size() == size_t(count);
        for (size_t k = 0; allFields && k < key.fFields.size(); ++k)
            allFields = key.fFields[k] == int16_t(k + 1);
        if (allFields && key.fKind == int(db8z::DataOperation::kInsert) && key.fTable == t && key.fFirstStamp &&
            !key.fCells && key.fStructureStamp == structureStamp && key.fShape == shape)
            found = i;
    }
    if (found == kApplyTexts)
        return false;
    outRows.fText = found;
    outRows.fStructureStamp = structureStamp;
    outRows.fShape = shape;
    outRows.fBound.assign(size_t(count), nullptr);
    outRows.fCells.resize(size_t(count));
    outRows.fTable = t;
    return true;
}

OVAK_HOT_CODE VError CDB8ZBaseContext::_AddNewRow(NewRows& ioRows, const std::vector<const VValueSingle*>& inValues,
                                                  bool& outAdded)
{
    outAdded = false;
    CDB8ZTable* t = ioRows.fTable;
    if (t == nullptr || fPaused || !fConn || fLevel == 0 || fBase->GetStructureStamp() != ioRows.fStructureStamp ||
        t->_GetLoadSQLGeneration() != ioRows.fShape || records_HasSaveNewTrigger(t))
        return VE_OK;
    ApplyText& text = fApplyTexts[ioRows.fText];
    // The kept text may have given way to another change's since.
    if (text.fKey.fTable != t || text.fKey.fKind != int(db8z::DataOperation::kInsert) || !text.fKey.fFirstStamp ||
        text.fKey.fCells || text.fKey.fStructureStamp != ioRows.fStructureStamp || text.fKey.fShape != ioRows.fShape ||
        text.fKey.fFields.size() != ioRows.fSpare.size())
        return VE_OK;
    ReservedSequence* kept = nullptr;
    if (t->_HasAutoSequence()) {
        // Once a row went in, the transaction holds the write lock for as
        // long as it stays open: only the table's reservation is looked up.
        if (ioRows.fWriting && sqlite3_get_autocommit(fConn->Get()) == 0) {
            for (ReservedSequence& r : fReservedSequences)
                kept = r.fTable == t ? &r : kept;
        } else {
            kept = _ReservedSequence(t);
        }
        if (kept == nullptr)
            return VE_OK;
    }
    const int64_t number = kept != nullptr ? kept->fLast + 1 : 0;
    // Each field's value as SetFieldValue would make the record's.
    const size_t count = ioRows.fSpare.size();
    for (size_t i = 0; i < count; ++i) {
        const CDB8ZField* f = t->GetField(int16_t(i + 1));
        VValueSingle& spare = *ioRows.fSpare[i];
        const int at = ioRows.fColumnOf[i];
        const VValueSingle* v = at >= 0 && size_t(at) < inValues.size() ? inValues[size_t(at)] : nullptr;
        const VValueSingle* bound = &spare;
        if (f->IsAutoSequence()) {
            spare.FromLong8(number);
            spare.SetNull(false);
        } else if (v == nullptr || v->IsNull()) {
            spare.Clear();
            spare.SetNull(true);
        } else if (&typeid(*v) == &typeid(spare)) {
            bound = v;
        } else {
            const ValueKind kind = v->GetValueKind();
            if (kind == spare.GetValueKind()) {
                spare.FromValueSameKind(*v);
            } else {
                const int16_t type = f->GetTyp();
                if ((type == DB8Z_Blob && kind != VK_BLOB) || (type == DB8Z_Image && kind != VK_IMAGE))
                    return VE_OK;
                spare.FromValue(*v);
            }
            spare.SetNull(false);
        }
        if (f->IsNotNull() && bound->IsNull())
            return VE_OK;
        ioRows.fBound[i] = bound;
    }
    // A row that does not go in leaves nothing behind (its errors dropped
    // too): the record's save then runs it again and reports its failure.
    const bool stepped = [&] {
        StErrorDrop dropped;
        VError err;
        sqlite3_stmt* st = fConn->PrepareKept(text.fSQL, text.fStatement, err, false);
        if (st == nullptr)
            return false;
        char textBytes[512];
        db8z::TextRoom room{textBytes, sizeof textBytes};
        for (size_t i = 0; i < count; ++i) {
            if (db8z::BindFieldValue(st, int(i) + 1, t->GetField(int16_t(i + 1))->GetTyp(), ioRows.fBound[i], &room,
                                     ioRows.fCells[i]) != VE_OK) {
                sqlite3_reset(st);
                return false;
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_reset(st);
            return false;
        }
        return true;
    }();
    if (!stepped)
        return VE_OK;
    ioRows.fWriting = true;
    if (kept != nullptr)
        kept->fLast = number;
    const int64_t id = sqlite3_last_insert_rowid(fConn->Get());
    if (id > INT32_MAX)
        return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    // Locked by its creator once saved, and kept so to the transaction's
    // end as the released record's lock is.
    if (fBase->_TryLock(t->GetNum(), int32_t(id), this))
        _KeepLockUntilEnd(t->GetNum(), int32_t(id));
    outAdded = true;
    return VE_OK;
}

VError CDB8ZBaseContext::_MakeApplyCells(const db8z::DataOperation& inOp)
{
    db8z::Cell* made = fApplyCells.data();
    for (size_t i = 0; i < inOp.fFields.size(); ++i) {
        // The values outlive the step: texts are bound in place.
        if (VError bad =
                db8z::MakeCell(inOp.fTable->GetField(inOp.fFields[i])->GetTyp(), inOp.fValues[i], true, made[i]);
            bad != VE_OK)
            return bad;
    }
    return VE_OK;
}

VError CDB8ZBaseContext::_ApplyFailure(Connection& inConnection, int inResult, bool inAlone,
                                       const db8z::DataOperation& inOp, const std::vector<db8z::Cell>* inCells)
{
    // A value used already says where: the table, the field and the value.
    const bool insertOrUpdate =
        inOp.fKind == db8z::DataOperation::kInsert || inOp.fKind == db8z::DataOperation::kUpdate;
    VError failed;
    if (inResult == SQLITE_CONSTRAINT_UNIQUE && insertOrUpdate && inCells == nullptr && _MakeApplyCells(inOp) == VE_OK)
        inCells = &fApplyCells;
    if (inResult == SQLITE_CONSTRAINT_UNIQUE && insertOrUpdate && inCells != nullptr)
        failed = db8z_ThrowDuplicatedKey(*inOp.fTable, inOp.fFields, *inCells, sqlite3_errmsg(inConnection.Get()));
    else
        failed = inConnection.ThrowLast(inResult);
    if (inAlone && sqlite3_get_autocommit(inConnection.Get()) == 0)
        (void)sqlite3_exec(inConnection.Get(), "ROLLBACK", nullptr, nullptr, nullptr);
    _CheckTransactionAlive();
    return failed;
}

VError CDB8ZBaseContext::_ApplyInFull(Connection& inConnection, db8z::DataOperation& ioOp)
{
    Connection* c = &inConnection;
    // A remote base's change is the server's first: the copy then takes the
    // very cells the server wrote, with the record number it gave.
    struct RemoteCells {
        db8z::DataOperation* fOp = nullptr;
        ~RemoteCells()
        {
            if (fOp != nullptr)
                fOp->fCells = nullptr;
        }
    } remoteCells;
    if (fBase->IsRemote() && ioOp.fCells == nullptr) {
        if (VError sent = _RemoteApply(ioOp); sent != VE_OK)
            return sent;
        remoteCells.fOp = &ioOp;
    }
    CDB8ZTable* t = ioOp.fTable;
    const bool firstStamp = ioOp.fKind == db8z::DataOperation::kInsert && ioOp.fCells == nullptr && ioOp.fStamp == 1;
    // The text is built in a kept buffer, again whenever the change, its
    // fields or the names of the table may differ from those of each text
    // kept (the one made longest ago gives way); the connection caches its
    // prepared statement.
    const auto sameText = [&](const ApplyKey& inKey) {
        return inKey.fKind == int(ioOp.fKind) && inKey.fTable == t &&
               inKey.fStructureStamp == fBase->GetStructureStamp() && inKey.fShape == t->_GetLoadSQLGeneration() &&
               inKey.fCells == (ioOp.fCells != nullptr) && inKey.fFirstStamp == firstStamp &&
               inKey.fFields == ioOp.fFields;
    };
    size_t found = kApplyTexts;
    for (size_t i = 0; i < kApplyTexts && found == kApplyTexts; ++i) {
        const size_t at = (fLastApplyText + i) % kApplyTexts;
        if (sameText(fApplyTexts[at].fKey))
            found = at;
    }
    const bool known = found != kApplyTexts;
    if (!known) {
        found = fNextApplyText;
        fNextApplyText = (fNextApplyText + 1) % kApplyTexts;
    }
    fLastApplyText = found;
    ApplyText& text = fApplyTexts[found];
    std::string& sql = text.fSQL;
    ApplyKey& key = text.fKey;
    if (!known) {
        key.fKind = -1;   // until the text is whole
        text.fStatement = db8z::KeptStatement();
        sql.clear();
        switch (ioOp.fKind) {
            case db8z::DataOperation::kInsert: {
                // A replayed insert keeps the record number it had.
                sql.append("INSERT INTO ")
                    .append(t->_GetSQLName())
                    .append(ioOp.fCells ? " (rowid, db8z_stamp" : " (db8z_stamp");
                for (int16_t n : ioOp.fFields)
                    sql.append(", ").append(t->GetField(n)->_GetColumn());
                sql.append(ioOp.fCells ? ") VALUES (?, ?" : firstStamp ? ") VALUES (1" : ") VALUES (?");
                for (size_t i = 0; i < ioOp.fFields.size(); ++i)
                    sql.append(", ?");
                sql.append(")");
                break;
            }
            case db8z::DataOperation::kUpdate:
                sql.append("UPDATE ").append(t->_GetSQLName()).append(" SET db8z_stamp=?");
                for (int16_t n : ioOp.fFields)
                    sql.append(", ").append(t->GetField(n)->_GetColumn()).append("=?");
                sql.append(" WHERE rowid=?");
                break;
            case db8z::DataOperation::kDelete:
                sql.append("DELETE FROM ").append(t->_GetSQLName()).append(" WHERE rowid=?");
                break;
            case db8z::DataOperation::kTruncate:
                sql.append("DELETE FROM ").append(t->_GetSQLName());
                break;
        }
        key.fKind = int(ioOp.fKind);
        key.fTable = t;
        key.fStructureStamp = fBase->GetStructureStamp();
        key.fShape = t->_GetLoadSQLGeneration();
        key.fCells = ioOp.fCells != nullptr;
        key.fFirstStamp = firstStamp;
        key.fFields = ioOp.fFields;
    }
    // Every parameter is bound below (unless replayed cells are short): the
    // old bindings need no clearing.
    const bool shortCells = ioOp.fCells != nullptr && ioOp.fCells->size() < ioOp.fFields.size();
    VError err;
    sqlite3_stmt* st = c->PrepareKept(sql, text.fStatement, err, shortCells);
    if (st == nullptr)
        return err;
    int idx = 1;
    const bool insertOrUpdate =
        ioOp.fKind == db8z::DataOperation::kInsert || ioOp.fKind == db8z::DataOperation::kUpdate;
    auto journal = t->IsPreventJournaling() ? nullptr : fBase->_GetJournal();
    // The cells bound are those the journal records: made from the values,
    // or as replayed. Without a journal or a sequence to move past them,
    // the values are bound as they stand (a failure makes them then).
    const std::vector<db8z::Cell>* cells = ioOp.fCells;
    const size_t fieldCount = ioOp.fFields.size();
    if (insertOrUpdate && cells == nullptr && fApplyCells.size() != fieldCount)
        fApplyCells.resize(fieldCount);
    const bool movesSequence = t->_HasAutoSequence() && !ioOp.fNumbersGiven;
    if (insertOrUpdate && cells == nullptr && (journal || movesSequence)) {
        if (err = _MakeApplyCells(ioOp); err != VE_OK) {
            sqlite3_reset(st);
            return err;
        }
        cells = &fApplyCells;
    }
    // A replayed insert keeps its number; one sent by a remote client
    // without a number (-1) gets the next one.
    if (ioOp.fCells && ioOp.fKind == db8z::DataOperation::kInsert) {
        if (ioOp.fRecordID < 0)
            sqlite3_bind_null(st, idx++);
        else
            sqlite3_bind_int64(st, idx++, ioOp.fRecordID);
    }
    // Short plain texts are bound from this frame's room, alive until the
    // step below (a save that a step runs in turn has a room of its own).
    char textBytes[512];
    db8z::TextRoom room{textBytes, sizeof textBytes};
    if (insertOrUpdate) {
        if (!firstStamp)
            sqlite3_bind_int(st, idx++, ioOp.fStamp);
        const size_t bound = cells != nullptr ? std::min(fieldCount, cells->size()) : fieldCount;
        for (size_t i = 0; i < bound; ++i) {
            err = cells != nullptr ? db8z::BindCell(st, idx++, (*cells)[i], &room)
                                   : db8z::BindFieldValue(st, idx++, t->GetField(ioOp.fFields[i])->GetTyp(),
                                                          ioOp.fValues[i], &room, fApplyCells[i]);
            if (err != VE_OK) {
                sqlite3_reset(st);
                return err;
            }
        }
    }
    if (ioOp.fKind == db8z::DataOperation::kUpdate || ioOp.fKind == db8z::DataOperation::kDelete)
        sqlite3_bind_int64(st, idx++, ioOp.fRecordID);
    // A change outside a transaction commits at once: it and its record go
    // together under the journal's mutex (see CopyDataFileForBackup). The
    // write lock is taken first, so that nobody waits for it while holding
    // the journal's mutex.
    // A replicated table's change and its stamp go in one transaction too.
    const bool replicated = t->IsReplicationEnabled() && !fBase->IsRemote();
    // A served base's change commits on its own too (unless a read of the
    // connection holds a transaction open), so that its commit and the note
    // of it go together (see below).
    const bool served = fBase->_IsServed();
    const bool alone =
        (journal || replicated || (served && sqlite3_get_autocommit(c->Get()) != 0)) && CurrentTransactionLevel() == 0;
    // The syncs of the commit and of its record come once the journal's
    // mutex is let go, so that the changes of other contexts recorded
    // meanwhile share them (declared first: the mutex goes before them).
    Connection::DeferredCommitSyncs syncs(alone && journal ? c : nullptr);
    std::unique_lock<std::recursive_mutex> order;
    if (alone) {
        if (VError begun = c->Exec("BEGIN IMMEDIATE"); begun != VE_OK) {
            sqlite3_reset(st);
            return begun;
        }
        if (journal)
            order = std::unique_lock<std::recursive_mutex>(journal->GetMutex());
    }
    int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && !alone) {
        sqlite3_reset(st);
        if (_RestartStaleReadTransaction())
            rc = sqlite3_step(st);
    }
    // A statement that ran to its end holds no lock and counts as running
    // no more; its next use resets it (PrepareKept), so only a failed one
    // is reset here.
    if (rc != SQLITE_DONE)
        sqlite3_reset(st);
    const int64_t changes = rc == SQLITE_DONE ? sqlite3_changes64(c->Get()) : 0;
    const int64_t insertedID = rc == SQLITE_DONE ? sqlite3_last_insert_rowid(c->Get()) : 0;
    if (rc == SQLITE_DONE && alone &&
        (ioOp.fKind == db8z::DataOperation::kUpdate || ioOp.fKind == db8z::DataOperation::kDelete) && changes == 0) {
        (void)c->Exec("ROLLBACK");
        return db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
    }
    // A number given to an auto-sequence field moves the table's sequence
    // past it, in the change's own transaction (a remote base's server
    // moves its own).
    if (rc == SQLITE_DONE && insertOrUpdate && changes > 0 && movesSequence && !fBase->IsRemote()) {
        if (VError moved = db8z_MoveSequencesPast(this, *t, ioOp.fFields, *cells); moved != VE_OK) {
            if (alone && sqlite3_get_autocommit(c->Get()) == 0)
                (void)sqlite3_exec(c->Get(), "ROLLBACK", nullptr, nullptr, nullptr);
            _CheckTransactionAlive();
            return moved;
        }
    }
    if (rc == SQLITE_DONE && replicated && (changes > 0 || ioOp.fKind == db8z::DataOperation::kTruncate)) {
        const int64_t id = ioOp.fKind == db8z::DataOperation::kInsert ? insertedID : ioOp.fRecordID;
        if (VError noted = db8z::NoteReplicatedChange(*c, *t, int(ioOp.fKind), id); noted != VE_OK) {
            if (alone && sqlite3_get_autocommit(c->Get()) == 0)
                (void)sqlite3_exec(c->Get(), "ROLLBACK", nullptr, nullptr, nullptr);
            _CheckTransactionAlive();
            return noted;
        }
    }
    // A served base's commit is noted before any reader of its change log
    // takes the log's serial: a client that finds the record committed (a
    // query's answer, a lock given back after the save) finds it in the log.
    std::unique_lock<std::mutex> noting;
    if (rc == SQLITE_DONE && alone) {
        noting = fBase->_HoldServedCommit();
        if (VError committed = c->Exec("COMMIT"); committed != VE_OK) {
            if (sqlite3_get_autocommit(c->Get()) == 0)
                (void)sqlite3_exec(c->Get(), "ROLLBACK", nullptr, nullptr, nullptr);
            return committed;
        }
    }
    if (rc != SQLITE_DONE)
        return _ApplyFailure(*c, rc, alone, ioOp, cells);
    if (ioOp.fKind == db8z::DataOperation::kInsert) {
        ioOp.fRecordID = insertedID;
        if (ioOp.fRecordID > INT32_MAX)
            return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    }
    if ((ioOp.fKind == db8z::DataOperation::kUpdate || ioOp.fKind == db8z::DataOperation::kDelete) && changes == 0)
        return db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
    if (served)
        _NoteServedChange(ioOp);
    if (noting.owns_lock())
        noting.unlock();
    if (!journal)
        return VE_OK;
    db8z::JournalRecord record;
    switch (ioOp.fKind) {
        case db8z::DataOperation::kInsert:
            record.fKind = DB8Z_Journal_CreateRecord;
            break;
        case db8z::DataOperation::kUpdate:
            record.fKind = DB8Z_Journal_ModifyRecord;
            break;
        case db8z::DataOperation::kDelete:
            record.fKind = DB8Z_Journal_DeleteRecord;
            break;
        case db8z::DataOperation::kTruncate:
            record.fKind = DB8Z_Journal_TruncateTable;
            break;
    }
    record.fProcess = _JournalProcess();
    record.fHasTable = true;
    record.fTable = t->GetUUID();
    record.fRecord = int32_t(ioOp.fRecordID);
    record.fStamp = ioOp.fStamp;
    VString user;
    if (fExtraData.GetString(StPackedDictionaryKey("user_name"), user))
        record.fUser = user.ToStdString();
    static const std::vector<int16_t> kNoFields;
    static const std::vector<db8z::Cell> kNoCells;
    const bool durable = CurrentTransactionLevel() == 0 && !fBase->HasFasterCommits();
    VError recorded = journal->Record(record, insertOrUpdate ? ioOp.fFields : kNoFields,
                                      insertOrUpdate ? *cells : kNoCells, durable && !order.owns_lock());
    if (!order.owns_lock())
        return recorded;
    order.unlock();
    VError synced = syncs.Finish();
    if (recorded == VE_OK)
        recorded = synced;
    if (recorded == VE_OK && durable)
        recorded = c->SyncJournalRecords(journal);
    return recorded;
}

// ---------------------------------------------------------------------------
// Relations

VValueBag* CDB8ZRelation::RetainExtraProperties() const { return fExtra ? fExtra->Clone() : nullptr; }

VError CDB8ZRelation::SetExtraProperties(const VValueBag* inBag)
{
    fExtra = inBag != nullptr ? VRefPtr<VValueBag>(inBag->Clone(), false) : nullptr;
    CDB8ZBase* base = fSource ? fSource->GetOwner()->GetOwner() : nullptr;
    return base != nullptr ? base->_SaveStructure() : VE_OK;
}

CDB8ZRecord* CDB8ZRelation::RelateOne(CDB8ZRecord* inSourceRecord, DB8Z_LoadMode inMode,
                                      CDB8ZBaseContext* inContext, VError& outError)
{
    outError = VE_OK;
    if (inSourceRecord == nullptr || inSourceRecord->GetTable() != fSource->GetOwner())
        return nullptr;
    const VValueSingle* key = inSourceRecord->GetFieldValue(fSource->GetPosInRec());
    if (key == nullptr || key->IsNull())
        return nullptr;
    CDB8ZTable* dest = fDestination->GetOwner();
    VRefPtr<CDB8ZQuery> q(dest->NewQuery(), false);
    if (!q->AddCriterion(fDestination.Get(), DB8Z_EqualStrict, key))
        return nullptr;
    DB8ZQueryOptions opts;
    opts.fLimit = 1;
    opts.fWantsSet = false;
    VRefPtr<CDB8ZQueryResult> r(dest->ExecuteQuery(q.Get(), inContext, opts, outError), false);
    if (!r || r->GetSelection() == nullptr || r->GetSelection()->IsEmpty())
        return nullptr;
    return dest->LoadRecord(r->GetSelection()->GetRecordID(1), inMode, inContext, outError);
}

CDB8ZSelection* CDB8ZRelation::RelateMany(CDB8ZRecord* inDestinationRecord, CDB8ZBaseContext* inContext,
                                          VError& outError)
{
    outError = VE_OK;
    CDB8ZTable* src = fSource->GetOwner();
    if (inDestinationRecord == nullptr || inDestinationRecord->GetTable() != fDestination->GetOwner())
        return src->NewSelection();
    const VValueSingle* key = inDestinationRecord->GetFieldValue(fDestination->GetPosInRec());
    if (key == nullptr || key->IsNull())
        return src->NewSelection();
    VRefPtr<CDB8ZQuery> q(src->NewQuery(), false);
    if (!q->AddCriterion(fSource.Get(), DB8Z_EqualStrict, key))
        return nullptr;
    DB8ZQueryOptions opts;
    opts.fWantsSet = false;
    VRefPtr<CDB8ZQueryResult> r(src->ExecuteQuery(q.Get(), inContext, opts, outError), false);
    if (!r)
        return nullptr;
    return RetainRefCountable(r->GetSelection());
}

}  // namespace ovak
