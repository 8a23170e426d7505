// The form wizard of a binary database on the test program's private
// display, from Design > Form Wizard...: a built-in modal dialog whose
// window has lists, pages and buttons of its own, run by the Design
// process's modal loop. Its field selection is driven with real clicks and
// keys; Create makes the form, which opens in the binary form editor and
// stays in the structure for the next run; Escape makes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/app/support/BinaryStructure.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

const ovak::VRect kWizardScreen{0, 0, 2000, 2000};

// Where a label shows in the wizard's window, in screen pixels.
bool FindLabel(const std::string& inWizard, const std::string& inShot, const char* inText, ovak::VPoint& outWhere)
{
    return FindOnScreen(inWizard, inShot, inText, kWizardScreen, outWhere, Drawing::kLabels);
}

// In a run of the database: whether the Explorer's forms page lists a form
// named "Form" under the table T once its row is opened (the page opens
// with the table's row closed).
std::string CheckTableForms(const std::string& inShot, bool inExpected)
{
    const std::string explorer = WindowMatching("^Explorer$");
    const ovak::VRect rows{0, 400, 2000, 2000};
    ovak::VPoint table, form;
    if (!FindOnScreen(explorer, inShot, "T", rows, table))
        return "the forms page does not list the table";
    if (FindOnScreen(explorer, inShot, "Form", rows, form))
        return "a form shows under the table before its row is opened";
    ClickAt(ovak::VPoint{table.x - 15, table.y});   // its disclosure triangle
    const bool listed =
        WaitUntil([&] { return FindOnScreen(explorer, inShot, "Form", rows, form); }, inExpected ? 10 : 3);
    if (listed != inExpected)
        return inExpected ? "the new form is not among the table's forms" : "the table has a form";
    QuitFromMenu();   // File > Quit
    return std::string();
}

}   // namespace

// The wizard's window opens within the screen, its field selection naming
// the table and listing its field. Escape cancels it: the window goes, no
// editor opens, and the run quits cleanly.
TEST(DesignWizard, TheWizardShowsTheTablesFieldsAndEscapeMakesNothing)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}, {}, {}));
    const std::string shot = (root / "shot.png").string();
    ovak::VPoint where;
    std::string reached;
    const auto run = RunInDesign(
        root, {"--structure", (root / "Bin.8ZB").string(), "--create-data"},
        [&]() -> std::string {
            const std::string wizard = OpenFormWizard(shot);
            if (wizard.empty())
                return "the wizard's window did not open";
            if (WindowOrigin(wizard).y < 0)
                return "the wizard's window starts above the screen";
            reached = "wizard shown";
            if (!FindLabel(wizard, shot, "Table:", where))
                return "the wizard does not name its table";
            if (!FindOnScreen(wizard, shot, "ID", kWizardScreen, where))
                return "the field selection does not list the table's field";
            if (!FindLabel(wizard, shot, "Create", where))
                return "no Create button on the wizard";
            reached = "field selection shown";
            xvfb::Run({"xdotool", "windowfocus", "--sync", wizard});
            xvfb::Run({"xdotool", "key", "Escape"});
            if (!WaitUntil([&] { return WindowMatching("^Form Wizard$").empty(); }, 10))
                return "Escape left the wizard open";
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            // No editor, and no alert in its place: the Explorer and the
            // menu bar are the only windows of the process.
            if (!WindowMatching("Form").empty())
                return "a window opened after the wizard was cancelled";
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        120000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // The next run finds no form of the table.
    const auto again = RunInDesign(
        root, {"--structure", (root / "Bin.8ZB").string(), "--create-data"},
        [&] { return CheckTableForms(shot, false); }, 120000);
    EXPECT_TRUE(again.fStarted) << again.fResult.fErr;
    EXPECT_EQ(again.fFailed, "") << shot << "\n" << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}

// The field selection with clicks: a click on the table's field ID in the
// list of fields enables ">" (the dialog hears the list's click), ">"
// moves the field into the form's fields, whose list, empty until then,
// shows it, and the preview shows the form it makes (its record buttons). Create makes the form, which opens in the
// binary form editor's window, titled after its table as the other form
// editors' windows are ("Form: [T]Form1", the name the wizard gave it). The
// next run finds the form among the
// table's forms on the Explorer's forms page.
TEST(DesignWizard, FieldsChosenWithClicksMakeAFormThatOpensInTheEditorAndStays)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}, {}, {}));
    const std::string shot = (root / "shot.png").string();
    ovak::VPoint where, one, create;
    std::string reached;
    const auto run = RunInDesign(
        root, {"--structure", (root / "Bin.8ZB").string(), "--create-data"},
        [&]() -> std::string {
            const std::string wizard = OpenFormWizard(shot);
            if (wizard.empty())
                return "the wizard's window did not open";
            // Its buttons once the window has drawn them.
            if (!WaitUntil(
                    [&] { return FindLabel(wizard, shot, "Create", create) && FindLabel(wizard, shot, ">>", one); },
                    10))
                return "no Create or >> button on the wizard";
            one.x -= 100;   // ">" stands left of ">>"
            if (FindLabel(wizard, shot, "First Record", where))
                return "the preview shows a form before any field was chosen";
            if (!FindOnScreen(wizard, shot, "ID", kWizardScreen, where))
                return "the field selection does not list the table's field";
            // The list of the form's fields lies under the list of the
            // table's fields, whose only row is ID: it starts empty.
            const ovak::VRect chosenRows{0, where.y - WindowOrigin(wizard).y + 40, 2000, 200};
            ovak::VPoint chosen;
            if (FindOnScreen(wizard, shot, "ID", chosenRows, chosen))
                return "the form's fields list a field before any was chosen";
            reached = "field selection shown";
            ClickAt(where);
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            ClickAt(one);
            if (!WaitUntil([&] { return FindLabel(wizard, shot, "First Record", where); }, 10))
                return "> did not choose the field: the preview shows no form";
            if (!WaitUntil([&] { return FindOnScreen(wizard, shot, "ID", chosenRows, chosen); }, 5))
                return "the chosen field does not show in the list of the form's fields";
            reached = "field chosen";
            ClickAt(create);
            if (!WaitUntil([&] { return WindowMatching("^Form Wizard$").empty(); }, 10))
                return "Create left the wizard open";
            std::string editor;
            if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: \\[T\\]Form1$")).empty(); }, 20))
                return "the new form did not open in the binary form editor";
            reached = "editor open";
            (void)WaitUntilDrawn(editor);
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        120000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    if (!run.fFailed.empty())
        return;
    const auto again = RunInDesign(
        root, {"--structure", (root / "Bin.8ZB").string(), "--create-data"},
        [&] { return CheckTableForms(shot, true); }, 120000);
    EXPECT_TRUE(again.fStarted) << again.fResult.fErr;
    EXPECT_EQ(again.fFailed, "") << shot << "\n" << again.fResult.fErr;
    EXPECT_FALSE(again.fResult.fTimedOut) << again.fResult.fErr;
    EXPECT_EQ(again.fResult.fStatus, 0) << again.fResult.fErr;
}
