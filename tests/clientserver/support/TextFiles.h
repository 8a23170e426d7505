// Test support shared by the client/server file tests: whole files written
// and read back as bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace cstest {

// Writes the text as the whole file, making its folders first.
inline void WriteText(const std::filesystem::path& inPath, const std::string& inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// The bytes of the file (empty when it cannot be read).
inline std::string ReadText(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}   // namespace cstest
