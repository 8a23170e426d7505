// Workers and their messages, the method-running process body, and the
// entry points that start processes (New8ZTask, LaunchMethodTask).
#include "interpreter/processes/V8ZWorker.h"

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "values/context/VMethodInfo.h"

namespace ovak {

std::atomic<bool> stopnewprocess{false};

V8ZWorkerMessage* V8ZWorkerMessage::CreateProjectMethodMessage(VMethodInfo* inMethod, IRefCountable* inParameters,
                                                               bool inTrace)
{
    VRefPtr<VMethodInfo> method(inMethod);
    VRefPtr<IRefCountable> params(inParameters);
    return new V8ZWorkerMessage(
        [method, params](VDBLanguageContext* inContext, VFormContext*) -> int16_t {
            return GetLanguageBridge()->ExecuteProjectMethod(inContext, method.Get(), params.Get());
        },
        inTrace);
}

int16_t V8ZWorkerMessage::_Execute(VDBLanguageContext* inContext, VFormContext* inFormContext)
{
    int16_t result = fCall ? fCall(inContext, inFormContext) : 0;
    if (result != 0)
        return result;
    return GetLanguageBridge()->CheckErrorStack(inContext);
}

V8ZWorker::V8ZWorker(V8ZTaskConcrete* inProcess)
    : fPersistent(false), fPublic(true), fRunning(inProcess), fStarting(false)
{
    if (inProcess != nullptr && inProcess->GetTask() != nullptr)
        inProcess->GetTask()->GetName(fName);
}

V8ZWorker::V8ZWorker(const VString& inName, VMethodInfo* inMethod, bool inPersistent)
    : fName(inName), fPersistent(inPersistent), fPublic(inPersistent), fStarting(!inPersistent)
{
    if (inMethod != nullptr)
        fStartup = new VTaskStartupParameters_8zmethod(nullptr, inMethod);
}

V8ZWorker::~V8ZWorker()
{
    PurgeMessages();
    if (fStartup != nullptr)
        fStartup->Release();
    if (fSuccessor != nullptr)
        fSuccessor->Release();
}

bool V8ZWorker::IsKilled() const
{
    StLocker lock(&fLock);
    return fKilled;
}

void V8ZWorker::PostMessage(V8ZWorkerMessage* inMessage)
{
    VRefPtr<VTask> wake;
    {
        StLocker lock(&fLock);
        if (inMessage == nullptr || fKilled)
            return;
        inMessage->Retain();
        fMessages.push_back(inMessage);
        if (fRunning != nullptr && fRunning->GetTask() != nullptr)
            wake = VRefPtr<VTask>(fRunning->GetTask());
    }
    if (wake) {
        wake->SetMessageQueueEvent();
        if (V8ZScheduler* s = V8ZScheduler::Get())
            s->WakeUpFiberEventQueue(int32_t(wake->GetKindData()));
        VTaskMgr::WakeUpSystemEventPolling();
    }
}

V8ZWorkerMessage* V8ZWorker::PopMessage()
{
    StLocker lock(&fLock);
    if (fMessages.empty())
        return nullptr;
    V8ZWorkerMessage* m = fMessages.front();
    fMessages.pop_front();
    return m;
}

bool V8ZWorker::HasPendingMessage() const
{
    StLocker lock(&fLock);
    return !fMessages.empty();
}

int16_t V8ZWorker::ExecuteMessages(VDBLanguageContext* inContext)
{
    V8ZTaskConcrete* running = GetRunningTask();
    if (inContext == nullptr && GetCurrent8ZTask() != nullptr)
        inContext = GetCurrent8ZTask()->GetLanguageContext();
    while (!GetLanguageBridge()->IsAborting(inContext) && !IsKilled() &&
           !(running != nullptr && running->GetTask()->IsDying())) {
        VRefPtr<V8ZWorkerMessage> m = AdoptRef(PopMessage());
        if (!m)
            break;
        int16_t error = m->_Execute(inContext, nullptr);
        if (error != 0)
            return error;
    }
    return 0;
}

int16_t V8ZWorker::Run(V8ZTaskConcrete* inProcess)
{
    SetRunningTask(inProcess);
    int16_t result = 0;
    VTask* task = inProcess->GetTask();
    VDBLanguageContext* context = inProcess->GetLanguageContext();
    if (fPersistent) {
        while (!task->IsDying() && !GetLanguageBridge()->IsAborting(context) && !IsKilled()) {
            if (!HasPendingMessage()) {
                V8ZScheduler* s = V8ZScheduler::Get();
                if (task->IsCooperative() && s != nullptr)
                    s->WaitForEvent(60);
                else
                    (void)VTask::WaitAndExecuteMessages(1000);
            }
            inProcess->CheckThingsToDo();
            result = ExecuteMessages(context);
            if (result != 0) {
                // The first error stops the worker: its later calls never run.
                (void)KillWorkerTask();
                task->Kill();
                break;
            }
        }
    } else {
        VRefPtr<V8ZWorkerMessage> m = AdoptRef(PopMessage());
        if (m)
            result = m->_Execute(context, nullptr);
    }
    SetRunningTask(nullptr);
    return result;
}

void V8ZWorker::CreateTaskIfNecessary()
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    if (m == nullptr || m->HasZombieWorker(fName))
        return;
    {
        StLocker lock(&fLock);
        if (!fPersistent || fRunning != nullptr || fMessages.empty() || fStarting || fKilled)
            return;
        fStarting = true;
    }
    bool preemptive = false;
    auto options = AdoptRef(new VTaskStartupOptions(preemptive ? 0x1CD : 0x14F, nullptr));
    options->SetLanguageRoot(GetLanguageRoot());
    VRefPtr<IRefCountable> token = AdoptRef(RetainCurrentLoginToken());
    V8ZTaskConcrete* p =
        m->CreateTask(&Task8ZMethodProc, 0, fName, 5, options.Get(), token.Get(), fStartup, this, nullptr);
    if (p == nullptr) {
        SetStarting(false);
        return;
    }
    p->Release();
}

bool V8ZWorker::CanRecycle() const
{
    StLocker lock(&fLock);
    return fRunning == nullptr && !fStarting && (!fPersistent || fMessages.empty());
}

bool V8ZWorker::KillWorkerTask()
{
    StLocker lock(&fLock);
    for (V8ZWorkerMessage* m : fMessages)
        m->Release();
    fMessages.clear();
    fKilled = true;
    bool alive = fRunning != nullptr && !fRunning->GetTask()->IsDead();
    if (fRunning != nullptr)
        fRunning->GetTask()->Kill();
    return alive;
}

void V8ZWorker::TaskWillDie(V8ZTaskConcrete* inProcess)
{
    StLocker lock(&fLock);
    if (fRunning == inProcess)
        fRunning = nullptr;
}

void V8ZWorker::SetRunningTask(V8ZTaskConcrete* inProcess)
{
    StLocker lock(&fLock);
    fRunning = inProcess;
    if (inProcess != nullptr)
        fStarting = false;
}

V8ZTaskConcrete* V8ZWorker::GetRunningTask() const
{
    StLocker lock(&fLock);
    return fRunning;
}

VDBLanguageRoot* V8ZWorker::GetLanguageRoot() const
{
    StLocker lock(&fLock);
    return fRoot;
}

void V8ZWorker::SetLanguageRoot(VDBLanguageRoot* inRoot)
{
    StLocker lock(&fLock);
    if (fRoot == nullptr)
        fRoot = inRoot;
}

void V8ZWorker::SetStarting(bool inStarting)
{
    StLocker lock(&fLock);
    fStarting = inStarting;
}

void V8ZWorker::PurgeMessages()
{
    StLocker lock(&fLock);
    for (V8ZWorkerMessage* m : fMessages)
        m->Release();
    fMessages.clear();
}

void V8ZWorker::SetSuccessor(V8ZWorker* inWorker)
{
    StLocker lock(&fLock);
    if (inWorker != nullptr)
        inWorker->Retain();
    if (fSuccessor != nullptr)
        fSuccessor->Release();
    fSuccessor = inWorker;
}

V8ZWorker* V8ZWorker::RetainSuccessor()
{
    StLocker lock(&fLock);
    if (fSuccessor != nullptr)
        fSuccessor->Retain();
    return fSuccessor;
}

void Task8ZMethodProc(V8ZTaskConcrete* inProcess, IRefCountable*)
{
    if (V8ZWorker* w = inProcess->GetWorker())
        (void)w->Run(inProcess);
}

bool ShouldLaunchCodeInPreemptiveThread(V8ZDatabase* inDatabase, int32_t, int32_t inThreadSafety)
{
    // Interpreted databases always run their code cooperatively; the
    // compiled-code root refines this when it exists.
    (void)inDatabase;
    (void)inThreadSafety;
    return false;
}

int32_t New8ZTask(V8ZTaskProc inProc, VSize inStackSize, const VString& inName, int32_t inType,
                  VTaskStartupOptions* inOptions, IRefCountable* inToken, IRefCountable* inParams,
                  uint32_t* outUniqueID)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    if (m == nullptr)
        return -1;
    V8ZTaskConcrete* p =
        m->CreateTask(inProc, inStackSize, inName, inType, inOptions, inToken, inParams, nullptr, outUniqueID);
    if (p == nullptr)
        return -1;
    int32_t n = p->GetNumber();
    p->Release();
    return n;
}

int32_t New8ZTask(V8ZTaskProc inProc, VSize inStackSize, const VString& inName, int32_t inType, uint32_t inFlags,
                  IRefCountable* inParams, uint32_t* outUniqueID)
{
    auto options = AdoptRef(new VTaskStartupOptions(inFlags, nullptr));
    VRefPtr<IRefCountable> token = AdoptRef(RetainCurrentLoginToken());
    return New8ZTask(inProc, inStackSize, inName, inType, options.Get(), token.Get(), inParams, outUniqueID);
}

uint32_t GetLaunchFlags(uint32_t inFlags, bool inPreemptive)
{
    return inPreemptive ? (inFlags & ~uint32_t(kTaskOpt_OwnWindow)) | kTaskOpt_Preemptive : inFlags;
}

int32_t LaunchMethodTask(VMethodInfo* inMethod, bool inPreemptive, VSize inStackSize, const VString& inName,
                         int32_t inType, uint32_t inFlags, IRefCountable* inParameters, uint32_t* outUniqueID,
                         V8ZTaskProc inProc, const VUUID& inID, VDBLanguageRoot* inRoot)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    if (m == nullptr)
        return -1;
    auto options = AdoptRef(new VTaskStartupOptions(GetLaunchFlags(inFlags, inPreemptive), nullptr));
    options->SetSecondID(inID);
    options->SetLanguageRoot(inRoot);
    VRefPtr<V8ZWorker> worker = AdoptRef(m->CreatePrivateWorker(inName, inMethod));
    worker->SetLanguageRoot(inRoot);
    VRefPtr<V8ZWorkerMessage> message =
        AdoptRef(V8ZWorkerMessage::CreateProjectMethodMessage(inMethod, inParameters, stopnewprocess.exchange(false)));
    worker->PostMessage(message.Get());
    VRefPtr<IRefCountable> token = AdoptRef(RetainCurrentLoginToken());
    V8ZTaskConcrete* p =
        m->CreateTask(inProc != nullptr ? inProc : &Task8ZMethodProc, inStackSize, inName, inType, options.Get(),
                      token.Get(), worker->GetStartupParameters(), worker.Get(), outUniqueID);
    if (p == nullptr)
        return -1;
    int32_t n = p->GetNumber();
    p->Release();
    return n;
}

}   // namespace ovak
