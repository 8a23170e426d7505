// Ownership of value cells: the shallow copy, the deep copy, the copy that
// goes to another process (shared values stay shared), the in-place
// update, disposal at its three levels, and the insertion and deletion of
// array elements with the storage growth rule. Loops over slots never go
// past what the element handle holds, whatever the count says.
#include <map>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VStorageLocker.h"
#include "platform/mac/MacHandles.h"
#include "platform/core/VRefPtr.h"
#include "values/CellCopy.h"
#include "values/ChampVar.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;
using cvdetail::LoadAt;
using cvdetail::StoreAt;

namespace {

// Slots 0 to n that the handle really holds.
int32_t SlotCount(const Cell& inCell)
{
    char** h = cv_ArrayHandle(inCell);
    int e = cv_ElementSize(inCell);
    if (h == nullptr || e <= 0)
        return 0;
    int64_t room = (int64_t(GetHandleSize(h)) - cv_HeaderSize(inCell.fKind)) / e;
    int64_t wanted = int64_t(cv_ArrayCount(inCell)) + 1;
    if (room < 0)
        room = 0;
    return int32_t(wanted < room ? wanted : room);
}

bool OwnsSlots(unsigned char inKind)
{
    return inKind == CV_Array2D || inKind == CV_StrArray || inKind == CV_PictArray || inKind == CV_BlobArray ||
           inKind == CV_StrUnicodeArray || inKind == CV_ObjectArray || inKind == CV_PointerArray;
}

void ResetArrayHeader(Cell& ioCell, char** inHandle)
{
    cv_SetArrayCount(ioCell, 0);
    cv_SetArrayHandle(ioCell, inHandle);
    cv_Set<int16_t>(ioCell, kCVOffArrayCurrent, 0);
}

// After a failed element copy: count 0, current 0 and an empty handle (a
// string array keeps a 4-byte handle holding its element size).
void MakeFailedArray(Cell& ioCell, char** ioHandle, int16_t inElementSize)
{
    if (ioHandle != nullptr)
        (void)sethsize(ioHandle, ioCell.fKind == CV_StrFixArray ? 4 : 0);
    if (ioHandle != nullptr && ioCell.fKind == CV_StrFixArray)
        StoreAt<int16_t>(reinterpret_cast<uint8_t*>(*ioHandle), inElementSize);
    ResetArrayHeader(ioCell, ioHandle);
}

bool BitGet(const uint8_t* inBits, int32_t inIndex) { return (inBits[inIndex / 8] >> (inIndex % 8)) & 1; }
void BitSet(uint8_t* ioBits, int32_t inIndex, bool inValue)
{
    if (inValue)
        ioBits[inIndex / 8] |= uint8_t(1 << (inIndex % 8));
    else
        ioBits[inIndex / 8] &= uint8_t(~(1 << (inIndex % 8)));
}

int32_t BoolBytes(int64_t inCount) { return int32_t(((inCount + 16) / 16) * 2); }

}  // namespace

namespace cvdetail {

int32_t SlotRoom(const Cell& inCell) { return SlotCount(inCell); }

bool HasSlot(const Cell& inCell, int32_t inIndex)
{
    if (inIndex < 0 || inIndex > cv_ArrayCount(inCell))
        return false;
    if (inCell.fKind == CV_BoolArray) {
        char** h = cv_ArrayHandle(inCell);
        return h != nullptr && int64_t(inIndex) / 8 < GetHandleSize(h);
    }
    return inIndex < SlotCount(inCell);
}

void ReleaseSlot(unsigned char inKind, uint8_t* ioSlot)
{
    switch (inKind) {
        case CV_StrArray: {
            effhandle(LoadAt<char**>(ioSlot + 2));
            std::memset(ioSlot, 0, 10);
            break;
        }
        case CV_PictArray:
            delete LoadAt<ovak::VPicture*>(ioSlot);
            StoreAt<void*>(ioSlot, nullptr);
            break;
        case CV_BlobArray:
            effhandle(LoadAt<char**>(ioSlot + 4));
            std::memset(ioSlot, 0, 12);
            break;
        case CV_StrUnicodeArray:
            InlineAt(ioSlot)->ReleaseBuffer();
            InitEmptyInline(InlineAt(ioSlot));
            break;
        case CV_ObjectArray: {
            ovak::VJSONObject* o = LoadAt<ovak::VJSONObject*>(ioSlot);
            StoreAt<void*>(ioSlot, nullptr);
            if (o != nullptr)
                o->Release();
            break;
        }
        case CV_PointerArray: {
            V8ZPointer* p = LoadAt<V8ZPointer*>(ioSlot);
            StoreAt<void*>(ioSlot, nullptr);
            if (p != nullptr)
                p->Release();
            break;
        }
        case CV_Array2D: {
            Cell row;
            RowToCell(ioSlot, row);
            effcv(&row);
            std::memset(ioSlot, 0, kCVRowSize);
            break;
        }
        default:
            break;
    }
}

}  // namespace cvdetail

void copy2cv(const Cell* inSource, Cell* outTarget)
{
    const unsigned char kind = inSource->fKind;
    outTarget->fKind = kind;
    const uint8_t* s = cv_Bytes(*inSource);
    uint8_t* t = cv_Bytes(*outTarget);
    switch (kind) {
        case CV_Alpha:
            std::memcpy(t + 2, s + 2, size_t(s[2]) + 1);
            return;
        case CV_Real:
        case CV_Picture:
        case CV_LegacyPtr:
        case CV_Long8:
        case CV_Object:
        case CV_Pointer:
        case CV_Collection:
            std::memcpy(t + 2, s + 2, 8);
            return;
        case CV_Text:
            std::memcpy(t + 2, s + 2, 10);
            return;
        case CV_Word:
            std::memcpy(t + 2, s + 2, 2);
            return;
        case CV_Date:
            std::memcpy(t + 2, s + 2, 6);
            return;
        case CV_Long:
        case CV_Time:
            std::memcpy(t + 2, s + 2, 4);
            return;
        case CV_Bool:
            t[2] = s[2];
            return;
        case CV_StrVar: {
            int16_t declared = cv_Get<int16_t>(*inSource, kCVOffStrVarLength);
            int length = s[4];
            if (declared >= 0 && length > declared)
                length = declared;
            cv_Set(*outTarget, kCVOffStrVarLength, declared);
            std::memcpy(t + 5, s + 5, size_t(length));
            t[4] = uint8_t(length);
            return;
        }
        case CV_Blob:
            std::memcpy(t + 2, s + 2, 12);
            return;
        case CV_StrUnicode:
            std::memcpy(t + 2, s + 2, 20);
            return;
        default:
            if (IsArrayKind(kind))
                std::memcpy(t + 2, s + 2, 14);
            return;
    }
}

bool UpdateHandle(char** inSource, char*** ioTarget)
{
    if (inSource == *ioTarget)
        return true;
    int32_t size = GetHandleSize(inSource);
    if (inSource == nullptr || size == 0) {
        effhandle(ioTarget);
        return true;
    }
    if (*ioTarget == nullptr) {
        char** h = nouvhandle(size);
        if (h == nullptr)
            return false;
        *ioTarget = h;
    } else if (sethsize(*ioTarget, size) != 0) {
        return false;
    }
    std::memcpy(**ioTarget, *inSource, size_t(size));
    return true;
}

namespace {

// Deep copy of an array into a target whose kind is already set and which
// owns nothing.
bool DeepCopyArray(const Cell& inSource, Cell& ioTarget)
{
    const unsigned char kind = inSource.fKind;
    int32_t count = cv_ArrayCount(inSource);
    int16_t current = cv_Get<int16_t>(inSource, kCVOffArrayCurrent);
    char** source = cv_ArrayHandle(inSource);
    int16_t elementSize = int16_t(cv_ElementSize(inSource));
    ResetArrayHeader(ioTarget, nullptr);

    if (!OwnsSlots(kind)) {
        char** copy = nullptr;
        if (handletohandle(source, &copy) != 0) {
            char** empty = nouvhandle(kind == CV_StrFixArray ? 4 : 0);
            MakeFailedArray(ioTarget, empty, elementSize);
            return false;
        }
        cv_SetArrayCount(ioTarget, count);
        cv_SetArrayHandle(ioTarget, copy);
        cv_Set(ioTarget, kCVOffArrayCurrent, current);
        return true;
    }

    int32_t size = GetHandleSize(source);
    char** h = nouvhandle(size, 0);
    if (h == nullptr) {
        MakeFailedArray(ioTarget, nouvhandle(0), elementSize);
        return false;
    }
    cv_SetArrayCount(ioTarget, count);
    cv_SetArrayHandle(ioTarget, h);
    cv_Set(ioTarget, kCVOffArrayCurrent, current);
    int32_t slots = SlotCount(inSource);
    bool ok = true;
    int32_t i = 0;
    for (; ok && i < slots; ++i) {
        const uint8_t* from = cvdetail::Slot(inSource, i);
        uint8_t* to = cvdetail::Slot(ioTarget, i);
        switch (kind) {
            case CV_Array2D: {
                Cell rowFrom, rowTo;
                cvdetail::RowToCell(from, rowFrom);
                std::memset(&rowTo, 0, sizeof rowTo);
                rowTo.fKind = CV_Undefined;
                ok = copycv(&rowFrom, &rowTo);
                if (ok)
                    cvdetail::CellToRow(rowTo, to);
                else
                    effcv(&rowTo);
                break;
            }
            case CV_StrArray: {
                ccrecord* target = reinterpret_cast<ccrecord*>(to);
                ok = target->Assign(*reinterpret_cast<const ccrecord*>(from));
                break;
            }
            case CV_PictArray: {
                ovak::VPicture* p = LoadAt<ovak::VPicture*>(from);
                ovak::VPicture* copy = nullptr;
                if (p != nullptr) {
                    copy = new (std::nothrow) ovak::VPicture(*p);
                    ok = copy != nullptr;
                }
                StoreAt(to, copy);
                break;
            }
            case CV_BlobArray: {
                char** blob = nullptr;
                ok = handletohandle(LoadAt<char**>(from + 4), &blob) == 0;
                StoreAt<int32_t>(to, GetHandleSize(blob));
                StoreAt(to + 4, blob);
                break;
            }
            case CV_StrUnicodeArray:
                cvdetail::InlineAt(to)->InitWithString(*cvdetail::InlineAt(const_cast<uint8_t*>(from)));
                break;
            case CV_ObjectArray: {
                ovak::VJSONObject* o = LoadAt<ovak::VJSONObject*>(from);
                StoreAt(to, ovak::RetainRefCountable(o));
                break;
            }
            case CV_PointerArray: {
                V8ZPointer* p = LoadAt<V8ZPointer*>(from);
                StoreAt(to, ovak::RetainRefCountable(p));
                break;
            }
            default:
                break;
        }
    }
    if (ok)
        return true;
    // Release what was copied (the failing slot owns nothing) and empty the array.
    for (int32_t j = 0; j < i; ++j)
        cvdetail::ReleaseSlot(kind, cvdetail::Slot(ioTarget, j));
    MakeFailedArray(ioTarget, h, elementSize);
    return false;
}

}  // namespace

bool copycv(const Cell* inSource, Cell* ioTarget)
{
    if (inSource == ioTarget)
        return true;
    if (inSource->fKind == ioTarget->fKind)
        return copycv_update(inSource, ioTarget);
    effcv(ioTarget);
    const unsigned char kind = inSource->fKind;
    ioTarget->fKind = kind;
    switch (kind) {
        case CV_Alpha:
        case CV_Real:
        case CV_Date:
        case CV_Bool:
        case CV_Word:
        case CV_Long:
        case CV_Time:
        case CV_StrVar:
        case CV_Long8:
            copy2cv(inSource, ioTarget);
            return true;
        case CV_Text: {
            ccrecord* target = cvdetail::CellText(*ioTarget);
            return ccrecord_From_ccrecord(*cvdetail::CellText(*inSource), target);
        }
        case CV_Picture: {
            ovak::VPicture* p = cvdetail::CellPtr<ovak::VPicture>(*inSource);
            ovak::VPicture* copy = p != nullptr ? new (std::nothrow) ovak::VPicture(*p) : nullptr;
            cvdetail::SetCellPtr(*ioTarget, copy);
            return p == nullptr || copy != nullptr;
        }
        case CV_LegacyPtr: {
            char** copy = nullptr;
            bool ok = handletohandle(cvdetail::CellPtr<char*>(*inSource), &copy) == 0;
            cvdetail::SetCellPtr(*ioTarget, copy);
            return ok;
        }
        case CV_Blob: {
            char** copy = nullptr;
            bool ok = handletohandle(cv_Get<char**>(*inSource, kCVOffBlobHandle), &copy) == 0;
            cv_Set<int32_t>(*ioTarget, kCVOffBlobSize, GetHandleSize(copy));
            cv_Set(*ioTarget, kCVOffBlobHandle, copy);
            return ok;
        }
        case CV_StrUnicode:
            cvdetail::CellInline(*ioTarget)->InitWithString(*cvdetail::CellInline(*inSource));
            return true;
        case CV_Object:
        case CV_Collection:
        case CV_Pointer: {
            ovak::IRefCountable* o = nullptr;
            if (kind == CV_Object)
                o = cvdetail::CellPtr<ovak::VJSONObject>(*inSource);
            else if (kind == CV_Collection)
                o = cvdetail::CellPtr<ovak::VJSONArray>(*inSource);
            else
                o = cvdetail::CellPtr<V8ZPointer>(*inSource);
            if (o != nullptr)
                o->Retain();
            std::memcpy(cv_Bytes(*ioTarget) + 2, cv_Bytes(*inSource) + 2, 8);
            return true;
        }
        default:
            if (IsArrayKind(kind))
                return DeepCopyArray(*inSource, *ioTarget);
            return true;
    }
}

namespace {

// The updates of copycv_update, one per way a kind holds its value.

// Text and BLOB: the handle's bytes are replaced in place (the handle kept).
bool UpdateTextCell(const Cell& inSource, Cell& ioTarget)
{
    char** h = cv_Get<char**>(ioTarget, kCVOffTextHandle);
    if (UpdateHandle(cv_Get<char**>(inSource, kCVOffTextHandle), &h)) {
        cv_Set(ioTarget, kCVOffTextHandle, h);
        cv_Set(ioTarget, kCVOffTextLength, h == nullptr ? int16_t(0) : cv_Get<int16_t>(inSource, kCVOffTextLength));
    }
    return true;
}

bool UpdateBlobCell(const Cell& inSource, Cell& ioTarget)
{
    char** h = cv_Get<char**>(ioTarget, kCVOffBlobHandle);
    if (UpdateHandle(cv_Get<char**>(inSource, kCVOffBlobHandle), &h)) {
        cv_Set(ioTarget, kCVOffBlobHandle, h);
        cv_Set<int32_t>(ioTarget, kCVOffBlobSize, GetHandleSize(h));
    }
    return true;
}

bool UpdateLegacyPtrCell(const Cell& inSource, Cell& ioTarget)
{
    char** h = cvdetail::CellPtr<char*>(ioTarget);
    bool ok = UpdateHandle(cvdetail::CellPtr<char*>(inSource), &h);
    cvdetail::SetCellPtr(ioTarget, h);
    return ok;
}

// Picture: the target's picture takes the source's (made or deleted as needed).
bool UpdatePictureCell(const Cell& inSource, Cell& ioTarget)
{
    ovak::VPicture* s = cvdetail::CellPtr<ovak::VPicture>(inSource);
    ovak::VPicture* t = cvdetail::CellPtr<ovak::VPicture>(ioTarget);
    if (s == t)
        return true;
    if (s == nullptr) {
        delete t;
        cvdetail::SetCellPtr<ovak::VPicture>(ioTarget, nullptr);
        return true;
    }
    if (t != nullptr) {
        *t = *s;
        return true;
    }
    t = new (std::nothrow) ovak::VPicture(*s);
    cvdetail::SetCellPtr(ioTarget, t);
    return t != nullptr;
}

// Arrays: one array shared by both cells only takes the count and the
// current element; another array is copied whole.
bool UpdateArrayCell(const Cell& inSource, Cell& ioTarget)
{
    if (cv_ArrayHandle(inSource) == cv_ArrayHandle(ioTarget)) {
        cv_SetArrayCount(ioTarget, cv_ArrayCount(inSource));
        cv_Set(ioTarget, kCVOffArrayCurrent, cv_Get<int16_t>(inSource, kCVOffArrayCurrent));
        return true;
    }
    effcv(&ioTarget);
    return copycv(&inSource, &ioTarget);
}

// Objects, collections and pointers: the target holds a count on the
// source's reference.
template <class T>
bool UpdateReferenceCell(const Cell& inSource, Cell& ioTarget)
{
    T* field = cvdetail::CellPtr<T>(ioTarget);
    ovak::CopyRefCountable(&field, cvdetail::CellPtr<T>(inSource));
    cvdetail::SetCellPtr(ioTarget, field);
    return true;
}

}   // namespace

bool copycv_update(const Cell* inSource, Cell* ioTarget)
{
    const unsigned char kind = inSource->fKind;
    if (kind != ioTarget->fKind)
        return false;
    switch (kind) {
        case CV_Alpha:
        case CV_Real:
        case CV_Date:
        case CV_Bool:
        case CV_Word:
        case CV_Long:
        case CV_Time:
        case CV_Long8:
            copy2cv(inSource, ioTarget);
            return true;
        case CV_Undefined:
        case CV_Null:
            return true;
        case CV_Text:
            return UpdateTextCell(*inSource, *ioTarget);
        case CV_Blob:
            return UpdateBlobCell(*inSource, *ioTarget);
        case CV_LegacyPtr:
            return UpdateLegacyPtrCell(*inSource, *ioTarget);
        case CV_Picture:
            return UpdatePictureCell(*inSource, *ioTarget);
        case CV_StrFixArray:
            // Fixed strings of another length make another array.
            if (cv_ArrayHandle(*inSource) != cv_ArrayHandle(*ioTarget) &&
                cv_ElementSize(*inSource) != cv_ElementSize(*ioTarget))
                return false;
            return UpdateArrayCell(*inSource, *ioTarget);
        case CV_Array2D:
        case CV_RealArray:
        case CV_ShortArray:
        case CV_LongArray:
        case CV_DateArray:
        case CV_StrArray:
        case CV_PictArray:
        case CV_LegacyPtrArray:
        case CV_BoolArray:
        case CV_Long8Array:
        case CV_BlobArray:
        case CV_TimeArray:
        case CV_StrUnicodeArray:
        case CV_ObjectArray:
        case CV_PointerArray:
            return UpdateArrayCell(*inSource, *ioTarget);
        case CV_StrVar:
            if (cv_Get<int16_t>(*inSource, kCVOffStrVarLength) != cv_Get<int16_t>(*ioTarget, kCVOffStrVarLength))
                return false;
            copy2cv(inSource, ioTarget);
            return true;
        case CV_StrUnicode:
            cvdetail::CellInline(*ioTarget)->FromString(*cvdetail::CellInline(*inSource));
            return true;
        case CV_Object:
            return UpdateReferenceCell<ovak::VJSONObject>(*inSource, *ioTarget);
        case CV_Collection:
            return UpdateReferenceCell<ovak::VJSONArray>(*inSource, *ioTarget);
        case CV_Pointer:
            return UpdateReferenceCell<V8ZPointer>(*inSource, *ioTarget);
        default:
            return false;
    }
}

void DisposeCV(Cell* ioCell)
{
    const unsigned char kind = ioCell->fKind;
    switch (kind) {
        case CV_Text:
            effhandle(cv_Get<char**>(*ioCell, kCVOffTextHandle));
            return;
        case CV_Picture:
            delete cvdetail::CellPtr<ovak::VPicture>(*ioCell);
            return;
        case CV_LegacyPtr:
            effhandle(cvdetail::CellPtr<char*>(*ioCell));
            return;
        case CV_Blob:
            effhandle(cv_Get<char**>(*ioCell, kCVOffBlobHandle));
            return;
        case CV_StrUnicode:
            cvdetail::CellInline(*ioCell)->ReleaseBuffer();
            return;
        case CV_Object:
            if (auto* o = cvdetail::CellPtr<ovak::VJSONObject>(*ioCell))
                o->Release();
            return;
        case CV_Collection:
            if (auto* a = cvdetail::CellPtr<ovak::VJSONArray>(*ioCell))
                a->Release();
            return;
        case CV_Pointer:
            if (auto* p = cvdetail::CellPtr<V8ZPointer>(*ioCell))
                p->Release();
            return;
        default:
            break;
    }
    if (!IsArrayKind(kind))
        return;
    if (OwnsSlots(kind)) {
        for (int32_t i = SlotCount(*ioCell) - 1; i >= 0; --i)
            cvdetail::ReleaseSlot(kind, cvdetail::Slot(*ioCell, i));
    }
    effhandle(cv_ArrayHandle(*ioCell));
}

void effcv(Cell* ioCell)
{
    DisposeCV(ioCell);
    const unsigned char kind = ioCell->fKind;
    switch (kind) {
        case CV_Text:
            cv_Set<int16_t>(*ioCell, kCVOffTextLength, 0);
            cv_Set<char**>(*ioCell, kCVOffTextHandle, nullptr);
            break;
        case CV_Picture:
        case CV_LegacyPtr:
        case CV_Object:
        case CV_Pointer:
        case CV_Collection:
            cv_Set<void*>(*ioCell, kCVOffPayload, nullptr);
            break;
        case CV_Blob:
            cv_Set<int32_t>(*ioCell, kCVOffBlobSize, 0);
            cv_Set<char**>(*ioCell, kCVOffBlobHandle, nullptr);
            break;
        case CV_StrUnicode:
            cvdetail::InitEmptyInline(cvdetail::CellInline(*ioCell));
            break;
        default:
            if (IsArrayKind(kind)) {
                cv_SetArrayCount(*ioCell, 0);
                cv_SetArrayHandle(*ioCell, nullptr);
            }
            break;
    }
    ioCell->fKind = CV_Undefined;
}

void effcv_array(Cell**& ioCells, int& ioLastIndex)
{
    if (ioCells == nullptr)
        return;
    char** h = reinterpret_cast<char**>(ioCells);
    int32_t room = GetHandleSize(h) / int32_t(sizeof(Cell));
    Cell* cells = *ioCells;
    for (int i = 0; i <= ioLastIndex && i < room; ++i)
        effcv(&cells[i]);
    effhandle(h);
    ioCells = nullptr;
    ioLastIndex = -1;
}

void ClearCV(Cell* ioCell)
{
    const unsigned char kind = ioCell->fKind;
    switch (kind) {
        case CV_Alpha:
        case CV_Bool:
            ioCell->fPayload[0] = 0;
            return;
        case CV_Real:
        case CV_Long8:
            cv_Set<uint64_t>(*ioCell, kCVOffPayload, 0);
            return;
        case CV_Date:
            cv_Set(*ioCell, kCVOffPayload, datum{0, 0, 0});
            return;
        case CV_Word:
            cv_Set<int16_t>(*ioCell, kCVOffPayload, 0);
            return;
        case CV_Long:
        case CV_Time:
            cv_Set<int32_t>(*ioCell, kCVOffPayload, 0);
            return;
        case CV_StrVar:
            ioCell->fPayload[2] = 0;
            return;
        case CV_Text:
        case CV_Picture:
        case CV_LegacyPtr:
        case CV_Blob:
        case CV_StrUnicode:
        case CV_Object:
        case CV_Pointer:
        case CV_Collection:
            effcv(ioCell);
            ioCell->fKind = kind;
            return;
        case CV_Array2D: {
            int32_t n = cv_ArrayCount(*ioCell);
            if (n < 1 || DeleteArrayElems(ioCell, 1, n) != kCV_OK || SlotCount(*ioCell) < 1)
                return;
            Cell row;
            cvdetail::RowToCell(cvdetail::Slot(*ioCell, 0), row);
            ClearCV(&row);
            cvdetail::CellToRow(row, cvdetail::Slot(*ioCell, 0));
            return;
        }
        default:
            break;
    }
    if (!IsArrayKind(kind))
        return;
    int32_t n = cv_ArrayCount(*ioCell);
    if (n > 0 && DeleteArrayElems(ioCell, 1, n) != kCV_OK)
        return;
    if (OwnsSlots(kind) && SlotCount(*ioCell) > 0)
        cvdetail::ReleaseSlot(kind, cvdetail::Slot(*ioCell, 0));
}

int16_t EnlargeArray(char** ioHandle, int32_t inBytes)
{
    if (GetHandleSize(ioHandle) >= inBytes) {
        erreure = 0;
        return 0;
    }
    return sethsize(ioHandle, EnlargedArraySize(inBytes));
}

int InsertArrayElements_sub(char** ioHandle, int32_t& ioCount, int32_t inNumber, int32_t inPosition,
                            int32_t inElementSize, int32_t inHeaderSize)
{
    if (ioHandle == nullptr)
        return kCV_NoMemory;
    int64_t bytes = int64_t(inHeaderSize) + int64_t(inElementSize) * (int64_t(ioCount) + inNumber + 1);
    if (bytes > INT32_MAX)
        return kCV_NoMemory;
    int16_t err = (inNumber == 1 || ioCount > 0) ? EnlargeArray(ioHandle, int32_t(bytes))
                                                 : (GetHandleSize(ioHandle) >= bytes ? int16_t(0) : sethsize(ioHandle, int32_t(bytes)));
    if (err != 0)
        return kCV_NoMemory;
    if (inPosition > ioCount + 1)
        inPosition = ioCount + 1;
    if (inPosition < 0)
        inPosition = 0;
    uint8_t* base = reinterpret_cast<uint8_t*>(*ioHandle) + inHeaderSize;
    size_t moved = size_t(ioCount + 1 - inPosition) * size_t(inElementSize);
    std::memmove(base + size_t(inPosition + inNumber) * inElementSize, base + size_t(inPosition) * inElementSize, moved);
    std::memset(base + size_t(inPosition) * inElementSize, 0, size_t(inNumber) * inElementSize);
    ioCount += inNumber;
    return kCV_OK;
}

int DeleteArrayElems_sub(char** ioHandle, int32_t& ioCount, int32_t inPosition, int32_t inNumber,
                         int32_t inElementSize, int32_t inHeaderSize)
{
    if (inPosition > ioCount)
        return kCV_OutOfRange;
    if (inNumber > ioCount - inPosition + 1)
        inNumber = ioCount - inPosition + 1;
    if (ioHandle != nullptr && inNumber > 0) {
        uint8_t* base = reinterpret_cast<uint8_t*>(*ioHandle) + inHeaderSize;
        size_t moved = size_t(ioCount - inPosition - inNumber + 1) * size_t(inElementSize);
        std::memmove(base + size_t(inPosition) * inElementSize, base + size_t(inPosition + inNumber) * inElementSize,
                     moved);
    }
    ioCount -= inNumber;
    if (ioHandle != nullptr)
        (void)sethsize(ioHandle, inHeaderSize + inElementSize * (ioCount + 1));   // shrinking cannot fail
    return kCV_OK;
}

int DeleteArrayElems(Cell* ioCell, int inPosition, int inCount)
{
    if (inCount == 0)
        return kCV_OK;
    if (inCount < 0)
        return kCV_BadCount;
    if (inPosition < 1)
        return kCV_OutOfRange;
    const unsigned char kind = ioCell->fKind;
    if (!IsArrayKind(kind))
        return kCV_BadKind;
    int32_t n = cv_ArrayCount(*ioCell);
    if (inPosition > n)
        return kCV_OutOfRange;
    int32_t c = inCount < n - inPosition + 1 ? inCount : n - inPosition + 1;
    char** h = cv_ArrayHandle(*ioCell);
    if (kind == CV_BoolArray) {
        if (h == nullptr)
            return kCV_NoMemory;
        uint8_t* bits = reinterpret_cast<uint8_t*>(*h);
        int32_t limit = GetHandleSize(h) * 8;
        for (int32_t j = inPosition + c; j <= n && j < limit; ++j)
            BitSet(bits, inPosition + (j - inPosition - c), BitGet(bits, j));
        n -= c;
        cv_SetArrayCount(*ioCell, n);
        (void)sethsize(h, BoolBytes(n));
        return kCV_OK;
    }
    if (h == nullptr || SlotCount(*ioCell) != n + 1)
        return kCV_NoMemory;   // storage does not match the count: refuse rather than move bytes outside it
    if (OwnsSlots(kind)) {
        for (int32_t i = inPosition; i < inPosition + c; ++i)
            cvdetail::ReleaseSlot(kind, cvdetail::Slot(*ioCell, i));
    }
    int result = DeleteArrayElems_sub(h, n, inPosition, c, cv_ElementSize(*ioCell), cv_HeaderSize(kind));
    cv_SetArrayCount(*ioCell, n);
    return result;
}

int InsertArrayElems(Cell* ioCell, int inPosition, int inCount)
{
    if (inPosition < 0 || inCount < 0)
        return kCV_BadCount;
    if (inCount == 0)
        return kCV_OK;
    const unsigned char kind = ioCell->fKind;
    if (!IsArrayKind(kind))
        return kCV_BadKind;
    int32_t n = cv_ArrayCount(*ioCell);
    if (inPosition > n)
        inPosition = n + 1;
    char** h = cv_ArrayHandle(*ioCell);
    if (h == nullptr)
        return kCV_NoMemory;
    if (kind == CV_BoolArray) {
        int64_t needed = BoolBytes(int64_t(n) + inCount);
        if (needed > INT32_MAX)
            return kCV_NoMemory;
        if (GetHandleSize(h) < needed && sethsize(h, int32_t(needed)) != 0)
            return kCV_NoMemory;
        uint8_t* bits = reinterpret_cast<uint8_t*>(*h);
        for (int32_t i = n; i >= inPosition; --i)
            BitSet(bits, i + inCount, BitGet(bits, i));
        for (int32_t i = inPosition; i < inPosition + inCount; ++i)
            BitSet(bits, i, false);
        cv_SetArrayCount(*ioCell, n + inCount);
        return kCV_OK;
    }
    if (SlotCount(*ioCell) != n + 1)
        return kCV_NoMemory;
    Cell row0;
    short rowLength = 0;
    if (kind == CV_Array2D) {
        cvdetail::RowToCell(cvdetail::Slot(*ioCell, 0), row0);
        GetCVKind(row0, &rowLength);
    }
    int result = InsertArrayElements_sub(h, n, inCount, inPosition, cv_ElementSize(*ioCell), cv_HeaderSize(kind));
    if (result != kCV_OK)
        return result;
    cv_SetArrayCount(*ioCell, n);
    if (kind != CV_Array2D)
        return kCV_OK;
    // Every new row slot becomes a real row shaped like row 0.
    for (int32_t i = inPosition; i < inPosition + inCount; ++i) {
        Cell row;
        std::memset(&row, 0, sizeof row);
        result = NewArray(&row, row0.fKind, rowLength, 0);
        if (result == kCV_OK && cv_ArrayCount(row0) > 0)
            result = InsertArrayElems(&row, 1, cv_ArrayCount(row0));
        if (result == kCV_OK) {
            cvdetail::CellToRow(row, cvdetail::Slot(*ioCell, i));
            continue;
        }
        effcv(&row);
        for (int32_t j = inPosition; j < i; ++j)
            cvdetail::ReleaseSlot(CV_Array2D, cvdetail::Slot(*ioCell, j));
        (void)DeleteArrayElems_sub(cv_ArrayHandle(*ioCell), n, inPosition, inCount, kCVRowSize, 0);
        cv_SetArrayCount(*ioCell, n);
        return result;
    }
    return kCV_OK;
}

void ShrinkArrayHandleToNbElements(Cell* ioCell)
{
    const unsigned char kind = ioCell->fKind;
    char** h = cv_ArrayHandle(*ioCell);
    if (!IsArrayKind(kind) || kind == CV_Long8Array || h == nullptr)
        return;
    int32_t n = cv_ArrayCount(*ioCell);
    if (kind == CV_BoolArray) {
        (void)sethsize(h, BoolBytes(n));
        return;
    }
    if (kind == CV_Array2D) {
        for (int32_t i = SlotCount(*ioCell) - 1; i >= 0; --i) {
            Cell row;
            cvdetail::RowToCell(cvdetail::Slot(*ioCell, i), row);
            ShrinkArrayHandleToNbElements(&row);
            cvdetail::CellToRow(row, cvdetail::Slot(*ioCell, i));
        }
    }
    int64_t bytes = cv_HeaderSize(kind) + int64_t(cv_ElementSize(*ioCell)) * (int64_t(n) + 1);
    if (bytes < GetHandleSize(h))
        (void)sethsize(h, int32_t(bytes));
}

namespace {

bool CloneWith(ovak::VJSONObject** ioObject, ovak::VJSONCloner& ioCloner)
{
    if (*ioObject == nullptr)
        return true;
    ovak::VJSONValue clone;
    if (ioCloner.CloneObject(*ioObject, clone) != ovak::VE_OK)
        return false;
    ovak::CopyRefCountable(ioObject, clone.GetObject());
    return true;
}

bool CloneObjectSlots(Cell& ioArray, ovak::VJSONCloner& ioCloner)
{
    for (int32_t i = 0; i < SlotCount(ioArray); ++i) {
        uint8_t* slot = cvdetail::Slot(ioArray, i);
        ovak::VJSONObject* object = LoadAt<ovak::VJSONObject*>(slot);
        bool ok = CloneWith(&object, ioCloner);
        StoreAt(slot, object);
        if (!ok)
            return false;
    }
    return true;
}

// Replaces every object and collection the cell holds by its clone. One
// cloner serves the whole value, so an object met twice is cloned once.
bool CloneCellObjects(Cell& ioCell, ovak::VJSONCloner& ioCloner)
{
    switch (ioCell.fKind) {
        case CV_Object: {
            ovak::VJSONObject* object = cvdetail::CellPtr<ovak::VJSONObject>(ioCell);
            bool ok = CloneWith(&object, ioCloner);
            cvdetail::SetCellPtr(ioCell, object);
            return ok;
        }
        case CV_Collection: {
            ovak::VJSONArray* array = cvdetail::CellPtr<ovak::VJSONArray>(ioCell);
            if (array == nullptr)
                return true;
            ovak::VJSONValue clone;
            if (ioCloner.CloneArray(array, clone) != ovak::VE_OK)
                return false;
            ovak::CopyRefCountable(&array, clone.GetArray());
            cvdetail::SetCellPtr(ioCell, array);
            return true;
        }
        case CV_ObjectArray:
            return CloneObjectSlots(ioCell, ioCloner);
        case CV_Array2D: {
            for (int32_t i = 0; i < SlotCount(ioCell); ++i) {
                Cell row;
                cvdetail::RowToCell(cvdetail::Slot(ioCell, i), row);
                if (row.fKind != CV_ObjectArray)
                    return true;   // rows share row 0's kind
                bool ok = CloneObjectSlots(row, ioCloner);
                cvdetail::CellToRow(row, cvdetail::Slot(ioCell, i));
                if (!ok)
                    return false;
            }
            return true;
        }
        default:
            return true;
    }
}

}   // namespace

bool CloneJSONObject(ovak::VJSONObject** ioObject, bool inClonerOption)
{
    if (ioObject == nullptr || *ioObject == nullptr)
        return true;
    ovak::VJSONCloner cloner(inClonerOption);
    return CloneWith(ioObject, cloner);
}

bool copycv_clone(const Cell* inSource, Cell* outTarget, bool inClonerOption)
{
    outTarget->fKind = CV_Undefined;
    if (!copycv(inSource, outTarget))
        return false;
    ovak::VJSONCloner cloner(inClonerOption);
    return CloneCellObjects(*outTarget, cloner);
}

// A value that goes to another process: unshared objects and collections are
// copied at any depth, shared ones stay themselves. A failure is the caller's
// to report (as a memory error), so the cloner's own errors are dropped.
bool cv_CloneForProcess(const Cell* inSource, Cell* outTarget)
{
    outTarget->fKind = CV_Undefined;
    if (!copycv(inSource, outTarget))
        return false;
    ovak::StErrorDrop dropped;
    try {
        ovak::VJSONCloner cloner(false, ovak::VJSONShared::Keep);
        return CloneCellObjects(*outTarget, cloner);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
