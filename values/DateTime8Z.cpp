// Dates and times of the language over the toolbox time types: day numbers,
// comparisons, the readers of date and time texts (ISO date-times first,
// then runs of digits in the settings' date order) and the date and time
// display formats. The localized time words and month names live in the
// localization of the application, a library above this one.
#include "values/DateTime8Z.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"
#include "values/VLocalizedStrings.h"
#include "platform/mac/MacRoman.h"


// Converts between date records, day numbers, seconds and text. The readers try the ISO form first
// and then collect runs of digits, while the formatters turn a date or duration into toolbox time
// values and choose the text by format number. Date order and separator are fetched from the intl
// manager by thin wrappers and passed down to the dt8z functions, so one call works with one set
// of settings. The word defined here gives both the reader and the short date formats the same
// hundred-year window, so a two-digit year they print reads back as the same year.
int32_t DefaultCenturyAndPivotYear = 0;

using ovak::VDuration;
using ovak::VIndex;
using ovak::VString;
using ovak::VTime;
using ovak::UniChar;

namespace {

constexpr int kTimeWordsList = 149;

// Callers rely on fixed positions in the list: 1 to 3 follow a single hour, minute or second, 4 to
// 6 follow larger counts, 8 and 9 end a twelve-hour time before and from noon, and 10 is the
// marker EvalTime takes as afternoon.
VString TimeWord(int inIndex)
{
    VString s;
    gs(s, kTimeWordsList, inIndex);
    return s;
}

VString LocalizedKey(const char* inKey, const char* inDefault)
{
    return gs(inKey, inDefault);
}

void CenturyAndPivot(int32_t& outCentury, int32_t& outPivot)
{
    int32_t v = DefaultCenturyAndPivotYear;
    outCentury = int16_t(uint32_t(v) >> 16);
    outPivot = int16_t(uint32_t(v) & 0xFFFF);
    // A zero century discards the stored pivot as well, so 0x00000032 gives 1930 to 2029 and not a
    // window starting at 1950. With 0x0014001E the halves are 20 and 30, and the window is 2030 to
    // 2129.
    if (outCentury == 0) {
        outCentury = 19;
        outPivot = 30;
    }
}

// Must be paired with DigitValue under the same manager: the readers ask for a value only after
// this test accepts the character, so both have to follow the same notion of a digit.
bool IsDigitChar(const ovak::VIntlMgr* inMgr, UniChar inChar)
{
    if (inMgr != nullptr)
        return inMgr->IsDigit(inChar);
    return inChar >= '0' && inChar <= '9';
}

int DigitValue(const ovak::VIntlMgr* inMgr, UniChar inChar)
{
    if (inMgr != nullptr)
        return inMgr->GetDigitValue(inChar);
    return inChar >= '0' && inChar <= '9' ? inChar - '0' : -1;
}

bool IsAsciiDigit(UniChar c) { return c >= '0' && c <= '9'; }

// Does no checking of its own; ReadISODateTime has verified every character as an ASCII digit
// before calling it. The runs are at most four long, so the result also fits the 16-bit date
// fields.
int AsciiNumber(const UniChar* p, int inCount)
{
    int v = 0;
    for (int i = 0; i < inCount; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// An ISO date-time text ("YYYY-MM-DDTHH:MM:SS", or longer for the toolbox's
// reader with fractions and zones): its date and time of day. The plain
// 19-character form is read here, field by field with no range check and
// no zone conversion, as the language's date and time readers take it;
// the toolbox's reader would refuse a day out of range and move a time in
// a daylight-saving gap. Every longer form is the toolbox's.
bool ReadISODateTime(const VString& inText, datum& outDate, int32_t& outSeconds)
{
    VIndex n = inText.GetLength();
    // The length test comes before the separator tests, which index up to p[16]. A false result is
    // not an error for the callers: they go on to read the text as loose digit runs.
    if (n < 19)
        return false;
    const UniChar* p = inText.GetCPointer();
    if (p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':')
        return false;
    if (n == 19) {
        for (int i = 0; i < 19; ++i) {
            if (i == 4 || i == 7 || i == 10 || i == 13 || i == 16)
                continue;
            if (!IsAsciiDigit(p[i]))
                return false;
        }
        outDate.year = int16_t(AsciiNumber(p, 4));
        outDate.month = int16_t(AsciiNumber(p + 5, 2));
        outDate.day = int16_t(AsciiNumber(p + 8, 2));
        // "10:30:05" gives 36000 + 1800 + 5 = 37805. Even "99:99:99" is accepted and gives 362439,
        // since only the digits were checked.
        outSeconds = AsciiNumber(p + 11, 2) * 3600 + AsciiNumber(p + 14, 2) * 60 + AsciiNumber(p + 17, 2);
        return true;
    }
    VTime t;
    if (!t.FromJSONString(inText))
        return false;
    int32_t y, m, d, h, mi, s, ms;
    // The longer form comes back in local time, so a text written for another zone can give a
    // neighbouring date. The milliseconds are read only because the call returns them and are
    // dropped from the seconds.
    t.GetLocalTime(y, m, d, h, mi, s, ms);
    outDate.year = int16_t(y);
    outDate.month = int16_t(m);
    outDate.day = int16_t(d);
    outSeconds = h * 3600 + mi * 60 + s;
    return true;
}

VString Printf(const char* inFormat, ...) __attribute__((format(printf, 1, 2)));
VString Printf(const char* inFormat, ...)
{
    // Longer output is cut to 159 characters by vsnprintf, which still ends the text with a zero;
    // a formatting error gives an empty string.
    char buf[160];
    va_list args;
    va_start(args, inFormat);
    int n = std::vsnprintf(buf, sizeof buf, inFormat, args);
    va_end(args);
    if (n < 0)
        return VString();
    return VString(buf);
}

VString Cat(std::initializer_list<VString> inParts)
{
    VString out;
    for (const VString& part : inParts)
        out += part;
    return out;
}

// Pads but never shortens: 7 gives "07" and 123 stays "123", so callers wanting a two-digit year
// take the remainder by 100 themselves.
VString TwoDigits(int32_t inValue) { return Printf("%02d", int(inValue)); }

// The three parts of a numeric date joined in the settings' order.
VString JoinInOrder(const VString& inDay, const VString& inMonth, const VString& inYear,
                    const dt8z::DateSettings& inSettings)
{
    const VString* parts[3];
    // The same order table as in EvalDateWith, and the two have to change together or printed
    // dates would read back with fields exchanged. With order 2 and "/", day 05, month 03 and year
    // 2024 give "2024/03/05"; an unknown order falls back to month, day, year.
    switch (inSettings.fOrder) {
        case 1: parts[0] = &inDay, parts[1] = &inMonth, parts[2] = &inYear; break;
        case 2: parts[0] = &inYear, parts[1] = &inMonth, parts[2] = &inDay; break;
        case 3: parts[0] = &inMonth, parts[1] = &inYear, parts[2] = &inDay; break;
        case 4: parts[0] = &inDay, parts[1] = &inYear, parts[2] = &inMonth; break;
        case 5: parts[0] = &inYear, parts[1] = &inDay, parts[2] = &inMonth; break;
        default: parts[0] = &inMonth, parts[1] = &inDay, parts[2] = &inYear; break;
    }
    VString out(*parts[0]);
    out += inSettings.fSeparator;
    out += *parts[1];
    out += inSettings.fSeparator;
    out += *parts[2];
    return out;
}

void NullDateText(int inFormat, VString& outText, const dt8z::DateSettings& inSettings)
{
    switch (inFormat) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
            outText = JoinInOrder(VString("00"), VString("00"), VString("00"), inSettings);
            break;
        case 7: case 15:
            outText = JoinInOrder(VString("00"), VString("00"), VString("0000"), inSettings);
            break;
        case 8: outText = VString("0000-00-00T00:00:00"); break;
        case 9: outText = VString("0000-00-00T00:00:00Z"); break;
        case 10: outText = VString("Sun, 00 0000 00:00:00 GMT"); break;
        // Other formats leave the text as the caller passed it. FormatVTimeWith has cleared it, so
        // the null date is empty in those formats.
        default: break;
    }
}

}  // namespace

void ConvertDaysToDate(double inDays, datum* outDate)
{
    // Truncation makes -1.5 count as -1, that is 31 December 1903. A NaN fails the first
    // comparison below and so takes the lower clamp instead of reaching the cast.
    double t = std::trunc(inDays);
    // Day numbers beyond the 32-bit range are clamped (the cast would be undefined).
    int32_t days = !(t > -2147483648.0) ? INT32_MIN : (t > 2147483647.0 ? INT32_MAX : int32_t(t));
    VTime base;
    // Day 0 is 1 January 1904, so 31 gives 1 February 1904. The base is set and read back in UTC,
    // which keeps a zone or daylight-saving shift from moving the result to a neighbouring day.
    base.FromUTCTime(1904, 1, 1);
    base.AddDays(days);
    int32_t y, m, d, h, mi, s, ms;
    base.GetUTCTime(y, m, d, h, mi, s, ms);
    if (y <= 0) {
        outDate->day = 0;
        outDate->month = 0;
        outDate->year = 0;
        return;
    }
    outDate->day = int16_t(d);
    outDate->month = int16_t(m);
    outDate->year = int16_t(y);
}

void AddDaysToDate(const datum& inDate, double inDays, datum* outDate)
{
    // The null date leaves before any day arithmetic, so an empty date plus 30 stays empty and
    // does not turn into a real day.
    if (inDate.day == 0 && inDate.month == 0 && inDate.year == 0) {
        *outDate = datum{0, 0, 0};
        return;
    }
    // The day number is computed before the output is written, so outDate may be the same record
    // as inDate.
    ConvertDaysToDate(ConvertDateToDays(inDate) + inDays, outDate);
}

namespace {
// Packs a date so that integer order is calendar order: 5 March 2024 becomes 20240305. This holds
// while day and month stay within 0 to 99; the null date has key 0 and sorts before every date
// with positive fields.
int32_t DateKey(const datum& d) { return int32_t(d.day) + 100 * int32_t(d.month) + 10000 * int32_t(d.year); }
}  // namespace

bool egald(const datum& inA, const datum& inB)
{
    return inA.day == inB.day && inA.month == inB.month && inA.year == inB.year;
}
bool infd(const datum& inA, const datum& inB) { return DateKey(inA) <= DateKey(inB); }
bool supd(const datum& inA, const datum& inB) { return DateKey(inA) >= DateKey(inB); }
bool infstrictd(const datum& inA, const datum& inB) { return DateKey(inA) < DateKey(inB); }
bool supstrictd(const datum& inA, const datum& inB) { return DateKey(inA) > DateKey(inB); }
// Tests presence and not the calendar: 31 February 2024 passes here and is refused by datevalide.
bool bonnedate(const datum& inDate) { return inDate.day != 0 && inDate.month != 0 && inDate.year != 0; }

bool datevalide(const datum& inDate)
{
    if (inDate.day == 0 && inDate.month == 0 && inDate.year == 0)
        return true;
    if (inDate.month < 1 || inDate.month > 12)
        return false;
    // Read as unsigned, every negative year becomes at least 32768, so the single upper limit
    // refuses those too.
    uint16_t year = uint16_t(inDate.year);
    if (year > 22000)
        return false;
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int length = kLengths[inDate.month - 1];
    // The Gregorian leap rule: 2024 and 2000 have 29 February, 1900 does not. The month was
    // checked above, before it served as an index into the table.
    if (inDate.month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))
        length = 29;
    return inDate.day >= 1 && inDate.day <= length;
}

namespace dt8z {

DateSettings CurrentDateSettings()
{
    DateSettings s;
    // Without a manager the defaults of DateSettings remain, that is month, day, year with "/".
    if (const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr()) {
        s.fOrder = mgr->GetDateOrder();
        s.fSeparator = mgr->GetDateSeparator();
    }
    return s;
}

void EvalDateWith(const VString& inText, const DateSettings& inSettings, datum* outDate)
{
    *outDate = datum{0, 0, 0};
    datum iso{0, 0, 0};
    int32_t isoSeconds = 0;
    if (ReadISODateTime(inText, iso, isoSeconds)) {
        *outDate = iso;
        return;
    }
    const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr();
    const UniChar* p = inText.GetCPointer();
    VIndex n = inText.GetLength();
    VIndex i = 0;
    // Collects three runs of digits and ignores whatever stands between them, so "12/25/2024" and
    // "12 - 25 - 2024" give the same three numbers. The result was set to the null date on entry,
    // so each early return below means that the text is not a date.
    int16_t numbers[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        while (i < n && !IsDigitChar(mgr, p[i]))
            ++i;
        if (i >= n)
            return;   // fewer than three numbers
        int16_t v = 0;
        while (i < n && IsDigitChar(mgr, p[i])) {
            v = int16_t(int32_t(v) * 10 + DigitValue(mgr, p[i]));
            ++i;
        }
        numbers[k] = v;
        if (k < 2 && i >= n)
            return;   // the text ends right after the first or second number
    }
    int16_t day, month, year;
    switch (inSettings.fOrder) {
        case 1: day = numbers[0], month = numbers[1], year = numbers[2]; break;
        case 2: year = numbers[0], month = numbers[1], day = numbers[2]; break;
        case 3: month = numbers[0], year = numbers[1], day = numbers[2]; break;
        case 4: day = numbers[0], year = numbers[1], month = numbers[2]; break;
        case 5: year = numbers[0], day = numbers[1], month = numbers[2]; break;
        default: month = numbers[0], day = numbers[1], year = numbers[2]; break;
    }
    // The value decides and not the number of digits written, so "0024" is widened just like "24".
    // With the default window 24 becomes 1924, lies below the pivot 30 and moves on to 2024, while
    // 75 stays 1975.
    if (year <= 99) {
        if (day == 0 && month == 0 && year == 0)
            return;
        int32_t century, pivot;
        CenturyAndPivot(century, pivot);
        int32_t y = century * 100 + year;
        if (year < pivot)
            y += 100;
        year = int16_t(y);
    }
    // Only signs are checked, so 31 February passes through as read; a caller needing a real
    // calendar day has to ask datevalide.
    if (day > 0 && month > 0 && year >= 0)
        *outDate = datum{day, month, year};
}

void FormatVTimeWith(const VTime& inTime, int inFormat, VString& outText, bool inLocal, const DateSettings& inSettings)
{
    outText.Clear();
    // Adding 100 to a format asks for an empty text in place of zeros for a null date: 107 prints
    // like 7 but leaves nothing for the null date.
    bool blankIfNull = inFormat >= 100;
    int f = blankIfNull ? inFormat - 100 : inFormat;
    int32_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (inLocal)
        inTime.GetLocalTime(y, m, d, h, mi, s, ms);
    else
        inTime.GetUTCTime(y, m, d, h, mi, s, ms);
    if (inTime.IsNullDate() || m == 0 || d == 0) {
        if (!blankIfNull)
            NullDateText(f, outText, inSettings);
        return;
    }
    switch (f) {
        case 0:
        case 4: {
            int32_t century, pivot;
            CenturyAndPivot(century, pivot);
            // Years inside the window are printed with two digits and others in full. With the
            // defaults 1975 gives "75" and 2050 gives "2050", because "50" would be read back as
            // 1950.
            int32_t first = century * 100 + pivot;
            VString year = (y >= first && y < first + 100) ? TwoDigits(y % 100) : Printf("%d", int(y));
            outText = JoinInOrder(TwoDigits(d), TwoDigits(m), year, inSettings);
            break;
        }
        case 7:
        case 15: outText = JoinInOrder(TwoDigits(d), TwoDigits(m), Printf("%d", int(y)), inSettings); break;
        case 1:
        case 2:
        case 3:
            // Formats 1 to 3 become the manager's formats 0 to 2. Without a manager the text stays
            // empty.
            if (const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr())
                mgr->FormatDate(inTime, f - 1, !inLocal, outText);
            break;
        case 5:
        case 6: {
            bool isLong = f == 5;
            // The pattern and the month name are looked up separately in the localization, March
            // under "Month3" or "MonthAbbreviated3", and the manager puts the two together. Only
            // the pattern has an English fallback here.
            VString pattern = LocalizedKey(isLong ? "DateFormatLong" : "DateFormatAbbreviated",
                                           isLong ? "MMMM d,y" : "MMM d,y");
            std::string key = std::string(isLong ? "Month" : "MonthAbbreviated") + std::to_string(m);
            VString monthName = LocalizedKey(key.c_str(), "");
            if (const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr())
                mgr->FormatDateTimeWithPattern(inTime, pattern, !inLocal, monthName, outText);
            break;
        }
        case 8:
            outText = Printf("%04d-%02d-%02dT%02d:%02d:%02d", int(y), int(m), int(d), int(h), int(mi), int(s));
            break;
        case 9: {
            // The fields are read again in UTC even when local time was asked for, because the
            // trailing Z states UTC. At two hours ahead of UTC, 01:00 local prints as 23:00 of the
            // day before.
            inTime.GetUTCTime(y, m, d, h, mi, s, ms);
            outText = Printf("%04d-%02d-%02dT%02d:%02d:%02dZ", int(y), int(m), int(d), int(h), int(mi), int(s));
            break;
        }
        case 10:
            outText.FromStdString(ovak::FormatRFC822(inTime));
            break;
        default: break;
    }
}

}  // namespace dt8z

void EvalDate(const VString& inText, datum* outDate)
{
    dt8z::EvalDateWith(inText, dt8z::CurrentDateSettings(), outDate);
}

bool EvalTime(const VString& inText, int32_t* outSeconds)
{
    datum isoDate{0, 0, 0};
    int32_t isoSeconds = 0;
    if (ReadISODateTime(inText, isoDate, isoSeconds)) {
        *outSeconds = isoSeconds;
        return true;
    }
    const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr();
    VString pmMarker = TimeWord(10);
    bool afternoon = (!pmMarker.IsEmpty() && inText.Find(pmMarker, 1, true) > 0) || inText.FindUniChar('p') > 0;
    // What a written hour of 12 will stand for: 0 when the text has an "a" in it, otherwise 12. So
    // "12:30 am" gives 1800 seconds, while "12:30" and "12:30 pm" give 45000.
    int64_t noon = (inText.FindUniChar('a') > 0 || inText.FindUniChar('A') > 0) ? 0 : 12;

    const UniChar* p = inText.GetCPointer();
    VIndex n = inText.GetLength();
    VIndex i = 0;
    int64_t parts[3] = {0, 0, 0};
    while (i < n && !IsDigitChar(mgr, p[i]))
        ++i;
    // A text with no digits is still a valid time: noon (43200) when it carries an afternoon
    // marker, otherwise 0.
    if (i >= n) {
        parts[0] = afternoon ? 12 : 0;
    } else {
        // Takes at most three runs as hours, minutes and seconds and leaves the rest at 0, so "7"
        // is seven hours, or 25200 seconds.
        for (int k = 0; k < 3 && i < n; ++k) {
            int64_t v = 0;
            while (i < n && IsDigitChar(mgr, p[i])) {
                // Saturate far above any value that fits, so long runs cannot wrap.
                if (v < 100000000000LL)
                    v = v * 10 + DigitValue(mgr, p[i]);
                ++i;
            }
            parts[k] = v;
            while (i < n && !IsDigitChar(mgr, p[i]))
                ++i;
        }
        // Hours already above 12 are not moved by the marker: "3:15 pm" becomes 15:15, or 54900
        // seconds, and "15:15 pm" gives the same.
        if (parts[0] == 12)
            parts[0] = noon;
        else if (parts[0] < 12 && afternoon)
            parts[0] += 12;
    }
    int64_t total = parts[0] * 3600 + parts[1] * 60 + parts[2];
    // Hours have no upper limit, so "100:00:00" is valid and gives 360000. Minutes or seconds of
    // 60 and more return false but still leave their total: "1:75" stores 8100. Only a total
    // beyond 32 bits is replaced by 0.
    bool fits = total <= INT32_MAX;
    *outSeconds = fits ? int32_t(total) : 0;
    return fits && parts[1] < 60 && parts[2] < 60;
}

void FormatVTime(const VTime& inTime, int inFormat, VString& outText, bool inLocal)
{
    dt8z::FormatVTimeWith(inTime, inFormat, outText, inLocal, dt8z::CurrentDateSettings());
}

void Format8ZDate(const datum& inDate, int32_t inSeconds, int inFormat, VString& outText)
{
    // A date without day or month is sent on as a default VTime, so that FormatVTimeWith decides
    // on the zeros or the blank text in one place.
    if (inDate.month == 0 || inDate.day == 0) {
        FormatVTime(VTime(), inFormat, outText, true);
        return;
    }
    VTime t;
    if (inSeconds != 0) {
        // A time within the day is set directly: 3661 gives 01:01:01. Anything else is added to
        // local midnight and may change the date, as 90000 does by giving 01:00 of the next day.
        if (inSeconds >= 1 && inSeconds <= 86399) {
            t.FromLocalTime(inDate.year, inDate.month, inDate.day, inSeconds / 3600, (inSeconds / 60) % 60,
                            inSeconds % 60);
        } else {
            t.FromLocalTime(inDate.year, inDate.month, inDate.day);
            t.AddSeconds(inSeconds);
        }
        FormatVTime(t, inFormat, outText, true);
        return;
    }
    int f = inFormat >= 100 ? inFormat - 100 : inFormat;
    // These formats print a time or zone, so the date must stand for local midnight; read as UTC
    // it would name another moment.
    if (f == 8 || f == 9 || f == 10) {
        t.FromLocalTime(inDate.year, inDate.month, inDate.day);
        FormatVTime(t, inFormat, outText, true);
        return;
    }
    // The remaining formats show only the date. Building and reading it in UTC keeps
    // daylight-saving gaps and zone offsets from changing the day.
    t.FromUTCTime(inDate.year, inDate.month, inDate.day);
    FormatVTime(t, inFormat, outText, false);
}

void FormatVDuration(const VDuration& inDuration, int inFormat, VString& outText)
{
    outText.Clear();
    int64_t ms = inDuration.ConvertToMilliseconds();
    bool blankIfNull = inFormat >= 100;
    int f = blankIfNull ? inFormat - 100 : inFormat;
    if (blankIfNull && ms == 0)
        return;
    if (f == 9 || f == 10 || f == 11) {
        if (ms == 0) {
            outText = VString("00:00:00");
            return;
        }
        VTime t;
        t.FromToday(ms);
        // Formats 9 to 11 are shown as a time of the current day through the manager's formats 0
        // to 2; without a manager the text stays empty.
        if (const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr())
            mgr->FormatTime(t, f - 9, outText);
        return;
    }
    bool negative = ms < 0;
    // The smallest 64-bit number has no positive counterpart, so it is replaced by the largest
    // value, one millisecond short. The sign is put back at the end.
    if (negative)
        ms = ms == INT64_MIN ? INT64_MAX : -ms;
    int32_t days, hours, minutes, seconds, millis;
    VDuration(ms).GetDuration(days, hours, minutes, seconds, millis);
    // Days are folded into the hours, so one day and two hours show as 26 hours in the formats
    // built on H. Formats 5 and 8 use the hour within the day instead and would show 2.
    long long H = (long long)days * 24 + hours;
    // A count of 0 or 1 takes the word at the given position, and from 2 on the word three places
    // later.
    auto unit = [](long long inCount, int inSingular) { return TimeWord(inCount >= 2 ? inSingular + 3 : inSingular); };
    switch (f) {
        case 2: outText = Printf("%02lld:%02d", H, minutes); break;
        case 3:
            outText = Cat({Printf("%lld", H), unit(H, 1), Printf("%d", minutes), unit(minutes, 2),
                           Printf("%d", seconds), unit(seconds, 3)});
            break;
        case 4: outText = Cat({Printf("%lld", H), unit(H, 1), Printf("%d", minutes), unit(minutes, 2)}); break;
        case 5: {
            // Twelve-hour clock: hour 0 shows as 12 with word 8, and hour 13 shows as 1 with word
            // 9.
            int hour12 = hours == 0 ? 12 : (hours > 12 ? hours - 12 : hours);
            outText = Cat({Printf("%d:%02d", hour12, minutes), TimeWord(hours >= 12 ? 9 : 8)});
            break;
        }
        case 6: outText = Printf("%lld:%02d", H * 60 + minutes, seconds); break;
        case 7: {
            long long total = H * 60 + minutes;
            outText = Cat({Printf("%lld", total), unit(total, 2), Printf("%d", seconds), unit(seconds, 3)});
            break;
        }
        case 8: outText = Printf("0000-00-00T%02d:%02d:%02d", hours, minutes, seconds); break;
        // Leading units that are zero are left out: 5 seconds give "5", 65 give "1:05" and 3605
        // give "1:00:05".
        case 12:
            if (H == 0 && minutes == 0)
                outText = Printf("%d", seconds);
            else if (H == 0)
                outText = Printf("%d:%02d", minutes, seconds);
            else
                outText = Printf("%lld:%02d:%02d", H, minutes, seconds);
            break;
        default: outText = Printf("%02lld:%02d:%02d", H, minutes, seconds); break;
    }
    if (negative)
        outText.Insert(UniChar('-'), 1);
}

void mystrdate(const datum& inDate, unsigned char* outPString, int inFormat)
{
    VString text;
    Format8ZDate(inDate, 0, inFormat, text);
    VStringToMacPString(text, outPString, 81);
}

void evaldate(const unsigned char* inPString, datum* outDate)
{
    VString text;
    // A text that cannot be converted is read as empty, which gives the null date.
    if (!MacStringToVString(inPString + 1, inPString[0], text))
        text.Clear();
    EvalDate(text, outDate);
}

void strtime(int32_t inSeconds, unsigned char* outPString, int inFormat)
{
    VString text;
    // Widened before multiplying, because more than 2147483 seconds would overflow 32 bits once
    // turned into milliseconds.
    FormatVDuration(VDuration(int64_t(inSeconds) * 1000), inFormat, text);
    VStringToMacPString(text, outPString, 81);
}

bool evaltime(const unsigned char* inPString, int32_t* outSeconds)
{
    VString text;
    // Empty text, which also stands in for a failed conversion, holds no digits, so EvalTime
    // stores 0 and returns true.
    if (!MacStringToVString(inPString + 1, inPString[0], text))
        text.Clear();
    return EvalTime(text, outSeconds);
}
