// The alignment dialog of the project form editor on the test program's
// private display, driven with real clicks: two buttons of a form
// selected, the dialog opened from the selection's contextual menu, a
// horizontal and a vertical choice clicked (each axis its own group of
// radio buttons), Apply tried and cancelled, then OK; the saved form file
// holds the objects where the choices put them. The dialog's preview
// follows each choice as it is clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "formeditor/layoutDialogs/detail/AlignDelegate.h"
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
    // Found once the window shows it; the clicks that follow are read
    // after this one, in the order sent.
    if (!WaitUntil(
            [&] {
                return FindOnScreen(inWindow, inShot, inText, kAll, where, Drawing::kLabels) ||
                       FindOnScreen(inWindow, inShot, inText, kAll, where, Drawing::kMenus);
            },
            5))
        return false;
    ClickAt(where);
    return true;
}

// The alignment preview that a choice gives, as the dialog draws it, in a
// PNG file of its own; false when it could not be drawn.
bool ExpectedPreview(int16_t inHMode, bool inHSpread, int16_t inVMode, bool inVSpread, const std::string& inFile)
{
    ovak::VPicture picture;
    if (!ovak::AlignDelegate::DrawPreview(inHMode, inHSpread, inVMode, inVSpread, false, picture))
        return false;
    apptest::WriteFile(inFile, std::string(reinterpret_cast<const char*>(picture.GetDataPtr()), picture.GetDataSize()));
    return true;
}

// Where a picture shows, whole and at its size, in a shot of a window (a
// pixel in fifty may differ by a few levels): its top left corner in the
// shot; false when it shows nowhere.
bool FindPicture(const std::string& inShot, const std::string& inPicture, ovak::VPoint& outWhere)
{
    cairo_surface_t* shot = cairo_image_surface_create_from_png(inShot.c_str());
    cairo_surface_t* picture = cairo_image_surface_create_from_png(inPicture.c_str());
    bool found = false;
    if (cairo_surface_status(shot) == CAIRO_STATUS_SUCCESS && cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(shot);
        cairo_surface_flush(picture);
        const auto pixels = [](cairo_surface_t* inImage) {
            return [inImage, data = cairo_image_surface_get_data(inImage),
                    stride = cairo_image_surface_get_stride(inImage)](int inX, int inY) {
                uint32_t pixel;
                std::memcpy(&pixel, data + size_t(inY) * size_t(stride) + size_t(inX) * 4, 4);
                (void)inImage;
                return pixel & 0xFFFFFFu;
            };
        };
        const auto inShotAt = pixels(shot), inPictureAt = pixels(picture);
        const auto close = [](uint32_t inA, uint32_t inB) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((inA >> shift) & 0xFF) - int((inB >> shift) & 0xFF)) > 6)
                    return false;
            return true;
        };
        const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        const int shotWidth = cairo_image_surface_get_width(shot), shotHeight = cairo_image_surface_get_height(shot);
        const int samples = (width / 2) * (height / 2), allowed = samples / 50;
        for (int y = 0; y + height <= shotHeight && !found; ++y)
            for (int x = 0; x + width <= shotWidth && !found; ++x) {
                int misses = 0;
                for (int py = 0; py < height && misses <= allowed; py += 2)
                    for (int px = 0; px < width && misses <= allowed; px += 2)
                        if (!close(inShotAt(x + px, y + py), inPictureAt(px, py)))
                            ++misses;
                if (misses <= allowed) {
                    outWhere = ovak::VPoint{double(x), double(y)};
                    found = true;
                }
            }
    }
    cairo_surface_destroy(shot);
    cairo_surface_destroy(picture);
    return found;
}

// The Panel form's editor opened from the Explorer (the Property List moved
// out of its way): the editor's window and where it shows the form's point
// (0, 0); why not when it did not open.
std::string OpenPanelEditor(const std::string& inShot, std::string& outEditor, ovak::VPoint& outOrigin)
{
    const std::string explorer = WindowMatching("^Explorer$");
    ovak::VPoint where;
    if (!FindOnScreen(explorer, inShot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
        return "no Panel form on the Explorer's forms page";
    DoubleClickAt(where);
    if (!WaitUntil([&] { return !(outEditor = WindowMatching("^Form: Panel$")).empty(); }))
        return "the form's editor did not open";
    if (const std::string properties = WindowMatching("^Property List$"); !properties.empty())
        (void)MoveWindow(properties, 900, 480);
    if (!FormOrigin(outEditor, inShot, outOrigin))
        return "the editor shows no rulers to place the form by";
    return std::string();
}

// The form of three buttons of different sizes and places.
const char kThreeButtons[] =
    "{\"destination\": \"detailScreen\", \"width\": 400, \"height\": 300, \"pages\": [null, "
    "{\"objects\": {"
    "\"B1\": {\"type\": \"button\", \"text\": \"One\", \"left\": 20, \"top\": 20, \"width\": 80, \"height\": 24},"
    "\"B2\": {\"type\": \"button\", \"text\": \"Two\", \"left\": 150, \"top\": 100, \"width\": 60, \"height\": 30},"
    "\"B3\": {\"type\": \"button\", \"text\": \"Six\", \"left\": 260, \"top\": 200, \"width\": 50, \"height\": "
    "20}}}]}\n";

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
                (void)MoveWindow(properties, 760, 480);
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
                // Saved once its window's name has lost the mark of a
                // change (a form without one has nothing new to write).
                const bool changed = !WindowMatching("^\\*Form: Panel$").empty();
                if (!ClickTool(editor, shot, "Save"))
                    return "no Save button on the editor's tool bar";
                if (changed && !WaitUntil([&] { return !WindowMatching("^Form: Panel$").empty(); }, 5))
                    return "the form was not saved";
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

// Three buttons selected, the dialog's preview follows each choice as it is
// clicked, before anything is applied: its picture is the one the choices
// give (the right edges, then the bottom edges too, then equal gaps
// across, which three objects allow); Cancel then leaves the form as it
// was.
TEST(DesignAlign, ThePreviewFollowsEachChoiceBeforeApply)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    const std::string text = kThreeButtons;
    apptest::WriteFile(form.string(), text);
    struct Step {
        const char* fClick;   // the choice clicked (empty: none yet)
        int16_t fH, fV;
        bool fHSpread;
    };
    const Step steps[] = {
        {"", 0, 0, false}, {"Right", 3, 0, false}, {"Bottom", 3, 3, false}, {"Distribute with equal gaps", 4, 3, true}};
    for (size_t i = 0; i < std::size(steps); ++i)
        ASSERT_TRUE(ExpectedPreview(steps[i].fH, steps[i].fHSpread, steps[i].fV, false,
                                    (root / ("preview" + std::to_string(i) + ".png")).string()));
    std::string reached;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            ovak::VPoint form0;
            if (std::string failed = OpenPanelEditor(shot, editor, form0); !failed.empty())
                return failed;
            const auto at = [&form0](double inX, double inY) { return ovak::VPoint{form0.x + inX, form0.y + inY}; };
            // The three selected: a click on an empty place of the form,
            // then Select All.
            ClickAt(at(340, 40));
            xvfb::Run({"xdotool", "key", "ctrl+a"});
            const ovak::VPoint second = at(180, 115);
            xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(second.x)), std::to_string(int(second.y)),
                       "click", "3"});
            ovak::VPoint item;
            if (!WaitUntil([&] { return FindOnScreen("root", shot, "Alignment", kAll, item, Drawing::kMenus); }, 8)) {
                xvfb::Run({"xdotool", "key", "Escape"});
                return "no Alignment item in the selection's menu";
            }
            ClickAt(item);
            std::string dialog;
            if (!WaitUntil([&] { return !(dialog = WindowMatching("^Alignment$")).empty(); }, 10))
                return "the alignment dialog did not open";
            (void)WaitUntilDrawn(dialog);
            for (size_t i = 0; i < std::size(steps); ++i) {
                if (*steps[i].fClick != 0 && !ClickText(dialog, shot, steps[i].fClick))
                    return std::string("no ") + steps[i].fClick + " choice in the dialog";
                const std::string expected = (root / ("preview" + std::to_string(i) + ".png")).string();
                ovak::VPoint shown;
                if (!WaitUntil(
                        [&] {
                            xvfb::Run({"import", "-window", dialog, shot});
                            return FindPicture(shot, expected, shown);
                        },
                        8))
                    return std::string("the preview does not show ") +
                           (*steps[i].fClick != 0 ? steps[i].fClick : "the objects as they are");
                reached = std::string("preview ") + std::to_string(i);
            }
            if (!ClickText(dialog, shot, "Cancel"))
                return "no Cancel button in the dialog";
            if (!WaitUntil([&] { return WindowMatching("^Alignment$").empty(); }, 5))
                return "Cancel left the dialog open";
            if (!WindowMatching("^\\*Form: Panel$").empty())
                return "the choices changed the form before Apply";
            reached = "cancelled";
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    EXPECT_EQ(apptest::ReadFile(form.string()), text) << "the form's file changed";
}

// The Object menu's alignment items arrange the selection at once: the
// three buttons spread by their horizontal centres (the middle one's centre
// halfway between the others'), then two of them lined up by their tops;
// the saved form holds each arrangement.
TEST(DesignAlign, TheObjectMenusItemsArrangeTheSelection)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string();
    const fs::path form = root / "Shop/Project/Sources/Forms/Panel/form.8ZForm";
    fs::create_directories(form.parent_path());
    apptest::WriteFile(form.string(), kThreeButtons);
    std::string reached;
    Box spread1, spread2, spread3;
    const auto run = RunInDesign(
        root, {"--project", project, "--create-data"},
        [&]() -> std::string {
            std::string editor;
            ovak::VPoint form0;
            if (std::string failed = OpenPanelEditor(shot, editor, form0); !failed.empty())
                return failed;
            const auto at = [&form0](double inX, double inY) { return ovak::VPoint{form0.x + inX, form0.y + inY}; };
            const auto save = [&]() -> std::string {
                editor = WindowMatching("Form: Panel$");
                if (!ClickTool(editor, shot, "Save"))
                    return "no Save button on the editor's tool bar";
                if (!WaitUntil([&] { return !WindowMatching("^Form: Panel$").empty(); }, 5))
                    return "the form was not saved";
                return std::string();
            };
            ClickAt(at(340, 40));
            xvfb::Run({"xdotool", "key", "ctrl+a"});
            if (!ChooseInMenu("Object", "Distribute Horizontally", shot))
                return "no Distribute Horizontally item in the Object menu";
            if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 5))
                return "Distribute Horizontally left the form unchanged";
            if (std::string failed = save(); !failed.empty())
                return failed;
            spread1 = BoxOf(form, "B1"), spread2 = BoxOf(form, "B2"), spread3 = BoxOf(form, "B3");
            reached = "distributed";
            // The first and second buttons (where the spreading left it).
            ClickAt(at(340, 40));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ClickAt(at(60, 32));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const ovak::VPoint second = at(spread2.left + spread2.width / 2, spread2.top + spread2.height / 2);
            xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(second.x)), std::to_string(int(second.y)),
                       "keydown", "shift", "click", "1", "keyup", "shift"});
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Align Top (its title's word spacing is the menu's own: the
            // word alone is found surely).
            if (!ChooseInMenu("Object", "Top", shot))
                return "no Align Top item in the Object menu";
            if (!WaitUntil([&] { return !WindowMatching("^\\*Form: Panel$").empty(); }, 5))
                return "Align Top left the form unchanged";
            if (std::string failed = save(); !failed.empty())
                return failed;
            reached = "aligned";
            QuitFromMenu();   // File > Quit
            return std::string();
        },
        240000);
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << shot << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
    EXPECT_EQ(run.fResult.fStatus, 0) << run.fResult.fErr;
    // Spread: the outer buttons stay, the middle one's centre is halfway.
    EXPECT_EQ(spread1.left, 20);
    EXPECT_EQ(spread3.left, 260);
    EXPECT_NEAR(spread2.left + spread2.width / 2.0, (60 + 285) / 2.0, 1.0);
    EXPECT_EQ(spread2.top, 100) << "a horizontal spreading moved a button vertically";
    // Lined up by their tops: the higher top; the third stays.
    const Box after1 = BoxOf(form, "B1"), after2 = BoxOf(form, "B2"), after3 = BoxOf(form, "B3");
    EXPECT_EQ(after1.top, 20) << apptest::ReadFile(form.string());
    EXPECT_EQ(after2.top, 20) << apptest::ReadFile(form.string());
    EXPECT_EQ(after2.left, spread2.left);
    EXPECT_EQ(after3.top, 200);
}
