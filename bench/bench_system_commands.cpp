// bench-libs: coreruntime interpreter language values database opening methods platform_zip platform_mac platform_core platform_ipc toolbox GTest::gtest
// System commands against their anchors, measured in the same run (the
// "ratio" counter is our time divided by the anchor's):
// - Get digest with SHA-256 over a 200 MB BLOB (read from a file first,
//   outside the timing) vs sha256sum on the same file (goal: ratio at most
//   1 / 0.9);
// - Launch external process of /bin/true 1,000 times from a method vs a C
//   loop of posix_spawn and waitpid (goal: ratio at most 2).
// OVAK_BENCH_QUICK makes the BLOB 20 MB and the launches 100.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;
using benchtiming::Timed;

void BM_DigestSHA256(benchmark::State& state)
{
    const fs::path file = fs::temp_directory_path() / ("bench-digest-" + std::to_string(::getpid()) + ".bin");
    const size_t size = size_t(Quick() ? 20 : 200) << 20;
    {
        std::ofstream out(file, std::ios::binary);
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char((i * 2654435761u) >> 13);
        for (size_t written = 0; written < size; written += block.size())
            out.write(block.data(), std::streamsize(block.size()));
    }
    interp_test::Harness h;
    if (h.Run("Declare blob(vB)\nFile to blob(\"" + file.string() + "\";vB)") != 0) {
        state.SkipWithError("the BLOB could not be read");
        fs::remove(file);
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        (void)h.Run("vD:=Get digest(vB;3)");
        const double ours = Seconds(start);
        const double anchor = Timed("sha256sum '" + file.string() + "' > /dev/null");
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["tool_ms"] = anchor * 1e3;
    }
    fs::remove(file);
}
BENCHMARK(BM_DigestSHA256)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_LaunchTrue(benchmark::State& state)
{
    const int count = Quick() ? 100 : 1000;
    interp_test::Harness h;
    for (auto _ : state) {
        const auto start = Clock::now();
        (void)h.Run("For($i;1;" + std::to_string(count) + ")\nLaunch external process(\"/bin/true\")\nEnd for");
        const double ours = Seconds(start);
        const auto anchorStart = Clock::now();
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
            if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0) {
                int status = 0;
                (void)waitpid(pid, &status, 0);
            }
        }
        const double anchor = Seconds(anchorStart);
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["spawn_loop_ms"] = anchor * 1e3;
    }
}
BENCHMARK(BM_LaunchTrue)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}   // namespace
