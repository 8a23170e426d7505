// Literals of the tokenizer and the renderer (see TokenizerLiterals.h).
#include "language/tokenizer/detail/TokenizerLiterals.h"


#include <unicode/uchar.h>

#include "language/definition/VLegacyLanguage.h"
#include "values/tokens/TokenFormat.h"
#include "platform/core/VIntlMgr.h"
#include "values/NumberFormat8Z.h"

using namespace ovak;

namespace tokz_detail {

// Falls back to "." when there is no international manager or its separator is empty; of a longer
// separator only the first UTF-16 unit counts.
UniChar IntlDecimalSeparator()
{
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    if (intl == nullptr)
        return u'.';
    VString separator = intl->GetDecimalSeparator();
    return separator.IsEmpty() ? UniChar(u'.') : separator[0];
}

UniChar DialectDecimalSeparator(const VLegacyLanguage& inLanguage)
{
    return inLanguage.IsEnglishUS() ? UniChar(u'.') : IntlDecimalSeparator();
}

// Without an international manager only ASCII 0 to 9 are digits; IntlDigitValue falls back to the
// same range, so the two agree.
bool IsIntlDigit(UniChar inChar)
{
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    return intl != nullptr ? intl->IsDigit(inChar) : (inChar >= u'0' && inChar <= u'9');
}

int IntlDigitValue(UniChar inChar)
{
    VIntlMgr* intl = VIntlMgr::GetDefaultMgr();
    if (intl != nullptr)
        return intl->GetDigitValue(inChar);
    return inChar >= u'0' && inChar <= u'9' ? inChar - u'0' : -1;
}

double ReadReal(const VString& inText, UniChar inSeparator)
{
    return ::EvalReal(inText, inSeparator);
}

void FormatReal(double inValue, bool inDot, VString& outText)
{
    strreel(nullptr, inValue, outText, inDot);   // the database plays no part in the text
}

namespace {
// Groups of digits separated by runs of other characters.
int ReadGroups(const VString& inText, int64_t* outGroups, int inMax)
{
    int count = 0;
    bool inGroup = false;
    for (VIndex i = 0; i < inText.GetLength(); ++i) {
        int digit = IntlDigitValue(inText[i]);
        if (digit >= 0) {
            if (!inGroup) {
                // A group beyond inMax ends the scan: with inMax 3, "1:2:3:4" yields 1, 2 and 3.
                if (count == inMax)
                    break;
                outGroups[count++] = 0;
                inGroup = true;
            }
            // Further digits are dropped once a group reaches 100000000000, which keeps this
            // product and the later multiplication by 3600 within 64 bits.
            if (outGroups[count - 1] < 100000000000LL)
                outGroups[count - 1] = outGroups[count - 1] * 10 + digit;
        } else {
            inGroup = false;
        }
    }
    return count;
}
}  // namespace

int32_t EvalTimeEnglish(const VString& inText)
{
    // Groups the text lacks stay 0, so "2:30" gives 2 * 3600 + 30 * 60 = 9000, and a text without
    // digits gives 0.
    int64_t groups[3] = {0, 0, 0};
    (void)ReadGroups(inText, groups, 3);
    if (groups[1] > 59 || groups[2] > 59)
        return 0;
    int64_t seconds = groups[0] * 3600 + groups[1] * 60 + groups[2];
    // 596523 hours are 2147482800 seconds and still fit; 596524 hours exceed INT32_MAX and give 0.
    return seconds > INT32_MAX ? 0 : int32_t(seconds);
}

bool IsECMAIdStart(UniChar inChar)
{
    if (inChar < 0x80)
        return (inChar >= u'a' && inChar <= u'z') || (inChar >= u'A' && inChar <= u'Z') || inChar == u'$' ||
               inChar == u'_';
    // Names are tested one UTF-16 unit at a time, so half of a surrogate pair is refused and a
    // character beyond U+FFFF cannot be part of a name.
    if (inChar >= 0xD800 && inChar <= 0xDFFF)
        return false;
    return u_hasBinaryProperty(UChar32(inChar), UCHAR_ID_START);
}

bool IsECMAIdContinue(UniChar inChar)
{
    if (inChar < 0x80)
        return IsECMAIdStart(inChar) || (inChar >= u'0' && inChar <= u'9');
    // The zero width non-joiner and joiner may continue a name but not start one.
    if (inChar == 0x200C || inChar == 0x200D)
        return true;
    if (inChar >= 0xD800 && inChar <= 0xDFFF)
        return false;
    return u_hasBinaryProperty(UChar32(inChar), UCHAR_ID_CONTINUE);
}

bool IsECMAIdentifier(const VString& inName)
{
    if (inName.IsEmpty() || !IsECMAIdStart(inName[0]))
        return false;
    for (VIndex i = 1; i < inName.GetLength(); ++i) {
        if (!IsECMAIdContinue(inName[i]))
            return false;
    }
    return true;
}

VString TrimWhiteSpace(const VString& inText)
{
    auto white = [](UniChar c) { return c == u' ' || c == u'\t' || c == 0x00A0 || c == u'\r' || c == u'\n'; };
    // The two bound a half-open range; for a text of white space only they meet, and the result is
    // empty.
    VIndex first = 0, last = inText.GetLength();
    while (first < last && white(inText[first]))
        ++first;
    while (last > first && white(inText[last - 1]))
        --last;
    return VString(inText.GetCPointer() + first, last - first);
}

VString CutToBytes(const VString& inText, int inMaxBytes)
{
    uchar buffer[256];
    // One byte is added for the length byte, so a limit of 31 uses 32 bytes of the buffer. Limits
    // above 255 act as 255, the most a length byte can state.
    size_t size = size_t(inMaxBytes < 255 ? inMaxBytes : 255) + 1;
    (void)VStringToTokenString(inText, buffer, size);
    VString cut;
    TokenStringToVString(buffer, cut);
    return cut;
}

}  // namespace tokz_detail
