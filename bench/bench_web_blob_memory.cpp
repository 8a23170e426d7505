// bench-libs: pthread
// Peak memory of the built application while its web server answers a
// 100 MB BLOB (a project method makes it and sends it with "Send htmlblob")
// to curl on 127.0.0.1: the server process's peak resident size (its
// VmHWM, reset before each answer) less its resident size before, against
// the body's size, one client and three at once. The goal: the rise stays
// within 1.5 times the body for one client (the BLOB itself counts).
// The "ratio" counter is the rise divided by the body; "peak_rise_mb" the
// rise itself. The anchor (0 clients) only makes the BLOB in the method and
// answers its length: what the BLOB itself costs.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/SampleWebApplication.h"

namespace {

constexpr long kBodyBytes = 100L * 1024 * 1024;

// The pid of the process whose command line holds inNeedle, 0 when none.
int FindProcess(const std::string& inNeedle)
{
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return 0;
    int found = 0;
    while (dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (line.find(inNeedle) != std::string::npos && line.find("bin/Sample") != std::string::npos) {
            found = pid;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// A line of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), -1 when absent.
long StatusKB(int inPid, const char* inName)
{
    std::ifstream in("/proc/" + std::to_string(inPid) + "/status");
    std::string line;
    const std::string prefix = std::string(inName) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

benchweb::SampleWebApplication& App()
{
    static benchweb::SampleWebApplication app(
        {{"Methods/Big", "//%attributes = {\"publishedWeb\":true}\nDeclare blob($b)\nSet blob length($b;" +
                             std::to_string(kBodyBytes) + ";65)\nSend htmlblob($b;\"application/octet-stream\")\n"},
         {"Methods/Made", "//%attributes = {\"publishedWeb\":true}\nDeclare blob($b)\nSet blob length($b;" +
                              std::to_string(kBodyBytes) + ";65)\nSend html text(Value to text(Blob length($b)))\n"}},
        "/8zwebtest");
    return app;
}

// Clients at once, each reading the whole answer (none: one request makes
// the BLOB and answers its length only, the anchor); its peak rise in
// bytes, -1 when an answer was short or the process cannot be watched.
long PeakRise(int inClients)
{
    const bool anchor = inClients == 0;
    inClients = std::max(inClients, 1);
    benchweb::SampleWebApplication& app = App();
    const int pid = FindProcess(app.TempPath());
    if (pid == 0)
        return -1;
    const long before = StatusKB(pid, "VmRSS");
    {
        // Resets the peak resident size to the present one.
        std::ofstream reset("/proc/" + std::to_string(pid) + "/clear_refs");
        reset << "5";
    }
    std::vector<std::thread> clients;
    std::vector<std::string> sizes(static_cast<size_t>(inClients));
    for (int c = 0; c < inClients; ++c)
        clients.emplace_back([&, c] {
            sizes[size_t(c)] =
                anchor
                    ? nettest::Curl({"-s", app.URL("/8zaction/Made")}).fOut
                    : nettest::Curl({"-s", "-o", "/dev/null", "-w", "%{size_download}", app.URL("/8zaction/Big")}).fOut;
        });
    for (std::thread& t : clients)
        t.join();
    for (const std::string& size : sizes)
        if (std::atol(size.c_str()) != kBodyBytes)
            return -1;
    const long peak = StatusKB(pid, "VmHWM");
    return peak < 0 || before < 0 ? -1 : (peak - before) * 1024;
}

void BM_BlobAnswerPeakMemory(benchmark::State& ioState)
{
    if (!App().Ready()) {
        ioState.SkipWithError("the sample application did not start");
        return;
    }
    const int clients = int(ioState.range(0));
    if (clients == 1)
        std::printf("the answer's head:\n%s",
                    nettest::Curl({"-s", "-D", "-", "-o", "/dev/null", App().URL("/8zaction/Big")}).fOut.c_str());
    long rise = 0;
    for (auto _ : ioState) {
        rise = PeakRise(clients);
        if (rise < 0) {
            ioState.SkipWithError("an answer was short, or the server's process was not found");
            return;
        }
    }
    static long sAnchorRise = -1;   // the run of 0 clients, first
    if (clients == 0)
        sAnchorRise = rise;
    ioState.counters["peak_rise_mb"] = double(rise) / (1024.0 * 1024.0);
    ioState.counters["ratio"] = double(rise) / double(kBodyBytes);
    std::printf("%d client(s): peak rise %.0f MB for a %ld MB body, %.2f times the body (goal: 1.5 for one)\n", clients,
                double(rise) / (1024.0 * 1024.0), kBodyBytes >> 20, double(rise) / double(kBodyBytes));
    if (clients == 1 && sAnchorRise >= 0) {
        // What the answer adds to the making of its BLOB.
        const double added = double(rise - sAnchorRise) / double(kBodyBytes);
        ioState.counters["answer_ratio"] = added;
        std::printf("  the answer adds %.2f times the body to the making of its BLOB (%.2f for the making alone)\n",
                    added, double(sAnchorRise) / double(kBodyBytes));
    }
}
BENCHMARK(BM_BlobAnswerPeakMemory)->Arg(0)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace
