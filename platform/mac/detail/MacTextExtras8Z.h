// Two more conversions of legacy text: a string into an existing text
// handle under the name the unbounded callers use, and the code of the
// first character of a legacy byte string in a single- or double-byte script.
// Thread rule: re-entrant; the current converter is the application's.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

// As VStringTo8ZTextHandle into an existing handle, with the same
// 32000-byte limit: 0, or -3 for a null handle or a failed resize.
[[nodiscard]] int16_t VStringTo8ZTextHandleUnbounded(const ovak::VString& inString, char** ioHandle);

// The code of the first character: the first byte, unless a double-byte
// script is active and that byte starts a character of the script, then
// the bytes of the character read big-endian; 0 for no byte, or when the
// character does not convert to exactly one unit within the length.
uint16_t firstAsciiDoubleByteValue(const unsigned char* inBytes, int32_t inLength);
