// VBitField<N>: a fixed set of N flags kept in 32-bit words, flag n being
// bit n mod 32 of word n / 32 (the layout the form event sets are stored
// and compared in). Flags at or past N are ignored on write, clear on read.
// Thread rule: a plain value.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovak {

template <size_t N>
class VBitField {
public:
    static constexpr size_t kWordCount = (N + 31) / 32;

    VBitField() = default;

    static constexpr size_t GetSize() { return N; }

    bool IsSet(size_t inFlag) const { return inFlag < N && (fWords[inFlag / 32] & Mask(inFlag)) != 0; }
    void Set(size_t inFlag, bool inOn = true)
    {
        if (inFlag >= N)
            return;
        if (inOn)
            fWords[inFlag / 32] |= Mask(inFlag);
        else
            fWords[inFlag / 32] &= ~Mask(inFlag);
    }
    void Clear(size_t inFlag) { Set(inFlag, false); }
    void ClearAll()
    {
        for (uint32_t& w : fWords)
            w = 0;
    }
    bool IsEmpty() const
    {
        for (uint32_t w : fWords)
            if (w != 0)
                return false;
        return true;
    }
    size_t CountSet() const
    {
        size_t n = 0;
        for (uint32_t w : fWords)
            n += size_t(__builtin_popcount(w));
        return n;
    }

    uint32_t GetWord(size_t inIndex) const { return inIndex < kWordCount ? fWords[inIndex] : 0; }
    void SetWord(size_t inIndex, uint32_t inBits)
    {
        if (inIndex < kWordCount)
            fWords[inIndex] = inBits & WordMask(inIndex);
    }

    VBitField& operator|=(const VBitField& inOther)
    {
        for (size_t i = 0; i < kWordCount; ++i)
            fWords[i] |= inOther.fWords[i];
        return *this;
    }
    VBitField& operator&=(const VBitField& inOther)
    {
        for (size_t i = 0; i < kWordCount; ++i)
            fWords[i] &= inOther.fWords[i];
        return *this;
    }
    bool operator==(const VBitField& inOther) const
    {
        for (size_t i = 0; i < kWordCount; ++i)
            if (fWords[i] != inOther.fWords[i])
                return false;
        return true;
    }
    bool operator!=(const VBitField& inOther) const { return !(*this == inOther); }

private:
    static constexpr uint32_t Mask(size_t inFlag) { return uint32_t(1) << (inFlag % 32); }
    // The bits of a word that stand for flags below N.
    static constexpr uint32_t WordMask(size_t inIndex)
    {
        size_t used = N - inIndex * 32;
        return used >= 32 ? ~uint32_t(0) : (uint32_t(1) << used) - 1;
    }

    uint32_t fWords[kWordCount] = {};
};

}  // namespace ovak
