// The start-up's view of the processes over the task manager and the
// cooperative scheduler.
#include "interpreter/processes/V8ZProcesses.h"

#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/processes/V8ZWorker.h"

namespace ovak {

std::atomic<bool> quitglobal{false};
std::atomic<bool> quit{false};
std::atomic<bool> escape{false};
std::atomic<bool> peutquit{false};
std::atomic<bool> okkillpremieretache{false};
std::atomic<bool> instartup{false};

namespace {

void EnsureProcessServices()
{
    static std::mutex sMutex;
    std::lock_guard<std::mutex> lock(sMutex);
    if (V8ZTaskManager::Get() == nullptr)
        (void)new V8ZTaskManager;   // lives to the end of the program
    if (V8ZScheduler::Get() == nullptr && VTask::IsCurrentMain())
        initprocesses();
}

}   // namespace

bool New8ZTask(V8ZTaskProc inBody, VSize inStackSize, const VString& inName, int32_t inType, void*,
               IRefCountable* inParams, int32_t* outNumber)
{
    if (inBody == nullptr)
        return vThrowError(VE_INVALID_PARAMETER) == VE_OK;
    EnsureProcessServices();
    int32_t n = New8ZTask(inBody, inStackSize, inName, inType, uint32_t(0), inParams, nullptr);
    if (n < 0)
        return false;
    if (outNumber != nullptr)
        *outNumber = n;
    return true;
}

void scanprocess(bool inPullEvents, bool inMainLoop)
{
    V8ZScheduler* s = V8ZScheduler::Get();
    if (s == nullptr || !VTask::IsCurrentMain()) {
        if (inPullEvents)
            (void)VTaskMgr::WaitForSystemEvent(17);
        VTaskMgr::YieldNow();
        return;
    }
    s->Scan(inPullEvents, inMainLoop);
}

bool KillAll8ZTasks(int32_t inTimeoutMs)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    if (m == nullptr)
        return true;
    auto live = m->GetLiveTasks();
    for (auto& p : live)
        p->GetTask()->Kill();
    int64_t deadline = VTaskMgr::GetMilliseconds() + std::max<int32_t>(inTimeoutMs, 0);
    bool allDead = true;
    for (auto& p : live) {
        // Killed processes leave their gates by themselves; the main task
        // lets them take the run token while it waits.
        while (!p->GetTask()->IsDead() && VTaskMgr::GetMilliseconds() < deadline) {
            if (VTask::IsCurrentMain() && V8ZScheduler::Get() != nullptr)
                V8ZScheduler::Get()->Scan(false, true);
            (void)p->GetTask()->WaitForDeath(10);
        }
        if (!p->GetTask()->IsDead())
            allDead = false;
    }
    if (V8ZScheduler* s = V8ZScheduler::Get(); s != nullptr && VTask::IsCurrentMain())
        s->Scan(false, true);   // drops the records of the dead
    // The table lets go of them too: at quit nothing looks a process up
    // again, and a process the table still held would keep its thread
    // unjoined to the end.
    m->ForgetDeadTasks();
    return allDead;
}

bool Post8ZCommand(int32_t inProcess, OsType inCode, int16_t inParam1, int32_t inParam2)
{
    V8ZTaskManager* m = V8ZTaskManager::Get();
    if (m == nullptr)
        return false;
    VRefPtr<V8ZTaskConcrete> target;
    for (auto& p : m->GetLiveTasks()) {
        if (inProcess == -1 || p->GetNumber() == inProcess) {
            target = p;
            break;
        }
    }
    if (!target)
        return false;
    V8ZCommand command;
    command.fCode = inCode;
    command.fParam1 = inParam1;
    command.fParam2 = inParam2;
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

}   // namespace ovak
