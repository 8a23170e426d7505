// The Explorer of the development application on the test program's
// private display, driven with clicks and keys: deleting the kinds of
// method that have no trash from its methods page, and the pages following
// files that another program adds, changes or removes while it is open.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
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

ExplorerRun RunWithExplorer(const fs::path& inRoot, const std::string& inProject,
                            const std::function<std::string()>& inScript)
{
    ExplorerRun run;
    const auto drive = [&] {
        if (run.fStarted || WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
            return false;
        run.fStarted = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));   // the Explorer's first drawing
        run.fFailed = inScript();
        return !run.fFailed.empty();
    };
    run.fResult = apptest::Run(OVAK_8Z_EXE, {"--project", inProject, "--create-data"}, (inRoot / "home").string(),
                               180000, -1, drive);
    return run;
}

// The project's methods folder with one method only, so that every row of
// the methods page shows without scrolling.
void KeepOneMethod(const fs::path& inMethods)
{
    for (const auto& entry : fs::directory_iterator(inMethods))
        if (entry.path().filename() != "SayHello.8zm")
            fs::remove(entry.path());
}

// Design > Explorer Pages > Methods, chosen with a click and the keys.
bool ShowMethodsPage(const std::string& inShot)
{
    if (!ChooseInMenu("Design", "Explorer Pages", inShot))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Down", "Down", "Down", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return true;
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
            if (!FindOnScreen(explorer, shot, inFolder, rows, where))
                return false;
            ClickAt(ovak::VPoint{WindowOrigin(explorer).x + 27, where.y});
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            return true;
        };
        // Delete on a row, answered with a click on Cancel or with Return.
        const auto askToDelete = [&](const char* inRow, bool inConfirm) -> std::string {
            if (!FindOnScreen(explorer, shot, inRow, rows, where))
                return std::string("no ") + inRow + " row in its folder";
            ClickAt(where);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (!FindOnScreen(explorer, shot, "Delete", ovak::VRect{0, 0, 2000, 80}, where, Drawing::kLabels))
                return "no Delete button on the Explorer";
            ClickAt(where);
            std::string alert;
            if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
                return std::string("Delete asked nothing for ") + inRow;
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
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
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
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
        if (FindOnScreen(explorer, shot, "onExit", rows, where))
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
        ChooseInFirstMenu("Up");   // File > Quit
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
// the methods page loses a project method whose file went and gains the
// Database Methods folder once a database method's file comes.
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
        if (!shows("SayHello") || shows("Database Methods"))
            return "the methods page did not start with SayHello alone";
        fs::remove(sources / "Methods/SayHello.8zm");
        if (!WaitUntil([&] { return !shows("SayHello"); }, 10))
            return "the methods page kept the method whose file went";
        reached = "method removed";
        fs::rename(outside / "onExit.8zm", sources / "DatabaseMethods/onExit.8zm");
        if (!WaitUntil([&] { return shows("Database Methods"); }, 10))
            return "the methods page did not show the database method's folder";
        reached = "database method added";
        ChooseInFirstMenu("Up");   // File > Quit
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
}
