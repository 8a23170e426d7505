// The rollback dialog of the open database: the operations of its current
// journal listed while a parse task reads them, and the integrate button,
// which asks for confirmation before it validates the dialog.
#include <vector>

#include "maintenance/VBackupDatabase.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/engine/DB8Z.h"

namespace ovak {

namespace {

const char* const kRollbackDialogThermo = "BAK_C_the_ThermoLog";

// The array behind LB_Backup holds a number per row, and one that is not 0 counts as selected: {0,
// 0, 1} gives true. An empty array gives false.
bool HasSelectedRow(V8ZDialog* inDialog)
{
    std::vector<double> rows;
    (void)inDialog->GetNumberArray(VString("LB_Backup"), rows);
    for (double r : rows)
        if (r != 0)
            return true;
    return false;
}

}   // namespace

VRollbackDialogDelegate::VRollbackDialogDelegate(CDB8ZBase* inBase) : fBase(inBase) {}

// Covers a delegate destroyed while a parse is still held; after a normal close the task is
// already null and this does nothing.
VRollbackDialogDelegate::~VRollbackDialogDelegate() { _StopParse(); }

bool VRollbackDialogDelegate::Show()
{
    const VString title = msc_Localized(3100, 84, "Journal of the data file");
    return V8ZDialog::RunModal(VString("BackupLogReader"), this, nullptr, [&](V8ZDialog* inDialog) {
               inDialog->SetWindowTitle(title);
           }) == V8ZDialog::kModal_Validated;
}

void VRollbackDialogDelegate::DoDialogLoaded(V8ZDialog* inDialog)
{
    ClearJournalList(inDialog, "Bkp_RecordBlob", false);
    // Zeroed together with the list, since the progress and the end of the parse are both worked
    // out from this total.
    fRowsAdded = 0;
}

// Without a base or a journal the dialog still shows, with an empty list and no timer. A task
// already held is not started twice.
void VRollbackDialogDelegate::DoDialogWillShow(V8ZDialog* inDialog)
{
    inDialog->SetEnabled(VString("b_Integrate"), false, false);
    if (fParseTask || !fBase || !fBase->HasJournal())
        return;
    VRefPtr<VFile> journal = AdoptRef(new VFile(VFilePath(fBase->GetJournalPath())));
    VRefPtr<VParseJournalTask> task(new VParseJournalTask(journal.Get(), fBase.Get(), nullptr), false);
    if (!task->Run())
        return;
    // Kept only once Run has succeeded, so a non-null fParseTask means a task that the timer must
    // poll and _StopParse must kill.
    fParseTask = task;
    inDialog->SetVisible(VString(kRollbackDialogThermo), false, true);
    inDialog->SetReal(VString(kRollbackDialogThermo), 0, false);
    (void)inDialog->StartDelegateTimer(15);
}

void VRollbackDialogDelegate::DoDialogDelegateTimer(V8ZDialog* inDialog)
{
    if (!fParseTask)
        return;
    // Error and end are read before the operations are fetched: a task that finishes in between is
    // noticed on the next tick, after its last rows were collected.
    const VError err = fParseTask->GetError();
    const bool done = fParseTask->IsDone();
    std::vector<VRefPtr<VParsedJournalOp>> operations;
    int64_t count = 0;
    fParseTask->GetOperations(operations, count);
    AddJournalOperationsToList(inDialog, operations, "Bkp_RecordBlob", false);
    fRowsAdded += int64_t(operations.size());
    // A count of 0 would divide by zero. The percentage is whole: 50 rows of 200 show 25.
    if (count > 0)
        inDialog->SetReal(VString(kRollbackDialogThermo), double(fRowsAdded * 100 / count), false);
    // A finished task may still have rows to hand over, so polling goes on: with a count of 200,
    // 198 rows continue and 199 end it. After an error the end of the task is enough.
    if (!done || (err == VE_OK && fRowsAdded < count - 1))
        return;
    inDialog->StopDelegateTimer();
    inDialog->SetVisible(VString(kRollbackDialogThermo), false, false);
    for (const char* button : {"BAK_C_b_Analyse", "BAK_C_b_Browse", "BAK_C_b_ExportLog"})
        inDialog->SetEnabled(VString(button), false, true);
    fParseTask = nullptr;
}

void VRollbackDialogDelegate::DoUserAction(V8ZDialog* inDialog, VFormObject*, const VString& inAction)
{
    if (inAction.EqualToString(VString("LB_Backup"), true)) {
        VString last;
        (void)xBackupGetLastBackupPath(last);
        // Integration is offered only with a row selected and the last backup still on disk.
        const bool exists = !last.IsEmpty() && VFile(VFilePath(last)).Exists();
        inDialog->SetEnabled(VString("b_Integrate"), false, HasSelectedRow(inDialog) && exists);
        return;
    }
    // The selection is tested first, so no confirmation appears without a chosen row.
    if (inAction.EqualToString(VString("b_Integrate"), true) && HasSelectedRow(inDialog) &&
        opening_Confirm(msc_Localized(3100, 100, "Integrate the journal up to the chosen operation?")))
        inDialog->Validate();
}

void VRollbackDialogDelegate::DoDialogWillClose(V8ZDialog* inDialog)
{
    // The timer stops first, so that no tick polls a task being killed.
    inDialog->StopDelegateTimer();
    _StopParse();
}

void VRollbackDialogDelegate::_StopParse()
{
    if (!fParseTask)
        return;
    fParseTask->Kill();
    (void)fParseTask->WaitForDeath(350);
    fParseTask = nullptr;
}

bool xBackupPlugInForm(V8ZDatabase_application* inDatabase)
{
    CDB8ZBase* base = inDatabase != nullptr ? inDatabase->GetDB8ZBase() : nullptr;
    VBackupScheduler* scheduler = xBackupGetScheduler();
    const bool held = scheduler != nullptr && scheduler->IsRunning();
    if (held)
        scheduler->StopScheduler();
    bool validated = false;
    {
        // The inner block destroys the delegate, and with it any parse left, before the scheduler
        // starts again.
        VRollbackDialogDelegate delegate(base);
        validated = delegate.Show();
    }
    // A scheduler that was not running beforehand stays stopped.
    if (held) {
        if (VBackupDatabaseState* state = xBackupGetHostState())
            xBackupStartSchedulerFor(*state);
    }
    return validated;
}

}   // namespace ovak
