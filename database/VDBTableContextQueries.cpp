// Queries and sorts of engine-backed table contexts: the engine runs what it
// can; a formula it cannot take runs here, record by record, in the language
// context of the process, and both paths install their result the same way
// (combined with the current selection by mode, reduced to the limit).
#include "database/VDBTableContextQueries.h"

#include "database/detail/VDB8ZLanguageExpression.h"
#include "database/VDBBaseContext.h"
#include "database/VDBSetRanges.h"
#include "database/VDB8ZTableProxy.h"
#include "database/detail/DBErrorScope.h"
#include "values/context/VDBLanguageContext.h"
#include "values/context/VLanguageErrors.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

// For pointers that already carry a reference for the caller, such as new objects and the results
// of New..., Clone, Retain... and Load... calls. Using dbq_Share on them would leak one reference.
template <class T>
VRefPtr<T> dbq_Adopt(T* inObject)
{
    return VRefPtr<T>(inObject, false);
}

// For borrowed pointers, such as those the getters return: it adds a reference of its own.
// Adopting them would release a reference that belongs to someone else.
template <class T>
VRefPtr<T> dbq_Share(T* inObject)
{
    return VRefPtr<T>(inObject);
}

DB8Z_LoadMode dbq_LoadMode(VDBTableContext_db8z_Table* inTable)
{
    return inTable->IsReadOnly() ? DB8Z_ReadOnly : DB8Z_Lock;
}

// The caller owns the returned record and adopts it. The engine's error is dropped here, so a null
// pointer is the one sign of failure. Negative numbers, which mark missing records, are refused
// before the engine is asked.
CDB8ZRecord* dbq_LoadRecord(VDBTableContext_db8z_Table* inTable, int32_t inID, DB8Z_LoadMode inMode,
                            CDB8ZRecord* inSpare = nullptr)
{
    CDB8ZTable* table = inTable->GetDB8ZTable();
    CDB8ZBaseContext* context = inTable->GetDB8ZBaseContext();
    if (table == nullptr || context == nullptr || inID < 0)
        return nullptr;
    VError err = VE_OK;
    return table->LoadRecord(inID, inMode, context, err, inSpare);
}

// The found records of a result as a set (its own, or made from its selection).
VRefPtr<CDB8ZSet> dbq_ResultSet(const CDB8ZQueryResult* inResult)
{
    if (inResult == nullptr)
        return nullptr;
    // The result's own set is shared, not copied, so callers must not change it; dbq_Transform
    // just reads it.
    if (inResult->GetSet() != nullptr)
        return dbq_Share(inResult->GetSet());
    if (inResult->GetSelection() != nullptr)
        return dbq_Adopt(inResult->GetSelection()->NewSet());
    return nullptr;
}

// The result combined with the current selection by mode (2 remove, 3 add);
// modes 0 and 1 keep the result itself. None when the mode cannot apply.
VRefPtr<CDB8ZQueryResult> dbq_Transform(VDBTableContext_db8z_Table* inTable, const VDBQuerySettings& inSettings,
                                        CDB8ZQueryResult* inResult)
{
    // Mode 1 needs no combining, because the search itself was confined to the current selection.
    if (inSettings.fScope != 2 && inSettings.fScope != 3)
        return dbq_Share(inResult);
    CDB8ZSelection* current = inTable->GetDB8ZSelection();
    VRefPtr<CDB8ZSet> found = dbq_ResultSet(inResult);
    // The null pointer reaches dbq_InstallQueryResult as having no result, so an empty one is
    // installed there.
    if (!found || current == nullptr)
        return nullptr;
    auto combined = dbq_Adopt(new CDB8ZQueryResult);
    if (inSettings.fScope == 3) {
        // The union is built in a new set, so the current selection stays as it is until the
        // install step. With 2 and 5 selected and 5 and 9 found, it holds 2, 5 and 9 and the count
        // is 3. Passing through a set gives up the order of the current selection.
        VRefPtr<CDB8ZSet> united = dbq_Adopt(current->NewSet());
        if (!united || !united->Or(*found))
            return nullptr;
        // The record already loaded by the query is reused if it is also the first of the union.
        // With 5 found and 2 already selected, the union starts at 2, so that record is loaded
        // instead.
        CDB8ZRecord* first = inResult->GetFirstRecord();
        int32_t unionFirst = united->FindNext(0);
        if (first != nullptr && first->GetID() == unionFirst)
            combined->fFirst = dbq_Share(first);
        else if (unionFirst >= 0)
            combined->fFirst = dbq_Adopt(dbq_LoadRecord(inTable, unionFirst, dbq_LoadMode(inTable)));
        if (inSettings.fDestination == 0 || inSettings.fDestination == 2 || inSettings.fDestination == 3)
            combined->fSelection = dbq_Adopt(united->NewSelection());
        combined->fCount = united->CountRecords();
        combined->fSet = united;
    } else {
        // Works on a clone and keeps its order, unlike the union above: a selection in the order
        // 7, 3, 9 with 3 found becomes 7, 9. The clone matters because named or running users of
        // the current selection would otherwise see records vanish.
        VRefPtr<CDB8ZSelection> reduced = dbq_Adopt(current->Clone());
        if (!reduced)
            return nullptr;
        std::vector<int32_t> kept;
        for (int32_t id : reduced->GetIDs())
            if (!found->IsOn(id))
                kept.push_back(id);
        reduced->SetIDs(std::move(kept));
        if (!reduced->IsEmpty())
            combined->fFirst = dbq_Adopt(dbq_LoadRecord(inTable, reduced->GetRecordID(1), dbq_LoadMode(inTable)));
        combined->fCount = reduced->CountRecords();
        combined->fSelection = reduced;
    }
    // Carried over by hand because the combined result replaces the original one, and the install
    // step reads the locked set from it.
    if (inResult->GetLockedSet() != nullptr)
        combined->fLocked = dbq_Share(inResult->GetLockedSet());
    return combined;
}

}  // namespace

// Modes 1 and 2 work inside the current selection, so without one there is nothing to search. A
// selection that exists but is empty does not count here and still goes to the engine.
bool dbq_QueryProducesEmptySelection(const VDBQuerySettings& inSettings, const CDB8ZSelection* inSelection)
{
    return (inSettings.fScope == 1 || inSettings.fScope == 2) && inSelection == nullptr;
}

bool dbq_RunEngineQuery(VDBTableContext_db8z_Table* inTable, CDB8ZQuery* inQuery, const VDBQuerySettings& inSettings,
                        CDB8ZQueryResult** outResult)
{
    // Cleared first, so the early return below leaves the caller a null pointer that can be
    // adopted without a check.
    if (outResult != nullptr)
        *outResult = nullptr;
    CDB8ZTable* table = inTable != nullptr ? inTable->GetDB8ZTable() : nullptr;
    CDB8ZBaseContext* context = inTable != nullptr ? inTable->GetDB8ZBaseContext() : nullptr;
    if (inQuery == nullptr || table == nullptr || context == nullptr)
        return false;
    DB8ZQueryOptions options =
        ConvertQuerySettingsToQueryOptions(inSettings, inTable->GetDB8ZSelection(), inTable->IsReadOnly());
    // Example for mode 2 with 100 records selected, 40 of them matching and a limit of 10: all 40
    // must be found and removed, and 10 of the remaining 60 are kept. With the limit in the
    // engine, 10 would be removed and matching records would stay.
    if (inSettings.fScope == 2 || inSettings.fScope == 3) {
        // The found records are combined with the selection first; the
        // limit applies to the combination.
        options.fLimit = 0;
        options.fWantsSelection = true;
    }
    VError err = VE_OK;
    CDB8ZQueryResult* result = nullptr;
    {
        dbctx::ErrorScope scope;
        result = table->ExecuteQuery(inQuery, context, options, err);
        // The filter is not given err, so the return value below still reports these two errors as
        // a failure.
        scope.FilterEngineErrors({DB8Z_ERR_RECORD_LOCKED, DB8Z_ERR_INTERRUPTED});
    }
    // The caller takes over the reference, and may get a result even when false is returned;
    // without an outResult it is released here.
    if (outResult != nullptr)
        *outResult = result;
    else if (result != nullptr)
        result->Release();
    return err == VE_OK;
}

int16_t dbq_InstallQueryResult(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                               const VDBQuerySettings& inSettings, CDB8ZQueryResult* inResult,
                               VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr)
        return kDBQuery_DestinationRefused;
    // A null inResult is a normal input: it stands for nothing found, and each destination below
    // then gets its empty form.
    VRefPtr<CDB8ZQueryResult> result = inResult != nullptr ? dbq_Transform(inTable, inSettings, inResult) : nullptr;
    VRefPtr<CDB8ZSelection> selection = result ? dbq_Share(result->GetSelection()) : nullptr;
    int32_t count = 0;
    // The selection's size is preferred to the stored count, which serves results that have no
    // selection.
    if (result)
        count = selection ? selection->CountRecords() : result->GetCount();
    // Positions count from 1, so a limit of 100 on 250 records keeps positions 1 to 100, and the
    // count is cut to 100 below. NewRange makes a new selection, so the result's own one, which
    // may be shared, keeps its 250.
    if (selection && inSettings.fLimit > 0 && selection->CountRecords() > inSettings.fLimit)
        selection = dbq_Adopt(selection->NewRange(1, inSettings.fLimit));
    if (inSettings.fLimit > 0 && count > inSettings.fLimit)
        count = inSettings.fLimit;

    int16_t answer = kDBQuery_OK;
    switch (inSettings.fDestination) {
        case 0: {
            // An empty selection replaces a missing one, so finding nothing leaves the table with
            // no selected records instead of the previous ones.
            if (!selection && inTable->GetDB8ZTable() != nullptr)
                selection = dbq_Adopt(inTable->GetDB8ZTable()->NewSelection());
            // The selection must be in place before moving to its first record, since that step
            // works on the current selection.
            inTable->_SetCurrentSelection(selection.Get());
            CDB8ZRecord* first = result ? result->GetFirstRecord() : nullptr;
            // A first record cut off by the limit is not the first any more.
            if (first != nullptr && selection && selection->GetRecordID(1) != first->GetID())
                first = nullptr;
            inTable->_GotoFirstSelectedRecord(first, 0);
            break;
        }
        case 1: {
            // A named set of the found records, from the result's set when
            // it has one; the error of the set functions otherwise.
            CDB8ZSet* set = result ? result->GetSet() : nullptr;
            VRefPtr<CDB8ZSet> made;
            // Made from the selection after the cut, so the limit already holds. With no selection
            // either, an empty set is made, so the name is still created when nothing was found.
            if (set == nullptr && selection)
                made = dbq_Adopt(selection->NewSet());
            else if (set == nullptr && inTable->GetDB8ZTable() != nullptr)
                made = dbq_Adopt(inTable->GetDB8ZTable()->NewSet());
            if (set == nullptr)
                set = made.Get();
            // A set reduced by the limit keeps the records of the reduced selection.
            if (set != nullptr && inSettings.fLimit > 0 && selection && set->CountRecords() > selection->CountRecords()) {
                made = dbq_Adopt(selection->NewSet());
                set = made.Get();
            }
            // The named set gets its own copy: the result's set may be shared.
            VRefPtr<CDB8ZSet> copy = set != nullptr ? dbq_Adopt(set->Clone()) : nullptr;
            answer = copy ? ens_createset(inContext, inSettings.fName, inTable->GetTableNumber(), copy.Get(), -1, -1)
                          : short(kNamedSetErr_NotMade);
            break;
        }
        case 2: {
            // As for destination 0, nothing found still gives an empty selection to store under
            // the name.
            if (!selection && inTable->GetDB8ZTable() != nullptr)
                selection = dbq_Adopt(inTable->GetDB8ZTable()->NewSelection());
            answer = sel_creselect(inContext, inSettings.fName, inTable->GetTableNumber(), selection.Get(), -1, true);
            break;
        }
        // Nothing is stored: the caller gets the count through outOutcome, and the current
        // selection and record stay.
        case 3:
            break;
        default:
            answer = kDBQuery_DestinationRefused;
            break;
    }
    if (outOutcome != nullptr)
        outOutcome->fCount = count;
    // Done for every destination, also a refused one. A result without a locked set passes null;
    // without fLock the locked set is not touched.
    if (inSettings.fLock)
        inTable->_SetLockedSet(inContext, result ? result->GetLockedSet() : nullptr);
    return answer;
}

bool dbq_Query(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
               const std::vector<VDBQueryLine>& inLines, const VDBQuerySettings& inSettings,
               VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr)
        return false;
    // Stays true when the search is skipped for want of a selection: an empty result is then the
    // right answer, not a failure.
    bool ran = true;
    CDB8ZQueryResult* raw = nullptr;
    if (!dbq_QueryProducesEmptySelection(inSettings, inTable->GetDB8ZSelection())) {
        VRefPtr<CDB8ZQuery> query =
            dbq_Adopt(ConvertQueryLinesToDB8ZQuery(inContext, inLines, inTable->GetDB8ZTable()));
        // If the lines cannot be converted, raw stays null. The install below still runs with an
        // empty result, and the caller gets false.
        ran = query && dbq_RunEngineQuery(inTable, query.Get(), inSettings, &raw);
    }
    VRefPtr<CDB8ZQueryResult> result = dbq_Adopt(raw);
    int16_t installed = dbq_InstallQueryResult(inTable, inContext, inSettings, result.Get(), outOutcome);
    return ran && installed == kDBQuery_OK;
}

bool dbq_QueryByFormulaSequentially(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                                    calcrec** inFormula, const VDBQuerySettings& inSettings,
                                    VDBQueryOutcome* outOutcome, int32_t inCount, champvar_template<256>* inCells)
{
    // Set before the checks, so the caller learns which path was taken even when this returns
    // early.
    if (outOutcome != nullptr)
        outOutcome->fRanSequentially = true;
    CDB8ZTable* table = inTable != nullptr ? inTable->GetDB8ZTable() : nullptr;
    CDB8ZBaseContext* context = inTable != nullptr ? inTable->GetDB8ZBaseContext() : nullptr;
    if (table == nullptr || context == nullptr || inFormula == nullptr)
        return false;

    // The records to scan: the current selection for modes 1 and 2, every
    // record of the table otherwise.
    VRefPtr<CDB8ZSelection> source;
    if (inSettings.fScope == 1 || inSettings.fScope == 2) {
        // Holds its own reference, because the formula may replace the table's current selection
        // while the scan is still reading this one.
        source = dbq_Share(inTable->GetDB8ZSelection());
    } else {
        VError err = VE_OK;
        source = dbq_Adopt(table->AllRecords(context, err));
    }

    auto result = dbq_Adopt(new CDB8ZQueryResult);
    bool complete = true;
    if (source) {
        // The scan uses the table's current record as its working place, so the user's record is
        // put aside here and brought back after the loop.
        bool pushed = inTable->PushCurrentRecordInternally();
        VRefPtr<CDB8ZSet> found = dbq_Adopt(table->NewSet());
        VRefPtr<CDB8ZSet> locked = inSettings.fLock ? dbq_Adopt(table->NewSet()) : nullptr;
        // Records are locked if the caller asked for it and the table allows writing; otherwise
        // the scan just reads them.
        const DB8Z_LoadMode mode = inSettings.fLock && !inTable->IsReadOnly() ? DB8Z_Lock : DB8Z_ReadOnly;
        // Remembered to notice a formula that changes the scanned selection, which would make the
        // remaining positions meaningless.
        const int32_t stamp = source->GetStamp();
        const int32_t count = source->CountRecords();
        int32_t foundCount = 0;
        StFormulaEvaluation evaluating(inContext);
        // The scan reads one snapshot of the records rather than taking and
        // dropping the file's read lock around each one; the formula's own
        // writes end it first and commit as they would without it.
        CDB8ZReadSnapshot snapshot(context);
        // The record before the current one: once the current record took
        // its place and nothing else keeps it, the next record is read into it.
        VRefPtr<CDB8ZRecord> previous, spare;
        for (int32_t i = 0; i < count; ++i) {
            if (inSettings.fLimit > 0 && foundCount >= inSettings.fLimit)
                break;
            // The loop counts from 0 and selection positions from 1. An entry of -1 has no record
            // behind it and is passed over.
            int32_t id = source->GetRecordID(i + 1);
            if (id == -1)
                continue;
            // The order of these three steps matters. When the third record is loaded, the second
            // is still the table's current record, so the first is the one offered for reuse; the
            // two pointers then move on by one. Offering previous instead would overwrite the
            // record still in place.
            CDB8ZRecord* record = dbq_LoadRecord(inTable, id, mode, spare.Get());
            spare = std::move(previous);
            previous = dbq_Adopt(record);
            if (record == nullptr) {
                // One record that cannot be loaded ends the whole scan, because a result lacking
                // it would look complete.
                RaiseLanguageError(kDBErr_RecordNotLoadable);
                complete = false;
                break;
            }
            // The formula reads its fields from the current record, so the record is put in place
            // before the formula runs, and the automatic relations follow so that related fields
            // belong to this record and not to the one before.
            inTable->_SetCurrentRecord(inTable->GetPosition(), record);
            inTable->ActivateAutomaticLinks(true, true, true);
            champvar_template<256> cell;
            // Starts undefined, so a formula that gives no value does not match.
            BuildEmptyCV(CV_Undefined, 0, &cell);
            int error = VDBLanguageExpression::RunFormula(inContext, inFormula, &cell, inCount, inCells);
            // A match needs a Boolean result that is true; a number or text does not match,
            // whatever its value. This is read before effcv clears the cell.
            bool matches = error == 0 && cell.fKind == CV_Bool && cell.fPayload[0] != 0;
            effcv(&cell);
            if (error != 0) {
                complete = false;
                break;
            }
            if (matches) {
                // A matching record another process holds goes to "LockedSet" too.
                if (locked && record->IsReadOnly() && mode == DB8Z_Lock)
                    (void)locked->Set(id);
                if (found->Set(id))
                    ++foundCount;
            }
            // Checked after each formula, before the next position is read from the selection.
            if (source->GetStamp() != stamp) {
                complete = false;   // the formula changed the records being scanned
                break;
            }
        }
        // With nothing found the selection stays null, and the install step supplies the empty
        // one.
        if (foundCount > 0 && complete) {
            result->fSelection = dbq_Adopt(found->NewSelection());
            if (!result->fSelection)
                complete = false;
        }
        // A scan that broke off gives no partial result: set and count are emptied, while the
        // locked records met so far are still reported.
        result->fSet = complete ? found : nullptr;
        result->fCount = complete ? foundCount : 0;
        result->fLocked = locked;
        (void)inTable->UnloadCurrentRecord(false);
        // Comes after the scan's last record is unloaded, and runs just when the push succeeded,
        // so that push and pull stay paired.
        if (pushed)
            (void)inTable->PullCurrentRecordInternally();
    }
    // The snapshot and the scan's own records are gone by now. The first record is loaded again in
    // the table's usual mode, since the scan may have read it without a lock.
    if (result->fSelection && result->fSelection->CountRecords() > 0)
        result->fFirst = dbq_Adopt(dbq_LoadRecord(inTable, result->fSelection->GetRecordID(1), dbq_LoadMode(inTable)));
    int16_t installed = dbq_InstallQueryResult(inTable, inContext, inSettings, result.Get(), outOutcome);
    if (outOutcome != nullptr)
        outOutcome->fRanSequentially = true;
    return complete && installed == kDBQuery_OK;
}

bool dbq_QueryByFormula(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, calcrec** inFormula,
                        int32_t inCount, champvar_template<256>* inCells, const VDBQuerySettings& inSettings,
                        VDBQueryOutcome* outOutcome)
{
    if (inTable == nullptr || inFormula == nullptr)
        return false;
    if (outOutcome != nullptr)
        outOutcome->fRanSequentially = false;
    if (dbq_QueryProducesEmptySelection(inSettings, inTable->GetDB8ZSelection()))
        return dbq_InstallQueryResult(inTable, inContext, inSettings, nullptr, outOutcome) == kDBQuery_OK;
    // A null query means that the engine cannot take the formula, and the scan at the end of this
    // function runs instead. Once converted, a failed engine run is not tried again record by
    // record.
    VRefPtr<CDB8ZQuery> query =
        dbq_Adopt(ConvertFormulaToDB8ZQuery(inContext, inFormula, inCount, inCells, inTable->GetDB8ZTable()));
    if (query) {
        CDB8ZQueryResult* raw = nullptr;
        bool ran = false;
        {
            // A converted query may still call back language expressions
            // record after record.
            StFormulaEvaluation evaluating(inContext);
            ran = dbq_RunEngineQuery(inTable, query.Get(), inSettings, &raw);
        }
        VRefPtr<CDB8ZQueryResult> result = dbq_Adopt(raw);
        // The install stands first in the condition so that it runs even after a failed query;
        // with ran first, the old selection would stay in place.
        return dbq_InstallQueryResult(inTable, inContext, inSettings, result.Get(), outOutcome) == kDBQuery_OK && ran;
    }
    return dbq_QueryByFormulaSequentially(inTable, inContext, inFormula, inSettings, outOutcome, inCount, inCells);
}

bool dbq_SortCurrentSelection(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext,
                              const std::vector<VDBSortLine>& inLines)
{
    CDB8ZSelection* selection = inTable != nullptr ? inTable->GetDB8ZSelection() : nullptr;
    // No selection means nothing to sort, which counts as success.
    if (selection == nullptr)
        return true;
    VRefPtr<CDB8ZSortingCriteria> criteria =
        dbq_Adopt(ConvertSortLinesToDB8ZSortingCriteria(inContext, inLines, inTable->GetTableProxy(), nullptr));
    // Without a usable sort level the selection keeps its order and the caller gets false.
    if (!criteria || criteria->_GetLevels().empty())
        return false;
    VError err = VE_OK;
    bool sorted = false;
    {
        dbctx::ErrorScope scope;
        // Sorts the current selection object itself, so no new selection is installed afterwards.
        sorted = selection->SortSelection(criteria.Get(), inTable->GetDB8ZBaseContext(), err);
        scope.FilterEngineErrors({DB8Z_ERR_INTERRUPTED});
    }
    return sorted && err == VE_OK;
}

bool dbq_ApplyFormula(VDBTableContext_db8z_Table* inTable, VDBLanguageContext* inContext, calcrec** inFormula)
{
    CDB8ZTable* table = inTable != nullptr ? inTable->GetDB8ZTable() : nullptr;
    if (table == nullptr || inFormula == nullptr)
        return false;
    VRefPtr<CDB8ZSet> locked = dbq_Adopt(table->NewSet());
    // Stamp and count are taken once. The loop goes by position, so a formula that changes the
    // selection ends it instead of letting records be skipped or handled twice.
    const int32_t stamp = inTable->GetSelectionStamp();
    const int32_t count = inTable->CountSelectedRecords();
    bool ok = true;
    StFormulaEvaluation evaluating(inContext);
    for (int32_t i = 0; ok && i < count; ++i) {
        if (!inTable->GotoSelectedRecord(i, kDBGoto_ManyToOne)) {
            ok = false;
            break;
        }
        CDB8ZRecord* record = inTable->GetCurrentDB8ZRecord();
        // Noted before the formula runs, because the formula may move to another record or unload
        // this one.
        const int32_t id = record != nullptr ? record->GetID() : -1;
        const bool readOnly = record == nullptr || record->IsReadOnly();
        // Reports records held elsewhere. On a read-only table every record would qualify, so none
        // is added there.
        if (record != nullptr && readOnly && !inTable->IsReadOnly() && locked)
            (void)locked->Set(id);
        // The formula also runs for read-only records; they are just not saved below. Stopping
        // here does not undo the records saved in earlier rounds.
        if (VDBLanguageExpression::RunFormula(inContext, inFormula, nullptr) != 0 ||
            inTable->GetSelectionStamp() != stamp) {
            ok = false;
            break;
        }
        // A formula that went to another record leaves nothing to save here.
        CDB8ZRecord* after = inTable->GetCurrentDB8ZRecord();
        // Saves if the same record is still current and can be written. A failed save ends the
        // loop through ok.
        if (after != nullptr && after->GetID() == id && !readOnly && !inTable->SaveCurrentRecord(2))
            ok = false;
    }
    (void)inTable->UnloadCurrentRecord(true);
    // Reached after an early stop as well, so the locked records met until then are reported.
    inTable->_SetLockedSet(inContext, locked.Get());
    return ok;
}

// Finds one record by value without touching the current selection or record. The outputs are set
// on every path: a null value and the number -1 when nothing is found.
bool dbq_QuerySingle(VDBTableContext_db8z_Table* inTable, int16_t inField, const VValueSingle& inValue,
                     bool inInSelection, VValueSingle** outValue, int32_t* outRecordNumber)
{
    if (outValue != nullptr)
        *outValue = nullptr;
    int32_t number = -1;
    CDB8ZTable* table = inTable != nullptr ? inTable->GetDB8ZTable() : nullptr;
    CDB8ZBaseContext* context = inTable != nullptr ? inTable->GetDB8ZBaseContext() : nullptr;
    CDB8ZSelection* current = inTable != nullptr ? inTable->GetDB8ZSelection() : nullptr;
    VRefPtr<CDB8ZField> field = table != nullptr ? dbq_Adopt(table->RetainField(inField)) : nullptr;
    // A search inside the selection needs one; without it the engine is not asked and the answer
    // is not found.
    if (field && context != nullptr && (!inInSelection || current != nullptr)) {
        VRefPtr<CDB8ZQuery> query = dbq_Adopt(table->NewQuery());
        if (query && query->AddCriterion(field.Get(), 13, &inValue)) {
            DB8ZQueryOptions options = CreateStandardQueryOptions(true);
            options.fFilter = inInSelection ? current : nullptr;
            // The record's number is enough to answer, so no record is loaded by the search; it is
            // read below if the caller wants the value.
            options.fWantsFirstRecord = false;
            options.fLimit = 1;
            VError err = VE_OK;
            dbctx::ErrorScope scope;
            VRefPtr<CDB8ZQueryResult> result = dbq_Adopt(table->ExecuteQuery(query.Get(), context, options, err));
            scope.FilterEngineErrors({DB8Z_ERR_INTERRUPTED});
            if (err == VE_OK && result && result->GetSelection() != nullptr && !result->GetSelection()->IsEmpty())
                number = result->GetSelection()->GetRecordID(1);
        }
        // The value belongs to the record, which is released at the end of this block, so the
        // caller gets a clone and owns it.
        if (number != -1 && outValue != nullptr) {
            VRefPtr<CDB8ZRecord> record = dbq_Adopt(dbq_LoadRecord(inTable, number, DB8Z_ReadOnly));
            const VValueSingle* value = record ? record->GetFieldValue(inField) : nullptr;
            *outValue = value != nullptr ? value->Clone() : nullptr;
        }
    }
    if (outRecordNumber != nullptr)
        *outRecordNumber = number;
    // Reports whether a record was found. It can be true with a null outValue, when the record
    // could not be read or the field gave no value.
    return number != -1;
}
