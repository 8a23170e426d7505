// Replays the seed files of a fuzz target when the build has no libFuzzer:
// the one program of every target, named by its first argument; every file
// named after it (or found in a folder named there) is handed once to the
// target's entry point, so CI still runs the seeds. The files a target
// writes go to a temporary folder of the replay's own (the TMPDIR of the
// run), which goes when the replay ends.
#include <stdlib.h>

#if defined(__SANITIZE_ADDRESS__)
#define OVAK_REPLAY_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define OVAK_REPLAY_LEAK_CHECK 1
#endif
#endif
#ifdef OVAK_REPLAY_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/ReplayTargets.h"

static int (*gEntry)(const uint8_t* data, size_t size) = nullptr;

static int replay_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return 1;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gEntry(bytes.data(), bytes.size());
    return 0;
}

// Where the build has the leak checker, memory an input left unreachable is
// looked for after each input, as the fuzzer does, so that a leak is
// reported with the seed that made it and fails the replay. A leak stays
// unreachable, so the replay stops at the first input that leaked: the
// check after a later one would blame that one too.
static bool leaked_after(const std::filesystem::path& inSeed)
{
#ifdef OVAK_REPLAY_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0) {
        std::fprintf(stderr, "memory leaked by the input %s\n", inSeed.string().c_str());
        return true;
    }
#else
    (void)inSeed;
#endif
    return false;
}

int main(int argc, char** argv)
{
    for (const OvakFuzzTarget* t = kOvakFuzzTargets; argc > 1 && t->name != nullptr; ++t)
        if (std::strcmp(t->name, argv[1]) == 0)
            gEntry = t->entry;
    if (gEntry == nullptr) {
        std::fprintf(stderr, "usage: %s TARGET SEED...; the targets:", argv[0]);
        for (const OvakFuzzTarget* t = kOvakFuzzTargets; t->name != nullptr; ++t)
            std::fprintf(stderr, " %s", t->name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::error_code ec;
    std::string folder = (std::filesystem::temp_directory_path(ec) / "fuzz-replay-XXXXXX").string();
    if (ec || ::mkdtemp(folder.data()) == nullptr) {
        std::perror("no temporary folder for the replay");
        return 2;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    int files = 0;
    bool leaked = false;
    const auto replay = [&](const std::filesystem::path& inSeed) {
        if (leaked || replay_file(inSeed) != 0)
            return;
        ++files;
        leaked = leaked_after(inSeed);
    };
    for (int i = 2; i < argc && !leaked; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file())
                    replay(e.path());
        } else {
            replay(p);
        }
    }
    std::printf("replayed %d inputs\n", files);
    std::fflush(stdout);   // the leak checker's report at exit ends the process at once
    std::filesystem::remove_all(folder, ec);
    if (leaked)
        return 3;
    return files > 0 ? 0 : 1;
}
