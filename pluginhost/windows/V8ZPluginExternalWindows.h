// The external windows of plug-ins: a window of its own whose only content
// is one plug-in area filling it. The window is a modeless dialog of the
// calling process; the private value the plug-in gives its area at the
// initialisation becomes the window's external reference, by which the
// plug-in, the callbacks and the language's window commands find it.
// Thread rule: the calling language process, as its windows.
#pragma once

#include <cstdint>

#include "opening/windows/V8ZLanguageWindows.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VString.h"

class VFormObject_Plugin;

namespace ovak {

class V8ZDatabase;
class VJSONForm;

// The one-object form of external windows: an area "zone" of type
// "plugin", 400 by 400, growing with the window, with automatic drag and
// drop, of the given kind. Retained (the caller releases it); null when
// the text does not read.
VJSONForm* CreateExternalWindowForm(V8ZDatabase* inDatabase, const VString& inKind);

// Opens an external window for the area command inKind: the window (its
// options with bits 1 to 3 added), then the form as a modeless dialog,
// whose area the plug-in initialises. The area, or null when the kind
// names no plug-in command, no window could be made, or the plug-in left
// the private value at 0 (the window is then closed at once).
VFormObject_Plugin* addextwind(const VString& inKind, const V8ZLegacyRect& inRect, const VString& inTitle,
                               int32_t inWindowKind, uint32_t inOptions, int32_t inLevel);

// Opens the tool window of plug-in command inCommand (its number in the
// application's list): an external window of 350 by 220 titled with the
// command's name, cascading by 20 points for each tool window opened since
// the plug-ins were loaded, kept on the main screen's working area. Null
// for a number that names no plug-in command or a window not made.
VFormObject_Plugin* plugins_OpenToolWindow(int32_t inCommand);

// Closes the external window of the calling process whose reference it is;
// false when there is none.
bool plugins_CloseExternalWindow(int32_t inReference);

// Runs a plug-in area full screen: its form waits while a second form
// holding only a copy of the area takes its window; the copy gets the
// events until the plug-in ends the run; the form then comes back with the
// focus on the area. False when the area has no form in a window.
bool RunPluginFullScreen(VFormObject_Plugin* inArea);

// Installs the external windows and full-screen runs behind the callbacks
// (idempotent).
void plugins_InstallExternalWindows();

}   // namespace ovak
