// Running actions of the SQL server in language processes: one cooperative
// process ("Component Bridge Cooperative Executor") per engine context,
// created by a message to the main task, that runs one action at a time for
// that context; and the authentication message that moves a user check
// from a preemptive thread into the main task.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/services/CB8ZMethodExecutor.h"
#include "platform/core/VObject.h"
#include "platform/core/VCriticalSection.h"
#include "platform/ipc/VMessage.h"

namespace ovak {

class CDB8ZBaseContext;

// An action to run in a cooperative process.
class ICooperativeAction {
public:
    virtual ~ICooperativeAction() = default;
    [[nodiscard]] virtual VError Do() = 0;
    const VUUID& GetUUID() const { return fUUID; }
    void SetUUID(const VUUID& inID) { fUUID = inID; }

private:
    VUUID fUUID;
};

// Runs one method call (Execute(call, 0)); nothing without a call.
class DBMethodAction : public ICooperativeAction {
public:
    explicit DBMethodAction(CB8ZMethodCall* inCall, const VUUID& inID = VUUID()) : fCall(inCall) { SetUUID(inID); }
    [[nodiscard]] VError Do() override;

private:
    CB8ZMethodCall* fCall;
};

// The link between callers and one cooperative process. Events that a
// waiter must see again are replaced by fresh ones under the lock.
// Thread rule: any task, under fLock.
class VTaskParameter : public VObject, public IRefCountable {
public:
    explicit VTaskParameter(CDB8ZBaseContext* inContext);
    ~VTaskParameter() override;

    CDB8ZBaseContext* GetContext() const { return fContext; }

    // The caller's side: hands an action over and waits for its result;
    // kBridgeErr_MissingValue when the process stopped before running it.
    [[nodiscard]] VError Run(ICooperativeAction* inAction);
    // The process's side: waits for work and runs it until stopped.
    void Serve(VTask* inTask);
    void Stop();
    bool IsRunning() const;

private:
    // One handed-over action, its result and its done event.
    struct Slot {
        ICooperativeAction* fAction = nullptr;
        VError fResult = kBridgeErr_MissingValue;
        VRefPtr<VSyncEvent> fDone{AdoptRef(new VSyncEvent)};
    };
    CDB8ZBaseContext* fContext;     // retained
    VCriticalSection fCallerLock;   // one action at a time
    mutable VCriticalSection fLock;
    VRefPtr<VSyncEvent> fWork{AdoptRef(new VSyncEvent)};
    std::shared_ptr<Slot> fSlot;   // the current action, null when idle
    bool fRunning = true;
    VError fResult = VE_OK;   // of the last action
};

class VCooperativeExecutor : public VObject, public IRefCountable {
public:
    VCooperativeExecutor() = default;
    ~VCooperativeExecutor() override;

    [[nodiscard]] VError Execute(ICooperativeAction* inAction, CDB8ZBaseContext* inContext);
    // The process of one context ends; the next action starts a new one.
    void Stop(CDB8ZBaseContext* inContext);
    // Every process ends.
    void Stop();
    size_t CountProcesses() const;

    static void DoRun(V8ZTaskConcrete* inProcess, IRefCountable* inParameter);

private:
    VTaskParameter* FindParameter(CDB8ZBaseContext* inContext, bool inRemove);      // retained
    VTaskParameter* Create8ZTask(CDB8ZBaseContext* inContext, const VUUID& inID);   // retained

    mutable VCriticalSection fLock;
    std::vector<VTaskParameter*> fParameters;   // one reference each
};

// Starts a cooperative process in the main task.
class VCreate8ZTaskMessage : public VMessage {
public:
    VCreate8ZTaskMessage(CDB8ZBaseContext* inContext, VTaskParameter* inParameter, const VString& inName,
                         const VUUID& inID);
    ~VCreate8ZTaskMessage() override;

protected:
    void DoExecute() override;

private:
    CDB8ZBaseContext* fContext;   // retained
    VTaskParameter* fParameter;   // retained
    VString fName;
    VUUID fID;
};

// The SQL user check, run in the main task when the caller is preemptive.
class VCooperativeMessage : public VMessage {
public:
    VCooperativeMessage(const VString& inUser, const VString& inPassword, bool inFlag, int32_t* outUserNumber);

    // Runs the check (in place, or in the main task from a preemptive
    // thread, waiting at most 30000 ms); the answer.
    [[nodiscard]] bool Run();
    bool GetResult() const { return fResult; }

protected:
    void DoExecute() override;

private:
    std::atomic<bool> fResult{false};
    VString fUser;
    VString fPassword;
    bool fFlag;
    int32_t fUserNumber = 0;
    int32_t* fUserNumberOutput;
};

}   // namespace ovak
