// VTime and VDuration: calendar fields in UTC and local time, carrying of
// out-of-range fields, the ISO-8601 text both ways, and the null date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/core/VString.h"
#include "platform/core/VTime.h"

using namespace ovak;

namespace {

std::string Text(const VTime& inTime)
{
    VString s;
    inTime.GetJSONString(s);
    return ToUTF8(s);
}

// Months and days count from 1. The fields are passed on unchecked, which lets the carrying tests
// hand in month 13 or hour -1.
VTime UTC(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    VTime t;
    t.FromUTCTime(y, mo, d, h, mi, s, ms);
    return t;
}

// Sets TZ for one test and puts the previous zone back afterwards.
class ScopedTZ {
public:
    explicit ScopedTZ(const char* inZone)
    {
        const char* old = std::getenv("TZ");
        fHad = old != nullptr;
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable changes.
        if (fHad)
            fOld = old;
        setenv("TZ", inZone, 1);
        // The C library takes up a new TZ only when tzset runs; not every local time call rereads
        // the variable by itself.
        tzset();
    }
    ~ScopedTZ()
    {
        // An unset TZ means the system's zone, while an empty one is a setting of its own, so fHad
        // keeps the two apart.
        if (fHad)
            setenv("TZ", fOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool fHad = false;
    std::string fOld;
};

// Central European rules written out, so no zone database is needed.
constexpr const char* kParis = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace

TEST(VTime, FieldsAndTextOfKnownInstants)
{
    struct Row {
        int y, mo, d, h, mi, s, ms;
        const char* text;
        int weekDay;
    };
    // Week days count from 0 for Sunday: 1970-01-01 was a Thursday, hence 4. The rows include a
    // leap day in 2000, and 1 March 1900, which follows 28 February because 1900 was no leap year.
    const Row rows[] = {
        {2026, 12, 16, 9, 15, 0, 0, "2026-12-16T09:15:00.000Z", 3},
        {1970, 1, 1, 0, 0, 0, 0, "1970-01-01T00:00:00.000Z", 4},
        {2000, 2, 29, 23, 59, 59, 999, "2000-02-29T23:59:59.999Z", 2},
        {1900, 3, 1, 12, 0, 0, 5, "1900-03-01T12:00:00.005Z", 4},
        {1, 1, 2, 0, 0, 0, 0, "0001-01-02T00:00:00.000Z", 2},
        {9999, 12, 31, 23, 59, 59, 999, "9999-12-31T23:59:59.999Z", 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        VTime t = UTC(r.y, r.mo, r.d, r.h, r.mi, r.s, r.ms);
        EXPECT_FALSE(t.IsNull());
        EXPECT_EQ(Text(t), r.text);
        int32_t y, mo, d, h, mi, s, ms;
        t.GetUTCTime(y, mo, d, h, mi, s, ms);
        EXPECT_EQ((std::vector<int32_t>{y, mo, d, h, mi, s, ms}),
                  (std::vector<int32_t>{r.y, r.mo, r.d, r.h, r.mi, r.s, r.ms}));
        EXPECT_EQ(t.GetYear(), r.y);
        EXPECT_EQ(t.GetMillisecond(), r.ms);
        EXPECT_EQ(t.GetWeekDay(), r.weekDay);

        VTime back;
        ASSERT_TRUE(back.FromJSONString(VString(r.text)));
        EXPECT_EQ(back, t);
    }
    // The stamp counts milliseconds from the start of year 1.
    EXPECT_EQ(UTC(1970, 1, 1).GetStamp(), int64_t(719162) * 86400000);
    // The 719162 days above are the 1969 full years before 1970: 1969 * 365 = 718685, plus 477
    // leap days (492 - 19 + 4).
    EXPECT_EQ(UTC(1, 1, 1, 0, 0, 0, 1).GetStamp(), 1);
}

TEST(VTime, OutOfRangeFieldsCarryOver)
{
    // A field outside its range moves the next larger one. Day 0 is the last day of the month
    // before, so 2024-03-00 gives 29 February and 2023-03-00 gives the 28th.
    EXPECT_EQ(Text(UTC(2025, 13, 1)), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(Text(UTC(2024, 3, 0)), "2024-02-29T00:00:00.000Z");
    EXPECT_EQ(Text(UTC(2023, 3, 0)), "2023-02-28T00:00:00.000Z");
    EXPECT_EQ(Text(UTC(2026, 1, 1, 0, 0, 60)), "2026-01-01T00:01:00.000Z");
    EXPECT_EQ(Text(UTC(2026, 0, 1)), "2025-12-01T00:00:00.000Z");
    EXPECT_EQ(Text(UTC(2026, 1, 1, -1)), "2025-12-31T23:00:00.000Z");

    VTime t = UTC(1904, 1, 1);
    // 1904 is a leap year, so 366 + 365 days span 1904 and 1905 exactly and end on 1 January 1906.
    t.AddDays(366 + 365);
    EXPECT_EQ(Text(t), "1906-01-01T00:00:00.000Z");
    t.AddSeconds(-1);
    EXPECT_EQ(Text(t), "1905-12-31T23:59:59.000Z");
    t.AddDuration(VDuration(1001));
    EXPECT_EQ(Text(t), "1906-01-01T00:00:00.001Z");
}

TEST(VTime, NullDate)
{
    VTime t;
    EXPECT_TRUE(t.IsNull());
    EXPECT_TRUE(t.IsNullDate());
    EXPECT_EQ(Text(t), "0000-00-00T00:00:00.000Z");
    int32_t y, mo, d, h, mi, s, ms;
    t.GetUTCTime(y, mo, d, h, mi, s, ms);
    EXPECT_EQ(y + mo + d + h + mi + s + ms, 0);
    t.GetLocalTime(y, mo, d, h, mi, s, ms);
    EXPECT_EQ(y + mo + d, 0);

    // A null date moved by days is still no date.
    t.AddDays(3);
    EXPECT_TRUE(t.IsNullDate());

    VTime u = UTC(2020, 2, 29);
    // Zero in year, month and day together means the null date and is not carried, whereas a zero
    // month or day in a real year is.
    u.FromUTCTime(0, 0, 0);
    EXPECT_TRUE(u.IsNull());

    // Each read starts from a real date, so a reader that returned true but left its target alone
    // would fail here.
    VTime v = UTC(2020, 2, 29);
    EXPECT_TRUE(v.FromJSONString(VString("0000-00-00T00:00:00.000Z")));
    EXPECT_TRUE(v.IsNullDate());
    v = UTC(2020, 2, 29);
    EXPECT_TRUE(v.FromJSONString(VString("")));
    EXPECT_TRUE(v.IsNullDate());

    v = UTC(2020, 2, 29);
    v.SetNull(true);
    EXPECT_TRUE(v.IsNullDate());
}

TEST(VTime, ReadingISOText)
{
    const int64_t base = UTC(2026, 12, 16, 9, 15).GetStamp();
    struct Good {
        const char* text;
        int64_t stamp;
    };
    // An offset is subtracted to reach UTC: 10:15 at +01:00 and 04:45 at -0430 are both 09:15. A
    // fraction is read as a decimal, so ".5" is 500 ms, and digits after the third do not count.
    // Second 60 is accepted and rolls over into the next minute, here into 2017.
    const Good good[] = {
        {"2026-12-16T09:15:00.000Z", base},
        {"2026-12-16T09:15Z", base},
        {"2026-12-16T09:15:00Z", base},
        {"2026-12-16T09:15:00.5Z", base + 500},
        {"2026-12-16T09:15:00.123456Z", base + 123},
        {"2026-12-16T09:15:00,250Z", base + 250},
        {"2026-12-16T10:15:00+01:00", base},
        {"2026-12-16T04:45:00-0430", base},
        {"2026-12-16T11:15:00+02", base},
        {"2026-12-16", UTC(2026, 12, 16).GetStamp()},
        {"+010000-01-01T00:00:00.000Z", UTC(10000, 1, 1).GetStamp()},
        {"2016-12-31T23:59:60Z", UTC(2017, 1, 1).GetStamp()},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        VTime t;
        ASSERT_TRUE(t.FromJSONString(VString(g.text)));
        EXPECT_EQ(t.GetStamp(), g.stamp);
    }
    EXPECT_EQ(Text(UTC(10000, 1, 1)), "+010000-01-01T00:00:00.000Z");

    // Unlike FromUTCTime, the reader does not carry: month 13 and 30 February are refused. A year
    // of more than four digits needs its sign, so "12026-01-01" fails while "+010000-01-01" above
    // is read.
    const char* bad[] = {
        "2026-12-16T09:15:00.000Zjunk", "2026-13-01", "2026-02-30", "2026-12-16T24:00:00Z", "2026-12-16T09:60Z",
        "2026-12-16T09", "26-12-16", "2026/12/16", "2026-12-16T09:15:00.Z", "2026-12-16T09:15+25:00",
        "12026-01-01", "hello", " 2026-12-16",
    };
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        // The target starts as a real date to show that a refused text resets it to the null date
        // instead of keeping the old value.
        VTime t = UTC(2000, 1, 1);
        EXPECT_FALSE(t.FromJSONString(VString(b)));
        EXPECT_TRUE(t.IsNullDate());
    }
}

TEST(VTime, LocalTimeFollowsTheZoneAndSummerTime)
{
    // POSIX zone text counts hours west of Greenwich, so "CET-1" is one hour ahead of UTC. Summer
    // time runs from the last Sunday of March to the last Sunday of October.
    ScopedTZ zone(kParis);
    VTime winter, summer;
    winter.FromLocalTime(2026, 1, 15, 12, 0, 0, 0);
    summer.FromLocalTime(2026, 7, 15, 12, 0, 0, 0);
    EXPECT_EQ(Text(winter), "2026-01-15T11:00:00.000Z");
    EXPECT_EQ(Text(summer), "2026-07-15T10:00:00.000Z");
    EXPECT_EQ(summer.GetLocalHour(), 12);
    EXPECT_EQ(summer.GetHour(), 10);

    int32_t y, mo, d, h, mi, s, ms;
    // Adding the winter hour to 23:30 UTC on 31 December carries through day, month and year,
    // while the milliseconds stay as they were.
    UTC(2026, 12, 31, 23, 30, 0, 7).GetLocalTime(y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::vector<int32_t>{y, mo, d, h, mi, s, ms}), (std::vector<int32_t>{2027, 1, 1, 0, 30, 0, 7}));

    // Around the spring change (02:00 local becomes 03:00 on 2026-03-29).
    VTime before, after;
    // 01:30 is still at +1 and 03:30 already at +2, so two hours apart on the clock are one hour
    // apart in UTC.
    before.FromLocalTime(2026, 3, 29, 1, 30);
    after.FromLocalTime(2026, 3, 29, 3, 30);
    EXPECT_EQ(Text(before), "2026-03-29T00:30:00.000Z");
    EXPECT_EQ(Text(after), "2026-03-29T01:30:00.000Z");

    // Text without a zone is local time.
    VTime t;
    // This matches summer only while the zone set at the top of the test is in force.
    ASSERT_TRUE(t.FromJSONString(VString("2026-07-15T12:00:00")));
    EXPECT_EQ(t, summer);
}

TEST(VTime, NowAndToday)
{
    VTime now = VTime::Now();
    EXPECT_FALSE(now.IsNull());
    EXPECT_GE(now.GetYear(), 2024);

    ScopedTZ zone(kParis);
    VTime noon;
    // The argument is milliseconds into the local day: 43200000 must read as 12:00 on the local
    // clock, even on a day when summer time starts or ends.
    noon.FromToday(12 * 3600 * 1000);
    EXPECT_EQ(noon.GetLocalHour(), 12);
    EXPECT_EQ(noon.GetLocalMinute(), 0);
}

TEST(VDuration, FieldsAndUnits)
{
    VDuration d(90061001);   // 1 day, 1 hour, 1 minute, 1 second, 1 ms
    int32_t days, h, mi, s, ms;
    d.GetDuration(days, h, mi, s, ms);
    EXPECT_EQ((std::vector<int32_t>{days, h, mi, s, ms}), (std::vector<int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(d.ConvertToSeconds(), 90061);

    VDuration neg(-1500);
    EXPECT_EQ(neg.ConvertToSeconds(), -1);   // toward zero
    // Every part carries the sign, so -1 s and -500 ms still add up to -1500.
    neg.GetDuration(days, h, mi, s, ms);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(ms, -500);

    VDuration fromSeconds;
    // 3000000000 does not fit in 32 bits, so this fails if the seconds are narrowed before the
    // multiplication by 1000.
    fromSeconds.FromNbSeconds(3000000000LL);
    EXPECT_EQ(fromSeconds.ConvertToMilliseconds(), 3000000000000LL);
    EXPECT_EQ(fromSeconds.CompareToSameKind(d), CR_BIGGER);
}

TEST(VTime, StampsNearTheLimitsReadAsTheNearestCountedYear)
{
    // Stored stamps come from files: one near the 64-bit limit gives the
    // first or last year counted, in UTC and in local time, never an overflow.
    ScopedTZ zone(kParis);
    struct Case {
        int64_t fStamp;
        int32_t fYear;
    } cases[] = {
        {INT64_MAX, 1000000}, {INT64_MAX - 1, 1000000}, {INT64_MIN, -1000000}, {INT64_MIN + 1, -1000000},
    };
    // INT64_MAX milliseconds is about 292 million years, far beyond the million at which years
    // stop, so the fields come from the limit and not from the stamp itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStamp);
        VTime t(c.fStamp);
        int32_t y, mo, d, h, mi, s, ms;
        t.GetUTCTime(y, mo, d, h, mi, s, ms);
        EXPECT_EQ(y, c.fYear);
        // Local time adds the zone's hour, which would overflow on INT64_MAX if the stamp were not
        // limited first.
        t.GetLocalTime(y, mo, d, h, mi, s, ms);
        EXPECT_EQ(y, c.fYear);
        EXPECT_GE(mo, 1);
        EXPECT_LE(mo, 12);
        VString text;
        t.GetJSONString(text);
        EXPECT_FALSE(text.IsEmpty());
    }
}
