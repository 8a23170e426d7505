// The process launcher's own parts: splitting command lines into words
// without a shell, feeding standard input while both outputs are read (with
// more bytes than a pipe holds, so a launcher that reads one stream at a time
// blocks), the working directory, polling a process until it ends, and a
// child that ends with the program that started it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/VProcessLauncher.h"

using ovak::VProcessLauncher;

TEST(ProcessLauncher, SplitsCommandLinesWithoutAShell)
{
    const struct {
        const char* fLine;
        std::vector<std::string> fWords;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"/bin/echo a  b\tc", {"/bin/echo", "a", "b", "c"}},
        {"prog \"two words\" x", {"prog", "two words", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\" end", {"prog", "", "end"}},
        {"prog \\\"quoted\\\" back\\\\slash", {"prog", "\"quoted\"", "back\\slash"}},
        {"prog a\\ b", {"prog", "a b"}},
        {"prog ; rm -rf x $(id) `id` | cat > f",
         {"prog", ";", "rm", "-rf", "x", "$(id)", "`id`", "|", "cat", ">", "f"}},
        {"prog \"unclosed quote", {"prog", "unclosed quote"}},
        {"prog trailing\\", {"prog", "trailing\\"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VProcessLauncher::SplitCommandLine(c.fLine), c.fWords) << c.fLine;
}

TEST(ProcessLauncher, FeedsInputWhileReadingBothOutputs)
{
    // 1 MB in; the child copies it to standard output and writes 300 kB to
    // standard error before it reads its input: far more than a pipe holds.
    std::string input;
    for (int i = 0; i < 1 << 20; ++i)
        input += char('a' + i % 26);
    VProcessLauncher launcher;
    launcher.SetExecutable("/bin/sh");
    launcher.SetArguments({"-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; cat"});
    launcher.SetStandardInput(input);
    launcher.SetCaptureOutput(true, true);
    ASSERT_TRUE(launcher.Start());
    std::string out, err;
    ASSERT_TRUE(launcher.Communicate(out, err, 120000));
    ASSERT_TRUE(launcher.WaitForExit(120000));
    EXPECT_TRUE(WIFEXITED(launcher.GetExitStatus()));
    EXPECT_EQ(WEXITSTATUS(launcher.GetExitStatus()), 0);
    EXPECT_EQ(out.size(), input.size());
    EXPECT_TRUE(out == input);
    EXPECT_EQ(err, std::string(300000, 'e'));
}

TEST(ProcessLauncher, WorkingDirectoryPathSearchAndStartFailure)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("launcher-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    VProcessLauncher pwd;
    pwd.SetExecutable("pwd");
    pwd.SetSearchPath(true);
    pwd.SetWorkingDirectory(dir.string());
    pwd.SetCaptureOutput(true, false);
    ASSERT_TRUE(pwd.Start());
    std::string out, err;
    EXPECT_TRUE(pwd.Communicate(out, err));
    EXPECT_TRUE(pwd.WaitForExit(-1));
    EXPECT_EQ(out, std::filesystem::canonical(dir).string() + "\n");
    std::filesystem::remove_all(dir);

    VProcessLauncher missing;
    missing.SetExecutable("/no/such/program");
    missing.SetCaptureOutput(true, true);
    EXPECT_FALSE(missing.Start());
    EXPECT_EQ(missing.GetPid(), 0);
}

TEST(ProcessLauncher, PollsAProcessUntilItEnds)
{
    int reason = 0;
    EXPECT_FALSE(VProcessLauncher::WaitForProcess(0, 10, reason));
    EXPECT_EQ(reason, 4);

    VProcessLauncher sleeper;
    sleeper.SetExecutable("/bin/sh");
    sleeper.SetArguments({"-c", "read line; exit 3"});
    sleeper.SetStandardInput("");   // a pipe the test keeps open: the child waits on it
    ASSERT_TRUE(sleeper.Start());
    const pid_t pid = sleeper.GetPid();
    EXPECT_FALSE(VProcessLauncher::WaitForProcess(pid, 10, reason));
    EXPECT_EQ(reason, 2);
    sleeper.Detach();
    // The detached child's input closed with the launcher's pipes: it ends.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i)
        ended = VProcessLauncher::WaitForProcess(pid, 10, reason, &status);
    ASSERT_TRUE(ended);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    // Reaped: no such process any more.
    EXPECT_FALSE(VProcessLauncher::WaitForProcess(pid, 10, reason));
    EXPECT_EQ(reason, 1);
}

namespace {

constexpr char kParentMode[] = "OVAK_LAUNCHER_TEST_PARENT";

// Starts "sleep 60" ending with its parent from a thread that ends at once.
bool StartSleeperFromAShortThread(VProcessLauncher& ioLauncher)
{
    ioLauncher.SetExecutable("/bin/sleep");
    ioLauncher.AddArgument("60");
    ioLauncher.SetEndsWithParent(true);
    ioLauncher.EnableProcessTreeKill(true);
    ioLauncher.SetQuietOutput(true);
    bool started = false;
    std::thread([&] { started = ioLauncher.Start(); }).join();
    return started;
}

bool EndsWithin(pid_t inPid, int inMs)
{
    for (int waited = 0; waited < inMs && VProcessLauncher::IsProcessRunning(inPid); waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !VProcessLauncher::IsProcessRunning(inPid);
}

}   // namespace

// The program the next test kills: this test binary run again in the
// parent mode, where it starts a child, names it, and waits to be killed.
TEST(ProcessLauncherParent, StartsAChildAndWaits)
{
    if (std::getenv(kParentMode) == nullptr)
        GTEST_SKIP() << "only run by the test of a child that ends with its parent";
    VProcessLauncher child;
    ASSERT_TRUE(StartSleeperFromAShortThread(child));
    std::printf("child %d\n", int(child.GetPid()));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(ProcessLauncher, AChildThatEndsWithItsParentOutlivesTheStartingTaskNotTheProgram)
{
    // The task that started it ended: the child runs on.
    VProcessLauncher child;
    ASSERT_TRUE(StartSleeperFromAShortThread(child));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(child.IsRunning());
    child.Shutdown();
    // A start that fails says so.
    VProcessLauncher missing;
    missing.SetExecutable("/no/such/program");
    missing.SetEndsWithParent(true);
    EXPECT_FALSE(missing.Start());
    EXPECT_EQ(missing.GetPid(), 0);

    // The program that started it is killed: the child ends too.
    VProcessLauncher parent;
    parent.SetExecutable(std::filesystem::read_symlink("/proc/self/exe").string());
    parent.SetArguments({"--gtest_filter=ProcessLauncherParent.StartsAChildAndWaits"});
    parent.SetEnvironment({{kParentMode, "1"}});
    parent.SetCaptureOutput(true, false);
    ASSERT_TRUE(parent.Start());
    std::string out;
    pid_t sleeper = 0;
    for (int waited = 0; waited < 20000 && sleeper == 0; waited += 10) {
        char chunk[256];
        out.append(chunk, parent.ReadFromChild(chunk, sizeof chunk));
        const size_t at = out.find("child ");
        if (at != std::string::npos && out.find('\n', at) != std::string::npos)
            sleeper = pid_t(std::atoi(out.c_str() + at + 6));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(sleeper, 0) << out;
    ASSERT_TRUE(VProcessLauncher::IsProcessRunning(sleeper));
    ::kill(parent.GetPid(), SIGKILL);
    EXPECT_TRUE(parent.WaitForExit(10000));
    EXPECT_TRUE(EndsWithin(sleeper, 10000));
    if (VProcessLauncher::IsProcessRunning(sleeper))
        ::kill(sleeper, SIGKILL);
}
