// The value cell of the language (champvar_template<256>): a plain 260-byte
// record holding a kind byte, a spare byte and the kind's payload at fixed
// offsets (compiled code reads them directly). This header gives the layout,
// the kind codes, the kind queries, building empty values, copying, release
// and the resizing of arrays. A cell owns its handles, pictures and counted
// references; copying its bytes duplicates none of them.
// Thread rule: no locks; the caller serialises access to a cell.
#pragma once

#include <cstdint>
#include <cstring>

#pragma pack(push, 1)
template <int N>
struct champvar_template {
    uint8_t fKind;
    uint8_t fSpare;
    uint8_t fPayload[N + 2];
};
#pragma pack(pop)
static_assert(sizeof(champvar_template<256>) == 260, "the value cell is 260 bytes");

// A date of the language: all three 0 is the empty date.
#pragma pack(push, 1)
struct datum {
    int16_t day;
    int16_t month;
    int16_t year;
};
#pragma pack(pop)

enum : uint8_t {
    CV_Alpha = 0,
    CV_Real = 1,
    CV_Text = 2,
    CV_LegacyPicture = 3,
    CV_Date = 4,
    CV_Undefined = 5,
    CV_Bool = 6,
    CV_Subtable = 7,
    CV_Word = 8,
    CV_Long = 9,
    CV_Picture = 10,
    CV_Time = 11,
    CV_Variant = 12,
    CV_Array2D = 13,
    CV_RealArray = 14,
    CV_ShortArray = 15,
    CV_LongArray = 16,
    CV_DateArray = 17,
    CV_StrArray = 18,
    CV_PictArray = 19,
    CV_LegacyPtrArray = 20,
    CV_StrFixArray = 21,
    CV_BoolArray = 22,
    CV_LegacyPtr = 23,
    CV_StrVar = 24,
    CV_Long8 = 25,
    CV_Long8Array = 26,
    CV_Blob = 30,
    CV_BlobArray = 31,
    CV_TimeArray = 32,
    CV_StrUnicode = 33,
    CV_StrUnicodeArray = 34,
    CV_Float = 35,
    CV_Object = 38,
    CV_ObjectArray = 39,
    CV_Pointer = 40,
    CV_PointerArray = 41,
    CV_Collection = 42,
    CV_Null = 255,
};

// Result codes of the value library.
enum : int {
    kCV_OK = 0,
    kCV_BadKind = -2,
    kCV_NoMemory = -3,
    kCV_DataRefused = -4,
    kCV_BadCount = -5,
    kCV_OutOfRange = -7,
    kCV_EmptyChar = -8,
};

// Payload offsets from the start of the cell.
constexpr int kCVOffPayload = 2;
constexpr int kCVOffArrayCount = 2;
constexpr int kCVOffArrayHandle = 6;
constexpr int kCVOffArrayCurrent = 14;
constexpr int kCVOffTextLength = 2;
constexpr int kCVOffTextHandle = 4;
constexpr int kCVOffBlobSize = 2;
constexpr int kCVOffBlobHandle = 6;
constexpr int kCVOffStrVarLength = 2;
constexpr int kCVOffStrVarString = 4;
constexpr int kCVRowSize = 16;   // a row of a two-dimensional array: the array header

// Unaligned reads and writes of the cell's fields.
template <class T>
inline T cv_Get(const champvar_template<256>& inCell, int inOffset)
{
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&inCell) + inOffset, sizeof(T));
    return v;
}
template <class T>
inline void cv_Set(champvar_template<256>& ioCell, int inOffset, T inValue)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&ioCell) + inOffset, &inValue, sizeof(T));
}
inline uint8_t* cv_Bytes(champvar_template<256>& ioCell) { return reinterpret_cast<uint8_t*>(&ioCell); }
inline const uint8_t* cv_Bytes(const champvar_template<256>& inCell)
{
    return reinterpret_cast<const uint8_t*>(&inCell);
}
inline int32_t cv_ArrayCount(const champvar_template<256>& inCell) { return cv_Get<int32_t>(inCell, kCVOffArrayCount); }
inline char** cv_ArrayHandle(const champvar_template<256>& inCell) { return cv_Get<char**>(inCell, kCVOffArrayHandle); }
inline void cv_SetArrayCount(champvar_template<256>& ioCell, int32_t inCount) { cv_Set(ioCell, kCVOffArrayCount, inCount); }
inline void cv_SetArrayHandle(champvar_template<256>& ioCell, char** inHandle) { cv_Set(ioCell, kCVOffArrayHandle, inHandle); }

// Kind queries.
unsigned char GetCVKind(const champvar_template<256>& inCell, short* outLength);
bool SameCVKind(unsigned char inKind1, short inLength1, unsigned char inKind2, short inLength2);
bool SameCVKind(const champvar_template<256>& inCell1, const champvar_template<256>& inCell2);
bool IsNumericalKind(unsigned char inKind);
bool IsRealKind(unsigned char inKind);
bool IsAlphaKind(unsigned char inKind);
bool IsArrayKind(unsigned char inKind);
int GetArraySize(const champvar_template<256>* inCell);
bool EqualCVReferences(const champvar_template<256>& inCell1, const champvar_template<256>& inCell2);

// Building: the empty value of a kind in a cell that owns nothing.
void BuildEmptyCV(unsigned char inKind, short inLength, champvar_template<256>* outCell);
[[nodiscard]] int NewArray(champvar_template<256>* outCell, unsigned char inKind, short inLength, int inCount);

// Typed array creators: count elements plus element 0, all cleared. Failure
// leaves the cell undefined (-3; -5 for a bad string length).
[[nodiscard]] int NewRealArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewShortArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewLongArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewDateArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewStrArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewPictArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewPtrArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewStrFixArray(champvar_template<256>* outCell, short inMaxLength, int inCount);
[[nodiscard]] int NewBoolArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewLong8Array(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewBlobArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewTimeArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewStrUnicodeArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int NewObjectArray(champvar_template<256>* outCell, int inCount);
[[nodiscard]] int New2DArray(champvar_template<256>* outCell, unsigned char inRowKind, short inLength);

// Element size of an array kind (0 for the boolean array, whose elements
// are bits, and for kinds that are no arrays); the string array's comes
// from its handle.
int cv_ElementSize(const champvar_template<256>& inCell);
// Bytes in front of the elements: 2 for the string array, else 0.
int cv_HeaderSize(unsigned char inKind);
int GetArrayCurrentIndex(const champvar_template<256>& inCell);
void SetArrayCurrentIndex(champvar_template<256>& ioCell, int inIndex);
bool GetArrayInfo(const champvar_template<256>& inCell, int* outCount, int* outCurrent);

// Copying.
void copy2cv(const champvar_template<256>* inSource, champvar_template<256>* outTarget);
[[nodiscard]] bool copycv(const champvar_template<256>* inSource, champvar_template<256>* ioTarget);
[[nodiscard]] bool copycv_update(const champvar_template<256>* inSource, champvar_template<256>* ioTarget);
[[nodiscard]] bool copycv_clone(const champvar_template<256>* inSource, champvar_template<256>* outTarget,
                                bool inClonerOption);
// Clones the object in place (the reference is replaced by the clone's; a
// clone that is no object leaves null). A null object gives true.
namespace ovak {
class VJSONObject;
}
[[nodiscard]] bool CloneJSONObject(ovak::VJSONObject** ioObject, bool inClonerOption);
[[nodiscard]] bool UpdateHandle(char** inSource, char*** ioTarget);

// Release.
void DisposeCV(champvar_template<256>* ioCell);
void effcv(champvar_template<256>* ioCell);
void effcv_array(champvar_template<256>**& ioCells, int& ioLastIndex);
void ClearCV(champvar_template<256>* ioCell);

// Resizing arrays (positions are element numbers from 1).
[[nodiscard]] int DeleteArrayElems(champvar_template<256>* ioCell, int inPosition, int inCount);
[[nodiscard]] int InsertArrayElems(champvar_template<256>* ioCell, int inPosition, int inCount);
void ShrinkArrayHandleToNbElements(champvar_template<256>* ioCell);

// Storage primitives under the resizing operations.
// EnlargeArray grows a handle smaller than inBytes to EnlargedArraySize(inBytes).
[[nodiscard]] int16_t EnlargeArray(char** ioHandle, int32_t inBytes);
inline int32_t EnlargedArraySize(int32_t inBytes)
{
    const int64_t step = inBytes < 512 ? 64 : inBytes < 102400 ? 1024 : 8192;
    const int64_t rounded = (int64_t(inBytes) + step - 1) / step * step;
    return rounded > INT32_MAX ? inBytes : int32_t(rounded);
}
[[nodiscard]] int InsertArrayElements_sub(char** ioHandle, int32_t& ioCount, int32_t inNumber, int32_t inPosition,
                                          int32_t inElementSize, int32_t inHeaderSize);
[[nodiscard]] int DeleteArrayElems_sub(char** ioHandle, int32_t& ioCount, int32_t inPosition, int32_t inNumber,
                                       int32_t inElementSize, int32_t inHeaderSize);
