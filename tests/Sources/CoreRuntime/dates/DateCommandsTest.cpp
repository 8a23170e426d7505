// The date and time commands: date arithmetic across month ends, leap years
// and year boundaries, weekdays, date fields, values to dates and times,
// time texts, the current moment and the default century setting.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "platform/core/VTime.h"
#include "values/DateTime8Z.h"

using interp_test::Harness;

namespace {

// Writes the date as year-month-day without leading zeros, so !2020-02-03! reads "2020-2-3" and
// the empty date "0-0-0". A missing variable or one of another kind gives a text that equals no
// expected date.
std::string DateText(Harness& h, const char* inName)
{
    const champvar_template<256>* cell = h.Cell(inName);
    if (cell == nullptr || cell->fKind != CV_Date)
        return "not a date";
    datum d = cv_Get<datum>(*cell, kCVOffPayload);
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

}  // namespace

// Years and months are added first, the day is then cut to the length of the month reached, and
// the days come last. From 2020-05-10, 25 months lead to 2022-06-10 and -10 days to 2022-05-31.
// The empty date stays empty whatever is added.
TEST(DateCommands, AddingYearsMonthsAndDays)
{
    struct Case {
        const char* fExpr;
        const char* fDate;
    } cases[] = {
        {"Add to date(!2020-01-31!;0;1;0)", "2020-2-29"},
        {"Add to date(!2021-01-31!;0;1;0)", "2021-2-28"},
        {"Add to date(!2020-03-31!;0;1;0)", "2020-4-30"},
        {"Add to date(!2020-01-15!;0;-1;0)", "2019-12-15"},
        {"Add to date(!2020-03-15!;0;-13;0)", "2019-2-15"},
        {"Add to date(!2020-12-25!;0;0;10)", "2021-1-4"},
        {"Add to date(!2020-02-29!;1;0;0)", "2021-2-28"},
        {"Add to date(!2020-05-10!;0;25;-10)", "2022-5-31"},
        {"Add to date(!00-00-00!;0;0;5)", "0-0-0"},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_EQ(h.Run(std::string("vD:=") + c.fExpr), 0) << c.fExpr;
        EXPECT_EQ(DateText(h, "vD"), c.fDate) << c.fExpr;
    }
}

TEST(DateCommands, FieldsAndWeekdays)
{
    Harness h;
    ASSERT_EQ(h.Run("vDay:=Day of a date(!2024-02-29!)\nvMonth:=Month of a date(!2024-02-29!)\n"
                    "vYear:=Year of a date(!2024-02-29!)\nvW:=Weekday of a date(!2024-02-25!)\n"
                    "vW2:=Weekday of a date(!2024-03-02!)\nvW0:=Weekday of a date(!00-00-00!)"),
              0);
    EXPECT_DOUBLE_EQ(h.Real("vDay"), 29);
    EXPECT_DOUBLE_EQ(h.Real("vMonth"), 2);
    EXPECT_DOUBLE_EQ(h.Real("vYear"), 2024);
    // Weekdays count from 1 for Sunday to 7 for Saturday. The empty date has no real weekday, yet
    // the command answers 2 for it.
    EXPECT_DOUBLE_EQ(h.Real("vW"), 1);    // a Sunday
    EXPECT_DOUBLE_EQ(h.Real("vW2"), 7);   // a Saturday
    EXPECT_DOUBLE_EQ(h.Real("vW0"), 2);
}

// A value that was never set or a day that does not exist, such as 31 February, gives the empty
// date and no error. Times are seconds: "01:02:03" is 3600 + 120 + 3 = 3723.
TEST(DateCommands, ValuesToDatesAndTimes)
{
    Harness h;
    ASSERT_EQ(h.Run("vD:=Value to date(!2020-02-03!)\nvU:=Value to date(vUnset)\nvBad:=Value to date(\"31/02/2020\")\n"
                    "vT:=Value to time(3661)\nvT0:=Value to time(vUnset)\nvTs:=Value to time(\"01:02:03\")\n"
                    "vText:=Time to text(?01:02:03?)\nvTt:=Value to time(?02:00:05?)\nvTt0:=Value to time(?00:00:00?)"),
              0);
    EXPECT_EQ(DateText(h, "vD"), "2020-2-3");
    EXPECT_EQ(DateText(h, "vU"), "0-0-0");
    EXPECT_EQ(DateText(h, "vBad"), "0-0-0");
    EXPECT_DOUBLE_EQ(h.Real("vT"), 3661);
    EXPECT_DOUBLE_EQ(h.Real("vT0"), 0);
    EXPECT_DOUBLE_EQ(h.Real("vTs"), 3723);
    EXPECT_EQ(h.Text("vText"), "01:02:03");
    // A time is already a number of seconds.
    EXPECT_DOUBLE_EQ(h.Real("vTt"), 7205);
    EXPECT_DOUBLE_EQ(h.Real("vTt0"), 0);
}

TEST(DateCommands, CurrentMoment)
{
    Harness h;
    ovak::VTime before = ovak::VTime::Now();
    ASSERT_EQ(h.Run("vD:=Current date\nvD2:=Current date(1)\nvT:=Time now\nvS:=Current timestamp"), 0);
    // The date is compared with the local calendar, whereas the timestamp further down ends in Z
    // and is compared with the UTC year.
    EXPECT_EQ(DateText(h, "vD"), std::to_string(before.GetLocalYear()) + "-" + std::to_string(before.GetLocalMonth()) +
                                     "-" + std::to_string(before.GetLocalDay()));
    EXPECT_EQ(DateText(h, "vD2"), DateText(h, "vD"));
    EXPECT_GE(h.Real("vT"), 0);
    EXPECT_LT(h.Real("vT"), 86400);
    const std::string stamp = h.Text("vS");
    // Stops here if the text is too short, since the checks below take its first four characters
    // and its last one.
    ASSERT_GE(stamp.size(), 20u);
    EXPECT_EQ(stamp.substr(0, 4), std::to_string(before.GetYear()));
    EXPECT_EQ(stamp.back(), 'Z');
}

// The setting packs the century in the upper 16 bits and the pivot year in the lower ones. A pivot
// of 130 is stored as 30 and -5 as 0. A century of -1 is stored as 0.
TEST(DateCommands, DefaultCenturyAndPivot)
{
    // The setting is a global that outlives the Harness, so it is saved here and put back at the
    // end.
    const int32_t saved = DefaultCenturyAndPivotYear;
    Harness h;
    struct Case {
        const char* fLine;
        int32_t fStored;
    } cases[] = {
        {"Set century(19;130)", 19 * 65536 + 30},
        {"Set century(20;-5)", 20 * 65536 + 0},
        {"Set century(-1;40)", 40},
        {"Set century(21)", 21 * 65536 + 40},   // the pivot stays
    };
    // The cases share one Harness and depend on their order: the last line gives no pivot and
    // keeps the 40 stored by the line before it.
    for (const Case& c : cases) {
        ASSERT_EQ(h.Run(c.fLine), 0) << c.fLine;
        EXPECT_EQ(DefaultCenturyAndPivotYear, c.fStored) << c.fLine;
    }
    DefaultCenturyAndPivotYear = saved;
}
