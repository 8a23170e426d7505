// The registry of language processes: creation with process numbers (the
// lowest free number is reused, names of dead processes are kept), the
// entry of every process task, lookups, sleep/freeze/wake requests and the
// registry of named workers. It also lets toolbox components create their
// threads as language processes (`ovak::ITaskCreator`).
// Thread rule: every member may be called from any task; the table lock
// guards the process table and the dead names; the worker lock guards the
// worker maps and may be held while a worker's own lock is taken, never
// the reverse.
#pragma once

#include <unordered_map>
#include <vector>

#include "interpreter/processes/V8ZTask.h"
#include "toolbox/VStringMaps.h"

namespace ovak {

class V8ZTaskManager : public VObject, public ITaskCreator {
public:
    V8ZTaskManager();
    ~V8ZTaskManager() override;

    // The one manager (null before it is built); built by the application
    // at start-up (or by tests), it registers itself as the task creator.
    static V8ZTaskManager* Get();

    // A new process with one reference for the caller, or null.
    V8ZTaskConcrete* CreateTask(V8ZTaskProc inProc, VSize inStackSize, const VString& inName, int32_t inType,
                                VTaskStartupOptions* inOptions, IRefCountable* inToken, IRefCountable* inParams,
                                V8ZWorker* inWorker, uint32_t* outUniqueID);
    V8ZTaskConcrete* GetTask(int32_t inNumber);          // retained or null
    V8ZTaskConcrete* GetTaskByUniqueID(uint32_t inID);   // retained or null
    bool IsValidPID(int32_t inNumber);
    int32_t GetGreatestPID();
    bool HasActiveTasks();
    int32_t CountActiveTasks();
    // Lets go of the processes that ended (every look-up does it for the
    // process it finds): their tasks go, and their threads are joined.
    void ForgetDeadTasks();
    void GetTaskName(int32_t inNumber, VString& outName);
    // Live processes in increasing number, retained.
    std::vector<VRefPtr<V8ZTaskConcrete>> GetLiveTasks();
    // The live process of the lowest number above inNumber (retained), or
    // null.
    V8ZTaskConcrete* RetainNextLiveTask(int32_t inNumber);

    void SleepTask(int32_t inNumber, int32_t inMs);
    void FreezeTask(int32_t inNumber);
    void AwakeTask(int32_t inNumber);

    V8ZWorker* CreatePrivateWorker(const VString& inName, VMethodInfo* inMethod);
    V8ZWorker* CreateVolatileWorkerForTask(V8ZTaskConcrete* inProcess);
    void RegisterWorker(V8ZWorker* inWorker);
    V8ZWorker* RetainWorker(const VString& inName);
    V8ZWorker* RetainWorkerOrCreatePersistent(const VString& inName, VMethodInfo* inMethod);
    void KillPublicWorker(V8ZWorker* inWorker);
    bool HasZombieWorker(const VString& inName);
    void ForgetAllWorkers();
    void TaskWillDie(V8ZTaskConcrete* inProcess);

    bool IsRemotePreemptiveAllowed() const { return fRemotePreemptiveAllowed; }

    VTask* ITC_CreateTask(VSize inStackSize, const VString& inName, OsType inKind, VObject* inObject,
                          void (*inProc)(VObject*)) override;
    bool ITC_MakeLanguageContext() override;

    static VSize GetStackSizeFromTaskType(int32_t inType);

private:
    static int32_t _Task8ZProc(VTask* inTask);
    void _PurgeDeadTasks();               // under the table lock
    bool _DropIfDead(int32_t inNumber);   // under the table lock
    void _RecordDeadName(int32_t inNumber, V8ZTaskConcrete* inProcess);

    VCriticalSection fTableLock;
    std::vector<V8ZTaskConcrete*> fTasks;   // retained; entry 0 unused
    std::vector<VString> fDeadNames;
    VCriticalSection fWorkerLock;
    unordered_map_VString<V8ZWorker*> fWorkers{10};
    unordered_map_VString<V8ZWorker*> fZombies{10};
    bool fRemotePreemptiveAllowed = true;
    ITaskCreator* fPreviousCreator = nullptr;
};

// A walk over the live processes in increasing number, one table look-up
// at a time: a process made or ended during the walk is seen or not by its
// number. The current process is held retained.
class V8ZTaskIterator {
public:
    V8ZTaskIterator() { Next(); }
    // The current process (null at the end).
    V8ZTaskConcrete* GetTask() const { return fTask.Get(); }
    void Next();

private:
    VRefPtr<V8ZTaskConcrete> fTask;
    int32_t fNumber = 0;
};

}   // namespace ovak
