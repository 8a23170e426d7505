// The application's menus: start-up from a resources folder and a user
// folder, and toolbox commands turned into application commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands/detail/V8ZAppMenus.h"
#include "platform/core/VValueBag.h"

using namespace ovak;
namespace fs = std::filesystem;

// Starts the menus with the shipped resources and a temporary user folder whose shortcut file
// names only Copy. The letter k is expected back as K, and Quit, which the user's list leaves out,
// is expected to have no shortcut.
TEST(AppMenus, StartupUsesUserShortcutsOverDefaults)
{
    // mkdtemp replaces the six X characters in place, so it needs this writable string, and the
    // path below is built only after the call.
    std::string pattern = (fs::temp_directory_path() / "appcmds_menus_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path user(pattern);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the menus are initialised.
    std::ofstream(user / "8Z Shortcuts v18.xml") << "<shortcut_list><shortcut name='Copy' letter='k'/></shortcut_list>";

    V8ZAppMenus menus;
    menus._Init_Menus(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str())),
                      VFilePath(VString((user.string() + "/").c_str())));
    // Removed before the checks, because a failing ASSERT returns early and would leave the folder
    // behind. The checks therefore rely on what was loaded into memory.
    fs::remove_all(user);
    EXPECT_EQ(menus.GetCommands().GetCommand(FourCC("COPY"))->fShortcut.ToStdString(), "K");
    EXPECT_TRUE(menus.GetCommands().GetCommand(FourCC("QUIT"))->fShortcut.IsEmpty());
    ASSERT_NE(menus.GetMenuBar().GetMenuBar(), nullptr);
    EXPECT_NE(menus.GetMenuBar().GetMenuBar()->FindItemByCommand(FourCC("QUIT")), nullptr);
}

// Runs a table of toolbox commands through DoCommandTriggered and compares the return value and
// the request it fills in. Both folders are empty paths, so the mapping must work without resource
// files.
TEST(AppMenus, ToolboxCommands)
{
    V8ZAppMenus menus;
    menus._Init_Menus(VFilePath(), VFilePath());
    VValueBag quitItem;
    quitItem.SetString(VValueBag::StKey("__command_ID__"), VString("Quit"));
    VValueBag helpItem;
    helpItem.SetString(VValueBag::StKey("__command_ID__"), VString("ExtraHelpFiles2"));
    helpItem.SetBool(VValueBag::StKey("__help_menu__"), true);
    VValueBag unknownItem;
    unknownItem.SetString(VValueBag::StKey("__command_ID__"), VString("Nothing"));

    // The second to fifth fields are passed to the call. fTaken is the expected return value, and
    // the last three are the expected contents of the request.
    struct Row {
        const char* fWhat;
        const char* fCommand;
        int32_t fValue;
        const VValueBag* fContext;
        bool fCustomBar;
        bool fTaken;
        OsType fCode;
        int16_t fParam1;
        int32_t fParam2;
    };
    // The same quit item gives two results. Without a custom bar it becomes QUIT and the value 9
    // is dropped; with one it becomes MENU and 9 arrives in fParam2. An item flagged for the help
    // menu is mapped even over a custom bar, and ExtraHelpFiles2 yields 2 in fParam1, not the 9
    // that was passed.
    const Row rows[] = {
        {"help item", "CMD_HELP_PRODUCT", 4, nullptr, false, true, FourCC("HELP"), 4, 0},
        {"quit", "CMD_QUIT", -1, nullptr, false, true, FourCC("QUIT"), -1, 0},
        {"about", "CMD_ABOUT_PRODUCT", 0, nullptr, false, true, FourCC("fDAb"), 0, 0},
        {"preferences", "CMD_PREFS_PRODUCT", 0, nullptr, false, true, FourCC("PREF"), 0, 0},
        {"application item", "CMD_MENU_SELECT", 9, &quitItem, false, true, FourCC("QUIT"), 0, 0},
        {"database bar item", "CMD_MENU_SELECT", 9, &quitItem, true, true, FourCC("MENU"), 0, 9},
        {"help menu over a database bar", "CMD_MENU_SELECT", 9, &helpItem, true, true, FourCC("HELP"), 2, 0},
        {"unmapped item", "CMD_MENU_SELECT", 9, &unknownItem, false, true, FourCC("MENU"), 0, 9},
        {"toolbox's own", "CMD_HIDE", 0, nullptr, false, false, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // A new request for each row, so the zeros expected for the command that is not taken show
        // that it left the request empty.
        VAppCommandRequest request;
        EXPECT_EQ(menus.DoCommandTriggered(VString(r.fCommand), r.fValue, r.fContext, r.fCustomBar, request), r.fTaken)
            << r.fWhat;
        EXPECT_EQ(request.fCode, r.fCode) << r.fWhat;
        EXPECT_EQ(request.fParam1, r.fParam1) << r.fWhat;
        EXPECT_EQ(request.fParam2, r.fParam2) << r.fWhat;
    }
}

TEST(AppMenus, DefaultMenuBarInstalledWithItsHelpMenu)
{
    V8ZAppMenus menus;
    menus._Init_Menus(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str())), VFilePath());
    VMenu* help = menus.GetMenuBar().GetMenuByCommandID(VString("HelpMenu"));
    ASSERT_NE(help, nullptr);
    EXPECT_NE(menus.GetMenuBar().GetMenuByCommandID(VString("OpenRecent")), nullptr);

    VApplicationMenuBarController app;
    app.OnFrontProcessChanged(7);   // no controller yet: nothing installed
    EXPECT_EQ(app.GetInstalledView(), nullptr);
    // Uses process 7, the one already reported as being in front, so the bar is expected to show
    // at once.
    menus.InstallDefaultMenuBar(app, 7);
    EXPECT_EQ(app.GetInstalledView(), menus.GetMenuBar().GetMenuBar());
    EXPECT_EQ(app.GetHelpMenu(), help);
    // Counts by pointer how often the help menu occurs in the installed bar; installing must not
    // add it a second time.
    size_t helpCount = 0;
    for (size_t i = 0; i < app.GetInstalledView()->GetCount(); ++i)
        helpCount += app.GetInstalledView()->GetMenu(i) == help ? 1 : 0;
    EXPECT_EQ(helpCount, 1u);   // the bar already held it
    // Both calls are static, so the state they reset is not held by app or menus and would outlast
    // this test.
    VTaskMenuBarController::ForgetProcess(7);
    VMenuBar::Install(nullptr);
}

TEST(AppMenus, WindowAndSQLCommandsFollowTheState)
{
    V8ZAppMenus menus;
    menus._Init_Menus(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str())), VFilePath());
    VMenuBar* bar = menus.GetMenuBar().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The parameter is a reference to five characters, four for the code and one for the
    // terminator, so the literal keeps the array type. The item is used without a null check, so a
    // code passed here must be on the bar.
    auto enabled = [&](const char (&inCode)[5]) { return bar->FindItemByCommand(FourCC(inCode))->IsEnabled(); };
    auto checked = [&](const char (&inCode)[5]) { return bar->FindItemByCommand(FourCC(inCode))->IsChecked(); };

    menus.UpdateWindowMenuCommands(true, 2, FourCC("JSFO"));
    EXPECT_TRUE(enabled("WMIN"));
    EXPECT_TRUE(enabled("WAIF"));
    EXPECT_TRUE(enabled("PRNT"));
    EXPECT_FALSE(checked("REXP"));
    // Compared with the call before, the count falls to 0 and the window code changes: WMIN and
    // PRNT go off and REXP becomes checked.
    menus.UpdateWindowMenuCommands(true, 0, FourCC("RtEx"));
    EXPECT_FALSE(enabled("WMIN"));
    EXPECT_FALSE(enabled("PRNT"));
    EXPECT_TRUE(checked("REXP"));
    // A count of 3 does not enable WBAF while the first argument is false. REXP was checked by the
    // previous call, so this also shows that an update removes an old mark.
    menus.UpdateWindowMenuCommands(false, 3, FourCC("CmpW"));
    EXPECT_FALSE(enabled("WBAF"));
    EXPECT_FALSE(checked("REXP"));

    // The first four fields are the arguments of UpdateSQLMenu, the last two the expected state of
    // the command and its check mark.
    struct Row {
        bool fHost, fRemote, fRemoteRunning, fLocalStarted, fEnabled, fChecked;
    };
    // Without a host the command is off. With a local server the mark follows fLocalStarted; with
    // a remote one it follows fRemoteRunning, so the last row is unchecked although the local
    // server has started.
    for (const Row& r : {Row{false, false, false, false, false, false}, Row{true, false, false, true, true, true},
                         Row{true, true, true, false, true, true}, Row{true, true, false, true, true, false}}) {
        EXPECT_TRUE(menus.UpdateSQLMenu(r.fHost, r.fRemote, r.fRemoteRunning, r.fLocalStarted));
        // The state is the command's; its item stays disabled while nothing
        // carries the command out.
        EXPECT_EQ(menus.GetCommands().GetCommand(FourCC("SQLS"))->fEnabled != 0, r.fEnabled);
        EXPECT_FALSE(enabled("SQLS"));
        EXPECT_EQ(checked("SQLS"), r.fChecked);
    }
}

// The Design menu's toolbox submenu holds a command per toolbox page, which
// the open page marks.
TEST(AppMenus, TheToolboxPagesAreMarkedInTheDesignMenu)
{
    V8ZAppMenus menus;
    menus._Init_Menus(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str())), VFilePath());
    ASSERT_NE(menus.GetMenuBar().GetMenuBar(), nullptr);
    // The code is printed on failure because the loop would otherwise not show which page lacks
    // its item.
    for (OsType code : {FourCC("TXST"), FourCC("TXUS"), FourCC("TXUG"), FourCC("TXME"), FourCC("TXPL"), FourCC("TXHM"),
                        FourCC("TXLI"), FourCC("TXSH"), FourCC("TXFI"), FourCC("TXRE")})
        EXPECT_NE(menus.GetMenuBar().GetMenuBar()->FindItemByCommand(code), nullptr) << code;
    // Starts as false, so the true expected below can only come from the call, which reports that
    // the mark really changed.
    bool changed = false;
    menus.GetMenuBar().SetMenuCommandChecked(FourCC("TXHM"), true, changed);
    EXPECT_TRUE(changed);
}
