#include "web/V8ZWebProcess.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "database/V8ZDatabase.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "interpreter/processes/V8ZLanguageContextRenewal.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "interpreter/processes/VWebRequestState.h"
#include "platform/core/VError.h"
#include "platform/ipc/VMessage.h"
#include "platform/ipc/VTask.h"
#include "platform/network/IHTTPServer.h"
#include "security/VSecurityManager.h"
#include "security/VSecurityToken.h"
#include "values/VLocalizedStrings.h"
#include "web/V8ZWebSessionManager.h"
#include "web/VWebMessage.h"
#include "web/VWebServer.h"

namespace ovak {

namespace {

constexpr VError kWebErr_InvalidParameter = MakeError(kCOMPONENT_TOOLBOX, 3);
constexpr VError kWebErr_NoProcess = MakeError(kCOMPONENT_TOOLBOX, 100);
// A sender waits at least this long for the answer of a web process.
constexpr int32_t kMinimumAnswerWaitSeconds = 300;
// A wait for a process's end gives up after this long (ms) so that a
// process that cannot run any more never blocks the server's stop.
constexpr int32_t kExitWaitLimitMs = 15000;
// The hand-over of a request to a web process and of its answer back is a
// sleep and one wake-up each way: watching without sleeping costs more
// than it saves once many connections share the processors (every watcher
// takes a processor from the work it waits for).

uint32_t SystemTicks()
{
    // A tick is a sixtieth of a second: the coarse clock is precise enough.
    return uint32_t(VTaskMgr::GetCoarseMilliseconds() * 60 / 1000);
}

std::atomic<VWebTickClock> sTickClock{nullptr};

// The run token of a cooperative web process, given up while it is idle
// and taken back for work; held again when it goes out of scope. Nothing
// for a preemptive process, which never holds it.
class StIdleWithoutRunToken {
public:
    StIdleWithoutRunToken() : fCooperative(VTaskMgr::HoldsRunToken()) {}
    ~StIdleWithoutRunToken() { Work(); }
    StIdleWithoutRunToken(const StIdleWithoutRunToken&) = delete;
    StIdleWithoutRunToken& operator=(const StIdleWithoutRunToken&) = delete;
    void Idle()
    {
        if (fCooperative && !fReleased) {
            VTaskMgr::ReleaseRunToken();
            fReleased = true;
        }
    }
    void Work()
    {
        if (fReleased) {
            VTaskMgr::AcquireRunToken();
            fReleased = false;
            // The time slice running may be another process's, over already:
            // the message's first line would then wait at the process's gate
            // for a turn of the main task.
            if (V8ZScheduler* scheduler = V8ZScheduler::Get())
                scheduler->BeginTurnFromTokenLine();
        }
    }

private:
    bool fCooperative;
    bool fReleased = false;
};

// What the new language process receives: the web process it serves.
class V8ZWebProcess_TaskParameters : public VObject, public IRefCountable {
public:
    explicit V8ZWebProcess_TaskParameters(V8ZWebProcess* inProcess) : fProcess(inProcess) {}
    VRefPtr<V8ZWebProcess> fProcess;
};

// The web server settings of a process's manager, or null.
VWebSettings* SettingsOf(V8ZWebSessionManager* inManager)
{
    const VWebServer* server = inManager != nullptr ? inManager->GetWebServer() : nullptr;
    return server != nullptr ? &const_cast<VWebServer*>(server)->GetSettings() : nullptr;
}

}   // namespace

uint32_t WebGetCurrentTicks()
{
    VWebTickClock clock = sTickClock.load();
    return clock != nullptr ? clock() : SystemTicks();
}

void WebSetTickClock(VWebTickClock inClock) { sTickClock.store(inClock); }

VString V8ZWebProcess::sDefaultTaskName;

V8ZWebProcess::V8ZWebProcess(const VWebProcessInfos& inInfos, V8ZWebSessionManager* inManager)
    : fDatabase(inManager != nullptr ? inManager->GetDatabase() : nullptr), fManager(inManager), fName(inInfos.fName),
      fStartEvent(AdoptRef(new VSyncEvent)), fExitEvent(AdoptRef(new VSyncEvent)), fTimeOut(inInfos.fTimeOut),
      fContextUUID(inInfos.fContextUUID), fRequestUUID(inInfos.fRequestUUID),
      fCooperativeOnly(inInfos.fCooperativeOnly), fSOAP(inInfos.fSOAP)
{
    VUUID session = inInfos.fSessionUUID;
    if (session.IsNullUUID())
        session.Regenerate();
    session.GetString(fSessionID);
    V8ZWebProcess::_ResetExpires();
}

V8ZWebProcess::~V8ZWebProcess()
{
    if (fTask != nullptr) {
        fTask->Kill();
        fTask->Release();
    }
}

void V8ZWebProcess::InitDefaultProcessName()
{
    if (!sDefaultTaskName.IsEmpty())
        return;
    VString name;
    Localize8ZString(401, 26, name);
    // Without that string in the resources the name is the English one.
    sDefaultTaskName = name.IsEmpty() || name.BeginsWith(VString("STR#"), true) ? VString("Web Process") : name;
}

VError V8ZWebProcess::InitTask()
{
    if (fName.IsEmpty())
        fName = sDefaultTaskName.IsEmpty() ? VString("Web Process") : sDefaultTaskName;
    return CreateTask();
}

VError V8ZWebProcess::CreateTask()
{
    VWebSettings* settings = SettingsOf(GetManager());
    const bool preemptive =
        (fSOAP || (settings != nullptr && settings->GetUsePreemptive8ZProcesses())) && !fCooperativeOnly;
    auto options = AdoptRef(new VTaskStartupOptions(
        preemptive ? kWebProcessStartFlagsPreemptive : kWebProcessStartFlags, fDatabase, fContextUUID));
    options->SetSecondID(fRequestUUID);
    options->SetLanguageRoot(GetWebLanguageRoot());
    VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
    VRefPtr<VSecurityToken> token;
    if (security)
        token = AdoptRef(security->RetainTokenForWebUser());
    auto parameters = AdoptRef(new V8ZWebProcess_TaskParameters(this));
    const int32_t number =
        New8ZTask(&V8ZWebProcess::DoRun, 0, fName, fSOAP ? kWebProcessType_SOAP : kWebProcessType_Request,
                  options.Get(), token.Get(), parameters.Get(), nullptr);
    if (number < 1)
        return vThrowError(kWebErr_NoProcess);
    fProcessNumber.store(number);
    WaitForStartEvent();
    if (fStartFailed.load() || !fStartEvent->Lock(0))
        return vThrowError(kWebErr_NoProcess);
    return VE_OK;
}

void V8ZWebProcess::WaitForStartEvent()
{
    VTask* caller = VTask::GetCurrent();
    while (!fStartEvent->Lock(1000)) {
        if (caller != nullptr && caller->IsDying())
            return;
        // A process that ended before its body ran never opens the event.
        VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(fProcessNumber.load()));
        // One still starting (slow under load) is waited for.
        const int32_t state = process ? process->GetStartState() : kStart_Failed;
        if (state == kStart_Failed || (state != kStart_Starting && !process->IsAlive())) {
            if (!fStartEvent->Lock(0))
                fStartFailed.store(true);
            return;
        }
    }
}

void V8ZWebProcess::RetainTaskUsingPID(int32_t inProcessNumber)
{
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Get8ZTask(inProcessNumber));
    StLocker lock(&fLock);
    VTask* task = process ? process->GetTask() : nullptr;
    if (task != nullptr)
        task->Retain();
    if (fTask != nullptr)
        fTask->Release();
    fTask = task;
}

void V8ZWebProcess::_HoldTask(VTask* inTask)
{
    StLocker lock(&fLock);
    // A process handed over holds the task already (HandOverProcessTo).
    if (fTask == inTask)
        return;
    if (inTask != nullptr)
        inTask->Retain();
    if (fTask != nullptr)
        fTask->Release();
    fTask = inTask;
}

bool V8ZWebProcess::IsTaskAlive() const
{
    StLocker lock(&fLock);
    return fTask != nullptr && !fTask->IsDying() && !fTask->IsDead();
}

void V8ZWebProcess::SetTaskType(int32_t inType)
{
    const int32_t number = fProcessNumber.load();
    if (number > 0)
        settasktype(number, inType);
}

VTask* V8ZWebProcess::RetainTask() const
{
    StLocker lock(&fLock);
    if (fTask != nullptr)
        fTask->Retain();
    return fTask;
}

V8ZTaskConcrete* V8ZWebProcess::Retain8ZTask() const
{
    const int32_t number = fProcessNumber.load();
    return number > 0 ? Get8ZTask(number) : nullptr;
}

bool V8ZWebProcess::IsExpired() const
{
    if (fTimeOut.load() == -1)
        return false;
    return int32_t(WebGetCurrentTicks() - fExpiry.load()) > 0;
}

void V8ZWebProcess::SetRequestUUID(const VUUID& inUUID)
{
    StLocker lock(&fLock);
    fRequestUUID = inUUID;
}

VUUID V8ZWebProcess::GetRequestUUID() const
{
    StLocker lock(&fLock);
    return fRequestUUID;
}

void V8ZWebProcess::DoRun(V8ZTaskConcrete* inProcess, IRefCountable* inParameters)
{
    auto* parameters = dynamic_cast<V8ZWebProcess_TaskParameters*>(inParameters);
    if (parameters == nullptr || !parameters->fProcess || inProcess == nullptr)
        return;
    VRefPtr<V8ZWebProcess> web = parameters->fProcess;
    VDBLanguageContext* context = inProcess->GetLanguageContext();
    V8ZWebSession* session = nullptr;
    VTime expiration;
    // The web process served from now on: its session in the language
    // context, its number and task, and its start told.
    const auto begin = [&] {
        session = dynamic_cast<V8ZWebSession*>(web.Get());
        if (session != nullptr)
            expiration = session->GetExpiration();
        SetWebSession(context, web->fSessionID, session != nullptr ? &expiration : nullptr);
        web->fProcessNumber.store(inProcess->GetNumber());
        web->_HoldTask(inProcess->GetTask());
        web->fStartEvent->Unlock();
    };
    // The last steps of the web process served until now.
    // Its exit is told once it has left its manager's lists: whoever waits
    // for it (the server's stop) may delete the manager next.
    const auto end = [&](V8ZWebProcess* inWeb, bool inCallOnExit) {
        if (inCallOnExit)
            inWeb->DoCallOnExit(inProcess);
        inWeb->fEnded.store(true);
        inWeb->_Cleanup(inProcess);
        inWeb->fExitEvent->Unlock();
    };
    begin();

    VTask* task = inProcess->GetTask();
    VMessageQueue* queue = task != nullptr ? task->GetMessageQueue() : nullptr;
    // Between messages a cooperative web process waits without the run
    // token, and takes it back only for a message or for its end: its
    // half-second looks at the clock never queue it behind the processes
    // that have work (hundreds of closed sessions may be waiting to end).
    StIdleWithoutRunToken idle;
    // The expiry counts in ticks: after work it is set again once a tick,
    // not after every message of a line served back to back.
    uint32_t resetTick = WebGetCurrentTicks() - 1;
    // The fresh language context of the next session, made while this
    // session's process is idle so that a hand-over only takes it (see
    // prepareForSuccessor); null until then.
    VDBLanguageContext* ready = nullptr;
    // The context of the session handed over last, let go of the database
    // already: its memory is freed once the process is idle again, without
    // the run token, rather than while the other processes wait for the
    // token (see freeRetired). Where the debugger may run, its debug context
    // goes with it at once.
    VDBLanguageContext* retired = nullptr;
    const auto freeRetired = [&] { FreeRetiredLanguageContext(std::exchange(retired, nullptr)); };
    // Handed over to another web process: this one ends and the process
    // goes on for the next one in a fresh language context, before any of
    // the next one's messages runs. False when the process cannot go on.
    const auto goOnForSuccessor = [&]() -> bool {
        VRefPtr<V8ZWebProcess> next;
        {
            StLocker lock(&web->fLock);
            next = web->_TakeSuccessor();
        }
        if (!next)
            return true;
        idle.Work();
        end(web.Get(), true);
        // The task goes on for the next one: freeing the old one must not
        // kill it.
        web->_LetGoOfTask();
        ClearWebSession(context);
        web = next;
        freeRetired();
        const bool renewed = RenewLanguageContext(inProcess, std::exchange(ready, nullptr),
                                                  IsDesktopInteractionAllowed() ? nullptr : &retired);
        context = inProcess->GetLanguageContext();
        if (!renewed) {
            web->fStartFailed.store(true);
            return false;
        }
        // The user of a new web process, whoever the last one became.
        VRefPtr<VSecurityManager> security = AdoptRef(RetainSecurityManager());
        VRefPtr<VSecurityToken> token;
        if (security)
            token = AdoptRef(security->RetainTokenForWebUser());
        inProcess->SetLoginToken(token.Get());
        begin();
        resetTick = WebGetCurrentTicks() - 1;
        return true;
    };
    // Whether the body leaves its loop now: not when a successor waits.
    const auto leave = [&] {
        StLocker lock(&web->fLock);
        return web->_LeaveUnlessHandedOver();
    };
    // A session whose process a new client's session may take over (an
    // idle one is evicted for it when the sessions are full) has the next
    // language context made once it is idle after work: the take-over then
    // costs no context's making on the new client's request. It is made
    // without the run token, as a preemptive process makes its own, so
    // that the other processes go on meanwhile.
    // Where the debugger may run, a context comes with a debug context of
    // its process: made ahead, the process would show two, so the renewal
    // makes it then.
    const auto prepareForSuccessor = [&] {
        if (ready != nullptr || session == nullptr || queue->IsAnyMessagePending() || IsDesktopInteractionAllowed())
            return;
        VWebSettings* settings = SettingsOf(web->GetManager());
        if (settings == nullptr || !settings->GetUseAutomaticSessions() || settings->GetReuseProcessesInRemote())
            return;
        ready = MakeReadyLanguageContext(inProcess);
    };
    // The answer of the last message of a line wakes its sender once the
    // process has given up the run token, when no other message waits: the
    // other processes that wait for the token do not wait for that wake-up.
    StDeferredAnswerWakes answers;
    const auto execute = [&] {
        idle.Work();
        const int32_t executed = queue->ExecuteDue(true);
        if (answers.IsAnyPending()) {
            if (!queue->IsAnyMessagePending())
                idle.Idle();
            answers.Flush();
        }
        return executed;
    };
    bool goesOn = true;
    while (queue != nullptr && !task->IsDying()) {
        if (!(goesOn = goOnForSuccessor()))
            break;
        const uint32_t seen = queue->GetWakeCount();
        int32_t executed = 0;
        if (queue->IsAnyMessagePending())
            executed = execute();
        if (executed == 0) {
            idle.Idle();
            freeRetired();
            if (web->fWorked.load())
                prepareForSuccessor();
            (void)queue->Wait(500, seen);
            if (!(goesOn = goOnForSuccessor()))
                break;
            if (queue->IsAnyMessagePending())
                executed = execute();
        }
        if (executed > 0 && !web->fWorked.load(std::memory_order_relaxed))
            web->fWorked.store(true);
        if (executed > 0 && WebGetCurrentTicks() != resetTick) {
            resetTick = WebGetCurrentTicks();
            web->_ResetExpires();
            if (session != nullptr) {
                expiration = session->GetExpiration();
                SetWebSession(context, web->fSessionID, &expiration);
            }
        }
        // A new process waits for its first message without limit.
        if (!web->fWorked.load() || web->fTimeOut.load() == -1)
            continue;
        // A time-out of 0 ends the process as soon as its queue is empty.
        if (web->fTimeOut.load() == 0 && !queue->IsAnyMessagePending() && leave())
            break;
        if (int32_t(WebGetCurrentTicks() - web->fExpiry.load()) > 0 && leave())
            break;
    }
    idle.Work();
    VRefPtr<V8ZWebProcess> orphan;
    {
        StLocker lock(&web->fLock);
        web->fLeaving = true;
        orphan = web->_TakeSuccessor();
    }
    end(web.Get(), goesOn);
    // Handed over while the process was stopped: the next one ends unserved.
    if (orphan)
        end(orphan.Get(), false);
    ClearWebSession(context);
    ReleaseReadyLanguageContext(inProcess, ready);
    freeRetired();
}

VRefPtr<V8ZWebProcess> V8ZWebProcess::_TakeSuccessor()
{
    VRefPtr<V8ZWebProcess> next = std::move(fSuccessor);
    fSuccessor = nullptr;
    return next;
}

void V8ZWebProcess::_LetGoOfTask()
{
    VTask* task = nullptr;
    {
        StLocker lock(&fLock);
        std::swap(task, fTask);
    }
    if (task != nullptr)
        task->Release();
}

bool V8ZWebProcess::_LeaveUnlessHandedOver()
{
    if (fSuccessor)
        return false;
    fLeaving = true;
    return true;
}

bool V8ZWebProcess::HandOverProcessTo(V8ZWebProcess* inNext)
{
    if (inNext == nullptr || inNext == this)
        return false;
    VRefPtr<V8ZTaskConcrete> process = AdoptRef(Retain8ZTask());
    VTask* task = process ? process->GetTask() : nullptr;
    // A worker's messages would follow the process into the next one.
    if (task == nullptr || task->IsDying() || task->IsDead() || process->GetWorker() != nullptr ||
        process->GetStartState() != kStart_Running)
        return false;
    {
        StLocker lock(&fLock);
        if (fLeaving || fSuccessor || fTask != task)
            return false;
        fSuccessor = VRefPtr<V8ZWebProcess>(inNext);
    }
    // The next one's messages go to the process at once: the first of them
    // wakes it, and it ends this one before it serves them.
    if (inNext->fName.IsEmpty())
        inNext->fName = fName;
    inNext->fProcessNumber.store(process->GetNumber());
    inNext->RetainTaskUsingPID(process->GetNumber());
    return true;
}

void V8ZWebProcess::AskToExit(int32_t inTimeOut, bool inWait)
{
    fTimeOut.store(inTimeOut >= 0 ? inTimeOut : 1);
    _ResetExpires();
    // A process that never worked waits for its first message without
    // limit: asking it to exit counts as that message.
    fWorked.store(true);
    if (VRefPtr<VTask> task = AdoptRef(RetainTask()))
        task->SetMessageQueueEvent();
    if (inWait)
        WaitForExit();
}

void V8ZWebProcess::WaitForExit()
{
    const int64_t deadline = VTaskMgr::GetMilliseconds() + kExitWaitLimitMs;
    while (!fExitEvent->Lock(200)) {
        if (fStartFailed.load() || fProcessNumber.load() == 0 || !IsTaskAlive() ||
            VTaskMgr::GetMilliseconds() > deadline)
            return;
    }
}

VError V8ZWebProcess::DoSendMessage(VWebMessage* inMessage)
{
    if (inMessage == nullptr)
        return vThrowError(kWebErr_InvalidParameter);
    VRefPtr<VTask> task = AdoptRef(RetainTask());
    if (!task)
        return vThrowError(MakeHTTPError(500), VString("Process Task is NULL !!!"));
    if (task->IsDying())
        return vThrowError(MakeHTTPError(500), VString("Task is Dying !!!"));
    VWebSettings* settings = SettingsOf(GetManager());
    const int32_t limit =
        std::max(settings != nullptr ? settings->GetWebProcessTimeout() : 0, kMinimumAnswerWaitSeconds);
    // Each request the process takes moves its task's stamp, so that the
    // server monitor shows it as a new row rather than the old one's.
    task->BumpRequestStamp();
    const bool sent = inMessage->SendTo(task.Get(), limit * 1000);
    VError error = inMessage->GetError();
    if (error == VE_OK && (!sent || !inMessage->Answered()))
        error = MakeHTTPError(503);
    return error;
}

void V8ZWebProcess::DoCallOnExit(V8ZTaskConcrete* inProcess)
{
    VTask* task = inProcess != nullptr ? inProcess->GetTask() : nullptr;
    if (task == nullptr || task->IsDying() || fContextUUID.IsNullUUID())
        return;
    _CallOnWebSessionSuspend(inProcess);
}

void V8ZWebProcess::_CallOnWebSessionSuspend(V8ZTaskConcrete* inProcess)
{
    VWebSettings* settings = SettingsOf(GetManager());
    if (settings == nullptr || !settings->GetUseAutomaticSessions() || fDatabase == nullptr ||
        !WebIsDatabaseMethodDefined(fDatabase, kDatabaseMethod_OnWebSessionSuspend))
        return;
    (void)fDatabase->ExecuteDatabaseMethod(inProcess->GetLanguageContext(), kDatabaseMethod_OnWebSessionSuspend, 0,
                                           nullptr);
}

void V8ZWebProcess::_Cleanup(V8ZTaskConcrete*)
{
    if (V8ZWebSessionManager* manager = GetManager())
        manager->_RemoveWebProcess(this);
}

void V8ZWebProcess::_ResetExpires()
{
    const int32_t timeOut = fTimeOut.load();
    if (timeOut >= 0)
        fExpiry.store(WebGetCurrentTicks() + uint32_t(timeOut) * 60u);
}

// ---------------------------------------------------------------- sessions

V8ZWebSession::V8ZWebSession(const VWebProcessInfos& inInfos, int32_t inSessionTimeOut, const VString& inClientAddress,
                             V8ZWebSessionManager* inManager)
    : V8ZWebProcess(inInfos, inManager), fSessionTimeOut(inSessionTimeOut), fClientAddress(inClientAddress)
{
    V8ZWebSession::_ResetExpires();
}

void V8ZWebSession::SetHTTPResponse(IHTTPResponse* inResponse)
{
    StLocker lock(&fLock);
    fResponse = inResponse;
}

IHTTPResponse* V8ZWebSession::GetHTTPResponse() const
{
    StLocker lock(&fLock);
    return fResponse;
}

void V8ZWebSession::ClearHTTPResponse(IHTTPResponse* inResponse)
{
    StLocker lock(&fLock);
    if (fResponse == inResponse)
        fResponse = nullptr;
}

VTime V8ZWebSession::GetExpiration() const
{
    StLocker lock(&fLock);
    return fExpiration;
}

VError V8ZWebSession::DoSendMessage(VWebMessage* inMessage)
{
    // The session is lent to all its requests at once: the message waits
    // in line behind theirs for as long as the process serves them.
    if (inMessage != nullptr)
        inMessage->SetWaitInLine(true);
    VError error = V8ZWebProcess::DoSendMessage(inMessage);
    ++fRequestCount;
    V8ZWebSessionManager* manager = GetManager();
    const VWebServer* server = manager != nullptr ? manager->GetWebServer() : nullptr;
    if (server != nullptr && !server->IsRunning() && inMessage != nullptr && inMessage->GetResponse() != nullptr)
        inMessage->GetResponse()->SetCloseConnection(true);
    return error;
}

void V8ZWebSession::DoCallOnExit(V8ZTaskConcrete* inProcess)
{
    VTask* task = inProcess != nullptr ? inProcess->GetTask() : nullptr;
    if (task == nullptr || task->IsDying() || fReusableRemote || fSessionTimeOut == 0)
        return;
    _CallOnWebSessionSuspend(inProcess);
}

void V8ZWebSession::_Cleanup(V8ZTaskConcrete*)
{
    if (V8ZWebSessionManager* manager = GetManager())
        manager->_RemoveSession(this);
}

void V8ZWebSession::StartUnconfirmed(int32_t inShortTimeOut)
{
    const int32_t own = fTimeOut.load();
    if (own != -1 && own <= inShortTimeOut)
        return;
    fShortTimeOut = inShortTimeOut;
    fConfirmedTimeOut.store(own);
    fTimeOut.store(inShortTimeOut);
    V8ZWebProcess::_ResetExpires();
}

void V8ZWebSession::Confirm()
{
    const int32_t own = fConfirmedTimeOut.exchange(-2);
    if (own == -2)
        return;
    // Only a session still on its short time-out takes its own back: one
    // asked to exit meanwhile keeps the time-out it was given.
    int32_t expected = fShortTimeOut;
    if (!fTimeOut.compare_exchange_strong(expected, own))
        return;
    V8ZWebProcess::_ResetExpires();
}

void V8ZWebSession::_ResetExpires()
{
    V8ZWebProcess::_ResetExpires();
    if (fSessionTimeOut > 0) {
        VTime expiration = VTime::Now();
        expiration.AddSeconds(fSessionTimeOut);
        StLocker lock(&fLock);
        fExpiration = expiration;
        fExpirationStamp.store(expiration.GetStamp(), std::memory_order_relaxed);
    }
}

}   // namespace ovak
