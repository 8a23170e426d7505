// The form lists of a binary database: its project form list and each
// table's, resources whose numbers its parameters record holds (the
// project's at offset 16, each table's in its entry).
#pragma once

namespace ovak {

class V8ZDatabase;

// Loads the lists and gives each table proxy its own. A list the record
// does not name yet is made as a new resource and its number stored in the
// record (written back), when the structure may be written; otherwise it
// is an empty list in memory. False when a named list cannot be loaded (the
// tables after it keep their lists); outStored tells whether numbers were
// stored in the record.
[[nodiscard]] bool opening_LoadResourceFormLists(V8ZDatabase& ioDatabase, bool inWritable, bool& outStored);

}   // namespace ovak
