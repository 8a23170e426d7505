// The built-in dialogs of backups and journals and the restore process.
#include "maintenance/VBackupDialogs.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "project/V8ZFileExtensions.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/processes/V8ZProcesses.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "interpreter/processes/V8ZWorker.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupRestore.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/events/V8ZApplicationEvents.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VTime.h"
#include "platform/engine/DB8Z.h"
#include "platform/gui/VFileDialog.h"
#include "platform/mac/ShellServices.h"
#include "platform/ipc/VTask.h"
#include "values/calling/VDialogPresenter.h"

namespace ovak {

namespace {

// The localized text of a list item, or the English one given.
VString ListText(int inList, int inItem, const char* inEnglish)
{
    VString text;
    // An item that is found but blank counts as missing. Otherwise a button or message would
    // appear without text.
    if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
        if (manager->LocalizeStrSharpCode(inList, inItem, text) && !text.IsEmpty())
            return text;
    return VString(inEnglish);
}

VString Key(const char* inName) { return VString(inName); }

bool HeadlessPresenter()
{
    // No presenter at all counts as headless, so a restore with a given destination then runs
    // without trying to open a window.
    I8ZDialogPresenter* presenter = I8ZDialogPresenter::Current();
    return presenter == nullptr || presenter->IsHeadless();
}

// Processes can be made only from a process of the application.
bool CanMakeProcess() { return V8ZScheduler::Get() != nullptr && GetCurrent8ZTask() != nullptr; }

void YieldToOthers()
{
    // Does nothing outside a process of the application, so the restore's progress callback can
    // call it whichever task runs the restore.
    if (V8ZScheduler* s = V8ZScheduler::Get(); s != nullptr && GetCurrent8ZTask() != nullptr)
        s->Yield();
}

// Runs a built-in dialog modally; false when it could not be made.
bool RunModal(const char* inForm, I8ZDialogDelegate* inDelegate, bool* outValidated = nullptr)
{
    // Without the dialogs' database the result is false and outValidated is not written, so
    // callers preset it. The delegate is detached before a normal return, which is why callers may
    // keep it on their stack.
    V8ZDialog* dialog = gDatabase_dial8z != nullptr
                            ? V8ZDialog::Create(gDatabase_dial8z, VString(inForm), inDelegate, nullptr)
                            : nullptr;
    if (dialog == nullptr)
        return false;
    if (dialog->Show(V8ZDialog::kWindow_Modal, 0))
        dialog->RunEventLoop();
    // Read while the dialog still exists, because it is released a few lines below.
    const bool validated = dialog->IsValidated();
    // Closed first, so the delegate hears how it ended; then it lets go.
    dialog->Close(false);
    dialog->DetachDelegate();
    V8ZDialog::CloseAndRelease(dialog, false);
    if (outValidated != nullptr)
        *outValidated = validated;
    return true;
}

VRefPtr<VFileDialogFilter> Filter(const std::vector<std::pair<const VString*, const char*>>& inKinds)
{
    // The document kinds are registered before they are looked up by name in the loop below.
    V8ZRegisterDocumentKinds();
    VRefPtr<VFileDialogFilter> filter = AdoptRef(new VFileDialogFilter());
    // A kind that the filter does not accept is added by its extension instead, so its files can
    // still be chosen.
    for (const auto& [kind, extension] : inKinds)
        if (!filter->AddFileKind(*kind))
            filter->AddTransientFileKind(*kind, *kind, {VString(extension)});
    return filter;
}

const VString kBackupKind("com.8z.8z.backup.database");
const VString kJournalBackupKind("com.8z.8z.backup.journalFile");

// Kept in memory only. A restore that succeeds sets it, and a failed or stopped one leaves the
// earlier time.
VTime sLastRestore;

}   // namespace

// ---------------------------------------------------------------- restore

// The restore dialog "BackupRestoreP" and the restore it starts.
class V8ZRestoreDelegate : public I8ZDialogDelegate {
public:
    // An empty destination counts as none given, and the user is then asked. The paths are copied,
    // so the caller's may go away.
    V8ZRestoreDelegate(const VFilePath& inArchive, const VFilePath* inDestination)
        : fArchive(inArchive), fGiven(inDestination != nullptr && !inDestination->IsEmpty())
    {
        if (fGiven) {
            fDestination = *inDestination;
            fDestination.ToFolder();
            // Set already here, so the caller gets the folder back even if the restore does not
            // reach the button's action.
            fRestored = fDestination;
        }
    }

    void DoDialogLoaded(V8ZDialog* inDialog) override
    {
        // Only a proposal when no destination was given. The text is read back when the restore
        // starts, so what the user typed or chose counts.
        inDialog->SetString(Key("var_DestinationFolder"), ProposedFolder().GetPath(), false);
    }
    void DoDialogWillShow(V8ZDialog* inDialog) override
    {
        inDialog->SetBool(Key("varB_C_restoreIsRunning"), false, false);
        // With a given destination there is nothing to decide, so the dialog presses its own
        // button and serves only to show progress and allow a stop.
        if (fGiven) {
            inDialog->SetEnabled(Key("b_Choose"), false, false);
            DoUserAction(inDialog, nullptr, Key("b_ok"));
        }
    }
    // "b_ok" has two meanings: the first press starts the restore and renames the button, and a
    // press while it runs asks it to stop.
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction) override
    {
        if (inAction.EqualToStringRaw(Key("b_Choose"))) {
            VGetFolderDialog choose;
            VFilePath folder;
            if (choose.RunAndGetFilePath(folder))
                inDialog->SetString(Key("var_DestinationFolder"), folder.GetPath(), true);
            return;
        }
        if (!inAction.EqualToStringRaw(Key("b_ok")))
            return;
        if (fRunning) {
            // Only raises a flag, which the Progress callback hands to the restore at its next
            // call. The dialog stays open until the restore has really ended.
            fStop = true;
            return;
        }
        if (!fGiven) {
            VString text;
            (void)inDialog->GetString(Key("var_DestinationFolder"), text);
            fDestination = VFilePath(text);
            // An empty path is not turned into a folder. It goes on to Run, which refuses it with
            // VE_INVALID_PARAMETER.
            if (!fDestination.IsEmpty())
                fDestination.ToFolder();
        }
        // Shows the path in its folder form, which can differ from the text that was typed.
        inDialog->SetString(Key("var_DestinationFolder"), fDestination.GetPath(), true);
        fStop = false;
        fRestored = fDestination;
        inDialog->SetEnabled(Key("b_Choose"), false, false);
        // From here "b_ok" is the way to stop, so that the dialog is not cancelled while the
        // delegate is still in use by the restore.
        inDialog->SetEnabled(Key("b_Cancel"), false, false);
        inDialog->SetTitle(Key("b_ok"), false, ListText(1065, 4, "Stop"));
        inDialog->SetBool(Key("varB_C_restoreIsRunning"), true, true);
        // The restore is interactive, with messages at its end and the folder shown, only when the
        // user chose the destination.
        Start(!fGiven);
        inDialog->StartTimer(15, 0);
        DoDialogTimer(inDialog);   // a restore that ran at once ends the dialog now
    }
    void DoDialogTimer(V8ZDialog* inDialog) override
    {
        inDialog->SetLong(Key("thermo_Restore"), fProgress.load());
        // Both must be down: Run clears fRunning first and Body clears sProcess just after, so the
        // dialog closes once the process has nothing more to do.
        if (sProcess.load() != 0 || fRunning)
            return;
        inDialog->SetBool(Key("varB_C_restoreIsRunning"), false, true);
        inDialog->StopTimer();
        // The dialog ends by Cancel even after a success. The outcome is read from fStop, and
        // DoDialogCanceled leaves that alone once a restore has started.
        inDialog->Cancel();
    }
    void DoDialogCanceled(V8ZDialog*) override
    {
        // Lets the caller tell a dialog closed without a restore from one that ran. No error is
        // recorded, so nothing is thrown for it.
        if (!fStarted)
            fStop = true;   // closed before any restore
    }

    // Starts the restore: in a "RestoreProcess" when processes can be made,
    // else in the calling task.
    void Start(bool inInteractive)
    {
        fInteractive = inInteractive;
        // These flags are set before the process is made, because its body can run and even finish
        // before New8ZTask returns. Set later, fRunning would stay true and Wait would not end.
        fStarted = true;
        fRunning = true;
        if (CanMakeProcess()) {
            auto options = AdoptRef(new VTaskStartupOptions(14 & ~uint32_t(kTaskOpt_CreateLanguageContexts),
                                                            db_GetHostDatabase(), VUUID()));
            V8ZTaskConcrete* current = GetCurrent8ZTask();
            VRefPtr<IRefCountable> token;
            if (current != nullptr)
                token = AdoptRef(current->GetLoginToken());   // the restore runs as the user who asked
            uint32_t unique = 0;
            // The value -1 means made but not yet begun. Body replaces it with the process number,
            // and Wait uses the difference to detect a process that did not run.
            sProcess.store(-1);   // until the process records its number
            const int32_t number =
                New8ZTask(&Body, 0, VString("RestoreProcess"), -21, options.Get(), token.Get(), nullptr, &unique);
            // On success the process does the work and this returns at once. On failure the marker
            // goes back to 0 and the restore runs below, so it is over when Start returns.
            if (number > 0) {
                fProcessNumber = number;
                return;
            }
            sProcess.store(0);
        }
        Run();
    }
    // Waits, handing the run token on, until the restore has ended.
    void Wait()
    {
        // The start of the grace period. A process is given up only after 5000 ms, when its number
        // is no longer valid and sProcess is still -1. One that has begun is awaited however long
        // it takes.
        const int64_t started = VTaskMgr::GetMilliseconds();
        // Returns at once if no restore was started or if it ran in the calling task, so a second
        // call does no harm.
        while (fRunning) {
            // A process that never ran its body (it ended before, or was
            // killed) ends the wait: the restore counts as stopped.
            if (fProcessNumber > 0 && VTaskMgr::GetMilliseconds() - started > 5000 && !IsValidTaskID(fProcessNumber) &&
                sProcess.load() == -1) {
                // Set before fRunning falls, so that the lost restore is reported as stopped and
                // not as done.
                fStop = true;
                fRunning = false;
                sProcess.store(0);
                break;
            }
            if (V8ZScheduler* s = V8ZScheduler::Get(); s != nullptr && GetCurrent8ZTask() != nullptr)
                s->WaitForEvent(2);
            else
                VTask::Sleep(20);
        }
    }

    // True after a user's stop, a failure, a lost process or a dialog closed before starting.
    // GetError tells a failure apart from the rest.
    bool Stopped() const { return fStop.load(); }
    // What stopped the restore, and the file it names (set before the end).
    VError GetError() const { return fError; }
    const VFilePath& GetErrorFile() const { return fErrorFile; }
    const VFilePath& GetRestored() const { return fRestored; }
    const VFilePath& GetDestination() const { return fDestination; }
    VFilePath ProposedFolder() const
    {
        if (fGiven)
            return fDestination;
        // The folder proposed is named after the archive and lies beside it: /Backups/Sales.8BK
        // gives /Backups/Sales.
        VString stem;
        fArchive.GetFileName(stem, false);
        VFilePath folder;
        fArchive.GetFolder(folder);
        folder.ToSubFolder(stem);
        return folder;
    }

private:
    static void Body(V8ZTaskConcrete* inProcess, IRefCountable*)
    {
        // Replacing -1 tells Wait that the body has begun, which switches off its time limit.
        sProcess.store(inProcess != nullptr ? inProcess->GetNumber() : 0);
        // The process is given a plain function, so the delegate is found through the pointer that
        // xBackupOpenRestoreDialog publishes before it starts anything.
        if (V8ZRestoreDelegate* self = xBackupGetRestoreDelegate())
            self->Run();
        // Only the static may be touched after Run. Wait can return as soon as fRunning falls, and
        // the delegate on the caller's stack may be gone by now.
        sProcess.store(0);
    }
    static void Progress(VProgressIndicator*, eCallBackAction inAction, uint64_t inValue, uint64_t inTotal,
                         bool& outCancel)
    {
        V8ZRestoreDelegate* self = xBackupGetRestoreDelegate();
        if (self == nullptr)
            return;
        // A percentage kept in one byte: 3 of 8 gives 37, a total of 0 gives 0, and a value beyond
        // the total is held at 100.
        if (inAction == CB_UpdateProgress)
            self->fProgress.store(inTotal == 0 ? 0 : uint8_t(std::min<uint64_t>(100, inValue * 100 / inTotal)));
        // Answered for every action, so a stop does not have to wait for the next progress step.
        outCancel = self->fStop.load();
        // The processes take turns, so without this the dialog's process could not redraw the bar
        // or receive the stop button.
        YieldToOthers();
    }
    void Run()
    {
        StErrorDrop drop;
        VFilePath damaged;
        // An empty destination fails here, before the archive is opened or anything is written.
        const VError err = fDestination.IsEmpty()
                               ? VE_INVALID_PARAMETER
                               : xBackupRestoreArchive(fArchive, fDestination, &Progress, nullptr, &damaged);
        if (err != VE_OK) {
            // Given again to the task that asked (this may be another one).
            fError = err;
            // The damaged file is named when the restore reports one, otherwise the archive
            // itself.
            fErrorFile = damaged.IsEmpty() ? fArchive : damaged;
            // A failure counts as a stop, so the caller has one test for success.
            fStop = true;
            if (fInteractive)
                attention(ListText(3100, 83, "The restore could not be completed."), nullptr);
        } else {
            xBackupSetLastRestoreTime(VTime::Now());
            // A restore that asked nothing stays silent here, and its caller learns the outcome
            // from the result and the error.
            if (fInteractive) {
                attention(ListText(3100, 80, "The restore is complete."), nullptr);
                (void)DoOpenFileInBrowser(fDestination, nullptr);
            }
        }
        // Must come last. It releases Wait, which then reads fStop and fError and lets the
        // delegate go.
        fRunning = false;
    }

    VFilePath fArchive;
    VFilePath fDestination;
    VFilePath fRestored;
    VError fError = VE_OK;
    VFilePath fErrorFile;
    bool fGiven;
    bool fInteractive = false;
    bool fStarted = false;
    // Stays 0 when the restore runs in the calling task, which keeps the time limit in Wait from
    // applying to it.
    int32_t fProcessNumber = 0;
    std::atomic<bool> fRunning{false};
    std::atomic<bool> fStop{false};
    // Written by the restore and read by the dialog's timer, which may be in different processes.
    std::atomic<uint8_t> fProgress{0};
    // Static, so that Body can still clear it when the delegate no longer exists.
    static std::atomic<int32_t> sProcess;
};

std::atomic<int32_t> V8ZRestoreDelegate::sProcess{0};

namespace {
// Points to a delegate on the stack of xBackupOpenRestoreDialog and does not own it. Not null also
// means that a restore is open, which refuses a second one.
std::atomic<V8ZRestoreDelegate*> sRestoreDelegate{nullptr};
}

V8ZRestoreDelegate* xBackupGetRestoreDelegate() { return sRestoreDelegate.load(); }
VTime xBackupGetLastRestoreTime() { return sLastRestore; }
void xBackupSetLastRestoreTime(const VTime& inTime) { sLastRestore = inTime; }

bool xBackupOpenRestoreDialog(VFilePath& outRestored, const VFilePath* inArchive, const VFilePath* inDestination,
                              bool inQuitAfterwards)
{
    // Cleared first, so the early returns below hand back an empty path.
    outRestored.Clear();
    if (sRestoreDelegate.load() != nullptr)
        return false;   // one restore dialog at a time
    VFilePath archive;
    if (inArchive != nullptr && !inArchive->IsEmpty()) {
        archive = *inArchive;
    } else {
        VGetFileDialog dialog;
        VRefPtr<VFileDialogFilter> filter = Filter({{&kBackupKind, "8BK"}, {&kJournalBackupKind, "8BL"}});
        dialog.SetFilter(filter.Get());
        // Giving up on the choice of an archive leaves before the delegate exists, so the step
        // that quits the application is skipped as well.
        if (!dialog.RunAndGetFilePath(archive))
            return false;
    }
    V8ZRestoreDelegate delegate(archive, inDestination);
    // Published before any start, because Body and Progress find the delegate only through this
    // pointer.
    sRestoreDelegate.store(&delegate);
    const bool given = inDestination != nullptr && !inDestination->IsEmpty();
    // A given destination without a usable presenter runs with no window. Otherwise the dialog is
    // tried, and if it cannot be made a given destination still gets its restore.
    if (given && HeadlessPresenter()) {
        // Nothing to ask: the restore runs without a window.
        delegate.Start(false);
        delegate.Wait();
    } else if (!RunModal("BackupRestoreP", &delegate) && given) {
        delegate.Start(false);   // no dialog to show: nothing was to be asked
    }
    // The dialog may have ended while the process is still at work, and the delegate must not
    // leave the stack before then. After the headless path this returns at once.
    delegate.Wait();
    // Withdrawn only after the wait, since a running restore looks the delegate up at each
    // progress call.
    sRestoreDelegate.store(nullptr);
    const bool done = !delegate.Stopped();
    outRestored = delegate.GetRestored();
    // Errors raised in the restore's own process do not reach this one, so the recorded one is
    // thrown here. A stop without an error throws nothing.
    if (!done && delegate.GetError() != VE_OK)
        (void)vThrowError(delegate.GetError(), delegate.GetErrorFile().GetPath());   // the caller's to report
    // Applies after a failed restore as well as a good one. Nothing is announced or posted when
    // the application is already quitting.
    if (inQuitAfterwards && !quitglobal.load()) {
        VString text("The application will now quit.");
        VString localized;
        if (V8ZLocalizationManager* manager = GetApplicationLocalizationManager())
            if (manager->LocalizeStringWithKey(VString("AltKeyPressed_NowQuitting"), localized) && !localized.IsEmpty())
                text = localized;
        attention(text, nullptr);
        // The quit is posted as a command and not carried out here, so this function still returns
        // its result to the caller.
        V8ZCommand quit;
        quit.fCode = FourCC("QUIT");
        quit.fParam1 = -1;
        (void)Post8ZCommand(-1, quit);
    }
    return done;
}

// ---------------------------------------------------------------- backup dialog

namespace {

// Opened while no backup runs, the dialog offers to start one. Opened during a backup, it disables
// its other buttons and follows the process by timer until that ends.
class VBackupDialog : public I8ZDialogDelegate {
public:
    static void CreateAndRunModal()
    {
        VBackupDialog delegate;
        (void)RunModal("BackupFromServer", &delegate);
    }

    void DoDialogLoaded(V8ZDialog* inDialog) override { UpdateInfos(inDialog); }
    void DoDialogWillShow(V8ZDialog* inDialog) override
    {
        if (!xBackupIsBackupProcessRunning())
            return;
        ShowRunning(inDialog);
        inDialog->StartTimer(15, 0);
    }
    void DoDialogTimer(V8ZDialog* inDialog) override
    {
        // The timer acts only once the process has ended. It then enables the buttons again and
        // closes the dialog.
        if (xBackupIsBackupProcessRunning())
            return;
        inDialog->StopTimer();
        inDialog->SetEnabled(Key("b_Cancel"), false, true);
        inDialog->SetEnabled(Key("b_Prefs"), false, true);
        inDialog->Cancel();
    }
    void DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction) override
    {
        if (!inAction.EqualToStringRaw(Key("b_Save")))
            return;
        if (xBackupIsBackupProcessRunning()) {
            // During a backup the same button cuts short the process's wait between tries and
            // leaves the dialog open for the timer to close.
            xBackupStopWaiting();
            return;
        }
        if (db_GetHostDatabase() == nullptr)
            return;
        if (!xBackupStartBackupProcess())
            (void)xBackupRunHostBackup();   // no process can be made: the backup runs here
        ShowRunning(inDialog);
        // The dialog closes as soon as the backup process is made, without waiting for its end.
        inDialog->Validate();
    }

private:
    static void ShowRunning(V8ZDialog* inDialog)
    {
        inDialog->SetEnabled(Key("b_Cancel"), false, false);
        inDialog->SetEnabled(Key("b_Prefs"), false, false);
        inDialog->SetTitle(Key("b_Save"), false, ListText(1065, 4, "Stop"));
    }
    static void UpdateInfos(V8ZDialog* inDialog)
    {
        VBackupDatabaseState* state = xBackupGetHostState();
        if (state == nullptr)
            return;
        const std::vector<VBackupHistoryEntry> entries = state->fHistory->GetEntries();
        // Entries without a positive backup number are not shown as a last backup, and the date
        // and time fields then keep what the form gives them.
        if (!entries.empty() && entries.back().fBackupNumber > 0) {
            int32_t y, mo, d, h, mi, s, ms;
            entries.back().fStarting.GetLocalTime(y, mo, d, h, mi, s, ms);
            char date[32], time[32];
            // Fixed forms with leading zeros: 7 March 2021 at 9:05:02 local time gives 2021-03-07
            // and 09:05:02.
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, mo, d);
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", h, mi, s);
            inDialog->SetString(Key("txt_LastSaveDate"), VString(date), false);
            inDialog->SetString(Key("txt_LastSaveTime"), VString(time), false);
        }
        // Outside the history test, so the destination is shown even before the first backup.
        inDialog->SetString(Key("txt_BackupFullName"), GetBackupPref(*state)->GetValues().fDestinationFolder, false);
    }
};

}   // namespace

void xBackupOpenBackupDialog() { VBackupDialog::CreateAndRunModal(); }

// ---------------------------------------------------------------- journal questions

bool VBackupIntegrateDelegate::Show(int32_t& outAnswer)
{
    // Borrowed only while the dialog runs and cleared below, so a later event cannot write through
    // a pointer to a variable that is gone.
    fAnswer = &outAnswer;
    bool validated = false;
    const bool shown = RunModal("BackupIntegrat", this, &validated);
    fAnswer = nullptr;
    return shown && validated;
}

void VBackupIntegrateDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    // The answer matches the button selected at opening. A cancelled dialog therefore leaves 1 in
    // it, and the caller must look at Show's result first.
    if (fAnswer != nullptr)
        *fAnswer = 1;
    inDialog->SetBool(Key("br_Integrate"), true, false);
    inDialog->SetBool(Key("br_NewJournal"), false, false);
}

void VBackupIntegrateDelegate::DoDialogValidated(V8ZDialog* inDialog)
{
    bool integrate = false;
    (void)inDialog->GetBool(Key("br_Integrate"), integrate);
    // The answer is 1 to integrate and 2 for a new journal. A value that cannot be read counts as
    // not integrating.
    if (fAnswer != nullptr)
        *fAnswer = integrate ? 1 : 2;
}

void VBackupRestoreManualDelegate::SetFileName(const VString& inName)
{
    std::string text =
        ListText(3100, 77, "The data file {FileName} seems damaged. It will be replaced by its last backup.")
            .ToStdString();
    const std::string name = inName.ToStdString();
    // The search goes on after the inserted name, so a name that itself contains the marker is not
    // expanded again. In the English text the marker is at 14, and with the name Sales the search
    // resumes at 19.
    for (size_t at = text.find("{FileName}"); at != std::string::npos; at = text.find("{FileName}", at + name.size()))
        text.replace(at, 10, name);
    fMessage = VString(text.c_str());
}

bool VBackupRestoreManualDelegate::Show()
{
    bool validated = false;
    return RunModal("BackupRestoreManual", this, &validated) && validated;
}

void VBackupRestoreManualDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->SetTitle(Key("rd_Rename"), false, fMessage);
    inDialog->SetString(Key("message"), fMessage, false);
    inDialog->SetBool(Key("rd_Rename"), true, false);
    inDialog->SetBool(Key("rd_Delete"), false, false);
    inDialog->SetVisible(Key("thermo_Restore"), false, false);
    // Matches the button selected above, so validating without a click means rename.
    fChoice = 1;
}

void VBackupRestoreManualDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction)
{
    const bool remove = inAction.EqualToStringRaw(Key("rd_Delete"));
    // Other actions leave the choice alone, including the dialog's own buttons.
    if (!remove && !inAction.EqualToStringRaw(Key("rd_Rename")))
        return;
    fChoice = remove ? 2 : 1;
    // Both buttons are set from one value, so exactly one of them is selected after a click.
    inDialog->SetBool(Key("rd_Delete"), remove, true);
    inDialog->SetBool(Key("rd_Rename"), !remove, true);
}

VJournalOpenCreateDelegate::VJournalOpenCreateDelegate(const VFilePath& inFile)
{
    // The proposed name is the given file's name without its extension, followed by the journal
    // extension.
    inFile.GetFileName(fProposed, false);
    fProposed.AppendUniChar('.');
    fProposed.AppendString(k8ZJournalFileExtension);
}

bool VJournalOpenCreateDelegate::Choose(VFilePath& outPath, eJournalPathUserAnswer& outAnswer)
{
    // Both are reset, so a delegate used twice does not carry over the first choice.
    fPath.Clear();
    fAnswer = kJournalAnswer_Cancelled;
    bool validated = false;
    const bool shown = RunModal("LogFileNotFound", this, &validated);
    outPath = fPath;
    outAnswer = fAnswer;
    // False also covers going on without a journal, because that button cancels the dialog. The
    // caller must read outAnswer to tell it from a real cancel.
    return shown && validated;
}

void VJournalOpenCreateDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    inDialog->SetString(Key("journalName"), fProposed, false);
}

void VJournalOpenCreateDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction)
{
    if (inAction.EqualToStringRaw(Key("bCreate"))) {
        // Set before the file is asked for. If the user leaves the file dialog, this one stays
        // open for another choice, and closing it then resets the answer in DoDialogCanceled.
        fAnswer = kJournalAnswer_CreateNew;
        if (AskUserForNewJournalPath(fProposed, fPath, nullptr))
            inDialog->Validate();
    } else if (inAction.EqualToStringRaw(Key("bOpen"))) {
        fAnswer = kJournalAnswer_OpenExisting;
        if (AskUserForOldJournalPath(fPath))
            inDialog->Validate();
    } else if (inAction.EqualToStringRaw(Key("bDebug"))) {
        // Set before Cancel, because DoDialogCanceled looks at it to let this answer stand.
        fAnswer = kJournalAnswer_WithoutJournal;
        inDialog->Cancel();
    } else {
        fAnswer = kJournalAnswer_Cancelled;
        inDialog->Cancel();
    }
}

void VJournalOpenCreateDelegate::DoDialogCanceled(V8ZDialog*)
{
    // Closed any other way than by "bDebug": nothing chosen.
    if (fAnswer != kJournalAnswer_WithoutJournal) {
        fAnswer = kJournalAnswer_Cancelled;
        fPath.Clear();
    }
}

bool AskUserForOldJournalPath(VFilePath& outPath)
{
    VGetFileDialog dialog;
    VRefPtr<VFileDialogFilter> filter = Filter({{&k8ZJournalFileKind, "journal"}});
    dialog.SetFilter(filter.Get());
    return dialog.RunAndGetFilePath(outPath) && !outPath.IsEmpty();
}

bool AskUserForNewJournalPath(const VString& inName, VFilePath& outPath, V8ZDatabase* inDatabase)
{
    VString name = inName;
    // A name given by the caller wins. Only an empty one is built from the open data file, and
    // without a database it stays empty.
    if (name.IsEmpty() && inDatabase != nullptr && inDatabase->GetDB8ZBase() != nullptr) {
        const VFilePath data(VString(std::string_view(inDatabase->GetDB8ZBase()->_GetDataPath())));
        data.GetFileName(name, false);
        name.AppendUniChar('.');
        name.AppendString(k8ZJournalFileExtension);
    }
    VPutFileDialog dialog;
    VRefPtr<VFileDialogFilter> filter = Filter({{&k8ZJournalFileKind, "journal"}});
    dialog.SetFilter(filter.Get());
    dialog.SetDefaultFileName(name);
    if (!dialog.RunAndGetFilePath(outPath) || outPath.IsEmpty())
        return false;
    // The journal extension is applied whatever the user typed, so the path returned can differ
    // from the name entered in the dialog.
    outPath.SetExtension(k8ZJournalFileExtension);
    return true;
}

}   // namespace ovak
