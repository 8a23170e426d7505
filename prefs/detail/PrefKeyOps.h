// Generic text access to one typed bag key, used to build the key table:
// reads through the key's element path and writes as the bag operation does
// (a value equal to the default leaves no attribute).
#pragma once

#include <cstdlib>
#include <string>
#include <type_traits>

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VBagKey.h"

namespace ovak::prefkey_detail {

template <class T>
VString ToText(const T& inValue)
{
    if constexpr (std::is_same_v<T, VString>) {
        return inValue;
    } else if constexpr (std::is_same_v<T, bool>) {
        return VString(inValue ? "true" : "false");
    } else {
        VString text;
        text.AppendLong8(static_cast<int64_t>(inValue));
        return text;
    }
}

template <class T>
T FromText(const VString& inText)
{
    if constexpr (std::is_same_v<T, VString>) {
        return inText;
    } else if constexpr (std::is_same_v<T, bool>) {
        return inText.EqualToString(VString("true"), false) || inText.EqualToString(VString("1"), false);
    } else {
        std::string utf8 = inText.ToStdString();
        return static_cast<T>(std::strtoll(utf8.c_str(), nullptr, 10));
    }
}

template <class T, class V>
struct Ops {
    using Key = StBagKeyWithDefault<T, V>;

    static VString Read(const void* inKey, const VValueBag* inRoot, bool* outFound)
    {
        const Key& key = *static_cast<const Key*>(inKey);
        return ToText<T>(key.GetUsingPath(inRoot, outFound));
    }

    static void Write(const void* inKey, VValueBag* ioRoot, const VString& inText)
    {
        const Key& key = *static_cast<const Key*>(inKey);
        if (ioRoot == nullptr)
            return;
        T value = FromText<T>(inText);
        if (bagkey_detail::Equal(value, key.GetDefault())) {
            if (VValueBag* element = ioRoot->GetUniqueElementByPath(key.GetPath()))
                element->RemoveAttribute(key.GetKey());
            return;
        }
        key.SetForcedUsingPath(ioRoot, value);
    }
};

}  // namespace ovak::prefkey_detail
