// The backup and journal commands of the language: a backup of the host
// database now (887), its information by selector (888), the restore
// information (889), a restore of an archive into a folder (918), the
// journal commands that are refused (926, 927, 1312) and the reload of
// the backup history.
#include "maintenance/VBackupCommands.h"

#include <map>
#include <memory>
#include <mutex>

#include "Sources/CoreRuntime/params/VLanguagePaths.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "interpreter/processes/V8ZScheduler.h"
#include "interpreter/processes/V8ZTask.h"
#include "maintenance/VBackupDatabase.h"
#include "maintenance/VBackupDialogs.h"
#include "maintenance/VBackupServerRequests.h"
#include "maintenance/detail/VBackupRestore.h"
#include "maintenance/detail/VMaintenanceLanguage.h"
#include "maintenance/detail/VJournalCommands.h"
#include "maintenance/VBackupRun.h"
#include "opening/folders/V8ZFolders.h"
#include "opening/folders/V8ZLogFiles.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VTimeFormats.h"
#include "platform/engine/DB8Z.h"
#include "values/ChampVar.h"
#include "values/calling/VCommandParams.h"
#include "values/context/VLanguageErrors.h"

namespace ovak {

namespace {

datum DatumOf(const VTime& inTime)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetLocalTime(y, mo, d, h, mi, s, ms);
    return datum{int16_t(d), int16_t(mo), int16_t(y)};
}

int32_t SecondsOf(const VTime& inTime)
{
    int32_t y, mo, d, h, mi, s, ms;
    inTime.GetLocalTime(y, mo, d, h, mi, s, ms);
    return h * 3600 + mi * 60 + s;
}

void do_BackupLaunchBackup(runtime8zLink* inLink)
{
    // A remote client: the server backs its database up; its last error
    // is the answer.
    if (IBackupServerRequests* server = xBackupGetServerRequests()) {
        int16_t error = kBackup_Running;
        if (!server->LaunchBackup(error))
            error = kBackup_Running;
        xBackupSetLastError(error);
        maintenance_SetOK(inLink, error == kBackup_OK);
        return;
    }
    VBackupScheduler* scheduler = xBackupGetScheduler();
    if (scheduler != nullptr && scheduler->GetProcessNumber() != 0) {
        // A backup process waits between two tries: its wait ends now.
        xBackupStopWaiting();
        if (V8ZScheduler* s = V8ZScheduler::Get())
            s->Yield();
        xBackupSetLastError(kBackup_Running);
        maintenance_SetOK(inLink, false);
        return;
    }
    // The backup runs in its own process when the scheduler can make one;
    // this process waits for its end.
    if (scheduler != nullptr && GetCurrent8ZTask() != nullptr && xBackupStartBackupProcess())
        xBackupWaitForBackupProcess();
    else
        (void)xBackupRunHostBackup();
    maintenance_SetOK(inLink, xBackupGetLastError() == kBackup_OK);
}

void do_BackupGetBackupInfo(runtime8zLink* inLink)
{
    // Exactly three parameters, counted: a variable not yet given a value
    // is a parameter too, and receives what it asks for.
    if (inLink->fParameterCount != 3)
        return;
    const int32_t selector = GetLongParam(inLink, 1);
    xBackupGetServerBKinfo();   // a remote client's copies, from its server
    std::vector<VBackupHistoryEntry> entries;
    VBackupDatabaseState* state = xBackupGetHostState();
    if (state != nullptr)
        entries = state->fHistory->GetEntries();
    const bool any = !entries.empty() && entries.back().fBackupNumber != 0;
    switch (selector) {
        case 0:
            SetDateParam(inLink, 2, any ? DatumOf(entries.back().fStarting) : datum{0, 0, 0});
            SetTimeParam(inLink, 3, any ? SecondsOf(entries.back().fStarting) : 0);
            break;
        case 2: {
            VString text;
            xBackupGetLongError(text);
            SetLongParam(inLink, 2, xBackupGetLastError());
            SetStringParam(inLink, 3, text);
            break;
        }
        case 4:
            if (VBackupScheduler* scheduler = xBackupGetScheduler(); scheduler != nullptr && state != nullptr) {
                const VTime next = scheduler->ComputeNextScheduledBackup(GetBackupPref(*state)->GetValues());
                SetDateParam(inLink, 2, next.IsNullDate() ? datum{0, 0, 0} : DatumOf(next));
                SetTimeParam(inLink, 3, next.IsNullDate() ? 0 : SecondsOf(next));
            }
            break;
        case 5:
            if (any) {
                SetLongParam(inLink, 2, int32_t(entries.back().fDuration));
                SetStringParam(inLink, 3, VString(std::string_view(FormatRFC3339(entries.back().fStarting))));
            }
            break;
        default:
            break;
    }
}

void do_BackupGetRestoreInfo(runtime8zLink* inLink)
{
    if (inLink->fParameterCount != 3)
        return;
    xBackupGetServerRTinfo();
    switch (GetLongParam(inLink, 1)) {
        case 0: {
            const VTime last = xBackupGetLastRestoreTime();
            SetDateParam(inLink, 2, last.GetStamp() != 0 ? DatumOf(last) : datum{0, 0, 0});
            SetTimeParam(inLink, 3, last.GetStamp() != 0 ? SecondsOf(last) : 0);
            break;
        }
        case 2:
            SetLongParam(inLink, 2, 0);
            SetStringParam(inLink, 3, VString());
            break;
        default:
            break;
    }
}

void do_BackupLaunchRestore(runtime8zLink* inLink)
{
    VString archiveText, folderText;
    if (GetStringOptParam(inLink, 1, archiveText).Failed())
        return;
    if (GetStringOptParam(inLink, 2, folderText).Failed())
        return;
    const St8ZFolderDatabase* folders = Get8ZApplicationFolderDatabase();
    VFilePath archive, destination;
    if (!archiveText.IsEmpty())
        GetVFilePathFromLanguagePath(folders, archiveText, archive, false);
    if (!folderText.IsEmpty())
        GetVFilePathFromLanguagePath(folders, folderText, destination, true);
    // The restore dialog: it asks for what was not given, and asks nothing
    // when both were.
    if (!destination.IsEmpty())
        destination.ToFolder();
    VFilePath restored;
    const bool done = xBackupOpenRestoreDialog(restored, archive.IsEmpty() ? nullptr : &archive,
                                               folderText.IsEmpty() ? nullptr : &destination, false);
    maintenance_SetOK(inLink, done);
    maintenance_SetDocument(inLink, done ? restored.GetPath() : VString());
}

// Commands of another server's journal: always refused with 1412.
void do_RefusedLogFile(runtime8zLink* inLink)
{
    (void)ThrowError8Z(inLink != nullptr ? inLink->fBlock : nullptr, 1412);
    maintenance_SetOK(inLink, false);
}

void do_BackupReloadHistory(runtime8zLink*)
{
    if (VBackupDatabaseState* state = xBackupGetHostState())
        (void)state->fHistory->Load(VFilePath(GetBackupPref(*state)->GetValues().fDestinationFolder));
}

}   // namespace

void maintenance_InstallCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_BackupLaunchBackup, &do_BackupLaunchBackup},
        {kCmd_BackupGetBackupInfo, &do_BackupGetBackupInfo},
        {kCmd_BackupGetRestoreInfo, &do_BackupGetRestoreInfo},
        {kCmd_BackupLaunchRestore, &do_BackupLaunchRestore},
        {kCmd_NewLogFile, &do_RefusedLogFile},
        {kCmd_IntegrateLogFile, &do_RefusedLogFile},
        {kCmd_IntegrateMirrorLogFile, &do_RefusedLogFile},
    };
    AddCommandHandlers(kHandlers);
    static const VCommandHandlerEntry kPrivate[] = {
        {kPrivateCmd_ReloadBackupHistory, &do_BackupReloadHistory},
    };
    AddPrivateCommandHandlers(kPrivate);
    maintenance_InstallJournalCommands();
    maintenance_InstallDataFileCommands();
    maintenance_InstallDataToolsCommands();
}

void maintenance_Install()
{
    maintenance_InstallCommands();
    maintenance_InstallServices();
}

}   // namespace ovak
