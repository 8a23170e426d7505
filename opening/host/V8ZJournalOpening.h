// The journal of the data file at opening: the journal path recorded in the
// data file's properties ("journal_file": "filepath" relative to the data
// folder, and "datalink", the data file's identifier), a new journal for a
// new data file when the start-up parameters or the structure ask for one,
// and the journal opened for the engine base, or the reason it cannot be.
#pragma once

#include <cstdint>

#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"

namespace ovak {

class CDB8ZBase;
class V8ZDatabase;

// Results of opening the journal.
enum : int16_t {
    kJournalOpen_OK = 0,
    kJournalOpen_NoJournal = 4,    // none found, the user chose none: restart without data file
    kJournalOpen_Integration = 6   // the journal could not be integrated
};

// The recorded journal, resolved against the data file's folder; false
// (path emptied) when none is recorded.
bool opening_ReadRecordedJournal(CDB8ZBase* inBase, const VFilePath& inData, VFilePath& outJournal);
// Records the journal: a path inside the data folder is kept relative
// ("./name"), so that data and journal move together.
[[nodiscard]] VError opening_RecordJournal(CDB8ZBase* inBase, const VFilePath& inData, const VFilePath& inJournal);

// Opens (or for a new data file, creates) the journal of the open data file
// of ioDatabase's engine base. inUseJournalFile: 0 never, 1 always, 2 as the
// structure says. A journal that cannot be used (missing, another data
// file's, damaged) is left to the user through the maintenance services:
// another one, a new one from the next backup on, none; a journal holding
// operations the data file lacks is integrated through them.
int16_t opening_OpenJournal(V8ZDatabase& ioDatabase, const VFilePath& inData, bool inCreated, int32_t inUseJournalFile);

}   // namespace ovak
