// A web area on the private display: the development application opens a
// project form whose web area loads a page from the test's own folder (no
// network). The page draws a blue band on a red body and calls the
// project method WebTwice through the script bridge; the method's answer
// (42) turns the body green. When the page has loaded, the form method
// runs a script in it and writes the script's value to a file. The window's
// picture shows the page's colours, the green proving the bridge's answer.
// Beside it a spreadsheet area, whose component is not shipped, says so in
// red over its blank page.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/sample/DesignScreen.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace designscreen;

// How many pixels of the area (the picture's own coordinates) are within a
// few levels of the colour.
int CountColour(const std::string& inShot, const ovak::VRect& inArea, uint32_t inRGB)
{
    cairo_surface_t* image = cairo_image_surface_create_from_png(inShot.c_str());
    int count = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const auto near = [](int a, int b) { return a - b < 8 && b - a < 8; };
        for (int y = int(inArea.y); y < std::min(height, int(inArea.y + inArea.height)); ++y)
            for (int x = int(inArea.x); x < std::min(width, int(inArea.x + inArea.width)); ++x) {
                const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                if (near(int((p >> 16) & 0xFF), int((inRGB >> 16) & 0xFF)) &&
                    near(int((p >> 8) & 0xFF), int((inRGB >> 8) & 0xFF)) && near(int(p & 0xFF), int(inRGB & 0xFF)))
                    ++count;
            }
    }
    cairo_surface_destroy(image);
    return count;
}

}   // namespace

TEST(WebAreaScreen, ALocalPageShowsItsColoursAndItsScriptsAnswerBothWays)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path sources = root / "Shop/Project/Sources";
    const std::string page = (root / "page.html").string(), answer = (root / "answer.txt").string(),
                      shot = (root / "web.png").string();
    apptest::WriteFile(page, "<html><head><title>Area page</title></head>"
                             "<body data-answer=\"1234\" style=\"margin:0;background:#c03030\">"
                             "<div style=\"height:80px;background:#2040d0\"></div><script>"
                             "window.webkit.messageHandlers.$8z.postMessage({method: 'WebTwice', parameters: [21]})"
                             ".then(function (r) { if (r === 42) document.body.style.background = '#20a040'; });"
                             "</script></body></html>");
    apptest::WriteFile((sources / "Methods/WebTwice.8zm").string(), "$0:=$1*2\n");
    fs::create_directories(sources / "Forms/Web");
    apptest::WriteFile((sources / "Forms/Web/form.8ZForm").string(),
                       R"({"destination": "detailScreen", "windowTitle": "Web page", "width": 640, "height": 240,
                           "method": "method.8zm", "events": ["onLoad", "onEndURLLoading"],
                           "pages": [null, {"objects": {"Web": {"type": "webArea", "left": 10, "top": 10,
                               "width": 300, "height": 220, "events": ["onEndURLLoading"], "methodsAccessibility": "all"},
                               "Sheet": {"type": "view", "left": 330, "top": 10, "width": 300, "height": 220}}}]})");
    apptest::WriteFile(
        (sources / "Forms/Web/method.8zm").string(),
        "Case of\n"
        "\t: (Form event.code=Event load)\n"
        "\t\tLoad url(*;\"Web\";\"file://" +
            page +
            "\")\n"
            "\t: (Form event.code=49)\n"
            "\t\t$r:=Execute java script(*;\"Web\";\"document.body.dataset.answer+':'+document.title\")\n"
            "\t\tText to document(\"" +
            answer +
            "\";$r)\n"
            "End case\n");
    apptest::WriteFile((sources / "DatabaseMethods/onStartup.8zm").string(),
                       "$w:=Open form window(\"Web\")\nOpen dialog(\"Web\")\nQuit application\n");

    // Once the script's value is written, pictures of the window are taken
    // until the bridge's green shows (a few seconds at most); then the run
    // is interrupted.
    int blue = 0, green = 0, red = 0;
    bool done = false;
    std::chrono::steady_clock::time_point firstLook{};
    const auto drive = [&] {
        if (done)
            return true;
        const std::string window = WindowMatching("^Web page$");
        if (window.empty() || !apptest::Exists(answer))
            return false;
        if (firstLook == std::chrono::steady_clock::time_point{})
            firstLook = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xvfb::Run({"import", "-window", window, shot});
        // The area's rectangle: the band at its top, the body below it.
        blue = CountColour(shot, ovak::VRect{10, 10, 300, 80}, 0x2040d0);
        green = CountColour(shot, ovak::VRect{10, 100, 300, 120}, 0x20a040);
        red = CountColour(shot, ovak::VRect{330, 10, 300, 220}, 0xff0000);
        done = (green > 0 && red > 0) || std::chrono::steady_clock::now() - firstLook > std::chrono::seconds(8);
        return done;
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 60000, -1, drive);
    ASSERT_TRUE(apptest::Exists(answer)) << "the page's script gave the method nothing\n" << r.fOut << r.fErr;
    EXPECT_EQ(apptest::ReadFile(answer), "1234:Area page");
    EXPECT_GT(blue, 300 * 80 / 2) << "the page's band does not show in " << shot;
    EXPECT_GT(green, 300 * 120 / 2) << "the bridge's answer did not turn the page green in " << shot;
    EXPECT_GT(red, 100) << "the spreadsheet area does not say that its component is missing in " << shot;
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
}

// The built application with a spreadsheet component of the test's own
// (its page in the component's Resources, its start and flush methods
// private to it and empty): the page runs the bridge's handshake and a few
// of its messages and turns green when every answer is the expected one,
// yellow otherwise. The component's methods run in its own context: run
// as the host's, they would be no method and their error would hold the
// quit behind its dialog.
TEST(WebAreaScreen, TheSpreadsheetAreasBridgeAnswersAPageOfTheComponent)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path()), bundle = root / "Sample";
    fs::copy(OVAK_SAMPLE_BUNDLE, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle / "Database/Data");
    fs::remove(bundle / "Database/inuse.txt");
    const fs::path component = bundle / "Components/8Z Tabulon.8zbase";
    fs::create_directories(component / "Project/Sources/Methods");
    fs::create_directories(component / "Resources");
    apptest::WriteFile((component / "Project/8Z Tabulon.8ZProject").string(), "{\"version\": \"1\"}");
    for (const char* method : {"tl_endInit", "tl_flush"})
        apptest::WriteFile((component / "Project/Sources/Methods" / (std::string(method) + ".8zm")).string(), "\n");
    apptest::WriteFile(
        (component / "Resources/8ztabulon.html").string(),
        "<html><body style=\"margin:0;background:#c03030\"><script>"
        "const post = (m, p) => window.webkit.messageHandlers.$8z.postMessage({method: m, parameters: p});"
        "let ok = true;"
        "post('_TL_INIT', []).then(init => {"
        "  ok = ok && init.areaName === 'Sheet' && init.options.numberOfColumns === 100"
        "          && init.intl.monthNames.length === 12;"
        "  return post('_tl_call8zCommand', [10, 3.5]);"
        "}).then(r => {"
        "  ok = ok && r.type === 'string';"
        "  return post('_tl_call8zCommand', []);"
        "}).then(r => {"
        "  ok = ok && r.type === 'error' && r.error === -1;"
        "  return post('_tl_callComponentMethod', ['tl_flush', 'Sheet']);"
        "}).then(r => {"
        "  ok = ok && r.type === 'none';"
        "  return post('_tl_sendEvent', ['onTabulonInit']);"
        "}).then(() => { document.body.style.background = ok ? '#20a040' : '#e0e020'; },"
        "        () => { document.body.style.background = '#808080'; });"
        "</script></body></html>");
    const std::string project = ProjectWithoutInterface(root);
    const fs::path sources = root / "Shop/Project/Sources";
    fs::create_directories(sources / "Forms/Sheet");
    apptest::WriteFile((sources / "Forms/Sheet/form.8ZForm").string(),
                       R"({"destination": "detailScreen", "windowTitle": "Sheet page", "width": 320, "height": 240,
                           "method": "method.8zm", "pages": [null, {"objects": {"Sheet": {"type": "view", "left": 10, "top": 10,
                               "width": 300, "height": 220}}}]})");
    apptest::WriteFile((sources / "Forms/Sheet/method.8zm").string(), "\n");
    apptest::WriteFile((sources / "DatabaseMethods/onStartup.8zm").string(),
                       "$w:=Open form window(\"Sheet\")\nOpen dialog(\"Sheet\")\nQuit application\n");
    const std::string shot = (root / "sheet.png").string();
    int green = 0, yellow = 0;
    bool done = false;
    std::chrono::steady_clock::time_point firstLook{};
    const auto drive = [&] {
        if (done)
            return true;
        const std::string window = WindowMatching("^Sheet page$");
        if (window.empty())
            return false;
        if (firstLook == std::chrono::steady_clock::time_point{})
            firstLook = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xvfb::Run({"import", "-window", window, shot});
        green = CountColour(shot, ovak::VRect{10, 10, 300, 220}, 0x20a040);
        yellow = CountColour(shot, ovak::VRect{10, 10, 300, 220}, 0xe0e020);
        done = green > 0 || yellow > 0 || std::chrono::steady_clock::now() - firstLook > std::chrono::seconds(10);
        return done;
    };
    const auto r = apptest::Run((bundle / "bin/Sample").string(), {"--project", project, "--create-data"},
                                (root / "home").string(), 60000, -1, drive);
    EXPECT_EQ(yellow, 0) << "an answer of the bridge was not the expected one in " << shot;
    EXPECT_GT(green, 300 * 220 / 2) << "the page's handshake did not end in " << shot << "\n" << r.fOut << r.fErr;
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
}

// Navigations inside a page on the display: a click on an anchor link and
// a history entry a method's script pushes load nothing, yet each raises
// the area's begin and end of loading, and the URL the area answers and
// its URL variable follow. The form method logs both at each event. The
// click gives the page the keyboard focus, and the area on the embedded
// engine takes the form's focus with it (its getting focus event).
TEST(WebAreaScreen, NavigationsInsideThePageRaiseTheLoadEventsAndTheURLFollows)
{
    if (!DisplayIsUp())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    apptest::TempDir temp;
    const fs::path root(temp.Path());
    const std::string project = ProjectWithoutInterface(root);
    const fs::path sources = root / "Shop/Project/Sources";
    const std::string page = (root / "page.html").string(), log = (root / "log.txt").string(),
                      focus = (root / "focus.txt").string();
    const std::string url = "file://" + page;
    apptest::WriteFile(page, "<html><body style=\"margin:0\"><a id=\"go\" href=\"#x\" style=\"display:block;"
                             "height:220px;background:#2040d0\">go</a><p id=\"x\">x</p></body></html>");
    fs::create_directories(sources / "Forms/Web");
    apptest::WriteFile((sources / "Forms/Web/form.8ZForm").string(),
                       R"({"destination": "detailScreen", "windowTitle": "Same page", "width": 320, "height": 240,
                           "method": "method.8zm",
                           "events": ["onLoad", "onBeginURLLoading", "onEndURLLoading", "onGettingFocus"],
                           "pages": [null, {"objects": {"Web": {"type": "webArea", "left": 10, "top": 10,
                               "width": 300, "height": 220, "urlSource": "vURL", "webEngine": "embedded",
                               "events": ["onBeginURLLoading", "onEndURLLoading", "onGettingFocus"]}}}]})");
    // The method's text with the test's own paths in place of the marks.
    std::string method =
        "Case of\n"
        "\t: (Form event.code=Event load)\n"
        "\t\tvLog:=\"\"\n"
        "\t\tLoad url(*;\"Web\";\"@PAGE@\")\n"
        "\t: ((Form event.code=47) | (Form event.code=49))\n"
        "\t\tvLog:=vLog+Value to text(Form event.code)+\" \"+Get current url(*;\"Web\")+\" \"+vURL+\";\"\n"
        "\t\tText to document(\"@LOG@\";vLog)\n"
        "\t\tIf ((Form event.code=49) & (Get current url(*;\"Web\")=\"@PAGE@#x\"))\n"
        "\t\t\t$r:=Execute java script(*;\"Web\";\"history.pushState({}, '', '?pushed'); 0\")\n"
        "\t\tEnd if\n"
        "\t: (Form event.code=15)\n"
        "\t\tText to document(\"@FOCUS@\";Form event.objectName)\n"
        "End case\n";
    for (const auto& [mark, text] :
         {std::pair<std::string, std::string>{"@PAGE@", url}, {"@LOG@", log}, {"@FOCUS@", focus}})
        for (size_t at = method.find(mark); at != std::string::npos; at = method.find(mark, at + text.size()))
            method.replace(at, mark.size(), text);
    apptest::WriteFile((sources / "Forms/Web/method.8zm").string(), method);
    apptest::WriteFile((sources / "DatabaseMethods/onStartup.8zm").string(),
                       "$w:=Open form window(\"Web\")\nOpen dialog(\"Web\")\nQuit application\n");

    // Once the page has loaded, its link is clicked; the run ends when the
    // pushed entry has ended its loading (or after a while).
    const std::string loaded = "49 " + url + " " + url + ";", pushed = "49 " + url + "?pushed " + url + "?pushed;";
    bool clicked = false;
    std::chrono::steady_clock::time_point start{};
    const auto drive = [&] {
        const std::string window = WindowMatching("^Same page$");
        if (window.empty() || !apptest::Exists(log))
            return false;
        if (start == std::chrono::steady_clock::time_point{})
            start = std::chrono::steady_clock::now();
        const std::string text = apptest::ReadFile(log);
        if (!clicked && text.find(loaded) != std::string::npos) {
            xvfb::Run({"xdotool", "mousemove", "--window", window, "160", "120", "click", "1"});
            clicked = true;
        }
        return (text.find(pushed) != std::string::npos && apptest::Exists(focus)) ||
               std::chrono::steady_clock::now() - start > std::chrono::seconds(10);
    };
    const auto r =
        apptest::Run(OVAK_8Z_EXE, {"--project", project, "--create-data"}, (root / "home").string(), 60000, -1, drive);
    ASSERT_TRUE(apptest::Exists(log)) << "the page did not load\n" << r.fOut << r.fErr;
    const std::string text = apptest::ReadFile(log);
    const size_t at = text.find(loaded);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at + loaded.size()), "47 " + url + "#x " + url + "#x;49 " + url + "#x " + url + "#x;" +
                                                   "47 " + url + "?pushed " + url + "?pushed;" + pushed)
        << text;
    ASSERT_TRUE(apptest::Exists(focus)) << "the area did not take the form's focus with the page's";
    EXPECT_EQ(apptest::ReadFile(focus), "Web");
    EXPECT_FALSE(r.fTimedOut) << r.fErr;
}
