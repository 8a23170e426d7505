// The built application serving its database's methods over HTTP: a copy
// of the sample project whose start-up method keeps the application running
// while curl, on 127.0.0.1 at a port the test picks, asks for action URLs,
// CGI URLs and unclaimed URLs; the web methods answer through the web
// commands in web processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/network/HTTPServerTools.h"
#include "platform/network/VHTTPHeader.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

// The start-up method: the options it is given, then a wait until a request
// of "/8zaction/Stop" sets <>stop (at most two minutes).
std::string StartupMethod(const std::string& inOptions)
{
    return "<>stop:=False\n" + inOptions +
           "$end:=Milli seconds+120000\n"
           "While ((Not(<>stop)) & (Milli seconds<$end))\n"
           "\tDelay process(Current process number; 2)\n"
           "End while\n";
}

class WebProcessRun : public ::testing::Test {
protected:
    // Builds the bundle with the project's extra methods and starts it.
    void Start(const std::map<std::string, std::string>& inMethods, const std::string& inOptions = {},
               const std::string& inWebSettings = {}, const std::function<void(const std::string&)>& inEdit = {})
    {
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fPort = nettest::PickFreePort();
        std::map<std::string, std::string> methods = inMethods;
        // (A test may give its own, as one whose web processes are preemptive.)
        methods.emplace("Methods/Stop",
                        "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n");
        fBundle = webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, inWebSettings,
                                               StartupMethod(inOptions), methods, inEdit);
        ASSERT_FALSE(fBundle.empty());
        // Ready when the service page answers.
        fReady = fApp.Start(fBundle, fHome, fPort, 150000, fReadyPath);
    }
    void TearDown() override
    {
        if (fApp.Stop()) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    // What answers 200 once the server runs (the service page asks for
    // credentials when authentication is on).
    std::string fReadyPath = "/8zwebtest";
    static std::string Body(const std::string& inOut)
    {
        const size_t at = inOut.rfind("\r\n\r\n");
        return at == std::string::npos ? std::string() : inOut.substr(at + 4);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
};

TEST_F(WebProcessRun, AnActionURLRunsAWebMethodInAWebProcessWithTheRestOfTheURL)
{
    Start(
        {{"Methods/Hello", "//%attributes = {\"publishedWeb\":true}\n"
                           "Get process information(Current process number; vName; vState; vTime; vMode; vID; vType)\n"
                           "Send html text(\"hello \"+$1+\" type \"+Value to text(vType))\n"},
         {"Methods/Hidden", "Send html text(\"must not run\")\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto r = nettest::Curl({"-s", "-i", URL("/8zaction/Hello/x/y?a=1")});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
    EXPECT_NE(r.fOut.find("Content-Type: text/html; charset=UTF-8"), std::string::npos) << r.fOut;
    EXPECT_EQ(Body(r.fOut), "hello /x/y?a=1 type -3");
    // Nothing follows the name: an empty $1.
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Hello")}).fOut), "hello  type -3");
    // Not allowed for the web, unknown, with "@" or empty: 404, nothing runs.
    for (const char* path : {"/8zaction/Hidden", "/8zaction/NoSuchMethod", "/8zaction/Hel@", "/8zaction/"}) {
        auto refused = nettest::Curl({"-s", "-i", URL(path)});
        EXPECT_EQ(nettest::StatusOf(refused.fOut), 404) << path;
        EXPECT_EQ(refused.fOut.find("must not run"), std::string::npos) << path;
    }
}

// A BLOB answer: a small one goes as one body with its length; a large one
// (9 MB) is streamed from the variable as the connection takes it, read
// whole by HTTP/1.1 (chunked) and HTTP/1.0 (ended by the close) clients,
// byte for byte; a text type still goes through the tags.
TEST_F(WebProcessRun, BlobAnswersSmallAndLargeReachTheClientWhole)
{
    const auto blobMethod = [](int inSize) {
        return "//%attributes = {\"publishedWeb\":true}\nDeclare blob($b)\nSet blob length($b;" +
               std::to_string(inSize) +
               ";66)\n$o:=0\nText to blob(\"head\";$b;6;$o)\n"
               "Send htmlblob($b;\"application/octet-stream\")\n";
    };
    Start({{"Methods/Blob1000", blobMethod(1000)},
           {"Methods/Blob" + std::to_string(9 * 1024 * 1024), blobMethod(9 * 1024 * 1024)},
           {"Methods/Page", "//%attributes = {\"publishedWeb\":true}\n"
                            "Declare blob($b)\nText to blob(\"<p><!--8ZVAR vTag--></p>\";$b;6)\n"
                            "vTag:=\"tagged\"\nSend htmlblob($b;\"text/html\")\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    for (const int size : {1000, 9 * 1024 * 1024}) {
        for (const char* version : {"--http1.1", "--http1.0"}) {
            SCOPED_TRACE(std::to_string(size) + " " + version);
            const std::string body = (fTemp.Path() + "/body.bin");
            auto r =
                nettest::Curl({"-s", version, "-D", "-", "-o", body, URL("/8zaction/Blob" + std::to_string(size))});
            const std::string got = apptest::ReadFile(body);
            EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut << got.substr(0, 600);
            EXPECT_NE(r.fOut.find("Content-Type: application/octet-stream"), std::string::npos) << r.fOut;
            ASSERT_EQ(got.size(), size_t(size));
            EXPECT_EQ(got.substr(0, 4), "head");
            EXPECT_EQ(got.find_first_not_of('B', 4), std::string::npos);
            if (size == 1000)
                EXPECT_NE(r.fOut.find("Content-Length: 1000"), std::string::npos) << r.fOut;
        }
    }
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Page")}).fOut), "<p>tagged</p>");
}

// The sample's products page, served as its "Start web server" menu item
// serves it: every product of the shop's data, by name, in one table.
TEST_F(WebProcessRun, TheSamplesProductsPageListsEveryProduct)
{
    Start({}, "ShopCatalog\nShopOrders\nShopDataCreate\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // The server answers while the start-up method still stores the records.
    std::string page;
    size_t rows = 0;
    for (int i = 0; i < 600 && rows < 40; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto r = nettest::Curl({"-s", "-i", URL("/8zaction/ShopProductsPage")});
        ASSERT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
        page = Body(r.fOut);
        rows = 0;
        for (size_t at = page.find("<tr><td>"); at != std::string::npos; at = page.find("<tr><td>", at + 1))
            ++rows;
    }
    EXPECT_NE(page.find("<h1>Products</h1>"), std::string::npos) << page;
    EXPECT_EQ(rows, 40u) << page;
    // By name: "Product 1", then "Product 10" (text order).
    EXPECT_NE(page.find("<tr><td>Product 1</td>"), std::string::npos) << page;
    EXPECT_LT(page.find("<tr><td>Product 1</td>"), page.find("<tr><td>Product 10</td>")) << page;
}

// The process number and the session ID of the web process of a request.
const char* const kWho = "//%attributes = {\"publishedWeb\":true}\n"
                         "Send html text(Value to text(Current process number)+\" \"+Web get current session id)\n";

std::string CookieLine(const std::string& inOut)
{
    const size_t at = inOut.find("Set-Cookie: ");
    return at == std::string::npos ? std::string() : inOut.substr(at, inOut.find("\r\n", at) - at);
}

TEST_F(WebProcessRun, TheSessionCookieKeepsTheWebProcessAndTheSessionCommandsSeeIt)
{
    Start({{"Methods/Who", kWho},
           {"Methods/List", "//%attributes = {\"publishedWeb\":true}\n"
                            "Declare longint array(aP; 0)\n"
                            "Declare text array(aS; 0)\n"
                            "Declare text array(aE; 0)\n"
                            "_8Z WEB GET SESSIONS LIST(aP; aS; aE)\n"
                            "$t:=\"\"\n"
                            "For ($i;1;Array length(aS))\n"
                            "\t$t:=$t+aS{$i}+\"=\"+Value to text(aP{$i})+\";\"\n"
                            "End for\n"
                            "Send html text($t)\n"},
           {"Methods/Close", "//%attributes = {\"publishedWeb\":true}\n"
                             "Web close session(Part of a text($1; 2))\n"
                             "Send html text(\"closed\")\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    auto first = nettest::Curl({"-i", "-c", jar, URL("/8zaction/Who")});
    const std::string cookie = CookieLine(first.fOut);
    EXPECT_NE(cookie.find("8ZSID="), std::string::npos) << first.fOut;
    EXPECT_NE(cookie.find("Max-Age=28800"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    const std::string who = Body(first.fOut);
    const std::string id = who.substr(who.find(' ') + 1);
    ASSERT_EQ(id.size(), 32u) << who;
    // The cookie brings the same web process back, and each answer renews it.
    auto second = nettest::Curl({"-i", "-b", jar, URL("/8zaction/Who")});
    EXPECT_EQ(Body(second.fOut), who);
    EXPECT_NE(CookieLine(second.fOut).find("8ZSID=" + id + ";"), std::string::npos) << second.fOut;
    // The session ID compares without case.
    std::string lower = id;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(Body(nettest::Curl({"-i", "-b", "8ZSID=" + lower, URL("/8zaction/Who")}).fOut), who);
    // Without the cookie, with an unknown or a malformed one: a new session.
    const std::vector<std::string> others = {std::string(), "8ZSID=00000000000000000000000000000000",
                                             "8ZSID=" + std::string(3000, 'x'), "8ZSID=%00;;;=="};
    for (const std::string& other : others) {
        auto r = nettest::Curl({"-i", "-b", other.empty() ? "x=1" : other, URL("/8zaction/Who")});
        EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << other;
        EXPECT_NE(Body(r.fOut), who) << other;
        EXPECT_NE(CookieLine(r.fOut).find("8ZSID="), std::string::npos) << other;
    }
    // The same cookie from another address of this machine: 400, and the
    // browser is told to drop it.
    auto moved = nettest::Curl({"-i", "--interface", "127.0.0.2", "-b", jar, URL("/8zaction/Who")});
    EXPECT_EQ(nettest::StatusOf(moved.fOut), 400) << moved.fOut;
    EXPECT_NE(CookieLine(moved.fOut).find("Max-Age=0"), std::string::npos) << moved.fOut;

    // The list shows the session with its process; closing it removes it
    // within about a second and a half.
    const std::string number = who.substr(0, who.find(' '));
    const std::string before = nettest::Curl({"-i", URL("/8zaction/List")}).fOut;
    EXPECT_NE(Body(before).find(id + "=" + number + ";"), std::string::npos) << before;
    EXPECT_EQ(Body(nettest::Curl({"-i", URL("/8zaction/Close/" + id)}).fOut), "closed");
    std::string list;
    for (int i = 0; i < 40; ++i) {
        list = Body(nettest::Curl({"-i", URL("/8zaction/List")}).fOut);
        if (list.find(id) == std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(list.find(id), std::string::npos) << list;
}

// Requests of one session from several connections at once: each waits
// for the session in turn and gets its own answer from the session's
// process, also behind requests that hold the process for a while.
TEST_F(WebProcessRun, ConcurrentRequestsOfOneSessionEachGetTheirOwnAnswerInTurn)
{
    Start({{"Methods/Who", kWho},
           {"Methods/Echo", "//%attributes = {\"publishedWeb\":true}\n"
                            "Send html text(Value to text(Current process number)+$1)\n"},
           {"Methods/EchoSlow", "//%attributes = {\"publishedWeb\":true}\n"
                                "Delay process(Current process number; 1)\n"
                                "Send html text(Value to text(Current process number)+$1)\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    const std::string who = Body(nettest::Curl({"-i", "-c", jar, URL("/8zaction/Who")}).fOut);
    const std::string number = who.substr(0, who.find(' '));
    ASSERT_FALSE(number.empty()) << who;
    constexpr int kThreads = 8, kRequests = 10;
    std::vector<std::vector<std::string>> wrong(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                // Every third request holds the process for a tick.
                const std::string method = i % 3 == 0 ? "EchoSlow" : "Echo";
                const std::string rest = "/" + std::to_string(t * 100 + i);
                const std::string body =
                    Body(nettest::Curl({"-s", "-i", "-m", "30", "-b", jar, URL("/8zaction/" + method + rest)}).fOut);
                if (body != number + rest)
                    wrong[t].push_back(rest + " -> " + body);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(wrong[t].empty()) << "thread " << t << ": " << wrong[t].front();
}

// Keep-alive connections of one session sending request after request at
// once: with requests in line the process leaves the answers' sends to the
// connections' threads, and every answer is byte for byte the one a lone
// connection gets (its Date and its cookie's expiry aside), head and body,
// in its order.
TEST_F(WebProcessRun, AnswersOfASessionsLineAreTheBytesOfALoneConnections)
{
    Start({{"Methods/Who", kWho},
           {"Methods/Echo", "//%attributes = {\"publishedWeb\":true}\n"
                            "Send html text(Value to text(Current process number)+$1)\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    ASSERT_FALSE(Body(nettest::Curl({"-i", "-c", jar, URL("/8zaction/Who")}).fOut).empty());
    constexpr int kConnections = 8, kRequests = 40;
    // The answers of one curl over one connection, each without its Date.
    const auto answers = [&] {
        std::vector<std::string> args = {"-s", "-i", "-m", "60", "-b", jar};
        for (int i = 0; i < kRequests; ++i)
            args.push_back(URL("/8zaction/Echo/" + std::to_string(i)));
        std::string out = nettest::Curl(args).fOut;
        std::vector<std::string> list;
        for (size_t at = out.find("HTTP/1.1 "); at != std::string::npos;) {
            const size_t next = out.find("HTTP/1.1 ", at + 1);
            std::string one = out.substr(at, next == std::string::npos ? std::string::npos : next - at);
            const size_t date = one.find("\r\nDate: ");
            if (date != std::string::npos)
                one.erase(date, one.find("\r\n", date + 2) - date);
            // The cookie's expiry is counted from the answer's time too.
            const size_t expires = one.find("; Expires=");
            if (expires != std::string::npos)
                one.erase(expires, one.find(';', expires + 2) - expires);
            list.push_back(one);
            at = next;
        }
        return list;
    };
    const std::vector<std::string> lone = answers();
    ASSERT_EQ(lone.size(), size_t(kRequests));
    EXPECT_NE(lone[1].find("/1"), std::string::npos) << lone[1];
    std::vector<std::vector<std::string>> together(kConnections);
    std::vector<std::thread> threads;
    for (int c = 0; c < kConnections; ++c)
        threads.emplace_back([&, c] { together[size_t(c)] = answers(); });
    for (auto& thread : threads)
        thread.join();
    for (size_t c = 0; c < together.size(); ++c) {
        EXPECT_EQ(together[c].size(), lone.size()) << "connection " << c;
        for (size_t i = 0; i < std::min(together[c].size(), lone.size()); ++i)
            if (together[c][i] != lone[i]) {
                ADD_FAILURE() << "connection " << c << ", answer " << i << ":\n"
                              << together[c][i] << "\nalone:\n"
                              << lone[i];
                break;
            }
    }
}

// A method that aborts itself ends there; the session's process is not left
// aborting: the web authentication method and the action method of its
// next request run to their end. The same holds after an abort in the
// compiler method, which runs before every action method.
TEST_F(WebProcessRun, AnAbortEndsItsMethodAndTheSessionsNextRequestRunsWhole)
{
    Start({{"Methods/Halt", "//%attributes = {\"publishedWeb\":true}\n"
                            "<>ran:=\"halted\"\n"
                            "If ($1=\"/abort\")\n"
                            "\tAbort code\n"
                            "End if\n"
                            "<>ran:=\"past\"\n"
                            "Send html text(<>ran)\n"},
           {"Methods/Check", "//%attributes = {\"publishedWeb\":true}\n"
                             "<>seen:=<>seen+1\n"
                             "Send html text(Value to text(Current process number)+\" \"+<>ran+\" \"+"
                             "Value to text(<>seen)+\" \"+Value to text(<>compiled))\n"},
           {"Methods/compiler_web", "<>compiled:=<>compiled+1\n"
                                    "If (<>compiled=34)\n"
                                    "\tAbort code\n"
                                    "End if\n"
                                    "<>compiled:=<>compiled+10\n"},
           {"DatabaseMethods/onWebAuthentication", "$0:=True\n"}},
          "<>ran:=\"-\"\n<>seen:=0\n<>compiled:=0\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    const auto check = [&] { return Body(nettest::Curl({"-s", "-i", "-b", jar, URL("/8zaction/Check")}).fOut); };
    // The compiler method runs whole before each request: 11, 22, 33.
    const std::string first = Body(nettest::Curl({"-s", "-i", "-c", jar, URL("/8zaction/Check")}).fOut);
    const std::string process = first.substr(0, first.find(' '));
    ASSERT_EQ(first, process + " - 1 11");
    auto halted = nettest::Curl({"-s", "-i", "-b", jar, URL("/8zaction/Halt/abort")});
    EXPECT_EQ(nettest::StatusOf(halted.fOut), 500) << halted.fOut;
    EXPECT_EQ(Body(halted.fOut).find("past"), std::string::npos) << halted.fOut;
    EXPECT_EQ(check(), process + " halted 2 33");
    // Its next run aborts at 34: the action method runs all the same.
    EXPECT_EQ(check(), process + " halted 3 34");
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", "-b", jar, URL("/8zaction/Halt/go")}).fOut), "past");
    EXPECT_EQ(check(), process + " past 4 56");
}

TEST_F(WebProcessRun, WithoutAutomaticSessionsEveryRequestGetsANewProcessAndNoCookie)
{
    Start({{"Methods/Who", kWho}}, {}, "automatic_session_management=\"0\"");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto first = nettest::Curl({"-i", URL("/8zaction/Who")});
    auto second = nettest::Curl({"-i", URL("/8zaction/Who")});
    EXPECT_EQ(nettest::StatusOf(first.fOut), 200) << first.fOut;
    EXPECT_EQ(CookieLine(first.fOut), "");
    EXPECT_EQ(CookieLine(second.fOut), "");
    EXPECT_NE(Body(first.fOut), Body(second.fOut));
}

TEST_F(WebProcessRun, WhenTheSessionsAreFullABusyOneGives503AndAnIdleOneIsEvicted)
{
    // The slow request marks its start in a file, then keeps its session
    // busy for three seconds.
    const std::string started = fTemp.Path() + "/slow-started";
    Start({{"Methods/Who", kWho},
           {"Methods/Slow", "//%attributes = {\"publishedWeb\":true}\n"
                            "Text to document(\"" +
                                started +
                                "\";\"started\")\n"
                                "Delay process(Current process number; 180)\n"
                                "Send html text(\"slow\")\n"}},
          "Web set session option(71; 1)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    std::string slow;
    std::thread busy([&] { slow = Body(nettest::Curl({"-i", URL("/8zaction/Slow")}).fOut); });
    const bool busyShown = testsupport::WaitUntil([&] { return fs::exists(started); }, std::chrono::seconds(30),
                                                  std::chrono::milliseconds(10));
    EXPECT_TRUE(busyShown) << "the slow request did not start";
    auto full = nettest::Curl({"-i", URL("/8zaction/Who")});
    EXPECT_EQ(nettest::StatusOf(full.fOut), 503) << full.fOut;
    busy.join();
    EXPECT_EQ(slow, "slow");
    // The only session is idle now: it is evicted for the new client.
    auto evicted = nettest::Curl({"-i", URL("/8zaction/Who")});
    EXPECT_EQ(nettest::StatusOf(evicted.fOut), 200) << evicted.fOut;
}

// New clients that come together while the sessions are full: each has its
// request's session made, an idle one being evicted for it. Fewer clients
// than sessions can never all be busy, so none of them is refused.
TEST_F(WebProcessRun, NewClientsTogetherAtFullSessionsEachEvictAnIdleOne)
{
    Start({{"Methods/Who", kWho}}, "Web set session option(71; 7)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    constexpr int kClients = 6;
    constexpr int kRequests = 25;
    std::vector<std::string> codes(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            // One curl, one connection, no cookie: every request a new client.
            std::vector<std::string> args = {"-s", "-w", "%{http_code} "};
            for (int r = 0; r < kRequests; ++r) {
                args.push_back("-o");
                args.push_back("/dev/null");
                args.push_back(URL("/8zaction/Who"));
            }
            codes[c] = nettest::Curl(args).fOut;
        });
    for (std::thread& t : clients)
        t.join();
    std::string all200;
    for (int r = 0; r < kRequests; ++r)
        all200 += "200 ";
    for (int c = 0; c < kClients; ++c)
        EXPECT_EQ(codes[c], all200) << "client " << c;
}

// At full sessions a new client's session takes over the process of the
// idle session evicted for it, in a fresh language context: nothing of the
// session before is visible to it (process variables, selection, current
// record, an open transaction, which is rolled back) and its cookie is its
// own.
TEST_F(WebProcessRun, ANewSessionInTheProcessOfAnEvictedOneSeesNothingOfIt)
{
    const std::string tail =
        "+\" \"+Value to text(Is undefined(vKept))+\" \"+Value to text(In transaction)+\" \"+"
        "Value to text(Records in selection([Product]))+\" \"+Value to text(Records in table([Product]))";
    Start({{"Methods/Keep", "//%attributes = {\"publishedWeb\":true}\n"
                            "vKept:=\"old\"\n"
                            "Start transaction\n"
                            "Create new record([Product])\n"
                            "[Product]Name:=\"Left open\"\n"
                            "Save current record([Product])\n"
                            "Send html text(Value to text(Current process number)+\" \"+Web get current session id" +
                                tail + ")\n"},
           {"Methods/Peek", "//%attributes = {\"publishedWeb\":true}\n"
                            "Send html text(Value to text(Current process number)+\" \"+Web get current session id" +
                                tail + ")\n"}},
          "Web set session option(71; 1)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // "number id undefined in-transaction selected in-table"
    const auto fields = [](const std::string& inBody) {
        std::vector<std::string> out;
        std::istringstream in(inBody);
        for (std::string word; in >> word;)
            out.push_back(word);
        return out;
    };
    const auto fresh = fields(Body(nettest::Curl({"-s", "-i", URL("/8zaction/Peek")}).fOut));
    ASSERT_EQ(fresh.size(), 6u);

    const std::string jar = fTemp.Path() + "/jar";
    const auto kept = fields(Body(nettest::Curl({"-s", "-i", "-c", jar, URL("/8zaction/Keep")}).fOut));
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_NE(kept[2], fresh[2]);
    EXPECT_NE(kept[3], fresh[3]);
    EXPECT_EQ(std::atoi(kept[5].c_str()), std::atoi(fresh[5].c_str()) + 1);

    for (const bool withOldCookie : {false, true}) {
        auto r = nettest::Curl({"-s", "-i", "-b", withOldCookie ? jar : std::string("x=1"), URL("/8zaction/Peek")});
        ASSERT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
        const auto next = fields(Body(r.fOut));
        ASSERT_EQ(next.size(), 6u) << r.fOut;
        // The same process, as another session with a cookie of its own.
        EXPECT_EQ(next[0], kept[0]) << r.fOut;
        EXPECT_NE(next[1], kept[1]);
        EXPECT_NE(CookieLine(r.fOut).find("8ZSID=" + next[1] + ";"), std::string::npos) << r.fOut;
        // Nothing of the session before, and its transaction rolled back.
        EXPECT_EQ(std::vector<std::string>(next.begin() + 2, next.end()),
                  std::vector<std::string>(fresh.begin() + 2, fresh.end()))
            << r.fOut;
    }
}

// The session that took over an evicted one's process keeps it: its
// later requests, with its cookie, are served by the same session and
// process (freeing the evicted session once killed the process under it, so
// the client's second request started a new session in a new process).
TEST_F(WebProcessRun, ASessionInATakenOverProcessKeepsItForItsNextRequests)
{
    Start({{"Methods/Who", kWho}}, "Web set session option(71; 1)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const auto who = [](const std::string& inOut) {
        std::istringstream in(Body(inOut));
        std::string number, id;
        in >> number >> id;
        return std::make_pair(number, id);
    };
    // Taken over twice: the session the process first served, then one
    // that had taken it over, each evicted for the next new client.
    const auto first = who(nettest::Curl({"-s", "-i", URL("/8zaction/Who")}).fOut);
    const auto second = who(nettest::Curl({"-s", "-i", URL("/8zaction/Who")}).fOut);
    const std::string jar = fTemp.Path() + "/jar";
    const auto taken = who(nettest::Curl({"-s", "-i", "-c", jar, URL("/8zaction/Who")}).fOut);
    ASSERT_EQ(second.first, first.first);
    ASSERT_EQ(taken.first, first.first);
    ASSERT_NE(taken.second, second.second);
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto r = nettest::Curl({"-s", "-i", "-b", jar, URL("/8zaction/Who")});
        ASSERT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
        EXPECT_EQ(who(r.fOut), taken) << "request " << i;
    }
}

// A flood of requests without cookies, each a new client, evicts the
// sessions of those clients, never one whose client came back with its
// cookie while a one-request session is left to evict.
TEST_F(WebProcessRun, AFloodOfCookielessRequestsKeepsTheSessionOfAReturningClient)
{
    Start({{"Methods/Who", kWho}}, "Web set session option(71; 3)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    const std::string who = Body(nettest::Curl({"-i", "-c", jar, URL("/8zaction/Who")}).fOut);
    ASSERT_FALSE(who.empty());
    EXPECT_EQ(Body(nettest::Curl({"-i", "-b", jar, URL("/8zaction/Who")}).fOut), who);
    std::vector<std::string> args = {"-s", "-w", "%{http_code} "};
    std::string all200;
    for (int r = 0; r < 12; ++r) {
        args.insert(args.end(), {"-o", "/dev/null", URL("/8zaction/Who")});
        all200 += "200 ";
    }
    EXPECT_EQ(nettest::Curl(args).fOut, all200);
    EXPECT_EQ(Body(nettest::Curl({"-i", "-b", jar, URL("/8zaction/Who")}).fOut), who);
}

// Sessions of clients that never come back with their cookie end after a
// short idle time, so the processes fall back to what they were before the
// burst; the session of a client that came back keeps its time-out.
TEST_F(WebProcessRun, SessionsOfClientsThatNeverReturnEndAfterAShortIdleTime)
{
    // The processes alive (the numbers of ended ones stay counted).
    Start({{"Methods/Who", kWho},
           {"Methods/Alive", "//%attributes = {\"publishedWeb\":true}\n$n:=0\n"
                             "For ($i;1;Count of processes)\n\tIf (Process state($i)>=0)\n\t\t$n:=$n+1\n"
                             "\tEnd if\nEnd for\nSend html text(Value to text($n))\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    const auto count = [&] {
        return std::atoi(Body(nettest::Curl({"-s", "-i", "-b", jar, "-c", jar, URL("/8zaction/Alive")}).fOut).c_str());
    };
    const std::string who = Body(nettest::Curl({"-s", "-i", "-b", jar, "-c", jar, URL("/8zaction/Who")}).fOut);
    ASSERT_FALSE(who.empty());
    const int before = count();
    ASSERT_GT(before, 0);
    std::vector<std::string> args = {"-s", "-w", "%{http_code} "};
    for (int r = 0; r < 6; ++r)
        args.insert(args.end(), {"-o", "/dev/null", URL("/8zaction/Who")});
    EXPECT_EQ(nettest::Curl(args).fOut, "200 200 200 200 200 200 ");
    EXPECT_GE(count(), before + 6) << "a session each";
    // Their short idle time is a minute; the returning client's session
    // stays, though idle as long.
    int after = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(75);
    std::this_thread::sleep_for(std::chrono::seconds(58));
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        after = count();
    } while (after > before && std::chrono::steady_clock::now() < deadline);
    EXPECT_LE(after, before) << "processes before the burst: " << before;
    EXPECT_EQ(Body(nettest::Curl({"-s", "-i", "-b", jar, URL("/8zaction/Who")}).fOut), who);
}

// The sessions a flood of clients without cookies evicts end as soon as they
// are idle: the processes alive stay near the session limit instead of
// growing with every request of the last second.
TEST_F(WebProcessRun, EvictedSessionsEndAtOnceSoProcessesStayNearTheLimit)
{
    Start({{"Methods/Who", kWho},
           {"Methods/Count", "//%attributes = {\"publishedWeb\":true}\n"
                             "Send html text(Value to text(Count of processes))\n"}},
          "Web set session option(71; 3)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    const auto count = [&] {
        return std::atoi(Body(nettest::Curl({"-s", "-i", "-b", jar, "-c", jar, URL("/8zaction/Count")}).fOut).c_str());
    };
    const int before = count();
    ASSERT_GT(before, 0);
    std::vector<std::string> args = {"-s", "-w", "%{http_code} "};
    std::string all200;
    for (int r = 0; r < 30; ++r) {
        args.insert(args.end(), {"-o", "/dev/null", URL("/8zaction/Who")});
        all200 += "200 ";
    }
    EXPECT_EQ(nettest::Curl(args).fOut, all200);
    // A closed session would wait out a second: the flood's evicted ones are
    // gone well before, leaving no more processes than the session limit
    // (3) adds to those before the flood (34 here when they waited).
    int after = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    do {
        after = count();
        if (after <= before + 3)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_LE(after, before + 3) << "processes before the flood: " << before;
}

// The process of an evicted session counts against the session limit until
// it has ended: while evicted sessions take their time to end (their
// suspension method waits), a flood of clients without cookies waits for
// them rather than making more processes than the limit allows.
TEST_F(WebProcessRun, EvictedSessionsCountAgainstTheLimitUntilTheirProcessesEnd)
{
    Start({{"Methods/Who", kWho},
           {"Methods/Count", "//%attributes = {\"publishedWeb\":true}\n"
                             "Send html text(Value to text(Count of processes))\n"},
           {"DatabaseMethods/onWebSessionSuspend", "Delay process(Current process number; 12)\n"}},
          "Web set session option(71; 3)\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/jar";
    const auto count = [&] {
        return std::atoi(Body(nettest::Curl({"-s", "-i", "-b", jar, "-c", jar, URL("/8zaction/Count")}).fOut).c_str());
    };
    // The returning client's session is among the three.
    (void)count();
    const int before = count();
    ASSERT_GT(before, 0);
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        while (!done.load()) {
            most.store(std::max(most.load(), count()));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    constexpr int kClients = 2;
    constexpr int kRequests = 6;
    std::vector<std::string> codes(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            std::vector<std::string> args = {"-s", "-w", "%{http_code} "};
            for (int r = 0; r < kRequests; ++r)
                args.insert(args.end(), {"-o", "/dev/null", URL("/8zaction/Who")});
            codes[size_t(c)] = nettest::Curl(args).fOut;
        });
    for (std::thread& t : clients)
        t.join();
    done.store(true);
    watcher.join();
    std::string all200;
    for (int r = 0; r < kRequests; ++r)
        all200 += "200 ";
    for (int c = 0; c < kClients; ++c)
        EXPECT_EQ(codes[size_t(c)], all200) << "client " << c;
    // Two sessions beside the returning client's, and for each client at
    // most one process that has run its last method and is about to go
    // (its end gave the client its room); ending ones not waited out, the
    // flood made about one more process for each of its requests.
    EXPECT_LE(most.load(), before + 2 + kClients) << "processes before the flood: " << before;
}

// With preemptive web processes a session's process hands the triggers of
// its saves to the cooperative web process bound to its engine context: the
// saves of one session (one engine context) are served by one such process,
// those of another session by another.
TEST_F(WebProcessRun, TheTriggersOfOneEngineContextAreServedByOneWebProcess)
{
    Start({{"Methods/Save", "//%attributes = {\"publishedWeb\":true}\n"
                            "Create new record([Customer])\n"
                            "[Customer]Name:=$1\n"
                            "Save current record([Customer])\n"
                            "Send html text(Value to text(Current process number)+\" \"+[Customer]City)\n"},
           {"Triggers/table_1", "[Customer]City:=Value to text(Current process number)\n"},
           // A preemptive process has no interprocess variables: the stop is
           // set by a cooperative process it starts.
           {"Methods/Stop", "//%attributes = {\"publishedWeb\":true}\n"
                            "$p:=Start new process(\"SetStop\";0;\"Stopper\")\nSend html text(\"bye\")\n"},
           {"Methods/SetStop", "<>stop:=True\n"}},
          {}, {}, [](const std::string& inProject) {
              const auto edit = [](const std::string& inPath, const std::string& inFind, const std::string& inPut) {
                  std::ifstream in(inPath);
                  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                  const size_t at = text.find(inFind);
                  ASSERT_NE(at, std::string::npos) << inPath;
                  text.insert(at, inPut);
                  apptest::WriteFile(inPath, text);
              };
              edit(inProject + "/Sources/settings.8ZSettings", "</standalone_server>",
                   "<options><web_processes preemptive=\"1\"/></options>");
              edit(inProject + "/Sources/catalog.8ZCatalog", "</table>", "<table_extra trigger_insert=\"true\"/>");
          });
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const auto save = [&](const std::string& inJar, const std::string& inName) {
        auto r = nettest::Curl({"-s", "-i", "-c", inJar, "-b", inJar, URL("/8zaction/Save/" + inName)});
        EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fOut;
        const std::string body = Body(r.fOut);
        const size_t space = body.find(' ');
        return std::make_pair(body.substr(0, space),
                              space == std::string::npos ? std::string() : body.substr(space + 1));
    };
    const std::string jarA = fTemp.Path() + "/a", jarB = fTemp.Path() + "/b";
    const auto [sessionA, triggerA] = save(jarA, "a1");
    ASSERT_FALSE(triggerA.empty());
    EXPECT_NE(triggerA, sessionA);   // not the session's own process
    EXPECT_EQ(save(jarA, "a2"), std::make_pair(sessionA, triggerA));
    const auto [sessionB, triggerB] = save(jarB, "b1");
    EXPECT_NE(sessionB, sessionA);
    ASSERT_FALSE(triggerB.empty());
    EXPECT_NE(triggerB, triggerA);
    EXPECT_NE(triggerB, sessionB);
    EXPECT_EQ(save(jarB, "b2"), std::make_pair(sessionB, triggerB));
}

TEST_F(WebProcessRun, WebConnectionAndWebAuthenticationMethodsAnswerCGIAndUnclaimedURLs)
{
    Start({{"DatabaseMethods/onWebConnection", "Send html text(\"connection \"+$1+\" from \"+$3)\n"},
           {"DatabaseMethods/onWebAuthentication", "$0:=(Position in text(\"deny\"; $1)=0)\n"},
           {"Methods/Who", kWho},
           {"Methods/Mark", "//%attributes = {\"publishedWeb\":true}\n<>marked:=True\nSend html text(\"marked\")\n"},
           {"Methods/Marked", "//%attributes = {\"publishedWeb\":true}\nSend html text(Value to text(<>marked))\n"}},
          "<>marked:=False\n");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto cgi = nettest::Curl({"-i", URL("/8zcgi/run?x=1")});
    EXPECT_EQ(nettest::StatusOf(cgi.fOut), 200) << cgi.fOut;
    EXPECT_EQ(Body(cgi.fOut), "connection /8zcgi/run?x=1 from 127.0.0.1");
    auto unclaimed = nettest::Curl({"-i", URL("/no/such/page.html")});
    EXPECT_EQ(nettest::StatusOf(unclaimed.fOut), 200) << unclaimed.fOut;
    EXPECT_EQ(Body(unclaimed.fOut), "connection /no/such/page.html from 127.0.0.1");
    // Refused by the web authentication method: 401, and the action does not run.
    auto refused = nettest::Curl({"-i", URL("/8zaction/Mark/deny")});
    EXPECT_EQ(nettest::StatusOf(refused.fOut), 401) << refused.fOut;
    EXPECT_EQ(Body(nettest::Curl({"-i", URL("/8zaction/Marked")}).fOut), "False");
    EXPECT_EQ(Body(nettest::Curl({"-i", URL("/8zaction/Mark/ok")}).fOut), "marked");
    // A malformed Authorization header is ignored, never a crash.
    for (const char* header : {"Authorization: Basic ###", "Authorization: Digest username=", "Authorization: x"}) {
        auto r = nettest::Curl({"-i", "-H", header, URL("/8zaction/Who")});
        EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << header << r.fOut;
    }
}

TEST_F(WebProcessRun, AWebRequestChangesItsUserOnlyUnderTheSyncPath)
{
    Start({{"DatabaseMethods/onWebConnection",
            "Change privileges(1;\"\")\nSend html text(Value to text(OK)+\" \"+$1)\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto sync = nettest::Curl({"-i", URL("/8ZSync/pull")});
    EXPECT_EQ(Body(sync.fOut), "1 /8ZSync/pull") << sync.fOut;
    auto other = nettest::Curl({"-i", URL("/pull/8ZSync/")});
    EXPECT_EQ(Body(other.fOut), "0 /pull/8ZSync/") << other.fOut;
}

TEST_F(WebProcessRun, DigestCredentialsPassTheWebAuthenticationMethodOnlyWithTheirPassword)
{
    // Digest authentication (password kind 2) in the settings' own element.
    fReadyPath = "/";
    // The test's own stop request passes without credentials.
    Start({{"DatabaseMethods/onWebAuthentication", "If ($1=\"/8zaction/Stop\")\n$0:=True\nElse\n"
                                                   "$0:=Validate digest web password($5; \"pw:1\")\nEnd if\n"},
           {"Methods/Who", kWho}},
          "", "digest=\"1\"/><options><web_passwords kind=\"2\"/></options><more x=\"1\"");
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto last = [](const std::string& inOut) { return nettest::StatusOf(inOut.substr(inOut.rfind("HTTP/1.1 "))); };
    auto challenge = nettest::Curl({"-i", URL("/8zaction/Who")});
    EXPECT_EQ(nettest::StatusOf(challenge.fOut), 401) << challenge.fOut;
    EXPECT_NE(challenge.fOut.find("WWW-Authenticate: Digest realm="), std::string::npos) << challenge.fOut;
    auto allowed = nettest::Curl({"-i", "--digest", "-u", "ann:pw:1", URL("/8zaction/Who")});
    EXPECT_EQ(last(allowed.fOut), 200) << allowed.fOut;
    auto wrong = nettest::Curl({"-i", "--digest", "-u", "ann:pw:2", URL("/8zaction/Who")});
    EXPECT_EQ(last(wrong.fOut), 401) << wrong.fOut;
    // A right answer for a nonce the server never gave out is refused.
    const std::string forged = std::string(48, 'f');
    const std::string response = ovak::CalcDigestPasswordChallenge("ann", "pw:1", "Sample", forged, "/8zaction/Who",
                                                                   "auth", "00000001", "cn", "MD5", "GET");
    auto replayed = nettest::Curl({"-i", "-H",
                                   "Authorization: Digest username=\"ann\", realm=\"Sample\", nonce=\"" + forged +
                                       "\", uri=\"/8zaction/Who\", qop=auth, nc=00000001, cnonce=\"cn\", "
                                       "response=\"" +
                                       response + "\"",
                                   URL("/8zaction/Who")});
    EXPECT_EQ(nettest::StatusOf(replayed.fOut), 401) << replayed.fOut;
}

TEST_F(WebProcessRun, TheRequestCommandsReadPartsHeadersAndBodyAndTheOptionsRoundTrip)
{
    Start({{"Methods/Parts", "//%attributes = {\"publishedWeb\":true}\n"
                             "Declare blob($blob)\n"
                             "Declare text($name; $type; $file; $text)\n"
                             "Declare text array(aNames; 0)\n"
                             "Declare text array(aValues; 0)\n"
                             "$n:=Web get body part count\n"
                             "$t:=Value to text($n)\n"
                             "For ($i;1;$n)\n"
                             "\tWeb get body part($i; $blob; $name; $type; $file)\n"
                             "\t$t:=$t+\"|\"+$name+\":\"+$file+\":\"+Value to text(Blob length($blob))\n"
                             "End for\n"
                             "Web get body part(1; $text; $name)\n"
                             "$t:=$t+\"|\"+$text\n"
                             "Get web form variables(aNames; aValues)\n"
                             "$t:=$t+\"|\"+Value to text(Array length(aNames))\n"
                             "Send html text($t)\n"},
           {"Methods/Body", "//%attributes = {\"publishedWeb\":true}\n"
                            "Declare text($b)\n"
                            "Declare text array(aH; 0)\n"
                            "Declare text array(aV; 0)\n"
                            "Get http body($b)\n"
                            "Get http header(aH; aV)\n"
                            "Send html text($b+\"|\"+aH{1}+\"=\"+aV{1}+\"|\"+aH{2}+\"=\"+aV{2})\n"},
           {"Methods/Options", "//%attributes = {\"publishedWeb\":true}\n"
                               "$t:=\"\"\n"
                               "Declare longint($v)\n"
                               "Declare text($s)\n"
                               "Declare longint array(aSel; 0)\n"
                               "Declare longint array(aVal; 0)\n"
                               "Append to array(aSel; 18)\nAppend to array(aVal; 40)\n"
                               "Append to array(aSel; 27)\nAppend to array(aVal; 50000)\n"
                               "Append to array(aSel; 29)\nAppend to array(aVal; 1)\n"
                               "Append to array(aSel; 39)\nAppend to array(aVal; 8443)\n"
                               "Append to array(aSel; 50)\nAppend to array(aVal; 3)\n"
                               "Append to array(aSel; 51)\nAppend to array(aVal; 2048)\n"
                               "Append to array(aSel; 71)\nAppend to array(aVal; 30)\n"
                               "Append to array(aSel; 72)\nAppend to array(aVal; 90)\n"
                               "Append to array(aSel; 78)\nAppend to array(aVal; 10)\n"
                               "Append to array(aSel; 83)\nAppend to array(aVal; 0)\n"
                               "Append to array(aSel; 84)\nAppend to array(aVal; 3)\n"
                               "Append to array(aSel; 85)\nAppend to array(aVal; 1)\n"
                               "Append to array(aSel; 86)\nAppend to array(aVal; 1)\n"
                               "Append to array(aSel; 87)\nAppend to array(aVal; 600)\n"
                               "Append to array(aSel; 91)\nAppend to array(aVal; 0)\n"
                               "Append to array(aSel; 16)\nAppend to array(aVal; 16777343)\n"
                               "Append to array(aSel; 17)\nAppend to array(aVal; 4)\n"
                               "Append to array(aSel; 99)\nAppend to array(aVal; 5)\n"
                               "For ($i;1;Array length(aSel))\n"
                               "\tWeb set session option(aSel{$i}; aVal{$i})\n"
                               "\t$v:=-1\n"
                               "\tWeb get session option(aSel{$i}; $v)\n"
                               "\t$t:=$t+Value to text(aSel{$i})+\"=\"+Value to text($v)+\";\"\n"
                               "End for\n"
                               "Web set session option(73; \"SID2\")\n"
                               "Web set session option(81; \"example.test\")\n"
                               "Web set session option(82; \"/app\")\n"
                               "Web set session option(17; \"UTF-8\")\n"
                               "Web set session option(23; \"127.0.0.1\")\n"
                               "For ($i;0;5)\n"
                               "\t$s:=\"?\"\n"
                               "\tWeb get session option(Choose value($i; 73; 81; 82; 17; 23; 15); $s)\n"
                               "\t$t:=$t+$s+\";\"\n"
                               "End for\n"
                               "Send html text($t)\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string file = fTemp.Path() + "/upload.bin";
    apptest::WriteFile(file, std::string("\x01\x02\x03\x04\x05", 5));
    auto parts = nettest::Curl({"-i", "-F", "field=some text", "-F",
                                "upload=@" + file + ";type=application/octet-stream", URL("/8zaction/Parts")});
    EXPECT_EQ(Body(parts.fOut), "2|field::9|upload:upload.bin:5|some text|2") << parts.fOut;
    // A multipart body with a broken boundary has no parts.
    auto broken =
        nettest::Curl({"-i", "-H", "Content-Type: multipart/form-data; boundary=zzz", "--data-binary",
                       "--zzz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx", URL("/8zaction/Parts")});
    EXPECT_EQ(Body(broken.fOut).substr(0, 2), "0|") << broken.fOut;

    auto body =
        nettest::Curl({"-i", "-H", "Content-Type: text/plain", "--data-binary", "the body", URL("/8zaction/Body")});
    EXPECT_EQ(Body(body.fOut), "the body|X-METHOD=POST|X-URL=/8zaction/Body") << body.fOut;

    auto options = nettest::Curl({"-i", URL("/8zaction/Options")});
    EXPECT_EQ(Body(options.fOut),
              "18=40;27=102400;29=1;39=8443;50=3;51=2048;71=30;72=90;78=10;83=0;84=3;85=1;86=1;87=600;91=0;"
              "16=16777343;17=4;99=0;SID2;example.test;/app;UTF-8;127.0.0.1;;")
        << options.fOut;
}

}   // namespace

TEST_F(WebProcessRun, AnErrorInAWebMethodSendsTheErrorDocumentToTheClient)
{
    Start({{"Methods/Broken", "//%attributes = {\"publishedWeb\":true}\nvX:=1\nEnd Use\nSend html text(\"after\")\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto r = nettest::Curl({"-s", "-i", URL("/8zaction/Broken")});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 500) << r.fOut;
    EXPECT_NE(r.fOut.find("Content-Type: application/xml; charset=UTF-8"), std::string::npos) << r.fOut;
    const std::string body = Body(r.fOut);
    EXPECT_EQ(body.find("after"), std::string::npos) << body;
    // The line is the failing statement's, counted from the method file's
    // first line.
    for (const char* part : {"<error><method>Broken</method><line>3</line>", "<contents>", "<description>[",
                             "<error_stack><frame component=\"", "task_name=\""})
        EXPECT_NE(body.find(part), std::string::npos) << part << "\n" << body;
    // The web process goes on serving.
    EXPECT_EQ(nettest::StatusOf(nettest::Curl({"-s", "-i", URL("/8zwebtest")}).fOut), 200);
    // The server's log names the method and the line, not the request.
    ASSERT_TRUE(fApp.Stop());
    EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fErr;
    const std::string& log = fApp.Result().fErr;
    const size_t at = log.find("A web method failed (500): method \"Broken\" at line 3, error ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(line.find("8zaction"), std::string::npos) << line;
    EXPECT_EQ(line.find("End Use"), std::string::npos) << line;
}

// A header that a request's text would split is refused, whatever line end
// it carries (CR LF, LF, CR) and whether it is in the name or the value, in
// the one-text form and in the arrays: the method gets an error and nothing
// of that call reaches the client, where curl reads every header line of
// the answer. A header without a line end is still set.
TEST_F(WebProcessRun, AHeaderHoldingALineEndIsRefusedAndNothingOfItIsSent)
{
    const std::string catcher = "<>caught:=0\nOn error call(\"HdrCaught\")\n";
    const std::string answer = "On error call(\"\")\nSend html text(\"caught \"+Value to text(<>caught))\n";
    Start(
        {{"Methods/HdrCaught", "<>caught:=<>caught+1\n"},
         {"Methods/WebHdr",
          "//%attributes = {\"publishedWeb\":true}\n" + catcher + "Set http header(\"X-Echo: \"+$1)\n" + answer},
         {"Methods/WebHdrValue", "//%attributes = {\"publishedWeb\":true}\n" + catcher +
                                     "Declare text array(aN;2)\nDeclare text array(aV;2)\n"
                                     "aN{1}:=\"X-Good\"\naV{1}:=\"1\"\naN{2}:=\"X-Echo\"\naV{2}:=$1\n"
                                     "Set http header(aN;aV)\n" +
                                     answer},
         {"Methods/WebHdrName", "//%attributes = {\"publishedWeb\":true}\n" + catcher +
                                    "Declare text array(aN;2)\nDeclare text array(aV;2)\n"
                                    "aN{1}:=\"X-Good\"\naV{1}:=\"1\"\naN{2}:=\"X\"+Part of a text($1;2)\naV{2}:=\"v\"\n"
                                    "Set http header(aN;aV)\n" +
                                    answer},
         {"Methods/WebHdrBare",
          "//%attributes = {\"publishedWeb\":true}\nSet http header(\"X-Echo: \"+$1)\nSend html text(\"after\")\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // The answer's header lines, each cut at whatever line end ends it.
    auto headLines = [](const std::string& inOut) {
        std::vector<std::string> lines;
        const size_t end = inOut.find("\r\n\r\n");
        std::string line;
        for (char c : inOut.substr(0, end)) {
            if (c == '\r' || c == '\n') {
                if (!line.empty())
                    lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty())
            lines.push_back(line);
        return lines;
    };
    auto hasLineStarting = [](const std::vector<std::string>& inLines, const std::string& inStart) {
        return std::any_of(inLines.begin(), inLines.end(), [&](const std::string& l) {
            return l.size() >= inStart.size() && ovak::HTTPEqualNoCase(l.substr(0, inStart.size()), inStart);
        });
    };
    for (const char* method : {"WebHdr", "WebHdrValue", "WebHdrName"}) {
        for (const char* lineEnd : {"%0d%0a", "%0a", "%0d"}) {
            const std::string path = std::string("/8zaction/") + method + "/abc" + lineEnd + "Set-Cookie:%20evil=1";
            auto r = nettest::Curl({"-s", "-i", URL(path)});
            const std::string what = std::string(method) + " " + lineEnd + "\n" + r.fOut;
            EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << what;
            EXPECT_EQ(Body(r.fOut), "caught 1") << what;
            const auto lines = headLines(r.fOut);
            EXPECT_FALSE(hasLineStarting(lines, "Set-Cookie: evil")) << what;
            EXPECT_EQ(r.fOut.find("evil"), std::string::npos) << what;
            EXPECT_FALSE(hasLineStarting(lines, "X-Echo")) << what;
            EXPECT_FALSE(hasLineStarting(lines, "X-Good")) << "nothing of a refused call is set: " << what;
        }
    }
    // Without a line end the headers are set, and no error is raised.
    auto plain = nettest::Curl({"-s", "-i", URL("/8zaction/WebHdr/abc")});
    EXPECT_EQ(Body(plain.fOut), "caught 0") << plain.fOut;
    EXPECT_TRUE(hasLineStarting(headLines(plain.fOut), "X-Echo: /abc")) << plain.fOut;
    auto pair = nettest::Curl({"-s", "-i", URL("/8zaction/WebHdrValue/abc")});
    EXPECT_EQ(Body(pair.fOut), "caught 0") << pair.fOut;
    EXPECT_TRUE(hasLineStarting(headLines(pair.fOut), "X-Good: 1")) << pair.fOut;
    EXPECT_TRUE(hasLineStarting(headLines(pair.fOut), "X-Echo: /abc")) << pair.fOut;
    auto name = nettest::Curl({"-s", "-i", URL("/8zaction/WebHdrName/abc")});
    EXPECT_EQ(Body(name.fOut), "caught 0") << name.fOut;
    EXPECT_TRUE(hasLineStarting(headLines(name.fOut), "Xabc: v")) << name.fOut;
    // Uncaught, the error stops the method: its error document says why.
    auto bare = nettest::Curl({"-s", "-i", URL("/8zaction/WebHdrBare/abc%0d%0aSet-Cookie:%20evil=1")});
    EXPECT_EQ(nettest::StatusOf(bare.fOut), 500) << bare.fOut;
    EXPECT_FALSE(hasLineStarting(headLines(bare.fOut), "Set-Cookie: evil")) << bare.fOut;
    EXPECT_NE(Body(bare.fOut).find("line end"), std::string::npos) << bare.fOut;
    EXPECT_EQ(Body(bare.fOut).find("after"), std::string::npos) << bare.fOut;
}

// With automatic variables on, the posted form fields fill the process
// variables they name, converted to each variable's kind, before the method
// runs; a field whose name is not a plain variable is ignored.
TEST_F(WebProcessRun, PostedFieldsFillTheVariablesTheyNameAndNothingElse)
{
    Start({{"Methods/Declare", "//%attributes = {\"publishedWeb\":true}\n"
                               "Declare boolean(vBool; vBool2)\nDeclare real(vReal)\nDeclare longint(vLong)\n"
                               "Declare date(vDate)\nDeclare blob(vBlob)\nDeclare text(vPlain; vEvil)\n"
                               "Declare text array(aNames; 3)\n"
                               "vPlain:=\"kept\"\nvEvil:=\"kept\"\n"
                               "Send html text(\"declared\")\n"},
           {"Methods/Show", "//%attributes = {\"publishedWeb\":true}\n"
                            "$t:=vText+\"|\"+Value to text(vBool)+\"|\"+Value to text(vBool2)+\"|\"\n"
                            "$t:=$t+Value to text(vReal)+\"|\"+Value to text(vLong)+\"|\"+aNames{2}+\"|\"\n"
                            "$t:=$t+Value to text(Year of a date(vDate))+\"|\"+Value to text(OK)+\"|\"\n"
                            "$t:=$t+Value to text(Blob length(vBlob))+\"|\"+vPlain+\"|\"+vEvil+\"|\"+vRaw\n"
                            "Send html text($t)\n"}},
          {}, {}, [](const std::string& inProject) {
              const std::string settings = inProject + "/Sources/settings.8ZSettings";
              std::ifstream in(settings);
              std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
              const std::string close = "</standalone_server>";
              text.insert(text.find(close), "<misc automatic_variables_management=\"1\"/>");
              apptest::WriteFile(settings, text);
          });
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    const std::string jar = fTemp.Path() + "/cookies";
    auto declared = nettest::Curl({"-s", "-c", jar, URL("/8zaction/Declare")});
    ASSERT_EQ(declared.fOut, "declared");
    const std::string file = fTemp.Path() + "/upload.bin";
    apptest::WriteFile(file, std::string("\x01\x02\x03\x04\x05", 5));
    // The same session's process sees the fields of a multipart post.
    auto shown = nettest::Curl({"-s",
                                "-b",
                                jar,
                                "-F",
                                "vText=hello",
                                "-F",
                                "vBool=FALSE",
                                "-F",
                                "vBool2=no",
                                "-F",
                                "vReal=2.5",
                                "-F",
                                "vLong=42",
                                "-F",
                                "aNames{2}=second",
                                "-F",
                                "vDate=3/5/2024",
                                "-F",
                                "ok=1",
                                "-F",
                                "vBlob=@" + file + ";type=application/octet-stream",
                                "-F",
                                "vPlain{1}=element of a text",
                                "-F",
                                "vEvil:=\"changed\"=x",
                                "-F",
                                "<>stop=1",
                                "-F",
                                "[Table_1]Field_1=x",
                                "-F",
                                "vPlain+vEvil=y",
                                "-F",
                                std::string("vRaw=\x01raw"),
                                URL("/8zaction/Show")});
    // The file's part: its name and media type as UTF-16 lines (66
    // characters), then its 5 bytes.
    EXPECT_EQ(shown.fOut, "hello|False|True|2.5|42|second|2024|1|137|kept|kept|raw") << shown.fOut;
    // An empty OK field sets OK to false (a form-encoded post this time).
    auto empty = nettest::Curl({"-s", "-b", jar, "--data", "OK=&vText=again", URL("/8zaction/Show")});
    EXPECT_EQ(empty.fOut.substr(0, 6), "again|") << empty.fOut;
    EXPECT_NE(empty.fOut.find("|2024|0|"), std::string::npos) << empty.fOut;
    // <>stop was not set: the application still serves.
    EXPECT_EQ(nettest::StatusOf(nettest::Curl({"-s", "-i", URL("/8zwebtest")}).fOut), 200);
}

// The error display of a web process sends the errors to the client: a
// failing web connection method answers the error document (with the
// error's words), not the server's bare 500 page, and the process goes on
// serving.
TEST_F(WebProcessRun, AnErrorInTheWebConnectionMethodSendsTheErrorDocument)
{
    Start({{"DatabaseMethods/onWebConnection", "If ($1=\"/8zcgi/fail\")\n\tvX:=1\n\tEnd Use\nEnd if\n"
                                               "Send html text(\"fine\")\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto r = nettest::Curl({"-s", "-i", URL("/8zcgi/fail")});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 500) << r.fOut;
    EXPECT_NE(r.fOut.find("Content-Type: application/xml; charset=UTF-8"), std::string::npos) << r.fOut;
    const std::string body = Body(r.fOut);
    for (const char* part : {"<error><method>", "<error_stack><frame component=\"", "task_name=\""})
        EXPECT_NE(body.find(part), std::string::npos) << part << "\n" << body;
    // The error's words, not its bare number.
    EXPECT_NE(body.find("End use has no matching Use."), std::string::npos) << body;
    EXPECT_EQ(body.find("fine"), std::string::npos) << body;
    auto fine = nettest::Curl({"-s", "-i", URL("/8zcgi/other")});
    EXPECT_EQ(nettest::StatusOf(fine.fOut), 200) << fine.fOut;
    EXPECT_EQ(Body(fine.fOut), "fine");
}

// The process list gives each web process the URL of the request it is
// serving: the method listing the processes sees its own request.
TEST_F(WebProcessRun, TheProcessListShowsTheURLAWebProcessServes)
{
    Start({{"Methods/Activity", "//%attributes = {\"publishedWeb\":true}\n"
                                "$a:=Get activity\n$t:=\"\"\n"
                                "For ($i;0;$a.processes.length-1)\n"
                                "\tIf ($a.processes[$i].type=-3)\n"
                                "\t\t$t:=$t+$a.processes[$i].url+\";\"\n"
                                "\tEnd if\n"
                                "End for\n"
                                "Send html text($t)\n"}});
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    auto r = nettest::Curl({"-s", URL("/8zaction/Activity/rest?x=1")});
    EXPECT_NE(r.fOut.find("/8zaction/Activity/rest?x=1;"), std::string::npos) << r.fOut;
}

// A new database names no HTTPS in its settings and has no certificate: the
// server serves HTTP, HTTPS stays off, and the log and the server
// information say why.
TEST_F(WebProcessRun, WithoutACertificateTheDefaultHTTPSStaysOffAndHTTPServes)
{
    const int httpsPort = nettest::PickFreePort();
    Start({{"Methods/Security", "//%attributes = {\"publishedWeb\":true}\n"
                                "$info:=Get web server info\n"
                                "Send html text(Json stringify($info.security))\n"}},
          {}, {}, [httpsPort](const std::string& inProject) {
              const std::string file = inProject + "/Sources/settings.8ZSettings";
              std::ifstream in(file);
              std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
              in.close();
              const std::string given = " allow_ssl=\"0\"";
              text.replace(text.find(given), given.size(), " https_port_number=\"" + std::to_string(httpsPort) + "\"");
              apptest::WriteFile(file, text);
          });
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    EXPECT_EQ(nettest::Curl({"-s", "-k", "https://127.0.0.1:" + std::to_string(httpsPort) + "/8zwebtest"}).fExit, 7);
    const std::string security = Body(nettest::Curl({"-s", "-i", URL("/8zaction/Security")}).fOut);
    EXPECT_NE(security.find("\"HTTPSEnabled\":false"), std::string::npos) << security;
    EXPECT_NE(security.find("\"HTTPSDisabledReason\":\"HTTPS is off: the certificates folder"), std::string::npos)
        << security;
    ASSERT_TRUE(fApp.Stop());
    EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fErr;
    EXPECT_NE(fApp.Result().fErr.find("HTTPS is off"), std::string::npos) << fApp.Result().fErr;
}
