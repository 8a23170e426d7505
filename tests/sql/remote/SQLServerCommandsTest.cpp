// The SQL target names (native ones told apart, addresses and ports read,
// unreadable ones refused before any connection), the data source list by
// type, the current target after switching to an ODBC source and back, the
// SQL server started and stopped by its commands (TLS with the package's
// certificate, the port closed after the stop), the address it listens on
// (the loopback unless the settings name another) and the socket policy file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../Sources/CoreRuntime/support/DataFixture.h"
#include "../../platform/network/support/NetTestSupport.h"
#include "prefs/V8ZSettingsServerKeys.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/folders/V8ZFolders.h"
#include "platform/core/VFolder.h"
#include "platform/engine/DB8ZSQLServer.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/network/VTCPEndPoint.h"
#include "sql/VODBCCommands.h"
#include "sql/VSQLBlocks.h"
#include "sql/VSQLServerCommands.h"
#include "sql/remote/detail/SQL8ZConnector.h"
#include "sql/remote/detail/VSQLRemoteNames.h"
#include "sql/remote/detail/VSQLRemoteProtocol.h"
#include "sql/remote/VSQLService.h"
#include "security/VSecurityManager.h"
#include "toolbox/tasks/VPreferences.h"
#include "tests/sql/support/ODBCDrivers.h"

using sqltest::kSQLiteDriver;

namespace datatest {
namespace {

using namespace sqlremote;
using ovak::VString;

// Tests the SQL server's plumbing at two levels. Name parsing, name resolving and the policy file
// are called directly; the commands run as interpreted code through the fixture's harness, which
// then reads back the script's variables. Server cases build a preferences object, hand it to
// sql_LoadSQLPreferences, start the service by command, direct call or launch setting, and observe
// it through GetSQLService, a socket or the kernel's tables. The service, the folder database, the
// security manager and the TLS requirement are shared beyond one test, so whoever changes them
// puts them back. The commands are installed once, by this initialiser.
const bool sServerCommandsInstalled = [] {
    sql_InstallCommands();
    sql_InstallODBCCommands();
    sql_InstallServerCommands();
    return true;
}();

TEST(RemoteSQLNames, NativeNamesAreReadOrRefused)
{
    // One row per name. In refused rows only the name and fRefused count; the kind, host, port and
    // TLS columns are filler there, since the loop leaves before comparing them.
    struct Case {
        const char* fName;
        RemoteSQLTarget::EKind fKind;
        const char* fHost;
        int32_t fPort;
        bool fSSL;
        bool fRefused;
    } cases[] = {
        // "IP:" names: the settings' port, no TLS unless the name says so.
        {"IP:10.0.0.5", RemoteSQLTarget::EKind::kAddress, "10.0.0.5", 19812, false, false},
        {"ip:10.0.0.5:1234", RemoteSQLTarget::EKind::kAddress, "10.0.0.5", 1234, false, false},
        {"IP:[::1]:1234:ssl", RemoteSQLTarget::EKind::kAddress, "::1", 1234, true, false},
        {"IP:[fe80::1]", RemoteSQLTarget::EKind::kAddress, "fe80::1", 19812, false, false},
        {"IP:host::ssl", RemoteSQLTarget::EKind::kAddress, "host", 19812, true, false},
        // "8Z:" names keep the settings' TLS choice without an SSL part.
        {"8Z:Shop:4321", RemoteSQLTarget::EKind::kServerName, "Shop", 4321, true, false},
        {"8Z:Shop", RemoteSQLTarget::EKind::kServerName, "Shop", 19812, true, false},
        {";DB8Z_SQL_LOCAL;", RemoteSQLTarget::EKind::kLocal, "", 19812, true, false},
        {"shop", RemoteSQLTarget::EKind::kOther, "", 19812, false, false},
        // Unreadable: refused, nothing to connect to.
        {"IP:[::1", RemoteSQLTarget::EKind::kOther, "", 0, false, true},
        {"IP:[::1]x", RemoteSQLTarget::EKind::kOther, "", 0, false, true},
        {"IP:10.0.0.5:abc", RemoteSQLTarget::EKind::kOther, "", 0, false, true},
        {"IP:10.0.0.5:70000", RemoteSQLTarget::EKind::kOther, "", 0, false, true},
        {"IP:", RemoteSQLTarget::EKind::kOther, "", 0, false, true},
        {"8Z::1234", RemoteSQLTarget::EKind::kOther, "", 0, false, true},
    };
    for (const Case& k : cases) {
        RemoteSQLTarget t;
        const ovak::VError err = ParseRemoteSQLName(VString(k.fName), 19812, true, t);
        // rfind with position 0 is a "starts with" test. Being native depends on the prefix alone:
        // "IP:[::1" counts as native although parsing refuses it, while "shop" and the local name
        // do not.
        EXPECT_EQ(IsNativePassThroughDSN(VString(k.fName)), std::string(k.fName).rfind("IP:", 0) == 0 ||
                                                                std::string(k.fName).rfind("ip:", 0) == 0 ||
                                                                std::string(k.fName).rfind("8Z:", 0) == 0)
            << k.fName;
        if (k.fRefused) {
            EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_BAD_NAME)) << k.fName;
            continue;
        }
        // Fatal, because the target's fields are worth comparing only after a successful parse.
        ASSERT_EQ(err, ovak::VE_OK) << k.fName;
        EXPECT_EQ(t.fKind, k.fKind) << k.fName;
        EXPECT_EQ(t.fHost.ToStdString(), k.fHost) << k.fName;
        // A name of another kind, such as "shop", is checked for its kind and its empty host only;
        // the port and TLS values in its row are not compared.
        if (k.fKind != RemoteSQLTarget::EKind::kOther) {
            EXPECT_EQ(t.fPort, k.fPort) << k.fName;
            EXPECT_EQ(t.fSSL, k.fSSL) << k.fName;
        }
    }
}

TEST(RemoteSQLNames, ConnectingGoesNowhereForBadOrForeignNames)
{
    // Preset to a value that none of the expectations use, so a match proves that the call wrote
    // the error itself.
    ovak::VError err = 1;
    EXPECT_EQ(ConnectToRemote8ZSQL(nullptr, VString("IP:[::1"), VString("a"), VString("b"), 1000, err), nullptr);
    EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_BAD_NAME));
    err = 1;
    EXPECT_EQ(ConnectToRemote8ZSQL(nullptr, VString("shop"), VString("a"), VString("b"), 1000, err), nullptr);
    // A null connection together with VE_OK means "not a native name", which a caller can tell
    // from a failed connection by the error alone.
    EXPECT_EQ(err, ovak::VE_OK);
    // A published name that no server answers to within the search time.
    EXPECT_EQ(ConnectToRemote8ZSQL(nullptr, VString("8Z:Nobody"), VString("a"), VString("b"), 1000, err), nullptr);
    EXPECT_EQ(err, ovak::MakeError(kRemoteNamesSignature, SQPS_ERR_NO_SERVER));
    // A port where nothing listens.
    const int port = nettest::PickFreePort();
    // The free port is only picked, not opened, so the name parses well and the failure comes from
    // the connection step, with a code different from that of a bad name.
    EXPECT_EQ(ConnectToRemote8ZSQL(nullptr, VString(("IP:127.0.0.1:" + std::to_string(port)).c_str()), VString("a"),
                                   VString("b"), 2000, err),
              nullptr);
    EXPECT_EQ(err, MakeSQCOError(SQCO_ERR_CONNECT));
}

// The connector's port names the discovery port the search asks.
class PortOnlyConnector : public ovak::IV8ZServerConnector {
public:
    explicit PortOnlyConnector(int32_t inPort) : fPort(inPort) {}
    bool GetServerPortNumber(int32_t& outPort) override
    {
        outPort = fPort;
        return true;
    }
    void SetServerPortNumber(int32_t inPort) override { fPort = inPort; }
    // This and OpenRemoteBase give fixed answers and open nothing; they exist because the
    // interface requires them.
    int32_t Connect(ovak::VDatabaseStartupParameters&, const VString&, ovak::VValueBag&, bool) override { return -1; }
    ovak::CDB8ZBase* OpenRemoteBase(const ovak::VUUID&, const ovak::VFolder*) override { return nullptr; }
    int32_t fPort;
};

TEST(RemoteSQLNames, APublishedNameIsResolvedByTheDiscoveryAnswer)
{
    ovak::V8ZServerDiscoveryServiceManager& publication = ovak::V8ZServerDiscoveryServiceManager::sInstance;
    // The published name is "Shöp" in UTF-8, while the search below asks for "Shop". The port
    // actually bound is read back afterwards and given to the connector, so no fixed discovery
    // port has to be free.
    ASSERT_TRUE(publication.Init(VString("Sh\xC3\xB6p"), 0, 19812, VString("127.0.0.1")));
    ASSERT_GT(publication.GetBoundPort(), 0);
    // Keeps the search on this machine's loopback addresses; the call with empty strings at the
    // end of the test undoes it.
    ovak::V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString("127.0.0.1"), VString("::1"));
    PortOnlyConnector connector(publication.GetBoundPort());
    // The connector lives on this test's stack and is registered by address, so it has to be
    // unregistered before the function returns. The checks from here on are non-fatal for that
    // reason: an ASSERT would return early and skip the cleanup.
    ovak::opening_SetServerConnector(&connector);
    // Names compare without diacritics; the address is the answer's host.
    VString address;
    EXPECT_EQ(Resolve8ZServerName(VString("Shop"), 3000, address), ovak::VE_OK);
    EXPECT_EQ(address.ToStdString(), "127.0.0.1");
    EXPECT_EQ(Resolve8ZServerName(VString("Other"), 200, address),
              ovak::MakeError(kRemoteNamesSignature, SQPS_ERR_NO_SERVER));
    EXPECT_TRUE(address.IsEmpty());
    ovak::opening_SetServerConnector(nullptr);
    ovak::V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString(), VString());
    publication.DeInit();
}

TEST(SocketPolicyFile, TheDisabledFileWinsAndOnlyXMLIsServed)
{
    nettest::TempFolder package;
    const std::string flash = "Settings/SQL/Flash/";
    const std::string policy =
        "<?xml version=\"1.0\"?><cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"19812\"/>"
        "</cross-domain-policy>";
    {
        // With neither file present, the policy counts as enabled but not existing, and reading it
        // gives an empty text. The three answers are separate: being enabled does not mean that
        // there is something to serve.
        VFlashPolicyFile none(package.fPath.string());
        EXPECT_TRUE(none.IsEnabled());
        EXPECT_FALSE(none.Exists());
        EXPECT_EQ(none.ReadPolicy(), "");
    }
    package.Write(flash + "socketpolicy.xml", policy);
    // A new object is made after each change to the folder, so the result does not depend on what
    // an earlier object may have kept.
    EXPECT_EQ(VFlashPolicyFile(package.fPath.string()).ReadPolicy(), policy);
    package.Write(flash + "disabled_socketpolicy.xml", policy);
    // The valid socketpolicy.xml is still in place here, so the empty text can come only from the
    // disabling file beside it.
    VFlashPolicyFile both(package.fPath.string());
    EXPECT_FALSE(both.IsEnabled());
    EXPECT_EQ(both.ReadPolicy(), "");
    // Has to go before the bad contents are tried; otherwise each of them would read as empty
    // because of this file and the loop would prove nothing.
    std::filesystem::remove(package.fPath / flash / "disabled_socketpolicy.xml");
    // Three different failures: text that is no XML, an element that is never closed, and
    // well-formed XML with the wrong root element.
    for (const char* bad : {"not xml at all", "<cross-domain-policy>", "<other/>"}) {
        package.Write(flash + "socketpolicy.xml", bad);
        EXPECT_EQ(VFlashPolicyFile(package.fPath.string()).ReadPolicy(), "") << bad;
    }
}

// Fixture for the command tests. It makes a temporary folder the application's package folder,
// which is where the server finds its certificate and policy file, and installs a script method
// that counts raised errors. Each test gets its own empty package, so a certificate or policy
// exists only if the test writes it.
class SQLServerCommandsTest : public DataFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sServerCommandsInstalled);
        DataFixture::SetUp();
        fFolders.fPackageFolder = ovak::VRefPtr<ovak::VFolder>(
            new ovak::VFolder(ovak::VFilePath(VString((fPackage.fPath.string() + "/").c_str()), ovak::FPS_POSIX)),
            false);
        fFolders.fName = VString("test");
        // The previous folder database is kept because the global is about to point at fFolders, a
        // member that dies with this fixture.
        fSavedFolders = ovak::Get8ZApplicationFolderDatabase();
        ovak::Set8ZApplicationFolderDatabase(&fFolders);
        // Each raised error adds one to <>errors, so a test can check that a failing command set
        // OK to 0 without raising anything. The counter is set to 0 before the method is
        // registered, as the method reads it.
        fHarness->AddMethod("catch", "<>errors:=<>errors+1");
        ASSERT_EQ(fHarness->Run("<>errors:=0"), 0);
        fHarness->Context().SetOnErrorMethod(VString("catch"));
    }
    // The order matters: the server stops while the folders and the base still exist, the global
    // leaves fFolders before that member is destroyed, and the ODBC state goes while its context
    // is alive. The result of the stop is ignored because many tests have no server running by
    // then. The harness is checked because TearDown also runs after a SetUp that failed early.
    void TearDown() override
    {
        (void)sql_StopSQLServer();
        ovak::Set8ZApplicationFolderDatabase(fSavedFolders);
        if (fHarness)
            ODBCCommands::Delete(&fHarness->Context());
        DataFixture::TearDown();
    }
    // Returns 0 when the script itself ran. A command's failure does not show here but in the
    // script's OK variable, which is why tests copy OK to a variable right after the command,
    // before a later one changes it.
    int Run(const std::string& inText) { return fHarness->Run(inText); }
    // The settings pushed as the database would push them.
    void Load(int32_t inPort, bool inSSL, bool inPolicy, bool inLaunch = false)
    {
        ovak::VRefPtr<ovak::VPreferences> p(new ovak::VPreferences, false);
        // With this setting on, handing over the preferences starts the server by itself; with it
        // off, they are only stored for a later start.
        p->SetValue(ovak::SettingsSQL::launch_at_startup, inLaunch);
        p->SetValue(ovak::SettingsSQL::port_number, int(inPort));
        p->SetValue(ovak::SettingsSQL::enable_ssl, inSSL);
        p->SetValue(ovak::SettingsSQL::allow_flash_player_requests, inPolicy);
        // 127.0.0.1 as the 32-bit address.
        p->SetValue(ovak::SettingsSQL::ip_address, int(0x7F000001));
        sql_LoadSQLPreferences(p.Get());
    }
    // Sets up one user source, "mine", and one system source, "shared", in separate files, and
    // points the driver manager's variables at them, so the lists do not depend on what the
    // machine has configured. Each stream is a temporary, closed at the end of its statement, so
    // the files are complete before anything reads them.
    void ODBCSources()
    {
        // The section name "SQLite3" links the files: both sources name it as their driver, and it
        // is the text the list command returns in the drivers array.
        std::ofstream(fDir + "/odbcinst.ini") << "[SQLite3]\nDescription=SQLite3\nDriver=" << kSQLiteDriver << "\n";
        std::ofstream(fDir + "/odbc.ini")
            << "[ODBC Data Sources]\nmine=SQLite3\n\n[mine]\nDriver=SQLite3\nDatabase=" << fDir << "/mine.db\n";
        std::ofstream(fDir + "/sys.ini") << "[ODBC Data Sources]\nshared=SQLite3\n\n[shared]\nDriver=SQLite3\n"
                                         << "Database=" << fDir << "/shared.db\n";
        ::setenv("ODBCINI", (fDir + "/odbc.ini").c_str(), 1);
        ::setenv("SYSODBCINI", (fDir + "/sys.ini").c_str(), 1);
        ::setenv("ODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
        ::setenv("SYSODBCINSTINI", (fDir + "/odbcinst.ini").c_str(), 1);
    }

    nettest::TempFolder fPackage;
    ovak::St8ZFolderDatabase fFolders;
    // Not owned; it is only handed back to the global in TearDown.
    const ovak::St8ZFolderDatabase* fSavedFolders = nullptr;
};

TEST_F(SQLServerCommandsTest, DataSourcesAreListedByType)
{
    if (!std::filesystem::exists(kSQLiteDriver))
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    ODBCSources();
    // The arrays start with five elements, so a length of 1 afterwards shows that the command
    // resizes them. Type 1 gives "mine", type 2 gives "shared", and type 7 gives both, hence 2.
    ASSERT_EQ(Run("Declare text array(aNames;5)\nDeclare text array(aDrivers;5)\n"
                  "Get sqldsn list(1;aNames;aDrivers)\nvUser:=Array length(aNames)\nvFirst:=aNames{1}\n"
                  "vDriver:=aDrivers{1}\nvOK1:=OK\n"
                  "Get sqldsn list(2;aNames;aDrivers)\nvSystem:=Array length(aNames)\nvSecond:=aNames{1}\n"
                  "Get sqldsn list(7;aNames;aDrivers)\nvAll:=Array length(aNames)\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK1"), 1);
    EXPECT_EQ(fHarness->Real("vUser"), 1);
    EXPECT_EQ(fHarness->Text("vFirst"), "mine");
    EXPECT_EQ(fHarness->Text("vDriver"), "SQLite3");
    EXPECT_EQ(fHarness->Real("vSystem"), 1);
    EXPECT_EQ(fHarness->Text("vSecond"), "shared");
    EXPECT_EQ(fHarness->Real("vAll"), 2);
}

TEST_F(SQLServerCommandsTest, TheCurrentTargetFollowsTheSwitches)
{
    if (!std::filesystem::exists(kSQLiteDriver))
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    ODBCSources();
    // Four readings of the target: before any switch, on the ODBC source, back on the local one,
    // and after a switch to an unknown source. The last switch sets OK to 0 and leaves the local
    // target in place.
    ASSERT_EQ(Run("v1:=Get current sqldsn\nUse external sql(\"mine\")\nvOK:=OK\nv2:=Get current sqldsn\n"
                  "Use local sql\nv3:=Get current sqldsn\n"
                  "Use external sql(\"nothing here\")\nvBad:=OK\nv4:=Get current sqldsn\n"),
              0);
    EXPECT_EQ(fHarness->Text("v1"), ";DB8Z_SQL_LOCAL;");
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(fHarness->Text("v2"), "mine");
    EXPECT_EQ(fHarness->Text("v3"), ";DB8Z_SQL_LOCAL;");
    EXPECT_EQ(fHarness->Real("vBad"), 0);
    EXPECT_EQ(fHarness->Text("v4"), ";DB8Z_SQL_LOCAL;");
}

TEST_F(SQLServerCommandsTest, StartAndStopWithTLSAndPolicyAnswers)
{
    ASSERT_TRUE(nettest::MakeTestCertificate(fPackage.fPath));
    const std::string policy = "<cross-domain-policy><allow-access-from domain=\"*\" to-ports=\"1\"/>"
                               "</cross-domain-policy>";
    fPackage.Write("Settings/SQL/Flash/socketpolicy.xml", policy);
    // The same port serves the whole test, so a connection refused after a stop and answers after
    // a restart concern the same address.
    const int port = nettest::PickFreePort();
    Load(port, true, true);
    ASSERT_EQ(Run("Start sql server\nvOK:=OK\n"), 0);
    ASSERT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_TRUE(GetSQLService().IsRunning());
    EXPECT_EQ(GetSQLService().GetSettings().fAddress.ToStdString(), "127.0.0.1");
    // The test certificate is passed as its own authority. With -verify_return_error a certificate
    // that fails verification ends the handshake with an error instead of merely being reported,
    // so exit code 0 covers both TLS and the certificate.
    auto handshake = nettest::Run({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-CAfile",
                                   (fPackage.fPath / "cert.pem").string(), "-verify_return_error"});
    EXPECT_EQ(handshake.fExit, 0) << handshake.fErr;
    ASSERT_EQ(Run("Stop sql server\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    ovak::VTCPEndPoint e(nullptr);
    std::string why;
    EXPECT_FALSE(e.Connect("127.0.0.1", port, 5000, why)) << "the port is closed";

    // Plain now: the policy request is answered while the setting and the
    // file allow it, refused once the disabled file is there too.
    Load(port, false, true);
    ASSERT_EQ(Run("Start sql server\nvOK:=OK\n"), 0);
    ASSERT_EQ(fHarness->Real("vOK"), 1);
    // The length is given because the request ends with a zero byte: 22 characters and the zero
    // make 23. Built from the literal alone, the string would stop before that byte.
    const std::string request("<policy-file-request/>\0", 23);
    // The answer is the file's text followed by one zero byte, the same ending as the request's.
    EXPECT_EQ(nettest::RawExchange(port, request, 10000), policy + std::string(1, '\0'));
    // The server is stopped before each change of the files or settings, so the next start works
    // from the new state.
    ASSERT_EQ(sql_StopSQLServer(), ovak::VE_OK);
    fPackage.Write("Settings/SQL/Flash/disabled_socketpolicy.xml", policy);
    Load(port, false, true);
    ASSERT_EQ(sql_StartSQLServer(), ovak::VE_OK);
    EXPECT_EQ(nettest::RawExchange(port, request, 10000), "");
    ASSERT_EQ(sql_StopSQLServer(), ovak::VE_OK);
    // With the disabling file gone and the policy file valid again, the empty answer below can
    // come only from the setting.
    std::filesystem::remove(fPackage.fPath / "Settings/SQL/Flash/disabled_socketpolicy.xml");
    Load(port, false, false);
    ASSERT_EQ(sql_StartSQLServer(), ovak::VE_OK);
    EXPECT_EQ(nettest::RawExchange(port, request, 10000), "") << "the setting is off";
}

TEST_F(SQLServerCommandsTest, TheServerLaunchesWithTheDatabaseWhenTheSettingsSaySo)
{
    const int port = nettest::PickFreePort();
    Load(port, false, false);
    EXPECT_FALSE(GetSQLService().IsRunning());
    // Only the launch flag differs from the first load, so the running server is the work of the
    // load itself; no start command is given.
    Load(port, false, false, true);
    EXPECT_TRUE(GetSQLService().IsRunning());
    EXPECT_EQ(GetSQLService().GetPort(), port);
}

// The local addresses ("0100007F:4D64") of the listening IPv4 and IPv6
// sockets on inPort, from the kernel's tables.
std::string SQLListenersOnPort(int inPort)
{
    // The kernel writes ports as four upper-case hex digits, so 19812 becomes ":4D64". The colon
    // is part of the text to compare; five characters and the final zero fit in the eight bytes.
    char port[8];
    std::snprintf(port, sizeof port, ":%04X", inPort);
    std::string found;
    // Both tables are read so that a listener on an IPv6 socket is found too. A table that cannot
    // be opened adds nothing.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // Skips the line of column titles.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            // State 0A is a listening socket; connections already accepted on the same port have
            // another state and are left out. The length is checked first because size() - 5 is
            // unsigned and would wrap around on a shorter text.
            if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, port) == 0)
                found += local + " ";
        }
    }
    return found;
}

TEST_F(SQLServerCommandsTest, TheAddressOfTheSettingsOrTheLoopbackIsListenedOn)
{
    struct AddressCase {
        const char* fName;
        bool fNamed;
        int32_t fAddress;
        const char* fExpected;
    };
    const AddressCase cases[] = {
        {"no address named", false, 0, "127.0.0.1"},
        {"the default value", true, -1, "127.0.0.1"},
        {"the loopback named", true, 0x7F000001, "127.0.0.1"},
        {"another address named", true, int32_t(0x0A000105), "10.0.1.5"},
        {"every address named", true, 0, "0.0.0.0"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.fName);
        ovak::VRefPtr<ovak::VPreferences> p(new ovak::VPreferences, false);
        p->SetValue(ovak::SettingsSQL::port_number, 19812);
        if (c.fNamed)
            p->SetValue(ovak::SettingsSQL::ip_address, int(c.fAddress));
        sql_LoadSQLPreferences(p.Get());
        // Fatal, since the next line dereferences the server.
        ASSERT_NE(sql_GetSQLServer(), nullptr);
        EXPECT_EQ(sql_GetSQLServer()->GetSettings().fAddress.ToStdString(), c.fExpected);
        EXPECT_FALSE(GetSQLService().IsRunning());
    }

    // Launched with the database, on the port of the settings and the
    // loopback only; a client connects there.
    const int port = nettest::PickFreePort();
    // A new preferences object without an address, so the launched server has to fall back to the
    // loopback by itself.
    ovak::VRefPtr<ovak::VPreferences> p(new ovak::VPreferences, false);
    p->SetValue(ovak::SettingsSQL::launch_at_startup, true);
    p->SetValue(ovak::SettingsSQL::port_number, port);
    sql_LoadSQLPreferences(p.Get());
    ASSERT_TRUE(GetSQLService().IsRunning());
    EXPECT_EQ(GetSQLService().GetSettings().fAddress.ToStdString(), "127.0.0.1");
    char loopback[16];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X ", port);
    // Each listener found adds one entry with a trailing space, so equality also proves that there
    // is exactly one, with no second listener on another address or on IPv6.
    EXPECT_EQ(SQLListenersOnPort(port), loopback);
    ovak::VTCPEndPoint client(nullptr);
    std::string why;
    EXPECT_TRUE(client.Connect("127.0.0.1", port, 5000, why)) << why;
    client.Close();
    // The command stops it; a start by the command keeps the address.
    ASSERT_EQ(sql_StopSQLServer(), ovak::VE_OK);
    EXPECT_EQ(SQLListenersOnPort(port), "");
    // No preferences are loaded between the stop and this start, so the address and port are those
    // the service kept.
    ASSERT_EQ(Run("Start sql server\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 1);
    EXPECT_EQ(SQLListenersOnPort(port), loopback);
}

TEST_F(SQLServerCommandsTest, TLSWithoutACertificateDoesNotStart)
{
    // This test writes no certificate into its package folder. The script still runs to its end;
    // the refusal shows as OK 0, and the server does not fall back to plain connections.
    Load(nettest::PickFreePort(), true, false);
    ASSERT_EQ(Run("Start sql server\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    EXPECT_FALSE(GetSQLService().IsRunning());
}

// The code of the product's answer to a plain login frame (0: accepted).
uint64_t ProductLoginAnswer(int inPort, const char* inUser, const char* inPassword)
{
    ovak::VTCPEndPoint e(nullptr);
    std::string why;
    // All bits set stands for "no answer code": the connection failed, a frame could not be
    // written or read, or the answer held no code. It cannot be confused with 0, which means
    // accepted.
    if (!e.Connect("127.0.0.1", inPort, 5000, why))
        return ~uint64_t(0);
    // The fields have no names in the frame, so their order is the format: version, user,
    // password, a flag byte, then a last text, empty here.
    Writer w;
    w.U8(kProtocolVersion);
    w.Text(VString(inUser));
    w.Text(VString(inPassword));
    w.U8(0);
    w.Text(VString());
    EFrame type = EFrame::kQuit;
    std::string reply;
    // The answer is read only if the login was written; the || stops at the first failure.
    if (WriteFrame(e, EFrame::kLogin, w.Data(), 5000) != ovak::VE_OK ||
        ReadFrame(e, type, reply, kDefaultFrameCap, 30000) != ovak::VE_OK)
        return ~uint64_t(0);
    if (type == EFrame::kAccepted)
        return 0;
    Reader r(reply);
    uint64_t code = ~uint64_t(0);
    (void)r.U64(code);
    return code;
}

// The product's SQL logins follow the database's passwords: without any,
// every name gets in (one the users do not know, or none, as the Designer)
// and needs no TLS; with them only the right password does.
TEST_F(SQLServerCommandsTest, TheProductsLoginsFollowTheDatabasesPasswords)
{
    // The security manager is registered by raw pointer, and this reference keeps it alive, so the
    // global is cleared at the end before "users" goes out of scope.
    auto users = ovak::AdoptRef(new ovak::VSecurityManager(true));
    ovak::SetSecurityManager(users.Get());
    const int port = nettest::PickFreePort();
    Load(port, false, false);
    ASSERT_EQ(sql_StartSQLServer(), ovak::VE_OK);
    // This fixture opens no host database: an accepted login is then told
    // that the SQL server is not available, a refused one that it is refused.
    const uint64_t refused = MakeSQCOError(SQCO_ERR_LOGIN);
    for (const char* name : {"Designer", "Administrator", "", "Anybody"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(ProductLoginAnswer(port, name, ""), refused);
    }
    // Creating the default users sets no password yet, so a login with "anything" is still not
    // refused; the change comes with the password set next.
    users->_CreateDefaultUsersIfNeeded();
    EXPECT_NE(ProductLoginAnswer(port, "Administrator", "anything"), refused);
    ASSERT_TRUE(users->ChangeUserPassword(1, VString("boss")));
    // The password is right, but the connection is plain and the TLS requirement is on, so the
    // login gets the same refusal code as a wrong password.
    EXPECT_EQ(ProductLoginAnswer(port, "Designer", "boss"), refused) << "in the clear";
    // With the requirement off, the two logins below differ only in their password, so the
    // password alone decides the result.
    SetRequireTLSForLogin(false);
    EXPECT_EQ(ProductLoginAnswer(port, "Designer", "wrong"), refused);
    EXPECT_NE(ProductLoginAnswer(port, "Designer", "boss"), refused);
    // This fixture's TearDown does not restore the requirement, so it is turned back on here for
    // the tests that follow.
    SetRequireTLSForLogin(true);
    ovak::SetSecurityManager(nullptr);
}

}   // namespace
}   // namespace datatest

namespace datatest {

// 1089: a script's statements run in order on the process's base; error
// action 0 stops at the first failure, another value runs the rest; a
// failure gives OK 0 and raises nothing; a missing file OK 0.
TEST_F(SQLServerCommandsTest, AScriptRunsItsStatementsUntilOrPastAFailure)
{
    // The second and third scripts fail at the same place and differ in the error action. With 0
    // the run ends at the bad INSERT and one row stays; with 1 the last INSERT still runs and
    // makes two. OK is 0 in both, since going on does not hide the failure.
    struct Case {
        const char* fScript;
        int fAction;
        double fOK;
        double fRows;
    } const kCases[] = {
        {"CREATE TABLE S1 (a INTEGER);\nINSERT INTO S1 (a) VALUES (1);\nINSERT INTO S1 (a) VALUES (2);", 0, 1, 2},
        {"CREATE TABLE S2 (a INTEGER);\nINSERT INTO S2 (a) VALUES (1);\nINSERT INTO Nowhere (a) VALUES (2);\n"
         "INSERT INTO S2 (a) VALUES (3);",
         0, 0, 1},
        {"CREATE TABLE S3 (a INTEGER);\nINSERT INTO S3 (a) VALUES (1);\nINSERT INTO Nowhere (a) VALUES (2);\n"
         "INSERT INTO S3 (a) VALUES (3);",
         1, 0, 2},
    };
    int n = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fScript);
        ++n;
        const std::string path = fDir + "/script" + std::to_string(n) + ".sql";
        std::ofstream(path) << c.fScript;
        // The table's name follows the loop counter, so the script in position n has to create
        // table Sn.
        const std::string table = "S" + std::to_string(n);
        // vN starts at -1, so a count that never ran cannot pass for a real number of rows.
        ASSERT_EQ(Run("<>errors:=0\nRun sql script(\"" + path + "\";" + std::to_string(c.fAction) +
                      ")\nvOK:=OK\nvN:=-1\nBegin SQL\nSELECT COUNT(*) FROM " + table + " INTO :vN;\nEnd SQL\n"),
                  0);
        // Gathered only for the failure message; the descriptions are not checked.
        std::string texts;
        for (const auto& e : fHarness->Context().GetLastErrors()) {
            ovak::VString t;
            e->GetErrorDescription(t);
            texts += t.ToStdString() + "|";
        }
        EXPECT_EQ(fHarness->Real("vOK"), c.fOK) << texts;
        // The fixture's error method would have counted a raised error, so 0 shows that the
        // failure was reported through OK alone.
        EXPECT_EQ(fHarness->Real("<>errors"), 0);
        EXPECT_EQ(fHarness->Real("vN"), c.fRows);
    }
    ASSERT_EQ(Run("<>errors:=0\nRun sql script(\"" + fDir + "/none.sql\";0)\nvOK:=OK\n"), 0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);
    // Options are read in pairs after the error action.
    ASSERT_EQ(Run("<>errors:=0\nRun sql script(\"" + fDir +
                  "/script1.sql\";0;\"SQL_Use_Access_Rights\";\"TRUE\";\"x\";1)\n"
                  "vOK:=OK\n"),
              0);
    EXPECT_EQ(fHarness->Real("vOK"), 0);   // S1 exists already
    // The option pairs, "x" among them, raise no error either.
    EXPECT_EQ(fHarness->Real("<>errors"), 0);
}

}   // namespace datatest
