// The description of the machine for monitoring: system, memory,
// processors, model, network adapters and volumes, read when asked from
// /etc/os-release, /proc, /sys/class/dmi/id, sysconf and the mount table;
// what cannot be read is empty or 0.
// Thread rule: any task.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VSystemInfo {
public:
    // The system's name and version (os-release's PRETTY_NAME) and the
    // kernel's release.
    static void GetOSVersionName(VString& outName);
    // Seconds since the system started.
    static uint32_t GetUptime();
    // Bytes of physical memory; 0 when unknown.
    static int64_t GetPhysicalMemorySize();
    static void GetProcessorName(VString& outName);
    // Cores (distinct physical cores) and logical processors online.
    static int32_t GetCoreCount();
    static int32_t GetLogicalProcessorCount();
    // The computer's manufacturer and model; empty when the firmware says nothing.
    static void GetModel(VString& outModel);
    struct NetworkInterface {
        VString fName;
        std::vector<std::pair<VString, VString>> fAddresses;   // "ipv4" or "ipv6", address
    };
    static std::vector<NetworkInterface> GetNetworkInterfaces();
    struct Volume {
        VString fMountPoint;
        VString fDevice;
        VString fFileSystem;
        int64_t fCapacity = 0;    // bytes
        int64_t fAvailable = 0;   // bytes
    };
    // The mounted block devices.
    static std::vector<Volume> GetVolumes();
    // Bytes received and sent by every adapter but loopback; false when unknown.
    static bool GetNetworkByteCounts(int64_t& outReceived, int64_t& outSent);
    // The share of the processors this process used since it started (0 to 1).
    static double GetProcessCPUUsage();
};

}   // namespace ovak
