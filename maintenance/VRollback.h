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
    VFilePath fArchive;       // the last backup
    VFilePath fJournal;       // the current journal
    VFilePath fDataFile;      // the data file rolled back
    int64_t fOperation = 0;   // the last operation kept
    VString fTimeStamp;       // names the current files kept (ComputeTimeStamp when empty)
};

// Rolls the data file back. The base is a base of the structure whose data
// file is not open; it is left with the rolled-back data file open. Toolbox
// error 600 without a data file.
[[nodiscard]] VError xBackupRollback(const VRollbackRequest& inRequest, CDB8ZBase* inBase, int64_t& outReplayed);

}   // namespace ovak
