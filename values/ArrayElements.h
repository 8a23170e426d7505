// The element services of the language's arrays: which kinds an array
// holds, resizing an array for a kind, reading one element into a value
// cell and writing one from a cell, the typed appenders and readers, and the
// element-wise copy between arrays of related kinds. Every operation returns
// a result code of the value library (ChampVar.h) and leaves the array
// consistent when it fails.
// Thread rule: no locks; the caller serialises access to a cell.
#pragma once

#include <cstdint>

#include "platform/mac/MacHandles.h"
#include "values/ChampVar.h"

namespace ovak {
class VString;
class VPicture;
class VJSONObject;
}  // namespace ovak
class V8ZPointer;
class VDBLanguageContext;
struct pointeurrec;

// Flags of SetArrayCVElem (and of DataSourceSetValue).
constexpr unsigned int kCVSetHandOver = 0x2;        // the value's storage moves; the caller never disposes of it
constexpr unsigned int kCVSetConvert = 0x4;         // a value of another kind may be converted
constexpr unsigned int kCVSetBoolsAsNumbers = 0x8;  // passed on to the conversion

// Kinds.
bool CompatibleKindForArray(const champvar_template<256>& inArray, unsigned char inKind);
// The array kind holding values of ioKind (with ioLength for strings); false
// and ioKind unchanged when there is none.
bool GuessBestArrayKind(unsigned char& ioKind, short& ioLength);
// The element kind of an array kind; CV_Undefined for every other kind.
unsigned char GuessBestArrayElementKind(unsigned char inArrayKind);

[[nodiscard]] int ResizeArrayCV(champvar_template<256>* ioCell, unsigned char inKind, short inLength, int inCount,
                                bool inClearFirst);

// One element. The read is shallow (the output shares the array's storage)
// except for legacy pointer elements, copied into a record handle that the
// caller owns (*outOwnsHandle set).
[[nodiscard]] int GetArrayCVElem(const champvar_template<256>* inArray, int inIndex, int inIndex2,
                                 champvar_template<256>* outValue, bool* outOwnsHandle, bool inShortForm);
// Writes element inIndex (a whole row with inIndex2 -1 on a two-dimensional
// array). With kCVSetHandOver the caller must not dispose of ioValue
// afterwards, whatever the result: its storage went into the array or was
// disposed of here (the cell is left undefined).
[[nodiscard]] int SetArrayCVElem(champvar_template<256>* ioArray, int inIndex, int inIndex2,
                                 champvar_template<256>* ioValue, unsigned int inFlags);
// The quick forms of the two above for Longint and Real arrays and number
// values, the most common elements of methods' loops: the same checks,
// conversions and results, without the cell-wide clears. Each answers
// kCV_BadKind, changing nothing, when the array or the value is of another
// kind; the caller then takes the general call. GetArrayNumberElem writes
// the first 16 bytes of outValue (the rest of a scalar cell is not read).
[[nodiscard]] int GetArrayNumberElem(const champvar_template<256>& inArray, int inIndex,
                                     champvar_template<256>& outValue);
// Where element inIndex of a Longint or Real array lies (inSize bytes an
// element: 4 or 8), as GetArrayNumberElem and SetArrayNumberElem find it;
// null for an index outside the array or storage too short for it. Inline
// for the interpreter's reads of numbers, which call nothing.
inline uint8_t* ArrayNumberSlot(const champvar_template<256>& inArray, int32_t inIndex, int inSize)
{
    if (inIndex < 0 || inIndex > cv_ArrayCount(inArray))
        return nullptr;
    char** h = cv_ArrayHandle(inArray);
    if (h == nullptr || (int64_t(inIndex) + 1) * inSize > int64_t(GetHandleSize(h)))
        return nullptr;
    return reinterpret_cast<uint8_t*>(*h) + size_t(inIndex) * size_t(inSize);
}
[[nodiscard]] int SetArrayNumberElem(champvar_template<256>& ioArray, int inIndex,
                                     const champvar_template<256>& inValue);
// One byte of a BLOB cell by its 0-based index, as a longint; kCV_OutOfRange
// outside the BLOB, kCV_BadKind when the cell is no BLOB.
[[nodiscard]] int GetBlobByte(const champvar_template<256>& inBlob, int inIndex, champvar_template<256>& outValue);
// Writes at that index the low byte of the value converted to a longint;
// kCV_OutOfRange outside the BLOB, kCV_BadKind when the cell is no BLOB or
// the value does not convert.
[[nodiscard]] int SetBlobByte(champvar_template<256>& ioBlob, int inIndex, const champvar_template<256>& inValue);
// Element-wise copy of one array into another of a related kind.
[[nodiscard]] int _CopyAndAdjustTypeArrayElements(const champvar_template<256>& inSource,
                                                  champvar_template<256>& ioTarget);

// Typed appenders: one element after the last (count + 1).
[[nodiscard]] int AddBoolToArray(champvar_template<256>* ioArray, bool inValue);
[[nodiscard]] int AddShortToArray(champvar_template<256>* ioArray, short inValue);
[[nodiscard]] int AddLongToArray(champvar_template<256>* ioArray, int32_t inValue);
[[nodiscard]] int AddRealToArray(champvar_template<256>* ioArray, double inValue);
[[nodiscard]] int AddLong8ToArray(champvar_template<256>* ioArray, int64_t inValue);
[[nodiscard]] int AddTimeToArray(champvar_template<256>* ioArray, int32_t inSeconds);
[[nodiscard]] int AddDateToArray(champvar_template<256>* ioArray, const datum& inDate);
[[nodiscard]] int AddStringToArray(champvar_template<256>* ioArray, const ovak::VString& inString);
[[nodiscard]] int AddMacStringToArray(champvar_template<256>* ioArray, const unsigned char* inBytes, int inLength);
[[nodiscard]] int AddMacPStringToArray(champvar_template<256>* ioArray, const unsigned char* inPString);
[[nodiscard]] int AddObjectToArray(champvar_template<256>* ioArray, ovak::VJSONObject* inObject);
[[nodiscard]] int AddBlobToArray(champvar_template<256>* ioArray, char** inHandle);
[[nodiscard]] int AddPictToArray(champvar_template<256>* ioArray, const ovak::VPicture& inPicture);
[[nodiscard]] int AddPictToArray(champvar_template<256>* ioArray, const champvar_template<256>& inPicture);
[[nodiscard]] int AddPointerToArray(champvar_template<256>* ioArray, V8ZPointer* inPointer);
[[nodiscard]] int AddPointerToArray(champvar_template<256>* ioArray, const pointeurrec& inRecord);
[[nodiscard]] int AddCVToArray(champvar_template<256>* ioArray, const champvar_template<256>& inValue);

// Typed readers: 0, false, a zero date or an empty string outside 0 to n.
bool GetBoolFromArray(const champvar_template<256>& inArray, int inIndex);
int32_t GetLongFromArray(const champvar_template<256>& inArray, int inIndex);
double GetRealFromArray(const champvar_template<256>& inArray, int inIndex);
void GetDateFromArray(const champvar_template<256>& inArray, int inIndex, datum* outDate);
// A Pascal string of at most inSize - 1 bytes (cut at a character boundary).
[[nodiscard]] int GetStrFromArray(const champvar_template<256>& inArray, int inIndex, unsigned char* outBuffer,
                                  int inSize);
[[nodiscard]] int GetStrFixFromArray(const champvar_template<256>& inArray, int inIndex, unsigned char* outBuffer,
                                     int inSize);
// Replaces the bytes of the caller's handle by the element's legacy text.
[[nodiscard]] int GetTextFromArray(const champvar_template<256>& inArray, int inIndex, char** ioHandle);
// Element inIndex as display text: numbers, dates (format number), times,
// booleans ("true;false" in the format text, else the localized words),
// picture and BLOB sizes; a non-empty format text then applies to numbers,
// dates and times.
[[nodiscard]] int GetStringFromArrayWithFormat(const champvar_template<256>& inArray, int inIndex,
                                               ovak::VString& outString, int inFormatNumber,
                                               const ovak::VString& inFormatText, VDBLanguageContext* inContext);
[[nodiscard]] bool SetPictInArray(champvar_template<256>* ioArray, int inIndex, const ovak::VPicture& inPicture);
