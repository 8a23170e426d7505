// Dialect codes of the intl manager and their RFC 3066bis language codes:
// a table of primary dialects for bare languages, ICU's locale identifiers
// for codes with a region.
#include <unicode/uloc.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstring>

#include "platform/core/VIntlMgr.h"

namespace ovak {

namespace {

// Converts between numeric dialect codes, bare languages and language codes with a region. Bare
// languages are answered from kPrimaryDialects, so "fr" gives 1036; codes with a region, and
// dialects outside the table, go through ICU's locale identifiers and LCIDs. ICU spells locales
// with '_' and language tags with '-', so the conversions pass from one spelling to the other.
// Apart from one per-thread string, the functions keep no state between calls.
struct LanguageDialect {
    const char* fLanguage;
    int32_t fDialect;
};
// Primary languages and the dialect of their primary region. "nb" and "no"
// share Norwegian Bokmål; the first row of a dialect is its language.
constexpr LanguageDialect kPrimaryDialects[] = {
    {"ar", 1025}, {"zh", 2052}, {"cs", 1029}, {"da", 1030}, {"de", 1031}, {"el", 1032}, {"en", 1033},
    {"fi", 1035}, {"fr", 1036}, {"he", 1037}, {"hu", 1038}, {"is", 1039}, {"it", 1040}, {"ja", 1041},
    {"ko", 1042}, {"nl", 1043}, {"no", 1044}, {"nb", 1044}, {"pl", 1045}, {"pt", 1046}, {"ro", 1048},
    {"ru", 1049}, {"sv", 1053}, {"th", 1054}, {"tr", 1055}, {"es", 3082}, {"ca", 1027}, {"uk", 1058},
};

// A language identifier's first subtag, in lower case.
std::string LanguageOf(const std::string& inCode)
{
    std::string language = inCode.substr(0, inCode.find_first_of("-_"));
    for (char& c : language)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return language;
}

}   // namespace

int32_t VIntlMgr::GetPrimaryDialectOfLanguage(const std::string& inLanguage)
{
    // The region is dropped first, so "fr-CA" also gives 1036 here, the primary dialect, and not
    // 3084.
    const std::string language = LanguageOf(inLanguage);
    for (const LanguageDialect& d : kPrimaryDialects)
        if (language == d.fLanguage)
            return d.fDialect;
    return 0;
}

const char* VIntlMgr::GetLanguageOfPrimaryDialect(int32_t inDialect)
{
    // Rows are tried in order, so 1044 gives "no", whose row precedes "nb". The pointer is to a
    // literal of the table and stays valid.
    for (const LanguageDialect& d : kPrimaryDialects)
        if (d.fDialect == inDialect)
            return d.fLanguage;
    return nullptr;
}

void VIntlMgr::GetPrimaryDialects(std::vector<int32_t>& outDialects)
{
    // The 28 rows give 27 dialects, as the second 1044 is skipped.
    outDialects.clear();
    for (const LanguageDialect& d : kPrimaryDialects)
        if (std::find(outDialects.begin(), outDialects.end(), d.fDialect) == outDialects.end())
            outDialects.push_back(d.fDialect);
}

void VIntlMgr::GetAllDialects(std::vector<int32_t>& outDialects)
{
    GetPrimaryDialects(outDialects);
    const int32_t count = uloc_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        // ICU gives 0 for a locale without an LCID; a value above 0x7FFFFFFF would not fit an
        // int32_t.
        const uint32_t lcid = uloc_getLCID(uloc_getAvailable(i));
        if (lcid == 0 || lcid > 0x7FFFFFFF)
            continue;
        const int32_t dialect = int32_t(lcid);
        VString code;
        // The search comes first, so the code is built just for new dialects. Its text is thrown
        // away; only its existence counts.
        if (std::find(outDialects.begin(), outDialects.end(), dialect) == outDialects.end() &&
            GetRFC3066BisLanguageCodeWithDialectCode(dialect, code))
            outDialects.push_back(dialect);
    }
}

VString VIntlMgr::GetLanguageNameInDialect(int32_t inDialect, int32_t inDisplayDialect)
{
    VString name;
    const char* language = GetLanguageOfPrimaryDialect(inDialect);
    if (language == nullptr) {
        VString code;
        // 3084 is not in the table: it becomes "fr_CA", and LanguageOf cuts that to "fr".
        if (!GetRFC3066BisLanguageCodeWithDialectCode(inDialect, code, '_'))
            return name;
        // Static because language points into it after this block ends; per thread so that tasks
        // do not overwrite each other's text.
        static thread_local std::string sCode;
        sCode = LanguageOf(code.ToStdString());
        language = sCode.c_str();
    }
    const char* display = GetLanguageOfPrimaryDialect(inDisplayDialect);
    UChar units[128] = {0};
    UErrorCode status = U_ZERO_ERROR;
    // A display dialect outside the primary table gives the name in English.
    const int32_t length = uloc_getDisplayLanguage(language, display != nullptr ? display : "en", units,
                                                   int32_t(std::size(units)), &status);
    if (U_FAILURE(status) || length <= 0 || length > int32_t(std::size(units)))
        return name;
    name.FromUniString(reinterpret_cast<const UniChar*>(units), length);
    return name;
}

bool VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(const VString& inCode, int32_t& outDialect)
{
    const std::string code = inCode.ToStdString();
    if (code.empty() || code.size() > 64)
        return false;
    if (code.find_first_of("-_") == std::string::npos) {
        // outDialect is written only once a dialect has been found, so the caller's value survives
        // a refusal.
        int32_t dialect = GetPrimaryDialectOfLanguage(code);
        if (dialect == 0)
            return false;
        outDialect = dialect;
        return true;
    }
    char locale[ULOC_FULLNAME_CAPACITY] = {0};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    (void)uloc_forLanguageTag(code.c_str(), locale, sizeof locale, &parsed, &status);
    // Only a code read to its end names a dialect ("fr-CA", not "fr-CA!").
    if (U_FAILURE(status) || parsed != int32_t(code.size()) || locale[0] == 0)
        return false;
    const uint32_t lcid = uloc_getLCID(locale);
    if (lcid == 0 || lcid > 0x7FFFFFFF)
        return false;
    outDialect = int32_t(lcid);
    return true;
}

bool VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(int32_t inDialect, VString& outCode, UniChar inSeparator)
{
    outCode.Clear();
    if (inDialect <= 0)
        return false;
    char locale[ULOC_FULLNAME_CAPACITY] = {0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getLocaleForLCID(uint32_t(inDialect), locale, sizeof locale, &status);
    // The root locale names no language, so it counts as unknown; "und", the tag of an
    // undetermined language, is refused below for the same reason.
    if (U_FAILURE(status) || length <= 0 || std::strcmp(locale, "root") == 0)
        return false;
    char tag[ULOC_FULLNAME_CAPACITY] = {0};
    status = U_ZERO_ERROR;
    (void)uloc_toLanguageTag(locale, tag, sizeof tag, true, &status);
    if (U_FAILURE(status) || tag[0] == 0 || std::strcmp(tag, "und") == 0)
        return false;
    std::string text(tag);
    // ICU joins the parts with '-'. The separator is narrowed to one byte, so it must be an ASCII
    // character.
    for (char& c : text)
        if (c == '-')
            c = char(inSeparator);
    outCode = VString(text.c_str());
    return true;
}

}   // namespace ovak

namespace ovak {

bool VIntlMgr::IsRightToLeftDialect(int32_t inDialect)
{
    // Zero and negative codes name no dialect. The mask below drops the region: 1025 (1024 + 1)
    // and 2049 (2 * 1024 + 1) both give 0x01, Arabic, while 1036 gives 12 and falls to the
    // default.
    if (inDialect <= 0)
        return false;
    // The primary language is the low ten bits of the dialect code.
    switch (inDialect & 0x3FF) {
        case 0x01:   // Arabic
        case 0x0D:   // Hebrew
        case 0x20:   // Urdu
        case 0x29:   // Persian
        case 0x3D:   // Yiddish
        case 0x5A:   // Syriac
        case 0x63:   // Pashto
        case 0x65:   // Divehi
        case 0x80:   // Uyghur
        case 0x92:   // Central Kurdish
            return true;
        default:
            return false;
    }
}

}   // namespace ovak
