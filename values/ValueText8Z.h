// Values shown to people and typed back: the display text of a value cell
// or one of its elements (debugger, runtime explorer, debug log), the type
// name of a value kind, sizes and ratios as text, a hexadecimal dump, the
// pasteboard copy of a value and the parsing of typed text into a cell.
// Display words come from the application's string lists (lists 22, 50, 852).
// Thread rule: no locks; the caller serialises access to the cell.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

namespace ovak {
class VJSONValue;
class VJSONObject;
class VPasteboard;
}  // namespace ovak
class VDBLanguageContext;
struct pointeurrec;

// Display flags of wChampVarToString and CopyChampVarToScrap.
enum : uint32_t {
    kCVText_Quoted = 1,        // double quotes around texts; quoted JSON for objects
    kCVText_Hexadecimal = 2,   // 16/32-bit integers and BLOB bytes in hexadecimal
    kCVText_WithTypeName = 4,  // the type name and a separator first
    kCVText_CurrentFirst = 8,  // array summaries start with the current element number
};

// Display text of a cell (position -1), of an array's current element
// number (-2) or of one element (0 up to the count; BLOB bytes 0 to size-1).
// The context may be null.
void wChampVarToString(const champvar_template<256>* inCell, int32_t inPosition, ovak::VString& outText,
                       uint32_t inFlags, VDBLanguageContext* inContext);
// Display text of a legacy pointer record through the language pointer;
// a null record gives the text of a null pointer ("Nil").
void wPointerToString(const pointeurrec* inRecord, ovak::VString& outText, VDBLanguageContext* inContext);
// The type name of a kind; inSize is the declared length shown for fixed
// strings (kinds 0, 21, 24). Unknown kinds leave the text unchanged.
void TypeKindToString(uint8_t inKind, int32_t inSize, ovak::VString& ioText);
// A byte count as display text: bytes below 10240, whole kilobytes from it.
void MemSizeToString(int64_t inSize, ovak::VString& outText);
// part * 100 / total truncated toward zero (0 when total is 0); also as text when given.
int32_t Percentage(double inPart, double inTotal, ovak::VString* outText = nullptr);
// Display text of a JSON value: quoted JSON unless plain; errors of the
// writer are shown inside the text.
void GetJSONValueDescription(const ovak::VJSONValue& inValue, bool inPlain, ovak::VString& outText);
// Hexadecimal dump, two digits a byte, a line feed after every 16th byte
// and a space after the others (none after the last). Always true.
bool EncodeAscii(const void* inBytes, int32_t inLength, ovak::VString& outText);
// Puts the value on the pasteboard (texts, pictures, BLOB dumps, display text).
void CopyChampVarToScrap(const champvar_template<256>* inCell, int32_t inPosition, uint32_t inFlags,
                         ovak::VPasteboard& ioScrap);
// Stores typed text into a cell or element; out-of-range positions and
// text that does not parse change nothing.
void StringToChampVar(const ovak::VString& inText, champvar_template<256>* ioCell, int32_t inPosition,
                      int32_t inSecondIndex);
// "0x"/"0X" followed by hexadecimal digits, otherwise a decimal long integer.
int32_t EvalIntHexa(const ovak::VString& inText);
// Updates the object from JSON text in place (missing properties removed);
// an empty text releases it; anything but an object changes nothing.
void UpdateJSONObject(ovak::VJSONObject*& ioObject, const ovak::VString& inText);
// Backslash, line feed, carriage return, tab, form feed and vertical tab
// written as two-character escapes, in place.
void EscapeControlChars(ovak::VString& ioText);
