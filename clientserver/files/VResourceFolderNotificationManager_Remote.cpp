// A remote client's resource folder notifications and updates (see the
// header).
#include "clientserver/files/detail/VResourceFolderNotificationManager_Remote.h"

#include <mutex>

#include "clientserver/files/detail/V8ZSynchronizeFolder.h"
#include "clientserver/files/VResourceFolderChangeNotification.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZTask.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZServerConnection.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/progress/V8ZProgressIndicator.h"
#include "platform/core/VError.h"
#include "platform/core/VValueBag.h"
#include "platform/ipc/VTask.h"

namespace ovak {

namespace {

// The standard progress of the update (action 29, options 32).
constexpr int32_t kUpdateProgressAction = 29;
constexpr uint32_t kUpdateProgressOptions = 32;
// How long the task waits for the server's cache before it asks again.
constexpr int kCacheWaitMs = 10000;

struct KeyText {
    const char* fKey;
    const char* fEnglish;
};
// The English fallback for LocalizedText. A key missing from both the localization and this table
// is shown as the key itself, so a new text needs its entry here.
constexpr KeyText kTexts[] = {
    {"ConfirmUpdateResources", "The Resources folder of the server has changed. Do you want to update it now?"},
    {"CommonYes", "Yes"},
    {"CommonNo", "No"},
    {"AppCommonBuildresCache", "The server is building the cache of its Resources folder..."},
};

// A text of the application's dialogs, in English when no localization has it.
VString LocalizedText(const char* inKey)
{
    VString text;
    if (gDatabase_dial8z != nullptr)
        if (V8ZLocalizationManager* manager = gDatabase_dial8z->GetLocalizationManager())
            if (manager->LocalizeStringWithKey(VString(inKey), text) && !text.IsEmpty())
                return text;
    for (const KeyText& entry : kTexts)
        if (std::string_view(entry.fKey) == inKey)
            return VString(entry.fEnglish);
    return VString(inKey);
}

bool AskedToEnd(V8ZTaskConcrete* inTask)
{
    // A missing task counts as not asked to end, so the update loop then stops only on success.
    return inTask != nullptr && inTask->GetTask() != nullptr && inTask->GetTask()->IsDying();
}

}   // namespace

// ---------------------------------------------------------------------------
// VResourceFolderUpdateTask

VResourceFolderUpdateTask::VResourceFolderUpdateTask(V8ZDatabase_application* inApp)
    : fApp(inApp), fEvent(AdoptRef(new VSyncEvent()))
{}

bool VResourceFolderUpdateTask::Start()
{
    // Set before the process is created, because _Run sets its own states from then on and a later
    // assignment here could overwrite them. On failure the state returns to Idle, which lets _Idle
    // try again.
    SetState(kState_StartRequested);
    // The process holds the task until it ends.
    if (New8ZTask(&VResourceFolderUpdateTask::_RunProc, 0, VString(), kResourceUpdateTaskType,
                  reinterpret_cast<void*>(uintptr_t(78)), this))
        return true;
    SetState(kState_Idle);
    return false;
}

void VResourceFolderUpdateTask::_RunProc(V8ZTaskConcrete* inTask, IRefCountable* inParams)
{
    if (auto* task = dynamic_cast<VResourceFolderUpdateTask*>(inParams))
        task->_Run(inTask);
}

// Repeats the synchronisation until it succeeds or the process is asked to end, and finishes in
// kState_Finished either way. It reports only through the state, which the manager's _Idle polls;
// errors are cleared and not passed on.
void VResourceFolderUpdateTask::_Run(V8ZTaskConcrete* inTask)
{
    VRefPtr<V8ZProgressIndicator> progress =
        AdoptRef(V8ZProgressIndicator::CreateStdProgress(kUpdateProgressAction, kUpdateProgressOptions));
    for (;;) {
        SetState(kState_Synchronizing);
        // Drops what the previous attempt left in the error context, so failures do not pile up
        // over the retries.
        VErrorContext::Current().Clear();
        const VError err = Synchronize8ZFolder(fApp, kServerSyncResourcesKind, progress.Get(), nullptr);
        if (err == VE_OK) {
            if (fApp != nullptr)
                if (V8ZLocalizationManager* manager = fApp->GetLocalizationManager())
                    (void)manager->UpdateIfNeeded();   // an unchanged folder keeps its strings
            break;
        }
        if (err == kServerSyncTryAgain) {
            // The server is building its cache: wait for a new notice or 10 s.
            if (progress)
                progress->BeginSession(-1, LocalizedText("AppCommonBuildresCache"), false);
            // Only in this state does _Idle answer a new change notice with Wake, which is meant
            // to cut the wait short; without a notice the next attempt comes after 10 s.
            SetState(kState_Waiting);
            VTaskMgr::Yield();
            (void)fEvent->Lock(kCacheWaitMs);
            VTaskMgr::Yield();
            if (progress)
                progress->EndSession();
        }
        // The request to end is looked at between attempts only, so a synchronisation under way is
        // completed first.
        if (AskedToEnd(inTask))
            break;
        // Any other failure is tried again at once; the process still hands
        // the run token on between the attempts.
        if (err != kServerSyncTryAgain)
            VTaskMgr::Yield();
    }
    VErrorContext::Current().Clear();
    // The indicator goes before the state changes: once Finished is visible, the manager may set
    // the task to Idle and start it again.
    progress = nullptr;
    SetState(kState_Finished);
}

// ---------------------------------------------------------------------------
// VResourceFolderNotificationManager_Remote

VResourceFolderNotificationManager_Remote::VResourceFolderNotificationManager_Remote(V8ZDatabase_application* inApp)
    : VResourceFolderNotificationManager(inApp), fUpdateTask(AdoptRef(new VResourceFolderUpdateTask(inApp)))
{}

// Messages, idle turns and signals are cut off first, so nothing calls into the object while it
// goes away. The dialog loses its delegate before it is closed, or its closing would call back
// into a manager being destroyed. A running update is not stopped here: its process holds the task
// itself.
VResourceFolderNotificationManager_Remote::~VResourceFolderNotificationManager_Remote()
{
    StopMessaging();
    VIdleManager::RemoveIdleable(this);
    DisconnectSignals();
    if (fDialog != nullptr) {
        fDialog->DetachDelegate();
        V8ZDialog::CloseAndRelease(fDialog, false);
    }
}

void VResourceFolderNotificationManager_Remote::ConnectSignals()
{
    if (fApp == nullptr || fConnected)
        return;
    // All three mails are created, but only two get a handler here; the third,
    // "res_folder_updated", is the one NotifyToolKit posts for others.
    for (const char* name :
         {kSignal_ResourceFolderChange, kSignal_ResourceFolderUpdated, kSignal_ResourceFolderForceSync})
        (void)fApp->CreateSignalMail(VString(name));
    // Delivered to the task that connects them, which also runs _Idle.
    SetMessagingTask(fIdleTask != NULL_TASK_ID ? fIdleTask : VTask::GetCurrentID());
    IMessageable* here = this;
    fApp->GetSignalMail(VString(kSignal_ResourceFolderForceSync))
        ->Connect(this, here, &VResourceFolderNotificationManager_Remote::_ResourceForceSync);
    fApp->GetSignalMail(VString(kSignal_ResourceFolderChange))
        ->Connect(this, here, &VResourceFolderNotificationManager_Remote::_ResourceFolderChanged);
    fConnected = true;
}

void VResourceFolderNotificationManager_Remote::DisconnectSignals()
{
    if (fApp == nullptr || !fConnected)
        return;
    for (const char* name : {kSignal_ResourceFolderChange, kSignal_ResourceFolderForceSync})
        if (V8ZDatabase::SignalMail* mail = fApp->GetSignalMail(VString(name)))
            mail->Disconnect(this);
    fConnected = false;
}

void VResourceFolderNotificationManager_Remote::_ResourceForceSync(V8ZDatabase*, VRefPtr<VValueBag>)
{
    // A forced change skips the policy and the dialog: _Idle starts the update as soon as the task
    // is idle.
    fUpdateRequested = true;
}

void VResourceFolderNotificationManager_Remote::_ResourceFolderChanged(V8ZDatabase*, VRefPtr<VValueBag>)
{
    // Only zero or not zero matters to _Idle, so several notices arriving together lead to one
    // question or one update.
    ++fPendingChanges;
}

void VResourceFolderNotificationManager_Remote::BroadcastChangeNotification(bool inForce)
{
    // The caller goes on whatever the server answered.
    (void)VResourceFolderChangeNotification(kServerSyncResourcesKind, 0, inForce).Send(fApp, nullptr);
    VErrorContext::Current().Clear();
}

// Waiting messages run first, so the signal handlers have set the flag and the count before _Idle
// looks at them in the same turn.
void VResourceFolderNotificationManager_Remote::Idle()
{
    (void)VTask::ExecuteMessages(true);
    _Idle();
}

// One step of the update per turn, without blocking. fUpdateRequested means that an update is
// decided, fPendingChanges that notices still need a decision. With the automatic policy, one
// notice sets the flag in the first turn, the second turn starts the task, and the turn that finds
// it Finished clears both and posts the updated signal.
void VResourceFolderNotificationManager_Remote::_Idle()
{
    VResourceFolderUpdateTask* task = fUpdateTask.Get();
    if (fUpdateRequested) {
        if (task->GetState() == VResourceFolderUpdateTask::kState_Finished) {
            fPendingChanges = 0;
            fUpdateRequested = false;
            NotifyToolKit();
            // Back to Idle last: only from this state can a later request start the task again.
            task->SetState(VResourceFolderUpdateTask::kState_Idle);
        } else if (task->GetState() == VResourceFolderUpdateTask::kState_Idle) {
            if (!task->Start())
                VErrorContext::Current().Clear();   // tried again at the next turn
        }
    }
    if (fPendingChanges == 0)
        return;
    // The task is waiting for the server's cache, and a notice may mean that it is ready. The
    // update is already decided, so the notices are used up without asking.
    if (task->GetState() == VResourceFolderUpdateTask::kState_Waiting) {
        fPendingChanges = 0;
        task->Wake();
        return;
    }
    // While a run is starting or working, the count is kept and looked at again in a later turn.
    if (task->GetState() != VResourceFolderUpdateTask::kState_Idle)
        return;
    switch (GetUpdatePolicy()) {
        case kResourceUpdate_Ask:
            // The count stays set while the question is open, so this is called again at each idle
            // turn; DisplayDialog returns at once when a dialog exists.
            DisplayDialog();
            break;
        case kResourceUpdate_Automatic:
            fUpdateRequested = true;
            break;
        case kResourceUpdate_Never:
            fPendingChanges = 0;
            break;
        default:
            break;
    }
}

void VResourceFolderNotificationManager_Remote::DisplayDialog()
{
    if (fDialog != nullptr || gDatabase_dial8z == nullptr)
        return;
    V8ZDialog* dialog = V8ZDialog::Create(gDatabase_dial8z, VString("doconfirm"), this, nullptr);
    if (dialog == nullptr)
        return;
    // Stored before Show, because the dialog may already close in there and DoDialogClosed acts
    // only on the dialog held in fDialog.
    fDialog = dialog;
    dialog->SetTitle(VString("mess0"), false, LocalizedText("ConfirmUpdateResources"));
    dialog->SetTitle(VString("bOk"), false, LocalizedText("CommonYes"));
    dialog->SetTitle(VString("bCancel"), false, LocalizedText("CommonNo"));
    // DoDialogClosed releases the reference held by fDialog. This second one keeps the object
    // alive for the IsDone and Close calls after Show.
    VRefPtr<V8ZDialog> keep(dialog);
    // Headless, the dialog is logged and ends cancelled inside Show; without
    // a window nobody can answer: either way it closes as a "No" now.
    const bool shown = dialog->Show(V8ZDialog::kWindow_Modal, 0);
    if (!shown || dialog->IsDone())
        dialog->Close(false);
}

void VResourceFolderNotificationManager_Remote::NotifyToolKit()
{
    if (fApp == nullptr)
        return;
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
    bag->SetString(VValueBag::StKey("kind"), VString(kSignal_ResourceFolderUpdated));
    (void)fApp->PostSignalMail(bag.Get());
}

// Yes only sets the flag; the next idle turn starts the task. The count is left for the end of the
// run to clear.
void VResourceFolderNotificationManager_Remote::DoDialogValidated(V8ZDialog*) { fUpdateRequested = true; }

// No also drops the notices counted so far, or the next idle turn would ask again. Only a later
// notice brings the question back.
void VResourceFolderNotificationManager_Remote::DoDialogCanceled(V8ZDialog*)
{
    fUpdateRequested = false;
    fPendingChanges = 0;
}

void VResourceFolderNotificationManager_Remote::DoDialogClosed(V8ZDialog* inDialog)
{
    if (inDialog == fDialog && fDialog != nullptr) {
        V8ZDialog* dialog = fDialog;
        // Cleared before Release, so a repeated close call finds no dialog and cannot release it
        // twice.
        fDialog = nullptr;
        dialog->Release();
    }
}

// ---------------------------------------------------------------------------

void clientserver_WatchResourceFolder(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr || !inApp->IsRemote())
        return;
    // A manager already set on the application is used again, so watching twice does not create a
    // second one.
    auto* manager =
        dynamic_cast<VResourceFolderNotificationManager_Remote*>(inApp->GetResourceFolderNotificationManager());
    if (manager == nullptr) {
        VRefPtr<VResourceFolderNotificationManager_Remote> made =
            AdoptRef(new VResourceFolderNotificationManager_Remote(inApp));
        // The manager is still used after the local reference is gone, so from here on the
        // application's reference must keep it alive.
        inApp->SetResourceFolderNotificationManager(made.Get());
        manager = made.Get();
    }
    // The main loop idles it (the opening that connects runs in the first
    // process), so the signals go to the main task.
    if (VTask* main = VTask::GetMain())
        manager->SetIdleTask(main->GetID());
    // Must follow SetIdleTask: ConnectSignals reads the idle task to choose where messages are
    // delivered, and would otherwise take the calling task.
    VResourceFolderNotificationManager::ConnectSignals(inApp);
    VIdleManager::AddIdleable(manager);
}

void clientserver_UnwatchResourceFolder(V8ZDatabase_application* inApp)
{
    if (inApp == nullptr)
        return;
    auto* manager =
        dynamic_cast<VResourceFolderNotificationManager_Remote*>(inApp->GetResourceFolderNotificationManager());
    if (manager == nullptr)
        return;
    // Idle turns stop before the signals are disconnected. The manager stays set on the
    // application, and a later watch call finds it again.
    VIdleManager::RemoveIdleable(manager);
    VResourceFolderNotificationManager::DisconnectSignals(inApp);
}

}   // namespace ovak
