// Web areas of a running form on the stand-in viewer, against a local HTTP
// server (python3 -m http.server on 127.0.0.1, started here): the URL
// variable loads its page once, normalised; the loading events reach the
// object in order with the progress in percent; the last error and the
// last blocked URL are the current event's; the history actions and their
// states; the engine choice; and a page script's bridge call running a
// project method with JSON parameters.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "database/V8ZDatabase.h"
#include "database/VInterpretedDatabaseRunner.h"
#include "forms/actions/V8ZActionManager.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/VFormObject_WebView.h"
#include "forms/runtime/VDataEntry.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VComponentManager.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VURL.h"
#include "platform/gui/VScrap.h"
#include "platform/ipc/VTask.h"
#include "tests/toolbox/ipc/IPCTestSupport.h"
#include "values/datasources/VDataSources.h"

extern char** environ;

using namespace ovak;

namespace {

// python3 -m http.server serving a folder on 127.0.0.1, on the port it
// picks (read from the first line it prints).
class LocalHTTPServer {
public:
    explicit LocalHTTPServer(const std::string& inFolder)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {"python3",   "-u", "-m",          "http.server", "--bind",
                                         "127.0.0.1", "0",  "--directory", inFolder};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&fPid, "python3", &actions, nullptr, argv.data(), environ) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        FILE* in = ::fdopen(out[0], "r");
        char line[512] = {};
        if (fPid > 0 && in != nullptr && std::fgets(line, sizeof line, in) != nullptr) {
            // "Serving HTTP on 127.0.0.1 port 43123 (http://127.0.0.1:43123/) ..."
            const std::string text(line);
            const size_t at = text.find(" port ");
            if (at != std::string::npos)
                fPort = std::atoi(text.c_str() + at + 6);
        }
        fOut = in;
    }
    ~LocalHTTPServer()
    {
        if (fPid > 0) {
            ::kill(fPid, SIGTERM);
            int status = 0;
            (void)::waitpid(fPid, &status, 0);
        }
        if (fOut != nullptr)
            std::fclose(fOut);
    }
    int GetPort() const { return fPort; }
    std::string URL(const std::string& inPath) const
    {
        return "http://127.0.0.1:" + std::to_string(fPort) + "/" + inPath;
    }

private:
    pid_t fPid = -1;
    int fPort = 0;
    FILE* fOut = nullptr;
};

const char* kWebAreaForm = R"({"pages":[null,{"objects":{
 "web":{"type":"webArea","left":10,"top":10,"width":300,"height":200,"urlSource":"vURL",
        "progressSource":"vProgress","methodsAccessibility":"all"},
 "closed":{"type":"webArea","left":10,"top":220,"width":300,"height":200,"urlSource":"vOther",
        "methodsAccessibility":"none","webEngine":"embedded"}
}}]})";

// Records what the web area's events show while they run.
struct Step {
    int32_t fEvent;
    double fProgress;
    std::string fURL;
    std::string fErrorURL, fErrorMessage;
    int32_t fErrorCode;
    std::string fBlocked;
};

class ProbeWebView : public VFormObject_WebView {
public:
    using VFormObject_WebView::VFormObject_WebView;
    void OnWebViewEvent(int32_t inNumber, VWebViewEvent* inEvent) override
    {
        VFormObject_WebView::OnWebViewEvent(inNumber, inEvent);
        Step step{inNumber, inEvent->fProgress, {}, {}, {}, 0, LastBlockedURL()};
        LastWebError(step.fErrorURL, step.fErrorMessage, &step.fErrorCode);
        fSteps.push_back(step);
    }
    void ChangeViewRect(const VRect& inOld, const VRect& inNew) { DoViewRectChanged(inOld, inNew, 0); }
    std::vector<Step> fSteps;
};

class Result : public VWebViewJSBridgeCallback {
public:
    void DoCallback(const VJSONValue& inResult) override
    {
        fResult = inResult;
        ++fCalls;
    }
    VJSONValue fResult;
    int fCalls = 0;
};

class WebAreas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        (void)VI_Manager::Init();
        InstallInterpretedDatabaseRunner();
        InstallFormRuntimeCommands();
    }
    void SetUp() override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-webarea-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fFolder = tmpl;
        std::ofstream(fFolder + "/page.html") << "<html><head><title>First page</title></head><body>1</body></html>";
        std::ofstream(fFolder + "/second.html") << "<html><head><title>Second</title></head></html>";
        fServer = std::make_unique<LocalHTTPServer>(fFolder);
        ASSERT_GT(fServer->GetPort(), 0);
        fHarness.AddMethod("Sum", "$0:=$1+$2.value");
        fHarness.AddMethod("Fails", "vN:=5\nUse (vN)\nEnd Use\n$0:=1");
        ASSERT_EQ(fHarness.Run("vURL:=\"\"\nvProgress:=0\nvOther:=\"\"\nvCalls:=0"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kWebAreaForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Web"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        ASSERT_TRUE(fContext.GotoPage(1));
        VFormObject_runtime* web = fContext.FindObjectByName(VString("web"));
        ASSERT_NE(dynamic_cast<VFormObject_WebView*>(web), nullptr);
        fProbe = std::make_unique<ProbeWebView>(&fContext, web->GetRecord(), int16_t(1));
        fProbe->FormLoaded(false);
        fProbe->PageOpened(1);
    }
    void TearDown() override
    {
        fProbe.reset();
        fServer.reset();
        (void)VFolder(VFilePath(VString((fFolder + "/").c_str()))).Delete(true);
    }
    void SetURL(const std::string& inURL) { ASSERT_EQ(fHarness.Run("vURL:=\"" + inURL + "\""), 0); }
    // One synchronisation and one idle step of the form's process.
    void Pass()
    {
        fProbe->Synchronize();
        fProbe->Idle();
    }
    std::vector<int32_t> Events() const
    {
        std::vector<int32_t> events;
        for (const Step& s : fProbe->fSteps)
            events.push_back(s.fEvent);
        return events;
    }

    std::string fFolder;
    std::unique_ptr<LocalHTTPServer> fServer;
    interp_test::Harness fHarness;
    V8ZDatabase fDatabase;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{&fDatabase, nullptr, &fHarness.Context()};
    std::unique_ptr<ProbeWebView> fProbe;
};

}   // namespace

TEST_F(WebAreas, TheURLVariableLoadsItsPageOnceWithEventsInOrder)
{
    ASSERT_NE(fProbe->GetWebAreaView(), nullptr);
    // Without a path the URL is loaded as typed (the area's check adds
    // nothing but for bare host names); the server answers the folder.
    SetURL(fServer->URL("page.html"));
    Pass();
    EXPECT_EQ(Events(), (std::vector<int32_t>{47, 48, 49}));
    EXPECT_EQ(fHarness.Real("vProgress"), 100);
    EXPECT_EQ(fProbe->GetWebAreaView()->PageTitle(), "First page");
    EXPECT_NE(fProbe->GetWebAreaView()->GetContent().find("<body>1</body>"), std::string::npos);
    // The URL variable follows the page and does not load it again.
    EXPECT_EQ(fHarness.Text("vURL"), fServer->URL("page.html"));
    Pass();
    EXPECT_EQ(Events().size(), 3u);

    // A page the server does not have: 47 then 50 with its data while it
    // runs; afterwards the viewer's own last error.
    SetURL(fServer->URL("missing.html"));
    Pass();
    ASSERT_EQ(Events(), (std::vector<int32_t>{47, 48, 49, 47, 50}));
    const Step& error = fProbe->fSteps.back();
    EXPECT_EQ(error.fErrorURL, fServer->URL("missing.html"));
    EXPECT_EQ(error.fErrorCode, 404);
    EXPECT_FALSE(error.fErrorMessage.empty());

    // A bare host name without a further dot is refused by the check: 50
    // with "bad request" and 400, nothing loaded.
    const size_t loads = static_cast<VHeadlessWebView*>(fProbe->GetWebAreaView())->GetLoads().size();
    SetURL("www.x");
    Pass();
    ASSERT_EQ(fProbe->fSteps.back().fEvent, 50);
    EXPECT_EQ(fProbe->fSteps.back().fErrorURL, "www.x");
    EXPECT_EQ(fProbe->fSteps.back().fErrorMessage, "bad request");
    EXPECT_EQ(fProbe->fSteps.back().fErrorCode, 400);
    EXPECT_EQ(static_cast<VHeadlessWebView*>(fProbe->GetWebAreaView())->GetLoads().size(), loads);
}

// A long page reports its progress while it arrives: several 48 events,
// each further than the one before, the last for the whole page.
TEST_F(WebAreas, ALongPageReportsItsProgressWhileItArrives)
{
    {
        std::ofstream big(fFolder + "/big.html");
        big << "<html><head><title>Long</title></head><body>";
        const std::string line(1023, 'x');
        for (int i = 0; i < 6 * 1024; ++i)
            big << line << '\n';
        big << "</body></html>";
    }
    SetURL(fServer->URL("big.html"));
    Pass();
    std::vector<double> progress;
    for (const Step& s : fProbe->fSteps)
        if (s.fEvent == 48)
            progress.push_back(s.fProgress);
    ASSERT_EQ(Events().front(), 47);
    EXPECT_EQ(Events().back(), 49);
    ASSERT_GE(progress.size(), 3u);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_GT(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(fHarness.Real("vProgress"), 100);
    EXPECT_EQ(fProbe->GetWebAreaView()->PageTitle(), "Long");
}

TEST_F(WebAreas, AFilteredURLIsTheBlockedURLOfItsEvent)
{
    fProbe->GetWebAreaView()->SetURLFilters({"*second*"}, {false});
    SetURL(fServer->URL("second.html"));
    Pass();
    ASSERT_EQ(Events(), (std::vector<int32_t>{51}));
    EXPECT_EQ(fProbe->fSteps.back().fBlocked, fServer->URL("second.html"));
    EXPECT_EQ(fProbe->LastBlockedURL(), fServer->URL("second.html"));
}

TEST_F(WebAreas, HistoryActionsMoveThroughThePagesAndTheirCanGoStatesFollow)
{
    SetURL(fServer->URL("page.html"));
    Pass();
    SetURL(fServer->URL("second.html"));
    Pass();
    ASSERT_TRUE(fProbe->CanGoBack());
    EXPECT_FALSE(fProbe->CanGoForward());
    EXPECT_TRUE(fProbe->IAH_InvokeAction(VString("openBackURL")));
    fProbe->Idle();
    EXPECT_EQ(fProbe->GetWebAreaView()->CurrentURL(), fServer->URL("page.html"));
    // The back load ran its own events and put the URL back in the variable.
    EXPECT_EQ(fHarness.Text("vURL"), fServer->URL("page.html"));
    EXPECT_TRUE(fProbe->CanGoForward());
    EXPECT_TRUE(fProbe->IAH_InvokeAction(VString("openForwardURL")));
    fProbe->Idle();
    EXPECT_EQ(fProbe->GetWebAreaView()->PageTitle(), "Second");
    const size_t before = fProbe->fSteps.size();
    EXPECT_TRUE(fProbe->IAH_InvokeAction(VString("refreshCurrentURL")));
    fProbe->Idle();
    EXPECT_EQ(fProbe->fSteps.size(), before + 3);
    EXPECT_TRUE(fProbe->IAH_InvokeAction(VString("stopLoadingURL")));
    EXPECT_FALSE(fProbe->IAH_InvokeAction(VString("print")));
}

// The focused area serves the editing actions through its viewer while
// preference 103 is on (their states are the viewer's); with it off they
// are the page's own: shown enabled, and the area does nothing with them.
TEST_F(WebAreas, TheEditingActionsGoThroughTheViewerWhilePreference103IsOn)
{
    saisierec_runtime entry(&fDatabase, nullptr, &fHarness.Context(), VWindow());
    ASSERT_TRUE(entry.LoadForm(fForm.Get()));
    ASSERT_TRUE(entry.GotoPage(1));
    auto* web = dynamic_cast<VFormObject_WebView*>(entry.FindObjectByName(VString("web")));
    ASSERT_NE(web, nullptr);
    auto* viewer = static_cast<VHeadlessWebView*>(web->GetWebAreaView());
    ASSERT_NE(viewer, nullptr);
    // Only a click gives a web area the focus.
    EXPECT_FALSE(entry.GotoObject(web, VFormObject_runtime::kFocusMode_Keyboard));
    ASSERT_TRUE(entry.GotoObject(web, VFormObject_runtime::kFocusMode_Click));
    ASSERT_TRUE(web->IsFocused());
    const char* kEditing[] = {"cut", "copy", "paste", "selectAll", "clear", "undo", "redo"};
    auto enabled = [&] {
        V8ZActionUIStateCollection states;
        for (const char* action : kEditing)
            (void)states.Insert(VString(action));
        web->IAH_GetActionsStatus(states);
        std::string on;
        for (const char* action : kEditing)
            on += states.GetActionState(VString(action)).IsEnabled() ? "1" : "0";
        return on;
    };

    VScrap& pasteboard = VScrap::GetPublicScrap();
    pasteboard.ClearAllData();
    ASSERT_TRUE(pasteboard.PutText(VString("abc")));
    EXPECT_EQ(enabled(), "0010000");   // only paste, the page being empty
    EXPECT_TRUE(web->IAH_InvokeAction(VString("paste")));
    EXPECT_EQ(viewer->GetTypedText(), "abc");
    EXPECT_TRUE(web->IAH_InvokeAction(VString("selectAll")));
    pasteboard.ClearAllData();
    EXPECT_TRUE(web->IAH_InvokeAction(VString("cut")));
    EXPECT_EQ(viewer->GetTypedText(), "");
    VString cut;
    EXPECT_TRUE(pasteboard.GetText(cut));
    EXPECT_EQ(cut.ToStdString(), "abc");
    EXPECT_EQ(enabled(), "0010010");   // paste and undo

    web->SetPreferences(103, false);
    EXPECT_EQ(enabled(), "1111111");
    EXPECT_TRUE(web->IAH_InvokeAction(VString("paste")));   // the page's own
    EXPECT_EQ(viewer->GetTypedText(), "");
    EXPECT_FALSE(web->DoPaste());
}

TEST_F(WebAreas, TheEngineChoiceAndTheJSONDescription)
{
    auto* closed = dynamic_cast<VFormObject_WebView*>(fContext.FindObjectByName(VString("closed")));
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->UsesIntegratedEngine());
    // No integrated engine here: the record runs with the system viewer.
    EXPECT_EQ(closed->GetAreaKind().ToStdString(), "!webv");
    EXPECT_NE(closed->GetWebAreaView(), nullptr);
    // The language's description: what every object gives, then the web
    // area's own keys.
    fContext.PushFormEvent(1, nullptr);
    const int error = fHarness.Run("vJSON:=Json stringify(_8Z OBJECT Get description(\"closed\"))");
    fContext.PopFormEvent();
    ASSERT_EQ(error, 0);
    const std::string json = fHarness.Text("vJSON");
    EXPECT_EQ(json.rfind(R"({"left":10,"top":220,"right":310,"bottom":420,)", 0), 0u) << json;
    for (const char* member : {R"("type":"webArea")", R"("webEngine":"embedded")", R"("methodsAccessibility":"none")",
                               R"("contextMenu":"automatic")", R"("urlSource":"vOther")", R"("progressSource":"")"})
        EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
}

// With the integrated engine's component declared, the stand-in viewer
// serves it: the embedded area keeps its kind and has a viewer.
TEST_F(WebAreas, TheIntegratedEngineRunsOnTheStandInWhenItsComponentIsDeclared)
{
    struct Declared {
        Declared() { VComponentManager::SetComponentAvailable(VString("webc"), true); }
        ~Declared() { VComponentManager::SetComponentAvailable(VString("webc"), false); }
    } declared;
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(kWebAreaForm), definition), VE_OK);
    VRefPtr<VJSONForm> form =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Web"), nullptr, definition.GetObject()));
    VFormContext_runtime context{&fDatabase, nullptr, &fHarness.Context()};
    ASSERT_TRUE(context.LoadForm(form.Get()));
    ASSERT_TRUE(context.GotoPage(1));
    auto* embedded = dynamic_cast<VFormObject_WebView*>(context.FindObjectByName(VString("closed")));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->GetAreaKind().ToStdString(), "!webc");
    EXPECT_NE(embedded->GetWebAreaView(), nullptr);
}

TEST_F(WebAreas, APageScriptCallsAProjectMethodThroughTheBridge)
{
    auto* viewer = static_cast<VHeadlessWebView*>(fProbe->GetWebAreaView());
    // A page of a file: URL may call the bridge.
    const std::string local = VURL::FromFilePath(fFolder + "/page.html").GetAbsoluteURL(true);
    SetURL(local);
    Pass();
    ASSERT_EQ(viewer->CurrentURL(), local);
    Result sum;
    viewer->PostBridgeMessage(R"({"method":"Sum","parameters":[40,{"value":2}]})", &sum);
    EXPECT_EQ(sum.fCalls, 0);   // served in the form's process, at its idle step
    fProbe->Idle();
    ASSERT_EQ(sum.fCalls, 1);
    EXPECT_EQ(sum.fResult.GetNumber(), 42);

    // Messages that run nothing answer undefined.
    const char* kRefused[] = {
        R"({"method":"Sum"})",                        // no parameters
        R"({"method":"Sum","parameters":{"a":1}})",   // not an array
        R"({"method":"Nowhere","parameters":[]})",    // no such method
        R"({"parameters":[1,2]})",                    // no method
        R"({"method":7,"parameters":[1,2]})",         // not a string
        R"([1,2])",                                   // not an object
        R"({"method":"Sum")",                         // not JSON
        R"({"method":"Fails","parameters":[]})",      // the method fails
    };
    for (const char* message : kRefused) {
        SCOPED_TRACE(message);
        Result none;
        viewer->PostBridgeMessage(message, &none);
        fProbe->Idle();
        EXPECT_EQ(none.fCalls, 1);
        EXPECT_TRUE(none.fResult.IsUndefined());
        // Nothing of a refused message stays on the process's error stack,
        // nor as the error of its context (the form would show it).
        EXPECT_EQ(fHarness.Context().GetError(), 0);
        EXPECT_EQ(fHarness.Run("vCalls:=vCalls+1"), 0);
    }
    // Too many parameters, and too long a message.
    std::string many = R"({"method":"Sum","parameters":[)";
    for (size_t i = 0; i <= kWebBridgeMaxParameters; ++i)
        many += i == 0 ? "1" : ",1";
    many += "]}";
    std::string huge = R"({"method":"Sum","parameters":[")" + std::string(kWebBridgeMaxMessageBytes, 'x') + "\"]}";
    for (const std::string& message : {many, huge}) {
        Result none;
        viewer->PostBridgeMessage(message, &none);
        fProbe->Idle();
        EXPECT_EQ(none.fCalls, 1);
        EXPECT_TRUE(none.fResult.IsUndefined());
    }

    // A page of the HTTP server is not trusted unless a filter allows it.
    SetURL(fServer->URL("page.html"));
    Pass();
    Result refused;
    viewer->PostBridgeMessage(R"({"method":"Sum","parameters":[1,2]})", &refused);
    EXPECT_EQ(refused.fCalls, 1);
    EXPECT_TRUE(refused.fResult.IsUndefined());
    viewer->SetURLFilters({"http://127.0.0.1:*"}, {true});
    Result allowed;
    viewer->PostBridgeMessage(R"({"method":"Sum","parameters":[1,{"value":2}]})", &allowed);
    fProbe->Idle();
    EXPECT_EQ(allowed.fResult.GetNumber(), 3);
}

TEST_F(WebAreas, LoadingByTheObjectKeepsTheURLVariableInStep)
{
    auto* viewer = static_cast<VHeadlessWebView*>(fProbe->GetWebAreaView());
    // Before the first synchronisation the load waits for it, once.
    fProbe->LoadURL(fServer->URL("page.html"), true);
    EXPECT_TRUE(viewer->GetLoads().empty());
    EXPECT_EQ(fHarness.Text("vURL"), fServer->URL("page.html"));
    Pass();
    EXPECT_EQ(viewer->GetLoads().size(), 1u);
    EXPECT_EQ(Events(), (std::vector<int32_t>{47, 48, 49}));
    // After it, at once, and the variable's new text loads nothing more.
    fProbe->LoadURL(fServer->URL("second.html"), true);
    EXPECT_EQ(viewer->GetLoads().size(), 2u);
    EXPECT_EQ(fHarness.Text("vURL"), fServer->URL("second.html"));
    Pass();
    EXPECT_EQ(viewer->GetLoads().size(), 2u);
    // Content set by the area does not make the variable load either.
    fProbe->SetContent("<html><title>Set</title></html>", "file:///");
    Pass();
    EXPECT_EQ(viewer->GetLoads().size(), 2u);
    EXPECT_EQ(viewer->GetContent(), "<html><title>Set</title></html>");
}

// The viewer's frame follows the area: attached with the area's rectangle
// when the page opens, moved when the rectangle changes (a change made in
// another task reaches it through the main task), left alone once the page
// closed.
TEST_F(WebAreas, TheViewersFrameFollowsTheAreasRectangle)
{
    auto* viewer = dynamic_cast<VHeadlessWebView*>(fProbe->GetWebAreaView());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->IsAttached());
    const VRect opened = fProbe->GetViewRect();
    EXPECT_EQ(viewer->GetFrameRect(), opened);
    EXPECT_EQ(viewer->GetFrameRedraws(), 0);

    const VRect moved{opened.x + 10, opened.y + 5, opened.width + 20, opened.height};
    fProbe->ChangeViewRect(opened, moved);
    EXPECT_EQ(viewer->GetFrameRect(), moved);
    EXPECT_EQ(viewer->GetFrameRedraws(), 1);

    const bool ownTasks = VTaskMgr::Init();
    ASSERT_NE(VTask::GetCurrent(), nullptr);
    ASSERT_TRUE(VTask::GetCurrent()->IsMain());
    const VRect fromWorker{moved.x, moved.y + 30, moved.width, moved.height + 40};
    std::atomic<bool> changed{false};
    VRefPtr<VTask> worker = testing_ipc::StartTask(eTaskStylePreemptive, [&](VTask*) {
        fProbe->ChangeViewRect(moved, fromWorker);
        changed.store(true);
        return 0;
    });
    while (!changed.load())
        VTask::Sleep(1);
    EXPECT_EQ(viewer->GetFrameRect(), moved);   // waits for the main task
    EXPECT_TRUE(testing_ipc::ServeUntil([&] { return viewer->GetFrameRect() == fromWorker; }));
    EXPECT_EQ(viewer->GetFrameRedraws(), 2);

    // A change posted for an area that goes before the main task serves it
    // finds no owner and does nothing.
    std::atomic<bool> posted{false};
    VRefPtr<VTask> late = testing_ipc::StartTask(eTaskStylePreemptive, [&](VTask*) {
        fProbe->ChangeViewRect(fromWorker, moved);
        posted.store(true);
        return 0;
    });
    while (!posted.load())
        VTask::Sleep(1);

    fProbe->PageClosed(1);
    EXPECT_FALSE(viewer->IsAttached());
    fProbe->ChangeViewRect(fromWorker, opened);
    EXPECT_EQ(viewer->GetFrameRect(), fromWorker);
    fProbe.reset();
    (void)VTask::ExecuteMessagesWithTimeout(20, true);
    worker = nullptr;
    late = nullptr;
    if (ownTasks) {
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }
}

// The viewer's loads go through the proxy of the system's settings: the
// local server, asked for an absolute URL as a proxy is, serves it from
// its folder. A host of "no_proxy" goes direct (and, being unknown, fails
// to load), loopback hosts always go direct, and the upper-case
// HTTP_PROXY (which a CGI environment fills from a request's header) is
// never taken for http: loads.
TEST_F(WebAreas, LoadsGoThroughTheProxyOfTheSystemsSettings)
{
    std::filesystem::create_directories(fFolder + "/http:/site.invalid");
    std::ofstream(fFolder + "/http:/site.invalid/page.html") << "<html><head><title>Proxied</title></head></html>";
    struct Case {
        const char* fHTTPProxy;    // lower case; null: unset
        const char* fUpperProxy;   // HTTP_PROXY
        const char* fNoProxy;
        std::string fURL;
        std::string fTitle;   // empty: the load fails
    };
    const std::string proxy = "http://127.0.0.1:" + std::to_string(fServer->GetPort());
    const std::string dead = "http://127.0.0.1:9";
    const std::vector<Case> cases = {
        {proxy.c_str(), nullptr, nullptr, "http://site.invalid/page.html", "Proxied"},
        {proxy.c_str(), nullptr, "example.org, .invalid", "http://site.invalid/page.html", ""},
        {dead.c_str(), nullptr, nullptr, fServer->URL("page.html"), "First page"},
        {nullptr, proxy.c_str(), nullptr, "http://site.invalid/page.html", ""},
    };
    auto restore = [](const char* inName, const char* inValue) {
        if (inValue != nullptr)
            ::setenv(inName, inValue, 1);
        else
            ::unsetenv(inName);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fURL + (c.fNoProxy != nullptr ? std::string(" no_proxy=") + c.fNoProxy : std::string()));
        restore("http_proxy", c.fHTTPProxy);
        restore("HTTP_PROXY", c.fUpperProxy);
        restore("no_proxy", c.fNoProxy);
        ::unsetenv("all_proxy");
        ::unsetenv("ALL_PROXY");
        ::unsetenv("NO_PROXY");
        auto probe = std::make_unique<ProbeWebView>(&fContext, fProbe->GetRecord(), int16_t(1));
        probe->FormLoaded(false);
        probe->PageOpened(1);
        auto* viewer = dynamic_cast<VHeadlessWebView*>(probe->GetWebAreaView());
        ASSERT_NE(viewer, nullptr);
        viewer->SetLoadTimeouts(5, 10);
        viewer->LoadURL(c.fURL);
        if (c.fTitle.empty()) {
            std::string url, message;
            int32_t code = 0;
            viewer->LastWebError(url, message, code);
            EXPECT_NE(code, 0);
        } else {
            EXPECT_EQ(viewer->PageTitle(), c.fTitle);
        }
        probe->PageClosed(1);
    }
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::unsetenv("no_proxy");
}
