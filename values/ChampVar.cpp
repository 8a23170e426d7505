// The value cell's kind queries, the empty values of every kind and the
// typed array creators. Creators allocate one cleared handle for elements 0
// to n; on failure the cell is left undefined.
#include "values/ChampVar.h"

#include "platform/mac/MacHandles.h"
#include "values/detail/CellSlots.h"

using cvdetail::Cell;

bool IsNumericalKind(unsigned char inKind)
{
    return inKind == CV_Real || inKind == CV_Word || inKind == CV_Long || inKind == CV_Long8 || inKind == CV_Float;
}

bool IsRealKind(unsigned char inKind) { return inKind == CV_Real || inKind == CV_Float; }

bool IsAlphaKind(unsigned char inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

bool IsArrayKind(unsigned char inKind)
{
    return (inKind >= CV_Array2D && inKind <= CV_BoolArray) || inKind == CV_Long8Array || inKind == CV_BlobArray ||
           inKind == CV_TimeArray || inKind == CV_StrUnicodeArray || inKind == CV_ObjectArray ||
           inKind == CV_PointerArray;
}

int GetArraySize(const Cell* inCell)
{
    if (inCell == nullptr)
        return 0;
    if (IsArrayKind(inCell->fKind) || inCell->fKind == 29)
        return cv_ArrayCount(*inCell);
    return 0;
}

int cv_HeaderSize(unsigned char inKind) { return inKind == CV_StrFixArray ? 2 : 0; }

int cv_ElementSize(const Cell& inCell)
{
    switch (inCell.fKind) {
        case CV_RealArray:
        case CV_Long8Array:
        case CV_PictArray:
        case CV_ObjectArray:
        case CV_PointerArray:
            return 8;
        case CV_ShortArray:
            return 2;
        case CV_LongArray:
        case CV_TimeArray:
            return 4;
        case CV_DateArray:
            return 6;
        case CV_StrArray:
            return 10;
        case CV_BlobArray:
            return 12;
        case CV_StrUnicodeArray:
            return 20;
        case CV_LegacyPtrArray:
            return 42;
        case CV_Array2D:
            return kCVRowSize;
        case CV_StrFixArray: {
            char** h = cv_ArrayHandle(inCell);
            if (h == nullptr || GetHandleSize(h) < 2)
                return 0;
            return cvdetail::LoadAt<int16_t>(reinterpret_cast<uint8_t*>(*h));
        }
        default:
            return 0;
    }
}

unsigned char GetCVKind(const Cell& inCell, short* outLength)
{
    if (outLength != nullptr) {
        *outLength = 0;
        if (inCell.fKind == CV_Alpha)
            *outLength = 255;
        else if (inCell.fKind == CV_StrFixArray)
            *outLength = short(cv_ElementSize(inCell) - 1);
        else if (inCell.fKind == CV_StrVar)
            *outLength = cv_Get<int16_t>(inCell, kCVOffStrVarLength);
    }
    return inCell.fKind;
}

bool SameCVKind(unsigned char inKind1, short inLength1, unsigned char inKind2, short inLength2)
{
    if (inKind1 != inKind2)
        return false;
    if (inKind1 == CV_StrFixArray)
        return inLength1 / 2 == inLength2 / 2;
    if (inKind1 == CV_StrVar)
        return inLength1 == inLength2;
    return true;
}

bool SameCVKind(const Cell& inCell1, const Cell& inCell2)
{
    if (inCell1.fKind != inCell2.fKind)
        return false;
    if (inCell1.fKind == CV_StrFixArray)
        return cv_ElementSize(inCell1) == cv_ElementSize(inCell2);
    if (inCell1.fKind == CV_StrVar)
        return cv_Get<int16_t>(inCell1, kCVOffStrVarLength) == cv_Get<int16_t>(inCell2, kCVOffStrVarLength);
    return true;
}

bool EqualCVReferences(const Cell& inCell1, const Cell& inCell2)
{
    if (inCell1.fKind != inCell2.fKind)
        return false;
    switch (inCell1.fKind) {
        case CV_Text:
            return cv_Get<char**>(inCell1, kCVOffTextHandle) == cv_Get<char**>(inCell2, kCVOffTextHandle);
        case CV_Picture:
        case CV_LegacyPtr:
        case CV_Object:
        case CV_Pointer:
        case CV_Collection:
            return cv_Get<void*>(inCell1, kCVOffPayload) == cv_Get<void*>(inCell2, kCVOffPayload);
        case CV_Blob:
            return cv_Get<char**>(inCell1, kCVOffBlobHandle) == cv_Get<char**>(inCell2, kCVOffBlobHandle);
        case CV_StrUnicode: {
            // A byte copy: the same buffer and the same tag. Tags alone may
            // repeat (an empty text can draw the tag of a live one), and a
            // share of a buffer draws its own tag; an empty text has no
            // storage to share.
            const ovak::VInlineString* a = cvdetail::CellInline(inCell1);
            const ovak::VInlineString* b = cvdetail::CellInline(inCell2);
            return a->fString != nullptr && a->fString == b->fString && a->fTag == b->fTag;
        }
        default:
            if (IsArrayKind(inCell1.fKind))
                return cv_ArrayHandle(inCell1) == cv_ArrayHandle(inCell2);
            return false;
    }
}

int GetArrayCurrentIndex(const Cell& inCell)
{
    return IsArrayKind(inCell.fKind) ? cv_Get<int16_t>(inCell, kCVOffArrayCurrent) : 0;
}

void SetArrayCurrentIndex(Cell& ioCell, int inIndex)
{
    if (IsArrayKind(ioCell.fKind))
        cv_Set(ioCell, kCVOffArrayCurrent, int16_t(inIndex));
}

bool GetArrayInfo(const Cell& inCell, int* outCount, int* outCurrent)
{
    bool isArray = IsArrayKind(inCell.fKind);
    if (outCount != nullptr)
        *outCount = isArray ? cv_ArrayCount(inCell) : 0;
    if (outCurrent != nullptr)
        *outCurrent = isArray ? cv_Get<int16_t>(inCell, kCVOffArrayCurrent) : 0;
    return isArray;
}

void BuildEmptyCV(unsigned char inKind, short inLength, Cell* outCell)
{
    outCell->fKind = inKind;
    switch (inKind) {
        case CV_Alpha:
        case CV_Bool:
            outCell->fPayload[0] = 0;
            return;
        case CV_Real:
        case CV_LegacyPtr:
        case CV_Long8:
        case CV_Object:
        case CV_Pointer:
        case CV_Collection:
            cv_Set<uint64_t>(*outCell, kCVOffPayload, 0);
            return;
        case CV_Text:
            cv_Set<int16_t>(*outCell, kCVOffTextLength, 0);
            cv_Set<char**>(*outCell, kCVOffTextHandle, nullptr);
            return;
        case CV_LegacyPicture:
        case CV_Picture:
            outCell->fKind = CV_Picture;
            cv_Set<void*>(*outCell, kCVOffPayload, nullptr);
            return;
        case CV_Date:
            cv_Set(*outCell, kCVOffPayload, datum{0, 0, 0});
            return;
        case CV_Undefined:
        case CV_Null:
        case CV_Array2D:
            return;
        case CV_Word:
            cv_Set<int16_t>(*outCell, kCVOffPayload, 0);
            return;
        case CV_Long:
        case CV_Time:
            cv_Set<int32_t>(*outCell, kCVOffPayload, 0);
            return;
        case CV_Variant:
            outCell->fKind = CV_Undefined;
            return;
        case CV_StrVar:
            cv_Set<int16_t>(*outCell, kCVOffStrVarLength, inLength);
            outCell->fPayload[2] = 0;
            return;
        case CV_Blob:
            cv_Set<int32_t>(*outCell, kCVOffBlobSize, 0);
            cv_Set<char**>(*outCell, kCVOffBlobHandle, nullptr);
            return;
        case CV_StrUnicode:
            cvdetail::InitEmptyInline(cvdetail::CellInline(*outCell));
            return;
        default:
            break;
    }
    if (IsArrayKind(inKind) && inKind != CV_Array2D && inKind != CV_Long8Array) {
        (void)NewArray(outCell, inKind, inLength, 0);
        return;
    }
    // 7, 26 (the 64-bit integer array has no empty form here), 27 to 29, 35 to 37 and codes that are no kinds: a zero-filled cell.
    std::memset(outCell, 0, sizeof(Cell));
}

namespace {

int MakeArray(Cell* outCell, unsigned char inKind, int inCount, int32_t inElementSize, int32_t inHeaderSize,
              int32_t inMinimum = 0)
{
    outCell->fKind = CV_Undefined;
    if (inCount < 0)
        return kCV_BadCount;
    int64_t bytes = int64_t(inHeaderSize) + int64_t(inElementSize) * (int64_t(inCount) + 1);
    if (bytes < inMinimum)
        bytes = inMinimum;
    if (bytes > INT32_MAX)
        return kCV_NoMemory;
    char** h = nouvhandle(int32_t(bytes), 0);
    if (h == nullptr)
        return kCV_NoMemory;
    outCell->fKind = inKind;
    cv_SetArrayCount(*outCell, inCount);
    cv_SetArrayHandle(*outCell, h);
    cv_Set<int16_t>(*outCell, kCVOffArrayCurrent, 0);
    return kCV_OK;
}

}  // namespace

int NewRealArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_RealArray, inCount, 8, 0); }
int NewShortArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_ShortArray, inCount, 2, 0); }
int NewLongArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_LongArray, inCount, 4, 0); }
int NewDateArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_DateArray, inCount, 6, 0); }
int NewStrArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_StrArray, inCount, 10, 0); }
int NewPictArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_PictArray, inCount, 8, 0); }
int NewPtrArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_PointerArray, inCount, 8, 0); }
int NewLong8Array(Cell* outCell, int inCount) { return MakeArray(outCell, CV_Long8Array, inCount, 8, 0); }
int NewBlobArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_BlobArray, inCount, 12, 0); }
int NewTimeArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_TimeArray, inCount, 4, 0); }
int NewObjectArray(Cell* outCell, int inCount) { return MakeArray(outCell, CV_ObjectArray, inCount, 8, 0); }

int NewBoolArray(Cell* outCell, int inCount)
{
    outCell->fKind = CV_Undefined;
    if (inCount < 0)
        return kCV_BadCount;
    int64_t bytes = ((int64_t(inCount) + 16) / 16) * 2;
    return MakeArray(outCell, CV_BoolArray, inCount, 0, int32_t(bytes > INT32_MAX ? INT32_MAX : bytes), 4);
}

int NewStrFixArray(Cell* outCell, short inMaxLength, int inCount)
{
    outCell->fKind = CV_Undefined;
    if (inMaxLength < 1 || inMaxLength > 255)
        return kCV_BadCount;
    int16_t elementSize = int16_t((inMaxLength + 2) / 2 * 2);
    int result = MakeArray(outCell, CV_StrFixArray, inCount, elementSize, 2);
    if (result == kCV_OK)
        cvdetail::StoreAt<int16_t>(reinterpret_cast<uint8_t*>(*cv_ArrayHandle(*outCell)), elementSize);
    return result;
}

int NewStrUnicodeArray(Cell* outCell, int inCount)
{
    int result = MakeArray(outCell, CV_StrUnicodeArray, inCount, 20, 0);
    if (result == kCV_OK)
        cvdetail::InitEmptyInline(cvdetail::InlineAt(cvdetail::Slot(*outCell, 0)));
    return result;
}

int NewArray(Cell* outCell, unsigned char inKind, short inLength, int inCount)
{
    switch (inKind) {
        case CV_RealArray: return NewRealArray(outCell, inCount);
        case CV_ShortArray: return NewShortArray(outCell, inCount);
        case CV_LongArray: return NewLongArray(outCell, inCount);
        case CV_DateArray: return NewDateArray(outCell, inCount);
        case CV_StrArray: return NewStrArray(outCell, inCount);
        case CV_PictArray: return NewPictArray(outCell, inCount);
        case CV_LegacyPtrArray:
        case CV_PointerArray: return NewPtrArray(outCell, inCount);
        case CV_StrFixArray: return NewStrFixArray(outCell, inLength, inCount);
        case CV_BoolArray: return NewBoolArray(outCell, inCount);
        case CV_Long8Array: return NewLong8Array(outCell, inCount);
        case CV_BlobArray: return NewBlobArray(outCell, inCount);
        case CV_TimeArray: return NewTimeArray(outCell, inCount);
        case CV_StrUnicodeArray: return NewStrUnicodeArray(outCell, inCount);
        case CV_ObjectArray: return NewObjectArray(outCell, inCount);
        default:
            outCell->fKind = CV_Undefined;
            return kCV_BadKind;
    }
}

int New2DArray(Cell* outCell, unsigned char inRowKind, short inLength)
{
    outCell->fKind = CV_Undefined;
    Cell row;
    std::memset(&row, 0, sizeof row);
    int result = NewArray(&row, inRowKind, inLength, 0);
    if (result != kCV_OK)
        return result;
    char** rows = nouvhandle(kCVRowSize, 0);
    if (rows == nullptr) {
        effcv(&row);
        return kCV_NoMemory;
    }
    cvdetail::CellToRow(row, reinterpret_cast<uint8_t*>(*rows));
    outCell->fKind = CV_Array2D;
    cv_SetArrayCount(*outCell, 0);
    cv_SetArrayHandle(*outCell, rows);
    cv_Set<int16_t>(*outCell, kCVOffArrayCurrent, 0);
    return kCV_OK;
}

namespace cvdetail {

void RowToCell(const uint8_t* inRow, Cell& outCell)
{
    std::memset(&outCell, 0, sizeof outCell);
    std::memcpy(&outCell, inRow, kCVRowSize);
}

void CellToRow(const Cell& inCell, uint8_t* outRow) { std::memcpy(outRow, &inCell, kCVRowSize); }

}  // namespace cvdetail
