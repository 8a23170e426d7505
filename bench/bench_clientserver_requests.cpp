// bench-libs: clientserver coreruntime security opening interpreter platform_network platform_ipc platform_core toolbox
// Round trips of request kind 73 (server time, empty body) per second on
// 127.0.0.1, with 1 and with 16 clients each on its own connection, against
// a bare blocking request/reply ping-pong of the same sizes (a 6-byte
// request, a 14-byte reply) over loopback measured in the same run. The
// "ratio" counter is our rate divided by the anchor's (goals: at least 0.7
// with 1 connection, 0.6 in aggregate with 16).
// OVAK_BENCH_QUICK makes the counts ten times smaller.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "clientserver/V8ZConnect.h"
#include "clientserver/V8ZNetFacade.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServer.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "platform/network/VServerNetTools.h"
#include "security/VSecurityManager.h"

namespace {

using namespace ovak;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

// Moves exactly inCount bytes, since one send or recv on a stream socket may handle fewer. If a
// 14-byte reply arrives as 10 and then 4 bytes, the first pass advances p by 10 and leaves inCount
// at 4. A count of zero succeeds at once.
bool FullIO(int inFD, void* ioBytes, size_t inCount, bool inWrite)
{
    auto* p = static_cast<char*>(ioBytes);
    while (inCount > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error; otherwise SIGPIPE would by
        // default end the whole benchmark process.
        const ssize_t n = inWrite ? ::send(inFD, p, inCount, MSG_NOSIGNAL) : ::recv(inFD, p, inCount, 0);
        // For recv, 0 means the peer closed the connection. The anchor's server threads rely on
        // this false result to leave their loop.
        if (n <= 0)
            return false;
        p += n;
        inCount -= size_t(n);
    }
    return true;
}

// The anchor: a server thread per connection answering 14 bytes to 6.
double AnchorRate(int inClients, int inTrips)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    (void)::listen(listener, 64);
    // The bind used port 0, so the system chose a free port. getsockname writes it back into addr,
    // which the clients below connect to.
    socklen_t len = sizeof addr;
    (void)::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // Filled only by the acceptor thread and read here only after acceptor.join(), so it needs no
    // lock.
    std::vector<std::thread> servers;
    std::thread acceptor([&] {
        for (int i = 0; i < inClients; ++i) {
            const int fd = ::accept(listener, nullptr, nullptr);
            // Without TCP_NODELAY, Nagle's algorithm may hold back small messages; both ends
            // switch it off.
            const int one = 1;
            (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            servers.emplace_back([fd] {
                char request[6];
                char reply[14] = {};
                while (FullIO(fd, request, 6, false) && FullIO(fd, reply, 14, true)) {
                }
                ::close(fd);
            });
        }
    });
    std::vector<int> clients;
    for (int i = 0; i < inClients; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        const int one = 1;
        (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        clients.push_back(fd);
    }
    // Every connection has been accepted before the clock starts, so connection setup stays out of
    // the rate.
    acceptor.join();
    const auto start = Clock::now();
    std::vector<std::thread> runs;
    for (int fd : clients)
        runs.emplace_back([fd, inTrips] {
            char request[6] = {73, 0, 0, 0, 0, 0};
            char reply[14];
            for (int t = 0; t < inTrips; ++t)
                if (!FullIO(fd, request, 6, true) || !FullIO(fd, reply, 14, false))
                    return;
        });
    for (auto& r : runs)
        r.join();
    // Counts the trips of all clients together: 16 clients with 5,000 trips each in 2 seconds give
    // 40,000 per second.
    const double rate = double(inClients) * inTrips / Seconds(start);
    // The clients must close before the joins below: each server thread is blocked in recv and
    // ends only when its peer closes.
    for (int fd : clients)
        ::close(fd);
    for (auto& s : servers)
        s.join();
    ::close(listener);
    return rate;
}

// Our rate; 0 with outFailure saying which step failed.
double OurRate(int inClients, int inTrips, const char*& outFailure)
{
    // Cleared first because the caller tests this pointer, not the rate, to detect a failure.
    outFailure = nullptr;
    V8ZServer server;
    V8ZServedDatabase db;
    db.fName = VString("Bench");
    db.fUUID.Regenerate();
    server.SetDatabase(db);
    // The default users without passwords: free access, so the clients'
    // connections are served without a login of their own.
    auto users = AdoptRef(new VSecurityManager(true));
    users->_CreateDefaultUsersIfNeeded();
    server.SetSecurityManager(users.Get());
    server.SetListenAddress(VNetAddress::GetLoopbackIP(), 0);
    server.Publish();
    auto app = AdoptRef(new V8ZDatabase_application(nullptr, nullptr, true, false));
    SetHostDatabase(app.Get());
    auto params = AdoptRef(new VDatabaseStartupParameters());
    // The address is built from GetPort(), so this must come after Publish(): the listen address
    // was given with port 0.
    params->SetServerToConnect(VString("Bench"), VString(("127.0.0.1:" + std::to_string(server.GetPort())).c_str()),
                               nullptr);
    std::vector<void*> connections;
    for (int i = 0; i < inClients; ++i) {
        void* address = nullptr;
        void* connection = nullptr;
        if (connect8ZServer(params.Get(), &address, nullptr, nullptr, &connection, nullptr, VString(), false) != 0) {
            outFailure = "connect";
            // Closes the connections opened by earlier passes, then stops the server and clears
            // the host database while app is still alive.
            for (void* c : connections)
                (void)closecomm(c);
            server.Stop();
            SetHostDatabase(nullptr);
            return 0;
        }
        freefindAddrPtr(address);
        connections.push_back(connection);
    }
    // Atomic because all client threads share it. Each thread adds at most 1, as it stops at its
    // first failed request.
    std::atomic<int> failures{0};
    const auto start = Clock::now();
    std::vector<std::thread> runs;
    for (void* c : connections)
        runs.emplace_back([&, c] {
            for (int t = 0; t < inTrips; ++t) {
                // A new request object is made for each trip, so its construction and destruction
                // count in the measured time.
                St8ZRequest request(app.Get(), c, kRequest_ServerTime, false, false);
                if (request->Send() != VE_OK) {
                    ++failures;
                    return;
                }
            }
        });
    for (auto& r : runs)
        r.join();
    const double rate = double(inClients) * inTrips / Seconds(start);
    for (void* c : connections)
        (void)closecomm(c);
    server.Stop();
    SetHostDatabase(nullptr);
    if (failures.load() != 0)
        outFailure = "request";
    // One failed thread voids the whole result, since the rate assumes that every client finished
    // all its trips.
    return failures.load() == 0 ? rate : 0;
}

void BM_ServerTimeRoundTrips(benchmark::State& state)
{
    const int clients = int(state.range(0));
    // With 16 clients each makes a quarter of the trips: 5,000 each, 80,000 in all, or 500 each in
    // quick mode.
    const int trips = (Quick() ? 2000 : 20000) / (clients > 1 ? 4 : 1);
    double ours = 0;
    double anchor = 0;
    for (auto _ : state) {
        // The anchor finishes and closes its sockets before the server starts, so the two do not
        // compete for the processor.
        anchor = AnchorRate(clients, trips);
        const char* failure = nullptr;
        ours = OurRate(clients, trips, failure);
        if (failure != nullptr) {
            state.SkipWithError(failure);
            return;
        }
    }
    state.counters["trips_per_s"] = ours;
    state.counters["anchor_trips_per_s"] = anchor;
    state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
}
// One iteration is already a complete run of thousands of trips. Real time is used because the
// work happens in other threads, which the main thread's CPU time would miss.
BENCHMARK(BM_ServerTimeRoundTrips)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
