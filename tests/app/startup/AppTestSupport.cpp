// Running the executable under test: fork and exec with pipes, a deadline
// and an optional interrupt.
#include "AppTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/ChildProcess.h"

namespace apptest {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "appcore_test_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    char* made = mkdtemp(buffer.data());
    fPath = made != nullptr ? made : "";
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (!fPath.empty())
        fs::remove_all(fPath, ec);
}

void WriteFile(const std::string& inPath, const std::string& inText)
{
    fs::create_directories(fs::path(inPath).parent_path());
    std::ofstream out(inPath, std::ios::binary);
    out << inText;
}

std::string ReadFile(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& inPath) { return fs::exists(inPath); }

// True once the process catches SIGINT (its handler is installed): an
// interrupt sent before that, while a loaded machine is still loading the
// program, would kill it by the default action instead of testing the
// program's own answer.
static bool CatchesInterrupt(pid_t inPid)
{
    std::ifstream status("/proc/" + std::to_string(inPid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0)
            continue;
        const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
        return (mask & (1ULL << (SIGINT - 1))) != 0;
    }
    return false;
}

// The processor time (user and system, in clock ticks) that the process
// and the children it waited for have used; -1 once it is gone.
static long long CpuTicks(pid_t inPid)
{
    std::ifstream stat("/proc/" + std::to_string(inPid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The fields after the command's name, which is in parentheses and may
    // hold spaces: the state is the third field, utime the fourteenth.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    long long ticks = 0;
    for (int index = 3; index <= 17 && fields >> field; ++index)
        if (index >= 14)
            ticks += std::strtoll(field.c_str(), nullptr, 10);
    return ticks;
}

// How often the program's processor time is read, and how much of it (in
// clock ticks, a hundredth of a second) within that span counts as work: a
// program idling on its timers uses less.
constexpr int kProgressSampleMs = 1000;
constexpr long long kProgressTicks = 5;

RunResult Run(const std::string& inProgram, const std::vector<std::string>& inArgs, const std::string& inHome,
              int inDeadlineMs, int inInterruptAfterMs, const std::function<bool()>& inInterruptWhen, int inSignal)
{
    RunResult result;
    // The environment is this process's with the test's own folders.
    std::vector<std::string> env;
    const std::map<std::string, std::string> homes = {{"HOME", inHome},
                                                      {"XDG_CONFIG_HOME", inHome + "/config"},
                                                      {"XDG_CACHE_HOME", inHome + "/cache"},
                                                      {"XDG_DATA_HOME", inHome + "/data"}};
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry(*e);
        if (homes.count(entry.substr(0, entry.find('='))) == 0)
            env.push_back(entry);
    }
    for (const auto& [name, value] : homes)
        env.push_back(name + "=" + value);
    // Under the address sanitizer, a program on a display allocates much of
    // its memory inside GTK and GLib, which are built without frame
    // pointers: the quick unwinder stops at g_malloc, and a leak there names
    // no caller (ours or the toolkit's). Such a child keeps whole stacks.
    if (std::getenv("DISPLAY") != nullptr)
        for (std::string& entry : env)
            if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
                entry += " fast_unwind_on_malloc=0 malloc_context_size=10";
    testsupport::ChildSpec spec;
    spec.fArgs.push_back(inProgram);
    spec.fArgs.insert(spec.fArgs.end(), inArgs.begin(), inArgs.end());
    spec.fEnv = std::move(env);
    int out[2], err[2], in[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0)
        return result;
    spec.fIn = in[0];
    spec.fOut = out[1];
    spec.fErr = err[1];
    spec.fClose = {in[0], in[1], out[0], out[1], err[0], err[1]};
    const pid_t pid = testsupport::StartChild(spec);
    if (pid < 0) {
        for (int fd : spec.fClose)
            close(fd);
        return result;
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    const auto start = std::chrono::steady_clock::now();
    const auto since = [](std::chrono::steady_clock::time_point inFrom) {
        return int(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inFrom).count());
    };
    // The run ends when the program does. The deadline only stops one that
    // no longer moves on: it counts from the program's last sign of work
    // (processor time it used, output it wrote), so that a program slowed
    // by a loaded machine or a sanitizer is not cut off while it works,
    // and one that waits for input or for itself stops there.
    auto lastProgress = start, lastSample = start;
    long long lastTicks = CpuTicks(pid);
    bool interrupted = false;
    std::chrono::steady_clock::time_point interruptedAt;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        const int elapsed = since(start);
        const bool due = (inInterruptAfterMs >= 0 && elapsed >= inInterruptAfterMs) ||
                         (!interrupted && inInterruptWhen && inInterruptWhen());
        if (due && !interrupted && CatchesInterrupt(pid)) {
            kill(pid, inSignal);
            interrupted = true;
            interruptedAt = std::chrono::steady_clock::now();
        }
        if (since(lastSample) >= kProgressSampleMs) {
            const long long ticks = CpuTicks(pid);
            if (ticks - lastTicks >= kProgressTicks)
                lastProgress = std::chrono::steady_clock::now();
            lastTicks = ticks;
            lastSample = std::chrono::steady_clock::now();
        }
        if (since(lastProgress) >= inDeadlineMs) {
            result.fTimedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 20) <= 0)
            continue;
        char buffer[4096];
        if (fds[0].revents != 0) {
            ssize_t n = read(out[0], buffer, sizeof(buffer));
            if (n <= 0) outOpen = false; else result.fOut.append(buffer, size_t(n));
        }
        if (fds[1].revents != 0) {
            ssize_t n = read(err[0], buffer, sizeof(buffer));
            if (n <= 0) errOpen = false; else result.fErr.append(buffer, size_t(n));
        }
        lastProgress = std::chrono::steady_clock::now();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (interrupted)
        result.fEndedAfterInterruptMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - interruptedAt)
                .count();
    close(in[1]);
    close(out[0]);
    close(err[0]);
    if (result.fTimedOut)
        result.fStatus = -1;
    else
        result.fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return result;
}

RunResult SampleWithProject(const std::string& inBundle, const std::string& inPack, const std::string& inFolder,
                            const std::string& inProject, const std::string& inHome)
{
    const std::string bundle = inFolder + "/Sample";
    fs::copy(inBundle, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle + "/Database/Data");
    fs::remove(bundle + "/Database/inuse.txt");
    fs::create_directories(inHome);
    return Run(inPack, {inProject, bundle + "/Database/Sample.8ZZ"}, inHome);
}

std::string SampleBundleWithComponent(const std::string& inBundle, const std::string& inSources,
                                      const std::string& inFolder, const std::string& inComponent)
{
    const fs::path folder(inFolder), bundle = folder / "Sample";
    fs::copy(inBundle, bundle, fs::copy_options::recursive);
    fs::remove_all(bundle / "Database/Data");
    fs::remove(bundle / "Database/inuse.txt");
    fs::create_directories(bundle / "Components");
    fs::copy(fs::path(inSources) / "tests/fixtures/components" / inComponent, bundle / "Components" / inComponent,
             fs::copy_options::recursive);
    fs::create_directories(folder / "Shop");
    fs::copy(fs::path(inSources) / "samples/Sample/Project", folder / "Shop/Project", fs::copy_options::recursive);
    fs::create_directories(folder / "home");
    return bundle.string();
}

}  // namespace apptest
