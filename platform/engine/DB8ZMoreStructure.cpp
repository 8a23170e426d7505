// Structure questions the application's mirror of the structure asks of the
// engine: definition stamps of tables, styled-text and REST flags, the
// relations that start or end at a field, renaming a table, checking a table
// name in a base, and table-definition locks held by base contexts.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/core/VError.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// False unless the bag exists, GetBool reports the key and the value it gives is true; a null bag
// therefore reads as a flag that is off.
bool db8z_ExtraBool(const VValueBag* inBag, const char* inName)
{
    bool value = false;
    return inBag != nullptr && inBag->GetBool(StPackedDictionaryKey(inName), value) && value;
}

// The definition locks of every base, by table. Guarded by sLockMutex.
std::mutex sLockMutex;
// At most one lock a table, whatever its mode. The map holds a reference of its own, apart from
// those handed to callers; LockTableDefinition adds the entry and UnlockTableDefinition erases it.
std::map<const CDB8ZTable*, VRefPtr<CDB8ZTableDefinitionLock>> sDefinitionLocks;

}  // namespace

// ---------------------------------------------------------------------------
// Fields

bool CDB8ZField::IsStyledText() const
{
    // With false, the VRefPtr takes over the reference the Retain call returned instead of adding
    // one.
    VRefPtr<VValueBag> extra(RetainExtraProperties(), false);
    return db8z_ExtraBool(extra.Get(), "styled_text");
}

// Walks the base's relations, numbered from 1, and returns the first that starts at this field and
// does not end at a subtable field. The caller owns the returned reference; null when the field
// has no table, the table no base, or nothing matches.
CDB8ZRelation* CDB8ZField::RetainManyToOneRelation() const
{
    CDB8ZBase* base = fTable != nullptr ? fTable->GetOwner() : nullptr;
    if (base == nullptr)
        return nullptr;
    for (int32_t i = 1; i <= base->CountRelations(); ++i) {
        VRefPtr<CDB8ZRelation> rel(base->RetainNthRelation(i), false);
        if (!rel || rel->GetSource() != this)
            continue;
        CDB8ZField* dest = rel->GetDestination();
        if (dest != nullptr && dest->GetTyp() == DB8Z_SubTable)
            continue;   // a subtable link, not a many-to-one relation
        // rel gives up its own reference on leaving the scope, so the caller needs a separate one.
        return RetainRefCountable(rel.Get());
    }
    return nullptr;
}

// Looks from the other end than RetainManyToOneRelation: the subtable field is the relation's
// destination. A field of another type returns null before any relation is read.
CDB8ZRelation* CDB8ZField::RetainSubTableRelation() const
{
    CDB8ZBase* base = fTable != nullptr ? fTable->GetOwner() : nullptr;
    if (base == nullptr || fDef.fType != DB8Z_SubTable)
        return nullptr;
    for (int32_t i = 1; i <= base->CountRelations(); ++i) {
        VRefPtr<CDB8ZRelation> rel(base->RetainNthRelation(i), false);
        if (rel && rel->GetDestination() == this)
            return RetainRefCountable(rel.Get());
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tables

int32_t CDB8ZTable::GetDefinitionStamp() const
{
    // Every stamp only grows, so their sum changes with any of them.
    int64_t sum = fStamp;
    for (auto& f : fFields)
        sum += f->GetStamp();
    // Keeps the low 32 bits: a sum of 2147483648 comes back as -2147483648. Stamps can thus be
    // compared for equality, not for order.
    return int32_t(uint32_t(uint64_t(sum)));
}

bool CDB8ZTable::IsHiddenFromREST() const
{
    return db8z_ExtraBool(fExtra.Get(), "hide_in_REST");
}

VError CDB8ZTable::SetName(const VString& inName, CDB8ZBaseContext* inContext)
{
    if (fBase == nullptr)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    // Passing this table keeps its own present name from counting as already used.
    VError err = CDB8ZManager::Get()->IsValidTableNameInBase(inName, fBase, this);
    if (err != VE_OK)
        return err;
    // An identical name ends here: no stamp moves and nothing is saved.
    if (fName.EqualToStringRaw(inName))
        return VE_OK;
    VString oldName = fName;
    // Read before _SetName, because _GetSQLName follows the current name and the ALTER TABLE needs
    // both.
    std::string oldSQL = _GetSQLName();
    _SetName(inName);
    if (fBase->_GetDataConnection() != nullptr) {
        err = fBase->_GetDataConnection()->Exec("ALTER TABLE " + oldSQL + " RENAME TO " + _GetSQLName());
        if (err != VE_OK) {
            _SetName(oldName);
            return err;
        }
    }
    ++fStamp;
    fBase->_NextStamp();
    err = fBase->_SaveStructure();
    if (err != VE_OK && fBase->_GetDataConnection() != nullptr) {
        // Keep the data file and the structure in step.
        (void)fBase->_GetDataConnection()->Exec("ALTER TABLE " + _GetSQLName() + " RENAME TO " + oldSQL);
        _SetName(oldName);
    }
    return err;
}

// Renames the table, replaces its extra properties and optionally drops its relations, with a
// single save of the structure. The former state is copied first; if the data file's rename or the
// save fails, the copies are put back and outDropped returns to 0.
VError CDB8ZBase::ChangeTableForTrash(CDB8ZTable* inTable, const VString& inName, const VValueBag* inExtra,
                                      bool inDropRelations, int32_t* outDropped)
{
    if (outDropped != nullptr)
        *outDropped = 0;
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (inTable == nullptr || inTable->GetOwner() != this)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    VError err = CDB8ZManager::Get()->IsValidTableNameInBase(inName, this, inTable);
    if (err != VE_OK)
        return err;
    // What is taken back on an error.
    const VString oldName = inTable->fName;
    const std::string oldSQL = inTable->_GetSQLName();
    const VRefPtr<VValueBag> oldExtra = inTable->fExtra;
    // The copied references keep dropped relations alive until the call returns, so the undo can
    // restore the very same objects.
    const std::vector<VRefPtr<CDB8ZRelation>> oldRelations = fRelations;
    const int32_t oldStamp = inTable->fStamp;
    if (inDropRelations) {
        const auto onTable = [inTable](const CDB8ZField* inField) {
            return inField != nullptr && inField->GetOwner() == inTable;
        };
        const size_t before = fRelations.size();
        // A relation goes when either end is on the table; one with both ends there counts once.
        // With 5 relations of which 2 touch the table, outDropped is 2 and 3 remain.
        fRelations.erase(std::remove_if(fRelations.begin(), fRelations.end(),
                                        [&](const VRefPtr<CDB8ZRelation>& inRelation) {
                                            return onTable(inRelation->GetSource()) ||
                                                   onTable(inRelation->GetDestination());
                                        }),
                         fRelations.end());
        if (outDropped != nullptr)
            *outDropped = int32_t(before - fRelations.size());
        // The count is stored apart from the vector, so it must be set again whenever fRelations
        // changes, as the undo below also does.
        fRelationCount.store(fRelations.size(), std::memory_order_release);
    }
    // A clone replaces the bag rather than editing it, which leaves oldExtra intact for the undo.
    // A null inExtra keeps the present properties.
    if (inExtra != nullptr)
        inTable->fExtra = VRefPtr<VValueBag>(inExtra->Clone(), false);
    // Unlike in SetName, an unchanged name does not end the call: the properties and relations
    // still have to be saved.
    const bool renamed = !oldName.EqualToStringRaw(inName);
    bool dataRenamed = false;
    if (renamed) {
        inTable->_SetName(inName);
        if (db8z::Connection* data = _GetDataConnection(); data != nullptr) {
            err = data->Exec("ALTER TABLE " + oldSQL + " RENAME TO " + inTable->_GetSQLName());
            dataRenamed = err == VE_OK;
        }
    }
    // A failed rename in the data file skips the stamps and the save and falls through to the
    // undo.
    if (err == VE_OK) {
        ++inTable->fStamp;
        _NextStamp();
        err = _SaveStructure();
    }
    if (err == VE_OK)
        return VE_OK;
    // Must come before _SetName(oldName): _GetSQLName still gives the new name here, the one the
    // data file now uses.
    if (dataRenamed)
        (void)_GetDataConnection()->Exec("ALTER TABLE " + inTable->_GetSQLName() + " RENAME TO " + oldSQL);
    if (renamed)
        inTable->_SetName(oldName);
    inTable->fExtra = oldExtra;
    inTable->fStamp = oldStamp;
    fRelations = oldRelations;
    fRelationCount.store(fRelations.size(), std::memory_order_release);
    if (outDropped != nullptr)
        *outDropped = 0;
    return err;
}

// Checks the name by itself first; with a null inBase that is the whole answer. A null inTable
// makes any table of that name a clash.
VError CDB8ZManager::IsValidTableNameInBase(const VString& inName, const CDB8ZBase* inBase,
                                            const CDB8ZTable* inTable) const
{
    VError err = IsValidTableName(inName);
    if (err != VE_OK || inBase == nullptr)
        return err;
    VRefPtr<CDB8ZTable> existing(inBase->RetainTableByName(inName), false);
    if (existing && existing.Get() != inTable)
        return db8z_ThrowError(DB8Z_ERR_NAME_USED, &inName);
    return VE_OK;
}

// ---------------------------------------------------------------------------
// Table-definition locks

CDB8ZTableDefinitionLock* CDB8ZBaseContext::LockTableDefinition(CDB8ZTable* inTable, uint8_t inMode,
                                                                int32_t inTimeOut, VValueBag* outHolder)
{
    if (inTable == nullptr || inTable->GetOwner() != fBase.Get())
        return nullptr;
    for (int32_t waited = 0;; waited += 20) {
        {
            std::lock_guard<std::mutex> lock(sLockMutex);
            auto it = sDefinitionLocks.find(inTable);
            if (it == sDefinitionLocks.end()) {
                VRefPtr<CDB8ZTableDefinitionLock> held(new CDB8ZTableDefinitionLock(this, inTable, inMode), false);
                sDefinitionLocks[inTable] = held;
                return RetainRefCountable(held.Get());
            }
            // The holder asking again gets the same lock with one more reference, instead of
            // waiting for itself.
            if (it->second->GetOwner() == this)
                return RetainRefCountable(it->second.Get());
            if (inTimeOut >= 0 && waited >= inTimeOut) {
                if (outHolder != nullptr)
                    *outHolder = it->second->GetOwner()->GetExtraData();
                return nullptr;
            }
        }
        // Outside the guard's scope: sleeping with sLockMutex held would keep the holder from
        // erasing its entry.
        VTask::Sleep(20);
    }
}

// Erases the table's entry and consumes the caller's reference. A null lock or one of another
// context is ignored, its reference untouched.
void CDB8ZBaseContext::UnlockTableDefinition(CDB8ZTableDefinitionLock* inLock)
{
    if (inLock == nullptr || inLock->GetOwner() != this)
        return;
    // This extra reference keeps the lock alive to the end of the call, after the map's and the
    // caller's are given up.
    VRefPtr<CDB8ZTableDefinitionLock> keep(inLock);
    {
        std::lock_guard<std::mutex> lock(sLockMutex);
        auto it = sDefinitionLocks.find(inLock->GetTable());
        // The entry goes only if it is this very lock; a different lock on the same table stays.
        if (it != sDefinitionLocks.end() && it->second.Get() == inLock)
            sDefinitionLocks.erase(it);
    }
    inLock->Release();   // the caller's reference
}

}  // namespace ovak
