// The standard output of a program of the machine (a system tool a test
// checks a reading against), run with an argument vector and never through
// a shell. The program is looked up on PATH; its standard error is dropped.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// The program's output when it ran and ended with status 0, else nothing.
inline std::optional<std::string> ProgramOutput(const std::vector<std::string>& inArgs)
{
    int pipeFDs[2];
    if (inArgs.empty() || ::pipe2(pipeFDs, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : inArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFDs[1]);
    std::string text;
    if (spawned == 0) {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(pipeFDs[0], chunk, sizeof chunk)) > 0)
            text.append(chunk, size_t(n));
    }
    ::close(pipeFDs[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}   // namespace testsupport
