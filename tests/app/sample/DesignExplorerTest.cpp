// The Explorer of the development application on the test program's
// private display, driven with clicks and keys: deleting the kinds of
// method that have no trash from its methods page, and the pages following
// files that another program adds, changes or removes while it is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/support/BinaryStructure.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

// Runs the development application on the project; inScript runs once the
// Explorer and the menu bar show and answers why it failed (empty: it
// went through and quit).
struct ExplorerRun {
    std::string fFailed;
    bool fStarted = false;
    apptest::RunResult fResult;
};

ExplorerRun RunWithExplorer(const fs::path& inRoot, const std::vector<std::string>& inArgs,
                            const std::function<std::string()>& inScript)
{
    ExplorerRun run;
    const auto drive = [&] {
        if (run.fStarted || WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
            return false;
        run.fStarted = true;
        (void)WaitUntilDrawn(WindowMatching("^Explorer$"));   // the Explorer's first drawing
        run.fFailed = inScript();
        return !run.fFailed.empty();
    };
    run.fResult = apptest::Run(OVAK_8Z_EXE, inArgs, (inRoot / "home").string(), 180000, -1, drive);
    return run;
}

ExplorerRun RunWithExplorer(const fs::path& inRoot, const std::string& inProject,
                            const std::function<std::string()>& inScript)
{
    return RunWithExplorer(inRoot, {"--project", inProject, "--create-data"}, inScript);
}

// The project's methods folder with one method only, and its forms without
// form methods or object methods, so that every row of the methods page
// shows without scrolling.
void KeepOneMethod(const fs::path& inMethods)
{
    for (const auto& entry : fs::directory_iterator(inMethods))
        if (entry.path().filename() != "SayHello.8zm")
            fs::remove(entry.path());
    std::vector<fs::path> formMethods;
    for (const auto& entry : fs::recursive_directory_iterator(inMethods.parent_path() / "TableForms"))
        if (entry.path().filename() == "method.8zm" || entry.path().filename() == "ObjectMethods")
            formMethods.push_back(entry.path());
    for (const fs::path& file : formMethods)
        fs::remove_all(file);
}

// Design > Explorer Pages > Methods, chosen with a click and the keys.
bool ShowMethodsPage(const std::string& inShot)
{
    if (!OpenExplorerPagesMenu(inShot))
        return false;
    xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Down", "Down", "Down", "Return"});
    // The page shown once the Explorer's heading names it.
    const std::string explorer = WindowMatching("^Explorer$");
    ovak::VPoint heading;
    return WaitUntil(
        [&] {
            return FindOnScreen(explorer, inShot, "Methods", ovak::VRect{0, 0, 400, 40}, heading, Drawing::kLabels) ||
                   FindOnScreen(explorer, inShot, "Methods", ovak::VRect{0, 0, 400, 40}, heading);
        },
        10);
}

}   // namespace

// On the methods page the database methods and the triggers stand in their
// folders, opened with a click and the Right key. Delete on one asks first:
// Cancel leaves its file; confirmed (Return takes the alert's default
// button), its file goes and its row with it. Neither kind has a trash.
TEST(DesignExplorer, DeleteRemovesADatabaseMethodAndATriggerOnceConfirmed)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path sources = root / "Shop/Project/Sources";
    KeepOneMethod(sources / "Methods");
    apptest::WriteFile((sources / "DatabaseMethods/onExit.8zm").string(), "// on exit\n");
    fs::create_directories(sources / "Triggers");
    apptest::WriteFile((sources / "Triggers/table_1.8zm").string(), "// the Customer table's trigger\n");
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000}, rows{0, 60, 2000, 2000};
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        if (!ShowMethodsPage(shot))
            return "no Explorer Pages item in the Design menu";
        // Opens a folder of the page with a click on its row's triangle, at
        // the list's left edge.
        const auto open = [&](const char* inFolder) {
            if (!WaitUntil([&] { return FindOnScreen(explorer, shot, inFolder, rows, where); }, 5))
                return false;
            ClickAt(ovak::VPoint{WindowOrigin(explorer).x + 27, where.y});
            return true;
        };
        // Delete on a row, answered with a click on Cancel or with Return.
        const auto askToDelete = [&](const char* inRow, bool inConfirm) -> std::string {
            // The folder just opened shows its rows once drawn.
            if (!WaitUntil([&] { return FindOnScreen(explorer, shot, inRow, rows, where); }, 5))
                return std::string("no ") + inRow + " row in its folder";
            ClickAt(where);
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(explorer, shot, "Delete", ovak::VRect{0, 0, 2000, 80}, where,
                                            Drawing::kLabels);
                    },
                    5))
                return "no Delete button on the Explorer";
            ClickAt(where);
            std::string alert;
            if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
                return std::string("Delete asked nothing for ") + inRow;
            (void)WaitUntilDrawn(alert);
            if (!FindOnScreen(alert, shot, inRow, all, where, Drawing::kMenus, ovak::kFontFaceBold))
                return std::string("the alert did not name ") + inRow;
            if (inConfirm) {
                xvfb::Run({"xdotool", "windowfocus", "--sync", alert});
                xvfb::Run({"xdotool", "key", "Return"});
            } else {
                if (!FindOnScreen(alert, shot, "Cancel", all, where, Drawing::kMenus))
                    return "no Cancel button on the alert";
                ClickAt(where);
            }
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 5))
                return "the alert stayed after its answer";
            return std::string();
        };
        if (!open("Database Methods"))
            return "no Database Methods folder on the methods page";
        if (std::string problem = askToDelete("onExit", false); !problem.empty())
            return problem;
        if (!fs::is_regular_file(sources / "DatabaseMethods/onExit.8zm"))
            return "Cancel deleted the database method";
        reached = "database method kept";
        if (std::string problem = askToDelete("onExit", true); !problem.empty())
            return problem;
        if (!WaitUntil([&] { return !fs::exists(sources / "DatabaseMethods/onExit.8zm"); }, 5))
            return "the database method's file stayed";
        if (!fs::exists(sources / "DatabaseMethods/onStartup.8zm"))
            return "another database method went with it";
        // The file goes first; the page follows at its next refresh.
        if (!WaitUntil([&] { return !FindOnScreen(explorer, shot, "onExit", rows, where); }, 5))
            return "the methods page still lists onExit";
        reached = "database method deleted";
        if (!open("Triggers"))
            return "no Triggers folder on the methods page";
        if (std::string problem = askToDelete("Customer", false); !problem.empty())
            return problem;
        if (!fs::is_regular_file(sources / "Triggers/table_1.8zm"))
            return "Cancel deleted the trigger";
        if (std::string problem = askToDelete("Customer", true); !problem.empty())
            return problem;
        if (!WaitUntil([&] { return !fs::exists(sources / "Triggers/table_1.8zm"); }, 5))
            return "the trigger's file stayed";
        // The Triggers folder, now empty, leaves the page.
        if (!WaitUntil([&] { return !FindOnScreen(explorer, shot, "Triggers", rows, where); }, 5))
            return "the empty Triggers folder stayed on the page";
        reached = "trigger deleted";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// Files that another program adds to or removes from the project while the
// Explorer is open, each written whole under another name first and moved
// in: the forms page gains a form folder moved in and loses one taken out;
// the methods page loses a project method whose file went, gains the
// Database Methods folder once a database method's file comes, and the
// Form Methods folder while a form's method file is there.
TEST(DesignExplorer, ThePagesFollowFilesAddedAndRemovedOnDisk)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path sources = root / "Shop/Project/Sources", outside = root / "outside";
    KeepOneMethod(sources / "Methods");
    fs::remove(sources / "DatabaseMethods/onStartup.8zm");
    const std::string form = "{\"destination\": \"detailScreen\", \"pages\": [null, {\"objects\": {}}]}\n";
    fs::create_directories(sources / "Forms/Panel");
    apptest::WriteFile((sources / "Forms/Panel/form.8ZForm").string(), form);
    fs::create_directories(outside / "Extra");
    apptest::WriteFile((outside / "Extra/form.8ZForm").string(), form);
    apptest::WriteFile((outside / "onExit.8zm").string(), "// on exit\n");
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect rows{0, 60, 2000, 2000};
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        const auto shows = [&](const char* inRow) { return FindOnScreen(explorer, shot, inRow, rows, where); };
        if (!shows("Panel") || shows("Extra"))
            return "the forms page did not start with Panel alone";
        fs::rename(outside / "Extra", sources / "Forms/Extra");
        if (!WaitUntil([&] { return shows("Extra"); }, 10))
            return "the forms page did not list the form folder moved in";
        reached = "form added";
        fs::remove_all(sources / "Forms/Panel");
        if (!WaitUntil([&] { return !shows("Panel"); }, 10))
            return "the forms page kept the form whose folder went";
        if (!shows("Extra"))
            return "the other form left the forms page too";
        reached = "form removed";
        if (!ShowMethodsPage(shot))
            return "no Explorer Pages item in the Design menu";
        if (!WaitUntil([&] { return shows("SayHello"); }, 5) || shows("Database Methods") || shows("Form Methods"))
            return "the methods page did not start with SayHello alone";
        fs::remove(sources / "Methods/SayHello.8zm");
        if (!WaitUntil([&] { return !shows("SayHello"); }, 10))
            return "the methods page kept the method whose file went";
        reached = "method removed";
        fs::rename(outside / "onExit.8zm", sources / "DatabaseMethods/onExit.8zm");
        if (!WaitUntil([&] { return shows("Database Methods"); }, 10))
            return "the methods page did not show the database method's folder";
        reached = "database method added";
        // A form's method is a file in the form's own folder.
        apptest::WriteFile((outside / "method.8zm").string(), "// the form's method\n");
        fs::rename(outside / "method.8zm", sources / "Forms/Extra/method.8zm");
        if (!WaitUntil([&] { return shows("Form Methods"); }, 10))
            return "the methods page did not show the form method's folder";
        reached = "form method added";
        fs::remove(sources / "Forms/Extra/method.8zm");
        if (!WaitUntil([&] { return !shows("Form Methods"); }, 10))
            return "the methods page kept the folder of the form method whose file went";
        if (!shows("Database Methods"))
            return "the database methods' folder left with the form method";
        reached = "form method removed";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A form open in its editor, with a change not saved yet, whose file another
// program rewrites: when the editor's window comes to the front again (after
// another form's editor) it asks before anything is written. Cancel leaves the outside version on
// disk and the change in the editor; asked again, Yes reloads the file, the
// editor then showing the outside version without unsaved changes.
TEST(DesignExplorer, AFormChangedOnDiskAsksBeforeItsEditorWritesIt)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    const auto withButton = [](const char* inTitle) {
        return std::string("{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, \"pages\": [null, "
                           "{\"objects\": {\"Button1\": {\"type\": \"button\", \"text\": \"") +
               inTitle + "\", \"left\": 36, \"top\": 28, \"width\": 100, \"height\": 30}}}]}\n";
    };
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(), withButton("Checkout"));
    fs::create_directories(form.parent_path().parent_path() / "Other");
    apptest::WriteFile((form.parent_path().parent_path() / "Other/form.8ZForm").string(), withButton("Other"));
    const std::string outside = withButton("Outside");
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000};
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page";
        DoubleClickAt(where);
        std::string editor;
        if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); }))
            return "the form's editor did not open";
        if (const std::string properties = WindowMatching("^Property List$"); !properties.empty())
            (void)MoveWindow(properties, 760, 480);
        // Inside the button (36, 28 in the form), wherever the rulers and
        // the margin put the form.
        ovak::VPoint form0;
        if (!FormOrigin(editor, shot, form0))
            return "the editor shows no rulers to place the form by";
        DragFromTo(ovak::VPoint{form0.x + 86, form0.y + 43}, ovak::VPoint{form0.x + 186, form0.y + 93});
        if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 5))
            return "moving the button left the form unchanged";
        reached = "changed";
        // Rewritten outside, with a later time than the editor read.
        apptest::WriteFile(form.string(), outside);
        fs::last_write_time(form, fs::last_write_time(form) + std::chrono::seconds(3));
        // The editor's window comes to the front again after another form's
        // editor, opened from the Explorer the first time.
        const auto toTheFront = [&]() -> std::string {
            std::string other = WindowMatching("^Form: Other$");
            if (other.empty()) {
                if (!FindOnScreen(explorer, shot, "Other", ovak::VRect{0, 60, 2000, 2000}, where))
                    return std::string();
                DoubleClickAt(where);
                if (!WaitUntil([&] { return !(other = WindowMatching("^Form: Other$")).empty(); }))
                    return std::string();
            }
            // The other window active a while, so that the application
            // sees Panel's come back (focus given and taken back at once
            // may be read as no change; nothing on screen shows it).
            xvfb::Run({"xdotool", "windowfocus", "--sync", other});
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            xvfb::Run({"xdotool", "windowfocus", "--sync", WindowMatching("Form: Panel$")});
            std::string prompt;
            if (!WaitUntil([&] { return !(prompt = WindowMatching("^File changed on disk$")).empty(); }, 10))
                return std::string();
            (void)WaitUntilDrawn(prompt);
            return prompt;
        };
        std::string prompt = toTheFront();
        if (prompt.empty())
            return "the editor asked nothing about the form changed on disk";
        // Named as its window is: every form's file is "form.8ZForm".
        if (!FindOnScreen(prompt, shot, "Form: Panel", all, where, Drawing::kMenus))
            return "the prompt did not name the form";
        if (!FindOnScreen(prompt, shot, "Cancel", all, where, Drawing::kMenus))
            return "no Cancel button on the prompt";
        ClickAt(where);
        if (!WaitUntil([&] { return WindowMatching("^File changed on disk$").empty(); }, 5))
            return "the prompt stayed after Cancel";
        // A write that Cancel must not make shows nothing to wait for: the
        // file is read once such a write would have had its time.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (apptest::ReadFile(form.string()) != outside)
            return "Cancel wrote the editor's form over the outside version";
        if (WindowMatching("^\\*Form: Panel$").empty())
            return "Cancel dropped the editor's change";
        reached = "cancelled";
        // The tool bar's Save asks too; Cancel writes nothing.
        const std::string changed = WindowMatching("^\\*Form: Panel$");
        if (!ClickTool(changed, shot, "Save"))
            return "no Save button on the editor's tool bar";
        if (!WaitUntil([&] { return !(prompt = WindowMatching("^File changed on disk$")).empty(); }, 10))
            return "Save wrote over the form changed on disk without asking";
        (void)WaitUntilDrawn(prompt);
        if (!FindOnScreen(prompt, shot, "Cancel", all, where, Drawing::kMenus))
            return "no Cancel button on the prompt of Save";
        ClickAt(where);
        if (!WaitUntil([&] { return WindowMatching("^File changed on disk$").empty(); }, 5))
            return "the prompt of Save stayed after Cancel";
        // A write that Cancel must not make shows nothing to wait for: the
        // file is read once such a write would have had its time.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (apptest::ReadFile(form.string()) != outside)
            return "Save wrote over the outside version";
        reached = "not saved";
        prompt = toTheFront();
        if (prompt.empty())
            return "the editor did not ask again";
        if (!FindOnScreen(prompt, shot, "Yes", all, where, Drawing::kMenus))
            return "no Yes button on the prompt";
        ClickAt(where);
        if (!WaitUntil([&] { return !WindowMatching("^Form: Panel$").empty(); }, 5))
            return "Yes did not reload the form";
        if (apptest::ReadFile(form.string()) != outside)
            return "reloading wrote the form";
        if (!WaitUntil(
                [&] {
                    return FindOnScreen(WindowMatching("^Form: Panel$"), shot, "Outside", ovak::VRect{0, 90, 640, 330},
                                        where, Drawing::kLabels);
                },
                10))
            return "the editor does not show the outside version's button";
        reached = "reloaded";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A project form moved to the trash from the forms page comes back from the
// trash page: a right click on its row there shows the menu whose Put Back
// returns the form's folder to the project's forms and its row to the
// forms page.
TEST(DesignExplorer, PutBackFromTheTrashPageReturnsAForm)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path forms = root / "Shop/Project/Sources/Forms";
    const std::string form = "{\"destination\": \"detailScreen\", \"pages\": [null, {\"objects\": {}}]}\n";
    fs::create_directories(forms / "Panel");
    apptest::WriteFile((forms / "Panel/form.8ZForm").string(), form);
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect rows{0, 60, 2000, 2000};
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        if (!FindOnScreen(explorer, shot, "Panel", rows, where))
            return "no Panel form on the forms page";
        ClickAt(where);
        if (!WaitUntil(
                [&] {
                    return FindOnScreen(explorer, shot, "Delete", ovak::VRect{0, 0, 2000, 80}, where, Drawing::kLabels);
                },
                5))
            return "no Delete button on the Explorer";
        ClickAt(where);
        std::string alert;
        if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
            return "Delete asked nothing";
        (void)WaitUntilDrawn(alert);
        xvfb::Run({"xdotool", "windowfocus", "--sync", alert});
        xvfb::Run({"xdotool", "key", "Return"});
        if (!WaitUntil([&] { return !fs::exists(forms / "Panel"); }, 5))
            return "the form did not go to the trash";
        reached = "trashed";
        // Design > Explorer Pages > Trash, the submenu's last item.
        if (!OpenExplorerPagesMenu(shot))
            return "no Explorer Pages item in the Design menu";
        xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Up", "Return"});
        if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "(Panel)", rows, where); }, 5))
            return "the trash page does not list the form";
        reached = "trash page";
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(where.x)), std::to_string(int(where.y)),
                   "click", "3"});
        ovak::VPoint item;
        const ovak::VRect menu{std::max(0.0, where.x - 20), std::max(0.0, where.y - 300), 400, 600};
        if (!WaitUntil([&] { return FindOnScreen("root", shot, "Put Back", menu, item, Drawing::kMenus); }, 6))
            return "no Put Back item in the trash page's context menu";
        ClickAt(item);
        if (!WaitUntil([&] { return fs::is_regular_file(forms / "Panel/form.8ZForm"); }, 5))
            return "Put Back did not return the form's folder";
        if (apptest::ReadFile((forms / "Panel/form.8ZForm").string()) != form)
            return "the form came back changed";
        if (!WaitUntil([&] { return !FindOnScreen(explorer, shot, "(Panel)", rows, where); }, 5))
            return "the trash page still lists the form";
        reached = "put back";
        if (!OpenExplorerPagesMenu(shot))
            return "no Explorer Pages item in the Design menu";
        xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Down", "Down", "Return"});
        if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "Panel", rows, where); }, 5))
            return "the forms page does not list the form put back";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// An object library's window opened over the Explorer (File > New Object
// Library) leaves the Explorer's pages as they were: once the Explorer is
// in front again, the forms page still lists the project's forms, the
// methods page its methods, and both follow the files changed on disk
// afterwards (the library is a project of its own, whose files are not
// the Explorer's).
TEST(DesignExplorer, ThePagesStayListedOnceAnObjectLibraryOpens)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path sources = root / "Shop/Project/Sources", outside = root / "outside";
    KeepOneMethod(sources / "Methods");
    const std::string form = "{\"destination\": \"detailScreen\", \"pages\": [null, {\"objects\": {}}]}\n";
    fs::create_directories(sources / "Forms/Panel");
    apptest::WriteFile((sources / "Forms/Panel/form.8ZForm").string(), form);
    fs::create_directories(outside / "Extra");
    apptest::WriteFile((outside / "Extra/form.8ZForm").string(), form);
    apptest::WriteFile((outside / "Fresh.8zm").string(), "// written elsewhere\n");
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect rows{0, 60, 2000, 2000};
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        const auto shows = [&](const char* inRow) { return FindOnScreen(explorer, shot, inRow, rows, where); };
        if (!shows("Panel"))
            return "the forms page did not start with Panel";
        if (!ChooseInMenu("File", "New Object", shot))
            return "no New Object Library item in the File menu";
        if (!ChooseInFileChooser("^New Object Library$", root / "Shapes"))
            return "no file chooser for the new library";
        std::string library;
        if (!WaitUntil([&] { return !(library = WindowMatching("^Object Library : Shapes$")).empty(); }))
            return "the new library's window did not open";
        // The library's window opens over the Explorer; Design > Explorer
        // brings the Explorer to the front again.
        (void)WaitUntilDrawn(library);
        if (!ChooseInMenu("Design", "Explorer", shot))
            return "no Explorer item in the Design menu";
        reached = "library open";
        if (!WaitUntil([&] { return shows("Panel"); }, 5))
            return "the forms page went blank once the library opened";
        // A form written into the library's own project is not the host's.
        fs::create_directories(root / "Shapes/Project/Sources/Forms/Shelf");
        apptest::WriteFile((root / "Shapes/Project/Sources/Forms/Shelf/form.8ZForm").string(), form);
        fs::rename(outside / "Extra", sources / "Forms/Extra");
        if (!WaitUntil([&] { return shows("Extra"); }, 10))
            return "the forms page did not list the form folder moved in";
        if (!shows("Panel"))
            return "the forms page lost Panel";
        if (shows("Shelf"))
            return "the forms page lists a form of the library";
        reached = "forms followed";
        if (!ShowMethodsPage(shot))
            return "no Explorer Pages item in the Design menu";
        if (!WaitUntil([&] { return shows("SayHello"); }, 5))
            return "the methods page is blank once the library opened";
        fs::rename(outside / "Fresh.8zm", sources / "Methods/Fresh.8zm");
        if (!WaitUntil([&] { return shows("Fresh"); }, 10))
            return "the methods page did not list the method file moved in";
        reached = "methods followed";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// Table forms that another program adds to or removes from a table's forms
// folder while the Explorer is open, each moved in whole: under Customer,
// whose row is opened, the forms page gains the form moved in and loses
// the one taken out; Product, which had no form (nor a forms folder), gains
// its first.
TEST(DesignExplorer, TheFormsPageFollowsTableFormsAddedAndRemovedOnDisk)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path tableForms = root / "Shop/Project/Sources/TableForms", outside = root / "outside";
    const std::string form = "{\"destination\": \"detailScreen\", \"pages\": [null, {\"objects\": {}}]}\n";
    for (const fs::path& folder : {tableForms / "1/Entry", outside / "Badge", outside / "2/Shelf"}) {
        fs::create_directories(folder);
        apptest::WriteFile((folder / "form.8ZForm").string(), form);
    }
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect rows{0, 60, 2000, 2000};
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        const auto shows = [&](const char* inRow) { return FindOnScreen(explorer, shot, inRow, rows, where); };
        // Opens a table's row with a click on its triangle, at the list's
        // left edge.
        const auto open = [&](const char* inTable) {
            if (!shows(inTable))
                return false;
            ClickAt(ovak::VPoint{WindowOrigin(explorer).x + 27, where.y});
            return true;
        };
        if (!open("Customer"))
            return "no Customer table on the forms page";
        const ovak::VPoint customer = where;
        if (!WaitUntil([&] { return shows("Entry"); }, 5) || shows("Badge"))
            return "the Customer table did not start with its form Entry alone of the two";
        fs::rename(outside / "Badge", tableForms / "1/Badge");
        if (!WaitUntil([&] { return shows("Badge"); }, 10))
            return "the forms page did not list the table form moved in";
        reached = "table form added";
        fs::remove_all(tableForms / "1/Entry");
        if (!WaitUntil([&] { return !shows("Entry"); }, 10))
            return "the forms page kept the table form whose folder went";
        if (!shows("Badge"))
            return "the other table form left the forms page too";
        reached = "table form removed";
        fs::rename(outside / "2", tableForms / "2");
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));   // the next look at the folders
        // Customer closed again (its row is the first): the list shows
        // every table without scrolling.
        ClickAt(ovak::VPoint{WindowOrigin(explorer).x + 27, customer.y});
        // Product's row where it is drawn once Customer's forms have gone.
        if (!WaitUntil([&] { return !shows("Badge"); }, 5))
            return "a click on Customer's triangle did not close it";
        if (!open("Product"))
            return "no Product table on the forms page";
        if (!WaitUntil([&] { return shows("Shelf"); }, 10))
            return "the Product table did not show its first form";
        reached = "first table form";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}

// A binary database's form methods stand on the methods page, in their
// folder opened with a click on its triangle: only the form that has one.
// Delete on it asks first: Cancel keeps it; confirmed, it goes (the form
// stays), its row with it and then the emptied folder, and the next
// opening lists no form method.
TEST(DesignExplorer, DeleteRemovesABinaryFormsMethodOnceConfirmed)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    const fs::path structure = root / "Bin.8ZB";
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(structure, root / "writer", {}, {}, {"Panel", "Plain"},
                                                          {"// the panel's own code", ""}));
    const std::string shot = (root / "shot.png").string();
    const std::vector<std::string> args = {"--structure", structure.string(), "--create-data"};
    ovak::VPoint where;
    std::string reached;
    const ovak::VRect all{0, 0, 2000, 2000}, rows{0, 60, 2000, 2000};
    const auto run = RunWithExplorer(root, args, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        const auto shows = [&](const char* inRow) { return FindOnScreen(explorer, shot, inRow, rows, where); };
        if (!ShowMethodsPage(shot))
            return "no Explorer Pages item in the Design menu";
        if (!WaitUntil([&] { return shows("Form Methods"); }, 5))
            return "no Form Methods folder on the methods page";
        ClickAt(ovak::VPoint{WindowOrigin(explorer).x + 27, where.y});
        if (!WaitUntil([&] { return shows("Panel"); }, 5))
            return "the folder does not list the form that has a method";
        if (shows("Plain"))
            return "the folder lists a form without a method";
        reached = "listed";
        for (const char* answer : {"Cancel", "Delete"}) {
            if (!shows("Panel"))
                return std::string("no Panel row before ") + answer;
            ClickAt(where);
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(explorer, shot, "Delete", ovak::VRect{0, 0, 2000, 80}, where,
                                            Drawing::kLabels);
                    },
                    5))
                return "no Delete button on the Explorer";
            ClickAt(where);
            std::string alert;
            if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
                return "Delete asked nothing for the form method";
            (void)WaitUntilDrawn(alert);
            if (!FindOnScreen(alert, shot, "Panel", all, where, Drawing::kMenus, ovak::kFontFaceBold))
                return "the alert did not name the form";
            if (std::string(answer) == "Cancel") {
                if (!FindOnScreen(alert, shot, "Cancel", all, where, Drawing::kMenus))
                    return "no Cancel button on the alert";
                ClickAt(where);
            } else {
                xvfb::Run({"xdotool", "windowfocus", "--sync", alert});
                xvfb::Run({"xdotool", "key", "Return"});
            }
            if (!WaitUntil([&] { return WindowMatching("^8z$").empty(); }, 5))
                return std::string("the alert stayed after ") + answer;
            reached = answer;
        }
        if (!WaitUntil([&] { return !shows("Form Methods"); }, 5))
            return "the form methods' folder stayed once its only method went";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    if (!run.fFailed.empty())
        return;
    // Opened again: its method is not there, the form is.
    const auto again = RunWithExplorer(root, args, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        if (!ShowMethodsPage(shot))
            return "no Explorer Pages item in the Design menu";
        if (FindOnScreen(explorer, shot, "Form Methods", rows, where))
            return "the next opening lists a form method";
        if (!OpenExplorerPagesMenu(shot))
            return "no Explorer Pages item in the Design menu";
        xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Down", "Down", "Return"});
        if (!WaitUntil([&] { return FindOnScreen(explorer, shot, "Panel", rows, where); }, 5))
            return "the form went with its method";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    EXPECT_EQ(again.fFailed, "") << shot << "\n" << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}

namespace {

// The display's top-level windows from the front one back (no window
// manager runs on the private display: the server's stacking order is the
// one the user sees), as the numbers xdotool gives.
std::vector<unsigned long> WindowsFrontToBack()
{
    std::vector<unsigned long> windows;
    std::istringstream lines(xvfb::Run({"xwininfo", "-root", "-children"}));
    for (std::string line; std::getline(lines, line);) {
        const size_t hex = line.find("0x");
        if (hex != std::string::npos && line.find_first_not_of(' ') == hex)
            windows.push_back(std::stoul(line.substr(hex), nullptr, 16));
    }
    return windows;
}

// Whether the first window stands in front of the second.
bool InFrontOf(const std::string& inFront, const std::string& inBehind)
{
    const std::vector<unsigned long> order = WindowsFrontToBack();
    const auto front = std::find(order.begin(), order.end(), std::stoul(inFront));
    const auto behind = std::find(order.begin(), order.end(), std::stoul(inBehind));
    return front != order.end() && behind != order.end() && front < behind;
}

}   // namespace

// A form editor opened over the Explorer covers it; Design > Explorer
// brings the Explorer in front of it, with the keyboard, and it stays
// there; a click in the editor brings the editor back in front.
TEST(DesignExplorer, DesignExplorerBringsTheExplorerInFrontOfAFormEditor)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    fs::create_directories(root / "Shop/Project/Sources/Forms/Panel");
    apptest::WriteFile((root / "Shop/Project/Sources/Forms/Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 420, \"height\": 300, "
                       "\"pages\": [null, {\"objects\": {}}]}\n");
    std::string reached;
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        ovak::VPoint where;
        if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page";
        DoubleClickAt(where);
        std::string editor;
        if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); }) || !WaitUntilDrawn(editor))
            return "the form's editor did not open";
        // The editor over the whole Explorer, the Property List aside.
        (void)MoveWindow(WindowMatching("^Property List$"), 1100, 40);
        (void)MoveWindow(explorer, 300, 120);
        (void)MoveWindow(editor, 250, 60);
        xvfb::Run({"xdotool", "windowsize", editor, "800", "760"});
        ClickAt(ovak::VPoint{700, 700});   // in the editor's form area
        if (!WaitUntil([&] { return InFrontOf(editor, explorer); }, 5))
            return "the form editor does not cover the Explorer";
        reached = "covered";
        if (!ChooseInMenu("Design", "Explorer", shot))
            return "no Explorer item in the Design menu";
        if (!WaitUntil([&] { return InFrontOf(explorer, editor); }, 5))
            return "Design > Explorer left the Explorer behind the form editor";
        // Still in front a while later (the editor taking the display's
        // focus back would raise it again), with the keyboard.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        if (!InFrontOf(explorer, editor))
            return "the form editor came back in front of the Explorer";
        if (xvfb::Run({"xdotool", "getwindowfocus"}) != explorer + "\n")
            return "the Explorer did not take the keyboard";
        // The Explorer's page, seen on the screen where the editor was.
        const ovak::VPoint origin = WindowOrigin(explorer);
        if (!WaitUntil(
                [&] {
                    return FindOnScreen("root", shot, "Panel", ovak::VRect{origin.x, origin.y + 60, 700, 700}, where);
                },
                5))
            return "the screen does not show the Explorer's list";
        reached = "in front";
        ClickAt(ovak::VPoint{1000, 750});   // in the editor, off the Explorer
        if (!WaitUntil([&] { return InFrontOf(editor, explorer); }, 5))
            return "a click in the form editor did not bring it in front";
        reached = "editor again";
        QuitFromMenu();
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
}

// Escape typed in the Explorer closes its window; Design > Explorer opens
// it again, listing its page, as often as it is asked for.
TEST(DesignExplorer, DesignExplorerOpensTheExplorerAgainOnceEscapeClosedIt)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    int reopened = 0;
    const auto run = RunWithExplorer(root, project, [&]() -> std::string {
        for (; reopened < 2; ++reopened) {
            const std::string explorer = WindowMatching("^Explorer$");
            xvfb::Run({"xdotool", "windowfocus", "--sync", explorer});
            xvfb::Run({"xdotool", "key", "Escape"});
            if (!WaitUntil([] { return WindowMatching("^Explorer$").empty(); }, 10))
                return "Escape left the Explorer open";
            if (!ChooseInMenu("Design", "Explorer", shot))
                return "no Explorer item in the Design menu";
            std::string again;
            if (!WaitUntil([&] { return !(again = WindowMatching("^Explorer$")).empty(); }, 10))
                return "Design > Explorer did not open the Explorer again";
            ovak::VPoint where;
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen(again, shot, "Customer", ovak::VRect{0, 60, 2000, 2000}, where);
                    },
                    10))
                return "the Explorer opened again lists no Customer table";
        }
        QuitFromMenu();
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "opened again " << reopened << " times; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}
