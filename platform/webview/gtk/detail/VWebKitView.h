// The web viewer of a web area on a display: a WebKitGTK web view laid
// over its form's window at the area's rectangle (the GTK window backend
// places it). It loads, navigates, filters and reports through the web
// area's callback as the stand-in viewer does, renders the pages, runs
// the method's scripts in them, and carries the page's bridge messages:
// a page script posts a JSON object {"method": name, "parameters": [...]}
// (or its JSON text) with
//     window.webkit.messageHandlers.$8z.postMessage(message)
// and the promise it gets back resolves to the method's result (undefined
// when nothing ran). No WebKit header is included here: WebKit stays
// inside this folder's sources.
// Thread rule: the main task and the cooperative processes, one at a time
// (as the window server); the web view's signals arrive when the main
// task serves the display's events.
#pragma once

#include "platform/webview/VWebAreaView.h"

namespace ovak {

// Whether web views can be made: the windows are shown by GTK on a display.
bool IsWebKitViewAvailable();
// A new viewer on WebKitGTK (owned by the caller); null when none can be made.
CWebViewerBase* MakeWebKitView();

}   // namespace ovak
