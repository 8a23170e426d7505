// The text forms of times shared by the protocols and logs: day and month
// names, the HTTP and mail date forms and the RFC 822 reader.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/VTimeFormats.h"

using namespace ovak;

// A name counts only when it is exactly a three-letter month, so "Ja" and "June" give 0 just as
// "Foo" does. The flag relaxes letter case and nothing else: "sep" is 0 without it and 9 with it.
TEST(TimeFormats, DayAndMonthNames)
{
    struct Case {
        const char* fName;
        bool fIgnoreCase;
        int fMonth;
    };
    const Case cases[] = {
        {"Jan", false, 1}, {"Dec", false, 12}, {"sep", false, 0}, {"sep", true, 9}, {"DEC", true, 12},
        {"Ja", true, 0},   {"June", true, 0},  {"", true, 0},     {"Foo", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(vMonthFromAbbreviation(c.fName, c.fIgnoreCase), c.fMonth);
    }
    // Month numbers start at 1, and a number outside 1 to 12 gives empty text, not a null pointer.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(vMonthFromAbbreviation(vMonthAbbreviation(m), false), m);
    EXPECT_STREQ(vMonthAbbreviation(0), "");
    EXPECT_STREQ(vMonthAbbreviation(13), "");
    // Days start at 0 for Sunday, unlike months, so 7 is already out of range.
    EXPECT_STREQ(vDayAbbreviation(0), "Sun");
    EXPECT_STREQ(vDayAbbreviation(6), "Sat");
    EXPECT_STREQ(vDayAbbreviation(7), "");
    EXPECT_STREQ(vDayAbbreviation(-1), "");
}

TEST(TimeFormats, HTTPAndMailForms)
{
    struct Case {
        int fYear, fMonth, fDay, fHour, fMinute, fSecond;
        const char* fHTTP;
        const char* fMail;
    };
    // The two forms differ in the zone and in the padding of the day: 3 January is "03 Jan" for
    // HTTP and "3 Jan" for mail.
    const Case cases[] = {
        {2026, 12, 17, 11, 53, 0, "Thu, 17 Dec 2026 11:53:00 GMT", "Thu, 17 Dec 2026 11:53:00 +0000"},
        {2027, 1, 3, 0, 0, 9, "Sun, 03 Jan 2027 00:00:09 GMT", "Sun, 3 Jan 2027 00:00:09 +0000"},
        {2024, 2, 29, 23, 59, 59, "Thu, 29 Feb 2024 23:59:59 GMT", "Thu, 29 Feb 2024 23:59:59 +0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fHTTP);
        VTime t;
        t.FromUTCTime(c.fYear, c.fMonth, c.fDay, c.fHour, c.fMinute, c.fSecond, 0);
        EXPECT_EQ(FormatRFC822(t), c.fHTTP);
        EXPECT_EQ(FormatMailDate(t), c.fMail);
        VTime back;
        ASSERT_TRUE(ParseRFC822(c.fHTTP, back));
        // The text carries whole seconds, so the stamps match only because each time was built
        // with 0 milliseconds.
        EXPECT_EQ(back.GetStamp(), t.GetStamp());
    }
    // The HTTP reader takes the month as written and only a zero zone.
    VTime back;
    EXPECT_FALSE(ParseRFC822("Thu, 17 DEC 2026 11:53:00 GMT", back));
    EXPECT_FALSE(ParseRFC822("Thu, 17 Dec 2026 11:53:00 +0200", back));
    EXPECT_TRUE(ParseRFC822("Thu, 17 Dec 2026 11:53:00 +0000", back));
}
