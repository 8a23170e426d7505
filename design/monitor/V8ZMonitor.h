// The server monitor: the one object of the application that runs the
// administration data model. It owns the data model, decides when the
// sampled values are refreshed (on the machine that runs the database) or
// asks the server for its changes (on a remote client), keeps the
// requesters (viewers of the data) and the row families they want, tells
// whether the current user may administer, and hands the administration
// actions to its local or remote delegate.
// All periodic work runs on one task, the monitor task: the task whose
// idle step initialised the monitor (the application's timer process).
// Identifiers of the data model come from one counter here too (positive
// on the machine that runs the database, negative on a remote client).
// Thread rule: the class operations from any task; the singleton, the
// initialisation and the requesters under sCriticalSection; update cycles,
// update requests and delegate calls on the monitor task; other tasks post
// actions through the trigger action signal or wait in bounded loops that
// give their run token up.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "design/monitor/detail/I8ZMonitorDelegate.h"
#include "platform/core/VCriticalSection.h"
#include "platform/core/VObject.h"
#include "platform/core/VUUID.h"
#include "platform/ipc/VMessage.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

class V8ZDatabase;
class V8ZDatabase_application;
class V8ZServerDataController;
class VProgressIndicator;
class VValueBag;

// The server application's quit-from-server moment: once the shutdown a
// maintenance action asked for has come (its deadline passed, or every
// remote user has left), the monitor task calls the handler with a "may
// quit" flag that the handler may clear (it then runs instead of the
// quit); a shutdown that was cancelled calls it with null. One handler;
// null removes it.
using MonitorQuitFromServerHandler = std::function<void(bool* ioMayQuit)>;
void monitor_SetQuitFromServerHandler(MonitorQuitFromServerHandler inHandler);

// Orders UUIDs by their bytes (the requester maps).
struct VUUIDLess {
    bool operator()(const VUUID& inA, const VUUID& inB) const
    {
        return std::memcmp(inA.GetBuffer(), inB.GetBuffer(), VUUID::kSize) < 0;
    }
};

class V8ZMonitor : public VObject, public IRefCountable, public IMessageable {
public:
    // States of the monitor.
    enum EState : int32_t { kState_Stopped = 1, kState_Running = 2, kState_Paused = 3, kState_Closing = 4 };
    // The identity the monitor gives itself in the actions it sends.
    static constexpr int32_t kOwnSourceID = 2147483647;

    // The singleton, created on the first call (not retained).
    static V8ZMonitor* Get();
    // Whether the singleton exists; with inRunning, whether it also runs.
    static bool Exists(bool inRunning);
    // Clears the singleton and releases it (when the application quits).
    static void Destroy();
    // A new identifier of the data model.
    static int32_t GetNewID();
    // Whether the administration window may open for the database (the
    // application's by default): a served or remote one, with a user who
    // may administer.
    static bool MonitorDialogCanBeOpened(V8ZDatabase_application* inApp = nullptr);
    // The singleton watches the database and runs; the next idle step of
    // the monitor task initialises it.
    static void Init(V8ZDatabase_application* inApp);
    // Shuts the singleton down and lets it go; true.
    static bool DeInit();
    // The singleton's idle step, when it exists (the timer process calls it
    // whenever no event came).
    static void Idle();

    // The global lock: the singleton, initialisation and the requesters.
    static VCriticalSection sCriticalSection;

    ~V8ZMonitor() override;

    // The host database the monitor watches (not retained), or null.
    V8ZDatabase_application* Get8ZDatabaseApplication() const { return fDatabaseApplication.load(); }
    // Watches another database: taken when null or opened, else the current
    // one is kept.
    void Set8ZDatabaseApplication(V8ZDatabase_application* inDatabase);
    // The data model exists and the monitor task is known.
    bool IsInited() const { return fInited.load() && fMonitorTask.load() != 0; }
    // The data model, null unless built.
    V8ZServerDataController* GetDataController() const { return fInited.load() ? fDataController : nullptr; }
    int32_t GetState() const { return fState.load(); }
    void SetState(int32_t inState) { fState.store(inState); }
    // Makes the data model the monitor's (it takes the reference); null
    // drops the model.
    void AdoptDataController(V8ZServerDataController* inController);

    // The database that opened gets its data model, built at once, and the
    // monitor runs over it; the one that closes loses it.
    static void StartDataModel(V8ZDatabase_application* inDatabase);
    static void StopDataModel();

    // Whether the current user may administer (computed when unknown).
    bool IsCurrentUserAuthorized();
    void ForceUpdateIsCurrentUserAuthorized(V8ZDatabase_application* inApp);
    void UpdateIsCurrentUserAuthorizedIfNeeded(V8ZDatabase_application* inApp);
    // Whether the calling task is the monitor task.
    bool _CurrentTaskIsIdleTask(bool inUnused = false) const;
    // Makes the calling task the monitor's when the task that ran its idle
    // steps has ended.
    void _TakeOverFromEndedTask();
    VTaskID GetMonitorTaskID() const { return fMonitorTask.load(); }
    void Pause() { fState.store(kState_Paused); }

    // The intervals (milliseconds) and the cleanup frequency; on a remote
    // client the local ones are the server's, asked or set by request.
    void SetLocalUpdateInterval(int32_t inInterval);
    int32_t GetLocalUpdateInterval();
    bool IsAutomaticLocalInterval() const { return fAutomaticLocalInterval.load(); }
    void SetRemoteUpdateInterval(int32_t inInterval);
    int32_t GetRemoteUpdateInterval() const { return fRemoteUpdateInterval.load(); }
    void SetLocalCleanupFrequency(int32_t inFrequency);
    int32_t GetLocalCleanupFrequency() const { return fCleanupFrequency.load(); }
    void SetUpdateIntervalAndHistoryDuration(int32_t inType, int32_t inDuration, int32_t inInterval);
    int64_t GetUpdateCount() const { return fUpdateCount.load(); }

    // Requesters (the null UUID stands for the monitor's own) and the row
    // families they want; on a remote client they are also told to the
    // server, which keeps them under the client's server user.
    void AddRequester(const VUUID& inRequester);
    void RemoveRequester(const VUUID& inRequester);
    void AddDataFamilyRequester(const VUUID& inRequester, E8ZMonitorDataFamily inFamily);
    void RemoveDataFamilyRequester(const VUUID& inRequester, E8ZMonitorDataFamily inFamily);
    // Files a requester's can-clean-until version (added when absent, as
    // by AddRequester); the least version of all requesters, 0 with none.
    int64_t FileRequesterVersion(const VUUID& inRequester, int64_t inCanCleanUntil);
    size_t CountRequesters() const;
    bool HasRequester(const VUUID& inRequester) const;
    std::vector<VUUID> GetDataFamilyRequesters(E8ZMonitorDataFamily inFamily) const;
    const VUUID& GetOwnUUID() const { return fOwnUUID; }

    // Asks every value to be sampled again; with inWait the caller waits
    // (at most 10 s, giving its run token up) for the cycle that does it.
    void ForceValuesUpdate(bool inWait);

    // The administration actions (see I8ZMonitorDelegate.h).
    bool CanTriggerAction(int32_t inAction, VError* outError);
    [[nodiscard]] VError TriggerAction(int32_t inAction, int32_t inSourceID, VValueBag& ioBag, VValueBag* outReply);
    I8ZMonitorDelegate* GetDelegate() const { return fDelegate.Get(); }

    VSignalT_0& GetSignal_DidInit() { return fSignalDidInit; }
    VSignalT_0& GetSignal_WillDeInit() { return fSignalWillDeInit; }
    VSignalT_1<VString>& GetSignal_WantsToOpenLogFile() { return fSignalWantsToOpenLogFile; }
    VSignalT_0& GetSignal_WantsToRevealLogFolders() { return fSignalWantsToRevealLogFolders; }

    // The idle step of the instance (see Idle).
    void _Idle();
    // One update cycle, when initialised and the user may administer.
    void _UpdateDataIfNeeded();
    // The update request of a remote client (84); its error, else the
    // reader's.
    [[nodiscard]] VError _SendUpdateRequest();
    // Waits while update requests are in flight (0: without practical
    // limit); at once for a local delegate or on the monitor task.
    void _WaitUntilStreamingIsDone(uint32_t inTimeoutMs);
    bool IsRemoteContext() const;
    // Work for the monitor task's next idle step, outside any request (a
    // request that a server message asks for is never sent while the reply
    // that brought the message is being read).
    void _PostToIdle(std::function<void()> inWork);

    // Tests only: the identifier counter and its context back at the start.
    static void ResetIDsForTest();

private:
    V8ZMonitor();

    void _Initialize();
    void _DeInitialize();
    void _CreateDelegate();
    void _ComputeFamiliesToFetch();
    // Calls the quit-from-server handler when the server's shutdown has come.
    void _CheckQuitFromServer();
    void _AdjustAutomaticLocalInterval();
    void _ConnectToProgressIndicator();
    // Request 85 of a remote client with the action's own values; the reply
    // after its leading error, null when the request or the reply failed.
    bool _SendMonitorRequest(int32_t inAction, int32_t inSourceID, const std::vector<int32_t>& inValues,
                             int32_t* outValue);
    // Signal handlers, delivered on the monitor task.
    void _TriggerActionHandler(int32_t inAction, int32_t inSourceID, VRefPtr<VValueBag> inBag);
    void _DeInitRequestHandler();
    // A remote client: the server's "monitor_DoOnRemote" message (the
    // compaction it asked for is done: the server restarts on the copy).
    void _DoOnRemoteHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag);
    void _ProgressWillStart(int32_t inSourceID, VString inMessage);
    void _ProgressChanged(int32_t inSourceID, VString inMessage, double inFraction);
    void _ProgressDidStop(int32_t inSourceID);

    V8ZServerDataController* fDataController = nullptr;   // owned
    std::atomic<int32_t> fState{kState_Stopped};
    VRefPtr<I8ZMonitorDelegate> fDelegate;
    bool fTimerArmed = false;
    std::atomic<int32_t> fLocalUpdateInterval{1000};
    uint32_t fNextLocalUpdate = 0;
    std::atomic<bool> fAutomaticLocalInterval{true};
    std::atomic<int64_t> fUpdateCount{0};
    std::atomic<int32_t> fCleanupFrequency{30};
    std::atomic<int32_t> fRemoteUpdateInterval{1000};
    uint32_t fNextRemoteUpdate = 0;
    VRefPtr<VProgressIndicator> fProgressWindow;   // the progress window of a long action
    int32_t fSavedRemoteInterval = 1000;
    std::atomic<bool> fInited{false};
    std::atomic<VTaskID> fMonitorTask{0};
    VUUID fOwnUUID;
    std::atomic<bool> fUpdateForced{false};
    bool fUserAuthorized = false;
    bool fAuthorizationKnown = false;
    VSignalT_0 fSignalDidInit{VSignal::ESM_Posted};
    VSignalT_0 fSignalWillDeInit{VSignal::ESM_WaitForReceivers};
    VSignalT_1<VString> fSignalWantsToOpenLogFile{VSignal::ESM_Posted};
    VSignalT_0 fSignalWantsToRevealLogFolders{VSignal::ESM_Posted};
    VSignalT_3<int32_t, int32_t, VRefPtr<VValueBag>> fSignalTriggerAction{VSignal::ESM_Posted};
    // Posted, never waited for: the closing task must not hold up the monitor
    // task (which may need the run token the closing task holds).
    VSignalT_0 fSignalDeInitRequest{VSignal::ESM_Posted};
    VCriticalSection fActionLock;
    std::atomic<V8ZDatabase_application*> fDatabaseApplication{nullptr};
    bool fLocalDelegate = false;
    std::atomic<bool> fUpdating{false};
    std::atomic<uint16_t> fStreamingCount{0};
    std::map<VUUID, int64_t, VUUIDLess> fRequesters;
    std::map<int32_t, std::vector<VUUID>> fDataFamilies;
    bool fProgressConnected = false;
    std::mutex fIdleWorkLock;
    std::vector<std::function<void()>> fIdleWork;   // under fIdleWorkLock

    static V8ZMonitor* sMonitor;
    // The counter moves by one step per call; the step and the context
    // memory (255 unknown, 1 local, 0 remote) are read and changed in one
    // atomic exchange, so that two tasks never get the same identifier.
    static std::atomic<uint64_t> sIDState;
};

}   // namespace ovak
