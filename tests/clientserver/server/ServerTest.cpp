// The serving side on 127.0.0.1 with a client of this layer: a remote
// opening of the served sample through the opening chain up to the server's
// bag, process connections logged in as one server user, TLS on every
// connection, the refusals of malformed peers and of clients of another
// version, the session time-out of a client that stops answering, a built
// client's self-upgrade from its server, and the registry.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/V8ZNetworkManager.h"
#include "clientserver/detail/V8ZRemoteDataStore.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/detail/V8ZServerFileRequests.h"
#include "clientserver/server/V8ZServerUsersRequests.h"
#include "clientserver/detail/V8ZUserLockProxy.h"
#include "database/V8ZUserLockManager.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/upgrade/VSelfUpgradeableClient.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/DB8ZDataStore.h"
#include "platform/engine/DB8ZEntity.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialog.h"
#include "platform/core/VChecksum.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VLoginTempo.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VTCPEndPoint.h"
#include "platform/network/VWorkerPool.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "tests/support/InterceptingPresenter.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

// Waits for a condition the other side brings about, with a generous limit.
template <class F>
bool WaitFor(F inCondition, std::chrono::seconds inLimit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + inLimit;
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string Errors()
{
    std::string text;
    for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i)
        text += VErrorContext::Current().GetNth(i)->GetMessage().ToStdString() + "\n";
    return text;
}

// Connects, reads the server's greeting and closes: its size, or what
// came of it before the connection failed. The wait is for the greeting
// alone, not for a silence after it, so a slow machine only makes it slower.
size_t GreetingSize(int inPort)
{
    VError error = VE_OK;
    std::unique_ptr<VTCPEndPoint> peer(
        VTCPEndPointFactory::CreateClientConnection(VString("127.0.0.1"), inPort, 30000, nullptr, error));
    if (peer == nullptr)
        return 0;
    std::string greeting(kServerGreetingSize, '\0');
    size_t got = 0;
    while (got < greeting.size()) {
        size_t count = greeting.size() - got;
        if (peer->ReadSome(greeting.data() + got, count, 30000) != VTCPEndPoint::EResult::kOK || count == 0)
            break;
        got += count;
    }
    peer->Close();
    return got;
}

class ServedSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::CapturedLog();
        VErrorContext::Current().Clear();
        // Each case's failed logins count from nothing: those of the case
        // before would make its answers wait.
        VLoginTempo::Reset();
        gUseLegacyNetworkComponent = false;
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot.fPath / "Sample", fs::copy_options::recursive);
        ASSERT_TRUE(nettest::MakeTestCertificate(fRoot.fPath));
        ::setenv("SSL_CERT_FILE", (fRoot.fPath / "cert.pem").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (fRoot.fPath / "cache").c_str(), 1);
        ::setenv("HOME", (fRoot.fPath / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot.fPath / "home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot.fPath / "home/.local/share").c_str(), 1);
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        fClerk = fUsers->CreateUser(eSMR_Design, VString("Clerk"));
        ASSERT_TRUE(fUsers->ChangeUserPassword(fClerk, VString("clerk-pw")));
        SetSecurityManager(fUsers.Get());
        fToken = AdoptRef(fUsers->RetainToken(fClerk));
        ASSERT_TRUE(fToken);
        fServer.SetDatabase(OpenSampleCopy());
        ASSERT_EQ(gDatabase_application, nullptr);
        fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        fServer.SetSSLCertificateAndKeyPaths(VString((fRoot.fPath / "cert.pem").c_str()),
                                             VString((fRoot.fPath / "key.pem").c_str()));
        fServer.SetSecurityManager(fUsers.Get());
        // The server of this process shares its folders from a root of its
        // own: the client's folders are this process's too.
        clientserver_SetServerFolderResolver([this](int32_t inKind, bool inCreate) -> VFolder* {
            const fs::path path = fRoot.fPath / "served" / std::to_string(inKind);
            if (inCreate)
                fs::create_directories(path);
            return fs::exists(path) ? new VFolder(VFilePath(VString((path.string() + "/").c_str()))) : nullptr;
        });
    }
    void TearDown() override
    {
        clientserver_SetServerFolderResolver(nullptr);
        fServer.Stop();
        SetAllowDenyTable(nullptr, 0);
        clientserver_SetRequireTLSForLogin(true);
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        opening_SetServerConnector(nullptr);
        gServerUseSSL = false;
        gUseLegacyNetworkComponent = false;
        VErrorContext::Current().Clear();
    }
    // The copy opened as the host opens a database, described for the
    // server, and closed again: the client of this process opens its own.
    V8ZServedDatabase OpenSampleCopy()
    {
        fs::create_directories(fRoot.fPath / "Data");
        auto params = AdoptRef(new VDatabaseStartupParameters());
        auto structure =
            AdoptRef(new VFile(VFilePath(VString((fRoot.fPath / "Sample/Project/Sample.8ZProject").c_str()))));
        auto data = AdoptRef(new VFile(VFilePath(VString((fRoot.fPath / "Data/Sample.8ZD").c_str()))));
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        V8ZServedDatabase served;
        V8ZDatabase_application* db = V8ZDatabase_application_impl::Open(params.Get(), false, true);
        EXPECT_NE(db, nullptr) << Errors();
        if (db != nullptr) {
            served = V8ZServedDatabase::FromHostDatabase(*db);
            // As the product's server does: its clients get the project packed.
            std::string why;
            EXPECT_TRUE(server_PackClientProject(served, why)) << why;
        }
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        return served;
    }
    void Publish(bool inSSL)
    {
        fServer.SetUseSSL(inSSL);
        fServer.Publish();
        ASSERT_TRUE(fServer.IsPublished()) << Errors();
        ASSERT_GT(fServer.GetPort(), 0);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(fServer.GetPort()); }
    // A remote host database connected to the server, as the opening leaves it.
    VRefPtr<V8ZDatabase_application> ConnectClient(void** outConnection)
    {
        auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        db->SetRemote(true);
        SetHostDatabase(db.Get());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(Address().c_str()), nullptr);
        void* address = nullptr;
        VValueBag* info = nullptr;
        EXPECT_EQ(connect8ZServer(params.Get(), &address, nullptr, &info, outConnection, nullptr, VString(), true), 0)
            << Errors();
        freefindAddrPtr(address);
        if (info != nullptr) {
            db->_SetServerInformation(info);
            info->Release();
        }
        db->SetRemoteServerAddress(VString(Address().c_str()));
        db->SetSharedConnection(*outConnection);
        return db;
    }

    // The honest client: connected, its handshake made, its identity
    // checked with the Clerk's password.
    bool HonestLogin(VRefPtr<V8ZDatabase_application>& outDB, void** outMain)
    {
        outDB = ConnectClient(outMain);
        if (*outMain == nullptr)
            return false;
        VString name;
        VString digest;
        if (!fUsers->GetUserNameAndCypheredPassword(fClerk, name, digest))
            return false;
        St8ZRequest identity(outDB.Get(), *outMain, int16_t(VSecurityManager::kRequest_Identify));
        if (name.WriteToStream(identity->GetOutputStream()) != VE_OK ||
            digest.WriteToStream(identity->GetOutputStream()) != VE_OK)
            return false;
        return identity->Send() == VE_OK;
    }

    nettest::TempFolder fRoot;
    VRefPtr<VSecurityManager> fUsers;
    VRefPtr<VSecurityToken> fToken;
    int32_t fClerk = 0;
    V8ZServer fServer;
};

// The product's connector; the served base is taken as far as the chain goes,
// and the host database's view of the server is kept for the test.
class RecordingConnector : public V8ZClientConnector {
public:
    CDB8ZBase* OpenRemoteBase(const VUUID& inDatabaseUUID, const VFolder* inClientFolder) override
    {
        V8ZDatabase_application* db = gDatabase_application;
        if (db != nullptr && db->GetServerInformation() != nullptr) {
            fInfo = AdoptRef(db->GetServerInformation()->Clone());
            fServerUserUUID = db->GetServerUserUUID();
            fDatabaseName = db->GetRemoteDatabaseName().ToStdString();
            fSharedConnection = db->GetSharedConnection();
        }
        if (fDuringOpening)
            fDuringOpening(db);
        return V8ZClientConnector::OpenRemoteBase(inDatabaseUUID, inClientFolder);
    }
    VRefPtr<VValueBag> fInfo;
    VUUID fServerUserUUID;
    std::string fDatabaseName;
    void* fSharedConnection = nullptr;
    std::function<void(V8ZDatabase_application*)> fDuringOpening;
};

// The session tasks of the server (the engine's user tasks) that serve the
// user (any user when null).
size_t ServingTasks(const V8ZServer& inServer, const V8ZServerUser* inUser)
{
    std::vector<VRefPtr<VTask>> tasks;
    VTaskMgr::GetTasks(tasks);
    size_t n = 0;
    for (const VRefPtr<VTask>& task : tasks) {
        if (task->GetKind() != kServerSessionTaskKind)
            continue;
        VRefPtr<V8ZServerUser> user(inServer.RetainServerUserByTask(task->GetID()), false);
        if (user && (inUser == nullptr || user.Get() == inUser))
            ++n;
    }
    return n;
}

}   // namespace

// A server that names a project file and sends no packed project (its
// packing failed) leaves its client nothing to run: the opening stops at
// once and says so.
TEST_F(ServedSample, AServerThatSendsNoProjectLeavesItsClientNothingToRun)
{
    V8ZServedDatabase served = fServer.GetDatabase();
    served.fClientProjectPath = VFilePath();
    served.fStructureFileName = VString("Sample.8ZProject");
    fServer.SetDatabase(served);
    Publish(true);
    RecordingConnector connector;
    opening_SetServerConnector(&connector);
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetServerToConnect(VString("Srv"), VString(Address().c_str()), nullptr);
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    EXPECT_NE(Errors().find("The server sent no project to run."), std::string::npos) << Errors();
    EXPECT_FALSE(connector.fInfo) << "the opening went on to the served base";
}

TEST_F(ServedSample, ARemoteOpeningGetsTheServersBagAndThreeProcessesAreOneUser)
{
    Publish(true);
    RecordingConnector connector;
    opening_SetServerConnector(&connector);
    struct Seen {
        size_t fUsers = 0;
        size_t fTaskInfos = 0;
        size_t fServingTasks = 0;
        int32_t fSecure = 0;
        std::vector<int16_t> fResults;
        std::vector<bool> fClientSecure;
        std::vector<std::string> fClientIPs;
    } seen;
    connector.fDuringOpening = [&](V8ZDatabase_application* inDB) {
        // Three processes that ask for a connection of their own.
        std::vector<VRefPtr<VTask>> tasks;
        std::vector<void*> connections(3, nullptr);
        seen.fResults.assign(3, 1);
        for (int i = 0; i < 3; ++i) {
            auto task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
            task->SetRunFunction([&, i, inDB](VTask*) {
                VUUID process;
                process.Regenerate();
                seen.fResults[size_t(i)] = openconnection(inDB, fToken.Get(), &connections[size_t(i)], process, 0);
                return 0;
            });
            ASSERT_TRUE(task->Run());
            tasks.push_back(task);
        }
        for (auto& t : tasks)
            ASSERT_TRUE(t->WaitForDeath(60000));
        std::vector<VUUID> users;
        fServer.GetServerUsersUIDs(users, 0);
        seen.fUsers = users.size();
        VRefPtr<V8ZServerUser> user(fServer.RetainServerUserByUID(inDB->GetServerUserUUID()), false);
        seen.fTaskInfos = user ? user->GetTaskInfos().size() : 0;
        seen.fServingTasks = ServingTasks(fServer, user.Get());
        seen.fSecure = fServer.CountSecureSessions();
        // A process's client address is its connection's peer.
        auto process = AdoptRef(new V8ZTask(9, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr));
        seen.fClientIPs.push_back(process->GetClientIP().ToStdString());
        process->SetClientConnectionID(connections[0]);
        seen.fClientIPs.push_back(process->GetClientIP().ToStdString());
        int notAConnection = 0;
        process->SetClientConnectionID(&notAConnection);
        seen.fClientIPs.push_back(process->GetClientIP().ToStdString());
        process->SetClientConnectionID(nullptr);
        for (void* c : connections) {
            seen.fClientSecure.push_back(c != nullptr && static_cast<V8ZConnection*>(c)->IsSecure());
            (void)closecomm(c);
        }
    };
    auto params = AdoptRef(new VDatabaseStartupParameters());
    params->SetServerToConnect(VString("Srv"), VString(Address().c_str()), nullptr);
    // The served copy's host closed again, so its engine base has no data
    // file: the chain stops at the base.
    EXPECT_EQ(V8ZDatabase_application_impl::Open(params.Get(), false, true), nullptr);
    ASSERT_TRUE(connector.fInfo) << Errors();
    VString text;
    EXPECT_TRUE(connector.fInfo->GetString(StPackedDictionaryKey("database_name"), text));
    EXPECT_EQ(text.ToStdString(), "Sample");
    EXPECT_EQ(connector.fDatabaseName, "Sample");
    EXPECT_TRUE(connector.fInfo->GetString(StPackedDictionaryKey("structure_file_name"), text));
    EXPECT_EQ(text.ToStdString(), "Sample.8ZZ");
    EXPECT_TRUE(connector.fInfo->GetString(StPackedDictionaryKey("database_uuid"), text));
    EXPECT_EQ(text.ToStdString().size(), 32u);
    EXPECT_TRUE(connector.fInfo->GetString(StPackedDictionaryKey("server_user_uuid"), text));
    EXPECT_FALSE(connector.fServerUserUUID.IsNullUUID());
    EXPECT_NE(connector.fSharedConnection, nullptr);
    EXPECT_TRUE(static_cast<V8ZConnection*>(connector.GetConnection())->IsSecure());
    EXPECT_EQ(seen.fResults, (std::vector<int16_t>{0, 0, 0})) << Errors();
    EXPECT_EQ(seen.fUsers, 1u);
    EXPECT_EQ(seen.fTaskInfos, 3u);
    // Each of its four connections is served by an engine task charged to it.
    EXPECT_EQ(seen.fServingTasks, 4u);
    // The main connection and the three process connections, each TLS on both ends.
    EXPECT_EQ(seen.fSecure, 4);
    EXPECT_EQ(seen.fClientSecure, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(seen.fClientIPs, (std::vector<std::string>{"", "127.0.0.1", ""}));
    // The user leaves with its main connection.
    connector.Disconnect();
    EXPECT_TRUE(WaitFor([&] {
        std::vector<VUUID> users;
        fServer.GetServerUsersUIDs(users, 0);
        return users.empty();
    }));
    EXPECT_EQ(fServer.GetRemoteServerUsersCount(), 0);
    EXPECT_TRUE(WaitFor([&] { return ServingTasks(fServer, nullptr) == 0; }));
}

TEST_F(ServedSample, TheLoginIsCheckedAndNeverSentInTheClear)
{
    Publish(false);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(gServerUseSSL);
    VUUID process;
    process.Regenerate();
    void* c = nullptr;
    // TLS required (the default) and not offered: nothing is sent.
    EXPECT_EQ(openconnection(db.Get(), fToken.Get(), &c, process, 0), -1);
    (void)closecomm(c);
    // The user's identity carries the digest too: not sent either. A user
    // without a password has no digest to hide: its identity is sent (the
    // server knows the session's user), and checked there.
    {
        V8ZSecurityServerChannel channel;
        const auto identity = [](const char* inName, const char* inDigest) {
            VPtrStream body;
            EXPECT_EQ(body.OpenWriting(), VE_OK);
            EXPECT_EQ(VString(inName).WriteToStream(&body), VE_OK);
            EXPECT_EQ(VString(inDigest).WriteToStream(&body), VE_OK);
            EXPECT_EQ(body.CloseWriting(), VE_OK);
            const auto* p = static_cast<const uint8_t*>(body.GetDataPtr());
            return std::vector<uint8_t>(p, p + body.GetDataSize());
        };
        std::vector<uint8_t> reply;
        bool swap = false;
        EXPECT_EQ(channel.Send(VSecurityManager::kRequest_Identify, identity("Clerk", "0a1b2c3d"), reply, swap), -1);
        EXPECT_EQ(channel.Send(VSecurityManager::kRequest_Identify, std::vector<uint8_t>(3, 0xFF), reply, swap), -1);
        EXPECT_NE(channel.Send(VSecurityManager::kRequest_Identify, identity("Clerk", ""), reply, swap), -1);
    }
    VRefPtr<V8ZServerUser> user(fServer.RetainServerUserByUID(db->GetServerUserUUID()), false);
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->GetTaskInfos().empty());
    // Allowed by the setting: the right password logs in, a wrong one does not.
    clientserver_SetRequireTLSForLogin(false);
    EXPECT_EQ(openconnection(db.Get(), fToken.Get(), &c, process, 0), 0) << Errors();
    (void)closecomm(c);
    ASSERT_TRUE(fUsers->ChangeUserPassword(fClerk, VString("changed")));
    auto serverUsers = AdoptRef(new VSecurityManager(true));
    serverUsers->_CreateDefaultUsersIfNeeded();
    ASSERT_TRUE(serverUsers->ChangeUserPassword(1, VString("boss")));
    const int32_t clerk = serverUsers->CreateUser(eSMR_Design, VString("Clerk"));
    ASSERT_TRUE(serverUsers->ChangeUserPassword(clerk, VString("other")));
    fServer.SetSecurityManager(serverUsers.Get());
    VErrorContext::Current().Clear();
    EXPECT_EQ(openconnection(db.Get(), fToken.Get(), &c, process, 0), kNetErr_LoginRefused);
    EXPECT_NE(Errors().find("not valid"), std::string::npos) << Errors();
    (void)closecomm(c);
    // Without a token nothing is tried.
    EXPECT_EQ(openconnection(db.Get(), nullptr, &c, process, 0), -50);
    // A kind no handler serves answers a status error; the connection stays.
    VErrorContext::Current().Clear();
    {
        St8ZRequest unknown(db.Get(), main, 999);
        EXPECT_EQ(unknown->Send(), Make8ZLanguageError(kReplyStatus_ErrorWithBag));
        EXPECT_NE(Errors().find("Unknown request kind 999"), std::string::npos) << Errors();
    }
    {
        St8ZRequest time(db.Get(), main, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK);
        int64_t stamp = 0;
        EXPECT_EQ(time->GetInputStream()->GetLong8(stamp), VE_OK);
        EXPECT_GT(stamp, 0);
    }
    EXPECT_FALSE(db->HasNetworkFatalError());
    (void)closecomm(main);
}

TEST_F(ServedSample, TheSecurityManagersRequestsGoOverTheSharedConnection)
{
    Publish(false);
    // A users request the server answers with the double of its number.
    V8ZServer::RegisterRequestHandler(103, [](V8ZServerSession&, VStream& inBody, VStream& outReply) {
        const int32_t value = inBody.GetLong();
        return outReply.PutLong(value * 2) == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
    });
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    V8ZSecurityServerChannel channel;
    std::vector<uint8_t> body(4);
    const int32_t value = 21;
    std::memcpy(body.data(), &value, 4);
    std::vector<uint8_t> reply;
    bool swap = true;
    EXPECT_EQ(channel.Send(103, body, reply, swap), 0) << Errors();
    ASSERT_EQ(reply.size(), 4u);
    int32_t doubled = 0;
    std::memcpy(&doubled, reply.data(), 4);
    EXPECT_EQ(doubled, 42);
    EXPECT_FALSE(swap);
    // A kind the server does not serve is the request's error.
    EXPECT_EQ(channel.Send(109, body, reply, swap), -10005);
    db->SetSharedConnection(nullptr);
    EXPECT_EQ(channel.Send(103, body, reply, swap), -1);
    (void)closecomm(main);
}

TEST_F(ServedSample, UsersRequestsFollowTheRightsOfTheLoggedInUser)
{
    // Another case of this suite serves request 103 itself: the product's
    // handlers are put back first.
    server_RegisterUsersRequestHandlers();
    Publish(false);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    clientserver_SetRequireTLSForLogin(false);
    V8ZSecurityServerChannel channel;
    auto client = AdoptRef(new VSecurityManager(true, true));
    client->SetServerChannel(&channel);
    // The client's copy comes from the server (103) and may be written (107).
    client->Sync();
    const int32_t clerk = client->FindUserByName(VString("Clerk"));
    ASSERT_NE(clerk, 0) << Errors();
    EXPECT_TRUE(client->IsWritable(true));
    EXPECT_TRUE(client->UnlockFile(true));
    // The copy holds no digest (a digest is all a login asks for): the
    // server checks typed passwords, and a check names no user of the
    // connection.
    {
        VString stored;
        VString unused;
        ASSERT_TRUE(fUsers->GetUserNameAndCypheredPassword(fClerk, unused, stored));
        std::vector<uint8_t> document;
        bool swapped = false;
        ASSERT_EQ(channel.Send(VSecurityManager::kRequest_Sync, {}, document, swapped), 0) << Errors();
        VString fromServer;
        VConstPtrStream stream(document.data(), document.size());
        ASSERT_EQ(stream.OpenReading(), VE_OK);
        stream.SetNeedSwap(swapped);
        ASSERT_EQ(fromServer.ReadFromStream(&stream), VE_OK);
        EXPECT_EQ(fromServer.ToStdString().find(stored.ToStdString()), std::string::npos);
        EXPECT_NE(fromServer.ToStdString().find("\"password\":\"*\""), std::string::npos) << fromServer.ToStdString();
        VString name, digest;
        ASSERT_TRUE(client->GetUserNameAndCypheredPassword(clerk, name, digest));
        EXPECT_TRUE(digest.IsEmpty());
        EXPECT_FALSE(client->ValidateUserPassword(clerk, false, VString("wrong"), false));
        EXPECT_FALSE(client->ValidateUserPassword(clerk, false, VString("*"), true));
        EXPECT_FALSE(client->ValidateUserPassword(clerk, false, VString(), false));
        EXPECT_TRUE(client->ValidateUserPassword(clerk, false, VString("clerk-pw"), false)) << Errors();
        // The confirmed digest is what the client's logins send.
        ASSERT_TRUE(client->GetUserNameAndCypheredPassword(clerk, name, digest));
        EXPECT_TRUE(digest.EqualToStringRaw(stored));
    }
    VErrorContext::Current().Clear();
    // Before any process logs in, no change is taken.
    ASSERT_TRUE(client->ChangeUserPassword(clerk, VString("new-pw")));
    client->Validate(false);
    EXPECT_NE(client->GetChangeSet(), nullptr);
    EXPECT_TRUE(fUsers->ValidateUserPassword(fClerk, false, VString("clerk-pw"), false));
    // Logged in as the clerk: the clerk's own password is taken (102)...
    VUUID process;
    process.Regenerate();
    void* c = nullptr;
    ASSERT_EQ(openconnection(db.Get(), fToken.Get(), &c, process, 0), 0) << Errors();
    client->Validate(false);
    EXPECT_EQ(client->GetChangeSet(), nullptr);
    EXPECT_TRUE(fUsers->ValidateUserPassword(fClerk, false, VString("new-pw"), false));
    // ...but a new group, or another user's password, is refused and kept.
    EXPECT_NE(client->CreateGroup(eSMR_Design, VString("Bosses")), 0);
    client->Validate(false);
    EXPECT_NE(client->GetChangeSet(), nullptr);
    {
        VString text;
        VJSONWriter writer(kJSONWriter_EscapeControls);
        ASSERT_EQ(writer.StringifyObject(client->GetChangeSet(), text), VE_OK);
        VPtrStream body;
        ASSERT_EQ(body.OpenWriting(), VE_OK);
        ASSERT_EQ(text.WriteToStream(&body), VE_OK);
        ASSERT_EQ(body.CloseWriting(), VE_OK);
        const auto* bytes = static_cast<const uint8_t*>(body.GetDataPtr());
        std::vector<uint8_t> refused;
        bool swapped = false;
        EXPECT_EQ(channel.Send(102, std::vector<uint8_t>(bytes, bytes + body.GetDataSize()), refused, swapped), -9937);
    }
    EXPECT_EQ(fUsers->FindGroupByName(VString("Bosses")), 0);
    // A text that is not JSON is refused; a body that is no text at all
    // ends the session (the client's request sees it closed).
    VPtrStream broken;
    ASSERT_EQ(broken.OpenWriting(), VE_OK);
    ASSERT_EQ(VString("{\"users\": [").WriteToStream(&broken), VE_OK);
    ASSERT_EQ(broken.CloseWriting(), VE_OK);
    const auto* p = static_cast<const uint8_t*>(broken.GetDataPtr());
    std::vector<uint8_t> reply;
    bool swap = false;
    EXPECT_EQ(channel.Send(102, std::vector<uint8_t>(p, p + broken.GetDataSize()), reply, swap), -1);
    EXPECT_EQ(channel.Send(102, {1, 2, 3}, reply, swap), -10001);
    (void)closecomm(c);
    (void)closecomm(main);
}

TEST_F(ServedSample, MalformedPeersAndRefusedAddressesAreClosed)
{
    Publish(false);
    const int port = fServer.GetPort();
    const std::string first(kClientFirstPacketSize, '\0');
    auto big = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    VUUID client;
    client.Regenerate();
    VString clientText;
    client.GetString(clientText);
    const std::string uuid = clientText.ToStdString();
    const std::string exchange = first + big(0x43554944) + big(uint32_t(uuid.size())) + uuid + uuid;
    struct Case {
        const char* fName;
        std::string fBytes;
    };
    const Case cases[] = {
        {"wrong tag", first + big(0x12345678) + big(32) + uuid + uuid},
        {"UUID length beyond the limit", first + big(0x43554944) + big(0x7FFFFFFF) + uuid},
        {"UUID that does not parse", first + big(0x43554944) + big(32) + std::string(32, 'Z') + uuid},
        {"negative request kind", exchange + std::string("\xFB\xFF\x00\x00\x00\x00", 6)},
        {"body beyond the limit", exchange + std::string("\x0D\x00\xFF\xFF\xFF\x7F", 6)},
        {"handshake bag that does not parse", exchange + std::string("\x0D\x00\x04\x00\x00\x00", 6) + "junk"},
    };
    for (const Case& c : cases) {
        bool closed = false;
        const std::string answer = nettest::RawExchange(port, c.fBytes, 30000, &closed);
        EXPECT_TRUE(closed) << c.fName;
        // Only the greeting came back.
        EXPECT_EQ(answer.size(), kServerGreetingSize) << c.fName;
    }
    // The allow/deny table refuses the address before any greeting.
    const char* entries[] = {"-127.0.0.*", "+*"};
    SetAllowDenyTable(entries, 2);
    bool closed = false;
    EXPECT_EQ(nettest::RawExchange(port, "", 30000, &closed), "");
    EXPECT_TRUE(closed);
    SetAllowDenyTable(nullptr, 0);
    // The greeting comes; the server then waits for the client's packet.
    EXPECT_EQ(nettest::RawExchange(port, "", 5000, &closed).size(), kServerGreetingSize);
}

TEST_F(ServedSample, AClientOfAnotherVersionIsRefusedAtTheHandshake)
{
    Publish(false);
    auto little = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto big = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    struct VersionCase {
        const char* fName;
        bool fNamed;
        uint32_t fVersion;
        bool fServed;
    };
    const VersionCase cases[] = {
        {"an older client", true, progvers - 1, false},
        {"a newer client", true, progvers + 1, false},
        {"a client that names no version", false, 0, false},
        {"this client's version", true, progvers, true},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.fName);
        VUUID client;
        client.Regenerate();
        VString clientText;
        client.GetString(clientText);
        const std::string uuid = clientText.ToStdString();
        VValueBag bag;
        if (c.fNamed)
            (void)bag.SetLong(StPackedDictionaryKey(ClientInfoBagKeys::client_version), int32_t(c.fVersion));
        VPtrStream body;
        ASSERT_EQ(body.OpenWriting(), VE_OK);
        ASSERT_EQ(bag.WriteToStream(&body), VE_OK);
        (void)body.CloseWriting();
        const std::string request = std::string("\x0D\x00", 2) + little(uint32_t(body.GetDataSize())) +
                                    std::string(static_cast<const char*>(body.GetDataPtr()), body.GetDataSize());
        const std::string bytes = std::string(kClientFirstPacketSize, '\0') + big(0x43554944) +
                                  big(uint32_t(uuid.size())) + uuid + uuid + request;
        // The greeting, then the reply's header and as many bytes as it
        // announces, read while the connection stays open: the server
        // detaches a served client's user once its main connection closes.
        VError connectError = VE_OK;
        std::unique_ptr<VTCPEndPoint> peer(VTCPEndPointFactory::CreateClientConnection(
            VString("127.0.0.1"), fServer.GetPort(), 30000, nullptr, connectError));
        ASSERT_NE(peer, nullptr);
        ASSERT_EQ(peer->Write(bytes.data(), bytes.size(), 30000), VTCPEndPoint::EResult::kOK);
        std::string greeting(kServerGreetingSize, '\0');
        ASSERT_EQ(peer->ReadExactly(greeting.data(), greeting.size(), 30000), VTCPEndPoint::EResult::kOK);
        uint8_t header[kRequestHeaderSize];
        ASSERT_EQ(peer->ReadExactly(header, sizeof header, 30000), VTCPEndPoint::EResult::kOK);
        int16_t status = 0;
        uint32_t length = 0;
        std::memcpy(&status, header, 2);
        std::memcpy(&length, header + 2, 4);
        ASSERT_LT(length, 1u << 20);
        std::string reply(length, '\0');
        ASSERT_EQ(peer->ReadExactly(reply.data(), reply.size(), 30000), VTCPEndPoint::EResult::kOK);
        VRefPtr<V8ZServerUser> user(fServer.RetainServerUserByClientUUID(client), false);
        if (c.fServed) {
            EXPECT_EQ(status, kReplyStatus_OK);
            EXPECT_TRUE(user);
            // Its user goes with its connection.
            user = nullptr;
            peer->Close();
            EXPECT_TRUE(
                WaitFor([&] { return !VRefPtr<V8ZServerUser>(fServer.RetainServerUserByClientUUID(client), false); }));
            continue;
        }
        // The error a client gets when the versions do not match and no
        // upgrade is offered; no user was made for it.
        EXPECT_EQ(status, kReplyStatus_ErrorWithBag);
        ASSERT_GE(reply.size(), 8u);
        uint64_t code = 0;
        std::memcpy(&code, reply.data(), 8);
        EXPECT_EQ(VError(code), Make8ZLanguageError(-10004));
        EXPECT_FALSE(user);
        peer->Close();
    }
}

TEST_F(ServedSample, AClientThatStopsAnsweringIsDroppedAfterTheSessionTimeOutAndLosesItsLocks)
{
    constexpr int32_t kTimeOutMs = 1500;
    // A reply larger than what the sockets between the two ends can hold.
    constexpr int16_t kBigReply = 30001;
    constexpr size_t kBigReplySize = 32u << 20;
    V8ZServer::RegisterRequestHandler(kBigReply, [](V8ZServerSession&, VStream&, VStream& outReply) {
        const std::vector<char> bytes(kBigReplySize, 'x');
        (void)outReply.PutData(bytes.data(), bytes.size());
        return int16_t(kReplyStatus_OK);
    });
    fServer.SetSessionTimeOut(kTimeOutMs);
    Publish(false);
    clientserver_SetRequireTLSForLogin(false);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    VUUID process;
    process.Regenerate();
    void* c = nullptr;
    ASSERT_EQ(openconnection(db.Get(), fToken.Get(), &c, process, 0), 0) << Errors();

    // The client locks a method through the server.
    auto lockInfo = [] {
        auto info = AdoptRef(new VValueBag());
        auto object = AdoptRef(new VValueBag());
        (void)object->SetString(StPackedDictionaryKey(LockInfoBagKey::object_kind), VString(V8ZUserLock::kMethod));
        (void)object->SetLong(StPackedDictionaryKey(LockInfoBagKey::object_id), 7);
        (void)info->AddElement(StPackedDictionaryKey(LockInfoBagKey::object), object.Get());
        auto locker = AdoptRef(new VValueBag());
        (void)locker->SetString(StPackedDictionaryKey(LockerBagKey::user_name), VString("Clerk"));
        (void)info->AddElement(StPackedDictionaryKey(LockInfoBagKey::locker), locker.Get());
        return info;
    };
    {
        St8ZRequest acquire(db.Get(), main, kRequest_AcquireUserLock);
        (void)acquire->GetOutputStream()->PutByte(1);
        ASSERT_EQ(lockInfo()->WriteToStream(acquire->GetOutputStream()), VE_OK);
        ASSERT_EQ(acquire->Send(), VE_OK) << Errors();
        const int32_t status = acquire->GetInputStream()->GetLong();
        ASSERT_EQ(acquire->GetInputStream()->GetLastError(), VE_OK);
        ASSERT_EQ(status, kUserLockStatus_Granted);
    }
    auto lockIsFree = [&] {
        VValueBag* holder = nullptr;
        VUUID id;
        const bool free = fServer.GetUserLockManager()->DoCanAcquire(lockInfo().Get(), &holder, id);
        if (holder != nullptr)
            holder->Release();
        return free;
    };
    EXPECT_FALSE(lockIsFree());

    // Asking now and then for longer than the time-out, it keeps its user,
    // its lock and its connection (a client silent for the time-out on
    // all its connections is dropped).
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTimeOutMs / 3));
        St8ZRequest time(db.Get(), main, kRequest_ServerTime);
        ASSERT_EQ(time->Send(), VE_OK) << Errors();
    }
    EXPECT_TRUE(VRefPtr<V8ZServerUser>(fServer.RetainServerUserByUID(db->GetServerUserUUID()), false));
    EXPECT_FALSE(lockIsFree());
    {
        St8ZRequest time(db.Get(), main, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK) << Errors();
    }

    // It asks for the big reply and reads none of it: the server's write
    // waits on it, then gives up, and the user goes with its lock. (The
    // limit is generous for the time-out, and shorter than the fixed 30
    // seconds a write had before the time-out was the session's.)
    const uint8_t header[kRequestHeaderSize] = {uint8_t(kBigReply & 0xFF), uint8_t(kBigReply >> 8), 0, 0, 0, 0};
    ASSERT_EQ(writecomm(main, header, sizeof header, 5000), 0);
    EXPECT_TRUE(
        WaitFor([&] { return !VRefPtr<V8ZServerUser>(fServer.RetainServerUserByUID(db->GetServerUserUUID()), false); },
                std::chrono::seconds(20)));
    EXPECT_TRUE(lockIsFree());
    (void)closecomm(c);
    (void)closecomm(main);
}

TEST_F(ServedSample, AcceptedSocketsRunOnTheServersKeptPoolOfWorkers)
{
    EXPECT_EQ(fServer.GetWorkerPool(), nullptr);
    Publish(false);
    VWorkerPool* pool = fServer.GetWorkerPool();
    ASSERT_NE(pool, nullptr);
    // None started before a client comes; the first one starts two.
    EXPECT_EQ(pool->GetCounts().fWorkers, 0u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(GreetingSize(fServer.GetPort()), kServerGreetingSize) << i;
        EXPECT_TRUE(WaitFor([&] { return pool->GetCounts().fBusy == 0; }));
        // Clients one after the other are accepted by the same workers.
        EXPECT_EQ(pool->GetCounts().fWorkers, 2u) << i;
    }
    // Publishing again keeps the pool.
    fServer.Unpublish();
    Publish(false);
    EXPECT_EQ(fServer.GetWorkerPool(), pool);
    EXPECT_EQ(GreetingSize(fServer.GetPort()), kServerGreetingSize);
}

TEST_F(ServedSample, AGreetingOfAnotherSizeEndsTheOpening)
{
    // A peer that says less than a greeting and leaves.
    std::atomic<int> port{0};
    VTCPConnectionListener fake(VNetAddress::GetLoopbackIP(), 0, [](std::unique_ptr<VTCPEndPoint> inEndPoint) {
        (void)inEndPoint->Write("short greeting", 14, 30000);
        inEndPoint->Close();
    });
    ASSERT_EQ(fake.Start(), VE_OK);
    port = fake.GetPort();
    void* address = nullptr;
    ASSERT_EQ(findAddrComm(VString(("127.0.0.1:" + std::to_string(port.load())).c_str()), &address, false), 0);
    void* c = nullptr;
    // The exchange's error number ("srvr" 3: closed by the peer).
    EXPECT_EQ(opencomm(address, &c, nullptr, false, 5000, false, 0, VUUID()), 3);
    EXPECT_EQ(c, nullptr);
    freefindAddrPtr(address);
    // Nothing listens: no connection.
    const int free = nettest::PickFreePort();
    ASSERT_EQ(findAddrComm(VString(("127.0.0.1:" + std::to_string(free)).c_str()), &address, false), 0);
    EXPECT_EQ(opencomm(address, &c, nullptr, false, 5000, false, 0, VUUID()), kNetErr_NoConnection);
    freefindAddrPtr(address);
    fake.Stop();
}

// A progress that keeps what its sessions showed.
class RecordingProgress : public VProgressIndicator {
public:
    std::vector<std::string> fMessages;
    std::vector<int64_t> fMaxima;
    int fEnded = 0;

protected:
    void DoBeginSession(int) override
    {
        VProgressSessionInfo info;
        if (GetSessionInfo(info) && info.fLevelCount > 0) {
            fMessages.push_back(info.fLevels[info.fLevelCount - 1].fMessage.ToStdString());
            fMaxima.push_back(info.fLevels[info.fLevelCount - 1].fMax);
        }
    }
    void DoEndSession(int) override { ++fEnded; }
};

TEST_F(ServedSample, TheConnectShowsItsServerInAProgressSessionThatEndsEitherWay)
{
    Publish(false);
    auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    db->SetRemote(true);
    SetHostDatabase(db.Get());
    struct Case {
        std::string fAddress;
        int16_t fResult;
    };
    const Case cases[] = {{Address(), 0},
                          {"127.0.0.1:" + std::to_string(nettest::PickFreePort()), kNetErr_NoConnection}};
    for (const Case& c : cases) {
        auto progress = AdoptRef(new RecordingProgress());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(c.fAddress.c_str()), nullptr);
        void* address = nullptr;
        void* connection = nullptr;
        const uint32_t before = progress->GetChangeStamp();
        EXPECT_EQ(
            connect8ZServer(params.Get(), &address, nullptr, nullptr, &connection, progress.Get(), VString(), true),
            c.fResult)
            << c.fAddress;
        ASSERT_EQ(progress->fMessages.size(), 1u) << c.fAddress;
        EXPECT_NE(progress->fMessages[0].find("\"Srv\""), std::string::npos) << progress->fMessages[0];
        EXPECT_NE(progress->fMessages[0].find(c.fAddress), std::string::npos) << progress->fMessages[0];
        EXPECT_EQ(progress->fMaxima[0], -1) << "undetermined";
        EXPECT_EQ(progress->fEnded, 1);
        EXPECT_EQ(progress->GetLevelCount(), 0);
        // Begun, advanced before the first try, ended.
        EXPECT_GE(progress->GetChangeStamp() - before, 3u);
        if (connection != nullptr)
            (void)closecomm(connection);
        freefindAddrPtr(address);
        VErrorContext::Current().Clear();
    }
    SetHostDatabase(nullptr);
}

namespace {

// A stranger on the server's port that speaks the greeting: connected,
// greeted, the client's first packet and UUID exchange sent. -1 when the
// server did not greet it.
int GreetedStranger(int inPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval wait{10, 0};
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(inPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    char greeting[kServerGreetingSize];
    size_t got = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        while (got < sizeof greeting) {
            const ssize_t n = ::recv(fd, greeting + got, sizeof greeting - got, 0);
            if (n <= 0)
                break;
            got += size_t(n);
        }
    }
    if (got != sizeof greeting) {
        ::close(fd);
        return -1;
    }
    auto big = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    VUUID client;
    client.Regenerate();
    VString text;
    client.GetString(text);
    const std::string uuid = text.ToStdString();
    const std::string exchange = std::string(kClientFirstPacketSize, '\0') + big(uint32_t(kClientUUIDTag)) +
                                 big(uint32_t(uuid.size())) + uuid + uuid;
    if (::send(fd, exchange.data(), exchange.size(), MSG_NOSIGNAL) != ssize_t(exchange.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the server closed a stranger's connection (it reads the end).
bool ClosedByServer(int inFD, int inWaitMs)
{
    const timeval wait{inWaitMs / 1000, (inWaitMs % 1000) * 1000};
    (void)::setsockopt(inFD, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    const ssize_t n = ::recv(inFD, &byte, 1, 0);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// The memory the process holds. Under a sanitizer the resident size says
// little of it: each thread (forty strangers and their sessions here)
// brings megabytes of the sanitizer's own state and every byte touched its
// shadow, and AddressSanitizer keeps freed blocks in quarantine. There the
// heap bytes allocated and not freed are read instead, which count a held
// body the same.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// The sanitizers' runtimes give it (GCC ships no header of it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t HeldBytes()
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
#endif
}

}   // namespace

// Strangers that announce 60 MB bodies before any login: the server reads
// none of them (a handshake-sized cap before the login), its memory stays
// put, and an honest client logs in meanwhile.
TEST_F(ServedSample, BodiesBeforeTheLoginAreHandshakeSizedAndHoldNoMemory)
{
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));   // no free access
    clientserver_SetRequireTLSForLogin(false);
    // All forty strangers and the honest client come from 127.0.0.1: the
    // address's share holds them all here, so that each body is offered.
    fServer.SetPreLoginLimits(64, 256);
    Publish(false);
    const int port = fServer.GetPort();
    const size_t before = HeldBytes();
    std::atomic<size_t> highest{before};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done.load()) {
            const size_t now = HeldBytes();
            size_t seen = highest.load();
            while (now > seen && !highest.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Every stranger sends from the one buffer: their own memory is not counted.
    static const std::string sPiece(1 << 20, 'x');
    constexpr uint32_t kBody = 60u * 1024u * 1024u;
    std::atomic<int> greeted{0};
    std::atomic<int> cut{0};
    std::vector<std::thread> strangers;
    for (int i = 0; i < 40; ++i) {
        strangers.emplace_back([&] {
            const int fd = GreetedStranger(port);
            if (fd < 0)
                return;
            ++greeted;
            std::string header(6, '\0');
            const int16_t kind = kRequest_Handshake;
            std::memcpy(header.data(), &kind, 2);
            std::memcpy(header.data() + 2, &kBody, 4);
            bool ok = ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) == ssize_t(header.size());
            for (uint32_t sent = 0; ok && sent < kBody; sent += uint32_t(sPiece.size()))
                ok = ::send(fd, sPiece.data(), sPiece.size(), MSG_NOSIGNAL) == ssize_t(sPiece.size());
            if (!ok || ClosedByServer(fd, 10000))
                ++cut;
            ::close(fd);
        });
    }
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db;
    EXPECT_TRUE(HonestLogin(db, &main)) << Errors();
    for (std::thread& t : strangers)
        t.join();
    done = true;
    sampler.join();
    EXPECT_EQ(greeted.load(), 40);
    EXPECT_EQ(cut.load(), 40);
    EXPECT_LT(highest.load() - before, size_t(64) << 20);
    EXPECT_GE(cstest::CountLogged("8Z server, request body too large before the login, session closed"), 40u);
    // After the login the full cap holds: a logged-in client's request is served.
    {
        St8ZRequest time(db.Get(), main, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK) << Errors();
    }
    (void)closecomm(main);
}

// Five thousand greeted strangers that never log in: an honest client gets
// in at once, the server holds no more of them than an address's share, and
// the last of them are closed at the login time-out.
TEST_F(ServedSample, GreetedStrangersWithoutALoginLeaveRoomAndAreClosedAtTheDeadline)
{
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    clientserver_SetRequireTLSForLogin(false);
    fServer.SetLoginTimeOut(2000);
    Publish(false);
    const int port = fServer.GetPort();
    // The strangers' descriptors are this process's too: as many as the
    // machine allows, up to 5,000, with room left for the server's own.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 6000);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    const int count = int(std::min<rlim_t>(5000, limit.rlim_cur > 1000 ? limit.rlim_cur - 1000 : 0));
    ASSERT_GT(count, 1000);
    // Eight strangers' programs at once, each greeted before its next. One
    // that the server closed for newcomers before it was greeted (its
    // session started late on a busy machine) tries again.
    std::vector<int> strangers(size_t(count), -1);
    std::vector<std::thread> programs;
    for (int p = 0; p < 8; ++p)
        programs.emplace_back([&, p] {
            for (int i = p; i < count; i += 8)
                for (int attempt = 0; attempt < 5 && strangers[size_t(i)] < 0; ++attempt)
                    strangers[size_t(i)] = GreetedStranger(port);
        });
    for (std::thread& t : programs)
        t.join();
    ASSERT_EQ(std::count(strangers.begin(), strangers.end(), -1), 0) << "strangers the server did not greet";
    EXPECT_LE(fServer.CountConnectionsWithoutLogin(), kServerPreLoginPerAddress);
    const auto started = std::chrono::steady_clock::now();
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db;
    EXPECT_TRUE(HonestLogin(db, &main)) << Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // The honest client is past its login: the deadline leaves it alone.
    EXPECT_TRUE(WaitFor([&] { return fServer.CountConnectionsWithoutLogin() == 0; }));
    int closed = 0;
    for (int fd : strangers) {
        if (ClosedByServer(fd, 10000))
            ++closed;
        ::close(fd);
    }
    EXPECT_EQ(closed, count);
    EXPECT_GE(fServer.CountClosedWithoutLogin(), uint64_t(count));
    {
        St8ZRequest time(db.Get(), main, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK) << Errors();
    }
    (void)closecomm(main);
    (void)::setrlimit(RLIMIT_NOFILE, &saved);
}

// A client whose user logged in on a process connection: its main
// connection, idle since its handshake, is past the login too and outlives
// the login time-out; a stranger's does not.
TEST_F(ServedSample, AClientsLoginOnAProcessConnectionFreesItsMainConnectionFromTheDeadline)
{
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    clientserver_SetRequireTLSForLogin(false);
    fServer.SetLoginTimeOut(300);
    Publish(false);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    VUUID process;
    process.Regenerate();
    void* c = nullptr;
    ASSERT_EQ(openconnection(db.Get(), fToken.Get(), &c, process, 0), 0) << Errors();
    const int stranger = GreetedStranger(fServer.GetPort());
    ASSERT_GE(stranger, 0);
    EXPECT_TRUE(ClosedByServer(stranger, 10000));
    ::close(stranger);
    EXPECT_TRUE(WaitFor([&] { return fServer.CountConnectionsWithoutLogin() == 0; }));
    for (void* connection : {main, c}) {
        St8ZRequest time(db.Get(), connection, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK) << Errors();
    }
    (void)closecomm(c);
    (void)closecomm(main);
}

namespace {

// A clock of the failed-login schedule twenty times as fast as the real
// one: its 10 s wait takes half a second.
uint32_t FastTempoTicks()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return uint32_t(uint64_t(ms.count()) * 60 * 20 / 1000);
}
void FastTempoYield() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}   // namespace

// A burst of wrong passwords on the identity request: every third waits the
// schedule's wait, each is written to the log with the peer's address, and
// the right password still logs in after the burst.
TEST_F(ServedSample, WrongPasswordsAreSlowedAndLoggedWithTheAddress)
{
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    clientserver_SetRequireTLSForLogin(false);
    VLoginTempo::SetClockAndYield(&FastTempoTicks, &FastTempoYield);
    Publish(false);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    VString name;
    VString digest;
    ASSERT_TRUE(fUsers->GetUserNameAndCypheredPassword(fClerk, name, digest));
    auto identify = [&](const VString& inDigest) {
        St8ZRequest identity(db.Get(), main, int16_t(VSecurityManager::kRequest_Identify));
        (void)name.WriteToStream(identity->GetOutputStream());
        (void)inDigest.WriteToStream(identity->GetOutputStream());
        return identity->Send();
    };
    const std::string logged = "8Z server, login refused for user \"Clerk\" from 127.0.0.1";
    const size_t loggedBefore = cstest::CountLogged(logged);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 6; ++i) {
        VErrorContext::Current().Clear();
        EXPECT_EQ(identify(VString("not the digest")), Make8ZLanguageError(kNetErr_LoginRefused));
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Two waits of 600 fast ticks (500 ms each).
    EXPECT_GE(elapsed, std::chrono::milliseconds(2 * VLoginTempo::kWaitTicks * 1000 / 60 / 20));
    EXPECT_EQ(cstest::CountLogged(logged) - loggedBefore, 6u);
    VErrorContext::Current().Clear();
    EXPECT_EQ(identify(digest), VE_OK) << Errors();
    VLoginTempo::SetClockAndYield(nullptr, nullptr);
    (void)closecomm(main);
}

TEST(ServerRegistry, QueuedSessionsOfAClientAndTheUsersLists)
{
    cstest::CapturedLog().Clear();
    V8ZServer server;
    VUUID mine;
    mine.Regenerate();
    VUUID other;
    other.Regenerate();
    std::vector<VRefPtr<V8ZConnection>> queued;
    for (const VUUID* id : {&mine, &other, &mine, &mine}) {
        auto c = AdoptRef(new V8ZConnection(nullptr));
        c->SetUUID(*id, VUUID());
        server.AppendSession(c.Get());
        queued.push_back(c);
    }
    server.RemoveClientSessions(mine);
    EXPECT_EQ(server.CountIncomingSessions(), 1u);
    EXPECT_EQ(cstest::CountLogged("8Z connection removed from incoming queue"), 3u);

    std::vector<VUUID> users;
    EXPECT_FALSE(server.HasOnlyOneServerUser(mine));
    auto a = AdoptRef(new V8ZServerUser(&server, nullptr, nullptr));
    auto b = AdoptRef(new V8ZServerUser(&server, nullptr, nullptr));
    server._AddServerUser(a.Get());
    EXPECT_TRUE(server.HasOnlyOneServerUser(a->GetUserUUID()));
    server._AddServerUser(b.Get());
    EXPECT_FALSE(server.HasOnlyOneServerUser(a->GetUserUUID()));
    server.GetServerUsersUIDs(users, 0);
    EXPECT_EQ(users.size(), 2u);
    server.GetServerUsersUIDs(users, a->GetAddedAtVersion());
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0], b->GetUserUUID());
    server.GetServerUsersUIDs(users, server.GetNewUsersVersion());
    EXPECT_TRUE(users.empty());
    // Users without a client connection: not remote, no client name.
    EXPECT_EQ(server.GetRemoteServerUsersCount(), 0);
    EXPECT_EQ(a->GetHostType(), 2);
    VString name;
    a->GetSystemLoginUserName(name);
    EXPECT_TRUE(name.IsEmpty());
    const uint32_t removed = server.GetRemovedUsersVersion();
    server._DetachServerUser(a.Get());
    server._DetachServerUser(a.Get());
    EXPECT_EQ(server.GetRemovedUsersVersion(), removed + 1);
    EXPECT_FALSE(a->IsAttached());
    EXPECT_TRUE(server.HasOnlyOneServerUser(b->GetUserUUID()));
}

TEST(ServerAddresses, NamesPortsAndTheAllowDenyTable)
{
    gUseLegacyNetworkComponent = false;
    void* address = nullptr;
    ASSERT_EQ(findAddrComm(VString("^localhost,19900"), &address, false), 0);
    EXPECT_EQ(static_cast<VNetAddress*>(address)->GetPort(), 19900);
    EXPECT_EQ(static_cast<VNetAddress*>(address)->GetIP().ToStdString().rfind("127.0.0.1", 0) == 0 ||
                  static_cast<VNetAddress*>(address)->GetIP().ToStdString() == "::1",
              true);
    freefindAddrPtr(address);
    ASSERT_EQ(findAddrComm(VString("127.0.0.1"), &address, false), 0);
    EXPECT_EQ(static_cast<VNetAddress*>(address)->GetPort(), kDefaultServerPort);
    freefindAddrPtr(address);
    ASSERT_EQ(findAddrComm(VString("[::1]:20001"), &address, false), 0);
    EXPECT_EQ(static_cast<VNetAddress*>(address)->GetPort(), 20001);
    freefindAddrPtr(address);
    for (const char* bad : {"", "^", "localhost:0", "localhost:70000", "localhost:12ab", "no-such-host.invalid"}) {
        EXPECT_EQ(findAddrComm(VString(bad), &address, false), kNetErr_AddressNotFound) << bad;
        EXPECT_EQ(address, nullptr) << bad;
    }

    struct Case {
        std::vector<const char*> fEntries;
        const char* fAddress;
        bool fAccepted;
    };
    const Case cases[] = {
        {{}, "10.0.0.7", true},
        {{"-10.0.0.*"}, "10.0.0.7", false},
        {{"-10.0.0.*"}, "192.168.1.2", false},
        {{"+*"}, "", true},
        {{"10.0.0.7", "-10.0.0.7"}, "10.0.0.7", false},   // no sign: ignored
        {{"+10.0.0.7", "-10.*"}, "10.0.0.7", true},
        {{"-10.*", "+10.0.0.7"}, "10.0.0.7", false},
        {{"+127.0.0.1"}, "::ffff:127.0.0.1", true},
        {{"+192.168.1.?"}, "192.168.1.5", true},   // "?": exactly one character
        {{"+192.168.1.?"}, "::ffff:192.168.1.5", true},
        {{"+192.168.1.?"}, "192.168.1.50", false},
        {{"+192.168.1.?"}, "192.168.1.", false},
        {{"+1?2.*"}, "192.168.1.5", true},
        {{"+*.?"}, "10.0.0.7", true},
        {{"+*.?"}, "10.0.0.77", false},
    };
    for (const Case& c : cases) {
        SetAllowDenyTable(c.fEntries.data(), int32_t(c.fEntries.size()));
        EXPECT_EQ(CheckAllowDenyTable(VString(c.fAddress)), c.fAccepted) << c.fAddress;
    }
    SetAllowDenyTable(nullptr, 0);
    EXPECT_TRUE(CheckAllowDenyTable(VString("10.1.2.3")));
}

// The engine's requests on a served base: the copy and the changes need the
// user's identity, checked against the password digest (sent only over TLS),
// unless the users give free access; of the database's folder a client
// reads nothing but a packed project.
TEST_F(ServedSample, TheServedBaseAndItsChangesNeedTheCheckedIdentity)
{
    VError err = VE_OK;
    fs::create_directories(fRoot.fPath / "Engine");
    auto base =
        AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fRoot.fPath / "Engine/s.8zs").c_str()), nullptr, err));
    ASSERT_TRUE(base);
    DB8ZFieldDef name;
    name.fName = VString("Name");
    name.fType = DB8Z_String;
    name.fLimitingLength = 40;
    ASSERT_TRUE(AdoptRef(base->CreateTable(VString("People"), {name}, err)));
    ASSERT_EQ(base->CreateDataFile(VString((fRoot.fPath / "Engine/d.8zd").c_str())), VE_OK);
    V8ZServedDatabase served = fServer.GetDatabase();
    served.fBase = base;
    fServer.SetDatabase(served);
    Publish(true);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    V8ZNetworkManager manager(db.Get());
    fs::create_directories(fRoot.fPath / "Copy");
    auto copy = AdoptRef(
        CDB8ZManager::Get()->OpenRemoteBase(&manager, base->GetUUID(), VString((fRoot.fPath / "Copy").c_str()), err));
    ASSERT_TRUE(copy) << Errors();
    auto context = AdoptRef(copy->NewContext());
    VRefPtr<CDB8ZTable> table = AdoptRef(copy->RetainTable(1));
    auto add = [&](const char* inName) {
        auto r = AdoptRef(table->NewRecord(context.Get(), err));
        EXPECT_EQ(r->SetFieldValue(1, VString(inName)), VE_OK);
        return r->Save();
    };
    auto served_count = [&] {
        auto c = AdoptRef(base->NewContext());
        VRefPtr<CDB8ZTable> t = AdoptRef(base->RetainTable(1));
        return t->CountRecords(c.Get(), err);
    };
    // Free access (no password) takes any identity: changes go through.
    EXPECT_EQ(add("Ann"), VE_OK) << Errors();
    // The Designer's password ends free access.
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    EXPECT_NE(add("Bob"), VE_OK);
    EXPECT_NE(Errors().find("has not logged in"), std::string::npos) << Errors();
    EXPECT_EQ(served_count(), 1);
    VErrorContext::Current().Clear();
    // Nor is a copy of the data handed to a peer that only greeted the
    // server.
    fs::create_directories(fRoot.fPath / "Copy2");
    EXPECT_FALSE(AdoptRef(
        CDB8ZManager::Get()->OpenRemoteBase(&manager, base->GetUUID(), VString((fRoot.fPath / "Copy2").c_str()), err)));
    EXPECT_NE(Errors().find("has not logged in"), std::string::npos) << Errors();
    VErrorContext::Current().Clear();
    // The identity: a wrong digest is refused, the user's own is taken.
    V8ZSecurityServerChannel channel;
    auto identity = [&](const VString& inDigest) {
        VPtrStream body;
        (void)body.OpenWriting();
        (void)VString("Clerk").WriteToStream(&body);
        (void)inDigest.WriteToStream(&body);
        (void)body.CloseWriting();
        const auto* bytes = static_cast<const uint8_t*>(body.GetDataPtr());
        std::vector<uint8_t> reply;
        bool swap = false;
        return channel.Send(VSecurityManager::kRequest_Identify,
                            std::vector<uint8_t>(bytes, bytes + body.GetDataSize()), reply, swap);
    };
    VString user;
    VString digest;
    ASSERT_TRUE(fUsers->GetUserNameAndCypheredPassword(fClerk, user, digest));
    EXPECT_NE(identity(VString("0123456789abcdef")), 0);
    EXPECT_NE(Errors().find("not valid"), std::string::npos) << Errors();
    VErrorContext::Current().Clear();
    EXPECT_NE(add("Bob"), VE_OK);
    VErrorContext::Current().Clear();
    EXPECT_EQ(identity(digest), 0) << Errors();
    EXPECT_EQ(add("Bob"), VE_OK) << Errors();
    EXPECT_EQ(served_count(), 2);
    // The database's folder: neither the structure nor the data file.
    for (const char* file : {"Sample.8ZProject", "Sample.8ZD"}) {
        SCOPED_TRACE(file);
        VFile local(VFilePath(VString((fRoot.fPath / "Copy" / file).c_str())));
        EXPECT_NE(GetOneFileForkFromServer(db.Get(), local, 3, VString(file), false, nullptr, main), VE_OK);
        int64_t size = 0;
        EXPECT_TRUE(!local.Exists() || (local.GetSize(size) == VE_OK && size == 0));
    }
    VErrorContext::Current().Clear();
    copy->Close();
    (void)closecomm(main);
}

// A peer that only made the handshake runs nothing: every kind the server
// serves but the logins is refused with the login error, on the same
// connection, which stays open; once the user's identity is checked the
// same connection is served.
TEST_F(ServedSample, EveryRequestBeforeTheLoginIsRefused)
{
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));   // no free access
    clientserver_SetRequireTLSForLogin(false);
    Publish(false);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    for (const int16_t kind : V8ZServer::GetRequestKinds()) {
        if (server_MayServeBeforeLogin(kind))
            continue;
        SCOPED_TRACE(kind);
        VErrorContext::Current().Clear();
        St8ZRequest request(db.Get(), main, kind);
        const VError sent = request->Send();
        // A client takes any answer to a postpone as done; the refusal still
        // comes back with its message.
        if (kind != kRequest_Postpone && kind != kRequest_PostponeSleeping) {
            EXPECT_EQ(sent, Make8ZLanguageError(kNetErr_LoginRefused));
        }
        EXPECT_NE(Errors().find("has not logged in"), std::string::npos) << Errors();
    }
    // The download that may come first brings the packed project only.
    VErrorContext::Current().Clear();
    {
        St8ZRequest download(db.Get(), main, kRequest_DownloadFork);
        (void)download->GetOutputStream()->PutLong(4);
        (void)download->GetOutputStream()->PutString(VString("Sample.8ZProject"));
        (void)download->GetOutputStream()->PutByte(0);
        EXPECT_EQ(download->Send(), Make8ZLanguageError(kNetErr_LoginRefused));
    }
    VErrorContext::Current().Clear();
    VRefPtr<V8ZServerUser> user(fServer.RetainServerUserByUID(db->GetServerUserUUID()), false);
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->GetTaskInfos().empty());
    EXPECT_EQ(fServer.GetRemoteServerUsersCount(), 1);
    // The identity on the same connection: from then on it is served.
    VString name;
    VString digest;
    ASSERT_TRUE(fUsers->GetUserNameAndCypheredPassword(fClerk, name, digest));
    {
        St8ZRequest identity(db.Get(), main, int16_t(VSecurityManager::kRequest_Identify));
        ASSERT_EQ(name.WriteToStream(identity->GetOutputStream()), VE_OK);
        ASSERT_EQ(digest.WriteToStream(identity->GetOutputStream()), VE_OK);
        ASSERT_EQ(identity->Send(), VE_OK) << Errors();
    }
    {
        // Ended before the connection closes: a request ends on its connection.
        St8ZRequest time(db.Get(), main, kRequest_ServerTime);
        EXPECT_EQ(time->Send(), VE_OK) << Errors();
    }
    (void)closecomm(main);
}

// A datastore opened on the server by its host name and login, over a
// connection of its own: it lists the served tables and queries the
// server's records; a wrong password, an unknown kind of connection and a
// port where nothing listens are clear errors, and a later opening works.
TEST_F(ServedSample, ADatastoreOpenedOnTheServerByItsLoginQueriesTheServedRecords)
{
    VError err = VE_OK;
    fs::create_directories(fRoot.fPath / "Engine");
    auto base =
        AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fRoot.fPath / "Engine/s.8zs").c_str()), nullptr, err));
    ASSERT_TRUE(base);
    DB8ZFieldDef name;
    name.fName = VString("Name");
    name.fType = DB8Z_String;
    name.fLimitingLength = 40;
    ASSERT_TRUE(AdoptRef(base->CreateTable(VString("People"), {name}, err)));
    ASSERT_EQ(base->CreateDataFile(VString((fRoot.fPath / "Engine/d.8zd").c_str())), VE_OK);
    {
        auto c = AdoptRef(base->NewContext());
        VRefPtr<CDB8ZTable> t = AdoptRef(base->RetainTable(1));
        for (const char* who : {"Ann", "Bob", "Cid"}) {
            auto r = AdoptRef(t->NewRecord(c.Get(), err));
            ASSERT_EQ(r->SetFieldValue(1, VString(who)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    V8ZServedDatabase served = fServer.GetDatabase();
    served.fBase = base;
    fServer.SetDatabase(served);
    // The Designer's password ends free access: the datastore must log in.
    ASSERT_TRUE(fUsers->ChangeUserPassword(1, VString("boss")));
    Publish(true);
    clientserver_InstallRemoteDataStores();

    auto connection = [&](const char* inType, const std::string& inHost, const char* inPassword) {
        auto properties = AdoptRef(new VJSONObject);
        EXPECT_TRUE(properties->SetPropertyAsString(VString("hostname"), VString(inHost.c_str())));
        EXPECT_TRUE(properties->SetPropertyAsString(VString("user"), VString("Clerk")));
        EXPECT_TRUE(properties->SetPropertyAsString(VString("password"), VString(inPassword)));
        auto described = AdoptRef(new VJSONObject);
        EXPECT_TRUE(described->SetProperty(VString("connection"), VJSONValue(properties.Get())));
        EXPECT_TRUE(described->SetPropertyAsString(VString("type"), VString(inType)));
        return described;
    };
    struct Bad {
        const char* fType;
        std::string fHost;
        const char* fPassword;
        const char* fError;
    } bad[] = {
        {"8Z", Address(), "wrong", "refused the user name or password"},
        {"Other", Address(), "clerk-pw", "not known"},
        {"8Z", "127.0.0.1:1", "clerk-pw", "cannot be reached"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.fError);
        VRefPtr<CDB8ZDataStore> none =
            AdoptRef(DB8ZOpenRemoteDataStore(*connection(b.fType, b.fHost, b.fPassword), err));
        EXPECT_FALSE(none);
        EXPECT_NE(err, VE_OK);
        EXPECT_NE(Errors().find(b.fError), std::string::npos) << Errors();
        VErrorContext::Current().Clear();
    }

    VRefPtr<CDB8ZDataStore> store = AdoptRef(DB8ZOpenRemoteDataStore(*connection("8Z", Address(), "clerk-pw"), err));
    ASSERT_TRUE(store) << Errors();
    CDB8ZBase* copy = store->GetBase();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsRemote());
    VRefPtr<VJSONObject> object = AdoptRef(DB8ZNewDataStoreObject(store.Get(), nullptr));
    EXPECT_TRUE(object->GetProperty(VString("People")).IsObject());
    auto context = AdoptRef(copy->NewContext());
    VRefPtr<CDB8ZTable> people = AdoptRef(copy->RetainTable(1));
    VRefPtr<CDB8ZEntityCollection> all = AdoptRef(store->All(people.Get(), context.Get(), err));
    ASSERT_TRUE(all) << Errors();
    EXPECT_EQ(all->CountEntities(context.Get()), 3);
    std::vector<VJSONValue> params{VJSONValue(VString("Cid"))};
    VRefPtr<CDB8ZEntityCollection> found =
        AdoptRef(store->Query(people.Get(), VString("Name = :1 or Name = 'Ann'"), params, context.Get(), err));
    ASSERT_TRUE(found) << Errors();
    EXPECT_EQ(found->CountEntities(context.Get()), 2);
    // A record saved through the datastore's copy reaches the server.
    auto r = AdoptRef(people->NewRecord(context.Get(), err));
    ASSERT_EQ(r->SetFieldValue(1, VString("Dan")), VE_OK);
    EXPECT_EQ(r->Save(), VE_OK) << Errors();
    auto servedContext = AdoptRef(base->NewContext());
    VRefPtr<CDB8ZTable> servedPeople = AdoptRef(base->RetainTable(1));
    EXPECT_EQ(servedPeople->CountRecords(servedContext.Get(), err), 4);
}

// The datastore of a base opened from the server over 127.0.0.1: its data
// classes are the served tables, its queries pick the records the server
// had, and a record saved through the copy (which the server takes first)
// is found by the queries of both sides.
TEST_F(ServedSample, TheDatastoreOfAServedBaseQueriesTheServersRecords)
{
    VError err = VE_OK;
    fs::create_directories(fRoot.fPath / "Engine");
    auto base =
        AdoptRef(CDB8ZManager::Get()->CreateBase(VString((fRoot.fPath / "Engine/s.8zs").c_str()), nullptr, err));
    ASSERT_TRUE(base);
    DB8ZFieldDef name;
    name.fName = VString("Name");
    name.fType = DB8Z_String;
    name.fLimitingLength = 40;
    ASSERT_TRUE(AdoptRef(base->CreateTable(VString("People"), {name}, err)));
    ASSERT_EQ(base->CreateDataFile(VString((fRoot.fPath / "Engine/d.8zd").c_str())), VE_OK);
    {
        auto c = AdoptRef(base->NewContext());
        VRefPtr<CDB8ZTable> t = AdoptRef(base->RetainTable(1));
        for (const char* who : {"Ann", "Bob", "Cid"}) {
            auto r = AdoptRef(t->NewRecord(c.Get(), err));
            ASSERT_EQ(r->SetFieldValue(1, VString(who)), VE_OK);
            ASSERT_EQ(r->Save(), VE_OK);
        }
    }
    V8ZServedDatabase served = fServer.GetDatabase();
    served.fBase = base;
    fServer.SetDatabase(served);
    Publish(true);
    void* main = nullptr;
    VRefPtr<V8ZDatabase_application> db = ConnectClient(&main);
    ASSERT_NE(main, nullptr);
    V8ZNetworkManager manager(db.Get());
    fs::create_directories(fRoot.fPath / "Copy");
    auto copy = AdoptRef(
        CDB8ZManager::Get()->OpenRemoteBase(&manager, base->GetUUID(), VString((fRoot.fPath / "Copy").c_str()), err));
    ASSERT_TRUE(copy) << Errors();

    VRefPtr<CDB8ZDataStore> store = AdoptRef(CDB8ZDataStore::RetainFor(copy.Get(), VString(), true));
    ASSERT_TRUE(store);
    VRefPtr<VJSONObject> object = AdoptRef(DB8ZNewDataStoreObject(store.Get(), nullptr));
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->GetProperty(VString("People")).IsObject());
    EXPECT_FALSE(object->GetProperty(VString("Nobody")).IsObject());

    auto context = AdoptRef(copy->NewContext());
    VRefPtr<CDB8ZTable> people = AdoptRef(copy->RetainTable(1));
    auto count = [&](CDB8ZDataStore* inStore, CDB8ZTable* inTable, CDB8ZBaseContext* inContext, const char* inText,
                     const char* inValue) {
        std::vector<VJSONValue> params{VJSONValue(VString(inValue))};
        VError e = VE_OK;
        VRefPtr<CDB8ZEntityCollection> found = AdoptRef(inStore->Query(inTable, VString(inText), params, inContext, e));
        return found ? found->CountEntities(inContext) : -1;
    };
    EXPECT_EQ(count(store.Get(), people.Get(), context.Get(), "Name = :1", "Bob"), 1) << Errors();
    EXPECT_EQ(count(store.Get(), people.Get(), context.Get(), "Name != :1 and Name != 'Cid'", "Bob"), 1);
    // Saved through the copy: the server has it, and both sides find it.
    auto r = AdoptRef(people->NewRecord(context.Get(), err));
    ASSERT_EQ(r->SetFieldValue(1, VString("Dan")), VE_OK);
    ASSERT_EQ(r->Save(), VE_OK) << Errors();
    EXPECT_EQ(count(store.Get(), people.Get(), context.Get(), "Name = :1", "Dan"), 1);
    VRefPtr<CDB8ZDataStore> own = AdoptRef(CDB8ZDataStore::RetainFor(base.Get(), VString(), true));
    auto servedContext = AdoptRef(base->NewContext());
    VRefPtr<CDB8ZTable> servedPeople = AdoptRef(base->RetainTable(1));
    EXPECT_EQ(count(own.Get(), servedPeople.Get(), servedContext.Get(), "Name = :1", "Dan"), 1);
    // A query that does not read is the engine's error; the copy goes on.
    EXPECT_EQ(count(store.Get(), people.Get(), context.Get(), "Age > :1", "3"), -1);
    VErrorContext::Current().Clear();
    EXPECT_EQ(count(store.Get(), people.Get(), context.Get(), "Name = :1", "Ann"), 1);
    // The saved record's lock goes back to the server while it is connected.
    r = nullptr;
    copy->Close();
    (void)closecomm(main);
}

// A server publishes from a thread of its own while a client of the same
// process reads which network component is in use (its processes' idle
// time-out depends on it).
TEST(NetworkComponentChoice, IsReadByAClientWhileAServerPublishes)
{
    gUseLegacyNetworkComponent = false;
    V8ZServer server;
    V8ZServedDatabase served;
    served.fName = VString("Shop");
    served.fUUID.Regenerate();
    server.SetDatabase(served);
    server.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
    std::thread publishing([&server] { server.Publish(); });
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(V8ZConnection::GetUserProcessIdleTimeOut(), ServerNetTools::GetDefaultClientIdleTimeOut());
    publishing.join();
    EXPECT_TRUE(server.IsPublished());
    EXPECT_FALSE(gUseLegacyNetworkComponent);
    server.Stop();
}

// A built client older than the built clients its server serves replaces
// itself from the server's client-upgrade folder: over the served sample
// with TLS, the description and archive on the server, the client's folders
// and the updater's hand-over of the test's own.
class ClientUpgrade : public ServedSample {
protected:
    // Records the hand-over and answers as told.
    struct RecordingHandOver : IClientUpgradeHandOver {
        bool UpgradeUpdaterTool() override { return true; }
        EHandOver HandOver(const VFilePath& inNewClient, const VFilePath& inClientInfo, VProgressIndicator*) override
        {
            ++fHandOvers;
            fNewClient = fs::path(inNewClient.GetPath().ToStdString());
            fInfo = fs::path(inClientInfo.GetPath().ToStdString());
            // What the updater would take over, seen while it is there.
            std::error_code ec;
            fUnpacked = fs::exists(fNewClient / "bin/8z", ec) ? nettest::ReadFile(fNewClient / "bin/8z") : "";
            return fAnswer;
        }
        void Quit() override { ++fQuits; }
        EHandOver fAnswer = kHandOver_Ready;
        int fHandOvers = 0;
        int fQuits = 0;
        fs::path fNewClient;
        fs::path fInfo;
        std::string fUnpacked;
    };

    void SetUp() override
    {
        ServedSample::SetUp();
        fServer.SetBuiltClientVersions(5, 5, 5);
        V8ZBuiltClientSignature built;
        built.fCurrentVersion = 4;
        built.fNoQueryForUpgrade = true;
        clientserver_SetBuiltClientSignature(built);
        clientserver_SetClientUpgradeHandOver(&fHandOver);
        clientserver_SetClientFolderResolver([this](int32_t inKind, bool inCreate) -> VFolder* {
            const fs::path path = ClientFolder(inKind);
            if (inCreate)
                fs::create_directories(path);
            return fs::exists(path) ? new VFolder(VFilePath(VString((path.string() + "/").c_str()))) : nullptr;
        });
        fs::create_directories(ServerUpgradeFolder());
    }
    void TearDown() override
    {
        clientserver_SetClientFolderResolver(nullptr);
        clientserver_SetClientUpgradeHandOver(nullptr);
        clientserver_SetBuiltClientSignature(V8ZBuiltClientSignature());
        ServedSample::TearDown();
    }
    static void WriteText(const fs::path& inPath, const std::string& inText)
    {
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    fs::path ClientFolder(int32_t inKind) const { return fRoot.fPath / "client" / std::to_string(inKind); }
    fs::path UpgradeFolder() const { return ClientFolder(17); }
    fs::path ServerUpgradeFolder() const { return fRoot.fPath / "served/16"; }

    // The new client's archive in the server's folder, from a folder that
    // holds bin/8z (and a link to the folder inLink, when one is asked
    // for); its SHA-256.
    std::string PutArchive(const std::string& inName, const std::string& inLink = std::string())
    {
        const fs::path source = fRoot.fPath / ("new-client-" + inName);
        fs::create_directories(source / "bin");
        WriteText(source / "bin/8z", "the new client");
        if (!inLink.empty()) {
            fs::create_directories(inLink);
            fs::create_directory_symlink(inLink, source / "bin/escape");
        }
        VArchiveStreamWrapper writer;
        writer.SetRelativeFolderSource(VFilePath(VString((source.string() + "/").c_str())));
        VFile archive(VFilePath(VString((ServerUpgradeFolder() / inName).c_str())));
        writer.SetDestinationFile(&archive);
        VFolder folder(VFilePath(VString((source.string() + "/").c_str())));
        EXPECT_EQ(writer.AddFolder(&folder), VE_OK);
        EXPECT_EQ(writer.Proceed(), VE_OK) << Errors();
        const std::string bytes = nettest::ReadFile(ServerUpgradeFolder() / inName);
        return VDigest::GetHexa(VDigest::kSHA256, bytes.data(), bytes.size()).ToStdString();
    }
    void PutDescription(const std::string& inJSON) { WriteText(ServerUpgradeFolder() / "info.json", inJSON); }
    int16_t Connect()
    {
        auto db = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
        db->SetRemote(true);
        SetHostDatabase(db.Get());
        auto params = AdoptRef(new VDatabaseStartupParameters());
        params->SetServerToConnect(VString("Srv"), VString(Address().c_str()), nullptr);
        void* address = nullptr;
        void* connection = nullptr;
        const int16_t result =
            connect8ZServer(params.Get(), &address, nullptr, nullptr, &connection, nullptr, VString(), true);
        if (connection != nullptr)
            (void)closecomm(connection);
        freefindAddrPtr(address);
        SetHostDatabase(nullptr);
        return result;
    }
    // The "path" parameter of the first raised error of that number, or
    // "-" when none was raised.
    static std::string RaisedPath(int32_t inNumber)
    {
        for (size_t i = 1; i <= VErrorContext::Current().GetCount(); ++i) {
            VErrorBase* error = VErrorContext::Current().GetNth(i);
            if (error->GetError() == Make8ZLanguageError(inNumber)) {
                VString path;
                (void)error->GetString("path", path);
                return path.ToStdString();
            }
        }
        return "-";
    }

    RecordingHandOver fHandOver;
};

TEST_F(ClientUpgrade, AVerifiedArchiveIsUnpackedInsideTheUpgradeFolderAndHandedOver)
{
    Publish(true);
    const std::string digest = PutArchive("client.8zarchive");
    PutDescription(R"({"macUpdate": "client.8zarchive", "sha256": ")" + digest + R"("})");
    // The client quits once the updater is ready: the connect says so.
    EXPECT_EQ(Connect(), kConnect_ClientReplaced) << Errors();
    EXPECT_EQ(fHandOver.fHandOvers, 1);
    EXPECT_EQ(fHandOver.fQuits, 1);
    EXPECT_EQ(fHandOver.fNewClient, UpgradeFolder() / "Client MAC/a/");
    EXPECT_EQ(fHandOver.fInfo, UpgradeFolder() / "info.json");
    EXPECT_EQ(fHandOver.fUnpacked, "the new client");
    // The upgrade folder stays for the updater.
    EXPECT_TRUE(fs::exists(UpgradeFolder() / "Client MAC/a/bin/8z"));
}

TEST_F(ClientUpgrade, AnythingThatDoesNotCheckOutRefusesTheUpgradeAndKeepsTheClient)
{
    Publish(true);
    const std::string digest = PutArchive("client.8zarchive");
    const std::string escaping = PutArchive("escaping.8zarchive", (fRoot.fPath / "outside").string());
    const std::string other(64, '0');
    struct Case {
        const char* fName;
        std::string fDescription;   // empty: none on the server
        int32_t fRaised;            // the error raised with it
        std::string fPath;          // its "path" parameter
    };
    const Case cases[] = {
        {"digest of other bytes", R"({"macUpdate": "client.8zarchive", "sha256": ")" + other + R"("})", -10653,
         "client.8zarchive"},
        {"no digest", R"({"macUpdate": "client.8zarchive"})", -10652, "sha256"},
        {"digest not hexadecimal", R"({"macUpdate": "client.8zarchive", "sha256": "x"})", -10652, "sha256"},
        {"empty archive name", R"({"macUpdate": "", "sha256": ")" + digest + R"("})", -10652, "macUpdate"},
        {"archive name leaves the folder", R"({"macUpdate": "../client.8zarchive", "sha256": ")" + digest + R"("})",
         -10652, "macUpdate"},
        {"archive missing on the server", R"({"macUpdate": "none.8zarchive", "sha256": ")" + digest + R"("})", -10653,
         "none.8zarchive"},
        {"description not an object", R"(["client.8zarchive"])", -10654, ""},
        {"description longer than any description",
         R"({"macUpdate": "client.8zarchive", "sha256": ")" + digest + "\"" + std::string(2 << 20, ' ') + "}", -10654,
         ""},
        {"a link of the archive leaves the folder",
         R"({"macUpdate": "escaping.8zarchive", "sha256": ")" + escaping + R"("})", -10651,
         (UpgradeFolder() / "escaping.8zarchive").string()},
        {"no description", "", -10655, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        fs::remove(ServerUpgradeFolder() / "info.json");
        if (!c.fDescription.empty())
            PutDescription(c.fDescription);
        VErrorContext::Current().Clear();
        const int16_t result = Connect();
        EXPECT_EQ(result, c.fDescription.empty() ? -9956 : -10650);
        EXPECT_EQ(RaisedPath(c.fRaised), c.fPath) << Errors();
        EXPECT_EQ(fHandOver.fHandOvers, 0);
        EXPECT_EQ(fHandOver.fQuits, 0);
        // Nothing of the upgrade stays, nothing was written outside it.
        EXPECT_FALSE(fs::exists(UpgradeFolder()));
        EXPECT_TRUE(fs::is_empty(fRoot.fPath / "outside"));
    }
    // An updater that does not get ready leaves the client running too.
    PutDescription(R"({"macUpdate": "client.8zarchive", "sha256": ")" + digest + R"("})");
    fHandOver.fAnswer = IClientUpgradeHandOver::kHandOver_NotReady;
    VErrorContext::Current().Clear();
    EXPECT_EQ(Connect(), -10650);
    EXPECT_EQ(fHandOver.fHandOvers, 1);
    EXPECT_EQ(fHandOver.fQuits, 0);
    EXPECT_EQ(RaisedPath(-10609), "");
    EXPECT_FALSE(fs::exists(UpgradeFolder()));
}

TEST_F(ClientUpgrade, OnlyAServerWhoseCertificateWasVerifiedCanReplaceTheClient)
{
    // The same description and archive, but no TLS: nothing is fetched.
    Publish(false);
    const std::string digest = PutArchive("client.8zarchive");
    PutDescription(R"({"macUpdate": "client.8zarchive", "sha256": ")" + digest + R"("})");
    EXPECT_EQ(Connect(), -9956);
    EXPECT_NE(Errors().find("certificate was not verified"), std::string::npos) << Errors();
    EXPECT_EQ(fHandOver.fHandOvers, 0);
    EXPECT_FALSE(fs::exists(UpgradeFolder()));
    // TLS with a certificate this client does not trust: the same.
    fServer.Unpublish();
    Publish(true);
    const fs::path other = fRoot.fPath / "other";
    fs::create_directories(other);
    ASSERT_TRUE(nettest::MakeTestCertificate(other));
    ::setenv("SSL_CERT_FILE", (other / "cert.pem").c_str(), 1);
    VErrorContext::Current().Clear();
    EXPECT_EQ(Connect(), -9956);
    EXPECT_NE(Errors().find("certificate was not verified"), std::string::npos) << Errors();
    EXPECT_EQ(fHandOver.fHandOvers, 0);
    EXPECT_FALSE(fs::exists(UpgradeFolder()));
}

// A user who is asked: the built-in "UpgradeClient" dialog, answered by a
// scripted user; a cancel keeps the client and clears the upgrade folder.
TEST_F(ClientUpgrade, TheUserAcceptsOrDeclinesInTheUpgradeDialog)
{
    class User : public I8ZDialogPresenter {
    public:
        User() : fPrevious(Current()) { Current() = this; }
        ~User() override { Current() = fPrevious; }
        V8ZDialog* Create(const VString&, I8ZDialogDelegate*, VJSONObject*, bool) override { return nullptr; }
        bool InterceptDialog(const VString&) override { return false; }
        bool OpenWindow(V8ZDialog*) override { return true; }
        bool RunModal(V8ZDialog* inDialog) override
        {
            fAsked.push_back(inDialog->GetFormName().ToStdString());
            inDialog->DoObjectAction(VString(fButton.c_str()));
            return true;
        }
        std::string fButton;
        std::vector<std::string> fAsked;

    private:
        I8ZDialogPresenter* fPrevious;
    } user;
    VRefPtr<VFolder> resources =
        AdoptRef(new VFolder(VFilePath(VString((std::string(OVAK_SOURCE_DIR) + "/app_resources/").c_str()))));
    VRefPtr<V8ZDatabase_dial8z> dialogs = AdoptRef(V8ZDatabase_dial8z::OpenFromFolder(resources.Get(), nullptr));
    ASSERT_TRUE(dialogs);
    gDatabase_dial8z = dialogs.Get();
    Publish(true);
    const std::string digest = PutArchive("client.8zarchive");
    PutDescription(R"({"macUpdate": "client.8zarchive", "sha256": ")" + digest + R"("})");
    V8ZBuiltClientSignature asking;
    asking.fCurrentVersion = 4;
    clientserver_SetBuiltClientSignature(asking);
    user.fButton = "bCancel";
    EXPECT_EQ(Connect(), -9956);
    EXPECT_EQ(fHandOver.fHandOvers, 0);
    EXPECT_FALSE(fs::exists(UpgradeFolder()));
    user.fButton = "bOk";
    EXPECT_EQ(Connect(), kConnect_ClientReplaced) << Errors();
    EXPECT_EQ(fHandOver.fHandOvers, 1);
    EXPECT_EQ(user.fAsked, (std::vector<std::string>{"UpgradeClient", "UpgradeClient"}));
    gDatabase_dial8z = nullptr;
}

TEST_F(ClientUpgrade, AskingClientsAcceptHeadlessWithALogLineAndMatchingOnesConnect)
{
    Publish(true);
    const std::string digest = PutArchive("client.8zarchive");
    PutDescription(R"({"macUpdate": "client.8zarchive", "sha256": ")" + digest + R"("})");
    V8ZBuiltClientSignature asking;
    asking.fCurrentVersion = 4;
    {
        InterceptingPresenter headless;
        clientserver_SetBuiltClientSignature(asking);
        EXPECT_EQ(Connect(), kConnect_ClientReplaced) << Errors();
        const std::vector<std::string> texts = headless.Texts();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& inText) {
            return inText.find("Client is automatically updated") != std::string::npos;
        }));
    }
    EXPECT_EQ(fHandOver.fHandOvers, 1);
    // A client within the server's range, or one whose server names no
    // built version, connects without an upgrade.
    V8ZBuiltClientSignature current;
    current.fCurrentVersion = 5;
    clientserver_SetBuiltClientSignature(current);
    EXPECT_EQ(Connect(), 0) << Errors();
    fServer.SetBuiltClientVersions(0, 0, 0);
    clientserver_SetBuiltClientSignature(asking);
    EXPECT_EQ(Connect(), 0) << Errors();
    EXPECT_EQ(fHandOver.fHandOvers, 1);
}
