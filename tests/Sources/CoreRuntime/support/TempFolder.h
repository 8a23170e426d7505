// A temporary folder for the tests of the document, File object and ZIP
// commands (removed with everything in it at the end), and the output of a
// real tool run on it (find, stat, zipinfo, unzip, 7-Zip...).
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace filetest {

// What the command writes on its outputs (paths are the test's own).
inline std::string Output(const std::string& inCommand)
{
    std::string out;
    FILE* pipe = ::popen((inCommand + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Each folder has a name of its own, even with the prefix of an earlier one:
// what the process keeps by path (a database's backup history, settings)
// is never found again by a later test.
class TempFolder {
public:
    explicit TempFolder(const std::string& inPrefix)
        : fDir(std::filesystem::temp_directory_path() /
               (inPrefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++sCount)))
    {
        std::filesystem::remove_all(fDir);
        std::filesystem::create_directories(fDir);
    }
    ~TempFolder()
    {
        // Locked documents are made writable again first.
        Output("chmod -R u+w " + fDir.string());
        std::filesystem::remove_all(fDir);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Dir() const { return fDir; }
    std::string P(const std::string& inName) const { return (fDir / inName).string(); }
    void Write(const std::string& inName, const std::string& inBytes) const
    {
        std::filesystem::create_directories((fDir / inName).parent_path());
        std::ofstream(fDir / inName, std::ios::binary) << inBytes;
    }
    std::string Read(const std::string& inName) const
    {
        std::ifstream in(fDir / inName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Q(const std::string& inText) { return "\"" + inText + "\""; }

private:
    static inline std::atomic<int> sCount{0};
    std::filesystem::path fDir;
};

}   // namespace filetest
