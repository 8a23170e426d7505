// Toolbox tasks and their manager. Every task is a thread with a name, an
// id, a state, a style (main, cooperative, preemptive) and a message queue;
// its error stack is the VErrorContext of its thread. Cooperative tasks and
// the main task share one run token: exactly one of them runs at a time and
// it hands the token on whenever it yields or waits. Preemptive tasks run
// freely. The current task is found through a thread-local slot.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/VError.h"
#include "platform/core/VString.h"
#include "platform/ipc/detail/VIPCErrors.h"
#include "platform/ipc/VMessage.h"

namespace ovak {

enum ETaskState : int32_t {
    TS_CREATED = 0,
    TS_RUN_PENDING = 1,   // Run called, thread starting
    TS_RUNNING = 2,
    TS_DYING = 3,         // asked to end (Kill); its code should return
    TS_DEAD = 4,
};

enum ETaskStyle : int32_t {
    eTaskStyleMain = 0,          // the main thread; takes part in the run token
    eTaskStylePreemptive = 1,    // a free thread
    eTaskStyleCooperative = 3,   // runs only while it holds the run token
};

class VTask;

namespace task_detail {
// The calling thread's task, set while the task's thread runs. The
// initial-exec model: every library is linked into the executable.
[[gnu::tls_model("initial-exec")]] constinit inline thread_local VTask* tCurrent = nullptr;
}   // namespace task_detail

// The fiber scheduler that the language's process scheduler installs. When
// one is installed, the yields and flag waits of the main and cooperative
// tasks go through it; without one the task manager's defaults apply.
class IFiberScheduler {
public:
    virtual ~IFiberScheduler() = default;
    virtual void Yield() = 0;
    virtual void YieldNow() = 0;
    virtual void WaitFlag(int32_t* inFlag, int32_t inValue) = 0;
    virtual bool WaitFlagWithTimeout(int32_t* inFlag, int32_t inValue, int32_t inTimeoutMs) = 0;
    virtual void SetSystemEventPolling(bool inEnable) = 0;
    virtual bool WithSystemEventPolling() = 0;
    virtual void PollAndExecuteUpdateEvent() = 0;
    virtual void SetDirectUpdate(bool inAllow) = 0;
    virtual void WakeUpSystemEventPolling() = 0;
    virtual void RequiresSystemEventPolling() = 0;
    virtual void SetSystemCallCFRunloop(bool inOn) = 0;
    virtual bool ExecuteInProcess0() = 0;
    virtual void SetDirectUpdateAllowedEvenIfWaitingForFlag(bool inAllow) = 0;
};

// Lets toolbox components create their threads as language processes.
class ITaskCreator {
public:
    virtual ~ITaskCreator() = default;
    // A task created but not started (the caller runs it), retained, or null.
    virtual VTask* ITC_CreateTask(VSize inStackSize, const VString& inName, OsType inKind, VObject* inObject,
                                  void (*inProc)(VObject*)) = 0;
    virtual bool ITC_MakeLanguageContext() = 0;
};

// Thread rule: any task may call the accessors and Kill; Run once, from any
// task; the static message and sleep operations act on the calling task.
class VTask : public VObject, public IRefCountable, public IMessageable {
public:
    using TaskRunProcPtr = int32_t (*)(VTask*);

    VTask(VObject* inOwner, VSize inStackSize, ETaskStyle inStyle, TaskRunProcPtr inRunProc);
    ~VTask() override;

    // A function object as the task's body (instead of the procedure).
    void SetRunFunction(std::function<int32_t(VTask*)> inFunction);
    // Starts the thread. False (error pushed) when already started or when
    // the thread cannot be created.
    [[nodiscard]] bool Run();
    // Asks the task to end: its state becomes TS_DYING and its waits wake.
    void Kill();
    // Waits at most inTimeoutMs (negative: no limit) for the task to end,
    // serving the caller's queue; true when it is dead.
    [[nodiscard]] bool WaitForDeath(int32_t inTimeoutMs);

    VTaskID GetID() const { return fID; }
    ETaskState GetState() const { return ETaskState(fState.load(std::memory_order_acquire)); }
    bool IsDying() const { return GetState() >= TS_DYING; }
    bool IsDead() const { return GetState() == TS_DEAD; }
    ETaskStyle GetStyle() const { return fStyle; }
    bool IsPreemptive() const { return fStyle == eTaskStylePreemptive; }
    bool IsCooperative() const { return fStyle == eTaskStyleCooperative; }
    bool IsMain() const { return fStyle == eTaskStyleMain; }
    VObject* GetOwner() const { return fOwner; }
    VSize GetStackSize() const { return fStackSize; }
    void SetName(const VString& inName);
    void GetName(VString& outName) const;
    void SetKind(OsType inKind) { fKind.store(inKind); }
    OsType GetKind() const { return fKind.load(); }
    // A number the task's creator stores in it (the process number).
    void SetKindData(intptr_t inData) { fKindData.store(inData); }
    intptr_t GetKindData() const { return fKindData.load(); }
    // Alive and serving its queue.
    bool IsResponding() const;
    // Seconds of processor time the task's thread spent in user and in
    // system mode. False (both 0) when the thread does not run (not started
    // or ended) or the system does not say.
    [[nodiscard]] bool GetCPUTimes(double& outUserSeconds, double& outSystemSeconds) const;
    // A count that the components serving requests on the task (the
    // engine's user tasks, the HTTP and SQL servers) bump each time the task
    // starts serving another request or connection, so that an observer
    // can tell that the task now does something else. Wraps modulo 2^32.
    uint32_t GetRequestStamp() const { return fRequestStamp.load(std::memory_order_relaxed); }
    void BumpRequestStamp() { fRequestStamp.fetch_add(1, std::memory_order_relaxed); }
    // The calling task's stamp is bumped (nothing on a thread that is not a task).
    static void BumpCurrentRequestStamp();

    VMessageQueue* GetMessageQueue() const { return fQueue.Get(); }
    bool IsAnyMessagePending() const { return fQueue->IsAnyMessagePending(); }
    // Wakes the task's queue wait without a message.
    void SetMessageQueueEvent() { fQueue->Wake(); }
    uint32_t GetMessageStamp() const { return fQueue->GetStamp(); }

    // The calling thread's task (null on a thread that is not a task).
    static VTask* GetCurrent() { return task_detail::tCurrent; }
    static VTaskID GetCurrentID();
    static VTask* GetMain();
    static bool IsCurrentMain();
    // Sleeps; the run token is released meanwhile; a kill ends it early.
    static void Sleep(int32_t inMs);
    // Executes the calling task's due messages; returns how many ran.
    static int32_t ExecuteMessages(bool inAll = true);
    // Waits at most inTimeoutMs for messages and executes them; true when
    // at least one ran.
    static bool ExecuteMessagesWithTimeout(int32_t inTimeoutMs, bool inAll = true);
    // Waits at most inTimeoutMs, executing the messages that arrive; ends
    // early on SetMessageQueueEvent or a kill. False when it timed out.
    static bool WaitAndExecuteMessages(int32_t inTimeoutMs);

    // The calling task's error stack.
    static void PushError(VErrorBase* inRetainedError) { _PushRetainedError(inRetainedError); }
    static void FlushErrors() { VErrorContext::Current().Clear(); }
    [[nodiscard]] static VError GetLastError() { return VErrorContext::Current().GetLastErrorCode(); }

private:
    friend class VTaskMgr;
    struct MainTag {};
    explicit VTask(MainTag);
    static void* _ThreadEntry(void* inTask);
    void _Body();
    bool _WaitState(int32_t inTimeoutMs);

    VTaskID fID;
    VObject* fOwner;
    VSize fStackSize;
    ETaskStyle fStyle;
    TaskRunProcPtr fRunProc;
    std::function<int32_t(VTask*)> fRunFunction;
    std::atomic<int32_t> fState{TS_CREATED};
    std::atomic<OsType> fKind{0};
    std::atomic<intptr_t> fKindData{0};
    std::atomic<uint32_t> fRequestStamp{0};
    std::atomic<int32_t> fSystemThreadID{0};   // the kernel's thread id while the thread runs
    mutable std::mutex fMutex;   // name, sleep and death waits
    std::condition_variable fCond;
    VString fName;
    VRefPtr<VMessageQueue> fQueue;
    uintptr_t fThread = 0;       // pthread_t
    bool fThreadStarted = false;
};

// The one task manager. Thread rule: every static member may be called from
// any thread; the run token members act on the calling task.
class VTaskMgr {
public:
    // Creates the manager and makes the calling thread the main task (which
    // then holds the run token). False when it already exists.
    [[nodiscard]] static bool Init();
    // Asks the remaining tasks to end, waits for them at most the deadline,
    // and drops the main task. True when every task ended in time.
    static bool DeInit(int32_t inDeadlineMs = 5000);
    // The manager, or null before Init.
    static VTaskMgr* Get();

    static VTaskID GetCurrentTaskID();
    static VTask* GetCurrentTask() { return VTask::GetCurrent(); }
    static VTask* GetMainTask();
    // A started task that has not ended, retained (caller releases), or null.
    static VTask* RetainTaskByID(VTaskID inID);
    // Started tasks not yet ended (with the main task when inWithMain).
    static VIndex GetTaskCount(bool inWithMain = true);
    // The started tasks not yet ended, the main task included, retained,
    // in no particular order.
    static void GetTasks(std::vector<VRefPtr<VTask>>& outTasks);
    // A count that moves whenever a task starts or ends (wrapping modulo
    // 2^32): a list read at one stamp is still the list while the stamp has
    // not moved.
    static uint32_t GetStamp();
    // The sum of the stack sizes of the started tasks not yet ended (the
    // main task included); outCount receives their number.
    static VSize GetStackSizes(VIndex& outCount);
    // Kills every task but the main one and waits at most the deadline.
    static bool KillAllTasks(int32_t inDeadlineMs);

    // The run token. A cooperative or main task yields it to the next task
    // waiting for it (first come, first served) and takes it back.
    static void Yield();
    static void YieldNow();
    // Hands the token to a task that waits for it and returns once the token
    // has come back. False (nothing done) when the target does not wait.
    static bool YieldToFiber(VTask* inTarget);
    // Hands the token to a task that is about to take it, whether it waits
    // for it yet or not (its next AcquireRunToken then returns at once), and
    // returns once the token has come back. Should the target end without
    // taking it, the caller takes it back. False (nothing done) when the
    // caller does not hold the token or is the target.
    static bool HandRunTokenTo(VTask* inTarget);
    static bool HoldsRunToken();
    static bool IsWaitingForRunToken(const VTask* inTask);
    static void ReleaseRunToken();
    static void AcquireRunToken();
    // Suspends the calling cooperative task (token released) until *inFlag
    // differs from inValue; the time-out form also returns when the time
    // has passed (false then).
    static void CurrentFiberWaitFlag(int32_t* inFlag, int32_t inValue);
    static bool CurrentFiberWaitFlagWithTimeout(int32_t* inFlag, int32_t inValue, int32_t inTimeoutMs);
    // Makes suspended waits look at their flags again and wakes the main
    // task's system event wait.
    static void WakeUpSystemEventPolling();
    // The main task's system event wait: a readable descriptor (eventfd) that
    // WakeUpSystemEventPolling signals, and a wait on it.
    static int GetSystemEventFD();
    static bool WaitForSystemEvent(int32_t inTimeoutMs);
    static void SetDirectUpdate(bool inAllow);

    // Installs a fiber scheduler (null: the defaults); returns the previous.
    static IFiberScheduler* SetFiberScheduler(IFiberScheduler* inScheduler);
    static IFiberScheduler* GetFiberScheduler();
    static ITaskCreator* SetTaskCreator(ITaskCreator* inCreator);
    static ITaskCreator* GetTaskCreator();

    // Milliseconds of a steady clock.
    static int64_t GetMilliseconds();
    // The same clock read from the kernel's coarse copy (a few nanoseconds,
    // no hardware clock read): behind GetMilliseconds() by up to a tick of
    // the system's timer. For marks that only need a few milliseconds.
    static int64_t GetCoarseMilliseconds();
    // Whether GetMilliseconds() is still below inMs. Asked at every line a
    // process runs, so it is answered from the kernel's coarse clock (a few
    // nanoseconds) while that is clearly before inMs, and from the precise
    // clock once it is within the largest lag of the coarse clock seen so
    // far. A lag larger than any seen before can make it answer true late,
    // by that excess.
    static bool IsBefore(int64_t inMs);
};

// Gives up the calling task's run token for a blocking section and takes
// it back at the end (nothing when the task does not hold it).
class StReleaseRunToken {
public:
    StReleaseRunToken();
    ~StReleaseRunToken();
    StReleaseRunToken(const StReleaseRunToken&) = delete;
    StReleaseRunToken& operator=(const StReleaseRunToken&) = delete;

private:
    bool fHeld;
};

}  // namespace ovak
