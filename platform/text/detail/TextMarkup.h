// The XML escapes that the text layer's markup readers and writers share
// (span text, the document's XHTML): entities decoded in texts and
// attribute values, and texts written escaped.
// Thread rule: no state.
#pragma once

#include <string>

#include "platform/core/VString.h"

namespace ovak::text_detail {

// Decodes the entities of a text; an '&' that starts no known entity stands
// for itself.
std::u16string UnescapeXML(const std::u16string& inText);
// Appends the text escaped for XML; in a text (not an attribute) a '\r' is
// written as a line break element.
void AppendEscapedXML(VString& ioOut, const std::u16string& inText, bool inAttribute);
std::u16string ToU16(const VString& inText);
VString FromU16(const std::u16string& inText);

}   // namespace ovak::text_detail
