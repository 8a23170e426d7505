// The system services a control needs while it follows the mouse: the
// tick count (1/60 s, from the tick clock), the double-click interval in
// ticks (the window manager's setting, 30 unless the application sets
// another) and a short pause of the calling task; and the names of the
// machine and of the operating-system user, for the records that say who
// did something where. And the readings of the machine that the server
// monitor samples: system and processor texts, memory, processor use and
// network throughput, from /proc, /etc/os-release and uname.
// Thread rule: any task; the pause blocks only the caller. The processor
// and network readings compare with the previous call of any task (under
// a lock of their own).
#pragma once

#include <cstdint>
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
    // A random 32-bit number from the system's source of randomness (not
    // for secrets: stamps and identifiers only).
    static uint32_t Random();
    // The login name of the operating-system user; empty when unknown.
    static void GetLoginUserName(VString& outName);
    // The machine's name; empty when unknown.
    static void GetHostName(VString& outName);

    // Milliseconds of a steady clock, modulo 2^32: compare two readings by
    // their difference, never by order.
    static uint32_t GetCurrentTime();
    // A steady counter of high resolution and its counts per second: the
    // time between two readings is their difference over the frequency.
    static uint64_t GetProfilingCounter();
    static uint64_t GetProfilingFrequency() { return 1000000000u; }
    // The local time of day in milliseconds (0 at midnight), from the
    // system clock and the time zone.
    static uint32_t GetLocalTimeOfDay();
    // Whether the application may read the machine's figures: always on Linux.
    static bool AllowedToGetSystemInfo() { return true; }
    // The system's name and version and the kernel's release.
    static void GetOSVersionString(VString& outText);
    // The processor's model; with inWithCount followed by the number of
    // logical processors, as in "Model (8 processors)".
    static void GetProcessorTypeString(VString& outText, bool inWithCount);
    // Bytes of physical memory: installed, available to new work (what
    // the system would free without swapping), and resident in this process.
    static int64_t GetPhysicalMemSize();
    static int64_t GetPhysicalFreeMemSize();
    static int64_t GetApplicationPhysicalMemSize();
    // Bytes of the address space of this process.
    static int64_t VirtualMemoryUsedSize();
    // The share of all processors that were busy since the previous call
    // (since the machine started at the first), 0 to 1. False when
    // /proc/stat cannot be read.
    [[nodiscard]] static bool GetProcessorsPercentageUse(double& outShare);
    // The share of all processors that this process used since the previous
    // call (since it started at the first), 0 to 1; -1 when unknown.
    static double GetApplicationProcessorsPercentageUse();
    // Bytes per second received and sent by every adapter but loopback
    // since the previous call: two values (0 and 0 at the first call).
    // False when /proc/net/dev cannot be read.
    [[nodiscard]] static bool GetInOutNetworkStats(std::vector<double>& outValues);
};

}   // namespace ovak
