// The legacy 8-bit character set and ANSI (Windows-1252), byte for byte:
// both are single-byte sets, so the output is never longer than the input.
// A character the target set lacks becomes its substitution character.
// Thread rule: re-entrant; the legacy set is the current converter's.
#pragma once

#include <cstdint>

// inLength bytes of legacy text at inSource into ANSI at outTarget (room for
// inLength bytes); the output length.
int32_t fmMacToAnsi(const unsigned char* inSource, unsigned char* outTarget, int32_t inLength);
// The same from ANSI into the legacy set.
int32_t fmAnsiToMac(const unsigned char* inSource, unsigned char* outTarget, int32_t inLength);
