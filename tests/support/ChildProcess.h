// Starting a program from a test program that has threads. The child of a
// fork in such a program may only make system calls until it runs the
// program: an allocation there (building the argument vector, opening a
// FILE, looking the program up on PATH, setenv) can wait forever on a lock
// that another thread held at the fork. Everything the child needs is made
// here before the fork, and the child only moves descriptors and execs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ChildSpec {
    // The program first; a name without '/' is looked up on PATH.
    std::vector<std::string> fArgs;
    // The child's whole environment; empty: this process's.
    std::vector<std::string> fEnv;
    // Descriptors the child gets as its standard input, output and error
    // (-1: this process's own).
    int fIn = -1;
    int fOut = -1;
    int fErr = -1;
    // Descriptors the child closes (the ends of pipes that are this
    // process's).
    std::vector<int> fClose;
    // The child is killed when this process ends first.
    bool fEndsWithParent = false;
};

// The program's full path: the name itself when it holds a '/', else the
// first executable of that name on PATH, else the name (its exec fails).
inline std::string FindProgram(const std::string& inName)
{
    if (inName.find('/') != std::string::npos)
        return inName;
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + inName;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return inName;
}

// Starts the program; its process number, or -1 when it could not fork (a
// child whose exec fails exits with 127).
inline pid_t StartChild(const ChildSpec& inSpec)
{
    if (inSpec.fArgs.empty())
        return -1;
    const std::string program = FindProgram(inSpec.fArgs[0]);
    std::vector<char*> argv;
    for (const std::string& a : inSpec.fArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (!inSpec.fEnv.empty()) {
        for (const std::string& e : inSpec.fEnv)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }
    char* const* env = inSpec.fEnv.empty() ? environ : envp.data();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: system calls only from here on.
    if (inSpec.fEndsWithParent) {
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);   // the parent ended before the death signal was set
    }
    const int wanted[3] = {inSpec.fIn, inSpec.fOut, inSpec.fErr};
    for (int target = 0; target < 3; ++target)
        if (wanted[target] >= 0 && wanted[target] != target)
            ::dup2(wanted[target], target);
    for (const int fd : inSpec.fClose)
        if (fd > 2)
            ::close(fd);
    ::execve(program.c_str(), argv.data(), env);
    ::_exit(127);
}

// Waits for the child; its exit status, 128 + the signal that ended it, or
// -1 when it cannot be waited for.
inline int WaitChild(pid_t inPid)
{
    if (inPid < 0)
        return -1;
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(inPid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got != inPid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Runs the program to its end; its status as WaitChild says it.
inline int RunChild(const ChildSpec& inSpec) { return WaitChild(StartChild(inSpec)); }

// Runs the program and answers what it wrote on its standard output, and
// its status in outStatus when given.
inline std::string ChildOutput(ChildSpec inSpec, int* outStatus = nullptr)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        if (outStatus != nullptr)
            *outStatus = -1;
        return std::string();
    }
    inSpec.fOut = ends[1];
    const pid_t pid = StartChild(inSpec);
    ::close(ends[1]);
    std::string text;
    char chunk[4096];
    ssize_t n = 0;
    while (pid >= 0 && ((n = ::read(ends[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            text.append(chunk, size_t(n));
    ::close(ends[0]);
    const int status = WaitChild(pid);
    if (outStatus != nullptr)
        *outStatus = status;
    return text;
}

}   // namespace testsupport
