// The Property List's rows that open the formula editor on a formula of
// the selected objects, driven on the test program's private display: the
// edited text is what the saved form holds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

// An input selected, its row "Edit data source formula" opens the formula
// editor on the input's data source; the text validated there is the
// input's data source in the saved form.
TEST(DesignFormulaRow, TheDataSourceFormulaRowEditsTheSelectedInputsFormula)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    // One picture path serves each screen search below, and a failure message names it.
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    // The saved form starts with vName, so finding vOther at the end can only come from the edit.
    // The first page is null, and I1 sits on the second.
    apptest::WriteFile(form.string(),
                       "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, \"pages\": [null, "
                       "{\"objects\": {"
                       "\"I1\": {\"type\": \"input\", \"dataSource\": \"vName\", \"left\": 20, \"top\": 20, "
                       "\"width\": 120, \"height\": 22}}}]}\n");
    // The last step passed, put into the failure message; it stays empty when the run fails before
    // the formula editor shows.
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            const std::string explorer = WindowMatching("^Explorer$");
            ovak::VPoint where;
            if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
                return "no Panel form on the Explorer's forms page";
            DoubleClickAt(where);
            std::string editor, properties;
            // Both names are looked up afresh on each try, so the two windows must be found in the
            // same try.
            if (!WaitUntil([&] {
                    editor = WindowMatching("^Form: Panel$");
                    properties = WindowMatching("^Property List$");
                    return !editor.empty() && !properties.empty();
                }))
                return "the form's editor and the property list did not open";
            // The list is made 620 wide so that the value column, clicked 380 to the right of the
            // row's label below, lies inside it.
            xvfb::Run({"xdotool", "windowmove", properties, "760", "100"});
            xvfb::Run({"xdotool", "windowsize", properties, "620", "760"});
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            ovak::VPoint form0;
            if (!FormOrigin(editor, shot, form0))
                return "the editor shows no rulers to place the form by";
            // The middle of I1: 20 + 120 / 2 = 80 across and 20 + 22 / 2 = 31 down, counted from
            // the form's origin on the screen.
            ClickAt(ovak::VPoint{form0.x + 80, form0.y + 31});
            // The row is searched for once, with no retry, so the list needs this time to show the
            // selected input's rows.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            // The row's value, double-clicked as an event's, opens the
            // formula editor on the input's formula, chosen whole: typed
            // keys replace it, Return validates.
            if (!FindOnScreen(properties, shot, "Edit data source formula", kAll, where, Drawing::kLabels))
                return "no Edit data source formula row in the Property List";
            DoubleClickAt(ovak::VPoint{where.x + 380, where.y});
            ovak::VPoint shown;
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen("root", shot, "vName", ovak::VRect{400, 300, 600, 300}, shown);
                    },
                    10))
                return "the row opened no formula editor on the input's formula";
            reached = "editor";
            // The keys are sent to no named window and go to the one with the focus; the formula
            // can be visible before its editor takes them.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            xvfb::Run({"xdotool", "type", "--delay", "40", "vOther"});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            xvfb::Run({"xdotool", "key", "Return"});
            // The star in the title marks unsaved changes: the formula has reached the form but
            // not yet its file.
            if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 8))
                return "the validated formula left the form unchanged";
            reached = "edited";
            // Without the leading ^ the pattern also matches the starred title.
            editor = WindowMatching("Form: Panel$");
            if (!ClickTool(editor, shot, "Save"))
                return "no Save button on the editor's tool bar";
            // The star gone means the save is done; quitting sooner could leave the old file to be
            // read below.
            if (!WaitUntil([&] { return !WindowMatching("^Form: Panel$").empty(); }, 5))
                return "the form was not saved";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // Read after the run, so this is what the application left on disk.
    const std::string saved = apptest::ReadFile(form.string());
    // Key and value are matched together with the one space after the colon: a formula such as
    // vNamevOther, typed without replacing the old text, would not pass.
    EXPECT_NE(saved.find("\"dataSource\": \"vOther\""), std::string::npos) << saved;
}
