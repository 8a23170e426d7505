// The database's answers to the interpreter's database calls
// (interpreter/context/VDatabaseCalls.h): field tokens, field values, tables,
// plug-in lists, identifiers and the host database's methods.
// Thread rule: any task; what the calls reach guards itself.
#pragma once

namespace ovak {

// Installs the calls (every database object does when it is made, and the
// process commands when they are installed).
void db_InstallInterpreterCalls();

}  // namespace ovak
