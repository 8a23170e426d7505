// Process numbers of toolbox tasks as the language counts them: 0 for the
// main task, the process number for a language process, -1 otherwise (the
// task of a process number is the interpreter's: interpreter/processes/detail/VProcessTasks.h).
// Thread rule: any task may call; the task manager locks its own table.
#pragma once

#include <cstdint>

namespace ovak {
class VTask;
}

// The language process running on the calling thread.
int32_t processid();
// The same for a given task; -1 for a null task.
int32_t getprocessid(const ovak::VTask* inTask);
