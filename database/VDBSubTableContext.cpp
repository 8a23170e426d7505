// Subtable contexts: navigation, deletion and creation of subrecords through
// the master record's subtable value, formulas applied and queried over the
// subrecords, their sort, statistics and transfer to arrays; and the master
// table context's list of its subtable contexts.
#include "database/VDBSubTableContext.h"

#include <cmath>

#include "database/detail/VDB8ZLanguageExpression.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBBaseContext_db8z.h"
#include "database/detail/DBErrorScope.h"
#include "values/context/VDBLanguageContext.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZSubTable.h"
#include "values/Conversions.h"

using namespace ovak;

// ====================================================================== the master's side

VDBTableContext* VDBTableContext_db8z_Table::CreateSubTableContext(VDB8ZTableProxy* inProxy, int16_t inField)
{
    // Both checks come before the allocation: a proxy that can't give its engine table gets no
    // context, and the list is left alone.
    if (inProxy == nullptr)
        return nullptr;
    VRefPtr<CDB8ZTable> table(inProxy->RetainDB8ZTable(), false);
    if (!table)
        return nullptr;
    auto* made = new (std::nothrow) VDBTableContext_db8z_SubTable(fBaseContext, inProxy, this, inField);
    if (made == nullptr)
        return nullptr;
    // This reference is the list's own hold on the context; _ReleaseSubTableContexts gives it
    // back.
    made->Retain();
    fSubTableContexts.push_back(made);
    // The master may already have a current record, so the new context takes its starting position
    // now instead of waiting for the next change.
    made->MasterRecordChanged();
    return made;
}

void VDBTableContext_db8z_Table::_NotifySubTableContexts()
{
    // The cast relies on CreateSubTableContext putting nothing but subtable contexts in this list.
    for (VDBTableContext* context : fSubTableContexts)
        static_cast<VDBTableContext_db8z_SubTable*>(context)->MasterRecordChanged();
}

void VDBTableContext_db8z_Table::_ReleaseSubTableContexts()
{
    // The list is emptied before the first Release, so code reached from a release finds no
    // half-released entries and can't disturb the vector being walked.
    std::vector<VDBTableContext*> contexts;
    contexts.swap(fSubTableContexts);
    for (VDBTableContext* context : contexts) {
        // Another holder may keep the context alive after the Release. Without this call it would
        // go on using a pointer to a master that no longer exists.
        static_cast<VDBTableContext_db8z_SubTable*>(context)->_ForgetMaster();
        context->Release();
    }
}

// ====================================================================== the subtable context

VDBTableContext_db8z_SubTable::VDBTableContext_db8z_SubTable(VDBBaseContext_db8z* inBaseContext,
                                                             VDB8ZTableProxy* inProxy,
                                                             VDBTableContext_db8z_Table* inMaster, int16_t inField)
    : VDBTableContext_db8z(inBaseContext, inProxy), fMaster(inMaster), fField(inField)
{
}

VDBTableContext_db8z_SubTable::~VDBTableContext_db8z_SubTable() = default;

// Looked up again on each call and not kept, because the value belongs to whatever record the
// master has current at that moment. Null is an ordinary answer, for instance when the master has
// no current record, and callers must test for it.
CDB8ZSubTable* VDBTableContext_db8z_SubTable::_GetSubTable() const
{
    CDB8ZRecord* master = fMaster != nullptr ? fMaster->GetCurrentDB8ZRecord() : nullptr;
    return master != nullptr ? master->GetSubTable(fField) : nullptr;
}

bool VDBTableContext_db8z_SubTable::IsReadOnly() const
{
    return fMaster == nullptr || fMaster->IsReadOnly();
}

int32_t VDBTableContext_db8z_SubTable::GetSelectionStamp() const
{
    // The master's stamp is widened to 32 unsigned bits before the shift. With master stamp 3 and
    // own stamp 5 the result is 0x30005. The own stamp is 16 bits wide, so it wraps from 65535 to
    // 0 without spilling into the master's half.
    uint32_t master = fMaster != nullptr ? fMaster->GetCurrentRecordStamp() : 0;
    return int32_t((master << 16) | fSelectionStamp);
}

int32_t VDBTableContext_db8z_SubTable::CountRecords() const
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return 0;
    dbctx::ErrorScope scope;
    VError err = VE_OK;
    int32_t n = sub->CountSubRecords(false, err);
    scope.Discard();   // a count reports nothing: no value answers 0
    return n;
}

int32_t VDBTableContext_db8z_SubTable::CountSelectedRecords() const
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return 0;
    dbctx::ErrorScope scope;
    VError err = VE_OK;
    // The true argument restricts the count to the selection; CountRecords passes false to count
    // every subrecord.
    int32_t n = sub->CountSubRecords(true, err);
    scope.Discard();
    return n;
}

void VDBTableContext_db8z_SubTable::MasterRecordChanged()
{
    // The stamp moves even if the position comes out the same, so that anyone comparing stamps
    // sees that the selection is a different one.
    _Bump();
    _SetCurrentRecord(CountSelectedRecords() > 0 ? 1 : 0, nullptr);
}

void VDBTableContext_db8z_SubTable::AllRecords(uint32_t inFlags)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return;
    // Bumped before the engine call, so the stamp changes even when SelectAll fails.
    _Bump();
    {
        // The inner block ends the error scope before FirstRecord loads a record and follows
        // relations.
        dbctx::ErrorScope scope;
        if (sub->SelectAll() != VE_OK)
            return;
    }
    (void)FirstRecord(inFlags);
}

// Moves to a 0-based index in the selection. _SetCurrentRecord takes 1-based positions, hence the
// + 1 throughout: index 0 is position 1, and index -1 becomes position 0, before the selection.
bool VDBTableContext_db8z_SubTable::GotoSelectedRecord(int32_t inIndex, uint32_t inFlags)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    // With three selected subrecords, -1 and 0 to 2 are accepted and 3 is refused, leaving the
    // current record untouched.
    if (inIndex != -1 && (inIndex < 0 || inIndex >= CountSelectedRecords()))
        return false;
    const bool manyToOne = (inFlags & kDBGoto_ManyToOne) != 0;
    const bool oneToMany = (inFlags & kDBGoto_OneToMany) != 0;
    // Only the position moves here: the current record is cleared, yet the relations are still
    // activated.
    if ((inFlags & kDBGoto_DoNotLoad) != 0) {
        _SetCurrentRecord(inIndex + 1, nullptr);
        ActivateAutomaticLinks(manyToOne, oneToMany, true);
        return true;
    }
    // Stays null for index -1, so that going before the selection also drops the loaded record.
    CDB8ZRecord* record = nullptr;
    if (inIndex != -1) {
        dbctx::ErrorScope scope;
        VError err = VE_OK;
        record = sub->GetSubRecord(inIndex + 1, true, err);
    }
    // The same subrecord only moves the position.
    _SetCurrentRecord(inIndex + 1, record);
    // Has to follow _SetCurrentRecord, since the relations start from the record that is now
    // current.
    ActivateAutomaticLinks(manyToOne, oneToMany, true);
    return true;
}

// Here the index runs over all subrecords, selected or not (the false argument below), so it says
// nothing about a place in the selection and fPosition is kept. QueryByFormula depends on this to
// visit subrecords outside the selection. Unlike GotoSelectedRecord, it activates no relations.
bool VDBTableContext_db8z_SubTable::GotoRecord(int32_t inIndex, uint32_t inFlags)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    // The index plays no part in this case: the loaded record is dropped and the position kept.
    if ((inFlags & kDBGoto_DoNotLoad) != 0) {
        _SetCurrentRecord(fPosition, nullptr);
        return true;
    }
    dbctx::ErrorScope scope;
    VError err = VE_OK;
    // There is no range check beforehand; an index the engine refuses shows up in err and makes
    // the result false.
    CDB8ZRecord* record = sub->GetSubRecord(inIndex + 1, false, err);
    _SetCurrentRecord(fPosition, record);
    return err == VE_OK;
}

bool VDBTableContext_db8z_SubTable::EndSelection() const
{
    // The base version also answers true for a position at or past the count. Here only "before
    // the selection" and an empty selection count as the end, and NextRecordAfterEndSelection
    // unloads the record instead of stepping past the last one.
    return GetCurrentSelectedRecordNumber() == -1 || CountSelectedRecords() == 0;
}

bool VDBTableContext_db8z_SubTable::DeleteSelectedRecord(int32_t inIndex, uint32_t inMode)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    CDB8ZRecord* current = GetCurrentDB8ZRecord();
    VError err = VE_OK;
    {
        dbctx::ErrorScope scope;
        // Fetched before the deletion, while it can still be compared with the current record. The
        // current record must be let go first, or the context would hold a subrecord that has been
        // taken out. If the deletion then fails, the record stays unloaded.
        CDB8ZRecord* target = sub->GetSubRecord(inIndex + 1, true, err);
        // The subrecord taken out is no longer this context's current one.
        if (target != nullptr && target == current)
            _SetCurrentRecord(fPosition, nullptr);
        err = sub->DeleteSelectedSubRecord(inIndex + 1);
    }
    if (err != VE_OK)
        return false;
    // Reached only after a successful deletion, so a failed one leaves the stamp as it was.
    _Bump();
    // Mode 2 also empties the selection. Its outcome doesn't affect the answer, because the
    // deletion itself has already succeeded.
    if (inMode == 2) {
        dbctx::ErrorScope scope;
        (void)sub->SetSelection({});
    }
    return true;
}

bool VDBTableContext_db8z_SubTable::DeleteCurrentRecord(uint32_t inMode)
{
    int32_t index = GetCurrentSelectedRecordNumber();
    // With no position there is nothing to delete, and that counts as success.
    if (index == -1)
        return true;
    return DeleteSelectedRecord(index, inMode);
}

bool VDBTableContext_db8z_SubTable::AddNewRecordToSelection()
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    CDB8ZRecord* record = nullptr;
    int32_t count = 0;
    {
        dbctx::ErrorScope scope;
        VError err = VE_OK;
        record = sub->AddSubRecord(err);
        if (record == nullptr)
            return false;
        // Counted after the addition so that the new subrecord is included. It is taken to be the
        // last of the selection: with three selected before, count is 4 and the new one becomes
        // current at position 4.
        count = sub->CountSubRecords(true, err);
    }
    _SetCurrentRecord(count, record);
    _Bump();
    return true;
}

// ---------------------------------------------------------------------------
// Formulas, sorts, statistics, arrays

bool VDBTableContext_db8z_SubTable::ApplyFormula(VDBLanguageContext* inContext, calcrec** inFormula)
{
    if (_GetSubTable() == nullptr || inFormula == nullptr)
        return false;
    // Taken once, before the formula runs. If the formula shrinks the selection, a later
    // GotoSelectedRecord finds its index out of range and the whole call answers false.
    const int32_t count = CountSelectedRecords();
    {
        // Covers the loop only: the block closes before FirstRecord, which therefore runs outside
        // the formula evaluation.
        StFormulaEvaluation evaluating(inContext);
        for (int32_t i = 0; i < count; ++i) {
            // The subrecord has to be current before the formula runs, as field values are read
            // through the current record. An early return leaves the last visited subrecord
            // current, and what the formula did to earlier ones stays done.
            if (!GotoSelectedRecord(i, 0))
                return false;
            if (VDBLanguageExpression::RunFormula(inContext, inFormula, nullptr) != 0)
                return false;
        }
    }
    (void)FirstRecord(0);
    return true;
}

bool VDBTableContext_db8z_SubTable::QueryByFormula(VDBLanguageContext* inContext, calcrec** inFormula,
                                                   int32_t inParamCount, champvar_template<256>* inParams,
                                                   const VDBQuerySettings& inSettings)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr || inFormula == nullptr || inSettings.fScope != 0 || inSettings.fDestination != 0 ||
        inSettings.fLimit != 0)
        return false;
    // All subrecords are examined, not just the selected ones, so the query can bring back
    // subrecords that an earlier query left out.
    const int32_t count = CountRecords();
    std::vector<int32_t> found;
    {
        StFormulaEvaluation evaluating(inContext);
        for (int32_t i = 0; i < count; ++i) {
            if (!GotoRecord(i, 0))
                return false;
            champvar_template<256> cell;
            BuildEmptyCV(CV_Undefined, 0, &cell);
            int error = VDBLanguageExpression::RunFormula(inContext, inFormula, &cell, inParamCount, inParams);
            // Only a Boolean true matches. A result of another kind, or a cell left undefined, is
            // a plain non-match and doesn't stop the query.
            bool matches = error == 0 && cell.fKind == CV_Bool && cell.fPayload[0] != 0;
            // The cell is cleared after its answer has been taken and before the error return, so
            // whatever it holds is released on both paths.
            effcv(&cell);
            if (error != 0)
                return false;
            if (matches)
                found.push_back(i + 1);
        }
    }
    // The selection is replaced only once the formula has run on every subrecord; an error before
    // this point leaves selection and stamp alone, though the current record may have changed.
    _Bump();
    {
        dbctx::ErrorScope scope;
        if (sub->SetSelection(found) != VE_OK)
            return false;
    }
    (void)FirstRecord(0);
    return true;
}

bool VDBTableContext_db8z_SubTable::SortCurrentSelection(VDBLanguageContext* inContext,
                                                         const std::vector<VDBSortLine>& inLines)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    VRefPtr<CDB8ZSortingCriteria> criteria(
        ConvertSortLinesToDB8ZSortingCriteria(inContext, inLines, GetTableProxy(), nullptr), false);
    // Lines that give no sort level are refused here, before the stamp moves or the engine is
    // asked.
    if (!criteria || criteria->_GetLevels().empty())
        return false;
    // Position and current record aren't reset after the sort, so a caller that needs the first
    // subrecord must go there itself.
    _Bump();
    dbctx::ErrorScope scope;
    return sub->SortSelection(criteria.Get()) == VE_OK;
}

bool VDBTableContext_db8z_SubTable::ComputeStatisticsOnSelection(int16_t inField, EStatisticalFunction inFunction,
                                                                 CDB8ZSelection* /*inSelection*/,
                                                                 champvar_template<256>* outResult,
                                                                 const VString* /*inPath*/)
{
    if (outResult == nullptr)
        return false;
    // Done before the remaining checks, so that a failure from here on leaves an undefined result
    // and not an old value.
    BuildEmptyCV(CV_Undefined, 0, outResult);
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    dbctx::ErrorScope scope;
    VError err = VE_OK;
    const int32_t n = sub->CountSubRecords(true, err);
    if (err != VE_OK)
        return false;
    // Answered ahead of the numeric test, because a count makes sense for a field of any kind.
    if (inFunction == eStatCount)
        return VValueToCV(VLong(n), outResult) == 0;
    if (!IsNumericalKind(GetFieldKind(inField, nullptr)))
        return false;
    // One pass collects everything the functions below need, whichever of them was asked for.
    double sum = 0, squares = 0, lowest = 0, highest = 0;
    bool first = true;
    for (int32_t pos = 1; pos <= n; ++pos) {
        CDB8ZRecord* record = sub->GetSubRecord(pos, true, err);
        if (err != VE_OK || record == nullptr)
            return false;
        const VValueSingle* value = record->GetFieldValue(inField);
        if (value == nullptr)
            return false;
        // A null value takes no part in the sums or the extremes.
        if (value->IsNull())
            continue;
        double x = value->GetReal();
        // The first value found sets both extremes; starting from the initial 0 would give 5 and 8
        // a lowest value of 0.
        if (first) {
            lowest = highest = x;
            first = false;
        } else {
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
        }
        sum += x;
        squares += x * x;
    }
    // With no subrecord every result is 0, and so are the variance and the
    // deviation of a single one (their divisors would be 0).
    const double count = double(n);
    // Sample variance from the running sums. For 2, 4 and 6: sum 12, squares 56, so (3 * 56 - 144)
    // / (2 * 3) = 4, and the deviation is 2. Rounding can push the difference slightly below 0 for
    // nearly equal values; the max keeps std::sqrt from returning a NaN.
    const double variance = n > 1 ? std::max(0.0, (count * squares - sum * sum) / ((count - 1) * count)) : 0.0;
    double result = 0;
    switch (int(inFunction)) {
        case 1: result = sum; break;
        case 2: result = n > 0 ? sum / count : 0.0; break;
        case 3: result = highest; break;
        case 4: result = lowest; break;
        case 5: result = squares; break;
        case 6: result = std::sqrt(variance); break;
        case 7: result = variance; break;
        // An unlisted function fails with outResult still undefined.
        default: return false;
    }
    return VValueToCV(VReal(result), outResult) == 0;
}

bool VDBTableContext_db8z_SubTable::SelectionToArrays(std::vector<FieldAndSourceArray>& ioItems, int32_t inFrom,
                                                      int32_t inTo)
{
    CDB8ZSubTable* sub = _GetSubTable();
    if (sub == nullptr)
        return false;
    const int32_t n = CountSelectedRecords();
    // With five selected, inFrom 1 and inTo 3 give first 1 and end 4, so positions 2 to 4 are
    // read. An inFrom outside the selection becomes n and yields no rows; a negative inTo, or one
    // past the last, means up to the end.
    const int32_t first = inFrom >= 0 && inFrom < n ? inFrom : n;
    const int32_t end = inTo >= 0 && inTo + 1 < n ? inTo + 1 : n;
    // Every item is checked before any array is changed: a column of another table can't be read
    // from these subrecords.
    for (const FieldAndSourceArray& item : ioItems) {
        if (item.fTable != GetTableProxy())
            return false;
    }
    VCollection_ArraySources columns(ioItems, 0);
    dbctx::ErrorScope scope;
    if (columns.SetCollectionSize(0) != VE_OK)
        return false;
    for (int32_t pos = first + 1; pos <= end; ++pos) {
        VError err = VE_OK;
        CDB8ZRecord* record = sub->GetSubRecord(pos, true, err);
        if (record == nullptr)
            return false;
        // Columns are numbered from 1. Each pass adds one element to every column, which keeps the
        // arrays the same length; a failure returns at once and leaves the rows added so far.
        for (int32_t c = 1; c <= columns.GetNumberOfColumns(); ++c) {
            int16_t field = columns.GetColumnField(c);
            const VValueSingle* value = record->GetFieldValue(field);
            if (value == nullptr || columns.AddOneElement(c, *value) != VE_OK)
                return false;
        }
    }
    return true;
}
