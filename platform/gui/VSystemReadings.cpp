// The machine's readings of VSystem that the server monitor samples:
// memory from /proc/meminfo and /proc/self/statm, processor use from
// /proc/stat and the process's processor clock, network throughput from
// the byte counts of /proc/net/dev. The readings that are rates keep the
// previous sample and give the change since it.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/gui/VSystem.h"
#include "platform/gui/VSystemInfo.h"

namespace ovak {

namespace {

// A small /proc file in one read; false when it cannot be read.
bool ReadProcFile(const char* inPath, char* outText, size_t inSize)
{
    FILE* f = std::fopen(inPath, "re");
    if (f == nullptr)
        return false;
    const size_t n = std::fread(outText, 1, inSize - 1, f);
    std::fclose(f);
    outText[n] = 0;
    return n > 0;
}

// A "Key:   value kB" line of /proc/meminfo in bytes; -1 when missing.
int64_t MemInfoBytes(const char* inKey)
{
    char text[8192];
    if (!ReadProcFile("/proc/meminfo", text, sizeof text))
        return -1;
    const size_t keyLength = std::strlen(inKey);
    for (const char* line = text; *line != 0;) {
        if (std::strncmp(line, inKey, keyLength) == 0 && line[keyLength] == ':') {
            long long kib = 0;
            if (std::sscanf(line + keyLength + 1, "%lld", &kib) == 1)
                return int64_t(kib) * 1024;
            return -1;
        }
        const char* next = std::strchr(line, '\n');
        if (next == nullptr)
            break;
        line = next + 1;
    }
    return -1;
}

// Field inIndex (0: total size, 1: resident) of /proc/self/statm in bytes.
int64_t StatmBytes(int inIndex)
{
    char text[256];
    if (!ReadProcFile("/proc/self/statm", text, sizeof text))
        return 0;
    long long size = 0, resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2)
        return 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    return int64_t(inIndex == 0 ? size : resident) * int64_t(page > 0 ? page : 4096);
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The previous samples of the rate readings.
struct RateSamples {
    std::mutex fMutex;
    bool fHaveProcessors = false;
    unsigned long long fBusy = 0, fAll = 0;
    bool fHaveApplication = false;
    double fApplicationCPU = 0, fApplicationWall = 0;
    bool fHaveNetwork = false;
    int64_t fReceived = 0, fSent = 0;
    double fNetworkWall = 0;
};

RateSamples& Samples()
{
    static RateSamples* sSamples = new RateSamples;   // lives to the end of the process
    return *sSamples;
}

}   // namespace

uint32_t VSystem::GetCurrentTime()
{
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

uint64_t VSystem::GetProfilingCounter()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

uint32_t VSystem::GetLocalTimeOfDay()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    const time_t seconds = now.tv_sec;
    if (::localtime_r(&seconds, &local) == nullptr)
        return 0;
    return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000) + uint32_t(now.tv_nsec / 1000000);
}

void VSystem::GetOSVersionString(VString& outText) { VSystemInfo::GetOSVersionName(outText); }

void VSystem::GetProcessorTypeString(VString& outText, bool inWithCount)
{
    VSystemInfo::GetProcessorName(outText);
    if (!inWithCount)
        return;
    const int32_t count = VSystemInfo::GetLogicalProcessorCount();
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " (%d processor%s)", int(count), count == 1 ? "" : "s");
    outText.AppendCString(suffix);
}

int64_t VSystem::GetPhysicalMemSize() { return VSystemInfo::GetPhysicalMemorySize(); }

int64_t VSystem::GetPhysicalFreeMemSize()
{
    const int64_t available = MemInfoBytes("MemAvailable");
    return available >= 0 ? available : std::max<int64_t>(MemInfoBytes("MemFree"), 0);
}

int64_t VSystem::GetApplicationPhysicalMemSize() { return StatmBytes(1); }

int64_t VSystem::VirtualMemoryUsedSize() { return StatmBytes(0); }

bool VSystem::GetProcessorsPercentageUse(double& outShare)
{
    outShare = 0;
    char text[512];
    if (!ReadProcFile("/proc/stat", text, sizeof text))
        return false;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (std::sscanf(text, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait, &irq,
                    &softirq, &steal) < 4)
        return false;
    const unsigned long long busy = user + nice + system + irq + softirq + steal;
    const unsigned long long all = busy + idle + iowait;
    RateSamples& s = Samples();
    std::lock_guard<std::mutex> lock(s.fMutex);
    unsigned long long busyDelta = busy, allDelta = all;
    if (s.fHaveProcessors && all > s.fAll && busy >= s.fBusy) {
        busyDelta = busy - s.fBusy;
        allDelta = all - s.fAll;
    } else if (s.fHaveProcessors && all == s.fAll) {
        // No tick passed since the previous call: the same share as over
        // the whole uptime rather than a division by zero.
        busyDelta = busy;
        allDelta = all;
    }
    s.fHaveProcessors = true;
    s.fBusy = busy;
    s.fAll = all;
    if (allDelta == 0)
        return true;
    outShare = std::min(1.0, double(busyDelta) / double(allDelta));
    return true;
}

double VSystem::GetApplicationProcessorsPercentageUse()
{
    timespec cpu{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0)
        return -1;
    const double cpuSeconds = double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
    const double wall = SteadySeconds();
    RateSamples& s = Samples();
    std::lock_guard<std::mutex> lock(s.fMutex);
    const bool first = !s.fHaveApplication;
    const double cpuDelta = cpuSeconds - s.fApplicationCPU;
    const double wallDelta = wall - s.fApplicationWall;
    s.fHaveApplication = true;
    s.fApplicationCPU = cpuSeconds;
    s.fApplicationWall = wall;
    if (first || wallDelta <= 0)
        return VSystemInfo::GetProcessCPUUsage();
    const double share = cpuDelta / (wallDelta * double(VSystemInfo::GetLogicalProcessorCount()));
    return share < 0 ? 0 : (share > 1 ? 1 : share);
}

bool VSystem::GetInOutNetworkStats(std::vector<double>& outValues)
{
    outValues.assign(2, 0.0);
    int64_t received = 0, sent = 0;
    if (!VSystemInfo::GetNetworkByteCounts(received, sent))
        return false;
    const double wall = SteadySeconds();
    RateSamples& s = Samples();
    std::lock_guard<std::mutex> lock(s.fMutex);
    const double elapsed = wall - s.fNetworkWall;
    // An adapter that went away makes a count smaller: that interval reads 0.
    if (s.fHaveNetwork && elapsed > 0) {
        outValues[0] = received >= s.fReceived ? double(received - s.fReceived) / elapsed : 0;
        outValues[1] = sent >= s.fSent ? double(sent - s.fSent) / elapsed : 0;
    }
    s.fHaveNetwork = true;
    s.fReceived = received;
    s.fSent = sent;
    s.fNetworkWall = wall;
    return true;
}

}   // namespace ovak
