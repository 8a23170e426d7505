// The engine-backed table contexts: installing and stamping the current
// record, the two record stacks, saving with the translation of engine
// errors, and the table context proper with its selection, record loads
// (locked unless read-only), creation, deletion and "LockedSet".
#include "database/VDBTableContext_db8z.h"

#include <algorithm>
#include <cassert>
#include <typeinfo>
#include <vector>

#include "database/DB8ZBagKeys.h"
#include "database/VDB8ZTableProxy.h"
#include "database/detail/VDBAutomaticRelations.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/VDBNamedSets.h"
#include "database/detail/VDBRecord_db8z.h"
#include "database/VDBSetRanges.h"
#include "database/detail/DBErrorScope.h"
#include "values/context/VLanguageErrors.h"
#include "platform/engine/DB8Z.h"

using namespace ovak;

namespace {

// Engine errors of saving that the language reports with its own numbers;
// 1120 and 1153 come from engines with stricter constraints.
constexpr uint32_t kDBEngine_DuplicatedKey = DB8Z_ERR_DUPLICATED_KEY;
constexpr uint32_t kDBEngine_Error1120 = 1120;
constexpr uint32_t kDBEngine_Error1153 = 1153;

// The error is pushed on the current error context and nothing is returned, so the caller still
// has to give its own failing answer.
void dbctx_RaiseLanguageError(int32_t inNumber, int16_t inTable, int32_t inRecord)
{
    VErrorBase* error = new VErrorBase(LanguageErrorCode(inNumber));
    error->SetLong("table", inTable);
    error->SetLong("record", inRecord);
    VErrorContext::Current().Push(error);
}

// Accepts null because stack entries and the lazily made members may hold no object.
void dbctx_Release(IRefCountable* inObject)
{
    if (inObject != nullptr)
        inObject->Release();
}

}  // namespace

// ====================================================================== common engine part

VDBTableContext_db8z::VDBTableContext_db8z(VDBBaseContext_db8z* inBaseContext, VDB8ZTableProxy* inProxy)
    : VDBTableContext(inBaseContext, inProxy),
      fTable(inProxy != nullptr ? inProxy->RetainDB8ZTable() : nullptr, false),
      fBaseContext(inBaseContext)
{
}

// Pushed records are pulled back and released first, then the wrappers of the internal stack. An
// entry of that stack may hold null, since a push without a current record is allowed.
VDBTableContext_db8z::~VDBTableContext_db8z()
{
    VDBTableContext_db8z::PopAllRecords();
    for (RecordInfo& info : fInternalStack)
        dbctx_Release(info.fRecord);
    fInternalStack.clear();
}

// The length is read into a local first, so a caller that needs just the kind may pass null for
// outLength.
uint8_t VDBTableContext_db8z::GetFieldKind(int16_t inField, int16_t* outLength)
{
    short length = 0;
    uint8_t kind = VDB8ZTableProxy::GetFieldKind(fProxy, inField, &length, false);
    if (outLength != nullptr)
        *outLength = length;
    return kind;
}

VDBLanguageContext* VDBTableContext_db8z::GetLanguageContext()
{
    return fBaseContext != nullptr ? fBaseContext->GetLanguageContext() : nullptr;
}

VDBBaseContext* VDBTableContext_db8z::GetBaseContext() const { return fBaseContext; }

CDB8ZBaseContext* VDBTableContext_db8z::GetDB8ZBaseContext() const
{
    return fBaseContext != nullptr ? fBaseContext->GetDB8ZBaseContext() : nullptr;
}

// Null has two causes: there is no wrapper, or the wrapper holds no engine record. Callers that go
// on to use fCurrentRecord rely on a non-null answer here to know that the wrapper exists.
CDB8ZRecord* VDBTableContext_db8z::GetCurrentDB8ZRecord() const
{
    return fCurrentRecord != nullptr ? fCurrentRecord->GetDB8ZRecord() : nullptr;
}

// Installs a record, or none, at a position, and marks the change in fStamp. The position is
// stored before the comparison, so going to another position with the same engine record moves
// fPosition but leaves the stamp alone. Null over an absent wrapper is not caught by that
// comparison and still raises the stamp.
void VDBTableContext_db8z::_SetCurrentRecord(int64_t inPosition, CDB8ZRecord* inRecord)
{
    fPosition = inPosition;
    if (GetCurrentDB8ZRecord() == inRecord && fCurrentRecord != nullptr)
        return;
    if (inRecord != nullptr) {
        // A wrapper that only this context holds takes the new record in
        // place: going through many records makes no wrapper per record.
        auto* own = fCurrentRecord != nullptr && fCurrentRecord->GetRefCount() == 1 &&
                            fCurrentRecord->GetOwnerTableContext() == this &&
                            typeid(*fCurrentRecord) == typeid(VDBRecord_db8z)
                        ? static_cast<VDBRecord_db8z*>(fCurrentRecord)
                        : nullptr;
        // Rebinding needs a reference count of 1: another holder of the wrapper, such as an entry
        // of the internal stack, would otherwise see its record replaced. The exact type test
        // keeps derived wrappers out of this path.
        if (own != nullptr) {
            own->Rebind(inRecord);
        } else {
            // The VRefPtr adopts the creating reference and drops it at the end of the block; the
            // context lives on the reference that SetCurrentRecord takes.
            VRefPtr<VDBRecord> wrapper(new VDBRecord_db8z(this, inRecord), false);
            SetCurrentRecord(wrapper.Get());
        }
    } else {
        NullifyCurrentRecord();
    }
    ++fStamp;
    if (fBaseContext != nullptr)
        fBaseContext->DidThingsToForget();
}

// Positions count from 1, with 0 for none, while the language-side number counts from 0: position
// 3 gives 2, and position 0 gives -1.
int32_t VDBTableContext_db8z::GetCurrentSelectedRecordNumber() const
{
    return fPosition == 0 ? -1 : int32_t(fPosition - 1);
}

// Combines two changes in one number: the stamp of the current record goes in the upper 16 bits
// and the field's own stamp is mixed in below. With fStamp 3 and a field stamp of 5 the result is
// 0x00030005, so either a new record or a changed field gives another value.
uint32_t VDBTableContext_db8z::GetCurrentRecordFieldStamp(int16_t inField)
{
    uint32_t stamp = uint32_t(fStamp) << 16;
    if (GetCurrentDB8ZRecord() != nullptr)
        stamp ^= fCurrentRecord->GetFieldModificationStamp(inField);
    return stamp;
}

// A modified record counts just when it is writable, because _SaveRecord would not write a
// read-only one. With inIncludeManyToOne the same test runs over the current records of the
// automatically related one tables, stopping at the first hit.
bool VDBTableContext_db8z::IsCurrentRecordModified(bool inIncludeManyToOne) const
{
    CDB8ZRecord* record = GetCurrentDB8ZRecord();
    if (record != nullptr && record->IsModified() && !record->IsReadOnly())
        return true;
    if (!inIncludeManyToOne)
        return false;
    std::set<VDBTableContext*> related;
    GetAutomaticManyToOneContexts(related);
    for (VDBTableContext* context : related) {
        CDB8ZRecord* other = context->GetCurrentRecord() != nullptr ? context->GetCurrentRecord()->GetDB8ZRecord()
                                                                    : nullptr;
        if (other != nullptr && other->IsModified() && !other->IsReadOnly())
            return true;
    }
    return false;
}

// Having no current record answers true: there is nothing that could be written.
bool VDBTableContext_db8z::IsCurrentRecordReadOnly() const
{
    CDB8ZRecord* record = GetCurrentDB8ZRecord();
    return record == nullptr || record->IsReadOnly();
}

// Keeping the position lets a later move go on from the same place in the selection; otherwise it
// becomes 0, which means no selected record.
bool VDBTableContext_db8z::UnloadCurrentRecord(bool inKeepPosition)
{
    _SetCurrentRecord(inKeepPosition ? fPosition : 0, nullptr);
    return true;
}

// Works from the last push back to the first. Each PullData undoes the PushData of one push, so a
// record pushed twice is unwound twice before its last stack reference goes.
void VDBTableContext_db8z::PopAllRecords()
{
    while (!fRecordStack.empty()) {
        CDB8ZRecord* record = fRecordStack.back();
        fRecordStack.pop_back();
        (void)record->PullData();
        record->Release();
    }
}

// The record stays current after the push, and the stack takes a reference of its own. Each push
// has to be matched by PullRecord or PopAllRecords, which undo the PushData and give that
// reference back.
bool VDBTableContext_db8z::PushRecord()
{
    CDB8ZRecord* record = GetCurrentDB8ZRecord();
    if (record == nullptr)
        return false;
    // The engine keeps the pushed values inside the record; the stack keeps
    // the record (and with it its lock).
    record->PushData();
    record->Retain();
    fRecordStack.push_back(record);
    return true;
}

// Makes the last pushed record current again with its pushed values, at the present position.
// False when nothing was pushed.
bool VDBTableContext_db8z::PullRecord()
{
    if (fRecordStack.empty())
        return false;
    CDB8ZRecord* pulled = fRecordStack.back();
    fRecordStack.pop_back();
    // The pulled record may be the one that is current. Without unloading it first, the second
    // _SetCurrentRecord would find the same record and return early, and the stamp would not show
    // that PullData changed the values.
    _SetCurrentRecord(fPosition, nullptr);
    (void)pulled->PullData();
    _SetCurrentRecord(fPosition, pulled);
    // Gives back the stack's reference; it must come after the install, when the wrapper has been
    // made for the record.
    pulled->Release();
    return true;
}

// Sets the wrapper itself aside with its position and stamp, whereas PushRecord saves values
// inside the engine record. An absent record is pushed as null, so pushes and pulls stay paired.
bool VDBTableContext_db8z::PushCurrentRecordInternally()
{
    // The stack's reference is taken before NullifyCurrentRecord drops the context's own, or the
    // wrapper could be destroyed in between.
    if (fCurrentRecord != nullptr)
        fCurrentRecord->Retain();
    fInternalStack.push_back({fCurrentRecord, fPosition, fStamp});
    NullifyCurrentRecord();
    ++fStamp;
    return true;
}

// Ends a push by bringing back what it set aside and discarding what is current now. Without a
// matching push it asserts in debug builds and otherwise changes nothing.
bool VDBTableContext_db8z::PullCurrentRecordInternally()
{
    assert(!fInternalStack.empty() && "internal record stack used without a push");
    if (fInternalStack.empty())
        return true;
    RecordInfo info = fInternalStack.back();
    fInternalStack.pop_back();
    SetCurrentRecord(info.fRecord);
    dbctx_Release(info.fRecord);
    // Position and stamp are restored after the record, so the stamp is exactly the one of the
    // push and whoever compares stamps sees the earlier record as unchanged.
    fPosition = info.fPosition;
    fStamp = info.fStamp;
    return true;
}

// Exchanges the current record, position and stamp with the top entry. The depth of the stack
// stays the same, so a second swap undoes the first and the push still needs its pull or pop.
bool VDBTableContext_db8z::SwapCurrentRecordInternally()
{
    assert(!fInternalStack.empty() && "internal record stack used without a push");
    if (fInternalStack.empty())
        return true;
    RecordInfo& top = fInternalStack.back();
    // The stack's reference moves with the record it holds.
    VDBRecord* current = fCurrentRecord;
    fCurrentRecord = top.fRecord;
    top.fRecord = current;
    std::swap(fPosition, top.fPosition);
    std::swap(fStamp, top.fStamp);
    return true;
}

// Drops the top entry and keeps the record that is current now, with its position and stamp: the
// other way to end a push.
bool VDBTableContext_db8z::PopCurrentRecordInternally()
{
    assert(!fInternalStack.empty() && "internal record stack used without a push");
    if (fInternalStack.empty())
        return true;
    dbctx_Release(fInternalStack.back().fRecord);
    fInternalStack.pop_back();
    return true;
}

// Writes a record and adds the language's own error to a failure it knows. Null gives false, while
// a record with nothing to write, or a read-only one, gives true without reaching the engine.
bool VDBTableContext_db8z::_SaveRecord(CDB8ZRecord* inRecord)
{
    if (inRecord == nullptr)
        return false;
    // A new record is written even when no field was set: it is what the
    // creation asked for.
    if ((!inRecord->IsNew() && !inRecord->IsModified()) || inRecord->IsReadOnly())
        return true;
    // The scope is opened before the save so that the tests below look at the errors this save
    // raised.
    dbctx::ErrorScope scope;
    bool saved = inRecord->Save() == VE_OK;
    if (const VErrorBase* duplicate = scope.FindEngineError(kDBEngine_DuplicatedKey)) {
        // The language's error says it too: which table, field and value.
        VErrorBase* error = new VErrorBase(LanguageErrorCode(kDBErr_DuplicatedKey));
        error->SetMessage(duplicate->GetMessage());
        VErrorContext::Current().Push(error);
    } else if (scope.HasEngineError(kDBEngine_Error1120))
        RaiseLanguageError(kDBErr_SaveRefused1120);
    else if (scope.HasEngineError(kDBEngine_Error1153))
        RaiseLanguageError(kDBErr_SaveRefused1153);
    // The answer is that of the engine's save; translating an error does not change it.
    return saved;
}

// ====================================================================== table context proper

VDBTableContext_db8z_Table::VDBTableContext_db8z_Table(VDBBaseContext_db8z* inBaseContext, VDB8ZTableProxy* inProxy)
    : VDBTableContext_db8z(inBaseContext, inProxy),
      fTableNumberOfProxy(inProxy != nullptr ? inProxy->GetTableNumber() : 0)
{
}

// The members are set to null before the user set and the subtable contexts are released, so code
// running during those releases finds no pointer to a released object.
VDBTableContext_db8z_Table::~VDBTableContext_db8z_Table()
{
    dbctx_Release(fSelection);
    dbctx_Release(fSpareNewRecord);
    dbctx_Release(fLockedSet);
    fSelection = nullptr;
    fSpareNewRecord = nullptr;
    fLockedSet = nullptr;
    _ReleaseUserSet();
    _ReleaseSubTableContexts();
}

// Made on the first request with inCreate and then kept; a subtable gets none. The caller receives
// no reference of its own, and the pointer is good until _ReleaseUserSet.
VNamedSet* VDBTableContext_db8z_Table::GetUserSet(bool inCreate)
{
    if (fUserSet == nullptr && inCreate && !IsSubTable()) {
        VRefPtr<VUserSet> made = VUserSet::Create(GetTableNumber());
        if (made) {
            fUserSet = made.Get();
            // The VRefPtr gives up its reference at the end of the block, so the member needs one
            // of its own.
            fUserSet->Retain();
        }
    }
    return fUserSet;
}

void VDBTableContext_db8z_Table::ReleaseDependencies()
{
    VDBTableContext_db8z::ReleaseDependencies();
    _ReleaseUserSet();
}

// The member is cleared before the set is taken down, so a call that comes back here meanwhile
// finds null and does not release it twice.
void VDBTableContext_db8z_Table::_ReleaseUserSet()
{
    VNamedSet* set = fUserSet;
    fUserSet = nullptr;
    if (set != nullptr) {
        set->ReleaseDependencies();
        set->Release();
    }
}

// Takes a reference to the new selection and gives back the one to the old. The position and the
// current record are left alone: callers set them or move afterwards. Installing the selection
// already in place does nothing, not even to the stamp.
void VDBTableContext_db8z_Table::_SetCurrentSelection(CDB8ZSelection* inSelection)
{
    if (inSelection == fSelection)
        return;
    ++fSelectionStamp;
    if (inSelection != nullptr)
        inSelection->Retain();
    CDB8ZSelection* old = fSelection;
    fSelection = inSelection;
    // Remembering the engine's stamp here keeps GetSelectionStamp from counting this installation
    // a second time.
    fLastEngineSelectionStamp = inSelection != nullptr ? inSelection->GetStamp() : 0;
    dbctx_Release(old);
}

// Hands the context's reference over to the caller, who must release it. The context is left
// without a selection, and the current record and position stay as they were.
CDB8ZSelection* VDBTableContext_db8z_Table::GetAndForgetDB8ZSelection()
{
    CDB8ZSelection* selection = fSelection;
    fSelection = nullptr;
    ++fSelectionStamp;
    return selection;
}

// The engine can change a selection in place without passing through this class. Such changes are
// noticed here, on request: if the engine's stamp went from 4 to 6 since the last look, a context
// stamp of 7 becomes 8, once, and the next call gives 8 again.
int32_t VDBTableContext_db8z_Table::GetSelectionStamp() const
{
    if (fSelection != nullptr && fSelection->GetStamp() != fLastEngineSelectionStamp) {
        fLastEngineSelectionStamp = fSelection->GetStamp();
        ++fSelectionStamp;
    }
    return fSelectionStamp;
}

int32_t VDBTableContext_db8z_Table::CountSelectedRecords() const
{
    return fSelection != nullptr ? fSelection->CountRecords() : 0;
}

int32_t VDBTableContext_db8z_Table::CountRecords() const
{
    CDB8ZBaseContext* context = GetDB8ZBaseContext();
    if (!fTable || context == nullptr)
        return 0;
    VError err = VE_OK;
    return fTable->CountRecords(context, err);
}

// Keeps the first inCount records in their order: 3 of 5 leaves the first three, and 9 of 5 leaves
// all five. Zero or less removes the selection altogether. The position is not adjusted.
void VDBTableContext_db8z_Table::ReduceCurrentSelection(int32_t inCount)
{
    if (fSelection == nullptr)
        return;
    if (inCount <= 0) {
        _SetCurrentSelection(nullptr);
        return;
    }
    const std::vector<int32_t>& ids = fSelection->GetIDs();
    if (size_t(inCount) < ids.size())
        fSelection->SetIDs(std::vector<int32_t>(ids.begin(), ids.begin() + inCount));
    ++fSelectionStamp;
}

void VDBTableContext_db8z_Table::AllRecords(uint32_t inFlags)
{
    CDB8ZBaseContext* context = GetDB8ZBaseContext();
    if (!fTable || context == nullptr)
        return;
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all(fTable->AllRecords(context, err), false);
    if (all)
        _SetCurrentSelection(all.Get());
    // The first record is loaded by the move (locked unless read-only); with
    // 0x10 the move installs no record.
    _GotoFirstSelectedRecord(nullptr, inFlags);
}

// Tells the number the next new record will have. A current record that is new gives its own;
// otherwise a spare new record is made and kept, so asking again makes no further record.
// CreateRecord and a move with kDBGoto_NewIfNone use up that spare, which keeps the announced
// number true. -1 when no spare can be made.
int32_t VDBTableContext_db8z_Table::GetSequenceNumber() const
{
    CDB8ZRecord* current = GetCurrentDB8ZRecord();
    VError err = VE_OK;
    if (current != nullptr && current->IsNew())
        return int32_t(current->GetSequenceNumber(err));
    if (fSpareNewRecord == nullptr && fTable && GetDB8ZBaseContext() != nullptr)
        fSpareNewRecord = fTable->NewRecord(GetDB8ZBaseContext(), err);
    if (fSpareNewRecord == nullptr)
        return -1;
    int64_t number = fSpareNewRecord->GetSequenceNumber(err);
    return err == VE_OK ? int32_t(number) : -1;
}

int32_t VDBTableContext_db8z_Table::GetCurrentSelectedRecordNumber() const
{
    if (fSelection == nullptr)
        return -1;
    int64_t count = fSelection->CountRecords();
    // One position past the end is valid, as NextRecordAfterEndSelection sets it. With 5 records,
    // positions 1 to 6 give 0 to 5, and position 0 gives -1.
    return fPosition >= 1 && fPosition <= count + 1 ? int32_t(fPosition - 1) : -1;
}

// Leaves no current record and stands just behind the last one: 5 records give position 6. An
// empty selection has no end to stand behind and gives position 0.
bool VDBTableContext_db8z_Table::NextRecordAfterEndSelection()
{
    int32_t count = CountSelectedRecords();
    _SetCurrentRecord(count > 0 ? count + 1 : 0, nullptr);
    return true;
}

// The index counts from 0 and the engine's positions from 1, hence the added 1. An index outside
// the selection gives -1.
int32_t VDBTableContext_db8z_Table::GetRecordNumber(int32_t inIndex) const
{
    if (inIndex < 0 || fSelection == nullptr || inIndex >= fSelection->CountRecords())
        return -1;
    return fSelection->GetRecordID(inIndex + 1);
}

// The reverse of GetRecordNumber: the engine's position 1 becomes index 0, and a position below 1
// means the record is not selected.
int32_t VDBTableContext_db8z_Table::GetSelectedRecordNumber(int32_t inRecordNumber)
{
    if (fSelection == nullptr)
        return -1;
    int32_t pos = fSelection->FindRecordPos(inRecordNumber);
    return pos < 1 ? -1 : pos - 1;
}

// Finds out by a trial load, read-only so that no lock is asked for, and lets the record go on
// return. A failed load is an ordinary answer here, so its errors are discarded.
bool VDBTableContext_db8z_Table::IsRecordLoadable(int32_t inRecordNumber) const
{
    CDB8ZBaseContext* context = GetDB8ZBaseContext();
    if (inRecordNumber == -1 || inRecordNumber == -3 || !fTable || context == nullptr)
        return false;
    dbctx::ErrorScope scope;
    VError err = VE_OK;
    VRefPtr<CDB8ZRecord> record(fTable->LoadRecord(inRecordNumber, DB8Z_ReadOnly, context, err), false);
    scope.Discard();
    return bool(record);
}

// A new record is not yet stored and cannot be selected by number, so it leaves no selection and
// position 0, just as having no record does. A stored record becomes the whole selection, at
// position 1.
bool VDBTableContext_db8z_Table::OneRecordSelect()
{
    CDB8ZRecord* current = GetCurrentDB8ZRecord();
    if (current == nullptr || current->IsNew()) {
        _SetCurrentSelection(nullptr);
        fPosition = 0;
        return true;
    }
    (void)_BuildSingleRecordSelection(current->GetID());
    fPosition = 1;
    return true;
}

// An existing selection object is refilled in place, so other holders of it see the change as
// well; a new object is made when there is none.
bool VDBTableContext_db8z_Table::_BuildSingleRecordSelection(int32_t inRecordNumber)
{
    if (fSelection != nullptr) {
        fSelection->SetIDs({inRecordNumber});
        return true;
    }
    if (!fTable)
        return false;
    VRefPtr<CDB8ZSelection> made(fTable->NewSelection(4), false);
    if (!made || !made->AddRecordID(inRecordNumber))
        return false;
    _SetCurrentSelection(made.Get());
    return true;
}

// When the engine does not add the record, the position stays and the answer is still true.
bool VDBTableContext_db8z_Table::AddRecordToSelection(int32_t inRecordNumber)
{
    if (fSelection == nullptr)
        (void)_BuildSingleRecordSelection(inRecordNumber);
    else if (!fSelection->AddRecordID(inRecordNumber))
        return true;
    // An added record goes to the end, so if it is the loaded one its position is the new count:
    // adding it to 4 records gives position 5.
    if (fSelection != nullptr && GetCurrentLoadedRecordNumber() == inRecordNumber)
        fPosition = fSelection->CountRecords();
    return true;
}

// Index -1 means going to no record, at position 0. Otherwise index 2 goes to position 3. With
// kDBGoto_DoNotLoad the record's number is not looked up, as _GotoRecord would not use it. The
// range check also covers a missing selection, which counts 0 records.
bool VDBTableContext_db8z_Table::GotoSelectedRecord(int32_t inIndex, uint32_t inFlags)
{
    if (inIndex == -1)
        return _GotoRecord(nullptr, -1, 0, inFlags);
    if (inIndex < 0 || inIndex >= CountSelectedRecords())
        return false;
    int64_t id = -1;
    if ((inFlags & kDBGoto_DoNotLoad) == 0)
        id = fSelection != nullptr ? fSelection->GetRecordID(inIndex + 1) : -1;
    return _GotoRecord(nullptr, id, int64_t(inIndex) + 1, inFlags);
}

// Goes by record number and keeps the position, whether or not the record is in the selection.
bool VDBTableContext_db8z_Table::GotoRecord(int32_t inRecordNumber, uint32_t inFlags)
{
    return _GotoRecord(nullptr, inRecordNumber, fPosition, inFlags);
}

// A caller that already has the first record passes it in and saves a load. An empty or missing
// selection unloads the current record and sets position 0.
void VDBTableContext_db8z_Table::_GotoFirstSelectedRecord(CDB8ZRecord* inFirst, uint32_t inFlags)
{
    if (inFirst != nullptr) {
        (void)_GotoRecord(inFirst, inFirst->GetID(), 1, inFlags);
        return;
    }
    if (fSelection != nullptr && !fSelection->IsEmpty()) {
        (void)GotoSelectedRecord(0, inFlags);
        return;
    }
    (void)UnloadCurrentRecord(false);
}

// The common end of the moves. It either sets a position alone, keeps a record already held for
// writing, or drops the old record and installs one that is given, loaded or newly made. True
// means the requested record is there, or that no load was asked for; a new record made in its
// place answers false.
bool VDBTableContext_db8z_Table::_GotoRecord(CDB8ZRecord* inRecord, int64_t inRecordID, int64_t inPosition,
                                             uint32_t inFlags)
{
    const bool manyToOne = (inFlags & kDBGoto_ManyToOne) != 0;
    const bool oneToMany = (inFlags & kDBGoto_OneToMany) != 0;
    if ((inFlags & kDBGoto_DoNotLoad) != 0) {
        _SetCurrentRecord(inPosition, nullptr);
        ActivateAutomaticLinks(manyToOne, oneToMany, true);
        return true;
    }
    const bool readOnly = (inFlags & kDBGoto_ReadOnly) != 0 || IsReadOnly();
    CDB8ZRecord* current = GetCurrentDB8ZRecord();
    // The record is already loaded for writing, so loading again would lose its unsaved changes. A
    // read-only one does not qualify, since it has to be loaded again to get a lock, and neither
    // does a move that asks for read-only.
    if (current != nullptr && current->GetID() == inRecordID && !current->IsReadOnly() && !readOnly) {
        fPosition = inPosition;
        ActivateAutomaticLinks(manyToOne, oneToMany, true);
        return true;
    }
    // Drops the old record (and its lock) before the new load.
    NullifyCurrentRecord();

    VRefPtr<CDB8ZRecord> record;
    bool engineError = false;
    if (inRecordID == -1) {
        // No record, and no error.
    } else if (inRecord != nullptr) {
        // Takes a further reference, because the caller keeps its own; the records from LoadRecord
        // and NewRecord are adopted instead.
        record = VRefPtr<CDB8ZRecord>(inRecord);
    } else if (fTable && GetDB8ZBaseContext() != nullptr) {
        dbctx::ErrorScope scope;
        VError err = VE_OK;
        record = VRefPtr<CDB8ZRecord>(
            fTable->LoadRecord(int32_t(inRecordID), readOnly ? DB8Z_ReadOnly : DB8Z_Lock, GetDB8ZBaseContext(), err),
            false);
        // Noted before a silent move discards the errors, and set just when the load gave no
        // record.
        engineError = !record && scope.HasErrors();
        if ((inFlags & kDBGoto_Silent) != 0)
            scope.Discard();
    }
    bool answer = bool(record);
    if (!record && (inFlags & kDBGoto_NewIfNone) != 0) {
        if (fSpareNewRecord != nullptr) {
            // The spare's reference passes to the record and the member is cleared, so the same
            // spare cannot be handed out twice.
            record = VRefPtr<CDB8ZRecord>(fSpareNewRecord, false);
            fSpareNewRecord = nullptr;
        } else if (fTable && GetDB8ZBaseContext() != nullptr) {
            VError err = VE_OK;
            record = VRefPtr<CDB8ZRecord>(fTable->NewRecord(GetDB8ZBaseContext(), err), false);
        }
        answer = false;
    }
    _SetCurrentRecord(inPosition, record.Get());
    if (record) {
        ActivateAutomaticLinks(manyToOne, oneToMany, true);
        return answer;
    }
    // Going to -1 stays quiet unless kDBGoto_ForceError is set, and kDBGoto_Silent overrides both
    // reasons for an error.
    if ((inFlags & kDBGoto_Silent) == 0 && (engineError || (inFlags & kDBGoto_ForceError) != 0))
        dbctx_RaiseLanguageError(kDBErr_RecordNotLoadable, fTableNumberOfProxy, int32_t(inRecordID));
    return answer;
}

void VDBTableContext_db8z_Table::_SetCurrentRecord(int64_t inPosition, CDB8ZRecord* inRecord)
{
    // Comparing stamps tells a real change of record from a mere change of position. One call
    // raises the stamp by one, so the comparison holds even when it wraps from 65535 to 0.
    const uint16_t before = fStamp;
    VDBTableContext_db8z::_SetCurrentRecord(inPosition, inRecord);
    // Subtable contexts start over when the record changes.
    if (fStamp != before && !fSubTableContexts.empty())
        _NotifySubTableContexts();
}

// Makes a new record current without saving or selecting it, and the position stays. The spare is
// used first, so the record gets the number GetSequenceNumber announced.
bool VDBTableContext_db8z_Table::CreateRecord(uint32_t inFlags)
{
    VRefPtr<CDB8ZRecord> record;
    if (fSpareNewRecord != nullptr) {
        record = VRefPtr<CDB8ZRecord>(fSpareNewRecord, false);
        fSpareNewRecord = nullptr;
    } else if (fTable && GetDB8ZBaseContext() != nullptr) {
        VError err = VE_OK;
        record = VRefPtr<CDB8ZRecord>(fTable->NewRecord(GetDB8ZBaseContext(), err), false);
    }
    if (!record)
        return false;
    _SetCurrentRecord(fPosition, record.Get());
    // Here 0x02 asks for the many-to-one links and 0x01 for the one-to-many ones.
    ActivateAutomaticLinks((inFlags & 0x02) != 0, (inFlags & 0x01) != 0, true);
    return true;
}

bool VDBTableContext_db8z_Table::SaveCurrentRecord(uint32_t inFlags)
{
    CDB8ZRecord* record = GetCurrentDB8ZRecord();
    if (record == nullptr)
        return true;
    // Read before the save, because a saved record no longer counts as new.
    bool wasNew = record->IsNew();
    bool saved = _SaveRecord(record);
    if ((inFlags & 1) != 0 && wasNew)
        (void)OneRecordSelect();
    // The related one records are saved after the record itself, and not at all when its save
    // failed; their result then becomes the answer.
    if ((inFlags & 2) != 0 && saved)
        return SaveManyToOneLinkedRecords();
    return saved;
}

// Creates, saves, then selects. The record's number is taken after the save, and
// AddRecordToSelection moves the position to it at the end of the selection. A failed save leaves
// no current record and position 0.
bool VDBTableContext_db8z_Table::AddNewRecordToSelection()
{
    (void)CreateRecord(2);
    CDB8ZRecord* record = GetCurrentDB8ZRecord();
    if (record == nullptr || !_SaveRecord(record)) {
        _SetCurrentRecord(0, nullptr);
        return false;
    }
    (void)AddRecordToSelection(record->GetID());
    return true;
}

// Deletes one record by its index in the selection. inMode says what happens to the selection
// afterwards: 1 takes the record out, 2 drops the whole selection, and other values leave it as it
// is.
bool VDBTableContext_db8z_Table::DeleteSelectedRecord(int32_t inIndex, uint32_t inMode)
{
    if (inIndex < 0 || inIndex >= CountSelectedRecords() || IsReadOnly())
        return false;
    CDB8ZBaseContext* context = GetDB8ZBaseContext();
    if (!fTable || context == nullptr)
        return false;
    int32_t id = fSelection->GetRecordID(inIndex + 1);
    bool deleted;
    {
        dbctx::ErrorScope scope;
        deleted = fTable->DeleteRecord(id, context) == VE_OK;
        // A locked record is reported by the false answer alone, not by an error.
        scope.FilterEngineErrors({DB8Z_ERR_RECORD_LOCKED});
    }
    // The deleted record must not stay current; the position is kept so that a caller can go on
    // from there.
    if (deleted && GetCurrentLoadedRecordNumber() == id)
        (void)UnloadCurrentRecord(true);
    if (!deleted)
        return false;
    if (inMode == 1) {
        (void)fSelection->RemoveRecordAt(inIndex + 1);
        ++fSelectionStamp;
    } else if (inMode == 2) {
        _SetCurrentSelection(nullptr);
    }
    return true;
}

// Goes by record number and leaves the engine's errors in place; the selection and the current
// record are not touched here.
bool VDBTableContext_db8z_Table::DeleteRecord(int32_t inRecordNumber)
{
    CDB8ZBaseContext* context = GetDB8ZBaseContext();
    if (IsReadOnly() || !fTable || context == nullptr)
        return false;
    return fTable->DeleteRecord(inRecordNumber, context) == VE_OK;
}

// Records that could not be deleted end in "LockedSet", and the answer is true even then, so a
// caller has to look at that set. The selection is gone afterwards in every case where there was
// one.
bool VDBTableContext_db8z_Table::DeleteSelectedRecords(VDBLanguageContext* inContext)
{
    (void)UnloadCurrentRecord(false);
    if (fSelection == nullptr)
        return true;
    VRefPtr<CDB8ZSet> locked;
    if (IsReadOnly()) {
        // In a read-only table nothing can be deleted, so the whole selection counts as locked.
        locked = VRefPtr<CDB8ZSet>(fSelection->NewSet(), false);
    } else if (fTable && GetDB8ZBaseContext() != nullptr) {
        locked = VRefPtr<CDB8ZSet>(fTable->NewSet(), false);
        dbctx::ErrorScope scope;
        (void)fTable->DeleteRecords(fSelection, GetDB8ZBaseContext(), locked.Get());
        // These errors are already expressed by the locked set, so they are not passed on.
        scope.FilterEngineErrors({DB8Z_ERR_RECORD_LOCKED, DB8Z_ERR_INTERRUPTED, DB8Z_ERR_SOME_RECORDS_LOCKED});
    }
    _SetLockedSet(inContext, locked.Get());
    _SetCurrentSelection(nullptr);
    return true;
}

// Emptying the table is refused for a read-only table and inside a transaction. The current record
// and the selection are given up either way.
bool VDBTableContext_db8z_Table::Truncate()
{
    _SetCurrentRecord(0, nullptr);
    bool done = false;
    CDB8ZBaseContext* context = GetDB8ZBaseContext();
    if (!IsReadOnly() && fTable && context != nullptr && context->CurrentTransactionLevel() == 0) {
        dbctx::ErrorScope scope;
        done = fTable->Truncate(context) == VE_OK;
        scope.FilterEngineErrors({DB8Z_ERR_INTERRUPTED});
    }
    _SetCurrentSelection(nullptr);
    return done;
}

// The base can make every table read-only, so this may stay true after SetReadOnly(false).
bool VDBTableContext_db8z_Table::IsReadOnly() const
{
    return fReadOnly || (fBaseContext != nullptr && fBaseContext->AreAllTablesReadOnly());
}

void VDBTableContext_db8z_Table::SetReadOnly(bool inReadOnly)
{
    fReadOnly = inReadOnly;
    if (fBaseContext != nullptr)
        fBaseContext->DidSetTableReadOnly(fTableNumberOfProxy, inReadOnly);
}

void VDBTableContext_db8z_Table::ExcludeFromAutoLinkActivation()
{
    if (fBaseContext != nullptr)
        fBaseContext->ExcludeTableFromAutoLinkActivation(this);
}

void VDBTableContext_db8z_Table::IncludeInAutoLinkActivation()
{
    if (fBaseContext != nullptr)
        fBaseContext->IncludeTableInAutoLinkActivation(this);
}

bool VDBTableContext_db8z_Table::IsExcludedFromAutoLinkActivation() const
{
    return fBaseContext != nullptr && fBaseContext->IsTableExcludedFromAutoLinkActivation(this);
}

// Stores a copy of inSet, so the caller's set stays its own. Null stands for nothing locked and
// gives an empty set, which replaces what an earlier operation left.
void VDBTableContext_db8z_Table::_SetLockedSet(VDBLanguageContext* inContext, CDB8ZSet* inSet)
{
    VRefPtr<CDB8ZSet> replacement;
    if (inSet != nullptr)
        replacement = VRefPtr<CDB8ZSet>(inSet->Clone(), false);
    else if (fTable)
        replacement = VRefPtr<CDB8ZSet>(fTable->NewSet(), false);
    dbctx_Release(fLockedSet);
    fLockedSet = replacement.Get();
    if (fLockedSet != nullptr)
        fLockedSet->Retain();
    // The language reads it as the process's named set "LockedSet" (a copy:
    // the named set may be changed by the language).
    if (inContext != nullptr && fLockedSet != nullptr) {
        // Made once and kept until the process ends, so no call pays for building the name again.
        static const VString* const sName = new VString("LockedSet");
        VRefPtr<CDB8ZSet> copy(fLockedSet->Clone(), false);
        if (copy)
            (void)ens_createset(inContext, *sName, GetTableNumber(), copy.Get(), -1, -1);
    }
}

// Answers 6 without a current record, 0 when no other context holds the lock, and 1 when another
// does. Task and user are set to 0 in advance; the four strings are filled in just for answer 1,
// from what the lock's owner stored about itself.
int32_t VDBTableContext_db8z_Table::WhoLockedCurrentRecord(int32_t* outTask, int32_t* outUser, VString& outUserName,
                                                           VString& outHostName, VString& outTaskName,
                                                           VString& outUserAlias) const
{
    if (outTask != nullptr)
        *outTask = 0;
    if (outUser != nullptr)
        *outUser = 0;
    CDB8ZRecord* record = GetCurrentDB8ZRecord();
    if (record == nullptr)
        return 6;
    CDB8ZBaseContext* owner = record->GetLockOwner();
    // A lock held by this same context is not a conflict and counts like no lock.
    if (owner == nullptr || owner == GetDB8ZBaseContext())
        return 0;
    const VValueBag& bag = owner->GetExtraData();
    int32_t number = 0;
    if (outTask != nullptr && bag.GetLong(DB8ZBagKeys::task_id, number))
        *outTask = number;
    if (outUser != nullptr && bag.GetLong(DB8ZBagKeys::user8z_id, number))
        *outUser = number;
    (void)bag.GetString(DB8ZBagKeys::user_name, outUserName);
    (void)bag.GetString(DB8ZBagKeys::host_name, outHostName);
    (void)bag.GetString(DB8ZBagKeys::task_name, outTaskName);
    (void)bag.GetString(DB8ZBagKeys::user8z_alias, outUserAlias);
    return 1;
}

// Exclusion wins over both requests. The many-to-one side goes first, then the one-to-many side.
void VDBTableContext_db8z_Table::ActivateAutomaticLinks(bool inManyToOne, bool inOneToMany, bool /*inFlag*/)
{
    if (IsExcludedFromAutoLinkActivation())
        return;
    if (inManyToOne)
        (void)dbrel_ActivateManyToOneLinks(this);
    if (inOneToMany)
        (void)dbrel_ActivateOneToManyLinks(this, 0);
}

void VDBTableContext_db8z_Table::GetAutomaticManyToOneContexts(std::set<VDBTableContext*>& outContexts) const
{
    // The cast is needed because the shared helper takes a context that is not const.
    dbrel_GetAutomaticManyToOneContexts(const_cast<VDBTableContext_db8z_Table*>(this), outContexts);
}

void VDBTableContext_db8z_Table::GetAutomaticOneToManyContexts(std::set<VDBTableContext*>& outContexts) const
{
    dbrel_GetAutomaticOneToManyContexts(const_cast<VDBTableContext_db8z_Table*>(this), outContexts);
}
