// The sample as a desktop application. The built bundle, run with a private
// display (Xvfb) and the arguments `scripts/run-sample.sh --window` gives it,
// shows the customers list and the shop's menu bar on the display and quits
// cleanly when interrupted (skipped when Xvfb or xdotool is absent; the deps
// script installs them). On a copy of the sample project opened in the test
// process, the invoice form's methods add its lines up and store them, and
// Print invoice prints the newest invoice into a PDF.
#include <gtest/gtest.h>

#include <cairo.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/detail/V8ZAppFolders.h"
#include "app/startup/detail/V8ZFirstProcess.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/windows/V8ZWindowManager.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowServer.h"
#include "platform/ipc/VTask.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/app/support/RunTexts.h"
#include "tests/app/support/BinaryStructure.h"
#include "tests/app/support/TextMatch.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace ovak;
using apptest::BestMatch;

namespace {

xvfb::Server* sServer = nullptr;

// A window once drawn: a picture of it holds more than the one colour of a
// window just mapped (the toolkit then takes its clicks and keys). One
// look: a run's steps look again on their next turn.
bool IsDrawn(const std::string& inWindow)
{
    const std::string shot = (fs::temp_directory_path() / ("drawn-" + std::to_string(::getpid()) + ".png")).string();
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
    std::error_code ec;
    fs::remove(shot, ec);
    return colours;
}

// The language processes of the in-process runs, and one display for the
// whole program.
class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        new V8ZTaskManager;
        initprocesses();
        if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
            return;
        sServer = xvfb::StartForProcess();
    }
    void TearDown() override
    {
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
        delete sServer;
        sServer = nullptr;
    }
};
const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

// Whether the program's display is up: false (the test skips) only when
// Xvfb or xdotool is not installed; installed but not started fails.
bool SampleDisplayIsUp()
{
    if (!xvfb::HasProgram("/usr/bin/Xvfb") || !xvfb::HasProgram("/usr/bin/xdotool"))
        return false;
    if (sServer == nullptr) {
        ADD_FAILURE() << "Xvfb and xdotool are installed but the program's display did not start";
        return false;
    }
    return true;
}

VString Text(const fs::path& inPath) { return VString(inPath.c_str()); }

V8ZDatabase_application* sDatabase = nullptr;

// A copy of the sample project opened in the test process (headless), its
// start-up method run: it stores the shop's records.
class SampleProject : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sRoot = fs::temp_directory_path() / ("sample_window_" + std::to_string(::getpid()));
        fs::create_directories(sRoot / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sRoot / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(Text(sRoot / "bin" / "Sample")));
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sRoot, ec);
    }
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(sRoot / "Shop", ec);
        fs::create_directories(sRoot / "Shop");
        fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", sRoot / "Shop" / "Project",
                 fs::copy_options::recursive);
        // Invoice 1 in its form's arrays, a line of product 9 added and the
        // invoice stored: its lines and totals before and after.
        WriteMethod(
            "TestInvoice",
            "Query records([Invoice];[Invoice]ID;=;1)\nShopInvoiceLoad\n$lines:=Array length(aLineAmount)\n"
            "$before:=vTotal\n$stored:=[Invoice]Total\nvProduct:=Find in array(aProductID;9)\nvQuantity:=2\n"
            "ShopInvoiceAddLine\nShopInvoiceSave\nSave current record([Invoice])\n"
            "Query records([Product];[Product]ID;=;9)\n$price:=[Product]Price\n"
            "Query records([InvoiceLine];[InvoiceLine]InvoiceID;=;1)\n"
            "Text to document(vOut;Value to text($lines)+\"|\"+Value to text($before)+\"|\"+Value to text($stored)+"
            "\"|\"+Value to text($price)+\"|\"+Value to text([Invoice]Total)+\"|\"+"
            "Value to text(Records in selection([InvoiceLine]))+\"|\"+aLineProduct{Array length(aLineProduct)})\n");
        // The newest invoice printed as File > Print invoice prints it: where
        // its PDF goes, and what it should show.
        WriteMethod("TestPrint",
                    "ShopPrintInvoice\nSelect all records([Invoice])\nOrder selection by([Invoice];[Invoice]ID;<)\n"
                    "Load related records([Invoice])\n"
                    "Text to document(vOut;Temporary folder+\"invoice \"+Value to text([Invoice]ID)+\".pdf|\"+"
                    "[Customer]Name+\"|\"+Value to text([Invoice]Total))\n");

        // Invoice 1's first line as its form lists it, and its total.
        WriteMethod("TestFirstLine", "Query records([Invoice];[Invoice]ID;=;1)\nShopInvoiceLoad\n"
                                     "Text to document(vOut;aLineProduct{1}+\"|\"+Value to text(vTotal))\n");
        SetPreferredWindowBackend(EWindowBackendKind::kHeadless);
        VWindowServer::Get().Reset();
        fWindows = std::make_unique<V8ZWindowManager>();
        V8ZWindowManager::SetApplicationManager(fWindows.get());
        VErrorContext::Current().Clear();
        ASSERT_TRUE(SetUpApplicationLanguage());
        SetHostDatabase(nullptr);
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto s = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop/Project/Sample.8ZProject"))));
        auto d = AdoptRef(new VFile(VFilePath(Text(sRoot / "Shop/Data/data.8ZD"))));
        params->SetStructureFileToOpen(s.Get(), false);
        params->SetDataFileToOpen(d.Get(), true);
        sDatabase = TryOpenFile(params.Get(), nullptr, nullptr);
        ASSERT_NE(sDatabase, nullptr);
        // The start-up method stores the shop's records (no display for the
        // language here: it does not open the desktop itself).
        ASSERT_EQ(RunHostStartupMethod(sDatabase), kStartupRun_Done);
    }
    void TearDown() override
    {
        (void)RunUntil([] { return !HasActive8ZTasks(); });
        ReleaseHostLanguageRoot();
        SetHostDatabase(nullptr);
        sDatabase = nullptr;
        V8ZWindowManager::SetApplicationManager(nullptr);
        fWindows.reset();
        VWindowServer::Get().Reset();
        VErrorContext::Current().Clear();
    }

    // Runs the processes and serves the display until inDone holds.
    static bool RunUntil(const std::function<bool()>& inDone, int inMs = 30000)
    {
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (!inDone() && VTaskMgr::GetMilliseconds() < deadline) {
            scanprocess(true, true);
            (void)VWindowServer::Get().ServePlatformEvents();
        }
        return inDone();
    }

    // A method for the test, written into the project before it opens (vOut
    // names the file it writes its answer to), and its run with that answer.
    std::string RunAndRead(const std::string& inName)
    {
        EXPECT_EQ(RunHostProjectMethod(sDatabase, VString(inName.c_str())), kStartupRun_Done);
        return apptest::ReadFile((sRoot / (inName + ".txt")).string());
    }
    static void WriteMethod(const std::string& inName, const std::string& inCode)
    {
        apptest::WriteFile((sRoot / "Shop/Project/Sources/Methods" / (inName + ".8zm")).string(),
                           "vOut:=\"" + (sRoot / (inName + ".txt")).string() + "\"\n" + inCode);
    }

    static fs::path sRoot;
    std::unique_ptr<V8ZWindowManager> fWindows;
};
fs::path SampleProject::sRoot;

}   // namespace

// A copy of the built sample bundle at inBundle, with no data file and not
// in use, and an empty home folder for its run.
static void FreshBundle(const std::string& inBundle, const std::string& inHome)
{
    fs::copy(OVAK_SAMPLE_BUNDLE, inBundle, fs::copy_options::recursive);
    fs::remove_all(inBundle + "/Database/Data");
    fs::remove(inBundle + "/Database/inuse.txt");
    fs::create_directories(inHome);
}

// The built bundle, run with a display and the arguments that
// `scripts/run-sample.sh --window` gives it: it prints its report, opens the
// customers list on the display, and an interrupt quits it cleanly.
TEST(SampleBundleWindow, OpensTheCustomersListOnTheDisplayAndQuitsWhenInterrupted)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample", home = temp.Path() + "/home";
    FreshBundle(bundle, home);
    // The customers list and the menu bar's strip along the top of the screen.
    const auto visible = [](const char* inName) {
        return !xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", inName}).empty();
    };
    bool seen = false;
    auto nextLook = std::chrono::steady_clock::now();
    const auto shown = [&] {
        if (!seen && std::chrono::steady_clock::now() >= nextLook) {
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            seen = visible("^Customers$") && visible("^Menu bar$");
        }
        return seen;
    };
    const auto r = apptest::Run(bundle + "/bin/Sample", {"--create-data"}, home, 240000, -1, shown);
    EXPECT_TRUE(seen) << "no Customers window and menu bar on the display\n" << r.fOut << r.fErr;
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: done"), std::string::npos) << "the report is printed too";
    EXPECT_FALSE(apptest::Exists(bundle + "/Database/inuse.txt"));
}

// With the customers list open, File > Quit and its shortcut Ctrl+Q quit
// the application with status 0, as they do with no form open.
TEST(SampleBundleWindow, QuitFromTheMenuOrItsShortcutEndsTheRunWhileTheListIsOpen)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const bool shortcut : {false, true}) {
        SCOPED_TRACE(shortcut ? "Ctrl+Q" : "File > Quit");
        apptest::TempDir temp;
        const std::string bundle = temp.Path() + "/Sample", home = temp.Path() + "/home";
        FreshBundle(bundle, home);
        const auto window = [](const char* inName) {
            const std::string found = xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", inName});
            return found.substr(0, found.find('\n'));
        };
        bool asked = false;
        auto nextLook = std::chrono::steady_clock::now();
        // Never interrupts: the run must end by the quit it is asked for.
        const auto play = [&] {
            if (asked || std::chrono::steady_clock::now() < nextLook)
                return false;
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            const std::string list = window("^Customers$"), bar = window("^Menu bar$");
            if (list.empty() || bar.empty())
                return false;
            if (shortcut) {
                (void)xvfb::Run({"xdotool", "mousemove", "--window", list, "200", "150", "click", "1"});
                (void)xvfb::Run({"xdotool", "key", "--window", list, "ctrl+q"});
            } else {
                // The bar's File title, then the menu's last item.
                (void)xvfb::Run({"xdotool", "mousemove", "--window", bar, "18", "11", "click", "1"});
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                (void)xvfb::Run({"xdotool", "key", "Up", "Return"});
            }
            asked = true;
            return false;
        };
        const auto r = apptest::Run(bundle + "/bin/Sample", {"--create-data"}, home, 120000, -1, play);
        EXPECT_TRUE(asked) << "no Customers window and menu bar on the display\n" << r.fOut << r.fErr;
        EXPECT_FALSE(r.fTimedOut) << "the quit was not taken";
        EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
        EXPECT_FALSE(apptest::Exists(bundle + "/Database/inuse.txt"));
    }
}

// The share of a window's pixels, as the display shows them, that are
// not black (-1 when the window cannot be read).
double LitShare(const std::string& inWindow, const std::string& inFile)
{
    int status = 0;
    (void)xvfb::Run({"import", "-window", inWindow, "png:" + inFile}, &status);
    if (status != 0)
        return -1;
    cairo_surface_t* image = cairo_image_surface_create_from_png(inFile.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return -1;
    }
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    long lit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF) > 0x101010)
                ++lit;
    cairo_surface_destroy(image);
    return width * height > 0 ? double(lit) / (width * height) : -1;
}

// A double click on a row swaps the customer form into the list's window,
// and Escape swaps the list back: the window shows each form at once, not
// a black rectangle of its new size.
TEST(SampleBundleWindow, AFormSwappedIntoItsWindowIsDrawnAtOnce)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample", home = temp.Path() + "/home";
    FreshBundle(bundle, home);
    const std::string shot = temp.Path() + "/window.png";
    std::vector<double> lit;   // the list, the customer, the list again
    int step = 0;
    auto next = std::chrono::steady_clock::now();
    const auto firstDrawing = next + std::chrono::seconds(30) * testsupport::kDeadlineScale;
    const auto play = [&] {
        if (step > 3 || std::chrono::steady_clock::now() < next)
            return false;
        const std::string found = xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "^Customers$"});
        const std::string list = found.substr(0, found.find('\n'));
        if (list.empty())
            return false;
        const double share = LitShare(list, shot);
        // The list's first drawing is the start-up's, not a swap: it is
        // waited for. Each swap after it is looked at a moment later (a
        // sanitized product's moment is longer).
        if (step == 0 && share <= 0.9 && std::chrono::steady_clock::now() < firstDrawing)
            return false;
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500) * testsupport::kDeadlineScale;
        lit.push_back(share);
        if (step == 0)
            (void)xvfb::Run({"xdotool", "mousemove", "--window", list, "200", "50", "click", "--repeat", "2", "--delay",
                             "80", "1"});
        else if (step == 1)
            (void)xvfb::Run({"xdotool", "key", "--window", list, "Escape"});
        else if (step == 2)
            (void)xvfb::Run({"xdotool", "key", "--window", list, "ctrl+q"});
        ++step;
        return false;
    };
    const auto r = apptest::Run(bundle + "/bin/Sample", {"--create-data"}, home, 120000, -1, play);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    ASSERT_GE(lit.size(), 3u) << r.fOut << r.fErr;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(lit[i], 0.9) << (i == 1 ? "the customer form" : "the customers list") << " is not drawn";
}

// Started with the user parameter "screenshot:<file>", the customers list
// writes a picture of itself, drawn by the product's own screenshot command,
// and the application quits: the README's picture is made so. The picture
// is the list's size and shows its rows, the first customer's name first.
TEST(SampleBundleWindow, TheCustomersListWritesItsOwnScreenshot)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample", home = temp.Path() + "/home",
                      shot = temp.Path() + "/customers.png";
    FreshBundle(bundle, home);
    const auto r =
        apptest::Run(bundle + "/bin/Sample", {"--create-data", "--user-param", "screenshot:" + shot}, home, 240000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    ASSERT_TRUE(apptest::Exists(shot)) << r.fOut << r.fErr;
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    EXPECT_GE(width, 590);
    EXPECT_GE(height, 400);
    // The first rows' name column: text pixels, darker than any background.
    size_t dark = 0;
    for (int y = 26; y < std::min(height, 90); ++y) {
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        for (int x = 56; x < std::min(width, 226); ++x) {
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
            dark += ((pixel >> 16) & 0xFF) < 96 && ((pixel >> 8) & 0xFF) < 96 && (pixel & 0xFF) < 96;
        }
    }
    EXPECT_GT(dark, 50u) << "no row text in " << shot;
    // Quitting from the list ends the start-up method that waits under it:
    // that is no error of the method.
    EXPECT_EQ((r.fOut + r.fErr).find("Error "), std::string::npos) << r.fOut << r.fErr;

    // The first customer's name read back from the picture: the name drawn
    // by the product's own text drawing, in the list's font, matches the
    // first row's name cell, and better than the second customer's name.
    const double first = BestMatch(image, "Leroy 1", VRect{56, 24, 170, 20});
    const double other = BestMatch(image, "Dubois 2", VRect{56, 24, 170, 20});
    EXPECT_GT(first, 0.95) << "the first row does not show Leroy 1";
    EXPECT_LT(other, 0.8) << "the first row reads as well as Dubois 2";
    EXPECT_GT(BestMatch(image, "Dubois 2", VRect{56, 44, 170, 20}), 0.95) << "the second row does not show Dubois 2";
    cairo_surface_destroy(image);
}

// The invoice form's methods over the shop's data: invoice 1's lines load
// into the list box's arrays with a total equal to the stored one, a line
// of the product chosen in the drop-down adds its amount, and validating
// stores the lines and the new total.
TEST_F(SampleProject, TheInvoiceFormsLinesAddUpAndAreStored)
{
    const std::string answer = RunAndRead("TestInvoice");
    std::vector<std::string> parts;
    std::stringstream in(answer);
    for (std::string part; std::getline(in, part, '|');)
        parts.push_back(part);
    ASSERT_EQ(parts.size(), 7u) << answer;
    const int lines = std::stoi(parts[0]);
    const double before = std::stod(parts[1]), stored = std::stod(parts[2]), price = std::stod(parts[3]);
    EXPECT_GE(lines, 1);
    EXPECT_NEAR(before, stored, 0.005) << "the lines add up to the invoice's total";
    EXPECT_NEAR(std::stod(parts[4]), before + 2 * price, 0.005);
    EXPECT_EQ(std::stoi(parts[5]), lines + 1);
    EXPECT_EQ(parts[6], "Product 9");
}

// File > Print invoice prints the newest invoice with its print form into a
// PDF file: its customer, its lines and its total are on the page.
TEST_F(SampleProject, PrintInvoicePrintsTheNewestInvoiceIntoAPDF)
{
    const std::string answer = RunAndRead("TestPrint");
    const size_t bar = answer.find('|'), bar2 = answer.rfind('|');
    ASSERT_TRUE(bar != std::string::npos && bar2 > bar) << answer;
    const std::string pdf = answer.substr(0, bar), customer = answer.substr(bar + 1, bar2 - bar - 1),
                      total = answer.substr(bar2 + 1);
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    int status = -1;
    const std::string text = xvfb::Run({"pdftotext", "-layout", pdf, "-"}, &status);
    ASSERT_EQ(status, 0) << "pdftotext could not read " << pdf;
    EXPECT_NE(text.find("Invoice"), std::string::npos) << text;
    EXPECT_NE(text.find(customer), std::string::npos) << text;
    EXPECT_NE(text.find(" x Product "), std::string::npos) << "no line printed\n" << text;
    EXPECT_NE(text.find(total), std::string::npos) << text;
}

// Started with the user parameter "invoice-screenshot:<file>", the sample
// shows invoice 1 in its input form on the display, and the form writes a
// picture of itself: the form's size, its list box's first row showing the
// invoice's first line, and its total.
TEST_F(SampleProject, TheInvoiceFormShowsItsLinesOnTheDisplay)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::string answer = RunAndRead("TestFirstLine");
    const size_t bar = answer.find('|');
    ASSERT_NE(bar, std::string::npos) << answer;
    const std::string product = answer.substr(0, bar), total = answer.substr(bar + 1);
    apptest::TempDir temp;
    const std::string bundle = temp.Path() + "/Sample", home = temp.Path() + "/home",
                      shot = temp.Path() + "/invoice.png";
    FreshBundle(bundle, home);
    const auto r = apptest::Run(bundle + "/bin/Sample", {"--create-data", "--user-param", "invoice-screenshot:" + shot},
                                home, 240000);
    EXPECT_FALSE(r.fTimedOut);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_EQ((r.fOut + r.fErr).find("Error "), std::string::npos) << r.fOut << r.fErr;
    ASSERT_TRUE(apptest::Exists(shot)) << r.fOut << r.fErr;
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_GE(cairo_image_surface_get_width(image), 560);
    EXPECT_GE(cairo_image_surface_get_height(image), 420);
    // The list box's first row, below its header, and the total's entry (in
    // bold).
    EXPECT_GT(BestMatch(image, product.c_str(), VRect{10, 62, 250, 22}), 0.95) << "no " << product << " in " << shot;
    EXPECT_GT(BestMatch(image, total.c_str(), VRect{400, 340, 130, 24}, kFontFaceBold), 0.95)
        << "no total " << total << " in " << shot;
    cairo_surface_destroy(image);
}

// The standard dialogs, called from the desktop method of a copy of the
// sample's project run by the development application on the display:
// each opens a window of its own and waits for the user, who answers it
// through that window (Return, a click on a button, Escape, typing); the
// method reads OK and the typed text back. The answers differ from step to
// step, so a dialog that did not wait would log another answer.
TEST(SampleProjectDialogs, TheStandardDialogsWaitForTheUsersAnswerOnTheDisplay)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Shop/Project", fs::copy_options::recursive);
    fs::create_directories(root / "home");
    apptest::WriteFile(
        (root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
        "Show alert(\"Done\")\nShopLog(\"dialog: alert answered\")\n"
        "Ask confirmation(\"Sure?\")\nShopLog(\"dialog: confirm \"+Value to text(OK))\n"
        "Ask confirmation(\"Again?\")\nShopLog(\"dialog: confirm \"+Value to text(OK))\n"
        "$t:=Ask text(\"Name\";\"Bob\")\nShopLog(\"dialog: request \"+Value to text(OK)+\" [\"+$t+\"]\")\n"
        "$t:=Ask text(\"Name\";\"Bob\")\nShopLog(\"dialog: request \"+Value to text(OK)+\" [\"+$t+\"]\")\n"
        "Quit application\n");

    // The dialog laid out for a one-line message: its OK button at the
    // right of the row under the message, Cancel to its left; a request's
    // row is under its entry.
    struct Step {
        const char* fName;
        std::function<void(const std::string& inWindow)> fAnswer;
    };
    const auto key = [](const char* inKey) {
        return [inKey](const std::string&) { xvfb::Run({"xdotool", "key", inKey}); };
    };
    const auto click = [](int inX, int inY) {
        return [inX, inY](const std::string& inWindow) {
            xvfb::Run({"xdotool", "mousemove", "--window", inWindow, "--sync", std::to_string(inX), std::to_string(inY),
                       "click", "1"});
        };
    };
    const std::vector<Step> steps = {
        {"alert: Return", key("Return")},
        {"confirm: click OK", click(339, 55)},
        {"confirm: Escape", key("Escape")},
        {"request: type, Return",
         [](const std::string&) {
             xvfb::Run({"xdotool", "key", "ctrl+a"});
             xvfb::Run({"xdotool", "type", "--delay", "20", "Ann"});
             xvfb::Run({"xdotool", "key", "Return"});
         }},
        {"request: click Cancel", click(239, 87)},
    };
    // Each new window of the dialogs' width on the display is the next
    // dialog: it is given a moment to draw, focused, and answered. The
    // display is looked at every 200 ms.
    size_t next = 0;
    std::vector<std::string> seen, answered;
    auto nextLook = std::chrono::steady_clock::now();
    const auto drive = [&] {
        if (next >= steps.size() || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", ""}));
        std::vector<std::string> dialogs;
        for (std::string window; std::getline(found, window);)
            if (!window.empty() &&
                xvfb::Run({"xdotool", "getwindowgeometry", window}).find("Geometry: 400x") != std::string::npos)
                dialogs.push_back(window);
        const auto fresh = std::find_if(dialogs.begin(), dialogs.end(), [&](const std::string& inWindow) {
            return std::find(seen.begin(), seen.end(), inWindow) == seen.end();
        });
        if (fresh == dialogs.end())
            return false;
        const std::string top = *fresh;
        if (!IsDrawn(top))
            return false;
        seen.insert(seen.end(), dialogs.begin(), dialogs.end());
        xvfb::Run({"xdotool", "windowfocus", "--sync", top});
        steps[next].fAnswer(top);
        answered.push_back(steps[next].fName);
        ++next;
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                     (root / "home").string(), 240000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << "answered: " << answered.size() << "\n" << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: dialog: "),
              "shop: dialog: alert answered\nshop: dialog: confirm 1\nshop: dialog: confirm 0\n"
              "shop: dialog: request 1 [Ann]\nshop: dialog: request 0 []\n")
        << r.fErr;
    EXPECT_EQ(answered.size(), steps.size());
}

// The tracing command in the desktop method of a copy of the sample's
// project, run by the development application on the display: the
// process stops, its debugger window appears on the display with the
// method's name in its title, a click on its Run button runs the method
// on to its end, and the application quits as the method asks.
TEST(SampleProjectDebugger, TheTraceCommandStopsInTheDebuggerWindowUntilRunIsClicked)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Shop/Project", fs::copy_options::recursive);
    fs::create_directories(root / "home");
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
                       "$a:=1\nStart tracing\n$a:=$a+1\nShopLog(\"traced: \"+Value to text($a))\nQuit application\n");
    // The debugger window, once on the display: its Run button is the
    // first of the row at the window's top left.
    std::string debugger;
    bool clicked = false;
    auto nextLook = std::chrono::steady_clock::now();
    const auto drive = [&] {
        if (clicked || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
        if (!std::getline(found, debugger) || debugger.empty() || !IsDrawn(debugger))
            return false;
        xvfb::Run({"xdotool", "windowfocus", "--sync", debugger});
        xvfb::Run({"xdotool", "mousemove", "--window", debugger, "--sync", "61", "28", "click", "1"});
        clicked = true;
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                     (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_TRUE(clicked) << "no debugger window on the display";
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: traced: "), "shop: traced: 2\n") << r.fOut << r.fErr;
}

namespace {

// The sample's project copied with a desktop method that fails on its
// second line.
std::string ProjectWithFailingDesktop(const fs::path& inRoot)
{
    fs::create_directories(inRoot / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", inRoot / "Shop/Project",
             fs::copy_options::recursive);
    fs::create_directories(inRoot / "home");
    apptest::WriteFile((inRoot / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
                       "$a:=1\nFrobnicate($a)\nShopLog(\"after \"+Value to text($a))\nQuit application\n");
    return (inRoot / "Shop/Project/Sample.8ZProject").string();
}

// The id of the visible window of that exact title, or empty.
std::string VisibleWindow(const std::string& inTitle)
{
    std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "^" + inTitle + "$"}));
    std::string window;
    std::getline(found, window);
    return window;
}

void ClickIn(const std::string& inWindow, int inX, int inY)
{
    xvfb::Run({"xdotool", "windowfocus", "--sync", inWindow});
    xvfb::Run({"xdotool", "mousemove", "--window", inWindow, "--sync", std::to_string(inX), std::to_string(inY),
               "click", "1"});
}

// Where the error dialog's buttons stand for the sample's error: a row under
// its message (three lines once wrapped at the window's width) and its two
// lines of place, Abort first, then Trace, Edit and Continue.
constexpr int kErrorButtonsY = 157;
constexpr int kAbortX = 61, kTraceX = 161, kContinueX = 361;

}   // namespace

// A method that fails on the display shows the runtime error dialog: its
// picture shows the error's words and the row of buttons, and Abort ends
// the method there (the line after never runs).
TEST(SampleProjectErrors, TheErrorDialogShowsTheErrorAndAbortEndsTheMethod)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithFailingDesktop(root), shot = (root / "error.png").string();
    bool clicked = false;
    std::string dialog;
    auto nextLook = std::chrono::steady_clock::now();
    auto quitAt = std::chrono::steady_clock::time_point::max();
    const auto drive = [&] {
        if (clicked)
            return std::chrono::steady_clock::now() >= quitAt;
        if (std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        dialog = VisibleWindow("Error");
        if (dialog.empty() || !IsDrawn(dialog))
            return false;
        xvfb::Run({"import", "-window", dialog, "png24:" + shot});
        ClickIn(dialog, kAbortX, kErrorButtonsY);
        clicked = true;
        // The method ended; the application is then interrupted.
        quitAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    ASSERT_TRUE(clicked) << "no error dialog on the display" << r.fOut << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: after"), "") << r.fOut << r.fErr;
    // The error went to the dialog, not to standard error.
    EXPECT_EQ(r.fErr.find("Frobnicate"), std::string::npos) << r.fErr;

    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << shot;
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    EXPECT_GE(width, 600);
    ASSERT_GE(height, kErrorButtonsY + 12);
    // Dark text pixels in a band of the picture.
    const auto dark = [&](int inTop, int inBottom, int inLeft, int inRight) {
        size_t count = 0;
        for (int y = inTop; y < std::min(height, inBottom); ++y) {
            const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
            for (int x = inLeft; x < std::min(width, inRight); ++x) {
                const uint32_t pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
                count += ((pixel >> 16) & 0xFF) < 96 && ((pixel >> 8) & 0xFF) < 96 && (pixel & 0xFF) < 96;
            }
        }
        return count;
    };
    EXPECT_GT(dark(16, 38, 16, 600), 50u) << "no error text in " << shot;
    // The location line names the method.
    EXPECT_GT(dark(111, 133, 16, 300), 20u) << "no location in " << shot;
    // Abort's and Continue's titles in their buttons.
    EXPECT_GT(dark(kErrorButtonsY - 8, kErrorButtonsY + 8, kAbortX - 30, kAbortX + 30), 10u) << shot;
    EXPECT_GT(dark(kErrorButtonsY - 8, kErrorButtonsY + 8, kContinueX - 35, kContinueX + 35), 10u) << shot;
    cairo_surface_destroy(image);
}

// Trace on the error dialog stops the method in the debugger at the
// failing line: Run there runs that line again, which shows the dialog a
// second time, and Continue goes on with the next line to the end.
TEST(SampleProjectErrors, TraceStopsInTheDebuggerAtTheFailingLine)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithFailingDesktop(root);
    int step = 0;   // 0: Trace, 1: Run in the debugger, 2: Continue, 3: done
    auto nextLook = std::chrono::steady_clock::now();
    const auto drive = [&] {
        if (step == 3 || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        if (step == 1) {
            std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
            std::string debugger;
            if (!std::getline(found, debugger) || debugger.empty() || !IsDrawn(debugger))
                return false;
            ClickIn(debugger, 61, 28);
            step = 2;
            return false;
        }
        const std::string dialog = VisibleWindow("Error");
        if (dialog.empty() || !IsDrawn(dialog))
            return false;
        ClickIn(dialog, step == 0 ? kTraceX : kContinueX, kErrorButtonsY);
        step = step == 0 ? 1 : 3;
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_EQ(step, 3) << "the dialog, the debugger and the dialog again" << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: after"), "shop: after 1\n") << r.fOut << r.fErr;
}

namespace {

// The sample's project copied with a start-up method that stops in the
// debugger on its fifth line, the next one calling a project method of
// two lines.
std::string ProjectWithTracedStartup(const fs::path& inRoot)
{
    fs::create_directories(inRoot / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", inRoot / "Shop/Project",
             fs::copy_options::recursive);
    fs::create_directories(inRoot / "home");
    apptest::WriteFile((inRoot / "Shop/Project/Sources/Methods/Twice.8zm").string(),
                       "$0:=$1*2\nShopLog(\"twice \"+Value to text($0))\n");
    apptest::WriteFile((inRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm").string(),
                       "$a:=1\nShopLog(\"one\")\n$a:=$a+1\nShopLog(\"reached \"+Value to text($a))\nStart tracing\n"
                       "$a:=Twice($a)\nShopLog(\"after \"+Value to text($a))\n$a:=$a+1\n"
                       "ShopLog(\"end \"+Value to text($a))\nQuit application\n");
    return (inRoot / "Shop/Project/Sample.8ZProject").string();
}

// A picture of a window of the display, read back; null when it cannot be
// taken.
struct WindowShot {
    cairo_surface_t* fImage = nullptr;
    explicit WindowShot(const std::string& inWindow, const std::string& inFile)
    {
        xvfb::Run({"import", "-window", inWindow, "png24:" + inFile});
        fImage = cairo_image_surface_create_from_png(inFile.c_str());
        if (cairo_surface_status(fImage) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(fImage);
            fImage = nullptr;
        }
    }
    ~WindowShot()
    {
        if (fImage != nullptr)
            cairo_surface_destroy(fImage);
    }
    WindowShot(const WindowShot&) = delete;
    WindowShot& operator=(const WindowShot&) = delete;
    // The pixels of text in a rectangle: darker than the rows' backgrounds.
    size_t Ink(int inLeft, int inTop, int inRight, int inBottom) const
    {
        if (fImage == nullptr)
            return 0;
        const int width = cairo_image_surface_get_width(fImage), height = cairo_image_surface_get_height(fImage);
        size_t count = 0;
        for (int y = std::max(0, inTop); y < std::min(height, inBottom); ++y) {
            const unsigned char* row =
                cairo_image_surface_get_data(fImage) + y * cairo_image_surface_get_stride(fImage);
            for (int x = std::max(0, inLeft); x < std::min(width, inRight); ++x) {
                const uint32_t pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
                count += ((pixel >> 16) & 0xFF) < 200 && ((pixel >> 8) & 0xFF) < 200 && (pixel & 0xFF) < 200;
            }
        }
        return count;
    }
    // The pixels of a rectangle drawn in any colour but the light grounds
    // (white, the margin's grey, the pointer line's band).
    size_t Drawn(int inLeft, int inTop, int inRight, int inBottom) const
    {
        return Count(inLeft, inTop, inRight, inBottom,
                     [](int r, int g, int b) { return r + g + b < 600 && !(r == 220 && g == 245 && b == 220); });
    }
    // The pixels of a break point's red mark.
    size_t Red(int inLeft, int inTop, int inRight, int inBottom) const
    {
        return Count(inLeft, inTop, inRight, inBottom, [](int r, int g, int b) { return r > 180 && g < 90 && b < 90; });
    }

private:
    template <class Takes>
    size_t Count(int inLeft, int inTop, int inRight, int inBottom, Takes&& inTakes) const
    {
        if (fImage == nullptr)
            return 0;
        const int width = cairo_image_surface_get_width(fImage), height = cairo_image_surface_get_height(fImage);
        size_t count = 0;
        for (int y = std::max(0, inTop); y < std::min(height, inBottom); ++y) {
            const unsigned char* row =
                cairo_image_surface_get_data(fImage) + y * cairo_image_surface_get_stride(fImage);
            for (int x = std::max(0, inLeft); x < std::min(width, inRight); ++x) {
                const uint32_t pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
                count += inTakes(int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)) ? 1 : 0;
            }
        }
        return count;
    }
};

// Where the debugger window shows its parts: the row of buttons at its
// top, the code view's lines (each 16 pixels high, after the margin with
// the break point's mark, the execution pointer's mark and the line's
// number) and the call chain's rows under it.
constexpr int kDebuggerButtonsY = 28;
constexpr int kRunX = 61, kDebuggerAbortX = 161, kDebuggerStepOverX = 265, kStepIntoX = 370;
constexpr int kListButtonsY = 96, kBreakListX = 262;
constexpr int kCodeTop = 184, kCodeRowHeight = 16, kCodeTextLeft = 66, kCodeRight = 600;
// The margin's column of the pointer's and the break point's marks.
constexpr int kMarkLeft = 17, kMarkRight = 29;
constexpr int kChainTop = 324;

// The bytes of a window's picture, to tell by them that a step's effect
// shows; empty when no picture was taken.
std::string PictureBytes(const WindowShot& inShot)
{
    if (inShot.fImage == nullptr)
        return std::string();
    cairo_surface_flush(inShot.fImage);
    return std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(inShot.fImage)),
                       size_t(cairo_image_surface_get_stride(inShot.fImage)) *
                           size_t(cairo_image_surface_get_height(inShot.fImage)));
}

// Whether a window's picture holds more than one colour: a window mapped
// but not drawn yet shows one colour throughout (black under Xvfb), and on
// a loaded machine it may stay so for several looks in a row.
bool HasDrawing(const std::string& inBytes)
{
    constexpr size_t kPixel = 4;
    for (size_t at = kPixel; at + kPixel <= inBytes.size(); at += kPixel)
        if (std::memcmp(inBytes.data() + at, inBytes.data(), 3) != 0)
            return true;
    return false;
}

// Tells when a step's effect shows in a window, so that the next step acts
// then: its picture is drawn, no longer the one before the step, and the
// same in two looks in a row (drawn in full). A step that changes nothing
// on screen is taken as shown after a while, once the window is drawn. A
// step whose effect has a sign of its own (the debugger's pointer on a
// given line) awaits that sign: the window may change before the step acts
// (the pressed button, the row that a click selects) and stand still long
// enough on a loaded machine to pass for its effect.
struct StepEffect {
    using Sign = std::function<bool(const WindowShot&)>;
    std::string fBefore, fLastLook;
    Sign fSign;
    std::chrono::steady_clock::time_point fGiveUp = std::chrono::steady_clock::time_point::max();
    // A step is taken now; inBefore: the window's picture before it (none:
    // a window just found, its first drawing awaited).
    void Taken(const WindowShot* inBefore, int inMilliseconds = 1500)
    {
        fBefore = inBefore != nullptr ? PictureBytes(*inBefore) : std::string();
        fLastLook.clear();
        fSign = nullptr;
        fGiveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(inMilliseconds) * testsupport::kDeadlineScale;
    }
    // A step is taken now whose effect shows inSign; the wait gives up only
    // after a long while (the sign then missing, the test reads it so).
    void Awaits(const WindowShot& inBefore, Sign inSign, int inMilliseconds = 30000)
    {
        Taken(&inBefore, inMilliseconds);
        fSign = std::move(inSign);
    }
    bool Shows(const std::string& inWindow, const std::string& inShot)
    {
        const WindowShot look(inWindow, inShot);
        const std::string now = PictureBytes(look);
        const bool steady = now != fBefore && now == fLastLook && (!fSign || fSign(look));
        fLastLook = now;
        // A window not drawn yet shows no effect, however long it takes.
        return HasDrawing(now) && (steady || std::chrono::steady_clock::now() >= fGiveUp);
    }
};

size_t CodeRowText(const WindowShot& inShot, int inRow)
{
    const int top = kCodeTop + inRow * kCodeRowHeight;
    return inShot.Drawn(kCodeTextLeft, top, kCodeRight, top + kCodeRowHeight);
}

size_t CodeRowPointer(const WindowShot& inShot, int inRow)
{
    const int top = kCodeTop + inRow * kCodeRowHeight;
    return inShot.Ink(kMarkLeft, top, kMarkRight, top + kCodeRowHeight);
}

size_t ChainRowText(const WindowShot& inShot, int inRow)
{
    const int top = kChainTop + inRow * 18;
    return inShot.Ink(35, top, 400, top + 18);
}

// A button of the window clicked, the pointer first moved off it (a press
// where the pointer already rests is not seen as a click on the button).
void ClickButton(const std::string& inWindow, int inX, int inY)
{
    xvfb::Run(
        {"xdotool", "mousemove", "--window", inWindow, "--sync", std::to_string(inX + 30), std::to_string(inY + 90)});
    ClickIn(inWindow, inX, inY);
}

// The pop-up menu the application shows, empty when none is open: a
// visible window named after the program (a menu has no title of its own)
// taller than the toolkit's hidden helper windows and than a value tip.
std::string OpenMenu()
{
    std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "^8z$"}));
    for (std::string window; std::getline(found, window);) {
        std::istringstream geometry(xvfb::Run({"xdotool", "getwindowgeometry", "--shell", window}));
        for (std::string line; std::getline(geometry, line);)
            if (line.rfind("HEIGHT=", 0) == 0 && std::atoi(line.c_str() + 7) >= 100)
                return window;
    }
    return std::string();
}

// Chooses an item of the menu of the debugger's code row at inY: the menu
// opens under the pointer (a click on the row with the third button), the
// item inDown pixels below the pointer is clicked once the menu's window is
// up and the screen drawn in full, and the menu is awaited closed (the
// choice made). False when the menu did not open: nothing was chosen. On a
// loaded machine the line's selection, drawn at the press, may show well
// before the menu: a click that came then would land in the window under
// the menu (another line, or the call chain).
bool ChooseInRowMenu(const std::string& inWindow, int inY, int inDown, const std::string& inShot)
{
    const auto noMenu = [] { return OpenMenu().empty(); };
    // A menu that opened after an earlier wait for it gave up is closed
    // first: it would take the next press for a click outside it.
    if (!noMenu()) {
        xvfb::Run({"xdotool", "key", "Escape"});
        (void)testsupport::WaitUntil(noMenu, std::chrono::seconds(10));
    }
    StepEffect drawn;
    {
        const WindowShot before("root", inShot);
        drawn.Taken(&before, 3000);
    }
    xvfb::Run({"xdotool", "mousemove", "--window", inWindow, "--sync", "200", std::to_string(inY), "click", "3"});
    if (!testsupport::WaitUntil([&] { return !noMenu() && drawn.Shows("root", inShot); }, std::chrono::seconds(10),
                                std::chrono::milliseconds(100)))
        return false;
    xvfb::Run(
        {"xdotool", "mousemove", "--window", inWindow, "--sync", "260", std::to_string(inY + inDown), "click", "1"});
    (void)testsupport::WaitUntil(noMenu, std::chrono::seconds(10));
    return true;
}

// Toggles the break point of the debugger's code row at inY from the
// row's menu (Toggle Break Point is its sixth item); false when the menu
// did not open.
bool ToggleBreakPoint(const std::string& inWindow, int inY, const std::string& inShot)
{
    return ChooseInRowMenu(inWindow, inY, 118, inShot);
}

}   // namespace

// The start-up method stopped by the tracing command, its name shown: Step
// Into clicked in the debugger window shows the called method's two lines,
// its pointer on
// the first, and the call chain of both frames; Return steps on in the
// callee (the pointer follows) and out of it, back into the start-up
// method, whose lines show again; Run clicked runs it to its end and the
// application quits.
TEST(SampleProjectDebugger, StepIntoShowsTheCalleesLinesAndSteppingGoesOnThere)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithTracedStartup(root);
    const std::string shot = (root / "debugger.png").string();
    // What the window showed at each step, read from its pictures: the
    // text of the code view's first rows, the call chain's second row and
    // the pointer's mark on the callee's two lines.
    std::vector<size_t> callerRows, calleeRows, backRows;
    size_t callerChain = 0, calleeChain = 0, callerName = 0;
    size_t pointerFirst = 0, pointerSecondBefore = 0, pointerSecond = 0;
    int step = 0, outSteps = 0;
    std::string window;
    auto nextLook = std::chrono::steady_clock::now();
    auto wait = [&](int inMs) { nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMs); };
    auto rows = [](const WindowShot& inShot, std::vector<size_t>& outRows) {
        for (int row = 0; row < 5; ++row)
            outRows.push_back(CodeRowText(inShot, row));
    };
    StepEffect effect;   // each step acts once the last one's effect shows
    const auto drive = [&] {
        if (step == 5 || std::chrono::steady_clock::now() < nextLook)
            return false;
        wait(200);
        if (window.empty()) {
            std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
            if (!std::getline(found, window) || window.empty())
                return false;
            effect.Taken(nullptr, 800);   // its first drawing
            return false;
        }
        if (!effect.Shows(window, shot))
            return false;
        switch (step++) {
            case 0: {
                const WindowShot caller(window, shot);
                rows(caller, callerRows);
                callerChain = ChainRowText(caller, 1);
                callerName = caller.Ink(16, 118, 300, 138);
                effect.Awaits(caller, [](const WindowShot& inNow) { return CodeRowPointer(inNow, 0) > 3; });
                ClickButton(window, kStepIntoX, kDebuggerButtonsY);
                break;
            }
            case 1: {
                const WindowShot callee(window, shot);
                rows(callee, calleeRows);
                calleeChain = ChainRowText(callee, 1);
                pointerFirst = CodeRowPointer(callee, 0);
                pointerSecondBefore = CodeRowPointer(callee, 1);
                effect.Awaits(callee, [](const WindowShot& inNow) { return CodeRowPointer(inNow, 1) > 3; });
                xvfb::Run({"xdotool", "key", "--window", window, "Return"});
                break;
            }
            case 2: {
                const WindowShot shown(window, shot);
                pointerSecond = CodeRowPointer(shown, 1);
                // Over the callee's last line, then out of its end.
                effect.Taken(&shown);
                xvfb::Run({"xdotool", "key", "--window", window, "Return"});
                break;
            }
            case 3: {
                // Out of the callee's end (it stops at its end position
                // first) into the caller's next line; then Run.
                const WindowShot shown(window, shot);
                effect.Taken(&shown);
                if (CodeRowText(shown, 3) == 0 && ++outSteps < 5) {
                    --step;
                    xvfb::Run({"xdotool", "key", "--window", window, "Return"});
                    break;
                }
                rows(shown, backRows);
                ClickButton(window, kRunX, kDebuggerButtonsY);
                ++step;
                break;
            }
            default:
                break;
        }
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    ASSERT_EQ(step, 5) << "the debugger window did not come" << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: "),
              "shop: one\nshop: reached 2\nshop: twice 4\nshop: after 4\nshop: end 5\n")
        << r.fOut << r.fErr;
    ASSERT_EQ(callerRows.size(), 5u);
    ASSERT_EQ(calleeRows.size(), 5u);
    ASSERT_EQ(backRows.size(), 5u);
    for (size_t row = 0; row < 5; ++row) {
        EXPECT_GT(callerRows[row], 20u) << "the start-up method's row " << row;
        EXPECT_GT(backRows[row], 20u) << "the start-up method's row, back from the callee, " << row;
    }
    // The callee's two lines, and nothing under them.
    EXPECT_GT(calleeRows[0], 20u);
    EXPECT_GT(calleeRows[1], 20u);
    EXPECT_EQ(calleeRows[2] + calleeRows[3] + calleeRows[4], 0u) << "the caller's lines still show";
    EXPECT_GT(callerName, 20u) << "the start-up method's name is not shown";
    EXPECT_EQ(callerChain, 0u);
    EXPECT_GT(calleeChain, 20u) << "the call chain does not show the callee's frame";
    // The pointer on the callee's first line, then on its second.
    EXPECT_GT(pointerFirst, 3u);
    EXPECT_EQ(pointerSecondBefore, 0u);
    EXPECT_GT(pointerSecond, 3u) << "the pointer did not follow the step";
}

// Run to Cursor chosen on the second line of a method entered with Step
// Into stops there (the pointer on that line), and Run then finishes the
// start-up method without an error: the tip shown for that line while the
// pointer rested on it (a call the tip cannot evaluate) left no error in
// the stopped process.
TEST(SampleProjectDebugger, RunToCursorInASteppedIntoMethodStopsAtTheCursorsLine)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithTracedStartup(root);
    const std::string shot = (root / "debugger.png").string();
    size_t pointerFirst = 0, pointerFirstAfter = 0, pointerSecond = 0;
    int step = 0, menus = 0;
    std::string window;
    auto nextLook = std::chrono::steady_clock::now();
    auto runDeadline = std::chrono::steady_clock::time_point::max();
    const int secondRowY = kCodeTop + kCodeRowHeight + kCodeRowHeight / 2;
    StepEffect effect;   // each step acts once the last one's effect shows
    const auto drive = [&] {
        if (step == 3 || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        if (window.empty()) {
            std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
            if (!std::getline(found, window) || window.empty())
                return false;
            effect.Taken(nullptr, 800);   // its first drawing
            return false;
        }
        if (!effect.Shows(window, shot))
            return false;
        switch (step++) {
            case 0: {
                const WindowShot shown(window, shot);
                effect.Awaits(shown, [](const WindowShot& inNow) { return CodeRowPointer(inNow, 0) > 3; });
                ClickButton(window, kStepIntoX, kDebuggerButtonsY);
                break;
            }
            case 1: {
                const WindowShot stepped(window, shot);
                pointerFirst = CodeRowPointer(stepped, 0);
                effect.Awaits(stepped, [](const WindowShot& inNow) {
                    return CodeRowPointer(inNow, 0) == 0 && CodeRowPointer(inNow, 1) > 3;
                });
                // Run to Cursor is the menu's fourth item, after a
                // separator; a menu that did not open is asked for again,
                // three times in all.
                if (!ChooseInRowMenu(window, secondRowY, 74, shot) && ++menus < 3)
                    --step;
                runDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(15) * testsupport::kDeadlineScale;
                break;
            }
            case 2: {
                // The clicked line is selected too: the pointer is told by
                // its leaving the first line, awaited (the line's
                // selection shows before the process runs there).
                const WindowShot stopped(window, shot);
                pointerFirstAfter = CodeRowPointer(stopped, 0);
                pointerSecond = CodeRowPointer(stopped, 1);
                if ((pointerFirstAfter > 3 || pointerSecond <= 3) && std::chrono::steady_clock::now() < runDeadline) {
                    --step;
                    break;
                }
                effect.Taken(&stopped);
                ClickButton(window, kRunX, kDebuggerButtonsY);
                break;
            }
            default:
                break;
        }
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    ASSERT_GE(step, 3) << "the debugger window did not come" << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_GT(pointerFirst, 3u) << "Step Into stands on the callee's first line";
    EXPECT_EQ(pointerFirstAfter, 0u) << "the run did not leave the callee's first line";
    EXPECT_GT(pointerSecond, 3u) << "the run did not stop at the cursor's line";
    // The value tip of the line under the pointer, read while the process
    // stood, failed no statement: every line ran.
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: "),
              "shop: one\nshop: reached 2\nshop: twice 4\nshop: after 4\nshop: end 5\n")
        << r.fOut << r.fErr;
}

// A break point toggled from the code view's menu on a line of the
// start-up method that already ran shows its mark, and the debugger
// window's Break Points button lists it (by method and line) in the runtime
// explorer's window, which stays open while the method runs on and quits.
// The break point is kept: the application run again on the same project stops
// there (its reason "Break point"), before the line's statement, and
// Abort ends the method at that line.
TEST(SampleProjectDebugger, ABreakPointSetInTheStartupMethodStopsTheNextRun)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithTracedStartup(root);
    const std::string shot = (root / "debugger.png").string();
    const std::vector<std::string> args{"--project", project, "--create-data"};
    // The first run stops at the tracing command, its pointer on the sixth
    // line: the code view shows the method from its first line, its third
    // row the third line, "$a:=$a+1".
    size_t markBefore = 0, markAfter = 0, breakRow = 0;
    int step = 0, toggles = 0;
    bool toggled = false;
    std::string window, explorer;
    auto nextLook = std::chrono::steady_clock::now();
    auto markDeadline = std::chrono::steady_clock::time_point::max();
    auto explorerDeadline = std::chrono::steady_clock::time_point::max();
    StepEffect effect;   // each step acts once the last one's effect shows
    const auto first = [&] {
        if (step == 4 || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        if (window.empty()) {
            std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
            if (!std::getline(found, window) || window.empty())
                return false;
            effect.Taken(nullptr, 800);   // its first drawing
            return false;
        }
        const int y = kCodeTop + 2 * kCodeRowHeight + kCodeRowHeight / 2;
        if (step == 0) {
            if (!effect.Shows(window, shot))
                return false;
            markBefore = WindowShot(window, shot).Red(kMarkLeft, y - 6, kMarkRight, y + 6);
            ++step;
        } else if (step == 1) {
            // The break point toggled from the row's menu: a menu that did
            // not open is asked for again, three times in all. Once chosen,
            // the toggle is never repeated (a second one would clear it).
            if (!toggled && toggles < 3) {
                toggled = ToggleBreakPoint(window, y, shot);
                ++toggles;
                markDeadline =
                    std::chrono::steady_clock::now() + std::chrono::seconds(15) * testsupport::kDeadlineScale;
                return false;
            }
            // Its mark, awaited: the code view reads the break points again
            // when it is next idle, and draws them after.
            markAfter = WindowShot(window, shot).Red(kMarkLeft, y - 6, kMarkRight, y + 6);
            if (markAfter <= 10 && std::chrono::steady_clock::now() < markDeadline)
                return false;
            // The break list opens from the debugger window, in the
            // runtime explorer's window.
            ClickButton(window, kBreakListX, kListButtonsY);
            explorerDeadline =
                std::chrono::steady_clock::now() + std::chrono::seconds(15) * testsupport::kDeadlineScale;
            ++step;
        } else if (step == 2) {
            // The runtime explorer's window, once drawn with its row.
            const bool late = std::chrono::steady_clock::now() >= explorerDeadline;
            if (explorer.empty()) {
                std::istringstream found(
                    xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Runtime Explorer"}));
                if ((!std::getline(found, explorer) || explorer.empty()) && !late)
                    return false;
            }
            if (!explorer.empty())
                breakRow = WindowShot(explorer, shot).Ink(55, 72, 400, 88);
            if (breakRow <= 150 && !late)
                return false;
            ClickButton(window, kRunX, kDebuggerButtonsY);
            step = 4;
        }
        return false;
    };
    const auto r1 = apptest::Run(OVAK_8Z_EXE, args, (root / "home").string(), 120000, -1, first);
    EXPECT_FALSE(r1.fTimedOut) << r1.fOut << r1.fErr;
    ASSERT_EQ(step, 4) << "the debugger window did not come" << r1.fOut << r1.fErr;
    // The runtime explorer's window, still open, does not keep the
    // application from quitting cleanly.
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    EXPECT_EQ(markBefore, 0u);
    EXPECT_GT(markAfter, 10u) << "the toggled line shows no mark";
    EXPECT_FALSE(explorer.empty()) << "the break list did not open";
    // The break list's row names the method and the line.
    EXPECT_GT(breakRow, 150u) << "the break list shows no row naming the start-up method";
    EXPECT_EQ(apptest::LineStarting(r1.fOut, "shop: end "), "5") << r1.fOut;

    // The second run: the first stop is the break point's.
    size_t reason = 0;
    bool aborted = false;
    window.clear();
    auto quitAt = std::chrono::steady_clock::time_point::max();
    const auto second = [&] {
        if (aborted)
            return std::chrono::steady_clock::now() >= quitAt;
        if (std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
        if (!std::getline(found, window) || window.empty())
            return false;
        // The reason's line, under the method's, once drawn.
        reason = WindowShot(window, shot).Ink(16, 150, 300, 168);
        if (reason <= 20)
            return false;
        ClickButton(window, kDebuggerAbortX, kDebuggerButtonsY);
        aborted = true;
        quitAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        return false;
    };
    const auto r2 = apptest::Run(OVAK_8Z_EXE, args, (root / "home").string(), 120000, -1, second);
    EXPECT_FALSE(r2.fTimedOut) << r2.fOut << r2.fErr;
    ASSERT_TRUE(aborted) << "the second run did not stop" << r2.fOut << r2.fErr;
    EXPECT_GT(reason, 20u);
    // Stopped before the third line: the fourth never ran.
    EXPECT_EQ(apptest::LinesStarting(r2.fOut, "shop: "), "shop: one\n") << r2.fOut << r2.fErr;
}

// The error dialog that comes during a trace session, over the debugger
// window, is drawn as it is outside one: a light ground, the error's words
// and the row of buttons. It comes for a statement stepped after the
// tracing command, and again for the failing line run from the debugger
// that the dialog's Trace opened; Abort ends the method.
TEST(SampleProjectErrors, TheErrorDialogOfATraceSessionIsDrawnOverTheDebugger)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // A click in the debugger window or in the dialog; the last one takes
    // the dialog's picture first.
    struct Click {
        bool fInDialog;
        int fX;
    };
    struct Case {
        const char* fName;
        const char* fMethod;
        std::vector<Click> fClicks;
    };
    const Case cases[] = {
        {"stepped after the tracing command",
         "$a:=1\nStart tracing\nFrobnicate($a)\nShopLog(\"after \"+Value to text($a))\nQuit application\n",
         {{false, kDebuggerStepOverX}, {true, kAbortX}}},
        {"run again from the debugger the dialog's Trace opened",
         "$a:=1\nFrobnicate($a)\nShopLog(\"after \"+Value to text($a))\nQuit application\n",
         {{true, kTraceX}, {false, kRunX}, {true, kAbortX}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        const std::string project = ProjectWithFailingDesktop(root), shot = (root / "error.png").string();
        apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(), c.fMethod);
        size_t step = 0;
        // The window clicked last, until it has left the display (the
        // next click goes to another window, or to the same one shown
        // again).
        std::string left;
        auto nextLook = std::chrono::steady_clock::now();
        auto quitAt = std::chrono::steady_clock::time_point::max();
        StepEffect effect;
        const auto drive = [&] {
            if (step == c.fClicks.size())
                return std::chrono::steady_clock::now() >= quitAt;
            if (std::chrono::steady_clock::now() < nextLook)
                return false;
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            const Click& click = c.fClicks[step];
            std::string window;
            if (click.fInDialog) {
                window = VisibleWindow("Error");
            } else {
                std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
                std::getline(found, window);
            }
            if (!left.empty()) {
                std::istringstream shown(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "."}));
                bool still = false;
                for (std::string id; std::getline(shown, id);)
                    still = still || id == left;
                if (!still)
                    left.clear();
            }
            if (window.empty() || window == left)
                return false;
            // Clicked once drawn in full: the same in two looks in a row.
            if (!effect.Shows(window, shot))
                return false;
            if (++step == c.fClicks.size()) {
                xvfb::Run({"import", "-window", window, "png24:" + shot});
                quitAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            }
            if (click.fInDialog)
                ClickIn(window, click.fX, kErrorButtonsY);
            else
                ClickButton(window, click.fX, kDebuggerButtonsY);
            left = window;
            effect.Taken(nullptr, 800);   // the next window's first drawing
            return false;
        };
        const auto r = apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(),
                                    120000, -1, drive);
        EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
        ASSERT_EQ(step, c.fClicks.size()) << "the windows did not come in turn" << r.fOut << r.fErr;
        EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: after"), "") << r.fOut << r.fErr;

        cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << shot;
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        ASSERT_GE(height, kErrorButtonsY + 12);
        // The pixels of a band that are dark (text) or light (the ground).
        const auto count = [&](int inTop, int inBottom, int inLeft, int inRight, bool inDark) {
            size_t n = 0;
            for (int y = inTop; y < std::min(height, inBottom); ++y) {
                const unsigned char* row =
                    cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
                for (int x = inLeft; x < std::min(width, inRight); ++x) {
                    const uint32_t pixel = *reinterpret_cast<const uint32_t*>(row + x * 4);
                    const uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
                    n += inDark ? (red < 96 && green < 96 && blue < 96) : (red > 200 && green > 200 && blue > 200);
                }
            }
            return n;
        };
        EXPECT_GT(count(0, height, 0, width, false), size_t(width) * size_t(height) / 2) << "not light: " << shot;
        EXPECT_GT(count(16, 38, 16, 600, true), 50u) << "no error text in " << shot;
        EXPECT_GT(count(kErrorButtonsY - 8, kErrorButtonsY + 8, kAbortX - 30, kAbortX + 30, true), 10u) << shot;
        EXPECT_GT(count(kErrorButtonsY - 8, kErrorButtonsY + 8, kContinueX - 35, kContinueX + 35, true), 10u) << shot;
        cairo_surface_destroy(image);
    }
}

namespace {

// The sample's project copied with a desktop that opens invoice 1 in its
// input form; the form's Add button runs an object method that starts
// tracing when the user parameter is "trace", then logs two lines and
// cancels the form (the application then quits).
std::string ProjectWithTracedObjectMethod(const fs::path& inRoot)
{
    fs::create_directories(inRoot / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", inRoot / "Shop/Project",
             fs::copy_options::recursive);
    fs::create_directories(inRoot / "home");
    apptest::WriteFile((inRoot / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
                       "Input form([Invoice];\"Invoice\")\nQuery records([Invoice];[Invoice]ID;=;1)\n"
                       "$window:=Open form window([Invoice];\"Invoice\";8)\nModify current record([Invoice])\n"
                       "Close window($window)\nQuit application\n");
    apptest::WriteFile((inRoot / "Shop/Project/Sources/TableForms/3/Invoice/ObjectMethods/addLine.8zm").string(),
                       "$param:=\"\"\n$ignored:=Get database setting(108;$param)\nIf ($param=\"trace\")\n"
                       "\tStart tracing\nEnd if\nShopLog(\"clicked \"+$param)\nShopLog(\"after\")\nCancel entry\n");
    return (inRoot / "Shop/Project/Sample.8ZProject").string();
}

// The code view's row the pointer stands on: the one row with ink before
// its text; -1 when none has any, or when several have (a code view not
// drawn yet, dark throughout, has ink in every row).
int PointerRow(const WindowShot& inShot)
{
    int found = -1;
    for (int row = 0; row < 7; ++row) {
        if (CodeRowPointer(inShot, row) > 3) {
            if (found >= 0)
                return -1;
            found = row;
        }
    }
    return found;
}

// Where the invoice form's Add button stands in its window.
constexpr int kAddLineX = 475, kAddLineY = 316;

// The steps of a run stopped by the tracing command, each taken once the
// debugger window shows what it needs: the line after the stopped one gets
// a break point from its row's menu (its mark read before, and awaited
// after), Run goes on to the break point's stop (the pointer on that line),
// and Run again to the end.
struct BreakPointSteps {
    std::string fShot, fWindow;
    int fStep = 0, fToggles = 0, fPointerRow = -1;
    bool fToggled = false;
    size_t fMarkBefore = 0, fMarkAfter = 0;
    StepEffect fEffect;
    std::chrono::steady_clock::time_point fNextLook, fGiveUp = std::chrono::steady_clock::time_point::max();
    explicit BreakPointSteps(std::string inShot) : fShot(std::move(inShot)) {}
    bool Done() const { return fStep == 3; }
    // One look at the display, at most every 200 ms.
    void Look()
    {
        const auto now = std::chrono::steady_clock::now();
        if (Done() || now < fNextLook)
            return;
        fNextLook = now + std::chrono::milliseconds(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
        std::string window;
        std::getline(found, window);
        if (fWindow.empty()) {
            if (window.empty())
                return;
            fWindow = window;
            fEffect.Taken(nullptr, 800);   // its first drawing
            return;
        }
        const int y = kCodeTop + (fPointerRow + 1) * kCodeRowHeight + kCodeRowHeight / 2;
        if (fStep == 0) {
            if (!fEffect.Shows(fWindow, fShot))
                return;
            const WindowShot stopped(fWindow, fShot);
            fPointerRow = PointerRow(stopped);
            if (fPointerRow < 0)
                return;
            const int row = kCodeTop + (fPointerRow + 1) * kCodeRowHeight + kCodeRowHeight / 2;
            fMarkBefore = stopped.Red(kMarkLeft, row - 6, kMarkRight, row + 6);
            fStep = 1;
        } else if (fStep == 1) {
            // The break point toggled from the row's menu: a menu that did
            // not open is asked for again, three times in all. Once chosen,
            // the toggle is never repeated (a second one would clear it).
            if (!fToggled && fToggles < 3) {
                fToggled = ToggleBreakPoint(fWindow, y, fShot);
                ++fToggles;
                fGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15) * testsupport::kDeadlineScale;
                return;
            }
            // Its mark, awaited: the code view reads the break points again
            // when it is next idle, and draws them after.
            fMarkAfter = WindowShot(fWindow, fShot).Red(kMarkLeft, y - 6, kMarkRight, y + 6);
            if (fMarkAfter <= 10 && std::chrono::steady_clock::now() < fGiveUp)
                return;
            ClickButton(fWindow, kRunX, kDebuggerButtonsY);
            fGiveUp = now + std::chrono::seconds(15) * testsupport::kDeadlineScale;
            fStep = 2;
        } else {
            // Stopped again, at the break point (the stop may show in
            // another window): its line carries the pointer. Run goes on
            // to the end.
            if (window.empty())
                return;
            fWindow = window;
            if (PointerRow(WindowShot(fWindow, fShot)) != fPointerRow + 1 && now < fGiveUp)
                return;
            ClickButton(fWindow, kRunX, kDebuggerButtonsY);
            fStep = 3;
        }
    }
};

}   // namespace

// A break point toggled from the debugger's code view on a line of a form
// object method (reached by the tracing command in that method) shows its
// mark and stops the method there when Run is clicked; Run again runs the
// method to its end. The break point is kept: run again, without the
// tracing, the button's method stops in the debugger at that line with its
// reason shown, and Abort ends the method there.
TEST(SampleProjectDebugger, ABreakPointSetInAnObjectMethodStopsItInTheNextRun)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithTracedObjectMethod(root);
    const std::string shot = (root / "debugger.png").string();
    std::string form, window;
    auto nextLook = std::chrono::steady_clock::now();
    const auto wait = [&](int inMs) { nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMs); };
    // The Add button clicked once the form shows; true once it was.
    const auto clickAdd = [&] {
        if (!form.empty())
            return true;
        form = VisibleWindow("Invoice");
        if (form.empty() || !IsDrawn(form)) {
            form.clear();
            return false;
        }
        ClickButton(form, kAddLineX, kAddLineY);
        return false;
    };
    BreakPointSteps steps(shot);
    const auto first = [&] {
        if (steps.Done() || std::chrono::steady_clock::now() < nextLook)
            return false;
        wait(200);
        if (clickAdd())
            steps.Look();
        return false;
    };
    const auto r1 = apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data", "--user-param", "trace"},
                                 (root / "home").string(), 120000, -1, first);
    EXPECT_FALSE(r1.fTimedOut) << r1.fOut << r1.fErr;
    ASSERT_FALSE(form.empty()) << "the invoice form did not show" << r1.fOut << r1.fErr;
    ASSERT_TRUE(steps.Done()) << "the debugger window did not come twice" << r1.fOut << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    EXPECT_EQ(steps.fMarkBefore, 0u);
    EXPECT_GT(steps.fMarkAfter, 10u) << "the toggled line of the object method shows no mark";
    EXPECT_EQ(apptest::LinesStarting(r1.fOut, "shop: clicked"), "shop: clicked trace\n") << r1.fOut << r1.fErr;
    EXPECT_EQ(apptest::LinesStarting(r1.fOut, "shop: after"), "shop: after\n") << r1.fOut << r1.fErr;

    // The second run: the click stops at the break point.
    size_t reason = 0;
    bool aborted = false;
    form.clear();
    window.clear();
    auto quitAt = std::chrono::steady_clock::time_point::max();
    const auto second = [&] {
        if (aborted)
            return std::chrono::steady_clock::now() >= quitAt;
        if (std::chrono::steady_clock::now() < nextLook)
            return false;
        wait(200);
        if (!clickAdd())
            return false;
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
        if (!std::getline(found, window) || window.empty())
            return false;
        // The reason's line once drawn.
        const WindowShot stopped(window, shot);
        reason = stopped.Ink(16, 150, 300, 168);
        if (reason <= 20)
            return false;
        ClickButton(window, kDebuggerAbortX, kDebuggerButtonsY);
        aborted = true;
        quitAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        return false;
    };
    const auto r2 = apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000,
                                 -1, second);
    EXPECT_FALSE(r2.fTimedOut) << r2.fOut << r2.fErr;
    ASSERT_TRUE(aborted) << "the second run did not stop in the object method" << r2.fOut << r2.fErr;
    EXPECT_GT(reason, 20u);
    // Stopped before the line that logs: it never ran.
    EXPECT_EQ(apptest::LinesStarting(r2.fOut, "shop: clicked"), "") << r2.fOut << r2.fErr;
}

// A break point toggled in a table's trigger (reached by the tracing
// command in it) stops the trigger there in the same run, and is kept: the
// next run stops in the trigger at its first insert (the start-up method's
// products), with its reason shown, and Abort ends the start-up method.
TEST(SampleProjectDebugger, ABreakPointSetInATriggerStopsItInTheNextRun)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Shop/Project", fs::copy_options::recursive);
    fs::create_directories(root / "home");
    const fs::path catalog = root / "Shop/Project/Sources/catalog.8ZCatalog";
    std::string structure = apptest::ReadFile(catalog.string());
    const std::string product = "<primary_key field_name=\"ID\"/>\n\t</table>\n\t<table name=\"Invoice\"";
    const size_t at = structure.find(product);
    ASSERT_NE(at, std::string::npos);
    structure.insert(at, "<table_extra trigger_insert=\"true\"/>\n\t\t");
    apptest::WriteFile(catalog.string(), structure);
    apptest::WriteFile((root / "Shop/Project/Sources/Triggers/table_2.8zm").string(),
                       "If ([Product]Name=\"traced\")\n\tStart tracing\nEnd if\n[Product]Stock:=[Product]Stock+1\n"
                       "$0:=0\n");
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
                       "Create new record([Product])\n[Product]Name:=\"traced\"\nSave current record([Product])\n"
                       "ShopLog(\"saved \"+Value to text([Product]Stock))\nQuit application\n");
    const std::string project = (root / "Shop/Project/Sample.8ZProject").string();
    const std::string shot = (root / "debugger.png").string();
    std::string window;
    auto nextLook = std::chrono::steady_clock::now();
    const auto wait = [&](int inMs) { nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(inMs); };
    BreakPointSteps steps(shot);
    const auto first = [&] {
        steps.Look();
        return false;
    };
    const auto r1 =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000, -1, first);
    EXPECT_FALSE(r1.fTimedOut) << r1.fOut << r1.fErr;
    ASSERT_TRUE(steps.Done()) << "the debugger window did not come twice" << r1.fOut << r1.fErr;
    EXPECT_EQ(r1.fStatus, 0) << r1.fErr;
    EXPECT_GT(steps.fMarkAfter, 10u) << "the toggled line of the trigger shows no mark";
    EXPECT_EQ(apptest::LinesStarting(r1.fOut, "shop: saved"), "shop: saved 1\n") << r1.fOut << r1.fErr;

    size_t reason = 0;
    bool aborted = false;
    window.clear();
    auto quitAt = std::chrono::steady_clock::time_point::max();
    const auto second = [&] {
        if (aborted)
            return std::chrono::steady_clock::now() >= quitAt;
        if (std::chrono::steady_clock::now() < nextLook)
            return false;
        wait(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Debugger"}));
        if (!std::getline(found, window) || window.empty())
            return false;
        // The reason's line once drawn.
        reason = WindowShot(window, shot).Ink(16, 150, 300, 168);
        if (reason <= 20)
            return false;
        ClickButton(window, kDebuggerAbortX, kDebuggerButtonsY);
        aborted = true;
        quitAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        return false;
    };
    const auto r2 = apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 120000,
                                 -1, second);
    EXPECT_FALSE(r2.fTimedOut) << r2.fOut << r2.fErr;
    ASSERT_TRUE(aborted) << "the second run did not stop in the trigger" << r2.fOut << r2.fErr;
    EXPECT_GT(reason, 20u);
    // The start-up method ended at the trigger of its first insert.
    EXPECT_EQ(apptest::LinesStarting(r2.fOut, "shop: done"), "") << r2.fOut << r2.fErr;
}

namespace {

// The report command opens the report editor of the "8Z Report" component
// (the tests' stand-in, which closes itself) of the sample bundle running a
// copy of its project on the display, three times on one table: each
// opening starts from the report and path the one before left, accepted or
// cancelled, and the Document variable names the path the editor left.
TEST(SampleProjectReports, TheReportEditorStartsFromTheTablesLastReport)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const fs::path bundle =
        apptest::SampleBundleWithComponent(OVAK_SAMPLE_BUNDLE, OVAK_SOURCE_DIR, temp.Path(), "8Z Report.8zbase");
    std::string desktop;
    for (int i = 0; i < 3; ++i)
        desktop += "Run report([Customer];*)\nShopLog(\"report: \"+Value to text(OK)+\" [\"+Document+\"]\")\n";
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
                       desktop + "Quit application\n");
    const auto r = apptest::Run((bundle / "bin/Sample").string(),
                                {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                                (root / "home").string(), 120000);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "editor: "),
              "editor: 1 + table 1 options 0000\neditor: 2 ++ table 1 options 0000\n"
              "editor: 3 +++ table 1 options 0000\n")
        << r.fOut << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: report: "),
              "shop: report: 1 [+]\nshop: report: 1 [++]\nshop: report: 1 [+++]\n")
        << r.fOut << r.fErr;
}

// The editor is handed the caller's method for its commands when the report
// command names one that exists in the calling code's database (null
// otherwise), the kinds of the host's fields through its field-kind method,
// and while it shows, a command asked of its report reaches the function
// its form's object holds instead of running the report. A table that the
// virtual structure hides opens no editor and leaves Document empty.
TEST(SampleProjectReports, TheReportEditorGetsTheCallersMethodAndItsCommands)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const fs::path bundle =
        apptest::SampleBundleWithComponent(OVAK_SAMPLE_BUNDLE, OVAK_SOURCE_DIR, temp.Path(), "8Z Report.8zbase");
    const std::string document = (root / "new.8zqr").string();
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopOnReport.8zm").string(), "ShopLog(\"on report\")\n");
    std::string desktop;
    for (const char* method : {"ShopOnReport", "NoSuchMethod"})
        desktop += "Run report([Customer];\"" + document + "\";False;False;False;\"" + method +
                   "\")\nShopLog(\"report: \"+Value to text(OK))\n";
    desktop +=
        "Declare text array($titles;1)\nDeclare longint array($numbers;1)\n$titles{1}:=\"Products\"\n$numbers{1}:=2\n"
        "Set table titles($titles;$numbers)\nRun report([Customer];*)\n"
        "ShopLog(\"hidden: \"+Value to text(OK)+\" [\"+Document+\"]\")\nQuit application\n";
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(), desktop);
    const auto r = apptest::Run((bundle / "bin/Sample").string(),
                                {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                                (root / "home").string(), 120000);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "nqr: "), "nqr: on command ShopOnReport kinds 9 5\nnqr: action 2008\n"
                                                       "nqr: on command none kinds 9 5\nnqr: action 2008\n")
        << r.fOut << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "editor: "),
              "editor: 1 + table 1 options 0000\neditor: 2 ++ table 1 options 0000\n")
        << "two openings, none on the hidden table\n"
        << r.fOut;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: report: ") + apptest::LinesStarting(r.fOut, "shop: hidden: "),
              "shop: report: 1\nshop: report: 1\nshop: hidden: 1 []\n")
        << r.fOut << r.fErr;
}

}   // namespace

namespace {

// Answers the first window of the dialogs' width (the login) once: the
// name typed into its first object (over the proposed one when asked), Tab,
// the password, Return. Called by the run's drive loop, it never ends the
// run itself.
struct LoginAnswer {
    std::string fName;
    bool fReplaceName = false;
    bool fAnswered = false;
    std::chrono::steady_clock::time_point fNextLook = std::chrono::steady_clock::now();
    bool operator()()
    {
        if (fAnswered || std::chrono::steady_clock::now() < fNextLook)
            return false;
        fNextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", ""}));
        for (std::string window; std::getline(found, window);) {
            if (window.empty() ||
                xvfb::Run({"xdotool", "getwindowgeometry", window}).find("Geometry: 400x") == std::string::npos ||
                !IsDrawn(window))
                continue;
            xvfb::Run({"xdotool", "windowfocus", "--sync", window});
            if (fReplaceName)
                xvfb::Run({"xdotool", "key", "ctrl+a"});
            xvfb::Run({"xdotool", "type", "--delay", "20", fName});
            xvfb::Run({"xdotool", "key", "Tab"});
            xvfb::Run({"xdotool", "type", "--delay", "20", "clerk-pw"});
            xvfb::Run({"xdotool", "key", "Return"});
            fAnswered = true;
            break;
        }
        return false;
    }
};

// A database whose users have passwords asks who logs in, on the display,
// while it opens: the login window takes the clerk's name and password
// (typed into its entries; the password one shows bullets), and the
// clerk's own start-up method runs.
TEST(SampleProjectLogin, TheLoginDialogOpensOnTheDisplayAndLogsTheUserIn)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "Shop/Settings");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Shop/Project", fs::copy_options::recursive);
    fs::create_directories(root / "home");
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(), "Quit application\n");
    apptest::WriteFile((root / "Shop/Project/Sources/Methods/ClerkStart.8zm").string(), "ShopLog(\"clerk start\")\n");
    apptest::WriteFile((root / "Shop/Settings/directory.json").string(),
                       std::string("{\"users\": {\"designer\": {\"password\": \"") + apptest::kBossDigest +
                           "\"}, \"Clerk\": {\"password\": \"" + apptest::kClerkDigest +
                           "\", \"startupMethod\": \"ClerkStart\"}}}\n");
    // The name goes into the login's first entry, over the proposed one.
    LoginAnswer answer{"Clerk", true};
    const auto drive = [&] { return answer(); };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                     (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_TRUE(answer.fAnswered);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("shop: clerk start"), std::string::npos) << r.fOut << r.fErr;
}

// A binary database whose users have passwords, and which shows the list
// of its users at login (the setting's default), asks who logs in on the
// display: the clerk's row is chosen in the login window's list (by typing
// the start of the name), the password typed, and the clerk's own start-up
// method runs. A first headless run gives the users their passwords.
TEST(BinaryDatabaseLogin, TheLoginWindowListsTheUsers)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "home");
    fs::create_directories(root / "writer");
    const std::string onStartup =
        "Declare text array(aNames;0)\nDeclare longint array(aIDs;0)\nGet user list(aNames;aIDs)\n"
        "If(Find in array(aNames;\"Clerk\")<0)\n"
        "$id:=Set user attributes(-1;\"Clerk\";\"ClerkStart\";\"clerk-pw\";0;!00-00-00!)\n"
        "$r:=Set user attributes(1;\"Designer\";\"\";\"boss-pw\";0;!00-00-00!)\n"
        "LOG EVENT(6;\"users: \"+Value to text(Array length(aNames))+Character of code(10))\n"
        "Quit application\n"
        "End if\n";
    ASSERT_NO_FATAL_FAILURE(apptest::WriteBinaryStructure(
        root / "Shop.8ZB", root / "writer",
        {{"", false, onStartup, 1},
         {"ClerkStart", false, "LOG EVENT(6;\"login: clerk\"+Character of code(10))\nQuit application\n", 0}}));
    const std::vector<std::string> open = {"--structure", (root / "Shop.8ZB").string(), "--data",
                                           (root / "Shop.8ZD").string()};
    std::vector<std::string> first = {"--headless"};
    first.insert(first.end(), open.begin(), open.end());
    first.push_back("--create-data");
    const auto setUp = apptest::Run(OVAK_8Z_EXE, first, (root / "home").string(), 60000);
    ASSERT_EQ(setUp.fStatus, 0) << setUp.fOut << setUp.fErr;
    ASSERT_NE(setUp.fOut.find("users: "), std::string::npos) << setUp.fOut << setUp.fErr;

    // The list has the focus: typing selects the row the name starts.
    LoginAnswer answer{"Cl", false};
    const auto drive = [&] { return answer(); };
    const auto r = apptest::Run(OVAK_8Z_EXE, open, (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_TRUE(answer.fAnswered);
    EXPECT_EQ(r.fStatus, 0) << r.fOut << r.fErr;
    EXPECT_NE(r.fOut.find("login: clerk"), std::string::npos) << r.fOut << r.fErr;
}

}   // namespace

// The access command of the language, run by the desktop method of a copy
// of the sample's project on the display, opens the toolbox on its users
// page in a window of the method's process and waits for the user; Return
// (the page's Done button) closes it and the method goes on.
TEST(SampleProjectToolbox, TheAccessCommandOpensTheUsersPageOnTheDisplay)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    fs::create_directories(root / "Shop");
    fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Shop/Project", fs::copy_options::recursive);
    fs::create_directories(root / "home");
    apptest::WriteFile(
        (root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
        "ShopLog(\"toolbox: opening\")\nChange own password(\"\";\"\";\"\")\nShopLog(\"toolbox: closed\")\n"
        "Quit application\n");
    std::string title;
    bool answered = false;
    auto nextLook = std::chrono::steady_clock::now();
    const auto drive = [&] {
        if (answered || std::chrono::steady_clock::now() < nextLook)
            return false;
        nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Users"}));
        std::string window;
        if (!std::getline(found, window) || window.empty())
            return false;
        if (!IsDrawn(window))
            return false;
        title = xvfb::Run({"xdotool", "getwindowname", window});
        xvfb::Run({"xdotool", "windowfocus", "--sync", window});
        xvfb::Run({"xdotool", "key", "Return"});
        answered = true;
        return false;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                     (root / "home").string(), 120000, -1, drive);
    EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
    EXPECT_TRUE(answered) << r.fOut << r.fErr;
    EXPECT_NE(title.find("Toolbox - Users"), std::string::npos) << title;
    EXPECT_EQ(r.fStatus, 0) << r.fErr;
    EXPECT_EQ(apptest::LinesStarting(r.fOut, "shop: toolbox: "), "shop: toolbox: opening\nshop: toolbox: closed\n")
        << r.fErr;
}

namespace {

// Holds a key on the test's display while in scope.
struct HeldKey {
    explicit HeldKey(const char* inKey) : fKey(inKey) { xvfb::Run({"xdotool", "keydown", fKey}); }
    ~HeldKey() { Release(); }
    void Release()
    {
        if (fHeld)
            xvfb::Run({"xdotool", "keyup", fKey});
        fHeld = false;
    }
    const char* fKey;
    bool fHeld = true;
};

}   // namespace

// Holding Option (alt) while the application opens the project asks what
// to do with its data, in a window whose radio buttons show the proposed
// choice ("Continue") and give the chosen one back: Return keeps it and the
// project opens; a click on "Select another data file" then Return asks
// for a file in the file chooser, where Escape gives none, so the
// application says it quits (an alert answered with Return) and the
// project's method never runs.
TEST(SampleProjectAltOpen, TheRadioButtonsOfTheOpenChoiceCarryTheUsersChoice)
{
    if (!SampleDisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    struct Case {
        const char* fName;
        bool fChooseOther;
        bool fOpens;
        size_t fDialogs;
    };
    for (const Case& c : {Case{"Return keeps Continue", false, true, 1},
                          Case{"Select another data file, none given", true, false, 3}}) {
        SCOPED_TRACE(c.fName);
        apptest::TempDir temp;
        const fs::path root(temp.Path());
        fs::create_directories(root / "Shop");
        fs::copy(fs::path(OVAK_SOURCE_DIR) / "samples/Sample/Project", root / "Shop/Project",
                 fs::copy_options::recursive);
        fs::create_directories(root / "home");
        apptest::WriteFile((root / "Shop/Project/Sources/Methods/ShopDesktop.8zm").string(),
                           "ShopLog(\"opened\")\nQuit application\n");
        HeldKey alt("alt");
        std::vector<std::string> seen;
        size_t answered = 0;
        auto nextLook = std::chrono::steady_clock::now();
        const auto drive = [&] {
            if (answered >= c.fDialogs || std::chrono::steady_clock::now() < nextLook)
                return false;
            nextLook = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            if (c.fChooseOther && answered == 1) {
                // The file chooser asking for the other data file.
                std::istringstream chooser(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", "Data File$"}));
                std::string window;
                if (!std::getline(chooser, window) || window.empty() || !IsDrawn(window))
                    return false;
                xvfb::Run({"xdotool", "windowfocus", "--sync", window});
                xvfb::Run({"xdotool", "key", "Escape"});
                ++answered;
                return false;
            }
            std::istringstream found(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", ""}));
            for (std::string window; std::getline(found, window);) {
                if (window.empty() || std::find(seen.begin(), seen.end(), window) != seen.end())
                    continue;
                const std::string geometry = xvfb::Run({"xdotool", "getwindowgeometry", window});
                const size_t at = geometry.find("Geometry: 400x");
                if (at == std::string::npos || !IsDrawn(window))
                    continue;
                seen.push_back(window);
                alt.Release();
                xvfb::Run({"xdotool", "windowfocus", "--sync", window});
                if (answered == 0 && c.fChooseOther) {
                    // The five choices stand one under the other, 29 points
                    // apart, above the buttons' row (40 points from the
                    // bottom); the second is "Select another data file".
                    const int buttonsTop = std::atoi(geometry.c_str() + at + 14) - 40;
                    const int y = buttonsTop - 4 * 29 + 9;
                    xvfb::Run(
                        {"xdotool", "mousemove", "--window", window, "--sync", "40", std::to_string(y), "click", "1"});
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                xvfb::Run({"xdotool", "key", "Return"});
                ++answered;
                break;
            }
            return false;
        };
        const auto r =
            apptest::Run(OVAK_8Z_EXE, {"--project", (root / "Shop/Project/Sample.8ZProject").string(), "--create-data"},
                         (root / "home").string(), 120000, -1, drive);
        alt.Release();
        EXPECT_FALSE(r.fTimedOut) << r.fOut << r.fErr;
        EXPECT_EQ(answered, c.fDialogs) << r.fOut << r.fErr;
        EXPECT_EQ(r.fOut.find("shop: opened") != std::string::npos, c.fOpens) << r.fOut << r.fErr;
    }
}
