// Test support shared by the opening tests that lay out files in a
// temporary folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <ftw.h>
#include <string>

namespace opening_test {

// Writes the text as the whole file (a failure to open fails the test).
inline void WriteFile(const std::string& inPath, const std::string& inText)
{
    std::FILE* f = std::fopen(inPath.c_str(), "wb");
    ASSERT_NE(f, nullptr) << inPath;
    std::fwrite(inText.data(), 1, inText.size(), f);
    std::fclose(f);
}

// For nftw with FTW_DEPTH: removes each entry of a folder, then the folder.
inline int RemoveEntry(const char* inPath, const struct stat*, int, struct FTW*) { return ::remove(inPath); }

}   // namespace opening_test
