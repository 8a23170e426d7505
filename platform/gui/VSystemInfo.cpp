// What VSystemInfo reads: each value when asked, from /etc/os-release,
// /proc, /sys/class/dmi/id and sysconf; what cannot be read is empty or 0.
#include <ifaddrs.h>
#include <mntent.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/gui/VSystemInfo.h"

namespace ovak {

namespace {

std::string si_FirstLine(const char* inPath)
{
    std::ifstream in(inPath);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The value of "key: value" lines of /proc/cpuinfo, per processor.
std::vector<std::map<std::string, std::string>> si_CPUInfo()
{
    std::vector<std::map<std::string, std::string>> processors(1);
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!processors.back().empty())
                processors.emplace_back();
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
        processors.back()[key] = value;
    }
    if (processors.back().empty())
        processors.pop_back();
    return processors;
}

// Each adapter line of /proc/net/dev: its name and the figures after it.
template <typename Each>
void si_ForEachAdapter(Each inEach)
{
    std::ifstream in("/proc/net/dev");
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(' '));
        inEach(name, line.substr(colon + 1));
    }
}

}   // namespace

void VSystemInfo::GetOSVersionName(VString& outName)
{
    std::ifstream in("/etc/os-release");
    std::string line, pretty;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            pretty = line.substr(12);
            if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"')
                pretty = pretty.substr(1, pretty.size() - 2);
        }
    }
    utsname names{};
    if (::uname(&names) == 0) {
        if (pretty.empty())
            pretty = names.sysname;
        pretty += std::string(" (") + names.release + ")";
    }
    outName = VString(pretty.c_str());
}

uint32_t VSystemInfo::GetUptime()
{
    std::istringstream in(si_FirstLine("/proc/uptime"));
    double seconds = 0;
    in >> seconds;
    return seconds > 0 ? uint32_t(seconds) : 0;
}

int64_t VSystemInfo::GetPhysicalMemorySize()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    int64_t kib = 0;
    while (in >> key) {
        if (key == "MemTotal:" && (in >> kib))
            return kib * 1024;
        std::string rest;
        std::getline(in, rest);
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? int64_t(pages) * size : 0;
}

void VSystemInfo::GetProcessorName(VString& outName)
{
    for (const auto& p : si_CPUInfo()) {
        for (const char* key : {"model name", "Processor", "cpu model", "uarch"}) {
            const auto found = p.find(key);
            if (found != p.end() && !found->second.empty()) {
                outName = VString(found->second.c_str());
                return;
            }
        }
    }
    utsname names{};
    outName = ::uname(&names) == 0 ? VString(names.machine) : VString();
}

int32_t VSystemInfo::GetCoreCount()
{
    std::set<std::pair<std::string, std::string>> cores;
    for (const auto& p : si_CPUInfo()) {
        const auto physical = p.find("physical id");
        const auto core = p.find("core id");
        if (physical != p.end() && core != p.end())
            cores.insert({physical->second, core->second});
    }
    return cores.empty() ? GetLogicalProcessorCount() : int32_t(cores.size());
}

int32_t VSystemInfo::GetLogicalProcessorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int32_t(n) : 1;
}

void VSystemInfo::GetModel(VString& outModel)
{
    const std::string vendor = si_FirstLine("/sys/class/dmi/id/sys_vendor");
    const std::string product = si_FirstLine("/sys/class/dmi/id/product_name");
    std::string model = vendor;
    if (!product.empty())
        model += (model.empty() ? "" : " ") + product;
    outModel = VString(model.c_str());
}

std::vector<VSystemInfo::NetworkInterface> VSystemInfo::GetNetworkInterfaces()
{
    std::vector<NetworkInterface> out;
    // Every adapter /proc/net/dev lists, in its order, with its addresses.
    si_ForEachAdapter([&](const std::string& inName, const std::string&) {
        out.push_back({VString(inName.c_str()), {}});
    });
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            if (a->ifa_addr == nullptr || (a->ifa_addr->sa_family != AF_INET && a->ifa_addr->sa_family != AF_INET6))
                continue;
            char host[NI_MAXHOST];
            const socklen_t size = a->ifa_addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
            if (::getnameinfo(a->ifa_addr, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
                continue;
            const VString name(a->ifa_name);
            for (auto& i : out)
                if (i.fName == name)
                    i.fAddresses.push_back(
                        {VString(a->ifa_addr->sa_family == AF_INET ? "ipv4" : "ipv6"), VString(host)});
        }
        ::freeifaddrs(list);
    }
    return out;
}

std::vector<VSystemInfo::Volume> VSystemInfo::GetVolumes()
{
    std::vector<Volume> out;
    FILE* mounts = ::setmntent("/proc/mounts", "r");
    if (mounts == nullptr)
        return out;
    std::set<std::string> seen;
    mntent entry{};
    char buffer[4096];
    while (::getmntent_r(mounts, &entry, buffer, sizeof buffer) != nullptr) {
        const std::string device = entry.mnt_fsname;
        if (device.rfind("/dev/", 0) != 0 || !seen.insert(entry.mnt_dir).second)
            continue;
        Volume v;
        v.fMountPoint = VString(entry.mnt_dir);
        v.fDevice = VString(entry.mnt_fsname);
        v.fFileSystem = VString(entry.mnt_type);
        struct statvfs stats {};
        if (::statvfs(entry.mnt_dir, &stats) == 0) {
            v.fCapacity = int64_t(stats.f_blocks) * int64_t(stats.f_frsize);
            v.fAvailable = int64_t(stats.f_bavail) * int64_t(stats.f_frsize);
        }
        out.push_back(v);
    }
    ::endmntent(mounts);
    return out;
}

bool VSystemInfo::GetNetworkByteCounts(int64_t& outReceived, int64_t& outSent)
{
    outReceived = outSent = 0;
    bool any = false;
    si_ForEachAdapter([&](const std::string& inName, const std::string& inFigures) {
        if (inName == "lo")
            return;
        std::istringstream fields(inFigures);
        int64_t values[9] = {};
        for (int64_t& v : values)
            fields >> v;
        outReceived += values[0];
        outSent += values[8];
        any = true;
    });
    return any;
}

double VSystemInfo::GetProcessCPUUsage()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The process's start, in clock ticks after boot: field 22 of its stat line.
    const std::string stat = si_FirstLine("/proc/self/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && (fields >> field); ++i) {
    }
    const double startTicks = std::atof(field.c_str());
    std::istringstream up(si_FirstLine("/proc/uptime"));
    double uptime = 0;
    up >> uptime;
    const long hertz = ::sysconf(_SC_CLK_TCK);
    const double elapsed = uptime - (hertz > 0 ? startTicks / double(hertz) : 0);
    if (elapsed <= 0)
        return 0;
    const double share = cpu / (elapsed * GetLogicalProcessorCount());
    return share > 1 ? 1 : share;
}

}   // namespace ovak
