// The administration actions of the monitor: the checks of the maintenance
// actions, the descriptions of the log files a remote client copies, the
// dispatch to the delegate on the monitor task (posted there from any
// other task) and the progress window of a long action.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "clientserver/VRequestLogger.h"
#include "clientserver/files/V8ZRemoteFiles.h"
#include "clientserver/server/V8ZServer.h"
#include "design/monitor/V8ZMonitor.h"
#include "design/monitor/detail/V8ZServerDataController.h"
#include "design/monitor/detail/VValueController_Console.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupScheduler.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VFile.h"
#include "platform/core/VProgressIndicator.h"
#include "platform/core/VTime.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// Milliseconds from the toolbox's first day to 1970-01-01.
constexpr int64_t kMonitorUnixEpochStamp = int64_t(719162) * 86400000;

bool mon_IsBackupRunning()
{
    const VBackupScheduler* scheduler = xBackupGetScheduler();
    return scheduler != nullptr && scheduler->IsBackupRunning();
}

// Turns the blocking action into the error the caller sees; the two verifications share one. An
// action outside the list gives VE_OK, which CanTriggerAction reads as permission to start.
VError mon_RunningError(int32_t inAction)
{
    switch (inAction) {
        case kMonitorAction_VerifyRecordsAndIndexes:
        case kMonitorAction_VerifyApplication:
            return VE_MONITOR_VERIFY_RUNNING;
        case kMonitorAction_CompactData:
            return VE_MONITOR_COMPACT_RUNNING;
        case kMonitorAction_LaunchBackup:
            return VE_MONITOR_BACKUP_RUNNING;
        case kMonitorAction_RestartDatabase:
            return VE_MONITOR_RESTART_RUNNING;
        default:
            return VE_OK;
    }
}

// The description of the latest log of the kind (1 verification, 2
// compaction) in the reply bag.
VError mon_DescribeLog(int32_t inKind, VValueBag* outReply)
{
    // The function hands over a retained file, and AdoptRef takes that reference without adding
    // one, so the early returns below release it too.
    VRefPtr<VFile> file = AdoptRef(RetainLatestReadable8ZLogFile(inKind, Get8ZApplicationFolderDatabase()));
    if (!file || !file->Exists())
        return VE_MONITOR_NO_LOG_FILE;
    if (outReply == nullptr)
        return VE_UNIMPLEMENTED;
    VString name;
    file->GetName(name);
    int64_t size = 0;
    (void)file->GetSize(size);
    // The file's time counts from 1970 and the bag's from the toolbox's first day, 62135596800000
    // ms earlier. A file time of 1000 becomes the stamp 62135596801000, and monitor_ReadModTime
    // turns it back into 1000.
    VFileTimes times;
    (void)file->GetTimeAttributes(times);
    (void)outReply->SetString(StPackedDictionaryKey("fileName"), name);
    (void)outReply->SetLong8(StPackedDictionaryKey("dataFork"), size);
    (void)outReply->SetLong8(StPackedDictionaryKey("resourceFork"), 0);
    (void)outReply->SetAttribute(StPackedDictionaryKey("modTime"), VTime(kMonitorUnixEpochStamp + times.fModification));
    return VE_OK;
}

// Writes the number of log files and one numbered group of keys for each, so that a reader can
// loop from 1 to fileCount. No files give fileCount 0 and VE_OK, not an error.
VError mon_DescribeRequestLogs(V8ZDatabase_application* inApp, VValueBag* outReply)
{
    // The cast gives null for an application without a logger and for a logger of another class;
    // both end in VE_UNIMPLEMENTED, as does a missing bag.
    auto* logger = inApp != nullptr ? dynamic_cast<VRequestLogger*>(inApp->GetRequestLogger()) : nullptr;
    if (logger == nullptr || outReply == nullptr)
        return VE_UNIMPLEMENTED;
    std::vector<VRemoteFileInfo> files;
    logger->GetLogsFileInfos(files, 1);
    (void)outReply->SetLong(StPackedDictionaryKey("fileCount"), int32_t(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        // The second file (i = 1) gets "fileName2", "modTime2" and "dataForkSize2". The size key
        // differs from the "dataFork" of a single log's reply, so a reader must know which action
        // it asked for.
        const std::string n = std::to_string(i + 1);
        (void)outReply->SetString(StPackedDictionaryKey(("fileName" + n).c_str()), files[i].fName);
        (void)outReply->SetAttribute(StPackedDictionaryKey(("modTime" + n).c_str()),
                                     VTime(kMonitorUnixEpochStamp + files[i].fModification));
        (void)outReply->SetLong8(StPackedDictionaryKey(("dataForkSize" + n).c_str()), files[i].fDataForkSize);
    }
    return VE_OK;
}

}   // namespace

// The stamp of a "modTime" value in milliseconds since 1970 (0 when absent).
int64_t monitor_ReadModTime(const VValueBag& inBag, const char* inKey)
{
    VTime time;
    if (!inBag.GetAttribute(StPackedDictionaryKey(inKey), time) || time.IsNullDate())
        return 0;
    // Undoes the shift that the describing functions add. A stamp of exactly 1970-01-01 gives 0 as
    // well, so a caller cannot tell that moment from an absent value.
    return time.GetStamp() - kMonitorUnixEpochStamp;
}

// Tells whether an action may start now and gives the reason in outError, which becomes VE_OK on
// permission. Actions other than maintenance pass without a check, and so does any action while
// there is no delegate.
bool V8ZMonitor::CanTriggerAction(int32_t inAction, VError* outError)
{
    VError error = VE_OK;
    if (monitor_IsMaintenanceAction(inAction) && fDelegate) {
        int32_t running = 0;
        // The scheduler is asked only when the delegate reports nothing, so with both busy the
        // error names the delegate's action.
        if (fDelegate->GetSimpleMultiTaskBlocker(&running))
            error = mon_RunningError(running);
        else if (mon_IsBackupRunning())
            error = VE_MONITOR_BACKUP_RUNNING;
    }
    if (outError != nullptr)
        *outError = error;
    return error == VE_OK;
}

// Works in three stages: the check, the log descriptions answered at once in the calling task, and
// the dispatch to the delegate on the idle task. From another task the last stage is posted, and
// VE_OK then means that the action was queued, not that it was done.
VError V8ZMonitor::TriggerAction(int32_t inAction, int32_t inSourceID, VValueBag& ioBag, VValueBag* outReply)
{
    // Two maintenance actions never start together.
    std::optional<StLocker> maintenance;
    // Held until this method returns, so the check and the delegate's call are one step for
    // maintenance actions. A posted action gives the lock up here and takes it again when
    // _TriggerActionHandler comes back in.
    if (monitor_IsMaintenanceAction(inAction))
        maintenance.emplace(&fActionLock);
    VError error = VE_OK;
    if (!CanTriggerAction(inAction, &error))
        return error;
    // These three fill the caller's reply bag, which a posted action does not have, so they must
    // be answered before the change of task.
    switch (inAction) {
        case kMonitorAction_DescribeVerifyLog:
            return mon_DescribeLog(1, outReply);
        case kMonitorAction_DescribeCompactLog:
            return mon_DescribeLog(2, outReply);
        case kMonitorAction_DescribeRequestLogs:
            return mon_DescribeRequestLogs(Get8ZDatabaseApplication(), outReply);
        default:
            break;
    }
    VRefPtr<I8ZMonitorDelegate> delegate = fDelegate;
    // The bag is copied because the caller's may be gone when the handler runs; what the delegate
    // writes into the copy does not come back. Without a delegate the action is signalled too, and
    // the handler drops it.
    if (!delegate || !_CurrentTaskIsIdleTask()) {
        fSignalTriggerAction.Trigger(inAction, inSourceID, AdoptRef(new VValueBag(ioBag)));
        return VE_OK;
    }
    // Numbers outside the range are refused, while the unused ones within it fall through to the
    // end and give VE_OK.
    if (inAction < kMonitorAction_StartStopPublish || inAction > kMonitorAction_DebugProcesses)
        return VE_UNIMPLEMENTED;
    V8ZServerDataController* model = GetDataController();
    VValueController_ProgressIndicator* progress = model != nullptr ? model->GetSharedProgressIndicatorVC() : nullptr;
    // For these actions the monitor connects to the shared indicator before the delegate starts
    // work, or it would miss the start signal and open no window.
    switch (inAction) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 10:
        case 23:
        case 25:
        case 26:
        case 27:
            if (progress != nullptr)
                progress->SetSourceID(inSourceID);
            _ConnectToProgressIndicator();
            break;
        default:
            break;
    }
    VTask* task = VTask::GetCurrent();
    V8ZServer* server = clientserver_GetApplicationServer();
    // Filled by the two actions that open a log. The delegate hands over a reference with it,
    // which is released below once the path has been signalled.
    VFile* file = nullptr;
    switch (inAction) {
        case kMonitorAction_StartStopPublish:
            delegate->StartStopPublish8ZServer(true, progress, task);
            break;
        case kMonitorAction_StartStopHTTPServer:
            delegate->StartStopHTTPServer(true, progress, task);
            break;
        case kMonitorAction_AcceptRejectWebRequests:
            delegate->AcceptRejectWebRequests(true, progress, task);
            break;
        case kMonitorAction_AcceptRejectSOAPRequests:
            delegate->AcceptRejectSOAPRequests(true, progress, task);
            break;
        case kMonitorAction_ClearWebCache:
            delegate->ClearWebCache(true, progress, task);
            break;
        case kMonitorAction_StartStopSQLServer:
            delegate->StartSQLServer(true, progress, task);
            break;
        case kMonitorAction_VerifyRecordsAndIndexes:
            delegate->VerifyRecordsAndIndexes(task);
            break;
        case kMonitorAction_VerifyApplication:
            delegate->VerifyApplication(task);
            break;
        case kMonitorAction_CompactData:
            delegate->CompactData(task, ioBag);
            break;
        case kMonitorAction_LaunchBackup:
            delegate->LaunchBackup(true, progress, task);
            break;
        case kMonitorAction_RestartDatabase:
            delegate->RestartDatabase(server, ioBag);
            break;
        case kMonitorAction_OpenVerifyLog:
            delegate->OpenVerifyLog(true, progress, task, &file);
            break;
        case kMonitorAction_OpenCompactLog:
            delegate->OpenCompactLog(true, progress, task, &file);
            break;
        case kMonitorAction_StartStopRequestLog:
            delegate->StartStopRequestLog(true, progress, task);
            break;
        case kMonitorAction_FetchRequestLogs:
            delegate->FetchRequestLogs(true, progress, task);
            fSignalWantsToRevealLogFolders.Trigger();
            break;
        case kMonitorAction_UserSendMessage:
            delegate->UserSendMessage(server, ioBag);
            break;
        case kMonitorAction_UserDisconnect:
            delegate->UserDisconnect(server, ioBag);
            break;
        case kMonitorAction_KillProcesses:
            delegate->KillProcesses(server, ioBag);
            break;
        case kMonitorAction_PauseProcesses:
            delegate->PauseProcesses(server, ioBag);
            break;
        case kMonitorAction_RunProcesses:
            delegate->RunProcesses(server, ioBag);
            break;
        case kMonitorAction_DebugProcesses:
            delegate->DebugProcesses(server, ioBag);
            break;
        default:
            break;   // 12 to 21 and 29: nothing here
    }
    if (file != nullptr) {
        fSignalWantsToOpenLogFile.Trigger(file->GetPath().GetPath());
        file->Release();
    }
    return VE_OK;
}

// Runs a posted action on the idle task by calling TriggerAction again, so the maintenance check
// is made anew against the state of that moment. With the task and the delegate tested here, the
// second pass does not post itself again. Its error is dropped.
void V8ZMonitor::_TriggerActionHandler(int32_t inAction, int32_t inSourceID, VRefPtr<VValueBag> inBag)
{
    if (!_CurrentTaskIsIdleTask() || !inBag || !fDelegate)
        return;
    (void)TriggerAction(inAction, inSourceID, *inBag, nullptr);
}

void V8ZMonitor::_ConnectToProgressIndicator()
{
    V8ZServerDataController* model = GetDataController();
    VValueController_ProgressIndicator* progress = model != nullptr ? model->GetSharedProgressIndicatorVC() : nullptr;
    // Connecting twice would run each handler twice per signal, so the flag keeps it to once until
    // _ProgressDidStop clears it.
    if (progress == nullptr || fMonitorTask.load() == 0 || fProgressConnected)
        return;
    fProgressConnected = true;
    progress->GetSignal_WillStart().Connect(this, &V8ZMonitor::_ProgressWillStart);
    progress->GetSignal_Progress().Connect(this, &V8ZMonitor::_ProgressChanged);
    progress->GetSignal_DidStop().Connect(this, &V8ZMonitor::_ProgressDidStop);
}

void V8ZMonitor::_ProgressWillStart(int32_t, VString inMessage)
{
    // A second start while a window is up is ignored, which also keeps the interval saved below
    // from being replaced by the shortened one.
    if (fProgressWindow || !fDelegate)
        return;
    int32_t running = 0;
    (void)fDelegate->GetSimpleMultiTaskBlocker(&running);
    const bool local = fDelegate->IsLocalDelegate();
    // A verification's window cannot be interrupted (a local one shows its
    // own progress instead); a local backup's is never displayed.
    constexpr uint32_t kMonitorProgress = 0x0010;
    uint32_t options = kMonitorProgress;
    if (running == kMonitorAction_VerifyRecordsAndIndexes || running == kMonitorAction_VerifyApplication) {
        if (local)
            return;
        options |= kProgress_NotInterruptible;
    } else if (running == kMonitorAction_LaunchBackup && local) {
        options |= kProgress_NeverDisplayed;
    }
    fProgressWindow = AdoptRef<VProgressIndicator>(
        new V8ZProgressIndicator(VString(kProgressDialog_StdProgress), VString(), 1, options));
    fProgressWindow->BeginSession(-1, inMessage);
    fSavedRemoteInterval = fRemoteUpdateInterval.load();
    fRemoteUpdateInterval.store(300);
}

void V8ZMonitor::_ProgressChanged(int32_t, VString inMessage, double inFraction)
{
    if (!fProgressWindow)
        return;
    // The window is made with a maximum of 1 and gets its scale of 100 at the first change. A
    // fraction of 0.426 then shows as 42, since the conversion cuts off the rest.
    if (fProgressWindow->GetMax() != 100)
        fProgressWindow->SetMax(100);
    fProgressWindow->SetMessage(inMessage);
    (void)fProgressWindow->Progress(int64_t(inFraction * 100));
}

void V8ZMonitor::_ProgressDidStop(int32_t)
{
    // The signals are disconnected on the idle task alone. From another task the connection and
    // its flag both stay, so the next action finds them in agreement and does not connect again.
    if (_CurrentTaskIsIdleTask()) {
        V8ZServerDataController* model = GetDataController();
        if (VValueController_ProgressIndicator* progress =
                model != nullptr ? model->GetSharedProgressIndicatorVC() : nullptr) {
            progress->GetSignal_WillStart().Disconnect(this);
            progress->GetSignal_Progress().Disconnect(this);
            progress->GetSignal_DidStop().Disconnect(this);
        }
        fProgressConnected = false;
    }
    if (!fProgressWindow)
        return;
    const int32_t saved = fSavedRemoteInterval < 0 ? 1000 : fSavedRemoteInterval;
    fRemoteUpdateInterval.store(saved);
    fSavedRemoteInterval = saved;
    fProgressWindow->EndSession();
    fProgressWindow = nullptr;
}

}   // namespace ovak
