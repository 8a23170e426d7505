// The scalar value classes of the toolbox: VEmpty (kind 0), VBoolean (1),
// VByte (2), VWord (3), VLong (4), VLong8 (5), VReal (6) and VFloat (7), with
// their conversions to and from the other kinds, comparison, memory form and
// type information. Also the registry hook through which other libraries
// make their value kinds known to VValueInfo::Get.
// Memory forms of every class here (and of VTime, VUUID, VBlob, VPicture):
// WriteToPtr and LoadFromPtr return null, push an error and leave the value
// as it was when inMax is too small for the form.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/core/VValue.h"

namespace ovak {

// Makes a value kind known to VValueInfo::Get (kinds the core does not
// build itself, such as the JSON object value). The info must live for the
// whole run; a later registration of the same kind replaces the earlier one.
// Call it at start-up, before other tasks ask for the kind.
void VValueInfo_Register(const VValueInfo* inInfo);

namespace detail {

// Real to integer: nearest integer, ties to even (2.5 -> 2, 3.5 -> 4), clamped
// to the range of I; NaN gives 0.
template <class I>
I vRoundRealTo(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    double t = std::trunc(inValue);
    double r;
    if (std::fabs(inValue - t) == 0.5)
        r = (std::fmod(t, 2.0) == 0.0) ? t : t + (inValue > 0 ? 1.0 : -1.0);
    else
        r = std::round(inValue);
    constexpr double lo = double(std::numeric_limits<I>::lowest());
    constexpr double hi = double(std::numeric_limits<I>::max());
    if (r <= lo)
        return std::numeric_limits<I>::lowest();
    if (r >= hi)   // hi may round up to 2^63: compare with >= to stay inside
        return std::numeric_limits<I>::max();
    return I(r);
}

// Reverses inSize bytes in place.
void vSwapBytes(void* ioPtr, VSize inSize);

// Type information of a class whose memory form has a fixed size: one
// number of N bytes (swapped as a whole), or bytes kept as they are.
template <class V, ValueKind K, VSize N, bool kSwapped = true>
class VValueInfo_fixed final : public VValueInfo {
public:
    VValueInfo_fixed() : VValueInfo(K) {}
    VValueSingle* Generate() const override { return new V(); }
    VSize GetSizeOfValueDataPtr(const void*, VSize = 0) const override { return N; }
    void ByteSwapPtr(void* ioPtr, VSize inMax, bool) const override
    {
        if (kSwapped && N > 1 && ioPtr != nullptr && (inMax == 0 || inMax >= N))
            vSwapBytes(ioPtr, N);
    }
};

// The shared body of the number classes: T is the stored type, K the kind.
// Integer targets narrow to their low-order bits; reals round half to even.
template <class Derived, class T, ValueKind K>
class VNumberValue : public VValueSingle {
public:
    using StoredType = T;
    static constexpr VSize kDataSize = sizeof(T);

    VNumberValue() = default;
    explicit VNumberValue(T inValue) : fValue(inValue) {}

    const VValueInfo* GetValueInfo() const override { return &Derived::sInfo; }

    T Get() const { return fValue; }
    void Set(T inValue)
    {
        fValue = inValue;
        VValueSingle::SetNull(false);
    }

    void SetNull(bool inNull) override
    {
        if (inNull)
            fValue = T(0);
        VValueSingle::SetNull(inNull);
    }
    void Clear() override { Set(T(0)); }

    bool GetBoolean() const override { return fValue != T(0); }
    uint8_t GetByte() const override { return To<uint8_t>(); }
    int16_t GetWord() const override { return To<int16_t>(); }
    int32_t GetLong() const override { return To<int32_t>(); }
    int64_t GetLong8() const override { return To<int64_t>(); }
    double GetReal() const override { return double(fValue); }
    float GetFloat() const override { return float(fValue); }
    void GetString(VString& outString) const override;

    void FromBoolean(bool inValue) override { Set(T(inValue ? 1 : 0)); }
    void FromByte(uint8_t inValue) override { Set(FromInteger(inValue)); }
    void FromWord(int16_t inValue) override { Set(FromInteger(inValue)); }
    void FromLong(int32_t inValue) override { Set(FromInteger(inValue)); }
    void FromLong8(int64_t inValue) override { Set(FromInteger(inValue)); }
    void FromReal(double inValue) override { Set(FromDouble(inValue)); }
    void FromFloat(float inValue) override { Set(FromDouble(double(inValue))); }
    void FromString(const VString& inString) override;
    void FromValueSameKind(const VValueSingle& inValue) override
    {
        const auto& other = static_cast<const VNumberValue&>(inValue);
        fValue = other.fValue;
        VValueSingle::SetNull(other.IsNull());
    }

    VValueSingle* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

    CompareResult CompareToSameKind(const VValueSingle& inValue, bool = false) const override
    {
        T a = fValue;
        T b = static_cast<const VNumberValue&>(inValue).fValue;
        if constexpr (std::is_floating_point_v<T>) {
            // NaN equals NaN and sorts before every number, so sorting stays total.
            bool an = std::isnan(a), bn = std::isnan(b);
            if (an || bn)
                return an == bn ? CR_EQUAL : (an ? CR_SMALLER : CR_BIGGER);
        }
        return a < b ? CR_SMALLER : (b < a ? CR_BIGGER : CR_EQUAL);
    }
    bool EqualToSameKind(const VValueSingle& inValue, bool inDiacritical = false) const override
    {
        return CompareToSameKind(inValue, inDiacritical) == CR_EQUAL;
    }
    uint32_t GetHashValue() const override
    {
        uint64_t bits = 0;
        if constexpr (std::is_floating_point_v<T>) {
            T v = fValue == T(0) ? T(0) : fValue;   // -0 and +0 are equal: same hash
            std::memcpy(&bits, &v, sizeof v);
        } else {
            bits = uint64_t(int64_t(fValue));
        }
        return uint32_t(bits ^ (bits >> 32));
    }

    VSize GetSpace(VSize = 0) const override { return kDataSize; }
    void* WriteToPtr(void* ioPtr, bool = false, VSize inMax = 0) const override;
    const void* LoadFromPtr(const void* inPtr, bool = false, VSize inMax = 0) override;

protected:
    template <class I>
    I To() const
    {
        if constexpr (std::is_floating_point_v<T>)
            return vRoundRealTo<I>(double(fValue));
        else
            return I(fValue);   // low-order bits (two's complement)
    }
    template <class I>
    static T FromInteger(I inValue)
    {
        if constexpr (std::is_same_v<T, bool>)
            return inValue != 0;
        else
            return T(inValue);
    }
    static T FromDouble(double inValue)
    {
        if constexpr (std::is_same_v<T, bool>)
            return inValue != 0.0 && !std::isnan(inValue);
        else if constexpr (std::is_floating_point_v<T>)
            return T(inValue);
        else
            return vRoundRealTo<T>(inValue);
    }

    T fValue = T(0);
};

}  // namespace detail

// A value without content (kind 0): reads as 0, false and the empty string.
class VEmpty final : public VValueSingle {
public:
    static const detail::VValueInfo_fixed<VEmpty, VK_EMPTY, 0> sInfo;
    VEmpty() { VValueSingle::SetNull(true); }
    const VValueInfo* GetValueInfo() const override { return &sInfo; }
    void GetString(VString& outString) const override;
    void FromValueSameKind(const VValueSingle&) override {}
    void FromValue(const VValueSingle&) override {}
    VValueSingle* Clone() const override { return new VEmpty(); }
    CompareResult CompareToSameKind(const VValueSingle&, bool = false) const override { return CR_EQUAL; }
    [[nodiscard]] VError WriteToStream(VStream*, uint32_t = 0) const override { return VE_OK; }
    [[nodiscard]] VError ReadFromStream(VStream*, uint32_t = 0) override { return VE_OK; }
};

// Kind 1. Memory form: one byte, 0 or 1 (any other byte reads as true).
class VBoolean final : public detail::VNumberValue<VBoolean, bool, VK_BOOLEAN> {
public:
    static const detail::VValueInfo_fixed<VBoolean, VK_BOOLEAN, 1> sInfo;
    using VNumberValue::VNumberValue;
    VBoolean() = default;
};

// Kind 2: an unsigned byte.
class VByte final : public detail::VNumberValue<VByte, uint8_t, VK_BYTE> {
public:
    static const detail::VValueInfo_fixed<VByte, VK_BYTE, 1> sInfo;
    using VNumberValue::VNumberValue;
    VByte() = default;
};

// Kind 3: a signed 16-bit integer.
class VWord final : public detail::VNumberValue<VWord, int16_t, VK_WORD> {
public:
    static const detail::VValueInfo_fixed<VWord, VK_WORD, 2> sInfo;
    using VNumberValue::VNumberValue;
    VWord() = default;
};

// Kind 4: a signed 32-bit integer.
class VLong final : public detail::VNumberValue<VLong, int32_t, VK_LONG> {
public:
    static const detail::VValueInfo_fixed<VLong, VK_LONG, 4> sInfo;
    using VNumberValue::VNumberValue;
    VLong() = default;
};

// Kind 5: a signed 64-bit integer.
class VLong8 final : public detail::VNumberValue<VLong8, int64_t, VK_LONG8> {
public:
    static const detail::VValueInfo_fixed<VLong8, VK_LONG8, 8> sInfo;
    using VNumberValue::VNumberValue;
    VLong8() = default;
};

// Kind 6: an IEEE 754 double.
class VReal final : public detail::VNumberValue<VReal, double, VK_REAL> {
public:
    static const detail::VValueInfo_fixed<VReal, VK_REAL, 8> sInfo;
    using VNumberValue::VNumberValue;
    VReal() = default;

    // The XML Schema form of a double: the shortest text that reads back
    // to the same number ("1.5", "3", "1.0E+20" as "1E+20"), "INF", "-INF"
    // and "NaN".
    static void RealToXMLString(double inValue, VString& outText);
};

// Kind 7: an IEEE 754 single.
class VFloat final : public detail::VNumberValue<VFloat, float, VK_FLOAT> {
public:
    static const detail::VValueInfo_fixed<VFloat, VK_FLOAT, 4> sInfo;
    using VNumberValue::VNumberValue;
    VFloat() = default;
};

// The bodies live in VValues.cpp, instantiated there once.
namespace detail {
extern template class VNumberValue<VBoolean, bool, VK_BOOLEAN>;
extern template class VNumberValue<VByte, uint8_t, VK_BYTE>;
extern template class VNumberValue<VWord, int16_t, VK_WORD>;
extern template class VNumberValue<VLong, int32_t, VK_LONG>;
extern template class VNumberValue<VLong8, int64_t, VK_LONG8>;
extern template class VNumberValue<VReal, double, VK_REAL>;
extern template class VNumberValue<VFloat, float, VK_FLOAT>;
}  // namespace detail

}  // namespace ovak
