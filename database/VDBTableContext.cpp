// What every table context shares: the current-record slot with its default
// null record, the reinitialisation for a new request, and the navigation
// rules of the language (next, previous, first, last and their fixed answers
// at both ends of the selection), built only on the virtual operations.
#include "database/VDBTableContext.h"

#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext.h"
#include "database/detail/VDBRecord_db8z.h"
#include "database/VCurrentForm.h"

using namespace ovak;

VDBTableContext::VDBTableContext(VDBBaseContext* /*inBaseContext*/, VDB8ZTableProxy* inProxy)
    : fProxy(inProxy), fTableNumber(inProxy == nullptr ? 0 : inProxy->IsSubTableProxy() ? GetMasterTable(inProxy)
                                                                                        : inProxy->GetTableNumber())
{
    // The current slot and the default slot both hold this record, each with a reference of its
    // own, and the destructor releases them separately.
    fDefaultNullRecord = new VDBRecord_null(this);
    fDefaultNullRecord->Retain();
    fCurrentRecord = fDefaultNullRecord;
}

void VDBTableContext::SetCurrentRecord(VDBRecord* inRecord)
{
    if (inRecord == fCurrentRecord)
        return;
    // The new record is retained, and the slot updated, before the old one is released. Releasing
    // may destroy the old record and run further code, which must find a valid current record.
    // Null is accepted and leaves the slot empty.
    if (inRecord != nullptr)
        inRecord->Retain();
    VDBRecord* old = fCurrentRecord;
    fCurrentRecord = inRecord;
    if (old != nullptr)
        old->Release();
}

void VDBTableContext::NullifyCurrentRecord() { SetCurrentRecord(fDefaultNullRecord); }

// The caller receives a reference it must release, or null from a context built without a proxy by
// the default constructor.
VDBRecord_null* VDBTableContext::RetainDefaultNullRecord() const
{
    if (fDefaultNullRecord != nullptr)
        fDefaultNullRecord->Retain();
    return static_cast<VDBRecord_null*>(fDefaultNullRecord);
}

bool VDBTableContext::IsCurrentRecordLoaded() const
{
    // Number -1 means no record. A new unsaved record has number -3 and so counts as loaded.
    return fCurrentRecord != nullptr && fCurrentRecord->GetRecordNumber() != -1;
}

bool VDBTableContext::IsCurrentRecordNew() const { return fCurrentRecord != nullptr && fCurrentRecord->IsNewRecord(); }

void VDBTableContext::Reinit()
{
    // The stack is emptied before the current record is replaced, so that nothing popped can
    // remain current.
    PopAllRecords();
    NullifyCurrentRecord();
    ReduceCurrentSelection(0);
    ReleaseRequestState();
}

bool VDBTableContext::BeforeSelection() const
{
    return GetCurrentSelectedRecordNumber() == -1 || CountSelectedRecords() == 0;
}

// From before the selection (-1) the test becomes 0 < count, so a next record exists whenever the
// selection isn't empty.
bool VDBTableContext::CanNextRecord() const { return GetCurrentSelectedRecordNumber() + 1 < CountSelectedRecords(); }

bool VDBTableContext::CanPreviousRecord() const { return GetCurrentSelectedRecordNumber() > 0; }

bool VDBTableContext::CanFirstRecord() const { return CountSelectedRecords() > 0; }

bool VDBTableContext::CanLastRecord() const { return CountSelectedRecords() > 0; }

// With three selected, position 1 goes to 2, position 2 calls NextRecordAfterEndSelection and
// position 3 stays put.
bool VDBTableContext::NextRecord(uint32_t inMode)
{
    int32_t p = GetCurrentSelectedRecordNumber();
    int32_t n = CountSelectedRecords();
    if (p + 1 < n)
        return GotoSelectedRecord(p + 1, inMode);
    // On the last record, or before an empty selection.
    if (p + 1 == n)
        return NextRecordAfterEndSelection();
    // Already just after the end: nothing moves.
    if (p == n)
        return true;
    // Reached when the position lies beyond the count, for example 5 after the selection has
    // shrunk to 3.
    return UnloadCurrentRecord(false);
}

bool VDBTableContext::PreviousRecord(uint32_t inMode)
{
    int32_t p = GetCurrentSelectedRecordNumber();
    // Covers both the first record and the place before it: stepping back from index 0 unloads the
    // record.
    if (p < 1)
        return UnloadCurrentRecord(false);
    return GotoSelectedRecord(p - 1, inMode);
}

bool VDBTableContext::FirstRecord(uint32_t inMode)
{
    // An empty selection has no index 0 to go to, so the current record is unloaded and that
    // result returned.
    if (CountSelectedRecords() < 1)
        return UnloadCurrentRecord(false);
    return GotoSelectedRecord(0, inMode);
}

bool VDBTableContext::LastRecord(uint32_t inMode)
{
    int32_t n = CountSelectedRecords();
    if (n < 1)
        return UnloadCurrentRecord(false);
    return GotoSelectedRecord(n - 1, inMode);
}

VCurrentForm& VDBTableContext::GetInputForm()
{
    // Later calls return the same form, so settings made through the reference are kept between
    // calls.
    if (!fInputForm)
        fInputForm = std::make_shared<VCurrentForm>(fProxy);
    return *fInputForm;
}

VCurrentForm& VDBTableContext::GetOutputForm()
{
    if (!fOutputForm)
        fOutputForm = std::make_shared<VCurrentForm>(fProxy);
    return *fOutputForm;
}
