// The application environment's custom menus: carrying out a menu item of
// the database's menu bars (a standard action, a project method here or in
// a new process, the clipboard item), routing the system menu's Preferences
// and Quit to the database's own items, the enabled state of the standard
// actions while the environment runs, and the default geometry of the
// application-mode window. The menu bars themselves come from the menu
// manager through ICustomMenuItems; without one no item runs anything.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "interpreter/processes/V8ZTask.h"
#include "opening/menus/V8ZActionUIState.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "opening/windows/V8ZWindowPlacement.h"
#include "toolbox/tasks/VPreferences.h"
#include "platform/core/VString.h"

class V8ZDialog;

namespace ovak {

class VWindowStack;

constexpr double kUserModeWindowDefaultWidth = 600;
constexpr double kUserModeWindowDefaultHeight = 450;

// User mode may be entered (false while a menu method runs). The counter of
// processes started from menus, numprocessauto, is the closing's.
extern std::atomic<bool> gCanGoUserMode;

// One item of a custom menu bar, as the menu manager describes it.
struct VCustomMenuItem {
    int32_t fLegacyItem = 0;   // (menu << 16) + item
    VString fAction{"none"};   // standard action name, "none" for none
    VString fMethod;           // project method, empty for none
    bool fNewProcess = false;
    bool fAccessGranted = true;   // the current user belongs to its access group
    VString fCommandID;           // "Preferences", "Quit"...
    VString fShortcut;
    bool fEnabled = true;
};

// What carrying out a menu item needs of the menu manager and the language.
class ICustomMenuItems {
public:
    virtual ~ICustomMenuItems() = default;
    [[nodiscard]] virtual bool GetMenuItemForMenuId(int32_t inMenu, int32_t inItem, bool inNotSystemCommand,
                                                    VCustomMenuItem& outItem) = 0;
    // The item of the process's menu bar with that command identifier, or
    // (inShortcut not empty) with that shortcut and the standard modifiers.
    [[nodiscard]] virtual bool FindItem(const VString& inCommandID, const VString& inShortcut,
                                        VCustomMenuItem& outItem) = 0;
    virtual void InvokeAction(const VString& inAction) = 0;
    // Whether the method exists and the user may run it.
    [[nodiscard]] virtual bool IsMethodAllowed(const VString& inMethod) = 0;
    // Runs the method in the calling process, or starts it in a new process
    // of that name (true when started).
    virtual void RunMethod(const VString& inMethod) = 0;
    [[nodiscard]] virtual bool LaunchMethod(const VString& inMethod, const VString& inProcessName) = 0;
};

ICustomMenuItems* GetCustomMenuItems();
// Installs the menu manager's side (null: none); the caller keeps ownership.
void SetCustomMenuItems(ICustomMenuItems* inItems);

// Whether the application environment has a menu bar to show: the current
// process's menu bar (bar 1 when it has none) is one of the host database's
// menu bars. False without a host database or without menu bars.
bool okgoodbar();

// Carries out a menu item ((menu << 16) + item); nothing in a menu bar test
// or for menu 0.
void choixmenu(int32_t inMenuItem, bool inForTest, bool* inFromSystemCommand);

// What the loop does with one application command: false when the loop
// ends ("DSMD", "USMD"). Commands it does not take go to inOther.
bool usemenu_HandleCommand(const V8ZCommand& inCommand, bool inForTest,
                           const std::function<void(const V8ZCommand&)>& inOther);

// What the action states of the application environment depend on.
struct VApplicationModeActionInputs {
    bool fFocusInWindow = false;     // the keyboard focus is in the application-mode window
    bool fFrontIsWindow = false;     // the front document window is the application-mode window
    bool fUserModeAllowed = false;   // the User environment may be entered (OKUserMode)
    bool fRemote = false;            // the host database is a remote one
};

// The action states of the application environment: with inForce, or when
// the window holds the focus, the edit actions disabled; with inForce, or
// when the window is in front, the record, page and subrecord actions
// disabled; always the clipboard, Design and application actions enabled,
// User mode while gCanGoUserMode is set and it is allowed, and the
// maintenance centre only for a remote database.
void GetApplicationModeActionStates(bool inForce, const VApplicationModeActionInputs& inInputs,
                                    V8ZActionUIStateCollection& outStates);
// Refreshes the application's commands and the current process's menus
// from those states; without inForce only when the application-mode window
// may act as the front one.
void usemenuselecticon(bool inForce);

// The start dialog of the environment ("SPLASH_SCREEN", window kind
// "CUST"), shown in the top window of the stack when no form shows there:
// it shows the picture of the process's current menu bar and follows the
// bar when it changes, carries out the menu items chosen while it is in
// front, and ends the loop when the user closes its window. Null when it
// is not shown (a form in the window, no built-in dialogs). The caller
// idles it and closes it when the loop ends.
V8ZDialog* InstallCustomMenuDialogIfNecessary(VWindowStack* inStack);
// The picture of the process's current menu bar, as the start dialog
// shows it: its address, empty when the bar has none that reads.
VString GetCurrentMenuBarSplashPicture(int32_t* outMenuBarNumber);

// The remembered bounds of the application-mode window (window position
// "main" of the user preferences); without them an empty rectangle and the
// placement filled with the defaults.
VRect ComputeFirstWindBounds(const VPreferences* inUserPreferences, V8ZWindowPlacement& outPlacement);
// Remembers a window's bounds as the window position "main".
void keepuserwind(VPreferences* ioUserPreferences, const VRect& inGlobalBounds);

}   // namespace ovak
