// Characters of text values, bytes of BLOB values and the common value
// assignment of variables and parameters. Characters are UTF-16 code units
// in Unicode mode and bytes of the legacy 8-bit set otherwise; positions of
// characters count from 1, positions of BLOB bytes from 0. Result codes are
// those of the value library (ChampVar.h).
// Thread rule: no locks; the caller serialises access to a cell.
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

struct vardef;

[[nodiscard]] int GetCVCharLength(const champvar_template<256>& inValue, int* outLength, bool inUnicode);
// outChar is first made undefined: it owns nothing before the call.
[[nodiscard]] int GetCVIndexedChar(const champvar_template<256>& inValue, int inPosition,
                                   champvar_template<256>* outChar, bool inUnicode);
[[nodiscard]] int SetCVIndexedChar(champvar_template<256>* ioValue, int inPosition,
                                   const champvar_template<256>& inChar, bool inUnicode);

[[nodiscard]] int GetByteInBlob(const champvar_template<256>& inBlob, int inPosition, champvar_template<256>* outByte);
[[nodiscard]] int SetByteInBlob(champvar_template<256>* ioBlob, int inPosition, const champvar_template<256>& inValue);
[[nodiscard]] int SetBlobSize(champvar_template<256>* ioBlob, int inSize, bool inFill, uint8_t inFillByte);

// Assigns ioValue to ioTarget; flags as for SetArrayCVElem (ArrayElements.h).
// With the hand-over flag the caller never disposes of ioValue afterwards.
[[nodiscard]] int DataSourceSetValue(champvar_template<256>* ioTarget, champvar_template<256>* ioValue,
                                     bool inAllowKindChange, unsigned int inFlags);

void copy_vardef(const vardef& inFrom, vardef& outTo);
