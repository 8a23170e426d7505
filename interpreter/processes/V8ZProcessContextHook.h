// The hook through which the plug-in interface hears of processes: a
// process got its language context, or a process that has one closes.
// Kept apart from V8ZTask.h so that its many includers do not see it.
// Thread rule: installed once at start-up; run on the task that makes or
// closes the context.
#pragma once

#include <cstdint>

namespace ovak {

// Installing replaces the previous hook; null runs nothing. inStarting is
// true for a new context, false for a closing one; inProcess is the process
// number.
using V8ZProcessContextHook = void (*)(bool inStarting, int32_t inProcess);
void SetProcessContextHook(V8ZProcessContextHook inHook);

}   // namespace ovak
