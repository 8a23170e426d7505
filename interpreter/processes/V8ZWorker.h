// Workers: named mailboxes of method calls served by one language process
// (persistent, volatile or private), and the calls themselves.
// Thread rule: any task may post; messages run only in the worker's
// running process, in posting order; the worker lock guards the list and
// the state, and a worker never calls the task manager while holding it.
#pragma once

#include <deque>
#include <functional>

#include "interpreter/processes/V8ZTask.h"

class VFormContext;

namespace ovak {

class V8ZWorkerMessage : public VObject, public IRefCountable {
public:
    using Callable = std::function<int16_t(VDBLanguageContext*, VFormContext*)>;
    V8ZWorkerMessage(Callable inCall, bool inTrace) : fCall(std::move(inCall)), fTrace(inTrace) {}
    // A call of a project method; the parameters are handed over to the message.
    static V8ZWorkerMessage* CreateProjectMethodMessage(VMethodInfo* inMethod, IRefCountable* inParameters,
                                                        bool inTrace);
    int16_t _Execute(VDBLanguageContext* inContext, VFormContext* inFormContext);
    bool GetTrace() const { return fTrace; }

private:
    Callable fCall;
    bool fTrace;
};

class V8ZWorker : public VObject, public IRefCountable {
public:
    explicit V8ZWorker(V8ZTaskConcrete* inProcess);   // volatile
    V8ZWorker(const VString& inName, VMethodInfo* inMethod, bool inPersistent);
    ~V8ZWorker() override;

    const VString& GetName() const { return fName; }
    bool IsPersistent() const { return fPersistent; }
    bool IsPublic() const { return fPublic; }
    bool IsKilled() const;

    void PostMessage(V8ZWorkerMessage* inMessage);
    V8ZWorkerMessage* PopMessage();   // ownership to the caller
    bool HasPendingMessage() const;
    int16_t ExecuteMessages(VDBLanguageContext* inContext);
    int16_t Run(V8ZTaskConcrete* inProcess);
    void CreateTaskIfNecessary();
    bool CanRecycle() const;
    bool KillWorkerTask();
    void TaskWillDie(V8ZTaskConcrete* inProcess);
    void SetRunningTask(V8ZTaskConcrete* inProcess);
    V8ZTaskConcrete* GetRunningTask() const;
    void PurgeMessages();
    void SetSuccessor(V8ZWorker* inWorker);
    V8ZWorker* RetainSuccessor();
    VTaskStartupParameters_8zmethod* GetStartupParameters() const { return fStartup; }
    // The language root of the worker's calls (not owned): its process gets
    // a language context over it. Set once, by whoever makes the worker.
    VDBLanguageRoot* GetLanguageRoot() const;
    void SetLanguageRoot(VDBLanguageRoot* inRoot);
    void SetStarting(bool inStarting);

private:
    VString fName;
    bool fPersistent;
    bool fPublic;
    std::deque<V8ZWorkerMessage*> fMessages;
    mutable VCriticalSection fLock;
    VTaskStartupParameters_8zmethod* fStartup = nullptr;
    V8ZTaskConcrete* fRunning = nullptr;
    V8ZWorker* fSuccessor = nullptr;
    VDBLanguageRoot* fRoot = nullptr;
    bool fStarting;
    bool fKilled = false;
};

// The default procedure of a method-running process: runs its worker.
void Task8ZMethodProc(V8ZTaskConcrete* inProcess, IRefCountable* inParams);

// Whether a method runs on a preemptive thread of its own.
bool ShouldLaunchCodeInPreemptiveThread(V8ZDatabase* inDatabase, int32_t inMethodID, int32_t inThreadSafety);

// Set by the debugger: the next launched method starts in trace mode.
extern std::atomic<bool> stopnewprocess;

// A process running inProc (the number, or -1).
int32_t New8ZTask(V8ZTaskProc inProc, VSize inStackSize, const VString& inName, int32_t inType, uint32_t inFlags,
                  IRefCountable* inParams, uint32_t* outUniqueID);
int32_t New8ZTask(V8ZTaskProc inProc, VSize inStackSize, const VString& inName, int32_t inType,
                  VTaskStartupOptions* inOptions, IRefCountable* inToken, IRefCountable* inParams,
                  uint32_t* outUniqueID);
// A process running one project method through a private worker (the
// number, or -1). inPreemptive is the decision for the method.
// inRoot, when given, is the language root whose context the process runs
// the method in.
int32_t LaunchMethodTask(VMethodInfo* inMethod, bool inPreemptive, VSize inStackSize, const VString& inName,
                         int32_t inType, uint32_t inFlags, IRefCountable* inParameters, uint32_t* outUniqueID,
                         V8ZTaskProc inProc = nullptr, const VUUID& inID = VUUID(), VDBLanguageRoot* inRoot = nullptr);
// The start-up flags of a launched method (own window dropped, 0x80 set when preemptive).
uint32_t GetLaunchFlags(uint32_t inFlags, bool inPreemptive);

}   // namespace ovak
