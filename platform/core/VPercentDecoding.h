// Percent-decoding of URL texts ("%41" -> "A"), shared by the start-up
// address rules and the language's file-URL paths. A decoded NUL is always
// refused: it would cut a path or a login short where the bytes are used.
#pragma once

#include <string>

#include "platform/core/VHexDigits.h"

namespace ovak {

// Decodes every "%hh" of inText into outText. With inStrict, a "%" not
// followed by two hexadecimal digits makes the text invalid; otherwise such
// a "%" is kept as it stands. False when the text is invalid, and when an
// escape would give a NUL (which would cut a path or name short).
[[nodiscard]] bool vPercentDecode(const std::string& inText, std::string& outText, bool inStrict);

}   // namespace ovak
