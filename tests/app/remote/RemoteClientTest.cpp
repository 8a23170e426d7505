// A remote client of a real server on 127.0.0.1 (TLS, a port the test
// picks): the server serves the sample (packed) with its engine base; the
// application's opening chain opens it as a client, and database methods
// run in the client read the server's records and change them. A second
// opening of the client sees what the first one left on the server.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/detail/V8ZAppFolders.h"
#include "app/startup/detail/V8ZStartupMethod.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/V8ZStructureUpdate.h"
#include "clientserver/detail/VServerMessageBox.h"
#include "clientserver/VShutdownDialogDelegate.h"
#include "clientserver/server/VShutdownAgent.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDBStructureNotices.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerFileRequests.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/host/V8ZHostEngineBase.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/security/VSecurityLibrary.h"
#include "security/VSecurityLogin.h"
#include "security/VSecurityManager.h"
#include "tests/app/dialogs/DialogScript.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/TestZipArchives.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::string Errors()
{
    std::string text;
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i)
        text += VErrorContext::Current().GetNth(i)->GetMessage().ToStdString() + "\n";
    return text;
}

// The served data file opened for reading with SQLite itself. The server may
// still hold a lock on it for a moment after the client's session ends (its
// connections close and the journal is checkpointed on the server's own
// threads), so every read waits for it instead of failing at once.
sqlite3* OpenServedFile(const fs::path& inDataFile)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(inDataFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// The rows of the served data file's customers, "name/city" in record order.
std::string ServedCustomers(const fs::path& inDataFile)
{
    sqlite3* db = OpenServedFile(inDataFile);
    std::string rows;
    if (db == nullptr)
        return "unreadable";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Name, City FROM Customer ORDER BY rowid", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 2; ++c) {
                const auto* text = sqlite3_column_text(st, c);
                rows += text != nullptr ? reinterpret_cast<const char*>(text) : "-";
                rows += c == 0 ? "/" : " ";
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The number of rows of a table of the served data file.
int64_t ServedCount(const fs::path& inDataFile, const std::string& inTable)
{
    sqlite3* db = OpenServedFile(inDataFile);
    int64_t count = -1;
    if (db != nullptr) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT count(*) FROM \"" + inTable + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

class RemoteClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A bundle whose resources are the application's own.
        sBundle = fs::temp_directory_path() / ("remoteclient_" + std::to_string(::getpid()));
        fs::create_directories(sBundle / "bin");
        fs::create_directory_symlink(fs::path(OVAK_SOURCE_DIR) / "app_resources", sBundle / "Resources");
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath(VString((sBundle / "bin" / "Sample").c_str())));
    }
    static void TearDownTestSuite()
    {
        V8ZAppFolders::SetExecutablePathForTesting(VFilePath());
        std::error_code ec;
        fs::remove_all(sBundle, ec);
    }
    void SetUp() override
    {
        cstest::CapturedLog();
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        ASSERT_TRUE(SetUpApplicationLanguage());
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot.fPath / "Sample", fs::copy_options::recursive);
        ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
        ::setenv("SSL_CERT_FILE", (fRoot.fPath / "cert.pem").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot.fPath / "cache").c_str(), 1);
        ::setenv("HOME", (fRoot.fPath / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot.fPath / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot.fPath / "home/.local/share").c_str(), 1);
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSSLCertificateAndKeyPaths(VString((fRoot.fPath / "cert.pem").c_str()),
                                             VString((fRoot.fPath / "key.pem").c_str()));
        fServer.SetSecurityManager(fUsers.Get());
        clientserver_SetServerFolderResolver([this](int32_t inKind, bool inCreate) -> VFolder* {
            const fs::path path = fRoot.fPath / "served" / std::to_string(inKind);
            if (inCreate)
                fs::create_directories(path);
            return fs::exists(path) ? new VFolder(VFilePath(VString((path.string() + "/").c_str()))) : nullptr;
        });
    }
    void TearDown() override
    {
        SetHostDatabase(nullptr);
        clientserver_SetServerFolderResolver(nullptr);
        fServer.Stop();
        if (fLegacy) {
            SecurityStub::SetSecurityForServerState(false);
            SecurityStub::SetSSLFilesFolder("");
            if (fSecurityInitialized)
                SecurityStub::CloseSecurityLibrary();
        }
        fServedBase = nullptr;
        opening_SetServerConnector(nullptr);
        SetSecurityManager(nullptr);
        gServerUseSSL = false;
        gUseLegacyNetworkComponent = false;
        VErrorContext::Current().Clear();
    }

    // The sample with its database methods replaced, packed; the server's
    // host opens it once and runs its On Startup (the server's own records),
    // then the served engine base is opened on the same data file.
    // The client's methods: "onExit" (index 3) and "onDrop" (index 11).
    void Serve(const std::string& inServerStartup, const std::string& inClientMethod,
               const std::string& inSecondClientMethod = "")
    {
        const fs::path methods = fRoot.fPath / "Sample/Project/Sources/DatabaseMethods";
        if (!inServerStartup.empty())
            Write(methods / "onStartup.8zm", inServerStartup);
        Write(methods / "onExit.8zm", inClientMethod);
        if (!inSecondClientMethod.empty())
            Write(methods / "onDrop.8zm", inSecondClientMethod);
        fPacked = fRoot.fPath / "Server/Shop.8ZZ";
        fs::create_directories(fPacked.parent_path());
        ASSERT_TRUE(ziptest::PackFolder(fRoot.fPath / "Sample", fPacked));
        fData = fRoot.fPath / "Data/Shop.8ZD";
        fs::create_directories(fData.parent_path());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure = AdoptRef(new VFile(VFilePath(VString(fPacked.c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString(fData.c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        V8ZDatabase_application* host = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(host, nullptr) << Errors();
        if (!inServerStartup.empty()) {
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(RunHostDatabaseMethod(host, 1), kStartupRun_Done);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "seeded");
        }
        V8ZServedDatabase served = V8ZServedDatabase::FromHostDatabase(*host);
        SetHostDatabase(nullptr);
        // The process serves from the engine base alone: its host database
        // is the client's.
        VRefPtr<VValueBag> definition;
        ASSERT_TRUE(opening_ReadProjectCatalog(*structure, VString("Shop"), definition)) << Errors();
        opening_NormalizeDefinitionBooleans(*definition);
        (void)opening_CompleteDefinitionUUIDs(*definition);
        std::string folder;
        fServedBase = AdoptRef(opening_CreateProjectBase(*definition, VString("Shop"), folder));
        ASSERT_TRUE(fServedBase) << Errors();
        ASSERT_EQ(fServedBase->OpenDataFile(VString(fData.c_str()), true), VE_OK) << Errors();
        served.fBase = fServedBase;
        served.fUseLegacyNetworkLayer = fLegacy;
        if (fLegacy) {
            // The legacy component publishes "^Shop", secured with the test's
            // certificate, on a port the test picks.
            fSecurityInitialized = SecurityStub::InitSecurityLibrary();
            SecurityStub::SetSSLFilesFolder(fRoot.fPath.string());
            SecurityStub::SetSecurityForServerState(true);
            fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), nettest::PickFreeTcpAndUdpPort());
        }
        fServer.SetDatabase(served);
        fServer.SetUseSSL(true);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished()) << Errors();
        opening_SetServerConnector(&fConnector);
    }

    // Opens the served database as a remote client, runs the client's
    // method and closes; what the method wrote.
    std::string RunClient(int32_t inMethodIndex = 3, const char* inUser = nullptr, const char* inPassword = "")
    {
        V8ZDatabase_application* db = OpenClient(inUser, inPassword);
        EXPECT_NE(db, nullptr) << Errors();
        if (db == nullptr)
            return "not opened";
        EXPECT_TRUE(db->GetDB8ZBase() != nullptr && db->GetDB8ZBase()->IsRemote());
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunHostDatabaseMethod(db, inMethodIndex), kStartupRun_Done) << Errors();
        std::string out = ::testing::internal::GetCapturedStdout();
        // Closed as the application closes it: its users first.
        security_CloseDatabase(db);
        SetHostDatabase(nullptr);
        fConnector.Disconnect();
        return out;
    }

    // Opens the served database as a remote client, with a login when a
    // user is given.
    V8ZDatabase_application* OpenClient(const char* inUser, const char* inPassword)
    {
        auto params = AdoptRef(new VDatabaseStartupParameters());
        const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
        // A secured legacy server is known by its published name.
        params->SetServerToConnect(VString(fLegacy ? "^Shop" : "Shop"), VString(address.c_str()), nullptr);
        if (inUser != nullptr)
            params->SetLoginUser(VString(inUser), VString(inPassword), VString());
        return V8ZDatabase_application_impl::Open(params.Get(), false, true);
    }

    // Whether a copy of the served data file is in the client's folders.
    bool ClientHasDataCopy() const
    {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(fRoot.fPath / "cache", ec))
            if (entry.path().filename() == "served.8zdata")
                return true;
        return false;
    }

    static fs::path sBundle;
    bool fLegacy = false;   // the server publishes on the legacy component
    bool fSecurityInitialized = false;
    nettest::TempFolder fRoot;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    V8ZClientConnector fConnector;
    VRefPtr<CDB8ZBase> fServedBase;
    fs::path fPacked;
    fs::path fData;
};

fs::path RemoteClient::sBundle;

const char* const kSeed = "Create new record([Customer])\n[Customer]Name:=\"Ann\"\n[Customer]City:=\"Oslo\"\n"
                          "Save current record([Customer])\n"
                          "Create new record([Customer])\n[Customer]Name:=\"Bob\"\n[Customer]City:=\"Rome\"\n"
                          "Save current record([Customer])\n"
                          "LOG EVENT(6; \"seeded\")\n";

}   // namespace

TEST_F(RemoteClient, AMethodOfTheClientReadsAndChangesTheServersRecords)
{
    Serve(kSeed,
          // What the server holds, a query, a new record, a change, and a
          // transaction rolled back.
          "Set read write([Customer])\n"
          "LOG EVENT(6; Value to text(Records in table([Customer])))\n"
          "Query records([Customer];[Customer]City;=;\"Rome\")\nGo to first record([Customer])\n"
          "LOG EVENT(6; \" \"+[Customer]Name)\n"
          "[Customer]City:=\"Paris\"\nSave current record([Customer])\n"
          "Create new record([Customer])\n[Customer]Name:=\"Cy\"\n[Customer]City:=\"Lima\"\n"
          "Save current record([Customer])\n"
          "Start transaction\n"
          "Create new record([Customer])\n[Customer]Name:=\"Dee\"\nSave current record([Customer])\n"
          "Roll back transaction\n"
          "Start transaction\n"
          "Create new record([Customer])\n[Customer]Name:=\"Eve\"\n[Customer]City:=\"Kyiv\"\n"
          "Save current record([Customer])\n"
          "Commit transaction\n"
          "LOG EVENT(6; \" \"+Value to text(Records in table([Customer]))+\" \"+Value to text([Customer]ID))\n",
          // The next opening: every customer the server holds, by name.
          "Select all records([Customer])\nOrder selection by([Customer];[Customer]Name;>)\n"
          "For ($i;1;Records in selection([Customer]))\nLOG EVENT(6; [Customer]Name+\"/\"+[Customer]City+\" \")\n"
          "Go to next record([Customer])\nEnd for\n");
    ASSERT_FALSE(HasFatalFailure());
    // Dee's number is not given again after the roll back.
    EXPECT_EQ(RunClient(), "2 Bob 4 5");
    // The server's data file holds the client's changes, and not the
    // record of the cancelled transaction.
    fServedBase->Flush(true);
    EXPECT_EQ(ServedCustomers(fData), "Ann/Oslo Bob/Paris Cy/Lima Eve/Kyiv ");
    // A new opening of the client copies the server's base again.
    EXPECT_EQ(RunClient(11), "Ann/Oslo Bob/Paris Cy/Lima Eve/Kyiv ");
}

// The same server published on the legacy network component, secured: the
// opening's first try, over the component, reaches it (the server does not
// listen on the current layer), and the handshake, the login of the
// process's own connection (a second channel of the same connection, over
// TLS) and the engine's requests all run over it.
class RemoteClientOverLegacy : public RemoteClient {
protected:
    RemoteClientOverLegacy() { fLegacy = true; }
};

TEST_F(RemoteClientOverLegacy, AMethodOfTheClientReadsAndChangesTheServersRecords)
{
    Serve(kSeed, "Set read write([Customer])\n"
                 "LOG EVENT(6; Value to text(Records in table([Customer])))\n"
                 "Query records([Customer];[Customer]City;=;\"Rome\")\nGo to first record([Customer])\n"
                 "[Customer]City:=\"Paris\"\nSave current record([Customer])\n"
                 "LOG EVENT(6; \" \"+[Customer]Name)\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fServer.IsPublishedOnLegacyLayer());
    EXPECT_EQ(RunClient(), "2 Bob");
    EXPECT_TRUE(gUseLegacyNetworkComponent) << "the opening kept the legacy component";
    EXPECT_TRUE(gServerLegacySecure);
    fServedBase->Flush(true);
    EXPECT_EQ(ServedCustomers(fData), "Ann/Oslo Bob/Paris ");
}

// A password database over the legacy component: the login goes over a
// secured channel and identifies its user; a wrong password opens nothing.
TEST_F(RemoteClientOverLegacy, TheLoginGoesOverASecuredChannel)
{
    Serve(kSeed, "LOG EVENT(6; Value to text(Records in table([Customer])))\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    VString designer;
    ASSERT_TRUE(fUsers->GetUserNameByID(1, designer));
    const std::string name = designer.ToStdString();
    EXPECT_EQ(OpenClient(name.c_str(), "wrong"), nullptr);
    EXPECT_FALSE(ClientHasDataCopy());
    security_CloseDatabase(nullptr);
    SetHostDatabase(nullptr);
    fConnector.Disconnect();
    VErrorContext::Current().Clear();
    EXPECT_EQ(RunClient(3, name.c_str(), "boss"), "2");
}

// The sample's whole start-up method runs in the client: its records are
// made, queried, summed, sorted and rolled back on the server's base, and its
// report is the one of a local first run. Only the worker's line differs:
// the worker's answer comes through the application's main loop, which this
// test does not run.
TEST_F(RemoteClient, TheSamplesOwnStartupRunsInTheClientOnTheServersBase)
{
    Serve("", "LOG EVENT(6; \"-\")\n");
    ASSERT_FALSE(HasFatalFailure());
    auto lines = [](const std::string& inText, bool inSkipComments) {
        std::vector<std::string> out;
        std::istringstream in(inText);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || (inSkipComments && line[0] == '#') || line.rfind("shop: worker: ", 0) == 0)
                continue;
            if (line.rfind("shop: ", 0) == 0 || line == "Hello from the sample")
                out.push_back(line);
        }
        return out;
    };
    std::ifstream file(fs::path(OVAK_SOURCE_DIR) / "tests/app/e2e/data/first_run.txt");
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string out = RunClient(1);
    const std::vector<std::string> report = lines(out, false);
    ASSERT_GT(report.size(), 30u) << out;
    EXPECT_EQ(report, lines(expected, true));
    fServedBase->Flush(true);
    EXPECT_EQ(ServedCount(fData, "Product"), 40);
    EXPECT_EQ(ServedCount(fData, "Customer"), 600);
    EXPECT_EQ(ServedCount(fData, "Invoice"), 1200);
    EXPECT_EQ(ServedCount(fData, "InvoiceLine"), 2410);
}

// The Designer of the served database has a password: the client's login
// identifies its user to the server before the server's base is asked for.
// A wrong password ends the opening without a copy of the server's data;
// the right one opens, reads and writes, and so does a second opening on a
// new connection (its own identity).
TEST_F(RemoteClient, APasswordDatabaseOpensOnlyWithTheRightPassword)
{
    Serve(kSeed,
          "Create new record([Customer])\n[Customer]Name:=\"Cy\"\n[Customer]City:=\"Lima\"\n"
          "Save current record([Customer])\n"
          "LOG EVENT(6; Value to text(Records in table([Customer])))\n",
          "Select all records([Customer])\nOrder selection by([Customer];[Customer]Name;>)\n"
          "For ($i;1;Records in selection([Customer]))\nLOG EVENT(6; [Customer]Name+\" \")\n"
          "Go to next record([Customer])\nEnd for\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    ASSERT_FALSE(fUsers->IsFreeAccess());
    VString designer;
    ASSERT_TRUE(fUsers->GetUserNameByID(1, designer));
    const std::string name = designer.ToStdString();

    struct Refused {
        const char* fUser;
        const char* fPassword;
    };
    for (const Refused& c : {Refused{name.c_str(), "wrong"}, Refused{name.c_str(), ""}, Refused{"Nobody", "boss"}}) {
        SCOPED_TRACE(std::string(c.fUser) + "/" + c.fPassword);
        VErrorContext::Current().Clear();
        EXPECT_EQ(OpenClient(c.fUser, c.fPassword), nullptr);
        // Refused by the login, or, when the client's copy of the users did
        // not arrive in time (a loaded machine), by the server's own check
        // of the base request: either way no data reaches the client.
        const std::string errors = Errors();
        EXPECT_TRUE(errors.find("not valid") != std::string::npos ||
                    errors.find("has not logged in") != std::string::npos)
            << errors;
        EXPECT_FALSE(ClientHasDataCopy());
        security_CloseDatabase(nullptr);
        SetHostDatabase(nullptr);
        fConnector.Disconnect();
    }
    VErrorContext::Current().Clear();
    EXPECT_EQ(RunClient(3, name.c_str(), "boss"), "3");
    EXPECT_TRUE(ClientHasDataCopy());
    fServedBase->Flush(true);
    EXPECT_EQ(ServedCustomers(fData), "Ann/Oslo Bob/Rome Cy/Lima ");
    EXPECT_EQ(RunClient(11, name.c_str(), "boss"), "Ann Bob Cy ");
}

// The server's structure changes while a client is open (as another client's
// SQL would change it): the client's structure check, which a block of SQL
// statements that changed the structure runs, asks the server, whose notice
// brings the new table and field to the client's base and its structure,
// and a method then writes into the new table, on the server.
TEST_F(RemoteClient, AClientTakesUpTheStructureItsServerChanged)
{
    Serve(kSeed, "LOG EVENT(6; Value to text(Last table number)+\" \"+Table name(Last table number))\n"
                 "LOG EVENT(6; \" \"+Field name(1;6))\n"
                 "Set read write([Extra])\nCreate new record([Extra])\n[Extra]Code:=\"X1\"\n"
                 "Save current record([Extra])\nLOG EVENT(6; \" \"+Value to text(Records in table([Extra])))\n");
    ASSERT_FALSE(HasFatalFailure());
    clientserver_SetMessageBoxReceiver([](const void* inBody, uint32_t inLength) {
        clientserver_ReceiveMessageBox(gDatabase_application, inBody, inLength);
    });
    clientserver_InstallStructureCheck();
    V8ZDatabase_application* db = OpenClient(nullptr, "");
    ASSERT_NE(db, nullptr) << Errors();
    // Nothing changed yet: the check leaves the client as it is.
    db_CheckForStructureUpdate();
    EXPECT_EQ(db->GetLastTableNo(), 4);
    VError err;
    DB8ZFieldDef code;
    code.fName = VString("Code");
    code.fType = DB8Z_String;
    ASSERT_TRUE(AdoptRef(fServedBase->CreateTable(VString("Extra"), {code}, err))) << Errors();
    VRefPtr<CDB8ZTable> customer = AdoptRef(fServedBase->RetainTable(1));
    DB8ZFieldDef phone;
    phone.fName = VString("Phone");
    phone.fType = DB8Z_String;
    ASSERT_TRUE(AdoptRef(customer->AddField(phone, err))) << Errors();
    db_CheckForStructureUpdate();
    EXPECT_EQ(db->GetLastTableNo(), 5);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RunHostDatabaseMethod(db, 3), kStartupRun_Done) << Errors();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "5 Extra Phone 1");
    // A notice that another client's change brings in a box reaches the
    // database's structure mail, received by the process that watches it
    // (the controller's in the application, this task here).
    (void)VTaskMgr::Init();
    clientserver_WatchStructureChanges(db);
    ASSERT_TRUE(AdoptRef(fServedBase->CreateTable(VString("Later"), {code}, err))) << Errors();
    VRefPtr<VValueBag> notice = AdoptRef(new VValueBag());
    VStructInfo(VStructInfo::kActionStructureChanged, 0, 0, 0, 0).ToValueBag(*notice);
    EXPECT_EQ(db->PostSignalMail(notice.Get()), 1);
    for (int i = 0; i < 100 && db->GetLastTableNo() != 6; ++i)
        (void)VTask::ExecuteMessagesWithTimeout(20);
    EXPECT_EQ(db->GetLastTableNo(), 6);
    security_CloseDatabase(db);
    SetHostDatabase(nullptr);
    fConnector.Disconnect();
    clientserver_SetMessageBoxReceiver(nullptr);
    db_SetRemoteStructureCheck(nullptr);
    fServedBase->Flush(true);
    EXPECT_EQ(ServedCount(fData, "Extra"), 1);
}

// A remote client asks its server to restart in compiled mode: the dialog
// asks how to stop (it opens on "now" with the mode's text; the user
// chooses two minutes and a message), and the server announces the
// shutdown with that deadline and message, carrying the served database's
// start-up parameters in compiled mode. A user who is neither the Designer
// nor the Administrator is refused and nothing is announced.
TEST_F(RemoteClient, ARestartInAnotherModeAsksHowToStopAndTheServerAnnouncesIt)
{
    Serve(kSeed, "LOG EVENT(6; \"x\")\n");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    ASSERT_TRUE(fUsers->_AddUser(5, VString("Clerk"), VString("desk"), 0));
    VString designer;
    ASSERT_TRUE(fUsers->GetUserNameByID(1, designer));
    const std::string designerName = designer.ToStdString();
    dialogtest::ScriptedUser user;
    auto twoMinutes = [](V8ZDialog* inDialog) {
        inDialog->SetLong(VString("rDisconnectNow"), 0);
        inDialog->SetLong(VString("rDisconnect"), 1);
        inDialog->SetLong(VString("vTime"), 2);
        inDialog->SetString(VString("vMessage"), VString("Back soon"), false);
        inDialog->DoObjectAction(VString("bOK"));
    };
    auto close = [this] {
        security_CloseDatabase(gDatabase_application);
        SetHostDatabase(nullptr);
        fConnector.Disconnect();
    };

    V8ZDatabase_application* db = OpenClient("Clerk", "desk");
    ASSERT_NE(db, nullptr) << Errors();
    user.Then("ServerQuit", twoMinutes);
    EXPECT_NE(clientserver_RestartServerInMode(db, 2), VE_OK);
    EXPECT_EQ(AdoptRef(fServer.RetainShutdownAgent()).Get(), nullptr);
    EXPECT_TRUE(fServer.IsPublished());
    close();
    VErrorContext::Current().Clear();

    db = OpenClient(designerName.c_str(), "boss");
    ASSERT_NE(db, nullptr) << Errors();
    // Cancelled: nothing is asked of the server.
    user.Then("ServerQuit", [](V8ZDialog* inDialog) { inDialog->DoObjectAction(VString("bCancel")); });
    EXPECT_EQ(clientserver_RestartServerInMode(db, 2), VE_OK);
    EXPECT_EQ(AdoptRef(fServer.RetainShutdownAgent()).Get(), nullptr);
    user.Then("ServerQuit", [&](V8ZDialog* inDialog) {
        EXPECT_EQ(inDialog->GetLong(VString("rDisconnectNow")), 1);
        VString text;
        EXPECT_TRUE(inDialog->GetString(VString("vMessage"), text));
        EXPECT_EQ(text.ToStdString(), "Restarting in compiled mode");
        twoMinutes(inDialog);
    });
    const VTime before = VTime::Now();
    EXPECT_EQ(clientserver_RestartServerInMode(db, 2), VE_OK) << Errors();
    VRefPtr<VShutdownAgent> agent = AdoptRef(fServer.RetainShutdownAgent());
    ASSERT_TRUE(agent);
    ASSERT_NE(agent->GetStartupParameters(), nullptr);
    EXPECT_EQ(agent->GetStartupParameters()->GetStructureOpeningMode(), 2);
    const int64_t seconds = (agent->GetShutdownTime().GetStamp() - before.GetStamp()) / 1000;
    EXPECT_GE(seconds, 118);
    EXPECT_LE(seconds, 121);
    VRefPtr<VValueBag> notice = AdoptRef(agent->CreateShutdownMessageBag(&fServer));
    VString message;
    EXPECT_TRUE(notice->GetString(StPackedDictionaryKey("message"), message));
    EXPECT_EQ(message.ToStdString(), "Back soon");
    EXPECT_FALSE(fServer.IsPublished());
    close();
}
