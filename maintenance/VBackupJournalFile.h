// The journal entry of a data file's own properties ("journal_file"): the
// journal to use from the next backup on ("next_filepath", kept relative to
// the data file's folder when it lies below it), the current journal's
// sequence number, and the path of the journal that backups report.
// Thread rule: called by the process that backs up or opens the base.
#pragma once

#include <cstdint>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

namespace ovak {

class CDB8ZBase;
class V8ZDatabase;

// True and the path when a next journal file is set; the path is cleared
// otherwise.
bool ReadNextFilePathInJournalFileBag(CDB8ZBase* inBase, const VFilePath& inData, VFilePath& outPath);
[[nodiscard]] VError SetNextFilePathInJournalFileBag(CDB8ZBase* inBase, const VFilePath& inData,
                                                     const VFilePath& inPath);
[[nodiscard]] VError RemoveNextFilePathInJournalFileBag(CDB8ZBase* inBase);
// True and the number when "sequence_number" is set; 0 otherwise.
bool ReadJournalSequenceNumberInJournalFileBag(CDB8ZBase* inBase, int32_t& outNumber);
// -1 and an empty path without a journal; 1 and the next path when one is
// set (it takes effect at the next backup); otherwise 0 and the path of
// the journal the engine writes. A remote client asks its server.
void GetCurrentJournalFilePath(CDB8ZBase* inBase, const VFilePath& inData, VString& outPath, int32_t& outStatus);
// The engine writes no journal any more and the structure's journal flag
// is turned off.
[[nodiscard]] VError DisableDatabaseJournalFile(V8ZDatabase* inDatabase);

}   // namespace ovak
