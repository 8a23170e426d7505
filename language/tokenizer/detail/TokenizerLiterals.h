// Literals of the tokenizer and the renderer: the decimal separators of the
// dialect and the tokenizer's own English-US time form. Reals and the
// localized dates and times are read and written by the value library's
// date and number texts (values/DateTime8Z.h, values/NumberFormat8Z.h).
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

// Reals through the value library's number texts (EvalReal, strreel):
// read with the given decimal separator, written with "." when inDot and
// the international separator otherwise.
double ReadReal(const ovak::VString& inText, ovak::UniChar inSeparator);
void FormatReal(double inValue, bool inDot, ovak::VString& outText);

// The English-US time text: up to three groups of digits (hours, minutes,
// seconds); minutes or seconds above 59, or a sum out of range, give 0.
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
