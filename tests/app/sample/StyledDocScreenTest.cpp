// A styled-document area beside a web area on the private display: the
// development application opens a project form with both, the web area
// showing a local page. A click puts the caret in the area's text, Shift+End
// selects to the line's end, Ctrl+B makes the selection bold, each seen in a
// picture of the window; a right click shows the area's context menu
// (its items read on the screen) and SIGTERM, sent while the menu is open,
// ends the program cleanly, its data file closed.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace designscreen;

// The pixels of a picture, read once.
class Shot {
public:
    explicit Shot(const std::string& inPath) : fImage(cairo_image_surface_create_from_png(inPath.c_str()))
    {
        if (cairo_surface_status(fImage) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(fImage);
            fWidth = cairo_image_surface_get_width(fImage);
            fHeight = cairo_image_surface_get_height(fImage);
        }
    }
    ~Shot() { cairo_surface_destroy(fImage); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;

    uint32_t At(int inX, int inY) const
    {
        if (inX < 0 || inY < 0 || inX >= fWidth || inY >= fHeight)
            return 0xFFFFFF;
        const unsigned char* data = cairo_image_surface_get_data(fImage);
        return *reinterpret_cast<const uint32_t*>(data + inY * cairo_image_surface_get_stride(fImage) + inX * 4) &
               0xFFFFFF;
    }
    static bool Near(uint32_t inPixel, uint32_t inRGB, int inLevels)
    {
        for (int shift : {16, 8, 0}) {
            const int a = int((inPixel >> shift) & 0xFF), b = int((inRGB >> shift) & 0xFF);
            if (a - b >= inLevels || b - a >= inLevels)
                return false;
        }
        return true;
    }
    static bool Dark(uint32_t inPixel) { return Near(inPixel, 0x000000, 90); }
    // How many pixels of the rectangle are within the levels of the colour.
    int Count(const ovak::VRect& inArea, uint32_t inRGB, int inLevels = 8) const
    {
        int count = 0;
        for (int y = int(inArea.y); y < int(inArea.y + inArea.height); ++y)
            for (int x = int(inArea.x); x < int(inArea.x + inArea.width); ++x)
                count += Near(At(x, y), inRGB, inLevels) ? 1 : 0;
        return count;
    }
    int CountDark(const ovak::VRect& inArea) const
    {
        int count = 0;
        for (int y = int(inArea.y); y < int(inArea.y + inArea.height); ++y)
            for (int x = int(inArea.x); x < int(inArea.x + inArea.width); ++x)
                count += Dark(At(x, y)) ? 1 : 0;
        return count;
    }
    // The columns of the rectangle holding a dark vertical run of at least
    // inRun pixels (a caret, or a letter's stem).
    std::set<int> DarkColumns(const ovak::VRect& inArea, int inRun) const
    {
        std::set<int> columns;
        for (int x = int(inArea.x); x < int(inArea.x + inArea.width); ++x) {
            int run = 0;
            for (int y = int(inArea.y); y < int(inArea.y + inArea.height); ++y) {
                run = Dark(At(x, y)) ? run + 1 : 0;
                if (run >= inRun) {
                    columns.insert(x);
                    break;
                }
            }
        }
        return columns;
    }

private:
    cairo_surface_t* fImage;
    int fWidth = 0, fHeight = 0;
};

}   // namespace

TEST(StyledDocScreen, TheAreaBesideAWebAreaDrawsItsCaretAndSelectionMakesBoldAndShowsItsMenu)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path sources = root / "Shop/Project/Sources";
    const std::string page = (root / "page.html").string(), shot = (root / "doc.png").string(),
                      screen = (root / "screen.png").string();
    apptest::WriteFile(page, "<html><body style=\"margin:0;background:#2040d0\"></body></html>");
    fs::create_directories(sources / "Forms/Doc");
    apptest::WriteFile((sources / "Forms/Doc/form.8ZForm").string(),
                       R"({"destination": "detailScreen", "windowTitle": "Doc page", "width": 640, "height": 240,
                           "method": "method.8zm", "events": ["onLoad"],
                           "pages": [null, {"objects": {
                               "Doc": {"type": "write", "left": 10, "top": 10, "width": 300, "height": 220,
                                       "dataSource": "vDoc", "contextMenu": "automatic"},
                               "Web": {"type": "webArea", "left": 330, "top": 10, "width": 300, "height": 220}}}]})");
    apptest::WriteFile((sources / "Forms/Doc/method.8zm").string(),
                       "Case of\n"
                       "\t: (Form event.code=Event load)\n"
                       "\t\tvDoc:=Document area new\n"
                       "\t\tDocument area set text(vDoc;\"Hello world\";1;1)\n"
                       "\t\tLoad url(*;\"Web\";\"file://" +
                           page +
                           "\")\n"
                           "End case\n");
    apptest::WriteFile((sources / "DatabaseMethods/onStartup.8zm").string(),
                       "$w:=Open form window(\"Doc\")\nOpen dialog(\"Doc\")\nQuit application\n");

    // The area's first line in the window's picture, and the web area.
    const ovak::VRect line{12, 11, 296, 16}, web{330, 10, 300, 220};
    std::set<int> stemsBefore, stemsWithCaret;
    int selected = 0, darkBefore = 0, darkBold = 0;
    bool menuShown = false, started = false;
    std::string failed;
    const auto drive = [&] {
        if (started)
            return true;
        const std::string window = WindowMatching("^Doc page$");
        if (window.empty())
            return false;
        xvfb::Run({"import", "-window", window, shot});
        if (Shot(shot).Count(web, 0x2040d0) < 300 * 220 / 2)
            return false;   // the page is not shown yet
        started = true;
        // Design's windows may lie over the form's.
        xvfb::Run({"xdotool", "windowraise", window});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const ovak::VPoint origin = WindowOrigin(window);
        const auto take = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            xvfb::Run({"import", "-window", window, shot});
        };
        take();
        stemsBefore = Shot(shot).DarkColumns(line, 10);
        darkBefore = Shot(shot).CountDark(line);
        // A click between "Hel" and "lo": the caret goes there.
        ClickAt(ovak::VPoint{origin.x + 30, origin.y + 18});
        take();
        stemsWithCaret = Shot(shot).DarkColumns(line, 10);
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        xvfb::Run({"xdotool", "key", "shift+End"});
        take();
        // The selection's translucent blue over the white page.
        selected = Shot(shot).Count(line, 0xB2D9FF, 24);
        xvfb::Run({"xdotool", "key", "ctrl+b"});
        xvfb::Run({"xdotool", "key", "End"});
        take();
        darkBold = Shot(shot).CountDark(line);
        // The context menu, under a right click in the area.
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(origin.x + 100)),
                   std::to_string(int(origin.y + 80)), "click", "3"});
        ovak::VPoint where;
        menuShown = WaitUntil(
            [&] {
                return FindOnScreen("root", screen, "Paste", ovak::VRect{origin.x + 90, origin.y + 70, 320, 200}, where,
                                    Drawing::kMenus);
            },
            15);
        return true;   // SIGTERM now, the menu open
    };
    const auto r = apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 90000,
                                -1, drive, SIGTERM);
    ASSERT_TRUE(started) << "the form and its web page did not show\n" << r.fErr;
    std::set<int> caret;
    for (int column : stemsWithCaret)
        if (stemsBefore.count(column) == 0)
            caret.insert(column);
    EXPECT_FALSE(caret.empty()) << "no caret is drawn after the click, in " << shot;
    EXPECT_GT(selected, 300) << "the selection to the line's end is not drawn";
    EXPECT_GT(darkBold, darkBefore * 5 / 4) << "Ctrl+B did not make the selection bold";
    EXPECT_TRUE(menuShown) << "the right click showed no menu, in " << screen;
    // Ended by SIGTERM with the menu open: a clean quit.
    EXPECT_FALSE(r.fTimedOut) << "SIGTERM did not end the program\n" << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_GE(r.fEndedAfterInterruptMs, 0);
    // Ended at once, not by waiting out a time-out of its own: a bound the
    // slowest machine meets (its figure is recorded beside the result).
    constexpr int64_t kQuitLimitMs = 10000 * testsupport::kDeadlineScale;
    EXPECT_LT(r.fEndedAfterInterruptMs, kQuitLimitMs) << "the quit took " << r.fEndedAfterInterruptMs << " ms";
    RecordProperty("EndedAfterSigtermMs", std::to_string(r.fEndedAfterInterruptMs));
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shop"))
        EXPECT_FALSE(entry.path().string().ends_with("-wal") || entry.path().string().ends_with("-shm"))
            << entry.path() << " is left behind";
}

// The shadow menu's colour swatches, clicked on the private display: the
// text selected, the area's context menu, Style, Shadow, Color and its red
// swatch chosen in turn; the text's shadow then shows red in a picture of
// the window, where none was before.
TEST(StyledDocScreen, ARedShadowSwatchChosenInTheMenuShadowsTheSelection)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path sources = root / "Shop/Project/Sources";
    const std::string shot = (root / "doc.png").string(), screen = (root / "screen.png").string();
    fs::create_directories(sources / "Forms/Doc");
    apptest::WriteFile((sources / "Forms/Doc/form.8ZForm").string(),
                       R"({"destination": "detailScreen", "windowTitle": "Shadow page", "width": 340, "height": 240,
                           "method": "method.8zm", "events": ["onLoad"],
                           "pages": [null, {"objects": {
                               "Doc": {"type": "write", "left": 10, "top": 10, "width": 300, "height": 220,
                                       "dataSource": "vDoc", "contextMenu": "automatic"}}}]})");
    apptest::WriteFile((sources / "Forms/Doc/method.8zm").string(),
                       "Case of\n"
                       "\t: (Form event.code=Event load)\n"
                       "\t\tvDoc:=Document area new\n"
                       "\t\tDocument area set text(vDoc;\"Hello world\";1;1)\n"
                       "End case\n");
    apptest::WriteFile((sources / "DatabaseMethods/onStartup.8zm").string(),
                       "$w:=Open form window(\"Doc\")\nOpen dialog(\"Doc\")\nQuit application\n");

    const ovak::VRect line{12, 11, 296, 18};
    constexpr uint32_t kRed = 0xD81E05;   // the fifth swatch
    int redBefore = -1, redAfter = -1;
    bool started = false;
    std::string failed;
    const auto drive = [&] {
        if (started)
            return true;
        const std::string window = WindowMatching("^Shadow page$");
        if (window.empty())
            return false;
        started = true;
        xvfb::Run({"xdotool", "windowraise", window});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const ovak::VPoint origin = WindowOrigin(window);
        const auto take = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            xvfb::Run({"import", "-window", window, shot});
        };
        take();
        redBefore = Shot(shot).Count(line, kRed, 60);
        // The whole first line selected.
        ClickAt(ovak::VPoint{origin.x + 30, origin.y + 18});
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        xvfb::Run({"xdotool", "key", "Home", "shift+End"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(origin.x + 100)),
                   std::to_string(int(origin.y + 80)), "click", "3"});
        // Each item is looked for right of the one before, where its
        // submenu opens.
        ovak::VPoint at{origin.x + 60, 0};
        for (const char* title : {"Style", "Shadow", "Color", "Red"}) {
            ovak::VPoint where;
            const ovak::VRect area{at.x - 10, 0, 520, 900};
            // A submenu's items draw a little otherwise than the menu's own.
            if (!WaitUntil(
                    [&] {
                        return FindOnScreen("root", screen, title, area, where, Drawing::kMenus, ovak::kFontFaceNormal,
                                            0.7);
                    },
                    15)) {
                failed = title;
                xvfb::Run({"xdotool", "key", "Escape", "Escape", "Escape", "Escape"});
                return true;
            }
            ClickAt(where);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            at = ovak::VPoint{where.x + 40, where.y};
        }
        // The selection's highlight away, so that only the shadow is red.
        xvfb::Run({"xdotool", "key", "End"});
        take();
        redAfter = Shot(shot).Count(line, kRed, 60);
        return true;
    };
    const auto r = apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 90000,
                                -1, drive, SIGTERM);
    ASSERT_TRUE(started) << "the form did not show\n" << r.fErr;
    EXPECT_TRUE(failed.empty()) << "the menu item \"" << failed << "\" did not show, in " << screen;
    EXPECT_EQ(redBefore, 0) << "red before any shadow, in " << shot;
    EXPECT_GT(redAfter, 20) << "the chosen red shadow is not drawn, in " << shot;
}
