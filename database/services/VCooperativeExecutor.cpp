// The cooperative executor: per engine context one process that runs the
// actions handed to it one at a time while the caller waits, started in the
// main task; and the authentication hop into the main task for preemptive
// callers. A caller whose action was not run when the process stopped gets
// the missing-value bridge error instead of waiting forever.
#include "database/services/detail/VCooperativeExecutor.h"

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "platform/engine/DB8Z.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {
const VString kCooperativeName("Component Bridge Cooperative Executor");
constexpr int32_t kCreateTimeoutMs = 15000;
constexpr int32_t kAuthenticationTimeoutMs = 30000;

// Sends a message to the main task and waits; runs it at once when the
// caller is the main task.
bool SendToMainTask(VMessage* inMessage, int32_t inTimeoutMs)
{
    VTask* main = VTaskMgr::GetMainTask();
    if (main == nullptr || VTask::GetCurrent() == main)
        return inMessage->Execute();
    return inMessage->SendTo(main, inTimeoutMs);
}
}  // namespace

VError DBMethodAction::Do()
{
    if (fCall == nullptr)
        return VE_OK;
    CB8ZMethodExecutor::Execute(fCall, 0);
    return fCall->fError;
}

VTaskParameter::VTaskParameter(CDB8ZBaseContext* inContext) : fContext(inContext)
{
    if (fContext != nullptr)
        fContext->Retain();
}

VTaskParameter::~VTaskParameter()
{
    if (fContext != nullptr)
        fContext->Release();
}

bool VTaskParameter::IsRunning() const
{
    StLocker lock(&fLock);
    return fRunning;
}

VError VTaskParameter::Run(ICooperativeAction* inAction)
{
    StLocker one(&fCallerLock);
    auto slot = std::make_shared<Slot>();
    slot->fAction = inAction;
    VRefPtr<VSyncEvent> work;
    {
        StLocker lock(&fLock);
        if (!fRunning)
            return kBridgeErr_MissingValue;
        fSlot = slot;
        work = fWork;
    }
    work->Unlock();
    (void)slot->fDone->Lock();
    return slot->fResult;
}

void VTaskParameter::Serve(VTask* inTask)
{
    for (;;) {
        std::shared_ptr<Slot> slot;
        VRefPtr<VSyncEvent> work;
        {
            StLocker lock(&fLock);
            if (!fRunning || (inTask != nullptr && inTask->IsDying()))
                break;
            slot = fSlot;
            work = fWork;
        }
        if (slot) {
            VError result = slot->fAction != nullptr ? slot->fAction->Do() : VE_OK;
            {
                StLocker lock(&fLock);
                fResult = result;
                slot->fResult = result;
                if (fSlot == slot)
                    fSlot.reset();
                // A fresh work event: the next caller's signal must be seen.
                fWork = AdoptRef(new VSyncEvent);
            }
            slot->fDone->Unlock();
            continue;
        }
        // Bounded waits, so that a kill of the task is noticed.
        (void)work->Lock(100);
        StLocker lock(&fLock);
        if (!fSlot && fWork == work && work->Lock(0))
            fWork = AdoptRef(new VSyncEvent);
    }
    // Whoever still waits is answered.
    std::shared_ptr<Slot> slot;
    {
        StLocker lock(&fLock);
        fRunning = false;
        slot.swap(fSlot);
    }
    if (slot)
        slot->fDone->Unlock();
}

void VTaskParameter::Stop()
{
    std::shared_ptr<Slot> slot;
    VRefPtr<VSyncEvent> work;
    {
        StLocker lock(&fLock);
        fRunning = false;
        slot.swap(fSlot);
        work = fWork;
    }
    work->Unlock();
    if (slot)
        slot->fDone->Unlock();
}

VCooperativeExecutor::~VCooperativeExecutor() { Stop(); }

VError VCooperativeExecutor::Execute(ICooperativeAction* inAction, CDB8ZBaseContext* inContext)
{
    if (inAction == nullptr || inContext == nullptr)
        return kBridgeErr_MissingValue;
    VRefPtr<VTaskParameter> parameter = AdoptRef(FindParameter(inContext, false));
    if (!parameter)
        parameter = AdoptRef(Create8ZTask(inContext, inAction->GetUUID()));
    if (!parameter)
        return kBridgeErr_MissingValue;
    return parameter->Run(inAction);
}

size_t VCooperativeExecutor::CountProcesses() const
{
    StLocker lock(&fLock);
    return fParameters.size();
}

VTaskParameter* VCooperativeExecutor::FindParameter(CDB8ZBaseContext* inContext, bool inRemove)
{
    StLocker lock(&fLock);
    for (auto it = fParameters.begin(); it != fParameters.end(); ++it) {
        VTaskParameter* parameter = *it;
        if (parameter->GetContext() != inContext)
            continue;
        if (inRemove)
            fParameters.erase(it);   // the list's reference goes to the caller
        else
            parameter->Retain();
        return parameter;
    }
    return nullptr;
}

VTaskParameter* VCooperativeExecutor::Create8ZTask(CDB8ZBaseContext* inContext, const VUUID& inID)
{
    VTaskParameter* parameter = nullptr;
    {
        StLocker lock(&fLock);
        // Another caller may have created it meanwhile.
        for (VTaskParameter* existing : fParameters) {
            if (existing->GetContext() == inContext) {
                existing->Retain();
                return existing;
            }
        }
        parameter = new VTaskParameter(inContext);
        fParameters.push_back(parameter);
        parameter->Retain();   // the caller's reference
    }
    auto message = AdoptRef(new VCreate8ZTaskMessage(inContext, parameter, kCooperativeName, inID));
    // A time-out does not fail the call: the message still runs when the
    // main task reaches it, and the action waits in the parameter.
    (void)SendToMainTask(message.Get(), kCreateTimeoutMs);
    return parameter;
}

void VCooperativeExecutor::DoRun(V8ZTaskConcrete* inProcess, IRefCountable* inParameter)
{
    auto* parameter = dynamic_cast<VTaskParameter*>(inParameter);
    if (parameter == nullptr)
        return;
    VRefPtr<VTaskParameter> hold(parameter);
    parameter->Serve(inProcess != nullptr ? inProcess->GetTask() : VTask::GetCurrent());
}

void VCooperativeExecutor::Stop(CDB8ZBaseContext* inContext)
{
    VTaskParameter* parameter = FindParameter(inContext, true);
    if (parameter == nullptr)
        return;
    parameter->Stop();
    parameter->Release();
}

void VCooperativeExecutor::Stop()
{
    std::vector<VTaskParameter*> parameters;
    {
        StLocker lock(&fLock);
        parameters.swap(fParameters);
    }
    for (VTaskParameter* parameter : parameters) {
        parameter->Stop();
        parameter->Release();
    }
    if (!parameters.empty())
        VTaskMgr::YieldNow();
}

VCreate8ZTaskMessage::VCreate8ZTaskMessage(CDB8ZBaseContext* inContext, VTaskParameter* inParameter,
                                           const VString& inName, const VUUID& inID)
    : fContext(inContext), fParameter(inParameter), fName(inName), fID(inID)
{
    if (fContext != nullptr)
        fContext->Retain();
    if (fParameter != nullptr)
        fParameter->Retain();
}

VCreate8ZTaskMessage::~VCreate8ZTaskMessage()
{
    if (fParameter != nullptr)
        fParameter->Release();
    if (fContext != nullptr)
        fContext->Release();
}

void VCreate8ZTaskMessage::DoExecute()
{
    if (fParameter == nullptr || !fParameter->IsRunning())
        return;
    V8ZTaskConcrete* current = GetCurrent8ZTask();
    VRefPtr<IRefCountable> token;
    if (current != nullptr)
        token = AdoptRef(current->GetLoginToken());
    auto options = AdoptRef(new VTaskStartupOptions(0x0C, CB8ZMethodExecutor::GetDatabase(),
                                                    VUUID()));
    options->SetSecondID(fID);
    uint32_t unique = 0;
    int32_t number = New8ZTask(&VCooperativeExecutor::DoRun, 0, fName, -24, options.Get(), token.Get(),
                               fParameter, &unique);
    if (number <= 0)
        fParameter->Stop();   // its caller is answered instead of waiting
}

VCooperativeMessage::VCooperativeMessage(const VString& inUser, const VString& inPassword, bool inFlag,
                                         int32_t* outUserNumber)
    : fUser(inUser), fPassword(inPassword), fFlag(inFlag), fUserNumberOutput(outUserNumber)
{
}

bool VCooperativeMessage::Run()
{
    VTask* current = VTask::GetCurrent();
    bool done = false;
    if (current == nullptr || current->IsPreemptive())
        done = SendToMainTask(this, kAuthenticationTimeoutMs);
    else
        done = Execute();
    // A late run writes nothing to the caller's output.
    if (!done || !fResult.load())
        return false;
    if (fUserNumberOutput != nullptr)
        *fUserNumberOutput = fUserNumber;
    return true;
}

void VCooperativeMessage::DoExecute()
{
    int32_t user = 0;
    bool accepted = CheckB8ZLogin(fUser, fPassword, fFlag, &user) == VE_OK;
    fUserNumber = user;
    fResult.store(accepted);
}

}  // namespace ovak
