// Typed bag keys: a static key names one attribute of a value bag (and,
// optionally, a path of child elements), knows the caller's type T and the
// value class V that stores it, and optionally a default. Keys with a
// default write only what differs from it; the forced path form always
// writes (preference layers use it).
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "toolbox/VDescription.h"
#include "platform/core/VPackedDictionary.h"

namespace ovak {

namespace bagkey_detail {

template <class V>
inline constexpr bool kIsNumberValue = std::is_base_of_v<VValueSingle, V> && requires { typename V::StoredType; };

// T from a filled V: bool as not zero, integers by narrowing, enumerations
// from the 32-bit value, strings and identifiers as they are.
template <class T, class V>
T FromValue(const V& inValue)
{
    if constexpr (kIsNumberValue<V>) {
        auto stored = inValue.Get();
        if constexpr (std::is_same_v<T, bool>)
            return stored != 0;
        else if constexpr (std::is_enum_v<T>)
            return static_cast<T>(int32_t(stored));
        else
            return static_cast<T>(stored);
    } else {
        return T(inValue);
    }
}

// V holding a T.
template <class T, class V>
V ToValue(const T& inValue)
{
    if constexpr (kIsNumberValue<V>) {
        using S = typename V::StoredType;
        if constexpr (std::is_same_v<S, bool>)
            return V(static_cast<int64_t>(inValue) != 0);
        else
            return V(static_cast<S>(inValue));
    } else {
        return V(inValue);
    }
}

// Equality with the default: strings without regard to case and accents,
// everything else exactly.
template <class T>
bool Equal(const T& inA, const T& inB)
{
    if constexpr (std::is_same_v<T, VString>)
        return inA.EqualToString(inB, false);
    else
        return inA == inB;
}

}  // namespace bagkey_detail

template <class T, class V>
class StBagKeyWithDefault {
public:
    StBagKeyWithDefault(const char* inName, const T& inDefault) : fKey(inName), fDefault(inDefault) {}
    // inPath: element names separated by '/'; the keys point into it.
    StBagKeyWithDefault(const char* inPath, const char* inName, const T& inDefault)
        : fKey(inName), fDefault(inDefault)
    {
        VValueBag::GetKeysFromUTF8PathNoCopy(inPath, fPath);
    }

    const StPackedDictionaryKey& GetKey() const { return fKey; }
    const std::vector<StPackedDictionaryKey>& GetPath() const { return fPath; }
    const T& GetDefault() const { return fDefault; }
    operator const StPackedDictionaryKey&() const { return fKey; }

    // The attribute of the bag itself, converted; the default when absent.
    T Get(const VValueBag* inBag) const
    {
        T result = fDefault;
        (void)_Read(inBag, result);
        return result;
    }
    // String keys: true and the text when present; false and the default.
    bool Get(const VValueBag* inBag, VString& outValue) const
        requires std::is_same_v<T, VString>
    {
        outValue = fDefault;
        return _Read(inBag, outValue);
    }

    // No bag at all: the default.
    T Get(std::nullptr_t) const { return fDefault; }
    // The same from an element of a description.
    T Get(const VDescriptionReader* inElement) const
    {
        T result = fDefault;
        (void)_Read(inElement, result);
        return result;
    }
    bool Get(const VDescriptionReader* inElement, VString& outValue) const requires std::is_same_v<T, VString>
    {
        outValue = fDefault;
        return _Read(inElement, outValue);
    }

    // Stores the value, or removes the attribute when it equals the default.
    void Set(VValueBag* inBag, const T& inValue) const { _Write(inBag, inValue); }
    void Set(VDescriptionWriter* inElement, const T& inValue) const { _Write(inElement, inValue); }
    void Set(std::nullptr_t, const T&) const {}

    T GetUsingPath(const VValueBag* inBag, bool* outFound = nullptr) const
    {
        T result = fDefault;
        bool found = _Read(_Element(inBag), result);
        if (outFound != nullptr)
            *outFound = found;
        return result;
    }
    bool GetUsingPath(const VValueBag* inBag, VString& outValue) const
        requires std::is_same_v<T, VString>
    {
        outValue = fDefault;
        return _Read(_Element(inBag), outValue);
    }

    // Stores the value in the path's element (created when missing), even
    // when it equals the default.
    void SetForcedUsingPath(VValueBag* inBag, const T& inValue) const
    {
        if (inBag == nullptr)
            return;
        VValueBag* element = inBag->GetElementByPathAndCreateIfDontExists(fPath);
        if (element == nullptr)
            return;
        (void)element->SetAttribute(fKey, bagkey_detail::ToValue<T, V>(inValue));
    }

    bool HasAttributeUsingPath(const VValueBag* inBag) const
    {
        const VValueBag* element = _Element(inBag);
        return element != nullptr && element->AttributeExists(fKey);
    }

private:
    const VValueBag* _Element(const VValueBag* inBag) const
    {
        return inBag == nullptr ? nullptr : inBag->GetUniqueElementByPath(fPath);
    }
    template <class E>
    void _Write(E* inElement, const T& inValue) const
    {
        if (inElement == nullptr)
            return;
        if (bagkey_detail::Equal(inValue, fDefault)) {
            inElement->RemoveAttribute(fKey);
            return;
        }
        (void)inElement->SetAttribute(fKey, bagkey_detail::ToValue<T, V>(inValue));
    }
    // Fills ioResult from the bag's (or element's) attribute; false when absent.
    template <class B>
    bool _Read(const B* inBag, T& ioResult) const
    {
        if (inBag == nullptr)
            return false;
        V value;
        if (!inBag->GetAttribute(fKey, value))
            return false;
        ioResult = bagkey_detail::FromValue<T, V>(value);
        return true;
    }

    StPackedDictionaryKey fKey;
    std::vector<StPackedDictionaryKey> fPath;
    T fDefault;
};

template <class T, class V>
class StBagKeyNoDefault {
public:
    explicit StBagKeyNoDefault(const char* inName) : fKey(inName) {}

    const StPackedDictionaryKey& GetKey() const { return fKey; }
    operator const StPackedDictionaryKey&() const { return fKey; }

    // True and the (converted) value when the bag has the attribute;
    // otherwise false and outValue untouched.
    bool Get(const VValueBag* inBag, T& outValue) const { return _Get(inBag, outValue); }
    bool Get(const VDescriptionReader* inElement, T& outValue) const { return _Get(inElement, outValue); }
    bool Get(std::nullptr_t, T&) const { return false; }

private:
    template <class B>
    bool _Get(const B* inBag, T& outValue) const
    {
        if (inBag == nullptr)
            return false;
        V value;
        if (!inBag->GetAttribute(fKey, value))
            return false;
        outValue = bagkey_detail::FromValue<T, V>(value);
        return true;
    }

    StPackedDictionaryKey fKey;
};

}  // namespace ovak
