// The fonts and borders of quick report cells: the font record of a title,
// detail, break or page row, and the six edges of a cell's border. Both are
// plain records copied by value, written to and read from the report file
// as one chunk each.
// Thread rule: owned by one document, used by its process only.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class CIFF_File;

class VQRFontInfo : public ovak::VObject {
public:
    VQRFontInfo();
    VQRFontInfo(const VQRFontInfo&) = default;
    VQRFontInfo& operator=(const VQRFontInfo&) = default;
    bool operator==(const VQRFontInfo& inOther) const;

    void SetFont(const ovak::VString& inName) { fontName = inName; }

    // Justification codes of the commands and the legacy records to the
    // alignment of a cell: 0 left, 1 centre, 2 right.
    static int16_t MapJustif(int16_t inCode);
    // The same, code 0 (the default) right-aligning the number kinds of a
    // column (type codes 1, 8, 9 and 25).
    static int16_t MapJustif(int16_t inCode, int16_t inColumnKind);

    // A font chunk under inChunkID (Font, Tfon or Lfon).
    [[nodiscard]] int32_t Write(CIFF_File& ioFile, int32_t inChunkID) const;
    // The current chunk's data; a chunk that ends after the name keeps the
    // default colours.
    [[nodiscard]] int32_t Read(CIFF_File& ioFile);

    int32_t textColor = 0;
    int32_t backColor = 0x00FFFFFF;
    int32_t altBackColor = -1;
    int16_t size = 12;
    int16_t justification = 0;
    uint8_t style = 0;   // 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow
    ovak::VString fontName;
};

// The colour bytes 1, 2, 3 mark an edge drawn in the default colour.
constexpr uint32_t kQRDefaultColorMarker = 0x00010203;

struct VQRBorderEdge {
    int32_t lineStyle = 1;
    uint32_t color = 0;   // 0x00RRGGBB
    bool operator==(const VQRBorderEdge&) const = default;
};

class VQRBorder {
public:
    enum EdgePosition : int { kLeft = 0, kInnerVertical, kRight, kTop, kInnerHorizontal, kBottom, kEdgeCount };

    VQRBorder() = default;
    bool operator==(const VQRBorder&) const = default;

    // Style 255 (nothing drawn) and the default colour on every edge.
    void Clear();
    // Points of line styles 1 to 4; 0 for every other style.
    static double GetLineThickness(int32_t inLineStyle);
    double GetLineThickness(EdgePosition inEdge) const { return GetLineThickness(edges[inEdge].lineStyle); }
    // -1 sets the default-colour marker, any other value the opaque colour
    // of its low 24 bits.
    void SetColor(EdgePosition inEdge, int32_t inRGB);
    // -1 for the marker.
    int32_t GetColor(EdgePosition inEdge) const;

    // A border chunk under inChunkID (Brdr or TBrd): per edge one byte of
    // style and the 32-bit colour (-1 for the default).
    [[nodiscard]] int32_t Save(CIFF_File& ioFile, int32_t inChunkID) const;
    // Fails with kIFFShortChunk when the chunk holds fewer than six edges.
    [[nodiscard]] int32_t Load(CIFF_File& ioFile);

    VQRBorderEdge edges[kEdgeCount];
};
