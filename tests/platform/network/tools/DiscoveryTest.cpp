// Server discovery: the query and the two answer forms as datagrams, a
// client that queries both families on the loopback and merges the answers,
// and a publishing server that answers queries with the JSON form. Fake
// servers are UDP sockets of the test on 127.0.0.1 and ::1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/core/VError.h"
#include "platform/network/VServerDiscovery.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VSslFramework.h"
#include "platform/network/detail/VUDPEndPoint.h"

using namespace ovak;

namespace {

// Builds the fixed 96-byte form from three texts of 32 bytes each, host at 0, service at 32 and
// database at 64, with zeros behind each. "alpha" fills bytes 0 to 4 and byte 5 ends it. Callers
// keep every text to 31 bytes: a longer one would lose its terminator or run into the next field,
// since nothing is checked here.
std::string FixedAnswer(const std::string& inHost, const std::string& inService, const std::string& inDatabase)
{
    std::string d(96, '\0');
    std::memcpy(&d[0], inHost.data(), inHost.size());
    std::memcpy(&d[32], inService.data(), inService.size());
    std::memcpy(&d[64], inDatabase.data(), inDatabase.size());
    return d;
}

// A UDP socket of the test bound to the loopback of one family.
class FakeServer {
public:
    // With port 0 the system picks a free port, which a test reads from fPort. Passing the fPort
    // of one fake server to a second one of the other family puts both on the same port number, as
    // a client with a single port needs.
    explicit FakeServer(bool inIPv6, int32_t inPort = 0) : fIPv6(inIPv6)
    {
        fSocket = ::socket(inIPv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        (void)::setsockopt(fSocket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // A query that never comes ends the receive after two seconds, so the test fails instead
        // of hanging.
        timeval wait{2, 0};
        (void)::setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_storage a{};
        socklen_t length;
        if (inIPv6) {
            auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
            a6->sin6_family = AF_INET6;
            a6->sin6_addr = in6addr_loopback;
            a6->sin6_port = htons(uint16_t(inPort));
            length = sizeof *a6;
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
            a4->sin_family = AF_INET;
            a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a4->sin_port = htons(uint16_t(inPort));
            length = sizeof *a4;
        }
        // A constructor can't report a failed bind to the test, so the outcome is kept for it to
        // assert.
        fBound = ::bind(fSocket, reinterpret_cast<sockaddr*>(&a), length) == 0;
        // getsockname takes the buffer's size in and gives the address's size back, so the length
        // goes back to the whole storage before the call.
        length = sizeof a;
        (void)::getsockname(fSocket, reinterpret_cast<sockaddr*>(&a), &length);
        fPort = inIPv6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                       : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    }
    ~FakeServer() { ::close(fSocket); }

    // Receives one query; false when none came.
    bool ReceiveQuery(std::string& outQuery)
    {
        char buffer[2048];
        // recvfrom reads this as the room for the sender's address and overwrites it, so it is set
        // anew before each receive. Answer then uses the address and length left here.
        fFromLength = sizeof fFrom;
        const ssize_t n =
            ::recvfrom(fSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&fFrom), &fFromLength);
        // A negative count is the time-out or an error. A count of zero is a legal empty datagram
        // and still counts as received.
        if (n < 0)
            return false;
        outQuery.assign(buffer, size_t(n));
        return true;
    }
    // Goes to the sender of the last query received, so ReceiveQuery must have succeeded first.
    // Several answers may follow one query.
    void Answer(const std::string& inDatagram)
    {
        (void)::sendto(fSocket, inDatagram.data(), inDatagram.size(), 0, reinterpret_cast<sockaddr*>(&fFrom),
                       fFromLength);
    }
    // Sends a datagram to a port of the loopback and waits for one answer.
    std::string Ask(int32_t inPort, const std::string& inDatagram, int inWaitMs = 300)
    {
        timeval wait{0, inWaitMs * 1000};
        (void)::setsockopt(fSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // The destination is an IPv4 address, so the asking socket has to be an IPv4 one too.
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(inPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::sendto(fSocket, inDatagram.data(), inDatagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        char answer[2048];
        const ssize_t n = ::recv(fSocket, answer, sizeof answer, 0);
        // Silence and an empty datagram both come out as an empty string, which the tests take as
        // no answer.
        return n > 0 ? std::string(answer, size_t(n)) : std::string();
    }

    int fSocket = -1;
    bool fIPv6;
    bool fBound = false;
    int32_t fPort = 0;
    sockaddr_storage fFrom{};
    socklen_t fFromLength = 0;
};

// The query addresses, the IP policy and the publishing manager are shared by the whole process.
// The fixture points the queries at the loopback before each test and undoes all three afterwards,
// also when an ASSERT ended the test early, so no test depends on which ran before it.
class Discovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString("127.0.0.1"), VString("::1"));
    }
    void TearDown() override
    {
        V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString(), VString());
        (void)VServerNetManager::Get()->SetIpPolicy(1);
        V8ZServerDiscoveryServiceManager::sInstance.DeInit();
        VErrorContext::Current().Clear();
    }
};

}   // namespace

TEST(DiscoveryDatagrams, QueriesCarryTheServiceNameCutTo31BytesAndNothingElse)
{
    // The name sits in the middle field, where a fixed answer has its service too. The first and
    // last 32 bytes stay zero, and the reader insists on that below.
    const std::string query = Discovery_MakeQuery(kDiscoveryServiceNameIII);
    ASSERT_EQ(query.size(), 96u);
    EXPECT_EQ(query.substr(0, 32), std::string(32, '\0'));
    EXPECT_EQ(std::string(query.c_str() + 32), "8Z Server III");
    EXPECT_EQ(query.substr(64), std::string(32, '\0'));
    EXPECT_EQ(Discovery_ReadQuery(query.data(), query.size()), "8Z Server III");

    // Of 40 characters 31 fit, in bytes 32 to 62. Byte 63 stays zero so that the field is always
    // terminated.
    const std::string longName(40, 'n');
    const std::string cut = Discovery_MakeQuery(longName.c_str());
    EXPECT_EQ(Discovery_ReadQuery(cut.data(), cut.size()), std::string(31, 'n'));
    EXPECT_EQ(cut[63], '\0');

    // A query is exactly 96 bytes with nothing outside the name: one byte short, one too many, a
    // stray byte at 5 (first field) or at 90 (last field) each make the reader return an empty
    // name.
    std::string padded = query;
    padded[5] = 'x';
    std::string tail = query;
    tail[90] = 'x';
    for (const std::string& bad : {query.substr(0, 95), query + "x", padded, tail, std::string()})
        EXPECT_EQ(Discovery_ReadQuery(bad.data(), bad.size()), "") << bad.size();
}

TEST(DiscoveryDatagrams, BothAnswerFormsGiveTheServerAndOthersAreDropped)
{
    // Rows for dropped datagrams end at the null fDatabase. The members left out are null or false
    // and are not looked at.
    struct Case {
        const char* fWhat;
        std::string fDatagram;
        const char* fSender;
        const char* fDatabase;   // null: dropped
        const char* fHost;
        const char* fAddress;
        bool fIPv6;
    };
    const Case cases[] = {
        {"fixed, III in lower case", FixedAnswer("alpha", "8z server iii", "Shop"), "10.0.0.7", "Shop", "alpha",
         "10.0.0.7:40000", false},
        {"fixed, II", FixedAnswer("beta", "8Z Server II", "Bakery"), "10.0.0.8", "Bakery", "beta", "10.0.0.8:40000",
         false},
        {"fixed, another service", FixedAnswer("beta", "8Z Server V", "Bakery"), "10.0.0.8", nullptr},
        {"JSON", R"({"service":"8Z Server IV","database":"Shop","host":"gamma","port":19900})", "10.0.0.9", "Shop",
         "gamma", "10.0.0.9:19900", false},
        {"JSON from IPv6", R"({"service":"8z server iv","database":"Shop","host":"gamma","port":19813})", "fe80::1",
         "Shop", "gamma", "[fe80::1]:19813", true},
        {"JSON without port", R"({"service":"8Z Server IV","database":"Shop","host":"gamma"})", "10.0.0.9", "Shop",
         "gamma", "10.0.0.9:0", false},
        {"JSON without service", R"({"database":"Shop","host":"gamma","port":19900})", "10.0.0.9", nullptr},
        {"JSON of another service", R"({"service":"8Z Server III","database":"Shop"})", "10.0.0.9", nullptr},
        {"JSON port too big", R"({"service":"8Z Server IV","port":70000})", "10.0.0.9", nullptr},
        {"JSON port negative", R"({"service":"8Z Server IV","port":-1})", "10.0.0.9", nullptr},
        {"JSON port not whole", R"({"service":"8Z Server IV","port":1.5})", "10.0.0.9", nullptr},
        {"JSON array", R"(["8Z Server IV"])", "10.0.0.9", nullptr},
        {"JSON cut", R"({"service":"8Z Server IV","datab)", "10.0.0.9", nullptr},
        {"empty", std::string(), "10.0.0.9", nullptr},
    };
    for (const Case& c : cases) {
        // 40000 stands in for the port the answer came from. The fixed form carries no port, so
        // its address ends in :40000. JSON brings its own, 19900 for example, and JSON without one
        // gives 0 rather than 40000.
        VRefPtr<VServerInfo> info =
            Discovery_ReadAnswer(c.fDatagram.data(), c.fDatagram.size(), VString(c.fSender), 40000);
        if (c.fDatabase == nullptr) {
            EXPECT_FALSE(info) << c.fWhat;
            continue;
        }
        ASSERT_TRUE(info) << c.fWhat;
        EXPECT_EQ(info->GetDatabaseName().ToStdString(), c.fDatabase) << c.fWhat;
        EXPECT_EQ(info->GetHostName().ToStdString(), c.fHost) << c.fWhat;
        EXPECT_EQ(info->GetAddress().ToStdString(), c.fAddress) << c.fWhat;
        EXPECT_EQ(info->IsIPv6(), c.fIPv6) << c.fWhat;
    }
    // Any program on the network can send to the client's port, so datagrams that don't fit must
    // not fill the caller's error context.
    EXPECT_EQ(VErrorContext::Current().GetDepth(), 0u) << "a dropped answer leaves no error";

    // A fixed answer whose last text has no terminator is read only as far
    // as it came.
    std::string unterminated(64, 'h');
    // Copies 14 bytes, the 13 characters and their zero, so the service ends at byte 45 while 'h'
    // fills the field on to byte 63. The first field has no zero at all, which makes the host run
    // on through the service name.
    std::memcpy(&unterminated[32], "8Z Server III", 14);
    // 64 + 40 gives 104 bytes. The database starts at 64 and, with no zero behind it, ends where
    // the datagram ends, not at byte 96.
    unterminated += std::string(40, 'd');
    VRefPtr<VServerInfo> info = Discovery_ReadAnswer(unterminated.data(), unterminated.size(), VString("10.0.0.1"), 1);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetDatabaseName().ToStdString(), std::string(40, 'd'));
    // Each text runs to its first zero byte, as the layout's readers do.
    EXPECT_EQ(info->GetHostName().ToStdString(), std::string(32, 'h') + "8Z Server III");

    // Datagrams of any size and content never read past their length.
    std::mt19937 random(72);
    // The sizes sit on and beside the field borders at 32 and 96. What the reader returns doesn't
    // matter here, just that it copes with the bytes.
    for (size_t size : {1u, 31u, 32u, 33u, 95u, 96u, 97u, 500u, 1024u}) {
        for (int round = 0; round < 20; ++round) {
            std::string bytes(size, '\0');
            for (char& b : bytes)
                b = char(random());
            (void)Discovery_ReadAnswer(bytes.data(), bytes.size(), VString("10.0.0.1"), 1);
        }
    }
}

TEST(DiscoveryDatagrams, TheJSONAnswerFitsTheReadersBuffer)
{
    const std::string answer = Discovery_MakeJSONAnswer(VString("Shop"), VString("alpha"), 19900);
    VRefPtr<VServerInfo> info = Discovery_ReadAnswer(answer.data(), answer.size(), VString("127.0.0.1"), 5);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetAddress().ToStdString(), "127.0.0.1:19900");
    EXPECT_EQ(info->GetDatabaseName().ToStdString(), "Shop");

    // 700 characters of two bytes make 1400 bytes. A cut inside a character would leave half of
    // one, and the name read back would no longer be a prefix of the original.
    std::string longName;
    for (int i = 0; i < 700; ++i)
        longName += "\xC3\xA9";   // two bytes each
    const std::string cut = Discovery_MakeJSONAnswer(VString(longName.c_str()), VString("alpha"), 19900);
    EXPECT_LE(cut.size(), kDiscoveryReceiveSize);
    info = Discovery_ReadAnswer(cut.data(), cut.size(), VString("127.0.0.1"), 5);
    ASSERT_TRUE(info) << "still JSON, cut at a character";
    // rfind with position 0 tries the match at the start alone, so 0 means that the name read is a
    // prefix of the long one.
    EXPECT_EQ(longName.rfind(info->GetDatabaseName().ToStdString(), 0), 0u);
}

TEST_F(Discovery, TheClientMergesTheAnswersOfOneServerFromBothFamilies)
{
    ASSERT_TRUE(ServerNetTools::HasV6Stack()) << "the two families need the IPv6 loopback (::1)";
    // Both policies query both families. They differ in which address a server found twice ends up
    // with: IPv4 under 2, IPv6 under 3.
    for (int policy : {2, 3}) {
        ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(policy));
        FakeServer v4(false);
        FakeServer v6(true, v4.fPort);
        ASSERT_TRUE(v4.fBound && v6.fBound) << "one port in both families";
        V8ZServerDiscoveryServiceClient client(v4.fPort);
        ASSERT_NE(client.GetIPv4Service(), nullptr);
        ASSERT_NE(client.GetIPv6Service(), nullptr);
        ASSERT_EQ(client.SendQuery(), VE_OK);
        std::string query4, query6;
        ASSERT_TRUE(v4.ReceiveQuery(query4));
        ASSERT_TRUE(v6.ReceiveQuery(query6));
        // The two families ask for different services, III over IPv4 and IV over IPv6.
        EXPECT_EQ(Discovery_ReadQuery(query4.data(), query4.size()), "8Z Server III");
        EXPECT_EQ(Discovery_ReadQuery(query6.data(), query6.size()), "8Z Server IV");

        // The same server over both families, another host of the same
        // database, and datagrams that are no answer.
        v4.Answer(Discovery_MakeJSONAnswer(VString("Shop"), VString("alpha"), 19900));
        v4.Answer(Discovery_MakeJSONAnswer(VString("SHOP"), VString("beta"), 19901));
        v4.Answer(std::string(3000, 'x'));
        // Names are compared without case, so this is alpha's Shop again. The first answer stays,
        // which is why the address checked below has port 19900 and not 19902.
        v4.Answer(Discovery_MakeJSONAnswer(VString("shop"), VString("Alpha"), 19902));
        v6.Answer(Discovery_MakeJSONAnswer(VString("Shop"), VString("alpha"), 19900));
        v6.Answer("{}");

        VServerInfoList servers;
        // ReceiveAnswers takes what has arrived and doesn't wait, so the test polls, for about a
        // second at most.
        for (int i = 0; i < 100 && servers.size() < 2; ++i) {
            ASSERT_EQ(client.ReceiveAnswers(servers), VE_OK);
            if (servers.size() < 2)
                usleep(10000);
        }
        ASSERT_EQ(servers.size(), 2u) << "policy " << policy;
        EXPECT_EQ(servers[0]->GetHostName().ToStdString(), "alpha");
        EXPECT_EQ(servers[1]->GetHostName().ToStdString(), "beta");
        EXPECT_EQ(servers[1]->GetAddress().ToStdString(), "127.0.0.1:19901");
        (void)client.ReceiveAnswers(servers);
        // The loop may have stopped at two servers with the IPv6 answer still waiting. The extra
        // collection before this line takes it in, so the preferred address is settled now.
        if (policy == 3) {
            EXPECT_TRUE(servers[0]->IsIPv6());
            EXPECT_EQ(servers[0]->GetAddress().ToStdString(), "[::1]:19900");
        } else {
            EXPECT_FALSE(servers[0]->IsIPv6());
            EXPECT_EQ(servers[0]->GetAddress().ToStdString(), "127.0.0.1:19900");
        }
        // Nothing waiting: the collection returns at once.
        EXPECT_EQ(client.ReceiveAnswers(servers), VE_OK);
        EXPECT_EQ(servers.size(), 2u);
    }
}

TEST_F(Discovery, TheIPv6ResultReplacesTheIPv4One)
{
    ASSERT_TRUE(ServerNetTools::HasV6Stack()) << "the two families need the IPv6 loopback (::1)";
    ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(2));
    FakeServer v6(true);
    // The IPv4 address can't be parsed, so that send fails while the IPv6 one reaches the fake
    // server.
    V8ZServerDiscoveryServiceClient::SetQueryAddresses(VString("not an address"), VString("::1"));
    V8ZServerDiscoveryServiceClient client(v6.fPort);
    EXPECT_EQ(client.SendQuery(), VE_OK) << "the IPv4 send failed, the IPv6 one went";
    std::string query;
    EXPECT_TRUE(v6.ReceiveQuery(query));

    // IPv4 only: the failed send is the result.
    ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(1));
    V8ZServerDiscoveryServiceClient v4Only(v6.fPort);
    // Under policy 1 there is no IPv6 service whose success could cover the failed IPv4 send.
    EXPECT_EQ(v4Only.GetIPv6Service(), nullptr);
    EXPECT_NE(v4Only.SendQuery(), VE_OK);
}

TEST_F(Discovery, APublishedServerAnswersQueriesWithItsNameAndPortUntilUnpublished)
{
    V8ZServerDiscoveryServiceManager& manager = V8ZServerDiscoveryServiceManager::sInstance;
    // The 0 lets the system choose the port the manager listens on, read back through
    // GetBoundPort. 19955 is the port the answers announce, and nothing has to listen there.
    ASSERT_TRUE(manager.Init(VString("Shop"), 0, 19955, VString("127.0.0.1")));
    EXPECT_FALSE(manager.Init(VString("Other"), 0, 19956, VString("127.0.0.1"))) << "one publication";
    const int32_t port = manager.GetBoundPort();
    ASSERT_GT(port, 0);

    FakeServer asker(false);
    // Another service, a query of 95 bytes, an oversized datagram and a short one with a foreign
    // layout all have to be met with silence.
    for (const std::string& stray : {Discovery_MakeQuery("8Z Server V"), Discovery_MakeQuery("8Z Server III").substr(1),
                                     std::string(2000, 'x'), std::string("8ZDQ\x01", 5)})
        EXPECT_EQ(asker.Ask(port, stray, 100), "") << "no answer to a stray datagram";
    for (const char* service : {kDiscoveryServiceNameIII, kDiscoveryServiceNameIV}) {
        const std::string answer = asker.Ask(port, Discovery_MakeQuery(service), 2000);
        // The listening port is passed as the fallback. As the address below ends in 19955, the
        // port was read from the answer itself.
        VRefPtr<VServerInfo> info = Discovery_ReadAnswer(answer.data(), answer.size(), VString("127.0.0.1"), port);
        ASSERT_TRUE(info) << service << ": " << answer;
        EXPECT_EQ(info->GetDatabaseName().ToStdString(), "Shop");
        EXPECT_EQ(info->GetAddress().ToStdString(), "127.0.0.1:19955");
        // The host name depends on the machine running the test, so it is checked for being there
        // and nothing more.
        EXPECT_FALSE(info->GetHostName().IsEmpty());
    }

    // The client finds it.
    V8ZServerDiscoveryServiceClient client(port);
    ASSERT_EQ(client.SendQuery(), VE_OK);
    VServerInfoList servers;
    for (int i = 0; i < 200 && servers.empty(); ++i) {
        ASSERT_EQ(client.ReceiveAnswers(servers), VE_OK);
        if (servers.empty())
            usleep(10000);
    }
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->GetAddress().ToStdString(), "127.0.0.1:19955");

    manager.DeInit();
    EXPECT_FALSE(manager.IsPublished());
    // The asker uses the port known from before DeInit, so silence shows that the listener itself
    // is gone.
    EXPECT_EQ(asker.Ask(port, Discovery_MakeQuery(kDiscoveryServiceNameIII), 200), "");
}
