// The timing counters of the scheduler and the network layer: for each
// slot of an activity, the microseconds spent and the calls made during
// the last completed window of 3 seconds, shown by the runtime explorer.
// They are filled only while gShowFullCacheStats is on; otherwise every
// counter reads 0 and measuring costs one relaxed load.
// Thread rule: any task adds; the window rolls over under a lock; readers
// read atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ovak {

extern std::atomic<bool> gShowFullCacheStats;

constexpr int kSchedulerTimeSlots = 7;   // "sch_Scheduler" .. "sch_KillTask"
constexpr int kCommTimeSlots = 31;       // "c_Init" .. "c_ToggleReject", "c_AltOpen"
constexpr int64_t kTimingWindowMs = 3000;

// The counters of the last completed window.
extern std::atomic<int64_t> gSchedulerTime[kSchedulerTimeSlots];
extern std::atomic<int64_t> gSchedulerCalls[kSchedulerTimeSlots];
extern std::atomic<int64_t> gTimeInComm[kCommTimeSlots];
extern std::atomic<int64_t> gCallsInComm[kCommTimeSlots];

enum class ETimingFamily { kScheduler, kComm };

// Adds one call of inMicroseconds to a slot (nothing while the switch is
// off, or for a slot out of range).
void timing_Add(ETimingFamily inFamily, int inSlot, int64_t inMicroseconds);
// Publishes the window that is over, if one is (also done by timing_Add).
void timing_Roll();
// Clears every counter and the window in progress; tests give a clock of
// milliseconds (null: the steady clock).
void timing_Reset(std::function<int64_t()> inClock = {});

// Measures the scope into a slot while the switch is on.
class StTimingScope {
public:
    StTimingScope(ETimingFamily inFamily, int inSlot);
    ~StTimingScope();
    StTimingScope(const StTimingScope&) = delete;
    StTimingScope& operator=(const StTimingScope&) = delete;

private:
    ETimingFamily fFamily;
    int fSlot;
    int64_t fStartUs = -1;
};

}   // namespace ovak
