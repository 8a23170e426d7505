// The language commands of the runtime: installing them gives the language
// definition the handlers of every command theme. Call once, before the
// language definition initializes (the application's start-up and the
// test harness do).
#pragma once

namespace ovak {

void InstallCoreRuntimeCommands();

}  // namespace ovak
