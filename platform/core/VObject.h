// The root classes of the toolbox: VObject (the base of most classes, with a
// virtual destructor) and IRefCountable (an object that lives while somebody
// holds it). Counting is atomic, so holders may live on different tasks.
#pragma once

#include <atomic>

#include "platform/core/VTypes.h"

namespace ovak {

class VString;

class VObject {
public:
    VObject() = default;
    VObject(const VObject&) = default;
    VObject& operator=(const VObject&) = default;
    virtual ~VObject();
    // Appends a description of the object for leak and debug traces.
    virtual void DebugDump(VString& ioDump) const;
};

// Counted object: created with a count of 1 (the creator's hold). Retain adds
// a holder, Release removes one; the holder that brings the count to zero
// calls DoOnRefCountZero, which deletes the object by default.
// Thread rule: Retain and Release may be called from any task.
class IRefCountable {
public:
    IRefCountable() = default;
    IRefCountable(const IRefCountable&) : fRefCount(1) {}
    IRefCountable& operator=(const IRefCountable&) { return *this; }
    virtual ~IRefCountable();

    // The note is an optional text for leak tracing; it is not kept.
    virtual int32_t Retain(const char* inDebugInfo = nullptr) const;
    virtual int32_t Release(const char* inDebugInfo = nullptr) const;
    // Lets an object drop what it holds before it goes (cycles).
    virtual void ReleaseDependencies() {}
    virtual void DoOnRefCountZero();

    int32_t GetRefCount() const { return fRefCount.load(std::memory_order_acquire); }

protected:
    // An object kept aside at a count of zero (a free list it alone owns)
    // handed out again: the new holder's count, without an atomic add.
    void _RestoreFirstHold() { fRefCount.store(1, std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> fRefCount{1};
};

// Retains a possibly null object and returns it (for "Retain" getters).
template <class T>
inline T* RetainRefCountable(T* inObject)
{
    if (inObject != nullptr)
        inObject->Retain();
    return inObject;
}

template <class T>
inline void ReleaseRefCountable(T** ioObject)
{
    if (ioObject != nullptr && *ioObject != nullptr) {
        T* obj = *ioObject;
        *ioObject = nullptr;
        obj->Release();
    }
}

}  // namespace ovak
