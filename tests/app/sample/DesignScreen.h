// Driving the development application on the test program's private
// display: a copy of the sample's project without an interface of its own,
// the windows found by name, texts found on screen in pictures of a window
// (or of the whole screen) and the clicks and keys that xdotool sends.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/app/support/TextMatch.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/WaitUntil.h"

namespace designscreen {

namespace fs = std::filesystem;

// The program's display is up: its environment points DISPLAY at it. A
// test skips only when Xvfb or xdotool is absent (scripts/install-deps.sh
// installs both); with both there, a display that did not start is a
// failure, not a skip.
inline bool DisplayIsUp()
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
        return false;
    if (std::getenv("DISPLAY") == nullptr) {
        ADD_FAILURE() << "Xvfb and xdotool are installed but the program's display did not start";
        return false;
    }
    return true;
}

// A copy of the sample's project whose start-up method does nothing and
// which has no menu bar of its own.
inline std::string ProjectWithoutInterface(const fs::path& inRoot)
{
    fs::create_directories(inRoot / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", inRoot / "Shop/Project",
             fs::copy_options::recursive);
    apptest::WriteFile((inRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm").string(), "");
    fs::remove(inRoot / "Shop/Project/Sources/menus.json");
    fs::create_directories(inRoot / "home");
    return (inRoot / "Shop/Project/Sample.8ZProject").string();
}

// The first visible window whose name matches the pattern, empty when none.
inline std::string WindowMatching(const char* inName)
{
    std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", inName}));
    std::string window;
    std::getline(found, window);
    return window;
}

// Chooses an item of the bar's first menu with the keys: the menu opens
// with a click on its title, inKey (Down: the first item, Up: the last)
// reaches the item, Return chooses it.
inline void ChooseInFirstMenu(const char* inKey)
{
    xvfb::Run({"xdotool", "mousemove", "--sync", "18", "11", "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xvfb::Run({"xdotool", "key", inKey});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    xvfb::Run({"xdotool", "key", "Return"});
}

// Where a window's top left corner lies on the screen (no window manager
// runs on the private display: the window is where the product put it).
inline ovak::VPoint WindowOrigin(const std::string& inWindow)
{
    std::istringstream lines(xvfb::Run({"xdotool", "getwindowgeometry", "--shell", inWindow}));
    ovak::VPoint origin;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("X=", 0) == 0)
            origin.x = std::stod(line.substr(2));
        else if (line.rfind("Y=", 0) == 0)
            origin.y = std::stod(line.substr(2));
    }
    return origin;
}

// Where a text shows in the area of a picture of the window (or of the
// screen, "root"), in screen pixels; false when it does not show. The
// product's own list drawing matches its text closely, its labels and
// buttons (drawn in grey levels) a little less; the toolkit's menus draw
// theirs in a font of the same family, hinted otherwise.
enum class Drawing { kProduct, kLabels, kMenus };
// A face other than the normal one, or a score other than the drawing's
// own (0: the drawing's), may be asked.
inline bool FindOnScreen(const std::string& inWindow, const std::string& inShot, const char* inText,
                         const ovak::VRect& inArea, ovak::VPoint& outWhere, Drawing inDrawing = Drawing::kProduct,
                         ovak::VFontFace inFace = ovak::kFontFaceNormal, double inEnough = 0)
{
    const std::vector<double> sizes = inDrawing == Drawing::kMenus    ? std::vector<double>{13.33, 13, 13.67}
                                      : inDrawing == Drawing::kLabels ? std::vector<double>{12, 12.5, 11.5, 13}
                                                                      : std::vector<double>{12};
    const double enough = inEnough > 0 ? inEnough : inDrawing == Drawing::kProduct ? 0.9 : 0.8;
    xvfb::Run({"import", "-window", inWindow, inShot});
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    double best = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS)
        for (double size : sizes) {
            ovak::VPoint where;
            const double score = apptest::BestMatch(image, inText, inArea, inFace, size, &where);
            if (score > best)
                best = score, outWhere = where;
            if (best > enough)
                break;
        }
    cairo_surface_destroy(image);
    if (best <= enough)
        return false;
    if (inWindow != "root") {
        const ovak::VPoint origin = WindowOrigin(inWindow);
        outWhere.x += origin.x, outWhere.y += origin.y;
    }
    return true;
}

// The pictures of the application's resources that the built product
// shows (the form editor's tools among them).
inline std::string ProductPicture(const std::string& inRelative)
{
    return (fs::path(OVAK_8Z_EXE).parent_path() / "Resources" / inRelative).string();
}

// Where a picture of the product's resources (a tool's, drawn dark on no
// background) shows in an area of a picture of the window, in screen
// pixels: the place whose dark pixels and light pixels agree best with
// the picture's drawn and empty ones, when nearly all of them do (a tool
// shown disabled, drawn light, is not found).
// With inTakePicture false, the picture taken last (inShot) is looked in.
inline bool FindPictureOnScreen(const std::string& inWindow, const std::string& inShot, const std::string& inPicture,
                                const ovak::VRect& inArea, ovak::VPoint& outWhere, double inEnough = 0.97,
                                bool inTakePicture = true)
{
    cairo_surface_t* icon = cairo_image_surface_create_from_png(inPicture.c_str());
    if (inTakePicture)
        xvfb::Run({"import", "-window", inWindow, inShot});
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    bool found = false;
    if (cairo_surface_status(icon) == CAIRO_STATUS_SUCCESS && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(icon);
        cairo_surface_flush(image);
        const int iw = cairo_image_surface_get_width(icon), ih = cairo_image_surface_get_height(icon);
        const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        const unsigned char* iconData = cairo_image_surface_get_data(icon);
        const unsigned char* imageData = cairo_image_surface_get_data(image);
        const size_t iconStride = size_t(cairo_image_surface_get_stride(icon)),
                     imageStride = size_t(cairo_image_surface_get_stride(image));
        std::vector<std::pair<int, int>> drawn, empty;
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                uint32_t value;
                std::memcpy(&value, iconData + size_t(y) * iconStride + size_t(x) * 4, 4);
                // Opaque and dark: drawn; clear, or opaque and light (a
                // grey fill): empty, shown light; half clear: either.
                const uint32_t alpha = value >> 24;
                const uint32_t sum = (value >> 16 & 0xFF) + (value >> 8 & 0xFF) + (value & 0xFF);
                if (alpha >= 200 && sum < 3 * 110)
                    drawn.emplace_back(x, y);
                else if (alpha == 0 || (alpha >= 200 && sum > 3 * 140))
                    empty.emplace_back(x, y);
            }
        const auto dark = [&](int inX, int inY) {
            const unsigned char* p = imageData + size_t(inY) * imageStride + size_t(inX) * 4;
            return int(p[0]) + int(p[1]) + int(p[2]) < 3 * 110;
        };
        const size_t total = drawn.size() + empty.size();
        const size_t allowed = size_t((1 - inEnough) * double(total));
        size_t bestMisses = allowed + 1;
        const int left = std::max(0, int(inArea.x)), top = std::max(0, int(inArea.y));
        const int right = std::min(w - iw, int(inArea.x + inArea.width)),
                  bottom = std::min(h - ih, int(inArea.y + inArea.height));
        for (int y = top; y <= bottom && !drawn.empty(); ++y)
            for (int x = left; x <= right; ++x) {
                size_t misses = 0;
                for (size_t n = 0; n < drawn.size() && misses < bestMisses; ++n)
                    misses += dark(x + drawn[n].first, y + drawn[n].second) ? 0 : 1;
                for (size_t n = 0; n < empty.size() && misses < bestMisses; ++n)
                    misses += dark(x + empty[n].first, y + empty[n].second) ? 1 : 0;
                if (misses < bestMisses) {
                    bestMisses = misses;
                    outWhere = ovak::VPoint{double(x + iw / 2), double(y + ih / 2)};
                }
            }
        found = bestMisses <= allowed;
    }
    cairo_surface_destroy(icon);
    cairo_surface_destroy(image);
    if (found && inWindow != "root") {
        const ovak::VPoint origin = WindowOrigin(inWindow);
        outWhere.x += origin.x, outWhere.y += origin.y;
    }
    return found;
}

// Where a form editor window shows the form's point (0, 0) on the screen:
// the first graduation of its horizontal ruler (a black frame line with
// the ruler's face below it, graduations dark grey with a light pixel on
// their right) and of its vertical ruler (framed at its left, graduations
// dark grey with a light pixel below). Wherever the bars above, the rulers
// and the margin the limits leave put the form, its points follow from
// here; false when the editor shows no rulers. One picture: a window just
// opened may not have drawn its rulers yet (FormOrigin waits for them).
inline bool FormOriginNow(const std::string& inEditor, const std::string& inShot, ovak::VPoint& outOrigin)
{
    xvfb::Run({"import", "-window", inEditor, inShot});
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const auto rgb = [&](int inX, int inY) -> uint32_t {
        if (inX < 0 || inY < 0 || inX >= width || inY >= height)
            return 0xFF000000u;   // outside: matches no colour below
        uint32_t pixel;
        std::memcpy(&pixel, data + size_t(inY) * size_t(stride) + size_t(inX) * 4, 4);
        return pixel & 0xFFFFFFu;
    };
    constexpr uint32_t kBlack = 0x000000, kFace = 0xECECEC, kDark = 0x808080, kLight = 0xFFFFFF;
    constexpr int kLongLine = 150;
    bool found = false;
    for (int y = 0; y + 4 < height && !found; ++y)
        for (int x = 0; x + kLongLine < width && !found;) {
            int run = 0;
            while (rgb(x + run, y) == kBlack)
                ++run;
            if (run < kLongLine || rgb(x + run / 2, y + 2) != kFace) {
                x += std::max(run, 1);
                continue;
            }
            // The horizontal ruler's top: its first graduation is form x 0.
            int originX = -1;
            for (int tick = x + 2; tick < x + run && originX < 0; ++tick)
                if (rgb(tick, y + 2) == kDark && rgb(tick + 1, y + 2) == kLight)
                    originX = tick;
            // The vertical ruler: the leftmost long black column left of
            // the horizontal one, below its top.
            int left = -1, top = -1;
            for (int column = std::max(0, x - 80); column < x && left < 0; ++column)
                for (int row = y; row < y + 40 && left < 0; ++row) {
                    int down = 0;
                    while (rgb(column, row + down) == kBlack)
                        ++down;
                    if (down >= kLongLine)
                        left = column, top = row;
                }
            int originY = -1;
            for (int tick = top + 2; left >= 0 && tick < height && originY < 0; ++tick)
                if (rgb(left + 2, tick) == kDark && rgb(left + 2, tick + 1) == kLight)
                    originY = tick;
            if (originX >= 0 && originY >= 0) {
                outOrigin = ovak::VPoint{double(originX), double(originY)};
                found = true;
            }
            x += run;
        }
    cairo_surface_destroy(image);
    if (found) {
        const ovak::VPoint window = WindowOrigin(inEditor);
        outOrigin.x += window.x, outOrigin.y += window.y;
    }
    return found;
}

// The form's point (0, 0) once the editor has drawn its rulers: a slow
// machine paints a window just opened some time after it is mapped.
inline bool FormOrigin(const std::string& inEditor, const std::string& inShot, ovak::VPoint& outOrigin,
                       int inSeconds = 15)
{
    return testsupport::WaitUntil([&] { return FormOriginNow(inEditor, inShot, outOrigin); },
                                  std::chrono::seconds(inSeconds), std::chrono::milliseconds(250));
}

inline void ClickAt(const ovak::VPoint& inWhere)
{
    xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(inWhere.x)), std::to_string(int(inWhere.y)),
               "click", "1"});
}

// A click at a point of a window's picture (FindOnScreen on the window
// with inInWindow), whatever the window's place on the screen.
inline void ClickInWindow(const std::string& inWindow, const ovak::VPoint& inWhere)
{
    xvfb::Run({"xdotool", "mousemove", "--sync", "--window", inWindow, std::to_string(int(inWhere.x)),
               std::to_string(int(inWhere.y)), "click", "1"});
}

inline void DoubleClickAt(const ovak::VPoint& inWhere)
{
    xvfb::Run({"xdotool", "mousemove", "--sync", std::to_string(int(inWhere.x)), std::to_string(int(inWhere.y)),
               "click", "--repeat", "2", "--delay", "120", "1"});
}

// Waits until the condition holds, looking every 250 ms; false after inSeconds.
inline bool WaitUntil(const std::function<bool()>& inCondition, int inSeconds = 20)
{
    return testsupport::WaitUntil(inCondition, std::chrono::seconds(inSeconds), std::chrono::milliseconds(250));
}

// Moves a window and waits until it stands at the new place; false when it
// does not in inSeconds.
inline bool MoveWindow(const std::string& inWindow, int inX, int inY, int inSeconds = 10)
{
    xvfb::Run({"xdotool", "windowmove", inWindow, std::to_string(inX), std::to_string(inY)});
    return WaitUntil(
        [&] {
            const ovak::VPoint origin = WindowOrigin(inWindow);
            return int(origin.x) == inX && int(origin.y) == inY;
        },
        inSeconds);
}

// A window once it is drawn: a picture of it holds more than the one
// colour of a window just mapped (the toolkit then takes its clicks and
// keys); false when it is not in inSeconds.
inline bool WaitUntilDrawn(const std::string& inWindow, int inSeconds = 20)
{
    const std::string shot = (fs::temp_directory_path() / ("drawn-" + std::to_string(::getpid()) + ".png")).string();
    const bool drawn = WaitUntil(
        [&] {
            xvfb::Run({"import", "-window", inWindow, "png24:" + shot});
            cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
            bool colours = false;
            if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
                cairo_surface_flush(image);
                const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
                const int stride = cairo_image_surface_get_stride(image);
                const unsigned char* data = cairo_image_surface_get_data(image);
                uint32_t first = 0;
                for (int y = 0; y < height && !colours; ++y)
                    for (int x = 0; x < width && !colours; ++x) {
                        uint32_t pixel;
                        std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
                        pixel &= 0xFFFFFFu;
                        if (x == 0 && y == 0)
                            first = pixel;
                        colours = pixel != first;
                    }
            }
            cairo_surface_destroy(image);
            return colours;
        },
        inSeconds);
    std::error_code ec;
    fs::remove(shot, ec);
    return drawn;
}

// File > Quit, chosen again while the menu bar still shows a while later:
// on a loaded machine the menu may open only after its keys went out, and
// the application then runs on until the test's deadline.
inline void QuitFromMenu()
{
    for (int tries = 0; tries < 3; ++tries) {
        ChooseInFirstMenu("Up");
        if (WaitUntil([] { return WindowMatching("^Menu bar$").empty(); }, 20))
            return;
        xvfb::Run({"xdotool", "key", "Escape"});
    }
}

// A press at one point, moves, and the release at the other.
inline void DragFromTo(const ovak::VPoint& inFrom, const ovak::VPoint& inTo)
{
    std::vector<std::string> args = {
        "xdotool",   "mousemove", "--sync", std::to_string(int(inFrom.x)), std::to_string(int(inFrom.y)),
        "mousedown", "1"};
    for (int step = 1; step <= 4; ++step)
        for (const std::string& a : {std::string("mousemove"), std::string("--sync"),
                                     std::to_string(int(inFrom.x + (inTo.x - inFrom.x) * step / 4)),
                                     std::to_string(int(inFrom.y + (inTo.y - inFrom.y) * step / 4))})
            args.push_back(a);
    args.push_back("mouseup");
    args.push_back("1");
    xvfb::Run(args);
}

// A click on a form editor's tool, found by its picture in the window's
// tool bar ("Images/FormEditor/Tools/<name>.png", or a kind's picture);
// false when the tool does not show.
inline bool ClickTool(const std::string& inEditor, const std::string& inShot, const std::string& inPicture)
{
    ovak::VPoint where;
    const std::string picture = inPicture.find('/') == std::string::npos
                                    ? ProductPicture("Images/FormEditor/Tools/" + inPicture + ".png")
                                    : ProductPicture(inPicture);
    // The tool bar may still be drawing (the editor just opened, or a
    // window in front of it just closed).
    const auto found = [&] {
        return FindPictureOnScreen(inEditor, inShot, picture, ovak::VRect{0, 0, 2000, 110}, where);
    };
    if (!WaitUntil(found, 5))
        return false;
    ClickAt(where);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return true;
}

// Chooses an item of a menu of the application's menu bar with clicks: on
// the menu's title in the bar, then on the item in the open menu below it.
// False when the title or the item does not show (inShot: the picture
// taken of the screen to find them; outItem: where the item was clicked).
inline bool ChooseInMenu(const char* inTitle, const char* inItem, const std::string& inShot,
                         ovak::VPoint* outItem = nullptr)
{
    const std::string& shot = inShot;
    std::string bar;
    ovak::VPoint title, item;
    // The bar drawn with its title (an alert just closed may still cover it).
    if (!WaitUntil(
            [&] {
                bar = WindowMatching("^Menu bar$");
                return !bar.empty() &&
                       FindOnScreen(bar, shot, inTitle, ovak::VRect{0, 0, 2000, 40}, title, Drawing::kMenus);
            },
            10))
        return false;
    // The item once the open menu shows it. A loaded machine may drop the
    // click that opens the menu: the menu is closed and clicked again.
    const ovak::VRect menu{std::max(0.0, title.x - 30), title.y + 5, 360, 600};
    for (int tries = 0; tries < 3; ++tries) {
        ClickAt(title);
        if (WaitUntil([&] { return FindOnScreen("root", shot, inItem, menu, item, Drawing::kMenus); },
                      tries < 2 ? 8 : 20)) {
            ClickAt(item);
            if (outItem != nullptr)
                *outItem = item;
            return true;
        }
        xvfb::Run({"xdotool", "key", "Escape"});
    }
    return false;
}

// Design > Explorer Pages, clicked, once its submenu shows beside it: the
// keys then go through the submenu (Right enters it at its first item,
// Home). The submenu is known by its fifth item, Commands, whose picture
// the menus' font matches more surely than some others'. False when the
// item or its submenu does not show.
inline bool OpenExplorerPagesMenu(const std::string& inShot)
{
    ovak::VPoint item, commands;
    if (!ChooseInMenu("Design", "Explorer Pages", inShot, &item))
        return false;
    const ovak::VRect beside{item.x + 40, item.y - 40, 400, 300};
    return WaitUntil([&] { return FindOnScreen("root", inShot, "Commands", beside, commands, Drawing::kMenus); }, 8);
}

// Design > Form Wizard... (a database of one table: more tables are offered
// in a pop-up) opens the wizard's window on the display, the Explorer moved
// out of its way first; empty when it did not open.
inline std::string OpenFormWizard(const std::string& inShot)
{
    const std::string explorer = WindowMatching("^Explorer$");
    (void)MoveWindow(explorer, 1050, 500);
    if (!ChooseInMenu("Design", "Wizard", inShot))
        return std::string();
    std::string wizard;
    if (WaitUntil([&] { return !(wizard = WindowMatching("^Form Wizard$")).empty(); }, 20))
        (void)WaitUntilDrawn(wizard);
    return wizard;
}

// Runs the development application on the project; inScript runs once the
// Explorer and the menu bar show and answers why it failed (empty: it
// went through and quit).
struct DesignRun {
    std::string fFailed;
    bool fStarted = false;
    apptest::RunResult fResult;
};

inline DesignRun RunInDesign(const fs::path& inRoot, const std::vector<std::string>& inArgs,
                             const std::function<std::string()>& inScript, int inMilliseconds = 150000)
{
    DesignRun run;
    const auto drive = [&] {
        if (run.fStarted || WindowMatching("^Explorer$").empty() || WindowMatching("^Menu bar$").empty())
            return false;
        run.fStarted = true;
        // The Explorer's first drawing.
        (void)WaitUntilDrawn(WindowMatching("^Explorer$"));
        run.fFailed = inScript();
        return !run.fFailed.empty();
    };
    run.fResult = apptest::Run(OVAK_8Z_EXE, inArgs, (inRoot / "home").string(), inMilliseconds, -1, drive);
    return run;
}

// Types a full path into the toolkit's file chooser of that title, once it
// shows, and takes it with Return; false when the chooser did not show.
inline bool ChooseInFileChooser(const char* inTitle, const fs::path& inPath)
{
    std::string chooser;
    if (!WaitUntil([&] { return !(chooser = WindowMatching(inTitle)).empty(); }, 20) || !WaitUntilDrawn(chooser))
        return false;
    xvfb::Run({"xdotool", "windowfocus", "--sync", chooser});
    // A path typed from "/" goes to the chooser's location field, which
    // takes the keys once it shows.
    xvfb::Run({"xdotool", "key", "ctrl+a"});
    xvfb::Run({"xdotool", "type", "/"});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    xvfb::Run({"xdotool", "type", "--delay", "20", inPath.string().substr(1)});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Return takes the path; the chooser's completion of a typed path may
    // take the first Return for itself.
    for (int tries = 0; tries < 3; ++tries) {
        xvfb::Run({"xdotool", "windowfocus", "--sync", chooser});
        xvfb::Run({"xdotool", "key", "Return"});
        if (WaitUntil([&] { return WindowMatching(inTitle).empty(); }, 3))
            return true;
    }
    // Left open, it would hold the application.
    xvfb::Run({"xdotool", "key", "Escape"});
    return false;
}

// A click on a button of a window drawn by the product (the method
// editor's, the error dialog's, the form editor's tool bar), once the
// window shows it (a window just opened or moved draws it some time later
// on a loaded machine); false when it does not show in 5 s.
inline bool ClickTitled(const std::string& inWindow, const std::string& inShot, const char* inTitle,
                        const ovak::VRect& inArea = ovak::VRect{0, 0, 2000, 2000})
{
    ovak::VPoint where;
    if (!WaitUntil(
            [&] {
                return FindOnScreen(inWindow, inShot, inTitle, inArea, where, Drawing::kLabels) ||
                       FindOnScreen(inWindow, inShot, inTitle, inArea, where, Drawing::kProduct, ovak::kFontFaceNormal,
                                    0.75);
            },
            5))
        return false;
    ClickAt(where);
    return true;
}

// Shows the Explorer's methods page (Design > Explorer Pages > Methods, its
// fourth item reached with the keys), the Explorer moved aside first to
// leave the screen's left to the method editors; the Explorer's window, or
// empty when the page did not show (outWhy says why). The page's rows are
// found by the steps that follow, once drawn.
inline std::string OpenMethodsPage(const std::string& inShot, std::string& outWhy)
{
    const std::string explorer = WindowMatching("^Explorer$");
    (void)MoveWindow(explorer, 780, 150);
    if (!OpenExplorerPagesMenu(inShot)) {
        outWhy = "no Explorer Pages submenu in the Design menu";
        return std::string();
    }
    xvfb::Run({"xdotool", "key", "--delay", "150", "Right", "Down", "Down", "Down", "Return"});
    return explorer;
}

// Opens a folder row of the Explorer's methods page with a click on its
// triangle, at the list's left whatever the row's level; false when the
// row does not show (outWhere: where it showed).
inline bool OpenFolderOfMethodsPage(const std::string& inExplorer, const char* inRow, const std::string& inShot,
                                    ovak::VPoint& outWhere)
{
    if (!WaitUntil(
            [&] {
                return FindOnScreen(inExplorer, inShot, inRow, ovak::VRect{0, 60, 2000, 2000}, outWhere);
            },
            10))
        return false;
    ClickInWindow(inExplorer, ovak::VPoint{27, outWhere.y - WindowOrigin(inExplorer).y});
    return true;
}

// Opens a method in the method editor with a double click on its row of
// the Explorer's methods page; empty once the editor's window (titled
// inTitle, outEditor) shows, moved to the screen's top left and drawn,
// else why it did not.
inline std::string OpenRowOfMethodsPage(const std::string& inExplorer, const char* inRow, const std::string& inTitle,
                                        const std::string& inShot, std::string& outEditor)
{
    ovak::VPoint where;
    const std::string editorName = "^" + inTitle + "$";
    // On a loaded machine the list may take the two clicks as two single
    // ones (or be drawn again between them): the row, found again, is
    // double clicked again.
    bool opened = false;
    for (int tries = 0; tries < 3 && !opened; ++tries) {
        // A slow editor may have come since.
        if (tries > 0 && !(outEditor = WindowMatching(editorName.c_str())).empty()) {
            opened = true;
            break;
        }
        if (!WaitUntil(
                [&] {
                    return FindOnScreen(inExplorer, inShot, inRow, ovak::VRect{0, 60, 2000, 2000}, where);
                },
                10))
            return std::string("no ") + inRow + " row on the Explorer's methods page";
        DoubleClickAt(where);
        opened =
            WaitUntil([&] { return !(outEditor = WindowMatching(editorName.c_str())).empty(); }, tries < 2 ? 5 : 10);
    }
    if (!opened) {
        // The windows that show instead, by name.
        std::istringstream shown(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "."}));
        std::string names;
        for (std::string id; std::getline(shown, id);) {
            std::string name = xvfb::Run({"xdotool", "getwindowname", id});
            if (!name.empty() && name.back() == '\n')
                name.pop_back();
            names += " [" + name + "]";
        }
        return std::string("a double click on ") + inRow + " opened no method editor titled " + inTitle +
               "; the windows shown:" + names;
    }
    if (!MoveWindow(outEditor, 40, 60) || !WaitUntilDrawn(outEditor))
        return std::string("the method editor of ") + inRow + " was not drawn where it was moved";
    return std::string();
}

// Opens a project method in the method editor from the Explorer's methods
// page; empty once its editor (outEditor) shows, else why it did not.
inline std::string OpenFromMethodsPage(const char* inName, const std::string& inShot, std::string& outEditor)
{
    std::string why;
    const std::string explorer = OpenMethodsPage(inShot, why);
    if (explorer.empty())
        return why;
    return OpenRowOfMethodsPage(explorer, inName, std::string("Method: ") + inName, inShot, outEditor);
}

// Runs a project method from Run > Method...: the method chosen in the
// dialog's list of the project's methods, then Execute; empty once
// Execute was clicked, else why it could not be.
inline std::string RunFromMethodDialog(const char* inMethod, const std::string& inShot)
{
    if (!ChooseInMenu("Run", "Method", inShot))
        return "no Method... item in the Run menu";
    std::string dialog;
    if (!WaitUntil([&] { return !(dialog = WindowMatching("^Execute Method$")).empty(); }, 10))
        return "Run > Method... asked no method";
    (void)WaitUntilDrawn(dialog);
    ovak::VPoint where;
    if (!WaitUntil([&] { return FindOnScreen(dialog, inShot, inMethod, ovak::VRect{0, 0, 2000, 2000}, where); }, 5))
        return std::string("no ") + inMethod + " method in the method dialog's list";
    ClickAt(where);
    if (!ClickTitled(dialog, inShot, "Execute"))
        return "no Execute button in the method dialog";
    return std::string();
}

}   // namespace designscreen
