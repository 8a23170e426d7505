// Escaping text for XML: the markup characters of element content, and in
// attribute values also quotes and the white space a parser would fold.
// Thread rule: pure functions, any task.
#pragma once

#include <string>
#include <string_view>

namespace ovak {

// Appends inUTF8 to ioOut with "&", "<", ">" and carriage returns escaped,
// and with inAttribute also quotes, apostrophes, line feeds and tabs.
void AppendXMLEscaped(std::string_view inUTF8, std::string& ioOut, bool inAttribute);

}   // namespace ovak
