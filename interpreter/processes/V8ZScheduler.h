// The cooperative scheduler. Cooperative processes are toolbox tasks that
// share the run token with the main task; each waits at a gate until the
// scheduler, on the main task, gives it its turn (`ScheduleOneProcess`),
// and hands control back at each yield or wait. The scheduler keeps one
// record per process (delays, flag waits, event waits, suspension, its
// event queue), pulls system events while processes wait for them, and is
// the toolbox's fiber scheduler. Settings conversions are plain functions.
// Thread rule: everything runs on the main task or in the cooperative
// processes (which never run at the same time), except CreateProcess from
// other tasks (pending list under the lock) and from threads that are no
// task (the record added under the lock, the process started at once).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "interpreter/processes/V8ZEventQueue.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZTaskConcrete;

struct SchedulerValues {
    int16_t fBusyMinimum = 0;   // ticks
    int16_t fBusyWait = 0;      // 1/256 tick
    int16_t fIdleMaximum = 0;   // 1/256 tick
    bool operator==(const SchedulerValues&) const = default;
};

// Settings "for_mono", "for_server", "for_remote" to values and back.
SchedulerValues ConvertSettingToSchedulerValues(int32_t inSetting, int16_t inCurrentBusyWait);
int32_t ConvertSchedulerValuesToSetting(int16_t inBusyMinimum, int16_t inBusyWait, int16_t inIdleMaximum);
SchedulerValues GetStdSchedulerValues(int32_t inType);
int32_t GetSchedulerValueType(const SchedulerValues& inValues);

struct processinfo {
    int32_t fNumber = 0;
    bool fWaitsForEvent = false;
    int32_t fSuspendCount = 0;
    int64_t fLastStartMs = 0;
    double fTotalTicks = 0;
    double fRecentTicks = 0;
    double fDelay = 0;   // ticks; 0 no delay
    int64_t fWakeTimeMs = 0;
    int32_t* fIOCounter = nullptr;
    uint32_t fMessageStamp = 0;
    int32_t* fWaitFlag = nullptr;
    int32_t fWaitValue = 0;
    VRefPtr<VTask> fTask;
    int32_t fTimeSlice = 1;
    int32_t fNoPollingCount = 0;
    int32_t fFrontChangeStamp = 0;
    bool fLastWasUpdate = false;
    V8ZEventQueue fEventQueue;
    int16_t fResourceFile = -1;
    // Gate between the scheduler and the process: written under the gate
    // mutex, read by the main task's passes without it.
    std::atomic<int32_t> fGate{0};
    // The process's thread waits here, under the gate mutex, for its turn.
    std::condition_variable fGateCond;
    // Direct drawing and resizing of the process's windows asked by the
    // main task: blocked while the count is not 0; allowed while waiting
    // on a flag when the despite-flag count is not 0. The pending message
    // (retained) runs at the process's next turn; the message in progress
    // is one posted to the process synchronously.
    int32_t fNoDirectUpdateCount = 0;
    int32_t fDespiteFlagCount = 0;
    VRefPtr<VMessage> fPendingDirect;
    bool fPendingDirectRunning = false;
    VRefPtr<VMessage> fDirectInProgress;
};

class V8ZScheduler : public VObject, public IRefCountable, public IFiberScheduler {
public:
    static V8ZScheduler* sInstance;
    static V8ZScheduler* Get() { return sInstance; }

    V8ZScheduler();
    ~V8ZScheduler() override;

    // Records. CreateProcess activates at once on the main task, otherwise
    // at the next pass.
    void CreateProcess(int32_t inNumber, VTask* inTask, int32_t inSlice, int16_t inResourceFile);
    void ActivatePendingProcesses();
    int32_t ActivateProcess(processinfo* inRecord);
    void DeleteProcess(int32_t inNumber);
    processinfo* GetRecord(int32_t inNumber);
    processinfo* GetCurrentProcess();
    int32_t GetRecordCount();

    bool ScheduleOneProcess(int32_t inNumber, int32_t inFlags);
    void Scan(bool inPullEvents, bool inMainLoop);

    // IFiberScheduler
    void Yield() override;
    void YieldNow() override;
    void WaitFlag(int32_t* inFlag, int32_t inValue) override;
    bool WaitFlagWithTimeout(int32_t* inFlag, int32_t inValue, int32_t inTimeoutMs) override;
    void SetSystemEventPolling(bool inEnable) override;
    bool WithSystemEventPolling() override;
    void PollAndExecuteUpdateEvent() override {}
    // For the current process (its own count; the main task's is record 0).
    void SetDirectUpdate(bool inAllow) override;
    // Also wakes the parked processes, so that a killed one leaves its gate
    // at once (killing a task wakes the system event polling).
    void WakeUpSystemEventPolling() override;
    void RequiresSystemEventPolling() override { fLastPullMs = 0; }
    void SetSystemCallCFRunloop(bool inOn) override { fRunLoop = inOn; }
    bool ExecuteInProcess0() override { return !VTask::IsCurrentMain(); }
    void SetDirectUpdateAllowedEvenIfWaitingForFlag(bool inAllow) override;

    // The current process waits at most inTicks for an event.
    void WaitForEvent(int32_t inTicks);
    void WakeUpFiberEventQueue(int32_t inNumber);
    void SetProcessSuspended(int32_t inNumber, bool inSuspend);

    void SetSettings(int16_t inBusyMinimum, int16_t inBusyWait, int16_t inIdleMaximum);
    SchedulerValues GetSettings() const { return {fBusyMinimum, fBusyWait, fIdleMaximum}; }

    // Machine sleep: while the machine sleeps, a task other than the main
    // one that changes the system event polling waits for the wake-up.
    void OnSystemSleep();
    void OnSystemWakeUp();
    bool IsSystemSleeping() const;

    // Called by a process task: waits at the gate for its first turn; and
    // at its end hands control back for good.
    void EnterProcess();
    void ExitProcess();
    // Called by a process task that has just taken the run token back from
    // the token's line rather than from a turn given at its gate (a web
    // process that waits for its messages without the token): when the time
    // slice set for the turn before is over, it begins a slice of its own,
    // as a turn given at its gate would, instead of going to its gate at its
    // first line for a turn it has not used. The processes waiting at their
    // gates get their turns at the next pass of the main task, as before.
    void BeginTurnFromTokenLine();

private:
    friend void initprocesses();
    friend void deinitprocesses();
    enum { kGate_Starting = 0, kGate_Parked = 1, kGate_Granted = 2, kGate_Running = 3, kGate_Ended = 4 };
    // Hands the turn back and waits for the next one; then, unless told
    // otherwise, runs the window work the main task handed to the process.
    void _Park(processinfo* inRecord, bool inServeDirect = true);
    // Starts the process at once when its number has no record (true);
    // false leaves it to the caller.
    bool _ActivateInFreeSlot(processinfo* inRecord);
    // Drops the record of a number (only when it is still inExpected, if given).
    void _DeleteRecord(int32_t inNumber, processinfo* inExpected);
    void _RunFiber(processinfo* inRecord);
    // Runs the message the main task handed to the process; false when none.
    bool _RunDirectMessage(processinfo* inRecord);
    bool _IsReady(processinfo* inRecord, int64_t inNow);
    // Whether a process other than inRecord's waits at its gate for a turn
    // that the next pass would give it.
    bool _AnyOtherReady(const processinfo* inRecord);
    bool _NeedsToPullEvent(int32_t& outWaitMs);

    void _WaitForSystemWakeUp();
    mutable std::mutex fSleepLock;
    std::condition_variable fWakeUpEvent;   // with fSleepLock
    bool fSystemSleeping = false;           // under fSleepLock

    std::mutex fLock;   // records and pending records
    std::vector<processinfo*> fRecords;
    std::vector<processinfo*> fPending;
    std::mutex fGateMutex;
    // The records whose processes wait at their gates (under fGateMutex):
    // a turn wakes its own process only, a wake-up of the gates all of them.
    std::vector<processinfo*> fAtGates;
    int32_t fNoPollingCount = 0;
    int64_t fPauseUntilMs = 0;
    bool fRunLoop = false;
    int32_t fWaitingCount = 0;
    int64_t fLastPullMs = 0;
    int16_t fBusyMinimum = 0;
    int16_t fIdleMaximum = 2048;
    int16_t fBusyWait = 0;
    IFiberScheduler* fPrevious = nullptr;
};

// Program-wide state of the scheduler (main task and cooperative processes).
// The number of the process whose code runs: each cooperative process task
// has its own (set when it starts), the main task and other tasks 0.
extern thread_local int32_t theprocessid;
extern int64_t gProcessTimer;   // milliseconds of the steady clock
// Starts the running process's time slice: gProcessTimer and the slice
// watch the lines of methods ask.
void SetProcessTimer(int64_t inDeadlineMs);
extern int32_t frontProcess;
extern int32_t priorityevent;
// The keep-event flag: set before an event's method runs; the language's
// event-filtering command clears it, and the event then goes no further.
// Each process has its own (processes are threads): one process's filter
// never reaches the event another is handling.
extern thread_local bool gardeevent;

// Direct drawing and resizing of process windows. noDirectUpdate blocks
// them program-wide while not 0: trappourprocess allows (lowers it when not
// 0), detrappourprocess blocks (raises it). SetDirectUpdate with -1 changes
// the program-wide count, with a process number that process's count too.
extern int32_t noDirectUpdate;
void trappourprocess();
void detrappourprocess();
void SetDirectUpdate(int32_t inNumber, bool inAllow);
// Whether the main task may use the process for drawing right now.
bool FreeForDirectUpdate(int32_t inNumber, bool inCheckEvents);
// The process has a pending message (also while it runs) or one in progress.
bool IsProcessEncoursUpdateOrGrow(int32_t inNumber);
// The current process drops its pending message and answers one posted to
// it synchronously, so that its sender stops waiting.
void CancelCurrentProcessDirectGrowOrUpdate();
// On the main task: hands the message to the owner process to run in its
// own turn, and runs the processes until it has (synchronously posted when
// the owner waits on a flag with its despite-flag count set). False, with
// nothing run, when the owner has no record or has a pending message.
[[nodiscard]] bool RunDirectMessageInProcess(int32_t inOwner, VMessage* inMessage);
void ScheduleProcessesUntilDirectUpdateOrGrowFinished(int32_t inNumber);

void initprocesses();
void deinitprocesses();
void setpriorityevent(int32_t inNumber);
int32_t getpriorityevent();

}   // namespace ovak
