// The PHP commands in the built application, whose sample database is a
// packed project: web methods run PHP functions through Debian's php-cgi,
// started by the application with the database's "php.ini", and the
// interpreter ends with the application when the application is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc/VProcessLauncher.h"
#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so the zero bytes of a /proc command line survive. A file
// that cannot be opened, such as the stat of a process that has just ended, gives an empty string
// and no error.
std::string ReadFile(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The fields of /proc/<pid>/stat after the command name: state, parent,
// group.
bool ProcStat(pid_t inPid, char& outState, pid_t& outParent, pid_t& outGroup)
{
    const std::string line = ReadFile("/proc/" + std::to_string(inPid) + "/stat");
    // The command name stands in parentheses and may hold spaces or a ')' of its own, so the last
    // ')' is the one that ends it. From "12 (a b) S 7 12 ..." the rest read is "S 7 12 ...": state
    // S, parent 7, group 12.
    const size_t close = line.rfind(')');
    // The process may have ended after it was listed; its text is then empty and it is skipped by
    // the callers.
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 2));
    long parent = 0, group = 0;
    rest >> outState >> parent >> group;
    outParent = pid_t(parent);
    outGroup = pid_t(group);
    // False when one of the three fields could not be read; the outputs hold nothing useful then.
    return bool(rest);
}

// A snapshot of the process numbers: the entries of /proc whose names are digits only, so "self"
// or "net" are left out. Processes may end or start while the list is used, so each later read
// must accept that one is gone. If /proc cannot be opened, the error code overload gives an empty
// list instead of throwing.
std::vector<pid_t> AllProcesses()
{
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            pids.push_back(pid_t(std::stol(name)));
    }
    return pids;
}

// The running process whose executable is inExecutable.
pid_t ProcessOf(const std::string& inExecutable)
{
    for (pid_t pid : AllProcesses())
        if (ovak::VProcessLauncher::GetProcessPath(pid) == inExecutable &&
            ovak::VProcessLauncher::IsProcessRunning(pid))
            return pid;
    // Zero means not found. The caller must check it before sending a signal, because kill with
    // process 0 reaches the caller's whole process group.
    return 0;
}

// The interpreter the application started (a child of it), then its
// workers (its process group).
std::vector<pid_t> InterpretersOf(pid_t inApplication)
{
    // First pass: find the child by its parent and by "php" in its executable path. If several
    // children match, the last one listed is kept.
    pid_t leader = 0;
    for (pid_t pid : AllProcesses()) {
        char state = 0;
        pid_t parent = 0, group = 0;
        if (ProcStat(pid, state, parent, group) && parent == inApplication &&
            ovak::VProcessLauncher::GetProcessPath(pid).find("php") != std::string::npos)
            leader = pid;
    }
    if (leader == 0)
        return {};
    // The leader goes first, since the test reads the command line of element 0. The second pass
    // relies on the interpreter leading its own process group, so that its process number is also
    // the group number of its workers.
    std::vector<pid_t> group = {leader};
    for (pid_t pid : AllProcesses()) {
        char state = 0;
        pid_t parent = 0, processGroup = 0;
        // A process in state Z has already ended and only waits for its parent to collect it, so
        // it does not count as a worker.
        if (pid != leader && ProcStat(pid, state, parent, processGroup) && processGroup == leader && state != 'Z')
            group.push_back(pid);
    }
    return group;
}

// Each test gets its own folder, port and running application. SetUp only records in fReady
// whether the application answered, and the test asserts it with the captured output. fTemp is
// declared before fApp, so the folder is destroyed after the object that runs the application from
// it.
class PHPSampleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does,
        // with an application that was never started.
        if (!fs::exists("/usr/bin/php-cgi"))
            GTEST_SKIP() << "php-cgi is not installed (scripts/install-deps.sh installs it)";
        fHome = fTemp.Path() + "/home";
        fs::create_directories(fHome);
        fPort = nettest::PickFreePort();
        const std::string script = fTemp.Path() + "/functions.php";
        apptest::WriteFile(script, "<?php\nfunction echo_args() { return func_get_args(); }\n"
                                   "function same($v) { return $v; }\n");
        const std::string web = "//%attributes = {\"publishedWeb\":true}\n";
        // The call is left open on purpose: each use below adds the function name, the variable
        // for the result, the arguments and the closing parenthesis.
        const std::string call = "Script call script(\"" + script + "\";";
        std::map<std::string, std::string> methods;
        methods["Methods/Stop"] = web + "<>stop:=True\nSend html text(\"bye\")\n";
        // The results of the functions by the kind of the variable.
        methods["Methods/Results"] = web + "$r:=\"\"\n$ok:=" + call +
                                     "\"echo_args\";$r;\"abc\";12;True;?25:01:01?)\n"
                                     "Declare longint($up)\n$ok1:=" +
                                     call +
                                     "\"same\";$up;\"1.9\")\n"
                                     "Declare longint($down)\n$ok2:=" +
                                     call +
                                     "\"same\";$down;\"-1.9\")\n"
                                     "Declare boolean($b)\n$ok3:=" +
                                     call +
                                     "\"same\";$b;\"2\")\n"
                                     "Send html text(Value to text($ok)+\"|\"+$r+\"|\"+Value to text($ok1)+"
                                     "Value to text($up)+\"|\"+Value to text($ok2)+Value to text($down)+\"|\"+"
                                     "Value to text($ok3)+Value to text($b))\n";
        // The start-up method keeps running until the Stop method sets the shared variable, or for
        // 120000 milliseconds at most, so an abandoned run ends by itself.
        const std::string startup = "<>stop:=False\n$end:=Milli seconds+120000\n"
                                    "While ((Not(<>stop)) & (Milli seconds<$end))\n"
                                    "\tDelay process(Current process number; 2)\n"
                                    "End while\n";
        fBundle = webtest::MakeSampleWebBundle(OVAK_SAMPLE_BUNDLE, fTemp.Path(), fPort, "", startup, methods);
        ASSERT_FALSE(fBundle.empty());
        fReady = fApp.Start(fBundle, fHome, fPort, 150000);
    }
    void TearDown() override
    {
        // Stop comes first in the condition so that it also runs after the kill. The exit status
        // is checked only when the application was left to end by itself, as a killed one cannot
        // report 0.
        if (fApp.Stop() && !fKilled) {
            EXPECT_EQ(fApp.Result().fStatus, 0) << fApp.Result().fOut << fApp.Result().fErr;
        }
    }
    std::string Body(const std::string& inPath)
    {
        // The option "-i" puts the headers in front of the body, and the first empty line
        // separates them. Without such a line the whole output is returned, so a failed comparison
        // shows what curl did get.
        const std::string out = nettest::Curl({"-s", "-i", "--max-time", "60", fApp.URL(inPath)}).fOut;
        const size_t at = out.find("\r\n\r\n");
        return at == std::string::npos ? out : out.substr(at + 4);
    }

    apptest::TempDir fTemp;
    std::string fBundle, fHome;
    int fPort = 0;
    bool fReady = false;
    bool fKilled = false;
    webtest::SampleRun fApp;
};

}   // namespace

TEST_F(PHPSampleRun, FunctionsAnswerThroughTheMainScriptAndTheInterpreterEndsWithTheApplication)
{
    ASSERT_TRUE(fReady) << fApp.Result().fOut << fApp.Result().fErr;
    // The parts are split by "|". The arguments come back as a JSON array in the text variable,
    // with the time kept above 24 hours. "1.9" becomes 1 and "-1.9" becomes -1, so the fraction is
    // cut off toward zero and not rounded. "2" becomes True in a boolean variable. The True before
    // each value is the success result of its call.
    EXPECT_EQ(Body("/8zaction/Results"), "True|[\"abc\",12,true,\"25:01:01\"]|True1|True-1|TrueTrue");

    // Killed, the application leaves no interpreter behind.
    const pid_t application = ProcessOf(fs::canonical(fBundle + "/bin/Sample").string());
    ASSERT_GT(application, 0);
    // The list must be taken before the kill: once the application is dead its children get
    // another parent, and the search by parent would find nothing.
    const std::vector<pid_t> interpreters = InterpretersOf(application);
    ASSERT_FALSE(interpreters.empty());
    // It runs with the database's "php.ini", which runs the main script first.
    std::vector<std::string> arguments;
    std::istringstream cmdline(ReadFile("/proc/" + std::to_string(interpreters[0]) + "/cmdline"));
    // The kernel separates the arguments with zero bytes, so getline splits on '\0': the program
    // is element 0, "-c" element 1 and the path of the settings file element 2.
    for (std::string argument; std::getline(cmdline, argument, '\0');)
        arguments.push_back(argument);
    ASSERT_GE(arguments.size(), 3u);
    EXPECT_EQ(arguments[1], "-c");
    EXPECT_TRUE(arguments[2].ends_with("/Resources/php.ini")) << arguments[2];
    // The expected path is made canonical because the settings hold the resolved path, which
    // differs from fBundle when the temporary folder is reached through a link.
    EXPECT_NE(ReadFile(arguments[2])
                  .find("auto_prepend_file = \"" + fs::canonical(fBundle).string() +
                        "/Resources/php/Linux/_8Z_Execute_PHP.php\""),
              std::string::npos)
        << ReadFile(arguments[2]);
    ::kill(application, SIGKILL);
    // Tells TearDown not to expect exit status 0.
    fKilled = true;
    for (pid_t pid : interpreters) {
        // The interpreter ends a little after the application, so each process gets up to ten
        // seconds, polled every 20 milliseconds, and the loop stops as soon as it is gone.
        for (int waited = 0; waited < 10000 && ovak::VProcessLauncher::IsProcessRunning(pid); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(ovak::VProcessLauncher::IsProcessRunning(pid)) << pid;
        // A survivor has already failed the test; it is killed here so that it does not outlive
        // the run.
        if (ovak::VProcessLauncher::IsProcessRunning(pid))
            ::kill(pid, SIGKILL);
    }
}
