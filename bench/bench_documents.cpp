// bench-libs: coreruntime interpreter language values database opening methods platform_zip platform_mac platform_core platform_ipc toolbox GTest::gtest
// Documents, BLOBs and archives against their anchors, measured in the same
// run (the "ratio" counter is our time divided by the anchor's):
// - 1,000,000 Long to blob calls with an offset variable vs as many simple
//   assignments in the interpreter;
// - GZIP compression (best, fastest) and expansion of a text vs gzip -9,
//   gzip -1 and zcat on the same bytes;
// - writing an archive of many files vs zip -r -6, and reading every entry
//   vs unzip -p;
// - the recursive document list vs find -type f.
// OVAK_BENCH_QUICK (scripts/bench.sh without --full) makes the data ten
// times smaller: 5 MB, a 20 MB archive of 1,000 files, 10,000 files listed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/interpreter/support/InterpreterHarness.h"
#include "bench/BenchTiming.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/zip/VZipArchive.h"
#include "platform/zip/VZipComponent.h"

namespace {

namespace fs = std::filesystem;
using benchtiming::Clock;
using benchtiming::Quick;
using benchtiming::Seconds;
using benchtiming::Timed;

// Times four kinds of work, and in the same loop turn times a reference for each: a second
// interpreted method for the BLOB calls, a shell command run through Timed for the rest. Only our
// own time goes to SetIterationTime; the reference shows up in the ratio and in a counter of its
// own. Input files are made under BenchDir before the timed part, and the two sets of many small
// files are kept by size, so a later call finds them ready. A ratio below 1 means our code was
// faster, while exactly 0 also stands for a reference time that was not above zero.
fs::path BenchDir()
{
    // The folder is wiped only on the first call. Later calls return the same path and leave its
    // contents alone, which lets files outlive the benchmark that made them.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench-docs-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    // The texts and trees (a few hundred MB) go when the run ends.
    static const bool sRemovedAtExit = (std::atexit([] {
                                            // dir was complete before this handler was registered,
                                            // and exit works in reverse order, so dir still exists
                                            // when the handler runs. The error_code keeps a failed
                                            // delete from throwing, which would end the program
                                            // here.
                                            std::error_code ec;
                                            fs::remove_all(dir, ec);
                                        }),
                                        true);
    (void)sRemovedAtExit;
    return dir;
}

std::string Text(size_t inSize, uint32_t inSeed)
{
    static const char* const kWords[] = {"select", "records", "table", "field", "the",     "of",      "value",
                                         "method", "form",    "array", "blob",  "query",   "process", "\n",
                                         "2024",   "invoice", "123",   ";",     "customer"};
    // The same size and seed give the same text on every run: the output of mt19937 is fixed by
    // the standard, and the plain remainder avoids the distribution classes, whose results differ
    // between libraries.
    std::mt19937 rng(inSeed);
    std::string out;
    // The loop can overshoot by a word and its space; 16 spare bytes cover the longest word, so
    // the string doesn't have to grow.
    out.reserve(inSize + 16);
    while (out.size() < inSize) {
        out += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        out.push_back(' ');
    }
    // Cuts the last word to reach the exact size: for 5 bytes, "select " becomes "selec".
    out.resize(inSize);
    return out;
}

void BM_LongToBlobWithOffset(benchmark::State& state)
{
    interp_test::Harness h;
    h.AddMethod("blob", "vB:=vB\nSet blob length(vB;0)\nvO:=0\nFor (vI;1;1000000)\nLong to blob(vI;vB;0;vO)\nEnd for");
    // Uses the same For loop as the method above, so the loop's own cost is in both times. The
    // ratio compares whole loops, not a bare call with a bare assignment.
    h.AddMethod("assign", "vX:=0\nFor (vI;1;1000000)\nvX:=vI\nEnd for");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        auto start = Clock::now();
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("blob"), 0, &r));
        const double ours = Seconds(start);
        start = Clock::now();
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("assign"), 0, &r));
        const double anchor = Seconds(start);
        state.SetIterationTime(ours);
        // 0.3 s against 0.15 s gives 2. The test avoids dividing by zero.
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["assign_ms"] = anchor * 1e3;
    }
}
BENCHMARK(BM_LongToBlobWithOffset)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_Gzip(benchmark::State& state)
{
    // Held until the Release at the end of the function; zip is used only between the two calls.
    ovak::VZipComponent::Retain();
    const ovak::VZipComponent* zip = ovak::VZipComponent::Get();
    const size_t size = Quick() ? 5'000'000 : 50'000'000;
    const std::string text = Text(size, 7);
    const fs::path input = BenchDir() / "gzip.txt";
    // The temporary stream closes at the end of the statement, so the command-line tool later
    // finds the whole text on disk.
    std::ofstream(input, std::ios::binary) << text;
    const int mode = int(state.range(0));   // 0 best, 1 fastest, 2 expansion
    ovak::VMemoryBuffer<> packed;
    // Packed in every mode, though only expansion times its use. There is no return on failure:
    // after SkipWithError the loop below runs no turns and control still reaches Release.
    if (zip->CompressGzip(text.data(), text.size(), ovak::VZipComponent::kGzipBest, packed) != ovak::VE_OK)
        state.SkipWithError("compression failed");
    const fs::path gz = BenchDir() / "gzip.txt.gz";
    std::ofstream(gz, std::ios::binary)
        .write(static_cast<const char*>(packed.GetDataPtr()), std::streamsize(packed.GetDataSize()));
    for (auto _ : state) {
        // A new buffer for each turn, made before the clock starts, so no turn profits from memory
        // that an earlier one reserved.
        ovak::VMemoryBuffer<> out;
        const auto start = Clock::now();
        if (mode == 2)
            benchmark::DoNotOptimize(zip->ExpandGzip(packed.GetDataPtr(), packed.GetDataSize(), out));
        else
            benchmark::DoNotOptimize(
                zip->CompressGzip(text.data(), text.size(),
                                  mode == 0 ? ovak::VZipComponent::kGzipBest : ovak::VZipComponent::kGzipFastest, out));
        const double ours = Seconds(start);
        // Mode 1, for instance, gives "gzip -1 -c" and the path of gzip.txt; -c sends the result
        // to standard output and leaves the input in place. The tool's time includes reading its
        // file, while ours works from memory.
        const std::string tool =
            mode == 2 ? "zcat " + gz.string() : std::string(mode == 0 ? "gzip -9 -c " : "gzip -1 -c ") + input.string();
        const double anchor = Timed(tool + " > /dev/null");
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["tool_ms"] = anchor * 1e3;
    }
    ovak::VZipComponent::Release();
}
BENCHMARK(BM_Gzip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// A tree of files of about 20 KB each, made once.
fs::path FileTree(size_t inFiles)
{
    const fs::path root = BenchDir() / ("tree" + std::to_string(inFiles));
    // An existing tree is taken as it stands, without checking that it is complete.
    if (fs::exists(root))
        return root;
    for (size_t i = 0; i < inFiles; ++i) {
        // Puts 100 files in a folder: file 250 becomes d2/f250.txt. Its number is also the seed,
        // so the texts differ from file to file.
        const fs::path dir = root / ("d" + std::to_string(i / 100));
        fs::create_directories(dir);
        std::ofstream(dir / ("f" + std::to_string(i) + ".txt"), std::ios::binary) << Text(20'000, uint32_t(i));
    }
    return root;
}

void BM_ZipArchive(benchmark::State& state)
{
    const size_t files = Quick() ? 1'000 : 10'000;
    const fs::path tree = FileTree(files);
    const fs::path ours = BenchDir() / "ours.zip";
    const fs::path theirs = BenchDir() / "theirs.zip";
    const bool reading = state.range(0) == 1;
    for (auto _ : state) {
        // Both archives start from nothing in each turn; zip would otherwise update the one it
        // finds instead of writing a new one.
        fs::remove(ours);
        fs::remove(theirs);
        auto start = Clock::now();
        {
            // The inner block ends the writer's life before the clock is read, so its destructor
            // is timed too and has run before the archive is opened for reading.
            ovak::VZipWriter writer(ovak::VFilePath(ovak::VString(ours.string())), ovak::VString(), 0);
            benchmark::DoNotOptimize(
                writer.AddFolder(ovak::VFolder(ovak::VFilePath(ovak::VString(tree.string() + "/"))),
                                 ovak::VString("tree"), 6, ovak::kZipFolder_WithInvisible));
            benchmark::DoNotOptimize(writer.Finish());
        }
        double mine = Seconds(start);
        // Changing to the parent folder first makes zip store names relative to it rather than
        // full paths.
        double anchor = Timed("cd " + tree.parent_path().string() + " && zip -q -r -6 " + theirs.string() + " " +
                              tree.filename().string());
        // Reading needs both archives, so they are written in this mode too; the writing times are
        // then replaced by those for reading. Our side reads ours.zip and unzip reads theirs.zip,
        // each the product of its own writer.
        if (reading) {
            // Restarted before Open, so reading the archive's directory counts, as it does for
            // unzip.
            start = Clock::now();
            ovak::VRefPtr<ovak::VZipArchive> archive =
                ovak::AdoptRef(ovak::VZipArchive::Open(ovak::VFilePath(ovak::VString(ours.string())), ovak::VString()));
            size_t total = 0;
            if (archive != nullptr) {
                for (const ovak::VZipEntryInfo& entry : archive->GetEntries()) {
                    if (entry.fIsFolder)
                        continue;
                    ovak::VMemoryBuffer<> content;
                    if (archive->ReadEntry(entry, content) == ovak::VE_OK)
                        total += content.GetDataSize();
                }
            }
            // Passing on the total keeps the compiler from treating the sizes read as unused.
            benchmark::DoNotOptimize(total);
            mine = Seconds(start);
            anchor = Timed("unzip -p " + theirs.string() + " > /dev/null");
        }
        state.SetIterationTime(mine);
        state.counters["ratio"] = anchor > 0 ? mine / anchor : 0;
        state.counters["tool_ms"] = anchor * 1e3;
    }
}
BENCHMARK(BM_ZipArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_DocumentListRecursive(benchmark::State& state)
{
    const size_t files = Quick() ? 10'000 : 100'000;
    const fs::path root = BenchDir() / ("list" + std::to_string(files));
    if (!fs::exists(root)) {
        for (size_t i = 0; i < files; ++i) {
            // Spreads the files over two levels, 100 to a folder: file 12345 goes to a12/b3.
            const fs::path dir = root / ("a" + std::to_string(i / 1000)) / ("b" + std::to_string((i / 100) % 10));
            // The folder depends only on i / 100, so it changes just at multiples of 100 and needs
            // making only there.
            if (i % 100 == 0)
                fs::create_directories(dir);
            // Opening the stream is enough to create an empty file; names are all that a listing
            // needs.
            std::ofstream(dir / ("f" + std::to_string(i)));
        }
    }
    interp_test::Harness h;
    // The folder's path becomes part of the method's source text. The array's length is put in vN,
    // where the benchmark can read it after the run.
    h.AddMethod("list", "Declare text array(vList;0)\nDocument list(\"" + root.string() +
                            "/\";vList;1)\nvN:=Array length(vList)");
    for (auto _ : state) {
        champvar_template<256> r{};
        r.fKind = CV_Undefined;
        const auto start = Clock::now();
        benchmark::DoNotOptimize(h.Context().ExecuteProjectMethod(ovak::VString("list"), 0, &r));
        const double ours = Seconds(start);
        const double anchor = Timed("find " + root.string() + " -type f > /dev/null");
        state.SetIterationTime(ours);
        state.counters["ratio"] = anchor > 0 ? ours / anchor : 0;
        state.counters["find_ms"] = anchor * 1e3;
        // Shows how many entries came back, so a quick time from an empty list can be told from a
        // full one.
        state.counters["listed"] = h.Real("vN");
    }
}
BENCHMARK(BM_DocumentListRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}   // namespace
