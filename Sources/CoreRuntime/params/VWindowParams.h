// Window parameters of commands: a language window reference (the
// process's front-most window by default) and the windows dialogs attach
// to, whether a modal dialog may open now, and the pasteboard the clipboard
// commands work on.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>

#include "platform/gui/VWindow.h"
#include "values/calling/Runtime8zLink.h"

class VDBLanguageContext;

namespace ovak {
class VPasteboard;
class VWindowStack;

// Windows.
int32_t WindowToLanguageWindowID(const VWindow& inWindow);
VWindow LanguageWindowIDToWindow(int32_t inReference);
// The window's language reference as the command's longint result.
void returnWindowRef(runtime8zLink* inLink, const VWindow& inWindow);
// The calling process's window stack comes from the process services; the
// finder is installed by them (none: no window stack).
using VProcessWindowStackFinder = VWindowStack* (*)(runtime8zLink* inLink);
void SetProcessWindowStackFinder(VProcessWindowStackFinder inFinder);
// The front-most window of the calling code: in the built-in dialogs, the
// window of the block's data entry; elsewhere the top window of the calling
// process's window stack. The null window when there is none.
VWindow GetFrontMost8ZWindow(runtime8zLink* inLink);
// An optional window reference in parameter n: the window with that
// language reference, else the calling process's external window of the
// plug-in area with that reference. Absent, the debugger's window is hidden
// and the front-most window is taken. outReference is the number read (0
// when absent).
void GetWindowParam(runtime8zLink* inLink, int inNumber, VWindow& outWindow, int32_t& outReference);
// The window a sheet opened by the process of that context attaches to: the
// data-entry window of the block the context's owner runs, when that window
// is at the document level; else the null window (a separate window).
VWindow GetParentWindowForSheetWindow(VDBLanguageContext* inContext);
// The window the system's file dialogs attach to (the same window).
VWindow GetParentWindowForSystemDialog(VDBLanguageContext* inContext);

// Whether the calling process may open a modal dialog now: not while a drag
// passes over a form object that forbids windows (false, no error), nor
// while the process draws a list form or applies a formula to records
// (error 79). True in a thread that runs no language process.
[[nodiscard]] bool IsModalDialogOK(runtime8zLink* inLink);

// Clipboard: the pasteboard the clipboard commands work on (the drag's
// while a drag and drop is in progress), and the request to show the
// clipboard (the application command "CLIP" posted to the front document
// window's process, else the front process).
VPasteboard& GetScrap();
void openscrap();
// The handler of that command: brings the open clipboard dialog forward or
// shows the built-in dialog "CLIPBOARD". Headless: logged and cancelled.
void ShowClipboardDialog();

}  // namespace ovak
