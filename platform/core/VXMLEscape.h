// Escaping text for XML: the markup characters of element content, in quoted
// texts also the quotes, and in attribute values also the white space a
// parser would fold. The one table of references every XML and HTML writer
// of the product uses, whatever its character type.
// Thread rule: pure functions, any task.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovak {

// Where a text is written. kText: "&", "<", ">" and carriage returns;
// kDoubleQuoted: also double quotes (a text between double quotes, which
// keeps its apostrophes); kQuotedText: also apostrophes; kAttribute: also
// line feeds and tabs, which a parser would turn into spaces; kHTMLTagged:
// what the web pages' tag language writes of a value, every quote (the
// apostrophe as "&#39;", which HTML 4 knows), "%" and "=" so that no value
// can open a tag of that language or an attribute, carriage returns as
// they are.
enum class EXMLEscaping { kText, kDoubleQuoted, kQuotedText, kAttribute, kHTMLTagged };

// The reference written for inChar in that place, or nullptr when the
// character is written as it is.
const char* vXMLReference(uint32_t inChar, EXMLEscaping inPlace);

// True for the characters XML 1.0 documents may hold: tab, line feed,
// carriage return and everything from U+0020 but U+FFFE and U+FFFF. Takes
// UTF-16 units as well: a surrogate half stands for an allowed character.
constexpr bool vIsXMLChar(uint32_t inChar)
{
    return inChar >= 0x20 ? inChar != 0xFFFE && inChar != 0xFFFF : inChar == '\t' || inChar == '\n' || inChar == '\r';
}

// Appends inUTF8 to ioOut escaped for its place.
void AppendXMLEscaped(std::string_view inUTF8, std::string& ioOut, EXMLEscaping inPlace);
// kAttribute with inAttribute, kText without.
void AppendXMLEscaped(std::string_view inUTF8, std::string& ioOut, bool inAttribute);

}   // namespace ovak
