// Primary keys of engine tables: the key fields kept with the structure, and
// the check of every table's key against the data file (missing key, null
// key values, duplicate key values) that fills the report the application
// shows when a database opens.
#include <algorithm>

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

// Hands out a copy taken under the base's mutex, so a caller can walk the key after the lock is
// gone. A table without a base yields an empty list, not an error.
void CDB8ZTable::GetPrimaryKey(std::vector<VRefPtr<CDB8ZField>>& outFields) const
{
    if (fBase == nullptr) {
        outFields.clear();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    outFields = fPrimaryKey;
}

bool CDB8ZTable::HasPrimaryKey() const
{
    if (fBase == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    return !fPrimaryKey.empty();
}

// Replaces the whole key; an empty list removes it. The records are not examined here, so a key
// over null or duplicate values is accepted at this point and shows up in CheckPrimaryKeys.
VError CDB8ZTable::SetPrimaryKey(const std::vector<CDB8ZField*>& inFields)
{
    if (fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    // The new key is built aside, so a rejected field returns with fPrimaryKey untouched.
    std::vector<VRefPtr<CDB8ZField>> key;
    for (CDB8ZField* f : inFields) {
        if (f == nullptr || f->GetOwner() != this)
            return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
        bool listed = std::any_of(key.begin(), key.end(), [&](const VRefPtr<CDB8ZField>& k) { return k.Get() == f; });
        // A field may appear once, and it must be indexable; the error carries the name of the
        // field that failed.
        if (listed || !f->IsIndexable()) {
            VString detail = f->GetName();
            return db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION, &detail);
        }
        key.emplace_back(f);
    }
    std::vector<VRefPtr<CDB8ZField>> old = std::move(fPrimaryKey);
    fPrimaryKey = std::move(key);
    ++fStamp;
    fBase->_NextStamp();
    VError err = fBase->_SaveStructure();
    if (err != VE_OK)
        fPrimaryKey = std::move(old);   // memory stays as the structure file is
    return err;
}

namespace {

// The state of one table's key: missing, null values, duplicate values, or
// valid. Texts compare as the unique indexes do (the columns' collation).
int32_t CheckOneKey(CDB8ZTable& inTable, db8z::Connection& inConn, VError& outError)
{
    outError = VE_OK;
    std::vector<VRefPtr<CDB8ZField>> key;
    inTable.GetPrimaryKey(key);
    if (key.empty())
        return DB8Z_PK_Missing;
    // For key columns a and b, anyNull becomes "a IS NULL OR b IS NULL" and columns becomes "a,
    // b": one null part is enough to fail, while duplicates must agree in every part.
    std::string anyNull, columns;
    for (auto& f : key) {
        anyNull += (anyNull.empty() ? "" : " OR ") + f->_GetColumn() + " IS NULL";
        columns += (columns.empty() ? "" : ", ") + f->_GetColumn();
    }
    // The null query has to run first. GROUP BY puts nulls together, so two records with a null
    // key would otherwise be reported as duplicates. LIMIT 1 stops at the first offending row or
    // group.
    const std::string queries[2] = {
        "SELECT 1 FROM " + inTable._GetSQLName() + " WHERE " + anyNull + " LIMIT 1",
        "SELECT 1 FROM " + inTable._GetSQLName() + " GROUP BY " + columns + " HAVING count(*) > 1 LIMIT 1"};
    const int32_t states[2] = {DB8Z_PK_Nulls, DB8Z_PK_Duplicates};
    for (int q = 0; q < 2; ++q) {
        sqlite3_stmt* st = inConn.Prepare(queries[q], outError);
        // On failure the returned state means nothing; the caller must look at outError before it.
        if (st == nullptr)
            return DB8Z_PK_Valid;
        int rc = sqlite3_step(st);
        // The result code is already saved, and the reset ends the read that a row found under
        // LIMIT 1 would leave open.
        sqlite3_reset(st);
        if (rc == SQLITE_ROW)
            return states[q];
        if (rc != SQLITE_DONE) {
            outError = inConn.ThrowLast(rc);
            return DB8Z_PK_Valid;
        }
    }
    return DB8Z_PK_Valid;
}

}  // namespace

VError CDB8ZBase::CheckPrimaryKeys(CDB8ZBaseContext* inContext, VProgressIndicator* inProgress,
                                   VJSONObject* ioReport)
{
    if (ioReport == nullptr || inContext == nullptr || inContext->GetBase() != this)
        return db8z_ThrowError(DB8Z_ERR_BAD_QUERY);
    db8z::Connection* conn = inContext->_GetConnection();
    if (conn == nullptr)
        return vGetLastError();
    VJSONValue tables = ioReport->GetProperty(VString("tables"));
    // An existing array is kept and added to, so entries already in the report survive.
    if (!tables.IsArray()) {
        VRefPtr<VJSONArray> made(new VJSONArray, false);
        tables = VJSONValue(made.Get());
        if (!ioReport->SetProperty(VString("tables"), tables))
            return vGetLastError();
    }
    VJSONArray* list = tables.GetArray();
    // The tables are collected first, which fixes the total for the progress session and holds a
    // reference to each during the check.
    std::vector<VRefPtr<CDB8ZTable>> all;
    for (int16_t n = 1; n <= CountTables(); ++n)
        if (VRefPtr<CDB8ZTable> t(RetainTable(n), false); t)
            all.push_back(t);
    if (inProgress != nullptr)
        inProgress->BeginSession(int64_t(all.size()), VString());
    VError err = VE_OK;
    for (size_t i = 0; i < all.size() && err == VE_OK; ++i) {
        if (inProgress != nullptr && !inProgress->Progress(int64_t(i))) {
            err = db8z_ThrowError(DB8Z_ERR_INTERRUPTED);
            break;
        }
        CDB8ZTable& t = *all[i];
        int32_t state = CheckOneKey(t, *conn, err);
        // After an error, continue leads to the loop condition, which ends the loop. Valid tables
        // get no entry.
        if (err != VE_OK || state == DB8Z_PK_Valid)
            continue;
        VRefPtr<VJSONObject> entry(new VJSONObject, false);
        VString id;
        t.GetUUID().GetString(id);
        // Push comes last in the chain, so an entry with a property that failed to set never
        // reaches the list.
        if (!entry->SetPropertyAsString(VString("ID"), id) ||
            !entry->SetPropertyAsString(VString("name"), t.GetName()) ||
            !entry->SetPropertyAsNumber(VString("primaryKeyValidityState"), state) ||
            !list->Push(VJSONValue(entry.Get())))
            err = vGetLastError();
    }
    // Interruption and errors leave the loop by break or its condition, not by return, so a begun
    // session is closed here. Entries added before the failure stay in the report.
    if (inProgress != nullptr)
        inProgress->EndSession();
    return err;
}

}  // namespace ovak
