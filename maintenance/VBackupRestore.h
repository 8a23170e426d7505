// Restoring an archive into a folder and integrating journal files into a
// restored data file.
#pragma once

#include <cstdint>

#include "maintenance/archive/VArchiveStream.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class CDB8ZBase;

// " 2024-05-01 09h03m07." for now (local time, a leading blank).
VString ComputeTimeStamp();

// Extracts the whole archive below inDestination (created when missing):
// into a hidden folder there first, where every data file is checked whole,
// then moved into place. A damaged archive, or a data file that fails its
// check, leaves the destination as it was; the error pushed names the
// segment file (or the data file), also given in outDamaged.
[[nodiscard]] VError xBackupRestoreArchive(const VFilePath& inArchive, const VFilePath& inDestination,
                                           ArchiveProgressCallBack inProgress = nullptr,
                                           VProgressIndicator* inIndicator = nullptr, VFilePath* outDamaged = nullptr);

// A journal backup ("...8BL") extracted into the folder named after it with
// ".integrate" beside it; outJournal is the first entry of its catalogue.
[[nodiscard]] VError xBackupExtractJournalBackup(const VFilePath& inJournalBackup, VFilePath& outJournal);

// Integrates the operations inFirst to inLast (0, 0: all) of a journal file
// into the base's data file. The journal is first copied beside itself
// under its name followed by ComputeTimeStamp(). A journal that cannot be
// opened gives its error; one of another data file the engine's 1179.
[[nodiscard]] VError IntegrateJournalFile(const VFilePath& inJournal, CDB8ZBase* inBase, int64_t inFirst,
                                          int64_t inLast, int64_t& outCount, VProgressIndicator* inIndicator = nullptr);

}   // namespace ovak
