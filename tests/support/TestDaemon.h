// A server process that a test starts and ends: spawned with an argument
// vector, its standard output read line by line, ended by its pid (SIGTERM,
// then SIGKILL) when the object goes. Readiness is a line the server prints
// or a port that accepts connections, each waited for with a generous limit.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/WaitUntil.h"

extern char** environ;

namespace testdaemon {

class Daemon {
public:
    // With inWithStandardError, its standard error is read among its
    // output lines too.
    explicit Daemon(const std::vector<std::string>& inArgs, bool inWithStandardError = false)
    {
        int pipeFDs[2];
        if (::pipe2(pipeFDs, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], 1);
        if (inWithStandardError)
            posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], 2);
        std::vector<char*> argv;
        for (const auto& a : inArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&fPID, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            fPID = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFDs[1]);
        fOut = pipeFDs[0];
    }
    ~Daemon() { Stop(); }
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    bool IsRunning() const { return fPID > 0; }

    // The next line of its output, or empty after inTimeoutMs or its end.
    std::string ReadLine(int inTimeoutMs = 60000)
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs) * testsupport::kDeadlineScale;
        for (;;) {
            const size_t end = fBuffer.find('\n');
            if (end != std::string::npos) {
                std::string line = fBuffer.substr(0, end);
                fBuffer.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fOut, POLLIN, 0};
            if (fOut < 0 || left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return std::string();
            char chunk[4096];
            const ssize_t n = ::read(fOut, chunk, sizeof chunk);
            if (n <= 0) {
                fEnded = n == 0;
                return std::string();
            }
            fBuffer.append(chunk, size_t(n));
        }
    }

    // Whether its output has ended and every line of it was read (an empty
    // line read before is a blank line of the output then, not its end).
    bool AtEnd() const { return fEnded && fBuffer.empty(); }

    // Waits at most inTimeoutMs for the process to end: its exit status,
    // 128 + the signal that ended it, or -1 when it still runs.
    int WaitForExit(int inTimeoutMs)
    {
        if (fPID <= 0)
            return fStatus;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs) * testsupport::kDeadlineScale;
        for (;;) {
            int status = 0;
            if (::waitpid(fPID, &status, WNOHANG) == fPID) {
                fPID = -1;
                fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return fStatus;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // SIGTERM, then the status of its end (as WaitForExit), or -1 when it
    // had to be killed after inTimeoutMs.
    int Terminate(int inTimeoutMs = 5000)
    {
        if (fPID <= 0)
            return fStatus;
        ::kill(fPID, SIGTERM);
        const int status = WaitForExit(inTimeoutMs);
        if (status >= 0)
            return status;
        ::kill(fPID, SIGKILL);
        ::waitpid(fPID, nullptr, 0);
        fPID = -1;
        return -1;
    }

    pid_t GetPID() const { return fPID; }

    // The stacks of every thread of the process while it still runs, as
    // gdb prints them: what a test shows of a child that did not end in
    // time, so that the failure says where it waited. A line that says why
    // when there are none (gdb missing, the process gone, no ptrace here).
    std::string ThreadStacks() const
    {
        if (fPID <= 0)
            return "(no stacks: the process has ended)\n";
        const std::string command = "command -v gdb >/dev/null 2>&1 || { echo '(no stacks: gdb is not installed)'; "
                                    "exit; }; gdb -p " +
                                    std::to_string(fPID) + " -batch -ex 'thread apply all bt' 2>&1";
        std::string stacks;
        if (FILE* gdb = ::popen(command.c_str(), "r")) {
            char chunk[4096];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, gdb)) > 0;)
                stacks.append(chunk, n);
            (void)::pclose(gdb);
        }
        return stacks.empty() ? "(no stacks: gdb printed nothing)\n" : stacks;
    }

    // Ends the process by its pid and waits for it.
    void Stop()
    {
        (void)Terminate();
        if (fOut >= 0)
            ::close(fOut);
        fOut = -1;
    }

private:
    pid_t fPID = -1;
    int fStatus = -1;
    int fOut = -1;
    std::string fBuffer;
    bool fEnded = false;
};

// True once 127.0.0.1:port accepts a connection (tried for inTimeoutMs).
inline bool WaitForPort(int inPort, int inTimeoutMs = 60000)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(inTimeoutMs) * testsupport::kDeadlineScale;
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(inPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}   // namespace testdaemon
