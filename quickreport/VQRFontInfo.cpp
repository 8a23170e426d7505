// Cell fonts and borders of quick reports, and their chunks in the report
// file.
#include "quickreport/detail/VQRFontInfo.h"

#include "platform/graphics/VFont.h"
#include "quickreport/detail/QRChunkIO.h"

using qr_detail::ReadByte;
using qr_detail::ReadLong;
using qr_detail::ReadWord;
using qr_detail::Remaining;

// Keeps the text style and the cell borders of a quick report and moves each to and from its own
// chunk. Write and Save open a chunk of unknown size, emit the members in a fixed order and close
// it. Read and Load take the members back in that same order, so the two sides have to change
// together. Errors travel as IFF codes, and the first one ends the work.
VQRFontInfo::VQRFontInfo() : fontName(ovak::VFontMgr::GetStdFontName()) {}

bool VQRFontInfo::operator==(const VQRFontInfo& inOther) const
{
    return textColor == inOther.textColor && backColor == inOther.backColor && altBackColor == inOther.altBackColor &&
           size == inOther.size && justification == inOther.justification && style == inOther.style &&
           fontName == inOther.fontName;
}

// Maps a stored code to the values 0, 1 and 2: 9 gives 2, 11 gives 1, and an unlisted code such as
// 5 gives 0.
int16_t VQRFontInfo::MapJustif(int16_t inCode)
{
    switch (inCode) {
        case -1:
        case 9:
            return 2;
        case 1:
        case 11:
            return 1;
        default:
            return 0;
    }
}

int16_t VQRFontInfo::MapJustif(int16_t inCode, int16_t inColumnKind)
{
    // A nonzero code wins over the column kind, even one that maps to 0. Code 0 with kind 8 gives
    // 2, while code 11 with kind 8 gives 1.
    if (inCode != 0)
        return MapJustif(inCode);
    switch (inColumnKind) {
        case 1:
        case 8:
        case 9:
        case 25:
            return 2;
        default:
            return 0;
    }
}

int32_t VQRFontInfo::Write(CIFF_File& ioFile, int32_t inChunkID) const
{
    int32_t err = ioFile.PutCkHdr(inChunkID, kIFFSizeUnknown);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(textColor);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(int16_t(1));
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(size);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(justification);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteWord(int16_t(style));
    if (err == kIFFOkay)
        err = ioFile.IFFWriteString(fontName);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(backColor);
    if (err == kIFFOkay)
        err = ioFile.IFFWriteLong(altBackColor);
    // The chunk is closed only when every member was written; after an error the caller gets a
    // chunk without its end.
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    return err;
}

int32_t VQRFontInfo::Read(CIFF_File& ioFile)
{
    // The version word is read to move past it; the bytes left after the name decide which colours
    // are present. The header must already have been consumed.
    int16_t version = 0, styleWord = 0;
    int32_t err = ReadLong(ioFile, textColor);
    if (err == kIFFOkay)
        err = ReadWord(ioFile, version);
    if (err == kIFFOkay)
        err = ReadWord(ioFile, size);
    if (err == kIFFOkay)
        err = ReadWord(ioFile, justification);
    if (err == kIFFOkay)
        err = ReadWord(ioFile, styleWord);
    if (err == kIFFOkay) {
        style = uint8_t(styleWord);
        err = ioFile.IFFReadString(fontName);
    }
    if (err != kIFFOkay)
        return err;
    // Older writers ended the chunk after the name.
    backColor = 0x00FFFFFF;
    // Both defaults are set before the optional reads, so a chunk with just 4 bytes left gets its
    // backColor and keeps -1 here.
    altBackColor = -1;
    if (Remaining(ioFile) >= 4)
        err = ReadLong(ioFile, backColor);
    if (err == kIFFOkay && Remaining(ioFile) >= 4)
        err = ReadLong(ioFile, altBackColor);
    return err;
}

void VQRBorder::Clear()
{
    // Line style 255 falls to the default case of GetLineThickness, so a cleared edge has
    // thickness 0.0.
    for (VQRBorderEdge& edge : edges)
        edge = VQRBorderEdge{255, kQRDefaultColorMarker};
}

double VQRBorder::GetLineThickness(int32_t inLineStyle)
{
    switch (inLineStyle) {
        case 1:
            return 0.25;
        case 2:
            return 0.5;
        case 3:
            return 1.0;
        case 4:
            return 2.0;
        default:
            return 0.0;
    }
}

void VQRBorder::SetColor(EdgePosition inEdge, int32_t inRGB)
{
    // -1 stands for the default colour outside this class; other values lose their top byte, so
    // 0x12345678 is kept as 0x345678.
    edges[inEdge].color = inRGB == -1 ? kQRDefaultColorMarker : uint32_t(inRGB) & 0x00FFFFFFu;
}

int32_t VQRBorder::GetColor(EdgePosition inEdge) const
{
    // The comparison follows the mask, so kQRDefaultColorMarker has to fit in the low 24 bits.
    uint32_t color = edges[inEdge].color & 0x00FFFFFFu;
    return color == kQRDefaultColorMarker ? -1 : int32_t(color);
}

int32_t VQRBorder::Save(CIFF_File& ioFile, int32_t inChunkID) const
{
    int32_t err = ioFile.PutCkHdr(inChunkID, kIFFSizeUnknown);
    for (int i = 0; i < kEdgeCount && err == kIFFOkay; ++i) {
        err = ioFile.IFFWriteByte(uint8_t(edges[i].lineStyle));
        // GetColor turns the marker into -1, so the file never holds the marker itself. Each edge
        // takes 1 + 4 = 5 bytes, the size Load checks for.
        if (err == kIFFOkay)
            err = ioFile.IFFWriteLong(GetColor(EdgePosition(i)));
    }
    if (err == kIFFOkay)
        err = ioFile.PutCkEnd();
    return err;
}

int32_t VQRBorder::Load(CIFF_File& ioFile)
{
    // Checked before anything is stored, so a short chunk leaves the border.
    if (Remaining(ioFile) < kEdgeCount * 5)
        return kIFFShortChunk;
    for (int i = 0; i < kEdgeCount; ++i) {
        uint8_t lineStyle = 0;
        int32_t color = 0;
        int32_t err = ReadByte(ioFile, lineStyle);
        if (err == kIFFOkay)
            err = ReadLong(ioFile, color);
        if (err != kIFFOkay)
            return err;
        edges[i].lineStyle = lineStyle;
        // SetColor turns a stored -1 back into the marker.
        SetColor(EdgePosition(i), color);
    }
    return kIFFOkay;
}
