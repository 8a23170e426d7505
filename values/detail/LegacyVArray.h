// VArray: the oldest container of the system, an array of fixed-size
// elements in one relocatable handle, optionally kept sorted as a dictionary
// (flag bit 0), with counted locking of its handle. Derived arrays (16-bit
// numbers, rectangles) give their own comparison through _oCompare; the base
// class orders elements by their position. Indexes count from 0.
// Thread rule: an array belongs to one task at a time; no locks.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"

class VArray : public ovak::VObject {
public:
    static constexpr uint16_t kDictionary = 0x1;

    VArray(int16_t inElementSize, int16_t inGrowthStep, uint16_t inFlags);
    ~VArray() override;
    VArray(const VArray&) = delete;
    VArray& operator=(const VArray&) = delete;

    // Empties this array and copies the other's elements (equal element sizes).
    [[nodiscard]] virtual bool CopyFrom(const VArray& inOther);
    // The new element's index, or -1 when the array cannot grow.
    virtual int32_t oAddElem(const void* inElement);
    // The first of n new elements (zero-filled when asked for), or -1.
    virtual int32_t oAddNSpaces(int32_t inCount, bool inClear);
    [[nodiscard]] virtual bool oInsertElem(const void* inElement, int32_t inIndex);
    // Copies element inIndex (0 to count - 1) out; nothing outside.
    virtual void oGetElem(int32_t inIndex, void* outElement) const;
    virtual void oDeleteElem(int32_t inIndex);
    virtual void oDeleteNElems(int32_t inIndex, int32_t inCount);
    virtual void oDeleteLastElem();
    virtual void oReinitArray();
    // The index of the (first) equal element, or -1.
    virtual int32_t oFindElem(const void* inElement) const;
    // Room for n more elements: count + n when it already fits, else the
    // memory error of the resize (0 on success).
    virtual int32_t oReserveRoom(int32_t inCount, bool inWithStep);
    virtual int32_t oGetNbElem() const { return fCount; }
    virtual void oLockArray();
    virtual void oUnlockArray();
    virtual void oSort(bool inAscending);
    virtual int32_t aGetMemUsage() const;

    // The storage, for derived arrays and the form wizard (valid until the
    // next growth).
    char** GetHandle() const { return fHandle; }
    int32_t GetCapacity() const { return fCapacity; }
    int16_t GetLockCount() const { return fLockCount; }

protected:
    // Three-way comparison of two elements: -1, 0 or 1.
    virtual int _oCompare(const void* inA, const void* inB) const;
    virtual int32_t _oAddElem(const void* inElement);
    virtual void _oSortAscending(int32_t inFirst, int32_t inEnd);
    virtual void _oSortDescending(int32_t inFirst, int32_t inEnd);

    uint8_t* ElementAt(int32_t inIndex) const;

private:
    // Binary search of a dictionary: true when found at outIndex, else outIndex is the insertion point.
    bool _Search(const void* inElement, int32_t& outIndex) const;
    bool _GrowForOne();
    void _Swap(int32_t inA, int32_t inB);
    void _Sort(int32_t inFirst, int32_t inEnd, int inSign);

    int32_t fCount = 0;
    int32_t fCapacity = 0;
    char** fHandle = nullptr;
    int16_t fGrowthStep;
    int16_t fElementSize;
    int16_t fLockCount = 0;
    uint16_t fFlags;
};
