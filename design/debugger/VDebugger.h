// The debugger of a database and the debug context of each cooperative
// process: how a process comes to stop (traces) before a statement, how it
// waits in the debugger window's loop while the other processes run, and
// how the stepping commands make it stop again. The window of a stop is a
// VDebugWindowDelegate (VDebugWindowDelegate.h); when nobody can click in
// it, the scripted front end here answers each stop, which it logs.
// Thread rule: a debug context belongs to its process's task. The scripted
// window's commands and log are guarded by its own mutex, so that a test's
// main task can feed a process that waits in its loop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "design/debugger/ABreakManager.h"
#include "design/debugger/detail/AStack.h"
#include "interpreter/context/VInterpreterDebug.h"
#include "platform/core/VString.h"

class VDBLanguageContext_interpreted;
class VDBLanguageRoot;
class VDebugContext;
class VDebugWindowDelegate;

enum eTraceReason : int32_t {
    eTraceReason_NewProcess = 0,
    eTraceReason_TraceCommand = 1,
    eTraceReason_Request = 2,
    eTraceReason_Break = 3,
    eTraceReason_Catch = 4,
};

// One frame of the call chain of a stopped process, as the debugger shows
// it: the method, its current statement and the frame's identifier.
struct VDebugFrame {
    ovak::VString fMethodName;
    int32_t fLine = 0;
    uint32_t fFrameID = 0;
    cctLink* fLink = nullptr;
};

// The debugger's front end that tests and headless runs script: each stop
// takes the next command (waiting, while it yields its turn, until one is
// given) and is logged with its reason, method, line and call chain.
class VScriptedDebugFront {
public:
    // RunIgnoringTrace: run on with Shift held, which ignores the trace
    // command until the next stop of another kind or top-level run.
    // Look: runs fLook in the stopped process (its values may be read and
    // changed there, as the window's lists do); the stop goes on.
    enum class Command { StepInto, StepOver, StepOut, StepIntoProcess, Run, RunIgnoringTrace, Abort, MoveTo, Look };
    struct Step {
        Command fCommand;
        int32_t fLine = 0;   // MoveTo: the statement to run next
        std::function<void(VDebugContext* inContext, cctLink* inLink)> fLook{};
    };
    struct Stop {
        std::string fProcess;
        std::string fReason;
        std::string fMethod;
        int32_t fLine = 0;
        std::vector<std::string> fChain;   // "method:line", oldest first
        // The expression list as the stop shows it: "label=value", first row first.
        std::vector<std::string> fWatches;
    };
    static VScriptedDebugFront& Get();
    void Push(Step inStep);
    void Push(Command inCommand) { Push(Step{inCommand, 0, {}}); }
    // The stops so far (copied under the lock).
    std::vector<Stop> GetStops() const;
    size_t CountStops() const;
    // Forgets the commands and stops.
    void Reset();
    // The debug context of the process that waits in a stop now, or null;
    // its call chain may be read until a command is given.
    VDebugContext* GetStoppedContext() const;
    void SetStoppedContext(VDebugContext* inContext);
    // The longest a stop waits for a command before it runs on.
    void SetWaitLimit(int64_t inMs) { fWaitLimitMs = inMs; }

    // Used by the scripted window.
    void Log(Stop inStop);
    bool Take(Step& outStep);
    int64_t GetWaitLimit() const { return fWaitLimitMs; }

private:
    mutable std::mutex fMutex;
    std::deque<Step> fSteps;
    std::vector<Stop> fStops;
    VDebugContext* fStopped = nullptr;
    int64_t fWaitLimitMs = 20000;
};

class VDebugger : public IInterpDebugger {
public:
    explicit VDebugger(ovak::V8ZDatabase* inDatabase);
    ~VDebugger() override;
    // Makes the debugger of a root's database and installs it on the root
    // (which owns it); the debugger, also when the root had one.
    static VDebugger* InstallOn(VDBLanguageRoot* inRoot, ovak::V8ZDatabase* inDatabase);
    // The debugger of a root, or null.
    static VDebugger* Of(VDBLanguageRoot* inRoot);
    // The debugger of a database (the first made for it), or null.
    static VDebugger* ForDatabase(const ovak::V8ZDatabase* inDatabase);

    ABreakManager* GetBreakManager() { return &fBreakManager; }
    ovak::V8ZDatabase* GetDatabase() const { return fDatabase; }
    // Reads both lists of the database.
    void LoadSettings();
    // A remote client keeps its break list on the server, as the user's
    // "brkp" resource: from now on every change of it reads the list again
    // (in the calling process, which runs the resource messages).
    void SubscribeToBreaksModification();
    static void ResourceListenerProc(uint32_t inType, int32_t inNumber, int16_t inAction);
    // The expressions watched in the window, of a binary database: a copy of
    // the user's "dbws" resource, read at the first use (null when none);
    // the debugger owns it. Setting replaces it and, with inStore, writes a
    // copy as the resource.
    char** GetWatches();
    void SetWatches(char** inWatches, bool inStore);
    IInterpDebugContext* CreateDebugContext(VDBLanguageContext_interpreted* inContext) override;
    // Sets the check word of every debug context (tracing or catches).
    void ArmContexts();
    void ForgetContext(VDebugContext* inContext);

private:
    // The number the "dbws" resource takes, negated: the current user's of
    // the host database when above 0, else 1.
    int32_t WatchesUserNumber() const;

    ovak::V8ZDatabase* fDatabase;
    ABreakManager fBreakManager;
    std::vector<VDebugContext*> fContexts;
    char** fWatches = nullptr;   // owned
    bool fWatchesRead = false;
    bool fSubscribed = false;
};

class VDebugContext : public IInterpDebugContext {
public:
    VDebugContext(VDebugger* inDebugger, VDBLanguageContext_interpreted* inContext);
    ~VDebugContext() override;

    void EnterCode(cctLink& ioLink) override;
    void LeaveCode(cctLink& ioLink) override;
    void CheckStatement(cctLink& ioLink, int16_t& ioStamp) override;
    void Trace(int32_t inReason) override { Trace(eTraceReason(inReason), nullptr); }
    void NoTrace() override { SetTracing(false); }
    bool CanTrace() const override;

    void Trace(eTraceReason inReason, ATraceDesc* inCause);
    void ClearTraceReason() { fTraceReason.Clear(); }
    void GetTraceReason(ovak::VString& outReason) const { outReason = fTraceReason; }
    bool IsTracing() const { return fTracing; }
    void SetTracing(bool inTracing);
    void SetIgnoreTraceCommand(bool inIgnore) { fIgnoreTraceCommand = inIgnore; }
    bool IsInTraceWindow() const { return fInTraceWindow; }
    void ShowDebugWindow(cctLink* inLink);
    void HideDebugWindow();
    void HideDebugWindowIfIdle();
    void DisposeSavedTraceWindow();

    // The stepping commands of the window.
    void DoStepOver();
    void DoStepOut();
    void DoAbort();

    // The call chain of the process, oldest frame first.
    std::vector<VDebugFrame> GetCallChain() const;
    AStack GetStack() const;
    VDebugger* GetDebugger() const { return fDebugger; }
    VDBLanguageContext_interpreted* GetLanguageContext() const { return fContext; }
    VDebugWindowDelegate*& ShownWindow() { return fShownWindow; }
    VDebugWindowDelegate*& SavedWindow() { return fSavedWindow; }
    void UpdateCheckWord();
    // Counts a run among those whose every statement is checked (its lines
    // carry a stamp or a step mark, or a step is under way), until it ends.
    static void ArmRun(cctLink* ioLink);
    // The debugger goes before the context (its root closes first).
    void DetachDebugger();
    // The code a frame runs, retained: the frame's descriptor, else the
    // project method or the database method of its name (the start-up
    // method and the database methods run by name); null when unknown.
    ovak::VCodeDescriptor* RetainCodeOf(ovak::VCodeDescriptor* inDescriptor, const ovak::VString& inName) const;

private:
    bool CheckBreakAndCatches(cctLink& ioLink, int16_t inStamp);
    void ShowDebugWindowIfNecessary(cctLink& ioLink);
    // Whether the database of the newest frame's code (the debugger's
    // without one) allows debugging it; with inLink, only when that frame
    // is the link's.
    bool IsDebuggingAllowed(const cctLink* inLink) const;
    int32_t CodeIDOf(cctLink& ioLink) const;

    VDebugger* fDebugger;
    VDBLanguageContext_interpreted* fContext;
    VDebugWindowDelegate* fShownWindow = nullptr;
    VDebugWindowDelegate* fSavedWindow = nullptr;
    ovak::VString fTraceReason;
    bool fTracing = false;
    bool fIgnoreTraceCommand = false;
    bool fInTraceWindow = false;
    int32_t fArmedRuns = 0;
};

// The stop itself: the window's loop for the link, run by its process.
void tracewindow(cctLink* inLink);
