// Web processes and web sessions: a web process is a language process whose
// body waits for web messages, runs them one at a time in its own language
// context and ends once it has been idle for its time-out; a web session is
// a web process that a browser keeps through its session cookie, with an
// expiration and the client address it was made for. The web session
// manager (V8ZWebSessionManager.h) makes them, lends them to requests and
// closes them.
// Thread rule: the body runs in the process's own task; DoSendMessage, the
// aliveness and type accessors and the response accessors run in the HTTP
// server's connection threads and take the process lock only briefly. The
// expiry, the time-out and the use count are atomic so that the manager's
// scans read them without the lock. The in-use lock is taken and released
// by the manager, on the thread that serves the request.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"
#include "platform/core/VUUID.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSyncEvent.h"

namespace ovak {

class IHTTPResponse;
class V8ZDatabase;
class V8ZTaskConcrete;
class V8ZWebSessionManager;
class VTask;
class VWebMessage;

// Process types of web processes.
constexpr int32_t kWebProcessType_Request = -3;
constexpr int32_t kWebProcessType_SOAP = -33;
constexpr int32_t kWebProcessType_Pooled = -32;

// Start-up flags of a web process: its own connection, language contexts;
// with the preemptive bit for a preemptive one.
constexpr uint32_t kWebProcessStartFlags = 13;
constexpr uint32_t kWebProcessStartFlagsPreemptive = 141;

// The database method run when a session (or a context-bound process) ends.
constexpr int16_t kDatabaseMethod_OnWebSessionSuspend = 13;

// The process a request asks for.
class VWebProcessInfos : public VObject {
public:
    int32_t fTimeOut = -1;   // seconds; -1 never
    VString fName;           // empty: the default web process name
    VUUID fRequestUUID;
    bool fCooperativeOnly = false;
    VUUID fContextUUID;   // the engine context the process is bound to
    VUUID fSessionUUID;   // null: a new UUID gives the session ID
    bool fSOAP = false;
};

// The current tick count (sixtieths of a second); tests may replace the clock.
uint32_t WebGetCurrentTicks();
using VWebTickClock = uint32_t (*)();
void WebSetTickClock(VWebTickClock inClock);   // null: the system clock

class V8ZWebProcess : public VObject, public IRefCountable {
public:
    V8ZWebProcess(const VWebProcessInfos& inInfos, V8ZWebSessionManager* inManager);
    ~V8ZWebProcess() override;

    static void InitDefaultProcessName();
    static const VString& GetDefaultProcessName() { return sDefaultTaskName; }

    // Starts the language process and waits until its body runs; 0, or the
    // toolbox error 100 when the process cannot be made.
    [[nodiscard]] VError InitTask();
    [[nodiscard]] VError CreateTask();
    static void DoRun(V8ZTaskConcrete* inProcess, IRefCountable* inParameters);
    void WaitForStartEvent();
    void RetainTaskUsingPID(int32_t inProcessNumber);
    bool IsTaskAlive() const;
    void SetTaskType(int32_t inType);
    // The retained toolbox task, or null.
    VTask* RetainTask() const;
    int32_t GetProcessNumber() const { return fProcessNumber.load(); }
    // The language process (retained), or null once it has ended.
    V8ZTaskConcrete* Retain8ZTask() const;

    // Sets the time-out (t when 0 or more, else 1) and the expiry; with
    // inWait, waits for the body to leave its loop.
    void AskToExit(int32_t inTimeOut, bool inWait);
    // The wait of AskToExit alone: until the process's exit event, its end,
    // or a limit of some seconds.
    void WaitForExit();

    // Posts the message to the process and waits for its answer, at least
    // 300 seconds; the message's error, or HTTP 503 when it was not
    // answered.
    [[nodiscard]] virtual VError DoSendMessage(VWebMessage* inMessage);
    virtual void DoCallOnExit(V8ZTaskConcrete* inProcess);
    virtual void _Cleanup(V8ZTaskConcrete* inProcess);
    virtual void _ResetExpires();

    int32_t GetTimeOut() const { return fTimeOut.load(); }
    uint32_t GetExpiry() const { return fExpiry.load(); }
    // Not expired: time-out -1, or the current ticks not beyond the expiry.
    bool IsExpired() const;
    const VString& GetSessionID() const { return fSessionID; }
    const VUUID& GetContextUUID() const { return fContextUUID; }
    const VString& GetName() const { return fName; }
    bool IsCooperativeOnly() const { return fCooperativeOnly; }
    bool IsSOAP() const { return fSOAP; }
    V8ZWebSessionManager* GetManager() const { return fManager.load(); }
    // The manager forgets its processes when it goes.
    void _DetachManager() { fManager.store(nullptr); }
    bool HasWorked() const { return fWorked.load(); }
    // Its body has left its loop and run its last method: what is left of
    // the process ends at once.
    bool HasEnded() const { return fEnded.load(); }

    // The lending state the manager keeps on the process.
    VCriticalSection& GetInUseLock() { return fInUseLock; }
    std::atomic<int32_t>& UseCount() { return fUseCount; }
    // Set while one thread holds the in-use lock.
    std::atomic<bool>& InUse() { return fInUse; }
    // A session is lent to each of its requests at once: their messages
    // wait in line in its process's queue, which serves them one after the
    // other in their order (see DoSendMessage). The number of requests it
    // is lent to now.
    std::atomic<int32_t>& LentInLine() { return fLentInLine; }
    // In use: its in-use lock held, or lent to requests in line.
    bool IsLent() const { return fInUse.load() || fLentInLine.load() > 0; }
    // Set while one thread waiting for the in-use lock watches it without
    // sleeping (the others sleep).
    std::atomic<bool>& InUseWatcher() { return fInUseWatcher; }
    // Grows when the in-use lock is given back: the threads that sleep for
    // the lock wait for it to change.
    std::atomic<uint32_t>& InUseTurn() { return fInUseTurn; }
    std::atomic<int32_t>& InUseSleepers() { return fInUseSleepers; }
    void SetRequestUUID(const VUUID& inUUID);
    VUUID GetRequestUUID() const;

    // Gives the running process of this idle web process to inNext, which
    // serves its messages from then on: the process first ends this one
    // (its suspension method in its own context, its end steps), then
    // makes itself a fresh language context for inNext, all before the
    // first message for inNext runs. A new session so costs no process
    // start. False (nothing changed) when the process is leaving, ending
    // or has a worker, or when this one was handed over already.
    [[nodiscard]] bool HandOverProcessTo(V8ZWebProcess* inNext);

protected:
    // Runs the session suspend database method in the ending process, when
    // automatic sessions are on and the database has it.
    void _CallOnWebSessionSuspend(V8ZTaskConcrete* inProcess);
    static VString sDefaultTaskName;

    V8ZDatabase* fDatabase;
    std::atomic<V8ZWebSessionManager*> fManager;
    VTask* fTask = nullptr;
    mutable VCriticalSection fLock;
    VString fName;
    VRefPtr<VSyncEvent> fStartEvent;
    VRefPtr<VSyncEvent> fExitEvent;
    std::atomic<int32_t> fTimeOut;
    std::atomic<uint32_t> fExpiry{0};
    VString fSessionID;
    VUUID fContextUUID;
    VCriticalSection fInUseLock;
    std::atomic<int32_t> fUseCount{0};
    std::atomic<bool> fInUse{false};
    std::atomic<int32_t> fLentInLine{0};
    std::atomic<bool> fInUseWatcher{false};
    std::atomic<uint32_t> fInUseTurn{0};
    std::atomic<int32_t> fInUseSleepers{0};
    VUUID fRequestUUID;
    bool fCooperativeOnly;
    bool fSOAP;
    std::atomic<int32_t> fProcessNumber{0};
    std::atomic<bool> fWorked{false};
    std::atomic<bool> fEnded{false};
    std::atomic<bool> fStartFailed{false};
    // Under fLock: the web process the body goes on for, and whether the
    // body has decided to leave its loop (no hand-over then).
    VRefPtr<V8ZWebProcess> fSuccessor;
    bool fLeaving = false;

private:
    // Under fLock: the successor, taken; null when none.
    VRefPtr<V8ZWebProcess> _TakeSuccessor();
    // Under fLock: leaves unless a successor waits (false then).
    bool _LeaveUnlessHandedOver();
    // Once handed over and ended: forgets its task without killing it (the
    // task serves the successor now).
    void _LetGoOfTask();
    // Its body's own task, retained (the task of the process that runs it:
    // no look-up in the process table, whose lock the requests share).
    void _HoldTask(VTask* inTask);
};

class V8ZWebSession : public V8ZWebProcess {
public:
    V8ZWebSession(const VWebProcessInfos& inInfos, int32_t inSessionTimeOut, const VString& inClientAddress,
                  V8ZWebSessionManager* inManager);

    void SetHTTPResponse(IHTTPResponse* inResponse);
    IHTTPResponse* GetHTTPResponse() const;
    // No current response any more, when it is that one.
    void ClearHTTPResponse(IHTTPResponse* inResponse);

    [[nodiscard]] VError DoSendMessage(VWebMessage* inMessage) override;
    void DoCallOnExit(V8ZTaskConcrete* inProcess) override;
    void _Cleanup(V8ZTaskConcrete* inProcess) override;
    void _ResetExpires() override;

    int32_t GetSessionTimeOut() const { return fSessionTimeOut; }
    // A session made for a request without its cookie lives only a short
    // idle time (inShortTimeOut seconds, when that is shorter than its own)
    // until its client comes back with the cookie: clients that never do
    // (monitors, crawlers) do not keep a process each for hours. Called
    // once, before the session serves its first request.
    void StartUnconfirmed(int32_t inShortTimeOut);
    // The client came back with the cookie: the session's own process
    // time-out from now on. Any thread.
    void Confirm();
    VTime GetExpiration() const;
    // The expiration's stamp, read without the lock (the manager compares
    // the sessions' expirations to choose the one it evicts).
    int64_t GetExpirationStamp() const { return fExpirationStamp.load(std::memory_order_relaxed); }
    const VString& GetClientAddress() const { return fClientAddress; }
    int32_t GetRequestCount() const { return fRequestCount.load(); }
    bool IsReusableRemote() const { return fReusableRemote; }
    void SetReusableRemote(bool inReusable) { fReusableRemote = inReusable; }
    // Set while the manager's list of sessions holds it (changed under the
    // manager's sessions lock).
    std::atomic<bool>& Listed() { return fListed; }

private:
    int32_t fSessionTimeOut;
    // The process time-out the session has once confirmed; -2 while it is
    // confirmed already (or never was shortened).
    std::atomic<int32_t> fConfirmedTimeOut{-2};
    int32_t fShortTimeOut = -2;   // set before the session serves
    VTime fExpiration;
    std::atomic<int64_t> fExpirationStamp{0};   // fExpiration's stamp
    VString fClientAddress;
    std::atomic<int32_t> fRequestCount{0};
    IHTTPResponse* fResponse = nullptr;
    bool fReusableRemote = false;
    std::atomic<bool> fListed{false};
};

}   // namespace ovak
