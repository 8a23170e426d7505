// What the Design environment's windows show around a pop-up menu, on the
// test program's private display: a window whose process is busy with a
// menu keeps showing its content while the menu is open, and where the
// menu was its content shows again once it closed (no blank region, no
// patch of a half-drawn window left behind).
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace designscreen;

// A window's place and size on the screen.
ovak::VRect WindowFrame(const std::string& inWindow)
{
    std::istringstream lines(xvfb::Run({"xdotool", "getwindowgeometry", "--shell", inWindow}));
    ovak::VRect frame;
    for (std::string line; std::getline(lines, line);) {
        const size_t equal = line.find('=');
        if (equal == std::string::npos)
            continue;
        const std::string key = line.substr(0, equal);
        const double value = std::stod(line.substr(equal + 1));
        if (key == "X")
            frame.x = value;
        else if (key == "Y")
            frame.y = value;
        else if (key == "WIDTH")
            frame.width = value;
        else if (key == "HEIGHT")
            frame.height = value;
    }
    return frame;
}

// The share of the pixels of an area (in the pictures' pixels) that two
// pictures of the same size have alike; 0 when either cannot be read.
double AlikeShare(const std::string& inFirst, const std::string& inSecond, const ovak::VRect& inArea)
{
    cairo_surface_t* first = cairo_image_surface_create_from_png(inFirst.c_str());
    cairo_surface_t* second = cairo_image_surface_create_from_png(inSecond.c_str());
    double share = 0;
    if (cairo_surface_status(first) == CAIRO_STATUS_SUCCESS && cairo_surface_status(second) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(first) == cairo_image_surface_get_width(second) &&
        cairo_image_surface_get_height(first) == cairo_image_surface_get_height(second)) {
        cairo_surface_flush(first);
        cairo_surface_flush(second);
        const int width = cairo_image_surface_get_width(first), height = cairo_image_surface_get_height(first);
        const int left = std::max(0, int(inArea.x)), top = std::max(0, int(inArea.y));
        const int right = std::min(width, int(inArea.x + inArea.width));
        const int bottom = std::min(height, int(inArea.y + inArea.height));
        long alike = 0, all = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint32_t a, b;
                std::memcpy(&a,
                            cairo_image_surface_get_data(first) +
                                size_t(y) * size_t(cairo_image_surface_get_stride(first)) + size_t(x) * 4,
                            4);
                std::memcpy(&b,
                            cairo_image_surface_get_data(second) +
                                size_t(y) * size_t(cairo_image_surface_get_stride(second)) + size_t(x) * 4,
                            4);
                alike += (a & 0xFFFFFFu) == (b & 0xFFFFFFu) ? 1 : 0;
                ++all;
            }
        share = all > 0 ? double(alike) / double(all) : 0;
    }
    cairo_surface_destroy(first);
    cairo_surface_destroy(second);
    return share;
}

// The pop-up menu shown on the screen (a window of the application without
// a title of its own, on the screen, larger than the toolkit's hidden
// helper window); empty when none shows.
std::string ShownMenu()
{
    std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "^8z$"}));
    for (std::string window; std::getline(found, window);) {
        const ovak::VRect frame = WindowFrame(window);
        if (frame.x >= 0 && frame.y >= 0 && frame.width > 20 && frame.height > 20)
            return window;
    }
    return std::string();
}

}   // namespace

// The Property List's object pop-up ("…" beside the object's name) opens
// its menu while the list's process waits for the choice: the list's rows
// stay drawn below the menu; Escape closes it, and where the menu was the
// list shows what it showed before it opened.
TEST(DesignDrawing, ThePropertyListKeepsItsContentUnderAndAroundItsPopUpMenu)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root), shot = (root / "shot.png").string(),
                      before = (root / "before.png").string(), open = (root / "open.png").string(),
                      after = (root / "after.png").string();
    fs::create_directories(root / "Shop/Project/Sources/Forms/Panel");
    apptest::WriteFile((root / "Shop/Project/Sources/Forms/Panel/form.8ZForm").string(),
                       "{\"destination\": \"detailScreen\", \"width\": 420, \"height\": 300, \"pages\": [null, "
                       "{\"objects\": {\"Knob\": {\"type\": \"button\", \"text\": \"Go\", \"left\": 20, "
                       "\"top\": 20, \"width\": 80, \"height\": 24}}}]}\n");
    std::string reached;
    const auto run = RunInDesign(root, {"--project", project, "--create-data"}, [&]() -> std::string {
        ovak::VPoint where;
        if (!FindOnScreen(WindowMatching("^Explorer$"), shot, "Panel", ovak::VRect{0, 60, 2000, 2000}, where))
            return "no Panel form on the Explorer's forms page";
        DoubleClickAt(where);
        std::string editor, list;
        if (!WaitUntil([&] {
                editor = WindowMatching("^Form: Panel$");
                list = WindowMatching("^Property List$");
                return !editor.empty() && !list.empty();
            }))
            return "the form's editor and its Property List did not open";
        // The list alone in front, on the screen's right.
        (void)MoveWindow(WindowMatching("^Explorer$"), 20, 500);
        (void)MoveWindow(editor, 20, 40);
        if (!MoveWindow(list, 700, 200) || !WaitUntilDrawn(list))
            return "the Property List did not move aside";
        ovak::VPoint row;
        if (!WaitUntil([&] { return FindOnScreen(list, shot, "Form name", ovak::VRect{0, 100, 700, 400}, row); }, 10))
            return "the Property List shows no Form name row";
        // The object pop-up's button: the "..." right of the object's name.
        ovak::VPoint dots;
        if (!FindOnScreen(list, shot, "...", ovak::VRect{100, 30, 300, 40}, dots, Drawing::kLabels))
            return "no object pop-up button on the Property List";
        const ovak::VRect frame = WindowFrame(list);
        xvfb::Run({"import", "-window", list, before});
        reached = "shown";
        ClickAt(dots);
        std::string menu;
        ovak::VPoint item;
        if (!WaitUntil(
                [&] {
                    menu = ShownMenu();
                    return !menu.empty() &&
                           FindOnScreen("root", shot, "Knob", ovak::VRect{dots.x - 200, dots.y, 400, 200}, item,
                                        Drawing::kMenus);
                },
                10))
            return "the object pop-up's menu did not open";
        // The menu's process waits for the choice: the list's rows, below
        // the menu, are still drawn as they were.
        const ovak::VRect covered = WindowFrame(menu);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        xvfb::Run({"import", "-window", list, open});
        const double rowsTop = covered.y + covered.height - frame.y + 2;
        const ovak::VRect rows{0, rowsTop, frame.width, frame.height - rowsTop};
        if (AlikeShare(before, open, rows) < 0.99)
            return "the list's rows changed while the menu was open: " + open;
        reached = "menu open";
        xvfb::Run({"xdotool", "key", "Escape"});
        if (!WaitUntil([&] { return ShownMenu().empty(); }, 10))
            return "Escape left the menu open";
        // Where the menu was, the list as it was before.
        const ovak::VRect under{covered.x - frame.x, covered.y - frame.y, covered.width, covered.height};
        if (!WaitUntil(
                [&] {
                    xvfb::Run({"import", "-window", list, after});
                    return AlikeShare(before, after, under) > 0.99;
                },
                5))
            return "where the menu was, the list does not show what it showed: " + after;
        reached = "menu closed";
        QuitFromMenu();
        return std::string();
    });
    EXPECT_TRUE(run.fStarted) << "no Explorer on the display\n" << run.fResult.fErr;
    EXPECT_EQ(run.fFailed, "") << "after \"" << reached << "\"; " << before << "\n" << run.fResult.fErr;
    EXPECT_FALSE(run.fResult.fTimedOut) << run.fResult.fErr;
}
