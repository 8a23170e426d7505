// The utility process: a language process of its own that handles the
// application's events meant for no particular process (a drop on the
// application outside any form is posted to it and runs there). It is
// started on demand while a database is open and the application is not
// quitting, and ends itself after 600 seconds without activity when it
// shows no window.
// Thread rule: Launch and Kill from any cooperative process or the main
// task; the number may be read from any task.
#pragma once

#include <atomic>
#include <cstdint>

class VDBLanguageRoot;

namespace ovak {

class V8ZTaskConcrete;
class IRefCountable;

// The utility process's number, -1 while none runs.
extern std::atomic<int32_t> gUtilityTaskPID;

// The process type and the start flags of the utility process.
constexpr int32_t kUtilityTaskType = -7;
constexpr uint32_t kUtilityTaskStartFlags = 15;
// Ticks without activity after which the utility process ends.
constexpr uint32_t kUtilityTaskIdleEndTicks = 36000;

// The language root the utility process runs the host database's code
// over (the application installs the host's; null: no code runs there).
using VUtilityTaskRootGetter = VDBLanguageRoot* (*)();
void SetUtilityTaskLanguageRootGetter(VUtilityTaskRootGetter inGetter);

// What the utility process does with the commands posted to it (the
// application installs it: the host database's system events method for
// moves between background and front, the application for the others);
// none installed: they are dropped.
struct V8ZCommand;
using VUtilityTaskCommandHandler = void (*)(const V8ZCommand& inCommand);
void SetUtilityTaskCommandHandler(VUtilityTaskCommandHandler inHandler);

// Starts the utility process when none runs, a host database is open and
// the application is not quitting; its number, or -1 when none runs.
int32_t LaunchUtilityTask();
// Ends the utility process when one runs.
void KillUtilityTask();
// The body of the utility process.
void UtilityTaskProc(V8ZTaskConcrete* inProcess, IRefCountable* inParams);

}   // namespace ovak
