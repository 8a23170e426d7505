// Reals as text and the number and text format languages: reading reals
// with either separator, writing them with 13 significant digits, every
// placeholder, sections, the special "&" formats, overflow, and the typed
// form of display format records. English settings are fixed by the fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "database/V8ZDatabase.h"
#include "values/VFilterValues.h"
#include "platform/core/VIntlMgr.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"
#include "values/NumberFormat8Z.h"

using ovak::VString;

namespace {

std::string Str(const VString& s) { return s.ToStdString(); }

// Every test starts from the same zone and locale, so a test that installs another manager, as the
// German one below does, needs no cleanup for the tests after it.
class NumberFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // tzset reads TZ from the environment, so the variable has to be set before the call.
        setenv("TZ", "UTC", 1);
        tzset();
        setenv("LANG", "en_US.UTF-8", 1);
        ovak::VIntlMgr* mgr = ovak::VIntlMgr::Create("en_US");
        // A fatal failure in SetUp makes the test body be skipped, so no test runs without a
        // manager.
        ASSERT_NE(mgr, nullptr);
        ovak::VIntlMgr::SetDefaultMgr(mgr);
        // Create hands the caller a reference, which is given back here. From then on the manager
        // lives through the default slot alone.
        mgr->Release();
    }

    // A real shown through strreel and a number format, as form objects do.
    static std::string Formatted(double inValue, const char* inFormat)
    {
        // The text first takes the plain form of the real, and that form remains when the format
        // is empty: 1234.5 with "" stays "1234.5".
        VString text;
        strreel(nullptr, inValue, text, false);
        // Passing the address of the real lets the format work on the number itself. With a null
        // pointer it has to read the text, which a later test covers.
        TransUsing(text, VString(inFormat), &inValue);
        return Str(text);
    }
};

TEST_F(NumberFormatTest, ReadsReals)
{
    struct Case { const char* text; ovak::UniChar separator; double value; };
    // With separator 0 under English settings the point is decimal and commas are passed over, so
    // "1,234.5" gives 1234.5; with ',' the roles change and "1.234,5" gives the same. Leading text
    // is skipped, but a minus counts only before the digits: "abc-7" is -7, while "12-" and "12 -
    // 3" are both 12. The Unicode minus U+2212 works as a sign and in an exponent. Text without
    // digits reads as 0.
    const Case cases[] = {
        {"12,5", ',', 12.5},        {"1.234,5", ',', 1234.5},   {"-12", 0, -12},          {"12-", 0, 12},
        {"abc-7", 0, -7},           {".5", 0, 0.5},             {"1e3", 0, 1000},         {"1.5e3", 0, 1500},
        {"", 0, 0},                 {"no digits", 0, 0},        {"+8", 0, 8},             {"\u22123.5", 0, -3.5},
        {"12.5", 0, 12.5},          {"1,234.5", 0, 1234.5},     {"2.5E-3", 0, 0.0025},    {"1e\u22122", 0, 0.01},
        {"12 - 3", 0, 12},          {"$ 42.10", 0, 42.1},       {"0.000", 0, 0},          {"007", 0, 7},
        {"12345678901234567890", 0, 12345678901234567890.0},    {"1e400", 0, HUGE_VAL},
    };
    // The comparison is exact, without tolerance, so each text has to give the very double of the
    // literal beside it, and 1e400 has to overflow to infinity.
    for (const Case& c : cases)
        EXPECT_EQ(EvalReal(VString(c.text), c.separator), c.value) << c.text;
}

TEST_F(NumberFormatTest, ReadsPascalStrings)
{
    // The first byte is the length. The literal is split because a hex escape takes every hex
    // digit that follows, so "\x0412.5" would be read as a different character.
    const unsigned char text[] = "\x04" "12.5";
    double r = 0;
    evalreel(text, &r, true);
    EXPECT_EQ(r, 12.5);
}

TEST_F(NumberFormatTest, WritesReals)
{
    struct Case { double value; const char* text; };
    // The 13 digit limit decides several rows: 2/3 * 1000 keeps three digits before the point and
    // ten after it, and 0.99999999999999, with fourteen nines, rounds up to "1". An infinity is
    // written as a word with its sign, a NaN as an empty text.
    const Case cases[] = {
        {3, "3"},                    {3000000000.0, "3000000000"}, {0.1, "0.1"},           {1e-17, "1e-17"},
        {1.0 / 3, "0.3333333333333"}, {0.5, "0.5"},                {0.05, "0.05"},          {-0.25, "-0.25"},
        {0, "0"},                    {-7, "-7"},                   {1234.5, "1234.5"},      {1.5e20, "1.5e+20"},
        {0.99999999999999, "1"},     {-0.99999999999999, "-1"},    {2.0 / 3 * 1000, "666.6666666667"},
        {std::numeric_limits<double>::infinity(), "INF"},          {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), ""},
    };
    for (const Case& c : cases) {
        // The old content shows that the result replaces the text. The NaN row would otherwise
        // pass even if nothing were written.
        VString out("junk");
        strreel(nullptr, c.value, out, false);
        EXPECT_EQ(Str(out), c.text) << c.value;
    }
    // A Pascal string needs at most 256 bytes: the length byte and 255 characters.
    unsigned char p[256];
    double v = 12.75;
    strreel2(&v, p, true);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "12.75");
}

// Surplus decimals are cut, not rounded: 12.999 gives "12.99". When the integer part has more
// digits than the format has places, the result is a run of "<" as long as the format, ten for
// "###,##0.00" and three for "###". A real whose plain text has an exponent, such as 1e20, shows
// that text instead.
TEST_F(NumberFormatTest, NumberFormats)
{
    // "^" pads with no-break spaces, not ordinary ones. A group separator with no digit before it
    // is padded too, so 12 in "^^^,^^0.00" gets five of them, and the minus of -12 takes the place
    // of one.
    const std::string nbsp = "\u00A0";
    struct Case { double value; const char* format; std::string text; };
    // Sections stand for positive, negative and zero, in that order. With two sections zero would
    // have none of its own; an empty third one hides it. A negative section brings its own sign,
    // so -5 in "(###)" has no minus. Of the "&" formats, a number sets the significant digits
    // ("&3" gives 1.23e+03), "&/" takes seconds (3725 = 1 h 2 min 5 s, or 62 min 5 s), and the
    // hexadecimal ones drop the fraction and show -1 as 32 bits.
    const Case cases[] = {
        {1234.5, "###,##0.00", "1,234.50"},
        {-1234.5, "###,##0.00", "-1,234.50"},
        {0, "###,##0.00", "0.00"},
        {0.5, "###,##0.00", "0.50"},
        {12.999, "###,##0.00", "12.99"},
        {1234567, "###,##0.00", "<<<<<<<<<<"},
        {1234567, "#,###,##0.00", "1,234,567.00"},
        {12, "###.##", "12"},
        {12.5, "###.##", "12.5"},
        {0.5, "###.##", ".5"},
        {0, "###.##", ""},
        {12.001, "###.##", "12"},
        {10, "###", "10"},
        {100, "###", "100"},
        {12, "^^^,^^0.00", nbsp + nbsp + nbsp + nbsp + nbsp + "12.00"},
        {-12, "^^^,^^0.00", nbsp + nbsp + nbsp + nbsp + "-12.00"},
        {12, "***,**0.00", "*****12.00"},
        {-12, "***,**0.00", "****-12.00"},
        {12.5, "##0.0***", "12.5***"},
        {12, "##0.^^", "12." + nbsp + nbsp},
        {12, "000,000", "000,012"},
        {-1234.5, "###,##0.00;(###,##0.00)", "(1,234.50)"},
        {1234.5, "###,##0.00;(###,##0.00)", "1,234.50"},
        {0, "###,##0.00;(###,##0.00);none", "none"},
        {0, "###,##0.00;(###,##0.00);", ""},
        {0, "###;-###;# zero #", "# zero #"},
        {5, "###;-###;zero", "5"},
        {-5, "###;(###);zero", "(5)"},
        {1234.5, "### ### ### ##0", "1 234"},
        {1234.5, "###", "<<<"},
        {12.5, "###", "12"},
        {1e20, "###.##", "1e+20"},
        {1e-20, "###.##", ""},
        {1234.5, "$ ###,##0.00 USD", "$ 1,234.50 USD"},
        {42, ".00", ".00"},
        {1234.5, "&3", "1.23e+03"},
        {1234.5, "&", ""},
        {1234.5, "&0", "1.23e+03"},
        {1234.5, "&25", "1.23450000000000000e+03"},
        {3725, "&/1", "01:02:05"},
        {3725, "&/6", "62:05"},
        {255, "&$0000", "$00FF"},
        {255, "&$", "$FF"},
        {-1, "&$00", "$FFFFFFFF"},
        {255, "&x", "0x000000FF"},
        {255.9, "&X", "0x000000FF"},
        {0.1, "&xml", "0.1"},
        {1234.5, "", "1234.5"},
        {1234.5, "\x01", "1234.5"},
        {1234.5, "|money", "1234.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Formatted(c.value, c.format), c.text) << c.value << " with " << c.format;
}

// With no real given, the number is read back from the text, so "255" still becomes hexadecimal
// 00FF. An empty text stays empty.
TEST_F(NumberFormatTest, SpecialFormatsReadTheTextWithoutAReal)
{
    VString text("255");
    TransUsing(text, VString("&$0000"), nullptr);
    EXPECT_EQ(Str(text), "$00FF");
    VString empty;
    TransUsing(empty, VString("###"), nullptr);
    EXPECT_EQ(Str(empty), "");
}

TEST_F(NumberFormatTest, PascalNumberFormat)
{
    // The result is written over the number, and it can be longer: six characters become eight
    // here. The buffer therefore has room for the longest Pascal string.
    unsigned char number[256] = "\x06" "1234.5";
    const unsigned char format[] = "\x0A" "###,##0.00";
    transusing(number, format);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(number + 1), number[0]), "1,234.50");
}

TEST_F(NumberFormatTest, TextFormats)
{
    struct Case { const char* text; const char* format; const char* result; };
    // Placeholders are filled from the right. "5551234" has seven characters for ten places, so
    // the area code stays empty while its parentheses remain; twelve characters lose the first
    // two. An empty text stays empty instead of showing the literals of the format.
    const Case cases[] = {
        {"5551234", "(###) ###-####", "() 555-1234"},
        {"1234567890", "(###) ###-####", "(123) 456-7890"},
        {"991234567890", "(###) ###-####", "(123) 456-7890"},   // surplus leading characters dropped
        {"AB12", "**-**", "AB-12"},
        {"", "###", ""},
        {"abc", "", "abc"},
    };
    for (const Case& c : cases) {
        VString text(c.text);
        TextTransUsing(text, VString(c.format));
        EXPECT_EQ(Str(text), c.result) << c.text << " with " << c.format;
    }
}

TEST_F(NumberFormatTest, RealToIntegerRoundsHalfToEven)
{
    struct Case { double value; int32_t rounded; };
    // Only exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.4999 and
    // 2.5001 go to the nearest integer. The negative rows mirror the positive ones.
    const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(Num2Longint(c.value), c.rounded) << c.value;
}

TEST_F(NumberFormatTest, DisplayFormatRecords)
{
    struct Case { DisplayFormatRecord8Z in; uint8_t kind; bool ok; DisplayFormatRecord8Z out; };
    // Records that begin with 1 are turned into ones that begin with 4, their second and third
    // fields cleared and the last two filled in. Records already in that form keep their third
    // field and change only where the requested kind asks for it: 11 turns 6/4 into 8/11, while 9
    // leaves 6/4 as it is. The last three rows are refused.
    const Case cases[] = {
        {{1, 12, 1, 0, 0}, 0, true, {4, 0, 0, 4, 11}},
        {{1, 14, 0, 0, 0}, 0, true, {4, 0, 0, 8, 11}},
        {{1, 9, 0, 0, 0}, 0, true, {4, 0, 0, 1, 11}},
        {{1, 20, 0, 0, 0}, 0, true, {4, 0, 0, 4, 3}},
        {{1, 7, 0, 0, 0}, 0, true, {4, 0, 0, 7, 4}},
        {{1, 6, 0, 0, 0}, 11, true, {4, 0, 0, 8, 11}},
        {{4, 0, 1, 6, 4}, 11, true, {4, 0, 1, 8, 11}},
        {{4, 0, 1, 6, 4}, 9, true, {4, 0, 1, 6, 4}},
        {{4, 0, 0, 2, 11}, 4, true, {4, 0, 0, 2, 4}},
        {{1, 40, 0, 0, 0}, 0, false, {1, 40, 0, 0, 0}},
        {{4, 3, 0, 0, 4}, 0, false, {4, 3, 0, 0, 4}},
        {{2, 0, 0, 0, 4}, 0, false, {2, 0, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        // updateFormat works in place, so it gets a copy and the input stays available for the
        // messages.
        DisplayFormatRecord8Z r = c.in;
        EXPECT_EQ(updateFormat(&r, c.kind), c.ok) << int(c.in.fLegacyCode);
        // Comparing the whole record also proves that a refused one comes back unchanged.
        EXPECT_EQ(std::memcmp(&r, &c.out, sizeof r), 0) << int(c.in.fLegacyCode) << " -> " << int(r.fFormat) << "/"
                                                        << int(r.fValueKind);
    }
}

}  // namespace

// Named formats come from the database's formats and filters list; formats
// of numbers written with neutral separators take the settings' ones.
TEST_F(NumberFormatTest, ResolvesNamedFormatsAndNeutralSeparators)
{
    ovak::VIntlMgr* german = ovak::VIntlMgr::Create("de_DE");
    ASSERT_NE(german, nullptr);
    ovak::VIntlMgr::SetDefaultMgr(german);
    // The pointer is still used on the next line, which relies on the default slot keeping the
    // manager alive.
    german->Release();
    ASSERT_EQ(Str(german->GetDecimalSeparator()), ",");

    ovak::V8ZDatabase database;
    // The filters of the design toolbox stand behind the lookup; here one
    // named format of this database alone.
    struct OneFormat : ovak::VFilterValueSource {
        const ovak::V8ZDatabase* fDatabase = nullptr;
        // The comparison serves as the count: 1 for this database, 0 for another.
        int32_t CountFilters(const ovak::V8ZDatabase* inDatabase) const override { return inDatabase == fDatabase; }
        bool GetFilterValue(const ovak::V8ZDatabase* inDatabase, const VString& inName,
                            VString& outValue) const override
        {
            // The name arrives without its "|". The comparison has to ignore case for "|Money" to
            // find "money".
            if (inDatabase != fDatabase || !inName.EqualToString(VString("money"), false))
                return false;
            outValue = VString("###,##0.00");
            return true;
        }
    } filters;
    filters.fDatabase = &database;
    // The source is a local object, so it has to be unregistered before the test returns. Only
    // EXPECT checks follow, so a failing row does not skip that step.
    ovak::SetFilterValueSource(&filters);

    struct Case { const char* format; int kind; const char* resolved; };
    // For numeric kinds the comma and the point change places in every section: "#,##0.00" becomes
    // "#.##0,00". An unknown name gives an empty format, but a lone "|" names nothing and stays.
    const Case cases[] = {
        {"|Money", CV_Real, "###.##0,00"},          // name found whatever its case, then localized
        {"|money", CV_Text, "###,##0.00"},          // not a number: kept as stored
        {"|unknown", CV_Real, ""},
        {"|", CV_Real, "|"},
        {"#,##0.00", CV_Long, "#.##0,00"},
        {"0.00 Euro.;-0.00", CV_Real, "0,00 Euro.;-0,00"},   // literal text after the fraction is kept
        {"Tel.#", CV_Real, "Tel.#"},                // a point after text is literal
        {"\x01#.0", CV_Real, "\x01#.0"},           // control character first: untouched
        {"", CV_Real, ""},
    };
    for (const Case& c : cases) {
        VString format(c.format);
        transformat_sub(nullptr, &database, format, c.kind);
        EXPECT_EQ(Str(format), c.resolved) << c.format;
    }
    // Without a database there is nowhere to look the name up, so the format keeps its "|" even
    // for a numeric kind.
    VString untouched("|money");
    transformat_sub(nullptr, nullptr, untouched, CV_Real);
    EXPECT_EQ(Str(untouched), "|money");
    // Without a host database nothing has a style, and a named format in the
    // engine without a context shows the number unformatted.
    EXPECT_EQ(Str(findstyle(VString("|money"))), "");
    // The text is written with the German decimal comma and has to come back as it was, since this
    // call has no context to resolve the name with.
    VString number("1234,5");
    TransUsing(number, VString("|money"), nullptr);
    EXPECT_EQ(Str(number), "1234,5");
    // This has to run before filters goes out of scope, or later lookups would use a dead object.
    ovak::SetFilterValueSource(nullptr);
}
