// The application's built-in dialogs base as its users reach it: the global
// pointer and its localization manager, without the database class (see
// V8ZDatabase_dial8z.h for the base itself).
// Thread rule: set once at start-up on the main task; read-only after.
#pragma once

namespace ovak {

class V8ZDatabase_dial8z;
class V8ZLocalizationManager;

// The application's built-in dialogs base; null until start-up opens it.
extern V8ZDatabase_dial8z* gDatabase_dial8z;

// The localization manager of the built-in dialogs base, or null while
// none is open (or it has none).
V8ZLocalizationManager* GetDialogsLocalizationManager();

}  // namespace ovak
