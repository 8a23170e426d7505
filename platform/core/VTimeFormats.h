// Text forms of times used by network protocols and logs: RFC 822 dates of
// HTTP headers ("Thu, 17 Dec 2026 11:53:00 GMT", always GMT), mail dates
// ("Thu, 7 Dec 2026 11:53:00 +0000"), RFC 3339 stamps
// ("2026-12-17T11:53:00.000Z") and the English day and month names they
// are written with, kept here once.
// Thread rule: stateless; any task. A VRFC822Kept belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/VTime.h"

namespace ovak {

// "Jan".."Dec" for the months 1 to 12, "Sun".."Sat" for the week days 0
// (Sunday) to 6; an empty text outside.
const char* vMonthAbbreviation(int inMonth);
const char* vDayAbbreviation(int inWeekDay);
// 1 to 12 for the three-letter English name of a month (letter case ignored
// with inIgnoreCase), 0 for anything else.
int vMonthFromAbbreviation(std::string_view inName, bool inIgnoreCase);

std::string FormatRFC822(const VTime& inTime);
// The mail form of a time in UTC: the day of the month without a leading
// zero and a numeric zone.
std::string FormatMailDate(const VTime& inTime);
std::string FormatRFC3339(const VTime& inTime);
// Reads an RFC 822 (RFC 1123) date with a "GMT" or "+0000" zone; false when
// the text does not hold one. Strict on purpose, for HTTP dates, which are
// always in GMT with their day name; a mail's date, with any zone, comments
// and two-digit years, has its own reader in the mail code.
[[nodiscard]] bool ParseRFC822(const std::string& inText, VTime& outTime);

// The RFC 822 text of a time, the last one kept: a caller that formats the
// current time at each request formats it once a second.
class VRFC822Kept {
public:
    const std::string& Format(const VTime& inTime);

private:
    int64_t fSecond = INT64_MIN;
    std::string fText;
};

}  // namespace ovak
