// The application's housekeeping process, shown as the "Timer Process"
// (process type -25): while the application runs with a remote database it
// keeps the service connection and, in each idle pass, peeks it for the
// message boxes the server pushed (at most ten peeks a pass, so that a
// burst of boxes never holds the process); a critical network error marks
// the database as cut off, after which the connection is no longer peeked.
// Passes without an event also idle the progress windows of long
// operations (the progress manager opens them in this process) and the
// process's own windows, and the hook a higher layer installed (the server
// monitor's idle step).
// Thread rule: the flags are atomics that any task may set; the handler
// belongs to the controller's own process.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/core/VObject.h"
#include "platform/core/VError.h"
#include "platform/core/VRefPtr.h"

class V8ZDialog;

namespace ovak {

class VValueBag;
class V8ZDatabase;
class V8ZDatabase_application;
class V8ZServiceConnectionHandler;
class V8ZTaskConcrete;

constexpr int32_t kControllerTaskType = -25;
// Peeks of the service connection in one idle pass.
constexpr int32_t kControllerPeeksPerPass = 10;

class V8ZControllerTask : public VObject, public IRefCountable {
public:
    // Creates the instance once and starts its process; whether one exists.
    static bool StartTask();
    // Kills the process and, with inWaitMs, waits that long for its end.
    static void KillTask(int32_t inWaitMs);
    // The process number, -1 without instance.
    static int32_t GetProcessID();
    // The running instance (not retained; null: none).
    static V8ZControllerTask* Get();

    // Runs the database loop with the database (its service connection);
    // StopUsingDatabase returns once the loop has ended.
    void StartUsingDatabase(V8ZDatabase_application* inApp);
    void StopUsingDatabase();
    bool IsRunningWithDatabase() const { return fRunningWithDatabase.load(); }
    bool HasServiceConnection() const { return fHasHandler.load(); }
    // Asked by the client process manager around system sleep: the next
    // pass does not peek while postponement is asked.
    void SetPostponeRequested(bool inAsked) { fPostponeRequested.store(inAsked); }
    // The machine sleeps: no peek until the service connection is parked.
    void SetSystemSleeping(bool inSleeping) { fSystemSleeping.store(inSleeping); }
    bool IsSystemSleeping() const { return fSystemSleeping.load(); }
    // The next pass parks the service connection when it is the process's
    // last active connection.
    void PostponeConnectionAsync();
    // The next pass rebuilds a parked service connection; WaitForRestore
    // waits at most 60 s for it (true at once without a database).
    void RestoreConnectionAsync();
    [[nodiscard]] bool WaitForRestore(int32_t inTimeoutMs = 60000);
    bool IsServiceConnectionPostponed() const;

    // Takes over a service connection handler (owned; null drops the one
    // held). The database loop sets its own.
    void AdoptServiceConnectionHandler(V8ZServiceConnectionHandler* inHandler);

    // One pass over the service connection: the peeks made (at most
    // kControllerPeeksPerPass; none while a network fatal error is pending).
    int32_t _Idle_ServiceConnection();
    // The rest of an idle pass with the database (no event came): the
    // process's windows and the progress windows get their idle time;
    // nothing while a network fatal error is pending.
    void _IdleChain();
    // The receiver of the critical network error signal (any task): marks
    // the database; the controller's process shows the alert.
    void _NetworkFatalError(V8ZDatabase_application* inApp, VError inError);
    // Shows the alert of the last critical error not shown yet (the
    // controller's process; none while the application quits).
    void _ShowPendingFatalError();

    // The notices of the open database, delivered in the controller's
    // process while it runs with the database: "info_struct" (design
    // objects changed) by the kind of database, and a remote database's
    // "server_shutdown".
    void _RemoteInfoStructHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);
    void _ServerInfoStructHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);
    void _StandAloneInfoStructHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);
    void _ServerShutdownNotificationHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);

    // An instance without process (StartTask makes the running one).
    V8ZControllerTask();

private:
    ~V8ZControllerTask() override;
    static void _RunProc(V8ZTaskConcrete* inProcess, IRefCountable* inParams);
    void _Run(V8ZTaskConcrete* inProcess);
    void _RunWithDatabase(V8ZTaskConcrete* inProcess, V8ZDatabase_application* inApp);
    void _DoRestoreConnection();
    void _ConnectNotifications(V8ZDatabase_application* inApp);
    void _DisconnectNotifications(V8ZDatabase_application* inApp);

    std::atomic<int32_t> fProcess{-1};
    std::atomic<V8ZDatabase_application*> fApp{nullptr};
    std::atomic<bool> fUseDatabase{false};
    std::atomic<bool> fRunningWithDatabase{false};
    std::atomic<bool> fHasHandler{false};
    std::atomic<bool> fNetworkFatalError{false};
    std::atomic<bool> fHandlingFatalError{false};
    std::atomic<bool> fPostponeRequested{false};
    std::atomic<bool> fSystemSleeping{false};
    std::atomic<bool> fRestoreRequested{false};
    std::mutex fRestoreLock;
    std::condition_variable fRestoreEvent;   // with fRestoreLock
    bool fRestored = false;                  // under fRestoreLock
    std::atomic<uint64_t> fFatalErrorToShow{0};
    std::unique_ptr<V8ZServiceConnectionHandler> fHandler;   // the process's own
    V8ZDialog* fFatalDialog = nullptr;                       // the process's own, retained
};

// What the controller's idle passes run besides their own work (the server
// monitor's idle step installs itself here); null: nothing.
using ControllerIdleHook = void (*)();
void clientserver_SetControllerIdleHook(ControllerIdleHook inHook);

// Starts the controller (once) and runs its database loop with the remote
// database; the connector calls it once connected. Stopping leaves the
// loop (the service connection closes) and keeps the process.
void clientserver_StartController(V8ZDatabase_application* inApp);
void clientserver_StopController();

}   // namespace ovak
