// The cooperative scheduler: process records, turns given through a gate
// and the run token, delays and flag waits, event waits with the pull of
// system events, and the settings conversions.
#include "interpreter/processes/V8ZScheduler.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>
#include <cassert>

#include "interpreter/processes/V8ZPeriodicCheck.h"
#include "platform/ipc/VSliceWatch.h"
#include "platform/ipc/VTimingCounters.h"
#include "interpreter/processes/V8ZTask.h"

namespace ovak {

V8ZScheduler* V8ZScheduler::sInstance = nullptr;
thread_local int32_t theprocessid = 0;
int64_t gProcessTimer = 0;

void SetProcessTimer(int64_t inDeadlineMs)
{
    gProcessTimer = inDeadlineMs;
    VSliceWatch::Arm(inDeadlineMs);
}

int32_t frontProcess = -1;
int32_t priorityevent = -1;
thread_local bool gardeevent = true;

namespace {

constexpr int64_t TicksToMs(double inTicks) { return int64_t(inTicks * 1000.0 / 60.0); }
thread_local processinfo* tRecord = nullptr;   // the record of the calling process task

}   // namespace

// ---------------------------------------------------------------- settings

SchedulerValues GetStdSchedulerValues(int32_t inType)
{
    switch (inType) {
        case 0:
            return {0, 256, 4096};
        case 1:
            return {0, 0, 2048};
        case 2:
            return {5, 0, 256};
        default:
            return {0, 0, 0};
    }
}

int32_t GetSchedulerValueType(const SchedulerValues& inValues)
{
    for (int32_t t = 0; t < 3; ++t)
        if (GetStdSchedulerValues(t) == inValues)
            return t;
    return 3;
}

SchedulerValues ConvertSettingToSchedulerValues(int32_t inSetting, int16_t inCurrentBusyWait)
{
    if (inSetting >= -3 && inSetting <= -1)
        return GetStdSchedulerValues(inSetting + 3);
    SchedulerValues v;
    v.fBusyMinimum = int16_t(std::min(inSetting & 0x7f, 20));
    v.fBusyWait = int16_t(std::min((inSetting >> 16) & 0x7f, 100) * 256);
    v.fIdleMaximum = int16_t(std::min((inSetting >> 8) & 0x7f, 100) * 256);
    if (v.fBusyWait > v.fIdleMaximum)
        v.fBusyWait = inCurrentBusyWait;
    return v;
}

int32_t ConvertSchedulerValuesToSetting(int16_t inBusyMinimum, int16_t inBusyWait, int16_t inIdleMaximum)
{
    int32_t type = GetSchedulerValueType({inBusyMinimum, inBusyWait, inIdleMaximum});
    if (type < 3)
        return type - 3;
    return std::min<int32_t>(inBusyMinimum, 20) | std::min((inBusyWait >> 8) & 0x7f, 100) << 16 |
           std::min((inIdleMaximum >> 8) & 0x7f, 100) << 8;
}

// ---------------------------------------------------------------- records

V8ZScheduler::V8ZScheduler()
{
    auto* main = new processinfo;
    main->fTask = VRefPtr<VTask>(VTask::GetMain());
    fRecords.push_back(main);
}

V8ZScheduler::~V8ZScheduler()
{
    for (processinfo* r : fRecords)
        delete r;
    for (processinfo* r : fPending)
        delete r;
}

void V8ZScheduler::CreateProcess(int32_t inNumber, VTask* inTask, int32_t inSlice, int16_t inResourceFile)
{
    auto* r = new processinfo;
    r->fNumber = inNumber;
    r->fTask = VRefPtr<VTask>(inTask);
    r->fTimeSlice = inSlice;
    r->fResourceFile = inResourceFile;
    if (VTask::IsCurrentMain()) {
        (void)ActivateProcess(r);
        return;
    }
    // A thread that is no task (a connection thread of a server making a
    // web process for its request) takes no turn of the processes: the
    // process starts at once, without waiting for a pass of the main task.
    // The record an ended process left is dropped by a pass of the main
    // task, which may be reading it: a number whose old record is still
    // there waits for the next pass.
    if (VTask::GetCurrent() == nullptr && _ActivateInFreeSlot(r))
        return;
    {
        std::lock_guard<std::mutex> lock(fLock);
        fPending.push_back(r);
    }
    // The main task may be asleep in its system event wait: it starts the
    // process at once instead of at the end of that wait.
    if (const int fd = VTaskMgr::GetSystemEventFD(); fd >= 0)
        (void)eventfd_write(fd, 1);
}

void V8ZScheduler::ActivatePendingProcesses()
{
    std::vector<processinfo*> pending;
    {
        std::lock_guard<std::mutex> lock(fLock);
        pending.swap(fPending);
    }
    for (processinfo* r : pending)
        (void)ActivateProcess(r);
}

int32_t V8ZScheduler::ActivateProcess(processinfo* inRecord)
{
    int32_t n = inRecord->fNumber;
    processinfo* ended = nullptr;
    {
        std::lock_guard<std::mutex> lock(fLock);
        // The task manager reuses a number as soon as its process is dead,
        // which can be before a pass has dropped the dead process's record:
        // that record gives way to the new process.
        if (n >= 1 && size_t(n) < fRecords.size() && fRecords[n] != nullptr && fRecords[n]->fTask->IsDead())
            std::swap(ended, fRecords[n]);
        if (n < 1 || (size_t(n) < fRecords.size() && fRecords[n] != nullptr)) {
            delete inRecord;
            return -1;
        }
        if (fRecords.size() <= size_t(n))
            fRecords.resize(size_t(n) + 1, nullptr);
        fRecords[n] = inRecord;
    }
    delete ended;
    if (!inRecord->fTask->Run()) {
        _DeleteRecord(n, inRecord);
        return -1;
    }
    return n;
}

bool V8ZScheduler::_ActivateInFreeSlot(processinfo* inRecord)
{
    const int32_t n = inRecord->fNumber;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (n < 1 || (size_t(n) < fRecords.size() && fRecords[n] != nullptr))
            return false;
        if (fRecords.size() <= size_t(n))
            fRecords.resize(size_t(n) + 1, nullptr);
        fRecords[n] = inRecord;
    }
    if (!inRecord->fTask->Run())
        _DeleteRecord(n, inRecord);
    return true;
}

void V8ZScheduler::DeleteProcess(int32_t inNumber) { _DeleteRecord(inNumber, nullptr); }

void V8ZScheduler::_DeleteRecord(int32_t inNumber, processinfo* inExpected)
{
    processinfo* r = nullptr;
    {
        std::lock_guard<std::mutex> lock(fLock);
        if (inNumber < 1 || size_t(inNumber) >= fRecords.size())
            return;
        if (inExpected != nullptr && fRecords[inNumber] != inExpected)
            return;   // the number belongs to a newer process by now
        std::swap(r, fRecords[inNumber]);
    }
    delete r;
}

processinfo* V8ZScheduler::GetRecord(int32_t inNumber)
{
    std::lock_guard<std::mutex> lock(fLock);
    return inNumber >= 0 && size_t(inNumber) < fRecords.size() ? fRecords[inNumber] : nullptr;
}

int32_t V8ZScheduler::GetRecordCount()
{
    std::lock_guard<std::mutex> lock(fLock);
    return int32_t(fRecords.size());
}

processinfo* V8ZScheduler::GetCurrentProcess()
{
    VTask* task = VTask::GetCurrent();
    if (task == nullptr)
        return nullptr;
    if (task->IsMain())
        return GetRecord(0);
    if (tRecord != nullptr)
        return tRecord;
    if (task->IsPreemptive() || task->GetKind() != FourCC("8zut"))
        return nullptr;
    processinfo* r = GetRecord(int32_t(task->GetKindData()));
    return r != nullptr && r->fTask.Get() == task ? r : nullptr;
}

// ---------------------------------------------------------------- turns

bool V8ZScheduler::_IsReady(processinfo* r, int64_t inNow)
{
    // A message the main task waits for runs at once; a wait goes on after.
    if (r->fPendingDirect || r->fDirectInProgress)
        return true;
    if (r->fWaitFlag != nullptr)
        return std::atomic_ref<int32_t>(*r->fWaitFlag).load() != r->fWaitValue ||
               (r->fDelay != 0 && inNow >= r->fWakeTimeMs);
    if (r->fIOCounter != nullptr)
        return *r->fIOCounter <= 0 || (r->fDelay != 0 && inNow >= r->fWakeTimeMs);
    if (r->fDelay == 0)
        return true;
    if (inNow >= r->fWakeTimeMs)
        return true;
    return r->fWaitsForEvent && (r->fTask->GetMessageStamp() != r->fMessageStamp || !r->fEventQueue.IsEmpty() ||
                                 r->fTask->IsAnyMessagePending() || r->fTask->IsDying());
}

bool V8ZScheduler::_AnyOtherReady(const processinfo* inRecord)
{
    const int64_t now = VTaskMgr::GetMilliseconds();
    const int32_t count = GetRecordCount();
    for (int32_t i = 1; i < count; ++i) {
        processinfo* r = GetRecord(i);
        if (r != nullptr && r != inRecord && r->fSuspendCount == 0 && r->fGate.load() == kGate_Parked &&
            (_IsReady(r, now) || r->fTask->IsDying()))
            return true;
    }
    return false;
}

bool V8ZScheduler::ScheduleOneProcess(int32_t inNumber, int32_t inFlags)
{
    const StTimingScope timing(ETimingFamily::kScheduler, 1);   // "sch_Process"
    processinfo* r = inNumber >= 1 ? GetRecord(inNumber) : nullptr;
    if (r == nullptr || r->fSuspendCount != 0)
        return false;
    const int32_t gate = r->fGate.load();
    if (gate == kGate_Parked) {
        int64_t now = VTaskMgr::GetMilliseconds();
        bool eligible;
        if ((inFlags & 1) != 0 && r->fWaitFlag == nullptr && r->fIOCounter == nullptr && r->fDelay != 0)
            eligible = !r->fWaitsForEvent && now >= r->fWakeTimeMs;
        else
            eligible = _IsReady(r, now) || r->fTask->IsDying();
        if (!eligible)
            return false;
        if ((inFlags & 1) == 0 || r->fWaitFlag != nullptr || r->fIOCounter != nullptr)
            r->fDelay = 0;
        r->fLastStartMs = now;
        int32_t previous = theprocessid;
        theprocessid = inNumber;
        SetProcessTimer(now + int64_t(r->fTimeSlice) * 1000 / 60);
        _RunFiber(r);
        theprocessid = previous;
        double ticks = double(VTaskMgr::GetMilliseconds() - now) * 60.0 / 1000.0;
        r->fTotalTicks += ticks;
        r->fRecentTicks += ticks;
    }
    if (r->fTask->IsDead()) {
        if (priorityevent == inNumber)
            priorityevent = -1;
        if (frontProcess == inNumber)
            frontProcess = -1;
        _DeleteRecord(inNumber, r);
    }
    return gate == kGate_Parked;
}

void V8ZScheduler::_RunFiber(processinfo* r)
{
    VTask* task = r->fTask.Get();
    {
        std::lock_guard<std::mutex> lock(fGateMutex);
        r->fGate = kGate_Granted;
        r->fGateCond.notify_one();
    }
    // The token goes to the process, which takes it as soon as it leaves its
    // gate, without the main task watching for it to queue; it comes back
    // when the process yields, waits or ends.
    (void)VTaskMgr::HandRunTokenTo(task);
}

void V8ZScheduler::_Park(processinfo* r, bool inServeDirect)
{
    VTask* task = r->fTask.Get();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(fGateMutex);
            r->fGate = kGate_Parked;
        }
        VTaskMgr::ReleaseRunToken();
        // The main task may be asleep in its system event wait: it gives the
        // process its next turn without waiting for the wait's end.
        if (const int fd = VTaskMgr::GetSystemEventFD(); fd >= 0)
            (void)eventfd_write(fd, 1);
        {
            std::unique_lock<std::mutex> lock(fGateMutex);
            fAtGates.push_back(r);
            // A killed process leaves its gate on its own so that it can end
            // even when nobody schedules it any more: killing wakes the gate
            // (WakeUpSystemEventPolling). The gate blocks instead of polling,
            // so a process that waits costs no processor time; the long
            // time-out only guards against a wake-up that never comes.
            while (r->fGate != kGate_Granted && !task->IsDying())
                r->fGateCond.wait_for(lock, std::chrono::seconds(1));
            fAtGates.erase(std::find(fAtGates.begin(), fAtGates.end(), r));
            r->fGate = kGate_Running;
        }
        VTaskMgr::AcquireRunToken();
        if (!inServeDirect || !_RunDirectMessage(r) || task->IsDying())
            return;
        // The turn was given for the message only: a wait that still
        // holds goes on.
        const int64_t now = VTaskMgr::GetMilliseconds();
        const bool timedOut = r->fDelay != 0 && now >= r->fWakeTimeMs;
        if (r->fWaitFlag != nullptr) {
            if (std::atomic_ref<int32_t>(*r->fWaitFlag).load() != r->fWaitValue || timedOut)
                return;
        } else if (r->fIOCounter != nullptr) {
            if (*r->fIOCounter <= 0 || timedOut)
                return;
        } else {
            return;
        }
    }
}

bool V8ZScheduler::_RunDirectMessage(processinfo* r)
{
    const bool inProgress = bool(r->fDirectInProgress);
    VRefPtr<VMessage> message = inProgress ? r->fDirectInProgress : r->fPendingDirect;
    if (!message || r->fPendingDirectRunning)
        return false;
    r->fPendingDirectRunning = true;
    (void)message->Execute();
    r->fPendingDirectRunning = false;
    if (inProgress)
        r->fDirectInProgress = nullptr;
    else
        r->fPendingDirect = nullptr;
    return true;
}

void V8ZScheduler::SetDirectUpdate(bool inAllow)
{
    processinfo* r = GetCurrentProcess();
    if (r != nullptr)
        ovak::SetDirectUpdate(r->fNumber, inAllow);
}

void V8ZScheduler::SetDirectUpdateAllowedEvenIfWaitingForFlag(bool inAllow)
{
    processinfo* r = GetCurrentProcess();
    if (r == nullptr)
        return;
    if (inAllow)
        ++r->fDespiteFlagCount;
    else if (r->fDespiteFlagCount > 0)
        --r->fDespiteFlagCount;
}

// ---------------------------------------------------------------- direct updates

int32_t noDirectUpdate = 0;

void trappourprocess()
{
    if (noDirectUpdate != 0)
        --noDirectUpdate;
}

void detrappourprocess() { ++noDirectUpdate; }

void SetDirectUpdate(int32_t inNumber, bool inAllow)
{
    if (inNumber == -1) {
        if (inAllow)
            trappourprocess();
        else
            detrappourprocess();
        return;
    }
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    processinfo* r = scheduler != nullptr ? scheduler->GetRecord(inNumber) : nullptr;
    if (r == nullptr)
        return;
    if (!inAllow)
        ++r->fNoDirectUpdateCount;
    else if (r->fNoDirectUpdateCount != 0)
        --r->fNoDirectUpdateCount;
}

bool FreeForDirectUpdate(int32_t inNumber, bool inCheckEvents)
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    processinfo* r = scheduler != nullptr ? scheduler->GetRecord(inNumber) : nullptr;
    if (r == nullptr || r->fIOCounter != nullptr)
        return false;
    if (r->fWaitFlag != nullptr && r->fDespiteFlagCount == 0)
        return false;
    if (r->fPendingDirect || r->fDirectInProgress)
        return false;
    if (noDirectUpdate != 0 || r->fNoDirectUpdateCount != 0)
        return false;
    return !(inCheckEvents && !r->fEventQueue.IsEmpty());
}

bool IsProcessEncoursUpdateOrGrow(int32_t inNumber)
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    processinfo* r = scheduler != nullptr ? scheduler->GetRecord(inNumber) : nullptr;
    return r != nullptr && (r->fPendingDirect || r->fDirectInProgress);
}

void CancelCurrentProcessDirectGrowOrUpdate()
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    processinfo* r = scheduler != nullptr ? scheduler->GetCurrentProcess() : nullptr;
    if (r == nullptr || r->fPendingDirectRunning)
        return;
    // The sender waits for these to be cleared.
    r->fPendingDirect = nullptr;
    r->fDirectInProgress = nullptr;
}

bool RunDirectMessageInProcess(int32_t inOwner, VMessage* inMessage)
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    if (scheduler == nullptr || inMessage == nullptr || inOwner < 1 || !VTask::IsCurrentMain())
        return false;
    processinfo* r = scheduler->GetRecord(inOwner);
    // A suspended process takes no turn: waiting for it would never end.
    if (r == nullptr || r->fSuspendCount != 0 || r->fPendingDirect || r->fDirectInProgress)
        return false;
    // No other direct update while this one waits for its owner.
    detrappourprocess();
    if (r->fWaitFlag != nullptr && r->fDespiteFlagCount != 0)
        r->fDirectInProgress = VRefPtr<VMessage>(inMessage);
    else
        r->fPendingDirect = VRefPtr<VMessage>(inMessage);
    ScheduleProcessesUntilDirectUpdateOrGrowFinished(inOwner);
    trappourprocess();
    return true;
}

void ScheduleProcessesUntilDirectUpdateOrGrowFinished(int32_t inNumber)
{
    V8ZScheduler* scheduler = V8ZScheduler::Get();
    if (scheduler == nullptr)
        return;
    // A record that went away (the process ended) is done too.
    auto done = [&] {
        processinfo* r = scheduler->GetRecord(inNumber);
        return r == nullptr || (!r->fPendingDirect && !r->fDirectInProgress);
    };
    while (!done()) {
        (void)scheduler->ScheduleOneProcess(inNumber, 0);
        for (int32_t i = inNumber + 1; i < scheduler->GetRecordCount() && !done(); ++i)
            (void)scheduler->ScheduleOneProcess(i, 1);
        if (done())
            return;
        {
            StReleaseRunToken handOver;
        }
        (void)VTask::ExecuteMessages(true);
        scheduler->ActivatePendingProcesses();
        for (int32_t i = 1; i < inNumber && !done(); ++i)
            (void)scheduler->ScheduleOneProcess(i, 1);
    }
}

void V8ZScheduler::EnterProcess()
{
    processinfo* r = GetCurrentProcess();
    if (r == nullptr)
        return;
    tRecord = r;
    theprocessid = r->fNumber;
    // The process starts holding the run token. When no other process waits
    // for a turn, the next pass would give this one its first turn: it takes
    // it at once instead of waiting for that pass (a web process created
    // for a request, then, starts without the main task in between). Turns
    // go round in the same order either way.
    if (VTaskMgr::HoldsRunToken() && r->fSuspendCount == 0 && !r->fPendingDirect && !_AnyOtherReady(r)) {
        {
            std::lock_guard<std::mutex> lock(fGateMutex);
            r->fGate = kGate_Running;
        }
        const int64_t now = VTaskMgr::GetMilliseconds();
        r->fLastStartMs = now;
        SetProcessTimer(now + int64_t(r->fTimeSlice) * 1000 / 60);
        return;
    }
    // The process is not set up yet: window work waits for its first yield.
    _Park(r, false);
}

void V8ZScheduler::BeginTurnFromTokenLine()
{
    if (VTaskMgr::IsBefore(gProcessTimer))
        return;   // the slice set goes on
    processinfo* r = GetCurrentProcess();
    // A suspended process, or one with a message to serve at its gate, goes
    // there as before.
    if (r == nullptr || r->fNumber == 0 || !VTaskMgr::HoldsRunToken() || r->fGate.load() != kGate_Running ||
        r->fSuspendCount != 0 || r->fPendingDirect)
        return;
    const int64_t now = VTaskMgr::GetMilliseconds();
    r->fLastStartMs = now;
    SetProcessTimer(now + int64_t(r->fTimeSlice) * 1000 / 60);
}

void V8ZScheduler::ExitProcess()
{
    processinfo* r = tRecord;
    tRecord = nullptr;
    if (r == nullptr)
        return;
    std::lock_guard<std::mutex> lock(fGateMutex);
    r->fGate = kGate_Ended;
}

// ---------------------------------------------------------------- passes

bool V8ZScheduler::_NeedsToPullEvent(int32_t& outWaitMs)
{
    int64_t now = VTaskMgr::GetMilliseconds();
    bool busy = VTask::GetMain() != nullptr && VTask::GetMain()->IsAnyMessagePending();
    int64_t earliest = now + 1666;
    int32_t count = GetRecordCount();
    for (int32_t i = 1; i < count && !busy; ++i) {
        processinfo* r = GetRecord(i);
        if (r == nullptr)
            continue;
        // A process that left its gate is blocked in a toolbox wait (a web
        // process waiting for its next request): it takes the run token by
        // itself while the main task waits here, and wakes this wait when it
        // comes back to its gate. It does not keep the main task awake.
        if (r->fGate.load() == kGate_Running)
            continue;
        if (_IsReady(r, now))
            busy = true;
        else if (r->fDelay != 0)
            earliest = std::min(earliest, r->fWakeTimeMs);
    }
    if (busy) {
        outWaitMs = int32_t(TicksToMs(fBusyWait / 256));
        return now - fLastPullMs >= TicksToMs(std::max<int16_t>(1, fBusyMinimum));
    }
    // In milliseconds: a wake-up less than a tick away is waited for, not
    // rounded down to no wait (which kept the main task spinning while a
    // process waited one tick for an event).
    const int64_t untilMs = std::max<int64_t>(0, earliest - now);
    outWaitMs = int32_t(std::min<int64_t>(TicksToMs(fIdleMaximum / 256), untilMs));
    return true;
}

namespace {
std::atomic<void (*)()> sPeriodicCheck{nullptr};
std::atomic<int32_t> sPeriodicTicks{120};
int64_t sPeriodicLastMs = 0;
}   // namespace

void interp_SetPeriodicCheck(void (*inCheck)(), int32_t inMinTicks)
{
    sPeriodicTicks.store(std::max(inMinTicks, 1));
    sPeriodicCheck.store(inCheck);
}

void V8ZScheduler::Scan(bool inPullEvents, bool inMainLoop)
{
    const StTimingScope timing(ETimingFamily::kScheduler, 0);   // "sch_Scheduler"
    if (void (*check)() = sPeriodicCheck.load(); check != nullptr && inMainLoop) {
        const int64_t now = VTaskMgr::GetMilliseconds();
        if (now - sPeriodicLastMs >= TicksToMs(sPeriodicTicks.load())) {
            sPeriodicLastMs = now;
            check();
        }
    }
    if (inPullEvents && WithSystemEventPolling() && fWaitingCount > 0) {
        int32_t wait = 0;
        if (_NeedsToPullEvent(wait)) {
            fLastPullMs = VTaskMgr::GetMilliseconds();
            // System events arrive on the main task's descriptor; the run
            // token is given up while waiting.
            (void)VTaskMgr::WaitForSystemEvent(wait);
        }
    }
    if (inMainLoop)
        (void)VTask::ExecuteMessages(true);
    // One look at every record under one lock: only the processes at their
    // gate can be given a turn, and only the records of ended ones need
    // dropping (hundreds of web processes may be waiting outside their gates).
    // (A pass can run inside another one, from a wait of the main task's
    // code: each has its own list.)
    std::vector<int32_t> due;
    {
        std::lock_guard<std::mutex> lock(fLock);
        for (size_t i = 1; i < fRecords.size(); ++i)
            if (const processinfo* r = fRecords[i];
                r != nullptr && (r->fGate.load() == kGate_Parked || r->fTask->IsDead()))
                due.push_back(int32_t(i));
    }
    bool anyRan = false;
    for (const int32_t i : due)
        anyRan = ScheduleOneProcess(i, 0) || anyRan;
    // Processes blocked in a toolbox wait take the token back here.
    {
        StReleaseRunToken handOver;
    }
    // Processes created by other processes start at the next pass of the
    // main task, whether it runs the main loop or waits inside code.
    ActivatePendingProcesses();
    if (inMainLoop) {
        if (!anyRan && inPullEvents && fWaitingCount == 0)
            (void)VTaskMgr::WaitForSystemEvent(int32_t(TicksToMs(1)));
    }
}

// ---------------------------------------------------------------- yields

void V8ZScheduler::Yield()
{
    if (VTaskMgr::IsBefore(gProcessTimer))
        return;
    YieldNow();
    if (VTask::IsCurrentMain())
        SetProcessTimer(VTaskMgr::GetMilliseconds() + 16);
}

void V8ZScheduler::YieldNow()
{
    processinfo* r = GetCurrentProcess();
    if (r == nullptr)
        return;
    if (r->fNumber == 0) {
        Scan(false, false);
        return;
    }
    _Park(r);
}

void V8ZScheduler::WaitFlag(int32_t* inFlag, int32_t inValue) { (void)WaitFlagWithTimeout(inFlag, inValue, -1); }

bool V8ZScheduler::WaitFlagWithTimeout(int32_t* inFlag, int32_t inValue, int32_t inTimeoutMs)
{
    auto equal = [&] { return std::atomic_ref<int32_t>(*inFlag).load() == inValue; };
    if (inFlag == nullptr || !equal())
        return true;
    processinfo* r = GetCurrentProcess();
    if (r == nullptr)
        return false;
    if (r->fNumber != 0) {
        r->fWaitFlag = inFlag;
        r->fWaitValue = inValue;
        if (inTimeoutMs >= 0) {
            int64_t t60 = int64_t(inTimeoutMs) * 60;
            r->fDelay = (t60 > -1000 && t60 < 1000) ? 1 : double(t60 / 1000);
            r->fWakeTimeMs = VTaskMgr::GetMilliseconds() + TicksToMs(r->fDelay);
        }
        _Park(r);
        r->fWaitFlag = nullptr;
        r->fDelay = 0;
        return !equal();
    }
    int64_t deadline = inTimeoutMs < 0 ? INT64_MAX : VTaskMgr::GetMilliseconds() + inTimeoutMs;
    while (equal() && VTaskMgr::GetMilliseconds() < deadline) {
        Scan(false, false);
        if (equal())
            (void)VTaskMgr::WaitForSystemEvent(1);
    }
    return !equal();
}

void V8ZScheduler::WaitForEvent(int32_t inTicks)
{
    processinfo* r = GetCurrentProcess();
    if (r == nullptr)
        return;
    ++fWaitingCount;
    r->fWaitsForEvent = true;
    r->fDelay = std::max(inTicks, 1);
    r->fWakeTimeMs = VTaskMgr::GetMilliseconds() + TicksToMs(r->fDelay);
    r->fMessageStamp = r->fTask->GetMessageStamp();
    if (r->fNumber != 0)
        _Park(r);
    else
        Scan(true, true);
    r->fDelay = 0;
    r->fWaitsForEvent = false;
    --fWaitingCount;
}

void V8ZScheduler::WakeUpSystemEventPolling()
{
    // Under the gate's lock: the wake-up comes after a waiter's last look.
    std::lock_guard<std::mutex> lock(fGateMutex);
    for (processinfo* r : fAtGates)
        r->fGateCond.notify_one();
}

void V8ZScheduler::WakeUpFiberEventQueue(int32_t inNumber)
{
    processinfo* r = GetRecord(inNumber);
    if (r != nullptr && r->fWaitsForEvent)
        r->fWakeTimeMs = VTaskMgr::GetMilliseconds();
}

void V8ZScheduler::SetProcessSuspended(int32_t inNumber, bool inSuspend)
{
    if (processinfo* r = GetRecord(inNumber))
        r->fSuspendCount += inSuspend ? 1 : -1;
}

void V8ZScheduler::OnSystemSleep()
{
    std::lock_guard<std::mutex> lock(fSleepLock);
    fSystemSleeping = true;
}

void V8ZScheduler::OnSystemWakeUp()
{
    {
        std::lock_guard<std::mutex> lock(fSleepLock);
        fSystemSleeping = false;
    }
    fWakeUpEvent.notify_all();
}

bool V8ZScheduler::IsSystemSleeping() const
{
    std::lock_guard<std::mutex> lock(fSleepLock);
    return fSystemSleeping;
}

void V8ZScheduler::_WaitForSystemWakeUp()
{
    // The other processes keep their turns while this one waits.
    StReleaseRunToken released;
    std::unique_lock<std::mutex> lock(fSleepLock);
    fWakeUpEvent.wait(lock, [this] { return !fSystemSleeping; });
}

void V8ZScheduler::SetSystemEventPolling(bool inEnable)
{
    if (!VTask::IsCurrentMain() && IsSystemSleeping())
        _WaitForSystemWakeUp();
    processinfo* r = GetCurrentProcess();
    int32_t delta = inEnable ? -1 : 1;
    if (r != nullptr)
        r->fNoPollingCount += delta;
    fNoPollingCount += delta;
}

bool V8ZScheduler::WithSystemEventPolling()
{
    if (fPauseUntilMs != 0 && VTaskMgr::GetMilliseconds() < fPauseUntilMs)
        return false;
    fPauseUntilMs = 0;
    return fNoPollingCount == 0;
}

void V8ZScheduler::SetSettings(int16_t inBusyMinimum, int16_t inBusyWait, int16_t inIdleMaximum)
{
    fBusyMinimum = inBusyMinimum;
    fBusyWait = inBusyWait;
    fIdleMaximum = inIdleMaximum;
}

// ---------------------------------------------------------------- program-wide

void initprocesses()
{
    if (V8ZScheduler::sInstance != nullptr)
        return;
    auto* s = new V8ZScheduler;
    frontProcess = -1;
    priorityevent = -1;
    theprocessid = 0;
    V8ZScheduler::sInstance = s;
    s->fPrevious = VTaskMgr::SetFiberScheduler(s);
}

void deinitprocesses()
{
    V8ZScheduler* s = V8ZScheduler::sInstance;
    if (s == nullptr)
        return;
    (void)VTaskMgr::SetFiberScheduler(s->fPrevious);
    V8ZScheduler::sInstance = nullptr;
    frontProcess = -1;
    s->Release();
}

void setpriorityevent(int32_t inNumber) { priorityevent = inNumber; }
int32_t getpriorityevent() { return priorityevent; }

}   // namespace ovak
