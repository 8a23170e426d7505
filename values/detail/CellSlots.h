// Internal helpers of the value library: slot addresses inside array
// handles, the fields of payload kinds, fresh inline strings and the
// release of one slot. Not for use outside values/.
#pragma once

#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"
#include "toolbox/VInlineString.h"
#include "values/context/V8ZPointer.h"
#include "values/detail/CCRecord.h"
#include "values/ChampVar.h"

namespace cvdetail {

using Cell = champvar_template<256>;

// Address of slot i of an array whose handle is not null.
inline uint8_t* Slot(const Cell& inCell, int32_t inIndex)
{
    char** h = cv_ArrayHandle(inCell);
    return reinterpret_cast<uint8_t*>(*h) + cv_HeaderSize(inCell.fKind) + size_t(inIndex) * size_t(cv_ElementSize(inCell));
}

inline ovak::VInlineString* InlineAt(uint8_t* inAddress) { return reinterpret_cast<ovak::VInlineString*>(inAddress); }
inline ovak::VInlineString* CellInline(Cell& ioCell) { return InlineAt(cv_Bytes(ioCell) + kCVOffPayload); }
inline const ovak::VInlineString* CellInline(const Cell& inCell)
{
    return reinterpret_cast<const ovak::VInlineString*>(cv_Bytes(inCell) + kCVOffPayload);
}
inline ccrecord* CellText(Cell& ioCell) { return reinterpret_cast<ccrecord*>(cv_Bytes(ioCell) + kCVOffTextLength); }
inline const ccrecord* CellText(const Cell& inCell)
{
    return reinterpret_cast<const ccrecord*>(cv_Bytes(inCell) + kCVOffTextLength);
}

template <class T>
inline T* CellPtr(const Cell& inCell)
{
    return cv_Get<T*>(inCell, kCVOffPayload);
}
template <class T>
inline void SetCellPtr(Cell& ioCell, T* inPtr)
{
    cv_Set(ioCell, kCVOffPayload, inPtr);
}

template <class T>
inline T LoadAt(const uint8_t* inAddress)
{
    T v;
    std::memcpy(&v, inAddress, sizeof(T));
    return v;
}
template <class T>
inline void StoreAt(uint8_t* inAddress, T inValue)
{
    std::memcpy(inAddress, &inValue, sizeof(T));
}

// An empty inline string with a tag no other string carries.
inline void InitEmptyInline(ovak::VInlineString* outString)
{
    outString->fLength = 0;
    outString->fString = nullptr;
    outString->fMaxLength = 0;
    outString->fTag = ovak::VInlineString::NextTag();
}

// The value's storage left the cell: it now owns nothing.
inline void ForgetStorage(Cell& ioValue)
{
    std::memset(cv_Bytes(ioValue) + 2, 0, sizeof(Cell) - 2);
    ioValue.fKind = CV_Undefined;
}

// Slots 0 to n that the handle really holds (never more than n + 1).
int32_t SlotRoom(const Cell& inCell);
// True when slot inIndex (0 to n) exists in the handle; bits for the boolean array.
bool HasSlot(const Cell& inCell, int32_t inIndex);

inline bool GetBit(const uint8_t* inBits, int32_t inIndex) { return (inBits[inIndex / 8] >> (inIndex % 8)) & 1; }
inline void SetBit(uint8_t* ioBits, int32_t inIndex, bool inValue)
{
    if (inValue)
        ioBits[inIndex / 8] |= uint8_t(1 << (inIndex % 8));
    else
        ioBits[inIndex / 8] &= uint8_t(~(1 << (inIndex % 8)));
}
// Bytes of a boolean array of n elements.
inline int32_t BoolBytes(int64_t inCount) { return int32_t(((inCount + 16) / 16) * 2); }

// Releases what one slot of an array of kind inKind owns and clears the slot.
void ReleaseSlot(unsigned char inKind, uint8_t* ioSlot);
// A row header as a cell (kind, count, handle, current index) and back.
void RowToCell(const uint8_t* inRow, Cell& outCell);
void CellToRow(const Cell& inCell, uint8_t* outRow);

}  // namespace cvdetail
