// bench-libs: clientserver coreruntime security opening interpreter platform_network platform_ipc platform_core toolbox
// 100,000 request lines written to the request log from 8 threads at once,
// against the same lines written with fprintf and fflush from one thread in
// the same run. The "ratio" counter is our time divided by the anchor's
// (goal: at most 2).
// OVAK_BENCH_QUICK makes the count ten times smaller.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "clientserver/VRequestLogger.h"
#include "platform/core/VTime.h"
#include "platform/core/VTimeFormats.h"

namespace {

using namespace ovak;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

void BM_RequestLines(benchmark::State& state)
{
    const int lines = Quick() ? 10000 : 100000;
    const int threads = 8;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ovak_bench_request_log_" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The anchor: the same line, built and written by one thread.
        const auto anchorStart = Clock::now();
        FILE* file = std::fopen((folder / "anchor.txt").c_str(), "a");
        for (int i = 0; i < lines; ++i) {
            std::fprintf(file, "%lld\t%s\t", (long long)i, FormatRFC3339(VTime::Now()).c_str());
            std::fprintf(file, "%s\t'%s'\t%d\t%d\t%d\t%d\t%lu\t%lu\t%s\t%u\n", "1234", "srvr", -1, 86, 120, 40, 900ul,
                         30ul, "p", 7u);
            std::fflush(file);
        }
        std::fclose(file);
        const double anchor = Seconds(anchorStart);

        VRequestLogger logger(nullptr, VString((folder / "Logs").c_str()));
        logger.SetLogMaxSize(uint64_t(1) << 40);
        logger.StartLog(1);
        const auto oursStart = Clock::now();
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (int i = 0; i < lines / threads; ++i)
                    benchmark::DoNotOptimize(logger.Log(0, nullptr, 86, 120, 40, 900, 30, 7));
            });
        for (std::thread& w : workers)
            w.join();
        const double ours = Seconds(oursStart);
        logger.StopLog();
        state.counters["ours_ms"] = ours * 1000;
        state.counters["anchor_ms"] = anchor * 1000;
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RequestLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace
