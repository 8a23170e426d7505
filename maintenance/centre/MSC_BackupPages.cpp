// The centre's backup and restore pages: the backup destination with its
// free space, the last and next backups and the attached files, a backup
// started through the scheduler's process; the backups of the database, the
// content of the chosen archive and its restore in a task of its own.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>
#include <ctime>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "maintenance/VBackupDatabase.h"
#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupPref.h"
#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/VBackupRun.h"
#include "maintenance/VBackupScheduler.h"
#include "maintenance/archive/VArchiveStreamWrapper.h"
#include "maintenance/centre/MSC_Verify.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/chain/V8ZOpeningHost.h"
#include "platform/engine/DB8Z.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VError.h"
#include "platform/core/VFolder.h"
#include "platform/mac/ShellServices.h"
#include "values/calling/VLanguageFileDialog.h"

namespace ovak {

namespace {

// Formats in local time, so the same instant can give another day on a machine in another zone.
// Zero padding makes a text such as 2024-03-05: ten characters and the terminator, within the 16
// of the buffer, and snprintf would cut a longer one rather than overrun.
VString DateOf(const VTime& inTime)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(inTime.GetLocalYear()), int(inTime.GetLocalMonth()),
                  int(inTime.GetLocalDay()));
    return VString(text);
}

VString ClockOf(const VTime& inTime)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(inTime.GetLocalHour()), int(inTime.GetLocalMinute()),
                  int(inTime.GetLocalSecond()));
    return VString(text);
}

// Keeps what follows the last slash, extension included: /saves/shop.8bk gives shop.8bk, and a
// path ending in a slash gives an empty name.
VString FileNameOf(const VString& inPath)
{
    return VString(std::filesystem::path(inPath.ToStdString()).filename().string().c_str());
}

}   // namespace

// ---------------------------------------------------------------------------
// Backup

void MSC_Backup::DoDialogLoaded(V8ZDialog* inDialog)
{
    MSC_Verify::DoDialogLoaded(inDialog);
    inDialog->SetTextArray(VString("BAK_C_sca_ContentName"), {});
}

void MSC_Backup::DoDialogWillShow(V8ZDialog*) { UpdateInfos(); }

// Refreshes the whole page from the backup state, and does nothing while no dialog is attached.
// The destination field must be written first, because _UpdateFreeSpace reads the folder back from
// that field and not from the preferences. Without a state or preferences the field is emptied.
void MSC_Backup::UpdateInfos()
{
    if (fDialog == nullptr)
        return;
    VBackupDatabaseState* state = _GetBackupState();
    VBackupPref* pref = state != nullptr ? GetBackupPref(*state) : nullptr;
    fDialog->SetString(VString("BAK_C_txt_DestFolderBK"),
                       pref != nullptr ? pref->GetValues().fDestinationFolder : VString(), false);
    _UpdateFreeSpace();
    _UpdateLastAndNextBackup();
    _UpdateContent();
}

void MSC_Backup::_UpdateFreeSpace()
{
    VString destination;
    (void)fDialog->GetString(VString("BAK_C_txt_DestFolderBK"), destination);
    int64_t freeMiB = -1, capacityMiB = -1;
    struct statvfs fs;
    if (!destination.IsEmpty() && ::statvfs(destination.ToStdString().c_str(), &fs) == 0) {
        // Block counts are in units of f_frsize, and the cast to 64 bits comes before the
        // multiplication so that large volumes don't overflow. Shifting by 20 divides by 1,048,576
        // and rounds down: 1,000,000 blocks of 4096 bytes give 3906. f_bavail counts what an
        // unprivileged process may use, so blocks reserved for the system end up in the used size.
        freeMiB = int64_t((uint64_t(fs.f_bavail) * fs.f_frsize) >> 20);
        capacityMiB = int64_t((uint64_t(fs.f_blocks) * fs.f_frsize) >> 20);
    }
    const std::string unit = " " + msc_Localized(3010, 3, "MB").ToStdString();
    fDialog->SetString(VString("BAK_C_txt_UsedSize"),
                       freeMiB >= 0 && capacityMiB >= freeMiB
                           ? VString((std::to_string(capacityMiB - freeMiB) + unit).c_str())
                           : VString("???"),
                       false);
    fDialog->SetString(VString("BAK_C_txt_FreeSize"),
                       freeMiB >= 0 ? VString((std::to_string(freeMiB) + unit).c_str()) : VString("???"), false);
}

void MSC_Backup::_UpdateLastAndNextBackup()
{
    const int16_t error = xBackupGetLastError();
    // Only a positive error number is displayed; zero and negative values leave the field empty.
    fDialog->SetString(VString("txt_LastBkStatusNr"), error > 0 ? VString(std::to_string(error).c_str()) : VString(),
                       false);
    VBackupDatabaseState* state = _GetBackupState();
    // A number of 0 stands both for a missing state or history and for a history that reports 0. A
    // non-zero number therefore proves that state and fHistory are set, which the second branch
    // below relies on when it reads the entries without testing them again.
    const int32_t number = state != nullptr && state->fHistory ? state->fHistory->GetCurrentBackupNumber() : 0;
    VString longError;
    // An error with no numbered backup still gets its explanation, but no date or time is written.
    // With neither a number nor an error, the explanation field is left as it was.
    if (number == 0 && error != 0) {
        xBackupGetLongError(longError);
        fDialog->SetString(VString("txt_LastBkStatusExpl"), longError, false);
    } else if (number != 0) {
        // The last entry of the history is taken as the latest backup, and the time shown is when
        // it started, not when it ended.
        const std::vector<VBackupHistoryEntry> entries = state->fHistory->GetEntries();
        if (!entries.empty()) {
            fDialog->SetString(VString("BAK_C_txt_LastDate"), DateOf(entries.back().fStarting), false);
            fDialog->SetString(VString("BAK_C_txt_LastTime"), ClockOf(entries.back().fStarting), false);
        }
        xBackupGetLongError(longError);
        fDialog->SetString(VString("txt_LastBkStatusExpl"), longError, false);
    }
    VBackupPref* pref = state != nullptr ? GetBackupPref(*state) : nullptr;
    if (pref != nullptr && pref->GetValues().fFrequency != kBackupFrequency_Never) {
        VBackupScheduler* scheduler = xBackupGetScheduler();
        // The next date is computed from the current preferences at each refresh. A null date,
        // like a frequency of never, empties both fields, so that no earlier date stays on the
        // page.
        const VTime next = scheduler != nullptr ? scheduler->ComputeNextScheduledBackup(pref->GetValues()) : VTime();
        fDialog->SetString(VString("txt_NextSaveDate"), next.IsNullDate() ? VString() : DateOf(next), false);
        fDialog->SetString(VString("txt_NextSaveTime"), next.IsNullDate() ? VString() : ClockOf(next), false);
    } else {
        fDialog->SetString(VString("txt_NextSaveDate"), VString(), false);
        fDialog->SetString(VString("txt_NextSaveTime"), VString(), false);
    }
}

void MSC_Backup::_UpdateContent()
{
    VBackupDatabaseState* state = _GetBackupState();
    VBackupPref* pref = state != nullptr ? GetBackupPref(*state) : nullptr;
    fDialog->SetTextArray(VString("BAK_C_ContentName"),
                          pref != nullptr ? pref->GetValues().fAttachments : std::vector<VString>());
}

// Switches between a measured and an unmeasured bar. Unmeasured is stored as a percentage of -1;
// going back to measured leaves the percentage alone until another one is stored. Nothing is drawn
// here: DoDialogTimer passes the value to the dialog at its next tick.
void MSC_Backup::SetProgressBarBounded(bool inMeasured)
{
    fMeasured.store(inMeasured);
    if (!inMeasured)
        fProgressPercent.store(-1);
}

// The same button starts and stops a backup, depending on whether the backup process is running
// when it is pressed. Actions other than this button go to MSC_Verify.
void MSC_Backup::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    if (!inAction.EqualToString(VString("BAK_C_b_Backup"), true)) {
        MSC_Verify::DoUserAction(inDialog, inObject, inAction);
        return;
    }
    if (xBackupIsBackupProcessRunning()) {
        // Stopping is only a request: the button and the bar stay as they are until DoDialogTimer
        // sees that the process has ended.
        fStopRequest.store(true);
        return;
    }
    if (fHost == nullptr)
        return;
    // Cleared before the process starts, so that a stop requested for an earlier backup is not
    // taken for a request to stop this one.
    fStopRequest.store(false);
    if (!xBackupStartBackupProcess())
        return;
    // The dialog is changed only once the process has started, so a failed start leaves it
    // untouched. The title, the bar, the disabled preferences button and the timer set here are
    // each undone in DoDialogTimer; a control added to one place needs its counterpart in the
    // other.
    inDialog->SetTitle(VString("BAK_C_b_Backup"), false, msc_Localized(1065, 4, "Stop"));
    fProgressPercent.store(0);
    inDialog->SetReal(VString("BAK_C_the_ThermoBK"), 0, false);
    inDialog->SetVisible(VString("BAK_C_the_ThermoBK"), false, true);
    inDialog->SetEnabled(VString("BAK_C_b_Prefs"), false, false);
    inDialog->StartTimer(15, 0);
}

// Polls the backup process. While it runs, a tick only copies the percentage to the bar; the first
// tick after its end puts the controls back and reads the free space, the dates and the
// attachments again, since the backup may have changed them.
void MSC_Backup::DoDialogTimer(V8ZDialog* inDialog)
{
    inDialog->SetReal(VString("BAK_C_the_ThermoBK"), double(fProgressPercent.load()), false);
    if (xBackupIsBackupProcessRunning())
        return;
    inDialog->SetTitle(VString("BAK_C_b_Backup"), false, msc_Localized(3100, 8, "Backup"));
    inDialog->StopTimer();
    inDialog->SetVisible(VString("BAK_C_the_ThermoBK"), false, false);
    inDialog->SetEnabled(VString("BAK_C_b_Prefs"), false, true);
    _UpdateFreeSpace();
    _UpdateLastAndNextBackup();
    _UpdateContent();
}

// ---------------------------------------------------------------------------
// Restore

MSC_Restore::~MSC_Restore() { _CancelAsynchActivities(); }

// The list comes first: the two other updates look up the selected row in fArchives, which
// _UpdateBackupList fills.
void MSC_Restore::DoDialogWillShow(V8ZDialog*)
{
    _UpdateBackupList();
    _UpdateBackupInfo();
    _UpdateDestinationFolder();
}

// Fills fArchives and the visible list in step: row n of BAK_X_Backup_list is fArchives[n - 1].
// The other methods find an archive by this rule, so whatever adds, removes or sorts rows must do
// the same to both.
void MSC_Restore::_UpdateBackupList()
{
    fArchives.clear();
    std::vector<VString> names;
    // The data file identifies the base when there is one, otherwise the structure does. The loop
    // compares the same kind of path from each history entry, so with a data file set, backups of
    // the same structure with other data are left out.
    const VString reference = fData        ? fData->GetPath().GetPath()
                              : fStructure ? fStructure->GetPath().GetPath()
                                           : VString();
    VBackupDatabaseState* state = _GetBackupState();
    const std::vector<VBackupHistoryEntry> entries =
        state != nullptr && state->fHistory ? state->fHistory->GetEntries() : std::vector<VBackupHistoryEntry>();
    std::set<std::string> seen;
    for (const VBackupHistoryEntry& e : entries) {
        const VString& own = fData ? e.fDataPath : e.fStructurePath;
        // Archives that have been moved or deleted since their backup remain in the history but
        // are not offered.
        if (!own.EqualToString(reference, true) || e.fBackupPath.IsEmpty() || !VFile(VFilePath(e.fBackupPath)).Exists())
            continue;
        if (!seen.insert(e.fBackupPath.ToStdString()).second)
            continue;   // the first of the same archive stays
        fArchives.push_back(e.fBackupPath);
        names.push_back(FileNameOf(e.fBackupPath));
    }
    fDialog->SetTextArray(VString("BAK_X_Backup_list"), names);
}

// Shows the selected archive by reading its catalogue. Both content arrays are emptied first, so
// that no rows of the previous archive remain when nothing valid is selected.
void MSC_Restore::_UpdateBackupInfo()
{
    fDialog->SetNumberArray(VString("BAK_C_ContentSel"), {});
    fDialog->SetTextArray(VString("BAK_C_ContentName"), {});
    const int32_t row = fDialog->GetArraySelection(VString("BAK_X_Backup_list"));
    const char* const buttons[] = {"BAK_C_b_Restore", "BAK_C_b_CheckAll", "BAK_C_b_UncheckAll"};
    // Selections count from 1, so anything below 1 means no row. The upper bound guards the index
    // into fArchives: with three archives, row 3 reads element 2 and row 4 is refused.
    if (row < 1 || size_t(row) > fArchives.size()) {
        fDialog->SetString(VString("BAK_C_txt_Path"), VString(), false);
        fDialog->SetString(VString("BAK_C_txt_DateTime"), VString(), false);
        fDialog->SetEnabled(VString("BAK_C_b_View"), false, false);
        for (const char* b : buttons)
            fDialog->SetEnabled(VString(b), false, false);
        return;
    }
    const VString& archive = fArchives[size_t(row) - 1];
    fDialog->SetString(VString("BAK_C_txt_Path"), archive, false);
    fDialog->SetEnabled(VString("BAK_C_b_View"), false, true);
    struct stat st;
    // The date shown is the modification time of the archive file in local time, not the start
    // time kept in the history.
    if (::stat(archive.ToStdString().c_str(), &st) == 0) {
        struct tm local;
        char text[32];
        if (localtime_r(&st.st_mtime, &local) != nullptr &&
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local))
            fDialog->SetString(VString("BAK_C_txt_DateTime"), VString(text), false);
    }
    std::vector<VString> rows;
    VArchiveUnStreamWrapper reader;
    VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(archive)));
    reader.SetSourceFile(file.Get());
    // Reading the catalogue writes nothing; the targets it names are below
    // the archive's own folder.
    VFilePath archiveFolder;
    if (VFilePath(archive).GetFolder(archiveFolder))
        reader.SetDestinationFolder(archiveFolder);
    {
        // Errors raised while the catalogue is read are kept quiet in this block. If reading
        // fails, the rows stay empty and the content list is shown empty.
        StErrorDrop silence;
        if (reader.ProceedCatalog() == VE_OK) {
            bool externalData = false;
            for (const VArchiveCatalog* entry : reader.GetCatalog()) {
                const std::string stored = entry->GetStoredPath().ToStdString();
                if (entry->GetExtra().EqualToString(VString("ED"), true)) {
                    // The whole external data folder: one row, for the first.
                    if (externalData)
                        continue;
                    externalData = true;
                    // The row is cut just after the folder's name: Base.ExternalData/T1/a.bin has
                    // the marker at 4, and 4 + 14 characters give Base.ExternalData/.
                    // _StartRestore recognises the row by this ending, trailing slash included, so
                    // the two must change together.
                    const size_t at = stored.find(".ExternalData/");
                    rows.push_back(VString(
                        (at == std::string::npos ? stored : stored.substr(0, at + std::strlen(".ExternalData/")))
                            .c_str()));
                    continue;
                }
                rows.push_back(entry->GetStoredPath());
            }
        }
    }
    fDialog->SetTextArray(VString("BAK_C_ContentName"), rows);
    // One tick per content row, in the same order, 1 for restore and 0 for leave out. Every row
    // starts ticked.
    fDialog->SetNumberArray(VString("BAK_C_ContentSel"), std::vector<double>(rows.size(), 1));
    for (const char* b : buttons)
        fDialog->SetEnabled(VString(b), false, true);
}

// Proposes a destination from the selected archive. For data in /bases/shop/ and an archive named
// shop.v2.8bk, the parent is /bases/ and only the last extension is dropped, which gives
// /bases/shop.v2/. The name is appended directly to the parent's path, which must therefore end
// with a slash.
void MSC_Restore::_UpdateDestinationFolder()
{
    const int32_t row = fDialog->GetArraySelection(VString("BAK_X_Backup_list"));
    if (row < 1 || size_t(row) > fArchives.size()) {
        fDialog->SetString(VString("BAK_C_txt_DestFolderRe"), VString(), false);
        return;
    }
    // Beside the folder of the data file (of the structure without one), in
    // a folder named like the archive.
    const VFilePath reference = fData ? fData->GetPath() : fStructure ? fStructure->GetPath() : VFilePath();
    VFilePath folder, parent;
    if (!reference.GetFolder(folder) || !folder.GetParent(parent))
        return;
    VString name = FileNameOf(fArchives[size_t(row) - 1]);
    const std::string text = name.ToStdString();
    const size_t dot = text.rfind('.');
    const std::string base = dot == std::string::npos ? text : text.substr(0, dot);
    fDialog->SetString(VString("BAK_C_txt_DestFolderRe"),
                       VString((parent.GetPath().ToStdString() + base + "/").c_str()), false);
}

void MSC_Restore::ShowProgressBar()
{
    fProgressPercent.store(0);
    fDialog->SetReal(VString("BAK_C_the_ThermoRe"), 0, false);
    fDialog->SetVisible(VString("BAK_C_the_ThermoRe"), false, true);
    fDialog->StartTimer(15, 0);
}

// False as soon as the task is dying, although fRestoreTask stays set until DoDialogTimer has seen
// its death and dropped it.
bool MSC_Restore::IsRestoring() const { return fRestoreTask && !fRestoreTask->IsDying(); }

// Returns true at once when there is no task. It only waits: dropping the task and reporting the
// result remain the work of DoDialogTimer.
bool MSC_Restore::WaitForRestore(int32_t inTimeoutMs)
{
    return !fRestoreTask || fRestoreTask->WaitForDeath(inTimeoutMs);
}

// The request is set before the wait, so that a task which has not yet reached its test of the
// flag gives up the extraction. The reference is dropped only after the task's death, and
// _EndRestore is not run, so no message appears.
void MSC_Restore::_CancelAsynchActivities()
{
    if (fRestoreTask) {
        fStopRequest.store(true);
        (void)fRestoreTask->WaitForDeath(-1);
        fRestoreTask = nullptr;
    }
}

// Collects everything from the dialog before the task starts. The task gets copies of the paths,
// the exclusions and the choice to integrate, and hands back its results through fRestoreError,
// fRestoredData and fRestoredStructure, which _EndRestore reads after the task's death.
void MSC_Restore::_StartRestore()
{
    VString archive, destination;
    (void)fDialog->GetString(VString("BAK_C_txt_Path"), archive);
    (void)fDialog->GetString(VString("BAK_C_txt_DestFolderRe"), destination);
    if (archive.IsEmpty() || destination.IsEmpty())
        return;
    std::vector<VString> names;
    std::vector<double> ticked;
    (void)fDialog->GetTextArray(VString("BAK_C_ContentName"), names);
    (void)fDialog->GetNumberArray(VString("BAK_C_ContentSel"), ticked);
    std::set<std::string> excluded;
    // Ticks and names are matched by position, and a name without a tick counts as ticked: names
    // A, B, C with ticks 1, 0 exclude only B.
    for (size_t i = 0; i < names.size(); ++i)
        if (i < ticked.size() && ticked[i] == 0)
            excluded.insert(names[i].ToStdString());
    fStopRequest.store(false);
    fRestoreError = VE_OK;
    _SetMSCState(kMSC_Restoring);
    ShowProgressBar();
    VRefPtr<VTask> task = AdoptRef(new VTask(nullptr, 0, eTaskStylePreemptive, nullptr));
    task->SetName(VString("RestoreProcess"));
    bool integrate = false;
    (void)fDialog->GetBool(VString("BAK_C_b_IntegrateLog"), integrate);
    // Remembered as it was at the start, so that changing the check box during the restore doesn't
    // alter what _EndRestore does.
    fIntegrate = integrate;
    // Paths left from an earlier restore would otherwise be opened by _EndRestore when this
    // archive holds no such file.
    fRestoredData.Clear();
    fRestoredStructure.Clear();
    task->SetRunFunction([this, archive, destination, excluded, integrate](VTask*) {
        // The entries not ticked stay in the archive; an external data
        // folder is left out whole.
        VArchiveUnStreamWrapper reader;
        VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(archive)));
        VFolder folder{VFilePath(destination)};
        VError err = folder.Exists() ? VE_OK : folder.CreateRecursive();
        if (err == VE_OK) {
            reader.SetSourceFile(file.Get());
            reader.SetDestinationFolder(VFilePath(destination));
            // The catalogue must be read before the extract flags can be set, and the flags must
            // be set before ProceedFile extracts. The destination comes earlier still, as the
            // entries' target files, kept below as the restored paths, depend on it.
            err = reader.ProceedCatalog();
        }
        if (err == VE_OK) {
            for (VArchiveCatalog* entry : reader.GetCatalog()) {
                const std::string stored = entry->GetStoredPath().ToStdString();
                const VString& kind = entry->GetExtra();
                if (integrate &&
                    (kind.EqualToString(VString("DataFile"), true) || kind.EqualToString(VString("StructFile"), true) ||
                     kind.EqualToString(VString("ED"), true))) {
                    // Journals are integrated into them: always restored.
                    if (entry->GetFile() != nullptr && kind.EqualToString(VString("DataFile"), true))
                        fRestoredData = entry->GetFile()->GetPath();
                    if (entry->GetFile() != nullptr && kind.EqualToString(VString("StructFile"), true))
                        fRestoredStructure = entry->GetFile()->GetPath();
                    entry->SetExtractFlag(true);
                    continue;
                }
                bool skip = excluded.count(stored) != 0;
                // An unticked external data row stands for many entries, so it is matched as a
                // prefix: Base.ExternalData/ also skips Base.ExternalData/T1/a.bin. The ending is
                // 14 characters long, and a longer name is required so that something precedes it.
                for (const std::string& name : excluded)
                    if (name.size() > 14 && name.compare(name.size() - 14, 14, ".ExternalData/") == 0 &&
                        stored.compare(0, name.size(), name) == 0)
                        skip = true;
                entry->SetExtractFlag(!skip);
            }
            // A stop requested by now replaces the extraction with error 6 of the toolbox
            // component, the value by which _EndRestore knows a stop from a failure.
            err = fStopRequest.load() ? MakeError(kCOMPONENT_TOOLBOX, 6) : reader.ProceedFile();
        }
        // Set after a failure or a stop as well: 100 means that the work is over, and
        // fRestoreError tells how it ended.
        fProgressPercent.store(100);
        fRestoreError = err;
        return 0;
    });
    // If the task can't run, the timer started by ShowProgressBar is still active: with no task
    // held, its next tick hides the bar, stops the timer and skips _EndRestore.
    if (task->Run())
        fRestoreTask = task;
    else
        _SetMSCState(kMSC_Idle);
}

void MSC_Restore::DoDialogTimer(V8ZDialog* inDialog)
{
    inDialog->SetReal(VString("BAK_C_the_ThermoRe"), double(fProgressPercent.load()), false);
    // A timeout of 0 makes this a poll, so the dialog is not held up while the task works.
    if (fRestoreTask && !fRestoreTask->WaitForDeath(0))
        return;
    // Noted before the reference is dropped, to tell a finished task from one that never ran. The
    // timer is stopped and the state is idle before _EndRestore, which opens alerts and file
    // dialogs of its own.
    const bool ended = bool(fRestoreTask);
    fRestoreTask = nullptr;
    inDialog->SetVisible(VString("BAK_C_the_ThermoRe"), false, false);
    inDialog->StopTimer();
    _SetMSCState(kMSC_Idle);
    if (ended)
        _EndRestore();
}

// Reports the result and, if asked for, integrates journals into the restored data. A stop by the
// user ends without a message.
void MSC_Restore::_EndRestore()
{
    if (fRestoreError != VE_OK) {
        if (fRestoreError != MakeError(kCOMPONENT_TOOLBOX, 6))
            opening_Alert(msc_Localized(3100, 83, "The backup could not be restored."));
        return;
    }
    if (!fIntegrate) {
        opening_Alert(msc_Localized(3100, 80, "The backup was restored."));
        return;
    }
    if (!opening_Confirm(msc_Localized(3100, 134, "The backup was restored. Integrate journal files into it?")))
        return;
    // The base to integrate into: the restored structure, else the centre's.
    const VFilePath structure = fRestoredStructure.IsValid() ? fRestoredStructure
                                : fStructure                 ? fStructure->GetPath()
                                                             : VFilePath();
    VError err;
    VRefPtr<CDB8ZBase> base;
    if (structure.IsValid() && VFile(structure).Exists())
        base = AdoptRef(CDB8ZManager::Get()->OpenBase(structure.GetPath(), 0, true, err));
    // Integration needs both an opened structure and a restored data file. The base may have
    // opened although its data did not, hence the close before leaving.
    if (!base || !fRestoredData.IsValid() || base->OpenDataFile(fRestoredData.GetPath(), true) != VE_OK) {
        opening_Alert(msc_Localized(3100, 83, "The backup could not be restored."));
        if (base)
            base->Close();
        return;
    }
    // Integrates one journal per turn, in the order the user chooses them. The loop ends when the
    // file dialog is cancelled, an integration fails or the user declines another; each of these
    // leads to the single Close below.
    for (;;) {
        VLanguageFileDialogRequest request;
        request.fFileKind = VString("com.8z.8z.journalFile");
        VFilePath chosen;
        if (!RunLanguageFileDialog(request, chosen))
            break;
        // A plain journal is used as chosen. For a journal backup, the extraction replaces this
        // path with that of the journal taken out of it.
        VFilePath journal = chosen;
        if (chosen.MatchExtension(VString("8bl")) || chosen.MatchExtension(VString("8BL"))) {
            StErrorDrop silence;
            if (xBackupExtractJournalBackup(chosen, journal) != VE_OK)
                continue;   // not a readable journal backup: ask again
        }
        int64_t count = 0;
        const VError integrated = IntegrateJournalFile(journal, base.Get(), 0, 0, count);
        // count covers this journal alone and is what the message shows; fIntegrated adds up all
        // of them, including operations counted before a failure.
        fIntegrated += count;
        if (integrated != VE_OK) {
            opening_Alert(msc_Localized(3100, 83, "The journal could not be integrated."));
            break;
        }
        std::string more =
            msc_Localized(3100, 135, "{count} operations were integrated. Integrate another journal file?")
                .ToStdString();
        // The marker is 7 characters long; with a count of 42 the text begins with 42 operations.
        // A translation without the marker is shown unchanged.
        const size_t at = more.find("{count}");
        if (at != std::string::npos)
            more.replace(at, 7, std::to_string(count));
        if (!opening_Confirm(VString(more.c_str())))
            break;
    }
    base->Close();
}

// Handles the restore page's own controls by name and passes any other action to MSC_Verify.
void MSC_Restore::DoUserAction(V8ZDialog* inDialog, VFormObject* inObject, const VString& inAction)
{
    auto is = [&](const char* inName) { return inAction.EqualToString(VString(inName), true); };
    if (is("BAK_X_Backup_list_LB") || is("BAK_X_Backup_list")) {
        _UpdateBackupInfo();
        _UpdateDestinationFolder();
    } else if (is("BAK_C_b_View")) {
        // The archive's folder opened by the desktop's file browser.
        VString path;
        (void)inDialog->GetString(VString("BAK_C_txt_Path"), path);
        VFilePath folder;
        if (!path.IsEmpty() && VFilePath(path).GetFolder(folder) && VShellServices::Get() != nullptr)
            (void)VShellServices::Get()->OpenFileInBrowser(folder);
    } else if (is("BAK_C_b_CheckAll") || is("BAK_C_b_UncheckAll")) {
        std::vector<double> ticked;
        (void)inDialog->GetNumberArray(VString("BAK_C_ContentSel"), ticked);
        // Only the values change, not the number of ticks, so they stay in step with the content
        // rows.
        std::fill(ticked.begin(), ticked.end(), is("BAK_C_b_CheckAll") ? 1.0 : 0.0);
        inDialog->SetNumberArray(VString("BAK_C_ContentSel"), ticked);
        inDialog->AskSynchronize();
    } else if (is("BAK_C_b_Restore")) {
        // As on the backup page, one button both starts and stops: during a restore it only sets
        // the request.
        if (IsRestoring())
            fStopRequest.store(true);
        else
            _StartRestore();
    } else if (is("BAK_C_b_IntegrateLog")) {
        // The check box keeps its value.
    } else if (is("BAK_C_b_BrowseArchive")) {
        VLanguageFileDialogRequest request;
        request.fFileKind = VString("com.8z.8z.backup.database");
        VFilePath chosen;
        if (!RunLanguageFileDialog(request, chosen))
            return;
        const VString path = chosen.GetPath();
        // An archive already listed is selected again rather than added twice. A new one is
        // appended to both fArchives and the visible names, which keeps their positions equal.
        auto found = std::find_if(fArchives.begin(), fArchives.end(),
                                  [&](const VString& a) { return a.EqualToString(path, true); });
        if (found == fArchives.end()) {
            fArchives.push_back(path);
            std::vector<VString> names;
            (void)inDialog->GetTextArray(VString("BAK_X_Backup_list"), names);
            names.push_back(FileNameOf(path));
            inDialog->SetTextArray(VString("BAK_X_Backup_list"), names);
            // push_back may move the elements and invalidates the end iterator held in found, so
            // it is taken anew before the row is computed from it.
            found = fArchives.end() - 1;
        }
        inDialog->SetArraySelection(VString("BAK_X_Backup_list"), int32_t(found - fArchives.begin()) + 1);
        // The selection was set from code, so the details and the destination are refreshed here
        // explicitly, as for a click in the list.
        _UpdateBackupInfo();
        _UpdateDestinationFolder();
    } else {
        MSC_Verify::DoUserAction(inDialog, inObject, inAction);
    }
}

}   // namespace ovak
