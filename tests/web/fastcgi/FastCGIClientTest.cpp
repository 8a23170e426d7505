// The FastCGI client: the bytes of a request, and its answers read from a
// responder thread on a Unix socket that scripts its records, faults
// included (wrong version, unknown type, records cut short, an answer
// that never ends or grows past the cap, records of another request).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/VError.h"
#include "web/detail/VFastCGI.h"

using namespace ovak;

namespace {

// The header's length field counts the content alone, not the padding, and has 16 bits, so
// inContent can hold at most 65535 bytes. inVersion and inType are written unchecked, which lets a
// test make records the client must refuse.
std::string Record(uint8_t inType, uint16_t inID, const std::string& inContent, uint8_t inPadding = 0,
                   uint8_t inVersion = 1)
{
    // Built from a list of chars because a literal would end at its first zero byte. The 16-bit
    // fields go high byte first: a content of 60000 bytes (0xEA60) gives EA, then 60.
    std::string r = {char(inVersion),
                     char(inType),
                     char(inID >> 8),
                     char(inID & 0xFF),
                     char(inContent.size() >> 8),
                     char(inContent.size() & 0xFF),
                     char(inPadding),
                     0};
    return r + inContent + std::string(inPadding, 'P');
}

// The content is eight bytes: the application status, high byte first, then a zero protocol status
// and three unused bytes. A status of 5 gives 0 0 0 5 0 0 0 0.
std::string End(uint16_t inID, uint32_t inStatus = 0)
{
    return Record(
        3, inID,
        std::string{char(inStatus >> 24), char(inStatus >> 16), char(inStatus >> 8), char(inStatus), 0, 0, 0, 0});
}

// A responder on a Unix socket: answers each request (read up to its empty
// FCGI_STDIN record) with the bytes a function makes of the request's id.
class Responder {
public:
    // The socket already listens when the constructor returns, so a client may connect at once,
    // even before the thread reaches accept.
    explicit Responder(std::function<std::string(uint16_t)> inAnswer, bool inCloseAfter = false)
        : fAnswer(std::move(inAnswer)), fCloseAfter(inCloseAfter)
    {
        // The process id separates test processes that run at the same time, the counter the
        // responders of one process. The names stay short because sun_path holds only about a
        // hundred bytes.
        fFolder = std::filesystem::temp_directory_path() /
                  ("fcgi-test-" + std::to_string(::getpid()) + "-" + std::to_string(sCount++));
        std::filesystem::create_directories(fFolder);
        fPath = (fFolder / "s").string();
        fListen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, fPath.c_str(), sizeof address.sun_path - 1);
        ::bind(fListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fListen, 4);
        // Started last, since Serve uses the listening socket and the answer function from its
        // first step.
        fThread = std::thread([this] { Serve(); });
    }
    // The shutdown makes a blocked accept fail, which ends Serve. A connection that is still open
    // holds Serve in recv and the join waits for it, so the tests declare the client after the
    // responder: it is then destroyed first.
    ~Responder()
    {
        ::shutdown(fListen, SHUT_RDWR);
        ::close(fListen);
        fThread.join();
        std::filesystem::remove_all(fFolder);
    }
    const std::string& Path() const { return fPath; }
    // Both counters are atomic because the responder's thread writes them while the test reads
    // them. This one counts raw bytes, headers and padding included.
    std::atomic<size_t> fBytesReceived{0};
    std::atomic<int> fConnections{0};

private:
    // Serves one connection at a time, with as many requests on it as the client sends; a second
    // client waits in the queue until the first has closed.
    void Serve()
    {
        for (;;) {
            const int fd = ::accept(fListen, nullptr, nullptr);
            if (fd < 0)
                return;
            ++fConnections;
            std::string in;
            bool open = true;
            while (open) {
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                // Zero means the client closed its end, a negative value an error; either way the
                // next connection is accepted.
                if (n <= 0)
                    break;
                fBytesReceived += size_t(n);
                // One recv may bring a part of a record or several records, so the bytes gather
                // here until a record is whole.
                in.append(buffer, size_t(n));
                // Whole records: answer at each empty FCGI_STDIN.
                size_t at = 0;
                // The offset moves only past records that have fully arrived, so it never exceeds
                // the size and the unsigned subtraction cannot wrap.
                while (in.size() - at >= 8) {
                    const auto* h = reinterpret_cast<const unsigned char*>(in.data() + at);
                    const size_t length = size_t(h[4]) << 8 | h[5];
                    // A record announcing 8 bytes of content and no padding needs 16; with 12
                    // received the loop stops and keeps them for the next recv.
                    if (in.size() - at < 8 + length + h[6])
                        break;
                    // Type 5 with content is body data and is skipped like the other records; only
                    // the empty one ends the request. Bytes 2 and 3 hold the id, so 00 07 calls
                    // the answer function with 7.
                    if (h[1] == 5 && length == 0) {
                        const std::string answer = fAnswer(uint16_t(h[2] << 8 | h[3]));
                        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                        // Closing right after the answer shows the client an end of stream, in the
                        // middle of a record when the answer was cut.
                        if (fCloseAfter)
                            open = false;
                    }
                    at += 8 + length + h[6];
                }
                // Drops the records handled and moves an incomplete tail to the front, where the
                // next walk starts again at offset 0.
                in.erase(0, at);
            }
            ::close(fd);
        }
    }
    static inline int sCount = 0;
    std::function<std::string(uint16_t)> fAnswer;
    bool fCloseAfter;
    std::filesystem::path fFolder;
    std::string fPath;
    int fListen = -1;
    std::thread fThread;
};

// The codes pushed by a failed request, in order.
std::vector<VError> PushedCodes()
{
    std::vector<VError> codes;
    // Errors are numbered from 1, the oldest first, so front() of the result is the cause and
    // back() the last error pushed on top of it.
    VErrorContext& stack = VErrorContext::Current();
    for (size_t i = 1; i <= stack.GetCount(); ++i)
        codes.push_back(stack.GetNth(i)->GetError());
    // Without this the codes of one request would still stand in front of those of the next.
    VErrorContext::Current().Clear();
    return codes;
}

TEST(FastCGIClient, BuildsTheRequestBytesOfTheProtocol)
{
    VFastCGI client;
    client.BeginRequest(7, 1);
    std::string bytes;
    ASSERT_EQ(client.BuildRequest(bytes), VE_OK);
    // BEGIN_REQUEST: role 1, keep the connection.
    EXPECT_EQ(bytes.substr(0, 16), std::string("\x01\x01\x00\x07\x00\x08\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00", 16));
    // One PARAMS record with the 15 defaults in name order, then the empty
    // PARAMS and STDIN records.
    ASSERT_GE(bytes.size(), 40u);
    // The first record takes 16 bytes, 8 of header and 8 of content, so the second starts at 16
    // with its type at 17, its length at 20 and 21 and its content at 24.
    EXPECT_EQ(bytes[17], '\x04');
    // The casts matter where char is signed: a length byte of 0x80 or more would otherwise extend
    // its sign into the whole value.
    const size_t length = size_t(uint8_t(bytes[20])) << 8 | uint8_t(bytes[21]);
    const std::string pairs = bytes.substr(24, length);
    EXPECT_EQ(client.GetDefaultEnvironment().size(), 15u);
    // The pair is 0x0e (14, the length of the name), 0x01, the name and "0": 17 bytes. The literal
    // is split because the C after \x01 would be read as another hexadecimal digit.
    EXPECT_TRUE(pairs.starts_with(std::string("\x0e\x01"
                                              "CONTENT_LENGTH0",
                                              17)))
        << pairs.substr(0, 20);
    EXPECT_EQ(bytes.substr(24 + length),
              std::string("\x01\x04\x00\x07\x00\x00\x00\x00\x01\x05\x00\x07\x00\x00\x00\x00", 16));

    // Lengths below 128 take one byte, longer ones four with the top bit.
    struct Case {
        size_t fName;
        std::string fPrefix;
    } cases[] = {{127, std::string("\x7f\x01", 2)}, {128, std::string("\x80\x00\x00\x80\x01", 5)}};
    // 127 is written as 7f; 128 becomes 80 00 00 80, where the first 80 is the top bit alone. The
    // 01 that follows is the length of the value "v".
    for (const auto& c : cases) {
        VFastCGI one;
        one.BeginRequest(1, 1);
        const std::string name(c.fName, 'N');
        one.AddEnvironmentVariable(name, "v");
        ASSERT_EQ(one.BuildRequest(bytes), VE_OK);
        EXPECT_NE(bytes.find(c.fPrefix + name + "v"), std::string::npos) << c.fName;
    }
    // A request variable replaces a default for that request only; an
    // empty name changes nothing.
    client.AddEnvironmentVariable("REQUEST_METHOD", "POST");
    client.AddEnvironmentVariable("", "x");
    ASSERT_EQ(client.BuildRequest(bytes), VE_OK);
    // A pair puts the value right after the name, so the two are found as one word.
    EXPECT_NE(bytes.find("REQUEST_METHODPOST"), std::string::npos);
    EXPECT_EQ(bytes.find("REQUEST_METHODGET"), std::string::npos);
    EXPECT_EQ(client.GetDefaultEnvironment().at("REQUEST_METHOD"), "GET");
    EXPECT_EQ(client.GetRequestEnvironment().size(), 1u);
}

TEST(FastCGIClient, RequestIdentifiersStartAtOneAndWrapPastZero)
{
    // Other tests of the process may have drawn identifiers already, so the count starts from
    // whatever comes; 65535 more draws must lead back to it.
    uint16_t first = VFastCGI::NewUniqueID();
    uint16_t last = first;
    for (int i = 0; i < 65535; ++i) {
        const uint16_t id = VFastCGI::NewUniqueID();
        EXPECT_NE(id, 0);
        if (last == 65535) {
            EXPECT_EQ(id, 1);
        }
        last = id;
    }
    EXPECT_EQ(last, first);   // a whole turn of 65535 identifiers
}

TEST(FastCGIClient, CollectsStreamsUntilTheEndOfItsOwnRequest)
{
    // Taking the other request's end for its own would stop the client with status 0 and no
    // output. The first record of the answer proper has 3 bytes of padding, which must not show up
    // in the text.
    Responder responder([](uint16_t inID) {
        // Another request's records come first and are no part of this answer.
        return Record(6, uint16_t(inID + 1), "other") + End(uint16_t(inID + 1)) +
               Record(6, inID, "Status: 200\r\n", 3) + Record(7, inID, "warn") + Record(6, inID, "\r\nbody") +
               End(inID, 5);
    });
    VFastCGI client;
    client.SetServerSocketPath(responder.Path());
    // The second round also shows that the first left no unread bytes on the kept connection.
    for (int round = 0; round < 2; ++round) {
        client.BeginRequest(VFastCGI::NewUniqueID(), 1);
        client.AddEnvironmentVariable("X", "y");
        std::string out, err;
        int32_t app = -1, protocol = -1;
        ASSERT_EQ(client.SendRequest(&out, &err, &app, &protocol), VE_OK) << round;
        EXPECT_EQ(out, "Status: 200\r\n\r\nbody");
        EXPECT_EQ(err, "warn");
        EXPECT_EQ(app, 5);
        EXPECT_EQ(protocol, 0);
    }
    EXPECT_EQ(responder.fConnections.load(), 1);   // the connection is kept
}

TEST(FastCGIClient, RefusesFaultyAnswersWithTheirCodes)
{
    // fCode is the first code pushed. "cut short" keeps 11 of 14 bytes, so 3 of the 6 content
    // bytes arrive before the close; "end cut short" is a whole record, but with 4 bytes of
    // content instead of 8.
    struct Case {
        const char* fName;
        std::function<std::string(uint16_t)> fAnswer;
        VError fCode;
        bool fClose;
    } cases[] = {
        {"wrong version", [](uint16_t id) { return Record(6, id, "x", 0, 2) + End(id); }, VE_FCGI_BAD_VERSION, false},
        {"unknown type", [](uint16_t id) { return Record(8, id, "x") + End(id); }, VE_FCGI_BAD_TYPE, false},
        {"cut short", [](uint16_t id) { return Record(6, id, "abcdef").substr(0, 11); }, VE_FCGI_IO, true},
        {"end cut short", [](uint16_t id) { return Record(3, id, "1234"); }, VE_FCGI_IO, false},
        {"never ends", [](uint16_t id) { return Record(6, id, "partial"); }, VE_FCGI_TIMEOUT, false},
        {"too large",
         [](uint16_t id) {
             // Together 120000 bytes, over the cap of 100000 set below; a single record could not
             // hold that many.
             return Record(6, id, std::string(60000, 'z')) + Record(6, id, std::string(60000, 'z')) + End(id);
         },
         VE_FCGI_IO, false},
    };
    for (const auto& c : cases) {
        Responder responder(c.fAnswer, c.fClose);
        VFastCGI client;
        client.SetServerSocketPath(responder.Path());
        // Bounds the "never ends" case, whose responder keeps the connection open and sends
        // nothing more.
        client.SetSendRequestTimeOut(500);
        client.SetMaxResponseBytes(100000);
        client.BeginRequest(VFastCGI::NewUniqueID(), 1);
        VErrorContext::Current().Clear();
        // Old texts show whether the outputs are really emptied: after a time-out not even the
        // "partial" received is handed over.
        std::string out = "old", err = "old";
        EXPECT_EQ(client.SendRequest(&out, &err, nullptr, nullptr), VE_FCGI_REQUEST_FAILED) << c.fName;
        const std::vector<VError> codes = PushedCodes();
        ASSERT_GE(codes.size(), 2u) << c.fName;
        EXPECT_EQ(codes.front(), c.fCode) << c.fName;
        EXPECT_EQ(codes.back(), VE_FCGI_REQUEST_FAILED) << c.fName;
        if (c.fCode == VE_FCGI_TIMEOUT) {
            EXPECT_TRUE(out.empty());
            EXPECT_TRUE(err.empty());
        }
    }
}

TEST(FastCGIClient, RefusesATooLongRequestBeforeSendingAndReportsNoResponder)
{
    Responder responder([](uint16_t id) { return End(id); });
    VFastCGI client;
    client.SetServerSocketPath(responder.Path());
    client.BeginRequest(VFastCGI::NewUniqueID(), 1);
    const std::string big(70000, 'b');
    // 70000 bytes exceed the 65535 that one record's length can express.
    client.SetStdIn(big.data(), int64_t(big.size()));
    VErrorContext::Current().Clear();
    EXPECT_EQ(client.SendRequest(nullptr, nullptr, nullptr, nullptr), VE_FCGI_REQUEST_FAILED);
    EXPECT_EQ(PushedCodes().front(), VE_FCGI_TOO_LONG);
    // No byte and no connection: the length is refused before the client even connects.
    EXPECT_EQ(responder.fBytesReceived.load(), 0u);
    EXPECT_EQ(responder.fConnections.load(), 0);

    VFastCGI nobody;
    nobody.SetServerSocketPath((std::filesystem::temp_directory_path() / "no-such-fcgi-socket").string());
    nobody.BeginRequest(VFastCGI::NewUniqueID(), 1);
    EXPECT_EQ(nobody.SendRequest(nullptr, nullptr, nullptr, nullptr), VE_FCGI_REQUEST_FAILED);
    EXPECT_EQ(PushedCodes().front(), VE_FCGI_NO_CONNECTION);
}

// A responder whose queue of connections is full refuses the client once
// the connection time-out has passed, rather than keeping it waiting.
TEST(FastCGIClient, AFullQueueOfTheResponderEndsTheConnectionAtItsTimeOut)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fcgi-full-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "s").string();
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // Never accepted: the queue fills up.
    std::vector<int> waiting;
    // The sockets are non-blocking, so connect fails at once when the queue is full instead of
    // waiting; 64 is only an upper bound on the attempts.
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        waiting.push_back(fd);
    }
    VFastCGI client;
    client.SetServerSocketPath(path);
    client.SetConnexionTimeOut(300);
    client.BeginRequest(VFastCGI::NewUniqueID(), 1);
    std::atomic<bool> done{false};
    VError error = VE_OK;
    std::vector<VError> codes;
    const auto start = std::chrono::steady_clock::now();
    // The request runs in its own thread so that a client which hangs makes the test fail rather
    // than block. error and codes are read only after the join.
    std::thread request([&] {
        error = client.SendRequest(nullptr, nullptr, nullptr, nullptr);
        codes = PushedCodes();
        done = true;
    });
    for (int waited = 0; waited < 10000 && !done; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Only an EXPECT, since leaving the test here would destroy a thread not yet joined and end
    // the process.
    EXPECT_TRUE(done.load()) << "the client still waits";
    ::close(listener);   // lets a client that waits go
    request.join();
    // Far above the 300 ms of the time-out, to leave room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(error, VE_FCGI_REQUEST_FAILED);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), VE_FCGI_NO_CONNECTION);
    for (int fd : waiting)
        ::close(fd);
    std::filesystem::remove_all(folder);
}

}   // namespace
