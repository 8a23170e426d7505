// Growable arrays of plain values or pointers, positions counted from 1 and
// -1 for "not found": VArrayOf<T>, VArrayPtrOf<T*> (owns and deletes its
// pointees) and VArrayRetainedOwnedPtrOf<T*> (holds one count on each).
// Memory exhaustion pushes VE_MEMORY_FULL on the task's error stack and the
// operation reports false; the array always stays valid.
#pragma once

#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

namespace detail {
// The allocator behind the toolbox arrays. The tag names the caller ("arr "
// when growing, "arra" when copying). A hook lets tests refuse allocations:
// it is asked before each one and a false answer makes it fail.
using ArrayAllocHook = bool (*)(VSize inBytes, OsType inTag);
void* ArrayMalloc(VSize inBytes, OsType inTag) noexcept;
void ArrayFree(void* inBlock) noexcept;
// Installs a hook (null removes it) and returns the previous one.
ArrayAllocHook SetArrayAllocHook(ArrayAllocHook inHook) noexcept;
// Pushes VE_MEMORY_FULL on the current task's error stack.
void ArrayThrowMemoryFull() noexcept;
}  // namespace detail

// Modes of DeleteRange and Destroy.
enum : int32_t {
    kARRAY_DELETE_DATA = 0,        // delete the data of the removed elements
    kARRAY_KEEP_DATA = 1,          // do not
    kARRAY_DELETE_IF_OWNER = 2,    // delete it only when the owner flag is set
};

// Elements are moved with memmove, so T must be trivially copyable (plain
// numbers and pointers, which is what the arrays hold).
// Thread rule: an array belongs to one task at a time; it takes no lock.
template <class T>
class VArrayOf : public VObject {
    static_assert(std::is_trivially_copyable_v<T>, "VArrayOf holds plain values or pointers");

public:
    explicit VArrayOf(VIndex inIncrement = 10) : fIncrement(inIncrement) {}
    VArrayOf(const VArrayOf&) = delete;
    VArrayOf& operator=(const VArrayOf&) = delete;
    ~VArrayOf() override { Destroy(kARRAY_DELETE_IF_OWNER); }

    VIndex GetCount() const { return fCount; }
    VIndex GetAllocated() const { return fAllocated; }
    bool IsEmpty() const { return fCount == 0; }
    VIndex GetIncrement() const { return fIncrement; }
    void SetIncrement(VIndex inIncrement) { fIncrement = inIncrement; }
    bool IsUnique() const { return fUnique; }
    void SetUnique(bool inUnique) { fUnique = inUnique; }
    bool IsOwner() const { return fOwner; }
    void SetOwner(bool inOwner) { fOwner = inOwner; }
    bool IsBufferOwned() const { return !fBufferNotOwned; }

    // Element at a 1-based position, or a zero value outside 1..count.
    T GetNth(VIndex inPos) const { return (inPos >= 1 && inPos <= fCount) ? fData[inPos - 1] : T{}; }
    // 0-based access without a check, for loops over 0..count-1.
    T& operator[](VIndex inIndex0) { return fData[inIndex0]; }
    const T& operator[](VIndex inIndex0) const { return fData[inIndex0]; }
    T* First() { return fData; }
    const T* First() const { return fData; }
    T* begin() { return fData; }
    T* end() { return fData + fCount; }
    const T* begin() const { return fData; }
    const T* end() const { return fData + fCount; }

    // Inserts at the position, clamped to 1..count+1. False (nothing added)
    // for a value already present in a unique array, or when memory is out.
    [[nodiscard]] bool AddNth(const T& inValue, VIndex inPos)
    {
        const T value = inValue;   // the reference may point into the buffer that growing frees
        if (fUnique && FindPos(value) != -1)
            return false;
        if (fCount >= fAllocated && !_Grow())
            return false;
        if (inPos < 1)
            inPos = 1;
        if (inPos > fCount + 1)
            inPos = fCount + 1;
        T* at = fData + (inPos - 1);
        std::memmove(static_cast<void*>(at + 1), static_cast<const void*>(at), sizeof(T) * VSize(fCount - (inPos - 1)));
        *at = value;
        ++fCount;
        return true;
    }
    [[nodiscard]] bool AddTail(const T& inValue) { return AddNth(inValue, fCount + 1); }

    // A buffer of inPlaces places holding the first inCount elements; false
    // (array unchanged) when the allocation fails or the sizes make no sense.
    [[nodiscard]] bool _AllocateAndCopy(VIndex inPlaces, VIndex inCount, OsType inTag = FourCC("arr "))
    {
        if (inPlaces < 0 || inCount < 0 || inCount > inPlaces || inCount > fCount)
            return false;
        if (VSize(inPlaces) > std::numeric_limits<VSize>::max() / sizeof(T))
            return false;
        T* block = nullptr;
        if (inPlaces > 0) {
            block = static_cast<T*>(detail::ArrayMalloc(sizeof(T) * VSize(inPlaces), inTag));
            if (block == nullptr)
                return false;
            if (inCount > 0)
                std::memcpy(static_cast<void*>(block), static_cast<const void*>(fData), sizeof(T) * VSize(inCount));
        }
        _FreeBuffer();
        fData = block;
        fAllocated = inPlaces;
        fCount = inCount;
        return true;
    }

    // 1-based position of the first element equal to the value, or -1.
    VIndex FindPos(const T& inValue) const
    {
        if (fCount == 0)
            return -1;
        const T* found = DoFindData(fData, fData + fCount, inValue);
        return found == nullptr ? -1 : VIndex(found - fData) + 1;
    }

    // Removes inNumber elements from the 1-based position. A range that
    // starts below 1, is empty or ends past the count is ignored. The
    // buffer never shrinks.
    void DeleteRange(VIndex inPos, VIndex inNumber, int32_t inMode = kARRAY_DELETE_IF_OWNER)
    {
        if (inNumber <= 0 || fCount == 0 || inPos < 1 || inPos > fCount - inNumber + 1)
            return;
        T* first = fData + (inPos - 1);
        if (_ModeDeletes(inMode))
            DoDeleteDataRange(first, first + inNumber);
        VIndex after = fCount - (inPos - 1) - inNumber;
        std::memmove(static_cast<void*>(first), static_cast<const void*>(first + inNumber), sizeof(T) * VSize(after));
        fCount -= inNumber;
    }

    // Takes the last element out and hands it to the caller, who then holds
    // what the array held (its data is not deleted); a zero value when empty.
    T Pop()
    {
        if (fCount == 0)
            return T{};
        T last = fData[fCount - 1];
        DeleteRange(fCount, 1, kARRAY_KEEP_DATA);
        return last;
    }

    // Empties the array and frees its buffer (unless not owned).
    void Destroy(int32_t inMode = kARRAY_DELETE_IF_OWNER)
    {
        if (fCount > 0 && _ModeDeletes(inMode))
            DoDeleteDataRange(fData, fData + fCount);
        _FreeBuffer();
        fData = nullptr;
        fCount = 0;
        fAllocated = 0;
    }

    // Copies the elements of another array as they are (pointers are shared);
    // takes its unique flag and clears the owner flag, so the copy never
    // deletes what it shares. False (array left empty) when memory is out.
    [[nodiscard]] bool CopyFrom(const VArrayOf& inOther)
    {
        if (&inOther == this)
            return true;
        if (fAllocated < inOther.fCount) {
            _FreeBuffer();
            fData = nullptr;
            fAllocated = 0;
            fCount = 0;
            T* block = static_cast<T*>(detail::ArrayMalloc(sizeof(T) * VSize(inOther.fCount), FourCC("arra")));
            if (block == nullptr) {
                detail::ArrayThrowMemoryFull();
                return false;
            }
            fData = block;
            fAllocated = inOther.fCount;
        }
        if (inOther.fCount > 0)
            std::memcpy(static_cast<void*>(fData), static_cast<const void*>(inOther.fData), sizeof(T) * VSize(inOther.fCount));
        fCount = inOther.fCount;
        fUnique = inOther.fUnique;
        fOwner = false;
        return true;
    }

    // Works on a buffer that belongs to somebody else: the array never frees
    // it (it allocates its own when it has to grow). The current contents are
    // destroyed first with the default mode.
    void UseForeignBuffer(T* inBuffer, VIndex inCount, VIndex inPlaces)
    {
        Destroy(kARRAY_DELETE_IF_OWNER);
        if (inBuffer == nullptr || inPlaces <= 0 || inCount < 0 || inCount > inPlaces)
            return;
        fData = inBuffer;
        fCount = inCount;
        fAllocated = inPlaces;
        fBufferNotOwned = true;
    }

protected:
    // First element of [inFirst, inLast) equal to the value, or null.
    virtual const T* DoFindData(const T* inFirst, const T* inLast, const T& inValue) const
    {
        for (const T* p = inFirst; p < inLast; ++p)
            if (*p == inValue)
                return p;
        return nullptr;
    }
    // Deletes the data of the elements in [inFirst, inLast): nothing here.
    virtual void DoDeleteDataRange(T* inFirst, T* inLast) {}

    bool _ModeDeletes(int32_t inMode) const
    {
        return inMode == kARRAY_DELETE_DATA || (inMode == kARRAY_DELETE_IF_OWNER && fOwner);
    }

private:
    // Grows by the increment, falling back to one place; pushes the memory
    // error when neither fits.
    bool _Grow()
    {
        VIndex step = fIncrement > 1 ? fIncrement : 1;
        if (fCount <= std::numeric_limits<VIndex>::max() - step && _AllocateAndCopy(fCount + step, fCount))
            return true;
        if (step > 1 && fCount < std::numeric_limits<VIndex>::max() && _AllocateAndCopy(fCount + 1, fCount))
            return true;
        detail::ArrayThrowMemoryFull();
        return false;
    }
    void _FreeBuffer()
    {
        if (fData != nullptr && !fBufferNotOwned)
            detail::ArrayFree(fData);
        fBufferNotOwned = false;
    }

    T* fData = nullptr;
    VIndex fCount = 0;
    VIndex fAllocated = 0;
    VIndex fIncrement = 10;
    bool fUnique = false;

protected:
    bool fOwner = false;

private:
    bool fBufferNotOwned = false;
};

// Owns its pointees: removing with the default mode deletes them.
template <class T>
class VArrayPtrOf;
template <class T>
class VArrayPtrOf<T*> : public VArrayOf<T*> {
public:
    explicit VArrayPtrOf(VIndex inIncrement = 10) : VArrayOf<T*>(inIncrement) { this->fOwner = true; }
    ~VArrayPtrOf() override { this->Destroy(kARRAY_DELETE_IF_OWNER); }

protected:
    void DoDeleteDataRange(T** inFirst, T** inLast) override
    {
        for (T** p = inFirst; p < inLast; ++p) {
            delete *p;
            *p = nullptr;
        }
    }
};

// Holds one count on each pointee: removing with the default mode releases it.
template <class T>
class VArrayRetainedOwnedPtrOf;
template <class T>
class VArrayRetainedOwnedPtrOf<T*> : public VArrayOf<T*> {
public:
    explicit VArrayRetainedOwnedPtrOf(VIndex inIncrement = 10) : VArrayOf<T*>(inIncrement) { this->fOwner = true; }
    ~VArrayRetainedOwnedPtrOf() override { this->Destroy(kARRAY_DELETE_IF_OWNER); }

protected:
    void DoDeleteDataRange(T** inFirst, T** inLast) override
    {
        for (T** p = inFirst; p < inLast; ++p) {
            if (*p != nullptr)
                (*p)->Release(nullptr);
            *p = nullptr;
        }
    }
};

}  // namespace ovak
