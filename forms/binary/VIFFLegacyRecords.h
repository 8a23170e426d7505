// The object records of the packed object lists that forms kept before the
// chunk format: one flat record an object, in this machine's byte order
// (a form of the other order is turned by the resource filter that brings
// it in), read by the form editor's document when it meets such a form.
// Each reader takes the bytes that remain in the list and answers how many
// it used, or kLegacyDamaged; a record that claims more bytes than remain
// is the caller's to refuse, and no reader looks past inLength. The
// records give the same plain records as the chunk readers, plus the
// legacy font, colours and drawing that the editor turns into its
// descriptions; the older drawing description of shapes is converted here
// for the run-time reader's "DRAW" chunks too.
// Thread rule: none of these keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "forms/binary/VIFFObjectChunks.h"
#include "forms/model/detail/VLegacyPatterns.h"
#include "platform/core/VString.h"
#include "platform/gui/MacLegacyTypes.h"

struct saisieatt;

namespace ovak {
class VLayoutObjectDrawingSpec;
}   // namespace ovak

namespace ovak::binaryform {

// The answer of a record that cannot be read (memory ran out).
inline constexpr int32_t kLegacyDamaged = -1;
// The entry attributes record of forms stored before format 6.
inline constexpr size_t kLegacyAttributesSize = 68;

// The drawing description of older forms: fill and line patterns, line
// width, the two long colours, and whether the shape is filled, has a line
// and a hairline.
struct OldDrawing {
    QDPattern fill{}, line{};
    int16_t lineWidth = 0;
    int32_t foreground = 0, background = 0;   // long colours
    uint8_t filled = 0, hasLine = 0, hairline = 0;
};
// One conversion of an older description: with its patterns, or forced
// (both modes drawn, no dash, no mixing). True when the fill is patterned
// between colours that are still automatic, so that it can only be mixed
// once they are resolved.
bool ConvertOldDrawing(const OldDrawing& inOld, bool inForced, VLayoutObjectDrawingSpec& outSpec);

// The font of a legacy record: the name of its legacy font number, size,
// face bits and justification, no style sheet and no automatic font.
struct LegacyFont {
    VString name;
    int16_t size = 12, face = 0, just = 0;
};

// Copies a legacy entry attributes record (kLegacyAttributesSize bytes)
// into ioAttributes: the lists, the two bounds (reals and times taken from
// their 80-bit form to doubles), the enterable bytes; the scroll-bar and
// multiple-selection bytes are cleared. outDefault receives the default
// value, in the Mac character set.
void ReadLegacyAttributes(const uint8_t* inRecord, saisieatt& ioAttributes, VString& outDefault);

// What the records of field and variable objects add to their chunk
// record: the font, the two legacy colour indexes and the entry attributes
// (owned; null when the record has none).
struct LegacyEntry {
    LegacyFont font;
    int16_t foreground = 0, background = 0;
    saisieatt** attributes = nullptr;

    LegacyEntry() = default;
    LegacyEntry(const LegacyEntry&) = delete;
    LegacyEntry& operator=(const LegacyEntry&) = delete;
    ~LegacyEntry();
    // Hands the attributes over.
    saisieatt** TakeAttributes();
};

// A variable object: at least 42 bytes (a shorter record is skipped whole,
// nothing read); bounds, name (interprocess when the font size is
// negative), font, colours, subtype (its data type guessed from the
// format), command, method, shortcut, display format, the old tip, and the
// entry attributes with the entry filter when the tip's last word says so;
// a 3D button's format padded to its thirteen fields (Pad3DButtonFormat).
[[nodiscard]] int32_t ReadLegacyVariable(const uint8_t* inData, int32_t inLength, VariableChunk& outChunk,
                                         LegacyEntry& outEntry);
// A field object: at least 28 bytes (a shorter record is skipped whole);
// bounds, font, field and table numbers, colours, method, display format,
// the old tip, the entry attributes and filter. Its events are the default
// ones of its selector.
[[nodiscard]] int32_t ReadLegacyField(const uint8_t* inData, int32_t inLength, FieldChunk& outChunk,
                                      LegacyEntry& outEntry);
// A static text or group box: at least 30 bytes (else nothing is read and
// 30 answered); bounds, font, colours and the text.
[[nodiscard]] int32_t ReadLegacyText(const uint8_t* inData, int32_t inLength, TextChunk& outChunk, LegacyFont& outFont,
                                     int16_t (&outColors)[2]);
// A rectangle, rounded rectangle, oval or line: 34 bytes, read only when
// they remain; the drawing converted with its colours.
[[nodiscard]] int32_t ReadLegacyShape(const uint8_t* inData, int32_t inLength, Rect& outBounds, OldDrawing& outDrawing);
// A matrix: the shape's 34 bytes and its rows and columns, 38 bytes.
[[nodiscard]] int32_t ReadLegacyMatrix(const uint8_t* inData, int32_t inLength, MatrixChunk& outChunk,
                                       OldDrawing& outDrawing);
// A group: its bounds, 8 bytes (its members' records follow).
[[nodiscard]] int32_t ReadLegacyGroup(const uint8_t* inData, int32_t inLength, Rect& outBounds);
// A static picture: bounds, the picture's byte count and its bytes padded
// to even (fewer than 12 bytes: nothing read, 12 answered); a count beyond
// what remains is damaged.
[[nodiscard]] int32_t ReadLegacyPicture(const uint8_t* inData, int32_t inLength, Rect& outBounds,
                                        std::vector<uint8_t>& outData);
// A subform: 48 bytes (read only when they remain): bounds, the legacy
// flags converted, the table and the list and detail form names.
[[nodiscard]] int32_t ReadLegacySubform(const uint8_t* inData, int32_t inLength, SubformChunk& outChunk);

}   // namespace ovak::binaryform
