// Helpers of cell painting and measuring shared by the cell displayer and
// the list boxes that draw with it: the text options of a cell's format,
// the vertical placement of a measured text in its cell, the font of a
// grid font, and a text layout set up the way a cell draws its text.
// Thread rule: main task only, as the grid that draws.
#pragma once

#include <cstdint>

#include "platform/graphics/VFont.h"
#include "platform/graphics/VGeometry.h"
#include "platform/graphics/VTextLayout.h"

class VGridFont;
class VGridFormat;

// The text options of a cell: word wrap, truncation with an ellipsis, or a
// single line clipped at the edge; plain (not multi-style) text adds
// kGridText_Plain.
enum : uint32_t {
    kGridText_WordWrap = 0x4000,
    kGridText_Ellipsis = 0x4003,
    kGridText_Clip = 0x6001,
    kGridText_Plain = 0x1000,
};

namespace GridCellUtils {

// The options of the format: wrap when it allows word wrap, else the
// ellipsis when it truncates with one, else clipping.
uint32_t TextOptions(const VGridFormat& inFormat);

// Places a text of that size in the rectangle: the top moves by the
// vertical alignment (0 top, 1 centre rounded down, any other the bottom),
// with inClampToTop never above the rectangle's top, and the height
// becomes the text's. Unless inSkipHorizontal, a text narrower than the
// rectangle moves by the horizontal alignment (1 centre, 2 right, others
// left) and the width becomes the text's.
void AdjustTextBounds(ovak::VRect& ioRect, double inTextWidth, double inTextHeight, int32_t inVAlign, int32_t inHAlign,
                      bool inClampToTop, bool inSkipHorizontal);

// A font's default vertical alignment (7) is the bottom (2).
inline int32_t VerticalAlignment(int32_t inAlign) { return inAlign == 7 ? 2 : inAlign; }

// The font of a grid font (retained): its name (the view font's family
// when it has none), size (12 when it has none) and face.
ovak::VFont* RetainFont(const VGridFont& inFont);

// Sets the layout's width, wrapping, truncation and line mode from the
// options, for a cell of that width.
void ApplyTextOptions(ovak::VTextLayout& ioLayout, uint32_t inOptions, double inWidth);

}   // namespace GridCellUtils
