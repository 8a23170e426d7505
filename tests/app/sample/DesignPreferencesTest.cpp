// The form editor preferences on a private display: a project form opens
// with what the stored preferences show (their defaults in a new user
// folder: rulers, the markers of a list form with their labels, no
// magnetic alignment), the Preferences dialog of the Edit menu changes
// them, and the next run of the application keeps the change.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace designscreen;

const char kPreferencesFile[] = "home/config/8Z/8Z Preferences v18.8ZPreferences";

// A form of the project, written before the run.
void WriteForm(const fs::path& inRoot, const char* inName, const std::string& inText)
{
    const fs::path form = inRoot / "Shop/Project/Sources/Forms" / inName / "form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(), inText);
}

// Opens a form of the Explorer's forms page in its editor, the property
// list moved out of its way; the editor's window, empty when it did not open.
std::string OpenInEditor(const char* inName, const std::string& inShot)
{
    ovak::VPoint where;
    const std::string explorer = WindowMatching("^Explorer$");
    if (!FindOnScreen(explorer, inShot, inName, ovak::VRect{0, 60, 2000, 2000}, where))
        return std::string();
    DoubleClickAt(where);
    std::string editor;
    const std::string title = std::string("^Form: ") + inName + "$";
    if (!WaitUntil([&] { return !(editor = WindowMatching(title.c_str())).empty(); }))
        return std::string();
    if (const std::string properties = WindowMatching("^Property List$"); !properties.empty())
        xvfb::Run({"xdotool", "windowmove", properties, "1300", "820"});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    return editor;
}

// Closes the front editor with Ctrl+W (an unchanged form asks nothing).
bool CloseEditor(const std::string& inEditor, const char* inTitle)
{
    xvfb::Run({"xdotool", "windowfocus", "--sync", inEditor});
    xvfb::Run({"xdotool", "key", "ctrl+w"});
    return WaitUntil([&] { return WindowMatching(inTitle).empty(); }, 8);
}

// Whether the window's picture (the last one FormOrigin took) has a black
// line from inFrom 200 pixels to the right: a marker's line across the form.
bool LineAcross(const std::string& inEditor, const std::string& inShot, const ovak::VPoint& inFrom)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    bool line = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
    if (line) {
        cairo_surface_flush(image);
        const ovak::VPoint window = WindowOrigin(inEditor);
        const int x = int(inFrom.x - window.x), y = int(inFrom.y - window.y);
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        line = x >= 0 && y >= 0 && x + 200 < width && y < height;
        for (int i = 0; line && i < 200; ++i) {
            uint32_t pixel;
            std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x + i) * 4, 4);
            line = (pixel & 0xFFFFFFu) == 0;
        }
    }
    cairo_surface_destroy(image);
    return line;
}

const char kListForm[] = "{\"destination\": \"listScreen\", \"width\": 400, \"height\": 200, \"markerHeader\": 40, "
                         "\"markerBody\": 80, \"markerBreak\": 120, \"markerFooter\": 160, "
                         "\"pages\": [null, {\"objects\": {}}]}\n";
const char kDetailForm[] =
    "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 200, \"pages\": [null, {\"objects\": {}}]}\n";

}   // namespace

// With nothing stored, a list form shows the rulers and its markers with
// their labels, a detail form the rulers without markers. Unchecking
// Rulers in Edit > Preferences writes the preferences file; the next run's
// editor draws no rulers.
TEST(DesignPreferences, RulersAndMarkersFollowThePreferencesDialogAcrossARestart)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    WriteForm(root, "Lines", kListForm);
    WriteForm(root, "Panel", kDetailForm);
    const fs::path prefs = root / kPreferencesFile;
    std::string reached;
    const auto first = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        ovak::VPoint origin, where;
        std::string editor = OpenInEditor("Lines", shot);
        if (editor.empty())
            return "the list form did not open";
        if (!FormOrigin(editor, shot, origin))
            return "the list form's editor draws no rulers";
        // The markers' lines across the form, and the labels beside them.
        if (!LineAcross(editor, shot, ovak::VPoint{origin.x + 20, origin.y + 80}))
            return "the list form's editor draws no line for its body marker";
        const ovak::VRect content{0, 150, 2000, 2000};
        if (!FindOnScreen(editor, shot, "Footer", content, where, Drawing::kLabels, ovak::kFontFaceNormal, 0.6))
            return "the list form's editor shows no marker labels";
        if (!CloseEditor(editor, "^Form: Lines$"))
            return "the list form's editor did not close";
        editor = OpenInEditor("Panel", shot);
        if (editor.empty())
            return "the detail form did not open";
        if (!FormOrigin(editor, shot, origin))
            return "the detail form's editor draws no rulers";
        if (LineAcross(editor, shot, ovak::VPoint{origin.x + 20, origin.y + 80}))
            return "the detail form's editor draws a marker's line";
        if (!CloseEditor(editor, "^Form: Panel$"))
            return "the detail form's editor did not close";
        reached = "shown";
        if (!ChooseInMenu("Edit", "Preferences...", shot))
            return "no Preferences item in the Edit menu";
        std::string dialog;
        if (!WaitUntil([&] { return !(dialog = WindowMatching("^Preferences$")).empty(); }, 10))
            return "the Preferences dialog did not open";
        (void)WaitUntilDrawn(dialog);
        const ovak::VRect all{0, 0, 2000, 2000};
        if (!FindOnScreen(dialog, shot, "Rulers", all, where, Drawing::kLabels, ovak::kFontFaceNormal, 0.7))
            return "no Rulers check box in the Preferences dialog";
        ClickAt(where);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (!FindOnScreen(dialog, shot, "OK", all, where, Drawing::kLabels, ovak::kFontFaceNormal, 0.7))
            return "no OK button in the Preferences dialog";
        ClickAt(where);
        if (!WaitUntil([&] { return WindowMatching("^Preferences$").empty(); }, 8))
            return "OK left the Preferences dialog open";
        if (!WaitUntil([&] { return apptest::ReadFile(prefs.string()).find("rulers=\"0\"") != std::string::npos; }, 5))
            return "the preferences file does not hold the rulers off:\n" + apptest::ReadFile(prefs.string());
        reached = "changed";
        QuitFromMenu();   // File > Quit
        return std::string();
    });
    ASSERT_TRUE(first.fStarted) << "no Explorer on the display\n" << first.fResult.fErr;
    ASSERT_EQ(first.fFailed, "") << "after step \"" << reached << "\"; " << shot << "\n" << first.fResult.fErr;
    ASSERT_EQ(first.fResult.fStatus, 0) << first.fResult.fErr;

    const auto second = RunInDesign(root, {"--project", project}, [&]() -> std::string {
        ovak::VPoint origin;
        const std::string editor = OpenInEditor("Lines", shot);
        if (editor.empty())
            return "the list form did not open after the restart";
        (void)WaitUntilDrawn(editor);
        if (FormOriginNow(editor, shot, origin))
            return "the editor draws rulers after they were turned off";
        if (!CloseEditor(editor, "^Form: Lines$"))
            return "the list form's editor did not close";
        QuitFromMenu();
        return std::string();
    });
    ASSERT_TRUE(second.fStarted) << second.fResult.fErr;
    EXPECT_EQ(second.fFailed, "") << shot << "\n" << second.fResult.fErr;
    EXPECT_EQ(second.fResult.fStatus, 0) << second.fResult.fErr;
}

// A button dragged 3 pixels right of its neighbour's left edge stays where
// it was dropped with the stored default, and snaps to the neighbour's
// edge when the stored preferences turn magnetic alignment on.
TEST(DesignPreferences, MagneticAlignmentFollowsItsPreference)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const bool magnetic : {false, true}) {
        SCOPED_TRACE(magnetic ? "magnetic alignment on" : "the stored default");
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
        WriteForm(root, "Panel",
                  "{\"destination\": \"detailScreen\", \"width\": 300, \"height\": 260, \"pages\": [null, "
                  "{\"objects\": {\"Top\": {\"type\": \"button\", \"text\": \"Top\", \"left\": 36, \"top\": 28, "
                  "\"width\": 100, \"height\": 30}, \"Moved\": {\"type\": \"button\", \"text\": \"Moved\", "
                  "\"left\": 36, \"top\": 100, \"width\": 100, \"height\": 30}}}]}\n");
        if (magnetic)
            apptest::WriteFile((root / kPreferencesFile).string(),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences><kestrune><form_editor>"
                               "<move auto_alignment=\"true\"/></form_editor></kestrune></preferences>\n");
        const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
        const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
            const std::string editor = OpenInEditor("Panel", shot);
            if (editor.empty())
                return "the form did not open";
            ovak::VPoint origin;
            if (!FormOrigin(editor, shot, origin))
                return "the editor draws no rulers";
            DragFromTo(ovak::VPoint{origin.x + 86, origin.y + 115}, ovak::VPoint{origin.x + 89, origin.y + 175});
            std::string changed;
            if (!WaitUntil([&] { return !(changed = WindowMatching("^\\*Form: Panel$")).empty(); }, 5))
                return "the drag moved nothing";
            xvfb::Run({"xdotool", "windowfocus", "--sync", changed});
            xvfb::Run({"xdotool", "key", "ctrl+s"});
            if (!WaitUntil([&] { return !WindowMatching("^Form: Panel$").empty(); }, 5))
                return "Ctrl+S did not save the form";
            QuitFromMenu();
            return std::string();
        });
        ASSERT_TRUE(run.fStarted) << run.fResult.fErr;
        ASSERT_EQ(run.fFailed, "") << shot << "\n" << run.fResult.fErr;
        EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
        // The moved button: 60 lower, and 3 to the right unless it snapped
        // back onto the left edge of the one above.
        const std::string text = apptest::ReadFile(form.string());
        const size_t moved = text.find("\"Moved\"");
        ASSERT_NE(moved, std::string::npos) << text;
        const std::string rest = text.substr(moved);
        EXPECT_NE(rest.find(magnetic ? "\"left\": 36" : "\"left\": 39"), std::string::npos) << rest;
        EXPECT_NE(rest.find("\"top\": 160"), std::string::npos) << rest;
    }
}

// The Property List hidden with Escape shows again from Form > Property
// List; hidden from the same item, the next run's editor opens without it
// and the item shows it again, which the preferences file keeps. Its rows
// grow with its window.
TEST(DesignPreferences, ThePropertyListHiddenShowsAgainAndKeepsItsStateAcrossARestart)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    WriteForm(root, "Panel", kDetailForm);
    const fs::path prefs = root / kPreferencesFile;
    const auto listShows = [] { return !WindowMatching("^Property List$").empty(); };
    const auto stored = [&](const char* inValue) {
        const std::string key = std::string("show_props=\"") + inValue + "\"";
        return WaitUntil([&] { return apptest::ReadFile(prefs.string()).find(key) != std::string::npos; }, 5);
    };
    // Form > Property List, chosen again should the menu have opened late.
    const auto chooseItem = [&](bool inShows) {
        for (int tries = 0; tries < 3; ++tries) {
            if (ChooseInMenu("Form", "Property List", shot) && WaitUntil([&] { return listShows() == inShows; }, 10))
                return true;
            xvfb::Run({"xdotool", "key", "Escape"});
        }
        return false;
    };
    std::string reached;
    const auto first = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        const std::string editor = OpenInEditor("Panel", shot);
        if (editor.empty())
            return "the form did not open";
        if (!WaitUntil(listShows, 10))
            return "the editor opened without the Property List";
        const std::string list = WindowMatching("^Property List$");
        xvfb::Run({"xdotool", "windowfocus", "--sync", list});
        xvfb::Run({"xdotool", "key", "Escape"});
        if (!WaitUntil([&] { return !listShows(); }, 10))
            return "Escape left the Property List open";
        reached = "hidden";
        if (!chooseItem(true))
            return "Form > Property List did not show the list again";
        reached = "shown again";
        if (!chooseItem(false))
            return "Form > Property List did not hide the list";
        if (!CloseEditor(editor, "^Form: Panel$"))
            return "the editor did not close";
        if (!stored("0"))
            return "the preferences file does not hold the list hidden:\n" + apptest::ReadFile(prefs.string());
        QuitFromMenu();
        return std::string();
    });
    ASSERT_TRUE(first.fStarted) << "no Explorer on the display\n" << first.fResult.fErr;
    ASSERT_EQ(first.fFailed, "") << "after step \"" << reached << "\"; " << shot << "\n" << first.fResult.fErr;
    ASSERT_EQ(first.fResult.fStatus, 0) << first.fResult.fErr;

    const auto second = RunInDesign(root, {"--project", project}, [&]() -> std::string {
        const std::string editor = OpenInEditor("Panel", shot);
        ovak::VPoint origin;
        if (editor.empty() || !FormOrigin(editor, shot, origin))
            return "the form did not open after the restart";
        if (listShows())
            return "the editor opened with the Property List hidden before";
        if (!chooseItem(true))
            return "Form > Property List did not show the list after the restart";
        // Made taller, the list shows rows that did not fit before.
        const std::string list = WindowMatching("^Property List$");
        ovak::VPoint where;
        const ovak::VRect all{0, 0, 2000, 2000};
        if (FindOnScreen(list, shot, "Size based on", all, where))
            return "the Property List showed its form's last rows before it grew";
        xvfb::Run({"xdotool", "windowsize", list, "640", "700"});
        if (!WaitUntil([&] { return FindOnScreen(list, shot, "Size based on", all, where); }, 10))
            return "the Property List's rows did not grow with its window";
        if (!CloseEditor(editor, "^Form: Panel$"))
            return "the editor did not close";
        if (!stored("1"))
            return "the preferences file does not hold the list shown:\n" + apptest::ReadFile(prefs.string());
        QuitFromMenu();
        return std::string();
    });
    ASSERT_TRUE(second.fStarted) << second.fResult.fErr;
    EXPECT_EQ(second.fFailed, "") << shot << "\n" << second.fResult.fErr;
    EXPECT_EQ(second.fResult.fStatus, 0) << second.fResult.fErr;
}
