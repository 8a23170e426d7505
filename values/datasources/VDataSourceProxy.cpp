// The proxy accessors of arrays and BLOBs: a shallow copy of the bound
// value is loaded once, elements and bytes are changed in the storage it
// shares with the bound value, and restructuring (count, kind, a new
// handle) is written back with one hand-over write at the next flush.
#include "values/datasources/VDataSourceProxy.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "values/context/V8ZPointer.h"
#include "values/context/VarDef.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/ArraySort.h"
#include "values/CellBytes.h"
#include "values/Conversions.h"
#include "values/datasources/VDataSources.h"
#include "values/detail/CellSlots.h"

namespace {

using Cell = champvar_template<256>;

// Zeroes the cell without freeing what it referred to. Callers must first have handed the storage
// over, moved it out or known that it belongs to another holder. The zeroed payload means that no
// old handle can be read from the cell afterwards.
void dsp_Undefined(Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

// A failed element operation: an index error stays, everything else is a kind error.
EDataSourceError dsp_Fail(EDataSourceError inError)
{
    // Callers reach this from the branch for kinds they do not handle, where the index check may
    // well have given kDS_OK. Reading a number from a text array at a good index therefore ends
    // here with kDS_OK and becomes kDS_WrongKind, so success is not reported for a read that did
    // not happen.
    return inError == kDS_OutOfRange ? kDS_OutOfRange : kDS_WrongKind;
}

// Truncation toward zero that never overflows (out of range gives the minimum).
int64_t dsp_Trunc64(double inValue)
{
    // 2.9 gives 2 and -2.9 gives -2.
    double t = std::trunc(inValue);
    // The test is written as a negation so that NaN, for which both comparisons are false, also
    // takes the minimum. The upper bound is strict because 2^63 is a double that no int64_t can
    // hold.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return int64_t(t);
}
// Keeps the low 32 bits, passing through unsigned types so that the narrowing is plain bit
// selection: 4294967301, which is 2^32 + 5, gives 5.
int32_t dsp_Low32(int64_t inValue) { return int32_t(uint32_t(uint64_t(inValue))); }
// Keeps the low 16 bits and reads them as signed: 70000 gives 4464 and 40000 gives -25536.
int16_t dsp_Low16(int64_t inValue) { return int16_t(uint16_t(uint64_t(inValue))); }

// T must be the type that the array's kind stores in its slots. The callers choose it from the
// kind that LoadAndCheckIndex returned, and a wrong choice would read across neighbouring
// elements.
template <class T>
T dsp_Load(const uint8_t* inSlot)
{
    return cvdetail::LoadAt<T>(inSlot);
}
template <class T>
void dsp_Store(uint8_t* inSlot, T inValue)
{
    cvdetail::StoreAt<T>(inSlot, inValue);
}

// GetCVKind may fill in a length for other kinds as well; it is passed on for these two only, and
// is 0 for the rest.
int16_t dsp_StringLength(const Cell& inCell)
{
    short length = 0;
    uint8_t kind = GetCVKind(inCell, &length);
    return (kind == CV_StrVar || kind == CV_StrFixArray) ? length : 0;
}

char** dsp_BlobHandle(const Cell& inCell) { return cv_Get<char**>(inCell, kCVOffBlobHandle); }
// The size comes from the handle itself and not from the size kept in the cell, so it is right
// even after the handle was resized and the cell's number not yet updated. A null handle counts as
// 0 bytes.
int32_t dsp_BlobSize(const Cell& inCell)
{
    char** h = dsp_BlobHandle(inCell);
    return h != nullptr ? GetHandleSize(h) : 0;
}

}  // namespace

// ---------------------------------------------------------------- proxy

VDataSource_proxy::VDataSource_proxy(VDBLanguageContext* inContext, const vardef& inDef)
    : fTarget(new (std::nothrow) VDataSource_variable(inContext, inDef, kDSOpt_Convert))
{
    // Nothing is read yet: the first access loads the value. If the allocation of the target
    // failed, fTarget is null and that first load answers kDS_NoTarget.
    dsp_Undefined(fValue);
}

VDataSource_proxy::VDataSource_proxy(VDBLanguageContext* inContext, uint8_t inScope,
                                     const unsigned char* inPascalName)
    : fTarget(new (std::nothrow) VDataSource_variable(inContext, inScope, inPascalName, kDSOpt_Convert))
{
    dsp_Undefined(fValue);
}

VDataSource_proxy::VDataSource_proxy(VDBLanguageContext* inContext, uint8_t inScope, const ovak::VString& inName)
    : fTarget(new (std::nothrow) VDataSource_variable(inContext, inScope, inName, kDSOpt_Convert))
{
    dsp_Undefined(fValue);
}

// Takes a count of its own on the target, which the destructor releases; the caller keeps the
// count it had.
VDataSource_proxy::VDataSource_proxy(VDataSource* inTarget) : fTarget(ovak::RetainRefCountable(inTarget))
{
    dsp_Undefined(fValue);
}

// The copy shares the target but not the loaded value, so changes still pending in inOther are not
// seen through the copy until inOther is flushed. When inOther owns its value, the shared target
// is a view of inOther's own cell, and inOther must then outlive the copy.
VDataSource_proxy::VDataSource_proxy(const VDataSource_proxy& inOther)
    : ovak::VObject(), fTarget(ovak::RetainRefCountable(inOther.fTarget))
{
    dsp_Undefined(fValue);
}

// A proxy bound to nothing outside: it builds an empty value of the asked kind and keeps it in its
// own cell. Being marked as loaded from the start, it does not read from a target, and being
// marked as owner, it makes Flush a no-op and the destructor free the value.
VDataSource_proxy::VDataSource_proxy(uint8_t inKind, int16_t inStringLength)
{
    dsp_Undefined(fValue);
    BuildEmptyCV(inKind, inStringLength, &fValue);
    fLoaded = true;
    fOwnsValue = true;
    // The target is a view of this object's own cell, so the object must stay at its address for
    // as long as the target is used.
    fTarget = new (std::nothrow) VDataSource_value(&fValue, false, kDSOpt_Convert);
}

// The order matters: pending changes are flushed while the target is still held, then the target
// is released, then the cell is freed if it is ours. The result of the flush is dropped here, so a
// caller that needs to know whether the write succeeded must call Flush itself before.
VDataSource_proxy::~VDataSource_proxy()
{
    (void)Flush();
    if (fTarget != nullptr)
        fTarget->Release();
    // A copy loaded from a live target is not freed, because its storage is that of the bound
    // value. It is freed when the proxy owns it, or when there is no target that could own it.
    if (fOwnsValue || (fTarget == nullptr && fLoaded))
        effcv(&fValue);
}

// Drops the copy without freeing it, as its storage is the bound value's or has just been handed
// over. A value built here and not yet written must be freed first, which is what Abandon does
// when told so.
void VDataSource_proxy::ForgetValue()
{
    dsp_Undefined(fValue);
    fLoaded = false;
}

EDataSourceError VDataSource_proxy::_Load()
{
    if (fTarget == nullptr)
        return kDS_NoTarget;
    EDataSourceError err = fTarget->GetValue(fValue);
    fLoaded = err == kDS_OK;
    // Whatever a failed read left in the cell is wiped, so code that looks at fKind after a
    // failure sees an undefined value and not half a copy.
    if (!fLoaded)
        dsp_Undefined(fValue);
    return err;
}

// A failed load leaves fLoaded false, so the next call tries the target again.
bool VDataSource_proxy::EnsureLoaded() { return fLoaded || _Load() == kDS_OK; }

// Sends pending changes to the target, in one of two ways. Restructuring hands the whole cell
// over; changes made in place are already in the shared storage and need only the stamp. In both
// cases the copy is then forgotten and the next access loads afresh. With nothing pending the
// loaded copy is kept, so repeated calls cost nothing.
EDataSourceError VDataSource_proxy::Flush()
{
    // An owned cell is the value itself: there is nowhere to write it, and forgetting it would
    // lose it.
    if (fOwnsValue)
        return kDS_OK;
    EDataSourceError result = kDS_OK;
    if (fNeedsWriteBack) {
        // Both flags are cleared before the write and the cell is forgotten after it, even when
        // the write fails. The same storage is thus not handed over twice, and the error is
        // reported by this call alone.
        fNeedsWriteBack = false;
        fChangedInPlace = false;
        if (fTarget == nullptr) {
            // Nothing was loaded from anybody: what the cell holds is ours.
            effcv(&fValue);
            result = kDS_NoTarget;
        } else {
            // The hand-over flag gives the cell's storage to the target, so it must not be freed
            // here. The touch flag covers changes made in place before the restructuring, which is
            // why no separate TouchStamp is needed on this path.
            result = fTarget->SetValue(fValue, kDSOpt_Touch | kDSOpt_HandOver);
        }
    } else if (fChangedInPlace) {
        fChangedInPlace = false;
        if (fTarget != nullptr)
            fTarget->TouchStamp();
    } else {
        return kDS_OK;
    }
    ForgetValue();
    return result;
}

// A loaded copy answers first, since it may already have a kind that the target does not know yet,
// as after Redefine and before the flush. Without a copy the target is asked directly, which
// avoids loading the value just for its kind.
uint8_t VDataSource_proxy::GetValueKind(int16_t& outLength)
{
    outLength = 0;
    if (fLoaded) {
        outLength = dsp_StringLength(fValue);
        return fValue.fKind;
    }
    if (fTarget != nullptr)
        return fTarget->GetValueKind(outLength);
    return CV_Undefined;
}

EDataSourceError VDataSource_proxy::GetValue(VDSCell& outValue)
{
    // Flushed first, so that the target's answer below includes the changes made through this
    // proxy.
    EDataSourceError err = Flush();
    if (fOwnsValue) {
        // The caller gets a shallow copy that shares its storage with fValue, and must not free
        // it.
        std::memcpy(&outValue, &fValue, sizeof outValue);
        return kDS_OK;
    }
    if (fTarget == nullptr) {
        dsp_Undefined(outValue);
        return kDS_NoTarget;
    }
    EDataSourceError read = fTarget->GetValue(outValue);
    // A failed read hides a failed flush. When the read succeeds, the flush error is returned
    // although outValue is filled.
    return read != kDS_OK ? read : err;
}

// Moves the owned value out: the caller receives the storage and has to free it. The proxy stays
// owner of a cell that is now undefined, so its destructor no longer touches what was given away.
// The cell still counts as loaded, so later accesses find an undefined value.
EDataSourceError VDataSource_proxy::ForgetOwnedValue(VDSCell& outValue)
{
    if (!fOwnsValue)
        return kDS_NotAllowed;
    std::memcpy(&outValue, &fValue, sizeof outValue);
    dsp_Undefined(fValue);
    return kDS_OK;
}

bool VDataSource_proxy::CanChangeKind() { return fTarget != nullptr && fTarget->CanChangeKind(); }

// ---------------------------------------------------------------- array

VDataSource_array* VDataSource_array::Clone() const { return new (std::nothrow) VDataSource_array(*this); }

bool VDataSource_array::_LoadArray() { return EnsureLoaded() && IsArrayKind(fValue.fKind); }

// The gate of the element accessors: it loads the array, checks the index and returns the array's
// kind for the caller's switch. On failure the returned kind is not an array kind (what the value
// is, or undefined for a bad index), so the switch falls into its default branch, where dsp_Fail
// chooses the error.
uint8_t VDataSource_array::LoadAndCheckIndex(int32_t inIndex, EDataSourceError& outError)
{
    if (!_LoadArray()) {
        outError = kDS_WrongKind;
        return fValue.fKind;
    }
    // Element 0 exists beside the counted ones: an array whose count is 3 accepts indexes 0 to 3.
    // The slot test adds that the storage really reaches the element, so callers can use SlotOf
    // without checking again.
    if (inIndex < 0 || inIndex > cv_ArrayCount(fValue) || !cvdetail::HasSlot(fValue, inIndex)) {
        outError = kDS_OutOfRange;
        return CV_Undefined;
    }
    outError = kDS_OK;
    return fValue.fKind;
}

// The address points into the array's movable storage. Fetch it again after anything that can
// resize the array, and call this only once the index has been checked.
uint8_t* VDataSource_array::SlotOf(int32_t inIndex) { return cvdetail::Slot(fValue, inIndex); }

// Read as a signed 16-bit number, the width that SetCurrentIndex stores. A value that is not an
// array gives 0.
int32_t VDataSource_array::GetCurrentIndex() { return _LoadArray() ? int16_t(GetArrayCurrentIndex(fValue)) : 0; }

void VDataSource_array::SetCurrentIndex(int32_t inIndex)
{
    if (!_LoadArray())
        return;
    // Keeps the low 16 bits of the index: 70000 is stored as 4464.
    SetArrayCurrentIndex(fValue, int16_t(uint16_t(uint32_t(inIndex))));
    // Marked for write-back although no element moves, so that the cell itself, and not just a new
    // stamp, reaches the target at the next flush.
    MarkWriteBack();
}

int32_t VDataSource_array::GetCount() { return _LoadArray() ? cv_ArrayCount(fValue) : 0; }

// Compares with the count only, without the test of the storage that LoadAndCheckIndex makes.
// Index 0 is valid in an array whose count is 0.
bool VDataSource_array::ValidIndex(int32_t inIndex)
{
    return _LoadArray() && inIndex >= 0 && inIndex <= cv_ArrayCount(fValue);
}

bool VDataSource_array::CompatibleKind(uint8_t inKind)
{
    return EnsureLoaded() && CompatibleKindForArray(fValue, inKind);
}

EDataSourceError VDataSource_array::DeleteElements(int32_t inPosition, int32_t inCount)
{
    if (!_LoadArray())
        return kDS_WrongKind;
    EDataSourceError err = DeleteArrayElems(&fValue, inPosition, inCount);
    // Marked whether or not the deletion succeeded, so that the target receives the cell as the
    // helper left it. InsertElements and the appends follow the same rule.
    MarkWriteBack();
    return err;
}

EDataSourceError VDataSource_array::InsertElements(int32_t inPosition, int32_t inCount)
{
    if (!_LoadArray())
        return kDS_WrongKind;
    EDataSourceError err = InsertArrayElems(&fValue, inPosition, inCount);
    MarkWriteBack();
    return err;
}

// Gives the array inCount elements, creating it or replacing it when that is allowed. An undefined
// value becomes a new array; a compatible array is resized, or rebuilt empty when inForce is set;
// anything else is replaced if the target may change kind, and refused otherwise. inKind may be an
// element kind or an array kind, and CV_Undefined means that the present kind is kept.
EDataSourceError VDataSource_array::ResizeForKind(int32_t inCount, uint8_t inKind, int16_t inLength, bool inForce)
{
    (void)EnsureLoaded();
    // From here on inKind is an element kind, which is what CompatibleKindForArray and the
    // newArray helper below are given.
    if (IsArrayKind(inKind))
        inKind = GuessBestArrayElementKind(inKind);
    if (inCount < 0)
        inCount = 0;
    EDataSourceError result = kDS_OK;
    int16_t definedLength = 0;
    // Turns the element kind into the array kind that holds it. GuessBestArrayKind works on the
    // two local copies, so the captured parameters keep their values.
    auto newArray = [&](uint8_t inElementKind, int16_t inElementLength) -> EDataSourceError {
        unsigned char kind = inElementKind;
        short length = inElementLength;
        if (!GuessBestArrayKind(kind, length))
            return kDS_WrongKind;
        return NewArray(&fValue, kind, length, inCount);
    };
    // A variable that is merely not set yet can take an array without asking CanChangeKind. One
    // defined as a Variant does not come this way: it goes through the last two branches, which do
    // ask.
    if (fValue.fKind == CV_Undefined &&
        (fTarget == nullptr || fTarget->GetDefinedKind(definedLength) != CV_Variant)) {
        result = newArray(inKind, inLength);
    } else if (IsArrayKind(fValue.fKind) && (inKind == CV_Undefined || CompatibleKindForArray(fValue, inKind))) {
        if (inForce) {
            // Kind and length are noted before the flush, which can forget the cell and leave it
            // undefined.
            const uint8_t kind = fValue.fKind;
            short length = 0;
            (void)GetCVKind(fValue, &length);
            (void)Flush();
            dsp_Undefined(fValue);
            result = NewArray(&fValue, kind, length, inCount);
        } else {
            // Only the difference is inserted or deleted, so the common elements keep their
            // values. From 3 to 5, two elements are inserted at position 4; from 5 to 3, two are
            // deleted from position 4.
            const int32_t size = cv_ArrayCount(fValue);
            if (size < inCount)
                result = InsertArrayElems(&fValue, size + 1, inCount - size);
            else if (size > inCount)
                result = DeleteArrayElems(&fValue, inCount + 1, size - inCount);
        }
    } else if (!CanChangeKind() || inKind == CV_Undefined) {
        result = kDS_WrongKind;
    } else {
        (void)Flush();
        dsp_Undefined(fValue);
        result = newArray(inKind, inLength);
    }
    MarkWriteBack();
    return result;
}

// Gives the array another kind, with no counted elements left. When kind and length are already
// the asked ones nothing happens, and the elements are kept.
EDataSourceError VDataSource_array::Redefine(uint8_t inKind, int16_t inLength)
{
    (void)EnsureLoaded();
    int16_t length = 0;
    const uint8_t kind = GetValueKind(length);
    if (SameCVKind(kind, length, inKind, inLength))
        return kDS_OK;
    EDataSourceError result = kDS_OK;
    int16_t definedLength = 0;
    const bool variant = fTarget != nullptr && fTarget->GetDefinedKind(definedLength) == CV_Variant;
    // CanChangeKind matters when there is a kind to lose or the target is a Variant. A value still
    // undefined and not a Variant is simply given its first array.
    if ((kind != CV_Undefined || variant) && !CanChangeKind()) {
        result = kDS_WrongKind;
    } else {
        if (kind != CV_Undefined || variant) {
            (void)Flush();
            dsp_Undefined(fValue);
        }
        // A count of 0 still leaves element 0 addressable.
        result = NewArray(&fValue, inKind, inLength, 0);
    }
    MarkWriteBack();
    return result;
}

// Like Redefine, but the kind compared is that of the rows, read from row 0, which stands for the
// others. A two-dimensional array whose rows already have this kind is left as it is, with its
// contents.
EDataSourceError VDataSource_array::Redefine2D(uint8_t inKind, int16_t inLength)
{
    (void)EnsureLoaded();
    EDataSourceError result = kDS_OK;
    if (fValue.fKind == CV_Undefined) {
        result = New2DArray(&fValue, inKind, inLength);
    } else {
        bool same = false;
        if (fValue.fKind == CV_Array2D && cvdetail::HasSlot(fValue, 0)) {
            Cell row;
            // A row lies in its slot in a form of its own; it is expanded into a full cell so that
            // the ordinary cell functions can work on it. The cell is only a view here and is not
            // freed.
            cvdetail::RowToCell(SlotOf(0), row);
            short rowLength = 0;
            const uint8_t rowKind = GetCVKind(row, &rowLength);
            same = SameCVKind(rowKind, rowLength, inKind, inLength);
        }
        if (same)
            return kDS_OK;
        if (!CanChangeKind()) {
            result = kDS_WrongKind;
        } else {
            // A new empty array of the new row kind replaces the old one at
            // the write-back, which disposes of the old rows.
            (void)Flush();
            dsp_Undefined(fValue);
            result = New2DArray(&fValue, inKind, inLength);
        }
    }
    MarkWriteBack();
    return result;
}

// Resizes the rows one by one to inCount elements; the number of rows does not change. Rows
// without a slot are skipped.
EDataSourceError VDataSource_array::Resize2D(int32_t inCount, bool inClear)
{
    if (!EnsureLoaded() || fValue.fKind != CV_Array2D)
        return kDS_WrongKind;
    const int32_t rows = cv_ArrayCount(fValue);
    // Runs down to row 0 included, as the rows, like other elements, start at 0.
    for (int32_t i = rows; i >= 0; --i) {
        if (!cvdetail::HasSlot(fValue, i))
            continue;
        Cell row;
        cvdetail::RowToCell(SlotOf(i), row);
        int err = ResizeArrayCV(&row, CV_Undefined, 0, inCount, inClear);
        // The row goes back into its slot before the error is looked at, because the resize may
        // have changed the row's handle even when it failed, and the slot must not keep the old
        // one.
        cvdetail::CellToRow(row, SlotOf(i));
        if (err != kCV_OK) {
            // One row failed, and the rows may now differ in length. The row kind is read from row
            // 0 while the cell is still loaded, then the flush forgets the cell and a new empty
            // array of that row kind takes its place. The caller gets the error, and the former
            // contents are gone after the write-back.
            MarkChangedInPlace();
            short length = 0;
            Cell first;
            cvdetail::RowToCell(SlotOf(0), first);
            const uint8_t rowKind = GetCVKind(first, &length);
            (void)Flush();
            dsp_Undefined(fValue);
            (void)New2DArray(&fValue, rowKind, length);
            MarkWriteBack();
            return err;
        }
    }
    fLoaded = true;
    // The rows were changed inside the shared storage and the outer array kept its handle, so a
    // new stamp is enough.
    MarkChangedInPlace();
    return kDS_OK;
}

void VDataSource_array::Sort(VDataSource_array& ioOther, bool inAscending, const ovak::VIntlMgr* inCollator)
{
    // Both arrays must load before either is sorted; otherwise neither is changed or marked.
    if (!_LoadArray() || !ioOther._LoadArray())
        return;
    (void)SortTwoArrayCV(fValue, ioOther.fValue, inAscending, inCollator);
    // Sorting moves elements within the storage shared with the two bound values, so each proxy
    // needs its own in-place mark and no write-back.
    MarkChangedInPlace();
    ioOther.MarkChangedInPlace();
}

EDataSourceError VDataSource_array::FindValue(const VDSCell& inValue, int32_t inStart, int32_t& outIndex,
                                              int32_t* outCount)
{
    // Both outputs are set before the first possible failure, so a caller that ignores the error
    // still reads "not found". outCount may be null.
    outIndex = -1;
    if (outCount != nullptr)
        *outCount = 0;
    if (!_LoadArray())
        return kDS_WrongKind;
    return FindCVInArray(fValue, inValue, inStart, &outIndex, outCount, TargetContext(), false, true, nullptr);
}

EDataSourceError VDataSource_array::FindLong(int32_t inValue, int32_t inStart, int32_t& outIndex, int32_t* outCount)
{
    // The search value lives on the stack and holds no storage, so there is nothing to free after
    // the search.
    Cell value;
    dsp_Undefined(value);
    value.fKind = CV_Long;
    cv_Set(value, kCVOffPayload, inValue);
    return FindValue(value, inStart, outIndex, outCount);
}

EDataSourceError VDataSource_array::FindString(const ovak::VString& inValue, int32_t inStart, int32_t& outIndex)
{
    if (!_LoadArray() || !CompatibleKindForArray(fValue, CV_StrUnicode)) {
        outIndex = -1;
        return kDS_WrongKind;
    }
    // The outcome of the search is in outIndex alone: kDS_OK means that the array could be
    // searched, not that the text was found.
    outIndex = FindStringInArray(fValue, inValue, inStart, TargetContext());
    return kDS_OK;
}

// ---------------------------------------------------------------- numbers

EDataSourceError VDataSource_array::GetLong(int32_t inIndex, int32_t& outValue)
{
    EDataSourceError err;
    // 64-bit integer arrays are not served here and give kDS_WrongKind; their elements are read
    // through GetLong8.
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray: outValue = GetLongFromArray(fValue, inIndex); return kDS_OK;
        default: outValue = 0; return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetLong(int32_t inIndex, int32_t inValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_RealArray: dsp_Store<double>(SlotOf(inIndex), double(inValue)); break;
        // The number keeps its low 16 bits, so 70000 is stored as 4464. The Real case is exact,
        // since a double holds any 32-bit integer.
        case CV_ShortArray: dsp_Store<int16_t>(SlotOf(inIndex), dsp_Low16(inValue)); break;
        case CV_LongArray: dsp_Store<int32_t>(SlotOf(inIndex), inValue); break;
        default: return dsp_Fail(err);
    }
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetLong8(int32_t inIndex, int64_t& outValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        // Truncates toward zero: 2.9 reads as 2. NaN and numbers beyond 64 bits read as the
        // smallest int64_t.
        case CV_RealArray: outValue = dsp_Trunc64(dsp_Load<double>(SlotOf(inIndex))); return kDS_OK;
        case CV_ShortArray: outValue = dsp_Load<int16_t>(SlotOf(inIndex)); return kDS_OK;
        case CV_LongArray: outValue = dsp_Load<int32_t>(SlotOf(inIndex)); return kDS_OK;
        case CV_Long8Array: outValue = dsp_Load<int64_t>(SlotOf(inIndex)); return kDS_OK;
        default: outValue = 0; return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetLong8(int32_t inIndex, int64_t inValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        // A double has 53 bits of precision, so large integers are rounded: 9007199254740993 is
        // stored as 9007199254740992.
        case CV_RealArray: dsp_Store<double>(SlotOf(inIndex), double(inValue)); break;
        case CV_ShortArray: dsp_Store<int16_t>(SlotOf(inIndex), dsp_Low16(inValue)); break;
        // Low 32 bits only: 5000000000 is stored as 705032704.
        case CV_LongArray: dsp_Store<int32_t>(SlotOf(inIndex), dsp_Low32(inValue)); break;
        case CV_Long8Array: dsp_Store<int64_t>(SlotOf(inIndex), inValue); break;
        default: return dsp_Fail(err);
    }
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetWord(int32_t inIndex, int16_t& outValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        // Two steps: the real is truncated, then its low 16 bits are kept. 70000.5 becomes 70000
        // and then 4464.
        case CV_RealArray: outValue = dsp_Low16(dsp_Trunc64(dsp_Load<double>(SlotOf(inIndex)))); return kDS_OK;
        case CV_ShortArray: outValue = dsp_Load<int16_t>(SlotOf(inIndex)); return kDS_OK;
        case CV_LongArray: outValue = dsp_Low16(dsp_Load<int32_t>(SlotOf(inIndex))); return kDS_OK;
        default: outValue = 0; return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetWord(int32_t inIndex, int16_t inValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        // The three kinds accepted all hold any 16-bit number, so nothing is lost on this side.
        case CV_RealArray: dsp_Store<double>(SlotOf(inIndex), double(inValue)); break;
        case CV_ShortArray: dsp_Store<int16_t>(SlotOf(inIndex), inValue); break;
        case CV_LongArray: dsp_Store<int32_t>(SlotOf(inIndex), int32_t(inValue)); break;
        default: return dsp_Fail(err);
    }
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetReal(int32_t inIndex, double& outValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_RealArray: outValue = dsp_Load<double>(SlotOf(inIndex)); return kDS_OK;
        case CV_ShortArray: outValue = dsp_Load<int16_t>(SlotOf(inIndex)); return kDS_OK;
        case CV_LongArray: outValue = dsp_Load<int32_t>(SlotOf(inIndex)); return kDS_OK;
        default: outValue = 0.0; return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetReal(int32_t inIndex, double inValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_RealArray: dsp_Store<double>(SlotOf(inIndex), inValue); break;
        // Truncated first, then cut to the width of the element. A number beyond 64 bits, such as
        // 1e30, becomes the smallest int64_t, whose low bits are zero, so 0 is stored here and in
        // the Longint case below.
        case CV_ShortArray: dsp_Store<int16_t>(SlotOf(inIndex), dsp_Low16(dsp_Trunc64(inValue))); break;
        case CV_LongArray: dsp_Store<int32_t>(SlotOf(inIndex), dsp_Low32(dsp_Trunc64(inValue))); break;
        default: return dsp_Fail(err);
    }
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetBool(int32_t inIndex, bool& outValue)
{
    EDataSourceError err;
    if (LoadAndCheckIndex(inIndex, err) != CV_BoolArray) {
        outValue = false;
        return dsp_Fail(err);
    }
    // Booleans are packed as bits from the start of the storage, not kept in slots, so the index
    // goes to the bit function. The checks above have established that the bit exists.
    outValue = cvdetail::GetBit(reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(fValue)), inIndex);
    return kDS_OK;
}

EDataSourceError VDataSource_array::SetBool(int32_t inIndex, bool inValue)
{
    EDataSourceError err;
    if (LoadAndCheckIndex(inIndex, err) != CV_BoolArray)
        return dsp_Fail(err);
    cvdetail::SetBit(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(fValue)), inIndex, inValue);
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::SetAllBools(bool inValue)
{
    if (!_LoadArray() || fValue.fKind != CV_BoolArray)
        return kDS_WrongKind;
    char** h = cv_ArrayHandle(fValue);
    // Fills whole bytes, which is quicker than bit by bit; element 0 and the unused bits after the
    // last element are set as well. Without storage there is nothing to fill, and the call still
    // succeeds.
    if (h != nullptr)
        std::memset(*h, inValue ? 0xFF : 0, size_t(GetHandleSize(h)));
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetDate(int32_t inIndex, datum& outValue)
{
    EDataSourceError err;
    if (LoadAndCheckIndex(inIndex, err) != CV_DateArray) {
        outValue = datum{0, 0, 0};
        return dsp_Fail(err);
    }
    outValue = dsp_Load<datum>(SlotOf(inIndex));
    return kDS_OK;
}

EDataSourceError VDataSource_array::SetDate(int32_t inIndex, const datum& inValue)
{
    EDataSourceError err;
    if (LoadAndCheckIndex(inIndex, err) != CV_DateArray)
        return dsp_Fail(err);
    dsp_Store<datum>(SlotOf(inIndex), inValue);
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetTime(int32_t inIndex, int32_t& outSeconds)
{
    EDataSourceError err;
    const uint8_t kind = LoadAndCheckIndex(inIndex, err);
    // Longint arrays are accepted too, as both kinds keep a 32-bit integer per element. The
    // reverse does not hold: GetLong refuses a time array.
    if (kind != CV_TimeArray && kind != CV_LongArray) {
        outSeconds = 0;
        return dsp_Fail(err);
    }
    outSeconds = dsp_Load<int32_t>(SlotOf(inIndex));
    return kDS_OK;
}

EDataSourceError VDataSource_array::SetTime(int32_t inIndex, int32_t inSeconds)
{
    EDataSourceError err;
    const uint8_t kind = LoadAndCheckIndex(inIndex, err);
    if (kind != CV_TimeArray && kind != CV_LongArray)
        return dsp_Fail(err);
    dsp_Store<int32_t>(SlotOf(inIndex), inSeconds);
    MarkChangedInPlace();
    return kDS_OK;
}

// ---------------------------------------------------------------- references

EDataSourceError VDataSource_array::GetPointer(int32_t inIndex, ovak::VRefPtr<V8ZPointer>& outPointer)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        // The slot keeps its own count on the pointer, and the caller's reference is a separate
        // one.
        case CV_PointerArray: outPointer = ovak::VRefPtr<V8ZPointer>(dsp_Load<V8ZPointer*>(SlotOf(inIndex))); return kDS_OK;
        case CV_LegacyPtrArray:
            // Legacy elements are plain records, so a new pointer object is made at each read;
            // passing false makes the reference take over the count it was created with.
            outPointer = ovak::VRefPtr<V8ZPointer>(V8ZPointer::CreateFromLegacy(dsp_Load<pointeurrec>(SlotOf(inIndex))),
                                                   false);
            return kDS_OK;
        default: outPointer = nullptr; return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetPointer(int32_t inIndex, V8ZPointer* inPointer)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_PointerArray: {
            V8ZPointer* old = dsp_Load<V8ZPointer*>(SlotOf(inIndex));
            // The new pointer is retained before the old one is released. When both are the same
            // object, the opposite order could destroy it just before it is stored.
            if (inPointer != nullptr)
                inPointer->Retain();
            dsp_Store<V8ZPointer*>(SlotOf(inIndex), inPointer);
            if (old != nullptr)
                old->Release();
            break;
        }
        // The record is stored by value and holds no count on inPointer. A null argument is
        // written as the null record, not as zeroed bytes chosen here.
        case CV_LegacyPtrArray: {
            pointeurrec record;
            if (inPointer != nullptr)
                inPointer->GetLegacyPointer(record);
            else
                GetNullPointer(&record);
            dsp_Store<pointeurrec>(SlotOf(inIndex), record);
            break;
        }
        default: return dsp_Fail(err);
    }
    MarkChangedInPlace();
    return kDS_OK;
}

EDataSourceError VDataSource_array::GetObject(int32_t inIndex, ovak::VJSONObject*& outObject)
{
    EDataSourceError err;
    if (LoadAndCheckIndex(inIndex, err) != CV_ObjectArray) {
        outObject = nullptr;
        return dsp_Fail(err);
    }
    // The pointer is borrowed: no count is added for the caller, who must retain the object to
    // keep it beyond the life of the element.
    outObject = dsp_Load<ovak::VJSONObject*>(SlotOf(inIndex));
    return kDS_OK;
}

EDataSourceError VDataSource_array::SetObject(int32_t inIndex, ovak::VJSONObject* inObject)
{
    EDataSourceError err;
    if (LoadAndCheckIndex(inIndex, err) != CV_ObjectArray)
        return dsp_Fail(err);
    ovak::VJSONObject* old = dsp_Load<ovak::VJSONObject*>(SlotOf(inIndex));
    // Retained before the old object is released, for the same reason as in SetPointer: storing
    // the object already there must not destroy it.
    if (inObject != nullptr)
        inObject->Retain();
    dsp_Store<ovak::VJSONObject*>(SlotOf(inIndex), inObject);
    if (old != nullptr)
        old->Release();
    MarkChangedInPlace();
    return kDS_OK;
}

// ---------------------------------------------------------------- text

EDataSourceError VDataSource_array::GetString(int32_t inIndex, ovak::VString& outValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_StrUnicodeArray: {
            // The element's characters where they lie (the slot exists), as
            // the element read and its conversion would give them.
            const ovak::VInlineString* s = cvdetail::InlineAt(SlotOf(inIndex));
            // An element without a buffer or with no length is an empty text, and outValue is
            // cleared so that it does not keep its previous characters.
            if (s->fString == nullptr || s->fLength <= 0)
                outValue.Clear();
            else
                outValue.FromUniString(s->fString, s->fLength);
            return kDS_OK;
        }
        case CV_StrFixArray:
        case CV_StrArray: {
            int e = GetStringFromArray(&fValue, inIndex, outValue);
            return e == kCV_OK ? kDS_OK : EDataSourceError(e);
        }
        default: outValue.Clear(); return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetString(int32_t inIndex, const ovak::VString& inValue)
{
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_StrUnicodeArray:
        case CV_StrFixArray:
        case CV_StrArray:
            // A failed store is reported as kDS_NoMemory, and nothing is marked as changed.
            if (!SetStringInArray(&fValue, inIndex, inValue))
                return kDS_NoMemory;
            MarkChangedInPlace();
            return kDS_OK;
        default: return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::GetMacPString(int32_t inIndex, unsigned char* outBuffer, int32_t inSize)
{
    // The buffer needs room for at least the length byte.
    if (outBuffer == nullptr || inSize < 1)
        return kDS_NoValue;
    // Set before the element is looked up, so a bad index or a wrong kind leaves an empty string
    // in the buffer.
    outBuffer[0] = 0;
    EDataSourceError err;
    switch (LoadAndCheckIndex(inIndex, err)) {
        case CV_StrUnicodeArray: {
            ovak::VString s;
            int e = GetStringFromArray(&fValue, inIndex, s);
            if (e != kCV_OK)
                return EDataSourceError(e);
            (void)VStringToMacPString(s, outBuffer, unsigned(inSize));
            return kDS_OK;
        }
        case CV_StrFixArray:
        case CV_StrArray: {
            int e = GetStrFromArray(fValue, inIndex, outBuffer, inSize);
            return e == kCV_OK ? kDS_OK : EDataSourceError(e);
        }
        default: return dsp_Fail(err);
    }
}

EDataSourceError VDataSource_array::SetMacPString(int32_t inIndex, const unsigned char* inPString)
{
    ovak::VString s;
    // The first byte is the length and the characters follow it. A null pointer skips the
    // conversion and stores an empty text.
    if (inPString != nullptr && !MacStringToVString(inPString + 1, inPString[0], s))
        return kDS_NoMemory;
    return SetString(inIndex, s);
}

EDataSourceError VDataSource_array::SetVPicture(int32_t inIndex, const ovak::VPicture& inPicture)
{
    EDataSourceError err;
    (void)LoadAndCheckIndex(inIndex, err);
    if (err != kDS_OK)
        return err;
    if (!SetPictInArray(&fValue, inIndex, inPicture))
        return kDS_NoMemory;
    MarkChangedInPlace();
    return kDS_OK;
}

// ---------------------------------------------------------------- any element

EDataSourceError VDataSource_array::GetElementValue(int32_t inIndex, VDSCell& outValue, bool& outMustFree)
{
    // Both outputs are defined before any return. When outMustFree comes back true the caller has
    // to free outValue; otherwise the cell shares the element's storage.
    outMustFree = false;
    dsp_Undefined(outValue);
    EDataSourceError err;
    (void)LoadAndCheckIndex(inIndex, err);
    if (err != kDS_OK)
        return err;
    return GetArrayCVElem(&fValue, inIndex, -1, &outValue, &outMustFree, false);
}

EDataSourceError VDataSource_array::SetElementValue(int32_t inIndex, VDSCell& ioValue, uint32_t inFlags)
{
    EDataSourceError err;
    (void)LoadAndCheckIndex(inIndex, err);
    if (err != kDS_OK) {
        // With the hand-over flag the caller has given the value away whatever the result, so it
        // is freed here when the index is refused. On the normal path ioValue and the flags go on
        // to SetArrayCVElem.
        ds_DisposeHandedOver(ioValue, inFlags);
        return err;
    }
    err = SetArrayCVElem(&fValue, inIndex, -1, &ioValue, inFlags);
    MarkChangedInPlace();
    return err;
}

EDataSourceError VDataSource_array::GetVValue(int32_t inIndex, ovak::VValueSingle& ioValue, bool inLongAsTime,
                                              int32_t inIndex2)
{
    EDataSourceError err;
    (void)LoadAndCheckIndex(inIndex, err);
    if (err != kDS_OK)
        return err;
    Cell element;
    dsp_Undefined(element);
    bool owns = false;
    err = GetArrayCVElem(&fValue, inIndex, inIndex2, &element, &owns, false);
    if (err == kDS_OK) {
        // Only the kind is relabelled; the number stays as it is and is then converted as a time.
        if (inLongAsTime && element.fKind == CV_Long)
            element.fKind = CV_Time;
        err = CVToVValue(element, ioValue);
    }
    // Done after the conversion and on its failure too, as the element may be a temporary copy
    // made for this read.
    if (owns)
        effcv(&element);
    return err;
}

namespace {

// The element of an array of the kinds written directly (Longint, Real,
// 64-bit integer, text; none has a header), null for other kinds and where
// the element has no slot: those take the general road, which reports it.
uint8_t* dsp_DirectSlot(const Cell& inArray, int32_t inIndex)
{
    int size;
    switch (inArray.fKind) {
        case CV_LongArray:
            size = 4;
            break;
        case CV_RealArray:
        case CV_Long8Array:
            size = 8;
            break;
        case CV_StrUnicodeArray:
            size = int(sizeof(ovak::VInlineString));
            break;
        default:
            return nullptr;
    }
    if (inIndex < 0 || inIndex > cv_ArrayCount(inArray))
        return nullptr;
    char** h = cv_ArrayHandle(inArray);
    // The byte count is worked out in 64 bits, so a large index cannot overflow. Index 3 with
    // 8-byte elements needs (3 + 1) * 8 = 32 bytes in the handle.
    if (h == nullptr || (int64_t(inIndex) + 1) * size > int64_t(GetHandleSize(h)))
        return nullptr;
    return reinterpret_cast<uint8_t*>(*h) + size_t(inIndex) * size_t(size);
}

}   // namespace

EDataSourceError VDataSource_array::SetUniChars(int32_t inIndex, const char16_t* inChars, int32_t inCount)
{
    // A null pointer is accepted with a count of 0, which stores an empty text.
    if (inCount < 0 || (inChars == nullptr && inCount > 0))
        return kDS_NoMemory;
    // A Unicode text element takes the units straight into a buffer of its
    // own (the one it has when no one shares it and it has room), without
    // a text value built and shared on the way.
    if (EnsureLoaded() && fValue.fKind == CV_StrUnicodeArray) {
        if (uint8_t* slot = dsp_DirectSlot(fValue, inIndex); slot != nullptr) {
            ovak::VInlineString* element = cvdetail::InlineAt(slot);
            const auto* units = reinterpret_cast<const ovak::UniChar*>(inChars);
            // When the element's own buffer cannot be used, it is released first and a new one is
            // made. If that fails the call ends with kDS_NoMemory and no mark.
            if (!element->AssignUnitsInPlace(units, inCount)) {
                element->ReleaseBuffer();
                if (!element->InitWithUniChars(units, inCount))
                    return kDS_NoMemory;
            }
            MarkChangedInPlace();
            return kDS_OK;
        }
    }
    // Reached for other kinds and for elements without a slot. SetString converts for the older
    // text kinds and reports the bad index or kind.
    ovak::VString s(reinterpret_cast<const ovak::UniChar*>(inChars), inCount);
    return SetString(inIndex, s);
}

// The common pairs of kinds written straight into the element, with the
// results of the general road through a value cell: a number into a
// Longint, Real or 64-bit integer array of its kind, a Longint or 64-bit
// integer into a Real array (converting, exactly as the cell's conversion
// does), a text into a text array (sharing its buffer). False, nothing
// written, for every other pair and for null values.
bool VDataSource_array::StoreDirect(uint8_t* ioSlot, const ovak::VValueSingle& inValue, uint32_t inFlags)
{
    if (inValue.IsNull())
        return false;
    const uint8_t kind = fValue.fKind;
    const bool convert = (inFlags & kDSOpt_Convert) != 0;
    switch (unsigned(inValue.GetValueKind())) {
        case ovak::VK_BYTE:
        case ovak::VK_WORD:
        case ovak::VK_LONG:
            // With the convert flag a Longint 7 goes into a Real array as 7.0; without the flag
            // the pair is refused and the general road decides.
            if (kind == CV_LongArray)
                dsp_Store<int32_t>(ioSlot, inValue.GetLong());
            else if (kind == CV_RealArray && convert)
                dsp_Store<double>(ioSlot, double(inValue.GetLong()));
            else
                return false;
            return true;
        case ovak::VK_LONG8:
            if (kind == CV_Long8Array)
                dsp_Store<int64_t>(ioSlot, inValue.GetLong8());
            else if (kind == CV_RealArray && convert)
                dsp_Store<double>(ioSlot, double(inValue.GetLong8()));
            else
                return false;
            return true;
        case ovak::VK_REAL:
        case ovak::VK_FLOAT:
            if (kind != CV_RealArray)
                return false;
            dsp_Store<double>(ioSlot, inValue.GetReal());
            return true;
        case ovak::VK_STRING:
            if (kind != CV_StrUnicodeArray)
                return false;
            cvdetail::InlineAt(ioSlot)->FromString(static_cast<const ovak::VString&>(inValue));
            return true;
        default:
            return false;
    }
}

EDataSourceError VDataSource_array::SetVValue(int32_t inIndex, const ovak::VValueSingle& inValue, uint32_t inFlags,
                                              int32_t inIndex2)
{
    // The direct store is tried first, and its failure is not an error: the general road below
    // starts from the unchanged element. inIndex2 plays no part here because two-dimensional
    // arrays have no direct slot.
    if (EnsureLoaded()) {
        uint8_t* slot = dsp_DirectSlot(fValue, inIndex);
        if (slot != nullptr && StoreDirect(slot, inValue, inFlags)) {
            MarkChangedInPlace();
            return kDS_OK;
        }
    }
    EDataSourceError err;
    (void)LoadAndCheckIndex(inIndex, err);
    if (err != kDS_OK)
        return err;
    Cell value;
    dsp_Undefined(value);
    err = VValueToCV(inValue, &value);
    if (err != kDS_OK) {
        // A failed conversion may have left storage in the cell, so it is freed before returning.
        effcv(&value);
        return err;
    }
    // The temporary cell is handed over, so it must not be freed after this call, whether or not
    // the store succeeds.
    err = SetArrayCVElem(&fValue, inIndex, inIndex2, &value, inFlags | kCVSetHandOver);
    MarkChangedInPlace();
    return err;
}

// Forgets pending changes instead of flushing them. inBuilt says that the loaded cell was built
// here and has not been handed over, so it has to be freed; with false the storage still belongs
// to the bound value. Elements already changed in place stay changed, as they lie in the shared
// storage, but the stamp is not touched for them. An owned value is left alone.
void VDataSource_array::Abandon(bool inBuilt)
{
    if (fOwnsValue)
        return;
    if (inBuilt && fLoaded)
        effcv(&fValue);
    fNeedsWriteBack = false;
    fChangedInPlace = false;
    ForgetValue();
}

EDataSourceError VDataSource_array::ClearElement(int32_t inIndex)
{
    EDataSourceError err;
    const uint8_t kind = LoadAndCheckIndex(inIndex, err);
    if (err != kDS_OK)
        return err;
    // A fresh element is all zeros: the element's storage released and its
    // bytes zeroed in place, without moving the elements after it (a column
    // of empty values stays linear). Two-dimensional rows are arrays of their
    // own and take the general road, as does storage that does not match the
    // count (refused there).
    if (kind == CV_BoolArray) {
        cvdetail::SetBit(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(fValue)), inIndex, false);
        MarkChangedInPlace();
        return kDS_OK;
    }
    // The storage matches the count when it has one slot more than the count, for element 0: four
    // slots for a count of 3.
    if (kind != CV_Array2D && cvdetail::SlotRoom(fValue) == cv_ArrayCount(fValue) + 1) {
        uint8_t* slot = SlotOf(inIndex);
        // What the element refers to must be released before its bytes are zeroed, or the
        // reference would be lost.
        cvdetail::ReleaseSlot(kind, slot);
        std::memset(slot, 0, size_t(cv_ElementSize(fValue)));
        MarkChangedInPlace();
        return kDS_OK;
    }
    // A fresh element is inserted at the index, which pushes the old one up by one, and the old
    // one is then deleted. Clearing element 2 of 3 gives four elements for a moment, with the old
    // one at 3, and three again afterwards.
    err = InsertArrayElems(&fValue, inIndex, 1);
    if (err == kDS_OK)
        err = DeleteArrayElems(&fValue, inIndex + 1, 1);
    MarkWriteBack();
    return err;
}

EDataSourceError VDataSource_array::ComputeStatistics(EStatisticalFunction inFunction,
                                                      const ovak::VIntlMgr* inCollator,
                                                      ovak::VValueSingle*& outResult)
{
    // Set first, so that a value that is not an array leaves no stale result pointer.
    outResult = nullptr;
    if (!_LoadArray())
        return kDS_WrongKind;
    return ComputeArrayStatistics(fValue, inFunction, inCollator, outResult);
}

// ---------------------------------------------------------------- appends

template <class F>
EDataSourceError VDataSource_array::Append(F inAppend)
{
    // The Add methods pass the step that differs as a lambda; loading, the kind check and the mark
    // are done here for them. Appending resizes the array, hence a write-back and not an in-place
    // mark, and the mark is set even when the append failed.
    if (!_LoadArray())
        return kDS_WrongKind;
    EDataSourceError err = inAppend(&fValue);
    MarkWriteBack();
    return err;
}

EDataSourceError VDataSource_array::AddLong(int32_t inValue)
{
    return Append([&](Cell* a) { return AddLongToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddLong8(int64_t inValue)
{
    return Append([&](Cell* a) { return AddLong8ToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddReal(double inValue)
{
    return Append([&](Cell* a) { return AddRealToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddBool(bool inValue)
{
    return Append([&](Cell* a) { return AddBoolToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddDate(const datum& inValue)
{
    return Append([&](Cell* a) { return AddDateToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddPointer(V8ZPointer* inPointer)
{
    return Append([&](Cell* a) { return AddPointerToArray(a, inPointer); });
}
EDataSourceError VDataSource_array::AddObject(ovak::VJSONObject* inObject)
{
    return Append([&](Cell* a) { return AddObjectToArray(a, inObject); });
}
EDataSourceError VDataSource_array::AddString(const ovak::VString& inValue)
{
    return Append([&](Cell* a) { return AddStringToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddMacPString(const unsigned char* inPString)
{
    return Append([&](Cell* a) { return AddMacPStringToArray(a, inPString); });
}
EDataSourceError VDataSource_array::AddVPicture(const ovak::VPicture& inPicture)
{
    return Append([&](Cell* a) { return AddPictToArray(a, inPicture); });
}
EDataSourceError VDataSource_array::AddValue(const VDSCell& inValue)
{
    return Append([&](Cell* a) { return AddCVToArray(a, inValue); });
}
EDataSourceError VDataSource_array::AddVValue(const ovak::VValueSingle& inValue)
{
    Cell value;
    dsp_Undefined(value);
    EDataSourceError err = VValueToCV(inValue, &value);
    if (err == kDS_OK)
        err = Append([&](Cell* a) { return AddCVToArray(a, value); });
    // Freed on success as well: the append does not take over the cell it is given, unlike the
    // hand-over store in SetVValue.
    effcv(&value);
    return err;
}

EDataSourceError VDataSource_array::SetLongs(const int32_t* inValues, int32_t inCount, int32_t inFirst, bool inForce)
{
    // The last index is computed in 64 bits and must fit in an int32_t, so the 32-bit sums further
    // down cannot overflow.
    if (inCount < 0 || inFirst < 0 || (inCount > 0 && inValues == nullptr) ||
        int64_t(inFirst) + inCount - 1 > std::numeric_limits<int32_t>::max())
        return kDS_OutOfRange;
    // The count becomes the index of the last value written: three values from index 1 give a
    // count of 3. A longer array is therefore shortened. Elements before inFirst keep their values
    // unless inForce rebuilds the array.
    EDataSourceError err = ResizeForKind(inFirst + inCount - 1, CV_Long, 0, inForce);
    if (err != kDS_OK)
        return err;
    if (inCount == 0)
        return kDS_OK;
    // Longint arrays take the values as one block. An array of another kind that the resize
    // accepted is filled one by one below, with the conversions of SetLong.
    if (fValue.fKind == CV_LongArray && cvdetail::HasSlot(fValue, inFirst + inCount - 1)) {
        std::memcpy(SlotOf(inFirst), inValues, size_t(inCount) * sizeof(int32_t));
        MarkChangedInPlace();
        return kDS_OK;
    }
    for (int32_t i = 0; i < inCount; ++i)
        (void)SetLong(inFirst + i, inValues[i]);
    return kDS_OK;
}

// Gives the first slot of a range, or null unless the whole range exists in an array of exactly
// this kind. An empty range gives null too, so the block reads and writes built on it return false
// for a count of 0.
uint8_t* VDataSource_array::_SlotsOfRange(uint8_t inKind, int32_t inFirst, int32_t inCount)
{
    // The slots of an array lie side by side from slot 0: the range is whole
    // when its last slot exists.
    if (inCount <= 0 || inFirst < 0 || !_LoadArray() || fValue.fKind != inKind ||
        int64_t(inFirst) + inCount - 1 > cv_ArrayCount(fValue) || !cvdetail::HasSlot(fValue, inFirst + inCount - 1))
        return nullptr;
    return SlotOf(inFirst);
}

namespace {

// T must have the size of a slot of the kind that was asked from _SlotsOfRange, as the bytes are
// copied without conversion.
template <class T>
bool dsp_ReadSideBySide(const uint8_t* inSlots, int32_t inCount, T* outValues)
{
    if (inSlots == nullptr)
        return false;
    std::memcpy(outValues, inSlots, size_t(inCount) * sizeof(T));
    return true;
}

template <class T>
bool dsp_WriteSideBySide(uint8_t* ioSlots, int32_t inCount, const T* inValues)
{
    if (ioSlots == nullptr)
        return false;
    std::memcpy(ioSlots, inValues, size_t(inCount) * sizeof(T));
    return true;
}

}   // namespace

// All or nothing: the array is neither grown nor converted, and false means that nothing was
// written, so the caller can fall back on element by element calls. WriteReals and WriteLong8s
// work alike.
bool VDataSource_array::WriteLongs(int32_t inFirst, int32_t inCount, const int32_t* inValues)
{
    if (!dsp_WriteSideBySide(_SlotsOfRange(CV_LongArray, inFirst, inCount), inCount, inValues))
        return false;
    MarkChangedInPlace();
    return true;
}

bool VDataSource_array::WriteReals(int32_t inFirst, int32_t inCount, const double* inValues)
{
    if (!dsp_WriteSideBySide(_SlotsOfRange(CV_RealArray, inFirst, inCount), inCount, inValues))
        return false;
    MarkChangedInPlace();
    return true;
}

bool VDataSource_array::WriteLong8s(int32_t inFirst, int32_t inCount, const int64_t* inValues)
{
    if (!dsp_WriteSideBySide(_SlotsOfRange(CV_Long8Array, inFirst, inCount), inCount, inValues))
        return false;
    MarkChangedInPlace();
    return true;
}

bool VDataSource_array::ReadLongs(int32_t inFirst, int32_t inCount, int32_t* outValues)
{
    return dsp_ReadSideBySide(_SlotsOfRange(CV_LongArray, inFirst, inCount), inCount, outValues);
}

bool VDataSource_array::ReadReals(int32_t inFirst, int32_t inCount, double* outValues)
{
    return dsp_ReadSideBySide(_SlotsOfRange(CV_RealArray, inFirst, inCount), inCount, outValues);
}

bool VDataSource_array::ReadLong8s(int32_t inFirst, int32_t inCount, int64_t* outValues)
{
    return dsp_ReadSideBySide(_SlotsOfRange(CV_Long8Array, inFirst, inCount), inCount, outValues);
}

bool VDataSource_array::ReadTexts(int32_t inFirst, int32_t inCount, std::vector<ovak::UniChar>& ioUnits,
                                  std::vector<size_t>& ioEnds)
{
    // Used here only as a check of kind and range; the slots are fetched one at a time below.
    if (_SlotsOfRange(CV_StrUnicodeArray, inFirst, inCount) == nullptr)
        return false;
    // A first pass adds up the lengths so that the vector grows once. Both vectors are appended
    // to, not replaced.
    size_t units = ioUnits.size();
    for (int32_t i = 0; i < inCount; ++i) {
        const ovak::VInlineString* s = cvdetail::InlineAt(SlotOf(inFirst + i));
        units += s->fString != nullptr && s->fLength > 0 ? size_t(s->fLength) : 0;
    }
    ioUnits.reserve(units);
    ioEnds.reserve(ioEnds.size() + size_t(inCount));
    for (int32_t i = 0; i < inCount; ++i) {
        // The characters GetString reads.
        const ovak::VInlineString* s = cvdetail::InlineAt(SlotOf(inFirst + i));
        if (s->fString != nullptr && s->fLength > 0)
            ioUnits.insert(ioUnits.end(), s->fString, s->fString + s->fLength);
        // Ends are positions in the whole of ioUnits, including what it held before. The texts
        // "ab", "" and "cde" appended to an empty vector give 2, 2 and 5; with 4 units already
        // there, 6, 6 and 9. An empty text repeats the previous end.
        ioEnds.push_back(ioUnits.size());
    }
    return true;
}

EDataSourceError VDataSource_array::ApplyOnLongs(LongsFunction inFunction, void* inUserData, int16_t& outResult)
{
    if (!_LoadArray() || fValue.fKind != CV_LongArray || cv_ArrayHandle(fValue) == nullptr)
        return kDS_WrongKind;
    // The function receives the elements where they lie, starting with element 0, hence the count
    // plus one: 4 numbers for a count of 3. The address is good for the duration of the call only.
    // outResult is what the function returns, and is not set on kDS_WrongKind.
    outResult = inFunction(reinterpret_cast<int32_t*>(SlotOf(0)), cv_ArrayCount(fValue) + 1, inUserData);
    return kDS_OK;
}

EDataSourceError VDataSource_array::ApplyOnReals(RealsFunction inFunction, void* inUserData, int16_t& outResult)
{
    if (!_LoadArray() || fValue.fKind != CV_RealArray || cv_ArrayHandle(fValue) == nullptr)
        return kDS_WrongKind;
    outResult = inFunction(reinterpret_cast<double*>(SlotOf(0)), cv_ArrayCount(fValue) + 1, inUserData);
    return kDS_OK;
}

EDataSourceError VDataSource_array::ApplyOnBools(BoolsFunction inFunction, void* inUserData, int16_t& outResult)
{
    if (!_LoadArray() || fValue.fKind != CV_BoolArray || cv_ArrayHandle(fValue) == nullptr)
        return kDS_WrongKind;
    // The number passed is a number of bits, not of bytes: a count of 15 gives 16 booleans packed
    // in two bytes.
    outResult = inFunction(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(fValue)), cv_ArrayCount(fValue) + 1,
                           inUserData);
    return kDS_OK;
}

// ---------------------------------------------------------------- BLOB

EDataSourceError VDataSource_blob::LoadBlob()
{
    // A missing target is reported as kDS_WrongKind here, not as kDS_NoTarget.
    if (fTarget == nullptr || !EnsureLoaded())
        return kDS_WrongKind;
    return fValue.fKind == CV_Blob ? kDS_OK : kDS_WrongKind;
}

EDataSourceError VDataSource_blob::GetBlob(char**& outHandle)
{
    outHandle = nullptr;
    EDataSourceError err = LoadBlob();
    if (err != kDS_OK)
        return err;
    // The handle is lent, not copied: it still belongs to the bound value and the caller must not
    // dispose of it. An empty BLOB gives null together with kDS_OK.
    if (dsp_BlobSize(fValue) > 0)
        outHandle = dsp_BlobHandle(fValue);
    return kDS_OK;
}

EDataSourceError VDataSource_blob::SetBlob(char** inHandle, bool inHandOver)
{
    // Compared before any flush, since the flush can forget the cell and with it the handle to
    // compare with. Storing the BLOB's own handle as if it were a new one would mix up old and new
    // storage, so the loaded cell is written back instead.
    if (inHandle != nullptr && fLoaded && fValue.fKind == CV_Blob && inHandle == dsp_BlobHandle(fValue)) {
        // The caller resized or filled the bound BLOB's own handle.
        cv_Set<int32_t>(fValue, kCVOffBlobSize, GetHandleSize(inHandle));
        MarkWriteBack();
        return Flush();
    }
    (void)Flush();
    if (fTarget == nullptr) {
        // A handle given away is freed even when there is nobody to store it; otherwise it stays
        // with the caller.
        if (inHandOver)
            effhandle(inHandle);
        return kDS_NoTarget;
    }
    Cell blob;
    dsp_Undefined(blob);
    blob.fKind = CV_Blob;
    // A null handle makes an empty BLOB of size 0.
    cv_Set<int32_t>(blob, kCVOffBlobSize, inHandle != nullptr ? GetHandleSize(inHandle) : 0);
    cv_Set(blob, kCVOffBlobHandle, inHandle);
    return fTarget->SetValue(blob, kDSOpt_Touch | (inHandOver ? kDSOpt_HandOver : 0u));
}

int32_t VDataSource_blob::GetSize()
{
    // The loaded copy answers first because it may have a size that has not been written back yet.
    // Otherwise the target is asked without loading the value, and a failure there reads as 0.
    if (fLoaded)
        return fValue.fKind == CV_Blob ? dsp_BlobSize(fValue) : 0;
    int32_t size = 0;
    if (fTarget != nullptr && fTarget->GetBlobSize(size) != kDS_OK)
        size = 0;
    return size;
}

EDataSourceError VDataSource_blob::SetSize(int32_t inSize, bool inFill, uint8_t inFillByte)
{
    // With nothing loaded the target resizes its own value. Once a copy is loaded the resize must
    // be made on it, as it may hold pending changes.
    if (!fLoaded)
        return fTarget != nullptr ? fTarget->SetBlobSize(inSize, inFill, inFillByte) : kDS_WrongKind;
    if (fValue.fKind != CV_Blob)
        return kDS_WrongKind;
    EDataSourceError err = SetBlobSize(&fValue, inSize, inFill, inFillByte);
    MarkWriteBack();
    return err;
}

// Writes or fills a run of bytes in a BLOB cell, growing it when the run ends beyond its size. It
// has the form of a VDSCellChange, so the same code serves the target's own cell through
// ChangeValueInPlace and the copy loaded by WriteBytes.
EDataSourceError ds_detail::WriteBlobCell(VDSCell& ioCell, void* inWrite, bool& outChanged)
{
    const BlobWrite& w = *static_cast<const BlobWrite*>(inWrite);
    if (ioCell.fKind != CV_Blob)
        return kDS_WrongKind;
    if (w.fOffset < 0 || w.fCount < 0 || int64_t(w.fOffset) + w.fCount > std::numeric_limits<int32_t>::max())
        return kDS_NotAllowed;
    if (w.fCount == 0)
        return kDS_OK;
    // Set before the first change, so that a failure halfway still makes the caller record the
    // state of the cell.
    outChanged = true;
    // Three cases. For a BLOB of 10 bytes and 4 bytes to write: at offset 10 the handle is
    // extended to 14; at offset 15 the size becomes 19 and bytes 10 to 14 are zeroed; at offset 2
    // the size stays as it is.
    const int32_t oldSize = dsp_BlobSize(ioCell);
    const int32_t end = w.fOffset + w.fCount;
    if (char** h = dsp_BlobHandle(ioCell); h != nullptr && w.fOffset == oldSize) {
        // Written at the end: every byte added is written below, so none
        // is filled first (the handle grows by steps, not at every call).
        if (sethsize(h, end) != 0)
            return kDS_NoMemory;
        cv_Set<int32_t>(ioCell, kCVOffBlobSize, end);
    } else if (end > oldSize) {
        EDataSourceError err = SetBlobSize(&ioCell, end, false, 0);
        if (err != kDS_OK)
            return err;
        // The resize was asked not to fill, so the gap between the old end and the first byte
        // written is zeroed here.
        if (w.fOffset > oldSize)
            std::memset(*dsp_BlobHandle(ioCell) + oldSize, 0, size_t(w.fOffset - oldSize));
    }
    // The address is taken after the resize, which may have moved the block.
    char* at = *dsp_BlobHandle(ioCell) + w.fOffset;
    if (w.fBytes != nullptr && CopyNumberImage(at, w.fBytes, w.fCount))
        return kDS_OK;
    // memmove and not memcpy, because the source may overlap the destination. Null bytes mean a
    // fill with fFill.
    if (w.fBytes != nullptr)
        std::memmove(at, w.fBytes, size_t(w.fCount));
    else
        std::memset(at, w.fFill, size_t(w.fCount));
    return kDS_OK;
}

EDataSourceError VDataSource_blob::WriteBytes(int32_t inOffset, const void* inBytes, uint8_t inFill, int32_t inCount)
{
    ds_detail::BlobWrite write{inOffset, inBytes, inFill, inCount};
    // Nothing loaded: the target changes its own cell when it can, which
    // saves copying the cell in and storing it back.
    EDataSourceError err = kDS_OK;
    // Tried only when nothing is loaded, since a loaded copy may hold changes that the target has
    // not seen. A false answer means that nothing was run, and the write is then made on a loaded
    // copy.
    if (!fLoaded && fTarget != nullptr && fTarget->ChangeValueInPlace(&ds_detail::WriteBlobCell, &write, err))
        return err;
    err = LoadBlob();
    if (err != kDS_OK)
        return err;
    bool changed = false;
    err = ds_detail::WriteBlobCell(fValue, &write, changed);
    // Depends on the change and not on the error: a write that failed after touching the cell must
    // still reach the target.
    if (changed) {
        MarkWriteBack();
        MarkChangedInPlace();
    }
    return err;
}

EDataSourceError VDataSource_blob::SetBytes(int32_t inOffset, const void* inBytes, int32_t inCount)
{
    // Refused here because further down null bytes mean a fill: without this test a null pointer
    // would overwrite the range with zeros and report success.
    if (inBytes == nullptr && inCount > 0)
        return kDS_NoValue;
    return WriteBytes(inOffset, inBytes, 0, inCount);
}

EDataSourceError VDataSource_blob::FillBytes(int32_t inOffset, uint8_t inValue, int32_t inCount)
{
    return WriteBytes(inOffset, nullptr, inValue, inCount);
}

EDataSourceError VDataSource_blob::AppendBytes(const void* inBytes, int32_t inCount)
{
    EDataSourceError err = LoadBlob();
    if (err != kDS_OK || inCount == 0)
        return err;
    // The offset equals the present size, which takes the cheaper branch for writes at the end.
    // The value has been loaded just above, so the write goes to the loaded copy.
    return SetBytes(dsp_BlobSize(fValue), inBytes, inCount);
}

EDataSourceError VDataSource_blob::InsertSpaces(int32_t inOffset, int32_t inCount)
{
    EDataSourceError err = LoadBlob();
    if (err != kDS_OK)
        return err;
    if (inOffset < 0 || inCount < 0)
        return kDS_NotAllowed;
    if (inCount == 0)
        return kDS_OK;
    const int32_t size = dsp_BlobSize(fValue);
    // Past the end, the BLOB is extended up to the offset first: 5 bytes at offset 12 in a BLOB of
    // 10 give 17. The sum is made in 64 bits to detect a size beyond int32_t.
    const int64_t newSize = int64_t(inOffset > size ? inOffset : size) + inCount;
    if (newSize > std::numeric_limits<int32_t>::max())
        return kDS_NoMemory;
    err = SetBlobSize(&fValue, int32_t(newSize), false, 0);
    if (err != kDS_OK)
        return err;
    char* p = *dsp_BlobHandle(fValue);
    // Inserting 3 bytes at offset 4 of 10 moves bytes 4 to 9 to 7 to 12; the ranges overlap, hence
    // memmove. The opened bytes are not set here, so the caller should write them.
    if (inOffset < size)
        std::memmove(p + inOffset + inCount, p + inOffset, size_t(size - inOffset));
    MarkWriteBack();
    return kDS_OK;
}

EDataSourceError VDataSource_blob::RemoveBytes(int32_t inOffset, int32_t inCount)
{
    EDataSourceError err = LoadBlob();
    if (err != kDS_OK)
        return err;
    const int32_t size = dsp_BlobSize(fValue);
    // Nothing to remove is a success, and it is tested before the negative offset: a count of 0
    // with a negative offset gives kDS_OK.
    if (dsp_BlobHandle(fValue) == nullptr || inOffset >= size || inCount <= 0)
        return kDS_OK;
    if (inOffset < 0)
        return kDS_NotAllowed;
    char* p = *dsp_BlobHandle(fValue);
    // A range that reaches or passes the end just cuts the BLOB at the offset: 5 bytes at offset 8
    // of 10 leave 8.
    int32_t newSize = inOffset;
    if (int64_t(inOffset) + inCount < size) {
        // Removing 3 bytes at offset 4 of 10 moves bytes 7 to 9 down to 4 to 6 and leaves 7. The
        // bytes must be moved before the resize below, which cuts off the end.
        std::memmove(p + inOffset, p + inOffset + inCount, size_t(size - inOffset - inCount));
        newSize = size - inCount;
    }
    err = SetBlobSize(&fValue, newSize, false, 0);
    MarkWriteBack();
    return err;
}

EDataSourceError VDataSource_blob::GetBytes(int32_t inOffset, void* outBytes, int32_t inCount)
{
    EDataSourceError err = LoadBlob();
    if (err != kDS_OK)
        return err;
    if (inCount == 0)
        return kDS_OK;
    // No partial read: a range that passes the end by one byte is refused whole, and the buffer is
    // left untouched. A count of 0 has succeeded before this test, even with a null buffer.
    if (inOffset < 0 || inCount < 0 || outBytes == nullptr || int64_t(inOffset) + inCount > dsp_BlobSize(fValue))
        return kDS_NotAllowed;
    std::memcpy(outBytes, *dsp_BlobHandle(fValue) + inOffset, size_t(inCount));
    return kDS_OK;
}

// A null handle stores an empty BLOB, so the kind stays BLOB and does not become undefined.
EDataSourceError VDataSource_blob::Clear() { return SetBlob(nullptr, true); }
