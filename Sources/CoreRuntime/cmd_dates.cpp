// The date and time commands of the language: the current date, time and
// timestamp, values to dates and times, times as text, the fields and
// weekday of a date, date arithmetic by years, months and days, and the
// default century with its pivot year for two-digit years.
#include <cstdlib>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VTime.h"
#include "values/ChampVar.h"
#include "values/DateTime8Z.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

// The current moment. The host database of these processes is local, so
// the machine's clock serves with or without a parameter.
void do_GetTime(VTime& outTime) { VTime::Now(outTime); }

namespace {

// Lets do_totime send the four text kinds to the text parser before it asks whether a kind counts
// as numerical.
bool date_IsText(uint8_t inKind)
{
    return inKind == CV_Alpha || inKind == CV_Text || inKind == CV_StrVar || inKind == CV_StrUnicode;
}

void do_datejour(runtime8zLink* inLink)
{
    VTime now;
    do_GetTime(now);
    datum today{int16_t(now.GetLocalDay()), int16_t(now.GetLocalMonth()), int16_t(now.GetLocalYear())};
    returnDate(inLink, today);
}

void do_heure(runtime8zLink* inLink)
{
    VTime now;
    do_GetTime(now);
    // Seconds since local midnight: 13:05:09 gives 46800 + 300 + 9 = 47109.
    returnTime(inLink, now.GetLocalHour() * 3600 + now.GetLocalMinute() * 60 + now.GetLocalSecond());
}

void do_timestamp(runtime8zLink* inLink)
{
    VTime now;
    do_GetTime(now);
    VString text;
    now.GetJSONString(text);
    returnString(inLink, text);
}

// A date parameter passes through as it is and an undefined one gives the zero date. Other kinds
// are read as text and parsed; if that read fails, the command returns no value.
void do_evdate(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    datum date{};
    if (kind == CV_Date) {
        GetDateParam(inLink, 1, date);
    } else if (kind != CV_Undefined) {
        VString text;
        if (!GetStringParam(inLink, 1, text))
            return;
        EvalDate(text, &date);
        // Text that parses to an impossible date gives the zero date, not the fields as parsed.
        if (!datevalide(date))
            date = datum{};
    }
    returnDate(inLink, date);
}

void do_totime(runtime8zLink* inLink)
{
    const uint8_t kind = GetParamKind(inLink, 1);
    int32_t seconds = 0;
    if (kind == CV_Undefined) {
        seconds = 0;
    } else if (kind == CV_Time || (!date_IsText(kind) && IsNumericalKind(kind))) {
        // A time is taken as its seconds; a number is truncated to whole seconds, so 90.7 gives
        // 90.
        seconds = kind == CV_Time ? GetTimeParam(inLink, 1) : int32_t(detail::JSONTruncToInt32(GetRealParam(inLink, 1)));
    } else {
        VString text;
        if (!GetStringParam(inLink, 1, text))
            return;
        (void)EvalTime(text, &seconds);
    }
    returnTime(inLink, seconds);
}

void do2_timestring(runtime8zLink* inLink)
{
    VString text;
    // The seconds are widened to 64 bits before becoming milliseconds, since a 32-bit product
    // would overflow above 2147483 seconds.
    FormatVDuration(VDuration(int64_t(GetTimeParam(inLink, 1)) * 1000), 1, text);
    returnString(inLink, text);
}

// Serves four commands, told apart by command number. Day, month and year return their field
// directly, zero included; the weekday command falls through the switch.
void do_jma(runtime8zLink* inLink)
{
    datum date{};
    GetDateParam(inLink, 1, date);
    switch (inLink->GetCommandNumber()) {
        case kCmd_DayOfADate:
            returnLong(inLink, date.day);
            return;
        case kCmd_MonthOfADate:
            returnLong(inLink, date.month);
            return;
        case kCmd_YearOfADate:
            returnLong(inLink, date.year);
            return;
        default: break;
    }
    // The zero date has no weekday to compute, so it answers a fixed 2 before any VTime is built.
    if (date.day == 0 && date.month == 0 && date.year == 0) {
        returnLong(inLink, 2);
        return;
    }
    VTime noon;
    noon.FromUTCTime(date.year, date.month, date.day, 12);
    returnLong(inLink, noon.GetWeekDay() + 1);
}

// True when a date comes back unchanged from its day number. A day past the end of its month comes
// back as another date, or not at all, and so fails.
bool date_SurvivesDays(const datum& inDate)
{
    datum back{};
    ConvertDaysToDate(ConvertDateToDays(inDate), &back);
    return back.day == inDate.day && back.month == inDate.month && back.year == inDate.year;
}

// Adds years, months and days with the language's 16-bit date fields.
void date_AddToDate(const datum& inDate, int32_t inYears, int32_t inMonths, int32_t inDays, datum& outDate)
{
    int16_t day = inDate.day, month = inDate.month, year = inDate.year;
    year = int16_t(year + inYears);
    if (inMonths >= 0) {
        // Months are counted from zero here so that December does not spill over: month 11 plus 3
        // gives m = 13, hence one more year and month 2.
        const int32_t m = month + inMonths - 1;
        year = int16_t(year + m / 12);
        month = int16_t(m - 12 * (m / 12) + 1);
    } else {
        const int32_t magnitude = -inMonths;
        year = int16_t(year - magnitude / 12);
        month = int16_t(month - magnitude % 12);
        // Borrows a year when the subtraction passes January: month 2 minus 3 gives -1, which
        // becomes month 11 of the year before.
        if (month <= 0) {
            year = int16_t(year - 1);
            month = int16_t(month + 12);
        }
    }
    if (month == 0 || year == 0) {
        outDate = datum{};
        return;
    }
    datum date{day, month, year};
    if (date.day != 0) {
        // Steps back to the last day the month has, before days are added: 31 January 2023 plus
        // one month and one day goes to 28 February, then 1 March.
        while (date.day > 0 && !date_SurvivesDays(date))
            --date.day;
        if (date.day == 0)
            date.day = 1;
    } else {
        // Day zero counts as the day before the first: adding 5 days starts from day 1 with 4 left
        // and gives the 5th. With no days to add there is no real day, so the result is the zero
        // date.
        if (inDays == 0) {
            outDate = datum{};
            return;
        }
        date.day = 1;
        --inDays;
    }
    if (inDays != 0)
        ConvertDaysToDate(ConvertDateToDays(date) + inDays, &date);
    outDate = date;
}

void do_AddtoDate(runtime8zLink* inLink)
{
    datum date{};
    GetDateParam(inLink, 1, date);
    datum result{};
    // The zero date stays zero whatever is added, and the years, months and days are then not
    // read.
    if (date.day != 0 || date.month != 0 || date.year != 0)
        date_AddToDate(date, GetLongParam(inLink, 2), GetLongParam(inLink, 3), GetLongParam(inLink, 4), result);
    returnDate(inLink, result);
}

void do_SetCentury(runtime8zLink* inLink)
{
    int32_t century = GetLongParam(inLink, 1);
    if (century < 0)
        century = 0;
    // The century sits in the high 16 bits and the pivot year in the low 16, so without a second
    // parameter the current pivot is kept.
    int32_t pivot = DefaultCenturyAndPivotYear & 0xFFFF;
    int32_t given = 0;
    if (GetLongOptParam(inLink, 2, given)) {
        // Keeps the last two digits: 130 becomes 30, and a negative remainder becomes 0.
        pivot = given % 100;
        if (pivot < 0)
            pivot = 0;
    }
    // Century 19 with pivot 30 is stored as 19 * 65536 + 30 = 1245214. The shift is unsigned so
    // that a large century cannot overflow a signed value.
    DefaultCenturyAndPivotYear = int32_t(uint32_t(century & 0xFFFF) << 16 | uint32_t(pivot));
}

}  // namespace

namespace coreruntime {

void InstallCommands_dates()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_CurrentDate, &do_datejour}, {kCmd_TimeNow, &do_heure},       {kCmd_CurrentTimestamp, &do_timestamp},
        {kCmd_ValueToDate, &do_evdate},   {kCmd_ValueToTime, &do_totime},  {kCmd_TimeToText, &do2_timestring},
        {kCmd_DayOfADate, &do_jma},       {kCmd_MonthOfADate, &do_jma},    {kCmd_YearOfADate, &do_jma},
        {kCmd_WeekdayOfADate, &do_jma},   {kCmd_AddToDate, &do_AddtoDate}, {kCmd_SetCentury, &do_SetCentury},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
