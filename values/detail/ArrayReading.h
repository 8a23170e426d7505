// Read access to the elements of an array cell for the sort, search,
// statistics and JSON code: the number of slots the element handle really
// holds (never more than the count says, never past the handle's end) and
// the address of one slot. Internal to values/.
#pragma once

#include "platform/mac/MacHandles.h"
#include "values/ChampVar.h"
#include "values/detail/CellSlots.h"

namespace cvarray {

using Cell = champvar_template<256>;

// A date as one number that orders as the date does (day, month, year).
inline int32_t DateNumber(const datum& inDate) { return inDate.day + 100 * inDate.month + 10000 * inDate.year; }

// Bytes a boolean array of n elements needs for bits 0 to n.
inline int64_t BoolBytesFor(int64_t inCount) { return inCount / 8 + 1; }

// The last element number that can be read safely: the count, cut to what
// the handle holds (-1 when not even slot 0 is there).
inline int32_t LastReadable(const Cell& inCell)
{
    if (!IsArrayKind(inCell.fKind))
        return -1;
    char** h = cv_ArrayHandle(inCell);
    int32_t count = cv_ArrayCount(inCell);
    if (h == nullptr || count < 0)
        return -1;
    int64_t bytes = int64_t(GetHandleSize(h)) - cv_HeaderSize(inCell.fKind);
    int64_t room;
    if (inCell.fKind == CV_BoolArray) {
        room = bytes * 8;
    } else {
        int e = cv_ElementSize(inCell);
        if (e <= 0)
            return -1;
        room = bytes / e;
    }
    int64_t last = room - 1 < int64_t(count) ? room - 1 : int64_t(count);
    return int32_t(last);
}

// Slot i (0 to LastReadable) of a non-boolean array.
inline uint8_t* Slot(const Cell& inCell, int32_t inIndex) { return cvdetail::Slot(inCell, inIndex); }

inline bool GetBit(const Cell& inCell, int32_t inIndex)
{
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(*cv_ArrayHandle(inCell));
    return (bits[inIndex / 8] >> (inIndex % 8)) & 1;
}

inline void SetBit(uint8_t* ioBits, int32_t inIndex, bool inValue)
{
    if (inValue)
        ioBits[inIndex / 8] |= uint8_t(1 << (inIndex % 8));
    else
        ioBits[inIndex / 8] &= uint8_t(~(1 << (inIndex % 8)));
}

// The bytes of a text element (kind 18) or a fixed string (kind 21); null
// and 0 for an element without text.
inline void TextOf(const Cell& inCell, int32_t inIndex, const unsigned char*& outBytes, int& outLength)
{
    const uint8_t* s = Slot(inCell, inIndex);
    outBytes = nullptr;
    outLength = 0;
    if (inCell.fKind == CV_StrFixArray) {
        int e = cv_ElementSize(inCell);
        outLength = s[0] < e ? s[0] : e - 1;
        outBytes = s + 1;
        return;
    }
    ccrecord r;
    std::memcpy(&r, s, sizeof r);
    if (r.handle == nullptr)
        return;
    outLength = ccrecord_GetLength(r);
    if (outLength > GetHandleSize(r.handle))
        outLength = GetHandleSize(r.handle);
    outBytes = reinterpret_cast<const unsigned char*>(*r.handle);
}

}  // namespace cvarray
