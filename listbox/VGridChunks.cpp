// The binary records of the grid in a binary form: the "GRID" chunk of the
// view with the "GFON" font and "GCLR" background chunks that may follow
// it, and the records of a font and a background. Every read goes through
// the chunk reader, which refuses what runs past the chunk; the first
// failure ends the record and is returned, what was read stays.
#include "listbox/VGridData.h"
#include "listbox/VGridFont.h"
#include "listbox/VGridView.h"
#include "platform/gui/MacLegacyTypes.h"
#include "platform/mac/IFFChunks.h"

namespace {

constexpr int32_t kChunk_GFON = IFF_MakeID("GFON");
constexpr int32_t kChunk_GCLR = IFF_MakeID("GCLR");

// Row style arrays of a binary form hold long integers.
constexpr uint8_t kStyleArrayRange = 10;

}   // namespace

// The record is 12 bytes: three 16-bit numbers, two bytes and a 32-bit colour. Each value reaches
// its member only after its own read succeeded, so a record cut after 6 bytes sets style sheet,
// name and size and leaves face, alignment and colour as they were.
int32_t VGridFont::ReadFromIFF(CustomClientFrame* /*inFrame*/, _GroupContext* ioContext)
{
    int16_t styleSheet = 0, fontNumber = 0, size = 0;
    uint8_t style = 0, justification = 0;
    int32_t color = 0;
    int32_t err = IFF_ReadInt16(ioContext, styleSheet);
    if (err != kIFFOkay)
        return err;
    fStyleSheet = styleSheet;
    if ((err = IFF_ReadInt16(ioContext, fontNumber)) != kIFFOkay)
        return err;
    VOldFontUtils::GetQuickDrawFontName(fontNumber, 0, 0, fName);
    if ((err = IFF_ReadInt16(ioContext, size)) != kIFFOkay)
        return err;
    fSize = size;
    if ((err = IFF_ReadInt8(ioContext, style)) != kIFFOkay)
        return err;
    fFace = FaceFromLegacyStyle(style);
    if ((err = IFF_ReadInt8(ioContext, justification)) != kIFFOkay)
        return err;
    fHAlign = JustificationToAlign(ENTE_justification(justification));
    if ((err = IFF_ReadInt32(ioContext, color)) != kIFFOkay)
        return err;
    fColor.FromAutoOrBGRValue(color);
    fAutoStyleSheet = 0;
    return kIFFOkay;
}

// Takes 8 bytes, the even colour before the odd one. If the second read fails, fEven already has
// its new value and fOdd still has the old one.
int32_t VGridColor::ReadFromIFF(CustomClientFrame* /*inFrame*/, _GroupContext* ioContext)
{
    int32_t even = 0, odd = 0;
    int32_t err = IFF_ReadInt32(ioContext, even);
    if (err != kIFFOkay)
        return err;
    fEven.FromAutoOrBGRValue(even);
    if ((err = IFF_ReadInt32(ioContext, odd)) != kIFFOkay)
        return err;
    fOdd.FromAutoOrBGRValue(odd);
    return kIFFOkay;
}

// The first 25 bytes are mandatory. What follows is optional and known only by its position, so a
// field can be present only if those before it are. When the record announces font chunks, the
// method moves on to them, and the reader may then stand on a later chunk than at the call.
int32_t VGridView::ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext)
{
    int32_t columns = 0, color = 0, fixed = 0;
    int16_t rowHeight = 0, unused16 = 0, selection = 0;
    uint8_t byte = 0;
    int32_t err = IFF_ReadInt32(ioContext, columns);
    if (err != kIFFOkay)
        return err;
    fChunkColumnCount = columns < 0 ? 0 : columns;
    if ((err = IFF_ReadInt16(ioContext, rowHeight)) != kIFFOkay)
        return err;
    SetRowsDynamicHeight(rowHeight, kGridHeight_Pixels);
    if ((err = IFF_ReadInt16(ioContext, unused16)) != kIFFOkay || (err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    SetPendingFlag(kCellPending_HasColHeaders, true);
    // The grid is told it has headers whatever the byte says; the byte decides only whether they
    // are shown. Nothing read here decides about footers, they are turned off outright.
    SetHasColHeaders(true);
    ShowColHeaders(byte != 0);
    ShowColFooters(false);
    // For both scroll bars a zero byte changes nothing: the mode the view already has stays and is
    // not switched to hidden.
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    // A bar shown is a bar of the shown mode, so that the description
    // made of the view shows it too.
    if (byte != 0)
        SetHScrollBarsMode(kGridScrollBar_Shown, true, false);
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    if (byte != 0)
        SetVScrollBarsMode(kGridScrollBar_Shown, true, false);
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay || (err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    fColumnsSortable = byte != 0;
    if ((err = IFF_ReadInt16(ioContext, selection)) != kIFFOkay)
        return err;
    SetCellSelectionMode(selection);
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    fHGridVisible = byte != 0;
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    fVGridVisible = byte != 0;
    if ((err = IFF_ReadInt32(ioContext, color)) != kIFFOkay)
        return err;
    fHGridColor.FromAutoOrBGRValue(color);
    if ((err = IFF_ReadInt32(ioContext, color)) != kIFFOkay)
        return err;
    fVGridColor.FromAutoOrBGRValue(color);

    // Older records end here; each later field is read only when the chunk
    // still has data.
    bool hasFontChunks = false;
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
            return err;
        fRowsMovable = byte != 0;
    }
    // Names come in slot order and carry no slot number. An empty name still uses up its slot, so
    // an empty first name and a filled second one set only the second slot. A chunk that ends
    // early leaves the later slots alone.
    for (int32_t slot = kGridStyle_FontFace; slot <= kGridStyle_BackColor && ioContext->Remaining() > 0; ++slot) {
        ovak::VString name;
        if ((err = ReadVStringFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        if (!name.IsEmpty()) {
            if (VGridData* data = VGridData::CreateGridDataArray(name, kStyleArrayRange)) {
                SetDataStyle(slot, data);
                // Gives up the reference received from CreateGridDataArray. It has to come after
                // SetDataStyle, since before that call it may be the only one.
                data->Release();
            }
        }
    }
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt32(ioContext, fixed)) != kIFFOkay)
            return err;
        SetFixedColumnCount(fixed);
    }
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
            return err;
        hasFontChunks = byte != 0;
    }

    // The default goes in before a font chunk is looked for, so a grid without one uses it, and a
    // font record that fails halfway leaves default values in the fields it did not reach.
    fGridFont = VGridFont::sDefaultColumnFont;
    // The two closing bytes belong to this chunk: once the reader has moved
    // on to the font chunks, the current chunk is another one, whose bytes
    // its own reader takes.
    bool inGridChunk = true;
    if (hasFontChunks) {
        inGridChunk = false;
        int32_t id = GetChunkHdr(ioContext);
        // A background chunk is accepted only directly after a font chunk. When the first header
        // is something else, no second header is read, so that chunk stays the current one.
        if (id == kChunk_GFON) {
            if ((err = fGridFont.ReadFromIFF(inFrame, ioContext)) != kIFFOkay)
                return err;
            id = GetChunkHdr(ioContext);
            if (id == kChunk_GCLR && (err = fBackgroundColor.ReadFromIFF(inFrame, ioContext)) != kIFFOkay)
                return err;
        }
        // Another chunk is left for the list box reader, which finds its
        // ID in the context; a damaged header is an error.
        if (id < 0 && id != kIFFEndMark)
            return id;
    }
    // A record that stops before these two bytes is accepted as well; a single leftover byte is
    // not, as the 16-bit read fails on it.
    if (inGridChunk && ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt16(ioContext, unused16)) != kIFFOkay)
            return err;
    }
    return kIFFOkay;
}

// ---- column records ----------------------------------------------------------

#include "listbox/VGridCellDisplayer.h"
#include "listbox/VGridColumn.h"
#include "listbox/VGridFormat.h"
#include "listbox/VGridHeader.h"
#include "listbox/VGridListDataProvider.h"

namespace {

// A range byte of a binary form: 1 (process) and 2 (interprocess) are
// kept, anything else is 1.
uint8_t RangeFromByte(uint8_t inByte) { return inByte == 1 || inByte == 2 ? inByte : 1; }

}   // namespace

// Both numbers are read before either is applied, so a record cut after the first changes neither
// list.
int32_t VGridListDataProvider::ReadFromIFF(VGridView* inView, CustomClientFrame* /*inFrame*/, _GroupContext* ioContext)
{
    int16_t choice = 0, required = 0;
    int32_t err = IFF_ReadInt16(ioContext, choice);
    if (err != kIFFOkay)
        return err;
    if ((err = IFF_ReadInt16(ioContext, required)) != kIFFOkay)
        return err;
    SetChoiceListID(inView, choice);
    SetRequiredListID(inView, required);
    return kIFFOkay;
}

// The variable is created last, after the optional kind byte, so a failed read returns without
// adding one.
int32_t VGridDataArray::ReadFromIFF(CustomClientFrame* /*inFrame*/, _GroupContext* ioContext)
{
    ovak::VString name;
    uint8_t range = 0;
    int32_t err = ReadVStringFromIFF(ioContext, name);
    if (err != kIFFOkay)
        return err;
    if ((err = IFF_ReadInt8(ioContext, range)) != kIFFOkay)
        return err;
    if (ioContext->Remaining() > 0) {
        uint8_t kind = 0;
        if ((err = IFF_ReadInt8(ioContext, kind)) != kIFFOkay)
            return err;
        // Kinds 0 to 8 are kept, 9 and above become 0.
        SetDesignKind(kind >= 9 ? 0 : kind);
    }
    // With false the pointer takes over the reference that new created and adds none. It is given
    // up when the method ends, so the array must hold its own. A range byte of 2 stays 2, while 0
    // or 7 becomes 1.
    ovak::VRefPtr<VGridVariable> variable(new VGridVariable(name, RangeFromByte(range)), false);
    AddVariable(variable.Get());
    return kIFFOkay;
}

int32_t VGridFormat::ReadFromIFF(CustomClientFrame* /*inFrame*/, _GroupContext* ioContext)
{
    ovak::VString alpha, numeric, trueText, falseText, title;
    uint8_t date = 0, time = 0, picture = 0, boolean = 0, blank = 0;
    int32_t err = ReadVStringFromIFF(ioContext, alpha);
    if (err == kIFFOkay)
        err = ReadVStringFromIFF(ioContext, numeric);
    SetAlphaFormat(alpha);
    SetNumericFormat(numeric);
    if (err != kIFFOkay)
        return err;
    // The list order is the order in the record. The members are assigned only after the loop, so
    // if the third byte is missing, the first two are not applied either.
    for (uint8_t* value : {&date, &time, &picture, &boolean}) {
        if ((err = IFF_ReadInt8(ioContext, *value)) != kIFFOkay)
            return err;
    }
    fDate = date;
    fTime = time;
    fPicture = picture;
    fBoolean = BooleanFormat(boolean);
    if ((err = ReadVStringFromIFF(ioContext, trueText)) != kIFFOkay)
        return err;
    fTrue = trueText;
    if ((err = ReadVStringFromIFF(ioContext, falseText)) != kIFFOkay)
        return err;
    fFalse = falseText;
    if (ioContext->Remaining() > 0) {
        if ((err = ReadVStringFromIFF(ioContext, title)) != kIFFOkay)
            return err;
        fCheckBoxTitle = title;
    }
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt8(ioContext, blank)) != kIFFOkay)
            return err;
        fBlankIfNull = blank != 0 ? 1 : 0;
    }
    return kIFFOkay;
}

// The record may end after the icon location, after the icon source group or after the tip group.
// fIconChanges goes up once at the end of each group, so the shortest record raises it by 1 and a
// full one by 3.
int32_t VGridHeader::ReadFromIFF(CustomClientFrame* /*inFrame*/, _GroupContext* ioContext)
{
    ovak::VString name, variable, title, iconName;
    uint8_t range = 0, unused = 0, location = 0, source = 0;
    int32_t err = ReadVStringFromIFF(ioContext, name);
    if (err != kIFFOkay)
        return err;
    SetName(name);
    if ((err = ReadVStringFromIFF(ioContext, variable)) != kIFFOkay ||
        (err = IFF_ReadInt8(ioContext, range)) != kIFFOkay)
        return err;
    SetVariableName(variable, RangeFromByte(range));
    if ((err = ReadVStringFromIFF(ioContext, title)) != kIFFOkay)
        return err;
    fTitle = title;
    if ((err = IFF_ReadInt8(ioContext, unused)) != kIFFOkay || (err = IFF_ReadInt8(ioContext, location)) != kIFFOkay)
        return err;
    fIconLocation = location;
    ++fIconChanges;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    if ((err = IFF_ReadInt8(ioContext, source)) != kIFFOkay)
        return err;
    fIconSource = source;
    if ((err = ReadVStringFromIFF(ioContext, iconName)) != kIFFOkay)
        return err;
    fIconNameId = iconName;
    if ((err = IFF_ReadInt8(ioContext, unused)) != kIFFOkay)
        return err;
    ++fIconChanges;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    int16_t tipNumber = 0, unused16 = 0;
    if ((err = IFF_ReadInt16(ioContext, tipNumber)) != kIFFOkay)
        return err;
    const ovak::VTipRef* tip = GetHelpTip();
    // A tip counts as empty when it has no name and a number below 1. Number 0 creates nothing on
    // a header with an empty tip, but on one with a real tip it replaces that tip with one made
    // from 0.
    bool tipEmpty = tip == nullptr || (tip->GetName().IsEmpty() && tip->GetNumber() < 1);
    if (tipNumber != 0 || !tipEmpty) {
        ovak::VRefPtr<ovak::VTipRef> old(ovak::VTipRef::CreateOldTipRef(tipNumber), false);
        SetHelpTip(old.Get());
    }
    if ((err = IFF_ReadInt16(ioContext, unused16)) != kIFFOkay ||
        (err = IFF_ReadInt16(ioContext, unused16)) != kIFFOkay)
        return err;
    ++fIconChanges;
    return kIFFOkay;
}

// A column record may end after the enterable byte, the excluded list, the 16-bit script or the
// format kind. Each such end counts as success and leaves the later members as they were; a field
// that is cut in the middle is an error.
int32_t VGridColumn::ReadFromIFF(CustomClientFrame* inFrame, _GroupContext* ioContext)
{
    ovak::VString name, filter;
    uint8_t byte = 0;
    int16_t width = 0, minWidth = 0, maxWidth = 0, excluded = 0, script16 = 0;
    int32_t err = ReadVStringFromIFF(ioContext, name);
    if (err != kIFFOkay)
        return err;
    fName = name;
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    fLayoutVisible = byte != 0;
    if ((err = IFF_ReadInt16(ioContext, width)) != kIFFOkay || (err = IFF_ReadInt16(ioContext, minWidth)) != kIFFOkay ||
        (err = IFF_ReadInt16(ioContext, maxWidth)) != kIFFOkay)
        return err;
    fMinWidth = minWidth;
    fMaxWidth = maxWidth;
    // Written straight into the members: the limits just read are not enforced and the controller
    // is not told, which EnforceLimits and SetWidth would do.
    fWidth = fReferenceWidth = width;
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    fResizable = byte != 0;
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    fEnterable = byte != 0;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;

    if ((err = ReadVStringFromIFF(ioContext, filter)) != kIFFOkay)
        return err;
    SetEntryFilter(filter);
    if ((err = fDisplayer->ReadListDataFromIFF(fView, inFrame, ioContext)) != kIFFOkay)
        return err;
    if ((err = IFF_ReadInt16(ioContext, excluded)) != kIFFOkay)
        return err;
    // Only the number is stored. The tree is loaded by SetupLists, which calls SetExcludedListID
    // when there is a number but no reference.
    fExcludedListID = excluded;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;

    // The flags are bytes of a 64-bit set; a longer field keeps its first
    // eight bytes, and its length is checked against the chunk.
    int32_t flagBytes = 0;
    if ((err = IFF_ReadInt32(ioContext, flagBytes)) != kIFFOkay)
        return err;
    if (flagBytes < 0 || flagBytes > ioContext->Remaining())
        return kIFFShortChunk;
    uint8_t flags[8] = {};
    // A length of 12 keeps 8 bytes and skips 4. A length of 3 keeps 3, and the other five stay
    // zero from the initialiser, so their flags end up off.
    int32_t kept = flagBytes < 8 ? flagBytes : 8;
    if ((err = IFFReadBytes(ioContext, flags, kept)) != kIFFOkay)
        return err;
    for (int32_t skipped = flagBytes - kept; skipped > 0; --skipped) {
        if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
            return err;
    }
    fScriptFlags.ClearAll();
    // Bits run upwards from the lowest of the first byte: flag 10 is bit 2 of byte 1, so a value
    // of 4 there sets it. The loop only sets flags, hence the ClearAll before it.
    for (int32_t bit = 0; bit < 64; ++bit) {
        if ((flags[bit / 8] >> (bit % 8)) & 1)
            fScriptFlags.Set(size_t(bit));
    }
    if ((err = IFF_ReadInt16(ioContext, script16)) != kIFFOkay)
        return err;
    fScript = script16;
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    SetFormatKind(byte);
    if (ioContext->Remaining() == 0)
        return kIFFOkay;
    int32_t script = 0;
    if ((err = IFF_ReadInt32(ioContext, script)) != kIFFOkay)
        return err;
    // When present, the 32-bit number replaces the 16-bit one stored above, which cannot hold
    // numbers beyond 32767.
    fScript = script;
    return kIFFOkay;
}
