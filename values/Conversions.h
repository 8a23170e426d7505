// Reading a value cell as a number, a flag or text, writing text into
// cells, pointers, and the adjusting copies that put a value into a cell of
// a fixed kind. Readers always write their outputs (0, empty or null) and
// return whether the value converted; nothing goes on the error stack.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"
#include "values/ChampVar.h"

namespace ovak {
class VValueSingle;
}
class V8ZPointer;
struct pointeurrec;

// Round to nearest, ties to even, kept in 32 or 16 bits.
int32_t Num2Longint(double inValue);
int16_t Num2Integer(double inValue);
// Num2Longint in one conversion where it gives it: a value whose nearest
// whole number lies in the longint range (rounded in the same mode); any
// other (out of range, not a number, and -2^31 itself, which the
// conversion gives for them) through Num2Longint.
inline int32_t Num2LongintInline(double inValue)
{
#if defined(__SSE2__)
    const int32_t nearest = _mm_cvtsd_si32(_mm_set_sd(inValue));
    if (nearest != INT32_MIN) [[likely]]
        return nearest;
#endif
    return Num2Longint(inValue);
}
// Days from 1 January 1904 to the date, computed on UTC midnights.
double ConvertDateToDays(const datum& inDate);

int32_t cv2long(const champvar_template<256>* inCell);
bool CVToLong(const champvar_template<256>& inCell, int32_t* outValue, bool inBooleansAsNumbers, bool* outOverflow);
bool CVToWord(const champvar_template<256>& inCell, short* outValue, bool inBooleansAsNumbers);
bool CVToReal(const champvar_template<256>& inCell, double* outValue, bool inBooleansAsNumbers);
bool CVToLong8(const champvar_template<256>& inCell, long long* outValue, bool inBooleansAsNumbers);
bool CVToBool(const champvar_template<256>& inCell, bool* outValue, bool inNumbersAsBooleans);

bool CVToString(const champvar_template<256>& inCell, ovak::VString& outString);
bool CVToMacPString(const champvar_template<256>& inCell, unsigned char* outBuffer, unsigned long inSize,
                    bool inTruncate);
bool CVToMacTextHandle(const champvar_template<256>& inCell, char*** outHandle);
int VStringToCV(const ovak::VString& inString, champvar_template<256>* outCell);
// The cell's value replaced by the string as a Unicode text: a Unicode text
// cell whose buffer no one else shares and has room takes the units where
// they lie (no allocation); any other cell is disposed of and takes a share
// of the string's buffer, as VStringToCV gives.
int ReplaceCVWithVString(const ovak::VString& inString, champvar_template<256>* ioCell);
void transhandle(const unsigned char* inPString, champvar_template<256>* ioCell);

// Text elements of text, string and Unicode text arrays (index 0 to n).
[[nodiscard]] int GetStringFromArray(const champvar_template<256>* inArray, int inIndex, ovak::VString& outString);
[[nodiscard]] bool SetStringInArray(champvar_template<256>* ioArray, int inIndex, const ovak::VString& inString);
// Elements 1 to n of a text, string or Unicode text array become the texts,
// element 0 empty and no element selected. The array is resized where it
// lies (its storage serves again), and an element of a Unicode text array
// whose own buffer no one else shares and has room takes its text there (no
// allocation). kCV_OK; kCV_BadKind, nothing changed, for any other kind;
// kCV_NoMemory.
[[nodiscard]] int FillTextArray(champvar_template<256>* ioArray, const ovak::VString* inTexts, int32_t inCount);

// Exchange with toolbox values: 0, -2 (unsupported kind or mismatching
// target), -3 (memory) or -4 (the toolbox refused the data).
[[nodiscard]] int CVToVValue(const champvar_template<256>& inCell, const ovak::VValueSingle** outValue);
[[nodiscard]] int CVToVValue(const champvar_template<256>& inCell, ovak::VValueSingle& ioValue);
[[nodiscard]] int VValueToCV(const ovak::VValueSingle& inValue, champvar_template<256>* outCell);

void GetNullPointer(pointeurrec* outRecord);
bool IsPointerNull(const pointeurrec& inRecord);
bool CVToPointer(const champvar_template<256>& inCell, ovak::VRefPtr<V8ZPointer>& outPointer);

// Options of the building copy.
constexpr unsigned int kCVAdjustBoolsAsNumbers = 0x8;
constexpr unsigned int kCVAdjustBlobToPicture = 0x10;
constexpr unsigned int kCVAdjustJSONDateLocal = 0x40;
constexpr unsigned int kCVAdjustJSONDateUTC = 0x80;

[[nodiscard]] bool copycv_adjustetype(const champvar_template<256>* inSource, champvar_template<256>* ioTarget,
                                      bool inBooleansAsNumbers, bool inTruncate);
[[nodiscard]] bool copycv_adjustetype_uninitialized(const champvar_template<256>* inSource,
                                                    champvar_template<256>* outTarget, unsigned char inKind,
                                                    short inLength, unsigned int inOptions);
