// The administration actions of the server monitor: their codes (they
// travel between a remote client and its server, so they are fixed), the
// monitor's own errors, and the interface of the two delegates that carry
// an action out (on the machine that runs the database, or by asking the
// server from a remote client).
// Thread rule: the monitor calls a delegate on its own task only.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

namespace ovak {

class V8ZMonitor;
class V8ZServer;
class VFile;
class VTask;
class VValueBag;
class VValueController_ProgressIndicator;

enum EMonitorActionType : int32_t {
    kMonitorAction_StartStopPublish = 1,
    kMonitorAction_StartStopHTTPServer = 2,
    kMonitorAction_AcceptRejectWebRequests = 3,
    kMonitorAction_AcceptRejectSOAPRequests = 4,
    kMonitorAction_ClearWebCache = 5,
    kMonitorAction_StartStopSQLServer = 6,
    kMonitorAction_VerifyRecordsAndIndexes = 7,
    kMonitorAction_VerifyApplication = 8,
    kMonitorAction_CompactData = 9,
    kMonitorAction_LaunchBackup = 10,
    kMonitorAction_RestartDatabase = 11,
    kMonitorAction_GetRunningMaintenance = 12,
    kMonitorAction_UserCanceledProgress = 13,
    kMonitorAction_AddRequester = 14,
    kMonitorAction_RemoveRequester = 15,
    kMonitorAction_AddDataFamilyRequester = 16,
    kMonitorAction_RemoveDataFamilyRequester = 17,
    kMonitorAction_GetLocalUpdateInterval = 18,
    kMonitorAction_SetLocalUpdateInterval = 19,
    kMonitorAction_SetLocalCleanupFrequency = 20,
    kMonitorAction_SetUpdateIntervalAndHistoryDuration = 21,
    kMonitorAction_DescribeVerifyLog = 22,
    kMonitorAction_OpenVerifyLog = 23,
    kMonitorAction_DescribeCompactLog = 24,
    kMonitorAction_OpenCompactLog = 25,
    kMonitorAction_StartStopRequestLog = 26,
    kMonitorAction_FetchRequestLogs = 27,
    kMonitorAction_DescribeRequestLogs = 28,
    kMonitorAction_UserSendMessage = 30,
    kMonitorAction_UserDisconnect = 31,
    kMonitorAction_KillProcesses = 32,
    kMonitorAction_PauseProcesses = 33,
    kMonitorAction_RunProcesses = 34,
    kMonitorAction_DebugProcesses = 35,
};

// Actions 7 to 11 are the maintenance actions: one at a time.
constexpr bool monitor_IsMaintenanceAction(int32_t inAction)
{
    return inAction >= kMonitorAction_VerifyRecordsAndIndexes && inAction <= kMonitorAction_RestartDatabase;
}

// The monitor's errors ("MONI"): a maintenance action of that kind runs.
constexpr OsType kCOMPONENT_MONITOR = FourCC("MONI");
constexpr VError VE_MONITOR_VERIFY_RUNNING = MakeError(kCOMPONENT_MONITOR, 2);
constexpr VError VE_MONITOR_COMPACT_RUNNING = MakeError(kCOMPONENT_MONITOR, 3);
constexpr VError VE_MONITOR_BACKUP_RUNNING = MakeError(kCOMPONENT_MONITOR, 4);
constexpr VError VE_MONITOR_RESTART_RUNNING = MakeError(kCOMPONENT_MONITOR, 5);
// The log file asked for does not exist.
constexpr VError VE_MONITOR_NO_LOG_FILE = MakeError(kCOMPONENT_TOOLBOX, 600);

// Families of rows refreshed only while someone wants them (-1: both).
enum E8ZMonitorDataFamily : int32_t {
    kMonitorFamily_Both = -1,
    kMonitorFamily_Users = 1,
    kMonitorFamily_Processes = 2,
};

class I8ZMonitorDelegate : public VObject, public IRefCountable {
public:
    ~I8ZMonitorDelegate() override = default;

    virtual void SetMonitor(V8ZMonitor* inMonitor) = 0;
    virtual void StartStopPublish8ZServer(bool inAsk, VValueController_ProgressIndicator* inProgress,
                                          VTask* inTask) = 0;
    virtual void StartSQLServer(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void StartStopHTTPServer(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void AcceptRejectWebRequests(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void AcceptRejectSOAPRequests(bool inAsk, VValueController_ProgressIndicator* inProgress,
                                          VTask* inTask) = 0;
    virtual void ClearWebCache(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void VerifyRecordsAndIndexes(VTask* inTask) = 0;
    virtual void VerifyApplication(VTask* inTask) = 0;
    // *outFile receives the log to open (retained), or stays as it was.
    virtual void OpenVerifyLog(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask,
                               VFile** outFile) = 0;
    virtual void CompactData(VTask* inTask, VValueBag& ioBag) = 0;
    virtual void OpenCompactLog(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask,
                                VFile** outFile) = 0;
    virtual void RestartDatabase(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual void LaunchBackup(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void StartStopRequestLog(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void FetchRequestLogs(bool inAsk, VValueController_ProgressIndicator* inProgress, VTask* inTask) = 0;
    virtual void UserSendMessage(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual void UserDisconnect(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual void KillProcesses(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual void PauseProcesses(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual void RunProcesses(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual void DebugProcesses(V8ZServer* inServer, VValueBag& ioBag) = 0;
    virtual bool IsLocalDelegate() const = 0;
    virtual bool IsRemoteDelegate() const = 0;
    // Whether a maintenance action runs, with its code (7 to 11).
    virtual bool GetSimpleMultiTaskBlocker(int32_t* outAction) const = 0;

protected:
    I8ZMonitorDelegate() = default;
};

}   // namespace ovak
