// The shields a binary form object shows in the editor next to its
// top-left corner, for the kinds the editor asks (ILayoutEditor's
// ExtraDescription): resizing options, layer, localized and dynamic text
// for every object, then for data-entry objects method, help tip, entry
// order, entry filter and style sheet. Each shield is a code of 428 to 447
// with its picture's file name ("/images/formEditor/badges/" + name). And
// the knob of a selected object under a point.
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"

namespace ovak {
class VGraphicContext;
}   // namespace ovak

struct VIFFShield {
    int16_t code = 0;
    int number = 0;   // the layer or entry order number drawn on it, 0 none
};

// The picture's file name of a shield code; null outside 428 to 447.
const char* VIFFShieldPicture(int16_t inCode);
// The shield of resizing options (bit 0 move and bit 1 grow horizontally,
// bits 2 and 3 vertically); 0 for none.
int16_t VIFFResizingShield(uint8_t inResizing);
// The row of shields of an object, in drawing order, for the kinds shown
// and the object's entry order number (0: none).
std::vector<VIFFShield> VIFFShieldsOf(const LayoutObject& inObject, uint32_t inShown, int inEntryOrder);
// Draws the row from ioOrigin (0, 0 when null: 12 pixels left of and above
// the corner of inBounds), moving right by each shield's width; nothing
// without an editor. The size of the last shield drawn (width high, height
// low 16 bits), 0 for none; ioOrigin ends after the row.
uint32_t VIFFDrawShields(ovak::VGraphicContext& ioContext, const LayoutObject& inObject, const ILayoutEditor* inEditor,
                         const Rect& inBounds, Point* ioOrigin, int inEntryOrder);
// The knob of the object's bounds (in the editor's coordinates) under a
// point of the editor: 1 to 8, 0 for none or without an editor.
int VIFFPtInPoignee(const LayoutObject& inObject, const ILayoutEditor* inEditor, Point inPoint);
