// A remote client's resource folder notification manager and its update
// task. The server's change notices arrive as the database's signal mails
// "res_folder_change" and "res_folder_forcesync"; the idle step decides by
// the update policy whether to update at once, to ask the user first (the
// built-in dialog "doconfirm") or to ignore the change, and the update task
// mirrors the Resources folder (kind 40) in a language process of its own,
// then posts "res_folder_updated".
// Thread rule: the manager's flags and counter belong to the task that
// connects its signals and runs _Idle (the main loop's task through the
// idle manager); the update task shares only its state and sync event.
#pragma once

#include <atomic>
#include <cstdint>

#include "opening/dialogs/V8ZDialog.h"
#include "opening/host/VResourceFolderNotificationManager.h"
#include "platform/gui/VIdleable.h"
#include "platform/ipc/VMessage.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSyncEvent.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

class V8ZDatabase;
class V8ZTaskConcrete;
class VValueBag;

// The language process type of the update task.
constexpr int32_t kResourceUpdateTaskType = -10;

class VResourceFolderUpdateTask : public VObject, public IRefCountable {
public:
    enum EState : int32_t {
        kState_Idle = 0,
        kState_StartRequested = 1,
        kState_Synchronizing = 2,
        kState_Waiting = 3,   // the server is building its cache
        kState_Finished = 4,
    };
    explicit VResourceFolderUpdateTask(V8ZDatabase_application* inApp);

    // State 1, then a new language process runs the update; false (state
    // back to 0) when no process could start.
    [[nodiscard]] bool Start();
    int32_t GetState() const { return fState.load(std::memory_order_acquire); }
    void SetState(int32_t inState) { fState.store(inState, std::memory_order_release); }
    // Ends a wait for the server's cache at once.
    void Wake() { (void)fEvent->Unlock(); }

private:
    static void _RunProc(V8ZTaskConcrete* inTask, IRefCountable* inParams);
    void _Run(V8ZTaskConcrete* inTask);

    V8ZDatabase_application* fApp;
    std::atomic<int32_t> fState{kState_Idle};
    VRefPtr<VSyncEvent> fEvent;
};

class VResourceFolderNotificationManager_Remote : public VResourceFolderNotificationManager,
                                                  public I8ZDialogDelegate,
                                                  public IMessageable,
                                                  public IIdleable {
public:
    explicit VResourceFolderNotificationManager_Remote(V8ZDatabase_application* inApp);
    ~VResourceFolderNotificationManager_Remote() override;

    void BroadcastChangeNotification(bool inForce) override;
    void _Idle() override;
    // The signals are delivered to the task that idles the manager: the one
    // given here, else the task that connects them.
    void ConnectSignals() override;
    void DisconnectSignals() override;
    void SetIdleTask(VTaskID inTask) { fIdleTask = inTask; }

    // The main loop's turn: the signals delivered to this task, then _Idle.
    void Idle() override;

    void DisplayDialog();
    void NotifyToolKit();

    void DoDialogValidated(V8ZDialog* inDialog) override;
    void DoDialogCanceled(V8ZDialog* inDialog) override;
    void DoDialogClosed(V8ZDialog* inDialog) override;

    bool IsUpdateRequested() const { return fUpdateRequested; }
    int32_t GetPendingChanges() const { return fPendingChanges; }
    V8ZDialog* GetDialog() const { return fDialog; }
    VResourceFolderUpdateTask* GetUpdateTask() const { return fUpdateTask.Get(); }

private:
    void _ResourceForceSync(V8ZDatabase* inBase, VRefPtr<VValueBag> inBag);
    void _ResourceFolderChanged(V8ZDatabase* inBase, VRefPtr<VValueBag> inBag);

    bool fUpdateRequested = false;
    int32_t fPendingChanges = 0;
    V8ZDialog* fDialog = nullptr;   // retained while open
    VRefPtr<VResourceFolderUpdateTask> fUpdateTask;
    bool fConnected = false;
    VTaskID fIdleTask = NULL_TASK_ID;
};

// Attaches a remote manager to a remote database that has none, connects
// its signals in the calling task and gives it the main loop's idle turns.
void clientserver_WatchResourceFolder(V8ZDatabase_application* inApp);
// Takes the manager out of the idle turns and disconnects it.
void clientserver_UnwatchResourceFolder(V8ZDatabase_application* inApp);

}   // namespace ovak
