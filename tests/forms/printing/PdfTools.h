// Reading printed PDF files back with poppler-utils, started with an
// argument vector (no shell).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

namespace pdftest {

// The standard output of a program run with an argument vector.
inline std::string RunTool(const std::vector<std::string>& inArgs)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return std::string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        std::vector<char*> argv;
        for (const std::string& a : inArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return out;
}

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
