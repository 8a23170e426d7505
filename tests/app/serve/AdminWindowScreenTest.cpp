// The administration window of a remote client on a private display: the
// product's executable serves a copy of the sample, two headless clients
// and one client with a display connect, and the displayed client's
// start-up opens the window; pictures of the window are read back and its
// page buttons clicked with xdotool: the graph, the lists, the pages of
// values, and the actions that reject new clients and drop a session.
#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/TestDaemon.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace adminscreen {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::string NextLineStarting(testdaemon::Daemon& inClient, const std::string& inPrefix)
{
    const int waitMs = 30000 * testsupport::kDeadlineScale;
    for (std::string line = inClient.ReadLine(waitMs); !line.empty(); line = inClient.ReadLine(waitMs))
        if (line.rfind(inPrefix, 0) == 0)
            return line;
    return std::string();
}

// A rectangle of a window's picture, in its pixels.
struct Area {
    int fLeft, fTop, fRight, fBottom;
};

// Where the window shows its parts: the page buttons in the first row, the
// overview's graph under the buttons.
constexpr Area kGraph{18, 121, 622, 335};
constexpr int kButtonsY = 27;
constexpr int kOverviewX = 60, kUsersX = 160, kProcessesX = 268, kConsoleX = 368, kMaintenanceX = 480;
// The second and third rows of buttons.
constexpr int kSecondRowY = 59, kThirdRowY = 95;
constexpr int kApplicationServerX = 100, kSQLServerX = 246, kHTTPServerX = 364, kRealTimeX = 478;
// The application server's page: the button that rejects or accepts new
// connections. The users' page: its row of actions, the drop of a session.
constexpr int kPublishX = 256;
// The left edge of a value's box (an entry's frame is there).
constexpr int kValueBoxLeft = 16;
constexpr int kUsersActionsY = 321, kDropSessionX = 432;
// The console page's filters by source, under its list.
constexpr int kConsoleFiltersY = 322, kConsoleWebServerX = 122, kConsoleApplicationServerX = 350;
// The list of the users' and processes' pages: its rows of 16 pixels from
// its top, the first column's texts, the second column's.
constexpr int kListTop = 139, kListRowHeight = 16, kListVisibleRows = 8;
constexpr int kListFirstColumnX = 35, kListSecondColumnX = 425, kListRight = 600;

// A picture of a window, read back; null when it cannot be taken.
class Shot {
public:
    Shot(const std::string& inWindow, const fs::path& inFile)
    {
        xvfb::Run({"import", "-window", inWindow, "png24:" + inFile.string()});
        fImage = cairo_image_surface_create_from_png(inFile.c_str());
        if (cairo_surface_status(fImage) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(fImage);
            fImage = nullptr;
        }
    }
    ~Shot()
    {
        if (fImage != nullptr)
            cairo_surface_destroy(fImage);
    }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    bool IsValid() const { return fImage != nullptr; }
    uint32_t Pixel(int inX, int inY) const
    {
        const unsigned char* row = cairo_image_surface_get_data(fImage) + inY * cairo_image_surface_get_stride(fImage);
        return *reinterpret_cast<const uint32_t*>(row + inX * 4) & 0xFFFFFF;
    }
    int Width() const { return fImage != nullptr ? cairo_image_surface_get_width(fImage) : 0; }
    int Height() const { return fImage != nullptr ? cairo_image_surface_get_height(fImage) : 0; }
    std::vector<uint32_t> Pixels(const Area& inArea) const
    {
        std::vector<uint32_t> pixels;
        for (int y = std::max(0, inArea.fTop); y < std::min(Height(), inArea.fBottom); ++y)
            for (int x = std::max(0, inArea.fLeft); x < std::min(Width(), inArea.fRight); ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // The rows of the page's list whose texts between the two abscissas
    // show some ink (pixels darker than the rows' backgrounds).
    int RowsWithInk(int inLeft, int inRight) const
    {
        int rows = 0;
        for (int row = 0; row < kListVisibleRows; ++row) {
            const int top = kListTop + row * kListRowHeight;
            const std::vector<uint32_t> pixels = Pixels({inLeft, top, inRight, top + kListRowHeight});
            rows += std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
                        return ((p >> 16) & 0xFF) < 180 && ((p >> 8) & 0xFF) < 180 && (p & 0xFF) < 180;
                    }) > 4;
        }
        return rows;
    }
    // The white boxes of the values, full width, one under the other.
    std::vector<Area> ValueBoxes() const
    {
        std::vector<Area> boxes;
        const int x = Width() - 20;
        for (int y = 0; y < Height(); ++y) {
            if (Pixel(x, y) != 0xFFFFFF)
                continue;
            int bottom = y;
            while (bottom < Height() && Pixel(x, bottom) == 0xFFFFFF)
                ++bottom;
            // A value's box is as wide as the page; an entry has a frame.
            if (bottom - y >= 16 && Pixel(kValueBoxLeft, y + 8) == 0xFFFFFF)
                boxes.push_back({kValueBoxLeft, y, x, bottom});
            y = bottom;
        }
        return boxes;
    }
    // Some ink (dark pixels) in the area.
    bool HasInk(const Area& inArea) const
    {
        const std::vector<uint32_t> pixels = Pixels(inArea);
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
                   return ((p >> 16) & 0xFF) < 160 && ((p >> 8) & 0xFF) < 160 && (p & 0xFF) < 160;
               }) > 2;
    }
    // The pixels of a curve: blue well above red (texts and frames are grey).
    size_t Curve(const Area& inArea) const
    {
        const std::vector<uint32_t> pixels = Pixels(inArea);
        return size_t(std::count_if(pixels.begin(), pixels.end(),
                                    [](uint32_t p) { return int(p & 0xFF) > int((p >> 16) & 0xFF) + 40; }));
    }

private:
    cairo_surface_t* fImage = nullptr;
};

class AdminWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool") ||
            !xvfb::HasProgram("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        ASSERT_TRUE(fDisplay.Start());
        fRoot = fs::temp_directory_path() / ("admin_screen_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot / "Shop", fs::copy_options::recursive);
        // Every client opens the window (the headless ones log it) and
        // then waits.
        Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
              "Open administration window\nLOG EVENT(6;\"ready\"+Character of code(10))\n"
              "Delay process(Current process number;60*60*10)\n");
        fPort = testsupport::ReservePort();
        ASSERT_GT(fPort, 0);
        Write(fRoot / "Shop/Project/Sources/settings.8ZSettings",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<general startup_environnement=\"1\"/>\n"
              "<kestrune><server><network><options publication_port=\"" +
                  std::to_string(fPort) + "\"/></network></server></kestrune>\n</preferences>\n");
        testdaemon::Daemon pack({OVAK_8ZPACK_EXE, (fRoot / "Shop").string(), (fRoot / "Shop.8ZZ").string()});
        ASSERT_EQ(pack.WaitForExit(15000), 0);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "DISPLAY"})
            if (const char* value = std::getenv(name))
                fSavedEnvironment.emplace_back(name, value);
        ::setenv("HOME", (fRoot / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot / "home/config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot / "home/cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot / "home/data").c_str(), 1);
        fServer = std::make_unique<testdaemon::Daemon>(
            std::vector<std::string>{OVAK_8Z_EXE, "--serve", (fRoot / "Shop.8ZZ").string(), "--data",
                                     (fRoot / "Data/Shop.8ZD").string(), "--create-data"},
            true);
        bool serving = false;
        for (std::string line = fServer->ReadLine(15000); !serving && !line.empty(); line = fServer->ReadLine(15000))
            serving = line.rfind("Serving ", 0) == 0;
        ASSERT_TRUE(serving);
    }
    void TearDown() override
    {
        fWindowed.reset();
        fHeadless.clear();
        if (fServer)
            (void)fServer->Terminate(10000);
        fServer.reset();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "DISPLAY"})
            ::unsetenv(name);
        for (const auto& [name, value] : fSavedEnvironment)
            ::setenv(name.c_str(), value.c_str(), 1);
        fDisplay.Stop();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(fPort); }
    // Two headless clients, then the client on the display; the window
    // of the administration once it shows (empty when it does not).
    std::string StartClients()
    {
        for (int i = 0; i < 2; ++i) {
            fHeadless.push_back(std::make_unique<testdaemon::Daemon>(
                std::vector<std::string>{OVAK_8Z_EXE, "--headless", "--connect", Address()}));
            if (NextLineStarting(*fHeadless.back(), "ready").empty())
                return std::string();
        }
        ::setenv("DISPLAY", fDisplay.GetDisplay().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        fWindowed =
            std::make_unique<testdaemon::Daemon>(std::vector<std::string>{OVAK_8Z_EXE, "--connect", Address()}, true);
        ::unsetenv("GDK_BACKEND");
        return AdministrationWindow();
    }
    // The administration window on screen (each page opens its own, where
    // the last one was), once it shows; empty when none shows in 30 s.
    static std::string AdministrationWindow() { return VisibleWindow("Administration", 30); }
    // A window on screen whose title holds the text, once it shows; empty
    // when none shows in time (longer in the sanitized builds, whose client
    // starts several times slower).
    static std::string VisibleWindow(const char* inTitle, int inSeconds)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds) * testsupport::kDeadlineScale;
        while (std::chrono::steady_clock::now() < deadline) {
            std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", inTitle}));
            std::string window;
            std::getline(found, window);
            if (!window.empty())
                return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::string();
    }
    // The windows on screen.
    static std::vector<std::string> VisibleWindows()
    {
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", ""}));
        std::vector<std::string> windows;
        for (std::string window; found >> window;)
            windows.push_back(window);
        return windows;
    }
    // A click in the window, the pointer first moved off the point (a
    // press where the pointer already rests is not seen as a click).
    static void Click(const std::string& inWindow, int inX, int inY)
    {
        xvfb::Run({"xdotool", "mousemove", "--window", inWindow, "--sync", std::to_string(inX + 30),
                   std::to_string(inY + 90)});
        xvfb::Run({"xdotool", "mousemove", "--window", inWindow, "--sync", std::to_string(inX), std::to_string(inY),
                   "click", "1"});
    }
    // The window's client has not ended (a crash ends it too).
    bool ClientRuns() { return fWindowed && fWindowed->WaitForExit(0) == -1; }
    // What the window's client wrote so far (its log and its errors).
    std::string ClientOutput()
    {
        std::string text;
        for (std::string line = fWindowed->ReadLine(500); !line.empty(); line = fWindowed->ReadLine(500))
            text += line + "\n";
        return text;
    }
    fs::path Picture(const char* inName) const { return fRoot / (std::string(inName) + ".png"); }
    // A picture of the administration window once it shows what inShows
    // asks for: the window draws what its refresh cycles bring, on the
    // server's time and the machine's. The last picture taken when a
    // minute of pictures never shows it (the test's checks then fail).
    std::unique_ptr<Shot> ShotShowing(const char* inName, const std::function<bool(const Shot&)>& inShows,
                                      std::chrono::seconds inDeadline = std::chrono::seconds(60))
    {
        const auto giveUp = std::chrono::steady_clock::now() + inDeadline * testsupport::kDeadlineScale;
        for (;;) {
            auto shot = std::make_unique<Shot>(AdministrationWindow(), Picture(inName));
            if ((shot->IsValid() && inShows(*shot)) || std::chrono::steady_clock::now() > giveUp || !ClientRuns())
                return shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    // A click on a page's button, then a picture of the page once it shows
    // what inShows asks for. A click the window does not take yet (its
    // first drawing, a page still opening) is lost: the button is clicked
    // again every 10 s, which opens the same page again.
    std::unique_ptr<Shot> PageShowing(const char* inName, int inX, int inY,
                                      const std::function<bool(const Shot&)>& inShows)
    {
        std::unique_ptr<Shot> shot;
        for (int tries = 0; tries < 6; ++tries) {
            Click(AdministrationWindow(), inX, inY);
            shot = ShotShowing(inName, inShows, std::chrono::seconds(10));
            if ((shot->IsValid() && inShows(*shot)) || !ClientRuns())
                break;
        }
        return shot;
    }
    // The window once it is drawn (its row of page buttons written), so
    // that it takes the clicks that follow.
    void WaitUntilDrawn()
    {
        const std::unique_ptr<Shot> shot = ShotShowing("drawn", [](const Shot& inShot) {
            return inShot.HasInk({0, kButtonsY - 8, kMaintenanceX + 40, kButtonsY + 8});
        });
        ASSERT_TRUE(shot->IsValid());
    }

    xvfb::Server fDisplay;
    fs::path fRoot;
    int fPort = 0;
    std::vector<std::pair<std::string, std::string>> fSavedEnvironment;
    std::unique_ptr<testdaemon::Daemon> fServer;
    std::vector<std::unique_ptr<testdaemon::Daemon>> fHeadless;
    std::unique_ptr<testdaemon::Daemon> fWindowed;
};

// The overview's graph: the processors' curve drawn in its blue, and
// drawn again with new points a few refresh cycles later.
TEST_F(AdminWindowOnScreen, TheGraphDrawsTheServersFiguresAndMovesOn)
{
    const std::string window = StartClients();
    ASSERT_FALSE(window.empty());
    const std::unique_ptr<Shot> first =
        ShotShowing("first", [](const Shot& inShot) { return inShot.Curve(kGraph) > 0; });
    ASSERT_TRUE(first->IsValid());
    const auto movedOn = [&](const Shot& inShot) {
        return inShot.Curve(kGraph) > 50u && first->Pixels(kGraph) != inShot.Pixels(kGraph);
    };
    const std::unique_ptr<Shot> later = ShotShowing("later", movedOn);
    ASSERT_TRUE(later->IsValid());
    EXPECT_GT(later->Curve(kGraph), 50u) << "the curve's points and the area under them";
    EXPECT_TRUE(first->Pixels(kGraph) != later->Pixels(kGraph)) << "the graph moved on with the cycles";
    EXPECT_TRUE(ClientRuns());
}

// The users of the server (the three clients, each under the user it
// logged in as) and its processes, listed on their pages as the window's
// refresh brings their values.
TEST_F(AdminWindowOnScreen, TheUsersAndProcessesPagesListTheServersRows)
{
    const std::string window = StartClients();
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(WaitUntilDrawn());
    {
        // Each user's row: the user the client logged in as (the default
        // user of the sample, which has no passwords), its machine.
        // (left of the columns' divider).
        const std::unique_ptr<Shot> users = PageShowing("users", kUsersX, kButtonsY, [](const Shot& inShot) {
            return inShot.RowsWithInk(kListFirstColumnX, kListSecondColumnX - 8) == 3 &&
                   inShot.RowsWithInk(kListSecondColumnX, kListRight) == 3;
        });
        ASSERT_TRUE(users->IsValid());
        EXPECT_EQ(users->RowsWithInk(kListFirstColumnX, kListSecondColumnX - 8), 3);
        EXPECT_EQ(users->RowsWithInk(kListSecondColumnX, kListRight), 3);
    }
    {
        // More processes than the list shows rows: a session for each
        // client, the server's own.
        const std::unique_ptr<Shot> processes =
            PageShowing("processes", kProcessesX, kButtonsY, [](const Shot& inShot) {
                return inShot.RowsWithInk(kListFirstColumnX, kListSecondColumnX) == kListVisibleRows;
            });
        ASSERT_TRUE(processes->IsValid());
        EXPECT_EQ(processes->RowsWithInk(kListFirstColumnX, kListSecondColumnX), kListVisibleRows);
    }
    EXPECT_TRUE(ClientRuns());
}

// The console page lists the server's messages: what its log took as the
// clients connected, sent to the window by the server. They are the
// application server's: the web server's filter hides them, the
// application server's shows them again.
TEST_F(AdminWindowOnScreen, TheConsolePageListsTheServersMessages)
{
    const std::string window = StartClients();
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(WaitUntilDrawn());
    const auto rows = [](const Shot& inShot) { return inShot.RowsWithInk(kListFirstColumnX, kListSecondColumnX - 8); };
    const auto listing = [&](int inRows) { return [&, inRows](const Shot& inShot) { return rows(inShot) == inRows; }; };
    const std::unique_ptr<Shot> console = PageShowing("console", kConsoleX, kButtonsY, listing(kListVisibleRows));
    ASSERT_TRUE(console->IsValid());
    EXPECT_EQ(rows(*console), kListVisibleRows);
    // The filters are clicked once each: a second click would change them
    // back.
    Click(AdministrationWindow(), kConsoleWebServerX, kConsoleFiltersY);
    const std::unique_ptr<Shot> web = ShotShowing("console web", listing(0));
    ASSERT_TRUE(web->IsValid());
    EXPECT_EQ(rows(*web), 0);
    Click(AdministrationWindow(), kConsoleApplicationServerX, kConsoleFiltersY);
    const std::unique_ptr<Shot> application = ShotShowing("console application", listing(kListVisibleRows));
    ASSERT_TRUE(application->IsValid());
    EXPECT_EQ(rows(*application), kListVisibleRows);
    EXPECT_TRUE(ClientRuns());
}

// Page switches as fast as a user clicks, then the server gone: the
// client stays, and tells that its connection is lost.
TEST_F(AdminWindowOnScreen, RapidPageSwitchesAndALostServerLeaveTheClientRunning)
{
    const std::string window = StartClients();
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(WaitUntilDrawn());
    constexpr int kPages[] = {kOverviewX, kUsersX, kProcessesX};
    for (int i = 0; i < 50 && ClientRuns(); ++i) {
        const std::string shown = VisibleWindow("Administration", 5);
        if (shown.empty())
            break;
        xvfb::Run({"xdotool", "mousemove", "--window", shown, std::to_string(kPages[i % 3]), std::to_string(kButtonsY),
                   "click", "1"});
        // The clicks come as fast as a user's.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // The last page opened once its window shows (a crash of the switches
    // ends the client before that).
    EXPECT_FALSE(AdministrationWindow().empty());
    ASSERT_TRUE(ClientRuns()) << "the client ended during the page switches:\n" << ClientOutput();
    ::kill(fServer->GetPID(), SIGKILL);
    (void)fServer->WaitForExit(10000);
    EXPECT_FALSE(VisibleWindow("Connection lost", 60).empty());
    EXPECT_TRUE(ClientRuns()) << "the client ended when its server went:\n" << ClientOutput();
}

// The pages of values, each shown by its button and listing its values
// in white boxes under their labels; the server's clock moves on with the
// refresh cycles.
TEST_F(AdminWindowOnScreen, EveryPageOfValuesShowsTheServersOwnAndFollowsItsCycle)
{
    const std::string window = StartClients();
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(WaitUntilDrawn());
    struct Page {
        const char* fName;
        int fX, fY;
        // The boxes of its values, every one written.
        int fValues;
        // One of them changes every second (running times change once a
        // minute).
        bool fMovesOn;
    };
    const Page pages[] = {
        {"maintenance", kMaintenanceX, kButtonsY, 9, false},
        {"application", kApplicationServerX, kSecondRowY, 8, false},
        {"sql", kSQLServerX, kSecondRowY, 6, false},
        {"http", kHTTPServerX, kSecondRowY, 8, false},
        {"realtime", kRealTimeX, kSecondRowY, 5, true},
    };
    std::vector<uint32_t> previous;
    const auto whole = [](const Shot& inShot) { return inShot.Pixels({0, 0, inShot.Width(), inShot.Height()}); };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.fName);
        // The page once it is drawn with every value of its first cycle.
        const auto written = [&](const Shot& inShot) {
            const std::vector<Area> boxes = inShot.ValueBoxes();
            return int(boxes.size()) == page.fValues && whole(inShot) != previous &&
                   std::all_of(boxes.begin(), boxes.end(), [&](const Area& inBox) { return inShot.HasInk(inBox); });
        };
        const std::unique_ptr<Shot> shot = PageShowing(page.fName, page.fX, page.fY, written);
        ASSERT_TRUE(shot->IsValid());
        const std::vector<Area> boxes = shot->ValueBoxes();
        ASSERT_EQ(int(boxes.size()), page.fValues) << "one box a value";
        for (const Area& box : boxes)
            EXPECT_TRUE(shot->HasInk(box)) << "a value written at " << box.fTop;
        const std::vector<uint32_t> all = whole(*shot);
        EXPECT_TRUE(all != previous) << "the page changed";
        previous = all;
        if (page.fMovesOn) {
            const auto moved = [&](const Shot& inLater) {
                for (const Area& box : boxes)
                    if (shot->Pixels(box) != inLater.Pixels(box))
                        return true;
                return false;
            };
            const std::unique_ptr<Shot> later = ShotShowing((std::string(page.fName) + "-later").c_str(), moved);
            ASSERT_TRUE(later->IsValid());
            EXPECT_TRUE(moved(*later)) << "a refresh cycle rewrote a value";
        }
    }
    // The console's page: its list under the page buttons.
    const std::unique_ptr<Shot> console = PageShowing("console", kConsoleX, kButtonsY, [&](const Shot& inShot) {
        return whole(inShot) != previous && inShot.ValueBoxes().empty();
    });
    ASSERT_TRUE(console->IsValid());
    EXPECT_TRUE(whole(*console) != previous);
    EXPECT_TRUE(console->ValueBoxes().empty());
    EXPECT_TRUE(ClientRuns()) << ClientOutput();
}

// The actions on the server from the window: the application server's
// page rejects new connections (a new client is refused) and accepts them
// again; the users page drops one client's session (that client ends, the
// others go on).
TEST_F(AdminWindowOnScreen, ActionsOfTheWindowActOnTheServer)
{
    const std::string window = StartClients();
    ASSERT_FALSE(window.empty());
    ASSERT_NO_FATAL_FAILURE(WaitUntilDrawn());
    // The second value of the page says whether the server accepts them.
    const auto state = [](const Shot& inShot) {
        const std::vector<Area> boxes = inShot.ValueBoxes();
        return boxes.size() > 1 && inShot.HasInk(boxes[1]) ? inShot.Pixels(boxes[1]) : std::vector<uint32_t>();
    };
    auto accepting = [&](const char* inName) { return state(Shot(AdministrationWindow(), Picture(inName))); };
    const std::vector<uint32_t> accepts = state(*PageShowing(
        "accepts", kApplicationServerX, kSecondRowY, [&](const Shot& inShot) { return !state(inShot).empty(); }));
    ASSERT_FALSE(accepts.empty());
    // The button that rejects and accepts is clicked once each time: a
    // second click would change the state back.
    Click(AdministrationWindow(), kPublishX, kThirdRowY);
    const std::vector<uint32_t> rejects = state(*ShotShowing("rejects", [&](const Shot& inShot) {
        const std::vector<uint32_t> shown = state(inShot);
        return !shown.empty() && shown != accepts;
    }));
    EXPECT_TRUE(!rejects.empty() && rejects != accepts) << "the page shows the server's new state";
    {
        testdaemon::Daemon refused({OVAK_8Z_EXE, "--headless", "--connect", Address()});
        EXPECT_TRUE(NextLineStarting(refused, "ready").empty()) << "a new client is refused";
        EXPECT_NE(refused.WaitForExit(30000), 0);
    }
    Click(AdministrationWindow(), kPublishX, kThirdRowY);
    (void)ShotShowing("accepts-again", [&](const Shot& inShot) { return state(inShot) == accepts; });
    {
        testdaemon::Daemon accepted({OVAK_8Z_EXE, "--headless", "--connect", Address()});
        EXPECT_FALSE(NextLineStarting(accepted, "ready").empty()) << "new clients are accepted again";
    }
    EXPECT_TRUE(accepting("accepts-again") == accepts);

    // The first row of the users: the first client that connected.
    const std::unique_ptr<Shot> users = PageShowing("users", kUsersX, kButtonsY, [](const Shot& inShot) {
        return inShot.RowsWithInk(kListFirstColumnX, kListSecondColumnX - 8) == 3;
    });
    ASSERT_TRUE(users->IsValid());
    // The row once it shows as chosen (its pixels change).
    const Area firstRow{kListFirstColumnX, kListTop, kListRight, kListTop + kListRowHeight};
    Click(AdministrationWindow(), kListFirstColumnX + 100, kListTop + kListRowHeight / 2);
    (void)ShotShowing(
        "chosen", [&](const Shot& inShot) { return inShot.Pixels(firstRow) != users->Pixels(firstRow); },
        std::chrono::seconds(10));
    const std::vector<std::string> before = VisibleWindows();
    Click(AdministrationWindow(), kDropSessionX, kUsersActionsY);
    // The question before the drop, answered yes.
    std::string question;
    (void)testsupport::WaitUntil([&] {
        for (const std::string& shown : VisibleWindows())
            if (std::find(before.begin(), before.end(), shown) == before.end())
                question = shown;
        return !question.empty();
    });
    ASSERT_FALSE(question.empty()) << ClientOutput();
    xvfb::Run({"xdotool", "windowfocus", "--sync", question, "key", "--window", question, "Return"});
    const bool ended = testsupport::WaitUntil([&] {
        bool one = false;
        for (auto& client : fHeadless)
            one = one || client->WaitForExit(0) != -1;
        return one;
    });
    EXPECT_TRUE(ended) << "the dropped client's session ended";
    int running = 0;
    for (auto& client : fHeadless)
        running += client->WaitForExit(0) == -1;
    EXPECT_EQ(running, 1) << "only that one";
    EXPECT_TRUE(ClientRuns()) << ClientOutput();
}

}   // namespace adminscreen
