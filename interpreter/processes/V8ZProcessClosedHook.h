// The hooks through which layers above forget what they keep per process
// number once a process has ended. Kept apart from V8ZTask.h so that its
// many includers do not see it.
// Thread rule: hooks may be added from any task; they run on the task of
// the process that ended.
#pragma once

#include <cstdint>

namespace ovak {

// Run for every process, cooperative or preemptive, on its own task once
// its body has returned, before its number can be given to a new process.
// Hooks run in the order they were added; adding one twice keeps one.
using V8ZProcessClosedHook = void (*)(int32_t inProcessNumber);
void AddProcessClosedHook(V8ZProcessClosedHook inHook);
void RunProcessClosedHooks(int32_t inProcessNumber);

}   // namespace ovak
