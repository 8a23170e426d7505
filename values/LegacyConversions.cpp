// Whole values between the current and the legacy forms: pointer objects
// and 42-byte records, picture objects and picture handles, Unicode and
// legacy texts, and the preparation of inline strings for plug-ins. New
// storage is built completely before it replaces the old, so a memory
// failure leaves the value as it was (pictures excepted, as stated).
#include <new>

#include "platform/mac/MacHandles.h"
#include "platform/mac/MacRoman.h"
#include "values/ArrayElements.h"
#include "values/Conversions.h"
#include "values/LegacyForms.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;
using cvdetail::LoadAt;
using cvdetail::StoreAt;

namespace {

int32_t Slots(const Cell& inCell) { return cvdetail::SlotRoom(inCell); }

// The kind of row 0 stands for all rows of a two-dimensional array. CV_Undefined comes back for
// other kinds and for an array without rows, so callers may compare the answer without testing for
// CV_Array2D first.
unsigned char RowKind(const Cell& inArray)
{
    if (inArray.fKind != CV_Array2D || Slots(inArray) < 1)
        return CV_Undefined;
    return cvdetail::Slot(inArray, 0)[0];
}

// Callers that don't want the answer pass null, as the two picture array copies below do.
void SetFlag(bool* outFlag, bool inValue)
{
    if (outFlag != nullptr)
        *outFlag = inValue;
}

// Runs inConvert on every row, from the last to row 0. Without inDisposeOld
// the rows handle is duplicated first so that the original value keeps its
// own rows; with it the original rows handle goes once the copy is made.
template <class F>
int ConvertRows(Cell& ioArray, bool inDisposeOld, F inConvert)
{
    // The duplicate holds only the row records. Each row in it still refers to the same element
    // storage as the original row until inConvert replaces it.
    char** original = cv_ArrayHandle(ioArray);
    char** rows = nullptr;
    if (handletohandle(original, &rows) != 0)
        return kCV_NoMemory;
    // The rows visited are those the handle has room for, but no more than the element count plus
    // row 0: with a count of 3, at most rows 3, 2, 1 and 0.
    int32_t slots = int32_t(GetHandleSize(rows) / kCVRowSize);
    if (slots > cv_ArrayCount(ioArray) + 1)
        slots = cv_ArrayCount(ioArray) + 1;
    if (inDisposeOld)
        effhandle(original);
    cv_SetArrayHandle(ioArray, rows);
    int result = kCV_OK;
    for (int32_t i = slots - 1; i >= 0; --i) {
        uint8_t* slot = reinterpret_cast<uint8_t*>(*rows) + size_t(i) * kCVRowSize;
        Cell row;
        cvdetail::RowToCell(slot, row);
        result = inConvert(row);
        // The row is written back before the result is tested. A failed picture conversion may
        // have disposed of the row's storage and made the row CV_Undefined, and the slot must not
        // keep the old handle.
        cvdetail::CellToRow(row, slot);
        if (result != kCV_OK)
            break;   // the rows done so far stay converted
    }
    return result;
}

// The record is cleared first, so a null pointer object gives a record of zeros rather than stack
// contents.
void RecordOf(V8ZPointer* inPointer, pointeurrec& outRecord)
{
    std::memset(&outRecord, 0, sizeof outRecord);
    if (inPointer != nullptr)
        inPointer->GetLegacyPointer(outRecord);
}

// Builds the whole block of records before touching ioArray, so a failure up to that point leaves
// the array as it was. Elements are converted from 1 on; element 0 is not.
int PointersToRecords(Cell& ioArray, bool inDisposeOld)
{
    int32_t n = cv_ArrayCount(ioArray);
    int32_t slots = Slots(ioArray);
    // The size is computed in 64 bits because a large count would overflow 32. With 42-byte
    // records a count of 3 needs 42 * 4 = 168 bytes, and the largest count that fits is 51130562.
    int64_t bytes = int64_t(sizeof(pointeurrec)) * (int64_t(n) + 1);
    if (n < 0 || bytes > INT32_MAX)
        return kCV_NoMemory;
    char** records = nouvhandle(int32_t(bytes), 0);
    if (records == nullptr)
        return kCV_NoMemory;
    for (int32_t i = 1; i < slots; ++i) {
        pointeurrec r;
        RecordOf(LoadAt<V8ZPointer*>(cvdetail::Slot(ioArray, i)), r);
        std::memcpy(*records + size_t(i) * sizeof r, &r, sizeof r);
    }
    // Disposal must come while the kind is still CV_PointerArray, so that the old storage is
    // treated as pointer objects. The new kind and handle are set afterwards.
    if (inDisposeOld)
        DisposeCV(&ioArray);
    ioArray.fKind = CV_LegacyPtrArray;
    cv_SetArrayHandle(ioArray, records);
    return kCV_OK;
}

// The reverse of PointersToRecords: one pointer object is made per record, from element 1 on, and
// ioArray changes only when all of them exist.
int RecordsToPointers(Cell& ioArray, bool inDisposeOld)
{
    int32_t n = cv_ArrayCount(ioArray);
    int32_t slots = Slots(ioArray);
    // Eight bytes per pointer, element 0 included: a count of 3 needs 32 bytes.
    int64_t bytes = 8 * (int64_t(n) + 1);
    if (n < 0 || bytes > INT32_MAX)
        return kCV_NoMemory;
    char** pointers = nouvhandle(int32_t(bytes), 0);
    if (pointers == nullptr)
        return kCV_NoMemory;
    for (int32_t i = 1; i < slots; ++i) {
        pointeurrec r;
        std::memcpy(&r, cvdetail::Slot(ioArray, i), sizeof r);
        V8ZPointer* p = V8ZPointer::CreateFromLegacy(r);
        // A null object is the right result for a nil record, so only a null made from a record
        // that is not nil counts as a failure.
        if (p == nullptr && !V8ZPointer::IsNil(r)) {
            // Gives back the objects made for elements 1 to i - 1 before the block that holds them
            // is freed. The source records are still intact at this point.
            for (int32_t j = 1; j < i; ++j)
                if (auto* q = LoadAt<V8ZPointer*>(reinterpret_cast<uint8_t*>(*pointers) + size_t(j) * 8))
                    q->Release();
            effhandle(pointers);
            return kCV_NoMemory;
        }
        StoreAt(reinterpret_cast<uint8_t*>(*pointers) + size_t(i) * 8, p);
    }
    // The records are plain bytes inside the one handle, so freeing that handle is enough here;
    // there are no elements to release one by one.
    if (inDisposeOld)
        effhandle(cv_ArrayHandle(ioArray));
    ioArray.fKind = CV_PointerArray;
    cv_SetArrayHandle(ioArray, pointers);
    return kCV_OK;
}

// A picture's encoded bytes in a new handle (null for no or an empty picture).
bool PictureHandle(const ovak::VPicture* inPicture, char*** outHandle)
{
    *outHandle = nullptr;
    // Having nothing to copy is a success: true with a null handle. Callers must go by the return
    // value, not by the handle, to detect a failure.
    if (inPicture == nullptr || inPicture->GetDataSize() == 0)
        return true;
    // Handle sizes are signed 32-bit numbers, so larger data is refused before the cast below
    // could change its size.
    if (inPicture->GetDataSize() > ovak::VSize(INT32_MAX))
        return false;
    char** h = nouvhandle(int32_t(inPicture->GetDataSize()));
    if (h == nullptr)
        return false;
    std::memcpy(*h, inPicture->GetDataPtr(), inPicture->GetDataSize());
    *outHandle = h;
    return true;
}

// A new picture object from a handle's bytes (an empty picture for none).
ovak::VPicture* PictureFromHandle(char** inHandle)
{
    auto* p = new (std::nothrow) ovak::VPicture;
    if (p == nullptr || GetHandleSize(inHandle) == 0)
        return p;
    // A null return means failure only, since a handle without bytes has already returned an empty
    // picture. The half-made object is deleted here because the caller never sees it.
    if (p->FromPtr(*inHandle, ovak::VSize(GetHandleSize(inHandle)), ovak::VString()) != ovak::VE_OK) {
        delete p;
        return nullptr;
    }
    return p;
}

// Makes a handle for each picture, element 0 included, unlike the pointer arrays. The kind stays
// CV_PictArray in both forms, so the cell does not tell which form it holds: the caller has to
// know, and converting twice would read handles as picture objects.
int PicturesToHandles(Cell& ioArray, bool inDisposeOld)
{
    int32_t n = cv_ArrayCount(ioArray);
    int32_t slots = Slots(ioArray);
    // The range test is done in 64 bits, and the 32-bit product 8 * (n + 1) is evaluated only when
    // it fits; a count of 3 gives 32.
    char** handles = n < 0 ? nullptr : nouvhandle(int32_t(8 * (int64_t(n) + 1) > INT32_MAX ? -1 : 8 * (n + 1)), 0);
    bool ok = handles != nullptr;
    for (int32_t i = 0; ok && i < slots; ++i) {
        char** h = nullptr;
        ok = PictureHandle(LoadAt<ovak::VPicture*>(cvdetail::Slot(ioArray, i)), &h);
        StoreAt(reinterpret_cast<uint8_t*>(*handles) + size_t(i) * 8, h);
    }
    if (!ok) {
        // This walks all slots, also those the loop above did not reach, so it depends on them
        // reading as null in the new block.
        for (int32_t i = 0; handles != nullptr && i < slots; ++i)
            effhandle(LoadAt<char**>(reinterpret_cast<uint8_t*>(*handles) + size_t(i) * 8));
        effhandle(handles);
        // On failure the array is given up, not kept: its storage goes if the caller asked for
        // disposal, and the cell becomes CV_Undefined either way. Without disposal the old storage
        // is left to whoever else holds it.
        if (inDisposeOld)
            DisposeCV(&ioArray);
        // Everything after the first two bytes is cleared, so no stale handle or count remains
        // behind the undefined kind.
        std::memset(cv_Bytes(ioArray) + 2, 0, sizeof(Cell) - 2);
        ioArray.fKind = CV_Undefined;
        return kCV_NoMemory;
    }
    if (inDisposeOld)
        DisposeCV(&ioArray);
    cv_SetArrayHandle(ioArray, handles);
    return kCV_OK;
}

// The reverse of PicturesToHandles, but a failure here leaves the array of handles unchanged,
// because nothing of it is freed until all pictures are made.
int HandlesToPictures(Cell& ioArray, bool inDisposeOld)
{
    int32_t n = cv_ArrayCount(ioArray);
    int32_t slots = Slots(ioArray);
    char** pictures = n < 0 ? nullptr : nouvhandle(int32_t(8 * (int64_t(n) + 1) > INT32_MAX ? -1 : 8 * (n + 1)), 0);
    if (pictures == nullptr)
        return kCV_NoMemory;
    for (int32_t i = 0; i < slots; ++i) {
        char** h = LoadAt<char**>(cvdetail::Slot(ioArray, i));
        // A null handle gives a null picture, while a handle of size 0 gives an empty picture
        // object. Only a null picture from a real handle is a failure.
        ovak::VPicture* p = h != nullptr ? PictureFromHandle(h) : nullptr;
        if (h != nullptr && p == nullptr) {
            for (int32_t j = 0; j < i; ++j)
                delete LoadAt<ovak::VPicture*>(reinterpret_cast<uint8_t*>(*pictures) + size_t(j) * 8);
            effhandle(pictures);
            return kCV_NoMemory;
        }
        StoreAt(reinterpret_cast<uint8_t*>(*pictures) + size_t(i) * 8, p);
    }
    // The element handles must be freed before the array handle, since their values are read from
    // its block.
    if (inDisposeOld) {
        for (int32_t i = 0; i < slots; ++i)
            effhandle(LoadAt<char**>(cvdetail::Slot(ioArray, i)));
        effhandle(cv_ArrayHandle(ioArray));
    }
    cv_SetArrayHandle(ioArray, pictures);
    return kCV_OK;
}

// Copies the texts into a new array of kind inKind and swaps it in. The old array is disposed of
// only after the copy has succeeded, so a failure leaves ioArray unchanged.
int TextArrayTo(Cell& ioArray, unsigned char inKind, bool inOwnsStorage)
{
    Cell fresh;
    // The new array starts with no elements; the copy that follows has to bring it to the size of
    // the source.
    int result = NewArray(&fresh, inKind, 0, 0);
    if (result == kCV_OK)
        result = _CopyAndAdjustTypeArrayElements(ioArray, fresh);
    if (result != kCV_OK) {
        effcv(&fresh);
        return result;
    }
    if (inOwnsStorage)
        DisposeCV(&ioArray);
    // The plain assignment hands the new storage to ioArray, so fresh must not be disposed of
    // after it.
    ioArray = fresh;
    return kCV_OK;
}

// True when a kind is a text kind not yet in the wanted form. CV_Text applies when Unicode is
// wanted and does not when legacy text is wanted, because it is legacy text already.
bool UnicodeApplies(bool inUnicode, unsigned char inKind)
{
    if (inUnicode)
        return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrArray ||
               inKind == CV_StrFixArray;
    return inKind == CV_StrUnicode || inKind == CV_StrUnicodeArray;
}

// Converts the real arrays held by the rows through inConvert, building a new rows handle. *ioRows
// is replaced only after the last row succeeds, and the old rows handle is not freed here, so a
// caller that still needs it must keep its own copy of the pointer.
int ConvertRows2D(char*** ioRows, int16_t (*inConvert)(char***))
{
    if (ioRows == nullptr || *ioRows == nullptr)
        return 0;
    char** source = *ioRows;
    int32_t slots = GetHandleSize(source) / kCVRowSize;
    // Only row 0 is checked; the other rows are taken to be of the same kind. No rows, or rows of
    // another kind, count as success with nothing changed.
    if (slots < 1 || reinterpret_cast<uint8_t*>(*source)[0] != CV_RealArray)
        return 0;
    char** rows = nouvhandle(slots * kCVRowSize, 0);
    if (rows == nullptr)
        return erreure;
    for (int32_t i = 0; i < slots; ++i) {
        Cell row;
        cvdetail::RowToCell(reinterpret_cast<uint8_t*>(*source) + size_t(i) * kCVRowSize, row);
        // inConvert works on a local variable, so the handle recorded in the source row stays as
        // it is even when the call replaces it.
        char** storage = cv_ArrayHandle(row);
        int16_t err = inConvert(&storage);
        if (err != 0) {
            // Rows 0 to i - 1 of the new block hold converted storage that nothing else refers to
            // yet, so it is freed before the block.
            for (int32_t j = 0; j < i; ++j) {
                Cell done;
                cvdetail::RowToCell(reinterpret_cast<uint8_t*>(*rows) + size_t(j) * kCVRowSize, done);
                effhandle(cv_ArrayHandle(done));
            }
            effhandle(rows);
            return err;
        }
        // The other fields of the row are carried over from the source; only the storage handle
        // differs.
        cv_SetArrayHandle(row, storage);
        cvdetail::CellToRow(row, reinterpret_cast<uint8_t*>(*rows) + size_t(i) * kCVRowSize);
    }
    *ioRows = rows;
    return 0;
}

}  // namespace

int16_t ConvertArray2D8To10(char*** ioRows) { return int16_t(ConvertRows2D(ioRows, ConvertArray8To10)); }
int16_t ConvertArray2D10To8(char*** ioRows) { return int16_t(ConvertRows2D(ioRows, ConvertArray10To8)); }

// Turns a pointer value into its legacy form, alone, in an array or in the rows of a
// two-dimensional array. Other kinds return kCV_OK with the value untouched and *outConverted
// false.
int ConvertV8ZPointerToPointeurrec(Cell* ioValue, bool inDisposeOld, bool* outConverted)
{
    SetFlag(outConverted, false);
    switch (ioValue->fKind) {
        case CV_Pointer: {
            V8ZPointer* p = cvdetail::CellPtr<V8ZPointer>(*ioValue);
            char** h = nullptr;
            int result = kCV_OK;
            // A null pointer object becomes a null handle here, whereas a null array element
            // becomes a record of zeros.
            if (p != nullptr) {
                h = nouvhandle(int32_t(sizeof(pointeurrec)));
                if (h == nullptr) {
                    result = kCV_NoMemory;
                } else {
                    pointeurrec r;
                    RecordOf(p, r);
                    std::memcpy(*h, &r, sizeof r);
                }
            }
            // Release gives up this cell's reference only; the object may live on through other
            // holders.
            if (inDisposeOld && p != nullptr)
                p->Release();
            ioValue->fKind = CV_LegacyPtr;
            cvdetail::SetCellPtr(*ioValue, h);
            SetFlag(outConverted, true);
            return result;
        }
        case CV_PointerArray:
            return PointersToRecords(*ioValue, inDisposeOld);
        case CV_Array2D:
            if (RowKind(*ioValue) != CV_PointerArray)
                return kCV_OK;
            SetFlag(outConverted, true);
            // inDisposeOld is used twice: ConvertRows applies it to the rows handle, and the
            // lambda to the storage of each row.
            return ConvertRows(*ioValue, inDisposeOld, [&](Cell& row) { return PointersToRecords(row, inDisposeOld); });
        default:
            return kCV_OK;
    }
}

// The reverse conversion, from legacy records to pointer objects. For arrays *outConverted is set
// before the work starts, so the result code must be read first: the flag may be true together
// with an error.
int ConvertPointeurrecToV8ZPointer(Cell* ioValue, bool inDisposeOld, bool* outConverted)
{
    SetFlag(outConverted, false);
    switch (ioValue->fKind) {
        case CV_LegacyPtr: {
            char** h = cvdetail::CellPtr<char*>(*ioValue);
            V8ZPointer* p = nullptr;
            // A handle too short for one whole record is not read; the cell then becomes a
            // CV_Pointer holding null.
            if (GetHandleSize(h) >= int32_t(sizeof(pointeurrec))) {
                pointeurrec r;
                std::memcpy(&r, *h, sizeof r);
                p = V8ZPointer::CreateFromLegacy(r);
                // Returning here is still harmless to the value: neither the handle nor the cell
                // has been changed.
                if (p == nullptr && !V8ZPointer::IsNil(r))
                    return kCV_NoMemory;
            }
            if (inDisposeOld)
                effhandle(h);
            ioValue->fKind = CV_Pointer;
            cvdetail::SetCellPtr(*ioValue, p);
            SetFlag(outConverted, true);
            return kCV_OK;
        }
        case CV_LegacyPtrArray:
            SetFlag(outConverted, true);
            return RecordsToPointers(*ioValue, inDisposeOld);
        case CV_Array2D:
            if (RowKind(*ioValue) != CV_LegacyPtrArray)
                return kCV_OK;
            SetFlag(outConverted, true);
            return ConvertRows(*ioValue, inDisposeOld, [&](Cell& row) { return RecordsToPointers(row, inDisposeOld); });
        default:
            return kCV_OK;
    }
}

// Names the same kinds that ConvertV8ZPointerToPointeurrec acts on, and must be kept in step with
// its switch.
void TestConvertV8ZPointerToPointeurrec(const Cell& inValue, bool* outWouldConvert)
{
    SetFlag(outWouldConvert, inValue.fKind == CV_Pointer || inValue.fKind == CV_PointerArray ||
                                 RowKind(inValue) == CV_PointerArray);
}

// Replaces picture objects by handles with their encoded bytes. The kind is the same before and
// after, so the caller must keep track of which form the cell is in. A single picture survives a
// memory failure, while an array becomes CV_Undefined.
int ConvertVPictureToPicHandle(Cell* ioValue, bool inDisposeOld, bool* outConverted)
{
    SetFlag(outConverted, false);
    switch (ioValue->fKind) {
        case CV_Picture: {
            ovak::VPicture* p = cvdetail::CellPtr<ovak::VPicture>(*ioValue);
            char** h = nullptr;
            if (!PictureHandle(p, &h))
                return kCV_NoMemory;
            // The object is deleted only once its bytes are copied, and before the payload that
            // points to it is overwritten.
            if (inDisposeOld)
                delete p;
            cv_Set(*ioValue, kCVOffPayload, h);
            // The handle form also records the byte size in the cell; the object form keeps 0
            // there, as ConvertPicHandleToVPicture sets it.
            cv_Set<int32_t>(*ioValue, kCVOffPicHandleSize, GetHandleSize(h));
            SetFlag(outConverted, true);
            return kCV_OK;
        }
        case CV_PictArray:
            SetFlag(outConverted, true);
            return PicturesToHandles(*ioValue, inDisposeOld);
        case CV_Array2D:
            if (RowKind(*ioValue) != CV_PictArray)
                return kCV_OK;
            SetFlag(outConverted, true);
            return ConvertRows(*ioValue, inDisposeOld, [&](Cell& row) { return PicturesToHandles(row, inDisposeOld); });
        default:
            return kCV_OK;
    }
}

// The reverse of ConvertVPictureToPicHandle. The cell must really hold the handle form, which its
// kind cannot confirm. On failure a single picture or a plain array keeps its handles.
int ConvertPicHandleToVPicture(Cell* ioValue, uint32_t, bool inDisposeOld, uint32_t, bool* outConverted)
{
    SetFlag(outConverted, false);
    switch (ioValue->fKind) {
        case CV_Picture: {
            char** h = cv_Get<char**>(*ioValue, kCVOffPayload);
            ovak::VPicture* p = h != nullptr ? PictureFromHandle(h) : nullptr;
            if (h != nullptr && p == nullptr)
                return kCV_NoMemory;
            if (inDisposeOld)
                effhandle(h);
            cv_Set<int32_t>(*ioValue, kCVOffPicHandleSize, 0);
            cvdetail::SetCellPtr(*ioValue, p);
            SetFlag(outConverted, true);
            return kCV_OK;
        }
        case CV_PictArray:
            SetFlag(outConverted, true);
            return HandlesToPictures(*ioValue, inDisposeOld);
        case CV_Array2D:
            if (RowKind(*ioValue) != CV_PictArray)
                return kCV_OK;
            SetFlag(outConverted, true);
            return ConvertRows(*ioValue, inDisposeOld, [&](Cell& row) { return HandlesToPictures(row, inDisposeOld); });
        default:
            return kCV_OK;
    }
}

// Converts in the destination: copy2cv fills outTo first, and inDisposeOld then applies to the
// storage that outTo refers to after that copy.
int ConvertVPictureArrayToPicHandleArray(const Cell* inFrom, Cell* outTo, bool inDisposeOld)
{
    copy2cv(inFrom, outTo);
    return ConvertVPictureToPicHandle(outTo, inDisposeOld, nullptr);
}

int ConvertPicHandleArrayToVPictureArray(const Cell* inFrom, Cell* outTo, bool inDisposeOld, bool inFlag)
{
    copy2cv(inFrom, outTo);
    return ConvertPicHandleToVPicture(outTo, inFlag ? 1 : 0, inDisposeOld, 0, nullptr);
}

void TestConvertVPictureToPicHandle(const Cell& inValue, bool* outWouldConvert)
{
    SetFlag(outWouldConvert,
            inValue.fKind == CV_Picture || inValue.fKind == CV_PictArray || RowKind(inValue) == CV_PictArray);
}

// Brings text values to Unicode or legacy form as inUnicode asks; values already in that form, and
// other kinds, are left alone. inOwnsStorage says whether the old storage may be disposed of; when
// false, it is left for its other holder.
int ConformToUnicodePolicy(bool inUnicode, Cell* ioValue, bool inOwnsStorage, bool* outConverted)
{
    SetFlag(outConverted, false);
    const unsigned char kind = ioValue->fKind;
    if (kind == CV_Array2D) {
        if (!UnicodeApplies(inUnicode, RowKind(*ioValue)))
            return kCV_OK;
        SetFlag(outConverted, true);
        // An owned array is converted in its own rows handle. One that is not owned goes through
        // ConvertRows, which duplicates the handle first, so the original's rows are not
        // overwritten.
        if (inOwnsStorage) {
            for (int32_t i = Slots(*ioValue) - 1; i >= 0; --i) {
                uint8_t* slot = cvdetail::Slot(*ioValue, i);
                Cell row;
                cvdetail::RowToCell(slot, row);
                int result = TextArrayTo(row, inUnicode ? CV_StrUnicodeArray : CV_StrArray, true);
                cvdetail::CellToRow(row, slot);
                if (result != kCV_OK)
                    return result;
            }
            return kCV_OK;
        }
        return ConvertRows(*ioValue, false, [&](Cell& row) {
            return TextArrayTo(row, inUnicode ? CV_StrUnicodeArray : CV_StrArray, false);
        });
    }
    if (!UnicodeApplies(inUnicode, kind))
        return kCV_OK;
    int result = kCV_OK;
    // The direction follows from the kind alone, since UnicodeApplies has already ruled out kinds
    // in the wanted form. A CV_StrFixArray becomes CV_StrUnicodeArray, and converting back gives
    // CV_StrArray, not the fixed kind.
    if (kind == CV_StrArray || kind == CV_StrFixArray)
        result = TextArrayTo(*ioValue, CV_StrUnicodeArray, inOwnsStorage);
    else if (kind == CV_StrUnicodeArray)
        result = TextArrayTo(*ioValue, CV_StrArray, inOwnsStorage);
    else if (inUnicode) {
        // The text is taken out into a separate string first, because the cell's storage may be
        // disposed of before the cell is filled again.
        ovak::VString text;
        if (!CVToString(*ioValue, text))
            return kCV_NoMemory;
        if (inOwnsStorage)
            DisposeCV(ioValue);
        result = VStringToCV(text, ioValue);
    } else {
        char** h = nullptr;
        // A false result counts as a failure only when there is no handle and the source has
        // characters. This separates an empty text, which needs no handle, from a lack of memory.
        if (!CVToMacTextHandle(*ioValue, &h) && h == nullptr && cvdetail::CellInline(*ioValue)->fLength > 0)
            return kCV_NoMemory;
        if (inOwnsStorage)
            DisposeCV(ioValue);
        ioValue->fKind = CV_Text;
        ccrecord* r = cvdetail::CellText(*ioValue);
        // Length and handle are cleared first, so the cell is a valid empty text even when the
        // branch below attaches nothing.
        r->len = 0;
        r->handle = nullptr;
        if (GetHandleSize(h) == 0)
            effhandle(h);   // the empty text has no handle
        else
            (void)ccrecord_FromHandle(h, r);
    }
    if (result == kCV_OK)
        SetFlag(outConverted, true);
    return result;
}

// Gives the answer of ConformToUnicodePolicy without converting; ownership plays no part in it.
void TestConformToUnicodePolicy(bool inUnicode, const Cell& inValue, bool, bool* outWouldConvert)
{
    SetFlag(outWouldConvert, UnicodeApplies(inUnicode, inValue.fKind) ||
                                 (inValue.fKind == CV_Array2D && UnicodeApplies(inUnicode, RowKind(inValue))));
}

// Prepares each inline string of a value, element 0 included, and stops at the first that fails;
// strings handled before it stay prepared. Kinds without inline Unicode strings succeed at once.
bool PrepareCVForExport(Cell* ioValue)
{
    switch (ioValue->fKind) {
        case CV_StrUnicode:
            return cvdetail::CellInline(*ioValue)->PrepareForExport();
        case CV_StrUnicodeArray:
            for (int32_t i = Slots(*ioValue) - 1; i >= 0; --i)
                if (!cvdetail::InlineAt(cvdetail::Slot(*ioValue, i))->PrepareForExport())
                    return false;
            return true;
        case CV_Array2D:
            if (RowKind(*ioValue) != CV_StrUnicodeArray)
                return true;
            for (int32_t i = Slots(*ioValue) - 1; i >= 0; --i) {
                // The row is a temporary cell, but its strings live in the storage it shares with
                // the array, so nothing has to be written back. The row kind was checked above, so
                // the recursion goes one level deep.
                Cell row;
                cvdetail::RowToCell(cvdetail::Slot(*ioValue, i), row);
                if (!PrepareCVForExport(&row))
                    return false;
            }
            return true;
        default:
            return true;
    }
}

// Restores the rules for an inline string that outside code may have written to: no buffer means
// length 0, the length lies between 0 and fMaxLength, and the text ends with a zero unit.
void CheckInlineStringAfterPluginCall(ovak::VInlineString* ioString)
{
    if (ioString == nullptr)
        return;
    if (ioString->fString == nullptr) {
        ioString->fLength = 0;
        return;
    }
    // A length of 300 with a maximum of 255 becomes 255. The lower limit is applied after this
    // one, so a negative maximum also ends up as length 0.
    if (ioString->fLength > ioString->fMaxLength)
        ioString->fLength = ioString->fMaxLength;
    if (ioString->fLength < 0)
        ioString->fLength = 0;   // a negative length written by a plug-in reads as empty
    // The length must be within range before this write. At full length the zero goes to index
    // fMaxLength, so the buffer needs room for fMaxLength + 1 units.
    ioString->fString[ioString->fLength] = 0;
}
