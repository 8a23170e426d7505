// The test programs' main: a program that crashes, or whose own process is
// killed outright, leaves no process and no folder behind. The test starts
// its own program as a first program would be started (without the
// watcher's variable); that run starts a server as its child and a daemon
// that left its parent, writes their pids and its folder, and aborts (or
// waits to be killed).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kReportVariable = "OVAK_TEST_MAIN_REPORT";
// Set in the run whose watcher the test kills: it waits instead of aborting.
constexpr const char* kWaitVariable = "OVAK_TEST_MAIN_WAIT";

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

// Ended, or a zombie left to a parent that may not reap it (the machine's
// first process, once the watcher that would have reaped it was killed).
bool HasEnded(pid_t inPid)
{
    if (IsGone(inPid))
        return true;
    std::ifstream stat("/proc/" + std::to_string(inPid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || (close + 2 < line.size() && line[close + 2] == 'Z');
}

// The run inside the run: starts what a crashed or killed program leaves
// behind, reports it, then ends as the outer test asked.
void LeaveProcessesAndEnd(const char* inReport)
{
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
    // Written whole, then renamed: the outer test may read it at any time.
    const std::string partial = std::string(inReport) + ".partial";
    std::ofstream(partial) << child << " " << daemon << " " << fs::path(std::getenv("TMPDIR")).parent_path().string()
                           << "\n";
    fs::rename(partial, inReport);
    const rlimit noCore{0, 0};
    (void)::setrlimit(RLIMIT_CORE, &noCore);
    if (std::getenv(kWaitVariable) != nullptr) {
        for (;;)
            ::pause();
    }
    std::abort();
}

struct Leftovers {
    pid_t fChild = 0, fDaemon = 0;
    std::string fFolder;
};

// Starts this program's test inFilter as a first program, with the report
// variable (and the wait variable when inWait); its pid.
pid_t StartInnerRun(const std::string& inFilter, const std::string& inReport, bool inWait)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "OVAK_TEST_WATCHER=", 18) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kReportVariable) + "=" + inReport);
    if (inWait)
        env.push_back(std::string(kWaitVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + inFilter;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t run = 0;
    if (::posix_spawn(&run, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return 0;
    return run;
}

Leftovers ReadReport(const std::string& inReport)
{
    Leftovers left;
    std::ifstream(inReport) >> left.fChild >> left.fDaemon >> left.fFolder;
    return left;
}

TEST(TestMain, WhatACrashedProgramStartedEndsWithItAndItsFolderGoes)
{
    if (const char* report = std::getenv(kReportVariable)) {
        LeaveProcessesAndEnd(report);
        return;
    }
    const std::string report = (fs::path(std::getenv("TMPDIR")) / "report.txt").string();
    const pid_t run = StartInnerRun("TestMain.WhatACrashedProgramStartedEndsWithItAndItsFolderGoes", report, false);
    ASSERT_GT(run, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "the program ends as its tests did: " << status;
    const Leftovers left = ReadReport(report);
    ASSERT_GT(left.fChild, 0);
    ASSERT_GT(left.fDaemon, 0);
    ASSERT_FALSE(left.fFolder.empty());
    EXPECT_TRUE(IsGone(left.fChild)) << "the server the tests started";
    EXPECT_TRUE(IsGone(left.fDaemon)) << "the daemon that left its parent";
    EXPECT_FALSE(fs::exists(left.fFolder)) << left.fFolder;
}

// The program's own process killed with SIGKILL: it cleans nothing itself;
// its tests, their server, the daemon and the folder go all the same.
TEST(TestMain, WhatAKilledProgramStartedEndsAfterItAndItsFolderGoes)
{
    if (const char* report = std::getenv(kReportVariable)) {
        LeaveProcessesAndEnd(report);
        return;
    }
    const std::string report = (fs::path(std::getenv("TMPDIR")) / "killed-report.txt").string();
    const pid_t run = StartInnerRun("TestMain.WhatAKilledProgramStartedEndsAfterItAndItsFolderGoes", report, true);
    ASSERT_GT(run, 0);
    // The inner tests report once everything runs (the bound only stops a
    // run that never gets there).
    const auto reportBound = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < reportBound)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(report));
    const Leftovers left = ReadReport(report);
    ASSERT_GT(left.fChild, 0);
    ASSERT_GT(left.fDaemon, 0);
    ASSERT_FALSE(left.fFolder.empty());
    ASSERT_EQ(::kill(run, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while ((!HasEnded(left.fChild) || !HasEnded(left.fDaemon) || fs::exists(left.fFolder)) &&
           std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(HasEnded(left.fChild)) << "the server the tests started";
    EXPECT_TRUE(HasEnded(left.fDaemon)) << "the daemon that left its parent";
    EXPECT_FALSE(fs::exists(left.fFolder)) << left.fFolder;
}

}   // namespace
