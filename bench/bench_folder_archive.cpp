// bench-libs: clientserver maintenance platform_core toolbox
// Packing and unpacking a shared folder's archive: a folder of 2,000 files
// (100 MB by default, OVAK_BENCH_FOLDER_MB to change it) written with the
// LZ3A data section the cache builder uses, and unpacked again, against the
// anchors measured in the same run: tar -cf - | lz4 -1 and tar -czf when
// writing, lz4 -dc | tar -xf - and tar -xzf when reading. Peak memory is
// reported beside each run (the archive's buffers are fixed).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "clientserver/files/detail/VFileFolderStream.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// Times writing and reading one archive of generated files with the folder stream classes, and the
// same jobs done by tar with lz4 or gzip through the shell. Source() makes the files once, and
// every benchmark calls it before its loop, so generation is not timed. Each reading benchmark
// makes its archive when none is there, which lets it run alone or after its writing partner. All
// of it lives under kWork, which the static sCleanup removes when the program ends.
constexpr int kFiles = 2000;

// Made before, and destroyed after, the clean-up below.
const fs::path kWork = fs::temp_directory_path() / ("ovak-bench-folder-" + std::to_string(::getpid()));

fs::path Work()
{
    fs::create_directories(kWork);
    return kWork;
}

uint64_t SizeBytes()
{
    const char* mb = std::getenv("OVAK_BENCH_FOLDER_MB");
    // Text that is not a number gives 0 from atoi and is raised to 1, so the size is at least 1
    // MB. The shift by 20 turns megabytes into bytes: 100 becomes 104,857,600.
    return uint64_t(mb != nullptr ? std::max(1, std::atoi(mb)) : 100) << 20;
}

// 2,000 files in 20 sub-folders, half text-like, half random.
const fs::path& Source()
{
    static const fs::path folder = [] {
        const fs::path root = Work() / "Resources";
        std::mt19937_64 rng(7);
        // At the default size, 104,857,600 / 2,000 gives 52,428 bytes a file. The loop below fills
        // 6,553 words of 8 bytes, and the last 4 bytes stay zero.
        const size_t each = size_t(SizeBytes() / kFiles);
        std::vector<char> block(each);
        // Copied 8 bytes at a time from offsets i % 56, that is 0 to 48, so the last byte read is
        // at 55, inside the 62 characters.
        const char* words = "select records from the table where the value of the field is ";
        for (int f = 0; f < kFiles; ++f) {
            for (size_t i = 0; i + 8 <= block.size(); i += 8) {
                const uint64_t r = rng();
                // Bit 12 of the offset switches every 4,096 bytes: the first 4 KB of a file are
                // text, the next 4 KB random, and so on. At the default size each file therefore
                // holds both kinds.
                if ((i >> 12) & 1)
                    std::memcpy(&block[i], &r, 8);
                else
                    std::memcpy(&block[i], words + (i % 56), 8);
            }
            const fs::path file = root / ("group" + std::to_string(f % 20)) / ("file" + std::to_string(f) + ".bin");
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(block.data(), std::streamsize(block.size()));
        }
        return root;
    }();
    return folder;
}

void PeakMemory(benchmark::State& state)
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // This is the highest resident size of the process so far. It never falls, so a benchmark's
    // figure also covers those run before it and the making of the source files.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// Counts the uncompressed size for each iteration, whatever the direction or tool, so the
// throughputs compare directly.
void Bytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations() * SizeBytes())); }

void Shell(benchmark::State& state, const std::string& inCommand)
{
    if (std::system(inCommand.c_str()) != 0)
        state.SkipWithError(("failed: " + inCommand).c_str());
}

const fs::path kArchive = "folder.8zarchive";

void Pack()
{
    VFileFolderStream writer;
    writer.SetRelativePath(VString((Work().string() + "/").c_str()));
    (void)writer.AddFolder(VString((Source().string() + "/").c_str()));
    (void)writer.SetDestinationArchive(VString((Work() / kArchive).c_str()));
    writer.SetCompressionMode(1, false);
    (void)writer.Proceed();
}

void BM_FolderArchiveWrite(benchmark::State& state)
{
    (void)Source();
    for (auto _ : state) {
        fs::remove(Work() / kArchive);
        Pack();
    }
    state.counters["archive_MB"] = double(fs::file_size(Work() / kArchive)) / 1048576.0;
    Bytes(state);
    PeakMemory(state);
}
BENCHMARK(BM_FolderArchiveWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FolderArchiveRead(benchmark::State& state)
{
    (void)Source();
    if (!fs::exists(Work() / kArchive))
        Pack();
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared off the clock, so that each pass writes new files instead of replacing those of
        // the last one.
        fs::remove_all(Work() / "out");
        state.ResumeTiming();
        VFileFolderUnStream reader;
        (void)reader.SetDestinationFolder(VString((Work() / "out/").c_str()));
        (void)reader.SetInputFile(VString((Work() / kArchive).c_str()), true);
        if (reader.Proceed(false) != VE_OK)
            state.SkipWithError("unpacking failed");
    }
    Bytes(state);
    PeakMemory(state);
}
BENCHMARK(BM_FolderArchiveRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Anchor_tar_lz4_write(benchmark::State& state)
{
    (void)Source();
    const std::string dir = Work().string();
    // The -f lets lz4 overwrite the archive of the pass before.
    for (auto _ : state)
        Shell(state, "cd '" + dir + "' && tar -cf - Resources | lz4 -1 -q -f - folder.tar.lz4");
    Bytes(state);
}
// The work happens in child processes, whose CPU time is not the benchmark's own, so wall-clock
// time is what shows it; our side uses the same clock.
BENCHMARK(BM_Anchor_tar_lz4_write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Anchor_tar_gz_write(benchmark::State& state)
{
    (void)Source();
    const std::string dir = Work().string();
    for (auto _ : state)
        Shell(state, "cd '" + dir + "' && tar -czf folder.tar.gz Resources");
    Bytes(state);
}
BENCHMARK(BM_Anchor_tar_gz_write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Anchor_tar_lz4_read(benchmark::State& state)
{
    (void)Source();
    const std::string dir = Work().string();
    if (!fs::exists(Work() / "folder.tar.lz4"))
        Shell(state, "cd '" + dir + "' && tar -cf - Resources | lz4 -1 -q -f - folder.tar.lz4");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(Work() / "outlz4");
        // The shell command changes into this folder, so it has to exist first.
        fs::create_directories(Work() / "outlz4");
        state.ResumeTiming();
        Shell(state, "cd '" + dir + "/outlz4' && lz4 -dc -q ../folder.tar.lz4 | tar -xf -");
    }
    Bytes(state);
}
BENCHMARK(BM_Anchor_tar_lz4_read)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Anchor_tar_gz_read(benchmark::State& state)
{
    (void)Source();
    const std::string dir = Work().string();
    if (!fs::exists(Work() / "folder.tar.gz"))
        Shell(state, "cd '" + dir + "' && tar -czf folder.tar.gz Resources");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(Work() / "outgz");
        fs::create_directories(Work() / "outgz");
        state.ResumeTiming();
        Shell(state, "cd '" + dir + "/outgz' && tar -xzf ../folder.tar.gz");
    }
    Bytes(state);
}
BENCHMARK(BM_Anchor_tar_gz_read)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Leaves nothing behind.
struct Cleanup {
    // Runs during static destruction. The error_code overload keeps a failed removal from throwing
    // out of the destructor, which would terminate the program.
    ~Cleanup()
    {
        std::error_code ec;
        fs::remove_all(kWork, ec);
    }
} sCleanup;

}   // namespace
