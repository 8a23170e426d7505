// A built client without a link file finds its server by the discovery
// datagrams and connects to it: a real server published on 127.0.0.1 with
// discovery on a UDP port the test picks, the client's own network
// services. Servers of another name, and datagrams of another form, are
// not taken.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "app/startup/V8ZEnginedClient.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VError.h"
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
    }
    void TearDown() override
    {
        fOther.Stop();
        fServer.Stop();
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

TEST_F(BroadcastSearch, AServerOfAnotherNameIsNotTakenAndStrayDatagramsGetNoAnswer)
{
    const int32_t port = PublishWithDiscovery(fOther, "Bakery", 0);
    ASSERT_GT(port, 0);
    for (const std::string& stray : {std::string("8ZDQ"), std::string("8ZDQ\x02", 5), std::string(2000, 'x')})
        EXPECT_TRUE(AskOnce(port, stray).empty()) << "no answer to a stray datagram";
    const std::string answer = AskOnce(port, Discovery_MakeRequest());
    VString name;
    uint16_t tcp = 0;
    ASSERT_TRUE(Discovery_ReadAnswer(answer.data(), answer.size(), name, tcp)) << "discovery still answers";
    EXPECT_EQ(name.ToStdString(), "Bakery");
    EXPECT_EQ(tcp, fOther.GetPort());

    // The client looks for "Shop": the search gives up after its 600 ticks.
    GetClientServerServices().SetServerPortNumber(port);
    VString found;
    VString address;
    EXPECT_FALSE(FindBroadcastEnginedServer(fInputs, found, address));
    EXPECT_TRUE(address.IsEmpty());

    // Unpublished, the server no longer answers.
    fOther.Unpublish();
    EXPECT_TRUE(AskOnce(port, Discovery_MakeRequest()).empty());
}

TEST(DiscoveryDatagrams, AnswersOfAnotherFormAreRefused)
{
    const std::string good = Discovery_MakeAnswer(VString("Shop"), 19813);
    VString name;
    uint16_t port = 0;
    ASSERT_TRUE(Discovery_ReadAnswer(good.data(), good.size(), name, port));
    EXPECT_EQ(name.ToStdString(), "Shop");
    EXPECT_EQ(port, 19813);
    std::string longer = good + "x";
    std::string shorter = good.substr(0, good.size() - 1);
    std::string noPort = Discovery_MakeAnswer(VString("Shop"), 0);
    std::string request = Discovery_MakeRequest();
    for (const std::string& bad : {longer, shorter, noPort, request, std::string()})
        EXPECT_FALSE(Discovery_ReadAnswer(bad.data(), bad.size(), name, port)) << bad.size();
}
