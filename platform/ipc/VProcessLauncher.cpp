#include "platform/ipc/VProcessLauncher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace ovak {

VProcessLauncher::~VProcessLauncher()
{
    if (fPid > 0)
        Shutdown(0);
}

bool VProcessLauncher::Start()
{
    if (IsRunning() || fExecutable.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(fExecutable.c_str()));
    for (const auto& a : fArguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    std::vector<char*> envp;
    if (!fEnvironment.empty()) {
        for (const auto& [name, value] : fEnvironment)
            envText.push_back(name + "=" + value);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    if (fTreeKill) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fQuiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, fExecutable.c_str(), &actions, &attributes, argv.data(),
                               envp.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        errno = rc;
        return false;
    }
    fPid = pid;
    return true;
}

bool VProcessLauncher::_Reap(bool inWait)
{
    if (fPid <= 0)
        return true;
    int status = 0;
    const pid_t done = ::waitpid(fPid, &status, inWait ? 0 : WNOHANG);
    if (done == fPid || (done < 0 && errno == ECHILD)) {
        fPid = 0;
        return true;
    }
    return false;
}

bool VProcessLauncher::IsRunning() { return fPid > 0 && !_Reap(false); }

void VProcessLauncher::Shutdown(int inGraceMs)
{
    if (fPid <= 0)
        return;
    const pid_t pid = fPid;
    const pid_t target = fTreeKill ? -pid : pid;
    if (!_Reap(false)) {
        ::kill(target, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(inGraceMs);
        while (!_Reap(false) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (fPid > 0) {
            ::kill(target, SIGKILL);
            (void)_Reap(true);
        }
    }
    // The workers a tree leader leaves behind go with their group.
    if (fTreeKill)
        ::kill(-pid, SIGKILL);
    fPid = 0;
}

bool VProcessLauncher::IsProcessRunning(pid_t inPid)
{
    if (inPid <= 0 || (::kill(inPid, 0) != 0 && errno != EPERM))
        return false;
    std::ifstream stat("/proc/" + std::to_string(inPid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

std::string VProcessLauncher::GetProcessPath(pid_t inPid)
{
    if (inPid <= 0)
        return {};
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(inPid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

bool VProcessLauncher::KillProcess(pid_t inPid)
{
    if (inPid <= 0)
        return false;
    if (::getpgid(inPid) == inPid)
        ::kill(-inPid, SIGKILL);
    return ::kill(inPid, SIGKILL) == 0 || errno == ESRCH;
}

}   // namespace ovak
