// 80-bit reals: the byte form of known values, exact round trips of every
// kind of double, narrowing that rounds half to even, overflow and
// underflow, and a cross-check against the x87 hardware where it exists.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "platform/mac/X80Real.h"

namespace {

uint64_t Bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

double FromBits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

extended80 Make(uint16_t inHead, uint64_t inSignificand)
{
    extended80 x;
    x.fBytes[0] = uint8_t(inHead);
    x.fBytes[1] = uint8_t(inHead >> 8);
    for (int w = 0; w < 4; ++w) {
        uint16_t word = uint16_t(inSignificand >> (48 - 16 * w));
        x.fBytes[2 + 2 * w] = uint8_t(word);
        x.fBytes[3 + 2 * w] = uint8_t(word >> 8);
    }
    return x;
}

TEST(X80Real, KnownValuesHaveTheDocumentedBytes)
{
    struct Case {
        double fValue;
        uint8_t fBytes[10];
    };
    const Case cases[] = {
        {1.0, {0xFF, 0x3F, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
        {-2.0, {0x00, 0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0, {0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.5, {0xFF, 0x3F, 0x00, 0xC0, 0, 0, 0, 0, 0, 0}},
        {std::numeric_limits<double>::infinity(), {0xFF, 0x7F, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
        // The smallest denormal, 2^-1074, is a normal extended value.
        {FromBits(1), {0xCD, 0x3B, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        extended80 x;
        dtox80(&c.fValue, &x);
        EXPECT_EQ(std::memcmp(x.fBytes, c.fBytes, 10), 0) << c.fValue;
        EXPECT_EQ(Bits(x80tod(&x)), Bits(c.fValue)) << c.fValue;
        // The x87 layout holds the same five words, least significant first.
        uint8_t reversed[10];
        for (int w = 0; w < 5; ++w) {
            reversed[2 * w] = c.fBytes[2 * (4 - w)];
            reversed[2 * w + 1] = c.fBytes[2 * (4 - w) + 1];
        }
        x87extended y;
        dtox87(&c.fValue, &y);
        EXPECT_EQ(std::memcmp(y.fBytes, reversed, 10), 0) << c.fValue;
        EXPECT_EQ(Bits(x87tod(&y)), Bits(c.fValue)) << c.fValue;
    }
    const double one = 1.0;
    x87extended y;
    dtox87(&one, &y);
    const uint8_t x87One[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(std::memcmp(y.fBytes, x87One, 10), 0);
}

TEST(X80Real, EveryKindOfDoubleRoundTripsBitForBit)
{
    std::vector<uint64_t> patterns = {
        Bits(DBL_MAX), Bits(DBL_MIN), Bits(-DBL_MIN), Bits(DBL_TRUE_MIN), 0x000FFFFFFFFFFFFFull,   // largest denormal
        0x7FF0000000000001ull,   // signalling NaN, lowest payload
        0xFFF8000000000000ull,   // negative quiet NaN
        0x7FF4000000000123ull, Bits(-std::numeric_limits<double>::infinity()), Bits(M_PI),
    };
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i)
        patterns.push_back(random());
    for (uint64_t p : patterns) {
        double d = FromBits(p);
        extended80 x;
        dtox80(&d, &x);
        EXPECT_EQ(Bits(x80tod(&x)), p) << std::hex << p;
    }
}

TEST(X80Real, NarrowingRoundsHalfToEven)
{
    struct Case {
        uint64_t fSignificand;   // with exponent 0x3FFF: 1.xxx
        double fExpected;
    };
    const double ulp = std::ldexp(1.0, -52);
    const Case cases[] = {
        {0x8000000000000400ull, 1.0},              // exactly half an ulp above 1: down to even
        {0x8000000000000C00ull, 1.0 + 2 * ulp},    // half above an odd last bit: up to even
        {0x8000000000000401ull, 1.0 + ulp},        // just above half: up
        {0x80000000000003FFull, 1.0},              // just below half: down
        {0xFFFFFFFFFFFFFC00ull, 2.0},              // carry into the exponent
    };
    for (const Case& c : cases) {
        extended80 x = Make(0x3FFF, c.fSignificand);
        EXPECT_EQ(x80tod(&x), c.fExpected) << std::hex << c.fSignificand;
    }
}

TEST(X80Real, OutOfRangeValuesSaturateOrVanish)
{
    extended80 big = Make(0x3FFF + 1024, 0x8000000000000000ull);    // 2^1024
    EXPECT_EQ(x80tod(&big), std::numeric_limits<double>::infinity());
    extended80 nearMax = Make(0x3FFF + 1023, 0xFFFFFFFFFFFFFFFFull);   // rounds up past DBL_MAX
    EXPECT_EQ(x80tod(&nearMax), std::numeric_limits<double>::infinity());
    extended80 negBig = Make(0xFFFE, 0x8000000000000000ull);
    EXPECT_EQ(x80tod(&negBig), -std::numeric_limits<double>::infinity());

    extended80 halfTiny = Make(0x3FFF - 1075, 0x8000000000000000ull);   // 2^-1075: tie, to 0
    EXPECT_EQ(Bits(x80tod(&halfTiny)), 0u);
    extended80 moreThanHalf = Make(0x3FFF - 1075, 0xC000000000000000ull);
    EXPECT_EQ(Bits(x80tod(&moreThanHalf)), 1u);
    extended80 threeHalves = Make(0x3FFF - 1074, 0xC000000000000000ull);   // 1.5 units: to 2
    EXPECT_EQ(Bits(x80tod(&threeHalves)), 2u);
    extended80 almostMinNormal = Make(0x3FFF - 1023, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(x80tod(&almostMinNormal), DBL_MIN);
    extended80 denormalX80 = Make(0x8000, 0x0000000000000001ull);
    EXPECT_EQ(Bits(x80tod(&denormalX80)), Bits(-0.0));

    extended80 nan = Make(0x7FFF, 0xC000000000000001ull);   // payload only below the double's bits
    EXPECT_TRUE(std::isnan(x80tod(&nan)));
}

TEST(X80Real, AgreesWithTheHardwareExtendedType)
{
    if (sizeof(long double) < 10 || LDBL_MANT_DIG != 64 || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
        GTEST_SKIP() << "no x87 extended type on this machine";
    std::mt19937_64 random(777);
    for (int i = 0; i < 50000; ++i) {
        uint16_t head = uint16_t(random());
        uint64_t significand = random() | 0x8000000000000000ull;   // canonical: integer bit set
        if ((head & 0x7FFF) == 0x7FFF)
            continue;   // NaN payload choices differ between implementations
        if ((head & 0x7FFF) == 0)
            significand &= 0x7FFFFFFFFFFFFFFFull;
        extended80 x = Make(head, significand);
        // The hardware keeps the significand first, then the sign and exponent.
        uint8_t raw[16] = {};
        std::memcpy(raw, &significand, 8);
        std::memcpy(raw + 8, &head, 2);
        long double ld = 0;
        std::memcpy(&ld, raw, 10);
        EXPECT_EQ(Bits(x80tod(&x)), Bits(double(ld))) << std::hex << head << " " << significand;
        x87extended y;
        std::memcpy(y.fBytes, raw, 10);
        EXPECT_EQ(Bits(x87tod(&y)), Bits(double(ld))) << std::hex << head << " " << significand;
    }
    // Widening writes the bytes the hardware holds.
    std::mt19937_64 doubles(778);
    for (int i = 0; i < 10000; ++i) {
        const double d = FromBits(doubles());
        if (std::isnan(d))
            continue;
        x87extended y;
        dtox87(&d, &y);
        const long double ld = d;
        EXPECT_EQ(std::memcmp(y.fBytes, &ld, 10), 0) << d;
    }
}

}  // namespace
