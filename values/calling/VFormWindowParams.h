// Shared readers of the interface commands: form object targets (an object
// name after the operator '*', or the variable or field an object shows)
// and the objects they designate in the running form, window parameters (a
// language window reference, the process's front-most window by default)
// and the windows dialogs attach to, the guards of commands a component or
// a remote client may not run and of modal dialogs, the engine
// synchronisation before processes and semaphores, and the pasteboard the
// clipboard commands work on.
// Thread rule: runs in the language process that called the command.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/gui/VWindow.h"
#include "toolbox/VRefPtr.h"
#include "values/ChampVar.h"
#include "values/calling/Runtime8zLink.h"

class V8ZPointer;
class VDBLanguageContext;
class VFormObject;

namespace ovak {
class VIntlMgr;
class VPasteboard;
class VWindowStack;
}  // namespace ovak

// What a command designates form objects by: a name (the at sign a
// wildcard) or the variable or field they show.
class VFormObjectRef : public ovak::VObject, public ovak::IRefCountable {
public:
    explicit VFormObjectRef(const ovak::VString& inName);
    // Retains the pointer (null designates nothing).
    explicit VFormObjectRef(V8ZPointer* inPointer);
    ~VFormObjectRef() override;

    const ovak::VString& GetName() const { return fName; }
    V8ZPointer* GetPointer() const { return fPointer; }

    // Whether an object of that name, showing that source (null: none),
    // is designated.
    bool MatchForReference(VDBLanguageContext* inContext, const ovak::VIntlMgr* inCollator,
                           const ovak::VString& inObjectName, const V8ZPointer* inObjectSource) const;

private:
    ovak::VString fName;
    V8ZPointer* fPointer = nullptr;
};

namespace ovak {

// Positions count from 0 (position k is parameter k + 1). A cell that is not
// an operator is the target (outToken, position + 1); the operator '*' is
// followed by the object name (outName, position + 2).
void GetActionTarget(runtime8zLink* inLink, int& ioPosition, champvar_template<256>*& outToken, VString& outName);
// A new reference (one count for the caller) for the target in first
// position, or null without parameters; outNext is the next parameter number.
VFormObjectRef* ParseFirstFormObjectRefParam(runtime8zLink* inLink, int& outNext);
// A new reference for a target cell (a variable or field), or null.
VFormObjectRef* CreateFormObjectRefFromToken(runtime8zLink* inLink, int inNumber);
// Reads the target at the position and, when the calling code runs in a
// form, finds the first object of the form (in the form's order) that the
// target designates: outObject, null when none. Returns the reference (one
// count for the caller), or null outside a form; the position has advanced
// in every case.
VFormObjectRef* RetainFindFirstFormObjectRef(runtime8zLink* inLink, VFormObject*& outObject, int& ioPosition);
// The same, giving only the object (not retained), or null.
VFormObject* FindFirstFormObject(runtime8zLink* inLink, int& ioPosition);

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

// Guards. False (error -10511 with "command_name") when the calling code
// runs in a component that may not act on its host from commands.
[[nodiscard]] bool CheckForbiddenCommandFromComponent(runtime8zLink* inLink);
// False (error -10513 with "command_name") when the host database is a
// remote client's.
[[nodiscard]] bool CheckForbiddenCommandFromRemote(runtime8zLink* inLink);

// Asks the engine base of the calling code's database context to settle
// the things its contexts must forget; nothing without such a context.
void SyncThingsToForget(runtime8zLink* inLink);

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
