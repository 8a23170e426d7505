// Making the settings of a database that the host's opening does not
// layer itself (components, the built-in dialogs).
#pragma once

namespace ovak {

class V8ZDatabase;

// Makes the database's settings when it has none yet: a project's from
// its structure settings file, a binary database's from the settings
// resource of its first container (defaults when it cannot be read); then
// caches "unicode_mode" in the database. True when settings exist.
[[nodiscard]] bool InitDatabaseSettings(V8ZDatabase& ioDatabase, bool inForOpening);

}   // namespace ovak
