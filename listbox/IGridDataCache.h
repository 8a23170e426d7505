// The row value cache of the computed columns (expression, field and
// variable column data): the cell values of a window of rows around the
// visible ones, so that painting does not evaluate every cell again. Rows
// are numbered from 1; row r is kept in slot r - first record index - 1.
// Thread rule: main task only (with the column data it is a base of).
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>

class VGridCellValue;

class IGridDataCache {
public:
    IGridDataCache() = default;
    IGridDataCache(const IGridDataCache&) = delete;
    IGridDataCache& operator=(const IGridDataCache&) = delete;
    virtual ~IGridDataCache();

    // A negative size is ignored; values in dropped slots are deleted, new
    // slots hold nothing.
    void SetSize(int32_t inSize);
    int32_t GetSize() const { return int32_t(fSlots.size()); }
    void SetFirstRecordIndex(int32_t inIndex) { fFirstRecordIndex = inIndex; }
    int32_t GetFirstRecordIndex() const { return fFirstRecordIndex; }
    // Moves the values by inDelta slots (toward the end when positive),
    // deleting those pushed out; the caller moves the first record index.
    void Scroll(int32_t inDelta);

    // Stores a clone; a slot out of range is ignored.
    void SetNthValue(int32_t inSlot, const VGridCellValue& inValue);
    // A clone the caller owns, or null.
    void GetNthValue(int32_t inSlot, VGridCellValue*& outValue) const;
    void SetNthRowValue(int32_t inRow, const VGridCellValue& inValue)
    {
        SetNthValue(inRow - fFirstRecordIndex - 1, inValue);
    }
    void GetNthRowValue(int32_t inRow, VGridCellValue*& outValue) const
    {
        GetNthValue(inRow - fFirstRecordIndex - 1, outValue);
    }

private:
    void DeleteSlot(size_t inSlot);

    int32_t fFirstRecordIndex = 0;
    std::deque<VGridCellValue*> fSlots;   // owned
};
