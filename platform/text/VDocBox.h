// The box and paragraph properties of document nodes: margins, page
// margins, paddings, borders (width, style, colour, radius per side),
// backgrounds, minimum sizes, line height, first-line indent, direction,
// lists, vertical alignment, page-break avoidance and widow and orphan
// control, tab stops. Each is one property of the node's map, kept as its
// kind says:
//   sides (margin, page margin, padding, border width, border radius): four
//     dimensions, left, top, right, bottom; a side of unit none is not
//     stated;
//   side codes (border style): four numbers, -1 for a side not stated;
//   side colours (border colour): four 0xAARRGGBB numbers, 0x00BADBEF for a
//     side not stated;
//   lengths (line height, indent; background size: two): dimensions;
//   numbers and colours: the first number (the background position: two,
//     a NaN one not stated);
//   texts (list image, background image): the string, never empty.
// A style node given to other nodes (Merge) holds the same values, the
// values "not stated" leaving the node's own side as it is.
// Thread rule: as the nodes (one task at a time); no shared state.
#pragma once

#include <cstdint>

#include "platform/text/VDocNode.h"

namespace ovak {

// What a side or a property holds when it is left as it is.
constexpr int32_t kDocSideCode_Keep = -1;
constexpr uint32_t kDocColor_Keep = 0x00BADBEF;
// The list start number of automatic numbering.
constexpr int32_t kDocListStart_Auto = 0x7FFFFFFF;

// Border style codes.
enum eDocBorderStyle : int32_t {
    kDocBorder_None = 0,
    kDocBorder_Hidden = 1,
    kDocBorder_Dotted = 2,
    kDocBorder_Dashed = 3,
    kDocBorder_Solid = 4,
    kDocBorder_Double = 5,
    kDocBorder_Groove = 6,
    kDocBorder_Ridge = 7,
    kDocBorder_Inset = 8,
    kDocBorder_Outset = 9,
};

// Side bits of the masks (left, top, right, bottom).
enum : uint32_t { kDocSide_Left = 1, kDocSide_Top = 2, kDocSide_Right = 4, kDocSide_Bottom = 8, kDocSide_All = 15 };

class VDocParagraph;
class VDocText;

// What a paragraph's box is made of, its sheet's properties under its own,
// lengths in points and sides left, top, right, bottom.
struct VDocParagraphBox {
    double fMargin[4] = {0, 0, 0, 0};
    double fBorder[4] = {0, 0, 0, 0};   // the widths of the borders drawn (a style above hidden)
    int32_t fBorderStyle[4] = {0, 0, 0, 0};
    uint32_t fBorderColor[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
    double fPadding[4] = {0, 0, 0, 0};
    double fRadius = 0;
    uint32_t fBackground = 0;   // 0xAARRGGBB; no alpha: none
    double fIndent = 0;
    double fLineFactor = 0;     // a line height of a factor of the natural one,
    double fLineAbsolute = 0;   // or of points; both 0: natural
    bool fRightToLeft = false;
    int32_t fListType = 0;
    int32_t fListStart = kDocListStart_Auto;
    bool fAvoidBreakInside = false;
    bool fWidowsOrphans = false;
    // The box's width (0: the flow's), its least width and height.
    double fWidth = 0;
    double fMinWidth = 0;
    double fMinHeight = 0;
    // The background picture (a "#n" of the document's bytes, or none), its
    // place (0 left or top, 2 right or bottom, 3 centred), its repetition
    // (0 both ways, 1 across, 2 down, 3 none) and its size (unit none:
    // its own).
    VString fBackgroundImage;
    VString fListImage;   // a list's bullet picture ("#n"), or none
    double fTabOffset = 0;   // the distance between tab stops (0: the text engine's)
    int32_t fTabType = 0;    // 0 left, 1 right, 2 centred, 3 decimal, 4 bar
    // Where the text lies in a box higher than it: 0 top, 3 centred, 2 bottom.
    int32_t fVerticalAlign = 0;
    int32_t fBackgroundPosition[2] = {0, 0};
    int32_t fBackgroundRepeat = 0;
    VDimensionCSS fBackgroundSize[2];

    double Inset(size_t inSide) const { return fMargin[inSide] + fBorder[inSide] + fPadding[inSide]; }
};

class VDocBox {
public:
    // The box properties a paragraph has: its sheet's, then its own, merged
    // into a node.
    static void MergeParagraph(const VDocText& inDoc, const VDocParagraph& inPara, VDocNode& ioMerged);
    // The box of a paragraph as the layout and the exported forms show it.
    static VDocParagraphBox ResolveParagraph(const VDocText& inDoc, const VDocParagraph& inPara);

    enum eKind { kNone, kSides, kSideCodes, kSideColors, kLength, kLengths2, kNumber, kNumbers2, kColor, kText };
    static eKind KindOf(eDocProperty inProperty);
    static bool IsBoxProperty(eDocProperty inProperty) { return KindOf(inProperty) != kNone; }
    static bool IsSided(eDocProperty inProperty);

    // Four-sided lengths: false when the node states none (every side of
    // unit none then).
    static bool GetSides(const VDocNode& inNode, eDocProperty inProperty, VDimensionCSS outSides[4]);
    static void SetSides(VDocNode& ioNode, eDocProperty inProperty, const VDimensionCSS inSides[4]);
    // Four-sided codes or colours: false when the node states none (every
    // side its "not stated" value then).
    static bool GetSideNumbers(const VDocNode& inNode, eDocProperty inProperty, int64_t outSides[4]);
    static void SetSideNumbers(VDocNode& ioNode, eDocProperty inProperty, const int64_t inSides[4]);
    // One dimension (inIndex 1: the second of two).
    static bool GetLength(const VDocNode& inNode, eDocProperty inProperty, VDimensionCSS& outLength,
                          size_t inIndex = 0);
    static void SetLength(VDocNode& ioNode, eDocProperty inProperty, const VDimensionCSS& inLength, size_t inIndex = 0);
    // One number (or colour).
    static bool GetNumber(const VDocNode& inNode, eDocProperty inProperty, double& outNumber, size_t inIndex = 0);
    static void SetNumber(VDocNode& ioNode, eDocProperty inProperty, double inNumber, size_t inIndex = 0);
    // A text; an empty one removes the property.
    static VString GetText(const VDocNode& inNode, eDocProperty inProperty);
    static void SetText(VDocNode& ioNode, eDocProperty inProperty, const VString& inText);

    // Gives a node the box properties a style states: of a sided property
    // only the sides the style states and inSideMask names, of the others
    // the whole value (an empty text removes the node's). True when the
    // node changed.
    static bool Merge(VDocNode& ioNode, const VDocNode& inStyle, uint32_t inSideMask = kDocSide_All);
    // True when the node states any box property.
    static bool HasBoxProperties(const VDocNode& inNode);

    // The stored form: the box properties as declarations of our own
    // ("margin-left:1cm;border-top-style:4;..."), and back. Declarations
    // that are not ours or whose values do not read are dropped.
    static VString ToCSS(const VDocNode& inNode);
    static void FromCSS(VDocNode& ioNode, const VString& inCSS);

    // A length in points (a percentage of inPercentBase; pixels at 96 dpi;
    // em and ex of a 12-point font); 0 for the unit none.
    static double ToPoints(const VDimensionCSS& inLength, double inPercentBase = 0);
};

}   // namespace ovak
