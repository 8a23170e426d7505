// The dispatch of application commands: one table of routing rows (who
// receives the command, what is done, taken or not) run against a host
// that records what the dispatch asked of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands/detail/VAppCommandDispatch.h"
#include "app/commands/detail/VAppMenuCommands.h"
#include "platform/gui/VMenu.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/gui/gtk/VGtkWindowBackend.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/VGuiDriver.h"

using namespace ovak;

namespace {

// Stands in for the application around the dispatch. The fields fix the situation before a call,
// and the actions append to fLog, so one string shows what was asked for and in which order.
class RecordingHost : public IAppCommandHost {
public:
    int32_t CurrentProcess() const override { return fCurrent; }
    int32_t DesignProcess() const override { return fDesign; }
    // The request is logged even when it fails. A new Design process always gets number 5, which
    // is why the expected posts name 5 after "makeDesign;"; a result of 0 means there is none.
    int32_t MakeDesignProcess() override
    {
        fLog += "makeDesign;";
        if (fDesign == 0 && fCanMakeDesign)
            fDesign = 5;
        return fDesign;
    }
    bool Post(int32_t inProcess, const V8ZCommand& inCommand) override
    {
        // Unpacks the code from the highest byte down, so the log shows it as readable text, as in
        // "post 5 EXPL 0;". The second parameter is not logged, so a row cannot check it for a
        // posted command.
        std::string code;
        for (int s = 24; s >= 0; s -= 8)
            code += char((inCommand.fCode >> s) & 0xFF);
        fLog += "post " + std::to_string(inProcess) + " " + code + " " + std::to_string(inCommand.fParam1) + ";";
        return true;
    }
    bool CanEnterUserEnvironment() const override { return fCanEnterUser; }
    bool IsProcessOneInUserEnvironment() const override { return fOneInUser; }
    bool IsProcessOneBusy() const override { return fOneBusy; }
    void SetLeaveUserMenu() override { fLog += "finuse;"; }
    bool HasHostDatabase() const override { return fHostDatabase; }
    void FlushHostDatabase() override { fLog += "flush;"; }
    void QuitAsynchronously() override { fLog += "quit;"; }
    void ConfirmAndQuit() override { fLog += "confirmQuit;"; }
    void RestartAsynchronouslyWithTimeout(int32_t inTimeout) override
    {
        fLog += "quitAfter " + std::to_string(inTimeout) + ";";
    }
    void ConfirmAndRestartWithEmptyParameters() override { fLog += "close;"; }
    void ShowClipboard() override { fLog += "clipboard;"; }
    void OpenDatabaseSettingsDialog(int32_t inKind) override { fLog += "settings " + std::to_string(inKind) + ";"; }
    bool ShowHelpFromMenu(int32_t inIndex) override
    {
        fLog += "help " + std::to_string(inIndex) + ";";
        return true;
    }
    void OpenMainHelp() override { fLog += "mainHelp;"; }
    // Item 77 is the only one with a command. Any other item gives code 0, with both outputs
    // cleared first so that the caller never reads stale values.
    OsType MapMenuItem(int32_t inItem, int16_t& outParam1, int32_t& outParam2) override
    {
        outParam1 = 0;
        outParam2 = 0;
        if (inItem != 77)
            return 0;
        outParam1 = 3;
        return FourCC("OpRt");
    }
    void CloseAllDesignWindows() override { fLog += "closeDesignWindows;"; }
    void CloseAutoCloseModelessDialogs() override { fLog += "closeDialogs;"; }
    bool RunServiceCommand(const V8ZCommand&) override
    {
        fLog += "service;";
        return true;
    }
    // Only the object library commands and backup and restore are carried
    // out in the process at hand.
    bool RunDesignCommand(const V8ZCommand& inCommand) override
    {
        if (inCommand.fCode != FourCC("OPOL") && inCommand.fCode != FourCC("OPsO") &&
            inCommand.fCode != FourCC("CROL") && inCommand.fCode != FourCC("bckp") && inCommand.fCode != FourCC("rsbk"))
            return false;
        fLog += "design " + std::to_string(inCommand.fParam1) + ";";
        return true;
    }

    // By default the command comes from process 1 and no Design process runs, 0 standing for none.
    // Tests that set nothing else rely on this.
    int32_t fCurrent = 1;
    int32_t fDesign = 0;
    bool fCanMakeDesign = true;
    bool fCanEnterUser = true;
    bool fOneInUser = false;
    bool fOneBusy = false;
    bool fHostDatabase = true;
    std::string fLog;
};

// One situation with its expected outcome: the command, the state of the host, then the answer and
// the log.
struct Row {
    const char* fWhat;
    OsType fCode;
    int16_t fParam1;
    int32_t fParam2;
    // The same command can end differently by process: "CLIP" in process 1 shows the clipboard at
    // once, but from process 4 it is posted to process 1.
    int32_t fCurrent;
    // With 0 here, "EXPL" first has the process made and is then posted to 5. "QUIT" and "CLOZ" do
    // not create one: they are forwarded when it runs and handled on the spot when it does not.
    int32_t fDesign;
    // When this is false, "ORDR" is refused without any step. "bckp" and "rsbk" still work in the
    // Design process, where RunDesignCommand carries them out.
    bool fCanEnterUser;
    // When process 1 is already in the User environment, the "finuse;" step that otherwise comes
    // before the post is left out. A command given in process 1 itself is then returned untaken
    // and not posted again.
    bool fOneInUser;
    // A busy process 1 swallows the command: it counts as taken, yet nothing is logged.
    bool fOneBusy;
    // Taken does not mean that something happened. Settings page 3, "WELC" and "EXPR" are taken
    // with an empty log, whereas "COMP" and "sALL" are left untaken.
    bool fTaken;
    const char* fLog;
};

}  // namespace

TEST(AppCommandDispatch, RoutingTable)
{
    // The first parameter often selects the action. For "QUIT", -1 quits at once, -2 asks first
    // and 30 quits after that timeout; for "DBST", page 1 opens dialog kind 3. "MENU" carries the
    // item in the second parameter: 77 is mapped and posted as "OpRt" with 3, while 12 has no
    // command and stays untaken. "cALL" posts "cALP" to process 5 and then to process 1, and
    // "cALP" closes the design windows only in the Design process.
    const Row rows[] = {
        // The User environment's commands.
        {"user cmd from process 3", FourCC("QURY"), 0, 0, 3, 0, true, false, false, true, "finuse;post 1 QURY 0;"},
        {"user cmd, 1 already in user env", FourCC("QURY"), 0, 0, 3, 0, true, true, false, true, "post 1 QURY 0;"},
        {"user cmd, user env not allowed", FourCC("ORDR"), 0, 0, 3, 0, false, false, false, false, ""},
        {"backup without the User environment", FourCC("bckp"), 0, 0, 5, 5, false, false, false, true, "design 0;"},
        {"restore without the User environment", FourCC("rsbk"), 1, 0, 5, 5, false, false, false, true, "design 1;"},
        {"user cmd in process 1 in user env", FourCC("ORDR"), 0, 0, 1, 0, true, true, false, false, ""},
        {"user cmd in busy process 1", FourCC("ORDR"), 0, 0, 1, 0, true, false, true, true, ""},
        {"user cmd in idle process 1", FourCC("rsbk"), 0, 0, 1, 0, true, false, false, true, "finuse;post 1 rsbk 0;"},
        // The Design process's commands.
        {"design cmd from process 1", FourCC("EXPL"), 0, 0, 1, 0, true, false, false, true,
         "makeDesign;post 5 EXPL 0;"},
        {"design cmd in the Design process", FourCC("NWMT"), 0, 0, 5, 5, true, false, false, false, ""},
        {"object library in the Design process", FourCC("OPOL"), 1, 0, 5, 5, true, false, false, true, "design 1;"},
        {"standard library in the Design process", FourCC("OPsO"), 0, 0, 5, 5, true, false, false, true, "design 0;"},
        {"new object library in the Design process", FourCC("CROL"), 0, 0, 5, 5, true, false, false, true, "design 0;"},
        {"new object library from process 1", FourCC("CROL"), 0, 0, 1, 0, true, false, false, true,
         "makeDesign;post 5 CROL 0;"},
        {"object library from process 1", FourCC("OPOL"), 1, 0, 1, 0, true, false, false, true,
         "makeDesign;post 5 OPOL 1;"},
        // Quit and close.
        {"quit forwarded to Design", FourCC("QUIT"), -1, 0, 1, 5, true, false, false, true, "post 5 QUIT -1;"},
        {"quit in the Design process", FourCC("QUIT"), -1, 0, 5, 5, true, false, false, true, "quit;"},
        {"quit with confirmation", FourCC("QUIT"), -2, 0, 1, 0, true, false, false, true, "confirmQuit;"},
        {"quit after 30, no restart", FourCC("QUIT"), 30, 0, 1, 0, true, false, false, true, "quitAfter 30;"},
        {"close forwarded to Design", FourCC("CLOZ"), 0, 0, 1, 5, true, false, false, true, "post 5 CLOZ 0;"},
        {"close without Design", FourCC("CLOZ"), 0, 0, 1, 0, true, false, false, true, "close;"},
        // The application's own commands.
        {"clipboard in 1", FourCC("CLIP"), 0, 0, 1, 0, true, false, false, true, "clipboard;"},
        {"clipboard elsewhere", FourCC("CLIP"), 0, 0, 4, 0, true, false, false, true, "post 1 CLIP 0;"},
        {"settings page 1", FourCC("DBST"), 1, 0, 1, 0, true, false, false, true, "settings 3;"},
        {"settings page 3 does nothing", FourCC("DBST"), 3, 0, 1, 0, true, false, false, true, ""},
        {"flush", FourCC("FLSH"), 0, 0, 1, 0, true, false, false, true, "flush;"},
        {"help item", FourCC("HELP"), 2, 0, 1, 0, true, false, false, true, "help 2;"},
        {"menu item mapped", FourCC("MENU"), 0, 77, 1, 0, true, false, false, true, "post -1 OpRt 3;"},
        {"menu item unmapped", FourCC("MENU"), 0, 12, 1, 0, true, false, false, false, ""},
        {"welcome", FourCC("WELC"), 0, 0, 1, 0, true, false, false, true, ""},
        {"close all", FourCC("cALL"), 0, 0, 1, 5, true, false, false, true, "post 5 cALP 0;post 1 cALP 0;"},
        {"close all in Design", FourCC("cALP"), 0, 0, 5, 5, true, false, false, true,
         "closeDesignWindows;closeDialogs;"},
        {"close all elsewhere", FourCC("cALP"), 0, 0, 1, 5, true, false, false, true, "closeDialogs;"},
        {"service command", FourCC("WEBS"), 1, 0, 1, 0, true, false, false, true, "service;"},
        {"pseudo-resources export off", FourCC("EXPR"), 0, 0, 1, 0, true, false, false, true, ""},
        {"compile", FourCC("COMP"), 0, 0, 1, 0, true, false, false, false, ""},
        {"save all", FourCC("sALL"), 0, 0, 1, 0, true, false, false, false, ""},
        // The core's commands.
        {"core help above 1", FourCC("HELP"), 2, 0, 1, 0, true, false, false, true, "help 2;"},
        {"unknown command", FourCC("ZZZZ"), 0, 0, 1, 0, true, false, false, false, ""},
    };
    for (const Row& r : rows) {
        // A new host for each row matters beyond the log: making the Design process changes
        // fDesign, which would alter the routing of the rows after it.
        RecordingHost host;
        host.fCurrent = r.fCurrent;
        host.fDesign = r.fDesign;
        host.fCanEnterUser = r.fCanEnterUser;
        host.fOneInUser = r.fOneInUser;
        host.fOneBusy = r.fOneBusy;
        V8ZCommand command;
        command.fCode = r.fCode;
        command.fParam1 = r.fParam1;
        command.fParam2 = r.fParam2;
        EXPECT_EQ(AppProcess8ZCommand(host, command), r.fTaken) << r.fWhat;
        EXPECT_EQ(host.fLog, r.fLog) << r.fWhat;
    }
}

// A choice on the application's bar, made in the main task (process 0):
// while the Design process runs it carries the command out, an edit command
// going to the focus window; otherwise the caller carries it out itself.
TEST(AppCommandDispatch, MenuChoicesGoToTheDesignProcessInDesignMode)
{
    struct ChoiceRow {
        const char* fWhat;
        OsType fCode;
        int32_t fCurrent, fDesign;
        bool fPosted;
        const char* fLog;
    };
    // "COPY" is posted to -1 where the other commands go to process 5. The last two rows post
    // nothing: in one no Design process runs, and in the other the choice comes from process 3 and
    // not from the main task, although process 5 exists.
    const ChoiceRow rows[] = {
        {"explorer in Design mode", FourCC("EXPL"), 0, 5, true, "post 5 EXPL 0;"},
        {"quit in Design mode", FourCC("QUIT"), 0, 5, true, "post 5 QUIT 0;"},
        {"preferences in Design mode", FourCC("PREF"), 0, 5, true, "post 5 PREF 0;"},
        {"copy in Design mode", FourCC("COPY"), 0, 5, true, "post -1 COPY 0;"},
        {"no Design process", FourCC("EXPL"), 0, 0, false, ""},
        {"chosen in a process", FourCC("QUIT"), 3, 5, false, ""},
    };
    for (const ChoiceRow& r : rows) {
        RecordingHost host;
        host.fCurrent = r.fCurrent;
        host.fDesign = r.fDesign;
        V8ZCommand command;
        command.fCode = r.fCode;
        // The function only routes. False with an empty log means that the host was asked to do
        // nothing and the command is still to be carried out.
        EXPECT_EQ(RouteMenuChoice(host, command), r.fPosted) << r.fWhat;
        EXPECT_EQ(host.fLog, r.fLog) << r.fWhat;
    }
}

TEST(AppCommandDispatch, DesignProcessThatCannotBeMadeLeavesCommandUntaken)
{
    RecordingHost host;
    // MakeDesignProcess now returns 0. The log must end after that request, since a post would
    // have no process to go to.
    host.fCanMakeDesign = false;
    V8ZCommand command;
    command.fCode = FourCC("STRC");
    EXPECT_FALSE(AppProcess8ZCommand(host, command));
    EXPECT_EQ(host.fLog, "makeDesign;");
}

TEST(AppCommandDispatch, CoreCommands)
{
    struct CoreRow {
        OsType fCode;
        int16_t fParam1;
        bool fTaken;
        const char* fLog;
    };
    // These rows call the core's part directly, and its answers differ from the application's.
    // "HELP" with 2 is untaken here but taken in the routing table, and "cALL" closes the dialogs
    // right away where the application posts "cALP" to the processes.
    const CoreRow rows[] = {
        {FourCC("HELP"), 2, false, ""},          {FourCC("HELP"), 1, true, "mainHelp;"},
        {FourCC("QUIT"), -1, true, "quit;"},     {FourCC("QUIT"), 0, true, "confirmQuit;"},
        {FourCC("CLIP"), 0, true, "clipboard;"}, {FourCC("cALL"), 0, true, "closeDialogs;"},
        {FourCC("OPEN"), 0, false, ""},
    };
    for (const CoreRow& r : rows) {
        RecordingHost host;
        V8ZCommand command;
        command.fCode = r.fCode;
        command.fParam1 = r.fParam1;
        // The rows have no description, so the expected log serves to identify one that fails.
        EXPECT_EQ(CoreProcess8ZCommand(host, command), r.fTaken) << r.fLog;
        EXPECT_EQ(host.fLog, r.fLog);
    }
}

namespace {
// Adds the calls that only the shortcut handling needs. RecordingHost can be created without them,
// so the interface gives them bodies of its own.
class ShortcutHost : public RecordingHost {
public:
    void KillPriorityEventProcess() override { fLog += "kill;"; }
    // The call is logged before it is answered, so a refused drag can be told apart from one that
    // was never asked for.
    bool StartDraggingWindowUnderMouse(const VMouseEvent&) override
    {
        fLog += "drag;";
        return fDraggable;
    }
    bool ShowApplicationDebugMenu(const VMouseEvent&) override
    {
        fLog += "debug menu;";
        return fOffersDebugMenu;
    }
    bool fDraggable = true;
    bool fOffersDebugMenu = true;
};
}  // namespace

TEST(AppCommandDispatch, ApplicationShortcuts)
{
    struct KeyRow {
        uint16_t fKey;
        uint32_t fModifiers;
        bool fTaken;
        const char* fLog;
    };
    const uint32_t cmd = kModifier_Command, shift = kModifier_Shift, opt = kModifier_Option, ctrl = kModifier_Control;
    // Modifiers must match exactly, apart from Caps Lock, which is ignored. Key 120 is taken with
    // Command and Shift, but not when Option is added or Shift is missing. Key 8 needs Control as
    // well, and key 9 with the same modifiers does nothing.
    const KeyRow keys[] = {
        {120, cmd | shift, true, "post -1 REXP 1;"},
        {120, cmd | shift | kModifier_CapsLock, true, "post -1 REXP 1;"},
        {120, cmd | shift | opt, false, ""},
        {120, cmd, false, ""},
        {8, cmd | shift | ctrl, true, "kill;"},
        {8, cmd | shift, false, ""},
        {9, cmd | shift | ctrl, false, ""},
    };
    for (const KeyRow& r : keys) {
        ShortcutHost host;
        VRefPtr<VKeyEvent> key =
            AdoptRef(new VKeyEvent(kEventSub_KeyDown, VWindow(), 0, VString(), r.fKey, r.fModifiers));
        EXPECT_EQ(HandleApplicationShortcut(host, key.Get()), r.fTaken) << r.fKey << " " << r.fModifiers;
        EXPECT_EQ(host.fLog, r.fLog);
    }
    // This host serves all the drag checks, so its log adds up: one drag accepted, one refused,
    // and nothing for the press with Shift, which is turned down before the host is asked.
    ShortcutHost host;
    VRefPtr<VMouseEvent> drag = AdoptRef(new VMouseEvent(kEventSub_MouseDown, VWindow(), 0, VPoint(), cmd | ctrl));
    EXPECT_TRUE(HandleApplicationShortcut(host, drag.Get()));
    // The event is taken only if the host really starts a drag; otherwise it stays available for
    // ordinary handling.
    host.fDraggable = false;
    EXPECT_FALSE(HandleApplicationShortcut(host, drag.Get()));
    VRefPtr<VMouseEvent> shifted =
        AdoptRef(new VMouseEvent(kEventSub_MouseDown, VWindow(), 0, VPoint(), cmd | ctrl | shift));
    EXPECT_FALSE(HandleApplicationShortcut(host, shifted.Get()));
    EXPECT_EQ(host.fLog, "drag;drag;");
    // A null event is a permitted argument and is simply not taken.
    EXPECT_FALSE(HandleApplicationShortcut(host, nullptr));

    // A contextual press with Option (and without Shift) asks for the debug
    // menu, which takes the event when it is offered.
    struct MouseRow {
        OsType fKind;
        uint32_t fModifiers;
        bool fContextual;
        // What the host answers when asked for the menu. It has no effect in the rows where the
        // host is not asked at all.
        bool fOffered;
        bool fTaken;
        const char* fLog;
    };
    // The first three rows meet the condition and reach the host; Control does not matter there.
    // In the third the host declines, so the request is logged but the event is not taken. Each
    // later row breaks one part of the condition: Shift is held, Option is missing, the press is
    // not contextual, or the button goes up and not down.
    const MouseRow mice[] = {
        {kEventSub_MouseDown, opt, true, true, true, "debug menu;"},
        {kEventSub_MouseDown, opt | ctrl, true, true, true, "debug menu;"},
        {kEventSub_MouseDown, opt, true, false, false, "debug menu;"},
        {kEventSub_MouseDown, opt | shift, true, true, false, ""},
        {kEventSub_MouseDown, 0, true, true, false, ""},
        {kEventSub_MouseDown, opt, false, true, false, ""},
        {kEventSub_MouseUp, opt, true, true, false, ""},
    };
    for (const MouseRow& r : mice) {
        ShortcutHost menuHost;
        menuHost.fOffersDebugMenu = r.fOffered;
        VRefPtr<VMouseEvent> click =
            AdoptRef(new VMouseEvent(r.fKind, VWindow(), 0, VPoint(), r.fModifiers, r.fContextual));
        EXPECT_EQ(HandleApplicationShortcut(menuHost, click.Get()), r.fTaken) << r.fModifiers << " " << r.fContextual;
        EXPECT_EQ(menuHost.fLog, r.fLog) << r.fModifiers << " " << r.fContextual;
    }
}

// A menu item chosen through the driver (a press on the menu bar's title
// and a scripted choice) reaches the application's dispatch as its command;
// an item without a command goes nowhere.
TEST(MenuCommands, AChosenItemBecomesTheApplicationCommandOfItsCode)
{
    VGuiDriver driver;
    RecordingHost host;
    // The lambda holds a reference to the host, and the menu manager is given the address of this
    // local object. The dispatcher must therefore be taken out again before the test returns.
    VAppMenuCommands route([&host](const V8ZCommand& inCommand) { return AppProcess8ZCommand(host, inCommand); });
    VMenuManager::SetCommandDispatcher(&route);

    VRefPtr<VMenu> file = AdoptRef(new VMenu("File"));
    // This item is created without a command code, for the check at the end that choosing it does
    // not reach the host.
    file->Append(VMenuItem("Open Recent"));
    file->Append(VMenuItem("Quit", FourCC("QUIT")));
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar);
    bar->Append(file.Get());
    VMenuBar::Install(bar.Get());

    // The expected log comes from running the same command directly on a second host, so the test
    // does not depend on how "QUIT" is carried out. The log must not be empty, or two empty logs
    // would compare equal and prove nothing.
    RecordingHost direct;
    V8ZCommand quit;
    quit.fCode = FourCC("QUIT");
    ASSERT_TRUE(AppProcess8ZCommand(direct, quit));
    ASSERT_FALSE(direct.fLog.empty());

    EXPECT_TRUE(driver.ChooseMenuItem({"File", "Quit"}));
    EXPECT_EQ(host.fLog, direct.fLog);
    // Clears what "Quit" left behind, so that the next check sees only the item without a command.
    host.fLog.clear();
    (void)driver.ChooseMenuItem({"File", "Open Recent"});
    EXPECT_EQ(host.fLog, "");

    // The bar and the dispatcher are global state, while the objects behind them end with this
    // test.
    VMenuBar::Install(nullptr);
    VMenuManager::SetCommandDispatcher(nullptr);
}

// On a display the same choice, clicked through XTEST on the GTK menu bar,
// reaches the application commands as the scripted one does; a disabled
// item sends nothing.
TEST(MenuCommands, AChoiceClickedOnTheDisplaysMenuBarBecomesTheSameApplicationCommand)
{
    // Both programs are needed, one for the virtual display and the other for real pointer and key
    // input. Where they are missing the test is skipped and does not fail.
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xvfb::Server x;
    ASSERT_TRUE(x.Start());
    ::setenv("DISPLAY", x.GetDisplay().c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    // The display variables and the preferred backend have to be set before Reset, which makes the
    // server start over with them. The assertion after it makes sure that the rest does not run
    // headless, where there would be nothing to click.
    VWindowServer& server = VWindowServer::Get();
    SetPreferredWindowBackend(EWindowBackendKind::kGtk);
    server.Reset();
    ASSERT_TRUE(server.IsOnDisplay());

    RecordingHost host;
    VAppMenuCommands route([&host](const V8ZCommand& inCommand) { return AppProcess8ZCommand(host, inCommand); });
    VMenuManager::SetCommandDispatcher(&route);
    VRefPtr<VMenu> file = AdoptRef(new VMenu("File"));
    // The disabled item does have a command, so an empty log after clicking it shows that the
    // disabled state stopped it and not a missing code. It has index 0 and "Quit" has index 1.
    file->Append(VMenuItem("Clipboard", FourCC("CLIP"))).SetEnabled(false);
    file->Append(VMenuItem("Quit", FourCC("QUIT")));
    VRefPtr<VMenuBar> bar = AdoptRef(new VMenuBar);
    bar->Append(file.Get());
    VMenuBar::Install(bar.Get());

    // Clicks come from another program and arrive through the display, so their effect has to be
    // waited for while events are served. The condition is tested up to 3000 times with 10 ms of
    // sleep between, about 30 seconds at worst, and a fulfilled condition returns at once.
    auto serveUntil = [&](const std::function<bool()>& inDone) {
        for (int i = 0; i < 3000; ++i) {
            (void)server.ServePlatformEvents();
            SyncGtkDisplay();
            if (inDone())
                return true;
            ::usleep(10000);
        }
        return false;
    };
    // Aims at the middle of the rectangle, in global coordinates: with x 10 and width 40 the
    // pointer goes to 30. --sync makes xdotool wait for the move before it presses the button.
    auto click = [&](const VRect& inGlobal) {
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(inGlobal.x + inGlobal.width / 2)),
                   std::to_string(int(inGlobal.y + inGlobal.height / 2)), "click", "1"});
    };
    // The frame of the title is awaited before the first click, and that of the item after it,
    // because the item can only be hit once the open menu has been laid out. An ASSERT in here
    // leaves only the lambda, not the test.
    auto choose = [&](int32_t inIndex) {
        VRect title, item;
        ASSERT_TRUE(serveUntil([&] { return GetGtkMenuTitleFrame(0, title); }));
        click(title);
        ASSERT_TRUE(serveUntil([&] { return GetGtkMenuItemFrame(*file, inIndex, item); }));
        click(item);
    };

    RecordingHost direct;
    V8ZCommand quit;
    quit.fCode = FourCC("QUIT");
    ASSERT_TRUE(AppProcess8ZCommand(direct, quit));
    choose(0);
    // That nothing arrives cannot be awaited as a condition, so events are served for a fixed 30
    // times 10 ms, about 300 ms, to give a wrongly sent command time to show up.
    for (int i = 0; i < 30; ++i) {
        (void)server.ServePlatformEvents();
        ::usleep(10000);
    }
    EXPECT_EQ(host.fLog, "");
    // Closes the menu, which can still be open after a click on a disabled item. Waiting until the
    // item has no frame any more ensures that the next choice starts from a closed menu and does
    // not pick up an old position.
    xvfb::Run({"xdotool", "key", "Escape"});
    VRect shown;
    ASSERT_TRUE(serveUntil([&] { return !GetGtkMenuItemFrame(*file, 0, shown); }));
    choose(1);
    // Waits for the first log entry, since the command comes only after the click has passed
    // through the display and the menu.
    ASSERT_TRUE(serveUntil([&] { return !host.fLog.empty(); }));
    EXPECT_EQ(host.fLog, direct.fLog);

    // Takes out the global references to local objects first, then puts the server back on the
    // headless backend, so that later tests in this process do not depend on the virtual display.
    VMenuBar::Install(nullptr);
    VMenuManager::SetCommandDispatcher(nullptr);
    SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
    server.Reset();
}
