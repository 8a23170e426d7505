// Conversions between the value kinds: one table of (source, target kind,
// expected result), read through FromValue and GetValue both, plus the
// rounding and null rules that the table cannot show on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <variant>

#include "platform/core/VBlob.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"

using namespace ovak;

namespace {

using Expected = std::variant<int64_t, double, const char*>;

struct ConversionCase {
    const char* name;
    std::function<VValueSingle*()> make;
    ValueKind target;
    Expected expected;
};

VTime MakeUTC(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    VTime t;
    t.FromUTCTime(y, mo, d, h, mi, s, ms);
    return t;
}

const int64_t kStamp2026 = MakeUTC(2026, 12, 16, 9, 15).GetStamp();

const ConversionCase kCases[] = {
    // Reals into integers round half to even and clamp to the target.
    {"real 2.5 -> long", [] { return new VReal(2.5); }, VK_LONG, int64_t(2)},
    {"real 3.5 -> long", [] { return new VReal(3.5); }, VK_LONG, int64_t(4)},
    {"real -2.5 -> long", [] { return new VReal(-2.5); }, VK_LONG, int64_t(-2)},
    {"real -3.5 -> long", [] { return new VReal(-3.5); }, VK_LONG, int64_t(-4)},
    {"real 2.51 -> long", [] { return new VReal(2.51); }, VK_LONG, int64_t(3)},
    {"real -2.7 -> long8", [] { return new VReal(-2.7); }, VK_LONG8, int64_t(-3)},
    {"real 0.5 -> word", [] { return new VReal(0.5); }, VK_WORD, int64_t(0)},
    {"real 1.5 -> byte", [] { return new VReal(1.5); }, VK_BYTE, int64_t(2)},
    {"real 3e9 -> long clamps", [] { return new VReal(3e9); }, VK_LONG, int64_t(INT32_MAX)},
    {"real -1e300 -> long8 clamps", [] { return new VReal(-1e300); }, VK_LONG8, int64_t(INT64_MIN)},
    {"real 300 -> byte clamps", [] { return new VReal(300.0); }, VK_BYTE, int64_t(255)},
    {"real NaN -> long", [] { return new VReal(std::nan("")); }, VK_LONG, int64_t(0)},
    {"float 2.5 -> long", [] { return new VFloat(2.5f); }, VK_LONG, int64_t(2)},
    {"real 1500.5 -> duration", [] { return new VReal(1500.5); }, VK_DURATION, int64_t(1500)},
    // Integers into narrower integers keep the low-order bits.
    {"long 300 -> byte", [] { return new VLong(300); }, VK_BYTE, int64_t(44)},
    {"long 65537 -> word", [] { return new VLong(65537); }, VK_WORD, int64_t(1)},
    {"long8 2^32+1 -> long", [] { return new VLong8(4294967297LL); }, VK_LONG, int64_t(1)},
    {"byte 200 -> word", [] { return new VByte(200); }, VK_WORD, int64_t(200)},
    {"word -1 -> long8", [] { return new VWord(-1); }, VK_LONG8, int64_t(-1)},
    {"long -7 -> real", [] { return new VLong(-7); }, VK_REAL, -7.0},
    {"long8 2^53+1 -> real", [] { return new VLong8((1LL << 53) + 1); }, VK_REAL, 9007199254740992.0},
    // Booleans.
    {"bool true -> long", [] { return new VBoolean(true); }, VK_LONG, int64_t(1)},
    {"long 7 -> bool", [] { return new VLong(7); }, VK_BOOLEAN, int64_t(1)},
    {"long8 2^32 -> bool", [] { return new VLong8(4294967296LL); }, VK_BOOLEAN, int64_t(1)},
    {"long 0 -> bool", [] { return new VLong(0); }, VK_BOOLEAN, int64_t(0)},
    {"real 0.25 -> bool", [] { return new VReal(0.25); }, VK_BOOLEAN, int64_t(1)},
    // Text both ways.
    {"long -42 -> string", [] { return new VLong(-42); }, VK_STRING, "-42"},
    {"long8 max -> string", [] { return new VLong8(INT64_MAX); }, VK_STRING, "9223372036854775807"},
    {"byte 255 -> string", [] { return new VByte(255); }, VK_STRING, "255"},
    {"float 0.1 -> string", [] { return new VFloat(0.1f); }, VK_STRING, "0.1"},
    {"string 123 -> long", [] { return new VString("123"); }, VK_LONG, int64_t(123)},
    {"string -5 -> word", [] { return new VString("-5"); }, VK_WORD, int64_t(-5)},
    {"string 2.5 -> real", [] { return new VString("2.5"); }, VK_REAL, 2.5},
    {"string 1 -> bool", [] { return new VString("1"); }, VK_BOOLEAN, int64_t(1)},
    {"string 0 -> bool", [] { return new VString("0"); }, VK_BOOLEAN, int64_t(0)},
    // Words, as bags written by other tools spell booleans.
    {"string true -> bool", [] { return new VString("true"); }, VK_BOOLEAN, int64_t(1)},
    {"string TRUE -> bool", [] { return new VString("TRUE"); }, VK_BOOLEAN, int64_t(1)},
    {"string ' false ' -> bool", [] { return new VString(" false "); }, VK_BOOLEAN, int64_t(0)},
    {"string yes -> bool", [] { return new VString("yes"); }, VK_BOOLEAN, int64_t(0)},
    {"string ms -> duration", [] { return new VString("90061001"); }, VK_DURATION, int64_t(90061001)},
    {"duration -> string", [] { return new VDuration(-1500); }, VK_STRING, "-1500"},
    {"time -> string", [] { return new VTime(MakeUTC(2026, 12, 16, 9, 15)); }, VK_STRING, "2026-12-16T09:15:00.000Z"},
    {"string -> time", [] { return new VString("2026-12-16T09:15:00.000Z"); }, VK_TIME, kStamp2026},
    {"string offset -> time", [] { return new VString("2026-12-16T10:15:00+01:00"); }, VK_TIME, kStamp2026},
    {"bad string -> null time", [] { return new VString("16/12/2026"); }, VK_TIME, int64_t(0)},
    {"uuid -> string",
     [] {
         auto* u = new VUUID();
         (void)u->FromHexString(VString("00112233445566778899AABBCCDDEEFF"));
         return u;
     },
     VK_STRING, "00112233445566778899AABBCCDDEEFF"},
    // Times and durations as numbers are milliseconds.
    {"time -> long8", [] { return new VTime(MakeUTC(1970, 1, 1)); }, VK_LONG8, int64_t(719162) * 86400000},
    {"long8 -> time", [] { return new VLong8(kStamp2026); }, VK_TIME, kStamp2026},
    {"duration -> long8", [] { return new VDuration(1500); }, VK_LONG8, int64_t(1500)},
    {"long -> duration", [] { return new VLong(2500); }, VK_DURATION, int64_t(2500)},
    {"duration -> real", [] { return new VDuration(1500); }, VK_REAL, 1500.0},
    // Kinds without a number.
    {"blob -> long", [] { return new VBlobWithPtr("ab", 2); }, VK_LONG, int64_t(0)},
    {"blob -> string", [] { return new VBlobWithPtr("ab", 2); }, VK_STRING, ""},
    {"empty -> string", [] { return new VEmpty(); }, VK_STRING, ""},
};

void CheckResult(const VValueSingle& inTarget, const Expected& inExpected, const char* inHow)
{
    if (const auto* i = std::get_if<int64_t>(&inExpected)) {
        EXPECT_EQ(inTarget.GetLong8(), *i) << inHow;
    } else if (const auto* d = std::get_if<double>(&inExpected)) {
        EXPECT_EQ(inTarget.GetReal(), *d) << inHow;
    } else {
        VString text;
        inTarget.GetString(text);
        EXPECT_EQ(ToUTF8(text), std::get<const char*>(inExpected)) << inHow;
    }
}

}  // namespace

TEST(ValueConversions, TableThroughFromValueAndGetValue)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VValueSingle> source(c.make());
        ASSERT_NE(VValueInfo::Get(c.target), nullptr);

        std::unique_ptr<VValueSingle> viaFrom(VValueInfo::Get(c.target)->Generate());
        viaFrom->FromValue(*source);
        ASSERT_EQ(viaFrom->GetValueKind(), c.target);
        CheckResult(*viaFrom, c.expected, "FromValue");

        std::unique_ptr<VValueSingle> viaGet(VValueInfo::Get(c.target)->Generate());
        source->GetValue(*viaGet);
        CheckResult(*viaGet, c.expected, "GetValue");
    }
}

TEST(ValueConversions, DirectSettersRoundHalfToEven)
{
    struct Row {
        double in;
        int64_t out;
    };
    const Row rows[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {4.4999, 4}, {1e15 + 0.5, 1000000000000000}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        VLong8 l8;
        l8.FromReal(r.in);
        EXPECT_EQ(l8.Get(), r.out);
        VReal real(r.in);
        EXPECT_EQ(real.GetLong8(), r.out);
    }
    VLong l;
    l.FromFloat(-2.5f);
    EXPECT_EQ(l.Get(), -2);
    VWord w;
    w.FromReal(-1e9);
    EXPECT_EQ(w.Get(), INT16_MIN);
}

TEST(ValueConversions, NullSourceMakesNullTargetAndSettingClearsIt)
{
    VLong source(12);
    source.SetNull(true);
    EXPECT_EQ(source.Get(), 0);

    VReal target(3.0);
    target.FromValue(source);
    EXPECT_TRUE(target.IsNull());
    EXPECT_EQ(target.Get(), 0.0);

    target.FromLong(5);
    EXPECT_FALSE(target.IsNull());
    EXPECT_EQ(target.Get(), 5.0);
}

TEST(ValueConversions, SameKindCopyCompareAndClone)
{
    VLong a(5), b(9);
    EXPECT_EQ(a.CompareToSameKind(b), CR_SMALLER);
    EXPECT_EQ(b.CompareToSameKind(a), CR_BIGGER);
    a.FromValueSameKind(b);
    EXPECT_TRUE(a.EqualToSameKind(b));

    std::unique_ptr<VValueSingle> clone(b.Clone());
    EXPECT_EQ(clone->GetValueKind(), VK_LONG);
    EXPECT_TRUE(clone->EqualToSameKind(b));

    // Reals: NaN equals NaN and sorts first, so sorts stay total; 0 and -0 hash alike.
    VReal nan1(std::nan("")), nan2(std::nan("")), one(1.0), zero(0.0), negZero(-0.0);
    EXPECT_EQ(nan1.CompareToSameKind(nan2), CR_EQUAL);
    EXPECT_EQ(nan1.CompareToSameKind(one), CR_SMALLER);
    EXPECT_EQ(one.CompareToSameKind(nan1), CR_BIGGER);
    EXPECT_TRUE(zero.EqualToSameKind(negZero));
    EXPECT_EQ(zero.GetHashValue(), negZero.GetHashValue());

    VByte big(200), small(100);   // unsigned: 200 is the bigger byte
    EXPECT_EQ(big.CompareToSameKind(small), CR_BIGGER);
}
