// Dates and times of the language: the date record `datum` and its day
// numbers from 1 January 1904, date comparisons, the reading of dates and
// times from text and their numbered display formats. Calendar work goes
// through the toolbox time types; the date order, separators and system
// formats come from the current intl manager, the time words from string
// list 149 of the localization.
// Thread rule: re-entrant; DefaultCenturyAndPivotYear is one process-wide
// word read and written without a lock.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/ChampVar.h"
#include "values/Conversions.h"   // ConvertDateToDays

namespace ovak {
class VTime;
class VDuration;
}  // namespace ovak

// Century in the high 16 bits, pivot year (0-99) in the low 16 bits; a
// century of 0 means century 19 with pivot 30.
extern int32_t DefaultCenturyAndPivotYear;

// The date of a day number (truncated toward zero); before year 1 the null date.
void ConvertDaysToDate(double inDays, datum* outDate);
// The date inDays later (earlier when negative); a null date stays null.
void AddDaysToDate(const datum& inDate, double inDays, datum* outDate);

bool egald(const datum& inA, const datum& inB);
bool infd(const datum& inA, const datum& inB);         // a on or before b
bool supd(const datum& inA, const datum& inB);         // a on or after b
bool infstrictd(const datum& inA, const datum& inB);   // a before b
bool supstrictd(const datum& inA, const datum& inB);   // a after b
bool bonnedate(const datum& inDate);                   // all three fields non-zero
bool datevalide(const datum& inDate);                  // null, or a real calendar day up to year 22000

// The date of a text; the null date when the text is not a date.
void EvalDate(const ovak::VString& inText, datum* outDate);
// The seconds of a time text; true when valid (out of range gives 0 and false).
[[nodiscard]] bool EvalTime(const ovak::VString& inText, int32_t* outSeconds);

// A date, with a time of day when inSeconds is not 0, in a date format.
void Format8ZDate(const datum& inDate, int32_t inSeconds, int inFormat, ovak::VString& outText);
// The date of a toolbox time in a date format, read in local time or UTC.
void FormatVTime(const ovak::VTime& inTime, int inFormat, ovak::VString& outText, bool inLocal);
// A duration in a time format.
void FormatVDuration(const ovak::VDuration& inDuration, int inFormat, ovak::VString& outText);

// Pascal-string forms in the legacy encoding; outputs hold at most 80 bytes
// after their length byte (buffers of at least 81 bytes).
void mystrdate(const datum& inDate, unsigned char* outPString, int inFormat);
void evaldate(const unsigned char* inPString, datum* outDate);
void strtime(int32_t inSeconds, unsigned char* outPString, int inFormat);
[[nodiscard]] bool evaltime(const unsigned char* inPString, int32_t* outSeconds);

namespace dt8z {

// The date settings that parsing and the numeric formats read; normally
// those of the current intl manager.
struct DateSettings {
    int fOrder = 0;   // 0 MDY, 1 DMY, 2 YMD, 3 MYD, 4 DYM, 5 YDM
    ovak::VString fSeparator{"/"};
};
DateSettings CurrentDateSettings();

void EvalDateWith(const ovak::VString& inText, const DateSettings& inSettings, datum* outDate);
void FormatVTimeWith(const ovak::VTime& inTime, int inFormat, ovak::VString& outText, bool inLocal,
                     const DateSettings& inSettings);

}  // namespace dt8z
