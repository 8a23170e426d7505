// bench-libs: pthread
// Requests per second of an action URL served by the built application (a
// web process runs a project method that answers "hello" through the web
// commands), against a minimal epoll HTTP server in this process that
// answers the same bytes, both loaded by wrk over keep-alive connections on
// 127.0.0.1 in the same run. The counters give wrk's requests per second;
// the manual time is the mean time of one request.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/support/SampleWebApplication.h"
#include "tests/platform/network/support/NetTestSupport.h"

namespace {

constexpr const char* kAnswer =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: 5\r\n\r\nhello";

// The anchor: one thread, one epoll set, every request answered at once.
class EpollServer {
public:
    EpollServer()
    {
        fListener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        int one = 1;
        (void)::setsockopt(fListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fPort = nettest::PickFreePort();
        address.sin_port = htons(uint16_t(fPort));
        if (::bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fListener, 128) != 0)
            fPort = 0;
        fEpoll = ::epoll_create1(0);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fListener;
        (void)::epoll_ctl(fEpoll, EPOLL_CTL_ADD, fListener, &event);
        fThread = std::thread([this] { Loop(); });
    }
    ~EpollServer()
    {
        fStop = true;
        fThread.join();
        ::close(fEpoll);
        ::close(fListener);
    }
    int Port() const { return fPort; }

private:
    void Loop()
    {
        epoll_event events[64];
        char buffer[16384];
        while (!fStop) {
            const int count = ::epoll_wait(fEpoll, events, 64, 100);
            for (int i = 0; i < count; ++i) {
                const int fd = events[i].data.fd;
                if (fd == fListener) {
                    for (int client; (client = ::accept4(fListener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                        epoll_event event{};
                        event.events = EPOLLIN;
                        event.data.fd = client;
                        (void)::epoll_ctl(fEpoll, EPOLL_CTL_ADD, client, &event);
                    }
                    continue;
                }
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) {
                    ::close(fd);
                    continue;
                }
                // wrk sends whole requests without bodies: one answer for each
                // end of headers read.
                const std::string_view read(buffer, size_t(n));
                for (size_t at = read.find("\r\n\r\n"); at != std::string_view::npos;
                     at = read.find("\r\n\r\n", at + 4))
                    (void)!::write(fd, kAnswer, std::char_traits<char>::length(kAnswer));
            }
        }
    }

    int fListener = -1;
    int fEpoll = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// The built application serving a copy of the sample project with a
// "Hello" web method, until the benchmark's end.
benchweb::SampleWebApplication* SharedApplication()
{
    static auto* application = new benchweb::SampleWebApplication(   // stopped at exit below
        {{"Methods/Hello", "//%attributes = {\"publishedWeb\":true}\nSend html text(\"hello\")\n"}}, "/8zaction/Hello");
    static const int stopAtExit = std::atexit([] { delete application; });
    (void)stopAtExit;
    return application;
}

// Clients without a cookie: every request opens a new session (a new web
// process), the oldest idle ones being evicted.
void BM_ActionURL_NewSessionEachRequest(benchmark::State& ioState)
{
    benchweb::SampleWebApplication* application = SharedApplication();
    if (!application->Ready()) {
        ioState.SkipWithError("the application did not start its web server");
        return;
    }
    benchweb::ReportWrk(ioState, "'" + application->URL("/8zaction/Hello") + "'", false);
}

// Every connection brings the cookie of one session: its web process
// serves the requests one after the other. Argument: the connections (16,
// 64, or 1). With one connection, each request waits for the answer of the
// one before, so the time is the whole hand-off chain of one request (HTTP
// thread, session, web process and back).
void BM_ActionURL_OneSession(benchmark::State& ioState)
{
    benchweb::SampleWebApplication* application = SharedApplication();
    if (!application->Ready()) {
        ioState.SkipWithError("the application did not start its web server");
        return;
    }
    const std::string cookie = benchweb::SessionCookie(application->URL("/8zaction/Hello"));
    if (cookie.empty()) {
        ioState.SkipWithError("no session cookie");
        return;
    }
    benchweb::ReportWrk(ioState, "-H 'Cookie: " + cookie + "' '" + application->URL("/8zaction/Hello") + "'", false,
                        int(ioState.range(0)));
}

void BM_Anchor_EpollServer(benchmark::State& ioState)
{
    EpollServer server;
    if (server.Port() == 0) {
        ioState.SkipWithError("no port for the anchor server");
        return;
    }
    benchweb::ReportWrk(ioState, "'http://127.0.0.1:" + std::to_string(server.Port()) + "/8zaction/Hello'", false,
                        int(ioState.range(0)));
}

}   // namespace

BENCHMARK(BM_ActionURL_NewSessionEachRequest)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// Argument: the connections.
BENCHMARK(BM_ActionURL_OneSession)
    ->Arg(16)
    ->Arg(64)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_EpollServer)
    ->Arg(16)
    ->Arg(64)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
