// The typed value of an XML attribute's text (see VXMLValue.h).
#include "platform/core/VXMLValue.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "platform/core/VUUID.h"
#include "platform/core/VValues.h"

namespace ovak {

namespace {

bool IsBlank(char inChar) { return inChar == ' ' || inChar == '\t' || inChar == '\r' || inChar == '\n'; }

bool IsDigit(char inChar) { return inChar >= '0' && inChar <= '9'; }

// [-]digits
bool IsIntegerText(const std::string& inText)
{
    // An empty text or a lone "-" leaves i at the end and is refused; a leading "+" fails as a
    // non-digit.
    size_t i = inText.size() > 0 && inText[0] == '-' ? 1 : 0;
    if (i == inText.size())
        return false;
    for (; i < inText.size(); ++i)
        if (!IsDigit(inText[i]))
            return false;
    return true;
}

// [-]digits[.digits] or [-].digits, then an optional exponent e|E[+|-]digits.
bool IsRealText(const std::string& inText)
{
    size_t i = inText.size() > 0 && inText[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i < inText.size() && IsDigit(inText[i])) {
        ++i;
        ++digits;
    }
    if (i < inText.size() && inText[i] == '.') {
        ++i;
        while (i < inText.size() && IsDigit(inText[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on either side of the point count together, so "5." and ".5" pass while "." and "-."
    // do not.
    if (digits == 0)
        return false;
    if (i < inText.size() && (inText[i] == 'e' || inText[i] == 'E')) {
        ++i;
        if (i < inText.size() && (inText[i] == '+' || inText[i] == '-'))
            ++i;
        size_t exponent = 0;
        while (i < inText.size() && IsDigit(inText[i])) {
            ++i;
            ++exponent;
        }
        if (exponent == 0)
            return false;
    }
    return i == inText.size();
}

// Tries the kinds in a fixed order and returns a new object that the caller owns. Null means that
// no kind fits or that the allocation failed.
VValueSingle* ParseTrimmed(const std::string& inText)
{
    if (inText == "true" || inText == "false")
        return new (std::nothrow) VBoolean(inText == "true");
    if (IsIntegerText(inText)) {
        // strtoll sets errno on overflow but never clears it, so a stale value would reject a good
        // number. "9223372036854775808" overflows and goes on to become a VReal below.
        errno = 0;
        char* end = nullptr;
        const long long whole = std::strtoll(inText.c_str(), &end, 10);
        if (errno == 0 && *end == 0) {
            // The 32-bit kind is symmetric: its lowest value takes the 64-bit one.
            if (whole >= -2147483647LL && whole <= 2147483647LL)
                return new (std::nothrow) VLong(int32_t(whole));
            return new (std::nothrow) VLong8(int64_t(whole));
        }
    }
    if (inText == "INF" || inText == "-INF")
        return new (std::nothrow) VReal(inText[0] == '-' ? -std::numeric_limits<double>::infinity()
                                                         : std::numeric_limits<double>::infinity());
    if (inText == "NaN")
        return new (std::nothrow) VReal(std::numeric_limits<double>::quiet_NaN());
    // The check comes first because strtod alone would also take hexadecimal and other spellings
    // of infinity and NaN.
    if (IsRealText(inText)) {
        errno = 0;
        char* end = nullptr;
        const double real = std::strtod(inText.c_str(), &end);
        // "1e999" overflows to infinity and is refused here, so it ends up as text.
        if (*end == 0 && std::isfinite(real))
            return new (std::nothrow) VReal(real);
    }
    // A text of 32 decimal digits never gets this far: it is too big for strtoll, but already
    // taken as a real.
    if (inText.size() == 32 || inText.size() == 36 || inText.size() == 38) {
        VUUID uuid;
        if (uuid.FromHexString(std::string_view(inText)) && !uuid.IsNull())
            return new (std::nothrow) VUUID(uuid);
    }
    return nullptr;
}

}   // namespace

// The caller owns the result, which is null only when the final allocation fails too.
VValueSingle* ParseXMLValue(const VString& inText)
{
    const std::string text = inText.ToStdString();
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    if (VValueSingle* value = ParseTrimmed(text.substr(begin, end - begin)))
        return value;
    // The fallback keeps the untrimmed text: " 12 " gives the number 12, but " ab " keeps its
    // blanks, as does a text of blanks alone.
    return new (std::nothrow) VString(inText);
}

}   // namespace ovak
