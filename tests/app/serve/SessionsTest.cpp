// The sessions of the product's executable serving a packed copy of the
// sample ("--serve") on 127.0.0.1, met by product clients ("--connect
// --headless") and by raw sockets of the test: a stranger who read a
// client's UUID off the wire and presents it on a connection of its own is
// refused while the client keeps working and keeps its lock; idle sessions
// past the login beyond the limits of the settings leave room for an
// honest client; a silent session and a request header left unfinished are
// dropped at the connection time-out; a client stopped (SIGSTOP) right
// after it connected gives its lock back within that time-out.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/detail/V8ZNetworkManager.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "platform/core/VError.h"
#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "tests/clientserver/support/ClientConnections.h"
#include "tests/support/TestDaemon.h"
#include "tests/support/TestPorts.h"
#include "tests/support/WaitUntil.h"

// A namespace of its own: the folder's tests are built as one unit.
namespace servedsessions {

using namespace ovak;
namespace fs = std::filesystem;

namespace {

constexpr int kStopMs = 10000;

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::string NewUUIDText()
{
    VUUID uuid;
    uuid.Regenerate();
    VString text;
    uuid.GetString(text);
    return text.ToStdString();
}

// A socket of the test speaking the server's frames by hand, from a
// loopback address of its choice (the server counts sessions by address).
class RawPeer {
public:
    RawPeer() = default;
    ~RawPeer() { Close(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool Open(const char* inSource, int inPort)
    {
        fFD = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fFD < 0)
            return false;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, inSource, &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(inPort));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        return ::bind(fFD, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
               ::connect(fFD, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    // The greeting read, then the UUID exchange naming the client.
    bool Greet(const std::string& inClientUUID)
    {
        uint8_t greeting[kServerGreetingSize];
        if (!Read(greeting, sizeof greeting, 10000))
            return false;
        std::vector<uint8_t> packet(kClientFirstPacketSize, 0);
        for (uint32_t v : {uint32_t(kClientUUIDTag), uint32_t(inClientUUID.size())})
            for (int shift = 24; shift >= 0; shift -= 8)
                packet.push_back(uint8_t(v >> shift));
        packet.insert(packet.end(), inClientUUID.begin(), inClientUUID.end());
        const std::string connection = NewUUIDText();
        packet.insert(packet.end(), connection.begin(), connection.end());
        return WriteAll(packet.data(), packet.size());
    }
    bool Send(int16_t inKind, const std::vector<uint8_t>& inBody)
    {
        std::vector<uint8_t> frame(kRequestHeaderSize);
        const uint32_t length = uint32_t(inBody.size());
        std::memcpy(frame.data(), &inKind, 2);
        std::memcpy(frame.data() + 2, &length, 4);
        frame.insert(frame.end(), inBody.begin(), inBody.end());
        return WriteAll(frame.data(), frame.size());
    }
    // The reply's status (message boxes in front of it passed over); false
    // when none came.
    bool Reply(int16_t& outStatus, int inTimeoutMs = 10000)
    {
        for (;;) {
            uint8_t header[kRequestHeaderSize];
            if (!Read(header, sizeof header, inTimeoutMs))
                return false;
            uint32_t length = 0;
            std::memcpy(&outStatus, header, 2);
            std::memcpy(&length, header + 2, 4);
            std::vector<uint8_t> body(length);
            if (length > 0 && !Read(body.data(), length, inTimeoutMs))
                return false;
            if (outStatus != kReplyStatus_MessageBox)
                return true;
        }
    }
    // The handshake of a client of this version (a database without
    // passwords: the login); its reply status, or 1 when none came.
    int16_t Handshake()
    {
        VValueBag bag;
        (void)bag.SetLong(StPackedDictionaryKey(ClientInfoBagKeys::client_version), int32_t(progvers));
        VPtrStream stream;
        (void)stream.OpenWriting();
        (void)bag.WriteToStream(&stream);
        (void)stream.CloseWriting();
        const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
        int16_t status = 1;
        if (!Send(kRequest_Handshake, std::vector<uint8_t>(bytes, bytes + stream.GetDataSize())) || !Reply(status))
            return 1;
        return status;
    }
    bool WriteAll(const void* inData, size_t inLength)
    {
        const auto* p = static_cast<const uint8_t*>(inData);
        while (inLength > 0) {
            const ssize_t n = ::send(fFD, p, inLength, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            p += n;
            inLength -= size_t(n);
        }
        return true;
    }
    bool Read(void* outData, size_t inLength, int inTimeoutMs)
    {
        auto* p = static_cast<uint8_t*>(outData);
        while (inLength > 0) {
            pollfd w{fFD, POLLIN, 0};
            if (::poll(&w, 1, inTimeoutMs) <= 0)
                return false;
            const ssize_t n = ::recv(fFD, p, inLength, 0);
            if (n <= 0)
                return false;
            p += n;
            inLength -= size_t(n);
        }
        return true;
    }
    // Whether the server closed the connection within the time.
    bool ClosedWithin(int inTimeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd w{fFD, POLLIN, 0};
            if (::poll(&w, 1, int(std::max<int64_t>(left.count(), 0))) <= 0)
                return false;
            char chunk[4096];
            if (::recv(fFD, chunk, sizeof chunk, 0) <= 0)
                return true;
        }
    }
    void Close()
    {
        if (fFD >= 0)
            ::close(fFD);
        fFD = -1;
    }

private:
    int fFD = -1;
};

// A TCP relay between product clients and the server: what a stranger on
// the way sees. It keeps the first bytes each client sent.
class Relay {
public:
    explicit Relay(int inServerPort) : fServerPort(inServerPort)
    {
        fListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        socklen_t size = sizeof a;
        if (::bind(fListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fListen, 16) != 0 ||
            ::getsockname(fListen, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        fPort = ntohs(a.sin_port);
        fAccept = std::thread([this] { _Accept(); });
    }
    ~Relay()
    {
        fStop = true;
        if (fAccept.joinable())
            fAccept.join();
        {
            std::lock_guard<std::mutex> lock(fLock);
            for (int fd : fSockets)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : fPumps)
            t.join();
        for (int fd : fSockets)
            ::close(fd);
        ::close(fListen);
    }
    int GetPort() const { return fPort; }
    // The client UUID the first connection of the current layer presented
    // in clear (empty while none came; the client tries the legacy
    // component's layer first).
    std::string FirstClientUUID()
    {
        std::lock_guard<std::mutex> lock(fLock);
        for (const std::string& s : fSeen) {
            const size_t tag = s.find("CUID");
            if (tag != kClientFirstPacketSize || s.size() < tag + 8)
                continue;
            const size_t at = tag + 4;
            const uint32_t length = (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
                                    (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
            if (s.size() >= at + 4 + length)
                return s.substr(at + 4, length);
        }
        return std::string();
    }

private:
    void _Accept()
    {
        while (!fStop) {
            pollfd w{fListen, POLLIN, 0};
            if (::poll(&w, 1, 50) <= 0)
                continue;
            const int client = ::accept4(fListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(uint16_t(fServerPort));
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            if (::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            std::lock_guard<std::mutex> lock(fLock);
            const size_t index = fSeen.size();
            fSeen.emplace_back();
            fSockets.push_back(client);
            fSockets.push_back(server);
            fPumps.emplace_back([this, client, server, index] { _Pump(client, server, index); });
            fPumps.emplace_back([this, client, server] { _Pump(server, client, SIZE_MAX); });
        }
    }
    void _Pump(int inFrom, int inTo, size_t inSeen)
    {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(inFrom, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            if (inSeen != SIZE_MAX) {
                std::lock_guard<std::mutex> lock(fLock);
                if (fSeen[inSeen].size() < 256)
                    fSeen[inSeen].append(chunk, size_t(n));
            }
            if (::send(inTo, chunk, size_t(n), MSG_NOSIGNAL) != n)
                break;
        }
        ::shutdown(inFrom, SHUT_RDWR);
        ::shutdown(inTo, SHUT_RDWR);
    }

    int fServerPort;
    int fListen = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fAccept;
    std::mutex fLock;
    std::vector<std::string> fSeen;
    std::vector<int> fSockets;
    std::vector<std::thread> fPumps;
};

// The next line of a product client that starts with the prefix (empty when
// none came in time).
std::string NextLineStarting(testdaemon::Daemon& inClient, const std::string& inPrefix, int inTimeoutMs = 30000)
{
    for (std::string line = inClient.ReadLine(inTimeoutMs); !line.empty(); line = inClient.ReadLine(inTimeoutMs))
        if (line.rfind(inPrefix, 0) == 0)
            return line;
    return std::string();
}

// A client of the served sample that holds the first customer read-write
// and then works on: a line "alive <n> <customers>" about five times a
// second.
const char* const kHoldAndWork = "Set read write([Customer])\nSelect all records([Customer])\n"
                                 "Go to first record([Customer])\n"
                                 "LOG EVENT(6;\"holding \"+[Customer]Name+Character of code(10))\n"
                                 "For ($i;1;100000)\nDelay process(Current process number;12)\n"
                                 "LOG EVENT(6;\"alive \"+Value to text($i)+\" \"+Value to text(Records in "
                                 "table([Customer]))+Character of code(10))\nEnd for\n";

class ServedSessions : public ::testing::Test {
protected:
    void SetUp() override
    {
        VErrorContext::Current().Clear();
        gUseLegacyNetworkComponent = false;
        fRoot = fs::temp_directory_path() / ("sessions_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot);
        fs::copy(OVAK_SAMPLE_SOURCE, fRoot / "Shop", fs::copy_options::recursive);
        Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onServerStartup.8zm",
              "Create new record([Customer])\n[Customer]Name:=\"Ann\"\nSave current record([Customer])\n");
        Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm",
              "LOG EVENT(6;\"client: \"+Value to text(Records in table([Customer]))+Character of code(10))\n");
        fPort = testsupport::ReservePort();
        ASSERT_GT(fPort, 0);
    }
    void TearDown() override
    {
        for (void* c : fConnections)
            (void)closecomm(c);
        fConnections.clear();
        fServer.reset();
        SetHostDatabase(nullptr);
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    // Packs the project with the client/server settings given (attributes
    // of <client_server>) and serves it on a new data file.
    bool Serve(const std::string& inClientServer)
    {
        Write(fRoot / "Shop/Project/Sources/settings.8ZSettings",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n<general startup_environnement=\"1\"/>\n"
              "<kestrune><server><network><options publication_port=\"" +
                  std::to_string(fPort) + "\"/><client_server " + inClientServer +
                  "/></network></server></kestrune>\n</preferences>\n");
        fs::remove(fRoot / "Shop.8ZZ");
        testdaemon::Daemon pack({OVAK_8ZPACK_EXE, (fRoot / "Shop").string(), (fRoot / "Shop.8ZZ").string()});
        if (pack.WaitForExit(15000) != 0)
            return false;
        fServer = std::make_unique<testdaemon::Daemon>(
            std::vector<std::string>{OVAK_8Z_EXE, "--serve", (fRoot / "Shop.8ZZ").string(), "--data",
                                     (fRoot / "Data/Shop.8ZD").string(), "--create-data"});
        for (std::string line = fServer->ReadLine(30000); !line.empty(); line = fServer->ReadLine(30000))
            if (line.rfind("Serving ", 0) == 0)
                return true;
        return false;
    }
    std::string Address(int inPort = 0) const { return "127.0.0.1:" + std::to_string(inPort ? inPort : fPort); }
    // A client of this process with its own copy of the served base, which
    // asks the server for the first customer with a lock.
    struct LockProbe {
        VRefPtr<V8ZDatabase_application> fClient;
        std::unique_ptr<V8ZNetworkManager> fToServer;
        VRefPtr<CDB8ZBase> fBase;
        VRefPtr<CDB8ZTable> fCustomers;
        VRefPtr<CDB8ZBaseContext> fContext;
        // The holder's next line that starts with the prefix (empty when
        // none came in time). The probe asks the server's time meanwhile:
        // a holder that is slow to start (a loaded machine, a sanitized
        // build) must not leave the probe silent for the server's
        // connection time-out, which would drop the probe, not the holder.
        std::string NextLineOf(testdaemon::Daemon& inHolder, const std::string& inPrefix, int inTimeoutMs = 30000)
        {
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs) * testsupport::kDeadlineScale;
            while (!inHolder.AtEnd() && std::chrono::steady_clock::now() < deadline) {
                const std::string line = inHolder.ReadLine(100);
                if (!line.empty() && line.rfind(inPrefix, 0) == 0)
                    return line;
                if (line.empty() && cstest::AskServerTime(fClient.Get()) != VE_OK)
                    return std::string();
            }
            return std::string();
        }
        // Whether the first customer came read-write (then let go again).
        bool Gets()
        {
            VError err = VE_OK;
            VRefPtr<CDB8ZRecord> r = AdoptRef(fCustomers->LoadRecord(1, DB8Z_Lock, fContext.Get(), err));
            const bool mine = r && !r->IsReadOnly();
            r = nullptr;
            VErrorContext::Current().Clear();
            return mine;
        }
        void Close()
        {
            fContext = nullptr;
            fCustomers = nullptr;
            if (fBase)
                fBase->Close();
            fBase = nullptr;
        }
    };
    void OpenProbe(LockProbe& out)
    {
        ASSERT_EQ(cstest::ConnectClient(out.fClient, Address(), fConnections), 0);
        out.fToServer = std::make_unique<V8ZNetworkManager>(out.fClient.Get(), true);
        VError err = VE_OK;
        fs::create_directories(fRoot / "Probe");
        out.fBase = AdoptRef(
            CDB8ZManager::Get()->OpenRemoteBase(out.fToServer.get(), VUUID(), VString((fRoot / "Probe").c_str()), err));
        ASSERT_TRUE(out.fBase);
        out.fCustomers = AdoptRef(out.fBase->RetainTable(1));
        out.fContext = AdoptRef(out.fBase->NewContext());
    }

    fs::path fRoot;
    int fPort = 0;
    std::unique_ptr<testdaemon::Daemon> fServer;
    std::vector<void*> fConnections;
};

}   // namespace

// A product client connects through a relay, which reads its UUID off the
// wire as anyone on the way could. Connections of the test that present
// that UUID are refused whatever they ask (the service connection, a
// process login, a handshake, a proof made up); the real client goes on
// working and keeps its lock, and a new client still finds the record
// locked.
TEST_F(ServedSessions, AStrangerPresentingAClientsUUIDIsRefusedAndTheClientKeepsItsLock)
{
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm", kHoldAndWork);
    ASSERT_TRUE(Serve(""));
    Relay relay(fPort);
    ASSERT_GT(relay.GetPort(), 0);
    testdaemon::Daemon holder({OVAK_8Z_EXE, "--headless", "--connect", Address(relay.GetPort())});
    ASSERT_EQ(NextLineStarting(holder, "holding "), "holding Ann");
    ASSERT_NE(NextLineStarting(holder, "alive "), "");
    const std::string uuid = relay.FirstClientUUID();
    ASSERT_EQ(uuid.size(), 32u);

    const struct {
        const char* fName;
        int16_t fKind;
        std::vector<uint8_t> fBody;
    } kAttempts[] = {
        {"the service connection", kRequest_ServiceConnection, {}},
        {"a made-up proof", kRequest_ProveClient, std::vector<uint8_t>(32, 0x5A)},
        {"a proof of the wrong size", kRequest_ProveClient, std::vector<uint8_t>(8, 1)},
        {"the server time", kRequest_ServerTime, {}},
    };
    for (const auto& a : kAttempts) {
        SCOPED_TRACE(a.fName);
        RawPeer stranger;
        ASSERT_TRUE(stranger.Open("127.0.0.1", fPort));
        ASSERT_TRUE(stranger.Greet(uuid));
        ASSERT_TRUE(stranger.Send(a.fKind, a.fBody));
        int16_t status = 0;
        const bool answered = stranger.Reply(status);
        EXPECT_TRUE(!answered || status != kReplyStatus_OK) << "status " << status;
        EXPECT_TRUE(stranger.ClosedWithin(10000));
    }
    {
        SCOPED_TRACE("a handshake");
        RawPeer stranger;
        ASSERT_TRUE(stranger.Open("127.0.0.1", fPort));
        ASSERT_TRUE(stranger.Greet(uuid));
        EXPECT_NE(stranger.Handshake(), kReplyStatus_OK);
    }
    // The real client works on: more lines, still connected.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(NextLineStarting(holder, "alive ", 10000), "") << i;
    // And holds its record: another client finds it locked.
    LockProbe probe;
    ASSERT_NO_FATAL_FAILURE(OpenProbe(probe));
    EXPECT_FALSE(probe.Gets());
    ASSERT_NE(NextLineStarting(holder, "alive ", 10000), "");
    EXPECT_FALSE(probe.Gets());
    probe.Close();
    ::kill(holder.GetPID(), SIGKILL);
    (void)holder.WaitForExit(kStopMs);
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kStopMs), 0);
}

// The limits of the settings set low: three sessions past the login from
// an address and six in all. Idle logged-in sessions from two other
// loopback addresses (the handshake is the login on a database without
// passwords) get no more than their address's share, and once the server
// is full an honest client from a third address still logs in within a
// second (the address holding the most gives its oldest client up), and
// then a product client.
TEST_F(ServedSessions, IdleSessionsBeyondTheLimitsLeaveRoomForAnHonestClient)
{
    ASSERT_TRUE(Serve("max_sessions_per_address=\"3\" max_sessions=\"6\""));
    std::vector<std::unique_ptr<RawPeer>> held;
    for (const char* source : {"127.0.0.2", "127.0.0.3"}) {
        int admitted = 0;
        for (int i = 0; i < 8; ++i) {
            auto peer = std::make_unique<RawPeer>();
            ASSERT_TRUE(peer->Open(source, fPort));
            ASSERT_TRUE(peer->Greet(NewUUIDText()));
            if (peer->Handshake() == kReplyStatus_OK) {
                ++admitted;
                held.push_back(std::move(peer));
            }
        }
        EXPECT_EQ(admitted, 3) << source;
    }
    ASSERT_EQ(held.size(), 6u);

    // Their sessions stay open while they are within the time-out.
    for (auto& peer : held)
        EXPECT_FALSE(peer->ClosedWithin(0));
    VRefPtr<V8ZDatabase_application> honest;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(cstest::ConnectClient(honest, Address(), fConnections), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_EQ(cstest::AskServerTime(honest.Get()), VE_OK);
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();

    // A product client (its main and its service connection) gets in too,
    // and runs.
    testdaemon::Daemon client({OVAK_8Z_EXE, "--headless", "--connect", Address()});
    EXPECT_EQ(NextLineStarting(client, "client: "), "client: 1");
    EXPECT_EQ(client.WaitForExit(30000), 0);
    held.clear();
    EXPECT_EQ(fServer->Terminate(kStopMs), 0);
}

// With a connection time-out of two seconds: a logged-in session that
// sends nothing is dropped, and so is one that sends half a request header
// and stops; one that asks now and then keeps its session.
TEST_F(ServedSessions, ASilentSessionAndAHalfHeaderAreDroppedAtTheTimeOut)
{
    ASSERT_TRUE(Serve("connections_timeout_seconds=\"2\""));
    RawPeer silent, half, asking;
    for (RawPeer* peer : {&silent, &half, &asking}) {
        ASSERT_TRUE(peer->Open("127.0.0.1", fPort));
        ASSERT_TRUE(peer->Greet(NewUUIDText()));
        ASSERT_EQ(peer->Handshake(), kReplyStatus_OK);
    }
    const uint8_t partial[3] = {uint8_t(kRequest_ServerTime), 0, 0};
    ASSERT_TRUE(half.WriteAll(partial, sizeof partial));
    const auto start = std::chrono::steady_clock::now();
    bool silentClosed = false, halfClosed = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
        ASSERT_TRUE(asking.Send(kRequest_ServerTime, {}));
        int16_t status = 1;
        ASSERT_TRUE(asking.Reply(status));
        ASSERT_EQ(status, kReplyStatus_OK);
        silentClosed = silentClosed || silent.ClosedWithin(0);
        halfClosed = halfClosed || half.ClosedWithin(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    EXPECT_TRUE(silentClosed);
    EXPECT_TRUE(halfClosed);
    for (RawPeer* peer : {&silent, &half, &asking})
        peer->Close();
    EXPECT_EQ(fServer->Terminate(kStopMs), 0);
}

// A product client takes the first customer and is stopped (SIGSTOP): at
// once, before it may even have opened its service connection, and a few
// seconds later, once its keep-alives run. With a connection time-out of
// three seconds the server drops it and another client gets the record
// read-write within a few seconds, whenever it stopped.
TEST_F(ServedSessions, AClientStoppedRightAfterItConnectedLosesItsLockWithinTheTimeOut)
{
    Write(fRoot / "Shop/Project/Sources/DatabaseMethods/onStartup.8zm", kHoldAndWork);
    ASSERT_TRUE(Serve("connections_timeout_seconds=\"3\""));
    LockProbe probe;
    ASSERT_NO_FATAL_FAILURE(OpenProbe(probe));
    for (const int aliveLines : {0, 20}) {
        SCOPED_TRACE(aliveLines);
        testdaemon::Daemon holder({OVAK_8Z_EXE, "--headless", "--connect", Address()});
        ASSERT_EQ(probe.NextLineOf(holder, "holding "), "holding Ann");
        EXPECT_FALSE(probe.Gets());
        // The probe asks meanwhile: a client silent for the time-out goes.
        for (int i = 0; i < aliveLines; ++i) {
            ASSERT_NE(probe.NextLineOf(holder, "alive ", 10000), "") << i;
            ASSERT_EQ(cstest::AskServerTime(probe.fClient.Get()), VE_OK);
        }
        ::kill(holder.GetPID(), SIGSTOP);
        const auto stopped = std::chrono::steady_clock::now();
        bool mine = false;
        // The probe asks every 100 ms: it is heard from, and stays.
        while (!mine && std::chrono::steady_clock::now() - stopped < std::chrono::seconds(30)) {
            mine = probe.Gets();
            if (!mine)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped);
        EXPECT_TRUE(mine) << waited.count() << " ms";
        // The time-out after the last thing the client sent, and a margin.
        EXPECT_LE(waited.count(), 3000 + 3000);
        ::kill(holder.GetPID(), SIGKILL);
        ::kill(holder.GetPID(), SIGCONT);
        (void)holder.WaitForExit(kStopMs);
    }
    probe.Close();
    for (void* c : fConnections)
        (void)closecomm(c);
    fConnections.clear();
    EXPECT_EQ(fServer->Terminate(kStopMs), 0);
}

}   // namespace servedsessions
