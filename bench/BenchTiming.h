// Timing helpers shared by the benchmarks that measure against an anchor
// command run in the same process.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

namespace benchtiming {

using Clock = std::chrono::steady_clock;

// OVAK_BENCH_QUICK set: the benchmarks shrink their counts.
inline bool Quick() { return std::getenv("OVAK_BENCH_QUICK") != nullptr; }

inline double Seconds(Clock::time_point inStart)
{
    return std::chrono::duration<double>(Clock::now() - inStart).count();
}

// The seconds a command takes through the shell; -1 when it fails. Every
// path given here is made by the benchmark itself.
inline double Timed(const std::string& inCommand)
{
    const auto start = Clock::now();
    if (std::system(inCommand.c_str()) != 0)
        return -1;
    return Seconds(start);
}

}   // namespace benchtiming
