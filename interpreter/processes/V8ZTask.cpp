// The process object, its requests, its body and shutdown, the default
// language bridge, the process-wide lookups and the process list.
#include "interpreter/processes/V8ZTask.h"

#include "interpreter/processes/V8ZLanguageContextRenewal.h"
#include "interpreter/processes/V8ZTaskStates.h"
#include "interpreter/processes/V8ZProcessClosedHook.h"
#include "interpreter/processes/V8ZProcessContextHook.h"
#include "interpreter/processes/VWebRequestState.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZSemaphore.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"
#include "platform/core/VIntlMgr.h"
#include "platform/core/VWildcard.h"
#include "platform/mac/MacHandles.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

// ---------------------------------------------------------------- bridge

VDBLanguageContext* IV8ZLanguageBridge::CreateContexts(V8ZTaskConcrete*, VTaskStartupOptions*) { return nullptr; }
void IV8ZLanguageBridge::ReleaseContexts(V8ZTaskConcrete*, VDBLanguageContext*) {}
// Default for a bridge that cannot split the release: everything goes in one step and null comes
// back, so FreeRetiredContexts has nothing to free.
VDBLanguageContext* IV8ZLanguageBridge::RetireContexts(V8ZTaskConcrete* inTask, VDBLanguageContext* inContext)
{
    ReleaseContexts(inTask, inContext);
    return nullptr;
}
void IV8ZLanguageBridge::FreeRetiredContexts(VDBLanguageContext*) {}
void IV8ZLanguageBridge::Abort(VDBLanguageContext*, bool inWithError)
{
    if (inWithError)
        vThrowError(Make8ZLanguageError(k8ZErrorAbortedProcess));
}
int16_t IV8ZLanguageBridge::ExecuteProjectMethod(VDBLanguageContext*, VMethodInfo*, IRefCountable*) { return 0; }
void IV8ZLanguageBridge::GetCurrentMethodName(VDBLanguageContext*, VString& outName, int32_t& outLine)
{
    outName.Clear();
    outLine = 0;
}

namespace {
IV8ZLanguageBridge sDefaultBridge;
// Not null at any time: SetLanguageBridge turns null into the default bridge, which is why callers
// use GetLanguageBridge() without a test.
std::atomic<IV8ZLanguageBridge*> sBridge{&sDefaultBridge};
// Incremented before use, so the first process gets 1. The process list shows 0 as the ID of a
// task without a process.
std::atomic<uint32_t> sNextUniqueID{0};
// One slot for each thread: SetCurrentProcess changes only the calling thread's, and
// GetCurrent8ZTask gives null on a thread where none was set.
thread_local V8ZTaskConcrete* tCurrentProcess = nullptr;
}   // namespace

IV8ZLanguageBridge* GetLanguageBridge() { return sBridge.load(); }
// The result is the default bridge when none was installed before, so a caller can hand it back
// later to restore what was there.
IV8ZLanguageBridge* SetLanguageBridge(IV8ZLanguageBridge* inBridge)
{
    IV8ZLanguageBridge* bridge = inBridge != nullptr ? inBridge : &sDefaultBridge;
    SetProcessStatus(bridge);
    return sBridge.exchange(bridge);
}

namespace interp_detail {
void SetCurrentProcess(V8ZTaskConcrete* inProcess) { tCurrentProcess = inProcess; }
}   // namespace interp_detail

// ---------------------------------------------------------------- options

VTaskStartupOptions::VTaskStartupOptions(uint32_t inFlags, V8ZDatabase* inDatabase, const VUUID& inContextID)
    : fFlags(inFlags), fDatabase(inDatabase), fContextID(inContextID), fCreator(VTask::GetCurrentID())
{}
VTaskStartupOptions::~VTaskStartupOptions() = default;

// Holds a reference on the method for as long as the parameters live; the database is only pointed
// at and must outlive them.
VTaskStartupParameters_8zmethod::VTaskStartupParameters_8zmethod(V8ZDatabase* inDatabase, VMethodInfo* inMethod,
                                                                 const VUUID& inID)
    : fDatabase(inDatabase), fMethod(inMethod), fID(inID)
{
    if (fMethod != nullptr)
        static_cast<IRefCountable*>(fMethod)->Retain();
}
VTaskStartupParameters_8zmethod::~VTaskStartupParameters_8zmethod()
{
    if (fMethod != nullptr)
        static_cast<IRefCountable*>(fMethod)->Release();
}
// The caller owns the reference it gets and must release it, unlike GetMethodInfo, which lends the
// pointer. Null when there is no method.
VMethodInfo* VTaskStartupParameters_8zmethod::RetainMethodInfo() const
{
    if (fMethod != nullptr)
        static_cast<IRefCountable*>(fMethod)->Retain();
    return fMethod;
}

// ---------------------------------------------------------------- process object

V8ZTask::V8ZTask(int32_t inNumber, VTask* inTask, V8ZTaskProc inProc, int32_t inType, IRefCountable* inToken,
                 VTaskStartupOptions* inOptions, IRefCountable* inParams, V8ZWorker* inWorker)
    : fNumber(inNumber), fUniqueID(++sNextUniqueID), fType(inType), fTask(inTask), fOptions(inOptions),
      fParams(inParams), fProc(inProc), fToken(inToken), fWorker(inWorker)
{
    // The process takes its own reference on each of these five, and the callers keep theirs. The
    // destructor's list must stay the same as this one, or a reference leaks or is released twice.
    for (IRefCountable* o : {static_cast<IRefCountable*>(fTask), static_cast<IRefCountable*>(fOptions), fParams, fToken,
                             static_cast<IRefCountable*>(fWorker)})
        if (o != nullptr)
            o->Retain();
}

V8ZTask::~V8ZTask()
{
    // Close may have released the token and the parameters already. It sets both to null, so the
    // test here skips them.
    for (IRefCountable* o : {static_cast<IRefCountable*>(fTask), static_cast<IRefCountable*>(fOptions), fParams, fToken,
                             static_cast<IRefCountable*>(fWorker)})
        if (o != nullptr)
            o->Release();
}

void V8ZTask::SetWorker(V8ZWorker* inWorker)
{
    // The new worker is retained before the old one is released: setting the same worker again
    // must not drop its last reference.
    if (inWorker != nullptr)
        inWorker->Retain();
    if (fWorker != nullptr)
        fWorker->Release();
    fWorker = inWorker;
}

namespace {
std::atomic<V8ZTask::ClientIPReader> sClientIPReader{nullptr};
}   // namespace

void V8ZTask::SetClientIPReader(ClientIPReader inReader) { sClientIPReader.store(inReader); }

VString V8ZTask::GetClientIP() const
{
    VString ip;
    void* connection = fClientConnection.load();
    const ClientIPReader reader = sClientIPReader.load();
    // A reader that fails may have written part of an address, so the text is emptied. Without a
    // connection or a reader it is still empty from its construction.
    if (connection != nullptr && reader != nullptr && !reader(connection, ip))
        ip.Clear();
    return ip;
}

bool V8ZTask::WantsOwnServerConnection() const
{
    return fOptions != nullptr && (fOptions->GetFlags() & kTaskOpt_OwnServerConnection) != 0;
}

IRefCountable* V8ZTask::GetLoginToken() const
{
    // Reading and retaining happen under one lock. Otherwise SetLoginToken or Close on another
    // task could release the token between the two.
    StLocker lock(&fLock);
    if (fToken != nullptr)
        fToken->Retain();
    return fToken;
}

void V8ZTask::SetLoginToken(IRefCountable* inToken)
{
    StLocker lock(&fLock);
    // Setting the token already held changes no reference count.
    if (inToken == fToken)
        return;
    if (inToken != nullptr)
        inToken->Retain();
    if (fToken != nullptr)
        fToken->Release();
    fToken = inToken;
}

// Only posts the abort and returns; the process ends its code later, in CheckThingsToDo on its own
// task. WaitTaskTermination is the way to wait for the end.
void V8ZTask::Abort()
{
    if (fWorker != nullptr && V8ZTaskManager::Get() != nullptr)
        V8ZTaskManager::Get()->KillPublicWorker(fWorker);
    if (priorityevent == fNumber)
        setpriorityevent(-1);
    // The abort bit is served by calling the bridge on the language context, so it is posted only
    // when there is one. A process without context is stopped by the kill below alone.
    if (fContext != nullptr)
        fRequests.fetch_or(1);
    if (fTask != nullptr) {
        // The wait loops of the process (FreezeOrSleep, WaitNextCommand) leave when the task is
        // dying. The queue event follows the kill so that a task woken by it finds itself already
        // killed.
        fTask->Kill();
        fTask->SetMessageQueueEvent();
    }
}

void V8ZTask::AskToSleep(int32_t inMs)
{
    // Zero and negative times are dropped here because FreezeOrSleep takes a duration below 1 as a
    // freeze without end.
    if (inMs <= 0)
        return;
    // The duration is stored before the request bit is set. In the other order the process could
    // see the bit, take a duration of 0 and freeze instead of sleeping.
    fSleepDuration.store(inMs);
    fRequests.fetch_or(2);
}

void V8ZTask::AskToFreeze()
{
    // -1 stands for no end; it travels in the same field and under the same bit (2) as a sleep, so
    // the latest of the two requests sets the duration.
    fSleepDuration.store(-1);
    fRequests.fetch_or(2);
}

void V8ZTask::ClearAskToFreeze()
{
    // Covers both moments of a freeze. If it is not served yet, clearing bit 2 cancels it; if the
    // process already waits in FreezeOrSleep, fAwake makes its loop stop.
    fSleepDuration.store(-1);
    fRequests.fetch_and(~2);
    fAwake.store(true);
}

void V8ZTask::PostCommand(const V8ZCommand& inCommand)
{
    {
        // The lock covers the queue only and is gone before the wake-ups below, so the woken
        // process can take the command at once.
        std::lock_guard<std::mutex> lock(fCommandMutex);
        fCommands.push_back(inCommand);
    }
    // The target may be waiting in the scheduler as a cooperative process or on its task's message
    // queue, so both are signalled, and only after the command is in the queue.
    if (V8ZScheduler* s = V8ZScheduler::Get())
        s->WakeUpFiberEventQueue(fNumber);
    if (fTask != nullptr)
        fTask->SetMessageQueueEvent();
    VTaskMgr::WakeUpSystemEventPolling();
}

bool V8ZTask::PopCommand(V8ZCommand& outCommand)
{
    // The test and the removal share one lock, so two callers cannot take the same command. On
    // false outCommand is left as it was.
    std::lock_guard<std::mutex> lock(fCommandMutex);
    if (fCommands.empty())
        return false;
    outCommand = fCommands.front();
    fCommands.pop_front();
    return true;
}

template <class Match>
bool V8ZTask::_PopFirstCommand(Match inMatches, V8ZCommand& outCommand)
{
    // The matcher runs with the mutex held. It must not call a command method of the same process,
    // since std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(fCommandMutex);
    for (auto it = fCommands.begin(); it != fCommands.end(); ++it)
        if (inMatches(*it)) {
            outCommand = *it;
            fCommands.erase(it);
            return true;
        }
    return false;
}

bool V8ZTask::PopCommandForWindow(OsType inCode, int32_t inWindow, V8ZCommand& outCommand)
{
    return _PopFirstCommand(
        [&](const V8ZCommand& inCommand) { return inCommand.fCode == inCode && inCommand.fWindow == inWindow; },
        outCommand);
}

bool V8ZTask::PopCommandOfCode(OsType inCode, V8ZCommand& outCommand)
{
    return _PopFirstCommand([&](const V8ZCommand& inCommand) { return inCommand.fCode == inCode; }, outCommand);
}

bool V8ZTask::PopFirstReadyCommandForWindow(std::initializer_list<OsType> inCodes, int32_t inWindow,
                                            const std::function<bool(const V8ZCommand&)>& inReady,
                                            V8ZCommand& outCommand)
{
    // inReady is called under this lock too, so it must neither post to nor pop from this process.
    std::lock_guard<std::mutex> lock(fCommandMutex);
    for (auto it = fCommands.begin(); it != fCommands.end(); ++it)
        if (it->fWindow == inWindow && std::find(inCodes.begin(), inCodes.end(), it->fCode) != inCodes.end()) {
            // A command that is not ready blocks those behind it. With codes {A, B} and a queue of
            // B then A for the window, a B that is not ready gives false even if A could run,
            // which keeps the posting order. Commands for other windows or codes are passed over
            // without blocking.
            if (!inReady(*it))
                return false;
            outCommand = *it;
            fCommands.erase(it);
            return true;
        }
    return false;
}

bool V8ZTask::HasCommand() const
{
    std::lock_guard<std::mutex> lock(fCommandMutex);
    // True only for the moment of the test: another task may post, or a pop may empty the queue,
    // right after.
    return !fCommands.empty();
}

bool V8ZTask::WaitNextCommand(int32_t inTimeoutMs, V8ZCommand& outCommand)
{
    // A negative time-out counts as 0. The deadline is tested after the first pop, so even then
    // the queue is looked at once.
    int64_t deadline = VTaskMgr::GetMilliseconds() + std::max<int32_t>(inTimeoutMs, 0);
    for (;;) {
        // Requests are served on each round, so a process waiting for a command can still be
        // frozen, put to sleep or aborted.
        static_cast<V8ZTaskConcrete*>(this)->CheckThingsToDo();
        (void)VTask::ExecuteMessages(true);
        if (PopCommand(outCommand))
            return true;
        int64_t left = deadline - VTaskMgr::GetMilliseconds();
        if (left <= 0 || (fTask != nullptr && fTask->IsDying()))
            return false;
        V8ZScheduler* s = V8ZScheduler::Get();
        // The scheduler's wait is given in sixtieths of a second: 500 ms left gives 30, and 10 ms
        // gives 0, raised to 1 so that the process really yields. Other tasks wait on their own
        // message queue, in milliseconds.
        if (s != nullptr && fTask != nullptr && fTask->IsCooperative())
            s->WaitForEvent(std::max<int32_t>(1, int32_t(left * 60 / 1000)));
        else
            (void)VTask::WaitAndExecuteMessages(int32_t(left));
    }
}

// ---------------------------------------------------------------- running process

V8ZTaskConcrete::~V8ZTaskConcrete() = default;

namespace {
std::atomic<V8ZProcessContextHook> sProcessContextHook{nullptr};
}

void SetProcessContextHook(V8ZProcessContextHook inHook) { sProcessContextHook = inHook; }

bool V8ZTaskConcrete::MakeLanguageContext()
{
    // Calling again is harmless: a context already there counts as success, and the hook is not
    // told a second time.
    if (fContext != nullptr)
        return true;
    if (fOptions == nullptr || !fOptions->HasLanguageSource())
        return false;
    // fContext is set before the hook runs, so a hook that looks the process up finds its context.
    // On failure it stays null and no hook is called.
    fContext = GetLanguageBridge()->CreateContexts(this, fOptions);
    if (fContext == nullptr)
        return false;
    // The plug-ins learn of the process once it can run language code.
    if (V8ZProcessContextHook hook = sProcessContextHook.load())
        hook(true, GetNumber());
    return true;
}

bool V8ZTaskConcrete::TakeLanguageContext(VDBLanguageContext* inContext)
{
    // inContext is used up on every path. A process that already has a context keeps it, the
    // offered one is released through the bridge and the result is true; a null offer to a process
    // without one gives false.
    if (fContext != nullptr || inContext == nullptr) {
        ReleaseReadyLanguageContext(this, inContext);
        return fContext != nullptr;
    }
    fContext = inContext;
    // The plug-ins learn of the process once it can run language code.
    if (V8ZProcessContextHook hook = sProcessContextHook.load())
        hook(true, GetNumber());
    return true;
}

void V8ZTaskConcrete::MakeVolatileWorkerIfNecessary()
{
    if (fWorker != nullptr || V8ZTaskManager::Get() == nullptr)
        return;
    // The creation hands over a reference and SetWorker takes its own, so the first is released
    // below. A null result leaves the process without worker.
    V8ZWorker* w = V8ZTaskManager::Get()->CreateVolatileWorkerForTask(this);
    SetWorker(w);
    if (w != nullptr)
        w->Release();
}

void V8ZTaskConcrete::CheckThingsToDo()
{
    // The debug bit alone is not work for this method: a word of 0x100 returns here, while 0x102
    // goes on to the sleep.
    int32_t flags = fRequests.load();
    if ((flags & ~kDebugRequest) == 0)
        return;
    if ((flags & 2) != 0) {
        // The bit is cleared before the wait, so a sleep or freeze asked for during the wait sets
        // it again and is served by a later call. An abort posted beside it stays pending: a word
        // of 3 sleeps now and leaves 1 for the next call.
        fRequests.fetch_and(~2);
        int32_t ms = fSleepDuration.exchange(0);
        FreezeOrSleep(ms);
        return;
    }
    // fetch_and gives the old word, so the bit is tested and taken in one step and one posted
    // abort calls the bridge once.
    if ((fRequests.fetch_and(~1) & 1) != 0)
        GetLanguageBridge()->Abort(fContext, true);
}

void V8ZTaskConcrete::FreezeOrSleep(int32_t inMs)
{
    if (fTask == nullptr)
        return;
    // Below 1 there is no deadline, and only a wake or a kill ends the loop.
    int64_t deadline = inMs < 1 ? INT64_MAX : VTaskMgr::GetMilliseconds() + inMs;
    // A frozen process waits until it is woken (its freeze request cleared
    // and its queue event set) or killed.
    while (!fTask->IsDying()) {
        int64_t now = VTaskMgr::GetMilliseconds();
        if (now >= deadline)
            break;
        V8ZScheduler* s = V8ZScheduler::Get();
        // Waits are cut into pieces of at most 100 ms (6 ticks for the scheduler), so a kill or a
        // wake is noticed soon even if its event is missed.
        int32_t slice = int32_t(std::min<int64_t>(deadline - now, 100));
        if (s != nullptr && fTask->IsCooperative())
            s->WaitForEvent(std::max<int32_t>(1, slice * 60 / 1000));
        else
            (void)VTask::WaitAndExecuteMessages(slice);
        // Only a freeze looks at fAwake. A timed sleep goes on to its deadline, so
        // ClearAskToFreeze does not shorten one already under way.
        if (inMs < 1 && fAwake.exchange(false))
            break;
    }
}

namespace {

// With outRetired, what is left of the context once it has let go of the
// database is given to the caller to free later; else it is freed here.
void ReleaseLanguageContext(V8ZTaskConcrete* inProcess, VDBLanguageContext** outRetired = nullptr)
{
    // Without a context nothing is done, so the plug-ins get one end for each start even when
    // Close follows an earlier release.
    VDBLanguageContext* context = inProcess->GetLanguageContext();
    if (context == nullptr)
        return;
    // The plug-ins hear of the end while the context still exists.
    if (V8ZProcessContextHook hook = sProcessContextHook.load())
        hook(false, inProcess->GetNumber());
    // Semaphores the process still holds end with it; their waiters wake and retry.
    V8ZSemaphoreList::AbortSemaphoresByOwnerInAllRoots(inProcess->GetNumber());
    if (outRetired != nullptr)
        *outRetired = GetLanguageBridge()->RetireContexts(inProcess, context);
    else
        GetLanguageBridge()->ReleaseContexts(inProcess, context);
    // Cleared last: the hook, the semaphore clean-up and the bridge all run while the process
    // still points at its context.
    inProcess->SetLanguageContext(nullptr);
}

}   // namespace

// Swaps the context of a process for a new one. The old one is ended first, so on a false result
// the process has no context at all.
bool RenewLanguageContext(V8ZTaskConcrete* inProcess, VDBLanguageContext* inReady, VDBLanguageContext** outRetired)
{
    // Set on every path, so the caller can pass it to FreeRetiredLanguageContext without looking
    // at the result.
    if (outRetired != nullptr)
        *outRetired = nullptr;
    // inReady belongs to this function from the call on, so it is released here as well.
    if (inProcess == nullptr) {
        ReleaseReadyLanguageContext(inProcess, inReady);
        return false;
    }
    ReleaseLanguageContext(inProcess, outRetired);
    // The release above left fContext null, so TakeLanguageContext installs inReady rather than
    // giving it back. Without one ready, a context is made on the spot.
    return inReady != nullptr ? inProcess->TakeLanguageContext(inReady) : inProcess->MakeLanguageContext();
}

// The result is not yet the process's context and the plug-ins are not told of it. The caller must
// pass it to RenewLanguageContext or TakeLanguageContext, or give it back with
// ReleaseReadyLanguageContext.
VDBLanguageContext* MakeReadyLanguageContext(V8ZTaskConcrete* inProcess)
{
    VTaskStartupOptions* options = inProcess != nullptr ? inProcess->GetOptions() : nullptr;
    if (options == nullptr || !options->HasLanguageSource())
        return nullptr;
    return GetLanguageBridge()->CreateContexts(inProcess, options);
}

void ReleaseReadyLanguageContext(V8ZTaskConcrete* inProcess, VDBLanguageContext* inReady)
{
    if (inReady != nullptr)
        GetLanguageBridge()->ReleaseContexts(inProcess, inReady);
}

void FreeRetiredLanguageContext(VDBLanguageContext* inRetired)
{
    if (inRetired != nullptr)
        GetLanguageBridge()->FreeRetiredContexts(inRetired);
}

void V8ZTaskConcrete::Close()
{
    // Leaves the object usable for tasks that still hold a reference: number, unique ID and type
    // stay readable, while context, token and parameters become null.
    ReleaseLanguageContext(this);
    {
        // Other tasks may be in GetLoginToken at this moment, so the token is released and set to
        // null under the process lock.
        StLocker lock(&fLock);
        if (fToken != nullptr)
            fToken->Release();
        fToken = nullptr;
    }
    if (fParams != nullptr)
        fParams->Release();
    fParams = nullptr;
}

namespace {
std::atomic<V8ZProcessEndHook> sProcessEndHook{nullptr};

// The closed hooks: few, added at start-up or on first use, read at every
// process end.
std::mutex sClosedHooksLock;
// Built on first use, so a hook can be added during static initialisation in whatever order that
// runs. Callers must hold sClosedHooksLock while they use the reference.
std::vector<V8ZProcessClosedHook>& ClosedHooks()
{
    static std::vector<V8ZProcessClosedHook> sHooks;
    return sHooks;
}
}   // namespace

void SetProcessEndHook(V8ZProcessEndHook inHook) { sProcessEndHook = inHook; }

void AddProcessClosedHook(V8ZProcessClosedHook inHook)
{
    if (inHook == nullptr)
        return;
    std::lock_guard<std::mutex> lock(sClosedHooksLock);
    std::vector<V8ZProcessClosedHook>& hooks = ClosedHooks();
    // A hook added twice is kept once, so code that registers on each first use does not run twice
    // at a process end.
    if (std::find(hooks.begin(), hooks.end(), inHook) == hooks.end())
        hooks.push_back(inHook);
}

void RunProcessClosedHooks(int32_t inProcessNumber)
{
    // The hooks run from a copy, without the lock, so a hook may call AddProcessClosedHook without
    // blocking itself. One added that way first runs at the next process end.
    std::vector<V8ZProcessClosedHook> hooks;
    {
        std::lock_guard<std::mutex> lock(sClosedHooksLock);
        hooks = ClosedHooks();
    }
    for (V8ZProcessClosedHook hook : hooks)
        hook(inProcessNumber);
}

void Task8ZProc(V8ZTaskConcrete* inProcess)
{
    VTaskStartupOptions* options = inProcess->GetOptions();
    uint32_t flags = options != nullptr ? options->GetFlags() : 0;
    // options is not null here: flags would be 0 without it.
    if ((flags & kTaskOpt_CreateLanguageContexts) != 0 && options->HasLanguageSource()) {
        if (!inProcess->MakeLanguageContext()) {
            // The state is set before the wake-up, so a creator that wakes and reads it finds the
            // failure. The procedure, the end hook and both log lines are skipped.
            inProcess->SetStartState(kStart_Failed);
            if (options->GetCreatorTask() != NULL_TASK_ID)
                VTaskMgr::WakeUpSystemEventPolling();
            return;
        }
    }
    erreure = 0;
    // The process's begin line in the debug log, and its end line below.
    const bool logged = inProcess->GetLanguageContext() != nullptr;
    if (logged)
        GetLanguageBridge()->LogProcess(inProcess, true);
    inProcess->SetStartState(kStart_Running);
    VTaskMgr::WakeUpSystemEventPolling();
    if (inProcess->GetProc() != nullptr)
        inProcess->GetProc()(inProcess, inProcess->GetParameters());
    // Read after the procedure has returned, so a hook installed while it ran is honoured.
    // Preemptive processes skip it.
    V8ZProcessEndHook hook = sProcessEndHook.load();
    if (hook != nullptr && inProcess->GetTask() != nullptr && !inProcess->GetTask()->IsPreemptive())
        hook(inProcess);
    if (logged)
        GetLanguageBridge()->LogProcess(inProcess, false);
    inProcess->SetStartState(kStart_Ending);
}

// ---------------------------------------------------------------- lookups

V8ZTaskConcrete* GetCurrent8ZTask() { return tCurrentProcess; }

// The result carries a reference that the caller must release, usually through AdoptRef.
// Get8ZTaskByUniqueID follows the same rule.
V8ZTaskConcrete* Get8ZTask(int32_t inNumber)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    return m != nullptr ? m->GetTask(inNumber) : nullptr;
}

V8ZTaskConcrete* Get8ZTaskByUniqueID(uint32_t inID)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    return m != nullptr ? m->GetTaskByUniqueID(inID) : nullptr;
}

// Both the number and the unique ID must fit, so another process under the same number is not
// mistaken for the one meant. A process still starting or already ending gives null too, and the
// reference from the lookup is then released here.
V8ZTaskConcrete* GetTaskuserForIndexAndID(int32_t inNumber, uint32_t inID)
{
    V8ZTaskConcrete* p = Get8ZTask(inNumber);
    if (p != nullptr && (p->GetUniqueID() != inID || p->GetStartState() != kStart_Running)) {
        p->Release();
        return nullptr;
    }
    return p;
}

bool IsValidTaskID(int32_t inNumber)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    return m != nullptr && m->IsValidPID(inNumber);
}

int32_t GetGreatest8ZTaskID()
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    return m != nullptr ? m->GetGreatestPID() : 0;
}

bool HasActive8ZTasks()
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    return m != nullptr && m->HasActiveTasks();
}

int32_t CountActive8ZTasks()
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    return m != nullptr ? m->CountActiveTasks() : 0;
}

void GetTaskName(int32_t inNumber, VString& outName)
{
    // Emptied first, so an old name does not survive when there is no task manager.
    outName.Clear();
    if (V8ZTaskManager* m = V8ZTaskManager::Get())
        m->GetTaskName(inNumber, outName);
}

int32_t getprocesstype(int32_t inNumber)
{
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(inNumber));
    return p ? p->GetType() : 0;
}

void settasktype(int32_t inNumber, int32_t inType)
{
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(inNumber));
    if (p)
        p->SetType(inType);
}

bool Match8ZTaskName(const VString& inName, const VString& inPattern) { return MatchWildcard(inName, inPattern); }

int32_t Find8ZTaskByName(const VString& inName)
{
    // inName is the pattern and the task's own name is the text, so the order of the two arguments
    // in the match matters. 0 means that none fits.
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next()) {
        VString name;
        it.GetTask()->GetTask()->GetName(name);
        if (Match8ZTaskName(name, inName))
            return it.GetTask()->GetNumber();
    }
    return 0;
}

int32_t CountUserProcesses()
{
    int32_t n = 0;
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next()) {
        const int32_t t = it.GetTask()->GetType();
        // Processes of these three types are left out of the count: types 1, -15 and 2 give 2.
        if (t != -31 && t != -25 && t != -15)
            ++n;
    }
    return n;
}

bool UserCanKillTask(int32_t inType)
{
    // A list of exceptions: a type not named here can be killed, so a new protected type must be
    // added.
    switch (inType) {
        case -25:
        case -24:
        case -13:
        case -9:
        case -5:
        case -4:
        case -2:
        case -1:
        case 5:
            return false;
        default:
            return true;
    }
}

IRefCountable* RetainCurrentLoginToken()
{
    // The current process's token comes first; without one, the first token found in the process
    // list stands in. GetLoginToken has already retained it, so the caller must release it.
    if (V8ZTaskConcrete* me = GetCurrent8ZTask())
        if (IRefCountable* t = me->GetLoginToken())
            return t;
    for (V8ZTaskIterator it; it.GetTask() != nullptr; it.Next())
        if (IRefCountable* t = it.GetTask()->GetLoginToken())
            return t;
    return nullptr;
}

void WaitTaskTermination(int32_t inNumber, uint32_t inID)
{
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(Get8ZTask(inNumber));
    // With another unique ID the number now belongs to some other process and the one meant is
    // gone, so there is nothing to wait for.
    if (!p || p->GetUniqueID() != inID)
        return;
    // There is no time-out. The reference in p keeps the process object valid while its task ends.
    while (!p->GetTask()->IsDead()) {
        // The main task keeps the scheduler going while it waits; otherwise a cooperative process
        // could get no turn in which to finish.
        if (VTask::IsCurrentMain()) {
            if (V8ZScheduler* s = V8ZScheduler::Get())
                s->Scan(true, true);
            else
                (void)VTask::WaitAndExecuteMessages(10);
        } else {
            (void)VTask::ExecuteMessages(true);
            VTaskMgr::Yield();
            // Yielding is enough for a cooperative task. A preemptive one, or a thread without a
            // task, waits up to 5 ms so that it does not spin.
            if (VTask::GetCurrent() == nullptr || VTask::GetCurrent()->IsPreemptive())
                (void)VTask::WaitAndExecuteMessages(5);
        }
    }
}

int32_t TaskUserStateTo8ZProcessState(int32_t inState)
{
    // Indexed from state 1: 1 gives 1, 2 gives 5 and 9 gives 7. Anything outside 1 to 9, such as 0
    // or 10, gives 0.
    static const int32_t kMap[] = {1, 5, 2, 2, 4, 3, 4, 4, 7};
    return inState >= 1 && inState <= 9 ? kMap[inState - 1] : 0;
}

bool Get8ZTaskLanguageState(int32_t inNumber, int32_t& outState)
{
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(inNumber));
    // outState is not touched when the process is unknown or its task is dead, so callers must
    // test the result first.
    if (task == nullptr || !task->IsAlive())
        return false;
    // A live process is executing: the toolbox keeps no other user state.
    outState = TaskUserStateTo8ZProcessState(0);
    return true;
}

int32_t GetTypeOfNonLanguageTask(OsType inKind, bool inIsMain)
{
    static const struct {
        const char fKind[5];
        int32_t fType;
    } kKinds[] = {
        {"WKPL", -41}, {"WKPS", -42}, {"SNET", -43}, {"SNSM", -44}, {"DB8I", -45}, {"DB8F", -46},
        {"DB8G", -47}, {"DB8U", -48}, {"DB8C", -49}, {"DB8M", -50}, {"DB8L", -51}, {"SQLS", -52},
        {"SQLN", -53}, {"SQLL", -54}, {"HTTP", -55}, {"HTLS", -56}, {"LOGG", -57}, {"HTLF", -58},
    };
    // A linear search: "HTTP" gives -55. A kind not in the table gets -39 on the main task and -40
    // elsewhere.
    for (const auto& k : kKinds)
        if (FourCC(k.fKind) == inKind)
            return k.fType;
    return inIsMain ? -39 : -40;
}

VJSONArray* CreateProcessesJSONArray()
{
    auto* list = new VJSONArray;
    // Holds a reference on each process, so one that ends while the list is built stays readable.
    std::vector<VRefPtr<V8ZTaskConcrete>> processes;
    if (V8ZTaskManager* m = V8ZTaskManager::Get())
        processes = m->GetLiveTasks();
    std::vector<VRefPtr<VTask>> tasks;
    // The main task comes first, then the tasks of the live processes in the manager's order. The
    // list is new and belongs to the caller.
    if (VTask* main = VTask::GetMain())
        tasks.emplace_back(main);
    for (auto& p : processes)
        tasks.emplace_back(p->GetTask());
    for (auto& task : tasks) {
        // Stays null for a task that runs no process; its number and ID are then 0 and it is shown
        // as not visible.
        V8ZTaskConcrete* process = nullptr;
        for (auto& p : processes)
            if (p->GetTask() == task.Get())
                process = p.Get();
        auto obj = AdoptRef(new VJSONObject);
        VString name;
        task->GetName(name);
        // Only a missing or plain "main" name is replaced; a main task given another name keeps
        // it.
        if (task->IsMain() && (name.IsEmpty() || name == "main"))
            name = "Main";
        (void)obj->SetPropertyAsString("name", name);
        (void)obj->SetProperty("number", VJSONValue(double(process != nullptr ? process->GetNumber() : 0)));
        (void)obj->SetProperty("ID", VJSONValue(double(process != nullptr ? process->GetUniqueID() : 0)));
        (void)obj->SetPropertyAsBool("visible", process != nullptr && !process->IsHidden());
        VString systemID;
        systemID.AppendLong(int32_t(task->GetID()));
        (void)obj->SetPropertyAsString("systemID", systemID);
        // Three cases: a process on a task of kind "8zut" shows its own type, a process on a task
        // of another kind shows 0, and a task without process gets its type from its kind.
        int32_t type = process != nullptr ? (task->GetKind() == FourCC("8zut") ? process->GetType() : 0)
                                          : GetTypeOfNonLanguageTask(task->GetKind(), task->IsMain());
        (void)obj->SetProperty("type", VJSONValue(double(type)));
        (void)obj->SetProperty("state", VJSONValue(double(TaskUserStateTo8ZProcessState(0))));
        (void)obj->SetProperty("cpuUsage", VJSONValue(0.0));
        (void)obj->SetProperty("cpuTime", VJSONValue(0.0));
        (void)obj->SetPropertyAsBool("preemptive", task->IsPreemptive());
        // Only these two process types get a "url" entry, so readers of the list must expect it to
        // be absent.
        if (process != nullptr && (process->GetType() == -3 || process->GetType() == -33)) {
            VString url;
            (void)GetCurrentRequestURLFromWebProcess(process, url);
            (void)obj->SetPropertyAsString("url", url);
        }
        (void)obj->SetPropertyAsString("sessionID", VString());
        (void)list->Push(VJSONValue(obj.Get()));
    }
    return list;
}

}   // namespace ovak
