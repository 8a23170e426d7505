// The query settings a process has set with the query commands (where the
// results go, the record limit), as the runtime explorer shows them.
// Thread rule: read by the task that shows the process, while the process
// is stopped or between its turns, as every watch item reads it.
#pragma once

class VDBBaseContext;
class VQuerySettings;

namespace ovak {

// The settings kept for the process of the database context inBase; null
// when the process has set none (the defaults apply: the current selection,
// no limit) or inBase is null.
const VQuerySettings* qry_GetProcessQuerySettings(const VDBBaseContext* inBase);

}   // namespace ovak
