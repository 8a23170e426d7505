// The monitor singleton: its life, its idle step on the monitor task, the
// update cycles of both contexts, the requesters and the identifier
// counter of the data model. The actions are in V8ZMonitorActions.cpp.
#include "design/monitor/V8ZMonitor.h"

#include <algorithm>
#include <climits>
#include <mutex>

#include "clientserver/V8ZControllerTask.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/server/V8ZServerUser.h"
#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/VShutdownAgent.h"
#include "design/monitor/detail/V8ZMonitorLocalDelegate.h"
#include "design/monitor/detail/V8ZMonitorRemoteDelegate.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VStream.h"
#include "platform/core/VTime.h"
#include "platform/ipc/VTask.h"
#include "security/V8ZCurrentUser.h"
#include "security/VAppSecurity.h"

namespace ovak {

namespace {

// Stands for a context not settled yet: GetNewID replaces it with one of the two below at its
// first call that finds a database.
constexpr uint8_t kContextUnknown = 255;
constexpr uint8_t kContextLocal = 1;
constexpr uint8_t kContextRemote = 0;

// A forced refresh waits this long at most, this long at a time.
constexpr int32_t kForcedWaitMs = 10000;
// Against the ten seconds above, a forced refresh looks at its flags about 40 times at most.
constexpr int32_t kForcedWaitStepMs = 250;
// The streaming wait's step, and the closing's wait for requests in flight.
constexpr int32_t kStreamingWaitStepMs = 17;
constexpr uint32_t kClosingStreamingWaitMs = 5000;
// Local sampling at every idle call cleans the history this often.
constexpr int64_t kEveryIdleCleanupCycles = 300;

// The last identifier and its context share one word, so that one compare-exchange changes both
// together. The cast through uint32_t keeps a negative identifier out of the context bits: -5 with
// context 0 packs to 0x00000000FFFFFFFB, where a plain widening would fill the upper half with
// ones.
constexpr uint64_t PackIDState(int32_t inLastID, uint8_t inContext)
{
    return (uint64_t(inContext) << 32) | uint64_t(uint32_t(inLastID));
}

// Cut to 32 bits, the clock wraps after about 49.7 days, so two readings are compared by their
// difference, never directly. For example 5 counts as after 0xFFFFFFFB, being 10 ms later; this
// holds while the two are less than about 24.8 days apart.
uint32_t mon_Now() { return uint32_t(VTaskMgr::GetMilliseconds()); }

// Whether the clock reading inWhen is at or after inNow (across the wrap).
bool mon_AtOrAfter(uint32_t inWhen, uint32_t inNow) { return int32_t(inWhen - inNow) >= 0; }

// Held around the sending of a monitor request, so that one task sends at a time; taken through
// monitor_LockRemoteRequests.
std::mutex sRemoteRequestLock;
std::mutex sQuitHandlerLock;
MonitorQuitFromServerHandler sQuitHandler;   // under sQuitHandlerLock

// The server users' requesters go with them.
void mon_ServerUserDetached(const VUUID& inUser)
{
    // Asked first because Get would make a monitor just to remove a user from it.
    if (V8ZMonitor::Exists(false))
        V8ZMonitor::Get()->RemoveRequester(inUser);
}

}   // namespace

// Guards the singleton pointer, the requesters and the data families. It has to be re-entrant:
// Init calls Get while holding it, and _Initialize takes it again through ForceUpdate and delegate
// steps only if those come to need it.
VCriticalSection V8ZMonitor::sCriticalSection;
// Owns one reference, given up by Destroy or by DeInit.
V8ZMonitor* V8ZMonitor::sMonitor = nullptr;
std::atomic<uint64_t> V8ZMonitor::sIDState{PackIDState(0, kContextUnknown)};

V8ZMonitor::V8ZMonitor() : IMessageable(VTaskID(0)) {}

// Makes the monitor at the first call, together with the two hooks that feed it: departing server
// users and idle passes. The pointer comes without a reference for the caller, so code that must
// outlast a closing retains it under the lock, as Idle and DeInit do.
V8ZMonitor* V8ZMonitor::Get()
{
    StLocker lock(&sCriticalSection);
    if (sMonitor == nullptr) {
        sMonitor = new V8ZMonitor;
        V8ZServerUser::SetDetachObserver(&mon_ServerUserDetached);
        // The timer process's idle passes run the monitor's idle step.
        clientserver_SetControllerIdleHook(&V8ZMonitor::Idle);
    }
    return sMonitor;
}

// With inRunning a paused, closing or stopped monitor counts as absent. Unlike Get, this never
// makes one.
bool V8ZMonitor::Exists(bool inRunning)
{
    StLocker lock(&sCriticalSection);
    if (sMonitor == nullptr)
        return false;
    return !inRunning || sMonitor->GetState() == kState_Running;
}

// Gives up the singleton's reference without the closing step that DeInit runs; what the monitor
// still holds then goes with its destructor.
void V8ZMonitor::Destroy()
{
    V8ZMonitor* monitor = nullptr;
    {
        StLocker lock(&sCriticalSection);
        monitor = sMonitor;
        sMonitor = nullptr;
    }
    // Released outside the lock: the model's controllers release their
    // monitor reference while they go.
    if (monitor != nullptr)
        monitor->Release();
}

V8ZMonitor::~V8ZMonitor()
{
    fSignalTriggerAction.Disconnect(this);
    fSignalDeInitRequest.Disconnect(this);
    if (fDelegate)
        fDelegate->SetMonitor(nullptr);
    // Dropped only after the delegate was told that its monitor is gone, so that a delegate held
    // elsewhere keeps no dangling pointer.
    fDelegate = nullptr;
    fProgressWindow = nullptr;
    AdoptDataController(nullptr);
}

bool V8ZMonitor::MonitorDialogCanBeOpened(V8ZDatabase_application* inApp)
{
    V8ZDatabase_application* app = inApp != nullptr ? inApp : gDatabase_application;
    if (app == nullptr)
        return false;
    // A database nobody else reaches (not served, not remote) has nothing
    // to administer.
    if (!app->IsRemote() && clientserver_GetApplicationServer() == nullptr)
        return false;
    // Comes before Get, which would otherwise make a monitor merely to answer the question.
    if (!Exists(false))
        return false;
    return Get()->IsCurrentUserAuthorized();
}

// Only names the database and sets the state. The model and the delegate are made by the first
// idle step that finds the running state, on the task that runs it.
void V8ZMonitor::Init(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr)
        return;
    StLocker lock(&sCriticalSection);
    V8ZMonitor* monitor = Get();
    monitor->Set8ZDatabaseApplication(inApp);
    monitor->SetState(kState_Running);
}

// Closes in one of three ways: a remote client sets the closing state and lets requests in flight
// end; a local monitor closes directly when this task is the monitor's or none is; otherwise the
// monitor's task is signalled to do it. The local reference keeps the object alive throughout.
// True is returned in every case, also when there is nothing to close.
bool V8ZMonitor::DeInit()
{
    VRefPtr<V8ZMonitor> monitor;
    {
        StLocker lock(&sCriticalSection);
        if (sMonitor == nullptr || sMonitor->Get8ZDatabaseApplication() == nullptr)
            return true;
        monitor = sMonitor;
    }
    // The monitor's task may have ended before (a remote client's timer
    // process, stopped with its controller): the closing step then runs on
    // this task. Nobody else would run it, and the model, the delegate and
    // the monitor, which hold each other, would never be let go.
    monitor->_TakeOverFromEndedTask();
    V8ZDatabase_application* app = monitor->Get8ZDatabaseApplication();
    if (app != nullptr && app->IsRemote()) {
        if (monitor->GetState() != kState_Closing)
            monitor->SetState(kState_Closing);
        monitor->_WaitUntilStreamingIsDone(kClosingStreamingWaitMs);
        // Without a monitor task nobody would run the closing step.
        if (monitor->_CurrentTaskIsIdleTask() || monitor->GetMonitorTaskID() == 0)
            monitor->_Idle();
    } else if (monitor->_CurrentTaskIsIdleTask() || monitor->GetMonitorTaskID() == 0) {
        monitor->_DeInitRequestHandler();
    } else {
        monitor->fSignalDeInitRequest.Trigger();
    }
    // Declared outside the locked block so that the singleton's reference is dropped after the
    // lock is given up.
    VRefPtr<V8ZMonitor> released;
    {
        StLocker lock(&sCriticalSection);
        // Compared again because the lock was free in the meantime: a singleton already cleared or
        // replaced is left alone.
        if (sMonitor == monitor.Get()) {
            released = AdoptRef(sMonitor);   // the singleton's reference
            sMonitor = nullptr;
        }
    }
    return true;
}

void V8ZMonitor::Idle()
{
    // The reference keeps the monitor alive through the step even if another task clears the
    // singleton; the step itself runs without this lock.
    VRefPtr<V8ZMonitor> monitor;
    {
        StLocker lock(&sCriticalSection);
        monitor = sMonitor;
    }
    if (monitor)
        monitor->_Idle();
}

// One step of the state machine. Closing undoes everything and ends in stopped; running first
// initialises, then does the periodic work on the monitor's task. Paused and stopped do nothing,
// so queued work and updates wait until a requester brings the state back to running.
void V8ZMonitor::_Idle()
{
    switch (GetState()) {
        case kState_Closing:
            _DeInitialize();
            SetState(kState_Stopped);
            break;
        case kState_Running:
            if (!IsInited()) {
                _Initialize();
                if (IsInited()) {
                    fSignalDidInit.Trigger();
                    StLocker lock(&sCriticalSection);
                    // Read again under the lock, since a closing may have been asked for during
                    // the initialisation or by a listener of the signal, and must not be
                    // overwritten. With no requester yet the monitor goes to sleep.
                    if (GetState() == kState_Running)
                        SetState(fRequesters.empty() ? kState_Paused : kState_Running);
                }
            } else if (_CurrentTaskIsIdleTask()) {
                std::vector<std::function<void()>> work;
                {
                    std::lock_guard<std::mutex> lock(fIdleWorkLock);
                    // Taken out in one swap so that the steps run without the lock. A step may
                    // therefore post another one, which runs at the next pass.
                    work.swap(fIdleWork);
                }
                for (const std::function<void()>& step : work)
                    step();
                // Runs ahead of the authorization test in _UpdateDataIfNeeded, so a pending
                // shutdown is noticed even when the current user may not administer.
                _CheckQuitFromServer();
                if (!fAuthorizationKnown)
                    ForceUpdateIsCurrentUserAuthorized(Get8ZDatabaseApplication());
                _UpdateDataIfNeeded();
            }
            break;
        default:
            break;
    }
}

// The caller owns the lock until the returned object goes. Both senders here keep it just around
// Send and read the answer without it.
std::unique_lock<std::mutex> monitor_LockRemoteRequests()
{
    std::unique_lock<std::mutex> lock(sRemoteRequestLock, std::defer_lock);
    if (!lock.try_lock()) {
        // Another task's request is under way: wait without the run token,
        // so that a cooperative process waiting here never stops the one
        // that sends.
        StReleaseRunToken released;
        lock.lock();
    }
    return lock;
}

void monitor_SetQuitFromServerHandler(MonitorQuitFromServerHandler inHandler)
{
    std::lock_guard<std::mutex> lock(sQuitHandlerLock);
    sQuitHandler = std::move(inHandler);
}

void V8ZMonitor::_CheckQuitFromServer()
{
    MonitorQuitFromServerHandler handler;
    {
        std::lock_guard<std::mutex> lock(sQuitHandlerLock);
        if (!sQuitHandler)
            return;
        // Copied so that the handler is called without the lock and may itself set another
        // handler.
        handler = sQuitHandler;
    }
    V8ZServer* server = clientserver_GetApplicationServer();
    VRefPtr<VShutdownAgent> agent = AdoptRef(server != nullptr ? server->RetainShutdownAgent() : nullptr);
    if (!agent)
        return;
    const VTime& deadline = agent->GetShutdownTime();
    // Due as soon as no remote user is left, or once the deadline has passed with users still
    // connected. A null deadline sets no limit: the server then waits for the last user.
    const bool due = server->GetRemoteServerUsersCount() == 0 ||
                     (!deadline.IsNullDate() && VTime::Now().GetStamp() >= deadline.GetStamp());
    if (!due)
        return;
    bool mayQuit = true;
    handler(&mayQuit);
}

// Runs on the task of the first idle step in the running state, which thereby becomes the
// monitor's task. The lock is held throughout, and a second call finds the monitor initialised and
// returns.
void V8ZMonitor::_Initialize()
{
    StLocker lock(&sCriticalSection);
    if (IsInited())
        return;
    fTimerArmed = false;
    fProgressWindow = nullptr;
    // The name under which this application stands among the requesters; a null identifier passed
    // to the requester methods means this one.
    fOwnUUID.Regenerate();
    const VTaskID task = VTask::GetCurrentID();
    // From here on _CurrentTaskIsIdleTask answers yes on this task alone, and the signals'
    // messages are directed to it as well.
    fMonitorTask.store(task);
    SetMessagingTask(task);
    if (fDataController == nullptr) {
        auto* model = new V8ZServerDataController;
        (void)model->Init();
        fDataController = model;
        fInited.store(true);
    }
    fDelegate = nullptr;
    if (V8ZDatabase_application* app = Get8ZDatabaseApplication()) {
        ForceUpdateIsCurrentUserAuthorized(app);
        _CreateDelegate();
    }
    fSignalTriggerAction.Connect(this, &V8ZMonitor::_TriggerActionHandler);
    // A remote client needs no closing signal, since DeInit closes it through its state; it
    // listens instead for messages the server sends.
    if (!IsRemoteContext())
        fSignalDeInitRequest.Connect(this, &V8ZMonitor::_DeInitRequestHandler);
    else if (V8ZDatabase_application* app = Get8ZDatabaseApplication())
        app->CreateSignalMail(VString("monitor_DoOnRemote"))->Connect(this, &V8ZMonitor::_DoOnRemoteHandler);
    // Families registered before the model existed had no effect on it, so its fetch flags are
    // worked out now.
    _ComputeFamiliesToFetch();
}

// Callable from any task: the work waits in order until a running idle step on the monitor's task
// takes it.
void V8ZMonitor::_PostToIdle(std::function<void()> inWork)
{
    std::lock_guard<std::mutex> lock(fIdleWorkLock);
    fIdleWork.push_back(std::move(inWork));
}

void V8ZMonitor::_DoOnRemoteHandler(V8ZDatabase*, VRefPtr<VValueBag> inBag)
{
    V8ZDatabase_application* app = Get8ZDatabaseApplication();
    int32_t kind = 0;
    VString path;
    // Only a message of kind 1 with a non-empty path is acted on; anything else is ignored.
    if (app == nullptr || !inBag || !inBag->GetLong(StPackedDictionaryKey("monitor_MessageKind"), kind) || kind != 1 ||
        !inBag->GetString(StPackedDictionaryKey("new_data_file_path"), path) || path.IsEmpty())
        return;
    // The compaction this client asked for is done: the server restarts on
    // the compacted data file.
    _PostToIdle([app, path] {
        VValueBag restart;
        (void)restart.SetString(StPackedDictionaryKey("new_data_file_path"), path);
        (void)app->SendRestartServerRequest(&restart, true);
    });
}

// Without an authorized user no delegate is made and the present one, if there is one, stays. The
// context decides between the remote and the local kind.
void V8ZMonitor::_CreateDelegate()
{
    if (!fAuthorizationKnown)
        ForceUpdateIsCurrentUserAuthorized(Get8ZDatabaseApplication());
    if (!fUserAuthorized)
        return;
    VRefPtr<I8ZMonitorDelegate> old = fDelegate;
    if (IsRemoteContext()) {
        fDelegate = AdoptRef<I8ZMonitorDelegate>(new V8ZMonitorRemoteDelegate(this));
        // Zero means no interval was chosen, and a remote client then asks the server every 1000
        // ms.
        if (fRemoteUpdateInterval.load() == 0)
            fRemoteUpdateInterval.store(1000);
        // Remembers the regular pace, to which _UpdateDataIfNeeded returns once no progress window
        // is up.
        fSavedRemoteInterval = fRemoteUpdateInterval.load();
        fLocalDelegate = false;
    } else {
        fDelegate = AdoptRef<I8ZMonitorDelegate>(new V8ZMonitorLocalDelegate(this));
        fLocalDelegate = true;
    }
    if (old && old != fDelegate)
        old->SetMonitor(nullptr);
}

// Does its work only on the monitor's task and leaves everything in place on another, which is why
// DeInit first takes over from a task that has ended.
void V8ZMonitor::_DeInitialize()
{
    StLocker lock(&sCriticalSection);
    if (!_CurrentTaskIsIdleTask())
        return;
    // Sent while the model and the delegate are still there, so that listeners can let go of them
    // in good order.
    fSignalWillDeInit.Trigger();
    fMonitorTask.store(0);
    V8ZServerDataController* model = nullptr;
    {
        model = fDataController;
        // Cleared before the model shuts down, so that code looking for the model meanwhile finds
        // none instead of one half closed.
        fDataController = nullptr;
        fInited.store(false);
    }
    if (model != nullptr) {
        (void)model->DeInit();
        model->Release();
    }
    if (fDelegate)
        fDelegate->SetMonitor(nullptr);
    fDelegate = nullptr;
    fRequesters.clear();
    fSignalTriggerAction.Disconnect(this);
    fSignalDeInitRequest.Disconnect(this);
    if (V8ZDatabase_application* app = Get8ZDatabaseApplication())
        if (V8ZDatabase::SignalMail* mail = app->GetSignalMail(VString("monitor_DoOnRemote")))
            mail->Disconnect(this);
    fUserAuthorized = false;
    fAuthorizationKnown = false;
    // Comes last because disconnecting the server's messages above still needs the database.
    Set8ZDatabaseApplication(nullptr);
}

void V8ZMonitor::_DeInitRequestHandler()
{
    // Posted by DeInit, which gives the process's reference up at once: the
    // delegate's reference, dropped while closing, may be the last one, and
    // the closing goes on to its end.
    VRefPtr<V8ZMonitor> keep(this);
    if (GetState() != kState_Closing)
        SetState(kState_Closing);
    _Idle();
}

// Null always goes through, and so does a first database that is still opening; only the
// replacement of a watched database waits until the new one is open.
void V8ZMonitor::Set8ZDatabaseApplication(V8ZDatabase_application* inDatabase)
{
    V8ZDatabase_application* current = fDatabaseApplication.load();
    if (inDatabase == current)
        return;
    // A database still opening is not taken over the one watched now.
    if (inDatabase != nullptr && current != nullptr && inDatabase->GetOpenStatus() != 0)
        return;
    fDatabaseApplication.store(inDatabase);
}

bool V8ZMonitor::IsRemoteContext() const
{
    const V8ZDatabase_application* app = Get8ZDatabaseApplication();
    return app != nullptr && app->IsRemote();
}

// Takes over the caller's reference on the controller and releases the previous one outside the
// lock. Null removes the model and marks the monitor as not initialised; adopting the same
// controller again releases nothing.
void V8ZMonitor::AdoptDataController(V8ZServerDataController* inController)
{
    V8ZServerDataController* old = nullptr;
    {
        StLocker lock(&sCriticalSection);
        old = fDataController;
        fDataController = inController;
        fInited.store(inController != nullptr);
    }
    if (old != nullptr && old != inController)
        old->Release();
}

// Makes the model at once on the caller's task, replacing the present one, where Init alone leaves
// that to an idle step.
void V8ZMonitor::StartDataModel(V8ZDatabase_application* inDatabase)
{
    V8ZMonitor* monitor = Get();
    monitor->Set8ZDatabaseApplication(inDatabase);
    auto* model = new V8ZServerDataController;
    (void)model->Init();
    monitor->AdoptDataController(model);
    // The timer process's next idle step takes the monitor over.
    Init(inDatabase);
}

// Stops everything but keeps the singleton, so that StartDataModel can be called again. The state
// becomes stopped before the model is released, and later idle passes then do nothing.
void V8ZMonitor::StopDataModel()
{
    if (!Exists(false))
        return;
    V8ZMonitor* monitor = Get();
    {
        StLocker lock(&sCriticalSection);
        monitor->fMonitorTask.store(0);
        monitor->fRequesters.clear();
        if (monitor->fDelegate)
            monitor->fDelegate->SetMonitor(nullptr);
        monitor->fDelegate = nullptr;
        monitor->fAuthorizationKnown = false;
        monitor->fUserAuthorized = false;
        monitor->SetState(kState_Stopped);
    }
    monitor->fSignalTriggerAction.Disconnect(monitor);
    monitor->fSignalDeInitRequest.Disconnect(monitor);
    monitor->AdoptDataController(nullptr);
    monitor->Set8ZDatabaseApplication(nullptr);
}

bool V8ZMonitor::IsCurrentUserAuthorized()
{
    if (!fAuthorizationKnown)
        ForceUpdateIsCurrentUserAuthorized(Get8ZDatabaseApplication());
    return fUserAuthorized;
}

// Looks at the given database, then the watched one, then the application's. With none, or with
// one still opening, it returns before the answer is marked as known, so that a first question is
// put again later. While quitting the answer is no, and that one is kept.
void V8ZMonitor::ForceUpdateIsCurrentUserAuthorized(V8ZDatabase_application* inApp)
{
    fUserAuthorized = false;
    V8ZDatabase_application* app = inApp != nullptr ? inApp : Get8ZDatabaseApplication();
    if (app == nullptr)
        app = gDatabase_application;
    if (app == nullptr || app->GetOpenStatus() != 0)
        return;
    if (!opening_IsQuitting()) {
        const V8ZCurrentUser current(GetAppSecurity());
        fUserAuthorized = current.IsCurrentUserAdmin() || current.IsCurrentUserDesigner(false);
    }
    fAuthorizationKnown = true;
}

void V8ZMonitor::UpdateIsCurrentUserAuthorizedIfNeeded(V8ZDatabase_application* inApp)
{
    if (!fAuthorizationKnown)
        ForceUpdateIsCurrentUserAuthorized(inApp);
}

void V8ZMonitor::_TakeOverFromEndedTask()
{
    const VTaskID id = fMonitorTask.load();
    if (id == 0 || id == VTask::GetCurrentID())
        return;
    VRefPtr<VTask> task = AdoptRef(VTaskMgr::RetainTaskByID(id));
    if (task && !task->IsDying())
        return;
    // Only a task that is gone is replaced: a live one may be changing it.
    VTaskID expected = id;
    // The exchange succeeds only if the ended task is still the recorded one, so of two tasks
    // closing at once just one takes its place.
    if (fMonitorTask.compare_exchange_strong(expected, VTask::GetCurrentID()))
        SetMessagingTask(VTask::GetCurrentID());
}

bool V8ZMonitor::_CurrentTaskIsIdleTask(bool) const
{
    // Zero matches no task: before the initialisation and after the closing the answer is no
    // everywhere.
    const VTaskID task = fMonitorTask.load();
    return task != 0 && task == VTask::GetCurrentID();
}

// ---------------------------------------------------------------------------
// Update cycles

void V8ZMonitor::_UpdateDataIfNeeded()
{
    V8ZServerDataController* model = GetDataController();
    if (model == nullptr || !IsInited() || !fUserAuthorized)
        return;
    // Raised before the forced flag is lowered, because ForceValuesUpdate waits until both are
    // down and would otherwise return between the two. Every way out below has to lower it again.
    fUpdating.store(true);
    const uint32_t now = mon_Now();
    if (IsRemoteContext()) {
        if (fProgressWindow && fProgressWindow->IsInterruptionRequested()) {
            if (auto* remote = dynamic_cast<V8ZMonitorRemoteDelegate*>(fDelegate.Get()))
                remote->HandleUserCanceledProgressIndicator();
        }
        // A forced refresh disarms the timer, so the test below lets the request go out at once.
        if (fUpdateForced.exchange(false))
            fTimerArmed = false;
        const int32_t interval = fRemoteUpdateInterval.load();
        // The request waits until the clock is past the due time: due at 6000, a pass at 6000
        // still returns and one at 6001 sends. With an interval of 0 only the first request and
        // forced ones go out.
        if (fTimerArmed && (interval <= 0 || mon_AtOrAfter(fNextRemoteUpdate, now))) {
            fUpdating.store(false);
            return;
        }
        // An interval that differs from the saved one lasts only while a progress window is up.
        if (!fProgressWindow && fSavedRemoteInterval != interval)
            fRemoteUpdateInterval.store(fSavedRemoteInterval);
        (void)_SendUpdateRequest();
        // The clock is read again, so the interval counts from the end of the request and a slow
        // server is not asked without a pause.
        fNextRemoteUpdate = mon_Now() + uint32_t(std::max(0, fRemoteUpdateInterval.load()));
        fTimerArmed = true;
        const int64_t count = ++fUpdateCount;
        if (count % std::max(1, fCleanupFrequency.load()) == 0)
            model->CleanupAddedAndDeletedObjects();
        fUpdating.store(false);
        return;
    }
    bool forced = false;
    if (fUpdateForced.load()) {
        model->ForceValuesUpdate();
        fNextLocalUpdate = 0;
        fUpdateForced.store(false);
        forced = true;
    }
    const int32_t interval = fLocalUpdateInterval.load();
    // With interval 0 the values are sampled at every pass, and the history is cleaned at every
    // 300th only.
    if (interval == 0) {
        model->UpdateValuesIfNeeded();
        if (++fUpdateCount % kEveryIdleCleanupCycles != 0) {
            fUpdating.store(false);
            return;
        }
    } else {
        if (!forced && fTimerArmed && (interval <= 0 || mon_AtOrAfter(fNextLocalUpdate, now))) {
            fUpdating.store(false);
            return;
        }
        model->UpdateValuesIfNeeded();
        _AdjustAutomaticLocalInterval();
        fNextLocalUpdate = mon_Now() + uint32_t(std::max(0, fLocalUpdateInterval.load()));
        fTimerArmed = true;
        if (++fUpdateCount % std::max(1, fCleanupFrequency.load()) != 0) {
            fUpdating.store(false);
            return;
        }
    }
    {
        StLocker lock(&sCriticalSection);
        // The window of this application reads the model itself: it has
        // seen every version there is.
        if (auto own = fRequesters.find(fOwnUUID); own != fRequesters.end())
            own->second = model->GetVersion();
        // History can go only up to what the slowest requester has taken in: with versions 12, 7
        // and 30 the limit is 7. Without requesters the limit is 0.
        int64_t least = INT64_MAX;
        for (const auto& [uuid, version] : fRequesters)
            least = std::min(least, version);
        model->SetCanCleanUntilVersion(least == INT64_MAX ? 0 : least);
    }
    model->CleanupAddedAndDeletedObjects();
    fUpdating.store(false);
}

void V8ZMonitor::_AdjustAutomaticLocalInterval()
{
    V8ZServerDataController* model = GetDataController();
    if (!fAutomaticLocalInterval.load() || model == nullptr)
        return;
    const int32_t n = model->GetTotalCountOfVVCs();
    // The more value controllers, the longer the pause: 999 give 1000 ms, 2300 give 2300 ms, 4499
    // give 4499 ms, and from 4500 on it is 5000 ms.
    fLocalUpdateInterval.store(n <= 999 ? 1000 : n <= 4499 ? n : 5000);
}

VError V8ZMonitor::_SendUpdateRequest()
{
    V8ZDatabase_application* app = Get8ZDatabaseApplication();
    V8ZServerDataController* model = GetDataController();
    if (GetState() != kState_Running || opening_IsQuitting() || app == nullptr || model == nullptr)
        return VE_OK;
    // Counted up to the end of the reading, for _WaitUntilStreamingIsDone; a return added in
    // between would leave the closing waiting for its full time.
    ++fStreamingCount;
    // The client has taken in everything up to its version.
    model->SetCanCleanUntilVersion(model->GetVersion());
    St8ZRequest request(app, kRequest_MonitorUpdate);
    VStream* out = request->GetOutputStream();
    (void)out->PutLong8(model->GetVersion());
    (void)out->PutLong(int32_t(model->GetTimeOfLastChange()));
    (void)out->PutLong8(model->GetVersion());
    VError err = VE_OK;
    {
        std::unique_lock<std::mutex> lock = monitor_LockRemoteRequests();
        err = request->Send();
    }
    if (err == VE_OK && request->GetError8Z() != 0)
        err = VE_UNKNOWN_ERROR;
    // Sending can take long, so the answer is read only if the singleton is still there
    // afterwards.
    if (err == VE_OK && Exists(false))
        err = model->ReadFromStream(request->GetInputStream());
    --fStreamingCount;
    return err;
}

void V8ZMonitor::_WaitUntilStreamingIsDone(uint32_t inTimeoutMs)
{
    // A local delegate streams nothing, and the monitor's task would be waiting for its own
    // request.
    if (fLocalDelegate || _CurrentTaskIsIdleTask())
        return;
    const uint32_t start = mon_Now();
    // Zero asks for practically no limit, about 49.7 days. The unsigned difference below stays
    // right when the clock wraps.
    const uint32_t limit = inTimeoutMs == 0 ? 4294957295u : inTimeoutMs;
    // The sleep gives the run token up, so that the monitor task can end
    // the requests it has in flight.
    while (fStreamingCount.load() != 0 && mon_Now() - start < limit)
        VTask::Sleep(kStreamingWaitStepMs);
}

// Without inWait it only raises the flag for the next idle step. With it, the caller sleeps until
// the update is done, the state is no longer running or ten seconds have passed, so a return does
// not prove that the values are fresh.
void V8ZMonitor::ForceValuesUpdate(bool inWait)
{
    fUpdateForced.store(true);
    if (!inWait || GetState() != kState_Running)
        return;
    // The monitor's own task does the update here, since by sleeping it would hold up the very
    // step it waits for.
    if (_CurrentTaskIsIdleTask()) {
        _UpdateDataIfNeeded();
        return;
    }
    const int64_t deadline = VTaskMgr::GetMilliseconds() + kForcedWaitMs;
    while ((fUpdateForced.load() || fUpdating.load()) && GetState() == kState_Running &&
           VTaskMgr::GetMilliseconds() < deadline)
        VTask::Sleep(kForcedWaitStepMs);
}

// ---------------------------------------------------------------------------
// Intervals

bool V8ZMonitor::_SendMonitorRequest(int32_t inAction, int32_t inSourceID, const std::vector<int32_t>& inValues,
                                     int32_t* outValue)
{
    // Writes the action, the source, a zero and then the values in the given order; the answer is
    // an 8-byte error, followed by one value if the caller wants it. On any failure outValue is
    // left as it was.
    V8ZDatabase_application* app = Get8ZDatabaseApplication();
    if (app == nullptr)
        return false;
    St8ZRequest request(app, kRequest_MonitorAction);
    VStream* out = request->GetOutputStream();
    (void)out->PutLong(inAction);
    (void)out->PutLong(inSourceID);
    (void)out->PutLong(0);
    for (int32_t value : inValues)
        (void)out->PutLong(value);
    VError sent = VE_OK;
    {
        std::unique_lock<std::mutex> lock = monitor_LockRemoteRequests();
        sent = request->Send();
    }
    if (sent != VE_OK || request->GetError8Z() != 0)
        return false;
    VStream* in = request->GetInputStream();
    const uint64_t error = uint64_t(in->GetLong8());
    if (in->GetLastError() != VE_OK || error != 0)
        return false;
    if (outValue != nullptr) {
        const int32_t value = in->GetLong();
        if (in->GetLastError() != VE_OK)
            return false;
        *outValue = value;
    }
    return true;
}

void V8ZMonitor::SetLocalUpdateInterval(int32_t inInterval)
{
    // A negative interval becomes 0. On a remote client the setting goes to the server and the
    // local field stays unchanged.
    const int32_t interval = std::max(0, inInterval);
    if (IsRemoteContext()) {
        (void)_SendMonitorRequest(kMonitorAction_SetLocalUpdateInterval, kOwnSourceID, {interval}, nullptr);
        return;
    }
    fLocalUpdateInterval.store(interval);
    fAutomaticLocalInterval.store(interval <= 0);
}

int32_t V8ZMonitor::GetLocalUpdateInterval()
{
    if (IsRemoteContext()) {
        int32_t interval = 0;
        if (_SendMonitorRequest(kMonitorAction_GetLocalUpdateInterval, kOwnSourceID, {}, &interval))
            fLocalUpdateInterval.store(interval);
    }
    // When the server does not answer, this is the last value known here.
    return fLocalUpdateInterval.load();
}

void V8ZMonitor::SetRemoteUpdateInterval(int32_t inInterval)
{
    const int32_t interval = inInterval < 0 ? 1000 : inInterval;
    fRemoteUpdateInterval.store(interval);
    // Both fields change together; otherwise the next update would put the old interval back.
    fSavedRemoteInterval = interval;
}

void V8ZMonitor::SetLocalCleanupFrequency(int32_t inFrequency)
{
    const int32_t frequency = inFrequency < 1 ? 30 : inFrequency;
    if (IsRemoteContext()) {
        (void)_SendMonitorRequest(kMonitorAction_SetLocalCleanupFrequency, kOwnSourceID, {frequency}, nullptr);
        return;
    }
    fCleanupFrequency.store(frequency);
}

void V8ZMonitor::SetUpdateIntervalAndHistoryDuration(int32_t inType, int32_t inDuration, int32_t inInterval)
{
    // The interval is sent before the duration, the reverse of the parameter order.
    if (IsRemoteContext()) {
        (void)_SendMonitorRequest(kMonitorAction_SetUpdateIntervalAndHistoryDuration, kOwnSourceID,
                                  {inType, inInterval, inDuration}, nullptr);
        return;
    }
    V8ZServerDataController* model = GetDataController();
    if (model == nullptr)
        return;
    VRefPtr<VValueController> value = AdoptRef(model->RetainValueControllerWithType(inType));
    if (!value)
        return;
    // A duration of -1 hands the history to automatic updating, and the interval is then ignored;
    // other negative durations count as 0.
    if (inDuration == -1) {
        value->SetHistoryAutoUpdateInfos(true);
    } else {
        value->SetHistoryAutoUpdateInfos(false);
        value->SetHistoryDuration(uint32_t(std::max(0, inDuration)));
        value->SetMinimumIntervalUpdate(inInterval);
    }
    value->ForceNextUpdate(false);
}

// ---------------------------------------------------------------------------
// Requesters

void V8ZMonitor::AddRequester(const VUUID& inRequester)
{
    const VUUID requester = inRequester.IsNullUUID() ? fOwnUUID : inRequester;
    {
        StLocker lock(&sCriticalSection);
        // Zero means nothing taken in yet, which holds the cleaning back until the requester's
        // version is filed. Adding a known requester again also resets it.
        fRequesters[requester] = 0;
        SetState(kState_Running);
    }
    if (IsRemoteContext() && inRequester.IsNullUUID())
        (void)_SendMonitorRequest(kMonitorAction_AddRequester, 0, {}, nullptr);
}

void V8ZMonitor::RemoveRequester(const VUUID& inRequester)
{
    if (Get8ZDatabaseApplication() == nullptr && fRequesters.empty())
        return;
    const VUUID requester = inRequester.IsNullUUID() ? fOwnUUID : inRequester;
    bool removed = false;
    {
        StLocker lock(&sCriticalSection);
        auto it = fRequesters.find(requester);
        if (it != fRequesters.end()) {
            // A requester leaves every family it was in. Emptied families are erased, since
            // _ComputeFamiliesToFetch goes by the presence of the key alone.
            for (auto family = fDataFamilies.begin(); family != fDataFamilies.end();) {
                auto& list = family->second;
                if (auto found = std::find(list.begin(), list.end(), requester); found != list.end())
                    list.erase(found);
                family = list.empty() ? fDataFamilies.erase(family) : std::next(family);
            }
            fRequesters.erase(it);
            removed = true;
            // Only these two states follow the number of requesters; a closing or stopped monitor
            // is not brought back.
            if (GetState() == kState_Running || GetState() == kState_Paused)
                SetState(fRequesters.empty() ? kState_Paused : kState_Running);
            if (fRequesters.empty())
                fDataFamilies.clear();
            _ComputeFamiliesToFetch();
        }
    }
    // Sent after the lock is released, so that a slow server does not hold up other tasks; just
    // this application's own registration is passed on.
    if (removed && IsRemoteContext() && inRequester.IsNullUUID())
        (void)_SendMonitorRequest(kMonitorAction_RemoveRequester, 0, {}, nullptr);
}

void V8ZMonitor::AddDataFamilyRequester(const VUUID& inRequester, E8ZMonitorDataFamily inFamily)
{
    if (inFamily == kMonitorFamily_Both) {
        AddDataFamilyRequester(inRequester, kMonitorFamily_Users);
        AddDataFamilyRequester(inRequester, kMonitorFamily_Processes);
        return;
    }
    if (inFamily != kMonitorFamily_Users && inFamily != kMonitorFamily_Processes)
        return;
    const VUUID requester = inRequester.IsNullUUID() ? fOwnUUID : inRequester;
    {
        StLocker lock(&sCriticalSection);
        auto& list = fDataFamilies[inFamily];
        // Kept free of duplicates because a removal erases one entry only.
        if (std::find(list.begin(), list.end(), requester) == list.end())
            list.push_back(requester);
        _ComputeFamiliesToFetch();
    }
    if (IsRemoteContext() && inRequester.IsNullUUID())
        (void)_SendMonitorRequest(kMonitorAction_AddDataFamilyRequester, 0, {inFamily}, nullptr);
}

void V8ZMonitor::RemoveDataFamilyRequester(const VUUID& inRequester, E8ZMonitorDataFamily inFamily)
{
    if (inFamily == kMonitorFamily_Both) {
        RemoveDataFamilyRequester(inRequester, kMonitorFamily_Users);
        RemoveDataFamilyRequester(inRequester, kMonitorFamily_Processes);
        return;
    }
    const VUUID requester = inRequester.IsNullUUID() ? fOwnUUID : inRequester;
    {
        StLocker lock(&sCriticalSection);
        // Looked up with find, as the index operator would add an empty family that then counts as
        // wanted.
        if (auto family = fDataFamilies.find(inFamily); family != fDataFamilies.end()) {
            auto& list = family->second;
            if (auto found = std::find(list.begin(), list.end(), requester); found != list.end())
                list.erase(found);
            if (list.empty())
                fDataFamilies.erase(family);
        }
        _ComputeFamiliesToFetch();
    }
    if (IsRemoteContext() && inRequester.IsNullUUID())
        (void)_SendMonitorRequest(kMonitorAction_RemoveDataFamilyRequester, 0, {inFamily}, nullptr);
}

// Records how far a requester has read and returns the limit common to all. An unknown one is
// added and sets the monitor running; a negative version counts as 0. With versions 40 and 25,
// raising the 25 to 60 returns 40.
int64_t V8ZMonitor::FileRequesterVersion(const VUUID& inRequester, int64_t inCanCleanUntil)
{
    StLocker lock(&sCriticalSection);
    if (fRequesters.find(inRequester) == fRequesters.end())
        SetState(kState_Running);
    fRequesters[inRequester] = std::max<int64_t>(0, inCanCleanUntil);
    int64_t least = INT64_MAX;
    for (const auto& [uuid, version] : fRequesters)
        least = std::min(least, version);
    return least == INT64_MAX ? 0 : least;
}

size_t V8ZMonitor::CountRequesters() const
{
    StLocker lock(&sCriticalSection);
    return fRequesters.size();
}

bool V8ZMonitor::HasRequester(const VUUID& inRequester) const
{
    StLocker lock(&sCriticalSection);
    return fRequesters.count(inRequester.IsNullUUID() ? fOwnUUID : inRequester) != 0;
}

std::vector<VUUID> V8ZMonitor::GetDataFamilyRequesters(E8ZMonitorDataFamily inFamily) const
{
    StLocker lock(&sCriticalSection);
    auto it = fDataFamilies.find(inFamily);
    // Returns a copy, which stays valid after the lock is released.
    return it != fDataFamilies.end() ? it->second : std::vector<VUUID>();
}

void V8ZMonitor::_ComputeFamiliesToFetch()
{
    V8ZServerDataController* model = GetDataController();
    // Without a model nothing is lost: _Initialize calls this again once there is one.
    if (model == nullptr)
        return;
    if (fDataFamilies.empty()) {
        model->SetDoUpdateUsersVVCs(false);
        model->SetDoUpdateProcessesVVCs(false);
        return;
    }
    model->SetDoUpdateUsersVVCs(fDataFamilies.count(kMonitorFamily_Users) != 0);
    model->SetDoUpdateProcessesVVCs(fDataFamilies.count(kMonitorFamily_Processes) != 0);
}

// ---------------------------------------------------------------------------
// Identifiers

int32_t V8ZMonitor::GetNewID()
{
    // Lock-free: each round works out the next state from the one read, and a failed exchange
    // loads the current state for another try, so two tasks never get the same step of the
    // counter.
    uint64_t state = sIDState.load();
    for (;;) {
        int32_t last = int32_t(uint32_t(state));
        uint8_t context = uint8_t(state >> 32);
        const V8ZDatabase_application* database = gDatabase_application;
        const bool remote = database != nullptr && database->IsRemote();
        // Settled at the first call with a database and kept from then on. A local database counts
        // 1, 2, 3, a remote one from the start -1, -2, -3.
        if (context == kContextUnknown && database != nullptr)
            context = remote ? kContextRemote : kContextLocal;
        int32_t step = 1;
        if (database != nullptr && context == kContextLocal) {
            // A database that turned remote continues below zero, from the
            // negated last positive identifier.
            if (remote && last > 0) {
                context = kContextRemote;
                // After a last local identifier of 7 the next one is -8.
                last = -last;
                step = -1;
            }
        } else {
            step = context == kContextRemote ? -1 : 1;
        }
        // Added as unsigned numbers, so that the counter wraps at its end instead of overflowing a
        // signed value.
        const int32_t next = int32_t(uint32_t(last) + uint32_t(step));
        if (sIDState.compare_exchange_weak(state, PackIDState(next, context)))
            return next;
    }
}

void V8ZMonitor::ResetIDsForTest() { sIDState.store(PackIDState(0, kContextUnknown)); }

}   // namespace ovak
