// The folder a fuzz target writes its files into: one of the process's own,
// made at the first call under the temporary folder of the run (TMPDIR: the
// replay, the fuzz tests and scripts/fuzz.sh give each run one of its own)
// and removed, with all it holds, when the process ends. A target that
// writes files writes them here and nowhere else.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace ovak_fuzz {

class ScratchFolder {
public:
    static const std::filesystem::path& Get()
    {
        static const ScratchFolder sFolder;
        return sFolder.fPath;
    }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    ScratchFolder()
    {
        std::error_code ec;
        std::string folder = (std::filesystem::temp_directory_path(ec) / "fuzz-XXXXXX").string();
        if (ec || ::mkdtemp(folder.data()) == nullptr) {
            std::perror("no scratch folder for the fuzz target");
            std::abort();
        }
        fPath = folder;
    }
    // Static objects end at exit(), which libFuzzer and the replay call when
    // their run ends.
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }

    std::filesystem::path fPath;
};

// The scratch folder of the process (made at the first call).
inline const std::filesystem::path& Scratch() { return ScratchFolder::Get(); }

}   // namespace ovak_fuzz
