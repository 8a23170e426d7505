// What the editor's widgets share to draw through a drawing description:
// the object's font given to the description, and one drawing clipped to
// the description's background bounds.
// Thread rule: the task of the form editor.
#pragma once

class VIObj;

namespace ovak {

class VGraphicContext;
class VJsonLayoutObject;

namespace widgetdrawing {

// A font with a family goes into the description; a theme's automatic font
// is the drawing handler's own font of the kind, so nothing is set.
void SetFont(const VJsonLayoutObject& inObject, VIObj& ioObj);
// Measures the background bounds, clips to them, draws (active window) and
// puts the clip back.
void DrawClipped(VGraphicContext& ioContext, VIObj& ioObj);

}   // namespace widgetdrawing
}   // namespace ovak
