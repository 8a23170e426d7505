// The WebKitGTK viewer under a private Xvfb, over pages of the test's own
// folder: loads report begin, progress and end to the callback in order;
// the title, the current URL and the history follow back and forward;
// navigations inside the page report a begin and an end; a URL filter refuses a page (reported, the page kept) and a missing file is
// a loading error with its URL; scripts and functions answer JSON values;
// a bridge message of a file page reaches the callback and the page's
// promise gets the answer; one from an unknown origin gets undefined. One
// web view serves all of it: WebKit's start is slow on small machines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/gui/detail/VWindowBackend.h"
#include "platform/gui/VWindowMgr.h"
#include "platform/gui/VWindowServer.h"
#include "platform/webview/gtk/detail/VWebKitView.h"
#include "tests/platform/gui/gtk/XvfbSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

xvfb::Server* sServer = nullptr;

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (xvfb::HasProgram("/usr/bin/Xvfb"))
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

const auto* const sEnvironment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Records the reports, and answers bridge calls with the method's name
// and its parameters' count.
class Reports : public CWebViewCallback {
public:
    void WillSendRequest(std::string&, bool* outRedirected) override { *outRedirected = false; }
    void WillLoadURL() override { fEvents.push_back("begin"); }
    void DidLoadURL() override { fEvents.push_back("end"); }
    void DidLoadResource(double inProgress) override
    {
        if (fEvents.empty() || fEvents.back() != "progress")
            fEvents.push_back("progress");
        fLastProgress = inProgress;
    }
    void DidFailLoad(const std::string* inURL, const std::string&, int inCode) override
    {
        fEvents.push_back("error");
        fFailedURL = inURL != nullptr ? *inURL : "";
        fFailedCode = inCode;
    }
    void DidFilterURL(const std::string* inURL) override
    {
        fEvents.push_back("filtered");
        fFilteredURL = inURL != nullptr ? *inURL : "";
    }
    void DidOpenExternalLink(const std::string*) override { fEvents.push_back("external"); }
    void DidBlockWindow(const std::string*) override { fEvents.push_back("window"); }
    void DidTakeFocus() override {}
    bool IsTabulonArea() override { return false; }
    bool IsJSBridgeEnabled() override { return true; }
    void DoCallJSBridge(const VJSONValue& inMessage, VWebViewJSBridgeCallback* inCallback) override
    {
        ++fBridgeCalls;
        VString method;
        inMessage.GetObject()->GetProperty(VString("method")).GetString(method);
        const VJSONArray* parameters = inMessage.GetObject()->GetProperty(VString("parameters")).GetArray();
        VString answer = method;
        answer.AppendString(VString(":"));
        answer.AppendLong(parameters != nullptr ? int32_t(parameters->GetCount()) : -1);
        inCallback->DoCallback(VJSONValue(answer));
    }

    std::vector<std::string> fEvents;
    double fLastProgress = 0;
    std::string fFailedURL, fFilteredURL;
    int fFailedCode = 0;
    int fBridgeCalls = 0;
};

void Write(const fs::path& inPath, const std::string& inText) { std::ofstream(inPath) << inText; }

std::string FileURL(const fs::path& inPath) { return "file://" + inPath.string(); }

std::string Text(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer;
    return writer.StringifyValue(inValue, text) == VE_OK ? text.ToStdString() : "?";
}

class WebKitViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb::HasProgram("/usr/bin/Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(sServer != nullptr && sServer->IsRunning()) << "Xvfb did not start";
        SetPreferredWindowBackend(EWindowBackendKind::kGtk);
        VWindowServer::Get().Reset();
        ASSERT_TRUE(VWindowServer::Get().IsOnDisplay());
        fDir = fs::temp_directory_path() / ("ovak-webkit-" + std::to_string(::getpid()));
        fs::create_directories(fDir);
    }
    void TearDown() override { fs::remove_all(fDir); }
    // Serves the display until the condition holds (at most 30 s).
    bool ServeUntil(const std::function<bool()>& inCondition)
    {
        return xvfb::ServeUntil([] { (void)VWindowServer::Get().ServePlatformEvents(); }, inCondition);
    }
    bool Ends(Reports& inReports, size_t inCount)
    {
        return ServeUntil([&] {
            size_t ends = 0;
            for (const std::string& e : inReports.fEvents)
                ends += e == "end" || e == "error" || e == "filtered";
            return ends >= inCount;
        });
    }
    fs::path fDir;
};

TEST_F(WebKitViewTest, NavigatesReportsFiltersRunsScriptsAndCarriesTheBridge)
{
    Write(fDir / "one.html", "<html><head><title>One</title></head><body>1</body></html>");
    Write(fDir / "two.html", "<html><head><title>Two</title></head><body>2</body></html>");
    VWindow window = VWindowMgr::Get().CreateWindow({100, 100, 320, 240}, VString("Web"));
    VWindowServer::Get().Show(window);
    std::unique_ptr<CWebViewerBase> view(MakeWebKitView());
    ASSERT_NE(view, nullptr);
    Reports reports;
    view->SetCallback(&reports);
    view->SetFrameWindow(window);
    view->SetFrameRect(VRect{10, 10, 300, 220}, false);
    view->PageOpened();

    // Two loads, then back and forward through the history.
    view->LoadURL(FileURL(fDir / "one.html"));
    ASSERT_TRUE(Ends(reports, 1));
    view->LoadURL(FileURL(fDir / "two.html"));
    ASSERT_TRUE(Ends(reports, 2));
    EXPECT_EQ(reports.fEvents.front(), "begin");
    EXPECT_EQ(reports.fEvents[reports.fEvents.size() - 2], "progress");
    EXPECT_EQ(reports.fEvents.back(), "end");
    EXPECT_DOUBLE_EQ(reports.fLastProgress, 1.0);
    // The title reaches the view from the page's process on its own, and may
    // come after the load has ended.
    EXPECT_TRUE(ServeUntil([&] { return view->PageTitle() == "Two"; })) << view->PageTitle();
    EXPECT_EQ(view->CurrentURL(), FileURL(fDir / "two.html"));
    EXPECT_TRUE(view->CanGoBack());
    EXPECT_FALSE(view->CanGoForward());
    std::vector<VURLHistoryItem> history;
    view->GetSessionHistory(history, 16);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].fTitle, "One");
    view->GoBack();
    ASSERT_TRUE(ServeUntil([&] { return view->PageTitle() == "One" && !view->IsLoading(); }));
    EXPECT_TRUE(view->CanGoForward());
    view->GetSessionHistory(history, 49);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].fURL, FileURL(fDir / "two.html"));

    // Navigations inside the page load nothing: each is a begin and an end
    // at once, the URL following; those that leave the URL as it is report
    // nothing (the hash set to the one it has).
    const std::string one = FileURL(fDir / "one.html");
    const struct {
        const char* fScript;   // null: a step back in the history
        std::string fURL;
    } kInPage[] = {{"location.hash = 'x'", one + "#x"},
                   {"history.pushState({}, '', '?q=1')", one + "?q=1"},
                   {nullptr, one + "#x"},
                   {"location.hash = 'x'; location.hash = 'y'; location.hash = 'y'", one + "#y"}};
    for (const auto& step : kInPage) {
        SCOPED_TRACE(step.fURL);
        reports.fEvents.clear();
        if (step.fScript != nullptr) {
            VJSONValue ignored;
            view->ExecuteJavaScript(std::string(step.fScript) + "; 0", ignored);
        } else {
            view->GoBack();
        }
        ASSERT_TRUE(ServeUntil([&] { return view->CurrentURL() == step.fURL && reports.fEvents.size() >= 2; }))
            << view->CurrentURL();
        // A round trip to the page's process: anything else it reported
        // has arrived.
        VJSONValue ignored;
        view->ExecuteJavaScript("0", ignored);
        EXPECT_EQ(reports.fEvents, (std::vector<std::string>{"begin", "end"}));
    }
    EXPECT_EQ(view->PageTitle(), "One");

    // A filter that refuses the page: reported, the page shown stays, no
    // load begins or ends.
    reports.fEvents.clear();
    view->SetURLFilters({"*two*"}, {false});
    view->LoadURL(FileURL(fDir / "two.html"));
    ASSERT_TRUE(ServeUntil([&] { return !reports.fFilteredURL.empty(); }));
    {
        VJSONValue ignored;
        view->ExecuteJavaScript("0", ignored);
    }
    EXPECT_EQ(reports.fEvents, std::vector<std::string>{"filtered"});
    EXPECT_EQ(view->CurrentURL(), one + "#y");
    EXPECT_EQ(view->LastBlockedURL(), FileURL(fDir / "two.html"));
    EXPECT_EQ(view->PageTitle(), "One");
    view->SetURLFilters({}, {});

    // A missing file is a loading error with its URL.
    view->LoadURL(FileURL(fDir / "none.html"));
    ASSERT_TRUE(ServeUntil([&] { return !reports.fFailedURL.empty(); }));
    std::string url, description;
    int32_t code = 0;
    view->LastWebError(url, description, code);
    EXPECT_EQ(url, FileURL(fDir / "none.html"));
    EXPECT_NE(code, 0);
    EXPECT_FALSE(description.empty());

    // Content set by the method, scripts and functions answering JSON.
    view->SetContent("<html><body><p id='p'>hello</p><script>function add(a, b) { return a + b; }</script>"
                     "</body></html>",
                     FileURL(fDir) + "/");
    ASSERT_TRUE(ServeUntil([&] { return !view->IsLoading() && view->GetContent().find("hello") != std::string::npos; }))
        << view->IsLoading() << " " << view->GetContent() << " " << view->CurrentURL();
    const struct {
        const char* fCode;
        const char* fJSON;
    } kScripts[] = {{"6*7", "42"},
                    {"document.getElementById('p').textContent", "\"hello\""},
                    {"({a: [1, true, null]})", "{\"a\":[1,true,null]}"},
                    {"undefined", ""},
                    {"throw new Error('no')", ""}};
    for (const auto& s : kScripts) {
        VJSONValue result;
        view->ExecuteJavaScript(s.fCode, result);
        if (*s.fJSON == 0) {
            EXPECT_TRUE(result.IsUndefined()) << s.fCode;
            continue;
        }
        VJSONValue expected;
        VString text(s.fJSON);
        ASSERT_EQ(VJSONImporter::ParseString(text, expected), VE_OK);
        EXPECT_EQ(Text(result), Text(expected)) << s.fCode;
    }
    VJSONValue sum;
    view->ExecuteJavaScriptFunction("add", {VJSONValue(40.0), VJSONValue(2.0)}, sum);
    EXPECT_TRUE(sum.IsNumber() && sum.GetNumber() == 42) << "add(40, 2)";

    // The bridge: content the method set may call it; the promise gets the
    // answer. Malformed messages never reach the callback.
    view->ExecuteJavaScript("window.got = null; window.webkit.messageHandlers.$8z.postMessage("
                            "{method: 'M', parameters: [1, 2, 3]}).then(r => window.got = r); 0",
                            sum);
    ASSERT_TRUE(ServeUntil([&] {
        VJSONValue got;
        view->ExecuteJavaScript("window.got", got);
        return got.IsString();
    }));
    VJSONValue got;
    view->ExecuteJavaScript("window.got", got);
    VString answer;
    got.GetString(answer);
    EXPECT_EQ(answer.ToStdString(), "M:3");
    view->ExecuteJavaScript("window.bad = 0; window.webkit.messageHandlers.$8z.postMessage('not json')"
                            ".then(r => window.bad = (r === undefined ? 1 : 2)); 0",
                            sum);
    ASSERT_TRUE(ServeUntil([&] {
        VJSONValue bad;
        view->ExecuteJavaScript("window.bad", bad);
        return bad.IsNumber() && bad.GetNumber() != 0;
    }));
    VJSONValue bad;
    view->ExecuteJavaScript("window.bad", bad);
    EXPECT_EQ(bad.GetNumber(), 1);
    EXPECT_EQ(reports.fBridgeCalls, 1);
    EXPECT_TRUE(view->IsBridgeOriginAllowed());

    view->PageClosed();
    view.reset();
    VWindowServer::Get().Close(window);
}

}   // namespace
