// Answers completed on another thread while the connection's thread waits
// for them (as a web process answers a request): the answering thread may
// send a short, complete answer on the connection itself. Checked with raw
// clients on 127.0.0.1 at a port the test picks: answers in order on one
// connection, pipelined requests, answers that close the connection or are
// too long to go at once, a client that leaves before its answer, a wait
// that ends before its message starts, and the access log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/VTask.h"
#include "platform/network/IHTTPServer.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/support/WaitUntil.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

std::atomic<int> sSentAtOnce{0};   // answers the answering thread sent itself
std::atomic<int> sLeftToConnection{0};
std::atomic<int> sSlowStarted{0};   // slow messages the worker has begun

// Fills the response on the worker task, then offers the answer there.
class AnsweringMessage final : public VMessage {
public:
    explicit AnsweringMessage(IHTTPResponse* inResponse) : fResponse(inResponse) {}

protected:
    void DoExecute() override
    {
        const std::string path = fResponse->GetRequest().GetURLPath();
        if (path == "/slow") {
            ++sSlowStarted;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (path == "/large") {
            fResponse->SetBody(std::string(300000, 'L'));
        } else if (path == "/text") {
            fResponse->SetBody(std::string(4000, 't'));
        } else {
            if (path == "/close")
                fResponse->SetCloseConnection(true);
            fResponse->SetBody("answer " + path + "?" + fResponse->GetRequest().GetURLQuery());
        }
        fResponse->SetContentType("text/plain");
    }
    void DoBeforeAnswer() override { ++(fResponse->AnswerNow() ? sSentAtOnce : sLeftToConnection); }

private:
    IHTTPResponse* fResponse;
};

// Sends each request to the worker task and waits for it, at most
// sLimitMs for a message that has not started: then 503.
class WorkerHandler final : public IHTTPRequestHandler {
public:
    static inline std::atomic<int> sLimitMs{10000};
    explicit WorkerHandler(VTask* inWorker) : fWorker(inWorker) {}

    VError GetPatterns(std::vector<VString>* outPatterns) const override
    {
        outPatterns->clear();
        outPatterns->push_back(VString("^/.*"));
        return VE_OK;
    }
    VError HandleRequest(IHTTPResponse* ioResponse) override
    {
        auto message = AdoptRef<VMessage>(new AnsweringMessage(ioResponse));
        if (!message->SendTo(fWorker, sLimitMs.load()))
            return MakeHTTPError(503);
        return VE_OK;
    }
    bool GetEnable() const override { return true; }
    void SetEnable(bool) override {}

private:
    VTask* fWorker;
};

int ConnectTo(int inPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(inPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int inSocket, const std::string& inBytes)
{
    return ::send(inSocket, inBytes.data(), inBytes.size(), MSG_NOSIGNAL) == ssize_t(inBytes.size());
}

struct Answer {
    int fStatus = 0;
    std::string fHead;
    std::string fBody;
};

// The answers read from a connection until it closes or is quiet for
// inQuietMs; each must be whole (a head, then a body of its length).
// outRest gets any bytes that are no whole answer.
std::vector<Answer> ReadAnswers(int inSocket, size_t inMost, int inQuietMs, std::string* outRest = nullptr,
                                bool* outClosed = nullptr)
{
    std::vector<Answer> answers;
    std::string in;
    bool closed = false;
    while (answers.size() < inMost) {
        const size_t end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            const size_t at = in.find("Content-Length: ");
            const size_t length = at < end ? std::stoul(in.substr(at + 16)) : 0;
            if (in.size() >= end + 4 + length) {
                Answer a;
                a.fStatus = std::stoi(in.substr(9, 3));
                a.fHead = in.substr(0, end + 4);
                a.fBody = in.substr(end + 4, length);
                answers.push_back(std::move(a));
                in.erase(0, end + 4 + length);
                continue;
            }
        }
        pollfd p{inSocket, POLLIN, 0};
        char buffer[65536];
        if (::poll(&p, 1, inQuietMs) != 1)
            break;
        const ssize_t n = ::recv(inSocket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        in.append(buffer, size_t(n));
    }
    if (outRest != nullptr)
        *outRest = in;
    if (outClosed != nullptr)
        *outClosed = closed;
    return answers;
}

// The worker counts an answer it sent once the send has returned: the
// client may have it before. Waits until inTotal answers are counted.
void AwaitCounts(int inTotal)
{
    for (int attempt = 0; attempt < 200 && sSentAtOnce.load() + sLeftToConnection.load() < inTotal; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string Get(const std::string& inPath, bool inClose = false)
{
    return "GET " + inPath + " HTTP/1.1\r\nHost: x\r\n" + (inClose ? "Connection: close\r\n" : "") + "\r\n";
}

class AnswerFromAnotherThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(VTaskMgr::Init());
        sSentAtOnce = 0;
        sLeftToConnection = 0;
        WorkerHandler::sLimitMs = 10000;
        fWorker = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
        fWorker->SetRunFunction([](VTask* self) {
            while (!self->IsDying())
                (void)VTask::WaitAndExecuteMessages(50);
            return 0;
        });
        ASSERT_TRUE(fWorker->Run());
        fProject = GetHTTPServerComponent()->NewProject();
        auto& s = fProject->GetSettings();
        s.SetListeningAddress("127.0.0.1");
        s.SetListeningPort(nettest::PickFreePort());
        s.SetWebFolderPath(fRoot.fPath.string());
        s.SetLogFolderPath((fRoot.fPath / "Logs").string());
        s.SetLogFormat(LOG_FORMAT_CLF);
        s.SetLogFileName("access.log");
        s.SetAllowCompression(false);
        auto* handler = new WorkerHandler(fWorker.Get());
        fProject->AddRequestHandler(handler);
        handler->Release();
        ASSERT_EQ(fProject->Start(), VE_OK);
        fPort = fProject->GetBoundHTTPPort();
        ASSERT_NE(fPort, 0);
    }
    void TearDown() override
    {
        fProject->Stop();
        fProject->Release();
        fWorker->Kill();
        EXPECT_TRUE(VTaskMgr::DeInit(5000));
    }

    // The log's lines once it has at least inCount of them.
    std::vector<std::string> LogLines(size_t inCount)
    {
        std::vector<std::string> lines;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string text = nettest::ReadFile(fRoot.fPath / "Logs" / "access.log");
            lines.clear();
            for (size_t pos = 0, next; (next = text.find('\n', pos)) != std::string::npos; pos = next + 1)
                lines.push_back(text.substr(pos, next - pos));
            if (lines.size() >= inCount)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

    nettest::TempFolder fRoot;
    VRefPtr<VTask> fWorker;
    IHTTPServerProject* fProject = nullptr;
    int fPort = 0;
};

TEST_F(AnswerFromAnotherThreadTest, KeptConnectionGetsEachAnswerInOrderFromTheAnsweringThread)
{
    const int fd = ConnectTo(fPort);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(SendAll(fd, Get("/page?n=" + std::to_string(i))));
        const std::vector<Answer> answers = ReadAnswers(fd, 1, 3000);
        ASSERT_EQ(answers.size(), 1u) << i;
        EXPECT_EQ(answers[0].fStatus, 200);
        EXPECT_EQ(answers[0].fBody, "answer /page?n=" + std::to_string(i));
        EXPECT_EQ(answers[0].fHead.find("Connection: close"), std::string::npos) << answers[0].fHead;
        EXPECT_NE(answers[0].fHead.find("Keep-Alive: timeout="), std::string::npos) << answers[0].fHead;
        EXPECT_NE(answers[0].fHead.find("Date: "), std::string::npos) << answers[0].fHead;
    }
    // No second answer to any request.
    std::string rest;
    EXPECT_TRUE(ReadAnswers(fd, 1, 200, &rest).empty());
    EXPECT_EQ(rest, "");
    ::close(fd);
    AwaitCounts(20);
    EXPECT_EQ(sSentAtOnce.load(), 20);
    EXPECT_EQ(sLeftToConnection.load(), 0);
}

TEST_F(AnswerFromAnotherThreadTest, AnswersThatCannotGoAtOnceLeaveFromTheConnection)
{
    struct Case {
        std::string fRequests;
        std::vector<std::string> fBodies;   // "" for the large body
        bool fClosed;                       // the server closes after the last answer
        int fLeft;                          // answers left to the connection's thread
    };
    const std::string large(300000, 'L');
    const std::vector<Case> cases = {
        // Requests already waiting: the answers before the last go from the
        // connection's thread, in order.
        {Get("/p1") + Get("/p2") + Get("/p3"), {"answer /p1?", "answer /p2?", "answer /p3?"}, false, 2},
        {Get("/large"), {large}, false, 1},
        {Get("/close"), {"answer /close?"}, true, 1},
        {Get("/asked", true), {"answer /asked?"}, true, 1},
        {"GET /old HTTP/1.0\r\n\r\n", {"answer /old?"}, true, 1},
        // HTTP/1.0 with keep-alive may go at once.
        {"GET /old HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", {"answer /old?"}, false, 0},
    };
    for (const Case& c : cases) {
        sLeftToConnection = 0;
        const int sentBefore = sSentAtOnce.load();
        const int fd = ConnectTo(fPort);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, c.fRequests));
        std::string rest;
        bool closed = false;
        const std::vector<Answer> answers = ReadAnswers(fd, c.fBodies.size() + 1, 500, &rest, &closed);
        ::close(fd);
        ASSERT_EQ(answers.size(), c.fBodies.size()) << c.fRequests;
        for (size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].fStatus, 200) << c.fRequests;
            EXPECT_TRUE(answers[i].fBody == c.fBodies[i]) << c.fRequests << " answer " << i;
        }
        EXPECT_EQ(rest, "") << c.fRequests;
        EXPECT_EQ(closed, c.fClosed) << c.fRequests;
        AwaitCounts(int(c.fBodies.size()) + sentBefore);
        EXPECT_EQ(sLeftToConnection.load(), c.fLeft) << c.fRequests;
    }
}

TEST_F(AnswerFromAnotherThreadTest, AnswerSentAtOnceIsTheOneTheConnectionWouldSend)
{
    // The same request, answered at once on one connection and, behind a
    // pipelined one, from the connection's thread on another: the same
    // bytes but for the date.
    const auto withoutDate = [](std::string inHead) {
        const size_t at = inHead.find("Date: ");
        return at == std::string::npos ? inHead : inHead.erase(at, inHead.find("\r\n", at) + 2 - at);
    };
    std::vector<Answer> atOnce, fromConnection;
    for (const bool pipelined : {false, true}) {
        const int fd = ConnectTo(fPort);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, Get("/same?x=1") + (pipelined ? Get("/next") : "")));
        (pipelined ? fromConnection : atOnce) = ReadAnswers(fd, pipelined ? 2 : 1, 3000);
        ::close(fd);
    }
    ASSERT_EQ(atOnce.size(), 1u);
    ASSERT_EQ(fromConnection.size(), 2u);
    EXPECT_EQ(withoutDate(atOnce[0].fHead), withoutDate(fromConnection[0].fHead));
    EXPECT_EQ(atOnce[0].fBody, fromConnection[0].fBody);
    AwaitCounts(3);
    EXPECT_EQ(sSentAtOnce.load(), 2);   // the lone request and the pipelined second
    EXPECT_EQ(sLeftToConnection.load(), 1);
}

TEST_F(AnswerFromAnotherThreadTest, BodyToCompressIsCompressedOnTheConnectionsThread)
{
    fProject->GetSettings().SetAllowCompression(true);
    const int fd = ConnectTo(fPort);
    ASSERT_GE(fd, 0);
    std::vector<Answer> answers;
    for (const std::string& request :
         {std::string("GET /text HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\n\r\n"), Get("/small")}) {
        ASSERT_TRUE(SendAll(fd, request));
        for (Answer& a : ReadAnswers(fd, 1, 3000))
            answers.push_back(std::move(a));
    }
    ::close(fd);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[0].fHead.find("Content-Encoding: gzip\r\n"), std::string::npos) << answers[0].fHead;
    EXPECT_LT(answers[0].fBody.size(), 4000u);
    EXPECT_EQ(answers[1].fBody, "answer /small?");
    AwaitCounts(2);
    EXPECT_EQ(sLeftToConnection.load(), 1);
    EXPECT_EQ(sSentAtOnce.load(), 1);
}

TEST_F(AnswerFromAnotherThreadTest, ClientThatLeavesBeforeItsAnswerLeavesTheServerServing)
{
    for (int i = 0; i < 3; ++i) {
        const int fd = ConnectTo(fPort);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, Get("/slow")));
        ::close(fd);
    }
    // The worker takes the three in turn (or the server drops a request
    // whose client has gone); a connection that sees its peer gone before
    // the answer takes it back.
    const int fd = ConnectTo(fPort);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SendAll(fd, Get("/after")));
    const std::vector<Answer> answers = ReadAnswers(fd, 1, 5000);
    ::close(fd);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].fBody, "answer /after?");
    for (int attempt = 0; attempt < 200 && sSentAtOnce.load() == 0; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(sLeftToConnection.load(), 3);
    EXPECT_EQ(sSentAtOnce.load(), 1);
}

TEST_F(AnswerFromAnotherThreadTest, WaitThatEndsAroundTheStartOfItsMessageGivesExactlyOneAnswer)
{
    // While the worker runs a slow message, another connection's message
    // waits in its queue at most the limit: it ends with a 503 when the
    // message has not started by then, else with the message's answer.
    for (const int limit : {50, 280, 300, 320, 1000}) {
        WorkerHandler::sLimitMs = limit;
        const int slow = ConnectTo(fPort);
        ASSERT_GE(slow, 0);
        const int slowStarted = sSlowStarted.load();
        ASSERT_TRUE(SendAll(slow, Get("/slow")));
        // The late message is sent once the worker runs the slow one.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return sSlowStarted.load() > slowStarted; }, std::chrono::seconds(30),
                                           std::chrono::milliseconds(1)));
        const int late = ConnectTo(fPort);
        ASSERT_GE(late, 0);
        ASSERT_TRUE(SendAll(late, Get("/late")));
        std::string rest;
        const std::vector<Answer> answers = ReadAnswers(late, 2, 700, &rest);
        ASSERT_EQ(answers.size(), 1u) << limit;
        EXPECT_TRUE(answers[0].fStatus == 503 || (answers[0].fStatus == 200 && answers[0].fBody == "answer /late?"))
            << limit << ": " << answers[0].fHead;
        if (limit == 50)
            EXPECT_EQ(answers[0].fStatus, 503);
        if (limit == 1000)
            EXPECT_EQ(answers[0].fStatus, 200);
        EXPECT_EQ(rest, "") << limit;
        const std::vector<Answer> slowAnswers = ReadAnswers(slow, 2, 400);
        ASSERT_EQ(slowAnswers.size(), 1u) << limit;
        EXPECT_EQ(slowAnswers[0].fBody, "answer /slow?");
        ::close(slow);
        ::close(late);
    }
}

TEST_F(AnswerFromAnotherThreadTest, AccessLogHasOneLinePerExchangeInOrderWithTheBytesSent)
{
    const int fd = ConnectTo(fPort);
    ASSERT_GE(fd, 0);
    std::vector<size_t> sizes;
    for (const std::string path : {"/a", "/bb", "/large", "/ccc"}) {
        ASSERT_TRUE(SendAll(fd, Get(path)));
        const std::vector<Answer> answers = ReadAnswers(fd, 1, 3000);
        ASSERT_EQ(answers.size(), 1u) << path;
        sizes.push_back(answers[0].fHead.size() + answers[0].fBody.size());
    }
    ::close(fd);
    const std::vector<std::string> lines = LogLines(4);
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::string> paths = {"/a", "/bb", "/large", "/ccc"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(lines[i].find("\"GET " + paths[i] + " HTTP/1.1\" 200 " + std::to_string(sizes[i])), std::string::npos)
            << lines[i];
    }
    AwaitCounts(4);
    EXPECT_EQ(sSentAtOnce.load(), 3);
}

}   // namespace
