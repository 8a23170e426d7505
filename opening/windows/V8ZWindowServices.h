// What the platform windows and the data-entry view ask of the processes
// and the window registry: the main window change (the front process
// follows it), drawing a form's region now (directly, or in the form's own
// process while the main task waits), letting a form follow a live resize
// at once, and the cursor over a window.
// Thread rule: main task and cooperative processes (one at a time).
#pragma once

#include <cstdint>

#include "platform/graphics/VGeometry.h"
#include "platform/gui/VCursor.h"
#include "platform/gui/VWindow.h"

class saisierec;

namespace ovak {

class VApplicationMenuBarController;
class VGraphicContext;

// The main window changed (the null window: none is main). When it differs
// from the last one recorded, the change is counted and, when its process
// is not the front process, that process becomes the front process and the
// application's menu bar controller is told. Re-entry is ignored.
void MainWindowHasChanged(const VWindow& inWindow);
// The main window last recorded and how many changes were counted.
VWindow GetLastMainWindow();
int32_t GetMainWindowChangeCount();
// The controller told of front process changes (null: none).
void SetApplicationMenuBarController(VApplicationMenuBarController* inController);
VApplicationMenuBarController* GetApplicationMenuBarController();

// Draws the region (window coordinates) of the form into the context now:
// directly when the caller runs the form's own process or the main task
// draws a form of process 0, else in the form's process while the main
// task runs the processes until it has drawn. False, without drawing, when
// direct updates are disabled, the window is not registered or the process
// cannot draw now.
[[nodiscard]] bool DirectDrawForZ(saisierec* inContext, VGraphicContext* inPort, const VRegion& inRegion);
// A form that goes: the drawings of it still waiting for its process's
// turn draw nothing (the process may end the form before it serves them).
void ForgetDirectDrawsOf(const saisierec* inContext);
// With a context, a port and a registered window: marks the window state
// as drawing and lets the form draw the region.
void CallSaisieRecDrawRegion(saisierec* inContext, VGraphicContext* inPort, const VRegion& inRegion);
// The window's form follows its size at once: system event polling is
// switched off while the resize is handled. Nothing for other windows.
void DirectGrowForWindow(const VWindow& inWindow);

// Sets the cursor when the mouse is over the window's content (the null
// window: over no window); nothing while the application is in the
// background or a drag is tracked.
void mySetCursor(VCursorKind inKind, const VWindow& inWindow);

}   // namespace ovak
