// The monitor's delegate on the machine that runs the database (and what
// the server runs for a remote administration client): it starts and
// stops the services, runs verifications and compactions in language
// processes of their own, starts backups, restarts the database, sends
// messages to connected users and disconnects them, and kills, pauses,
// resumes or debugs processes. Its busy state lets one maintenance action
// (verify records, verify application, compact, back up, restart) run at a
// time.
// Thread rule: the operations run on the monitor task; the lock guards the
// test and the setting of busy; the end of a verification or compaction
// and the backup's signals come back to the monitor task.
#pragma once

#include <atomic>
#include <cstdint>

#include "design/monitor/detail/I8ZMonitorDelegate.h"
#include "platform/core/VCriticalSection.h"
#include "platform/ipc/VMessage.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

class GenericDataTools;
class V8ZMonitorLocalDelegate;
class V8ZTaskConcrete;
class VFilePath;

// What a verification or compaction process is handed.
class VTaskParams_MonitorVerifyTask : public VObject, public IRefCountable {
public:
    VTaskParams_MonitorVerifyTask(GenericDataTools* inTool, V8ZMonitorLocalDelegate* inDelegate, VValueBag* inBag);
    ~VTaskParams_MonitorVerifyTask() override;

    GenericDataTools* fTool;              // not owned: the end handler deletes it
    V8ZMonitorLocalDelegate* fDelegate;   // not retained
    VValueBag* fBag;                      // retained, or null
};

class V8ZMonitorLocalDelegate : public I8ZMonitorDelegate, public IMessageable {
public:
    explicit V8ZMonitorLocalDelegate(V8ZMonitor* inMonitor);
    ~V8ZMonitorLocalDelegate() override;

    void SetMonitor(V8ZMonitor* inMonitor) override;
    void StartStopPublish8ZServer(bool, VValueController_ProgressIndicator*, VTask*) override;
    void StartSQLServer(bool, VValueController_ProgressIndicator*, VTask*) override;
    void StartStopHTTPServer(bool, VValueController_ProgressIndicator*, VTask*) override;
    void AcceptRejectWebRequests(bool, VValueController_ProgressIndicator*, VTask*) override;
    void AcceptRejectSOAPRequests(bool, VValueController_ProgressIndicator*, VTask*) override;
    void ClearWebCache(bool, VValueController_ProgressIndicator*, VTask*) override;
    void VerifyRecordsAndIndexes(VTask* inTask) override;
    void VerifyApplication(VTask* inTask) override;
    void OpenVerifyLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile) override;
    void CompactData(VTask* inTask, VValueBag& ioBag) override;
    void OpenCompactLog(bool, VValueController_ProgressIndicator*, VTask*, VFile** outFile) override;
    void RestartDatabase(V8ZServer* inServer, VValueBag& ioBag) override;
    void LaunchBackup(bool, VValueController_ProgressIndicator*, VTask*) override;
    void StartStopRequestLog(bool, VValueController_ProgressIndicator*, VTask*) override;
    void FetchRequestLogs(bool, VValueController_ProgressIndicator*, VTask*) override {}
    void UserSendMessage(V8ZServer* inServer, VValueBag& ioBag) override;
    void UserDisconnect(V8ZServer* inServer, VValueBag& ioBag) override;
    void KillProcesses(V8ZServer* inServer, VValueBag& ioBag) override;
    void PauseProcesses(V8ZServer* inServer, VValueBag& ioBag) override;
    void RunProcesses(V8ZServer* inServer, VValueBag& ioBag) override;
    void DebugProcesses(V8ZServer* inServer, VValueBag& ioBag) override;
    bool IsLocalDelegate() const override { return true; }
    bool IsRemoteDelegate() const override { return false; }
    bool GetSimpleMultiTaskBlocker(int32_t* outAction) const override;

    // The backup scheduler's signals and the end of a verification or
    // compaction process (on the monitor task).
    void Backup_WillStartMessage();
    void Backup_DidEndMessage();
    void VerifyOrCompactTask_EndMessage(GenericDataTools* inTool, VValueBag* inBag);
    // The server is about to quit after the shutdown a compaction asked for
    // (ioMayQuit given: the compaction starts instead), or its shutdown
    // was cancelled (null).
    void _Signaled_QuitFromServer(bool* ioMayQuit);

    static void VerifyRecordsAndIndexesTask(V8ZTaskConcrete* inProcess, IRefCountable* inParams);
    static void VerifyOrCompactApplicationTask(V8ZTaskConcrete* inProcess, IRefCountable* inParams);

    // Starts the compaction into a dated folder beside the data file.
    bool _CompactData(VTask* inTask, VValueBag& ioBag);

    using EndSignal = VSignalT_2<GenericDataTools*, VValueBag*>;
    EndSignal& GetSignal_End() { return fEndSignal; }

private:
    void _Verify(int32_t inAction, VTask* inTask);
    void _SetIdle();
    // The rows of the data model that "IDs" names, of the kind (retained
    // while the function runs).
    template <class Row, class Fn>
    void _ForEachRow(VValueBag& ioBag, Fn inFn);

    std::atomic<bool> fBusy{false};
    std::atomic<int32_t> fRunningAction{0};
    EndSignal fEndSignal{VSignal::ESM_Posted};
    mutable VCriticalSection fLock;
    V8ZMonitor* fMonitor = nullptr;   // retained
};

}   // namespace ovak
