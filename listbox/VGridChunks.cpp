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
    SetHasColHeaders(true);
    ShowColHeaders(byte != 0);
    ShowColFooters(false);
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    if (byte != 0)
        SetPendingFlag(kCellPending_ShowHScrollBar, true);
    if ((err = IFF_ReadInt8(ioContext, byte)) != kIFFOkay)
        return err;
    if (byte != 0)
        SetPendingFlag(kCellPending_ShowVScrollBar, true);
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
    for (int32_t slot = kGridStyle_FontFace; slot <= kGridStyle_BackColor && ioContext->Remaining() > 0; ++slot) {
        ovak::VString name;
        if ((err = ReadVStringFromIFF(ioContext, name)) != kIFFOkay)
            return err;
        if (!name.IsEmpty()) {
            if (VGridData* data = VGridData::CreateGridDataArray(name, kStyleArrayRange)) {
                SetDataStyle(slot, data);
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

    fGridFont = VGridFont::sDefaultColumnFont;
    if (hasFontChunks) {
        int32_t id = GetChunkHdr(ioContext);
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
    if (ioContext->Remaining() > 0) {
        if ((err = IFF_ReadInt16(ioContext, unused16)) != kIFFOkay)
            return err;
    }
    return kIFFOkay;
}
