// The two 8-bit text conversions between Mac OS Roman and Windows-1252
// that plug-ins are given: one byte for one byte, except the Mac ellipsis,
// which becomes three full stops on the Windows side.
#pragma once

#include <cstdint>

// Converts inLength bytes of Mac OS Roman text into Windows-1252 at
// outDestination, which may be inSource itself; answers the new length.
// Each ellipsis makes the text two bytes longer: the destination needs room
// for them. A length of 0 or less is answered unchanged.
int16_t fmMacToAnsi(const char* inSource, char* outDestination, int16_t inLength);
// Converts inLength bytes of Windows-1252 text into Mac OS Roman at
// outDestination (inSource itself allowed); answers the length, 0 for a
// length of 0 or less.
int16_t fmAnsiToMac(const char* inSource, char* outDestination, int16_t inLength);
