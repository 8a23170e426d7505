// The task of a process number, through the interpreter's process table.
#include "interpreter/processes/VProcessTasks.h"

#include "interpreter/processes/V8ZTask.h"

ovak::VTask* getprocessVTask(int32_t inNumber)
{
    ovak::V8ZTaskConcrete* process = ovak::Get8ZTask(inNumber);
    return process != nullptr ? process->GetTask() : nullptr;
}
