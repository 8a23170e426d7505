// The calling convention of command handlers as they see it: data sources
// bound to parameters, readers by kind with their conversions, optional
// readers, writers into variables and fields passed by reference, results
// written into the link's result cell, and the mapping of data-source
// failures to numbered language errors on the task's error stack.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"
#include "platform/core/VMemoryBuffer.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/Runtime8zLink.h"
#include "values/datasources/VDataSource.h"

class V8ZPointer;

namespace ovak {

class VPicture;

// A parameter cell's mode byte (its spare byte).
enum : uint8_t {
    kParamMode_Value = 0,
    kParamMode_Reference = 1,
    kParamMode_Compiled = 3,
    kParamMode_Overwritable = 4,
};

// Dereferenced pointers as reference parameters: a parameter that takes a
// table, a field or a variable takes "p->" as it takes what p points to.
// The slot is filled as the name itself would fill it: a table or field
// token (kind xcritere), a process or interprocess variable token, a local
// of the running frame as a local token; a local of another frame (a
// pointer a caller passed) as a tokenVariable reference that carries its
// frame (kPointedLocal_* below), read through the variable store of that
// frame.
enum : uint8_t {
    kPointerRef_Table = 1,
    kPointerRef_Field = 2,
    kPointerRef_Variable = 4,
};
enum class EPointerReference : uint8_t {
    kMade,
    kNil,         // a nil pointer (an undefined value included)
    kNoPointer,   // a value that is no pointer
    kTable,       // a table pointer where none is taken
    kField,       // a field pointer where none is taken
    kVariable,    // a variable pointer where none is taken
    kElement,     // a pointer to an array element: elements are no references
};
// The tokenVariable reference of a pointed local: scope byte at offset 2,
// the name (length byte first, at most 31 bytes) from offset 3, the
// identifier of the local's stack frame at offset 35.
constexpr int kPointedLocal_Scope = 2;
constexpr int kPointedLocal_Name = 3;
constexpr int kPointedLocal_Frame = 35;
// Fills outSlot (a reference slot) from the pointer that inPointer holds;
// inCurrentFrame is the running frame's identifier. Raises nothing; on any
// answer but kMade the slot is left undefined.
EPointerReference MakePointerReference(const champvar_template<256>& inPointer, uint8_t inAccepts,
                                       uint32_t inCurrentFrame, champvar_template<256>* outSlot);
// The words of a refused pointer ("a pointer to a field"), for the error
// that names the parameter.
VString DescribePointerReference(EPointerReference inAnswer);

// Data sources (count 1, released by the caller), or null; raise nothing.
VDataSource* CreateDataSource(runtime8zLink* inLink, int inNumber, bool inReadOnlyAllowed);
VDataSource* CreateDataSourceFromPointerParam(runtime8zLink* inLink, int inNumber);

// Turns a data-source error into a language error; true only for 0.
bool ReportDataSourceError(calcblock* inBlock, EDataSourceError inCode, uint8_t inKind, bool inFlag = false,
                           int16_t inAction = 0);
void zsyntax(int inNumber, runtime8zLink* inLink);

// Kinds of parameters: 5 when missing or bound to nothing.
uint8_t GetParamKind(runtime8zLink* inLink, int inNumber);
uint8_t GetDefinedParamKind(runtime8zLink* inLink, int inNumber);

// Readers.
int32_t GetLongParam(runtime8zLink* inLink, int inNumber);
// Whether parameter n is the "*" operator: the operator token itself, or
// the empty slot the evaluator leaves for an operator operand.
bool IsStarParam(runtime8zLink* inLink, int inNumber);
int16_t GetShortParam(runtime8zLink* inLink, int inNumber);
double GetRealParam(runtime8zLink* inLink, int inNumber);
bool GetBoolParam(runtime8zLink* inLink, int inNumber);
void GetDateParam(runtime8zLink* inLink, int inNumber, datum& outDate);
int32_t GetTimeParam(runtime8zLink* inLink, int inNumber);
bool GetStringParam(runtime8zLink* inLink, int inNumber, VString& outString);
// The units of parameter n, without a copy, when it is a Unicode text value
// (not a reference, nothing to convert); false otherwise, and GetStringParam
// reads it. The units live as long as the parameter.
bool PeekUnicodeParam(runtime8zLink* inLink, int inNumber, const UniChar*& outUnits, VIndex& outLength);
// The same as a string sharing the parameter's buffer (copy on write: the
// string holds the text as it is now); false as for PeekUnicodeParam.
bool PeekSharedUnicodeParam(runtime8zLink* inLink, int inNumber, VString& outText);
bool GetBlobParam(runtime8zLink* inLink, int inNumber, VMemoryBuffer<>& outBuffer);
// A picture: shares the bytes of the value's picture; cleared on failure.
bool GetVPictureParam(runtime8zLink* inLink, int inNumber, VPicture& outPicture);
void GetPointerParam(runtime8zLink* inLink, int inNumber, VRefPtr<V8ZPointer>& outPointer);
// A copy of the value, owned by the caller (undefined when missing).
void GetParamCV(runtime8zLink* inLink, int inNumber, champvar_template<256>& outValue);
void GetParamJSONValue(runtime8zLink* inLink, int inNumber, VJSONValue& outValue);
// The object (or collection) of parameter n, retained for the caller, or
// null; another kind is a wrong kind (54) unless quiet. A value cell of the
// kind holding nothing gives null without error.
VJSONObject* RetainJSONObjectParam(runtime8zLink* inLink, int inNumber, bool inQuiet);
VJSONArray* RetainJSONArrayParam(runtime8zLink* inLink, int inNumber, bool inQuiet);

// What an optional reader found. Absent: the parameter is missing or of
// another kind, and the output is untouched. Read: the output holds the
// value (true when tested). Failed: the parameter is there but its value
// could not be read; the reader has raised the error, so the command stops
// without raising another.
class [[nodiscard]] VOptParam {
public:
    enum EState : uint8_t { kAbsent, kRead, kFailed };
    constexpr VOptParam(EState inState) : fState(inState) {}
    explicit operator bool() const { return fState == kRead; }
    bool Failed() const { return fState == kFailed; }

private:
    EState fState;
};

// Optional readers.
VOptParam GetStringOptParam(runtime8zLink* inLink, int inNumber, VString& ioString);
VOptParam GetRealOptParam(runtime8zLink* inLink, int inNumber, double& ioValue);
VOptParam GetShortOptParam(runtime8zLink* inLink, int inNumber, int16_t& ioValue);
VOptParam GetBoolOptParam(runtime8zLink* inLink, int inNumber, bool& ioValue);
// A value that does not convert to a longint counts as absent.
VOptParam GetLongOptParam(runtime8zLink* inLink, int inNumber, int32_t& ioValue);

// Writers into parameters passed by reference.
void SetLongParam(runtime8zLink* inLink, int inNumber, int32_t inValue);
void SetBoolParam(runtime8zLink* inLink, int inNumber, bool inValue);
void SetTimeParam(runtime8zLink* inLink, int inNumber, int32_t inSeconds);
void SetDateParam(runtime8zLink* inLink, int inNumber, const datum& inDate);
void SetRealParam(runtime8zLink* inLink, int inNumber, double inValue);
void SetStringParam(runtime8zLink* inLink, int inNumber, const VString& inValue);
void SetPointerParam(runtime8zLink* inLink, int inNumber, V8ZPointer* inPointer);
bool SetVPictureParam(runtime8zLink* inLink, int inNumber, const VPicture& inPicture);
// Parameter n given the picture inFill makes (its result: whether it found
// one), the same write as SetVPictureParam of that picture: into a picture
// variable, inFill works on the variable's own picture (no copy in
// between, and no data source for a variable the call handed); any other
// parameter takes the picture through SetVPictureParam. outFound: inFill's
// result. False when the parameter could not be written.
bool FillVPictureParam(runtime8zLink* inLink, int inNumber, bool (*inFill)(VPicture& ioPicture, void* inData),
                       void* inData, bool& outFound);
// The handle is handed over to the target, also on failure.
bool SetBlobParam(runtime8zLink* inLink, int inNumber, char** inHandle);
bool SetBlobParam(runtime8zLink* inLink, int inNumber, const void* inBytes, int64_t inCount);

// Results.
void returnLong(runtime8zLink* inLink, int32_t inValue);
void returnReal(runtime8zLink* inLink, double inValue);
void returnString(runtime8zLink* inLink, const VString& inValue);
// The same for a text given as units.
void returnUniChars(runtime8zLink* inLink, const UniChar* inUnits, VIndex inCount);
void returnBool(runtime8zLink* inLink, bool inValue);
void returnDate(runtime8zLink* inLink, const datum& inValue);
void returnTime(runtime8zLink* inLink, int32_t inSeconds);
void returnPointer(runtime8zLink* inLink, V8ZPointer* inPointer);
void returnBlob(runtime8zLink* inLink, const void* inBytes, int64_t inCount);
void returnVPicture(runtime8zLink* inLink, const VPicture& inPicture);
void returnJSONObject(runtime8zLink* inLink, VJSONObject* inObject);
void returnJSONArray(runtime8zLink* inLink, VJSONArray* inArray);
void returnJSONValue(runtime8zLink* inLink, const VJSONValue& inValue, uint8_t inKind);

// Line endings: the language's value as the toolbox's mode.
int32_t GetCarriageReturnModeParameter(runtime8zLink* inLink, int inNumber);
// The character set of parameter n: a name ("UTF-8", "windows-1252"...), or
// a number (a MIB enum such as 106, or one of the toolbox's own set
// numbers). VTC_UNKNOWN when it names no set of ours. False when the name
// could not be read (the read raised its error).
bool GetCharsetParameter(runtime8zLink* inLink, int inNumber, CharSet& outSet);
// For a Unicode character set, the size of the byte-order mark that starts
// the bytes (0: none), the set becoming the one the mark designates.
VSize GetBOMSizeIfUnicodeAndAdjustCharSet(CharSet& ioCharSet, const void* inBytes, VSize inCount);

}  // namespace ovak
