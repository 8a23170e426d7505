// Legacy value forms: reals as 80-bit extended numbers, one at a time or as
// whole real-array storages (10 bytes an element instead of 8).
#pragma once

#include <cstdint>

#include "values/ChampVar.h"

void Convert10To8(const void* inExtended, void* outDouble);
void Convert8To10(const void* inDouble, void* outExtended);
// Replace *ioHandle by a new handle holding the same reals in the other
// form; the old handle stays the caller's. A null handle is left alone; on
// a memory failure the memory error is returned and *ioHandle unchanged.
[[nodiscard]] int16_t ConvertArray10To8(char*** ioHandle);
[[nodiscard]] int16_t ConvertArray8To10(char*** ioHandle);

// Conversions of whole values between the current and the legacy forms,
// for plug-ins, compiled code and stored formats. Each works in place and
// returns 0 or a value-library code (-3 memory). With inDisposeOld the old
// form's storage is disposed of; without it the old storage is left to
// whoever shares it (a two-dimensional array's rows handle is duplicated
// first). outConverted, when given, is always written.
namespace ovak {
struct VInlineString;
}

// The rows of a two-dimensional real array, each row's storage converted
// into a new rows handle that replaces *ioRows (the old one stays the
// caller's). Rows of another kind: nothing, 0.
[[nodiscard]] int16_t ConvertArray2D8To10(char*** ioRows);
[[nodiscard]] int16_t ConvertArray2D10To8(char*** ioRows);

// Pointers: kind 40 <-> 23, 41 <-> 20, and two-dimensional arrays of them.
[[nodiscard]] int ConvertV8ZPointerToPointeurrec(champvar_template<256>* ioValue, bool inDisposeOld, bool* outConverted);
[[nodiscard]] int ConvertPointeurrecToV8ZPointer(champvar_template<256>* ioValue, bool inDisposeOld, bool* outConverted);
void TestConvertV8ZPointerToPointeurrec(const champvar_template<256>& inValue, bool* outWouldConvert);

// Pictures: a picture object <-> a legacy picture handle (the picture's
// encoded bytes). A kind 10 cell in the handle form holds the handle at
// offset 2 and its int32 size at offset 10; a kind 19 array in that form
// holds handles in its slots.
constexpr int kCVOffPicHandleSize = 10;
[[nodiscard]] int ConvertVPictureToPicHandle(champvar_template<256>* ioValue, bool inDisposeOld, bool* outConverted);
[[nodiscard]] int ConvertVPictureArrayToPicHandleArray(const champvar_template<256>* inFrom,
                                                       champvar_template<256>* outTo, bool inDisposeOld);
[[nodiscard]] int ConvertPicHandleToVPicture(champvar_template<256>* ioValue, uint32_t inOption1, bool inDisposeOld,
                                             uint32_t inOption2, bool* outConverted);
[[nodiscard]] int ConvertPicHandleArrayToVPictureArray(const champvar_template<256>* inFrom,
                                                       champvar_template<256>* outTo, bool inDisposeOld, bool inFlag);
void TestConvertVPictureToPicHandle(const champvar_template<256>& inValue, bool* outWouldConvert);

// Texts between the legacy kinds (0, 2, 24, 18, 21) and the Unicode kinds
// (33, 34) for the database's Unicode mode; with inOwnsStorage the old
// storage belongs to the value alone and is disposed of.
[[nodiscard]] int ConformToUnicodePolicy(bool inUnicode, champvar_template<256>* ioValue, bool inOwnsStorage,
                                         bool* outConverted);
void TestConformToUnicodePolicy(bool inUnicode, const champvar_template<256>& inValue, bool inOwnsStorage,
                                bool* outWouldConvert);

// Makes the inline strings of a value private and exact for a plug-in.
[[nodiscard]] bool PrepareCVForExport(champvar_template<256>* ioValue);
// Repairs an inline string a plug-in wrote into.
void CheckInlineStringAfterPluginCall(ovak::VInlineString* ioString);
