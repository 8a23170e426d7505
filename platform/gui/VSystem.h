// The system services a control needs while it follows the mouse: the
// tick count (1/60 s, from the tick clock), the double-click interval in
// ticks (the window manager's setting, 30 unless the application sets
// another) and a short pause of the calling task; and the names of the
// machine and of the operating-system user, for the records that say who
// did something where. The description of the machine for monitoring
// (VSystemInfo.cpp): system, memory, processors, model, network adapters
// and volumes, read from /etc/os-release, /proc, /sys and sysconf.
// Thread rule: any task; the pause blocks only the caller.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/VString.h"

namespace ovak {

class VSystem {
public:
    static uint32_t GetCurrentTicks();
    static uint32_t GetDoubleClicTicks();
    // Pauses the calling task for inMilliseconds (nothing for 0 or less).
    static void Delay(int32_t inMilliseconds);
    // The ticks from inThen to inNow, counted modulo 2^32 so that a clock
    // that wrapped round between the two gives the small real difference.
    static uint32_t TicksSince(uint32_t inThen, uint32_t inNow) { return inNow - inThen; }
    // The login name of the operating-system user; empty when unknown.
    static void GetLoginUserName(VString& outName);
    // The machine's name; empty when unknown.
    static void GetHostName(VString& outName);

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
