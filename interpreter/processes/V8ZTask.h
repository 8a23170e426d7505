// Language processes: the process object (`V8ZTask`, `V8ZTaskConcrete`),
// its start-up options, the requests other processes make of it (abort,
// freeze, sleep), the process-wide lookups and the process list. Processes
// are created by the task manager (V8ZTaskManager.h) and, when
// cooperative, take turns through the scheduler (V8ZScheduler.h). Running
// language code belongs to the language contexts, reached through the
// bridge declared here (`IV8ZLanguageBridge`).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "language/definition/V8ZProcessStatus.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VUUID.h"
#include "platform/core/VCriticalSection.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VRefPtr.h"

class VDBLanguageContext;
class VDBLanguageRoot;
class VDragContext;

namespace ovak {

class V8ZDatabase;
class V8ZWorker;
class VMethodInfo;
class V8ZTaskConcrete;
class VTaskStartupOptions;

// The language error of a process ended by an abort request.
constexpr int16_t k8ZErrorAbortedProcess = -1000;
constexpr OsType kComponent8ZRT = FourCC("8ZRT");
// The toolbox error of a language error number (sign-extended in the low word).
[[nodiscard]] constexpr VError Make8ZLanguageError(int32_t inNumber)
{
    return MakeError(kComponent8ZRT, uint32_t(inNumber));
}

using V8ZTaskProc = void (*)(V8ZTaskConcrete* inTask, IRefCountable* inParams);

// Why a process stops in the debugger: asked by another process or by the
// runtime error dialog's Trace.
inline constexpr int32_t kTraceReason_Request = 2;

// What the processes need of the language contexts. The interpreter
// installs its implementation; the defaults are those of a process without
// language context. Thread rule: called by the process's own task.
class IV8ZLanguageBridge : public IV8ZProcessStatus {
public:
    virtual ~IV8ZLanguageBridge() = default;
    // Creates the language contexts of the calling process; null on failure.
    virtual VDBLanguageContext* CreateContexts(V8ZTaskConcrete* inTask, VTaskStartupOptions* inOptions);
    // Resets and releases the contexts at the end of the process.
    virtual void ReleaseContexts(V8ZTaskConcrete* inTask, VDBLanguageContext* inContext);
    // ReleaseContexts in two steps: the first ends what the contexts hold
    // in the database (records, transactions), as the release would, and
    // returns what is left to free (null when nothing is); the second frees
    // it, later, without the run token, as a preemptive process frees its
    // own contexts.
    virtual VDBLanguageContext* RetireContexts(V8ZTaskConcrete* inTask, VDBLanguageContext* inContext);
    virtual void FreeRetiredContexts(VDBLanguageContext* inRetired);
    // The process's start (once its contexts are made) and its end, for the
    // debug log of its contexts (the default logs nothing).
    virtual void LogProcess(V8ZTaskConcrete* /*inTask*/, bool /*inStarting*/) {}
    // Aborts the context's running code; with inWithError the aborted-process
    // error (-1000) goes on the task's error stack.
    virtual void Abort(VDBLanguageContext* inContext, bool inWithError);
    // IsAborting and CheckErrorStack: those of the process status (the
    // language's view of the process).
    // Runs a project method (parameters opaque to the processes); the
    // language error code, 0 for none.
    virtual int16_t ExecuteProjectMethod(VDBLanguageContext* inContext, VMethodInfo* inMethod,
                                         IRefCountable* inParameters);
    // The current method and line of the context.
    virtual void GetCurrentMethodName(VDBLanguageContext* inContext, VString& outName, int32_t& outLine);
    virtual bool CanTrace(VDBLanguageContext*) { return false; }
    // Asks the context's process to stop in the debugger before its next
    // statement, for that reason (kTraceReason_...).
    virtual void Trace(VDBLanguageContext*, int32_t /*inReason*/) {}
    virtual bool CanEdit(VDBLanguageContext*) { return false; }
    // Error-silencing count of the context's process (the default: the
    // silent sections of the calling process, V8ZTask::GetSilentSectionCount).
    virtual int32_t GetErrorDisablingCount(VDBLanguageContext* inContext);
};
IV8ZLanguageBridge* GetLanguageBridge();
// Installs a bridge (null: the defaults); returns the previous one.
// The bridge is installed as the process status too.
IV8ZLanguageBridge* SetLanguageBridge(IV8ZLanguageBridge* inBridge);

// Start-up flags of a process.
enum : uint32_t {
    kTaskOpt_OwnServerConnection = 0x01,
    kTaskOpt_OwnWindow = 0x02,
    kTaskOpt_CreateLanguageContexts = 0x08,
    kTaskOpt_Trace = 0x10,
    kTaskOpt_NoResourceFile = 0x20,
    kTaskOpt_WaitForStart = 0x40,
    kTaskOpt_Preemptive = 0x80,
    kTaskOpt_DontRun = 0x200,
};

class VTaskStartupOptions : public VObject, public IRefCountable {
public:
    VTaskStartupOptions(uint32_t inFlags, V8ZDatabase* inDatabase, const VUUID& inContextID = VUUID());
    ~VTaskStartupOptions() override;
    uint32_t GetFlags() const { return fFlags; }
    void SetFlags(uint32_t inFlags) { fFlags = inFlags; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    const VUUID& GetContextID() const { return fContextID; }
    const VUUID& GetSecondID() const { return fSecondID; }
    void SetSecondID(const VUUID& inID) { fSecondID = inID; }
    // The queue of the creating task, signalled when the process started or failed.
    VTaskID GetCreatorTask() const { return fCreator; }
    // The language root whose code the process runs (not owned; null: the
    // database's). A process gets language contexts from a database or a root.
    VDBLanguageRoot* GetLanguageRoot() const { return fRoot; }
    void SetLanguageRoot(VDBLanguageRoot* inRoot) { fRoot = inRoot; }
    bool HasLanguageSource() const { return fDatabase != nullptr || fRoot != nullptr; }

private:
    uint32_t fFlags;
    V8ZDatabase* fDatabase;
    VDBLanguageRoot* fRoot = nullptr;
    VUUID fContextID;
    VUUID fSecondID;
    VTaskID fCreator;
};

// The start-up parameters of a process that runs one project method.
class VTaskStartupParameters_8zmethod : public VObject, public IRefCountable {
public:
    VTaskStartupParameters_8zmethod(V8ZDatabase* inDatabase, VMethodInfo* inMethod, const VUUID& inID = VUUID());
    ~VTaskStartupParameters_8zmethod() override;
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VMethodInfo* RetainMethodInfo() const;
    VMethodInfo* GetMethodInfo() const { return fMethod; }

private:
    V8ZDatabase* fDatabase;
    VMethodInfo* fMethod;
    VUUID fID;
};

// An application command: code, a 16-bit and a 32-bit parameter.
struct V8ZCommand {
    OsType fCode = 0;
    int16_t fParam1 = 0;
    int32_t fParam2 = 0;
    VString fText;
    int32_t fWindow = 0;
    // The count of the target process's queued events when the command was
    // posted: the clicks and keys that came before it are told from those
    // that came after it.
    uint64_t fEventMark = 0;
};

enum ETaskStartState : int32_t { kStart_Starting = 0, kStart_Failed = 1, kStart_Running = 2, kStart_Ending = 3 };

// One language process. Thread rule: any task may retain it and read its
// number, unique ID and type, and post requests (atomic flags); the login
// token is guarded by the process lock; the language context and the rest
// belong to the process's own task.
class V8ZTask : public VObject, public IRefCountable {
public:
    V8ZTask(int32_t inNumber, VTask* inTask, V8ZTaskProc inProc, int32_t inType, IRefCountable* inToken,
            VTaskStartupOptions* inOptions, IRefCountable* inParams, V8ZWorker* inWorker);
    ~V8ZTask() override;

    int32_t GetNumber() const { return fNumber; }
    uint32_t GetUniqueID() const { return fUniqueID; }
    int32_t GetType() const { return fType.load(); }
    void SetType(int32_t inType) { fType.store(inType); }
    int32_t GetStartState() const { return fStartState.load(); }
    void SetStartState(int32_t inState) { fStartState.store(inState); }
    VTask* GetTask() const { return fTask; }
    VTaskStartupOptions* GetOptions() const { return fOptions; }
    IRefCountable* GetParameters() const { return fParams; }
    V8ZTaskProc GetProc() const { return fProc; }
    VDBLanguageContext* GetLanguageContext() const { return fContext; }
    void SetLanguageContext(VDBLanguageContext* inContext) { fContext = inContext; }
    V8ZWorker* GetWorker() const { return fWorker; }
    void SetWorker(V8ZWorker* inWorker);
    bool IsAlive() const { return fTask != nullptr && !fTask->IsDead(); }
    bool IsHidden() const { return fHidden.load(); }
    // Long operations of the process show no standard progress window.
    bool IsProgressHidden() const { return fProgressHidden.load(); }
    void SetProgressHidden(bool inHidden) { fProgressHidden.store(inHidden); }
    void SetHidden(bool inHidden) { fHidden.store(inHidden); }
    bool IsStoredProcedure() const { return false; }
    int32_t GetClientID() const { return 0; }

    IRefCountable* GetLoginToken() const;   // retained
    void SetLoginToken(IRefCountable* inToken);

    // The process's own connection to the server (not owned: the network
    // layer that opened it closes it), its client/server time-out in
    // seconds (0: the connection's), and whether it asked for a connection
    // of its own.
    void* GetClientConnectionID() const { return fClientConnection.load(); }
    void SetClientConnectionID(void* inConnection) { fClientConnection.store(inConnection); }
    // The peer IP address of that connection as text; empty without one.
    VString GetClientIP() const;
    // The network layer's reader of a connection's peer address (false when
    // the connection is not one it holds).
    using ClientIPReader = bool (*)(void* inConnection, VString& outIP);
    static void SetClientIPReader(ClientIPReader inReader);
    int32_t GetClientServerTimeOut() const { return fClientServerTimeOut.load(); }
    void SetClientServerTimeOut(int32_t inSeconds) { fClientServerTimeOut.store(inSeconds); }
    bool WantsOwnServerConnection() const;

    // The debugger's trace flag of the process (while set, a plug-in call
    // closes the debugger trace first), and its count of silent sections
    // (silent evaluations under way: while above 0 the process neither shows
    // the language error dialog nor opens the debugger window). Both belong
    // to the process's own task.
    uint8_t GetTraceFlag() const { return fTraceFlag; }
    void SetTraceFlag(uint8_t inFlag) { fTraceFlag = inFlag; }
    int32_t GetSilentSectionCount() const { return fSilentSections; }
    void EnterSilentSection() { ++fSilentSections; }
    void LeaveSilentSection()
    {
        if (fSilentSections > 0)
            --fSilentSections;
    }

    // Set by the list form contexts while they draw the process's list
    // forms; a modal dialog cannot open meanwhile.
    bool IsDrawingListForm() const { return fDrawingListForm; }
    void SetDrawingListForm(bool inDrawing) { fDrawingListForm = inDrawing; }

    // Requests of other processes, served by the process in CheckThingsToDo.
    void Abort();
    void AskToSleep(int32_t inMs);
    void AskToFreeze();
    void ClearAskToFreeze();
    bool IsAbortRequested() const { return (fRequests.load() & 1) != 0; }
    // The debugger asks for every statement of the process (its debug
    // context has something to check): a bit of the request word, so that
    // the line loop's one test covers it; CheckThingsToDo leaves it alone.
    static constexpr int32_t kDebugRequest = 0x100;
    void SetDebugRequest(bool inOn)
    {
        if (inOn)
            fRequests.fetch_or(kDebugRequest);
        else
            fRequests.fetch_and(~kDebugRequest);
    }
    // Whether a request waits (the line loop's test before CheckThingsToDo).
    bool HasRequests() const { return fRequests.load(std::memory_order_relaxed) != 0; }
    // The word HasRequests reads (not zero exactly when it is true).
    const std::atomic<int32_t>& RequestWord() const { return fRequests; }

    // Application commands posted to the process (any task).
    void PostCommand(const V8ZCommand& inCommand);
    bool PopCommand(V8ZCommand& outCommand);
    bool HasCommand() const;
    // Takes out the first command of that code that targets that window
    // (0: that targets no window), leaving the others in their order.
    bool PopCommandForWindow(OsType inCode, int32_t inWindow, V8ZCommand& outCommand);
    // Takes out the first command of that code, whatever window it
    // targets, leaving the others in their order.
    bool PopCommandOfCode(OsType inCode, V8ZCommand& outCommand);
    // Takes out the first command of one of those codes that targets that
    // window (the codes taken in the order they were posted) when inReady
    // lets it run now; leaves it, and every later one, when not.
    bool PopFirstReadyCommandForWindow(std::initializer_list<OsType> inCodes, int32_t inWindow,
                                       const std::function<bool(const V8ZCommand&)>& inReady, V8ZCommand& outCommand);
    // Waits at most inTimeoutMs for a command (yielding meanwhile); true
    // with the command when one came. Called by the process itself.
    bool WaitNextCommand(int32_t inTimeoutMs, V8ZCommand& outCommand);

protected:
    int32_t fNumber;
    uint32_t fUniqueID;
    std::atomic<int32_t> fType;
    std::atomic<int32_t> fStartState{kStart_Starting};
    VTask* fTask;
    VTaskStartupOptions* fOptions;
    IRefCountable* fParams;
    V8ZTaskProc fProc;
    // Set and cleared by the process's own task; read by others (an abort
    // asked from another task tests it).
    std::atomic<VDBLanguageContext*> fContext{nullptr};
    IRefCountable* fToken;
    std::atomic<int32_t> fSleepDuration{0};
    std::atomic<int32_t> fRequests{0};
    std::atomic<bool> fAwake{false};
    V8ZWorker* fWorker;
    std::atomic<bool> fHidden{false};
    std::atomic<bool> fProgressHidden{false};
    mutable VCriticalSection fLock;
    // Takes out the first command inMatches accepts, leaving the others.
    template <class Match>
    bool _PopFirstCommand(Match inMatches, V8ZCommand& outCommand);
    mutable std::mutex fCommandMutex;
    std::deque<V8ZCommand> fCommands;
    uint8_t fTraceFlag = 0;
    int32_t fSilentSections = 0;
    bool fDrawingListForm = false;
    std::atomic<void*> fClientConnection{nullptr};
    std::atomic<int32_t> fClientServerTimeOut{0};
};

class V8ZTaskConcrete : public V8ZTask {
public:
    using V8ZTask::V8ZTask;
    ~V8ZTaskConcrete() override;

    const VString& GetName() const { return fName; }
    void SetName(const VString& inName) { fName = inName; }
    // The drag context of the drag or drop whose events the process runs
    // (not owned; null outside one).
    ::VDragContext* GetDragContext() const { return fDragContext; }
    void SetDragContext(::VDragContext* inContext) { fDragContext = inContext; }
    [[nodiscard]] bool MakeLanguageContext();
    // Takes inContext (made ahead for this process) as its language context
    // when it has none; given back otherwise. False when it has none after.
    [[nodiscard]] bool TakeLanguageContext(VDBLanguageContext* inContext);
    void MakeVolatileWorkerIfNecessary();
    // Serves one pending request (sleep/freeze first, then abort).
    void CheckThingsToDo();
    void FreezeOrSleep(int32_t inMs);
    void Close();

private:
    VString fName;
    ::VDragContext* fDragContext = nullptr;
};

// The body every process runs (contexts, start state, procedure, ending).
void Task8ZProc(V8ZTaskConcrete* inProcess);
// What a layer above runs on a cooperative process once its procedure has
// returned, on the process's own task, before the process ends (the forms
// wait there for the process's modeless dialogs). Installing replaces the
// previous hook; null runs nothing.
using V8ZProcessEndHook = void (*)(V8ZTaskConcrete* inProcess);
void SetProcessEndHook(V8ZProcessEndHook inHook);

// Process-wide lookups (through the task manager; null, 0 or false without one).
V8ZTaskConcrete* GetCurrent8ZTask();
V8ZTaskConcrete* Get8ZTask(int32_t inNumber);
V8ZTaskConcrete* Get8ZTaskByUniqueID(uint32_t inID);
V8ZTaskConcrete* GetTaskuserForIndexAndID(int32_t inNumber, uint32_t inID);
bool IsValidTaskID(int32_t inNumber);
int32_t GetGreatest8ZTaskID();
bool HasActive8ZTasks();
int32_t CountActive8ZTasks();
void GetTaskName(int32_t inNumber, VString& outName);
int32_t getprocesstype(int32_t inNumber);
void settasktype(int32_t inNumber, int32_t inType);
// The first live process, in number order, whose name matches the pattern
// ("@" stands for any run of characters; case and accents do not count).
int32_t Find8ZTaskByName(const VString& inName);
bool Match8ZTaskName(const VString& inName, const VString& inPattern);
int32_t CountUserProcesses();
bool UserCanKillTask(int32_t inType);
IRefCountable* RetainCurrentLoginToken();
void WaitTaskTermination(int32_t inNumber, uint32_t inID);
int32_t TaskUserStateTo8ZProcessState(int32_t inState);
// The type shown in the process list for a task that is not a language process.
int32_t GetTypeOfNonLanguageTask(OsType inKind, bool inIsMain);
// The process list of every toolbox task, retained.
VJSONArray* CreateProcessesJSONArray();

}   // namespace ovak
