// What the forms know of a plug-in area: the rectangle of a form that a
// plug-in draws and takes input in. The area object itself lives with the
// plug-ins (pluginhost/area/); the form builds it through the maker the
// plug-in layer installs, initialises it when the form opens, hands it the
// raw mouse, key and wheel events and the idle turns, and de-initialises it
// when the form closes.
// Thread rule: used on the process that runs its form; the maker is
// installed once at start-up, before any form opens.
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"

class VFormContext;
class VFormDragContext;
class VFormObject_runtime;
struct obj;

namespace ovak {
class VGraphicContext;
class VJSONObject;
struct VRect;
class VKeyEvent;
class VMouseEvent;
class VWheelEvent;
}   // namespace ovak

class IFormPluginArea {
public:
    virtual ~IFormPluginArea() = default;

    // The form's modes of the plug-in's initialisation.
    enum EPlugin_Mode : int32_t { kMode_DataEntry = 0, kMode_ListRows = 1, kMode_Printing = 2, kMode_Display = 5 };

    // The plug-in is told the area begins (or ends) its life in that mode.
    virtual void CallInit(int32_t inMode) = 0;
    virtual void CallDeInit(int32_t inMode) = 0;
    // Mouse down and up over the area, keys while it has the focus (the
    // answer of the last event sent), the wheel over it and each idle turn.
    virtual void DoMouseDown(const ovak::VMouseEvent& inEvent) = 0;
    virtual void DoMouseUp(const ovak::VMouseEvent& inEvent) = 0;
    virtual int32_t DoKey(const ovak::VKeyEvent& inEvent) = 0;
    // Whether Return, Enter and Escape are the area's own while it has the
    // focus (an editing area): they then never accept or cancel the form.
    virtual bool KeepsClosingKeys() const { return false; }
    // Whether Tab is the area's own while it has the focus (a code area
    // takes it for its completion list): it then never moves the focus.
    virtual bool KeepsTabKey() const { return false; }
    virtual bool DoScrollWheel(const ovak::VWheelEvent& inEvent) = 0;
    virtual void DoIdle() = 0;
    // While the area holds the data entry's mouse capture: the mouse moved
    // with the button down, and each idle period of the capture with the
    // mouse's place (window coordinates; the window server reports no
    // moves, so the area follows the mouse through these).
    virtual void DoCapturedMouseMove(const ovak::VMouseEvent& inEvent) { (void)inEvent; }
    virtual void DoMouseCaptureIdle(const ovak::VPoint& inWindowLocal) { (void)inWindowLocal; }
    // The data entry is about to save its record (inFlag: the save flag).
    virtual void SaveIntoField(bool inFlag) { (void)inFlag; }

    // Printing. An area whose plug-in says it prints by bands grows in the
    // printed detail like a growing text: asked for the height it still
    // wants (with the print job's graphic context, null without), then
    // given one band of the page after the other. The others print in
    // their own rectangle.
    virtual bool TestPrintSize() { return false; }
    virtual int16_t GetPrintSize(ovak::VGraphicContext* inContext)
    {
        (void)inContext;
        return 0;
    }
    virtual void PrintBand(const ovak::VRect& inBand, ovak::VGraphicContext* inContext)
    {
        (void)inBand;
        (void)inContext;
    }
    // The plug-in's private value for the area (drop information records).
    virtual int64_t GetAreaPrivateData() const { return 0; }

    // Drag and drop over the area, after the form method accepted the drag:
    // whether the plug-in takes the drag (80 with the drop information), the
    // drag passing over (0 entered, 1 left, 2 moved over: whether it is
    // accepted, outHilite whether the form shows the standard highlight)
    // and the drop (82). The context is the drag's (null when it left).
    virtual bool DragCanAccept(VFormDragContext* inContext)
    {
        (void)inContext;
        return true;
    }
    virtual bool DragPassOver(VFormDragContext* inContext, int16_t inHighlight, bool& outHilite)
    {
        (void)inContext;
        (void)inHighlight;
        outHilite = true;
        return true;
    }
    virtual void DragReceive(VFormDragContext* inContext) { (void)inContext; }

    // Kept from the print test for the details of the run.
    virtual bool IsPrintedByBands() const { return false; }
    virtual void SetPrintedByBands(bool inByBands) { (void)inByBands; }
};

// Builds the runtime object of a plug-in area record (an active object of
// kind 11); owned by the caller. Null: the form uses a plain control.
using VFormPluginAreaMaker = VFormObject_runtime* (*)(VFormContext* inContext, obj** inRecord, int16_t inPage,
                                                      const ovak::VJSONObject* inDefinition);
void forms_SetPluginAreaMaker(VFormPluginAreaMaker inMaker);
VFormPluginAreaMaker forms_GetPluginAreaMaker();
