// The language commands of the runtime: installing them gives the language
// definition the handlers of every command theme. Call once, before the
// language definition initializes (the application's start-up and the
// test harness do).
#pragma once

namespace ovak {

struct runtime8zLink;

void InstallCoreRuntimeCommands();
// The folder's install at start-up: the commands of every theme.
void coreruntime_Install();

// Sets the OK variable of the calling process, keeping its integer kind:
// the language host's hook for the commands that are intercepted headless.
void SetCallOK(runtime8zLink* inLink, bool inOK);

}  // namespace ovak
