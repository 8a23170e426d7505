// Bit-level conversion between IEEE doubles and the 80-bit extended form.
// The extended value is sign × significand × 2^(exponent − 16383 − 63), with
// exponent 0 read as 1 (denormals); narrowing shifts the significand into
// the 53 (or fewer, for denormal results) bits of a double, rounding the
// bits shifted out half to even.
#include "platform/mac/X80Real.h"

#include <cstring>

namespace {

constexpr int kX80Bias = 16383;
constexpr int kDoubleBias = 1023;
constexpr uint64_t kFractionMask = (uint64_t(1) << 52) - 1;

uint16_t GetWord(const extended80* inValue, int inIndex)
{
    return uint16_t(inValue->fBytes[2 * inIndex] | (uint16_t(inValue->fBytes[2 * inIndex + 1]) << 8));
}

void PutWord(extended80* outValue, int inIndex, uint16_t inWord)
{
    outValue->fBytes[2 * inIndex] = uint8_t(inWord & 0xFF);
    outValue->fBytes[2 * inIndex + 1] = uint8_t(inWord >> 8);
}

void Store(extended80* outValue, bool inNegative, uint16_t inExponent, uint64_t inSignificand)
{
    PutWord(outValue, 0, uint16_t((inNegative ? 0x8000 : 0) | (inExponent & 0x7FFF)));
    for (int i = 0; i < 4; ++i)
        PutWord(outValue, 1 + i, uint16_t(inSignificand >> (48 - 16 * i)));
}

double FromBits(uint64_t inBits)
{
    double d;
    std::memcpy(&d, &inBits, sizeof d);
    return d;
}

// inValue >> inShift rounded half to even; inShift from 1 to 127.
uint64_t ShiftRoundEven(uint64_t inValue, int inShift)
{
    if (inShift > 64)
        return 0;   // less than half of the last place: rounds to zero
    unsigned __int128 v = inValue;
    unsigned __int128 one = 1;
    unsigned __int128 kept = v >> inShift;
    unsigned __int128 rest = v & ((one << inShift) - 1);
    unsigned __int128 half = one << (inShift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0))
        ++kept;
    return uint64_t(kept);
}

}  // namespace

void dtox80(const double* inValue, extended80* outValue)
{
    uint64_t bits;
    std::memcpy(&bits, inValue, sizeof bits);
    bool negative = (bits >> 63) != 0;
    int exponent = int((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & kFractionMask;

    if (exponent == 0x7FF) {
        // Infinity has an empty fraction; a NaN keeps its payload bits.
        Store(outValue, negative, 0x7FFF, (uint64_t(1) << 63) | (fraction << 11));
        return;
    }
    if (exponent == 0) {
        if (fraction == 0) {
            Store(outValue, negative, 0, 0);
            return;
        }
        // Denormal double: normalise, the extended range holds it as normal.
        int lead = 63 - __builtin_clzll(fraction);   // position of the top bit
        uint64_t significand = fraction << (63 - lead);
        int unbiased = lead - 1074;                   // value = 2^unbiased × 1.xxx
        Store(outValue, negative, uint16_t(unbiased + kX80Bias), significand);
        return;
    }
    uint64_t significand = (uint64_t(1) << 63) | (fraction << 11);
    Store(outValue, negative, uint16_t(exponent - kDoubleBias + kX80Bias), significand);
}

double x80tod(const extended80* inValue)
{
    uint16_t head = GetWord(inValue, 0);
    bool negative = (head & 0x8000) != 0;
    int exponent = head & 0x7FFF;
    uint64_t significand = 0;
    for (int i = 0; i < 4; ++i)
        significand = (significand << 16) | GetWord(inValue, 1 + i);
    uint64_t sign = negative ? (uint64_t(1) << 63) : 0;

    if (exponent == 0x7FFF) {
        uint64_t payload = significand & ~(uint64_t(1) << 63);
        if (payload == 0)
            return FromBits(sign | (uint64_t(0x7FF) << 52));
        uint64_t fraction = (payload >> 11) & kFractionMask;
        if (fraction == 0)
            fraction = uint64_t(1) << 51;   // payload only in the low bits: keep it a NaN
        return FromBits(sign | (uint64_t(0x7FF) << 52) | fraction);
    }
    if (significand == 0)
        return FromBits(sign);

    // value = significand × 2^scale
    int scale = (exponent == 0 ? 1 : exponent) - kX80Bias - 63;
    int lead = 63 - __builtin_clzll(significand);
    int unbiased = scale + lead;   // value = 2^unbiased × 1.xxx

    if (unbiased > kDoubleBias)
        return FromBits(sign | (uint64_t(0x7FF) << 52));

    if (unbiased >= -1022) {
        uint64_t mantissa;   // 53 significant bits
        int shift = lead - 52;
        mantissa = shift > 0 ? ShiftRoundEven(significand, shift) : significand << -shift;
        if (mantissa >> 53) {
            mantissa >>= 1;
            ++unbiased;
            if (unbiased > kDoubleBias)
                return FromBits(sign | (uint64_t(0x7FF) << 52));
        }
        return FromBits(sign | (uint64_t(unbiased + kDoubleBias) << 52) | (mantissa & kFractionMask));
    }

    // Denormal result: count in units of 2^-1074. A result that rounds up to
    // 2^52 units is the smallest normal, which the same bits encode.
    int shift = -1074 - scale;   // > 0 here since unbiased < -1022 and lead <= 63
    uint64_t units = shift > 0 ? ShiftRoundEven(significand, shift) : significand << -shift;
    return FromBits(sign | units);
}

namespace {

// The two layouts hold the same five words in opposite orders.
void ReverseWords(const uint8_t* inFrom, uint8_t* outTo)
{
    for (int w = 0; w < 5; ++w) {
        outTo[2 * w] = inFrom[2 * (4 - w)];
        outTo[2 * w + 1] = inFrom[2 * (4 - w) + 1];
    }
}

}  // namespace

void dtox87(const double* inValue, x87extended* outValue)
{
    extended80 words;
    dtox80(inValue, &words);
    ReverseWords(words.fBytes, outValue->fBytes);
}

double x87tod(const x87extended* inValue)
{
    extended80 words;
    ReverseWords(inValue->fBytes, words.fBytes);
    return x80tod(&words);
}
