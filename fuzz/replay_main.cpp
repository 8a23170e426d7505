// Replays the seed files of a fuzz target when the build has no libFuzzer:
// every file named on the command line (or found in a folder named there) is
// handed once to LLVMFuzzerTestOneInput, so CI still runs the seeds. The
// files a target writes go to a temporary folder of the replay's own (the
// TMPDIR of the run), which goes when the replay ends.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int replay_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return 1;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

int main(int argc, char** argv)
{
    std::error_code ec;
    std::string folder = (std::filesystem::temp_directory_path(ec) / "fuzz-replay-XXXXXX").string();
    if (ec || ::mkdtemp(folder.data()) == nullptr) {
        std::perror("no temporary folder for the replay");
        return 2;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file() && replay_file(e.path()) == 0)
                    ++files;
        } else if (replay_file(p) == 0) {
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    std::filesystem::remove_all(folder, ec);
    return files > 0 ? 0 : 1;
}
