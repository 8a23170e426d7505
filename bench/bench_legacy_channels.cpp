// bench-libs: clientserver platform_network platform_core toolbox
// The legacy network component's channels against bare sockets, both ends in
// this process over loopback: 16 channels on one legacy connection carry
// 32 KB messages, against 16 plain TCP connections carrying the same bytes
// in the same single-threaded round robin. The "ratio" counter is our speed
// divided by the anchor's (goal: at least 0.5). OVAK_BENCH_QUICK makes the
// volume ten times smaller.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "clientserver/Network/NC/COMMON/detail/NCDispatcher.h"
#include "clientserver/Network/NC/COMMON/detail/NCSockets.h"

namespace {

using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;
using namespace ovak::nc;

// Carries the same volume twice per iteration, first through Net_Comp request blocks and then
// through plain sockets, and compares the two times. On the legacy side a CommPB is one request:
// Call stores its kind and submits it, and the transfer loop later polls the block's fResult,
// taking a positive value as still under way. Blocks and buffers therefore have to stay at the
// same address until their request ends. Each run starts its clock after all its connections are
// up, and hands back seconds, or -1 when it fails.
constexpr int kChannels = 16;
constexpr int32_t kMessage = 32 * 1024;

int64_t MessagesPerChannel() { return Quick() ? 13 : 128; }   // 64 MB in all, 6.5 MB quick

// The kind selects the operation, so one block can be submitted again with another kind or other
// fields, as LegacyRun does with its option block. The return value is the immediate answer; a
// request that goes on is followed through the block's fResult.
int32_t Call(CommPB& ioBlock, int32_t inKind)
{
    ioBlock.fKind = inKind;
    return Net_Comp(&ioBlock);
}

uint16_t FreePort()
{
    // Port 0 in the zeroed address makes the system choose a free port, getsockname reads the
    // choice back, and the socket is closed so that the caller can bind that port itself.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    (void)::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l);
    ::close(s);
    return ntohs(a.sin_port);
}

// Seconds to carry the volume over 16 channels of one connection; -1 on failure.
double LegacyRun()
{
    CommPB init;
    if (Call(init, 0) != 0)
        return -1;
    const uint16_t port = FreePort();
    CommPB option;
    option.fSelector = FourCharCode("port");
    option.fValue = port;
    // Both options are set before the publish call of kind 3, and the port is the same one the
    // client address below is built with.
    Call(option, 11);
    option.fSelector = FourCharCode("brst");
    option.fValue = 0;
    Call(option, 11);
    // A length-prefixed name: the escape \5 is the byte 5, which counts the five letters of
    // "Bench". Changing the name means changing that byte too.
    unsigned char name[] = "\5Bench";
    CommPB publish;
    publish.fText = name;
    if (Call(publish, 3) != 0)
        return -1;
    NCAddress* address = SockGen::GetHostByName(("127.0.0.1:" + std::to_string(port)).c_str(), port);
    // Sized once and walked by reference, because the results of these requests are read from the
    // same blocks after the accept loop.
    std::vector<CommPB> opens(kChannels);
    for (CommPB& open : opens) {
        open.fAddress = address;
        Call(open, 7);
    }
    std::vector<void*> servers;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Client and server share this thread, so the loop alternates a kind 1 call with an attempt to
    // take one incoming channel. A result of 0 means that listen.fChannel is a new server channel.
    // After ten seconds the loop gives up, and the count below turns that into a failed run.
    while (servers.size() < size_t(kChannels) && Clock::now() < deadline) {
        CommPB idle;
        Call(idle, 1);
        CommPB listen;
        if (Call(listen, 5) == 0)
            servers.push_back(listen.fChannel);
    }
    bool opened = servers.size() == size_t(kChannels);
    for (CommPB& open : opens)
        opened = opened && open.fResult == 0;
    double seconds = -1;
    if (opened) {
        std::vector<char> out(kMessage, 'x');
        std::vector<std::vector<char>> in(kChannels, std::vector<char>(kMessage));
        std::vector<CommPB> writes(kChannels);
        std::vector<CommPB> reads(kChannels);
        std::vector<int64_t> sent(kChannels, 0);
        std::vector<int64_t> received(kChannels, 0);
        const int64_t total = MessagesPerChannel();
        int64_t done = 0;
        const auto start = Clock::now();
        while (done < total * kChannels) {
            for (int i = 0; i < kChannels; ++i) {
                // One write at a time per channel: the next starts when the previous result is no
                // longer positive. A new block passes this test as well, which starts the first
                // write.
                if (writes[i].fResult <= 0 && sent[i] < total) {
                    writes[i] = CommPB();
                    writes[i].fChannel = opens[i].fChannel;
                    writes[i].fBuffer = out.data();
                    writes[i].fLength = kMessage;
                    Call(writes[i], 10);
                    ++sent[i];
                }
                if (reads[i].fResult <= 0 && received[i] < total) {
                    // A null channel marks a block that has never been submitted, so the first
                    // pass counts no message. Later a result of 0 means that a whole message has
                    // arrived.
                    if (reads[i].fChannel != nullptr) {
                        if (reads[i].fResult != 0)
                            return -1;
                        ++received[i];
                        ++done;
                        // No read is posted after the last message, since it would wait for data
                        // that nobody sends.
                        if (received[i] == total)
                            continue;
                    }
                    reads[i] = CommPB();
                    // Server channels are stored in the order they were accepted, which need not
                    // be the order of opens. Any pairing works, because every channel carries the
                    // same number of identical messages.
                    reads[i].fChannel = servers[size_t(i)];
                    reads[i].fBuffer = in[size_t(i)].data();
                    reads[i].fLength = kMessage;
                    Call(reads[i], 9);
                }
            }
            CommPB idle;
            Call(idle, 1);
            // A stalled transfer ends after two minutes with done short of the total, so seconds
            // keeps its -1.
            if (Clock::now() > start + std::chrono::seconds(120))
                break;
        }
        if (done == total * kChannels)
            seconds = Seconds(start);
    }
    std::free(address);
    CommPB end;
    Call(end, 2);
    return seconds;
}

// Seconds to carry the same volume over 16 bare non-blocking TCP connections.
double BareRun()
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, kChannels) != 0)
        return -1;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &l);
    std::vector<int> clients;
    std::vector<int> peers;
    for (int i = 0; i < kChannels; ++i) {
        int c = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return -1;
        // The connect above can finish before this accept because the listener's backlog holds the
        // connection; that is what lets one thread play both ends. The sockets become non-blocking
        // only afterwards, so connect and accept need no polling.
        int p = ::accept(listener, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        for (int s : {c, p}) {
            int flags = 1;
            ::ioctl(s, FIONBIO, &flags);
        }
        clients.push_back(c);
        peers.push_back(p);
    }
    ::close(listener);
    const int64_t bytes = MessagesPerChannel() * kMessage;
    std::vector<char> out(kMessage, 'x');
    std::vector<char> in(kMessage);
    std::vector<int64_t> sent(kChannels, 0);
    std::vector<int64_t> received(kChannels, 0);
    int finished = 0;
    const auto start = Clock::now();
    while (finished < kChannels) {
        for (int i = 0; i < kChannels; ++i) {
            if (sent[i] < bytes) {
                // A partial send resumes inside the message. With 40,000 bytes sent the offset is
                // 7,232, and at most 25,536 more are offered, up to the message's end.
                const size_t offset = size_t(sent[i] % kMessage);
                const ssize_t n =
                    ::send(clients[size_t(i)], out.data() + offset,
                           size_t(std::min<int64_t>(kMessage - int64_t(offset), bytes - sent[i])), MSG_NOSIGNAL);
                if (n > 0)
                    sent[i] += n;
            }
            if (received[i] < bytes) {
                const ssize_t n = ::recv(peers[size_t(i)], in.data(), in.size(), 0);
                if (n > 0) {
                    received[i] += n;
                    // Equality is enough, as the sender stops at exactly this many bytes, and a
                    // finished channel is not read again, so it is counted once.
                    if (received[i] == bytes)
                        ++finished;
                }
            }
        }
    }
    const double seconds = Seconds(start);
    for (int s : clients)
        ::close(s);
    for (int s : peers)
        ::close(s);
    return seconds;
}

void BM_LegacyChannelsVsBareSockets(benchmark::State& state)
{
    // Decimal megabytes: 128 messages x 16 channels x 32,768 bytes give about 67.1.
    const double megabytes = double(MessagesPerChannel()) * kChannels * kMessage / 1e6;
    double ours = 0;
    double anchor = 0;
    for (auto _ : state) {
        const double legacy = LegacyRun();
        const double bare = BareRun();
        if (legacy <= 0 || bare <= 0) {
            state.SkipWithError("a transfer did not complete");
            return;
        }
        ours += legacy;
        anchor += bare;
    }
    // The times are sums over the iterations, so the volume is multiplied by their number as well.
    const double iterations = double(state.iterations());
    state.counters["ours_MBps"] = megabytes * iterations / ours;
    state.counters["anchor_MBps"] = megabytes * iterations / anchor;
    // Equal volumes make the speed ratio the inverse of the time ratio: 0.2 s for ours against 0.1
    // s for the anchor gives 0.5. The time the framework prints covers both runs and their set-up,
    // so the counters are the figures to read.
    state.counters["ratio"] = anchor / ours;
}
BENCHMARK(BM_LegacyChannelsVsBareSockets)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace
