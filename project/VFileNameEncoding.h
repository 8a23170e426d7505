// Names of methods, forms and objects as file names: the characters that a
// file name may not hold (or that other systems refuse) are escaped as %XX,
// and so is a name made only of dots, so that no name can climb out of its
// folder. The escaping is reversible.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

// '\' '/' ':' '*' '?' '"' '<' '>' '|' '%', control characters, and the dots
// of "." and ".." are written as '%' and two upper-case hexadecimal digits.
VString EncodeReservedFileCharacters(const VString& inName);
// The inverse; a '%' not followed by two hexadecimal digits stays as it is.
VString DecodeReservedFileCharacters(const VString& inFileName);

}  // namespace ovak
