// Language processes as the application start-up needs them: cooperative
// toolbox tasks sharing the run token, a table of live processes, one turn
// of the scheduler for the main loop, application commands posted to a
// process and read back as its events, and the process-wide flags that the
// main loop and the first process share. The full scheduler replaces the
// bodies behind these names.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/ipc/VTask.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

// Process-wide flags (main loop, first process, quit code). They are read
// and written by tasks holding the run token; atomics keep them sound for
// the preemptive readers too.
extern std::atomic<bool> quitglobal;
extern std::atomic<bool> quit;
extern std::atomic<bool> peutquit;
extern std::atomic<bool> okkillpremieretache;
extern std::atomic<bool> instartup;

// An application command: code, a 16-bit and a 32-bit parameter.
struct V8ZCommand {
    OsType fCode = 0;
    int16_t fParam1 = 0;
    int32_t fParam2 = 0;
    VString fText;
    int32_t fWindow = 0;
};

class V8ZTaskConcrete;
using V8ZTaskProc = void (*)(V8ZTaskConcrete* inTask, IRefCountable* inParams);

// One language process. Thread rule: its body runs on its own cooperative
// task; Post and the accessors may be called from any task (a mutex guards
// the command queue).
class V8ZTaskConcrete : public VObject, public IRefCountable {
public:
    V8ZTaskConcrete(int32_t inNumber, int32_t inType, const VString& inName);
    ~V8ZTaskConcrete() override;

    int32_t GetNumber() const { return fNumber; }
    int32_t GetType() const { return fType; }
    const VString& GetName() const { return fName; }
    VTask* GetTask() const { return fTask.Get(); }
    bool IsAlive() const;

    void PostCommand(const V8ZCommand& inCommand);
    // Waits at most inTimeoutMs for a command (yielding meanwhile); true
    // with the command when one came. Called by the process itself.
    bool WaitNextCommand(int32_t inTimeoutMs, V8ZCommand& outCommand);

private:
    friend bool New8ZTask(V8ZTaskProc, VSize, const VString&, int32_t, void*, IRefCountable*, int32_t*);
    int32_t fNumber;
    int32_t fType;
    VString fName;
    VRefPtr<VTask> fTask;
    std::mutex fMutex;
    std::deque<V8ZCommand> fCommands;
};

// Creates and starts a process running inBody(process, inParams) (inParams
// retained for the run); 0 stack size means the default. False (error
// pushed) when the task cannot start.
[[nodiscard]] bool New8ZTask(V8ZTaskProc inBody, VSize inStackSize, const VString& inName, int32_t inType,
                             void* inOptions, IRefCountable* inParams, int32_t* outNumber = nullptr);

// One turn of the scheduler on the main task: waits at most one tick for a
// system event while the processes run, then lets the due ones run.
void scanprocess(bool inPullEvents, bool inSchedule);
// True while at least one language process is alive.
bool HasActive8ZTasks();
// The calling task's process, or null (not retained).
V8ZTaskConcrete* GetCurrent8ZTask();
// Kills the processes that are still alive and waits at most inTimeoutMs
// for them; true when none is left.
bool KillAll8ZTasks(int32_t inTimeoutMs);

// Posts an application command to a process; -1 is the front process (the
// oldest live one while there are no windows). False when there is none.
bool Post8ZCommand(int32_t inProcess, OsType inCode, int16_t inParam1, int32_t inParam2);
// The next command of the calling process, waiting at most inTimeoutMs.
bool RetainNext8ZEvent(int32_t inTimeoutMs, V8ZCommand& outCommand);

// Shows the errors pending on the calling task's error stack and clears
// them. Who shows them (a dialog, the headless log) is installed by the
// application.
using VErrorDialogPresenter = std::function<void(const VString& inText, bool inIsError)>;
void SetErrorDialogPresenter(VErrorDialogPresenter inPresenter);
void DisplayErrorDialog(void* inLanguageContext);

}  // namespace ovak
