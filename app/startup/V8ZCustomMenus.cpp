// Menu items of the application environment, the commands of its loop and
// the enabled state of the standard actions while it runs. Every item carried out is written to the application's log (info level),
// which is how a headless run shows what its menus did.
#include "app/startup/detail/V8ZCustomMenus.h"

#include <string>

#include "app/detail/V8ZApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/dialogs/detail/V8ZExecMethodDialog.h"
#include "prefs/V8ZSettingsHelpers.h"
#include "database/V8ZDatabaseAccess.h"
#include "designlists/VDesignLists.h"
#include "forms/model/V8ZActionNames.h"
#include "forms/runtime/V8ZEntryMenuStates.h"
#include "importexport/IEEntryPoints.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/host/V8ZRecentTables.h"
#include "app/startup/detail/EnvironmentChecks8Z.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/menus/V8ZStandardMenus.h"
#include "opening/windows/V8ZWindows.h"

namespace ovak {

// Whether the userMode action may be offered, together with the fUserModeAllowed input. choixmenu
// clears it while a method runs in the calling process and then puts the old value back.
std::atomic<bool> gCanGoUserMode{false};

namespace {

// Borrowed, not owned, and null until SetCustomMenuItems is called; the code that uses it tests
// for null.
ICustomMenuItems* sItems = nullptr;

// Without an application or a logger the line is dropped silently, so callers need not check for
// either.
void LogMenu(const std::string& inText)
{
    if (V8ZCoreApplication::sSingleton != nullptr && V8ZCoreApplication::sSingleton->GetLogger() != nullptr)
        V8ZCoreApplication::sSingleton->GetLogger()->Log(kLOG_INFO, FourCC("MENU"), VString(inText.c_str()));
}

// The form items take in the log: menu 1500, item 16 is written "1500-16".
std::string ItemText(int32_t inMenu, int32_t inItem)
{
    return std::to_string(inMenu) + "-" + std::to_string(inItem);
}

// The database's item for a system command, when it exists and is enabled.
bool FindEnabledItem(const char* inCommandID, const char* inShortcut, VCustomMenuItem& outItem)
{
    ICustomMenuItems* items = GetCustomMenuItems();
    if (items == nullptr)
        return false;
    // The command's identifier is tried first and the shortcut only when that finds nothing. An
    // item found by identifier but disabled ends the search with false, without a try at the
    // shortcut; outItem is then filled all the same, so callers must go by the result.
    bool found = items->FindItem(VString(inCommandID), VString(), outItem);
    if (!found && inShortcut != nullptr)
        found = items->FindItem(VString(), VString(inShortcut), outItem);
    return found && outItem.fEnabled;
}

}  // namespace

ICustomMenuItems* GetCustomMenuItems()
{
    return sItems;
}

// The caller keeps ownership and must keep the object alive while it is installed; null uninstalls
// it, and menu items are then logged as not found.
void SetCustomMenuItems(ICustomMenuItems* inItems)
{
    sItems = inItems;
}

// True when the host database's menu list holds the bar the current process uses. Without a host
// database or a menu list the answer is false.
bool okgoodbar()
{
    V8ZDatabase* host = db_GetHostDatabase();
    VRefPtr<VMenuList> list = host != nullptr ? AdoptRef(VMenuList::RetainMenuList(host)) : VRefPtr<VMenuList>();
    if (!list)
        return false;
    int32_t number = 0;
    if (V8ZTaskConcrete* task = GetCurrent8ZTask())
        if (VTaskMenuBarController* controller = VTaskMenuBarController::FindForProcess(task->GetNumber()))
            number = controller->GetMenuBarNumber();
    // A process with no task, no controller or bar number 0 is judged by bar 1.
    return !list->GetTreeMenuRefFrom8ZID(number != 0 ? number : 1).IsEmpty();
}

// Carries out one packed menu item: an item with a method runs it, in a new process or in the
// calling one, and an item without a method invokes its standard action. The refusals come before
// anything is launched, and the outcome goes to the log.
void choixmenu(int32_t inMenuItem, bool inForTest, bool* inFromSystemCommand)
{
    // The unsigned cast keeps a menu number of 32768 or more from turning negative in the shift.
    // For example 98304016 splits into menu 1500 and item 16.
    const int32_t menu = int32_t(uint32_t(inMenuItem) >> 16);
    const int32_t item = inMenuItem & 0xFFFF;
    // A test call ends here, before anything is logged or run; menu 0 stands for no choice.
    if (inForTest || menu == 0)
        return;
    // Tested before the items are looked up, so it works with no items installed and takes
    // precedence over an item of the database with the same numbers.
    if (menu == 1500 && item == 16) {
        // Show the clipboard, in the front process.
        LogMenu("menu item " + ItemText(menu, item) + ": show the clipboard");
        (void)Post8ZCommand(-1, FourCC("CLIP"), 0, 0);
        return;
    }
    ICustomMenuItems* items = GetCustomMenuItems();
    VCustomMenuItem info;
    // A null pointer means the same as false: the item was not chosen through a system command.
    // The flag is only read here.
    const bool notSystem = inFromSystemCommand == nullptr || !*inFromSystemCommand;
    if (items == nullptr || !items->GetMenuItemForMenuId(menu, item, notSystem, info)) {
        LogMenu("menu item " + ItemText(menu, item) + ": no such item");
        return;
    }
    const std::string method = info.fMethod.ToStdString();
    // The method takes precedence: an action on an item that also has a method is not invoked.
    if (method.empty()) {
        if (!info.fAction.IsEmpty() && info.fAction != "none") {
            LogMenu("menu item " + ItemText(menu, item) + ": action " + info.fAction.ToStdString());
            items->InvokeAction(info.fAction);
        }
        return;
    }
    // The item's access group is judged before the method's own rights. This refusal calls
    // sorrymenu, while the one below is only logged.
    if (!info.fAccessGranted) {
        LogMenu("menu item " + ItemText(menu, item) + ": access refused to " + method);
        sorrymenu();
        return;
    }
    // The user's rights are asked for both roads, as for a pop-up menu's
    // items: a bar must not run in the calling process what the user could
    // not start in a new one.
    if (!items->IsMethodAllowed(info.fMethod)) {
        LogMenu("menu item " + ItemText(menu, item) + ": method " + method + " not allowed");
        return;
    }
    if (info.fNewProcess) {
        // The number is taken before the launch, so a failed launch uses it up as well. With the
        // counter at 4 the process is named "ML_5".
        const int32_t n = ++numprocessauto;
        const std::string name = "ML_" + std::to_string(n);
        LogMenu("menu item " + ItemText(menu, item) + ": method " + method + " in process " + name);
        (void)items->LaunchMethod(info.fMethod, VString(name.c_str()));
        return;
    }
    LogMenu("menu item " + ItemText(menu, item) + ": method " + method);
    // User mode cannot be entered from inside the method.
    const bool canGo = gCanGoUserMode.exchange(false);
    items->RunMethod(info.fMethod);
    // The former value comes back, not simply true: a choixmenu call nested inside the method
    // finds false and restores false, so only the outermost call can bring true back.
    gCanGoUserMode = canGo;
}

namespace {

VDBLanguageContext* ProcessLanguageContext()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetLanguageContext() : nullptr;
}

// The table the Application mode shows: the one the user chose last.
int16_t ApplicationModeTable()
{
    // Takes the first usable table in the list's order and skips those the host database cannot
    // use; 0 when none is left.
    const V8ZRecentTables* recent = V8ZRecentTables::sInstance;
    if (recent == nullptr)
        return 0;
    for (int16_t table : recent->GetTables())
        if (V8ZRecentTables::IsUsable(db_GetHostDatabase(), table))
            return table;
    return 0;
}

}   // namespace

// Returns false only for USMD and DSMD, which are left to the caller to carry out. Other codes
// return true, even when the command had no effect.
bool usemenu_HandleCommand(const V8ZCommand& inCommand, bool inForTest,
                           const std::function<void(const V8ZCommand&)>& inOther)
{
    const OsType code = inCommand.fCode;
    if (code == FourCC("USMD") || code == FourCC("DSMD"))
        return false;
    VCustomMenuItem item;
    // Passed by address to choixmenu for the Preferences and Quit items, so that they are looked
    // up as system commands, the way FindItem found them.
    bool fromSystem = true;
    if (code == FourCC("MENU")) {
        // The second parameter already holds the packed menu and item, so it goes on unchanged.
        choixmenu(inCommand.fParam2, false, nullptr);
    } else if (code == FourCC("PREF")) {
        // There is no shortcut to fall back on here: without an enabled item of that identifier
        // the command does nothing.
        if (FindEnabledItem("Preferences", nullptr, item))
            choixmenu(item.fLegacyItem, false, &fromSystem);
    } else if (code == FourCC("QUIT")) {
        // -2 is the system menu's Quit: the database's own Quit item, or the
        // item on the Quit shortcut; without one nothing happens.
        if (inCommand.fParam1 != -2)
            quitglobal = true;
        else if (FindEnabledItem("Quit", "q", item))
            choixmenu(item.fLegacyItem, inForTest, &fromSystem);
    } else if (code == FourCC("EXEM")) {
        execproc();
    } else if (code == FourCC("ImDA")) {
        (void)ie::ImportFromMenu(ProcessLanguageContext());
    } else if (code == FourCC("ExDA")) {
        (void)ie::ExportFromMenu(ProcessLanguageContext(), ApplicationModeTable());
    } else if (code == FourCC("bckp")) {
        xBackupOpenBackupDialog();
    } else if (code == FourCC("rlbk")) {
        (void)xBackupPlugInForm(gDatabase_application);
    } else if (code == FourCC("rsbk")) {
        // Receives the restore dialog's path, which is not used afterwards.
        VFilePath restored;
        (void)xBackupOpenRestoreDialog(restored, nullptr, nullptr, inCommand.fParam1 != 0);
    } else if (inOther) {
        // Codes not handled above go to the caller's function; when that is empty the command is
        // dropped and still reported as handled.
        inOther(inCommand);
    }
    return true;
}

// Fills the collection without touching a menu. The first two groups are only ever disabled here:
// when their condition does not hold they are left out of the collection, not enabled. The five
// actions at the end get a state on every call.
void GetApplicationModeActionStates(bool inForce, const VApplicationModeActionInputs& inInputs,
                                    V8ZActionUIStateCollection& outStates)
{
    auto set = [&outStates](const char* inAction, bool inEnabled) {
        (void)outStates.Insert(VString(inAction));
        outStates.SetActionStateEnabled(VString(inAction), inEnabled);
    };
    using N = V8ZActionNames;
    // Editing actions depend on where the keyboard focus is, record and page actions on which
    // window is in front; inForce disables both groups whatever the inputs say.
    if (inForce || inInputs.fFocusInWindow)
        for (const char* action : {N::cut, N::copy, N::paste, N::clear, N::selectAll, N::undo, N::redo})
            set(action, false);
    if (inForce || inInputs.fFrontIsWindow)
        for (const char* action :
             {N::cancel, N::accept, N::nextRecord, N::previousRecord, N::firstRecord, N::lastRecord, N::deleteRecord,
              N::nextPage, N::previousPage, N::firstPage, N::lastPage, N::editSubrecord, N::displaySubrecord,
              N::deleteSubrecord, N::addSublist, N::addSubrecord, N::gotoPage, N::automaticSplitter})
            set(action, false);
    set(N::showClipboard, true);
    set(N::design, true);
    set(N::application, true);
    set(N::userMode, gCanGoUserMode && inInputs.fUserModeAllowed);
    set(N::msc, inInputs.fRemote);
}

// Gathers the state of the Application mode window, has GetApplicationModeActionStates turn it
// into action states, then applies these to the application's menu bar and to the current
// process's bar. inForce skips the okselecticon test.
void usemenuselecticon(bool inForce)
{
    const VWindow window = GetApplicationModeWindow();
    if (!inForce && !okselecticon(window))
        return;
    VApplicationModeActionInputs inputs;
    // Without a window both flags keep their defaults, so a missing focus or front window is never
    // compared with a null window.
    if (!window.IsNull()) {
        inputs.fFocusInWindow = GetKeyboardFocus8Z() == window;
        inputs.fFrontIsWindow = GetFrontDocument8ZWindow() == window;
    }
    inputs.fUserModeAllowed = OKUserMode();
    V8ZDatabase* host = db_GetHostDatabase();
    inputs.fRemote = host != nullptr && db_IsRemote(host);
    V8ZActionUIStateCollection states;
    GetApplicationModeActionStates(inForce, inputs, states);
    // The array is applied by command code here, through the application's own menu bar; the
    // process's bar gets the same states further down.
    SetMenuActionEnableWithArray(states, [](OsType inCode, bool inEnabled, bool& ioChanged) {
        V8ZAppMenus::Get().GetMenuBar().Set8ZCommandEnable(inCode, inEnabled, ioChanged);
    });
    // The process's menus, except in the Design process and in process 1
    // while the User environment runs.
    VTaskMenuBarController* controller = nullptr;
    // The controller stays null when there is no current task, in the two excepted cases, or when
    // the process has none; the call below is made with null then.
    if (V8ZTaskConcrete* task = GetCurrent8ZTask()) {
        const int32_t process = task->GetNumber();
        if (process != structprocess && !(process == 1 && inusermode))
            controller = VTaskMenuBarController::FindForProcess(process);
    }
    (void)SetMenu8ZActionEnableWithArray(states, controller);
}

// Answers in one of two ways: a saved position comes back as the bounds with the placement
// cleared, otherwise the bounds are empty and the placement describes a default window.
VRect ComputeFirstWindBounds(const VPreferences* inUserPreferences, V8ZWindowPlacement& outPlacement)
{
    outPlacement.Clear();
    V8ZWindowRect rect;
    if (inUserPreferences != nullptr &&
        IUPrefs::WindowsPos::Get(inUserPreferences, VString("main"), &rect, nullptr, nullptr, nullptr)) {
        VRect bounds;
        bounds.x = rect.fLeft;
        bounds.y = rect.fTop;
        // The preference stores edges while VRect wants a size: left 40 and right 840 give a width
        // of 800.
        bounds.width = rect.fRight - rect.fLeft;
        bounds.height = rect.fBottom - rect.fTop;
        return bounds;
    }
    // Nothing saved, or no preferences at all: an offset of 40 by 40 and the default width and
    // height.
    outPlacement.SetAlignment(AL_LEFT, AL_LEFT, 40, 40);
    outPlacement.SetDefaultWidth(&kUserModeWindowDefaultWidth);
    outPlacement.SetDefaultHeight(&kUserModeWindowDefaultHeight);
    return VRect();
}

// Stores the bounds under the same "main" key that ComputeFirstWindBounds reads, so the two must
// change together. Without preferences nothing is kept.
void keepuserwind(VPreferences* ioUserPreferences, const VRect& inGlobalBounds)
{
    if (ioUserPreferences == nullptr)
        return;
    V8ZWindowRect rect;
    rect.fLeft = inGlobalBounds.x;
    rect.fTop = inGlobalBounds.y;
    // Back from size to edges, the inverse of the reading: x 40 and width 800 are stored as right
    // 840.
    rect.fRight = inGlobalBounds.x + inGlobalBounds.width;
    rect.fBottom = inGlobalBounds.y + inGlobalBounds.height;
    IUPrefs::WindowsPos::Set(ioUserPreferences, VString("main"), rect, false, 0, 0);
}

}  // namespace ovak
