// Arrays of toolbox values with 1-based positions: VArrayValue is the base
// the property list and the editors pass around (a count that can be set,
// elements read and written as text or as a number, a sort and a changed
// mark that its readers clear once they have shown the new content);
// VArrayString, VArrayBoolean, VArrayLong and VArrayWord hold texts,
// flags, 32-bit and 16-bit integers. A position outside 1..count reads as
// the neutral value and is ignored when written.
// Thread rule: an array belongs to one task at a time; it takes no lock.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VArrayValue : public VObject {
public:
    ~VArrayValue() override = default;

    virtual VIndex GetCount() const = 0;
    bool IsEmpty() const { return GetCount() == 0; }
    // New elements are neutral (empty text, false, 0); false when the count
    // is negative.
    virtual bool SetCount(VIndex inCount) = 0;
    virtual void Sort(bool inAscending = true) = 0;
    // The element at the position as text and as a 32-bit integer.
    virtual void GetString(VString& outText, VIndex inPos) const = 0;
    virtual int32_t GetLong(VIndex inPos) const = 0;
    virtual void FromString(const VString& inText, VIndex inPos) = 0;
    virtual void FromLong(int32_t inValue, VIndex inPos) = 0;
    // The 1-based position of the first element equal to the text (read
    // the way the array reads texts), 0 when there is none.
    virtual VIndex FindString(const VString& inText) const = 0;

    bool IsChanged() const { return fChanged; }
    void SetChanged(bool inChanged = true) { fChanged = inChanged; }

private:
    bool fChanged = false;
};

namespace detail {

// Ascending order of the stored elements: texts by their code units.
bool ArrayValueLess(const VString& inA, const VString& inB);
template <class T>
bool ArrayValueLess(const T& inA, const T& inB)
{
    return inA < inB;
}

template <class T, class Stored = T>
class VArrayValueOf : public VArrayValue {
public:
    VIndex GetCount() const override { return VIndex(fValues.size()); }
    bool SetCount(VIndex inCount) override
    {
        if (inCount < 0)
            return false;
        fValues.resize(size_t(inCount), Stored{});
        return true;
    }
    void Sort(bool inAscending = true) override
    {
        if (inAscending)
            std::stable_sort(fValues.begin(), fValues.end(),
                             [](const Stored& a, const Stored& b) { return ArrayValueLess(a, b); });
        else
            std::stable_sort(fValues.begin(), fValues.end(),
                             [](const Stored& a, const Stored& b) { return ArrayValueLess(b, a); });
    }
    T GetNth(VIndex inPos) const { return _In(inPos) ? T(fValues[size_t(inPos - 1)]) : T{}; }
    void SetNth(const T& inValue, VIndex inPos)
    {
        if (_In(inPos))
            fValues[size_t(inPos - 1)] = Stored(inValue);
    }
    // Appends at the end (always succeeds unless memory runs out).
    [[nodiscard]] bool AddTail(const T& inValue)
    {
        fValues.push_back(Stored(inValue));
        return true;
    }
    void AppendValue(const T& inValue) { fValues.push_back(Stored(inValue)); }
    // Inserts at the position, clamped to 1..count+1.
    void AddNth(const T& inValue, VIndex inPos)
    {
        const VIndex pos = std::clamp<VIndex>(inPos, 1, GetCount() + 1);
        fValues.insert(fValues.begin() + (pos - 1), Stored(inValue));
    }
    void DeleteNth(VIndex inPos)
    {
        if (_In(inPos))
            fValues.erase(fValues.begin() + (inPos - 1));
    }
    // Empties the array (the mode of the pointer arrays is accepted and has
    // nothing to do here).
    void Destroy(int32_t inUnusedMode = 0)
    {
        (void)inUnusedMode;
        fValues.clear();
    }
    // 0-based access without a check, for loops over 0..count-1.
    T operator[](VIndex inIndex0) const { return T(fValues[size_t(inIndex0)]); }
    const std::vector<Stored>& GetValues() const { return fValues; }

protected:
    bool _In(VIndex inPos) const { return inPos >= 1 && inPos <= GetCount(); }
    std::vector<Stored> fValues;
};

}   // namespace detail

class VArrayString final : public detail::VArrayValueOf<VString> {
public:
    void GetString(VString& outText, VIndex inPos) const override { outText = GetNth(inPos); }
    int32_t GetLong(VIndex inPos) const override { return GetNth(inPos).GetLong(); }
    void FromString(const VString& inText, VIndex inPos) override { SetNth(inText, inPos); }
    void FromLong(int32_t inValue, VIndex inPos) override
    {
        VString text;
        text.FromLong(inValue);
        SetNth(text, inPos);
    }
    // Compared exactly, code unit by code unit.
    VIndex FindString(const VString& inText) const override;
};

// Integer arrays: texts read as integers, and written in decimal.
template <class T>
class VArrayIntegerOf : public detail::VArrayValueOf<T> {
public:
    void GetString(VString& outText, VIndex inPos) const override
    {
        outText.Clear();
        outText.AppendLong(int32_t(this->GetNth(inPos)));
    }
    int32_t GetLong(VIndex inPos) const override { return int32_t(this->GetNth(inPos)); }
    void FromString(const VString& inText, VIndex inPos) override { this->SetNth(T(inText.GetLong()), inPos); }
    void FromLong(int32_t inValue, VIndex inPos) override { this->SetNth(T(inValue), inPos); }
    VIndex FindString(const VString& inText) const override
    {
        const T wanted = T(inText.GetLong());
        for (VIndex i = 1; i <= this->GetCount(); ++i)
            if (this->GetNth(i) == wanted)
                return i;
        return 0;
    }
};

class VArrayLong final : public VArrayIntegerOf<int32_t> {};
class VArrayWord final : public VArrayIntegerOf<int16_t> {};

// Flags, stored one byte each; texts read as "true"/"false" or a number.
class VArrayBoolean final : public detail::VArrayValueOf<bool, uint8_t> {
public:
    void GetString(VString& outText, VIndex inPos) const override { outText = GetNth(inPos) ? "true" : "false"; }
    int32_t GetLong(VIndex inPos) const override { return GetNth(inPos) ? 1 : 0; }
    void FromString(const VString& inText, VIndex inPos) override { SetNth(ReadFlag(inText), inPos); }
    void FromLong(int32_t inValue, VIndex inPos) override { SetNth(inValue != 0, inPos); }
    VIndex FindString(const VString& inText) const override
    {
        const bool wanted = ReadFlag(inText);
        for (VIndex i = 1; i <= GetCount(); ++i)
            if (GetNth(i) == wanted)
                return i;
        return 0;
    }

private:
    // "true" (the text GetString writes) or a number other than 0.
    static bool ReadFlag(const VString& inText)
    {
        return inText.EqualToStringRaw(VString("true")) || inText.GetLong() != 0;
    }
};

}   // namespace ovak
