// The subtable value of a master record: subrecords read on first use through
// the subtable relation, an in-memory selection of them, and the writing of
// their changes inside the master's save (DB8ZRecords.cpp calls the _ parts).
#include "platform/engine/DB8ZSubTable.h"

#include <algorithm>
#include <cstring>

#include "platform/core/VError.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

namespace {

// The stored form of a subtable value is only its 8-byte key, so the size is constant and the data
// pointer is not looked at. The subrecords themselves are never part of it.
class VSubTableValueInfo final : public VValueInfo {
public:
    VSubTableValueInfo() : VValueInfo(VK_SUBTABLE) {}
    VValueSingle* Generate() const override { return new CDB8ZSubTable(); }
    VSize GetSizeOfValueDataPtr(const void*, VSize = 0) const override { return 8; }
    // An inMax of 0 means no limit is given. A limit of 1 to 7 leaves the bytes as they are,
    // without an error.
    void ByteSwapPtr(void* ioPtr, VSize inMax, bool) const override
    {
        if (ioPtr != nullptr && (inMax == 0 || inMax >= 8))
            detail::vSwapBytes(ioPtr, 8);
    }
};

// Must stay above sRegistered: constants of one source file are initialized in the order written,
// and the registration takes this object's address.
const VSubTableValueInfo sSubTableInfo;
// Makes kind 15 known to VValueInfo::Get as soon as the library is loaded.
const bool sRegistered = (VValueInfo_Register(&sSubTableInfo), true);

}  // namespace

const VValueInfo* CDB8ZSubTable::GetInfo()
{
    (void)sRegistered;
    return &sSubTableInfo;
}

// Copies the base part and the key only. Loaded subrecords, selection and pending deletions stay
// with the original, so a copy reads its own subrecords when first used.
CDB8ZSubTable::CDB8ZSubTable(const CDB8ZSubTable& inOther) : VValueSingle(inOther), fKey(inOther.fKey) {}

CDB8ZSubTable::~CDB8ZSubTable() = default;

// Drops all that was read or changed under the old key, unsaved changes included. The selection
// holds plain pointers into fRecords, so the two lists have to be emptied together.
void CDB8ZSubTable::_Forget()
{
    fLoaded = false;
    fChanged = false;
    fRecords.clear();
    fSelection.clear();
    fDeleted.clear();
    fKept.clear();
}

// Setting the key, even to the same number, discards the loaded subrecords. The null flag is left
// alone.
void CDB8ZSubTable::FromLong8(int64_t inValue)
{
    fKey = inValue;
    _Forget();
}

void CDB8ZSubTable::Clear()
{
    fKey = 0;
    _Forget();
    VValueSingle::Clear();
}

// Two subtable values are compared by key, not by content. Comparing instead of subtracting avoids
// overflow with keys far apart.
CompareResult CDB8ZSubTable::CompareToSameKind(const VValueSingle& inValue, bool) const
{
    int64_t other = inValue.GetLong8();
    return fKey < other ? CR_SMALLER : (fKey == other ? CR_EQUAL : CR_BIGGER);
}

// Writes the key in the machine's own byte order and returns the position after it. As in the swap
// above, an inMax of 0 means no limit; here 1 to 7 is an error. memcpy lets ioPtr be unaligned.
void* CDB8ZSubTable::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    if (inMax != 0 && inMax < 8) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    std::memcpy(ioPtr, &fKey, 8);
    return static_cast<char*>(ioPtr) + 8;
}

const void* CDB8ZSubTable::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    if (inMax != 0 && inMax < 8) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    int64_t key = 0;
    std::memcpy(&key, inPtr, 8);
    FromLong8(key);
    // _Load takes a null value as having no subrecords whatever its key, so the flag has to go
    // once a key is read.
    SetNull(false);
    return static_cast<const char*>(inPtr) + 8;
}

// ---------------------------------------------------------------------------
// Subrecords

CDB8ZField* CDB8ZSubTable::_GetSourceField() const
{
    if (fMaster == nullptr || fMaster->GetTable() == nullptr)
        return nullptr;
    CDB8ZField* field = fMaster->GetTable()->GetField(fField);
    if (field == nullptr)
        return nullptr;
    VRefPtr<CDB8ZRelation> relation(field->RetainSubTableRelation(), false);
    return relation ? relation->GetSource() : nullptr;
}

CDB8ZTable* CDB8ZSubTable::GetSubTable() const
{
    CDB8ZField* source = _GetSourceField();
    return source != nullptr ? source->GetOwner() : nullptr;
}

// Reads the subrecords once; later calls return at once until _Forget. The list is built in a
// local vector, so a failure leaves the members untouched and fLoaded false, and the next call
// tries again.
VError CDB8ZSubTable::_Load()
{
    if (fLoaded)
        return VE_OK;
    if (fMaster == nullptr) {
        VString detail("subtable value of no record");
        return db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND, &detail);
    }
    CDB8ZField* source = _GetSourceField();
    if (source == nullptr) {
        VString detail("no subtable relation");
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND, &detail);
    }
    std::vector<VRefPtr<CDB8ZRecord>> records;
    // Without a key there can be no rows: the value counts as loaded and empty, and no connection
    // is needed.
    if (fKey != 0 && !IsNull()) {
        CDB8ZBaseContext* context = fMaster->_GetContext();
        db8z::Connection* c = context != nullptr ? context->_GetConnection() : nullptr;
        if (c == nullptr)
            return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        CDB8ZTable* table = source->GetOwner();
        VError err = VE_OK;
        // The rowid order fixes the positions callers use: rows 12, 3 and 7 become positions 1
        // (row 3), 2 (row 7) and 3 (row 12).
        std::string sql = "SELECT rowid FROM " + table->_GetSQLName() + " WHERE " + source->_GetColumn() +
                          "=? ORDER BY rowid";
        sqlite3_stmt* st = c->Prepare(sql, err);
        if (st == nullptr)
            return err;
        sqlite3_bind_int64(st, 1, fKey);
        // All ids are gathered and the statement reset before the first LoadRecord, so the query
        // is not left open while records are loaded.
        std::vector<int32_t> ids;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int(st, 0));
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            return c->ThrowLast(rc);
        // Subrecords are writable when their master is.
        DB8Z_LoadMode mode = fMaster->IsReadOnly() ? DB8Z_ReadOnly : DB8Z_Lock;
        for (int32_t id : ids) {
            VRefPtr<CDB8ZRecord> rec(table->LoadRecord(id, mode, context, err), false);
            if (!rec)
                return err;
            records.push_back(rec);
        }
    }
    fRecords = std::move(records);
    fSelection.clear();
    for (auto& r : fRecords)
        fSelection.push_back(r.Get());
    fDeleted.clear();
    fChanged = false;
    fLoaded = true;
    return VE_OK;
}

// Returns 0 on failure as well as for an empty list; outError tells them apart.
int32_t CDB8ZSubTable::CountSubRecords(bool inSelectedOnly, VError& outError)
{
    outError = _Load();
    if (outError != VE_OK)
        return 0;
    return int32_t(inSelectedOnly ? fSelection.size() : fRecords.size());
}

// Positions start at 1. One out of range gives null with outError still VE_OK, so callers have to
// test the pointer too. The list keeps its reference to the record returned.
CDB8ZRecord* CDB8ZSubTable::GetSubRecord(int32_t inPos, bool inAmongSelected, VError& outError)
{
    outError = _Load();
    if (outError != VE_OK)
        return nullptr;
    size_t n = inAmongSelected ? fSelection.size() : fRecords.size();
    if (inPos < 1 || size_t(inPos) > n)
        return nullptr;
    return inAmongSelected ? fSelection[size_t(inPos) - 1] : fRecords[size_t(inPos) - 1].Get();
}

// Takes the subrecord out of memory only; its row is deleted by _SaveSubRecords. The position
// counts in the selection, not in fRecords. With a selection of A, B, A, deleting position 1
// leaves just B.
VError CDB8ZSubTable::DeleteSelectedSubRecord(int32_t inPos)
{
    if (VError err = _Load(); err != VE_OK)
        return err;
    if (inPos < 1 || size_t(inPos) > fSelection.size())
        return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    if (fMaster->IsReadOnly())
        return db8z_ThrowError(DB8Z_ERR_READ_ONLY_RECORD);
    CDB8ZRecord* rec = fSelection[size_t(inPos) - 1];
    // A list of positions may name a subrecord more than once: every entry
    // of it goes, none is left pointing at a record taken out.
    fSelection.erase(std::remove(fSelection.begin(), fSelection.end(), rec), fSelection.end());
    // A subrecord that is new has no row to delete and is simply dropped. For others the reference
    // is copied to fDeleted before the erase, which invalidates the iterator.
    auto it = std::find_if(fRecords.begin(), fRecords.end(), [rec](const auto& r) { return r.Get() == rec; });
    if (it != fRecords.end()) {
        // Kept (with its lock) until the master's save deletes it.
        if (!rec->IsNew())
            fDeleted.push_back(*it);
        fRecords.erase(it);
    }
    // Needed for a dropped new subrecord, which leaves no trace in fDeleted for IsModified to see.
    fChanged = true;
    return VE_OK;
}

// The new subrecord is appended to both lists but not yet linked to the master: _SaveSubRecords
// fills in its key field, since the master may have no key before then.
CDB8ZRecord* CDB8ZSubTable::AddSubRecord(VError& outError)
{
    outError = _Load();
    if (outError != VE_OK)
        return nullptr;
    if (fMaster->IsReadOnly()) {
        outError = db8z_ThrowError(DB8Z_ERR_READ_ONLY_RECORD);
        return nullptr;
    }
    CDB8ZTable* table = GetSubTable();
    VRefPtr<CDB8ZRecord> rec(table->NewRecord(fMaster->_GetContext(), outError), false);
    if (!rec)
        return nullptr;
    fRecords.push_back(rec);
    fSelection.push_back(rec.Get());
    fChanged = true;
    return rec.Get();
}

// Returns to the order of fRecords, so an earlier sort or repeated entries are lost.
VError CDB8ZSubTable::SelectAll()
{
    if (VError err = _Load(); err != VE_OK)
        return err;
    fSelection.clear();
    for (auto& r : fRecords)
        fSelection.push_back(r.Get());
    return VE_OK;
}

// Positions refer to the full list, not to the current selection. Order and repeats are kept: 3,
// 1, 3 selects the third, first and third subrecord. One bad position fails the call and leaves
// the old selection in place.
VError CDB8ZSubTable::SetSelection(const std::vector<int32_t>& inPositions)
{
    if (VError err = _Load(); err != VE_OK)
        return err;
    std::vector<CDB8ZRecord*> selection;
    selection.reserve(inPositions.size());
    for (int32_t pos : inPositions) {
        if (pos < 1 || size_t(pos) > fRecords.size())
            return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
        selection.push_back(fRecords[size_t(pos) - 1].Get());
    }
    fSelection = std::move(selection);
    return VE_OK;
}

// Reorders the selection only; fRecords keeps its order, so positions in the full list stay valid.
// An error at any level returns before the selection is changed.
VError CDB8ZSubTable::SortSelection(const CDB8ZSortingCriteria* inCriteria)
{
    if (VError err = _Load(); err != VE_OK)
        return err;
    CDB8ZTable* table = GetSubTable();
    if (inCriteria == nullptr || inCriteria->_GetLevels().empty() || table == nullptr ||
        inCriteria->GetTableNum() != table->GetNum())
        return db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
    const auto& levels = inCriteria->_GetLevels();
    size_t n = fSelection.size();
    // Keys are worked out once per level and entry, before sorting, because expressions can fail
    // and the comparison has no way to report an error.
    std::vector<std::vector<db8z::SortKey>> keys(levels.size(), std::vector<db8z::SortKey>(n));
    for (size_t l = 0; l < levels.size(); ++l) {
        for (size_t i = 0; i < n; ++i) {
            CDB8ZRecord* rec = fSelection[i];
            if (levels[l].fField) {
                if (levels[l].fField->GetOwner() != table)
                    return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
                keys[l][i] = db8z::KeyFromValue(rec->GetFieldValue(levels[l].fField->GetPosInRec()));
            } else if (levels[l].fExpression) {
                VError err = VE_OK;
                std::unique_ptr<VValueSingle> v(
                    levels[l].fExpression->Execute(fMaster->_GetContext(), nullptr, rec, err, nullptr));
                if (err != VE_OK)
                    return err;
                keys[l][i] = db8z::KeyFromValue(v.get());
            }
        }
    }
    // Indices are sorted instead of records, as the keys are found by original position. An order
    // of 2, 0, 1 puts the old third entry first.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // The first level that differs decides. For name ascending then age descending, (A, 30) and
    // (A, 40) tie on name, and 40 comes first. Full ties return false, as a strict ordering
    // requires, and keep their previous order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t l = 0; l < levels.size(); ++l) {
            int c = db8z::CompareKeys(keys[l][a], keys[l][b]);
            if (c != 0)
                return levels[l].fAscending ? c < 0 : c > 0;
        }
        return false;
    });
    std::vector<CDB8ZRecord*> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = fSelection[order[i]];
    fSelection = std::move(sorted);
    return VE_OK;
}

// Does not load: what was never read cannot hold changes. The records are asked one by one,
// because a caller can edit one through the pointer from GetSubRecord without fChanged being set.
bool CDB8ZSubTable::IsModified() const
{
    if (!fLoaded)
        return false;
    if (fChanged || !fDeleted.empty())
        return true;
    for (auto& r : fRecords) {
        if (r->IsNew() || r->IsModified())
            return true;
    }
    return false;
}

bool CDB8ZSubTable::_NeedsSave() const { return fMaster != nullptr && IsModified(); }

// ---------------------------------------------------------------------------
// Saving with the master

VError CDB8ZSubTable::_PrepareKey(bool& outKeyChanged)
{
    outKeyChanged = false;
    if (fKey != 0 && !IsNull())
        return VE_OK;
    if (fRecords.empty())
        return VE_OK;
    CDB8ZField* source = _GetSourceField();
    if (source == nullptr) {
        VString detail("no subtable relation");
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND, &detail);
    }
    CDB8ZTable* table = source->GetOwner();
    CDB8ZBaseContext* context = fMaster->_GetContext();
    db8z::Connection* c = context->_GetConnection();
    if (c == nullptr)
        return db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
    // The subtable's sequence never hands a number out twice; a number that
    // rows of older data already use as their key is passed over.
    std::string sql = "SELECT 1 FROM " + table->_GetSQLName() + " WHERE " + source->_GetColumn() + "=? LIMIT 1";
    for (int tries = 0; tries < 1000; ++tries) {
        VError err = VE_OK;
        int64_t key = table->_NextSequence(context, err);
        if (err != VE_OK)
            return err;
        // Zero stands for "no key" throughout this class, so it cannot be handed out.
        if (key == 0)
            continue;
        sqlite3_stmt* st = c->Prepare(sql, err);
        if (st == nullptr)
            return err;
        sqlite3_bind_int64(st, 1, key);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        // No row found means the number is free. If 5 is already used by older rows, the step
        // gives SQLITE_ROW and the loop goes on with the next number.
        if (rc == SQLITE_DONE) {
            fKey = key;
            SetNull(false);
            outKeyChanged = true;
            return VE_OK;
        }
        if (rc != SQLITE_ROW)
            return c->ThrowLast(rc);
    }
    return db8z_ThrowError(DB8Z_ERR_DUPLICATED_KEY);
}

// Deletes the removed rows, then links and saves the remaining subrecords. The pending state is
// cleared only after everything has succeeded, so an early return leaves fDeleted and fChanged
// set.
VError CDB8ZSubTable::_SaveSubRecords()
{
    CDB8ZField* source = _GetSourceField();
    if (source == nullptr) {
        VString detail("no subtable relation");
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND, &detail);
    }
    CDB8ZTable* table = source->GetOwner();
    CDB8ZBaseContext* context = fMaster->_GetContext();
    for (auto& gone : fDeleted) {
        VError err = table->DeleteRecord(gone->GetID(), context);
        // A row that is already gone is the result wanted, so it does not stop the save.
        if (err != VE_OK && ErrorNumber(err) != DB8Z_ERR_RECORD_NOT_FOUND)
            return err;
    }
    VLong8 key(fKey);
    int16_t sourceField = source->GetPosInRec();
    for (auto& r : fRecords) {
        const VValueSingle* current = r->GetFieldValue(sourceField);
        // The key is set only where it is missing or different, so a subrecord already linked is
        // not written to here.
        if (current == nullptr || current->IsNull() || current->GetLong8() != fKey) {
            if (VError err = r->SetFieldValue(sourceField, key); err != VE_OK)
                return err;
        }
        if (VError err = r->Save(); err != VE_OK)
            return err;
    }
    fDeleted.clear();
    fChanged = false;
    return VE_OK;
}

// Notes the key, flags and per-record state that saving alters. It has to be called before
// _PrepareKey and _SaveSubRecords, or the changed values would be noted instead.
void CDB8ZSubTable::_KeepState()
{
    fKept.clear();
    fKeptKey = fKey;
    fKeptNull = IsNull();
    fKeptChanged = fChanged;
    for (auto& r : fRecords)
        fKept.push_back(Kept{r.Get(), r->fID, r->fStamp, r->fLocked, r->fModified});
}

void CDB8ZSubTable::_RestoreState()
{
    // The data file is back where it was: so are the subrecords in memory
    // (new ones new again, changed ones still to be written).
    fKey = fKeptKey;
    SetNull(fKeptNull);
    fChanged = fKeptChanged;
    for (const Kept& k : fKept) {
        CDB8ZRecord* r = k.fRecord;
        // A different id means the record got its number during the undone save. If it got id 42,
        // the lock is held on 42 and must be released while fID still says so, before the old id
        // is put back.
        if (r->fID != k.fID && r->fLocked && r->fTable && r->fTable->GetOwner() != nullptr)
            r->fTable->GetOwner()->_Unlock(r->fTable->GetNum(), r->fID, r->fContext.Get());
        // Also compares the ids, so it has to stay above the line that restores fID. With an
        // unchanged id the lock is left as it stands.
        if (r->fID != k.fID)
            r->fLocked = k.fLocked;
        r->fID = k.fID;
        r->fStamp = k.fStamp;
        r->fModified = k.fModified;
    }
    fKept.clear();
}

}  // namespace ovak
