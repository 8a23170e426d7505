// The data file's extra properties: a value bag kept in the data file
// itself, so that it travels with the data file (a backup, a copy) and not
// with the structure. The opening keeps the journal's path there.
#pragma once

#include "platform/core/VError.h"

namespace ovak {

class CDB8ZBase;
class VString;
class VUUID;
class VValueBag;

// A copy of the bag, or null without data file or bag.
VValueBag* db8z_RetainDataFileExtraProperties(const CDB8ZBase* inBase);
// Replaces the bag (null removes it).
[[nodiscard]] VError db8z_SetDataFileExtraProperties(CDB8ZBase* inBase, const VValueBag* inBag);
// The bag of a data file that is not open, read only; null when the file
// or its bag cannot be read.
VValueBag* db8z_RetainDataFileExtraPropertiesOfFile(const VString& inPath);
// A new data file at inDataPath (which must not exist) made from a journal
// alone: the journal must belong to inDataLink and hold the data file's
// whole history (its operation 1: a journal started on an existing data
// file begins later). The new file takes the data link as its identity, so
// that the journal goes on with it; it is left open in inBase.
[[nodiscard]] VError db8z_RebuildDataFileFromJournal(CDB8ZBase* inBase, const VString& inDataPath,
                                                     const VString& inJournalPath, const VUUID& inDataLink,
                                                     int64_t& outDone);

}   // namespace ovak
