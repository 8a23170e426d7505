// The date, time and number settings of an intl manager through ICU: the
// date order and separator are read from the locale's short date pattern,
// the separators from its number symbols, and the system formats are ICU's
// date formats of the locale. Settings are computed once per locale name
// and kept for the life of the process (managers are immutable).
#include "platform/core/VIntlMgr.h"

#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/unum.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/VTime.h"

namespace ovak {

namespace {

// Reads a locale's date, time and number conventions from ICU and formats dates and times.
// SettingsFor is the way to the conventions: on the first request for a locale ComputeSettings
// opens ICU formats, the Read functions pick the order, separators and labels out of them, and the
// result stays in a process-wide map behind a mutex. The Format methods use no such cache: each
// call picks the zone with ZoneOf, opens an ICU format and hands it to FormatWith, which writes
// the text and closes the format.
struct IntlSettings {
    // These defaults are what a caller gets when ICU fails or gives an unusable answer, as the
    // readers below write a field only on success.
    int fDateOrder = 0;
    VString fDateSeparator{"/"};
    VString fDecimal{"."};
    VString fThousand{","};
    VString fCurrency{"$"};
    VString fTimeSeparator{":"};
    VString fAM{"AM"};
    VString fPM{"PM"};
    VString fDatePatterns[3];   // short, medium, long
    VString fTimePatterns[3];
};

// Milliseconds from 0001-01-01 (the toolbox origin) to 1970-01-01 (ICU's).
constexpr int64_t kUnixEpochStamp = 62135596800000LL;

// A stamp of 62135683200000 is one day past ICU's origin and gives 86400000, as a UDate counts
// milliseconds in a double.
UDate ToUDate(const VTime& inTime) { return UDate(double(inTime.GetStamp() - kUnixEpochStamp)); }

VString FromUChars(const UChar* inUnits, int32_t inCount)
{
    return VString(reinterpret_cast<const UniChar*>(inUnits), VIndex(inCount));
}

// The order of the day, month and year fields of a date pattern, and the
// literal text between the first two fields.
void ReadDatePattern(const std::u16string& inPattern, IntlSettings& ioSettings)
{
    int posD = -1, posM = -1, posY = -1;
    bool quoted = false;
    for (size_t i = 0; i < inPattern.size(); ++i) {
        char16_t c = inPattern[i];
        if (c == u'\'') {
            // A doubled quote, ICU's way to write an apostrophe, flips the flag twice and leaves
            // it as it was. Letters inside quotes are literal text and no fields.
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'd' && posD < 0)
            posD = int(i);
        else if ((c == u'M' || c == u'L') && posM < 0)
            posM = int(i);
        else if (c == u'y' && posY < 0)
            posY = int(i);
    }
    // Without all three fields there is no order to tell, so the default order and separator both
    // stay.
    if (posD < 0 || posM < 0 || posY < 0)
        return;
    if (posM < posD && posD < posY)
        ioSettings.fDateOrder = 0;
    else if (posD < posM && posM < posY)
        ioSettings.fDateOrder = 1;
    else if (posY < posM && posM < posD)
        ioSettings.fDateOrder = 2;
    else if (posM < posY && posY < posD)
        ioSettings.fDateOrder = 3;
    else if (posD < posY && posY < posM)
        ioSettings.fDateOrder = 4;
    else
        ioSettings.fDateOrder = 5;
    // The separator: the characters after the first field's letters up to
    // the next field letter.
    size_t i = size_t(std::min(posD, std::min(posM, posY)));
    // For "dd/MM/y" the positions are 0, 3 and 6, which is order 1; the scan skips "dd", collects
    // "/" and stops at 'M'. For "y. M. d." the order is 2 and the separator is ". " with its
    // space.
    char16_t letter = inPattern[i];
    while (i < inPattern.size() && inPattern[i] == letter)
        ++i;
    std::u16string sep;
    while (i < inPattern.size()) {
        char16_t c = inPattern[i];
        if (c == u'd' || c == u'M' || c == u'L' || c == u'y')
            break;
        if (c != u'\'')
            sep += c;
        ++i;
    }
    if (!sep.empty())
        ioSettings.fDateSeparator = VString(sep.c_str());
}

// The pattern of an ICU date or time format (empty when it cannot be had).
VString PatternOf(UDateFormatStyle inTime, UDateFormatStyle inDate, const std::string& inLocale)
{
    VString pattern;
    UErrorCode err = U_ZERO_ERROR;
    UDateFormat* df = udat_open(inTime, inDate, inLocale.c_str(), nullptr, 0, nullptr, 0, &err);
    if (U_SUCCESS(err) && df != nullptr) {
        UChar buf[128];
        UErrorCode e2 = U_ZERO_ERROR;
        const int32_t n = udat_toPattern(df, false, buf, 128, &e2);
        if (U_SUCCESS(e2) && n > 0 && n < 128)
            pattern = FromUChars(buf, n);
    }
    if (df != nullptr)
        udat_close(df);
    return pattern;
}

// The literal text after the hour field of a time pattern.
void ReadTimeSeparator(const VString& inPattern, IntlSettings& ioSettings)
{
    const std::u16string pattern(reinterpret_cast<const char16_t*>(inPattern.GetCPointer()),
                                 size_t(inPattern.GetLength()));
    size_t i = pattern.find_first_of(u"HhKk");
    if (i == std::u16string::npos)
        return;
    const char16_t letter = pattern[i];
    while (i < pattern.size() && pattern[i] == letter)
        ++i;
    std::u16string sep;
    // Quotes are dropped and their content is kept: "HH 'h' mm" gives " h " with both spaces,
    // "HH:mm" gives ":".
    for (; i < pattern.size() && pattern[i] != u'm'; ++i)
        if (pattern[i] != u'\'')
            sep += pattern[i];
    if (!sep.empty())
        ioSettings.fTimeSeparator = VString(sep.c_str());
}

void ReadDayPeriods(const std::string& inLocale, IntlSettings& ioSettings)
{
    UErrorCode err = U_ZERO_ERROR;
    UDateFormat* df = udat_open(UDAT_SHORT, UDAT_NONE, inLocale.c_str(), nullptr, 0, nullptr, 0, &err);
    if (!U_SUCCESS(err) || df == nullptr)
        return;
    UChar buf[32];
    // Index 0 is the morning label and 1 the afternoon one. Each is judged by itself, so a failure
    // leaves just that label at its default.
    for (int32_t index = 0; index < 2; ++index) {
        UErrorCode e2 = U_ZERO_ERROR;
        const int32_t n = udat_getSymbols(df, UDAT_AM_PMS, index, buf, 32, &e2);
        if (U_SUCCESS(e2) && n > 0 && n < 32)
            (index == 0 ? ioSettings.fAM : ioSettings.fPM) = FromUChars(buf, n);
    }
    udat_close(df);
}

IntlSettings ComputeSettings(const std::string& inLocale)
{
    IntlSettings s;
    const UDateFormatStyle styles[3] = {UDAT_SHORT, UDAT_MEDIUM, UDAT_LONG};
    for (int i = 0; i < 3; ++i) {
        s.fDatePatterns[i] = PatternOf(UDAT_NONE, styles[i], inLocale);
        s.fTimePatterns[i] = PatternOf(styles[i], UDAT_NONE, inLocale);
    }
    ReadTimeSeparator(s.fTimePatterns[0], s);
    ReadDayPeriods(inLocale, s);
    UErrorCode err = U_ZERO_ERROR;
    UDateFormat* df = udat_open(UDAT_NONE, UDAT_SHORT, inLocale.c_str(), nullptr, 0, nullptr, 0, &err);
    if (U_SUCCESS(err) && df != nullptr) {
        UChar buf[128];
        UErrorCode e2 = U_ZERO_ERROR;
        int32_t n = udat_toPattern(df, false, buf, 128, &e2);
        if (U_SUCCESS(e2) && n > 0 && n < 128)
            ReadDatePattern(std::u16string(buf, size_t(n)), s);
    }
    if (df != nullptr)
        udat_close(df);
    // ICU functions do nothing when the status they get is already a failure, so err starts afresh
    // here, and e2 before each further symbol below; otherwise one failed symbol would cost the
    // ones after it.
    err = U_ZERO_ERROR;
    UNumberFormat* nf = unum_open(UNUM_DECIMAL, nullptr, 0, inLocale.c_str(), nullptr, &err);
    if (U_SUCCESS(err) && nf != nullptr) {
        UChar buf[16];
        UErrorCode e2 = U_ZERO_ERROR;
        int32_t n = unum_getSymbol(nf, UNUM_DECIMAL_SEPARATOR_SYMBOL, buf, 16, &e2);
        if (U_SUCCESS(e2) && n > 0 && n < 16)
            s.fDecimal = FromUChars(buf, n);
        e2 = U_ZERO_ERROR;
        n = unum_getSymbol(nf, UNUM_GROUPING_SEPARATOR_SYMBOL, buf, 16, &e2);
        if (U_SUCCESS(e2) && n > 0 && n < 16)
            s.fThousand = FromUChars(buf, n);
        e2 = U_ZERO_ERROR;
        n = unum_getSymbol(nf, UNUM_CURRENCY_SYMBOL, buf, 16, &e2);
        if (U_SUCCESS(e2) && n > 0 && n < 16)
            s.fCurrency = FromUChars(buf, n);
    }
    if (nf != nullptr)
        unum_close(nf);
    return s;
}

const IntlSettings& SettingsFor(const std::string& inLocale)
{
    static std::mutex sMutex;
    static auto* sCache = new std::map<std::string, IntlSettings>();
    // Held while the settings are computed, so two tasks asking for the same new locale do not
    // both compute them; tasks that want another locale wait as well.
    std::lock_guard<std::mutex> lock(sMutex);
    auto it = sCache->find(inLocale);
    if (it == sCache->end())
        it = sCache->emplace(inLocale, ComputeSettings(inLocale)).first;
    return it->second;   // map nodes never move
}

// The zone of a format: UTC, or the process's TZ when set (ICU keeps its
// default zone from its first use, while the toolbox reads TZ at each call).
std::u16string ZoneOf(bool inUTC)
{
    if (inUTC)
        return u"UTC";
    const char* tz = std::getenv("TZ");
    std::u16string zone;
    if (tz != nullptr) {
        // TZ may start with ':' (":Europe/Paris"), which is not part of the zone's name for ICU.
        if (*tz == ':')
            ++tz;
        for (; *tz != 0; ++tz)
            zone += char16_t(uint8_t(*tz));
    }
    // An empty result, as from a TZ that is unset or empty, makes the callers pass null, on which
    // ICU uses its default zone.
    return zone;
}

UDateFormatStyle StyleOf(int inStyle)
{
    return inStyle <= 0 ? UDAT_SHORT : (inStyle == 1 ? UDAT_MEDIUM : UDAT_LONG);
}

void FormatWith(UDateFormat* inFormat, const VTime& inTime, VString& outText)
{
    // Takes over the format and closes it at the end. The text is cleared first, so a null format,
    // an ICU failure or a result of 256 units or more leaves it empty.
    outText.Clear();
    if (inFormat == nullptr)
        return;
    UChar buf[256];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = udat_format(inFormat, ToUDate(inTime), buf, 256, nullptr, &err);
    if (U_SUCCESS(err) && n > 0 && n < 256)
        outText = FromUChars(buf, n);
    udat_close(inFormat);
}

}  // namespace

// Each of these getters looks its locale up again and takes the cache's lock, so a tight loop does
// better to ask once and keep the answer.
int VIntlMgr::GetDateOrder() const { return SettingsFor(fLocale).fDateOrder; }
VString VIntlMgr::GetDateSeparator() const { return SettingsFor(fLocale).fDateSeparator; }
VString VIntlMgr::GetDecimalSeparator() const { return SettingsFor(fLocale).fDecimal; }
VString VIntlMgr::GetThousandSeparator() const { return SettingsFor(fLocale).fThousand; }
VString VIntlMgr::GetCurrencySymbol() const { return SettingsFor(fLocale).fCurrency; }
VString VIntlMgr::GetTimeSeparator() const { return SettingsFor(fLocale).fTimeSeparator; }
VString VIntlMgr::GetDayPeriodLabel(bool inAfternoon) const
{
    return inAfternoon ? SettingsFor(fLocale).fPM : SettingsFor(fLocale).fAM;
}
VString VIntlMgr::GetDatePattern(int inStyle) const
{
    // Same folding of styles as in StyleOf, so the index stays within the three entries: -1 reads
    // entry 0 and 7 reads entry 2.
    return SettingsFor(fLocale).fDatePatterns[inStyle <= 0 ? 0 : (inStyle == 1 ? 1 : 2)];
}
VString VIntlMgr::GetTimePattern(int inStyle) const
{
    return SettingsFor(fLocale).fTimePatterns[inStyle <= 0 ? 0 : (inStyle == 1 ? 1 : 2)];
}

// Works on one UTF-16 unit, so a digit outside the Basic Multilingual Plane, stored as two units,
// is not recognised.
bool VIntlMgr::IsDigit(UniChar inChar) const { return u_isdigit(UChar32(inChar)) != 0; }

int VIntlMgr::GetDigitValue(UniChar inChar) const
{
    return u_isdigit(UChar32(inChar)) ? int(u_charDigitValue(UChar32(inChar))) : -1;
}

void VIntlMgr::FormatDate(const VTime& inTime, int inStyle, bool inUTC, VString& outText) const
{
    UErrorCode err = U_ZERO_ERROR;
    std::u16string zone = ZoneOf(inUTC);
    UDateFormat* df = udat_open(UDAT_NONE, StyleOf(inStyle), fLocale.c_str(), zone.empty() ? nullptr : zone.c_str(),
                                int32_t(zone.size()), nullptr, 0, &err);
    FormatWith(U_SUCCESS(err) ? df : nullptr, inTime, outText);
}

void VIntlMgr::FormatTime(const VTime& inTime, int inStyle, VString& outText) const
{
    UErrorCode err = U_ZERO_ERROR;
    std::u16string zone = ZoneOf(false);
    UDateFormat* df = udat_open(StyleOf(inStyle), UDAT_NONE, fLocale.c_str(), zone.empty() ? nullptr : zone.c_str(),
                                int32_t(zone.size()), nullptr, 0, &err);
    FormatWith(U_SUCCESS(err) ? df : nullptr, inTime, outText);
}

void VIntlMgr::FormatDateTimeWithPattern(const VTime& inTime, const VString& inPattern, bool inUTC,
                                         const VString& inMonthName, VString& outText) const
{
    // A given month name goes into the pattern as quoted literal text.
    std::u16string pattern;
    const UniChar* p = inPattern.GetCPointer();
    VIndex n = inPattern.GetLength();
    bool quoted = false;
    for (VIndex i = 0; i < n; ++i) {
        char16_t c = char16_t(p[i]);
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'M' && !inMonthName.IsEmpty()) {
            VIndex run = 0;
            while (i + run < n && p[i + run] == u'M')
                ++run;
            // One or two M's are the month as a number and stay. In "dd/MM" the second M is looked
            // at again with a run of 1, so it cannot reach 3 either.
            if (run >= 3) {
                pattern += u'\'';
                for (VIndex k = 0; k < inMonthName.GetLength(); ++k) {
                    char16_t m = char16_t(inMonthName[k]);
                    // An apostrophe in the name is doubled, or it would end the quoted text early.
                    if (m == u'\'')
                        pattern += u'\'';
                    pattern += m;
                }
                pattern += u'\'';
                // The loop's own ++i adds the last step: in "d MMMM y" the run of 4 starts at 2,
                // so i becomes 5 and then 6, the space. With the name "mai" the pattern ends as "d
                // 'mai' y".
                i += run - 1;
                continue;
            }
        }
        pattern += c;
    }
    UErrorCode err = U_ZERO_ERROR;
    std::u16string zone = ZoneOf(inUTC);
    // UDAT_PATTERN for both styles makes ICU use the given pattern; the locale still supplies the
    // weekday names and the month names that were not replaced.
    UDateFormat* df = udat_open(UDAT_PATTERN, UDAT_PATTERN, fLocale.c_str(), zone.empty() ? nullptr : zone.c_str(),
                                int32_t(zone.size()), pattern.c_str(), int32_t(pattern.size()), &err);
    FormatWith(U_SUCCESS(err) ? df : nullptr, inTime, outText);
}

}  // namespace ovak
