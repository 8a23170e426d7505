// The columns of language arrays that selections are moved into and read
// back from: element access with the value library's conversions, the error
// mapping of data-source results, and the two transfers over engine records.
#include "database/detail/VDBArrayDataSource.h"

#include <memory>

#include "database/VDB8ZTableProxy.h"
#include "values/context/VCalcBlock.h"
#include "platform/core/VError.h"
#include "platform/core/VValues.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"

using namespace ovak;

namespace {
constexpr int32_t kLangErr_ColumnKindMismatch = -10533;
// Handed to CheckResult by the element methods when the column number lies outside 1..column count
// or the column has no array.
constexpr int kCV_NotFoundOrRange = -1;
}  // namespace

VCollection_ArraySources::VCollection_ArraySources(std::vector<FieldAndSourceArray>& inColumns, uint32_t inFlags)
    : fColumns(inColumns), fFlags(inFlags)
{
    // fFields is filled in step with fColumns. A column with no table, with an attribute path or
    // with field number 0 still gets an entry, a null one, because GetColumnRef uses the same
    // index for both vectors.
    for (const FieldAndSourceArray& c : fColumns) {
        CDB8ZField* field = nullptr;
        if (c.fTable != nullptr && c.fPath.IsEmpty() && c.fField != 0)
            field = c.fTable->RetainDB8ZField(c.fField);
        fFields.emplace_back(field, false);
    }
}

int32_t VCollection_ArraySources::GetColumnSize(int32_t inColumn) const
{
    // Column numbers start at 1 and the vectors at 0, hence the - 1 after the range test. The size
    // comparison is made only once inColumn is known to be positive, so the cast to size_t cannot
    // wrap.
    if (inColumn < 1 || size_t(inColumn) > fColumns.size() || fColumns[size_t(inColumn) - 1].fArray == nullptr)
        return 0;
    return cv_ArrayCount(*fColumns[size_t(inColumn) - 1].fArray);
}

// The first column alone gives the size. Columns of other lengths go unnoticed here, so
// db_ArraysToSelection compares each column with this value before it writes.
int32_t VCollection_ArraySources::GetCollectionSize() const
{
    if (fColumns.empty() || fColumns[0].fArray == nullptr)
        return 0;
    return cv_ArrayCount(*fColumns[0].fArray);
}

VError VCollection_ArraySources::SetCollectionSize(int32_t inSize)
{
    // Columns are resized one after the other. When one has no array or fails to resize, the loop
    // stops and the columns before it keep their new size.
    for (FieldAndSourceArray& c : fColumns) {
        if (c.fArray == nullptr || ResizeArrayCV(c.fArray, c.fArray->fKind, 0, inSize, false) != kCV_OK)
            return vThrowError(VE_MEMORY_FULL);
    }
    return VE_OK;
}

CDB8ZField* VCollection_ArraySources::GetColumnRef(int32_t inColumn) const
{
    // The pointer is borrowed: fFields keeps the reference, so the caller must not release it.
    return inColumn >= 1 && size_t(inColumn) <= fFields.size() ? fFields[size_t(inColumn) - 1].Get() : nullptr;
}

const VString& VCollection_ArraySources::GetColumnAttributeRef(int32_t inColumn) const
{
    // The result is a reference, so the answer for a column out of range needs an object that
    // outlives the call.
    static const VString sEmpty;
    return inColumn >= 1 && size_t(inColumn) <= fColumns.size() ? fColumns[size_t(inColumn) - 1].fPath : sEmpty;
}

int16_t VCollection_ArraySources::GetColumnField(int32_t inColumn) const
{
    // 0 has two meanings: a column out of range, and a column that stands for the record number,
    // which both transfers treat apart from real fields.
    return inColumn >= 1 && size_t(inColumn) <= fColumns.size() ? fColumns[size_t(inColumn) - 1].fField : 0;
}

VError VCollection_ArraySources::CheckResult(int inResult, int32_t inColumn) const
{
    if (inResult == kCV_OK)
        return VE_OK;
    if (inResult == kCV_NoMemory)
        return vThrowError(VE_MEMORY_FULL);
    // The error names the column by its attribute path or, when that is empty, by its field's
    // name. A record number column has neither, so the name stays empty.
    if (inResult == kCV_BadKind) {
        VString name = GetColumnAttributeRef(inColumn);
        if (name.IsEmpty()) {
            if (CDB8ZField* field = GetColumnRef(inColumn))
                name = field->GetName();
        }
        return vThrowError(LanguageErrorCode(kLangErr_ColumnKindMismatch), name);
    }
    return vThrowError(VE_UNKNOWN_ERROR);
}

// On success the caller owns the value in outValue and must delete it, as db_ArraysToSelection
// does through a unique_ptr.
VError VCollection_ArraySources::GetNthElement(int32_t inIndex, int32_t inColumn, VValueSingle** outValue)
{
    *outValue = nullptr;
    if (inColumn < 1 || size_t(inColumn) > fColumns.size() || fColumns[size_t(inColumn) - 1].fArray == nullptr)
        return CheckResult(kCV_NotFoundOrRange, inColumn);
    champvar_template<256> cell;
    bool ownsHandle = false;
    int result = GetArrayCVElem(fColumns[size_t(inColumn) - 1].fArray, inIndex, -1, &cell, &ownsHandle, false);
    const VValueSingle* value = nullptr;
    if (result == kCV_OK)
        result = CVToVValue(cell, &value);
    // The cell is released only after the conversion has read it, and only when GetArrayCVElem
    // reported that this call owns its storage.
    if (ownsHandle)
        effcv(&cell);
    // Success without a value becomes an error, so a caller that gets VE_OK can dereference
    // outValue without testing it.
    if (result == kCV_OK && value == nullptr)
        result = kCV_NoMemory;
    *outValue = const_cast<VValueSingle*>(value);
    return CheckResult(result, inColumn);
}

VError VCollection_ArraySources::SetNthElement(int32_t inIndex, int32_t inColumn, const VValueSingle& inValue)
{
    if (inColumn < 1 || size_t(inColumn) > fColumns.size() || fColumns[size_t(inColumn) - 1].fArray == nullptr)
        return CheckResult(kCV_NotFoundOrRange, inColumn);
    champvar_template<256> cell;
    // The cell is put in a defined, empty state first, because the failure path below passes it to
    // effcv even if the conversion never filled it.
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = CV_Undefined;
    int result = VValueToCV(inValue, &cell);
    if (result != kCV_OK) {
        // Nothing has been handed to the array yet, so the cell still belongs to this method.
        effcv(&cell);
        return CheckResult(result, inColumn);
    }
    // The cell's storage moves into the array whatever the result.
    result = SetArrayCVElem(fColumns[size_t(inColumn) - 1].fArray, inIndex, -1, &cell, fFlags | kCVSetHandOver);
    return CheckResult(result, inColumn);
}

VError VCollection_ArraySources::AddOneElement(int32_t inColumn, const VValueSingle& inValue)
{
    if (inColumn < 1 || size_t(inColumn) > fColumns.size() || fColumns[size_t(inColumn) - 1].fArray == nullptr)
        return CheckResult(kCV_NotFoundOrRange, inColumn);
    champvar_template<256>* array = fColumns[size_t(inColumn) - 1].fArray;
    // The count is taken before the resize and gives the new position: an array of 3 elements
    // grows to 4 and the value goes into element 4.
    int32_t count = cv_ArrayCount(*array);
    int result = ResizeArrayCV(array, array->fKind, 0, count + 1, false);
    if (result != kCV_OK)
        return CheckResult(result, inColumn);
    return SetNthElement(count + 1, inColumn, inValue);
}

VError VCollection_ArraySources::PutInto(VStream*) const
{
    return db8z_ThrowError(1091);
}

VError db_SelectionToArrays(const CDB8ZSelection* inSelection, CDB8ZBaseContext* inContext,
                            VCollection_ArraySources& ioColumns)
{
    if (inSelection == nullptr || inContext == nullptr)
        return vThrowError(VE_INVALID_PARAMETER);
    int32_t count = inSelection->CountRecords();
    // The arrays are sized before the table is looked up, so a later error leaves them at the new
    // size.
    VError err = ioColumns.SetCollectionSize(count);
    if (err != VE_OK)
        return err;
    CDB8ZTable* table = inContext->GetBase() != nullptr ? inContext->GetBase()->RetainTable(inSelection->GetTableNum())
                                                        : nullptr;
    VRefPtr<CDB8ZTable> held(table, false);
    if (!held)
        return db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    // The records are read in one snapshot, with the data file locked once;
    // each run of consecutive record numbers is read in one statement.
    CDB8ZReadScope scope(inContext);
    // The lambda captures nothing and gets its state through this struct. fRow carries on from run
    // to run: after a run of 3 records, the next record goes to row 4.
    struct Fill {
        VCollection_ArraySources& fColumns;
        int32_t fRow;
    } fill{ioColumns, 0};
    const auto store = [](void* ioState, CDB8ZRecord& inRecord) -> VError {
        auto& f = *static_cast<Fill*>(ioState);
        ++f.fRow;
        for (int32_t c = 1; c <= f.fColumns.GetNumberOfColumns(); ++c) {
            const int16_t field = f.fColumns.GetColumnField(c);
            VError err = VE_OK;
            if (field == 0) {
                err = f.fColumns.SetNthElement(f.fRow, c, VLong(inRecord.GetID()));
            } else {
                const VValueSingle* value = inRecord.GetFieldValue(field);
                if (value == nullptr)
                    return db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
                // A null field leaves the element empty.
                err = value->IsNull() ? VE_OK : f.fColumns.SetNthElement(f.fRow, c, *value);
            }
            if (err != VE_OK)
                return err;
        }
        return VE_OK;
    };
    for (int32_t i = 1; i <= count;) {
        const int32_t id = inSelection->GetRecordID(i);
        int32_t run = 1;
        // Only ascending neighbours form a run. Records 10, 11, 12, 40 give a run of 3 and then a
        // run of 1, while 12, 11, 10 give three runs of 1. The bound is tested before the next
        // record number is fetched.
        while (id >= 0 && i + run <= count && inSelection->GetRecordID(i + run) == id + run)
            ++run;
        if (id < 0) {
            // LoadRecord gives the error of a number that names no record.
            VRefPtr<CDB8ZRecord> record(held->LoadRecord(id, DB8Z_ReadOnly, inContext, err), false);
            if (!record)
                return err != VE_OK ? err : db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
            // Going through the same callback keeps fRow in step with the selection.
            err = store(&fill, *record);
        } else {
            err = held->ReadRecordRun(id, run, inContext, store, &fill);
        }
        if (err != VE_OK)
            return err;
        i += run;
    }
    return VE_OK;
}

VError db_ArraysToSelection(VCollection_ArraySources& inColumns, CDB8ZTable* inTable, CDB8ZBaseContext* inContext,
                            CDB8ZSelection* ioSelection)
{
    if (inTable == nullptr || inContext == nullptr || ioSelection == nullptr ||
        ioSelection->GetTableNum() != inTable->GetNum())
        return vThrowError(VE_INVALID_PARAMETER);
    int32_t count = inColumns.GetCollectionSize();
    // Every array must have as many elements: nothing is written otherwise.
    for (int32_t c = 1; c <= inColumns.GetNumberOfColumns(); ++c)
        if (inColumns.GetColumnSize(c) != count)
            return vThrowError(VE_INVALID_PARAMETER);
    // Taken once before the loop, because AddRecordID lengthens the selection. With 2 selected
    // records and 5 rows, rows 1 and 2 update those records and rows 3 to 5 create new ones.
    // Selected records beyond the last row are left alone.
    const int32_t existing = ioSelection->CountRecords();
    VError err = VE_OK;
    for (int32_t i = 1; i <= count; ++i) {
        VRefPtr<CDB8ZRecord> record(i <= existing
                                        ? inTable->LoadRecord(ioSelection->GetRecordID(i), DB8Z_Lock, inContext, err)
                                        : inTable->NewRecord(inContext, err),
                                    false);
        if (!record)
            return err != VE_OK ? err : db8z_ThrowError(DB8Z_ERR_RECORD_NOT_FOUND);
        // Tested before any field is set, so a record that came back read-only ends the transfer
        // unmodified.
        if (record->IsReadOnly())
            return db8z_ThrowError(DB8Z_ERR_RECORD_LOCKED);
        for (int32_t c = 1; c <= inColumns.GetNumberOfColumns(); ++c) {
            int16_t field = inColumns.GetColumnField(c);
            if (field == 0)
                continue;   // record numbers are not written
            VValueSingle* value = nullptr;
            err = inColumns.GetNthElement(i, c, &value);
            // Ownership is taken before err is tested, so the value is freed on every way out.
            std::unique_ptr<VValueSingle> owned(value);
            if (err == VE_OK)
                err = record->SetFieldValue(field, *owned);
            if (err != VE_OK)
                return err;
        }
        // Each row is saved before the next is read. An error in a later row returns at once, and
        // this function does not undo the rows already saved.
        err = record->Save();
        if (err != VE_OK)
            return err;
        // A new record joins the selection only after its save succeeded, so a failed row adds no
        // number.
        if (i > existing && !ioSelection->AddRecordID(record->GetID()))
            return vThrowError(VE_MEMORY_FULL);
    }
    return VE_OK;
}
