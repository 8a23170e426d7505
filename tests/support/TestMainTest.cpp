// The test programs' main: a program that crashes leaves no process and no
// folder behind. The test starts its own program as a first program would
// be started (without the watcher's variable); that run starts a server
// as its child and a daemon that left its parent, writes their pids and
// its folder, and aborts.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportVariable = "OVAK_TEST_MAIN_REPORT";

pid_t StartSleeper()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

bool IsGone(pid_t inPid)
{
    // A process that ended and was reaped; a zombie would still answer.
    return ::kill(inPid, 0) != 0 && errno == ESRCH;
}

TEST(TestMain, WhatACrashedProgramStartedEndsWithItAndItsFolderGoes)
{
    if (const char* report = std::getenv(kReportVariable)) {
        // The crashing run: a child, and a daemon found by its pid file.
        const pid_t child = StartSleeper();
        const fs::path pidFile = fs::path(std::getenv("TMPDIR")) / "daemon.pid";
        const pid_t leader = ::fork();
        if (leader == 0) {
            ::setsid();
            std::ofstream(pidFile) << StartSleeper() << "\n";
            ::_exit(0);
        }
        ASSERT_EQ(::waitpid(leader, nullptr, 0), leader);
        pid_t daemon = 0;
        std::ifstream(pidFile) >> daemon;
        ASSERT_GT(daemon, 0);
        std::ofstream(report) << child << " " << daemon << " " << fs::path(std::getenv("TMPDIR")).parent_path().string()
                              << "\n";
        const rlimit noCore{0, 0};
        (void)::setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    const std::string report = (fs::path(std::getenv("TMPDIR")) / "report.txt").string();
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "OVAK_TEST_WATCHER=", 18) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kReportVariable) + "=" + report);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=TestMain.WhatACrashedProgramStartedEndsWithItAndItsFolderGoes";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t run = 0;
    ASSERT_EQ(::posix_spawn(&run, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "the program ends as its tests did: " << status;
    pid_t child = 0, daemon = 0;
    std::string folder;
    std::ifstream(report) >> child >> daemon >> folder;
    ASSERT_GT(child, 0);
    ASSERT_GT(daemon, 0);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsGone(child)) << "the server the tests started";
    EXPECT_TRUE(IsGone(daemon)) << "the daemon that left its parent";
    EXPECT_FALSE(fs::exists(folder)) << folder;
}

}   // namespace
