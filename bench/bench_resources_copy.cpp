// bench-libs: design_resourcefolder clientserver opening platform_ipc platform_core toolbox
// Copying one large file (1 GiB by default, OVAK_BENCH_RESOURCES_MB to
// change it) into a Resources folder as a paste or a drop does: the
// model's copy in 8142-byte blocks with its progress indicator, and the
// folder's tree updated. Anchor, in the same run: cp of the same file.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "design/resourcefolder/VResourceFolderModel.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/ipc/VTask.h"

namespace fs = std::filesystem;
using namespace ovak;

namespace {

// The folder is made once, on the first call, and its name carries the process id, so two runs at
// the same time do not share files.
fs::path Work()
{
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("ovak-bench-resources-" + std::to_string(::getpid()));
        fs::create_directories(p / "Resources");
        return p;
    }();
    return folder;
}

// A value that is not a number reads as 0 and is raised to 1, so the smallest file is 1 MiB. The
// widening to 64 bits comes before the shift: 4096 gives 4 GiB, which would overflow an int.
uint64_t SizeBytes()
{
    const char* mb = std::getenv("OVAK_BENCH_RESOURCES_MB");
    return uint64_t(mb != nullptr ? std::max(1, std::atoi(mb)) : 1024) << 20;
}

const fs::path& Source()
{
    static const fs::path file = [] {
        // "in" lies beside Resources, not inside it, so the model's tree does not take in the
        // source.
        fs::path p = Work() / "in" / "movie.bin";
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        // The fixed seed gives the same bytes on every run.
        std::mt19937_64 rng(11);
        std::vector<char> block(1 << 20);
        for (uint64_t done = 0; done < SizeBytes(); done += block.size()) {
            for (size_t i = 0; i < block.size(); i += 8) {
                const uint64_t r = rng();
                std::memcpy(&block[i], &r, 8);
            }
            out.write(block.data(), std::streamsize(block.size()));
        }
        return p;
    }();
    return file;
}

// Runs a program found on the PATH and waits for it. Returns its exit code, 127 when it could not
// be started, or -1 when a signal ended it.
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

void Bytes(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations() * SizeBytes())); }

void BM_ResourcesCopy(benchmark::State& state)
{
    // The first call writes the whole file, so it is made here, before the timed loop.
    Source();
    VResourceFolderModel model(nullptr, Work() / "Resources");
    model.BuildFolderTree();
    VRefPtr<VProgressIndicator> progress = AdoptRef(new VProgressIndicator);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass copies to a name that is free; on the first pass there is nothing to remove,
        // which is no error.
        fs::remove(Work() / "Resources" / "movie.bin");
        state.ResumeTiming();
        if (model._CopyFileOrFolder(Source(), model.GetRoot(), progress.Get()) != VE_OK)
            state.SkipWithError("copy failed");
    }
    Bytes(state);
}
BENCHMARK(BM_ResourcesCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Anchor_cp(benchmark::State& state)
{
    Source();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(Work() / "copy.bin");
        state.ResumeTiming();
        if (Run({"cp", Source().string(), (Work() / "copy.bin").string()}) != 0)
            state.SkipWithError("cp failed");
    }
    Bytes(state);
}
// The copying happens in a child process, so this process's own CPU time would miss it; real time
// counts it.
BENCHMARK(BM_Anchor_cp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    (void)VTaskMgr::Init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code given, a failed removal does not throw and the exit code stays 0.
    std::error_code ec;
    fs::remove_all(Work(), ec);
    return 0;
}
