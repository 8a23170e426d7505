// The backup state of a database: its two settings objects (kept with the
// structure and with the data file) and the one in use, its backup history
// and its backup journal; and the application's scheduler with the backup
// process ("BackupProcess") and the periodic check that starts it.
// Thread rule: reached by the cooperative processes one at a time; the
// table of states takes a lock of its own.
#pragma once

#include <memory>
#include <mutex>

#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupPref.h"
#include "maintenance/VBackupScheduler.h"
#include "platform/core/VFilePath.h"

class VDBLanguageRoot;

namespace ovak {

class CDB8ZBase;
class V8ZDatabase;

struct VBackupDatabaseState {
    VFilePath fStructure;
    VFilePath fData;
    std::unique_ptr<VBackupPref> fStructureSide;
    std::unique_ptr<VBackupPref> fDataSide;
    VBackupPref* fCurrent = nullptr;
    std::unique_ptr<VBackupHistory> fHistory;
    std::unique_ptr<VBackupJournal> fJournal;
    int64_t fSettingsModification = 0;   // the settings file's time last seen
    std::once_flag fSetUp;               // the state is set up once, on first use
};

// The state of the database of these files (made on first use, with the
// settings loaded, the history read and the journal in the logs folder).
VBackupDatabaseState& xBackupGetState(const VFilePath& inStructure, const VFilePath& inData);
// The host database's state; null without a host database with a data file.
VBackupDatabaseState* xBackupGetHostState(CDB8ZBase** outBase = nullptr);

// The settings objects of a database, made or re-initialised for new paths
// (inIsNew: a new database takes the default policy; inAllowDataSide: the
// data file's own settings may apply), then the one in use chosen.
void InitBackupPref(VBackupDatabaseState& ioState, const VFilePath& inData, const VFilePath& inStructure, bool inIsNew,
                    bool inAllowDataSide);
// The data file's settings when they may apply and their file exists, else
// the structure's.
void UpdateBackupPref(VBackupDatabaseState& ioState);
VBackupPref* GetBackupPref(VBackupDatabaseState& ioState);
// The backup journal in that folder (created with its parents).
void InitBackupJournal(VBackupDatabaseState& ioState, const VFilePath& inFolder);

// The application's scheduler; null until it is made at start-up.
VBackupScheduler* xBackupGetScheduler();
// Makes the application's scheduler (once) and installs its periodic check.
void xBackupInstallScheduler();
// A host database has opened: the scheduler starts from its history.
void xBackupStartSchedulerFor(VBackupDatabaseState& ioState);
// One backup of the host database in the calling process, with the
// settings in use: the last backup error.
int16_t xBackupRunHostBackup();
// Starts the backup process; false when it cannot be made.
bool xBackupStartBackupProcess();
// Waits, handing the run token on, until the backup process has ended.
void xBackupWaitForBackupProcess();
// Whether the backup process exists (started and not ended).
bool xBackupIsBackupProcessRunning();
// Cuts short the backup process's wait between two tries.
void xBackupStopWaiting();
// The language root of the host database, whose database methods the
// backup process runs at a backup's start and end (the application sets
// it; without one the process has no language context and runs none).
using VBackupLanguageRootGetter = VDBLanguageRoot* (*)();
// The archive of the host database's last backup (empty without one).
[[nodiscard]] VError xBackupGetLastBackupPath(VString& outPath);
// The language's backup files of the host database: kind 1 the settings
// file in force, kind 2 the last backup archive.
void xBackupGetHostFile(int32_t inKind, VString& outPath, uint64_t& outError);
void xBackupSetLanguageRootGetter(VBackupLanguageRootGetter inGetter);

}   // namespace ovak
