// The members of the scalar value classes that need more than their header:
// text conversions, the bounded memory form, and the type informations.
#include "platform/core/VValues.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <cstdio>
#include <cstdlib>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {

const detail::VValueInfo_fixed<VEmpty, VK_EMPTY, 0> VEmpty::sInfo;
const detail::VValueInfo_fixed<VBoolean, VK_BOOLEAN, 1> VBoolean::sInfo;
const detail::VValueInfo_fixed<VByte, VK_BYTE, 1> VByte::sInfo;
const detail::VValueInfo_fixed<VWord, VK_WORD, 2> VWord::sInfo;
const detail::VValueInfo_fixed<VLong, VK_LONG, 4> VLong::sInfo;
const detail::VValueInfo_fixed<VLong8, VK_LONG8, 8> VLong8::sInfo;
const detail::VValueInfo_fixed<VReal, VK_REAL, 8> VReal::sInfo;
const detail::VValueInfo_fixed<VFloat, VK_FLOAT, 4> VFloat::sInfo;

void VEmpty::GetString(VString& outString) const { outString.Clear(); }

void VReal::RealToXMLString(double inValue, VString& outText)
{
    if (std::isnan(inValue)) {
        outText = "NaN";
        return;
    }
    if (std::isinf(inValue)) {
        outText = inValue < 0 ? "-INF" : "INF";
        return;
    }
    // The fewest significant digits that read back, then the plain form
    // for ordinary magnitudes and the exponent form for the others.
    char buf[64];
    int precision = 1;
    for (; precision < 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*E", precision - 1, inValue);
        if (std::strtod(buf, nullptr) == inValue)
            break;
    }
    std::snprintf(buf, sizeof buf, "%.*E", precision - 1, inValue);
    const char* e = std::strchr(buf, 'E');
    const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
    if (inValue != 0 && (exponent < -5 || exponent >= 15)) {
        // "1.5E+20": the exponent without padding zeros.
        std::string mantissa(buf, size_t(e - buf));
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%+d", exponent);
        outText = (mantissa + exp).c_str();
        return;
    }
    const int decimals = precision - 1 - exponent > 0 ? precision - 1 - exponent : 0;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, inValue);
    outText = buf;
}

namespace detail {

void vSwapBytes(void* ioPtr, VSize inSize)
{
    auto* p = static_cast<uint8_t*>(ioPtr);
    for (VSize i = 0, j = inSize; i + 1 < j; ++i, --j) {
        uint8_t t = p[i];
        p[i] = p[j - 1];
        p[j - 1] = t;
    }
}

template <class Derived, class T, ValueKind K>
void VNumberValue<Derived, T, K>::GetString(VString& outString) const
{
    if constexpr (std::is_same_v<T, bool>) {
        outString.FromBoolean(fValue);
    } else if constexpr (std::is_same_v<T, float>) {
        // The shortest text that reads back as the same single, not the
        // digits of its widening to a double (0.1f is "0.1").
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, fValue);
        outString.FromUTF8(buf, VSize(res.ptr - buf));
    } else if constexpr (std::is_floating_point_v<T>) {
        outString.FromReal(double(fValue));
    } else {
        outString.FromLong8(int64_t(fValue));
    }
}

template <class Derived, class T, ValueKind K>
void VNumberValue<Derived, T, K>::FromString(const VString& inString)
{
    if constexpr (std::is_same_v<T, bool>) {
        // Bags written by other tools spell booleans as words; a number
        // reads as itself (non-zero: true), as the bags of this system write.
        VString word(inString);
        word.TrimeSpaces();
        if (word.EqualToString(VString("true")))
            Set(true);
        else if (word.EqualToString(VString("false")))
            Set(false);
        else
            Set(inString.GetBoolean());
    } else if constexpr (std::is_floating_point_v<T>)
        Set(T(inString.GetReal()));
    else
        Set(T(inString.GetLong8()));
}

template <class Derived, class T, ValueKind K>
void* VNumberValue<Derived, T, K>::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    if (ioPtr == nullptr || (inMax != 0 && inMax < kDataSize)) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    if constexpr (std::is_same_v<T, bool>) {
        *static_cast<uint8_t*>(ioPtr) = fValue ? 1 : 0;
    } else {
        std::memcpy(ioPtr, &fValue, kDataSize);
    }
    return static_cast<uint8_t*>(ioPtr) + kDataSize;
}

template <class Derived, class T, ValueKind K>
const void* VNumberValue<Derived, T, K>::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < kDataSize)) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    if constexpr (std::is_same_v<T, bool>) {
        Set(*static_cast<const uint8_t*>(inPtr) != 0);
    } else {
        T v;
        std::memcpy(&v, inPtr, kDataSize);
        Set(v);
    }
    return static_cast<const uint8_t*>(inPtr) + kDataSize;
}

template class VNumberValue<VBoolean, bool, VK_BOOLEAN>;
template class VNumberValue<VByte, uint8_t, VK_BYTE>;
template class VNumberValue<VWord, int16_t, VK_WORD>;
template class VNumberValue<VLong, int32_t, VK_LONG>;
template class VNumberValue<VLong8, int64_t, VK_LONG8>;
template class VNumberValue<VReal, double, VK_REAL>;
template class VNumberValue<VFloat, float, VK_FLOAT>;

}  // namespace detail

}  // namespace ovak
