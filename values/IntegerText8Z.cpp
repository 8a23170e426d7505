// Integers as hexadecimal and decimal text, lenient integer reading, the
// NaN-ignoring real helpers and the trailing number of a name.
#include "values/IntegerText8Z.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/mac/MacRoman.h"

using ovak::VIndex;
using ovak::VString;

namespace {

// Fills the digits from last to first, since each step takes the low four bits and then shifts
// them out. 0x1A with 2 digits writes 'A' at index 1, then '1' at index 0. Bits above the asked
// width are dropped.
void it_Hex(uint32_t inValue, int inDigits, char* outText)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (outText == nullptr)
        return;
    for (int i = inDigits - 1; i >= 0; --i) {
        outText[i] = kDigits[inValue & 0xF];
        inValue >>= 4;
    }
    outText[inDigits] = 0;
}

}  // namespace

void CharToHex(uint8_t inValue, char* outText) { it_Hex(inValue, 2, outText); }
void ShortToHex(uint16_t inValue, char* outText) { it_Hex(inValue, 4, outText); }
void LongToHex(uint32_t inValue, char* outText) { it_Hex(inValue, 8, outText); }

void strint(int32_t inValue, unsigned char* outPString)
{
    if (outPString == nullptr)
        return;
    // Through 64 bits so that the smallest value has a magnitude.
    std::string text = std::to_string(int64_t(inValue));
    // The longest text, "-2147483648", has 11 characters, so with its length byte it fills 12
    // bytes.
    outPString[0] = static_cast<unsigned char>(text.size());
    std::memcpy(outPString + 1, text.data(), text.size());
}

void strlong8(const int64_t* inValue, unsigned char* outPString)
{
    if (inValue == nullptr) {
        if (outPString != nullptr)
            outPString[0] = 0;
        return;
    }
    // The high half is cut off, not clamped: 4294967297 (2^32 + 1) is written as "1", while -1
    // stays "-1".
    strint(static_cast<int32_t>(static_cast<uint32_t>(uint64_t(*inValue) & 0xFFFFFFFFu)), outPString);
}

int32_t evalint(const unsigned char* inPString)
{
    if (inPString == nullptr || inPString[0] == 0)
        return 0;
    VString text;
    if (!MacStringToVString(inPString + 1, inPString[0], text))
        return 0;
    // Unsigned, so that overflow wraps and the negation below is defined for every value:
    // "4294967297" reads as 1.
    uint32_t value = 0;
    bool negative = false;
    for (VIndex i = 0; i < text.GetLength(); ++i) {
        const ovak::UniChar c = text[i];
        // The place of a minus does not matter: "12-" gives -12, and "1-2-3" gives 123 because the
        // two signs cancel.
        if (c >= '0' && c <= '9')
            value = value * 10u + uint32_t(c - '0');
        else if (c == '-')
            negative = !negative;
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

int64_t evalllong(const unsigned char* inPString) { return int64_t(evalint(inPString)); }

bool bonreel(double inValue) { return std::isfinite(inValue); }
bool isundefreal(double inValue) { return std::isnan(inValue); }

double maxr(double inA, double inB)
{
    // When both are NaN this returns inB, so the result is NaN. The test must come first, because
    // a comparison with NaN is false and would pick inB even when inA is the number.
    if (std::isnan(inA))
        return inB;
    if (std::isnan(inB))
        return inA;
    return inA > inB ? inA : inB;
}

double minr(double inA, double inB)
{
    if (std::isnan(inA))
        return inB;
    if (std::isnan(inB))
        return inA;
    return inA < inB ? inA : inB;
}

int32_t ExtractLastNumericValueFromString(const VString& inText, VString& outText, int32_t* outDigits)
{
    // The whole text is the answer unless a non-zero number is found at the end.
    outText = inText;
    int32_t value = 0;
    int32_t digits = 0;
    // One less than the length of the text to keep: "Form12" ends with 3 and keeps 4 characters,
    // while "12" stays at -1 and keeps none.
    VIndex lastNonDigit = -1;
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        const ovak::UniChar c = inText[i];
        if (c >= '0' && c <= '9') {
            // Wraps like the 32-bit arithmetic it mirrors; a negative
            // result is reported as 0 below.
            value = static_cast<int32_t>(uint32_t(value) * 10u + uint32_t(c - '0'));
            ++digits;
        } else {
            lastNonDigit = i;
            if (value != 0)
                digits = 0;
            value = 0;
        }
    }
    if (outDigits != nullptr)
        *outDigits = digits;
    if (value == 0)
        return 0;
    outText = VString(inText.GetCPointer(), lastNonDigit + 1);
    return value < 0 ? 0 : value;
}
