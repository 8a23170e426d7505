// bench-libs: web coreruntime interpreter language values database opening methods platform_network platform_mac platform_core platform_ipc toolbox GTest::gtest
// The language's web clients against their references, in one run:
// - 1058 calling "phpversion" in a loop, against cgi-fcgi sending the same
//   request to the same php-cgi (goal: at least 1/1.2 of its rate);
// - 1157 fetching a small file of our own server with keep-alive, against
//   curl fetching it the same number of times on one connection (goal: at
//   least 1/1.5 of its rate).
// Counts: OVAK_BENCH_QUICK gives 200 PHP calls and 1,000 fetches, else
// 1,000 and 10,000.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "platform/network/IHTTPServer.h"
#include "web/VCallScriptPHP.h"
#include "web/VHTTPClientCommands.h"
#include "web/VPHPFastCGIHandler.h"

// Times two interpreter commands in pairs, each against an outside program doing the same work in
// the same run. Every benchmark first asks a lazily built fixture whether its service came up, and
// reports an error instead of a time if not. The PHP pair shares one php-cgi and its socket, and
// the HTTP pair shares one local server and its URL. On the interpreter side, a method declared by
// the fixture loops inside the language and leaves a tally in vDone, which the benchmark checks
// before it reports a rate. The outside programs are started through RunQuiet and judged by exit
// status.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Only the presence of the variable counts: setting it to 0 or to nothing still selects the short
// run.
bool Quick() { return std::getenv("OVAK_BENCH_QUICK") != nullptr; }
int PHPCalls() { return Quick() ? 200 : 1000; }
int Fetches() { return Quick() ? 1000 : 10000; }

// The comma expression runs both installers during static initialization, so the commands exist
// before a fixture builds its harness and runs code that names them.
const bool kInstalled = (ovak::web_InstallPHPCommands(), ovak::web_InstallHTTPClientCommands(), true);

// Runs a program with its output to /dev/null; its exit status.
int RunQuiet(const std::vector<std::string>& inArgs, const std::vector<std::string>& inEnvironment = {})
{
    // These arrays only borrow the characters of the caller's strings, which must outlive the
    // spawn. Both need a closing null pointer, since posix_spawnp takes no counts.
    std::vector<char*> argv, envp;
    for (const auto& a : inArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : inEnvironment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Keeps its -1 when the spawn fails. WIFEXITED is false for that value, so a program that
    // could not start returns -1, as does one ended by a signal.
    int status = -1;
    // A non-empty inEnvironment replaces the inherited one entirely rather than adding to it.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), inEnvironment.empty() ? environ : envp.data()) == 0)
        ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// php-cgi started by the system, once for both PHP benchmarks.
struct PHPFixture {
    PHPFixture()
    {
        fRoot = fs::temp_directory_path() / ("bench-php-" + std::to_string(::getpid()));
        fs::create_directories(fRoot / "resources");
        fs::create_directories(fRoot / "prefs");
        ovak::VPHPPlaces places;
        places.fPHPFolder = std::string(OVAK_SOURCE_DIR) + "/app_resources/php/Linux";
        places.fResourcesFolder = (fRoot / "resources").string();
        places.fPreferencesFolder = (fRoot / "prefs").string();
        ovak::SetPHPPlaces(&places);
        (void)ovak::VCallScriptPHP::GetDefaultMainScriptPosixPath(true);
        // This first call is made while the fixture is built, before a benchmark enters its timed
        // loop, so the start-up it causes is not measured.
        fOK = fHarness.Run("vOK:=Script call script(\"\";\"phpversion\";vV)") == 0 && fHarness.Bool("vOK");
        // Counts successes only: with $1 = 200 and one failed call, vDone ends at 199 and the
        // caller's comparison rejects the run.
        fHarness.AddMethod("loop", "vDone:=0\nFor (vI;1;$1)\nIf (Script call script(\"\";\"phpversion\";vV))\n"
                                   "vDone:=vDone+1\nEnd if\nEnd for");
        fHarness.DeclareMethods({"loop"});
    }
    // Asks PHP to quit before its folders go. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    ~PHPFixture()
    {
        (void)ovak::VCallScriptPHP::Quit8ZHandledFastCGI(true, true);
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    fs::path fRoot;
    interp_test::Harness fHarness;
    bool fOK = false;
};

PHPFixture& PHP()
{
    // Built on first use, so a run filtered to the HTTP benchmarks starts no PHP.
    static PHPFixture sFixture;
    return sFixture;
}

void BM_Anchor_CgiFcgiPhpVersion(benchmark::State& state)
{
    if (!PHP().fOK) {
        state.SkipWithError("php-cgi could not be started");
        return;
    }
    const std::string socket = ovak::VPHPFastCGIHandler::Get().GetSocketPath();
    const std::string main = ovak::VCallScriptPHP::GetDefaultMainScriptPosixPath(false);
    const std::vector<std::string> environment = {
        "PATH_TRANSLATED=" + main,     "_8Z_ScriptPath=php_command", "_8Z_Process=1",
        "_8Z_FunctionName=phpversion", "REQUEST_METHOD=GET",         "SERVER_PROTOCOL=HTTP/1.1",
    };
    // Each call starts a new cgi-fcgi process, so the anchor's time includes that start every
    // time.
    for (auto _ : state)
        for (int i = 0; i < PHPCalls(); ++i)
            if (RunQuiet({"cgi-fcgi", "-bind", "-connect", socket}, environment) != 0) {
                state.SkipWithError("cgi-fcgi failed");
                return;
            }
    // With one iteration, the item count is simply the number of calls, and the rate shown is
    // calls per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * PHPCalls());
}
BENCHMARK(BM_Anchor_CgiFcgiPhpVersion)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PHPCallScriptPhpVersion(benchmark::State& state)
{
    if (!PHP().fOK) {
        state.SkipWithError("php-cgi could not be started");
        return;
    }
    interp_test::Harness& h = PHP().fHarness;
    for (auto _ : state)
        if (h.Run("loop(" + std::to_string(PHPCalls()) + ")") != 0 || h.Real("vDone") != PHPCalls()) {
            state.SkipWithError("a PHP call failed");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * PHPCalls());
}
BENCHMARK(BM_PHPCallScriptPhpVersion)->Unit(benchmark::kMillisecond)->Iterations(1);

// Our own server on a port of its own, serving one small file.
struct ServerFixture {
    ServerFixture()
    {
        fRoot = fs::temp_directory_path() / ("bench-http-" + std::to_string(::getpid()));
        fs::create_directories(fRoot / "web");
        std::ofstream(fRoot / "web" / "small.txt") << std::string(512, 'x');
        fProject = ovak::GetHTTPServerComponent()->NewProject();
        auto& s = fProject->GetSettings();
        s.SetListeningAddress("127.0.0.1");
        s.SetAllowHTTP(true);
        s.SetAllowSSL(false);
        // Port 0 lets the system pick a free port, so the real number can be read only after
        // Start, when the URL is built.
        s.SetListeningPort(0);
        s.SetWebFolderPath((fRoot / "web").string());
        fOK = fProject->Start() == ovak::VE_OK;
        fURL = "http://127.0.0.1:" + std::to_string(fProject->GetBoundHTTPPort()) + "/small.txt";
        // Adds up the returned HTTP statuses, so 1,000 good fetches give 200,000, while a single
        // 404 among them gives 200,204 and fails the check.
        fHarness.AddMethod("fetch", "vDone:=0\nFor (vI;1;$1)\nvDone:=vDone+Http get(\"" + fURL + "\";vT;*)\nEnd for");
        fHarness.DeclareMethods({"fetch"});
        fOK = fOK && fHarness.Run("Declare text(vT)") == 0;
    }
    ~ServerFixture()
    {
        // The server is stopped before its web folder is deleted.
        fProject->Stop();
        fProject->Release();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    fs::path fRoot;
    ovak::IHTTPServerProject* fProject = nullptr;
    std::string fURL;
    interp_test::Harness fHarness;
    bool fOK = false;
};

ServerFixture& Server()
{
    static ServerFixture sFixture;
    return sFixture;
}

void BM_Anchor_CurlOneConnection(benchmark::State& state)
{
    if (!Server().fOK) {
        state.SkipWithError("the server did not start");
        return;
    }
    // One curl for every fetch: it keeps its connection from URL to URL.
    const fs::path config = Server().fRoot / "curl.cfg";
    {
        // The inner scope closes the stream, so the whole list is on disk before curl reads it.
        std::ofstream out(config);
        for (int i = 0; i < Fetches(); ++i)
            out << "url = \"" << Server().fURL << "\"\noutput = \"/dev/null\"\n";
    }
    // Only one process start is spread over all the fetches here, unlike in the PHP anchor. The
    // noproxy option keeps proxy settings inherited from the environment out of the path.
    for (auto _ : state)
        if (RunQuiet({"curl", "-s", "--noproxy", "*", "-K", config.string()}) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * Fetches());
}
BENCHMARK(BM_Anchor_CurlOneConnection)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HTTPGetKeepAlive(benchmark::State& state)
{
    if (!Server().fOK) {
        state.SkipWithError("the server did not start");
        return;
    }
    interp_test::Harness& h = Server().fHarness;
    for (auto _ : state)
        if (h.Run("fetch(" + std::to_string(Fetches()) + ")") != 0 || h.Real("vDone") != 200.0 * Fetches()) {
            state.SkipWithError("a fetch failed");
            return;
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * Fetches());
}
BENCHMARK(BM_HTTPGetKeepAlive)->Unit(benchmark::kMillisecond)->Iterations(1);

}   // namespace
