// Restoring the data files of a backup archive beside the data file, and
// rolling the data back to an operation of its journal: the backup's data
// file is restored (the current one kept under a time-stamped name), then
// the journal is replayed into it up to the chosen operation.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class CDB8ZBase;
class VValueBag;

// Extracts the data file of an archive (its first "DataFile" entry), the
// files of the same path with the extensions "8ZIndx", "8ZSyncData" and
// "8ZSyncHeader", and the external data ("ED" entries) into the temporary
// folder, then moves them into the destination. A file or folder already
// there is renamed with the time stamp (keep old) or deleted. When a move
// fails midway, every file moved so far is put back where it was, so the
// destination is as before. The temporary folder is removed at the end.
[[nodiscard]] VError ExtractDataFiles(const VFilePath& inArchive, const VFilePath& inDestination,
                                      const VFilePath& inTemporaryFolder, bool inKeepOld, const VString& inTimeStamp);

struct VRollbackRequest {
    VFilePath fArchive;           // the last backup
    VFilePath fJournal;           // the current journal
    VFilePath fDataFile;          // the data file rolled back
    int64_t fOperation = 0;       // the last operation kept
    VString fTimeStamp;           // names the current files kept (ComputeTimeStamp when empty)
    VFilePath fTemporaryFolder;   // "rollback.tmp" beside the data file when empty
};

// Rolls the data file back. The base is a base of the structure whose data
// file is not open; it is left with the rolled-back data file open and the
// journal, cut after the chosen operation (its dated copy keeps them all),
// attached again. Toolbox error 600 without a data file.
[[nodiscard]] VError xBackupRollback(const VRollbackRequest& inRequest, CDB8ZBase* inBase, int64_t& outReplayed);

// What a rollback asked on an open database carries into the restarted
// centre: the backup archive, the journal and the operation chosen.
struct RollbackInfos {
    VFilePath fBackupFile;
    VFilePath fJournalFile;
    int64_t fOperation = 0;
};

// Writes the four rollback keys of a launch bag: "rollback_operation_number",
// "rollback_backup_file", "rollback_journal_file" and
// "rollback_tmp_dst_folder" (the folder "rollback.tmp" beside the data file).
void WriteRollbackKeys(const RollbackInfos& inInfos, const VFilePath& inDataFile, VValueBag& ioBag);

// The rollback a launch bag asks for, as the "Rollback" process runs it:
// the four keys are read and removed (a second call does nothing), then the
// backup's data files replace the data file's (the current ones kept under
// the time stamp) and the journal is replayed into them up to the chosen
// operation. outAsked is false (and nothing done) without an operation
// number. The bag is checked before any file moves: a backup archive that
// does not exist, or a journal that cannot be read or belongs to another
// data file, is refused (errors pushed) with the data file left as it is.
// The base is a base of the structure whose data file is not open; it is
// left with the rolled-back data file open.
[[nodiscard]] VError RunRollbackFromLaunchBag(VValueBag& ioBag, const VFilePath& inDataFile, CDB8ZBase* inBase,
                                              const VString& inTimeStamp, bool& outAsked, int64_t& outReplayed);

}   // namespace ovak
