// The data entry of one record by the record commands (a new record, or
// the current one): the commands check their parameters here and hand the
// entry to the runner that the form runtime installs (none: nothing shows
// and OK is 0).
// Thread rule: installed once at start-up; called in the calling process.
#pragma once

class VDBTableContext;
namespace ovak {
struct runtime8zLink;
}

// Enters a new record of the table context (inNew) or its current record
// of the selection in the table's input form; inScrollBars is false when
// the form shows without scroll bars. True when the user accepted the
// form; false when cancelled, or when there was nothing to enter (the
// process prints, no current record, the record cannot be loaded or
// another process holds it, after telling the user).
using VRecordEntryRunner = bool (*)(ovak::runtime8zLink* inLink, VDBTableContext* inTable, bool inNew,
                                    bool inScrollBars);
void SetRecordEntryRunner(VRecordEntryRunner inRunner);
VRecordEntryRunner GetRecordEntryRunner();
