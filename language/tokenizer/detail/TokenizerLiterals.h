// Literals of the tokenizer and the renderer: the decimal separators of the
// dialect, reals read and written, and the English-US date and time forms.
// Reading and writing of localized dates, times and reals belongs to the
// value library's date and number texts; until they serve the tokenizer,
// the functions here stand in for them with the English-US forms.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

namespace ovak {
class VLegacyLanguage;
}

namespace tokz_detail {

ovak::UniChar IntlDecimalSeparator();
// "." with the English-US dialect, otherwise the international separator.
ovak::UniChar DialectDecimalSeparator(const ovak::VLegacyLanguage& inLanguage);
bool IsIntlDigit(ovak::UniChar inChar);
int IntlDigitValue(ovak::UniChar inChar);

// A real from its text with the given decimal separator; false when the
// text is no number.
bool EvalReal(const ovak::VString& inText, ovak::UniChar inSeparator, double* outValue);
// The shortest text that reads back as the same real.
void FormatReal(double inValue, ovak::UniChar inSeparator, ovak::VString& outText);

// Date and time texts in other dialects: day, month, year groups of digits,
// and hours, minutes, seconds groups.
bool EvalDate(const ovak::VString& inText, int16_t* outDay, int16_t* outMonth, int16_t* outYear);
int32_t EvalTimeEnglish(const ovak::VString& inText);

// ECMAScript names.
bool IsECMAIdStart(ovak::UniChar inChar);
bool IsECMAIdContinue(ovak::UniChar inChar);
bool IsECMAIdentifier(const ovak::VString& inName);

// A copy of the text with white space trimmed at both ends.
ovak::VString TrimWhiteSpace(const ovak::VString& inText);
// The text cut so that its UTF-8 form holds at most inMaxBytes bytes.
ovak::VString CutToBytes(const ovak::VString& inText, int inMaxBytes);

}  // namespace tokz_detail
