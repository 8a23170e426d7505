// The first language process of each round of the main loop: it takes the
// next start-up parameters, opens the database (TryOpenFile), runs the
// start-up code and then the application environment, and waits at its end
// until the closing (ferme) lets it die.
#pragma once

#include <cstdint>

#include "interpreter/processes/V8ZProcesses.h"
#include "platform/core/VString.h"

namespace ovak {

class V8ZDatabase_application;
class VDatabaseStartupParameters;
class VSecurityManager;

// Default texts of the localization keys used at start-up.
VString GetStartupText(const char* inKey);

void premieretache(V8ZTaskConcrete* inTask, IRefCountable* inParams);
// Opens what the parameters name; sets *ioQuit when the process should end
// its round. Returns the open host database or null.
V8ZDatabase_application* TryOpenFile(VDatabaseStartupParameters* inParams, bool* ioQuit, int* inUnused);
// The format checks before opening: the version of a binary structure (not
// being created) and of a named, existing data file against inEngineVersion
// (the running engine's; the high 32 bits are the major version). Alerts
// and questions go through the opening host. False when the opening must
// not go on; conversion modes and the next-version permission are stored in
// the parameters.
[[nodiscard]] bool CheckStartupFileVersions(VDatabaseStartupParameters* ioParams, uint64_t inEngineVersion);
// The start-up code of the host database: the components told of event 1,
// the On Startup method, the user's own start-up method, the components
// told of event 2. 1, or 2 when the user's (not the Designer's) method ran.
int CallStartup(V8ZDatabase_application* inDatabase);
// The user's start-up method that runs after On Startup: the current
// user's, or, for the Designer, user 1's only when the database defines
// users. Empty when none (or no security manager).
VString GetUserStartupMethod(const VSecurityManager* inManager, bool inIsDesigner, int32_t inCurrentUser);
// The custom menus loop of a process in the application environment.
void usemenu(bool inForTest, bool inSplash);
// Closes the database and lets the first process end (main thread, after
// the scheduler stopped).
void ferme();

}   // namespace ovak
