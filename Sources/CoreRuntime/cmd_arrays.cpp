// The array commands: declaring an array of a kind and size (also two-
// dimensional), its size, inserting and deleting elements, appending a
// value, copying, finding (first position, count, in a sorted array) and
// sorting one array or several arrays together. Element storage, searching
// and sorting are the value library's; these handlers bind the parameters
// and report its failures as numbered language errors.
#include <cstring>
#include <vector>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "values/context/V8ZPointer.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "values/tokens/TokenFormat.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/ArraySort.h"
#include "values/calling/VCommandParams.h"
#include "values/calling/VHandedParams.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

namespace ovak {

namespace coreruntime {

namespace {

using Cell = champvar_template<256>;

constexpr int16_t arr_kMsgChange = 62;
constexpr int16_t arr_kMsgSort = 68;
constexpr int arr_kErrNotAnArray = 52;
constexpr int arr_kErrSizesDiffer = 74;
constexpr int arr_kErrNotOneDimension = 76;
constexpr int arr_kErrBadCriterion = 78;
constexpr int arr_kMaxSortArrays = 128;

void arr_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

bool arr_Failed(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* c = VDBLanguageContext_interpreted::From(runtime8zLink::LanguageContextOf(inLink));
    return c != nullptr && c->GetError() != 0;
}

// The sort-order operator at parameter n: 5 for `>`, 4 for `<`, -1 when the
// parameter is no operator (the evaluator passes an operator as a reference
// slot holding the operator token).
int arr_OrderOperator(runtime8zLink* inLink, int inNumber)
{
    if (inNumber < 1 || inNumber > inLink->fParameterCount || inLink->fParameters[inNumber - 1] == nullptr)
        return -1;
    const Cell* cell = inLink->fParameters[inNumber - 1];
    if (cell->fSpare == kParamMode_Reference && cell->fKind == operation)
        return cell->fPayload[0];
    return -1;
}

bool arr_IsOperator(runtime8zLink* inLink, int inNumber) { return arr_OrderOperator(inLink, inNumber) != -1; }

// The array kind and string length a declaration command gives. Texts are
// always in Unicode form.
bool arr_DeclaredKind(int32_t inCommand, uint8_t& outKind)
{
    switch (inCommand) {
        case kCmd_DeclareStringArray:
            outKind = CV_StrUnicodeArray;
            return true;
        case kCmd_DeclareRealArray:
            outKind = CV_RealArray;
            return true;
        case kCmd_DeclareIntegerArray:
            outKind = CV_ShortArray;
            return true;
        case kCmd_DeclareLongintArray:
            outKind = CV_LongArray;
            return true;
        case kCmd_DeclareTextArray:
            outKind = CV_StrUnicodeArray;
            return true;
        case kCmd_DeclareBooleanArray:
            outKind = CV_BoolArray;
            return true;
        case kCmd_DeclareDateArray:
            outKind = CV_DateArray;
            return true;
        case kCmd_DeclarePictureArray:
            outKind = CV_PictArray;
            return true;
        case kCmd_DeclarePointerArray:
            outKind = CV_PointerArray;
            return true;
        case kCmd_DeclareObjectArray:
            outKind = CV_ObjectArray;
            return true;
        case kCmd_DeclareBlobArray:
            outKind = CV_BlobArray;
            return true;
        case kCmd_DeclareTimeArray:
            outKind = CV_TimeArray;
            return true;
        default: return false;
    }
}

// A data source on parameter n (writable unless read-only is allowed), or null.
VRefPtr<VDataSource> arr_Source(runtime8zLink* inLink, int inNumber, bool inReadOnly)
{
    VRefPtr<VDataSource> ds;
    ds.Adopt(CreateDataSource(inLink, inNumber, inReadOnly));
    return ds;
}

// The kind (and fixed string length) of the value bound to a data source,
// read without copying it.
uint8_t arr_BoundKind(VDataSource* inSource, short& outLength, char*** outStorage = nullptr)
{
    outLength = 0;
    Cell shallow;
    arr_Undefined(shallow);
    if (inSource->GetValue(shallow) != kDS_OK)
        return CV_Undefined;
    // The storage of a one-dimensional array, to be compared only.
    if (outStorage != nullptr && IsArrayKind(shallow.fKind) && shallow.fKind != CV_Array2D)
        *outStorage = cv_ArrayHandle(shallow);
    return GetCVKind(shallow, &outLength);
}

// Stores an owned cell into the data source, which takes it over.
EDataSourceError arr_StoreOwned(VDataSource* inTarget, Cell& ioCell)
{
    return inTarget->SetValue(ioCell, kDSOpt_HandOver);
}

// The array variable that the call handed as parameter n when it holds a
// one-dimensional array: its entry, whose cell the command changes where it
// lies (then VVariableEntry::MarkChanged, as the store back of a data source
// records it). Null for any other parameter: the general path then runs.
VVariableEntry* arr_HandedArray(runtime8zLink* inLink, int inNumber)
{
    VVariableEntry* e = GetHandedEntry(inLink, inNumber);
    if (e == nullptr || !IsArrayKind(e->fValue.fKind) || e->fValue.fKind == CV_Array2D)
        return nullptr;
    return e;
}

// The value of the variable that the call handed as parameter n, read in
// its own cell: the shallow value a data source on it gives, without the
// source. Null for any other parameter: the general path then runs.
const Cell* arr_HandedValue(runtime8zLink* inLink, int inNumber)
{
    const VVariableEntry* e = GetHandedEntry(inLink, inNumber);
    return e != nullptr ? &e->fValue : nullptr;
}

// A two-dimensional array of inRows rows (plus the row 0 that every array
// has), each an array of inColumns elements of the kind.
int arr_New2D(Cell& outCell, uint8_t inKind, int16_t inLength, int32_t inRows, int32_t inColumns)
{
    arr_Undefined(outCell);
    if (inRows > INT32_MAX / kCVRowSize - 1)
        return kCV_NoMemory;
    char** rows = nouvhandle((inRows + 1) * kCVRowSize, 0);
    if (rows == nullptr)
        return kCV_NoMemory;
    for (int32_t i = 0; i <= inRows; ++i) {
        Cell row;
        arr_Undefined(row);
        const int err = NewArray(&row, inKind, inLength, i == 0 ? 0 : inColumns);
        if (err != kCV_OK) {
            for (int32_t j = 0; j < i; ++j) {
                Cell done;
                arr_Undefined(done);
                std::memcpy(&done, reinterpret_cast<uint8_t*>(*rows) + size_t(j) * kCVRowSize, kCVRowSize);
                DisposeCV(&done);
            }
            effhandle(rows);
            return err;
        }
        std::memcpy(reinterpret_cast<uint8_t*>(*rows) + size_t(i) * kCVRowSize, &row, kCVRowSize);
    }
    outCell.fKind = CV_Array2D;
    cv_SetArrayCount(outCell, inRows);
    cv_SetArrayHandle(outCell, rows);
    cv_Set<int16_t>(outCell, kCVOffArrayCurrent, 0);
    return kCV_OK;
}

void do_genarray(runtime8zLink* inLink)
{
    uint8_t kind = CV_Undefined;
    if (!arr_DeclaredKind(inLink->fCommandNumber, kind))
        return;
    int first = 1;
    int16_t length = 0;
    if (inLink->fCommandNumber == kCmd_DeclareStringArray) {
        length = int16_t(GetLongParam(inLink, 1));
        first = 2;
    }
    const int32_t size = GetLongParam(inLink, first + 1);
    const bool twoD = inLink->fParameterCount >= first + 2;
    const int32_t size2 = twoD ? GetLongParam(inLink, first + 2) : 0;
    if (arr_Failed(inLink))
        return;
    VRefPtr<VDataSource> ds = arr_Source(inLink, first, false);
    if (ds == nullptr) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined, false, arr_kMsgChange);
        return;
    }
    EDataSourceError err = kDS_OK;
    if (twoD) {
        // Two dimensions: fresh rows of the kind, each of the second size.
        Cell cell;
        err = arr_New2D(cell, kind, length, size < 0 ? 0 : size, size2 < 0 ? 0 : size2);
        if (err == kDS_OK)
            err = arr_StoreOwned(ds.Get(), cell);
    } else {
        // An array of the same kind keeps its elements, resized in place;
        // any other value is replaced by a new array.
        short currentLength = 0;
        char** storage = nullptr;
        const uint8_t currentKind = arr_BoundKind(ds.Get(), currentLength, &storage);
        const bool sameKind = currentKind == kind && (kind != CV_StrFixArray || currentLength == length);
        // A published method declaring an array its SOAP client sent: the
        // declaration keeps the client's elements (once; see
        // VDBLanguageContext::TakeReceivedArray).
        VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
        if (sameKind && storage != nullptr && context != nullptr && context->TakeReceivedArray(storage))
            return;
        if (sameKind) {
            VDataSource_array array(ds.Get());
            err = array.ResizeForKind(size < 0 ? 0 : size, CV_Undefined, 0, false);
            const EDataSourceError flushed = array.Flush();
            if (err == kDS_OK)
                err = flushed;
        } else {
            Cell cell;
            arr_Undefined(cell);
            err = NewArray(&cell, kind, length, size < 0 ? 0 : size);
            if (err == kDS_OK)
                err = arr_StoreOwned(ds.Get(), cell);
            else
                DisposeCV(&cell);
        }
    }
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, arr_kMsgChange);
}

void do_arraysize(runtime8zLink* inLink)
{
    if (const VVariableEntry* e = GetHandedEntry(inLink, 1); e != nullptr && IsArrayKind(e->fValue.fKind)) {
        returnLong(inLink, cv_ArrayCount(e->fValue));
        return;
    }
    VRefPtr<VDataSource> ds = arr_Source(inLink, 1, true);
    int16_t length = 0;
    if (ds == nullptr || !IsArrayKind(ds->GetValueKind(length))) {
        zsyntax(arr_kErrNotAnArray, inLink);
        return;
    }
    Cell array;
    arr_Undefined(array);
    returnLong(inLink, ds->GetValue(array) == kDS_OK && IsArrayKind(array.fKind) ? cv_ArrayCount(array) : 0);
}

void do_insdelrows(runtime8zLink* inLink)
{
    const int32_t position = GetLongParam(inLink, 2);
    int32_t count = 1;
    (void)GetLongOptParam(inLink, 3, count);
    if (arr_Failed(inLink))
        return;
    if (VVariableEntry* e = arr_HandedArray(inLink, 1)) {
        const EDataSourceError err = inLink->fCommandNumber == kCmd_InsertArrayElements
                                         ? InsertArrayElems(&e->fValue, position, count)
                                         : DeleteArrayElems(&e->fValue, position, count);
        e->MarkChanged();
        (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, arr_kMsgChange);
        return;
    }
    VRefPtr<VDataSource> ds = arr_Source(inLink, 1, false);
    if (ds == nullptr) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined, false, arr_kMsgChange);
        return;
    }
    VDataSource_array array(ds.Get());
    int16_t kindLength = 0;
    EDataSourceError err = kDS_WrongKind;
    if (array._LoadArray() && array.GetValueKind(kindLength) != CV_Array2D)
        err = inLink->fCommandNumber == kCmd_InsertArrayElements ? array.InsertElements(position, count)
                                                                 : array.DeleteElements(position, count);
    const EDataSourceError flushed = array.Flush();
    if (err == kDS_OK)
        err = flushed;
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, arr_kMsgChange);
}

void do_AppendToArray(runtime8zLink* inLink)
{
    if (VVariableEntry* e = arr_HandedArray(inLink, 1)) {
        // Appended in the variable's own cell (the storage grows by half
        // again when full): no source, no look-up, no store back. A value
        // parameter is read in the caller's cell, which the append only
        // copies from; a reference is read through its source.
        const Cell* given = inLink->fParameterCount >= 2 ? inLink->fParameters[1] : nullptr;
        Cell value;
        const bool copied = given == nullptr || given->fSpare == kParamMode_Reference;
        if (copied) {
            GetParamCV(inLink, 2, value);
            given = &value;
        }
        const EDataSourceError err = AddCVToArray(&e->fValue, *given);
        e->MarkChanged();
        if (copied)
            DisposeCV(&value);
        if (err != kDS_OK)
            (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, arr_kMsgChange);
        return;
    }
    Cell value;
    GetParamCV(inLink, 2, value);
    VRefPtr<VDataSource> ds = arr_Source(inLink, 1, false);
    EDataSourceError err = kDS_NoTarget;
    if (ds != nullptr) {
        short currentLength = 0;
        const uint8_t currentKind = arr_BoundKind(ds.Get(), currentLength);
        if (currentKind == CV_Undefined) {
            // An undefined variable becomes an array of the value's kind.
            unsigned char kind = value.fKind;
            short length = 0;
            (void)GetCVKind(value, &length);
            Cell array;
            arr_Undefined(array);
            err = GuessBestArrayKind(kind, length) ? NewArray(&array, kind, length, 0) : kDS_NoTarget;
            if (err == kDS_OK)
                err = AddCVToArray(&array, value);
            if (err == kDS_OK)
                err = arr_StoreOwned(ds.Get(), array);
            else
                DisposeCV(&array);
        } else if (!IsArrayKind(currentKind) || currentKind == CV_Array2D) {
            err = kDS_WrongKind;
        } else {
            // Appended in the bound array's own storage: no copy of the array.
            VDataSource_array array(ds.Get());
            err = array.AddValue(value);
            const EDataSourceError flushed = array.Flush();
            if (err == kDS_OK)
                err = flushed;
        }
    }
    DisposeCV(&value);
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, arr_kMsgChange);
}

void do_copyarray(runtime8zLink* inLink)
{
    VRefPtr<VDataSource> source = arr_Source(inLink, 1, true);
    VRefPtr<VDataSource> target = arr_Source(inLink, 2, false);
    if (source == nullptr || target == nullptr) {
        (void)ReportDataSourceError(inLink->fBlock, kDS_NoTarget, CV_Undefined, false, arr_kMsgChange);
        return;
    }
    Cell value;
    arr_Undefined(value);
    EDataSourceError err = source->GetValue(value);
    if (err == kDS_OK) {
        Cell copy;
        arr_Undefined(copy);
        if (!copycv(&value, &copy)) {
            DisposeCV(&copy);
            procerr7(inLink->fBlock, arr_kMsgSort, -108);
            return;
        }
        err = target->SetValue(copy, kDSOpt_HandOver);
    }
    if (err == kDS_NoMemory) {
        procerr7(inLink->fBlock, arr_kMsgSort, -108);
        return;
    }
    (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined, false, arr_kMsgChange);
}

void do_findinarray(runtime8zLink* inLink)
{
    const bool counting = inLink->fCommandNumber == kCmd_CountInArray;
    Cell value;
    GetParamCV(inLink, 2, value);
    int32_t start = 1;
    (void)GetLongOptParam(inLink, 3, start);
    int32_t found = -1;
    int32_t matches = 0;
    EDataSourceError err = kDS_OK;
    if (start >= 0) {
        VRefPtr<VDataSource> ds;
        Cell array;
        arr_Undefined(array);
        const Cell* searched = arr_HandedValue(inLink, 1);
        if (searched == nullptr) {
            ds = arr_Source(inLink, 1, true);
            err = ds == nullptr ? kDS_NoTarget : ds->GetValue(array);
            searched = &array;
        }
        if (err == kDS_OK && (!IsArrayKind(searched->fKind) || searched->fKind == CV_Array2D))
            err = kDS_WrongKind;
        if (err == kDS_OK)
            err = FindCVInArray(*searched, value, start, &found, counting ? &matches : nullptr,
                                runtime8zLink::LanguageContextOf(inLink), false, true, nullptr);
        if (err != kDS_OK) {
            found = -1;
            matches = 0;
        }
    }
    DisposeCV(&value);
    if (err != kDS_OK)
        (void)ReportDataSourceError(inLink->fBlock, err == kDS_NoTarget ? kDS_NoTarget : kDS_WrongKind,
                                    CV_Undefined);
    returnLong(inLink, counting ? matches : found);
}

void do_FindInSortedArray(runtime8zLink* inLink)
{
    Cell value;
    GetParamCV(inLink, 2, value);
    const int order = arr_OrderOperator(inLink, 3);
    const bool sorted = order == stsup || order == stinf;
    const bool wantLast = inLink->fParameterCount >= 5;
    VRefPtr<VDataSource> ds;
    Cell array;
    arr_Undefined(array);
    EDataSourceError err = kDS_OK;
    const Cell* searched = arr_HandedValue(inLink, 1);
    if (searched == nullptr) {
        ds = arr_Source(inLink, 1, true);
        err = ds == nullptr ? kDS_NoTarget : ds->GetValue(array);
        searched = &array;
    }
    if (err == kDS_OK && (!IsArrayKind(searched->fKind) || searched->fKind == CV_Array2D))
        err = kDS_WrongKind;
    int32_t position = -1;
    int32_t matches = 0;
    bool found = false;
    if (err == kDS_OK)
        err = FindCVInArray(*searched, value, 1, &position, wantLast ? &matches : nullptr,
                            runtime8zLink::LanguageContextOf(inLink), sorted, order != stinf, &found);
    DisposeCV(&value);
    if (err != kDS_OK) {
        (void)ReportDataSourceError(inLink->fBlock, err, CV_Undefined);
        returnBool(inLink, false);
        return;
    }
    if (!sorted)
        found = position > 0;
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, position);
    if (wantLast)
        SetLongParam(inLink, 5, found && matches > 0 ? position + matches - 1 : position);
    returnBool(inLink, found);
}

// The arrays of one sort: their data sources and shallow cells, and the keys.
struct arr_SortGroup {
    std::vector<VRefPtr<VDataSource>> fSources;
    std::vector<Cell> fCells;
    sortarraysLink fLink;

    // Adds parameter n when it is a one-dimensional array; its kind otherwise.
    uint8_t Add(runtime8zLink* inLink, int inNumber)
    {
        VRefPtr<VDataSource> ds = arr_Source(inLink, inNumber, false);
        if (ds == nullptr)
            return CV_Undefined;
        return AddSource(ds);
    }
    uint8_t AddSource(const VRefPtr<VDataSource>& inSource)
    {
        Cell cell;
        arr_Undefined(cell);
        if (inSource->GetValue(cell) != kDS_OK)
            return CV_Undefined;
        if (IsArrayKind(cell.fKind) && cell.fKind != CV_Array2D) {
            fSources.push_back(inSource);
            fCells.push_back(cell);
        }
        return cell.fKind;
    }
    // Sorts in place; the sort's error (0 on success).
    int Sort(const VIntlMgr* inCollator)
    {
        const int err = SortArrayCells(fLink, fCells.data(), int32_t(fCells.size()), inCollator);
        for (auto& ds : fSources)
            ds->TouchStamp();
        return err;
    }
};

void do_sortarrays(runtime8zLink* inLink)
{
    arr_SortGroup group;
    const uint8_t firstKind = group.Add(inLink, 1);
    if (group.fCells.empty()) {
        (void)firstKind;
        zsyntax(arr_kErrNotAnArray, inLink);
        return;
    }
    bool ascending = true;
    for (int i = 2; i <= inLink->fParameterCount; ++i) {
        const int op = arr_OrderOperator(inLink, i);
        if (op == stsup || op == stinf) {
            ascending = op == stsup;
            continue;
        }
        if (int(group.fCells.size()) >= arr_kMaxSortArrays) {
            zsyntax(arr_kErrNotAnArray, inLink);
            break;
        }
        const size_t before = group.fCells.size();
        (void)group.Add(inLink, i);
        if (group.fCells.size() == before)
            zsyntax(arr_kErrNotAnArray, inLink);
        if (arr_Failed(inLink))
            return;
    }
    if (arr_Failed(inLink))
        return;
    group.fLink.fNbKeys = 1;
    group.fLink.fKeys[0] = {0, ascending};
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const int err = group.Sort(context != nullptr ? context->GetCollator() : nullptr);
    if (err != 0)
        procerr7(inLink->fBlock, arr_kMsgSort, int16_t(err));
}

void do_multisortarrays(runtime8zLink* inLink)
{
    arr_SortGroup group;
    int keys = 0;
    auto addKey = [&](int inArray, bool inAscending) -> bool {
        if (keys >= kSortArraysMaxKeys)
            return false;
        group.fLink.fKeys[keys++] = {inArray, inAscending};
        return true;
    };
    VDBLanguageContext* context = runtime8zLink::LanguageContextOf(inLink);
    const uint8_t firstKind = GetParamKind(inLink, 1);
    if (firstKind == CV_PointerArray || firstKind == CV_LegacyPtrArray) {
        // Pointer array and longint array of criteria.
        VRefPtr<VDataSource> pointers = arr_Source(inLink, 1, true);
        VRefPtr<VDataSource> criteria = arr_Source(inLink, 2, true);
        Cell criteriaCell;
        arr_Undefined(criteriaCell);
        if (criteria == nullptr || criteria->GetValue(criteriaCell) != kDS_OK ||
            !CompatibleKindForArray(criteriaCell, CV_Long)) {
            zsyntax(arr_kErrNotAnArray, inLink);
            return;
        }
        VDataSource_array pointerArray(pointers.Get());
        VDataSource_array criteriaArray(criteria.Get());
        const int32_t count = pointerArray.GetCount();
        if (count != criteriaArray.GetCount()) {
            zsyntax(arr_kErrSizesDiffer, inLink);
            return;
        }
        int32_t size = -1;
        for (int32_t i = 1; i <= count; ++i) {
            int32_t criterion = 0;
            (void)criteriaArray.GetLong(i, criterion);
            if (criterion != 1 && criterion != -1 && criterion != 0) {
                zsyntax(arr_kErrBadCriterion, inLink);
                return;
            }
            VRefPtr<V8ZPointer> pointer;
            (void)pointerArray.GetPointer(i, pointer);
            VRefPtr<VDataSource> target;
            if (pointer != nullptr)
                target.Adopt(new (std::nothrow) VDataSource_variable(context, pointer.Get(), 0));
            const size_t before = group.fCells.size();
            if (target != nullptr)
                (void)group.AddSource(target);
            if (group.fCells.size() == before) {
                zsyntax(arr_kErrNotOneDimension, inLink);
                return;
            }
            if (size == -1)
                size = cv_ArrayCount(group.fCells.back());
            else if (cv_ArrayCount(group.fCells.back()) != size) {
                zsyntax(arr_kErrSizesDiffer, inLink);
                return;
            }
            if (criterion != 0 && !addKey(int(group.fCells.size()) - 1, criterion == 1)) {
                zsyntax(arr_kErrBadCriterion, inLink);
                return;
            }
        }
    } else {
        int32_t size = -1;
        for (int i = 1; i <= inLink->fParameterCount; ++i) {
            const int op = arr_OrderOperator(inLink, i);
            if (op != -1) {
                if ((op != stsup && op != stinf) || group.fCells.empty() || (i > 1 && arr_IsOperator(inLink, i - 1))) {
                    zsyntax(arr_kErrBadCriterion, inLink);
                    return;
                }
                if (!addKey(int(group.fCells.size()) - 1, op == stsup)) {
                    zsyntax(arr_kErrBadCriterion, inLink);
                    return;
                }
                continue;
            }
            const size_t before = group.fCells.size();
            (void)group.Add(inLink, i);
            if (group.fCells.size() == before) {
                zsyntax(arr_kErrNotOneDimension, inLink);
                return;
            }
            const int32_t n = cv_ArrayCount(group.fCells.back());
            if (size != -1 && n != size) {
                zsyntax(arr_kErrSizesDiffer, inLink);
                return;
            }
            size = n;
        }
    }
    if (keys == 0) {
        zsyntax(arr_kErrBadCriterion, inLink);
        return;
    }
    group.fLink.fNbKeys = keys;
    const int err = group.Sort(context != nullptr ? context->GetCollator() : nullptr);
    if (err != 0)
        procerr7(inLink->fBlock, arr_kMsgSort, int16_t(err));
}

}  // namespace

void InstallCommands_arrays()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_DeclareStringArray, &do_genarray},
        {kCmd_DeclareRealArray, &do_genarray},
        {kCmd_DeclareIntegerArray, &do_genarray},
        {kCmd_DeclareLongintArray, &do_genarray},
        {kCmd_DeclareTextArray, &do_genarray},
        {kCmd_DeclareBooleanArray, &do_genarray},
        {kCmd_DeclareDateArray, &do_genarray},
        {kCmd_DeclarePictureArray, &do_genarray},
        {kCmd_DeclarePointerArray, &do_genarray},
        {kCmd_DeclareObjectArray, &do_genarray},
        {kCmd_DeclareBlobArray, &do_genarray},
        {kCmd_DeclareTimeArray, &do_genarray},
        {kCmd_ArrayLength, &do_arraysize},
        {kCmd_InsertArrayElements, &do_insdelrows},
        {kCmd_DeleteArrayElements, &do_insdelrows},
        {kCmd_AppendToArray, &do_AppendToArray},
        {kCmd_CopyArray, &do_copyarray},
        {kCmd_FindInArray, &do_findinarray},
        {kCmd_CountInArray, &do_findinarray},
        {kCmd_FindInSortedArray, &do_FindInSortedArray},
        {kCmd_SortArrays, &do_sortarrays},
        {kCmd_SortArraysOnKeys, &do_multisortarrays},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
