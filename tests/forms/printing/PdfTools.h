// Reading printed PDF files back with poppler-utils, started with an
// argument vector (no shell).
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace pdftest {

// The standard output of a program run with an argument vector.
inline std::string RunTool(const std::vector<std::string>& inArgs) { return testsupport::ChildOutput({inArgs}); }

inline std::string Info(const std::string& inPath) { return RunTool({"pdfinfo", inPath}); }
inline std::string Text(const std::string& inPath) { return RunTool({"pdftotext", "-layout", inPath, "-"}); }

// The page count pdfinfo gives; -1 when it gives none.
inline int PageCount(const std::string& inPath)
{
    std::smatch m;
    const std::string info = Info(inPath);
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// The title pdfinfo gives ("" without one).
inline std::string Title(const std::string& inPath)
{
    std::smatch m;
    const std::string info = Info(inPath);
    return std::regex_search(info, m, std::regex("Title:\\s+([^\\n]*)")) ? std::string(m[1]) : std::string();
}

}   // namespace pdftest
