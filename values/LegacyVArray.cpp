// The legacy growable array: growth by a fixed step of elements, the
// dictionary's binary search, and the quicksort with the first element as
// pivot (smaller side by recursion, larger side by the loop, so the depth
// stays logarithmic). Sizes are computed in 64 bits and refused above what a
// handle can hold.
#include "values/detail/LegacyVArray.h"

#include <cstring>

#include "platform/mac/MacHandles.h"

// Step and element size are raised to at least 1, so growth always adds room. If the handle cannot
// be allocated, _GrowForOne and oReserveRoom refuse to grow.
VArray::VArray(int16_t inElementSize, int16_t inGrowthStep, uint16_t inFlags)
    : fGrowthStep(inGrowthStep < 1 ? int16_t(1) : inGrowthStep),
      fElementSize(inElementSize < 1 ? int16_t(1) : inElementSize),
      fFlags(inFlags)
{
    fHandle = nouvhandle(0);
}

VArray::~VArray() { effhandle(fHandle); }

// No range check here: callers test the index first. The pointer holds only until the handle is
// resized or moved, so it is fetched again after each growth.
uint8_t* VArray::ElementAt(int32_t inIndex) const
{
    return reinterpret_cast<uint8_t*>(*fHandle) + size_t(inIndex) * size_t(fElementSize);
}

// With this comparison an element outside the storage equals no slot, so a search succeeds only
// for a pointer into the array itself.
int VArray::_oCompare(const void* inA, const void* inB) const
{
    // Elements ordered by their address, that is by their position.
    auto a = reinterpret_cast<uintptr_t>(inA);
    auto b = reinterpret_cast<uintptr_t>(inB);
    return a < b ? -1 : a > b ? 1 : 0;
}

// Ensures room for one more element without changing fCount. With step 16 and 8-byte elements, a
// full capacity of 16 becomes 32, or 256 bytes.
bool VArray::_GrowForOne()
{
    if (fHandle == nullptr)
        return false;
    if (fCount < fCapacity)
        return true;
    int64_t capacity = int64_t(fCapacity) + fGrowthStep;
    int64_t bytes = capacity * fElementSize;
    if (bytes > INT32_MAX || sethsize(fHandle, int32_t(bytes)) != 0)
        return false;
    // Raised only once the handle has really grown, so a failure leaves the array as it was.
    fCapacity = int32_t(capacity);
    return true;
}

// inElement must not point into this array, since growing may move the block before the copy is
// made.
int32_t VArray::_oAddElem(const void* inElement)
{
    if (!_GrowForOne())
        return -1;
    std::memcpy(ElementAt(fCount), inElement, size_t(fElementSize));
    return fCount++;
}

// Needs ascending order. A hit gives some equal element, not necessarily the first; a miss gives
// the insertion position. In 2, 5, 5, 9, searching 5 stops at index 2 and the callers step back to
// 1, while searching 6 fails with index 3.
bool VArray::_Search(const void* inElement, int32_t& outIndex) const
{
    int32_t low = 0;
    int32_t high = fCount;
    while (low < high) {
        // Halving the distance instead of the sum keeps the midpoint from overflowing.
        int32_t probe = low + (high - low) / 2;
        int c = _oCompare(inElement, ElementAt(probe));
        if (c < 0) {
            high = probe;
        } else if (c > 0) {
            low = probe + 1;
        } else {
            outIndex = probe;
            return true;
        }
    }
    outIndex = low;
    return false;
}

// Without kDictionary the element is appended. With it, the new element goes before those equal to
// it, so the order _Search depends on is kept.
int32_t VArray::oAddElem(const void* inElement)
{
    if ((fFlags & kDictionary) == 0)
        return _oAddElem(inElement);
    int32_t at;
    (void)_Search(inElement, at);
    // Before an equal element: step back over the equal ones the probe passed.
    while (at > 0 && _oCompare(inElement, ElementAt(at - 1)) == 0)
        --at;
    return oInsertElem(inElement, at) ? at : -1;
}

// An index past the end appends and a negative one inserts at the front. The dictionary order is
// not checked, so a direct caller must pick a position that keeps it.
bool VArray::oInsertElem(const void* inElement, int32_t inIndex)
{
    if (inIndex >= fCount)
        return _oAddElem(inElement) >= 0;
    if (inIndex < 0)
        inIndex = 0;
    if (!_GrowForOne())
        return false;
    // The ranges overlap, hence memmove. The slot past the old last element exists because
    // _GrowForOne has just succeeded.
    std::memmove(ElementAt(inIndex + 1), ElementAt(inIndex), size_t(fCount - inIndex) * size_t(fElementSize));
    std::memcpy(ElementAt(inIndex), inElement, size_t(fElementSize));
    ++fCount;
    return true;
}

void VArray::oGetElem(int32_t inIndex, void* outElement) const
{
    if (inIndex < 0 || inIndex >= fCount)
        return;   // defended: the caller's limit, never read outside
    std::memcpy(outElement, ElementAt(inIndex), size_t(fElementSize));
}

void VArray::oDeleteElem(int32_t inIndex) { oDeleteNElems(inIndex, 1); }

void VArray::oDeleteNElems(int32_t inIndex, int32_t inCount)
{
    if (inIndex < 0 || inIndex >= fCount || inCount <= 0)
        return;
    // Compared by subtraction, as inIndex + inCount could overflow for a huge count.
    if (inCount > fCount - inIndex)
        inCount = fCount - inIndex;
    std::memmove(ElementAt(inIndex), ElementAt(inIndex + inCount),
                 size_t(fCount - inIndex - inCount) * size_t(fElementSize));
    // Only the count drops; capacity and handle size stay for later additions.
    fCount -= inCount;
}

void VArray::oDeleteLastElem()
{
    if (fCount > 0)
        --fCount;
}

void VArray::oReinitArray()
{
    // One unlock is enough at any nesting depth, because oLockArray locks the handle only when the
    // count leaves zero. It comes before the resize.
    if (fLockCount > 0)
        MacHandle_Unlock(fHandle);
    if (fHandle != nullptr)
        (void)sethsize(fHandle, 0);
    fCount = 0;
    fCapacity = 0;
    fLockCount = 0;
}

int32_t VArray::oFindElem(const void* inElement) const
{
    if (fFlags & kDictionary) {
        int32_t at;
        if (!_Search(inElement, at))
            return -1;
        // The binary search may land anywhere in a run of equals, so stepping back returns the
        // first one, as the linear scan below does.
        while (at > 0 && _oCompare(inElement, ElementAt(at - 1)) == 0)
            --at;
        return at;
    }
    for (int32_t i = 0; i < fCount; ++i) {
        if (_oCompare(ElementAt(i), inElement) == 0)
            return i;
    }
    return -1;
}

// The result has two meanings: the wanted total when the capacity already suffices, otherwise the
// code of the resize, 0 on success. Comparing fCapacity afterwards, as oAddNSpaces does, works in
// both cases.
int32_t VArray::oReserveRoom(int32_t inCount, bool inWithStep)
{
    if (inCount < 0)
        inCount = 0;
    int64_t wanted = int64_t(fCount) + inCount;
    if (wanted <= fCapacity)
        return int32_t(wanted);
    int64_t capacity = wanted + (inWithStep ? fGrowthStep : 0);
    int64_t bytes = capacity * fElementSize;
    if (fHandle == nullptr || bytes > INT32_MAX)
        return kMacMemFullErr;
    int16_t err = sethsize(fHandle, int32_t(bytes));
    if (err == 0)
        fCapacity = int32_t(capacity);
    return err;
}

int32_t VArray::oAddNSpaces(int32_t inCount, bool inClear)
{
    if (inCount < 0)
        return -1;
    (void)oReserveRoom(inCount, false);
    if (int64_t(fCount) + inCount > fCapacity)
        return -1;
    int32_t first = fCount;
    // Without inClear the new slots hold whatever bytes the handle had, and the caller must fill
    // them.
    if (inClear)
        std::memset(ElementAt(first), 0, size_t(inCount) * size_t(fElementSize));
    fCount += inCount;
    return first;
}

// Locks nest: only the first call locks the handle, and only the matching last oUnlockArray
// releases it.
void VArray::oLockArray()
{
    if (fHandle == nullptr)
        return;
    if (fLockCount++ == 0)
        MacHandle_Lock(fHandle);
}

void VArray::oUnlockArray()
{
    if (fHandle == nullptr || fLockCount == 0)
        return;
    if (--fLockCount == 0)
        MacHandle_Unlock(fHandle);
}

int32_t VArray::aGetMemUsage() const { return GetHandleSize(fHandle); }

bool VArray::CopyFrom(const VArray& inOther)
{
    if (&inOther == this)
        return true;
    // The old content goes first, so a false result from here on leaves this array empty, not as
    // it was.
    oReinitArray();
    if (inOther.fCount == 0)
        return true;
    if (inOther.fElementSize != fElementSize)
        return false;   // defended: the caller's limit
    if (oAddNSpaces(inOther.fCount, false) < 0)
        return false;
    oLockArray();
    const_cast<VArray&>(inOther).oLockArray();
    std::memcpy(ElementAt(0), inOther.ElementAt(0), size_t(fCount) * size_t(fElementSize));
    const_cast<VArray&>(inOther).oUnlockArray();
    oUnlockArray();
    return true;
}

// Swaps byte by byte, so any element size works without a temporary buffer.
void VArray::_Swap(int32_t inA, int32_t inB)
{
    uint8_t* a = ElementAt(inA);
    uint8_t* b = ElementAt(inB);
    for (int16_t i = 0; i < fElementSize; ++i) {
        uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

// Sorts the half-open range from inFirst up to inEnd; inSign of -1 reverses the order. For 3, 1, 2
// the pivot 3 changes places with 2, giving 2, 1, 3, and the loop goes on with the first two.
// Equal elements may change their relative order.
void VArray::_Sort(int32_t inFirst, int32_t inEnd, int inSign)
{
    while (inEnd - inFirst >= 2) {
        int32_t pivot = inFirst;
        int32_t forward = inFirst + 1;
        int32_t backward = inEnd - 1;
        for (;;) {
            while (forward < inEnd && inSign * _oCompare(ElementAt(forward), ElementAt(pivot)) <= 0)
                ++forward;
            while (backward > pivot && inSign * _oCompare(ElementAt(backward), ElementAt(pivot)) >= 0)
                --backward;
            if (forward >= backward)
                break;
            _Swap(forward, backward);
        }
        if (backward == pivot) {
            inFirst = pivot + 1;   // the pivot is the smallest: the range goes on after it
            continue;
        }
        // backward now rests on the last element that belongs before the pivot, so this swap puts
        // the pivot in its final place and neither side includes it again.
        _Swap(pivot, backward);
        // Smaller side by recursion, larger side by the loop.
        if (backward - inFirst < inEnd - (backward + 1)) {
            _Sort(inFirst, backward, inSign);
            inFirst = backward + 1;
        } else {
            _Sort(backward + 1, inEnd, inSign);
            inEnd = backward;
        }
    }
}

void VArray::_oSortAscending(int32_t inFirst, int32_t inEnd) { _Sort(inFirst, inEnd, 1); }
void VArray::_oSortDescending(int32_t inFirst, int32_t inEnd) { _Sort(inFirst, inEnd, -1); }

void VArray::oSort(bool inAscending)
{
    // Locked so that the element pointers held during comparisons and swaps stay valid.
    oLockArray();
    if (inAscending)
        _oSortAscending(0, fCount);
    else
        _oSortDescending(0, fCount);
    oUnlockArray();
}
