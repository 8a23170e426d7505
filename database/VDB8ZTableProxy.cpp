// Table proxies: creation over an engine table, subtable proxies, the
// synchronisation with the engine table after structure changes, the
// per-field queries and the table-number lookups of a database.
#include "database/VDB8ZTableProxy.h"

#include <cassert>
#include <cstring>

#include "database/DB8ZBagKeys.h"
#include "database/V8ZDatabase.h"
#include "database/VDBVirtualStructure.h"
#include "database/VFormList.h"
#include "values/tokens/TokenFormat.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

int32_t db_FieldStamp(CDB8ZField* inField) { return inField != nullptr ? inField->GetStamp() : 0; }

bool db_SameUUID(const VUUID& inA, const VUUID& inB) { return inA == inB; }

}  // namespace

// ---------------------------------------------------------------------------
// Creation and destruction

VDB8ZTableProxy::VDB8ZTableProxy(V8ZDatabase* inDatabase, CDB8ZTable* inTable) : fDatabase(inDatabase)
{
    fTable = RetainRefCountable(inTable);
    // A proxy without an engine table stays empty; the queries below test for that.
    if (fTable == nullptr)
        return;
    short count = fTable->CountFields();
    fTableNumber = fTable->GetNum();
    fDefinitionStamp = fTable->GetDefinitionStamp();
    _ReadTableExtraProperties();
    fTriggersEnabled = true;
    // The spare capacity lets fields added later join without moving the records, whose addresses
    // _GetFieldRecord hands out. A table of 12 fields gets room for at least 1012.
    fFields.reserve(size_t(count) + 1000);
    for (short n = 1; n <= count; ++n) {
        critere rec;
        // A number without a field still gets a record, with kind 5 and stamp 0. Skipping it would
        // shift the later fields, because field n must sit at index n - 1.
        rec.field = fTable->RetainField(n);
        rec.kind = ovak::GetFieldKind(rec.field, nullptr, false);
        rec.stamp = db_FieldStamp(rec.field);
        fFields.push_back(rec);
    }
    fFieldCount = short(fFields.size());
}

VDB8ZTableProxy::VDB8ZTableProxy(VDB8ZTableProxy* inMaster, VDB8ZTableProxy* inSource)
    : fDatabase(inMaster != nullptr ? inMaster->fDatabase : nullptr)
{
    // A subtable proxy is a second view of a converted table: the master is the table holding the
    // subtable field, and the mirror is the ordinary proxy of the same engine table.
    fMaster = inMaster;
    fMirror = inSource;
    // A subtable's triggers belong to its master: they start disabled here.
    fTriggersEnabled = false;
    if (inSource == nullptr)
        return;
    // Copying the vector copies bare field pointers, so each one needs a reference of its own
    // below; the destructor releases them separately for both proxies.
    fFields = inSource->fFields;
    for (critere& rec : fFields) {
        if (rec.field != nullptr)
            rec.field->Retain();
        rec.subTable = nullptr;   // owned by the source's records only
    }
    fFieldCount = inSource->fFieldCount;
    // Borrowed from the source: the destructor deletes a form list only for a proxy without a
    // master.
    fFormList = inSource->fFormList;
    fTable = RetainRefCountable(inSource->fTable);
}

VDB8ZTableProxy::~VDB8ZTableProxy()
{
    ReleaseRefCountable(&fTable);
    for (critere& rec : fFields) {
        // A field record owns its subtable proxy, so the proxy goes with the record.
        delete rec.subTable;
        rec.subTable = nullptr;
        ReleaseRefCountable(&rec.field);
    }
    if (fMaster == nullptr)
        delete fFormList;
    // Subtable proxies detached earlier were kept until now, so that pointers already handed out
    // stayed valid.
    for (VDB8ZTableProxy* sub : fReleasedSubTables)
        delete sub;
}

void VDB8ZTableProxy::_SetFormList(VFormList* inList)
{
    // A subtable only borrows its list and must not replace it. Setting the list already held has
    // to do nothing, since it would be deleted and then stored again.
    if (fMaster != nullptr || inList == fFormList)
        return;
    delete fFormList;
    fFormList = inList;
}

void VDB8ZTableProxy::_ReadTableExtraProperties()
{
    if (fMaster != nullptr || fTable == nullptr)
        return;
    // The false makes the smart pointer adopt the reference already retained; taking another would
    // leak the bag.
    VRefPtr<VValueBag> extra(fTable->RetainExtraProperties(), false);
    fTriggers[0] = DB8ZBagKeys::trigger_insert.Get(extra.Get());
    fTriggers[1] = DB8ZBagKeys::trigger_update.Get(extra.Get());
    fTriggers[2] = DB8ZBagKeys::trigger_delete.Get(extra.Get());
    fTriggers[3] = DB8ZBagKeys::trigger_load.Get(extra.Get());
    fVisible = DB8ZBagKeys::visible.Get(extra.Get());
    fTrashed = DB8ZBagKeys::trashed.Get(extra.Get());
}

VCriticalSection* VDB8ZTableProxy::_GetLock() const
{
    return fDatabase != nullptr ? &fDatabase->GetCriticalSection() : nullptr;
}

// Gives up one reference held by the proxy, either at once or by moving it into the caller's list.
// The list outlives the lock held by the synchronising methods, so a final release can happen
// outside it. The pointer is spent afterwards, and the caller must clear or replace its member.
void VDB8ZTableProxy::_Defer(IRefCountable* inObject, VDB8ZReleaseList* ioReleased)
{
    if (inObject == nullptr)
        return;
    if (ioReleased == nullptr) {
        inObject->Release();
        return;
    }
    ioReleased->emplace_back(inObject, false);   // the proxy's reference moves
}

void VDB8ZTableProxy::_AddReleasedSubTable(VDB8ZTableProxy* inSubTable)
{
    // The destructor deletes every entry, so a proxy listed twice would be deleted twice.
    for (VDB8ZTableProxy* sub : fReleasedSubTables) {
        if (sub == inSubTable)
            return;
    }
    fReleasedSubTables.push_back(inSubTable);
}

// ---------------------------------------------------------------------------
// Subtable proxies

VDB8ZTableProxy* VDB8ZTableProxy::_CreateSubTableProxy(VDB8ZTableProxy* inMaster)
{
    // A table can be mirrored by one subtable proxy at a time, and a subtable proxy cannot itself
    // be the source of another.
    if (fMaster != nullptr || fMirror != nullptr)
        return nullptr;
    VDB8ZTableProxy* sub = new VDB8ZTableProxy(inMaster, this);
    // The link runs both ways: the constructor has already pointed the new proxy back at this one.
    fMirror = sub;
    return sub;
}

// For each field of kind 7, follows the relation to its source field, takes the table owning that
// field and mirrors that table's proxy under this one. The proxies of the converted tables must
// therefore exist in the database beforehand. A failure stops the walk and leaves the subtables
// already built in place.
bool VDB8ZTableProxy::BuildSubTableProxies(V8ZDatabase* inDatabase)
{
    for (critere& rec : fFields) {
        if (rec.kind != 7)
            continue;
        // A subtable already present makes the call fail, so this is not a method to repeat on a
        // table that has been built.
        if (rec.subTable != nullptr || rec.field == nullptr)
            return false;
        VRefPtr<CDB8ZRelation> relation(rec.field->RetainSubTableRelation(), false);
        if (!relation)
            return false;
        VRefPtr<CDB8ZField> source(RetainRefCountable(relation->GetSource()), false);
        CDB8ZTable* sourceTable = source ? source->GetOwner() : nullptr;
        short number = sourceTable != nullptr ? sourceTable->GetNum() : 0;
        if (inDatabase == nullptr || number == 0)
            return false;
        VDB8ZTableProxy* converted = inDatabase->GetCritHandle(number);
        if (converted == nullptr)
            return false;
        // The new proxy belongs to this field record, not to the converted table it mirrors.
        rec.subTable = converted->_CreateSubTableProxy(this);
        if (rec.subTable == nullptr)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Synchronisation

void VDB8ZTableProxy::SynchronizeFromDB8ZTable(bool inForce, bool* outChanged, int* ioChangeCount,
                                               VDB8ZReleaseList* ioReleased)
{
    StLocker lock(_GetLock());
    if (outChanged != nullptr)
        *outChanged = false;
    if (fTable == nullptr)
        return;
    int32_t newStamp = fTable->GetDefinitionStamp();
    // An unchanged definition stamp spares the comparison of the fields, unless the caller forces
    // it.
    if (newStamp == fDefinitionStamp && !inForce)
        return;
    _RefreshTableExtraProperties();
    std::vector<int32_t> stamps;
    fTable->GetFieldsStamps(stamps);
    // Takes the longer of the two lists so that removals at the end are seen too: with 5 engine
    // fields and 7 records, positions 6 and 7 are treated as deleted.
    size_t count = std::max(stamps.size(), fFields.size());
    for (size_t i = 0; i < count; ++i) {
        short n = short(i + 1);
        // A stamp of 0 stands for a position without a field, whether it is a gap or beyond the
        // end.
        int32_t s = i < stamps.size() ? stamps[i] : 0;
        CDB8ZField* r = i < fFields.size() ? fFields[i].field : nullptr;
        VRefPtr<CDB8ZField> f(fTable->RetainField(n), false);
        if (r != nullptr && s != 0 && f) {
            // The same number does not prove the same field. Equal identifiers mean a refresh,
            // needed only when the stamp moved; different ones mean the field was replaced.
            if (db_SameUUID(r->GetUUID(), f->GetUUID())) {
                if (s != fFields[i].stamp || inForce)
                    _RefreshOneField(f.Get(), ioChangeCount, ioReleased);
            } else {
                // Copied, because the deletion may release the very field that this identifier
                // comes from.
                VUUID gone = r->GetUUID();
                _Signaled_DelField(gone, ioReleased);
                // No counter is passed: the replacement counts once below, and the kind changing
                // from 5 to the new one would otherwise count again.
                _RefreshOneField(f.Get(), nullptr, ioReleased);
                if (ioChangeCount != nullptr)
                    ++*ioChangeCount;
            }
        } else if (r != nullptr) {
            VUUID gone = r->GetUUID();
            _Signaled_DelField(gone, ioReleased);
            if (ioChangeCount != nullptr)
                ++*ioChangeCount;
        } else if (s != 0 && f) {
            // A new field is recorded without raising the change counter.
            _RefreshOneField(f.Get(), nullptr, ioReleased);
        }
    }
    // Must be worked out before the stored stamp is replaced. A forced pass over an unchanged
    // table therefore reports false.
    if (outChanged != nullptr)
        *outChanged = newStamp != fDefinitionStamp;
    fDefinitionStamp = newStamp;
}

void VDB8ZTableProxy::_RefreshTableExtraProperties()
{
    _ReadTableExtraProperties();
    if (fMaster == nullptr && fMirror != nullptr)
        fMirror->_RefreshTableExtraProperties();
}

void VDB8ZTableProxy::_RefreshOneField(CDB8ZField* inField, int* ioChangeCount, VDB8ZReleaseList* ioReleased)
{
    if (inField == nullptr)
        return;
    // The position comes from the field itself and starts at 1.
    short n = inField->GetPosInRec();
    if (n <= 0)
        return;
    if (size_t(n) > fFields.size()) {
        // Growing may add several records at once: with 5 records and a field at position 8,
        // positions 6 and 7 get default records.
        fFields.resize(size_t(n));
        critere& rec = fFields[size_t(n) - 1];
        rec.field = RetainRefCountable(inField);
        rec.kind = ovak::GetFieldKind(inField, nullptr, false);
        rec.stamp = inField->GetStamp();
        fFieldCount = n;
    } else {
        critere& rec = fFields[size_t(n) - 1];
        // Kept for the counter, which rises only when the kind changes; a new name alone does not
        // count.
        uint8_t oldKind = rec.kind;
        rec.kind = ovak::GetFieldKind(inField, nullptr, false);
        rec.stamp = inField->GetStamp();
        // The record may already hold this very object. In that case its reference stays, and only
        // the kind and stamp are renewed.
        if (rec.field != inField) {
            _Defer(rec.field, ioReleased);
            rec.field = RetainRefCountable(inField);
        }
        // The field is no longer a subtable. Its proxy is detached and kept aside, not deleted, as
        // others may still point to it.
        if (rec.kind != 7 && rec.subTable != nullptr) {
            if (rec.subTable->_DisconnectFromConvertedSubTable(this, ioReleased)) {
                _AddReleasedSubTable(rec.subTable);
                rec.subTable = nullptr;
            }
        }
        if (ioChangeCount != nullptr && rec.kind != oldKind)
            ++*ioChangeCount;
    }
    // The subtable proxy over the same engine table has records of its own and must follow. It
    // gets no counter, so one change is not counted twice. The test on the master also ends the
    // recursion, since the subtable's mirror points back here.
    if (fMaster == nullptr && fMirror != nullptr)
        fMirror->_RefreshOneField(inField, nullptr, ioReleased);
}

// Empties the record of the deleted field but keeps its place, so the numbers of the fields after
// it do not change.
void VDB8ZTableProxy::_Signaled_DelField(const VUUID& inFieldID, VDB8ZReleaseList* ioReleased)
{
    for (critere& rec : fFields) {
        if (rec.field == nullptr || !db_SameUUID(rec.field->GetUUID(), inFieldID))
            continue;
        if (rec.subTable != nullptr) {
            // When the subtable refuses to be detached, the record is left exactly as it was.
            if (!rec.subTable->_DisconnectFromConvertedSubTable(this, ioReleased))
                return;
            _AddReleasedSubTable(rec.subTable);
            rec.subTable = nullptr;
        }
        _Defer(rec.field, ioReleased);
        rec.field = nullptr;
        rec.kind = 5;
        rec.stamp = 0;
        return;
    }
}

bool VDB8ZTableProxy::_DisconnectFromConvertedSubTable(VDB8ZTableProxy* inMaster, VDB8ZReleaseList* ioReleased)
{
    // Only the table that owns this subtable may detach it.
    if (inMaster == nullptr || inMaster != fMaster)
        return false;
    // Frees the converted table's mirror link, without which _CreateSubTableProxy would refuse to
    // make a new subtable over it.
    if (fMirror != nullptr && fMirror->fMirror == this && fMirror->fMaster == nullptr)
        fMirror->fMirror = nullptr;
    // Already emptied by an earlier call, which counts as success.
    if (fTable == nullptr)
        return true;
    for (critere& rec : fFields) {
        // These are the references taken by the subtable constructor, separate from those of the
        // source's records.
        _Defer(rec.field, ioReleased);
        rec.field = nullptr;
        rec.kind = 5;
        rec.stamp = 0;
    }
    fVisible = false;
    fTrashed = true;
    ReleaseRefCountable(&fTable);
    return true;
}

bool VDB8ZTableProxy::SynchronizeDeletedDB8ZTable(const VUUID& inTableID, VDB8ZReleaseList* ioReleased)
{
    StLocker lock(_GetLock());
    // False tells the caller that the deleted table is not this one.
    if (fTable == nullptr || !db_SameUUID(fTable->GetUUID(), inTableID))
        return false;
    for (critere& rec : fFields) {
        if (rec.field == nullptr)
            continue;
        if (rec.subTable != nullptr) {
            // A field whose subtable cannot be detached keeps its record, while the others are
            // still emptied.
            if (!rec.subTable->_DisconnectFromConvertedSubTable(this, ioReleased))
                continue;
            _AddReleasedSubTable(rec.subTable);
            rec.subTable = nullptr;
        }
        _Defer(rec.field, ioReleased);
        rec.field = nullptr;
        rec.kind = 5;
        rec.stamp = 0;
    }
    // The converted subtable mirrored over this table goes with it.
    if (fMirror != nullptr && fMirror->fMaster != nullptr) {
        // Passing the subtable's own master satisfies the ownership test, and the call also clears
        // the mirror link here. The proxy object stays with the field record that owns it.
        VDB8ZTableProxy* sub = fMirror;
        (void)sub->_DisconnectFromConvertedSubTable(sub->fMaster, ioReleased);
    }
    fVisible = false;
    fTrashed = true;
    // Released through the list when one is given, like the fields, so that the engine table need
    // not go while the lock is held.
    _Defer(fTable, ioReleased);
    fTable = nullptr;
    return true;
}

bool VDB8ZTableProxy::MatchUUID(const VUUID& inID) const
{
    // The lock keeps the table from being released by a synchronisation during the comparison.
    StLocker lock(_GetLock());
    return fTable != nullptr && db_SameUUID(fTable->GetUUID(), inID);
}

bool VDB8ZTableProxy::SetTrashedFlag(bool inTrashed, CDB8ZBaseContext* inContext)
{
    if (fTable == nullptr)
        return false;
    VRefPtr<VValueBag> extra(fTable->RetainExtraProperties(), false);
    // The change is made on a copy, so a refusal by the engine leaves the table's own bag as it
    // was. A table without a bag gets a new one.
    VRefPtr<VValueBag> copy(extra ? extra->Clone() : new VValueBag, false);
    DB8ZBagKeys::trashed.Set(copy.Get(), inTrashed);
    if (fTable->SetExtraProperties(copy.Get()) != VE_OK)
        return false;
    // Updated only after the engine has accepted the bag, so the flag and the table agree.
    fTrashed = inTrashed;
    return true;
}

// ---------------------------------------------------------------------------
// Queries

const VDB8ZTableProxy::critere* VDB8ZTableProxy::_GetFieldRecord(short inField) const
{
    // Field numbers start at 1, so field 3 is found at index 2. A record returned from here may
    // belong to a deleted field.
    if (inField < 1 || inField > fFieldCount || size_t(inField) > fFields.size())
        return nullptr;
    return &fFields[size_t(inField) - 1];
}

const VDB8ZTableProxy::critere* VDB8ZTableProxy::_GetLiveRecord(short inField) const
{
    // Leaves out the emptied records of deleted fields, so callers can use the field pointer
    // without testing it.
    const critere* rec = _GetFieldRecord(inField);
    return rec != nullptr && rec->field != nullptr ? rec : nullptr;
}

CDB8ZTable* VDB8ZTableProxy::RetainDB8ZTable() const { return RetainRefCountable(fTable); }

CDB8ZField* VDB8ZTableProxy::RetainDB8ZField(short inField) const
{
    const critere* rec = _GetLiveRecord(inField);
    return rec != nullptr ? RetainRefCountable(rec->field) : nullptr;
}

void VDB8ZTableProxy::GetValidFields(std::vector<short>& outFields) const
{
    outFields.clear();
    StLocker lock(_GetLock());
    // Deleted fields leave gaps in the answer: if field 2 of 3 is gone, the list is 1 and 3.
    for (size_t i = 0; i < fFields.size(); ++i) {
        if (fFields[i].field != nullptr)
            outFields.push_back(short(i + 1));
    }
}

VDB8ZTableProxy* VDB8ZTableProxy::GetSubTable(short inField) const
{
    // The type is asked of the engine field first, so an ordinary or deleted field gives null. The
    // proxy returned still belongs to this table.
    if (!IsFieldSubTable(this, inField))
        return nullptr;
    StLocker lock(_GetLock());
    const critere* rec = _GetFieldRecord(inField);
    return rec != nullptr ? rec->subTable : nullptr;
}

short VDB8ZTableProxy::FindSubTable(VDB8ZTableProxy* inSubTable) const
{
    // Ordinary fields have a null subtable, so a search for null would match the first of them.
    if (inSubTable == nullptr)
        return 0;
    StLocker lock(_GetLock());
    for (size_t i = 0; i < fFields.size(); ++i) {
        if (fFields[i].subTable == inSubTable)
            return short(i + 1);
    }
    return 0;
}

void VDB8ZTableProxy::GetFieldsStamps(std::vector<int>& outStamps)
{
    outStamps.clear();
    StLocker lock(_GetLock());
    // Deleted fields are included with stamp 0, which keeps index i in line with field i + 1.
    for (const critere& rec : fFields)
        outStamps.push_back(rec.stamp);
}

short VDB8ZTableProxy::FindFieldNoByName(const VString& inName) const
{
    // Searches from the highest number down: if fields 2 and 6 bear the same name, the answer is
    // 6.
    for (short n = fFieldCount; n >= 1; --n) {
        const critere* rec = _GetLiveRecord(n);
        if (rec != nullptr && db_EqualNames(rec->field->GetName(), inName))
            return n;
    }
    return 0;
}

short VDB8ZTableProxy::FindFieldNoByVirtualName(const VString& inName, bool inFallBack) const
{
    const ::VVirtualStructure* structure = fDatabase != nullptr ? fDatabase->GetVirtualStructure(false) : nullptr;
    // A name in the virtual structure takes precedence. The real field names are tried only when
    // it finds nothing and the caller allows it.
    if (structure != nullptr && structure->IsDefinedForTablesOrFields())
        if (const short field = structure->FindFieldNoByVirtualName(const_cast<VDB8ZTableProxy*>(this), inName);
            field != 0)
            return field;
    return inFallBack ? FindFieldNoByName(inName) : 0;
}

void VDB8ZTableProxy::GetName(const VDB8ZTableProxy* inProxy, VString& outName)
{
    // Cleared first, so a missing proxy or table gives an empty name and not the caller's former
    // text.
    outName.Clear();
    if (inProxy != nullptr && inProxy->fTable != nullptr)
        outName = inProxy->fTable->GetName();
}

bool VDB8ZTableProxy::IsExposedWithREST(const VDB8ZTableProxy* inProxy)
{
    return inProxy != nullptr && inProxy->fTable != nullptr && !inProxy->fTable->IsHiddenFromREST();
}

VRefPtr<VValueBag> VDB8ZTableProxy::GetFieldExtraProperties(const VDB8ZTableProxy* inProxy, short inField)
{
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    if (rec == nullptr)
        return nullptr;
    // Adopts the retained reference, so the bag is released with the returned pointer.
    return VRefPtr<VValueBag>(rec->field->RetainExtraProperties(), false);
}

CDB8ZSet* VDB8ZTableProxy::CreateSet(const VDB8ZTableProxy* inProxy)
{
    if (inProxy == nullptr || inProxy->fTable == nullptr)
        return nullptr;
    return inProxy->fTable->NewSet();
}

void VDB8ZTableProxy::GetFieldName(const VDB8ZTableProxy* inProxy, short inField, VString& outName)
{
    outName.Clear();
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    if (rec != nullptr)
        outName = rec->field->GetName();
}

unsigned char VDB8ZTableProxy::GetFieldKind(const VDB8ZTableProxy* inProxy, short inField, short* outLength,
                                            bool inValueCellKinds)
{
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    // A missing or deleted field is passed on as null, which gives kind 5 and length 0.
    return ovak::GetFieldKind(rec != nullptr ? rec->field : nullptr, outLength, inValueCellKinds);
}

bool VDB8ZTableProxy::IsFieldSubTable(const VDB8ZTableProxy* inProxy, short inField)
{
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    return rec != nullptr && rec->field->GetTyp() == DB8Z_SubTable;
}

bool VDB8ZTableProxy::IsFieldUnique(const VDB8ZTableProxy* inProxy, short inField)
{
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    return rec != nullptr && rec->field->IsUnique();
}

bool VDB8ZTableProxy::IsFieldIndexable(const VDB8ZTableProxy* inProxy, short inField)
{
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    return rec != nullptr && rec->field->IsIndexable();
}

bool VDB8ZTableProxy::IsFieldIndexedOrPending(const VDB8ZTableProxy* inProxy, short inField)
{
    // The engine builds its indexes before it answers: none is ever pending.
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    return rec != nullptr && rec->field->IsIndexed();
}

bool VDB8ZTableProxy::IsFieldIndexed(const VDB8ZTableProxy* inProxy, short inField)
{
    const critere* rec = inProxy != nullptr ? inProxy->_GetLiveRecord(inField) : nullptr;
    if (rec == nullptr || !rec->field->IsIndexed())
        return false;
    VRefPtr<CDB8ZIndex> index(rec->field->RetainIndex(), false);
    // Stricter than IsFieldIndexedOrPending: the engine must also hand out an index object.
    return bool(index);
}

// ---------------------------------------------------------------------------
// Field kinds

unsigned char GetFieldKind(CDB8ZField* inField, short* outLength, bool inValueCellKinds)
{
    // Zeroed at the start, since only text with a limit of 1 to 255 sets a length.
    if (outLength != nullptr)
        *outLength = 0;
    if (inField == nullptr)
        return 5;
    // Maps engine types to field kinds, with 5 for any type not listed. The value-cell flag
    // changes the answer for types 7, 10, 12 and 14 only; type 12, for example, gives 10 with it
    // and 3 without.
    switch (inField->GetTyp()) {
        case 1: return 6;
        case 2: case 4: case 16: return 9;
        case 3: return 8;
        case 5: return 25;
        case 6: return 1;
        case 7: return inValueCellKinds ? 1 : 35;
        case 8: return 4;
        case 9: return 11;
        case 10:
            if (inValueCellKinds)
                return 33;
            // This storage kind settles the answer before the limit is looked at, so the length
            // stays 0.
            if (inField->GetStorageKind() == 13)
                return 0;
            // From here type 10 is treated like type 14, by its length limit.
            [[fallthrough]];
        case 14: {
            if (inValueCellKinds)
                return 33;
            int32_t length = inField->GetLimitingLength();
            // A limit of 80 gives kind 0 and length 80; a limit of 0 or 300 gives kind 2 and
            // leaves the length at 0.
            if (length >= 1 && length <= 255) {
                if (outLength != nullptr)
                    *outLength = short(length);
                return 0;
            }
            return 2;
        }
        case 12: return inValueCellKinds ? 10 : 3;
        case 15: return 7;
        case 18: return 30;
        case 21: return 38;
        default: return 5;
    }
}

// ---------------------------------------------------------------------------
// Lookups

bool db_EqualNames(const VString& inA, const VString& inB) { return inA.EqualToString(inB, false); }

VDB8ZTableProxy* GetCritHandle(short inTable) { return GetCritHandle(db_GetHostDatabase(), inTable); }

VDB8ZTableProxy* GetCritHandle(V8ZDatabase* inDatabase, short inTable)
{
    // Rejects 0, negative numbers and numbers past the last table before the database is asked.
    if (inDatabase == nullptr || inTable <= 0 || inTable > inDatabase->GetLastTableNo())
        return nullptr;
    return inDatabase->GetCritHandle(inTable);
}

VDB8ZTableProxy* GetCritHandle(VDB8ZTableProxy* inProxy, short inField)
{
    // Field 0 stands for the table itself, so the proxy comes back unchanged.
    if (inProxy != nullptr && inField != 0)
        return inProxy->GetSubTable(inField);
    return inProxy;
}

bool GetCritHandle(const champoper& inToken, VDB8ZTableProxy* inDefaultTable, VDB8ZTableProxy** outTable,
                   short* outField)
{
    // A field token: field number at +2, table at +4, subtable level (the
    // path count) at +6 and the subfield number as the first path entry.
    int16_t field = 0, table = 0, level = 0, subField = 0;
    // The offsets above count from the start of the token and the payload begins 2 bytes in, so
    // the field at +2 is read from payload offset 0 and the table from offset 2.
    std::memcpy(&field, inToken.payload, 2);
    std::memcpy(&table, inToken.payload + 2, 2);
    std::memcpy(&level, inToken.payload + 4, 2);
    std::memcpy(&subField, inToken.payload + 6, 2);
    // Every return goes through here, so both outputs are written even when the answer is false.
    auto answer = [&](VDB8ZTableProxy* inTable, short inField, bool inResult) {
        if (outTable != nullptr)
            *outTable = inTable;
        if (outField != nullptr)
            *outField = inField;
        return inResult;
    };
    // Only one level of subtable can be resolved.
    if (level > 1 || level < 0)
        return answer(nullptr, 0, false);
    // Table 0 means the caller's default table; any other number is looked up in the host
    // database.
    VDB8ZTableProxy* proxy = table != 0 ? GetCritHandle(table) : inDefaultTable;
    if (proxy == nullptr)
        return answer(nullptr, 0, false);
    // A token without a field designates the table alone, which is a valid answer.
    if (field == 0)
        return answer(proxy, 0, true);
    if (level == 0)
        return answer(proxy, field, true);
    // A subfield path on an ordinary field fails, but the table and field are still reported.
    if (!VDB8ZTableProxy::IsFieldSubTable(proxy, field))
        return answer(proxy, field, false);
    VDB8ZTableProxy* sub = proxy->GetSubTable(field);
    // Field 4 with level 1 and subfield 2 gives the subtable proxy of field 4 and the number 2,
    // and succeeds if that subtable has at least 2 fields.
    return answer(sub, subField, sub != nullptr && subField >= 1 && subField <= sub->GetFieldCount());
}

short GetMasterTable(VDB8ZTableProxy* inProxy)
{
    if (inProxy == nullptr)
        return 0;
    // The subtable constructor sets no table number, so the number is read from the topmost
    // master.
    while (inProxy->GetMaster() != nullptr)
        inProxy = inProxy->GetMaster();
    return inProxy->GetTableNumber();
}

VDB8ZTableProxy* GetMasterCritHandle(VDB8ZTableProxy* inSubTable, short* outField)
{
    VDB8ZTableProxy* master = inSubTable != nullptr ? inSubTable->GetMaster() : nullptr;
    // The number is 0 when no field record holds the subtable any more, for instance after it was
    // detached; the master is still returned.
    if (outField != nullptr)
        *outField = master != nullptr ? master->FindSubTable(inSubTable) : 0;
    return master;
}

V8ZDatabase* GetTableDatabase(VDB8ZTableProxy* inProxy)
{
    return inProxy != nullptr ? db_GetHostDatabase() : nullptr;
}

short GetTableNo(VDB8ZTableProxy* inProxy) { return inProxy != nullptr ? inProxy->GetTableNumber() : 0; }

// The first table is the one that follows number 0.
short GetFirstTableNo() { return GetNextTableNo(db_GetHostDatabase(), 0); }
short GetLastTableNo() { return GetLastTableNo(db_GetHostDatabase()); }
short GetNextTableNo(short inTable) { return GetNextTableNo(db_GetHostDatabase(), inTable); }

short GetLastTableNo(V8ZDatabase* inDatabase) { return inDatabase != nullptr ? inDatabase->GetLastTableNo() : 0; }

short GetNextTableNo(V8ZDatabase* inDatabase, short inTable)
{
    return inDatabase != nullptr ? inDatabase->GetNextTableNo(inTable) : 0;
}

short FindTableNoByName(const VString& inName)
{
    V8ZDatabase* database = db_GetHostDatabase();
    return database != nullptr ? database->FindTableNoByName(inName) : 0;
}

bool IsTableLeaveTagOnDelete(short inTable) { return false; }

VTableIterator::VTableIterator(V8ZDatabase* inDatabase)
    : fDatabase(inDatabase != nullptr ? inDatabase : db_GetHostDatabase()), fTable(0)
{
    // Number 0 also marks the end, so a database without tables starts out finished.
    fTable = GetNextTableNo(fDatabase, 0);
}

VTableIterator& VTableIterator::operator++()
{
    // At the end the iterator stays at 0; asking for the table after 0 would start again from the
    // first.
    if (fTable != 0)
        fTable = GetNextTableNo(fDatabase, fTable);
    return *this;
}

}  // namespace ovak
