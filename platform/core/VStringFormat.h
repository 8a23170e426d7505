// printf-style formatting into toolbox strings. Besides the conversions of
// the C library (d, i, u, x, X, c, s, f, g, e with their flags, width and
// precision), "%S" takes a pointer to a VString (null writes nothing) and
// "%%" writes one "%".
// Thread rule: none needed (no shared state).
#pragma once

#include <cstdarg>

#include "platform/core/VString.h"

namespace ovak {

// Appends the formatted text to ioText.
void VAppendPrintf(VString& ioText, const char* inFormat, va_list inArgs);
void VAppendPrintfArgs(VString& ioText, const char* inFormat, ...);
VString VPrintfString(const char* inFormat, ...);

}   // namespace ovak
