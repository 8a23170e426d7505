// Runs a program of the machine (a reader of the files the tests write)
// with an argument vector, never through a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace ietest {

// Runs a program with an argument vector; its standard output into outText.
inline int RunProgram(const std::vector<std::string>& inArgs, std::string* outText, const std::string& inDir)
{
    const std::string out = inDir + "/program.out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (inDir + "/program.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& a : inArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    (void)waitpid(pid, &status, 0);
    if (outText != nullptr) {
        std::ifstream in(out, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        *outText = s.str();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}   // namespace ietest
