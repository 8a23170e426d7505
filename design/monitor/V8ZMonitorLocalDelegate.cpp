// The local delegate of the monitor (see V8ZMonitorLocalDelegate.h).
#include "design/monitor/detail/V8ZMonitorLocalDelegate.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "clientserver/server/V8ZServer.h"
#include "clientserver/server/V8ZServerUser.h"
#include "design/debugger/VRuntimeExplorerDelegate.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/V8ZMonitorRequests.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VObjectController_Process.h"
#include "design/monitor/detail/VObjectController_User.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZTaskManager.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "interpreter/context/VDebugLogger.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/VBackupScheduler.h"
#include "maintenance/VDataTools.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolderDatabases.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/services/V8ZDatabaseClosing.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"
#include "values/ProcessNumbers8Z.h"
#include "values/VLocalizedStrings.h"
#include "web/VWebServer.h"
#include "web/VWebServerInfos.h"

namespace ovak {

namespace {

constexpr int32_t kMaintenanceProcessType = -22;
constexpr OsType kLanguageTaskKind = FourCC("8zut");
constexpr OsType kWebTaskKind = FourCC("HTTP");
constexpr OsType kSQLTaskKind = FourCC("SQLS");

// The localized text of the key, the key itself when none is found.
VString ld_Text(const char* inKey)
{
    VString text;
    Localize8ZString(inKey, text);
    if (text.IsEmpty() || text.ToStdString().rfind(":xliff:", 0) == 0)
        text = VString(inKey);
    return text;
}

// The process number of a language process's task, 0 for any other task.
int32_t ld_ProcessNumber(const VTask* inTask)
{
    return inTask != nullptr && inTask->GetKind() == kLanguageTaskKind ? int32_t(inTask->GetKindData()) : 0;
}

// The server message of that kind.
VValueBag* ld_NewMessage(const char* inKind)
{
    auto* bag = new VValueBag;
    (void)bag->SetString(StPackedDictionaryKey("kind"), VString(inKind));
    return bag;
}

}   // namespace

VTaskParams_MonitorVerifyTask::VTaskParams_MonitorVerifyTask(GenericDataTools* inTool,
                                                             V8ZMonitorLocalDelegate* inDelegate, VValueBag* inBag)
    : fTool(inTool), fDelegate(inDelegate), fBag(inBag)
{
    if (fBag != nullptr)
        fBag->Retain();
}

VTaskParams_MonitorVerifyTask::~VTaskParams_MonitorVerifyTask()
{
    if (fBag != nullptr)
        fBag->Release();
}

V8ZMonitorLocalDelegate::V8ZMonitorLocalDelegate(V8ZMonitor* inMonitor) : IMessageable(VTaskID(0))
{
    SetMonitor(inMonitor);
}

V8ZMonitorLocalDelegate::~V8ZMonitorLocalDelegate()
{
    fEndSignal.Disconnect(this);
    SetMonitor(nullptr);
}

void V8ZMonitorLocalDelegate::SetMonitor(V8ZMonitor* inMonitor)
{
    if (inMonitor == fMonitor)
        return;
    if (inMonitor != nullptr)
        inMonitor->Retain();
    V8ZMonitor* old = std::exchange(fMonitor, inMonitor);
    // The end of a process comes to the monitor task.
    if (fMonitor != nullptr && fMonitor->GetMonitorTaskID() != 0)
        SetMessagingTask(fMonitor->GetMonitorTaskID());
    // Last: the old monitor may go with this reference, and with it the
    // monitor's own reference on this delegate.
    if (old != nullptr)
        old->Release();
}

bool V8ZMonitorLocalDelegate::GetSimpleMultiTaskBlocker(int32_t* outAction) const
{
    StLocker lock(&fLock);
    // A backup asked for here runs until the scheduler has taken it and
    // finished it.
    if (fBusy.load() && fRunningAction.load() == kMonitorAction_LaunchBackup) {
        const VBackupScheduler* scheduler = xBackupGetScheduler();
        if (scheduler == nullptr || (!scheduler->GetForceBackup() && !scheduler->IsBackupRunning())) {
            const_cast<V8ZMonitorLocalDelegate*>(this)->fBusy.store(false);
            const_cast<V8ZMonitorLocalDelegate*>(this)->fRunningAction.store(0);
        }
    }
    if (!fBusy.load()) {
        if (const VBackupScheduler* scheduler = xBackupGetScheduler();
            scheduler != nullptr && scheduler->IsBackupRunning()) {
            if (outAction != nullptr)
                *outAction = kMonitorAction_LaunchBackup;
            return true;
        }
    }
    if (outAction != nullptr)
        *outAction = fRunningAction.load();
    return fBusy.load();
}

void V8ZMonitorLocalDelegate::_SetIdle()
{
    StLocker lock(&fLock);
    fBusy.store(false);
    fRunningAction.store(0);
}

// ---------------------------------------------------------------------------
// Services

void V8ZMonitorLocalDelegate::StartStopPublish8ZServer(bool, VValueController_ProgressIndicator*, VTask*)
{
    V8ZServer* server = clientserver_GetApplicationServer();
    if (server == nullptr)
        return;
    if (server->IsPublished())
        server->Unpublish();
    else
        server->Publish();
}

void V8ZMonitorLocalDelegate::StartSQLServer(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)Post8ZCommand(processid(), FourCC("SQLS"), 0, 0);
}

void V8ZMonitorLocalDelegate::StartStopHTTPServer(bool, VValueController_ProgressIndicator*, VTask*)
{
    (void)Post8ZCommand(processid(), FourCC("WEBS"), 0, 0);
}

void V8ZMonitorLocalDelegate::AcceptRejectWebRequests(bool, VValueController_ProgressIndicator*, VTask*) {}

void V8ZMonitorLocalDelegate::AcceptRejectSOAPRequests(bool, VValueController_ProgressIndicator*, VTask*)
{
    if (GetAllowSoapServer()) {
        SetAllowSoapServer(false);
        return;
    }
    // Web services are answered by the web server: accepting them starts the
    // watched database's server when it does not run.
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    VWebServer* server = app != nullptr ? GetHostWebServer() : nullptr;
    if (server != nullptr && server->GetDatabase() == app && !server->IsRunning())
        (void)server->Start(false);
    SetAllowSoapServer(true);
}

void V8ZMonitorLocalDelegate::ClearWebCache(bool, VValueController_ProgressIndicator*, VTask*)
{
    // Only the cache of the watched database's running web server.
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    (void)WebServerInfos::ClearPageCache(app);
}

void V8ZMonitorLocalDelegate::StartStopRequestLog(bool, VValueController_ProgressIndicator*, VTask*)
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    IRequestLogControl* log = app != nullptr ? app->GetRequestLogger() : nullptr;
    if (log == nullptr)
        return;
    // The database's debug log follows the request log, with parameters in
    // the tabular format.
    constexpr uint32_t kRequestDebugLogOptions = VDebugLogger::kOption_Parameters | VDebugLogger::kOption_Tabular;
    VDBLanguageRoot* root = VDBLanguageRoot::GetHostRoot();
    if (log->IsLogging()) {
        log->StopLog();
        VDebugLogger::GlobalStopLog(root);
    } else {
        log->RestartLog(log->GetLogNumber());
        VDebugLogger::GlobalStartLog(root, kRequestDebugLogOptions);
    }
    // The mail the database sends is logged alongside, in its Logs folder.
    VSMTPLog& smtp = app->GetSMTPLog();
    if (smtp.IsEnabled()) {
        smtp.Stop();
    } else {
        St8ZFolderDatabase folders;
        Make8ZFolderDatabase(app, folders);
        if (VRefPtr<VFolder> logs = AdoptRef(Retain8ZFolder(eFolder_Logs, true, &folders)))
            (void)smtp.Start(logs->GetPath().GetPath().ToStdString(), 1);
    }
}

void V8ZMonitorLocalDelegate::OpenVerifyLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile)
{
    if (fMonitor != nullptr && fMonitor->Get8ZDatabaseApplication() != nullptr && outFile != nullptr)
        *outFile = RetainLatestReadable8ZLogFile(eLog_Verify, Get8ZApplicationFolderDatabase());
}

void V8ZMonitorLocalDelegate::OpenCompactLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile)
{
    if (fMonitor != nullptr && fMonitor->Get8ZDatabaseApplication() != nullptr && outFile != nullptr)
        *outFile = RetainLatestReadable8ZLogFile(eLog_Compact, Get8ZApplicationFolderDatabase());
}

// ---------------------------------------------------------------------------
// Verification and compaction

void V8ZMonitorLocalDelegate::VerifyRecordsAndIndexes(VTask* inTask)
{
    _Verify(kMonitorAction_VerifyRecordsAndIndexes, inTask);
}

void V8ZMonitorLocalDelegate::VerifyApplication(VTask* inTask) { _Verify(kMonitorAction_VerifyApplication, inTask); }

void V8ZMonitorLocalDelegate::_Verify(int32_t inAction, VTask* inTask)
{
    StLocker lock(&fLock);
    if (fBusy.load())
        return;
    fBusy.store(true);
    fRunningAction.store(inAction);
    if (fMonitor == nullptr || fMonitor->Get8ZDatabaseApplication() == nullptr) {
        fBusy.store(false);
        fRunningAction.store(0);
        return;
    }
    auto* tool = new VerifyDataTools(nullptr, nullptr);
    tool->SetWithLog(true);
    if (inAction == kMonitorAction_VerifyRecordsAndIndexes)
        tool->SetObjects(kVerify_Records | kVerify_Indexes);
    else
        tool->SetStructureOnly(true);
    auto params = AdoptRef(new VTaskParams_MonitorVerifyTask(tool, this, nullptr));
    if (inTask != nullptr) {
        SetMessagingTask(inTask->GetID());
        fEndSignal.Connect(this, &V8ZMonitorLocalDelegate::VerifyOrCompactTask_EndMessage);
    }
    int32_t number = 0;
    const bool records = inAction == kMonitorAction_VerifyRecordsAndIndexes;
    if (!New8ZTask(records ? &VerifyRecordsAndIndexesTask : &VerifyOrCompactApplicationTask, 0,
                   ld_Text(records ? "TOOLS_VerifyingData" : "TOOLS_VerifyingApplication"), kMaintenanceProcessType,
                   nullptr, params.Get(), &number) ||
        number <= 0) {
        fEndSignal.Disconnect(this);
        delete tool;
        fBusy.store(false);
        fRunningAction.store(0);
    }
}

void V8ZMonitorLocalDelegate::VerifyRecordsAndIndexesTask(V8ZTaskConcrete*, IRefCountable* inParams)
{
    VRefPtr<VTaskParams_MonitorVerifyTask> params(dynamic_cast<VTaskParams_MonitorVerifyTask*>(inParams));
    if (!params || params->fTool == nullptr || params->fDelegate == nullptr ||
        dynamic_cast<VerifyDataTools*>(params->fTool) == nullptr)
        return;
    (void)params->fTool->Start(nullptr);
    params->fDelegate->fEndSignal.Trigger(params->fTool, nullptr);
}

void V8ZMonitorLocalDelegate::VerifyOrCompactApplicationTask(V8ZTaskConcrete*, IRefCountable* inParams)
{
    VRefPtr<VTaskParams_MonitorVerifyTask> params(dynamic_cast<VTaskParams_MonitorVerifyTask*>(inParams));
    if (!params || params->fTool == nullptr || params->fDelegate == nullptr)
        return;
    (void)params->fTool->Start(nullptr);
    // The delivery outlives the parameters: it holds its own reference on
    // the bag, which the end handler gives back.
    if (params->fBag != nullptr)
        params->fBag->Retain();
    if (params->fDelegate->fEndSignal.Trigger(params->fTool, params->fBag) == 0 && params->fBag != nullptr)
        params->fBag->Release();
}

void V8ZMonitorLocalDelegate::VerifyOrCompactTask_EndMessage(GenericDataTools* inTool, VValueBag* inBag)
{
    // The reference the process took for this delivery.
    VRefPtr<VValueBag> bag = AdoptRef(inBag);
    fEndSignal.Disconnect(this);
    if (inTool == nullptr) {
        _SetIdle();
        return;
    }
    auto* compaction = dynamic_cast<CompactDataTools*>(inTool);
    V8ZServer* server = clientserver_GetApplicationServer();
    // A compaction that failed left no copy: nothing restarts on it and the
    // client is not told it is done.
    const bool copied = compaction != nullptr && VFile(compaction->GetTargetPath()).Exists();
    if (compaction != nullptr && !compaction->IsAbort() && copied && server != nullptr) {
        bool remote = false;
        if (inBag != nullptr && inBag->GetBool(StPackedDictionaryKey(kMonitorKey_IsRemoteAction), remote) && remote) {
            VUUID user;
            if (inBag->GetAttribute(StPackedDictionaryKey(kMonitorKey_RemoteUserUUID), user) && !user.IsNullUUID()) {
                if (VRefPtr<V8ZServerUser> serverUser = AdoptRef(server->RetainServerUserByUID(user))) {
                    VRefPtr<VValueBag> message = AdoptRef(ld_NewMessage("monitor_DoOnRemote"));
                    (void)message->SetLong(StPackedDictionaryKey("monitor_MessageKind"), 1);
                    (void)message->SetString(StPackedDictionaryKey("new_data_file_path"),
                                             compaction->GetTargetPath().GetPath());
                    serverUser->PostMessage(message.Get());
                }
            }
        } else {
            VFile target(compaction->GetTargetPath());
            server->TryRelaunchDatabaseWithNewDataFile(false, nullptr, &target, nullptr);
        }
    }
    // The maintenance facts show the operation's outcome at once.
    if (fMonitor != nullptr) {
        if (V8ZServerDataController* model = fMonitor->GetDataController())
            model->ForceValuesUpdate(std::vector<int32_t>{86, 87, 88, 89});
    }
    _SetIdle();
    delete inTool;
}

void V8ZMonitorLocalDelegate::CompactData(VTask* inTask, VValueBag& ioBag)
{
    StLocker lock(&fLock);
    if (fBusy.load())
        return;
    fBusy.store(true);
    fRunningAction.store(kMonitorAction_CompactData);
    bool remote = false;
    if (ioBag.GetBool(StPackedDictionaryKey(kMonitorKey_IsRemoteAction), remote) && remote) {
        if (!_CompactData(inTask, ioBag)) {
            fBusy.store(false);
            fRunningAction.store(0);
        }
        return;
    }
    V8ZServer* server = clientserver_GetApplicationServer();
    if (server == nullptr) {
        fBusy.store(false);
        fRunningAction.store(0);
        return;
    }
    // The server shuts down (after the delay asked for) and the compaction
    // runs instead of the quit; busy stays set meanwhile.
    VString message;
    (void)ioBag.GetString(StPackedDictionaryKey("message"), message);
    int32_t timeout = 0;
    const bool delayed = ioBag.GetLong(StPackedDictionaryKey("timeout"), timeout);
    monitor_SetQuitFromServerHandler([this](bool* ioMayQuit) { _Signaled_QuitFromServer(ioMayQuit); });
    server->Shutdown(delayed ? std::max(0, timeout) : 0, &message, &message, nullptr, nullptr);
}

void V8ZMonitorLocalDelegate::_Signaled_QuitFromServer(bool* ioMayQuit)
{
    monitor_SetQuitFromServerHandler(nullptr);
    if (ioMayQuit != nullptr) {
        VValueBag empty;
        const VTaskID task = fMonitor != nullptr ? fMonitor->GetMonitorTaskID() : 0;
        VRefPtr<VTask> monitorTask = AdoptRef(task != 0 ? VTaskMgr::RetainTaskByID(task) : nullptr);
        *ioMayQuit = false;
        if (!_CompactData(monitorTask.Get(), empty))
            _SetIdle();
    } else {
        _SetIdle();
    }
}

bool V8ZMonitorLocalDelegate::_CompactData(VTask* inTask, VValueBag& ioBag)
{
    V8ZDatabase_application* app = fMonitor != nullptr ? fMonitor->Get8ZDatabaseApplication() : nullptr;
    VFile* data = app != nullptr ? app->GetDataFile() : nullptr;
    if (data == nullptr)
        return false;
    // A folder named by the localized word and the local date and time,
    // beside the data file; the compacted file in it is the data file's
    // name after "_".
    VString word;
    Localize8ZString(1012, 69, word);
    if (word.IsEmpty() || word.ToStdString().rfind("STR#", 0) == 0)
        word = VString("Compacted");
    int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    VTime::Now().GetLocalTime(y, mo, d, h, mi, s, ms);
    char dated[64];
    std::snprintf(dated, sizeof dated, " %d-%02d-%02d %02d-%02d-%02d", int(y), int(mo), int(d), int(h), int(mi),
                  int(s));
    VFilePath folderPath;
    if (!data->GetPath().GetParent(folderPath))
        return false;
    folderPath.ToSubFolder(VString((word.ToStdString() + dated).c_str()));
    VFolder folder(folderPath);
    (void)folder.Create();
    if (!folder.Exists())
        return false;
    VString name;
    data->GetName(name);
    VFilePath target = folderPath;
    target.ToSubFile(VString(("_" + name.ToStdString()).c_str()));
    auto* tool = new CompactDataTools(nullptr, nullptr, target);
    tool->SetWithLog(true);
    VRefPtr<VValueBag> copy = AdoptRef(new VValueBag(ioBag));
    auto params = AdoptRef(new VTaskParams_MonitorVerifyTask(tool, this, copy.Get()));
    if (inTask != nullptr) {
        SetMessagingTask(inTask->GetID());
        fEndSignal.Connect(this, &V8ZMonitorLocalDelegate::VerifyOrCompactTask_EndMessage);
    }
    int32_t number = 0;
    if (!New8ZTask(&VerifyOrCompactApplicationTask, 0, ld_Text("TOOLS_CompactingData"), kMaintenanceProcessType,
                   nullptr, params.Get(), &number) ||
        number <= 0) {
        fEndSignal.Disconnect(this);
        delete tool;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Backup and restart

void V8ZMonitorLocalDelegate::LaunchBackup(bool, VValueController_ProgressIndicator*, VTask*)
{
    StLocker lock(&fLock);
    if (fBusy.load())
        return;
    VBackupScheduler* scheduler = xBackupGetScheduler();
    if (scheduler == nullptr)
        return;
    fBusy.store(true);
    fRunningAction.store(kMonitorAction_LaunchBackup);
    xBackupSetLastError(0);
    scheduler->SetForceBackup(true);
}

void V8ZMonitorLocalDelegate::Backup_WillStartMessage()
{
    fBusy.store(true);
    fRunningAction.store(kMonitorAction_LaunchBackup);
}

void V8ZMonitorLocalDelegate::Backup_DidEndMessage() { _SetIdle(); }

void V8ZMonitorLocalDelegate::RestartDatabase(V8ZServer* inServer, VValueBag& ioBag)
{
    StLocker lock(&fLock);
    if (inServer == nullptr || fBusy.load())
        return;
    fBusy.store(true);
    fRunningAction.store(kMonitorAction_RestartDatabase);
    VString message;
    (void)ioBag.GetString(StPackedDictionaryKey("message"), message);
    int32_t timeout = 0;
    const bool delayed = ioBag.GetLong(StPackedDictionaryKey("timeout"), timeout);
    inServer->TryRelaunchDatabase(false, delayed ? &timeout : nullptr, &message);
    fBusy.store(false);
    fRunningAction.store(0);
}

// ---------------------------------------------------------------------------
// Users and processes

template <class Row, class Fn>
void V8ZMonitorLocalDelegate::_ForEachRow(VValueBag& ioBag, Fn inFn)
{
    V8ZServerDataController* model = fMonitor != nullptr ? fMonitor->GetDataController() : nullptr;
    if (model == nullptr)
        return;
    VString ids;
    (void)ioBag.GetString(StPackedDictionaryKey("IDs"), ids);
    std::vector<VString> parts;
    (void)ids.GetSubStrings(VString(" "), parts, false, false);
    for (const VString& part : parts) {
        // A part that is not a number reads as 0, which names no row.
        const std::string text = part.ToStdString();
        char* end = nullptr;
        const long id = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || end == nullptr || *end != 0 || id == 0 || id < INT32_MIN || id > INT32_MAX)
            continue;
        VRefPtr<VObjectController> object = AdoptRef(model->RetainObjectWithID(int32_t(id)));
        if (auto* row = dynamic_cast<Row*>(object.Get()))
            inFn(*row);
    }
}

void V8ZMonitorLocalDelegate::UserSendMessage(V8ZServer*, VValueBag& ioBag)
{
    VString text;
    if (!ioBag.GetString(StPackedDictionaryKey("message"), text) || text.IsEmpty())
        return;
    VRefPtr<VValueBag> message = AdoptRef(ld_NewMessage("server_message"));
    (void)message->SetString(StPackedDictionaryKey("message"), text);
    _ForEachRow<VObjectController_User>(ioBag, [&](VObjectController_User& inRow) {
        if (VRefPtr<V8ZServerUser> user = AdoptRef(inRow.RetainServerUser()))
            user->PostMessage(message.Get());
    });
}

void V8ZMonitorLocalDelegate::UserDisconnect(V8ZServer* inServer, VValueBag& ioBag)
{
    if (inServer == nullptr)
        return;
    _ForEachRow<VObjectController_User>(ioBag, [&](VObjectController_User& inRow) {
        if (VRefPtr<V8ZServerUser> user = AdoptRef(inRow.RetainServerUser()))
            inServer->ShutdownUserNow(user.Get(), 1);
    });
}

void V8ZMonitorLocalDelegate::KillProcesses(V8ZServer*, VValueBag& ioBag)
{
    _ForEachRow<VObjectController_Process>(ioBag, [&](VObjectController_Process& inRow) {
        VTask* task = inRow.GetTask();
        if (task == nullptr || task->IsDying())
            return;
        const OsType kind = task->GetKind();
        // A web or SQL worker's work ends with its task; a language process
        // is aborted as the language does it.
        if (kind == kWebTaskKind || kind == kSQLTaskKind)
            task->Kill();
        else if (const int32_t number = ld_ProcessNumber(task); number > 0)
            (void)aborttask_async(number);
    });
}

void V8ZMonitorLocalDelegate::PauseProcesses(V8ZServer*, VValueBag& ioBag)
{
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    if (manager == nullptr)
        return;
    _ForEachRow<VObjectController_Process>(ioBag, [&](VObjectController_Process& inRow) {
        if (const int32_t number = ld_ProcessNumber(inRow.GetTask()); number > 0)
            manager->FreezeTask(number);
    });
}

void V8ZMonitorLocalDelegate::RunProcesses(V8ZServer*, VValueBag& ioBag)
{
    V8ZTaskManager* manager = V8ZTaskManager::Get();
    if (manager == nullptr)
        return;
    _ForEachRow<VObjectController_Process>(ioBag, [&](VObjectController_Process& inRow) {
        if (const int32_t number = ld_ProcessNumber(inRow.GetTask()); number > 0)
            manager->AwakeTask(number);
    });
}

void V8ZMonitorLocalDelegate::DebugProcesses(V8ZServer*, VValueBag& ioBag)
{
    _ForEachRow<VObjectController_Process>(ioBag, [&](VObjectController_Process& inRow) {
        if (const int32_t number = ld_ProcessNumber(inRow.GetTask()); number > 0)
            traceProcess(number);
    });
}

}   // namespace ovak
