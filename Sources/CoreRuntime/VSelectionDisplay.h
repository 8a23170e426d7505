// The display of a table's selection by the record commands: the commands
// check their parameters here and hand the display to the runner that the
// form runtime installs (none: nothing shows and OK is 0).
// Thread rule: installed once at start-up; called in the calling process.
#pragma once

#include <cstdint>

class VDBTableContext;
namespace ovak {
struct runtime8zLink;
}

// Shows the selection of the table context in its output form; inModify
// lets the records opened from it be modified, inMode is the selection
// mode (0, 1 or 2), inAlwaysList shows a list even for one record,
// inScrollBars is false when the records open without scroll bars, and
// inEnterableInList lets the records be edited in their rows. True unless
// the user cancelled.
using VSelectionDisplayRunner = bool (*)(ovak::runtime8zLink* inLink, VDBTableContext* inTable, bool inModify,
                                         int32_t inMode, bool inAlwaysList, bool inScrollBars, bool inEnterableInList);
void SetSelectionDisplayRunner(VSelectionDisplayRunner inRunner);
VSelectionDisplayRunner GetSelectionDisplayRunner();
