// What the editor's widgets share: the object's font given to a drawing
// description, one drawing clipped to the description's background
// bounds, and the data source of a widget that takes only a variable.
// Thread rule: the task of the form editor.
#pragma once

#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"

class VIObj;
class V8ZPictureProxy;

namespace ovak {

class VGraphicContext;
class VJsonLayoutObject;
class VJSONLayoutCommand;
struct VRect;

namespace widgetdrawing {

// A font with a family goes into the description; a theme's automatic font
// is the drawing handler's own font of the kind, so nothing is set.
void SetFont(const VJsonLayoutObject& inObject, VIObj& ioObj);
// Measures the background bounds, clips to them, draws (active window) and
// puts the clip back.
void DrawClipped(VGraphicContext& ioContext, VIObj& ioObj);
// The outline of an object the form does not show: a black dotted frame
// one pixel wide.
void DrawHiddenFrame(VGraphicContext& ioContext, const VRect& inRect);
// Sets the data source from the command when it is a plain variable name;
// otherwise the previous value stays (the key as it was) and the command
// shows the previous text in error. True when set.
// A placeholder: the rectangle filled white, the picture of the
// application's resources (a relative path) drawn into it, fitted and
// centred, and the caption, when not empty, written over it.
void DrawObjectWithPicture(VGraphicContext& ioContext, const VRect& inRect, const VString& inPicture,
                           const VString& inCaption);
// Loads a widget's events slot, with the events of the object's type as
// the defaults a reset flag goes back to (read once per type's defaults).
void LoadEvents(VJSONLayoutProp_ScriptFlags& ioSlot, VJSONFormPropsAccessor& ioAccessor);
// The first frame of a picture cut into columns and rows drawn on the
// object's rectangle (the whole picture scaled so that frame 1 falls on it,
// clipped to it); nothing without a frame 1.
void DrawFirstFrame(VGraphicContext& ioContext, const V8ZPictureProxy& inPicture, const VRect& inObject,
                    int32_t inColumns, int32_t inRows);
// The size of one frame (a frame width or height leaving 1 by its count
// one more); the current size stays without a picture or a grid.
void FrameBestSize(const V8ZPictureProxy& inPicture, int32_t inColumns, int32_t inRows, short& ioWidth,
                   short& ioHeight);
bool SetVariableDataSource(_VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>& ioSlot,
                           VJSONFormPropsAccessor& ioAccessor, VJSONLayoutCommand& ioCommand);

}   // namespace widgetdrawing
}   // namespace ovak
