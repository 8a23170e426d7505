// VTime and VDuration: calendar arithmetic on the proleptic Gregorian
// calendar (UTC by our own day counting, local time through the C library's
// zone rules), the ISO-8601 reader and writer, and the memory forms.
#include "platform/core/VTime.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/core/VError.h"
#include "platform/core/VString.h"

namespace ovak {

// Stamps turn into calendar fields and back through day numbers: FieldsFromStamp splits a stamp
// into days and milliseconds of the day, and StampFromFields puts them together again. Local time
// is the same UTC arithmetic shifted by LocalOffsetAt, so going from local fields to a stamp takes
// two looks at the offset. Text input passes through ParseISO, which checks ranges strictly, while
// the field setters let out-of-range values carry over. Stamp 0 is the null date throughout and
// reads as all-zero fields. The readers and writers of the memory form share one pair of helpers
// for both value kinds.
const detail::VValueInfo_fixed<VTime, VK_TIME, 8> VTime::sInfo;
const detail::VValueInfo_fixed<VDuration, VK_DURATION, 8> VDuration::sInfo;

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 719162;
constexpr int64_t kUnixEpochStamp = kDaysTo1970 * kMsPerDay;

// C++ division truncates toward zero; this rounds down, so stamps before year 1 fall on the right
// day. FloorDiv(-1, 86400000) gives -1, where plain division would give 0 and merge two days into
// one.
constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
// For a positive b the result lies in 0 to b-1, also for a negative a: FloorMod(-1, 12) is 11.
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days since 1970-01-01 of a civil date (month 1-12).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, which puts the leap day at the end of the year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // The Gregorian calendar repeats every 400 years, or 146097 days. The floor keeps yoe in 0-399
    // for negative years as well.
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0 for
    // March, 31 for April, 61 for May, 306 for January.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself, y is
    // 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras; the two must
// change together.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
    // count as a new year. The term with 146096 matters on the last day of the era alone, the 29
    // February of a year such as 2000.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Back to January-based months: 0-9 become March to December, 10 and 11 become January and
    // February, which then belong to the next civil year.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2 ? 1 : 0;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1-12, as it indexes the table directly.
int DaysInMonth(int64_t y, int m)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

// A sum can overflow only when both operands have the same sign, so the sign of b tells which
// limit was passed.
int64_t SaturatedAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

// The stamp of calendar fields read as UTC, months and days carried over.
int64_t StampFromFields(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s, int64_t ms)
{
    int64_t m0 = mo - 1;
    // Month 13 gives m0 = 12, hence one year more and month 1; month 0 gives m0 = -1, hence one
    // year less and month 12.
    y += FloorDiv(m0, 12);
    int64_t m = FloorMod(m0, 12) + 1;
    // Far beyond any calendar use; keeps the millisecond count inside 64 bits.
    constexpr int64_t kMaxYear = 1000000;
    y = y < -kMaxYear ? -kMaxYear : (y > kMaxYear ? kMaxYear : y);
    // The day is added to the first of the month as a plain count, so day 0 is the last day of the
    // previous month and 30 February 2026 becomes 2 March.
    int64_t days = DaysFromCivil(y, m, 1) + (d - 1) + kDaysTo1970;
    return days * kMsPerDay + h * 3600000 + mi * 60000 + s * 1000 + ms;
}

struct Fields {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0, weekDay = 0;
};

// The stamps whose fields are counted: years -1,000,000 to 1,000,000, as
// StampFromFields makes them. A stamp beyond (a hostile stored value near the
// 64-bit limit) reads as the nearest end, so no day or offset sum overflows.
constexpr int64_t kMinFieldsStamp = (DaysFromCivil(-1000000, 1, 1) + kDaysTo1970) * kMsPerDay;
// The last millisecond of year 1,000,000: the start of the following year less one.
constexpr int64_t kMaxFieldsStamp = (DaysFromCivil(1000001, 1, 1) + kDaysTo1970) * kMsPerDay - 1;

int64_t ClampToFields(int64_t inStamp)
{
    return inStamp < kMinFieldsStamp ? kMinFieldsStamp : (inStamp > kMaxFieldsStamp ? kMaxFieldsStamp : inStamp);
}

Fields FieldsFromStamp(int64_t inStamp)
{
    inStamp = ClampToFields(inStamp);
    Fields f;
    int64_t days = FloorDiv(inStamp, kMsPerDay);
    // In 0 to 86399999 thanks to the floor above. Stamp -1 is day -1 with 86399999 left, which
    // reads 23:59:59.999.
    int64_t msOfDay = inStamp - days * kMsPerDay;
    int64_t y, m, d;
    CivilFromDays(days - kDaysTo1970, y, m, d);
    f.year = int32_t(y);
    f.month = int32_t(m);
    f.day = int32_t(d);
    f.hour = int32_t(msOfDay / 3600000);
    f.minute = int32_t(msOfDay / 60000 % 60);
    f.second = int32_t(msOfDay / 1000 % 60);
    f.ms = int32_t(msOfDay % 1000);
    f.weekDay = int32_t(FloorMod(days - kDaysTo1970 + 4, 7));   // 1970-01-01 was a Thursday
    return f;
}

// Offset of local time from UTC at a UTC stamp, in milliseconds.
int64_t LocalOffsetAt(int64_t inStamp)
{
    tzset();   // the zone may have been changed through TZ since the last call
    // The clamp keeps the subtraction inside 64 bits, and the floor gives the second that contains
    // an instant before 1970.
    time_t t = time_t(FloorDiv(ClampToFields(inStamp) - kUnixEpochStamp, 1000));
    struct tm tmv {};
    if (localtime_r(&t, &tmv) == nullptr)
        return 0;
    // tm_gmtoff is in seconds and positive east of UTC, so local time is UTC plus this value.
    return int64_t(tmv.tm_gmtoff) * 1000;
}

Fields LocalFields(int64_t inStamp)
{
    // Tested before the offset is added; otherwise the null date would read as a real date around
    // the start of year 1.
    if (inStamp == 0)
        return Fields();
    inStamp = ClampToFields(inStamp);
    return FieldsFromStamp(inStamp + LocalOffsetAt(inStamp));
}

Fields UTCFields(int64_t inStamp) { return inStamp == 0 ? Fields() : FieldsFromStamp(inStamp); }

// --- ISO-8601 reading ---
// The strict reader of the toolbox's own stamps (JSON dates, RFC 3339): the
// whole text must be one, a zone is applied and a time without one is
// local. The lenient readers of other formats (a mail's sending time, XML
// values, the language's 19-character form) keep their own rules and leave
// what they do not relax to this one.

struct Cursor {
    // A reference, not a copy: the text must outlive the cursor.
    const std::string& s;
    size_t i = 0;
    bool AtEnd() const { return i >= s.size(); }
    bool Peek(char c) const { return i < s.size() && s[i] == c; }
    // Moves on only when the character matches, so optional parts can be tried one after the
    // other.
    bool Take(char c)
    {
        if (!Peek(c))
            return false;
        ++i;
        return true;
    }
    // Exactly n digits.
    bool Digits(int n, int64_t& out)
    {
        out = 0;
        for (int k = 0; k < n; ++k) {
            if (i >= s.size() || s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i++] - '0');
        }
        return true;
    }
};

bool ParseISO(const std::string& inText, bool& outNull, int64_t& outStamp)
{
    Cursor c{inText};
    outNull = false;
    int64_t sign = 1;
    bool expanded = false;
    if (c.Peek('+') || c.Peek('-')) {
        sign = c.s[c.i] == '-' ? -1 : 1;
        ++c.i;
        expanded = true;
    }
    int64_t year = 0;
    int yearDigits = 0;
    // Reads up to six digits; the test after the loop then allows exactly four without a sign and
    // four to six with one.
    while (!c.AtEnd() && c.s[c.i] >= '0' && c.s[c.i] <= '9' && yearDigits < 6) {
        year = year * 10 + (c.s[c.i++] - '0');
        ++yearDigits;
    }
    if (yearDigits < 4 || (!expanded && yearDigits != 4))
        return false;
    year *= sign;
    int64_t month, day;
    if (!c.Take('-') || !c.Digits(2, month) || !c.Take('-') || !c.Digits(2, day))
        return false;
    int64_t hour = 0, minute = 0, second = 0, ms = 0;
    bool hasTime = false, hasZone = false;
    int64_t offsetMs = 0;
    if (c.Take('T')) {
        hasTime = true;
        if (!c.Digits(2, hour) || !c.Take(':') || !c.Digits(2, minute))
            return false;
        if (c.Take(':')) {
            if (!c.Digits(2, second))
                return false;
            if (c.Take('.') || c.Take(',')) {
                int n = 0;
                // Digits after the third are read but dropped, without rounding: ".1239" is 123
                // ms. Missing ones count as zeros below, so ".5" is 500 ms.
                while (!c.AtEnd() && c.s[c.i] >= '0' && c.s[c.i] <= '9') {
                    if (n < 3)
                        ms = ms * 10 + (c.s[c.i] - '0');
                    ++n;
                    ++c.i;
                }
                if (n == 0)
                    return false;
                for (int k = n; k < 3; ++k)
                    ms *= 10;
            }
        }
        // A zone is accepted only after a time; "2026-12-16Z" fails at the end-of-text test.
        if (c.Take('Z')) {
            hasZone = true;
        } else if (c.Peek('+') || c.Peek('-')) {
            int64_t zs = c.s[c.i++] == '-' ? -1 : 1;
            int64_t zh, zm = 0;
            if (!c.Digits(2, zh))
                return false;
            if (c.Take(':')) {
                if (!c.Digits(2, zm))
                    return false;
            } else if (!c.AtEnd()) {
                if (!c.Digits(2, zm))
                    return false;
            }
            if (zh > 23 || zm > 59)
                return false;
            hasZone = true;
            // The offset is subtracted from the stamp later: 10:00+02:00 has 7200000 here and
            // becomes 08:00 UTC.
            offsetMs = zs * (zh * 3600000 + zm * 60000);
        }
    }
    if (!c.AtEnd())
        return false;
    // Must come before the range checks, which would refuse month 0. This is the text
    // GetJSONString writes for the null date.
    if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0 && ms == 0) {
        outNull = true;
        return true;
    }
    // StampFromFields would silently carry 30 February into March, so the day is checked here. The
    // month tests come first because DaysInMonth needs a valid month.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, int(month)))
        return false;
    if (hour > 23 || minute > 59 || second > 60)   // 60: a leap second, carried over
        return false;
    int64_t stamp = StampFromFields(year, month, day, hour, minute, second, ms);
    if (!hasTime || hasZone) {
        outStamp = stamp - offsetMs;
    } else {
        // A local time: find the UTC instant whose local reading it is.
        int64_t off = LocalOffsetAt(stamp);
        int64_t utc = stamp - off;
        int64_t off2 = LocalOffsetAt(utc);
        // Take a zone going from +1 h to +2 h at 01:00 UTC. Local 01:30 that day first gets +2 h,
        // giving 23:30 UTC the day before; the offset there is +1 h, so the result is 00:30 UTC.
        outStamp = off2 == off ? utc : stamp - off2;
    }
    return true;
}

}  // namespace

void VTime::Now(VTime& outNow)
{
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    outNow.FromStamp(kUnixEpochStamp + int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

VTime VTime::Now()
{
    VTime t;
    Now(t);
    return t;
}

void VTime::FromUTCTime(int32_t inYear, int32_t inMonth, int32_t inDay, int32_t inHour, int32_t inMinute,
                        int32_t inSecond, int32_t inMillisecond)
{
    // Needed because the carry rules would turn 0/0/0 into 30 November of year -1. The time fields
    // are ignored in this case.
    if (inYear == 0 && inMonth == 0 && inDay == 0) {
        SetNullDate();
        return;
    }
    FromStamp(StampFromFields(inYear, inMonth, inDay, inHour, inMinute, inSecond, inMillisecond));
}

void VTime::FromLocalTime(int32_t inYear, int32_t inMonth, int32_t inDay, int32_t inHour, int32_t inMinute,
                          int32_t inSecond, int32_t inMillisecond)
{
    if (inYear == 0 && inMonth == 0 && inDay == 0) {
        SetNullDate();
        return;
    }
    int64_t local = StampFromFields(inYear, inMonth, inDay, inHour, inMinute, inSecond, inMillisecond);
    // The offset depends on the instant (summer time): take the offset at
    // the first guess, and again at the instant it gives.
    int64_t off = LocalOffsetAt(local);
    int64_t utc = local - off;
    int64_t off2 = LocalOffsetAt(utc);
    // A local time skipped by the clock change still gives an instant: with a change from +1 h to
    // +2 h at 01:00 UTC, 02:30 becomes 01:30 UTC, which reads back as 03:30.
    FromStamp(off2 == off ? utc : local - off2);
}

void VTime::FromToday(int64_t inMilliseconds)
{
    // Only the local date is kept; rebuilding it without a time gives local midnight. The
    // milliseconds are then added as elapsed time, not as a clock reading.
    Fields f = LocalFields(Now().GetStamp());
    FromLocalTime(f.year, f.month, f.day);
    AddMilliseconds(inMilliseconds);
}

void VTime::GetUTCTime(int32_t& outYear, int32_t& outMonth, int32_t& outDay, int32_t& outHour, int32_t& outMinute,
                       int32_t& outSecond, int32_t& outMillisecond) const
{
    Fields f = UTCFields(fStamp);
    outYear = f.year;
    outMonth = f.month;
    outDay = f.day;
    outHour = f.hour;
    outMinute = f.minute;
    outSecond = f.second;
    outMillisecond = f.ms;
}

void VTime::GetStringLocalTime(VString& outText) const
{
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
    GetLocalTime(y, mo, d, h, mi, sec, ms);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", int(y), int(mo), int(d), int(h), int(mi),
                  int(sec));
    outText = VString(text);
}

void VTime::GetLocalTime(int32_t& outYear, int32_t& outMonth, int32_t& outDay, int32_t& outHour,
                         int32_t& outMinute, int32_t& outSecond, int32_t& outMillisecond) const
{
    Fields f = LocalFields(fStamp);
    outYear = f.year;
    outMonth = f.month;
    outDay = f.day;
    outHour = f.hour;
    outMinute = f.minute;
    outSecond = f.second;
    outMillisecond = f.ms;
}

// Each of these getters splits the whole stamp again; GetUTCTime and GetLocalTime fetch all fields
// with one split.
int32_t VTime::GetYear() const { return UTCFields(fStamp).year; }
int32_t VTime::GetMonth() const { return UTCFields(fStamp).month; }
int32_t VTime::GetDay() const { return UTCFields(fStamp).day; }
int32_t VTime::GetHour() const { return UTCFields(fStamp).hour; }
int32_t VTime::GetMinute() const { return UTCFields(fStamp).minute; }
int32_t VTime::GetSecond() const { return UTCFields(fStamp).second; }
int32_t VTime::GetMillisecond() const { return UTCFields(fStamp).ms; }
int32_t VTime::GetWeekDay() const { return UTCFields(fStamp).weekDay; }
int32_t VTime::GetLocalYear() const { return LocalFields(fStamp).year; }
int32_t VTime::GetLocalMonth() const { return LocalFields(fStamp).month; }
int32_t VTime::GetLocalDay() const { return LocalFields(fStamp).day; }
int32_t VTime::GetLocalHour() const { return LocalFields(fStamp).hour; }
int32_t VTime::GetLocalMinute() const { return LocalFields(fStamp).minute; }
int32_t VTime::GetLocalSecond() const { return LocalFields(fStamp).second; }
int32_t VTime::GetLocalMillisecond() const { return LocalFields(fStamp).ms; }

void VTime::AddMilliseconds(int64_t inMilliseconds)
{
    if (fStamp == 0)
        return;
    // Stops at the 64-bit limits instead of wrapping. A move that lands exactly on stamp 0 yields
    // the null date.
    FromStamp(SaturatedAdd(fStamp, inMilliseconds));
}

void VTime::GetJSONString(VString& outText) const
{
    Fields f = UTCFields(fStamp);
    char buf[48];
    if (f.year >= 0 && f.year <= 9999)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", f.year, f.month, f.day, f.hour,
                      f.minute, f.second, f.ms);
    else   // expanded years carry a sign and six digits
        std::snprintf(buf, sizeof buf, "%c%06lld-%02d-%02dT%02d:%02d:%02d.%03dZ", f.year < 0 ? '-' : '+',
                      (long long)(f.year < 0 ? -int64_t(f.year) : int64_t(f.year)), f.month, f.day, f.hour,
                      f.minute, f.second, f.ms);
    outText.FromCString(buf);
}

bool VTime::FromJSONString(const VString& inText)
{
    if (inText.IsEmpty()) {
        SetNullDate();
        return true;
    }
    std::string text = inText.ToStdString();
    bool isNull = false;
    int64_t stamp = 0;
    // isNull is true only for the null date's text, so returning it reports success there and
    // failure for text that could not be read.
    if (!ParseISO(text, isNull, stamp) || isNull) {
        SetNullDate();
        return isNull;
    }
    FromStamp(stamp);
    return true;
}

namespace {

// Memory form shared by times and durations: 8 bytes in native order.
void* WriteInt64ToPtr(int64_t inValue, void* ioPtr, VSize inMax)
{
    // An inMax of 0 means that no limit was given; otherwise the 8 bytes must fit. The result
    // points just past them, ready for the next value.
    if (ioPtr == nullptr || (inMax != 0 && inMax < 8)) {
        vThrowError(VE_INVALID_PARAMETER);
        return nullptr;
    }
    std::memcpy(ioPtr, &inValue, 8);
    return static_cast<uint8_t*>(ioPtr) + 8;
}

const void* LoadInt64FromPtr(int64_t& outValue, const void* inPtr, VSize inMax)
{
    if (inPtr == nullptr || (inMax != 0 && inMax < 8)) {
        vThrowError(VE_STREAM_BAD_DATA);
        return nullptr;
    }
    std::memcpy(&outValue, inPtr, 8);
    return static_cast<const uint8_t*>(inPtr) + 8;
}

}  // namespace

void* VTime::WriteToPtr(void* ioPtr, bool, VSize inMax) const { return WriteInt64ToPtr(fStamp, ioPtr, inMax); }

const void* VTime::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    int64_t v = 0;
    // On failure the time keeps its former value. A stored 0 loads as the null date.
    const void* next = LoadInt64FromPtr(v, inPtr, inMax);
    if (next != nullptr)
        FromStamp(v);
    return next;
}

void VDuration::GetDuration(int32_t& outDays, int32_t& outHours, int32_t& outMinutes, int32_t& outSeconds,
                            int32_t& outMilliseconds) const
{
    // Division and remainder truncate toward zero, so the fields share the sign of the duration:
    // -90061001 ms gives -1 day, -1 hour, -1 minute, -1 second and -1 millisecond.
    int64_t v = fMilliseconds;
    outDays = int32_t(v / kMsPerDay);
    v %= kMsPerDay;
    outHours = int32_t(v / 3600000);
    v %= 3600000;
    outMinutes = int32_t(v / 60000);
    v %= 60000;
    outSeconds = int32_t(v / 1000);
    outMilliseconds = int32_t(v % 1000);
}

void VDuration::GetString(VString& outString) const { outString.FromLong8(fMilliseconds); }

// Set also clears the null flag, so a duration read from text is not null, even when it is 0.
void VDuration::FromString(const VString& inString) { Set(inString.GetLong8()); }

void* VDuration::WriteToPtr(void* ioPtr, bool, VSize inMax) const
{
    return WriteInt64ToPtr(fMilliseconds, ioPtr, inMax);
}

const void* VDuration::LoadFromPtr(const void* inPtr, bool, VSize inMax)
{
    int64_t v = 0;
    const void* next = LoadInt64FromPtr(v, inPtr, inMax);
    // Unlike a time, a duration loaded as 0 is a real value and not null.
    if (next != nullptr)
        Set(v);
    return next;
}

}  // namespace ovak
