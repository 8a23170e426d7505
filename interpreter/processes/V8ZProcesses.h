// Language processes as the application start-up uses them: creating a
// process, one pass of the scheduler for the main loop, application
// commands posted to a process and read back by it, the quit flags that
// the main loop and the first process share, and the error display. The
// process object, the task manager and the scheduler are in V8ZTask.h,
// V8ZTaskManager.h and V8ZScheduler.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/VErrorDisplay.h"

namespace ovak {

// Process-wide flags (main loop, first process, quit code).
extern std::atomic<bool> quitglobal;
extern std::atomic<bool> quit;
extern std::atomic<bool> peutquit;
extern std::atomic<bool> okkillpremieretache;
extern std::atomic<bool> instartup;
// The last dialog or editor was cancelled (a quit cancels too).
extern std::atomic<bool> escape;

// Creates and starts a cooperative process running inBody(process,
// inParams); 0 stack size means the default. Builds the task manager and
// the scheduler on first use. False (error pushed) when it cannot start.
[[nodiscard]] bool New8ZTask(V8ZTaskProc inBody, VSize inStackSize, const VString& inName, int32_t inType,
                             void* inOptions, IRefCountable* inParams, int32_t* outNumber = nullptr);

// One pass of the scheduler on the main task.
void scanprocess(bool inPullEvents, bool inMainLoop);
// Kills the processes that are still alive and waits at most inTimeoutMs
// for them; true when none is left.
bool KillAll8ZTasks(int32_t inTimeoutMs);

// Posts an application command to a process; -1 is the front process (the
// oldest live one while there are no windows). False when there is none.
bool Post8ZCommand(int32_t inProcess, OsType inCode, int16_t inParam1, int32_t inParam2);
// The next command of the calling process, waiting at most inTimeoutMs.
bool RetainNext8ZEvent(int32_t inTimeoutMs, V8ZCommand& outCommand);

}   // namespace ovak
