// Conversions of value cells: the numeric readers with their rounding (half
// to even), truncation and overflow rules, text into Pascal strings, and the
// adjusting copies, over tables of kinds.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "platform/mac/MacHandles.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/IntegerText8Z.h"
#include "values/LegacyForms.h"

namespace {

using Cell = champvar_template<256>;

Cell Real(double v)
{
    Cell c{};
    c.fKind = CV_Real;
    cv_Set(c, kCVOffPayload, v);
    return c;
}
// T must be the type that the kind stores, as nothing here checks it. Callers spell it out because
// a plain -7 would deduce int and write four bytes where a CV_Word holds two.
template <class T>
Cell Make(uint8_t inKind, T v)
{
    Cell c{};
    c.fKind = inKind;
    cv_Set(c, kCVOffPayload, v);
    return c;
}
// Builds a text cell through a Pascal string. The length must fit in one byte: 300 would become
// 44, which is why a longer text has to be put together by hand. The cell owns a handle that the
// caller releases with effcv.
Cell ConversionText(const char* inBytes)
{
    Cell c{};
    c.fKind = CV_Long;
    unsigned char p[256];
    p[0] = uint8_t(std::strlen(inBytes));
    std::memcpy(p + 1, inBytes, p[0]);
    transhandle(p, &c);
    return c;
}

TEST(Conversions, IntegerReadersRoundTruncateAndReportOverflow)
{
    struct Case {
        Cell fCell;
        bool fOk;
        int32_t fLong;
        bool fOverflow;
    };
    // Results outside 32 bits are still written, with the overflow flag set. 3000000000 keeps its
    // low 32 bits and reads as -1294967296, -2147483649 wraps to 2147483647, and 4294967297 is
    // 2^32 + 1 and gives 1. Times are accepted as numbers, while booleans and dates are refused.
    const Case cases[] = {
        {Real(2.5), true, 2, false},
        {Real(3.5), true, 4, false},
        {Real(-2.5), true, -2, false},
        {Real(-2.7), true, -3, false},
        {Real(3000000000.0), true, int32_t(3000000000u), true},
        // Whole numbers, at the range's ends and just past them.
        {Real(210.0), true, 210, false},
        {Real(-0.0), true, 0, false},
        {Real(2147483647.0), true, 2147483647, false},
        {Real(-2147483648.0), true, int32_t(-2147483647 - 1), false},
        {Real(2147483648.0), true, int32_t(2147483648u), true},
        {Real(-2147483649.0), true, 2147483647, true},
        {Real(2147483646.5), true, 2147483646, false},
        {Real(NAN), true, 0, true},
        {Make<int64_t>(CV_Long8, 4294967297), true, 1, true},
        {Make<int16_t>(CV_Word, -7), true, -7, false},
        {Make<int32_t>(CV_Time, 3600), true, 3600, false},
        {Make<uint8_t>(CV_Bool, 1), false, 0, false},
        {Make<datum>(CV_Date, datum{1, 1, 2000}), false, 0, false},
    };
    for (const Case& c : cases) {
        int32_t v = 99;
        // Starts as the opposite of the expected value, and v starts at 99, so both must really be
        // written, even in the refused rows.
        bool overflow = !c.fOverflow;
        EXPECT_EQ(CVToLong(c.fCell, &v, false, &overflow), c.fOk);
        EXPECT_EQ(v, c.fLong);
        EXPECT_EQ(overflow, c.fOverflow);
    }
    int32_t v = 0;
    // The third argument lets a boolean be read as a number; the same cell was refused in the
    // table with false.
    EXPECT_TRUE(CVToLong(Make<uint8_t>(CV_Bool, 1), &v, true, nullptr));
    EXPECT_EQ(v, 1);

    long long l8 = 0;
    // CVToLong rounds the same -2.7 to -3.
    EXPECT_TRUE(CVToLong8(Real(-2.7), &l8, false));
    EXPECT_EQ(l8, -2) << "64-bit results truncate";
    EXPECT_FALSE(CVToLong8(Make<int32_t>(CV_Time, 5), &l8, false));
    short w = 0;
    // 65537 is 65536 + 1, so its low 16 bits hold 1, and the call still reports success.
    EXPECT_TRUE(CVToWord(Make<int32_t>(CV_Long, 65537), &w, false));
    EXPECT_EQ(w, 1);
    EXPECT_FALSE(CVToWord(Make<int32_t>(CV_Time, 5), &w, false));
    EXPECT_EQ(w, 0) << "outputs are always written";
    bool b = true;
    EXPECT_TRUE(CVToBool(Make<int64_t>(CV_Long8, 4294967296), &b, true));
    EXPECT_FALSE(b) << "only the low 32 bits count";
    EXPECT_FALSE(CVToBool(Make<int32_t>(CV_Long, 3), &b, false));
    double r = 0;
    // A date reads as the days since 1 January 1904, so 2 January is 1. For 1 March the count is
    // 31 + 29 = 60.
    EXPECT_TRUE(CVToReal(Make<datum>(CV_Date, datum{2, 1, 1904}), &r, false));
    EXPECT_EQ(r, 1.0);
    EXPECT_TRUE(CVToReal(Make<datum>(CV_Date, datum{1, 3, 1904}), &r, false));
    EXPECT_EQ(r, 60.0) << "1904 is a leap year";
    EXPECT_EQ(cv2long(&cases[0].fCell), 2);
    // cv2long gives 0 for a time, although CVToLong accepts one.
    Cell time = Make<int32_t>(CV_Time, 5);
    EXPECT_EQ(cv2long(&time), 0);
}

TEST(Conversions, TextIntoPascalStringsAndBack)
{
    std::string big(300, 'x');
    Cell text = ConversionText("");
    char** h = nouvhandle(300, 'x');
    // The handle made by ConversionText must be released before its pointer is overwritten, or it
    // would leak. The length is kept in the cell apart from the handle, so both have to be set to
    // 300.
    effhandle(cv_Get<char**>(text, kCVOffTextHandle));
    cv_Set(text, kCVOffTextHandle, h);
    cv_Set<int16_t>(text, kCVOffTextLength, 300);
    unsigned char buf[256];
    buf[0] = 0x55;
    // The buffer holds one length byte and 255 characters. The last argument chooses between
    // refusing a longer text and cutting it to fit.
    EXPECT_FALSE(CVToMacPString(text, buf, 256, false));
    EXPECT_EQ(buf[0], 0x55) << "left as it was";
    EXPECT_TRUE(CVToMacPString(text, buf, 256, true));
    EXPECT_EQ(buf[0], 255);

    ovak::VString s;
    EXPECT_TRUE(CVToString(text, s));
    EXPECT_EQ(s.GetLength(), 300);
    Cell uni{};
    ASSERT_EQ(VStringToCV(ovak::VString("caf\xC3\xA9"), &uni), kCV_OK);
    char** legacy = nullptr;
    // The five UTF-8 bytes are four characters, and the accented one becomes the single Mac Roman
    // byte 0x8E. The new handle belongs to the caller.
    ASSERT_TRUE(CVToMacTextHandle(uni, &legacy));
    ASSERT_EQ(GetHandleSize(legacy), 4);
    EXPECT_EQ(uint8_t((*legacy)[3]), 0x8E);
    effhandle(&legacy);
    // A number is not turned into text. The string still held 300 characters, so the check after
    // this shows that a refusal empties it.
    EXPECT_FALSE(CVToString(Make<int32_t>(CV_Long, 1), s));
    EXPECT_TRUE(s.IsEmpty());
    effcv(&uni);
    effcv(&text);
}

TEST(Conversions, AdjustingCopiesIntoFixedKinds)
{
    struct Case {
        Cell fSource;
        uint8_t fTargetKind;
        bool fBooleans;
        bool fOk;
        int64_t fResult;   // read back as a 64-bit integer when numeric
    };
    // 70000.4 goes into a word as 70000 - 65536 = 4464 and still succeeds. 4294967296 becomes true
    // here, because the whole 64-bit value counts, whereas CVToBool looks at the low 32 bits and
    // reads false.
    const Case cases[] = {
        {Real(2.5), CV_Long, false, true, 2},
        {Real(70000.4), CV_Word, false, true, int16_t(70000)},
        {Real(-2.7), CV_Long8, false, true, -2},
        {Make<int16_t>(CV_Word, -5), CV_Long, false, true, -5},
        {Make<int64_t>(CV_Long8, 4294967296), CV_Bool, true, true, 1},
        {Make<uint8_t>(CV_Bool, 1), CV_Long, false, false, 0},
        {Make<uint8_t>(CV_Bool, 1), CV_Long, true, true, 1},
        {Make<int32_t>(CV_Time, 9), CV_Real, false, true, 9},
        {Make<datum>(CV_Date, datum{1, 1, 2000}), CV_Long, true, false, 0},
    };
    for (const Case& c : cases) {
        Cell target{};
        // The target has its kind before the copy, and it must keep that kind even when the copy
        // is refused, so the kind is checked before refused rows are skipped.
        BuildEmptyCV(c.fTargetKind, 0, &target);
        EXPECT_EQ(copycv_adjustetype(&c.fSource, &target, c.fBooleans, false), c.fOk) << int(c.fTargetKind);
        EXPECT_EQ(target.fKind, c.fTargetKind);
        if (!c.fOk)
            continue;
        int64_t got = 0;
        // Each kind is read at its own width, since a wider read would take in payload bytes
        // outside the value.
        switch (c.fTargetKind) {
            case CV_Long: got = cv_Get<int32_t>(target, kCVOffPayload); break;
            case CV_Word: got = cv_Get<int16_t>(target, kCVOffPayload); break;
            case CV_Long8: got = cv_Get<int64_t>(target, kCVOffPayload); break;
            case CV_Bool: got = target.fPayload[0]; break;
            case CV_Real: got = int64_t(cv_Get<double>(target, kCVOffPayload)); break;
        }
        EXPECT_EQ(got, c.fResult) << int(c.fTargetKind);
    }

    // Undefined into a longint clears it; into an array fails.
    Cell undefined{};
    undefined.fKind = CV_Undefined;
    Cell target = Make<int32_t>(CV_Long, 77);
    EXPECT_TRUE(copycv_adjustetype(&undefined, &target, false, false));
    EXPECT_EQ(cv_Get<int32_t>(target, kCVOffPayload), 0);
    Cell texts{};
    ASSERT_EQ(NewStrArray(&texts, 0), kCV_OK);
    EXPECT_FALSE(copycv_adjustetype(&undefined, &texts, false, false));
    effcv(&texts);

    // Text into a string variable is cut to its declared length.
    Cell strVar{};
    // The declared length is 3. The last argument must be true for "hello" to be cut; with false
    // the copy is refused. In the cell, the length byte stands at offset 4 and the characters
    // follow it.
    BuildEmptyCV(CV_StrVar, 3, &strVar);
    Cell hello = ConversionText("hello");
    EXPECT_FALSE(copycv_adjustetype(&hello, &strVar, false, false));
    EXPECT_TRUE(copycv_adjustetype(&hello, &strVar, false, true));
    EXPECT_EQ(std::memcmp(cv_Bytes(strVar) + 4, "\x03hel", 4), 0);
    // A longint into a variant takes the longint.
    Cell variant{};
    variant.fKind = CV_Variant;
    Cell seven = Make<int32_t>(CV_Long, 7);
    EXPECT_TRUE(copycv_adjustetype(&seven, &variant, false, false));
    EXPECT_EQ(variant.fKind, CV_Long);
    effcv(&hello);

    // The building copy reads a JSON date string under option 0x80.
    Cell json{};
    ASSERT_EQ(VStringToCV(ovak::VString("2020-02-29T00:00:00.000Z"), &json), kCV_OK);
    Cell date{};
    EXPECT_TRUE(copycv_adjustetype_uninitialized(&json, &date, CV_Date, 0, kCVAdjustJSONDateUTC));
    datum d = cv_Get<datum>(date, kCVOffPayload);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.year, 2020);
    // Without the option the same text is refused, and the target is left undefined rather than
    // holding the earlier date. An undefined source, in contrast, does produce a cell of the date
    // kind.
    EXPECT_FALSE(copycv_adjustetype_uninitialized(&json, &date, CV_Date, 0, 0));
    EXPECT_EQ(date.fKind, CV_Undefined);
    EXPECT_TRUE(copycv_adjustetype_uninitialized(&undefined, &date, CV_Date, 0, 0));
    EXPECT_EQ(date.fKind, CV_Date);
    effcv(&json);
}

TEST(Conversions, RealArraysTravelAsExtendedRealsAndBack)
{
    const int32_t count = 40000;
    char** doubles = nouvhandle(count * 8);
    double* d = reinterpret_cast<double*>(*doubles);
    // The values cover both signs and binary scales from -100 to 99. Every double fits in a
    // 10-byte extended real, which has a wider mantissa and exponent, so the way back must give
    // identical bits.
    for (int32_t i = 0; i < count; ++i)
        d[i] = std::ldexp(double(i) * 1.0000001 - 20000.5, i % 200 - 100);
    // The conversion replaces h with a new handle and does not release the old one. The doubles
    // therefore remain available for the comparison, and each of the handles is released
    // separately.
    char** h = doubles;
    ASSERT_EQ(ConvertArray8To10(&h), 0);
    ASSERT_NE(h, doubles);
    EXPECT_EQ(GetHandleSize(h), count * 10);
    char** extended = h;
    ASSERT_EQ(ConvertArray10To8(&h), 0);
    EXPECT_EQ(std::memcmp(*h, *doubles, size_t(count) * 8), 0);
    effhandle(h);
    // Armed only now, so that the two earlier conversions can allocate normally.
    MacHandle_FailNextAllocations(1);
    h = extended;
    EXPECT_EQ(ConvertArray10To8(&h), kMacMemFullErr);
    EXPECT_EQ(h, extended) << "the caller's handle is unchanged on failure";
    effhandle(extended);
    effhandle(doubles);
}

}  // namespace

// Integers as text both ways, the NaN-ignoring real helpers and the number
// that ends a name.
TEST(IntegerText, HexDecimalAndLenientReading)
{
    // Room for the eight digits of a 32-bit number and the terminating zero. The shorter forms
    // keep their leading zeros, as 0x0F1 shows with "00F1".
    char hex[9];
    CharToHex(0xAB, hex);
    EXPECT_STREQ(hex, "AB");
    ShortToHex(0x0F1, hex);
    EXPECT_STREQ(hex, "00F1");
    LongToHex(0xDEADBEEF, hex);
    EXPECT_STREQ(hex, "DEADBEEF");

    auto P = [](const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); };
    unsigned char text[16];
    for (auto [value, shown] : {std::pair<int32_t, const char*>{0, "0"}, {INT32_MIN, "-2147483648"},
                                {-42, "-42"}, {INT32_MAX, "2147483647"}}) {
        strint(value, text);
        EXPECT_EQ(P(text), shown);
    }
    // Only the low 32 bits are shown, read as signed: 4294967296 has none of them set and gives
    // "0", while 4294967295 has them all set and gives "-1".
    for (auto [value, shown] : {std::pair<int64_t, const char*>{4294967296LL, "0"}, {4294967295LL, "-1"},
                                {-7, "-7"}}) {
        strlong8(&value, text);
        EXPECT_EQ(P(text), shown) << value;
    }

    auto Pascal = [](const std::string& s) {
        std::string p(1, char(s.size()));
        return p + s;
    };
    struct Case { const char* text; int32_t value; };
    // Characters other than digits and minus signs are skipped, so "1 2 3" reads as 123. A minus
    // counts wherever it stands, so "1-2" is -12, and the two in "--5" cancel out.
    const Case cases[] = {
        {"", 0}, {"letters", 0}, {"1 2 3", 123}, {"1-2", -12}, {"--5", 5}, {"x9y", 9},
        {"4294967297", 1},   // wraps in 32 bits
    };
    for (const Case& c : cases) {
        std::string p = Pascal(c.text);
        EXPECT_EQ(evalint(reinterpret_cast<const unsigned char*>(p.data())), c.value) << c.text;
    }
    std::string minus = Pascal("-3");
    EXPECT_EQ(evalllong(reinterpret_cast<const unsigned char*>(minus.data())), -3);
}

TEST(IntegerText, RealHelpersAndTrailingNumbers)
{
    const double nan = std::nan("");
    EXPECT_EQ(maxr(nan, 3), 3);
    EXPECT_EQ(minr(2, nan), 2);
    EXPECT_EQ(maxr(2, 5), 5);
    EXPECT_EQ(minr(2, 5), 2);
    // bonreel refuses both infinity and NaN, while isundefreal is true for NaN but not for
    // infinity.
    EXPECT_FALSE(bonreel(HUGE_VAL));
    EXPECT_FALSE(bonreel(nan));
    EXPECT_TRUE(bonreel(1.5));
    EXPECT_TRUE(isundefreal(nan));
    EXPECT_FALSE(isundefreal(HUGE_VAL));

    struct Case { const char* text; int32_t value; const char* rest; int32_t digits; };
    // Only the digits at the very end count, so "0a5" leaves "0a". Leading zeros are counted as
    // digits and removed from the rest: "Page007" gives 7 with three digits. When the number
    // overflows, the value is 0, but the name is still split.
    const Case cases[] = {
        {"Form12", 12, "Form", 2}, {"Page007", 7, "Page", 3}, {"Item0", 0, "Item0", 1},
        {"0a5", 5, "0a", 2},       {"42", 42, "", 2},         {"None", 0, "None", 0},
        {"x2147483648", 0, "x", 10},   // overflowed into a negative number
    };
    for (const Case& c : cases) {
        ovak::VString rest;
        int32_t digits = -1;
        EXPECT_EQ(ExtractLastNumericValueFromString(ovak::VString(c.text), rest, &digits), c.value) << c.text;
        EXPECT_EQ(rest.ToStdString(), c.rest) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
    }
}
