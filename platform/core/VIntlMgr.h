// The intl manager: the locale of the process and its text rules through
// ICU (collation, case mapping, search that ignores case and accents). One
// manager is current per process; the first use builds it from LANG.
// Thread rule: a manager is immutable once created, so any task may call
// it; SetDefaultMgr may be called from any task (managers it replaces stay
// alive until the process ends, as callers may still be using them).
#pragma once

#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

struct UCollator;

namespace ovak {

class VTime;

class VIntlMgr : public VObject, public IRefCountable {
public:
    // A manager for an ICU locale name ("fr_FR", "de", "en_US"); an empty
    // or unknown name gives the root rules. Null when ICU cannot build a
    // collator. The caller owns the count.
    static VIntlMgr* Create(const char* inLocale);
    // The current manager of the process (never null once ICU works).
    static VIntlMgr* GetDefaultMgr();
    // Makes a manager current (retained); null is refused.
    static void SetDefaultMgr(VIntlMgr* inMgr);
    // The ICU locale name derived from a LANG value ("fr_FR.UTF-8" -> "fr_FR",
    // "C" and "POSIX" -> "en_US").
    static std::string LocaleFromLANG(const char* inLANG);

    // Dialect codes (1033 English US, 1036 French, 3084 French Canadian):
    // the dialect of a language's primary region ("fr" -> 1036), 0 when
    // the language has none; and the language of a primary dialect, null
    // for another code.
    static int32_t GetPrimaryDialectOfLanguage(const std::string& inLanguage);
    static const char* GetLanguageOfPrimaryDialect(int32_t inDialect);
    // Every primary dialect the manager knows (one per language), in the
    // order of its table.
    static void GetPrimaryDialects(std::vector<int32_t>& outDialects);
    // Every dialect the manager knows: the primary ones first, then each
    // further one that has an RFC 3066bis code, once.
    static void GetAllDialects(std::vector<int32_t>& outDialects);
    // The name of a dialect's language written in the language of another
    // dialect ("French" in 1033, "français" in 1036); empty for a dialect
    // that names no language.
    static VString GetLanguageNameInDialect(int32_t inDialect, int32_t inDisplayDialect);
    // An RFC 3066bis language code ("fr", "fr-CA", "en-GB") to its dialect
    // code; false (the dialect untouched) for a code that names no dialect.
    static bool GetDialectCodeWithRFC3066BisLanguageCode(const VString& inCode, int32_t& outDialect);
    // The RFC 3066bis code of a dialect, its parts joined by inSeparator;
    // false (the code cleared) for an unknown dialect.
    static bool GetRFC3066BisLanguageCodeWithDialectCode(int32_t inDialect, VString& outCode,
                                                         UniChar inSeparator = '-');
    // Whether the dialect's language is written from right to left
    // (Arabic, Hebrew, Persian, Urdu and the other scripts of that kind).
    static bool IsRightToLeftDialect(int32_t inDialect);

    ~VIntlMgr() override;

    const std::string& GetLocaleName() const { return fLocale; }

    // inDiacritical false: case and accents do not count (primary strength);
    // true: every difference counts, code units breaking ties.
    CompareResult CompareString(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB,
                                bool inDiacritical = false) const;
    CompareResult CompareString(const VString& inA, const VString& inB, bool inDiacritical = false) const;
    bool EqualString(const UniChar* inA, VIndex inLengthA, const UniChar* inB, VIndex inLengthB,
                     bool inDiacritical = false) const;
    bool EqualString(const VString& inA, const VString& inB, bool inDiacritical = false) const;
    // A binary key of the text: comparing two keys byte by byte (memcmp,
    // shorter first on a tie) orders them as CompareString does with the
    // same strength (VIntlMgrSortKeys.cpp). Used to sort many texts.
    void GetSortKey(const UniChar* inText, VIndex inLength, bool inDiacritical, std::string& outKey) const;

    // The 0-based index of the first match of the pattern at or after
    // inStart0 in the text, or -1; outMatchLength receives the matched
    // length (it may differ from the pattern's when case or accents are ignored).
    VIndex FindString(const UniChar* inText, VIndex inTextLength, VIndex inStart0, const UniChar* inPattern,
                      VIndex inPatternLength, bool inDiacritical, VIndex* outMatchLength = nullptr) const;

    // Case mapping with the locale's rules (the length may change: "ß" -> "SS").
    void ToUpperLowerCase(VString& ioText, bool inUpper) const;
    void ToUpperCase(VString& ioText) const { ToUpperLowerCase(ioText, true); }
    void ToLowerCase(VString& ioText) const { ToUpperLowerCase(ioText, false); }

    // Date, time and number settings of the locale, read from ICU's short
    // date pattern and number symbols (once per locale, VIntlMgrFormats.cpp).
    // Date order: 0 month-day-year, 1 day-month-year, 2 year-month-day,
    // 3 month-year-day, 4 day-year-month, 5 year-day-month.
    int GetDateOrder() const;
    VString GetDateSeparator() const;
    VString GetDecimalSeparator() const;
    VString GetThousandSeparator() const;
    VString GetCurrencySymbol() const;
    // The literal between the hours and the minutes of the short time.
    VString GetTimeSeparator() const;
    // The label of the morning (false) or afternoon (true) hours.
    VString GetDayPeriodLabel(bool inAfternoon) const;
    // The ICU patterns of the locale's date and time formats (style 0
    // short, 1 medium, 2 long).
    VString GetDatePattern(int inStyle) const;
    VString GetTimePattern(int inStyle) const;
    // Any Unicode decimal digit counts, not only ASCII ones.
    bool IsDigit(UniChar inChar) const;
    int GetDigitValue(UniChar inChar) const;   // -1 for a non-digit
    // The system's date (style 0 short, 1 medium, 2 long), read in UTC or in
    // local time; the system's time of day in local time.
    void FormatDate(const VTime& inTime, int inStyle, bool inUTC, VString& outText) const;
    void FormatTime(const VTime& inTime, int inStyle, VString& outText) const;
    // A date by an ICU pattern; a non-empty month name replaces the pattern's
    // month-name fields ("MMM", "MMMM").
    void FormatDateTimeWithPattern(const VTime& inTime, const VString& inPattern, bool inUTC,
                                   const VString& inMonthName, VString& outText) const;

private:
    VIntlMgr(std::string inLocale, UCollator* inPrimary, UCollator* inFull);

    std::string fLocale;
    UCollator* fPrimary;   // case and accents ignored
    UCollator* fFull;      // identical strength
};

}  // namespace ovak
