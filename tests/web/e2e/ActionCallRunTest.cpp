// The checks of the action call, through curl on 127.0.0.1 against the built
// application: action URLs, the action and script tags of a page and its
// method loops run a method only when it allows calls from the web and the
// web authentication method accepts (the tags' own authentication gets the
// tag's URL, a loop's the method's name); what is refused never runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

// A language text literal of any text: quotes and line ends become
// "Character of code" terms.
std::string ActionLit(const std::string& inText)
{
    std::string out = "\"";
    for (char c : inText) {
        if (c == '"')
            out += "\"+Character of code(34)+\"";
        else if (c == '\n')
            out += "\"+Character of code(13)+\"";
        else
            out += c;
    }
    return out + "\"";
}

class ActionCallRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fPort = nettest::PickFreePort();
        const std::string startup = "<>stop:=False\n<>ran:=\"\"\n"
                                    "$end:=Milli seconds+120000\n"
                                    "While ((Not(<>stop)) & (Milli seconds<$end))\n"
                                    "\tDelay process(Current process number; 2)\n"
                                    "End while\n";
        const std::string web = "//%attributes = {\"publishedWeb\":true}\n";
        std::map<std::string, std::string> methods;
        methods["Methods/Stop"] = web + "<>stop:=True\nSend html text(\"bye\")\n";
        methods["Methods/Twice"] = web + "<>ran:=<>ran+\"T\"+$1\n$0:=\"<\"+$1+$1+\">\"\n";
        methods["Methods/Echo"] = web + "<>ran:=<>ran+\"E\"+$1\nSend html text($1)\n";
        methods["Methods/Ran"] = web + "Send html text(<>ran)\n";
        // An answer with a tag goes through the tags parser; one without is sent as it is.
        methods["Methods/Tagged"] = web + "Send html text(\"[<!--8ZTEXT 1+1-->]\"+$1)\n";
        // A web method whose attributes and code other web methods change.
        methods["Methods/Target"] = web + "Send html text(\"one\")\n";
        methods["Methods/Unpublish"] = web + "METHOD SET ATTRIBUTE(\"Target\";2;False)\nSend html text(\"off\")\n";
        methods["Methods/Publish"] = web + "METHOD SET ATTRIBUTE(\"Target\";2;True)\nSend html text(\"on\")\n";
        methods["Methods/Edit"] = web + "METHOD SET CODE(\"Target\";\"//%attributes = {\"+Character of "
                                        "code(34)+\"publishedWeb\"+Character of code(34)+"
                                        "\":false}\"+Character of code(13)+\"Send html text(\"+Character of "
                                        "code(34)+\"two\"+Character of code(34)+\")\")\n"
                                        "Send html text(\"edited\")\n";
        // New code for a web method that stays published, and a web method
        // that calls another by name.
        methods["Methods/Rewrite"] = web + "METHOD SET CODE(\"Target\";" + ActionLit(web + "Send html text(\"two\")") +
                                     ")\nSend html text(\"rewritten\")\n";
        methods["Methods/Relay"] = web + "Target\n";
        // Not allowed for the web.
        methods["Methods/Hidden"] = "<>ran:=<>ran+\"H\"\n$0:=\"hidden\"\nSend html text(\"hidden\")\n";
        // Loop methods: true for the counters 0 to 2.
        methods["Methods/LoopOk"] = "<>ran:=<>ran+\"L\"\n$0:=($1<3)\n";
        methods["Methods/Loop_deny"] = "<>ran:=<>ran+\"D\"\n$0:=($1<3)\n";
        // Refuses every URL (and loop method name) that holds "deny".
        methods["DatabaseMethods/onWebAuthentication"] = "$0:=(Position in text(\"deny\"; $1)=0)\n";
        fBundle = webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, "", startup, methods);
        ASSERT_FALSE(fBundle.empty());
        // The application runs the project folder itself, whose methods the
        // web methods rewrite (a packed project's cannot be written): its
        // web folder lies beside its project file.
        const std::string folder = fTemp.Path() + "/Project/WebFolder";
        fs::create_directories(folder);
        apptest::WriteFile(folder + "/acts.shtm",
                           "[<!--8ZACTION/Twice/ok-->][<!--#8ZSCRIPT /Twice/s-->][<!--8ZACTION/Hidden/x-->]"
                           "[<!--8ZACTION/Twice/deny-->][<!--8ZACTION/-->][<!--8ZLOOP LoopOk-->x<!--8ZENDLOOP-->]"
                           "[<!--8ZLOOP Loop_deny-->y<!--8ZENDLOOP-->]");
        fReady = fApp.Start(fBundle, fHome, fPort, 150000, "/8zwebtest",
                            {"--project", fTemp.Path() + "/Project/Sample.8ZProject"});
    }
    void TearDown() override
    {
        if (fApp.Stop()) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    nettest::RunResult Get(const std::string& inPath) { return nettest::Curl({"-s", "-i", fApp.URL(inPath)}); }
    static std::string Body(const std::string& inOut)
    {
        const size_t at = inOut.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : inOut.substr(at + 4);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
};

TEST_F(ActionCallRun, ActionURLsRunOnlyWebMethodsThatTheAuthenticationAccepts)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // Not allowed for the web: 404; refused by the web authentication: 401.
    const struct {
        const char* fPath;
        int fStatus;
    } kCases[] = {{"/8zaction/Hidden/x", 404}, {"/8zaction/Echo/deny", 401}, {"/8zaction/Hid@den", 404}};
    for (const auto& c : kCases)
        EXPECT_EQ(nettest::StatusOf(Get(c.fPath).fOut), c.fStatus) << c.fPath;
    // Accepted: the method runs with the rest of the URL.
    auto echo = Get("/8zaction/Echo/a?b=1");
    EXPECT_EQ(nettest::StatusOf(echo.fOut), 200) << echo.fOut;
    EXPECT_EQ(Body(echo.fOut), "/a?b=1");
    EXPECT_EQ(Body(Get("/8zaction/Ran").fOut), "E/a?b=1");
    auto tagged = Get("/8zaction/Tagged/x");
    EXPECT_EQ(Body(tagged.fOut), "[2]/x") << tagged.fOut;
    EXPECT_NE(tagged.fOut.find("Content-Type: text/html; charset=UTF-8"), std::string::npos) << tagged.fOut;
    // Letters beyond ASCII (one outside the basic plane) come back as the
    // same UTF-8, with tags in the text or without.
    EXPECT_EQ(Body(Get("/8zaction/Echo/%C3%A9%E6%97%A5%F0%9F%98%80").fOut), "/\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(Body(Get("/8zaction/Tagged/%C3%A9%F0%9F%98%80").fOut), "[2]/\xC3\xA9\xF0\x9F\x98\x80");
}

TEST_F(ActionCallRun, AChangeOfAMethodsWebAttributeOrCodeIsSeenAtTheNextRequest)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // Each step's answer, then the target's at the very next request.
    const struct {
        const char* fStep;
        const char* fStepBody;
        int fTargetStatus;
        const char* fTargetBody;
    } kSteps[] = {
        {nullptr, nullptr, 200, "one"},
        {"/8zaction/Unpublish", "off", 404, nullptr},
        {"/8zaction/Publish", "on", 200, "one"},
        // The code written again with an attributes line that unpublishes it.
        {"/8zaction/Edit", "edited", 404, nullptr},
        {"/8zaction/Publish", "on", 200, nullptr},
        {"/8zaction/Unpublish", "off", 404, nullptr},
    };
    for (const auto& s : kSteps) {
        if (s.fStep != nullptr) {
            auto step = Get(s.fStep);
            ASSERT_EQ(Body(step.fOut), s.fStepBody) << s.fStep << "\n" << step.fOut;
        }
        // Asked twice: an answer kept from the first must still be right.
        for (int i = 0; i < 2; ++i) {
            auto target = Get("/8zaction/Target");
            EXPECT_EQ(nettest::StatusOf(target.fOut), s.fTargetStatus) << (s.fStep ? s.fStep : "") << target.fOut;
            if (s.fTargetBody != nullptr)
                EXPECT_EQ(Body(target.fOut), s.fTargetBody) << (s.fStep ? s.fStep : "");
        }
    }
}

// New code written while the application runs is what the next request
// runs, in the session that was open before as in a new one, whether the URL
// names the method or another method calls it.
TEST_F(ActionCallRun, CodeWrittenWhileServingRunsAtTheNextRequestOfEverySession)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    auto inSession = [&](const std::string& inPath) {
        return nettest::Curl({"-s", "-i", "-b", jar, "-c", jar, fApp.URL(inPath)});
    };
    auto opened = inSession("/8zaction/Target");
    ASSERT_EQ(Body(opened.fOut), "one") << opened.fOut;
    ASSERT_NE(opened.fOut.find("8ZSID="), std::string::npos) << opened.fOut;
    EXPECT_EQ(Body(inSession("/8zaction/Relay").fOut), "one");

    ASSERT_EQ(Body(Get("/8zaction/Rewrite").fOut), "rewritten");
    const struct {
        const char* fPath;
        const char* fBody;
    } kAfter[] = {{"/8zaction/Target", "two"}, {"/8zaction/Relay", "two"}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : kAfter) {
            auto same = inSession(c.fPath);
            EXPECT_EQ(nettest::StatusOf(same.fOut), 200) << c.fPath << same.fOut;
            EXPECT_EQ(Body(same.fOut), c.fBody) << "same session " << c.fPath;
            EXPECT_EQ(Body(Get(c.fPath).fOut), c.fBody) << "new session " << c.fPath;
        }
    }
}

TEST_F(ActionCallRun, PageTagsAndLoopsGoThroughTheActionCallAndItsAuthentication)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto page = Get("/acts.shtm");
    EXPECT_EQ(nettest::StatusOf(page.fOut), 200) << page.fOut;
    EXPECT_EQ(Body(page.fOut), "[&lt;/ok/ok&gt;][&lt;/s/s&gt;]"
                               "[&lt;!--8ZACTION/Hidden/x--&gt; : The method cannot be run.]"
                               "[&lt;!--8ZACTION/Twice/deny--&gt; : Access refused.][][xx]"
                               "[&lt;!--8ZLOOP Loop_deny--&gt; : Access refused.]");
    // What ran: the two accepted tags and the accepted loop's four calls;
    // neither the hidden method nor the refused tag nor the refused loop.
    EXPECT_EQ(Body(Get("/8zaction/Ran").fOut), "T/okT/sLLLL");
}

}   // namespace
