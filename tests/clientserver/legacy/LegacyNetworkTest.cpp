// The legacy network component over loopback: its byte format against a raw
// peer socket (header, packets, keep-alives, refused headers and sizes), both
// of its ends in one process through the dispatcher, the address filter,
// rejection, lookup datagrams and host names with their port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/Network/NC/COMMON/detail/C8ZConn.h"
#include "clientserver/Network/NC/COMMON/detail/NCDispatcher.h"
#include "clientserver/Network/NC/COMMON/detail/NCSockets.h"
#include "clientserver/V8ZClientConnector.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/detail/VLegacyNetComponent.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/chain/V8ZServerConnection.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VSslFramework.h"
#include "platform/security/VSecurityLibrary.h"
#include "tests/clientserver/support/CSTestSupport.h"
#include "values/VLocalizedStrings.h"
#include "tests/platform/network/support/NetTestSupport.h"

using namespace ovak;
using namespace ovak::nc;

namespace {

using Clock = std::chrono::steady_clock;

// Whether a TCP connection to 127.0.0.1 on the port is taken.
bool CanConnect(uint16_t inPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(inPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

uint16_t PickPort() { return uint16_t(nettest::PickFreeTcpAndUdpPort()); }

int32_t Call(CommPB& ioBlock, int32_t inKind)
{
    ioBlock.fKind = inKind;
    return Net_Comp(&ioBlock);
}

// Idles the component until the predicate holds or the time is up.
template <typename Pred>
bool Pump(Pred inDone, int inMs = 5000)
{
    const auto until = Clock::now() + std::chrono::milliseconds(inMs);
    while (Clock::now() < until) {
        CommPB idle;
        Call(idle, 1);
        if (inDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return inDone();
}

// Sends a lookup datagram from the socket to the component's port of
// 127.0.0.1 and returns the answer (empty when none came within half a
// second).
std::string AskLookup(int inSocket, uint16_t inPort, const std::vector<char>& inQuery)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(inPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(inSocket, inQuery.data(), inQuery.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::string answer;
    Pump(
        [&] {
            CommPB listen;
            Call(listen, 5);
            char buf[200];
            const ssize_t n = ::recv(inSocket, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                answer.assign(buf, size_t(n));
            return !answer.empty();
        },
        500);
    return answer;
}

std::vector<uint8_t> Packet(uint8_t inType, int16_t inChannel, int32_t inSize, const std::string& inPayload = {},
                            uint8_t inLastMarker = 4)
{
    std::vector<uint8_t> p(kPacketHeaderSize);
    NCPutPacketHeader(p.data(), inType, inChannel, inSize);
    p[11] = inLastMarker;
    p.insert(p.end(), inPayload.begin(), inPayload.end());
    return p;
}

std::vector<uint8_t> ConnHeader(int32_t inFirst, int32_t inKind, const std::string& inName)
{
    std::vector<uint8_t> h(kConnHeaderSize, 0);
    const uint32_t first = htonl(uint32_t(inFirst));
    const uint32_t kind = htonl(uint32_t(inKind));
    std::memcpy(h.data(), &first, 4);
    std::memcpy(h.data() + 4, &kind, 4);
    h[8] = uint8_t(inName.size());
    std::memcpy(h.data() + 9, inName.data(), inName.size());
    return h;
}

// A raw peer: a listening socket that accepts the component's connection.
struct RawServer {
    RawServer()
    {
        fListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t l = sizeof a;
        EXPECT_EQ(::bind(fListen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::listen(fListen, 4);
        ::getsockname(fListen, reinterpret_cast<sockaddr*>(&a), &l);
        fPort = ntohs(a.sin_port);
    }
    ~RawServer()
    {
        if (fPeer >= 0)
            ::close(fPeer);
        ::close(fListen);
    }
    bool AcceptNow()
    {
        pollfd p{fListen, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1)
            return false;
        fPeer = ::accept(fListen, nullptr, nullptr);
        return fPeer >= 0;
    }
    void Send(const std::vector<uint8_t>& inBytes) const
    {
        ASSERT_EQ(::send(fPeer, inBytes.data(), inBytes.size(), MSG_NOSIGNAL), ssize_t(inBytes.size()));
    }
    // What arrived, read while the component idles, until inCount bytes or the time is up.
    std::vector<uint8_t> Receive(size_t inCount, int inMs = 3000)
    {
        std::vector<uint8_t> out;
        Pump(
            [&] {
                uint8_t buf[65536];
                const ssize_t n = ::recv(fPeer, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0)
                    out.insert(out.end(), buf, buf + n);
                return out.size() >= inCount;
            },
            inMs);
        return out;
    }
    int fListen = -1;
    int fPeer = -1;
    uint16_t fPort = 0;
};

NCAddress* Resolve(const std::string& inName)
{
    CommPB pb;
    pb.fName = const_cast<char*>(inName.c_str());
    Call(pb, 6);
    return static_cast<NCAddress*>(pb.fAddress);
}

struct CapturedError {
    int fKind;
    int fError;
};
std::vector<CapturedError> gErrors;
int CaptureError(void* inConn, void* inChannel, int inKind, int inError, uint32_t inPeer)
{
    gErrors.push_back({inKind, inError});
    return Comm8zErrorProc(inConn, inChannel, inKind, inError, inPeer);
}

class LegacyNet : public ::testing::Test {
protected:
    void SetUp() override
    {
        CommPB init;
        ASSERT_EQ(Call(init, 0), 0);
        EXPECT_EQ(init.fValue, 29);
        EXPECT_EQ(init.fSelector, FourCharCode("NEWC"));
        ASSERT_NE(init.fText, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(init.fText) + 1, init.fText[0]), "v2004");
        CommPB cb;
        cb.fBuffer = reinterpret_cast<void*>(&CaptureError);
        Call(cb, 33);
        gErrors.clear();
        fPort = PickPort();
        CommPB port;
        port.fSelector = FourCharCode("port");
        port.fValue = fPort;
        ASSERT_EQ(Call(port, 11), 0);
    }
    void TearDown() override
    {
        for (NCAddress* a : fAddresses)
            std::free(a);
        CommPB end;
        EXPECT_EQ(Call(end, 2), 0);
        ReportCommErrors();
    }
    NCAddress* Address(uint16_t inPort)
    {
        NCAddress* a = Resolve("127.0.0.1:" + std::to_string(inPort));
        fAddresses.push_back(a);
        return a;
    }
    // Opens a channel to a raw server and gives it the header.
    void* OpenOnRaw(RawServer& ioServer, CommPB& ioOpen, int32_t inKind = 2)
    {
        ioOpen.fAddress = Address(ioServer.fPort);
        EXPECT_EQ(Call(ioOpen, 7), 1);
        EXPECT_TRUE(Pump([&] { return ioServer.fPeer >= 0 || ioServer.AcceptNow(); }));
        ioServer.Send(ConnHeader(72, inKind, "Shop"));
        return ioOpen.fChannel;
    }
    // Two channels on one connection to a raw server, both open.
    void OpenTwoOnRaw(RawServer& ioServer, CommPB& ioOpen1, CommPB& ioOpen2)
    {
        (void)OpenOnRaw(ioServer, ioOpen1);
        ioOpen2.fAddress = ioOpen1.fAddress;
        ASSERT_EQ(Call(ioOpen2, 7), 1);
        ASSERT_TRUE(Pump([&] { return ioOpen1.fResult == 0 && ioOpen2.fResult == 0; }));
    }
    void RunBothEnds(int32_t inSecure);
    uint16_t fPort = 0;
    std::vector<NCAddress*> fAddresses;
};

TEST_F(LegacyNet, TwoChannelsWriteWholePacketsInQueueOrder)
{
    RawServer server;
    CommPB open1;
    CommPB open2;
    ASSERT_NO_FATAL_FAILURE(OpenTwoOnRaw(server, open1, open2));
    void* ch1 = open1.fChannel;
    EXPECT_EQ(open2.fConnection, open1.fConnection) << "one connection for one address";
    const auto* name = static_cast<const unsigned char*>(open1.fText);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name) + 1, name[0]), "Shop");
    EXPECT_EQ(static_cast<C8ZProc*>(ch1)->GetNumber(), 1);
    EXPECT_EQ(static_cast<C8ZProc*>(open2.fChannel)->GetNumber(), 2);

    const std::string a = "AAAAAAAAAA";
    const std::string b = "BBBBBBBBBB";
    CommPB w1;
    w1.fChannel = ch1;
    w1.fBuffer = const_cast<char*>(a.data());
    w1.fLength = 10;
    CommPB w2 = w1;
    w2.fChannel = open2.fChannel;
    w2.fBuffer = const_cast<char*>(b.data());
    EXPECT_EQ(Call(w1, 10), 1);
    EXPECT_EQ(Call(w2, 10), 1);
    std::vector<uint8_t> expected;
    for (auto part : {Packet(1, 1, 0), Packet(1, 2, 0), Packet(3, 1, 10, a), Packet(3, 2, 10, b)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(server.Receive(expected.size()), expected);
    EXPECT_EQ(w1.fResult, 0);
    EXPECT_EQ(w2.fResult, 0);

    // A write begin of 127 bytes goes out with the next write; 128 is refused.
    const std::string prefix(127, 'p');
    CommPB begin;
    begin.fChannel = ch1;
    begin.fBuffer = const_cast<char*>(prefix.data());
    begin.fLength = 128;
    EXPECT_EQ(Call(begin, 20), kNCNoChannel);
    begin.fLength = 127;
    EXPECT_EQ(Call(begin, 20), 0);
    // 5000 bytes: the channel's buffer holds the first part, the caller's memory the rest.
    std::string big(5000, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 26);
    CommPB wbig;
    wbig.fChannel = ch1;
    wbig.fBuffer = big.data();
    wbig.fLength = 5000;
    EXPECT_EQ(Call(wbig, 10), 1);
    expected.clear();
    for (auto part : {Packet(3, 1, 127, prefix), Packet(3, 1, 5000, big)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(server.Receive(expected.size()), expected);
    EXPECT_EQ(wbig.fResult, 0);

    // Closing sends a close packet; the number is free again.
    CommPB close;
    close.fChannel = open2.fChannel;
    EXPECT_EQ(Call(close, 8), 1);
    EXPECT_EQ(server.Receive(12), Packet(2, 2, 0));
    EXPECT_EQ(close.fResult, 0);
    CommPB closeFirst;
    closeFirst.fChannel = ch1;
    Call(closeFirst, 8);
    EXPECT_TRUE(Pump([&] { return closeFirst.fResult != 1; }));
}

// An abort cannot cut a packet that has started going out: it ends the
// whole connection (every channel's request fails, the peer sees the end of
// the stream, never a cut packet followed by another). A write still waiting
// its turn behind it only leaves the queue.
TEST_F(LegacyNet, AnAbortedWriteEndsItsConnectionOnlyOnceItsPacketHasStarted)
{
    RawServer server;
    CommPB open1;
    CommPB open2;
    ASSERT_NO_FATAL_FAILURE(OpenTwoOnRaw(server, open1, open2));
    void* ch1 = open1.fChannel;
    void* ch2 = open2.fChannel;
    ASSERT_EQ(server.Receive(24).size(), 24u);

    // The raw peer reads nothing more: the big write stays under way.
    std::vector<uint8_t> big(48u * 1024u * 1024u, 0x5A);
    CommPB w1;
    w1.fChannel = ch1;
    w1.fBuffer = big.data();
    w1.fLength = int32_t(big.size());
    ASSERT_EQ(Call(w1, 10), 1);
    (void)Pump([] { return false; }, 300);
    const std::string small = "BBBBBBBBBB";
    CommPB w2;
    w2.fChannel = ch2;
    w2.fBuffer = const_cast<char*>(small.data());
    w2.fLength = 10;
    ASSERT_EQ(Call(w2, 10), 1);

    CommPB abort2;
    abort2.fChannel = ch2;
    (void)Call(abort2, 32);
    EXPECT_EQ(w2.fResult, kNCAborted);
    EXPECT_EQ(w1.fResult, 1) << "the connection goes on";
    EXPECT_NE(static_cast<C8ZProc*>(ch1)->GetConn(), nullptr);

    CommPB abort1;
    abort1.fChannel = ch1;
    (void)Call(abort1, 32);
    EXPECT_EQ(w1.fResult, kNCAborted);
    EXPECT_EQ(static_cast<C8ZProc*>(ch1)->GetConn(), nullptr);
    EXPECT_EQ(static_cast<C8ZProc*>(ch2)->GetConn(), nullptr);
    EXPECT_TRUE(gErrors.empty()) << "a deliberate end reports no network error";

    // The peer gets part of the packet, then the end of the stream.
    size_t received = 0;
    bool ended = false;
    std::vector<uint8_t> buf(1 << 16);
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!ended && Clock::now() < until) {
        pollfd p{server.fPeer, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(server.fPeer, buf.data(), buf.size(), 0);
        ended = n <= 0;
        received += n > 0 ? size_t(n) : 0;
    }
    EXPECT_TRUE(ended);
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, big.size());

    for (void* channel : {ch1, ch2}) {
        CommPB close;
        close.fChannel = channel;
        (void)Call(close, 8);
        EXPECT_EQ(close.fResult, 0);
    }
}

TEST_F(LegacyNet, ReadsTakeWholeMessagesAndRefuseBadPackets)
{
    RawServer server;
    CommPB open;
    void* ch = OpenOnRaw(server, open);
    ASSERT_TRUE(Pump([&] { return open.fResult == 0; }));
    server.Receive(12);

    char buffer[64] = {};
    CommPB r;
    r.fChannel = ch;
    r.fBuffer = buffer;
    r.fLength = 0;
    EXPECT_EQ(Call(r, 9), 0) << "a read of 0 bytes with nothing waiting";

    // 12 bytes for a read of 10: -10033, and the message is gone.
    r.fLength = 10;
    EXPECT_EQ(Call(r, 9), 1);
    CommPB again = r;
    EXPECT_EQ(Call(again, 9), kNCReadRefused) << "one read at a time";
    server.Send(Packet(3, 1, 12, "123456789012"));
    ASSERT_TRUE(Pump([&] { return r.fResult != 1; }));
    EXPECT_EQ(r.fResult, kNCWrongLength);

    // A packet for an unknown channel is skipped, a header with a wrong marker dropped.
    std::vector<uint8_t> bytes;
    for (auto part : {Packet(3, 9, 100, std::string(100, 'x')), Packet(3, 1, 0, {}, 5), Packet(3, 1, 10, "abcdefghij")})
        bytes.insert(bytes.end(), part.begin(), part.end());
    server.Send(bytes);
    CommPB r2;
    r2.fChannel = ch;
    r2.fBuffer = buffer;
    r2.fLength = 10;
    Call(r2, 9);
    ASSERT_TRUE(Pump([&] { return r2.fResult != 1; }));
    EXPECT_EQ(r2.fResult, 0);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");

    // A message that came before the read is kept and delivered at once.
    server.Send(Packet(3, 1, 4, "wxyz"));
    CommPB r3;
    r3.fChannel = ch;
    r3.fBuffer = buffer;
    r3.fLength = 4;
    Pump([] { return false; }, 100);
    EXPECT_EQ(Call(r3, 9), 0);
    EXPECT_EQ(std::string(buffer, 4), "wxyz");

    // A size beyond the cap drops the connection: the pending read fails.
    CommPB r4;
    r4.fChannel = ch;
    r4.fBuffer = buffer;
    r4.fLength = 10;
    EXPECT_EQ(Call(r4, 9), 1);
    server.Send(Packet(3, 1, int32_t(kMaxPayloadSize + 1)));
    ASSERT_TRUE(Pump([&] { return r4.fResult != 1; }));
    EXPECT_EQ(r4.fResult, kNCNetworkFailure);
    ASSERT_FALSE(gErrors.empty());
    EXPECT_EQ(gErrors.back().fKind, kNCErrRead);
    EXPECT_EQ(gErrors.back().fError, EMSGSIZE);
    char byte;
    EXPECT_TRUE(Pump([&] { return ::recv(server.fPeer, &byte, 1, MSG_DONTWAIT) == 0; })) << "the socket is closed";
    CommPB close;
    close.fChannel = ch;
    EXPECT_EQ(Call(close, 8), 0) << "a given-up channel closes at once";
}

// A read of any length takes the next message whole, in memory the caller
// frees; the component's memory for it grows as its bytes come, so a size a
// peer announces is not allocated before the bytes (a cut message then
// fails the read).
TEST_F(LegacyNet, AReadOfAnyLengthGrowsItsMemoryAsTheBytesCome)
{
    RawServer server;
    CommPB open;
    void* ch = OpenOnRaw(server, open);
    ASSERT_TRUE(Pump([&] { return open.fResult == 0; }));
    server.Receive(12);

    // 3 MB in pieces of uneven sizes, read whole.
    std::string big(3 * 1024 * 1024 + 7, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char('a' + i % 23);
    CommPB r;
    r.fChannel = ch;
    r.fSelector = kNCReadAnyLength;
    EXPECT_EQ(Call(r, 9), 1);
    server.Send(Packet(3, 1, int32_t(big.size())));
    for (size_t at = 0; at < big.size(); at += 100003) {
        const std::string part = big.substr(at, 100003);
        server.Send(std::vector<uint8_t>(part.begin(), part.end()));
        Pump([] { return false; }, 1);
    }
    ASSERT_TRUE(Pump([&] { return r.fResult != 1; }));
    ASSERT_EQ(r.fResult, 0);
    ASSERT_EQ(r.fLength, int32_t(big.size()));
    EXPECT_TRUE(std::string(static_cast<const char*>(r.fBuffer), size_t(r.fLength)) == big);
    std::free(r.fBuffer);

    // 100 MB announced, 1000 bytes sent: far less than the announced size is
    // held, and the cut message fails the read.
    CommPB cut;
    cut.fChannel = ch;
    cut.fSelector = kNCReadAnyLength;
    EXPECT_EQ(Call(cut, 9), 1);
    // Held memory, the mapped blocks of large allocations included.
    auto held = [] {
        const struct mallinfo2 m = ::mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t before = held();
    server.Send(Packet(3, 1, 100000000, std::string(1000, 'x')));
    Pump([] { return false; }, 100);
    EXPECT_LT(held(), before + 8u * 1024u * 1024u);
    ::close(server.fPeer);
    server.fPeer = -1;
    ASSERT_TRUE(Pump([&] { return cut.fResult != 1; }));
    EXPECT_EQ(cut.fResult, kNCNetworkFailure);
    EXPECT_EQ(cut.fBuffer, nullptr);
    CommPB close;
    close.fChannel = ch;
    EXPECT_EQ(Call(close, 8), 0);
}

TEST_F(LegacyNet, ConnectingSideChecksTheHeader)
{
    struct Case {
        int32_t fFirst;
        int32_t fKind;
        bool fAccepted;
    };
    for (const Case& c : {Case{72, 3, true}, Case{71, 2, false}, Case{72, 4, false}}) {
        RawServer server;
        CommPB open;
        OpenOnRaw(server, open, c.fKind);
        if (c.fFirst != 72) {
            // Replace the header just sent: the test's peer closes and a new one answers wrong.
            ::close(server.fPeer);
            server.fPeer = -1;
            CommPB open2;
            open2.fAddress = Address(server.fPort);
            Pump([&] { return open.fResult != 1; });
            ASSERT_EQ(Call(open2, 7), 1);
            ASSERT_TRUE(Pump([&] { return server.AcceptNow(); }));
            server.Send(ConnHeader(c.fFirst, c.fKind, "Shop"));
            ASSERT_TRUE(Pump([&] { return open2.fResult != 1; }));
            EXPECT_EQ(open2.fResult, kNCNetworkFailure) << c.fFirst;
            EXPECT_EQ(gErrors.back().fKind, kNCErrHeaderAfterConnect);
            // Both channels, the given-up first one too, are the test's to close.
            for (void* channel : {open2.fChannel, open.fChannel}) {
                CommPB close;
                close.fChannel = channel;
                Call(close, 8);
                Pump([&] { return close.fResult != 1; }, 500);
            }
            continue;
        }
        ASSERT_TRUE(Pump([&] { return open.fResult != 1; }));
        EXPECT_EQ(open.fResult == 0, c.fAccepted) << c.fKind;
        CommPB close;
        close.fChannel = open.fChannel;
        Call(close, 8);
        Pump([&] { return close.fResult != 1; }, 500);
    }
}

// A server that accepts and never sends its header is given up after the
// connect time-out (20 s) instead of holding the open for ever.
TEST_F(LegacyNet, AServerThatSendsNoHeaderIsGivenUp)
{
    RawServer server;
    CommPB open;
    open.fAddress = Address(server.fPort);
    ASSERT_EQ(Call(open, 7), 1);
    const auto start = Clock::now();
    ASSERT_TRUE(Pump([&] { return server.fPeer >= 0 || server.AcceptNow(); }));
    EXPECT_TRUE(Pump([&] { return open.fResult != 1; }, 30000));
    EXPECT_EQ(open.fResult, kNCNetworkFailure);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(19));
    ASSERT_FALSE(gErrors.empty());
    EXPECT_EQ(gErrors.back().fKind, kNCErrHeaderLater);
    CommPB close;
    close.fChannel = open.fChannel;
    EXPECT_EQ(Call(close, 8), 0);
}

TEST_F(LegacyNet, KeepAliveIsAdoptedAndASilentPeerIsDropped)
{
    {
        RawServer server;
        CommPB open;
        OpenOnRaw(server, open);
        ASSERT_TRUE(Pump([&] { return open.fResult == 0; }));
        server.Receive(12);
        server.Send(Packet(kPacketKeepAlive, 0, 30));
        const auto start = Clock::now();
        const std::vector<uint8_t> answer = server.Receive(12, 4000);
        EXPECT_EQ(answer, Packet(kPacketKeepAlive, 0, 30)) << "adopts 30 and answers";
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));
        // Now that its period is 30, another keep-alive of 30 gets no answer.
        server.Send(Packet(kPacketKeepAlive, 0, 30));
        EXPECT_TRUE(server.Receive(1, 1500).empty());
        // The close block is the component's until the close packet is out.
        CommPB close;
        close.fChannel = open.fChannel;
        Call(close, 8);
        ASSERT_TRUE(Pump([&] { return close.fResult != 1; }));
    }
    // A period of 1 second against a peer that never answers.
    CommPB time;
    time.fSelector = FourCharCode("time");
    time.fValue = 1;
    ASSERT_EQ(Call(time, 11), 0);
    RawServer silent;
    CommPB open;
    OpenOnRaw(silent, open);
    ASSERT_TRUE(Pump([&] { return open.fResult == 0; }));
    char buffer[4];
    CommPB r;
    r.fChannel = open.fChannel;
    r.fBuffer = buffer;
    r.fLength = 4;
    EXPECT_EQ(Call(r, 9), 1);
    ReportCommErrors();
    gErrors.clear();
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_TRUE(Pump([&] { return r.fResult != 1; }, 12000));
    const auto took = Clock::now() - start;
    ReportCommErrors();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.fResult, kNCNetworkFailure);
    EXPECT_EQ(err, "Disconnecting because peer 127.0.0.1 is not responding.");
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LE(took, std::chrono::seconds(10));
    CommPB close;
    close.fChannel = open.fChannel;
    EXPECT_EQ(Call(close, 8), 0);
}

// Both ends through the dispatcher: publish, open, messages both ways (one
// larger than the channel's buffer), the client's close.
void LegacyNet::RunBothEnds(int32_t inSecure)
{
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    publish.fSecure = inSecure;
    ASSERT_EQ(Call(publish, 3), 0);
    CommPB open;
    open.fAddress = Address(fPort);
    open.fSecure = inSecure;
    ASSERT_EQ(Call(open, 7), 1);
    CommPB accept;
    ASSERT_TRUE(Pump([&] {
        accept = CommPB();
        return Call(accept, 5) == 0;
    }));
    ASSERT_TRUE(Pump([&] { return open.fResult == 0; }));
    const auto* text = static_cast<const unsigned char*>(open.fText);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text) + 1, text[0]), "Shop");
    void* serverChannel = accept.fChannel;
    ASSERT_NE(serverChannel, nullptr);
    CommPB ip;
    ip.fChannel = serverChannel;
    ip.fSelector = FourCharCode("ipcl");
    ASSERT_EQ(Call(ip, 12), 0);
    EXPECT_EQ(uint32_t(ip.fValue), uint32_t(INADDR_LOOPBACK));

    // Messages both ways, one larger than the channel's buffer.
    std::string big(100000, 'q');
    big[99999] = 'z';
    std::string got(100000, 0);
    CommPB w;
    w.fChannel = open.fChannel;
    w.fBuffer = big.data();
    w.fLength = int32_t(big.size());
    CommPB r;
    r.fChannel = serverChannel;
    r.fBuffer = got.data();
    r.fLength = int32_t(got.size());
    Call(r, 9);
    Call(w, 10);
    ASSERT_TRUE(Pump([&] { return w.fResult != 1 && r.fResult != 1; }));
    EXPECT_EQ(w.fResult, 0);
    EXPECT_EQ(r.fResult, 0);
    EXPECT_EQ(got, big);
    char reply[3] = {};
    CommPB w2;
    w2.fChannel = serverChannel;
    w2.fBuffer = const_cast<char*>("ok!");
    w2.fLength = 3;
    CommPB r2;
    r2.fChannel = open.fChannel;
    r2.fBuffer = reply;
    r2.fLength = 3;
    Call(w2, 10);
    Call(r2, 9);
    ASSERT_TRUE(Pump([&] { return r2.fResult != 1; }));
    EXPECT_EQ(std::string(reply, 3), "ok!");

    // The client closes: the server's pending read ends with -10001.
    CommPB r3;
    r3.fChannel = serverChannel;
    r3.fBuffer = reply;
    r3.fLength = 3;
    EXPECT_EQ(Call(r3, 9), 1);
    CommPB close;
    close.fChannel = open.fChannel;
    Call(close, 8);
    ASSERT_TRUE(Pump([&] { return r3.fResult != 1 && close.fResult != 1; }));
    EXPECT_EQ(r3.fResult, kNCNoChannel);
    CommPB close2;
    close2.fChannel = serverChannel;
    Call(close2, 8);
    Pump([&] { return close2.fResult != 1; });
    EXPECT_EQ(close2.fResult, 0);
}

TEST_F(LegacyNet, BothEndsInOneProcess) { RunBothEnds(0); }

// A secure publish and open run the same exchange over TLS, the client
// checking the server's certificate; a real TLS client (openssl s_client)
// verifies the listener against that certificate and gets the header.
TEST_F(LegacyNet, BothEndsOverTLS)
{
    nettest::TempFolder certs;
    ASSERT_TRUE(nettest::MakeTestCertificate(certs.fPath));
    const bool initialized = ovak::SecurityStub::InitSecurityLibrary();
    ovak::SecurityStub::SetSSLFilesFolder(certs.fPath.string());
    RunBothEnds(1);

    std::atomic<bool> done{false};
    nettest::RunResult client;
    std::thread peer([&] {
        client = nettest::Run({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(fPort), "-CAfile",
                               (certs.fPath / "cert.pem").string(), "-verify_return_error", "-brief"},
                              "");
        done = true;
    });
    EXPECT_TRUE(Pump(
        [&] {
            CommPB accept;
            (void)Call(accept, 5);
            return done.load();
        },
        15000));
    peer.join();
    EXPECT_NE(client.fErr.find("Verification: OK"), std::string::npos) << client.fErr;

    // Without the certificate the listener cannot publish securely.
    CommPB unpublish;
    EXPECT_EQ(Call(unpublish, 4), 0);
    ovak::SecurityStub::SetSSLFilesFolder((certs.fPath / "none").string());
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    publish.fSecure = 1;
    EXPECT_NE(Call(publish, 3), 0);
    ovak::SecurityStub::SetSSLFilesFolder("");
    if (initialized)
        ovak::SecurityStub::CloseSecurityLibrary();
}

// A secure open checks the server's certificate: a TLS server (openssl
// s_server) whose certificate is not the database's is refused, and the open
// fails instead of carrying data.
TEST_F(LegacyNet, ASecureOpenRefusesAnUntrustedServer)
{
    nettest::TempFolder ours, theirs;
    ASSERT_TRUE(nettest::MakeTestCertificate(ours.fPath));
    ASSERT_TRUE(nettest::MakeTestCertificate(theirs.fPath));
    const bool initialized = ovak::SecurityStub::InitSecurityLibrary();
    ovak::SecurityStub::SetSSLFilesFolder(ours.fPath.string());
    const uint16_t port = PickPort();
    const std::string accept = "127.0.0.1:" + std::to_string(port), cert = (theirs.fPath / "cert.pem").string(),
                      key = (theirs.fPath / "key.pem").string();
    std::vector<std::string> args = {"openssl", "s_server", "-accept", accept, "-cert", cert, "-key", key, "-quiet"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t server = -1;
    ASSERT_EQ(::posix_spawnp(&server, "openssl", nullptr, nullptr, argv.data(), environ), 0);
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        NCAddress* probe = Resolve(accept);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        listening = ::connect(fd, reinterpret_cast<const sockaddr*>(&probe->fAddr), sizeof probe->fAddr) == 0;
        ::close(fd);
        std::free(probe);
    }
    EXPECT_TRUE(listening);
    CommPB open;
    open.fAddress = Address(port);
    open.fSecure = 1;
    (void)Call(open, 7);
    EXPECT_TRUE(Pump([&] { return open.fResult != 1; }, 10000));
    EXPECT_NE(open.fResult, 0);
    EXPECT_FALSE(gErrors.empty());
    CommPB close;
    close.fChannel = open.fChannel;
    EXPECT_EQ(Call(close, 8), 0) << "a given-up channel closes at once";
    ::kill(server, SIGTERM);
    int status = 0;
    ::waitpid(server, &status, 0);
    ovak::SecurityStub::SetSSLFilesFolder("");
    if (initialized)
        ovak::SecurityStub::CloseSecurityLibrary();
}

TEST_F(LegacyNet, FilterRejectAndLookups)
{
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    ASSERT_EQ(Call(publish, 3), 0);
    auto rawConnect = [&] {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(fPort);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        return s;
    };
    auto readAll = [&](int inSocket) {
        std::string out;
        Pump([&] {
            char buf[256];
            CommPB listen;
            Call(listen, 5);
            const ssize_t n = ::recv(inSocket, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                out.append(buf, size_t(n));
            return n == 0;
        });
        return out;
    };
    // Denied: sixteen zero bytes, then the end.
    const char* table[] = {"-127.0.0.*", "+*"};
    CommPB filter;
    filter.fSelector = FourCharCode("IPTa");
    filter.fBuffer = table;
    filter.fLength = 2;
    ASSERT_EQ(Call(filter, 11), 0);
    int s = rawConnect();
    EXPECT_EQ(readAll(s), std::string(16, '\0'));
    ::close(s);
    filter.fBuffer = nullptr;
    filter.fLength = 0;
    ASSERT_EQ(Call(filter, 11), 0);
    // Rejection on: accepted and closed at once, no header.
    CommPB reject;
    reject.fValue = 1;
    Call(reject, 29);
    s = rawConnect();
    EXPECT_EQ(readAll(s), "");
    ::close(s);
    reject.fValue = 0;
    Call(reject, 29);
    s = rawConnect();
    std::string header;
    Pump([&] {
        char buf[128];
        CommPB listen;
        Call(listen, 5);
        const ssize_t n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            header.append(buf, size_t(n));
        return header.size() >= 72;
    });
    const std::vector<uint8_t> expected = ConnHeader(72, 2, "Shop");
    ASSERT_EQ(header.size(), 72u);
    EXPECT_EQ(header.substr(0, 56), std::string(expected.begin(), expected.begin() + 56));
    // The header ends with the connection's reconnection secret.
    EXPECT_NE(header.substr(56), std::string(16, '\0'));
    ::close(s);

    // Lookups on the UDP port: a 96-byte query for the service gets the answer; other sizes none.
    int u = ::socket(AF_INET, SOCK_DGRAM, 0);
    auto ask = [&](size_t inSize) {
        std::vector<char> q(inSize, 0);
        q[0] = '\t';
        std::strcpy(q.data() + 32, "8Z Server II");
        return AskLookup(u, fPort, q);
    };
    EXPECT_EQ(ask(95), "");
    const std::string answer = ask(96);
    ASSERT_EQ(answer.size(), 96u);
    EXPECT_STREQ(answer.c_str() + 32, "8Z Server II");
    EXPECT_STREQ(answer.c_str() + 64, "Shop");
    EXPECT_NE(answer[0], '\t');
    EXPECT_EQ(ask(97), "");
    ::close(u);
}

// The discovery broadcast on the host: the query goes to 255.255.255.255 on
// the service's port, the published server answers, and each read gives the
// answers that came since the last one.
TEST_F(LegacyNet, DiscoveryBroadcastFindsThePublishedServer)
{
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    ASSERT_EQ(Call(publish, 3), 0);
    CommPB open;
    ASSERT_EQ(Call(open, 24), 0);
    ASSERT_NE(open.fAddress, nullptr);
    CommPB send;
    send.fAddress = open.fAddress;
    ASSERT_EQ(Call(send, 26), 0);
    std::vector<std::string> fields;
    ASSERT_TRUE(Pump([&] {
        CommPB listen;
        Call(listen, 5);
        CommPB read;
        read.fAddress = open.fAddress;
        Call(read, 27);
        if (read.fLength == 0)
            return false;
        EXPECT_EQ(read.fLength, 1);
        const auto* entry = static_cast<const uint8_t*>(read.fBuffer);
        for (int i = 0; i < 3; ++i) {
            fields.emplace_back(reinterpret_cast<const char*>(entry) + 1, entry[0]);
            entry += 1 + entry[0];
        }
        return true;
    }));
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "Shop");
    EXPECT_EQ(fields[1], std::string(GetMachineName()).substr(0, 31));
    EXPECT_NE(a_inet_addr(fields[2].c_str()), INADDR_NONE) << fields[2];
    CommPB again;
    again.fAddress = open.fAddress;
    Call(again, 27);
    EXPECT_EQ(again.fLength, 0) << "the second read has only its own answers";
    CommPB close;
    close.fAddress = open.fAddress;
    EXPECT_EQ(Call(close, 25), 0);
}

// Each name of a lookup datagram is cut to 31 bytes and ends with a zero: a
// server whose service or published name is longer answers the queries that
// carry its names cut that way, and the asker takes those answers.
TEST_F(LegacyNet, NamesLongerThanALookupFieldAreKnownByTheirFirst31Bytes)
{
    const std::string service(40, 's');
    const std::string published = std::string(30, 'p') + "0123456789";
    auto pascal = [](const std::string& inText) {
        std::vector<unsigned char> p(1 + inText.size());
        p[0] = uint8_t(inText.size());
        std::memcpy(p.data() + 1, inText.data(), inText.size());
        return p;
    };
    std::vector<unsigned char> servicePascal = pascal(service);
    CommPB set;
    set.fSelector = FourCharCode("tpub");
    set.fBuffer = servicePascal.data();
    ASSERT_EQ(Call(set, 11), 0);
    std::vector<unsigned char> publishedPascal = pascal(published);
    CommPB publish;
    publish.fText = publishedPascal.data();
    ASSERT_EQ(Call(publish, 3), 0);

    int u = ::socket(AF_INET, SOCK_DGRAM, 0);
    auto ask = [&](const std::string& inPublished) {
        std::vector<char> q(kLookupDatagramSize, 0);
        q[0] = '\t';
        std::memcpy(q.data() + 32, service.data(), 31);
        std::memcpy(q.data() + 64, inPublished.data(), std::min<size_t>(inPublished.size(), 31));
        return AskLookup(u, fPort, q);
    };
    const std::string answer = ask(published);
    ASSERT_EQ(answer.size(), 96u);
    EXPECT_EQ(answer.substr(32, 32), service.substr(0, 31) + '\0');
    EXPECT_EQ(answer.substr(64, 32), published.substr(0, 31) + '\0');
    EXPECT_EQ(ask(std::string(30, 'p') + "X"), "") << "another published name";
    ::close(u);

    // The discovery broadcast for the long service name takes the server's answer.
    CommPB open;
    open.fBuffer = const_cast<char*>(service.c_str());
    ASSERT_EQ(Call(open, 24), 0);
    ASSERT_NE(open.fAddress, nullptr);
    CommPB send;
    send.fAddress = open.fAddress;
    ASSERT_EQ(Call(send, 26), 0);
    std::string first;
    EXPECT_TRUE(Pump(
        [&] {
            CommPB listen;
            Call(listen, 5);
            CommPB read;
            read.fAddress = open.fAddress;
            Call(read, 27);
            if (read.fLength == 0)
                return false;
            const auto* entry = static_cast<const uint8_t*>(read.fBuffer);
            first.assign(reinterpret_cast<const char*>(entry) + 1, entry[0]);
            return true;
        },
        2000));
    EXPECT_EQ(first, published.substr(0, 31));
    CommPB close;
    close.fAddress = open.fAddress;
    EXPECT_EQ(Call(close, 25), 0);
}

TEST_F(LegacyNet, DispatcherEdges)
{
    CommPB again;
    EXPECT_EQ(Call(again, 0), 0) << "a second initialisation changes nothing";
    for (int kind : {8, 9, 10, 20, 32}) {
        CommPB pb;
        EXPECT_EQ(Call(pb, kind), kNCNoChannel) << kind;
    }
    CommPB unknown;
    unknown.fSelector = FourCharCode("zzzz");
    EXPECT_EQ(Call(unknown, 11), kNCUnknownOption);
    EXPECT_EQ(Call(unknown, 12), kNCUnknownOption);
    CommPB ipcl;
    ipcl.fSelector = FourCharCode("ipcl");
    ipcl.fValue = 77;
    EXPECT_EQ(Call(ipcl, 12), 0);
    EXPECT_EQ(ipcl.fValue, 77);
    // Names keep 31 characters.
    unsigned char longName[64];
    longName[0] = 40;
    std::memset(longName + 1, 'n', 40);
    CommPB set;
    set.fSelector = FourCharCode("tpub");
    set.fBuffer = longName;
    EXPECT_EQ(Call(set, 11), 0);
    unsigned char out[64] = {};
    CommPB get;
    get.fSelector = FourCharCode("tpub");
    get.fValue = reinterpret_cast<int64_t>(out);
    EXPECT_EQ(Call(get, 12), 0);
    EXPECT_EQ(out[0], 31);
    // Address copies and frees.
    NCAddress* a = Resolve("127.0.0.1:4000");
    ASSERT_NE(a, nullptr);
    CommPB dupl;
    dupl.fAddress = a;
    dupl.fSelector = FourCharCode("dupl");
    Call(dupl, 6);
    ASSERT_NE(dupl.fAddress, nullptr);
    EXPECT_NE(dupl.fAddress, a);
    EXPECT_EQ(std::memcmp(dupl.fAddress, a, sizeof(NCAddress)), 0);
    dupl.fSelector = FourCharCode("dele");
    EXPECT_EQ(Call(dupl, 6), 0);
    EXPECT_EQ(dupl.fAddress, nullptr);
    std::free(a);
    CommPB noBroadcast;
    noBroadcast.fSelector = FourCharCode("brst");
    noBroadcast.fValue = 0;
    Call(noBroadcast, 11);
    CommPB missing;
    missing.fName = const_cast<char*>("no-such-host.invalid");
    EXPECT_EQ(Call(missing, 6), kNCAddressNotFound);
}

TEST(LegacySockets, HostNamesWithTheirPort)
{
    struct Case {
        const char* fText;
        bool fFound;
        uint16_t fPort;
    };
    const Case cases[] = {
        {"192.168.1.10,19900", true, 19900}, {"localhost:19901", true, 19901}, {"localhost:", true, 0},
        {"127.0.0.1", true, 19813},          {"999.1.1.1", false, 0},          {"no-such-host.invalid:5", false, 0},
    };
    for (const Case& c : cases) {
        NCAddress* a = SockGen::GetHostByName(c.fText, 19813);
        EXPECT_EQ(a != nullptr, c.fFound) << c.fText;
        if (a == nullptr)
            continue;
        EXPECT_EQ(ntohs(a->fAddr.sin_port), c.fPort) << c.fText;
        EXPECT_EQ(a->fPort, a->fAddr.sin_port);
        EXPECT_EQ(a->fProtocol, kProtoTCP);
        std::free(a);
    }
    NCAddress* a = SockGen::GetHostByName("192.168.1.10,19900", 0);
    char text[16];
    a_addrtostr(reinterpret_cast<const sockaddr*>(&a->fAddr), text);
    EXPECT_STREQ(text, "192.168.1.10");
    std::free(a);
}

TEST(LegacySockets, ReadCompletesAcrossArrivals)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto* raw = new BSDSocket{pair[0], kProtoTCP, AF_INET, SOCK_STREAM, 0};
    Sock* s = Sock::NewSock(AF_INET, stub_socket(raw), false);
    char buffer[12] = {};
    ASSERT_EQ(::send(pair[1], "hello", 5, 0), 5);
    EXPECT_EQ(s->LegacyRead(buffer, 12), 1);
    ASSERT_EQ(::send(pair[1], " world!", 7, 0), 7);
    EXPECT_EQ(s->LegacyRead(buffer, 12), 0);
    EXPECT_EQ(std::string(buffer, 12), "hello world!");
    ::close(pair[1]);
    EXPECT_EQ(s->LegacyRead(buffer, 1), -1);
    delete s;
}

TEST(LegacySockets, DisconnectionMessages)
{
    EXPECT_EQ(CommErrorMessage(1, 0, 0x7F000001), "Disconnecting because peer 127.0.0.1 is not responding.");
    EXPECT_EQ(CommErrorMessage(6, 0, 0x0A000002),
              "Disconnecting because the connection has been detected as closed by peer while reading from 10.0.0.2.");
    EXPECT_EQ(CommErrorMessage(8, 104, 0x0A000002),
              "Disconnecting because got error 104 while writing to the network to 10.0.0.2.");
    EXPECT_EQ(CommErrorMessage(11, 0, 0), "");
}

// The facade's calls with the legacy component selected, against a server
// end of the same component on another thread: a connection over a channel
// is a byte stream whatever the messages that carry it.
TEST(LegacyFacade, ConnectWriteReadClose)
{
    ASSERT_TRUE(initcommcode());
    const uint16_t port = PickPort();
    CommPB setPort;
    setPort.fSelector = FourCharCode("port");
    setPort.fValue = port;
    ASSERT_EQ(ovak::Net_Comp(11, &setPort), 0);
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    ASSERT_EQ(ovak::Net_Comp(3, &publish), 0);

    gUseLegacyNetworkComponent = true;
    std::string serverGot;
    int16_t serverEnd = 0;
    std::thread server([&] {
        V8ZConnection* connection = nullptr;
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (connection == nullptr && Clock::now() < until) {
            bool pending = false;
            (void)idlecomm(&pending);
            CommPB listen;
            if (ovak::Net_Comp(5, &listen) == 0 && listen.fChannel != nullptr)
                connection = V8ZConnection::CreateOnLegacyChannel(listen.fChannel, listen.fConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (connection == nullptr)
            return;
        // The prefix and the write came as two messages: one read of 5 takes both.
        char buffer[5] = {};
        if (readcomm(connection, buffer, 5, -1, false) == 0)
            serverGot.assign(buffer, 5);
        (void)writecomm(connection, "pong!", 5, -1);
        (void)writecomm(connection, "longer", 6, -1);
        char rest[1];
        serverEnd = readcomm(connection, rest, 1, -1, false);   // ends when the client closes
        (void)closecomm(connection);
    });

    void* address = nullptr;
    ASSERT_EQ(findAddrComm(VString(("127.0.0.1," + std::to_string(port)).c_str()), &address, false), 0);
    void* connection = nullptr;
    void* physical = nullptr;
    ASSERT_EQ(opencomm(address, &connection, &physical, false, 0, false, 0, VUUID()), 0);
    freefindAddrPtr(address);
    EXPECT_NE(physical, nullptr);
    ASSERT_TRUE(static_cast<V8ZConnection*>(connection)->IsLegacy());
    EXPECT_FALSE(static_cast<V8ZConnection*>(connection)->IsSecure());
    VString peer;
    static_cast<V8ZConnection*>(connection)->GetPeerIP(peer);
    EXPECT_EQ(peer.ToStdString(), "127.0.0.1");
    EXPECT_EQ(writeBegin(connection, "pi", 2), 0);
    EXPECT_EQ(writecomm(connection, "ng!", 3, -1), 0);
    // Reads cut across the messages "pong!" and "longer".
    char reply[8] = {};
    EXPECT_EQ(readcomm(connection, reply, 3, -1, false), 0);
    EXPECT_EQ(std::string(reply, 3), "pon");
    EXPECT_EQ(readcomm(connection, reply, 8, -1, false), 0);
    EXPECT_EQ(std::string(reply, 8), "g!longer");
    EXPECT_EQ(closecomm(connection), 0);
    server.join();
    gUseLegacyNetworkComponent = false;
    EXPECT_EQ(serverGot, "ping!");
    EXPECT_EQ(serverEnd, kNCNoChannel) << "the client closed the channel";
    deinitcomm();
}

// A read waiting on one thread is ended by the component as another thread
// runs it: the waiter sees the result and the message the component wrote
// before it, whole.
TEST(LegacyFacade, AWaitingReadIsEndedByTheComponentRunOnAnotherThread)
{
    ASSERT_TRUE(initcommcode());
    const uint16_t port = PickPort();
    CommPB setPort;
    setPort.fSelector = FourCharCode("port");
    setPort.fValue = port;
    ASSERT_EQ(ovak::Net_Comp(11, &setPort), 0);
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    ASSERT_EQ(ovak::Net_Comp(3, &publish), 0);
    gUseLegacyNetworkComponent = true;
    std::atomic<V8ZConnection*> served{nullptr};
    std::atomic<bool> reading{false};
    std::atomic<bool> read{false};
    std::string got;
    std::thread server([&] {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (served.load() == nullptr && Clock::now() < until) {
            bool pending = false;
            (void)idlecomm(&pending);
            CommPB listen;
            if (ovak::Net_Comp(5, &listen) == 0 && listen.fChannel != nullptr)
                served = V8ZConnection::CreateOnLegacyChannel(listen.fChannel, listen.fConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (served.load() == nullptr)
            return;
        char buffer[6] = {};
        reading = true;
        if (readcomm(served.load(), buffer, 6, -1, false) == 0)
            got.assign(buffer, 6);
        read = true;
    });
    void* address = nullptr;
    ASSERT_EQ(findAddrComm(VString(("127.0.0.1:" + std::to_string(port)).c_str()), &address, false), 0);
    void* connection = nullptr;
    ASSERT_EQ(opencomm(address, &connection, nullptr, false, 0, false, 0, VUUID()), 0);
    freefindAddrPtr(address);
    auto* client = static_cast<V8ZConnection*>(connection);
    // The message goes once the server's read waits for it (a read that
    // finds its message already there ends at once, without waiting).
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!reading.load() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(writecomm(client, "abcdef", 6, -1), 0);
    // This thread runs the component while the server's read waits.
    while (!read.load() && Clock::now() < until) {
        bool pending = false;
        (void)idlecomm(&pending);
    }
    server.join();
    EXPECT_EQ(got, "abcdef");
    if (served.load() != nullptr) {
        EXPECT_EQ(closecomm(served.load()), 0);
    }
    EXPECT_EQ(closecomm(client), 0);
    gUseLegacyNetworkComponent = false;
    deinitcomm();
}

// A read that waits on a legacy connection ends at its time-out, and one
// that waits without limit ends when another task aborts the connection;
// the connection then refuses further reads and writes.
TEST(LegacyFacade, WaitingReadsEndAtTheTimeOutOrTheAbort)
{
    ASSERT_TRUE(initcommcode());
    const uint16_t port = PickPort();
    CommPB setPort;
    setPort.fSelector = FourCharCode("port");
    setPort.fValue = port;
    ASSERT_EQ(ovak::Net_Comp(11, &setPort), 0);
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    ASSERT_EQ(ovak::Net_Comp(3, &publish), 0);
    gUseLegacyNetworkComponent = true;
    std::atomic<V8ZConnection*> served{nullptr};
    std::thread server([&] {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (served.load() == nullptr && Clock::now() < until) {
            bool pending = false;
            (void)idlecomm(&pending);
            CommPB listen;
            if (ovak::Net_Comp(5, &listen) == 0 && listen.fChannel != nullptr)
                served = V8ZConnection::CreateOnLegacyChannel(listen.fChannel, listen.fConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    void* address = nullptr;
    ASSERT_EQ(findAddrComm(VString(("127.0.0.1:" + std::to_string(port)).c_str()), &address, false), 0);
    void* connection = nullptr;
    ASSERT_EQ(opencomm(address, &connection, nullptr, false, 0, false, 0, VUUID()), 0);
    freefindAddrPtr(address);
    auto* client = static_cast<V8ZConnection*>(connection);
    ASSERT_EQ(writecomm(client, "hello", 5, -1), 0);
    server.join();
    ASSERT_NE(served.load(), nullptr);
    V8ZConnection* other = served.load();

    char buffer[8] = {};
    const auto start = Clock::now();
    EXPECT_NE(client->ReadExactly(buffer, 4, 300), VE_OK) << "nothing came";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    // What came before is still read whole after the time-out.
    ASSERT_EQ(other->ReadExactly(buffer, 5, 2000), VE_OK);
    EXPECT_EQ(std::string(buffer, 5), "hello");

    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other->Abort();
    });
    EXPECT_NE(other->ReadExactly(buffer, 1, 0), VE_OK) << "the abort ends the read";
    aborter.join();
    EXPECT_NE(other->WriteExactly("x", 1, 0), VE_OK);
    other->Release();
    EXPECT_EQ(closecomm(client), 0);
    gUseLegacyNetworkComponent = false;
    deinitcomm();
}

// A server name that does not resolve is looked up by a broadcast on the
// component's port: the query names the service and the server, and the
// first whole answer of the service gives the address; answers of another
// service or of another size are not taken, and the lookup then fails.
TEST(LegacyFacade, ANameThatDoesNotResolveIsLookedUpByBroadcast)
{
    ASSERT_TRUE(initcommcode());
    gUseLegacyNetworkComponent = true;
    const uint16_t port = PickPort();
    ASSERT_EQ(SetServerPortNumber(port), 0);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in here{};
    here.sin_family = AF_INET;
    here.sin_port = htons(port);
    here.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&here), sizeof here), 0);

    struct Case {
        const char* fService;   // of the answer
        size_t fSize;
        bool fFound;
    };
    for (const Case& c :
         {Case{"8Z Server II", kLookupDatagramSize, true}, Case{"Other Service", kLookupDatagramSize, false},
          Case{"8Z Server II", kLookupDatagramSize - 1, false}}) {
        SCOPED_TRACE(std::string(c.fService) + " " + std::to_string(c.fSize));
        std::atomic<bool> done{false};
        std::string asked;
        std::thread responder([&] {
            while (!done) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                uint8_t query[200];
                sockaddr_in from{};
                socklen_t length = sizeof from;
                const ssize_t n = ::recvfrom(fd, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (n != ssize_t(kLookupDatagramSize) || query[0] != '\t')
                    continue;
                asked.assign(reinterpret_cast<const char*>(query) + 32, 32);
                asked += "|";
                asked.append(reinterpret_cast<const char*>(query) + 64, 32);
                std::vector<uint8_t> answer(c.fSize, 0);
                std::memcpy(answer.data(), "machine", 7);
                std::memcpy(answer.data() + 32, c.fService, std::strlen(c.fService));
                std::memcpy(answer.data() + 64, "Shop", 4);
                ::sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        });
        void* address = nullptr;
        const int16_t code = findAddrComm(VString("NoSuchServer.invalid"), &address, false);
        done = true;
        responder.join();
        EXPECT_EQ(asked.substr(0, asked.find('\0')), "8Z Server II");
        EXPECT_EQ(asked.substr(33, asked.find('\0', 33) - 33), "NoSuchServer.invalid");
        if (c.fFound) {
            ASSERT_EQ(code, 0);
            ASSERT_NE(address, nullptr);
            EXPECT_EQ(ntohs(static_cast<const NCAddress*>(address)->fAddr.sin_port), port);
            freefindAddrPtr(address);
        } else {
            EXPECT_EQ(code, kNCAddressNotFound);
        }
    }
    ::close(fd);
    gUseLegacyNetworkComponent = false;
    deinitcomm();
}

// The server's address filter, set through the facade, holds when the server
// publishes on the legacy component: a refused client reads no header.
TEST(LegacyFacade, TheAddressFilterHoldsOnTheLegacyLayer)
{
    ASSERT_TRUE(initcommcode());
    gUseLegacyNetworkComponent = true;
    const uint16_t port = PickPort();
    ASSERT_EQ(SetServerPortNumber(port), 0);
    const char* deny[] = {"-127.0.0.*", "+*"};
    SetAllowDenyTable(deny, 2);
    ASSERT_EQ(Publishcomm(VString("Shop")), 0);
    std::atomic<bool> done{false};
    std::vector<void*> accepted;   // the server's channels, closed once it stops
    std::thread server([&] {
        while (!done) {
            CommPB listen;
            if (ovak::Net_Comp(5, &listen) == 0 && listen.fChannel != nullptr)
                accepted.push_back(listen.fChannel);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto open = [&] {
        void* address = nullptr;
        EXPECT_EQ(findAddrComm(VString(("127.0.0.1:" + std::to_string(port)).c_str()), &address, false), 0);
        void* connection = nullptr;
        const int16_t code = opencomm(address, &connection, nullptr, false, 0, false, 0, VUUID());
        freefindAddrPtr(address);
        (void)closecomm(connection);
        return code;
    };
    EXPECT_EQ(open(), kNCNetworkFailure) << "refused by the filter";
    const char* allow[] = {"+127.0.0.1"};
    SetAllowDenyTable(allow, 1);
    EXPECT_EQ(open(), 0);
    done = true;
    server.join();
    for (void* channel : accepted) {
        CommPB close;
        close.fChannel = channel;
        const auto until = Clock::now() + std::chrono::seconds(5);
        for (int16_t code = ovak::Net_Comp(8, &close); code == 1 && close.fResult == 1 && Clock::now() < until;) {
            CommPB idle;
            (void)ovak::Net_Comp(1, &idle);
        }
    }
    SetAllowDenyTable(nullptr, 0);
    EXPECT_EQ(unPublishcomm(), 0);
    gUseLegacyNetworkComponent = false;
    deinitcomm();
}

// The connector's legacy attempt: a server that sends no legacy header (the
// current layer's greeting) is refused at once with -10002, a code on which
// the opening goes on with the current layer; the attempt is not repeated.
TEST(LegacyFacade, TheConnectorTriesTheLegacyComponentFirst)
{
    ASSERT_TRUE(initcommcode());
    gUseLegacyNetworkComponent = true;
    V8ZClientConnector connector;
    RawServer current;
    auto params = AdoptRef(new VDatabaseStartupParameters());
    const std::string address = "127.0.0.1:" + std::to_string(current.fPort);
    params->SetServerToConnect(VString("Srv"), VString(address.c_str()), nullptr);
    std::atomic<bool> done{false};
    std::thread server([&] {
        while (!done) {
            if (current.fPeer < 0 && current.AcceptNow()) {
                std::vector<uint8_t> greeting(72, 0);
                std::memcpy(greeting.data(), "8Z server", 9);
                current.Send(greeting);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    VValueBag info;
    const auto start = Clock::now();
    const int32_t code = connector.Connect(*params, VString(), info, false);
    done = true;
    server.join();
    EXPECT_EQ(code, kNCNetworkFailure);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << "no retries for the legacy attempt";
    gUseLegacyNetworkComponent = false;
    deinitcomm();
}

// A request as the client sends it: kind, body length, body.
std::string RequestBytes(int16_t inKind, const std::string& inBody)
{
    std::string bytes(kRequestHeaderSize, '\0');
    const auto length = uint32_t(inBody.size());
    std::memcpy(bytes.data(), &inKind, 2);
    std::memcpy(bytes.data() + 2, &length, 4);
    return bytes + inBody;
}

// A server whose session writes a large answer to a client that never reads
// it: the write waits on the client, and stopping the server ends that
// client's physical connection instead of waiting for the client forever.
TEST(LegacyFacade, StopEndsAWriteThatWaitsOnAClientThatReadsNothing)
{
    (void)VTaskMgr::Init();
    V8ZServer server;   // its own handlers are registered first
    constexpr int16_t kBigAnswer = 103;
    constexpr size_t kAnswerSize = 48u * 1024u * 1024u;   // far more than the sockets hold
    V8ZServer::RegisterRequestHandler(kBigAnswer, [](V8ZServerSession&, VStream&, VStream& outReply) {
        const std::vector<uint8_t> bytes(kAnswerSize, 0x5A);
        return outReply.PutData(bytes.data(), bytes.size()) == VE_OK ? int16_t(kReplyStatus_OK) : kCloseSession;
    });
    V8ZServedDatabase served;
    served.fName = VString("Srv");
    served.fUseLegacyNetworkLayer = true;
    server.SetDatabase(served);
    const uint16_t port = PickPort();
    server.SetListenAddress(VNetAddress::GetLoopbackIP(), port);
    cstest::GiveFreeAccess(server);
    server.Publish();
    ASSERT_TRUE(server.IsPublished());

    // The raw client: channel 1 opened, the handshake, then the big request.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    VValueBag client;
    (void)client.SetLong(StPackedDictionaryKey(ClientInfoBagKeys::client_version), int32_t(progvers));
    VPtrStream bag;
    ASSERT_EQ(bag.OpenWriting(), VE_OK);
    ASSERT_EQ(client.WriteToStream(&bag), VE_OK);
    (void)bag.CloseWriting();
    const std::string handshake = RequestBytes(
        kRequest_Handshake, std::string(static_cast<const char*>(bag.GetDataPtr()), size_t(bag.GetDataSize())));
    const std::string big = RequestBytes(kBigAnswer, {});
    std::vector<uint8_t> out = Packet(kPacketOpen, 1, 0);
    for (const std::string* request : {&handshake, &big}) {
        const std::vector<uint8_t> p = Packet(kPacketData, 1, int32_t(request->size()), *request);
        out.insert(out.end(), p.begin(), p.end());
    }
    ASSERT_EQ(::send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));

    // The answer has begun to come and stopped coming: the server's write
    // waits on this client.
    int queued = 0;
    int before = -1;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until && (queued < 65536 || queued != before)) {
        before = queued;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(::ioctl(fd, FIONREAD, &queued), 0);
    }
    ASSERT_GE(queued, 65536);
    ASSERT_LT(size_t(queued), kAnswerSize);

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        server.Stop();
        stopped = true;
    });
    const auto watchdog = Clock::now() + std::chrono::seconds(30);
    while (!stopped && Clock::now() < watchdog)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool stoppedInTime = stopped.load();
    if (!stoppedInTime)
        ::shutdown(fd, SHUT_RDWR);   // the stop can end, and the test with it
    stopper.join();
    EXPECT_TRUE(stoppedInTime) << "the stop waited on a client that reads nothing";

    // The client's connection was ended: what was sent before drains, then
    // the end of the stream (or a reset) comes.
    bool ended = false;
    std::vector<uint8_t> drain(1 << 16);
    const auto drainUntil = Clock::now() + std::chrono::seconds(10);
    while (stoppedInTime && !ended && Clock::now() < drainUntil) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, drain.data(), drain.size(), 0);
        ended = n <= 0;
    }
    EXPECT_TRUE(ended || !stoppedInTime);
    ::close(fd);
    gUseLegacyNetworkComponent = false;
    deinitcomm();
}

}   // namespace

// The facade's publishing and port calls on both layers: the legacy
// component publishes on its port, a secured server under "^" and its name
// (its discovery answers carry the port the facade reads back); the current
// layer answers 0 and takes the port from the start-up parameters.
TEST(LegacyFacade, PublishingAndThePortOnBothLayers)
{
    ASSERT_TRUE(initcommcode());
    gUseLegacyNetworkComponent = true;
    const uint16_t port = PickPort();
    ASSERT_EQ(SetServerPortNumber(port), 0);
    int32_t read = 0;
    ASSERT_EQ(GetServerPortNumber(&read), 0);
    EXPECT_EQ(read, port);

    nettest::TempFolder certs;
    ASSERT_TRUE(nettest::MakeTestCertificate(certs.fPath));
    const bool initialized = SecurityStub::InitSecurityLibrary();
    SecurityStub::SetSSLFilesFolder(certs.fPath.string());
    SecurityStub::SetSecurityForServerState(true);
    ASSERT_EQ(Publishcomm(VString("Shop")), 0);
    void* search = nullptr;
    ASSERT_EQ(OpenBroadcast(&search, nullptr), 0);
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(DoBroadcast(search), 0);
    std::vector<VRefPtr<VServerInfo>> servers;
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (servers.empty() && Clock::now() < until) {
        bool pending = false;
        (void)idlecomm(&pending);
        CommPB listen;
        (void)ovak::Net_Comp(5, &listen);
        ASSERT_EQ(ReadBroadcast(search, servers), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->GetDatabaseName().ToStdString(), "^Shop");
    const std::string address = servers[0]->GetAddress().ToStdString();
    EXPECT_EQ(address.substr(address.rfind(':') + 1), std::to_string(port)) << address;
    EXPECT_EQ(CloseBroadcast(search), 0);
    SecurityStub::SetSecurityForServerState(false);

    // Withdrawn: nothing listens on the port any more; published again plain.
    ASSERT_EQ(unPublishcomm(), 0);
    EXPECT_FALSE(CanConnect(port));
    ASSERT_EQ(Publishcomm(VString("Shop")), 0);
    EXPECT_TRUE(CanConnect(port));
    ASSERT_EQ(unPublishcomm(), 0);
    SecurityStub::SetSSLFilesFolder("");
    if (initialized)
        SecurityStub::CloseSecurityLibrary();
    deinitcomm();

    // The current layer: publishing is the server's own; the port is the
    // start-up parameters' (none there: the default publication port).
    gUseLegacyNetworkComponent = false;
    EXPECT_EQ(Publishcomm(VString("Shop")), 0);
    EXPECT_EQ(unPublishcomm(), 0);
    EXPECT_EQ(SetServerPortNumber(20001), 0);
    ASSERT_EQ(GetServerPortNumber(&read), 0);
    EXPECT_EQ(read, 19813);
}

// The host's addresses as shown: IPv4 ones under the IPv4-only policy, the
// localized any-address once IPv6 names resolve; the list joined by ", ".
TEST(LegacyFacade, AddressListsForDisplay)
{
    ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(1));
    std::vector<VString> ips{VString("stale")};
    FillIPAddressList(ips);
    std::vector<VString> expected;
    (void)GetInetInterfaceInfo(&expected);
    ASSERT_EQ(ips.size(), expected.size());
    for (size_t i = 0; i < ips.size(); ++i)
        EXPECT_EQ(ips[i].ToStdString(), expected[i].ToStdString());

    VString any;
    Localize8ZString("IPany", any);
    struct Case {
        int32_t fPolicy;
        std::vector<const char*> fList;
        std::string fText;
    };
    const Case cases[] = {
        {1, {}, "IPs: "},
        {1, {"10.0.0.1"}, "IPs: 10.0.0.1"},
        {1, {"10.0.0.1", "::1", "10.0.0.2"}, "IPs: 10.0.0.1, ::1, 10.0.0.2"},
        {3, {"10.0.0.1", "10.0.0.2"}, "IPs: 10.0.0.1, 10.0.0.2"},
        {3, {"10.0.0.1", "fe80::1"}, "IPs: " + any.ToStdString()},
        {2, {"[::1]"}, "IPs: " + any.ToStdString()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(c.fPolicy));
        std::vector<VString> list;
        for (const char* ip : c.fList)
            list.emplace_back(ip);
        VString text("IPs: ");
        GetIPAddressStringFromList(list, text);
        EXPECT_EQ(text.ToStdString(), c.fText) << c.fPolicy << " " << c.fList.size();
    }
    ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(2));
    FillIPAddressList(ips);
    ASSERT_EQ(ips.size(), 1u);
    EXPECT_EQ(ips[0].ToStdString(), any.ToStdString());
    ASSERT_TRUE(VServerNetManager::Get()->SetIpPolicy(1));
}

namespace {

// A TCP connection to 127.0.0.1 on the port, non-blocking reads.
int RawConnect(uint16_t inPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(inPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
}

void RawSend(int inFD, const std::vector<uint8_t>& inBytes)
{
    EXPECT_EQ(::send(inFD, inBytes.data(), inBytes.size(), MSG_NOSIGNAL), ssize_t(inBytes.size()));
}

// Reads inCount bytes while the component idles (kind 1 only when asked).
std::string RawReceive(int inFD, size_t inCount, bool inListen = true, int inMs = 5000)
{
    std::string out;
    Pump(
        [&] {
            if (inListen) {
                CommPB listen;
                (void)Call(listen, 5);
            }
            char buf[4096];
            const ssize_t n = ::recv(inFD, buf, std::min(sizeof buf, inCount - out.size()), MSG_DONTWAIT);
            if (n > 0)
                out.append(buf, size_t(n));
            return out.size() >= inCount;
        },
        inMs);
    return out;
}

// Blocking read of inCount bytes within the time, from a thread of its own.
std::string ReadBlocking(int inFD, size_t inCount, int inMs)
{
    std::string out;
    const auto until = Clock::now() + std::chrono::milliseconds(inMs);
    while (out.size() < inCount && Clock::now() < until) {
        pollfd p{inFD, POLLIN, 0};
        if (::poll(&p, 1, 50) != 1)
            continue;
        char buf[256];
        const ssize_t n = ::recv(inFD, buf, std::min(sizeof buf, inCount - out.size()), 0);
        if (n <= 0)
            break;
        out.append(buf, size_t(n));
    }
    return out;
}

std::vector<uint8_t> ReconnectPacket(const std::string& inSecret)
{
    std::vector<uint8_t> p = Packet(kPacketReconnect, 1, 0);
    std::memcpy(p.data() + 4, kReconnectSize, 4);
    p.insert(p.end(), inSecret.begin(), inSecret.end());
    return p;
}

}   // namespace

// A client whose connection breaks reconnects to the same server and presents
// the secret the server gave in its first header: the request under way ends
// with -10066, the idle reports the reconnection once, and the channel goes on
// over the new socket.
TEST_F(LegacyNet, AClientReconnectsPresentingTheSecretOfItsFirstConnection)
{
    CommPB reco;
    reco.fSelector = FourCharCode("reco");
    reco.fValue = 1;
    ASSERT_EQ(Call(reco, 11), 0);
    RawServer server;
    CommPB open;
    open.fAddress = Address(server.fPort);
    ASSERT_EQ(Call(open, 7), 1);
    ASSERT_TRUE(Pump([&] { return server.fPeer >= 0 || server.AcceptNow(); }));
    const std::string secret = "0123456789abcdef";
    std::vector<uint8_t> header = ConnHeader(72, 2, "Shop");
    std::memcpy(header.data() + 56, secret.data(), 16);
    server.Send(header);
    ASSERT_TRUE(Pump([&] { return open.fResult != 1; }));
    ASSERT_EQ(open.fResult, 0);
    EXPECT_EQ(server.Receive(12).size(), 12u) << "the open packet";
    char buffer[5] = {};
    CommPB r;
    r.fChannel = open.fChannel;
    r.fBuffer = buffer;
    r.fLength = 5;
    ASSERT_EQ(Call(r, 9), 1);

    // The connection breaks; the server takes the new one on another thread
    // while the component waits for its header.
    ::close(server.fPeer);
    server.fPeer = -1;
    std::string presented;
    int second = -1;
    std::thread accepter([&] {
        pollfd p{server.fListen, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1)
            return;
        second = ::accept(server.fListen, nullptr, nullptr);
        std::vector<uint8_t> again = ConnHeader(72, 2, "Shop");
        std::memset(again.data() + 56, 7, 16);   // this connection's own secret
        RawSend(second, again);
        presented = ReadBlocking(second, 28, 10000);
    });
    int reports = 0;
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (r.fResult == 1 && Clock::now() < until) {
        CommPB idle;
        (void)Call(idle, 1);
        reports += idle.fLength == 33;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    accepter.join();
    for (int i = 0; i < 10; ++i) {
        CommPB idle;
        (void)Call(idle, 1);
        reports += idle.fLength == 33;
    }
    EXPECT_EQ(r.fResult, kNCReconnected);
    EXPECT_EQ(reports, 1);
    ASSERT_GE(second, 0);
    server.fPeer = second;
    const std::vector<uint8_t> expected = ReconnectPacket(secret);
    EXPECT_EQ(presented, std::string(expected.begin(), expected.end()));

    // The channel carries on over the new socket, both ways.
    CommPB w;
    w.fChannel = open.fChannel;
    w.fBuffer = const_cast<char*>("hello");
    w.fLength = 5;
    Call(w, 10);
    const std::vector<uint8_t> data = server.Receive(17);
    const std::vector<uint8_t> packet = Packet(kPacketData, 1, 5, "hello");
    EXPECT_EQ(data, packet);
    CommPB r2;
    r2.fChannel = open.fChannel;
    r2.fBuffer = buffer;
    r2.fLength = 5;
    Call(r2, 9);
    server.Send(Packet(kPacketData, 1, 5, "world"));
    ASSERT_TRUE(Pump([&] { return r2.fResult != 1; }));
    EXPECT_EQ(r2.fResult, 0);
    EXPECT_EQ(std::string(buffer, 5), "world");
    CommPB close;
    close.fChannel = open.fChannel;
    Call(close, 8);
    EXPECT_TRUE(Pump([&] { return close.fResult != 1; }));
    CommPB off;
    off.fSelector = FourCharCode("reco");
    off.fValue = 0;
    Call(off, 11);
}

// Without the option, or with a server that gave no secret, a broken
// connection is not made again: the request ends with the failure and no
// second connection comes.
TEST_F(LegacyNet, NoReconnectionWithoutTheOptionOrWithoutASecret)
{
    struct Case {
        const char* fName;
        bool fAllowed;
        bool fSecret;
    };
    for (const Case& c : {Case{"option off", false, true}, Case{"no secret", true, false}}) {
        CommPB reco;
        reco.fSelector = FourCharCode("reco");
        reco.fValue = c.fAllowed ? 1 : 0;
        ASSERT_EQ(Call(reco, 11), 0);
        RawServer server;
        CommPB open;
        open.fAddress = Address(server.fPort);
        ASSERT_EQ(Call(open, 7), 1);
        ASSERT_TRUE(Pump([&] { return server.fPeer >= 0 || server.AcceptNow(); }));
        std::vector<uint8_t> header = ConnHeader(72, 2, "Shop");
        if (c.fSecret)
            std::memset(header.data() + 56, 5, 16);
        server.Send(header);
        ASSERT_TRUE(Pump([&] { return open.fResult != 1; }));
        char buffer[5] = {};
        CommPB r;
        r.fChannel = open.fChannel;
        r.fBuffer = buffer;
        r.fLength = 5;
        ASSERT_EQ(Call(r, 9), 1);
        ::close(server.fPeer);
        server.fPeer = -1;
        ASSERT_TRUE(Pump([&] { return r.fResult != 1; })) << c.fName;
        EXPECT_EQ(r.fResult, kNCNetworkFailure) << c.fName;
        pollfd p{server.fListen, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 300), 0) << c.fName << ": no second connection";
        CommPB close;
        close.fChannel = open.fChannel;
        Call(close, 8);
    }
    CommPB off;
    off.fSelector = FourCharCode("reco");
    off.fValue = 0;
    Call(off, 11);
}

// The serving side gives each connection its own secret and moves a
// connection onto a new socket only for the peer that presents that secret:
// a peer of the same address with another secret, or with half of one, is
// an ordinary new connection or nothing at all.
TEST_F(LegacyNet, AServerMovesAConnectionOnlyForThePeerThatPresentsItsSecret)
{
    unsigned char name[] = "\4Shop";
    CommPB publish;
    publish.fText = name;
    ASSERT_EQ(Call(publish, 3), 0);
    const int first = RawConnect(fPort);
    const std::string header = RawReceive(first, 72);
    ASSERT_EQ(header.size(), 72u);
    const std::string secret = header.substr(56);
    RawSend(first, Packet(kPacketOpen, 1, 0));
    RawSend(first, Packet(kPacketData, 1, 5, "hello"));
    CommPB accept;
    ASSERT_TRUE(Pump([&] {
        accept = CommPB();
        return Call(accept, 5) == 0;
    }));
    void* channel = accept.fChannel;
    void* earlier = accept.fConnection;
    char buffer[5] = {};
    CommPB r;
    r.fChannel = channel;
    r.fBuffer = buffer;
    r.fLength = 5;
    Call(r, 9);
    ASSERT_TRUE(Pump([&] { return r.fResult != 1; }));
    EXPECT_EQ(std::string(buffer, 5), "hello");

    // Another secret: the peer is an ordinary new connection.
    const int impostor = RawConnect(fPort);
    const std::string other = RawReceive(impostor, 72);
    ASSERT_EQ(other.size(), 72u);
    EXPECT_NE(other.substr(56), secret) << "each connection has its own secret";
    std::string wrong = secret;
    wrong[15] = char(wrong[15] ^ 1);
    RawSend(impostor, ReconnectPacket(wrong));
    CommPB popped;
    ASSERT_TRUE(Pump([&] {
        popped = CommPB();
        return Call(popped, 5) == 0;
    }));
    EXPECT_NE(popped.fConnection, earlier);
    CommPB merge;
    merge.fLength = 667;
    merge.fConnection = popped.fConnection;
    EXPECT_EQ(Call(merge, 5), 0);
    CommPB dropImpostor;
    dropImpostor.fChannel = popped.fChannel;
    Call(dropImpostor, 8);
    // Half a secret: no channel comes of it.
    const int half = RawConnect(fPort);
    ASSERT_EQ(RawReceive(half, 72).size(), 72u);
    std::vector<uint8_t> cut = ReconnectPacket(secret);
    cut.resize(cut.size() - 8);
    RawSend(half, cut);
    EXPECT_FALSE(Pump(
        [&] {
            CommPB none;
            return Call(none, 5) == 0;
        },
        300));

    // The secret of the first connection: it takes the new socket.
    const int again = RawConnect(fPort);
    ASSERT_EQ(RawReceive(again, 72).size(), 72u);
    RawSend(again, ReconnectPacket(secret));
    CommPB marked;
    ASSERT_TRUE(Pump([&] {
        marked = CommPB();
        return Call(marked, 5) == 0;
    }));
    CommPB replace;
    replace.fLength = 667;
    replace.fConnection = marked.fConnection;
    EXPECT_EQ(Call(replace, 5), 1);
    EXPECT_EQ(replace.fConnection, earlier);
    CommPB dropMarked;
    dropMarked.fChannel = marked.fChannel;
    Call(dropMarked, 8);

    // The earlier channel goes on over the new socket; the old one is closed.
    RawSend(again, Packet(kPacketData, 1, 5, "again"));
    CommPB r2;
    r2.fChannel = channel;
    r2.fBuffer = buffer;
    r2.fLength = 5;
    Call(r2, 9);
    ASSERT_TRUE(Pump([&] { return r2.fResult != 1; }));
    EXPECT_EQ(r2.fResult, 0);
    EXPECT_EQ(std::string(buffer, 5), "again");
    CommPB w;
    w.fChannel = channel;
    w.fBuffer = const_cast<char*>("reply");
    w.fLength = 5;
    Call(w, 10);
    const std::string reply = RawReceive(again, 17);
    const std::vector<uint8_t> expected = Packet(kPacketData, 1, 5, "reply");
    EXPECT_EQ(reply, std::string(expected.begin(), expected.end()));
    EXPECT_TRUE(Pump([&] {
        char b;
        return ::recv(first, &b, 1, MSG_DONTWAIT) == 0;
    })) << "the first socket is closed";
    CommPB close;
    close.fChannel = channel;
    Call(close, 8);
    Pump([&] { return close.fResult != 1; }, 500);
    for (int fd : {first, impostor, half, again})
        ::close(fd);
}

namespace {

// Idles the alternate connections until the predicate holds or the time is up.
template <typename Pred>
bool PumpAlt(Pred inDone, int inMs = 5000)
{
    const auto until = Clock::now() + std::chrono::milliseconds(inMs);
    while (Clock::now() < until) {
        CommPB idle;
        Call(idle, 14);
        if (inDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return inDone();
}

int32_t OnAlt(void* inChannel, int32_t inKind, CommPB& ioBlock)
{
    ioBlock.fChannel = inChannel;
    return Call(ioBlock, inKind);
}

}   // namespace

TEST_F(LegacyNet, AlternateConnectionsCarryLinesCountsAndWhatCameBothWays)
{
    // The alternate service on a port of its own.
    const uint16_t altPort = PickPort();
    CommPB option;
    option.fSelector = FourCharCode("altp");
    option.fValue = altPort;
    ASSERT_EQ(Call(option, 11), 0);
    CommPB publish;
    ASSERT_EQ(Call(publish, 18), 0);
    CommPB again;
    EXPECT_EQ(Call(again, 18), 0);   // published once

    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(altPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const std::string request = "GET / HTTP/1.0\r\nHost: x\r\n\r\nbody";
    ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));

    CommPB accept;
    ASSERT_TRUE(Pump([&] {
        accept = CommPB();
        return Call(accept, 13) == 0 && accept.fChannel != nullptr;
    }));
    void* conn = accept.fChannel;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(accept.fAddress), uintptr_t(INADDR_LOOPBACK));
    CommPB secured;
    EXPECT_EQ(OnAlt(conn, 21, secured), 0);
    EXPECT_EQ(secured.fValue, 0);

    // A line, an exact count, then what came.
    std::vector<char> buffer(kSockReceiveBufferSize);
    CommPB line;
    line.fBuffer = buffer.data();
    line.fLength = 0;
    EXPECT_EQ(OnAlt(conn, 16, line), 1);
    ASSERT_TRUE(PumpAlt([&] { return line.fResult <= 0; }));
    ASSERT_EQ(line.fResult, 0);
    EXPECT_EQ(std::string(buffer.data(), size_t(line.fLength)), "GET / HTTP/1.0\r\n");
    CommPB exact;
    exact.fBuffer = buffer.data();
    exact.fLength = 9;
    exact.fValue = FourCharCode("sync");   // already there: done at once
    EXPECT_EQ(OnAlt(conn, 16, exact), 0);
    EXPECT_EQ(std::string(buffer.data(), 9), "Host: x\r\n");
    CommPB rest;
    rest.fBuffer = buffer.data();
    rest.fLength = -1;
    EXPECT_EQ(OnAlt(conn, 16, rest), 1);
    CommPB busy;
    busy.fBuffer = buffer.data();
    EXPECT_EQ(OnAlt(conn, 16, busy), kNCReadRefused);
    ASSERT_TRUE(PumpAlt([&] { return rest.fResult <= 0; }));
    EXPECT_EQ(std::string(buffer.data(), size_t(rest.fLength)), "\r\nbody");

    // A write reaches the peer; closing ends the connection.
    const std::string answer = "HTTP/1.0 200 OK\r\n\r\n";
    CommPB write;
    write.fBuffer = const_cast<char*>(answer.data());
    write.fLength = int32_t(answer.size());
    EXPECT_EQ(OnAlt(conn, 17, write), 1);
    ASSERT_TRUE(PumpAlt([&] { return write.fResult <= 0; }));
    EXPECT_EQ(write.fResult, 0);
    char got[64] = {};
    EXPECT_EQ(::recv(client, got, sizeof got, 0), ssize_t(answer.size()));
    CommPB known;
    EXPECT_EQ(OnAlt(conn, 35, known), 0);
    CommPB close;
    EXPECT_EQ(OnAlt(conn, 15, close), 0);
    EXPECT_EQ(OnAlt(conn, 35, known), kNCNetworkFailure);
    EXPECT_EQ(::recv(client, got, sizeof got, 0), 0);
    ::close(client);
    CommPB unpublish;
    EXPECT_EQ(Call(unpublish, 19), 0);
}

TEST_F(LegacyNet, AnAlternateOpenConnectsAndASilentPeerTimesItOut)
{
    RawServer server;
    CommPB open;
    open.fAddress = Address(server.fPort);
    const int32_t opened = Call(open, 30);
    ASSERT_GE(opened, 0);
    void* conn = open.fChannel;
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(PumpAlt([&] { return open.fResult <= 0 && (server.fPeer >= 0 || server.AcceptNow()); }));
    EXPECT_EQ(open.fResult, 0);

    const std::string text = "ping";
    CommPB write;
    write.fBuffer = const_cast<char*>(text.data());
    write.fLength = int32_t(text.size());
    (void)OnAlt(conn, 17, write);
    ASSERT_TRUE(PumpAlt([&] { return write.fResult <= 0; }));
    EXPECT_EQ(server.Receive(4), std::vector<uint8_t>(text.begin(), text.end()));

    // Nothing comes within the time-out: the read fails and the connection goes.
    CommPB timeOut;
    timeOut.fSelector = FourCharCode("altT");
    timeOut.fValue = 1;
    EXPECT_EQ(OnAlt(conn, 11, timeOut), 0);
    char buffer[16];
    CommPB read;
    read.fBuffer = buffer;
    read.fLength = 4;
    EXPECT_EQ(OnAlt(conn, 16, read), 1);
    EXPECT_TRUE(PumpAlt([&] { return read.fResult <= 0; }, 5000));
    EXPECT_EQ(read.fResult, kNCNetworkFailure);
    CommPB known;
    EXPECT_EQ(OnAlt(conn, 35, known), kNCNetworkFailure);
}
