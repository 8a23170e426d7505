// Helpers of the network tests: a free port on 127.0.0.1, a temporary
// folder, and running a real client (curl, openssl) with an argument
// vector, its output captured.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestPorts.h"

extern char** environ;

namespace nettest {

// A port that nothing listens on now, claimed for this test program.
inline int PickFreePort() { return testsupport::ReservePort(); }

// A TCP port free on 127.0.0.1 whose UDP port of the same number is free
// too (a legacy server answers lookups there).
inline int PickFreeTcpAndUdpPort() { return testsupport::ReservePort(true); }

struct TempFolder {
    std::filesystem::path fPath;
    TempFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ovak-net-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        fPath = made != nullptr ? made : tmpl;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    std::filesystem::path Write(const std::string& inRelative, const std::string& inContent) const
    {
        std::filesystem::path p = fPath / inRelative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << inContent;
        return p;
    }
};

inline std::string ReadFile(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    int fExit = -1;
    std::string fOut;
    std::string fErr;
};

// Runs the program (searched in PATH) with the arguments; stdin from
// inInput (empty: /dev/null).
inline RunResult Run(const std::vector<std::string>& inArgs, const std::string& inInput = {})
{
    TempFolder io;
    auto outPath = io.fPath / "out", errPath = io.fPath / "err", inPath = io.fPath / "in";
    std::ofstream(inPath, std::ios::binary) << inInput;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const auto& a : inArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.fExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.fOut = ReadFile(outPath);
    result.fErr = ReadFile(errPath);
    return result;
}

// curl with a time limit and no proxy from the environment.
inline RunResult Curl(std::vector<std::string> inArgs)
{
    std::vector<std::string> args = {"curl", "-s", "--noproxy", "*", "--max-time", "10"};
    args.insert(args.end(), inArgs.begin(), inArgs.end());
    return Run(args);
}

// The status code of the first answer of "curl -i" output.
inline int StatusOf(const std::string& inCurlOutput)
{
    if (inCurlOutput.rfind("HTTP/", 0) != 0)
        return 0;
    size_t sp = inCurlOutput.find(' ');
    return sp == std::string::npos ? 0 : std::atoi(inCurlOutput.c_str() + sp + 1);
}

}  // namespace nettest

#include <arpa/inet.h>
#include <poll.h>
#include <signal.h>

namespace nettest {

// Sends raw bytes to 127.0.0.1:port, then reads until the peer closes or
// inWaitMs passes without data. Returns what came back; outClosed tells
// whether the peer closed the connection.
inline std::string RawExchange(int inPort, const std::string& inBytes, int inWaitMs = 3000, bool* outClosed = nullptr,
                               int inPauseBeforeReadMs = 0)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(inPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return answer;
    }
    size_t off = 0;
    while (off < inBytes.size()) {
        ssize_t n = ::send(fd, inBytes.data() + off, inBytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        off += size_t(n);
    }
    if (inPauseBeforeReadMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(inPauseBeforeReadMs));
    bool closed = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, inWaitMs) <= 0)
            break;
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        answer.append(buf, size_t(n));
    }
    if (outClosed != nullptr)
        *outClosed = closed;
    ::close(fd);
    return answer;
}

// Makes a self-signed certificate for 127.0.0.1 as "cert.pem" and "key.pem"
// in the folder (openssl req). True when both files exist.
inline bool MakeTestCertificate(const std::filesystem::path& inFolder)
{
    RunResult r = Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                       (inFolder / "key.pem").string(), "-out", (inFolder / "cert.pem").string(), "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    return r.fExit == 0 && std::filesystem::exists(inFolder / "cert.pem") &&
           std::filesystem::exists(inFolder / "key.pem");
}

// The Python http.server stub of the client tests (Basic and Digest
// challenges, a redirect, a proxy, an echo of any method, charsets, JSON,
// a picture, answers over the client's limits), on a port the test picks;
// ready once it printed "ready", stopped by its id. Another script of the
// tests (its path from the source root) may play the stub, given the port
// as its one argument.
class StubServer {
public:
    explicit StubServer(const std::string& inScript = "tests/platform/network/client/data/stub_server.py")
    {
        fPort = PickFreePort();
        std::string script = std::string(OVAK_SOURCE_DIR) + "/" + inScript;
        std::string port = std::to_string(fPort);
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>("python3"), script.data(), port.data(), nullptr};
        if (posix_spawnp(&fPid, "python3", &actions, nullptr, argv, environ) != 0)
            fPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string seen;
        while (fPid != 0 && seen.find("ready") == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            char buf[64];
            ssize_t n = ::poll(&p, 1, 30000) > 0 ? ::read(out[0], buf, sizeof buf) : 0;
            if (n <= 0)
                break;
            seen.append(buf, size_t(n));
        }
        // The read end stays open while the stub runs: it may still write.
        fOut = out[0];
        if (seen.find("ready") == std::string::npos)
            Stop();
    }
    ~StubServer() { Stop(); }
    StubServer(const StubServer&) = delete;
    StubServer& operator=(const StubServer&) = delete;
    void Stop()
    {
        if (fPid != 0) {
            ::kill(fPid, SIGTERM);
            ::waitpid(fPid, nullptr, 0);
            fPid = 0;
        }
        if (fOut >= 0) {
            ::close(fOut);
            fOut = -1;
        }
    }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    int fPort = 0;
    pid_t fPid = 0;
    int fOut = -1;
};

}  // namespace nettest
