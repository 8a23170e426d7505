// The legacy 8-bit character set (Mac Roman) and the conversions that legacy
// code calls between its byte forms (Pascal strings, text handles) and
// toolbox strings. Mac Roman has no multi-byte characters, so every byte is
// one character and cuts never split one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/VString.h"

// True when the legacy character set has multi-byte characters; false for
// Mac Roman. Read by the text records and by _truncate.
extern bool scriptmanager;

// The most bytes a legacy text handle holds.
constexpr int32_t kMacTextMaxBytes = 32000;

// Legacy bytes to a toolbox string; false (string emptied) when the
// converter fails or the length is negative.
[[nodiscard]] bool MacStringToVString(const unsigned char* inBytes, int inLength, ovak::VString& outString);

// A new legacy text handle holding the string's bytes, cut at 32000 bytes.
// An empty string gives a null handle and 0; -3 when the handle cannot be
// allocated (output null).
[[nodiscard]] int16_t VStringTo8ZTextHandle(const ovak::VString& inString, char*** outHandle);
// The same into an existing handle, which ends with the converted size
// (0 for an empty string); -3 when it cannot be sized (left as it was).
[[nodiscard]] int16_t VStringTo8ZTextHandle(const ovak::VString& inString, char** ioHandle);
// The string's legacy bytes, whole (no 32000-byte cut); false when the
// converter fails.
[[nodiscard]] bool VStringToMacBytes(const ovak::VString& inString, std::string& outBytes);
// Units of UTF-16 text to a new legacy text handle (for the inline strings of
// the value cells), with the rules of the VString form.
[[nodiscard]] int16_t UniCharsTo8ZTextHandle(const ovak::UniChar* inUnits, int32_t inCount, char*** outHandle);

// A Pascal string in a buffer of inSize bytes: as many characters as fit in
// inSize - 1 bytes (at most 255). Nothing is written when inSize is 0.
// True when the whole string fitted.
bool VStringToMacPString(const ovak::VString& inString, unsigned char* outBuffer, unsigned long inSize);
bool UniCharsToMacPString(const ovak::UniChar* inUnits, int32_t inCount, unsigned char* outBuffer,
                          unsigned long inSize);

// Cuts a Pascal string to at most inLength bytes without splitting a
// character of the legacy set; a longer inLength leaves it as it is.
void _truncate(unsigned char* ioString, short inLength);
