// Reads of an end point after it wrote, with and without the watch before
// sleeping: the peer's bytes, its close and the time-out come out the same
// whether they arrive while the read watches or after it went to sleep.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/network/VTCPEndPoint.h"

using ovak::VTCPEndPoint;

namespace {

using Result = VTCPEndPoint::EResult;

// A connected pair: the end point under test and the peer's plain socket.
struct Pair {
    int fPeer = -1;
    std::unique_ptr<VTCPEndPoint> fEndPoint;
    explicit Pair(int32_t inWatchMicroseconds)
    {
        int fds[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return;
        fPeer = fds[1];
        fEndPoint = std::make_unique<VTCPEndPoint>(fds[0], nullptr);
        fEndPoint->SetReadSpin(inWatchMicroseconds);
    }
    ~Pair()
    {
        if (fPeer >= 0)
            ::close(fPeer);
    }
    // The peer reads the request, then after inDelay answers or closes.
    std::thread Answer(size_t inRequest, std::chrono::milliseconds inDelay, const std::string& inAnswer, bool inClose)
    {
        return std::thread([=, this] {
            std::string got(inRequest, '\0');
            size_t have = 0;
            while (have < inRequest) {
                const ssize_t n = ::recv(fPeer, got.data() + have, inRequest - have, 0);
                if (n <= 0)
                    return;
                have += size_t(n);
            }
            std::this_thread::sleep_for(inDelay);
            if (!inAnswer.empty())
                (void)::send(fPeer, inAnswer.data(), inAnswer.size(), MSG_NOSIGNAL);
            if (inClose)
                (void)::shutdown(fPeer, SHUT_WR);
        });
    }
};

}   // namespace

TEST(TCPEndPointRead, AnswersAndClosesAfterAWriteWithAndWithoutTheWatch)
{
    struct Case {
        int32_t fWatch;
        int fDelayMs;   // 0: within the watch; 30: after it, the read sleeping
        bool fCloses;   // the peer closes instead of answering
    };
    for (const Case c : {Case{100, 0, false}, Case{100, 30, false}, Case{100, 0, true}, Case{100, 30, true},
                         Case{0, 0, false}, Case{0, 30, false}, Case{0, 0, true}, Case{0, 30, true}}) {
        SCOPED_TRACE("watch " + std::to_string(c.fWatch) + " delay " + std::to_string(c.fDelayMs) +
                     (c.fCloses ? " closes" : " answers"));
        Pair p(c.fWatch);
        ASSERT_TRUE(p.fEndPoint && p.fEndPoint->IsConnected());
        std::thread peer = p.Answer(4, std::chrono::milliseconds(c.fDelayMs), c.fCloses ? "" : "pong!", c.fCloses);
        ASSERT_EQ(p.fEndPoint->Write("ping", 4, 1000), Result::kOK);
        char got[6] = {};
        EXPECT_EQ(p.fEndPoint->ReadExactly(got, 5, 5000), c.fCloses ? Result::kClosed : Result::kOK);
        if (!c.fCloses) {
            EXPECT_STREQ(got, "pong!");
        }
        peer.join();
    }
}

TEST(TCPEndPointRead, TimesOutThenTakesWhatComesLate)
{
    for (const int32_t watch : {100, 0}) {
        SCOPED_TRACE("watch " + std::to_string(watch));
        Pair p(watch);
        ASSERT_TRUE(p.fEndPoint && p.fEndPoint->IsConnected());
        ASSERT_EQ(p.fEndPoint->Write("ping", 4, 1000), Result::kOK);
        char got[6] = {};
        // Nothing comes: the read gives up at its time-out, watch or not.
        EXPECT_EQ(p.fEndPoint->ReadExactly(got, 5, 40), Result::kTimeOut);
        // The late answer is read by the next read, which sleeps for it.
        std::thread peer = p.Answer(4, std::chrono::milliseconds(10), "late!", false);
        ASSERT_EQ(p.fEndPoint->Write("ping", 4, 1000), Result::kOK);
        EXPECT_EQ(p.fEndPoint->ReadExactly(got, 5, 5000), Result::kOK);
        EXPECT_STREQ(got, "late!");
        peer.join();
    }
}

TEST(TCPEndPointRead, BytesSentBeforeTheWriteAreReadAtOnce)
{
    // The peer's bytes are there before the end point writes: the read that
    // follows the write waits for nothing.
    Pair p(100);
    ASSERT_TRUE(p.fEndPoint && p.fEndPoint->IsConnected());
    ASSERT_EQ(::send(p.fPeer, "early", 5, MSG_NOSIGNAL), 5);
    ASSERT_EQ(p.fEndPoint->Write("ping", 4, 1000), Result::kOK);
    char got[6] = {};
    EXPECT_EQ(p.fEndPoint->ReadExactly(got, 5, 0), Result::kOK);
    EXPECT_STREQ(got, "early");
}

TEST(TCPEndPointRead, ExchangesOfFastAndSlowAnswersStayWhole)
{
    // Slow answers turn the watch off and fast ones back on: every answer
    // arrives whole and in order along the way.
    Pair p(100);
    ASSERT_TRUE(p.fEndPoint && p.fEndPoint->IsConnected());
    constexpr int kRounds = 120;
    std::thread peer([&] {
        char request[8];
        for (int i = 0; i < kRounds; ++i) {
            size_t have = 0;
            while (have < sizeof request) {
                const ssize_t n = ::recv(p.fPeer, request + have, sizeof request - have, 0);
                if (n <= 0)
                    return;
                have += size_t(n);
            }
            if (i % 10 < 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The answer in two pieces: the read takes what came and waits for the rest.
            (void)::send(p.fPeer, request, 3, MSG_NOSIGNAL);
            (void)::send(p.fPeer, request + 3, sizeof request - 3, MSG_NOSIGNAL);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        char request[9] = {};
        std::snprintf(request, sizeof request, "req%05d", i);
        ASSERT_EQ(p.fEndPoint->Write(request, 8, 1000), Result::kOK);
        char answer[9] = {};
        ASSERT_EQ(p.fEndPoint->ReadExactly(answer, 8, 5000), Result::kOK) << i;
        ASSERT_STREQ(answer, request);
    }
    peer.join();
}
