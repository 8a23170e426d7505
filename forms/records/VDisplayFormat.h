// The legacy display format of binary form objects: a Pascal string of at
// most 255 bytes in the legacy 8-bit character set, and its text form.
// Thread rule: plain values and a stateless conversion.
#pragma once

#include "platform/core/VString.h"

struct BinaryUnion {
    unsigned char format[256];   // length byte first
};

// The format as text; an empty text for a null format.
void DisplayFormatToVString(const BinaryUnion* inFormat, ovak::VString& outText);
