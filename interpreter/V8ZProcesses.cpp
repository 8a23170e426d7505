// The process table and the cooperative turns of the language processes on
// the toolbox task manager's run token.
#include "interpreter/V8ZProcesses.h"

#include <algorithm>
#include <vector>

#include "platform/core/VError.h"

namespace ovak {

std::atomic<bool> quitglobal{false};
std::atomic<bool> quit{false};
std::atomic<bool> peutquit{false};
std::atomic<bool> okkillpremieretache{false};
std::atomic<bool> instartup{false};

namespace interp_detail {

// fMutex guards both the list and the number counter. Numbers start at 1 and only grow, and new
// processes are appended, so the list stays in creation order.
struct ProcessTable {
    std::mutex fMutex;
    std::vector<VRefPtr<V8ZTaskConcrete>> fProcesses;
    int32_t fNextNumber = 1;
};

ProcessTable& Table()
{
    static ProcessTable* table = new ProcessTable;   // lives until exit: tasks may outlive statics
    return *table;
}

// Set only while a process body runs on this thread; null on any other thread, which is how code
// tells that it is outside a language process.
thread_local V8ZTaskConcrete* tCurrentProcess = nullptr;

std::mutex& PresenterMutex()
{
    static std::mutex m;
    return m;
}

VErrorDialogPresenter& Presenter()
{
    static VErrorDialogPresenter p;
    return p;
}

// Drops the dead processes from the table.
void Prune(ProcessTable& ioTable)
{
    auto& v = ioTable.fProcesses;
    // The caller must hold the table's mutex. remove_if keeps the survivors in order, which
    // Post8ZCommand relies on when it takes the first living process.
    v.erase(std::remove_if(v.begin(), v.end(), [](const VRefPtr<V8ZTaskConcrete>& p) { return !p->IsAlive(); }),
            v.end());
}

}  // namespace interp_detail

V8ZTaskConcrete::V8ZTaskConcrete(int32_t inNumber, int32_t inType, const VString& inName)
    : fNumber(inNumber), fType(inType), fName(inName)
{
}

V8ZTaskConcrete::~V8ZTaskConcrete() = default;

bool V8ZTaskConcrete::IsAlive() const { return fTask && !fTask->IsDead(); }

void V8ZTaskConcrete::PostCommand(const V8ZCommand& inCommand)
{
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fCommands.push_back(inCommand);
    }
    // The command is queued before the event is set, so a task that wakes finds it. The queue lock
    // is already released, so the woken task does not block on it.
    if (fTask)
        fTask->SetMessageQueueEvent();
}

bool V8ZTaskConcrete::WaitNextCommand(int32_t inTimeoutMs, V8ZCommand& outCommand)
{
    // The deadline is fixed once, so wake-ups that bring no command do not lengthen the wait: with
    // 500 ms, a wake after 200 leaves 300. A negative timeout counts as 0.
    int64_t deadline = VTaskMgr::GetMilliseconds() + std::max<int32_t>(inTimeoutMs, 0);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(fMutex);
            // The queue is looked at before the deadline and the dying state, so a command already
            // waiting is delivered even with a timeout of 0.
            if (!fCommands.empty()) {
                outCommand = fCommands.front();
                fCommands.pop_front();
                return true;
            }
        }
        int64_t left = deadline - VTaskMgr::GetMilliseconds();
        if (left <= 0 || (fTask && fTask->IsDying()))
            return false;
        (void)VTask::WaitAndExecuteMessages(int32_t(left));
    }
}

bool New8ZTask(V8ZTaskProc inBody, VSize inStackSize, const VString& inName, int32_t inType, void*,
               IRefCountable* inParams, int32_t* outNumber)
{
    using namespace interp_detail;
    if (inBody == nullptr)
        return vThrowError(VE_INVALID_PARAMETER) == VE_OK;
    ProcessTable& table = Table();
    VRefPtr<V8ZTaskConcrete> process;
    {
        std::lock_guard<std::mutex> lock(table.fMutex);
        Prune(table);
        process = AdoptRef(new V8ZTaskConcrete(table.fNextNumber++, inType, inName));
        table.fProcesses.push_back(process);
    }
    VRefPtr<IRefCountable> params(inParams);
    auto task = AdoptRef(new VTask(nullptr, inStackSize, eTaskStyleCooperative, nullptr));
    task->SetName(inName);
    task->SetKindData(process->GetNumber());
    V8ZTaskConcrete* raw = process.Get();
    // The lambda holds its own counted reference to the parameters, so they outlast this call,
    // which may return before the body has finished with them.
    task->SetRunFunction([raw, inBody, params](VTask*) -> int32_t {
        tCurrentProcess = raw;
        inBody(raw, params.Get());
        tCurrentProcess = nullptr;
        return 0;
    });
    process->fTask = task;
    // When the task cannot start, its entry is taken out of the table again; its number is not
    // handed out a second time.
    if (!task->Run()) {
        std::lock_guard<std::mutex> lock(table.fMutex);
        auto& v = table.fProcesses;
        v.erase(std::remove(v.begin(), v.end(), process), v.end());
        return false;
    }
    if (outNumber != nullptr)
        *outNumber = process->GetNumber();
    return true;
}

void scanprocess(bool inPullEvents, bool)
{
    // Ticks are 1/60 s: the main task waits at most one tick for a system
    // event, with the run token given up so that the processes run.
    if (inPullEvents)
        (void)VTaskMgr::WaitForSystemEvent(17);
    // Runs in both cases: without inPullEvents the call is a plain yield that waits for no system
    // event.
    VTaskMgr::YieldNow();
}

bool HasActive8ZTasks()
{
    using namespace interp_detail;
    ProcessTable& table = Table();
    std::lock_guard<std::mutex> lock(table.fMutex);
    Prune(table);
    return !table.fProcesses.empty();
}

V8ZTaskConcrete* GetCurrent8ZTask() { return interp_detail::tCurrentProcess; }

bool KillAll8ZTasks(int32_t inTimeoutMs)
{
    using namespace interp_detail;
    std::vector<VRefPtr<V8ZTaskConcrete>> live;
    {
        ProcessTable& table = Table();
        std::lock_guard<std::mutex> lock(table.fMutex);
        Prune(table);
        // The references are copied so that the waits below run without the table lock; a dying
        // process or another caller can still use the table meanwhile.
        live = table.fProcesses;
    }
    bool allDead = true;
    for (auto& p : live) {
        if (p->GetTask() == nullptr)
            continue;
        p->GetTask()->Kill();
        // The timeout applies to each process in turn, not to the whole call: three stuck
        // processes at 1000 ms can take about 3 seconds. One that fails to die does not stop the
        // rest from being killed.
        if (!p->GetTask()->WaitForDeath(inTimeoutMs))
            allDead = false;
    }
    return allDead;
}

bool Post8ZCommand(int32_t inProcess, OsType inCode, int16_t inParam1, int32_t inParam2)
{
    using namespace interp_detail;
    VRefPtr<V8ZTaskConcrete> target;
    {
        ProcessTable& table = Table();
        std::lock_guard<std::mutex> lock(table.fMutex);
        for (auto& p : table.fProcesses) {
            if (!p->IsAlive())
                continue;
            // -1 does not broadcast: it picks the first living process in the table, the oldest
            // one.
            if (inProcess == -1 || p->GetNumber() == inProcess) {
                target = p;
                break;
            }
        }
    }
    if (!target)
        return false;
    V8ZCommand command;
    command.fCode = inCode;
    command.fParam1 = inParam1;
    command.fParam2 = inParam2;
    // Posted outside the table lock; the counted reference keeps the process valid even if it is
    // pruned meanwhile. True means queued, not handled.
    target->PostCommand(command);
    return true;
}

bool RetainNext8ZEvent(int32_t inTimeoutMs, V8ZCommand& outCommand)
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    if (me == nullptr)
        return false;
    return me->WaitNextCommand(inTimeoutMs, outCommand);
}

void SetErrorDialogPresenter(VErrorDialogPresenter inPresenter)
{
    using namespace interp_detail;
    std::lock_guard<std::mutex> lock(PresenterMutex());
    Presenter() = std::move(inPresenter);
}

void DisplayErrorDialog(void*)
{
    using namespace interp_detail;
    VErrorContext& errors = VErrorContext::Current();
    VErrorDialogPresenter presenter;
    {
        std::lock_guard<std::mutex> lock(PresenterMutex());
        // The presenter is copied so that it is called without the mutex held; it may then install
        // another presenter without deadlocking.
        presenter = Presenter();
    }
    // GetNth counts from 1, hence the inclusive bound.
    for (size_t i = 1; i <= errors.GetCount(); ++i) {
        VString text;
        errors.GetNth(i)->GetErrorDescription(text);
        if (presenter)
            presenter(text, true);
    }
    // The errors are dropped even when no presenter is set, so they are not shown by a later call.
    errors.Clear();
}

}  // namespace ovak
