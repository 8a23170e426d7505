// The base of the data-source family: typed accessors over GetValue and
// SetValue, JSON and toolbox-value exchange, Clear, and the cell views
// (writable, read-only) and the unbound source.
#include "values/datasources/VDataSource.h"

#include <cstring>
#include <new>

#include "values/context/V8ZPointer.h"
#include "platform/core/VPictureValue.h"
#include "platform/mac/MacHandles.h"
#include "values/ArrayElements.h"
#include "values/CellBytes.h"
#include "values/Conversions.h"
#include "values/JSONMapping.h"
#include "values/detail/CellSlots.h"

namespace {

void ds_Undefined(VDSCell& outCell)
{
    // The whole cell is zeroed so that a payload pointer or handle read from it later is null, not
    // leftover memory.
    std::memset(&outCell, 0, sizeof outCell);
    outCell.fKind = CV_Undefined;
}

}  // namespace

// With the hand-over flag the callee owns the value's storage even when it refuses the write, so
// each refusing SetValue must pass through here. Without the flag the value is left untouched for
// its caller. Resetting the cell to undefined keeps a later effcv from releasing the same storage
// twice.
void ds_DisposeHandedOver(VDSCell& ioValue, uint32_t inFlags)
{
    if ((inFlags & kDSOpt_HandOver) != 0) {
        effcv(&ioValue);
        ds_Undefined(ioValue);
    }
}

VDataSource::~VDataSource() = default;

uint32_t VDataSource::GetJSONOptions() const { return ConvertSVOOptions(fOptions); }

EDataSourceError VDataSource::GetValue(VDSCell& outValue)
{
    // The base has no target, but it still fills the cell, so callers that look at the cell
    // despite the error find an undefined value.
    ds_Undefined(outValue);
    return kDS_NoTarget;
}

EDataSourceError VDataSource::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    ds_DisposeHandedOver(ioValue, inFlags);
    return kDS_ReadOnly;
}

// Derives the kind from the value itself. The result of GetValue is dropped, so this relies on
// GetValue filling the cell even when it fails, as the base one does.
uint8_t VDataSource::GetValueKind(int16_t& outLength)
{
    outLength = 0;
    VDSCell cell;
    (void)GetValue(cell);
    short length = 0;
    uint8_t kind = GetCVKind(cell, &length);
    // A length is reported for the two string kinds only; for other kinds whatever GetCVKind
    // stored is replaced by 0.
    outLength = (kind == CV_StrVar || kind == CV_StrFixArray) ? length : 0;
    return kind;
}

// ---------------------------------------------------------------- numbers

EDataSourceError VDataSource::GetLong(int32_t& outValue)
{
    outValue = 0;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    // A failed conversion may have written to outValue already, so it is set back to 0 before the
    // error is returned. GetReal and GetBool follow the same pattern.
    return CVToLong(cell, &outValue, BoolsAsNumbers(), nullptr) ? kDS_OK : (outValue = 0, kDS_WrongKind);
}

EDataSourceError VDataSource::GetLong8(int64_t& outValue)
{
    outValue = 0;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    // CVToLong8 wants a long long, which is not the same type as int64_t on every platform, hence
    // the local. It also keeps outValue at 0 when the conversion fails.
    long long v = 0;
    if (!CVToLong8(cell, &v, BoolsAsNumbers()))
        return kDS_WrongKind;
    outValue = v;
    return kDS_OK;
}

EDataSourceError VDataSource::GetWord(int16_t& outValue)
{
    int32_t v = 0;
    EDataSourceError err = GetLong(v);
    // Keeps the low 16 bits and reports no overflow: 70000 (0x11170) becomes 4464 and 40000
    // becomes -25536. When GetLong fails, v is 0 and so is the word.
    outValue = int16_t(uint16_t(uint32_t(v) & 0xFFFF));
    return err;
}

EDataSourceError VDataSource::GetReal(double& outValue)
{
    outValue = 0;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    return CVToReal(cell, &outValue, BoolsAsNumbers()) ? kDS_OK : (outValue = 0, kDS_WrongKind);
}

EDataSourceError VDataSource::GetBool(bool& outValue)
{
    outValue = false;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    return CVToBool(cell, &outValue, BoolsAsNumbers()) ? kDS_OK : (outValue = false, kDS_WrongKind);
}

EDataSourceError VDataSource::GetString(ovak::VString& outValue)
{
    outValue.Clear();
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    // Only string kinds are accepted; a number is the wrong kind here, not something to format as
    // text.
    if (!IsAlphaKind(cell.fKind) || !CVToString(cell, outValue)) {
        outValue.Clear();
        return kDS_WrongKind;
    }
    return kDS_OK;
}

EDataSourceError VDataSource::GetDate(datum& outValue)
{
    outValue = datum{0, 0, 0};
    VDSCell cell;
    // Dates are not converted from other kinds. A failed GetValue is also reported as the wrong
    // kind, so callers cannot tell a missing target from another kind of value; GetTime and the
    // BLOB readers do the same.
    if (GetValue(cell) != kDS_OK || cell.fKind != CV_Date)
        return kDS_WrongKind;
    outValue = cv_Get<datum>(cell, kCVOffPayload);
    return kDS_OK;
}

EDataSourceError VDataSource::GetTime(int32_t& outSeconds)
{
    outSeconds = 0;
    VDSCell cell;
    if (GetValue(cell) != kDS_OK || cell.fKind != CV_Time)
        return kDS_WrongKind;
    outSeconds = cv_Get<int32_t>(cell, kCVOffPayload);
    return kDS_OK;
}

namespace {

// Builds a cell for a value that lies entirely in the payload. The type T sets how many bytes are
// written, so it must be the width that inKind is stored with; the rest of the cell stays zero.
template <class T>
VDSCell ds_Scalar(uint8_t inKind, T inValue)
{
    VDSCell cell;
    std::memset(&cell, 0, sizeof cell);
    cell.fKind = inKind;
    cv_Set(cell, kCVOffPayload, inValue);
    return cell;
}

}  // namespace

EDataSourceError VDataSource::SetLong(int32_t inValue)
{
    VDSCell c = ds_Scalar(CV_Long, inValue);
    return WriteOwned(c);
}
EDataSourceError VDataSource::SetLong8(int64_t inValue)
{
    VDSCell c = ds_Scalar(CV_Long8, inValue);
    return WriteOwned(c);
}
EDataSourceError VDataSource::SetWord(int16_t inValue)
{
    VDSCell c = ds_Scalar(CV_Word, inValue);
    return WriteOwned(c);
}
EDataSourceError VDataSource::SetReal(double inValue)
{
    VDSCell c = ds_Scalar(CV_Real, inValue);
    return WriteOwned(c);
}
EDataSourceError VDataSource::SetBool(bool inValue)
{
    // The flag is written as one byte holding exactly 0 or 1, whatever the size of bool.
    VDSCell c = ds_Scalar(CV_Bool, uint8_t(inValue ? 1 : 0));
    return WriteOwned(c);
}
EDataSourceError VDataSource::SetDate(const datum& inValue)
{
    VDSCell c = ds_Scalar(CV_Date, inValue);
    return WriteOwned(c);
}
EDataSourceError VDataSource::SetTime(int32_t inSeconds)
{
    VDSCell c = ds_Scalar(CV_Time, inSeconds);
    return WriteOwned(c);
}

EDataSourceError VDataSource::SetString(const ovak::VString& inValue)
{
    VDSCell c;
    ds_Undefined(c);
    if (VStringToCV(inValue, &c) != kCV_OK) {
        // VStringToCV may have stored something before it failed, so the cell is released. That
        // works because it started out undefined rather than with stray bytes.
        effcv(&c);
        return kDS_NoMemory;
    }
    return WriteOwned(c);
}

// ---------------------------------------------------------------- BLOBs

EDataSourceError VDataSource::SetBlob(char** inHandle)
{
    // The handle itself goes into the cell, without a copy. SetBlobData counts on this method
    // taking it over: it makes a new handle and does not free it after the call. A null handle is
    // an empty BLOB of size 0.
    VDSCell c;
    ds_Undefined(c);
    c.fKind = CV_Blob;
    cv_Set<int32_t>(c, kCVOffBlobSize, inHandle != nullptr ? GetHandleSize(inHandle) : 0);
    cv_Set<char**>(c, kCVOffBlobHandle, inHandle);
    return WriteOwned(c);
}

EDataSourceError VDataSource::SetBlobData(const void* inBytes, int64_t inCount)
{
    // Tested before the count is narrowed to 32 bits: 2147483648 would turn negative in int32_t.
    // An impossible count is reported as lack of memory.
    if (inCount < 0 || inCount > 2147483647)
        return kDS_NoMemory;
    char** h = nullptr;
    // Zero bytes need no handle, so h stays null and inBytes is not read.
    if (inCount > 0) {
        h = nouvhandle(int32_t(inCount));
        if (h == nullptr)
            return kDS_NoMemory;
        std::memcpy(*h, inBytes, size_t(inCount));
    }
    return SetBlob(h);
}

EDataSourceError VDataSource::GetBlobSize(int32_t& outSize)
{
    outSize = 0;
    VDSCell cell;
    if (GetValue(cell) != kDS_OK || cell.fKind != CV_Blob)
        return kDS_WrongKind;
    char** h = cv_Get<char**>(cell, kCVOffBlobHandle);
    // Without a handle the size stored in the cell is ignored and the BLOB counts as empty.
    outSize = h != nullptr ? cv_Get<int32_t>(cell, kCVOffBlobSize) : 0;
    return kDS_OK;
}

EDataSourceError VDataSource::SetBlobSize(int32_t inSize, bool inFill, uint8_t inFillByte)
{
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    // The leading :: is needed: the plain name would find this member function instead of the
    // global one that works on a cell.
    err = ::SetBlobSize(&cell, inSize, inFill, inFillByte);
    if (err != kDS_OK)
        return err;
    return WriteOwned(cell);
}

EDataSourceError VDataSource::GetBlob(ovak::VMemoryBuffer<>& outBuffer)
{
    outBuffer.Clear();
    VDSCell cell;
    if (GetValue(cell) != kDS_OK || cell.fKind != CV_Blob)
        return kDS_WrongKind;
    char** h = cv_Get<char**>(cell, kCVOffBlobHandle);
    int32_t size = h != nullptr ? cv_Get<int32_t>(cell, kCVOffBlobSize) : 0;
    // The size in the cell is capped by the real size of the handle, so the copy cannot run past
    // its block: a cell that says 100 with a 60-byte handle yields 60 bytes.
    if (size > 0 && size > GetHandleSize(h))
        size = GetHandleSize(h);
    if (size <= 0)
        return kDS_OK;
    // An empty BLOB has already returned with success and a cleared buffer. If the buffer cannot
    // take the bytes it is cleared again, so no partial content gets out.
    if (!outBuffer.PutDataAt(0, *h, ovak::VSize(size))) {
        outBuffer.Clear();
        return kDS_NoMemory;
    }
    return kDS_OK;
}

// Gives the caller a new handle of its own, to be disposed of by the caller. The copy has the full
// size of the handle, not the size stored in the cell. A BLOB without a handle succeeds with a
// null result, so callers must test outHandle as well as the error.
EDataSourceError VDataSource::GetBlob(char**& outHandle)
{
    outHandle = nullptr;
    VDSCell cell;
    if (GetValue(cell) != kDS_OK || cell.fKind != CV_Blob)
        return kDS_WrongKind;
    char** h = cv_Get<char**>(cell, kCVOffBlobHandle);
    if (h == nullptr)
        return kDS_OK;
    int32_t size = GetHandleSize(h);
    char** copy = nouvhandle(size);
    if (copy == nullptr)
        return kDS_NoMemory;
    if (size > 0)
        std::memcpy(*copy, *h, size_t(size));
    outHandle = copy;
    return kDS_OK;
}

// ---------------------------------------------------------------- pointers and objects

EDataSourceError VDataSource::GetPointer(ovak::VRefPtr<V8ZPointer>& outPointer)
{
    outPointer = nullptr;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    if (cell.fKind == CV_LegacyPtr) {
        char** h = cvdetail::CellPtr<char*>(cell);
        // A legacy pointer is a handle to a pointeurrec. If the handle is null or too short for
        // the record, the result is a null pointer with success, not an error.
        if (h != nullptr && GetHandleSize(h) >= int32_t(sizeof(pointeurrec))) {
            pointeurrec record;
            // The record is copied out first, so that CreateFromLegacy reads a local and not the
            // handle's block.
            std::memcpy(&record, *h, sizeof record);
            // The false makes the smart pointer adopt the reference that CreateFromLegacy returns.
            // In the CV_Pointer case below the reference belongs to the cell, so there the
            // one-argument form is used.
            outPointer = ovak::VRefPtr<V8ZPointer>(V8ZPointer::CreateFromLegacy(record), false);
        }
        return kDS_OK;
    }
    if (cell.fKind == CV_Pointer) {
        outPointer = ovak::VRefPtr<V8ZPointer>(cvdetail::CellPtr<V8ZPointer>(cell));
        return kDS_OK;
    }
    return kDS_WrongKind;
}

EDataSourceError VDataSource::GetVPicture(ovak::VPicture& outPicture)
{
    VDSCell cell;
    // No target stays no target; only a value of another kind is the wrong kind.
    if (const EDataSourceError err = GetValue(cell); err != kDS_OK)
        return err;
    if (cell.fKind != CV_Picture)
        return kDS_WrongKind;
    // A picture cell without a picture object succeeds and leaves outPicture as it was. The
    // parameter is not reset on errors either, so a caller that reuses a picture must clear it
    // first.
    if (const ovak::VPicture* picture = cvdetail::CellPtr<ovak::VPicture>(cell))
        outPicture = *picture;
    return kDS_OK;
}

namespace {

// A picture stored into a cell that holds a picture already: the cell's
// picture takes the value, as a stored copy of it would (no new object, no
// freed one); any other cell takes the general store.
constexpr EDataSourceError ds_kPictureNotInPlace = -1001;

EDataSourceError ds_WritePictureInCell(VDSCell& ioCell, void* inPicture, bool& outChanged)
{
    // The kind is tested before the payload is read as a picture pointer, since in other kinds
    // those bytes mean something else.
    ovak::VPicture* picture = ioCell.fKind == CV_Picture ? cvdetail::CellPtr<ovak::VPicture>(ioCell) : nullptr;
    if (picture == nullptr)
        return ds_kPictureNotInPlace;
    *picture = *static_cast<const ovak::VPicture*>(inPicture);
    // Set only after the picture was really replaced. On the refusal above it stays as the caller
    // set it, so an untouched cell is not reported as changed.
    outChanged = true;
    return kDS_OK;
}

}   // namespace

EDataSourceError VDataSource::SetVPicture(const ovak::VPicture& inPicture)
{
    // A picture variable, the usual target, keeps its picture object.
    EDataSourceError err = kDS_OK;
    // Finishes here only if the change ran in place and did not answer ds_kPictureNotInPlace; that
    // code is private to this file and must not reach callers. The const_cast is there for the
    // callback's void* parameter, and the callback only reads the picture.
    if (ChangeValueInPlace(&ds_WritePictureInCell, const_cast<ovak::VPicture*>(&inPicture), err) &&
        err != ds_kPictureNotInPlace)
        return err;
    // The general store needs a picture object that the cell can own, and inPicture stays with the
    // caller, so a copy is made.
    auto* copy = new (std::nothrow) ovak::VPicture(inPicture);
    if (copy == nullptr)
        return kDS_NoMemory;
    VDSCell cell;
    ds_Undefined(cell);
    cell.fKind = CV_Picture;
    cvdetail::SetCellPtr(cell, copy);
    return WriteOwned(cell);
}

EDataSourceError VDataSource::SetPointer(V8ZPointer* inPointer)
{
    VDSCell c;
    ds_Undefined(c);
    c.fKind = CV_Pointer;
    cvdetail::SetCellPtr(c, inPointer);
    // Unlike the scalar setters this does not use WriteOwned: the cell merely borrows inPointer,
    // and no hand-over flag is added, so the caller keeps its own reference. SetJSONObject and
    // SetJSONArray work the same way.
    return SetValue(c, fOptions);
}

EDataSourceError VDataSource::RetainJSONObject(ovak::VJSONObject*& outObject)
{
    outObject = nullptr;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    if (cell.fKind != CV_Object)
        return kDS_WrongKind;
    // The cell gives only a view of the object, so a reference is taken for the caller, who must
    // release it. RetainJSONArray has the same rule.
    outObject = ovak::RetainRefCountable(cvdetail::CellPtr<ovak::VJSONObject>(cell));
    return kDS_OK;
}

EDataSourceError VDataSource::SetJSONObject(ovak::VJSONObject* inObject)
{
    VDSCell c;
    ds_Undefined(c);
    c.fKind = CV_Object;
    cvdetail::SetCellPtr(c, inObject);
    return SetValue(c, fOptions);
}

EDataSourceError VDataSource::RetainJSONArray(ovak::VJSONArray*& outArray)
{
    outArray = nullptr;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    if (cell.fKind != CV_Collection)
        return kDS_WrongKind;
    outArray = ovak::RetainRefCountable(cvdetail::CellPtr<ovak::VJSONArray>(cell));
    return kDS_OK;
}

EDataSourceError VDataSource::SetJSONArray(ovak::VJSONArray* inArray)
{
    VDSCell c;
    ds_Undefined(c);
    c.fKind = CV_Collection;
    cvdetail::SetCellPtr(c, inArray);
    return SetValue(c, fOptions);
}

// ---------------------------------------------------------------- JSON and toolbox values

EDataSourceError VDataSource::GetJSONValue(ovak::VJSONValue& outValue)
{
    outValue = ovak::VJSONValue();
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err == kDS_OK)
        err = CVToVJSONValue(cell, outValue, GetJSONOptions());
    // Also covers a conversion that stopped halfway: on any error the caller sees a default JSON
    // value.
    if (err != kDS_OK)
        outValue = ovak::VJSONValue();
    return err;
}

// Converts the JSON value into a cell that already has the kind to be stored, then hands that cell
// over. inKind is the kind asked for; CV_Variant leaves the choice to the target or, if the target
// sets none, to the JSON value.
EDataSourceError VDataSource::SetJSONValue(const ovak::VJSONValue& inValue, uint8_t inKind)
{
    VDSCell start;
    ds_Undefined(start);
    if (inKind == CV_Variant) {
        VDSCell current;
        EDataSourceError err = GetValue(current);
        // With no target, or one that holds a variant, the JSON value decides the kind. A missing
        // target is not an error at this point; SetValue gives the final answer.
        if (err == kDS_NoTarget || (err == kDS_OK && current.fKind == CV_Variant)) {
            if (VJSONValueToCV_uninitialized(inValue, start, GetJSONOptions()) != kCV_OK) {
                effcv(&start);
                return kDS_NoMemory;
            }
            return SetValue(start, kDSOpt_HandOver);
        }
        if (err != kDS_OK)
            return err;
        short length = 0;
        // The target has a definite kind, so the value is converted to that kind and, for strings,
        // to its length.
        uint8_t kind = GetCVKind(current, &length);
        BuildEmptyCV(kind, length, &start);
    } else if (CanChangeKind()) {
        // A target that may change its kind gets the kind asked for; its present value is not
        // looked at.
        BuildEmptyCV(inKind, 255, &start);
    } else {
        VDSCell current;
        EDataSourceError err = GetValue(current);
        if (err != kDS_OK)
            return err;
        // A target with a fixed kind accepts any kind of its own family. If a real is asked for
        // and the target holds a long, both are numerical, so the test passes and the cell is
        // built as a long, the target's kind. A string asked for on that target is refused before
        // anything is converted.
        bool agree = (IsAlphaKind(inKind) && IsAlphaKind(current.fKind)) ||
                     (IsNumericalKind(inKind) && IsNumericalKind(current.fKind)) || inKind == current.fKind;
        if (!agree)
            return kDS_WrongKind;
        short length = 0;
        uint8_t kind = GetCVKind(current, &length);
        BuildEmptyCV(kind, length, &start);
    }
    // Tells whether start holds storage of its own after VJSONValueToCV. On failure it is released
    // only in that case.
    bool owns = false;
    int err = VJSONValueToCV(inValue, start, GetJSONOptions(), &owns);
    if (err != kCV_OK) {
        if (owns)
            effcv(&start);
        return err;
    }
    return SetValue(start, kDSOpt_HandOver);
}

EDataSourceError VDataSource::GetVValueVolatile(const ovak::VValueSingle*& outValue, bool& outOwned)
{
    outValue = nullptr;
    // CVToVValue makes a value for the caller, so the base reports it as owned. An override may
    // lend a value and set this to false; GetVValue handles both.
    outOwned = true;
    VDSCell cell;
    EDataSourceError err = GetValue(cell);
    if (err != kDS_OK)
        return err;
    return CVToVValue(cell, &outValue);
}

EDataSourceError VDataSource::GetVValue(ovak::VValueSingle*& outValue)
{
    outValue = nullptr;
    const ovak::VValueSingle* v = nullptr;
    bool owned = false;
    EDataSourceError err = GetVValueVolatile(v, owned);
    if (err != kDS_OK)
        return err;
    // Success without a value becomes an error here, so that kDS_OK from this method means a
    // non-null result.
    if (v == nullptr)
        return kDS_NoValue;
    if (owned) {
        // An owned value passes straight to the caller, which is why the const may be cast away. A
        // lent one is cloned below, because it stays with the source.
        outValue = const_cast<ovak::VValueSingle*>(v);
        return kDS_OK;
    }
    outValue = v->Clone();
    return outValue != nullptr ? kDS_OK : kDS_NoMemory;
}

EDataSourceError VDataSource::SetVValue(ovak::VValueSingle* inValue, uint32_t inFlags)
{
    // A null value writes nothing and counts as success; the target keeps what it had.
    if (inValue == nullptr)
        return kDS_OK;
    VDSCell c;
    ds_Undefined(c);
    EDataSourceError err = VValueToCV(*inValue, &c);
    // Two ownerships are at work. The cell was made here, so it is handed over whatever inFlags
    // says. The caller's own hand-over flag concerns inValue, which is deleted below whether or
    // not the write succeeded.
    if (err == kDS_OK)
        err = SetValue(c, inFlags | kDSOpt_HandOver);
    else
        effcv(&c);
    if ((inFlags & kDSOpt_HandOver) != 0)
        delete inValue;
    return err;
}

// ---------------------------------------------------------------- Clear

EDataSourceError VDataSource::Clear()
{
    int16_t length = 0;
    uint8_t kind = GetValueKind(length);
    VDSCell empty;
    ds_Undefined(empty);
    // An empty two-dimensional array must keep the kind of its rows, and only an existing row
    // tells it. An array with no rows is therefore left as it is, with success.
    if (kind == CV_Array2D) {
        VDSCell current;
        if (GetValue(current) != kDS_OK || current.fKind != CV_Array2D || cv_ArrayCount(current) < 1 ||
            cv_ArrayHandle(current) == nullptr)
            return kDS_OK;
        VDSCell row;
        // Row records start with row 0, so one kCVRowSize into the block lies row 1, which exists
        // because the count was found to be at least 1.
        cvdetail::RowToCell(reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(current)) + kCVRowSize, row);
        short rowLength = 0;
        uint8_t rowKind = GetCVKind(row, &rowLength);
        int err = New2DArray(&empty, rowKind, rowLength);
        if (err != kCV_OK)
            return err;
    } else {
        int16_t definedLength = 0;
        // The defined kind can differ from the kind of the present value. A variant that holds a
        // long becomes undefined, while a variable defined as a long becomes an empty long.
        if (GetDefinedKind(definedLength) == CV_Variant)
            empty.fKind = CV_Undefined;
        else
            BuildEmptyCV(kind, length, &empty);
    }
    // The cell is handed over, so it must not be released here, not even when SetValue fails.
    return SetValue(empty, kDSOpt_Touch | kDSOpt_HandOver);
}

// ---------------------------------------------------------------- cell views

VDataSource* VDataSource_value::Clone() const { return new (std::nothrow) VDataSource_value(fCell, fMayChangeKind, fOptions); }

EDataSourceError VDataSource_value::GetValue(VDSCell& outValue)
{
    // A byte copy: handles and pointers in outValue still belong to the viewed cell. The caller
    // must not release them, nor use them after that cell is written.
    std::memcpy(&outValue, fCell, sizeof outValue);
    return kDS_OK;
}

EDataSourceError VDataSource_value::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    return DataSourceSetValue(fCell, &ioValue, CanChangeKind(), inFlags);
}

uint8_t VDataSource_value::GetValueKind(int16_t& outLength)
{
    short length = 0;
    // Reads the viewed cell directly, which gives the base method's answer without copying a whole
    // cell.
    uint8_t kind = GetCVKind(*fCell, &length);
    outLength = (kind == CV_StrVar || kind == CV_StrFixArray) ? length : 0;
    return kind;
}

bool VDataSource_value::CanChangeKind()
{
    // An undefined or variant cell accepts any kind even if the view was made with fMayChangeKind
    // false. The answer can thus change after a write: once an undefined cell holds a long, only
    // the flag still permits another kind.
    return fMayChangeKind || fCell->fKind == CV_Undefined || fCell->fKind == CV_Variant;
}

// The clone looks at the same cell, not at a copy, so that cell must outlive both sources. The
// result is null when memory runs out.
VDataSource* VDataSource_const_value::Clone() const { return new (std::nothrow) VDataSource_const_value(fCell, fOptions); }

EDataSourceError VDataSource_const_value::GetValue(VDSCell& outValue)
{
    std::memcpy(&outValue, fCell, sizeof outValue);
    return kDS_OK;
}

EDataSourceError VDataSource_const_value::SetValue(VDSCell& ioValue, uint32_t inFlags)
{
    // The write is refused, but a value that was handed over must still be released, or its
    // storage would leak.
    ds_DisposeHandedOver(ioValue, inFlags);
    return kDS_ReadOnly;
}
