// A remote client application of its own process (the ovak_cs_client
// tool) driven line by line, for the client/server tests that need real
// clients; the including test names the tool and the application's
// resources (OVAK_CS_CLIENT, OVAK_APP_RESOURCES).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

// A client process driven line by line through its standard input and
// output, with generous limits (the machine may be loaded).
class ClientProcess {
public:
    ClientProcess(const std::string& inAddress, const std::string& inUser)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {OVAK_CS_CLIENT, inAddress, inUser, OVAK_APP_RESOURCES};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&fPid, OVAK_CS_CLIENT, &actions, nullptr, argv.data(), environ) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        fIn = in[1];
        fOut = out[0];
    }
    ~ClientProcess()
    {
        Quit();
        if (fOut >= 0)
            ::close(fOut);
    }
    void Send(const std::string& inLine)
    {
        const std::string line = inLine + "\n";
        ASSERT_EQ(::write(fIn, line.data(), line.size()), ssize_t(line.size()));
    }
    // The next line the client prints ("" once it ended or after 60 s).
    std::string Next()
    {
        for (;;) {
            const size_t end = fBuffer.find('\n');
            if (end != std::string::npos) {
                std::string line = fBuffer.substr(0, end);
                fBuffer.erase(0, end + 1);
                return line;
            }
            pollfd p{fOut, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0)
                return "";
            char chunk[4096];
            const ssize_t n = ::read(fOut, chunk, sizeof chunk);
            if (n <= 0)
                return "";
            fBuffer.append(chunk, size_t(n));
        }
    }
    std::string Ask(const std::string& inLine)
    {
        Send(inLine);
        return Next();
    }
    // Closes its input: the client closes its connection and ends.
    int Quit()
    {
        if (fIn >= 0) {
            ::close(fIn);
            fIn = -1;
        }
        if (fPid <= 0)
            return -1;
        int status = 0;
        (void)::waitpid(fPid, &status, 0);
        fPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Started() const { return fPid > 0; }

private:
    pid_t fPid = -1;
    int fIn = -1;
    int fOut = -1;
    std::string fBuffer;
};

template <class F>
bool WaitFor(F inCondition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}   // namespace
