// The readers of the form-level and object chunks of binary forms, shared
// by the run-time reader and the form editor's document. Fields are read
// in the chunk's byte order through the chunk layer, which checks every
// read against what remains of the chunk; the fields of a current chunk
// that an older one lacks are read only while bytes remain.
#include "forms/binary/VIFFObjectChunks.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/model/V8ZActionCodes.h"
#include "forms/binary/VIFFOlderListBox.h"
#include "forms/binary/VIFFVariableData.h"
#include "forms/model/VKeyNames.h"
#include "listbox/VGridColumn.h"
#include "platform/core/VBitField.h"
#include "platform/mac/IFFChunks.h"
#include "platform/mac/MacRoman.h"
#include "platform/webview/VWebAreaView.h"

namespace ovak::binaryform {

namespace {

// Chunk readers that fill plain structs: each resets its output, reads the fields that must be
// there, then takes the later ones in stored order, so a short older chunk leaves the struct's
// defaults in place. The read position in the group context is the state the calls share, which
// makes the order of the calls the layout of the chunk. The context's client frame gives the form
// version and the string flags, and these decide which texts are UTF-8 and which are legacy Mac
// text. Variable and older subform chunks are then settled into the current meaning of their
// fields. The last functions move web and spreadsheet area settings to and from value bags and use
// no context.
bool ochk_More(const _GroupContext* inContext) { return inContext->Remaining() > 0; }

// Reads each byte while the chunk has bytes left: as many as remain, in one
// read.
int32_t ochk_ReadBytesIfAny(_GroupContext* ioContext, std::initializer_list<uint8_t*> inValues)
{
    // The bytes land here first, so when the read fails none of the caller's values has changed.
    uint8_t bytes[8];
    assert(inValues.size() <= sizeof bytes && "a run of at most 8 bytes");
    // The assert is gone in a build with NDEBUG, so the size of the buffer also bounds the count.
    // With five values asked for and three bytes left, count is 3: the first three values are set
    // and the last two keep what they held.
    const int32_t count =
        std::min<int32_t>(std::min<int32_t>(int32_t(inValues.size()), int32_t(sizeof bytes)), ioContext->Remaining());
    // A chunk that has already ended is not an error here; it is how an older chunk shows that it
    // lacks these fields.
    if (count <= 0)
        return kIFFOkay;
    const int32_t err = IFFReadBytes(ioContext, bytes, count);
    if (err != kIFFOkay)
        return err;
    // Bytes are handed out in the order of the list, so the list must follow the stored order;
    // values past count are not touched.
    int32_t i = 0;
    for (uint8_t* value : inValues) {
        if (i == count)
            break;
        *value = bytes[i++];
    }
    return kIFFOkay;
}

// Gives the form-wide data behind the chunk. The cast holds only when the client frame of the
// context is a CustomClientFrame; a null passes through, and FormVersionOf and StringFlagsOf turn
// it into 0.
const CustomClientFrame* ochk_Frame(const _GroupContext* inContext)
{
    return reinterpret_cast<const CustomClientFrame*>(inContext->clientFrame);
}

// The caller chooses the encoding from the string flag bit that belongs to this kind of text, so
// one form can mix UTF-8 texts with legacy ones. Both forms carry their own length.
int32_t ochk_ReadPascalText(_GroupContext* ioContext, bool inUTF8, VString& outText)
{
    return inUTF8 ? IFFReadUTF8PString(ioContext, outText) : IFFReadMacPString(ioContext, outText, 255);
}

// The subtypes that run no command.
bool ochk_NoCommandSubtype(int32_t inSubtype)
{
    // StoredAction uses this to drop a command number stored with one of these subtypes.
    return inSubtype == 3 || inSubtype == 4 || inSubtype == 9 || inSubtype == 19 || inSubtype == 20;
}

// The head of field and variable chunks.
int32_t ochk_ReadEditableHead(_GroupContext* ioContext, EditableChunk& ioChunk)
{
    int32_t err = ReadBounds(ioContext, ioChunk.frame.bounds);
    // The two flag bytes are stored as they were written, whatever the order.
    uint8_t flags[2] = {0, 0};
    // The middle word is read to keep the position right and is not kept; the first and third go
    // to the chunk.
    int16_t words[3] = {0, 0, 0};
    // Each step runs only while the ones before it succeeded, so the single test after the last
    // step covers them all.
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, flags, 2);
    if (err == kIFFOkay)
        err = IFFReadWords(ioContext, words, sizeof words);
    if (err == kIFFOkay)
        err = IFFReadPaddedPString(ioContext, ioChunk.format.bytes);
    if (err != kIFFOkay)
        return err;
    ioChunk.spellCheck = flags[0];
    ioChunk.fixedPrintFrame = flags[1];
    ioChunk.storedWord = words[0];
    ioChunk.methodNumber = words[2];
    // A format text of a form that stores legacy texts is taken to UTF-8.
    BinaryUnion& format = ioChunk.format;
    // The flag bit being clear means legacy text. The first byte of the format is its length, so
    // an empty format is skipped, and a format that is not a text must not be converted as one. If
    // the conversion fails, the format stays as read.
    if ((StringFlagsOf(ioContext) & kStrings_StaticTexts) == 0 && format.bytes[0] != 0 &&
        DisplayFormatIsString(format)) {
        VString text;
        if (MacStringToVString(format.bytes + 1, format.bytes[0], text))
            VStringToDisplayFormat(text, format);
    }
    return kIFFOkay;
}

// The first 32 events, stored before the whole set in every current chunk.
int32_t ochk_ReadLowEvents(_GroupContext* ioContext, EditableChunk& ioChunk)
{
    // No bytes left means an older chunk: eventsRead stays false, and the default events are
    // filled in once the chunk is read.
    if (!ochk_More(ioContext))
        return kIFFOkay;
    int32_t low = 0;
    const int32_t err = IFF_ReadInt32(ioContext, low);
    if (err == kIFFOkay) {
        // The cast to unsigned keeps bit 31 from spreading into the upper half of the wider event
        // set: 0x80000000 stays that value instead of becoming 0xFFFFFFFF80000000.
        ioChunk.events = uint32_t(low);
        ioChunk.eventsRead = true;
    }
    return err;
}

int32_t ochk_ReadFlagsByte(_GroupContext* ioContext, EditableChunk& ioChunk)
{
    // Tested before the read, because reading the last byte would leave nothing to test. It tells
    // a stored 0 from a missing byte.
    ioChunk.flagsRead = ochk_More(ioContext);
    return ReadByteIfAny(ioContext, ioChunk.flags);
}

// The whole set of events, when the chunk holds its length at least.
int32_t ochk_ReadAllEvents(_GroupContext* ioContext, EditableChunk& ioChunk)
{
    // Fewer than four bytes cannot hold the length. They are left unread, and the optional fields
    // that follow take them.
    if (ioContext->Remaining() < 4)
        return kIFFOkay;
    // This goes into the same field as the low 32 events read earlier, so it must come after them.
    const int32_t err = ReadEventFlags(ioContext, ioChunk.events);
    if (err == kIFFOkay)
        ioChunk.eventsRead = true;
    return err;
}

// The method number and the bytes and help tip right after it; the tip
// of the chunk, when it has one, replaces that of the old tip number.
int32_t ochk_ReadMethodAndTip(_GroupContext* ioContext, EditableChunk& ioChunk)
{
    // Made first, so that this tip remains when the chunk ends here or brings no tip of its own.
    // AdoptRef takes over the reference that the creating call hands out.
    if (ioChunk.oldTip != 0)
        ioChunk.tip = AdoptRef(VTipRef::CreateOldTipRef(ioChunk.oldTip));
    if (!ochk_More(ioContext))
        return kIFFOkay;
    // Taken before the read, so the offset points at the method number itself and not behind it.
    ioChunk.methodOffset = ioContext->position;
    int32_t err = IFF_ReadInt32(ioContext, ioChunk.methodID);
    if (err != kIFFOkay)
        return err;
    // A chunk that reaches the method number counts as current. The settling steps test this mark
    // before they give older chunks their defaults, and the readers use it to go on to the later
    // fields.
    ioChunk.current = true;
    // Read only to keep autoDrag at its place, the fifth byte of the run; its value is dropped.
    uint8_t reserved = 0;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&ioChunk.styled, &ioChunk.contextMenu, &ioChunk.autoDrop, &reserved,
                                               &ioChunk.autoDrag})) != kIFFOkay)
        return err;
    // The call answers in two ways, a tip and an error in err. The tip is adopted before err is
    // tested, so its reference has an owner even on the early return; a null result leaves the tip
    // made from the old number.
    if (VTipRef* tip = VTipRef::CreateFromIFF(ioContext, err); tip != nullptr)
        ioChunk.tip = AdoptRef(tip);
    if (err != kIFFOkay)
        return err;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&ioChunk.wordWrap, &ioChunk.multiLine, &ioChunk.focusableText})) !=
        kIFFOkay)
        return err;
    if ((err = ReadStringIfAny(ioContext, ioChunk.entryFilter)) != kIFFOkay ||
        (err = ReadStringIfAny(ioContext, ioChunk.defaultValue)) != kIFFOkay)
        return err;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&ioChunk.storeDefaultStyle, &ioChunk.showSelection, &ioChunk.flag560,
                                               &ioChunk.choice562})) != kIFFOkay)
        return err;
    return kIFFOkay;
}

// The conversions of a variable chunk after reading.
// The fields of a text format split at ";" (an empty format is one empty
// field), set as the format helpers set them: field n (from 1) becomes
// inText in a format of max(min(fields, inLimit), n) fields whose empty
// fields take inFiller.
void ochk_SetFormatField(std::vector<VString>& ioFields, const VString& inText, size_t inField, size_t inLimit,
                         const VString& inFiller)
{
    // With 1 field, field number 7 and limit 13, the size becomes max(min(1, 13), 7) = 7. With 15
    // fields, number 13 and limit 13 it becomes 13, so the last two are cut off.
    ioFields.resize(std::max(std::min(ioFields.size(), inLimit), inField));
    // Set before the fill below, so an empty inText would take the filler too.
    ioFields[inField - 1] = inText;
    for (VString& field : ioFields)
        if (field.IsEmpty())
            field = inFiller;
}

}   // namespace

// Splits the format, brings it to thirteen fields and joins it again. An empty format first
// becomes seven fields with "1" in the seventh, then thirteen, which gives
// ";0;0;0;0;0;1;0;0;0;0;0;0". A format that has only the title "OK" gives the same with "OK" in
// front. A format that already has thirteen fields keeps them all, empty ones included.
void Pad3DButtonFormat(BinaryUnion& ioFormat)
{
    VString text;
    DisplayFormatToVString(ioFormat, text);
    std::vector<VString> fields;
    VIndex start = 1;
    // Text positions count from 1, and the loop runs one past the end so that the end closes the
    // last field as a ";" would. An empty text thus gives one empty field, and "a;" gives two
    // fields.
    for (VIndex i = 1; i <= text.GetLength() + 1; ++i)
        if (i > text.GetLength() || text.GetUniChar(i) == ';') {
            VString field;
            // Two separators side by side leave i equal to start; the substring call is then
            // skipped and the field stays empty.
            if (i > start)
                text.GetSubString(start, i - start, field);
            fields.push_back(field);
            start = i + 1;
        }
    // A format with no separator has at most a title, so the seventh field gets "1" here, before
    // the step below would fill it with "0".
    if (fields.size() <= 1)
        ochk_SetFormatField(fields, VString("1"), 7, 13, VString());
    // Any other count is brought to thirteen, and the thirteenth field is set to "0" even when a
    // longer format had a value there.
    if (fields.size() != 13) {
        // Noted before the fill, which would turn an empty title into "0"; the title is then
        // cleared again.
        const bool noTitle = fields.front().IsEmpty();
        ochk_SetFormatField(fields, VString("0"), 13, 13, VString("0"));
        if (noTitle)
            fields.front().Clear();
    }
    VString joined;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined.AppendUniChar(';');
        joined.AppendString(fields[i]);
    }
    VStringToDisplayFormat(joined, ioFormat);
}

// The legacy layout of the flags of older subform chunks: bit 11 the list
// of records, with bit 12 the actions of a double click; bit 10 a
// selectable list, with bit 12 the action of a double click in a row.
void ConvertLegacySubformFlags(SubformChunk& ioChunk)
{
    // Copied first, because the flags are rewritten below while the old bits still decide the
    // rest.
    const uint16_t legacy = ioChunk.flags;
    // Bits 13 to 15 and bit 7 carry over as they are. The old bits 10 to 12 are dropped here,
    // since their meaning moves to other fields.
    ioChunk.flags = uint16_t((legacy & 0xE000) | (legacy & 0x0080));
    ioChunk.vertical = 1;
    ioChunk.rowAction = ioChunk.emptyAreaAction = ioChunk.selectionMode = 0;
    // Bit 11 wins when bit 10 is set as well. Legacy 0x1800 gives flags 0x1800 with actions 12 and
    // 14; legacy 0x0800 gives the same flags with both actions 0, as bit 12 no longer stands for
    // the double click.
    if (legacy & 0x0800) {
        ioChunk.flags |= 0x1800;
        if (legacy & 0x1000) {
            ioChunk.rowAction = 12;
            ioChunk.emptyAreaAction = 14;
        }
    } else if (legacy & 0x0400) {
        // Legacy 0x1400 ends as flags 0, selection mode 1 and row action 30; legacy 0x0400 gives
        // the same with row action 0.
        ioChunk.selectionMode = 1;
        ioChunk.rowAction = (legacy & 0x1000) ? 30 : 0;
    }
}

namespace {

// Runs once, after the whole chunk has been read, and fills in what an older chunk did not store.
// The steps depend on each other: the data type is settled before the drag and drop defaults look
// at it, and the presence and data type marks must come from the reader, because a stored 0 looks
// the same as a missing byte.
void ochk_SettleVariable(VariableChunk& ioVar, bool inPresenceRead, bool inDataTypeRead, uint8_t inSelector,
                         uint8_t inLegacyKey, uint8_t inLegacyKeyCode, uint16_t inLegacyModifiers,
                         uint16_t inStringFlags)
{
    // The same fields go in and come out. StoredAction allows this: it copies the action text
    // before it writes its results and takes the command by value.
    StoredAction(ioVar.subtype, ioVar.action, ioVar.command, ioVar.action, ioVar.command);
    if (!inDataTypeRead) {
        // Older chunks give no data type: the display format tells it.
        if (ioVar.subtype == 15)
            ioVar.subtype = 0;
        // Only these kinds have their type guessed from the format. DataTypeOfKind then has the
        // last word for every subtype, with the guessed or default type as its input.
        const int16_t kind = VariableKind(ioVar.subtype);
        if (kind == 13 || kind == 25 || kind == 27 || kind == 28 || kind == 31)
            ioVar.dataType = GuessDataType(ioVar.format.bytes, ioVar.dataType, ioVar.verticalBar != 0);
        ioVar.dataType = DataTypeOfKind(ioVar.subtype, ioVar.dataType);
    }
    // A form that stores its display formats gives 3D buttons all thirteen
    // fields of theirs.
    if (ioVar.subtype >= 18 && ioVar.subtype <= 20 && (inStringFlags & kStrings_StaticTexts) != 0)
        Pad3DButtonFormat(ioVar.format);
    if (ioVar.subtype == 23) {
        // A hierarchical list of a chunk older than the presence marker.
        if (!inPresenceRead && ioVar.frame.appearance == 0)
            ioVar.frame.appearance = 1;
        // These values replace whatever the chunk stored for the scroll bar and transparency,
        // because the chunk ended before the method number.
        if (!ioVar.current) {
            ioVar.verticalBar = 1;
            ioVar.transparent = 0;
        }
    }
    // Neither the low events nor the whole set was stored. The selector is turned round for the
    // call: a selector of 0 passes 1, and any other passes 0.
    if (!ioVar.eventsRead)
        ioVar.events = DfltScriptFlags(uint8_t(ioVar.subtype), inSelector == 0 ? 1 : 0);
    if (!ioVar.current) {
        const int32_t s = ioVar.subtype;
        // A text area with a scroll bar in an older chunk is drawn opaque, whatever its
        // transparency byte says.
        if ((s == 0 || s == 1) && (ioVar.verticalBar != 0 || ioVar.horizontalBar != 0))
            ioVar.transparent = 0;
        // This looks at the settled data type, so it must stay below the guess made from the
        // display format. Types 3 and 10 keep the drag and drop bytes they have.
        if ((s == 0 || s == 1 || s == 25) && ioVar.dataType != 3 && ioVar.dataType != 10) {
            // Their texts drag and drop by themselves in every structure
            // version this system opens (all of them after version 14).
            ioVar.autoDrag = 1;
            ioVar.autoDrop = 1;
        }
    }
    // A current shortcut wins over the legacy one.
    if ((!ioVar.shortcutText.IsEmpty() && !ioVar.shortcutText.IsNull()) || ioVar.shortcutKey != 0)
        return;
    // A legacy key of 0 means that no shortcut was stored, and the three shortcut fields stay as
    // they are.
    if (inLegacyKey != 0) {
        const unsigned char key[1] = {inLegacyKey};
        // A character that cannot be converted leaves the text empty, but the key code and
        // modifiers below are still set.
        if (!MacStringToVString(key, 1, ioVar.shortcutText))
            ioVar.shortcutText.Clear();
        ioVar.shortcutKey = int32_t(MacKeyCodeToKeyCode(inLegacyKeyCode));
        ioVar.shortcutModifiers = LegacyShortcutModifiers(inLegacyModifiers);
    }
}

}   // namespace

// A context without a client frame counts as version 0, which ReadFormFlagsChunk treats like
// version 1 and so limits the events to the default layout set.
int16_t FormVersionOf(const _GroupContext* inContext)
{
    const CustomClientFrame* frame = ochk_Frame(inContext);
    return frame != nullptr ? frame->version : 0;
}

// Without a client frame all bits are clear, so the texts that depend on these flags are read as
// legacy Mac text.
uint16_t StringFlagsOf(const _GroupContext* inContext)
{
    const CustomClientFrame* frame = ochk_Frame(inContext);
    return frame != nullptr ? frame->stringFlags : 0;
}

// ---- Form-level chunks

int32_t ReadVersionChunk(_GroupContext* ioContext, VersionChunk& outChunk)
{
    outChunk = VersionChunk();
    int32_t err = IFF_ReadInt16(ioContext, outChunk.formatVersion);
    if (err != kIFFOkay)
        return err;
    // The stamp needs four bytes. With only two or three left it is skipped, keeps its default,
    // and the first two of them are read as the flags below.
    if (ioContext->Remaining() >= 4 && (err = IFF_ReadInt32(ioContext, outChunk.editStamp)) != kIFFOkay)
        return err;
    // Written as a word of the writing machine: read through the swap rule,
    // so a form of the other byte order reads its texts alike.
    int16_t flags = outChunk.formatVersion == 5 ? 1 : 0;
    // A stored word replaces the default even when it is 0. A chunk too short for it keeps 1 for
    // format version 5 and 0 for any other version.
    if (ioContext->Remaining() >= 2 && (err = IFF_ReadInt16(ioContext, flags)) != kIFFOkay)
        return err;
    outChunk.stringFlags = uint16_t(flags);
    return kIFFOkay;
}

int32_t ReadFormFlagsChunk(_GroupContext* ioContext, FormFlagsChunk& outChunk)
{
    FormFlagsChunk& c = outChunk;
    c = FormFlagsChunk();
    const uint16_t strings = StringFlagsOf(ioContext);
    uint8_t byHand = 0;
    int32_t low = 0;
    int32_t err = IFF_ReadInt8(ioContext, byHand);
    if (err == kIFFOkay)
        err = IFF_ReadInt32(ioContext, low);
    if (err != kIFFOkay)
        return err;
    // Any value but 0 counts as true here, unlike the three flags at the end of the chunk, which
    // must be exactly 1.
    c.entryOrderByHand = byHand != 0;
    c.events = uint32_t(low);
    // Forms of version 0 or 1 keep only the default layout events of this first set. If the chunk
    // also holds a whole set, that one is read later into the same field, after this mask.
    if (FormVersionOf(ioContext) <= 1)
        c.events &= DfltLayoutScriptFlags();
    if (ochk_More(ioContext)) {
        // Stored as minimum and maximum width, minimum and maximum height, then the x and y sizes.
        int16_t sizes[6] = {0, 0, 0, 0, 0, 0};
        uint8_t level = 0, fixedWidth = 0, fixedHeight = 0;
        // Once one byte of this group is present, all of it must be; a chunk that ends inside it
        // fails instead of leaving half a set of sizes.
        if ((err = IFFReadWords(ioContext, sizes, sizeof sizes)) != kIFFOkay ||
            (err = IFF_ReadInt8(ioContext, level)) != kIFFOkay ||
            (err = IFF_ReadInt8(ioContext, fixedWidth)) != kIFFOkay ||
            (err = IFF_ReadInt8(ioContext, fixedHeight)) != kIFFOkay ||
            (err = ochk_ReadPascalText(ioContext, (strings & kStrings_SizeAnchor) != 0, c.sizeAnchor)) != kIFFOkay)
            return err;
        c.hasSizes = true;
        c.minWidth = sizes[0];
        c.maxWidth = sizes[1];
        c.minHeight = sizes[2];
        c.maxHeight = sizes[3];
        c.sizeX = sizes[4];
        c.sizeY = sizes[5];
        c.fixedWidth = fixedWidth != 0;
        c.fixedHeight = fixedHeight != 0;
        // Must come after the two stored bytes are copied, because level 0 overrides both and
        // fixes width and height. Level 1 turns the constraints off, level 2 the dynamic size as
        // well, and any other level leaves everything as stored.
        if (level == 2)
            c.sizeDynamicOff = c.constraintsOff = true;
        else if (level == 1)
            c.constraintsOff = true;
        else if (level == 0)
            c.fixedWidth = c.fixedHeight = true;
    }
    if (ochk_More(ioContext) &&
        (err = ochk_ReadPascalText(ioContext, (strings & kStrings_WindowTitle) != 0, c.windowTitle)) != kIFFOkay)
        return err;
    if (ochk_More(ioContext)) {
        int32_t look = 0;
        if ((err = IFF_ReadInt32(ioContext, look)) != kIFFOkay)
            return err;
        // Stored as a long, of which only the low word counts: 0x00010007 gives look 7.
        c.look = int16_t(uint16_t(uint32_t(look) & 0xFFFFu));
    }
    // The table number and the form name belong together: a chunk that has the first must have the
    // second, of at most 31 bytes.
    if (ochk_More(ioContext) && ((err = IFF_ReadInt16(ioContext, c.inheritedFormTable)) != kIFFOkay ||
                                 (err = IFFReadMacPString(ioContext, c.inheritedFormName, 31)) != kIFFOkay))
        return err;
    // The whole set of event flags; a longer set keeps its first 64 bits.
    if (ochk_More(ioContext) && (err = ReadEventFlags(ioContext, c.events)) != kIFFOkay)
        return err;
    if (ochk_More(ioContext)) {
        if ((err = IFF_ReadInt8(ioContext, c.extraByte)) != kIFFOkay)
            return err;
        // Remembers that the chunk stopped here, which the default zeros of the fields below could
        // not tell from stored zeros.
        c.endsAtExtraByte = !ochk_More(ioContext);
    }
    // The second byte is read only to keep flagB in the third place; its value is dropped.
    uint8_t flagA = 0, alwaysZero = 0, flagB = 0, memorize = 0;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&flagA, &alwaysZero, &flagB})) != kIFFOkay)
        return err;
    // The byte and the stamp form a pair, so a byte without a full stamp behind it is an error.
    if (ochk_More(ioContext)) {
        int32_t stamp = 0;
        if ((err = IFF_ReadInt8(ioContext, memorize)) != kIFFOkay ||
            (err = IFF_ReadInt32(ioContext, stamp)) != kIFFOkay)
            return err;
        c.geometryStamp = uint32_t(stamp);
    }
    // Only the value 1 sets these flags; a stored 2 reads as false.
    c.flagA = flagA == 1;
    c.flagB = flagB == 1;
    c.memorizeGeometry = memorize == 1;
    return kIFFOkay;
}

// ---- Fields shared by object chunks

int32_t ReadBounds(_GroupContext* ioContext, Rect& outBounds)
{
    // The words come in the member order of Rect. On a failed read the caller's bounds stay as
    // they were.
    int16_t edges[4] = {0, 0, 0, 0};
    const int32_t err = IFFReadWords(ioContext, edges, sizeof edges);
    if (err == kIFFOkay)
        outBounds = Rect{edges[0], edges[1], edges[2], edges[3]};
    return err;
}

// The object names have a flag bit of their own, so they can be UTF-8 while other texts of the
// same form are still legacy, or the other way round.
int32_t ReadObjectName(_GroupContext* ioContext, VString& outName)
{
    return ochk_ReadPascalText(ioContext, (StringFlagsOf(ioContext) & kStrings_ObjectNames) != 0, outName);
}

// Reads a long and a word, but only the low word of the long decides the look: 3 becomes 6, 7
// stays 7, and 0x00010000 becomes 0 because its low word is 0. After a failed read the frame is
// still written, so the caller has to test the result.
int32_t ReadLookAndAppearance(_GroupContext* ioContext, ObjectFrame& ioFrame)
{
    int32_t look = 0;
    int32_t err = IFF_ReadInt32(ioContext, look);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, ioFrame.appearance);
    // Looks 6 and 7 stay; any other look but none becomes the screen look.
    const int16_t low = int16_t(uint16_t(uint32_t(look) & 0xFFFFu));
    ioFrame.look = low == 0 ? 0 : low == 7 ? 7 : 6;
    return err;
}

// Callers pass false when they have read the resizing byte themselves, as the text and matrix
// readers do. Passing true there would take the layer byte for the resizing and shift every byte
// after it.
int32_t ReadTrailingBytes(_GroupContext* ioContext, ObjectFrame& ioFrame, bool inWithResizing)
{
    ObjectFrame& f = ioFrame;
    return inWithResizing
               ? ochk_ReadBytesIfAny(ioContext,
                                     {&f.resizing, &f.layer, &f.listRowVisibility, &f.invisible, &f.userObject})
               : ochk_ReadBytesIfAny(ioContext, {&f.layer, &f.listRowVisibility, &f.invisible, &f.userObject});
}

// Reads a length byte and that many bytes as Mac text, whatever the string flags say; the subform
// readers use it for form names and the library picture reader for the URL. A text that cannot be
// converted comes back empty and is not an error, while a failed read leaves outText alone.
int32_t ReadMacPString(_GroupContext* ioContext, VString& outText)
{
    // One length byte and at most 255 bytes of text, so no stored length can run past the end.
    uint8_t bytes[256] = {0};
    int32_t err = IFF_ReadInt8(ioContext, bytes[0]);
    if (err != kIFFOkay)
        return err;
    // The length comes from the chunk and is compared with what remains before any text byte is
    // read.
    if (bytes[0] > ioContext->Remaining())
        return kIFFShortChunk;
    if (bytes[0] > 0 && (err = IFFReadBytes(ioContext, bytes + 1, bytes[0])) != kIFFOkay)
        return err;
    outText.Clear();
    if (bytes[0] > 0 && !MacStringToVString(bytes + 1, bytes[0], outText))
        outText.Clear();
    return kIFFOkay;
}

// The caller's value doubles as the default: when the chunk has ended it is left alone and the
// call succeeds.
int32_t ReadByteIfAny(_GroupContext* ioContext, uint8_t& ioValue)
{
    return ochk_More(ioContext) ? IFF_ReadInt8(ioContext, ioValue) : kIFFOkay;
}

// The test asks for one byte only. An ended chunk is fine, but a single byte left over makes the
// word read fail, and the caller gets that error.
int32_t ReadWordIfAny(_GroupContext* ioContext, int16_t& ioValue)
{
    return ochk_More(ioContext) ? IFF_ReadInt16(ioContext, ioValue) : kIFFOkay;
}

// As with the word, one to three bytes left over are an error and none at all is not.
int32_t ReadLongIfAny(_GroupContext* ioContext, int32_t& ioValue)
{
    return ochk_More(ioContext) ? IFF_ReadInt32(ioContext, ioValue) : kIFFOkay;
}

// The text is left as it was when the chunk has ended, so a null text set beforehand can still
// mean "not stored".
int32_t ReadStringIfAny(_GroupContext* ioContext, VString& ioText)
{
    return ochk_More(ioContext) ? ReadVStringFromIFF(ioContext, ioText) : kIFFOkay;
}

// ---- Object chunks

int32_t ReadFramedChunk(_GroupContext* ioContext, ObjectFrame& outFrame)
{
    // Only the bounds are required. The name, the look and the last bytes follow in that order,
    // and an older chunk may stop after any of them.
    outFrame = ObjectFrame();
    int32_t err = ReadBounds(ioContext, outFrame.bounds);
    if (err == kIFFOkay && ochk_More(ioContext))
        err = ReadObjectName(ioContext, outFrame.name);
    if (err == kIFFOkay && ochk_More(ioContext))
        err = ReadLookAndAppearance(ioContext, outFrame);
    if (err == kIFFOkay)
        err = ReadTrailingBytes(ioContext, outFrame, true);
    return err;
}

int32_t ReadTextChunk(_GroupContext* ioContext, TextChunk& outChunk)
{
    TextChunk& c = outChunk;
    c = TextChunk();
    // These eight bytes are read to move past them and are not kept.
    uint8_t pattern[8];
    int32_t length = 0;
    int32_t err = ReadBounds(ioContext, c.frame.bounds);
    if (err == kIFFOkay)
        err = IFFReadBytes(ioContext, pattern, sizeof pattern);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, c.opaque);
    if (err == kIFFOkay)
        err = IFF_ReadInt32(ioContext, length);
    if (err != kIFFOkay)
        return err;
    // The text's length is checked before anything is allocated for it.
    if (length < 0 || length > ioContext->Remaining())
        return kIFFShortChunk;
    if (length > 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        if ((err = IFFReadBytes(ioContext, bytes.data(), length)) != kIFFOkay)
            return err;
        // The flag bit picks the encoding of the text. A legacy text that cannot be converted
        // becomes empty, and reading goes on, because the position is already behind it.
        if ((StringFlagsOf(ioContext) & kStrings_StaticTexts) != 0)
            c.text.FromUTF8(reinterpret_cast<const char*>(bytes.data()), VSize(length));
        else if (!MacStringToVString(bytes.data(), length, c.text))
            c.text.Clear();
    }
    if (ochk_More(ioContext) && (err = ReadObjectName(ioContext, c.frame.name)) != kIFFOkay)
        return err;
    if ((err = ReadByteIfAny(ioContext, c.frame.resizing)) != kIFFOkay)
        return err;
    // The two colours come as one block: a chunk that holds part of it fails. The mark tells
    // stored black or zero values from colours that were never there.
    if (ochk_More(ioContext)) {
        if ((err = IFFReadLongs(ioContext, c.colors, sizeof c.colors)) != kIFFOkay)
            return err;
        c.colorsRead = true;
    }
    // The look only after the two colours of older forms.
    if (c.colorsRead && ochk_More(ioContext) && (err = ReadLookAndAppearance(ioContext, c.frame)) != kIFFOkay)
        return err;
    if ((err = ReadTrailingBytes(ioContext, c.frame, false)) != kIFFOkay)
        return err;
    // A single byte left over is ignored here, not reported. The mark separates a stored rotation
    // of 0 from none.
    if (ioContext->Remaining() >= 2) {
        if ((err = IFF_ReadInt16(ioContext, c.rotation)) != kIFFOkay)
            return err;
        c.rotationRead = true;
    }
    return kIFFOkay;
}

// What field and variable objects store alike after their own head: the
// look and appearance, the object name, the low events and flags byte, the
// resizing, the vertical scroll bar, the old tip, transparency and dialect.
static int32_t ochk_ReadEditableMiddle(_GroupContext* ioContext, EditableChunk& c)
{
    int32_t err = kIFFOkay;
    ObjectFrame& f = c.frame;
    if (ochk_More(ioContext) && (err = ReadLookAndAppearance(ioContext, f)) != kIFFOkay)
        return err;
    if (ochk_More(ioContext) && (err = ReadObjectName(ioContext, f.name)) != kIFFOkay)
        return err;
    // The conditions run from left to right and stop at the first error, so this list is the
    // stored order. Moving an entry would shift every field after it.
    if ((err = ochk_ReadLowEvents(ioContext, c)) != kIFFOkay || (err = ochk_ReadFlagsByte(ioContext, c)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, f.resizing)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, c.verticalBar)) != kIFFOkay ||
        (err = ReadLongIfAny(ioContext, c.oldTip)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, c.transparent)) != kIFFOkay)
        return err;
    return ReadLongIfAny(ioContext, c.dialect);
}

int32_t ReadFieldChunk(_GroupContext* ioContext, FieldChunk& outChunk)
{
    FieldChunk& c = outChunk;
    c = FieldChunk();
    int32_t err = ochk_ReadEditableHead(ioContext, c);
    if (err != kIFFOkay)
        return err;
    // Field and table, then the selector and a stored byte, as one block
    // of words.
    uint8_t numbers[6] = {0, 0, 0, 0, 0, 0};
    if ((err = IFFReadWords(ioContext, numbers, sizeof numbers)) != kIFFOkay)
        return err;
    // Copied byte by byte because the array has no alignment promised for a 16-bit read through a
    // cast pointer.
    std::memcpy(&c.fieldNumber, numbers, 2);
    std::memcpy(&c.tableNumber, numbers + 2, 2);
    c.selector = numbers[4];
    c.storedByte = numbers[5];
    ObjectFrame& f = c.frame;
    if ((err = ochk_ReadEditableMiddle(ioContext, c)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, c.horizontalBar)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, f.layer)) != kIFFOkay || (err = ochk_ReadAllEvents(ioContext, c)) != kIFFOkay)
        return err;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&f.listRowVisibility, &f.invisible, &f.userObject, &c.flag515,
                                               &c.flag516, &c.mirror})) != kIFFOkay)
        return err;
    if ((err = ochk_ReadMethodAndTip(ioContext, c)) != kIFFOkay)
        return err;
    // These fields exist only behind the method number, so they are tried only for a chunk that
    // reached it.
    if (c.current && ((err = ReadWordIfAny(ioContext, c.textAngle)) != kIFFOkay ||
                      (err = ReadStringIfAny(ioContext, c.placeholder)) != kIFFOkay ||
                      (err = ReadByteIfAny(ioContext, c.picker)) != kIFFOkay))
        return err;
    // A stored dialect of -2 is turned into 0, here and in the variable reader, so later code
    // meets one value instead of two.
    if (c.dialect == -2)
        c.dialect = 0;
    // Without a stored event set a field takes the default events of its
    // kind of selector.
    if (!c.eventsRead)
        c.events = DfltScriptFlags(0, c.selector);
    return kIFFOkay;
}

// Settles a field against the open database and returns its kind, or 5 when there is no database,
// no table or no such field. Table and field are corrected first, because the kind found with them
// decides transparency and drag and drop.
uint8_t SettleField(V8ZDatabase* inDatabase, int16_t inFormTable, FieldSettings& ioField)
{
    // A table past the last one is replaced by the form's own. With 4 tables, form table 2 and a
    // stored table 9, the field moves to table 2, and a field number of 30 in a table of 12 fields
    // becomes 1. Without a form table the number stays as it is.
    if (inDatabase != nullptr && ioField.table > inDatabase->GetLastTableNo() && inFormTable != 0) {
        ioField.table = inFormTable;
        VDB8ZTableProxy* proxy = inDatabase->GetCritHandle(ioField.table);
        if (proxy != nullptr && ioField.field > proxy->GetFieldCount())
            ioField.field = 1;
    }
    // Table 0 means the table of the form. If the form has none, the number stays 0, no proxy is
    // asked for, and the kind is 5.
    if (ioField.table == 0)
        ioField.table = inFormTable;
    VDB8ZTableProxy* proxy =
        inDatabase != nullptr && ioField.table > 0 ? inDatabase->GetCritHandle(ioField.table) : nullptr;
    const uint8_t kind = proxy != nullptr && proxy->FieldExists(ioField.field)
                             ? VDB8ZTableProxy::GetFieldKind(proxy, ioField.field, nullptr, false)
                             : uint8_t(5);
    // A scroll bar makes the field opaque unless its kind is 3 or 10. An unknown field, kind 5, is
    // treated like the rest here.
    if (kind != 3 && kind != 10 && (ioField.verticalBar != 0 || ioField.horizontalBar != 0))
        ioField.transparent = 0;
    // Their values drag and drop by themselves in every structure version
    // this system opens (all of them after version 14).
    if (!ioField.current && kind != 3 && kind != 5 && kind != 6 && kind != 10) {
        ioField.autoDrag = 1;
        ioField.autoDrop = 1;
    }
    return kind;
}

// Brings the action text and the command number into agreement. A text that is not null wins and
// gives the number, or 0 if it maps to none; a null text means that only a number was stored, and
// the text is derived from that.
void StoredAction(int32_t inSubtype, const VString& inAction, int32_t inCommand, VString& outAction,
                  int32_t& outCommand)
{
    if (!inAction.IsNull()) {
        uint8_t code = 0;
        // The caller may pass the same string as input and output, as ochk_SettleVariable does, so
        // the text is copied before any result is written.
        const VString action = inAction;
        outCommand = actioncodes::MapActionToCommand(action, code) ? code : 0;
        outAction = action;
        return;
    }
    outAction = inAction;
    // For these subtypes a stored number runs nothing, so it is cleared and the action stays null.
    if (inCommand != 0 && ochk_NoCommandSubtype(inSubtype)) {
        outCommand = 0;
        return;
    }
    outCommand = inCommand;
    VString mapped;
    // The map takes one byte, so larger numbers must be kept out: 256 would wrap to 0. A number
    // without a matching action is kept, and the action stays null.
    if (inCommand > 0 && inCommand <= 255 && actioncodes::MapCommandToAction(uint8_t(inCommand), mapped))
        outAction = mapped;
}

int32_t ReadVariableChunk(_GroupContext* ioContext, VariableChunk& outChunk)
{
    VariableChunk& c = outChunk;
    c = VariableChunk();
    // Null here means that the chunk held no action text. StoredAction relies on it to choose
    // between the text and the number.
    c.action.SetNull(true);
    int32_t err = ochk_ReadEditableHead(ioContext, c);
    if (err != kIFFOkay)
        return err;
    ObjectFrame& f = c.frame;
    // The name block: a Pascal string in the legacy encoding, padded to the
    // block's length.
    uint8_t blockLength = 0;
    if ((err = IFF_ReadInt8(ioContext, blockLength)) != kIFFOkay)
        return err;
    // Checked before the block is read; the block's own length byte, the first in it, is checked
    // separately below.
    if (blockLength > ioContext->Remaining())
        return kIFFShortChunk;
    uint8_t block[256] = {0};
    if (blockLength > 0 && (err = IFFReadBytes(ioContext, block, blockLength)) != kIFFOkay)
        return err;
    // The name cannot reach past its block: in a block of 32 bytes a length byte of 40 is cut to
    // 31. An empty block gives a length of 0.
    int nameLength = std::min<int>(block[0], blockLength > 0 ? blockLength - 1 : 0);
    // A name ends at a NUL byte, as the formula that names the variable
    // again (its "Calc" chunk) reads it: both give the same name.
    for (int i = 0; i < nameLength; ++i)
        if (block[1 + i] == 0) {
            nameLength = i;
            break;
        }
    if (nameLength > 0 && !MacStringToVString(block + 1, nameLength, c.variable))
        c.variable.Clear();
    // Subtype, command, six bytes and the legacy shortcut, as one block.
    uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};
    int16_t shortcut = 0, modifiers = 0;
    if ((err = IFF_ReadInt32(ioContext, c.subtype)) != kIFFOkay ||
        (err = IFF_ReadInt32(ioContext, c.command)) != kIFFOkay ||
        (err = IFFReadBytes(ioContext, bytes, sizeof bytes)) != kIFFOkay ||
        (err = IFF_ReadInt16(ioContext, shortcut)) != kIFFOkay ||
        (err = IFF_ReadInt16(ioContext, modifiers)) != kIFFOkay)
        return err;
    // Of the six bytes three are used: the first marks an interprocess variable, the third is the
    // splitter mode, and the fifth is the selector that the default events need.
    c.splitterMode = bytes[2];
    const uint8_t selector = bytes[4];
    // The legacy character is the byte the writing machine put first, the
    // key code the other.
    const uint16_t key = uint16_t(shortcut);
    // The word has already been brought to this machine's order, so the writer's order must be
    // worked out to find its first byte. Bytes 41 08 from a big-endian writer read as 0x4108, with
    // the character 0x41 on top; from a little-endian one they read as 0x0841, with it at the
    // bottom.
    const bool writerBig = (std::endian::native == std::endian::big) != ioContext->swapped;
    const uint8_t legacyKey = uint8_t(writerBig ? key >> 8 : key & 0xFF);
    const uint8_t legacyKeyCode = uint8_t(writerBig ? key & 0xFF : key >> 8);
    // Done before settling, so the steps there see 26 and not 5.
    if (c.subtype == 5)
        c.subtype = 26;
    // An interprocess variable: the legacy lozenge before its name becomes
    // "<>", and the flag byte adds "<>" to a name that does not have it yet
    // (a name with both gets one marker, so it reads back the same).
    if (c.variable.GetLength() > 1 && c.variable.GetUniChar(1) == 0x25CA) {
        // The name is rebuilt from its second character on, so a lozenge followed by "total"
        // becomes "<>total". A lozenge alone is left as it is.
        VString marked("<>"), rest;
        c.variable.GetSubString(2, c.variable.GetLength() - 1, rest);
        c.variable = marked.AppendString(rest);
    }
    if (bytes[0] != 0 &&
        !(c.variable.GetLength() >= 2 && c.variable.GetUniChar(1) == '<' && c.variable.GetUniChar(2) == '>')) {
        VString marked("<>");
        c.variable = marked.AppendString(c.variable);
    }
    if ((err = ochk_ReadEditableMiddle(ioContext, c)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, c.noScrollBars)) != kIFFOkay)
        return err;
    // Asked before the byte is read, as it may be the last one. For hierarchical lists,
    // ochk_SettleVariable needs to know whether it was there, not what it held.
    const bool presenceRead = ochk_More(ioContext);
    uint8_t presence = 0;
    if ((err = ReadByteIfAny(ioContext, presence)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, c.horizontalBar)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, f.layer)) != kIFFOkay || (err = ochk_ReadAllEvents(ioContext, c)) != kIFFOkay)
        return err;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&f.listRowVisibility, &c.threeStates, &f.invisible, &f.userObject,
                                               &c.flag515, &c.flag516})) != kIFFOkay)
        return err;
    // Without a stored data type the settling step derives one from the format, so a missing byte
    // must not pass for a stored 0.
    const bool dataTypeRead = ochk_More(ioContext);
    if ((err = ochk_ReadBytesIfAny(ioContext, {&c.dataType, &c.mirror})) != kIFFOkay ||
        (err = ochk_ReadMethodAndTip(ioContext, c)) != kIFFOkay)
        return err;
    // Each field may be the last one in the chunk. The action comes at the end, and when it is
    // missing it keeps the null set at the start.
    if (c.current && ((err = ReadStringIfAny(ioContext, c.shortcutText)) != kIFFOkay ||
                      (err = ReadLongIfAny(ioContext, c.shortcutKey)) != kIFFOkay ||
                      (err = ReadLongIfAny(ioContext, c.shortcutModifiers)) != kIFFOkay ||
                      (err = ReadByteIfAny(ioContext, c.memorize)) != kIFFOkay ||
                      (err = ReadWordIfAny(ioContext, c.textAngle)) != kIFFOkay ||
                      (err = ReadStringIfAny(ioContext, c.placeholder)) != kIFFOkay ||
                      (err = ReadByteIfAny(ioContext, c.picker)) != kIFFOkay ||
                      (ochk_More(ioContext) && (err = ReadVStringFromIFF(ioContext, c.action)) != kIFFOkay)))
        return err;
    if (c.dialect == -2)
        c.dialect = 0;
    // Last, because it looks at fields from the whole chunk, the legacy shortcut and the current
    // one included.
    ochk_SettleVariable(c, presenceRead, dataTypeRead, selector, legacyKey, legacyKeyCode, uint16_t(modifiers),
                        StringFlagsOf(ioContext));
    return kIFFOkay;
}

int32_t ReadSubformChunk(_GroupContext* ioContext, SubformChunk& outChunk)
{
    SubformChunk& c = outChunk;
    c = SubformChunk();
    ObjectFrame& f = c.frame;
    int16_t flags = 0;
    int32_t err = ReadBounds(ioContext, f.bounds);
    if (err == kIFFOkay)
        err = ReadObjectName(ioContext, f.name);
    if (err == kIFFOkay)
        err = ReadLookAndAppearance(ioContext, f);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, flags);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, c.table);
    if (err == kIFFOkay)
        err = ReadMacPString(ioContext, c.detailForm);
    if (err == kIFFOkay)
        err = ReadMacPString(ioContext, c.listForm);
    if (err != kIFFOkay)
        return err;
    c.flags = uint16_t(flags);
    // Noted before the optional bytes are read. Only a chunk that had some of them and then ended
    // gets its flags converted; one that stops right after the form names keeps them as read.
    const bool any = ochk_More(ioContext);
    if ((err = ochk_ReadBytesIfAny(ioContext, {&f.resizing, &c.autoSize, &f.layer, &f.listRowVisibility})) != kIFFOkay)
        return err;
    // An older chunk ends after the layer bytes.
    if (any && !ochk_More(ioContext)) {
        ConvertLegacySubformFlags(c);
        return kIFFOkay;
    }
    // The command codes of the double-click actions stay as read.
    if ((err = ochk_ReadBytesIfAny(ioContext, {&c.rowAction, &c.emptyAreaAction, &c.selectionMode, &f.invisible,
                                               &f.userObject, &c.vertical})) != kIFFOkay)
        return err;
    // A chunk may end before the method number and is then complete, with the method, variable and
    // events at their defaults.
    if (!ochk_More(ioContext))
        return kIFFOkay;
    c.methodOffset = ioContext->position;
    // Once the method number is there, the variable name and the events must follow; only the last
    // byte may be missing.
    if ((err = IFF_ReadInt32(ioContext, c.methodID)) != kIFFOkay ||
        (err = ReadVStringFromIFF(ioContext, c.variable)) != kIFFOkay ||
        (err = ReadEventFlags(ioContext, c.events)) != kIFFOkay ||
        (err = ReadByteIfAny(ioContext, c.valueKind)) != kIFFOkay)
        return err;
    return kIFFOkay;
}

int32_t ReadMatrixChunk(_GroupContext* ioContext, MatrixChunk& outChunk)
{
    MatrixChunk& c = outChunk;
    c = MatrixChunk();
    int16_t counts[2] = {2, 2};
    int32_t err = ReadBounds(ioContext, c.frame.bounds);
    if (err == kIFFOkay)
        err = ReadObjectName(ioContext, c.frame.name);
    if (err == kIFFOkay)
        err = ReadLookAndAppearance(ioContext, c.frame);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, c.frame.resizing);
    // The resizing byte was read before the counts, which is why the trailing bytes are read
    // without it.
    if (err == kIFFOkay)
        err = IFFReadWords(ioContext, counts, sizeof counts);
    if (err != kIFFOkay)
        return err;
    c.rows = counts[0];
    c.columns = counts[1];
    return ReadTrailingBytes(ioContext, c.frame, false);
}

namespace {

// The end that embedded and library pictures share. It is three runs: single bytes, then look and
// appearance, then single bytes again. If the chunk ends in the first run, the others find nothing
// to read and the call still succeeds.
int32_t ochk_ReadPictureTail(_GroupContext* ioContext, ObjectFrame& ioFrame, PictureTail& outTail)
{
    int32_t err = ochk_ReadBytesIfAny(ioContext, {&outTail.transparent, &ioFrame.resizing, &outTail.display});
    if (err == kIFFOkay && ochk_More(ioContext))
        err = ReadLookAndAppearance(ioContext, ioFrame);
    if (err == kIFFOkay)
        err = ochk_ReadBytesIfAny(ioContext, {&ioFrame.layer, &ioFrame.listRowVisibility, &ioFrame.invisible,
                                              &ioFrame.userObject, &outTail.mirror});
    return err;
}

}   // namespace

int32_t ReadPictureChunk(_GroupContext* ioContext, PictureChunk& outChunk)
{
    PictureChunk& c = outChunk;
    c = PictureChunk();
    int32_t length = 0;
    int32_t err = ReadBounds(ioContext, c.frame.bounds);
    if (err == kIFFOkay)
        err = IFF_ReadInt32(ioContext, length);
    if (err != kIFFOkay)
        return err;
    // A negative length would turn into a huge size below, and one larger than the chunk would
    // allocate room for data that cannot be there.
    if (length < 0 || length > ioContext->Remaining())
        return kIFFShortChunk;
    // The length may still be large, so a failed allocation is turned into an error code and does
    // not leave the reader as an exception.
    try {
        c.data.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return -36;   // memory
    }
    if (length > 0 && (err = IFFReadBytes(ioContext, c.data.data(), length)) != kIFFOkay)
        return err;
    if (ochk_More(ioContext) && (err = ReadObjectName(ioContext, c.frame.name)) != kIFFOkay)
        return err;
    return ochk_ReadPictureTail(ioContext, c.frame, c.tail);
}

int32_t ReadLibraryPictureChunk(_GroupContext* ioContext, LibraryPictureChunk& outChunk)
{
    LibraryPictureChunk& c = outChunk;
    c = LibraryPictureChunk();
    int32_t err = ReadBounds(ioContext, c.frame.bounds);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, c.number);
    if (err == kIFFOkay)
        err = ReadMacPString(ioContext, c.url);
    // The name may be missing here, while the number and the URL must be present.
    if (err == kIFFOkay && ochk_More(ioContext))
        err = ReadObjectName(ioContext, c.frame.name);
    if (err == kIFFOkay)
        err = ochk_ReadPictureTail(ioContext, c.frame, c.tail);
    return err;
}

// The caller tells whether the chunk carries a URL variable. The flag has to match the kind of
// chunk, because nothing in the data shows it and a wrong value would shift all that follows.
int32_t ReadAreaChunk(_GroupContext* ioContext, bool inWithURL, AreaChunk& outChunk)
{
    AreaChunk& c = outChunk;
    c = AreaChunk();
    int32_t err = ReadBounds(ioContext, c.frame.bounds);
    if (err == kIFFOkay)
        err = ReadObjectName(ioContext, c.frame.name);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, c.frame.resizing);
    if (err != kIFFOkay)
        return err;
    // An older chunk ends after the resizing byte. The mark lets the caller tell an area without a
    // stored variable name from one whose name is empty.
    c.named = ochk_More(ioContext);
    if (!c.named)
        return kIFFOkay;
    if ((err = ReadVStringFromIFF(ioContext, c.variable)) != kIFFOkay)
        return err;
    if (inWithURL && (err = ReadVStringFromIFF(ioContext, c.urlVariable)) != kIFFOkay)
        return err;
    if ((err = ochk_ReadBytesIfAny(ioContext, {&c.frame.invisible, &c.contextMenu})) != kIFFOkay)
        return err;
    return ReadWordIfAny(ioContext, c.frame.appearance);
}

int32_t ReadFrameChunk(_GroupContext* ioContext, FrameChunk& outChunk)
{
    FrameChunk& c = outChunk;
    c = FrameChunk();
    // Stored as a word here, not as the long that ReadLookAndAppearance expects, so this reader
    // does its own reading and repeats the same rule for the look below.
    int16_t look = 0;
    int32_t err = ReadBounds(ioContext, c.frame.bounds);
    if (err == kIFFOkay)
        err = ReadObjectName(ioContext, c.frame.name);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, look);
    if (err == kIFFOkay)
        err = IFF_ReadInt16(ioContext, c.frame.appearance);
    // Unlike the other object chunks this one has no optional end: each field up to the kind must
    // be present, or the read fails.
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, c.frame.resizing);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, c.frame.layer);
    if (err == kIFFOkay)
        err = ReadVStringFromIFF(ioContext, c.variable);
    if (err == kIFFOkay)
        err = IFF_ReadInt8(ioContext, c.kind);
    if (err != kIFFOkay)
        return err;
    c.frame.look = look == 0 ? 0 : look == 7 ? 7 : 6;
    // A kind out of range is a process variable.
    if (c.kind != 2)
        c.kind = 1;
    return kIFFOkay;
}

// Kind 2 is an interprocess variable, so "total" becomes "<>total"; any other kind gives the name
// unchanged.
VString FrameVariableName(const VString& inName, uint8_t inKind)
{
    return inKind == 2 ? VString("<>").AppendString(inName) : inName;
}

// Picks the viewer kind. Any engine but 0 asks for "webc" and 0 asks for "webv"; if the wanted one
// is not available, the other is taken. With neither available the answer is still "!webv", so the
// result is never empty.
VString WebAreaKind(int32_t inEngine, bool (*inAvailable)(const char* inKind))
{
    // A predicate given by the caller replaces the real check, so the choice can be made without
    // asking the platform.
    auto available = [inAvailable](const char* inKind) {
        return inAvailable != nullptr ? inAvailable(inKind) : CWebViewerBase::IsViewerKindAvailable(inKind);
    };
    const bool embedded = available("webc"), system = available("webv");
    if (inEngine != 0 && embedded)
        return VString("!webc");
    if (inEngine == 0 && system)
        return VString("!webv");
    return VString(embedded ? "!webc" : "!webv");
}

// Missing keys are handled in two ways: the URL, the progress variable, the method number and the
// layer are reset, but the engine and the method access keep what the caller put there as
// defaults.
void WebAreaSettingsFromBag(const VValueBag& inBag, WebAreaSettings& ioSettings)
{
    using Key = VValueBag::StKey;
    WebAreaSettings& w = ioSettings;
    if (!inBag.GetString(Key("url"), w.urlVariable))
        w.urlVariable.Clear();
    if (!inBag.GetString(Key("progression"), w.progressVariable))
        w.progressVariable.Clear();
    int32_t value = 0;
    w.methodID = inBag.GetLong(Key("numProc"), value) ? value : 0;
    VString text;
    VBitField<64> events;
    if (inBag.GetString(Key("scriptFlags"), text))
        VStringToScriptFlags(text, events);
    // The 64 events lie in two 32-bit words, the first holding the low half: words 1 and 2 give
    // 0x200000001. The second must be widened before the shift.
    w.events = uint64_t(events.GetWord(0)) | (uint64_t(events.GetWord(1)) << 32);
    if (inBag.GetLong(Key("useIntegratedWebkit"), value))
        w.engine = value;
    bool on = false;
    if (inBag.GetBool(Key("allowMethodAccess"), on))
        w.methodAccess = on;
    // Only the low byte is kept, so a stored 256 would read as layer 0.
    w.layer = inBag.GetLong(Key("layer"), value) ? uint8_t(value) : 0;
}

// Writes every key, the layer even when it is 0. The chain stops at the first key that cannot be
// set, so after a false result the bag may hold only the earlier ones.
bool WebAreaSettingsToBag(const WebAreaSettings& inSettings, VValueBag& ioBag)
{
    using Key = VValueBag::StKey;
    const WebAreaSettings& w = inSettings;
    VBitField<64> events;
    events.SetWord(0, uint32_t(w.events));
    events.SetWord(1, uint32_t(w.events >> 32));
    VString flags;
    ScriptFlagsToVString(events, flags);
    return ioBag.SetString(Key("url"), w.urlVariable) && ioBag.SetString(Key("progression"), w.progressVariable) &&
           ioBag.SetLong(Key("numProc"), w.methodID) && ioBag.SetString(Key("scriptFlags"), flags) &&
           ioBag.SetLong(Key("useIntegratedWebkit"), w.engine) &&
           ioBag.SetBool(Key("allowMethodAccess"), w.methodAccess) && ioBag.SetLong(Key("layer"), w.layer);
}

// Returns the spelling from the list, not the caller's, so later code can compare with one form.
// Any other text, an empty one included, becomes "none".
VString SpreadsheetInterface(const VString& inText)
{
    for (const char* known : {"toolbar", "ribbon"})
        if (inText.EqualToString(VString(known), false))
            return VString(known);
    return VString("none");
}

void SpreadsheetAreaSettingsFromBag(const VValueBag& inBag, SpreadsheetAreaSettings& ioSettings)
{
    using Key = VValueBag::StKey;
    namespace T = TabulonBagKeys;
    SpreadsheetAreaSettings& s = ioSettings;
    int32_t value = 0;
    s.methodID = inBag.GetLong(Key(T::numProc), value) ? value : 0;
    VString text;
    VBitField<64> events;
    if (inBag.GetString(Key(T::scriptFlags), text))
        VStringToScriptFlags(text, events);
    s.events = uint64_t(events.GetWord(0)) | (uint64_t(events.GetWord(1)) << 32);
    // The string was just used for the event flags and must not carry them over into the interface
    // name.
    text.Clear();
    // A missing key passes an empty text and so gives "none"; the interface never keeps the
    // caller's old value, whereas the formula bar below does when its key is missing.
    s.userInterface = SpreadsheetInterface(inBag.GetString(Key(T::userInterface), text) ? text : VString());
    bool on = false;
    if (inBag.GetBool(Key(T::withFormulaBar), on))
        s.withFormulaBar = on;
    s.layer = inBag.GetLong(Key(T::layer), value) ? uint8_t(value) : 0;
}

// Writes the settings so that SpreadsheetAreaSettingsFromBag reads them back. For layer 0 the key
// is removed instead of just left out, as the bag may still hold one from earlier, and the reader
// takes a missing key as 0.
bool SpreadsheetAreaSettingsToBag(const SpreadsheetAreaSettings& inSettings, VValueBag& ioBag)
{
    using Key = VValueBag::StKey;
    namespace T = TabulonBagKeys;
    const SpreadsheetAreaSettings& s = inSettings;
    VBitField<64> events;
    events.SetWord(0, uint32_t(s.events));
    events.SetWord(1, uint32_t(s.events >> 32));
    VString flags;
    ScriptFlagsToVString(events, flags);
    bool ok = ioBag.SetLong(Key(T::numProc), s.methodID) && ioBag.SetString(Key(T::scriptFlags), flags) &&
              ioBag.SetString(Key(T::userInterface), s.userInterface) &&
              ioBag.SetBool(Key(T::withFormulaBar), s.withFormulaBar);
    // A layer of 0 is the default: no key.
    if (s.layer == 0)
        ioBag.RemoveAttribute(Key(T::layer));
    else
        ok = ok && ioBag.SetLong(Key(T::layer), s.layer);
    return ok;
}

}   // namespace ovak::binaryform
