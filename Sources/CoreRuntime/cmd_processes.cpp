// The process commands: starting a project method in a new process (once
// per name with "*"), posting calls to workers and to the forms of windows,
// ending workers, the current process's name and number, a process's state
// and properties, the highest number in use, pausing, resuming and delaying
// a process, finding one by name, the counts of user processes and users and
// the activity of all processes; on a remote client, running a method on the
// server and the client-to-client calls. The processes, their numbers, the
// workers and the task manager are the interpreter's process layer.
#include <atomic>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "Sources/CoreRuntime/VProcessServerRequests.h"
#include "Sources/CoreRuntime/VProcessWindowStacks.h"
#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VInterpretedDatabaseRunner.h"
#include "database/VInterpreterDatabaseCalls.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/run/V8ZTaskLanguageBridge.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZTaskStates.h"
#include "interpreter/processes/V8ZWorker.h"
#include "values/context/VCalcBlock.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "opening/windows/V8ZWindowManager.h"
#include "opening/windows/V8ZWindows.h"
#include "opening/windows/VWindowStack.h"
#include "platform/ipc/VMessage.h"
#include "platform/mac/MacHandles.h"
#include "platform/ipc/VTask.h"
#include "values/VariableBuffer.h"
#include "values/calling/VCommandParamLinks.h"
#include "values/calling/VCommandParams.h"
#include "Sources/CoreRuntime/params/VCommandGuards.h"

namespace ovak {

namespace coreruntime {

namespace {

constexpr int32_t proc_kNoSuchNumber = -100;
constexpr int32_t proc_kEnded = -1;

// The number of the running process (0 outside any process).
int32_t proc_Current()
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    return task != nullptr ? task->GetNumber() : 0;
}

// The state of a process: the mapped user state of a live process, -1 for a
// number in use that has no process any more, -100 outside the numbers.
int32_t proc_State(int32_t inNumber)
{
    if (inNumber <= 0)
        return proc_kNoSuchNumber;
    int32_t state = 0;
    if (Get8ZTaskLanguageState(inNumber, state))
        return state;
    return inNumber > GetGreatest8ZTaskID() ? proc_kNoSuchNumber : proc_kEnded;
}

void do_CurrentProcessName(runtime8zLink* inLink)
{
    VString name;
    if (VTask* task = VTask::GetCurrent())
        task->GetName(name);
    returnString(inLink, name);
}

void do_processid(runtime8zLink* inLink) { returnLong(inLink, proc_Current()); }

void do_processstate(runtime8zLink* inLink) { returnLong(inLink, proc_State(GetLongParam(inLink, 1))); }

void do_getprocessinfo(runtime8zLink* inLink)
{
    int32_t number = GetLongParam(inLink, 1);
    VRefPtr<V8ZTaskConcrete> task;
    task.Adopt(Get8ZTask(number));
    if ((task == nullptr || !task->IsAlive()) && number == -2) {
        number = proc_Current();
        task.Adopt(Get8ZTask(number));
    }
    const bool alive = task != nullptr && task->IsAlive();
    VString name;
    int32_t state = proc_State(number);
    bool visible = false;
    bool preemptive = false;
    uint32_t uniqueID = 0;
    int32_t type = 0;
    if (alive) {
        task->GetTask()->GetName(name);
        visible = !task->IsHidden();
        preemptive = task->GetTask()->IsPreemptive();
        uniqueID = task->GetUniqueID();
        type = task->GetType();
    } else if (state == proc_kEnded) {
        GetTaskName(number, name);
        visible = true;
    }
    if (inLink->fParameterCount >= 2)
        SetStringParam(inLink, 2, name);
    if (inLink->fParameterCount >= 3)
        SetLongParam(inLink, 3, state);
    if (inLink->fParameterCount >= 4)
        SetLongParam(inLink, 4, 0);   // the toolbox does not report CPU times
    if (inLink->fParameterCount >= 5) {
        const uint8_t kind = GetDefinedParamKind(inLink, 5);
        if (kind == CV_Real || kind == CV_Long || kind == CV_Word || kind == CV_Long8)
            SetLongParam(inLink, 5, (visible ? 1 : 0) | (preemptive ? 2 : 0));
        else
            SetBoolParam(inLink, 5, visible);
    }
    if (inLink->fParameterCount >= 6)
        SetLongParam(inLink, 6, int32_t(uniqueID));
    if (inLink->fParameterCount >= 7)
        SetLongParam(inLink, 7, type);
}

void do_nbprocess(runtime8zLink* inLink) { returnLong(inLink, GetGreatest8ZTaskID()); }

void do_freeze(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    if (V8ZTaskManager* manager = V8ZTaskManager::Get())
        manager->FreezeTask(number);
}

void do_awake(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    if (number == proc_Current())
        return;
    if (V8ZTaskManager* manager = V8ZTaskManager::Get())
        manager->AwakeTask(number);
}

void do_puttosleep(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    const double ticks = GetRealParam(inLink, 2);
    const double ms = std::trunc(ticks * 1000.0 / 60.0);
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    if (!(ms >= 0) || manager == nullptr)
        return;   // negative (or not a number): nothing
    if (ms > 0) {
        manager->SleepTask(number, ms > double(INT32_MAX) ? INT32_MAX : int32_t(ms));
    } else if (number == proc_Current()) {
        VTaskMgr::YieldNow();
    } else {
        manager->AwakeTask(number);
    }
}

// A remote client asked with "*" answers the server's process, negated;
// a failed request answers 0.
void do_findtask(runtime8zLink* inLink)
{
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    if (inLink->fParameterCount >= 2) {
        if (IProcessServerRequests* server = GetProcessServerRequests()) {
            int16_t number = 0;
            returnLong(inLink, server->FindServerProcess(name, number) ? -int32_t(number) : 0);
            return;
        }
    }
    returnLong(inLink, Find8ZTaskByName(name));
}

using Cell = champvar_template<256>;

constexpr int16_t proc_kNoMemory = -108;
constexpr int16_t proc_kMessageList = 96;
constexpr int proc_kNoSuchMethod = 21;
constexpr int16_t proc_kMethodNotAllowed = -9991;

VDBLanguageRoot* proc_Root(runtime8zLink* inLink)
{
    VDBLanguageContext_interpreted* context = valuecmds::Interpreted(inLink);
    return context != nullptr ? context->GetRoot() : nullptr;
}

// The runnable method named by a text parameter (retained), or null; false
// when the text could not be read (the read raised its error).
bool proc_RetainMethod(runtime8zLink* inLink, int inNumber, VString& outName, VRefPtr<VMethodInfo>& outMethod)
{
    outMethod = nullptr;
    if (!GetStringParam(inLink, inNumber, outName))
        return false;
    outMethod = AdoptRef(RetainRootMethodInfo(proc_Root(inLink), outName));
    return true;
}

bool proc_IsText(runtime8zLink* inLink, int inNumber)
{
    const uint8_t kind = GetParamKind(inLink, inNumber);
    return kind == CV_Alpha || kind == CV_Text || kind == CV_StrUnicode || kind == CV_StrVar;
}

// The parameters from inFirst on as a call block (cloned when inClone);
// a "*" among them sets outUnique and takes no cell. Null when memory runs out.
V8ZMethodCallParameters* proc_CreateParameters(runtime8zLink* inLink, int inFirst, bool inClone, bool* outUnique)
{
    auto* block = new V8ZMethodCallParameters;
    for (int i = inFirst; i <= inLink->fParameterCount; ++i) {
        if (valuecmds::IsStarParam(inLink, i)) {
            if (outUnique != nullptr)
                *outUnique = true;
            continue;
        }
        Cell value;
        std::memset(&value, 0, sizeof value);
        value.fKind = CV_Undefined;
        GetParamCV(inLink, i, value);
        const bool added = block->AddCopy(value, inClone);
        DisposeCV(&value);
        if (!added) {
            block->Release();
            return nullptr;
        }
    }
    return block;
}

void do_newprocess(runtime8zLink* inLink)
{
    SyncThingsToForget(inLink);
    VString methodName;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, methodName))
        return;
    // Up to 16 KiB of stack is raised to 16 KiB; 0 is the task layer's default.
    const uint32_t requested = uint32_t(GetLongParam(inLink, 2));
    const VSize stack = requested == 0 ? 0 : requested <= 16384 ? 16384 : VSize(requested);
    VString name;
    if (inLink->fParameterCount >= 3 && !GetStringParam(inLink, 3, name))
        return;
    const bool trace = stopnewprocess.load();
    int32_t result = 0;
    bool unique = false;
    VRefPtr<V8ZMethodCallParameters> params;
    if (inLink->fParameterCount >= 4) {
        params = AdoptRef(proc_CreateParameters(inLink, 4, true, &unique));
        if (!params) {
            procerr7(inLink->fBlock, proc_kMessageList, proc_kNoMemory);
            returnLong(inLink, 0);
            stopnewprocess = false;
            return;
        }
    } else {
        params = AdoptRef(new V8ZMethodCallParameters);
    }
    const int32_t existing = unique ? Find8ZTaskByName(name) : 0;
    if (existing != 0) {
        result = existing;
    } else if (VRefPtr<VMethodInfo> method = AdoptRef(RetainRootMethodInfo(proc_Root(inLink), methodName)); !method) {
        zsyntax(proc_kNoSuchMethod, inLink);
    } else if (!method->IsAllowed(nullptr)) {
        procerr7(inLink->fBlock, proc_kMessageList, proc_kMethodNotAllowed);
    } else {
        uint32_t flags = 0x4F;
        if (!name.IsEmpty() && name.GetUniChar(1) == '$')
            flags = 0x4E;   // a local process: no server connection of its own
        if (trace)
            flags |= kTaskOpt_Trace;
        const bool preemptive = ShouldLaunchCodeInPreemptiveThread(nullptr, method->GetID(), method->GetThreadSafety());
        result = LaunchMethodTask(method.Get(), preemptive, stack, name, 4, flags, params.Get(), nullptr, nullptr,
                                  VUUID(), proc_Root(inLink));
        if (result < 1)
            procerr7(inLink->fBlock, proc_kMessageList, proc_kNoMemory);
    }
    stopnewprocess = false;
    returnLong(inLink, result);
}

// The worker of a process number (retained), or null.
V8ZWorker* proc_RetainWorkerOfProcess(int32_t inNumber)
{
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(inNumber));
    if (!task || !task->IsAlive() || task->GetWorker() == nullptr)
        return nullptr;
    task->GetWorker()->Retain();
    return task->GetWorker();
}

void do_CallWorker(runtime8zLink* inLink)
{
    const bool trace = stopnewprocess.exchange(false);
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    VString methodName;
    VRefPtr<VMethodInfo> method;
    if (!proc_RetainMethod(inLink, 2, methodName, method))
        return;
    if (!methodName.IsEmpty() && !method) {
        zsyntax(proc_kNoSuchMethod, inLink);
        return;
    }
    if (method && !method->IsAllowed(nullptr)) {
        procerr7(inLink->fBlock, proc_kMessageList, proc_kMethodNotAllowed);
        return;
    }
    if (manager == nullptr)
        return;
    V8ZTaskConcrete* self = GetCurrent8ZTask();
    VRefPtr<V8ZWorker> worker;
    if (proc_IsText(inLink, 1)) {
        VString name;
        if (!GetStringParam(inLink, 1, name))
            return;
        // A killed worker's own process may not revive it by name.
        if (self != nullptr && self->GetWorker() != nullptr && self->GetWorker()->IsKilled() &&
            self->GetWorker()->GetName() == name)
            return;
        worker = AdoptRef(manager->RetainWorkerOrCreatePersistent(name, method.Get()));
    } else {
        worker = AdoptRef(proc_RetainWorkerOfProcess(GetLongParam(inLink, 1)));
    }
    if (!worker)
        return;
    worker->SetLanguageRoot(proc_Root(inLink));
    if (!method) {
        VTaskStartupParameters_8zmethod* startup = worker->GetStartupParameters();
        if (startup == nullptr || startup->GetMethodInfo() == nullptr)
            return;
        method = AdoptRef(startup->RetainMethodInfo());
    }
    const bool own = self != nullptr && self->GetWorker() == worker.Get();
    VRefPtr<V8ZMethodCallParameters> params = AdoptRef(proc_CreateParameters(inLink, 3, !own, nullptr));
    if (!params) {
        procerr7(inLink->fBlock, proc_kMessageList, proc_kNoMemory);
        return;
    }
    VRefPtr<V8ZWorkerMessage> message =
        AdoptRef(V8ZWorkerMessage::CreateProjectMethodMessage(method.Get(), params.Get(), trace));
    worker->PostMessage(message.Get());
    worker->CreateTaskIfNecessary();
}

void do_KillWorker(runtime8zLink* inLink)
{
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    if (manager == nullptr)
        return;
    VRefPtr<V8ZWorker> worker;
    if (inLink->fParameterCount < 1) {
        if (V8ZTaskConcrete* self = GetCurrent8ZTask())
            worker = VRefPtr<V8ZWorker>(self->GetWorker());
    } else if (proc_IsText(inLink, 1)) {
        VString name;
        if (!GetStringParam(inLink, 1, name))
            return;
        worker = AdoptRef(manager->RetainWorker(name));
    } else {
        worker = AdoptRef(proc_RetainWorkerOfProcess(GetLongParam(inLink, 1)));
    }
    if (worker)
        manager->KillPublicWorker(worker.Get());
}

// Hands a worker message to the form the window shows; false when the
// window shows none.
bool proc_PostToWindowForm(const VWindow& inWindow, V8ZWorkerMessage* inMessage)
{
    saisierec* form = GetZFromWindow(inWindow);
    if (form == nullptr)
        return false;
    GetWindowContextServices()->PostWorkerMessage(form, inMessage);
    return true;
}

// A method call for the form of a window that is not the calling
// process's own: run in the main task, it finds the window by its
// reference then and hands the call to the form it shows, or drops it
// when the window is gone or shows no form.
class VMessage_CallForm : public VMessage {
public:
    VMessage_CallForm(int32_t inWindowRef, V8ZWorkerMessage* inMessage) : fWindowRef(inWindowRef), fMessage(inMessage)
    {
    }

protected:
    void DoExecute() override
    {
        VWindow window;
        Find8ZWindowByID(fWindowRef, window);
        if (!window.IsNull())
            (void)proc_PostToWindowForm(window, fMessage.Get());
    }

private:
    int32_t fWindowRef;
    VRefPtr<V8ZWorkerMessage> fMessage;
};

// The window is the process's own when a cooperative process calls for a
// window the window manager gives to it. An own window with a form gets
// the call at once; without a form the process's window stack keeps it
// for its top window. Any other window gets it through the main task.
void do_CallForm(runtime8zLink* inLink)
{
    const bool trace = stopnewprocess.exchange(false);
    const int32_t windowRef = GetLongParam(inLink, 1);
    const int32_t current = proc_Current();
    VTask* task = VTask::GetCurrent();
    V8ZWindowManager* manager = V8ZWindowManager::GetApplicationManager();
    const bool own = task != nullptr && !task->IsPreemptive() && manager != nullptr &&
                     manager->GetProcess8ZID(windowRef) == current;
    VString methodName;
    VRefPtr<VMethodInfo> method;
    if (!proc_RetainMethod(inLink, 2, methodName, method))
        return;
    if (!method) {
        zsyntax(proc_kNoSuchMethod, inLink);
        return;
    }
    if (!method->IsAllowed(nullptr)) {
        procerr7(inLink->fBlock, proc_kMessageList, proc_kMethodNotAllowed);
        return;
    }
    VRefPtr<V8ZMethodCallParameters> params = AdoptRef(proc_CreateParameters(inLink, 3, !own, nullptr));
    if (!params) {
        procerr7(inLink->fBlock, proc_kMessageList, proc_kNoMemory);
        return;
    }
    VRefPtr<V8ZWorkerMessage> message =
        AdoptRef(V8ZWorkerMessage::CreateProjectMethodMessage(method.Get(), params.Get(), trace));
    if (!message)
        return;
    if (own) {
        const VWindow window = manager->Find8ZWindowByID(windowRef);
        if (window.IsNull() || proc_PostToWindowForm(window, message.Get()))
            return;
        VRefPtr<VWindowStack> stack(RetainProcessWindowStack(current), false);
        if (stack)
            stack->PostTopWindowWorkerMessage(window, message.Get());
        return;
    }
    VTask* main = VTask::GetMain();
    if (main == nullptr)
        return;
    VRefPtr<VMessage_CallForm> call(new VMessage_CallForm(windowRef, message.Get()), false);
    (void)main->GetMessageQueue()->Post(call.Get(), false, 0);
}

void do_GetActivity(runtime8zLink* inLink)
{
    const int32_t option = inLink->fParameterCount >= 1 ? GetLongParam(inLink, 1) : 0;
    if (option != 0 && option != 1) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    auto object = AdoptRef(new VJSONObject);
    VRefPtr<VJSONArray> list = AdoptRef(CreateProcessesJSONArray());
    (void)object->SetProperty("processes", VJSONValue(list.Get()));
    returnJSONObject(inLink, object.Get());
}

// Hiding is refused for the first processes (0 and 1); the hidden flag
// is what the process properties report as not visible.
void do_hideprocess(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    if (number <= 1)
        return;
    const int32_t err = HideProcessWindows(number);
    if (err != 0) {
        procerr7(inLink->fBlock, 101, int16_t(err));
        return;
    }
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(number));
    if (task)
        task->SetHidden(true);
}

void do_showprocess(runtime8zLink* inLink)
{
    const int32_t number = GetLongParam(inLink, 1);
    ShowProcessWindows(number);
    VRefPtr<V8ZTaskConcrete> task = AdoptRef(Get8ZTask(number));
    if (task)
        task->SetHidden(false);
}

void do_bringtofront(runtime8zLink* inLink) { Bring8ZTaskToFront(GetLongParam(inLink, 1)); }

void do_frontmost(runtime8zLink* inLink)
{
    const VWindow window = inLink->fParameterCount >= 1 ? GetFrontDocument8ZWindow() : GetFront8ZWindow(false);
    returnLong(inLink, window.IsNull() ? 0 : getprocessid(window));
}

void do_countuserprocess(runtime8zLink* inLink)
{
    if (IProcessServerRequests* server = GetProcessServerRequests()) {
        int16_t count = 0;
        returnLong(inLink, server->CountServerUserProcesses(count) ? int32_t(count) : 0);
        return;
    }
    returnLong(inLink, CountUserProcesses());
}

// Locally the only user is this one.
void do_countusers(runtime8zLink* inLink)
{
    if (IProcessServerRequests* server = GetProcessServerRequests()) {
        int32_t count = 0;
        returnLong(inLink, server->CountConnectedUsers(count) ? count : 0);
        return;
    }
    returnLong(inLink, 1);
}

void do_IsProcessStopped(runtime8zLink* inLink)
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    const bool stopping =
        task != nullptr && (task->IsAbortRequested() || (task->GetTask() != nullptr && task->GetTask()->IsDying()));
    returnBool(inLink, stopping);
}

// ---------------------------------------------------------------- client/server

// Appends parameters inFirst onward to a value buffer, each under an
// anonymous definition, skipping "*" (which sets outUnique when given).
// The count of values written, or -1 when a value could not be written.
int32_t cs_AppendValues(runtime8zLink* inLink, int inFirst, buffertemp* ioBuffer, bool* outUnique)
{
    int32_t count = 0;
    for (int i = inFirst; i <= inLink->fParameterCount; ++i) {
        if (outUnique != nullptr && valuecmds::IsStarParam(inLink, i)) {
            *outUnique = true;
            continue;
        }
        Cell value;
        std::memset(&value, 0, sizeof value);
        value.fKind = CV_Undefined;
        GetParamCV(inLink, i, value);
        vardef anonymous;
        std::memset(&anonymous, 0, sizeof anonymous);
        anonymous.index1 = -1;
        anonymous.index2 = -1;
        anonymous.scope = 3;
        const short err = AddVarToBuff(ioBuffer, &anonymous, &value, inLink->GetLanguageContext());
        DisposeCV(&value);
        if (err != 0)
            return -1;
        ++count;
    }
    return count;
}

// On a remote client the method starts in a new process on the server and
// the command answers its number negated; locally it is "Start new process".
void do_ExecOnServer(runtime8zLink* inLink)
{
    IProcessServerRequests* server = GetProcessServerRequests();
    if (server == nullptr) {
        do_newprocess(inLink);
        return;
    }
    VString method;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, method))
        return;
    const int32_t stack = GetLongParam(inLink, 2);
    VString name;
    bool unique = false;
    CBufferTemp buffer(server->SwapsBytes() ? 1 : 0, 1);
    int32_t count = 0;
    if (inLink->fParameterCount >= 3 && valuecmds::IsStarParam(inLink, 3)) {
        unique = true;
    } else {
        if (inLink->fParameterCount >= 3 && !GetStringParam(inLink, 3, name))
            return;
        count = cs_AppendValues(inLink, 4, buffer.GetBuffer(), &unique);
    }
    int32_t number = 0;
    if (count < 0 || buffer.GetBuffer()->error != 0) {
        // A parameter that cannot travel: the process is not started.
        procerr7(inLink->fBlock, proc_kMessageList, proc_kNoMemory);
        returnLong(inLink, 0);
        return;
    }
    buffertemp* b = buffer.GetBuffer();
    if (!server->RunOnServer(method, name, stack, int16_t(count == 0 ? -1 : count), unique,
                             b->handle != nullptr ? *b->handle : nullptr, b->length, number))
        number = 0;
    returnLong(inLink, -number);
}

// Registering for client-to-client calls: only on a remote client (locally
// OK is left as it is). A last parameter "*" registers a local client.
void do_RegisterClient(runtime8zLink* inLink)
{
    IProcessServerRequests* server = GetProcessServerRequests();
    if (server == nullptr)
        return;
    VString name;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, name))
        return;
    const int count = inLink->fParameterCount;
    const bool local = count >= 2 && valuecmds::IsStarParam(inLink, count);
    if (count >= 2 && !valuecmds::IsStarParam(inLink, 2))
        server->SetRegisterPolling(GetLongParam(inLink, 2) * 60);
    valuecmds::SetOK(inLink, server->RegisterClient(name, local));
}

void do_UnregisterClient(runtime8zLink* inLink)
{
    if (IProcessServerRequests* server = GetProcessServerRequests())
        valuecmds::SetOK(inLink, server->UnregisterClient());
}

// The registered clients: their names and values into the two arrays,
// emptied first; OK false (arrays untouched) unless the server answered.
void do_GetRegisteredClientsList(runtime8zLink* inLink)
{
    std::vector<std::pair<VString, int32_t>> clients;
    IProcessServerRequests* server = GetProcessServerRequests();
    bool ok = server != nullptr && server->GetRegisteredClients(clients);
    if (ok) {
        VDataSource_array_link names(inLink, 1, false);
        VDataSource_array_link values(inLink, 2, false);
        ok = names.ResizeForKindAndReport(0, CV_StrUnicodeArray, 0, true) &&
             values.ResizeForKindAndReport(0, CV_LongArray, 0, true);
        for (size_t i = 0; ok && i < clients.size(); ++i)
            ok = names.AddString(clients[i].first) == 0 && values.AddLong(clients[i].second) == 0;
        ok = names.Flush() == 0 && values.Flush() == 0 && ok;
    }
    valuecmds::SetOK(inLink, ok);
}

// The login user name of the system and the host name, as "user@host".
VString cs_Sender() { return GetClientCallSender(); }

// Asks the server to have another client run a method; OK false locally,
// or when a value cannot be written (nothing is sent then).
void do_ExecuteOnClient(runtime8zLink* inLink)
{
    IProcessServerRequests* server = GetProcessServerRequests();
    if (server == nullptr) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    VString client;
    VString method;
    if (inLink->fParameterCount >= 1 && !GetStringParam(inLink, 1, client))
        return;
    if (inLink->fParameterCount >= 2 && !GetStringParam(inLink, 2, method))
        return;
    CBufferTemp buffer(server->SwapsBytes() ? 1 : 0, 1);
    buffertemp* b = buffer.GetBuffer();
    if (cs_AppendValues(inLink, 3, b, nullptr) < 0 || b->error != 0) {
        valuecmds::SetOK(inLink, false);
        return;
    }
    const int32_t count = inLink->fParameterCount > 2 ? inLink->fParameterCount - 2 : 0;
    valuecmds::SetOK(inLink, server->ExecuteOnClient(client, method, count, b->handle != nullptr ? *b->handle : nullptr,
                                                     b->length, cs_Sender()));
}

}  // namespace

void InstallCommands_processes()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_CurrentProcessName, &do_CurrentProcessName},
        {kCmd_CurrentProcessNumber, &do_processid},
        {kCmd_ProcessState, &do_processstate},
        {kCmd_GetProcessInformation, &do_getprocessinfo},
        {kCmd_CountOfProcesses, &do_nbprocess},
        {kCmd_PauseProcess, &do_freeze},
        {kCmd_ResumeProcess, &do_awake},
        {kCmd_DelayProcess, &do_puttosleep},
        {kCmd_FindProcessByName, &do_findtask},
        {kCmd_UserProcessCount, &do_countuserprocess},
        {kCmd_ConnectedUserCount, &do_countusers},
        {kCmd_IsProcessStopped, &do_IsProcessStopped},
        {kCmd_StartNewProcess, &do_newprocess},
        {kCmd_CallWorker, &do_CallWorker},
        {kCmd_KillWorker, &do_KillWorker},
        {kCmd_CallForm, &do_CallForm},
        {kCmd_GetActivity, &do_GetActivity},
        {kCmd_HideProcessWindows, &do_hideprocess},
        {kCmd_ShowProcessWindows, &do_showprocess},
        {kCmd_BringProcessToFront, &do_bringtofront},
        {kCmd_FrontmostProcess, &do_frontmost},
        {kCmd_RunOnServer, &do_ExecOnServer},
        {kCmd_RegisterClient, &do_RegisterClient},
        {kCmd_UnregisterClient, &do_UnregisterClient},
        {kCmd_GetRegisteredClientsList, &do_GetRegisteredClientsList},
        {kCmd_ExecuteOnClient, &do_ExecuteOnClient},
    };
    AddCommandHandlers(kHandlers);
    // Processes started by these commands run interpreted code, which
    // reaches the database, and the database's entry points run it.
    InstallInterpretedLanguageBridge();
    InstallInterpretedDatabaseRunner();
    db_InstallInterpreterCalls();
}

}  // namespace coreruntime

int32_t StartMethodProcessForClient(VDBLanguageRoot* inRoot, const VString& inMethod, const VString& inProcessName,
                                    int32_t inStackSize, bool inUnique, int16_t inCount, const void* inValues,
                                    int32_t inSize, bool inSwap, int32_t& outError)
{
    using coreruntime::Cell;
    outError = 0;
    if (inUnique) {
        if (const int32_t existing = Find8ZTaskByName(inProcessName); existing != 0)
            return existing;
    }
    VRefPtr<VMethodInfo> method = AdoptRef(RetainRootMethodInfo(inRoot, inMethod));
    if (!method) {
        outError = coreruntime::proc_kNoSuchMethod;
        return 0;
    }
    if (!method->IsAllowed(nullptr)) {
        outError = coreruntime::proc_kMethodNotAllowed;
        return 0;
    }
    auto params = AdoptRef(new V8ZMethodCallParameters);
    if (inCount > 0) {
        char** handle = inSize > 0 ? nouvhandle(VSize(inSize)) : nullptr;
        if (handle == nullptr) {
            outError = coreruntime::proc_kNoMemory;
            return 0;
        }
        std::memcpy(*handle, inValues, size_t(inSize));
        buffertemp in;
        InitBufTempForRead(&in, inSwap ? 1 : 0, handle);
        bool read = true;
        for (int16_t i = 0; read && i < inCount; ++i) {
            vardef definition;
            std::memset(&definition, 0, sizeof definition);
            Cell value;
            std::memset(&value, 0, sizeof value);
            value.fKind = CV_Undefined;
            read = GetVarFromBuff(&in, &definition, &value, nullptr) == 0 && params->AddCopy(value, true);
            DisposeCV(&value);
        }
        effhandle(handle);
        if (!read) {
            outError = coreruntime::proc_kNoMemory;
            return 0;
        }
    }
    const VSize stack = inStackSize <= 0 ? 0 : inStackSize <= 16384 ? 16384 : VSize(inStackSize);
    // A process of the server: it is the server, so it opens no server
    // connection of its own; the request is answered once the process
    // exists, without waiting on its start (the client may hold the run
    // token of a process of this application while it waits).
    const uint32_t flags = kTaskOpt_OwnWindow | kTaskOpt_CreateLanguageContexts;
    const bool preemptive = ShouldLaunchCodeInPreemptiveThread(nullptr, method->GetID(), method->GetThreadSafety());
    const int32_t number = LaunchMethodTask(method.Get(), preemptive, stack, inProcessName, 4, flags, params.Get(),
                                            nullptr, nullptr, VUUID(), inRoot);
    if (number < 1) {
        outError = coreruntime::proc_kNoMemory;
        return 0;
    }
    return number;
}

namespace {
std::atomic<IProcessServerRequests*> sProcessServerRequests{nullptr};
}  // namespace

void SetProcessServerRequests(IProcessServerRequests* inRequests) { sProcessServerRequests.store(inRequests); }

VString GetClientCallSender()
{
    const char* login = ::getlogin();
    char host[256] = {0};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = 0;
    VString sender(login != nullptr ? login : "");
    sender.AppendUniChar(u'@');
    sender.AppendString(VString(host));
    return sender;
}

IProcessServerRequests* GetProcessServerRequests()
{
    V8ZDatabase* host = db_GetHostDatabase();
    return host != nullptr && db_IsRemote(host) ? sProcessServerRequests.load() : nullptr;
}

}  // namespace ovak
