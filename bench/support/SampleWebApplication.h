// For the benchmarks that load the built application with wrk: a copy of the
// sample project with the given methods and a "Stop" action, served on
// 127.0.0.1 until the benchmark's end, and wrk's figures for a load.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tests/app/startup/AppTestSupport.h"
#include "tests/platform/network/support/NetTestSupport.h"
#include "tests/web/e2e/WebSampleBundle.h"

namespace benchweb {

class SampleWebApplication {
public:
    // Ready once inReadyPath answers 200.
    SampleWebApplication(std::map<std::string, std::string> inMethods, const std::string& inReadyPath)
    {
        namespace fs = std::filesystem;
        const fs::path exe = fs::read_symlink("/proc/self/exe");
        fPort = nettest::PickFreePort();
        inMethods["Methods/Stop"] = "//%attributes = {\"publishedWeb\":true}\n<>stop:=True\nSend html text(\"bye\")\n";
        const std::string bundle = webtest::MakeSampleWebBundle(
            (exe.parent_path().parent_path() / "samples/Sample").string(), fTemp.Path(), fPort, "",
            "<>stop:=False\nWhile (Not(<>stop))\n\tDelay process(Current process number; 2)\nEnd while\n", inMethods);
        if (bundle.empty())
            return;
        const std::string home = fTemp.Path() + "/home";
        fs::create_directories(home);
        fReady = fApp.Start(bundle, home, fPort, 600000, inReadyPath);
    }
    bool Ready() const { return fReady; }
    std::string URL(const std::string& inPath) const { return "http://127.0.0.1:" + std::to_string(fPort) + inPath; }
    const std::string& TempPath() const { return fTemp.Path(); }

private:
    apptest::TempDir fTemp;
    int fPort = 0;
    bool fReady = false;
    webtest::SampleRun fApp;
};

struct WrkFigures {
    double fPerSecond = 0;   // 0 when wrk did not run
    bool fAllOK = true;      // no answer other than 2xx or 3xx
};

// wrk for three seconds, with the options and URL given (quoted by the
// caller) over inConnections keep-alive connections: two threads, or one
// for a single connection (each request then waits for the answer before
// it: the time of one exchange).
inline WrkFigures Wrk(const std::string& inArguments, int inConnections = 16)
{
    const std::string command =
        std::string(inConnections <= 1 ? "wrk -t1 -c1 -d3s "
                                       : "wrk -t2 -c" + std::to_string(inConnections) + " -d3s ") +
        inArguments + " 2>&1";
    WrkFigures figures;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    if (!pipe)
        return figures;
    std::string out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
        out += line;
    figures.fAllOK = out.find("Non-2xx or 3xx responses") == std::string::npos;
    const size_t at = out.find("Requests/sec:");
    figures.fPerSecond = at == std::string::npos ? 0 : std::atof(out.c_str() + at + 13);
    return figures;
}

// The manual time of one request and the requests per second; with
// inRequireOK, a run with other answers is not counted.
inline void ReportWrk(benchmark::State& ioState, const std::string& inArguments, bool inRequireOK,
                      int inConnections = 16)
{
    for (auto _ : ioState) {
        const WrkFigures figures = Wrk(inArguments, inConnections);
        if (figures.fPerSecond <= 0) {
            ioState.SkipWithError("wrk did not run (is it installed?)");
            return;
        }
        if (inRequireOK && !figures.fAllOK) {
            ioState.SkipWithError("some answers were not 200 OK");
            return;
        }
        ioState.SetIterationTime(1.0 / figures.fPerSecond);
        ioState.counters["requests_per_s"] = figures.fPerSecond;
    }
}

// The "8ZSID=..." cookie of the session a first request to inURL opens,
// empty when none.
// Right after a load of new sessions the sessions can all be taken for a
// moment (an answer 503 without a cookie): a few more tries are made.
inline std::string SessionCookie(const std::string& inURL)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string out = nettest::Curl({"-s", "-i", inURL}).fOut;
        const size_t at = out.find("8ZSID=");
        if (at != std::string::npos)
            return out.substr(at, out.find(';', at) - at);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::string();
}

}   // namespace benchweb
