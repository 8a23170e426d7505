// bench-libs: forms coreruntime opening interpreter language values database methods platform_zip platform_mac platform_graphics platform_core platform_ipc toolbox GTest::gtest
// Comparing two PostScript files with the private command of the print
// settings: two files of 2 MB and of 20 MB (lines of drawing operators with
// real numbers, a creation date that differs between the two), measured in
// the same run. The goals: 20 MB within 2 s, and the time growing with the
// size (the "per_mb_ms" counters of both sizes stay close).
// OVAK_BENCH_QUICK makes them 1 MB and 5 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"
#include "forms/printing/VFormPrinting.h"

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;

fs::path WritePS(const std::string& inName, size_t inBytes, const char* inDate)
{
    const fs::path file = fs::temp_directory_path() / (inName + "-" + std::to_string(::getpid()) + ".ps");
    std::ofstream out(file, std::ios::binary);
    out << "%!PS-Adobe-3.0\r%%CreationDate: " << inDate << "\r%%Title: bench\r";
    size_t written = 0;
    for (int i = 0; written < inBytes; ++i) {
        const std::string line = std::to_string(i % 612) + "." + std::to_string(i % 10) + " " +
                                 std::to_string((i * 7) % 792) + ".25 moveto (Line " + std::to_string(i) + ") show\r";
        out << line;
        written += line.size();
    }
    return file;
}

void BM_PSCompare(benchmark::State& state)
{
    ovak::InstallPrintingCommands();
    const size_t megabytes = size_t(state.range(0));
    const fs::path a = WritePS("bench-ps-a", megabytes << 20, "Monday");
    const fs::path b = WritePS("bench-ps-b", megabytes << 20, "Tuesday");
    interp_test::Harness h;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int error = h.Run("vSame:=_8Z PS COMPARE(\"" + a.string() + "\";\"" + b.string() + "\")");
        const double seconds = Seconds(start);
        if (error != 0 || !h.Bool("vSame")) {
            state.SkipWithError("the two files did not compare as the same");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["per_mb_ms"] = seconds * 1e3 / double(megabytes);
    }
    fs::remove(a);
    fs::remove(b);
}
BENCHMARK(BM_PSCompare)
    ->Arg(Quick() ? 1 : 2)
    ->Arg(Quick() ? 5 : 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}   // namespace
