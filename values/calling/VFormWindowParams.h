// Shared readers of the interface commands: form object targets (an object
// name after the operator '*', or the variable or field an object shows),
// window parameters (a language window reference, the process's front-most
// window by default), the guard of commands a remote client may not run,
// and the pasteboard the clipboard commands work on.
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

// Windows.
int32_t WindowToLanguageWindowID(const VWindow& inWindow);
VWindow LanguageWindowIDToWindow(int32_t inReference);
// The calling process's window stack comes from the process services; the
// finder is installed by them (none: no window stack).
using VProcessWindowStackFinder = VWindowStack* (*)(runtime8zLink* inLink);
void SetProcessWindowStackFinder(VProcessWindowStackFinder inFinder);
// The top window of the calling process's window stack, or the null window.
VWindow GetFrontMost8ZWindow(runtime8zLink* inLink);
// An optional window reference in parameter n (the front-most window when
// absent); outReference is the number read (0 when absent).
void GetWindowParam(runtime8zLink* inLink, int inNumber, VWindow& outWindow, int32_t& outReference);

// Guards. False (error -10511 with "command_name") when the calling code
// runs in a component that may not act on its host from commands.
[[nodiscard]] bool CheckForbiddenCommandFromComponent(runtime8zLink* inLink);
// False (error -10513 with "command_name") when the host database is a
// remote client's.
[[nodiscard]] bool CheckForbiddenCommandFromRemote(runtime8zLink* inLink);

// Clipboard: the pasteboard the clipboard commands work on, and the
// request to show the clipboard (the application command "CLIP" posted to
// the front document window's process, else the front process).
VPasteboard& GetScrap();
void openscrap();
// The handler of that command: brings the open clipboard dialog forward or
// shows the built-in dialog "CLIPBOARD". Headless: logged and cancelled.
void ShowClipboardDialog();

}  // namespace ovak
