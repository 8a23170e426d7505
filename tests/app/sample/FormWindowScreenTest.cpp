// Form windows of a project's start-up method on the test program's private
// display, driven with real clicks and keys: a method stopped by Abort in
// the error dialog leaves no window of its own behind and the Design
// environment comes as it does without one; in a running form a triple
// click selects an entry's whole text, and a dialog opened from the form and
// closed leaves the form drawn.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;
using namespace designscreen;

namespace {

// The sample's project without an interface, its start-up method given.
std::string ProjectStartingWith(const fs::path& inRoot, const std::string& inStartup)
{
    const std::string project = ProjectWithoutInterface(inRoot);
    apptest::WriteFile((inRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm").string(), inStartup);
    return project;
}

// How many windows show on the display.
size_t VisibleWindows()
{
    const std::string found = xvfb::Run({"xdotool", "search", "--onlyvisible", "--class", "."});
    size_t count = 0;
    for (char c : found)
        count += c == '\n';
    return count;
}

// The pixels of a picture of a window of that exact colour (magenta: what
// a form view draws with no form in it).
size_t PixelsOfColour(const std::string& inShot, uint32_t inColour)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    size_t count = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
                count += (pixel & 0xFFFFFFu) == inColour;
            }
    }
    cairo_surface_destroy(image);
    return count;
}

}   // namespace

// A start-up method opens a form window, then stops on an unknown command:
// Abort in the error dialog closes the window the method opened, and the
// Design environment comes (it waits for the windows of the database's
// processes to close, and the stopped method's blank window never would);
// File > Quit then ends the run.
TEST(FormWindowScreen, AbortInTheStartupMethodClosesItsWindowAndDesignComes)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project =
        ProjectStartingWith(root, "$w:=Open form window([Customer];\"Customer\";8)\nFrobnicate(1)\nQuit application\n");
    const std::string shot = (root / "shot.png").string();
    std::string failed;
    bool done = false;
    const auto drive = [&] {
        if (done)
            return false;
        done = true;
        std::string dialog;
        if (!WaitUntil([&] { return !(dialog = WindowMatching("^Error$")).empty(); }, 60) || !WaitUntilDrawn(dialog)) {
            failed = "no error dialog";
            return true;
        }
        if (WindowMatching("^Customer$").empty()) {
            failed = "the method's window did not open";
            return true;
        }
        ovak::VPoint abort;
        if (!FindOnScreen(dialog, shot, "Abort", ovak::VRect{0, 0, 640, 400}, abort, Drawing::kLabels)) {
            failed = "no Abort button in " + shot;
            return true;
        }
        xvfb::Run({"xdotool", "windowfocus", "--sync", dialog});
        ClickAt(abort);
        if (!WaitUntil([] { return !WindowMatching("^Explorer$").empty() && !WindowMatching("^Menu bar$").empty(); },
                       30)) {
            failed = "the Design environment did not come after Abort";
            return true;
        }
        if (!WindowMatching("^Customer$").empty() || !WindowMatching("^Error$").empty()) {
            failed = "a window of the stopped method stayed";
            return true;
        }
        QuitFromMenu();
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_TRUE(done) << r.fErr;
    EXPECT_EQ(failed, "") << r.fOut << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
}

// The customer form runs in a window: its Check button shows an alert,
// which OK closes, and the form is drawn again whole (none of its objects
// left magenta); then a name typed into the Name entry, a triple click in
// it and a letter typed replace the whole name, which the accepted record
// keeps.
TEST(FormWindowScreen, ATripleClickSelectsAnEntrysTextAndADialogLeavesTheFormDrawn)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string answer = (root / "name.txt").string();
    const std::string project = ProjectStartingWith(
        root, "Input form([Customer];\"Customer\")\n$w:=Open form window([Customer];\"Customer\";8)\n"
              "Enter new record([Customer])\nText to document(\"" +
                  answer + "\";[Customer]Name)\nQuit application\n");
    // A Check button beside Cancel, whose method shows an alert.
    const fs::path form = root / "Shop/Project/Sources/TableForms/1/Customer";
    std::string text = apptest::ReadFile((form / "form.8ZForm").string());
    const size_t cancel = text.find("\"cancel\": {");
    ASSERT_NE(cancel, std::string::npos);
    text.insert(cancel,
                "\"check\": {\"type\": \"button\", \"text\": \"Check\", \"left\": 140, \"top\": 150, \"width\": 80, "
                "\"height\": 24, \"method\": \"ObjectMethods/check.8zm\", \"events\": [\"onClick\"]},\n");
    apptest::WriteFile((form / "form.8ZForm").string(), text);
    fs::create_directories(form / "ObjectMethods");
    apptest::WriteFile((form / "ObjectMethods/check.8zm").string(), "Show alert(\"Checked\")\n");

    const std::string after = (root / "after.png").string();
    std::string failed;
    bool done = false;
    const auto drive = [&] {
        if (done)
            return false;
        done = true;
        std::string window;
        if (!WaitUntil([&] { return !(window = WindowMatching("^Customer$")).empty(); }, 60) ||
            !WaitUntilDrawn(window)) {
            failed = "the form's window did not open";
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        ClickInWindow(window, ovak::VPoint{180, 162});
        if (!WaitUntil([] { return VisibleWindows() == 2; }, 20)) {
            failed = "no alert";
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xvfb::Run({"xdotool", "key", "Return"});
        if (!WaitUntil([] { return VisibleWindows() == 1; }, 20)) {
            failed = "the alert stayed";
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xvfb::Run({"import", "-window", window, "png24:" + after});
        // The entry and the button, drawn.
        if (PixelsOfColour(after, 0xFF00FFu) > 0) {
            failed = "magenta in the form after the alert: " + after;
            return true;
        }
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        ClickInWindow(window, ovak::VPoint{150, 22});
        xvfb::Run({"xdotool", "type", "--delay", "40", "hello big world"});
        xvfb::Run({"xdotool", "mousemove", "--sync", "--window", window, "130", "22", "click", "--repeat", "3",
                   "--delay", "80", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xvfb::Run({"xdotool", "type", "Z"});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xvfb::Run({"xdotool", "key", "Return"});
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_TRUE(done) << r.fErr;
    EXPECT_EQ(failed, "") << r.fOut << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::ReadFile(answer), "Z");
}
