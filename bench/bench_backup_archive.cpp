// bench-libs: maintenance platform_core toolbox
// Writing and reading a backup archive of one large file (1 GiB by default,
// OVAK_BENCH_ARCHIVE_MB to change it) with no filter, with LZ3A, and with
// parity and interlacing, against the anchors measured in the same run: cp
// of the file, gzip -1 of it, and tar -xf of a tar of it. Peak memory of
// each archive run is reported beside its time (the fixed buffers bound it
// whatever the size). The parity row's goal is measured against the plain
// archive in alternating rounds of one benchmark, so that neither row pays
// for the order in which they run; a plain archive of as many bytes as the
// parity one, in the same rounds, tells the filters' cost from the bytes'.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

fs::path Work()
{
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("ovak-bench-archive-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

uint64_t SizeBytes()
{
    const char* mb = std::getenv("OVAK_BENCH_ARCHIVE_MB");
    return uint64_t(mb != nullptr ? std::max(1, std::atoi(mb)) : 1024) << 20;
}

// inSize bytes, half text-like, half random: compressible but not trivially so.
void MakeSource(const fs::path& inFile, uint64_t inSize)
{
    std::ofstream out(inFile, std::ios::binary);
    std::mt19937_64 rng(7);
    std::vector<char> block(1 << 20);
    const char* words = "select records from the table where the value of the field is ";
    for (uint64_t done = 0; done < inSize; done += block.size()) {
        for (size_t i = 0; i < block.size(); i += 8) {
            const uint64_t r = rng();
            if ((i >> 12) & 1)
                std::memcpy(&block[i], &r, 8);
            else
                std::memcpy(&block[i], words + (r % 56), 8);
        }
        out.write(block.data(), std::streamsize(std::min<uint64_t>(block.size(), inSize - done)));
    }
}

const fs::path& Source()
{
    static const fs::path file = [] {
        fs::path p = Work() / "source.bin";
        MakeSource(p, SizeBytes());
        return p;
    }();
    return file;
}

int Run(const std::vector<std::string>& inArgs)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : inArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PeakMemory(benchmark::State& state)
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void Bytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations() * SizeBytes())); }

VError WriteArchive(const fs::path& inArchive, int32_t inCompression, uint32_t inRedundancy, uint32_t inInterlacing,
                    const fs::path& inSource = Source())
{
    fs::remove(inArchive);
    VArchiveStreamWrapper writer;
    writer.SetCompressionMode(inCompression);
    writer.SetRedundancy(inRedundancy);
    writer.SetInterlacing(inInterlacing);
    VFile archive(VFilePath(VString(inArchive.string().c_str())));
    writer.SetDestinationFile(&archive);
    writer.SetRelativeFolderSource(VFilePath(VString((Work().string() + "/").c_str())));
    VFile source(VFilePath(VString(inSource.string().c_str())));
    VError err = writer.AddFile(&source, VString(), false);
    return err == VE_OK ? writer.Proceed() : err;
}

// Archive write: range(0) = compression, range(1) = parity records, range(2) = interlacing.
// Every row starts from the same state of the page cache and the disk: an
// untimed write of its own archive first (the source read back, the
// archive's pages and blocks taken and given back once), and the removal of
// the archive written before, outside the timing, so that no row pays for
// the freeing of the last one's pages or for the source just written.
void BM_ArchiveWrite(benchmark::State& state)
{
    Source();
    const fs::path archive = Work() / "bench.8BK";
    const auto write = [&] {
        return WriteArchive(archive, int32_t(state.range(0)), uint32_t(state.range(1)), uint32_t(state.range(2)));
    };
    if (write() != VE_OK) {
        state.SkipWithError("archive write failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(archive);
        ::sync();
        state.ResumeTiming();
        if (write() != VE_OK)
            state.SkipWithError("archive write failed");
    }
    fs::remove(archive);
    Bytes(state);
    PeakMemory(state);
}
BENCHMARK(BM_ArchiveWrite)
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 8, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// The parity row against the plain one, fairly: each round writes the
// archive with parity 8 and interlacing 16, the same archive without
// filters, and a plain archive of a larger file that writes as many bytes
// as the parity archive does, one after the other, the order turning from
// round to round, each write from the same state (the last archive removed
// and the disk synced outside the timing), after an untimed write of each.
// The iteration's time is the parity write's; "ratio" is the parity
// writes' total time over the plain writes', "ratio_same_bytes" over the
// writes of as many bytes: what the filters cost beside the bytes they add.
void BM_ArchiveWriteParityAlternating(benchmark::State& state)
{
    Source();
    const fs::path archive = Work() / "alternating.8BK";
    const auto timed = [&](uint32_t inRedundancy, uint32_t inInterlacing, const fs::path& inSource, double& ioSeconds) {
        fs::remove(archive);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        const VError err = WriteArchive(archive, 0, inRedundancy, inInterlacing, inSource);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ioSeconds += seconds;
        return err == VE_OK ? seconds : -1.0;
    };
    double plain = 0, parity = 0, sameBytes = 0, unused = 0;
    if (timed(0, 0, Source(), unused) < 0) {
        state.SkipWithError("archive write failed");
        return;
    }
    const uint64_t plainSize = fs::file_size(archive);
    if (timed(8, 16, Source(), unused) < 0) {
        state.SkipWithError("archive write failed");
        return;
    }
    // The larger file: longer than the source by what parity and interlacing add.
    const fs::path larger = Work() / "source-parity-size.bin";
    MakeSource(larger, SizeBytes() + (fs::file_size(archive) - plainSize));
    if (timed(0, 0, larger, unused) < 0) {
        state.SkipWithError("archive write failed");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        double seconds = -1.0;
        bool ok = true;
        for (int i = 0; ok && i < 3; ++i) {
            switch ((turn + i) % 3) {
                case 0:
                    ok = (seconds = timed(8, 16, Source(), parity)) >= 0;
                    break;
                case 1:
                    ok = timed(0, 0, Source(), plain) >= 0;
                    break;
                default:
                    ok = timed(0, 0, larger, sameBytes) >= 0;
                    break;
            }
        }
        if (!ok) {
            state.SkipWithError("archive write failed");
            break;
        }
        state.SetIterationTime(seconds);
        turn = (turn + 1) % 3;
    }
    fs::remove(archive);
    fs::remove(larger);
    Bytes(state);
    PeakMemory(state);
    state.counters["plain_ms"] = 1000.0 * plain / double(state.iterations());
    state.counters["plain_same_bytes_ms"] = 1000.0 * sameBytes / double(state.iterations());
    state.counters["ratio"] = plain > 0 ? parity / plain : 0.0;
    state.counters["ratio_same_bytes"] = sameBytes > 0 ? parity / sameBytes : 0.0;
}
BENCHMARK(BM_ArchiveWriteParityAlternating)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// The archive is read once before the timing: the writer leaves no pages
// of it in the page cache, and the anchor's tar, just written, has all of
// its own there.
void BM_ArchiveRestore(benchmark::State& state)
{
    const fs::path archive = Work() / "restore.8BK";
    if (WriteArchive(archive, 0, 0, 0) != VE_OK) {
        state.SkipWithError("archive write failed");
        return;
    }
    {
        std::ifstream in(archive, std::ios::binary);
        std::vector<char> block(1 << 20);
        while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(Work() / "restored");
        state.ResumeTiming();
        if (xBackupRestoreArchive(VFilePath(VString(archive.string().c_str())),
                                  VFilePath(VString((Work().string() + "/restored/").c_str()))) != VE_OK)
            state.SkipWithError("restore failed");
    }
    Bytes(state);
    PeakMemory(state);
}
BENCHMARK(BM_ArchiveRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Anchors.
void BM_Anchor_cp(benchmark::State& state)
{
    Source();
    for (auto _ : state)
        if (Run({"cp", Source().string(), (Work() / "copy.bin").string()}) != 0)
            state.SkipWithError("cp failed");
    Bytes(state);
}
BENCHMARK(BM_Anchor_cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Anchor_gzip1(benchmark::State& state)
{
    Source();
    for (auto _ : state)
        if (Run({"sh", "-c", "gzip -1 -c '" + Source().string() + "' > '" + (Work() / "copy.gz").string() + "'"}) != 0)
            state.SkipWithError("gzip failed");
    Bytes(state);
}
BENCHMARK(BM_Anchor_gzip1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_Anchor_tar_x(benchmark::State& state)
{
    const fs::path tar = Work() / "source.tar";
    if (Run({"tar", "-cf", tar.string(), "-C", Work().string(), "source.bin"}) != 0) {
        state.SkipWithError("tar -c failed");
        return;
    }
    fs::create_directories(Work() / "untar");
    for (auto _ : state)
        if (Run({"tar", "-xf", tar.string(), "-C", (Work() / "untar").string()}) != 0)
            state.SkipWithError("tar -x failed");
    Bytes(state);
}
BENCHMARK(BM_Anchor_tar_x)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}   // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Work(), ec);
    return 0;
}
