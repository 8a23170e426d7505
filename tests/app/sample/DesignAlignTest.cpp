// The alignment dialog of the project form editor on the test program's
// private display, driven with real clicks: two buttons of a form
// selected, the dialog opened from the selection's contextual menu, a
// horizontal and a vertical choice clicked (each axis its own group of
// radio buttons), Apply tried and cancelled, then OK; the saved form file
// holds the objects where the choices put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

// The box of an object of the saved form: left, top, width, height; -1
// each when the file does not hold it.
struct Box {
    int left = -1, top = -1, width = -1, height = -1;
    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
};

Box BoxOf(const fs::path& inForm, const std::string& inName)
{
    const std::string text = apptest::ReadFile(inForm.string());
    std::smatch object;
    Box box;
    if (!std::regex_search(text, object, std::regex("\"" + inName + "\"\\s*:\\s*\\{([^}]*)\\}")))
        return box;
    const std::string body = object[1].str();
    const auto number = [&](const char* inKey) {
        std::smatch value;
        return std::regex_search(body, value, std::regex(std::string("\"") + inKey + "\"\\s*:\\s*(-?[0-9]+)"))
                   ? std::stoi(value[1].str())
                   : -1;
    };
    box.left = number("left"), box.top = number("top"), box.width = number("width"), box.height = number("height");
    return box;
}

const ovak::VRect kAll{0, 0, 2000, 2000};

// A click on a text of the window (a radio button's label, a button).
bool ClickText(const std::string& inWindow, const std::string& inShot, const char* inText)
{
    ovak::VPoint where;
    if (!FindOnScreen(inWindow, inShot, inText, kAll, where, Drawing::kLabels) &&
        !FindOnScreen(inWindow, inShot, inText, kAll, where, Drawing::kMenus))
        return false;
    ClickAt(where);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return true;
}

}   // namespace

// Two buttons of different sizes: Right and Bottom, clicked one after the
// other, both hold (the horizontal and vertical choices are groups of their
// own). Apply arranges the form while the dialog stays open; Cancel takes
// it back; OK arranges it once: the first button's right and bottom edges
// meet the second's, and the second stays where it was.
TEST(DesignAlign, RightAndBottomClickedApplyCancelAndOkArrangeTheSelection)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(),
                       "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, \"pages\": [null, "
                       "{\"objects\": {"
                       "\"B1\": {\"type\": \"button\", \"text\": \"One\", \"left\": 20, \"top\": 20, \"width\": "
                       "80, \"height\": 24},"
                       "\"B2\": {\"type\": \"button\", \"text\": \"Two\", \"left\": 150, \"top\": 100, \"width\": "
                       "60, \"height\": 30}}}]}\n");
    const Box before1 = BoxOf(form, "B1"), before2 = BoxOf(form, "B2");
    ASSERT_EQ(before1.left, 20);
    std::string reached;
    Box cancelled1;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            const std::string explorer = WindowMatching("^Explorer$");
            ovak::VPoint where;
            if (!FindOnScreen(explorer, shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
                return "no Panel form on the Explorer's forms page";
            DoubleClickAt(where);
            std::string editor;
            if (!WaitUntil([&] { return !(editor = WindowMatching("^Form: Panel$")).empty(); }))
                return "the form's editor did not open";
            if (const std::string properties = WindowMatching("^Property List$"); !properties.empty())
                xvfb::Run({"xdotool", "windowmove", properties, "760", "480"});
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            ovak::VPoint form0;
            if (!FormOrigin(editor, shot, form0))
                return "the editor shows no rulers to place the form by";
            const auto at = [&form0](double inX, double inY) { return ovak::VPoint{form0.x + inX, form0.y + inY}; };
            // Both buttons selected: a click on an empty place of the form
            // (none selected), one on the first, a shift-click on the
            // second.
            const auto select = [&] {
                ClickAt(at(300, 170));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ClickAt(at(60, 32));
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const ovak::VPoint second = at(180, 115);
                xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(second.x)),
                           std::to_string(int(second.y)), "keydown", "shift", "click", "1", "keyup", "shift"});
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            };
            // Alignment... of the selection's contextual menu, opened with
            // a right click on the second button.
            const auto openDialog = [&]() -> std::string {
                const ovak::VPoint second = at(180, 115);
                xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(second.x)),
                           std::to_string(int(second.y)), "click", "3"});
                ovak::VPoint item;
                if (!WaitUntil([&] { return FindOnScreen("root", shot, "Alignment", kAll, item, Drawing::kMenus); },
                               8)) {
                    xvfb::Run({"xdotool", "key", "Escape"});
                    return "no Alignment item in the selection's menu";
                }
                ClickAt(item);
                std::string dialog;
                if (!WaitUntil([&] { return !(dialog = WindowMatching("^Alignment$")).empty(); }, 10))
                    return "the alignment dialog did not open";
                (void)WaitUntilDrawn(dialog);
                if (!ClickText(dialog, shot, "Right"))
                    return "no Right choice in the dialog";
                if (!ClickText(dialog, shot, "Bottom"))
                    return "no Bottom choice in the dialog";
                return dialog;
            };
            const auto save = [&]() -> std::string {
                if (!FindOnScreen(editor, shot, "Save", ovak::VRect{0, 110, 640, 40}, where, Drawing::kProduct,
                                  ovak::kFontFaceNormal, 0.75))
                    return "no Save button on the editor's tool bar";
                ClickAt(where);
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                return std::string();
            };
            select();
            std::string dialog = openDialog();
            if (dialog.find(' ') != std::string::npos)
                return dialog;
            if (!ClickText(dialog, shot, "Apply"))
                return "no Apply button in the dialog";
            if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 5))
                return "Apply left the form unchanged";
            if (WindowMatching("^Alignment$").empty())
                return "Apply closed the dialog";
            reached = "applied";
            if (!ClickText(dialog, shot, "Cancel"))
                return "no Cancel button in the dialog";
            if (!WaitUntil([&] { return WindowMatching("^Alignment$").empty(); }, 5))
                return "Cancel left the dialog open";
            editor = WindowMatching("Form: Panel$");
            if (std::string failed = save(); !failed.empty())
                return failed;
            cancelled1 = BoxOf(form, "B1");
            reached = "cancelled";
            select();
            dialog = openDialog();
            if (dialog.find(' ') != std::string::npos)
                return dialog;
            if (!ClickText(dialog, shot, "OK"))
                return "no OK button in the dialog";
            if (!WaitUntil([&] { return WindowMatching("^Alignment$").empty(); }, 5))
                return "OK left the dialog open";
            editor = WindowMatching("Form: Panel$");
            if (std::string failed = save(); !failed.empty())
                return failed;
            reached = "validated";
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // Cancel after Apply left the form as it was.
    EXPECT_EQ(cancelled1.left, before1.left) << apptest::ReadFile(form.string());
    EXPECT_EQ(cancelled1.top, before1.top);
    // OK: both choices, on both axes.
    const Box after1 = BoxOf(form, "B1"), after2 = BoxOf(form, "B2");
    EXPECT_EQ(after1.Right(), after2.Right()) << apptest::ReadFile(form.string());
    EXPECT_EQ(after1.Bottom(), after2.Bottom()) << apptest::ReadFile(form.string());
    EXPECT_EQ(after1.width, before1.width);
    EXPECT_EQ(after2.left, before2.left);
    EXPECT_EQ(after2.top, before2.top);
}
