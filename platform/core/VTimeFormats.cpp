/*
 * Turns VTime values into fixed English date texts and reads one such text back. The HTTP and mail
 * forms share one helper, which takes the UTC parts of the time and the name tables; the parser
 * searches the same month table to get a number again. VRFC822Kept sits on top of the HTTP form
 * and remembers its last text, the one piece of changing state here.
 */
#include "platform/core/VTimeFormats.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace ovak {

namespace {
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

const char* vMonthAbbreviation(int inMonth) { return inMonth >= 1 && inMonth <= 12 ? kMonths[inMonth - 1] : ""; }

const char* vDayAbbreviation(int inWeekDay) { return inWeekDay >= 0 && inWeekDay <= 6 ? kDays[inWeekDay] : ""; }

int vMonthFromAbbreviation(std::string_view inName, bool inIgnoreCase)
{
    // Checked first because a string_view need not end in NUL: with exactly three characters, the
    // strncasecmp below stays inside the view.
    if (inName.size() != 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (inIgnoreCase ? ::strncasecmp(inName.data(), kMonths[i], 3) == 0 : inName == kMonths[i])
            return i + 1;
    }
    return 0;
}

namespace {

// The day, month and year form of HTTP headers (two-digit day, "GMT") or of
// mail (the day as it is, a numeric zone).
std::string tf_DayMonthYear(const VTime& inTime, bool inMail)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetUTCTime(y, mo, d, h, mi, s, ms);
    // Guards the kMonths index below; a time whose month is outside 1 to 12 gives an empty text.
    if (mo < 1 || mo > 12)
        return {};
    char buf[64];
    std::snprintf(buf, sizeof buf,
                  inMail ? "%s, %d %s %04d %02d:%02d:%02d +0000" : "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  vDayAbbreviation(inTime.GetWeekDay() % 7), d, kMonths[mo - 1], y, h, mi, s);
    return buf;
}

}   // namespace

std::string FormatRFC822(const VTime& inTime) { return tf_DayMonthYear(inTime, false); }

std::string FormatMailDate(const VTime& inTime) { return tf_DayMonthYear(inTime, true); }

// The reference is to fText, so a later call with another second changes the text a caller still
// holds.
const std::string& VRFC822Kept::Format(const VTime& inTime)
{
    // The text names the second only.
    const int64_t stamp = inTime.GetStamp();
    // Rounds down on both sides of zero: stamp -1 gives (-1 - 999) / 1000 = -1, where plain
    // division would give 0 and share the text of stamp 500.
    const int64_t second = stamp >= 0 ? stamp / 1000 : (stamp - 999) / 1000;
    // fSecond starts at INT64_MIN, which no stamp divided by 1000 reaches, so the first call
    // always formats.
    if (second != fSecond) {
        fText = FormatRFC822(inTime);
        fSecond = second;
    }
    return fText;
}

std::string FormatRFC3339(const VTime& inTime)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetUTCTime(y, mo, d, h, mi, s, ms);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", y, mo, d, h, mi, s, ms);
    return buf;
}

bool ParseRFC822(const std::string& inText, VTime& outTime)
{
    char day[4] = {}, month[4] = {}, zone[8] = {};
    int d = 0, y = 0, h = 0, mi = 0, s = 0;
    // The widths leave room for the closing NUL: 3 characters in 4 bytes, 7 in 8. All eight fields
    // must be read, so a text without seconds or zone fails.
    if (std::sscanf(inText.c_str(), "%3s, %d %3s %d %d:%d:%d %7s", day, &d, month, &y, &h, &mi, &s, zone) != 8)
        return false;
    if (std::strcmp(zone, "GMT") != 0 && std::strcmp(zone, "UT") != 0 && std::strcmp(zone, "UTC") != 0 &&
        std::strcmp(zone, "+0000") != 0 && std::strcmp(zone, "Z") != 0)
        return false;
    const int mo = vMonthFromAbbreviation(month, false);
    // Second 60 passes, as a leap second is written that way.
    if (mo == 0 || d < 1 || d > 31 || y < 1 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
        return false;
    // Written only after every check, so a refused text leaves outTime as it was.
    outTime.FromUTCTime(y, mo, d, h, mi, s, 0);
    return true;
}

}  // namespace ovak
