// The structure that field pointers are shown and read against (see
// V8ZPointerStructure in values/context/V8ZPointer.h): the tables and
// fields of the host database, named by its table proxies.
// Thread rule: any task; the host database's proxies guard themselves.
#pragma once

namespace ovak {

// Installs the host database's structure as the pointers' structure (the
// host database functions install it when a host database is set).
void db_InstallPointerStructure();

}   // namespace ovak
