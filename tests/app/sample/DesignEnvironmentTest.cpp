// The Design environment on a private display (the display of the test
// program, SampleWindowTest's environment): the development application
// opens a copy of the sample's project whose start-up method leaves no
// interface of its own into the Design environment, with the application's
// menu bar and the Explorer listing the project's tables, and File > Quit,
// chosen with a click and keys, ends it with status 0. The sample bundle, a
// built application, never enters it with the same project.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/app/support/BinaryStructure.h"
#include "tests/app/support/TextMatch.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace designscreen;

}   // namespace

TEST(DesignEnvironment, AnEmptyStartupOpensIntoTheExplorerAndFileQuitEndsWithStatusZero)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "explorer.png").string();
    // Once the Explorer and the menu bar show, the Explorer's picture is
    // taken; then File (the bar's first title) is clicked and its last
    // item, Quit, chosen with the keys.
    bool shown = false, quitChosen = false;
    std::string explorerState;
    auto nextLook = std::chrono::steady_clock::now();
    const auto drive = [&] {
        if (quitChosen || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        const std::string explorer = WindowMatching("^Explorer$");
        if (explorer.empty() || WindowMatching("^Menu bar$").empty())
            return false;
        shown = true;
        (void)WaitUntilDrawn(explorer);   // its first drawing
        xvfb::Run({"import", "-window", explorer, shot});
        // A palette the window manager keeps above nothing: what opens
        // later shows in front of it.
        explorerState = xvfb::Run({"xprop", "-id", explorer, "_NET_WM_STATE"});
        xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xvfb::Run({"xdotool", "key", "Up"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        xvfb::Run({"xdotool", "key", "Return"});
        quitChosen = true;
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_TRUE(shown) << "no Explorer and menu bar on the display\n" << r.fOut << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << "File > Quit did not end the run\n" << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_NE(explorerState.find("_NET_WM_STATE"), std::string::npos) << explorerState;
    EXPECT_EQ(explorerState.find("_NET_WM_STATE_ABOVE"), std::string::npos) << explorerState;
    ASSERT_TRUE(apptest::Exists(shot));
    // The Explorer's list at the bottom of its window names the project's
    // tables, drawn by the product's own list drawing.
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const ovak::VRect lists{0, double(height) / 2, double(width), double(height) / 2};
    EXPECT_GT(apptest::BestMatch(image, "Customer", lists), 0.9) << "no Customer table in " << shot;
    EXPECT_GT(apptest::BestMatch(image, "InvoiceLine", lists), 0.9) << "no InvoiceLine table in " << shot;
    // Above its buttons the window names the page it opened on.
    EXPECT_GT(apptest::BestMatch(image, "Forms", ovak::VRect{0, 0, double(width), 45}), 0.85)
        << "the Explorer does not name its page in " << shot;
    cairo_surface_destroy(image);
}

namespace {

// A copy of the sample's project with a menu bar of its own: File holds
// Design (the design action) and Quit (Ctrl+Q); the application leaves the
// Design environment when the database is tested.
std::string ProjectWithDesignItem(const fs::path& inRoot)
{
    const std::string project = ProjectWithoutInterface(inRoot);
    apptest::WriteFile((inRoot / "Shop/Project/Sources/menus.json").string(),
                       R"({"bars": [{"id": 1, "name": "Shop", "items": [{"title": "File", "subMenu": {"title": "File",
                          "items": [{"title": "Design", "action": "design"},
                                    {"title": "Quit", "action": "quit", "shortcutKey": "Q"}]}}]}]})");
    apptest::WriteFile((inRoot / "home/config/8Z/8Z Preferences v18.8ZPreferences").string(),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences><kestrune><general>"
                       "<automatisms automatic_exit_design=\"true\"/></general></kestrune></preferences>\n");
    return project;
}

}   // namespace

// A database with its own menu bar runs it; its Design item enters the
// Design environment; Run > Test Application, typed as Ctrl+R in the
// Explorer, runs the database's bar again and, with "automatic_exit_design",
// ends the Design environment; Design enters it again, and Ctrl+Q typed in
// the Explorer quits with status 0.
TEST(DesignEnvironment, RunAndDesignSwitchBackAndForthAndCtrlQQuits)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithDesignItem(root);
    // The steps, each once the display shows what the one before asked for.
    enum Step { kOwnBar, kDesign, kTested, kDesignAgain, kQuit } step = kOwnBar;
    int designs = 0;
    auto nextLook = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    const auto drive = [&] {
        if (step == kQuit || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        const std::string explorer = WindowMatching("^Explorer$");
        switch (step) {
            case kOwnBar:
                if (WindowMatching("^Menu bar$").empty() || !explorer.empty())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                ChooseInFirstMenu("Down");   // File > Design
                step = kDesign;
                return false;
            case kDesign:
            case kDesignAgain:
                if (explorer.empty())
                    return false;
                ++designs;
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                // Typed in the Explorer, which has the keyboard focus.
                xvfb::Run({"xdotool", "windowfocus", "--sync", explorer});
                if (step == kDesign) {
                    xvfb::Run({"xdotool", "key", "ctrl+r"});   // Run > Test Application
                    step = kTested;
                } else {
                    xvfb::Run({"xdotool", "key", "ctrl+q"});   // File > Quit
                    step = kQuit;
                }
                return false;
            case kTested:
                if (!explorer.empty())
                    return false;   // the Design environment has not ended yet
                std::this_thread::sleep_for(std::chrono::milliseconds(800));
                ChooseInFirstMenu("Down");   // the database's File > Design again
                step = kDesignAgain;
                return false;
            case kQuit:
                return false;
        }
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_EQ(designs, 2) << "the Design environment was entered " << designs << " times, the last step " << step
                          << "\n"
                          << r.fErr;
    EXPECT_EQ(step, kQuit) << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << "Ctrl+Q in the Explorer did not end the run\n" << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
}

// The same project run by the sample bundle: a built application's start-up
// that leaves no interface ends the run, with no Design environment shown.
TEST(DesignEnvironment, TheSampleBundleNeverEntersTheDesignEnvironment)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), bundle = (root / "Sample").string();
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    bool explorer = false;
    const auto look = [&] {
        explorer = explorer || !WindowMatching("^Explorer$").empty();
        return false;
    };
    const auto r = apptest::Run(bundle + "/bin/Sample", {"--project", project, "--create-data"},
                                (root / "home").string(), 120000, -1, look);
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_FALSE(explorer) << "the built application showed the Explorer";
}

// A project with forms of its own: the Explorer's forms page lists them;
// a double click on a form's row opens it in the project form editor; one
// whose file does not parse opens nothing and says so in an alert naming
// the form's file and why, dismissed with a click on its OK button; Design > New Form, chosen with
// clicks on the bar's Design title and on its item, writes a new form's
// file and opens it; File > Quit then ends with status 0.
TEST(DesignEnvironment, ProjectFormsOpenFromTheExplorerAndNewFormMakesOne)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path forms = root / "Shop/Project/Sources/Forms";
    fs::create_directories(forms / "Panel");
    fs::create_directories(forms / "Broken");
    apptest::WriteFile((forms / "Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, "
                       "\"pages\": [null, {\"objects\": {}}]}\n");
    apptest::WriteFile((forms / "Broken/form.8ZForm").string(), "{\"pages\": [null, {\"objects\": \n");
    const std::string shot = (root / "shot.png").string();
    enum Step { kExplorer, kPanel, kBroken, kBrokenSaid, kDesignMenu, kNewForm, kQuit, kDone } step = kExplorer;
    std::string failed;
    bool brokenOpened = false, brokenNamed = false, brokenWhy = false;
    auto nextLook = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    auto brokenAsked = nextLook;
    ovak::VPoint where;
    const auto drive = [&] {
        if (step == kDone || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        const std::string explorer = WindowMatching("^Explorer$");
        switch (step) {
            case kExplorer: {
                if (explorer.empty() || WindowMatching("^Menu bar$").empty())
                    return false;
                (void)WaitUntilDrawn(explorer);   // its first drawing
                if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where)) {
                    failed = "no Panel form on the Explorer's forms page";
                    step = kDone;
                    return true;
                }
                DoubleClickAt(where);
                step = kPanel;
                return false;
            }
            case kPanel:
                if (WindowMatching("Panel$").empty())
                    return false;
                // The form that does not parse: its row, double-clicked.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (!FindOnScreen(explorer, shot, "Broken", ovak::VRect{0, 60, 2000, 2000}, where)) {
                    failed = "no Broken form on the Explorer's forms page";
                    step = kDone;
                    return true;
                }
                DoubleClickAt(where);
                brokenAsked = std::chrono::steady_clock::now();
                step = kBroken;
                return false;
            case kBroken: {
                // The alert, titled with the application's name.
                brokenOpened = brokenOpened || !WindowMatching("Broken$").empty();
                const std::string alert = WindowMatching("^8z$");
                if (alert.empty()) {
                    if (std::chrono::steady_clock::now() < brokenAsked + std::chrono::seconds(20))
                        return false;
                    failed = "no alert said that the Broken form does not parse";
                    step = kDone;
                    return true;
                }
                (void)WaitUntilDrawn(alert);   // its first drawing
                const ovak::VRect all{0, 0, 2000, 2000};
                brokenNamed = FindOnScreen(alert, shot, "Broken", all, where, Drawing::kMenus, ovak::kFontFaceBold);
                brokenWhy = FindOnScreen(alert, shot, "not valid", all, where, Drawing::kMenus);
                if (!FindOnScreen(alert, shot, "OK", all, where, Drawing::kMenus)) {
                    failed = "no OK button on the alert";
                    step = kDone;
                    return true;
                }
                xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(where.x)), std::to_string(int(where.y)),
                           "click", "1"});
                brokenAsked = std::chrono::steady_clock::now();
                step = kBrokenSaid;
                return false;
            }
            case kBrokenSaid: {
                brokenOpened = brokenOpened || !WindowMatching("Broken$").empty();
                if (!WindowMatching("^8z$").empty()) {
                    if (std::chrono::steady_clock::now() < brokenAsked + std::chrono::seconds(10))
                        return false;
                    failed = "a click on OK left the alert shown";
                    step = kDone;
                    return true;
                }
                const std::string bar = WindowMatching("^Menu bar$");
                if (!FindOnScreen(bar, shot, "Design", ovak::VRect{0, 0, 2000, 40}, where, Drawing::kMenus)) {
                    failed = "no Design title on the menu bar";
                    step = kDone;
                    return true;
                }
                xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(where.x)), std::to_string(int(where.y)),
                           "click", "1"});
                step = kDesignMenu;
                return false;
            }
            case kDesignMenu: {
                // The open menu, below its title.
                const ovak::VRect menu{where.x - 30, where.y + 5, 320, 420};
                ovak::VPoint item;
                if (!FindOnScreen("root", shot, "New Form", menu, item, Drawing::kMenus))
                    return false;
                xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(item.x)), std::to_string(int(item.y)),
                           "click", "1"});
                step = kNewForm;
                return false;
            }
            case kNewForm:
                if (WindowMatching("Form1$").empty())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                QuitFromMenu();   // File > Quit
                step = kQuit;
                return false;
            case kQuit:
            case kDone:
                return false;
        }
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 150000, -1, drive);
    EXPECT_EQ(failed, "") << shot;
    EXPECT_EQ(step, kQuit) << "the last step " << step << "\n" << r.fErr;
    EXPECT_FALSE(brokenOpened) << "a form that does not parse opened a window";
    EXPECT_TRUE(brokenNamed) << "the alert did not name the form's file";
    EXPECT_TRUE(brokenWhy) << "the alert did not say why the form does not open";
    EXPECT_TRUE(fs::is_regular_file(forms / "Form1/form.8ZForm")) << "New Form wrote no form file";
    EXPECT_FALSE(r.fTimedOut) << "File > Quit did not end the run\n" << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
}

namespace {

// The form's file as text, and whether it holds all the pieces.
bool FileHolds(const fs::path& inFile, const std::vector<std::string>& inPieces)
{
    const std::string text = apptest::ReadFile(inFile.string());
    for (const std::string& piece : inPieces)
        if (text.find(piece) == std::string::npos)
            return false;
    return true;
}

}   // namespace

// The project form editor on the display, opened from the Explorer: the
// object bar's Button tool (chosen from its pop-up with the mouse) draws a
// button dragged out on the form; its title is typed in the property list;
// the window's Save button writes it to the form's file; Revert, confirmed
// in its alert, takes a move back; closing with unsaved changes (Ctrl+W)
// asks first: Cancel keeps the window, Don't Save closes it leaving the file
// as it was, Save (the default, Return) writes the changes and closes it.
TEST(DesignEnvironment, TheProjectFormEditorDrawsSavesRevertsAndAsksBeforeClosing)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(), "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, "
                                      "\"pages\": [null, {\"objects\": {}}]}\n");
    const std::string shot = (root / "shot.png").string(), editorShot = (root / "editor.png").string();
    std::string failed, reached;
    bool started = false;
    ovak::VPoint where;
    const ovak::VRect all{0, 0, 2000, 2000};
    // The steps, in order; each says what it reached, the first that fails why.
    const auto script = [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page";
        DoubleClickAt(where);
        std::string editor, properties;
        if (!WaitUntil([&] {
                editor = WindowMatching("^Form: Panel$");
                properties = WindowMatching("^Property List$");
                return !editor.empty() && !properties.empty();
            }))
            return "the form's editor and the property list did not open";
        // The property list beside the editor, not over it.
        xvfb::Run({"xdotool", "windowmove", properties, "760", "480"});
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // The form's own points, wherever the rulers and the margin put it.
        ovak::VPoint form0;
        if (!FormOrigin(editor, shot, form0))
            return "the editor shows no rulers to place the form by";
        const auto at = [&form0](double inX, double inY) { return ovak::VPoint{form0.x + inX, form0.y + inY}; };
        // The object bar's Button tool, by its picture.
        if (!ClickTool(editor, shot, "Images/PropertyList/kind14.png"))
            return "no Button tool on the object bar";
        DragFromTo(at(36, 28), at(136, 58));
        if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 5))
            return "dragging on the form with the Button tool made nothing";
        reached = "drawn";
        // The property list: its Text row, three notches down, shows the
        // button's title; a click edits it, typed keys replace it.
        const ovak::VPoint list = WindowOrigin(properties);
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(list.x + 200)),
                   std::to_string(int(list.y + 180)), "click", "5", "click", "5", "click", "5"});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        // (Grey on the rows' bands: it matches less closely than black on white.)
        if (!FindOnScreen(properties, shot, "Button", ovak::VRect{300, 130, 340, 100}, where, Drawing::kProduct,
                          ovak::kFontFaceNormal, 0.65))
            return "no Text row with the button's title in the property list";
        ClickAt(where);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xvfb::Run({"xdotool", "windowfocus", "--sync", properties});
        xvfb::Run({"xdotool", "type", "--delay", "60", "Checkout"});
        xvfb::Run({"xdotool", "key", "Return"});
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        xvfb::Run({"import", "-window", editor, editorShot});
        // Save, on the window's tool bar.
        if (!ClickTool(editor, shot, "Save"))
            return "no Save button on the editor's tool bar";
        if (!WaitUntil([&] { return FileHolds(form, {"\"Button1\"", "\"text\": \"Checkout\"", "\"left\": 36"}); }, 5))
            return "Save did not write the button with its title:\n" + apptest::ReadFile(form.string());
        reached = "saved";
        // A move, taken back by Revert once its alert is answered Yes.
        DragFromTo(at(86, 43), at(186, 93));
        if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 5))
            return "moving the button left the form unchanged";
        if (!ClickTool(editor, shot, "Revert"))
            return "no Revert button on the editor's tool bar";
        std::string alert;
        if (!WaitUntil([&] { return !(alert = WindowMatching("^8z$")).empty(); }, 10))
            return "Revert asked nothing";
        (void)WaitUntilDrawn(alert);
        if (!FindOnScreen(alert, shot, "Yes", all, where, Drawing::kMenus))
            return "no Yes button on the revert alert";
        ClickAt(where);
        if (!WaitUntil([&] { return !WindowMatching("^Form: Panel$").empty() && WindowMatching("^8z$").empty(); }, 5))
            return "Revert left the form changed";
        reached = "reverted";
        // Closing with a change: Cancel, then Don't Save, each from Ctrl+W
        // typed in the editor.
        const auto askToClose = [&](const char* inAnswer) -> std::string {
            DragFromTo(at(86, 43), at(186, 93));
            if (!WaitUntil([&] { return !(editor = WindowMatching("^\\*Form: Panel$")).empty(); }, 5))
                return "moving the button left the form unchanged";
            xvfb::Run({"xdotool", "windowfocus", "--sync", editor});
            xvfb::Run({"xdotool", "key", "ctrl+w"});
            std::string prompt;
            if (!WaitUntil([&] { return !(prompt = WindowMatching("^Form: Panel$")).empty(); }, 10))
                return "closing a changed form asked nothing";
            (void)WaitUntilDrawn(prompt);
            if (inAnswer == std::string("Save")) {
                // The default button, taken with Return ("Save" also shows
                // in "Don't Save").
                xvfb::Run({"xdotool", "windowfocus", "--sync", prompt});
                xvfb::Run({"xdotool", "key", "Return"});
            } else {
                if (!FindOnScreen(prompt, shot, inAnswer, all, where, Drawing::kMenus))
                    return std::string("no ") + inAnswer + " button on the closing alert";
                ClickAt(where);
            }
            return WaitUntil([&] { return WindowMatching("^Form: Panel$").empty(); }, 5)
                       ? std::string()
                       : std::string("the closing alert stayed after ") + inAnswer;
        };
        if (std::string problem = askToClose("Cancel"); !problem.empty())
            return problem;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (WindowMatching("^\\*Form: Panel$").empty())
            return "Cancel closed the editor";
        // The form moved back by keys is still changed; the next ask drags
        // it again from where the first drag left it.
        DragFromTo(at(186, 93), at(86, 43));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (std::string problem = askToClose("Don't Save"); !problem.empty())
            return problem;
        if (!WaitUntil([&] { return WindowMatching("Form: Panel$").empty(); }, 5))
            return "Don't Save kept the editor open";
        if (!FileHolds(form, {"\"left\": 36", "\"top\": 28"}))
            return "Don't Save wrote the form:\n" + apptest::ReadFile(form.string());
        reached = "not saved";
        // Opened again: Save writes the move and closes.
        if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page after closing";
        DoubleClickAt(where);
        if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); }))
            return "the form did not open again";
        (void)WaitUntilDrawn(editor);
        if (!FormOrigin(editor, shot, form0))
            return "the editor opened again shows no rulers";
        if (std::string problem = askToClose("Save"); !problem.empty())
            return problem;
        if (!WaitUntil([&] { return WindowMatching("Form: Panel$").empty(); }, 5))
            return "Save on closing kept the editor open";
        if (!FileHolds(form, {"\"text\": \"Checkout\"", "\"left\": 136", "\"top\": 78"}))
            return "Save on closing did not write the move:\n" + apptest::ReadFile(form.string());
        reached = "closed";
        QuitFromMenu();   // File > Quit
        return std::string();
    };
    const auto drive = [&] {
        if (started || WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
            return false;
        started = true;
        (void)WaitUntilDrawn(WindowMatching("^Explorer$"));   // the Explorer's first drawing
        failed = script();
        return !failed.empty();
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 180000, -1, drive);
    EXPECT_TRUE(started) << "no Explorer on the display\n" << r.fErr;
    EXPECT_EQ(failed, "") << "after step \"" << reached << "\"; " << shot << "\n" << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    // The editor's picture shows the button with its new title, drawn by
    // the editor.
    if (!failed.empty())
        return;
    cairo_surface_t* image = cairo_image_surface_create_from_png(editorShot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    double best = 0;
    for (double size : {12.0, 13.0, 13.33})
        best = std::max(
            best, apptest::BestMatch(image, "Checkout", ovak::VRect{0, 80, 640, 340}, ovak::kFontFaceNormal, size));
    EXPECT_GT(best, 0.8) << "no Checkout button on the form in " << editorShot;
    cairo_surface_destroy(image);
}

// A project form renamed in its editor's property list: the folder keeps
// its name until the form is saved. Closed with Don't Save, the form stays
// where it was, its method with it; renamed again and saved with the tool
// bar's Save, its folder moves with every file in it and the window takes
// the new name.
TEST(DesignEnvironment, AFormRenamedInItsEditorMovesOnlyWhenSaved)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path forms = root / "Shop/Project/Sources/Forms";
    fs::create_directories(forms / "Panel");
    apptest::WriteFile((forms / "Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, "
                       "\"method\": \"method.8zm\", \"pages\": [null, {\"objects\": {}}]}\n");
    apptest::WriteFile((forms / "Panel/method.8zm").string(), "// the panel's method\n");
    const std::string shot = (root / "shot.png").string();
    std::string failed, reached;
    bool started = false;
    ovak::VPoint where;
    const ovak::VRect all{0, 0, 2000, 2000};
    const auto script = [&]() -> std::string {
        const std::string explorer = WindowMatching("^Explorer$");
        std::string editor, properties;
        // Opens Panel from the Explorer and types a new name into the
        // property list's Name row (the form's own rows: nothing selected).
        const auto openAndRename = [&](const char* inName) -> std::string {
            if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
                return "no Panel form on the Explorer's forms page";
            DoubleClickAt(where);
            if (!WaitUntil([&] {
                    editor = WindowMatching("^Form: Panel$");
                    properties = WindowMatching("^Property List$");
                    return !editor.empty() && !properties.empty();
                }))
                return "the form's editor and the property list did not open";
            xvfb::Run({"xdotool", "windowmove", properties, "760", "480"});
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            if (!FindOnScreen(properties, shot, "Panel", ovak::VRect{150, 0, 2000, 2000}, where, Drawing::kProduct,
                              ovak::kFontFaceNormal, 0.65))
                return "no Name row with the form's name in the property list";
            ClickAt(where);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            xvfb::Run({"xdotool", "windowfocus", "--sync", properties});
            xvfb::Run({"xdotool", "key", "ctrl+a"});
            xvfb::Run({"xdotool", "type", "--delay", "60", inName});
            xvfb::Run({"xdotool", "key", "Return"});
            if (!WaitUntil([&] { return !(editor = WindowMatching("^\\*Form: Panel$")).empty(); }, 5))
                return "renaming the form left it unchanged";
            return std::string();
        };
        if (std::string problem = openAndRename("Counter"); !problem.empty())
            return problem;
        reached = "renamed";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (fs::exists(forms / "Counter") || !fs::exists(forms / "Panel/form.8ZForm"))
            return "the rename reached the disk before the form was saved";
        // Closed without saving: the form stays where it was.
        xvfb::Run({"xdotool", "windowfocus", "--sync", editor});
        xvfb::Run({"xdotool", "key", "ctrl+w"});
        std::string prompt;
        if (!WaitUntil([&] { return !(prompt = WindowMatching("^Form: Panel$")).empty(); }, 10))
            return "closing the renamed form asked nothing";
        (void)WaitUntilDrawn(prompt);
        if (!FindOnScreen(prompt, shot, "Don't Save", all, where, Drawing::kMenus))
            return "no Don't Save button on the closing alert";
        ClickAt(where);
        if (!WaitUntil([&] { return WindowMatching("Form: Panel$").empty(); }, 5))
            return "Don't Save kept the editor open";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (fs::exists(forms / "Counter") || !fs::exists(forms / "Panel/form.8ZForm") ||
            !fs::exists(forms / "Panel/method.8zm"))
            return "Don't Save kept the rename";
        reached = "not saved";
        // Renamed again and saved: the folder moves with its method.
        if (std::string problem = openAndRename("Counter"); !problem.empty())
            return problem;
        if (!ClickTool(editor, shot, "Save"))
            return "no Save button on the editor's tool bar";
        if (!WaitUntil([&] { return fs::exists(forms / "Counter/form.8ZForm"); }, 5))
            return "Save did not move the form to its new name";
        if (fs::exists(forms / "Panel"))
            return "the saved rename left the old folder";
        if (apptest::ReadFile((forms / "Counter/method.8zm").string()) != "// the panel's method\n")
            return "the form's method did not move with it";
        if (!WaitUntil([&] { return !WindowMatching("^Form: Counter$").empty(); }, 5))
            return "the editor's window did not take the saved name";
        reached = "saved";
        QuitFromMenu();   // File > Quit
        return std::string();
    };
    const auto drive = [&] {
        if (started || WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
            return false;
        started = true;
        (void)WaitUntilDrawn(WindowMatching("^Explorer$"));   // the Explorer's first drawing
        failed = script();
        return !failed.empty();
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 180000, -1, drive);
    EXPECT_TRUE(started) << "no Explorer on the display\n" << r.fErr;
    EXPECT_EQ(failed, "") << "after step \"" << reached << "\"; " << shot << "\n" << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
}

// A binary database without an interface of its own opens into the Design
// environment too; its form, double-clicked on the Explorer's forms page,
// opens in the binary form editor's window, whose object bar shows each
// tool as a picture (the kind of object it makes, the same as the project
// editor's for that kind; the field tool where the project editor's offers
// an input), its name as its tip.
TEST(DesignEnvironment, ABinaryDatabasesFormOpensInTheBinaryFormEditor)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(root / "Bin.8ZB", root / "writer", {}, {}, {"Panel"}));
    const std::string shot = (root / "shot.png").string();
    std::string failed;
    bool started = false, opened = false;
    ovak::VPoint where;
    const auto drive = [&] {
        if (started || WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
            return false;
        started = true;
        (void)WaitUntilDrawn(WindowMatching("^Explorer$"));   // the Explorer's first drawing
        const std::string explorer = WindowMatching("^Explorer$");
        if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where)) {
            failed = "no Panel form on the Explorer's forms page";
            return true;
        }
        DoubleClickAt(where);
        std::string editor;
        opened = WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); });
        if (!opened) {
            failed = "the binary form did not open";
            return true;
        }
        xvfb::Run({"xdotool", "windowmove", editor, "20", "40"});
        xvfb::Run({"xdotool", "windowsize", editor, "1000", "700"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        // The binary editor's object bar: each tool shows the picture of
        // the kind of object it makes, the field tool where the project
        // editor's offers an input, and the window's tools theirs.
        xvfb::Run({"import", "-window", editor, shot});
        for (int kind : {7, 8, 12, 13, 26, 37, 27, 28, 14, 18, 19, 22, 20, 33, 34, 1, 4, 3, 36, 31, 100, 11, 42})
            if (!FindPictureOnScreen(editor, shot,
                                     ProductPicture("Images/PropertyList/kind" + std::to_string(kind) + ".png"),
                                     ovak::VRect{0, 0, 2000, 110}, where, 0.97, false)) {
                failed = "no tool with the picture of kind " + std::to_string(kind) + " on the object bar";
                return true;
            }
        for (const char* tool : {"Arrow", "EntryOrder", "Hand", "Zoom", "AlignLeft", "Group", "Views", "Lock"})
            if (!FindPictureOnScreen(editor, shot,
                                     ProductPicture(std::string("Images/FormEditor/Tools/") + tool + ".png"),
                                     ovak::VRect{0, 0, 2000, 110}, where, 0.97, false)) {
                failed = std::string("no ") + tool + " tool on the object bar";
                return true;
            }
        // The field tool's name is its tip, once the mouse rests over it.
        ovak::VPoint field;
        if (!FindPictureOnScreen(editor, shot, ProductPicture("Images/PropertyList/kind12.png"),
                                 ovak::VRect{0, 0, 2000, 110}, field, 0.97, false)) {
            failed = "no field tool on the window's object bar";
            return true;
        }
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(field.x) - 2), std::to_string(int(field.y))});
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(field.x)), std::to_string(int(field.y))});
        if (!WaitUntil(
                [&] {
                    return FindOnScreen("root", shot, "Field", ovak::VRect{field.x, field.y + 8, 260, 40}, where,
                                        Drawing::kMenus, ovak::kFontFaceNormal, 0.7);
                },
                5)) {
            failed = "the field tool has not its name as its tip";
            return true;
        }
        QuitFromMenu();   // File > Quit
        return false;
    };
    const auto r = apptest::Run(OVAK_8Z_EXE, {"--structure", (root / "Bin.8ZB").string(), "--create-data"},
                                (root / "home").string(), 120000, -1, drive);
    EXPECT_TRUE(started) << "no Explorer on the display\n" << r.fOut << r.fErr;
    EXPECT_EQ(failed, "") << shot << "\n" << r.fErr;
    EXPECT_TRUE(opened);
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
}

// File > Open Database... (Ctrl+O) asks for a project in the file chooser; the
// application then restarts on the project chosen (opened without data,
// it has none yet), whose forms the Explorer lists.
TEST(DesignEnvironment, FileOpenDatabaseRestartsOnTheProjectChosen)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    // The other project: the sample again, with a form of its own.
    const fs::path other = root / "Books/Project";
    fs::create_directories(other.parent_path());
    fs::copy(root / "Shop/Project", other, fs::copy_options::recursive);
    fs::remove_all(other / "DerivedData");
    apptest::WriteFile((other / "Sources/Forms/Ledger/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"pages\": [null, {\"objects\": {}}]}\n");
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            ovak::VPoint where;
            // File > Open Database..., by its shortcut typed in the Explorer.
            xvfb::Run({"xdotool", "windowfocus", "--sync", WindowMatching("^Explorer$")});
            xvfb::Run({"xdotool", "key", "ctrl+o"});
            if (!ChooseInFileChooser("^Open File$", other / "Sample.8ZProject"))
                return "Open Database... showed no file chooser";
            reached = "chosen";
            // The chosen project has no data file yet: it opens without.
            std::string dataFile;
            if (!WaitUntil([&] { return !(dataFile = WindowMatching("^Data file$")).empty(); }, 60))
                return "the application did not restart on the chosen project";
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            if (!FindOnScreen(dataFile, shot, "Without data", ovak::VRect{0, 0, 2000, 2000}, where, Drawing::kLabels) &&
                !FindOnScreen(dataFile, shot, "Without data", ovak::VRect{0, 0, 2000, 2000}, where, Drawing::kProduct,
                              ovak::kFontFaceNormal, 0.75))
                return "no Without data button in the data file's question";
            ClickAt(where);
            if (!WaitUntil(
                    [&] {
                        const std::string explorer = WindowMatching("^Explorer$");
                        return !explorer.empty() &&
                               FindOnScreen(explorer, shot, "Ledger", ovak::VRect{0, 60, 2000, 2000}, where);
                    },
                    60))
                return "the Explorer does not list the chosen project's form";
            reached = "opened";
            QuitFromMenu();
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
}
