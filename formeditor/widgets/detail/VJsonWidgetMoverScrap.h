// What the editor's widgets read of the design objects dragged from the
// Explorer: the mover's bag on the pasteboard lists each dragged object
// with its kind; fields carry their table and field numbers, forms their
// table number (0 for a project form) and name.
// Thread rule: the task of the form editor; stateless.
#pragma once

#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VScrap;

namespace widgetscrap {

// Whether the pasteboard holds dragged structure fields.
bool HasDraggedFields(const VScrap& inScrap);
// The table and field numbers of the dragged fields, in order.
void GetDraggedFields(const VScrap& inScrap, std::vector<int>& outTables, std::vector<int>& outFields);
// The first dragged form: its table number (0: a project form) and name;
// false when the pasteboard holds none.
bool GetDraggedForm(const VScrap& inScrap, int& outTable, VString& outName);

}   // namespace widgetscrap
}   // namespace ovak
