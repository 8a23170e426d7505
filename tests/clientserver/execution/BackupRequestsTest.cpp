// The backup requests of a remote client answered by a real server over
// 127.0.0.1: the settings (stream and XML forms, read and stored in the
// server's settings file), the history, the settings in use, the backup
// request and the restore time; a malformed request closes the session
// and leaves the client's copies as they were; only the Designer or the
// Administrator changes the server's settings, and only they read the
// server's running operations (the activity snapshot with its star).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "clientserver/detail/V8ZBackupRequests.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZProcessServerRequests.h"
#include "database/V8ZUserLockManager.h"
#include "clientserver/server/V8ZServer.h"
#include "database/V8ZDatabaseAccess.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/VBackupServerRequests.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "tests/Sources/CoreRuntime/support/TempFolder.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/interpreter/support/InterpreterHarness.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/ScopedEnv.h"

using namespace ovak;
using filetest::TempFolder;

namespace {

std::string Read(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BackupRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog();
        VErrorContext::Current().Clear();
        fConfigHome.emplace("XDG_CONFIG_HOME", fTemp.P("config"));
        gUseLegacyNetworkComponent = false;
        // The served database's files: its settings beside the structure
        // and the history of its four backups in their destination.
        fTemp.Write("srv/Invoices.8zs", "");
        fTemp.Write("srv/Invoices.8ZD", "");
        fTemp.Write("srv/Settings/backup.8ZSettings",
                    "<Preferences8Z><Backup><Settings><Scheduler><Frequency>Weekly</Frequency></Scheduler><General>"
                    "<IncludeDataFile>True</IncludeDataFile><DestinationFolder>./Backups/</DestinationFolder>"
                    "</General><Advanced><SetNumber><Enable>True</Enable><Value>5</Value></SetNumber></Advanced>"
                    "</Settings></Backup></Preferences8Z>");
        fTemp.Write("srv/Backups/backupHistory.json",
                    "{\"" + fTemp.P("srv/Invoices.8zs") +
                        "\":[{\"backupPath\":\"/b/Invoices[0004].8BK\",\"backupNumber\":4,\"status\":0,"
                        "\"startingDate\":\"2026-03-04T05:06:07.000Z\",\"duration\":1500}]}");
        V8ZServedDatabase served;
        served.fName = VString("Invoices");
        served.fStructurePath = VFilePath(VString(fTemp.P("srv/Invoices.8zs").c_str()));
        served.fDataPath = VFilePath(VString(fTemp.P("srv/Invoices.8ZD").c_str()));
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        // Over TLS: a process's login is sent only to a server that uses it.
        ASSERT_TRUE(nettest::MakeTestCertificate(fTemp.P("")));
        fCertificates.emplace("SSL_CERT_FILE", fTemp.P("cert.pem"));
        fServer.SetDatabase(served);
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSSLCertificateAndKeyPaths(VString(fTemp.P("cert.pem").c_str()), VString(fTemp.P("key.pem").c_str()));
        fServer.SetUseSSL(true);
        fServer.SetSecurityManager(fUsers.Get());
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished());

        Connect("Designer");
    }
    // A remote host database connected to the server as that user.
    void Connect(const char* inUser)
    {
        if (fProcessConnection != nullptr)
            (void)closecomm(fProcessConnection);
        if (fConnection != nullptr)
            (void)closecomm(fConnection);
        fConnection = fProcessConnection = nullptr;
        const std::string user = inUser;
        V8ZUserLockManager::SetCurrentUserNameProvider([user](VString& outName) { outName = VString(user.c_str()); });
        // The client's structure is a file of this test's folder: what the
        // process keeps for a remote client by its structure (the backup
        // settings and history read from its server) is never another test's.
        auto structure = AdoptRef(new VFile(VFilePath(VString(fTemp.P("client/Invoices.8zs").c_str()))));
        fClient = AdoptRef(new V8ZDatabase_application(structure.Get(), nullptr, true, false));
        fClient->SetRemote(true);
        SetHostDatabase(fClient.Get());
        const std::string address = "127.0.0.1:" + std::to_string(fServer.GetPort());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
        void* resolved = nullptr;
        VValueBag* info = nullptr;
        ASSERT_EQ(connect8ZServer(params.Get(), &resolved, nullptr, &info, &fConnection, nullptr, VString(), true), 0);
        freefindAddrPtr(resolved);
        if (info != nullptr) {
            fClient->_SetServerInformation(info);
            info->Release();
        }
        fClient->SetRemoteServerAddress(VString(address.c_str()));
        fClient->SetSharedConnection(fConnection);
        db_SetHostDatabase(fClient.Get());
        clientserver_InstallBackupRequests(true);
        // The Designer logs a process in, which names the client's user.
        if (user == "Designer") {
            VRefPtr<VSecurityToken> token = AdoptRef(fUsers->RetainToken(1, VString(), false));
            ASSERT_TRUE(token);
            VUUID process;
            process.Regenerate();
            ASSERT_EQ(openconnection(fClient.Get(), token.Get(), &fProcessConnection, process, 0), 0)
                << (VErrorContext::Current().GetCount() > 0 ? VErrorContext::Current()
                                                                  .GetNth(VErrorContext::Current().GetCount())
                                                                  ->GetMessage()
                                                                  .ToStdString()
                                                            : std::string("no error"));
        }
    }
    void TearDown() override
    {
        clientserver_InstallBackupRequests(false);
        V8ZUserLockManager::SetCurrentUserNameProvider(nullptr);
        if (fProcessConnection != nullptr)
            (void)closecomm(fProcessConnection);
        if (fConnection != nullptr)
            (void)closecomm(fConnection);
        fServer.Stop();
        db_SetHostDatabase(nullptr);
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        VErrorContext::Current().Clear();
        fCertificates.reset();
        fConfigHome.reset();
    }

    TempFolder fTemp{"ovak-backup-requests"};
    std::optional<testsupport::ScopedEnv> fConfigHome, fCertificates;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    VRefPtr<V8ZDatabase_application> fClient;
    void* fConnection = nullptr;
    void* fProcessConnection = nullptr;
};

}   // namespace

TEST_F(BackupRequests, TheClientsCopiesComeFromTheServerAndItsChangesGoBack)
{
    IBackupServerRequests* server = xBackupGetServerRequests();
    ASSERT_NE(server, nullptr) << "a remote host database sends its backup requests";
    VBackupDatabaseState* state = xBackupGetHostState();
    ASSERT_NE(state, nullptr);
    VBackupPref* pref = GetBackupPref(*state);
    // The settings in use were read from the server (stream form).
    EXPECT_EQ(pref->GetValues().fFrequency, kBackupFrequency_Weekly);
    EXPECT_EQ(pref->GetValues().fKeepCount, 5);
    EXPECT_EQ(pref->GetValues().fDestinationFolder.ToStdString(), fTemp.P("srv/Backups/"));
    EXPECT_EQ(xBackupGetSettingsUsed(), 0);

    // The history (888 asks for it first): the server's last backup.
    EXPECT_TRUE(state->fHistory->GetEntries().empty());
    xBackupGetServerBKinfo();
    const std::vector<VBackupHistoryEntry> entries = state->fHistory->GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fBackupNumber, 4);
    EXPECT_EQ(entries[0].fDuration, 1500);
    VTime expected;
    ASSERT_TRUE(expected.FromJSONString(VString("2026-03-04T05:06:07.000Z")));
    EXPECT_EQ(entries[0].fStarting.GetStamp(), expected.GetStamp());

    // The XML form is the server's, and changes are stored there: the values
    // in the stream form, a text as it is.
    VString text;
    pref->ToString(text);
    EXPECT_NE(text.ToStdString().find("<Frequency>Weekly</Frequency>"), std::string::npos) << text.ToStdString();
    pref->GetValues().fKeepCount = 9;
    ASSERT_EQ(pref->Save(), VE_OK);
    const std::string stored = Read(fTemp.P("srv/Settings/backup.8ZSettings"));
    EXPECT_NE(stored.find("<Value>9</Value>"), std::string::npos) << stored;
    std::string monthly = text.ToStdString();
    monthly.replace(monthly.find("Weekly</Frequency>"), 6, "Monthly");
    ASSERT_EQ(pref->FromString(VString(monthly.c_str())), VE_OK);
    EXPECT_NE(Read(fTemp.P("srv/Settings/backup.8ZSettings")).find("<Frequency>Monthly</Frequency>"),
              std::string::npos);
    // A stored text is read by the server's next check of its file; the
    // stored values are the server's at once.
    ASSERT_EQ(pref->Load(false, false), VE_OK);
    EXPECT_EQ(pref->GetValues().fKeepCount, 9);

    // The restore time the server keeps.
    VTime restored;
    restored.FromLocalTime(2026, 5, 6, 7, 8, 9);
    xBackupSetLastRestoreTime(restored);
    VTime answered;
    ASSERT_TRUE(server->GetLastRestoreTime(answered));
    EXPECT_EQ(answered.GetStamp(), restored.GetStamp());
    // No journal on the served data file: an empty path.
    VString journal("?");
    ASSERT_TRUE(server->GetJournalPath(journal));
    EXPECT_TRUE(journal.IsEmpty());
}

TEST_F(BackupRequests, TheBackupRequestAnswersTheServersErrorAndBadRequestsChangeNothing)
{
    // This server has no scheduler to run a backup: 1405 comes back.
    int16_t error = 0;
    ASSERT_TRUE(xBackupGetServerRequests()->LaunchBackup(error));
    EXPECT_EQ(error, 1405);

    // A settings kind the server does not have: it closes the session, the
    // request fails, and the client keeps its copy.
    VBackupDatabaseState* state = xBackupGetHostState();
    ASSERT_NE(state, nullptr);
    VBackupPref* pref = GetBackupPref(*state);
    const int32_t kept = pref->GetValues().fKeepCount;
    VString text("kept");
    VBackupPrefValues values = pref->GetValues();
    values.fKeepCount = 77;
    EXPECT_FALSE(xBackupGetServerRequests()->GetSettings(7, false, text, values));
    EXPECT_EQ(values.fKeepCount, 77);
    EXPECT_EQ(text.ToStdString(), "kept");
    EXPECT_EQ(pref->GetValues().fKeepCount, kept);

    // Only the Designer and the Administrator change the server's settings:
    // a client without either logged in is refused, the file stays as it was.
    Connect("Clerk");
    const std::string before = Read(fTemp.P("srv/Settings/backup.8ZSettings"));
    uint64_t stored = 0;
    EXPECT_FALSE(xBackupGetServerRequests()->PutSettings(0, nullptr, values, stored));
    EXPECT_FALSE(xBackupGetServerRequests()->DeleteSettings(0));
    EXPECT_EQ(Read(fTemp.P("srv/Settings/backup.8ZSettings")), before);
    // Reading them is open to every user.
    EXPECT_TRUE(xBackupGetServerRequests()->GetSettings(0, true, text, values));
}

TEST_F(BackupRequests, TheServersActivityGoesToTheDesignerAndTheAdministratorOnly)
{
    // An operation running in the serving application (this process).
    VRefPtr<VProgressIndicator> compacting = AdoptRef(new VProgressIndicator);
    compacting->BeginSession(100, VString("Compacting Invoices"));
    V8ZProcessServerRequests requests;
    VString text;
    VError error = VE_OK;
    ASSERT_TRUE(requests.GetServerActivity(text, error));
    EXPECT_NE(text.ToStdString().find("\"message\":\"Compacting Invoices\""), std::string::npos) << text.ToStdString();

    // The star of the command asks the server when the host database is a
    // remote one.
    clientserver_InstallProcessRequests(true);
    {
        interp_test::Harness h;
        ASSERT_EQ(h.Run("Declare text array(aU;0)\nDeclare text array(aS;0)\nDeclare longint array(aD;0)\n"
                        "Declare text array(aM;0)\nGet activity snapshot(aU;aS;aD;aM;*)\nvM:=aM{1}\n"
                        "vN:=Array length(aM)"),
                  0);
        EXPECT_EQ(h.Real("vN"), 1);
        EXPECT_EQ(h.Text("vM"), "Compacting Invoices");
    }
    clientserver_InstallProcessRequests(false);

    // Once the Designer has a password (no longer free access), another
    // user is refused: the request fails with the server's error.
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("secret")));
    Connect("Clerk");
    EXPECT_FALSE(requests.GetServerActivity(text, error));
    EXPECT_NE(error, VE_OK);
    EXPECT_TRUE(text.IsEmpty());
    compacting->EndSession();
}
