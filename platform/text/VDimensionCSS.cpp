// CSS dimensions read from and written as text (see VDocProperty.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/VDocProperty.h"

namespace ovak {

namespace {

// Converts CSS dimensions between text and a value with a unit, and reduces a dimension to a whole
// number. One table pairs each unit's text with its code and the mask bit a caller must pass to
// accept it; the reader searches it by text, the writer by code. The unit auto is not in the
// table, so both handle it before the search.
struct UnitText {
    const char* fText;
    eCSSUnit fUnit;
    uint32_t fMask;
};

constexpr UnitText kUnits[] = {
    {"pt", kCSSUNIT_PT, VDimensionCSS::kUnitMask_Absolute},    {"pc", kCSSUNIT_PC, VDimensionCSS::kUnitMask_Absolute},
    {"in", kCSSUNIT_IN, VDimensionCSS::kUnitMask_Absolute},    {"cm", kCSSUNIT_CM, VDimensionCSS::kUnitMask_Absolute},
    {"mm", kCSSUNIT_MM, VDimensionCSS::kUnitMask_Absolute},    {"px", kCSSUNIT_PX, VDimensionCSS::kUnitMask_Pixels},
    {"%", kCSSUNIT_PERCENT, VDimensionCSS::kUnitMask_Percent}, {"em", kCSSUNIT_EM, VDimensionCSS::kUnitMask_Relative},
    {"ex", kCSSUNIT_EX, VDimensionCSS::kUnitMask_Relative},
};

std::string Lower(std::string inText)
{
    for (char& c : inText)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return inText;
}

}   // namespace

// Lowercases and trims the text, then splits it into number and unit: " 12.5 PT" becomes "12.5 pt"
// and sets 12.5 with kCSSUNIT_PT. Every failure returns before Set, so the dimension keeps its old
// value.
bool VDimensionCSS::FromStringCSS(const VString& inText, double inDPI, uint32_t inUnitMask, uint32_t inOptions)
{
    std::string text = Lower(inText.ToStdString());
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (text == "auto") {
        if ((inOptions & kOption_AllowAuto) == 0)
            return false;
        Set(0, kCSSUNIT_AUTO);
        return true;
    }
    // The number: digits with at most one point, an optional sign.
    size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    bool digits = false, point = false;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        digits = digits || text[end] != '.';
        ++end;
    }
    // A lone sign or point has no digits and fails, as does a number part of more than 64
    // characters.
    if (!digits || end > 64)
        return false;
    const double value = std::strtod(text.substr(0, end).c_str(), nullptr);
    // Blanks between number and unit are skipped. A bare "12" leaves an empty unit, which matches
    // no table entry and fails.
    const std::string unit = text.substr(
        text.find_first_not_of(" \t", end) == std::string::npos ? text.size() : text.find_first_not_of(" \t", end));
    (void)inDPI;
    for (const UnitText& known : kUnits)
        if (unit == known.fText) {
            if ((inUnitMask & known.fMask) == 0 || !std::isfinite(value))
                return false;
            Set(value, known.fUnit);
            return true;
        }
    return false;
}

VString VDimensionCSS::ToStringCSS(uint32_t inOptions) const
{
    if (fUnit == kCSSUNIT_AUTO)
        return VString("auto");
    for (const UnitText& known : kUnits)
        if (known.fUnit == fUnit) {
            char buffer[64];
            if ((inOptions & kOption_Integer) != 0)
                std::snprintf(buffer, sizeof(buffer), "%.0f%s", fValue, known.fText);
            else
                std::snprintf(buffer, sizeof(buffer), "%g%s", fValue, known.fText);
            return VString(buffer);
        }
    return VString();
}

// Lengths come out in twentieths of a point: 1 inch is 72 points and gives 1440. Units without a
// fixed length give hundredths of their value, so 50% gives 5000.
int32_t VDimensionCSS::GetIntegerAmount(double inDPI) const
{
    double points = 0;
    switch (fUnit) {
        case kCSSUNIT_PT:
            points = fValue;
            break;
        case kCSSUNIT_PC:
            points = fValue * 12;
            break;
        case kCSSUNIT_IN:
            points = fValue * 72;
            break;
        case kCSSUNIT_CM:
            points = fValue * 72 / 2.54;
            break;
        case kCSSUNIT_MM:
            points = fValue * 72 / 25.4;
            break;
        case kCSSUNIT_PX:
            points = fValue * 72 / (inDPI > 0 ? inDPI : 96);
            break;
        default:
            return int32_t(std::lround(std::fmax(std::fmin(fValue * 100, 2e9), -2e9)));
    }
    // Clamping to 2e9 either way before rounding keeps the result inside int32_t.
    return int32_t(std::lround(std::fmax(std::fmin(points * 20, 2e9), -2e9)));
}

}   // namespace ovak
