/*
 * Keeps owned clones of cell values in a deque of raw pointers, where null marks an empty slot.
 * Values are cloned on the way in and out, so callers never share a stored object.
 */
#include "listbox/IGridDataCache.h"

#include <cstdlib>

#include "listbox/VGridCellValue.h"

IGridDataCache::~IGridDataCache() { SetSize(0); }

void IGridDataCache::DeleteSlot(size_t inSlot)
{
    delete fSlots[inSlot];
    fSlots[inSlot] = nullptr;
}

void IGridDataCache::SetSize(int32_t inSize)
{
    if (inSize < 0)
        return;
    // The dropped values are deleted before the resize, which would discard only their pointers.
    for (size_t i = size_t(inSize); i < fSlots.size(); ++i)
        DeleteSlot(i);
    fSlots.resize(size_t(inSize), nullptr);
}

void IGridDataCache::Scroll(int32_t inDelta)
{
    const size_t size = fSlots.size();
    const size_t distance = size_t(std::abs(int64_t(inDelta)));
    if (inDelta == 0)
        return;
    // A longer move than the cache empties every slot and keeps the size.
    if (distance > size) {
        for (size_t i = 0; i < size; ++i)
            DeleteSlot(i);
        return;
    }
    // With slots A B C, a delta of -1 gives B C null, and 1 gives null A B.
    if (inDelta < 0) {
        for (size_t i = 0; i < distance; ++i) {
            delete fSlots.front();
            fSlots.pop_front();
            fSlots.push_back(nullptr);
        }
    } else {
        for (size_t i = 0; i < distance; ++i) {
            delete fSlots.back();
            fSlots.pop_back();
            fSlots.push_front(nullptr);
        }
    }
}

void IGridDataCache::SetNthValue(int32_t inSlot, const VGridCellValue& inValue)
{
    if (inSlot < 0 || size_t(inSlot) >= fSlots.size())
        return;
    // Cloning comes before the delete, so inValue may even be the stored object.
    VGridCellValue* clone = inValue.Clone();
    delete fSlots[size_t(inSlot)];
    fSlots[size_t(inSlot)] = clone;
}

void IGridDataCache::GetNthValue(int32_t inSlot, VGridCellValue*& outValue) const
{
    outValue = nullptr;
    if (inSlot < 0 || size_t(inSlot) >= fSlots.size() || fSlots[size_t(inSlot)] == nullptr)
        return;
    outValue = fSlots[size_t(inSlot)]->Clone();
}
