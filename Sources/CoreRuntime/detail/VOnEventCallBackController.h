// The event-catching method: a project method that runs, in a process of
// its own, for every key and mouse event before the normal handling, and
// may keep the event from going further. The controller owns that process:
// it gives it the event priority of the scheduler, so that the dispatcher
// posts every key and mouse event to it; the process fills the event
// variables (MouseDown, MouseX, MouseY, MouseProc, KeyCode, Modifiers),
// runs the method and passes the event on to the process owning its window
// unless the method filtered it.
// Thread rule: Start, KillTask and IsActive run in the calling process;
// the loop runs in the controller's process.
#pragma once

#include <cstdint>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageRoot;

namespace ovak {

class V8ZEvent;
class V8ZTaskConcrete;
class VTask;

class VOnEventCallBackController : public VObject, public IRefCountable {
public:
    VOnEventCallBackController() = default;
    ~VOnEventCallBackController() override = default;

    // Installs the method and makes sure the process runs: a live process
    // is only renamed; one that is dying is waited for (20 s at most)
    // before a new one starts. inRoot is the language root whose code the
    // process runs. False when no process could start.
    bool Start(VDBLanguageRoot* inRoot, const VString& inProcessName, const VString& inMethodName);
    // The process exists and runs.
    bool IsActive() const;
    // Ends the process, when there is one.
    void KillTask();
    // The toolbox task of the process (retained), or null.
    VTask* RetainVTask() const;
    int32_t GetProcessNumber() const { return fProcess; }
    VString GetMethodName() const;

    // The process options: a name beginning with "$" starts a local process.
    static uint32_t StartOptionsFor(const VString& inProcessName);

private:
    static void _RunProc(V8ZTaskConcrete* inProcess, IRefCountable* inParams);
    void _Run(V8ZTaskConcrete* inProcess);
    void _HandleEvent(V8ZTaskConcrete* inProcess, V8ZEvent* inEvent);
    void _CallOnEventProc(V8ZTaskConcrete* inProcess, V8ZEvent* inEvent);

    mutable VCriticalSection fLock;
    VString fMethodName;
    bool fHasMethod = false;
    int32_t fProcess = 0;   // 0: none
    uint32_t fProcessID = 0;
};

// The controller of the application (made on first use, kept for the life
// of the program).
VOnEventCallBackController* GetOnEventCallBackController();

// Posts an event to the process that owns its window, whatever process has
// the event priority; an event without a window goes to the front process.
void ProcessPostEventToOwner(V8ZEvent* inEvent);

}   // namespace ovak
