// The task of a process number, through the interpreter's process table.
#include "interpreter/processes/detail/VProcessTasks.h"

#include "interpreter/processes/V8ZTask.h"

ovak::VTask* getprocessVTask(int32_t inNumber)
{
    // The process table keeps the process, and the process its task, while
    // the process is listed: the lookup's own reference is given back.
    ovak::VRefPtr<ovak::V8ZTaskConcrete> process = ovak::AdoptRef(ovak::Get8ZTask(inNumber));
    return process ? process->GetTask() : nullptr;
}
