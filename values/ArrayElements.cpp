// The element services of arrays: kinds an array accepts, resizing for a
// kind, reading and writing one element through a value cell, the typed
// appenders and readers. Every access checks the slot against what the
// element handle really holds, so a count that disagrees with the storage
// gives -7 instead of a read outside the handle.
#include "values/ArrayElements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/core/VString.h"
#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/Conversions.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;
using cvdetail::ForgetStorage;
using cvdetail::LoadAt;
using cvdetail::StoreAt;

namespace {

// The kind a one-dimensional array stores natively (legacy pointer
// elements are records, so the pointer-record kind).
unsigned char StoredKind(unsigned char inArrayKind)
{
    // GuessBestArrayElementKind answers CV_Pointer for a legacy pointer array, but StoreElement
    // fills those slots from a CV_LegacyPtr cell, hence the exception.
    return inArrayKind == CV_LegacyPtrArray ? (unsigned char)CV_LegacyPtr : GuessBestArrayElementKind(inArrayKind);
}

// Both helpers keep the low bits and drop the rest without an error: 4294967297 gives 1 through
// Low32, and 70000 gives 4464 through Low16.
int32_t Low32(int64_t inValue) { return int32_t(uint64_t(inValue)); }
int16_t Low16(int64_t inValue) { return int16_t(uint64_t(inValue)); }

// Pascal string into a fixed-string slot of element size e: cut to e - 1 bytes.
void StoreFixString(uint8_t* ioSlot, int inElementSize, const unsigned char* inBytes, int inLength)
{
    // One byte of the slot is the length, so an element size of 11 leaves room for 10. With 15
    // bytes given, buffer[0] is 15, _truncate cuts the string to 10 and 11 bytes are written.
    // Bytes of the slot behind the new text keep their old contents.
    int room = inElementSize - 1;
    if (room < 0)
        return;
    if (room > 255)
        room = 255;
    unsigned char buffer[256];
    int n = inLength < 0 ? 0 : inLength > 255 ? 255 : inLength;
    std::memcpy(buffer + 1, inBytes, size_t(n));
    buffer[0] = uint8_t(n);
    if (n > room)
        _truncate(buffer, short(room));
    std::memcpy(ioSlot, buffer, size_t(buffer[0]) + 1);
}

// Grows the storage for one more element and clears the new slot; the
// count is not changed (the caller bumps it once the element is written).
int GrowForOne(Cell* ioArray)
{
    const unsigned char kind = ioArray->fKind;
    if (!IsArrayKind(kind) || kind == CV_Array2D)
        return kCV_BadKind;
    char** h = cv_ArrayHandle(*ioArray);
    if (h == nullptr)
        return kCV_NoMemory;
    int32_t n = cv_ArrayCount(*ioArray);
    if (n < 0 || n == INT32_MAX)
        return kCV_NoMemory;
    // Booleans are packed as bits, so the size comes from BoolBytes and one bit is cleared instead
    // of a slot.
    if (kind == CV_BoolArray) {
        if (EnlargeArray(h, cvdetail::BoolBytes(int64_t(n) + 1)) != 0)
            return kCV_NoMemory;
        cvdetail::SetBit(reinterpret_cast<uint8_t*>(*h), n + 1, false);
        return kCV_OK;
    }
    int e = cv_ElementSize(*ioArray);
    // Slots run from 0 to n, so storage that agrees with the count holds n + 1 of them. Anything
    // else is refused before the handle is resized.
    if (e <= 0 || cvdetail::SlotRoom(*ioArray) != n + 1)
        return kCV_NoMemory;   // storage does not match the count
    // The new size covers slot 0, the n elements and the new one. For a longint array of 3
    // elements that is 4 * (3 + 2) = 20 bytes plus the header. The product is formed in 64 bits so
    // that the test against INT32_MAX sees the true size.
    int64_t bytes = cv_HeaderSize(kind) + int64_t(e) * (int64_t(n) + 2);
    if (bytes > INT32_MAX || EnlargeArray(h, int32_t(bytes)) != 0)
        return kCV_NoMemory;
    // The handle is read again because growing may have moved the block. Appenders depend on the
    // zeroes: an empty text, a null picture and a null legacy pointer are left just as they are
    // cleared here.
    std::memset(reinterpret_cast<uint8_t*>(*h) + cv_HeaderSize(kind) + size_t(n + 1) * size_t(e), 0, size_t(e));
    return kCV_OK;
}

// Called last, once the new slot holds a full element, so that the count does not cover an
// unwritten slot.
void CommitAppend(Cell* ioArray) { cv_SetArrayCount(*ioArray, cv_ArrayCount(*ioArray) + 1); }

// A number appended with the rules of the typed appenders.
enum class NumberSource { kBool, kShort, kLong, kReal, kLong8, kTime };

// The kind is checked before the array grows, so a refused number changes nothing. The source type
// matters as well as the value: a time goes into longint and time arrays but not into a real
// array, and a Long8 array takes kLong8 alone.
int AppendNumber(Cell* ioArray, NumberSource inSource, int64_t inInteger, double inReal)
{
    const unsigned char kind = ioArray->fKind;
    const bool isReal = inSource == NumberSource::kReal;
    // A real goes through Num2Longint for the integer and boolean targets; a real array stores
    // inReal itself, with its fraction.
    int64_t integer = isReal ? int64_t(Num2Longint(inReal)) : inInteger;
    bool accepted = false;
    switch (kind) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_BoolArray:
            accepted = inSource != NumberSource::kTime;
            break;
        case CV_LongArray:
            accepted = true;
            break;
        case CV_TimeArray:
            accepted = inSource == NumberSource::kLong || inSource == NumberSource::kReal ||
                       inSource == NumberSource::kTime;
            break;
        case CV_Long8Array:
            accepted = inSource == NumberSource::kLong8;
            break;
        default:
            break;
    }
    if (!accepted)
        return kCV_BadKind;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK)
        return result;
    // Element count + 1 is the slot just made. Its address must be taken after GrowForOne, which
    // may move the storage.
    int32_t i = cv_ArrayCount(*ioArray) + 1;
    if (kind == CV_BoolArray) {
        cvdetail::SetBit(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(*ioArray)), i, integer != 0);
        CommitAppend(ioArray);
        return kCV_OK;
    }
    uint8_t* slot = cvdetail::Slot(*ioArray, i);
    switch (kind) {
        case CV_RealArray: StoreAt<double>(slot, isReal ? inReal : double(inInteger)); break;
        case CV_ShortArray: StoreAt<int16_t>(slot, Low16(integer)); break;
        case CV_LongArray:
        case CV_TimeArray: StoreAt<int32_t>(slot, Low32(integer)); break;
        case CV_Long8Array: StoreAt<int64_t>(slot, integer); break;
        default: break;
    }
    CommitAppend(ioArray);
    return kCV_OK;
}

// Writes element inIndex of a one-dimensional array (the slot exists) from
// a value of the array's stored kind. outTaken tells whether the value's
// storage moved into the element (only when inHandOver).
int StoreElement(Cell& ioArray, int32_t inIndex, Cell& ioValue, bool inHandOver, bool& outTaken)
{
    // Callers must have checked that the value has the stored kind, since nothing is converted
    // here. While outTaken is false the value's storage stays with the caller, who still has to
    // dispose of it.
    outTaken = false;
    const unsigned char kind = ioArray.fKind;
    if (kind == CV_BoolArray) {
        cvdetail::SetBit(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(ioArray)), inIndex, ioValue.fPayload[0] != 0);
        return kCV_OK;
    }
    uint8_t* slot = cvdetail::Slot(ioArray, inIndex);
    const uint8_t* v = cv_Bytes(ioValue) + kCVOffPayload;
    switch (kind) {
        case CV_RealArray: std::memcpy(slot, v, 8); return kCV_OK;
        case CV_ShortArray: std::memcpy(slot, v, 2); return kCV_OK;
        case CV_LongArray:
        case CV_TimeArray: std::memcpy(slot, v, 4); return kCV_OK;
        case CV_DateArray: std::memcpy(slot, v, 6); return kCV_OK;
        case CV_Long8Array: std::memcpy(slot, v, 8); return kCV_OK;
        case CV_StrArray: {
            ccrecord* element = reinterpret_cast<ccrecord*>(slot);
            const ccrecord* text = cvdetail::CellText(ioValue);
            // An element read by GetArrayCVElem shares its handle with the array, so a value
            // written back can hold the element's own handle. Releasing the old text first would
            // destroy the new one.
            if (element->handle != nullptr && element->handle == text->handle) {
                outTaken = inHandOver;   // shared already: disposing of the value would free the element's
                return kCV_OK;
            }
            if (inHandOver) {
                // The old handle is released, then the record is copied bit for bit, so the
                // value's handle now belongs to the slot.
                effhandle(element->handle);
                std::memcpy(slot, text, sizeof(ccrecord));
                outTaken = true;
                return kCV_OK;
            }
            return element->Assign(*text) ? kCV_OK : kCV_NoMemory;
        }
        case CV_BlobArray: {
            // A BLOB slot is a 32-bit size followed by the handle at byte 4.
            char** element = LoadAt<char**>(slot + 4);
            char** blob = cv_Get<char**>(ioValue, kCVOffBlobHandle);
            if (element != nullptr && element == blob) {
                // The handle is the same but its size may have changed since, so the size field is
                // refreshed.
                StoreAt<int32_t>(slot, GetHandleSize(element));
                outTaken = inHandOver;
                return kCV_OK;
            }
            if (inHandOver) {
                effhandle(element);
                StoreAt(slot + 4, blob);
                StoreAt<int32_t>(slot, GetHandleSize(blob));
                outTaken = true;
                return kCV_OK;
            }
            // UpdateHandle gets the address of the local handle and may replace it, so both the
            // handle and the size are stored again afterwards.
            if (!UpdateHandle(blob, &element))
                return kCV_NoMemory;
            StoreAt(slot + 4, element);
            StoreAt<int32_t>(slot, GetHandleSize(element));
            return kCV_OK;
        }
        case CV_StrFixArray:
            StoreFixString(slot, cv_ElementSize(ioArray), cv_Bytes(ioValue) + kCVOffStrVarString + 1,
                           cv_Bytes(ioValue)[kCVOffStrVarString]);
            return kCV_OK;
        case CV_LegacyPtrArray: {
            // The record is copied by value, at most one pointeurrec, and a short or null handle
            // leaves zeroes. The value keeps its own handle, so outTaken stays false.
            char** record = cvdetail::CellPtr<char*>(ioValue);
            std::memset(slot, 0, sizeof(pointeurrec));
            if (record != nullptr)
                std::memcpy(slot, *record, size_t(std::min<int32_t>(GetHandleSize(record), sizeof(pointeurrec))));
            return kCV_OK;
        }
        case CV_StrUnicodeArray:
            cvdetail::InlineAt(slot)->FromString(*cvdetail::CellInline(ioValue));
            return kCV_OK;
        case CV_ObjectArray: {
            // Object and pointer elements are counted references. CopyRefCountable works on a
            // local copy of the slot's pointer, which is then written back. The value keeps its
            // own reference, so outTaken stays false even on hand-over.
            ovak::VJSONObject* element = LoadAt<ovak::VJSONObject*>(slot);
            ovak::CopyRefCountable(&element, cvdetail::CellPtr<ovak::VJSONObject>(ioValue));
            StoreAt(slot, element);
            return kCV_OK;
        }
        case CV_PointerArray: {
            V8ZPointer* element = LoadAt<V8ZPointer*>(slot);
            ovak::CopyRefCountable(&element, cvdetail::CellPtr<V8ZPointer>(ioValue));
            StoreAt(slot, element);
            return kCV_OK;
        }
        case CV_PictArray: {
            ovak::VPicture* element = LoadAt<ovak::VPicture*>(slot);
            ovak::VPicture* picture = cvdetail::CellPtr<ovak::VPicture>(ioValue);
            // With the same picture, or null on both sides, there is nothing to store, and
            // deleting the element would destroy the value too. A null picture has nothing to
            // take.
            if (element == picture) {
                outTaken = inHandOver && picture != nullptr;
                return kCV_OK;
            }
            if (inHandOver) {
                // Handing over moves the pointer, so even a null picture counts as taken and
                // empties the element.
                delete element;
                StoreAt(slot, picture);
                outTaken = true;
                return kCV_OK;
            }
            if (picture == nullptr) {
                delete element;
                StoreAt<ovak::VPicture*>(slot, nullptr);
                return kCV_OK;
            }
            if (element != nullptr) {
                *element = *picture;   // same data: only the settings change
                return kCV_OK;
            }
            element = new (std::nothrow) ovak::VPicture(*picture);
            if (element == nullptr)
                return kCV_NoMemory;
            StoreAt(slot, element);
            return kCV_OK;
        }
        default:
            return kCV_BadKind;
    }
}

// Stores one element directly when the value has the stored kind, and otherwise through a
// converted copy if kCVSetConvert allows it. The element is not touched until the conversion has
// succeeded.
int SetElement1D(Cell& ioArray, int32_t inIndex, Cell& ioValue, unsigned int inFlags, bool& outTaken)
{
    outTaken = false;
    if (!IsArrayKind(ioArray.fKind) || ioArray.fKind == CV_Array2D)
        return kCV_BadKind;
    if (!cvdetail::HasSlot(ioArray, inIndex))
        return kCV_OutOfRange;
    const unsigned char stored = StoredKind(ioArray.fKind);
    const bool handOver = (inFlags & kCVSetHandOver) != 0;
    if (ioValue.fKind == stored)
        return StoreElement(ioArray, inIndex, ioValue, handOver, outTaken);
    if ((inFlags & kCVSetConvert) == 0)
        return kCV_BadKind;
    Cell converted;
    short length = ioArray.fKind == CV_StrFixArray ? short(cv_ElementSize(ioArray) - 1) : 0;
    unsigned options = (inFlags & kCVSetBoolsAsNumbers) ? kCVAdjustBoolsAsNumbers : 0;
    if (!copycv_adjustetype_uninitialized(&ioValue, &converted, stored, length, options)) {
        effcv(&converted);
        return kCV_BadKind;
    }
    bool convertedTaken = false;
    // The converted copy is a temporary, so it is handed over to avoid a second copy. What
    // StoreElement copies instead of taking, such as a fixed string or a counted reference, is
    // released here. outTaken stays false, because ioValue itself was not used up.
    int result = StoreElement(ioArray, inIndex, converted, true, convertedTaken);
    if (!convertedTaken)
        effcv(&converted);
    return result;
}

// Replaces row inRow of a two-dimensional array by the array ioValue.
int SetRow(Cell& ioArray, int32_t inRow, Cell& ioValue, unsigned int inFlags, bool& outTaken)
{
    outTaken = false;
    Cell row;
    // row is a cell view of the row's slot and shares its storage. Changes to its handle, count or
    // current index reach the array when CellToRow writes it back.
    cvdetail::RowToCell(cvdetail::Slot(ioArray, inRow), row);
    if (SameCVKind(row, ioValue)) {
        if (cv_ArrayHandle(row) == cv_ArrayHandle(ioValue)) {
            // The row already uses this storage, so the count and the current index are what is
            // left to bring over.
            cv_SetArrayCount(row, cv_ArrayCount(ioValue));
            cv_Set(row, kCVOffArrayCurrent, cv_Get<int16_t>(ioValue, kCVOffArrayCurrent));
            outTaken = true;   // same storage: disposing of the value would free the row
        } else if (inFlags & kCVSetHandOver) {
            effcv(&row);
            std::memset(&row, 0, sizeof row);
            copy2cv(&ioValue, &row);
            outTaken = true;
        } else {
            // The copy is made before the old row is released, so running out of memory leaves the
            // row intact.
            Cell copy;
            std::memset(&copy, 0, sizeof copy);
            copy.fKind = CV_Undefined;
            if (!copycv(&ioValue, &copy)) {
                effcv(&copy);
                return kCV_NoMemory;
            }
            effcv(&row);
            row = copy;
        }
        cvdetail::CellToRow(row, cvdetail::Slot(ioArray, inRow));
        return kCV_OK;
    }
    if ((inFlags & kCVSetConvert) == 0 || !IsArrayKind(ioValue.fKind) || ioValue.fKind == CV_Array2D)
        return kCV_BadKind;
    // Converted into a fresh array of the row's kind, so a failure leaves the row as it was.
    short length = 0;
    // GetCVKind also gives the text length, which a fixed-string row needs to be rebuilt with the
    // same element size.
    GetCVKind(row, &length);
    Cell fresh;
    int result = NewArray(&fresh, row.fKind, length, 0);
    if (result == kCV_OK)
        result = _CopyAndAdjustTypeArrayElements(ioValue, fresh);
    if (result != kCV_OK) {
        effcv(&fresh);
        return result;
    }
    // The fresh array replaces the row once it is complete. The value was copied element by
    // element, so outTaken stays false and SetArrayCVElem still releases a value that was handed
    // over.
    effcv(&row);
    cvdetail::CellToRow(fresh, cvdetail::Slot(ioArray, inRow));
    return kCV_OK;
}

}  // namespace

bool CompatibleKindForArray(const Cell& inArray, unsigned char k)
{
    // Numbers are grouped loosely: a real value is compatible with a short array. A time fits
    // longint and time arrays only, and a boolean fits just a boolean array, although AppendNumber
    // also puts booleans into number arrays.
    switch (inArray.fKind) {
        case CV_RealArray:
        case CV_ShortArray:
        case CV_Long8Array:
            return k == CV_Real || k == CV_Word || k == CV_Long || k == CV_Long8;
        case CV_LongArray:
        case CV_TimeArray:
            return k == CV_Real || k == CV_Word || k == CV_Long || k == CV_Time || k == CV_Long8;
        case CV_DateArray:
            return k == CV_Date;
        case CV_StrArray:
        case CV_StrFixArray:
        case CV_StrUnicodeArray:
            return k == CV_Alpha || k == CV_Text || k == CV_StrVar || k == CV_StrUnicode;
        case CV_PictArray:
            return k == CV_LegacyPicture || k == CV_Picture || k == CV_Blob;
        case CV_LegacyPtrArray:
        case CV_PointerArray:
            return k == CV_LegacyPtr || k == CV_Pointer;
        case CV_BoolArray:
            return k == CV_Bool;
        case CV_BlobArray:
            return k == CV_Blob;
        case CV_ObjectArray:
            return k == CV_Object;
        default:
            return false;
    }
}

bool GuessBestArrayKind(unsigned char& ioKind, short& ioLength)
{
    // ioKind changes on success alone, and ioLength is read but not changed. Array kinds are
    // accepted as well as value kinds; a legacy pointer array comes out as CV_PointerArray.
    unsigned char k;
    switch (ioKind) {
        case CV_Alpha:
        case CV_StrFixArray:
        // A positive length asks for fixed slots: Alpha with 20 gives CV_StrFixArray, Alpha with 0
        // gives CV_StrArray.
        case CV_StrVar: k = ioLength > 0 ? CV_StrFixArray : CV_StrArray; break;
        case CV_Text:
        case CV_StrArray: k = CV_StrArray; break;
        case CV_Real:
        case CV_RealArray:
        case 35: k = CV_RealArray; break;
        case CV_LegacyPicture:
        case CV_Picture:
        case CV_PictArray: k = CV_PictArray; break;
        case CV_Date:
        case CV_DateArray: k = CV_DateArray; break;
        case CV_Bool:
        case CV_BoolArray: k = CV_BoolArray; break;
        case CV_Word:
        case CV_ShortArray: k = CV_ShortArray; break;
        case CV_Long:
        case CV_LongArray: k = CV_LongArray; break;
        case CV_Time:
        case CV_TimeArray: k = CV_TimeArray; break;
        case CV_LegacyPtrArray:
        case CV_LegacyPtr:
        case CV_Pointer:
        case CV_PointerArray: k = CV_PointerArray; break;
        case CV_Long8:
        case CV_Long8Array: k = CV_Long8Array; break;
        case CV_Blob:
        case CV_BlobArray: k = CV_BlobArray; break;
        case CV_StrUnicode:
        case CV_StrUnicodeArray: k = CV_StrUnicodeArray; break;
        case CV_Object:
        case CV_ObjectArray: k = CV_ObjectArray; break;
        default: return false;
    }
    ioKind = k;
    return true;
}

unsigned char GuessBestArrayElementKind(unsigned char inArrayKind)
{
    switch (inArrayKind) {
        case CV_RealArray: return CV_Real;
        case CV_ShortArray: return CV_Word;
        case CV_LongArray: return CV_Long;
        case CV_DateArray: return CV_Date;
        case CV_StrArray: return CV_Text;
        case CV_PictArray: return CV_Picture;
        case CV_LegacyPtrArray: return CV_Pointer;
        case CV_StrFixArray: return CV_StrVar;
        case CV_BoolArray: return CV_Bool;
        case CV_Long8Array: return CV_Long8;
        case CV_BlobArray: return CV_Blob;
        case CV_TimeArray: return CV_Time;
        case CV_StrUnicodeArray: return CV_StrUnicode;
        case CV_ObjectArray: return CV_Object;
        case CV_PointerArray: return CV_Pointer;
        default: return CV_Undefined;
    }
}

int ResizeArrayCV(Cell* ioCell, unsigned char inKind, short inLength, int inCount, bool inClearFirst)
{
    if (inCount < 0)
        return kCV_BadCount;
    // An undefined cell becomes an array of the kind that best fits inKind. It is created without
    // elements, and InsertArrayElems then adds them, so a count of 0 leaves an empty array.
    if (ioCell->fKind == CV_Undefined) {
        unsigned char kind = inKind;
        short length = inLength;
        if (!GuessBestArrayKind(kind, length))
            return kCV_BadKind;
        int result = NewArray(ioCell, kind, length, 0);
        if (result != kCV_OK)
            return result;
        return InsertArrayElems(ioCell, 1, inCount);
    }
    if (!IsArrayKind(ioCell->fKind))
        return kCV_BadKind;
    // An array kind is reduced to its element kind before the compatibility test. CV_Undefined
    // skips the test, so a caller can resize without naming a kind.
    unsigned char kind = IsArrayKind(inKind) ? GuessBestArrayElementKind(inKind) : inKind;
    if (kind != CV_Undefined && !CompatibleKindForArray(*ioCell, kind))
        return kCV_BadKind;
    int32_t n = cv_ArrayCount(*ioCell);
    // Deleting the elements first means that none of the old ones survives, even when the count
    // stays the same.
    if (inClearFirst) {
        int result = DeleteArrayElems(ioCell, 1, n);
        if (result != kCV_OK)
            return result;
        return InsertArrayElems(ioCell, 1, inCount);
    }
    // Existing elements are kept and the end is adjusted: going from 3 to 5 inserts 2 at index 4,
    // and going from 5 to 3 deletes 2 from index 4 on.
    if (n < inCount)
        return InsertArrayElems(ioCell, n + 1, inCount - n);
    if (n > inCount)
        return DeleteArrayElems(ioCell, inCount + 1, n - inCount);
    return kCV_OK;
}

// Reads one element into a cell without copying what it refers to: texts, BLOBs, pictures, objects
// and counted pointers still belong to the array. The caller must not release the value unless
// outOwnsHandle comes back true, and must not use it after the element has changed.
int GetArrayCVElem(const Cell* inArray, int inIndex, int inIndex2, Cell* outValue, bool* outOwnsHandle,
                   bool inShortForm)
{
    // The result is valid even on an error: an undefined cell that owns nothing.
    std::memset(outValue, 0, sizeof(Cell));
    outValue->fKind = CV_Undefined;
    if (outOwnsHandle != nullptr)
        *outOwnsHandle = false;
    const unsigned char kind = inArray->fKind;
    if (!IsArrayKind(kind))
        return kCV_BadKind;
    if (!cvdetail::HasSlot(*inArray, inIndex))
        return kCV_OutOfRange;
    if (kind == CV_Array2D) {
        Cell row;
        cvdetail::RowToCell(cvdetail::Slot(*inArray, inIndex), row);
        // A second index of -1 asks for the whole row, which shares the row's storage. Any other
        // value reads one element of that row, with shorts kept as CV_Word.
        if (inIndex2 == -1) {
            copy2cv(&row, outValue);
            return kCV_OK;
        }
        return GetArrayCVElem(&row, inIndex2, -1, outValue, outOwnsHandle, true);
    }
    if (kind == CV_BoolArray) {
        outValue->fKind = CV_Bool;
        outValue->fPayload[0] =
            cvdetail::GetBit(reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(*inArray)), inIndex) ? 1 : 0;
        return kCV_OK;
    }
    const uint8_t* slot = cvdetail::Slot(*inArray, inIndex);
    uint8_t* v = cv_Bytes(*outValue) + kCVOffPayload;
    switch (kind) {
        case CV_RealArray:
        case CV_Long8Array:
        case CV_PictArray:
        case CV_ObjectArray:
        case CV_PointerArray:
            std::memcpy(v, slot, 8);
            break;
        case CV_ShortArray:
            // Without the short form a short element is widened to a Long with its sign, so -5
            // stays -5.
            if (inShortForm) {
                std::memcpy(v, slot, 2);
                outValue->fKind = CV_Word;
                return kCV_OK;
            }
            StoreAt<int32_t>(v, LoadAt<int16_t>(slot));
            outValue->fKind = CV_Long;
            return kCV_OK;
        case CV_LongArray:
        case CV_TimeArray:
            std::memcpy(v, slot, 4);
            break;
        case CV_DateArray:
            std::memcpy(v, slot, 6);
            break;
        case CV_StrArray:
            std::memcpy(v, slot, 10);
            break;
        case CV_BlobArray:
            std::memcpy(v, slot, 12);
            break;
        case CV_StrUnicodeArray:
            std::memcpy(v, slot, 20);
            break;
        case CV_StrFixArray: {
            int room = cv_ElementSize(*inArray) - 1;
            // A length byte larger than the slot is held to the room: with an element size of 11,
            // a stored 200 reads as 10. The cell gets the room as 16 bits, then the length byte,
            // then the text.
            int length = slot[0] > room ? room : slot[0];
            StoreAt<int16_t>(v, int16_t(room));
            v[2] = uint8_t(length);
            std::memcpy(v + 3, slot + 1, size_t(length));
            outValue->fKind = CV_StrVar;
            return kCV_OK;
        }
        case CV_LegacyPtrArray: {
            // The slot holds the bare record while a CV_LegacyPtr cell holds a handle, so one is
            // allocated. This is the one case in which the caller has to release the value.
            char** record = nouvhandle(int32_t(sizeof(pointeurrec)));
            if (record == nullptr)
                return kCV_NoMemory;
            std::memcpy(*record, slot, sizeof(pointeurrec));
            cvdetail::SetCellPtr(*outValue, record);
            outValue->fKind = CV_LegacyPtr;
            if (outOwnsHandle != nullptr)
                *outOwnsHandle = true;
            return kCV_OK;
        }
        default:
            return kCV_BadKind;
    }
    outValue->fKind = GuessBestArrayElementKind(kind);
    return kCV_OK;
}

int GetBlobByte(const Cell& inBlob, int inIndex, Cell& outValue)
{
    if (inBlob.fKind != CV_Blob)
        return kCV_BadKind;
    char** handle = cv_Get<char**>(inBlob, kCVOffBlobHandle);
    const int32_t size = cv_Get<int32_t>(inBlob, kCVOffBlobSize);
    if (inIndex < 0 || inIndex >= size || handle == nullptr || *handle == nullptr)
        return kCV_OutOfRange;
    std::memset(&outValue, 0, sizeof(Cell));
    outValue.fKind = CV_Long;
    // The byte is read unsigned: 0xFF gives 255, not -1.
    cv_Set<int32_t>(outValue, kCVOffPayload, int32_t(static_cast<unsigned char>((*handle)[inIndex])));
    return kCV_OK;
}

int SetBlobByte(Cell& ioBlob, int inIndex, const Cell& inValue)
{
    if (ioBlob.fKind != CV_Blob)
        return kCV_BadKind;
    char** handle = cv_Get<char**>(ioBlob, kCVOffBlobHandle);
    const int32_t size = cv_Get<int32_t>(ioBlob, kCVOffBlobSize);
    if (inIndex < 0 || inIndex >= size || handle == nullptr || *handle == nullptr)
        return kCV_OutOfRange;
    // The value goes through CVToLong and its low 8 bits are stored, so 300 becomes 44 and -1
    // becomes 255.
    int32_t value = 0;
    if (!CVToLong(inValue, &value, false, nullptr))
        return kCV_BadKind;
    (*handle)[inIndex] = char(value & 0xFF);
    return kCV_OK;
}

// With kCVSetHandOver the value is used up whatever the result: its storage moves into the array
// or is released here, so a caller cannot try again with it after an error. Without the flag the
// value stays the caller's to release.
int SetArrayCVElem(Cell* ioArray, int inIndex, int inIndex2, Cell* ioValue, unsigned int inFlags)
{
    bool taken = false;
    int result;
    if (ioArray->fKind == CV_Array2D) {
        if (!cvdetail::HasSlot(*ioArray, inIndex)) {
            result = kCV_OutOfRange;
        } else if (inIndex2 == -1) {
            result = SetRow(*ioArray, inIndex, *ioValue, inFlags, taken);
        } else {
            Cell row;
            cvdetail::RowToCell(cvdetail::Slot(*ioArray, inIndex), row);
            result = SetElement1D(row, inIndex2, *ioValue, inFlags, taken);
            cvdetail::CellToRow(row, cvdetail::Slot(*ioArray, inIndex));
        }
    } else {
        result = SetElement1D(*ioArray, inIndex, *ioValue, inFlags, taken);
    }
    if (inFlags & kCVSetHandOver) {
        if (!taken)
            effcv(ioValue);
        // Needed even when the storage was taken: otherwise value and element would both refer to
        // it, and releasing the value would free the element's.
        ForgetStorage(*ioValue);
    }
    return result;
}

int GetArrayNumberElem(const Cell& inArray, int inIndex, Cell& outValue)
{
    // Longint and real arrays alone are read here, without the general path of GetArrayCVElem. A
    // wrong array kind leaves outValue alone; a bad index makes it undefined.
    const unsigned char kind = inArray.fKind;
    if (kind != CV_LongArray && kind != CV_RealArray)
        return kCV_BadKind;
    const int size = kind == CV_LongArray ? 4 : 8;
    const uint8_t* slot = ArrayNumberSlot(inArray, inIndex, size);
    std::memset(&outValue, 0, 16);
    if (slot == nullptr) {
        outValue.fKind = CV_Undefined;
        return kCV_OutOfRange;
    }
    std::memcpy(cv_Bytes(outValue) + kCVOffPayload, slot, size_t(size));
    outValue.fKind = kind == CV_LongArray ? (unsigned char)CV_Long : (unsigned char)CV_Real;
    return kCV_OK;
}

int SetArrayNumberElem(Cell& ioArray, int inIndex, const Cell& inValue)
{
    const unsigned char kind = ioArray.fKind;
    const unsigned char value = inValue.fKind;
    if ((kind != CV_LongArray && kind != CV_RealArray) || (value != CV_Long && value != CV_Real))
        return kCV_BadKind;
    const int size = kind == CV_LongArray ? 4 : 8;
    uint8_t* slot = ArrayNumberSlot(ioArray, inIndex, size);
    if (slot == nullptr)
        return kCV_OutOfRange;
    // The conversions of the adjusting copy: a real into a longint through
    // Num2Longint, a longint into a real exactly.
    if (kind == CV_LongArray) {
        const int32_t v = value == CV_Long ? cv_Get<int32_t>(inValue, kCVOffPayload)
                                           : Num2Longint(cv_Get<double>(inValue, kCVOffPayload));
        StoreAt<int32_t>(slot, v);
    } else {
        const double v =
            value == CV_Real ? cv_Get<double>(inValue, kCVOffPayload) : double(cv_Get<int32_t>(inValue, kCVOffPayload));
        StoreAt<double>(slot, v);
    }
    return kCV_OK;
}

// Refills the target with the source's elements, converted to the target's kind; its old elements
// are deleted first. An error halfway leaves the target partly filled, so SetRow and Convert pass
// a fresh array that they can discard.
int _CopyAndAdjustTypeArrayElements(const Cell& inSource, Cell& ioTarget)
{
    if (!IsArrayKind(inSource.fKind) || !IsArrayKind(ioTarget.fKind))
        return kCV_BadKind;
    int result = DeleteArrayElems(&ioTarget, 1, cv_ArrayCount(ioTarget));
    if (result != kCV_OK)
        return result;
    SetArrayCurrentIndex(ioTarget, GetArrayCurrentIndex(inSource));
    int32_t n = cv_ArrayCount(inSource);
    result = InsertArrayElems(&ioTarget, 1, n);
    if (result != kCV_OK)
        return result;
    // The loop starts at 0 because slot 0 is copied too: with n = 3, four slots are converted.
    for (int32_t i = 0; i <= n; ++i) {
        Cell element;
        bool owns = false;
        result = GetArrayCVElem(&inSource, i, 0, &element, &owns, false);
        // There is no hand-over, because the element shares its storage with the source, which has
        // to keep it.
        if (result == kCV_OK)
            result = SetArrayCVElem(&ioTarget, i, 0, &element, kCVSetConvert | kCVSetBoolsAsNumbers);
        // A legacy pointer comes with a handle of its own. It is released before the result is
        // tested, so that an error does not lose it.
        if (owns)
            effcv(&element);
        if (result != kCV_OK)
            return result;
    }
    return kCV_OK;
}

// In these appenders the source tag decides what is accepted, not the C++ type: AddLongToArray and
// AddTimeToArray both pass an int32_t, but a real array takes the first and refuses the second.
int AddBoolToArray(Cell* a, bool v) { return AppendNumber(a, NumberSource::kBool, v ? 1 : 0, 0); }
int AddShortToArray(Cell* a, short v) { return AppendNumber(a, NumberSource::kShort, v, 0); }
int AddLongToArray(Cell* a, int32_t v) { return AppendNumber(a, NumberSource::kLong, v, 0); }
int AddRealToArray(Cell* a, double v) { return AppendNumber(a, NumberSource::kReal, 0, v); }
int AddLong8ToArray(Cell* a, int64_t v) { return AppendNumber(a, NumberSource::kLong8, v, 0); }
int AddTimeToArray(Cell* a, int32_t v) { return AppendNumber(a, NumberSource::kTime, v, 0); }

int AddDateToArray(Cell* ioArray, const datum& inDate)
{
    if (ioArray->fKind != CV_DateArray)
        return kCV_BadKind;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK)
        return result;
    StoreAt(cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1), inDate);
    CommitAppend(ioArray);
    return kCV_OK;
}

int AddStringToArray(Cell* ioArray, const ovak::VString& inString)
{
    const unsigned char kind = ioArray->fKind;
    if (kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray)
        return kCV_BadKind;
    // The handle is made before the array grows, so a failed conversion leaves the array as it
    // was. It stays null for the other two kinds. If growing fails it still belongs to this method
    // and is released.
    char** text = nullptr;
    if (kind == CV_StrArray && VStringTo8ZTextHandle(inString, &text) != 0)
        return kCV_NoMemory;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK) {
        effhandle(text);
        return result;
    }
    uint8_t* slot = cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1);
    // In a CV_StrArray the record in the slot takes over the handle, so it is not released here.
    if (kind == CV_StrArray) {
        (void)ccrecord_FromHandle(text, reinterpret_cast<ccrecord*>(slot));
    } else if (kind == CV_StrFixArray) {
        unsigned char p[256];
        (void)VStringToMacPString(inString, p, sizeof p);
        StoreFixString(slot, cv_ElementSize(*ioArray), p + 1, p[0]);
    } else {
        ovak::VInlineString* s = cvdetail::InlineAt(slot);
        // The slot is just zero bytes so far, so it is made a valid empty string before FromString
        // fills it.
        cvdetail::InitEmptyInline(s);
        s->FromString(inString);
        s->fTag = ovak::VInlineString::NextTag();
    }
    CommitAppend(ioArray);
    return kCV_OK;
}

int AddMacStringToArray(Cell* ioArray, const unsigned char* inBytes, int inLength)
{
    const unsigned char kind = ioArray->fKind;
    if (inLength < 0)
        return kCV_BadCount;
    // A null pointer is an empty string, whatever positive length comes with it.
    if (inBytes == nullptr)
        inLength = 0;
    if (kind == CV_StrUnicodeArray) {
        ovak::VString s;
        if (inLength > 0 && !MacStringToVString(inBytes, inLength, s))
            return kCV_NoMemory;
        return AddStringToArray(ioArray, s);
    }
    if (kind != CV_StrArray && kind != CV_StrFixArray)
        return kCV_BadKind;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK)
        return result;
    uint8_t* slot = cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1);
    // An empty string needs no work in a CV_StrArray: the cleared slot already reads as an empty
    // text.
    if (kind == CV_StrFixArray) {
        StoreFixString(slot, cv_ElementSize(*ioArray), inBytes, inLength);
    } else if (inLength > 0 && !ccrecord_FromConcat(inBytes, nullptr, inLength, 0, reinterpret_cast<ccrecord*>(slot))) {
        std::memset(slot, 0, sizeof(ccrecord));
        return kCV_NoMemory;
    }
    CommitAppend(ioArray);
    return kCV_OK;
}

// The first byte is the length. A null pointer appends an empty string instead of failing.
int AddMacPStringToArray(Cell* ioArray, const unsigned char* inPString)
{
    if (inPString == nullptr)
        return AddMacStringToArray(ioArray, nullptr, 0);
    return AddMacStringToArray(ioArray, inPString + 1, inPString[0]);
}

int AddObjectToArray(Cell* ioArray, ovak::VJSONObject* inObject)
{
    if (ioArray->fKind != CV_ObjectArray)
        return kCV_BadKind;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK)
        return result;
    StoreAt(cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1), ovak::RetainRefCountable(inObject));
    CommitAppend(ioArray);
    return kCV_OK;
}

int AddBlobToArray(Cell* ioArray, char** inHandle)
{
    const unsigned char kind = ioArray->fKind;
    // A picture array decodes the bytes into a picture; an empty handle skips the decoding and
    // appends an empty picture.
    if (kind == CV_PictArray) {
        ovak::VPicture picture;
        if (GetHandleSize(inHandle) > 0 &&
            picture.FromPtr(*inHandle, ovak::VSize(GetHandleSize(inHandle)), ovak::VString()) != ovak::VE_OK)
            return kCV_NoMemory;
        return AddPictToArray(ioArray, picture);
    }
    if (kind != CV_BlobArray)
        return kCV_BadKind;
    // The BLOB is copied before the array grows, so the caller keeps the handle passed in, and the
    // copy is released if growing fails.
    char** copy = nullptr;
    if (handletohandle(inHandle, &copy) != 0)
        return kCV_NoMemory;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK) {
        effhandle(copy);
        return result;
    }
    uint8_t* slot = cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1);
    StoreAt<int32_t>(slot, GetHandleSize(copy));
    StoreAt(slot + 4, copy);
    CommitAppend(ioArray);
    return kCV_OK;
}

int AddPictToArray(Cell* ioArray, const ovak::VPicture& inPicture)
{
    if (ioArray->fKind != CV_PictArray)
        return kCV_BadKind;
    // The picture is copied before growing: a failure in either step appends no element, and the
    // copy is deleted if the array cannot grow.
    ovak::VPicture* copy = new (std::nothrow) ovak::VPicture(inPicture);
    if (copy == nullptr)
        return kCV_NoMemory;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK) {
        delete copy;
        return result;
    }
    StoreAt(cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1), copy);
    CommitAppend(ioArray);
    return kCV_OK;
}

int AddPictToArray(Cell* ioArray, const Cell& inPicture)
{
    if (inPicture.fKind != CV_Picture || ioArray->fKind != CV_PictArray)
        return kCV_BadKind;
    ovak::VPicture* p = cvdetail::CellPtr<ovak::VPicture>(inPicture);
    if (p != nullptr)
        return AddPictToArray(ioArray, *p);
    int result = GrowForOne(ioArray);   // a cell without picture appends a null element
    if (result == kCV_OK)
        CommitAppend(ioArray);
    return result;
}

int AddPointerToArray(Cell* ioArray, V8ZPointer* inPointer)
{
    const unsigned char kind = ioArray->fKind;
    if (kind != CV_PointerArray && kind != CV_LegacyPtrArray)
        return kCV_BadKind;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK)
        return result;
    uint8_t* slot = cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1);
    // A pointer array holds a counted reference, while a legacy array gets the pointer flattened
    // into its slot. There a null pointer leaves the cleared record as it is.
    if (kind == CV_PointerArray) {
        StoreAt(slot, ovak::RetainRefCountable(inPointer));
    } else if (inPointer != nullptr) {
        pointeurrec record;
        inPointer->GetLegacyPointer(record);
        std::memcpy(slot, &record, sizeof record);
    }
    CommitAppend(ioArray);
    return kCV_OK;
}

int AddPointerToArray(Cell* ioArray, const pointeurrec& inRecord)
{
    const unsigned char kind = ioArray->fKind;
    if (kind == CV_PointerArray) {
        V8ZPointer* p = V8ZPointer::CreateFromLegacy(inRecord);
        // CreateFromLegacy can give null for a nil record as well as for a failure, so IsNil tells
        // them apart. A nil record is appended as a null pointer.
        if (p == nullptr && !V8ZPointer::IsNil(inRecord))
            return kCV_NoMemory;
        int result = AddPointerToArray(ioArray, p);
        // AddPointerToArray has taken its own reference, so the one from CreateFromLegacy is given
        // back, after an error as well.
        if (p != nullptr)
            p->Release();
        return result;
    }
    if (kind != CV_LegacyPtrArray)
        return kCV_BadKind;
    int result = GrowForOne(ioArray);
    if (result != kCV_OK)
        return result;
    std::memcpy(cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1), &inRecord, sizeof inRecord);
    CommitAppend(ioArray);
    return kCV_OK;
}

namespace {

// A Real or Long value appended to a Real or Long array whose storage holds
// its count and has the room for one more element within its allocation:
// the element stored and the storage sized as AppendNumber and GrowForOne
// store and size them, without their checks one call at a time. False, with
// nothing changed, for any other value, array or storage (AppendNumber then
// takes it, with its errors).
[[gnu::always_inline]] inline bool AppendNumberInRoom(Cell* ioArray, const Cell& inValue)
{
    const unsigned char kind = ioArray->fKind;
    const unsigned char valueKind = inValue.fKind;
    if ((kind != CV_RealArray && kind != CV_LongArray) || (valueKind != CV_Real && valueKind != CV_Long))
        return false;
    char** h = cv_ArrayHandle(*ioArray);
    const int32_t n = cv_ArrayCount(*ioArray);
    if (h == nullptr || n < 0 || n >= INT32_MAX - 2)
        return false;
    const int64_t e = kind == CV_RealArray ? 8 : 4;
    const int32_t size = GetHandleSize(h);
    // bytes is the size with the new element, and bytes - e is what the present count needs. For a
    // longint array with n = 3 these are 20 and 16, and the new slot starts at offset 16, which is
    // index 4.
    const int64_t bytes = e * (int64_t(n) + 2);
    if (int64_t(size) < bytes - e || bytes > INT32_MAX)
        return false;   // the storage does not hold the count, or too large
    // Growth is tried within the block's allocation only. If that fails, the caller falls back to
    // GrowForOne, which may move the block.
    if (size < bytes && !GrowWithinRoom(h, EnlargedArraySize(int32_t(bytes))))
        return false;
    uint8_t* slot = reinterpret_cast<uint8_t*>(*h) + (bytes - e);
    if (kind == CV_RealArray) {
        const double v = valueKind == CV_Real ? cv_Get<double>(inValue, kCVOffPayload)
                                              : double(cv_Get<int32_t>(inValue, kCVOffPayload));
        StoreAt<double>(slot, v);
    } else {
        int32_t v;
        if (valueKind == CV_Long) {
            v = cv_Get<int32_t>(inValue, kCVOffPayload);
        } else {
            // A whole number within the range is itself (Num2Longint's
            // first answer); any other rounds there.
            const double r = cv_Get<double>(inValue, kCVOffPayload);
            // The range is tested before the cast, since casting a double outside the range of
            // int32_t is undefined. NaN fails the comparisons too. So 7.0 is stored as 7 directly,
            // while 7.5 and NaN go to Num2Longint.
            const bool whole = r >= -2147483648.0 && r <= 2147483647.0 && double(int32_t(r)) == r;
            v = whole ? int32_t(r) : Num2Longint(r);
        }
        StoreAt<int32_t>(slot, v);
    }
    cv_SetArrayCount(*ioArray, n + 1);
    return true;
}

}   // namespace

int AddCVToArray(Cell* ioArray, const Cell& inValue)
{
    // The quick path is tried first. Its false does not mean an error; the switch below then finds
    // the real result.
    if (AppendNumberInRoom(ioArray, inValue))
        return kCV_OK;
    const uint8_t* b = cv_Bytes(inValue);
    switch (inValue.fKind) {
        case CV_Alpha: return AddMacPStringToArray(ioArray, b + 2);
        case CV_StrVar: return AddMacPStringToArray(ioArray, b + kCVOffStrVarString);
        case CV_Real: return AddRealToArray(ioArray, cv_Get<double>(inValue, kCVOffPayload));
        case CV_Text: {
            // A text cell without a handle appends an empty string, so the null handle is not
            // dereferenced.
            const ccrecord* r = cvdetail::CellText(inValue);
            if (r->handle == nullptr)
                return AddMacStringToArray(ioArray, nullptr, 0);
            int length = ccrecord_GetLength(*r);
            int32_t size = GetHandleSize(r->handle);
            if (length > size)
                length = size;   // never read past the handle
            return AddMacStringToArray(ioArray, reinterpret_cast<const unsigned char*>(*r->handle), length);
        }
        case CV_Date: return AddDateToArray(ioArray, cv_Get<datum>(inValue, kCVOffPayload));
        case CV_Bool: return AddBoolToArray(ioArray, inValue.fPayload[0] != 0);
        case CV_Word: return AddShortToArray(ioArray, cv_Get<int16_t>(inValue, kCVOffPayload));
        case CV_Long: return AddLongToArray(ioArray, cv_Get<int32_t>(inValue, kCVOffPayload));
        case CV_Picture: return AddPictToArray(ioArray, inValue);
        case CV_Time: return AddTimeToArray(ioArray, cv_Get<int32_t>(inValue, kCVOffPayload));
        case CV_LegacyPtr: {
            pointeurrec record;
            std::memset(&record, 0, sizeof record);
            char** h = cvdetail::CellPtr<char*>(inValue);
            if (h != nullptr)
                std::memcpy(&record, *h, size_t(std::min<int32_t>(GetHandleSize(h), sizeof record)));
            return AddPointerToArray(ioArray, record);
        }
        case CV_Long8: return AddLong8ToArray(ioArray, cv_Get<int64_t>(inValue, kCVOffPayload));
        case CV_Blob: return AddBlobToArray(ioArray, cv_Get<char**>(inValue, kCVOffBlobHandle));
        case CV_StrUnicode: {
            const ovak::VInlineString* u = cvdetail::CellInline(inValue);
            // Unicode text is copied straight into the cleared slot of a Unicode array and gets a
            // tag of its own. Other arrays get it by way of a VString, and AddStringToArray
            // refuses those that do not hold texts.
            if (ioArray->fKind == CV_StrUnicodeArray) {
                int result = GrowForOne(ioArray);
                if (result != kCV_OK)
                    return result;
                ovak::VInlineString* s = cvdetail::InlineAt(cvdetail::Slot(*ioArray, cv_ArrayCount(*ioArray) + 1));
                s->InitWithString(*u);
                s->fTag = ovak::VInlineString::NextTag();
                CommitAppend(ioArray);
                return kCV_OK;
            }
            ovak::VString text;
            if (!CVToString(inValue, text))
                return kCV_BadKind;
            return AddStringToArray(ioArray, text);
        }
        case CV_Object: return AddObjectToArray(ioArray, cvdetail::CellPtr<ovak::VJSONObject>(inValue));
        case CV_Pointer: return AddPointerToArray(ioArray, cvdetail::CellPtr<V8ZPointer>(inValue));
        default: return kCV_BadKind;
    }
}

bool GetBoolFromArray(const Cell& inArray, int inIndex)
{
    // A wrong kind or index reads as false, so the caller cannot tell it from a stored false.
    if (inArray.fKind != CV_BoolArray || !cvdetail::HasSlot(inArray, inIndex))
        return false;
    return cvdetail::GetBit(reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(inArray)), inIndex);
}

int32_t GetLongFromArray(const Cell& inArray, int inIndex)
{
    if (!cvdetail::HasSlot(inArray, inIndex))
        return 0;
    const uint8_t* slot = nullptr;
    switch (inArray.fKind) {
        case CV_RealArray: {
            slot = cvdetail::Slot(inArray, inIndex);
            double r = std::trunc(LoadAt<double>(slot));
            // The test is written so that NaN, for which both comparisons are false, also takes
            // this exit; the cast below would be undefined for such values.
            if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
                return INT32_MIN;
            // The real is truncated towards zero, then cut to its low 32 bits: 2.9 gives 2, and
            // 4294967298.0 gives 2 as well.
            return Low32(int64_t(r));
        }
        case CV_ShortArray: return LoadAt<int16_t>(cvdetail::Slot(inArray, inIndex));
        case CV_LongArray: return LoadAt<int32_t>(cvdetail::Slot(inArray, inIndex));
        default: return 0;
    }
}

double GetRealFromArray(const Cell& inArray, int inIndex)
{
    if (inArray.fKind == CV_RealArray)
        return cvdetail::HasSlot(inArray, inIndex) ? LoadAt<double>(cvdetail::Slot(inArray, inIndex)) : 0.0;
    // Short and longint elements widen exactly to double; the remaining kinds, time and Long8
    // arrays included, come out of GetLongFromArray as 0.
    return GetLongFromArray(inArray, inIndex);
}

void GetDateFromArray(const Cell& inArray, int inIndex, datum* outDate)
{
    if (outDate == nullptr)
        return;
    *outDate = datum{0, 0, 0};
    if (inArray.fKind == CV_DateArray && cvdetail::HasSlot(inArray, inIndex))
        *outDate = LoadAt<datum>(cvdetail::Slot(inArray, inIndex));
}

int GetStrFixFromArray(const Cell& inArray, int inIndex, unsigned char* outBuffer, int inSize)
{
    if (outBuffer == nullptr || inSize < 1)
        return kCV_BadCount;
    // The buffer is emptied before the kind and index tests, so an error after this point leaves
    // an empty Pascal string.
    outBuffer[0] = 0;
    if (inArray.fKind != CV_StrFixArray)
        return kCV_BadKind;
    if (!cvdetail::HasSlot(inArray, inIndex))
        return kCV_OutOfRange;
    const uint8_t* slot = cvdetail::Slot(inArray, inIndex);
    int room = cv_ElementSize(inArray) - 1;
    int length = slot[0] > room ? room : slot[0];
    unsigned char buffer[256];
    buffer[0] = uint8_t(length);
    std::memcpy(buffer + 1, slot + 1, size_t(length));
    // inSize counts the length byte, so a buffer of 8 takes 7 characters. The cut is made in the
    // local buffer, before anything is copied to outBuffer.
    if (length > inSize - 1)
        _truncate(buffer, short(inSize - 1 > 255 ? 255 : inSize - 1));
    std::memcpy(outBuffer, buffer, size_t(buffer[0]) + 1);
    return kCV_OK;
}

int GetStrFromArray(const Cell& inArray, int inIndex, unsigned char* outBuffer, int inSize)
{
    if (inArray.fKind == CV_StrFixArray)
        return GetStrFixFromArray(inArray, inIndex, outBuffer, inSize);
    if (outBuffer == nullptr || inSize < 1)
        return kCV_BadCount;
    outBuffer[0] = 0;
    if (inArray.fKind != CV_StrArray && inArray.fKind != CV_StrUnicodeArray)
        return kCV_BadKind;
    if (!cvdetail::HasSlot(inArray, inIndex))
        return kCV_OutOfRange;
    Cell element;
    bool owns = false;
    // For these two kinds the value shares the array's storage, so owns stays false and nothing is
    // released.
    int result = GetArrayCVElem(&inArray, inIndex, 0, &element, &owns, false);
    if (result != kCV_OK)
        return result;
    (void)CVToMacPString(element, outBuffer, unsigned(inSize), true);
    return kCV_OK;
}

int GetTextFromArray(const Cell& inArray, int inIndex, char** ioHandle)
{
    const unsigned char kind = inArray.fKind;
    if (kind != CV_StrArray && kind != CV_StrFixArray && kind != CV_StrUnicodeArray)
        return kCV_BadKind;
    if (ioHandle == nullptr)
        return kCV_DataRefused;
    if (!cvdetail::HasSlot(inArray, inIndex))
        return kCV_OutOfRange;
    Cell element;
    bool owns = false;
    int result = GetArrayCVElem(&inArray, inIndex, 0, &element, &owns, false);
    if (result != kCV_OK)
        return result;
    char** bytes = nullptr;
    if (!CVToMacTextHandle(element, &bytes) && bytes == nullptr) {
        // an empty Unicode conversion gives no handle: an empty text
        if (kind != CV_StrUnicodeArray)
            return kCV_NoMemory;
    }
    int32_t size = GetHandleSize(bytes);
    // The caller's handle is resized to the text and its old contents are replaced. If that fails,
    // the converted handle is still this method's to release.
    if (sethsize(ioHandle, size) != 0) {
        effhandle(bytes);
        return kCV_NoMemory;
    }
    if (size > 0)
        std::memcpy(*ioHandle, *bytes, size_t(size));
    effhandle(bytes);
    return kCV_OK;
}

bool SetPictInArray(Cell* ioArray, int inIndex, const ovak::VPicture& inPicture)
{
    if (ioArray->fKind != CV_PictArray || !cvdetail::HasSlot(*ioArray, inIndex))
        return false;
    uint8_t* slot = cvdetail::Slot(*ioArray, inIndex);
    ovak::VPicture* element = LoadAt<ovak::VPicture*>(slot);
    if (element != nullptr) {
        *element = inPicture;
        return true;
    }
    element = new (std::nothrow) ovak::VPicture(inPicture);
    // The pointer is stored even when the allocation failed: the slot was null already, so it
    // stays null and false is returned.
    StoreAt(slot, element);
    return element != nullptr;
}
