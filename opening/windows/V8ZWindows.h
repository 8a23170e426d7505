// The window functions of the application: the layer through which the
// rest of the system reaches the application's window manager. Window
// numbers, kinds and levels; the front windows; showing, hiding,
// selecting and disposing windows; the windows of one process at once;
// the keyboard focus, the mouse capture and the update regions. Every
// query answers a neutral value (0, false, -1, the null window) for a
// null or unregistered window or without a manager.
// Thread rule: main task, in the cooperative process that calls.
#pragma once

#include <cstdint>
#include <vector>

#include "opening/windows/V8ZWindowManager.h"
#include "platform/graphics/VGeometry.h"
#include "platform/gui/VWindow.h"

namespace ovak {

class VWindowStack;

// Registry queries.
WindowLevel GetWindowLevel(const VWindow& inWindow);
bool IsFloatingWindow(const VWindow& inWindow);   // level 2, 3 or 7
bool IsToolbarWindow(const VWindow& inWindow);    // level 2
bool IsSheetWindow(const VWindow& inWindow);
VWindow GetSheetWindowParent(const VWindow& inWindow);
bool IsMenuHandler(const VWindow& inWindow);
int32_t Get8ZWindowID(const VWindow& inWindow);
void Find8ZWindowByID(int32_t inNumber, VWindow& outWindow);
OsType Get8ZWindowKind(const VWindow& inWindow);
int32_t getprocessid(const VWindow& inWindow);
saisierec* GetZFromWindow(const VWindow& inWindow);
bool IsWindowHilited(const VWindow& inWindow);
bool HasCompositingAttribute(const VWindow& inWindow);
VWindow GetCurActiveWindow();
VWindow GetFrontDocument8ZWindow();
VWindow GetFront8ZWindow(bool inIncludeToolbar);
WindowLevel GetHighestLevel(VWindow* outWindow);
void GetAllWindowsInCurrentProcess(std::vector<VWindow>& outWindows);
void GetAllFormsInCurrentProcess(std::vector<saisierec*>& outForms);
// The level of a new window: a given level is kept, else the type decides.
WindowLevel ComputeWindowLevel(int32_t inType, WindowLevel inLevel);
// Palette mode: while it is on, a new window given no level of its own
// that would open as a document opens as a palette (floating) instead.
void SetNewWindowsArePalettes(bool inPalettes);
bool GetNewWindowsArePalettes();

// Registry changes.
void addstatewindow(const VWindow& inWindow, int32_t inProcess, WindowLevel inLevel, const VWindow& inParent,
                    bool inFlag);
void delstatewindow(const VWindow& inWindow);
void changePID(const VWindow& inWindow, int32_t inProcess);
saisierec* AssociateZwithWindow(saisierec* inContext, const VWindow& inWindow);
void Set8ZWindowKind(const VWindow& inWindow, OsType inKind);
void SetPaletteParentWindowKind(const VWindow& inWindow, OsType inKind);
void SwapAssociatedWindowKinds(OsType inKind, OsType inReplacement, bool inRestore);
void SetWindowHidden(const VWindow& inWindow, bool inHidden);
void CallAllFormsInProcess(int32_t inProcess);
void CheckWindowStates();
void ResizeMDIForToolbar();
void myCascadeWindows();
void myCollapseAllWindows(bool inCollapse);
void mySetWindowPos(const VWindow& inWindow, int32_t inX, int32_t inY, bool inFlag);
void mySetWindowSize(const VWindow& inWindow, int32_t inWidth, int32_t inHeight, bool inRedraw);
void myBringWindowToFront(const VWindow& inWindow);
void myShowWindow(const VWindow& inWindow);
void myHideWindow(const VWindow& inWindow);
void DoHideWindow(const VWindow& inWindow);
void mySelectWindow(const VWindow& inWindow, bool inShow = false);
void myShowAndSelectWindow(const VWindow& inWindow);
void myDisposeWindow(const VWindow& inWindow);
// Processes 0 and 1 are refused. Always 0.
int32_t HideProcessWindows(int32_t inProcess);
void ShowProcessWindows(int32_t inProcess);
// The process's window stack (or none) goes below its other windows.
void BringProcessWindowsToFront(int32_t inProcess, VWindowStack* inStack);
// Forgets (and, but for the Application-mode window, closes) the windows
// of a process that ended.
void delwstateproc(int32_t inProcess);
// Palettes of the calling process follow its front document window.
void IdleWindows();
// The count of shows and hides made through these functions.
int32_t GetWindowVisibilityStamp();
// The Application-mode window, which outlives the end of its process.
void SetApplicationModeWindow(const VWindow& inWindow);
VWindow GetApplicationModeWindow();

// Keyboard focus.
VWindow GetKeyboardFocus8Z();
bool HasKeyboardFocus8Z(const VWindow& inWindow);
bool GetSystemFocus8Z(VWindow* outWindow);
bool SetKeyboardFocus8Z(const VWindow& inWindow, bool inImmediate);
void CheckKeyboardFocus8Z(bool inDocumentsOnly);
void SetKeyboardFocusable8Z(const VWindow& inWindow, bool inFocusable);
bool GetKeyboardFocusable8Z(const VWindow& inWindow);

// Mouse.
void Capture8ZMouse(const VWindow& inWindow);
VWindow GetCapture8ZMouse();
bool IsMouseCaptureWindow(const VWindow& inWindow);
void CloseCapture8ZMouse();
void CloseCapture8ZMouseIfDifferent(const VWindow& inWindow);
void PostCloseWindowCommand(const VWindow& inWindow);
bool WantsMouseUp(const VWindow& inWindow, uint32_t inTicks);
void UnregisterMouseUpWindow();
VWindow GetWantsMouseUpWindow();
void SetLastMouseUpTicksCount(uint32_t inTicks);

// Updates (regions in window coordinates).
void SetUpdateEventsEnabled(const VWindow& inWindow, bool inEnable);
bool IsUpdateEventsEnabled(const VWindow& inWindow);
int32_t SetUpdateEventsEnabledCounter(const VWindow& inWindow, int32_t inValue, bool inAdd);
void myInvalWindowRgn(const VWindow& inWindow, const VRegion& inRegion);
void myInvalWindowRect(const VWindow& inWindow, const VRect& inRect);
void myInvalWindow(const VWindow& inWindow);
void AskUpdateEvent(const VWindow& inWindow);
void TrashUpdateRegion(const VWindow& inWindow);
void Get8ZWindowInvalRegion(const VWindow& inWindow, VRegion& outRegion);
bool Fetch8ZWindowInvalRegion(const VWindow& inWindow, VRegion& outRegion);
void UpdateSystemUpdateRegion(const VWindow& inWindow);
bool IsUpdatePending(const VWindow& inWindow);

}  // namespace ovak
