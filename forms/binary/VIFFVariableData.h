// What the readers of binary forms share about variable objects: the kind
// of each subtype, the data type a subtype allows or an older chunk guesses
// from its display format, the legacy shortcut modifiers, and the chunks
// that follow a "VAR " chunk: the default values of "DfSt" and the formula
// of "Calc". The run-time reader and the form editor's document both read
// them through these functions.
// Thread rule: none of these keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

struct _GroupContext;

namespace ovak {
class VDB8ZTableProxy;
}   // namespace ovak

namespace ovak::binaryform {

// The object kind of a subtype of a variable object (13 an entry, 14 a
// button...); 0 for the subtypes without one.
int16_t VariableKind(int32_t inSubtype);
// The data type a variable of no stored type takes from its display format
// (a Pascal string); inCurrent is kept for coded formats.
uint8_t GuessDataType(const uint8_t (&inFormat)[256], uint8_t inCurrent, bool inVerticalBar);
// The data type that the kind of a subtype allows for inType.
uint8_t DataTypeOfKind(int32_t inSubtype, uint8_t inType);
// The modifiers of a legacy shortcut (command, shift, option, control) as
// the shortcut modifiers of a current object.
uint8_t LegacyShortcutModifiers(uint16_t inModifiers);

// The default values of a "DfSt" chunk: a string in the toolbox's stream
// form (read in the chunk's byte order, inSwapped for the other one), or a
// legacy list of Pascal strings after the tag "STR#" (its count big-endian)
// or the tag reversed (little-endian), joined by carriage returns; a count
// below 1 gives an empty text. False, outText empty, when the data does not
// read.
[[nodiscard]] bool ReadDefaultValues(const uint8_t* inData, size_t inSize, bool inSwapped, VString& outText);
// The bytes of a "DfSt" chunk for a text, in this machine's order; false
// when memory ran out.
[[nodiscard]] bool WriteDefaultValues(const VString& inText, std::vector<uint8_t>& outData);

// The text of the formula of a "Calc" chunk whose header is read, in
// either byte order; 8-bit tokens of forms of format 5 or older are taken
// to Unicode first. outText is left as it is when the chunk holds no
// readable formula. A chunk-layer result code, or -36 when memory ran out.
[[nodiscard]] int32_t ReadFormulaText(_GroupContext* ioContext, int16_t inFormVersion, VDB8ZTableProxy* inTable,
                                      VString& outText);

}   // namespace ovak::binaryform
