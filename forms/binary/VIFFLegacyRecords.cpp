// The flat object records of packed object lists. Every offset is checked
// against the record's bytes before it is read; lengths read from the
// record (display format, text, picture, entry filter) are checked against
// what remains before anything is copied or allocated.
#include "forms/binary/VIFFLegacyRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "designlists/VTipRef.h"
#include "forms/binary/VIFFVariableData.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VKeyNames.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "forms/records/VDisplayFormat.h"
#include "platform/mac/MacRoman.h"
#include "values/EntryAttributes8Z.h"
#include "values/LegacyColors8Z.h"
#include "values/LegacyForms.h"

namespace ovak::binaryform {

namespace {

// For variable, field, text and picture records these are the sizes of the fixed part only: a
// display format, characters or picture data follow it. The other records have no variable part,
// so their size is the whole record. A matrix is a shape's 34 bytes plus two words, which gives
// 38.
constexpr int32_t kLrec_VariableSize = 42, kLrec_FieldSize = 28, kLrec_TextSize = 30, kLrec_ShapeSize = 34,
                  kLrec_MatrixSize = 38, kLrec_GroupSize = 8, kLrec_PictureSize = 12, kLrec_SubformSize = 48;
// A legacy default value holds at most this many characters.
constexpr int kLrec_MaxDefault = 31;
// Where the bounds lie in an entry attributes record, and their value.
constexpr size_t kLrec_Bounds[2] = {10, 22};

// Copies instead of casting the pointer, because records follow one another at byte offsets that
// need not suit an int16_t. The caller has already checked that two bytes remain.
int16_t lrec_Word(const uint8_t* inAt)
{
    int16_t value = 0;
    std::memcpy(&value, inAt, sizeof value);
    return value;
}

int32_t lrec_Long(const uint8_t* inAt)
{
    int32_t value = 0;
    std::memcpy(&value, inAt, sizeof value);
    return value;
}

// Takes four words in the order of Rect's members. Every record begins with them, so each reader
// passes its own start.
Rect lrec_Bounds(const uint8_t* inAt)
{
    return Rect{lrec_Word(inAt), lrec_Word(inAt + 2), lrec_Word(inAt + 4), lrec_Word(inAt + 6)};
}

// Rounds an odd count up: 5 gives 6, and 6 stays 6. Near the top of the int32_t range the sum
// would overflow, so a count read from a record must be bounded before it comes here.
int32_t lrec_Even(int32_t inCount) { return inCount + (inCount & 1); }

// A zero or negative length gives an empty text, and so does a failed conversion, whatever it may
// have left in the string.
VString lrec_MacText(const uint8_t* inBytes, int inLength)
{
    VString text;
    if (inLength > 0 && !MacStringToVString(inBytes, inLength, text))
        text.Clear();
    return text;
}

// Size and face take part in the name lookup as well as being kept. A caller whose size carries a
// sign flag must therefore strip it first, as ReadLegacyVariable does.
LegacyFont lrec_Font(int16_t inNumber, int16_t inSize, int16_t inFace, int16_t inJust)
{
    LegacyFont font;
    VOldFontUtils::GetQuickDrawFontName(inNumber, inSize, inFace, font.name);
    font.size = inSize;
    font.face = inFace;
    font.just = inJust;
    return font;
}

// A display format of Mac characters at inAt (length byte unsigned),
// taken to the format the editor keeps (texts in UTF-8); the bytes used,
// padded to even, or kLegacyDamaged when it does not fit.
int32_t lrec_Format(const uint8_t* inAt, int32_t inRoom, BinaryUnion& outFormat)
{
    // Without even the length byte there is no format to read. An empty format still needs that
    // byte, so a variable or field record that ends at its fixed part is damaged.
    if (inRoom < 1)
        return kLegacyDamaged;
    // Unsigned, so up to 255 characters can be claimed. The next test counts the length byte too:
    // a length of 9 needs a room of 10.
    const uint8_t length = inAt[0];
    if (1 + int32_t(length) > inRoom)
        return kLegacyDamaged;
    // Clearing first leaves no bytes of an earlier format behind a shorter one. The raw bytes go
    // in before the string test because that test looks at the union itself. A format that is not
    // a string, or whose text does not convert, stays as these raw bytes.
    outFormat = BinaryUnion();
    std::memcpy(outFormat.bytes, inAt, size_t(1) + length);
    if (length != 0 && DisplayFormatIsString(outFormat)) {
        VString text;
        if (MacStringToVString(outFormat.bytes + 1, length, text))
            VStringToDisplayFormat(text, outFormat);
    }
    // The answer counts the length byte and the pad: a length of 4 uses 5 bytes and answers 6.
    return lrec_Even(1 + length);
}

// The old tip and, when its last word says so, the entry attributes and
// the entry filter, from inAt; the bytes used or kLegacyDamaged.
int32_t lrec_TipAndAttributes(const uint8_t* inAt, const uint8_t* inEnd, EditableChunk& ioChunk, LegacyEntry& ioEntry)
{
    // The tip reader moves this cursor past what it consumed, and everything after the tip is
    // found from it.
    const uint8_t* cursor = inAt;
    ioChunk.tip = AdoptRef(VTipRef::CreateFromOldFO8Z(cursor, inEnd));
    // The last word of the tip, just behind the cursor, says whether attributes follow. When it is
    // zero, or the tip took fewer than two bytes, the record ends here and the chunk keeps its
    // default value and entry filter as they were.
    if (cursor - inAt < 2 || lrec_Word(cursor - 2) == 0)
        return int32_t(cursor - inAt);
    // The extra byte is the filter's length, which is present even for an empty filter. At least
    // 69 bytes must therefore remain.
    if (inEnd - cursor < int32_t(kLegacyAttributesSize) + 1)
        return kLegacyDamaged;
    saisieatt** attributes = newsatt();
    if (attributes == nullptr)
        return kLegacyDamaged;
    ReadLegacyAttributes(cursor, **attributes, ioChunk.defaultValue);
    // An entry that is used again may still own attributes from an earlier record. They are
    // released before the pointer is replaced, or they would leak.
    if (ioEntry.attributes != nullptr)
        delsatt(&ioEntry.attributes);
    // From here the entry owns the attributes, so a damaged filter below can return without
    // releasing them.
    ioEntry.attributes = attributes;
    cursor += kLegacyAttributesSize;
    const uint8_t length = cursor[0];
    if (1 + int32_t(length) > inEnd - cursor)
        return kLegacyDamaged;
    ioChunk.entryFilter = lrec_MacText(cursor + 1, length);
    cursor += 1 + length;
    // The filter is padded to an even count, within the record.
    if (((1 + length) & 1) != 0 && cursor < inEnd)
        ++cursor;
    // Counts tip, attributes, filter and pad. A filter of 4 characters takes 5 bytes and a pad,
    // unless the record ends before the pad, which is accepted.
    return int32_t(cursor - inAt);
}

// A key of 0 means no shortcut. The key code and modifiers are then ignored, and all three fields
// stay cleared.
void lrec_Shortcut(uint8_t inKey, uint8_t inKeyCode, uint16_t inModifiers, VariableChunk& ioVar)
{
    ioVar.shortcutText.Clear();
    ioVar.shortcutKey = 0;
    ioVar.shortcutModifiers = 0;
    if (inKey == 0)
        return;
    const unsigned char key[1] = {inKey};
    ioVar.shortcutText = lrec_MacText(key, 1);
    ioVar.shortcutKey = int32_t(MacKeyCodeToKeyCode(inKeyCode));
    ioVar.shortcutModifiers = LegacyShortcutModifiers(inModifiers);
}

// Needs the first 34 bytes of a shape or matrix record, which the caller checks. The record has no
// hairline flag, so that field keeps the 0 of a fresh OldDrawing. The two colour words are
// converted together into long colours.
void lrec_ReadDrawing(const uint8_t* inData, OldDrawing& outDrawing)
{
    outDrawing = OldDrawing();
    outDrawing.lineWidth = lrec_Word(inData + 8);
    outDrawing.filled = inData[12];
    outDrawing.hasLine = inData[13];
    std::memcpy(outDrawing.fill.pat, inData + 14, 8);
    std::memcpy(outDrawing.line.pat, inData + 22, 8);
    OldCol2New(lrec_Word(inData + 30), lrec_Word(inData + 32), &outDrawing.foreground, &outDrawing.background);
}

bool lrec_IsPattern(const QDPattern& inPattern, const QDPattern& inOther)
{
    return std::memcmp(inPattern.pat, inOther.pat, sizeof inPattern.pat) == 0;
}

}   // namespace

// The old foreground becomes the line colour and the old background the fill colour. A forced
// conversion never asks for mixing, because its fill branch does not look at the pattern.
bool ConvertOldDrawing(const OldDrawing& inOld, bool inForced, VLayoutObjectDrawingSpec& outSpec)
{
    const QDPattern& black = legacypatterns::Black();
    const QDPattern& white = legacypatterns::White();
    outSpec = VLayoutObjectDrawingSpec();
    outSpec.SetDashIndex(0);
    // The order of the tests matters. Black is a plain line, no line comes next, then white, and
    // any other pattern becomes a dash whose index replaces the 0 set above.
    if (inForced || (inOld.hasLine != 0 && lrec_IsPattern(inOld.line, black))) {
        outSpec.SetLineMode(1);
    } else if (inOld.hasLine == 0) {
        outSpec.SetLineMode(0);
    } else if (lrec_IsPattern(inOld.line, white)) {
        outSpec.SetLineMode(2);
    } else {
        outSpec.SetLineMode(VLayoutObjectDrawingSpec::kLine_Dashed);
        outSpec.SetDashIndex(int16_t(legacypatterns::GetLineDashPatternIndex(inOld.line)));
    }
    outSpec.SetCornerRadius(5);
    outSpec.SetLineWidth(inOld.lineWidth <= 0 ? 1 : inOld.lineWidth);
    outSpec.SetHairline(false);
    V8ZColor line, fill;
    line.From8ZLongColor(inOld.foreground);
    fill.From8ZLongColor(inOld.background);
    outSpec.SetLineColor(line);
    outSpec.SetFillColor(fill);
    bool needsMixing = false;
    // An unfilled shape gets mode 0 and a black pattern mode 2. Other patterns get mode 1: white
    // keeps the background colour as it is, the rest blend line and fill colours according to the
    // pattern.
    if (inForced) {
        outSpec.SetFillMode(1);
    } else if (inOld.filled == 0) {
        outSpec.SetFillMode(0);
    } else if (lrec_IsPattern(inOld.fill, black)) {
        outSpec.SetFillMode(2);
    } else {
        outSpec.SetFillMode(1);
        if (!lrec_IsPattern(inOld.fill, white)) {
            // An automatic colour has no final value yet, so nothing can be blended. The spec
            // keeps the unmixed background, and the true answer tells the caller to mix later.
            if (line.GetAutomaticColor() != 0 || fill.GetAutomaticColor() != 0) {
                needsMixing = true;
            } else {
                VColor mixed;
                legacypatterns::MakeFillColor(inOld.fill, line.GetColor(), fill.GetColor(), mixed);
                fill.SetColor(mixed);
                outSpec.SetFillColor(fill);
            }
        }
    }
    // Comes last because a hairline overrides the width set above: an old width of 4 with a
    // hairline ends as 1.
    if (inOld.hairline != 0) {
        outSpec.SetHairline(true);
        outSpec.SetLineWidth(1);
    }
    return needsMixing;
}

// Only the first 36 bytes of ioAttributes are overwritten, so the caller passes a record that is
// already initialised, as newsatt gives it. inRecord must hold the full 68 bytes.
void ReadLegacyAttributes(const uint8_t* inRecord, saisieatt& ioAttributes, VString& outDefault)
{
    auto* bytes = reinterpret_cast<uint8_t*>(&ioAttributes);
    std::memcpy(bytes, inRecord, 36);
    // The length byte at 36 is capped so that the text stays within the record: 37 + 31 = 68. A
    // stored length of 200 reads 31 characters.
    const int length = std::min<int>(inRecord[36], kLrec_MaxDefault);
    outDefault = lrec_MacText(inRecord + 37, length);
    // As the newer record's reader: a number the flag says is ignored names
    // no list (else it is packed as given and reads back as none).
    if (ioAttributes.hasChoiceList == 0)
        ioAttributes.choiceList = -1;
    ioAttributes.multipleSelection = 0;
    ioAttributes.verticalScrollBar = 0;
    // Each bound is a kind byte with its value two bytes further on. For the bound at 10 the
    // 80-bit value fills bytes 12 to 21, and for the one at 22 bytes 24 to 33. Bounds of other
    // kinds stay as copied.
    for (size_t at : kLrec_Bounds) {
        const uint8_t kind = bytes[at];
        if (kind == 1 || kind == 11) {
            uint8_t extended[10];
            // The value is taken out first because the converted one goes back to the same place.
            // Clearing all ten bytes keeps the end of the longer form from remaining behind the
            // shorter double.
            std::memcpy(extended, bytes + at + 2, sizeof extended);
            std::memset(bytes + at + 2, 0, sizeof extended);
            Convert10To8(extended, bytes + at + 2);
        }
    }
}

// Frees attributes that nobody took, which covers a reader that fails after having stored them.
LegacyEntry::~LegacyEntry()
{
    if (attributes != nullptr)
        delsatt(&attributes);
}

// Clearing the pointer keeps the destructor from freeing what was handed over. The caller then has
// to release it, and a second call gives null.
saisieatt** LegacyEntry::TakeAttributes()
{
    saisieatt** out = attributes;
    attributes = nullptr;
    return out;
}

// The chunk is reset at the start but outEntry is not: after a record that is too short it still
// holds what it held before. A negative inLength answers 0.
int32_t ReadLegacyVariable(const uint8_t* inData, int32_t inLength, VariableChunk& outChunk, LegacyEntry& outEntry)
{
    VariableChunk& c = outChunk;
    c = VariableChunk();
    c.action.SetNull(true);
    if (inData == nullptr || inLength < kLrec_VariableSize)
        return std::max(inLength, 0);   // skipped whole
    const uint8_t* end = inData + inLength;
    c.frame.bounds = lrec_Bounds(inData);
    // The sign of the font size is the interprocess flag: -12 means size 12 and an interprocess
    // variable. The sign is removed before the font lookup, and the flag is kept until the name
    // has been read.
    int16_t size = lrec_Word(inData + 24);
    const bool interprocess = size < 0;
    size = int16_t(std::abs(size));
    outEntry.font = lrec_Font(lrec_Word(inData + 20), size, inData[22], inData[27]);
    c.spellCheck = inData[26];
    outEntry.foreground = lrec_Word(inData + 28);
    outEntry.background = lrec_Word(inData + 30);
    c.subtype = inData[32];
    c.command = inData[33];
    c.methodNumber = lrec_Word(inData + 34);
    c.fixedPrintFrame = inData[36];
    const uint8_t selector = inData[37];
    lrec_Shortcut(inData[38], inData[39], uint16_t(lrec_Word(inData + 40)), c);
    const int32_t format = lrec_Format(inData + 42, inLength - 42, c.format);
    if (format < 0)
        return kLegacyDamaged;
    // The name field holds 11 characters. A name ends at a NUL byte, as the
    // name block and the formula of the form written from it read it again.
    int nameLength = std::min<int>(inData[8], 11);
    // The name field is bytes 9 to 19, just before the font number at 20. With a length byte of 5
    // and a NUL as the third character, the name keeps 2 characters.
    for (int i = 0; i < nameLength; ++i)
        if (inData[9 + i] == 0) {
            nameLength = i;
            break;
        }
    c.variable = lrec_MacText(inData + 9, nameLength);
    // The prefix is added after the name was cut, so it does not count against the 11 characters:
    // "total" becomes "<>total".
    if (interprocess) {
        VString marked("<>");
        c.variable = marked.AppendString(c.variable);
    }
    // The tip begins after the padded format. A format of 3 characters uses 4 bytes, which puts
    // the tip at 46.
    const int32_t tail = lrec_TipAndAttributes(inData + 42 + format, end, c, outEntry);
    if (tail < 0)
        return kLegacyDamaged;
    // The data type is guessed from the display format, as for chunks
    // that store none.
    const int16_t kind = VariableKind(c.subtype);
    // Only these kinds take a guess from the format. DataTypeOfKind then runs for every subtype
    // with the guess as its input, so the two calls must keep this order.
    if (kind == 13 || kind == 25 || kind == 27 || kind == 28 || kind == 31)
        c.dataType = GuessDataType(c.format.bytes, c.dataType, false);
    c.dataType = DataTypeOfKind(c.subtype, c.dataType);
    // A 3D button gets all thirteen fields of its settings, as the form
    // packed from the record stores its formats and pads them when read.
    if (c.subtype >= 18 && c.subtype <= 20)
        Pad3DButtonFormat(c.format);
    c.events = DfltScriptFlags(uint8_t(c.subtype), selector == 0 ? 1 : 0);
    c.eventsRead = true;
    return 42 + format + tail;
}

// Works as ReadLegacyVariable does, with the format at byte 28. Here too outEntry is left
// untouched when the record is too short.
int32_t ReadLegacyField(const uint8_t* inData, int32_t inLength, FieldChunk& outChunk, LegacyEntry& outEntry)
{
    FieldChunk& c = outChunk;
    c = FieldChunk();
    if (inData == nullptr || inLength < kLrec_FieldSize)
        return std::max(inLength, 0);   // skipped whole
    const uint8_t* end = inData + inLength;
    c.frame.bounds = lrec_Bounds(inData);
    outEntry.font = lrec_Font(lrec_Word(inData + 10), lrec_Word(inData + 12), inData[8], inData[19]);
    c.fieldNumber = lrec_Word(inData + 14);
    c.spellCheck = inData[16];
    // The table number is a single byte here, while the field number above is a word.
    c.tableNumber = inData[17];
    c.selector = inData[18];
    c.fixedPrintFrame = inData[20];
    outEntry.foreground = lrec_Word(inData + 22);
    outEntry.background = lrec_Word(inData + 24);
    c.methodNumber = lrec_Word(inData + 26);
    const int32_t format = lrec_Format(inData + 28, inLength - 28, c.format);
    if (format < 0)
        return kLegacyDamaged;
    const int32_t tail = lrec_TipAndAttributes(inData + 28 + format, end, c, outEntry);
    if (tail < 0)
        return kLegacyDamaged;
    c.events = DfltScriptFlags(0, c.selector != 0 ? 1 : 0);
    c.eventsRead = true;
    return 28 + format + tail;
}

// A short record still answers 30, more than remains, so the caller has to compare the answer with
// its own count before moving on.
int32_t ReadLegacyText(const uint8_t* inData, int32_t inLength, TextChunk& outChunk, LegacyFont& outFont,
                       int16_t (&outColors)[2])
{
    outChunk = TextChunk();
    outFont = LegacyFont();
    outColors[0] = outColors[1] = 0;
    if (inData == nullptr || inLength < kLrec_TextSize)
        return kLrec_TextSize;
    outChunk.frame.bounds = lrec_Bounds(inData);
    outFont = lrec_Font(lrec_Word(inData + 18), lrec_Word(inData + 20), inData[16], lrec_Word(inData + 22));
    outColors[0] = lrec_Word(inData + 24);
    outColors[1] = lrec_Word(inData + 26);
    const int16_t length = lrec_Word(inData + 28);
    if (length < 1)
        return kLrec_TextSize;
    // The full claim is answered even when the text does not fit. With 35 bytes left and a length
    // of 7, the answer is 38 and the text stays empty.
    const int32_t used = kLrec_TextSize + lrec_Even(length);
    // A text beyond the record is not read: the caller refuses the count.
    if (kLrec_TextSize + int32_t(length) <= inLength)
        outChunk.text = lrec_MacText(inData + kLrec_TextSize, length);
    return used;
}

// The answer is 34 whether or not the record was read. Empty bounds and a default drawing are what
// a short record leaves.
int32_t ReadLegacyShape(const uint8_t* inData, int32_t inLength, Rect& outBounds, OldDrawing& outDrawing)
{
    outBounds = Rect{0, 0, 0, 0};
    outDrawing = OldDrawing();
    if (inData != nullptr && inLength >= kLrec_ShapeSize) {
        outBounds = lrec_Bounds(inData);
        lrec_ReadDrawing(inData, outDrawing);
    }
    return kLrec_ShapeSize;
}

// The record begins with the same 34 bytes as a shape, so the drawing is read by the same helper,
// and rows and columns follow.
int32_t ReadLegacyMatrix(const uint8_t* inData, int32_t inLength, MatrixChunk& outChunk, OldDrawing& outDrawing)
{
    outChunk = MatrixChunk();
    outDrawing = OldDrawing();
    if (inData != nullptr && inLength >= kLrec_MatrixSize) {
        outChunk.frame.bounds = lrec_Bounds(inData);
        lrec_ReadDrawing(inData, outDrawing);
        outChunk.rows = lrec_Word(inData + 34);
        outChunk.columns = lrec_Word(inData + 36);
    }
    return kLrec_MatrixSize;
}

int32_t ReadLegacyGroup(const uint8_t* inData, int32_t inLength, Rect& outBounds)
{
    outBounds = Rect{0, 0, 0, 0};
    if (inData != nullptr && inLength >= kLrec_GroupSize)
        outBounds = lrec_Bounds(inData);
    return kLrec_GroupSize;
}

// The outputs are emptied first and the bounds are set last, so a damaged record leaves both
// empty.
int32_t ReadLegacyPicture(const uint8_t* inData, int32_t inLength, Rect& outBounds, std::vector<uint8_t>& outData)
{
    outBounds = Rect{0, 0, 0, 0};
    outData.clear();
    if (inData == nullptr || inLength < kLrec_PictureSize)
        return kLrec_PictureSize;
    // The pad must be present as well: with 17 bytes left the room is 5, and a count of 5 is
    // refused because it needs 6. Comparing the plain count first also keeps a huge one from
    // reaching the rounding, where it would overflow.
    const int32_t count = lrec_Long(inData + 8);
    // The count is checked against what remains before anything is taken.
    if (count < 0 || count > inLength - kLrec_PictureSize || lrec_Even(count) > inLength - kLrec_PictureSize)
        return kLegacyDamaged;
    try {
        outData.assign(inData + kLrec_PictureSize, inData + kLrec_PictureSize + count);
    } catch (const std::bad_alloc&) {
        return kLegacyDamaged;
    }
    outBounds = lrec_Bounds(inData);
    return kLrec_PictureSize + lrec_Even(count);
}

int32_t ReadLegacySubform(const uint8_t* inData, int32_t inLength, SubformChunk& outChunk)
{
    SubformChunk& c = outChunk;
    c = SubformChunk();
    if (inData == nullptr || inLength < kLrec_SubformSize)
        return kLrec_SubformSize;
    c.frame.bounds = lrec_Bounds(inData);
    // The raw flags must be in the chunk before the conversion, which works on the chunk itself.
    c.flags = uint16_t(lrec_Word(inData + 8));
    ConvertLegacySubformFlags(c);
    c.table = lrec_Word(inData + 12);
    // Names longer than their fields (15 and 17 characters) are cut there.
    c.listForm = lrec_MacText(inData + 15, std::min<int>(inData[14], 15));
    // The two name fields fill the rest of the record: bytes 15 to 29 for the list form, the
    // second length at 30, and bytes 31 to 47 for the detail form. A stored length of 40 here
    // reads 17 characters.
    c.detailForm = lrec_MacText(inData + 31, std::min<int>(inData[30], 17));
    return kLrec_SubformSize;
}

}   // namespace ovak::binaryform
