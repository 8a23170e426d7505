// The process commands that inspect and steer processes: the current
// process's name and number, a process's state and properties, the highest
// number in use, pausing, resuming and delaying a process, finding one by
// name, and the counts of user processes and users. The processes, their
// numbers and the task manager are the interpreter's process layer.
#include <cmath>

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "interpreter/V8ZTask.h"
#include "interpreter/V8ZTaskManager.h"
#include "interpreter/VCalcBlock.h"
#include "language/definition/VCommandRegistration.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VCommandParams.h"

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
    VRefPtr<V8ZTaskConcrete> task;
    task.Adopt(Get8ZTask(inNumber));
    if (task != nullptr && task->IsAlive())
        return TaskUserStateTo8ZProcessState(0);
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

void do_findtask(runtime8zLink* inLink)
{
    VString name;
    (void)GetStringParam(inLink, 1, name);
    returnLong(inLink, Find8ZTaskByName(name));
}

void do_countuserprocess(runtime8zLink* inLink) { returnLong(inLink, CountUserProcesses()); }

void do_countusers(runtime8zLink* inLink) { returnLong(inLink, 1); }

void do_IsProcessStopped(runtime8zLink* inLink)
{
    V8ZTaskConcrete* task = GetCurrent8ZTask();
    const bool stopping =
        task != nullptr && (task->IsAbortRequested() || (task->GetTask() != nullptr && task->GetTask()->IsDying()));
    returnBool(inLink, stopping);
}

}  // namespace

void InstallCommands_processes()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {1392, &do_CurrentProcessName}, {322, &do_processid},      {330, &do_processstate},
        {336, &do_getprocessinfo},      {335, &do_nbprocess},      {319, &do_freeze},
        {320, &do_awake},               {323, &do_puttosleep},     {372, &do_findtask},
        {343, &do_countuserprocess},    {342, &do_countusers},     {672, &do_IsProcessStopped},
    };
    AddCommandHandlers(kHandlers);
}

}  // namespace coreruntime

}  // namespace ovak
