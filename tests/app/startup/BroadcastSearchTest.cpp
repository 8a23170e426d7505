// A built client without a link file finds its server by the discovery
// queries and connects to it: a real server published on 127.0.0.1 with
// discovery on a UDP port the test picks, the client's own network
// services, queries sent to the loopback only. Servers of another name are
// not taken.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "app/startup/detail/V8ZEnginedClient.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

class BroadcastSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        SetClientServerServices(nullptr);
        fs::create_directories(fDir.Path() + "/bundle/Database");
        fs::create_directories(fDir.Path() + "/user/Favorites/Remote");
        fInputs.fIsClient = true;
        fInputs.fSignature.fPublishName = VString("Shop");
        fInputs.fSignature.fBuildName = VString("ShopClient");
        fInputs.fLinkFile = VFilePath(VString((fDir.Path() + "/bundle/Database/EnginedServer.8Zlink").c_str()));
        fInputs.fLastServerFile = VFilePath(VString((fDir.Path() + "/user/lastServer.xml").c_str()));
        fInputs.fRemoteFolder = VFilePath(VString((fDir.Path() + "/user/Favorites/Remote/").c_str()));
        fUsers = AdoptRef(new VSecurityManager(true));
        fUsers->_CreateDefaultUsersIfNeeded();
        SetSecurityManager(fUsers.Get());
        V8ZServerDiscoveryServiceClient::SetQueryAddresses(VNetAddress::GetLoopbackIP(), VString("::1"));
    }
    void TearDown() override
    {
        fOther.Stop();
        fServer.Stop();
        V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString(), VString());
        GetClientServerServices().SetServerPortNumber(kDefaultServerPort);
        SetHostDatabase(nullptr);
        SetSecurityManager(nullptr);
        VErrorContext::Current().Clear();
    }
    // Publishes a server of that name on 127.0.0.1 (TCP port free) with
    // discovery on the UDP port given (0: a free one); its discovery port.
    int32_t PublishWithDiscovery(V8ZServer& ioServer, const char* inName, int32_t inUDPPort)
    {
        V8ZServedDatabase served;
        served.fName = VString(inName);
        ioServer.SetDatabase(served);
        ioServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
        ioServer.SetSecurityManager(fUsers.Get());
        ioServer.SetBroadcastOption(true, inUDPPort);
        ioServer.Publish();
        EXPECT_TRUE(ioServer.IsPublished());
        return ioServer.GetDiscoveryPort();
    }

    apptest::TempDir fDir;
    VEnginedClientInputs fInputs;
    VRefPtr<VSecurityManager> fUsers;
    V8ZServer fServer;
    V8ZServer fOther;
};

}   // namespace

TEST_F(BroadcastSearch, AClientFindsItsServerByNameAndConnects)
{
    const int32_t port = PublishWithDiscovery(fServer, "Shop", 0);
    ASSERT_GT(port, 0);
    GetClientServerServices().SetServerPortNumber(port);

    auto params = AdoptRef(new VDatabaseStartupParameters());
    ASSERT_TRUE(GetEngineClientDataBase(fInputs, params.Get()));
    VString name;
    params->GetServerName(name);
    EXPECT_EQ(name.ToStdString(), "Shop");
    const std::string expected = "127.0.0.1:" + std::to_string(fServer.GetPort());
    EXPECT_EQ(params->GetServerPath().ToStdString(), expected);
    EXPECT_TRUE(fs::exists(fDir.Path() + "/bundle/Database/EnginedServer.8Zlink")) << "the server is remembered";

    // The found server is the one the client connects to.
    auto client = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    client->SetRemote(true);
    SetHostDatabase(client.Get());
    V8ZClientConnector connector;
    VValueBag info;
    ASSERT_EQ(connector.Connect(*params, VString(), info, false), 0);
    EXPECT_EQ(fServer.GetRemoteServerUsersCount(), 1);
    connector.Disconnect();
}

// Sends one datagram to the discovery port on 127.0.0.1 and waits a little
// for an answer; the answer's bytes (empty: none).
std::string AskOnce(int32_t inPort, const std::string& inDatagram)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return std::string();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(inPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval wait{0, 300000};
    (void)::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char answer[2048];
    ssize_t n = -1;
    if (::sendto(s, inDatagram.data(), inDatagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0)
        n = ::recv(s, answer, sizeof answer, 0);
    ::close(s);
    return n > 0 ? std::string(answer, size_t(n)) : std::string();
}

TEST_F(BroadcastSearch, AServerOfAnotherNameIsNotTakenAndAnUnpublishedOneDoesNotAnswer)
{
    const int32_t port = PublishWithDiscovery(fOther, "Bakery", 0);
    ASSERT_GT(port, 0);
    const std::string answer = AskOnce(port, Discovery_MakeQuery(kDiscoveryServiceNameIII));
    VRefPtr<VServerInfo> info = Discovery_ReadAnswer(answer.data(), answer.size(), VString("127.0.0.1"), port);
    ASSERT_TRUE(info) << "discovery answers: " << answer;
    EXPECT_EQ(info->GetDatabaseName().ToStdString(), "Bakery");
    EXPECT_EQ(info->GetAddress().ToStdString(), "127.0.0.1:" + std::to_string(fOther.GetPort()));

    // The client looks for "Shop": the search gives up after its 600 ticks.
    GetClientServerServices().SetServerPortNumber(port);
    VString found;
    VString address;
    EXPECT_FALSE(FindBroadcastEnginedServer(fInputs, found, address));
    EXPECT_TRUE(address.IsEmpty());

    // Unpublished, the server no longer answers.
    fOther.Unpublish();
    EXPECT_TRUE(AskOnce(port, Discovery_MakeQuery(kDiscoveryServiceNameIII)).empty());
}

TEST_F(BroadcastSearch, TheFacadeEnablesDiscoveryForTheServersPublishedAfter)
{
    // Without the option, publishing opens no discovery.
    V8ZServedDatabase served;
    served.fName = VString("Shop");
    fServer.SetDatabase(served);
    fServer.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
    fServer.SetSecurityManager(fUsers.Get());
    fServer.Publish();
    ASSERT_TRUE(fServer.IsPublished());
    EXPECT_EQ(fServer.GetDiscoveryPort(), 0);
    fServer.Unpublish();

    // With it, the server answers on the UDP port of its TCP port number.
    ASSERT_EQ(SetBroadcastOption(1), 0);
    fServer.Publish();
    SetBroadcastOption(0);
    ASSERT_EQ(fServer.GetDiscoveryPort(), fServer.GetPort());
    void* handle = nullptr;
    ASSERT_EQ(OpenBroadcast(&handle, nullptr, fServer.GetPort()), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(DoBroadcast(handle), 0);
    VServerInfoList servers;
    for (int i = 0; i < 200 && servers.empty(); ++i) {
        EXPECT_EQ(ReadBroadcast(handle, servers), 0);
        if (servers.empty())
            VTask::Sleep(10);
    }
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->GetDatabaseName().ToStdString(), "Shop");
    EXPECT_EQ(servers[0]->GetAddress().ToStdString(), "127.0.0.1:" + std::to_string(fServer.GetPort()));
    EXPECT_EQ(CloseBroadcast(handle), 0);
    EXPECT_EQ(DoBroadcast(nullptr), 0);
    EXPECT_EQ(ReadBroadcast(nullptr, servers), 0);
    EXPECT_TRUE(servers.empty()) << "the list is emptied first";
}
