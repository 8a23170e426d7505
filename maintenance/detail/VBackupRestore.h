// Restoring an archive into a folder and integrating journal files into a
// restored data file.
#pragma once

#include <cstdint>
#include <vector>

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

// Restores stopped midway into inDestination (a killed process): one whose
// files were all extracted and checked is finished (every file moved into
// place), any other is undone (its hidden folder removed, the destination
// left as it was). The hidden folders finished; run before a restore and
// before a data file in that folder opens.
std::vector<VString> xBackupFinishInterruptedRestores(const VFilePath& inDestination);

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
