// Reals as text and the number and text format languages. The number
// format engine fills a copy of the format section with the digits of the
// number text (fraction left to right, integer right to left), then turns
// the placeholders left over into nothing, stars or no-break spaces, and a
// row of "<" when the integer part does not fit.
#include "values/NumberFormat8Z.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/VIntlMgr.h"
#include "platform/core/VTime.h"
#include "platform/mac/MacRoman.h"
#include "values/DateTime8Z.h"

using ovak::UniChar;
using ovak::VIndex;
using ovak::VString;

namespace {

using Units = std::u16string;

bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }
// Accepts the typographic Unicode minus sign as well as the ASCII hyphen.
bool IsMinus(UniChar c) { return c == '-' || c == 0x2212; }
bool IsPlaceholder(UniChar c) { return c == uni_diese || c == uni_zeroforce || c == uni_star || c == uni_space; }

Units ToUnits(const VString& s) { return Units(reinterpret_cast<const char16_t*>(s.GetCPointer()), size_t(s.GetLength())); }
VString FromUnits(const Units& u) { return VString(reinterpret_cast<const UniChar*>(u.data()), VIndex(u.size())); }

// Never returns an empty text, so callers may take its first character unchecked.
VString SettingsDecimal()
{
    const ovak::VIntlMgr* mgr = ovak::VIntlMgr::GetDefaultMgr();
    VString sep = mgr != nullptr ? mgr->GetDecimalSeparator() : VString(".");
    return sep.IsEmpty() ? VString(".") : sep;
}

// The format decimal point: fixed from the settings at first use.
UniChar FormatDecimalPoint()
{
    static const UniChar sPoint = SettingsDecimal()[0];
    return sPoint;
}

// The C library's decimal point in the current C locale.
char CDecimalPoint()
{
    const lconv* lc = std::localeconv();
    return lc != nullptr && lc->decimal_point != nullptr && lc->decimal_point[0] != 0 ? lc->decimal_point[0] : '.';
}

// Printf output with the C library's decimal point given back as ".".
std::string CPrintf(const char* inFormat, int inPrecision, double inValue)
{
    // Large enough for the largest double in plain notation, which has 309 integer digits;
    // snprintf would cut anything longer.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, inFormat, inPrecision, inValue);
    if (n < 0)
        return std::string();
    std::string s(buf);
    char point = CDecimalPoint();
    if (point != '.')
        for (char& c : s)
            if (c == point)
                c = '.';
    return s;
}

// Reals truncated to 32 bits; out of range (and NaN) is clamped.
int32_t TruncToLong(double inValue)
{
    if (std::isnan(inValue))
        return 0;
    // The limits are tested before the cast, since converting an out-of-range double to int32_t is
    // undefined. Infinities end at the limits too.
    double t = std::trunc(inValue);
    if (t <= -2147483648.0)
        return INT32_MIN;
    if (t >= 2147483647.0)
        return INT32_MAX;
    return int32_t(t);
}

// Negative values appear in two's complement: -1 gives FFFFFFFF. The pretty form pads to eight
// digits, so 10 gives 0x0000000A instead of A.
std::string HexLong(int32_t inValue, bool inPretty)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, inPretty ? "0x%08X" : "%X", unsigned(uint32_t(inValue)));
    return buf;
}

// The xsd:double form: INF, -INF, NaN, else the shortest text that reads back.
std::string RealToXML(double inValue)
{
    if (std::isnan(inValue))
        return "NaN";
    if (std::isinf(inValue))
        return inValue < 0 ? "-INF" : "INF";
    std::string s;
    // 0.1 already reads back at 15 digits, while the sum of 0.1 and 0.2 needs 17 and gives
    // 0.30000000000000004. Seventeen digits are enough for any double.
    for (int precision = 15; precision <= 17; ++precision) {
        s = CPrintf("%.*G", precision, inValue);
        if (std::strtod(s.c_str(), nullptr) == inValue || CDecimalPoint() != '.')
            break;
    }
    return s;
}

// The caller guarantees a non-empty format whose first character is uni_special; the characters
// after it choose the form.
VString SpecialFormat(const Units& inFormat, double inReal)
{
    if (inFormat.size() == 1)
        return VString();
    // Tested before the hexadecimal form, which would otherwise catch this format by its second
    // character "x".
    if (inFormat.compare(0, 4, u"&xml") == 0)
        return VString(RealToXML(inReal).c_str());
    UniChar second = inFormat[1];
    if (second == '$') {
        // Each character after the "$" asks for one digit of minimum width, up to 32: four of them
        // turn 255 into $00FF. Longer numbers are not cut.
        size_t width = std::min<size_t>(inFormat.size() - 2, 32);
        std::string hex = HexLong(TruncToLong(inReal), false);
        if (hex.size() < width)
            hex.insert(0, width - hex.size(), '0');
        return VString(("$" + hex).c_str());
    }
    if (second == 'x' || second == 'X')
        return VString(HexLong(TruncToLong(inReal), true).c_str());
    if (second == '/' && inFormat.size() >= 3 && IsDigit(inFormat[2])) {
        VString out;
        // Widened before the multiplication, as a 32-bit value times 1000 can exceed 32 bits.
        FormatVDuration(ovak::VDuration(int64_t(TruncToLong(inReal)) * 1000), inFormat[2] - '0', out);
        return out;
    }
    // The digits give the number of significant figures: 5 turns 12345.678 into 1.2346e+04.
    // Missing or zero means 3, more than 18 is held at 18, and the loop bound keeps n from
    // overflowing.
    int n = 0;
    for (size_t i = 1; i < inFormat.size() && IsDigit(inFormat[i]) && n < 1000; ++i)
        n = n * 10 + (inFormat[i] - '0');
    if (n < 1)
        n = 3;
    return VString(CPrintf("%.*e", std::min(n, 18) - 1, inReal).c_str());
}

// Turns the span [inFirst, inLast] of the integer part into fill characters
// (or removes it for "#"), after passing over the non-digits that follow the
// last placeholder; a minus passed over stays next to the digits.
void IntegerCleanup(Units& ioResult, size_t& ioEnd, UniChar inPlaceholder, bool inSections)
{
    // ioEnd is the position just past the integer part; a placeholder found only beyond it belongs
    // to the fraction and is left alone.
    size_t first = ioResult.find(char16_t(inPlaceholder));
    if (first == Units::npos || first >= ioEnd)
        return;
    size_t last = ioResult.find_last_of(char16_t(inPlaceholder), ioEnd - 1);
    size_t end = last;   // last position of the span
    bool minus = false;
    // Takes in separators left without digits before them: 123 in "#,###" arrives as "#,123", and
    // the comma goes together with the "#".
    for (size_t i = last + 1; i < ioEnd && !IsDigit(ioResult[i]); ++i) {
        end = i;
        if (ioResult[i] == '-')
            minus = true;
    }
    // With sections the number's sign has already been removed, so a minus found here is fixed
    // text of the format.
    minus = minus && !inSections;
    if (inPlaceholder == uni_diese) {
        ioResult.erase(first, end - first + 1);
        // The caller's end of the integer part must follow each erasure and insertion, as later
        // steps still use it.
        ioEnd -= end - first + 1;
        if (minus) {
            ioResult.insert(first, 1, u'-');
            ++ioEnd;
        }
        return;
    }
    char16_t fill = inPlaceholder == uni_star ? u'*' : char16_t(uni_nbsp);
    // Separators inside the span are covered as well: "***,*12" becomes "*****12".
    for (size_t i = first; i <= end; ++i)
        ioResult[i] = fill;
    if (minus)
        ioResult[end] = u'-';
}

// Takes the number as text with the settings' decimal separator. It picks the format section,
// fills the fraction and then the integer part, checks for overflow, and only then cleans up
// unused placeholders. A leftover uni_zeroforce has no cleanup and stays in the text.
void ApplyNumberFormat(Units& ioNumber, Units inFormat)
{
    bool sections = false;
    size_t p1 = inFormat.find(uni_section);
    if (p1 != Units::npos) {
        sections = true;
        size_t p2 = p1 + 1 < inFormat.size() ? inFormat.find(uni_section, p1 + 1) : Units::npos;
        if (p2 != Units::npos) {
            // The third section is used as literal text, without filling, and only when the number
            // text is exactly "0".
            if (ioNumber == u"0") {
                ioNumber = inFormat.substr(p2 + 1);
                return;
            }
            inFormat.resize(p2);
        }
        size_t minus = ioNumber.find(u'-');
        if (minus != Units::npos) {
            // With sections the sign is expressed by the choice of section, so the minus is
            // dropped and the negative section must show one itself if wanted.
            ioNumber.erase(minus, 1);
            inFormat = inFormat.substr(p1 + 1);
        } else {
            inFormat.resize(p1);
        }
    }

    Units sep = ToUnits(SettingsDecimal());
    // Without sections a minus stays in intDigits and takes a placeholder like a digit: -12 in
    // "##" needs three places and ends as "<<".
    Units intDigits = ioNumber, fracDigits;
    size_t at = ioNumber.find(sep);
    if (at != Units::npos) {
        intDigits = ioNumber.substr(0, at);
        fracDigits = ioNumber.substr(at + sep.size());
    }

    Units result = inFormat;
    size_t u = result.find(char16_t(FormatDecimalPoint()));
    bool hasPoint = u != Units::npos;
    size_t intEnd = hasPoint ? u : result.size();

    // Fraction fill.
    bool fractionZero = true;
    if (hasPoint) {
        std::vector<std::pair<size_t, char16_t>> placed;
        size_t next = 0;
        // Digits beyond the last placeholder are dropped, not rounded: with a point as separator,
        // 1.239 in "#.##" gives 1.23.
        for (size_t i = u + 1; i < result.size() && next < fracDigits.size(); ++i) {
            if (!IsPlaceholder(result[i]))
                continue;
            // The placeholder is remembered so that it can be put back if all the digits placed
            // turn out to be zero.
            placed.emplace_back(i, result[i]);
            char16_t c = fracDigits[next++];
            result[i] = c;
            if (IsDigit(c) && c != '0')
                fractionZero = false;
        }
        // An all-zero fraction counts as unfilled, so the cleanup can treat it like a missing one:
        // 5.0 in "#.##" ends as "5".
        if (fractionZero)
            for (const auto& [pos, placeholder] : placed)
                result[pos] = placeholder;
    }

    // Integer fill, from the right.
    size_t taken = 0;
    bool anyPlaceholder = false;
    bool nonZeroPlaced = false;
    size_t zeroPos = Units::npos;
    bool zeroSkipped = false;
    for (size_t i = intEnd; i-- > 0 && taken < intDigits.size();) {
        if (!IsPlaceholder(result[i]))
            continue;
        anyPlaceholder = true;
        char16_t c = intDigits[intDigits.size() - 1 - taken++];
        // The first zero met from the right is held back until a nonzero digit appears further
        // left. In "##", 10 gets its zero back after the 1 is placed, while a lone 0 leaves the
        // placeholder for the cleanup.
        if (c == '0' && !nonZeroPlaced && !zeroSkipped) {
            zeroSkipped = true;
            zeroPos = i;
            continue;
        }
        if (IsDigit(c) && c != '0')
            nonZeroPlaced = true;
        result[i] = c;
    }
    if (!anyPlaceholder)
        for (size_t i = 0; i < intEnd && !anyPlaceholder; ++i)
            anyPlaceholder = IsPlaceholder(result[i]);
    if (zeroPos != Units::npos && nonZeroPlaced)
        result[zeroPos] = u'0';
    // Some digits were placed but others found no room. A format without integer placeholders
    // takes none and so keeps its fixed text.
    if (anyPlaceholder && taken > 0 && taken < intDigits.size()) {
        ioNumber.assign(result.size(), u'<');
        return;
    }

    // Fraction cleanup.
    if (hasPoint) {
        // The fraction is cleaned before the integer part, because erasing there would shift the
        // text and make u wrong.
        size_t firstStar = result.find(u'*', u + 1);
        if (firstStar != Units::npos) {
            size_t lastStar = result.find_last_of(u'*');
            for (size_t i = firstStar; i <= lastStar; ++i)
                result[i] = u'*';
        }
        size_t firstSpace = result.find(u'^', u + 1);
        if (firstSpace != Units::npos) {
            // For a zero fraction the blanks start right after the point, covering fixed
            // characters before the first "^" too.
            if (fractionZero)
                firstSpace = u + 1;
            size_t lastSpace = result.find_last_of(u'^');
            for (size_t i = firstSpace; i <= lastSpace; ++i)
                result[i] = char16_t(uni_nbsp);
        }
        size_t firstHash = result.find(u'#', u + 1);
        if (firstHash != Units::npos) {
            size_t lastHash = result.find_last_of(u'#');
            // If nothing remains of a fraction that began with "#", the decimal point is erased
            // with it.
            size_t from = (firstHash == u + 1 && fractionZero) ? u : firstHash;
            result.erase(from, lastHash - from + 1);
        }
    }

    // Integer cleanup.
    IntegerCleanup(result, intEnd, uni_star, sections);
    IntegerCleanup(result, intEnd, uni_space, sections);
    // Noted now because the next call erases these placeholders; a failed find gives npos, which
    // is never below intEnd.
    bool hadHash = result.find(u'#') < intEnd;
    IntegerCleanup(result, intEnd, uni_diese, sections);
    if (!hadHash && !sections && !result.empty() && result[0] == '-') {
        // Brings the sign up to the first digit: -123 in "*,***" arrives as "-,123" and becomes
        // "-123".
        size_t i = 1;
        while (i < intEnd && !IsDigit(result[i]))
            ++i;
        result.erase(1, i - 1);
    }
    ioNumber = result;
}

}  // namespace

// Reads leniently: text before the number is skipped and stray characters between digits are
// ignored, so "1 234.5" gives 1234.5 with a point as separator. It builds the value twice, as an
// integer with a decimal scale and as clean text for strtod, and chooses at the end. A separator
// of 0 means the one in the settings.
double EvalReal(const VString& inText, UniChar inSeparator)
{
    UniChar sep = inSeparator != 0 ? inSeparator : SettingsDecimal()[0];
    const UniChar* p = inText.GetCPointer();
    const VIndex n = inText.GetLength();
    VIndex i = 0;
    bool negative = false;
    auto digitAt = [&](VIndex k) { return k < n && IsDigit(p[k]); };

    if (n > 0 && !IsDigit(p[0])) {
        while (i < n) {
            UniChar c = p[i];
            if (c == '+') { ++i; break; }
            if (IsMinus(c)) { negative = true; ++i; break; }
            // A separator starts a number only when a digit follows, so punctuation in leading
            // text is passed over.
            if (IsDigit(c) || (c == sep && digitAt(i + 1)))
                break;
            ++i;
        }
    }

    std::string collected = negative ? "-" : "";
    int64_t acc = 0;
    int significant = 0, intDigits = 0, fracDigits = 0, pendingZeros = 0;
    bool overflow = false, anyDigit = false;
    auto addCollected = [&](char c) {
        // Digits past this length no longer reach strtod's text.
        if (collected.size() < 199)
            collected += c;
    };
    enum { kInteger, kFraction, kExponent, kDone } state = kInteger;
    auto startsExponent = [&](VIndex k) {
        return (p[k] == 'e' || p[k] == 'E') && k + 1 < n && (p[k + 1] == '+' || IsMinus(p[k + 1]) || IsDigit(p[k + 1]));
    };
    while (i < n && state == kInteger) {
        UniChar c = p[i];
        if (IsDigit(c)) {
            anyDigit = true;
            addCollected(char(c));
            if (acc != 0 || c != '0') {
                // Fifteen decimal digits always fit exactly in a double; beyond that the integer
                // path is given up and strtod decides.
                if (significant < 15) {
                    acc = acc * 10 + (c - '0');
                    ++significant;
                    ++intDigits;
                } else {
                    overflow = true;
                }
            }
            ++i;
        } else if (c == sep && digitAt(i + 1)) {
            // strtod expects the C locale's point, whatever separator the input used.
            addCollected(CDecimalPoint());
            state = kFraction;
            ++i;
        } else if (IsMinus(c)) {
            // A minus after the integer digits ends the number: "12-5" reads as 12.
            state = kDone;
        } else if (startsExponent(i)) {
            state = kExponent;
            ++i;
        } else {
            ++i;
        }
    }
    while (i < n && state == kFraction) {
        UniChar c = p[i];
        if (IsDigit(c)) {
            anyDigit = true;
            addCollected(char(c));
            if (c == '0') {
                // Zeros only count once a nonzero digit follows, so 1.500 uses one fraction digit,
                // while 1.05 gives acc 105 with two.
                ++pendingZeros;
            } else if (acc == 0 && significant == 0) {
                // Zeros before the first significant digit are positions only.
                fracDigits += pendingZeros + 1;
                pendingZeros = 0;
                acc = c - '0';
                significant = 1;
            } else if (significant + pendingZeros + 1 <= 15) {
                for (int z = 0; z < pendingZeros; ++z)
                    acc *= 10;
                acc = acc * 10 + (c - '0');
                significant += pendingZeros + 1;
                fracDigits += pendingZeros + 1;
                pendingZeros = 0;
            } else {
                overflow = true;
                pendingZeros = 0;
            }
            ++i;
        } else if (startsExponent(i)) {
            state = kExponent;
            ++i;
        } else {
            ++i;
        }
    }
    int64_t exponent = 0;
    if (state == kExponent) {
        addCollected('E');
        bool expNegative = false;
        if (i < n && (p[i] == '+' || IsMinus(p[i]))) {
            expNegative = IsMinus(p[i]);
            addCollected(expNegative ? '-' : '+');
            ++i;
        }
        for (; i < n; ++i) {
            if (!IsDigit(p[i]))
                continue;
            addCollected(char(p[i]));
            // Stops growing far beyond the range of a double, so a long exponent cannot overflow.
            if (exponent < 100000)
                exponent = exponent * 10 + (p[i] - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (!anyDigit)
        return 0;
    int64_t scale = exponent - fracDigits;
    // Both factors are exact here, so the product is rounded at most once: 1.2e3 gives 12 with
    // scale 2, hence 1200. A negative scale goes to strtod, because negative powers of ten are not
    // exact in binary.
    if (!overflow && scale >= 0 && scale + intDigits <= 15) {
        double v = double(acc) * std::pow(10.0, double(scale));
        return negative ? -v : v;
    }
    return std::strtod(collected.c_str(), nullptr);
}

// Reads a Pascal string, whose first byte is the length. A text that cannot be converted counts as
// empty and gives 0.
void evalreel(const unsigned char* inPString, double* outReal, bool inDot)
{
    VString text;
    if (!MacStringToVString(inPString + 1, inPString[0], text))
        text.Clear();
    *outReal = EvalReal(text, inDot ? UniChar('.') : UniChar(0));
}

// NaN gives an empty text. Whole numbers in 32-bit range are written exactly, other values below 1
// in plain notation down to 1e-16, and the rest with thirteen significant digits and possibly an
// exponent.
void strreel(const ovak::V8ZDatabase*, double inValue, VString& outText, bool inDot)
{
    outText.Clear();
    if (std::isnan(inValue))
        return;
    if (std::isinf(inValue)) {
        outText = VString(inValue < 0 ? "-INF" : "INF");
        return;
    }
    // The range is tested first, as the cast is undefined outside it. Negative zero also passes
    // and is written as 0.
    if (inValue > -2147483649.0 && inValue < 2147483648.0 && inValue == double(int32_t(inValue))) {
        outText.FromLong(int32_t(inValue));
        return;
    }
    VString sep = inDot ? VString(".") : SettingsDecimal();
    double a = std::fabs(inValue);
    if (a >= 1e-16 && a < 1) {
        // Scales the value to an integer of about thirteen digits: for 0.00123, h is 2 and p is
        // 15, giving 1230000000000. Two zeros are put back in front and the trailing ones removed,
        // leaving 00123 after the separator.
        int h = int(std::fabs(std::log10(a)));
        int p = h + 13;
        std::string m = CPrintf("%.*f", 0, std::floor(std::pow(10.0, p) * a + 0.5));
        // More than p digits means rounding reached 1: 0.99999999999999 scales to a 14-digit
        // number with p at 13.
        if (int(m.size()) > p) {
            outText = VString(inValue < 0 ? "-1" : "1");
            return;
        }
        std::string zeros(size_t(p) - m.size(), '0');
        while (!m.empty() && m.back() == '0')
            m.pop_back();
        outText = VString(inValue < 0 ? "-0" : "0");
        outText += sep;
        outText += VString((zeros + m).c_str());
        return;
    }
    // Thirteen significant digits as printf's "%.13g" gives them (to_chars
    // writes the same digits, always with a "." for the point).
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, inValue, std::chars_format::general, 13);
    UniChar units[80];
    VIndex n = 0;
    for (const char* c = digits; c < written.ptr; ++c) {
        if (*c != '.') {
            units[n++] = UniChar(uint8_t(*c));
            continue;
        }
        const UniChar* point = sep.GetCPointer();
        // The separator may be longer than one character; the limit keeps 24 units free for the
        // remaining digits and the exponent.
        for (VIndex k = 0; k < sep.GetLength() && n < VIndex(sizeof units / sizeof units[0]) - 24; ++k)
            units[n++] = point[k];
    }
    outText.FromUniString(units, n);
}

void strreel2(const double* inValue, unsigned char* outPString, bool inDot)
{
    VString text;
    strreel(nullptr, *inValue, text, inDot);
    VStringToMacPString(text, outPString, 81);
}

void TransUsing(VDBLanguageContext* inContext, VString& ioNumber, const VString& inFormat, const double* inReal)
{
    Units format = ToUnits(inFormat);
    // A lone control character counts as no format, and the number then stays unchanged.
    if (format.size() == 1 && format[0] < 32)
        format.clear();
    // Named formats live in the host database's formats and filters list.
    if (!format.empty() && format[0] == '|')
        format = ToUnits(nf_ResolveNamedFormat(inContext, inFormat));
    if (!format.empty() && format[0] == uni_special) {
        // The real is preferred when given, since the text may already have been rounded.
        double r = inReal != nullptr ? *inReal : EvalReal(ioNumber);
        ioNumber = SpecialFormat(format, r);
        return;
    }
    Units number = ToUnits(ioNumber);
    if (number.empty())
        return;
    size_t e = number.find(u'e');
    if (e != Units::npos) {
        // Digits with an exponent cannot be spread over placeholders. A negative exponent is
        // formatted as 0, and any other leaves the number text as it is.
        if (e + 1 < number.size() && number[e + 1] == '-' && !format.empty())
            number = u"0";
        else
            format.clear();
    }
    if (format.empty())
        return;
    ApplyNumberFormat(number, format);
    ioNumber = FromUnits(number);
}

void TransUsing(VString& ioNumber, const VString& inFormat, const double* inReal)
{
    TransUsing(nullptr, ioNumber, inFormat, inReal);
}

// The result overwrites ioNumber with a limit of 256, so the buffer must have room for a full
// Pascal string, not just for the number passed in.
void transusing(unsigned char* ioNumber, const unsigned char* inFormat)
{
    VString number, format;
    if (!MacStringToVString(ioNumber + 1, ioNumber[0], number))
        number.Clear();
    if (!MacStringToVString(inFormat + 1, inFormat[0], format))
        format.Clear();
    TransUsing(number, format, nullptr);
    VStringToMacPString(number, ioNumber, 256);
}

void TextTransUsing(VString& ioText, const VString& inFormat)
{
    if (ioText.IsEmpty() || inFormat.IsEmpty())
        return;
    Units text = ToUnits(ioText);
    Units result = ToUnits(inFormat);
    size_t taken = 0;
    // Fills from the right: "1234" in "##-##" gives "12-34". Characters left over at the front of
    // the text are dropped.
    for (size_t i = result.size(); i-- > 0 && taken < text.size();) {
        if (IsPlaceholder(result[i]))
            result[i] = text[text.size() - 1 - taken++];
    }
    size_t first = result.find(u'#');
    if (first != Units::npos) {
        size_t last = result.find_last_of(u'#');
        // Everything from the first to the last unused "#" goes, including fixed characters
        // between them: "123" in "##-##" gives "1-23". Other unused placeholders stay.
        result.erase(first, last - first + 1);
    }
    ioText = FromUnits(result);
}

// Brings a record to kind 4 with no legacy code, then fits it to the value's kind. A record
// already in that form skips the conversion, so repeated calls are harmless; false leaves the
// record unchanged.
bool updateFormat(DisplayFormatRecord8Z* ioRecord, uint8_t inValueKind)
{
    if (ioRecord->fRecordKind == 1) {
        uint8_t code = ioRecord->fLegacyCode;
        if (code >= 32)
            return false;
        if (code <= 8) {
            ioRecord->fFormat = code;
            ioRecord->fValueKind = 4;
        } else if (code <= 15) {
            // Codes 9 to 15 become formats 1 to 7, except that 14 gives 8 instead of 6.
            ioRecord->fFormat = code == 14 ? 8 : uint8_t(code - 8);
            ioRecord->fValueKind = 11;
        } else {
            // Codes 16 to 31 become formats 0 to 15.
            ioRecord->fFormat = uint8_t(code - 16);
            ioRecord->fValueKind = 3;
        }
        ioRecord->fRecordKind = 4;
        ioRecord->fLegacyCode = 0;
        ioRecord->fBlankIfNull = 0;
    } else if (ioRecord->fRecordKind != 4 || ioRecord->fLegacyCode != 0) {
        return false;
    }
    if ((inValueKind == 3 || inValueKind == 4 || inValueKind == 11) && inValueKind != ioRecord->fValueKind) {
        // Format 6 of kind 4 becomes 8 under kind 11, in line with the exception made for code 14
        // above.
        if (inValueKind == 11 && ioRecord->fValueKind == 4 && ioRecord->fFormat == 6)
            ioRecord->fFormat = 8;
        ioRecord->fValueKind = inValueKind;
    }
    return true;
}
