// Dates and times of the language: day numbers across the 1904 origin and
// leap years, comparisons and validity, the date and time readers, and
// every date and time display format. The time zone, the locale and the
// localized time words are fixed by the fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "opening/VXliffLocalizationManager.h"
#include "values/DateTime8Z.h"

using ovak::VString;

namespace {

// Gives std::string, so that expectations compare with plain literals and a failure prints
// readable text.
std::string DateStr(const VString& s) { return s.ToStdString(); }

// Zones written out as rules, so that no zone database is needed: New York,
// and the zones 14 hours ahead of UTC and 11 hours behind it (Kiritimati,
// Pago Pago).
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// The POSIX sign counts hours west of UTC, so a zone 14 hours ahead is written -14. The angle
// brackets are needed because the zone name itself contains a sign and digits.
constexpr const char* kKiritimati = "<+14>-14";
constexpr const char* kPagoPago = "<-11>11";

// The tests depend on process-wide state: the TZ and LANG variables, the default VIntlMgr and
// DefaultCenturyAndPivotYear. SetUp puts all of it back before each test, so a test may switch
// zone or locale without undoing it, and the tests may run in any order. The localization manager
// is loaded once for the whole suite.
class DateTimeTest : public ::testing::Test {
protected:
    // The time words and month names come from the application's own
    // English localization files.
    static void SetUpTestSuite()
    {
        sManager = ovak::VXliffLocalizationManager::Create(std::string(OVAK_SOURCE_DIR) + "/app_resources/en.lproj");
        // A failed assertion returns here, so a null manager is not installed as the
        // application's.
        ASSERT_NE(sManager, nullptr);
        ovak::SetApplicationLocalizationManager(sManager);
    }
    static void TearDownTestSuite()
    {
        // The manager is taken out of use before its reference is dropped, so the application does
        // not keep a pointer to a released object.
        ovak::SetApplicationLocalizationManager(nullptr);
        // sManager is still null when Create failed in SetUpTestSuite.
        if (sManager != nullptr)
            sManager->Release();
        sManager = nullptr;
    }
    // A setting of 0 selects the default window for two-digit years, which the tests below fix at
    // 1930 to 2029.
    void SetUp() override { UseZone("UTC"); UseLocale("en_US"); DefaultCenturyAndPivotYear = 0; }
    static inline ovak::VXliffLocalizationManager* sManager = nullptr;
    // The century setting is a plain global, so it is cleared here too and does not leak into
    // tests outside this fixture.
    void TearDown() override { DefaultCenturyAndPivotYear = 0; }

    static void UseZone(const char* inZone)
    {
        setenv("TZ", inZone, 1);
        // The C library may keep using the zone it read earlier; tzset makes it read TZ again.
        tzset();
    }
    static void UseLocale(const char* inLocale)
    {
        setenv("LANG", (std::string(inLocale) + ".UTF-8").c_str(), 1);
        ovak::VIntlMgr* mgr = ovak::VIntlMgr::Create(inLocale);
        // This assertion leaves only UseLocale, not the calling test, which would go on with the
        // previous default manager.
        ASSERT_NE(mgr, nullptr);
        ovak::VIntlMgr::SetDefaultMgr(mgr);
        // Drops the reference that came from Create. The manager stays in use afterwards, so
        // SetDefaultMgr has to hold one of its own.
        mgr->Release();
    }
    // Builds settings that do not depend on the locale. The order codes, as the cases below use
    // them: 0 is month day year, 1 day month year, 2 year month day, 3 month year day, 4 day year
    // month, 5 year day month.
    static dt8z::DateSettings Order(int inOrder, const char* inSeparator = "/")
    {
        dt8z::DateSettings s;
        s.fOrder = inOrder;
        s.fSeparator = VString(inSeparator);
        return s;
    }
    // Writes day.month.year without padding and without the formatters under test, so a fault
    // there cannot hide itself. The null date reads "0.0.0".
    static std::string Date(const datum& d)
    {
        return std::to_string(d.day) + "." + std::to_string(d.month) + "." + std::to_string(d.year);
    }
};

// Day 0 is 1 January 1904, and earlier dates count negative. 29 February 1904 is day 31 + 28 = 59,
// and 1 January 1905 is day 366 because 1904 is a leap year. 1900 is not one, so 28 February and 1
// March of that year are neighbours, -1402 and -1401.
TEST_F(DateTimeTest, DayNumbersAroundTheOriginAndLeapYears)
{
    struct Case { datum date; double days; };
    const Case cases[] = {
        {{1, 1, 1904}, 0},       {{2, 1, 1904}, 1},        {{31, 12, 1903}, -1},   {{1, 3, 2000}, 35124},
        {{29, 2, 1904}, 59},     {{1, 3, 1904}, 60},       {{1, 1, 1905}, 366},    {{1, 3, 1900}, -1401},
        {{28, 2, 1900}, -1402},  {{2, 1, 1}, -695054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Date(c.date));
        // Whole day numbers of this size are exact in a double, so plain equality is enough.
        EXPECT_EQ(ConvertDateToDays(c.date), c.days);
        datum back{};
        ConvertDaysToDate(c.days, &back);
        EXPECT_TRUE(egald(back, c.date)) << Date(back);
    }
}

// The fraction is cut towards zero, not rounded down: -0.9 becomes day 0, 1 January 1904, where
// rounding down would give 31 December 1903.
TEST_F(DateTimeTest, DaysToDateTruncatesAndNullsBeforeYearOne)
{
    datum d{};
    ConvertDaysToDate(1.9, &d);
    EXPECT_EQ(Date(d), "2.1.1904");
    ConvertDaysToDate(-0.9, &d);
    EXPECT_EQ(Date(d), "1.1.1904");
    // The earliest real date is 1 January of year 1, day -695055, one before the -695054 checked
    // for 2 January above.
    ConvertDaysToDate(-695056, &d);   // 31 December of year 0
    EXPECT_EQ(Date(d), "0.0.0");
    ConvertDaysToDate(-1e300, &d);    // far outside 32 bits: clamped, still the null date
    EXPECT_EQ(Date(d), "0.0.0");
}

// The same 29 days from 31 January end on 29 February in 2024 but on 1 March in 2023, which has no
// such day.
TEST_F(DateTimeTest, AddDaysAcrossMonthsAndYears)
{
    datum out{};
    AddDaysToDate(datum{31, 1, 2024}, 29, &out);
    EXPECT_EQ(Date(out), "29.2.2024");
    AddDaysToDate(datum{31, 1, 2023}, 29, &out);
    EXPECT_EQ(Date(out), "1.3.2023");
    AddDaysToDate(datum{1, 1, 1904}, -1, &out);
    EXPECT_EQ(Date(out), "31.12.1903");
    // 2100 is divisible by 100 but not by 400, so the day before 1 March is the 28th.
    AddDaysToDate(datum{1, 3, 2100}, -1, &out);
    EXPECT_EQ(Date(out), "28.2.2100");
    // The null date stays null; it is not treated as a day to count from.
    AddDaysToDate(datum{0, 0, 0}, 5, &out);
    EXPECT_EQ(Date(out), "0.0.0");
}

TEST_F(DateTimeTest, ComparisonsAndValidity)
{
    // The date named later has a smaller day and month than b, so only a comparison that looks at
    // the year first puts it after b.
    const datum a{5, 3, 2024}, b{6, 3, 2024}, later{1, 1, 2025};
    // infd and supd accept equal dates, while infstrictd and supstrictd do not.
    EXPECT_TRUE(infd(a, a));
    EXPECT_TRUE(supd(a, a));
    EXPECT_FALSE(infstrictd(a, a));
    EXPECT_FALSE(supstrictd(a, a));
    EXPECT_TRUE(infstrictd(a, b));
    EXPECT_TRUE(supstrictd(later, b));
    EXPECT_TRUE(infd(b, later));
    EXPECT_FALSE(egald(a, b));
    EXPECT_TRUE(bonnedate(a));
    EXPECT_FALSE(bonnedate(datum{5, 3, 0}));

    struct Case { datum date; bool valid; };
    // datevalide accepts the all-zero date, but not a date with only the day zero. The last valid
    // year is 22000, and February follows the century rule: the 29th exists in 2000 but not in
    // 1900.
    const Case cases[] = {
        {{29, 2, 1900}, false}, {{29, 2, 2000}, true},  {{29, 2, 2024}, true},   {{29, 2, 2023}, false},
        {{1, 1, 22001}, false}, {{1, 1, 22000}, true},  {{0, 0, 0}, true},       {{31, 4, 2024}, false},
        {{30, 4, 2024}, true},  {{1, 13, 2024}, false}, {{0, 1, 2024}, false},   {{1, 1, -1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(datevalide(c.date), c.valid) << Date(c.date);
}

TEST_F(DateTimeTest, ReadsDatesInEachOrder)
{
    struct Case { int order; const char* text; const char* date; };
    // A text that starts as an ISO date is read year first whatever the order. Any missing part,
    // or a zero day or month, gives the null date, while a year of 0 is read as 2000. The day is
    // not checked against the month, so 31/2/2024 comes back as written; datevalide is the
    // function that rejects such a date.
    const Case cases[] = {
        {1, "25/12/24", "25.12.2024"},
        {1, "25/12/30", "25.12.1930"},
        {1, "25/12/29", "25.12.2029"},
        {1, "2024-12-25T10:30:00", "25.12.2024"},
        {0, "2024-12-25T10:30:00", "25.12.2024"},
        {1, "25/12", "0.0.0"},
        {1, "0/0/0", "0.0.0"},
        {1, "31/2/2024", "31.2.2024"},
        {1, "", "0.0.0"},
        {1, "no date here", "0.0.0"},
        {1, "25.12.2024 and more 7", "25.12.2024"},
        {1, "  on 1 - 2 - 2003", "1.2.2003"},
        {0, "12/25/2024", "25.12.2024"},
        {2, "2024/12/25", "25.12.2024"},
        {3, "12/2024/25", "25.12.2024"},
        {4, "25/2024/12", "25.12.2024"},
        {5, "2024/25/12", "25.12.2024"},
        {1, "0/12/2024", "0.0.0"},
        {1, "25/0/2024", "0.0.0"},
        {1, "25/12/0", "25.12.2000"},
        {1, "\u0661\u0665/\u0660\u0663/2024", "15.3.2024"},   // Arabic-Indic digits count
    };
    for (const Case& c : cases) {
        // Starts from a value no case expects, so a "0.0.0" result proves that the reader wrote
        // the null date.
        datum d{9, 9, 9};
        dt8z::EvalDateWith(VString(c.text), Order(c.order), &d);
        EXPECT_EQ(Date(d), c.date) << c.order << " " << c.text;
    }
}

TEST_F(DateTimeTest, CenturyAndPivotSetting)
{
    // The century goes in the upper 16 bits and the pivot year in the lower 16. With 20 and 50,
    // the year 51 falls in the 2000s, while 49 lies below the pivot and moves to the next century,
    // 2149.
    DefaultCenturyAndPivotYear = (20 << 16) | 50;
    datum d{};
    dt8z::EvalDateWith(VString("10/01/49"), Order(1), &d);
    EXPECT_EQ(Date(d), "10.1.2149");
    dt8z::EvalDateWith(VString("10/01/51"), Order(1), &d);
    EXPECT_EQ(Date(d), "10.1.2051");
    // The same setting decides when format 4 shortens the year.
    VString out;
    Format8ZDate(datum{5, 3, 2051}, 0, 4, out);
    EXPECT_EQ(DateStr(out), "03/05/51");
    // Shortened to "49" this year would be read back as 2149, so it keeps four digits.
    Format8ZDate(datum{5, 3, 2049}, 0, 4, out);
    EXPECT_EQ(DateStr(out), "03/05/2049");
}

TEST_F(DateTimeTest, ReadsTheLocaleDateOrder)
{
    datum d{};
    EvalDate(VString("12/25/24"), &d);   // en_US: month first
    EXPECT_EQ(Date(d), "25.12.2024");
    // EvalDate and format 7 both take order and separator from the default manager, so this one
    // switch changes reading and writing alike.
    UseLocale("de_DE");
    EvalDate(VString("25.12.24"), &d);
    EXPECT_EQ(Date(d), "25.12.2024");
    VString out;
    Format8ZDate(datum{5, 3, 2024}, 0, 7, out);
    EXPECT_EQ(DateStr(out), "05.03.2024");
}

TEST_F(DateTimeTest, IsoDateTimeWithZoneUsesLocalTime)
{
    // New York is five hours behind UTC on 1 January, so 02:00Z falls on the previous local day.
    // Date and time must both be moved, or the pair would name a different moment.
    UseZone(kNewYork);
    datum d{};
    EvalDate(VString("2024-01-01T02:00:00Z"), &d);   // 21:00 the evening before in New York
    EXPECT_EQ(Date(d), "31.12.2023");
    int32_t s = 0;
    EXPECT_TRUE(EvalTime(VString("2024-01-01T02:00:00Z"), &s));
    EXPECT_EQ(s, 21 * 3600);
    // Exactly 19 characters: read as written, with no zone and no range check.
    EXPECT_TRUE(EvalTime(VString("2024-01-01T25:61:00"), &s));
    EXPECT_EQ(s, 25 * 3600 + 61 * 60);
}

TEST_F(DateTimeTest, ReadsTimes)
{
    struct Case { const char* text; int32_t seconds; bool valid; };
    // The seconds are filled in even when the result is false: "10:75" gives 36000 + 4500 = 40500.
    // Only numbers too large to hold give 0. Hours may pass 24, a fourth part is ignored, and a
    // lone "p" is enough for the afternoon. It adds 12 hours only below 12, so "13:00 p" stays
    // 46800, and "12:15 AM" drops to 900.
    const Case cases[] = {
        {"10:30", 37800, true},          {"10:75", 40500, false},       {"12:15 AM", 900, true},
        {"12:15", 44100, true},          {"3 p", 54000, true},          {"", 0, true},
        {"99999999:00:00", 0, false},    {"30:00:00", 108000, true},    {"1:02:03", 3723, true},
        {"1:02:03:04", 3723, true},      {"3:00 PM", 54000, true},      {"pm", 43200, true},
        {"am", 0, true},                 {"10:00:60", 36060, false},    {"13:00 p", 46800, true},
        {"99999999999999999999", 0, false},
    };
    for (const Case& c : cases) {
        // No case expects -1, so an output left unwritten shows up.
        int32_t s = -1;
        EXPECT_EQ(EvalTime(VString(c.text), &s), c.valid) << c.text;
        EXPECT_EQ(s, c.seconds) << c.text;
    }
}

TEST_F(DateTimeTest, NullDateFormats)
{
    struct Case { int order; int format; const char* text; };
    // A null date prints zeros in the places the order gives, with a four-digit year in formats 7
    // and 15. Adding 100 to a format asks for an empty text instead: 7 gives zeros, 107 gives
    // nothing.
    const Case cases[] = {
        {0, 0, "00/00/00"},  {0, 4, "00/00/00"},   {0, 6, "00/00/00"},     {0, 7, "00/00/0000"},
        {1, 15, "00/00/0000"}, {2, 7, "0000/00/00"}, {5, 7, "0000/00/00"}, {3, 7, "00/0000/00"},
        {4, 7, "00/0000/00"},  {0, 8, "0000-00-00T00:00:00"},   {0, 9, "0000-00-00T00:00:00Z"},
        {0, 10, "Sun, 00 0000 00:00:00 GMT"},    {0, 11, ""},  {0, 14, ""}, {0, 16, ""},
        {0, 107, ""},        {0, 100, ""},
    };
    for (const Case& c : cases) {
        // The old text shows that cases expecting an empty result really clear the output.
        VString out("junk");
        dt8z::FormatVTimeWith(ovak::VTime(), c.format, out, true, Order(c.order));
        EXPECT_EQ(DateStr(out), c.text) << c.order << " " << c.format;
    }
    VString out;
    Format8ZDate(datum{0, 3, 2024}, 0, 7, out);   // a zero day counts as null
    EXPECT_EQ(DateStr(out), "00/00/0000");
}

TEST_F(DateTimeTest, NumericFormatsFollowTheOrder)
{
    ovak::VTime t;
    // The zone is UTC here, so the local date is also 5 March. Day and month differ, which makes a
    // swapped order visible.
    t.FromUTCTime(2024, 3, 5);
    struct Case { int order; const char* sep; int format; const char* text; };
    const Case cases[] = {
        {0, "/", 0, "03/05/24"},  {0, "/", 4, "03/05/24"},    {0, "/", 7, "03/05/2024"}, {0, "/", 15, "03/05/2024"},
        {1, ".", 4, "05.03.24"},  {2, "-", 7, "2024-03-05"},  {3, "/", 7, "03/2024/05"}, {4, "/", 7, "05/2024/03"},
        {5, "/", 7, "2024/05/03"}, {0, "/", 104, "03/05/24"}, {0, "/", 11, ""},          {0, "/", 13, ""},
    };
    for (const Case& c : cases) {
        VString out;
        dt8z::FormatVTimeWith(t, c.format, out, false, Order(c.order, c.sep));
        EXPECT_EQ(DateStr(out), c.text) << c.order << " " << c.format;
    }
}

TEST_F(DateTimeTest, FormatsOfADate)
{
    struct Case { datum date; int32_t seconds; int format; const char* text; };
    // Two-digit years appear only for 1930 to 2029, so 1925 and 2030 are written in full. The
    // seconds are added to midnight and may cross into another day: 90000 is 86400 + 3600, giving
    // 01:00 on the 6th, and -60 gives 23:59 on the 4th.
    const Case cases[] = {
        {{5, 3, 2024}, 0, 4, "03/05/24"},
        {{5, 3, 2024}, 0, 7, "03/05/2024"},
        {{5, 3, 1925}, 0, 4, "03/05/1925"},
        {{5, 3, 1930}, 0, 0, "03/05/30"},
        {{5, 3, 2030}, 0, 0, "03/05/2030"},
        {{5, 3, 2024}, 0, 8, "2024-03-05T00:00:00"},
        {{5, 3, 2024}, 0, 9, "2024-03-05T00:00:00Z"},
        {{5, 3, 2024}, 0, 10, "Tue, 05 Mar 2024 00:00:00 GMT"},
        {{5, 3, 2024}, 3723, 8, "2024-03-05T01:02:03"},
        {{5, 3, 2024}, 90000, 8, "2024-03-06T01:00:00"},
        {{5, 3, 2024}, -60, 8, "2024-03-04T23:59:00"},
        {{5, 3, 2024}, 0, 5, "March 5,2024"},
        {{5, 3, 2024}, 0, 6, "Mar 5,2024"},
        {{5, 3, 2024}, 0, 12, ""},
    };
    for (const Case& c : cases) {
        VString out;
        Format8ZDate(c.date, c.seconds, c.format, out);
        EXPECT_EQ(DateStr(out), c.text) << Date(c.date) << " " << c.seconds << " " << c.format;
    }
}

TEST_F(DateTimeTest, CalendarDateNeverShiftsInOtherZones)
{
    // At 14 hours ahead, local midnight of 5 March is 10:00 UTC on the 4th. A conversion to UTC
    // without the matching one back would print the wrong day.
    for (const char* zone : {kNewYork, kKiritimati, kPagoPago}) {
        UseZone(zone);
        VString out;
        Format8ZDate(datum{5, 3, 2024}, 0, 7, out);
        EXPECT_EQ(DateStr(out), "03/05/2024") << zone;
        Format8ZDate(datum{5, 3, 2024}, 0, 1, out);
        EXPECT_EQ(DateStr(out), "3/5/24") << zone;
        Format8ZDate(datum{5, 3, 2024}, 0, 8, out);
        EXPECT_EQ(DateStr(out), "2024-03-05T00:00:00") << zone;
    }
    UseZone(kNewYork);
    VString out;
    Format8ZDate(datum{5, 3, 2024}, 0, 9, out);   // local midnight shown in UTC
    EXPECT_EQ(DateStr(out), "2024-03-05T05:00:00Z");
}

TEST_F(DateTimeTest, SystemDateFormats)
{
    VString shortText, mediumText, longText;
    Format8ZDate(datum{5, 3, 2024}, 0, 1, shortText);
    Format8ZDate(datum{5, 3, 2024}, 0, 2, mediumText);
    Format8ZDate(datum{5, 3, 2024}, 0, 3, longText);
    // Only the short form is compared whole; the others are searched for one word, since their
    // exact wording belongs to the system's locale data.
    EXPECT_EQ(DateStr(shortText), "3/5/24");
    EXPECT_NE(DateStr(mediumText).find("2024"), std::string::npos);
    EXPECT_NE(DateStr(longText).find("March"), std::string::npos);
}

TEST_F(DateTimeTest, TimeFormats)
{
    struct Case { int64_t seconds; int format; const char* text; };
    // Formats 5 and 8 show a time of day and wrap after 24 hours, so 90000 seconds read 1:00 AM,
    // while format 1 goes on to 25:00:00. Formats 6 and 7 count all minutes, 3725 being 62 * 60 +
    // 5. Format 12 leaves out leading zero units. With 100 added, zero gives an empty text, but
    // other durations print as usual.
    const Case cases[] = {
        {3725, 1, "01:02:05"},  {3725, 0, "01:02:05"},     {3725, 13, "01:02:05"},     {3725, 2, "01:02"},
        {3725, 6, "62:05"},     {3725, 8, "0000-00-00T01:02:05"}, {3725, 12, "1:02:05"}, {65, 12, "1:05"},
        {5, 12, "5"},           {-65, 1, "-00:01:05"},     {0, 101, ""},               {0, 1, "00:00:00"},
        {90000, 1, "25:00:00"}, {90000, 5, "1:00 AM"},     {90000, 8, "0000-00-00T01:00:00"},
        {0, 5, "12:00 AM"},     {12 * 3600 + 60, 5, "12:01 PM"}, {13 * 3600, 5, "1:00 PM"},
        {3725, 3, "1 hour2 minutes5 seconds"},  {7200 + 60, 3, "2 hours1 minute0 second"},
        {3725, 4, "1 hour2 minutes"},           {3725, 7, "62 minutes5 seconds"},
        {61, 7, "1 minute1 second"},            {0, 109, ""},   {0, 9, "00:00:00"},
        {3725, 102, "01:02"},   {-3725, 12, "-1:02:05"},
    };
    for (const Case& c : cases) {
        VString out("junk");
        // VDuration takes milliseconds. The seconds are int64_t, so the product is formed in 64
        // bits.
        FormatVDuration(ovak::VDuration(c.seconds * 1000), c.format, out);
        EXPECT_EQ(DateStr(out), c.text) << c.seconds << " " << c.format;
    }
}

TEST_F(DateTimeTest, SystemTimeFormats)
{
    VString out;
    FormatVDuration(ovak::VDuration(int64_t(13 * 3600 + 5 * 60) * 1000), 9, out);
    // Start and "PM" are checked apart, because the kind of space between them differs between
    // versions of the locale data.
    EXPECT_EQ(DateStr(out).rfind("1:05", 0), 0u) << DateStr(out);
    EXPECT_NE(DateStr(out).find("PM"), std::string::npos) << DateStr(out);
}

TEST_F(DateTimeTest, PascalStringForms)
{
    // One length byte followed by at most 255 characters. There is no terminating zero to rely on,
    // so the checks below build their strings from buf[0].
    unsigned char buf[256];
    mystrdate(datum{5, 3, 2024}, buf, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 1), buf[0]), "03/05/2024");
    datum d{};
    // Reads back the buffer just written; this works because writer and reader share the en_US
    // order.
    evaldate(buf, &d);
    EXPECT_EQ(Date(d), "5.3.2024");
    strtime(3725, buf, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 1), buf[0]), "01:02:05");
    int32_t s = 0;
    EXPECT_TRUE(evaltime(buf, &s));
    EXPECT_EQ(s, 3725);
}

}  // namespace
