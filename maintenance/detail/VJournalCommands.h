// The journal commands of the language (799, 1352) and the export of a
// journal as JSON that 1352 runs.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"

namespace ovak {

// Writes the operations of a journal from inFirstOperation on (0: all) as
// one JSON array into "JournalExport.json" of the folder (made when
// missing); outFile names the file written.
[[nodiscard]] VError ExportJournalToJSON(const VFilePath& inJournal, const VFilePath& inFolder,
                                         int64_t inFirstOperation, VFilePath& outFile);
void maintenance_InstallJournalCommands();
// The data file, log file and cache commands.
void maintenance_InstallDataFileCommands();

}   // namespace ovak
