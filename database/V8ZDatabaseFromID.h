// Finding an open database by its identifier (what its GetID gives), as
// formula and file objects read back from their stored form name theirs.
// Thread rule: any task; the host and its components stay while it is open.
#pragma once

namespace ovak {

class V8ZDatabase;
class VString;

// An empty identifier names the host database, "/dial8Z" the built-in
// dialogs' database, the host's own identifier the host, any other the
// host's component of that name; null when none.
V8ZDatabase* db_GetDatabaseFromID(const VString& inID);

}   // namespace ovak
