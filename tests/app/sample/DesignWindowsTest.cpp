// The Design environment's other windows on the test program's private
// display, reached from the application's menu bar and the Explorer with
// clicks and keys: the runtime explorer from the Run menu, object libraries
// made and opened through the toolkit's file chooser from the File menu,
// the Explorer's Delete button and its methods page following the methods
// folder.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/app/support/TextMatch.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

// The user's preferences of the run: the given elements of "general".
void WritePreferences(const fs::path& inRoot, const std::string& inGeneral)
{
    apptest::WriteFile((inRoot / "home/config/8Z/8Z Preferences v18.8ZPreferences").string(),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences><kestrune><general>" + inGeneral +
                           "</general></kestrune></preferences>\n");
}

}   // namespace

// Run > Runtime Explorer, chosen with clicks, opens the runtime explorer on
// its watch page: the process pop-up names a process of the run and the
// list shows the watch categories; its Processes category, opened with a
// click on its triangle, lists the processes that run, by number, name and
// state.
TEST(DesignWindows, RunRuntimeExplorerShowsTheWatchPageOfARunningProcess)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string(),
                      explorerShot = (root / "runtime.png").string();
    WritePreferences(root, "<debugger runtime_explorer=\"true\"/>");
    ovak::VPoint where;
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        if (!ChooseInMenu("Run", "Runtime", shot))
            return "no Runtime Explorer item in the Run menu";
        std::string window;
        if (!WaitUntil([&] { return !(window = WindowMatching("Runtime Explorer$")).empty(); }))
            return "Run > Runtime Explorer opened no window";
        // The Explorer, a floating palette, out of its way.
        xvfb::Run({"xdotool", "windowmove", WindowMatching("^Explorer$"), "800", "300"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));   // a refresh of the watch page
        const ovak::VRect list{0, 130, 2000, 2000};
        if (!FindOnScreen(window, shot, "Variables", list, where))
            return "no Variables category on the watch page";
        // The Processes category, opened with a click on its triangle and
        // the list scrolled down, lists the run's processes.
        if (!FindOnScreen(window, shot, "Processes", list, where))
            return "no Processes category on the watch page";
        ClickAt(ovak::VPoint{where.x - 62, where.y});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        xvfb::Run({"xdotool", "click", "--repeat", "6", "--delay", "80", "5"});
        if (!WaitUntil([&] { return FindOnScreen(window, shot, "Design process", list, where); }, 8))
            return "the Processes category did not list the Design process";
        xvfb::Run({"import", "-window", window, explorerShot});
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// Without the preference the item is disabled: a click on it opens nothing.
// Its check box in Edit > Preferences turns it on: the item then opens the
// runtime explorer.
TEST(DesignWindows, TheRuntimeExplorerOpensOnlyOnceItsPreferenceIsChecked)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        if (!ChooseInMenu("Run", "Runtime", shot))
            return "no Runtime Explorer item in the Run menu";
        if (WaitUntil([&] { return !WindowMatching("Runtime Explorer$").empty(); }, 4))
            return "the runtime explorer opened without its preference";
        xvfb::Run({"xdotool", "key", "Escape"});   // the menu, left open by a click on a disabled item
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!ChooseInMenu("Edit", "Preferences...", shot))
            return "no Preferences item in the Edit menu";
        std::string dialog;
        if (!WaitUntil([&] { return !(dialog = WindowMatching("^Preferences$")).empty(); }, 10))
            return "the Preferences dialog did not open";
        (void)WaitUntilDrawn(dialog);
        ovak::VPoint where;
        const ovak::VRect all{0, 0, 2000, 2000};
        if (!FindOnScreen(dialog, shot, "Runtime Explorer", all, where, Drawing::kLabels, ovak::kFontFaceNormal, 0.7))
            return "no Runtime Explorer check box in the Preferences dialog";
        ClickAt(where);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!FindOnScreen(dialog, shot, "OK", all, where, Drawing::kLabels, ovak::kFontFaceNormal, 0.7))
            return "no OK button in the Preferences dialog";
        ClickAt(where);
        if (!WaitUntil([&] { return WindowMatching("^Preferences$").empty(); }, 8))
            return "OK left the Preferences dialog open";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!ChooseInMenu("Run", "Runtime", shot))
            return "no Runtime Explorer item in the Run menu after the preference";
        if (!WaitUntil([&] { return !WindowMatching("Runtime Explorer$").empty(); }, 20))
            return "the runtime explorer did not open with its preference checked";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// File > New Object Library asks for the library's file in the file
// chooser and opens the new library in its window (a project's library is
// a project folder of that name); a name taken already is said and the
// chooser asked again. The next run opens the library again
// from File > Open Object Library.
TEST(DesignWindows, NewObjectLibraryMakesOneThatOpensAgain)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path library = root / "Shapes/Project/Shapes.8ZProject";
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000};
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        if (!ChooseInMenu("File", "New Object", shot))
            return "no New Object Library item in the File menu";
        if (!ChooseInFileChooser("^New Object Library$", root / "Shapes"))
            return "no file chooser for the new library";
        std::string window;
        if (!WaitUntil([&] { return !(window = WindowMatching("^Object Library : Shapes$")).empty(); }))
            return "the new library's window did not open";
        if (!fs::is_regular_file(library))
            return "no library file made";
        reached = "made";
        // The same name again: said in an alert, then asked again.
        if (!ChooseInMenu("File", "New Object", shot))
            return "no New Object Library item in the File menu";
        if (!ChooseInFileChooser("^New Object Library$", root / "Shapes.8ZProject"))
            return "no file chooser for the second library";
        // (The product's own alert, drawn by the product.)
        if (!WaitUntil([&] { return FindOnScreen("root", shot, "exists already", all, where, Drawing::kLabels); }, 10))
            return "a library file there already was not said";
        if (!FindOnScreen("root", shot, "OK", ovak::VRect{where.x, where.y, 600, 200}, where, Drawing::kLabels))
            return "no OK button on the alert";
        ClickAt(where);
        std::string chooser;
        if (!WaitUntil([&] { return !(chooser = WindowMatching("^New Object Library$")).empty(); }, 10))
            return "the file chooser was not asked again";
        (void)WaitUntilDrawn(chooser);
        xvfb::Run({"xdotool", "windowfocus", "--sync", chooser});
        xvfb::Run({"xdotool", "key", "Escape"});
        if (!WaitUntil([&] { return WindowMatching("^New Object Library$").empty(); }, 5))
            return "Escape left the file chooser open";
        reached = "refused";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after step \"" << reached << "\"\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // The next run opens it from File > Open Object Library.
    const auto again = RunInDesign(root, {"--project", project}, [&]() -> std::string {
        // File > Open Object Library, once the menu shows.
        xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
        if (!WaitUntil([&] { return FindOnScreen("root", shot, "New Object", all, where, Drawing::kMenus); }, 10))
            return "the File menu did not open";
        // Open Object Library, clicked where the open menu shows it.
        if (!FindOnScreen("root", shot, "Open Object", all, where, Drawing::kMenus, ovak::kFontFaceNormal, 0.7))
            return "no Open Object Library item in the File menu";
        ClickAt(where);
        if (!ChooseInFileChooser("^Open Object Library$", library))
            return "no file chooser for the library to open";
        if (!WaitUntil([&] { return !WindowMatching("^Object Library : Shapes$").empty(); }))
            return "the library did not open again";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_EQ(again.fFailed, "") << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}

namespace {

// What a window manager sends when the user clicks a window's close box:
// the WM_DELETE_WINDOW request of the window's protocols (no window
// manager runs on the private display). Sent through libX11 by a short
// Python program; false when it did not run.
bool AskToClose(const std::string& inWindow)
{
    static const char kProgram[] = R"(import ctypes as c, sys
x = c.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = c.c_void_p
x.XOpenDisplay.argtypes = [c.c_char_p]
x.XInternAtom.restype = c.c_ulong
x.XInternAtom.argtypes = [c.c_void_p, c.c_char_p, c.c_int]
class Message(c.Structure):
    _fields_ = [("type", c.c_int), ("serial", c.c_ulong), ("send_event", c.c_int), ("display", c.c_void_p),
                ("window", c.c_ulong), ("message_type", c.c_ulong), ("format", c.c_int), ("l", c.c_long * 5)]
class Event(c.Union):
    _fields_ = [("xclient", Message), ("pad", c.c_long * 24)]
x.XSendEvent.argtypes = [c.c_void_p, c.c_ulong, c.c_int, c.c_long, c.POINTER(Event)]
x.XFlush.argtypes = [c.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
e = Event()
e.xclient.type = 33
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
sys.exit(0 if x.XSendEvent(d, int(sys.argv[1]), 0, 0, c.byref(e)) and x.XFlush(d) >= 0 else 1)
)";
    int status = -1;
    (void)xvfb::Run({"python3", "-c", kProgram, inWindow}, &status);
    return status == 0;
}

}   // namespace

// An object library's window closes, with its library, from each of the
// ways a window closes: Ctrl+W typed in it, File > Close chosen with clicks
// while it is in front, and its close box (the window manager's request to
// close it). Each time File > Open Object Library opens it again.
TEST(DesignWindows, AnObjectLibrarysWindowClosesFromCtrlWFileCloseAndItsCloseBox)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path library = root / "Shapes/Project/Shapes.8ZProject";
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000};
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        if (!ChooseInMenu("File", "New Object", shot))
            return "no New Object Library item in the File menu";
        if (!ChooseInFileChooser("^New Object Library$", root / "Shapes"))
            return "no file chooser for the new library";
        std::string window;
        const auto shown = [&] { return !(window = WindowMatching("^Object Library : Shapes$")).empty(); };
        if (!WaitUntil(shown))
            return "the new library's window did not open";
        const auto openAgain = [&]() -> std::string {
            // File's fourth item, reached with the keys once the menu shows
            // its New Object Library item.
            const std::string bar = WindowMatching("^Menu bar$");
            if (!FindOnScreen(bar, shot, "File", ovak::VRect{0, 0, 2000, 40}, where, Drawing::kMenus))
                return "no File menu on the bar";
            // (A click just after a window went may find the bar busy: it is
            // given again.)
            const ovak::VPoint title = where;
            bool open = false;
            for (int tries = 0; tries < 3 && !open; ++tries) {
                ClickAt(title);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));   // the menu's first drawing
                open =
                    WaitUntil([&] { return FindOnScreen("root", shot, "New Object", all, where, Drawing::kMenus); }, 3);
                if (!open)
                    xvfb::Run({"xdotool", "key", "Escape"});
            }
            if (!open)
                return "the File menu did not open";
            // Open Object Library, clicked where the open menu shows it.
            if (!FindOnScreen("root", shot, "Open Object", all, where, Drawing::kMenus, ovak::kFontFaceNormal, 0.7))
                return "no Open Object Library item in the File menu";
            ClickAt(where);
            if (!ChooseInFileChooser("^Open Object Library$", library))
                return "no file chooser for the library to open";
            if (!WaitUntil(shown))
                return "the library did not open again";
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            return std::string();
        };
        const auto closed = [&] { return WindowMatching("^Object Library : Shapes$").empty(); };
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        xvfb::Run({"xdotool", "key", "ctrl+w"});
        if (!WaitUntil(closed, 5))
            return "Ctrl+W left the library's window open";
        reached = "Ctrl+W";
        if (std::string problem = openAgain(); !problem.empty())
            return problem;
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        // The Close item, by its shortcut's text (the menu holds "Close
        // Database" and "Close All" too).
        if (!ChooseInMenu("File", "Ctrl+W", shot))
            return "no Close item in the File menu";
        if (!WaitUntil(closed, 5))
            return "File > Close left the library's window open";
        reached = "File > Close";
        if (std::string problem = openAgain(); !problem.empty())
            return problem;
        if (!AskToClose(window))
            return "the close box's request could not be sent";
        if (!WaitUntil(closed, 5))
            return "the close box left the library's window open";
        reached = "close box";
        if (std::string problem = openAgain(); !problem.empty())
            return problem;
        QuitFromMenu();   // File > Quit, the library open
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after " << reached << "; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A form run from its editor runs in a window of its own, without a menu
// bar: its close box closes it and leaves the editor, and Ctrl+Q typed in
// it quits the application as it does in a window with a menu bar.
TEST(DesignWindows, ARunningFormClosesFromItsCloseBoxAndCtrlQQuitsFromIt)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(),
                       "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, \"pages\": [null, "
                       "{\"objects\": {\"B1\": {\"type\": \"button\", \"text\": \"One\", \"left\": 20, "
                       "\"top\": 20, \"width\": 80, \"height\": 24}}}]}\n");
    std::string reached;
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        ovak::VPoint where;
        if (!FindOnScreen(WindowMatching("^Explorer$"), shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page";
        DoubleClickAt(where);
        std::string editor;
        if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); }))
            return "the form's editor did not open";
        (void)WaitUntilDrawn(editor);
        const auto runForm = [&]() -> std::string {
            if (!ClickTool(WindowMatching("Form: Panel$"), shot, "RunForm"))
                return "no Run form button on the form editor's tool bar";
            std::string running;
            if (!WaitUntil([&] { return !(running = WindowMatching("^Panel$")).empty(); }, 10))
                return "Run form opened no window";
            (void)WaitUntilDrawn(running);
            return running;
        };
        std::string running = runForm();
        if (WindowMatching("^Panel$").empty())
            return running;
        reached = "running";
        if (!AskToClose(running))
            return "the close box's request could not be sent";
        if (!WaitUntil([&] { return WindowMatching("^Panel$").empty(); }, 10))
            return "the close box left the running form open";
        if (WindowMatching("Form: Panel$").empty())
            return "the form editor went with the running form";
        reached = "close box";
        running = runForm();
        if (WindowMatching("^Panel$").empty())
            return running;
        xvfb::Run({"xdotool", "windowfocus", "--sync", running});
        xvfb::Run({"xdotool", "key", "ctrl+q"});
        reached = "Ctrl+Q";
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << "Ctrl+Q in the running form did not quit\n" << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// Form > Run Form, chosen on the menu bar with the form editor in front,
// runs the form in a run-time window of its own as the tool bar's button
// does; closing that window leaves the editor open with the keyboard.
TEST(DesignWindows, FormRunFormFromTheMenuBarRunsTheFormAndClosingItReturnsToTheEditor)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(),
                       "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, \"pages\": [null, "
                       "{\"objects\": {\"B1\": {\"type\": \"button\", \"text\": \"Twelve\", \"left\": 20, "
                       "\"top\": 20, \"width\": 80, \"height\": 24}}}]}\n");
    std::string reached;
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        ovak::VPoint where;
        if (!FindOnScreen(WindowMatching("^Explorer$"), shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page";
        DoubleClickAt(where);
        std::string editor;
        if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); }))
            return "the form's editor did not open";
        (void)WaitUntilDrawn(editor);
        if (!ChooseInMenu("Form", "Run Form", shot))
            return "no Run Form item in the Form menu";
        std::string running;
        if (!WaitUntil([&] { return !(running = WindowMatching("^Panel$")).empty(); }, 10))
            return "Form > Run Form opened no window";
        (void)WaitUntilDrawn(running);
        // The run-time window shows the form's button.
        if (!WaitUntil(
                [&] {
                    return FindOnScreen(running, shot, "Twelve", ovak::VRect{0, 0, 300, 200}, where, Drawing::kLabels);
                },
                10))
            return "the running form does not show its button";
        reached = "running";
        if (!AskToClose(running))
            return "the close box's request could not be sent";
        if (!WaitUntil([&] { return WindowMatching("^Panel$").empty(); }, 10))
            return "closing the running form left it open";
        if (WindowMatching("^Form: Panel$").empty())
            return "the form editor went with the running form";
        if (!WaitUntil([&] { return xvfb::Run({"xdotool", "getwindowfocus"}) == editor + "\n"; }, 5))
            return "the form editor did not get the keyboard back";
        reached = "closed";
        QuitFromMenu();
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// The Explorer's Delete button on a project form, selected with a click:
// the confirming alert's Cancel leaves the form; Move to Trash takes it
// out of the forms page and its folder out of the project's forms, its file
// kept in the trash.
TEST(DesignWindows, TheExplorersDeleteMovesAFormToTheTrashOnceConfirmed)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path forms = root / "Shop/Project/Sources/Forms";
    fs::create_directories(forms / "Panel");
    apptest::WriteFile((forms / "Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"pages\": [null, {\"objects\": {}}]}\n");
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000}, rows{0, 60, 2000, 2000};
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        // Delete, asked twice: answered Cancel, then Move to Trash.
        for (const char* answer : {"Cancel", "Move to"}) {
            if (!FindOnScreen(explorer, shot, "Panel", rows, where))
                return std::string("no Panel form on the forms page before ") + answer;
            ClickAt(where);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!FindOnScreen(explorer, shot, "Delete", ovak::VRect{0, 0, 2000, 80}, where, Drawing::kLabels))
                return "no Delete button on the Explorer";
            ClickAt(where);
            std::string alert;
            if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
                return "Delete asked nothing";
            (void)WaitUntilDrawn(alert);
            if (!FindOnScreen(alert, shot, "Panel", all, where, Drawing::kMenus, ovak::kFontFaceBold))
                return "the alert did not name the form";
            if (!FindOnScreen(alert, shot, answer, all, where, Drawing::kMenus))
                return std::string("no ") + answer + " button on the alert";
            ClickAt(where);
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 5))
                return std::string("the alert stayed after ") + answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            reached = answer;
            if (std::string(answer) == "Cancel" && !fs::is_regular_file(forms / "Panel/form.8ZForm"))
                return "Cancel moved the form";
        }
        if (!WaitUntil([&] { return !fs::exists(forms / "Panel"); }, 5))
            return "the form's folder stayed among the project's forms";
        if (FindOnScreen(explorer, shot, "Panel", rows, where))
            return "the forms page still lists Panel";
        bool trashed = false;
        for (const auto& entry : fs::recursive_directory_iterator(root / "Shop/Project"))
            trashed = trashed || (entry.is_regular_file() && entry.path().filename() == "form.8ZForm" &&
                                  entry.path().parent_path().filename().string().find("Panel") != std::string::npos);
        if (!trashed)
            return "the form's file went away instead of into the trash";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after " << reached << "; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// The Explorer's methods page, chosen in Design > Explorer Pages, follows
// the project's methods folder: a method file written there by another
// program while the Explorer is open is listed. Selected and deleted
// (confirmed), the method goes to the trash: its file leaves the folder.
TEST(DesignWindows, TheMethodsPageFollowsTheMethodsFolderAndDeletesToTheTrash)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path methods = root / "Shop/Project/Sources/Methods";
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000}, rows{0, 60, 2000, 2000};
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        if (!ChooseInMenu("Design", "Explorer Pages", shot))
            return "no Explorer Pages item in the Design menu";
        // Its fourth item, Methods, reached with the keys.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Down", "Down", "Down", "Return"});
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (FindOnScreen(explorer, shot, "Freshly", rows, where))
            return "a method listed before its file was written";
        // Written as another program would: a temporary name, then renamed.
        apptest::WriteFile((root / "Freshly.tmp").string(), "// written elsewhere\n");
        fs::rename(root / "Freshly.tmp", methods / "Freshly.8zm");
        if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "Freshly", rows, where); }, 10))
            return "the methods page did not list the new method file";
        reached = "listed";
        ClickAt(where);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!FindOnScreen(explorer, shot, "Delete", ovak::VRect{0, 0, 2000, 80}, where, Drawing::kLabels))
            return "no Delete button on the Explorer";
        ClickAt(where);
        std::string alert;
        if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
            return "Delete asked nothing";
        (void)WaitUntilDrawn(alert);
        if (!FindOnScreen(alert, shot, "Move to", all, where, Drawing::kMenus))
            return "no Move to Trash button on the alert";
        ClickAt(where);
        if (!WaitUntil([&] { return !fs::exists(methods / "Freshly.8zm"); }, 5))
            return "the method's file stayed in the methods folder";
        reached = "trashed";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}
