// The typed value of an XML attribute's text: settings, messages and form
// properties store numbers, booleans and identifiers as attribute texts, and
// read them back as the value the text writes.
// Thread rule: no state; any task may call it.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

class VValueSingle;

// A new value owned by the caller: with the blanks around it left out, a
// text "true" or "false" is a VBoolean; a decimal integer a VLong from
// -2147483647 to 2147483647 and a VLong8 beyond (up to the 64-bit range);
// a decimal number with a fraction or an exponent, "INF", "-INF" or "NaN"
// a VReal (a finite text beyond the range of a double stays a text); an
// identifier of 32 hexadecimal digits, grouped 8-4-4-4-12 or not, grouped
// ones also in braces, a VUUID. Any other text is a VString of the text as
// it was given, blanks included. Null only when memory runs out.
VValueSingle* ParseXMLValue(const VString& inText);

}   // namespace ovak
