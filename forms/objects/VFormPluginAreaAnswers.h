// What every plug-in area answers the data entry, whatever object it is (a
// plug-in's area, the code view, the form editors' hosts, the monitor's
// graph): their DoFormKey and DoFormMouse call these.
// Thread rule: on the process that runs the area's form.
#pragma once

#include "forms/objects/VFormObject_runtime.h"
#include "forms/objects/VFormPluginArea.h"

// Focused, the area takes its keys, down and up, but Tab, which moves the
// form's focus (unless the area keeps it); Return, Enter and Escape still
// accept or cancel the form once the area has seen them, unless it keeps
// them. kPass at the other steps.
VFormObject_runtime::EFormKeyAnswer
PluginAreaFormKey(IFormPluginArea& ioArea, VFormObject_runtime::EFormKeyStage inStage, const ovak::VKeyEvent& inKey);
// Holding the mouse, the area gets its moves and its release (true); a
// release over it that reaches it (AcceptClic of inObject) is its own too.
bool PluginAreaFormMouse(IFormPluginArea& ioArea, const VFormObject_runtime& inObject,
                         VFormObject_runtime::EFormMouseStage inStage, const ovak::VMouseEvent& inMouse);
