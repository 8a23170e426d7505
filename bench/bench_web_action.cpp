// bench-libs: pthread
// Requests per second of an action URL served by the built application (a
// web process runs a project method that answers "hello" through the web
// commands), against two anchors answering the same body: a minimal epoll
// HTTP server in this process, and nginx (the light build, one worker
// process) answering it from its configuration. All are loaded by wrk over
// keep-alive connections on 127.0.0.1 in the same run. The counters give
// wrk's requests per second; the manual time is the mean time of one
// request.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/SampleWebApplication.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"

extern char** environ;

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

// The second anchor: nginx with one worker process and a configuration of
// its own in a temporary folder, answering "hello" to every request, kept
// alive without a limit of requests per connection (wrk's connections are
// never closed by our server either). Port 0 when nginx is not installed
// or did not start.
class NginxServer {
public:
    NginxServer()
    {
        const char* program = "/usr/sbin/nginx";
        if (::access(program, X_OK) != 0)
            return;
        const int port = nettest::PickFreePort();
        const std::string folder = fTemp.Path();
        std::ofstream(folder + "/nginx.conf")
            << "worker_processes 1;\n"
               "daemon off;\n"
               "pid "
            << folder
            << "/nginx.pid;\n"
               "error_log "
            << folder
            << "/error.log;\n"
               "events { worker_connections 1024; }\n"
               "http {\n"
               "  access_log off;\n"
               "  client_body_temp_path "
            << folder
            << "/body;\n"
               "  keepalive_requests 100000000;\n"
               "  keepalive_timeout 60s;\n"
               "  server {\n"
               "    listen 127.0.0.1:"
            << port
            << ";\n"
               "    location / { default_type \"text/html; charset=UTF-8\"; return 200 \"hello\"; }\n"
               "  }\n"
               "}\n";
        const std::string prefix = folder + "/";
        const std::string conf = folder + "/nginx.conf";
        std::vector<char*> argv{const_cast<char*>(program),
                                const_cast<char*>("-q"),
                                const_cast<char*>("-p"),
                                const_cast<char*>(prefix.c_str()),
                                const_cast<char*>("-c"),
                                const_cast<char*>(conf.c_str()),
                                nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const bool spawned = ::posix_spawn(&fPid, program, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            fPid = -1;
            return;
        }
        // Started once its port answers; given up after ten seconds.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (nettest::Curl(
                    {"-s", "-o", "/dev/null", "-w", "%{http_code}", "http://127.0.0.1:" + std::to_string(port) + "/"})
                    .fOut == "200") {
                fPort = port;
                return;
            }
            int status = 0;
            if (::waitpid(fPid, &status, WNOHANG) == fPid) {
                fPid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~NginxServer()
    {
        if (fPid <= 0)
            return;
        (void)::kill(fPid, SIGTERM);
        int status = 0;
        (void)::waitpid(fPid, &status, 0);
    }
    int Port() const { return fPort; }

private:
    apptest::TempDir fTemp;
    pid_t fPid = -1;
    int fPort = 0;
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

void BM_Anchor_Nginx(benchmark::State& ioState)
{
    NginxServer server;
    if (server.Port() == 0) {
        ioState.SkipWithError("nginx (nginx-light) is not installed or did not start");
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
BENCHMARK(BM_Anchor_Nginx)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
