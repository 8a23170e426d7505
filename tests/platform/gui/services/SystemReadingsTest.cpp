// The machine's readings that the server monitor samples, checked against
// what the system's own tools and files say: host name, system text,
// memory (free -b), the process's memory, processor shares and network
// byte counts (/proc/net/dev). Figures that move while the test runs are
// compared within a tolerance or between a reading before and one after.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/VSystem.h"
#include "platform/gui/VSystemInfo.h"
#include "tests/support/ProgramOutput.h"

using namespace ovak;

namespace {

std::string Trimmed(std::string inText)
{
    while (!inText.empty() && (inText.back() == '\n' || inText.back() == ' '))
        inText.pop_back();
    return inText;
}

// The figures of the "Mem:" line of free -b: total, used, free, shared,
// buff/cache, available.
std::vector<int64_t> FreeMemLine()
{
    const auto out = testsupport::ProgramOutput({"free", "-b"});
    if (!out)
        return {};
    std::istringstream lines(*out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Mem:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(4));
        std::vector<int64_t> values;
        int64_t v = 0;
        while (fields >> v)
            values.push_back(v);
        return values;
    }
    return {};
}

// Bytes received and sent by every adapter but loopback, as /proc/net/dev
// lists them.
bool NetDevCounts(int64_t& outReceived, int64_t& outSent)
{
    outReceived = outSent = 0;
    std::ifstream in("/proc/net/dev");
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        if (name == "lo")
            continue;
        std::istringstream fields(line.substr(colon + 1));
        int64_t v[9] = {};
        for (int64_t& x : v)
            fields >> x;
        outReceived += v[0];
        outSent += v[8];
        any = true;
    }
    return any;
}

TEST(SystemReadings, NamesMatchTheSystemsOwn)
{
    VString name;
    VSystem::GetHostName(name);
    const auto hostname = testsupport::ProgramOutput({"hostname"});
    if (!hostname)
        GTEST_SKIP() << "no hostname program";
    EXPECT_EQ(name.ToStdString(), Trimmed(*hostname));

    // The system text holds os-release's pretty name and the kernel's release.
    std::ifstream release("/etc/os-release");
    std::string line, pretty;
    while (std::getline(release, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0)
            pretty = line.substr(12);
    if (pretty.size() >= 2 && pretty.front() == '"')
        pretty = pretty.substr(1, pretty.size() - 2);
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    VString system;
    VSystem::GetOSVersionString(system);
    EXPECT_NE(system.ToStdString().find(names.release), std::string::npos) << system.ToStdString();
    if (!pretty.empty())
        EXPECT_EQ(system.ToStdString().rfind(pretty, 0), 0u) << system.ToStdString();

    VString processor, counted;
    VSystem::GetProcessorTypeString(processor, false);
    VSystem::GetProcessorTypeString(counted, true);
    EXPECT_FALSE(processor.IsEmpty());
    const std::string n = std::to_string(::sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_EQ(counted.ToStdString().rfind(processor.ToStdString() + " (" + n + " processor", 0), 0u)
        << counted.ToStdString();
    EXPECT_TRUE(VSystem::AllowedToGetSystemInfo());
}

TEST(SystemReadings, MemoryAgreesWithFree)
{
    const std::vector<int64_t> mem = FreeMemLine();
    if (mem.size() < 6)
        GTEST_SKIP() << "no free program";
    EXPECT_EQ(VSystem::GetPhysicalMemSize(), mem[0]);
    // What is available moves with every other program: within 5% of the
    // total, read just after the tool.
    const int64_t available = VSystem::GetPhysicalFreeMemSize();
    EXPECT_NEAR(double(available), double(mem[5]), double(mem[0]) * 0.05);
    EXPECT_GT(available, 0);
    EXPECT_LT(available, mem[0]);
}

TEST(SystemReadings, ProcessMemoryGrowsWithWhatItTouches)
{
    const int64_t residentBefore = VSystem::GetApplicationPhysicalMemSize();
    const int64_t virtualBefore = VSystem::VirtualMemoryUsedSize();
    ASSERT_GT(residentBefore, 0);
    EXPECT_GE(virtualBefore, residentBefore);
    EXPECT_LT(residentBefore, VSystem::GetPhysicalMemSize());

    constexpr size_t kSize = 64u << 20;
    std::vector<char> block(kSize);
    for (size_t i = 0; i < kSize; i += 4096)
        block[i] = char(i);
    const int64_t residentAfter = VSystem::GetApplicationPhysicalMemSize();
    const int64_t virtualAfter = VSystem::VirtualMemoryUsedSize();
    EXPECT_GE(residentAfter - residentBefore, int64_t(kSize) * 9 / 10);
    EXPECT_GE(virtualAfter - virtualBefore, int64_t(kSize) * 9 / 10);
    // Under ThreadSanitizer every byte touched brings four bytes of its
    // shadow memory, resident in the process too: the reading counts them.
#if defined(__SANITIZE_THREAD__)
    constexpr int64_t kShadowBytesPerByte = 4;
#else
    constexpr int64_t kShadowBytesPerByte = 0;
#endif
    EXPECT_LT(residentAfter - residentBefore, int64_t(kSize) * (2 + kShadowBytesPerByte));
    volatile char keep = block[kSize / 2];
    (void)keep;
}

TEST(SystemReadings, ProcessorSharesAreFractionsAndSeeWork)
{
    double total = -1;
    ASSERT_TRUE(VSystem::GetProcessorsPercentageUse(total));   // starts the interval
    (void)VSystem::GetApplicationProcessorsPercentageUse();
    // About 300 ms of this thread's processor time (at most 10 s of the
    // clock, on a machine busy with other work).
    const auto ms = [](const timespec& inFrom, const timespec& inTo) {
        return double(inTo.tv_sec - inFrom.tv_sec) * 1000.0 + double(inTo.tv_nsec - inFrom.tv_nsec) / 1e6;
    };
    timespec start{}, now{}, cpuStart{}, cpuNow{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    volatile uint64_t sink = 0;
    do {
        for (int i = 0; i < 100000; ++i)
            sink = sink + uint64_t(i);
        clock_gettime(CLOCK_MONOTONIC, &now);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuNow);
    } while (ms(cpuStart, cpuNow) < 300 && ms(start, now) < 10000);
    const double application = VSystem::GetApplicationProcessorsPercentageUse();
    ASSERT_TRUE(VSystem::GetProcessorsPercentageUse(total));
    const double processors = double(::sysconf(_SC_NPROCESSORS_ONLN));
    // The share of all processors that this thread's own time makes over
    // the interval: the process's share is at least about that.
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double busy = ms(cpuStart, cpuNow) / (ms(start, now) * processors);
    EXPECT_GT(application, 0.5 * busy);
    EXPECT_LE(application, 1.0);
    EXPECT_GT(total, 0.0);
    EXPECT_LE(total, 1.0);
}

TEST(SystemReadings, NetworkCountsLieBetweenTheFilesReadings)
{
    int64_t receivedBefore = 0, sentBefore = 0, received = 0, sent = 0, receivedAfter = 0, sentAfter = 0;
    if (!NetDevCounts(receivedBefore, sentBefore))
        GTEST_SKIP() << "no adapter but loopback";
    ASSERT_TRUE(VSystemInfo::GetNetworkByteCounts(received, sent));
    ASSERT_TRUE(NetDevCounts(receivedAfter, sentAfter));
    EXPECT_GE(received, receivedBefore);
    EXPECT_LE(received, receivedAfter);
    EXPECT_GE(sent, sentBefore);
    EXPECT_LE(sent, sentAfter);

    // Throughput over at least 200 ms: the counts that the two samples
    // saw lie between the file's readings before the first and after the
    // second, so neither rate can exceed that movement over 200 ms.
    std::vector<double> rates;
    ASSERT_TRUE(NetDevCounts(receivedBefore, sentBefore));
    ASSERT_TRUE(VSystem::GetInOutNetworkStats(rates));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(VSystem::GetInOutNetworkStats(rates));
    ASSERT_TRUE(NetDevCounts(receivedAfter, sentAfter));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_GE(rates[0], 0.0);
    EXPECT_GE(rates[1], 0.0);
    EXPECT_LE(rates[0], double(receivedAfter - receivedBefore) / 0.2);
    EXPECT_LE(rates[1], double(sentAfter - sentBefore) / 0.2);
}

TEST(SystemReadings, CurrentTimeIsMilliseconds)
{
    const uint32_t before = VSystem::GetCurrentTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint32_t elapsed = VSystem::GetCurrentTime() - before;   // wrap-aware difference
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 5000u);
}

}   // namespace
