// What the data entry and the form context ask of a styled-document area:
// its keys, its idle time, the wheel over it, its drawing on screen and in
// print, and a colour chosen in the colour panel. The styled-document area
// implements it; the running form finds it on a form object by a cast and
// never includes the area itself.
// Thread rule: used on the process that runs the area's form.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"

namespace ovak {
class VColor;
class VGraphicContext;
class VKeyEvent;
class VWheelEvent;
}   // namespace ovak

class IEntryStyledArea {
public:
    virtual ~IEntryStyledArea() = default;

    // A key for the focused area; true when the area took it.
    virtual bool HandleKey(const ovak::VKeyEvent& inKey) = 0;
    // The form's idle time (milliseconds of the tick clock).
    virtual void DoIdle(uint32_t inNowMs) = 0;
    // The wheel over the area; true when the text moved.
    virtual bool DoScrollWheel(const ovak::VWheelEvent& inEvent) = 0;
    // Draws the document in the rectangle, on screen or printed.
    virtual void Draw(ovak::VGraphicContext& ioContext, const ovak::VRect& inRect, bool inPrinting) = 0;
    // A colour chosen in the colour panel the area's actions opened; true
    // when it changed the selection.
    virtual bool ApplyChosenColor(const ovak::VColor& inColor) = 0;
};
