// The controller task (see V8ZControllerTask.h).
#include "clientserver/V8ZControllerTask.h"

#include "clientserver/V8ZClientProcessManager.h"

#include <chrono>
#include <mutex>

#include "clientserver/V8ZClientProcessManager.h"
#include "clientserver/V8ZNetLog.h"
#include "clientserver/V8ZRequest.h"
#include "clientserver/V8ZServerShutdownHandler.h"
#include "clientserver/detail/V8ZServiceConnectionHandler.h"
#include "clientserver/detail/V8ZStructureUpdate.h"
#include "clientserver/server/V8ZServer.h"
#include "methods/GroupMgr.h"
#include "database/VDBStructureNotices.h"
#include "database/VDesignNotices.h"
#include "database/VFormList.h"
#include "designlists/VDesignFilters.h"
#include "designlists/VDesignLists.h"
#include "database/VMethodList.h"
#include "pictures/V8ZPictureManager.h"
#include "platform/core/VValueBag.h"
#include "soap/VProcInfoManager.h"
#include "clientserver/detail/VNetworkFatalErrorDialogDelegate.h"
#include "values/calling/VDialogPresenter.h"
#include "clientserver/V8ZConnection.h"
#include "clientserver/V8ZNetFacade.h"
#include "opening/chain/V8ZServerConnection.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "opening/windows/V8ZWindows.h"
#include "platform/ipc/VTask.h"
#include "platform/core/VLog.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

namespace {

// How long the process waits for an application event between passes.
constexpr int32_t kControllerWaitMs = 50;
// After this long StopUsingDatabase says in the log that it still waits
// for the loop to end.
constexpr int32_t kStopWaitMs = 10000;

std::atomic<ControllerIdleHook> sIdleHook{nullptr};

std::mutex sInstanceMutex;
V8ZControllerTask* sInstance = nullptr;   // retained by its process

// Waits for the next application event, at most kControllerWaitMs: a wait
// the scheduler cuts short (it keeps no turn for the process) still
// lasts, so that the process never spins. Whether an event came.
bool ct_WaitNextEvent()
{
    const int64_t start = VTaskMgr::GetMilliseconds();
    V8ZCommand command;
    if (RetainNext8ZEvent(kControllerWaitMs, command))
        return true;
    const int64_t left = kControllerWaitMs - (VTaskMgr::GetMilliseconds() - start);
    if (left > 0)
        (void)VTask::WaitAndExecuteMessages(int32_t(left));
    return false;
}

// The progress windows of long operations and the process's own windows
// (the alert of a lost server among them) get their idle time.
void ct_IdleWindowsAndProgress()
{
    IdleWindows();
    if (V8ZProgressManager* progress = V8ZProgressManager::Get())
        progress->Idle();
    if (ControllerIdleHook hook = sIdleHook.load(); hook != nullptr)
        hook();
}

bool ct_IsDying(V8ZTaskConcrete* inProcess)
{
    return inProcess == nullptr || inProcess->GetTask() == nullptr || inProcess->GetTask()->IsDying();
}

}   // namespace

bool V8ZControllerTask::StartTask()
{
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    if (sInstance != nullptr)
        return true;
    auto* task = new V8ZControllerTask();
    // The process holds the instance; it lets it go when it ends.
    int32_t number = 0;
    if (!New8ZTask(&V8ZControllerTask::_RunProc, 0, VString("Timer Process"), kControllerTaskType,
                   reinterpret_cast<void*>(uintptr_t(64)), task, &number)) {
        task->Release();
        return false;
    }
    task->fProcess.store(number);
    sInstance = task;
    task->Release();   // the process's reference remains
    return true;
}

void V8ZControllerTask::KillTask(int32_t inWaitMs)
{
    int32_t number = GetProcessID();
    if (number < 1)
        return;
    VRefPtr<V8ZTaskConcrete> process(Get8ZTask(number), false);
    if (!process || process->GetTask() == nullptr)
        return;
    process->GetTask()->Kill();
    if (inWaitMs == 0 || GetCurrent8ZTask() == process.Get())
        return;
    const int64_t deadline = VTaskMgr::GetMilliseconds() + inWaitMs;
    while (!process->GetTask()->IsDead() && VTaskMgr::GetMilliseconds() < deadline) {
        if (VTask::IsCurrentMain())
            scanprocess(false, true);
        (void)process->GetTask()->WaitForDeath(10);
    }
}

int32_t V8ZControllerTask::GetProcessID()
{
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    return sInstance != nullptr ? sInstance->fProcess.load() : -1;
}

V8ZControllerTask* V8ZControllerTask::Get()
{
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    return sInstance;
}

V8ZControllerTask::V8ZControllerTask() = default;
V8ZControllerTask::~V8ZControllerTask()
{
    if (fFatalDialog != nullptr)
        V8ZDialog::CloseAndRelease(fFatalDialog, false);
}

void V8ZControllerTask::AdoptServiceConnectionHandler(V8ZServiceConnectionHandler* inHandler)
{
    fHandler.reset(inHandler);
    fHasHandler.store(inHandler != nullptr);
}

void V8ZControllerTask::StartUsingDatabase(V8ZDatabase_application* inApp)
{
    fApp.store(inApp);
    fUseDatabase.store(inApp != nullptr);
}

void V8ZControllerTask::StopUsingDatabase()
{
    fUseDatabase.store(false);
    VRefPtr<V8ZTaskConcrete> process(Get8ZTask(fProcess.load()), false);
    if (!process || GetCurrent8ZTask() == process.Get())
        return;
    // The loop leaves at its next pass; the main task keeps the scheduler
    // turning meanwhile, another task its own messages. It is waited for
    // however long it takes: the caller closes the database next, which the
    // loop reads until it has left (on a loaded machine a pass can outlast
    // any fixed limit).
    const int64_t noteAt = VTaskMgr::GetMilliseconds() + kStopWaitMs;
    bool noted = false;
    while (fRunningWithDatabase.load() && process->IsAlive()) {
        if (VTask::IsCurrentMain())
            scanprocess(false, true);
        else
            (void)VTask::ExecuteMessagesWithTimeout(kControllerWaitMs);
        if (!noted && VTaskMgr::GetMilliseconds() > noteAt) {
            noted = true;
            LogNetMessage(VString("The controller process is still leaving the database; the close waits for it."),
                          nullptr, nullptr, kLOG_WARNING, 0);
        }
    }
}

void V8ZControllerTask::_RunProc(V8ZTaskConcrete* inProcess, IRefCountable* inParams)
{
    auto* task = static_cast<V8ZControllerTask*>(inParams);
    task->_Run(inProcess);
    std::lock_guard<std::mutex> lock(sInstanceMutex);
    if (sInstance == task)
        sInstance = nullptr;
}

void V8ZControllerTask::_Run(V8ZTaskConcrete* inProcess)
{
    fProcess.store(inProcess->GetNumber());
    // The progress windows of every process open and idle in this one.
    V8ZProgressManager::Init();
    const int32_t receiver = ConnectCriticalNetworkError(
        [this](V8ZDatabase_application* inApp, VError inError) { _NetworkFatalError(inApp, inError); });
    while (!ct_IsDying(inProcess)) {
        if (V8ZDatabase_application* app = fApp.load(); fUseDatabase.load() && app != nullptr) {
            _RunWithDatabase(inProcess, app);
            continue;
        }
        if (!ct_WaitNextEvent())
            ct_IdleWindowsAndProgress();
    }
    DisconnectCriticalNetworkError(receiver);
    if (V8ZProgressManager* progress = V8ZProgressManager::Get())
        progress->Cleanup();
}

void V8ZControllerTask::_RunWithDatabase(V8ZTaskConcrete* inProcess, V8ZDatabase_application* inApp)
{
    fRunningWithDatabase.store(true);
    fNetworkFatalError.store(false);
    _ConnectNotifications(inApp);
    // The server's structure notices reach this process, whose waits
    // between passes deliver them.
    clientserver_WatchStructureChanges(inApp);
    AdoptServiceConnectionHandler(V8ZServiceConnectionHandler::Create(inApp));
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextWash = Clock::now() + std::chrono::minutes(10);
    Clock::time_point nextPictureCheck = Clock::now() + std::chrono::seconds(10);
    while (!ct_IsDying(inProcess) && fUseDatabase.load()) {
        const bool event = ct_WaitNextEvent();
        if (!fUseDatabase.load())
            break;
        _ShowPendingFatalError();
        (void)_Idle_ServiceConnection();
        if (!event)
            _IdleChain();
        // Cached pictures nobody uses are freed every ten minutes; a remote
        // client follows the server's picture library every ten seconds.
        const Clock::time_point now = Clock::now();
        if (now >= nextWash) {
            V8ZPictureManager::AutoWashAll(true);
            nextWash = now + std::chrono::minutes(10);
        }
        if (inApp->IsRemote() && now >= nextPictureCheck) {
            V8ZPictureManager::UpdateAllLibraries();
            nextPictureCheck = now + std::chrono::seconds(10);
        }
    }
    AdoptServiceConnectionHandler(nullptr);
    _DisconnectNotifications(inApp);
    if (V8ZProgressManager* progress = V8ZProgressManager::Get())
        progress->Cleanup();
    fRunningWithDatabase.store(false);
}

void V8ZControllerTask::PostponeConnectionAsync()
{
    if (!gUseLegacyNetworkComponent)
        fPostponeRequested.store(true);
}

void V8ZControllerTask::RestoreConnectionAsync()
{
    if (!gUseLegacyNetworkComponent && fUseDatabase.load())
        fRestoreRequested.store(true);
}

bool V8ZControllerTask::WaitForRestore(int32_t inTimeoutMs)
{
    if (!fUseDatabase.load())
        return true;
    // The controller's process needs its turns while this task waits.
    StReleaseRunToken released;
    std::unique_lock<std::mutex> lock(fRestoreLock);
    const bool done =
        fRestoreEvent.wait_for(lock, std::chrono::milliseconds(inTimeoutMs), [this] { return fRestored; });
    fRestored = false;
    return done;
}

bool V8ZControllerTask::IsServiceConnectionPostponed() const
{
    return fHasHandler.load() && fHandler && fHandler->IsPostponed();
}

void V8ZControllerTask::_DoRestoreConnection()
{
    fRestoreRequested.store(false);
    bool ok = true;
    if (fHandler && fHandler->IsPostponed()) {
        AdoptServiceConnectionHandler(nullptr);
        if (V8ZDatabase_application* app = fApp.load())
            AdoptServiceConnectionHandler(V8ZServiceConnectionHandler::Create(app));
        ok = fHandler != nullptr;
        if (ok) {
            LogNetMessage(VString("8Z application, restored controller task connection"), nullptr, nullptr, 4);
        } else {
            LogNetMessage(VString("8Z application, failed to restore controller task connection"), nullptr, nullptr, 4);
            SignalCriticalNetworkError(fApp.load(), kConnError_Failed);
        }
    }
    if (!ok)
        return;
    {
        std::lock_guard<std::mutex> lock(fRestoreLock);
        fRestored = true;
    }
    fRestoreEvent.notify_all();
}

int32_t V8ZControllerTask::_Idle_ServiceConnection()
{
    if (!gUseLegacyNetworkComponent && fHandler && fPostponeRequested.load()) {
        VError err = VE_OK;
        if (fHandler->Postpone(err)) {
            fSystemSleeping.store(false);
            fPostponeRequested.store(false);
            LogNetMessage(VString("Postponed controller task connection"), nullptr, nullptr, 4);
        }
    }
    if (!gUseLegacyNetworkComponent && fRestoreRequested.load())
        _DoRestoreConnection();
    if (fSystemSleeping.load() || fNetworkFatalError.load() || !fHandler)
        return 0;
    const bool postpone = fPostponeRequested.load();
    int32_t peeks = 0;
    while (peeks < kControllerPeeksPerPass && !fNetworkFatalError.load()) {
        ++peeks;
        if (!fHandler->PeekNextRequest(postpone))
            break;
    }
    return peeks;
}

void V8ZControllerTask::_IdleChain()
{
    // Nothing more while the server is lost: the alert decides.
    if (fNetworkFatalError.load())
        return;
    // The processes' connections idle past their time-out are parked.
    (void)V8ZClientProcessManager::Get()->ParkIdleConnections();
    ct_IdleWindowsAndProgress();
}

void V8ZControllerTask::_NetworkFatalError(V8ZDatabase_application* inApp, VError inError)
{
    if (fHandlingFatalError.exchange(true))
        return;
    LogNetMessage(VString("8Z controller task, critical net error signal"), nullptr, nullptr, 6);
    fNetworkFatalError.store(true);
    if (inApp != nullptr)
        inApp->SetNetworkFatalError(true);
    fFatalErrorToShow.store(inError != 0 ? inError : kConnError_Failed);
    fHandlingFatalError.store(false);
}

void V8ZControllerTask::_ShowPendingFatalError()
{
    const uint64_t error = fFatalErrorToShow.exchange(0);
    if (error == 0 || quit.load() || quitglobal.load())
        return;
    VNetworkFatalErrorDialogDelegate::CreateAndShow(VError(error), &fFatalDialog);
    // On a display the alert is on screen only while its loop runs: the
    // controller waits on it (nothing more reaches it from the lost
    // server); Retry restarts on the same server, Quit (or closing the
    // alert) quits. Headless, it was logged and cancelled at once, which is
    // the alert's Quit: nobody is there to answer it, and a client left
    // running without its server would wait for ever.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    if (fFatalDialog == nullptr)
        return;
    if (presenter != nullptr && presenter->ShowsModalInItsLoop() && fFatalDialog->IsVisible() &&
        !fFatalDialog->IsDone())
        fFatalDialog->RunEventLoop();
    else if (!fFatalDialog->IsDone())
        return;
    const bool retried = fFatalDialog->IsValidated();   // restarted as it closes
    V8ZDialog::CloseAndRelease(fFatalDialog, false);
    if (!retried && !quit.load() && !quitglobal.load())
        VNetworkFatalErrorDialogDelegate::Quit();
}

namespace {

constexpr const char* kInfoStructMail = "info_struct";
constexpr const char* kServerShutdownMail = "server_shutdown";
constexpr const char* kStructureTaskMail = "info_struct_for_structure_task";

// The category of a structure notice (the high half of its kind) and its
// sub-type (the low half).
int32_t ct_Category(const VStructInfo& inInfo) { return int32_t(uint32_t(inInfo.fAction) >> 16); }
int32_t ct_SubType(const VStructInfo& inInfo) { return int32_t(uint32_t(inInfo.fAction) & 0xFFFF); }

void ct_PassOnToStructureTask(V8ZDatabase* inDatabase, const VRefPtr<VValueBag>& inBag)
{
    if (V8ZDatabase::SignalMail* mail = inDatabase->GetSignalMail(VString(kStructureTaskMail)))
        (void)mail->Trigger(inDatabase, inBag);
}

void ct_ReloadMethodList(V8ZDatabase* inDatabase)
{
    if (VMethodList* list = inDatabase->GetProjectMethodList(); list != nullptr && !list->Reload())
        LogNetMessage(VString("8Z controller task, method list not reloaded"), nullptr, nullptr, 5);
}

// The prototype of a changed method (its identifier; 0: none) is read
// again from its code when it serves as a web service.
void ct_AnalyzeMethod(V8ZDatabase* inDatabase, int32_t inMethodID)
{
    if (inMethodID == 0)
        return;
    if (VProcInfoManager* prototypes = Soap_GetProcInfoManager(inDatabase))
        prototypes->AnalyzeOneMethodById(inMethodID, true);
}

// The form list of the table (or, when there is no such table and it is
// asked, the project form list) is read again from the store; lists kept
// in the project's files have nothing to read again.
void ct_ReloadFormList(V8ZDatabase* inDatabase, int32_t inTable, bool inProjectWhenNoTable)
{
    VDB8ZTableProxy* proxy = inTable > 0 && inTable <= 32767 ? inDatabase->GetCritHandle(short(inTable)) : nullptr;
    VFormList* list = proxy != nullptr       ? inDatabase->GetTableFormList(proxy)
                      : inProjectWhenNoTable ? inDatabase->GetProjectFormList()
                                             : nullptr;
    if (auto* stored = dynamic_cast<VFormList_resource*>(list); stored != nullptr && !stored->Reload())
        LogNetMessage(VString("8Z controller task, form list not reloaded"), nullptr, nullptr, 5);
}

// The design lists a notice of category 7 names: menu bars, choice lists,
// style sheets and entry filters are read again; other kinds change
// nothing.
constexpr int32_t kMenusChanged = 0x70002;
constexpr int32_t kChoiceListsChanged = 0x70004;
constexpr int32_t kStyleSheetsChanged = 0x70005;
constexpr int32_t kFiltersChanged = 0x70006;

void ct_ReloadDesignList(V8ZDatabase* inDatabase, int32_t inKind)
{
    bool reloaded = true;
    switch (inKind) {
        case kMenusChanged:
            reloaded = ReloadMenuBars(inDatabase);
            break;
        case kChoiceListsChanged:
            reloaded = ReloadChoiceLists(inDatabase);
            break;
        case kStyleSheetsChanged:
            reloaded = ReloadStyleSheets(inDatabase);
            break;
        case kFiltersChanged:
            reloaded = ReloadFilters(inDatabase);
            break;
        default:
            break;
    }
    if (!reloaded)
        LogNetMessage(VString("8Z controller task, design list not reloaded"), nullptr, nullptr, 5);
}

}   // namespace

void V8ZControllerTask::_ConnectNotifications(V8ZDatabase_application* inApp)
{
    IMessageable* here = VTask::GetCurrent();
    V8ZDatabase::SignalMail* info = inApp->CreateSignalMail(VString(kInfoStructMail));
    if (inApp->IsRemote()) {
        info->Connect(this, here, &V8ZControllerTask::_RemoteInfoStructHandler);
        inApp->CreateSignalMail(VString(kServerShutdownMail))
            ->Connect(this, here, &V8ZControllerTask::_ServerShutdownNotificationHandler);
    } else if (clientserver_GetApplicationServer() != nullptr) {
        info->Connect(this, here, &V8ZControllerTask::_ServerInfoStructHandler);
    } else {
        info->Connect(this, here, &V8ZControllerTask::_StandAloneInfoStructHandler);
    }
}

void V8ZControllerTask::_DisconnectNotifications(V8ZDatabase_application* inApp)
{
    for (const char* name : {kInfoStructMail, kServerShutdownMail})
        if (V8ZDatabase::SignalMail* mail = inApp->GetSignalMail(VString(name)))
            mail->Disconnect(this);
}

void V8ZControllerTask::_RemoteInfoStructHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
{
    if (inDatabase == nullptr || !inBag)
        return;
    VStructInfo info;
    info.FromValueBag(*inBag);
    auto* app = dynamic_cast<V8ZDatabase_application*>(inDatabase);
    switch (ct_Category(info)) {
        case 3: {
            ct_ReloadFormList(inDatabase, info.fTableID, true);
            // The design lists follow (the server is not told again).
            VDB8ZTableProxy* table =
                info.fTableID > 0 && info.fTableID <= 32767 ? inDatabase->GetCritHandle(short(info.fTableID)) : nullptr;
            UpdateFormInList(table, info.fID, 0, 0, 0);
            break;
        }
        case 4:
            switch (ct_SubType(info)) {
                case 1:
                    if (app != nullptr)
                        app->ReloadDatabaseMethodList();
                    break;
                case 2:
                    ct_ReloadMethodList(inDatabase);
                    ct_AnalyzeMethod(inDatabase, info.fID);
                    UpdateProcInList(info.fID, 0, 0, 0);
                    break;
                case 3:
                    inDatabase->ReloadParam();
                    break;
                case 4:
                    ct_ReloadFormList(inDatabase, 0, true);
                    break;
                case 5:
                    ct_ReloadFormList(inDatabase, info.fTableID, false);
                    break;
                default:
                    break;
            }
            break;
        case 6:
            // The Explorer groups another client changed.
            if (GroupMgr* groups = GroupMgr::GetGroupManager(inDatabase))
                groups->UpdateFromInfoStructFromControllerTask(info.fAction, info.fID, info.fGroupID, info.fTableID,
                                                               info.fParameter);
            break;
        case 7:
            ct_ReloadDesignList(inDatabase, info.fAction);
            break;
        default:
            // The structure is taken up by the structure watch (connected
            // beside this handler).
            break;
    }
    ct_PassOnToStructureTask(inDatabase, inBag);
}

void V8ZControllerTask::_ServerInfoStructHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
{
    if (inDatabase == nullptr || !inBag)
        return;
    VStructInfo info;
    info.FromValueBag(*inBag);
    if (ct_Category(info) == 4 && ct_SubType(info) == 2)
        ct_ReloadMethodList(inDatabase);
    else if (info.fAction == kChoiceListsChanged)
        ct_ReloadDesignList(inDatabase, info.fAction);
}

void V8ZControllerTask::_StandAloneInfoStructHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
{
    if (inDatabase == nullptr || !inBag)
        return;
    VStructInfo info;
    info.FromValueBag(*inBag);
    if (ct_Category(info) == 4 && ct_SubType(info) == 2)
        ct_AnalyzeMethod(inDatabase, info.fID);
    ct_PassOnToStructureTask(inDatabase, inBag);
}

void V8ZControllerTask::_ServerShutdownNotificationHandler(V8ZDatabase* inDatabase, VRefPtr<VValueBag> inBag)
{
    auto* app = dynamic_cast<V8ZDatabase_application*>(inDatabase);
    if (app != nullptr && inBag)
        clientserver_HandleServerShutdown(app, *inBag);
}

void clientserver_SetControllerIdleHook(ControllerIdleHook inHook) { sIdleHook.store(inHook); }

void clientserver_StartController(V8ZDatabase_application* inApp)
{
    if (!V8ZControllerTask::StartTask())
        return;
    if (V8ZControllerTask* task = V8ZControllerTask::Get())
        task->StartUsingDatabase(inApp);
}

void clientserver_StopController()
{
    if (V8ZControllerTask* task = V8ZControllerTask::Get())
        task->StopUsingDatabase();
}

}   // namespace ovak
