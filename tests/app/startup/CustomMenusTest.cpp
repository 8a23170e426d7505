// Custom menus of the application environment: what a menu item does, how
// the system menu's Quit and Preferences reach the database's own items, and
// the action states of the environment and the application-mode window's
// geometry.
#include <gtest/gtest.h>

#include <string>
#include <functional>
#include <vector>

#include <cstdlib>
#include <cstring>

#include "app/detail/V8ZCoreApplication.h"
#include "app/commands/detail/V8ZAppMenus.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "AppTestSupport.h"
#include "app/startup/detail/V8ZCustomMenuItems.h"
#include "app/startup/detail/V8ZCustomMenus.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "designlists/VDesignLists.h"
#include "designlists/VTreeMenu.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "opening/windows/V8ZWindows.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/support/InterceptingPresenter.h"
#include "platform/core/VJSONImporter.h"
#include "platform/gui/VTickClock.h"
#include "platform/gui/VWindowServer.h"

using namespace ovak;

namespace ovak::interp_detail {
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

namespace {

class FakeMenus : public ICustomMenuItems {
public:
    bool GetMenuItemForMenuId(int32_t inMenu, int32_t inItem, bool, VCustomMenuItem& outItem) override
    {
        for (const auto& item : fItems)
            if (item.fLegacyItem == ((inMenu << 16) | inItem)) {
                outItem = item;
                return true;
            }
        return false;
    }
    bool FindItem(const VString& inCommandID, const VString& inShortcut, VCustomMenuItem& outItem) override
    {
        for (const auto& item : fItems)
            if ((!inCommandID.IsEmpty() && item.fCommandID == inCommandID) ||
                (!inShortcut.IsEmpty() && item.fShortcut.EqualToString(inShortcut, false))) {
                outItem = item;
                return true;
            }
        return false;
    }
    void InvokeAction(const VString& inAction) override { fLog.push_back("action " + inAction.ToStdString()); }
    bool IsMethodAllowed(const VString& inMethod) override { return inMethod != "Forbidden"; }
    void RunMethod(const VString& inMethod) override
    {
        fLog.push_back("run " + inMethod.ToStdString() + (gCanGoUserMode ? " user mode open" : ""));
        if (fOnRun)
            fOnRun(inMethod.ToStdString());
    }
    bool LaunchMethod(const VString& inMethod, const VString& inName) override
    {
        fLog.push_back("launch " + inMethod.ToStdString() + " as " + inName.ToStdString());
        return true;
    }

    std::vector<VCustomMenuItem> fItems;
    std::vector<std::string> fLog;
    std::function<void(const std::string&)> fOnRun;   // what a method does when it runs
};

VCustomMenuItem Item(int32_t inMenu, int32_t inItem, const char* inAction, const char* inMethod, bool inNew = false,
                     bool inAccess = true)
{
    VCustomMenuItem item;
    item.fLegacyItem = (inMenu << 16) | inItem;
    item.fAction = VString(inAction);
    item.fMethod = VString(inMethod);
    item.fNewProcess = inNew;
    item.fAccessGranted = inAccess;
    return item;
}

class CustomMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetCustomMenuItems(&fMenus);
        numprocessauto = 0;
        quitglobal = false;
    }
    void TearDown() override
    {
        SetCustomMenuItems(nullptr);
        quitglobal = false;
        gCanGoUserMode = false;
    }
    FakeMenus fMenus;
};

TEST_F(CustomMenus, MenuItemsRunTheirActionOrMethod)
{
    fMenus.fItems = {Item(1, 1, "none", ""),
                     Item(1, 2, "cut", ""),
                     Item(1, 3, "none", "Report"),
                     Item(1, 4, "none", "Worker", true),
                     Item(1, 5, "none", "Worker", true),
                     Item(1, 6, "none", "Secret", false, false),
                     Item(1, 7, "none", "Forbidden", true),
                     Item(1, 8, "none", "Forbidden")};
    gCanGoUserMode = true;
    InterceptingPresenter alerts;
    // Item 9 is not there; a method the user may not run runs in no process.
    for (int item = 1; item <= 9; ++item)
        choixmenu((1 << 16) | item, false, nullptr);
    EXPECT_EQ(fMenus.fLog, (std::vector<std::string>{"action cut", "run Report", "launch Worker as ML_1",
                                                    "launch Worker as ML_2"}));
    EXPECT_TRUE(gCanGoUserMode);   // given back after the method
    // The item the user's groups may not use says so, once.
    EXPECT_EQ(alerts.Texts().size(), 1u);

    // In a menu bar test, and for menu 0, nothing runs.
    fMenus.fLog.clear();
    choixmenu((1 << 16) | 3, true, nullptr);
    choixmenu(3, false, nullptr);
    EXPECT_TRUE(fMenus.fLog.empty());
}

TEST_F(CustomMenus, SystemQuitAndPreferencesGoToTheDatabaseItems)
{
    auto quit = Item(2, 9, "none", "MyQuit");
    quit.fCommandID = VString("Quit");
    auto prefs = Item(2, 1, "none", "MyPrefs");
    prefs.fCommandID = VString("Preferences");
    prefs.fEnabled = false;
    fMenus.fItems = {quit, prefs};
    std::vector<std::string> others;
    auto other = [&](const V8ZCommand& c) { others.push_back(c.fCode == FourCC("ABCD") ? "ABCD" : "?"); };

    V8ZCommand command;
    command.fCode = FourCC("QUIT");
    command.fParam1 = -2;
    EXPECT_TRUE(usemenu_HandleCommand(command, false, other));
    EXPECT_TRUE(usemenu_HandleCommand(command, true, other));   // a menu bar test never runs it
    command.fCode = FourCC("PREF");
    EXPECT_TRUE(usemenu_HandleCommand(command, false, other));  // disabled: nothing
    EXPECT_EQ(fMenus.fLog, (std::vector<std::string>{"run MyQuit"}));
    EXPECT_FALSE(quitglobal);

    // The item on the Quit shortcut stands in for a missing Quit item.
    auto shortcut = Item(2, 5, "none", "ByShortcut");
    shortcut.fShortcut = VString("Q");
    fMenus.fItems = {shortcut};
    fMenus.fLog.clear();
    command.fCode = FourCC("QUIT");
    EXPECT_TRUE(usemenu_HandleCommand(command, false, other));
    fMenus.fItems.clear();
    EXPECT_TRUE(usemenu_HandleCommand(command, false, other));   // none: nothing happens
    EXPECT_EQ(fMenus.fLog, (std::vector<std::string>{"run ByShortcut"}));
    EXPECT_FALSE(quitglobal);

    command.fParam1 = 0;   // any other Quit quits
    EXPECT_TRUE(usemenu_HandleCommand(command, false, other));
    EXPECT_TRUE(quitglobal);

    command.fCode = FourCC("ABCD");
    EXPECT_TRUE(usemenu_HandleCommand(command, false, other));
    EXPECT_EQ(others, (std::vector<std::string>{"ABCD"}));
    for (OsType ending : {FourCC("USMD"), FourCC("DSMD")}) {
        command.fCode = ending;
        EXPECT_FALSE(usemenu_HandleCommand(command, false, other));
    }
}

// The start dialog of the loop shows the picture of the process's menu bar
// and follows the bar when it changes; the bar's items run from it, and
// closing its window ends the loop (the dialog is then closed). Headless
// nobody sees it: it is logged and not kept.
TEST_F(CustomMenus, TheStartDialogFollowsTheMenuBarAndClosingItEndsTheLoop)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    const std::string png = std::string(OVAK_SOURCE_DIR) + "/app_resources/Images/Colors/FrontColor_9.png";
    auto bar = [manager](const char* inReference, int inID, const std::string& inPicture) {
        std::string json = "{\"id\":" + std::to_string(inID) + ",\"name\":\"Bar\"";
        if (!inPicture.empty())
            json += ",\"picture\":\"" + inPicture + "\"";
        json += "}";
        VJSONValue value;
        EXPECT_EQ(VJSONImporter::ParseString(VString(json.c_str()), value), VE_OK);
        VRefPtr<VTreeMenu> menu = AdoptRef(new VTreeMenu(0));
        menu->LoadFromJSON(value, true);
        manager->SetVTreeMenu(VString(inReference), menu.Get());
    };
    bar("start-dialog.picture", 1, "path:" + png);
    bar("start-dialog.plain", 2, "");
    bar("start-dialog.missing", 3, "path:" + png + ".none");
    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(11, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());

    // A picture that does not read is none.
    ASSERT_TRUE(manager->Command8Z_MenuBar(VString("start-dialog.missing"), 0, 11, false, nullptr));
    int32_t number = 0;
    EXPECT_TRUE(GetCurrentMenuBarSplashPicture(&number).IsEmpty());
    EXPECT_EQ(number, 3);
    {
        InterceptingPresenter headless;
        dialogtest::ScriptedUser forms;   // the built-in dialogs
        I8ZDialogPresenter::Current() = &headless;
        EXPECT_EQ(InstallCustomMenuDialogIfNecessary(nullptr), nullptr);
        EXPECT_EQ(headless.Texts(), std::vector<std::string>{"Intercepted Dialog: [SPLASH_SCREEN]"});
    }

    ASSERT_TRUE(manager->Command8Z_MenuBar(VString("start-dialog.picture"), 0, 11, false, nullptr));
    dialogtest::ScriptedUser user;
    VManualTickClock ticks(1000);
    VRefPtr<V8ZDialog> shown;
    std::vector<std::string> pictures;   // what the dialog shows at each step
    auto look = [&pictures](V8ZDialog* inDialog) {
        bool use = false;
        VString picture;
        (void)inDialog->GetBool(VString("C_useSplashPicture"), use);
        (void)inDialog->GetString(VString("C_splashPicture"), picture);
        pictures.push_back(use ? picture.ToStdString() : "none");
    };
    fMenus.fItems = {Item(3, 1, "none", "OtherBar"), Item(3, 2, "none", "CloseIt")};
    fMenus.fOnRun = [&](const std::string& inMethod) {
        ASSERT_EQ(user.fOpened.size(), 1u);
        V8ZDialog* dialog = user.fOpened[0];
        if (inMethod == "OtherBar") {
            shown = dialog;
            look(dialog);
            // The bar changes: the dialog sees it at its next timer, then
            // the item of the bar is chosen in it.
            ASSERT_TRUE(manager->Command8Z_MenuBar(VString("start-dialog.plain"), 0, 11, false, nullptr));
            ticks.Advance(61);
            dialog->SetCycleHook([dialog, &look](int32_t inEvent, const VString&) {
                if (inEvent != kFormEvent_OutsideCall)
                    return;
                look(dialog);
                EXPECT_TRUE(dialog->DoMenuSelect((3 << 16) | 2, false));
            });
        } else {
            dialog->DoCloseBox();
            EXPECT_FALSE(dialog->IsDone());   // closing its window neither cancels nor accepts it
            EXPECT_FALSE(dialog->IsVisible());
        }
    };
    V8ZCommand menu;
    menu.fCode = FourCC("MENU");
    menu.fParam2 = (3 << 16) | 1;
    process->PostCommand(menu);
    usemenu(false, true);

    EXPECT_TRUE(finuse);
    EXPECT_EQ(user.fShown, std::vector<std::string>{"SPLASH_SCREEN"});
    EXPECT_EQ(pictures, (std::vector<std::string>{"path:" + png, "none"}));
    EXPECT_EQ(fMenus.fLog, (std::vector<std::string>{"run OtherBar", "run CloseIt"}));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->IsClosed());   // the loop's end closes it
    shown->SetCycleHook({});

    fMenus.fOnRun = {};
    finuse = false;
    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(11);
    for (const char* reference : {"start-dialog.picture", "start-dialog.plain", "start-dialog.missing"})
        manager->RemoveVTreeMenu(VString(reference));
}

// The application environment has a bar to show when the process's menu
// bar, or bar 1 when it has none, is one of the host database's bars.
TEST_F(CustomMenus, AUsableMenuBarIsOneOfTheHostDatabasesBars)
{
    V8ZDatabase* previous = db_GetHostDatabase();
    db_SetHostDatabase(nullptr);
    EXPECT_FALSE(okgoodbar());
    V8ZDatabase database;
    db_SetHostDatabase(&database);
    EXPECT_FALSE(okgoodbar());   // no menu bars

    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    VRefPtr<VMenuList> menus(new VMenuList, false);
    for (int id : {1, 3, 9}) {
        const VString reference(("usable-bar." + std::to_string(id)).c_str());
        if (id != 9)
            menus->SetMenuBar(VString(("Bar" + std::to_string(id)).c_str()), reference);
        VRefPtr<VTreeMenu> bar(new VTreeMenu(id), false);
        manager->SetVTreeMenu(reference, bar.Get());
    }
    VMenuList::SetMenuList(&database, menus.Get());
    EXPECT_TRUE(okgoodbar());   // outside a process: bar 1

    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(12, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    EXPECT_TRUE(okgoodbar());   // a process without a bar: bar 1
    ASSERT_TRUE(manager->Command8Z_MenuBar(VString("usable-bar.3"), 0, 12, false, nullptr));
    EXPECT_TRUE(okgoodbar());
    ASSERT_TRUE(manager->Command8Z_MenuBar(VString("usable-bar.9"), 0, 12, false, nullptr));
    EXPECT_FALSE(okgoodbar());   // a bar the database does not have

    interp_detail::SetCurrentProcess(nullptr);
    VTaskMenuBarController::ForgetProcess(12);
    for (const char* reference : {"usable-bar.1", "usable-bar.3", "usable-bar.9"})
        manager->RemoveVTreeMenu(VString(reference));
    VMenuList::SetMenuList(&database, nullptr);
    db_SetHostDatabase(previous);
}

TEST(UserModeWindow, DefaultsUntilAPositionIsKept)
{
    auto prefs = AdoptRef(new VPreferences());
    V8ZWindowPlacement placement;
    VRect bounds = ComputeFirstWindBounds(prefs.Get(), placement);
    EXPECT_EQ(bounds.width, 0);
    double width = 0, height = 0;
    ASSERT_TRUE(placement.GetDefaultWidth(width) && placement.GetDefaultHeight(height));
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 450);
    EXPECT_EQ(placement.GetHorizontalAlignment(), 0);
    EXPECT_EQ(placement.GetVerticalOffset(), 40);

    VRect kept;
    kept.x = 10;
    kept.y = 20;
    kept.width = 300;
    kept.height = 200;
    keepuserwind(prefs.Get(), kept);
    V8ZWindowPlacement again;
    bounds = ComputeFirstWindBounds(prefs.Get(), again);
    EXPECT_EQ(bounds.x, 10);
    EXPECT_EQ(bounds.y, 20);
    EXPECT_EQ(bounds.width, 300);
    EXPECT_EQ(bounds.height, 200);
    EXPECT_FALSE(again.GetDefaultWidth(width));
}

// The states depend on where the focus is, which window is in front, whether
// user mode may be entered and whether the database is remote; forcing
// disables the edit and record actions whatever the windows.
TEST(ApplicationModeActions, StatesFollowTheWindowsAndTheDatabase)
{
    struct Case {
        const char* fWhat;
        bool fForce, fFocus, fFront, fAllowed, fCanGo, fRemote;
        const char* fEdit;     // state of "cut": "absent", "off"
        const char* fRecord;   // state of "nextRecord"
        bool fUserMode, fMsc;
    };
    const Case cases[] = {
        {"forced", true, false, false, false, false, false, "off", "off", false, false},
        {"focus in the window", false, true, false, true, true, false, "off", "absent", true, false},
        {"window in front", false, false, true, true, false, true, "absent", "off", false, true},
        {"elsewhere", false, false, false, false, true, false, "absent", "absent", false, false},
        {"user mode needs both", false, false, false, true, true, true, "absent", "absent", true, true},
    };
    for (const Case& c : cases) {
        gCanGoUserMode = c.fCanGo;
        VApplicationModeActionInputs inputs;
        inputs.fFocusInWindow = c.fFocus;
        inputs.fFrontIsWindow = c.fFront;
        inputs.fUserModeAllowed = c.fAllowed;
        inputs.fRemote = c.fRemote;
        V8ZActionUIStateCollection states;
        GetApplicationModeActionStates(c.fForce, inputs, states);
        auto state = [&](const char* inAction) -> std::string {
            auto it = states.Find(VString(inAction));
            if (it == states.End())
                return "absent";
            return it->second.State().IsEnabled() ? "on" : "off";
        };
        for (const char* edit : {"cut", "copy", "paste", "clear", "selectAll", "undo", "redo"})
            EXPECT_EQ(state(edit), c.fEdit) << c.fWhat << " " << edit;
        for (const char* record : {"nextRecord", "cancel", "accept", "gotoPage", "addSublist", "automaticSplitter"})
            EXPECT_EQ(state(record), c.fRecord) << c.fWhat << " " << record;
        for (const char* always : {"showClipboard", "design", "application"})
            EXPECT_EQ(state(always), "on") << c.fWhat << " " << always;
        EXPECT_EQ(state("userMode"), c.fUserMode ? "on" : "off") << c.fWhat;
        EXPECT_EQ(state("msc"), c.fMsc ? "on" : "off") << c.fWhat;
        EXPECT_TRUE(states.GotAllStatuses()) << c.fWhat;
    }
    gCanGoUserMode = false;
}

// The refresh reaches the application's own commands: forced, Cut is
// disabled and Show Clipboard enabled again; unforced while another window
// than the application-mode one is active, nothing changes.
TEST(ApplicationModeActions, RefreshSetsTheApplicationCommands)
{
    apptest::TempDir home;
    const char* oldHome = std::getenv("HOME");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    const std::string savedConfig = oldConfig != nullptr ? oldConfig : "";
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    V8ZAppMenus& menus = V8ZAppMenus::Get();
    const char* text = "<menu_bar><menu title='Edit'><item title='Cut' command='Cut'/>"
                       "<item title='Clipboard' command='ShowClipboard'/><item title='Print' command='Print'/>"
                       "</menu></menu_bar>";
    ASSERT_TRUE(menus.GetMenuBar().LoadMenuBar(text, std::strlen(text), false));
    VMenuBar* bar = menus.GetMenuBar().GetMenuBar();
    bool changed = false;
    menus.GetMenuBar().Set8ZCommandEnable(FourCC("CLIP"), false, changed);
    ASSERT_TRUE(bar->FindItemByCommand(FourCC("CUT "))->IsEnabled());

    // Not forced, with an application-mode window that is not active.
    VWindow window = VWindowServer::Get().CreateWindow({0, 30, 100, 100}, VString("application"), 8, 0);
    SetApplicationModeWindow(window);
    usemenuselecticon(false);
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("CUT "))->IsEnabled());
    EXPECT_FALSE(bar->FindItemByCommand(FourCC("CLIP"))->IsEnabled());

    usemenuselecticon(true);
    EXPECT_FALSE(bar->FindItemByCommand(FourCC("CUT "))->IsEnabled());
    EXPECT_EQ(menus.GetCommands().GetCommand(FourCC("CUT "))->fEnabled, 0);
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("CLIP"))->IsEnabled());
    EXPECT_TRUE(bar->FindItemByCommand(FourCC("PRNT"))->IsEnabled());   // no action stands for it
    SetApplicationModeWindow(VWindow());
    VWindowServer::Get().Close(window);
    auto restore = [](const char* inName, const char* inOld, const std::string& inSaved) {
        if (inOld != nullptr)
            setenv(inName, inSaved.c_str(), 1);
        else
            unsetenv(inName);
    };
    restore("HOME", oldHome, savedHome);
    restore("XDG_CONFIG_HOME", oldConfig, savedConfig);
}

}  // namespace

// The menu manager's side: the items of the current process's menu bar by
// menu and item number (the item chosen last naming a nested menu), with
// their method, action, new-process flag and access; the system commands'
// items by command identifier or by shortcut with the standard modifiers.
TEST(CustomMenuItems, TheProcessBarsItemsDescribeWhatTheyRun)
{
    VTreeMenuManager* manager = VTreeMenuManager::GetTreeMenuManager();
    auto item = [](const char* inTitle, std::initializer_list<std::pair<const char*, VTreeMenuItem::Value>> inData) {
        VRefPtr<VTreeMenuItem> made = AdoptRef(new VTreeMenuItem(VString(inTitle)));
        for (const auto& [name, value] : inData)
            made->SetNamed(name, value);
        return made;
    };
    VRefPtr<VTreeMenu> nested = AdoptRef(new VTreeMenu(0));
    (void)nested->InsertMenuItem(0, item("Deep", {{kMenuItem_ProcName, VString("DeepIt")}}).Get());
    nested->SetReference(VString("custom-items.nested"));
    manager->SetVTreeMenu(nested->GetReference(), nested.Get());
    VRefPtr<VTreeMenu> file = AdoptRef(new VTreeMenu(0));
    (void)file->InsertMenuItem(
        9, item("Open", {{kMenuItem_ProcName, VString("OpenIt")}, {kMenuItem_StartNewProcess, int64_t(1)}}).Get());
    (void)file->InsertMenuItem(9, item("Cut", {{kMenuItem_StandardActionName, VString("cut")}}).Get());
    (void)file->InsertMenuItem(
        9, item("Prefs", {{kMenuItem_ItemRef, VString("Preferences")}, {kMenuItem_Enable, false}}).Get());
    (void)file->InsertMenuItem(9,
                               item("Quit", {{kMenuItem_Key, VString("Q")}, {kMenuItem_Modifiers, int64_t(4)}}).Get());
    VRefPtr<VTreeMenuItem> more = item("More", {});
    more->SetSubMenu(nested.Get());
    (void)file->InsertMenuItem(9, more.Get());
    VRefPtr<VTreeMenu> bar = AdoptRef(new VTreeMenu(0));
    VRefPtr<VTreeMenuItem> title = item("File", {});
    title->SetSubMenu(file.Get());
    (void)bar->InsertMenuItem(0, title.Get());
    manager->SetVTreeMenu(VString("custom-items.bar"), bar.Get());

    VRefPtr<V8ZTaskConcrete> process =
        AdoptRef(new V8ZTaskConcrete(9, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
    interp_detail::SetCurrentProcess(process.Get());
    ASSERT_TRUE(manager->Command8Z_MenuBar(VString("custom-items.bar"), 0, 9, false, nullptr));
    InstallTreeMenuCustomItems();
    ICustomMenuItems* items = GetCustomMenuItems();
    ASSERT_NE(items, nullptr);

    VCustomMenuItem found;
    ASSERT_TRUE(items->GetMenuItemForMenuId(1, 1, true, found));
    EXPECT_EQ(found.fLegacyItem, (1 << 16) | 1);
    EXPECT_EQ(found.fMethod.ToStdString(), "OpenIt");
    EXPECT_TRUE(found.fNewProcess);
    EXPECT_TRUE(found.fAccessGranted);
    EXPECT_EQ(found.fAction.ToStdString(), "none");
    ASSERT_TRUE(items->GetMenuItemForMenuId(1, 2, true, found));
    EXPECT_EQ(found.fAction.ToStdString(), "cut");
    EXPECT_TRUE(found.fMethod.IsEmpty());
    EXPECT_FALSE(items->GetMenuItemForMenuId(1, 9, true, found));
    EXPECT_FALSE(items->GetMenuItemForMenuId(2, 1, true, found));

    // The item chosen last in a nested menu is the one its numbers name.
    VTreeMenuManager::Selection selection;
    selection.fMenuReference = nested->GetReference();
    selection.fMenuPosition = 1;
    selection.fItemPosition = 1;
    manager->SetLastSelection(9, selection);
    ASSERT_TRUE(items->GetMenuItemForMenuId(1, 1, true, found));
    EXPECT_EQ(found.fMethod.ToStdString(), "DeepIt");

    ASSERT_TRUE(items->FindItem(VString("Preferences"), VString(), found));
    EXPECT_EQ(found.fLegacyItem, (1 << 16) | 3);
    EXPECT_FALSE(found.fEnabled);
    ASSERT_TRUE(items->FindItem(VString(), VString("q"), found));
    EXPECT_EQ(found.fLegacyItem, (1 << 16) | 4);
    EXPECT_FALSE(items->FindItem(VString("About"), VString("x"), found));

    SetCustomMenuItems(nullptr);
    interp_detail::SetCurrentProcess(nullptr);
    manager->ForgetProcess(9);
    manager->RemoveVTreeMenu(VString("custom-items.bar"));
    manager->RemoveVTreeMenu(nested->GetReference());
}
