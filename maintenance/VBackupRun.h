// One full backup of a database: its journal saved into a journal backup
// ("<data name>[NNNN].8BL") and replaced by a fresh journal, then the
// structure, a consistent copy of the data file, the attachments and the
// "Settings" folder written into one archive ("<data name>[NNNN].8BK")
// through the filters of the settings; old sets removed, the history and
// the backup journal written. The result is the last backup error.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "maintenance/detail/VBackupHistory.h"
#include "maintenance/VBackupPref.h"
#include "maintenance/archive/VArchiveStream.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "platform/core/VTime.h"

namespace ovak {

class CDB8ZBase;

// Backup errors (the last backup error; -1 while a run goes on).
enum EBackupError : int16_t {
    kBackup_Running = -1,
    kBackup_OK = 0,
    kBackup_TooManyTries = 1401,
    kBackup_CannotLock = 1405,
    kBackup_Cancelled = 1406,
    kBackup_DestinationFolder = 1407,
    kBackup_JournalBackup = 1408,
    kBackup_Archive = 1409
};

struct VBackupRunInput {
    CDB8ZBase* fBase = nullptr;   // with its data file open
    VFilePath fStructureFile;
    VFilePath fDataFile;
    VBackupPrefValues fPrefs;
    VBackupHistory* fHistory = nullptr;   // required
    VBackupJournal* fJournal = nullptr;   // may be null
    VTime fScheduled;                     // null: the start time
    ArchiveProgressCallBack fProgress = nullptr;
    VProgressIndicator* fIndicator = nullptr;
    // The database methods run at start (non-zero refuses) and at end.
    std::function<int32_t()> fOnStart;
    std::function<void(int32_t)> fOnEnd;
};

// Runs one backup in the calling process; returns the last backup error.
int16_t xBackupSaveAllFile(VBackupRunInput& ioInput);
int16_t xBackupGetLastError();
void xBackupSetLastError(int16_t inCode);
// The long text of the last backup error (localized; empty for codes that
// have none).
void xBackupGetLongError(VString& outText);
// The text of a backup error written in the backup journal.
VString BackupErrorJournalText(int16_t inCode);

// Removes the work folders (".<data>[NNNN].tmp", the copy of the data file
// being archived) that a backup stopped before its end left in the
// destination folder; the journal it moved aside stays until a backup
// archives it. The names removed.
std::vector<VString> xBackupRemoveStoppedWork(const VFilePath& inFolder, const VString& inDataBaseName);

// Names of a set, in the destination folder.
VFilePath xBackupComputeBackupFileName(const VFilePath& inFolder, const VString& inDataBaseName, int32_t inNumber);
// The journal backup: "[NNNN].8BL", or "[NNNN-SSSS].8BL" with the journal's
// sequence number when it is above 1.
VFilePath xBackupComputeLogFileName(const VFilePath& inFolder, const VString& inDataBaseName, int32_t inNumber,
                                    int32_t inSequence = 0);
// True when inName is exactly inPrefixLength long, or goes on with "." and
// at least one more character, all digits (the segments of an archive).
bool HasNoneOrDotNumericalSuffix(const VString& inName, VIndex inPrefixLength);
// Removes the set of number inNumber: archive inNumber with its segments
// and journal backup inNumber - 1 with its segments. Names are compared
// exactly as the run writes them. Either list may be null to skip it.
void xBackupRemoveArchives(const VFilePath& inFolder, const VString& inDataBaseName, int32_t inNumber,
                           std::vector<VString>* outArchives, std::vector<VString>* outJournals);
// The destination folder: created with its parents when missing; toolbox
// error 650 when it is not a folder that can be used.
[[nodiscard]] VError CheckBackupFolder(const VString& inDestination, VFilePath& outFolder);

constexpr VError VE_BACKUP_BAD_FOLDER = MakeError(kCOMPONENT_TOOLBOX, 650);

}   // namespace ovak
