// The database layer's answers to the language's name questions: the
// tables, fields, methods, plug-in commands and constants of a database
// object, and the host database's structure for field references in
// streams. Installed when the first database object is made.
// Thread rule: stateless; the answers read the database and its proxies as
// their own accessors do.
#pragma once

namespace ovak {

// Installs the names and the host field-reference structure (again is harmless).
void InstallDatabaseLanguageNames();

}   // namespace ovak
