// The first language process of each round of the main loop: it takes the
// next start-up parameters, opens the database (TryOpenFile), runs the
// start-up code and then the application environment, and waits at its end
// until the closing (ferme) lets it die.
#pragma once

#include "interpreter/V8ZProcesses.h"
#include "opening/V8ZDatabase_application.h"

namespace ovak {

// Default texts of the localization keys used at start-up.
VString GetStartupText(const char* inKey);

void premieretache(V8ZTaskConcrete* inTask, IRefCountable* inParams);
// Opens what the parameters name; sets *ioQuit when the process should end
// its round. Returns the open host database or null.
V8ZDatabase_application* TryOpenFile(VDatabaseStartupParameters* inParams, bool* ioQuit, int* inUnused);
// The start-up code of the host database: 1, or 2 when a user's own
// start-up method ran.
int CallStartup(V8ZDatabase_application* inDatabase);
// The custom menus loop of a process in the application environment.
void usemenu(bool inForTest, bool inSplash);
// Closes the database and lets the first process end (main thread, after
// the scheduler stopped).
void ferme();

}  // namespace ovak
