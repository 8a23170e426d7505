// The process table, process creation and the entry of process tasks, the
// purge of dead processes, sleep/freeze/wake and the worker registry.
#include "interpreter/processes/V8ZTaskManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "interpreter/processes/V8ZProcessClosedHook.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZWorker.h"

namespace ovak {

namespace interp_detail {
// _Task8ZProc sets this just before it runs the process body and resets it to null once the
// closing hooks are done, so those steps all run with their own process as the current one.
void SetCurrentProcess(V8ZTaskConcrete* inProcess);
}

namespace {
std::atomic<V8ZTaskManager*> sManager{nullptr};
// CreateTask stamps this kind on each process task and stores the process number as its kind data,
// which is how _Task8ZProc finds its table entry.
constexpr OsType kProcessTaskKind = FourCC("8zut");

// Carries a plain function and its argument through the ref-counted parameter slot of CreateTask.
// fObject is a raw pointer that is neither retained nor released here, so it must outlive the call
// to fProc.
struct ITCParams : public VObject, public IRefCountable {
    void (*fProc)(VObject*) = nullptr;
    VObject* fObject = nullptr;
};

void ITC_TaskStartupProc(V8ZTaskConcrete*, IRefCountable* inParams)
{
    auto* p = static_cast<ITCParams*>(inParams);
    if (p != nullptr && p->fProc != nullptr)
        p->fProc(p->fObject);
}
}   // namespace

V8ZTaskManager::V8ZTaskManager()
{
    // Entry 0 is filled with null so that index and process number agree and the first process
    // gets number 1. The purge loops stop above it.
    fTasks.push_back(nullptr);
    // A marker file next to the executable forbids preemptive processes
    // for remote databases.
    char exe[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. If the
    // call fails, the flag keeps its default of true.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        std::string path(exe, size_t(n));
        // Keeps the directory with its slash and swaps the file name: /opt/app/server gives
        // /opt/app/noRemotePreemptiveProcesses.prm. The flag turns false only if that file exists.
        path = path.substr(0, path.rfind('/') + 1) + "noRemotePreemptiveProcesses.prm";
        fRemotePreemptiveAllowed = access(path.c_str(), F_OK) != 0;
    }
    fPreviousCreator = VTaskMgr::SetTaskCreator(this);
    // Published as the last step, when the table already has its entry 0, since Get() hands the
    // pointer to any task from here on.
    sManager.store(this);
}

V8ZTaskManager::~V8ZTaskManager()
{
    // The pointer is cleared only if it still names this manager; one built later and already
    // published stays in place.
    V8ZTaskManager* self = this;
    (void)sManager.compare_exchange_strong(self, nullptr);
    (void)VTaskMgr::SetTaskCreator(fPreviousCreator);
    // This takes and releases the worker lock itself and leaves the zombies alone, so they are
    // released separately below.
    ForgetAllWorkers();
    StLocker lock(&fWorkerLock);
    for (auto& z : fZombies)
        z.second->Release();
    fZombies.clear();
    StLocker tableLock(&fTableLock);
    for (V8ZTaskConcrete* p : fTasks)
        if (p != nullptr)
            p->Release();
    fTasks.clear();
}

V8ZTaskManager* V8ZTaskManager::Get() { return sManager.load(); }

// The type makes no difference: every process that asks for size 0 gets 0x80000 bytes, that is 512
// KB.
VSize V8ZTaskManager::GetStackSizeFromTaskType(int32_t) { return 0x80000; }

// Caller holds the table lock. The name list grows on demand, and a later process that dies under
// the same number overwrites the entry.
void V8ZTaskManager::_RecordDeadName(int32_t inNumber, V8ZTaskConcrete* inProcess)
{
    if (fDeadNames.size() <= size_t(inNumber))
        fDeadNames.resize(size_t(inNumber) + 1);
    inProcess->GetTask()->GetName(fDeadNames[size_t(inNumber)]);
}

// Works in two steps: dead or empty entries at the end are cut off, then dead ones in the middle
// become holes. With 1 dead, 2 live, 3 dead and 4 empty, entries 4 and 3 are popped, the names are
// cut to three entries, and 1 is emptied with its name kept. The next process then gets number 1.
void V8ZTaskManager::_PurgeDeadTasks()
{
    while (fTasks.size() > 1 && (fTasks.back() == nullptr || fTasks.back()->GetTask()->IsDead())) {
        if (fTasks.back() != nullptr)
            fTasks.back()->Release();
        fTasks.pop_back();
    }
    // Numbers past the end of the table keep no name of an ended process.
    if (fDeadNames.size() > fTasks.size())
        fDeadNames.resize(fTasks.size());
    for (size_t i = fTasks.size(); i-- > 1;)
        (void)_DropIfDead(int32_t(i));
}

bool V8ZTaskManager::_DropIfDead(int32_t inNumber)
{
    V8ZTaskConcrete* p = fTasks[size_t(inNumber)];
    if (p == nullptr || !p->GetTask()->IsDead())
        return false;
    // The name is copied first because the Release below may drop the last reference to the
    // process and its task.
    _RecordDeadName(inNumber, p);
    fTasks[size_t(inNumber)] = nullptr;
    p->Release();
    return true;
}

// Runs in four stages: reserve a number and fill the table under the lock, start the task,
// optionally wait until it has started, and undo everything on failure. A non-null result carries
// a reference that the caller must release.
V8ZTaskConcrete* V8ZTaskManager::CreateTask(V8ZTaskProc inProc, VSize inStackSize, const VString& inName,
                                            int32_t inType, VTaskStartupOptions* inOptions, IRefCountable* inToken,
                                            IRefCountable* inParams, V8ZWorker* inWorker, uint32_t* outUniqueID)
{
    if (outUniqueID != nullptr)
        *outUniqueID = 0;
    if (inStackSize == 0)
        inStackSize = GetStackSizeFromTaskType(inType);
    uint32_t flags = inOptions != nullptr ? inOptions->GetFlags() : 0;
    bool preemptive = (flags & kTaskOpt_Preemptive) != 0;
    int16_t resourceFile = -1;
    V8ZTaskConcrete* process = nullptr;
    VTask* task = nullptr;
    int32_t number = 0;
    {
        StLocker lock(&fTableLock);
        _PurgeDeadTasks();
        // Searches for the lowest free number from 1 up. With 1 and 3 in use it stops at 2; with 1
        // to 3 in use it reaches the table's size, 4, and the table grows by one entry.
        number = 1;
        while (size_t(number) < fTasks.size() && fTasks[size_t(number)] != nullptr)
            ++number;
        if (size_t(number) == fTasks.size())
            fTasks.push_back(nullptr);
        // The task's stack is larger than the size asked for: the default 0x80000 becomes 0x80000
        // + 0x40000 + 0x20000 = 0xE0000 bytes.
        task = new VTask(nullptr, inStackSize + inStackSize / 2 + 0x20000,
                         preemptive ? eTaskStylePreemptive : eTaskStyleCooperative, &V8ZTaskManager::_Task8ZProc);
        task->SetKind(kProcessTaskKind);
        task->SetKindData(number);
        task->SetName(inName);
        process = new V8ZTaskConcrete(number, task, inProc, inType, inToken, inOptions, inParams, inWorker);
        process->SetName(inName);
        // Two references exist from here: one belongs to the table, the other goes to the caller
        // or is released on the failure path.
        process->Retain();
        fTasks[size_t(number)] = process;
        task->Release();
    }
    if (outUniqueID != nullptr)
        *outUniqueID = process->GetUniqueID();
    bool started = true;
    // A cooperative process is handed to the scheduler, which gives it its turns, and runs
    // directly only when there is no scheduler. kTaskOpt_DontRun is looked at for preemptive
    // processes only.
    if (!preemptive) {
        V8ZScheduler* s = V8ZScheduler::Get();
        if (s != nullptr)
            s->CreateProcess(number, task, 1, resourceFile);
        else
            started = task->Run();
    } else if ((flags & kTaskOpt_DontRun) == 0) {
        started = task->Run();
    }
    if (started && (flags & kTaskOpt_WaitForStart) != 0) {
        // The test for a dead task ends the wait for a process that dies before it reports any
        // state. The waiter has to let others run meanwhile: the main task drives the scheduler
        // itself, a cooperative task handles its messages and yields, and the rest wait on their
        // message queue.
        while (process->GetStartState() == kStart_Starting && !task->IsDead()) {
            VTask* me = VTask::GetCurrent();
            if (VTask::IsCurrentMain() && !preemptive && V8ZScheduler::Get() != nullptr)
                V8ZScheduler::Get()->Scan(false, true);
            else if (me != nullptr && me->IsCooperative() && V8ZScheduler::Get() != nullptr) {
                (void)VTask::ExecuteMessages(true);
                VTaskMgr::YieldNow();   // the new process starts in a later pass
            } else
                (void)VTask::ExecuteMessagesWithTimeout(preemptive ? 5 : 500);
        }
        // Still being in the starting state here means that the task died early, so it counts as a
        // failure too.
        started = process->GetStartState() != kStart_Failed && process->GetStartState() != kStart_Starting;
    }
    if (!started) {
        {
            StLocker lock(&fTableLock);
            // The lock was free during the wait, so another CreateTask may have purged this entry
            // and given the number away. The table's reference is released only if the entry still
            // holds this process.
            if (size_t(number) < fTasks.size() && fTasks[size_t(number)] == process) {
                fTasks[size_t(number)] = nullptr;
                process->Release();
            }
        }
        // The task is still reachable here because the caller's reference to the process is
        // released only afterwards.
        task->Kill();
        process->Release();
        return nullptr;
    }
    return process;
}

// Entry point of every process task. It finds its process through the number in the task's kind
// data, runs it, then closes it, tells its worker and runs the closing hooks, in that order. If no
// matching entry is found the body is skipped, but a cooperative task still leaves the scheduler
// it entered.
int32_t V8ZTaskManager::_Task8ZProc(VTask* inTask)
{
    V8ZScheduler* s = V8ZScheduler::Get();
    bool cooperative = inTask->IsCooperative() && s != nullptr;
    if (cooperative)
        s->EnterProcess();   // runs only from its first turn on
    V8ZTaskManager* m = Get();
    V8ZTaskConcrete* process = nullptr;
    if (m != nullptr) {
        StLocker lock(&m->fTableLock);
        size_t n = size_t(inTask->GetKindData());
        // Numbers are reused, so the entry must also point back to this very task. The extra
        // reference keeps the process alive until the end of this function even if the table drops
        // it.
        if (n < m->fTasks.size() && m->fTasks[n] != nullptr && m->fTasks[n]->GetTask() == inTask) {
            process = m->fTasks[n];
            process->Retain();
        }
    }
    if (process != nullptr) {
        interp_detail::SetCurrentProcess(process);
        Task8ZProc(process);
        process->Close();
        m->TaskWillDie(process);
        // Still in the table: its number is not free until this task ends.
        RunProcessClosedHooks(process->GetNumber());
        interp_detail::SetCurrentProcess(nullptr);
        process->Release();
    }
    if (cooperative)
        s->ExitProcess();
    return 0;
}

V8ZTaskConcrete* V8ZTaskManager::GetTask(int32_t inNumber)
{
    StLocker lock(&fTableLock);
    // The range tests must come first because _DropIfDead indexes the table unchecked. A process
    // found dead is dropped on the spot and reported as null; number 0 gives null as well, its
    // entry being empty.
    if (inNumber < 0 || size_t(inNumber) >= fTasks.size() || _DropIfDead(inNumber) ||
        fTasks[size_t(inNumber)] == nullptr)
        return nullptr;
    fTasks[size_t(inNumber)]->Retain();
    return fTasks[size_t(inNumber)];
}

// Searches by the ID, not by the number, which may have passed to another process. A match that is
// already dead is dropped and gives null.
V8ZTaskConcrete* V8ZTaskManager::GetTaskByUniqueID(uint32_t inID)
{
    StLocker lock(&fTableLock);
    for (size_t i = 1; i < fTasks.size(); ++i) {
        if (fTasks[i] == nullptr || fTasks[i]->GetUniqueID() != inID)
            continue;
        if (_DropIfDead(int32_t(i)))
            return nullptr;
        fTasks[i]->Retain();
        return fTasks[i];
    }
    return nullptr;
}

bool V8ZTaskManager::IsValidPID(int32_t inNumber)
{
    StLocker lock(&fTableLock);
    // Only tests that the entry is filled: a process that ended but has not been dropped yet still
    // counts as valid.
    return inNumber >= 0 && size_t(inNumber) < fTasks.size() && fTasks[size_t(inNumber)] != nullptr;
}

int32_t V8ZTaskManager::GetGreatestPID()
{
    StLocker lock(&fTableLock);
    // The highest index of the table, not a count: it may belong to an empty or dead entry, and is
    // 0 when there has been no process.
    return int32_t(fTasks.size()) - 1;
}

bool V8ZTaskManager::HasActiveTasks() { return CountActiveTasks() > 0; }

void V8ZTaskManager::ForgetDeadTasks()
{
    StLocker lock(&fTableLock);
    // Their names are kept and the numbers in use stay as they are.
    for (size_t i = fTasks.size(); i-- > 1;)
        (void)_DropIfDead(int32_t(i));
}

int32_t V8ZTaskManager::CountActiveTasks()
{
    // Like every lookup, this lets go of the processes that ended, so that
    // their threads are joined and freed even when no new process comes to
    // take their numbers.
    ForgetDeadTasks();
    // The lock was released after the purge, so a process may have ended in between; that is why
    // death is tested again below.
    StLocker lock(&fTableLock);
    int32_t n = 0;
    for (V8ZTaskConcrete* p : fTasks)
        if (p != nullptr && !p->GetTask()->IsDead())
            ++n;
    return n;
}

void V8ZTaskManager::GetTaskName(int32_t inNumber, VString& outName)
{
    outName.Clear();
    if (inNumber < 0)
        return;
    StLocker lock(&fTableLock);
    // A process still in the table answers with its task's current name, even if it is dead.
    // Otherwise the kept name is used, and an unknown number leaves the result empty.
    if (size_t(inNumber) < fTasks.size() && fTasks[size_t(inNumber)] != nullptr)
        fTasks[size_t(inNumber)]->GetTask()->GetName(outName);
    else if (size_t(inNumber) < fDeadNames.size())
        outName = fDeadNames[size_t(inNumber)];
}

std::vector<VRefPtr<V8ZTaskConcrete>> V8ZTaskManager::GetLiveTasks()
{
    std::vector<VRefPtr<V8ZTaskConcrete>> result;
    StLocker lock(&fTableLock);
    for (V8ZTaskConcrete* p : fTasks)
        if (p != nullptr && !p->GetTask()->IsDead())
            result.emplace_back(p);
    return result;
}

V8ZTaskConcrete* V8ZTaskManager::RetainNextLiveTask(int32_t inNumber)
{
    StLocker lock(&fTableLock);
    // Negative numbers start the search at 1. The sum is made in size_t, so INT32_MAX, which the
    // iterator passes at its end, does not overflow and simply finds nothing.
    for (size_t i = size_t(std::max(inNumber, 0)) + 1; i < fTasks.size(); ++i) {
        V8ZTaskConcrete* p = fTasks[i];
        if (p != nullptr && !p->GetTask()->IsDead()) {
            p->Retain();
            return p;
        }
    }
    return nullptr;
}

void V8ZTaskIterator::Next()
{
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    fTask = manager != nullptr ? AdoptRef(manager->RetainNextLiveTask(fNumber)) : VRefPtr<V8ZTaskConcrete>();
    // INT32_MAX marks the end, so further calls keep giving null instead of starting again at 1.
    // The walk resumes from the number, so it goes on even if the current process has left the
    // table.
    fNumber = fTask ? fTask->GetNumber() : INT32_MAX;
}

void V8ZTaskManager::SleepTask(int32_t inNumber, int32_t inMs)
{
    if (inMs <= 0)
        return;
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    // A process can block only itself. For another one, the code below leaves a request.
    if (me != nullptr && me->GetNumber() == inNumber) {
        me->FreezeOrSleep(inMs);
        return;
    }
    if (me == nullptr && inNumber == 0 && VTask::IsCurrentMain()) {
        // Code running on the main task (number 0) delays itself: the
        // processes take their turns meanwhile.
        const int64_t deadline = VTaskMgr::GetMilliseconds() + inMs;
        while (VTaskMgr::GetMilliseconds() < deadline) {
            if (V8ZScheduler* s = V8ZScheduler::Get())
                s->Scan(false, true);
            (void)VTaskMgr::WaitForSystemEvent(1);
        }
        return;
    }
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(GetTask(inNumber));
    if (!p)
        return;
    // The request is set before the event is signalled, so that a task woken by the event finds
    // it.
    p->AskToSleep(inMs);
    p->GetTask()->SetMessageQueueEvent();
}

void V8ZTaskManager::FreezeTask(int32_t inNumber)
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    if (me != nullptr && me->GetNumber() == inNumber) {
        // The negative value stands for a freeze without a time limit; SleepTask passes on only
        // delays above 0, so the two cannot be confused.
        me->FreezeOrSleep(-1);
        return;
    }
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(GetTask(inNumber));
    if (p)
        p->AskToFreeze();
}

void V8ZTaskManager::AwakeTask(int32_t inNumber)
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    // A process that makes this call is running, so there is nothing to wake.
    if (me != nullptr && me->GetNumber() == inNumber)
        return;
    VRefPtr<V8ZTaskConcrete> p = AdoptRef(GetTask(inNumber));
    if (!p)
        return;
    // The freeze request is withdrawn before the two wake-ups, so the process does not find it
    // again when it resumes. The scheduler is told as well, by process number, if there is one.
    p->ClearAskToFreeze();
    p->GetTask()->SetMessageQueueEvent();
    if (V8ZScheduler* s = V8ZScheduler::Get())
        s->WakeUpFiberEventQueue(inNumber);
}

// ---------------------------------------------------------------- workers

V8ZWorker* V8ZTaskManager::CreatePrivateWorker(const VString& inName, VMethodInfo* inMethod)
{
    return new V8ZWorker(inName, inMethod, false);
}

V8ZWorker* V8ZTaskManager::CreateVolatileWorkerForTask(V8ZTaskConcrete* inProcess)
{
    // The creation reference goes to the caller; RegisterWorker takes one of its own if it accepts
    // the worker.
    auto* w = new V8ZWorker(inProcess);
    RegisterWorker(w);
    return w;
}

// The first worker of a name wins. A later one replaces it only if the registered one can be
// recycled; otherwise it is left unregistered without any sign to the caller.
void V8ZTaskManager::RegisterWorker(V8ZWorker* inWorker)
{
    if (inWorker == nullptr || !inWorker->IsPublic())
        return;
    StLocker lock(&fWorkerLock);
    auto it = fWorkers.find(inWorker->GetName());
    if (it == fWorkers.end()) {
        inWorker->Retain();
        fWorkers.emplace(inWorker->GetName(), inWorker);
    } else if (it->second->CanRecycle()) {
        // Retained before the old one is released, so that registering the same worker twice
        // cannot free it in between.
        inWorker->Retain();
        it->second->Release();
        it->second = inWorker;
    }
}

V8ZWorker* V8ZTaskManager::RetainWorker(const VString& inName)
{
    StLocker lock(&fWorkerLock);
    auto it = fWorkers.find(inName);
    if (it == fWorkers.end())
        return nullptr;
    it->second->Retain();
    return it->second;
}

// Lookup and creation share one hold of the lock, so two callers with the same name get the same
// worker. An empty name or a null method can find a worker but not create one.
V8ZWorker* V8ZTaskManager::RetainWorkerOrCreatePersistent(const VString& inName, VMethodInfo* inMethod)
{
    StLocker lock(&fWorkerLock);
    auto it = fWorkers.find(inName);
    if (it != fWorkers.end()) {
        it->second->Retain();
        return it->second;
    }
    if (inName.IsEmpty() || inMethod == nullptr)
        return nullptr;
    auto* w = new V8ZWorker(inName, inMethod, true);
    // The added reference is the registry's; the one from creation is returned to the caller.
    w->Retain();
    fWorkers.emplace(inName, w);
    auto z = fZombies.find(inName);
    // A killed worker of this name is still finishing. It learns its successor here, and
    // TaskWillDie starts the successor's process when the old one ends.
    if (z != fZombies.end())
        z->second->SetSuccessor(w);
    return w;
}

void V8ZTaskManager::KillPublicWorker(V8ZWorker* inWorker)
{
    if (inWorker == nullptr || !inWorker->IsPublic())
        return;
    // A worker that is not persistent only loses its waiting messages and stays registered.
    if (!inWorker->IsPersistent()) {
        inWorker->PurgeMessages();
        return;
    }
    StLocker lock(&fWorkerLock);
    bool alive = inWorker->KillWorkerTask();
    auto it = fWorkers.find(inWorker->GetName());
    if (it != fWorkers.end() && it->second == inWorker) {
        fWorkers.erase(it);
        // If its process is still alive, the worker moves to the zombies until TaskWillDie removes
        // it. The map holds one zombie per name, so with one already there the reference is
        // released instead.
        if (alive && fZombies.find(inWorker->GetName()) == fZombies.end())
            fZombies.emplace(inWorker->GetName(), inWorker);   // the registry's reference moves
        else
            inWorker->Release();
    }
}

bool V8ZTaskManager::HasZombieWorker(const VString& inName)
{
    StLocker lock(&fWorkerLock);
    return fZombies.find(inName) != fZombies.end();
}

void V8ZTaskManager::ForgetAllWorkers()
{
    StLocker lock(&fWorkerLock);
    for (auto& w : fWorkers)
        w.second->Release();
    fWorkers.clear();
}

void V8ZTaskManager::TaskWillDie(V8ZTaskConcrete* inProcess)
{
    V8ZWorker* worker = inProcess->GetWorker();
    if (worker == nullptr)
        return;
    worker->TaskWillDie(inProcess);
    // Holds the worker through the rest of the function, since the registry's reference may be
    // released below.
    VRefPtr<V8ZWorker> next(worker);
    if (worker->IsPublic()) {
        StLocker lock(&fWorkerLock);
        // A persistent worker that was not killed stays registered for later calls. The pointer
        // comparison protects a successor of the same name: if W was killed and W2 created
        // meanwhile, W2 stays in fWorkers, W leaves fZombies and next becomes W2.
        if (!worker->IsPersistent() || worker->IsKilled()) {
            auto it = fWorkers.find(worker->GetName());
            if (it != fWorkers.end() && it->second == worker) {
                fWorkers.erase(it);
                worker->Release();
            }
        }
        auto z = fZombies.find(worker->GetName());
        if (z != fZombies.end() && z->second == worker) {
            fZombies.erase(z);
            worker->Release();
        }
        if (V8ZWorker* successor = worker->RetainSuccessor())
            next = AdoptRef(successor);
    }
    // Runs after the worker lock is released, on the successor if there is one and otherwise on
    // the same worker, so that a new process can take over.
    next->CreateTaskIfNecessary();
}

// ---------------------------------------------------------------- toolbox components

VTask* V8ZTaskManager::ITC_CreateTask(VSize inStackSize, const VString& inName, OsType, VObject* inObject,
                                      void (*inProc)(VObject*))
{
    auto params = AdoptRef(new ITCParams);
    params->fProc = inProc;
    params->fObject = inObject;
    // The task is created but not started; running it is left to the caller. The kind argument is
    // not used, as the task gets the kind of a process.
    auto options = AdoptRef(new VTaskStartupOptions(kTaskOpt_Preemptive | kTaskOpt_DontRun, nullptr));
    V8ZTaskConcrete* p = CreateTask(&ITC_TaskStartupProc, inStackSize, inName, -9, options.Get(), nullptr, params.Get(),
                                    nullptr, nullptr);
    if (p == nullptr)
        return nullptr;
    VTask* task = p->GetTask();
    // The task gets its own reference before the process reference is given up. The table goes on
    // holding the process.
    task->Retain();
    p->Release();
    return task;
}

bool V8ZTaskManager::ITC_MakeLanguageContext()
{
    V8ZTaskConcrete* me = GetCurrent8ZTask();
    return me != nullptr && me->MakeLanguageContext();
}

}   // namespace ovak
