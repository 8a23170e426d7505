// Holders of counted objects: VRefPtr owns one count on its pointee,
// CopyRefCountable assigns a counted raw pointer field, DynamicCastRef
// down-casts a holder with a type test. All inline; they allocate nothing.
#pragma once

#include <cstddef>
#include <utility>

namespace ovak {

// Counted assignment of a raw pointer field: the new pointee is retained
// before the old one is released, so assigning an object that only the old
// one keeps alive leaves it alive. The two notes are accepted and unused.
template <class T>
inline void CopyRefCountable(T** ioField, T* inNew, const char* inNoteRetain = nullptr,
                             const char* inNoteRelease = nullptr)
{
    (void)inNoteRetain;
    (void)inNoteRelease;
    if (ioField == nullptr)
        return;
    if (*ioField == inNew)
        return;
    if (inNew != nullptr)
        inNew->Retain(nullptr);
    T* old = *ioField;
    *ioField = inNew;
    if (old != nullptr)
        old->Release(nullptr);
}

template <class T>
class VRefPtr {
public:
    VRefPtr() noexcept = default;
    VRefPtr(std::nullptr_t) noexcept {}
    // Takes a count of its own on the pointee (inRetain false adopts the
    // caller's count instead: for objects returned by Create/Retain calls).
    explicit VRefPtr(T* inObject, bool inRetain = true) noexcept : fObject(inObject)
    {
        if (fObject != nullptr && inRetain)
            fObject->Retain(nullptr);
    }
    VRefPtr(const VRefPtr& inOther) noexcept : VRefPtr(inOther.fObject) {}
    template <class U>
    VRefPtr(const VRefPtr<U>& inOther) noexcept : VRefPtr(inOther.Get())
    {
    }
    VRefPtr(VRefPtr&& inOther) noexcept : fObject(inOther.fObject) { inOther.fObject = nullptr; }
    ~VRefPtr() noexcept
    {
        if (fObject != nullptr)
            fObject->Release(nullptr);
    }

    VRefPtr& operator=(const VRefPtr& inOther) noexcept
    {
        CopyRefCountable(&fObject, inOther.fObject);
        return *this;
    }
    VRefPtr& operator=(VRefPtr&& inOther) noexcept
    {
        if (this != &inOther) {
            T* old = fObject;
            fObject = inOther.fObject;
            inOther.fObject = nullptr;
            if (old != nullptr)
                old->Release(nullptr);
        }
        return *this;
    }
    VRefPtr& operator=(T* inObject) noexcept
    {
        CopyRefCountable(&fObject, inObject);
        return *this;
    }
    VRefPtr& operator=(std::nullptr_t) noexcept
    {
        CopyRefCountable(&fObject, static_cast<T*>(nullptr));
        return *this;
    }

    // Replaces the pointee with one whose count the holder takes over.
    void Adopt(T* inObject) noexcept
    {
        T* old = fObject;
        fObject = inObject;
        if (old != nullptr)
            old->Release(nullptr);
    }
    // Gives up the count to the caller.
    [[nodiscard]] T* Forget() noexcept
    {
        T* obj = fObject;
        fObject = nullptr;
        return obj;
    }
    // Returns a retained pointer (the caller releases it).
    [[nodiscard]] T* Retain() const noexcept
    {
        if (fObject != nullptr)
            fObject->Retain(nullptr);
        return fObject;
    }

    T* Get() const noexcept { return fObject; }
    T* operator->() const noexcept { return fObject; }
    T& operator*() const noexcept { return *fObject; }
    operator T*() const noexcept { return fObject; }
    explicit operator bool() const noexcept { return fObject != nullptr; }
    bool IsNull() const noexcept { return fObject == nullptr; }

private:
    T* fObject = nullptr;
};

// Type-tested down-cast: a null source or a failed cast gives a null holder
// and changes no count; a successful cast adds exactly one count.
template <class To, class From>
inline VRefPtr<To> DynamicCastRef(const VRefPtr<From>& inSource)
{
    if (inSource.Get() == nullptr)
        return VRefPtr<To>();
    To* cast = dynamic_cast<To*>(inSource.Get());
    if (cast == nullptr)
        return VRefPtr<To>();
    return VRefPtr<To>(cast);
}

// Adopts an object returned with one count owed to the caller.
template <class T>
inline VRefPtr<T> AdoptRef(T* inObject)
{
    return VRefPtr<T>(inObject, false);
}

}  // namespace ovak
