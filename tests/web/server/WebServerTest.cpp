// The web server object with its URL handler, against curl on 127.0.0.1
// at ports the tests pick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VLog.h"
#include "platform/engine/DB8ZApplicationIntf.h"
#include "platform/mac/ShellServices.h"
#include "toolbox/tasks/VPreferences.h"
#include "prefs/V8ZSettingsWebKeys.h"
#include "Sources/CoreRuntime/VDBParameters.h"
#include "Sources/CoreRuntime/VEnvironmentLog.h"
#include "platform/core/VSplitableLogFile.h"
#include "database/V8ZDatabase.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TestDaemon.h"
#include "web/detail/V8ZAuthenticationManager.h"
#include "web/detail/V8ZURLHTTPRequestHandler.h"
#include "web/VWebServer.h"
#include "web/VWebCommands.h"
#include "plugins/sdk/8ZPluginAPI.h"
#include "plugins/V8ZPluginCalls.h"
#include "pluginhost/webserver/V8ZWebPluginServices.h"
#include "platform/core/VFolder.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VHTTPClient.h"
#include "platform/network/VSslFramework.h"
#include "web/VWebServerInfos.h"
#include "tests/support/PackedField.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

std::string Text(const VJSONValue& inValue)
{
    VString text;
    inValue.GetString(text);
    return text.ToStdString();
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fRoot.Write("WebFolder/index.html", "<html>index</html>");
        fRoot.Write("WebFolder/data.json", "{\"a\":1}");
        fServer = VWebServer::Create(nullptr, VString(fRoot.fPath.c_str()));
        fServer->Init();
        fPort = nettest::PickFreePort();
        fServer->GetSettings().SetListeningIPAddress(VString("127.0.0.1"));
        fServer->GetSettings().SetListeningPortNumber(fPort);
        fServer->GetSettings().SetHTTPSPortNumber(nettest::PickFreePort());
        // No database, so no security manager: the service pages are open
        // (to this machine) only without authentication.
        fServer->GetSettings().SetAuthentificationMethod(0);
    }
    void TearDown() override
    {
        fServer->Stop(true);
        delete fServer;
        VErrorContext::Current().Clear();
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }

    nettest::TempFolder fRoot;
    VWebServer* fServer = nullptr;
    int fPort = 0;
};

TEST_F(WebServerTest, AnswersTheServicePagesStaticFilesAndUnknownURLs)
{
    ASSERT_TRUE(fServer->Start(false));
    EXPECT_TRUE(fServer->IsRunning());
    auto test = nettest::Curl({"-i", "-A", "probe/1", URL("/8zwebtest")});
    EXPECT_EQ(nettest::StatusOf(test.fOut), 200) << test.fOut;
    EXPECT_NE(test.fOut.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
    std::string body = test.fOut.substr(test.fOut.find("\r\n\r\n") + 4);
    std::vector<std::string> lines;
    for (size_t pos = 0;;) {
        size_t next = body.find('\n', pos);
        lines.push_back(body.substr(pos, next - pos));
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << body;
    EXPECT_TRUE(lines[0].starts_with("Date: ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" GMT")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Server: 8Z")) << lines[1];
    EXPECT_EQ(lines[2], "User-Agent: probe/1 @ 127.0.0.1");

    struct Case {
        const char* fPath;
        int fStatus;
        const char* fType;
    } cases[] = {
        {"/8ZWEBTEST", 200, "text/plain"},   // the prefixes compare without case
        {"/8zblank", 200, "text/html"},
        {"/8zstats", 200, "application/xml"},
        {"/data.json", 200, "application/json"},
        {"/", 200, "text/html"},
        {"/missing.html", 404, nullptr},
        {"/8zscript/x", 404, nullptr},
        {"/8zaction/", 404, nullptr},
        {"/8zaction/a@b/c", 404, nullptr},
        {"/8zsync/x", 404, nullptr},              // synchronisation not allowed
        {"/8zaction/Find/x?y=1", 503, nullptr},   // no web process serves it yet
        {"/8zsqlauth/x", 500, nullptr},           // served only for the host database
    };
    for (const auto& c : cases) {
        auto r = nettest::Curl({"-i", URL(c.fPath)});
        EXPECT_EQ(nettest::StatusOf(r.fOut), c.fStatus) << c.fPath << "\n" << r.fOut;
        if (c.fType != nullptr) {
            EXPECT_NE(r.fOut.find(std::string("Content-Type: ") + c.fType), std::string::npos) << c.fPath;
        }
    }
    auto blank = nettest::Curl({URL("/8zblank")});
    EXPECT_EQ(blank.fOut, STRING_BLANK_HTML_FILE);
}

// The service paths found without the manager's patterns are those its
// patterns find, in any case; paths with control or non-ASCII characters
// go through the patterns.
TEST_F(WebServerTest, TheServicePathsThatNeedAuthenticationAreThoseOfThePatterns)
{
    auto* manager = new V8ZAuthenticationManager(fServer);
    const struct {
        const char* fPath;
        bool fService;
    } cases[] = {
        {"/8zwebtest", true},
        {"/8ZWebTest", true},
        {"/8zblank", true},
        {"/8zstats", true},
        {"/8zHTMLstats", true},
        {"/8zcacheclear", true},
        {"/8zsync/", true},
        {"/8zSQLauth/x/y", true},
        {"/8zsync", false},
        {"/8zstatsx", false},
        {"/x/8zwebtest", false},
        {"/8zaction/Hello", false},
        {"/8zwebtest/", false},
        {"", false},
        {"/8zsqlauthx/", false},
        {"/8zsync/\n", true},
        {"/8zwebtest\n", true},
        {"/8zwebtest\r\n", true},
        {"/8zwebtest\n\n", false},
        {"/8z\xC5\xBFync/", true},
        {"/8zblan\xE2\x84\xAA", true},
        {"/8zcgi/\xC3\xA9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager->_NeedAuthenticationByPatterns(c.fPath), c.fService) << c.fPath;
        EXPECT_EQ(manager->_NeedAuthentication(c.fPath), c.fService) << c.fPath;
    }
    manager->Release();
}

TEST_F(WebServerTest, SplitsActionURLsIntoMethodAndParameter)
{
    struct Case {
        const char* fPath;
        const char* fQuery;
        const char* fMethod;
        const char* fParameter;
    } cases[] = {
        {"/8zaction/Find/x/y", "a=1", "Find", "/x/y?a=1"},
        {"/8zaction/Find", "", "Find", ""},
        {"/8zaction/Find", "x=1", "Find", "?x=1"},
        {"/8zaction/", "", "", ""},
    };
    for (const auto& c : cases) {
        std::string method, parameter;
        V8ZURLHTTPRequestHandler::SplitActionURL(c.fPath, c.fQuery, method, parameter);
        EXPECT_EQ(method, c.fMethod) << c.fPath;
        EXPECT_EQ(parameter, c.fParameter) << c.fPath;
    }
    EXPECT_EQ(V8ZURLHTTPRequestHandler::_BeautifyIPString(VString("::ffff:10.0.0.1")).ToStdString(), "10.0.0.1");
    EXPECT_EQ(V8ZURLHTTPRequestHandler::_BeautifyIPString(VString("::1")).ToStdString(), "::1");
}

TEST_F(WebServerTest, PatternsFollowThePreemptiveSetting)
{
    auto* created = new V8ZURLHTTPRequestHandler(fServer);
    V8ZURLHTTPRequestHandler& handler = *created;
    std::vector<VString> patterns;
    ASSERT_EQ(handler.GetPatterns(&patterns), VE_OK);
    ASSERT_EQ(patterns.size(), 4u);
    EXPECT_EQ(patterns[1].ToStdString(), "(?i)^/8z(action|sync|sqlauth|cgi|script)/.*");
    // The system's style sheets and the pictures of tag pages.
    EXPECT_EQ(patterns[3].ToStdString(), "(?i)^/8z(img)?/.*");
    fServer->GetSettings().SetUsePreemptive8ZProcesses(true);
    ASSERT_EQ(handler.GetPatterns(&patterns), VE_OK);
    EXPECT_EQ(patterns[1].ToStdString(), "(?i)^/8z(action|cgi|script)/.*");
    EXPECT_EQ(handler.GetPatterns(nullptr), MakeHTTPError(1004));
    created->Release();
}

TEST_F(WebServerTest, AFailedStartReportsItsWebServerErrorAndStaysStopped)
{
    // A port already in use: 1030, naming both ports.
    int busyPort = fPort;
    IHTTPServerProject* squatter = GetHTTPServerComponent()->NewProject();
    squatter->GetSettings().SetListeningAddress("127.0.0.1");
    squatter->GetSettings().SetListeningPort(busyPort);
    ASSERT_EQ(squatter->Start(), VE_OK);
    EXPECT_FALSE(fServer->Start(false));
    EXPECT_FALSE(fServer->IsRunning());
    VErrorBase* last = VErrorContext::Current().GetLast();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetError(), VE_WEB_PORT_IN_USE);
    squatter->Stop();
    squatter->Release();
    VErrorContext::Current().Clear();
    // A listening address of another machine: 1029.
    fServer->GetSettings().SetListeningIPAddress(VString("192.0.2.77"));
    EXPECT_FALSE(fServer->Start(false));
    ASSERT_NE(VErrorContext::Current().GetLast(), nullptr);
    EXPECT_EQ(VErrorContext::Current().GetLast()->GetError(), VE_WEB_LISTENING_ADDRESS_NOT_LOCAL);
    EXPECT_FALSE(fServer->IsRunning());
}

TEST_F(WebServerTest, ServesHTTPSWithTheDatabaseFolderCertificateAndHSTS)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    fServer->GetSettings().SetHTTPSEnabled(true);
    fServer->GetSettings().SetHSTSEnabled(true);
    ASSERT_TRUE(fServer->Start(false));
    std::string https = "https://127.0.0.1:" + std::to_string(fServer->GetBoundHTTPSPort());
    auto r = nettest::Curl({"-i", "--cacert", (fRoot.fPath / "cert.pem").string(), https + "/8zwebtest"});
    EXPECT_EQ(nettest::StatusOf(r.fOut), 200) << r.fErr;
    EXPECT_NE(r.fOut.find("Strict-Transport-Security: max-age=63072000"), std::string::npos) << r.fOut;
}

namespace {

// A database whose settings are a preferences object of the test's.
class SettingsDatabase : public V8ZDatabase {
public:
    explicit SettingsDatabase(VPreferences* inSettings) : fSettings(inSettings) {}
    VPreferences* GetDatabaseSettings() const override { return fSettings; }

private:
    VPreferences* fSettings;
};

VLogger* sLogger = nullptr;

}   // namespace

// A new database's settings name no HTTPS, which is on by default: without a
// certificate the start serves HTTP alone and says why; HTTPS named in the
// settings still refuses to start without one.
TEST_F(WebServerTest, HTTPSOnlyByDefaultLeavesHTTPServingUntilThereIsACertificate)
{
    VPreferences prefs;
    prefs.SetValue(SettingsWeb::listening_address, VString("127.0.0.1"));
    prefs.SetValue(SettingsWeb::port_number, int32_t(fPort));
    const int httpsPort = nettest::PickFreePort();
    prefs.SetValue(SettingsWeb::https_port_number, int32_t(httpsPort));
    SettingsDatabase database(&prefs);
    VWebServer* server = VWebServer::Create(&database, VString(fRoot.fPath.c_str()));
    server->Init();
    auto logger = AdoptRef(new VLogger());
    auto captured = AdoptRef(new VCaptureLogOutput());
    logger->AddOutput(captured.Get());
    sLogger = logger.Get();
    SetApplicationLoggerGetter([]() -> ILogger* { return sLogger; });
    const std::string https = "https://127.0.0.1:" + std::to_string(httpsPort) + "/8zwebtest";

    ASSERT_TRUE(server->Start(false));
    EXPECT_EQ(nettest::StatusOf(nettest::Curl({"-s", "-i", URL("/8zwebtest")}).fOut), 200);
    EXPECT_EQ(nettest::Curl({"-s", "-k", https}).fExit, 7);   // nothing listens there
    VJSONObject* info = server->RetainWebServerInfo(nullptr);
    VJSONObject* security = info->GetProperty(VString("security")).GetObject();
    ASSERT_NE(security, nullptr);
    EXPECT_FALSE(security->GetProperty(VString("HTTPSEnabled")).IsTrue());
    const std::string reason = Text(security->GetProperty(VString("HTTPSDisabledReason")));
    EXPECT_NE(reason.find("\"cert.pem\""), std::string::npos) << reason;
    EXPECT_NE(reason.find(fRoot.fPath.string()), std::string::npos) << reason;
    info->Release();
    const std::vector<VLogEntry> entries = captured->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fLevel, kLOG_WARNING);
    EXPECT_EQ(entries[0].fMessage.ToStdString(), reason);
    server->Stop(false);

    // With a certificate the default serves HTTPS too, and the reason is gone.
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    ASSERT_TRUE(server->Start(false));
    EXPECT_EQ(
        nettest::StatusOf(nettest::Curl({"-s", "-i", "--cacert", (fRoot.fPath / "cert.pem").string(), https}).fOut),
        200);
    info = server->RetainWebServerInfo(nullptr);
    EXPECT_FALSE(info->GetProperty(VString("security")).GetObject()->HasProperty(VString("HTTPSDisabledReason")));
    info->Release();
    server->Stop(false);

    // Named in the settings, HTTPS without usable files refuses the start.
    fs::remove(fRoot.fPath / "key.pem");
    prefs.SetValue(SettingsWeb::allow_ssl, true);
    EXPECT_FALSE(server->Start(false));
    EXPECT_FALSE(server->IsRunning());
    ASSERT_NE(VErrorContext::Current().GetLast(), nullptr);
    EXPECT_EQ(VErrorContext::Current().GetLast()->GetError(), VE_HTTP_TLS_SETUP);
    // The report is a resolved message that names the file at fault.
    const std::string message = VErrorContext::Current().GetLast()->GetMessage().ToStdString();
    EXPECT_NE(message.find((fRoot.fPath / "key.pem").string()), std::string::npos) << message;
    EXPECT_EQ(message.find("ERR_"), std::string::npos) << message;
    EXPECT_NE(nettest::Curl({"-s", URL("/8zwebtest")}).fExit, 0);
    SetApplicationLoggerGetter(nullptr);
    sLogger = nullptr;
    server->Stop(true);
    delete server;
}

TEST_F(WebServerTest, LogsCLFLinesInTheLogsFolderAndWritesNoMissingWebFolder)
{
    fs::remove_all(fRoot.fPath / "WebFolder");
    fServer->GetSettings().SetLogFormat(LOG_FORMAT_CLF);
    ASSERT_TRUE(fServer->Start(false));
    // A missing web folder is not made in the database's folder.
    EXPECT_FALSE(fs::exists(fRoot.fPath / "WebFolder"));
    nettest::Curl({URL("/8zwebtest")});
    nettest::Curl({URL("/nothing")});
    // A request's line is written once its answer has gone out.
    std::string log;
    for (int attempt = 0; attempt < 100 && std::count(log.begin(), log.end(), '\n') < 2; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = nettest::ReadFile(fRoot.fPath / "Logs" / "HTTPDebugLog.txt");
    }
    EXPECT_NE(log.find("\"GET /8zwebtest HTTP/1.1\" 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /nothing HTTP/1.1\" 404 "), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
    // Its home page is the default page, from memory, and nothing else is
    // there.
    for (const char* home : {"/", "/index.html"}) {
        const auto answer = nettest::Curl({"-s", "-i", URL(home)});
        EXPECT_EQ(nettest::StatusOf(answer.fOut), 200) << home;
        EXPECT_NE(answer.fOut.find("The web server of this database is running."), std::string::npos) << answer.fOut;
    }
    EXPECT_EQ(nettest::StatusOf(nettest::Curl({"-s", "-i", URL("/other.html")}).fOut), 404);
    EXPECT_FALSE(fs::exists(fRoot.fPath / "WebFolder"));
    // Once the user makes it, the folder's own pages are served.
    fs::create_directories(fRoot.fPath / "WebFolder");
    fRoot.Write("WebFolder/index.html", "mine");
    const auto own = nettest::Curl({"-s", URL("/index.html")});
    EXPECT_EQ(own.fOut, "mine");
}

TEST_F(WebServerTest, ServerInformationHasItsKeysStoppedAndRunning)
{
    const char* keys[] = {"started", "uptime", "httpRequestCount", "startMode", "SOAPServerStarted", "security",
                          "options"};
    fServer->GetSettings().SetIsServerAutostart(true);
    VJSONObject* stopped = fServer->RetainWebServerInfo(nullptr);
    for (const char* key : keys)
        EXPECT_TRUE(stopped->HasProperty(VString(key))) << key;
    EXPECT_FALSE(stopped->GetProperty(VString("started")).IsTrue());
    EXPECT_EQ(Text(stopped->GetProperty(VString("startMode"))), "automatic");
    EXPECT_FALSE(stopped->HasProperty(VString("cache")));
    stopped->Release();

    ASSERT_TRUE(fServer->Start(false));
    nettest::Curl({URL("/8zwebtest")});
    VJSONObject* options = new VJSONObject();
    (void)options->SetPropertyAsBool(VString("cacheInfo"), true);
    VJSONObject* running = fServer->RetainWebServerInfo(options);
    options->Release();
    for (const char* key : keys)
        EXPECT_TRUE(running->HasProperty(VString(key))) << key;
    EXPECT_TRUE(running->GetProperty(VString("started")).IsTrue());
    EXPECT_EQ(Text(running->GetProperty(VString("startMode"))), "manual");
    EXPECT_EQ(running->GetProperty(VString("httpRequestCount")).GetNumber(), 1.0);
    EXPECT_TRUE(running->HasProperty(VString("cache")));
    VJSONObject* opts = running->GetProperty(VString("options")).GetObject();
    ASSERT_NE(opts, nullptr);
    EXPECT_EQ(opts->GetProperty(VString("webPortID")).GetNumber(), double(fPort));
    running->Release();
    fServer->Stop(false);
    EXPECT_FALSE(fServer->IsRunning());
}

TEST_F(WebServerTest, TheGlueGivesTheTestURLTheServerStringTheSOAPSwitchAndEndsRESTSessions)
{
    // Stopped: no project to test, and no database gives the empty answers.
    EXPECT_TRUE(GetTestWebServerURL(nullptr).IsEmpty());
    EXPECT_FALSE(WebServerInfos::IsWebServerRunning(nullptr));
    EXPECT_EQ(WebServerInfos::GetHitsCount(nullptr), 0);
    VTime started(12345);
    WebServerInfos::GetStartingTime(started, nullptr);
    EXPECT_TRUE(started.IsNullDate());
    VDuration uptime(99);
    WebServerInfos::GetDurationSinceStart(uptime, nullptr);
    EXPECT_EQ(uptime.ConvertToMilliseconds(), 0);

    // The "Server:" header carries the program's version in hexadecimal.
    SetWebServerProgramVersion(0xF0011A2B);
    VString header, value;
    MakeServerString(header, false);
    MakeServerString(value, true);
    EXPECT_EQ(header.ToStdString(), "Server: 8Z/1A.2.B");
    EXPECT_EQ(value.ToStdString(), "8Z/1A.2.B");
    ASSERT_TRUE(fServer->Start(false));
    auto answer = nettest::Curl({"-i", URL("/8zwebtest")});
    EXPECT_NE(answer.fOut.find("\r\nServer: 8Z/1A.2.B\r\n"), std::string::npos) << answer.fOut;

    // The test page's address: the loopback address and the port unless it is 80.
    EXPECT_EQ(MakeTestWebServerURL(80).ToStdString(), "http://127.0.0.1/");
    EXPECT_EQ(MakeTestWebServerURL(8080).ToStdString(), "http://127.0.0.1:8080/");
    EXPECT_EQ(GetTestWebServerURL(fServer).ToStdString(), "");   // no database: nothing to test
    std::vector<VString> opened;
    ShellServices_SetHeadless(true);
    ShellServices_SetLogger([&](const VString& inURL) { opened.push_back(inURL); });
    DoTestWebServer(fServer);
    EXPECT_TRUE(opened.empty());
    ShellServices_SetLogger(nullptr);

    // The SOAP switch is the process's, and the general load sets it with the texts.
    SetAllowSoapServer(false);
    EXPECT_FALSE(GetAllowSoapServer());
    VPreferences prefs;
    prefs.SetValue(SettingsWeb::WebServices::name, VString("Orders"));
    fServer->GetSettings().LoadFromPreferences(&prefs);
    EXPECT_TRUE(GetAllowSoapServer());   // "allow_requests" defaults to true
    EXPECT_EQ(GetSoapServiceName().ToStdString(), "Orders");
    EXPECT_EQ(GetSoapWizardPrefix().ToStdString(), "proxy_");
    EXPECT_FALSE(GetSoapNamespace().IsEmpty());

    // The peak of web processes never goes down.
    int running = -1, peak = -1;
    WatchCountWebTasks(&running, &peak);
    EXPECT_GE(peak, running);
    WatchCountWebTasks(nullptr, &peak);

    // Stopping the server ends the REST sessions of the engine's contexts.
    int key = 0;
    auto* context = reinterpret_cast<CDB8ZBaseContext*>(&key);   // a key of the table only
    DB8ZSetContextSession(context, VUUID(true), VTime::Now());
    fServer->Stop(false);
    VUUID session(true);
    VTime expires;
    DB8ZGetContextSession(context, session, expires);
    EXPECT_TRUE(session.IsNullUUID());
    EXPECT_TRUE(expires.IsNullDate());
    db8z_ForgetContextSession(context);
}

TEST_F(WebServerTest, ABadDHParamsFileIsMadeAgainInTheBackgroundAndAGoodOneServesDHE)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
    const fs::path file = fRoot.fPath / "dhparams.pem";
    fRoot.Write("dhparams.pem", "not parameters");
    testsupport::ScopedEnv data("XDG_DATA_HOME", (fRoot.fPath / "share").string());
    fServer->GetSettings().SetHTTPSEnabled(false);
    EXPECT_EQ(fServer->CreateDHparamsIfNecessary(1024), nullptr);   // HTTPS off: nothing
    fServer->GetSettings().SetHTTPSEnabled(true);
    VTask* task = fServer->CreateDHparamsIfNecessary(1024);
    ASSERT_NE(task, nullptr);
    VString name;
    task->GetName(name);
    EXPECT_EQ(name.ToStdString(), "DHparam creation task");
    EXPECT_TRUE(task->WaitForDeath(180000));
    task->Release();
    // The new parameters are in the file and are the TLS layer's default;
    // the bad file went to the trash with where it came from.
    EXPECT_TRUE(SslFramework::CheckDHparamsFile(file.string()));
    EXPECT_EQ(SslFramework::GetDefaultDHparams(), nettest::ReadFile(file));
    EXPECT_EQ(nettest::ReadFile(fRoot.fPath / "share/Trash/files/dhparams.pem"), "not parameters");
    EXPECT_NE(nettest::ReadFile(fRoot.fPath / "share/Trash/info/dhparams.pem.trashinfo").find("Path=" + file.string()),
              std::string::npos);
    EXPECT_EQ(fServer->CreateDHparamsIfNecessary(1024), nullptr);   // the file passes now

    // A good file is used by the HTTPS listener: a DHE handshake gets its group.
    // The client is the openssl program over the same TLS library as the
    // server. A library built or changed without the finite-field key
    // exchange offers no DHE cipher even with no configuration at all: then
    // no such handshake can be made here. (The program's own configuration,
    // which the handshake below reads, must not take DHE away: that fails.)
    {
        const fs::path none = fRoot.Write("empty-openssl.cnf", "");
        testsupport::ScopedEnv bare("OPENSSL_CONF", none.string());
        if (nettest::Run({"openssl", "ciphers", "DHE-RSA-AES128-GCM-SHA256"}).fExit != 0)
            GTEST_SKIP() << "this machine's TLS library (libssl) offers no DHE cipher, even without any OpenSSL "
                            "configuration: it was built or changed without DHE, so no DHE handshake can be made";
    }
    auto group = nettest::Run(
        {"openssl", "genpkey", "-genparam", "-algorithm", "DH", "-pkeyopt", "group:ffdhe2048", "-out", file.string()});
    ASSERT_EQ(group.fExit, 0) << group.fErr;
    ASSERT_TRUE(fServer->Start(false));
    const std::string endpoint = "127.0.0.1:" + std::to_string(fServer->GetBoundHTTPSPort());
    auto dhe = nettest::Run({"openssl", "s_client", "-connect", endpoint, "-tls1_2", "-cipher",
                             "DHE-RSA-AES128-GCM-SHA256", "-CAfile", (fRoot.fPath / "cert.pem").string()},
                            "Q\n");
    EXPECT_NE(dhe.fOut.find("Server Temp Key: DH, 2048 bits"), std::string::npos) << dhe.fOut << dhe.fErr;
}

TEST_F(WebServerTest, OutgoingRequestsPresentTheClientCertificatesFolderNotTheServerCertificate)
{
    // A server that asks for a client certificate signed by "client-ca".
    const fs::path tls = fRoot.fPath / "tls";
    const fs::path clients = fRoot.fPath / "ClientCertificatesFolder";
    fs::create_directories(tls);
    fs::create_directories(clients);
    ASSERT_TRUE(nettest::MakeTestCertificate(tls));
    fs::rename(tls / "cert.pem", tls / "server-cert.pem");
    fs::rename(tls / "key.pem", tls / "server-key.pem");
    auto ca = nettest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                            (tls / "client-ca-key.pem").string(), "-out", (tls / "client-ca.pem").string(), "-days",
                            "2", "-subj", "/CN=client-ca"});
    ASSERT_EQ(ca.fExit, 0) << ca.fErr;
    auto request =
        nettest::Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", (clients / "key.pem").string(),
                      "-out", (tls / "client.csr").string(), "-subj", "/CN=web-client"});
    ASSERT_EQ(request.fExit, 0) << request.fErr;
    auto sign = nettest::Run({"openssl", "x509", "-req", "-in", (tls / "client.csr").string(), "-CA",
                              (tls / "client-ca.pem").string(), "-CAkey", (tls / "client-ca-key.pem").string(),
                              "-CAcreateserial", "-out", (clients / "cert.pem").string(), "-days", "2"});
    ASSERT_EQ(sign.fExit, 0) << sign.fErr;
    testsupport::ScopedEnv tlsFolder("OVAK_TLS_DIR", tls.string());
    nettest::StubServer stub("tests/web/server/data/client_cert_stub.py");
    ASSERT_NE(stub.fPid, 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(stub.fPort) + "/who";
    auto fetch = [&] {
        VHTTPClient client;
        EXPECT_TRUE(client.Init(url));
        client.SetCAFile((tls / "server-cert.pem").string());
        client.SetTimeouts(10, 20);
        const int result = client.Send(HTTP_CLIENT_GET);
        return std::make_pair(result, client.GetResponseBody());
    };
    // Without a client certificate folder's files the server refuses the handshake.
    auto refused = fetch();
    EXPECT_NE(refused.second, "client web-client");
    // The default folder is the database folder's "ClientCertificatesFolder".
    VFolder* folder = fServer->GetSettings().RetainCertificatesFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetPath().GetPath().ToStdString(), clients.string() + "/");   // a folder path ends with "/"
    fServer->GetSettings().SetCertificatesFolder(folder);                           // loads its files again
    folder->Release();
    auto accepted = fetch();
    EXPECT_EQ(accepted.second, "client web-client") << accepted.first;
    // A folder without usable files presents nothing; the HTTPS server's
    // certificate folder is left alone.
    auto empty = AdoptRef(new VFolder(VFilePath(VString((fRoot.fPath / "none").c_str()))));
    fServer->GetSettings().SetCertificatesFolder(empty.Get());
    EXPECT_NE(fetch().second, "client web-client");
    EXPECT_TRUE(fServer->GetSettings().GetSSLCertificatesFolderPath().IsEmpty());
}

// Plug-ins ask the host database's web server for its port and read and set
// the web process time-out; without a server the port is 80.
// A server whose certificate a private authority signed (openssl s_server,
// the authority made by the test): refused by the system's store alone,
// trusted once the client certificates folder holds the authority as
// "ca.pem", refused again when the folder has none.
TEST_F(WebServerTest, OutgoingRequestsTrustTheAuthorityOfTheClientCertificatesFolder)
{
    const fs::path tls = fRoot.fPath / "tls", trusted = fRoot.fPath / "trusted", plain = fRoot.fPath / "plain";
    for (const fs::path& folder : {tls, trusted, plain})
        fs::create_directories(folder);
    auto ca = nettest::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                            (tls / "ca-key.pem").string(), "-out", (trusted / "ca.pem").string(), "-days", "2", "-subj",
                            "/CN=private-ca", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign"});
    ASSERT_EQ(ca.fExit, 0) << ca.fErr;
    auto request =
        nettest::Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", (tls / "key.pem").string(), "-out",
                      (tls / "server.csr").string(), "-subj", "/CN=127.0.0.1"});
    ASSERT_EQ(request.fExit, 0) << request.fErr;
    const std::string extensions = (tls / "san.ext").string();
    fRoot.Write("tls/san.ext", "subjectAltName=IP:127.0.0.1\n");
    auto sign = nettest::Run({"openssl", "x509", "-req", "-in", (tls / "server.csr").string(), "-CA",
                              (trusted / "ca.pem").string(), "-CAkey", (tls / "ca-key.pem").string(), "-CAcreateserial",
                              "-out", (tls / "cert.pem").string(), "-days", "2", "-extfile", extensions});
    ASSERT_EQ(sign.fExit, 0) << sign.fErr;
    const int port = nettest::PickFreePort();
    testdaemon::Daemon server({"openssl", "s_server", "-accept", std::to_string(port), "-cert",
                               (tls / "cert.pem").string(), "-key", (tls / "key.pem").string(), "-www", "-quiet"});
    ASSERT_TRUE(server.IsRunning());
    ASSERT_TRUE(testdaemon::WaitForPort(port));
    const auto fetch = [&] {
        VHTTPClient client;
        EXPECT_TRUE(client.Init("https://127.0.0.1:" + std::to_string(port) + "/"));
        client.SetTimeouts(10, 20);
        const int result = client.Send(HTTP_CLIENT_GET);
        return std::make_pair(result, result == 0 ? client.GetHTTPStatusCode() : 0);
    };
    const auto setFolder = [&](const fs::path& inFolder) {
        auto folder = AdoptRef(new VFolder(VFilePath(VString(inFolder.c_str()))));
        fServer->GetSettings().SetCertificatesFolder(folder.Get());
    };
    setFolder(plain);
    EXPECT_EQ(fetch().first, kHTTPClientTransferFailed) << "the system's store does not know the authority";
    setFolder(trusted);
    const auto accepted = fetch();
    EXPECT_EQ(accepted.first, 0);
    EXPECT_EQ(accepted.second, 200);
    setFolder(plain);
    EXPECT_EQ(fetch().first, kHTTPClientTransferFailed);
}

TEST_F(WebServerTest, PluginsReadThePortAndTheProcessTimeOut)
{
    if (VTask::GetCurrent() == nullptr)
        ASSERT_TRUE(VTaskMgr::Init());
    plugins_InstallWebServerServices();
    parm none{};
    entreeexterne(-cbWebServerInfo, &none);
    const auto noneValue = none.value1;   // a field of the packed block
    EXPECT_EQ(noneValue, 80);
    VPreferences prefs;
    prefs.SetValue(SettingsWeb::listening_address, VString("127.0.0.1"));
    prefs.SetValue(SettingsWeb::port_number, int32_t(fPort));
    SettingsDatabase database(&prefs);
    InitHostWebServer(&database, VString(fRoot.fPath.c_str()));
    parm port{};
    entreeexterne(-cbWebServerInfo, &port);
    EXPECT_EQ(testsupport::Unpacked(port.value1), fPort);
    EXPECT_EQ(testsupport::Unpacked(port.value2), 0);
    const struct {
        int64_t fSet;
        int64_t fBefore;
    } steps[] = {{-1, 28800}, {600, 28800}, {-1, 600}, {0, 600}, {-1, 0}};
    for (const auto& step : steps) {
        parm timeout{};
        timeout.value1 = step.fSet;
        entreeexterne(-cbWebTimeout, &timeout);
        EXPECT_EQ(testsupport::Unpacked(timeout.value2), step.fBefore) << step.fSet;
    }
    CloseHostWebServer();
}

// The number of log files to keep that the database parameters set (from 0
// on) goes into the host web server's settings; a negative one leaves them.
TEST_F(WebServerTest, TheLogFilesToKeepOfTheDatabaseParametersGoToTheHostServersSettings)
{
    if (VTask::GetCurrent() == nullptr)
        ASSERT_TRUE(VTaskMgr::Init());
    const uint32_t splitDefault = VSplitableLogFile::GetDefaultMaxNumberToKeep();
    web_InstallServerCommands();
    VPreferences prefs;
    prefs.SetValue(SettingsWeb::listening_address, VString("127.0.0.1"));
    prefs.SetValue(SettingsWeb::port_number, int32_t(fPort));
    SettingsDatabase database(&prefs);
    InitHostWebServer(&database, VString(fRoot.fPath.c_str()));
    ASSERT_NE(GetHostWebServer(), nullptr);
    VDBParamRequest request;
    request.fSelector = 90;
    request.fSet = true;
    for (const auto& [set, kept] : {std::pair{7, 7}, std::pair{-1, 7}, std::pair{0, 0}, std::pair{12, 12}}) {
        request.fValue = set;
        bool unknown = true;
        (void)GetSetDBParam_local(request, &unknown);
        EXPECT_FALSE(unknown);
        EXPECT_EQ(GetHostWebServer()->GetSettings().GetLogMaxNumberToKeep(), kept) << set;
    }
    CloseHostWebServer();
    // Without a web server the set has nowhere to go and does no harm.
    request.fValue = 3;
    (void)GetSetDBParam_local(request, nullptr);
    VSplitableLogFile::SetDefaultMaxNumberToKeep(splitDefault);
}

}  // namespace
